// The system library: one script calls its 64 functions under pinned format
// settings, clock and random numbers, and its output must match the golden
// text; the errors the functions raise; the variant-kind constants; the
// order in which binding modules register.

#include "platform/Environment.h"
#include "TestPaths.h"
#include "platform/FormatSettings.h"
#include "platform/TextCodec.h"
#include "script/Languages.h"
#include "script/Script.h"
#include "CoreModules.h"
#include "LibraryFolder.h"
#include "script/ScriptError.h"
#include "support/ScriptedAnswers.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

using platform::Variant;
using platform::classlib::ClassInfo;
using platform::classlib::TObject;
using script::TfsMethodHelper;
using script::TfsScript;

using scripttest::kLibrary;

QString readUtf8Text(const QString &path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return QString::fromUtf8(f.readAll());
}

// A script with the registered modules and Print; the format settings, the
// clock and the random numbers pinned while it lives.
struct PinnedSettings {
    platform::ScopedService<platform::DecimalSeparator> point{platform::DecimalSeparator(u'.')};
    platform::ScopedService<platform::FormatSettings> settings{platform::FormatSettings()};
    platform::ScopedService<platform::Clock> clock{
        platform::Clock(QDateTime(QDate(2024, 2, 29), QTime(13, 45, 30, 250)))};
    platform::ScopedService<platform::RandomNumbers> random{platform::RandomNumbers([](int n) { return n / 4; })};
};

struct LibraryScript : PinnedSettings, scripttest::PrintingScript {
    QString run(const QString &text) { return PrintingScript::run(text, u'\n'); }
};

TEST(SystemLibrary, GoldenScriptCallsEveryFunction)
{
    LibraryScript s;
    testsupport::ScriptedAnswers answers;
    answers.reply(platform::mrOk);
    const QString printed = s.run(readUtf8Text(kLibrary + "system.pas"));
    EXPECT_EQ(printed.toStdString() + '\n', readUtf8Text(kLibrary + "system.out").toStdString());
    ASSERT_EQ(answers.messages().size(), 1u);
    EXPECT_EQ(answers.messages()[0].text, QStringLiteral("Привет"));

    // Every one of the 64 functions is in the golden script, by its category.
    const QString text = readUtf8Text(kLibrary + "system.pas");
    std::map<QByteArray, int> categories;
    for (int i = 0; i < s.script.Count(); ++i)
        if (auto *m = dynamic_cast<TfsMethodHelper *>(s.script.GetItem(i)); m && m->Category.startsWith("ct")) {
            ++categories[m->Category];
            EXPECT_TRUE(text.contains(QString::fromLatin1(m->Name()) + u'(') ||
                        text.contains(QString::fromLatin1(m->Name()) + u';') ||
                        text.contains(QString::fromLatin1(m->Name()) + u')'))
                << m->Name().toStdString();
            EXPECT_EQ(m->Description, m->Name());
        }
    const std::map<QByteArray, int> expected = {{"ctConv", 11}, {"ctDate", 10},  {"ctFormat", 4},
                                                {"ctMath", 13}, {"ctOther", 12}, {"ctString", 14}};
    EXPECT_EQ(categories, expected);
}

TEST(SystemLibrary, ErrorsOfTheFunctions)
{
    LibraryScript s;
    const struct {
        const char *statement;
        const char *error;
    } cases[] = {
        {"StrToInt('x')", "'x' is not a valid integer value"},
        {"StrToInt('99999999999')", "'99999999999' is not a valid integer value"},
        {"StrToFloat('1,5')", "'1,5' is not a valid floating point value"},
        {"StrToDate('30.02.2024')", "'30.02.2024' is not a valid date"},
        {"Ord('')", "Нет символа в пустой строке"},
        {"DaysInMonth(2023, 13)", "Недопустимый номер месяца: 13"},
        {"DaysInMonth(2023, 0)", "Недопустимый номер месяца: 0"},
        {"EncodeDate(2023, 2, 29)", "Недопустимый аргумент для кодирования даты"},
        // Dates outside the years 1 to 9999 (taken to the millisecond).
        {"DateToStr(2958466)", "'2958466' is not a valid date"},
        {"DateToStr(2958465.9999999999)", "'2958466' is not a valid date"},
        {"DateToStr(1E10)", "'10000000000' is not a valid date"},
        {"DateToStr(-693594)", "'-693594' is not a valid date"},
        {"DateTimeToStr(-1E10)", "'-10000000000' is not a valid date"},
        {"FormatDateTime('yyyy', 2958466)", "'2958466' is not a valid date"},
        {"DayOfWeek(1E300)", "'1E300' is not a valid date"},
        {"EncodeTime(24, 0, 0, 0)", "Недопустимый аргумент для кодирования времени"},
        // Beyond 64 bits.
        {"Round(1E19)", "Недопустимая операция с плавающей точкой"},
        {"Trunc(-1E19)", "Недопустимая операция с плавающей точкой"},
        {"Sqrt(-1)", "Недопустимая операция с плавающей точкой"},
        {"Ln(0)", "Недопустимая операция с плавающей точкой"},
        {"RaiseException('Своё сообщение')", "Своё сообщение"},
        {"CreateOleObject('Unknown.ProgID')", "Недопустимая строка с указанием класса"},
        {"Format('%d', ['x'])", "Format '%d' invalid or incompatible with argument"},
        {"Format('%d %d', [1])", "No argument for format '%d %d'"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(s.run(QStringLiteral("var v: Variant; begin v := %1; end.").arg(QString::fromUtf8(c.statement))),
                  QStringLiteral("error: ") + QString::fromUtf8(c.error))
            << c.statement;
}

// Round and Trunc give whole numbers of 64 bits, and integer arithmetic on
// them goes on in 64 bits; the values are those Free Pascal prints for the
// same expressions (of a Double variable x).
TEST(SystemLibrary, RoundAndTruncBeyond32Bits)
{
    LibraryScript s;
    const struct {
        double x;
        const char *expression;
        const char *value;
    } cases[] = {
        {2147483647.4, "Round(x)", "2147483647"},
        {2147483647.5, "Round(x)", "2147483648"},
        {2147483648.0, "Round(x)", "2147483648"},
        {2147483648.0, "Round(-x)", "-2147483648"},
        {-2147483649.0, "Round(x)", "-2147483649"},
        {4294967296.5, "Round(x)", "4294967296"},
        {4294967297.5, "Round(x)", "4294967298"},
        {-4294967296.5, "Round(x)", "-4294967296"},
        {3e9, "Trunc(x)", "3000000000"},
        {3e9, "Trunc(-x)", "-3000000000"},
        {2147483647.9, "Trunc(x)", "2147483647"},
        {-2147483648.9, "Trunc(x)", "-2147483648"},
        {1e15 + 0.5, "Round(x)", "1000000000000000"},
        {9.0e18, "Round(x)", "9000000000000000000"},
        {9.0e18, "Trunc(-x)", "-9000000000000000000"},
        {25000000.123, "FormatFloat('0.00', Round(x * 100) / 100)", "25000000.12"},
        {123456789.875, "FormatFloat('0.00', Round(x * 100) / 100)", "123456789.88"},
        {123456789.875, "Round(x * 100) + 1", "12345678989"},
        {123456789.875, "Round(x * 100) * 2", "24691357976"},
        {123456789.875, "Round(x * 100) - Round(x * 10)", "11111111089"},
        {123456789.875, "Round(x * 100) div 7", "1763668426"},
        {123456789.875, "Round(x * 100) mod 7", "6"},
        {123456789.875, "Round(x * 100) > 2147483647", "True"},
        {123456789.875, "5 - Trunc(x * 1000)", "-123456789870"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(s.run(QStringLiteral("var x: Double; begin x := %1; Print(%2); end.")
                            .arg(QString::number(c.x, 'g', 17), QString::fromUtf8(c.expression))),
                  QString::fromUtf8(c.value))
            << c.x << ": " << c.expression;
}

// The first and the last day of the calendar are dates; DecodeDate refuses
// a value outside it as the functions that write dates do.
TEST(SystemLibrary, TheCalendarsFirstAndLastDays)
{
    LibraryScript s;
    EXPECT_EQ(s.run(QStringLiteral("var y, m, d: Word;\nbegin\n  Print(DateToStr(-693593));\n"
                                   "  Print(DateTimeToStr(2958465.5));\n  DecodeDate(2958465, y, m, d);\n"
                                   "  Print(Format('%d-%d-%d', [y, m, d]));\n  DecodeDate(2958466, y, m, d);\nend.")),
              QStringLiteral("01.01.0001\n31.12.9999 12:00:00\n9999-12-31\nerror: '2958466' is not a valid date"));
}

// A time of day (Time, EncodeTime) written without a pattern is its time
// alone, in every language: VarToStr, Print, a variable joined to a text;
// DateTimeToStr still writes the day it counts from, and a value with a
// date keeps it. The clock is pinned at 29.02.2024 13:45:30.250.
TEST(SystemLibrary, ATimeOfDayIsWrittenAsItsTime)
{
    const struct {
        const char *language;
        const char *text;
        const char *printed;
    } cases[] = {
        {"PascalScript",
         "var t: TDateTime;\nbegin\n  t := Time;\n  Print(VarToStr(t));\n  Print(t);\n"
         "  Print('at ' + VarToStr(Time));\n  Print(DateTimeToStr(t));\n  Print(TimeToStr(t));\n"
         "  Print(VarToStr(EncodeTime(0, 0, 0, 0)));\n  Print(VarToStr(Now));\n  Print(Date);\n"
         "  Print(VarToStr(Date + EncodeTime(8, 30, 0, 0)));\nend.",
         "13:45:30|13:45:30|at 13:45:30|30.12.1899 13:45:30|13:45:30|0:00:00|29.02.2024 13:45:30|29.02.2024|"
         "29.02.2024 8:30:00"},
        {"ZoridEdodud",
         "Dim t\nt = Time\nPrint(VarToStr(t))\nPrint(t)\nPrint(\"at \" & t)\nPrint(DateTimeToStr(t))\n"
         "t = EncodeTime(8, 30, 0, 0)\nPrint(\"at \" & t & \" sharp\")",
         "13:45:30|13:45:30|at 13:45:30|30.12.1899 13:45:30|at 8:30:00 sharp"},
        {"JScript",
         "var t = Time;\nPrint(VarToStr(t));\nPrint(t);\nPrint(\"at \" + VarToStr(t));\nPrint(TimeToStr(t));\n"
         "Print(Now);",
         "13:45:30|13:45:30|at 13:45:30|13:45:30|29.02.2024 13:45:30"},
        {"D++Eviviz",
         "{\n  Variant t = Time;\n  Print(VarToStr(t));\n  Print(t);\n  Print(\"at \" + VarToStr(t));\n"
         "  Print(DateTimeToStr(t));\n  Print(EncodeTime(8, 30, 0, 0));\n}",
         "13:45:30|13:45:30|at 13:45:30|30.12.1899 13:45:30|8:30:00"},
    };
    for (const auto &c : cases) {
        LibraryScript s;
        s.script.SyntaxType = QString::fromLatin1(c.language);
        EXPECT_EQ(s.PrintingScript::run(QString::fromUtf8(c.text)).toStdString(), c.printed) << c.language;
    }
}

// Variant arrays: the element count of the bounds cannot overflow into a
// small or empty storage, an array too large is refused, and every index is
// checked against the array's storage.
TEST(SystemLibrary, VariantArrayBounds)
{
    LibraryScript s;
    const QString tooLarge = QStringLiteral("error: Недостаточно памяти для массива variant");
    const struct {
        const char *statements;
        QString output;
    } cases[] = {
        // More elements than an int counts.
        {"a := VarArrayCreate([-1000000000, 1200000000], 12); Print(a[5]); a[5] := 7;", tooLarge},
        {"a := VarArrayCreate([0, 2147483647], 12);", tooLarge},
        {"a := VarArrayCreate([-2147483647, 2147483647], 12);", tooLarge},
        // Three dimensions whose product wraps to 0 in 64 bits.
        {"a := VarArrayCreate([0, 1073741823, 0, 1073741823, 0, 15], 12); a[1, 2, 3] := 7;", tooLarge},
        {"a := VarArrayCreate([0, 3], 12); SetLength(a, 2147483647);", tooLarge},
    };
    for (const auto &c : cases)
        EXPECT_EQ(s.run(QStringLiteral("var a: Variant; begin %1 end.").arg(QString::fromUtf8(c.statements))),
                  c.output)
            << c.statements;
    // A declared array as large is refused when the script compiles.
    EXPECT_EQ(s.run("var a: array[-2147483647..2147483647] of Integer; begin end."),
              QStringLiteral("1:37: Недостаточно памяти для массива variant"));
}

// An element written in place (a fill stays linear) is written into that
// variable's array only, not into a copy another variable holds.
TEST(SystemLibrary, VariantArrayElementWritesLeaveCopies)
{
    LibraryScript s;
    EXPECT_EQ(s.run("var a, b: Variant; begin a := VarArrayCreate([0, 2], 12); a[1] := 1; b := a; a[1] := 2;"
                    " b[2] := 3; Print(a[1]); Print(b[1]); Print(VarToStr(a[2]) + '/' + VarToStr(b[2])); end."),
              "2\n1\n/3");
}

// The format routines get the whole text of an argument: no cut to 255
// characters.
TEST(SystemLibrary, FormatKeepsLongTexts)
{
    LibraryScript s;
    EXPECT_EQ(s.run("var t: String; i: Integer; begin t := ''; for i := 1 to 300 do t := t + Chr(48 + i mod 10);"
                    " Print(Length(Format('%s', [t]))); Print(Length(Format('<%s>', [t + t]))); end."),
              "300\n602");
}

// Format takes widths and precisions from its arguments as it takes written
// ones, up to 1,048,576; a text past the length of a script's strings is
// refused in the engine's words before it is made.
TEST(SystemLibrary, FormatStaysWithinTheStringBound)
{
    LibraryScript s;
    EXPECT_EQ(s.run("begin Print(Length(Format('%*d', [400000000, 1]))); Print(Length(Format('%.*d', [400000000, 1])));"
                    " end."),
              "1048576\n1048576");
    EXPECT_EQ(s.run("var t: String;\nbegin\n  SetLength(t, 67108865);\n  Print(Length(Format('%s', [t])));\n"
                    "  Print(Length(Format('%s%s', [t, t])));\nend."),
              "67108865\nerror: Слишком длинная строка: больше 134217728 символов");
}

TEST(SystemLibrary, VariantKindConstants)
{
    LibraryScript s;
    const struct {
        const char *name;
        int value;
    } kinds[] = {
        {"varEmpty", 0},     {"varNull", 1},        {"varSmallint", 2},   {"varInteger", 3},  {"varSingle", 4},
        {"varDouble", 5},    {"varCurrency", 6},    {"varDate", 7},       {"varOleStr", 8},   {"varDispatch", 9},
        {"varError", 10},    {"varBoolean", 11},    {"varVariant", 12},   {"varUnknown", 13}, {"varShortInt", 16},
        {"varByte", 17},     {"varWord", 18},       {"varLongWord", 19},  {"varInt64", 20},   {"varStrArg", 72},
        {"varString", 256},  {"varAny", 257},       {"varTypeMask", 4095}, {"varArray", 8192}, {"varByRef", 16384},
    };
    for (const auto &k : kinds) {
        script::TfsCustomVariable *v = s.script.Find(k.name);
        ASSERT_NE(v, nullptr) << k.name;
        EXPECT_EQ(v->Value.toInt(), k.value) << k.name;
        EXPECT_EQ(v->TypeName, "Integer") << k.name;
        EXPECT_TRUE(v->IsReadOnly) << k.name;
    }
    // The kinds the platform's values report are those numbers.
    EXPECT_EQ(s.run("begin Print(VarType(nil) = varByte); Print(VarType(1) = varInteger);"
                    " Print(VarType('s') = varString); Print(VarType(Now) = varDate); end."),
              "True\nTrue\nTrue\nTrue");
    EXPECT_EQ(s.run("begin varInteger := 4; end."), "1:7: Left side cannot be assigned to");
}

TEST(SystemLibrary, ModulesRegisterInTheirFixedOrder)
{
    script::ScriptLibrary library;
    static std::vector<int> made;
    made.clear();
    struct Module : script::TfsRTTIModule {
        Module(TfsScript *s, int n) : TfsRTTIModule(s) { made.push_back(n); }
    };
    using Slot = script::TfsModuleSlot;
    library.RegisterRTTIModule(Slot::Forms, [](TfsScript *s) -> script::TfsRTTIModule * { return new Module(s, 5); });
    library.RegisterRTTIModule(Slot::System, [](TfsScript *s) -> script::TfsRTTIModule * { return new Module(s, 1); });
    library.RegisterRTTIModule(Slot::ReportClasses,
                               [](TfsScript *s) -> script::TfsRTTIModule * { return new Module(s, 6); });
    library.RegisterRTTIModule(Slot::Dialogs, [](TfsScript *s) -> script::TfsRTTIModule * { return new Module(s, 3); });
    library.RegisterRTTIModule(Slot::BaseClasses,
                               [](TfsScript *s) -> script::TfsRTTIModule * { return new Module(s, 2); });
    library.RegisterRTTIModule(Slot::Graphics, [](TfsScript *s) -> script::TfsRTTIModule * { return new Module(s, 4); });
    TfsScript s(library);
    s.AddRTTI();
    EXPECT_EQ(made, (std::vector<int>{1, 2, 3, 4, 5, 6}));
}

} // namespace

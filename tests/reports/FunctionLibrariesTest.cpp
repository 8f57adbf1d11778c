// The report library's function libraries through the shared parser, as a
// report's expressions call them: every function of the standard library
// under both decimal separators, the questions it asks through the answers
// services, the database library and the catalogue the designer lists.

#include "reports/build/FunctionLibraries.h"

#include "reports/model/ReportDialogs.h"
#include "reports/model/ReportLibrary.h"
#include "support/ScriptedAnswers.h"
#include "support/SeparatorParam.h"
#include "ReportTestSupport.h"

#include <gtest/gtest.h>

#include <optional>

using namespace reports;
using platform::VarType;

namespace {

// The parser asks the registered libraries, as the report component does.
void startLibraries(ReportLibrary &lib)
{
    // The standard libraries are registered before the parser hooks are set, and the catalogue
    // test registers them a second time later to show that nothing is duplicated.
    RegisterStandardFunctionLibraries(lib);
    // Bare names in an expression resolve through the report variables. This is how
    // FIELDISNULL(ПОЛЕ) later receives the text 'Участки.Номер'.
    lib.ReportParser.OnGetValue = [&lib](const QString &name, Variant &value) {
        value = lib.ReportVariables.GetVariable(name);
    };
    // The result is preset to the text "0" before the libraries are asked. A call that no library
    // answers therefore stays the String "0", as SUM and COUNT do in the standard cases. The
    // aggregate hook also sees this "0" as the last field of its trace.
    lib.ReportParser.OnFunction = [&lib](const QString &name, const QString &p1, const QString &p2,
                                           const QString &p3, Variant &result) {
        result = Variant(QStringLiteral("0"));
        CallFunctionLibraries(lib, name, p1, p2, p3, result);
    };
}

// Every test of this fixture runs once per decimal separator supplied by the suite's
// instantiation.
class LibraryFunctions : public testsupport::UnderSeparator {
protected:
    // A fresh report library for each test.
    ReportLibrary lib;
    void SetUp() override
    {
        // The base setup runs first, so the run's separator is in place before the libraries start
        // and any expression is calculated.
        UnderSeparator::SetUp();
        startLibraries(lib);
    }
    // The hooks that tests set capture their local lists by reference. They are cleared here so
    // that no hook outlives the test that set it.
    void TearDown() override
    {
        lib.Aggregate = {};
        lib.IsNullField = {};
        resetRegistries(lib);
    }
};

// Answers INPUT from a script: the answer given, or a cancel (none).
class InputAnswers : public ReportDialogs {
public:
    // An empty answer stands for a cancelled dialog: InputQuery returns false and leaves the
    // preset untouched.
    std::optional<QString> answer;
    // The caption starts as "?" rather than empty. This lets the INPUT test prove that the caption
    // really was overwritten with an empty text.
    QString askedCaption = QStringLiteral("?"), askedPrompt, preset;
    int asked = 0;
    // Each call counts itself and records the caption, prompt and preset it was given before it
    // either cancels or writes the scripted answer.
    bool InputQuery(const QString &caption, const QString &prompt, QString &value) override
    {
        ++asked;
        askedCaption = caption;
        askedPrompt = prompt;
        preset = value;
        if (!answer)
            return false;
        value = *answer;
        return true;
    }
};

} // namespace

// Each case gives the value's type and its text. Text arguments compare as text, so MAXNUM('10',
// '9') is '9', because '9' sorts after '10'.
TEST_P(LibraryFunctions, EveryFunctionOfTheStandardLibrary)
{
    const struct {
        const char *expression;
        VarType type;
        // "@" and "~" let one table serve both separator runs.
        const char *text; // "@": the decimal separator of the run, "~" the thousands separator
    } cases[] = {
        {"MAXNUM(2, 2)", VarType::Double, "2"},
        {"MINNUM(2, 2)", VarType::Double, "2"},
        {"MAXNUM('10', '9')", VarType::String, "9"}, // texts compare as texts
        {"MINNUM('10', '9')", VarType::String, "10"},
        {"MAXNUM(10, 9)", VarType::Double, "10"},
        {"MINNUM(-3 / 2, 3)", VarType::Double, "-1@5"},
        {"POS('z', 'abc')", VarType::Integer, "0"},
        {"POS('bc', 'abcbc')", VarType::Integer, "2"},
        {"NAMECASE('иВАНОВ')", VarType::String, "Иванов"},
        {"NAMECASE('')", VarType::String, ""},
        {"LENGTH('Тверь')", VarType::Integer, "5"},
        {"LOWERCASE('ГОРОД Тверь')", VarType::String, "город тверь"},
        {"UPPERCASE('ёлки Street')", VarType::String, "ЁЛКИ STREET"},
        {"TRIM('\t участок \r')", VarType::String, "участок"},
        {"DAYOF(36104)", VarType::Integer, "5"},
        {"MONTHOF(36104 + 3 / 4)", VarType::Integer, "11"},
        {"YEAROF(36104)", VarType::Integer, "1998"},
        {"DAYOF(STRTODATE('31.12.2001'))", VarType::Integer, "31"},
        {"FORMATDATETIME('dd.mm.yyyy hh:nn', 36104 + 1 / 2)", VarType::String, "05.11.1998 12:00"},
        // Written as the interface writes numbers, whatever the system's
        // separator.
        {"FORMATFLOAT('0.00', 5 / 2)", VarType::String, "2,50"},
        {"FORMATFLOAT('#,##0.0', 1234567)", VarType::String, "1~234~567,0"},
        {"FORMATTEXT('000-000', '123456')", VarType::String, "123-456"},
        {"FORMATTEXT('(00) 00', '12')", VarType::String, "(12)   "},
        // The aggregates are the band runtime's; without it they stay "0".
        {"SUM(1, Band1)", VarType::String, "0"},
        {"COUNT(Band1)", VarType::String, "0"},
    };
    // The standard-library cases are evaluated one by one against their expected type and text.
    for (const auto &c : cases) {
        // The trace names the failing expression, because every case shares the same two checks.
        SCOPED_TRACE(c.expression);
        const Variant v = lib.ReportParser.Calc(QString::fromUtf8(c.expression));
        EXPECT_EQ(v.type(), c.type);
        // local swaps "@" for the run's decimal separator, so "-1@5" is expected as "-1,5" or
        // "-1.5". "~" becomes a no-break space (U+00A0), so "1~234~567,0" carries two of them.
        EXPECT_EQ(valueText(v), QString::fromUtf8(local(c.text, '@')).replace(u'~', QChar(0xA0)));
    }
}

// The first INPUT is cancelled and yields its second argument. Its prompt is the already
// concatenated 'Номер участка' and its caption is empty. The second INPUT has one argument, so its
// preset is empty, and the answer '12' joins with '!'.
TEST_P(LibraryFunctions, InputAsksOnceAndACancelGivesThePreset)
{
    InputAnswers input;
    ScopedLibraryService dialogs(lib.Dialogs, input);
    // No answer is scripted yet, so this call is the cancelled one.
    EXPECT_EQ(lib.ReportParser.Calc(QStringLiteral("INPUT('Номер' + ' участка', 'б/н')")).toString(), "б/н");
    EXPECT_EQ(input.asked, 1);
    EXPECT_EQ(input.askedCaption, "");
    EXPECT_EQ(input.askedPrompt, "Номер участка");
    EXPECT_EQ(input.preset, "б/н");

    input.answer = QStringLiteral("12");
    EXPECT_EQ(lib.ReportParser.Calc(QStringLiteral("INPUT('Номер') + '!'")).toString(), "12!");
    EXPECT_EQ(input.asked, 2);
    EXPECT_EQ(input.preset, "");
}

// The scripted replies are consumed in order. mrYes comes back from MESSAGEBOX as 6, mrCancel as 2
// and mrOk as 1, and each call is expected to show exactly one message.
TEST_P(LibraryFunctions, MessageBoxNumbersItsButtons)
{
    testsupport::ScriptedAnswers answers;
    answers.reply(platform::mrYes).reply(platform::mrCancel).reply(platform::mrOk);
    const struct {
        const char *expression;
        int result;
        platform::MsgType type;
        unsigned buttons;
    } cases[] = {
        {"MESSAGEBOX('Удалить?', 'Вопрос', mb_YesNo + mb_IconQuestion)", 6, platform::MsgType::Confirmation,
         platform::mbYesNo},
        {"MESSAGEBOX('Дальше?', '', mb_OkCancel + mb_IconWarning)", 2, platform::MsgType::Warning,
         platform::mbOKCancel},
        {"MESSAGEBOX('Готово', '', mb_Ok)", 1, platform::MsgType::Custom, platform::mbOK},
    };
    // i counts the messages expected so far, one per evaluated expression.
    std::size_t i = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.expression);
        // The constants are the interpreter's; the parser reads them here as the report does.
        QString expression = QString::fromUtf8(c.expression);
        // mb_OkCancel is listed before mb_Ok. Replacing mb_Ok first would turn "mb_OkCancel" into
        // a number followed by "Cancel".
        for (const char *name : {"mb_YesNo", "mb_IconQuestion", "mb_OkCancel", "mb_IconWarning", "mb_Ok"})
            expression.replace(QString::fromLatin1(name),
                               valueText(lib.ScriptConstants.GetVariable(QString::fromLatin1(name))));
        EXPECT_EQ(lib.ReportParser.Calc(expression).toInt(), c.result);
        // ASSERT rather than EXPECT, because back() below would be meaningless if no message had
        // been shown.
        ASSERT_EQ(answers.messages().size(), ++i);
        EXPECT_EQ(answers.messages().back().type, c.type);
        EXPECT_EQ(answers.messages().back().buttons, c.buttons);
    }
    // The message text reaches the answers service as written in the expression.
    EXPECT_EQ(answers.messages().front().text, "Удалить?");
}

// Each aggregate reaches lib.Aggregate with its kind and its argument texts unevaluated; "[Цена]"
// arrives as written. Whatever the hook stores becomes the expression's value.
TEST_P(LibraryFunctions, AggregatesGoToTheBandRuntime)
{
    QStringList asked;
    lib.Aggregate = [&](int kind, const QString &p1, const QString &p2, const QString &p3, Variant &result) {
        asked << QStringLiteral("%1:%2:%3:%4:%5").arg(kind).arg(p1, p2, p3, result.toString());
        result = Variant(6);
    };
    for (const char *e : {"SUM([Цена], Band1)", "MIN(1)", "MAX(1)", "AVG(x, B, 1)", "COUNT(Band1, 1)"})
        EXPECT_EQ(lib.ReportParser.Calc(QString::fromUtf8(e)).toInt(), 6) << e;
    // SUM through COUNT arrive as kinds 11 to 15, with missing arguments empty. For example,
    // "AVG(x, B, 1)" gives "14:x:B:1:0", where the final 0 is the preset result.
    EXPECT_EQ(asked, QStringList({"11:[Цена]:Band1::0", "12:1:::0", "13:1:::0", "14:x:B:1:0", "15:Band1:1::0"}));
}

// The argument is evaluated before it reaches the hook. A quoted literal passes its own text, and
// the variable ПОЛЕ passes its value. The hook answers true only for the Площадь reference.
TEST_P(LibraryFunctions, FieldIsNullTakesTheArgumentsValueAsTheReference)
{
    QStringList asked;
    lib.IsNullField = [&](const QString &reference) {
        asked << reference;
        return reference == "Участки.\"Площадь\"";
    };
    lib.ReportVariables.SetVariable(QStringLiteral("ПОЛЕ"), Variant(QStringLiteral("Участки.Номер")));
    EXPECT_TRUE(lib.ReportParser.Calc(QStringLiteral("FIELDISNULL('Участки.\"Площадь\"')")).toBool());
    EXPECT_FALSE(lib.ReportParser.Calc(QStringLiteral("FIELDISNULL(ПОЛЕ)")).toBool());
    EXPECT_EQ(asked, QStringList({"Участки.\"Площадь\"", "Участки.Номер"}));

    // Without a data dictionary no reference finds a data set.
    lib.IsNullField = {};
    EXPECT_TRUE(lib.ReportParser.Calc(QStringLiteral("FIELDISNULL('Участки.Номер')")).toBool());
}

// The LibraryFunctions tests are instantiated once per separator from testsupport::separators, and
// each instance is named by separatorName.
INSTANTIATE_TEST_SUITE_P(Separators, LibraryFunctions, testsupport::separators(), testsupport::separatorName);

// This test uses its own library rather than the fixture, because the catalogue does not depend on
// the separator.
TEST(FunctionCatalogue, CategoriesAndSortedLists)
{
    ReportLibrary lib;
    startLibraries(lib);
    // Nine categories are expected, in alphabetical order.
    EXPECT_EQ(GetCategoryList(lib), QStringList({"Агрегатные", "Арифметические", "Базы данных", "Дата и время",
                                              "Интерпретатор", "Логические", "Отчет", "Прочие", "Строковые"}));
    // kAllFunctions selects the whole catalogue of 67 names.
    const QStringList all = GetFunctionList(lib, QString::fromUtf16(kAllFunctions));
    EXPECT_EQ(all.size(), 67);
    QStringList sorted = all;
    // The full list must already be in case-insensitive order. Sorting a copy and comparing the
    // two checks that.
    std::sort(sorted.begin(), sorted.end(), [](const QString &a, const QString &b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    EXPECT_EQ(all, sorted);
    EXPECT_EQ(all.front(), "AND");
    EXPECT_TRUE(all.contains("FIELDISNULL"));
    // The category name matches regardless of case. The text "все функции" names no category and
    // gives an empty list.
    EXPECT_EQ(GetFunctionList(lib, QStringLiteral("агрегатные")), QStringList({"AVG", "COUNT", "MAX", "MIN", "SUM"}));
    EXPECT_EQ(GetFunctionList(lib, QStringLiteral("Логические")), QStringList({"AND", "FALSE", "NOT", "OR", "TRUE"}));
    EXPECT_EQ(GetFunctionList(lib, QStringLiteral("все функции")), QStringList{});
    // The description is looked up by name regardless of case. It reads as the signature, a slash,
    // then the explanation.
    EXPECT_EQ(GetFunctionDescription(lib, QStringLiteral("namecase")),
              "NAMECASE(<Строка>)/Преобразует символы строки <Строка> в нижний регистр, а первый символ в верхний "
              "регистр.");
    EXPECT_EQ(GetFunctionDescription(lib, QStringLiteral("NOSUCH")), "");

    // A second start registers nothing twice; the end leaves no entry.
    RegisterStandardFunctionLibraries(lib);
    EXPECT_EQ(FunctionLibraries(lib).size(), 2u);
    EXPECT_EQ(GetFunctionList(lib, QString::fromUtf16(kAllFunctions)).size(), 67);
    // After unregistering, no installed function remains.
    UnregisterStandardFunctionLibraries(lib);
    EXPECT_TRUE(InstalledFunctions(lib).empty());
}

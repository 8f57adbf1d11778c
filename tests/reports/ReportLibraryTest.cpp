// The library globals (texts, constants, scratch pictures, the script's
// assignments to the report), the named-value list, the aggregate splitter,
// the small utilities and the base extension contracts.

#include "ReportTestSupport.h"
#include "platform/Environment.h"
#include "reports/model/Extensions.h"
#include "reports/language/FunctionSplitter.h"
#include "reports/model/ReportLibrary.h"
#include "reports/language/ReportUtils.h"
#include "reports/language/ResourceTexts.h"

#include <gtest/gtest.h>
#include <optional>

using namespace reports;
using platform::VarType;

namespace {

// Each test gets a new ReportLibrary, so variables, constants and handlers set by one test never
// reach the next. SetUp installs the name lookup that calc() and runScript() depend on.
class ReportLibraryTest : public ::testing::Test {
protected:
    // A fresh report library for each test.
    ReportLibrary lib;
    void SetUp() override
    {
        // Names as the report answers them for this test: report variables
        // before constants.
        lib.ReportParser.OnGetValue = [this](const QString &name, Variant &value) {
            // Find returns null for an absent name. A name found in neither list leaves value as
            // the parser passed it in, so report variables shadow constants of the same name.
            if (const Variant *v = lib.ReportVariables.Find(name))
                value = *v;
            else if (const Variant *c = lib.ScriptConstants.Find(name))
                value = *c;
        };
    }

    // The expression goes through the library's own parser, so every name in it is resolved by the
    // OnGetValue handler installed in SetUp.
    Variant calc(const char *expression) { return lib.ReportParser.Calc(QString::fromUtf8(expression)); }
    // The script is split on newlines and compiled by PrepareScript into runnable lines plus error
    // texts. A failed ASSERT inside this helper returns only from runScript, not from the calling
    // test: DoScript is skipped, but the test's later checks still run and report their own
    // failures.
    void runScript(const char *script)
    {
        QStringList lines, errors;
        lib.ReportInterpreter.PrepareScript(QString::fromUtf8(script).split(u'\n'), lines, errors);
        ASSERT_EQ(errors, QStringList()) << script;
        lib.ReportInterpreter.DoScript(lines);
    }
};

// Records what a script changes in the report.
class RecordingHost : public ScriptHost {
public:
    // Every call the script makes on the host is appended here in call order, so a test can
    // compare the whole sequence at once.
    QStringList changes;
    // Only DictVar is claimed, compared without regard to case. Returning false for any other name
    // leaves that name to the library, which the tests show ends up as a report variable.
    bool SetDictionaryVariable(const QString &name, const Variant &value) override
    {
        if (name.compare(u"DictVar", Qt::CaseInsensitive) != 0)
            return false;
        changes << QStringLiteral("dictionary ") + value.toString();
        return true;
    }
    void SetModalResult(int result) override { changes << QStringLiteral("modal %1").arg(result); }
    void SetCurY(int y) override { changes << QStringLiteral("cury %1").arg(y); }
    void ShowProgress(const QString &text) override { changes << QStringLiteral("progress ") + text; }
    // Only properties written with the Memo1. prefix are claimed. A false return for other names
    // lets the library handle them.
    bool SetObjectProperty(const QString &name, const Variant &value) override
    {
        if (!name.startsWith(u"Memo1.", Qt::CaseInsensitive))
            return false;
        changes << name + u'=' + value.toString();
        return true;
    }
};

} // namespace

// Each constant is evaluated through the parser. Both its variant type and its text are checked.
// The types are compared as ints so that a mismatch prints as a number. "clRed + 0" is expected to
// become a Double, unlike the bare constants, which stay Integer.
TEST_F(ReportLibraryTest, ScriptConstants)
{
    const struct {
        const char *expression;
        VarType type;
        const char *text;
    } cases[] = {
        {"clRed + 0", VarType::Double, "255"},
        {"clBtnFace", VarType::Integer, "-16777201"},
        {"clScrollBar", VarType::Integer, "-16777216"},
        {"clInfoBk", VarType::Integer, "-16777192"},
        {"clTransparent", VarType::Integer, "536870911"},
        {"clAqua", VarType::Integer, "16776960"},
        {"mb_YesNo", VarType::Integer, "4"},
        {"mb_YesNoCancel", VarType::Integer, "3"},
        {"mb_IconWarning", VarType::Integer, "48"},
        {"mrNo", VarType::Integer, "7"},
        {"fsBold + fsItalic", VarType::Integer, "3"},
        {"frtaDown", VarType::Integer, "16"},
        {"baRest", VarType::Integer, "7"},
        {"psDouble", VarType::Integer, "5"},
        {"CRLF", VarType::String, "\r\n"},
        {"Null", VarType::Null, ""},
    };
    for (const auto &c : cases) {
        const Variant v = calc(c.expression);
        EXPECT_EQ(static_cast<int>(v.type()), static_cast<int>(c.type)) << c.expression;
        EXPECT_EQ(v.toString().toStdString(), c.text) << c.expression;
    }
    // The sum comes to 86 entries. A constant added to or dropped from the table breaks this count
    // even if every value checked above still matches.
    EXPECT_EQ(lib.ScriptConstants.Count(), 16 + 1 + 25 + 5 + 1 + 1 + 4 + 5 + 6 + 8 + 6 + 8);
}

// The assignment does not change the constant. It creates a report variable, which OnGetValue
// consults first, so "Null" now reads 5. The report variable is found under "NULL", which shows
// that the variable lookup ignores case.
TEST_F(ReportLibraryTest, AssigningToAConstantMakesAReportVariableThatHidesIt)
{
    runScript("Null := 5");
    EXPECT_EQ(calc("Null").toString(), QStringLiteral("5"));
    EXPECT_TRUE(lib.ScriptConstants.GetVariable(QStringLiteral("Null")).isNull());
    EXPECT_EQ(lib.ReportVariables.GetVariable(QStringLiteral("NULL")).toString(), QStringLiteral("5"));
}

// DictVar already exists as a report variable, so both assignments to it go there: 2, then dictvar
// + 1 gives 3. The host never sees them. Memo1.Visible, ModalResult, CurY and Progress reach the
// host. Fresh is claimed by nobody.
TEST_F(ReportLibraryTest, ScriptAssignmentsGoWhereTheLibraryPutsThem)
{
    RecordingHost host;
    lib.State.CurrentScriptHost = &host;
    lib.ReportVariables.SetVariable(QStringLiteral("DictVar"), Variant(1));
    runScript("begin DictVar := 2; Memo1.Visible := 0; ModalResult := mrOk; CurY := 10.5; Progress := 'шаг ' + "
              "STR(3); Fresh := 7; dictvar := dictvar + 1 end");
    // An existing report variable wins over the dictionary variable.
    EXPECT_EQ(lib.ReportVariables.GetVariable(QStringLiteral("DictVar")).toString(), QStringLiteral("3"));
    // The host records calls in script order. Assigning mrOk is logged as "modal 1", and CurY 10.5
    // arrives as 10. STR(3) is concatenated into the progress text.
    EXPECT_EQ(host.changes, QStringList({QStringLiteral("Memo1.Visible=0"), QStringLiteral("modal 1"),
                                         QStringLiteral("cury 10"), QStringLiteral("progress шаг 3")}));
    // A name nothing claims becomes a report variable.
    EXPECT_EQ(lib.ReportVariables.GetVariable(QStringLiteral("FRESH")).toString(), QStringLiteral("7"));

    // Once the report variables are cleared, DictVar is no longer found there. The host's
    // SetDictionaryVariable takes the value instead, and no report variable is created for it.
    lib.ReportVariables.Clear();
    runScript("DictVar := 4");
    EXPECT_EQ(host.changes.last(), QStringLiteral("dictionary 4"));
    EXPECT_EQ(lib.ReportVariables.IndexOf(QStringLiteral("DictVar")), -1);
}

// The handler receives the function name in upper case and p1 as the argument's source text
// ("clRed"), not its value. A call with no arguments still gets p1 "0". The value the handler sets
// becomes the call's result, which is assigned to x.
TEST_F(ReportLibraryTest, ScriptsCallTheReportsHandlers)
{
    QStringList calls;
    lib.ReportParser.OnFunction = [&](const QString &name, const QString &p1, const QString &, const QString &,
                                            Variant &value) {
        calls << name + u':' + p1;
        value = Variant(QStringLiteral("ok"));
    };
    runScript("begin x := Check(clRed); NewPage end");
    EXPECT_EQ(calls, QStringList({QStringLiteral("CHECK:clRed"), QStringLiteral("NEWPAGE:0")}));
    EXPECT_EQ(lib.ReportVariables.GetVariable(QStringLiteral("x")).toString(), QStringLiteral("ok"));
}

// The library's fixed texts, format lists, sorting flags and scratch bitmap are checked as a new
// library sets them up. The final BandNames entry is the Russian word for "none" rather than a
// band title.
TEST_F(ReportLibraryTest, TextsPatternsAndScratchPictures)
{
    EXPECT_EQ(lib.Charset, 204);
    ASSERT_EQ(lib.BandNames.size(), 23);
    EXPECT_EQ(lib.BandNames[0], QStringLiteral("Report title"));
    EXPECT_EQ(lib.BandNames[16], QStringLiteral("Group header"));
    EXPECT_EQ(lib.BandNames[21], QStringLiteral("Child"));
    EXPECT_EQ(lib.BandNames[22], QStringLiteral("Нет"));
    EXPECT_EQ(lib.BooleanFormats, QStringList({QStringLiteral("0;1"), QStringLiteral("Нет;Да"), QStringLiteral("_;x"),
                                               QStringLiteral("False;True")}));
    EXPECT_EQ(lib.DateFormats[3], QStringLiteral("d mmmm yyyy"));
    EXPECT_EQ(lib.TimeFormats, QStringList({QStringLiteral("hh:nn:ss"), QStringLiteral("h:nn:ss"),
                                            QStringLiteral("hh:nn"), QStringLiteral("h:nn")}));
    EXPECT_TRUE(lib.ReportVariables.Sorted());
    EXPECT_TRUE(lib.ScriptConstants.Sorted());
    EXPECT_FALSE(lib.ReportCompressor.Enabled);
    EXPECT_FALSE(lib.State.DesignerFormClass);

    ASSERT_EQ(lib.Checkerboard.size(), QSize(8, 8));
    // The mask drops the byte above RGB, so only the colour is compared. Cells alternate by the
    // parity of x + y: (0,0) is white and (1,0) is C0C0C0.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(lib.Checkerboard.pixel(x, y) & 0xFFFFFF, (x + y) % 2 == 0 ? 0xFFFFFFu : 0xC0C0C0u) << x << "," << y;

    const struct {
        int id;
        const char *text;
    } texts[] = {
        {55000, "ОК"},
        {55001, "Отмена"},
        {55008, "Letter, 8 1/2 x 11\""},
        {55074, "Другой"},
        {55200, "Возникла ошибка при обработке выражения"},
        {55206, "Ошибка"},
        {55439, "Переменная не определена:"},
        {53080, "Дизайнер"},
        {55348, "Все функции"},
        {1, ""},
        {55002, ""},
    };
    // An id with no text, such as 1 or 55002, yields an empty string rather than an error. A
    // bitmap name the locale lacks likewise yields a null image.
    for (const auto &t : texts)
        EXPECT_EQ(GetResourceText(t.id), QString::fromUtf8(t.text)) << t.id;
    EXPECT_TRUE(GetLocale().LoadBitmap(QStringLiteral("FR_NONE")).isNull());
}

// These are the answers a bare ExportFilter and ObjEditorForm give when no subclass overrides
// them: modal result 1, the dialog shown, not the default filter. ClearLines empties and frees the
// owned lines.
TEST(ReportContracts, BaseAnswers)
{
    ExportFilter filter;
    EXPECT_EQ(filter.ShowModal(), 1);
    EXPECT_TRUE(filter.ShowDialog);
    EXPECT_FALSE(filter.Default);
    filter.Lines.push_back(std::make_unique<ExportLine>());
    filter.ClearLines();
    EXPECT_TRUE(filter.Lines.empty());
    ObjEditorForm editor;
    EXPECT_EQ(editor.ShowEditor(nullptr), 1);
}

// An unsorted list keeps insertion order, so Beta is at index 0. Lookup ignores case, for Cyrillic
// as well. An out-of-range index reads as an empty name or Integer 0, and SetValueAt, SetName and
// Delete at index 7 change nothing, which leaves three entries. Insert adds a name whose value is
// 0.
TEST(ReportVariables, LookupOrderAndRanges)
{
    Variables v;
    v.SetVariable(QStringLiteral("Beta"), Variant(2));
    v.SetVariable(QStringLiteral("alpha"), Variant(1));
    v.SetVariable(QStringLiteral("ГАММА"), Variant(3));
    EXPECT_EQ(v.IndexOf(QStringLiteral("BETA")), 0);
    EXPECT_EQ(v.GetVariable(QStringLiteral("гамма")).toString(), QStringLiteral("3"));
    EXPECT_TRUE(v.GetVariable(QStringLiteral("none")).isNull());
    EXPECT_EQ(v.GetName(5), QString());
    EXPECT_EQ(v.GetValue(-1).type(), VarType::Integer);
    EXPECT_EQ(v.GetValue(-1).toString(), QStringLiteral("0"));
    v.SetValueAt(7, Variant(9));
    v.SetName(7, QStringLiteral("x"));
    v.Delete(7);
    EXPECT_EQ(v.Count(), 3);
    v.Insert(1, QStringLiteral("new"));
    EXPECT_EQ(v.GetName(1), QStringLiteral("new"));
    EXPECT_EQ(v.GetValue(1).toString(), QStringLiteral("0"));

    // Sorted: name order, a second entry of a name is ignored.
    Variables s;
    // Assign copies v's four entries (Beta, new, alpha, ГАММА). Inserting ALPHA matches alpha
    // regardless of case and is dropped. The sorted order is alpha, Beta, new, ГАММА, with
    // Cyrillic after Latin. Renaming alpha to zeta re-sorts the list, moving the entry to index 2
    // with its value 1.
    s.SetSorted(true);
    s.Assign(v);
    s.Insert(0, QStringLiteral("ALPHA"));
    EXPECT_EQ(s.Count(), 4);
    EXPECT_EQ(s.GetName(0), QStringLiteral("alpha"));
    EXPECT_EQ(s.GetName(3), QStringLiteral("ГАММА"));
    EXPECT_EQ(s.IndexOf(QStringLiteral("NEW")), 2);
    s.SetName(0, QStringLiteral("zeta"));
    EXPECT_EQ(s.GetName(2), QStringLiteral("zeta"));
    EXPECT_EQ(s.GetVariable(QStringLiteral("Zeta")).toString(), QStringLiteral("1"));
    // Switching an unsorted list with duplicates to sorted keeps the first.
    Variables d;
    d.Insert(0, QStringLiteral("a"));
    d.SetValueAt(0, Variant(1));
    d.Insert(1, QStringLiteral("A"));
    // "a" and "A" are the same name to the list, so turning sorting on keeps the first entry, with
    // value 1, and drops the second.
    d.SetSorted(true);
    EXPECT_EQ(d.Count(), 1);
    EXPECT_EQ(d.GetValue(0).toString(), QStringLiteral("1"));
}

// Found calls are collected with their original text and case (Avg stays Avg). A nested call is
// listed before the call that encloses it. Dictionary variables named in the expression are
// expanded through their own expressions. Quoted text, a call wrapped only in parentheses, and a
// name that merely ends in SUM all yield nothing.
TEST(AggregateSplitter, FindsCallsThroughArgumentsAndVariables)
{
    Variables dictionary;
    dictionary.SetVariable(QStringLiteral("Total"), Variant(QStringLiteral("SUM(Data.Amount) * 2")));
    dictionary.SetVariable(QStringLiteral("Loop"), Variant(QStringLiteral("Loop + COUNT(x)")));
    dictionary.SetVariable(QStringLiteral("Field Name"), Variant(QStringLiteral("MIN(y)")));
    const struct {
        const char *expression;
        QStringList found;
    } cases[] = {
        {"SUM(a) + 1", {QStringLiteral("SUM(a)")}},
        {"IF(MAX(SUM(b), 1) > 0, Avg(c), 0)",
         {QStringLiteral("Avg(c)"), QStringLiteral("SUM(b)"), QStringLiteral("MAX(SUM(b), 1)")}},
        {"Total / 3", {QStringLiteral("SUM(Data.Amount)")}},
        // a variable whose expression names itself is followed once
        {"Loop", {QStringLiteral("COUNT(x)")}},
        {"[Field Name] [SUM(z)] text [Total]",
         {QStringLiteral("MIN(y)"), QStringLiteral("SUM(z)"), QStringLiteral("SUM(Data.Amount)")}},
        {"'SUM(a)' + SUM(b)", {}},
        {"(SUM(a))", {}},
        {"NOTSUM(a)", {}},
    };
    for (const auto &c : cases) {
        QStringList found;
        // The splitter appends to the list it is given, so each case gets its own empty list to
        // compare.
        AggregateFunctionsSplitter splitter(dictionary, found);
        splitter.Split(QString::fromUtf8(c.expression));
        EXPECT_EQ(found, c.found) << c.expression;
    }
    QStringList found;
    AggregateFunctionsSplitter splitter(dictionary, found);
    // In memo lines only the bracketed parts are split, line by line. [Total] expands through the
    // dictionary exactly as it does in a plain expression.
    splitter.SplitMemo({QStringLiteral("Итого: [SUM(q)] из [Total]"), QStringLiteral("[COUNT(r)]")});
    EXPECT_EQ(found, QStringList({QStringLiteral("SUM(q)"), QStringLiteral("SUM(Data.Amount)"),
                                  QStringLiteral("COUNT(r)")}));
}

// The decimal separator is pinned to ',' and then to '.' for each loop body. Either separator is
// accepted in both cases, with surrounding spaces or a leading '+'. Empty text, two separators or
// an inner space throws ConvertError.
TEST(ReportUtils, NumbersListsQuotesAndFonts)
{
    for (const char16_t sep : {u',', u'.'}) {
        const platform::ScopedService<platform::DecimalSeparator> pin(sep);
        for (const char *text : {"1.5", "1,5", " 1,5 ", "+1.5"})
            EXPECT_EQ(StrToFloatAnySeparator(QString::fromLatin1(text)), 1.5) << text;
        EXPECT_EQ(StrToFloatAnySeparator(QStringLiteral("-2")), -2);
        for (const char *text : {"abc", "", "1.5.1", "1 5"})
            EXPECT_THROW(StrToFloatAnySeparator(QString::fromLatin1(text)), platform::ConvertError) << text;
    }

    QStringList items{QStringLiteral("old")};
    // The list's old contents are replaced, not appended to. An empty field in the middle is kept
    // as an empty string, a trailing ';' adds no empty last item, and empty input leaves the list
    // empty.
    SplitBySemicolon(QStringLiteral("a;b;;d"), items);
    EXPECT_EQ(items, QStringList({QStringLiteral("a"), QStringLiteral("b"), QString(), QStringLiteral("d")}));
    SplitBySemicolon(QStringLiteral("a;b;"), items);
    EXPECT_EQ(items, QStringList({QStringLiteral("a"), QStringLiteral("b")}));
    SplitBySemicolon(QString(), items);
    EXPECT_TRUE(items.isEmpty());
    // ExtractItem reads the item that starts at pos and moves pos on, here from 2 to 5, so
    // repeated calls can walk the whole text.
    qsizetype pos = 2;
    EXPECT_EQ(ExtractItem(QStringLiteral("a;bc;d"), pos), QStringLiteral("bc"));
    EXPECT_EQ(pos, 5);

    // Only a quoted text with something between the quotes is unquoted. `""` and a text missing
    // its closing quote come back unchanged.
    EXPECT_EQ(Unquote(QStringLiteral("\"\"")), QStringLiteral("\"\""));
    EXPECT_EQ(Unquote(QStringLiteral("\"x\"")), QStringLiteral("x"));
    EXPECT_EQ(Unquote(QStringLiteral("\"x")), QStringLiteral("\"x"));
    EXPECT_EQ(GetWindowsVersion(), QStringLiteral("NT"));

    // The rotated copy gets escapement and orientation 900, which is 90 degrees in the tenths used
    // by GDI fonts. Height and face name are carried over unchanged.
    platform::gdi::LogFont font;
    font.height = -12;
    font.faceName = QStringLiteral("Times New Roman");
    const platform::gdi::LogFont up = CreateRotatedFont(font);
    EXPECT_EQ(up.escapement, 900);
    EXPECT_EQ(up.orientation, 900);
    EXPECT_EQ(up.height, -12);
    EXPECT_EQ(up.faceName, font.faceName);
}

// The object inspector without its window: value texts and values per
// kind, cycling, the drop-down list, committing; and what the designer puts
// into it and does with a typed value (common rows of a selection, units,
// names, the page type), the editors' answers and the pop-up items.

#include "DesignFixture.h"

#include "platform/Environment.h"
#include "platform/NumberFormat.h"
#include "reportdesigner/core/InspectorBinding.h"
#include "reportdesigner/core/ObjectEditors.h"
#include "reports/model/ReportViews.h"

#include "support/ScriptedAnswers.h"

using namespace designtest;

namespace {

TProp row(quint16 type, const QString &text, QStringList items = {},
          std::optional<std::vector<Variant>> values = std::nullopt)
{
    TProp p;
    p.Type = type;
    p.Text = text;
    p.Enum = std::move(items);
    p.EnumValues = std::move(values);
    return p;
}

const std::vector<Variant> kStyleValues{Variant(0), Variant(1), Variant(2)};
const QStringList kStyleNames{"psSolid", "psDash", "psDot"};

TEST(InspectorValues, TextOfValuePerKind)
{
    for (const char16_t sep : {u',', u'.'}) {
        const platform::ScopedService<platform::DecimalSeparator> separator(sep);
        const QString s(sep);
        EXPECT_EQ(TextOfValue(Variant(2.5), reports::pkReal), "2" + s + "50");
        EXPECT_EQ(TextOfValue(Variant(36), reports::pkReal | reports::pkLength), "36" + s + "00");
    }
    const platform::ScopedService<platform::DecimalSeparator> comma(u',');
    struct Case {
        Variant value;
        quint16 type;
        const char *text;
    };
    const Case cases[] = {
        {Variant(true), reports::pkBoolean, "True"},
        {Variant(QStringLiteral("false")), reports::pkBoolean, "False"},
        {Variant(0), reports::pkBoolean, "False"},
        {Variant(-1), reports::pkBoolean, "True"},
        {Variant(0x800000), reports::pkColor, "clNavy"},
        {Variant(0x123456), reports::pkColor, "$123456"},
        {Variant(0xAB), reports::pkColor, "$0000AB"},
        {Variant(static_cast<int>(reports::clNone)), reports::pkColor, "clTransparent"},
        {Variant(static_cast<int>(0xFF00000Fu)), reports::pkColor, "clBtnFace"},
        {Variant(QStringLiteral("abc")), reports::pkReal, "abc"},
        {Variant(), reports::pkReal, ""},
        {Variant(QStringLiteral("Memo1")), reports::pkString | reports::pkSingleOnly, "Memo1"},
    };
    for (const Case &k : cases)
        EXPECT_EQ(TextOfValue(k.value, k.type), k.text) << k.text;
    // An enumeration with values shows the name of its value; a value that
    // is none of them shows as it is.
    EXPECT_EQ(TextOfValue(Variant(2), reports::pkEnum, kStyleNames, kStyleValues), "psDot");
    EXPECT_EQ(TextOfValue(Variant(7), reports::pkEnum, kStyleNames, kStyleValues), "7");
    EXPECT_EQ(TextOfValue(Variant(QStringLiteral("A4")), reports::pkEnum, {"A4", "A5"}), "A4");
}

TEST(InspectorValues, ValueOfTextPerKind)
{
    const platform::ScopedService<platform::DecimalSeparator> comma(u',');
    EXPECT_DOUBLE_EQ(ValueOfText(row(reports::pkReal, "3,25")).toDouble(), 3.25);
    EXPECT_DOUBLE_EQ(ValueOfText(row(reports::pkReal, "3.25")).toDouble(), 3.25);
    for (const char *off : {"0", "", "false", "FALSE"})
        EXPECT_FALSE(ValueOfText(row(reports::pkBoolean, off)).toBool()) << off;
    for (const char *on : {"True", "1", "yes"})
        EXPECT_TRUE(ValueOfText(row(reports::pkBoolean, on)).toBool()) << on;
    EXPECT_EQ(ValueOfText(row(reports::pkColor, "clnavy")).toInt(), 0x800000);
    EXPECT_EQ(ValueOfText(row(reports::pkColor, "$123456")).toInt(), 0x123456);
    EXPECT_EQ(ValueOfText(row(reports::pkInteger, "42")).toInt(), 42);
    EXPECT_EQ(ValueOfText(row(reports::pkString | reports::pkSingleOnly, "Memo1")).toString(), "Memo1");
    EXPECT_EQ(ValueOfText(row(reports::pkEnum, "psDash", kStyleNames, kStyleValues)).toInt(), 1);
    EXPECT_EQ(ValueOfText(row(reports::pkEnum, "5", kStyleNames, kStyleValues)).toInt(), 5);
    // Without values an enumeration is a list of texts.
    EXPECT_EQ(ValueOfText(row(reports::pkEnum, "Child1", {"Child1"})).toString(), "Child1");
    // A row with only an editor has no value.
    EXPECT_TRUE(ValueOfText(row(reports::pkEditor, "(Font)")).isEmpty());
    // Letters in a number row raise the conversion error.
    EXPECT_THROW(ValueOfText(row(reports::pkInteger, "abc")), platform::ConvertError);
    EXPECT_THROW(ValueOfText(row(reports::pkReal, "x")), platform::ConvertError);
    EXPECT_THROW(ValueOfText(row(reports::pkColor, "clNoSuch")), platform::ConvertError);
}

TEST(InspectorValues, DoubleClickCyclesAndTheDropDownOffersTheChoices)
{
    EXPECT_EQ(CycledText(row(reports::pkBoolean, "True")), "False");
    EXPECT_EQ(CycledText(row(reports::pkBoolean, "False")), "True");
    EXPECT_EQ(CycledText(row(reports::pkEnum, "b", {"a", "b", "c"})), "c");
    EXPECT_EQ(CycledText(row(reports::pkEnum, "c", {"a", "b", "c"})), "a");
    EXPECT_EQ(CycledText(row(reports::pkEnum, "z", {"a", "b", "c"})), "a");
    EXPECT_EQ(CycledText(row(reports::pkEnum, "psDot", kStyleNames, kStyleValues)), "psSolid");
    EXPECT_EQ(CycledText(row(reports::pkEnum, "psSolid", kStyleNames, kStyleValues)), "psDash");
    EXPECT_EQ(CycledText(row(reports::pkEnum, "9", kStyleNames, kStyleValues)), "psSolid");
    EXPECT_FALSE(CycledText(row(reports::pkEnum, "x")));
    EXPECT_FALSE(CycledText(row(reports::pkInteger, "1")));

    EXPECT_EQ(DropDownItems(row(reports::pkBoolean, "True")), QStringList({"False", "True"}));
    const QStringList colours = DropDownItems(row(reports::pkColor, "clRed"));
    ASSERT_EQ(colours.size(), 42);
    EXPECT_EQ(colours.front(), "clWhite");
    EXPECT_EQ(colours[16], "clTransparent");
    EXPECT_EQ(colours.back(), "clInfoBk");
    EXPECT_TRUE(DropDownItems(row(reports::pkInteger, "1")).isEmpty());
}

TEST(InspectorValues, DropDownGeometry)
{
    // Nine items: eight rows, with room for the scroll bar; a narrow list
    // takes the value column from the divider on.
    DropDownGeometry g = LayOutDropDown(40, 9, 11, 200, 75);
    EXPECT_EQ(g.Rows, 8);
    EXPECT_TRUE(g.ScrollBar);
    EXPECT_EQ(g.Height, 8 * 12 + 2);
    EXPECT_EQ(g.Left, 76);
    EXPECT_EQ(g.Width, 126);
    g = LayOutDropDown(40, 3, 11, 200, 75);
    EXPECT_EQ(g.Rows, 3);
    EXPECT_FALSE(g.ScrollBar);
    EXPECT_EQ(g.Height, 3 * 12 + 2);
    // A list wider than the column ends at the grid's right edge.
    g = LayOutDropDown(150, 2, 11, 200, 75);
    EXPECT_EQ(g.Width, 158);
    EXPECT_EQ(g.Left, 200 - 158 + 2);
}

TEST(InspectorRowsTest, CommitSelectionAndDivider)
{
    InspectorRows rows;
    const auto fill = [&rows](const QStringList &names) {
        rows.ClearRows();
        for (const QString &n : names)
            rows.AddRow(n, Variant(n + "1"), {}, {}, std::nullopt, reports::pkString);
    };
    fill({"Height", "Left", "Name", "Top"});
    std::vector<int> committed;
    rows.OnValueChange = [&](int index) {
        committed.push_back(index);
        // The designer refills the rows while the commit runs; selecting
        // then waits for the commit's end.
        fill({"Height", "Left"});
        rows.SelectRow(rows.RowToReselect());
    };
    rows.SelectRow(2);
    EXPECT_EQ(rows.LastProperty(), "Name");
    EXPECT_FALSE(rows.CommitValue("")) << "a name is never emptied";
    EXPECT_TRUE(committed.empty());
    EXPECT_EQ(rows.RowText(2), "Name1");
    EXPECT_TRUE(rows.CommitValue("Title"));
    EXPECT_EQ(committed, std::vector<int>{2});
    EXPECT_EQ(rows.Selected(), 0) << "the rows are fewer now: row 0";

    // The last selected property survives a refill; a gone one gives row 0.
    rows.SelectRow(1);
    fill({"Alignment", "Height", "Left", "Top"});
    EXPECT_EQ(rows.RowToReselect(), 2);
    fill({"Alignment"});
    EXPECT_EQ(rows.RowToReselect(), 0);
    rows.SelectRow(10);
    EXPECT_EQ(rows.Selected(), 0) << "held to the last row";

    EXPECT_FALSE(rows.SetSplitPos(5));
    EXPECT_FALSE(rows.SetSplitPos(-3));
    EXPECT_TRUE(rows.SetSplitPos(6));
    EXPECT_EQ(rows.SplitPos(), 6);

    // A row below the view ends at its bottom edge; one above starts at its top.
    EXPECT_EQ(ScrollToRow(15 * 20, 15, 0, 100), 15 * 21 - 100);
    EXPECT_EQ(ScrollToRow(30, 15, 60, 100), 30);
    EXPECT_EQ(ScrollToRow(70, 15, 60, 100), 60);
}

// ---------------------------------------------------------------------------
// The designer's side

struct InspectHost : RecordingHost {
    int undoClears = 0;
    void ClearUndo() override { ++undoClears; }
};

class InspectorBindingTest : public DesignFixture {
protected:
    DesignController &begin()
    {
        controller = std::make_unique<DesignController>(report, inspectHost, true);
        return *controller;
    }
    // Adds the object of that name to the selection.
    void also(const QString &name) { report.FindObject(name)->Selected = true; }
    static const InspectorRowData *find(const InspectorContents &c, const QString &name)
    {
        for (const auto &r : c.Rows)
            if (r.Name == name)
                return &r;
        return nullptr;
    }
    static QStringList names(const InspectorContents &c)
    {
        QStringList out;
        for (const auto &r : c.Rows)
            out << r.Name;
        return out;
    }
    // Types a text into the row of that name, as the inspector commits it.
    InspectorApplied type(const QString &name, const QString &text)
    {
        const InspectorContents contents = FillInspector(*controller);
        InspectorRows rows;
        LoadInspector(rows, contents);
        for (int i = 0; i < rows.RowCount(); ++i)
            if (rows.RowName(i) == name) {
                TProp p = rows.Row(i);
                p.Text = text;
                return ApplyInspectorValue(*controller, inspectHost, name, p);
            }
        ADD_FAILURE() << "no row " << name.toStdString();
        return {};
    }
    // One value typed into the row of the object named (none: the page),
    // and the one warning it must give (empty: no message at all).
    struct TypedStep {
        const char *object;
        const char *property;
        const char *text;
        QString said;
    };
    void typeExpectingWarnings(std::initializer_list<TypedStep> steps)
    {
        for (const auto &step : steps) {
            SCOPED_TRACE(std::string(step.property) + " = " + step.text);
            testsupport::ScriptedAnswers answers;
            if (!step.said.isEmpty())
                reply(answers, platform::mrOk);
            controller->UnselectAll();
            if (step.object)
                controller->SelectObject(step.object);
            type(step.property, step.text);
            EXPECT_TRUE(answers.exhausted());
            if (step.said.isEmpty()) {
                EXPECT_TRUE(answers.messages().empty());
                continue;
            }
            ASSERT_EQ(answers.messages().size(), 1u);
            EXPECT_EQ(answers.messages()[0].text, step.said);
            EXPECT_EQ(answers.messages()[0].type, platform::MsgType::Warning);
        }
    }
    InspectHost inspectHost;
};

TEST_F(InspectorBindingTest, TextAndPictureShowTheirCommonRowsOnly)
{
    TfrView *memo = add(gtMemo, 36, 10, 40, 20, "Memo1");
    TfrView *picture = add(gtPicture, 36, 40, 40, 30, "Picture1");
    DesignController &c = begin();
    c.SelectAll();
    const InspectorContents both = FillInspector(c);
    const QStringList rows = names(both);
    for (const char *gone : {"Memo", "Name", "Tag", "Font", "Picture", "DataField", "WordWrap"})
        EXPECT_FALSE(rows.contains(gone)) << gone;
    for (const char *kept : {"Left", "Top", "Width", "Height", "FillColor", "Visible", "Restrictions", "Stretched"})
        EXPECT_TRUE(rows.contains(kept)) << kept;
    EXPECT_FALSE(rows.contains("Flags")) << "no row for a property of no kind";
    EXPECT_TRUE(std::is_sorted(rows.begin(), rows.end(),
                               [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; }));
    EXPECT_EQ(find(both, "Left")->Text, "36") << "equal values show";
    EXPECT_EQ(find(both, "Top")->Text, "") << "differing values show empty";
    EXPECT_EQ(find(both, "Restrictions")->Text, "(Restrictions)");
    EXPECT_EQ(both.ObjectName, "");
    EXPECT_EQ(both.Current, nullptr);

    c.SelectObject("Memo1");
    const InspectorContents one = FillInspector(c);
    EXPECT_TRUE(names(one).contains("Memo"));
    EXPECT_EQ(find(one, "Name")->Text, "Memo1");
    EXPECT_EQ(one.ObjectName, "Memo1");
    EXPECT_EQ(one.Current, memo);
    (void)picture;

    // Nothing selected: the page's rows, under "Page" and its number.
    c.UnselectAll();
    const InspectorContents page = FillInspector(c);
    EXPECT_EQ(page.ObjectName, "Page1");
    EXPECT_TRUE(names(page).contains("Orientation"));
    EXPECT_EQ(page.Current, &this->page());
}

TEST_F(InspectorBindingTest, SizesShowAndTakeTheShownUnitsOnAReportPage)
{
    const platform::ScopedService<platform::DecimalSeparator> comma(u',');
    TfrView *memo = add(gtMemo, 36, 10, 40, 20, "Memo1");
    DesignController &c = begin();
    c.Options().Units = ShownUnits::Millimetres;
    c.SelectObject("Memo1");
    InspectorRows rows;
    LoadInspector(rows, FillInspector(c));
    int left = -1;
    for (int i = 0; i < rows.RowCount(); ++i)
        if (rows.RowName(i) == "Left")
            left = i;
    ASSERT_GE(left, 0);
    EXPECT_EQ(rows.RowText(left), "10,00");
    EXPECT_EQ(rows.Row(left).Type, reports::pkReal) << "a pure size is offered as a number with decimals";
    type("Left", "20");
    EXPECT_EQ(memo->Left, 72);
    type("Width", "12.5");
    EXPECT_EQ(memo->Width, 45);
    EXPECT_GE(inspectHost.changesRecorded, 2);
    EXPECT_TRUE(report.Modified);

    // In pixels the number is whole.
    c.Options().Units = ShownUnits::Pixels;
    LoadInspector(rows, FillInspector(c));
    EXPECT_EQ(rows.RowText(left), "72");
    EXPECT_EQ(rows.Row(left).Type, reports::pkInteger);

    // A dialog page shows and takes design units.
    c.Options().Units = ShownUnits::Millimetres;
    page().PageType = 1;
    LoadInspector(rows, FillInspector(c));
    EXPECT_EQ(rows.RowText(left), "72");
    type("Left", "20");
    EXPECT_EQ(memo->Left, 20);
    // A text that is no number changes nothing.
    EXPECT_THROW(type("Left", "abc"), platform::ConvertError);
    EXPECT_EQ(memo->Left, 20);
}

// A typed value the property cannot take is refused in the designer's
// language, naming the property and what it takes in the units shown, and
// nothing is stored: not a text that is no number, not a number beyond
// what the template file keeps of the property (none cut to 32 bits).
// The bounds themselves are taken.
TEST_F(InspectorBindingTest, AValueBeyondItsPropertysRangeIsRefused)
{
    const platform::ScopedService<platform::DecimalSeparator> comma(u',');
    addBand(reports::btMasterData, 200, 40)->Name = "MasterData1";
    add(gtMemo, 36, 10, 40, 20, "Memo1");
    DesignController &c = begin();
    const QString anyWhole = "целое число от -1048576 до 1048576";
    const struct {
        const char *object; // none: the page
        ShownUnits units;
        const char *property;
        const char *text;
        QString wanted;
    } refused[] = {
        {"Memo1", ShownUnits::Pixels, "Left", "99999999999", anyWhole},
        {"Memo1", ShownUnits::Pixels, "Left", "abc", anyWhole},
        {"Memo1", ShownUnits::Pixels, "Top", "-1048577", anyWhole},
        {"Memo1", ShownUnits::Millimetres, "Width", "1e9", "число от -291271,11 до 291271,11 (в миллиметрах)"},
        {"Memo1", ShownUnits::Inches, "Top", "-20000", "число от -11467,36 до 11467,36 (в дюймах)"},
        {"Memo1", ShownUnits::Pixels, "GapX", "2147483648", anyWhole},
        {"Memo1", ShownUnits::Pixels, "GapY", "1,5", anyWhole},
        {"Memo1", ShownUnits::Pixels, "LineSpacing", "1048577", anyWhole},
        {"Memo1", ShownUnits::Pixels, "CharSpacing", "5000", "целое число от -4096 до 4096"},
        {"Memo1", ShownUnits::Pixels, "FrameTyp", "-1", "целое число от 0 до 65535"},
        {"Memo1", ShownUnits::Pixels, "FrameWidth", "1e308", "число от 0 до 1000"},
        {"Memo1", ShownUnits::Pixels, "FrameWidth", "-0,5", "число от 0 до 1000"},
        {"Memo1", ShownUnits::Millimetres, "FrameWidth", "300", "число от 0 до 277,77 (в миллиметрах)"},
        {"Memo1", ShownUnits::Pixels, "FillColor", "синий", "имя цвета из списка или целое число"},
        {"MasterData1", ShownUnits::Pixels, "Columns", "99999999999", "целое число от 1 до 4096"},
        {"MasterData1", ShownUnits::Pixels, "Columns", "0", "целое число от 1 до 4096"},
        {nullptr, ShownUnits::Millimetres, "LeftMargin", "x", "число от -291271,11 до 291271,11 (в миллиметрах)"},
        {nullptr, ShownUnits::Pixels, "Columns", "5000", "целое число от -4096 до 4096"},
    };
    for (const auto &r : refused) {
        SCOPED_TRACE(std::string(r.property) + " = " + r.text);
        c.Options().Units = r.units;
        c.UnselectAll();
        if (r.object)
            c.SelectObject(r.object);
        TfrObject &target = r.object ? static_cast<TfrObject &>(*report.FindObject(r.object))
                                     : static_cast<TfrObject &>(page());
        const QString before = GetPropertyValue(target, r.property).toString();
        try {
            type(r.property, r.text);
            ADD_FAILURE() << "taken";
        } catch (const platform::ConvertError &e) {
            EXPECT_EQ(e.message().toStdString(),
                      QStringLiteral("Значение \"%1\" не подходит для свойства %2: нужно %3.")
                          .arg(QString::fromUtf8(r.text), QString::fromUtf8(r.property), r.wanted)
                          .toStdString());
        }
        EXPECT_EQ(GetPropertyValue(target, r.property).toString(), before);
    }

    const struct {
        ShownUnits units;
        const char *property;
        const char *text;
        int stored;
    } bounds[] = {
        {ShownUnits::Pixels, "Left", "1048576", 1048576},
        {ShownUnits::Pixels, "Top", "-1048576", -1048576},
        {ShownUnits::Millimetres, "Width", "291271,11", 1048576},
        {ShownUnits::Pixels, "FrameTyp", "65535", 65535},
        {ShownUnits::Pixels, "CharSpacing", "-4096", -4096},
    };
    c.UnselectAll();
    c.SelectObject("Memo1");
    for (const auto &b : bounds) {
        SCOPED_TRACE(b.property);
        c.Options().Units = b.units;
        type(b.property, b.text);
        EXPECT_EQ(GetPropertyValue(*report.FindObject("Memo1"), b.property).toInt(), b.stored);
    }
}

// A height is held to what the page prints (its print area, 341 units of a
// paper of 100 mm with margins of 10): a band taller than that cannot lay its
// records in columns, and one of a million units, previewed, ran to
// gigabytes; a band is at least as high as the objects it holds reach. A
// value past a bound is refused, saying the bounds in the units shown; a
// bound is taken.
TEST_F(InspectorBindingTest, AHeightIsHeldToWhatThePagePrints)
{
    const platform::ScopedService<platform::DecimalSeparator> comma(u',');
    page().ChangePaper(256, 2000, 1000, -1, 0);
    page().MarginLeft = page().MarginTop = page().MarginRight = page().MarginBottom = 10;
    const int printed = page().BottomMargin() - page().TopMargin();
    ASSERT_EQ(printed, 341);
    addBand(reports::btMasterData, 200, 40)->Name = "MasterData1";
    add(gtMemo, 36, 210, 40, 20, "Memo1");
    DesignController &c = begin();
    const struct {
        const char *object;
        ShownUnits units;
        const char *text;
        const char *wanted; // empty: taken
        int stored;
    } cases[] = {
        {"MasterData1", ShownUnits::Pixels, "2000", "целое число от 30 до 341", 40},
        {"MasterData1", ShownUnits::Pixels, "1000000", "целое число от 30 до 341", 40},
        {"MasterData1", ShownUnits::Millimetres, "95", "число от 8,33 до 94,72 (в миллиметрах)", 40},
        {"MasterData1", ShownUnits::Pixels, "341", "", 341},
        {"Memo1", ShownUnits::Pixels, "342", "целое число от -1048576 до 341", 20},
        {"Memo1", ShownUnits::Millimetres, "94,72", "", 341},
        // The band holds the memo (at 210, 20 high): 30 units at least. A
        // band of 0 or 1 printed its records one over the other.
        {"Memo1", ShownUnits::Pixels, "20", "", 20},
        {"MasterData1", ShownUnits::Pixels, "0", "целое число от 30 до 341", 341},
        {"MasterData1", ShownUnits::Pixels, "1", "целое число от 30 до 341", 341},
        {"MasterData1", ShownUnits::Millimetres, "5", "число от 8,33 до 94,72 (в миллиметрах)", 341},
        {"MasterData1", ShownUnits::Pixels, "30", "", 30},
    };
    for (const auto &r : cases) {
        SCOPED_TRACE(std::string(r.object) + " = " + r.text);
        c.Options().Units = r.units;
        c.UnselectAll();
        c.SelectObject(r.object);
        if (*r.wanted) {
            try {
                type("Height", r.text);
                ADD_FAILURE() << "taken";
            } catch (const platform::ConvertError &e) {
                EXPECT_EQ(e.message().toStdString(),
                          QStringLiteral("Значение \"%1\" не подходит для свойства Height: нужно %2.")
                              .arg(QString::fromUtf8(r.text), QString::fromUtf8(r.wanted))
                              .toStdString());
            }
        } else {
            type("Height", r.text);
        }
        EXPECT_EQ(report.FindObject(r.object)->Height, r.stored);
    }
}

// Columns of a data band that the value typed puts past the page's print
// area (10 to 711 of a paper 721 wide) are said as the build says them,
// with a warning that the report will not build; the value stays, so that
// the author may change the width or the page next. A page whose print
// area narrows under the columns is said the same way; a change of
// anything else says nothing.
TEST_F(InspectorBindingTest, ColumnsPastThePrintAreaAreSaid)
{
    page().Name = "Page1";
    page().ChangePaper(256, 2000, 1000, -1, 0);
    page().MarginLeft = page().MarginTop = page().MarginRight = page().MarginBottom = 10;
    TfrBandView *band = addBand(reports::btMasterData, 200, 40);
    band->Name = "MasterData1";
    DesignController &c = begin();
    c.Options().Units = ShownUnits::Pixels;
    const QString tail = "\n\nОтчёт с такими колонками не построится.";
    typeExpectingWarnings({
        {"MasterData1", "Columns", "3", ""},
        {"MasterData1", "Columns", "5",
         "Колонки бенда MasterData1 выходят за пределы области печати страницы Page1: Columns = 5, "
         "ColumnWidth = 200, ColumnGap = 20, а ширина области печати 701" + tail},
        {"MasterData1", "ColumnWidth", "120", ""},
        {"MasterData1", "ColumnGap", "26",
         "Колонки бенда MasterData1 выходят за пределы области печати страницы Page1: Columns = 5, "
         "ColumnWidth = 120, ColumnGap = 26, а ширина области печати 701" + tail},
        {"MasterData1", "ColumnGap", "25", ""}, // 5 × 120 + 4 × 25 = 700
        {nullptr, "Visible", "False", ""},
        {nullptr, "Width", "300",
         "Колонки бенда MasterData1 выходят за пределы области печати страницы Page1: Columns = 5, "
         "ColumnWidth = 120, ColumnGap = 25, а ширина области печати 280" + tail},
    });
    EXPECT_EQ(band->Columns, 5);
    EXPECT_EQ(band->ColumnGap, 25);
    EXPECT_EQ(page().Metrics.PaperWidth, 300);
}

// A page narrowed under its objects says which of them will not reach the
// paper (a page 10 units wide took every object beside it without a word);
// one partly on the paper is not named, and widening the page says nothing.
TEST_F(InspectorBindingTest, ObjectsLeftBesideANarrowerPageAreSaid)
{
    page().Name = "Page1";
    page().ChangePaper(256, 2000, 1000, -1, 0);
    page().MarginLeft = page().MarginTop = page().MarginRight = page().MarginBottom = 10;
    addBand(reports::btMasterData, 200, 40)->Name = "MasterData1";
    add(gtMemo, 36, 204, 40, 20, "Inside");
    add(gtMemo, 270, 204, 40, 20, "Across");
    add(gtMemo, 500, 204, 40, 20, "Beyond");
    DesignController &c = begin();
    c.Options().Units = ShownUnits::Pixels;
    typeExpectingWarnings({
        // Print area 10 to 290 of a paper 300 wide.
        {nullptr, "Width", "300",
         "Объект Beyond лежит за пределами области печати страницы Page1: Left = 500, Width = 40, "
         "а область печати от 10 до 290\n\nЭти объекты не попадут на бумагу."},
        {nullptr, "Width", "2000", ""},
    });
}

TEST_F(InspectorBindingTest, NamesStayUniqueAndChildReferencesFollow)
{
    TfrBandView *master = addBand(reports::btMasterData, 40, 30);
    master->Name = "MasterData1";
    TfrBandView *child = addBand(reports::btChild, 80, 30);
    child->Name = "Child1";
    master->ChildBand = "Child1";
    TfrView *memo = add(gtMemo, 36, 44, 40, 20, "Memo1");
    add(gtMemo, 36, 84, 40, 20, "Memo2");
    DesignController &c = begin();
    testsupport::ScriptedAnswers answers; // no message may come

    c.SelectObject("Memo1");
    type("Name", "Memo2");
    EXPECT_EQ(memo->Name, "Memo1") << "a used name changes nothing";
    EXPECT_NE(report.FindObject("Memo2"), nullptr);
    type("Name", "MEMO2");
    EXPECT_EQ(memo->Name, "Memo1") << "names are compared without letter case";
    type("Name", "Title");
    EXPECT_EQ(memo->Name, "Title");

    c.SelectObject("Child1");
    const InspectorApplied applied = type("Name", "Details");
    EXPECT_TRUE(applied.Renamed);
    EXPECT_EQ(child->Name, "Details");
    EXPECT_EQ(master->ChildBand, "Details");

    // An object that may not be modified keeps its name.
    memo->Restrictions = reports::frrfDontModify;
    c.SelectObject("Title");
    type("Name", "Other");
    EXPECT_EQ(memo->Name, "Title");
    EXPECT_TRUE(answers.messages().empty());
}

TEST_F(InspectorBindingTest, ADialogControlTakesNoNameOfTheHiddenFormsComponents)
{
    page().PageType = 1;
    auto control = std::make_unique<TfrControl>(&lib);
    control->ObjectType = gtAddIn;
    control->Name = "Edit1";
    TfrView *edit = page().Add(std::move(control));
    DesignController &c = begin();
    c.SelectObject("Edit1");
    const QStringList components{"OKButton", "Label1"};
    const auto exists = [&components](const QString &name) { return components.contains(name); };
    const auto rename = [&](const QString &to) {
        TProp p;
        p.Type = reports::pkString | reports::pkSingleOnly;
        p.Text = to;
        ApplyInspectorValue(c, inspectHost, "Name", p, exists);
    };
    rename("OKButton");
    EXPECT_EQ(edit->Name, "Edit1");
    rename("NameEdit");
    EXPECT_EQ(edit->Name, "NameEdit");
}

TEST_F(InspectorBindingTest, MoveAndSizeRestrictionsSkipTheirProperties)
{
    TfrView *a = add(gtMemo, 10, 10, 40, 20, "A");
    TfrView *b = add(gtMemo, 10, 40, 40, 20, "B");
    a->Restrictions = reports::frrfDontMove;
    b->Restrictions = reports::frrfDontSize;
    DesignController &c = begin();
    c.SelectAll();
    type("Left", "50");
    type("Width", "60");
    type("FillColor", "clRed");
    EXPECT_EQ(a->Left, 10);
    EXPECT_EQ(b->Left, 50);
    EXPECT_EQ(a->Width, 60);
    EXPECT_EQ(b->Width, 40);
    EXPECT_EQ(a->FillColor, 0xFFu);
    EXPECT_EQ(b->FillColor, 0xFFu);

    // The designer's own restriction stops every change.
    c.SetRestrictions(drDontModifyObj);
    type("FillColor", "clBlue");
    EXPECT_EQ(a->FillColor, 0xFFu);
}

TEST_F(InspectorBindingTest, PageTypeChangeAsksAndClearsTheUndoSteps)
{
    add(gtMemo, 10, 10, 40, 20, "A");
    DesignController &c = begin();
    {
        testsupport::ScriptedAnswers answers;
        reply(answers, platform::mrNo);
        const InspectorApplied applied = type("Type", "ptDialog");
        EXPECT_FALSE(applied.PageShownAgain);
        ASSERT_EQ(answers.messages().size(), 1u);
        EXPECT_EQ(answers.messages()[0].text, "Это приведет к удалению всех объектов на странице.");
        EXPECT_EQ(answers.messages()[0].type, platform::MsgType::Warning);
        EXPECT_EQ(answers.messages()[0].buttons, platform::mbYes | platform::mbNo);
    }
    EXPECT_EQ(page().PageType, 0);
    EXPECT_EQ(page().Objects.size(), 1u);
    EXPECT_EQ(inspectHost.undoClears, 0);
    {
        testsupport::ScriptedAnswers answers;
        reply(answers, platform::mrYes);
        const InspectorApplied applied = type("Type", "ptDialog");
        EXPECT_TRUE(applied.PageShownAgain);
        EXPECT_FALSE(applied.LockInspector);
    }
    EXPECT_EQ(page().PageType, 1);
    EXPECT_TRUE(page().Objects.empty());
    EXPECT_EQ(inspectHost.undoClears, 1);
    EXPECT_TRUE(report.Modified);

    // An empty page changes its type without asking; other page properties
    // lock the inspector while the page is shown again.
    {
        testsupport::ScriptedAnswers answers;
        type("Type", "ptReport");
        EXPECT_TRUE(answers.messages().empty());
    }
    EXPECT_EQ(page().PageType, 0);
    EXPECT_TRUE(type("Orientation", "poLandscape").LockInspector);
    EXPECT_EQ(page().pgOr, 1);
    // Page properties are off under the designer's page restriction.
    c.SetRestrictions(drDontEditPage);
    type("Orientation", "poPortrait");
    EXPECT_EQ(page().pgOr, 1);
}

// An add-in with more properties than the old fixed table held.
class ManyPropertiesView : public reports::View {
public:
    using View::View;
    QString ClassName() const override { return QStringLiteral("TManyView"); }
    std::unique_ptr<View> CreateNew() const override { return std::make_unique<ManyPropertiesView>(libraryOrNull()); }
    void Draw(gdi::Canvas &) override {}
    void BuildPropertyList() override
    {
        View::BuildPropertyList();
        for (int i = 0; i < 80; ++i)
            AddProperty(QStringLiteral("P%1").arg(i, 2, 10, QLatin1Char('0')), reports::pkInteger);
    }
    Variant GetProperty(const QString &name) override
    {
        if (name.startsWith(u'P') && name.size() == 3)
            return Variant(name.mid(1).toInt());
        return View::GetProperty(name);
    }
};

TEST_F(InspectorBindingTest, AnObjectWithMoreThanSixtyFourPropertiesShowsThemAll)
{
    auto view = std::make_unique<ManyPropertiesView>(&lib);
    view->ObjectType = gtAddIn;
    view->Name = "Many1";
    page().Add(std::move(view));
    DesignController &c = begin();
    c.SelectObject("Many1");
    InspectorRows rows;
    LoadInspector(rows, FillInspector(c));
    EXPECT_GT(rows.RowCount(), 90);
    QString last;
    for (int i = 0; i < rows.RowCount(); ++i)
        if (rows.RowName(i) == "P79")
            last = rows.RowText(i);
    EXPECT_EQ(last, "79");
}

TEST_F(InspectorBindingTest, EditorsAnswersAndRestrictedObjects)
{
    auto *a = static_cast<TfrMemoView *>(add(gtMemo, 10, 10, 40, 20, "A"));
    auto *b = static_cast<TfrMemoView *>(add(gtMemo, 10, 40, 40, 20, "B"));
    TfrView *band = addBand(reports::btMasterData, 100, 30);
    band->Name = "MasterData1";
    DesignController &c = begin();
    EXPECT_FALSE(EditingRestricted(0, a));
    a->Restrictions = reports::frrfDontEditContents;
    EXPECT_TRUE(EditingRestricted(0, a));
    EXPECT_TRUE(EditingRestricted(drDontEditObj, b));

    // The restrictions editor sets the sum of its boxes on the whole
    // selection.
    c.SelectObject("B");
    also("A");
    ApplyRestrictions(c, EditorTarget(c, nullptr), reports::frrfDontMove | reports::frrfDontDelete);
    EXPECT_EQ(a->Restrictions, reports::frrfDontMove | reports::frrfDontDelete);
    EXPECT_EQ(b->Restrictions, reports::frrfDontMove | reports::frrfDontDelete);
    EXPECT_EQ(band->Restrictions, 0);

    // The font: only what the dialog changed, on text objects that may be
    // modified; a new character set becomes the new objects' default.
    a->Restrictions = 0;
    b->Font.Style = 1; // italic
    b->Font.Size = 14;
    platform::FontChoice chosen = FontChoiceOf(a->Font);
    chosen.style = reports::BitsToFontStyle(2); // bold
    chosen.charset = 0;
    NewObjectDefaults defaults;
    EXPECT_TRUE(ApplyFontChoice(c, a->Font, chosen, defaults));
    EXPECT_EQ(a->Font.Style, 2);
    EXPECT_EQ(b->Font.Style, 2);
    EXPECT_EQ(b->Font.Size, 14) << "the size was not changed in the dialog";
    EXPECT_EQ(b->Font.Charset, 0);
    EXPECT_EQ(defaults.Charset, 0);
    EXPECT_FALSE(ApplyFontChoice(c, a->Font, FontChoiceOf(a->Font), defaults));

    ApplyDisplayFormat(c, nullptr, 0x01020200, "#,##0.00");
    EXPECT_EQ(a->DisplayFormatCode, 0x01020200);
    EXPECT_EQ(b->DisplayFormatText, "#,##0.00");
}

TEST_F(InspectorBindingTest, PopupItemsOfAUniformSelectionOnly)
{
    TfrView *a = add(gtMemo, 10, 10, 40, 20, "A");
    add(gtMemo, 10, 40, 40, 20, "B");
    addBand(reports::btMasterData, 100, 30)->Name = "Band";
    add(gtPicture, 10, 140, 40, 20, "P");
    DesignController &c = begin();
    reports::PopupItems own;
    a->AddPopupItems(own);
    ASSERT_FALSE(own.empty());

    c.SelectObject("A");
    also("B");
    EXPECT_EQ(ObjectPopupItems(c).size(), own.size()) << "two text objects";
    also("Band");
    EXPECT_TRUE(ObjectPopupItems(c).empty()) << "a text object and a band";
    c.SelectObject("Band");
    EXPECT_FALSE(ObjectPopupItems(c).empty()) << "one band adds its own";
    c.SelectObject("A");
    also("P");
    EXPECT_TRUE(ObjectPopupItems(c).empty()) << "a text object and a picture";
}

} // namespace

// The report object model: property lists and property access by name,
// scaled geometry, frames' clip regions, alignment to the print area and to
// neighbours, the factory and the class registries, names for scripts and
// the text of an expression error.

#include "ReportTestSupport.h"
#include "platform/gdi/Bitmap.h"
#include "reports/model/Extensions.h"
#include "reports/model/ReportLibrary.h"
#include "reports/model/ReportModel.h"
#include "reports/model/ReportViews.h"

#include <gtest/gtest.h>
#include <optional>

using namespace reports;

namespace {

// Registries are reset before and after each test, so add-ins, export filters and function
// libraries registered here never reach another test. Names in expressions resolve to report
// variables only.
class ReportObjectsTest : public ::testing::Test {
protected:
    // A fresh report library for each test.
    ReportLibrary lib;
    void SetUp() override
    {
        resetRegistries(lib);
        lib.ReportParser.OnGetValue = [this](const QString &name, Variant &value) {
            if (const Variant *v = lib.ReportVariables.Find(name))
                value = *v;
        };
    }
    void TearDown() override
    {
        resetRegistries(lib);
    }
};

// Props is filled by BuildPropertyList, and the names come back in list order, so tests can
// compare both membership and position.
QStringList propertyNames(View &view)
{
    view.BuildPropertyList();
    QStringList names;
    for (const PropRec &p : view.Props)
        names << p.Name;
    return names;
}

// The band is returned as a View, so callers treat it like any other object when building property
// lists or popup items.
std::unique_ptr<View> bandOfType(reports::ReportLibrary &lib, int type)
{
    auto band = std::make_unique<BandView>(&lib);
    band->SetBandType(type);
    return band;
}

// A page whose print area runs from 100 to 900.
std::unique_ptr<Page> pageWithArea(reports::ReportLibrary &lib)
{
    // OffsetX 0 and a PrintWidth equal to the paper width leave the margins alone to set the print
    // area.
    auto page = std::make_unique<Page>(lib);
    page->Metrics.PaperWidth = 1000;
    page->Metrics.OffsetX = 0;
    page->Metrics.PrintWidth = 1000;
    page->MarginLeft = 100;
    page->MarginRight = 100;
    return page;
}

// Every memo is 20 high. The page takes ownership, and the returned pointer stays valid while the
// page lives.
View *addMemo(reports::ReportLibrary &lib, Page &page, const QString &name, int left, int top, int width, quint8 align)
{
    auto memo = std::make_unique<MemoView>(&lib);
    memo->Name = name;
    memo->SetBounds(left, top, width, 20);
    memo->BandAlign = align;
    return page.Add(std::move(memo));
}

} // namespace

// Memos carry the frame and fill properties, while sub-reports and bands carry none of them. A
// Control has exactly the seven names listed. For a line, Stretched comes last.
TEST_F(ReportObjectsTest, PropertyListsPerClass)
{
    const QStringList frameAndFill = {"FrameTyp", "FrameWidth", "FrameColor", "FrameStyle", "FillColor", "Tag",
                                      "BandAlign"};
    MemoView memo(&lib);
    const QStringList memoNames = propertyNames(memo);
    EXPECT_EQ(memoNames.mid(0, 6), (QStringList{"Name", "Left", "Top", "Width", "Height", "Flags"}));
    for (const QString &n : frameAndFill + QStringList{"Font.Name", "WordBreak", "Lines.Count", "RTLReading"})
        EXPECT_TRUE(memoNames.contains(n)) << n.toStdString();

    SubReportView sub(&lib);
    auto band = bandOfType(lib, btMasterData);
    for (View *v : {static_cast<View *>(&sub), band.get()}) {
        const QStringList names = propertyNames(*v);
        for (const QString &n : frameAndFill)
            EXPECT_FALSE(names.contains(n)) << v->ClassName().toStdString() << " " << n.toStdString();
    }

    Control control(&lib);
    EXPECT_EQ(propertyNames(control),
              (QStringList{"Name", "Left", "Top", "Width", "Height", "Visible", "Restrictions"}));

    LineView line(&lib);
    EXPECT_EQ(propertyNames(line).last(), "Stretched");
    PictureView picture(&lib);
    const QStringList pictureNames = propertyNames(picture);
    for (const char *n : {"Picture", "Center", "KeepAspect", "DataField", "BlobType"})
        EXPECT_TRUE(pictureNames.contains(QString::fromLatin1(n))) << n;

    // Kinds and enumerations.
    memo.BuildPropertyList();
    // FindProperty ignores case. The FrameStyle enum has six entries whose values equal their
    // positions (5 at index 5). Property kinds are bit flags combined with |, and an unknown name
    // gives nullptr.
    const PropRec *style = memo.FindProperty(QStringLiteral("framestyle"));
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->PropType, pkEnum);
    EXPECT_EQ(style->Enum.size(), 6);
    ASSERT_TRUE(style->EnumValues.has_value());
    EXPECT_EQ(style->EnumValues->at(5).toInt(), 5);
    EXPECT_EQ(memo.FindProperty(QStringLiteral("Name"))->PropType, pkString | pkSingleOnly);
    EXPECT_EQ(memo.FindProperty(QStringLiteral("FrameWidth"))->PropType, pkReal | pkLength);
    EXPECT_EQ(memo.FindProperty(QStringLiteral("nothing")), nullptr);
}

// Each band type exposes only the properties that fit it. For example, page footers have
// OnLastPage but no ChildBand, and cross bands have DataSource but no Columns.
TEST_F(ReportObjectsTest, BandPropertiesByType)
{
    struct Case {
        int type;
        QStringList has;
        QStringList lacks;
    } cases[] = {
        {btPageFooter, {"OnFirstPage", "OnLastPage", "EOF", "OnBeforePrint"}, {"ChildBand", "PrintChildIfInvisible", "FormNewPage", "Memo", "Stretched"}},
        {btPageHeader, {"ChildBand", "OnFirstPage", "Stretched"}, {"OnLastPage", "FormNewPage"}},
        {btGroupHeader, {"Condition", "Master", "RepeatHeader", "FormNewPage", "Breaked"}, {"Columns", "DataSource"}},
        {btMasterData, {"Columns", "ColumnWidth", "ColumnGap", "DataSource", "PrintIfSubsetEmpty"}, {"Condition"}},
        {btDetailData, {"Columns", "DataSource", "PrintIfSubsetEmpty"}, {"RepeatHeader"}},
        {btSubDetailData, {"Columns", "DataSource"}, {"PrintIfSubsetEmpty"}},
        {btCrossData, {"DataSource"}, {"Columns", "Stretched", "Breaked"}},
        {btOverlay, {"ChildBand"}, {"Stretched", "Breaked", "FormNewPage"}},
    };
    for (const Case &c : cases) {
        auto band = bandOfType(lib, c.type);
        const QStringList names = propertyNames(*band);
        for (const QString &n : c.has)
            EXPECT_TRUE(names.contains(n)) << c.type << " " << n.toStdString();
        for (const QString &n : c.lacks)
            EXPECT_FALSE(names.contains(n)) << c.type << " " << n.toStdString();
    }
    // A new band prints on the first and the last page.
    EXPECT_EQ(BandView().Flags, 48);
}

// Property names ignore case. Stretched false clears bit 0 (0xFF to 0xFE), and WordBreak false
// then clears bit 2 (0xFE to 0xFA). Setting DataField on a memo splits the text at CRLF into Memo
// lines. Reading DataField gives the first line back, Memo gives the lines joined with CRLF, and
// Memo.Count and Lines.Count both give the line count.
TEST_F(ReportObjectsTest, PropertyAccessByName)
{
    MemoView memo(&lib);
    memo.Flags = 0xFF;
    memo.SetProperty(QStringLiteral("stretched"), Variant(false));
    EXPECT_EQ(memo.Flags, 0xFE);
    EXPECT_EQ(memo.GetProperty(QStringLiteral("Stretched")).toBool(), false);
    memo.SetProperty(QStringLiteral("WORDBREAK"), Variant(false));
    EXPECT_EQ(memo.Flags, 0xFA);

    EXPECT_EQ(memo.GetProperty(QStringLiteral("DATAFIELD")).toString(), QString());
    memo.SetProperty(QStringLiteral("DataField"), Variant(QStringLiteral("a\r\nb")));
    EXPECT_EQ(memo.Memo, (QStringList{"a", "b"}));
    EXPECT_EQ(memo.GetProperty(QStringLiteral("Memo")).toString(), "a\r\nb");
    EXPECT_EQ(memo.GetProperty(QStringLiteral("Memo.Count")).toInt(), 2);
    EXPECT_EQ(memo.GetProperty(QStringLiteral("Lines.Count")).toInt(), 2);
    EXPECT_EQ(memo.GetProperty(QStringLiteral("DataField")).toString(), "a");
    memo.SetProperty(QStringLiteral("DataField"), Variant(QStringLiteral("c")));
    EXPECT_EQ(memo.Memo, QStringList{"c"});

    // Font sub-properties are reached by name without regard to case. GetFontProperty returns Null
    // for a name it does not handle, such as FONT.WEIGHT.
    memo.SetProperty(QStringLiteral("Font.Name"), Variant(QStringLiteral("Times New Roman")));
    memo.SetProperty(QStringLiteral("FONT.SIZE"), Variant(14));
    EXPECT_EQ(memo.Font.Name, "Times New Roman");
    EXPECT_EQ(memo.GetProperty(QStringLiteral("font.size")).toInt(), 14);
    EXPECT_TRUE(ReportObject::GetFontProperty(memo.Font, QStringLiteral("FONT.WEIGHT")).isNull());

    // Unknown names read Null and are ignored on writing.
    EXPECT_TRUE(memo.GetProperty(QStringLiteral("NoSuch")).isNull());
    memo.SetProperty(QStringLiteral("NoSuch"), Variant(1));
    EXPECT_TRUE(memo.CallMethod(QStringLiteral("NOSUCH"), Variant(), Variant(), Variant()).isNull());

    // HIDE and SHOW are method calls that change only Visible. Their three arguments are ignored.
    memo.CallMethod(QStringLiteral("HIDE"), Variant(), Variant(), Variant());
    EXPECT_FALSE(memo.Visible);
    memo.CallMethod(QStringLiteral("SHOW"), Variant(), Variant(), Variant());
    EXPECT_TRUE(memo.Visible);

    // The picture's flag bits.
    PictureView picture(&lib);
    // Writing Center and KeepAspect on a new picture leaves Flags at 3.
    picture.SetProperty(QStringLiteral("Center"), Variant(true));
    picture.SetProperty(QStringLiteral("KeepAspect"), Variant(false));
    EXPECT_EQ(picture.Flags, 3);
    EXPECT_EQ(lib.ScriptConstants.GetVariable(QStringLiteral("btWMF")).toInt(), 3);
}

// ADD and INDEXOF evaluate their argument as an expression: "V" reads the report variable and 'x'
// + 'y' gives "xy". The LINES. and MEMO. prefixes act on the same list. Trace: [one, two, from a
// variable, xy]; deleting 0 drops one; setting index 0 to "2" gives [2, from a variable, xy];
// index 2 reads xy. Deleting index 7 is ignored.
TEST_F(ReportObjectsTest, StringListMethods)
{
    lib.ReportVariables.SetVariable(QStringLiteral("V"), Variant(QStringLiteral("from a variable")));
    MemoView memo(&lib);
    memo.Memo = {"one", "two"};
    const Variant none;
    memo.CallMethod(QStringLiteral("LINES.ADD"), Variant(QStringLiteral("V")), none, none);
    memo.CallMethod(QStringLiteral("MEMO.ADD"), Variant(QStringLiteral("'x' + 'y'")), none, none);
    EXPECT_EQ(memo.Memo, (QStringList{"one", "two", "from a variable", "xy"}));
    EXPECT_EQ(memo.CallMethod(QStringLiteral("LINES.INDEXOF"), Variant(QStringLiteral("'two'")), none, none).toInt(), 1);
    EXPECT_EQ(memo.CallMethod(QStringLiteral("MEMO.INDEXOF"), Variant(QStringLiteral("'six'")), none, none).toInt(), -1);
    memo.CallMethod(QStringLiteral("LINES.DELETE"), Variant(QStringLiteral("0")), none, none);
    memo.CallMethod(QStringLiteral("SETINDEXPROPERTY"), Variant(QStringLiteral("Memo")), Variant(0), Variant(QStringLiteral("2")));
    EXPECT_EQ(memo.CallMethod(QStringLiteral("GETINDEXPROPERTY"), Variant(QStringLiteral("MEMO")), Variant(2), none)
                  .toString(),
              "xy");
    EXPECT_EQ(memo.Memo, (QStringList{"2", "from a variable", "xy"}));
    memo.CallMethod(QStringLiteral("LINES.DELETE"), Variant(QStringLiteral("7")), none, none); // out of range
    memo.CallMethod(QStringLiteral("MEMO.CLEAR"), none, none, none);
    EXPECT_TRUE(memo.Memo.isEmpty());
}

// DocumentMode 1 applies ScaleX/ScaleY and the offset. Worked example from the last case, scale
// 1.5 and offset 5: left 10·1.5+5 = 20, top 20·1.5+5 = 35, right 110·1.5+5 = 170, bottom 70·1.5+5
// = 110. DrawRect and the gaps then depend on the frame width and on which frame lines are drawn.
TEST_F(ReportObjectsTest, SaveCoordinatesAndDrawRect)
{
    lib.State.DocumentMode = 1; // the scale is kept
    struct Case {
        float frameWidth;
        double scale;
        int offset;
        quint16 lines;
        int left;
        gdi::Rect scaled; // left, top, right, bottom of the scaled object
        gdi::Rect drawRect;
        int gapX, gapY;
    } cases[] = {
        {1, 1.0, 0, 15, 10, {10, 20, 110, 70}, {10, 20, 111, 71}, 2, 1},
        {2, 1.0, 0, 15, 10, {10, 20, 110, 70}, {10, 20, 110, 70}, 3, 1},
        {3, 1.0, 0, 15, 10, {10, 20, 110, 70}, {11, 21, 109, 69}, 4, 2},
        {3, 1.0, 0, 0, 10, {10, 20, 110, 70}, {10, 20, 111, 71}, 4, 2},
        {3, 1.0, 0, frftLeft | frftBottom, 10, {10, 20, 110, 70}, {11, 20, 111, 69}, 4, 2},
        {1, 1.5, 0, 15, 10, {15, 30, 165, 105}, {15, 30, 165, 105}, 4, 2},
        {2, 1.5, 0, 15, 10, {15, 30, 165, 105}, {16, 31, 164, 104}, 5, 3},
        // Halves go to the even neighbour: 11 x 1.5 = 16.5 gives 16, 111 x 1.5 gives 166.
        {1, 1.5, 0, 0, 11, {16, 30, 166, 105}, {16, 30, 167, 106}, 4, 2},
        {1, 1.5, 5, 0, 10, {20, 35, 170, 110}, {20, 35, 171, 111}, 4, 2},
    };
    for (const Case &c : cases) {
        MemoView v(&lib);
        v.SetBounds(c.left, 20, 100, 50);
        v.FrameWidth = c.frameWidth;
        v.FrameTyp = c.lines;
        v.ScaleX = v.ScaleY = c.scale;
        v.OffsetX = v.OffsetY = c.offset;
        v.SaveCoordinates();
        const std::string label = std::to_string(c.frameWidth) + " x" + std::to_string(c.scale);
        EXPECT_EQ(v.Left, c.scaled.left) << label;
        EXPECT_EQ(v.Top, c.scaled.top) << label;
        EXPECT_EQ(v.ScaledRight(), c.scaled.right) << label;
        EXPECT_EQ(v.ScaledBottom(), c.scaled.bottom) << label;
        EXPECT_EQ(v.DrawRect, c.drawRect) << label;
        EXPECT_EQ(v.GapX, c.gapX) << label;
        EXPECT_EQ(v.GapY, c.gapY) << label;
        v.RestoreCoordinates();
        EXPECT_EQ(v.Left, c.left);
        EXPECT_EQ(v.Width, 100);
        EXPECT_EQ(v.GapX, 2);
        EXPECT_EQ(v.FrameWidth, c.frameWidth);
    }
    // In the designer the scale is 1 whatever was set.
    lib.State.DocumentMode = 0;
    MemoView v(&lib);
    v.SetBounds(10, 20, 100, 50);
    v.ScaleX = v.ScaleY = 2;
    v.SaveCoordinates();
    EXPECT_EQ(v.ScaledRight(), 110);
}

// With no frame, the region covers one pixel past the width and height (101 by 51). With extended
// true it grows by 10 on every side: from (10, 20, 101, 51) to (0, 10, 121, 71).
TEST_F(ReportObjectsTest, ClipRegions)
{
    struct Case {
        float width;
        quint16 style;
        quint16 lines;
        bool extended;
        QRect expected;
    } cases[] = {
        {1, 0, 0, false, QRect(10, 20, 101, 51)},
        {3, 0, 15, false, QRect(8, 18, 104, 54)}, // b = 2 (1.5 to even), a = 1
        {2, 5, frftLeft | frftRight, false, QRect(7, 20, 106, 51)}, // double: b = 3, a = 2
        {1, 0, 0, true, QRect(0, 10, 121, 71)},
    };
    for (const Case &c : cases) {
        MemoView v(&lib);
        v.SetBounds(10, 20, 100, 50);
        v.FrameWidth = c.width;
        v.FrameStyle = c.style;
        v.FrameTyp = c.lines;
        EXPECT_EQ(v.GetClipRgn(c.extended).boundingRect(), c.expected) << c.width << " " << c.lines;
    }
    LineView line(&lib);
    line.SetBounds(10, 20, 0, 50);
    line.FrameWidth = 3;
    // A vertical line: trunc(1.5) = 1 to the left, trunc(1) = 1 to the right.
    EXPECT_EQ(line.GetClipRgn(false).boundingRect(), QRect(9, 20, 3, 51));
    line.FrameStyle = 5;
    // Double: trunc(4.5) = 4 and trunc(trunc(1) + 3) = 4.
    EXPECT_EQ(line.GetClipRgn(false).boundingRect(), QRect(6, 20, 9, 51));
}

// A baLeft object moves to the right edge of its nearest left neighbour on the same row, meaning
// the same top. Without a neighbour it moves to the print area's left edge, 100. X goes to B's
// right edge, 350, and not to Other row's right edge, 370, because Other row has top 40. A baRight
// object moves to its neighbour's left edge less its width less 1, or to the area's right edge,
// 900, less its width.
TEST_F(ReportObjectsTest, AlignmentToNeighboursAndThePrintArea)
{
    auto page = pageWithArea(lib);
    lib.State.DocumentMode = 1;
    lib.State.CurrentPage = page.get();
    addMemo(lib, *page, "A", 50, 10, 100, baLeft);
    addMemo(lib, *page, "B", 300, 10, 50, baLeft);
    addMemo(lib, *page, "Other row", 320, 40, 50, baLeft);
    addMemo(lib, *page, "R1", 600, 10, 40, baRight);
    addMemo(lib, *page, "R2", 800, 10, 40, baRight);
    View *x = addMemo(lib, *page, "X", 400, 10, 100, baLeft);
    View *y = addMemo(lib, *page, "Y", 500, 10, 50, baRight);
    View *z = addMemo(lib, *page, "Z", 450, 10, 10, baRest);
    View *a = page->FindObject(QStringLiteral("A"));
    gdi::Canvas &canvas = lib.MeasureBitmap->canvas();

    x->BeginDraw(canvas);
    EXPECT_EQ(x->Left, 350); // B's right edge
    a->BeginDraw(canvas);
    EXPECT_EQ(a->Left, 100); // no neighbour: the print area's left edge
    y->BeginDraw(canvas);
    EXPECT_EQ(y->Left, 549); // R1's left less its width less 1
    page->FindObject(QStringLiteral("R2"))->BeginDraw(canvas);
    EXPECT_EQ(page->FindObject(QStringLiteral("R2"))->Left, 860); // the right edge less its width
    // Z, a baRest object, starts at X's new right edge, 350 + 100 = 450, and stretches up to Y's
    // left edge, 549. Its width is 549 − 450 = 99.
    z->BeginDraw(canvas);
    EXPECT_EQ(z->Left, 450); // X's new right edge
    EXPECT_EQ(z->Width, 99); // up to Y
    EXPECT_EQ(lib.State.CurrentView, z);

    // Centre and width.
    View *c = addMemo(lib, *page, "C", 0, 100, 200, baCenter);
    // Centring uses the middle of the print area: (100 + 900) / 2 − 200 / 2 = 400. A baWidth
    // object spans from 100 with width 900 − 100 − 1 = 799.
    c->BeginDraw(canvas);
    EXPECT_EQ(c->Left, 400);
    View *w = addMemo(lib, *page, "W", 0, 130, 10, baWidth);
    w->BeginDraw(canvas);
    EXPECT_EQ(w->Left, 100);
    EXPECT_EQ(w->Width, 799);

    // A left-aligned object pushed past the right edge keeps a width of 0.
    addMemo(lib, *page, "Wide", 0, 200, 950, baLeft);
    View *pushed = addMemo(lib, *page, "Pushed", 960, 200, 100, baLeft);
    // Wide is never drawn, so its right edge stays at 950, already past the area's right edge of
    // 900. Pushed moves to 950 and its width becomes 0.
    pushed->BeginDraw(canvas);
    EXPECT_EQ(pushed->Left, 950);
    EXPECT_EQ(pushed->Width, 0);
    lib.State.CurrentPage = nullptr;
}

// Inside a band, a candidate is compared with the row at X's top less the band's y: 310 − 300 =
// 10. Only the template row at top 10 counts at first, so X moves to its right edge, 200 + 50 =
// 250.
TEST_F(ReportObjectsTest, RowRulesInsideABand)
{
    auto page = pageWithArea(lib);
    lib.State.DocumentMode = 1;
    lib.State.CurrentPage = page.get();
    Band band;
    band.y = 300;
    lib.State.CurrentBand = &band;
    // Template objects of another band stand at the template's top; the
    // object being printed has the band's top added.
    addMemo(lib, *page, "Template row", 200, 10, 50, baLeft);
    addMemo(lib, *page, "Printed row", 100, 310, 80, baLeft);
    View *x = addMemo(lib, *page, "X", 500, 310, 10, baLeft);
    gdi::Canvas &canvas = lib.MeasureBitmap->canvas();
    x->BeginDraw(canvas);
    EXPECT_EQ(x->Left, 250); // only the candidate at 310 - 300

    // With band Flags 1 the printed row at 310 counts as well. Of the two candidates, the one
    // whose padded left sorts last wins: first the template row (250), then, after the template
    // moves to 50, the printed row at 100 + 80 = 180.
    band.Flags = 1; // a band drawn again: a candidate at the own top counts too
    x->Left = 500;
    x->BeginDraw(canvas);
    EXPECT_EQ(x->Left, 250); // "0200" sorts after "0100": the template row is the last
    page->FindObject(QStringLiteral("Template row"))->Left = 50;
    x->Left = 500;
    x->BeginDraw(canvas);
    EXPECT_EQ(x->Left, 180);
    lib.State.CurrentBand = nullptr;
    lib.State.CurrentPage = nullptr;
}

// Kinds 0 to 4 create built-in classes and take consecutive IDs from ObjectCounter. Kind 5 returns
// null and uses no ID, so the counter ends five past where it started. Kind 10 creates a
// registered add-in, looked up by class name.
TEST_F(ReportObjectsTest, FactoryAndRegistries)
{
    const struct {
        int kind;
        const char *className;
    } kinds[] = {{0, "TfrMemoView"}, {1, "TfrPictureView"}, {2, "TfrBandView"}, {3, "TfrSubReportView"}, {4, "TfrLineView"}};
    const int first = lib.ObjectCounter;
    for (const auto &k : kinds) {
        const auto view = CreateViewOfType(k.kind, QString(), lib);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->ClassName(), QString::fromLatin1(k.className));
        EXPECT_EQ(view->ObjectType, k.kind);
        EXPECT_EQ(view->ID, first + k.kind);
    }
    EXPECT_EQ(CreateViewOfType(5, QString(), lib), nullptr);
    EXPECT_EQ(lib.ObjectCounter, first + 5);

    EXPECT_TRUE(RegisterAddIn(lib, QStringLiteral("TfrControl"), [](ReportLibrary &context) { return std::make_unique<Control>(&context); }, {}, {}));
    const auto addIn = CreateViewOfType(10, QStringLiteral("TfrControl"), lib);
    ASSERT_NE(addIn, nullptr);
    EXPECT_EQ(addIn->ObjectType, 10);

    // An unknown add-in: each name on its own line, both in the second error.
    EXPECT_THROW(CreateViewOfType(10, QStringLiteral("TfrChartView"), lib), EClassNotFound);
    // Each unknown add-in class name is added to the error text, followed by '\r'. The second
    // exception therefore names both classes, and ClassErrorFlag stays set.
    try {
        CreateViewOfType(10, QStringLiteral("TfrOLEView"), lib);
        FAIL();
    } catch (const EClassNotFound &e) {
        EXPECT_EQ(e.message(), "TfrChartView\rTfrOLEView\r");
    }
    EXPECT_TRUE(lib.State.ClassErrorFlag);

    // The add-in table refuses a 65th class and ignores a second registration.
    for (int i = 1; i < kRegistrySize; ++i)
        EXPECT_TRUE(RegisterAddIn(lib, QStringLiteral("Class%1").arg(i), {}, {}, {}));
    // Registering an existing add-in class again returns true without using a slot. With
    // TfrControl and Class1 to Class63 the table is at kRegistrySize, so a new class is refused.
    EXPECT_TRUE(RegisterAddIn(lib, QStringLiteral("Class1"), {}, {}, {}));
    EXPECT_FALSE(RegisterAddIn(lib, QStringLiteral("One too many"), {}, {}, {}));
    EXPECT_EQ(AddIns(lib).size(), static_cast<std::size_t>(kRegistrySize));

    // Export filters: a duplicate class and extension is refused; the last
    // entry of a class goes and the gap closes.
    ExportFilter text, rtf;
    // The same class with the same extension is refused, but with a new extension it is accepted.
    // Unregistering removes only the class's last entry, *.prn, so *.txt stays first and RTF
    // closes up behind it. The loop then fills the remaining slots, and the next filter is
    // refused.
    EXPECT_TRUE(RegisterExportFilter(lib, &text, QStringLiteral("TfrTextExport"), QStringLiteral("Текст"), QStringLiteral("*.txt")));
    EXPECT_FALSE(RegisterExportFilter(lib, &text, QStringLiteral("TfrTextExport"), QStringLiteral("Другой"), QStringLiteral("*.txt")));
    EXPECT_TRUE(RegisterExportFilter(lib, &text, QStringLiteral("TfrTextExport"), QStringLiteral("Текст"), QStringLiteral("*.prn")));
    EXPECT_TRUE(RegisterExportFilter(lib, &rtf, QStringLiteral("TfrRTFExport"), QStringLiteral("RTF"), QStringLiteral("*.rtf")));
    UnregisterExportFilter(lib, QStringLiteral("TfrTextExport"));
    ASSERT_EQ(ExportFilters(lib).size(), 2u);
    EXPECT_EQ(ExportFilters(lib)[0].FilterExt, "*.txt");
    EXPECT_EQ(ExportFilters(lib)[1].ClassName, "TfrRTFExport");
    for (int i = 2; i < kRegistrySize; ++i)
        EXPECT_TRUE(RegisterExportFilter(lib, &rtf, QStringLiteral("F%1").arg(i), {}, QStringLiteral("*.x")));
    EXPECT_FALSE(RegisterExportFilter(lib, &rtf, QStringLiteral("Full"), {}, QStringLiteral("*.x")));
}

namespace {

// A library whose constructor puts its functions ("NAME:category") into the
// catalogue, as every library does; it counts its live instances.
class CatalogueLibrary : public FunctionLibrary {
public:
    // Each "NAME:category" string adds NAME to FunctionNames and a catalogue entry under its
    // category. The position in FunctionNames is the number DoFunction later receives. alive_
    // refers to the test's counter, so construction and destruction are visible from outside.
    CatalogueLibrary(ReportLibrary &context, const QString &className, const QStringList &functions, int &alive)
        : FunctionLibrary(context), className_(className), alive_(alive)
    {
        ++alive_;
        for (const QString &f : functions) {
            const QString name = f.section(u':', 0, 0);
            FunctionNames << name;
            AddFunctionDesc(name, f.section(u':', 1), name + QStringLiteral("()/"));
        }
    }
    // Counting down here shows whether unregistering and resetting the registry destroy their
    // library instances.
    ~CatalogueLibrary() override { --alive_; }
    QString ClassName() const override { return className_; }
    // The result names the library, the function's index and p1, so a test can see exactly which
    // library answered and with which number.
    void DoFunction(int number, const QString &p1, const QString &, const QString &, Variant &result) override
    {
        result = Variant(QStringLiteral("%1 %2 %3").arg(className_).arg(number).arg(p1));
    }

private:
    QString className_;
    int &alive_;
};

} // namespace

// Steps register and unregister libraries in turn. After each step the test checks how many
// instances were made and are alive, the order of the libraries, and the catalogue, which begins
// with the PAGE# entry added by hand. TRIM has no category and is never listed. SUM from the
// second library is dropped because SUM is already listed, while Sum, which differs in case, is
// kept.
TEST_F(ReportObjectsTest, FunctionLibraryRegistry)
{
    int alive = 0, made = 0;
    const auto factory = [&](const QString &className) -> FunctionLibraryFactory {
        QStringList functions;
        if (className == "TfrStdFunctionLibrary")
            functions = {"SUM:Агрегатные", "IF:Прочие", "TRIM:"}; // no category: not listed
        else if (className == "TDatabaseFunctionLibrary")
            functions = {"FIELDISNULL:Базы данных", "SUM:Другая", "Sum:Агрегатные"}; // names differ by case
        // className and functions are copied into the factory because it runs after this call
        // returns. made and alive are captured by reference so the counts reach the test.
        return [&, className, functions](ReportLibrary &context) {
            ++made;
            return std::make_unique<CatalogueLibrary>(context, className, functions, alive);
        };
    };
    // Joins one name per item with spaces, so a list of libraries or catalogue entries compares as
    // a single string.
    const auto joined = [](const auto &items, const auto &name) {
        QStringList names;
        for (const auto &item : items)
            names << name(item);
        return names.join(u' ');
    };
    // An entry of no library (a built-in the designer lists) outlives every
    // unregistration.
    AddFunctionDesc(lib, nullptr, QStringLiteral("PAGE#"), QStringLiteral("Прочие"), QStringLiteral("PAGE#/"));

    const struct {
        bool registering;
        const char *className;
        int made, alive;
        const char *libraries;
        const char *catalogue;
    } steps[] = {
        {true, "TfrStdFunctionLibrary", 1, 1, "TfrStdFunctionLibrary", "PAGE# SUM IF"},
        {true, "TDatabaseFunctionLibrary", 2, 2, "TfrStdFunctionLibrary TDatabaseFunctionLibrary",
         "PAGE# SUM IF FIELDISNULL Sum"},
        // A second registration makes no instance.
        {true, "TfrStdFunctionLibrary", 2, 2, "TfrStdFunctionLibrary TDatabaseFunctionLibrary",
         "PAGE# SUM IF FIELDISNULL Sum"},
        {false, "Nobody", 2, 2, "TfrStdFunctionLibrary TDatabaseFunctionLibrary", "PAGE# SUM IF FIELDISNULL Sum"},
        // The gap closes and only that library's entries go.
        {false, "TfrStdFunctionLibrary", 2, 1, "TDatabaseFunctionLibrary", "PAGE# FIELDISNULL Sum"},
        {true, "TfrStdFunctionLibrary", 3, 2, "TDatabaseFunctionLibrary TfrStdFunctionLibrary",
         "PAGE# FIELDISNULL Sum SUM IF"},
        {false, "TDatabaseFunctionLibrary", 3, 1, "TfrStdFunctionLibrary", "PAGE# SUM IF"},
    };
    for (const auto &step : steps) {
        const QString className = QString::fromLatin1(step.className);
        if (step.registering)
            EXPECT_TRUE(RegisterFunctionLibrary(lib, className, factory(className))) << step.className;
        else
            UnregisterFunctionLibrary(lib, className);
        // The trace is set after the step has run, so it labels only the checks below it.
        SCOPED_TRACE((step.registering ? "register " : "unregister ") + className.toStdString());
        EXPECT_EQ(made, step.made);
        EXPECT_EQ(alive, step.alive);
        EXPECT_EQ(joined(FunctionLibraries(lib), [](const auto &l) { return l->ClassName(); }), step.libraries);
        EXPECT_EQ(joined(InstalledFunctions(lib), [](const FunctionDesc &d) { return d.Name; }), step.catalogue);
    }
    // After the last step only the standard library is left. Its IF, in category Прочие, is the
    // last catalogue entry and points at the first library in the list.
    ASSERT_FALSE(InstalledFunctions(lib).empty());
    EXPECT_EQ(InstalledFunctions(lib).back().Category, "Прочие");
    EXPECT_EQ(InstalledFunctions(lib).back().Library, FunctionLibraries(lib).front().get());

    // Names are looked up without regard to case; an unknown one leaves the
    // result alone.
    Variant result(QStringLiteral("0"));
    // The standard library's FunctionNames are SUM, IF and TRIM, so "if" matches at index 1
    // regardless of case. FIELDISNULL is not in that list, so OnFunction returns false and leaves
    // result as it was.
    FunctionLibrary &standard = *FunctionLibraries(lib).front();
    EXPECT_TRUE(standard.OnFunction(QStringLiteral("if"), QStringLiteral("a > 1"), {}, {}, result));
    EXPECT_EQ(result.toString(), "TfrStdFunctionLibrary 1 a > 1");
    EXPECT_FALSE(standard.OnFunction(QStringLiteral("FIELDISNULL"), {}, {}, {}, result));
    EXPECT_EQ(result.toString(), "TfrStdFunctionLibrary 1 a > 1");

    // The table refuses a 65th class without making it, so nothing of it
    // reaches the catalogue.
    for (int i = 2; i <= kRegistrySize; ++i) {
        // The standard library plus Lib2 to Lib64 (by kRegistrySize) fill the table. The factory
        // gives these unknown names no functions, so the catalogue gains no entries from them.
        const QString className = QStringLiteral("Lib%1").arg(i);
        EXPECT_TRUE(RegisterFunctionLibrary(lib, className, factory(className)));
    }
    // The refused factory is never called: made does not change and EXTRA never reaches the
    // catalogue, whose last entry is still IF.
    const int before = made;
    EXPECT_FALSE(RegisterFunctionLibrary(lib, QStringLiteral("One too many"), [&](ReportLibrary &context) {
        ++made;
        return std::make_unique<CatalogueLibrary>(context, QStringLiteral("One too many"), QStringList{"EXTRA:Прочие"}, alive);
    }));
    EXPECT_EQ(made, before);
    EXPECT_EQ(FunctionLibraries(lib).size(), static_cast<std::size_t>(kRegistrySize));
    EXPECT_EQ(InstalledFunctions(lib).back().Name, "IF");
    // A full table still takes a class once a slot is free again.
    UnregisterFunctionLibrary(lib, QStringLiteral("Lib2"));
    EXPECT_TRUE(RegisterFunctionLibrary(lib, QStringLiteral("TDatabaseFunctionLibrary"),
                                        factory(QStringLiteral("TDatabaseFunctionLibrary"))));
    EXPECT_EQ(FunctionLibraries(lib).back()->ClassName(), "TDatabaseFunctionLibrary");

    // Resetting destroys every library instance, so the live count returns to zero.
    resetRegistries(lib);
    EXPECT_EQ(alive, 0);
}

// With Memo1, memo2 and Memo3 on the first page, the new memo is named Memo4. The cases then
// resolve "object.property" texts against the current report and view.
TEST_F(ReportObjectsTest, UniqueNamesAndScriptNames)
{
    Report report(lib);
    report.Name = QStringLiteral("План");
    report.Pages.push_back(std::make_unique<Page>(lib));
    report.Pages.push_back(std::make_unique<Page>(lib));
    Page &page = *report.Pages[0];
    for (const char *name : {"Memo1", "memo2", "Memo3"})
        addMemo(lib, page, QString::fromLatin1(name), 0, 0, 10, baNone);
    lib.State.CurrentReport = &report;
    MemoView fresh(&lib);
    fresh.CreateUniqueName();
    EXPECT_EQ(fresh.Name, "Memo4");

    View *current = addMemo(lib, page, "Current", 0, 0, 10, baNone);
    lib.State.CurrentView = current;
    const struct {
        const char *text;
        ReportObject *object;
        const char *property;
    } cases[] = {
        {"Left", current, "Left"},
        {"Memo1.Top", page.FindObject(QStringLiteral("Memo1")), "Top"},
        {"page2.Visible", report.Pages[1].get(), "Visible"},
        {"Page9.Visible", nullptr, "Visible"},
        {"Font.Name", current, "Font.Name"},
        {"Nobody.Top", nullptr, "Top"},
    };
    // A bare property name goes to the current view, and Font.Name also stays whole on it. An
    // object name is looked up on the page, and "page2" means the second page without regard to
    // case. Page9 and an unknown object give a null object but keep the property part.
    for (const auto &c : cases) {
        const PropertyTarget t = FindObjectForProperty(lib, QString::fromUtf8(c.text));
        EXPECT_EQ(t.Object, c.object) << c.text;
        EXPECT_EQ(t.Property, QString::fromUtf8(c.property)) << c.text;
    }
    EXPECT_FALSE(current->Props.empty()); // the chosen object's list is built
    lib.State.CurrentView = nullptr;
    lib.State.CurrentReport = nullptr;
}

// The error text joins the title, each memo line ending in '\r', an empty line, the report's name
// and the current object's name, then the message. The call also sets ClassErrorFlag and
// terminates the master report. Without a current view, the memo lines and the object line are
// left out.
TEST_F(ReportObjectsTest, ExpressionErrorText)
{
    Report report(lib), master(lib);
    report.Name = QStringLiteral("Ведомость");
    MemoView memo(&lib);
    memo.Name = QStringLiteral("Memo7");
    memo.Memo = {"[A]", "[B"};
    BuildState &state = lib.State;
    state.CurrentReport = &report;
    state.MasterReport = &master;
    state.CurrentView = &memo;
    ReportExpressionError(lib, QStringLiteral("Неизвестная переменная"));
    EXPECT_EQ(state.ClassErrorText, "Возникла ошибка при обработке выражения\r[A]\r[B\r\rДокумент: Ведомость\r"
                                    "Объект: Memo7\rНеизвестная переменная");
    EXPECT_TRUE(state.ClassErrorFlag);
    EXPECT_TRUE(master.Terminated);
    state.CurrentView = nullptr;
    ReportExpressionError(lib, QStringLiteral("x"));
    EXPECT_EQ(state.ClassErrorText, "Возникла ошибка при обработке выражения\r\rДокумент: Ведомость\rx");
    state.CurrentReport = state.MasterReport = nullptr;
}

// The memo popup's Checked state follows A's flags. Clicking sets underlines on every selected
// object on the designer page, including B, whose Flags were 0, but skips the object marked
// frrfDontModify. A page footer band's popup has three items.
TEST_F(ReportObjectsTest, PopupItemsToggleSelectedObjects)
{
    Page page(lib);
    lib.State.DesignerPage = &page;
    auto *a = static_cast<MemoView *>(addMemo(lib, page, "A", 0, 0, 10, baNone));
    auto *b = static_cast<MemoView *>(addMemo(lib, page, "B", 0, 0, 10, baNone));
    auto *locked = static_cast<MemoView *>(addMemo(lib, page, "Locked", 0, 0, 10, baNone));
    a->Selected = b->Selected = locked->Selected = true;
    locked->Restrictions = frrfDontModify;
    b->Flags = 0;
    PopupItems items;
    a->AddPopupItems(items);
    QStringList captions;
    for (const PopupItem &i : items)
        captions << i.Caption;
    EXPECT_EQ(captions, (QStringList{"Формат переменной...", "Шрифт...", "Очистить содержимое", "", "Растягиваемый",
                                     "Перенос слов", "Перенос по слогам", "Авторазмер", "Только текст",
                                     "Скрывать повторяющиеся", "Скрывать нулевые значения", "Линии подчеркивания"}));
    // The test assumes the item exists. find_if's result is used without comparing it to end().
    const auto underline = std::find_if(items.begin(), items.end(),
                                        [](const PopupItem &i) { return i.Caption == u"Линии подчеркивания"; });
    EXPECT_FALSE(underline->Checked);
    underline->OnClick();
    EXPECT_TRUE(a->Flags & flUnderlines);
    EXPECT_TRUE(b->Flags & flUnderlines);
    EXPECT_FALSE(locked->Flags & flUnderlines);

    PopupItems bandItems;
    bandOfType(lib, btPageFooter)->AddPopupItems(bandItems);
    ASSERT_EQ(bandItems.size(), 3u);
    EXPECT_EQ(bandItems[1].Caption, "На первой странице");
    lib.State.DesignerPage = nullptr;
}

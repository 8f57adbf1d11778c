// Object insertion: default sizes, band names and order, the band types a
// page may take, one-per-page add-ins, subreports with their pages, and the
// defaults a new text object takes.

#include "DesignFixture.h"

#include "reports/model/ReportFiles.h"

using namespace designtest;

namespace {

// Empty subclass grouping the insertion tests under their own suite name.
class Insertion : public DesignFixture {};

TEST(DefaultSize, FollowsTheGridAndTheFontSize)
{
    struct Case {
        int grid, font;
        QSize size;
    };
    // Width is always a grid multiple: 96 for grids 4 and 8, and 108 (6 x 18) for grid 18. Height
    // depends on both grid and font size, and it does not grow steadily with the font: font 14
    // gives 24, but font 17 gives 20.
    const Case cases[] = {{4, 10, {96, 20}},  {8, 10, {96, 20}},  {18, 10, {108, 18}}, {18, 12, {108, 20}},
                          {4, 13, {96, 20}},  {4, 14, {96, 24}},  {18, 16, {108, 24}}, {4, 17, {96, 20}},
                          {18, 17, {108, 18}}};
    for (const Case &k : cases)
        EXPECT_EQ(DefaultObjectSize(k.grid, k.font), k.size) << k.grid << " " << k.font;
}

TEST_F(Insertion, AClickWithTheTextToolInsertsAtTheOutline)
{
    struct Case {
        int grid, font;
        ObjectBox box;
    };
    // The outline's top-left is the pointer rounded down to the grid. With grid 4, 103,57 gives
    // 100,56, not the nearer 104. With grid 18 it gives 5 x 18 = 90 and 3 x 18 = 54.
    const Case cases[] = {{4, 10, {100, 56, 96, 20}}, {18, 10, {90, 54, 108, 18}}, {4, 14, {100, 56, 96, 24}}};
    for (const Case &k : cases) {
        page().Clear();
        DesignController &c = start();
        c.Options().GridSize = k.grid;
        c.Defaults().FontSize = k.font;
        c.Defaults().FontStyle = 2;
        c.ChooseTool(ToolText);
        c.MouseMove({103, 57}, NoModifier);
        EXPECT_EQ(c.Cursor(), SurfaceCursor::Cross);
        ASSERT_EQ(c.CurrentOverlay().size(), 1u);
        c.MousePress({103, 57}, MouseButton::Left, NoModifier);
        c.MouseRelease({103, 57}, MouseButton::Left, NoModifier);
        ASSERT_EQ(page().Objects.size(), 1u);
        auto *memo = dynamic_cast<TfrMemoView *>(page().Objects[0].get());
        ASSERT_NE(memo, nullptr);
        EXPECT_EQ(boxOf(*memo), k.box) << k.grid << " " << k.font;
        EXPECT_EQ(memo->Font.Size, k.font);
        EXPECT_EQ(memo->Font.Style, 2);
        EXPECT_EQ(memo->FillColor, reports::clNone);
        EXPECT_TRUE(memo->Selected);
        EXPECT_EQ(memo->Name, "Memo1");
        // Not sticky: back to the select tool.
        EXPECT_EQ(c.Tool(), ToolSelect);
        EXPECT_EQ(host.insertionsRecorded, 1);
        // The host lives for the whole test, so its counter is reset for the next case to count
        // exactly one insertion again.
        host.insertionsRecorded = 0;
    }
}

TEST_F(Insertion, ADraggedRectangleGivesTheObjectItsSizeAndShiftKeepsTheTool)
{
    DesignController &c = start();
    c.Options().GridSize = 8;
    c.ChooseTool(ToolPicture, ShiftModifier);
    drag({17, 17}, {{60, 90}});
    ASSERT_EQ(page().Objects.size(), 1u);
    // With grid 8 both corners round down. 17,17 becomes 16,16 and 60,90 becomes 56,88, so the box
    // is 40 x 72.
    EXPECT_EQ(boxOf(*page().Objects[0]), (ObjectBox{16, 16, 40, 72}));
    EXPECT_EQ(page().Objects[0]->Name, "Picture1");
    EXPECT_EQ(c.Tool(), ToolPicture);
    EXPECT_TRUE(c.StickyTool());
    c.ChooseTool(ToolSelect);
    EXPECT_FALSE(c.StickyTool());
}

TEST_F(Insertion, AnInsertToolGoesBackToSelectUnlessShiftKeptItTheLineToolStays)
{
    struct Case {
        int tool;
        unsigned chosenWith;
        int after;
    };
    const Case cases[] = {{ToolText, NoModifier, ToolSelect},
                          {ToolText, ShiftModifier, ToolText},
                          {ToolLine, NoModifier, ToolLine},
                          {ToolLine, ShiftModifier, ToolLine}};
    for (const Case &k : cases) {
        page().Clear();
        DesignController &c = start();
        c.Options().GridAlign = false;
        c.ChooseTool(k.tool, k.chosenWith);
        // Each drag goes right and then down. If the tool fell back to select after the first
        // insertion, the second drag starts on empty space and inserts nothing, which is why the
        // expected count is 1.
        drag({10, 10}, {{80, 10}, {80, 30}});
        drag({10, 60}, {{80, 60}, {80, 80}});
        EXPECT_EQ(c.Tool(), k.after) << k.tool << " " << k.chosenWith;
        // A tool still chosen inserted the second object too.
        EXPECT_EQ(page().Objects.size(), k.after == ToolSelect ? 1u : 2u) << k.tool << " " << k.chosenWith;
    }
}

TEST_F(Insertion, BandsAreNamedByTypeAndNumberedAcrossPages)
{
    // A second page, used below to check that band numbering continues across pages.
    report.Pages.push_back(std::make_unique<TfrPage>(lib));
    DesignController &c = start();
    host.bandAnswer = reports::btMasterData;
    // host.bandAnswer is the type the band-type dialog returns for each insertion.
    TfrView *first = c.InsertObject(ToolBand, gdi::Rect{0, 100, 600, 140});
    TfrView *second = c.InsertObject(ToolBand, gdi::Rect{0, 200, 600, 240});
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->Name, "MasterData1");
    EXPECT_EQ(second->Name, "MasterData2");
    EXPECT_EQ(BandBaseName(report.Library().BandNames, reports::btPageFooter), "PageFooter");
    // Names are unique in the whole report: the next page numbers on.
    c.ShowPage(1);
    EXPECT_EQ(c.InsertObject(ToolBand, gdi::Rect{0, 100, 600, 140})->Name, "MasterData3");
    // Cancelling the band-type dialog makes nothing.
    host.bandAnswer.reset();
    EXPECT_EQ(c.InsertObject(ToolBand, gdi::Rect{0, 300, 600, 340}), nullptr);
    EXPECT_EQ(page(1).Objects.size(), 1u);
}

TEST_F(Insertion, TheBandTypeDialogOffersWhatThePageMayStillTake)
{
    addBand(reports::btPageHeader, 20, 40);
    addBand(reports::btMasterData, 80, 40);
    // A Page header already exists, so that type is offered no more. Master data, which a page may
    // hold several of, is still offered, as are Page footer and Child.
    const auto enabled = EnabledBandTypes(page(), false);
    EXPECT_FALSE(enabled[reports::btPageHeader]);
    EXPECT_TRUE(enabled[reports::btMasterData]);
    EXPECT_TRUE(enabled[reports::btPageFooter]);
    EXPECT_TRUE(enabled[reports::btChild]);
    // With the subreport flag set, a different set of types is switched off. The checks go by
    // index.
    const auto sub = EnabledBandTypes(page(), true);
    for (int t : {0, 1, 2, 3, 14, 15, 16, 17})
        EXPECT_FALSE(sub[t]) << t;
    for (int t : {4, 5, 13, 18, 21})
        EXPECT_TRUE(sub[t]) << t;

    // The controller tells the dialog whether a subreport shows the page.
    DesignController &c = start();
    host.bandAnswer = reports::btPageFooter;
    c.InsertObject(ToolBand, gdi::Rect{0, 300, 600, 340});
    // lastChoice records what the dialog was given. Page 0 is no subreport page, and its existing
    // Page header is disabled.
    EXPECT_FALSE(host.lastChoice.SubreportPage);
    EXPECT_FALSE(host.lastChoice.Enabled[reports::btPageHeader]);
}

TEST(BandOrder, BandsFirstOverlayFirstCrossBandsLastAmongBands)
{
    using namespace reports;
    // -1 stands for a text object.
    struct Case {
        std::vector<int> before, after;
    };
    // Bands move before other objects and keep their relative order. Overlay bands go first and
    // keep their own order. Cross bands go after the other bands but stay ahead of the texts, also
    // in their original order.
    const Case cases[] = {
        {{-1, btMasterData, -1, btPageHeader}, {btMasterData, btPageHeader, -1, -1}},
        {{btMasterData, btPageHeader, btOverlay}, {btOverlay, btMasterData, btPageHeader}},
        {{btCrossData, btMasterData, btCrossHeader, -1, btPageFooter},
         {btMasterData, btPageFooter, btCrossData, btCrossHeader, -1}},
        {{btOverlay, btCrossFooter, btOverlay, btMasterData}, {btOverlay, btOverlay, btMasterData, btCrossFooter}},
    };
    ReportLibrary lib;
    for (const Case &k : cases) {
        Page page(lib);
        for (size_t i = 0; i < k.before.size(); ++i) {
            const int t = k.before[i];
            // In this test 0 makes a text object and 2 a band. The same 2 is checked when reading
            // the order back.
            View *v = page.Add(CreateViewOfType(t < 0 ? 0 : 2, QString(), lib));
            // Giving each object a distinct name keeps them apart.
            v->Name = QString::number(i);
            if (t >= 0)
                static_cast<BandView *>(v)->SetBandType(t);
        }
        RestoreBandOrder(page);
        std::vector<int> after;
        for (auto &o : page.Objects)
            after.push_back(o->ObjectType == 2 ? static_cast<BandView *>(o.get())->GetBandType() : -1);
        EXPECT_EQ(after, k.after);
    }
}

TEST_F(Insertion, AnOverlayBandGoesFirstAndACrossBandEndsTheBands)
{
    add(gtMemo, 10, 10, 50, 20);
    addBand(reports::btMasterData, 100, 40);
    DesignController &c = start();
    host.bandAnswer = reports::btOverlay;
    TfrView *overlay = c.InsertObject(ToolBand, gdi::Rect{0, 300, 600, 340});
    // The overlay, though drawn at y 300, is moved to the front of the page's list.
    EXPECT_EQ(page().Objects[0].get(), overlay);
    host.bandAnswer = reports::btCrossData;
    TfrView *cross = c.InsertObject(ToolBand, gdi::Rect{0, 0, 2000, 40});
    // The cross band goes after the master data band but before the memo, which moved to index 3.
    EXPECT_EQ(page().Objects[2].get(), cross);
    EXPECT_EQ(page().Objects[3]->ObjectType, gtMemo);
    // Wider than the surface: a cross band is made 40 wide.
    EXPECT_EQ(cross->Width, 40);
}

// An add-in of which a page may hold one.
class OnePerPage : public reports::View {
public:
    OnePerPage() { Flags |= 0x2000; }
    QString ClassName() const override { return QStringLiteral("TTestOnePerPage"); }
    // Returns a fresh instance, so each insertion gets its own object.
    std::unique_ptr<View> CreateNew() const override { return std::make_unique<OnePerPage>(); }
    void Draw(gdi::Canvas &) override {}
};

TEST_F(Insertion, ASecondOnePerPageAddInIsRefusedAndTheToolStays)
{
    reports::ReportLibrary &lib = report.Library();
    // The add-in list is copied here and put back at the end, so the extra add-in does not remain
    // in the library.
    const auto keptAddIns = lib.AddIns;
    lib.AddIns.push_back(reports::AddInObjectInfo{"TTestOnePerPage", [](reports::ReportLibrary &) { return std::make_unique<OnePerPage>(); },
                                                  QString(), QStringLiteral("test"), 0});
    // The new add-in's tool number is ToolAddIn plus its index, and it is last in the list.
    const int tool = ToolAddIn + static_cast<int>(lib.AddIns.size()) - 1;
    DesignController &c = start();
    c.Options().GridAlign = false;
    c.ChooseTool(tool);
    drag({10, 10}, {{50, 50}});
    ASSERT_EQ(page().Objects.size(), 1u);
    EXPECT_EQ(c.Tool(), ToolSelect);
    c.ChooseTool(tool);
    // The second object of this add-in is refused. The page keeps one object, the host shows one
    // error, and the tool stays chosen even though it was not chosen with Shift.
    drag({100, 100}, {{150, 150}});
    EXPECT_EQ(page().Objects.size(), 1u);
    ASSERT_EQ(host.errors.size(), 1u);
    EXPECT_EQ(host.errors[0], "Ошибка|Нельзя помещать два или более объектов TTestOnePerPage на одну страницу.");
    EXPECT_EQ(c.Tool(), tool);
    lib.AddIns = keptAddIns;
}

TEST_F(Insertion, ASubreportGetsANewPage)
{
    DesignController &c = start();
    TfrView *sub = c.InsertObject(ToolSubReport, gdi::Rect{10, 10, 10, 10});
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(static_cast<TfrSubReportView *>(sub)->PageIndex, 1);
    EXPECT_EQ(report.Pages.size(), 2u);
    EXPECT_EQ(sub->Name, "SubReport1");
    // The rectangle given yields a 36 x 36 object.
    EXPECT_EQ(boxOf(*sub), (ObjectBox{10, 10, 36, 36}));
    // Adding the subreport's page is reported to the host once, and only page 1 counts as a
    // subreport page.
    EXPECT_EQ(host.pagesChanged, 1);
    EXPECT_TRUE(IsSubreportPage(report, 1));
    EXPECT_FALSE(IsSubreportPage(report, 0));
}

TEST_F(Insertion, RestrictionBit5CreatesNothing)
{
    DesignController &c = start();
    // Under drDontCreateObj both insertion calls return null and leave the page empty.
    c.SetRestrictions(drDontCreateObj);
    EXPECT_EQ(c.InsertObject(ToolText, gdi::Rect{10, 10, 50, 50}), nullptr);
    EXPECT_EQ(c.InsertLine(gdi::Rect{10, 10, 50, 10}), nullptr);
    EXPECT_TRUE(page().Objects.empty());
}

TEST_F(Insertion, TheEditorOpensAfterInsertionWhenAsked)
{
    DesignController &c = start();
    c.Options().EditAfterInsert = true;
    // With EditAfterInsert set, the host's editor receives the new memo right away.
    TfrView *memo = c.InsertObject(ToolText, gdi::Rect{10, 10, 50, 50});
    ASSERT_EQ(host.edited.size(), 1u);
    EXPECT_EQ(host.edited[0], memo);
}

} // namespace

namespace {

// Empty subclass grouping the field drag-and-drop tests under their own suite name.
class FieldDrop : public DesignFixture {};

TEST_F(FieldDrop, ADroppedFieldBecomesABracketedTextInTheOutline)
{
    DesignController &c = start();
    c.Options().EditAfterInsert = true;
    c.Options().GridSize = 8;
    ASSERT_TRUE(c.FieldDragOver({50, 50}));
    EXPECT_EQ(c.CurrentOverlay().size(), 1u);
    ASSERT_TRUE(c.FieldDragOver({61, 75}));
    // The outline from the last drag position, 61,75, decides the drop box. The field name becomes
    // the memo's only line, wrapped in brackets. Unlike the text tool, this drop does not open the
    // editor even with EditAfterInsert set.
    TfrView *memo = c.FieldDrop("Parcels.\"AREA\"");
    ASSERT_NE(memo, nullptr);
    EXPECT_EQ(boxOf(*memo), (ObjectBox{52, 68, 96, 20}));
    EXPECT_EQ(memo->Memo, QStringList{"[Parcels.\"AREA\"]"});
    EXPECT_TRUE(host.edited.empty());
    EXPECT_EQ(c.Tool(), ToolSelect);
    EXPECT_EQ(c.SelectedCount(), 1);
    // Not taken where objects may not be created, nor after leaving.
    c.SetRestrictions(drDontCreateObj);
    EXPECT_FALSE(c.FieldDragOver({50, 50}));
    c.SetRestrictions(0);
    c.FieldDragOver({50, 50});
    // Leaving the surface ends the field drag, so a drop afterwards makes nothing and leaves only
    // selection marks in the overlay.
    c.PointerLeave();
    EXPECT_EQ(c.FieldDrop("X"), nullptr);
    for (const OverlayItem &item : c.CurrentOverlay())
        EXPECT_EQ(item.kind, OverlayItem::Mark);
}

// A field dropped on a band's title tab goes into the band, at its top: it
// lay above the band, in none, and printed on every sheet. One dropped
// between bands, off any tab, stays where it was dropped; with the titles
// hidden there is no tab.
TEST_F(FieldDrop, AFieldDroppedOnABandsTitleGoesIntoTheBand)
{
    lib.ShowBandTitles = true;
    addBand(reports::btReportTitle, 20, 40);
    TfrBandView *data = addBand(reports::btMasterData, 120, 24);
    data->Name = QStringLiteral("MasterData1");
    DesignController &c = start();
    c.Options().GridSize = 4;
    const struct {
        const char *name;
        QPoint at;
        bool titles;
        int top;
    } cases[] = {
        {"on the tab", {20, 106}, true, 120},
        {"between the bands, right of the tab", {400, 106}, true, 102},
        {"the titles hidden", {20, 106}, false, 102},
    };
    // The same controller serves every case, and each drop adds another memo. Only the new memo's
    // Top is checked.
    for (const auto &c2 : cases) {
        SCOPED_TRACE(c2.name);
        lib.ShowBandTitles = c2.titles;
        ASSERT_TRUE(c.FieldDragOver(c2.at));
        TfrView *memo = c.FieldDrop("Parcels.\"KV\"");
        ASSERT_NE(memo, nullptr);
        EXPECT_EQ(memo->Top, c2.top);
    }
}

} // namespace

namespace {

class FieldWizard : public DesignFixture {
protected:
    // Builds a request with the given number of fields, F0, F1, and so on, each with a caption and
    // the given display width, on data set Parcels with source frDBDataSet1.
    FieldBlockRequest request(int fields, int displayWidth)
    {
        FieldBlockRequest r;
        r.DataSet = "Parcels";
        r.DataSource = "frDBDataSet1";
        for (int i = 0; i < fields; ++i)
            r.Fields.push_back(FieldBlockField{"F" + QString::number(i), "Поле " + QString::number(i), displayWidth});
        // 7 units a character in either font.
        r.TextWidth = [](const QString &text, bool) { return 7 * static_cast<int>(text.size()); };
        return r;
    }
};

TEST_F(FieldWizard, HeadersAndDataAcrossWithTheirBands)
{
    page().MarginLeft = page().MarginTop = page().MarginRight = 40;
    DesignController &c = start();
    // With display width 0, each data text's width comes from the measuring function, as the box
    // comments below show.
    const std::vector<TfrView *> made = c.InsertFieldBlock(request(3, 0));
    // Three headers, three data texts, a Page header and a Master data band.
    ASSERT_EQ(made.size(), 8u);
    const TfrView &header = *made[0], &data = *made[1];
    EXPECT_EQ(boxOf(header), (ObjectBox{40, 40, 60, 20})); // "Поле 0   ": 9 x 7 = 63, down to the grid
    EXPECT_EQ(header.Memo, QStringList{"Поле 0"});
    EXPECT_EQ(boxOf(data), (ObjectBox{40, 112, 40, 20})); // 6 x "=" = 42, rounded down to 40
    EXPECT_EQ(data.Memo, QStringList{"[Parcels.\"F0\"]"});
    // Headers and data texts come in pairs by column, so made[3] is the second column's data text.
    // It starts 4 after the first column's 40-wide data text.
    EXPECT_EQ(made[3]->Left, 40 + 4 + 40);
    EXPECT_EQ(static_cast<TfrMemoView &>(const_cast<TfrView &>(header)).Font.Style & 2, 2);
    auto *pageHeader = AsBand(made[6]);
    auto *master = AsBand(made[7]);
    ASSERT_TRUE(pageHeader && master);
    EXPECT_EQ(pageHeader->GetBandType(), reports::btPageHeader);
    EXPECT_EQ(master->GetBandType(), reports::btMasterData);
    EXPECT_EQ(master->DisplayFormatText, "frDBDataSet1");
    EXPECT_EQ(pageHeader->Top, 40);
    EXPECT_EQ(master->Top, 112);
    EXPECT_EQ(pageHeader->Height, 20);
    // Bands first in the page's list.
    EXPECT_EQ(page().Objects[0].get(), pageHeader);
    EXPECT_EQ(c.SelectedCount(), 8);

    // A page that has a Page header gets only the Master data band.
    const size_t before = page().Objects.size();
    // The request(1, 5) call makes one header, one data text and a Master data band, with no
    // second Page header, and all three are added to the page.
    EXPECT_EQ(c.InsertFieldBlock(request(1, 5)).size(), 3u);
    EXPECT_EQ(page().Objects.size(), before + 3);
}

TEST_F(FieldWizard, AWideBlockIsSqueezedIntoTheMargins)
{
    page().MarginLeft = page().MarginTop = page().MarginRight = 40;
    DesignController &c = start();
    const int a = page().RightMargin() - page().LeftMargin();
    FieldBlockRequest r = request(12, 20);
    // Without bands the result is only 12 headers and 12 data texts.
    r.Bands = false;
    const std::vector<TfrView *> made = c.InsertFieldBlock(r);
    ASSERT_EQ(made.size(), 24u);
    const TfrView &lastData = *made.back();
    const int right = lastData.Left + lastData.Width;
    EXPECT_LE(right, page().RightMargin());
    EXPECT_NEAR(right, a, page().LeftMargin() + 2);
    // Each header shares its data text's Left and is no wider than it. After squeezing, the last
    // column ends inside the right margin.
    for (size_t i = 0; i + 1 < made.size(); i += 2) {
        EXPECT_EQ(made[i]->Left, made[i + 1]->Left) << i;
        EXPECT_LE(made[i]->Width, made[i + 1]->Width) << i;
    }
}

TEST_F(FieldWizard, DataTextsDownThePageWithoutHeaders)
{
    DesignController &c = start();
    FieldBlockRequest r = request(2, 300);
    r.Headers = false;
    r.Horizontal = false;
    const std::vector<TfrView *> made = c.InsertFieldBlock(r);
    ASSERT_EQ(made.size(), 3u);
    const int lm = page().LeftMargin(), tm = page().TopMargin();
    // Going down the page, data texts step by 24: 20 high plus a gap of 4.
    EXPECT_EQ(boxOf(*made[0]), (ObjectBox{lm, tm, 40, 20}));
    EXPECT_EQ(boxOf(*made[1]), (ObjectBox{lm, tm + 24, 40, 20}));
    EXPECT_EQ(made[0]->Memo, QStringList{"[Parcels.\"F0\"]"});
    auto *master = AsBand(made[2]);
    ASSERT_TRUE(master);
    EXPECT_EQ(master->GetBandType(), reports::btMasterData);
    // The Master data band's height of 44 covers both rows: 24 + 20.
    EXPECT_EQ(master->Height, 44);
    // Nothing on a dialog page.
    page().PageType = 1;
    EXPECT_TRUE(c.InsertFieldBlock(r).empty());
}

} // namespace

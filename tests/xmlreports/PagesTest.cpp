// Bands and report pages: paper, orientation, columns, fitting the bands;
// the dot-matrix page and objects on their character grid.

#include "ReportTestClasses.h"

#include "platform/Service.h"
#include "platform/classlib/Streams.h"
#include "platform/gdi/RecordingCanvas.h"
#include "platform/Environment.h"
#include "platform/NumberFormat.h"
#include "xmlreports/DesignRegistries.h"
#include "xmlreports/Bands.h"
#include "xmlreports/DotMatrix.h"
#include "xmlreports/MemoView.h"
#include "xmlreports/Pages.h"
#include "xmlreports/Report.h"
#include "xmlreports/Views.h"
#include "xmlreports/ui/PagesDialogForms.h"
#include "platform/forms/Controls.h"
#include "support/ScriptedAnswers.h"

#include <QCoreApplication>
#include <QDialog>
#include <QKeyEvent>

#include <functional>

#include <gtest/gtest.h>

using namespace xmltest;

namespace {

// Each test gets a fresh TestLibrary and a decimal separator pinned to '.', so number texts
// checked below, such as the column positions "63.33", do not depend on the machine's locale.
class Pages : public ::testing::Test {
protected:
    // The registration fills lib's object registry before every test body; the dot-matrix template
    // test walks that registry for the DMP classes and reloads them through the library.
    void SetUp() override { RegisterDotMatrixClasses(lib); }
    TestLibrary lib;
    // point is declared before pin on purpose: members are built in declaration order and pin is
    // given point, and they are destroyed in reverse, so the pinned service is released before
    // point goes.
    platform::DecimalSeparator point{u'.'};
    platform::ScopedService<platform::DecimalSeparator> pin{point};
};

} // namespace

// A fresh page starts on size 9, 210 × 297 mm, and its Width and Height in units come out as 794 ×
// 1123, about 3.78 units per millimetre. Setting a width directly switches the size to the custom
// number 256, and 100 mm then gives 378 units.
TEST_F(Pages, PaperSizesAndCustomSizes)
{
    TfrxReportPage page;
    EXPECT_EQ(page.PaperSize(), 9);
    EXPECT_EQ(page.Width(), 794);
    EXPECT_EQ(page.Height(), 1123);
    page.SetPaperWidth(100);
    EXPECT_EQ(page.PaperSize(), 256);
    EXPECT_EQ(page.Width(), 378);
    // Going back to 9 takes the table's millimetres again and replaces the custom width.
    page.SetPaperSize(9);
    EXPECT_EQ(page.PaperWidth(), 210);
    EXPECT_EQ(page.PaperHeight(), 297);
    // A number below 256 the table does not know keeps the size; so do
    // the custom numbers.
    page.SetPaperHeight(150);
    // The 150 mm height set just before is the witness: had 48 or 300 loaded anything from the
    // table, the height would have changed.
    page.SetPaperSize(48);
    EXPECT_EQ(page.PaperSize(), 48);
    EXPECT_EQ(page.PaperHeight(), 150);
    page.SetPaperSize(300);
    EXPECT_EQ(page.PaperHeight(), 150);
    // In landscape the table's size is turned.
    page.SetOrientation(poLandscape);
    // While landscape, size 9 gives the table's 210 × 297 turned, so the width is 297 mm and Width
    // is the portrait height, 1123.
    page.SetPaperSize(9);
    EXPECT_EQ(page.PaperWidth(), 297);
    EXPECT_EQ(page.Width(), 1123);
}

// Turning to landscape moves each margin a quarter turn. The new left is the old top, the right
// the old bottom, the top the old right and the bottom the old left, so left/right/top/bottom
// 10/20/30/40 becomes 30/40/20/10.
TEST_F(Pages, MarginsTurnWithThePaper)
{
    TfrxReportPage page;
    page.LeftMargin = 10;
    page.RightMargin = 20;
    page.TopMargin = 30;
    page.BottomMargin = 40;
    page.SetOrientation(poLandscape);
    EXPECT_EQ(page.LeftMargin, 30);
    EXPECT_EQ(page.RightMargin, 40);
    EXPECT_EQ(page.TopMargin, 20);
    EXPECT_EQ(page.BottomMargin, 10);
    EXPECT_EQ(page.PaperWidth(), 297);
    // The same orientation again changes nothing; back to portrait undoes it.
    page.SetOrientation(poLandscape);
    EXPECT_EQ(page.LeftMargin, 30);
    // Portrait applies the reverse turn, so the four original margins come back exactly, along
    // with the 210 mm width.
    page.SetOrientation(poPortrait);
    EXPECT_EQ(page.LeftMargin, 10);
    EXPECT_EQ(page.RightMargin, 20);
    EXPECT_EQ(page.TopMargin, 30);
    EXPECT_EQ(page.BottomMargin, 40);
    EXPECT_EQ(page.PaperWidth(), 210);
}

// The column width is the printable width shared evenly: (210 − 10 − 10) / 3 = 63.333 mm.
// ColumnPositions holds each column's left offset as text, 0, 63.33…, 126.66…, so only the leading
// digits are compared.
TEST_F(Pages, ColumnsAcrossThePrintableWidth)
{
    TfrxReportPage page;
    page.LeftMargin = page.RightMargin = 10;
    page.SetColumns(3);
    EXPECT_NEAR(page.ColumnWidth, 63.3333, 1e-4);
    ASSERT_EQ(page.ColumnPositions()->Count(), 3);
    EXPECT_EQ(page.ColumnPositions()->Strings(0), QStringLiteral("0"));
    EXPECT_TRUE(page.ColumnPositions()->Strings(1).startsWith(u"63.33"));
    EXPECT_TRUE(page.ColumnPositions()->Strings(2).startsWith(u"126.66"));
    // Zero columns empties the positions list rather than keeping a single entry.
    page.SetColumns(0);
    EXPECT_EQ(page.ColumnPositions()->Count(), 0);
    // A count no sheet prints is refused before its list fills memory; the
    // page keeps its columns.
    page.SetColumns(2);
    EXPECT_THROW(page.SetColumns(2147483647), ReportException);
    EXPECT_EQ(page.Columns(), 2);
    EXPECT_EQ(page.ColumnPositions()->Count(), 2);
    // kMaxColumns itself is accepted, so the bound is inclusive and the list gets exactly that
    // many entries.
    page.SetColumns(TfrxReportPage::kMaxColumns);
    EXPECT_EQ(page.ColumnPositions()->Count(), TfrxReportPage::kMaxColumns);
}

// Subreports lying on the page they show (a damaged file): the page tells
// every one of them that it goes before its objects, those subreports among
// them, are freed; the second one still named the page then and reached
// into it while it was being destroyed.
TEST_F(Pages, SubreportsShowingThePageTheyLieOnForgetItBeforeTheyGo)
{
    // Probe records its own name if it still has a linked page while it is destroyed. ~Probe runs
    // before ~TfrxSubreport, so it sees the link as the page left it.
    struct Probe : TfrxSubreport {
        using TfrxSubreport::TfrxSubreport;
        std::vector<QString> *stillLinked = nullptr;
        ~Probe() override
        {
            // A non-null LinkedPage here means the page freed this subreport without clearing its
            // link first.
            if (LinkedPage())
                stillLinked->push_back(Name());
        }
    };
    std::vector<QString> stillLinked;
    TfrxSubreport *elsewhere = nullptr;
    {
        TfrxReport report(lib);
        auto *page = new TfrxReportPage(&report);
        page->SetName(QStringLiteral("Page1"));
        auto *other = new TfrxReportPage(&report);
        other->SetName(QStringLiteral("Page2"));
        auto *band = new TfrxReportTitle(page);
        // Both subreports sit on a band of the very page they link to.
        for (const char *name : {"Subreport1", "Subreport2"}) {
            auto *sub = new Probe(band);
            sub->SetName(QString::fromLatin1(name));
            sub->stillLinked = &stillLinked;
            sub->SetLinkedPage(page);
        }
        // With two subreports linked, the page's SubReport() names the one linked last.
        EXPECT_EQ(page->SubReport()->Name(), QStringLiteral("Subreport2"));
        // This subreport lies on the other page but links to page, so it checks that freeing page
        // also clears links from outside its own tree.
        elsewhere = new TfrxSubreport(new TfrxReportTitle(other));
        elsewhere->SetLinkedPage(page);
        // Deleting page destroys its band and both Probes; elsewhere stays on Page2 until report
        // is destroyed at the end of the block.
        delete page;
        EXPECT_EQ(elsewhere->LinkedPage(), nullptr);
    }
    // gtest evaluates the streamed message only when the expectation fails, that is when the
    // vector is non-empty, so front() is never called on an empty vector.
    EXPECT_TRUE(stillLinked.empty()) << stillLinked.front().toStdString();
}

// ArrangeAlignedChildren fits bands to the printable area, 210 − 10 − 10 = 190 mm across and 297 −
// 10 − 10 = 277 mm down, times fr01cm units per millimetre.
TEST_F(Pages, BandsFitThePrintableArea)
{
    TfrxReport report(lib);
    auto *page = new TfrxReportPage(&report);
    page->LeftMargin = page->RightMargin = 10;
    page->TopMargin = page->BottomMargin = 10;
    auto *wide = new TfrxMasterData(page);
    // The band starts left of the page and is far wider than it; its width comes out as the whole
    // printable width.
    wide->SetBounds(-50, 0, 2000, 40);
    auto *across = new TfrxPageHeader(page);
    // A header 10 wide at left 20 ends up as wide as the printable width minus its offset of 20.
    across->SetBounds(20, 50, 10, 30);
    auto *upright = new TfrxMasterData(page);
    upright->Vertical = true;
    // A vertical band is fitted in height instead: 277 mm less its top of 100.
    upright->SetBounds(0, 100, 40, 5000);
    auto *onBand = new TfrxShapeView(across);
    // baClient makes the shape fill its band, so after arranging, its width follows the band's new
    // width.
    onBand->Align = baClient;
    page->ArrangeAlignedChildren();
    const double printableWidth = 190 * fr01cm, printableHeight = 277 * fr01cm;
    EXPECT_NEAR(wide->Width(), printableWidth, 1e-9) << "cut to the page";
    EXPECT_NEAR(across->Width(), printableWidth - 20, 1e-9);
    EXPECT_NEAR(upright->Height(), printableHeight - 100, 1e-9);
    EXPECT_NEAR(onBand->Width(), across->Width(), 1e-9) << "the band aligns its own children";
    // The page's size is the paper's again afterwards.
    EXPECT_EQ(page->Width(), 794);
    // FindBand accepts a base class and returns a band of a derived one: wide, the first data band
    // added, comes back for TfrxDataBand, and a page without a footer gives nullptr.
    EXPECT_EQ(page->FindBand(TfrxDataBand::staticClassInfo()), wide);
    EXPECT_EQ(page->FindBand(TfrxFooter::staticClassInfo()), nullptr);
}

// BandNumber ranks the band kinds: report title 0, the sixth data level 11, overlay 17. The null
// band has no rank and gives -1.
TEST_F(Pages, BandKindsAndDataBandColumns)
{
    TfrxReportTitle title;
    TfrxDataBand6 level6;
    TfrxOverlay overlay;
    TfrxNullBand null;
    EXPECT_EQ(title.BandNumber(), 0);
    EXPECT_EQ(level6.BandNumber(), 11);
    EXPECT_EQ(overlay.BandNumber(), 17);
    EXPECT_EQ(null.BandNumber(), -1);

    TfrxMasterData band;
    band.Columns = 3;
    band.ColumnWidth = 100;
    band.ColumnGap = 10;
    band.MaxY = 55;
    // Column 3 of 3, with width 100 and gap 10, sits at (3 − 1) × (100 + 10) = 220. MaxY is kept
    // while the band stays in the same row.
    band.SetCurColumn(3);
    EXPECT_EQ(band.Left(), 220);
    EXPECT_EQ(band.MaxY, 55);
    band.SetCurColumn(4); // past the last: the first again, a new row
    EXPECT_EQ(band.CurColumn(), 1);
    EXPECT_EQ(band.Left(), 0);
    // MaxY of 55, carried over from the previous row, is cleared on the wrap.
    EXPECT_EQ(band.MaxY, 0);

    // SetRowCount gives the band a virtual TfrxUserDataSet whose range ends by count (reCount) and
    // whose RecordCount is the row count.
    band.SetRowCount(5);
    TfrxUserDataSet *rows = band.VirtualDataSet();
    EXPECT_EQ(rows->RangeEnd, reCount);
    EXPECT_EQ(rows->RecordCount(), 5);
    band.SetRowCount(7);
    // Changing the count reuses the same set object instead of making a new one.
    EXPECT_EQ(band.VirtualDataSet(), rows);
    EXPECT_EQ(rows->RecordCount(), 7) << "the band's set follows its row count";
    // Asked before any row count, the set counts none until given one.
    TfrxDetailData detail;
    TfrxUserDataSet *none = detail.VirtualDataSet();
    EXPECT_EQ(none->RangeEnd, reCount);
    EXPECT_EQ(none->RecordCount(), 0);
    // The set handed out before any count existed is the one that takes the count later.
    detail.SetRowCount(3);
    EXPECT_EQ(none->RecordCount(), 3);
}

// reloadReport writes report to its template form and reads it into copy. Each check then finds
// the object by name in copy, so every object is named before the reload.
TEST_F(Pages, BandsAndPagesGoThroughTheTemplateForm)
{
    TfrxReport report(lib);
    auto *page = new TfrxReportPage(&report);
    page->SetName(QStringLiteral("Page1"));
    // Landscape is set before the margin, so the 15 is stored as given and not turned.
    page->SetOrientation(poLandscape);
    page->LeftMargin = 15;
    page->SetColumns(2);
    page->Duplex = dmHorizontal;
    page->Bin = 3;
    page->SetColor(0xFF00);
    page->Frame()->Typ = ftTop;
    page->TitleBeforeHeader = false;
    // Child1 exists on the page before ReportTitle1 links to it; the reloaded link is compared
    // with the object of that name in copy.
    auto *child = new TfrxChild(page);
    child->SetName(QStringLiteral("Child1"));
    auto *title = new TfrxReportTitle(page);
    title->SetName(QStringLiteral("ReportTitle1"));
    title->SetChild(child);
    title->Stretched = true;
    title->SetBounds(0, 10, 500, 30);
    auto *group = new TfrxGroupHeader(page);
    group->SetName(QStringLiteral("GroupHeader1"));
    group->Condition = QStringLiteral("Orders.\"Kind\"");
    auto *data = new TfrxDetailData(page);
    data->SetName(QStringLiteral("DetailData1"));
    data->SetRowCount(4);
    data->Columns = 2;
    data->ColumnGap = 5.5;
    data->KeepTogether = true;
    auto *footer = new TfrxPageFooter(page);
    footer->SetName(QStringLiteral("PageFooter1"));
    footer->PrintOnLastPage = false;

    TfrxReport copy(lib);
    reloadReport(report, copy);
    EXPECT_TRUE(copy.Errors().isEmpty()) << copy.Errors().join(u'\n').toStdString();

    auto *p = dynamic_cast<TfrxReportPage *>(copy.FindObject(QStringLiteral("Page1")));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Orientation(), poLandscape);
    // The reload keeps size 9 with its landscape measures, width 297, rather than falling back to
    // a custom size.
    EXPECT_EQ(p->PaperSize(), 9);
    EXPECT_EQ(p->PaperWidth(), 297);
    EXPECT_EQ(p->LeftMargin, 15);
    EXPECT_EQ(p->Columns(), 2);
    EXPECT_EQ(p->ColumnPositions()->Count(), 2);
    EXPECT_EQ(p->Duplex, dmHorizontal);
    EXPECT_EQ(p->Bin, 3);
    EXPECT_EQ(p->Color(), 0xFF00);
    EXPECT_EQ(p->Frame()->Typ, ftTop);
    EXPECT_FALSE(p->TitleBeforeHeader);
    auto *t = dynamic_cast<TfrxReportTitle *>(copy.FindObject(QStringLiteral("ReportTitle1")));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->Child(), copy.FindObject(QStringLiteral("Child1")));
    EXPECT_TRUE(t->Stretched);
    EXPECT_EQ(t->Top(), 10);
    // ParentFont was never set on the title, yet it reads back true after the reload.
    EXPECT_TRUE(t->ParentFont());
    auto *g = dynamic_cast<TfrxGroupHeader *>(copy.FindObject(QStringLiteral("GroupHeader1")));
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->Condition, QStringLiteral("Orders.\"Kind\""));
    auto *d = dynamic_cast<TfrxDetailData *>(copy.FindObject(QStringLiteral("DetailData1")));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->RowCount(), 4);
    // The reloaded row count reaches the virtual set as its RangeEndCount.
    EXPECT_EQ(d->VirtualDataSet()->RangeEndCount, 4);
    EXPECT_EQ(d->ColumnGap, 5.5);
    EXPECT_TRUE(d->KeepTogether);
    auto *f = dynamic_cast<TfrxPageFooter *>(copy.FindObject(QStringLiteral("PageFooter1")));
    ASSERT_NE(f, nullptr);
    EXPECT_FALSE(f->PrintOnLastPage);
    // PrintOnFirstPage was left alone and reads back true, so turning off PrintOnLastPage did not
    // touch it.
    EXPECT_TRUE(f->PrintOnFirstPage);

    // A freed child band unlinks itself.
    delete copy.FindObject(QStringLiteral("Child1"));
    // t was found in copy before the deletion, so this reads the surviving title's link.
    EXPECT_EQ(t->Child(), nullptr);
}

// An object of a report that refers to another forgets it when that one is
// freed: the report does not tell all its objects of each one that goes, so
// each reference asks to be told.
TEST_F(Pages, ReferencesGoWithTheObjectFreed)
{
    // Each case builds a holder and a target on a fresh report and page. It returns the target and
    // a probe that reads the holder's reference; the loop frees the target and expects the probe
    // to read nullptr.
    struct Case {
        const char *what;
        // Links a holder to a target of the report; gives the target and
        // what the holder now refers to.
        std::function<std::pair<TfrxComponent *, std::function<const void *()>>(TfrxReport &, TfrxReportPage &)> link;
    };
    const Case cases[] = {
        {"a memo's FlowTo",
         [](TfrxReport &, TfrxReportPage &page) {
             auto *band = new TfrxMasterData(&page);
             auto *from = new TfrxMemoView(band);
             auto *to = new TfrxMemoView(band);
             from->SetFlowTo(to);
             // The probe captures from by pointer; from outlives the case because only to is
             // deleted.
             return std::pair<TfrxComponent *, std::function<const void *()>>{to, [from] { return from->FlowTo(); }};
         }},
        {"a band's Child",
         [](TfrxReport &, TfrxReportPage &page) {
             auto *band = new TfrxMasterData(&page);
             auto *child = new TfrxChild(&page);
             band->SetChild(child);
             return std::pair<TfrxComponent *, std::function<const void *()>>{child, [band] { return band->Child(); }};
         }},
        // Two objects that refer to each other share one link: neither
        // drops it while the other still refers.
        {"a ring of two memos' FlowTo, the freed one pointed elsewhere first",
         [](TfrxReport &, TfrxReportPage &page) {
             auto *band = new TfrxMasterData(&page);
             auto *from = new TfrxMemoView(band);
             auto *to = new TfrxMemoView(band);
             from->SetFlowTo(to);
             to->SetFlowTo(from);
             // From here from no longer refers to to, but to still refers to from. Deleting from
             // must still clear to's FlowTo.
             from->SetFlowTo(nullptr);
             return std::pair<TfrxComponent *, std::function<const void *()>>{from, [to] { return to->FlowTo(); }};
         }},
        {"a ring of two bands' Child",
         [](TfrxReport &, TfrxReportPage &page) {
             auto *first = new TfrxChild(&page);
             auto *second = new TfrxChild(&page);
             first->SetChild(second);
             second->SetChild(first);
             // first is freed while each band still refers to the other.
             return std::pair<TfrxComponent *, std::function<const void *()>>{first,
                                                                              [second] { return second->Child(); }};
         }},
        {"a ring of two bands' Child, the freed one pointed elsewhere first",
         [](TfrxReport &, TfrxReportPage &page) {
             auto *first = new TfrxChild(&page);
             auto *second = new TfrxChild(&page);
             first->SetChild(second);
             second->SetChild(first);
             // This is the same ring, but first is unlinked from second before it is freed, so
             // only second's reference remains.
             first->SetChild(nullptr);
             return std::pair<TfrxComponent *, std::function<const void *()>>{first,
                                                                              [second] { return second->Child(); }};
         }},
        {"a data band's DataSet",
         [](TfrxReport &report, TfrxReportPage &page) {
             auto *set = new TfrxUserDataSet(&report);
             auto *band = new TfrxMasterData(&page);
             band->SetDataSet(set);
             // The set belongs to report, not to the band, so deleting it leaves the band in place
             // to be probed.
             return std::pair<TfrxComponent *, std::function<const void *()>>{set, [band] { return band->DataSet(); }};
         }},
        {"a page's DataSet",
         [](TfrxReport &report, TfrxReportPage &page) {
             auto *set = new TfrxUserDataSet(&report);
             page.SetDataSet(set);
             // The probe captures page by reference; the page lives until report is destroyed at
             // the end of the loop's iteration.
             return std::pair<TfrxComponent *, std::function<const void *()>>{set, [&page] { return page.DataSet(); }};
         }},
        {"a subreport's page",
         [](TfrxReport &report, TfrxReportPage &page) {
             auto *band = new TfrxMasterData(&page);
             auto *sub = new TfrxSubreport(band);
             // The linked page belongs to report on its own, so the subreport and its band stay
             // alive when the page goes.
             auto *linked = new TfrxReportPage(&report);
             sub->SetLinkedPage(linked);
             return std::pair<TfrxComponent *, std::function<const void *()>>{linked,
                                                                              [sub] { return sub->LinkedPage(); }};
         }},
        {"the report's list of data sets",
         [](TfrxReport &report, TfrxReportPage &) {
             auto *set = new TfrxUserDataSet(&report);
             // Add() appends an entry to the report's data set list. The probe reads the list's
             // count, so freeing the set must remove the entry, not merely blank its pointer.
             report.DataSets().Add()->SetDataSet(set);
             return std::pair<TfrxComponent *, std::function<const void *()>>{
                 set, [&report]() -> const void * { return report.DataSets().Count() ? &report : nullptr; }};
         }},
    };
    for (const Case &c : cases) {
        TfrxReport report(lib);
        auto *page = new TfrxReportPage(&report);
        auto [target, refers] = c.link(report, *page);
        // A case whose link did not take ends the test here, so the deletion check only runs where
        // a reference existed.
        ASSERT_NE(refers(), nullptr) << c.what;
        delete target;
        EXPECT_EQ(refers(), nullptr) << c.what;
    }
}

// RecordingCanvas logs each drawing call as a line of text, and the check looks for the call that
// fills the area inside the margins.
TEST_F(Pages, PageBackgroundOverThePrintableArea)
{
    platform::gdi::RecordingCanvas canvas;
    TfrxReportPage page;
    page.LeftMargin = 10;
    page.TopMargin = 20;
    page.RightMargin = 10;
    page.BottomMargin = 20;
    page.SetColor(0xFFFFFF);
    // Right edge: 37.8 + 190 × 3.78 = 756; bottom edge: 75.6 + 257 × 3.78 ≈ 1047. The logged
    // corners are these values rounded.
    page.DrawPageBackground(canvas, 1, 1, 0, 0);
    // 10 mm = 37.8 units, 20 mm = 75.6; the area 190 × 257 mm.
    EXPECT_TRUE(canvas.log().contains(QStringLiteral("StretchBlt (38,76)-(756,1047) rop=0xf00021")))
        << canvas.log().join(u'\n').toStdString();
}

// ---------------------------------------------------------------- dot matrix

TEST_F(Pages, DotMatrixGridSnapping)
{
    // Each case runs one of dmp's snapping rules on one value. Across, the steps are cells of 9.6:
    // memo Left 20 is 2.08 cells and rounds to 19.2, 28 is 2.92 cells and rounds to 28.8, and the
    // cut variants truncate 28 to 19.2. Line positions sit half a cell past a boundary: 20 → 2.5
    // cells = 24, −5 → −0.5 cells = −4.8.
    const struct {
        const char *what;
        double value;
        double expected;
        double (*rule)(double);
    } cases[] = {
        {"memo Top", 40, 34, [](double v) { return dmp::Round(v, fr1CharY); }},
        {"memo Height", 30, 34, [](double v) { return dmp::Round(v, fr1CharY); }},
        {"memo Left", 20, 19.2, [](double v) { return dmp::MemoLeft(v, baNone); }},
        {"memo Left, right-aligned", 20, 19.2, [](double v) { return dmp::MemoLeft(v, baRight); }},
        {"memo Left 28, right-aligned: cut", 28, 19.2, [](double v) { return dmp::MemoLeft(v, baRight); }},
        {"memo Left 28: rounded", 28, 28.8, [](double v) { return dmp::MemoLeft(v, baNone); }},
        {"line Left", 20, 24, [](double v) { return dmp::LineLeft(v, baNone); }},
        {"line Left below zero", -5, -4.8, [](double v) { return dmp::LineLeft(v, baNone); }},
        {"line Left stays where it was put", 24, 24, [](double v) { return dmp::LineLeft(v, baNone); }},
        {"line Top", 20, 25.5, [](double v) { return dmp::LineTop(v); }},
        {"line Width, width-aligned: cut", 28, 19.2, [](double v) { return dmp::LineWidth(v, baWidth); }},
        {"line Width: rounded", 28, 28.8, [](double v) { return dmp::LineWidth(v, baNone); }},
        // The right-aligned line rounds halves to even and does not give
        // back its own value: 4.8 gives -4.8 and 24 gives 14.4. Alignment
        // places such lines anew, so the rule stays as it is.
        {"right-aligned line Left 4.8", 4.8, -4.8, [](double v) { return dmp::LineLeft(v, baRight); }},
        {"right-aligned line Left 24", 24, 14.4, [](double v) { return dmp::LineLeft(v, baRight); }},
        {"right-aligned line Left 20", 20, 14.4, [](double v) { return dmp::LineLeft(v, baRight); }},
    };
    // The tolerance is needed because the snapped values are multiples of 9.6, which binary
    // doubles do not hold exactly.
    for (const auto &c : cases)
        EXPECT_NEAR(c.rule(c.value), c.expected, 1e-9) << c.what;

    // Objects on the page take the rules through their setters.
    TfrxDMPPage page;
    // On a TfrxDMPPage the rules run inside the setters. The band takes the memo rules: 40 → 34,
    // 30 → 34, 20 → 19.2.
    auto *band = new TfrxMasterData(&page);
    band->SetTop(40);
    band->SetHeight(30);
    band->SetLeft(20);
    EXPECT_NEAR(band->Top(), 34, 1e-9);
    EXPECT_NEAR(band->Height(), 34, 1e-9);
    EXPECT_NEAR(band->Left(), 19.2, 1e-9);
    // A line view takes the line rules: Left 20 → 24, Top 20 → 25.5.
    auto *line = new TfrxDMPLineView(band);
    line->SetLeft(20);
    line->SetTop(20);
    EXPECT_NEAR(line->Left(), 24, 1e-9);
    EXPECT_NEAR(line->Top(), 25.5, 1e-9);
    auto *text = new TfrxDMPMemoView(band);
    // SetBounds snaps each coordinate, width included: 20 → 19.2 and 30 → 34.
    text->SetBounds(20, 40, 20, 30);
    EXPECT_NEAR(text->Left(), 19.2, 1e-9);
    EXPECT_NEAR(text->Top(), 34, 1e-9);
    EXPECT_NEAR(text->Width(), 19.2, 1e-9);
    EXPECT_NEAR(text->Height(), 34, 1e-9);
    // Right-aligned text is cut to its cell: 28 gives 19.2, not 28.8.
    text->Align = baRight;
    text->SetLeft(28);
    EXPECT_NEAR(text->Left(), 19.2, 1e-9);
    text->SetLeft(20);
    EXPECT_NEAR(text->Left(), 19.2, 1e-9);
    // A command snaps like text: Left 20 → 19.2, Top 40 → 34.
    auto *command = new TfrxDMPCommand(band);
    command->SetLeft(20);
    command->SetTop(40);
    EXPECT_NEAR(command->Left(), 19.2, 1e-9);
    EXPECT_NEAR(command->Top(), 34, 1e-9);
    // A band on an ordinary page keeps what it is given.
    TfrxReportPage plain;
    // The same band class on a TfrxReportPage keeps 40, so the snapping comes from the page being
    // a TfrxDMPPage.
    auto *free = new TfrxMasterData(&plain);
    free->SetTop(40);
    EXPECT_EQ(free->Top(), 40);
}

TEST_F(Pages, DotMatrixPaperInWholeCells)
{
    TfrxDMPPage page;
    // A4: 210 mm = 82.68 cells, rounded to 83 = 210.82 mm.
    EXPECT_NEAR(page.PaperWidth(), 83 * 9.6 / fr01cm, 1e-9);
    EXPECT_NEAR(page.PaperWidth(), 210.82, 0.005);
    EXPECT_NEAR(page.PaperHeight(), 17 * 66 / fr01cm, 1e-9);
    // 100 mm is about 377.95 units, 39.37 cells, which rounds to 39. A width set directly makes
    // the size custom, 256.
    page.SetPaperWidth(100);
    EXPECT_NEAR(page.PaperWidth() * fr01cm / 9.6, 39, 1e-9);
    EXPECT_EQ(page.PaperSize(), 256);

    // The defaults cut the printer's paper (the virtual printer's A4): a
    // page of a report takes them from its library's printers.
    TfrxReport report(lib);
    // The page is owned by report, so it is not deleted here and is used through a reference.
    TfrxDMPPage &defaults = *new TfrxDMPPage(&report);
    // SetDefaults sets the left margin to one 9.6-unit cell and the top to 17 units, both
    // converted to mm through fr01cm.
    defaults.SetDefaults();
    EXPECT_NEAR(defaults.LeftMargin, 9.6 / fr01cm, 1e-9);
    EXPECT_NEAR(defaults.TopMargin, 17 / fr01cm, 1e-9);
    // The paper checks apply only when the library's printer reports size 9 in portrait, since the
    // defaults come from it. The width is then 82 cells, one fewer than the bare page's 83, and
    // the height is still 66 steps.
    if (defaults.PaperSize() == 9 && defaults.Orientation() == poPortrait) {
        EXPECT_NEAR(defaults.PaperWidth(), 82 * 9.6 / fr01cm, 1e-9); // 208.28 mm
        EXPECT_NEAR(defaults.PaperHeight(), 66 * 17 / fr01cm, 1e-9); // 296.86 mm
    }
}

// A DMP page's font is Courier New 12. FontStyle is a bit set of fsx flags, and Font()->Style()
// keeps only those with a screen face: italic and underline become fsItalic and fsUnderline, and
// 12cpi is dropped.
TEST_F(Pages, DotMatrixFontStylesFollowThePage)
{
    TfrxDMPPage page;
    EXPECT_EQ(page.Font()->Name(), QStringLiteral("Courier New"));
    EXPECT_EQ(page.Font()->Size(), 12);
    auto *band = new TfrxMasterData(&page);
    auto *line = new TfrxDMPLineView(band);
    line->SetParentFont(true);
    auto *own = new TfrxDMPLineView(band);
    // Giving an object its own style clears ParentFont, so it stops following the page.
    own->SetFontStyle(1 << fsxItalic);
    EXPECT_FALSE(own->ParentFont());

    auto *text = new TfrxDMPMemoView(band);
    auto *ownText = new TfrxDMPMemoView(band);
    ownText->SetFontStyle((1 << fsxItalic) | (1 << fsxUnderline) | (1 << fsx12cpi));
    EXPECT_FALSE(ownText->ParentFont());
    EXPECT_EQ(ownText->Font()->Style(), (1 << platform::classlib::fsItalic) | (1 << platform::classlib::fsUnderline));

    // The page's new style reaches the band, line and text, which follow the page, in both
    // FontStyle and Font()->Style(); ownText and own keep their own styles.
    page.SetFontStyle(1 << fsxBold);
    EXPECT_EQ(page.Font()->Style(), 1 << platform::classlib::fsBold);
    // ParentFont was never set on text, yet it is true: a fresh memo on the page follows the page.
    EXPECT_TRUE(text->ParentFont());
    EXPECT_EQ(text->FontStyle(), 1 << fsxBold);
    EXPECT_EQ(text->Font()->Style(), 1 << platform::classlib::fsBold);
    EXPECT_EQ(text->Font()->Name(), QStringLiteral("Courier New"));
    EXPECT_EQ(ownText->FontStyle(), (1 << fsxItalic) | (1 << fsxUnderline) | (1 << fsx12cpi));
    EXPECT_EQ(ownText->Font()->Style(), (1 << platform::classlib::fsItalic) | (1 << platform::classlib::fsUnderline));
    EXPECT_EQ(band->Font()->Style(), 1 << platform::classlib::fsBold);
    EXPECT_EQ(line->Font()->Style(), 1 << platform::classlib::fsBold);
    EXPECT_EQ(line->FontStyle(), 1 << fsxBold);
    EXPECT_EQ(own->FontStyle(), 1 << fsxItalic);

    // Styles the screen font has no face for keep it regular.
    page.SetFontStyle(1 << fsxWide);
    EXPECT_EQ(page.Font()->Style(), 0);

    // The text object's own font: Courier New 12, no spacing, no gaps;
    // a wide style keeps the regular face.
    TfrxDMPMemoView wide;
    EXPECT_EQ(wide.Font()->Name(), QStringLiteral("Courier New"));
    EXPECT_EQ(wide.Font()->Size(), 12);
    EXPECT_EQ(wide.CharSpacing, 0);
    EXPECT_EQ(wide.LineSpacing, 1);
    EXPECT_EQ(wide.GapX, 0);
    EXPECT_EQ(wide.GapY, 0);
    wide.Font()->SetStyle(1 << platform::classlib::fsBold);
    // The wide style drops the bold that was set through Font() and leaves the size at 12.
    wide.SetFontStyle(1 << fsxWide);
    EXPECT_EQ(wide.Font()->Style(), 0);
    EXPECT_EQ(wide.Font()->Size(), 12);
    EXPECT_FALSE(wide.ParentFont());

    TfrxDMPMemoView plainText, boldText;
    boldText.SetFontStyle(1 << fsxBold);
    // DifferenceText writes as XML attributes what differs from the given object. Bold is written
    // as FontStyle="1", as the last attribute, and the output also carries a u= attribute; two
    // equal objects give no FontStyle.
    const QString difference = boldText.DifferenceText(&plainText);
    EXPECT_TRUE(difference.contains(QStringLiteral(" u=\"")));
    EXPECT_TRUE(difference.endsWith(QStringLiteral(" FontStyle=\"1\""))) << difference.toStdString();
    EXPECT_FALSE(plainText.DifferenceText(&plainText).contains(QStringLiteral("FontStyle")));

    TfrxDMPLineView reference;
    TfrxDMPLineView bold;
    bold.SetFontStyle(1 << fsxBold);
    EXPECT_TRUE(bold.DifferenceText(&reference).endsWith(QStringLiteral(" FontStyle=\"1\"")));
    TfrxDMPCommand command, blank;
    command.Command = QStringLiteral("#27\"E\"");
    // Quotes inside Command are written as the character reference &#34;, so the attribute value
    // stays intact.
    EXPECT_TRUE(command.DifferenceText(&blank).endsWith(QStringLiteral(" Command=\"#27&#34;E&#34;\"")));
}

// reloadReport here also returns the written XML, which is searched below for what is and is not
// stored.
TEST_F(Pages, DotMatrixObjectsGoThroughTheTemplateForm)
{
    TfrxReport report(lib);
    auto *page = new TfrxDMPPage(&report);
    page->SetName(QStringLiteral("Page1"));
    page->SetFontStyle((1 << fsxBold) | (1 << fsx15cpi));
    auto *band = new TfrxMasterData(page);
    band->SetName(QStringLiteral("MasterData1"));
    band->SetBounds(0, 34, 700, 17);
    auto *line = new TfrxDMPLineView(band);
    line->SetName(QStringLiteral("Line1"));
    line->SetFontStyle(1 << fsxUnderline);
    // Line Left 20 snaps to 24 when set. Width 100 is 10.42 cells and rounds to 10, that is 96.
    line->SetBounds(20, 0, 100, 0);
    auto *command = new TfrxDMPCommand(band);
    command->SetName(QStringLiteral("Command1"));
    command->Command = QStringLiteral("#27#64");
    auto *text = new TfrxDMPMemoView(band);
    text->SetName(QStringLiteral("Text1"));
    // 96 and 192 are exactly 10 and 20 cells, so the text keeps them.
    text->SetBounds(96, 0, 192, 17);
    text->SetFontStyle((1 << fsxItalic) | (1 << fsxCondensed));
    text->HAlign = haRight;
    text->SetText(QStringLiteral("Итого [Sum]"));
    auto *inherits = new TfrxDMPMemoView(band);
    inherits->SetName(QStringLiteral("Text2"));
    inherits->SetParentFont(true);

    TfrxReport copy(lib);
    const QByteArray xml = reloadReport(report, copy);
    EXPECT_TRUE(copy.Errors().isEmpty()) << copy.Errors().join(u'\n').toStdString();
    auto *p = dynamic_cast<TfrxDMPPage *>(copy.FindObject(QStringLiteral("Page1")));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->FontStyle(), (1 << fsxBold) | (1 << fsx15cpi));
    auto *l = dynamic_cast<TfrxDMPLineView *>(copy.FindObject(QStringLiteral("Line1")));
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->FontStyle(), 1 << fsxUnderline);
    EXPECT_NEAR(l->Left(), 24, 1e-9) << "a snapped position reads back where it was";
    EXPECT_NEAR(l->Width(), 96, 1e-9);
    auto *c = dynamic_cast<TfrxDMPCommand *>(copy.FindObject(QStringLiteral("Command1")));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Command, QStringLiteral("#27#64"));
    auto *t = dynamic_cast<TfrxDMPMemoView *>(copy.FindObject(QStringLiteral("Text1")));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->FontStyle(), (1 << fsxItalic) | (1 << fsxCondensed));
    EXPECT_FALSE(t->ParentFont());
    // Condensed has no screen face, so only italic reaches the font.
    EXPECT_EQ(t->Font()->Style(), 1 << platform::classlib::fsItalic);
    EXPECT_EQ(t->HAlign, haRight);
    // The text reads back with a CR LF line end appended.
    EXPECT_EQ(t->Text(), QStringLiteral("Итого [Sum]\r\n"));
    EXPECT_NEAR(t->Left(), 96, 1e-9);
    EXPECT_NEAR(t->Width(), 192, 1e-9);
    // The text on the page's font stores no style and takes the page's.
    auto *t2 = dynamic_cast<TfrxDMPMemoView *>(copy.FindObject(QStringLiteral("Text2")));
    ASSERT_NE(t2, nullptr);
    EXPECT_TRUE(t2->ParentFont());
    EXPECT_EQ(t2->FontStyle(), (1 << fsxBold) | (1 << fsx15cpi));
    EXPECT_EQ(t2->Font()->Style(), 1 << platform::classlib::fsBold);
    // Only the properties the text object publishes are written: no font,
    // gaps or spacing of its own.
    EXPECT_EQ(xml.count("FontStyle="), 3) << xml.toStdString();
    const qsizetype at = xml.indexOf("<TfrxDMPMemoView Name=\"Text1\"");
    ASSERT_GE(at, 0);
    // element runs from Text1's opening tag up to the first '>', which covers its attribute list.
    const QByteArray element = xml.mid(at, xml.indexOf('>', at) - at);
    for (const char *absent : {"GapX=", "GapY=", "CharSpacing=", "LineSpacing=", "Font.", "Rotation=", "Color="})
        EXPECT_FALSE(element.contains(absent)) << absent << ": " << element.toStdString();

    // The objects are in the designer's registry with their image indexes,
    // the text before the line.
    bool textFound = false, lineFound = false, commandFound = false;
    // textFound also demands that the memo's entry comes before the line's: once lineFound is set,
    // a later memo entry makes it false.
    for (int i = 0; i < lib.ObjectRegistry().Count(); ++i) {
        const TfrxObjectItem *item = lib.ObjectRegistry().Items(i);
        if (item->ClassRef == &TfrxDMPMemoView::staticClassInfo())
            textFound = item->ButtonImageIndex == 2 && !lineFound;
        if (item->ClassRef == &TfrxDMPLineView::staticClassInfo())
            lineFound = item->ButtonImageIndex == 5;
        if (item->ClassRef == &TfrxDMPCommand::staticClassInfo())
            commandFound = item->ButtonImageIndex == 53;
    }
    EXPECT_TRUE(textFound);
    EXPECT_TRUE(lineFound);
    EXPECT_TRUE(commandFound);
}

// One band of each kind is made through its ClassInfo on the page, plus a null band. Reloading
// must give each back as the same class with its band number, top and height.
TEST_F(Pages, EveryBandKindReloadsAsItsOwnClass)
{
    TfrxReport report(lib);
    auto *page = new TfrxReportPage(&report);
    page->SetName(QStringLiteral("Page1"));
    std::vector<const platform::classlib::ClassInfo *> kinds;
    for (int i = 0; i < TfrxBand::kBandKinds; ++i)
        kinds.push_back(&TfrxBand::BandKind(i));
    kinds.push_back(&TfrxNullBand::staticClassInfo());
    for (size_t i = 0; i < kinds.size(); ++i) {
        // create() returns a factory that builds the object on page; the result is treated as a
        // TfrxBand for naming and placing.
        auto *band = static_cast<TfrxBand *>(kinds[i]->create()(page));
        band->SetName(QStringLiteral("Band%1").arg(i));
        // Tops 30 apart keep the bands from overlapping, and the height 25.5 checks that a
        // fractional value survives.
        band->SetBounds(0, 30.0 * double(i), 500, 25.5);
    }
    TfrxReport copy(lib);
    reloadReport(report, copy);
    EXPECT_TRUE(copy.Errors().isEmpty()) << copy.Errors().join(u'\n').toStdString();
    for (size_t i = 0; i < kinds.size(); ++i) {
        auto *band = dynamic_cast<TfrxBand *>(copy.FindObject(QStringLiteral("Band%1").arg(i)));
        ASSERT_NE(band, nullptr) << i;
        EXPECT_EQ(band->className(), kinds[i]->className());
        // Band kinds are numbered by their index, so BandNumber equals i, and the trailing null
        // band gives -1.
        EXPECT_EQ(band->BandNumber(), i < size_t(TfrxBand::kBandKinds) ? int(i) : -1);
        EXPECT_EQ(band->Top(), 30.0 * double(i));
        EXPECT_EQ(band->Height(), 25.5);
    }
}

// InstallDialogPageForms provides the forms a dialog page runs in. SetUpScript prepares the script
// and hooks the page's OnKeyPress to the named procedure, which counts each call in Pressed.
TEST_F(Pages, DialogPageRunsItsFormAndScriptEvents)
{
    xmlreports::ui::InstallDialogPageForms(lib);
    TfrxReport report(lib);
    report.ScriptText()->SetText(u"var Pressed: Integer;\r\n"
                                 u"procedure DialogPage1OnKeyPress(Sender: TObject; var Key: String);\r\n"
                                 u"begin\r\n"
                                 u"  Pressed := Pressed + 1;\r\n"
                                 u"  if Key = 'x' then Key := '';\r\n"
                                 u"  if Key = 'a' then Key := 'b';\r\n"
                                 u"end;\r\n"
                                 u"begin\r\nend.");
    auto *page = new TfrxDialogPage(&report);
    page->SetName(QStringLiteral("DialogPage1"));
    page->OnKeyPress = QStringLiteral("DialogPage1OnKeyPress");
    // Fractional bounds are rounded for the form: 10.5 → 10, 300.4 → 300.
    page->SetBounds(10.5, 20, 300.4, 200);
    page->SetCaption(QStringLiteral("Вибір"));
    ASSERT_TRUE(report.SetUpScript()) << report.Errors().join(u'\n').toStdString();

    auto *form = dynamic_cast<platform::forms::TCustomForm *>(page->WindowControl());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->Left(), 10); // halves to even
    EXPECT_EQ(form->Width(), 300);
    EXPECT_EQ(form->Caption(), QStringLiteral("Вибір"));
    EXPECT_EQ(form->Font()->Name(), QStringLiteral("Tahoma"));

    // The key the procedure empties is swallowed; one it changes is retyped.
    QChar key = u'x';
    // KeyPress hands the key to the script as a string: 'x' is emptied and comes back as a null
    // QChar, 'a' comes back as 'b', and 'q' passes unchanged. Each call adds one to Pressed.
    page->KeyPress(key);
    EXPECT_TRUE(key.isNull());
    key = u'a';
    page->KeyPress(key);
    EXPECT_EQ(key, QChar(u'b'));
    key = u'q';
    page->KeyPress(key);
    EXPECT_EQ(key, QChar(u'q'));

    // Shown modally (the answers stand in for the user, who types into it).
    testsupport::ScriptedAnswers answers;
    // The scripted answer runs while the dialog is shown: it sends one keypress for x and closes
    // the dialog with result 1.
    answers.dialog([](QDialog &dialog) {
        QKeyEvent typed(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        QCoreApplication::sendEvent(&dialog, &typed);
        return 1;
    });
    EXPECT_EQ(page->ShowModal(), 1);
    // Pressed is 4: three direct KeyPress calls plus the key typed into the shown dialog.
    EXPECT_EQ(report.Calc(QStringLiteral("Pressed")).toInt(), 4);
    // The shown form's widget carries the stays-on-top window flag.
    EXPECT_TRUE(form->widget()->windowFlags() & Qt::WindowStaysOnTopHint);
}

// Border style, position, caption, bounds and the OnCloseQuery handler name must survive a reload.
TEST_F(Pages, DialogPageGoesThroughTheTemplateForm)
{
    TfrxReport report(lib);
    auto *page = new TfrxDialogPage(&report);
    page->SetName(QStringLiteral("DialogPage1"));
    page->BorderStyle = bsDialog;
    page->Position = poDesigned;
    page->SetCaption(QStringLiteral("Period"));
    page->SetBounds(1, 2, 300, 200);
    page->OnCloseQuery = QStringLiteral("CheckDates");
    TfrxReport copy(lib);
    reloadReport(report, copy);
    auto *p = dynamic_cast<TfrxDialogPage *>(copy.FindObject(QStringLiteral("DialogPage1")));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->BorderStyle, bsDialog);
    EXPECT_EQ(p->Position, poDesigned);
    EXPECT_EQ(p->Caption(), QStringLiteral("Period"));
    EXPECT_EQ(p->Width(), 300);
    EXPECT_EQ(p->OnCloseQuery, QStringLiteral("CheckDates"));
    // Color was never set here, so this reads the value the reloaded dialog page holds by default.
    EXPECT_EQ(p->Color(), static_cast<int>(0xFF00000Fu));
}

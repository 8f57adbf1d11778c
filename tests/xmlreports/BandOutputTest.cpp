// How the engine prints one band: stretching and the shift tree, stretched
// bands, splitting across pages (and the object that never fits a page),
// bands that move whole, new pages before records, kept children, and
// subreports side by side - built through the real engine into the real
// prepared pages and read back as a dump.

#include "ReportTestClasses.h"

#include "platform/Environment.h"
#include "platform/Service.h"
#include "platform/classlib/Streams.h"
#include "platform/gdi/TextMeasure.h"
#include "support/FixedMeasuring.h"
#include "xmlreports/Bands.h"
#include "xmlreports/DotMatrix.h"
#include "xmlreports/DrawText.h"
#include "xmlreports/MemoView.h"
#include "xmlreports/Pages.h"
#include "xmlreports/PreviewPages.h"
#include "xmlreports/Report.h"
#include "xmlreports/ReportEngine.h"
#include "xmlreports/ReportUtils.h"

#include <gtest/gtest.h>

using namespace xmltest;
namespace gdi = platform::gdi;

namespace {

QString lines(int from, int to)
{
    QStringList list;
    for (int i = from; i <= to; ++i)
        list << QStringLiteral("L%1").arg(i);
    return list.join(u'\n');
}

class BandOutput : public ::testing::Test {
protected:
    void sideBySideSubreports(int leftRows, int rightRows, bool pageFooter);
    void SetUp() override
    {
        lib.SetDrawer(&drawer);
        report = std::make_unique<TfrxReport>(lib);
        // The template stays the same objects after a build: the tests
        // look at them afterwards.
        report->EngineOptions()->FreeDialogForms = false;
        report->EngineOptions()->NewSilentMode = simSilent;
        page = addPage(QStringLiteral("Page1"));
    }
    void TearDown() override { report.reset(); }

    // A page 100 mm high without margins: 377.953 units to print on.
    TfrxReportPage *addPage(const QString &name)
    {
        auto *p = new TfrxReportPage(report.get());
        p->SetName(name);
        p->LeftMargin = p->RightMargin = p->TopMargin = p->BottomMargin = 0;
        p->SetPaperWidth(210);
        p->SetPaperHeight(100);
        return p;
    }
    template <class T>
    T *band(TfrxComponent *parent, const QString &name, double top, double height, int rows = 0)
    {
        auto *b = new T(parent);
        b->SetName(name);
        b->SetBounds(0, top, 700, height);
        if constexpr (std::is_base_of_v<TfrxDataBand, T>)
            if (rows > 0)
                b->SetRowCount(rows);
        return b;
    }
    TfrxMemoView *memo(TfrxComponent *parent, const QString &name, double left, double top, double width,
                       double height, const QString &text)
    {
        auto *m = new TfrxMemoView(parent);
        m->SetName(name);
        m->SetBounds(left, top, width, height);
        m->Font()->SetSize(12);
        m->SetText(text);
        return m;
    }

    bool build() { return report->BuildReport(); }
    TfrxPreviewPages &pages() { return *static_cast<TfrxPreviewPages *>(report->PreviewPages()); }

    // "page N", then per band "Class top height", per memo "  top height text"
    // (lines joined by "|"), per other object "  top height Class".
    std::string dump()
    {
        QStringList out;
        for (int i = 0; i < pages().PageCount(); ++i) {
            out << QStringLiteral("page %1").arg(i + 1);
            TfrxReportPage *p = pages().GetPage(i);
            for (TfrxComponent *b : p->Objects()) {
                if (!b->IsBand())
                    continue;
                out << QStringLiteral("%1 %2 %3").arg(b->className()).arg(b->Top()).arg(b->Height());
                for (TfrxComponent *o : b->Objects())
                    if (!dynamic_cast<TfrxCustomMemoView *>(o)) {
                        out << QStringLiteral("  %1 %2 %3").arg(o->Top()).arg(o->Height()).arg(o->className());
                    } else if (auto *m = dynamic_cast<TfrxCustomMemoView *>(o)) {
                        QString text = m->Text();
                        while (text.endsWith(u'\n') || text.endsWith(u'\r'))
                            text.chop(1);
                        text.replace(QStringLiteral("\r\n"), QStringLiteral("|"));
                        text.replace(u'\n', u'|');
                        out << QStringLiteral("  %1 %2 %3").arg(m->Top()).arg(m->Height()).arg(text);
                    }
            }
        }
        return out.join(u'\n').toStdString();
    }

    platform::ScopedService<platform::DecimalSeparator> point{u'.'};
    // 60 units at 600 dpi: 9.6 report units a character; a 12-point line is
    // 16 units high (18 with the line spacing).
    testsupport::FixedMeasuring measuring{60};
    TfrxDrawText drawer{&measuring};
    TestLibrary lib;
    std::unique_ptr<TfrxReport> report;
    TfrxReportPage *page = nullptr;
};

// ---------------------------------------------------------------- stretching and shifting

TEST_F(BandOutput, GrowingMemoShiftsObjectsByTheirShiftMode)
{
    // The memo needs 3 lines (56 units) in its 20: it grows by 36.
    auto *data = band<TfrxMasterData>(page, QStringLiteral("MasterData1"), 20, 20, 1);
    auto *grow = memo(data, QStringLiteral("Grow"), 0, 0, 200, 20, lines(1, 3));
    grow->StretchMode = smActualHeight;
    auto *always = memo(data, QStringLiteral("Always"), 0, 20, 50, 10, QStringLiteral("A"));
    always->ShiftMode = smAlways;
    auto *dont = memo(data, QStringLiteral("Dont"), 60, 20, 50, 10, QStringLiteral("D"));
    dont->ShiftMode = smDontShift;
    auto *overlapped = memo(data, QStringLiteral("Over"), 120, 30, 50, 10, QStringLiteral("O"));
    overlapped->ShiftMode = smWhenOverlapped;
    auto *clear = memo(data, QStringLiteral("Clear"), 180, 60, 10, 10, QStringLiteral("C"));
    clear->ShiftMode = smWhenOverlapped;
    // Below the one that moved with the memo: it follows by the same 36.
    memo(data, QStringLiteral("Chain"), 0, 40, 50, 10, QStringLiteral("B"));

    ASSERT_TRUE(build()) << report->Errors().join(u'\n').toStdString();
    EXPECT_EQ(dump(), std::string("page 1\n"
                                     "TfrxMasterData 0 20\n"
                                     "  0 56 L1|L2|L3\n"
                                     "  56 10 A\n"
                                     "  20 10 D\n"
                                     "  56 10 O\n"
                                     "  60 10 C\n"
                                     "  76 10 B"));
}

TEST_F(BandOutput, StretchedBandGrowsToItsLowestObjectAndMaxHeightReachesIt)
{
    auto *first = band<TfrxMasterData>(page, QStringLiteral("MasterData1"), 20, 20, 1);
    first->Stretched = true;
    memo(first, QStringLiteral("Grow"), 0, 0, 200, 20, lines(1, 3))->StretchMode = smActualHeight;
    auto *tall = memo(first, QStringLiteral("Tall"), 300, 0, 50, 10, QStringLiteral("T"));
    tall->StretchMode = smMaxHeight;
    // Without Stretched the band keeps its height, the memo runs below it.
    auto *second = band<TfrxDetailData>(page, QStringLiteral("DetailData1"), 60, 20, 1);
    memo(second, QStringLiteral("Grow2"), 0, 0, 200, 20, lines(1, 2))->StretchMode = smActualHeight;
    auto *third = band<TfrxSubdetailData>(page, QStringLiteral("SubdetailData1"), 100, 20, 1);
    memo(third, QStringLiteral("Tail"), 0, 0, 50, 10, QStringLiteral("E"));

    ASSERT_TRUE(build()) << report->Errors().join(u'\n').toStdString();
    EXPECT_EQ(dump(), std::string("page 1\n"
                                     "TfrxMasterData 0 56\n"
                                     "  0 56 L1|L2|L3\n"
                                     "  0 56 T\n"
                                     "TfrxDetailData 56 20\n"
                                     "  0 38 L1|L2\n"
                                     "TfrxSubdetailData 76 20\n"
                                     "  0 10 E"));
}

TEST_F(BandOutput, FailingExpressionLeavesTheTemplateAsItWas)
{
    auto *data = band<TfrxMasterData>(page, QStringLiteral("MasterData1"), 20, 20, 1);
    data->Stretched = true;
    auto *grow = memo(data, QStringLiteral("Grow"), 0, 0, 200, 20, lines(1, 3) + QStringLiteral("\n[Line#]"));
    grow->StretchMode = smActualHeight;
    memo(data, QStringLiteral("Bad"), 0, 30, 100, 20, QStringLiteral("[1 +]"));
    const QString text = grow->Text();

    EXPECT_FALSE(build());
    EXPECT_FALSE(report->Errors().isEmpty());
    // The memo that grew and took its value before the failing one is back
    // as the template has it, and so is the band.
    EXPECT_DOUBLE_EQ(grow->Height(), 20);
    EXPECT_EQ(grow->Text(), text);
    EXPECT_DOUBLE_EQ(data->Height(), 20);
    EXPECT_DOUBLE_EQ(data->Top(), 20);
}

// ---------------------------------------------------------------- moving and splitting

TEST_F(BandOutput, BandThatDoesNotFitMovesWholeToTheNextPage)
{
    // 377.953 units a page: three 120-unit records fit, the fourth moves.
    auto *data = band<TfrxMasterData>(page, QStringLiteral("MasterData1"), 20, 120, 4);
    memo(data, QStringLiteral("Row"), 0, 0, 200, 20, QStringLiteral("[Line#]"));
    memo(data, QStringLiteral("Low"), 0, 100, 200, 20, QStringLiteral("end [Line#]"));

    ASSERT_TRUE(build()) << report->Errors().join(u'\n').toStdString();
    EXPECT_EQ(dump(), std::string("page 1\n"
                                     "TfrxMasterData 0 120\n  0 20 1\n  100 20 end 1\n"
                                     "TfrxMasterData 120 120\n  0 20 2\n  100 20 end 2\n"
                                     "TfrxMasterData 240 120\n  0 20 3\n  100 20 end 3\n"
                                     "page 2\n"
                                     "TfrxMasterData 0 120\n  0 20 4\n  100 20 end 4"));
}

TEST_F(BandOutput, SplitBandContinuesALongMemoWithTheUnprintedLinesOnly)
{
    auto *title = band<TfrxReportTitle>(page, QStringLiteral("ReportTitle1"), 0, 300);
    memo(title, QStringLiteral("Head"), 0, 0, 100, 20, QStringLiteral("title"));
    auto *data = band<TfrxMasterData>(page, QStringLiteral("MasterData1"), 320, 20, 1);
    data->AllowSplit = true;
    data->Stretched = true;
    memo(data, QStringLiteral("Long"), 0, 0, 200, 20, lines(1, 10))->StretchMode = smActualHeight;
    // Below the memo: printed after its last line.
    memo(data, QStringLiteral("After"), 0, 30, 100, 20, QStringLiteral("after"));

    ASSERT_TRUE(build()) << report->Errors().join(u'\n').toStdString();
    // The 77.953 units left under the title hold four 18-unit lines and
    // leave 6 unused: the rest of the memo is 182 - (77.953 - 6) high, and
    // the memo below it keeps its gap of 10.
    EXPECT_EQ(dump(), std::string("page 1\n"
                                  "TfrxReportTitle 0 300\n  0 20 title\n"
                                  "TfrxMasterData 300 77.953\n  0 77.953 L1|L2|L3|L4\n"
                                  "page 2\n"
                                  "TfrxMasterData 0 140.047\n  0 110.047 L5|L6|L7|L8|L9|L10\n  120.047 20 after"));
}

TEST_F(BandOutput, SplitHeaderThatReprintsContinuesWithoutItsFirstPartAboveIt)
{
    // The header is in the header list while it splits: the next page holds
    // the rest of its memo, not the part printed already again above it.
    auto *title = band<TfrxReportTitle>(page, QStringLiteral("ReportTitle1"), 0, 300);
    memo(title, QStringLiteral("Head"), 0, 0, 100, 20, QStringLiteral("title"));
    auto *header = band<TfrxHeader>(page, QStringLiteral("Header1"), 310, 20);
    header->ReprintOnNewPage = true;
    header->AllowSplit = true;
    header->Stretched = true;
    memo(header, QStringLiteral("Long"), 0, 0, 200, 20, lines(1, 10))->StretchMode = smActualHeight;
    auto *data = band<TfrxMasterData>(page, QStringLiteral("MasterData1"), 340, 20, 2);
    memo(data, QStringLiteral("Row"), 0, 0, 100, 20, QStringLiteral("[Line#]"));

    ASSERT_TRUE(build()) << report->Errors().join(u'\n').toStdString();
    EXPECT_EQ(dump(), std::string("page 1\n"
                                  "TfrxReportTitle 0 300\n  0 20 title\n"
                                  "TfrxHeader 300 77.953\n  0 77.953 L1|L2|L3|L4\n"
                                  "page 2\n"
                                  "TfrxHeader 0 110.047\n  0 110.047 L5|L6|L7|L8|L9|L10\n"
                                  "TfrxMasterData 110.047 20\n  0 20 1\n"
                                  "TfrxMasterData 130.047 20\n  0 20 2"));
}

TEST_F(BandOutput, ObjectTallerThanAPagePrintsOnceCutByThePage)
{
    // Neither a shape taller than a page nor a memo whose one line is
    // taller than a page ever fits: each prints whole once, on a page of
    // its own that cuts it, and the build ends.
    auto *fixed = band<TfrxMasterData>(page, QStringLiteral("MasterData1"), 20, 500, 2);
    fixed->AllowSplit = true;
    auto *shape = new TfrxShapeView(fixed);
    shape->SetName(QStringLiteral("Shape1"));
    shape->SetBounds(0, 0, 100, 500);
    auto *text = band<TfrxMasterData>(page, QStringLiteral("MasterData2"), 600, 20, 1);
    text->AllowSplit = true;
    text->Stretched = true;
    auto *huge = memo(text, QStringLiteral("Huge"), 0, 0, 300, 20, QStringLiteral("W"));
    huge->StretchMode = smActualHeight;
    huge->Font()->SetSize(400);
    const double hugeHeight = huge->CalcHeight();
    ASSERT_GT(hugeHeight, 378);

    ASSERT_TRUE(build()) << report->Errors().join(u'\n').toStdString();
    // The band may split, so it keeps its height of 500. The shape at its
    // top fits no page: it prints whole in the first record, on the first
    // page. The second record starts below the page, where nothing fits:
    // no empty part is written there, the next page takes the shape. The
    // memo's record too starts below the page, and its page takes the whole
    // line.
    const std::string hugeText = std::to_string(static_cast<int>(hugeHeight));
    EXPECT_EQ(dump(), "page 1\n"
                      "TfrxMasterData 0 500\n  0 500 TfrxShapeView\n"
                      "page 2\n"
                      "TfrxMasterData 0 500\n  0 500 TfrxShapeView\n"
                      "page 3\n"
                      "TfrxMasterData 0 " + hugeText + "\n  0 " + hugeText + " W");
}

// A band taller than the page that may not split (the page cuts it to its
// height, its objects keep their places) had what lies below the page
// placed off the paper and lost: it splits all the same, from the top of a
// page of its own; a band that fits a page still moves whole.
TEST_F(BandOutput, BandTallerThanThePageWithoutAllowSplitPlacesNothingOffThePaper)
{
    struct Case {
        const char *name;
        // The height of a title before the band (0: none), and whether a
        // record prints before it.
        double title;
        bool before;
        // The band's height and its low memo's top.
        double height, low;
        const char *dump;
    };
    const Case cases[] = {
        {"at the top of the first page", 0, false, 500, 420,
         "page 1\nTfrxMasterData 0 20\n  0 20 top\npage 2\nTfrxMasterData 0 62.047\n  42.047 20 low\n"
         "TfrxMasterData 62.047 20\n  0 20 after"},
        {"below the title, the first band of the page", 100, false, 500, 420,
         "page 1\nTfrxReportTitle 0 100\nTfrxMasterData 100 20\n  0 20 top\n"
         "page 2\nTfrxMasterData 0 162.047\n  142.047 20 low\nTfrxMasterData 162.047 20\n  0 20 after"},
        {"below a record: a page of its own first", 0, true, 500, 420,
         "page 1\nTfrxMasterData 0 20\n  0 20 before\npage 2\nTfrxMasterData 0 20\n  0 20 top\n"
         "page 3\nTfrxMasterData 0 62.047\n  42.047 20 low\nTfrxMasterData 62.047 20\n  0 20 after"},
        {"one that fits a page moves whole", 100, false, 300, 280,
         "page 1\nTfrxReportTitle 0 100\npage 2\nTfrxMasterData 0 300\n  0 20 top\n  280 20 low\n"
         "TfrxMasterData 300 20\n  0 20 after"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        if (c.title > 0)
            band<TfrxReportTitle>(page, QStringLiteral("ReportTitle1"), 0, c.title);
        if (c.before)
            memo(band<TfrxMasterData>(page, QStringLiteral("MasterData0"), 50, 20, 1), QStringLiteral("Before"), 0, 0,
                 100, 20, QStringLiteral("before"));
        auto *tall = band<TfrxMasterData>(page, QStringLiteral("MasterData1"), 100, c.height, 1);
        memo(tall, QStringLiteral("Top"), 0, 0, 100, 20, QStringLiteral("top"));
        memo(tall, QStringLiteral("Low"), 0, c.low, 100, 20, QStringLiteral("low"));
        auto *after = band<TfrxMasterData>(page, QStringLiteral("MasterData2"), 700, 20, 1);
        memo(after, QStringLiteral("After"), 0, 0, 100, 20, QStringLiteral("after"));
        ASSERT_TRUE(build()) << report->Errors().join(u'\n').toStdString();
        EXPECT_EQ(dump(), std::string(c.dump));
        for (int i = 0; i < pages().PageCount(); ++i)
            for (TfrxComponent *b : pages().GetPage(i)->Objects())
                for (TfrxComponent *o : b->Objects())
                    EXPECT_LE(b->Top() + o->Top() + o->Height(), 377.953 + 0.001) << o->Name().toStdString();
    }
}

// ---------------------------------------------------------------- new pages, keeping

TEST_F(BandOutput, StartNewPageBreaksBeforeEveryRecordButTheFirst)
{
    auto *data = band<TfrxMasterData>(page, QStringLiteral("MasterData1"), 20, 20, 3);
    data->StartNewPage = true;
    memo(data, QStringLiteral("Row"), 0, 0, 100, 20, QStringLiteral("[Line#]"));

    ASSERT_TRUE(build()) << report->Errors().join(u'\n').toStdString();
    EXPECT_EQ(dump(), std::string("page 1\nTfrxMasterData 0 20\n  0 20 1\n"
                                     "page 2\nTfrxMasterData 0 20\n  0 20 2\n"
                                     "page 3\nTfrxMasterData 0 20\n  0 20 3"));
}

TEST_F(BandOutput, KeepChildMovesTheBandWithItsChild)
{
    // Records of 40 with a child of 60: the fourth record fits at 300, its
    // child does not; the record goes to page 2 with it.
    auto *data = band<TfrxMasterData>(page, QStringLiteral("MasterData1"), 20, 40, 4);
    data->KeepChild = true;
    memo(data, QStringLiteral("Row"), 0, 0, 100, 20, QStringLiteral("[Line#]"));
    auto *child = band<TfrxChild>(page, QStringLiteral("Child1"), 200, 60);
    memo(child, QStringLiteral("Sub"), 0, 0, 100, 20, QStringLiteral("child [Line#]"));
    data->SetChild(child);

    ASSERT_TRUE(build()) << report->Errors().join(u'\n').toStdString();
    const std::string kept("page 1\n"
                                        "TfrxMasterData 0 40\n  0 20 1\nTfrxChild 40 60\n  0 20 child 1\n"
                                        "TfrxMasterData 100 40\n  0 20 2\nTfrxChild 140 60\n  0 20 child 2\n"
                                        "TfrxMasterData 200 40\n  0 20 3\nTfrxChild 240 60\n  0 20 child 3\n"
                                        "page 2\n"
                                        "TfrxMasterData 0 40\n  0 20 4\nTfrxChild 40 60\n  0 20 child 4");
    EXPECT_EQ(dump(), kept);

    // Without the keep the record stays on page 1 and only its child moves.
    data->KeepChild = false;
    ASSERT_TRUE(build());
    const std::string loose("page 1\n"
                                         "TfrxMasterData 0 40\n  0 20 1\nTfrxChild 40 60\n  0 20 child 1\n"
                                         "TfrxMasterData 100 40\n  0 20 2\nTfrxChild 140 60\n  0 20 child 2\n"
                                         "TfrxMasterData 200 40\n  0 20 3\nTfrxChild 240 60\n  0 20 child 3\n"
                                         "TfrxMasterData 300 40\n  0 20 4\n"
                                         "page 2\n"
                                         "TfrxChild 0 60\n  0 20 child 4");
    EXPECT_EQ(dump(), loose);
}

// ---------------------------------------------------------------- subreports

// A master row holding two subreports side by side (rows "s1".. of the
// left one's page, "l1".. of the right one's), a footer "below" under them
// and, when asked, a page footer.
void BandOutput::sideBySideSubreports(int leftRows, int rightRows, bool pageFooter)
{
    auto *holder = band<TfrxMasterData>(page, QStringLiteral("MasterData1"), 20, 30, 1);
    memo(holder, QStringLiteral("Top"), 0, 0, 100, 10, QStringLiteral("holder"));
    auto *left = new TfrxSubreport(holder);
    left->SetName(QStringLiteral("Subreport1"));
    left->SetBounds(0, 10, 300, 20);
    auto *right = new TfrxSubreport(holder);
    right->SetName(QStringLiteral("Subreport2"));
    right->SetBounds(350, 10, 300, 20);
    auto *footer = band<TfrxFooter>(page, QStringLiteral("Footer1"), 100, 20);
    memo(footer, QStringLiteral("Foot"), 0, 0, 100, 20, QStringLiteral("below"));
    if (pageFooter) {
        auto *pf = band<TfrxPageFooter>(page, QStringLiteral("PageFooter1"), 300, 20);
        memo(pf, QStringLiteral("PF"), 0, 0, 100, 20, QStringLiteral("pf [Page#]"));
    }
    TfrxReportPage *two = addPage(QStringLiteral("Page2"));
    auto *leftBand = band<TfrxMasterData>(two, QStringLiteral("MasterData2"), 20, 20, leftRows);
    memo(leftBand, QStringLiteral("S"), 0, 0, 100, 20, QStringLiteral("s[Line#]"));
    left->SetLinkedPage(two);
    TfrxReportPage *three = addPage(QStringLiteral("Page3"));
    auto *rightBand = band<TfrxMasterData>(three, QStringLiteral("MasterData3"), 20, 20, rightRows);
    memo(rightBand, QStringLiteral("L"), 0, 0, 100, 20, QStringLiteral("l[Line#]"));
    right->SetLinkedPage(three);
}

TEST_F(BandOutput, SubreportsSideBySideContinueBelowTheLongerOne)
{
    sideBySideSubreports(2, 5, false);

    ASSERT_TRUE(build()) << report->Errors().join(u'\n').toStdString();
    // The subreports start under the holder's memo (10), the footer under
    // the fifth row of the longer one (10 + 5 x 20).
    EXPECT_EQ(dump(), std::string("page 1\n"
                                     "TfrxMasterData 0 30\n  0 10 holder\n"
                                     "TfrxMasterData 10 20\n  0 20 s1\n"
                                     "TfrxMasterData 30 20\n  0 20 s2\n"
                                     "TfrxMasterData 10 20\n  0 20 l1\n"
                                     "TfrxMasterData 30 20\n  0 20 l2\n"
                                     "TfrxMasterData 50 20\n  0 20 l3\n"
                                     "TfrxMasterData 70 20\n  0 20 l4\n"
                                     "TfrxMasterData 90 20\n  0 20 l5\n"
                                     "TfrxFooter 110 20\n  0 20 below"));
}

TEST_F(BandOutput, SubreportRunningOntoTheNextPageIsTheFurthest)
{
    // The left subreport's 20 rows run onto page 2, the right one's 5 stay
    // on page 1: the footer follows the left one on page 2.
    sideBySideSubreports(20, 5, true);
    ASSERT_TRUE(build()) << report->Errors().join(u'\n').toStdString();
    std::string rows;
    for (int i = 1; i <= 17; ++i)
        rows += "TfrxMasterData " + std::to_string(10 + 20 * (i - 1)) + " 20\n  0 20 s" + std::to_string(i) + "\n";
    EXPECT_EQ(dump(), "page 1\nTfrxMasterData 0 30\n  0 10 holder\n" + rows +
                          "TfrxPageFooter 357.953 20\n  0 20 pf 1\n"
                          "TfrxMasterData 10 20\n  0 20 l1\nTfrxMasterData 30 20\n  0 20 l2\n"
                          "TfrxMasterData 50 20\n  0 20 l3\nTfrxMasterData 70 20\n  0 20 l4\n"
                          "TfrxMasterData 90 20\n  0 20 l5\n"
                          "page 2\n"
                          "TfrxMasterData 0 20\n  0 20 s18\nTfrxMasterData 20 20\n  0 20 s19\n"
                          "TfrxMasterData 40 20\n  0 20 s20\n"
                          "TfrxFooter 60 20\n  0 20 below\n"
                          "TfrxPageFooter 357.953 20\n  0 20 pf 2");
}

// A subreport in a title, a page header or a header shown again at the top
// of a page or column prints every row of its page, as in a data band (it
// printed the first only and left room for the others: a header's band is
// not written twice on a page, and the subreport's rows are one band).
TEST_F(BandOutput, SubreportAtTheTopOfAPagePrintsEveryRow)
{
    struct Case {
        const char *name;
        // The band that holds the subreport, made on the page.
        std::function<TfrxBand *()> holder;
        const char *dump;
    };
    const Case cases[] = {
        {"in the report title",
         [this] { return band<TfrxReportTitle>(page, QStringLiteral("ReportTitle1"), 0, 70); },
         "page 1\n"
         "TfrxReportTitle 0 70\n  0 10 holder\n"
         "TfrxMasterData 10 20\n  0 20 s1\nTfrxMasterData 30 20\n  0 20 s2\nTfrxMasterData 50 20\n  0 20 s3\n"
         "TfrxMasterData 70 150\n  0 20 1\nTfrxMasterData 220 150\n  0 20 2\n"
         "page 2\n"
         "TfrxMasterData 0 150\n  0 20 3"},
        {"in the page header, on every page",
         [this] { return band<TfrxPageHeader>(page, QStringLiteral("PageHeader1"), 0, 70); },
         "page 1\n"
         "TfrxPageHeader 0 70\n  0 10 holder\n"
         "TfrxMasterData 10 20\n  0 20 s1\nTfrxMasterData 30 20\n  0 20 s2\nTfrxMasterData 50 20\n  0 20 s3\n"
         "TfrxMasterData 70 150\n  0 20 1\nTfrxMasterData 220 150\n  0 20 2\n"
         "page 2\n"
         "TfrxPageHeader 0 70\n  0 10 holder\n"
         "TfrxMasterData 10 20\n  0 20 s1\nTfrxMasterData 30 20\n  0 20 s2\nTfrxMasterData 50 20\n  0 20 s3\n"
         "TfrxMasterData 70 150\n  0 20 3"},
        {"in a header reprinted on the next page",
         [this] {
             auto *header = band<TfrxHeader>(page, QStringLiteral("Header1"), 0, 70);
             header->ReprintOnNewPage = true;
             return header;
         },
         "page 1\n"
         "TfrxHeader 0 70\n  0 10 holder\n"
         "TfrxMasterData 10 20\n  0 20 s1\nTfrxMasterData 30 20\n  0 20 s2\nTfrxMasterData 50 20\n  0 20 s3\n"
         "TfrxMasterData 70 150\n  0 20 1\nTfrxMasterData 220 150\n  0 20 2\n"
         "page 2\n"
         "TfrxHeader 0 70\n  0 10 holder\n"
         "TfrxMasterData 10 20\n  0 20 s1\nTfrxMasterData 30 20\n  0 20 s2\nTfrxMasterData 50 20\n  0 20 s3\n"
         "TfrxMasterData 70 150\n  0 20 3"},
        // It printed nothing there.
        {"in a header reprinted at the top of the next page column",
         [this] {
             page->SetColumns(2);
             auto *header = band<TfrxHeader>(page, QStringLiteral("Header1"), 0, 70);
             header->ReprintOnNewPage = true;
             return header;
         },
         "page 1\n"
         "TfrxHeader 0 70\n  0 10 holder\n"
         "TfrxMasterData 10 20\n  0 20 s1\nTfrxMasterData 30 20\n  0 20 s2\nTfrxMasterData 50 20\n  0 20 s3\n"
         "TfrxMasterData 70 150\n  0 20 1\nTfrxMasterData 220 150\n  0 20 2\n"
         "TfrxHeader 0 70\n  0 10 holder\n"
         "TfrxMasterData 10 20\n  0 20 s1\nTfrxMasterData 30 20\n  0 20 s2\nTfrxMasterData 50 20\n  0 20 s3\n"
         "TfrxMasterData 70 150\n  0 20 3"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        TfrxBand *holder = c.holder();
        memo(holder, QStringLiteral("Top"), 0, 0, 100, 10, QStringLiteral("holder"));
        auto *sub = new TfrxSubreport(holder);
        sub->SetName(QStringLiteral("Subreport1"));
        sub->SetBounds(0, 10, 300, 20);
        // Records of 150: two on a page below the holder, the third on the
        // next one.
        auto *data = band<TfrxMasterData>(page, QStringLiteral("MasterData1"), 100, 150, 3);
        memo(data, QStringLiteral("Row"), 0, 0, 100, 20, QStringLiteral("[Line#]"));
        TfrxReportPage *two = addPage(QStringLiteral("Page2"));
        auto *rows = band<TfrxMasterData>(two, QStringLiteral("MasterData2"), 20, 20, 3);
        memo(rows, QStringLiteral("S"), 0, 0, 100, 20, QStringLiteral("s[Line#]"));
        sub->SetLinkedPage(two);

        ASSERT_TRUE(build()) << report->Errors().join(u'\n').toStdString();
        EXPECT_EQ(dump(), std::string(c.dump));
    }
}

TEST_F(BandOutput, SubreportOnItsParentFlattensIntoTheBand)
{
    auto *holder = band<TfrxMasterData>(page, QStringLiteral("MasterData1"), 20, 30, 1);
    holder->Stretched = true;
    memo(holder, QStringLiteral("Top"), 0, 0, 100, 10, QStringLiteral("holder"));
    auto *sub = new TfrxSubreport(holder);
    sub->SetName(QStringLiteral("Subreport1"));
    sub->SetBounds(0, 10, 300, 20);
    sub->PrintOnParent = true;
    auto *after = band<TfrxMasterData>(page, QStringLiteral("MasterData9"), 100, 20, 1);
    memo(after, QStringLiteral("Next"), 0, 0, 100, 20, QStringLiteral("next"));
    TfrxReportPage *two = addPage(QStringLiteral("Page2"));
    auto *rows = band<TfrxMasterData>(two, QStringLiteral("MasterData2"), 20, 20, 3);
    memo(rows, QStringLiteral("S"), 0, 0, 100, 20, QStringLiteral("s[Line#]"));
    sub->SetLinkedPage(two);

    ASSERT_TRUE(build()) << report->Errors().join(u'\n').toStdString();
    // The subreport's rows become the band's own objects below the memo;
    // the band grows over them and the next band follows.
    EXPECT_EQ(dump(), std::string("page 1\n"
                                  "TfrxMasterData 0 70\n  0 10 holder\n  10 20 s1\n  30 20 s2\n  50 20 s3\n"
                                  "TfrxMasterData 70 20\n  0 20 next"));
    // The copies went with the print: the template holds what it held.
    EXPECT_EQ(holder->Objects().size(), 2U);
}

TEST_F(BandOutput, BandRunningAcrossRepeatsItsCrossObjectsInPageParts)
{
    // A horizontal band of two rows; the band running across, 300 wide,
    // holds the row's memo for three records: two fit the page's 793.7
    // units side by side, the third goes to the part on the next page.
    auto *rows = band<TfrxMasterData>(page, QStringLiteral("MasterData1"), 20, 20, 2);
    memo(rows, QStringLiteral("Cell"), 10, 0, 80, 20, QStringLiteral("[Line#]"));
    auto *across = band<TfrxMasterData>(page, QStringLiteral("MasterData2"), 0, 0, 3);
    across->Vertical = true;
    across->SetBounds(0, 0, 300, 0);

    ASSERT_TRUE(build()) << report->Errors().join(u'\n').toStdString();
    EXPECT_EQ(dump(), std::string("page 1\n"
                                  "TfrxMasterData 0 20\n  0 20 1\n  0 20 2\n"
                                  "TfrxMasterData 20 20\n  0 20 1\n  0 20 2\n"
                                  "page 2\n"
                                  "TfrxMasterData 0 20\n  0 20 3\n"
                                  "TfrxMasterData 20 20\n  0 20 3"));
    // The memo went back to its band and place, and a second build gives
    // the same pages.
    ASSERT_EQ(rows->Objects().size(), 1U);
    EXPECT_DOUBLE_EQ(rows->Objects()[0]->Left(), 10);
    EXPECT_TRUE(across->Objects().empty());
    const std::string first = dump();
    ASSERT_TRUE(build());
    EXPECT_EQ(dump(), first);

    // Two records fit one part: the page is not finished under each row,
    // its footer comes once, at the bottom.
    across->SetRowCount(2);
    // Beside the band running across: the footer's memo stays its own.
    auto *footer = band<TfrxPageFooter>(page, QStringLiteral("PageFooter1"), 300, 20);
    memo(footer, QStringLiteral("Foot"), 400, 0, 100, 20, QStringLiteral("foot"));
    ASSERT_TRUE(build()) << report->Errors().join(u'\n').toStdString();
    EXPECT_EQ(dump(), std::string("page 1\n"
                                  "TfrxMasterData 0 20\n  0 20 1\n  0 20 2\n"
                                  "TfrxMasterData 20 20\n  0 20 1\n  0 20 2\n"
                                  "TfrxPageFooter 357.953 20\n  0 20 foot"));
}

// ---------------------------------------------------------------- the shift tree

TEST_F(BandOutput, ShiftTreeHangsEachObjectFromTheNearestObjectAbove)
{
    struct Case {
        const char *what;
        // Candidates P1, P2 and the object O: left, top, width, height.
        double p1[4], p2[4], o[4];
        // Which candidate O hangs from (0: the band).
        int parent;
    };
    const Case cases[] = {
        {"directly below", {0, 0, 100, 10}, {500, 0, 10, 10}, {0, 20, 100, 10}, 1},
        {"the nearer of two wins", {0, 0, 100, 10}, {0, 12, 100, 5}, {0, 20, 100, 10}, 2},
        {"a tie keeps the first", {0, 0, 100, 10}, {50, 0, 100, 10}, {0, 20, 100, 10}, 1},
        {"touching counts", {0, 0, 100, 20}, {500, 0, 10, 10}, {0, 20, 100, 10}, 1},
        {"overlap within 0.0001 counts", {0, 0, 100, 20.00005}, {500, 0, 10, 10}, {0, 20, 100, 10}, 1},
        {"a deeper overlap does not", {0, 0, 100, 20.001}, {500, 0, 10, 10}, {0, 20, 100, 10}, 0},
        {"starting at the right edge is beside", {99.99995, 0, 50, 10}, {500, 0, 10, 10}, {0, 20, 100, 10}, 0},
        {"starting just inside overlaps", {99.99, 0, 50, 10}, {500, 0, 10, 10}, {0, 20, 100, 10}, 1},
        {"ending at the left edge is beside", {0, 0, 50.00005, 10}, {500, 0, 10, 10}, {50, 20, 100, 10}, 0},
        {"ending just inside overlaps", {0, 0, 50.01, 10}, {500, 0, 10, 10}, {50, 20, 100, 10}, 1},
    };
    TfrxEngine engine(report.get());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TfrxMasterData b(page);
        auto *p1 = new TfrxMemoView(&b);
        p1->SetBounds(c.p1[0], c.p1[1], c.p1[2], c.p1[3]);
        auto *p2 = new TfrxMemoView(&b);
        p2->SetBounds(c.p2[0], c.p2[1], c.p2[2], c.p2[3]);
        auto *o = new TfrxMemoView(&b);
        o->SetBounds(c.o[0], c.o[1], c.o[2], c.o[3]);
        engine.BuildShiftTree(&b);
        // Shifting a candidate by 5 moves what hangs from it.
        TfrxComponent *expected = c.parent == 1 ? static_cast<TfrxComponent *>(p1)
                                  : c.parent == 2 ? static_cast<TfrxComponent *>(p2)
                                                  : static_cast<TfrxComponent *>(&b);
        engine.ShiftObjects(expected, 5);
        EXPECT_DOUBLE_EQ(o->Top(), c.o[1] + 5);
        const bool rootsHoldO =
            std::find(b.ShiftObjects.begin(), b.ShiftObjects.end(), o) != b.ShiftObjects.end();
        EXPECT_EQ(rootsHoldO, c.parent == 0);
    }
}

} // namespace

namespace {

template <class T>
std::pair<const char *, bool (*)(TfrxComponent *)> kindCheck(const char *name)
{
    return {name, [](TfrxComponent *c) { return (ObjectAs<T>(c) != nullptr) == (dynamic_cast<T *>(c) != nullptr); }};
}

} // namespace

// The engine tells objects' kinds by their class tables: for every class
// the library knows, the table must say what the class is.
TEST_F(BandOutput, ClassTablesTellTheKindsTheEngineAsks)
{
    RegisterDotMatrixClasses(lib);
    const std::pair<const char *, bool (*)(TfrxComponent *)> kinds[] = {
        kindCheck<TfrxReportComponent>("TfrxReportComponent"), kindCheck<TfrxView>("TfrxView"),
        kindCheck<TfrxStretcheable>("TfrxStretcheable"), kindCheck<TfrxCustomMemoView>("TfrxCustomMemoView"),
        kindCheck<TfrxSubreport>("TfrxSubreport"), kindCheck<TfrxDMPMemoView>("TfrxDMPMemoView"),
        kindCheck<TfrxBand>("TfrxBand"), kindCheck<TfrxDataBand>("TfrxDataBand"),
        kindCheck<TfrxHeader>("TfrxHeader"), kindCheck<TfrxFooter>("TfrxFooter"),
        kindCheck<TfrxGroupHeader>("TfrxGroupHeader"), kindCheck<TfrxGroupFooter>("TfrxGroupFooter"),
        kindCheck<TfrxPageHeader>("TfrxPageHeader"), kindCheck<TfrxPageFooter>("TfrxPageFooter"),
        kindCheck<TfrxColumnFooter>("TfrxColumnFooter"), kindCheck<TfrxReportSummary>("TfrxReportSummary"),
        kindCheck<TfrxOverlay>("TfrxOverlay"), kindCheck<TfrxNullBand>("TfrxNullBand"),
        kindCheck<TfrxReportPage>("TfrxReportPage"), kindCheck<TfrxDMPPage>("TfrxDMPPage"),
        kindCheck<TfrxDialogPage>("TfrxDialogPage"),
    };
    QStringList seen;
    for (const platform::classlib::ClassInfo *info : platform::classlib::registeredClasses()) {
        if (!info->create() || !info->inheritsFrom(TfrxComponent::staticClassInfo()))
            continue;
        std::unique_ptr<platform::classlib::TObject> object(info->create()(nullptr));
        auto *component = dynamic_cast<TfrxComponent *>(object.get());
        ASSERT_NE(component, nullptr) << info->name();
        seen << QString::fromLatin1(info->name());
        for (const auto &[kind, agrees] : kinds)
            EXPECT_TRUE(agrees(component)) << info->name() << " as " << kind;
    }
    for (const char *name : {"TfrxMemoView", "TfrxDMPMemoView", "TfrxSubreport", "TfrxMasterData", "TfrxTestMemo"})
        EXPECT_TRUE(seen.contains(QLatin1String(name))) << name;
}

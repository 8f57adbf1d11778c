// The preview's logic without a window: page layout, zoom, page clamping,
// refresh pacing, text search over recorded pages, the window's buttons and
// right-click menu for a button set, zoom text and status texts.

#include "ReportTestClasses.h"

#include "platform/NumberFormat.h"
#include "platform/gdi/Canvas.h"
#include "platform/gdi/Metafile.h"
#include "script/ScriptLibrary.h"
#include "xmlreports/DrawText.h"
#include "xmlreports/PreviewLayout.h"
#include "xmlreports/PreviewPages.h"
#include "xmlreports/Report.h"
#include "xmlreports/Resources.h"

#include <gtest/gtest.h>

using namespace xmlreports;
namespace gdi = platform::gdi;

namespace {

// Builds a gdi::Rect from left, top, right and bottom so each expected bound fits on one line.
gdi::Rect R(int l, int t, int r, int b)
{
    return {l, t, r, b};
}

TEST(PreviewPageList, OneColumnStacksPagesTenApart)
{
    TfrxPageList list;
    list.AddPage(794, 1123);
    list.AddPage(600, 400);
    list.AddPage(794, 1123);
    // Pages stack in one column with a 10 pixel gap above each, so each top is the previous top
    // plus that page's height plus 10: 10, 1143 and 1553.
    EXPECT_EQ(list.Item(0).Top, 10);
    EXPECT_EQ(list.Item(1).Top, 10 + 1123 + 10);
    EXPECT_EQ(list.Item(2).Top, 10 + 1123 + 10 + 400 + 10);
    // The widest page plus one 10 pixel gap: 794 + 10.
    EXPECT_EQ(list.MaxWidth(), 804);
    // Each page centred on its own width; a narrow client puts it at 10.
    EXPECT_EQ(list.GetPageBounds(1, 1000, 1), R(200, 1143, 800, 1543));
    // At zoom 0.5 the page is 397 wide, so centring it in 500 gives 51.5, shown as 52. The top of
    // 10 halves to 5, and the bottom 5 + 561.5 rounds to 567. A client of 300, narrower than the
    // page, puts the left edge at 10.
    EXPECT_EQ(list.GetPageBounds(0, 500, 0.5), R(52, 5, 449, 567));
    EXPECT_EQ(list.GetPageBounds(0, 300, 1), R(10, 10, 804, 1133));
    int w = 0, h = 0;
    // The height runs from 0 to the last page's bottom, 1553 + 1123, and the width is MaxWidth at
    // zoom 1.
    list.GetMaxBounds(1, 1000, w, h);
    EXPECT_EQ(w, 804);
    EXPECT_EQ(h, 1553 + 1123);
}

TEST(PreviewPageList, TwoColumnsPairPagesUnderTheTallestOfTheRow)
{
    TfrxPageList list;
    list.ColumnCount = 2;
    list.AddPage(300, 500);
    list.AddPage(400, 200);
    list.AddPage(100, 100);
    // With two columns each odd index goes right of the page before it, on the same top.
    EXPECT_EQ(list.Item(1).Column, 1);
    EXPECT_EQ(list.Item(1).Top, 10);
    EXPECT_EQ(list.Item(2).Column, 0);
    // The next row starts 10 below the tallest page of the row above, here the first page at 500
    // high.
    EXPECT_EQ(list.Item(2).Top, 10 + 500 + 10);
    // Both widths and two gaps: 300 + 10 + 400 + 10.
    EXPECT_EQ(list.MaxWidth(), 720);
    // Row of 300 + 10 + 400 = 710 centred in 1000: left 145.
    EXPECT_EQ(list.GetPageBounds(0, 1000, 1), R(145, 10, 445, 510));
    // The right page starts after the left page and one gap: 145 + 300 + 10 = 455. A row holding
    // one page centres that page alone: (1000 - 100) / 2 = 450.
    EXPECT_EQ(list.GetPageBounds(1, 1000, 1), R(455, 10, 855, 210));
    EXPECT_EQ(list.GetPageBounds(2, 1000, 1), R(450, 520, 550, 620));
}

TEST(PreviewPageList, OutsideTheListIsAnA4SheetAndEmptyHasNoSize)
{
    TfrxPageList list;
    // Any index without a page takes the size 794 × 1123. Centred in 1000 it starts at 103. At
    // zoom 2 in a client of 100 it keeps left 10, and the top scales to 20 and the bottom to 20 +
    // 2246.
    EXPECT_EQ(list.GetPageBounds(0, 1000, 1), R(103, 10, 897, 1133));
    EXPECT_EQ(list.GetPageBounds(-1, 100, 2), R(10, 20, 1598, 2266));
    int w = 1, h = 1;
    // For an empty list GetMaxBounds writes zeros into both outputs rather than leaving the values
    // passed in.
    list.GetMaxBounds(1, 1000, w, h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(list.FindPage(500, true, 1), -1);
}

TEST(PreviewPageList, PageAtAnOffsetWithAndWithoutSlack)
{
    TfrxPageList list;
    for (int i = 0; i < 5; ++i)
        list.AddPage(500, 1000); // tops 10, 1020, 2030, 3040, 4050
    struct Case {
        int offset;
        bool exact;
        double zoom;
        // page is the expected index, -1 when the offset lies above the first page.
        int page;
    } cases[] = {
        {0, true, 1, -1}, {10, true, 1, 0},      {1019, true, 1, 0},  {1020, true, 1, 1},
        {830, true, 1, 0}, {830, false, 1, 1},   // a fifth of 1000 reaches page 1 from 820 on
        {819, false, 1, 0}, {100000, true, 1, 4}, {510, true, 0.5, 1}, {509, true, 0.5, 0},
    };
    // With exact set, a page covers its own top up to the next page's top. Without it, the next
    // page is taken a fifth of its height early, so offsets from 820 on pick page 1. Offsets are
    // compared at the zoom: at 0.5, page 1's top of 1020 becomes 510. Offsets past the last page
    // give the last index.
    for (const Case &c : cases)
        EXPECT_EQ(list.FindPage(c.offset, c.exact, c.zoom), c.page) << c.offset << " exact " << c.exact;
}

TEST(PreviewZoom, ModesClampsAndWheel)
{
    // Client 1000 × 800, workspace 1017 wide, page 794 × 1123.
    EXPECT_DOUBLE_EQ(ZoomForMode(zmWholePage, 1, 1000, 800, 1017, 794, 1123), 780.0 / 1123);
    EXPECT_DOUBLE_EQ(ZoomForMode(zmPageWidth, 1, 1000, 800, 1017, 794, 1123), 965.0 / 794);
    EXPECT_DOUBLE_EQ(ZoomForMode(zmManyPages, 1, 1000, 800, 1017, 794, 1123), 968.0 / 1588);
    // zmDefault leaves the given zoom as it is.
    EXPECT_DOUBLE_EQ(ZoomForMode(zmDefault, 1.7, 1000, 800, 1017, 794, 1123), 1.7);
    // A page of zero size also leaves the zoom unchanged, whatever the mode.
    EXPECT_DOUBLE_EQ(ZoomForMode(zmWholePage, 1.2, 1000, 800, 1017, 0, 0), 1.2);

    // The lower bound is 0.25; 40 passes through untouched.
    EXPECT_DOUBLE_EQ(ClampZoom(0.1), 0.25);
    EXPECT_DOUBLE_EQ(ClampZoom(40), 40);
    // One wheel notch of 120 moves the zoom by 0.1 either way. Zooming out stops at 0.3, so 0.35
    // falls to 0.3 and 0.3 stays.
    EXPECT_DOUBLE_EQ(WheelZoom(1, 120), 1.1);
    EXPECT_DOUBLE_EQ(WheelZoom(1, -120), 0.9);
    EXPECT_DOUBLE_EQ(WheelZoom(0.35, -120), 0.3);
    EXPECT_DOUBLE_EQ(WheelZoom(0.3, -120), 0.3);
}

TEST(PreviewNavigation, PageNumberStaysWithinThePages)
{
    struct Case {
        int number, count, result;
    } cases[] = {{0, 5, 1}, {-3, 5, 1}, {3, 5, 3}, {9, 5, 5}, {1, 0, 1}, {4, 0, 1}};
    // Numbers below 1 become 1, numbers above the count become the count, and a count of 0 gives
    // 1.
    for (const Case &c : cases)
        EXPECT_EQ(ClampPageNo(c.number, c.count), c.result) << c.number << " of " << c.count;

    TfrxPageList list;
    list.AddPage(794, 1123);
    list.AddPage(794, 1123);
    list.AddPage(794, 1123);
    // Page 3's top (10 + 2 × 1133) 10 pixels below the edge; with a top, the
    // page's 10 mm margin (37.7953 px) comes on top of it.
    EXPECT_EQ(PositionOfPage(list, 3, 0, 10, 1000, 1), 2266);
    EXPECT_EQ(PositionOfPage(list, 3, 200, 10, 1000, 1), 2266 + 238);
    // At zoom 2 both the page top and the margin offset double: 2276 × 2 − 10 + 238 × 2.
    EXPECT_EQ(PositionOfPage(list, 3, 200, 10, 1000, 2), 4552 - 10 + 476);
    // Page 9 of 3 lands on the last page, and page 0 gives position 0.
    EXPECT_EQ(PositionOfPage(list, 9, 0, 0, 1000, 1), 2266);
    EXPECT_EQ(PositionOfPage(list, 0, 0, 0, 1000, 1), 0);
}

TEST(PreviewBuilding, RefreshIntervalFromTheFirstPagesTime)
{
    struct Case {
        std::int64_t ms;
        int interval;
    } cases[] = {{0, 50}, {4, 50}, {5, 20}, {7, 20}, {9, 20}, {10, 5}, {400, 5}};
    for (const Case &c : cases) {
        // Each case uses a fresh pacer on a fake clock, so the first page's time is exactly c.ms.
        std::int64_t now = 1000;
        RefreshPacer pacer([&] { return now; });
        EXPECT_TRUE(pacer.Step(0));
        now += c.ms;
        EXPECT_TRUE(pacer.Step(1));
        // The first page's time picks the interval: under 5 ms gives 50, 5 to 9 ms gives 20, and
        // 10 ms or more gives 5.
        EXPECT_EQ(pacer.Interval(), c.interval) << c.ms << " ms";
        // Between refreshes the pacer answers false: a step one past the interval is skipped,
        // while three times the interval refreshes.
        EXPECT_FALSE(pacer.Step(c.interval + 1));
        EXPECT_TRUE(pacer.Step(c.interval * 3));
    }
}

// Three pages; each draws its texts one a line at a known place.
class RecordedPages : public TfrxPreviewPages {
public:
    explicit RecordedPages(TfrxReport *report) : TfrxPreviewPages(report) {}
    // One list of lines per page. PageCount and DrawPage both read it, so its size is the page
    // count.
    std::vector<QStringList> Texts;
    // Counts DrawPage calls, so tests can tell whether the search cache redrew a page.
    int Draws = 0;
    // Each character a record of its own.
    bool PerCharacter = false;
    // Each line laid out with its tags and drawn as a memo draws it.
    bool LaidOut = false;
    int PageCount() override { return static_cast<int>(Texts.size()); }
    // Every page reports 794 × 1123 whatever its index.
    void GetPageSize(int, int &width, int &height) override
    {
        width = 794;
        height = 1123;
    }
    // Draws line i at x 50 and y 100 + i × 300, so the second line sits at 400 and the fourth at
    // 1000. The scale and offset arguments are ignored.
    void DrawPage(int index, gdi::Canvas &canvas, double, double, double, double) override
    {
        ++Draws;
        const QStringList &lines = Texts[static_cast<size_t>(index)];
        canvas.setPen(gdi::Pen{}); // a pen record before the texts: records count, not texts
        for (int i = 0; i < lines.size(); ++i) {
            if (LaidOut) {
                // Laid-out lines go through TfrxDrawText between Lock and Unlock, in a box 20 high
                // whose top is 10 above the plain text's y. Tags in a line can then split it into
                // runs.
                TfrxDrawText drawer;
                drawer.Lock();
                platform::classlib::TFont font;
                font.SetName(QStringLiteral("Arial"));
                font.SetSize(10);
                drawer.SetFont(font);
                drawer.SetOptions(false, true, false, false, true, 0);
                drawer.SetGaps(0, 0, 0);
                drawer.SetDimensions(1, 1, QRectF(0, 0, 700, 20), gdi::Rect{50, 90 + i * 300, 750, 110 + i * 300});
                drawer.SetText({lines[i]});
                drawer.DrawText(canvas, haLeft, vaTop);
                drawer.Unlock();
                continue;
            }
            if (!PerCharacter) {
                canvas.textOut(50, 100 + i * 300, lines[i]);
                continue;
            }
            // Per-character drawing skips spaces but still advances x by each character's extent.
            // That leaves a gap the search must read as a space.
            int x = 50;
            for (const QChar c : lines[i]) {
                if (c != u' ')
                    canvas.textOut(x, 100 + i * 300, QString(c));
                x += canvas.textExtent(QString(c)).cx;
            }
        }
    }
};

struct SearchFixture : ::testing::Test {
    void SetUp() override
    {
        // Ignoring case, page 0 holds two matches for "Total", at y 400 and y 1000. Page 1 holds
        // none, and page 2 holds one.
        pages.Texts = {{QStringLiteral("Заголовок"), QStringLiteral("Total: 10"), QStringLiteral("рядок"),
                        QStringLiteral("TOTAL 20")},
                       {QStringLiteral("нічого")},
                       {QStringLiteral("Grand total")}};
        state.Text = QStringLiteral("Total");
    }
    xmltest::TestLibrary lib;
    // report must be declared after lib, and pages after report, since each member is built from
    // the one before it.
    TfrxReport report{lib};
    RecordedPages pages{&report};
    // Keeps recorded pages between searches, so each page is drawn once.
    PageTextCache cache;
    PreviewSearchState state;
};

TEST_F(SearchFixture, FindsEachOccurrenceThenGoesOnToTheNextPages)
{
    // The first match is "Total: 10", the second line, drawn at y 400.
    ASSERT_TRUE(FindNextText(pages, cache, state));
    EXPECT_EQ(state.Page, 0);
    // The record index of the first match; the next search must go past it on the same page.
    const int first = state.LastFoundRecord;
    EXPECT_EQ(state.Bounds.left, 50);
    EXPECT_LE(state.Bounds.top, 400);
    EXPECT_GE(state.Bounds.bottom, 400);

    ASSERT_TRUE(FindNextText(pages, cache, state)); // F3: the second on the page, upper-cased
    EXPECT_EQ(state.Page, 0);
    EXPECT_GT(state.LastFoundRecord, first);
    EXPECT_GE(state.Bounds.bottom, 1000);

    ASSERT_TRUE(FindNextText(pages, cache, state)); // F3: page 2 has none, page 3 has one
    EXPECT_EQ(state.Page, 2);

    const int drawsBefore = pages.Draws;
    EXPECT_FALSE(FindNextText(pages, cache, state)); // nothing more: no message, state kept
    // Found goes false, but Page stays at the last page searched.
    EXPECT_FALSE(state.Found);
    EXPECT_EQ(state.Page, 2);
    EXPECT_EQ(pages.Draws, drawsBefore); // the last page's records were kept
}

TEST_F(SearchFixture, CaseSensitiveAndEmptySearch)
{
    state.CaseSensitive = true;
    state.Text = QStringLiteral("TOTAL");
    // Case-sensitive, only "TOTAL 20" at y 1000 matches, and no other page has it.
    ASSERT_TRUE(FindNextText(pages, cache, state));
    EXPECT_GE(state.Bounds.bottom, 1000);
    EXPECT_FALSE(FindNextText(pages, cache, state));

    PreviewSearchState none;
    EXPECT_FALSE(FindNextText(pages, cache, none)); // F3 before any search
    // Three draws in all: the searches above recorded each page once, and the empty text drew
    // nothing.
    EXPECT_EQ(pages.Draws, 3);

    state.CaseSensitive = false;
    // Reset clears the earlier search's position; "рядок" lies on page 0, before where that search
    // stopped.
    state.Reset();
    state.Text = QStringLiteral("РЯДОК"); // Cyrillic upper-cased as the code page does
    EXPECT_TRUE(FindNextText(pages, cache, state));
}

TEST_F(SearchFixture, TextDrawnACharacterAtATimeIsFoundAsALine)
{
    pages.PerCharacter = true;
    // The pattern is lower-case, and this search ignores case.
    state.Text = QStringLiteral("total: 10"); // the space not drawn, read from the gap
    ASSERT_TRUE(FindNextText(pages, cache, state));
    EXPECT_EQ(state.Page, 0);
    EXPECT_EQ(state.Bounds.left, 50);
    // More than 40 wide, so the bounds cover the joined characters and not only the first one.
    EXPECT_GT(state.Bounds.width(), 40);
    state.Text = QStringLiteral("Total");
    ASSERT_TRUE(FindNextText(pages, cache, state)); // "TOTAL 20", further down
    EXPECT_GE(state.Bounds.bottom, 1000);
    ASSERT_TRUE(FindNextText(pages, cache, state));
    EXPECT_EQ(state.Page, 2);
}

TEST_F(SearchFixture, LaidOutTextIsFoundInItsRuns)
{
    pages.LaidOut = true;
    // Page 2 gets a tag, so its line draws as two runs in different looks.
    pages.Texts[2] = {QStringLiteral("<b>Grand</b> total")};
    // A line of one look is one record.
    gdi::Metafile picture;
    {
        gdi::MetafileCanvas canvas(picture);
        // Drawn straight into a metafile, outside the search, to count the text records a page
        // makes.
        pages.DrawPage(0, canvas, 1, 1, 0, 0);
    }
    int texts = 0;
    for (const gdi::RecordView &r : picture.records())
        texts += r.type == gdi::EMR_EXTTEXTOUTW;
    // Four lines of one look each give four text records on page 0.
    EXPECT_EQ(texts, 4);
    state.Text = QStringLiteral("total: 10");
    ASSERT_TRUE(FindNextText(pages, cache, state));
    EXPECT_EQ(state.Page, 0);
    EXPECT_EQ(state.Bounds.left, 50);
    // Two looks on a line: two records, found as the line they make.
    state.Reset();
    state.Text = QStringLiteral("grand total");
    ASSERT_TRUE(FindNextText(pages, cache, state));
    EXPECT_EQ(state.Page, 2);
    EXPECT_EQ(state.Bounds.left, 50);
}

TEST(PreviewSearch, FoundBoundsGoOnScreenAtTheZoom)
{
    struct Case {
        int left, top;
        gdi::Rect bounds;
        double zoom;
        gdi::Rect expected;
    } cases[] = {
        {0, 0, R(50, 40, 150, 60), 1.0, R(50, 40, 150, 60)},
        {30, 25, R(50, 40, 150, 60), 2.0, R(130, 105, 330, 145)},
        // Halves round away from zero, each edge on its own.
        {10, 20, R(1, 3, 5, 7), 0.5, R(11, 22, 13, 24)},
    };
    // Each edge is the offset plus bounds × zoom: at zoom 2, 30 + 50 × 2 = 130 and 25 + 40 × 2 =
    // 105. At 0.5, 10 + 1 × 0.5 = 10.5 rounds to 11.
    for (const Case &c : cases)
        EXPECT_EQ(FoundBoundsOnScreen(c.left, c.top, c.bounds, c.zoom), c.expected) << c.zoom;
}

TEST(PreviewSearch, FoundBoundsScrollIntoView)
{
    struct Case {
        gdi::Rect found;
        int h0, v0, h, v;
    } cases[] = {
        {R(100, 100, 200, 120), 0, 0, 0, 0},          // visible: nothing moves
        {R(100, 900, 200, 920), 0, 0, 0, 920 - 600 + 20}, // below
        {R(100, 100, 200, 120), 0, 500, 0, 120 - 600 + 20}, // above
        {R(900, 100, 990, 120), 0, 0, 990 - 800 + 20, 0}, // right of it
    };
    for (const Case &c : cases) {
        int h = c.h0, v = c.v0;
        // The client is 800 × 600. A rect out of view sets the scroll so that its bottom or right
        // edge sits 20 inside; for example, bottom 920 gives 920 − 600 + 20 = 340. A visible rect
        // leaves both positions unchanged.
        ScrollToFound(c.found, 800, 600, h, v);
        EXPECT_EQ(h, c.h);
        EXPECT_EQ(v, c.v);
    }
}

// Collects only the captions, so menus compare as plain string lists.
std::vector<QString> captions(const std::vector<PreviewMenuItem> &items)
{
    std::vector<QString> out;
    for (const PreviewMenuItem &item : items)
        out.push_back(item.Caption);
    return out;
}

TEST(PreviewButtons, ButtonSetsShowTheirButtonsAndDropLoneSeparators)
{
    // 4095 sets the low twelve bits.
    const int all = 4095;
    struct Case {
        int buttons;
        bool designer;
        std::vector<int> shown, hidden;
    } cases[] = {
        {all, false, {PrintB, Sep1, Zoom50B, Sep3, OutlineB, Sep2, HandToolB, NewPageB, Sep7, FirstB, Sep4, Sep6},
         {DesignerB, PdfB, EmailB}},
        {all, true, {DesignerB}, {PdfB}},
        {1 << pbPrint | 1 << pbNavigator, false, {PrintB, FirstB, LastB, Sep6},
         {OpenB, ExportB, Sep1, ZoomWholePageB, Sep3, FullScreenBtn, Sep2, Sep5, Sep7, NewPageB, DesignerB}},
        {1 << pbPageSetup, false, {PageSettingsB, Sep2}, {OutlineB, Sep6, FirstB, Sep4}},
        {1 << pbOutline, false, {OutlineB, Sep2}, {PageSettingsB}},
        {0, true, {frTBPanel1, CancelB}, {Sep2, Sep5, Sep7, Sep6, DesignerB}},
    };
    const TfrxResources texts; // the names need none
    for (const Case &c : cases) {
        // The result is indexed by control id. PdfB and EmailB stay hidden even with every bit
        // set, and DesignerB shows only when the designer flag is set.
        const std::vector<bool> v = VisiblePreviewControls(c.buttons, c.designer);
        for (int id : c.shown)
            EXPECT_TRUE(v[id]) << PreviewControl(texts, id).Name << " in set " << c.buttons;
        for (int id : c.hidden)
            EXPECT_FALSE(v[id]) << PreviewControl(texts, id).Name << " in set " << c.buttons;
    }
}

TEST(PreviewButtons, RightMenuForTwoButtonSets)
{
    script::ScriptLibrary scripts;
    XmlReportLibrary lib(scripts);
    LoadLibraryTexts(lib); // the hints are the library's texts
    const std::vector<PreviewMenuItem> exports{{QStringLiteral("Документ Word (табличний)..."), -1, 0, {}}};
    // The exports list becomes the submenu of the Export item, fourth in the menu.
    const auto all = RightMenuItems(lib.Resources, VisiblePreviewControls(4095, true), exports);
    EXPECT_EQ(captions(all),
              (std::vector<QString>{"Друк", "Відкрити", "Зберегти", "Експорт", "Знайти", "-", "Сторінка цілком",
                                    "По ширині", "100%", "Дві сторінки", "Full Screen"}));
    ASSERT_EQ(all[3].Items.size(), 1u);
    EXPECT_EQ(all[3].Control, ExportB);
    EXPECT_EQ(all[3].Items[0].Caption, QStringLiteral("Документ Word (табличний)..."));

    // Removed separators neither add a line nor end the list.
    const auto few = RightMenuItems(lib.Resources, VisiblePreviewControls(1 << pbSave | 1 << pbFind | 1 << pbOutline, false), {});
    EXPECT_EQ(captions(few), (std::vector<QString>{"Зберегти", "Знайти", "-"}));
}

TEST(PreviewZoomText, ParsingAndShowing)
{
    xmltest::TestLibrary lib;
    struct Case {
        const char *text;
        std::optional<double> zoom;
    } cases[] = {{"150", 1.5}, {"150%", 1.5}, {"1,5", 0.015}, {" 75 % ", 0.75}, {"12.5", 0.125}, {"%", {}}, {"", {}}};
    for (const Case &c : cases) {
        const auto z = ParseZoomText(QString::fromUtf8(c.text));
        ASSERT_EQ(z.has_value(), c.zoom.has_value()) << c.text;
        if (z) {
            EXPECT_DOUBLE_EQ(*z, *c.zoom) << c.text;
        }
    }
    EXPECT_THROW(ParseZoomText(QStringLiteral("abc")), platform::ConvertError);
    // The zoom shows as a whole percent with a % sign.
    EXPECT_EQ(ZoomText(1.5), QStringLiteral("150%"));
    EXPECT_EQ(ZoomText(0.6149), QStringLiteral("61%"));
    const QStringList items = ZoomBoxItems(lib.Resources);
    // Eight entries, including the page-width and whole-page texts at their fixed indices.
    ASSERT_EQ(items.size(), 8);
    EXPECT_EQ(items[kZoomItemPageWidth], lib.Resources.Get(QStringLiteral("zmPageWidth")));
    EXPECT_EQ(items[kZoomItemWholePage], lib.Resources.Get(QStringLiteral("zmWholePage")));

    EXPECT_EQ(PageStatusText(lib.Resources, false, 3, 12), QStringLiteral("Сторінка 3 з 12"));
    // During the first pass the status shows the clFirstPass text and only the page count.
    EXPECT_EQ(PageStatusText(lib.Resources, true, 3, 12), lib.Resources.Get(QStringLiteral("clFirstPass")) + " 12");
}

TEST(PreviewKeys, TableFollowsTheAllowedButtons)
{
    const int all = 4095;
    // With the second argument set, PageDown moves to the next page instead of scrolling down a
    // screen.
    EXPECT_EQ(PreviewKeyAction(Qt::Key_PageDown, true, all, false), PreviewKey::NextPage);
    EXPECT_EQ(PreviewKeyAction(Qt::Key_PageDown, false, all, false), PreviewKey::ScrollDownPage);
    EXPECT_EQ(PreviewKeyAction(Qt::Key_F3, false, all, false), PreviewKey::None);
    // F3 acts only when the last argument is set and pbFind is among the allowed buttons.
    EXPECT_EQ(PreviewKeyAction(Qt::Key_F3, false, all, true), PreviewKey::FindNext);
    EXPECT_EQ(PreviewKeyAction(Qt::Key_F3, false, all & ~(1 << pbFind), true), PreviewKey::None);
    EXPECT_EQ(PreviewKeyAction(Qt::Key_P, true, all, false), PreviewKey::Print);
    // Print needs pbPrint in the button set, and a plain S maps to nothing.
    EXPECT_EQ(PreviewKeyAction(Qt::Key_P, true, 0, false), PreviewKey::None);
    EXPECT_EQ(PreviewKeyAction(Qt::Key_S, false, all, false), PreviewKey::None);
}

} // namespace

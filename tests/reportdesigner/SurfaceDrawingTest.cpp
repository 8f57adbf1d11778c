// What the surface draws: the page with its grid and objects, each object
// never painted over by one lower in the list, and the marks and outlines
// that drawing twice wipes out again.

#include "DesignFixture.h"

#include "platform/gdi/Bitmap.h"
#include "reportdesigner/core/PagePainter.h"

#include <optional>

using namespace designtest;

namespace {

class SurfaceDrawing : public DesignFixture {
protected:
    // Pages are drawn with their margins turned off in every test of this fixture.
    SurfaceDrawing() { page().UseMargins = false; }
    // Limit and region go straight to PaintPage. With the default limit of 10000 and an empty
    // region, the tests treat the result as a whole repaint.
    QImage paint(gdi::Bitmap &bitmap, const SurfaceOptions &options, int limit = 10000,
                 const QRegion &region = QRegion())
    {
        PaintPage(bitmap.canvas(), page(), options, QSize(bitmap.width(), bitmap.height()), limit, region);
        // The image is copied so that later paints into the same bitmap leave the returned image
        // unchanged.
        return bitmap.image().copy();
    }
};

TEST_F(SurfaceDrawing, TheGridShowsDotsAtItsSteps)
{
    struct Case {
        int step;
        QPoint dot, blank;
    };
    // Each dot lies on multiples of the step and each blank does not. For step 4, 44 and 48 are
    // multiples while 45 is not. For step 8, 48 and 56 are while 44 is not. For step 18, 54 and 36
    // are while 48 is not.
    const Case cases[] = {{4, {44, 48}, {45, 48}}, {8, {48, 56}, {44, 56}}, {18, {54, 36}, {48, 36}}};
    for (const Case &k : cases) {
        gdi::Bitmap bitmap(120, 100);
        SurfaceOptions options;
        options.GridSize = k.step;
        const QImage image = paint(bitmap, options);
        // Alpha is masked off: a dot must be black and a blank white.
        EXPECT_EQ(image.pixel(k.dot) & 0xFFFFFF, 0u) << k.step;
        EXPECT_EQ(image.pixel(k.blank) & 0xFFFFFF, 0xFFFFFFu) << k.step;
        options.GridShow = false;
        EXPECT_EQ(paint(bitmap, options).pixel(k.dot) & 0xFFFFFF, 0xFFFFFFu) << k.step;
    }
}

TEST_F(SurfaceDrawing, AnObjectLowerInTheListNeverPaintsOverAHigherOne)
{
    // The lower object covers 10 to 50 and the upper one 30 to 70, so (40, 40) lies in both and
    // (20, 20) only in the lower.
    TfrView *lower = add(gtMemo, 10, 10, 40, 40);
    TfrView *upper = add(gtMemo, 30, 30, 40, 40);
    lower->FillColor = gdi::rgb(255, 0, 0);
    upper->FillColor = gdi::rgb(0, 0, 255);
    gdi::Bitmap bitmap(100, 100);
    SurfaceOptions options;
    options.GridShow = false;
    QImage image = paint(bitmap, options);
    EXPECT_EQ(image.pixel(40, 40) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(image.pixel(20, 20) & 0xFFFFFF, 0xFF0000u);
    // Only the lower one is repainted, over both: the upper one stays.
    lower->FillColor = gdi::rgb(0, 255, 0);
    // Limit 0 with a region covering the whole bitmap is the partial repaint described above.
    image = paint(bitmap, options, 0, QRegion(0, 0, 100, 100));
    EXPECT_EQ(image.pixel(40, 40) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(image.pixel(20, 20) & 0xFFFFFF, 0x00FF00u);
}

TEST_F(SurfaceDrawing, MarksAndOutlinesDrawnTwiceLeaveThePageAsItWas)
{
    add(gtMemo, 10, 10, 40, 30)->FillColor = gdi::rgb(200, 220, 0);
    add(gtLine, 60, 10, 0, 50);
    add(gtMemo, 20, 60, 60, 1);
    gdi::Bitmap bitmap(120, 100);
    SurfaceOptions options;
    const QImage page = paint(bitmap, options);
    DesignController &c = start();
    c.SelectAll();
    Overlay overlay = c.SelectionMarks();
    ASSERT_FALSE(overlay.empty());
    // this-> is needed because the local image named page hides the fixture's page().
    for (auto &o : this->page().Objects)
        overlay.push_back(OverlayItem{OverlayItem::Outline, {}, {},
                                      gdi::Rect{o->Left, o->Top, o->Left + o->Width + 1, o->Top + o->Height + 1},
                                      kOutlineColor, 1});
    overlay.push_back(OverlayItem{OverlayItem::InvertedLine, {5, 90}, {100, 90}, {}, 0, 2});
    DrawOverlay(bitmap.canvas(), overlay);
    const QImage marked = bitmap.image().copy();
    EXPECT_NE(marked, page);
    // The corner object's mark (5 x 5 around its bottom-right corner 80, 61)
    // is drawn in its own colour.
    EXPECT_EQ(marked.pixel(82, 63) & 0xFFFFFF, (page.pixel(82, 63) ^ 0x008080) & 0xFFFFFF);
    DrawOverlay(bitmap.canvas(), overlay);
    // Drawing the same overlay a second time must restore the bitmap pixel for pixel.
    EXPECT_EQ(bitmap.image(), page);
}

// What the controller repaints after a change leaves the surface as a whole
// repaint paints it: the window's back buffer is kept up to date this way.
class PartialRepaint : public SurfaceDrawing {
protected:
    void SetUp() override
    {
        // Objects[0] is the page header band, with Title and Date on it; Field sits on the master
        // data band, and the line runs below both.
        addBand(reports::btPageHeader, 20, 40);
        add(gtMemo, 20, 30, 120, 20, "Title")->FrameTyp = 15;
        add(gtMemo, 200, 30, 80, 20, "Date");
        addBand(reports::btMasterData, 90, 24);
        add(gtMemo, 20, 92, 100, 18, "Field")->FillColor = gdi::rgb(200, 220, 255);
        add(gtLine, 20, 150, 300, 0);
        // The bands as a band draws itself: across the page.
        for (const auto &v : page().Objects)
            if (v->ObjectType == gtBand)
                v->Width = page().PaperWidthUnits();
        DesignController &c = start();
        c.Options().GridAlign = false;
        const QSize size = c.SurfaceSize();
        buffer = std::make_unique<gdi::Bitmap>(size.width(), size.height());
        // A first whole paint makes the buffer start out equal to a whole repaint.
        repaint(10000, QRegion());
        // From here on, every repaint the controller asks the host for is painted into the buffer.
        host.onRepaint = [this](int limit, const QRegion &region) { repaint(limit, region); };
    }
    void repaint(int limit, const QRegion &region)
    {
        paint(*buffer, controller->Options(), limit, region);
        // The objects keep the canvas they drew on: it goes with the call.
        for (const auto &v : page().Objects)
            v->Canvas = nullptr;
    }
    // The first pixel where the buffer differs from a whole repaint.
    std::optional<QPoint> firstDifference()
    {
        gdi::Bitmap whole(buffer->width(), buffer->height());
        const QImage expected = paint(whole, controller->Options());
        // This clears the canvas that the objects kept from this paint, in the same way as
        // repaint().
        for (const auto &v : page().Objects)
            v->Canvas = nullptr;
        const QImage &got = buffer->image();
        for (int y = 0; y < got.height(); ++y)
            for (int x = 0; x < got.width(); ++x)
                if (got.pixel(x, y) != expected.pixel(x, y))
                    return QPoint(x, y);
        return std::nullopt;
    }
    std::unique_ptr<gdi::Bitmap> buffer;
};

TEST_F(PartialRepaint, ABandNarrowerThanThePageIsPaintedAcrossIt)
{
    // Narrows the page header band to 300, less than the page width.
    page().Objects[0]->Width = 300;
    repaint(10000, QRegion());
    const std::optional<QPoint> at = firstDifference();
    // The message, and with it at->, is evaluated only when the expectation fails, which is
    // exactly when at holds a point.
    EXPECT_FALSE(at) << "at " << at->x() << ", " << at->y();
}

TEST_F(PartialRepaint, AnInsertedBandIsPaintedWhole)
{
    const int types[] = {reports::btMasterData, reports::btPageFooter, reports::btOverlay};
    int top = 180;
    for (int type : types) {
        // Answers the band-type question that the band tool asks, so each drag inserts a band of
        // this type.
        host.bandAnswer = type;
        controller->ChooseTool(ToolBand);
        // The drags run from the page's left edge at tops 180, 240 and 300, each one 30 high.
        drag({0, top}, {{300, top + 30}});
        // The new band is left as the only selected object.
        ASSERT_EQ(controller->SelectedCount(), 1) << type;
        const std::optional<QPoint> at = firstDifference();
        EXPECT_FALSE(at) << "band type " << type << " at " << at->x() << ", " << at->y();
        top += 60;
    }
}

TEST_F(PartialRepaint, AMovedOrResizedObjectLeavesNoTraces)
{
    struct Case {
        const char *what;
        QPoint select, from, to;
    };
    // The points fall on the objects: (120, 110) is Field's bottom-right corner, (250, 40) lies
    // inside Date, (400, 100) is on the master data band clear of its objects, and (100, 150) is
    // on the line. The cases share one page, so each starts where the previous case left the
    // objects.
    const Case cases[] = {
        {"resize a text", {60, 100}, {120, 110}, {170, 135}},
        {"move a text", {250, 40}, {250, 40}, {263, 125}},
        {"move a band", {400, 100}, {400, 100}, {400, 260}},
        {"move a line", {100, 150}, {100, 150}, {140, 70}},
    };
    for (const Case &k : cases) {
        // A drag with no moves is a plain click that selects the object under the point.
        drag(k.select, {});
        ASSERT_EQ(controller->SelectedCount(), 1) << k.what;
        // Drags from the point through a small first step of (2, 2) to the end point.
        drag(k.from, {k.from + QPoint(2, 2), k.to});
        const std::optional<QPoint> at = firstDifference();
        EXPECT_FALSE(at) << k.what << " at " << at->x() << ", " << at->y();
    }
}

TEST_F(SurfaceDrawing, LayoutPlacesThePageInItsScrollArea)
{
    SurfaceOptions o;
    struct Case {
        int position, client;
        bool unlimited;
        int left, height;
    };
    const Case cases[] = {{5, 1000, false, 100, 1000}, {3, 1000, false, 10, 1000}, {4, 1000, false, 189, 1000},
                          {5, 805, false, 10, 1000},  {5, 1000, true, 100, 3000}};
    for (const Case &k : cases) {
        o.PagePosition = k.position;
        o.UnlimitedHeight = k.unlimited;
        // The expectations give the layout. Top is always 10, and VertRange is the height plus 10
        // on each side. HorzRange is left + 800 − 17 + 10; in the first case that is 893, and
        // VertRange is 1020. Unlimited height makes the height 3000 where it would be 1000.
        const SurfaceLayout l = LayOutSurface(800, 1000, k.client, 17, o);
        EXPECT_EQ(l.Left, k.left) << k.position << " " << k.client;
        EXPECT_EQ(l.Top, 10);
        EXPECT_EQ(l.Height, k.height);
        EXPECT_EQ(l.VertRange, 10 + k.height + 10);
        EXPECT_EQ(l.HorzRange, k.left + 800 - 17 + 10);
    }
}

} // namespace

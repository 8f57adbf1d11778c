// What the surface draws: the page with its grid and objects, each object
// never painted over by one lower in the list, and the marks and outlines
// that drawing twice wipes out again.

#include "DesignFixture.h"

#include "platform/gdi/Bitmap.h"
#include "reportdesigner/core/PagePainter.h"

using namespace designtest;

namespace {

class SurfaceDrawing : public DesignFixture {
protected:
    SurfaceDrawing() { page().UseMargins = false; }
    QImage paint(gdi::Bitmap &bitmap, const SurfaceOptions &options, int limit = 10000,
                 const QRegion &region = QRegion())
    {
        PaintPage(bitmap.canvas(), page(), options, QSize(bitmap.width(), bitmap.height()), limit, region);
        return bitmap.image().copy();
    }
};

TEST_F(SurfaceDrawing, TheGridShowsDotsAtItsSteps)
{
    struct Case {
        int step;
        QPoint dot, blank;
    };
    const Case cases[] = {{4, {44, 48}, {45, 48}}, {8, {48, 56}, {44, 56}}, {18, {54, 36}, {48, 36}}};
    for (const Case &k : cases) {
        gdi::Bitmap bitmap(120, 100);
        SurfaceOptions options;
        options.GridSize = k.step;
        const QImage image = paint(bitmap, options);
        EXPECT_EQ(image.pixel(k.dot) & 0xFFFFFF, 0u) << k.step;
        EXPECT_EQ(image.pixel(k.blank) & 0xFFFFFF, 0xFFFFFFu) << k.step;
        options.GridShow = false;
        EXPECT_EQ(paint(bitmap, options).pixel(k.dot) & 0xFFFFFF, 0xFFFFFFu) << k.step;
    }
}

TEST_F(SurfaceDrawing, AnObjectLowerInTheListNeverPaintsOverAHigherOne)
{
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
    EXPECT_EQ(bitmap.image(), page);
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
        const SurfaceLayout l = LayOutSurface(800, 1000, k.client, 17, o);
        EXPECT_EQ(l.Left, k.left) << k.position << " " << k.client;
        EXPECT_EQ(l.Top, 10);
        EXPECT_EQ(l.Height, k.height);
        EXPECT_EQ(l.VertRange, 10 + k.height + 10);
        EXPECT_EQ(l.HorzRange, k.left + 800 - 17 + 10);
    }
}

} // namespace

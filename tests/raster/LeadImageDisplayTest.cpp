// The shown imaging control without a window: the zoom of the size modes,
// scroll ranges with the bars' shift counts, scrolling by bar, wheel and
// keys, the destination setters, point conversion and painting.

#include "raster/LeadImageDisplay.h"

#include "platform/imaging/ImagingErrors.h"
#include "support/TestFiles.h"
#include "support/TestPictures.h"
#include "Raised.h"

#include <QPainter>

#include <gtest/gtest.h>

using namespace raster;
namespace img = platform::imaging;

namespace {

// Loads a picture into a control of the given client size.
void show(TLEADImageDisplay &c, const QImage &picture, QSize client)
{
    // The folder and counter are static, so every call in the run writes its own file, p1.png,
    // p2.png and so on, into one folder that lasts for the whole run.
    static testsupport::TempFolder folder;
    static int n = 0;
    const QString file = folder.file(QStringLiteral("p%1.png").arg(++n));
    ASSERT_TRUE(picture.save(file));
    // The client size is set before Load, which then shows the picture in that client.
    c.SetClientSize(client);
    ASSERT_EQ(c.Load(file, 0, 0, 1), img::SUCCESS);
}

// Only the size of these pictures matters, since the grey fill is uniform.
QImage filled(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::gray);
    return image;
}

} // namespace

TEST(LeadImageDisplay, ZoomedSizeRule)
{
    struct Case {
        int side;
        double zoom;
        int expected;
    } cases[] = {{100, 2.0, 200}, {100, 2.5, 250}, {100, 0.25, 25}, {100, 0, 1}, {100, -1, 50}, {90, -2, 30}, {7, 0.5, 4}};
    for (const Case &c : cases)
        EXPECT_EQ(zoomedSize(c.side, c.zoom), c.expected) << c.side << " at " << c.zoom;
}

TEST(LeadImageDisplay, SizeModesFitA400By200PictureInA100By100Client)
{
    struct Case {
        TPaintSizeMode mode;
        QSize dst;
        double zoomX, zoomY;
        int zoomFactor;
    } cases[] = {
        {smNormal, {400, 200}, 1, 1, 100},
        {smStretch, {100, 100}, 0.25, 0.5, 25},
        {smFitSides, {100, 50}, 0.25, 0.25, 25},
        {smFit, {100, 50}, 0.25, 0.25, 25},
    };
    // Normal keeps 400 × 200. Stretch fills the client with zooms 0.25 and 0.5, and
    // PaintZoomFactor reads 25. Both fit modes use the smaller zoom, 0.25, on both axes, giving
    // 100 × 50. The horizontal range is the destination width beyond the client: 300 in normal
    // mode and 0 in the others.
    for (const Case &k : cases) {
        TLEADImageDisplay c;
        show(c, filled(400, 200), QSize(100, 100));
        c.SetPaintSizeMode(k.mode);
        EXPECT_EQ(c.Dst().size(), k.dst) << k.mode;
        EXPECT_DOUBLE_EQ(c.ZoomX(), k.zoomX) << k.mode;
        EXPECT_DOUBLE_EQ(c.ZoomY(), k.zoomY) << k.mode;
        EXPECT_EQ(c.Property(QStringLiteral("PaintZoomFactor")).toInt(), k.zoomFactor) << k.mode;
        EXPECT_EQ(c.HScrollMax(), std::max(0, k.dst.width() - 100)) << k.mode;
    }
}

TEST(LeadImageDisplay, PaintZoomFactorSwitchesToZoomModeAndRefusesNegatives)
{
    TLEADImageDisplay c;
    show(c, filled(40, 20), QSize(100, 100));
    // Setting the factor alone switches to smZoom, and 250 percent of 40 × 20 is 100 × 50.
    c.SetProperty(QStringLiteral("PaintZoomFactor"), 250);
    EXPECT_EQ(c.PaintSizeMode(), smZoom);
    EXPECT_EQ(c.Dst().size(), QSize(100, 50));
    EXPECT_EQ(c.Property(QStringLiteral("PaintZoomFactor")).toInt(), 250);
    // A new picture keeps the zoom.
    show(c, filled(10, 10), QSize(100, 100));
    // The kept 250 percent of 10 × 10 is 25 × 25.
    EXPECT_EQ(c.Dst().size(), QSize(25, 25));

    // raised runs the call and returns the message and code it raised. The value -1 is refused
    // with ERROR_INV_PARAMETER, LastError keeps that code, and the factor stays 250.
    const auto [message, code] = raised([&] { c.SetPaintZoomFactor(-1); });
    EXPECT_EQ(message, QStringLiteral(" \nPaintZoomFactor: Invalid value passed."));
    EXPECT_EQ(code, img::ERROR_INV_PARAMETER);
    EXPECT_EQ(c.LastError, img::ERROR_INV_PARAMETER);
    EXPECT_EQ(c.Property(QStringLiteral("PaintZoomFactor")).toInt(), 250);

    // Zoom 0 shows one pixel, never divides by it.
    c.SetPaintZoomFactor(0);
    EXPECT_EQ(c.Dst().size(), QSize(1, 1));
}

TEST(LeadImageDisplay, WidePictureGetsAShiftCountAndTheThumbScalesBack)
{
    TLEADImageDisplay c;
    // 100000 − 300 leaves a range of 99700 pixels. A shift of 1 would still put 49850 on the bar;
    // a shift of 2 puts 99700 >> 2 = 24925.
    show(c, filled(100000, 20), QSize(300, 100));
    EXPECT_EQ(c.HScrollMax(), 99700);
    EXPECT_EQ(c.HScrollBar().shift, 2);
    EXPECT_EQ(c.HScrollBar().maximum, 24925);
    EXPECT_EQ(c.HScrollBar().page, 10000);
    // Twenty rows fit inside the 100-row client, so the vertical bar gets neither a range nor a
    // shift.
    EXPECT_EQ(c.VScrollBar().shift, 0);
    EXPECT_EQ(c.VScrollMax(), 0);

    // A thumb position on the bar is shifted back to pixels, 100 << 2 = 400, while the bar itself
    // keeps 100.
    c.ScrollMessage(Qt::Horizontal, SB_THUMBTRACK, 100);
    EXPECT_EQ(c.HScrollPos(), 400);
    EXPECT_EQ(c.DstLeft(), -400);
    EXPECT_EQ(c.HScrollBar().position, 100);

    // Another update keeps the range in pixels: the end stays reachable.
    c.UpdateScrollRanges();
    c.UpdateScrollRanges();
    // After two updates the range is still 99700 pixels, so SB_BOTTOM reaches the last column.
    EXPECT_EQ(c.HScrollMax(), 99700);
    c.ScrollMessage(Qt::Horizontal, SB_BOTTOM);
    EXPECT_EQ(c.HScrollPos(), 99700);
    // At the end, −99700 + 100000 = 300, so the picture's right edge meets the client's right
    // edge.
    EXPECT_EQ(c.DstLeft() + c.DstWidth(), 300);
    // Paging down at the end stays clamped to the maximum.
    c.ScrollMessage(Qt::Horizontal, SB_PAGEDOWN);
    EXPECT_EQ(c.HScrollPos(), 99700);
    c.ScrollMessage(Qt::Horizontal, SB_TOP);
    EXPECT_EQ(c.HScrollPos(), 0);
}

TEST(LeadImageDisplay, BarsWheelAndKeysMoveByTheirSteps)
{
    TLEADImageDisplay c;
    // A 1000 × 1000 picture in a 100 × 100 client gives 900 of range on each axis.
    show(c, filled(1000, 1000), QSize(100, 100));
    int before = 0, after = 0;
    // Both scroll events are counted to check that each message raises them.
    c.OnBeforeScroll = [&](TLEADImage &) { ++before; };
    c.OnScroll = [&](TLEADImage &) { ++after; };
    c.ScrollMessage(Qt::Vertical, SB_THUMBTRACK, 300);
    ASSERT_EQ(c.VScrollPos(), 300);
    struct Step {
        const char *what;
        std::function<void()> act;
        int h, v;
    } steps[] = {
        {"wheel forward", [&] { c.MouseWheel(true, false); }, 0, 200},
        {"wheel back", [&] { c.MouseWheel(false, false); }, 0, 300},
        {"shift wheel forward", [&] { c.MouseWheel(true, true); }, 100, 300},
        {"shift wheel back", [&] { c.MouseWheel(false, true); }, 0, 300},
        {"wheel with a button down", [&] { c.MouseWheel(true, false, true); }, 0, 300},
        {"down arrow", [&] { c.KeyDown(Qt::Key_Down); }, 0, 302},
        {"right arrow", [&] { c.KeyDown(Qt::Key_Right); }, 1, 302},
        {"page up", [&] { c.KeyDown(Qt::Key_PageUp); }, 1, 202},
        {"line up past the top", [&] { c.ScrollMessage(Qt::Vertical, SB_THUMBTRACK, 1); c.ScrollMessage(Qt::Vertical, SB_LINEUP); c.ScrollMessage(Qt::Vertical, SB_LINEUP); }, 1, 0},
    };
    // A wheel notch moves 100 pixels, vertically or with Shift horizontally, and nothing while a
    // button is held. The down arrow moves 2 and the right arrow 1, and page up moves 100. Two
    // line-ups from 1 stop at 0. The destination's offset is always the position with its sign
    // turned.
    for (const Step &s : steps) {
        s.act();
        EXPECT_EQ(c.HScrollPos(), s.h) << s.what;
        EXPECT_EQ(c.VScrollPos(), s.v) << s.what;
        EXPECT_EQ(c.DstLeft(), -s.h) << s.what;
        EXPECT_EQ(c.DstTop(), -s.v) << s.what;
    }
    EXPECT_GT(before, 0);
    EXPECT_GT(after, before); // every message tells it scrolled, moved or not

    // With EnableScroll off, a key leaves the position at 0, where the last step put it.
    c.SetProperty(QStringLiteral("EnableScroll"), false);
    c.KeyDown(Qt::Key_Down);
    EXPECT_EQ(c.VScrollPos(), 0);
}

TEST(LeadImageDisplay, DestinationSettersAndScrollSteps)
{
    TLEADImageDisplay c;
    show(c, filled(1000, 1000), QSize(100, 100));
    c.SetDstLeft(5); // a positive left is not a scroll position
    // A left of 5 therefore lands at 0, the nearest valid scroll position.
    EXPECT_EQ(c.DstLeft(), 0);
    EXPECT_EQ(c.HScrollPos(), 0);
    c.SetDstLeft(-30);
    EXPECT_EQ(c.HScrollPos(), 30);
    EXPECT_EQ(c.DstLeft(), -30);

    // A step of 0 is refused with a message, the step stays at 10, and the position stays at 30.
    const auto [message, code] = raised([&] { c.SetProperty(QStringLiteral("HScrollStep"), 0); });
    EXPECT_EQ(message, QStringLiteral(" \nHScrollStep: Scroll step out of range."));
    EXPECT_EQ(c.Property(QStringLiteral("HScrollStep")).toInt(), 10);
    EXPECT_EQ(c.HScrollPos(), 30);
    // A vertical step of 4 is accepted, and afterwards the test expects the horizontal position
    // back at 0.
    c.SetProperty(QStringLiteral("VScrollStep"), 4);
    EXPECT_EQ(c.Property(QStringLiteral("VScrollStep")).toInt(), 4);
    EXPECT_EQ(c.HScrollPos(), 0);

    // Without AutoScroll the left is stored as given.
    c.SetProperty(QStringLiteral("AutoScroll"), false);
    c.SetDstLeft(7);
    EXPECT_EQ(c.DstLeft(), 7);

    // A width sets the zoom of its axis.
    c.SetDstWidth(500);
    // Showing 1000 pixels across 500 is a horizontal zoom of 0.5.
    EXPECT_DOUBLE_EQ(c.ZoomX(), 0.5);
    EXPECT_EQ(c.DstWidth(), 500);

    // Turning Transparent on after AutoScroll leaves AutoScroll reading false.
    c.SetProperty(QStringLiteral("AutoScroll"), true);
    c.SetProperty(QStringLiteral("Transparent"), true);
    EXPECT_FALSE(c.Property(QStringLiteral("AutoScroll")).toBool());
}

TEST(LeadImageDisplay, DestinationClipFollowsTheDestination)
{
    TLEADImageDisplay c;
    show(c, filled(200, 200), QSize(100, 100));
    // Until a clip is set, the clip is the whole destination.
    EXPECT_EQ(c.DstClip(), c.Dst());
    c.SetDstClipRect(10, 20, 30, 40);
    EXPECT_EQ(c.DstClip(), QRect(10, 20, 30, 40));
    // Scrolling moves the clip with the destination.
    c.ScrollMessage(Qt::Horizontal, SB_THUMBTRACK, 25);
    // After scrolling by 25 the clip's left reads -25, which is the destination's new left.
    EXPECT_EQ(c.DstClip().left(), -25);
    // A refit makes it the destination again.
    c.SetPaintSizeMode(smFit);
    // Fitting 200 × 200 into 100 × 100 puts the destination at the origin, and the clip follows
    // it.
    EXPECT_EQ(c.DstClip(), c.Dst());
    EXPECT_EQ(c.Dst(), QRect(0, 0, 100, 100));
}

TEST(LeadImageDisplay, CentredPictureAndPointConversion)
{
    TLEADImageDisplay c;
    // Centring is turned on before the picture is loaded.
    c.SetProperty(QStringLiteral("CenterImage"), true);
    show(c, filled(10, 20), QSize(101, 100));
    // (101 − 10) / 2 = 45.5 is placed at 45, and (100 − 20) / 2 = 40. The shown rectangle keeps
    // the picture's own size.
    EXPECT_EQ(c.ShownRect(), QRect(45, 40, 10, 20));
    EXPECT_EQ(c.ClientToImage(QPoint(45, 40)), QPoint(0, 0));
    // The last client pixel covering the picture maps to the picture's last pixel, (9, 19).
    EXPECT_EQ(c.ClientToImage(QPoint(54, 59)), QPoint(9, 19));

    TLEADImageDisplay z;
    // The frame moves the client origin in by 2 pixels.
    z.SetProperty(QStringLiteral("FrameThickness"), 2);
    show(z, filled(100, 100), QSize(50, 50));
    z.SetPaintZoomFactor(200);
    z.ScrollMessage(Qt::Horizontal, SB_THUMBTRACK, 20);
    // A client point loses the frame, gains the scroll and is divided by the zoom of 2: (2 − 2 +
    // 20) / 2 = 10. For (7, 9), (5 + 20) / 2 = 12.5 and 7 / 2 = 3.5 truncate to 12 and 3.
    EXPECT_EQ(z.ClientToImage(QPoint(2, 2)), QPoint(10, 0));
    EXPECT_EQ(z.ClientToImage(QPoint(7, 9)), QPoint(12, 3));
}

TEST(LeadImageDisplay, PaintsTheScrolledZoomedPicture)
{
    // Four quadrants of 10 x 10 pixels.
    QImage picture(20, 20, QImage::Format_RGB32);
    // The quadrant index is (y / 10) * 2 + x / 10, so red is top left, green top right, blue
    // bottom left and yellow bottom right.
    const QRgb colours[4] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 0)};
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            picture.setPixel(x, y, colours[(y / 10) * 2 + x / 10]);
    TLEADImageDisplay c;
    // No quadrant uses this background colour, so pixels the picture leaves uncovered can be told
    // apart.
    c.SetProperty(QStringLiteral("BackColor"), QVariant::fromValue(qRgb(1, 2, 3)));
    show(c, picture, QSize(30, 30));
    c.SetPaintZoomFactor(200);
    // At 200 percent the picture is 40 × 40, so both ranges are 40 − 30 = 10, and the thumb at 15
    // is clamped to 10.
    c.ScrollMessage(Qt::Horizontal, SB_THUMBTRACK, 15);
    c.ScrollMessage(Qt::Vertical, SB_THUMBTRACK, 10);
    ASSERT_EQ(c.HScrollPos(), 10);
    ASSERT_EQ(c.VScrollPos(), 10);
    QImage out(30, 30, QImage::Format_RGB32);
    out.fill(Qt::black);
    QPainter p(&out);
    c.Paint(p, out.rect());
    p.end();
    for (int y = 0; y < 30; y += 3)
        for (int x = 0; x < 30; x += 3) {
            // Client point (x, y) shows image pixel ((x + 10) / 2, (y + 10) / 2). Sampling every
            // third pixel reaches all four quadrants.
            const int ix = (x + 10) / 2, iy = (y + 10) / 2;
            EXPECT_EQ(out.pixel(x, y), colours[(iy / 10) * 2 + ix / 10]) << x << "," << y;
        }

    // Zoomed out the rest of the client takes the background colour.
    c.SetPaintZoomFactor(50);
    out.fill(Qt::black);
    QPainter q(&out);
    c.Paint(q, out.rect());
    q.end();
    // At 50 percent the picture is 10 × 10 in the top left. Client (2, 2) shows image (4, 4),
    // which is red, and (7, 2) shows (14, 4), which is green.
    EXPECT_EQ(out.pixel(2, 2), colours[0]);
    EXPECT_EQ(out.pixel(7, 2), colours[1]);
    // Points beyond the 10 × 10 picture take the background colour.
    EXPECT_EQ(out.pixel(12, 12), qRgb(1, 2, 3));
    EXPECT_EQ(out.pixel(29, 29), qRgb(1, 2, 3));
}

TEST(LeadImageDisplay, PaintsOnlyTheRegionWhenAsked)
{
    QImage picture(40, 40, QImage::Format_RGB32);
    picture.fill(qRgb(0, 128, 0));
    TLEADImageDisplay c;
    c.SetProperty(QStringLiteral("BackColor"), QVariant::fromValue(qRgb(9, 9, 9)));
    show(c, picture, QSize(40, 40));
    // With RegionTracking at 1, a left-button drag from (10, 10) to (20, 30) makes a 10 × 20
    // rectangle region.
    c.RegionTracking = 1;
    c.MouseDown(Qt::LeftButton, Qt::LeftButton, QPoint(10, 10));
    c.MouseMove(Qt::LeftButton, QPoint(20, 30));
    c.MouseUp(Qt::LeftButton, Qt::NoButton, QPoint(20, 30));
    ASSERT_EQ(c.GetRgnHandle(), QRegion(10, 10, 10, 20));
    // PaintRgnOnly limits the drawing to that region.
    c.SetProperty(QStringLiteral("PaintRgnOnly"), true);
    QImage out(40, 40, QImage::Format_RGB32);
    out.fill(qRgb(9, 9, 9));
    QPainter p(&out);
    c.Paint(p, out.rect());
    p.end();
    // (15, 20) lies inside the region, while (5, 5) and (25, 20) lie outside it and must keep 9,
    // 9, 9.
    EXPECT_EQ(out.pixel(15, 20), qRgb(0, 128, 0));
    EXPECT_EQ(out.pixel(5, 5), qRgb(9, 9, 9));
    EXPECT_EQ(out.pixel(25, 20), qRgb(9, 9, 9));
}

TEST(LeadImageDisplay, BitonalScalingKeepsTheLinesOfALineScanShownSmaller)
{
    // 400 × 300, black lines one pixel wide every 20 pixels, shown at a
    // tenth: 20 lines across, 15 down, each a column (row) dark from end
    // to end with black kept; a nearest-pixel painting loses them.
    const QImage scan = testsupport::lineGrid(400, 300, 20);
    using testsupport::darkLines;
    // btsFavorBlack must keep every line, while btsNormal only has to lose at least one.
    for (const TBitonalScaling mode : {btsFavorBlack, btsNormal}) {
        TLEADImageDisplay c;
        show(c, scan, QSize(60, 60));
        c.SetProperty(QStringLiteral("BitonalScaling"), int(mode));
        // 10 percent of 400 × 300 is 40 × 30, the rectangle counted below.
        c.SetPaintZoomFactor(10);
        QImage out(60, 60, QImage::Format_RGB32);
        out.fill(Qt::white);
        QPainter p(&out);
        c.Paint(p, out.rect());
        p.end();
        const QRect picture(0, 0, 40, 30);
        if (mode == btsFavorBlack) {
            // With true darkLines counts dark columns and with false dark rows, here 20 and 15.
            EXPECT_EQ(darkLines(out, picture, true), 20);
            EXPECT_EQ(darkLines(out, picture, false), 15);
        } else {
            EXPECT_LT(darkLines(out, picture, true), 20);
        }
    }
}

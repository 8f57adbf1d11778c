// The canvas on raster images: pen modes and raster operations against their
// truth tables, hatches, line and figure pixels, mapping modes, clipping and
// the back buffer.

#include "GdiTestSupport.h"

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/PainterCanvas.h"
#include "platform/gdi/RasterOps.h"
#include "platform/gdi/RecordingCanvas.h"

#include <gtest/gtest.h>

#include <functional>

using namespace platform::gdi;
using namespace gditest;

namespace {

// The pen modes' results on 24-bit values, written out as the platform defines them.
std::uint32_t expectedRop2(int rop, std::uint32_t p, std::uint32_t d)
{
    // The mask keeps results to 24 bits, because the complementing modes would otherwise set the
    // top byte. For example, R2_NOT on 0x123456 gives ~d = 0xFFEDCBA9, which the mask turns into
    // 0xEDCBA9, the value read back from the image after its alpha byte is masked off.
    const std::uint32_t m = 0xFFFFFF;
    switch (rop) {
    case R2_BLACK: return 0;
    case R2_NOTMERGEPEN: return ~(p | d) & m;
    case R2_MASKNOTPEN: return (~p & d) & m;
    case R2_NOTCOPYPEN: return ~p & m;
    case R2_MASKPENNOT: return (p & ~d) & m;
    case R2_NOT: return ~d & m;
    case R2_XORPEN: return (p ^ d) & m;
    case R2_NOTMASKPEN: return ~(p & d) & m;
    case R2_MASKPEN: return p & d;
    case R2_NOTXORPEN: return ~(p ^ d) & m;
    case R2_NOP: return d;
    case R2_MERGENOTPEN: return (~p | d) & m;
    case R2_COPYPEN: return p;
    case R2_MERGEPENNOT: return (p | ~d) & m;
    case R2_MERGEPEN: return p | d;
    case R2_WHITE: return m;
    // This value has bits above the 24-bit mask, so no masked pixel can equal it, and a mode
    // number outside the sixteen fails the comparison.
    default: return 0xDEADBEEF;
    }
}

// Destination colours in the image's 0x00RRGGBB form. Each one fills a 4-pixel band in
// destinationStrip and a band of source-width columns in the block-transfer test.
const std::uint32_t kDest[] = {0x000000, 0xFFFFFF, 0x123456, 0xA5C3F0, 0x0F0F0F, 0x808080};
// Pen colours, which also serve as the one-row source image of the block-transfer test.
const std::uint32_t kPens[] = {0x000000, 0xFFFFFF, 0x3C5AA5, 0xF00F81};

// A strip of destination colours, one per 4-pixel column band.
QImage destinationStrip()
{
    // Six bands of 4 pixels make 24 columns. The 12 rows leave room for the line on row 2, an
    // untouched row 4 and the fill over rows 6 to 9.
    QImage img(4 * std::size(kDest), 12, QImage::Format_RGB32);
    for (int x = 0; x < img.width(); ++x)
        for (int y = 0; y < img.height(); ++y)
            img.setPixel(x, y, 0xFF000000u | kDest[x / 4]);
    return img;
}

// Pixels are 0x00RRGGBB in the image; our colours are 0x00BBGGRR.
Color asColor(std::uint32_t rrggbb) { return fromPixel(0xFF000000u | rrggbb); }

} // namespace

// The boolean is passed to setExactPenModes, so each pen-mode check runs once with it off and once
// with it on.
class PenModes : public ::testing::TestWithParam<bool> {};

// Sixteen modes times four pens, each checked against all six destination colours on a line and on
// a fill.
TEST_P(PenModes, EverySixteenModeGivesItsTruthTableOnLinesAndFills)
{
    const bool exact = GetParam();
    // The loop assumes the mode constants run contiguously from R2_BLACK to R2_WHITE. A gap would
    // reach expectedRop2's default and fail.
    for (int rop = R2_BLACK; rop <= R2_WHITE; ++rop) {
        for (std::uint32_t pen : kPens) {
            // A fresh strip for every mode and pen, since most modes read the destination and
            // would compound over an earlier result.
            QImage img = destinationStrip();
            {
                // The block closes the canvas before any pixel is read, so all of its drawing has
                // reached img.
                PainterCanvas c(img, pinnedMetrics());
                c.setExactPenModes(exact);
                c.setRop2(rop);
                c.setPen(Pen{PS_SOLID, 1, asColor(pen)});
                c.moveTo(0, 2);
                c.lineTo(img.width(), 2);                 // a line over every destination colour
                c.setPen(Pen{PS_NULL, 1, 0});
                c.setBrush(Brush{BS_SOLID, asColor(pen), 0});
                // Without a pen the fill loses its far column and row. Here it covers x 0 to 23
                // and rows 6 to 9, so the right edge of width + 1 still reaches the image's last
                // column.
                c.rectangle(Rect{0, 6, img.width() + 1, 11}); // a fill without outline
            }
            for (size_t i = 0; i < std::size(kDest); ++i) {
                // Column 4i + 1 lies inside band i, clear of the band edges. For i = 2 that is x =
                // 9 in the band 8 to 11, whose destination is 0x123456.
                const int x = static_cast<int>(4 * i + 1);
                const std::uint32_t want = expectedRop2(rop, pen, kDest[i]);
                EXPECT_EQ(img.pixel(x, 2) & 0xFFFFFF, want)
                    << "line, mode " << rop << " pen " << std::hex << pen << " dest " << kDest[i] << (exact ? " exact" : "");
                EXPECT_EQ(img.pixel(x, 8) & 0xFFFFFF, want)
                    << "fill, mode " << rop << " pen " << std::hex << pen << " dest " << kDest[i] << (exact ? " exact" : "");
                // Untouched rows keep the destination.
                EXPECT_EQ(img.pixel(x, 4) & 0xFFFFFF, kDest[i]);
            }
        }
    }
}

// The false instance runs without exact pen modes and the true instance with them, over the same
// truth tables.
INSTANTIATE_TEST_SUITE_P(PainterAndPerPixel, PenModes, ::testing::Values(false, true));

// With a black pen, R2_NOTXORPEN gives ~(0 ^ d) = ~d. Two passes over the same pixels therefore
// give d again, for example white to black to white, even where the polyline crosses the
// rectangle's outline within one pass.
TEST(PenModes, XorOutlineDrawnTwiceRestoresThePicture)
{
    QImage img = whiteImage(60, 40);
    {
        PainterCanvas c(img, pinnedMetrics());
        c.setBrush(Brush{BS_SOLID, rgb(0, 128, 0), 0});
        c.rectangle(Rect{5, 5, 30, 30});
    }
    const QImage before = img.copy();
    {
        PainterCanvas c(img, pinnedMetrics());
        c.setRop2(R2_NOTXORPEN);
        c.setBrush(Brush{BS_NULL, 0, 0});
        c.setPen(Pen{PS_DOT, 1, 0});
        // Checking after the first pass that the image changed keeps the final equality from
        // passing when nothing was drawn.
        for (int k = 0; k < 2; ++k) {
            c.rectangle(Rect{10, 10, 50, 35});
            c.polyline({QPoint(0, 0), QPoint(59, 39), QPoint(0, 39)});
            if (k == 0) {
                EXPECT_NE(img, before);
            }
        }
    }
    EXPECT_EQ(img, before);
}

TEST(PenModes, PenModeNumbersAndRasterIndicesMapToThePlatformCodes)
{
    // Pen mode number i maps to modes[i]. The order is the class library's numbering, not the
    // order of the R2_ constants.
    const int modes[16] = {R2_BLACK, R2_WHITE, R2_NOP, R2_NOT, R2_COPYPEN, R2_NOTCOPYPEN, R2_MERGEPENNOT, R2_MASKPENNOT,
                           R2_MERGENOTPEN, R2_MASKNOTPEN, R2_MERGEPEN, R2_NOTMERGEPEN, R2_MASKPEN, R2_NOTMASKPEN,
                           R2_XORPEN, R2_NOTXORPEN};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(rop2FromPenMode(i), modes[i]) << i;
    // Numbers outside 0 to 15, on either side, fall back to the copy-pen mode.
    EXPECT_EQ(rop2FromPenMode(16), R2_COPYPEN);
    EXPECT_EQ(rop2FromPenMode(-1), R2_COPYPEN);

    // Several indices share one code. Indices 2, 3 and 4, as well as the out-of-range 17 and -3,
    // all map to the same 0x00CC0020.
    const struct { int index; std::uint32_t rop; } table[] = {
        {0, 0x00000042}, {1, 0x00FF0062}, {2, 0x00CC0020}, {3, 0x00CC0020}, {4, 0x00CC0020}, {5, 0x00EE0086},
        {6, 0x008800C6}, {7, 0x00660046}, {8, 0x00440328}, {9, 0x00330008}, {10, 0x001100A6}, {11, 0x00C000CA},
        {12, 0x00BB0226}, {13, 0x00F00021}, {14, 0x00FB0A09}, {15, 0x005A0049}, {16, 0x00550009}, {17, 0x00CC0020},
        {-3, 0x00CC0020}};
    for (const auto &t : table)
        EXPECT_EQ(rop3FromRasterIndex(t.index), t.rop) << t.index;
}

TEST(RasterOperations, BlockTransfersGiveTheFifteenOperationsPixelByPixel)
{
    const std::uint32_t m = 0xFFFFFF;
    const struct {
        std::uint32_t rop;
        const char *name;
        // Each function gives the expected pixel from the brush colour, the source pixel and the
        // existing screen pixel. Results are masked to 24 bits where they complement.
        std::function<std::uint32_t(std::uint32_t, std::uint32_t, std::uint32_t)> f; // pattern, source, screen
    } ops[] = {
        {BLACKNESS, "BLACKNESS", [](auto, auto, auto) { return 0u; }},
        {WHITENESS, "WHITENESS", [&](auto, auto, auto) { return m; }},
        {SRCCOPY, "SRCCOPY", [](auto, auto s, auto) { return s; }},
        {SRCPAINT, "SRCPAINT", [](auto, auto s, auto d) { return s | d; }},
        {SRCAND, "SRCAND", [](auto, auto s, auto d) { return s & d; }},
        {SRCINVERT, "SRCINVERT", [](auto, auto s, auto d) { return s ^ d; }},
        {SRCERASE, "SRCERASE", [&](auto, auto s, auto d) { return s & ~d & m; }},
        {NOTSRCCOPY, "NOTSRCCOPY", [&](auto, auto s, auto) { return ~s & m; }},
        {NOTSRCERASE, "NOTSRCERASE", [&](auto, auto s, auto d) { return ~(s | d) & m; }},
        {MERGECOPY, "MERGECOPY", [](auto p, auto s, auto) { return p & s; }},
        {MERGEPAINT, "MERGEPAINT", [&](auto, auto s, auto d) { return (~s | d) & m; }},
        {PATCOPY, "PATCOPY", [](auto p, auto, auto) { return p; }},
        {PATPAINT, "PATPAINT", [&](auto p, auto s, auto d) { return (p | ~s | d) & m; }},
        {PATINVERT, "PATINVERT", [](auto p, auto, auto d) { return p ^ d; }},
        {DSTINVERT, "DSTINVERT", [&](auto, auto, auto d) { return ~d & m; }},
    };
    const std::uint32_t pattern = 0x3C5AA5;
    // The source is one row of the four pen colours, so each transfer lays every source colour
    // over one destination colour.
    QImage source(static_cast<int>(std::size(kPens)), 1, QImage::Format_RGB32);
    for (int i = 0; i < source.width(); ++i)
        source.setPixel(i, 0, 0xFF000000u | kPens[i]);
    for (const auto &op : ops) {
        // Columns: every destination colour under every source colour.
        QImage img(static_cast<int>(std::size(kPens) * std::size(kDest)), 2, QImage::Format_RGB32);
        // 24 columns by 2 rows. Column x starts as kDest[x / 4], and row 1 must stay so after each
        // transfer.
        for (int x = 0; x < img.width(); ++x)
            for (int y = 0; y < 2; ++y)
                img.setPixel(x, y, 0xFF000000u | kDest[static_cast<size_t>(x) / std::size(kPens)]);
        {
            PainterCanvas c(img, pinnedMetrics());
            c.setBrush(Brush{BS_SOLID, asColor(pattern), 0});
            // One transfer per destination band, 4 pixels wide and 1 row high, at x = 4d. Column x
            // then holds source kPens[x % 4] over destination kDest[x / 4]. For example, x = 9 is
            // white source over 0x123456.
            for (size_t d = 0; d < std::size(kDest); ++d)
                c.bitBlt(static_cast<int>(d * std::size(kPens)), 0, static_cast<int>(std::size(kPens)), 1, source, 0, 0,
                         op.rop);
        }
        for (int x = 0; x < img.width(); ++x) {
            const std::uint32_t s = kPens[static_cast<size_t>(x) % std::size(kPens)];
            const std::uint32_t d = kDest[static_cast<size_t>(x) / std::size(kPens)];
            EXPECT_EQ(img.pixel(x, 0) & m, op.f(pattern, s, d) & m) << op.name << " column " << x;
            EXPECT_EQ(img.pixel(x, 1) & m, d) << op.name << " row below untouched";
        }
    }
}

TEST(RasterOperations, StretchUsesNearestPixelsAndMirrorsOnNegativeSizes)
{
    QImage src(2, 2, QImage::Format_RGB32);
    src.setPixel(0, 0, 0xFFFF0000u);
    src.setPixel(1, 0, 0xFF00FF00u);
    src.setPixel(0, 1, 0xFF0000FFu);
    src.setPixel(1, 1, 0xFF000000u);
    QImage img = whiteImage(20, 10);
    {
        PainterCanvas c(img, pinnedMetrics());
        c.setStretchBltMode(COLORONCOLOR);
        // Two pixels stretched to eight make each source pixel a 4×4 block. Hence red at (3,3),
        // green from x = 4 and black at (7,7), while x = 8 is past the block and stays white.
        c.stretchBlt(0, 0, 8, 8, src, QRect(0, 0, 2, 2));
        // A negative width mirrors the copy. Source column 0 (red) lands on x 17 to 14 and column
        // 1 (green) on 13 to 10, so x 18 is untouched.
        c.stretchBlt(18, 0, -8, 8, src, QRect(0, 0, 2, 2)); // mirrored: x from 17 down to 10
    }
    keepArtefact(img, QStringLiteral("stretch"));
    EXPECT_EQ(img.pixel(0, 0), 0xFFFF0000u);
    EXPECT_EQ(img.pixel(3, 3), 0xFFFF0000u);
    EXPECT_EQ(img.pixel(4, 3), 0xFF00FF00u);
    EXPECT_EQ(img.pixel(7, 7), 0xFF000000u);
    EXPECT_EQ(img.pixel(8, 0), 0xFFFFFFFFu);
    EXPECT_EQ(img.pixel(17, 0), 0xFFFF0000u);
    EXPECT_EQ(img.pixel(10, 0), 0xFF00FF00u);
    EXPECT_EQ(img.pixel(18, 0), 0xFFFFFFFFu);
}

TEST(RasterOperations, GammaTableRaisesBlackAndBendsTheRest)
{
    // A gamma of 0 gives the identity table, with every entry equal to its index.
    const auto id = gammaTable(0);
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(id[static_cast<size_t>(i)], i);
    const auto t = gammaTable(2);
    EXPECT_EQ(t[0], 26);   // 2 × 12.75 = 25.5, half to even
    EXPECT_EQ(t[255], 255);
    EXPECT_EQ(t[64], 128); // 255 × (64/255)^0.5 = 127.75
    // A large gamma saturates entry 0 instead of wrapping around the byte.
    EXPECT_EQ(gammaTable(40)[0], 255);
}

TEST(Hatches, SixHatchesRepeatEveryEightPixelsFromTheDeviceOrigin)
{
    // Each predicate tells whether device pixel (x, y) lies on a hatch line, taking both
    // coordinates modulo 8. The horizontal hatch, for example, covers rows 3, 11, 19 and so on,
    // whatever the figure's position.
    const struct { int hatch; std::function<bool(int, int)> line; const char *name; } cases[] = {
        {HS_HORIZONTAL, [](int, int y) { return y % 8 == 3; }, "horizontal"},
        {HS_VERTICAL, [](int x, int) { return x % 8 == 4; }, "vertical"},
        {HS_FDIAGONAL, [](int x, int y) { return x % 8 == y % 8; }, "fdiagonal"},
        {HS_BDIAGONAL, [](int x, int y) { return x % 8 == 7 - y % 8; }, "bdiagonal"},
        {HS_CROSS, [](int x, int y) { return x % 8 == 4 || y % 8 == 3; }, "cross"},
        {HS_DIAGCROSS, [](int x, int y) { return x % 8 == y % 8 || x % 8 == 7 - y % 8; }, "diagcross"},
    };
    const Color red = rgb(255, 0, 0), yellow = rgb(255, 255, 0);
    for (const auto &cs : cases) {
        // In TRANSPARENT mode the gaps between hatch lines keep the white underneath. In OPAQUE
        // mode they take the yellow background colour.
        for (int mode : {TRANSPARENT, OPAQUE}) {
            QImage img = whiteImage(40, 40);
            {
                PainterCanvas c(img, pinnedMetrics());
                c.setBkMode(mode);
                c.setBkColor(yellow);
                c.setPen(Pen{PS_NULL, 1, 0});
                c.setBrush(Brush{BS_HATCHED, red, cs.hatch});
                // With no pen the fill covers x 3 to 35 and y 5 to 37, which is exactly the range
                // the loops below check.
                c.rectangle(Rect{3, 5, 37, 39});
            }
            if (mode == OPAQUE)
                keepArtefact(img, QStringLiteral("hatch-") + QLatin1String(cs.name));
            for (int y = 5; y < 38; ++y)
                for (int x = 3; x < 36; ++x) {
                    const Color want = cs.line(x, y) ? red : (mode == OPAQUE ? yellow : rgb(255, 255, 255));
                    ASSERT_EQ(at(img, x, y), want) << cs.name << " at " << x << "," << y << " mode " << mode;
                }
            // Column 2 lies left of the fill, so it shows the figure did not spread.
            EXPECT_EQ(at(img, 2, 10), rgb(255, 255, 255));
        }
    }
}

TEST(Hatches, ClassLibraryBrushNumbersMapToHatches)
{
    // Numbers 0 and 1 give solid and null brushes. Numbers 2 to 7 are hatched with hatch n - 2 and
    // convert back to the same number, and 8 falls back to null.
    EXPECT_EQ(brushFromStyleNumber(0, 5).style, BS_SOLID);
    EXPECT_EQ(brushFromStyleNumber(1, 5).style, BS_NULL);
    for (int n = 2; n <= 7; ++n) {
        const Brush b = brushFromStyleNumber(n, 5);
        EXPECT_EQ(b.style, BS_HATCHED);
        EXPECT_EQ(b.hatch, n - 2);
        EXPECT_EQ(brushStyleNumber(b), n);
    }
    EXPECT_EQ(brushFromStyleNumber(8, 5).style, BS_NULL);
}

TEST(Lines, OnePixelLinesLeaveOutTheirLastPixelAndDashesNeedWidthOne)
{
    QImage img = whiteImage(80, 30);
    {
        PainterCanvas c(img, pinnedMetrics());
        c.setPen(Pen{PS_SOLID, 1, 0});
        c.moveTo(2, 2);
        // The line draws x 2 to 9 and leaves out its end pixel at 10, yet the current position
        // moves to the end point itself.
        c.lineTo(10, 2);
        EXPECT_EQ(c.currentPosition(), QPoint(10, 2));
        // A transparent background leaves the dash gaps white, so the gaps can be seen.
        c.setBkMode(TRANSPARENT);
        c.setPen(Pen{PS_DASH, 1, 0});
        c.moveTo(0, 10);
        c.lineTo(80, 10);
        c.setPen(Pen{PS_DASH, 3, 0}); // wider than one: solid
        c.moveTo(0, 20);
        c.lineTo(80, 20);
    }
    keepArtefact(img, QStringLiteral("lines"));
    for (int x = 2; x <= 9; ++x)
        EXPECT_EQ(at(img, x, 2), 0u) << x;
    EXPECT_EQ(at(img, 10, 2), rgb(255, 255, 255));
    EXPECT_EQ(at(img, 1, 2), rgb(255, 255, 255));
    // Dash 18 on, 6 off.
    EXPECT_EQ(at(img, 5, 10), 0u);
    // x 20 falls in the first gap, pixels 18 to 23, and x 26 in the second dash, which starts at
    // 24.
    EXPECT_EQ(at(img, 20, 10), rgb(255, 255, 255));
    EXPECT_EQ(at(img, 26, 10), 0u);
    // The wide line is checked from x 2 to 77 only, away from its two ends.
    for (int x = 2; x < 78; ++x)
        EXPECT_EQ(at(img, x, 20), 0u) << x;
}

TEST(Lines, OpaqueBackgroundFillsTheGapsOfStyledLines)
{
    QImage img = whiteImage(40, 5);
    {
        PainterCanvas c(img, pinnedMetrics());
        c.setBkColor(rgb(0, 0, 255));
        // No background mode is set, yet the gaps take the blue background colour. The default
        // mode therefore fills them, as OPAQUE does.
        c.setPen(Pen{PS_DOT, 0, rgb(255, 0, 0)});
        c.moveTo(0, 2);
        c.lineTo(40, 2);
    }
    EXPECT_EQ(at(img, 0, 2), rgb(255, 0, 0));
    EXPECT_EQ(at(img, 4, 2), rgb(0, 0, 255));
}

TEST(Figures, RectangleAndEllipseLeaveOutTheFarEdges)
{
    QImage img = whiteImage(40, 30);
    {
        PainterCanvas c(img, pinnedMetrics());
        c.setPen(Pen{PS_SOLID, 1, rgb(255, 0, 0)});
        c.setBrush(Brush{BS_SOLID, rgb(0, 0, 255), 0});
        // With a pen, the outline covers x 2 to 11 and y 3 to 8. Column 12 and row 9 stay white.
        c.rectangle(Rect{2, 3, 12, 9});
        c.setPen(Pen{PS_NULL, 1, 0});
        // With no pen, the same kind of rectangle fills x 20 to 28 and y 3 to 7, one pixel in from
        // the far edges on top of the left-out edge.
        c.rectangle(Rect{20, 3, 30, 9});
        c.setPen(Pen{PS_SOLID, 1, 0});
        // The ellipse's ink stops one pixel short of right and bottom, at x 21 and y 27.
        c.ellipse(Rect{2, 12, 22, 28});
    }
    keepArtefact(img, QStringLiteral("figures"));
    EXPECT_EQ(at(img, 2, 3), rgb(255, 0, 0));
    EXPECT_EQ(at(img, 11, 8), rgb(255, 0, 0));
    EXPECT_EQ(at(img, 12, 8), rgb(255, 255, 255));
    EXPECT_EQ(at(img, 11, 9), rgb(255, 255, 255));
    EXPECT_EQ(at(img, 5, 5), rgb(0, 0, 255));
    // Without a pen the fill is one pixel smaller.
    EXPECT_EQ(at(img, 20, 3), rgb(0, 0, 255));
    EXPECT_EQ(at(img, 28, 7), rgb(0, 0, 255));
    EXPECT_EQ(at(img, 29, 7), rgb(255, 255, 255));
    EXPECT_EQ(at(img, 28, 8), rgb(255, 255, 255));
    // The copy starts at row 11, so ink rows 1 to 16 are image rows 12 to 27.
    const QRect e = inkBox(img.copy(0, 11, 40, 19));
    EXPECT_EQ(e, QRect(QPoint(2, 1), QPoint(21, 16)));
}

// Small ellipses and rectangles (the dots of pattern fills) are stamped from
// a figure drawn once per size: every size, pen and brush at every position
// of a stretched mapping (corners round both ways), overlapping, and cut by a
// band, gives the pixels the painter draws figure by figure (on a paint
// device that is not an image, the canvas draws each figure as it comes).
TEST(Figures, StampedSmallFiguresGiveThePaintersPixels)
{
    struct Style {
        Pen pen;
        Brush brush;
    };
    // The five styles cycle by figure count k. They cover a thin outline alone, an outline over a
    // fill, a fill alone, a wide pen and an inside-frame pen.
    const Style styles[] = {
        {Pen{PS_SOLID, 0, rgb(33, 33, 33)}, Brush{BS_NULL, 0, 0}},
        {Pen{PS_SOLID, 0, rgb(200, 0, 0)}, Brush{BS_SOLID, rgb(0, 0, 255), 0}},
        {Pen{PS_NULL, 0, 0}, Brush{BS_SOLID, rgb(0, 160, 0), 0}},
        {Pen{PS_SOLID, 3, rgb(90, 0, 90)}, Brush{BS_SOLID, rgb(250, 200, 0), 0}},
        {Pen{PS_INSIDEFRAME, 2, rgb(0, 90, 90)}, Brush{BS_NULL, 0, 0}},
    };
    auto draw = [&](Canvas &c) {
        // 7 logical units to 5 pixels across, 3 to 4 down: corners fall on
        // every fraction of a pixel.
        c.setMapMode(MM_ANISOTROPIC);
        c.setWindowExt(7, 3);
        c.setViewportExt(5, 4);
        // Figures near the top edge are cut by the clip region, which begins at row 13.
        c.selectClipRegion(QRegion(0, 13, 200, 150));
        int k = 0;
        // 40 sizes times 9 variants make 360 figures, with k running from 0 to 359.
        for (int size = 1; size <= 40; ++size)
            for (int at = 0; at < 9; ++at, ++k) {
                const Style &s = styles[static_cast<size_t>(k) % std::size(styles)];
                c.setPen(s.pen);
                c.setBrush(s.brush);
                // The multipliers 37 and 23 spread the figures over positions modulo 260 and 130.
                // The offsets put some of them at negative coordinates. For example, k = 1 gives x
                // = 31, y = 19.
                const int x = (k * 37) % 260 - 6, y = (k * 23) % 130 - 4;
                // Width is size + at % 3 and height is size / 2 + at. For example, size 5 and at 4
                // give a 6 by 6 box.
                const Rect box{x, y, x + size + at % 3, y + size / 2 + at};
                // Odd k draws ellipses and even k draws rectangles, so both kinds take every
                // style.
                if (k % 2)
                    c.ellipse(box);
                else
                    c.rectangle(box);
            }
    };
    QImage stamped = whiteImage(200, 180);
    {
        PainterCanvas c(stamped, pinnedMetrics());
        draw(c);
    }
    QImage painted = whiteImage(200, 180);
    {
        // The cast picks the paint-device constructor, so the same scene is drawn figure by figure
        // instead of stamped.
        PainterCanvas c(static_cast<QPaintDevice &>(painted), pinnedMetrics());
        draw(c);
    }
    keepArtefact(stamped, QStringLiteral("stamped-figures"));
    // The comparison must be exact pixel equality, and the second check makes sure that the scene
    // drew something at all.
    EXPECT_EQ(stamped, painted);
    EXPECT_NE(stamped, whiteImage(200, 180));
}

TEST(Figures, PolygonFillsAlternately)
{
    QImage img = whiteImage(40, 40);
    {
        PainterCanvas c(img, pinnedMetrics());
        c.setPen(Pen{PS_NULL, 1, 0});
        c.setBrush(Brush{BS_SOLID, 0, 0});
        // An outer square and an inner one in the same direction: the inner is a hole.
        c.polyPolygon({QPoint(2, 2), QPoint(38, 2), QPoint(38, 38), QPoint(2, 38), QPoint(12, 12), QPoint(28, 12),
                       QPoint(28, 28), QPoint(12, 28)},
                      {4, 4});
    }
    // The outer ring is filled, while the inner square, crossed twice under the alternate rule,
    // stays white.
    EXPECT_EQ(at(img, 5, 5), 0u);
    EXPECT_EQ(at(img, 20, 20), rgb(255, 255, 255));
    QImage wind = whiteImage(40, 40);
    {
        PainterCanvas c(wind, pinnedMetrics());
        // Under WINDING, both squares run in the same direction, so the inner area has a winding
        // count of 2 and is filled.
        c.setPolyFillMode(WINDING);
        c.setPen(Pen{PS_NULL, 1, 0});
        c.setBrush(Brush{BS_SOLID, 0, 0});
        c.polyPolygon({QPoint(2, 2), QPoint(38, 2), QPoint(38, 38), QPoint(2, 38), QPoint(12, 12), QPoint(28, 12),
                       QPoint(28, 28), QPoint(12, 28)},
                      {4, 4});
    }
    EXPECT_EQ(at(wind, 20, 20), 0u);
}

TEST(Mapping, HimetricHasYUpAndConvertsThroughTheDeviceMetrics)
{
    QImage img = whiteImage(200, 200);
    PainterCanvas c(img, pinnedMetrics());
    EXPECT_EQ(c.lpToDp(QPoint(7, 9)), QPoint(7, 9));
    c.setMapMode(MM_HIMETRIC);
    // 4 pixels a millimetre: 2500 units (25 mm) are 100 pixels; y grows upwards.
    EXPECT_EQ(c.lpToDp(QPoint(2500, -2500)), QPoint(100, 100));
    EXPECT_EQ(c.lpToDp(QPoint(0, 0)), QPoint(0, 0));
    EXPECT_EQ(c.dpToLp(QPoint(100, 100)), QPoint(2500, -2500));
    // One pixel is a quarter millimetre, 25 units, and y turns negative.
    EXPECT_EQ(c.dpToLp(QPoint(1, 1)), QPoint(25, -25));
    c.setWindowOrg(1000, -1000);
    EXPECT_EQ(c.lpToDp(QPoint(1000, -1000)), QPoint(0, 0));
    c.setViewportOrg(10, 20);
    EXPECT_EQ(c.lpToDp(QPoint(1000, -1000)), QPoint(10, 20));
    // (14, 24) less the viewport origin is 4 pixels each way, which is 100 units. Added to the
    // window origin, that gives (1100, -1100).
    EXPECT_EQ(c.dpToLp(QPoint(14, 24)), QPoint(1100, -1100));
    c.setWindowOrg(0, 0);
    c.setViewportOrg(0, 0);
    // A filled square 10 mm from the top-left corner, 5 mm a side.
    c.setPen(Pen{PS_NULL, 0, 0});
    c.setBrush(Brush{BS_SOLID, rgb(0, 255, 0), 0});
    // 1000 to 1500 units is 40 to 60 pixels. Without a pen, the fill covers 40 to 58 on both axes.
    c.rectangle(Rect{1000, -1000, 1500, -1500});
    // Setting extents has no effect outside the scalable modes.
    c.setWindowExt(1, 1);
    EXPECT_EQ(c.lpToDp(QPoint(2500, -2500)), QPoint(100, 100));
    c.setMapMode(MM_ANISOTROPIC);
    c.setWindowExt(100, 100);
    c.setViewportExt(200, 50);
    // 100 window units to 200 viewport pixels in x and 100 to 50 in y, so (10, 10) maps to (20,
    // 5).
    EXPECT_EQ(c.lpToDp(QPoint(10, 10)), QPoint(20, 5));
    c.setMapMode(MM_TEXT);
    // The canvas is still in scope here, so painting is ended by hand before the image's pixels
    // are read.
    c.painter().end();
    keepArtefact(img, QStringLiteral("himetric"));
    EXPECT_EQ(at(img, 40, 40), rgb(0, 255, 0));
    EXPECT_EQ(at(img, 58, 58), rgb(0, 255, 0));
    EXPECT_EQ(at(img, 59, 58), rgb(255, 255, 255)); // no pen: one pixel smaller
    EXPECT_EQ(at(img, 39, 40), rgb(255, 255, 255));
    EXPECT_EQ(at(img, 61, 45), rgb(255, 255, 255));
}

TEST(Mapping, PenWidthsAreLogicalAndZeroIsOnePixel)
{
    QImage img = whiteImage(100, 60);
    {
        PainterCanvas c(img, pinnedMetrics());
        c.setMapMode(MM_HIMETRIC);
        c.setPen(Pen{PS_SOLID, 200, 0}); // 2 mm = 8 pixels
        c.moveTo(500, -500);
        c.lineTo(2000, -500);
        // Width 0 draws one pixel at -1200 units, which is 12 mm or row 48, so only row 48 is
        // black at x 50.
        c.setPen(Pen{PS_SOLID, 0, 0});
        c.moveTo(500, -1200);
        c.lineTo(2000, -1200);
        c.setBkMode(TRANSPARENT);
        c.setPen(Pen{PS_DASH, 1, 0}); // dashed: one unit, below a pixel
        c.moveTo(0, -1400);
        c.lineTo(2500, -1400);
    }
    keepArtefact(img, QStringLiteral("pen-widths"));
    // The thick line lies at -500 units, which is row 20. Column 50 is 1250 units, inside the
    // line. The count allows one pixel of rounding each way around 8.
    int thick = 0;
    for (int y = 0; y < 40; ++y)
        thick += at(img, 50, y) == 0u;
    EXPECT_GE(thick, 7);
    EXPECT_LE(thick, 9);
    EXPECT_EQ(at(img, 50, 48), 0u);
    EXPECT_EQ(at(img, 50, 47), rgb(255, 255, 255));
    EXPECT_EQ(at(img, 50, 49), rgb(255, 255, 255));
    // A dashed pen of one unit shows its dashes.
    EXPECT_EQ(at(img, 5, 56), 0u);
    // The dashed line at -1400 units is row 56. x 5 lies in a dash and x 20 in a gap, the same
    // pixel positions as the one-pixel dash test, so the dash lengths did not shrink with the
    // unit.
    EXPECT_EQ(at(img, 20, 56), rgb(255, 255, 255));
}

TEST(Clipping, IntersectAndSelectAndRestoreTheClip)
{
    QImage img = whiteImage(50, 50);
    {
        PainterCanvas c(img, pinnedMetrics());
        c.setPen(Pen{PS_NULL, 0, 0});
        c.setBrush(Brush{BS_SOLID, 0, 0});
        const int saved = c.saveDC();
        // The two intersections leave x 15 to 19 and y 10 to 19. Those pixels are what the copy
        // below shows, as (10, 5) to (14, 14) offset by 5.
        c.intersectClipRect(Rect{10, 10, 20, 20});
        c.intersectClipRect(Rect{15, 0, 50, 50});
        c.rectangle(Rect{0, 0, 51, 51});
        // Restoring the saved state removes the clip entirely, so no region is reported.
        c.restoreDC(saved);
        EXPECT_FALSE(c.clipRegion().has_value());
        c.setBrush(Brush{BS_SOLID, rgb(255, 0, 0), 0});
        // Selecting replaces the clip instead of intersecting it, so only pixels 40 to 44 take
        // red.
        c.selectClipRegion(QRegion(40, 40, 5, 5));
        c.rectangle(Rect{0, 0, 51, 51});
        c.selectClipNone();
        c.setBrush(Brush{BS_SOLID, rgb(0, 0, 255), 0});
        // With no pen, the rectangle fills pixels 0 to 1 after the clip is removed.
        c.rectangle(Rect{0, 0, 3, 3});
    }
    EXPECT_EQ(inkBox(img.copy(5, 5, 30, 30)), QRect(QPoint(10, 5), QPoint(14, 14)));
    EXPECT_EQ(at(img, 15, 15), 0u);
    EXPECT_EQ(at(img, 14, 15), rgb(255, 255, 255));
    EXPECT_EQ(at(img, 42, 42), rgb(255, 0, 0));
    EXPECT_EQ(at(img, 39, 42), rgb(255, 255, 255));
    EXPECT_EQ(at(img, 0, 0), rgb(0, 0, 255));
}

TEST(Bitmaps, BackBufferCopiesAreIndependentOfLaterDrawing)
{
    platform::gdi::Bitmap control(60, 40);
    platform::gdi::Bitmap back(100, 100);
    control.canvas().setBrush(Brush{BS_SOLID, rgb(0, 0, 255), 0});
    control.canvas().rectangle(Rect{0, 0, 30, 20});
    back.blockCopy(0, 0, control, QRect(0, 0, 60, 40));
    // An overlay on the control, then the plain map back from the buffer.
    control.canvas().setRop2(R2_XORPEN);
    control.canvas().setPen(Pen{PS_SOLID, 1, rgb(255, 255, 255)});
    control.canvas().moveTo(0, 10);
    control.canvas().lineTo(60, 10);
    EXPECT_EQ(back.pixel(5, 10), rgb(0, 0, 255));
    EXPECT_EQ(control.pixel(5, 10), rgb(255, 255, 0));
    // Copying the buffer back wipes out the overlay. Column 40 lies past the blue rectangle and
    // reads white.
    control.blockCopy(0, 0, back, QRect(0, 0, 60, 40));
    EXPECT_EQ(control.pixel(5, 10), rgb(0, 0, 255));
    EXPECT_EQ(control.pixel(40, 10), rgb(255, 255, 255));
    // Growing the bitmap keeps its pixels, with (5, 5) still blue, and the new area reads white.
    control.setSize(80, 50);
    EXPECT_EQ(control.width(), 80);
    EXPECT_EQ(control.pixel(5, 5), rgb(0, 0, 255));
    EXPECT_EQ(control.pixel(70, 45), rgb(255, 255, 255));
}

TEST(Metrics, ScreenMetricsCanBePinned)
{
    // The sixth field is the vertical pixels-per-inch, which logPixelsY reports as 120.
    const DeviceMetrics pinned{1280, 1024, 338, 270, 120, 120};
    {
        platform::ScopedService<ScreenMetrics> guard(pinned);
        EXPECT_EQ(screenMetrics(), pinned);
        RecordingCanvas c;
        EXPECT_EQ(c.deviceMetrics(), pinned);
        EXPECT_EQ(c.logPixelsY(), 120);
    }
    // Once the guard leaves scope, the pinned metrics no longer apply.
    EXPECT_NE(screenMetrics(), pinned);
}

TEST(Recording, KeepsEveryCallWithItsArguments)
{
    RecordingCanvas c(pinnedMetrics());
    c.setMapMode(MM_HIMETRIC);
    c.setRop2(R2_MERGEPENNOT);
    c.setPen(Pen{PS_SOLID, 1, rgb(212, 212, 212)});
    c.setBrush(Brush{BS_SOLID, rgb(170, 170, 170), 0});
    c.polygon({QPoint(800, -800), QPoint(1800, -800), QPoint(800, -1800)});
    c.moveTo(1, 2);
    c.lineTo(3, 4);
    c.textOut(5, 6, QStringLiteral("Текст"));
    const QStringList log = c.log();
    // Each state call and drawing call gives one line. Colours are written as hex of the RGB
    // bytes, so 212 becomes d4 and 170 becomes aa.
    const QStringList want = {QStringLiteral("SetMapMode 3"),
                              QStringLiteral("SetROP2 14"),
                              QStringLiteral("Pen style=0 width=1 color=0xd4d4d4"),
                              QStringLiteral("Brush style=0 color=0xaaaaaa hatch=0"),
                              QStringLiteral("Polygon (800,-800) (1800,-800) (800,-1800)"),
                              QStringLiteral("MoveTo 1,2"),
                              QStringLiteral("LineTo 3,4"),
                              QStringLiteral("TextOut 5,6 \"Текст\"")};
    EXPECT_EQ(log.join(QLatin1Char('\n')).toStdString(), want.join(QLatin1Char('\n')).toStdString());
    ASSERT_EQ(c.callsOf(EMR_POLYGON).size(), 1u);
    EXPECT_EQ(c.callsOf(EMR_POLYGON)[0].points[1], QPoint(1800, -800));
    // The state is a canvas's state all the same.
    EXPECT_EQ(c.rop2(), R2_MERGEPENNOT);
    // A recording canvas maps like a drawing one: with the pinned metrics, 2500 HIMETRIC units are
    // 100 pixels.
    EXPECT_EQ(c.lpToDp(QPoint(2500, -2500)), QPoint(100, 100));
}

TEST(Lines, FarCoordinatesAreHeldNotWrapped)
{
    // A vertex two thousand million pixels away: the line still runs from its
    // start to the right edge, and nothing else is drawn.
    QImage img = whiteImage(100, 20);
    {
        PainterCanvas c(img, pinnedMetrics());
        c.setPen(Pen{PS_SOLID, 1, 0});
        // The far vertex must not wrap to a small or negative coordinate. Each pixel from x 10 to
        // the right edge is black.
        c.polyline({QPoint(10, 10), QPoint(2'000'000'000, 10)});
        c.setPen(Pen{PS_NULL, 0, 0});
        c.setBrush(Brush{BS_SOLID, rgb(255, 0, 0), 0});
        c.polygon({QPoint(-2'000'000'000, 0), QPoint(50, 0), QPoint(50, 5), QPoint(-2'000'000'000, 5)});
    }
    for (int x = 10; x < 100; ++x)
        EXPECT_EQ(at(img, x, 10), 0u) << x;
    // Rows 6 to 19 hold only the line, on row 10 (4 + 6), so the polygon drew nothing below its
    // own rows.
    EXPECT_EQ(inkBox(img.copy(0, 6, 100, 14)), QRect(QPoint(10, 4), QPoint(99, 4)));
    EXPECT_EQ(at(img, 0, 2), rgb(255, 0, 0));
    // The polygon's fill reaches x 49, one short of its right edge of 50 because there is no pen,
    // even though its left vertices are far off the image.
    EXPECT_EQ(at(img, 49, 2), rgb(255, 0, 0));
    EXPECT_EQ(at(img, 51, 2), rgb(255, 255, 255));
}

TEST(Clipping, FiguresAndTextOffTheImageAreLeftOutWithoutChangingWhatShows)
{
    // The same figures and texts on a large image and on a small one that
    // sees a window of it: what the small one shows must be that window,
    // pixel for pixel, whether the canvas passes over what cannot show or not.
    // Figures and glyphs lie across its edges, wholly outside, and just
    // outside with a wide pen or a glyph reaching in.
    const QRect window(70, 60, 60, 50);
    auto scene = [](PainterCanvas &c) {
        c.setBkMode(TRANSPARENT);
        for (int width : {1, 7}) {
            c.setPen(Pen{PS_SOLID, width, rgb(200, 0, 0)});
            for (int y : {20, 57, 62, 85, 112, 114, 180}) {
                c.moveTo(10, y);
                // The end rises by the pen width, so each line slopes slightly and crosses the
                // window's edges at varied rows.
                c.lineTo(190, y + width);
            }
            c.moveTo(66, 0);
            c.lineTo(66, 200);
        }
        c.setBrush(Brush{BS_SOLID, rgb(0, 0, 255), 0});
        c.setPen(Pen{PS_SOLID, 3, 0});
        c.ellipse(Rect{120, 100, 160, 140});
        c.polygon({QPoint(0, 150), QPoint(71, 100), QPoint(40, 190)});
        c.setTextColor(rgb(0, 128, 0));
        const struct {
            int x, y, height, escapement;
        } texts[] = {{40, 70, 30, 0}, {75, 20, 44, 0}, {120, 95, 16, 0}, {60, 140, 90, 900}, {128, 58, 12, 0},
                     {10, 10, 14, 0}};
        for (const auto &t : texts) {
            LogFont f;
            f.height = -t.height;
            // Escapement and orientation are in tenths of a degree, so 900 turns the text a
            // quarter turn.
            f.escapement = f.orientation = t.escapement;
            c.setFont(f);
            c.textOut(t.x, t.y, QStringLiteral("Участок WM"));
        }
        // Given advances that run backwards: the last letters stand left of the first.
        LogFont f;
        f.height = -20;
        c.setFont(f);
        const int back[] = {-30, -30, -30, 0};
        // Advances of -30 put each next letter 30 units left of the last, so the string starts
        // inside the image and runs back out across the left side.
        c.extTextOut(160, 80, 0, std::nullopt, QStringLiteral("ABCD"), back);
        const int forth[] = {40, 40, 40, 0};
        c.extTextOut(0, 100, 0, std::nullopt, QStringLiteral("EFGH"), forth);
    };
    QImage large = whiteImage(200, 200);
    QImage small = whiteImage(window.width(), window.height());
    {
        PainterCanvas c(large, pinnedMetrics());
        scene(c);
    }
    {
        PainterCanvas c(small, pinnedMetrics());
        // Moving the viewport origin by minus the window's corner makes the small image show
        // exactly that window of the large scene.
        c.setViewportOrg(-window.left(), -window.top());
        scene(c);
    }
    keepArtefact(small, QStringLiteral("window-of-a-larger-picture"));
    const QImage expected = large.copy(window);
    // At least 100 ink pixels in the window keep the pixel comparison from passing on a blank
    // area.
    ASSERT_GT(inkCount(expected, expected.rect()), 100);
    for (int y = 0; y < small.height(); ++y)
        for (int x = 0; x < small.width(); ++x)
            ASSERT_EQ(at(small, x, y), at(expected, x, y)) << x << "," << y;
}

TEST(Clipping, VisibleAreaIsTheClipOnTheImageInLogicalUnits)
{
    QImage img = whiteImage(60, 40);
    PainterCanvas c(img, pinnedMetrics());
    c.setPen(Pen{PS_SOLID, 1, 0});
    // Held wide by the pen and two pixels more.
    EXPECT_EQ(c.visibleArea(), std::optional<QRectF>(QRectF(-3, -3, 66, 46)));
    c.setPen(Pen{PS_SOLID, 5, 0});
    // A 5-pixel pen widens the margin to 7, giving (-7, -7) with size 60 + 14 by 40 + 14.
    EXPECT_EQ(c.visibleArea(), std::optional<QRectF>(QRectF(-7, -7, 74, 54)));
    c.setPen(Pen{PS_SOLID, 1, 0});
    c.intersectClipRect(Rect{10, 20, 30, 100});
    // The clip's x 10 to 30 and y 20 to 40, cut by the image, widened by 3 give (7, 17, 26, 26).
    EXPECT_EQ(c.visibleArea(), std::optional<QRectF>(QRectF(7, 17, 26, 26)));
    // Two logical units a pixel, the origin moved.
    c.selectClipNone();
    c.setMapMode(MM_ANISOTROPIC);
    c.setWindowExt(200, 200);
    c.setViewportExt(100, 100);
    c.setViewportOrg(10, 0);
    // The device area (-3, -3, 66, 46) shifted by the viewport origin of 10 and doubled into
    // logical units gives x = (-3 - 10) × 2 = -26, width 132, and y -6, height 92.
    EXPECT_EQ(c.visibleArea(), std::optional<QRectF>(QRectF(-26, -6, 132, 92)));
    // A recording keeps everything.
    RecordingCanvas recording(pinnedMetrics());
    // A recording has no image to clip against, so it reports no visible area.
    EXPECT_FALSE(recording.visibleArea().has_value());
}

#pragma once
// Laying a sheet's picture, or the window of it a view shows, on the map
// picture: one stretched block copy with the image layer's raster
// operation, as every raster drawer makes it, with two things a block copy
// alone would lose. A picture shown smaller than it is is reduced first,
// so that the nearest-pixel stretch drops none of its thin lines: a
// bi-level one (a line scan, also one loaded as shades or colours of its
// two) keeping its dark pixels, any other by the mean of the pixels
// each shown pixel stands for. The picture's transparent pixels
// (a clipped scan's collar: alpha, a nodata value or a mask as its reader
// gives them) are left out: the copy is clipped to the pixels they do not
// cover, so the map and the sheets beneath keep what they had there. A
// picture with pixels partly transparent (a semi-transparent overlay, an
// anti-aliased edge, the averaged edge of a collar) is laid over what is
// beneath by its alpha instead, a pixel of alpha a at a/255.

#include <QImage>
#include <QRect>

#include <cstdint>

namespace platform::gdi {
class Canvas;
}

namespace raster {

// The `source` part of `image` stretched into the canvas rectangle (x, y,
// width, height) in the canvas's units (pixels: the caller's mapping mode
// is MM_TEXT) with the raster operation `rop`. With the copy (SRCCOPY) a
// picture with alpha between 0 and 255 is blended; otherwise pixels whose
// alpha is below one half count as transparent, the others as opaque.
// The `source` part of `image` as blitSheet lays it into a rectangle of
// width x height: reduced as above where it is shown smaller (`source` is
// then the whole of the picture given back), else the picture as it is.
QImage shownSmaller(const QImage &image, QRect &source, int width, int height);

void blitSheet(platform::gdi::Canvas &canvas, int x, int y, int width, int height, const QImage &image,
               const QRect &source, std::uint32_t rop);

} // namespace raster

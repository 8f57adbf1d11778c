// A sheet's pixels on the map picture.

#include "raster/SheetBlit.h"

#include "platform/gdi/Canvas.h"
#include "platform/imaging/BitonalScaling.h"

#include <QRegion>

#include <algorithm>
#include <cmath>
#include <vector>

namespace raster {

namespace {

namespace img = platform::imaging;

// Whether any pixel of the picture may be transparent.
bool mayBeTransparent(const QImage &image)
{
    if (!image.hasAlphaChannel())
        return false;
    if (image.format() == QImage::Format_Indexed8 || image.format() == QImage::Format_Mono ||
        image.format() == QImage::Format_MonoLSB) {
        for (const QRgb c : image.colorTable())
            if (qAlpha(c) < 255)
                return true;
        return false;
    }
    return true;
}

// Whether a pixel of the `source` part of the picture (`argb`: its pixels in
// ARGB32) is neither opaque nor wholly transparent (a semi-transparent
// overlay, an anti-aliased or averaged edge): such a picture is blended, not
// cut by a clip.
bool partlyTransparent(const QImage &image, const QImage &argb, const QRect &source)
{
    auto partial = [](QRgb c) { return qAlpha(c) != 0 && qAlpha(c) != 255; };
    if (image.format() == QImage::Format_Indexed8 || image.format() == QImage::Format_Mono ||
        image.format() == QImage::Format_MonoLSB) {
        const QList<QRgb> table = image.colorTable();
        return std::any_of(table.begin(), table.end(), partial);
    }
    const QRect r = source & argb.rect();
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y)) + r.left();
        if (std::any_of(line, line + r.width(), partial))
            return true;
    }
    return false;
}

// The source pixel a device pixel of a stretch shows along an axis: the
// one under the middle of the device pixel, as the canvas's block copy
// takes it.
int sampled(int offset, int sourceSpan, int deviceSpan)
{
    return std::clamp(static_cast<int>(std::floor((offset + 0.5) * sourceSpan / deviceSpan)), 0, sourceSpan - 1);
}

// The device pixels of the rectangle (x0, y0, w, h) on which the stretched
// `source` part of the picture (`argb`: its pixels in ARGB32) shows a pixel
// of alpha `least` or more.
QRegion opaquePixels(const QImage &argb, const QRect &source, int x0, int y0, int w, int h, int least)
{
    std::vector<int> columns(static_cast<size_t>(w));
    for (int x = 0; x < w; ++x)
        columns[size_t(x)] = source.left() + sampled(x, source.width(), w);
    std::vector<QRect> rects;
    std::vector<QRect> band;   // the runs of the rows that show the same source row
    int bandRow = -1;
    auto closeBand = [&](int bottom) {
        for (QRect &r : band) {
            r.setBottom(bottom);
            rects.push_back(r);
        }
        band.clear();
    };
    for (int y = 0; y < h; ++y) {
        const int row = source.top() + sampled(y, source.height(), h);
        if (row == bandRow)
            continue;
        closeBand(y0 + y - 1);
        bandRow = row;
        // Pixels outside the picture are none: the copy leaves them too.
        if (row < 0 || row >= argb.height())
            continue;
        const QRgb *line = reinterpret_cast<const QRgb *>(argb.constScanLine(row));
        auto shows = [&](int x) {
            const int c = columns[size_t(x)];
            return c >= 0 && c < argb.width() && qAlpha(line[c]) >= least;
        };
        for (int x = 0; x < w;) {
            if (!shows(x)) {
                ++x;
                continue;
            }
            int end = x;
            while (end < w && shows(end))
                ++end;
            band.push_back(QRect(x0 + x, y0 + y, end - x, 1));
            x = end;
        }
    }
    closeBand(y0 + h - 1);
    QRegion region;
    region.setRects(rects.data(), static_cast<int>(rects.size()));
    return region;
}

} // namespace

QImage shownSmaller(const QImage &image, QRect &source, int width, int height)
{
    QImage picture = image;
    QRect &part = source;
    // A line scan reduced keeping its lines; the stretch then only copies
    // or enlarges.
    if (img::bitonalColours(image) && (width < part.width() || height < part.height())) {
        picture = img::reduceBitonal(image.copy(part), QSize(width, height), img::BitonalScaling::FavorBlack);
        part = picture.rect();
    } else if (const std::optional<QImage> lines = (width < part.width() || height < part.height())
                                                      ? img::twoColourIndices(image.copy(part))
                                                      : std::nullopt) {
        // A line scan loaded as shades, reduced as one.
        picture = img::reduceBitonal(*lines, QSize(width, height), img::BitonalScaling::FavorBlack);
        part = picture.rect();
    } else if (width < part.width() || height < part.height()) {
        // A sheet of shades or colours shown smaller: each shown pixel the
        // mean of the pixels it stands for (the smooth reduction of Qt
        // averages over the area, as an average overview does), so that a
        // thin dark line stays as a grey one. Transparent pixels weigh as
        // nothing in the mean (premultiplied).
        const QSize shown(std::min(width, part.width()), std::min(height, part.height()));
        picture = image.copy(part)
                      .convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                               : QImage::Format_RGB32)
                      .scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        part = picture.rect();
    }
    return picture;
}

void blitSheet(platform::gdi::Canvas &canvas, int x, int y, int width, int height, const QImage &image,
               const QRect &source, std::uint32_t rop)
{
    if (image.isNull() || width <= 0 || height <= 0 || source.width() <= 0 || source.height() <= 0)
        return;
    QRect part = source;
    const QImage picture = shownSmaller(image, part, width, height);
    // Where the map's picture is played smaller (a print preview, a page
    // of a report shown whole), the sheet's pixels are reduced again, by
    // their mean rather than by the nearest pixel, so that its thin lines
    // stay as the printed page has them.
    const int mode = canvas.state().stretchMode;
    canvas.setStretchBltMode(platform::gdi::HALFTONE);
    struct ModeBack {
        platform::gdi::Canvas &canvas;
        int mode;
        ~ModeBack() { canvas.setStretchBltMode(mode); }
    } back{canvas, mode};
    if (!mayBeTransparent(picture)) {
        canvas.stretchBlt(x, y, width, height, picture, part, rop);
        return;
    }
    // A pixel of alpha a covers a/255 of what lies beneath. Another raster
    // operation than the copy (the layer's "прозрачный" mode) keeps the
    // cut at one half: it has no blend.
    // The pixels' alpha read once, by both questions.
    const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
    const bool blend = rop == platform::gdi::SRCCOPY && partlyTransparent(picture, argb, part);
    // The copy clipped to the pixels that are not transparent, on the
    // device pixels the canvas stretches onto; the blend to those not wholly
    // transparent, which is all a file format without alpha keeps of it.
    const QPointF a = canvas.lpToDpF(QPointF(x, y)), b = canvas.lpToDpF(QPointF(x + width, y + height));
    const int dx0 = static_cast<int>(std::lround(std::min(a.x(), b.x())));
    const int dy0 = static_cast<int>(std::lround(std::min(a.y(), b.y())));
    const int dw = static_cast<int>(std::lround(std::max(a.x(), b.x()))) - dx0;
    const int dh = static_cast<int>(std::lround(std::max(a.y(), b.y()))) - dy0;
    if (dw <= 0 || dh <= 0)
        return;
    const QRegion shown = opaquePixels(argb, part, dx0, dy0, dw, dh, blend ? 1 : 128);
    if (shown.isEmpty())
        return;
    auto draw = [&] {
        if (blend)
            canvas.alphaBlend(x, y, width, height, picture, part);
        else
            canvas.stretchBlt(x, y, width, height, picture, part, rop);
    };
    if (shown == QRegion(dx0, dy0, dw, dh)) {
        draw();
        return;
    }
    canvas.saveDC();
    canvas.intersectClipRegion(shown);
    draw();
    canvas.restoreDC(-1);
}

} // namespace raster

/*
 * Makes masked images and draws them, and other pictures, onto a canvas. AddMasked turns each
 * pixel of the transparent colour into a fully transparent ARGB pixel and makes the rest opaque.
 * Draw splits that alpha into a black-and-white mask and an ink image and lays them down with an
 * AND transfer followed by an OR transfer. DrawTransparentBitmap and FillImageList take the
 * transparent colour from each image's bottom-left pixel. DrawGraphic flattens raster graphics
 * onto white before stretching them.
 */
#include "xmlreports/ReportImages.h"

#include "platform/classlib/Graphics.h"
#include "platform/gdi/Canvas.h"
#include "platform/gdi/Metafile.h"

#include <QPainter>

namespace xmlreports {

using platform::gdi::Canvas;

QRgb TransparentColorOf(const QImage &image)
{
    // Alpha is masked off so the key compares with pixels of any alpha; a bottom-left pixel
    // 0xFF00FF00 gives 0x00FF00.
    return image.isNull() ? 0 : image.pixel(0, image.height() - 1) & 0xFFFFFF;
}

int ReportImageList::AddMasked(const QImage &image, QRgb transparent)
{
    // Where the list's size exceeds the image, copy fills the extra pixels with 0, so they end up
    // opaque black unless the transparent colour is black.
    QImage tile = image.copy(0, 0, width_, height_).convertToFormat(QImage::Format_ARGB32);
    transparent &= 0xFFFFFF;
    for (int y = 0; y < tile.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(tile.scanLine(y));
        // Each pixel ends up either all zero or its own colour with alpha forced to 0xFF, so Draw
        // need only test alpha for zero.
        for (int x = 0; x < tile.width(); ++x)
            row[x] = (row[x] & 0xFFFFFF) == transparent ? 0 : row[x] | 0xFF000000u;
    }
    images_.push_back(tile);
    // The tile was appended last, so its index is Count() - 1.
    return Count() - 1;
}

void ReportImageList::Draw(Canvas &canvas, int x, int y, int index) const
{
    // A bad index throws std::out_of_range through vector::at.
    const QImage &image = Image(index);
    // The mask keeps the canvas where the image is transparent and blacks
    // out the rest, which the image then fills: the two block transfers an
    // image list draws with, so that printers and recorded pictures take
    // them as they take any other.
    QImage mask(image.size(), QImage::Format_RGB32);
    QImage ink(image.size(), QImage::Format_RGB32);
    for (int row = 0; row < image.height(); ++row) {
        const auto *src = reinterpret_cast<const QRgb *>(image.constScanLine(row));
        auto *m = reinterpret_cast<QRgb *>(mask.scanLine(row));
        auto *i = reinterpret_cast<QRgb *>(ink.scanLine(row));
        for (int col = 0; col < image.width(); ++col) {
            // Only alpha 0 counts as clear; any partial alpha is drawn as opaque ink.
            const bool clear = qAlpha(src[col]) == 0;
            m[col] = clear ? 0xFFFFFFFFu : 0xFF000000u;
            i[col] = clear ? 0xFF000000u : src[col];
        }
    }
    // AND with white keeps the canvas and AND with black clears it; the OR then adds the ink,
    // which is black (no change) under clear pixels. Swapping the two transfers would mix the ink
    // with the background.
    canvas.bitBlt(x, y, image.width(), image.height(), mask, 0, 0, platform::gdi::SRCAND);
    canvas.bitBlt(x, y, image.width(), image.height(), ink, 0, 0, platform::gdi::SRCPAINT);
}

void DrawTransparentBitmap(Canvas &canvas, int x, int y, const platform::classlib::TBitmap *bitmap)
{
    if (!bitmap || bitmap->Image().isNull())
        return;
    const QImage &image = bitmap->Image();
    // A one-entry list of the bitmap's own size, so AddMasked neither crops nor pads and the entry
    // is index 0.
    ReportImageList list(image.width(), image.height());
    list.AddMasked(image, TransparentColorOf(image));
    list.Draw(canvas, x, y, 0);
}

void DrawBitmapStretched(Canvas &canvas, const QRect &rect, const QImage &bitmap)
{
    if (bitmap.isNull())
        return;
    // Monochrome bitmaps keep the canvas's current stretch mode.
    if (bitmap.depth() != 1)
        canvas.setStretchBltMode(platform::gdi::COLORONCOLOR);
    canvas.stretchDIBits(rect.x(), rect.y(), rect.width(), rect.height(), bitmap, bitmap.rect(),
                         platform::gdi::SRCCOPY);
}

void DrawGraphic(Canvas &canvas, const QRect &rect, const platform::classlib::TGraphic *graphic)
{
    using namespace platform::classlib;
    if (!graphic || graphic->Empty())
        return;
    if (const auto *metafile = dynamic_cast<const TMetafile *>(graphic)) {
        // The Rect takes right and bottom edges, built as left + width and top + height;
        // QRect::right() would be one less.
        if (metafile->Metafile())
            canvas.drawMetafile(*metafile->Metafile(),
                                platform::gdi::Rect{rect.left(), rect.top(), rect.left() + rect.width(),
                                                    rect.top() + rect.height()});
        // A metafile graphic returns here whether or not it holds a metafile.
        return;
    }
    const auto *raster = dynamic_cast<const TRasterGraphic *>(graphic);
    if (!raster || raster->Image().isNull())
        return;
    // Icons and pictures with an alpha channel are drawn on white paper.
    QImage bitmap(raster->Image().size(), QImage::Format_RGB32);
    // drawImage blends any alpha over this white fill.
    bitmap.fill(Qt::white);
    {
        // The painter's scope closes before the bitmap is stretched, so painting has finished
        // first.
        QPainter painter(&bitmap);
        painter.drawImage(0, 0, raster->Image());
    }
    DrawBitmapStretched(canvas, rect, bitmap);
}

void FillImageList(const QImage &strip, int tileWidth, int tileHeight, ReportImageList *disabled,
                   ReportImageList &normal)
{
    // Zero or negative tile sizes would keep the loops from advancing.
    if (strip.isNull() || tileWidth <= 0 || tileHeight <= 0)
        return;
    bool twin = false;
    for (int top = 0; top < strip.height(); top += tileHeight) {
        for (int left = 0; left < strip.width(); left += tileWidth) {
            // Edge tiles reaching past the strip are padded with zero pixels by copy.
            QImage tile = strip.copy(left, top, tileWidth, tileHeight).convertToFormat(QImage::Format_RGB32);
            if (!twin) {
                normal.AddMasked(tile, TransparentColorOf(tile));
            } else {
                // Pure white pixels of a disabled tile become light grey.
                for (int y = 0; y < tile.height(); ++y) {
                    auto *row = reinterpret_cast<QRgb *>(tile.scanLine(y));
                    for (int x = 0; x < tile.width(); ++x)
                        if ((row[x] & 0xFFFFFF) == 0xFFFFFF)
                            row[x] = qRgb(224, 224, 224);
                }
                disabled->AddMasked(tile, TransparentColorOf(tile));
            }
            // Without a disabled list twin stays false and every tile goes to normal; with one,
            // tiles alternate across rows too, so a 64-pixel-wide strip of 16-pixel tiles gives
            // normal 0, disabled 0, normal 1, disabled 1. Only when twin is true is disabled
            // dereferenced.
            if (disabled)
                twin = !twin;
        }
    }
}

} // namespace xmlreports

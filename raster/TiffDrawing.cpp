// A TIFF window on a canvas.

#include "raster/TiffDrawing.h"

#include "raster/SheetBlit.h"
#include "raster/TiffReader.h"

#include "platform/gdi/Canvas.h"

#include <algorithm>
#include <vector>

namespace raster {

bool DrawTiffRegion(const QString &fileName, platform::gdi::Canvas &canvas, const Edges &source,
                    const Edges &destination, int rasterIndex, double gamma, QSize *pictureSize)
{
    const std::uint32_t rop = platform::gdi::rop3FromRasterIndex(rasterIndex);
    const std::int64_t dw = destination.width(), dh = destination.height();
    if (dw <= 0 || dh <= 0)
        return false;
    TTIFFBitmap tiff;
    tiff.LoadFromFile(fileName);
    // A sheet that is not drawn is never passed over in silence: what it
    // is, when it is a TIFF the reader does not read.
    if (tiff.PageCount() == 0)
        throw TiffError(tiff.NoPagesText().isEmpty() ? tiffFormatErrorText() : tiff.NoPagesText());
    if (pictureSize) {
        const TTIFFIFD &first = tiff.Page(0);
        *pictureSize = QSize(static_cast<int>(std::min<std::uint32_t>(first.tagValue(tagImageWidth, 0), INT32_MAX)),
                             static_cast<int>(std::min<std::uint32_t>(first.tagValue(tagImageLength, 0), INT32_MAX)));
    }
    bool whole = true;
    std::vector<bool> held;
    const std::optional<Dib> dib = tiff.GetPageRegion(1, source.left, source.top, source.width(), source.height(),
                                                      toInt(dh), gamma, &whole, &held, toInt(dw));
    if (!dib) {
        const TTIFFIFD &page = tiff.Page(0);
        const std::uint32_t width = page.tagValue(tagImageWidth, 0), height = page.tagValue(tagImageLength, 0);
        if (width == 0 || height == 0)
            throw TiffError(tiffStructureErrorText());
        if (source.left < 0 || source.top < 0 || source.width() < 1 || source.height() < 1)
            return false;
        throw TiffError(QStringLiteral("Размер изображения в файле (") + QString::number(width) +
                        QStringLiteral(" × ") + QString::number(height) +
                        QStringLiteral(") меньше размера, указанного в слое."));
    }
    // Columns beyond the rectangle's are picked here, as the stretch would
    // pick them, so that only the pixels drawn travel with the picture.
    const QImage image = dib->toImage(toInt(std::min<std::int64_t>(dw, dib->width())));
    if (image.isNull())
        return false;
    canvas.setStretchBltMode(platform::gdi::COLORONCOLOR);
    if (whole) {
        blitSheet(canvas, toInt(destination.left), toInt(destination.top), toInt(dw), toInt(dh), image,
                  QRect(0, 0, image.width(), image.height()), rop);
        return true;
    }
    // What the file holds is drawn, each run of rows it holds into its share
    // of the rectangle; the rest of the map shows through where it holds
    // nothing, and that it holds less than the page says is not passed over.
    const std::int64_t rows = image.height();
    held.resize(static_cast<size_t>(rows), false);
    auto edge = [&](std::int64_t j) { return destination.top + (2 * j * dh + rows) / (2 * rows); };
    for (std::int64_t j = 0; j < rows;) {
        if (!held[static_cast<size_t>(j)]) {
            ++j;
            continue;
        }
        std::int64_t end = j;
        while (end < rows && held[static_cast<size_t>(end)])
            ++end;
        const std::int64_t top = edge(j), bottom = edge(end);
        if (bottom > top)
            blitSheet(canvas, toInt(destination.left), toInt(top), toInt(dw), toInt(bottom - top),
                      image.copy(0, static_cast<int>(j), image.width(), static_cast<int>(end - j)),
                      QRect(0, 0, image.width(), static_cast<int>(end - j)), rop);
        j = end;
    }
    const TTIFFIFD &page = tiff.Page(0);
    throw TiffError(tiffCompressionDecoded(page.Compression()) ? tiffReadErrorText() : tiffCompressionErrorText());
}

} // namespace raster

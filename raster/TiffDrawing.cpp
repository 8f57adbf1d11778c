// A TIFF window on a canvas.

#include "raster/TiffDrawing.h"

#include "raster/SheetBlit.h"
#include "raster/TiffReader.h"

#include "platform/gdi/Canvas.h"
#include "platform/gdi/RasterOps.h"
#include "platform/imaging/ReducedLevels.h"

#include <algorithm>
#include <array>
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
    canvas.setStretchBltMode(platform::gdi::COLORONCOLOR);
    // Shown 2 times smaller or more: from the page's reduced levels, kept
    // between views (a line scan is reduced keeping its lines instead, and
    // quickly, row by row).
    const TTIFFIFD &page = tiff.Page(0);
    if (page.BitsPerSample() > 1 && dw < source.width() && dh < source.height() && dw <= INT32_MAX &&
        dh <= INT32_MAX && source.right <= INT32_MAX && source.bottom <= INT32_MAX) {
        const platform::imaging::LevelSheet sheet{
            QStringLiteral("own"), fileName, 0,
            QSize(static_cast<int>(std::min<std::uint32_t>(page.tagValue(tagImageWidth, 0), INT32_MAX)),
                  static_cast<int>(std::min<std::uint32_t>(page.tagValue(tagImageLength, 0), INT32_MAX)))};
        QImage image;
        const bool served = platform::imaging::reduceByLevels(
            sheet, QRect(toInt(source.left), toInt(source.top), toInt(source.width()), toInt(source.height())),
            QSize(toInt(dw), toInt(dh)), {},
            [&](const QRect &window, const QSize &size, QImage &pixels, bool &mask) {
                bool held = true;
                const std::optional<Dib> level = tiff.GetPageRegion(1, window.left(), window.top(), window.width(),
                                                                    window.height(), size.height(), 0, &held,
                                                                    nullptr, size.width());
                if (!level || !held || level->width() != size.width())
                    return false;
                pixels = level->toImage(size.width());
                mask = page.AlphaSample() < 0;
                return !pixels.isNull();
            },
            image);
        if (served) {
            // The layer's gamma on shades of black and on colours, as a
            // window read with it has it.
            if (gamma != 0 && ((page.Photometric() == phBlackIsZero && page.BitsPerSample() == 8) ||
                               page.Photometric() == phRgb)) {
                const std::array<std::uint8_t, 256> table = platform::gdi::gammaTable(gamma);
                for (int y = 0; y < image.height(); ++y) {
                    auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
                    for (int x = 0; x < image.width(); ++x)
                        line[x] = qRgba(table[qRed(line[x])], table[qGreen(line[x])], table[qBlue(line[x])],
                                        qAlpha(line[x]));
                }
            }
            blitSheet(canvas, toInt(destination.left), toInt(destination.top), toInt(dw), toInt(dh), image,
                      image.rect(), rop);
            return true;
        }
    }
    bool whole = true;
    std::vector<bool> held;
    const std::optional<Dib> dib = tiff.GetPageRegion(1, source.left, source.top, source.width(), source.height(),
                                                      toInt(dh), gamma, &whole, &held, toInt(dw));
    if (!dib) {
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
    throw TiffError(tiffCompressionDecoded(page.Compression()) ? tiffReadErrorText() : tiffCompressionErrorText());
}

} // namespace raster

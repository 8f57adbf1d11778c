#pragma once
// A large grey scan for the benchmarks of reduced views, written once into
// $TOLVANE_BENCH_DIR by libtiff (8-bit grey, LZW strips) under two names,
// the own reader's (".tiff") and the imaging library's (".tif"): paper in
// broad shades, a grid line of 2 pixels every 250, thin contour lines every
// 180 pixels round a point; and a view of it drawn by either reader.

#include "bench/BenchFolder.h"
#include "platform/gdi/PainterCanvas.h"
#include "raster/LeadTools.h"
#include "raster/TiffDrawing.h"

#include <QDir>
#include <QFile>

#include <benchmark/benchmark.h>
#include <tiffio.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace bench {

struct GreySheet {
    QString tiff, tif;
};

inline GreySheet writeGreySheet(const QString &stem, int width, int height, int rowsPerStrip, double cx, double cy)
{
    const QDir dir(benchFolder());
    GreySheet s{dir.filePath(stem + QStringLiteral(".tiff")), dir.filePath(stem + QStringLiteral(".tif"))};
    if (!QFile::exists(s.tiff)) {
        TIFF *t = TIFFOpen(QFile::encodeName(s.tiff).constData(), "w");
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, width);
        TIFFSetField(t, TIFFTAG_IMAGELENGTH, height);
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
        TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, rowsPerStrip);
        TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        std::vector<std::uint8_t> row(static_cast<std::size_t>(width));
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                int v = 236 - ((x >> 8) + (y >> 9)) % 20;
                if (x % 250 < 2 || y % 250 < 2)
                    v = 40;
                if (std::fmod(std::hypot(x - cx, y - cy), 180.0) < 1.2)
                    v = 90;
                row[std::size_t(x)] = static_cast<std::uint8_t>(v);
            }
            TIFFWriteScanline(t, row.data(), static_cast<std::uint32_t>(y), 0);
        }
        TIFFClose(t);
    }
    if (!QFile::exists(s.tif))
        QFile::copy(s.tiff, s.tif);
    return s;
}

// The `source` window of the sheet drawn into w x h pixels, `k` sheet
// pixels a screen pixel on each axis, as the map hands it to the drawers.
inline void drawGreyView(bool own, const GreySheet &sheet, const raster::Edges &source, int w, int h, double kx,
                         double ky)
{
    QImage target(w, h, QImage::Format_RGB32);
    target.fill(Qt::white);
    platform::gdi::PainterCanvas canvas(target);
    const raster::Edges destination{0, 0, w, h};
    if (own)
        raster::DrawTiffRegion(sheet.tiff, canvas, source, destination, 2, 0);
    else
        raster::DrawImageWithLead(nullptr, canvas, {sheet.tif, source, destination, 2, 0, 0, kx, ky});
    benchmark::DoNotOptimize(target);
}

} // namespace bench

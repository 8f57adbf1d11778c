// A 20,000 x 20,000 grey scan (400 Mpx, 8 bits, LZW in strips of 32 rows,
// placed at 0.25 m a pixel) seen at working scales, as a surveyor zooms in
// from the overview: a 1,000 x 700 view at 1:3125 (3.3 sheet pixels a
// screen pixel) and at 1:5000 (5.3), each as the first view (the sheet's
// kept levels forgotten before each run), the same view drawn again, and a
// pan by a tenth of the screen at each run, through the own reader
// (".tiff") and the imaging library (".tif"). The sheet is written once
// into $TOLVANE_BENCH_DIR as big.tiff and big.tif (bench/big_sheet.sh runs
// this beside another build).

#include "bench/BenchFolder.h"
#include "platform/gdi/PainterCanvas.h"
#include "raster/LeadTools.h"
#include "raster/TiffDrawing.h"

#include "platform/imaging/ReducedLevels.h"

#include <QDir>
#include <QFile>

#include <benchmark/benchmark.h>
#include <tiffio.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr int kSide = 20000;
constexpr int kViewW = 1000, kViewH = 700;
// Screen pixels of 96 dpi on the map, over sheet pixels of 0.25 m.
double sheetPixelsPerScreenPixel(int scale)
{
    return scale * 0.0254 / 96 / 0.25;
}

// Paper in broad shades, a grid line of 2 pixels every 250, thin contour
// lines every 180 pixels round a point.
void drawRow(int y, std::vector<std::uint8_t> &row)
{
    for (int x = 0; x < kSide; ++x) {
        int v = 236 - ((x >> 8) + (y >> 9)) % 20;
        if (std::fmod(std::hypot(x - 9000.0, y - 11000.0), 180.0) < 1.2)
            v = 90;
        if (x % 250 < 2 || y % 250 < 2)
            v = 40;
        row[std::size_t(x)] = static_cast<std::uint8_t>(v);
    }
}

struct Sheet {
    QString tiff, tif;
};

const Sheet &sheet()
{
    static const Sheet files = [] {
        const QDir dir(bench::benchFolder());
        Sheet s{dir.filePath(QStringLiteral("big.tiff")), dir.filePath(QStringLiteral("big.tif"))};
        if (!QFile::exists(s.tiff)) {
            TIFF *t = TIFFOpen(QFile::encodeName(s.tiff).constData(), "w");
            TIFFSetField(t, TIFFTAG_IMAGEWIDTH, kSide);
            TIFFSetField(t, TIFFTAG_IMAGELENGTH, kSide);
            TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
            TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
            TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
            TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
            TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 32);
            TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
            std::vector<std::uint8_t> row(kSide);
            for (int y = 0; y < kSide; ++y) {
                drawRow(y, row);
                TIFFWriteScanline(t, row.data(), static_cast<std::uint32_t>(y), 0);
            }
            TIFFClose(t);
        }
        if (!QFile::exists(s.tif))
            QFile::copy(s.tiff, s.tif);
        return s;
    }();
    return files;
}

// The view whose top-left sheet pixel is (left, top), as the map window
// hands it to the drawers.
void draw(bool own, int scale, std::int64_t left, std::int64_t top)
{
    const double k = sheetPixelsPerScreenPixel(scale);
    const raster::Edges source{left, top, left + std::llround(kViewW * k), top + std::llround(kViewH * k)};
    QImage target(kViewW, kViewH, QImage::Format_RGB32);
    target.fill(Qt::white);
    platform::gdi::PainterCanvas canvas(target);
    const raster::Edges destination{0, 0, kViewW, kViewH};
    if (own)
        raster::DrawTiffRegion(sheet().tiff, canvas, source, destination, 2, 0);
    else
        raster::DrawImageWithLead(nullptr, canvas, {sheet().tif, source, destination, 2, 0, 0, k, k});
    benchmark::DoNotOptimize(target);
}

// The view in the sheet's middle: the first one (nothing kept), or drawn
// again.
void view(benchmark::State &state, bool own, int scale, bool first)
{
    sheet();
    const std::int64_t left = kSide / 3, top = kSide / 3;
    platform::imaging::forgetReducedLevels();
    draw(own, scale, left, top);
    for (auto _ : state) {
        if (first) {
            state.PauseTiming();
            platform::imaging::forgetReducedLevels();
            state.ResumeTiming();
        }
        draw(own, scale, left, top);
    }
}

// Panned by a tenth of the screen to the right and down at each run.
void pan(benchmark::State &state, bool own, int scale)
{
    sheet();
    const double k = sheetPixelsPerScreenPixel(scale);
    const std::int64_t stepX = std::llround(kViewW / 10 * k), stepY = std::llround(kViewH / 10 * k);
    const std::int64_t spanX = kSide - std::llround(kViewW * k) - 1, spanY = kSide - std::llround(kViewH * k) - 1;
    platform::imaging::forgetReducedLevels();
    std::int64_t step = 0;
    draw(own, scale, 0, 0);
    for (auto _ : state) {
        ++step;
        draw(own, scale, step * stepX % spanX, step * stepY % spanY);
    }
}

void BM_BigSheetOwn3125FirstView(benchmark::State &s) { view(s, true, 3125, true); }
void BM_BigSheetOwn3125Again(benchmark::State &s) { view(s, true, 3125, false); }
void BM_BigSheetOwn3125Pan(benchmark::State &s) { pan(s, true, 3125); }
void BM_BigSheetOwn5000FirstView(benchmark::State &s) { view(s, true, 5000, true); }
void BM_BigSheetOwn5000Again(benchmark::State &s) { view(s, true, 5000, false); }
void BM_BigSheetOwn5000Pan(benchmark::State &s) { pan(s, true, 5000); }
void BM_BigSheetLibrary3125FirstView(benchmark::State &s) { view(s, false, 3125, true); }
void BM_BigSheetLibrary3125Again(benchmark::State &s) { view(s, false, 3125, false); }
void BM_BigSheetLibrary3125Pan(benchmark::State &s) { pan(s, false, 3125); }
void BM_BigSheetLibrary5000FirstView(benchmark::State &s) { view(s, false, 5000, true); }
void BM_BigSheetLibrary5000Again(benchmark::State &s) { view(s, false, 5000, false); }
void BM_BigSheetLibrary5000Pan(benchmark::State &s) { pan(s, false, 5000); }
BENCHMARK(BM_BigSheetOwn3125FirstView)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BigSheetOwn3125Again)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BigSheetOwn3125Pan)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BigSheetOwn5000FirstView)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BigSheetOwn5000Again)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BigSheetOwn5000Pan)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BigSheetLibrary3125FirstView)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BigSheetLibrary3125Again)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BigSheetLibrary3125Pan)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BigSheetLibrary5000FirstView)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BigSheetLibrary5000Again)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BigSheetLibrary5000Pan)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

// Reduced views of a large grey scan, as a surveyor looks over an A1 sheet:
// 9,350 x 13,244 pixels (124 Mpx) of 8-bit grey in LZW strips of 16 rows,
// drawn whole at 1:5000 (into 719 x 1,019 pixels) and then a 1,280 x 800
// view at a sixth of its size panned across it, by the own reader
// (".tiff") and the imaging library (".tif"). A redraw of the same view and
// a pan cost what the screen shows once the sheet's reduced levels are
// kept; "first view" forgets them before each run (where the build has
// them), so it costs the read of the sheet's pixels under the view. The
// sheet is written once into $TOLVANE_BENCH_DIR as grey.tiff and grey.tif
// (bench/levels_vs_gdal.sh times gdal_translate -r average on the same
// views).

#include "bench/BenchFolder.h"
#include "platform/gdi/PainterCanvas.h"
#include "raster/LeadTools.h"
#include "raster/TiffDrawing.h"

#if __has_include("platform/imaging/ReducedLevels.h")
#include "platform/imaging/ReducedLevels.h"
#define TOLVANE_REDUCED_LEVELS 1
#endif

#include <QDir>
#include <QFile>

#include <benchmark/benchmark.h>
#include <tiffio.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr int kWidth = 9350, kHeight = 13244;
// The whole sheet at 1:5000, and the panned view.
constexpr int kWholeW = 719, kWholeH = 1019;
constexpr int kPanW = 1280, kPanH = 800, kPanK = 6;

// Paper in broad shades, a grid line of 2 pixels every 250, thin contour
// lines.
void drawRow(int y, std::vector<std::uint8_t> &row)
{
    for (int x = 0; x < kWidth; ++x) {
        int v = 236 - ((x >> 8) + (y >> 9)) % 20;
        if (x % 250 < 2 || y % 250 < 2)
            v = 40;
        const double r = std::hypot(x - 4000.0, y - 6500.0);
        if (std::fmod(r, 180.0) < 1.2)
            v = 90;
        row[std::size_t(x)] = static_cast<std::uint8_t>(v);
    }
}

// The sheet's two names: the own reader's and the imaging library's.
struct Sheet {
    QString tiff, tif;
};

const Sheet &sheet()
{
    static const Sheet files = [] {
        const QDir dir(bench::benchFolder());
        Sheet s{dir.filePath(QStringLiteral("grey.tiff")), dir.filePath(QStringLiteral("grey.tif"))};
        if (!QFile::exists(s.tiff)) {
            TIFF *t = TIFFOpen(QFile::encodeName(s.tiff).constData(), "w");
            TIFFSetField(t, TIFFTAG_IMAGEWIDTH, kWidth);
            TIFFSetField(t, TIFFTAG_IMAGELENGTH, kHeight);
            TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
            TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
            TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
            TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
            TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 16);
            TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
            std::vector<std::uint8_t> row(kWidth);
            for (int y = 0; y < kHeight; ++y) {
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

void draw(bool own, const raster::Edges &source, int w, int h)
{
    QImage target(w, h, QImage::Format_RGB32);
    target.fill(Qt::white);
    platform::gdi::PainterCanvas canvas(target);
    const raster::Edges destination{0, 0, w, h};
    if (own)
        raster::DrawTiffRegion(sheet().tiff, canvas, source, destination, 2, 0);
    else
        raster::DrawImageWithLead(nullptr, canvas,
                                  {sheet().tif, source, destination, 2, 0, 0, double(source.width()) / w,
                                   double(source.height()) / h});
    benchmark::DoNotOptimize(target);
}

void forgetLevels()
{
#ifdef TOLVANE_REDUCED_LEVELS
    platform::imaging::forgetReducedLevels();
#endif
}

// The whole sheet at 1:5000: the first view, or redrawn.
void whole(benchmark::State &state, bool own, bool first)
{
    sheet();
    const raster::Edges source{0, 0, kWidth, kHeight};
    draw(own, source, kWholeW, kWholeH);
    for (auto _ : state) {
        if (first) {
            state.PauseTiming();
            forgetLevels();
            state.ResumeTiming();
        }
        draw(own, source, kWholeW, kWholeH);
    }
}

// A view at a sixth, panned by a tenth of the screen at each run across the
// sheet and back.
void pan(benchmark::State &state, bool own)
{
    sheet();
    const int spanW = kPanW * kPanK, spanH = kPanH * kPanK;
    int step = 0;
    draw(own, {0, 0, spanW, spanH}, kPanW, kPanH);
    for (auto _ : state) {
        const int left = (step * kPanW / 10 * kPanK) % (kWidth - spanW);
        const int top = (step * kPanH / 10 * kPanK) % (kHeight - spanH);
        ++step;
        draw(own, {left, top, left + spanW, top + spanH}, kPanW, kPanH);
    }
}

void BM_ReducedViewOwnFirstView(benchmark::State &state) { whole(state, true, true); }
void BM_ReducedViewOwnRedraw(benchmark::State &state) { whole(state, true, false); }
void BM_ReducedViewOwnPan(benchmark::State &state) { pan(state, true); }
void BM_ReducedViewLibraryFirstView(benchmark::State &state) { whole(state, false, true); }
void BM_ReducedViewLibraryRedraw(benchmark::State &state) { whole(state, false, false); }
void BM_ReducedViewLibraryPan(benchmark::State &state) { pan(state, false); }
BENCHMARK(BM_ReducedViewOwnFirstView)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReducedViewOwnRedraw)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReducedViewOwnPan)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReducedViewLibraryFirstView)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReducedViewLibraryRedraw)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReducedViewLibraryPan)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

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

#include "GreySheet.h"

#if __has_include("platform/imaging/ReducedLevels.h")
#include "platform/imaging/ReducedLevels.h"
#define TOLVANE_REDUCED_LEVELS 1
#endif

#include <benchmark/benchmark.h>

namespace {

constexpr int kWidth = 9350, kHeight = 13244;
// The whole sheet at 1:5000, and the panned view.
constexpr int kWholeW = 719, kWholeH = 1019;
constexpr int kPanW = 1280, kPanH = 800, kPanK = 6;

const bench::GreySheet &sheet()
{
    static const bench::GreySheet files =
        bench::writeGreySheet(QStringLiteral("grey"), kWidth, kHeight, 16, 4000, 6500);
    return files;
}

void draw(bool own, const raster::Edges &source, int w, int h)
{
    bench::drawGreyView(own, sheet(), source, w, h, double(source.width()) / w, double(source.height()) / h);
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

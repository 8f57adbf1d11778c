// A 20,000 x 20,000 grey scan (400 Mpx, 8 bits, LZW in strips of 32 rows,
// placed at 0.25 m a pixel) seen at working scales, as a surveyor zooms in
// from the overview: a 1,000 x 700 view at 1:3125 (3.3 sheet pixels a
// screen pixel) and at 1:5000 (5.3), each as the first view (the sheet's
// kept levels forgotten before each run), the same view drawn again, and a
// pan by a tenth of the screen at each run, through the own reader
// (".tiff") and the imaging library (".tif"). The sheet is written once
// into $TOLVANE_BENCH_DIR as big.tiff and big.tif (bench/levels_vs_gdal.sh
// runs this beside another build).

#include "GreySheet.h"

#include "platform/imaging/ReducedLevels.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>

namespace {

constexpr int kSide = 20000;
constexpr int kViewW = 1000, kViewH = 700;
// Screen pixels of 96 dpi on the map, over sheet pixels of 0.25 m.
double sheetPixelsPerScreenPixel(int scale)
{
    return scale * 0.0254 / 96 / 0.25;
}

const bench::GreySheet &sheet()
{
    static const bench::GreySheet files = bench::writeGreySheet(QStringLiteral("big"), kSide, kSide, 32, 9000, 11000);
    return files;
}

// The view whose top-left sheet pixel is (left, top), as the map window
// hands it to the drawers.
void draw(bool own, int scale, std::int64_t left, std::int64_t top)
{
    const double k = sheetPixelsPerScreenPixel(scale);
    bench::drawGreyView(own, sheet(),
                        {left, top, left + std::llround(kViewW * k), top + std::llround(kViewH * k)}, kViewW, kViewH,
                        k, k);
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

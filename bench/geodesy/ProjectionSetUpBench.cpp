// Setting up a layer's projection from its text, as every redraw asks for
// it: a parameter text (a new central meridian each time, so that nothing
// is kept between set-ups), and texts that name no projection, which are
// refused (a name, a code, a bare key).

#include "geodesy/ProjectionBinding.h"

#include <QString>

#include <benchmark/benchmark.h>

namespace {

void setUp(benchmark::State &state, const QString &text, bool accepted)
{
    for (auto _ : state) {
        geodesy::projPJ P = geodesy::pj_init_plus_path(text, QStringLiteral(".\\nad"));
        if (bool(P) != accepted)
            state.SkipWithError("the text was not taken as expected");
        geodesy::pj_free(P);
    }
}

void BM_ParameterText(benchmark::State &state)
{
    int meridian = 0;
    for (auto _ : state) {
        const QString text = QStringLiteral("+proj=tmerc +ellps=krass +lon_0=%1 +x_0=6500000").arg(++meridian % 180);
        geodesy::projPJ P = geodesy::pj_init_plus_path(text, QStringLiteral(".\\nad"));
        if (!P)
            state.SkipWithError("a parameter text was refused");
        geodesy::pj_free(P);
    }
}
BENCHMARK(BM_ParameterText);

void BM_RefusedName(benchmark::State &state)
{
    setUp(state, QStringLiteral("Pulkovo 1942 / Gauss-Kruger zone 6"), false);
}
BENCHMARK(BM_RefusedName);

void BM_RefusedCode(benchmark::State &state)
{
    setUp(state, QStringLiteral("EPSG:28406"), false);
}
BENCHMARK(BM_RefusedCode);

void BM_RefusedBareKey(benchmark::State &state)
{
    setUp(state, QStringLiteral("+proj +ellps=krass +lon_0=33"), false);
}
BENCHMARK(BM_RefusedBareKey);

} // namespace

BENCHMARK_MAIN();

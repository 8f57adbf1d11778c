// A report expression of the XML report library with five operators and two
// field references, evaluated 1,000,000 times through the report's Calc:
// the name lookup, the expression cache, the compiled wrapper function and
// two Get calls that read the data set's fields. In the same run, the same
// expression through the banded engine's Calc, and a Lua 5.4 chunk that
// reads its two fields through a function call (run by lua5.4 and timed by
// Lua itself with os.clock, without the interpreter's start; the others in
// this process's processor time, bench/ProcessorTime.h, so the Time column
// compares them alike). The field values change on every evaluation.
//
//   build/bench/bench_xmlexpressions
//   build/bench/bench_xmlexpressions --benchmark_filter=XmlReportCalc   (one of them, whole process)

#include "bench/LuaChunk.h"
#include "bench/ProcessorTime.h"
#include "reports/language/ExpressionParser.h"
#include "script/Languages.h"
#include "script/Script.h"
#include "xmlreports/Report.h"
#include "xmlreports/Resources.h"
#include "xmlreports/XmlReportLibrary.h"

#include <QCoreApplication>
#include <QHash>

#include <benchmark/benchmark.h>

namespace {

constexpr int kEvaluations = 1000000;

void BM_XmlReportCalc(benchmark::State &state)
{
    using namespace xmlreports;
    script::ScriptLibrary scripts;
    script::RegisterCoreModules(scripts);
    script::RegisterBuiltInLanguages(scripts);
    XmlReportLibrary library(scripts);
    LoadReportTexts(library);
    InitReportUnit(library);
    TfrxReport report(library);
    TfrxUserDataSet data(library);
    data.SetName(QStringLiteral("Data"));
    platform::Variant area(0);
    const platform::Variant price(3.5);
    data.OnGetValue = [&](const QString &field, platform::Variant &value) {
        value = field == QLatin1String("Area") ? area : price;
    };
    report.DataSets().Add()->SetDataSet(&data);
    if (!report.SetUpScript()) {
        state.SkipWithError("the report's script did not compile");
        return;
    }
    const QString expression = QStringLiteral("(<Data.\"Area\"> * 2 + <Data.\"Price\">) / 4 - 1 > 10");
    qint64 hits = 0;
    for (auto _ : state) {
        const bench::ProcessorTimer timer(state);
        for (int i = 1; i <= kEvaluations; ++i) {
            area = platform::Variant(i % 100);
            hits += report.Calc(expression).toBool();
        }
    }
    state.counters["true"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
    state.counters["compiled"] = report.ExpressionCache().Compilations();
}

void BM_BandedCalc(benchmark::State &state)
{
    reports::Parser parser;
    QHash<QString, reports::Variant> fields{{QStringLiteral("Data.Area"), reports::Variant(0)},
                                            {QStringLiteral("Data.Price"), reports::Variant(3.5)}};
    parser.OnGetValue = [&](const QString &name, reports::Variant &value) {
        if (const auto it = fields.constFind(name); it != fields.constEnd())
            value = *it;
    };
    reports::Variant &area = fields[QStringLiteral("Data.Area")];
    const QString expression = QStringLiteral("([Data.Area] * 2 + [Data.Price]) / 4 - 1 > 10");
    qint64 hits = 0;
    for (auto _ : state) {
        const bench::ProcessorTimer timer(state);
        for (int i = 1; i <= kEvaluations; ++i) {
            area = reports::Variant(i % 100);
            hits += parser.Calc(expression).rawInteger();
        }
    }
    state.counters["true"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}

void BM_Lua(benchmark::State &state)
{
    const QString chunk = QStringLiteral(R"(
local r = {Area = 0, Price = 3.5}
local function get(name) return r[name] end
local f = load("return (get('Area') * 2 + get('Price')) / 4 - 1 > 10", "expr", "t", {get = get})
local n = 0
local t0 = os.clock()
for i = 1, %1 do
  r.Area = i %% 100
  if f() then n = n + 1 end
end
io.write(string.format("%%.6f %%d", os.clock() - t0, n))
)")
                              .arg(kEvaluations)
                              .replace(QStringLiteral("%%"), QStringLiteral("%"));
    bench::runLuaChunk(state, chunk);
}

} // namespace

BENCHMARK(BM_XmlReportCalc)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
BENCHMARK(BM_BandedCalc)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
BENCHMARK(BM_Lua)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// Loading grows with what is loaded: the library's own report read from a
// template (".fr3") of 1,000, 10,000 and 100,000 text objects, each beside
// QXmlStreamReader scanning the same bytes (every token, attributes
// included); a text object of 8,000 and 80,000 lines written as character
// references; and a prepared report (".fp3") of one page holding 1,000,
// 10,000 and 100,000 printed columns read back and its page built. Goals: a
// template's load within 3x of the scan of its file, and 10x the objects or
// the text costing about 10x the time (the prepared report's too, which
// also builds every object of its page).
//
//   build-bench/bench/bench_xmlreports --benchmark_filter='Load|Scan|Prepared|Lines'
//
// The text objects sit 20 to a data band and 50 bands to a page; each names
// the data set "Rows" (made before the load, as a program's own data sets
// are), so that one data set is watched by all of them.

#include "ReportTestClasses.h"
#include "Templates.h"
#include "XmlScan.h"

#include "platform/classlib/Streams.h"
#include "xmlreports/DataSets.h"
#include "xmlreports/Pages.h"
#include "xmlreports/PreviewPages.h"
#include "xmlreports/Report.h"

#include <QByteArray>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>

using namespace xmlreports;
using platform::classlib::TMemoryStream;

namespace {

// The library as the tests start it: its classes, the script languages its
// builds run and its texts; alive for the whole run.
XmlReportLibrary &library()
{
    static XmlReportLibrary *started = new xmltest::TestLibrary;
    return *started;
}

void startLibrary()
{
    library();
}

// The data set the text objects name, alive for the whole run.
TfrxUserDataSet &rows()
{
    static TfrxUserDataSet *set = [] {
        auto *s = new TfrxUserDataSet(library());
        s->SetName(QStringLiteral("Rows"));
        s->Fields()->Add(QStringLiteral("Title"));
        return s;
    }();
    return *set;
}

// One text object whose text is that many lines, each "line" and a line
// end written as two character references.
QByteArray linesTemplateOf(int lines)
{
    QByteArray out = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
                     "<TfrxReport Name=\"\">\r\n  <TfrxReportPage Name=\"Page1\">\r\n"
                     "    <TfrxMemoView Name=\"Memo1\" Width=\"400\" Height=\"20\" Text=\"";
    out.reserve(out.size() + lines * 14 + 64);
    for (int i = 0; i < lines; ++i)
        out += "line&#13;&#10;";
    out += "\"/>\r\n  </TfrxReportPage>\r\n</TfrxReport>\r\n";
    return out;
}

// A prepared report of one page on which a data band prints that many
// columns side by side.
QByteArray preparedOf(int columns)
{
    startLibrary();
    const QByteArray text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
                            "<TfrxReport Name=\"\">\r\n  <TfrxReportPage Name=\"Page1\">\r\n"
                            "    <TfrxMasterData Name=\"MasterData1\" Top=\"100\" Width=\"718\" Height=\"20\" "
                            "RowCount=\"" +
                            QByteArray::number(columns) + "\" Columns=\"" + QByteArray::number(columns) +
                            "\" ColumnWidth=\"0.007\">\r\n"
                            "      <TfrxMemoView Name=\"Memo1\" Width=\"5\" Height=\"18\" Text=\"[Line]\"/>\r\n"
                            "    </TfrxMasterData>\r\n  </TfrxReportPage>\r\n</TfrxReport>\r\n";
    TfrxReport report(library());
    report.EngineOptions()->NewSilentMode = simSilent;
    TMemoryStream in(text);
    report.LoadFromStream(in);
    if (!report.BuildReport() || report.PreviewPages()->PageCount() != 1) {
        std::fprintf(stderr, "the report of %d columns was not built: %s\n", columns,
                     qPrintable(report.Errors().join(u'\n')));
        std::abort();
    }
    TMemoryStream out;
    report.PreviewPages()->SaveToStream(out);
    return out.Memory();
}

const QByteArray &bytesOf(std::map<int, QByteArray> &cache, int n, QByteArray (*make)(int))
{
    auto it = cache.find(n);
    if (it == cache.end())
        it = cache.emplace(n, make(n)).first;
    return it->second;
}

const QByteArray &templateBytes(int memos)
{
    static std::map<int, QByteArray> cache;
    return bytesOf(cache, memos, xmlbench::templateOf);
}

std::unique_ptr<TfrxReport> load(const QByteArray &bytes)
{
    auto report = std::make_unique<TfrxReport>(library());
    report->EngineOptions()->NewSilentMode = simSilent;
    TMemoryStream in(bytes);
    report->LoadFromStream(in);
    return report;
}


void sizes(benchmark::internal::Benchmark *b)
{
    b->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
}

// The template read into the library's report; freeing it is not timed.
void BM_LoadTemplate(benchmark::State &state)
{
    startLibrary();
    rows();
    const QByteArray &bytes = templateBytes(int(state.range(0)));
    size_t objects = 0;
    for (auto _ : state) {
        auto report = load(bytes);
        state.PauseTiming();
        objects = report->AllObjects().size();
        report.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
    state.counters["objects"] = double(objects);
}
BENCHMARK(BM_LoadTemplate)->Apply(sizes);

// Read and freed again.
void BM_LoadAndFreeTemplate(benchmark::State &state)
{
    startLibrary();
    rows();
    const QByteArray &bytes = templateBytes(int(state.range(0)));
    for (auto _ : state)
        load(bytes).reset();
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_LoadAndFreeTemplate)->Apply(sizes);

void BM_ScanTemplate(benchmark::State &state)
{
    const QByteArray &bytes = templateBytes(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(xmlbench::scanXml(bytes));
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_ScanTemplate)->Apply(sizes);

void BM_LoadLinesTemplate(benchmark::State &state)
{
    startLibrary();
    static std::map<int, QByteArray> cache;
    const QByteArray &bytes = bytesOf(cache, int(state.range(0)), linesTemplateOf);
    for (auto _ : state)
        load(bytes).reset();
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_LoadLinesTemplate)
    ->Arg(8000)
    ->Arg(80000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_ScanLinesTemplate(benchmark::State &state)
{
    static std::map<int, QByteArray> cache;
    const QByteArray &bytes = bytesOf(cache, int(state.range(0)), linesTemplateOf);
    for (auto _ : state)
        benchmark::DoNotOptimize(xmlbench::scanXml(bytes));
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_ScanLinesTemplate)
    ->Arg(8000)
    ->Arg(80000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

const QByteArray &preparedBytes(int columns)
{
    static std::map<int, QByteArray> cache;
    return bytesOf(cache, columns, preparedOf);
}

// The prepared report read back and its page built, as a preview or the
// pages listing does; freed untimed.
void BM_LoadPrepared(benchmark::State &state)
{
    const QByteArray &bytes = preparedBytes(int(state.range(0)));
    for (auto _ : state) {
        auto report = std::make_unique<TfrxReport>(library());
        auto pages = std::make_unique<TfrxPreviewPages>(report.get());
        TMemoryStream in(bytes);
        pages->LoadFromStream(in, false);
        benchmark::DoNotOptimize(pages->GetPage(0));
        state.PauseTiming();
        pages.reset();
        report.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_LoadPrepared)->Apply(sizes);

void BM_ScanPrepared(benchmark::State &state)
{
    const QByteArray &bytes = preparedBytes(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(xmlbench::scanXml(bytes));
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_ScanPrepared)->Apply(sizes);

} // namespace

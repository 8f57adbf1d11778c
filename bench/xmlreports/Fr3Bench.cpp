// Reading and writing a report template (".fr3") of 2,000 text objects on
// ten pages, beside QXmlStreamReader only scanning the same bytes (every
// token, attributes included), in the same run. Goal: reading and writing
// each within 3x of the scan.
//
//   build/bench/bench_xmlreports               the three, Google Benchmark
//   build/bench/bench_xmlreports --load-template FILE
//                                              the loading process of the
//                                              benchmark beside xmllint
//   build/bench/bench_xmlreports --loop KIND N KIND (read, write or scan) N
//                                              times and nothing else, for
//                                              whole-process timing
//
// The objects are the tests' report, page and text classes (positions,
// font, frame, text lines, a reference), which stand where the library's
// own report, page and memo classes will.

#include "ReportTestClasses.h"
#include "XmlScan.h"
#include "XmllintBench.h"

#include "bench/CsvReport.h"

#include "platform/classlib/Streams.h"
#include "platform/classlib/WideStrings.h"
#include "xmlreports/Serializer.h"

#include <QByteArray>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

using namespace xmltest;

namespace {

constexpr int kObjects = 2000;
constexpr int kPages = 10;

std::unique_ptr<TfrxTestReport> makeReport()
{
    registerTestClasses();
    auto report = std::make_unique<TfrxTestReport>();
    report->SetName(QStringLiteral("Report1"));
    report->ScriptText()->SetText(QStringLiteral("begin\r\nend."));
    for (int p = 0; p < kPages; ++p) {
        auto *page = new TfrxTestPage(report.get());
        page->SetName(QStringLiteral("Page%1").arg(p + 1));
        page->SetParent(report.get());
        TfrxTestMemo *previous = nullptr;
        for (int i = 0; i < kObjects / kPages; ++i) {
            auto *memo = new TfrxTestMemo(report.get());
            memo->SetParent(page);
            memo->SetName(QStringLiteral("Memo%1").arg(p * (kObjects / kPages) + i + 1));
            memo->SetBounds(18.9 + (i % 4) * 170.5, 37.8 + (i / 4) * 18.9, 170.08, 18.9);
            memo->SetParentFont(i % 3 != 0);
            memo->Font()->SetName(QStringLiteral("Arial"));
            memo->Font()->SetSize(8 + i % 3);
            memo->Frame()->Typ = i % 2 ? 15 : 0;
            memo->Memo()->SetText(i % 5 == 0 ? QStringLiteral("Відомість ділянок [Date]")
                                             : QStringLiteral("[Parcels.\"Area\"] m2 <%1>").arg(i));
            memo->Link = previous;
            previous = memo;
        }
    }
    return report;
}

QByteArray writeTemplate(TfrxTestReport &report)
{
    platform::classlib::TMemoryStream out;
    report.SaveToStream(out);
    return out.Memory();
}

const QByteArray &templateBytes()
{
    static const QByteArray bytes = [] {
        auto report = makeReport();
        return writeTemplate(*report);
    }();
    return bytes;
}

int readTemplate(const QByteArray &bytes)
{
    TfrxTestReport report;
    platform::classlib::TMemoryStream in(bytes);
    report.LoadFromStream(in);
    return static_cast<int>(report.AllObjects().size());
}


void BM_Fr3Read(benchmark::State &state)
{
    const QByteArray &bytes = templateBytes();
    for (auto _ : state)
        benchmark::DoNotOptimize(readTemplate(bytes));
    state.SetBytesProcessed(state.iterations() * bytes.size());
    state.counters["objects"] = readTemplate(bytes);
}
BENCHMARK(BM_Fr3Read)->Unit(benchmark::kMillisecond);

// The same without freeing the report loaded (the class library tells every
// owned component of each one removed).
void BM_Fr3ReadOnly(benchmark::State &state)
{
    const QByteArray &bytes = templateBytes();
    for (auto _ : state) {
        auto report = std::make_unique<TfrxTestReport>();
        platform::classlib::TMemoryStream in(bytes);
        report->LoadFromStream(in);
        state.PauseTiming();
        report.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Fr3ReadOnly)->Unit(benchmark::kMillisecond);

void BM_Fr3Write(benchmark::State &state)
{
    auto report = makeReport();
    qsizetype size = 0;
    for (auto _ : state) {
        size = writeTemplate(*report).size();
        benchmark::DoNotOptimize(size);
    }
    state.SetBytesProcessed(state.iterations() * size);
}
BENCHMARK(BM_Fr3Write)->Unit(benchmark::kMillisecond);

void BM_QXmlStreamReaderScan(benchmark::State &state)
{
    const QByteArray &bytes = templateBytes();
    for (auto _ : state)
        benchmark::DoNotOptimize(xmlbench::scanXml(bytes));
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_QXmlStreamReaderScan)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--load-template") == 0)
        return xmlbench::loadTemplateChild(argv[2]);
    if (argc == 4 && std::strcmp(argv[1], "--loop") == 0) {
        const int count = std::atoi(argv[3]);
        const QByteArray &bytes = templateBytes();
        auto report = std::strcmp(argv[2], "write") == 0 ? makeReport() : nullptr;
        qint64 sum = 0;
        for (int i = 0; i < count; ++i) {
            if (std::strcmp(argv[2], "read") == 0)
                sum += readTemplate(bytes);
            else if (std::strcmp(argv[2], "write") == 0)
                sum += writeTemplate(*report).size();
            else if (std::strcmp(argv[2], "scan") == 0)
                sum += xmlbench::scanXml(bytes);
            else
                return 2;
        }
        std::printf("%lld\n", static_cast<long long>(sum));
        return 0;
    }
    // Its benchmarks report different counters: CSV through the writer that
    // takes them all.
    return bench::runBenchmarks(argc, argv);
}

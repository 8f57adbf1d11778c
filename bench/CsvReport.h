#pragma once
// Google Benchmark's CSV writer takes its counter columns from the first
// benchmark it reports and stops the program on a counter that a later one
// adds. A program whose benchmarks report different counters (a load its
// object count, a scan none, a comparison with another program its own) runs
// them through runBenchmarks(): in CSV its rows are kept to the end and
// written at once, under the columns of all their counters (empty where a
// benchmark has none).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace bench {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
class WholeCsvReporter : public benchmark::CSVReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override { runs_.insert(runs_.end(), runs.begin(), runs.end()); }
    void Finalize() override
    {
        if (!runs_.empty())
            CSVReporter::ReportRuns(runs_);
        runs_.clear();
    }

private:
    std::vector<Run> runs_;
};
#pragma GCC diagnostic pop

// The value of a flag of Google Benchmark as it will take it: the last
// "--name=value" argument, else its environment variable (NAME in capitals).
inline std::string benchmarkFlag(int argc, char **argv, const char *name, const char *variable)
{
    const std::string prefix = std::string("--") + name + "=";
    std::string value;
    if (const char *set = std::getenv(variable))
        value = set;
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], prefix.c_str(), prefix.size()) == 0)
            value = argv[i] + prefix.size();
    return value;
}

// Initialize, run and shut down, as BENCHMARK_MAIN does, with the CSV
// writer above for --benchmark_format=csv and --benchmark_out_format=csv.
inline int runBenchmarks(int argc, char **argv)
{
    const bool csv = benchmarkFlag(argc, argv, "benchmark_format", "BENCHMARK_FORMAT") == "csv";
    const bool csvFile = benchmarkFlag(argc, argv, "benchmark_out_format", "BENCHMARK_OUT_FORMAT") == "csv" &&
                         !benchmarkFlag(argc, argv, "benchmark_out", "BENCHMARK_OUT").empty();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    WholeCsvReporter display, file;
    benchmark::RunSpecifiedBenchmarks(csv ? &display : nullptr, csvFile ? &file : nullptr);
    benchmark::Shutdown();
    return 0;
}

} // namespace bench

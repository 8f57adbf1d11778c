// A template (".fr3") of 10,000 and of 100,000 text objects loaded into the
// library's report from its file, beside `xmllint --stream --noout` reading
// the same file, in one run. Each side runs in a process of its own, so
// that its processor time and peak memory are its own. Goals: the load
// within 5x xmllint's processor time, and the memory the load takes at its
// peak within 3x the file's size.
//
//   build/bench/bench_xmlreports --benchmark_filter=BesideXmllint
//
// Counters, per size, each side's least of the runs: file_MB;
// xmllint_cpu_ms, the whole xmllint process; load_cpu_ms, the whole loading
// process (the library started, the file read into a report); cpu_x, the
// one over the other; load_peak_MB, the
// loading process's peak resident memory less what it held before the
// load (the library started), and peak_x that over the file's size;
// process_peak_MB, the loading process's peak as a whole. xmllint is
// skipped (its counters 0) when it is not installed. With
// TOLVANE_BENCH_PEER naming this benchmark's program of another build (the
// last main's, say), each run loads the file through it too: peer_cpu_ms
// and peer_x (over xmllint's), in the same run.

#include "ReportTestClasses.h"
#include "Templates.h"
#include "XmllintBench.h"

#include "xmlreports/DataSets.h"
#include "xmlreports/Report.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace xmlreports;

namespace {

struct ChildRun {
    double cpuMs = 0;   // user and system time of the whole process
    double peakKb = 0;  // its peak resident memory
    std::string output; // what it wrote to its standard output
};

double cpuMsOf(const rusage &usage)
{
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// Runs the program with its arguments and waits for it; none when it could
// not be started or failed.
std::optional<ChildRun> runChild(const std::string &program, const std::vector<std::string> &arguments)
{
    int out[2];
    if (pipe(out) != 0)
        return std::nullopt;
    const pid_t pid = fork();
    if (pid < 0)
        return std::nullopt;
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        std::vector<char *> argv;
        argv.push_back(const_cast<char *>(program.c_str()));
        for (const std::string &a : arguments)
            argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        execvp(program.c_str(), argv.data());
        _exit(127);
    }
    close(out[1]);
    ChildRun run;
    char buffer[4096];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;)
        run.output.append(buffer, size_t(n));
    close(out[0]);
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    run.cpuMs = cpuMsOf(usage);
    run.peakKb = double(usage.ru_maxrss);
    return run;
}

long residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

const QString &templateFile(QTemporaryDir &dir, int memos)
{
    static std::map<int, QString> files;
    auto it = files.find(memos);
    if (it == files.end()) {
        const QString name = dir.filePath(QStringLiteral("memos-%1.fr3").arg(memos));
        QFile file(name);
        if (!file.open(QIODevice::WriteOnly) || file.write(xmlbench::templateOf(memos)) < 0) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(name));
            std::abort();
        }
        it = files.emplace(memos, name).first;
    }
    return it->second;
}

void BM_LoadBesideXmllint(benchmark::State &state)
{
    static QTemporaryDir dir;
    const int memos = int(state.range(0));
    const QString &file = templateFile(dir, memos);
    const double fileMb = double(QFile(file).size()) / (1024 * 1024);
    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) {
        state.SkipWithError("the benchmark's own program is not found");
        return;
    }
    self[length] = 0;
    // Each side's least processor time of the runs: on a machine shared
    // with other work a run is only ever slowed down, and one slowed side
    // would tell nothing of the other.
    const char *peerProgram = std::getenv("TOLVANE_BENCH_PEER");
    std::optional<ChildRun> xmllint, load, peer;
    double loadBaseKb = 0;
    for (auto _ : state) {
        const std::optional<ChildRun> lint = runChild("xmllint", {"--stream", "--noout", file.toStdString()});
        const std::optional<ChildRun> run = runChild(self, {"--load-template", file.toStdString()});
        if (!run) {
            state.SkipWithError("the load failed");
            return;
        }
        if (peerProgram && *peerProgram)
            if (const std::optional<ChildRun> other = runChild(peerProgram, {"--load-template", file.toStdString()});
                other && (!peer || other->cpuMs < peer->cpuMs))
                peer = other;
        if (lint && (!xmllint || lint->cpuMs < xmllint->cpuMs))
            xmllint = lint;
        if (!load || run->cpuMs < load->cpuMs) {
            load = run;
            loadBaseKb = std::atof(run->output.c_str());
        }
        state.SetIterationTime(run->cpuMs / 1e3);
    }
    const double loadPeakMb = (load->peakKb - loadBaseKb) / 1024;
    state.counters["file_MB"] = fileMb;
    state.counters["xmllint_cpu_ms"] = xmllint ? xmllint->cpuMs : 0;
    state.counters["load_cpu_ms"] = load->cpuMs;
    state.counters["cpu_x"] = xmllint && xmllint->cpuMs > 0 ? load->cpuMs / xmllint->cpuMs : 0;
    state.counters["load_peak_MB"] = loadPeakMb;
    state.counters["peak_x"] = loadPeakMb / fileMb;
    state.counters["process_peak_MB"] = load->peakKb / 1024;
    if (peer) {
        state.counters["peer_cpu_ms"] = peer->cpuMs;
        state.counters["peer_x"] = xmllint && xmllint->cpuMs > 0 ? peer->cpuMs / xmllint->cpuMs : 0;
    }
}
BENCHMARK(BM_LoadBesideXmllint)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

} // namespace

namespace xmlbench {

int loadTemplateChild(const char *fileName)
{
    // The library as the other benchmarks start it, and the data set the
    // text objects name, made before the load as a program's own are.
    static xmltest::TestLibrary library;
    static TfrxUserDataSet rows(library);
    rows.SetName(QStringLiteral("Rows"));
    rows.Fields()->Add(QStringLiteral("Title"));
    const long base = residentKb();
    auto *report = new TfrxReport(library);
    report->EngineOptions()->NewSilentMode = simSilent;
    if (!report->LoadFromFile(QString::fromLocal8Bit(fileName), true) || report->Objects().empty())
        return 1;
    std::printf("%ld\n", base);
    std::fflush(stdout);
    // The process ends here: the report is not freed, which is not timed.
    _exit(0);
}

} // namespace xmlbench

// How compiling grows with the script: generated PascalScript programs of
// 12,500 to 100,000 statements (x := x + k) and of one var list of 2,000 to
// 32,000 names, each compiled whole (text to intermediate program to
// runtime objects) by TfsScript::Compile, its time per compile the
// figure. In the same run, luac5.4 -p parses the same programs written in
// Lua (x = x + k lines; a table constructor of as many names, Lua having no
// declaration list that long): counter luac_ms is its wall time (a process
// start, about a millisecond, included), ratio ours over it. Compile time
// is linear when the time per statement or name (counter us_per_item) stays
// flat as the program doubles.
//
//   build/bench/bench_script --benchmark_filter=Scaling

#include "script/Languages.h"
#include "script/Script.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

QByteArray statementsPascal(int n)
{
    QByteArray text = "var x: Integer;\r\nbegin\r\n  x := 0;\r\n";
    for (int i = 0; i < n; ++i)
        text += "  x := x + " + QByteArray::number(i % 7) + ";\r\n";
    return text + "end.\r\n";
}

QByteArray statementsLua(int n)
{
    QByteArray text = "local x = 0\n";
    for (int i = 0; i < n; ++i)
        text += "x = x + " + QByteArray::number(i % 7) + "\n";
    return text;
}

QByteArray namesPascal(int n)
{
    QByteArray text = "var ";
    for (int i = 0; i < n; ++i)
        text += (i ? ", v" : "v") + QByteArray::number(i);
    return text + ": Integer;\r\nbegin\r\n  v0 := 1;\r\nend.\r\n";
}

QByteArray namesLua(int n)
{
    QByteArray text = "local t = {";
    for (int i = 0; i < n; ++i)
        text += (i ? ", v" : "v") + QByteArray::number(i) + " = 0";
    return text + "}\nt.v0 = 1\n";
}

// The wall time of luac5.4 -p over the file, in seconds; negative when it
// failed.
double luacSeconds(const QString &luac, const QString &file)
{
    QElapsedTimer timer;
    timer.start();
    QProcess p;
    p.start(luac, {QStringLiteral("-p"), file});
    if (!p.waitForFinished(120000) || p.exitCode() != 0)
        return -1;
    return static_cast<double>(timer.nsecsElapsed()) / 1e9;
}

void compileBesideLuac(benchmark::State &state, const QByteArray &pascal, const QByteArray &lua, int items)
{
    const QString luac = QStandardPaths::findExecutable(QStringLiteral("luac5.4"));
    QTemporaryDir folder;
    const QString luaFile = folder.filePath(QStringLiteral("program.lua"));
    QFile f(luaFile);
    if (!folder.isValid() || !f.open(QIODevice::WriteOnly) || f.write(lua) != lua.size()) {
        state.SkipWithError("cannot write the Lua program");
        return;
    }
    f.close();
    script::ScriptLibrary library;
    script::RegisterBuiltInLanguages(library);
    const QString text = QString::fromLatin1(pascal);
    double ours = 0, theirs = 0;
    int runs = 0;
    for (auto _ : state) {
        script::TfsScript s(library);
        script::AddCoreItems(s);
        s.Lines.SetText(text);
        const auto t0 = std::chrono::steady_clock::now();
        const bool ok = s.Compile();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (!ok) {
            state.SkipWithError(("the program did not compile: " + s.ErrorMessage).constData());
            return;
        }
        state.SetIterationTime(seconds);
        ours += seconds;
        const double l = luac.isEmpty() ? -1 : luacSeconds(luac, luaFile);
        if (l < 0) {
            state.SkipWithError("luac5.4 is not installed or failed (TOLVANE_WITH_BENCH=1 tools/deps.sh)");
            return;
        }
        theirs += l;
        ++runs;
    }
    if (runs == 0)
        return;
    state.counters["us_per_item"] = ours / runs / items * 1e6;
    state.counters["luac_ms"] = theirs / runs * 1e3;
    state.counters["ratio"] = ours / theirs;
}

void BM_ScalingStatements(benchmark::State &state)
{
    const int n = static_cast<int>(state.range(0));
    compileBesideLuac(state, statementsPascal(n), statementsLua(n), n);
}

void BM_ScalingVarList(benchmark::State &state)
{
    const int n = static_cast<int>(state.range(0));
    compileBesideLuac(state, namesPascal(n), namesLua(n), n);
}

} // namespace

BENCHMARK(BM_ScalingStatements)
    ->Arg(12500)
    ->Arg(25000)
    ->Arg(50000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseManualTime();
BENCHMARK(BM_ScalingVarList)
    ->Arg(2000)
    ->Arg(4000)
    ->Arg(8000)
    ->Arg(16000)
    ->Arg(32000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseManualTime();

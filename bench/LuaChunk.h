#pragma once
// The expression benchmarks' peer: a Lua chunk that times its own loop and
// writes "seconds hits", so the interpreter's start-up stays out of the
// figure.

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <benchmark/benchmark.h>

namespace bench {

inline void runLuaChunk(benchmark::State &state, const QString &chunk)
{
    const QString lua = QStandardPaths::findExecutable(QStringLiteral("lua5.4"));
    if (lua.isEmpty()) {
        state.SkipWithError("lua5.4 is not installed (TOLVANE_WITH_BENCH=1 tools/deps.sh)");
        return;
    }
    double hits = 0;
    for (auto _ : state) {
        QProcess p;
        p.start(lua, {QStringLiteral("-e"), chunk});
        if (!p.waitForFinished(120000) || p.exitCode() != 0) {
            state.SkipWithError("lua5.4 failed");
            return;
        }
        const QStringList out = QString::fromLatin1(p.readAllStandardOutput()).split(u' ');
        state.SetIterationTime(out.value(0).toDouble());
        hits = out.value(1).toDouble();
    }
    state.counters["true"] = hits;
}

} // namespace bench

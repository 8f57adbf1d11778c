#pragma once
// The expression benchmarks' peer: a Lua chunk that times its own loop and
// writes "seconds hits", so the interpreter's start-up stays out of the
// figure.

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <optional>

namespace bench {

// Runs a chunk that writes its figures separated by blanks; nothing (the
// benchmark skipped with the reason) when Lua is missing or fails.
inline std::optional<QStringList> luaFigures(benchmark::State &state, const QString &chunk)
{
    const QString lua = QStandardPaths::findExecutable(QStringLiteral("lua5.4"));
    if (lua.isEmpty()) {
        state.SkipWithError("lua5.4 is not installed (TOLVANE_WITH_BENCH=1 tools/deps.sh)");
        return std::nullopt;
    }
    QProcess p;
    p.start(lua, {QStringLiteral("-e"), chunk});
    if (!p.waitForFinished(120000) || p.exitCode() != 0) {
        state.SkipWithError("lua5.4 failed");
        return std::nullopt;
    }
    return QString::fromLatin1(p.readAllStandardOutput()).split(u' ');
}

inline void runLuaChunk(benchmark::State &state, const QString &chunk)
{
    double hits = 0;
    for (auto _ : state) {
        const std::optional<QStringList> out = luaFigures(state, chunk);
        if (!out)
            return;
        state.SetIterationTime(out->value(0).toDouble());
        hits = out->value(1).toDouble();
    }
    state.counters["true"] = hits;
}

} // namespace bench

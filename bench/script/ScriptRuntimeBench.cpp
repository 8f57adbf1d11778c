// The script engine's runtime beside Lua 5.4, the same five programs:
// - an integer for loop of 10,000,000 passes (n := n + 1);
// - a while loop of 10,000,000 rounds with "if i mod 3 = 0";
// - recursive fib(30) (2.7 million calls);
// - 100,000 string appends (s := s + 'x');
// - 1,000,000 string appends with a Length call in the same loop (Lua: a
//   table of the pieces with its length taken, joined by table.concat), so
//   that a call given the string does not make the next append copy it;
// - 1,000,000 reads and writes of a published property of a bound object
//   (Lua: a table field);
// - 1,000,000 calls of Format('%d items, %.2f', [i, i / 7]) of the system
//   library (Lua: string.format of the same text); bench/script/format.pas
//   is the same loop for tolvane-script, to time against lua5.4 whole;
// - 1,000,000 calls of a script function of two arguments;
// - a loop of 10,000,000 passes summing its counter (s := s + i), in each
//   of the four languages (JScript's and D++Eviviz's the C-like
//   for (i = 1; i <= N; i++));
// - filling an array of 1,000,000 elements and summing it, a declared array
//   and one of VarArrayCreate (Lua: a table);
// - the for loop and the string appends again under a host that polls (as a
//   report build and tolvane-script --time-limit do), so that the engine
//   looks at the clock as it runs.
// Only the run is timed (compiled before), in processor time on both sides:
// the engine's by this process's processor time (bench/ProcessorTime.h),
// Lua's by its own os.clock around its loop, so the Time column compares
// them alike under any load.
//
//   build/bench/bench_script --benchmark_filter=Run

#include "bench/ProcessorTime.h"
#include "platform/classlib/Classes.h"
#include "script/Languages.h"
#include "script/Script.h"

#include <QProcess>
#include <QStandardPaths>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using platform::classlib::TComponent;

const char *const kForLoop = "var i, n: Integer;\nbegin\n  for i := 1 to 10000000 do n := n + 1;\nend.";
const char *const kWhileMod = "var i, n: Integer;\nbegin\n  i := 0;\n  n := 0;\n  while i < 10000000 do\n  begin\n    i := i + 1;\n"
                              "    if i mod 3 = 0 then n := n + 1;\n  end;\nend.";
const char *const kFib = "var x: Integer;\nfunction Fib(n: Integer): Integer;\nbegin\n  if n < 2 then Result := n\n"
                         "  else Result := Fib(n - 1) + Fib(n - 2);\nend;\nbegin\n  x := Fib(30);\nend.";
const char *const kAppends = "var i: Integer; s: String;\nbegin\n  s := '';\n  for i := 1 to 100000 do s := s + 'x';\nend.";
const char *const kAppendsWithLength = "var i, n: Integer; s: String;\nbegin\n  s := '';\n"
                                       "  for i := 1 to 1000000 do\n  begin\n    s := s + 'x';\n    n := Length(s);\n  end;\nend.";
const char *const kFormat = "var i: Integer; s: String;\nbegin\n  for i := 1 to 1000000 do\n"
                            "    s := Format('%d items, %.2f', [i, i / 7]);\nend.";
const char *const kProperty =
    "var i: Integer;\nbegin\n  for i := 1 to 1000000 do Thing.Tag := Thing.Tag + 1;\nend.";

const char *const kCalls = "var i, s: Integer;\nfunction F(a, b: Integer): Integer;\nbegin\n  Result := a + b;\nend;\n"
                           "begin\n  s := 0;\n  for i := 1 to 1000000 do s := F(s, i) mod 1000;\nend.";
const char *const kForSum = "var i, s: Integer;\nbegin\n  s := 0;\n  for i := 1 to 10000000 do s := s + i;\nend.";
const char *const kForSumJScript = "var s = 0;\nfor (var i = 1; i <= 10000000; i++) s = s + i;\n";
const char *const kForSumDpp = "int i, s;\n{\n  s = 0;\n  for (i = 1; i <= 10000000; i++) s = s + i;\n}\n";
const char *const kForSumZorid = "Dim i, s As Integer\ns = 0\nFor i = 1 To 10000000\n  s = s + i\nNext\n";
const char *const kArray = "var a: array[1..1000000] of Integer;\n  i, s: Integer;\nbegin\n"
                           "  for i := 1 to 1000000 do a[i] := i;\n  s := 0;\n  for i := 1 to 1000000 do s := s + a[i];\nend.";
const char *const kVariantArray = "var a: Variant;\n  i, s: Integer;\nbegin\n  a := VarArrayCreate([1, 1000000], 12);\n"
                                  "  for i := 1 to 1000000 do a[i] := i;\n  s := 0;\n"
                                  "  for i := 1 to 1000000 do s := s + a[i];\nend.";

void runScript(benchmark::State &state, const char *text, const char *language = "PascalScript",
               bool polled = false)
{
    // The four languages and, for Format, the system library.
    script::ScriptLibrary library;
    script::RegisterBuiltInLanguages(library);
    script::RegisterCoreModules(library);
    script::TfsScript s(library);
    s.SyntaxType = QString::fromLatin1(language);
    script::AddCoreItems(s);
    s.AddClass(platform::classlib::TObject::staticClassInfo(), {});
    s.AddClass(platform::classlib::TPersistent::staticClassInfo(), "TObject");
    s.AddClass(TComponent::staticClassInfo(), "TPersistent");
    TComponent thing;
    s.AddObject("Thing", &thing);
    s.AddRTTI();
    s.Lines.SetText(QString::fromLatin1(text));
    if (!s.Compile()) {
        state.SkipWithError(s.ErrorMessage.constData());
        return;
    }
    if (polled)
        s.OnPoll = [](script::TfsScript *) {};
    for (auto _ : state) {
        const bench::ProcessorTimer timer(state);
        s.Execute();
    }
}

void BM_RunForLoop(benchmark::State &state) { runScript(state, kForLoop); }
void BM_RunWhileMod(benchmark::State &state) { runScript(state, kWhileMod); }
void BM_RunFib30(benchmark::State &state) { runScript(state, kFib); }
void BM_RunStringAppends(benchmark::State &state) { runScript(state, kAppends); }
void BM_RunAppendsWithLength(benchmark::State &state) { runScript(state, kAppendsWithLength); }
void BM_RunPropertyReadWrite(benchmark::State &state) { runScript(state, kProperty); }
void BM_RunFormat(benchmark::State &state) { runScript(state, kFormat); }
void BM_RunCalls(benchmark::State &state) { runScript(state, kCalls); }
void BM_RunForSum(benchmark::State &state) { runScript(state, kForSum); }
void BM_RunForSumJScript(benchmark::State &state) { runScript(state, kForSumJScript, "JScript"); }
void BM_RunForSumDpp(benchmark::State &state) { runScript(state, kForSumDpp, "D++Eviviz"); }
void BM_RunForSumZorid(benchmark::State &state) { runScript(state, kForSumZorid, "ZoridEdodud"); }
void BM_RunArrayFillSum(benchmark::State &state) { runScript(state, kArray); }
void BM_RunVariantArrayFillSum(benchmark::State &state) { runScript(state, kVariantArray); }
void BM_RunForLoopPolled(benchmark::State &state) { runScript(state, kForLoop, "PascalScript", true); }
void BM_RunStringAppendsPolled(benchmark::State &state) { runScript(state, kAppends, "PascalScript", true); }

// Runs a Lua program that prints the seconds its loop took.
void runLua(benchmark::State &state, const QString &program)
{
    const QString lua = QStandardPaths::findExecutable(QStringLiteral("lua5.4"));
    if (lua.isEmpty()) {
        state.SkipWithError("lua5.4 is not installed (TOLVANE_WITH_BENCH=1 tools/deps.sh)");
        return;
    }
    for (auto _ : state) {
        QProcess p;
        p.start(lua, {QStringLiteral("-e"), QStringLiteral("local t0 = os.clock()\n") + program +
                                                QStringLiteral("\nio.write(string.format('%.6f', os.clock() - t0))")});
        if (!p.waitForFinished(120000) || p.exitCode() != 0) {
            state.SkipWithError("lua5.4 failed");
            return;
        }
        state.SetIterationTime(QString::fromLatin1(p.readAllStandardOutput()).toDouble());
    }
}

void BM_RunLuaForLoop(benchmark::State &state)
{
    runLua(state, QStringLiteral("local n = 0\nfor i = 1, 10000000 do n = n + 1 end"));
}
void BM_RunLuaWhileMod(benchmark::State &state)
{
    runLua(state, QStringLiteral("local i, n = 0, 0\nwhile i < 10000000 do\n  i = i + 1\n"
                                 "  if i % 3 == 0 then n = n + 1 end\nend"));
}
void BM_RunLuaFib30(benchmark::State &state)
{
    runLua(state, QStringLiteral("local function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end\n"
                                 "local x = fib(30)"));
}
void BM_RunLuaStringAppends(benchmark::State &state)
{
    runLua(state, QStringLiteral("local s = ''\nfor i = 1, 100000 do s = s .. 'x' end"));
}
void BM_RunLuaConcatWithLength(benchmark::State &state)
{
    runLua(state, QStringLiteral("local t, n = {}, 0\nfor i = 1, 1000000 do\n  t[#t + 1] = 'x'\n  n = #t\nend\n"
                                 "local s = table.concat(t)"));
}
void BM_RunLuaTableField(benchmark::State &state)
{
    runLua(state, QStringLiteral("local t = {Tag = 0}\nfor i = 1, 1000000 do t.Tag = t.Tag + 1 end"));
}

void BM_RunLuaFormat(benchmark::State &state)
{
    runLua(state, QStringLiteral("local s\nfor i = 1, 1000000 do s = string.format('%d items, %.2f', i, i / 7) end"));
}

void BM_RunLuaCalls(benchmark::State &state)
{
    runLua(state, QStringLiteral("local function f(a, b) return a + b end\nlocal s = 0\n"
                                 "for i = 1, 1000000 do s = f(s, i) % 1000 end"));
}

void BM_RunLuaForSum(benchmark::State &state)
{
    runLua(state, QStringLiteral("local s = 0\nfor i = 1, 10000000 do s = s + i end"));
}

void BM_RunLuaTableFillSum(benchmark::State &state)
{
    runLua(state, QStringLiteral("local a = {}\nfor i = 1, 1000000 do a[i] = i end\nlocal s = 0\n"
                                 "for i = 1, 1000000 do s = s + a[i] end"));
}

} // namespace

BENCHMARK(BM_RunForLoop)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();
BENCHMARK(BM_RunLuaForLoop)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();
BENCHMARK(BM_RunWhileMod)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();
BENCHMARK(BM_RunLuaWhileMod)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();
BENCHMARK(BM_RunFib30)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();
BENCHMARK(BM_RunLuaFib30)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();
BENCHMARK(BM_RunStringAppends)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();
BENCHMARK(BM_RunLuaStringAppends)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();
BENCHMARK(BM_RunAppendsWithLength)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();
BENCHMARK(BM_RunLuaConcatWithLength)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();
BENCHMARK(BM_RunPropertyReadWrite)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();
BENCHMARK(BM_RunLuaTableField)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();
BENCHMARK(BM_RunFormat)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();
BENCHMARK(BM_RunLuaFormat)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();
BENCHMARK(BM_RunCalls)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();
BENCHMARK(BM_RunLuaCalls)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();
BENCHMARK(BM_RunForSum)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();
BENCHMARK(BM_RunForSumJScript)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();
BENCHMARK(BM_RunForSumDpp)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();
BENCHMARK(BM_RunForSumZorid)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();
BENCHMARK(BM_RunLuaForSum)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();
BENCHMARK(BM_RunArrayFillSum)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();
BENCHMARK(BM_RunVariantArrayFillSum)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();
BENCHMARK(BM_RunLuaTableFillSum)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();
BENCHMARK(BM_RunForLoopPolled)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();
BENCHMARK(BM_RunStringAppendsPolled)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

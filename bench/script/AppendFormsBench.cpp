// Appends of every form at n and at 4n passes (n = 100,000, each pass a
// piece of about 25 characters), beside Lua 5.4 gathering the same pieces
// in a table joined by table.concat: several pieces in one statement,
// a function's Result, a procedure's local, an element of a declared array,
// a 2-D element, a Variant array's element, a string list's line, the C-like
// a[0] += x, JScript's s = s + a + b and the BASIC-like s = s & a & b, an
// append through a by-reference parameter (a Pascal var, a C-like string &,
// a BASIC-like ByRef) called each pass, and an XML item's text; through a
// var parameter a routine passes on to its own recursive call, appending
// before and after it (a chain of depth 10 per outer call, and a binary
// tree whose nodes close after their children, as an XML writer does; in
// the three languages), beside Lua gathering the same pieces in a table
// the recursion fills; through a var parameter whose argument is an XML
// item's text, a string list's line or a Variant array's element, the
// index changing each pass. Each
// figure is the best of five runs in processor time; the counters give
// both figures in milliseconds and their ratio, which stays near 4 for a
// linear append (a copy of the whole text each pass would make it 16).
//
//   build/bench/bench_script --benchmark_filter=Append

#include "bench/LuaChunk.h"
#include "bench/ProcessorTime.h"
#include "script/Languages.h"
#include "script/Script.h"

#include <QStringList>

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

constexpr int kPasses = 100000;

struct Form {
    const char *language;
    // %1 is the number of passes.
    const char *text;
};

const Form kPieces{"PascalScript",
                   "var s: String; i: Integer;\nbegin\n  s := '';\n"
                   "  for i := 1 to %1 do s := s + 'abcdefghijklmnopqr' + IntToStr(i) + ';';\nend."};
const Form kResult{"PascalScript",
                   "var s: String;\nfunction Build(n: Integer): String;\nvar i: Integer;\nbegin\n"
                   "  for i := 1 to n do Result := Result + 'abcdefghijklmnopqr' + IntToStr(i) + ';';\nend;\n"
                   "begin\n  s := Build(%1);\nend."};
const Form kLocal{"PascalScript",
                  "procedure Build(n: Integer);\nvar i: Integer; l: String;\nbegin\n"
                  "  for i := 1 to n do l := l + 'abcdefghijklmnopqr' + IntToStr(i) + ';';\nend;\n"
                  "begin\n  Build(%1);\nend."};
const Form kElement{"PascalScript",
                    "var a: array[0..1] of String; i: Integer;\nbegin\n  a[1] := '';\n"
                    "  for i := 1 to %1 do a[1] := a[1] + 'abcdefghijklmnopqr' + IntToStr(i) + ';';\nend."};
const Form kElement2D{"PascalScript",
                      "var b: array[0..1, 0..1] of String; i: Integer;\nbegin\n  b[1, 1] := '';\n"
                      "  for i := 1 to %1 do b[1, 1] := b[1, 1] + 'abcdefghijklmnopqr' + IntToStr(i) + ';';\nend."};
const Form kVariantElement{"PascalScript",
                           "var v: Variant; i: Integer;\nbegin\n  v := VarArrayCreate([0, 1], 12);\n  v[1] := '';\n"
                           "  for i := 1 to %1 do v[1] := v[1] + 'abcdefghijklmnopqr' + IntToStr(i) + ';';\nend."};
const Form kListLine{"PascalScript",
                     "var L: TStringList; i: Integer;\nbegin\n  L := TStringList.Create;\n  L.Add('');\n"
                     "  for i := 1 to %1 do L[0] := L[0] + 'abcdefghijklmnopqr' + IntToStr(i) + ';';\n"
                     "  L.Free;\nend."};
const Form kCompound{"D++Eviviz",
                     "string a[2];\nint i;\n{\n  a[0] = \"\";\n"
                     "  for (i = 1; i <= %1; i++) a[0] += \"abcdefghijklmnopqr\" + IntToStr(i) + \";\";\n}\n"};
const Form kJScript{"JScript", "var s = \"\";\n"
                               "for (var i = 1; i <= %1; i++) s = s + \"abcdefghijklmnopqr\" + IntToStr(i) + \";\";\n"};
const Form kVarParam{"PascalScript",
                     "var s: String; i: Integer;\nprocedure AddTo(var t: String; x: String);\nbegin\n  t := t + x;\nend;\n"
                     "begin\n  s := '';\n  for i := 1 to %1 do AddTo(s, 'abcdefghijklmnopqr' + IntToStr(i) + ';');\nend."};
const Form kRefParam{"D++Eviviz",
                     "string s;\nint i;\nvoid AddTo(string &t, string x) { t = t + x + \";\"; }\n"
                     "{\n  s = \"\";\n  for (i = 1; i <= %1; i++) AddTo(s, \"abcdefghijklmnopqr\" + IntToStr(i));\n}\n"};
const Form kByRef{"ZoridEdodud", "Dim s, i\nSub AddTo(ByRef t, x)\n  t = t & x & \";\"\nEnd Sub\ns = \"\"\n"
                                 "For i = 1 To %1\n  AddTo(s, \"abcdefghijklmnopqr\" & i)\nNext\n"};
const Form kXmlText{"PascalScript",
                    "var x: TfsXMLItem; i: Integer;\nbegin\n  x := TfsXMLItem.Create; x.Text := '';\n"
                    "  for i := 1 to %1 do x.Text := x.Text + 'abcdefghijklmnopqr' + IntToStr(i) + ';';\n  x.Free;\nend."};
const Form kBasic{"ZoridEdodud", "Dim s As String, i\ns = \"\"\n"
                                 "For i = 1 To %1\n  s = s & \"abcdefghijklmnopqr\" & i & \";\"\nNext\n"};
// %1 / 10 outer calls of a chain 10 deep: %1 pieces before and %1 after.
const Form kRecursive{"PascalScript",
                      "var s: String; i: Integer;\nprocedure Rec(var t: String; n: Integer);\nbegin\n"
                      "  if n = 0 then exit;\n  t := t + 'abcdefghijklmnopqr' + IntToStr(n);\n  Rec(t, n - 1);\n"
                      "  t := t + ';';\nend;\nbegin\n  s := '';\n  for i := 1 to %1 div 10 do Rec(s, 10);\nend."};
// A binary tree of %1 nodes, each written before its children and closed
// after them.
const Form kTreeClose{"PascalScript",
                      "var s: String;\nprocedure Walk(node: Integer; var Out: String);\nbegin\n"
                      "  Out := Out + '<n' + IntToStr(node) + '>';\n"
                      "  if node * 2 <= %1 then Walk(node * 2, Out);\n"
                      "  if node * 2 + 1 <= %1 then Walk(node * 2 + 1, Out);\n"
                      "  Out := Out + '</n>';\nend;\nbegin\n  s := '';\n  Walk(1, s);\nend."};
const Form kCLikeRecursive{"D++Eviviz", "string s;\nint i;\nvoid Rec(string &t, int n) {\n  if (n == 0) return;\n"
                                        "  t = t + \"abcdefghijklmnopqr\" + IntToStr(n);\n  Rec(t, n - 1);\n"
                                        "  t += \";\";\n}\n{\n  s = \"\";\n  for (i = 1; i <= %1 div 10; i++) Rec(s, 10);\n}\n"};
const Form kBasicRecursive{"ZoridEdodud", "Dim s, i\nSub Rec(ByRef t, n)\n  If n = 0 Then Return\n"
                                          "  t = t & \"abcdefghijklmnopqr\" & n\n  Rec(t, n - 1)\n  t = t & \";\"\n"
                                          "End Sub\ns = \"\"\nFor i = 1 To %1 \\ 10\n  Rec(s, 10)\nNext\n"};
const Form kXmlTextByVar{"PascalScript",
                         "var d: TfsXMLDocument; i: Integer;\nprocedure AddTo(var t: String; p: String);\nbegin\n"
                         "  t := t + p;\nend;\nbegin\n  d := TfsXMLDocument.Create;\n  d.Root.Add; d.Root.Add;\n"
                         "  for i := 1 to %1 do AddTo(d.Root.Items[i mod 2].Text, 'abcdefghijklmnopqr' + IntToStr(i));\n"
                         "  d.Free;\nend."};
const Form kListLineByVar{"PascalScript",
                          "var L: TStringList; i: Integer;\nprocedure AddTo(var t: String; p: String);\nbegin\n"
                          "  t := t + p;\nend;\nbegin\n  L := TStringList.Create;\n  L.Add(''); L.Add('');\n"
                          "  for i := 1 to %1 do AddTo(L[i mod 2], 'abcdefghijklmnopqr' + IntToStr(i));\n  L.Free;\nend."};
const Form kVariantElementByVar{"PascalScript",
                                "var v: Variant; i: Integer;\nprocedure AddV(var t: Variant; p: String);\nbegin\n"
                                "  t := t + p;\nend;\nbegin\n  v := VarArrayCreate([0, 1], 12);\n  v[0] := ''; v[1] := '';\n"
                                "  for i := 1 to %1 do AddV(v[i mod 2], 'abcdefghijklmnopqr' + IntToStr(i));\nend."};

// The best of five runs of the form at the given passes, in seconds.
double bestRun(benchmark::State &state, const Form &form, int passes)
{
    script::ScriptLibrary library;
    script::RegisterBuiltInLanguages(library);
    script::RegisterCoreModules(library);
    script::TfsScript s(library);
    s.SyntaxType = QString::fromLatin1(form.language);
    script::AddCoreItems(s);
    s.AddRTTI();
    s.Lines.SetText(QString::fromLatin1(form.text).arg(passes));
    if (!s.Compile()) {
        state.SkipWithError(s.ErrorMessage.constData());
        return 0;
    }
    double best = 1e9;
    for (int run = 0; run < 5; ++run) {
        const double start = bench::processorSeconds();
        s.Execute();
        best = std::min(best, bench::processorSeconds() - start);
    }
    return best;
}

void report(benchmark::State &state, double n, double n4)
{
    state.SetIterationTime(n4);
    state.counters["n_ms"] = n * 1000;
    state.counters["4n_ms"] = n4 * 1000;
    state.counters["ratio"] = n > 0 ? n4 / n : 0;
}

void BM_AppendForm(benchmark::State &state, const Form &form)
{
    for (auto _ : state) {
        const double n = bestRun(state, form, kPasses);
        const double n4 = bestRun(state, form, 4 * kPasses);
        report(state, n, n4);
    }
}

// Lua's table of pieces joined once, timed by its own os.clock.
void BM_AppendLuaTableConcat(benchmark::State &state)
{
    const QString chunk = QStringLiteral(
                              "local function run(n)\n  local t0 = os.clock()\n  local t = {}\n"
                              "  for i = 1, n do t[#t + 1] = 'abcdefghijklmnopqr' .. i .. ';' end\n"
                              "  local s = table.concat(t)\n  return os.clock() - t0\nend\n"
                              "local function best(n)\n  local b = math.huge\n"
                              "  for r = 1, 5 do b = math.min(b, run(n)) end\n  return b\nend\n"
                              "io.write(string.format('%.6f %.6f', best(%1), best(%2)))")
                              .arg(kPasses)
                              .arg(4 * kPasses);
    for (auto _ : state) {
        const std::optional<QStringList> out = bench::luaFigures(state, chunk);
        if (!out)
            return;
        report(state, out->value(0).toDouble(), out->value(1).toDouble());
    }
}

// Lua's recursion of depth 10 per outer call, pieces gathered in the table
// it passes down before and after the inner call, joined once: the
// recursive forms' counterpart.
void BM_AppendLuaRecursiveTable(benchmark::State &state)
{
    const QString chunk = QStringLiteral(
                              "local function rec(t, n)\n  if n == 0 then return end\n"
                              "  t[#t + 1] = 'abcdefghijklmnopqr' .. n\n  rec(t, n - 1)\n  t[#t + 1] = ';'\nend\n"
                              "local function run(n)\n  local t0 = os.clock()\n  local t = {}\n"
                              "  for i = 1, n // 10 do rec(t, 10) end\n"
                              "  local s = table.concat(t)\n  return os.clock() - t0\nend\n"
                              "local function best(n)\n  local b = math.huge\n"
                              "  for r = 1, 5 do b = math.min(b, run(n)) end\n  return b\nend\n"
                              "io.write(string.format('%.6f %.6f', best(%1), best(%2)))")
                              .arg(kPasses)
                              .arg(4 * kPasses);
    for (auto _ : state) {
        const std::optional<QStringList> out = bench::luaFigures(state, chunk);
        if (!out)
            return;
        report(state, out->value(0).toDouble(), out->value(1).toDouble());
    }
}

// Registered in the order above, Lua last.
const int kRegistered = [] {
    const struct {
        const char *name;
        const Form *form;
    } forms[] = {{"BM_AppendForm/Pieces", &kPieces},
                 {"BM_AppendForm/Result", &kResult},
                 {"BM_AppendForm/Local", &kLocal},
                 {"BM_AppendForm/Element", &kElement},
                 {"BM_AppendForm/Element2D", &kElement2D},
                 {"BM_AppendForm/VariantArrayElement", &kVariantElement},
                 {"BM_AppendForm/StringListLine", &kListLine},
                 {"BM_AppendForm/CLikeCompound", &kCompound},
                 {"BM_AppendForm/JScriptPieces", &kJScript},
                 {"BM_AppendForm/BasicJoin", &kBasic},
                 {"BM_AppendForm/VarParameter", &kVarParam},
                 {"BM_AppendForm/CLikeReferenceParameter", &kRefParam},
                 {"BM_AppendForm/BasicByRefParameter", &kByRef},
                 {"BM_AppendForm/XmlItemText", &kXmlText},
                 {"BM_AppendForm/RecursiveVarParameter", &kRecursive},
                 {"BM_AppendForm/RecursiveTreeClose", &kTreeClose},
                 {"BM_AppendForm/CLikeRecursiveReference", &kCLikeRecursive},
                 {"BM_AppendForm/BasicRecursiveByRef", &kBasicRecursive},
                 {"BM_AppendForm/XmlItemTextByVar", &kXmlTextByVar},
                 {"BM_AppendForm/StringListLineByVar", &kListLineByVar},
                 {"BM_AppendForm/VariantElementByVar", &kVariantElementByVar}};
    for (const auto &f : forms)
        benchmark::RegisterBenchmark(f.name, BM_AppendForm, *f.form)
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    const struct {
        const char *name;
        void (*run)(benchmark::State &);
    } lua[] = {{"BM_AppendLuaTableConcat", BM_AppendLuaTableConcat},
               {"BM_AppendLuaRecursiveTable", BM_AppendLuaRecursiveTable}};
    for (const auto &l : lua)
        benchmark::RegisterBenchmark(l.name, l.run)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
    return 0;
}();

} // namespace

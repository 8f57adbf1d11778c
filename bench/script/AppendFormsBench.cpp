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
// index changing each pass; through a parameter two routines pass on to
// each other: an XML writer split into WriteNode and WriteChildren, both
// appending around the call (in the three languages, and Pascal's also
// without the element around the children), beside Lua's two functions
// filling a table. Each figure is the best of five runs in processor time;
// the counters give both figures in milliseconds and their ratio, which
// stays near 4 for a linear append (a copy of the whole text each pass
// would make it 16).
//
// And two routines A and B calling each other 10 deep (A appends, calls B,
// appends; B the same), N outer calls of A for N = 1,000, 4,000 and 16,000,
// in Pascal and the BASIC-like language, beside Lua: the time per outer
// call stays flat (it grew with N: 51 s at 16,000).
//
//   build/bench/bench_script --benchmark_filter='Append|Mutual'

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

// %1 points: %1 / 10 parcels of 9 points under one root, written by
// WriteNode, which calls WriteChildren, which calls WriteNode for each child;
// the wrapped form appends an element around the children too.
const char *const kTreeDocument =
    "var d: TfsXMLDocument; it, ch: TfsXMLItem; s: String; i, j: Integer;\n%2"
    "begin\n  d := TfsXMLDocument.Create; d.Root.Name := 'root';\n"
    "  for i := 1 to %1 div 10 do begin\n    it := d.Root.Add; it.Name := 'parcel'; it.Text := IntToStr(i);\n"
    "    for j := 1 to 9 do begin ch := it.Add; ch.Name := 'pt'; ch.Text := IntToStr(j); end;\n  end;\n"
    "  s := '';\n  WriteNode(d.Root, s, 0);\n  d.Free;\nend.";
const char *const kTreeWriterRoutines =
    "procedure WriteNode(x: TfsXMLItem; var Out: String; depth: Integer);\nbegin\n"
    "  Out := Out + Copy('          ', 1, depth * 2) + '<' + x.Name + '>' + x.Text + #13#10;\n"
    "  WriteChildren(x, Out, depth + 1);\n  Out := Out + '</' + x.Name + '>' + #13#10;\nend;\n"
    "procedure WriteChildren(x: TfsXMLItem; var Out: String; depth: Integer);\nvar k: Integer;\nbegin\n"
    "  for k := 0 to x.Count - 1 do WriteNode(x.Items[k], Out, depth);\nend;\n";
const char *const kTreeWrappedRoutines =
    "procedure WriteNode(x: TfsXMLItem; var Out: String; depth: Integer);\nbegin\n"
    "  Out := Out + Copy('          ', 1, depth * 2) + '<' + x.Name + '>' + x.Text + #13#10;\n"
    "  WriteChildren(x, Out, depth + 1);\n  Out := Out + '</' + x.Name + '>' + #13#10;\nend;\n"
    "procedure WriteChildren(x: TfsXMLItem; var Out: String; depth: Integer);\nvar k: Integer;\nbegin\n"
    "  if x.Count > 0 then Out := Out + Copy('          ', 1, depth * 2) + '<items>' + #13#10;\n"
    "  for k := 0 to x.Count - 1 do WriteNode(x.Items[k], Out, depth);\n"
    "  if x.Count > 0 then Out := Out + '</items>' + #13#10;\nend;\n";
const QByteArray kTree = QByteArray(kTreeDocument).replace("%2", kTreeWriterRoutines);
const QByteArray kTreeWrapped = QByteArray(kTreeDocument).replace("%2", kTreeWrappedRoutines);
const Form kTreeWriter{"PascalScript", kTree.constData()};
const Form kTreeWrappedWriter{"PascalScript", kTreeWrapped.constData()};
// %1 / 1093 trees of 1,093 nodes (three children a node, six levels under
// the root), each written by the pair.
const Form kJScriptTree{"JScript",
                        "var s = \"\", i;\n"
                        "function WriteNode(&t, d) {\n  t = t + \"<n d=\\\"\" + d + \"\\\">\";\n"
                        "  WriteChildren(t, d);\n  t = t + \"</n>\";\n}\n"
                        "function WriteChildren(&t, d) {\n  var k;\n  if (d < 6) {\n    t = t + \"<items>\";\n"
                        "    for (k = 0; k < 3; k++) WriteNode(t, d + 1);\n    t = t + \"</items>\";\n  }\n}\n"
                        "for (i = 0; i < %1 div 1093; i++) WriteNode(s, 0);\n"};
const Form kBasicTree{"ZoridEdodud",
                      "Dim s, i\nSub WriteNode(ByRef t, d)\n  t = t & \"<n d=\"\"\" & d & \"\"\">\"\n"
                      "  WriteChildren(t, d)\n  t = t & \"</n>\"\nEnd Sub\n"
                      "Sub WriteChildren(ByRef t, d)\n  Dim k\n  If d < 6 Then\n    t = t & \"<items>\"\n"
                      "    For k = 0 To 2\n      WriteNode(t, d + 1)\n    Next\n    t = t & \"</items>\"\n  End If\n"
                      "End Sub\ns = \"\"\nFor i = 1 To %1 \\ 1093\n  WriteNode(s, 0)\nNext\n"};
// %1 outer calls of A(s, 9): A and B call each other 10 deep.
const Form kMutual{"PascalScript",
                   "var s: String; i: Integer;\nprocedure A(var t: String; n: Integer);\nbegin\n"
                   "  t := t + '<a' + IntToStr(n) + '>';\n  if n > 0 then B(t, n - 1);\n  t := t + '</a>';\nend;\n"
                   "procedure B(var t: String; n: Integer);\nbegin\n  t := t + '<b>';\n"
                   "  if n > 0 then A(t, n - 1);\n  t := t + '</b>';\nend;\n"
                   "begin\n  s := '';\n  for i := 1 to %1 do A(s, 9);\nend."};
const Form kBasicMutual{"ZoridEdodud",
                        "Dim s, i\nSub A(ByRef t, n)\n  t = t & \"<a\" & n & \">\"\n  If n > 0 Then\n    B(t, n - 1)\n"
                        "  End If\n  t = t & \"</a>\"\nEnd Sub\nSub B(ByRef t, n)\n  t = t & \"<b>\"\n  If n > 0 Then\n"
                        "    A(t, n - 1)\n  End If\n  t = t & \"</b>\"\nEnd Sub\ns = \"\"\n"
                        "For i = 1 To %1\n  A(s, 9)\nNext\n"};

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

// Lua gathering the pieces that `fill` (after the `functions` it calls)
// puts in the table t for n passes and joining them once, at n and 4n
// passes, each the best of five runs timed by its own os.clock.
void BM_AppendLua(benchmark::State &state, const char *functions, const char *fill)
{
    const QString chunk = QString::fromLatin1(functions) +
                          QStringLiteral("local function run(n)\n  local t0 = os.clock()\n  local t = {}\n  ") +
                          QString::fromLatin1(fill) +
                          QStringLiteral("\n  local s = table.concat(t)\n  return os.clock() - t0\nend\n"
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

// The pieces of the simple forms.
const char *const kLuaPieces = "for i = 1, n do t[#t + 1] = 'abcdefghijklmnopqr' .. i .. ';' end";
// A recursion of depth 10 per outer call, pieces put in before and after
// the inner call: the recursive forms' counterpart.
const char *const kLuaRecursive = "local function rec(t, n)\n  if n == 0 then return end\n"
                                  "  t[#t + 1] = 'abcdefghijklmnopqr' .. n\n  rec(t, n - 1)\n  t[#t + 1] = ';'\nend\n";
const char *const kLuaRecursiveFill = "for i = 1, n // 10 do rec(t, 10) end";
// A pair of functions calling each other around the pieces: n / 1093 trees
// of 1,093 nodes (the tree writers' counterpart).
const char *const kLuaTree = "local writeChildren\n"
                             "local function writeNode(t, d)\n  t[#t + 1] = '<n d=\"' .. d .. '\">'\n"
                             "  writeChildren(t, d)\n  t[#t + 1] = '</n>'\nend\n"
                             "writeChildren = function(t, d)\n  if d < 6 then\n    t[#t + 1] = '<items>'\n"
                             "    for k = 0, 2 do writeNode(t, d + 1) end\n    t[#t + 1] = '</items>'\n  end\nend\n";
const char *const kLuaTreeFill = "for i = 1, n // 1093 do writeNode(t, 0) end";

// N outer calls of the mutual pair, N the benchmark's argument: the best
// of five runs; the counter gives the microseconds per outer call.
void BM_MutualForm(benchmark::State &state, const Form &form)
{
    const int calls = static_cast<int>(state.range(0));
    for (auto _ : state) {
        const double seconds = bestRun(state, form, calls);
        state.SetIterationTime(seconds);
        state.counters["us_per_call"] = seconds * 1e6 / calls;
    }
}

void BM_MutualLua(benchmark::State &state)
{
    const int calls = static_cast<int>(state.range(0));
    const QString chunk =
        QStringLiteral("local b\n"
                       "local function a(t, n)\n  t[#t + 1] = '<a' .. n .. '>'\n  if n > 0 then b(t, n - 1) end\n"
                       "  t[#t + 1] = '</a>'\nend\n"
                       "b = function(t, n)\n  t[#t + 1] = '<b>'\n  if n > 0 then a(t, n - 1) end\n"
                       "  t[#t + 1] = '</b>'\nend\n"
                       "local function run(n)\n  local t0 = os.clock()\n  local t = {}\n"
                       "  for i = 1, n do a(t, 9) end\n"
                       "  local s = table.concat(t)\n  return os.clock() - t0\nend\n"
                       "local best = math.huge\n"
                       "for r = 1, 5 do best = math.min(best, run(%1)) end\n"
                       "io.write(string.format('%.6f', best))")
            .arg(calls);
    for (auto _ : state) {
        const std::optional<QStringList> out = bench::luaFigures(state, chunk);
        if (!out)
            return;
        const double seconds = out->value(0).toDouble();
        state.SetIterationTime(seconds);
        state.counters["us_per_call"] = seconds * 1e6 / calls;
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
                 {"BM_AppendForm/VariantElementByVar", &kVariantElementByVar},
                 {"BM_AppendForm/TreeWriterPair", &kTreeWriter},
                 {"BM_AppendForm/TreeWriterPairWrapped", &kTreeWrappedWriter},
                 {"BM_AppendForm/JScriptTreeWriterPair", &kJScriptTree},
                 {"BM_AppendForm/BasicTreeWriterPair", &kBasicTree}};
    // One run each, in processor time (the forms and Lua time themselves).
    const auto once = [](benchmark::internal::Benchmark *b) {
        return b->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
    };
    for (const auto &f : forms)
        once(benchmark::RegisterBenchmark(f.name, BM_AppendForm, *f.form));
    const struct {
        const char *name;
        const char *functions;
        const char *fill;
    } lua[] = {{"BM_AppendLuaTableConcat", "", kLuaPieces},
               {"BM_AppendLuaRecursiveTable", kLuaRecursive, kLuaRecursiveFill},
               {"BM_AppendLuaTreeTable", kLuaTree, kLuaTreeFill}};
    for (const auto &l : lua)
        once(benchmark::RegisterBenchmark(l.name, BM_AppendLua, l.functions, l.fill));
    const auto calls = [&once](benchmark::internal::Benchmark *b) { once(b->Arg(1000)->Arg(4000)->Arg(16000)); };
    calls(benchmark::RegisterBenchmark("BM_MutualForm/Pascal", BM_MutualForm, kMutual));
    calls(benchmark::RegisterBenchmark("BM_MutualForm/Basic", BM_MutualForm, kBasicMutual));
    calls(benchmark::RegisterBenchmark("BM_MutualLua", BM_MutualLua));
    return 0;
}();

} // namespace

// Appends (s := s + a + b, s = s & a & b, a[i] := a[i] + x, L[i] := L[i] + x,
// s += x) are made in place, and give what the operators give read in
// order: the target first, then each piece; a piece that is no text (a
// number, Null) takes the operators' rules from there on; a piece that
// changes or reads the target sees it as it was. The expected values are
// worked out by hand from those rules. Where Free Pascal or node agree they
// give the same (tests/script/freepascal/appends.pas runs the Pascal ones
// through fpc); they differ where their own order differs: fpc calls F
// before reading s in s := s + F ("Zf"), and both name the element of
// a[i] := a[i] + H, H moving i, before H runs, while the assignment here
// names its target after its source.

#include "CoreModules.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char *language;
    const char *text;
    const char *output;
};

void runAll(const std::vector<Case> &cases)
{
    for (const Case &c : cases) {
        scripttest::PrintingScript s;
        s.script.SyntaxType = QString::fromLatin1(c.language);
        EXPECT_EQ(s.run(QString::fromUtf8(c.text)).toStdString(), c.output) << c.language << ":\n" << c.text;
    }
}

// Texts, numbers, Null and Empty among the pieces.
TEST(Appends, PiecesGiveWhatTheOperatorsGive)
{
    runAll({
        {"PascalScript",
         "var s, t: String; v, w, n, e: Variant;\nbegin\n"
         "  s := 'x'; t := s; s := s + 'a' + 'b'; Print(s + '/' + t);\n"
         // '12' + 3 is read as numbers (15), + 4 gives 19, kept as text.
         "  s := '12'; v := 3; w := 4; s := s + v + w; Print(s);\n"
         "  v := '5'; v := v + 1 + 2; Print(v); Print(VarType(v));\n"
         "  v := 5; v := v + 1 + 2; Print(v); Print(VarType(v));\n"
         // Null makes the sum Null, which a string variable takes as ''.
         "  n := Null; s := 'x'; s := s + n + 'y'; Print('[' + s + ']');\n"
         "  v := 'x'; v := v + 'y' + n; Print(VarType(v));\n"
         // An element never written is Empty, which adds nothing to a text.
         "  e := VarArrayCreate([0, 0], 12); v := 'x'; v := v + e[0] + 'y'; Print(v); Print(VarType(v));\n"
         "end.",
         "xab/x|19|8|5|8|3|[]|1|xy|256"},
        {"JScript",
         "var s = \"x\", t = s, v, w = 4, n = Null;\n"
         "s = s + \"a\" + \"b\"; Print(s + \"/\" + t);\n"
         "s = \"12\"; v = 3; s = s + v + w; Print(s); Print(VarType(s));\n"
         "v = \"5\"; v = v + 1 + 2; Print(v);\n"
         "s = \"x\"; s = s + n + \"y\"; Print(VarType(s));\n",
         "xab/x|19|5|8|1"},
        {"D++Eviviz",
         "string s = \"x\", t;\nVariant v, w;\n{\n"
         "  t = s; s = s + \"a\" + \"b\"; Print(s + \"/\" + t);\n"
         "  s = \"12\"; v = 3; w = 4; s = s + v + w; Print(s);\n"
         "  s = \"x\"; v = Null; s = s + \"y\" + v; Print(\"[\" + s + \"]\");\n"
         "}\n",
         "xab/x|19|[]"},
        // & joins texts: a number or Null after a text is its text; "&" and
        // "+" mix in one chain, left to right.
        {"ZoridEdodud",
         "Dim s As String, t As String, v As Variant, w As Variant\n"
         "s = \"x\" : t = s : s = s & \"a\" & \"b\" : Print(s & \"/\" & t)\n"
         "v = 1 : w = 2 : s = \"x\" : s = s & v & w : Print(s)\n"
         "s = \"x\" : s = s & \"a\" + \"b\" & v : Print(s)\n"
         "v = Null : s = \"x\" : s = s & v & \"y\" : Print(s)\n"
         "s = \"12\" : v = 3 : w = 1 : s = s & v + w : Print(s)\n"
         "v = 5 : v = v & 1 : Print(v)\n",
         "xab/x|x12|xab1|xy|124|6"},
    });
}

// Every kind of target: Result, a local, a value and a var parameter, an
// element of a declared array (one and two dimensions), of a Variant array,
// and a string list's line; texts that shared the target's text keep theirs.
TEST(Appends, EveryTargetTakesThePiecesAndLeavesItsCopies)
{
    runAll({
        {"PascalScript",
         "var s, u: String; a: array[0..1] of String; b: array[0..1, 0..2] of String; va, vb: Variant;\n"
         "  L: TStringList; i: Integer;\n"
         "function R: String;\nbegin\n  Result := Result + 'a' + 'b';\n  Result := Result + 'c' + 'd';\nend;\n"
         "procedure P(p: String; var q: String);\nvar l: String;\nbegin\n  l := 'l';\n  l := l + p + '.';\n"
         "  p := p + 'x' + 'y';\n  q := q + '<' + '>';\n  Print(l + ' ' + p);\nend;\n"
         "begin\n"
         "  Print(R); Print(R);\n"
         "  s := 's'; P(s, s); Print(s);\n"
         "  a[1] := 'q'; u := a[1]; for i := 1 to 3 do a[1] := a[1] + IntToStr(i) + ','; Print(a[1] + ' ' + u);\n"
         "  b[1, 2] := 'm'; u := b[1, 2]; b[1, 2] := b[1, 2] + 'n' + 'o'; Print(b[1, 2] + ' ' + u);\n"
         "  va := VarArrayCreate([0, 1], 12); va[1] := 'v'; vb := va;\n"
         "  for i := 1 to 2 do va[1] := va[1] + 'w' + IntToStr(i); Print(va[1] + ' ' + vb[1]);\n"
         "  L := TStringList.Create; L.Add('k'); u := L[0];\n"
         "  for i := 1 to 2 do L[0] := L[0] + 'j' + IntToStr(i); L[0] := L[0] + '!';\n"
         "  Print(L[0] + ' ' + u); L.Free;\n"
         "end.",
         "abcd|abcd|ls. sxy|s<>|q1,2,3, q|mno m|vw1w2 v|kj1j2! k"},
        // The C-like compound on elements: a declared array and a Variant array.
        {"D++Eviviz",
         "string a[2], u;\nVariant v;\nint i;\n{\n  a[0] = \"p\"; u = a[0];\n"
         "  for (i = 1; i <= 3; i++) a[0] += \"x\" + IntToStr(i);\n  Print(a[0] + \" \" + u);\n"
         "  v = VarArrayCreate([0, 1], 12); v[1] = \"q\";\n  for (i = 1; i <= 2; i++) v[1] += \"y\";\n"
         "  Print(v[1]);\n}\n",
         "px1x2x3 p|qyy"},
        {"JScript",
         "function J(n) { Result = \"\"; for (var i = 1; i <= n; i++) Result = Result + IntToStr(i) + \",\"; }\n"
         "Print(J(3));\n",
         "1,2,3,"},
        {"ZoridEdodud",
         "Dim a[2] As String, i\na[1] = \"z\"\nFor i = 1 To 3\n  a[1] = a[1] & i & \";\"\nNext\n"
         "Print(a[1])\n",
         "z1;2;3;"},
    });
}

// A piece that changes the target or reads it: the target is read before
// the pieces, its text is kept as it was while they run, and the
// assignment names its target after them (a compound assignment where it
// read it).
TEST(Appends, PiecesSeeTheTargetAsItWasAndTheOrderIsKept)
{
    runAll({
        {"PascalScript",
         "var s: String; a: array[0..1] of String; i: Integer; L: TStringList;\n"
         "function F: String;\nbegin\n  s := 'Z';\n  Result := 'f';\nend;\n"
         "function Len: String;\nbegin\n  Result := IntToStr(Length(s));\nend;\n"
         "function G: String;\nbegin\n  a[0] := 'Z';\n  Result := 'g';\nend;\n"
         "function H: String;\nbegin\n  i := 1;\n  Result := 'h';\nend;\n"
         "function K: String;\nbegin\n  L[0] := 'Z';\n  Result := 'k';\nend;\n"
         "begin\n"
         "  s := 'a'; s := s + F + 'b'; Print(s);\n"
         "  s := 'a'; s := s + F; Print(s);\n"
         "  s := 'abc'; s := s + Len + Len; Print(s);\n"
         "  s := 'abc'; s := s + Len; Print(s);\n"
         "  a[0] := 'p'; a[0] := a[0] + G + 'b'; Print(a[0]);\n"
         "  a[0] := 'p'; a[0] := a[0] + G; Print(a[0]);\n"
         "  a[0] := 'p'; a[1] := 'q'; i := 0; a[i] := a[i] + H; Print(a[0] + ',' + a[1]);\n"
         "  L := TStringList.Create; L.Add('p'); L[0] := L[0] + K + 'b'; Print(L[0]); L.Free;\n"
         "end.",
         "afb|af|abc33|abc3|pgb|pg|p,ph|pkb"},
        {"JScript",
         "var s, a = VarArrayCreate([0, 1], 12), i;\n"
         "function F() { s = \"Z\"; return \"f\"; }\n"
         "function Len() { return IntToStr(Length(s)); }\n"
         "function G() { a[0] = \"Z\"; return \"g\"; }\n"
         "function H() { i = 1; return \"h\"; }\n"
         "s = \"a\"; s = s + F() + \"b\"; Print(s);\n"
         "s = \"a\"; s += F(); Print(s);\n"
         "s = \"abc\"; s = s + Len() + Len(); Print(s);\n"
         "a[0] = \"p\"; a[0] = a[0] + G() + \"b\"; Print(a[0]);\n"
         "a[0] = \"p\"; a[0] += G(); Print(a[0]);\n"
         "i = 0; a[0] = \"p\"; a[1] = \"q\"; a[i] += H(); Print(a[0] + \",\" + a[1]);\n",
         "afb|af|abc33|pgb|pg|ph,q"},
        {"D++Eviviz",
         "string s, a[2];\nint i;\n"
         "string F() { s = \"Z\"; return \"f\"; }\n"
         "string G() { a[0] = \"Z\"; return \"g\"; }\n"
         "string H() { i = 1; return \"h\"; }\n"
         "{\n  s = \"a\"; s = s + F() + \"b\"; Print(s);\n  s = \"a\"; s += F(); Print(s);\n"
         "  a[0] = \"p\"; a[0] += G(); Print(a[0]);\n"
         "  i = 0; a[0] = \"p\"; a[1] = \"q\"; a[i] += H(); Print(a[0] + \",\" + a[1]);\n}\n",
         "afb|af|pg|ph,q"},
        {"ZoridEdodud",
         "Dim s As String\nFunction F()\n  s = \"Z\"\n  Return \"f\"\nEnd Function\n"
         "s = \"a\" : s = s & F() & \"b\" : Print(s)\n"
         "s = \"a\" : s = s & F() : Print(s)\n",
         "afb|af"},
    });
}

// An append that fails (a text that is no number meeting one) leaves the
// target as it was: a variable, an element of a Variant array and of a
// declared array, a string list's line.
TEST(Appends, AFailedAppendLeavesTheTarget)
{
    runAll({
        {"PascalScript",
         "var v, va: Variant; L: TStringList;\nbegin\n"
         "  v := 'a';\n  try v := v + 1; except Print('caught'); end;\n  Print(v);\n"
         "  try v := v + 'b' + 1; except Print('caught'); end;\n  Print(v);\n"
         "  va := VarArrayCreate([0, 1], 12); va[0] := 'a';\n"
         "  try va[0] := va[0] + 'b' + 1; except Print('caught'); end;\n  Print(va[0]);\n"
         "  L := TStringList.Create; L.Add('k');\n"
         "  try L[0] := L[0] + 'b' + IntToStr(StrToInt('x')); except Print('caught'); end;\n  Print(L[0]); L.Free;\n"
         "end.",
         "caught|a|caught|a|caught|a|caught|k"},
        {"JScript",
         "var a = VarArrayCreate([0, 1], 12), v = \"a\";\na[0] = \"x\";\n"
         "try { a[0] += 1; } except { Print(\"caught\"); }\nPrint(a[0]);\n"
         "try { v += 1; } except { Print(\"caught\"); }\nPrint(v);\n",
         "caught|x|caught|a"},
        {"D++Eviviz",
         "Variant b[2];\n{\n  b[0] = \"x\";\n  try { b[0] += 1; } except { Print(\"caught\"); }\n  Print(b[0]);\n}\n",
         "caught|x"},
    });
}

} // namespace

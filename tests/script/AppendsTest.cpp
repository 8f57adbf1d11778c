// Appends (s := s + a + b, s = s & a & b, a[i] := a[i] + x, L[i] := L[i] + x,
// s += x) are made in place, and give what the operators give read in
// order: the target first, then each piece; a piece that is no text (a
// number, Null) takes the operators' rules from there on; a piece that
// changes or reads the target sees it as it was. The expected values are
// worked out by hand from those rules. Where Free Pascal or node agree they
// give the same (tests/script/freepascal/appends.pas runs the Pascal ones
// through fpc); they differ where their own order differs: fpc calls F
// before reading s in s := s + F ("Zf"). The element of a[i] := a[i] + H,
// H moving i, is named before H runs, as node names it.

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
        // JScript's "+" joins once a side is a text, as node's does
        // ("12" + 3 + 4 is "1234", "x" + null "xnull"): texts (VarType 256)
        // throughout.
        {"JScript",
         "var s = \"x\", t = s, v, w = 4, n = Null;\n"
         "s = s + \"a\" + \"b\"; Print(s + \"/\" + t);\n"
         "s = \"12\"; v = 3; s = s + v + w; Print(s); Print(VarType(s));\n"
         "v = \"5\"; v = v + 1 + 2; Print(v);\n"
         "s = \"x\"; s = s + n + \"y\"; Print(s); Print(VarType(s));\n",
         "xab/x|1234|256|512|xnully|256"},
        {"D++Eviviz",
         "string s = \"x\", t;\nVariant v, w;\n{\n"
         "  t = s; s = s + \"a\" + \"b\"; Print(s + \"/\" + t);\n"
         "  s = \"12\"; v = 3; w = 4; s = s + v + w; Print(s);\n"
         "  s = \"x\"; v = Null; s = s + \"y\" + v; Print(\"[\" + s + \"]\");\n"
         "}\n",
         "xab/x|19|[]"},
        // & joins texts: a number or Null is its text, on either side; "+"
        // binds before "&".
        {"ZoridEdodud",
         "Dim s As String, t As String, v As Variant, w As Variant\n"
         "s = \"x\" : t = s : s = s & \"a\" & \"b\" : Print(s & \"/\" & t)\n"
         "v = 1 : w = 2 : s = \"x\" : s = s & v & w : Print(s)\n"
         "s = \"x\" : s = s & \"a\" + \"b\" & v : Print(s)\n"
         "v = Null : s = \"x\" : s = s & v & \"y\" : Print(s)\n"
         "s = \"12\" : v = 3 : w = 1 : s = s & v + w : Print(s)\n"
         "v = 5 : v = v & 1 : Print(v)\n",
         "xab/x|x12|xab1|xy|124|51"},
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

// A piece that changes the target or reads it: the target's place is fixed
// first, the target read before the pieces, its text kept as it was while
// they run, and the result written to the place fixed (node's order).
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
         "afb|af|abc33|abc3|pgb|pg|ph,q|pkb"},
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

// An append that fails (a text that is no number meeting one, a piece that
// fails) leaves the target as it was: a variable, an element of a Variant
// array and of a declared array, a string list's line.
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
        // JScript joins a number to a text; a piece that fails leaves the
        // target.
        {"JScript",
         "var a = VarArrayCreate([0, 1], 12), v = \"a\";\na[0] = \"x\";\n"
         "try { a[0] = a[0] + \"b\" + StrToInt(\"q\"); } except { Print(\"caught\"); }\nPrint(a[0]);\n"
         "try { v += StrToInt(\"q\"); } except { Print(\"caught\"); }\nPrint(v);\n",
         "caught|x|caught|a"},
        {"D++Eviviz",
         "Variant b[2];\n{\n  b[0] = \"x\";\n  try { b[0] += 1; } except { Print(\"caught\"); }\n  Print(b[0]);\n}\n",
         "caught|x"},
    });
}

// An append through a by-reference parameter (Pascal var, the C-like &, the
// BASIC-like ByRef) whose argument is a variable, an element of a declared
// or a Variant array, a string list's line, an XML item's text or another
// such parameter, called again and again: the caller gets every piece, the
// texts that shared its text keep theirs, and a call that fails leaves the
// caller's text as it was.
TEST(Appends, ThroughEveryParameterKind)
{
    runAll({
        {"PascalScript",
         "var s, u: String; a: array[0..1] of String; v: Variant; L: TStringList; x: TfsXMLItem; i: Integer;\n"
         "procedure AddTo(var t: String; p: String);\nbegin\n  t := t + p;\nend;\n"
         "procedure AddTwo(var t: String; p: String);\nbegin\n  t := t + p + ';';\nend;\n"
         "procedure AddV(var t: Variant; p: String);\nbegin\n  t := t + p;\nend;\n"
         "procedure Outer(var t: String; p: String);\nbegin\n  AddTo(t, p);\n  t := t + '.';\nend;\n"
         "procedure Rec(var t: String; n: Integer);\nbegin\n  t := t + IntToStr(n);\n"
         "  if n > 0 then Rec(t, n - 1);\n  t := t + '-';\nend;\n"
         "procedure Both(var p, q: String);\nbegin\n  p := p + 'p';\n  q := q + 'q';\nend;\n"
         "procedure Fail(var t: String);\nbegin\n  t := t + 'x';\n  t := t + 'y';\n  RaiseException('no');\nend;\n"
         "begin\n"
         "  s := 'a'; u := s; for i := 1 to 3 do AddTo(s, IntToStr(i)); Print(s + ' ' + u);\n"
         "  s := ''; for i := 1 to 3 do AddTwo(s, IntToStr(i)); Print(s);\n"
         "  a[1] := 'q'; u := a[1]; for i := 1 to 2 do AddTo(a[1], 'w'); Print(a[1] + ' ' + u);\n"
         "  v := VarArrayCreate([0, 1], 12); v[1] := 'v'; u := v[1]; AddV(v[1], 'w'); AddV(v[1], 'x');\n"
         "  Print(v[1] + ' ' + u);\n"
         "  L := TStringList.Create; L.Add('k'); AddTo(L[0], 'j'); AddTo(L[0], 'i'); Print(L[0]); L.Free;\n"
         "  x := TfsXMLItem.Create; x.Text := 'x'; AddTo(x.Text, 'y'); AddTo(x.Text, 'z'); Print(x.Text); x.Free;\n"
         "  s := 'o'; Outer(s, 'i'); Outer(s, 'j'); Print(s);\n"
         "  s := ''; Rec(s, 2); Print(s);\n"
         "  s := 's'; Both(s, s); Print(s);\n"
         "  s := 'e'; AddTo(s, 'f'); try Fail(s); except Print('caught'); end; Print(s);\n"
         "end.",
         "a123 a|1;2;3;|qww q|vwx v|kji|xyz|oi.j.|210---|sq|caught|ef"},
        {"D++Eviviz",
         "string s, u, a[2];\nint i;\n"
         "void AddTo(string &t, string p) { t = t + p + \";\"; }\n"
         "void Outer(string &t, string p) { AddTo(t, p); t += \".\"; }\n"
         "{\n  s = \"c\"; u = s;\n  for (i = 1; i <= 3; i++) AddTo(s, IntToStr(i));\n  Print(s + \" \" + u);\n"
         "  a[0] = \"e\"; AddTo(a[0], \"f\"); Outer(a[0], \"g\"); Print(a[0]);\n}\n",
         "c1;2;3; c|ef;g;."},
        {"ZoridEdodud",
         "Dim s, u, i\nDim a[2]\nSub AddTo(ByRef t, x)\n  t = t & x & \";\"\nEnd Sub\n"
         "s = \"b\" : u = s\nFor i = 1 To 3\n  AddTo(s, i)\nNext\nPrint(s & \" \" & u)\n"
         "a[1] = \"h\"\nAddTo(a[1], \"k\")\nPrint(a[1])\n",
         "b1;2;3; b|hk;"},
    });
}

// Appends through a by-reference parameter that a routine passes on to its
// own recursive call, before and after it, to a variable, an element of a
// declared array and an XML item's text: the caller gets every piece in
// order (Free Pascal gives the same for the variable, and for the shapes of
// tests/script/freepascal/recursiveappends.pas); a call that fails, caught
// one level up, gives that level its text back as it was before the call.
// And a Variant array's element, a string list's line and an XML item's
// text whose index changes from call to call, as the argument.
TEST(Appends, ThroughParametersOfRecursiveCallsAndChangingPlaces)
{
    runAll({
        {"PascalScript",
         "var s, u: String; a: array[0..1] of String; v: Variant; L: TStringList; d: TfsXMLDocument;\n"
         "  x: TfsXMLItem; i: Integer;\n"
         "procedure Rec(var t: String; n: Integer);\nbegin\n  t := t + IntToStr(n);\n"
         "  if n > 0 then Rec(t, n - 1);\n  t := t + '.';\nend;\n"
         "procedure RecFail(var t: String; n: Integer);\nbegin\n  t := t + IntToStr(n);\n"
         "  if n = 0 then RaiseException('stop');\n  try RecFail(t, n - 1); except t := t + '!'; end;\n"
         "  t := t + '.';\nend;\n"
         "procedure AddTo(var t: String; p: String);\nbegin\n  t := t + p;\nend;\n"
         "procedure AddV(var t: Variant; p: String);\nbegin\n  t := t + p;\nend;\n"
         "begin\n"
         "  s := ''; Rec(s, 2); Print(s);\n"
         "  u := 'u'; s := u; Rec(s, 1); Print(s + ' ' + u);\n"
         "  a[1] := 'a'; Rec(a[1], 2); Print(a[1]);\n"
         "  x := TfsXMLItem.Create; x.Text := 'r'; Rec(x.Text, 1); Print(x.Text);\n"
         "  s := ''; RecFail(s, 2); Print(s);\n"
         "  x.Text := 'e'; RecFail(x.Text, 1); Print(x.Text); x.Free;\n"
         "  v := VarArrayCreate([0, 2], 12); for i := 0 to 2 do v[i] := '';\n"
         "  for i := 0 to 5 do AddV(v[i mod 3], IntToStr(i)); Print(v[0] + ',' + v[1] + ',' + v[2]);\n"
         "  L := TStringList.Create; L.Add('x'); L.Add('y');\n"
         "  for i := 0 to 3 do AddTo(L[i mod 2], IntToStr(i)); Print(L.CommaText); L.Free;\n"
         "  d := TfsXMLDocument.Create; d.Root.Add.Text := 'p'; d.Root.Add.Text := 'q';\n"
         "  for i := 0 to 3 do AddTo(d.Root.Items[i mod 2].Text, IntToStr(i));\n"
         "  Print(d.Root.Items[0].Text + d.Root.Items[1].Text); d.Free;\n"
         "end.",
         "210...|u10.. u|a210...|r10..|21!..|e1!.|03,14,25|x02,y13|p02q13"},
        {"D++Eviviz",
         "string s, a[2];\nvoid Rec(string &t, int n) { t = t + IntToStr(n); if (n > 0) Rec(t, n - 1); t += \".\"; }\n"
         "{\n  s = \"c\"; Rec(s, 2); Print(s);\n  a[1] = \"d\"; Rec(a[1], 1); Print(a[1]);\n}\n",
         "c210...|d10.."},
        {"ZoridEdodud",
         "Dim s\nSub Rec(ByRef t, n)\n  t = t & n\n  If n > 0 Then Rec(t, n - 1)\n  t = t & \".\"\nEnd Sub\n"
         "s = \"b\"\nRec(s, 2)\nPrint(s)\n",
         "b210..."},
    });
}

// Appends through a by-reference parameter that two routines pass on to
// each other (A appends, calls B, appends; B the same), to a variable, an
// element and an XML item's text: the caller gets every piece in order
// (Free Pascal gives the same: tests/script/freepascal/mutualappends.pas),
// texts that shared the caller's keep theirs, and a call that fails deep in
// the chain, caught one level up, gives that level its text back as it was
// before its call.
TEST(Appends, ThroughTwoRoutinesThatCallEachOther)
{
    runAll({
        {"PascalScript",
         "var s, u: String; el: array[0..1] of String; x: TfsXMLItem;\n"
         "procedure A(var t: String; n: Integer);\nbegin\n  t := t + 'a' + IntToStr(n);\n"
         "  if n > 0 then B(t, n - 1);\n  t := t + '.';\nend;\n"
         "procedure B(var t: String; n: Integer);\nbegin\n  t := t + 'b';\n"
         "  if n > 0 then A(t, n - 1);\n  t := t + ',';\nend;\n"
         "procedure AF(var t: String; n: Integer);\nbegin\n  t := t + 'a' + IntToStr(n);\n"
         "  if n = 0 then RaiseException('stop');\n  try BF(t, n - 1); except t := t + '!'; end;\n"
         "  t := t + '.';\nend;\n"
         "procedure BF(var t: String; n: Integer);\nbegin\n  t := t + 'b';\n  AF(t, n);\n  t := t + ',';\nend;\n"
         "begin\n"
         "  s := 's'; u := s; A(s, 3); Print(s + ' ' + u);\n"
         "  el[1] := 'e'; A(el[1], 2); Print(el[1]);\n"
         "  x := TfsXMLItem.Create; x.Text := 'x'; B(x.Text, 1); Print(x.Text); x.Free;\n"
         "  s := ''; AF(s, 1); Print(s);\n"
         "  s := ''; AF(s, 2); Print(s);\n"
         "end.",
         "sa3ba1b,.,. s|ea2ba0.,.|xba0.,|a1!.|a2ba1!.,."},
        {"JScript",
         "var s = \"s\", u = s, v = VarArrayCreate([0, 1], 12);\n"
         "function A(&t, n) { t = t + \"a\" + n; if (n > 0) B(t, n - 1); t = t + \".\"; }\n"
         "function B(&t, n) { t = t + \"b\"; if (n > 0) A(t, n - 1); t += \",\"; }\n"
         "function AF(&t, n) { t = t + \"a\" + n; if (n == 0) RaiseException(\"stop\");\n"
         "  try { BF(t, n - 1); } except { t = t + \"!\"; } t = t + \".\"; }\n"
         "function BF(&t, n) { t = t + \"b\"; AF(t, n); t = t + \",\"; }\n"
         "A(s, 3); Print(s + \" \" + u);\nv[1] = \"e\"; A(v[1], 2); Print(v[1]);\n"
         "s = \"\"; AF(s, 1); Print(s);\n",
         "sa3ba1b,.,. s|ea2ba0.,.|a1!."},
        {"D++Eviviz",
         "string s, el[2];\n"
         "void A(string &t, int n) { t = t + \"a\" + IntToStr(n); if (n > 0) B(t, n - 1); t += \".\"; }\n"
         "void B(string &t, int n) { t = t + \"b\"; if (n > 0) A(t, n - 1); t += \",\"; }\n"
         "{\n  s = \"c\"; A(s, 3); Print(s);\n  el[1] = \"e\"; B(el[1], 2); Print(el[1]);\n}\n",
         "ca3ba1b,.,.|eba1b,.,"},
        {"ZoridEdodud",
         "Dim s, u\nSub A(ByRef t, n)\n  t = t & \"a\" & n\n  If n > 0 Then B(t, n - 1)\n  t = t & \".\"\nEnd Sub\n"
         "Sub B(ByRef t, n)\n  t = t & \"b\"\n  If n > 0 Then A(t, n - 1)\n  t = t & \",\"\nEnd Sub\n"
         "Sub AF(ByRef t, n)\n  t = t & \"a\" & n\n  If n = 0 Then RaiseException(\"stop\")\n"
         "  Try\n    BF(t, n - 1)\n  Catch\n    t = t & \"!\"\n  End Try\n  t = t & \".\"\nEnd Sub\n"
         "Sub BF(ByRef t, n)\n  t = t & \"b\"\n  AF(t, n)\n  t = t & \",\"\nEnd Sub\n"
         "s = \"s\" : u = s\nA(s, 3)\nPrint(s & \" \" & u)\ns = \"\"\nAF(s, 1)\nPrint(s)\n",
         "sa3ba1b,.,. s|a1!."},
    });
}

// An XML item's text appended to: several pieces or one, a piece that
// changes the text (it is read before), a character the item's Windows-1251
// bytes lack (kept as the "?" that reading it gives), and the text written
// or read by other means between the appends.
TEST(Appends, ToAnXmlItemsText)
{
    runAll({
        {"PascalScript",
         "var x, y: TfsXMLItem; i: Integer; u: String;\n"
         "function F: String;\nbegin\n  x.Text := 'Z';\n  Result := 'f';\nend;\n"
         "begin\n  x := TfsXMLItem.Create; y := TfsXMLItem.Create;\n"
         "  x.Text := 'a'; for i := 1 to 3 do x.Text := x.Text + IntToStr(i) + ';'; Print(x.Text);\n"
         "  u := x.Text; x.Text := x.Text + 'b'; Print(x.Text + ' ' + u);\n"
         "  x.Text := 'p'; x.Text := x.Text + F; Print(x.Text);\n"
         "  x.Text := 'p'; x.Text := x.Text + F + 'g'; Print(x.Text);\n"
         "  x.Text := 'w'; x.Text := x.Text + '\u03c9'; x.Text := x.Text + 'v'; Print(x.Text);\n"
         "  x.Text := 'q'; x.Text := x.Text + 'r'; y.Text := x.Text; x.Text := x.Text + 's'; Print(x.Text + ' ' + y.Text);\n"
         "  x.Name := 'n'; x.Name := x.Name + 'm'; Print(x.Name);\n"
         "  x.Free; y.Free;\nend.",
         "a1;2;3;|a1;2;3;b a1;2;3;|pf|pfg|w?v|qrs qr|nm"},
        {"JScript",
         "var x = TfsXMLItem.Create(), i;\nx.Text = \"j\";\n"
         "for (i = 1; i <= 3; i++) x.Text += IntToStr(i);\nx.Text = x.Text + \"k\" + \"l\";\nPrint(x.Text);\nx.Free();\n",
         "j123kl"},
    });
}

// "&" of the BASIC-like language joins the texts of its sides, whatever they
// hold (numbers, a Boolean, Empty), in an expression and in every form of
// append; "+" binds before it. Pascal's "+" keeps its rules.
TEST(Appends, BasicAmpersandJoinsTexts)
{
    runAll({
        {"ZoridEdodud",
         "Dim y, m, x, s, i, e\nDim a[2]\nDim n As Integer\ny = 2024 : m = 12\n"
         "Print(y & m)\nPrint(2024 & 12)\nx = \"7\"\nPrint(3 & x)\nPrint(x & 5)\n"
         "Print(\"/\" & Length(\"abc\"))\nPrint(1 + 2 & 3)\nPrint(1 & 2 + 3)\nPrint(True & 1)\nPrint(e & 1)\n"
         "y = 77 : y = y & 1205 : Print(y)\ny = 7 : y = y & 7 & 7 : Print(y)\n"
         "For i = 1 To 3\n  s = s & i\nNext\nPrint(s)\n"
         "a[0] = 5 : a[0] = a[0] & 6 : Print(a[0])\nn = 5 : Print(n & n)\n",
         "202412|202412|37|75|/3|33|15|True1|1|771205|777|123|56|55"},
        {"PascalScript", "begin\n  Print('a' + 'b');\n  Print(1 + 2);\nend.", "ab|3"},
    });
}

// An assignment's target is one place: its indexes are fixed before the
// source runs, and the result is written there, whatever the source does to
// them (node's order: with a = A, B, C and i = 0, H setting i to 2,
// a[i] = a[i] + H() gives "Af B C", as a[i] += H() does).
TEST(Appends, TheTargetIsFixedBeforeTheSource)
{
    runAll({
        {"PascalScript",
         "var a: array[0..2] of String; b: array[0..2] of Integer; v: Variant; L: TStringList; i: Integer;\n"
         "function F: String;\nbegin\n  i := 2;\n  Result := 'f';\nend;\n"
         "function N: Integer;\nbegin\n  i := 2;\n  Result := 10;\nend;\n"
         "procedure Reset;\nbegin\n  a[0] := 'A'; a[1] := 'B'; a[2] := 'C'; b[0] := 1; b[1] := 2; b[2] := 3; i := 0;\nend;\n"
         "procedure Show;\nbegin\n  Print(a[0] + ' ' + a[1] + ' ' + a[2] + ' ' + IntToStr(b[0]) + ' ' + IntToStr(b[1]) + ' ' "
         "+ IntToStr(b[2]));\nend;\n"
         "begin\n"
         "  Reset; a[i] := a[i] + F; Show;\n"
         "  Reset; a[i] := F + a[i]; Show;\n"
         "  Reset; a[i] := F; Show;\n"
         "  Reset; a[i] := a[i] + F + 'g'; Show;\n"
         "  Reset; b[i] := b[i] + N; Show;\n"
         "  Reset; b[i] := N; Show;\n"
         "  Reset; v := VarArrayCreate([0, 2], 12); v[0] := 'A'; v[2] := 'C'; v[i] := v[i] + F;\n"
         "  Print(VarToStr(v[0]) + ' ' + VarToStr(v[2]));\n"
         "  Reset; L := TStringList.Create; L.Add('A'); L.Add('B'); L.Add('C'); L[i] := L[i] + F;\n"
         "  Print(L.CommaText); L.Free;\n"
         "end.",
         "Af B C 1 2 3|fC B C 1 2 3|f B C 1 2 3|Afg B C 1 2 3|A B C 11 2 3|A B C 10 2 3|Af C|Af,B,C"},
        {"JScript",
         "var a = VarArrayCreate([0, 2], 12), i;\n"
         "function H() { i = 2; return \"f\"; }\n"
         "function Reset() { a[0] = \"A\"; a[1] = \"B\"; a[2] = \"C\"; i = 0; }\n"
         "function Show() { Print(a[0] + \" \" + a[1] + \" \" + a[2]); }\n"
         "Reset(); a[i] = a[i] + H(); Show();\nReset(); a[i] += H(); Show();\n"
         "Reset(); a[i] = H() + a[i]; Show();\nReset(); a[i] = H(); Show();\n",
         "Af B C|Af B C|fC B C|f B C"},
        {"D++Eviviz",
         "string a[3];\nint i;\nstring H() { i = 2; return \"f\"; }\n"
         "void Reset() { a[0] = \"A\"; a[1] = \"B\"; a[2] = \"C\"; i = 0; }\n"
         "void Show() { Print(a[0] + \" \" + a[1] + \" \" + a[2]); }\n"
         "{\n  Reset(); a[i] = a[i] + H(); Show();\n  Reset(); a[i] += H(); Show();\n"
         "  Reset(); a[i] = H(); Show();\n}\n",
         "Af B C|Af B C|f B C"},
        {"ZoridEdodud",
         "Dim a[3], i\nFunction H()\n  i = 2\n  Return \"f\"\nEnd Function\n"
         "Sub Reset()\n  a[0] = \"A\" : a[1] = \"B\" : a[2] = \"C\" : i = 0\nEnd Sub\n"
         "Sub Show()\n  Print(a[0] & \" \" & a[1] & \" \" & a[2])\nEnd Sub\n"
         "Reset()\na[i] = a[i] & H()\nShow()\nReset()\na[i] = H()\nShow()\n",
         "Af B C|f B C"},
    });
}

} // namespace

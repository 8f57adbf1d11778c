// A var argument, and the target of x += e and x++, is written back to the
// element its first reading named: each index and each call on the way is
// evaluated once, however the call changes what the index expression would
// give now. In each language that has them (PascalScript var, D++Eviviz &,
// ZoridEdodud ByRef; JScript's compound assignments and ++).

#include "CoreModules.h"
#include "ScriptHarness.h"

#include <gtest/gtest.h>

namespace {

const char *const kPascalNext = "function Next: Integer;\nbegin\n  n := n + 1;\n  Result := n;\nend;\n";

TEST(VarPlaces, WrittenWhereTheFirstReadingPointed)
{
    const std::string pas = std::string("var a: array[0..2] of Integer; v: Variant; s: String; i, n: Integer;\n") +
                            kPascalNext +
                            "procedure Step(var x: Integer);\nbegin\n  x := x + 10;\n  i := i + 1;\nend;\n"
                            "procedure StepV(var x: Variant);\nbegin\n  x := x + 10;\n  i := i + 1;\nend;\n"
                            "procedure Up(var c: String);\nbegin\n  c := 'Z';\n  i := i + 1;\nend;\n"
                            "procedure Swap(var x, y: Integer);\nvar t: Integer;\nbegin\n  t := x; x := y; y := t;\n"
                            "end;\nbegin\n  v := VarArrayCreate([0, 2], 12); v[0] := 0; v[1] := 0; v[2] := 0;\n";
    const auto inPascal = [&pas](const char *body) { return pas + body + "\nend."; };
    const std::string cpp = "int a[3]; int n = 0; int i = 0;\nint next() { n++; return n; }\n"
                            "void step(int &x) { x = x + 10; i++; }\n"
                            "void swap(int &x, int &y) { int t = x; x = y; y = t; }\n{\n";
    const auto inCpp = [&cpp](const char *body) { return cpp + body + "\nPrint(IntToStr(n) + \" \" + IntToStr(a[0]) + "
                                                                    "\" \" + IntToStr(a[1]) + \" \" + IntToStr(a[2]));\n}"; };
    const std::string vb = "Dim a[3]\nDim i = 0\nDim n = 0\na[0] = 0 : a[1] = 0 : a[2] = 0\n"
                           "Sub StepIt(ByRef x)\n  x = x + 10\n  i = i + 1\nEnd Sub\n"
                           "Function NextOne()\n  n = n + 1\n  Return n\nEnd Function\n"
                           "Sub Swap(ByRef x, ByRef y)\n  Dim t = x\n  x = y\n  y = t\nEnd Sub\n";
    const auto inVb = [&vb](const char *body) {
        return vb + body + "\nPrint(IntToStr(n) & \" \" & IntToStr(a[0]) & \" \" & IntToStr(a[1]) & \" \" & "
                           "IntToStr(a[2]))\n";
    };
    const std::string js = "var a = VarArrayCreate([0, 2], 12); var n = 0;\na[0] = 0; a[1] = 0; a[2] = 0;\n"
                           "function next() { n++; return n; }\n";
    const auto inJs = [&js](const char *body) {
        return js + body + "\nPrint(IntToStr(n) + \" \" + VarToStr(a[0]) + \" \" + VarToStr(a[1]) + \" \" + "
                           "VarToStr(a[2]));\n";
    };
    const std::string programs[][3] = {
        // The callee moves the index: the write goes to the element passed.
        {"PascalScript", inPascal("  i := 0; Step(a[i]); Print(IntToStr(a[0]) + ' ' + IntToStr(a[1]));"), "10 0"},
        {"PascalScript", inPascal("  i := 0; StepV(v[i]); Print(VarToStr(v[0]) + ' ' + VarToStr(v[1]));"), "10 0"},
        {"PascalScript", inPascal("  s := 'abc'; i := 1; Up(s[i]); Print(s);"), "Zbc"},
        {"PascalScript", inPascal("  i := 0; Step(a[i + 1]); Print(IntToStr(a[1]) + ' ' + IntToStr(a[2]));"), "10 0"},
        // An index with a side effect runs once, in the bound routines too.
        {"PascalScript",
         inPascal("  n := 0; Inc(a[Next]); Print(IntToStr(n) + ' ' + IntToStr(a[1]) + ' ' + IntToStr(a[2]));"),
         "1 1 0"},
        {"PascalScript",
         inPascal("  n := 0; Dec(a[Next], 3); Print(IntToStr(n) + ' ' + IntToStr(a[1]) + ' ' + IntToStr(a[2]));"),
         "1 -3 0"},
        {"PascalScript",
         inPascal("  n := 0; Inc(v[Next], 5); Print(IntToStr(n) + ' ' + VarToStr(v[1]) + ' ' + VarToStr(v[2]));"),
         "1 5 0"},
        {"PascalScript",
         inPascal("  a[1] := 1; a[2] := 2; n := 0; Swap(a[Next], a[Next]);\n"
                  "  Print(IntToStr(n) + ' ' + IntToStr(a[1]) + ' ' + IntToStr(a[2]));"),
         "2 2 1"},
        {"D++Eviviz", inCpp("step(a[i]);"), "0 10 0 0"},
        {"D++Eviviz", inCpp("a[next()]++;"), "1 0 1 0"},
        {"D++Eviviz", inCpp("a[next()] += 5; a[next()] -= 2;"), "2 0 5 -2"},
        {"D++Eviviz", inCpp("a[1] = 1; a[2] = 2; swap(a[next()], a[next()]);"), "2 0 2 1"},
        {"ZoridEdodud", inVb("StepIt(a[i])"), "0 10 0 0"},
        {"ZoridEdodud", inVb("Inc(a[NextOne()])"), "1 0 1 0"},
        {"ZoridEdodud", inVb("a[NextOne()] += 5"), "1 0 5 0"},
        {"ZoridEdodud", inVb("a[1] = 1 : a[2] = 2\nSwap(a[NextOne()], a[NextOne()])"), "2 0 2 1"},
        {"JScript", inJs("a[next()]++;"), "1 0 1 0"},
        {"JScript", inJs("a[next()] += 5; a[next()] *= 3;"), "2 0 5 0"},
    };
    for (const auto &c : programs) {
        scripttest::PrintingScript s;
        s.script.SyntaxType = QString::fromStdString(c[0]);
        EXPECT_EQ(s.run(QString::fromStdString(c[1])), QString::fromStdString(c[2])) << c[0] << ":\n" << c[1];
    }
}

// A bound indexed property as the var argument: read once with the index
// the call computed, written back with that index.
TEST(VarPlaces, BoundIndexedPropertyReadAndWrittenWithOneIndex)
{
    scripttest::Harness h;
    h.addThing("Thing");
    EXPECT_EQ(h.run(QStringLiteral("var n: Integer;\n"
                                   "function Next: Integer;\nbegin\n  n := n + 1;\n  Result := n;\nend;\n"
                                   "procedure Bump(var x: Variant);\nbegin\n  x := x + 1;\nend;\n"
                                   "begin\n  Bump(Thing.Items[Next]);\n  Print(n);\nend.")),
              QStringLiteral("1"));
    EXPECT_EQ(h.itemCalls, (QStringList{QStringLiteral("ITEMS.GET 1 "), QStringLiteral("ITEMS.SET 1 11")}));
}

} // namespace

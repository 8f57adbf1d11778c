// A Boolean holds True or False on every road into it: an assignment, a
// value or var parameter, a function's result, an array element, a
// property, a host's call or variable; a number other than 0 (from a
// Variant: a dBase 0/1 field, a report variable, an untyped function) is
// True, and not on it is logical. It kept the number, and not 1 was -2
// (true). The C-like language's &&, || and ! give True or False as C's
// give 1 or 0; JScript's && and || give the operand that decided, as
// JavaScript's do. Pascal's roads run beside Free Pascal
// (tests/script/freepascal/booleans.pas); here the C-like ones beside g++,
// the JScript ones beside node (each skipped where it is not installed),
// and the BASIC-like ones against what VB's rules give, written down by
// hand before the run.

#include "CoreModules.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using scripttest::runInLanguage;
using scripttest::runProgram;

// Declarations and a main block that the C-like language and C++ both
// read (Variant is an int there); bools print as True and False.
const char *const kCDeclarations = R"(int qty = 3, price = 120, zero = 0, i;
bool ok, none, b, c;
bool a[3];
Variant v, w;
bool Flag(Variant n) { return n; }
bool Not(bool x) { return !x; }
void Show(bool x) { Print(x); }
)";
const char *const kCMain = R"({
  ok = qty && price;
  Print(ok == true);
  Print(ok);
  none = qty == 0 || price;
  Print(none == true);
  b = zero || price;
  Print(b);
  b = price && zero;
  Print(b);
  b = (qty || zero) && price;
  Print(b == true);
  Print(!price);
  Print(!zero);
  Print(!!price == true);
  v = 5;
  b = v;
  Print(b);
  Print(!b);
  Print(b == true);
  v = 2;
  c = v;
  Print(c == b);
  Print(Flag(7));
  Print(Flag(0));
  Print(Not(Flag(7)));
  Show(v);
  for (i = 0; i < 3; i++) { v = i; a[i] = v; }
  Print(a[0]);
  Print(a[1] == a[2]);
  v = 1;
  Print(v == true);
  v = 2;
  Print(v == true);
  Print(v != false);
  w = true;
  v = 0;
  Print(w > v);
  Print(v < w);
  Print(w == 1);
}
)";

TEST(Booleans, CLikeAsGccGivesThem)
{
    const QString gpp = QStandardPaths::findExecutable(QStringLiteral("g++"));
    if (gpp.isEmpty())
        GTEST_SKIP() << "g++ is not installed";
    const QString here = runInLanguage("D++Eviviz", QString::fromLatin1(kCDeclarations) + QString::fromLatin1(kCMain));
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFile source(folder.filePath(QStringLiteral("booleans.cpp")));
    ASSERT_TRUE(source.open(QIODevice::WriteOnly));
    source.write(QByteArray("#include <cstdio>\ntypedef int Variant;\n"
                           "void Print(bool b) { std::puts(b ? \"True\" : \"False\"); }\n") +
                 kCDeclarations + "int main()\n" + kCMain);
    source.close();
    const QString binary = folder.filePath(QStringLiteral("booleans"));
    ASSERT_EQ(runProgram(gpp, {QStringLiteral("-w"), QStringLiteral("-o"), binary, source.fileName()}), QString());
    EXPECT_EQ(here.toStdString(), runProgram(binary, {}).toStdString());
}

TEST(Booleans, JScriptKeepsTheOperandAsNodeDoes)
{
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    if (node.isEmpty())
        GTEST_SKIP() << "node is not installed";
    const QString program = QStringLiteral(
        "var qty = 3, price = 120, zero = 0, s = \"\", t = \"text\", f = false, ok;\n"
        "Print(qty && price);\nPrint(zero && price);\nPrint(zero || price);\nPrint(price || zero);\n"
        "Print(s || t);\nPrint(t || s);\nPrint(f || zero);\nPrint(qty && f);\n"
        "Print(!price);\nPrint(!s);\nPrint(!!t);\nok = qty && price;\nPrint(ok == 120);\n"
        "if (qty && price) Print(\"y\"); else Print(\"n\");\nif (zero || s) Print(\"y\"); else Print(\"n\");\n");
    const QString here = runInLanguage("JScript", program);
    const QString there = runProgram(
        node, {QStringLiteral("-e"), QStringLiteral("const Print = v => console.log(typeof v === 'boolean' ? "
                                                    "(v ? 'True' : 'False') : String(v));\n") +
                                         program});
    EXPECT_EQ(here.toStdString(), there.toStdString());
}

// By VB's rules: a number other than 0 assigned or passed to a Boolean, or
// returned as one, is True; Not, And and Or are logical on Booleans and
// bitwise on numbers.
TEST(Booleans, BasicByVbsRules)
{
    const struct {
        const char *text;
        const char *vb;
    } cases[] = {
        {"Dim ok As Boolean, v\nv = 5\nok = v\nPrint(ok)\nPrint(Not ok)\n"
         "If Not ok Then\n  Print(\"ok is false\")\nElse\n  Print(\"ok is true\")\nEnd If\n",
         "True|False|ok is true"},
        {"Dim b As Boolean, v\nv = 2\nb = v\nPrint(b = True)\nv = 0\nb = v\nPrint(Not b)\n", "True|True"},
        {"Function HasDigit(s) As Boolean\n  Dim p\n  p = Pos(\"1\", s)\n  Return p\nEnd Function\n"
         "Print(HasDigit(\"a1\"))\nPrint(Not HasDigit(\"a1\"))\nPrint(Not HasDigit(\"ab\"))\n"
         "Print(HasDigit(\"a1\") And HasDigit(\"b1\"))\nPrint(HasDigit(\"a1\") Xor HasDigit(\"1b\"))\n",
         "True|False|True|True|False"},
        {"Sub Take(ByVal x As Boolean)\n  Print(x)\n  Print(Not x)\nEnd Sub\n"
         "Sub SetIt(ByRef x As Boolean, w)\n  x = w\nEnd Sub\nDim b As Boolean, v\nv = 7\nTake(v)\n"
         "SetIt(b, 3)\nPrint(b)\nSetIt(b, 0)\nPrint(b)\n",
         "True|False|True|False"},
        {"Dim a[3] As Boolean, i, v\nFor i = 0 To 2\n  v = i\n  a[i] = v\nNext\n"
         "Print(a[0])\nPrint(a[2])\nPrint(Not a[1])\n",
         "False|True|False"},
        // True is -1 beside a number, as in VB.
        {"Dim v, w\nv = 1\nPrint(v = True)\nv = -1\nPrint(v = True)\nw = True\nPrint(w < 0)\n", "False|True|True"},
        // Numbers keep VB's bitwise operators.
        {"Dim v\nv = 2\nPrint(Not 1)\nPrint(Not v)\nPrint(1 And 3)\nPrint(4 Or 1)\n", "-2|-3|1|5"},
    };
    for (const auto &c : cases) {
        scripttest::PrintingScript s;
        s.script.SyntaxType = QStringLiteral("ZoridEdodud");
        EXPECT_EQ(s.run(QString::fromLatin1(c.text)).toStdString(), c.vb) << c.text;
    }
}

// The roads a host opens: a procedure it calls with a number for a Boolean
// parameter, a Boolean variable it adds with a number, and a property whose
// setter takes a Boolean.
TEST(Booleans, WhatAHostGivesABoolean)
{
    scripttest::PrintingScript s;
    s.script.OwnerTag = 1;
    s.script.AddVariable("HostFlag", "Boolean", platform::Variant(3));
    s.script.OwnerTag = 0;
    s.script.Lines.SetText(QStringLiteral(
        "var L: TStringList; v: Variant;\n"
        "procedure P(b: Boolean);\nbegin\n  Print(not b);\nend;\n"
        "begin\n  Print(not HostFlag);\n  v := 4;\n  HostFlag := v;\n  Print(HostFlag);\n"
        "  L := TStringList.Create;\n  L.Sorted := v;\n  Print(L.Sorted);\n  L.Free;\nend."));
    ASSERT_TRUE(s.script.Compile()) << s.script.ErrorMessage.constData();
    s.script.Execute();
    const platform::VarBound bound{0, 0};
    platform::Variant args = platform::Variant::array(std::span(&bound, 1));
    const int first[1] = {0};
    args.arrayPut(first, platform::Variant(5));
    s.script.CallFunction("P", args);
    EXPECT_EQ(s.out.join(u'|').toStdString(), "False|True|True|False");
}

} // namespace

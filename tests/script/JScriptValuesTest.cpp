// JScript takes values as JavaScript does, node being the referee (each test
// skipped where node is not installed): every condition (if, while, for,
// do ... while, !, && and ||) is false for "", null, an unassigned variable,
// 0 and false and true for any other text ("0" and "false" too) or number
// (a text stopped the run with the conversion error, and "0" took the else
// branch of both if (x) and if (!x)); "+" with a text on either side joins,
// left to right, a number or Boolean as JavaScript writes it ("k=" + 5
// stopped the run, 1 + 2 + "a" was refused when compiling); a Boolean
// compares with a number and counts in arithmetic as 1 or 0, and whole
// numbers do not wrap at 32 bits. Pascal and the BASIC-like language keep
// their own rules.

#include "CoreModules.h"

#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

QString nodeProgram()
{
    return QStandardPaths::findExecutable(QStringLiteral("node"));
}

// What node prints for the program, Print being console.log and
// VarArrayCreate an array of as many elements, or what went wrong.
QString runJScriptInNode(const QString &program)
{
    QProcess p;
    p.start(nodeProgram(), {QStringLiteral("-e"),
                     QStringLiteral("const Print = console.log;\n"
                                    "function VarArrayCreate(b, t) { return new Array(b[1] - b[0] + 1); }\n") +
                         program});
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QStringLiteral("failed: ") + QString::fromLocal8Bit(p.readAllStandardError());
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

QString runJScriptHere(const QString &text)
{
    scripttest::PrintingScript s;
    s.script.SyntaxType = QStringLiteral("JScript");
    return s.run(text, u'\n');
}

// Every condition form on one value, a line a value.
const char *const kConditions = R"(function Show(x) {
  var r = "", n = 0, m = 0, y;
  if (x) r = r + "if:T "; else r = r + "if:F ";
  if (!x) r = r + "not:T "; else r = r + "not:F ";
  if (!!x) r = r + "notnot:T "; else r = r + "notnot:F ";
  if (x && true) r = r + "and:T "; else r = r + "and:F ";
  if (false || x) r = r + "or:T "; else r = r + "or:F ";
  y = x;
  while (y) { n++; y = ""; }
  for (y = x; y; y = 0) n = n + 10;
  do { m++; } while (m < 3 && x);
  Print(r + "while+for:" + n + " do:" + m);
}
var u;
Show(""); Show("abc"); Show("0"); Show("false"); Show(" "); Show(null); Show(u);
Show(0); Show(1); Show(-1); Show(0.5); Show(true); Show(false);
Show(1 > 2); Show("" || "b"); Show(0 && 1);
var s = "abc", k = 0;
while (s) { k++; s = Copy(s, 2, 100); }
Print("shrinking text: " + k);
)";

TEST(JScriptValues, EveryConditionTakesNodesTruth)
{
    if (nodeProgram().isEmpty())
        GTEST_SKIP() << "node is not installed";
    const QString program = QString::fromLatin1(kConditions);
    const QString here = runJScriptHere(program);
    const QString there =
        runJScriptInNode(QStringLiteral("function Copy(s, from, count) { return s.substr(from - 1, count); }\n") + program);
    EXPECT_EQ(here.toStdString(), there.toStdString());
}

// "+" in expressions and in every form of append: a variable, a Variant
// array's element, the compound +=, a function's result; numbers as
// JavaScript writes them.
const char *const kJoins = R"(var k = 5, n = 3, t = true, f = 0.1, z = null, s, i, a;
Print("k=" + k);
Print("multiples of 3: " + n);
Print("a" + 1 + 2);
Print(1 + 2 + "a");
Print(1 + 2 * 3 + "z" + 1 + 2);
Print("3" * 2);
Print("7" - 2);
Print(("1" + 2) * 2);
Print("flag " + t + " " + false + " " + (k > 4));
Print("" + f * 3);
Print("" + 1e21 + " " + 1e-7 + " " + 1.5 + " " + (-2.5) + " " + 100 / 8 + " " + 1 / 3);
Print("" + 123456789012 + " " + k * 2147483647);
Print("a" + z);
s = "s";
s = s + 1 + 2;
s += 3;
s += t;
s = s + k + "!" + f;
Print(s);
i = 2;
i = i + 3 + "b";
Print(i);
i = 1;
i += "c";
Print(i);
i = 4;
i += 5;
Print(i);
a = VarArrayCreate([0, 2], 12);
a[0] = "e";
for (var j = 1; j <= 3; j++) a[0] = a[0] + j + ";";
a[1] = 7;
a[1] += "x";
a[2] = a[2] + "w";
Print(a[0] + " " + a[1] + " " + a[2]);
function Line(no, area) { return "parcel " + no + ": " + area + " m2"; }
Print(Line(12, 1250.75));
)";

TEST(JScriptValues, PlusJoinsTextsAsNodeDoes)
{
    if (nodeProgram().isEmpty())
        GTEST_SKIP() << "node is not installed";
    const QString program = QString::fromLatin1(kJoins);
    EXPECT_EQ(runJScriptHere(program).toStdString(), runJScriptInNode(program).toStdString());
}

// A Boolean compared with a number or a Boolean is 1 or 0, as in
// JavaScript (1 == true; the Boolean read as -1 made it false, and true >
// false false).
TEST(JScriptValues, BooleansCompareAsNodeComparesThem)
{
    if (nodeProgram().isEmpty())
        GTEST_SKIP() << "node is not installed";
    const QString program = QStringLiteral(
        "var one = 1, two = 2, zero = 0, t = true, f = false;\n"
        "Print(\"\" + (one == true) + (two == true) + (zero == false) + (t == 1) + (one != t));\n"
        "Print(\"\" + (t > f) + (f < t) + (t > zero) + (zero < t) + (two > t) + (t >= one));\n");
    EXPECT_EQ(runJScriptHere(program).toStdString(), runJScriptInNode(program).toStdString());
}

// JavaScript's numbers do not wrap at 32 bits: two whole constants, or a
// function's Integer and a constant, multiply or add beyond them
// (2147483647 * 2 gave -2 and 65536 * 65536 0).
TEST(JScriptValues, WholeNumbersGoBeyond32BitsAsNodeDoes)
{
    if (nodeProgram().isEmpty())
        GTEST_SKIP() << "node is not installed";
    const QString program = QStringLiteral(
        "var s = \"abcd\", e = 46341 * 46341;\n"
        "Print(\"\" + 2147483647 * 2 + \" \" + (2147483647 + 1) + \" \" + (-2147483647 - 2) + \" \" + e);\n"
        "Print(\"\" + 65536 * 65536 + \" \" + 65536 * 65536 / 1024 + \" \" + 3 * 1000000000 % 7);\n"
        "Print(\"\" + Length(s) * 1000000000 + \" \" + (Length(s) * 1000000000 > 0));\n"
        "if (2147483647 + 1 > 2147483647) Print(\"greater\"); else Print(\"wrapped\");\n");
    EXPECT_EQ(runJScriptHere(program).toStdString(),
              runJScriptInNode(QStringLiteral("function Length(s) { return s.length; }\n") + program).toStdString());
}

// Whole numbers held in untyped variables, returned by calls and kept in
// array elements go through every operator as node computes them: the
// sign of a remainder, the smallest number negated, a quotient that is no
// whole number, the comparisons of what they give.
TEST(JScriptValues, WholeNumbersOfEveryOperatorAsNodeComputesThem)
{
    if (nodeProgram().isEmpty())
        GTEST_SKIP() << "node is not installed";
    const QString program = QStringLiteral(
        "var a = -7, b = 3, n = -3, c = 2147483647, d = -2147483648, m = -1, v = VarArrayCreate([0, 1], 12);\n"
        "function F(x) { return x; }\n"
        "v[0] = 5; v[1] = -2;\n"
        "Print(\"\" + (a % b) + \" \" + (-a % b) + \" \" + (a % n) + \" \" + (a / b) + \" \" + (6 / b) + \" \" + (a * b) +"
        " \" \" + (a - b) + \" \" + (a + b));\n"
        "Print(\"\" + (c + 1) + \" \" + (d - 1) + \" \" + (c * 2) + \" \" + (d * m) + \" \" + (d % m) + \" \" + (d / m));\n"
        "Print(\"\" + (F(a) % F(b)) + \" \" + (F(c) + F(1)) + \" \" + (v[0] * v[1]) + \" \" + (v[0] % v[1]) + \" \" +"
        " (F(d) - v[0]) + \" \" + (v[0] / F(2)) + \" \" + ((a + b) * (c - F(c))));\n"
        "Print(\"\" + (a % b == -1) + (F(c) + 1 > c) + (v[0] % 2 == 1) + (d * m > 0) + (a / b < -2) + (F(a) - a == 0));\n");
    EXPECT_EQ(runJScriptHere(program).toStdString(), runJScriptInNode(program).toStdString());
}

// A division by 0 is Infinity, -Infinity or NaN and a remainder by 0 NaN,
// of variables, constants, elements and calls, in "/=" too, as JavaScript's
// numbers have them (the run stopped with the division error, so a report's
// average of no rows stopped the report); a product of whole constants
// beyond 64 bits is the number it comes to (it stopped the run with a
// conversion error). The integer division div, which JavaScript has not,
// still refuses 0.
TEST(JScriptValues, DivisionsByZeroAndWideConstantsAsNodeHasThem)
{
    if (nodeProgram().isEmpty())
        GTEST_SKIP() << "node is not installed";
    const QString program = QStringLiteral(
        "var z = 0, a = 7, g = 2.5, t = \"3\", sum = 0, rows = 0, q = 10, v = VarArrayCreate([0, 1], 12);\n"
        "function F(x) { return x; }\n"
        "v[0] = -4; v[1] = 0;\n"
        "Print(\"\" + (a / z) + \" \" + ((-a) / z) + \" \" + (z / z) + \" \" + (g / z) + \" \" + (t / z) + \" \" +"
        " (v[0] / v[1]) + \" \" + (F(a) / F(z)) + \" \" + (1 / 0) + \" \" + (sum / rows));\n"
        "Print(\"\" + (a % z) + \" \" + (g % z) + \" \" + (t % z) + \" \" + (v[0] % v[1]) + \" \" + (5 % 0) + \" \" +"
        " (F(a) % z) + \" \" + (a % z == a % z) + (a / z > 1e308) + (z / z != z / z));\n"
        "q /= z; Print(\"\" + q);\n"
        "Print(\"\" + (4294967296 * 4294967296) + \" \" + (1000000 * 1000000 * 1000000 * 1000000 + 1) + \" \" +"
        " (3037000500 * 3037000500 > 0));\n");
    EXPECT_EQ(runJScriptHere(program).toStdString(), runJScriptInNode(program).toStdString());
    EXPECT_EQ(runJScriptHere(QStringLiteral("var z = 0;\nPrint(7 div z);\n")).toStdString(), "error: Деление на ноль");
}

// A Boolean is 1 or 0 in arithmetic and beside a number or a text in a
// comparison, constants and variables alike (true + 1 was refused when
// compiling and t + 1 gave 0, True read as -1; "11" == 11 was refused).
TEST(JScriptValues, BooleansAndTextsMixAsNodeMixesThem)
{
    if (nodeProgram().isEmpty())
        GTEST_SKIP() << "node is not installed";
    const QString program = QStringLiteral(
        "var t = true, f = false, n = 0, k = 5, found = 0, i;\n"
        "Print(\"\" + (true + 1) + \" \" + (t + 1) + \" \" + (t + t) + \" \" + (t * 3) + \" \" + (5 - t) + \" \" +"
        " (t - f) + \" \" + (t / 2) + \" \" + (t % 2) + \" \" + (-t) + \" \" + (true * false));\n"
        "Print(\"\" + (true == 1) + (1 == true) + (true != 0) + (true > 0) + (2 > true) + (false < true) + (f == 0));\n"
        "Print(\"\" + (\"11\" == 11) + (11 == \"11\") + (\"10\" < 9) + (IntToStr(k) == 5) + (k + \"\" == 5));\n"
        "Print(\"x\" + true + 1 + \" \" + (true + 1 + \"x\") + \" \" + (k + t) + \" \" + (t + \"\" + f));\n"
        "n += t; n = n + t; n = n + f; Print(\"\" + n);\n"
        "for (i = 0; i < 5; i++) found = found + (i > 2);\nPrint(\"found \" + found);\n");
    EXPECT_EQ(
        runJScriptHere(program).toStdString(),
        runJScriptInNode(QStringLiteral("function IntToStr(x) { return String(x); }\n") + program).toStdString());
}

// A text beside a number, in arithmetic and in a comparison, is the number
// JavaScript reads it as: blanks around it left out, "" 0, 0x and
// Infinity forms, anything else NaN, beside which only != holds; "%" keeps
// fractions. "abc" == 5 and "" == 0 stopped the run with the conversion
// error, "1,5" * 2 was 3 through the system's decimal comma, 7.5 % 2 was 0.
TEST(JScriptValues, TextsReadAsNumbersAsNodeReadsThem)
{
    if (nodeProgram().isEmpty())
        GTEST_SKIP() << "node is not installed";
    const QString program = QStringLiteral(
        "var a = \"abc\", e = \"\", n = 5, t = true, x = a - 1;\n"
        "function Row(r) {\n"
        "  Print(\"[\" + r + \"] \" + (r * 2) + \" \" + (r - 1) + \" \" + (r / 4) + \" \" + (r % 3) + \" \" + (-r) + \" \" +"
        " (r == 5) + (r != 5) + (r < 5) + (r >= 5) + (r == t) + (r == 0) + (r == \"5\"));\n"
        "}\n"
        "Row(\"abc\"); Row(\"\"); Row(\" 5 \"); Row(\"5\"); Row(\"1e1\"); Row(\"0x10\"); Row(\"-0x10\"); Row(\"0b101\");\n"
        "Row(\"1,5\"); Row(\"1.\"); Row(\".5\"); Row(\"+5\"); Row(\"1e\"); Row(\"-Infinity\"); Row(\"12px\"); Row(\"1\");\n"
        "Print(\"\" + (x == x) + (x != x) + (x < 1) + (x > 1) + \" \" + (7.5 % 2) + \" \" + (-7.5 % 2) + \" \" + (1e20 % 3) +"
        " \" \" + (n % 3) + \" \" + (\"2\" > \"10\") + (\"2\" > 10) + (e < 1) + (a > e) + (a == \"abc\"));\n");
    EXPECT_EQ(runJScriptHere(program).toStdString(), runJScriptInNode(program).toStdString());
}

// -=, *= and /= take their operands as the operators do, on a variable and
// on an element: a Boolean as 1 or 0 (n *= true negated n, True being -1),
// a text as the number it reads as ("abc" stopped the run), and whole
// numbers go beyond 32 bits (65536 *= 65536 gave 0).
TEST(JScriptValues, CompoundAssignmentsTakeOperandsAsNodeDoes)
{
    if (nodeProgram().isEmpty())
        GTEST_SKIP() << "node is not installed";
    const QString program = QStringLiteral(
        "var n = 5, t = true, s = \"abc\", b = 65536, c = -2147483647, a = VarArrayCreate([0, 1], 12);\n"
        "n -= \"2\"; Print(\"\" + n); n *= t; Print(\"\" + n); n -= \"\"; n /= \" 2 \"; Print(\"\" + n);\n"
        "n = 1; n -= s; Print(\"\" + n);\nb *= 65536; c -= 10; Print(\"\" + b + \" \" + c);\n"
        "a[0] = 7; a[0] -= true; a[0] *= \"3\"; a[1] = 65536; a[1] *= b; Print(\"\" + a[0] + \" \" + a[1]);\n");
    EXPECT_EQ(runJScriptHere(program).toStdString(), runJScriptInNode(program).toStdString());
}

// A switch takes a value as one of a case's labels as JScript's == has it
// (a text beside a number as that number, true as 1), also in a range of
// labels: a text that reads as no number matches no number, where
// switch ("abc") over case 1 stopped the run with the conversion error.
// Written down by hand: node's switch compares as ===.
TEST(JScriptValues, CaseLabelsMatchAsDoubleEqualsDoes)
{
    scripttest::PrintingScript s;
    s.script.SyntaxType = QStringLiteral("JScript");
    EXPECT_EQ(s.run(QStringLiteral("function S(x) {\n  var r;\n"
                                   "  switch (x) { case 1: r = \"one\"; case \"abc\": r = \"abc\"; case 2, 3: r = \"2/3\";"
                                   " case 10..20: r = \"teen\"; default: r = \"-\"; }\n  return r;\n}\n"
                                   "Print(S(\"abc\") + \" \" + S(1) + \" \" + S(\"1\") + \" \" + S(\"\") + \" \" + S(3) +"
                                   " \" \" + S(15) + \" \" + S(\" 15 \") + \" \" + S(\"x\") + \" \" + S(true) + \" \" + S(null));\n"))
                  .toStdString(),
              "abc one one - 2/3 teen teen - one -");
}

// A by-reference parameter (no JavaScript form, so written down by hand by
// the same rule): the text it appends to takes numbers and Booleans as
// their JavaScript texts.
TEST(JScriptValues, AppendsThroughAReferenceJoinAlike)
{
    scripttest::PrintingScript s;
    s.script.SyntaxType = QStringLiteral("JScript");
    EXPECT_EQ(s.run(QStringLiteral("var out = \"\", i;\n"
                                   "function Add(&t, x) { t = t + x + \",\"; }\n"
                                   "function AddTo(&t, x) { t += x; }\n"
                                   "for (i = 1; i <= 3; i++) Add(out, i * 0.5);\n"
                                   "AddTo(out, i > 2);\nAddTo(out, null);\nPrint(out);\n"))
                  .toStdString(),
              "0.5,1,1.5,truenull");
}

// Pascal's "+" refuses a text and a number when compiling and adds a
// Variant text that reads as a number; so does the BASIC-like one (VB's
// rule), whose "&" joins, a Boolean as True or False.
TEST(JScriptValues, PascalAndBasicKeepTheirRules)
{
    const struct {
        const char *language;
        const char *text;
        const char *output;
    } cases[] = {
        {"PascalScript", "var k: Integer;\nbegin\n  k := 5;\n  Print('k=' + k);\nend.", "4:15: Incompatible types"},
        {"PascalScript", "var v: Variant;\nbegin\n  v := '12';\n  Print(v + 3);\nend.", "15"},
        {"ZoridEdodud", "Dim v, b\nv = \"12\"\nb = True\nPrint(v + 3)\nPrint(\"k=\" & 5 & \" \" & b)\n", "15|k=5 True"},
    };
    for (const auto &c : cases) {
        scripttest::PrintingScript s;
        s.script.SyntaxType = QString::fromLatin1(c.language);
        EXPECT_EQ(s.run(QString::fromLatin1(c.text)).toStdString(), c.output) << c.text;
    }
}

} // namespace

// Conditions that mix comparisons with the logical operators group as each
// language's authors expect: in the C-like language and JScript as in C
// (comparisons before ==, before ^, before &&, before ||), in the BASIC-like
// one comparisons before Not, before And, before Or, before Xor; Pascal keeps
// its own order (tests/script/freepascal/conditions.pas beside fpc). Each
// table runs here and in a second program: the C-like one compiled by g++,
// the JScript one run by node, and the BASIC-like one written with brackets
// by its rules and run by node; each is skipped where the program is not
// installed. The && and || of the C-like languages stop at a left side that
// decides, as in C.

#include "CoreModules.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using scripttest::runInLanguage;
using scripttest::runProgram;

// With a = 1, b = 5, c = 0, t true and f false; the same text in the C-like
// language, JScript, C++ and JavaScript.
const char *const kCConditions[] = {
    "a == 1 || b == 2",
    "a == 2 && b == 5",
    "a == 2 || b == 5 && c == 0",
    "a == 1 && b == 2 || c == 0",
    "t || t && f",
    "f && f || t",
    "t || b == 6",
    "f || b == 5",
    "b == 5 && f",
    "!f && a == 1",
    "a < b && b > c",
    "a + 1 == 2 && b - 5 == c",
    "a == 1 ^ b == 5",
    "a == 1 || b == 5 ^ c == 0",
    "a != 1 || b != 5 || c == 0",
    "!(a == 1) || b == 5",
    "a * 2 == 2 && b % 2 == 1",
    "c < a == b > a",
    "f == f && t",
    "a > 0 && b > 0 && c > 0 || t && !f",
    "a == 1 && b",
};

// A BASIC-like condition and the same with the brackets its order puts
// (Not, And, Or, Xor after the comparisons) in JavaScript.
struct BasicCondition {
    const char *basic;
    const char *bracketed;
};
const BasicCondition kBasicConditions[] = {
    {"a = 1 Or b = 2", "(a == 1) || (b == 2)"},
    {"a = 2 And b = 5", "(a == 2) && (b == 5)"},
    {"a = 2 Or b = 5 And c = 0", "(a == 2) || ((b == 5) && (c == 0))"},
    {"a = 1 And b = 2 Or c = 0", "((a == 1) && (b == 2)) || (c == 0)"},
    {"t Or t And f", "t || (t && f)"},
    {"Not a = 2", "!(a == 2)"},
    {"Not a = 1 Or t", "(!(a == 1)) || t"},
    {"Not f And a = 1", "(!f) && (a == 1)"},
    {"t Or f Xor t", "(t || f) !== t"},
    {"f And t Xor t", "(f && t) !== t"},
    {"t Xor t Or t", "t !== (t || t)"},
    {"a < b And b > c", "(a < b) && (b > c)"},
    {"a + 1 = 2 And b - 5 = c", "((a + 1) == 2) && ((b - 5) == c)"},
    {"a <> 1 Or b <> 5 Or c = 0", "((a != 1) || (b != 5)) || (c == 0)"},
    {"Not (a = 1) Or b = 5", "(!(a == 1)) || (b == 5)"},
    {"a * 2 = 2 And b Mod 2 = 1", "((a * 2) == 2) && ((b % 2) == 1)"},
    {"c < a = t", "(c < a) == t"},
};

QString node()
{
    return QStandardPaths::findExecutable(QStringLiteral("node"));
}

QString ifLines(const QString &head, const QStringList &conditions, const char *form)
{
    QString text = head;
    for (const QString &c : conditions)
        text += QString::fromLatin1(form).arg(c);
    return text;
}

QStringList cConditions()
{
    QStringList list;
    for (const char *c : kCConditions)
        list << QString::fromLatin1(c);
    return list;
}

struct Case {
    const char *language;
    const char *text;
    const char *output;
};

void runCases(std::initializer_list<Case> cases)
{
    for (const Case &c : cases) {
        scripttest::PrintingScript s;
        s.script.SyntaxType = QString::fromLatin1(c.language);
        EXPECT_EQ(s.run(QString::fromLatin1(c.text)).toStdString(), c.output) << c.language;
    }
}

TEST(LogicOrder, CLikeAsGccGroupsIt)
{
    const QString gpp = QStandardPaths::findExecutable(QStringLiteral("g++"));
    if (gpp.isEmpty())
        GTEST_SKIP() << "g++ is not installed";
    const QStringList conditions = cConditions();
    const QString here =
        runInLanguage("D++Eviviz", ifLines(QStringLiteral("int a = 1, b = 5, c = 0;\nbool t = true, f = false;\n{\n"),
                                           conditions, "  if (%1) Print(\"y\"); else Print(\"n\");\n") +
                                       u'}');
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFile source(folder.filePath(QStringLiteral("conditions.cpp")));
    ASSERT_TRUE(source.open(QIODevice::WriteOnly));
    source.write(ifLines(QStringLiteral("#include <cstdio>\nint main() {\n  int a = 1, b = 5, c = 0;\n"
                                        "  bool t = true, f = false;\n"),
                         conditions, "  if (%1) std::puts(\"y\"); else std::puts(\"n\");\n")
                     .toLatin1() +
                 "}\n");
    source.close();
    const QString binary = folder.filePath(QStringLiteral("conditions"));
    ASSERT_EQ(runProgram(gpp, {QStringLiteral("-w"), QStringLiteral("-o"), binary, source.fileName()}), QString());
    EXPECT_EQ(here.toStdString(), runProgram(binary, {}).toStdString());
}

TEST(LogicOrder, JScriptAsNodeGroupsIt)
{
    if (node().isEmpty())
        GTEST_SKIP() << "node is not installed";
    const QString program = ifLines(QStringLiteral("var a = 1, b = 5, c = 0, t = true, f = false;\n"), cConditions(),
                                    "if (%1) Print(\"y\"); else Print(\"n\");\n");
    const QString here = runInLanguage("JScript", program);
    const QString there = runProgram(node(), {QStringLiteral("-e"), QStringLiteral("const Print = console.log;\n") + program});
    EXPECT_EQ(here.toStdString(), there.toStdString());
}

TEST(LogicOrder, BasicAsItsBracketsSay)
{
    if (node().isEmpty())
        GTEST_SKIP() << "node is not installed";
    QStringList basic, bracketed;
    for (const BasicCondition &c : kBasicConditions) {
        basic << QString::fromLatin1(c.basic);
        bracketed << QString::fromLatin1(c.bracketed);
    }
    const QString here =
        runInLanguage("ZoridEdodud", ifLines(QStringLiteral("Dim a = 1, b = 5, c = 0, t = True, f = False\n"), basic,
                                             "If %1 Then\n  Print(\"y\")\nElse\n  Print(\"n\")\nEnd If\n"));
    const QString there = runProgram(
        node(), {QStringLiteral("-e"), ifLines(QStringLiteral("var a = 1, b = 5, c = 0, t = true, f = false;\n"), bracketed,
                                               "console.log((%1) ? \"y\" : \"n\");\n")});
    EXPECT_EQ(here.toStdString(), there.toStdString());
}

// && and || stop at a left side that decides: the right side's call is not
// made (node and g++ agree); Pascal's and and or on Booleans too, and the
// BASIC-like And and Or evaluate both sides, as Basic does.
TEST(LogicOrder, ShortCircuitWhereTheLanguageHasIt)
{
    runCases({
        {"JScript",
         "var t = true, f = false;\nfunction G(x) { Print(\"G\"); return x; }\n"
         "if (f && G(true)) Print(\"1\"); if (t || G(false)) Print(\"2\");\n"
         "if (t && G(true)) Print(\"3\"); if (f || G(true)) Print(\"4\");\n",
         "2|G|3|G|4"},
        {"D++Eviviz",
         "bool t = true, f = false;\nbool G(bool x) { Print(\"G\"); return x; }\n"
         "{\n  if (f && G(true)) Print(\"1\"); if (t || G(false)) Print(\"2\");\n"
         "  if (t && G(true)) Print(\"3\"); if (f || G(true)) Print(\"4\");\n}\n",
         "2|G|3|G|4"},
        {"PascalScript",
         "var t, f: Boolean;\nfunction G(x: Boolean): Boolean;\nbegin\n  Print('G');\n  Result := x;\nend;\n"
         "begin\n  t := True; f := False;\n  if f and G(True) then Print('1');\n  if t or G(False) then Print('2');\nend.",
         "2"},
        {"ZoridEdodud",
         "Dim t = True, f = False\nFunction G(x)\n  Print(\"G\")\n  Return x\nEnd Function\n"
         "If f And G(True) Then Print(\"1\")\nIf t Or G(False) Then Print(\"2\")\n",
         "G|G|2"},
    });
}

// The repro programs of the BASIC-like and C-like conditions compile and
// take the branch their authors meant.
TEST(LogicOrder, MixedConditionsCompile)
{
    runCases({
        {"ZoridEdodud",
         "Dim a, b\na = 1\nb = 5\nIf a = 1 Or b = 2 Then\n  Print(\"yes\")\nElse\n  Print(\"no\")\nEnd If\n"
         "If a = 2 And b = 5 Then\n  Print(\"both\")\nElse\n  Print(\"not both\")\nEnd If\n",
         "yes|not both"},
        {"D++Eviviz", "{\n  int a = 1, b = 5;\n  if (a == 1 || b == 2) Print(\"1 yes\"); else Print(\"1 no\");\n}\n",
         "1 yes"},
        {"JScript", "var b = 5, t = true;\nif (t || b == 6) Print(\"yes\"); else Print(\"no\");\n", "yes"},
    });
}

} // namespace

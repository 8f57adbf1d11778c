// A break inside a switch's case ends the switch, as in C and JavaScript:
// the braced form case 1: { ...; break; } (the form authors write, a case
// taking one statement) ended the loop around the switch, and inside a
// function it left the function with no result. The same programs run here
// and by the second program of their language: the C-like ones compiled by
// g++, the JScript ones run by node (each skipped where it is not
// installed): switches in for, while and do loops, a continue and a return
// in a case, a break inside an inner loop or an inner switch, a break under
// an if, in the default part, in a function called in a row. Pascal's break
// in a case still ends the loop, as Free Pascal has it
// (tests/script/freepascal/casebreak.pas).

#include "CoreModules.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using scripttest::runInLanguage;
using scripttest::runProgram;

// The switches: the C-like declarations and functions, then the main
// block's statements, the same text in both languages.
const char *const kCDeclarations = R"(int i, j, n;
string r;
string Kind(string v) {
  string k = "";
  switch (v) {
    case "сад": { k = "garden"; break; }
    case "пашня": { k = "field"; break; k = "never"; }
    default: { k = "other"; break; }
  }
  k = k + "!";
  return k;
}
int Early(int x) {
  switch (x) {
    case 1: { return 10; }
    case 2: { if (x > 1) break; return 20; }
  }
  return x * 100;
}
)";

// The JScript form of the C-like declarations: var for the types.
QString jscriptDeclarations()
{
    QString text = QString::fromUtf8(kCDeclarations);
    text.replace(QStringLiteral("int i, j, n;\nstring r;"), QStringLiteral("var i, j, n, r;"));
    text.replace(QStringLiteral("string Kind(string v)"), QStringLiteral("function Kind(v)"));
    text.replace(QStringLiteral("int Early(int x)"), QStringLiteral("function Early(x)"));
    text.replace(QStringLiteral("string k ="), QStringLiteral("var k ="));
    return text;
}

// The main block, the same text in both languages.
const char *const kStatements = R"(  r = "";
  for (i = 1; i <= 4; i++) {
    switch (i) {
      case 1: { r = r + "one;"; break; }
      case 2: { r = r + "two;"; break; }
      default: r = r + "other;";
    }
  }
  Print(r);
  r = "";
  i = 0;
  while (i < 6) {
    i++;
    switch (i % 3) {
      case 0: { r = r + "z"; continue; }
      case 1: { r = r + "a"; if (i > 3) break; r = r + "A"; break; }
      default: { r = r + "b"; }
    }
    r = r + ",";
  }
  Print(r);
  r = "";
  n = 0;
  do {
    n++;
    switch (n) {
      case 2: {
        for (j = 0; j < 10; j++) { if (j == 2) break; r = r + IntToStr(j); }
        r = r + "|";
        break;
      }
      case 3: {
        switch (j) {
          case 2: { r = r + "inner"; break; }
        }
        r = r + "outer";
        break;
      }
    }
    r = r + ";";
  } while (n < 4);
  Print(r);
  Print(Kind("сад") + " " + Kind("пашня") + " " + Kind("ліс") + " " + Kind("сад"));
  Print(Early(1) + Early(2) + Early(3));
  for (i = 1; i <= 3; i++) {
    switch (i) { case 2: { break; } }
    if (i == 3) break;
    r = "after " + IntToStr(i);
  }
  Print(r);
)";

TEST(Switch, CLikeBreakEndsTheCaseAsGccHasIt)
{
    const QString gpp = QStandardPaths::findExecutable(QStringLiteral("g++"));
    if (gpp.isEmpty())
        GTEST_SKIP() << "g++ is not installed";
    const QString statements = QString::fromUtf8(kStatements);
    const QString here =
        runInLanguage("D++Eviviz", QString::fromUtf8(kCDeclarations) + QStringLiteral("{\n") + statements + u'}');
    // The C-like language switches over texts as well; C++ needs the
    // texts' switch in another form, so Kind is written with ifs there.
    QString declarations = QString::fromUtf8(kCDeclarations);
    const qsizetype kindAt = declarations.indexOf(QStringLiteral("string Kind"));
    const qsizetype earlyAt = declarations.indexOf(QStringLiteral("int Early"));
    declarations.replace(kindAt, earlyAt - kindAt,
                         QStringLiteral("string Kind(string v) {\n  string k = \"\";\n"
                                        "  do {\n    if (v == \"сад\") { k = \"garden\"; break; }\n"
                                        "    if (v == \"пашня\") { k = \"field\"; break; }\n"
                                        "    k = \"other\";\n  } while (false);\n  k = k + \"!\";\n  return k;\n}\n"));
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFile source(folder.filePath(QStringLiteral("switches.cpp")));
    ASSERT_TRUE(source.open(QIODevice::WriteOnly));
    source.write("#include <iostream>\n#include <string>\nusing std::string;\n"
                 "void Print(const string &s) { std::cout << s << '\\n'; }\n"
                 "void Print(int x) { std::cout << x << '\\n'; }\n"
                 "string IntToStr(int x) { return std::to_string(x); }\n"
                 + declarations.toUtf8() + "int main() {\n" + statements.toUtf8() + "}\n");
    source.close();
    const QString binary = folder.filePath(QStringLiteral("switches"));
    ASSERT_EQ(runProgram(gpp, {QStringLiteral("-w"), QStringLiteral("-o"), binary, source.fileName()}), QString());
    EXPECT_EQ(here.toStdString(), runProgram(binary, {}).toStdString());
}

TEST(Switch, JScriptBreakEndsTheCaseAsNodeHasIt)
{
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    if (node.isEmpty())
        GTEST_SKIP() << "node is not installed";
    const QString program = jscriptDeclarations() + QString::fromUtf8(kStatements);
    const QString here = runInLanguage("JScript", program);
    const QString there = runProgram(node, {QStringLiteral("-e"), QStringLiteral("const Print = console.log;\nfunction IntToStr(x) { return String(x); }\n") + program});
    EXPECT_EQ(here.toStdString(), there.toStdString());
}

} // namespace

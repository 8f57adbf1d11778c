// The rules of the text editor windows that need no window: when a script is
// stored empty, and where an error "Line L/C: ..." puts the caret.

#include "reportdesigner/core/TextEditorRules.h"

#include <gtest/gtest.h>

namespace {

using namespace reportdesigner;

TEST(TextEditorRules, WhenAScriptIsStoredEmpty)
{
    const struct {
        const char *what;
        ScriptPane pane;
        QStringList lines;
        bool empty;
    } cases[] = {
        {"the default script", ScriptPane::Highlighting, DefaultScript(), true},
        {"the default script", ScriptPane::Plain, DefaultScript(), true},
        {"BEGIN END on one line", ScriptPane::Highlighting, {QStringLiteral("BEGIN END")}, true},
        {"BEGIN END on one line", ScriptPane::Plain, {QStringLiteral("BEGIN END")}, false},
        {"upper-case default lines", ScriptPane::Plain, {QStringLiteral("BEGIN"), QString(), QStringLiteral("END")},
         false},
        {"trimmed default lines", ScriptPane::Plain,
         {QStringLiteral(" begin "), QStringLiteral("\t"), QStringLiteral("end  ")}, true},
        {"blanks and tabs only", ScriptPane::Highlighting, {QStringLiteral("  "), QStringLiteral("\t")}, true},
        {"blanks only", ScriptPane::Plain, {QStringLiteral("  ")}, false},
        {"a statement", ScriptPane::Highlighting,
         {QStringLiteral("begin"), QStringLiteral("  x := 1"), QStringLiteral("end")}, false},
    };
    // The highlighting pane stores "BEGIN END" on one line, and blanks with tabs, as empty; the
    // plain pane does not. The plain pane still stores as empty the default lines with blanks and
    // tabs around them, but not their upper-case form.
    for (const auto &c : cases)
        EXPECT_EQ(StoredScript(c.pane, c.lines).isEmpty(), c.empty)
            << c.what << (c.pane == ScriptPane::Plain ? " (plain)" : " (highlighting)");
    const QStringList kept{QStringLiteral("begin"), QStringLiteral("  x := 1"), QStringLiteral("end")};
    // A script that is not empty comes back line for line as given.
    EXPECT_EQ(StoredScript(ScriptPane::Highlighting, kept), kept);
}

TEST(TextEditorRules, TheErrorPlace)
{
    const struct {
        const char *error;
        int line, column;
        bool found;
    } cases[] = {
        {"Line 3/7: Ожидается \";\"", 3, 7, true},
        {"Line 12/1: x", 12, 1, true},
        {"Line 2/5: a\r\nLine 9/9: b", 2, 5, true},
        {"Syntax error", 1, 1, false},
        {"Line x/y: z", 1, 1, false},
        {"Line 4/3 without colon", 1, 1, false},
    };
    for (const auto &c : cases) {
        // The error strings are UTF-8 literals, some holding Cyrillic, hence fromUtf8.
        const ScriptErrorPlace p = ParseScriptError(QString::fromUtf8(c.error));
        EXPECT_EQ(p.Line, c.line) << c.error;
        EXPECT_EQ(p.Column, c.column) << c.error;
        EXPECT_EQ(p.Found, c.found) << c.error;
    }
}

} // namespace

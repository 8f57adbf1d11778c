#pragma once
// The rules of the text and script editor windows that need no window: the
// script shown for an object without one, when an edited script is stored
// empty (the two windows differ), and where the caret goes for a script
// error "Line L/C: message" of the report interpreter.

#include <QString>
#include <QStringList>

namespace reportdesigner {

// The two editor windows: with the syntax-highlighting memo, and with a
// plain edit box.
enum class ScriptPane { Highlighting, Plain };

// What an empty script is shown as: "begin", two blanks, "end".
QStringList DefaultScript();

// The object's script after OK: empty when the pane holds no script (the
// highlighting window: nothing but blanks and line breaks, or "begin end" in
// any letter case; the plain window: exactly the three lines of the default
// script after trimming); otherwise the pane's lines (the highlighting memo
// hands them trimmed of trailing blanks).
QStringList StoredScript(ScriptPane pane, const QStringList &lines);

// The line and column of an error text "Line L/C: ...": the number from the
// sixth character up to the first "/", and the one between that "/" and
// the first ":". Without "/", or with numbers that do not read, line 1,
// column 1 and `found` false.
struct ScriptErrorPlace {
    int Line = 1;
    int Column = 1;
    bool Found = false;
};
ScriptErrorPlace ParseScriptError(const QString &error);

} // namespace reportdesigner

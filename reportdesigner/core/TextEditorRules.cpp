/*
 * Decides, without any window, what the script editors show for an empty script, when an edited
 * script is stored as empty, and where the caret goes for an interpreter error.
 */
#include "reportdesigner/core/TextEditorRules.h"

namespace reportdesigner {

QStringList DefaultScript()
{
    return {QStringLiteral("begin"), QStringLiteral("  "), QStringLiteral("end")};
}

QStringList StoredScript(ScriptPane pane, const QStringList &lines)
{
    if (pane == ScriptPane::Highlighting) {
        QString bare;
        // Only characters above code 32 are kept, so blanks, tabs and line breaks all vanish, and
        // a script of "begin", two blanks and "end" reduces to "beginend".
        for (const QString &line : lines)
            for (QChar c : line)
                if (c.unicode() > 32)
                    bare += c;
        if (bare.isEmpty() || bare.compare(QStringLiteral("beginend"), Qt::CaseInsensitive) == 0)
            return {};
        return lines;
    }
    if (lines.size() == 3 && lines[0].trimmed() == QStringLiteral("begin") && lines[1].trimmed().isEmpty() &&
        lines[2].trimmed() == QStringLiteral("end"))
        return {};
    return lines;
}

ScriptErrorPlace ParseScriptError(const QString &error)
{
    ScriptErrorPlace place;
    const int slash = error.indexOf(u'/');
    if (slash < 0)
        return place;
    const int colon = error.indexOf(u':');
    bool lineOk = false, columnOk = false;
    const int line = error.mid(5, slash - 5).trimmed().toInt(&lineOk);
    const int column = colon > slash ? error.mid(slash + 1, colon - slash - 1).trimmed().toInt(&columnOk) : 0;
    if (!lineOk || !columnOk || line < 1 || column < 1)
        return place;
    place.Line = line;
    place.Column = column;
    place.Found = true;
    return place;
}

} // namespace reportdesigner

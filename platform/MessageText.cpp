#include "platform/MessageText.h"

#include <algorithm>

namespace platform {

QString cutText(QStringView text, qsizetype length)
{
    if (text.size() <= length)
        return text.toString();
    qsizetype kept = std::max<qsizetype>(length, 0);
    // A surrogate pair stays whole or goes whole.
    if (kept > 0 && text[kept - 1].isHighSurrogate())
        --kept;
    return text.left(kept).toString() + QStringLiteral("… (знаков: ") + QString::number(text.size()) + u')';
}

QString boundedMessage(QStringView text)
{
    QString out;
    qsizetype start = 0;
    for (qsizetype line = 0; line < kMessageLines; ++line) {
        const qsizetype end = text.indexOf(u'\n', start);
        const QStringView piece = text.mid(start, end < 0 ? text.size() - start : end - start);
        if (line > 0)
            out += u'\n';
        out += piece.size() <= kMessageLineLength ? piece.toString() : cutText(piece, kMessageLineLength);
        if (end < 0)
            return out;
        start = end + 1;
    }
    // The lines left out are counted, not copied; a text ending with its
    // line end has no line after it.
    const QStringView rest = text.mid(start);
    if (rest.isEmpty())
        return out + u'\n';
    const qsizetype more = rest.count(u'\n') + (rest.endsWith(u'\n') ? 0 : 1);
    return out + QStringLiteral("\n… и ещё строк: ") + QString::number(more);
}

} // namespace platform

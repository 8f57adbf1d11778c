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

namespace {

// The end of the line that starts at `from` (a line feed, a carriage return
// alone or both, as the report library parts its messages' lines), or -1,
// and where the next line starts.
qsizetype lineEnd(QStringView text, qsizetype from, qsizetype &next)
{
    for (qsizetype i = from; i < text.size(); ++i) {
        if (text[i] == u'\n') {
            next = i + 1;
            return i;
        }
        if (text[i] == u'\r') {
            next = i + 1 < text.size() && text[i + 1] == u'\n' ? i + 2 : i + 1;
            return i;
        }
    }
    next = text.size();
    return -1;
}

} // namespace

QString boundedMessage(QStringView text)
{
    QString out;
    qsizetype start = 0;
    for (qsizetype line = 0; line < kMessageLines; ++line) {
        qsizetype next = 0;
        const qsizetype end = lineEnd(text, start, next);
        const QStringView piece = text.mid(start, end < 0 ? text.size() - start : end - start);
        if (line > 0)
            out += u'\n';
        out += piece.size() <= kMessageLineLength ? piece.toString() : cutText(piece, kMessageLineLength);
        if (end < 0)
            return out;
        start = next;
    }
    // The lines left out are counted, not copied; a text ending with its
    // line end has no line after it.
    const QStringView rest = text.mid(start);
    if (rest.isEmpty())
        return out + u'\n';
    qsizetype more = 0;
    for (qsizetype from = 0, next = 0; from < rest.size(); from = next, ++more)
        lineEnd(rest, from, next);
    return out + QStringLiteral("\n… и ещё строк: ") + QString::number(more);
}

QString noPageChosenMessage(QStringView list, int pageCount, int parity)
{
    const QString kind = parity == 1 ? QStringLiteral("Нечётных страниц") :
                         parity == 2 ? QStringLiteral("Чётных страниц") : QStringLiteral("Страниц");
    const QStringView typed = list.trimmed();
    return kind + (typed.isEmpty() ? QString() : QStringLiteral(" «%1»").arg(cutText(typed))) +
           QStringLiteral(" в отчёте нет: в нём %1 стр.").arg(pageCount);
}

} // namespace platform

/*
 * Text and data helpers for the report code: hex encoding of memory streams, number parsing and
 * formatting, token splitting, quote-aware bracket matching, page lists, error reporting and
 * temporary files. TfrxErrorLines keeps an error list sorted and free of duplicates, and once
 * kNamed named lines are held it adds a single trailing line that counts the lines left out. That
 * line is recognised by the library's xrMoreErrors text, so all calls on one list should pass the
 * same library. ReportError and the temporary-file helpers raise ReportException when asked to or
 * when they fail.
 */
#include "xmlreports/ReportUtils.h"

#include "platform/NumberFormat.h"
#include "platform/Environment.h"
#include "platform/UserAnswers.h"
#include "platform/classlib/Streams.h"
#include "xmlreports/XmlReportLibrary.h"

#include <QDir>
#include <QTemporaryFile>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <utility>

namespace xmlreports {

QByteArray StreamToHex(const platform::classlib::TMemoryStream &stream)
{
    // Two upper-case hex digits per byte: bytes 0x0A 0xFF give "0AFF", which HexToStream reads
    // back.
    return stream.Memory().toHex().toUpper();
}

void HexToStream(QByteArrayView hex, platform::classlib::TMemoryStream &stream)
{
    // An odd trailing digit is ignored, and a pair that is not hex becomes a zero byte.
    const qsizetype count = hex.size() / 2;
    QByteArray bytes(count, '\0');
    for (qsizetype i = 0; i < count; ++i) {
        bool ok = false;
        const int value = QByteArray(hex.sliced(2 * i, 2).toByteArray()).toInt(&ok, 16);
        bytes[i] = static_cast<char>(ok ? value : 0);
    }
    // Writing starts at position 0, over what the stream held there.
    stream.SetPosition(0);
    stream.WriteBuffer(bytes.constData(), bytes.size());
}

double ParseReportFloat(QStringView text)
{
    const QChar separator = platform::decimalSeparator();
    QString s;
    s.reserve(text.size());
    for (const QChar c : text) {
        // Both ',' and '.' become the platform's decimal separator and spaces are dropped, so "1
        // 234,5" and "1234.5" read alike.
        if (c == u',' || c == u'.')
            s += separator;
        else if (c != u' ')
            s += c;
    }
    return platform::strToFloat(s);
}

QString FloatToText2(double value)
{
    // A value equal to its long long truncation prints without decimals; others get two fixed
    // decimals: 2.5 gives "2.50" (platform separator), 3.0 gives "3".
    if (value != static_cast<double>(static_cast<long long>(value)))
        return platform::floatToStrF(value, platform::FloatForm::Fixed, 18, 2);
    return platform::floatToStr(value);
}

QString ExtractToken(const QString &text, int &position, QChar delimiter)
{
    // A negative position reads from the start.
    const int start = std::max(position, 0);
    const qsizetype at = text.indexOf(delimiter, start);
    // Without another delimiter the rest is returned and position moves to the end; otherwise
    // position moves just past the delimiter.
    if (at < 0) {
        position = static_cast<int>(text.size());
        return text.mid(start);
    }
    position = static_cast<int>(at) + 1;
    return text.mid(start, at - start);
}

QStringList SplitText(const QString &text, QChar delimiter)
{
    QStringList list;
    int position = 0;
    // A trailing delimiter yields no empty last item: "a,b," gives a and b, ",a" gives "" and a,
    // and empty text gives an empty list.
    while (position < text.size())
        list << ExtractToken(text, position, delimiter);
    return list;
}

QString ExtractBracketed(const QString &text, QStringView open, QStringView close, int &start, int &end)
{
    // end == start tells the caller nothing was found; ForEachBracketed relies on it.
    end = start;
    if (start < 0 || open.isEmpty() || close.isEmpty() || !QStringView(text).sliced(start).startsWith(open))
        return {};
    bool inDouble = false, inSingle = false;
    int depth = 0;
    // Quotes toggle only outside the other kind, and markers inside either kind are ignored. Depth
    // starts at 0, so the opener at start makes it 1.
    for (qsizetype i = start; i < text.size();) {
        const QChar c = text[i];
        if (c == u'"' && !inSingle) {
            inDouble = !inDouble;
        } else if (c == u'\'' && !inDouble) {
            inSingle = !inSingle;
        } else if (!inDouble && !inSingle) {
            // The first character decides most places before a comparison.
            if (c == open.front() && QStringView(text).sliced(i).startsWith(open)) {
                ++depth;
                i += open.size();
                continue;
            }
            if (c == close.front() && QStringView(text).sliced(i).startsWith(close)) {
                if (--depth == 0) {
                    // end is the index of the closing marker's last character: "[[x]]" from 0 with
                    // [ and ] returns "[x]" with end 4.
                    end = static_cast<int>(i + close.size() - 1);
                    return text.mid(start + open.size(), i - start - open.size());
                }
                i += close.size();
                continue;
            }
        }
        ++i;
    }
    // An unbalanced opener returns empty with end still equal to start.
    return {};
}

void ForEachBracketed(QString &text, QStringView open, QStringView close,
                      const std::function<std::optional<QString>(const QString &inside)> &fn)
{
    qsizetype from = 0;
    while (true) {
        const qsizetype at = text.indexOf(open, from);
        if (at < 0)
            break;
        int start = static_cast<int>(at), end = static_cast<int>(at);
        const QString inside = ExtractBracketed(text, open, close, start, end);
        // An unclosed opener ends the scan; later openers are not tried.
        if (end == start)
            break;
        if (std::optional<QString> value = fn(inside)) {
            // The markers are replaced together with their contents.
            text.replace(start, end - start + 1, *value);
            // Scanning resumes after the inserted value, so an open marker inside it is not
            // expanded again.
            from = start + value->size();
        } else {
            from = end + 1;
        }
    }
}

namespace {

int pageNumber(const QString &text)
{
    bool ok = false;
    const int n = text.toInt(&ok);
    if (!ok)
        throw platform::ConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return n;
}

} // namespace

void AppendXMLAttribute(QString &text, QStringView key, QStringView value)
{
    // Appended in place: building the pair first cost an allocation per
    // piece, for every object of every printed band.
    text += u' ';
    text += key;
    text += u"=\"";
    text += value;
    text += u'"';
}

QStringList ParsePageList(const QString &text, int pageCount)
{
    QStringList list;
    QString s = text;
    s.remove(u' ');
    // Text of only spaces gives an empty list.
    if (s.isEmpty())
        return list;
    // A trailing '-' runs to the last page: "3-" with 10 pages gives 3 to 10.
    if (s.endsWith(u'-'))
        s += QString::number(pageCount);
    // The closing comma flushes the last number through the same path as the others.
    s += u',';
    QString number;
    bool range = false;
    int first = 0;
    for (const QChar c : s) {
        if (c == u'-') {
            // An empty number, as in "-3" or "1,,2", throws ConvertError.
            first = pageNumber(number);
            range = true;
            number.clear();
        } else if (c == u',') {
            const int last = pageNumber(number);
            number.clear();
            if (!range) {
                // Single numbers are not checked against pageCount.
                list << QString::number(last);
                continue;
            }
            range = false;
            // A typed range is cut at the last page: "1-2000000000" must
            // not list two thousand million pages.
            const int to = std::min(last, pageCount);
            // A reversed range such as "5-3" adds nothing. "1,3-5" gives 1, 3, 4, 5.
            for (int page = first; page <= to; ++page)
                list << QString::number(page);
        } else {
            number += c;
        }
    }
    return list;
}

void ErrorMessageBox(const XmlReportLibrary *library, const QString &text)
{
    platform::answers().messageDlg(LibraryMessage(library, text), platform::MsgType::Error, platform::mbOK,
                                   LibraryText(library, QStringLiteral("mbError")));
}

namespace {

// The line that counts the lines not named, as its text before and after
// the number.
std::pair<QString, QString> unnamedLineParts(const XmlReportLibrary *library)
{
    const QString text = LibraryText(library, QStringLiteral("xrMoreErrors"));
    const qsizetype at = text.indexOf(QLatin1String("%s"));
    // Without %s the count follows the text after a space.
    if (at < 0)
        return {text + u' ', QString()};
    return {text.left(at), text.mid(at + 2)};
}

QString unnamedLine(qsizetype count, const XmlReportLibrary *library)
{
    const auto [head, tail] = unnamedLineParts(library);
    return head + QString::number(count) + tail;
}

} // namespace

qsizetype TfrxErrorLines::UnnamedCount(const QString &line, const XmlReportLibrary *library)
{
    const auto [head, tail] = unnamedLineParts(library);
    // The text between head and tail must be a positive number; zero, negatives or other text
    // count as a named line (0).
    if (line.size() <= head.size() + tail.size() || !line.startsWith(head) || !line.endsWith(tail))
        return 0;
    bool ok = false;
    const qsizetype count =
        QStringView(line).sliced(head.size(), line.size() - head.size() - tail.size()).toLongLong(&ok);
    return ok && count > 0 ? count : 0;
}

void TfrxErrorLines::Add(QStringList &list, const QString &line, const XmlReportLibrary *library)
{
    // The count line, when present, is always last and is kept out of the sorted search.
    const qsizetype unnamed = list.isEmpty() ? 0 : UnnamedCount(list.last(), library);
    const auto named = unnamed ? list.end() - 1 : list.end();
    // The named lines stay sorted because each one is inserted at its lower_bound.
    const auto at = std::lower_bound(list.begin(), named, line);
    if (at != named && *at == line)
        return;
    // Once a count line exists every new line only raises its count; the first line past kNamed
    // creates it with 1.
    if (unnamed)
        list.last() = unnamedLine(unnamed + 1, library);
    else if (list.size() >= kNamed)
        list.append(unnamedLine(1, library));
    else
        list.insert(at, line);
}

void TfrxErrorLines::AddUnnamed(QStringList &list, qsizetype count, const XmlReportLibrary *library)
{
    if (count <= 0)
        return;
    // Counts merge into an existing count line rather than adding a second one.
    if (const qsizetype unnamed = list.isEmpty() ? 0 : UnnamedCount(list.last(), library))
        list.last() = unnamedLine(unnamed + count, library);
    else
        list.append(unnamedLine(count, library));
}

void TfrxErrorLines::AddAll(QStringList &list, const QStringList &from, const XmlReportLibrary *library)
{
    for (const QString &line : from) {
        // Count lines from the other list are merged as counts, not added as named lines.
        if (const qsizetype count = UnnamedCount(line, library))
            AddUnnamed(list, count, library);
        else
            Add(list, line, library);
    }
}

void TfrxErrorLines::Sort(QStringList &list, const XmlReportLibrary *library)
{
    QString unnamed;
    // The count line is lifted off so sorting and removing duplicates leave it last.
    if (!list.isEmpty() && UnnamedCount(list.last(), library))
        unnamed = list.takeLast();
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
    if (!unnamed.isEmpty())
        list.append(unnamed);
}

void ReportError(const XmlReportLibrary *library, TfrxSilentMode mode, const QString &text)
{
    switch (mode) {
    case simMessageBoxes:
        ErrorMessageBox(library, text);
        break;
    case simReThrow:
        throw ReportException(text);
    case simSilent:
        break;
    }
}

QString MakeTempFileNameIn(const QString &folder, const XmlReportLibrary *library)
{
    // An empty folder means the system's temporary directory.
    const QString dir = folder.isEmpty() ? QDir::tempPath() : folder;
    QTemporaryFile file(QDir(dir).filePath(QStringLiteral("frXXXXXX")));
    // The file stays on disk when the object goes, so the name returned is of an existing empty
    // file the caller must remove.
    file.setAutoRemove(false);
    if (!file.open()) {
        const QString key = QStringLiteral("clTempFileError");
        // The message comes from the library, or from the built-in texts without one, with the
        // folder filled in.
        throw ReportException(FormatText(library ? LibraryText(library, key) : BuiltInText(key), {dir}));
    }
    return file.fileName();
}

QString MakeTempFileName(const XmlReportLibrary *library)
{
    return MakeTempFileNameIn(QString(), library);
}

} // namespace xmlreports

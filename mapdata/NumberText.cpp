/*
 * Turns text into numbers and digit strings. appendNumberChars filters a text down to digits, a
 * leading minus and one separator, and keepNumberChars, textToFloat and textToDigits all build on
 * that filter; low32 narrows a 64-bit integer.
 */
#include "mapdata/NumberText.h"

#include "platform/Environment.h"
#include "platform/NumberFormat.h"
#include "platform/TextCodec.h"

#include <QVarLengthArray>

#include <algorithm>

namespace numbertext {

QString trimBlank(QStringView text)
{
    return platform::trimBlank(text).toString();
}

namespace {

// What keepNumberChars keeps, appended to a QString or a buffer of QChar.
template <typename Out>
void appendNumberChars(QStringView text, bool keepSeparator, Out &out)
{
    // Only the first separator is kept, always as a comma: "1.234,5" becomes "1,2345".
    bool separatorSeen = false;
    for (const QChar c : text) {
        if (c >= u'0' && c <= u'9') {
            out.append(c);
        } else if (c == u'-') {
            // A minus counts only before anything has been appended, so "5-3" gives "53" while
            // "-7" stays "-7".
            if (out.isEmpty())
                out.append(c);
        } else if (keepSeparator && (c == u',' || c == u'.')) {
            if (!separatorSeen)
                out.append(QChar(u','));
            separatorSeen = true;
        }
    }
}

} // namespace

QString keepNumberChars(QStringView text, bool keepSeparator)
{
    QString out;
    out.reserve(text.size());
    appendNumberChars(text, keepSeparator, out);
    return out;
}

double textToFloat(QStringView text, double defaultValue)
{
    // Cleaned on the stack: files and forms read numbers by the thousand.
    QVarLengthArray<QChar, 64> s;
    appendNumberChars(platform::trimBlank(text), true, s);
    if (platform::decimalSeparator() == u'.')
        std::replace(s.begin(), s.end(), QChar(u','), QChar(u'.'));
    // A lone minus becomes "-0", so it reads as zero rather than as the default.
    if (s.size() == 1 && s[0] == u'-')
        s.append(QChar(u'0'));
    if (s.isEmpty())
        return defaultValue;
    return platform::strToFloat(QStringView(s.constData(), s.size()));
}

QString textToDigits(QStringView text)
{
    const QString s = keepNumberChars(platform::trimBlank(text), false);
    return s.isEmpty() ? QStringLiteral("0") : s;
}

std::int32_t low32(std::int64_t value)
{
    // Keeps the low 32 bits and reads them as signed: 4294967295 gives -1 and 4294967301 gives 5.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(value)));
}

} // namespace numbertext

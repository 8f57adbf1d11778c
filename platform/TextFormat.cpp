/*
 * Formats text in two ways. format walks a pattern once, copying plain characters and turning each
 * "%" spec (optional index with ":", "-", width, "." precision, kind letter) into a piece built
 * from the next FormatArg. A bad spec throws ConvertError, and a run past maxLength throws
 * FormatTooLong. formatMaskText lays a value into an edit mask, classified character by character
 * by maskCharType. Depending on maskSavesLiterals, the value either fills the mask or has the
 * literals inserted from the left or, with "!", from the right.
 */
#include "platform/TextFormat.h"

#include "platform/FormatSettings.h"
#include "platform/LongWork.h"
#include "platform/NumberFormat.h"

#include <algorithm>

namespace platform {

namespace {

[[noreturn]] void invalidFormat(QStringView pattern)
{
    throw ConvertError(QStringLiteral("Format '%1' invalid or incompatible with argument").arg(pattern));
}

[[noreturn]] void missingArgument(QStringView pattern)
{
    throw ConvertError(QStringLiteral("No argument for format '%1'").arg(pattern));
}

// Upper-case hexadecimal padded with zeros to minDigits: hex(255, 4) gives "00FF"; a minDigits of
// 0 or less adds nothing.
QString hex(quint64 value, int minDigits)
{
    QString s = QString::number(value, 16).toUpper();
    if (s.size() < minDigits)
        s.prepend(QString(minDigits - s.size(), u'0'));
    return s;
}

} // namespace

QString format(QStringView pattern, std::span<const FormatArg> args, bool wholeAsFloat, qsizetype maxLength)
{
    // A width or precision, written or taken from an argument, counts up
    // to a million characters.
    constexpr qint64 kMaxCount = 1 << 20;
    QString out;
    WorkSteps work;
    // The text so far and what comes next stay within the bound given.
    const auto room = [&](qsizetype more) {
        // Throws with the length the text would reach; a negative maxLength means no bound.
        if (maxLength >= 0 && out.size() + more > maxLength)
            throw FormatTooLong(qint64(out.size()) + more);
        // One work step per started 1024 characters of output: 3000 characters make 2 + 1 = 3.
        work.Steps(static_cast<int>(more >> 10) + 1);
    };
    std::size_t next = 0;
    qsizetype i = 0;
    const qsizetype n = pattern.size();
    auto argument = [&]() -> const FormatArg & {
        if (next >= args.size())
            missingArgument(pattern);
        return args[next++];
    };
    // Digits, or "*" taking an Integer argument; -1 when neither is there.
    auto readCount = [&]() -> int {
        if (i < n && pattern[i] == u'*') {
            ++i;
            const FormatArg &a = argument();
            if (a.kind() != FormatArg::Kind::Integer)
                invalidFormat(pattern);
            // A "*" value above a million is cut to kMaxCount. A negative one passes as it is, so
            // a negative width pads nothing and a negative precision becomes 0.
            return static_cast<int>(std::min(a.integer(), kMaxCount));
        }
        // QChar::isDigit also holds for digits of other scripts, which all lie above '9'; the
        // bound keeps only ASCII digits.
        if (i >= n || !pattern[i].isDigit() || pattern[i].unicode() > u'9')
            return -1;
        qint64 value = 0;
        while (i < n && pattern[i] >= u'0' && pattern[i] <= u'9') {
            // Clamping at each step keeps the value from overflowing: "99999999999" ends as
            // 1048576.
            value = std::min<qint64>(value * 10 + (pattern[i].unicode() - u'0'), kMaxCount);
            ++i;
        }
        return static_cast<int>(value);
    };

    while (i < n) {
        const QChar c = pattern[i++];
        if (c != u'%') {
            // Plain characters are checked only once the bound is reached, where room(1) throws;
            // they take no work steps.
            if (maxLength >= 0 && out.size() >= maxLength)
                room(1);
            out += c;
            continue;
        }
        if (i < n && pattern[i] == u'%') {
            room(1);
            out += u'%';
            ++i;
            continue;
        }
        // An argument index: digits followed by ":".
        qsizetype digitsEnd = i;
        while (digitsEnd < n && pattern[digitsEnd] >= u'0' && pattern[digitsEnd] <= u'9')
            ++digitsEnd;
        // Digits count as an index only when ":" follows. "%2:s" takes the argument at 2, and
        // later specs go on from 3; "%5d" leaves 5 as the width.
        if (digitsEnd > i && digitsEnd < n && pattern[digitsEnd] == u':') {
            next = static_cast<std::size_t>(readCount());
            ++i;
        }
        bool left = false;
        if (i < n && pattern[i] == u'-') {
            left = true;
            ++i;
        }
        int width = readCount();
        int precision = -1;
        if (i < n && pattern[i] == u'.') {
            ++i;
            precision = readCount();
            if (precision < 0)
                precision = 0;
        }
        if (i >= n)
            invalidFormat(pattern);
        const QChar kind = pattern[i++].toLower();
        const FormatArg &a = argument();
        using K = FormatArg::Kind;
        const bool integer = a.kind() == K::Integer || a.kind() == K::Int64;
        // With wholeAsFloat set, Integer and Int64 arguments are accepted by the e, g, f, n and m
        // kinds too.
        const bool real = a.kind() == K::Float || a.kind() == K::Currency || (wholeAsFloat && integer);
        QString piece;
        switch (kind.unicode()) {
        case u'd':
        case u'u': {
            if (!integer)
                invalidFormat(pattern);
            qint64 v = a.integer();
            bool negative = false;
            QString digits;
            // For "u", a negative Integer is read as 32-bit unsigned (-1 gives 4294967295) and a
            // negative Int64 as 64-bit.
            if (kind == u'u' && v < 0)
                digits = QString::number(a.kind() == K::Integer ? static_cast<quint64>(static_cast<quint32>(v))
                                                                : static_cast<quint64>(v));
            else {
                negative = v < 0;
                // The sign is removed so that the precision pads only the digits: -5 with
                // precision 3 gives "-005".
                digits = QString::number(v).remove(u'-');
            }
            if (precision > digits.size())
                digits.prepend(QString(precision - digits.size(), u'0'));
            piece = negative ? u'-' + digits : digits;
            break;
        }
        case u'x':
            if (!integer)
                invalidFormat(pattern);
            // An Integer shows its 32 bits, so -1 gives "FFFFFFFF"; the precision is the least
            // digit count.
            piece = hex(a.kind() == K::Integer ? static_cast<quint32>(a.integer()) : static_cast<quint64>(a.integer()),
                        precision);
            break;
        case u'p':
            if (a.kind() != K::Pointer)
                invalidFormat(pattern);
            piece = hex(static_cast<quint64>(a.integer()), 8);
            break;
        case u'e':
            if (!real)
                invalidFormat(pattern);
            piece = floatToStrF(a.real(), FloatForm::Exponent, precision < 0 ? 15 : std::min(precision, 18), 3);
            break;
        case u'g':
            if (!real)
                invalidFormat(pattern);
            piece = floatToStrF(a.real(), FloatForm::General, precision < 0 ? 15 : std::min(precision, 18), 3);
            break;
        case u'f':
        case u'n':
            if (!real)
                invalidFormat(pattern);
            piece = floatToStrF(a.real(), kind == u'f' ? FloatForm::Fixed : FloatForm::Number, 18,
                                precision < 0 ? 2 : std::min(precision, 18));
            break;
        case u'm':
            if (!real)
                invalidFormat(pattern);
            piece = floatToStrF(a.real(), FloatForm::Currency, 18,
                                precision < 0 ? formatSettings().currencyDecimals : std::min(precision, 18));
            break;
        case u's':
            if (a.kind() != K::String && a.kind() != K::Char)
                invalidFormat(pattern);
            piece = a.text();
            // A precision cuts the string: "%.3s" of "abcdef" gives "abc".
            if (precision >= 0 && precision < piece.size())
                piece.truncate(precision);
            break;
        default:
            invalidFormat(pattern);
        }
        // The bound is checked for the padded size before padding. "%-5s" of "ab" gives "ab" and
        // three spaces; "%5s" puts them in front.
        room(std::max<qsizetype>(width, piece.size()));
        if (width > piece.size()) {
            const QString pad(width - piece.size(), u' ');
            piece = left ? piece + pad : pad + piece;
        }
        out += piece;
    }
    return out;
}

// ---------------------------------------------------------------------------
// Edit masks

namespace {

// Mask and MaskOpt are places for a value character, and Literal and IntlLiteral are copied into
// the text. Directive, FieldSeparator and Field put nothing in it.
enum class MaskChar { None, Literal, IntlLiteral, Directive, Mask, MaskOpt, FieldSeparator, Field };

// What the character at an index of the whole mask text is; the last four
// characters may hold the fields ";1;_".
MaskChar maskCharType(QStringView mask, qsizetype at)
{
    const qsizetype len = mask.size();
    if (at < 0 || at >= len)
        return MaskChar::None;
    const QChar c = mask[at];
    // A character after a single backslash is a literal whatever it is; after an escaped backslash
    // it is read normally.
    if (at > 0 && mask[at - 1] == u'\\' && !(at > 1 && mask[at - 2] == u'\\'))
        return MaskChar::Literal;
    // Only a ";" among the last four characters separates the trailing fields, and the character
    // after such a ";" is a field.
    if (c == u';' && len >= 4 && at >= len - 4)
        return MaskChar::FieldSeparator;
    if (len >= 4 && at >= len - 4 && at > 0 && mask[at - 1] == u';' && !(at > 1 && mask[at - 2] == u'\\'))
        return MaskChar::Field;
    switch (c.unicode()) {
    case u':':
    case u'/':
        return MaskChar::IntlLiteral;
    case u'!':
    case u'>':
    case u'<':
    case u'\\':
        return MaskChar::Directive;
    case u'l':
    case u'a':
    case u'c':
    case u'#':
    case u'9':
        return MaskChar::MaskOpt;
    case u'L':
    case u'A':
    case u'C':
    case u'0':
        return MaskChar::Mask;
    default:
        return MaskChar::Literal;
    }
}

QChar literalChar(QChar c)
{
    if (c == u':')
        return formatSettings().timeSeparator;
    if (c == u'/')
        return formatSettings().dateSeparator;
    return c;
}

// Whether the text keeps the mask's literals: the field after the first of
// the last separators, unless it is "0".
bool maskSavesLiterals(QStringView mask)
{
    const qsizetype len = mask.size();
    if (len < 4)
        return true;
    qsizetype sep1 = -1, sep2 = -1;
    // Scans at most the last five positions from the end: sep1 becomes the rightmost separator and
    // sep2 the one before it. For "99-99;0;_" they are 7 and 5, and the field at 6 is "0", so
    // literals are not kept.
    for (qsizetype i = len - 1; i >= 0 && i >= len - 5 && sep2 < 0; --i) {
        if (maskCharType(mask, i) == MaskChar::FieldSeparator) {
            if (sep1 < 0)
                sep1 = i;
            else
                sep2 = i;
        }
    }
    if (sep2 < 0)
        sep2 = sep1;
    if (sep2 >= 0 && sep2 != len - 1)
        return mask[sep2 + 1] != u'0';
    return true;
}

bool isPlace(MaskChar t) { return t == MaskChar::Mask || t == MaskChar::MaskOpt; }
bool isLiteral(MaskChar t) { return t == MaskChar::Literal || t == MaskChar::IntlLiteral; }

} // namespace

QString formatMaskText(QStringView editMask, QStringView value)
{
    const QChar blank = u' ';
    const qsizetype len = editMask.size();
    if (maskSavesLiterals(editMask)) {
        // The text holds the literals: it fills the mask as far as it goes.
        if (value.isEmpty())
            return {};
        qsizetype size = 0;
        for (qsizetype m = 0; m < len; ++m)
            if (isPlace(maskCharType(editMask, m)) || isLiteral(maskCharType(editMask, m)))
                ++size;
        if (value.size() >= size)
            return value.left(size).toString();
        QString out;
        qsizetype j = 0;
        for (qsizetype m = 0; m < len; ++m) {
            const MaskChar t = maskCharType(editMask, m);
            if (isLiteral(t)) {
                const QChar lit = literalChar(editMask[m]);
                out += lit;
                // A value character equal to the literal is taken as that literal. With mask
                // "99-99;1;_", "12" gives "12-" and two blanks, and "12-3" gives "12-3 ".
                if (j < value.size() && value[j] == lit)
                    ++j;
            } else if (isPlace(t)) {
                out += j < value.size() ? value[j++] : blank;
            }
        }
        return out;
    }

    QString out = value.toString();
    if (!editMask.contains(u'!')) {
        // From the left: literals go in among the characters, blanks at the end.
        qsizetype offset = 0;
        for (qsizetype m = 0; m < len; ++m) {
            const MaskChar t = maskCharType(editMask, m);
            if (isLiteral(t)) {
                // Each literal goes in at the position of its place, or at the end of a shorter
                // text. With "99-99;0;_", "1234" gives "12-34" and "12" gives "12-" and two
                // blanks.
                out.insert(std::min(offset, out.size()), literalChar(editMask[m]));
                ++offset;
            } else if (isPlace(t)) {
                if (offset >= out.size())
                    out += blank;
                ++offset;
            }
        }
    } else {
        // From the right: literals go in from the end, blanks at the start.
        qsizetype offset = out.size();
        for (qsizetype m = len - 1; m >= 0; --m) {
            const MaskChar t = maskCharType(editMask, m);
            if (isLiteral(t)) {
                // Walking the mask backwards, each place moves offset one character left and each
                // literal goes in at offset: with "!99-99;0;_", "123" gives " 1-23".
                out.insert(std::max<qsizetype>(offset, 0), literalChar(editMask[m]));
            } else if (isPlace(t)) {
                if (offset < 1)
                    out.prepend(blank);
                else
                    --offset;
            }
        }
    }
    return out;
}

} // namespace platform

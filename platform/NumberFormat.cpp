/*
 * Writes the general float text and reads number text strictly. floatToStr has std::to_chars round
 * to 15 significant digits, then lays those digits out in fixed or exponent form with the current
 * decimal separator. readFloatText checks the text character by character, builds an ASCII copy
 * for std::from_chars, and counts digits so that an out-of-range result can be told apart as
 * overflow or underflow. strToFloat and readFigureText are built on it; readFigureText first joins
 * digit groups set apart by blanks. strToInt reads decimal or "$" / "0x" hexadecimal within 32
 * bits.
 */
#include "platform/NumberFormat.h"

#include "platform/Environment.h"
#include "platform/TextCodec.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace platform {

ConvertError::ConvertError(const QString &message) : std::runtime_error(message.toStdString()) {}

QString floatToStr(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    if (value == 0)
        return QStringLiteral("0");
    // Whole numbers of up to 15 digits are their digits: the common case of
    // positions and sizes, without the scientific form's detour.
    if (std::fabs(value) < 1e15 && value == std::trunc(value))
        return QString::number(static_cast<qint64>(value));

    // 15 significant digits, correctly rounded: "-d.dddddddddddddde+XX".
    char buf[64];
    // Fourteen digits after the point make 15 significant ones, e.g. 0.1 gives
    // "1.00000000000000e-01"; 64 bytes hold any double in this form.
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14);
    const std::string sci(buf, res.ptr);
    const bool negative = sci.front() == '-';
    const std::size_t first = negative ? 1 : 0;
    const std::size_t ePos = sci.find('e');
    std::string digits;
    for (std::size_t i = first; i < ePos; ++i)
        if (sci[i] != '.')
            digits.push_back(sci[i]);
    // Trailing zeros go, so 0.1 keeps the digits "1"; at least one digit always stays.
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    // value = d.ddd * 10^exponent, decided on the rounded digits
    const int exponent = std::atoi(sci.c_str() + ePos + 1);

    const QChar sep = decimalSeparator();
    QString out;
    if (negative)
        out += u'-';
    // The exponent comes from the rounded digits, so 999999999999999.9 rounds to 1e+15 and is
    // written "1E15". 1.5e-6 gives "1,5E-6" under a decimal comma.
    if (exponent < -5 || exponent >= 15) {
        out += QLatin1Char(digits[0]);
        if (digits.size() > 1) {
            out += sep;
            out += QLatin1StringView(digits.data() + 1, static_cast<qsizetype>(digits.size() - 1));
        }
        out += u'E';
        out += QString::number(exponent);
        return out;
    }
    // 123.45 has digits "12345" and exponent 2, so three integer digits "123", then the separator
    // and "45"; too few digits are padded with zeros.
    if (exponent >= 0) {
        const std::size_t intDigits = static_cast<std::size_t>(exponent) + 1;
        std::string intPart = digits.substr(0, std::min(intDigits, digits.size()));
        intPart.append(intDigits - intPart.size(), '0');
        out += QLatin1StringView(intPart.data(), static_cast<qsizetype>(intPart.size()));
        if (digits.size() > intDigits) {
            out += sep;
            out += QLatin1StringView(digits.data() + intDigits, static_cast<qsizetype>(digits.size() - intDigits));
        }
        return out;
    }
    // An exponent from -5 to -1 is written with -exponent-1 zeros after the separator: 0.00012
    // (exponent -4) gives "0,00012".
    out += u'0';
    out += sep;
    out += QString(-exponent - 1, u'0');
    out += QLatin1StringView(digits.data(), static_cast<qsizetype>(digits.size()));
    return out;
}

namespace {

[[noreturn]] void refuseFloat(QStringView text)
{
    throw ConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
}

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

} // namespace

FloatText readFloatText(QStringView text, QStringView separators, double &value)
{
    // What the number must fill: the text without the blanks around it.
    const QStringView t = trimBlank(text);
    const qsizetype end = t.size();

    std::string ascii;
    qsizetype i = 0;
    bool negative = false;
    // The sign goes into the ASCII copy; negative also picks the sign of an infinity or a zero
    // returned on range errors.
    if (i < end && (t[i] == u'+' || t[i] == u'-')) {
        negative = t[i] == u'-';
        ascii.push_back(negative ? '-' : '+');
        ++i;
    }
    // Decimal magnitude of the first significant digit, to tell an overflow
    // from an underflow when the conversion is out of range.
    long intDigits = 0;
    long leadingFractionZeros = 0;
    bool significant = false;
    int mantissaDigits = 0;
    // intDigits counts only from the first nonzero digit, so "00123" gives 3.
    while (i < end && isDigit(t[i])) {
        if (t[i] != u'0')
            significant = true;
        if (significant)
            ++intDigits;
        ascii.push_back(static_cast<char>(t[i].unicode()));
        ++mantissaDigits;
        ++i;
    }
    // Only one separator is taken; a second one leaves i short of end, which makes the text
    // Malformed.
    if (i < end && separators.contains(t[i])) {
        ascii.push_back('.');
        ++i;
        while (i < end && isDigit(t[i])) {
            if (t[i] != u'0')
                significant = true;
            else if (!significant)
                ++leadingFractionZeros;
            ascii.push_back(static_cast<char>(t[i].unicode()));
            ++mantissaDigits;
            ++i;
        }
    }
    // A separator or exponent without mantissa digits ("." or "E5") is Malformed.
    if (mantissaDigits == 0)
        return FloatText::Malformed;
    long exponent = 0;
    if (i < end && (t[i] == u'e' || t[i] == u'E')) {
        ascii.push_back('e');
        ++i;
        bool expNegative = false;
        if (i < end && (t[i] == u'+' || t[i] == u'-')) {
            expNegative = t[i] == u'-';
            ascii.push_back(static_cast<char>(t[i].unicode()));
            ++i;
        }
        int expDigits = 0;
        while (i < end && isDigit(t[i])) {
            // The exponent's value stops growing at about 10^9 so that it cannot overflow, while
            // every digit still goes to from_chars.
            if (exponent < 100000000)
                exponent = exponent * 10 + (t[i].unicode() - u'0');
            ascii.push_back(static_cast<char>(t[i].unicode()));
            ++expDigits;
            ++i;
        }
        if (expDigits == 0)
            return FloatText::Malformed;
        if (expNegative)
            exponent = -exponent;
    }
    if (i != end)
        return FloatText::Malformed;

    // from_chars takes no leading "+".
    const char *first = ascii.data();
    if (*first == '+')
        ++first;
    double read = 0;
    const auto res = std::from_chars(first, ascii.data() + ascii.size(), read);
    if (res.ec == std::errc::result_out_of_range) {
        // "12e400" gives 2 + 400 > 0, so Overflow; "0.0001e-400" gives -3 - 400, which reads as a
        // signed zero, as does any text with no nonzero digit.
        const long magnitude = (intDigits > 0 ? intDigits : -leadingFractionZeros) + exponent;
        if (significant && magnitude > 0) {
            value = negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
            return FloatText::Overflow;
        }
        value = negative ? -0.0 : 0.0;
        return FloatText::Number;
    }
    // The ptr check rejects any part of the copy that from_chars did not consume.
    if (res.ec != std::errc() || res.ptr != ascii.data() + ascii.size())
        return FloatText::Malformed;
    value = read;
    return FloatText::Number;
}

namespace {

// What sets digit groups apart: a blank, a no-break space (the number
// formats' own), a narrow no-break or a thin space.
bool isGroupBlank(QChar c)
{
    return c == u' ' || c == QChar(0x00A0) || c == QChar(0x202F) || c == QChar(0x2009);
}

} // namespace

FloatText readFigureText(QStringView text, double &value)
{
    QStringView t = text;
    // Whitespace and control characters are dropped from both ends before the group blanks are
    // looked for.
    while (!t.isEmpty() && (t.front().isSpace() || t.front() < u' '))
        t = t.sliced(1);
    while (!t.isEmpty() && (t.back().isSpace() || t.back() < u' '))
        t.chop(1);
    // Text without a group blank is read as it is, with a comma or a point as the separator.
    if (!std::any_of(t.begin(), t.end(), isGroupBlank))
        return readFloatText(t, u".,", value);
    // The whole part's groups joined: a first group of one to three digits,
    // then groups of three, each after one blank.
    QString joined;
    qsizetype i = 0;
    if (i < t.size() && (t[i] == u'+' || t[i] == u'-'))
        joined += t[i++];
    qsizetype run = 0;
    bool grouped = false;
    for (; i < t.size(); ++i) {
        if (isDigit(t[i])) {
            joined += t[i];
            ++run;
        } else if (isGroupBlank(t[i]) && run > 0 && run <= 3 && (!grouped || run == 3)) {
            grouped = true;
            run = 0;
        } else {
            break;
        }
    }
    // The last group must also have three digits: "12 0000" reaches the separator or end with run
    // 4 and is Malformed.
    if (run != 3)
        return FloatText::Malformed;
    // The rest (separator, fraction, exponent) is passed on unchanged and checked by
    // readFloatText.
    joined += t.sliced(i);
    return readFloatText(joined, u".,", value);
}

double strToFloat(QStringView text)
{
    const QChar sep = decimalSeparator();
    double value = 0;
    // Overflow is refused as well as Malformed; only the current separator counts.
    if (readFloatText(text, QStringView(&sep, 1), value) != FloatText::Number)
        refuseFloat(text);
    return value;
}

int strToInt(QStringView text)
{
    QStringView digits = trimBlank(text);
    bool ok = false;
    qint64 value = 0;
    bool negative = false;
    if (!digits.isEmpty() && (digits.front() == u'-' || digits.front() == u'+')) {
        negative = digits.front() == u'-';
        digits = digits.mid(1);
    }
    // "$FF" gives 255 and "-0x10" gives -16. Text starting with no digit and no prefix leaves ok
    // false.
    if (digits.startsWith(u'$'))
        value = digits.mid(1).toLongLong(&ok, 16);
    else if (digits.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        value = digits.mid(2).toLongLong(&ok, 16);
    else if (!digits.isEmpty() && digits.front().isDigit())
        value = digits.toLongLong(&ok, 10);
    if (negative)
        value = -value;
    // The range is checked after negation, so "-2147483648" is accepted; the error quotes the
    // untrimmed text.
    if (!ok || value < INT32_MIN || value > INT32_MAX)
        throw ConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return static_cast<int>(value);
}

} // namespace platform

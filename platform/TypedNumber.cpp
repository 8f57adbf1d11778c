/*
 * Trims blanks from both ends of the text and hands the rest to readFigureText, which alone
 * decides whether it is a number. The count of decimals is then worked out from the trimmed text
 * itself. readNumberField and readWholeField turn the three outcomes of readNumberText into a
 * value, a default, or a refusal message that names the field's caption.
 */
#include "platform/TypedNumber.h"

#include "platform/NumberFormat.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace platform {

namespace {

bool blankChar(QChar c)
{
    // Besides Qt's white space, the no-break space U+00A0, the narrow no-break space U+202F and
    // control characters count as blank at the ends. A pasted cell with a stray control character
    // around its figure still reads as a number.
    return c.isSpace() || c == QChar(0x00A0) || c == QChar(0x202F) || c.category() == QChar::Other_Control;
}

bool digitChar(QChar c) { return c >= u'0' && c <= u'9'; }

} // namespace

TypedNumber readNumberText(QStringView text, double &value, int *decimals)
{
    qsizetype begin = 0, end = text.size();
    while (begin < end && blankChar(text[begin]))
        ++begin;
    while (end > begin && blankChar(text[end - 1]))
        --end;
    if (begin == end)
        return TypedNumber::Blank;
    const QStringView t = text.sliced(begin, end - begin);
    double v = 0;
    // An infinite or NaN result is Malformed as well, and value is written only when the outcome
    // is Number.
    if (readFigureText(t, v) != FloatText::Number || !std::isfinite(v))
        return TypedNumber::Malformed;
    value = v;
    if (decimals) {
        // The decimals of the figure: the digits after its separator down to
        // the last that is not 0, less the exponent.
        const qsizetype separator = std::max(t.indexOf(u'.'), t.indexOf(u','));
        qsizetype i = separator < 0 ? t.size() : separator + 1;
        int fraction = 0, kept = 0;
        for (; separator >= 0 && i < t.size() && digitChar(t[i]); ++i) {
            ++fraction;
            if (t[i] != u'0')
                kept = fraction;
        }
        // The exponent moves the decimals. For "1,5E-5", kept is 1 and toLong reads -5, giving 1 -
        // (-5) = 6. For "1E+5", 0 - 5 is clamped to 0. A tail that toLong cannot read counts as 0.
        const qsizetype e = std::max(t.indexOf(u'e'), t.indexOf(u'E'));
        const long exponent = e < 0 ? 0 : t.mid(e + 1).toLong();
        *decimals = static_cast<int>(std::clamp<long>(kept - exponent, 0, 9999));
    }
    return TypedNumber::Number;
}

QString numberTextForms()
{
    return QStringLiteral("цифры с десятичной запятой или точкой, например 30,5 или 1 234,5");
}

QString notANumberMessage(const QString &field, const QString &text)
{
    return QStringLiteral("Поле \"") + field + QStringLiteral("\": \"") + text.trimmed() +
           QStringLiteral("\" не является числом (число пишется цифрами с десятичной запятой или точкой, "
                          "например 30,5)");
}

bool readNumberField(const QString &field, const QString &text, double defaultValue, double &value, QString &why)
{
    switch (readNumberText(text, value)) {
    case TypedNumber::Number:
        return true;
    case TypedNumber::Blank:
        value = defaultValue;
        return true;
    case TypedNumber::Malformed:
        break;
    }
    why = notANumberMessage(field, text);
    return false;
}

bool readWholeField(const QString &field, const QString &text, int min, int max, int blankValue, int &value,
                    QString &why)
{
    double v = 0;
    switch (readNumberText(text, v)) {
    case TypedNumber::Blank:
        value = blankValue;
        return true;
    case TypedNumber::Number:
        // Only a whole value inside [min, max] passes: "2,5", or 300 against a max of 255, falls
        // to the message. The test is made in double, so the value always fits the int cast.
        if (v >= min && v <= max && v == std::floor(v)) {
            value = static_cast<int>(v);
            return true;
        }
        break;
    case TypedNumber::Malformed:
        break;
    }
    // The range is appended unless min and max are the whole of an int's range.
    why = QStringLiteral("Поле \"") + field + QStringLiteral("\": \"") + text.trimmed() +
          QStringLiteral("\" - нужно целое число")
        + (min == INT_MIN && max == INT_MAX
               ? QString()
               : QStringLiteral(" от ") + QString::number(min) + QStringLiteral(" до ") + QString::number(max));
    return false;
}

} // namespace platform

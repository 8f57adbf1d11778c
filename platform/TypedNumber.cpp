#include "platform/TypedNumber.h"

#include "platform/NumberFormat.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace platform {

namespace {

bool blankChar(QChar c)
{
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

    QString plain; // the number with a point and without its groups' blanks
    qsizetype i = 0;
    if (t[i] == u'+' || t[i] == u'-' || t[i] == QChar(0x2212)) {
        if (t[i] != u'+')
            plain += u'-';
        ++i;
    }
    // Whole digits, in groups of three when blanks part them: "12 5" is two
    // numbers, not 125.
    int groups = 0, firstGroup = 0, group = 0;
    bool grouped = false;
    while (i < t.size()) {
        if (digitChar(t[i])) {
            plain += t[i++];
            ++group;
            continue;
        }
        if (!blankChar(t[i]) || group == 0)
            break;
        qsizetype j = i;
        while (j < t.size() && blankChar(t[j]))
            ++j;
        if (j >= t.size() || !digitChar(t[j]))
            return TypedNumber::Malformed;
        if (groups++ == 0)
            firstGroup = group;
        else if (group != 3)
            return TypedNumber::Malformed;
        grouped = true;
        group = 0;
        i = j;
    }
    if (grouped && (firstGroup > 3 || group != 3))
        return TypedNumber::Malformed;
    int fraction = 0, fractionKept = 0;
    if (i < t.size() && (t[i] == u'.' || t[i] == u',')) {
        plain += u'.';
        ++i;
        while (i < t.size() && digitChar(t[i])) {
            plain += t[i];
            ++fraction;
            if (t[i] != u'0')
                fractionKept = fraction;
            ++i;
        }
    }
    long exponent = 0;
    if (i < t.size() && (t[i] == u'e' || t[i] == u'E')) {
        plain += u'e';
        ++i;
        bool negative = false;
        if (i < t.size() && (t[i] == u'+' || t[i] == u'-' || t[i] == QChar(0x2212))) {
            negative = t[i] != u'+';
            plain += negative ? u'-' : u'+';
            ++i;
        }
        const qsizetype digitsStart = i;
        while (i < t.size() && digitChar(t[i])) {
            if (exponent < 100000)
                exponent = exponent * 10 + (t[i].unicode() - u'0');
            plain += t[i++];
        }
        if (i == digitsStart)
            return TypedNumber::Malformed;
        if (negative)
            exponent = -exponent;
    }
    if (i != t.size())
        return TypedNumber::Malformed;
    double v = 0;
    if (readFloatText(plain, u".", v) != FloatText::Number || !std::isfinite(v))
        return TypedNumber::Malformed;
    value = v;
    if (decimals)
        *decimals = static_cast<int>(std::clamp<long>(fractionKept - exponent, 0, 9999));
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
        if (v >= min && v <= max && v == std::floor(v)) {
            value = static_cast<int>(v);
            return true;
        }
        break;
    case TypedNumber::Malformed:
        break;
    }
    why = QStringLiteral("Поле \"") + field + QStringLiteral("\": \"") + text.trimmed() +
          QStringLiteral("\" - нужно целое число")
        + (min == INT_MIN && max == INT_MAX
               ? QString()
               : QStringLiteral(" от ") + QString::number(min) + QStringLiteral(" до ") + QString::number(max));
    return false;
}

} // namespace platform

#include "geodesy/TypedNumbers.h"

#include "platform/NumberFormat.h"

#include <QRegularExpression>

#include <proj.h>

#include <cmath>
#include <utility>

namespace geodesy {

namespace {

bool blankChar(QChar c) { return c.isSpace() || c == QChar(0x00A0) || c == QChar(0x202F); }

} // namespace

TypedNumber readTypedNumber(const QString &text, double &value)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return TypedNumber::Blank;
    // Blanks only between digits: parts of one number, not two numbers.
    QString joined;
    for (qsizetype i = 0; i < t.size(); ++i) {
        if (!blankChar(t[i])) {
            joined += t[i];
            continue;
        }
        if (i == 0 || !t[i - 1].isDigit())
            return TypedNumber::Malformed;
        qsizetype j = i;
        while (j < t.size() && blankChar(t[j]))
            ++j;
        if (j >= t.size() || !t[j].isDigit())
            return TypedNumber::Malformed;
        i = j - 1;
    }
    double v = 0;
    if (platform::readFloatText(joined, u".,", v) != platform::FloatText::Number || !std::isfinite(v))
        return TypedNumber::Malformed;
    value = v;
    return TypedNumber::Number;
}

QString notANumberMessage(const QString &field, const QString &text)
{
    return QStringLiteral("Поле \"") + field + QStringLiteral("\": \"") + text.trimmed() +
           QStringLiteral("\" не является числом (число пишется цифрами с десятичной запятой или точкой, "
                          "например 30,5)");
}

bool readField(const QString &field, const QString &text, double defaultValue, double &value, QString &why)
{
    switch (readTypedNumber(text, value)) {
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
    switch (readTypedNumber(text, v)) {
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
          QStringLiteral("\" - нужно целое число от ") + QString::number(min) + QStringLiteral(" до ") +
          QString::number(max);
    return false;
}

namespace {

// The angle of a text and what follows it: pieces of a definition that a
// catalogue's text may carry after the angle ("+towgs84=...").
std::pair<QString, QString> angleAndRest(const QString &text)
{
    const QString t = text.trimmed();
    const qsizetype end = t.indexOf(QRegularExpression(QStringLiteral("\\s")));
    return end < 0 ? std::pair{t, QString()} : std::pair{t.left(end), t.mid(end)};
}

} // namespace

QString definitionAngle(const QString &text)
{
    auto [angle, rest] = angleAndRest(text);
    angle.replace(u',', u'.');
    return angle + rest;
}

QString angleRefusal(const QString &field, const QString &text)
{
    auto [t, pieces] = angleAndRest(definitionAngle(text));
    if (t.isEmpty())
        return {};
    const QByteArray bytes = t.toLatin1();
    char *rest = nullptr;
    const double radians = proj_dmstor(bytes.constData(), &rest);
    const bool whole = rest && *rest == '\0' && t.toLatin1() == t.toUtf8();
    // What follows the angle are pieces of the definition, each "+key...".
    bool piecesOnly = true;
    for (const QString &piece : pieces.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
        piecesOnly = piecesOnly && piece.startsWith(u'+');
    if (whole && piecesOnly && std::isfinite(radians) && radians != HUGE_VAL)
        return {};
    return QStringLiteral("Поле \"") + field + QStringLiteral("\": \"") + text.trimmed() +
           QStringLiteral("\" не является углом (угол пишется градусами с десятичной точкой или запятой, "
                          "например 30,5, или градусами и минутами, например 30d30)");
}

bool readRoundingDigits(const QString &text, int &digits, QString &why)
{
    double v = 0;
    if (readTypedNumber(text, v) == TypedNumber::Blank) {
        digits = 0;
        return true;
    }
    if (readTypedNumber(text, v) == TypedNumber::Number && v >= 0 && v <= 15 && v == std::floor(v)) {
        digits = static_cast<int>(v);
        return true;
    }
    why = QStringLiteral("Округление: \"") + text.trimmed() +
          QStringLiteral("\" - нужно целое число знаков после запятой от 0 (без округления) до 15");
    return false;
}

} // namespace geodesy

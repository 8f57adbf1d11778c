/*
 * Checks the angle texts typed for projection definitions and reads the rounding edit.
 * definitionAngle splits a text at its first blank and turns decimal commas into points in the
 * angle alone, so that pieces such as "+towgs84=1,2,3" keep their commas. angleRefusal reads that
 * angle with the library's proj_dmstor and takes it only when the whole text is read.
 * readRoundingDigits reads by platform::readNumberText.
 */
#include "geodesy/TypedNumbers.h"

#include "platform/TypedNumber.h"

#include <QRegularExpression>

#include <proj.h>

#include <cmath>
#include <utility>

namespace geodesy {

namespace {

// The angle of a text and what follows it: pieces of a definition that a
// catalogue's text may carry after the angle ("+towgs84=...").
std::pair<QString, QString> angleAndRest(const QString &text)
{
    const QString t = text.trimmed();
    // Example: "39d00E +towgs84=1,2,3" gives the angle "39d00E" and the rest " +towgs84=1,2,3",
    // its leading blank kept; a text without a blank is all angle.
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
    // angleAndRest trims once more, so a blank text gives an empty angle and no refusal.
    auto [t, pieces] = angleAndRest(definitionAngle(text));
    if (t.isEmpty())
        return {};
    const QByteArray bytes = t.toLatin1();
    char *rest = nullptr;
    const double radians = proj_dmstor(bytes.constData(), &rest);
    // "30.5x" leaves "x" unread and is refused. Latin-1 and UTF-8 agree only on ASCII, so a text
    // with any other character, a degree sign included, is refused too.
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
    // A blank edit means no rounding: 0 digits.
    if (platform::readNumberText(text, v) == platform::TypedNumber::Blank) {
        digits = 0;
        return true;
    }
    // Example: "2.5" and "16" are refused, "2" gives 2.
    if (platform::readNumberText(text, v) == platform::TypedNumber::Number && v >= 0 && v <= 15 && v == std::floor(v)) {
        digits = static_cast<int>(v);
        return true;
    }
    why = QStringLiteral("Округление: \"") + text.trimmed() +
          QStringLiteral("\" - нужно целое число знаков после запятой от 0 (без округления) до 15");
    return false;
}

} // namespace geodesy

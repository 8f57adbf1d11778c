#include "geodesy/DirectionAngles.h"

#include "mapdata/MapFunctions.h"
#include "geodesy/TypedNumbers.h"
#include "mapdata/VykFunctions.h"
#include "platform/NumberFormat.h"

#include <cmath>

namespace geodesy {

namespace {

// A number of an edit by the one rule of the coordinate dialogs; a blank
// edit, and one that is no number, count as 0, the first of the latter named
// in `refusal`.
double read(const QString &text, const char *caption, QString &refusal)
{
    double v = 0;
    if (readTypedNumber(text, v) == TypedNumber::Number)
        return v;
    if (readTypedNumber(text, v) == TypedNumber::Malformed && refusal.isEmpty())
        refusal = notANumberMessage(QString::fromUtf8(caption), text);
    return 0;
}

double rounded(double value, int decimals)
{
    return MapFunctions::RoundValue(value, 0, decimals, false).toDouble();
}

} // namespace

RotationAngles computeRotation(const RotationTexts &t)
{
    RotationAngles a;
    QString &r = a.Refusal;
    const double x1 = read(t.X1, "Условные Х1", r), y1 = read(t.Y1, "Условные Y1", r),
                 x2 = read(t.X2, "Условные Х2", r), y2 = read(t.Y2, "Условные Y2", r);
    if (x1 != x2 || y1 != y2)
        a.Conditional = VykFunctions::DirectionAngleOffset(x1, y1, 0, x2, y2, 0, 0);

    const double rx1 = read(t.RX1, "Приведённые Х1", r), ry1 = read(t.RY1, "Приведённые Y1", r),
                 rx2 = read(t.RX2, "Приведённые Х2", r), ry2 = read(t.RY2, "Приведённые Y2", r);
    // Only a target with a positive coordinate counts as given.
    if ((rx1 != rx2 || ry1 != ry2) && (rx2 > 0 || ry2 > 0)) {
        a.Reduced = VykFunctions::DirectionAngleOffset(rx1, ry1, 0, rx2, ry2, 0, 0);
        a.ReducedComputed = true;
    } else {
        a.Reduced = read(t.ReducedAngle, "дирекционный угол", r);
    }

    if (a.Reduced != 0) {
        a.Rotation = a.Reduced - a.Conditional;
        a.RotationComputed = true;
    } else {
        a.Rotation = read(t.Rotation, "угол", r);
    }
    return a;
}

QString angleText(double degrees)
{
    return platform::floatToStr(rounded(degrees, 3));
}

DmsTexts dmsTexts(double degrees)
{
    // The seconds are rounded to 0.01 before the angle is split, so that
    // what rounds to 60 seconds is the next minute and 60 minutes the next
    // degree: 44.99999999999999 is 45 0 0, not 44 60 0.
    if (!std::isfinite(degrees))
        return {QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")};
    const long double hundredths = std::round(std::fabs(static_cast<long double>(degrees)) * 360000.0L);
    const long double wholeDegrees = std::floor(hundredths / 360000.0L);
    const long double rest = hundredths - wholeDegrees * 360000.0L;
    const long double minutes = std::floor(rest / 6000.0L);
    const double seconds = static_cast<double>((rest - minutes * 6000.0L) / 100.0L);
    // The sign goes with the first part that is not 0.
    const bool negative = degrees < 0;
    const QString minus = QStringLiteral("-");
    DmsTexts t{QString::number(static_cast<qint64>(wholeDegrees)), QString::number(static_cast<qint64>(minutes)),
               platform::floatToStr(seconds)};
    if (negative) {
        if (wholeDegrees != 0)
            t.Degrees.prepend(minus);
        else if (minutes != 0)
            t.Minutes.prepend(minus);
        else if (seconds != 0)
            t.Seconds.prepend(minus);
    }
    return t;
}

} // namespace geodesy

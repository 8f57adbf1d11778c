#include "geodesy/DirectionAngles.h"

#include "mapdata/VykFunctions.h"
#include "platform/NumberFormat.h"
#include "platform/TypedNumber.h"

#include <cmath>

namespace geodesy {

namespace {

// A number of an edit by the one rule of the coordinate dialogs; a blank
// edit, and one that is no number, count as 0, the first of the latter named
// in `refusal`.
double read(const QString &text, const char *caption, QString &refusal)
{
    double v = 0;
    const platform::TypedNumber kind = platform::readNumberText(text, v);
    if (kind == platform::TypedNumber::Number)
        return v;
    if (kind == platform::TypedNumber::Malformed && refusal.isEmpty())
        refusal = platform::notANumberMessage(QString::fromUtf8(caption), text);
    return 0;
}

// The angles are only shown: a half of the last decimal goes up.
double rounded(double value, int decimals)
{
    return platform::roundFigure(value, decimals);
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
    if (!std::isfinite(degrees))
        return {QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")};
    // The split carries what shows as 60 seconds or 60 minutes into the next
    // part, so 44.99999999999999 is 45 0 0; the seconds show to 0.01.
    const VykFunctions::TDegMinSec d = VykFunctions::DegToDMS(degrees);
    double seconds = rounded(d.Seconds, 2);
    if (seconds == 0)
        seconds = 0; // no "-0" for a negative angle too small to show
    return {QString::number(d.Degrees), QString::number(d.Minutes), platform::floatToStr(seconds)};
}

} // namespace geodesy

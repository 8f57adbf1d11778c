/*
 * Converts between design units and the units the user sees, formats values for the status bar and
 * looks up the unit names; in pixels every conversion returns the value unchanged.
 */
#include "reportdesigner/core/DesignUnits.h"

#include "platform/Environment.h"
#include "platform/Rounding.h"
#include "reports/language/ResourceTexts.h"

namespace reportdesigner {

double ToShownUnits(int value, ShownUnits units)
{
    switch (units) {
    case ShownUnits::Millimetres:
        // For example, 36 units are 36 / 18 * 5 = 10 mm; inches divide those millimetres by 25.4,
        // giving about 0.394.
        return value / 18.0 * 5;
    case ShownUnits::Inches:
        return value / 18.0 * 5 / 25.4;
    case ShownUnits::Pixels:
        break;
    }
    return value;
}

double FromShownUnits(double value, ShownUnits units)
{
    switch (units) {
    case ShownUnits::Millimetres:
        return value * 18 / 5;
    case ShownUnits::Inches:
        return value * 25.4 / 5 * 18;
    case ShownUnits::Pixels:
        break;
    }
    return value;
}

int FromShownUnitsRounded(double value, ShownUnits units)
{
    return platform::roundToInt(FromShownUnits(value, units));
}

QString FormatShownUnits(int value, ShownUnits units)
{
    if (units == ShownUnits::Pixels)
        return QString::number(value);
    // Two fixed decimals, with the platform's decimal separator in place of the dot.
    return QString::number(ToShownUnits(value, units), 'f', 2).replace(QLatin1Char('.'), platform::decimalSeparator());
}

QString ShownUnitsName(ShownUnits units)
{
    return reports::GetResourceText(55330 + static_cast<int>(units));
}

} // namespace reportdesigner

#pragma once
// Design units: every position and size of a template page and its objects
// is a whole number of 5/18 mm (18 units = 5 mm). The user sees them as
// pixels (the units themselves), millimetres or inches; values typed in
// those are rounded back half to even.

#include <QString>

namespace reportdesigner {

enum class ShownUnits : int { Pixels = 0, Millimetres = 1, Inches = 2 };

// A value in design units as the user sees it.
double ToShownUnits(int value, ShownUnits units);
// A value the user typed back in design units (not rounded).
double FromShownUnits(double value, ShownUnits units);
// The same, rounded half to even.
int FromShownUnitsRounded(double value, ShownUnits units);
// Two decimals with the comma separator for millimetres and inches ("10,00"),
// the plain number for pixels.
QString FormatShownUnits(int value, ShownUnits units);
// The unit names of the status bar: texts 55330 to 55332.
QString ShownUnitsName(ShownUnits units);

} // namespace reportdesigner

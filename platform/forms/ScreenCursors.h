#pragma once
// The program's numbered screen cursors (the class library's Screen.Cursors):
// the standard ones under their negative numbers (crDefault 0, crArrow -2,
// crCross -3 ... crHandPoint -21) and those a library installs under its own
// positive numbers.

#include <QCursor>

namespace platform::forms {

// Installs or replaces the cursor of a number.
void SetScreenCursor(int index, const QCursor &cursor);
// The cursor of a number; the arrow for a number nobody installed.
QCursor ScreenCursor(int index);
// Whether a cursor was installed under the number (standard ones count).
bool HasScreenCursor(int index);

} // namespace platform::forms

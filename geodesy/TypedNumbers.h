#pragma once
// Numbers typed into the coordinate dialogs are read by the one rule of
// platform/TypedNumber.h.
//
// Angles of projection definitions ("Долгота", "Широта") are the library's
// angle texts ("30.5", "30d30", "30d30'15.5\"E"); a decimal comma in them is
// read as the point, and a text the library does not read whole is refused.
// Pieces of a definition a text carries after its angle ("39d00E
// +towgs84=...") are left as they are.

#include <QString>

namespace geodesy {

// An angle text with its decimal commas turned into points, trimmed.
QString definitionAngle(const QString &text);
// Why an angle text of a definition cannot be taken (empty when it can, and
// for a blank text): the library does not read it whole as an angle.
QString angleRefusal(const QString &field, const QString &text);

// The rounding edit of the transformation dialogs: a whole number of
// decimals from 0 (none) to 15; false, with the message, for anything else.
bool readRoundingDigits(const QString &text, int &digits, QString &why);

} // namespace geodesy

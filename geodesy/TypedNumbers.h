#pragma once
// How the coordinate dialogs read what is typed or pasted into them, one rule
// for every number: an optional sign, digits (blanks may part groups of
// digits, "6 500 000,5"), one decimal separator, a point or a comma alike,
// and an optional exponent ("1,5E-5", as the dialogs write small values). A
// blank text is no value (the caller's default). Anything else is refused
// with the reason, rather than read as some other number ("30d30" as 3030,
// "1.5E-5" as 1.55).
//
// Angles of projection definitions ("Долгота", "Широта") are the library's
// angle texts ("30.5", "30d30", "30d30'15.5\"E"); a decimal comma in them is
// read as the point, and a text the library does not read whole is refused.
// Pieces of a definition a text carries after its angle ("39d00E
// +towgs84=...") are left as they are.

#include <QString>

namespace geodesy {

enum class TypedNumber { Number, Blank, Malformed };
TypedNumber readTypedNumber(const QString &text, double &value);

// The message of a field whose text is no number: the field's caption and
// the text.
QString notANumberMessage(const QString &field, const QString &text);

// Reads a field: its value, the default for a blank text; false, with the
// message in `why`, for a text that is no number.
bool readField(const QString &field, const QString &text, double defaultValue, double &value, QString &why);

// Reads a field that takes a whole number from `min` to `max` (a count, a
// number of decimals): `blankValue` for a blank text; false, with the
// message in `why`, for a text that is no whole number in that range.
bool readWholeField(const QString &field, const QString &text, int min, int max, int blankValue, int &value,
                    QString &why);

// An angle text with its decimal commas turned into points, trimmed.
QString definitionAngle(const QString &text);
// Why an angle text of a definition cannot be taken (empty when it can, and
// for a blank text): the library does not read it whole as an angle.
QString angleRefusal(const QString &field, const QString &text);

// The rounding edit of the transformation dialogs: a whole number of
// decimals from 0 (none) to 15; false, with the message, for anything else.
bool readRoundingDigits(const QString &text, int &digits, QString &why);

} // namespace geodesy

#pragma once
// Numbers as people type them and files and clipboards hold them, read by
// one rule on every road into the system (dialogs, grids, the attribute
// panel, tables, exchange files): an optional sign ("-", "+" or the minus
// sign U+2212), digits, at most one decimal separator, a point or a comma
// alike, and an optional exponent ("1,5E-5", as small values are written).
// A blank or a no-break space may part the whole digits in groups of three
// ("6 500 000,5"): the form platform::readFigureText reads
// (platform/NumberFormat.h). A blank text is no value (the caller's default
// or an empty field). Anything else is refused, never read as some other
// number:
// "30d30" is not 3030, "1.5E-5" not 1.55, "54007O0.00" (a letter O) not
// 5400700, "1.234,5" not 1.2345.

#include <QString>
#include <QStringView>

namespace platform {

enum class TypedNumber { Number, Blank, Malformed };

// The number a text stands for. `decimals`, when given, receives how many
// decimals the figure has beyond its last non-zero digit ("0,135" 3, "2,50"
// 1, "1,5E-5" 6, "1200" 0), so that a caller can tell a figure that a field
// holding fewer decimals rounds. A value beyond the double range is
// malformed.
TypedNumber readNumberText(QStringView text, double &value, int *decimals = nullptr);

// How a number is written, for a refusal to say: "цифры с десятичной
// запятой или точкой, например 30,5 или 1 234,5".
QString numberTextForms();

// The message of a field whose text is no number: the field's caption, the
// text and how a number is written.
QString notANumberMessage(const QString &field, const QString &text);

// Reads a field: its value, the default for a blank text; false, with the
// message in `why`, for a text that is no number.
bool readNumberField(const QString &field, const QString &text, double defaultValue, double &value, QString &why);

// Reads a field that takes a whole number from `min` to `max` (a count, a
// number of decimals, a size): `blankValue` for a blank text; false, with
// the message in `why`, for a text that is no whole number in that range
// (the message names no range when it is the whole of an int's).
bool readWholeField(const QString &field, const QString &text, int min, int max, int blankValue, int &value,
                    QString &why);

} // namespace platform

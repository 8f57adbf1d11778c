#pragma once
// The text block in which objects travel through the clipboard: its writer
// and its reader. The block starts with the line "Tolvane Object"; per object
// "Object=", "Type=", for a text or symbol object "Text=" and its text, for
// an object of a text and symbol layer "Style=" and its style, "Parts=",
// then per part "Part=", "Points=", one "X;Y" line per point and "EndPart";
// optionally "Fields=", name=value lines and "EndFields"; and "EndObject".
// Lines end with CR LF; the block does not end with a line break. A reader
// that knows no "Text=" or "Style=" line passes over it.

#include "mapdata/MapTypes.h"
#include "mapdata/ShpRecords.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

namespace objectblock {

// The first line of every block, compared exactly.
inline constexpr char16_t Signature[] = u"Tolvane Object";

// A number as the block writes it: the shortest decimal text of the double
// (at most 15 significant digits) with the current decimal separator, never
// in the exponent form, which the tolerant reader would misread.
QString numberText(double value);
// The same with as many significant digits as it takes to read the double
// back unchanged (up to 17): a field's value carried to a copy (a 24-digit
// real of another program) is the value the table holds.
QString exactNumberText(double value);

// Builds a block.
class Writer {
public:
    Writer();
    // One object: its 1-based position in the selection, its type (for
    // text/symbol objects their kind) and its parts.
    // A text or symbol object's text (line breaks become spaces) goes after
    // the type; an empty one is not written.
    // An object of a text and symbol layer takes its style along (styleLine),
    // so that its copy looks as it does.
    void beginObject(int number, std::int32_t type, const std::vector<TShpParts> &parts,
                     const QString &text = QString(), const TTextRecord *style = nullptr);
    // The attribute row: field names and values as text ("" for null). Line
    // breaks inside a value become spaces, so that a value stays on its line.
    void fields(const std::vector<TTxtValues> &values);
    void endObject();
    // The block without a final line break.
    QString text() const { return lines_.join(QStringLiteral("\r\n")); }

private:
    QStringList lines_;
};

// A "Part=" line of an object and the points read after it.
struct Section {
    std::int32_t Number = 0;
    std::vector<TShpPoint> Points;
};

// One object of a block as read.
struct Object {
    bool HasType = false;
    std::int32_t Type = 0;
    QString Text;                      // the "Text=" line's text (case kept)
    std::int32_t PartCount = 0;        // the number announced by "Parts="
    std::vector<TShpPoint> Leading;    // points read before any "Part=" line
    std::vector<Section> Sections;
    bool HasFields = false;
    std::vector<TTxtValues> Fields;    // names and values as written (case kept)
    // Why its points cannot be taken, with the line ("строка 9: 1300080,5;
    // 54007O0 - Y \"54007O0\" не является числом"): a point line whose
    // figures are no numbers, or the block ending inside its points (cut:
    // its last figure may be cut inside its digits). Empty when they can.
    QString Fault;
    // The style of an object of a text and symbol layer (its font, colours,
    // patterns and scale; no text, kind or points), when the block gave it.
    std::optional<TTextRecord> Style;

    // All points in the order read.
    std::vector<TShpPoint> allPoints() const;
};

// The "Style=" line of a style: font size, style digits, rotation, scale,
// background switch, symbol code, text and background colours, alignment,
// pen colour, width and pattern, fill colour and pattern, point pattern, the
// two line ends, each as a whole number followed by ";", then the font
// name. Its reading: nothing when the line holds fewer numbers or one that
// is none.
QString styleLine(const TTextRecord &style);
std::optional<TTextRecord> readStyleLine(const QString &line);

// Reads a block. False (and no objects) when the text does not begin with the
// signature. Keywords are matched without regard to case, at the start of a
// line ("object=", "type=", "text=", "parts=", "part=", "points=", "fields=") or
// anywhere in it ("endpart", "endfields", "endobject"); lines are trimmed.
// A point line is split at its first ";" and both sides are read by the one
// rule of numbers (platform/TypedNumber.h), either decimal separator; a
// blank line is passed over, any other that gives no point is the object's
// Fault. Field lines are split at their first "="; pairs beyond the
// announced number are dropped. Sections that lack their end line end at the
// end of the text; points that do are the object's Fault.
bool read(const QString &text, std::vector<Object> &objects);

// The parts of an object as one pasted object makes them: a part begins at
// the first point and at every "Part=" line whose number lies within the
// announced count; parts that would hold no point are left out. Empty when
// the object announces no part or has no point.
std::vector<TShpParts> pastedParts(const Object &object);

// The parts of all objects merged into one: a part begins at the first point
// and at every "Part=" line; parts without points are left out.
std::vector<TShpParts> mergedParts(const std::vector<Object> &objects);

// The parts of an object split apart: the points after each "Part=" line (and
// any read before the first) as parts of their own; empty ones left out.
std::vector<TShpParts> splitParts(const Object &object);

} // namespace objectblock

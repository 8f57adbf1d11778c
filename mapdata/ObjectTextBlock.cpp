/*
 * Writes and reads the clipboard block of objects. Numbers go out through plainNumberText, which
 * rebuilds the scientific output of to_chars as plain decimals. A Writer starts its line list with
 * the signature and, for each object, takes beginObject, then fields if there are any, then
 * endObject. read walks the lines once as a state machine over keyword, point and field modes that
 * fills the object current points at, and pastedParts, mergedParts and splitParts then turn the
 * objects it read into parts in three ways.
 */
#include "mapdata/ObjectTextBlock.h"

#include "mapdata/MapFunctions.h"
#include "platform/Environment.h"
#include "platform/NumberFormat.h"
#include "platform/TextCodec.h"
#include "platform/TypedNumber.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace objectblock {

namespace {

// A number's text of the significant digits given (0: the fewest that read
// back as the same double), in plain decimals.
QString plainNumberText(double value, int significant)
{
    // Infinities, NaN and zero skip the digit rebuilding and are written by platform::floatToStr.
    if (!std::isfinite(value) || value == 0)
        return platform::floatToStr(value);
    // "-d.dddddddddddddde+XX", correctly rounded.
    char buf[64];
    // With a precision, to_chars writes that many digits after the point, one fewer than the
    // significant count; without one, it writes the shortest text that reads back as the same
    // double.
    const auto res = significant > 0
                         ? std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, significant - 1)
                         : std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    const std::string sci(buf, res.ptr);
    const bool negative = sci.front() == '-';
    const std::size_t ePos = sci.find('e');
    // The mantissa's digits without sign or point, trailing zeros dropped: 1299810.005 at 15
    // digits is "1.29981000500000e+06", which gives "1299810005" and exponent 6.
    std::string digits;
    for (std::size_t i = negative ? 1 : 0; i < ePos; ++i)
        if (sci[i] != '.')
            digits.push_back(sci[i]);
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    const int exponent = std::atoi(sci.c_str() + ePos + 1);

    std::string out = negative ? "-" : "";
    // The exponent places the point: with 6, the first 7 digits "1299810" form the whole part and
    // "005" follows; 1.5e20 pads "15" with 19 zeros and gets no point.
    if (exponent >= 0) {
        const std::size_t intDigits = static_cast<std::size_t>(exponent) + 1;
        std::string intPart = digits.substr(0, std::min(intDigits, digits.size()));
        intPart.append(intDigits - intPart.size(), '0');
        out += intPart;
        if (digits.size() > intDigits)
            out += '.' + digits.substr(intDigits);
    } else {
        // A negative exponent puts -exponent - 1 zeros after "0.": 0.00125 ("1.25e-03") gives "0."
        // + "00" + "125".
        out += "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    }
    QString text = QString::fromLatin1(out.data(), static_cast<qsizetype>(out.size()));
    text.replace(u'.', platform::decimalSeparator());
    return text;
}

} // namespace

QString numberText(double value)
{
    return plainNumberText(value, 15);
}

QString exactNumberText(double value)
{
    return plainNumberText(value, 0);
}

// ---------------------------------------------------------------------------
// Writer

Writer::Writer() { lines_ << QString::fromUtf16(Signature); }

namespace {

// A value kept on its line.
QString oneLine(QString value)
{
    // Each CR and each LF becomes its own space, so "a\r\nb" turns into "a  b".
    for (QChar &c : value)
        if (c == u'\r' || c == u'\n')
            c = u' ';
    return value;
}

} // namespace

QString styleLine(const TTextRecord &s)
{
    // This order is the order in which readStyleLine takes the numbers back, so the two must
    // change together.
    const std::int64_t numbers[] = {s.FontSize,   s.FontStyle,  s.Rotate,     s.TextScale,  s.Transparent, s.Symbol.unicode(),
                                    s.TextColor,  s.BgTextColor, s.TextAlign, s.PenColor,   s.PenWidth,    s.PenStyle,
                                    s.BrushColor, s.BrushStyle, s.PointStyle, s.ArrowStart, s.ArrowEnd};
    QString line = QStringLiteral("Style=");
    for (const std::int64_t n : numbers)
        line += QString::number(n) + u';';
    // The font name comes after the last number's ";", so a name that holds ";" cannot shift the
    // numbers.
    return line + oneLine(s.FontName.trimmed());
}

std::optional<TTextRecord> readStyleLine(const QString &line)
{
    constexpr qsizetype count = 17;
    // Without "=", indexOf gives -1 and the whole line is split. Seventeen numbers, each ending in
    // ";", make at least 18 pieces, so 17 or fewer pieces mean that something is missing.
    const QStringList parts = line.mid(line.indexOf(u'=') + 1).split(u';');
    if (parts.size() <= count)
        return std::nullopt;
    std::int64_t n[count];
    for (qsizetype i = 0; i < count; ++i) {
        bool ok = false;
        n[i] = parts[i].trimmed().toLongLong(&ok);
        if (!ok)
            return std::nullopt;
    }
    TTextRecord s;
    s.FontSize = static_cast<std::int32_t>(n[0]);
    s.FontStyle = static_cast<std::int16_t>(n[1]);
    s.Rotate = static_cast<std::int32_t>(n[2]);
    s.TextScale = static_cast<std::int32_t>(n[3]);
    s.Transparent = static_cast<Byte>(n[4]);
    s.Symbol = QChar(static_cast<char16_t>(n[5]));
    s.TextColor = static_cast<std::int32_t>(n[6]);
    s.BgTextColor = static_cast<std::int32_t>(n[7]);
    s.TextAlign = static_cast<std::int32_t>(n[8]);
    s.PenColor = static_cast<std::int32_t>(n[9]);
    s.PenWidth = static_cast<std::int32_t>(n[10]);
    s.PenStyle = static_cast<std::int32_t>(n[11]);
    s.BrushColor = static_cast<std::int32_t>(n[12]);
    s.BrushStyle = static_cast<std::int32_t>(n[13]);
    s.PointStyle = static_cast<std::int32_t>(n[14]);
    s.ArrowStart = static_cast<std::int32_t>(n[15]);
    s.ArrowEnd = static_cast<std::int32_t>(n[16]);
    // The name is the rest of the line, whatever it holds.
    s.FontName = parts.mid(count).join(u';');
    return s;
}

void Writer::beginObject(int number, std::int32_t type, const std::vector<TShpParts> &parts, const QString &text,
                         const TTextRecord *style)
{
    lines_ << QString() << QStringLiteral("Object=%1").arg(number) << QStringLiteral("Type=%1").arg(type);
    if (!text.isEmpty())
        lines_ << QStringLiteral("Text=") + oneLine(text);
    if (style)
        lines_ << styleLine(*style);
    lines_ << QStringLiteral("Parts=%1").arg(parts.size());
    for (size_t k = 0; k < parts.size(); ++k) {
        const std::vector<TShpPoint> &points = parts[k].Points;
        lines_ << QStringLiteral("Part=%1").arg(k + 1) << QStringLiteral("Points=%1").arg(points.size());
        for (const TShpPoint &p : points)
            lines_ << numberText(p.X) + u';' + numberText(p.Y);
        lines_ << QStringLiteral("EndPart");
    }
}

void Writer::fields(const std::vector<TTxtValues> &values)
{
    lines_ << QStringLiteral("Fields=%1").arg(values.size());
    for (const TTxtValues &v : values)
        lines_ << v.Key + u'=' + oneLine(v.Value);
    lines_ << QStringLiteral("EndFields");
}

void Writer::endObject() { lines_ << QStringLiteral("EndObject"); }

// ---------------------------------------------------------------------------
// Reader

namespace {

// The number after the first "=" of a keyword line; 0 when it is no number.
std::int32_t lineNumber(const QString &line)
{
    try {
        // When TextToInt throws platform::ConvertError, the line reads as 0, so a bad type or
        // count becomes zero.
        return MapFunctions::TextToInt(line.mid(line.indexOf(u'=') + 1));
    } catch (const platform::ConvertError &) {
        return 0;
    }
}

// A point line: "X;Y" with either decimal separator. Empty when it gives the
// point, else why not.
QString readPoint(const QString &line, TShpPoint &point)
{
    const qsizetype semi = line.indexOf(u';');
    if (semi < 0)
        return QStringLiteral("нет знака \";\" между X и Y");
    // The point is reset first, so a failed line leaves no half-read values; the reason it returns
    // names the side that failed.
    point = TShpPoint{};
    const QString sides[] = {line.left(semi).trimmed(), line.mid(semi + 1).trimmed()};
    double *targets[] = {&point.X, &point.Y};
    for (int i = 0; i < 2; ++i)
        if (platform::readNumberText(sides[i], *targets[i]) != platform::TypedNumber::Number)
            return QLatin1String(i == 0 ? "X" : "Y") + QStringLiteral(" \"") + sides[i]
                + QStringLiteral("\" не является числом");
    return {};
}

QString lineFault(int lineNumber, const QString &line, const QString &why)
{
    return QStringLiteral("строка ") + QString::number(lineNumber) + QStringLiteral(": ") + line.left(200)
        + QStringLiteral(" - ") + why;
}

} // namespace

std::vector<TShpPoint> Object::allPoints() const
{
    std::vector<TShpPoint> points = Leading;
    for (const Section &s : Sections)
        points.insert(points.end(), s.Points.begin(), s.Points.end());
    return points;
}

bool read(const QString &text, std::vector<Object> &objects)
{
    objects.clear();
    if (!text.startsWith(QString::fromUtf16(Signature)))
        return false;

    enum class Mode { Keywords, Points, Fields };
    Mode mode = Mode::Keywords;
    std::int64_t fieldsLeft = 0;
    Object *current = nullptr;

    // Splitting at LF alone leaves the CR of each CR LF ending on the line, and trimmed() below
    // removes it.
    const QStringList lines = text.split(u'\n');
    int lineAt = 0;        // from 1
    int lastPointLine = 0; // of the point section being read
    for (const QString &rawLine : lines) {
        ++lineAt;
        const QString line = rawLine.trimmed();
        // Keywords in any case; names and values keep theirs.
        const QString lower = platform::ansiLowerCase(line);
        const bool endsObject = lower.contains(u"endobject");

        // In the point and field modes, only an end marker leaves the mode, and every other line,
        // even "Object=", is taken as a point or a field. An end line falls through to the keyword
        // checks, so "EndObject" also closes the object.
        if (current && mode == Mode::Points) {
            if (endsObject || lower.contains(u"endpart")) {
                mode = Mode::Keywords;
            } else {
                if (line.isEmpty())
                    continue;
                lastPointLine = lineAt;
                TShpPoint p;
                // Only the first bad point line becomes the Fault. A bad point is not stored, but
                // later good points still are: into Leading before any Part= line, otherwise into
                // the last section.
                if (const QString why = readPoint(line, p); !why.isEmpty()) {
                    if (current->Fault.isEmpty())
                        current->Fault = lineFault(lineAt, line, why);
                } else {
                    (current->Sections.empty() ? current->Leading : current->Sections.back().Points).push_back(p);
                }
                continue;
            }
        } else if (current && mode == Mode::Fields) {
            if (endsObject || lower.contains(u"endfields")) {
                mode = Mode::Keywords;
            } else {
                // Only as many non-blank lines as "Fields=" announced are kept, so a count of 0 or
                // one that is no number keeps none.
                if (!line.isEmpty() && fieldsLeft > 0) {
                    current->Fields.push_back(MapFunctions::SplitPair(line, QStringLiteral("=")));
                    --fieldsLeft;
                }
                continue;
            }
        }

        // An "Object=" line in keyword mode starts a new object even when the one before it had no
        // EndObject; its number is not kept.
        if (lower.startsWith(u"object=")) {
            objects.emplace_back();
            current = &objects.back();
            mode = Mode::Keywords;
            continue;
        }
        if (endsObject) {
            current = nullptr;
            mode = Mode::Keywords;
            continue;
        }
        if (!current)
            continue;
        if (lower.startsWith(u"type=")) {
            current->HasType = true;
            current->Type = lineNumber(line);
        } else if (lower.startsWith(u"text=")) {
            // The text comes from the trimmed line, so its outer blanks are gone, but its case is
            // kept.
            current->Text = line.mid(5);
        } else if (lower.startsWith(u"style=")) {
            current->Style = readStyleLine(line);
        } else if (lower.startsWith(u"parts=")) {
            current->PartCount = lineNumber(line);
        } else if (lower.startsWith(u"part=")) {
            // Every Part= line opens a section, whether its number repeats or lies out of range;
            // pastedParts decides what the number means.
            current->Sections.push_back(Section{lineNumber(line), {}});
        } else if (lower.startsWith(u"points=")) {
            mode = Mode::Points;
            // Only the section being read counts for the check at the end.
            lastPointLine = 0;
        } else if (lower.startsWith(u"fields=")) {
            mode = Mode::Fields;
            fieldsLeft = lineNumber(line);
            current->HasFields = true;
            // A second Fields= line replaces the pairs of the first.
            current->Fields.clear();
        }
    }
    // A block that ends inside points was cut: its last figure may have been
    // cut inside its digits, and read as another number.
    if (current && mode == Mode::Points && lastPointLine > 0 && current->Fault.isEmpty())
        current->Fault = lineFault(lastPointLine, lines[lastPointLine - 1].trimmed(),
                                   QStringLiteral("блок обрывается посреди точек объекта"));
    // True whenever the signature matched, even when objects carry a Fault or none was found.
    return true;
}

std::vector<TShpParts> pastedParts(const Object &object)
{
    std::vector<TShpParts> parts;
    // Parts=0, a missing Parts= line or a count that is no number give no parts, whatever points
    // were read.
    if (object.PartCount < 1)
        return parts;
    // A "Part=" line with a number beyond the announced ones starts no part:
    // its points continue the part before it.
    parts.emplace_back();
    parts.back().Points = object.Leading;
    for (const Section &s : object.Sections) {
        // With Parts=2 and sections 1, 2 and 3 holding a, b and c, section 1 fills the empty first
        // part, section 2 opens a second part, and section 3 lies beyond 2 and extends that part,
        // giving [a] and [b, c]. The emptiness check keeps an empty leading part from standing
        // alone.
        if (s.Number >= 1 && s.Number <= object.PartCount && !parts.back().Points.empty())
            parts.emplace_back();
        parts.back().Points.insert(parts.back().Points.end(), s.Points.begin(), s.Points.end());
    }
    // Only the last part can be empty here, and with no points at all the result is empty.
    if (parts.back().Points.empty())
        parts.pop_back();
    return parts;
}

std::vector<TShpParts> mergedParts(const std::vector<Object> &objects)
{
    std::vector<TShpParts> parts(1);
    auto append = [&](const std::vector<TShpPoint> &points) {
        parts.back().Points.insert(parts.back().Points.end(), points.begin(), points.end());
    };
    for (const Object &object : objects) {
        // An object's leading points continue the last part of the object before it instead of
        // starting a new part.
        append(object.Leading);
        for (const Section &s : object.Sections) {
            // Each section opens a part unless the current one is still empty, so empty sections
            // add no part.
            if (!parts.back().Points.empty())
                parts.emplace_back();
            append(s.Points);
        }
    }
    if (parts.back().Points.empty())
        parts.pop_back();
    return parts;
}

std::vector<TShpParts> splitParts(const Object &object)
{
    std::vector<TShpParts> parts;
    if (!object.Leading.empty())
        parts.push_back(TShpParts{object.Leading});
    for (const Section &s : object.Sections)
        if (!s.Points.empty())
            parts.push_back(TShpParts{s.Points});
    return parts;
}

} // namespace objectblock

#include "mapdata/ProjectFile.h"

#include "mapdata/MapDataCore.h"
#include "mapdata/MapFunctions.h"
#include "mapdata/NumberText.h"
#include "platform/MessageText.h"
#include "platform/db/DbfCodec.h"
#include "platform/db/DbfFile.h"
#include "platform/NumberFormat.h"
#include "platform/Paths.h"
#include "platform/Rounding.h"
#include "platform/TextCodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHashFunctions>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <span>
#include <vector>

#include <unistd.h>

namespace projectfile {

// ---------------------------------------------------------------------------
// Value forms

namespace {

// What the reader of a whole file found out of range: one line per value,
// with the file's line number, the key, the value as written (cut to a
// readable length) and what was used in its place; a file of a hundred
// thousand such values is told by its first lines and the count of the
// others. Set while a file is read (readProject); the value readers of a
// block read alone say nothing. The lines of binary data the reader passed
// over are counted here too.
struct RangeFaults {
    static constexpr qsizetype kListed = 20;
    qsizetype line = 0;
    QStringView key;
    QStringList said;
    qsizetype more = 0;           // values out of range beyond the lines said
    qsizetype binaryLines = 0;    // lines of binary data passed over
    qsizetype firstBinaryLine = 0;
};
thread_local RangeFaults *currentFaults = nullptr;

// Where the value being read stands: set before a line's value is read.
void readingAt(qsizetype line, QStringView key)
{
    if (currentFaults) {
        currentFaults->line = line;
        currentFaults->key = key;
    }
}

void sayOutOfRange(QStringView value, const QString &why, const QString &used)
{
    if (!currentFaults)
        return;
    if (currentFaults->said.size() >= RangeFaults::kListed) {
        ++currentFaults->more;
        return;
    }
    currentFaults->said << QStringLiteral("строка ") + QString::number(currentFaults->line) + QStringLiteral(": ") +
                               platform::cutText(currentFaults->key) + u'=' + platform::cutText(value) +
                               QStringLiteral(" - ") + why + QStringLiteral(", ") + used;
}

// Whether a line is binary data rather than a line of the file: its key (the
// text before the first "=", or the whole line without one) holds a control
// character once the blanks and control characters around it are trimmed.
// A key is a word of the file; a value may hold any character a text field
// was given. The reader passes such a line over wherever it stands, and a
// file read whole counts it.
bool passBinary(const QString &line, qsizetype number)
{
    const qsizetype eq = line.indexOf(u'=');
    const QStringView key = platform::trimBlank(eq < 0 ? QStringView(line) : QStringView(line).left(eq));
    const bool binary = std::any_of(key.begin(), key.end(), [](QChar c) {
        return c != u'\t' && c.category() == QChar::Other_Control;
    });
    if (binary && currentFaults) {
        if (currentFaults->binaryLines++ == 0)
            currentFaults->firstBinaryLine = number;
    }
    return binary;
}

QString usedText(const QString &value)
{
    return QStringLiteral("использовано ") + value;
}

const QString NotANumber = QStringLiteral("не является числом");
const QString BeyondNumbers = QStringLiteral("вне допустимых пределов");

QString rangeText(std::int64_t low, std::int64_t high)
{
    return BeyondNumbers + QStringLiteral(" (от ") + QString::number(low) + QStringLiteral(" до ") +
           QString::number(high) + u')';
}

// A value's number: the form the writer writes (an exponent for very large
// and very small numbers, "NAN" and "INF" for what is no finite number) is
// read as it stands; any other text as the tolerant converter reads it
// (MapFunctions::TextToFloat), which would take the exponent's digits for
// more digits of the number ("1E-6" would come back as 16).
struct ReadNumber {
    // NotANumber: a text with no number in it, one the converter refuses,
    // and "NAN".
    enum Kind { Number, Empty, NotANumber } kind = Empty;
    double value = 0; // Number: the number, infinities for what lies beyond the doubles
};

ReadNumber readNumber(QStringView value)
{
    const QStringView t = platform::trimBlank(value);
    if (t.isEmpty())
        return {ReadNumber::Empty};
    // Either separator: files written under either setting.
    double exact = 0;
    if (platform::readFloatText(t, u".,", exact) != platform::FloatText::Malformed)
        return {ReadNumber::Number, exact};
    const QStringView bare = t.startsWith(u'+') || t.startsWith(u'-') ? t.mid(1) : t;
    if (bare.compare(u"NAN", Qt::CaseInsensitive) == 0)
        return {ReadNumber::NotANumber};
    if (bare.compare(u"INF", Qt::CaseInsensitive) == 0 || bare.compare(u"INFINITY", Qt::CaseInsensitive) == 0)
        return {ReadNumber::Number, t.startsWith(u'-') ? -std::numeric_limits<double>::infinity()
                                                        : std::numeric_limits<double>::infinity()};
    // A lone "," or "-." is no number: the converter raises, and the key
    // keeps its default instead of ending the reading.
    try {
        const double v = numbertext::textToFloat(t, std::numeric_limits<double>::quiet_NaN());
        if (v != v)
            return {ReadNumber::NotANumber}; // nothing of a number in it
        return {ReadNumber::Number, v};
    } catch (const platform::ConvertError &) {
        return {ReadNumber::NotANumber};
    }
}

} // namespace

QString boolText(bool value)
{
    return MapFunctions::BoolToText(value);
}

bool readBool(QStringView value)
{
    return value == u"True" || value == u"1";
}

QString realText(double value)
{
    return platform::floatToStr(value);
}

double readReal(QStringView value, double defaultValue)
{
    const ReadNumber n = readNumber(value);
    switch (n.kind) {
    case ReadNumber::Number:
        if (std::isfinite(n.value))
            return n.value;
        sayOutOfRange(value, BeyondNumbers, usedText(realText(defaultValue)));
        return defaultValue;
    case ReadNumber::NotANumber:
        sayOutOfRange(value, NotANumber, usedText(realText(defaultValue)));
        return defaultValue;
    case ReadNumber::Empty:
        break;
    }
    return defaultValue;
}

std::int32_t readInt(QStringView value)
{
    const ReadNumber n = readNumber(value);
    if (n.kind == ReadNumber::NotANumber) {
        sayOutOfRange(value, NotANumber, usedText(QStringLiteral("0")));
        return 0;
    }
    if (n.kind != ReadNumber::Number)
        return 0;
    // The number MapFunctions::TextToInt reads, rounded as it rounds; it
    // keeps the low 32 bits of that, so a number beyond them would come out
    // as another number: 0 is taken instead, and said.
    constexpr double low = std::numeric_limits<std::int32_t>::min(), high = std::numeric_limits<std::int32_t>::max();
    if (!(n.value >= low - 0.5 && n.value < high + 0.5)) {
        sayOutOfRange(value, rangeText(std::int64_t(low), std::int64_t(high)), usedText(QStringLiteral("0")));
        return 0;
    }
    const std::int64_t rounded = platform::roundHalfEven(n.value);
    if (rounded < low || rounded > high) {
        sayOutOfRange(value, rangeText(std::int64_t(low), std::int64_t(high)), usedText(QStringLiteral("0")));
        return 0;
    }
    return static_cast<std::int32_t>(rounded);
}

QString readShort(QStringView value)
{
    return value.left(255).toString();
}

// ---------------------------------------------------------------------------
// The key tables

namespace {

using LayerWriter = QString (*)(const TMapLayer &);
using LayerReader = void (*)(TMapLayer &, QStringView);

struct LayerKey {
    const char *key;
    LayerWriter write;   // null: never written
    LayerReader read;    // null: read and ignored
};

// A byte keeps the low 8 bits of the number, as the record's byte field
// takes it; a number beyond a byte is said with what is kept.
Byte readByte(QStringView v)
{
    const std::int32_t n = readInt(v);
    const Byte b = static_cast<Byte>(n & 0xFF);
    if (n != b)
        sayOutOfRange(v, rangeText(0, 255), usedText(QString::number(b)));
    return b;
}

QString intText(std::int64_t v)
{
    // Most numbers of a layer are 0: that text is shared, not made.
    return v == 0 ? QStringLiteral("0") : QString::number(v);
}

// BrushStyle is BrushType with the values 0 and 1 exchanged.
std::int32_t swapBrush(std::int32_t v)
{
    return v == 0 ? 1 : v == 1 ? 0 : v;
}

void setBit(Byte &style, Byte bit, bool on)
{
    if (on)
        style = static_cast<Byte>(style | bit);
}

// The layer keys in writing order. Every entry reads what it writes, except
// "Number" (the block decides it) and "PtMinX" .. "PtMaxY" (written from the
// extent, read as rounded integers).
const LayerKey LayerKeys[] = {
    {"FileName", [](const TMapLayer &l) { return l.FileName; },
     [](TMapLayer &l, QStringView v) { l.FileName = v.toString(); }},
    {"Number", [](const TMapLayer &l) { return intText(l.Number); }, nullptr},
    {"Name", [](const TMapLayer &l) { return l.Name; }, [](TMapLayer &l, QStringView v) { l.Name = v.toString(); }},
    {"MapType", [](const TMapLayer &l) { return intText(l.MapType); },
     [](TMapLayer &l, QStringView v) { l.MapType = readByte(v); }},
    {"ImgName", [](const TMapLayer &l) { return l.ImgName; },
     [](TMapLayer &l, QStringView v) { l.ImgName = readShort(v); }},
    {"ObjType", [](const TMapLayer &l) { return intText(l.ObjType); },
     [](TMapLayer &l, QStringView v) { l.ObjType = readByte(v); }},
    {"MtMinX", [](const TMapLayer &l) { return realText(l.MtMinX); },
     [](TMapLayer &l, QStringView v) { l.MtMinX = readReal(v); }},
    {"MtMinY", [](const TMapLayer &l) { return realText(l.MtMinY); },
     [](TMapLayer &l, QStringView v) { l.MtMinY = readReal(v); }},
    {"MtMaxX", [](const TMapLayer &l) { return realText(l.MtMaxX); },
     [](TMapLayer &l, QStringView v) { l.MtMaxX = readReal(v); }},
    {"MtMaxY", [](const TMapLayer &l) { return realText(l.MtMaxY); },
     [](TMapLayer &l, QStringView v) { l.MtMaxY = readReal(v); }},
    {"CenterX", [](const TMapLayer &l) { return realText(l.CenterX); },
     [](TMapLayer &l, QStringView v) { l.CenterX = readReal(v); }},
    {"CenterY", [](const TMapLayer &l) { return realText(l.CenterY); },
     [](TMapLayer &l, QStringView v) { l.CenterY = readReal(v); }},
    {"S", [](const TMapLayer &l) { return realText(l.S); }, [](TMapLayer &l, QStringView v) { l.S = readReal(v); }},
    {"P", [](const TMapLayer &l) { return realText(l.P); }, [](TMapLayer &l, QStringView v) { l.P = readReal(v); }},
    {"PenColor", [](const TMapLayer &l) { return intText(l.PenColor); },
     [](TMapLayer &l, QStringView v) { l.PenColor = readInt(v); }},
    {"PenStyle", [](const TMapLayer &l) { return intText(l.PenStyle); },
     [](TMapLayer &l, QStringView v) { l.PenStyle = readInt(v); }},
    {"PenWidth", [](const TMapLayer &l) { return realText(l.PenWidth); },
     [](TMapLayer &l, QStringView v) { l.PenWidth = readReal(v); }},
    {"PenMode", [](const TMapLayer &l) { return intText(l.PenMode); },
     [](TMapLayer &l, QStringView v) { l.PenMode = readByte(v); }},
    {"PointStyle", [](const TMapLayer &l) { return intText(l.PointStyle); },
     [](TMapLayer &l, QStringView v) { l.PointStyle = readInt(v); }},
    {"PntBitmap", [](const TMapLayer &l) { return intText(l.PntBitmap); },
     [](TMapLayer &l, QStringView v) { l.PntBitmap = readInt(v); }},
    {"BrushColor", [](const TMapLayer &l) { return intText(l.BrushColor); },
     [](TMapLayer &l, QStringView v) { l.BrushColor = readInt(v); }},
    {"BrushStyle", [](const TMapLayer &l) { return intText(swapBrush(l.BrushType)); },
     [](TMapLayer &l, QStringView v) { l.BrushType = swapBrush(readInt(v)); }},
    {"BrushType", [](const TMapLayer &l) { return intText(l.BrushType); },
     [](TMapLayer &l, QStringView v) { l.BrushType = readInt(v); }},
    {"FontName", [](const TMapLayer &l) { return l.Font.FontName; },
     [](TMapLayer &l, QStringView v) { l.Font.FontName = v.toString(); }},
    {"FontSize", [](const TMapLayer &l) { return intText(l.Font.Size); },
     [](TMapLayer &l, QStringView v) { l.Font.Size = readInt(v); }},
    {"TextRotate", [](const TMapLayer &l) { return realText(l.Font.Rotate); },
     [](TMapLayer &l, QStringView v) { l.Font.Rotate = readReal(v); }},
    {"TextScale", [](const TMapLayer &l) { return intText(l.Font.Scale); },
     [](TMapLayer &l, QStringView v) { l.Font.Scale = readInt(v); }},
    {"TextColor", [](const TMapLayer &l) { return intText(l.Font.Color); },
     [](TMapLayer &l, QStringView v) { l.Font.Color = readInt(v); }},
    {"TextStyleBold", [](const TMapLayer &l) { return boolText(l.Font.TextStyle & 1); },
     [](TMapLayer &l, QStringView v) { setBit(l.Font.TextStyle, 1, readBool(v)); }},
    {"TextStyleItalic", [](const TMapLayer &l) { return boolText(l.Font.TextStyle & 2); },
     [](TMapLayer &l, QStringView v) { setBit(l.Font.TextStyle, 2, readBool(v)); }},
    {"TextStyleUnderline", [](const TMapLayer &l) { return boolText(l.Font.TextStyle & 4); },
     [](TMapLayer &l, QStringView v) { setBit(l.Font.TextStyle, 4, readBool(v)); }},
    // A layer without a symbol (a blank or a control character, which the
    // reader's trimming drops and so leaves the symbol as it is) writes an
    // empty value: the line reads back the same, and a file saved unchanged
    // keeps its bytes.
    {"TextSymbol",
     [](const TMapLayer &l) { return l.Font.TextSymbol <= u' ' ? QString() : QString(l.Font.TextSymbol); },
     [](TMapLayer &l, QStringView v) {
         if (!v.isEmpty())
             l.Font.TextSymbol = v[0];
     }},
    {"ScaleMin", [](const TMapLayer &l) { return intText(l.ScaleMin); },
     [](TMapLayer &l, QStringView v) { l.ScaleMin = readInt(v); }},
    {"ScaleMax", [](const TMapLayer &l) { return intText(l.ScaleMax); },
     [](TMapLayer &l, QStringView v) { l.ScaleMax = readInt(v); }},
    {"ScaleView", [](const TMapLayer &l) { return boolText(l.ScaleView); },
     [](TMapLayer &l, QStringView v) { l.ScaleView = readBool(v); }},
    {"ViewPoints", [](const TMapLayer &l) { return boolText(l.ViewPoints); },
     [](TMapLayer &l, QStringView v) { l.ViewPoints = readBool(v); }},
    {"PtMinX", [](const TMapLayer &l) { return realText(l.MtMinX); },
     [](TMapLayer &l, QStringView v) { l.PtMinX = readInt(v); }},
    {"PtMinY", [](const TMapLayer &l) { return realText(l.MtMinY); },
     [](TMapLayer &l, QStringView v) { l.PtMinY = readInt(v); }},
    {"PtMaxX", [](const TMapLayer &l) { return realText(l.MtMaxX); },
     [](TMapLayer &l, QStringView v) { l.PtMaxX = readInt(v); }},
    {"PtMaxY", [](const TMapLayer &l) { return realText(l.MtMaxY); },
     [](TMapLayer &l, QStringView v) { l.PtMaxY = readInt(v); }},
    {"XError", [](const TMapLayer &l) { return realText(l.XError); },
     [](TMapLayer &l, QStringView v) { l.XError = readReal(v); }},
    {"YError", [](const TMapLayer &l) { return realText(l.YError); },
     [](TMapLayer &l, QStringView v) { l.YError = readReal(v); }},
    {"PsToPtX", [](const TMapLayer &l) { return realText(l.PsToPtX); },
     [](TMapLayer &l, QStringView v) { l.PsToPtX = readReal(v); }},
    {"PsToPtY", [](const TMapLayer &l) { return realText(l.PsToPtY); },
     [](TMapLayer &l, QStringView v) { l.PsToPtY = readReal(v); }},
    {"RCenterX", [](const TMapLayer &l) { return realText(l.RCenterX); },
     [](TMapLayer &l, QStringView v) { l.RCenterX = readReal(v); }},
    {"RCenterY", [](const TMapLayer &l) { return realText(l.RCenterY); },
     [](TMapLayer &l, QStringView v) { l.RCenterY = readReal(v); }},
    {"Visible", [](const TMapLayer &l) { return boolText(l.Visible); },
     [](TMapLayer &l, QStringView v) { l.Visible = readBool(v); }},
    {"Snap", [](const TMapLayer &l) { return boolText(l.Snap); },
     [](TMapLayer &l, QStringView v) { l.Snap = readBool(v); }},
    {"Edited", [](const TMapLayer &l) { return boolText(l.Edited); },
     [](TMapLayer &l, QStringView v) { l.Edited = readBool(v); }},
    {"ForAllObjects", [](const TMapLayer &l) { return boolText(l.ForAllObjects); },
     [](TMapLayer &l, QStringView v) { l.ForAllObjects = readBool(v); }},
    {"ViewInScale", [](const TMapLayer &l) { return boolText(l.ViewInScale); },
     [](TMapLayer &l, QStringView v) { l.ViewInScale = readBool(v); }},
    {"ViewShadow", [](const TMapLayer &l) { return boolText(l.ViewShadow); },
     [](TMapLayer &l, QStringView v) { l.ViewShadow = readBool(v); }},
    {"FieldNameObject", [](const TMapLayer &l) { return l.FieldNameObject; },
     [](TMapLayer &l, QStringView v) { l.FieldNameObject = readShort(v); }},
    {"FieldNameStreet", [](const TMapLayer &l) { return l.FieldNameStreet; },
     [](TMapLayer &l, QStringView v) { l.FieldNameStreet = readShort(v); }},
    {"FieldNameHouse", [](const TMapLayer &l) { return l.FieldNameHouse; },
     [](TMapLayer &l, QStringView v) { l.FieldNameHouse = readShort(v); }},
    {"Gamma", [](const TMapLayer &l) { return intText(l.Gamma); },
     [](TMapLayer &l, QStringView v) { l.Gamma = readInt(v); }},
    {"Contrast", [](const TMapLayer &l) { return intText(l.Contrast); },
     [](TMapLayer &l, QStringView v) { l.Contrast = readInt(v); }},
    {"Transform", [](const TMapLayer &l) { return boolText(l.Transform); },
     [](TMapLayer &l, QStringView v) { l.Transform = readBool(v); }},
    {"Projection", [](const TMapLayer &l) { return l.Projection; },
     [](TMapLayer &l, QStringView v) { l.Projection = readShort(v); }},
    {"Ellipsoid", [](const TMapLayer &l) { return l.Ellipsoid; },
     [](TMapLayer &l, QStringView v) { l.Ellipsoid = readShort(v); }},
    {"Longitude", [](const TMapLayer &l) { return l.Longitude; },
     [](TMapLayer &l, QStringView v) { l.Longitude = readShort(v); }},
    {"Latitude", [](const TMapLayer &l) { return l.Latitude; },
     [](TMapLayer &l, QStringView v) { l.Latitude = readShort(v); }},
    {"Proj_X", [](const TMapLayer &l) { return realText(l.Proj_X); },
     [](TMapLayer &l, QStringView v) { l.Proj_X = readReal(v); }},
    {"Proj_Y", [](const TMapLayer &l) { return realText(l.Proj_Y); },
     [](TMapLayer &l, QStringView v) { l.Proj_Y = readReal(v); }},
    {"Proj_K", [](const TMapLayer &l) { return realText(l.Proj_K); },
     [](TMapLayer &l, QStringView v) { l.Proj_K = readReal(v, 1); }},
    {"VykProject", [](const TMapLayer &l) { return boolText(l.VykProject); },
     [](TMapLayer &l, QStringView v) { l.VykProject = readBool(v); }},
    {"NumProject", [](const TMapLayer &l) { return intText(l.NumProject); },
     [](TMapLayer &l, QStringView v) { l.NumProject = readInt(v); }},
    {"StrProject", [](const TMapLayer &l) { return l.StrProject; },
     [](TMapLayer &l, QStringView v) { l.StrProject = v.toString(); }},
    {"GPS", [](const TMapLayer &l) { return l.GPS; }, [](TMapLayer &l, QStringView v) { l.GPS = readShort(v); }},
    {"Device", [](const TMapLayer &l) { return l.Device; },
     [](TMapLayer &l, QStringView v) { l.Device = readShort(v); }},
    {"PIN", [](const TMapLayer &l) { return l.PIN; }, [](TMapLayer &l, QStringView v) { l.PIN = readShort(v); }},
    {"TypeLegend", [](const TMapLayer &l) { return intText(l.TypeLegend); },
     [](TMapLayer &l, QStringView v) { l.TypeLegend = readInt(v); }},
    {"FieldNameLegend", [](const TMapLayer &l) { return l.FieldNameLegend; },
     [](TMapLayer &l, QStringView v) { l.FieldNameLegend = readShort(v); }},
    // Keys of older files, read only.
    {"ViewNameObj", nullptr,
     [](TMapLayer &l, QStringView v) {
         if (!readBool(v))
             return;
         if (l.Labels.empty())
             l.Labels.emplace_back();
         l.Labels.back().Visible = true;
     }},
    {"ViewFieldName", nullptr,
     [](TMapLayer &l, QStringView v) {
         if (l.Labels.empty())
             l.Labels.emplace_back();
         TMapLabel &label = l.Labels.back();
         label.FieldName = v.toString();
         label.Font = l.Font;
         label.Font.BrushColor = 0xFFFFFF;
         label.Font.BrushStyle = 1;
     }},
};

const QString Indent = QStringLiteral("   ");
const QString Indent2 = QStringLiteral("      ");

QString pairLine(const QString &indent, const char *key, const QString &value)
{
    // Built in place: a project writes some eighty of these per layer.
    const QLatin1StringView name(key);
    QString line;
    line.reserve(indent.size() + name.size() + 1 + value.size());
    line += indent;
    line += name;
    line += u'=';
    line += value;
    return line;
}

// Key names looked up by their hash: an open table of at least twice as many
// slots as names. The first of a name is kept, as a scan in order finds it.
class KeyTable {
public:
    explicit KeyTable(std::span<const char *const> names)
    {
        std::size_t size = 16;
        while (size < 2 * names.size())
            size *= 2;
        slots_.assign(size, -1);
        for (std::size_t n = 0; n < names.size(); ++n) {
            const QLatin1StringView name(names[n]);
            names_.push_back(name);
            std::size_t i = qHash(QString(name)) & (size - 1);
            while (slots_[i] >= 0 && names_[std::size_t(slots_[i])] != name)
                i = (i + 1) & (size - 1);
            if (slots_[i] < 0)
                slots_[i] = int(n);
        }
    }
    // The position of the name among those given, or -1.
    int find(QStringView name) const
    {
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = qHash(name) & mask; slots_[i] >= 0; i = (i + 1) & mask)
            if (name == names_[std::size_t(slots_[i])])
                return slots_[i];
        return -1;
    }

private:
    std::vector<QLatin1StringView> names_;
    std::vector<int> slots_; // positions; -1: empty
};

// Each key's line with each of the values most keys hold (0, nothing, True,
// False), made once: most lines of a written block are such lines, shared
// then rather than made again.
class CommonLines {
public:
    CommonLines(const QString &indent, std::span<const char *const> keys)
        : indent_(indent), keys_(keys.begin(), keys.end())
    {
        for (const char *key : keys_) {
            std::array<QString, 4> lines;
            for (std::size_t v = 0; v < values_.size(); ++v)
                lines[v] = pairLine(indent_, key, values_[v]);
            lines_.push_back(lines);
        }
    }
    QString line(std::size_t key, const QString &value) const
    {
        for (std::size_t v = 0; v < values_.size(); ++v)
            if (value == values_[v])
                return lines_[key][v];
        return pairLine(indent_, keys_[key], value);
    }

private:
    const std::array<QString, 4> values_ = {QStringLiteral("0"), QString(), QStringLiteral("True"),
                                            QStringLiteral("False")};
    QString indent_;
    std::vector<const char *> keys_;
    std::vector<std::array<QString, 4>> lines_;
};

std::vector<const char *> layerKeyNames()
{
    std::vector<const char *> names;
    for (const LayerKey &k : LayerKeys)
        names.push_back(k.key);
    return names;
}

// The keys of a legend entry's and of a label's block, in writing order.
enum LegendKey { LegendObjType, LegendValues, LegendNumber, LegendCode };
constexpr std::array<const char *, LegendCode + 1> LegendKeys = {"ObjType", "Values", "Number", "Code"};
enum LabelKey {
    LabelVisible,
    LabelFieldName,
    LabelFontName,
    LabelSize,
    LabelScale,
    LabelRotate,
    LabelColor,
    LabelBold,
    LabelItalic,
    LabelUnderline,
    LabelBrushColor,
    LabelBrushStyle,
    LabelCenter,
    LabelPosition,
    LabelShiftX,
    LabelShiftY,
    LabelFormatShow,
};
constexpr std::array<const char *, LabelFormatShow + 1> LabelKeys = {
    "Visible", "FieldName", "FontName", "Size", "Scale", "Rotate", "Color", "TextStyleBold", "TextStyleItalic",
    "TextStyleUnderline", "BrushColor", "BrushStyle", "Center", "Position", "ShiftX", "ShiftY", "FormatShow"};
// A name for every key.
static_assert(LegendKeys.back() && LabelKeys.back());

} // namespace

bool applyLayerKey(TMapLayer &layer, QStringView key, QStringView value)
{
    // Every line of a layer block is looked up here.
    static const KeyTable keys(layerKeyNames());
    const int k = keys.find(key);
    if (k < 0)
        return false;
    if (LayerKeys[k].read)
        LayerKeys[k].read(layer, value);
    return true;
}

bool applyLegendKey(TLegend &legend, QStringView key, QStringView value)
{
    static const KeyTable keys(LegendKeys);
    switch (keys.find(key)) {
    case LegendObjType: legend.ObjType = readByte(value); break;
    case LegendValues: legend.Values = value.toString(); break;
    case LegendNumber: legend.Number = readInt(value); break;
    case LegendCode: legend.Code = readInt(value); break;
    default: return false;
    }
    return true;
}

bool applyLabelKey(TMapLabel &label, QStringView key, QStringView value)
{
    static const KeyTable keys(LabelKeys);
    TMapFont &f = label.Font;
    switch (keys.find(key)) {
    case LabelVisible: label.Visible = readBool(value); break;
    case LabelFieldName: label.FieldName = value.toString(); break;
    case LabelFontName: f.FontName = value.toString(); break;
    case LabelSize: f.Size = readInt(value); break;
    case LabelScale: f.Scale = readInt(value); break;
    case LabelRotate: f.Rotate = readReal(value); break;
    case LabelColor: f.Color = readInt(value); break;
    case LabelBold: setBit(f.TextStyle, 1, readBool(value)); break;
    case LabelItalic: setBit(f.TextStyle, 2, readBool(value)); break;
    case LabelUnderline: setBit(f.TextStyle, 4, readBool(value)); break;
    case LabelBrushColor: f.BrushColor = readInt(value); break;
    case LabelBrushStyle: f.BrushStyle = readByte(value); break;
    case LabelCenter: f.Center = readByte(value); break;
    case LabelPosition: f.Position = readByte(value); break;
    case LabelShiftX: f.ShiftX = readInt(value); break;
    case LabelShiftY: f.ShiftY = readInt(value); break;
    case LabelFormatShow: label.FormatShow = readShort(value); break;
    default: return false;
    }
    return true;
}

void writeLayerBlock(QStringList &lines, const TMapLayer &layer, int number)
{
    static const CommonLines layerLines(Indent, layerKeyNames());
    static const CommonLines legendLines(Indent2, LegendKeys);
    static const CommonLines labelLines(Indent2, LabelKeys);
    static const QString open = Indent + u'{';
    static const QString close = Indent + u'}';

    lines << QString() << QStringLiteral("Layer=") + QString::number(number) << QStringLiteral("{");
    for (std::size_t k = 0; k < std::size(LayerKeys); ++k)
        if (LayerKeys[k].write)
            lines << layerLines.line(k, LayerKeys[k].write(layer));

    if (!layer.Legend.empty()) {
        lines << QStringLiteral(" ");
        int i = 0;
        for (const TLegend &e : layer.Legend) {
            lines << pairLine(Indent, "Legend", QString::number(++i)) << open
                  << legendLines.line(LegendObjType, intText(e.ObjType)) << legendLines.line(LegendValues, e.Values)
                  << legendLines.line(LegendNumber, intText(e.Number)) << legendLines.line(LegendCode, intText(e.Code))
                  << close << QStringLiteral(" ");
        }
    }

    if (!layer.Labels.empty()) {
        lines << QStringLiteral(" ");
        int i = 0;
        for (const TMapLabel &l : layer.Labels) {
            if (l.Removed)
                continue;
            const TMapFont &f = l.Font;
            const auto line = [&](LabelKey key, const QString &value) { return labelLines.line(key, value); };
            lines << pairLine(Indent, "Label", QString::number(++i)) << open << line(LabelVisible, boolText(l.Visible))
                  << line(LabelFieldName, l.FieldName) << line(LabelFontName, f.FontName)
                  << line(LabelSize, intText(f.Size)) << line(LabelScale, intText(f.Scale))
                  << line(LabelRotate, realText(f.Rotate)) << line(LabelColor, intText(f.Color))
                  << line(LabelBold, boolText(f.TextStyle & 1)) << line(LabelItalic, boolText(f.TextStyle & 2))
                  << line(LabelUnderline, boolText(f.TextStyle & 4)) << line(LabelBrushColor, intText(f.BrushColor))
                  << line(LabelBrushStyle, intText(f.BrushStyle)) << line(LabelCenter, intText(f.Center))
                  << line(LabelPosition, intText(f.Position)) << line(LabelShiftX, intText(f.ShiftX))
                  << line(LabelShiftY, intText(f.ShiftY)) << line(LabelFormatShow, l.FormatShow) << close
                  << QStringLiteral(" ");
        }
    }
    lines << QStringLiteral("}");
}

namespace {

// A line's key and value as MapFunctions::SplitPair(line, "=") gives them,
// where they stand in the line: most values are numbers, read without a
// copy of their text.
struct LinePair {
    QStringView key, value;
};
LinePair splitLine(const QString &line)
{
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0)
        return {line, QStringView()};
    return {platform::trimBlank(QStringView(line).left(eq)), platform::trimBlank(QStringView(line).mid(eq + 1))};
}

// Whether a line opens a block of its own: a block whose "}" is missing ends
// before it, rather than taking the next block's keys for its own.
bool opensLayerBlock(const LinePair &pair)
{
    return pair.key == QLatin1StringView("Layer");
}
bool opensNestedBlock(const LinePair &pair)
{
    return opensLayerBlock(pair) || pair.key == QLatin1StringView("Legend") ||
           pair.key == QLatin1StringView("Label") || pair.key == QLatin1StringView("Lable");
}

// The lines of a nested block up to the first that contains "}", each
// applied to its entry; the position after that line. A line that opens a
// block ends it too, and is left to the caller; closed then stays false.
template <typename Apply>
qsizetype readNestedBlock(const QStringList &lines, qsizetype pos, Apply apply, bool &closed)
{
    closed = false;
    while (pos < lines.size()) {
        const QString &line = lines[pos];
        if (passBinary(line, pos + 1)) {
            ++pos;
            continue;
        }
        if (line.contains(u'}')) {
            closed = true;
            return pos + 1;
        }
        const LinePair pair = splitLine(line);
        if (opensNestedBlock(pair))
            return pos;
        ++pos;
        readingAt(pos, pair.key);
        apply(pair.key, pair.value);
    }
    return pos;
}

} // namespace

qsizetype readLayerBlock(const QStringList &lines, qsizetype pos, TMapLayer &layer, bool *closed)
{
    // A nested block without its "}" takes the layer's "}" for its own: the
    // layer's block then has none either.
    bool nestedClosed = true;
    if (closed)
        *closed = false;
    while (pos < lines.size()) {
        const QString &line = lines[pos];
        if (passBinary(line, pos + 1)) {
            ++pos;
            continue;
        }
        if (line.contains(u'}')) {
            if (closed)
                *closed = nestedClosed;
            return pos + 1;
        }
        const LinePair pair = splitLine(line);
        // The next layer's block: this one's "}" is missing.
        if (opensLayerBlock(pair))
            return pos;
        ++pos;
        readingAt(pos, pair.key);
        bool ended = true;
        if (pair.key == QLatin1StringView("Legend")) {
            TLegend &legend = layer.Legend.emplace_back();
            pos = readNestedBlock(
                lines, pos, [&](QStringView k, QStringView v) { applyLegendKey(legend, k, v); }, ended);
        } else if (pair.key == QLatin1StringView("Label") || pair.key == QLatin1StringView("Lable")) {
            // Appending may move the labels: the entry is looked up anew.
            layer.Labels.emplace_back();
            const size_t index = layer.Labels.size() - 1;
            pos = readNestedBlock(
                lines, pos, [&](QStringView k, QStringView v) { applyLabelKey(layer.Labels[index], k, v); }, ended);
        } else {
            applyLayerKey(layer, pair.key, pair.value);
        }
        nestedClosed = nestedClosed && ended;
    }
    return pos;
}

// ---------------------------------------------------------------------------
// Names

QString dataFolder(const QString &projectPath)
{
    return platform::changeFileExt(projectPath, u"");
}

QString existingDataFolder(const QString &projectPath)
{
    const auto folderThere = [](const QString &folder) {
        const QString dir = platform::findExistingPath(folder);
        return !dir.isEmpty() && QFileInfo(dir).isDir() ? dir : QString();
    };
    const QString own = dataFolder(projectPath);
    if (const QString dir = folderThere(own); !dir.isEmpty())
        return dir;
    // Only a project already saved can have an older version's folder: a
    // new one ("Участок 7.1" made beside the project "Участок 7") gets its
    // own, never another project's.
    if (platform::findExistingPath(projectPath).isEmpty())
        return own;
    const QString name = platform::extractFileName(projectPath);
    const qsizetype dot = name.indexOf(u'.');
    const QString older = platform::extractFilePath(projectPath) + (dot < 0 ? name : name.left(dot));
    if (older != own)
        if (const QString dir = folderThere(older); !dir.isEmpty())
            return dir;
    return own;
}

QString backupName(const QString &projectPath)
{
    // Only the file name's extension is replaced: a dot in a folder
    // ("/home/u/.maps/city.tvp") must not name a file outside the folder.
    return platform::changeFileExt(projectPath.trimmed(), u".bak");
}

QString tempName(const QString &projectPath)
{
    return projectPath + u'0';
}

QByteArray encodeLines(const QStringList &lines)
{
    // The text whole, then encoded at once, rather than a piece per line.
    qsizetype size = 0;
    for (const QString &line : lines)
        size += line.size() + 2;
    QString text;
    text.reserve(size);
    for (const QString &line : lines) {
        text += line;
        text += QLatin1StringView("\r\n");
    }
    return platform::toCp1251(text);
}

namespace {

// The lines of a text: a line ends at CR LF, CR or LF.
QStringList splitTextLines(const QString &text)
{
    // The ends are found by the string's own search; the list is made once,
    // at the most lines there can be.
    QStringList lines;
    lines.reserve(text.count(u'\n') + text.count(u'\r') + 1);
    qsizetype start = 0;
    qsizetype cr = text.indexOf(u'\r');
    qsizetype lf = text.indexOf(u'\n');
    while (cr >= 0 || lf >= 0) {
        const qsizetype end = cr < 0 ? lf : lf < 0 ? cr : std::min(cr, lf);
        lines.append(text.mid(start, end - start));
        start = end + (end == cr && lf == cr + 1 ? 2 : 1);
        if (cr >= 0 && cr < start)
            cr = text.indexOf(u'\r', start);
        if (lf >= 0 && lf < start)
            lf = text.indexOf(u'\n', start);
    }
    lines.append(text.mid(start));
    // The line end of the last line makes no line of its own.
    if (lines.back().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

QStringList decodeLines(const QByteArray &bytes)
{
    return splitTextLines(platform::fromCp1251(bytes));
}

namespace {

// The bytes without the byte-order marks a tool put at the start of lines
// after the first (one that marks every line it passes on): no key begins
// with one.
QByteArray withoutLineMarks(const QByteArray &bytes)
{
    static constexpr char mark[] = "\xEF\xBB\xBF";
    qsizetype at = bytes.indexOf(mark, 1);
    if (at < 0)
        return bytes;
    QByteArray out;
    out.reserve(bytes.size());
    qsizetype from = 0;
    for (; at >= 0; at = bytes.indexOf(mark, at + 3)) {
        if (bytes[at - 1] != '\n' && bytes[at - 1] != '\r')
            continue;
        out.append(bytes.constData() + from, at - from);
        from = at + 3;
    }
    out.append(bytes.constData() + from, bytes.size() - from);
    return out;
}

} // namespace

QStringList decodeProjectLines(const QByteArray &original, ProjectTextForm *form)
{
    const QByteArray bytes = withoutLineMarks(original);
    ProjectTextForm read = ProjectTextForm::Windows1251;
    QByteArrayView text = bytes;
    if (text.startsWith("\xEF\xBB\xBF")) {
        text = text.sliced(3);
        // A mark put before the system's own text (a tool that marks every
        // file it passes on) leaves the text as it was.
        if (platform::isValidUtf8(text))
            read = ProjectTextForm::Utf8Marked;
    } else if (platform::hasHighBytes(text) && platform::isValidUtf8(text)) {
        read = ProjectTextForm::Utf8;
    }
    if (form)
        *form = read;
    return splitTextLines(read == ProjectTextForm::Windows1251 ? platform::fromCp1251(text) : QString::fromUtf8(text));
}

QStringList charactersNotWritten(const MapDataCore &core, const std::vector<int> &rows, qsizetype listed,
                                 qsizetype &more)
{
    QStringList out;
    const auto check = [&](const QString &where, const QStringList &lines) {
        for (const QString &line : lines) {
            const QString missing = platform::cp1251Missing(line);
            if (missing.isEmpty())
                continue;
            if (out.size() >= listed) {
                ++more;
                continue;
            }
            const LinePair pair = splitLine(line);
            out << where + platform::cutText(pair.key) + QStringLiteral(": ") + missing;
        }
    };
    check(QStringLiteral("заголовок, "), {core.Version()});
    const std::vector<TMapLayer> &layers = core.Project().Layers;
    for (size_t row = 0; row < rows.size(); ++row) {
        const int index = rows[row];
        if (index < 0 || static_cast<size_t>(index) >= layers.size())
            continue;
        const TMapLayer &layer = layers[static_cast<size_t>(index)];
        QStringList block;
        writeLayerBlock(block, layer, static_cast<int>(row) + 1);
        check(QStringLiteral("слой ") + QString::number(row + 1) + QStringLiteral(" «") +
                  platform::cutText(layer.Name.trimmed()) + QStringLiteral("», "),
              block);
    }
    return out;
}

// ---------------------------------------------------------------------------
// The whole file

namespace {

const QLatin1StringView Header("!Tolvane v.");

// Deletes the file of that name as found on disk, when it is a file.
void deleteFound(const QString &name)
{
    const QString found = platform::findExistingPath(name);
    if (!found.isEmpty() && QFileInfo(found).isFile())
        QFile::remove(found);
}

QString switchLine(const char *key, const ProjectView &view)
{
    const auto it = view.Switches.find(QLatin1String(key));
    return QLatin1String(key) + u'=' + boolText(it != view.Switches.end() && it->second);
}

// Whether the first line of a file is the project header, in any letter
// case (a text editor's macro, another program's writer); blanks before it
// are passed over.
bool isHeader(const QString &firstLine)
{
    return platform::trimBlank(firstLine).startsWith(Header, Qt::CaseInsensitive);
}

// The view's scale denominator: 0 for no scale, else from 1:1 to the
// smallest scale the view holds; another number is said and the nearest of
// these taken (1:1 for what is no number, as for an unreadable one).
double readScale(QStringView value)
{
    constexpr double largest = 2147483647.0;
    const ReadNumber n = readNumber(value);
    if (n.kind == ReadNumber::NotANumber) {
        sayOutOfRange(value, NotANumber, QStringLiteral("использован масштаб 1:1"));
        return 1;
    }
    if (n.kind != ReadNumber::Number)
        return 1;
    if (n.value == 0 || (n.value >= 1 && n.value <= largest))
        return n.value;
    const double used = n.value < 1 ? 1 : largest;
    sayOutOfRange(value, rangeText(1, std::int64_t(largest)),
                  QStringLiteral("использован масштаб 1:") + QString::number(std::int64_t(used)));
    return used;
}

// The number of layer records: at most the blocks the file has (a record
// no block can fill would stay empty), at least 0. A count that is no
// number takes the blocks too: an empty table would be written over the
// project by the next save.
qsizetype readLayersCount(QStringView value, qsizetype blocks)
{
    const ReadNumber n = readNumber(value);
    const QString used = usedText(QString::number(blocks));
    if (n.kind == ReadNumber::NotANumber) {
        sayOutOfRange(value, NotANumber, used + QStringLiteral(" (описаний слоёв в файле)"));
        return blocks;
    }
    if (n.kind != ReadNumber::Number)
        return 0;
    if (n.value > double(blocks) + 0.5) {
        sayOutOfRange(value, QStringLiteral("больше числа описаний слоёв в файле (") + QString::number(blocks) + u')',
                      used);
        return blocks;
    }
    if (n.value < -0.5) {
        sayOutOfRange(value, rangeText(0, blocks), usedText(QStringLiteral("0")));
        return 0;
    }
    return qsizetype(platform::roundHalfEven(n.value));
}

// The names a label shows instead of a field: measures of a polygon, the
// picture's name of a raster object.
bool isLabelMeasure(const QString &name)
{
    return name == u"Площадь, га" || name == u"Площадь, кв.м" || name == u"Периметр" ||
           platform::ansiLowerCase(name) == u"имя файла";
}

// The field names of a dBase table, from its header; nothing when the file
// cannot be read or is no table (the layer's opening says so).
std::optional<QStringList> tableFieldNames(const QString &path)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    try {
        const platform::db::dbf::DbfHeader h = platform::db::dbf::parseHeader(
            file.read(0xFFFF), file.size(), path, platform::db::tableCodePage(path).encoding);
        QStringList names;
        for (const platform::db::dbf::DbfField &f : h.fields)
            names << f.def.name;
        return names;
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

// The labels of the open layers whose field their table lacks, one line
// each ("слой 2 «Улицы»: поле NAME, таблица roads.dbf"): such a label shows
// nothing on the map.
QStringList labelFieldsMissing(const MapDataCore &core, qsizetype listed, qsizetype &more)
{
    QStringList out;
    const std::vector<TMapLayer> &layers = core.Project().Layers;
    for (size_t i = 0; i < layers.size(); ++i) {
        const TMapLayer &L = layers[i];
        if (L.Closed || L.Labels.empty() || (L.MapType != mtShapeLayer && L.MapType != mtTextLayer))
            continue;
        QString shp, shx, dbf;
        core.GetLayerFileNames(L.FileName, QString(), shp, shx, dbf);
        const QString table = platform::findExistingPath(dbf);
        const std::optional<QStringList> fields = tableFieldNames(table);
        if (!fields)
            continue;
        QStringList said;
        for (const TMapLabel &label : L.Labels) {
            const QString field = label.FieldName.trimmed();
            if (label.Removed || field.isEmpty() || isLabelMeasure(field) || said.contains(field))
                continue;
            if (std::any_of(fields->begin(), fields->end(),
                            [&](const QString &f) { return platform::ansiSameText(f, field); }))
                continue;
            said << field;
            if (out.size() >= listed) {
                ++more;
                continue;
            }
            out << QStringLiteral("слой ") + QString::number(i + 1) + QStringLiteral(" «") +
                       platform::cutText(L.Name.trimmed()) + QStringLiteral("»: поле ") + platform::cutText(field) +
                       QStringLiteral(", таблица ") + platform::extractFileName(table);
        }
    }
    return out;
}

ProjectFileError notAProject(const QString &path)
{
    return ProjectFileError(QStringLiteral("Файл ") + path + QStringLiteral(" не является проектом Tolvane !"));
}

} // namespace

QStringList lossesWritingOver(const MapDataCore &core, const QString &path)
{
    if (core.ProjectLosses().isEmpty() || core.ProjectFile().isEmpty())
        return {};
    const QString target = platform::findExistingPath(path.trimmed());
    const QString read = platform::findExistingPath(core.ProjectFile());
    if (target.isEmpty() || read.isEmpty() || QFileInfo(target).canonicalFilePath() != QFileInfo(read).canonicalFilePath())
        return {};
    return core.ProjectLosses();
}

void writeProject(MapDataCore &core, const QString &path, ProjectHost &host)
{
    // The file written over is the project's own: what its reading left out
    // is no longer in it.
    const bool overRead = !lossesWritingOver(core, path).isEmpty();
    host.saveEditedLayers();

    const QString backup = platform::resolvePath(backupName(path));
    const QString temp = platform::resolvePath(tempName(path));
    // The user knows the project by its own name, not by the name of the
    // file its text is first written to.
    const auto notWritten = [&] {
        return ProjectFileError(QStringLiteral("Проект ") + platform::resolvePath(path) +
                                QStringLiteral(" не сохранён: его файл не удалось записать (нет места на диске или "
                                               "доступа к папке). Прежний файл проекта оставлен как был."));
    };
    QFile file(temp);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw notWritten();
    // A text that could not be written whole (a full disk) leaves no
    // stray file beside the project.
    struct Unfinished {
        QFile &file;
        bool finished = false;
        ~Unfinished()
        {
            if (!finished) {
                file.close();
                file.remove();
            }
        }
    } unfinished{file};
    auto put = [&](const QStringList &lines) {
        const QByteArray bytes = encodeLines(lines);
        if (file.write(bytes) != bytes.size())
            throw notWritten();
    };

    const ProjectView view = host.projectView();
    QStringList head;
    head << Header + (core.Version().isEmpty() ? QString::fromUtf16(ProgramVersion) : core.Version()) << QString();
    for (const char *key : PanelSwitchKeys)
        head << switchLine(key, view);
    head << QStringLiteral("X=") + realText(view.CenterX.value_or(0))
         << QStringLiteral("Y=") + realText(view.CenterY.value_or(0))
         << QStringLiteral("Scale=") + realText(view.Scale.value_or(0));
    for (const char *key : MenuSwitchKeys)
        head << switchLine(key, view);
    const std::vector<int> rows = host.layerRows();
    if (const std::optional<int> active = host.activeRow())
        head << QStringLiteral("ActiveLayer=") + QString::number(*active);
    head << QStringLiteral("LayersCount=") + QString::number(rows.size());
    put(head);

    std::vector<TMapLayer> &layers = core.Project().Layers;
    for (size_t row = 0; row < rows.size(); ++row) {
        const int index = rows[row];
        if (index < 0 || static_cast<size_t>(index) >= layers.size())
            continue;
        QStringList block;
        writeLayerBlock(block, layers[static_cast<size_t>(index)], static_cast<int>(row) + 1);
        put(block);
        // Rows are packed, and numbered anew where "ID" numbers them, by the
        // layer's save alone, together with their objects: a table whose
        // rows no save changed is not touched (another program's
        // identifiers stay as that program numbered them).
    }

    // The new text is on the disk before the old file gives way.
    if (!file.flush() || ::fsync(file.handle()) != 0)
        throw notWritten();
    file.close();
    if (file.error() != QFileDevice::NoError)
        throw notWritten();
    unfinished.finished = true;

    // The old file becomes the backup, the new one takes its name. The
    // backup keeps its name and gets no hidden attribute (see the
    // architecture notes).
    const QString existing = platform::findExistingPath(path);
    const QString target = existing.isEmpty() ? platform::resolvePath(path) : existing;
    if (!existing.isEmpty()) {
        deleteFound(backup);
        if (!QFile::rename(existing, backup)) {
            QFile::remove(temp);
            throw notWritten();
        }
    }
    if (!QFile::rename(temp, target)) {
        // The project must not stay missing: the old file comes back.
        if (!existing.isEmpty())
            QFile::rename(backup, existing);
        QFile::remove(temp);
        throw notWritten();
    }
    if (overRead)
        core.SetProjectLosses({});
}

bool readProject(MapDataCore &core, const QString &path, ProjectHost &host)
{
    // A missing project changes nothing, not even its data folder.
    const QString found = platform::findExistingPath(path.trimmed());
    if (found.isEmpty() || !QFileInfo(found).isFile())
        return false;
    const QString projectPath = QFileInfo(found).absoluteFilePath();

    QFile file(projectPath);
    if (!file.open(QIODevice::ReadOnly))
        throw ProjectFileError(QStringLiteral("Невозможно открыть файл ") + projectPath);
    const QByteArray bytes = file.readAll();
    file.close();
    const QStringList lines = decodeProjectLines(bytes);
    // Any other file would open as an empty project and be written over by
    // the next save.
    if (lines.isEmpty() || !isHeader(lines.front()))
        throw notAProject(projectPath);

    // A project of an older version keeps the folder that version named.
    QString folder = existingDataFolder(projectPath);
    if (const QString dir = platform::findExistingPath(folder); !dir.isEmpty() && QFileInfo(dir).isDir())
        folder = dir;
    else if (!QDir().mkdir(folder))
        throw ProjectFileError(QStringLiteral("Невозможно создать папку") + folder);

    std::vector<TMapLayer> &layers = core.Project().Layers;
    layers.clear();
    core.Project().ActiveLayer = 0;
    // A project opened anew is told anew what its files hide, as the first
    // time: what was told of files before is forgotten.
    core.ReadFaults() = mapdata::ReadFaultNotes();
    host.readingStarted();

    // Relative names of layer files and of projection grids are taken from
    // the data folder, the store's work folder.
    core.SetWorkDir(folder);
    core.SetProjectFile(projectPath);

    // Values out of range are said once the file is read, in one message
    // with the file's name, also when an error ends the reading; so is what
    // the file holds that the project read leaves out (ProjectLosses): a
    // save would write the file without it.
    RangeFaults faults;
    struct Collecting {
        RangeFaults *previous;
        explicit Collecting(RangeFaults *f) : previous(currentFaults) { currentFaults = f; }
        ~Collecting() { currentFaults = previous; }
    } collecting(&faults);
    QStringList lost, passedOver;  // passedOver: what of lost no other message says
    qsizetype lostMore = 0, passedOverMore = 0;
    const auto lose = [&](const QString &what, bool saidApart) {
        const auto keep = [&](QStringList &list, qsizetype &more) {
            if (list.size() < RangeFaults::kListed)
                list << what;
            else
                ++more;
        };
        keep(lost, lostMore);
        if (!saidApart)
            keep(passedOver, passedOverMore);
    };
    const auto listed = [](QStringList list, qsizetype more, const QString &others) {
        if (more > 0)
            list << others + QString::number(more);
        return list;
    };
    // Blocks read in another shape than the file meant, each said once the
    // file is read.
    QStringList damaged;
    qsizetype damagedMore = 0;
    const auto sayDamaged = [&](const QString &what) {
        if (damaged.size() < RangeFaults::kListed)
            damaged << what;
        else
            ++damagedMore;
    };
    const auto sayFaults = [&] {
        if (faults.binaryLines > 0)
            lose(QStringLiteral("строк с двоичными данными - ") + QString::number(faults.binaryLines) +
                     QStringLiteral(" (первая - строка ") + QString::number(faults.firstBinaryLine) + u')',
                 false);
        faults.binaryLines = 0;
        if (!faults.said.isEmpty())
            core.Notices().plain(QStringLiteral("Файл проекта ") + projectPath +
                                 QStringLiteral(": значения вне допустимых пределов\n") +
                                 listed(faults.said, faults.more, QStringLiteral("и ещё значений: ")).join(u'\n'));
        faults.said.clear();
        if (!damaged.isEmpty())
            core.Notices().plain(QStringLiteral("Файл проекта ") + projectPath + QStringLiteral(" повреждён:\n") +
                                 listed(damaged, damagedMore, QStringLiteral("и ещё: ")).join(u'\n'));
        damaged.clear();
        if (!passedOver.isEmpty())
            core.Notices().plain(QStringLiteral("Файл проекта ") + projectPath +
                                 QStringLiteral(" повреждён, не прочитано:\n") +
                                 listed(passedOver, passedOverMore, QStringLiteral("и ещё: ")).join(u'\n'));
        core.SetProjectLosses(listed(lost, lostMore, QStringLiteral("и ещё: ")));
    };
    // The block a layer's record was filled from, by its line: a second
    // block of the same number is passed over.
    std::vector<qsizetype> blockLine;
    // The file a block names, for the user ("файл roads.shp").
    const auto namedIn = [&](const TMapLayer &layer) {
        return layer.FileName.trimmed().isEmpty() ? QStringLiteral("без имени файла")
                                                  : QStringLiteral("файл ") + platform::cutText(layer.FileName.trimmed());
    };
    qsizetype activeLine = 0;
    qsizetype pos = 1; // after the header

    try {
        // A line without "Layer" has another key: most lines are passed over
        // by the string's own search.
        const qsizetype blockLines = std::count_if(lines.begin(), lines.end(), [](const QString &l) {
            return l.contains(QLatin1StringView("Layer")) && splitLine(l).key == u"Layer";
        });
        const double total = std::max<qsizetype>(bytes.size(), 1);
        qsizetype consumed = lines[0].size() + 2;
        while (pos < lines.size()) {
            const QString &line = lines[pos++];
            consumed += line.size() + 2;
            if (passBinary(line, pos))
                continue;
            const LinePair pair = splitLine(line);
            readingAt(pos, pair.key);
            if (pair.key == u"Layer") {
                const qsizetype at = pos;
                const int n = readInt(pair.value);
                if (n >= 1 && static_cast<size_t>(n) <= layers.size() && blockLine[size_t(n - 1)] > 0) {
                    // The number of a block read already: the record keeps
                    // the first block, and this one is read past.
                    TMapLayer other;
                    {
                        const Collecting quiet(nullptr);
                        pos = readLayerBlock(lines, pos, other);
                    }
                    for (qsizetype k = at; k < pos; ++k)
                        consumed += lines[k].size() + 2;
                    lose(QStringLiteral("строка ") + QString::number(at) + QStringLiteral(": описание слоя ") +
                             QString::number(n) + QStringLiteral(" (") + namedIn(other) +
                             QStringLiteral(") - повтор номера описания со строки ") +
                             QString::number(blockLine[size_t(n - 1)]),
                         false);
                    host.readingProgress(consumed / total);
                    continue;
                }
                if (n >= 1 && static_cast<size_t>(n) <= layers.size()) {
                    const qsizetype start = pos;
                    blockLine[size_t(n - 1)] = at;
                    TMapLayer &layer = layers[static_cast<size_t>(n - 1)];
                    bool closed = false;
                    pos = readLayerBlock(lines, pos, layer, &closed);
                    for (qsizetype k = start; k < pos; ++k)
                        consumed += lines[k].size() + 2;
                    layer.Number = n - 1;
                    const bool named = !layer.FileName.trimmed().isEmpty();
                    if (!closed && pos >= lines.size()) {
                        // The file ends inside the block: what it holds is
                        // read, and a layer without its file name stays out.
                        core.Notices().plain(QStringLiteral("Файл проекта ") + projectPath +
                                              QStringLiteral(" повреждён: описание слоя ") + QString::number(n) +
                                              (named ? QStringLiteral(" обрывается, его настройки прочитаны не полностью !")
                                                     : QStringLiteral(" обрывается, слой не открыт !")));
                        if (!named) {
                            lose(QStringLiteral("строка ") + QString::number(at) + QStringLiteral(": описание слоя ") +
                                     QString::number(n) + QStringLiteral(" (обрывается)"),
                                 true);
                            layer.Closed = true;
                            continue;
                        }
                    } else if (!closed || !named) {
                        // A "}" missing before the next block (its keys are
                        // not this layer's), or a block that names no file:
                        // the layer would be drawn otherwise, or not at all,
                        // without a word.
                        const QString where = QStringLiteral("строка ") + QString::number(at) + QStringLiteral(": ");
                        const QString block = QStringLiteral("описание слоя ") + QString::number(n);
                        const bool empty = std::all_of(lines.begin() + start, lines.begin() + pos, [](const QString &l) {
                            const QStringView t = platform::trimBlank(l);
                            return t.isEmpty() || t == u"{" || t.contains(u'}');
                        });
                        const QString unnamed = empty ? QStringLiteral("пустое") : QStringLiteral("без имени файла");
                        if (!closed)
                            sayDamaged(where + QStringLiteral("в описании слоя ") + QString::number(n) + QStringLiteral(" нет закрывающей скобки «}»") +
                                       (pos < lines.size() && splitLine(lines[pos]).key == u"Layer"
                                            ? QStringLiteral(" перед строкой ") + QString::number(pos + 1)
                                            : QString()) +
                                       (named ? QString() : QStringLiteral(", описание ") + unnamed +
                                                                QStringLiteral(", слой не открыт")));
                        else
                            sayDamaged(where + block + u' ' + unnamed + QStringLiteral(", слой не открыт"));
                        if (!named) {
                            lose(where + block + QStringLiteral(" (") + unnamed + u')', true);
                            layer.Closed = true;
                            continue;
                        }
                    }
                    // A layer not found under its name is looked for by its
                    // bare name in the data folder.
                    const QString stored = layer.FileName;
                    const QString asStored = QDir::isAbsolutePath(platform::normalizePath(stored))
                                                 ? stored
                                                 : platform::joinPath(folder, stored);
                    if (!platform::fileExists(asStored)) {
                        // A bare name already was the name looked for.
                        const QString bare = platform::extractFileName(stored);
                        if (!bare.isEmpty() && bare != stored && platform::fileExists(platform::joinPath(folder, bare)))
                            layer.FileName = bare;
                    }
                    host.openLayer(layer.FileName, n - 1);
                    host.readingProgress(consumed / total);
                    continue;
                }
                // A number no record has: the block's lines are read as
                // lines of the top level, and the layer it describes is not
                // opened. A block that follows names its file for the user.
                TMapLayer other;
                if (pos < lines.size() && platform::trimBlank(lines[pos]) == u"{") {
                    const Collecting quiet(nullptr);
                    readLayerBlock(lines.mid(pos + 1, 200), 0, other);
                }
                lose(QStringLiteral("строка ") + QString::number(at) + QStringLiteral(": описание слоя ") +
                         platform::cutText(pair.value) + QStringLiteral(" (") + namedIn(other) + QStringLiteral(") - ") +
                         (layers.empty() ? QStringLiteral("в проекте нет слоёв")
                                         : QStringLiteral("номер вне списка слоёв проекта (от 1 до ") +
                                               QString::number(layers.size()) + u')'),
                     false);
            }
            // A layer block's first line with something before its key
            // ("xLayer=1") opens no block: the layer it describes is not
            // read, and a save would write the project without it.
            if (pair.key != u"Layer" && pair.key != u"ActiveLayer" && pair.key.endsWith(u"Layer"))
                lose(QStringLiteral("строка ") + QString::number(pos) + QStringLiteral(": «") + platform::cutText(line) +
                         QStringLiteral("» - описание слоя не прочитано (перед ключом Layer есть другие знаки)"),
                     false);
            // At the top level a line holding "X=" or "Y=" anywhere sets the
            // view's centre; every other key is compared whole.
            ProjectView view;
            if (line.contains(QStringLiteral("X="))) {
                view.CenterX = readReal(pair.value, 1);
            } else if (line.contains(QStringLiteral("Y="))) {
                view.CenterY = readReal(pair.value, 1);
            } else if (pair.key == u"Scale") {
                view.Scale = readScale(pair.value);
            } else if (pair.key == u"ActiveLayer") {
                core.Project().ActiveLayer = readInt(pair.value);
                activeLine = pos;
            } else if (pair.key == u"LayersCount") {
                const qsizetype count = readLayersCount(pair.value, blockLines);
                layers.assign(static_cast<size_t>(count), TMapLayer{});
                blockLine.assign(static_cast<size_t>(count), 0);
            } else {
                auto isSwitch = [&](const auto &keys) {
                    return std::any_of(std::begin(keys), std::end(keys),
                                       [&](const char *key) { return pair.key == QLatin1String(key); });
                };
                if (isSwitch(PanelSwitchKeys) || isSwitch(MenuSwitchKeys))
                    view.Switches[pair.key.toString()] = readBool(pair.value);
            }
            if (view.CenterX || view.CenterY || view.Scale || !view.Switches.empty())
                host.applyProjectView(view);
            host.readingProgress(consumed / total);
        }
        // The current layer must be one of the table: another index would
        // leave the layer box empty and the layer commands without a layer.
        int &active = core.Project().ActiveLayer;
        const bool activeValid = layers.empty() ? active == 0 : active >= 0 && size_t(active) < layers.size();
        if (!activeValid) {
            const QString value = QString::number(active);
            const QString number = QString::number(layers.size());
            active = 0;
            readingAt(activeLine, u"ActiveLayer");
            sayOutOfRange(value,
                          layers.empty() ? QStringLiteral("в проекте нет слоёв")
                                         : rangeText(0, std::int64_t(layers.size()) - 1) +
                                               QStringLiteral(", слоёв - ") + number,
                          usedText(QStringLiteral("0")));
        }
    } catch (...) {
        // The lines after the one that failed are not read.
        lose(QStringLiteral("строки с ") + QString::number(pos) +
                 QStringLiteral(" до конца файла (чтение прервано ошибкой)"),
             true);
        sayFaults();
        host.readingEnded();
        throw;
    }
    sayFaults();
    // What a killed run of the program left in the journal is taken up,
    // now that every layer is open.
    core.RecoverJournal();
    // Labels that would show nothing: their table has no such field.
    qsizetype labelsMore = 0;
    if (const QStringList labels = labelFieldsMissing(core, RangeFaults::kListed, labelsMore); !labels.isEmpty())
        core.Notices().plain(QStringLiteral("Файл проекта ") + projectPath +
                             QStringLiteral(": подписи не показаны, в таблицах слоёв нет полей:\n") +
                             listed(labels, labelsMore, QStringLiteral("и ещё полей: ")).join(u'\n'));
    host.readingEnded();
    return true;
}

void checkProjectFile(const QString &path)
{
    const QString found = platform::findExistingPath(path.trimmed());
    if (found.isEmpty() || !QFileInfo(found).isFile())
        return;
    QFile file(found);
    if (!file.open(QIODevice::ReadOnly))
        throw ProjectFileError(QStringLiteral("Невозможно открыть файл ") + found);
    // The header line is short: a line of any length is not read whole.
    const QStringList first = decodeProjectLines(file.read(256).split('\n').front());
    if (first.isEmpty() || !isHeader(first.front()))
        throw notAProject(QFileInfo(found).absoluteFilePath());
}

} // namespace projectfile

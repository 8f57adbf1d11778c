/*
 * Converts label settings between the dialogs' control values and their two stores: the "VYK.INI"
 * section of new-label defaults and a layer's TMapLabel entry. readNewLabelDefaults and
 * writeNewLabelDefaults walk the same fixed key list. A key missing on reading takes its value
 * from a default-made LabelSettings. settingsRefusal is there to check the edit texts before
 * applySettings writes them, because wholeOf and numberOf quietly turn any unreadable text into 0.
 * The field-list helpers build the combo entries from fixed measure names plus the fields of a
 * layer's attribute table, which layerTableFields opens from the map's work folder.
 */
#include "dialogs/LabelSettings.h"

#include "dialogs/SearchRequests.h"
#include "mapengine/MapControlCore.h"
#include "platform/IniFile.h"
#include "platform/NumberFormat.h"
#include "platform/Paths.h"
#include "platform/TypedNumber.h"
#include "platform/db/Table.h"

#include <climits>
#include <cmath>
#include <exception>
#include <utility>

namespace dialogs::labels {

namespace {

// The keys of the section (the shift keys hold a Cyrillic "Х" and a Latin "Y").
const QString kAlignment = QStringLiteral("Выравнивание");
const QString kPosition = QStringLiteral("Позиция текста");
const QString kFontName = QStringLiteral("Имя шрифта");
const QString kFontSize = QStringLiteral("Размер текста");
const QString kFontColor = QStringLiteral("Цвет текста");
const QString kFontScale = QStringLiteral("Масштаб");
const QString kFontRotate = QStringLiteral("Поворот");
const QString kBold = QStringLiteral("Двойной текст");
const QString kItalic = QStringLiteral("Наклонный текст");
const QString kUnderline = QStringLiteral("Подчёркивание текста");
const QString kBrushColor = QStringLiteral("Цвет фона");
const QString kBrushStyle = QStringLiteral("Стиль фона");
const QString kShiftX = QStringLiteral("Смещение Х");
const QString kShiftY = QStringLiteral("Смещение Y");
const QString kRounding = QStringLiteral("Округление");
const QString kFormat = QStringLiteral("Формат");

// The three measure entries, shared by both field lists; labelEntryFields may place them before
// the table fields or after them.
const QString kAreaHa = QStringLiteral("Площадь, га");
const QString kAreaM2 = QStringLiteral("Площадь, кв.м");
const QString kPerimeter = QStringLiteral("Периметр");

// Turns a stored alignment or position byte into a button code. A byte above 8, for example 12,
// has no button and shows as code 0.
int codeOf(Byte code)
{
    return code <= 8 ? code : 0;
}

} // namespace

QString iniFileName(const QString &programDir)
{
    return platform::joinPath(programDir, u"VYK.INI");
}

QString iniSection()
{
    return QStringLiteral("Tolvane обозначения");
}

LabelSettings readNewLabelDefaults(const platform::IniFile &ini)
{
    const QString s = iniSection();
    // Serves only as the source of fallback values, so a missing key or file gives the struct's
    // own default, for example "12" for the font size.
    const LabelSettings d;
    // visible and fieldName are not kept in the section, so they leave here with their default
    // values.
    LabelSettings r;
    r.alignment = ini.readInteger(s, kAlignment, d.alignment);
    r.position = ini.readInteger(s, kPosition, d.position);
    r.fontName = ini.readString(s, kFontName, d.fontName);
    r.fontSize = ini.readString(s, kFontSize, d.fontSize);
    r.fontColor = ini.readString(s, kFontColor, d.fontColor);
    r.fontScale = ini.readString(s, kFontScale, d.fontScale);
    r.fontRotate = ini.readString(s, kFontRotate, d.fontRotate);
    r.bold = ini.readBool(s, kBold, d.bold);
    r.italic = ini.readBool(s, kItalic, d.italic);
    r.underline = ini.readBool(s, kUnderline, d.underline);
    r.brushColor = ini.readString(s, kBrushColor, d.brushColor);
    r.brushStyle = ini.readInteger(s, kBrushStyle, d.brushStyle);
    r.shiftX = ini.readString(s, kShiftX, d.shiftX);
    r.shiftY = ini.readString(s, kShiftY, d.shiftY);
    r.rounding = ini.readString(s, kRounding, d.rounding);
    r.format = ini.readString(s, kFormat, d.format);
    return r;
}

bool writeNewLabelDefaults(platform::IniFile &ini, const LabelSettings &v)
{
    const QString s = iniSection();
    // Each write replaces the file whole; the first failure ends it.
    return ini.writeInteger(s, kAlignment, v.alignment) && ini.writeInteger(s, kPosition, v.position) &&
           ini.writeString(s, kFontName, v.fontName) && ini.writeString(s, kFontSize, v.fontSize) &&
           ini.writeString(s, kFontColor, v.fontColor) && ini.writeString(s, kFontScale, v.fontScale) &&
           ini.writeString(s, kFontRotate, v.fontRotate) && ini.writeBool(s, kBold, v.bold) &&
           ini.writeBool(s, kItalic, v.italic) && ini.writeBool(s, kUnderline, v.underline) &&
           ini.writeString(s, kBrushColor, v.brushColor) && ini.writeInteger(s, kBrushStyle, v.brushStyle) &&
           ini.writeString(s, kShiftX, v.shiftX) && ini.writeString(s, kShiftY, v.shiftY) &&
           ini.writeString(s, kRounding, v.rounding) && ini.writeString(s, kFormat, v.format);
}

int downCode(const std::array<bool, 9> &down, int none)
{
    // Scans from code 8 down so that the highest code wins when several buttons are down: with 2
    // and 5 down the result is 5. With none down, `none` comes back.
    for (int code = 8; code >= 0; --code)
        if (down[static_cast<size_t>(code)])
            return code;
    return none;
}

LabelSettings settingsOfLabel(const TMapLabel &label)
{
    const TMapFont &f = label.Font;
    // rounding is not part of a label entry, so it keeps its default "3" here.
    LabelSettings s;
    s.visible = label.Visible;
    s.fieldName = label.FieldName;
    s.alignment = codeOf(f.Center);
    s.position = codeOf(f.Position);
    s.fontName = f.FontName;
    s.fontSize = QString::number(f.Size);
    s.fontColor = QString::number(f.Color);
    s.fontScale = QString::number(f.Scale);
    s.fontRotate = platform::floatToStr(f.Rotate);
    s.format = label.FormatShow;
    // Each box reads its own bit of TextStyle (1 bold, 2 italic, 4 underline). A TextStyle of 5
    // ticks bold and underline and leaves italic clear.
    s.bold = (f.TextStyle & 1) != 0;
    s.italic = (f.TextStyle & 2) != 0;
    s.underline = (f.TextStyle & 4) != 0;
    s.brushColor = QString::number(f.BrushColor);
    s.brushStyle = f.BrushStyle;
    s.shiftX = QString::number(f.ShiftX);
    s.shiftY = QString::number(f.ShiftY);
    return s;
}

void applySettings(const LabelSettings &s, TMapLabel &label)
{
    TMapFont &f = label.Font;
    label.Visible = s.visible;
    label.FieldName = s.fieldName;
    // The codes go back unchecked; only the reading side limits them to 0..8 through codeOf.
    f.Center = static_cast<Byte>(s.alignment);
    f.Position = static_cast<Byte>(s.position);
    f.FontName = s.fontName;
    // A text that is blank or no number becomes 0 here, which is why settingsRefusal runs on the
    // same settings first.
    f.Size = wholeOf(s.fontSize);
    f.Color = wholeOf(s.fontColor);
    f.Scale = wholeOf(s.fontScale);
    f.Rotate = numberOf(s.fontRotate);
    // The entry keeps at most 255 characters of the format text.
    label.FormatShow = s.format.left(255);
    // Bits beyond the three boxes (strike-out) stay as they were.
    f.TextStyle = static_cast<Byte>((f.TextStyle & ~7) | (s.bold ? 1 : 0) | (s.italic ? 2 : 0) |
                                    (s.underline ? 4 : 0));
    f.BrushColor = wholeOf(s.brushColor);
    f.BrushStyle = static_cast<Byte>(s.brushStyle);
    f.ShiftX = wholeOf(s.shiftX);
    f.ShiftY = wholeOf(s.shiftY);
}

std::int32_t wholeOf(const QString &text)
{
    double v = 0;
    // Anything readNumberText does not class as a Number gives 0. So does a value outside the
    // int32 range, such as 3e9, or a NaN, because the negated comparison fails for NaN.
    if (platform::readNumberText(text, v) != platform::TypedNumber::Number || !(std::fabs(v) < 2147483648.0))
        return 0;
    return static_cast<std::int32_t>(platform::roundFigureWhole(v));
}

double numberOf(const QString &text)
{
    double v = 0;
    return platform::readNumberText(text, v) == platform::TypedNumber::Number ? v : 0;
}

QString settingsRefusal(const LabelSettings &s)
{
    // Each pair binds a key constant and one of s's texts by reference; the key also serves as the
    // caption that names the field in the refusal message.
    const std::pair<const QString &, const QString &> whole[] = {
        {kFontSize, s.fontSize}, {kFontColor, s.fontColor}, {kFontScale, s.fontScale},
        {kBrushColor, s.brushColor}, {kShiftX, s.shiftX}, {kShiftY, s.shiftY}};
    QString why;
    int value = 0;
    // The whole-number fields are checked in this order, and the first failure's reason is
    // returned. With a font size of "abc" and a shift Y of "x", only the font size is reported.
    for (const auto &[caption, text] : whole)
        if (!platform::readWholeField(caption, text, INT_MIN, INT_MAX, 0, value, why))
            return why;
    double rotation = 0;
    // The rotation is checked last, and any number passes, fractions included.
    if (!platform::readNumberField(kFontRotate, s.fontRotate, 0, rotation, why))
        return why;
    return {};
}

QStringList labelEntryFields(const TMapLayer &layer, const QStringList &tableFields)
{
    QStringList out;
    // On polygon shape layers the measures come ahead of the table fields.
    if (layer.MapType == mtShapeLayer && layer.ObjType == otPolygons)
        out << kAreaHa << kAreaM2 << kPerimeter;
    out << tableFields;
    if (layer.ObjType == otImages)
        out << QStringLiteral("Имя файла");
    const Byte k = layer.MapType;
    // Layers of kinds 2 to 7, 9 and 16 get the measures after everything else.
    if ((k >= 2 && k <= 7) || k == 9 || k == 16)
        out << kAreaHa << kAreaM2 << kPerimeter;
    return out;
}

QStringList newLabelFields(const QStringList &tableFields)
{
    return QStringList{QStringLiteral("Номер участка"), QStringLiteral("Линия"), kAreaHa, kAreaM2, kPerimeter,
                       QStringLiteral("Расстояния"), QStringLiteral("Номера точек")} +
           tableFields;
}

QStringList formatItems()
{
    return {QStringLiteral("0"),    QStringLiteral("00"),    QStringLiteral("000"),     QStringLiteral("0000"),
            QStringLiteral("0.0"),  QStringLiteral("0.00"),  QStringLiteral("0.000"),   QStringLiteral("0.0000"),
            QStringLiteral("0.00000")};
}

QStringList roundingItems()
{
    return {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"),
            QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5")};
}

bool readRounding(const QString &text, int &decimals, QString &why)
{
    // Accepts whole numbers from 0 to 15, with a blank reading 0: "4" gives 4 decimals, while "16"
    // or "2.5" fail and set `why`.
    return platform::readWholeField(kRounding, text, 0, 15, 0, decimals, why);
}

QStringList layerTableFields(MapControlCore &map, int layer)
{
    // An index outside the project's layers returns an empty list before any file is touched.
    if (layer < 0 || static_cast<size_t>(layer) >= map.Store().Project().Layers.size())
        return {};
    const QString name = search::layerTableName(map.Store().Project().Layers[static_cast<size_t>(layer)].FileName);
    // The table name is tried as it stands and again inside the work folder; when neither file
    // exists, no open is attempted.
    if (!platform::fileExists(name) && !platform::fileExists(platform::joinPath(map.Store().WorkDir(), name)))
        return {};
    try {
        platform::db::Table table;
        // The table is opened with the work folder as its database.
        table.setDatabaseName(map.Store().WorkDir());
        table.setTableName(name);
        table.open();
        QStringList fields = table.fieldNames();
        table.close();
        return fields;
    } catch (const std::exception &) {
        // A table that cannot be read leaves the fixed entries alone.
        return {};
    }
}

int newLabelFieldLayer(const MapControlCore &map, int activeLayer)
{
    const auto &entries = map.Selection().Entries;
    // The first selection entry decides only when its Layer indexes an existing layer. A negative
    // or out-of-range index falls back to activeLayer.
    if (!entries.empty() && entries.front().Layer >= 0 &&
        static_cast<size_t>(entries.front().Layer) < map.Store().Project().Layers.size())
        return entries.front().Layer;
    return activeLayer;
}

} // namespace dialogs::labels

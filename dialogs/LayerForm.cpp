/*
 * Moves a layer's settings into the layer dialog's Values and back. Show turns a TMapLayer into
 * texts, ticks and list indexes. Save takes both the values shown (s) and the values edited (e),
 * and writes into the layer only what the user changed, so an untouched text never re-reads a
 * stored number through its displayed form. numbersRefusal and projectionRefusal check the edited
 * texts before Save, since Save's readers turn unreadable text into defaults. onTheFlyRefusal runs
 * Save on a copy of the projection fields to test whether the resulting coordinate system can be
 * set up.
 */
#include "dialogs/LayerForm.h"

#include "geodesy/PointTransform.h"
#include "geodesy/ProjectCatalogue.h"
#include "geodesy/TypedNumbers.h"
#include "mapdata/LayerFiles.h"
#include "mapdata/MapDataCore.h"
#include "platform/NumberFormat.h"
#include "platform/Rounding.h"
#include "platform/TypedNumber.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <tuple>

namespace layerform {

namespace {

QString intText(std::int32_t v)
{
    return QString::number(v);
}

// A number by the one rule of numbers; the default for a blank text (and
// for one that is no number, which numbersRefusal has held back).
double toFloat(const QString &text, double defaultValue)
{
    double v = 0;
    return platform::readNumberText(text, v) == platform::TypedNumber::Number ? v : defaultValue;
}

std::int32_t toInt(const QString &text)
{
    // A text beyond the int32 range gives 0 rather than wrapping; any other text is rounded to a
    // whole number by roundFigureWhole.
    const double v = toFloat(text, 0);
    return std::fabs(v) < 2147483648.0 ? static_cast<std::int32_t>(platform::roundFigureWhole(v)) : 0;
}

template <typename List>
int idIndex(const List &list, const QString &id)
{
    // The id is trimmed, and each Id is compared case-sensitively. The last match wins, and -1
    // comes back when none matches, so " X " finds an entry whose Id is "X".
    const QString t = id.trimmed();
    int found = -1;
    for (size_t i = 0; i < list.size(); ++i)
        if (t == QLatin1StringView(list[i].Id))
            found = static_cast<int>(i);
    return found;
}

// The layer's value when the text is as shown, else the text read.
void keepOrRead(const QString &shown, const QString &edited, std::int32_t &field)
{
    if (edited != shown)
        field = toInt(edited);
}
void keepOrRead(const QString &shown, const QString &edited, double &field, double defaultValue)
{
    if (edited != shown)
        field = toFloat(edited, defaultValue);
}
// A number of the projection, read by the one rule of the coordinate
// dialogs (projectionRefusal has let it through).
void keepOrReadTyped(const QString &shown, const QString &edited, double &field, double defaultValue)
{
    // On a changed text, a blank or non-number gives defaultValue, for example 1 for the scale
    // factor K.
    if (edited == shown)
        return;
    double v = 0;
    if (platform::readNumberText(edited, v) == platform::TypedNumber::Number)
        field = v;
    else
        field = defaultValue;
}
void keepOrCut(const QString &shown, const QString &edited, QString &field)
{
    // A changed text is kept to at most 255 characters.
    if (edited != shown)
        field = edited.left(255);
}

} // namespace

const std::vector<KindButton> &kindButtons()
{
    static const std::vector<KindButton> buttons = {
        {"tbPoints", "Точки"},         {"tbLines", "Линии"},          {"tbPolygons", "Полигоны"},
        {"tbText", "Текст"},           {"tbSymbols", "Символы"},      {"tbImage", "Изображения"},
        {"tbBitmap", "Обозначения"},   {"tbNavigating", "Навигация"}, {"tbLineBizer", "Линия Безье"}};
    return buttons;
}

QString TableName(const TMapLayer &L)
{
    // The attribute table sits beside the layer file: the base name of FileName with ".Dbf" added.
    return mapdata::layerfiles::baseName(L.FileName) + QStringLiteral(".Dbf");
}

const std::vector<PenMode> &penModes()
{
    // Pen mode codes paired with their captions. Codes 2 and 3 are not in the list, so
    // penModeCaption returns an empty text for them, as it does for any code above 16.
    static const std::vector<PenMode> modes = {
        {0, "BLACKNESS"}, {1, "WHITENESS"}, {4, "сплошной"}, {5, "SRCPAINT"}, {6, "прозрачный"},
        {7, "SRCINVERT"}, {8, "SRCERASE"}, {9, "NOTSRCCOPY"}, {10, "NOTSRCERASE"}, {11, "MERGECOPY"},
        {12, "комбинированный"}, {13, "PATCOPY"}, {14, "PATPAINT"}, {15, "PATINVERT"}, {16, "DSTINVERT"}};
    return modes;
}

QString penModeCaption(int code)
{
    for (const PenMode &mode : penModes())
        if (mode.code == code)
            return QString::fromUtf8(mode.caption);
    return {};
}

int ProjectionIdIndex(const QString &id)
{
    return idIndex(geodesy::projectionChoices(), id);
}

int EllipsoidIdIndex(const QString &id)
{
    return idIndex(geodesy::ellipsoidChoices(), id);
}

Values Show(const TMapLayer &L, int catalogueEntries)
{
    Values v;
    v.EditName = L.Name;
    v.EditFileName = L.FileName;
    v.EditFontName = L.Font.FontName;
    v.EditFontSize = intText(L.Font.Size);
    // A null symbol shows as an empty edit; Save turns an emptied edit back into '\0'.
    v.EditSymbol = L.Font.TextSymbol.isNull() ? QString() : QString(L.Font.TextSymbol);
    v.EditFontColor = intText(L.Font.Color);
    v.EditFontScale = intText(L.Font.Scale);
    v.EditFontRotate = platform::floatToStr(L.Font.Rotate);
    v.cBoxFontBold = L.Font.TextStyle & 1;
    v.cBoxFontItalic = L.Font.TextStyle & 2;
    v.cBoxFontUnderline = L.Font.TextStyle & 4;
    v.EditBitmap = intText(L.PntBitmap);
    v.EditPenWidth = platform::floatToStr(L.PenWidth);
    v.EditPenColor = intText(L.PenColor);
    v.EditBrushColor = intText(L.BrushColor);
    // Stored values outside the track bars' ranges show clamped, so a Gamma of 300 shows at
    // GammaMax. Save writes the bar back only when it moved, so an untouched bar keeps the stored
    // 300.
    v.tbGamma = std::clamp(L.Gamma, 0, GammaMax);
    v.tbContrast = std::clamp(L.Contrast, 0, ContrastMax);
    v.cbViewPoints = L.ViewPoints;
    v.cbViewShadow = L.ViewShadow;
    v.cbForAllObjects = L.ForAllObjects;
    v.cbViewInScale = L.ViewInScale;
    v.EditScaleMin = intText(L.ScaleMin);
    v.EditScaleMax = intText(L.ScaleMax);
    v.cbFieldNameObject = L.FieldNameObject;
    v.cbFieldNameStreet = L.FieldNameStreet;
    v.cbFieldNameHouse = L.FieldNameHouse;
    // A type outside 1..9 shows as 0, and Save never writes 0 back.
    v.objType = L.ObjType >= 1 && L.ObjType <= 9 ? L.ObjType : 0;
    for (const TMapLabel &label : L.Labels)
        v.labelTicks.push_back(label.Visible);
    v.cbTransform = L.Transform;
    v.cbProject = ProjectionIdIndex(L.Projection);
    v.cbEllipsoid = EllipsoidIdIndex(L.Ellipsoid);
    v.cbLongitude = L.Longitude;
    v.cbLatitude = L.Latitude;
    v.edX = platform::floatToStr(L.Proj_X);
    v.edY = platform::floatToStr(L.Proj_Y);
    // A K of 0 shows as "1". Because Save compares against that shown "1", leaving it untouched
    // keeps the stored 0.
    v.edK = L.Proj_K == 0 ? QStringLiteral("1") : platform::floatToStr(L.Proj_K);
    v.cbGISProject = L.VykProject;
    // NumProject is 1-based while the list index is 0-based: NumProject 3 shows as index 2. A
    // number of 0, or one beyond the catalogue, shows as -1 (nothing chosen).
    v.cbNumProject = L.NumProject >= 1 && L.NumProject <= catalogueEntries ? L.NumProject - 1 : -1;
    v.cbGPS = L.GPS;
    v.cbDevice = L.Device;
    v.cbPIN = L.PIN;
    return v;
}

Saved Save(const Values &s, const Values &e, TMapLayer &L, const geodesy::TProjectCatalogue &catalogue,
           const QStringList &catalogueNames)
{
    Saved out;
    // Each text is compared with the text Show gave; an unchanged one leaves the layer's own value
    // in place.
    keepOrCut(s.EditName, e.EditName, L.Name);
    if (e.EditFileName != s.EditFileName)
        L.FileName = e.EditFileName;
    if (e.EditFontName != s.EditFontName)
        L.Font.FontName = e.EditFontName;
    keepOrRead(s.EditFontSize, e.EditFontSize, L.Font.Size);
    if (e.EditSymbol != s.EditSymbol)
        L.Font.TextSymbol = e.EditSymbol.isEmpty() ? QChar(u'\0') : e.EditSymbol.front();
    keepOrRead(s.EditFontColor, e.EditFontColor, L.Font.Color);
    keepOrRead(s.EditFontScale, e.EditFontScale, L.Font.Scale);
    keepOrRead(s.EditFontRotate, e.EditFontRotate, L.Font.Rotate, 0);
    // The three buttons own bits 1, 2 and 4; strike-out (8) stays.
    L.Font.TextStyle = static_cast<Byte>((L.Font.TextStyle & ~7) | (e.cBoxFontBold ? 1 : 0) |
                                         (e.cBoxFontItalic ? 2 : 0) | (e.cBoxFontUnderline ? 4 : 0));
    keepOrRead(s.EditBitmap, e.EditBitmap, L.PntBitmap);
    keepOrRead(s.EditPenWidth, e.EditPenWidth, L.PenWidth, 0);
    keepOrRead(s.EditPenColor, e.EditPenColor, L.PenColor);
    keepOrRead(s.EditBrushColor, e.EditBrushColor, L.BrushColor);
    if (e.tbGamma != s.tbGamma)
        L.Gamma = e.tbGamma;
    if (e.tbContrast != s.tbContrast)
        L.Contrast = e.tbContrast;
    // These three ticks are written every time, changed or not.
    L.ViewPoints = e.cbViewPoints;
    L.ViewShadow = e.cbViewShadow;
    L.ForAllObjects = e.cbForAllObjects;
    if (e.cbViewInScale != s.cbViewInScale)
        L.ScaleView = L.ViewInScale = e.cbViewInScale;
    keepOrRead(s.EditScaleMin, e.EditScaleMin, L.ScaleMin);
    keepOrRead(s.EditScaleMax, e.EditScaleMax, L.ScaleMax);
    keepOrCut(s.cbFieldNameObject, e.cbFieldNameObject, L.FieldNameObject);
    keepOrCut(s.cbFieldNameStreet, e.cbFieldNameStreet, L.FieldNameStreet);
    keepOrCut(s.cbFieldNameHouse, e.cbFieldNameHouse, L.FieldNameHouse);
    // The type changes only to a value from 1 to 9 that differs from the one shown.
    if (e.objType >= 1 && e.objType <= 9 && e.objType != s.objType)
        L.ObjType = static_cast<Byte>(e.objType);
    // Label ticks are applied by index, up to the shorter of the tick list and the layer's label
    // list.
    for (size_t i = 0; i < e.labelTicks.size() && i < L.Labels.size(); ++i)
        L.Labels[i].Visible = e.labelTicks[i];

    // Snapshots every projection field so that projectionChanged compares values. An edit that
    // writes back the same values reports no change.
    auto projection = [&L] {
        return std::make_tuple(L.Transform, L.VykProject, L.Projection, L.Ellipsoid, L.Longitude, L.Latitude,
                               L.Proj_X, L.Proj_Y, L.Proj_K, L.StrProject);
    };
    const auto before = projection();
    // The transform tick is written every time.
    L.Transform = e.cbTransform;
    // A projection or ellipsoid the lists do not hold shows nothing chosen;
    // only a choice of the user replaces the layer's id.
    if (e.cbProject >= 0 && e.cbProject != s.cbProject &&
        e.cbProject < static_cast<int>(geodesy::projectionChoices().size()))
        L.Projection = QString::fromLatin1(geodesy::projectionChoices()[static_cast<size_t>(e.cbProject)].Id);
    if (e.cbEllipsoid >= 0 && e.cbEllipsoid != s.cbEllipsoid &&
        e.cbEllipsoid < static_cast<int>(geodesy::ellipsoidChoices().size()))
        L.Ellipsoid = QString::fromLatin1(geodesy::ellipsoidChoices()[static_cast<size_t>(e.cbEllipsoid)].Id);
    // An angle typed anew is kept with a decimal point ("30,5" as 30.5).
    if (e.cbLongitude != s.cbLongitude)
        keepOrCut(s.cbLongitude, geodesy::definitionAngle(e.cbLongitude), L.Longitude);
    if (e.cbLatitude != s.cbLatitude)
        keepOrCut(s.cbLatitude, geodesy::definitionAngle(e.cbLatitude), L.Latitude);
    keepOrReadTyped(s.edX, e.edX, L.Proj_X, 0);
    keepOrReadTyped(s.edY, e.edY, L.Proj_Y, 0);
    keepOrReadTyped(s.edK, e.edK, L.Proj_K, 1);
    L.VykProject = e.cbGISProject;
    // The projection text comes from the catalogue only when the user chose
    // an entry; a text the project file brought stays otherwise.
    if (e.cbGISProject && e.cbNumProject >= 0 && e.cbNumProject != s.cbNumProject) {
        // The chosen 0-based list index goes back as the 1-based NumProject.
        L.NumProject = e.cbNumProject + 1;
        // A name the catalogue lacks, or an index beyond the name list, leaves StrProject empty.
        const int found = e.cbNumProject < catalogueNames.size()
                              ? geodesy::FindProjectionByName(catalogue, catalogueNames[e.cbNumProject])
                              : -1;
        L.StrProject = found >= 0 ? geodesy::BuildProjString(catalogue.Projects[static_cast<size_t>(found)])
                                  : QString();
    }
    out.projectionChanged = projection() != before;
    keepOrCut(s.cbGPS, e.cbGPS, L.GPS);
    keepOrCut(s.cbDevice, e.cbDevice, L.Device);
    keepOrCut(s.cbPIN, e.cbPIN, L.PIN);
    return out;
}

QString numbersRefusal(const Values &s, const Values &e)
{
    struct Number {
        const char *caption;
        const QString &shown, &edited;
        bool whole;
    };
    // Only texts that differ from the shown ones are checked, matching what Save reads.
    // Whole-number fields must fit in int, rotation and pen width may be any number, and the first
    // failure's reason is returned.
    const Number numbers[] = {
        {"Размер", s.EditFontSize, e.EditFontSize, true},        {"Цвет", s.EditFontColor, e.EditFontColor, true},
        {"Масштаб", s.EditFontScale, e.EditFontScale, true},     {"Поворот", s.EditFontRotate, e.EditFontRotate, false},
        {"Толщина, мм", s.EditPenWidth, e.EditPenWidth, false}, {"Цвет", s.EditPenColor, e.EditPenColor, true},
        {"Цвет", s.EditBrushColor, e.EditBrushColor, true},      {"Обозначение", s.EditBitmap, e.EditBitmap, true},
        {"Мин. масштаб 1:", s.EditScaleMin, e.EditScaleMin, true},
        {"Макс. масштаб 1:", s.EditScaleMax, e.EditScaleMax, true},
    };
    QString why;
    for (const Number &n : numbers) {
        if (n.edited == n.shown)
            continue;
        const QString caption = QString::fromUtf8(n.caption);
        int whole = 0;
        double v = 0;
        if (n.whole ? !platform::readWholeField(caption, n.edited, INT_MIN, INT_MAX, 0, whole, why)
                    : !platform::readNumberField(caption, n.edited, 0, v, why))
            return why;
    }
    return {};
}

QString projectionRefusal(const Values &e)
{
    // With the transform tick off, none of the projection fields are read, so nothing is refused.
    if (!e.cbTransform)
        return {};
    double v = 0;
    QString why;
    // Blanks read as 0, 0 and 1, the same defaults keepOrReadTyped uses in Save.
    if (!platform::readNumberField(QStringLiteral("См-ние X ="), e.edX, 0, v, why) ||
        !platform::readNumberField(QStringLiteral("См-ние Y ="), e.edY, 0, v, why) ||
        !platform::readNumberField(QStringLiteral("Масшт. k ="), e.edK, 1, v, why))
        return why;
    // The angles are checked after the numbers, longitude before latitude.
    if (QString a = geodesy::angleRefusal(QStringLiteral("Долгота"), e.cbLongitude); !a.isEmpty())
        return a;
    return geodesy::angleRefusal(QStringLiteral("Широта"), e.cbLatitude);
}

QString onTheFlyRefusal(const Values &s, const Values &e, const TMapLayer &layer,
                        const geodesy::TProjectCatalogue &catalogue, const QStringList &catalogueNames,
                        const QString &workDir)
{
    // The projection fields alone, saved as the dialog would save them.
    TMapLayer after;
    after.Transform = layer.Transform;
    after.VykProject = layer.VykProject;
    after.Projection = layer.Projection;
    after.Ellipsoid = layer.Ellipsoid;
    after.Longitude = layer.Longitude;
    after.Latitude = layer.Latitude;
    after.Proj_K = layer.Proj_K;
    after.Proj_X = layer.Proj_X;
    after.Proj_Y = layer.Proj_Y;
    after.StrProject = layer.StrProject;
    after.NumProject = layer.NumProject;
    // Save's result is not needed; it runs only so that `after` holds the projection as the dialog
    // would leave it.
    Save(s, e, after, catalogue, catalogueNames);
    const QString definition = layerProjectionDefinition(after);
    // Nothing is refused when the new definition is blank or equal to the layer's current one, so
    // an unchanged system always passes.
    if (definition.trimmed().isEmpty() || definition == layerProjectionDefinition(layer))
        return {};
    const QString outcome = QStringLiteral("Слой не может быть показан в этой проекции.");
    QString who = QStringLiteral("Система координат слоя");
    // When a catalogue entry is used without the transform, its record is checked first, and the
    // entry's name replaces the generic wording in later messages.
    if (after.VykProject && !after.Transform && e.cbNumProject >= 0 && e.cbNumProject < catalogueNames.size()) {
        const int found = geodesy::FindProjectionByName(catalogue, catalogueNames[e.cbNumProject]);
        if (found >= 0) {
            const geodesy::TGeoProjectRecord &record = catalogue.Projects[static_cast<size_t>(found)];
            if (QString why = geodesy::recordRefusal(record, outcome); !why.isEmpty())
                return why;
            who = QStringLiteral("Проекция \"") + record.Name.trimmed() + u'"';
        }
    }
    // A definition that definitionShortfall finds lacking is refused before any transform is
    // built.
    if (const QString shortfall = geodesy::definitionShortfall(definition); !shortfall.isEmpty())
        return who + QStringLiteral(" не может быть использована: ") + shortfall + QStringLiteral(". ") + outcome;
    // Builds a one-projection transform from the definition and the work folder; a successful
    // setUp means no refusal, otherwise its error message goes into the reason.
    geodesy::PointTransform t({geodesy::tkOneProjection, 0, 1, 0, 0, 1, 0, definition, {}, workDir});
    if (t.setUp())
        return {};
    return who + QStringLiteral(" не может быть использована: ") + t.error() + QStringLiteral(". ") + outcome;
}

} // namespace layerform

// Layer creation from the templates and opening of layer files.

#include "app/FTolvane.h"

#include "app/CommandErrors.h"
#include "app/HostHooks.h"
#include "mapdata/BinaryFile.h"
#include "mapdata/LayerFiles.h"
#include "mapdata/MapFunctions.h"
#include "mapdata/ShpRecords.h"
#include "mapdata/ui/ShowNotices.h"
#include "platform/Environment.h"
#include "platform/Paths.h"
#include "platform/TextCodec.h"

#include <QFileInfo>

#include <algorithm>

namespace {

// The template files of a kind: "Default" of the program folder, with the
// name below and ".shp", ".shx", ".dbf".
QString templateName(int kind)
{
    // Kinds with no case here give an empty name, and CreateLayerFromTemplate then returns false
    // before any dialog opens.
    switch (kind) {
    case 1: return QStringLiteral("point");
    case 3: return QStringLiteral("polyline");
    case 5: return QStringLiteral("polygon");
    case 8: return QStringLiteral("cosmetic");
    case 9: return QStringLiteral("navigating");
    case 10: return QStringLiteral("image");
    case 15: return QStringLiteral("in4");
    default: return {};
    }
}

using mapdata::layerfiles::TripleExts;

// One row of StandardLayers: the name shown for the layer, its file name, and the MapType and
// ObjType bytes that CreateStandardLayer copies onto the new TMapLayer.
struct StandardLayer {
    const char16_t *name;
    const char16_t *fileName;
    Byte mapType;
    Byte objType;
};

// The records of the standard cadastral layers, by choice 0 .. 14.
const StandardLayer StandardLayers[15] = {
    {u"кадастровые кварталы", u"VykBlock.Shp", 3, 3},
    {u"земельные участки", u"VykPolygons.Shp", 2, 3},
    {u"внутрихозяйственное устройство", u"VykPlan.Shp", 4, 3},
    {u"почвенная характеристика", u"VykAgro.Shp", 5, 3},
    {u"сервитуты", u"VykServ.Shp", 6, 3},
    {u"ограничения", u"VykLim.Shp", 7, 3},
    {u"аренда", u"VykLease.Shp", 9, 3},
    {u"граница населённых пунктов", u"Estarea.Shp", 10, 3},
    {u"оценочные зоны", u"Estzone.Shp", 11, 3},
    {u"почвенная характеристика", u"Estagro.Shp", 12, 3},
    {u"локальные факторы - точки", u"Estlocpnt.Shp", 13, 5},
    {u"локальные факторы - линии", u"Estlocline.Shp", 14, 2},
    {u"локальные факторы - полигоны", u"Estlocpoly.Shp", 15, 3},
    {u"кадастровые зоны", u"VykZone.Shp", 16, 3},
    {u"обменные файлы", u"VykIn4.Shp", 17, 3},
};

} // namespace

// ---------------------------------------------------------------------------
// Opening

bool TTolvane::OpenLayer(const QString &fileName, int index, bool newLayer)
{
    // The store reads the file first, then the messages are shown, so a failed read still has its
    // messages shown before false is returned.
    const bool read = MapImage->Store().OpenLayer(fileName, index, newLayer);
    // Through the window's messages: those of the first activation wait for
    // the map's picture.
    ShowMapMessages();
    return read;
}

// ---------------------------------------------------------------------------
// Creation

bool TTolvane::CreateLayerFromTemplate(int kind)
{
    TMapVyk &map = *MapImage;
    const QString templ = templateName(kind);
    if (templ.isEmpty())
        return false;
    // A copy of the window's SaveDialog request is changed, so SaveDialog itself keeps its
    // settings for its other users.
    platform::FileDialogRequest request = SaveDialog;
    request.kind = platform::FileDialogRequest::Save;
    request.title = QStringLiteral("Создание слоя");
    request.filter = QStringLiteral("Tolvane layer file (*.shp)|*.shp");
    request.defaultExt = QStringLiteral("shp");
    request.initialDir = map.Store().WorkDir();
    // The file name is emptied so the dialog offers no name left from an earlier use.
    request.fileName.clear();
    const platform::FileDialogAnswer answer = platform::answers().fileDialog(request);
    // A cancelled dialog, or one accepted with no file, creates nothing.
    if (!answer.accepted || answer.files.isEmpty())
        return false;

    // Only the extension ".shp" goes: a dot in the name typed or in a folder
    // is kept.
    const QString target = mapdata::layerfiles::chosenBase(answer.files.first());
    // For kind 5 the base is the program folder joined with Default\polygon, and each of the three
    // extensions of TripleExts is looked for on it.
    const QString templateBase = platform::joinPath(map.Store().ProgramDir(), QStringLiteral("Default\\") + templ);
    QString sources[3];
    for (int k = 0; k < 3; ++k)
        sources[k] = platform::findExistingPath(templateBase + QLatin1String(TripleExts[k]));
    // All three template files must be found before anything is copied, so a missing table file
    // leaves no partial layer on disk.
    if (std::any_of(std::begin(sources), std::end(sources), [](const QString &s) { return s.isEmpty(); })) {
        platform::showMessage(QStringLiteral("Не найден файл(ы) шаблона ") + platform::normalizePath(templateBase) +
                              QStringLiteral(".shp(shx,dbf)"));
        return false;
    }
    // The files of a layer of the project are not written over under it.
    if (map.Store().LayerOfSameFiles(target + QStringLiteral(".shp"), -1) >= 0) {
        platform::showMessage(QStringLiteral("Слой ") + target +
                              QStringLiteral(" открыт в проекте: выберите другое имя файла !"));
        return false;
    }
    // The user is asked before existing files of this name are replaced; a refusal ends here with
    // nothing copied.
    if (!mapdata::ui::mayReplaceLayerFiles(target))
        return false;
    // The files are copied in the order of TripleExts; a failed copy stops at once, and the files
    // copied before it stay in place.
    for (int k = 0; k < 3; ++k) {
        const QString to = platform::resolvePath(target + QLatin1String(TripleExts[k]));
        if (!mapdata::copyFileOverwrite(sources[k], to)) {
            platform::showMessage(QStringLiteral("Невозможно скопировать файл ") + sources[k] + QStringLiteral(" в ") +
                                  to + QStringLiteral(" !"));
            return false;
        }
    }
    // A code page file another table left under this name would make the
    // new table's texts read in its code page.
    if (!mapdata::copyTableCodePage(sources[2], target + QLatin1String(TripleExts[2]))) {
        platform::showMessage(QStringLiteral("Невозможно удалить файл ") + target + QStringLiteral(".cpg !"));
        return false;
    }

    // The copied .shp is opened as a new layer (index -1, newLayer true), then the layer list, the
    // active layer's row and the map are brought up to date.
    OpenLayer(target + QStringLiteral(".shp"), -1, true);
    RebuildLayerList(false);
    ShowActiveLayerRow(map.Store().Project().ActiveLayer);
    RedrawMap();
    return true;
}

// choice selects the row of StandardLayers; the unnamed int is not used. With append false no
// layer is added, but the list, the active row and the map are still refreshed.
void TTolvane::CreateStandardLayer(int choice, int, bool append)
{
    // Choices outside 0 .. 14 return before any change, which keeps the index inside the 15 rows
    // of the table.
    if (choice < 0 || choice > 14)
        return;
    TMapProject &project = MapImage->Store().Project();
    if (append) {
        const StandardLayer &s = StandardLayers[choice];
        // AppendNewLayer gives the new layer by reference; it is filled from the row, and Edited
        // starts false.
        TMapLayer &L = MapImage->Store().AppendNewLayer();
        L.Name = QString::fromUtf16(s.name);
        L.FileName = QString::fromUtf16(s.fileName);
        L.MapType = s.mapType;
        L.ObjType = s.objType;
        L.BrushColor = 0xFFFFFF;
        L.BrushType = 0;
        L.Edited = false;
        // Row 10, the points file Estlocpnt.Shp, is the only one given a symbol font, so its
        // points show as a character of that font.
        if (choice == 10) {
            L.Font.FontName = QStringLiteral("Wingdings");
            L.Font.TextSymbol = QChar(108);
            L.Font.Color = 255;
        }
    }
    // Choice 14, VykIn4.Shp, is the one row that skips StandardLayerCreated.
    if (choice != 14)
        StandardLayerCreated();
    RebuildLayerList(false);
    ShowActiveLayerRow(project.ActiveLayer);
    RedrawMap();
}

bool TTolvane::OpenLayerDialog()
{
    TMapVyk &map = *MapImage;
    platform::FileDialogRequest request = OpenDialog;
    // Several files may be chosen; each is checked and opened in turn.
    request.kind = platform::FileDialogRequest::OpenMultiple;
    request.title = QStringLiteral("Открыть слой Tolvane");
    request.filter = QStringLiteral("Tolvane Layers (*.shp)|*.shp");
    request.defaultExt = QStringLiteral("shp");
    request.initialDir = map.Store().WorkDir();
    request.fileName.clear();
    const platform::FileDialogAnswer answer = platform::answers().fileDialog(request);
    // A cancel returns false; an accepted dialog with no files also gives false, since the loop
    // never runs.
    if (!answer.accepted)
        return false;
    bool result = false;
    for (const QString &file : answer.files) {
        // The name is made relative to the working folder and resolved back against it only to
        // test that the file exists; the relative form is what goes to OpenLayer.
        const QString name = MapFunctions::RelativeFileName(file, map.Store().WorkDir());
        const QString path = platform::resolveIn(map.Store().WorkDir(), name);
        // Only names whose last three letters, trimmed and upper-cased, are SHP are opened: "
        // roads.shp " passes, "roads.dbf" is skipped.
        if (platform::fileExists(path) && platform::ansiUpperCase(name.trimmed()).right(3) == u"SHP")
            result = OpenLayer(name, -1, true);
    }
    // result holds the outcome of the last file opened, and false when no file passed the check.
    return result;
}

void TTolvane::mImportClick()
{
    // Into the layer LVLayer shows; without one there is nothing to import
    // into.
    const int layer = ShownLayerIndex();
    if (!ValidLayer(layer))
        return;
    // A layer that cannot take parcels is said before any file is chosen.
    if (const QString fault = MapImage->Store().In4ImportFault(layer); !fault.isEmpty()) {
        platform::messageDlg(fault, platform::MsgType::Error, platform::mbOK);
        return;
    }
    // A fresh request is used here, unlike the other dialogs, so no working folder from the
    // window's settings is given.
    platform::FileDialogRequest request;
    request.kind = platform::FileDialogRequest::OpenMultiple;
    request.title = QStringLiteral("Открыть слой");
    request.filter = QStringLiteral("All (*.in4;*.shp)|*.in4;*.shp|Ведорум (*.in4)|*.in4|ArcView (*.shp)|*.shp");
    request.defaultExt = QStringLiteral("in4");
    const platform::FileDialogAnswer answer = platform::answers().fileDialog(request);
    if (answer.accepted)
        app::runCommand([&] { MapImage->ImportLayers(layer, answer.files); });
    // The zoom to all and the switch to the select tool come even when the dialog was cancelled.
    MapImage->ZoomAll();
    TbSelectObjectClick();
}

// ---------------------------------------------------------------------------
// Commands

void TTolvane::nNewLayerPointClick() { CreateLayerFromTemplate(1); }
void TTolvane::nNewLayerPolylineClick() { CreateLayerFromTemplate(3); }
void TTolvane::nNewLayerPoligonClick() { CreateLayerFromTemplate(5); }
void TTolvane::In41Click() { CreateLayerFromTemplate(15); }
void TTolvane::nNewLayerImageClick() { CreateLayerFromTemplate(10); }
// N84Click and N18Click both create a layer from the template of kind 8.
void TTolvane::N84Click() { CreateLayerFromTemplate(8); }
void TTolvane::N18Click() { CreateLayerFromTemplate(8); }
void TTolvane::mCreateLayerNavClick() { CreateLayerFromTemplate(9); }
// Each standard layer command passes the place of its row in StandardLayers, with append true; the
// middle argument goes unused.
void TTolvane::nNewLayerBlockClick() { CreateStandardLayer(0, 0, true); }
void TTolvane::nNewLayerLandClick() { CreateStandardLayer(1, 0, true); }
void TTolvane::nNewLayerPlanClick() { CreateStandardLayer(2, 0, true); }
void TTolvane::nNewLayerAgroClick() { CreateStandardLayer(3, 0, true); }
void TTolvane::nNewLayerServClick() { CreateStandardLayer(4, 0, true); }
void TTolvane::nNewLayerLimClick() { CreateStandardLayer(5, 0, true); }
void TTolvane::nNewLayerLeaseClick() { CreateStandardLayer(6, 0, true); }
void TTolvane::nNewLayerEstimateClick() { CreateStandardLayer(7, 0, true); }
void TTolvane::nNewLayerEstZoneClick() { CreateStandardLayer(8, 0, true); }
void TTolvane::nNewLayerEstAgroClick() { CreateStandardLayer(9, 0, true); }
void TTolvane::nNewLayerEstPointClick() { CreateStandardLayer(10, 0, true); }
void TTolvane::nNewLayerEstLineClick() { CreateStandardLayer(11, 0, true); }
void TTolvane::nNewLayerEstPolyClick() { CreateStandardLayer(12, 0, true); }
void TTolvane::nNewLayerZoneClick() { CreateStandardLayer(13, 0, true); }
void TTolvane::mCreateLayerIn4Click() { CreateStandardLayer(14, 0, true); }

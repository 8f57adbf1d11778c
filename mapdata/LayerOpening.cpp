// Opening a layer of the project: a new layer's defaults, the files read
// through OpenLayerFiles, the snapshots taken and what opening found left
// for the window to show. Nothing here needs a window: the map window and
// a program that draws a project without one open layers alike.

#include "mapdata/MapDataCore.h"

#include "mapdata/MapFunctions.h"
#include "platform/Environment.h"
#include "platform/Paths.h"
#include "platform/TextCodec.h"

#include <optional>

namespace {

// File operations that change nothing: what recovery would do is only
// looked at.
class IdleFileOps : public mapdata::FileOps {
public:
    bool writeFile(const QString &, const QByteArray &) override { return true; }
    bool writeAt(const QString &, qint64, const QByteArray &) override { return true; }
    bool writeInPlace(const QString &, qint64, const QByteArray &) override { return true; }
    bool truncate(const QString &, qint64) override { return true; }
    bool truncateInPlace(const QString &, qint64) override { return true; }
    bool copyFile(const QString &, const QString &) override { return true; }
    bool renameFile(const QString &, const QString &) override { return true; }
    bool linkFile(const QString &, const QString &) override { return true; }
    bool removeFile(const QString &) override { return true; }
};

// A colour of the colour tables, drawn at random.
int randomPaletteColor()
{
    return MapFunctions::PaletteColor(platform::randomInt(9), platform::randomInt(1000));
}

} // namespace

TMapLayer &MapDataCore::AppendNewLayer()
{
    TMapProject &project = FProject;
    const int index = static_cast<int>(project.Layers.size());
    TMapLayer &L = project.Layers.emplace_back();
    project.ActiveLayer = index;
    L.Number = index;
    L.PenColor = 0;
    L.PenStyle = 1;
    L.PenWidth = 0.01;
    L.PenMode = 4;
    L.PntBitmap = 0;
    L.TypeLegend = 0;
    L.Gamma = 0;
    L.Contrast = 0;
    L.Font.FontName = QStringLiteral("Arial CYR");
    L.Font.Size = 12;
    L.Visible = true;
    L.Snap = true;
    L.ForAllObjects = true;
    L.ViewShadow = false;
    return L;
}

bool MapDataCore::OpenLayer(const QString &fileName, int index, bool newLayer)
{
    TMapProject &project = FProject;
    const QString name = MapFunctions::RelativeFileName(fileName, FWorkDir);

    // The same files under a second layer would be two object tables and
    // two journals over one set of files: the first save through one would
    // leave the other's edits unsavable.
    if (const int other = LayerOfSameFiles(name, newLayer ? -1 : index); other >= 0) {
        const QString otherName = project.Layers[static_cast<size_t>(other)].Name.trimmed();
        if (newLayer) {
            FNotices.plain(QStringLiteral("Слой ") + name + QStringLiteral(" уже открыт в проекте как «") + otherName +
                           QStringLiteral("»: одни и те же файлы не открываются вторым слоем !"));
            return false;
        }
        if (validLayer(index)) {
            TMapLayer &L = project.Layers[static_cast<size_t>(index)];
            L.SameFilesAsOther = true;
            L.ReadOnly = true;
            L.Objects.clear();
            L.Blocks.clear();
            FNotices.plain(QStringLiteral("Слой «") + L.Name.trimmed() + QStringLiteral("» (") + name +
                           QStringLiteral(") не открыт: его файлы уже открыты в проекте как слой «") + otherName +
                           QStringLiteral("». Изменяйте их через тот слой; этот слой остаётся в проекте как был."));
        }
        return false;
    }
    if (newLayer) {
        index = static_cast<int>(project.Layers.size());
        TMapLayer &L = AppendNewLayer();
        // Only the file name loses its extension: a dot in a folder is kept.
        L.FileName = platform::changeFileExt(name.trimmed(), u".Shp");
        L.Name = platform::ansiLowerCase(platform::extractFileName(L.FileName));
        L.MapType = mtShapeLayer;
        L.ObjType = otPolylines;
        L.BrushColor = randomPaletteColor();
        L.BrushType = 1;
        L.Edited = true;
    }
    if (!validLayer(index))
        return false;

    // A save that a stopped run left half done is put right first; a program
    // that only reads says so and reads the files as they are.
    QStringList messages;
    SaveRecovery recovered;
    if (FReadOnlyFiles) {
        IdleFileOps idle;
        const SaveRecovery found = recoverLayerSave(name, idle);
        messages << found.messages;
        if (found.acted)
            messages << QStringLiteral("Сохранение слоя ") + name +
                            QStringLiteral(" было прервано: слой прочитан как есть, без восстановления !");
    } else {
        recovered = recoverLayerSave(name, fileOps());
        const SaveRecovery &recovery = recovered;
        // The journal's entries of the layer are in its files now.
        if (recovery.completed)
            FSavedAtOpen.insert(index);
        messages << recovery.messages;
        if (!recovery.ok)
            messages << QStringLiteral("Невозможно завершить прерванное сохранение слоя ") + name +
                            QStringLiteral(" !");
    }
    TMapLayer &L = project.Layers[static_cast<size_t>(index)];
    if (L.MapType != mtShapeLayer && L.MapType != mtTextLayer) {
        for (const QString &message : messages)
            FNotices.plain(message);
        return false;
    }

    TLayerCheck check = OpenLayerFiles(index);
    // Snapshots left by a run that ended abnormally hold its last save: the
    // newest whole set stays the layer's when that run's changes were never
    // saved, a set a stopped "Нет" was putting back is put back (and the
    // files read again); the others go.
    std::optional<StaleSnapshots> stale;
    QString unsaved;
    if (check.Found && !FReadOnlyFiles) {
        // A save completed just now through its snapshots: the files are its
        // saved state, and the snapshots the stopped run left (older for the
        // table) go.
        stale = recovered.snapshotsFollow ? StaleSnapshots::None : AdoptStaleSnapshots(index, unsaved);
        if (*stale == StaleSnapshots::PutBack) {
            check = OpenLayerFiles(index);
            FSavedAtOpen.insert(index);
        }
    }
    if (check.Read && newLayer) {
        switch (check.ShapeType) {
        case shp::stText:
            L.MapType = mtTextLayer;
            break;
        case shp::stPoint:
        case shp::stPointZ:
        case shp::stPointM:
            if (L.ObjType != otSymbols && L.ObjType != otBitmaps)
                L.ObjType = otSymbols;
            L.ViewPoints = true;
            L.BrushType = 0;
            L.Font.FontName = QStringLiteral("Wingdings");
            L.Font.TextSymbol = QChar(108);
            L.Font.Color = randomPaletteColor();
            break;
        case shp::stPolyline:
        case shp::stPolylineZ:
        case shp::stPolylineM:
            L.ObjType = otPolylines;
            L.PenColor = randomPaletteColor();
            break;
        case shp::stPolygon:
        case shp::stPolygonZ:
        case shp::stPolygonM:
            L.ObjType = otPolygons;
            break;
        case shp::stRaster:
            L.ObjType = otImages;
            break;
        default:
            break;
        }
    }
    // Damaged files or a table that does not fit the objects are read, never
    // written.
    L.ReadOnly = check.readOnly() || FReadOnlyFiles;
    messages << layerCheckMessages(check, name);
    // The records that damage hides were named here: the redraws that leave
    // them out say nothing more of the file while it stays as it is.
    if (check.RecordsOutside)
        FReadFaults.toldWhole(check.ShpPath);
    // A projection the library refuses leaves the layer in its own units.
    if (const QString definition = layerProjectionDefinition(L);
        check.Read && !definition.isEmpty() && FProjectionLibrary && !FProjectionLibrary->setUp(definition, FWorkDir)) {
        const QString why = FProjectionLibrary->lastError();
        messages << QStringLiteral("Неверная проекция слоя ") + name + QStringLiteral(": ") +
                        definition.trimmed() + (why.isEmpty() ? QString() : QStringLiteral(" (") + why + u')') +
                        QStringLiteral(". Слой показан без проекции !");
    }
    if (!unsaved.isEmpty())
        messages << unsaved;
    if (stale == StaleSnapshots::Unsettled) {
        // Files of two states and no whole set to put them right: all is
        // kept as it is for the user to look at, and nothing is written.
        L.ReadOnly = true;
    } else if (stale) {
        RemoveStaleSnapshots(index);
        // Without snapshots of its own the layer could not be put back, so
        // it is not written.
        if (*stale != StaleSnapshots::Adopted && !BackupLayer(index, true)) {
            L.ReadOnly = true;
            messages << snapshotFailureMessage(name);
        }
    }
    if (!recovered.followedPatch.isEmpty() && stale && *stale != StaleSnapshots::Unsettled && !L.ReadOnly)
        fileOps().removeFile(recovered.followedPatch);
    if (!check.Read)
        messages << layerOpenFailureMessage(check, name);
    for (const QString &message : messages)
        FNotices.plain(message);
    return check.Read;
}

#include "mapdata/MapDataCore.h"

#include "mapdata/LayerFiles.h"
#include "mapdata/MapFunctions.h"
#include "mapdata/ShpRecords.h"
#include "platform/Paths.h"
#include "platform/db/Table.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <array>
#include <map>

namespace {

struct SnapshotFile {
    const char *ext;
    QString TMapLayer::*name;
};

using mapdata::layerfiles::SnapshotExts;
const std::array<SnapshotFile, SnapshotExts.size()> snapshotFiles = {{
    {SnapshotExts[0], &TMapLayer::BackupShp},
    {SnapshotExts[1], &TMapLayer::BackupShx},
    {SnapshotExts[2], &TMapLayer::BackupDbf},
    {SnapshotExts[3], &TMapLayer::BackupLbl},
    {SnapshotExts[4], &TMapLayer::BackupShl},
    {SnapshotExts[5], &TMapLayer::BackupDfn},
    {SnapshotExts[6], &TMapLayer::BackupDbt},
}};
static_assert(SnapshotExts.size() <= 8, "TMapLayer::SnapshotsAbsent holds a bit per file");

// The file of snapshot k of a layer as found on disk; empty when there is none.
QString existingFileOf(const QString &base, std::size_t k)
{
    const QString found = platform::findExistingPath(base + u'.' + QLatin1String(snapshotFiles[k].ext));
    return !found.isEmpty() && QFileInfo(found).isFile() ? found : QString();
}

} // namespace

QString MapDataCore::snapshotBase(const TMapLayer &layer) const
{
    const QString name = platform::resolveIn(FWorkDir, MapFunctions::RelativeFileName(layer.FileName, FWorkDir));
    // As for the file names of a layer: only the file name part loses its
    // extension.
    return platform::changeFileExt(name.trimmed(), u"");
}

bool MapDataCore::BackupLayer(int layer, bool makeNames)
{
    if (!validLayer(layer))
        return false;
    bool all = true;
    TMapLayer &L = FProject.Layers[static_cast<size_t>(layer)];
    const QString base = snapshotBase(L);
    if (makeNames)
        L.SnapshotsStale = 0;
    for (std::size_t k = 0; k < snapshotFiles.size(); ++k) {
        const SnapshotFile &f = snapshotFiles[k];
        const QString ext = QLatin1String(f.ext);
        if (makeNames)
            L.*f.name = MapFunctions::FreeNumberedName(base, ext);
        // A file without a snapshot name is not looked for (the layer was
        // closed); files that do not exist are skipped, one by one, without
        // a message.
        const QString snapshotName = L.*f.name;
        if (snapshotName.isEmpty())
            continue;
        const std::uint8_t bit = std::uint8_t(1u << k);
        const QString source = existingFileOf(base, k);
        const QString snapshot = platform::resolvePath(snapshotName);
        if (source.isEmpty()) {
            // What is not there now is what putting back returns to.
            L.SnapshotsAbsent |= bit;
            L.SnapshotsStale &= std::uint8_t(~bit);
            L.SnapshotStamps[k] = {};
            if (!makeNames)
                mapdata::deleteFileIfExists(snapshot);
            continue;
        }
        L.SnapshotsAbsent &= std::uint8_t(~bit);
        // A save refreshes every layer's snapshots: files no edit touched
        // are not read again (their stamp holds), nor copied again when
        // their bytes are the snapshot's.
        const bool fresh = !makeNames && !(L.SnapshotsStale & bit) && QFileInfo::exists(snapshot);
        if (fresh && mapdata::fileStampHolds(L.SnapshotStamps[k], source))
            continue;
        const TFileStamp stamp = mapdata::fileStamp(source);
        if ((fresh && mapdata::sameFileBytes(source, snapshot)) || mapdata::copyFileOverwrite(source, snapshot)) {
            L.SnapshotsStale &= std::uint8_t(~bit);
            L.SnapshotStamps[k] = stamp;
            continue;
        }
        all = false;
        L.SnapshotStamps[k] = {};
        if (makeNames)
            continue; // the layer opens read-only, and says why
        // The snapshot holds an older state than the saved file: it is
        // never put back over it.
        L.SnapshotsStale |= bit;
        FNotices.error(QStringLiteral("Невозможно записать копию сохранённого файла ") + source +
                       QStringLiteral(" (") + snapshot +
                       QStringLiteral("): файл сохранён, но закрытие без сохранения не вернёт его к этому "
                                      "сохранению !"));
    }
    return all;
}

void MapDataCore::KeepSavedState()
{
    for (int layer = 0; layer < static_cast<int>(FProject.Layers.size()); ++layer) {
        const TMapLayer &L = FProject.Layers[static_cast<size_t>(layer)];
        if (!(L.ObjectsAppended || L.ObjectsModified || L.ObjectsDeleted))
            BackupLayer(layer, false);
    }
}

void MapDataCore::RemoveStaleSnapshots(int layer)
{
    if (!validLayer(layer))
        return;
    const QString base = snapshotBase(FProject.Layers[static_cast<size_t>(layer)]);
    const QFileInfo baseInfo(platform::resolvePath(base));
    const QDir folder = baseInfo.absoluteDir();
    const QString stem = baseInfo.fileName();
    // The snapshots of the project's layers are in use.
    QStringList inUse;
    for (const TMapLayer &L : FProject.Layers)
        for (const SnapshotFile &f : snapshotFiles)
            if (const QString found = platform::findExistingPath(L.*f.name); !found.isEmpty())
                inUse << QFileInfo(found).absoluteFilePath();
    // base + "." + Shp, Shx, Dbf or Lbl + "." + three digits or more, in any case.
    QStringList exts;
    for (const SnapshotFile &f : snapshotFiles)
        exts << QLatin1String(f.ext);
    const QRegularExpression name(QStringLiteral("^") + QRegularExpression::escape(stem) + QStringLiteral("\\.(") +
                                      exts.join(u'|') + QStringLiteral(")\\.[0-9]{3,}$"),
                                  QRegularExpression::CaseInsensitiveOption);
    for (const QFileInfo &file : folder.entryInfoList(QDir::Files | QDir::Hidden)) {
        if (!name.match(file.fileName()).hasMatch() || inUse.contains(file.absoluteFilePath()))
            continue;
        mapdata::deleteFileIfExists(file.absoluteFilePath());
    }
}

namespace {

// The stale snapshot files of a layer, by number ("001") and file kind k.
using SnapshotSets = std::map<QString, std::array<QString, SnapshotExts.size()>>;

SnapshotSets staleSnapshotSets(const QString &base, const QStringList &inUse)
{
    SnapshotSets sets;
    const QFileInfo baseInfo(platform::resolvePath(base));
    const QDir folder = baseInfo.absoluteDir();
    QStringList exts;
    for (const SnapshotFile &f : snapshotFiles)
        exts << QLatin1String(f.ext);
    const QRegularExpression name(QStringLiteral("^") + QRegularExpression::escape(baseInfo.fileName()) +
                                      QStringLiteral("\\.(") + exts.join(u'|') + QStringLiteral(")\\.([0-9]{3,})$"),
                                  QRegularExpression::CaseInsensitiveOption);
    for (const QFileInfo &file : folder.entryInfoList(QDir::Files | QDir::Hidden)) {
        const QRegularExpressionMatch m = name.match(file.fileName());
        if (!m.hasMatch() || inUse.contains(file.absoluteFilePath()))
            continue;
        for (std::size_t k = 0; k < snapshotFiles.size(); ++k)
            if (m.captured(1).compare(QLatin1String(snapshotFiles[k].ext), Qt::CaseInsensitive) == 0)
                sets[m.captured(2)][k] = file.absoluteFilePath();
    }
    return sets;
}

// The record count of a dBase table's header (-1 when it has none).
qint64 headerRows(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray head = f.read(8);
    if (head.size() < 8)
        return -1;
    return qint64(quint8(head[4])) | qint64(quint8(head[5])) << 8 | qint64(quint8(head[6])) << 16 |
           qint64(quint8(head[7])) << 24;
}

} // namespace

bool MapDataCore::AdoptStaleSnapshots(int layer, QString &message)
{
    message.clear();
    if (!validLayer(layer))
        return false;
    TMapLayer &L = FProject.Layers[static_cast<size_t>(layer)];
    const QString base = snapshotBase(L);
    QStringList inUse;
    for (const TMapLayer &other : FProject.Layers)
        for (const SnapshotFile &f : snapshotFiles)
            if (const QString found = platform::findExistingPath(other.*f.name); !found.isEmpty())
                inUse << QFileInfo(found).absoluteFilePath();
    // The newest set with the shapes, their index and (for a layer with a
    // table) the table.
    constexpr std::size_t shp = 0, shx = 1, dbf = 2;
    const bool hasTable = !existingFileOf(base, dbf).isEmpty();
    const SnapshotSets sets = staleSnapshotSets(base, inUse);
    const std::array<QString, SnapshotExts.size()> *newest = nullptr;
    QDateTime newestTime;
    for (const auto &[number, files] : sets) {
        if (files[shp].isEmpty() || files[shx].isEmpty() || (hasTable && files[dbf].isEmpty()))
            continue;
        const QDateTime t = QFileInfo(files[shp]).lastModified();
        if (!newest || t > newestTime)
            newest = &files, newestTime = t;
    }
    if (!newest)
        return false;
    bool differs = false;
    for (std::size_t k = 0; k < snapshotFiles.size() && !differs; ++k) {
        const QString file = existingFileOf(base, k);
        if (!(*newest)[k].isEmpty())
            differs = file.isEmpty() || !mapdata::sameFileBytes(file, (*newest)[k]);
        else
            differs = k >= mapdata::layerfiles::FirstMadeByEdits && !file.isEmpty();
    }
    if (!differs)
        return false;
    const QString name = L.FileName.trimmed();
    // A set whose index and table disagree was being written when the run
    // stopped: it is no saved state to put back.
    const qint64 shapes = (QFileInfo((*newest)[shx]).size() - shp::FileHeaderSize) / 8;
    if (hasTable && headerRows((*newest)[dbf]) != shapes) {
        message = QStringLiteral("Слой ") + name +
                  QStringLiteral(": найдены изменения, не сохранённые при прошлом запуске программы (он завершился "
                                 "аварийно), но копия последнего сохранения слоя неполна. Изменения оставлены в слое.");
        return false;
    }
    L.SnapshotsAbsent = 0;
    L.SnapshotsStale = 0;
    L.SnapshotStamps = {};
    const QString number = QFileInfo((*newest)[shp]).suffix();
    for (std::size_t k = 0; k < snapshotFiles.size(); ++k) {
        const SnapshotFile &f = snapshotFiles[k];
        if ((*newest)[k].isEmpty()) {
            // Not there at the last save: putting back removes a file made since.
            L.*f.name = base + u'.' + QLatin1String(f.ext) + u'.' + number;
            L.SnapshotsAbsent |= std::uint8_t(1u << k);
        } else {
            L.*f.name = (*newest)[k];
        }
    }
    message = QStringLiteral("Слой ") + name +
              QStringLiteral(": найдены изменения, не сохранённые при прошлом запуске программы (он завершился "
                             "аварийно). Они оставлены в слое: сохранение проекта сохранит их, закрытие без "
                             "сохранения вернёт слой к последнему сохранению.");
    return true;
}

void MapDataCore::RestoreLayerBackup(int layer, bool keep)
{
    if (!validLayer(layer))
        return;
    TMapLayer &L = FProject.Layers[static_cast<size_t>(layer)];
    // The layer closes with its project: its files are let go.
    ReleaseLayerFiles(layer);
    const QString base = snapshotBase(L);
    // Every file is put back before any snapshot goes: a run stopped in
    // between leaves the whole set, which the next run finds and offers to
    // put back (AdoptStaleSnapshots), never a layer half put back for good.
    std::array<QString, SnapshotExts.size()> done;
    for (std::size_t k = 0; k < snapshotFiles.size(); ++k) {
        const SnapshotFile &f = snapshotFiles[k];
        const QString snapshotName = L.*f.name;
        if (snapshotName.isEmpty())
            continue;
        if (k >= mapdata::layerfiles::FirstMadeByEdits && (L.SnapshotsAbsent & (1u << k))) {
            // Made by an edit since the last save: it goes.
            if (!keep)
                if (const QString file = existingFileOf(base, k); !file.isEmpty())
                    mapdata::deleteFileIfExists(file);
            (L.*f.name).clear();
            continue;
        }
        const QString snapshot = platform::findExistingPath(snapshotName);
        if (snapshot.isEmpty() || !QFileInfo(snapshot).isFile()) {
            (L.*f.name).clear();
            continue;
        }
        bool restored = true;
        if (!keep && (L.SnapshotsStale & (1u << k))) {
            // Older than the last save: the file stays as it is.
            if (const QString file = existingFileOf(base, k); !file.isEmpty())
                FNotices.error(QStringLiteral("Файл ") + file +
                               QStringLiteral(" не возвращён к последнему сохранению: копию его сохранённого "
                                              "состояния записать не удалось !"));
        } else if (!keep) {
            const QString file = existingFileOf(base, k);
            if (!file.isEmpty() && !mapdata::fileStampHolds(L.SnapshotStamps[k], file) &&
                !mapdata::sameFileBytes(file, snapshot)) {
                // The current file waits under file + "~" while the snapshot
                // is copied over it.
                const QString aside = file + u'~';
                mapdata::copyFileOverwrite(file, aside);
                restored = mapdata::copyFileOverwrite(snapshot, file);
                mapdata::deleteFileIfExists(aside);
            }
        }
        // A snapshot that could not be put back is kept: it holds the last
        // saved state of the file.
        if (restored)
            done[k] = snapshot;
    }
    for (std::size_t k = 0; k < snapshotFiles.size(); ++k) {
        if (done[k].isEmpty())
            continue;
        mapdata::deleteFileIfExists(done[k]);
        // The layer is closed: a save of what stays of it in the program
        // takes no snapshot of files it no longer stands for.
        (L.*snapshotFiles[k].name).clear();
    }
    L.SnapshotsAbsent = 0;
    L.SnapshotsStale = 0;
    L.SnapshotStamps = {};
}

bool MapDataCore::NoteTableRows(int layer)
{
    if (!validLayer(layer))
        return false;
    TMapLayer &L = FProject.Layers[static_cast<size_t>(layer)];
    constexpr std::size_t dbf = 2;
    // Only a layer a save rewrites, and one without changes of its objects
    // (the save of such a layer looks at every row itself).
    if (L.ObjectsAppended || L.ObjectsModified || L.ObjectsDeleted || L.BackupDbf.isEmpty() ||
        (L.MapType != 0 && L.MapType != mtShapeLayer && L.MapType != mtTextLayer))
        return false;
    // A table that stands as its snapshot was taken from is read no further.
    const QString file = existingFileOf(snapshotBase(L), dbf);
    if (file.isEmpty() || (!(L.SnapshotsStale & (1u << dbf)) && mapdata::fileStampHolds(L.SnapshotStamps[dbf], file)))
        return false;
    bool outOfStep = false;
    try {
        platform::db::Table table;
        table.setDatabaseName(FWorkDir);
        table.setTableName(file);
        table.open();
        const int rows = table.recordCount();
        outOfStep = static_cast<size_t>(rows) != L.Objects.size();
        for (int r = 1; !outOfStep && r <= rows; ++r)
            outOfStep = table.isDeletedAt(r);
    } catch (const platform::db::DbError &) {
        return false; // the save says what is wrong with the table
    }
    if (outOfStep)
        L.ObjectsDeleted = true;
    return outOfStep;
}

bool MapDataCore::LayerChangedSinceSave(int layer) const
{
    if (!validLayer(layer))
        return false;
    const TMapLayer &L = FProject.Layers[static_cast<size_t>(layer)];
    if (L.ObjectsAppended || L.ObjectsModified || L.ObjectsDeleted)
        return true;
    const QString base = snapshotBase(L);
    for (std::size_t k = 0; k < snapshotFiles.size(); ++k) {
        const QString snapshotName = L.*snapshotFiles[k].name;
        if (snapshotName.isEmpty())
            continue;
        const QString file = existingFileOf(base, k);
        if (L.SnapshotsAbsent & (1u << k)) {
            if (!file.isEmpty())
                return true;
            continue;
        }
        // A snapshot older than the last save cannot tell.
        if (L.SnapshotsStale & (1u << k))
            return true;
        const QString snapshot = platform::findExistingPath(snapshotName);
        if (snapshot.isEmpty())
            continue;
        if (file.isEmpty() ||
            (!mapdata::fileStampHolds(L.SnapshotStamps[k], file) && !mapdata::sameFileBytes(file, snapshot)))
            return true;
    }
    return false;
}

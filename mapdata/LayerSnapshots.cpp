// The snapshots of a layer's files: the last saved state, which closing
// without saving ("Нет") puts back.
//
// A snapshot is taken as a second name of the file (a hard link) where the
// file system allows it, else as a copy: taking one costs nothing, and every
// writer of a layer file gives the file one of its own before it writes
// (mapdata::FileOps, platform::unshareFile), so that the snapshot keeps the
// saved bytes. A set of snapshots ("roads.Shp.001", "roads.Shx.001" ...) is
// written and put back as a whole: its marker ("roads.Set.001") says, before
// any file of the set is touched, what is under way (the set being taken,
// put back or dropped), and that it is whole once it is. A run stopped at
// any step leaves the next one enough to finish: a set being taken is not
// the saved state (the layer's files are), a set being put back is put back
// whole, and a set whose files disagree is never adopted, nor dropped while
// the layer's own files disagree.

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
#include <optional>

namespace {

struct SnapshotFile {
    const char *ext;
    QString TMapLayer::*name;
};

using mapdata::layerfiles::SnapshotExts;
constexpr std::size_t SnapshotKinds = SnapshotExts.size();
const std::array<SnapshotFile, SnapshotKinds> snapshotFiles = {{
    {SnapshotExts[0], &TMapLayer::BackupShp},
    {SnapshotExts[1], &TMapLayer::BackupShx},
    {SnapshotExts[2], &TMapLayer::BackupDbf},
    {SnapshotExts[3], &TMapLayer::BackupLbl},
    {SnapshotExts[4], &TMapLayer::BackupShl},
    {SnapshotExts[5], &TMapLayer::BackupDfn},
    {SnapshotExts[6], &TMapLayer::BackupDbt},
    {SnapshotExts[7], &TMapLayer::BackupPrj},
}};
static_assert(SnapshotKinds <= 8, "TMapLayer::SnapshotsAbsent holds a bit per file");
// The marker of a set: base + ".Set." + the set's number.
constexpr char SetExt[] = "Set";
constexpr std::size_t shpKind = 0, shxKind = 1, dbfKind = 2;

// The file of snapshot k of a layer as found on disk; empty when there is none.
QString existingFileOf(const QString &base, std::size_t k)
{
    const QString found = platform::findExistingPath(base + u'.' + QLatin1String(snapshotFiles[k].ext));
    return !found.isEmpty() && QFileInfo(found).isFile() ? found : QString();
}

// ---- the set's marker

enum class SetState { Missing, Foreign, Taking, Whole, PuttingBack, Dropping };

struct SetMarker {
    SetState state = SetState::Missing;
    // Per kind: the snapshot's file name beside the layer (empty: the set
    // has no such file: the file was not there), and its size when whole.
    std::array<QString, SnapshotKinds> names;
    std::array<qint64, SnapshotKinds> sizes{};
    // The kinds the set covers (bit k): every kind for a marker that lists
    // them; an older version's marker, which does not, covers the kinds it
    // knew (a kind past them is no part of such a set).
    std::uint32_t covered = (1u << mapdata::layerfiles::OlderSnapshotKinds) - 1;
};

const char *stateWord(SetState s)
{
    switch (s) {
    case SetState::Taking:
        return "taking";
    case SetState::Whole:
        return "whole";
    case SetState::PuttingBack:
        return "putting back";
    case SetState::Dropping:
        return "dropping";
    default:
        return "";
    }
}

// The kinds of files a layer's set covers: those it has names for (one
// adopted from an older version's set has none for the kinds that version
// did not know).
std::uint32_t coveredKinds(const std::array<QString, SnapshotKinds> &names)
{
    std::uint32_t covered = 0;
    for (std::size_t k = 0; k < SnapshotKinds; ++k)
        if (!names[k].isEmpty())
            covered |= 1u << k;
    return covered;
}

QByteArray setMarkerText(SetState state, const std::array<QString, SnapshotKinds> &names,
                         const std::array<qint64, SnapshotKinds> &sizes, std::uint32_t covered)
{
    QByteArray text = "TOLVANE LAYER SNAPSHOT\nstate\t";
    text += stateWord(state);
    text += "\nkinds\t";
    bool first = true;
    for (std::size_t k = 0; k < SnapshotKinds; ++k)
        if (covered & (1u << k)) {
            text += (first ? "" : " ") + QByteArray(snapshotFiles[k].ext);
            first = false;
        }
    text += '\n';
    for (std::size_t k = 0; k < SnapshotKinds; ++k) {
        if (names[k].isEmpty())
            continue;
        text += "file\t" + QByteArray(snapshotFiles[k].ext) + '\t' + platform::extractFileName(names[k]).toUtf8() + '\t' +
                QByteArray::number(sizes[k]) + '\n';
    }
    text += "end\n";
    return text;
}

SetMarker readSetMarker(const QString &path)
{
    SetMarker m;
    QFile f(path);
    if (path.isEmpty() || !f.open(QIODevice::ReadOnly))
        return m;
    m.state = SetState::Foreign;
    const QList<QByteArray> lines = f.read(64 * 1024).split('\n');
    if (lines.size() < 3 || lines[0] != "TOLVANE LAYER SNAPSHOT")
        return m;
    SetState state = SetState::Foreign;
    bool ended = false;
    for (qsizetype i = 1; i < lines.size() && !ended; ++i) {
        const QList<QByteArray> parts = lines[i].split('\t');
        if (parts[0] == "end") {
            ended = true;
        } else if (parts[0] == "state" && parts.size() == 2) {
            for (SetState s : {SetState::Taking, SetState::Whole, SetState::PuttingBack, SetState::Dropping})
                if (parts[1] == stateWord(s))
                    state = s;
        } else if (parts[0] == "kinds" && parts.size() == 2) {
            m.covered = 0;
            for (const QByteArray &kind : parts[1].split(' '))
                for (std::size_t k = 0; k < SnapshotKinds; ++k)
                    if (kind == snapshotFiles[k].ext)
                        m.covered |= 1u << k;
        } else if (parts[0] == "file" && parts.size() == 4) {
            for (std::size_t k = 0; k < SnapshotKinds; ++k)
                if (parts[1] == snapshotFiles[k].ext) {
                    m.names[k] = QString::fromUtf8(parts[2]);
                    m.sizes[k] = parts[3].toLongLong();
                }
        }
    }
    if (ended)
        m.state = state;
    return m;
}

// Writes a marker whole or not at all: beside it, then renamed over it.
bool writeSetMarker(mapdata::FileOps &ops, const QString &path, SetState state,
                    const std::array<QString, SnapshotKinds> &names, const std::array<qint64, SnapshotKinds> &sizes,
                    std::uint32_t covered)
{
    const QString part = path + QStringLiteral(".part");
    return ops.writeFile(part, setMarkerText(state, names, sizes, covered)) && ops.renameFile(part, path);
}

qint64 sizeOf(const QString &path)
{
    const QFileInfo info(path);
    return info.isFile() ? info.size() : -1;
}

// ---- whether files are of one state

qint64 dbfRecordCount(const QString &path)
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

// Whether a layer's records, index and table (empty: none) are of one state:
// every index entry names a record within the records' file, and the table
// has a row per entry. Files of two states (a set taken or put back half)
// fail it: the index of one state points past the records of another, or
// the table has another number of rows.
bool layerFilesAgree(const QString &shp, const QString &shx, const QString &dbf)
{
    QFile index(shx);
    const qint64 shpSize = sizeOf(shp);
    if (shpSize < shp::FileHeaderSize || !index.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = index.readAll();
    if (bytes.size() < shp::FileHeaderSize || (bytes.size() - shp::FileHeaderSize) % shp::IndexEntrySize != 0)
        return false;
    const qint64 entries = (bytes.size() - shp::FileHeaderSize) / shp::IndexEntrySize;
    for (qint64 i = 0; i < entries; ++i) {
        const shp::IndexEntry e =
            shp::decodeIndexEntry(bytes.constData() + shp::FileHeaderSize + i * shp::IndexEntrySize);
        const qint64 end = 2 * qint64(e.Offset) + shp::RecordHeaderSize + 2 * qint64(e.ContentLength);
        if (e.Offset < 50 || e.ContentLength < 0 || end > shpSize)
            return false;
    }
    return dbf.isEmpty() || dbfRecordCount(dbf) == entries;
}

// The stale snapshot sets of a layer, by number ("001"): each kind's file
// and the marker.
struct FoundSet {
    std::array<QString, SnapshotKinds> files;
    QString marker;
};
using SnapshotSets = std::map<QString, FoundSet>;

QRegularExpression snapshotNames(const QString &stem, bool withParts)
{
    QStringList exts;
    for (const SnapshotFile &f : snapshotFiles)
        exts << QLatin1String(f.ext);
    exts << QLatin1String(SetExt);
    return QRegularExpression(QStringLiteral("^") + QRegularExpression::escape(stem) + QStringLiteral("\\.(") +
                                  exts.join(u'|') + QStringLiteral(")\\.([0-9]{3,})") +
                                  (withParts ? QStringLiteral("(\\.part)?$") : QStringLiteral("$")),
                              QRegularExpression::CaseInsensitiveOption);
}

SnapshotSets staleSnapshotSets(const QString &base, const QStringList &inUse)
{
    SnapshotSets sets;
    const QFileInfo baseInfo(platform::resolvePath(base));
    const QRegularExpression name = snapshotNames(baseInfo.fileName(), false);
    for (const QFileInfo &file : baseInfo.absoluteDir().entryInfoList(QDir::Files | QDir::Hidden)) {
        const QRegularExpressionMatch m = name.match(file.fileName());
        if (!m.hasMatch() || inUse.contains(file.absoluteFilePath()))
            continue;
        FoundSet &set = sets[m.captured(2)];
        if (m.captured(1).compare(QLatin1String(SetExt), Qt::CaseInsensitive) == 0)
            set.marker = file.absoluteFilePath();
        for (std::size_t k = 0; k < SnapshotKinds; ++k)
            if (m.captured(1).compare(QLatin1String(snapshotFiles[k].ext), Qt::CaseInsensitive) == 0)
                set.files[k] = file.absoluteFilePath();
    }
    return sets;
}

// The first number no file of a set of the layer has.
QString freeSetNumber(const QString &base)
{
    for (int i = 1;; ++i) {
        const QString number = QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0'));
        bool free = !platform::fileExists(base + u'.' + QLatin1String(SetExt) + u'.' + number);
        for (std::size_t k = 0; free && k < SnapshotKinds; ++k)
            free = !platform::fileExists(base + u'.' + QLatin1String(snapshotFiles[k].ext) + u'.' + number);
        if (free || i == 99999)
            return number;
    }
}

} // namespace

QString MapDataCore::snapshotBase(const TMapLayer &layer) const
{
    const QString name = platform::resolveIn(FWorkDir, MapFunctions::RelativeFileName(layer.FileName, FWorkDir));
    // As for the file names of a layer: only the file name part loses its
    // extension.
    return platform::changeFileExt(name.trimmed(), u"");
}

namespace {

// Puts the files of a snapshot set back over the layer's (a kind the set
// has no file of: one made since goes). Each file is put back whole (a
// link, else a copy renamed over it); one already the snapshot's bytes is
// left. done[k] tells which were put back or were as they should be.
bool putBackFiles(mapdata::FileOps &ops, const QString &base, const std::array<QString, SnapshotKinds> &snapshots,
                  std::uint8_t absent, std::uint8_t skipped, std::array<bool, SnapshotKinds> &done,
                  const std::array<TFileStamp, 8> *stamps = nullptr)
{
    bool all = true;
    for (std::size_t k = 0; k < SnapshotKinds; ++k) {
        done[k] = false;
        if (skipped & (1u << k))
            continue;
        const QString file = existingFileOf(base, k);
        if (absent & (1u << k)) {
            // Made by an edit since the snapshot was taken: it goes.
            if (k >= mapdata::layerfiles::FirstMadeByEdits)
                done[k] = file.isEmpty() || ops.removeFile(file);
            else
                done[k] = true;
            all = all && done[k];
            continue;
        }
        const QString snapshot = snapshots[k].isEmpty() ? QString() : platform::findExistingPath(snapshots[k]);
        if (snapshot.isEmpty() || !QFileInfo(snapshot).isFile()) {
            done[k] = true; // nothing to put back
            continue;
        }
        // A file of the layer's own three that went missing is not made
        // again (one that edits make and take away, a ".prj" a conversion
        // removed, is); one as its snapshot is left.
        if ((file.isEmpty() && k < mapdata::layerfiles::FirstMadeByEdits) ||
            (!file.isEmpty() && ((stamps && mapdata::fileStampHolds((*stamps)[k], file)) ||
                                 mapdata::sameFileBytes(file, snapshot)))) {
            done[k] = true;
            continue;
        }
        const QString target = !file.isEmpty() ? file : base + u'.' + QString::fromLatin1(snapshotFiles[k].ext).toLower();
        done[k] = ops.linkFile(snapshot, target) || ops.copyFile(snapshot, target);
        all = all && done[k];
    }
    return all;
}

// Deletes the files of a set and then its marker: the marker says first
// that the set goes, so that a run stopped in between finds no set to put
// back; a set whose every file is a second name of the layer's own has
// nothing to put back, and goes without a word.
void dropSet(mapdata::FileOps &ops, const QString &base, const std::array<QString, SnapshotKinds> &files,
             const QString &marker, const std::array<QString, SnapshotKinds> &names)
{
    bool secondNames = true;
    for (std::size_t k = 0; k < SnapshotKinds && secondNames; ++k)
        if (!files[k].isEmpty()) {
            const QString file = existingFileOf(base, k);
            secondNames = !file.isEmpty() && mapdata::sameFileOnDisk(file, files[k]);
        }
    if (!secondNames && !marker.isEmpty() && QFileInfo::exists(marker) &&
        !writeSetMarker(ops, marker, SetState::Dropping, names, {}, coveredKinds(names)))
        return;
    for (const QString &f : files)
        if (!f.isEmpty())
            ops.removeFile(f);
    if (!marker.isEmpty())
        ops.removeFile(marker);
}

} // namespace

bool MapDataCore::BackupLayer(int layer, bool makeNames)
{
    if (!validLayer(layer))
        return false;
    TMapLayer &L = FProject.Layers[static_cast<size_t>(layer)];
    const QString base = snapshotBase(L);
    mapdata::FileOps &ops = fileOps();
    if (makeNames) {
        const QString number = freeSetNumber(base);
        for (const SnapshotFile &f : snapshotFiles)
            L.*f.name = base + u'.' + QLatin1String(f.ext) + u'.' + number;
        L.BackupSet = base + u'.' + QLatin1String(SetExt) + u'.' + number;
        L.SnapshotsStale = 0;
        L.SnapshotStamps = {};
    }
    // A layer without a set (closed) takes none.
    if (L.BackupSet.isEmpty() && L.BackupShp.isEmpty())
        return true;
    if (L.BackupSet.isEmpty())
        L.BackupSet = base + u'.' + QLatin1String(SetExt) + u'.' + QFileInfo(L.BackupShp).suffix();
    const QString marker = platform::resolvePath(L.BackupSet);

    // What changes: files to take (they differ from their snapshots) and
    // files no longer there.
    std::array<QString, SnapshotKinds> names, sources;
    std::vector<std::size_t> take, gone;
    for (std::size_t k = 0; k < SnapshotKinds; ++k) {
        names[k] = L.*snapshotFiles[k].name;
        if (names[k].isEmpty())
            continue;
        const std::uint8_t bit = std::uint8_t(1u << k);
        const QString snapshot = platform::resolvePath(names[k]);
        sources[k] = existingFileOf(base, k);
        if (sources[k].isEmpty()) {
            // What is not there now is what putting back returns to.
            if (makeNames || !(L.SnapshotsAbsent & bit) || QFileInfo::exists(snapshot))
                gone.push_back(k);
            continue;
        }
        // A save refreshes every layer's snapshots: files no edit touched
        // are not looked at again (their stamp holds, or the snapshot is a
        // second name of the file still).
        const bool fresh = !makeNames && !(L.SnapshotsStale & bit) && !(L.SnapshotsAbsent & bit) &&
                           QFileInfo::exists(snapshot);
        if (fresh && (mapdata::fileStampHolds(L.SnapshotStamps[k], sources[k]) ||
                      mapdata::sameFileOnDisk(sources[k], snapshot)))
            continue;
        take.push_back(k);
    }
    const bool markerWhole = !makeNames && readSetMarker(marker).state == SetState::Whole;
    if (take.empty() && gone.empty() && markerWhole)
        return true;

    // The set is being taken: until it says whole, a run stopped here finds
    // the layer's files to be the saved state.
    std::array<qint64, SnapshotKinds> sizes{};
    sizes.fill(-1);
    if (!writeSetMarker(ops, marker, SetState::Taking, names, {}, coveredKinds(names))) {
        if (makeNames)
            return false;
        L.SnapshotsStale = 0xFF;
        FNotices.error(QStringLiteral("Невозможно записать копию сохранённого слоя ") + L.FileName.trimmed() +
                       QStringLiteral(": слой сохранён, но закрытие без сохранения не вернёт его к этому "
                                      "сохранению !"));
        return false;
    }
    bool all = true;
    for (const std::size_t k : gone) {
        const std::uint8_t bit = std::uint8_t(1u << k);
        L.SnapshotsAbsent |= bit;
        L.SnapshotsStale &= std::uint8_t(~bit);
        L.SnapshotStamps[k] = {};
        if (!ops.removeFile(platform::resolvePath(names[k])))
            all = false;
    }
    for (const std::size_t k : take) {
        const std::uint8_t bit = std::uint8_t(1u << k);
        const QString snapshot = platform::resolvePath(names[k]);
        const bool fresh = !makeNames && !(L.SnapshotsStale & bit) && !(L.SnapshotsAbsent & bit) &&
                           QFileInfo::exists(snapshot);
        // A second name costs nothing; bytes that are the snapshot's already
        // are not copied again.
        if (ops.linkFile(sources[k], snapshot) || (fresh && mapdata::sameFileBytes(sources[k], snapshot)) ||
            ops.copyFile(sources[k], snapshot)) {
            L.SnapshotsAbsent &= std::uint8_t(~bit);
            L.SnapshotsStale &= std::uint8_t(~bit);
            // After the link: it changes the file's time of change.
            L.SnapshotStamps[k] = mapdata::fileStamp(sources[k]);
            continue;
        }
        all = false;
        L.SnapshotStamps[k] = {};
        if (makeNames)
            continue; // the layer opens read-only, and says why
        // The snapshot holds an older state than the saved file: it is
        // never put back over it.
        L.SnapshotsStale |= bit;
        FNotices.error(QStringLiteral("Невозможно записать копию сохранённого файла ") + sources[k] +
                       QStringLiteral(" (") + snapshot +
                       QStringLiteral("): файл сохранён, но закрытие без сохранения не вернёт его к этому "
                                      "сохранению !"));
    }
    if (!all)
        return false;
    // Whole: the files it holds and their sizes; a kind whose file was not
    // there is not named (putting back removes such a file made since).
    std::array<QString, SnapshotKinds> listed;
    for (std::size_t k = 0; k < SnapshotKinds; ++k)
        if (!names[k].isEmpty() && !(L.SnapshotsAbsent & (1u << k))) {
            listed[k] = names[k];
            sizes[k] = sizeOf(platform::resolvePath(names[k]));
        }
    if (writeSetMarker(ops, marker, SetState::Whole, listed, sizes, coveredKinds(names)))
        return true;
    if (!makeNames) {
        L.SnapshotsStale = 0xFF;
        FNotices.error(QStringLiteral("Невозможно записать копию сохранённого слоя ") + L.FileName.trimmed() +
                       QStringLiteral(": слой сохранён, но закрытие без сохранения не вернёт его к этому "
                                      "сохранению !"));
    }
    return false;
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
    for (const TMapLayer &L : FProject.Layers) {
        for (const SnapshotFile &f : snapshotFiles)
            if (const QString found = platform::findExistingPath(L.*f.name); !found.isEmpty())
                inUse << QFileInfo(found).absoluteFilePath();
        if (const QString found = platform::findExistingPath(L.BackupSet); !found.isEmpty())
            inUse << QFileInfo(found).absoluteFilePath();
    }
    // base + "." + Shp, Shx, Dbf ... or Set + "." + three digits or more, in
    // any case, and their part files; the part files a copy or a put back
    // stopped left beside the layer's own files.
    const QRegularExpression name = snapshotNames(stem, true);
    QStringList layerParts;
    for (const SnapshotFile &f : snapshotFiles)
        layerParts << QRegularExpression::escape(QLatin1String(f.ext));
    const QRegularExpression part(QStringLiteral("^") + QRegularExpression::escape(stem) + QStringLiteral("\\.(") +
                                      layerParts.join(u'|') + QStringLiteral(")~?(\\.part|~)$"),
                                  QRegularExpression::CaseInsensitiveOption);
    for (const QFileInfo &file : folder.entryInfoList(QDir::Files | QDir::Hidden)) {
        if (!(name.match(file.fileName()).hasMatch() || part.match(file.fileName()).hasMatch()) ||
            inUse.contains(file.absoluteFilePath()))
            continue;
        mapdata::deleteFileIfExists(file.absoluteFilePath());
    }
}

MapDataCore::StaleSnapshots MapDataCore::AdoptStaleSnapshots(int layer, QString &message)
{
    message.clear();
    if (!validLayer(layer))
        return StaleSnapshots::None;
    TMapLayer &L = FProject.Layers[static_cast<size_t>(layer)];
    const QString base = snapshotBase(L);
    const QString name = L.FileName.trimmed();
    mapdata::FileOps &ops = fileOps();
    QStringList inUse;
    for (const TMapLayer &other : FProject.Layers) {
        for (const SnapshotFile &f : snapshotFiles)
            if (const QString found = platform::findExistingPath(other.*f.name); !found.isEmpty())
                inUse << QFileInfo(found).absoluteFilePath();
        if (const QString found = platform::findExistingPath(other.BackupSet); !found.isEmpty())
            inUse << QFileInfo(found).absoluteFilePath();
    }
    const SnapshotSets sets = staleSnapshotSets(base, inUse);
    if (sets.empty())
        return StaleSnapshots::None;
    const bool hasTable = !existingFileOf(base, dbfKind).isEmpty();
    const bool filesAgree = layerFilesAgree(existingFileOf(base, shpKind), existingFileOf(base, shxKind),
                                            hasTable ? existingFileOf(base, dbfKind) : QString());

    // Each set as it is: whole (the saved state), being put back (a "Нет"
    // stopped half way), or neither.
    struct Candidate {
        const FoundSet *set = nullptr;
        std::array<QString, SnapshotKinds> files;
        std::uint8_t absent = 0;
        std::uint32_t covered = 0;
        QDateTime time;
    };
    std::optional<Candidate> whole, puttingBack;
    bool anyBroken = false;
    for (const auto &[number, set] : sets) {
        const SetMarker m = readSetMarker(set.marker);
        Candidate c;
        c.set = &set;
        bool isWhole = false;
        if (m.state == SetState::Whole || m.state == SetState::PuttingBack) {
            // The files the marker names, as big as it says; a kind the set
            // does not cover has no file and none taken away.
            c.covered = m.covered;
            isWhole = !m.names[shpKind].isEmpty();
            for (std::size_t k = 0; k < SnapshotKinds && isWhole; ++k) {
                if (!(c.covered & (1u << k)))
                    continue;
                if (m.names[k].isEmpty()) {
                    c.absent |= std::uint8_t(1u << k);
                    continue;
                }
                c.files[k] = set.files[k];
                isWhole = !c.files[k].isEmpty() && (m.sizes[k] < 0 || sizeOf(c.files[k]) == m.sizes[k]);
            }
            c.time = QFileInfo(set.marker).lastModified();
        } else if (m.state == SetState::Missing) {
            // A set of an older version, which wrote no marker: whole when its
            // records, index and table are of one state.
            c.files = set.files;
            c.covered = (1u << mapdata::layerfiles::OlderSnapshotKinds) - 1;
            for (std::size_t k = mapdata::layerfiles::OlderSnapshotKinds; k < SnapshotKinds; ++k)
                c.files[k].clear();
            isWhole = !c.files[shpKind].isEmpty() && !c.files[shxKind].isEmpty() && (!hasTable || !c.files[dbfKind].isEmpty()) &&
                      layerFilesAgree(c.files[shpKind], c.files[shxKind], hasTable ? c.files[dbfKind] : QString());
            for (std::size_t k = 0; k < SnapshotKinds; ++k)
                if (!c.files[k].isEmpty())
                    c.time = std::max(c.time, QFileInfo(c.files[k]).lastModified());
            for (std::size_t k = mapdata::layerfiles::FirstMadeByEdits; k < SnapshotKinds; ++k)
                if (c.files[k].isEmpty() && (c.covered & (1u << k)))
                    c.absent |= std::uint8_t(1u << k);
        }
        // Being taken, going, or of no known kind: the layer's own files
        // are the saved state. A set of an older version with every file
        // of a layer, of two states, is said; odd files are not.
        if (!isWhole) {
            const bool complete = !set.files[shpKind].isEmpty() && !set.files[shxKind].isEmpty() &&
                                  (!hasTable || !set.files[dbfKind].isEmpty());
            anyBroken = anyBroken || (m.state == SetState::Missing && complete) || m.state == SetState::PuttingBack;
            continue;
        }
        std::optional<Candidate> &slot = m.state == SetState::PuttingBack ? puttingBack : whole;
        if (!slot || c.time > slot->time)
            slot = c;
    }

    // A "Нет" stopped half way is finished; so is one that an older version
    // left with the layer's files of two states.
    const std::optional<Candidate> back = puttingBack ? puttingBack : !filesAgree ? whole : std::nullopt;
    if (back) {
        std::array<bool, SnapshotKinds> done{};
        if (putBackFiles(ops, base, back->files, back->absent, 0, done)) {
            message = QStringLiteral("Слой ") + name +
                      QStringLiteral(": возврат к последнему сохранению был прерван аварийным завершением прошлого "
                                     "запуска программы и теперь завершён.");
            return StaleSnapshots::PutBack;
        }
        message = QStringLiteral("Слой ") + name +
                  QStringLiteral(": возврат к последнему сохранению, прерванный при прошлом запуске программы, "
                                 "завершить не удалось. Копия сохранения оставлена, слой открыт только для чтения !");
        return StaleSnapshots::Unsettled;
    }
    if (!whole) {
        if (!anyBroken)
            return StaleSnapshots::None;
        if (filesAgree) {
            message = QStringLiteral("Слой ") + name +
                      QStringLiteral(": копия последнего сохранения, которую прервало аварийное завершение прошлого "
                                     "запуска программы, неполна; слой оставлен таким, как он сохранён.");
            return StaleSnapshots::None;
        }
        message = QStringLiteral("Слой ") + name +
                  QStringLiteral(": файлы слоя не согласуются между собой, а копия его последнего сохранения неполна "
                                 "(прошлый запуск программы завершился аварийно). Ничего не удалено, слой открыт "
                                 "только для чтения !");
        return StaleSnapshots::Unsettled;
    }
    bool differs = false;
    for (std::size_t k = 0; k < SnapshotKinds && !differs; ++k) {
        const QString file = existingFileOf(base, k);
        if (!(whole->covered & (1u << k)))
            continue;
        if (!whole->files[k].isEmpty())
            differs = file.isEmpty() || !mapdata::sameFileBytes(file, whole->files[k]);
        else
            differs = k >= mapdata::layerfiles::FirstMadeByEdits && !file.isEmpty();
    }
    if (!differs)
        return StaleSnapshots::None;
    L.SnapshotsAbsent = 0;
    L.SnapshotsStale = 0;
    L.SnapshotStamps = {};
    const QString number = QFileInfo(whole->files[shpKind]).suffix();
    std::array<QString, SnapshotKinds> names;
    std::array<qint64, SnapshotKinds> sizes{};
    for (std::size_t k = 0; k < SnapshotKinds; ++k) {
        const SnapshotFile &f = snapshotFiles[k];
        if (!(whole->covered & (1u << k))) {
            // A kind the set does not cover is neither put back nor taken away.
            (L.*f.name).clear();
            sizes[k] = -1;
        } else if (whole->files[k].isEmpty()) {
            // Not there at the last save: putting back removes a file made since.
            L.*f.name = base + u'.' + QLatin1String(f.ext) + u'.' + number;
            L.SnapshotsAbsent |= std::uint8_t(1u << k);
            sizes[k] = -1;
        } else {
            L.*f.name = whole->files[k];
            names[k] = whole->files[k];
            sizes[k] = sizeOf(whole->files[k]);
        }
    }
    L.BackupSet = whole->set->marker.isEmpty() ? base + u'.' + QLatin1String(SetExt) + u'.' + number : whole->set->marker;
    // A set of an older version gets its marker: from now on it is put back
    // as a whole.
    if (whole->set->marker.isEmpty())
        writeSetMarker(ops, platform::resolvePath(L.BackupSet), SetState::Whole, names, sizes, whole->covered);
    message = QStringLiteral("Слой ") + name +
              QStringLiteral(": найдены изменения, не сохранённые при прошлом запуске программы (он завершился "
                             "аварийно). Они оставлены в слое: сохранение проекта сохранит их, закрытие без "
                             "сохранения вернёт слой к последнему сохранению.");
    return StaleSnapshots::Adopted;
}

void MapDataCore::RestoreLayerBackup(int layer, bool keep)
{
    if (!validLayer(layer))
        return;
    TMapLayer &L = FProject.Layers[static_cast<size_t>(layer)];
    // The layer closes with its project: its files are let go.
    ReleaseLayerFiles(layer);
    const QString base = snapshotBase(L);
    mapdata::FileOps &ops = fileOps();
    std::array<QString, SnapshotKinds> snapshots, names;
    bool any = false;
    for (std::size_t k = 0; k < SnapshotKinds; ++k) {
        names[k] = L.*snapshotFiles[k].name;
        const QString found = names[k].isEmpty() ? QString() : platform::findExistingPath(names[k]);
        if (!found.isEmpty() && QFileInfo(found).isFile())
            snapshots[k] = found;
        any = any || !names[k].isEmpty();
    }
    const QString marker = L.BackupSet.isEmpty() ? QString() : platform::resolvePath(L.BackupSet);
    bool settled = true;
    std::array<bool, SnapshotKinds> done{};
    done.fill(true);
    if (!keep && any) {
        // Files a save could not copy hold an older state: they stay as they
        // are, and are said.
        for (std::size_t k = 0; k < SnapshotKinds; ++k)
            if ((L.SnapshotsStale & (1u << k)) && !snapshots[k].isEmpty())
                if (const QString file = existingFileOf(base, k); !file.isEmpty())
                    FNotices.error(QStringLiteral("Файл ") + file +
                                   QStringLiteral(" не возвращён к последнему сохранению: копию его сохранённого "
                                                  "состояния записать не удалось !"));
        // Only when something is to be put back: the marker says so first,
        // so that a run stopped half way finishes it when it starts again.
        bool needed = false;
        for (std::size_t k = 0; k < SnapshotKinds && !needed; ++k) {
            if (L.SnapshotsStale & (1u << k))
                continue;
            const QString file = existingFileOf(base, k);
            if (k >= mapdata::layerfiles::FirstMadeByEdits && (L.SnapshotsAbsent & (1u << k)))
                needed = !file.isEmpty();
            else if (!snapshots[k].isEmpty())
                needed = file.isEmpty() || (!mapdata::fileStampHolds(L.SnapshotStamps[k], file) &&
                                            !mapdata::sameFileBytes(file, snapshots[k]));
        }
        if (needed) {
            std::array<qint64, SnapshotKinds> sizes{};
            std::array<QString, SnapshotKinds> listed;
            for (std::size_t k = 0; k < SnapshotKinds; ++k) {
                listed[k] = L.SnapshotsAbsent & (1u << k) ? QString() : snapshots[k];
                sizes[k] = listed[k].isEmpty() ? -1 : sizeOf(listed[k]);
            }
            const bool marked = marker.isEmpty() ||
                                writeSetMarker(ops, marker, SetState::PuttingBack, listed, sizes, coveredKinds(names));
            settled = marked && putBackFiles(ops, base, snapshots, L.SnapshotsAbsent, L.SnapshotsStale, done,
                                             &L.SnapshotStamps);
            if (!marked)
                done.fill(false);
        }
    }
    // The layer's edits went with its files: its entries leave the journal
    // before its snapshots go, so that a run killed meanwhile never takes
    // them up over the last save (while the set is being put back, the next
    // run finishes that and passes them over).
    if (!keep)
        DropLayerJournal(layer);
    // A snapshot that could not be put back is kept, with its marker: it
    // holds the last saved state of the file, and the next start finishes
    // putting the set back.
    if (settled)
        dropSet(ops, base, snapshots, marker, names);
    for (std::size_t k = 0; k < SnapshotKinds; ++k)
        (L.*snapshotFiles[k].name).clear();
    L.BackupSet.clear();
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

namespace {

// The field descriptors of a table file (its header alone is read); none
// when it cannot be read.
std::optional<std::vector<platform::db::dbf::Descriptor>> tableFields(const QString &path)
{
    namespace dbf = platform::db::dbf;
    QFile f(path);
    if (path.isEmpty() || !f.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = f.read(dbf::kHeaderSize);
    if (bytes.size() < dbf::kHeaderSize)
        return std::nullopt;
    const int length = dbf::headerLengthOf(bytes);
    bytes += f.read(std::max(0, length - dbf::kHeaderSize));
    return dbf::readDescriptors(bytes, length, dbf::DescriptorWalk::Declared);
}

bool sameFields(const std::vector<platform::db::dbf::Descriptor> &a, const std::vector<platform::db::dbf::Descriptor> &b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].name != b[i].name || a[i].type != b[i].type || a[i].length != b[i].length ||
            a[i].decimals != b[i].decimals)
            return false;
    return true;
}

} // namespace

bool MapDataCore::TableFieldsChangedSinceSave(int layer) const
{
    if (!validLayer(layer))
        return false;
    const TMapLayer &L = FProject.Layers[static_cast<size_t>(layer)];
    if (L.BackupDbf.isEmpty() || (L.SnapshotsAbsent & (1u << dbfKind)) || (L.SnapshotsStale & (1u << dbfKind)))
        return false;
    const QString file = existingFileOf(snapshotBase(L), dbfKind);
    if (file.isEmpty() || mapdata::fileStampHolds(L.SnapshotStamps[dbfKind], file))
        return false;
    const auto now = tableFields(file);
    const auto saved = tableFields(platform::findExistingPath(L.BackupDbf));
    return now && saved && !sameFields(*now, *saved);
}

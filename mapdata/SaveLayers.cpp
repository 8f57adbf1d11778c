// Saving a layer: the current version of every live object (from the layer
// file or from the journal) is written into new files beside the layer ("~"
// after the base name), rows of deleted objects leave a copy of the table,
// and the new files then take the place of the old ones, which wait under
// names with "`" until they are deleted.
//
// The swap of three files cannot be one step, so marker files tell a later
// run how far a save got and which files are its own (SaveRecovery.cpp): the
// save's new files and the names it sets the old ones aside under are names
// no file had, so that a neighbouring layer ("plots~") is never written over
// or taken for a leftover. Either way the layer is whole: all old files or
// all new ones.

#include "mapdata/BinaryFile.h"
#include "mapdata/LayerUnits.h"
#include "mapdata/LayerWriting.h"
#include "mapdata/MapDataCore.h"
#include "mapdata/Rings.h"
#include "mapdata/SaveMarkers.h"

#include "platform/Environment.h"
#include "platform/Paths.h"
#include "platform/SafeFile.h"
#include "platform/db/DbTypes.h"
#include "platform/db/DbfCodec.h"
#include "platform/db/Table.h"

#include <QFileInfo>

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <optional>
#include <set>

using savemarks::Entry;
using savemarks::Role;

namespace {

// The object table after a save: the entries of the objects that went are
// taken out, so that each entry after them keeps its own state (whether the
// map shows it, which picking asks) at its new place, and every entry is as
// the files now hold it.
template <class Goes>
void keepSavedObjects(std::vector<TMapObject> &objects, qint64 written, Goes goes)
{
    std::vector<TMapObject> kept;
    kept.reserve(static_cast<size_t>(written));
    for (size_t i = 0; i < objects.size(); ++i)
        if (!goes(i))
            kept.push_back(objects[i]);
    objects = std::move(kept);
    for (TMapObject &obj : objects) {
        obj.Modified = obj.Deleted = obj.Appended = false;
        obj.JrnOffset = obj.JrnLength = 0;
        obj.Shape.clearParts();
    }
}

// Bytes of a record content, zero-padded to at least n.
QByteArray padded(const QByteArray &bytes, qsizetype n)
{
    QByteArray out = bytes.left(std::max(n, bytes.size()));
    if (out.size() < n)
        out.append(QByteArray(n - out.size(), '\0'));
    return out;
}

void zeroBox(char *p)
{
    for (int k = 0; k < 4; ++k)
        shp::setLEDouble(p + 8 * k, 0);
}

// The Z and M blocks of a record as the record has them, after its points
// (ending at pointsEnd): the Z block of Z types, zeros when the record has
// none, and the M block when the record has one.
QByteArray measureBlocksOf(std::int32_t headerType, const QByteArray &src, qsizetype pointsEnd,
                           std::int32_t numPoints)
{
    const shp::MeasureBlocks b = shp::measureBlocks(headerType, pointsEnd, numPoints, src.size());
    QByteArray out;
    if (shp::typeHasZ(headerType))
        out += b.zAt >= 0 ? src.mid(b.zAt, b.zSize) : QByteArray(b.zSize, '\0');
    if (b.mAt >= 0)
        out += src.mid(b.mAt, b.mSize);
    return out;
}

// The content a save writes for a record read from the layer file or the
// journal: the fixed head, the part starts and the points (with their Z and
// M blocks), nothing the counts do not cover.
QByteArray savedContent(std::int32_t headerType, const QByteArray &src, bool fromJournal)
{
    const shp::HeadRule rule = fromJournal ? shp::HeadRule::SaveFromJournal : shp::HeadRule::SaveFromLayerFile;
    switch (shp::recordKindOf(headerType)) {
    case shp::RecordKind::Text: {
        QByteArray head = padded(src.left(shp::TextHeadSize), shp::TextHeadSize);
        TTextRecord rec;
        shp::decodeTextHead(head.constData(), head.size(), rec);
        bool valid = shp::countsFit(rec.NumParts, rec.NumPoints, shp::WidePointSize, src.size() - shp::TextHeadSize);
        if (!fromJournal)
            valid = valid && shp::textHeadValid(rec, rule);
        if (!valid) {
            shp::setLE32(head.data(), 0); // Kind
            zeroBox(head.data() + 360);
        }
        // Parts and points only when both counts are above 0, and then the
        // counts say exactly what follows.
        if (!valid || rec.NumParts <= 0 || rec.NumPoints <= 0) {
            shp::setLE32(head.data() + 424, 0);
            shp::setLE32(head.data() + 428, 0);
            return head;
        }
        return head + src.mid(shp::TextHeadSize, 4 * qsizetype(rec.NumParts) +
                                                     shp::WidePointSize * qsizetype(rec.NumPoints));
    }
    case shp::RecordKind::Point: {
        return padded(src.left(shp::PointContentSize), shp::PointContentSize) +
               measureBlocksOf(headerType, src, shp::PointContentSize, 1);
    }
    case shp::RecordKind::Poly: {
        QByteArray head = padded(src.left(shp::PolyHeadSize), shp::PolyHeadSize);
        shp::PolyRecordHead h;
        shp::decodePolyHead(head.constData(), head.size(), h);
        const bool valid = shp::polyHeadValid(h, rule) &&
                           shp::countsFit(h.NumParts, h.NumPoints, shp::PolyPointSize, src.size() - shp::PolyHeadSize);
        if (!valid) {
            zeroBox(head.data() + 4);
            shp::setLE32(head.data() + 36, 0);
            shp::setLE32(head.data() + 40, 0);
            h.NumParts = h.NumPoints = 0;
        }
        const qsizetype plain = 4 * qsizetype(h.NumParts) + shp::PolyPointSize * qsizetype(h.NumPoints);
        QByteArray content = head + src.mid(shp::PolyHeadSize, plain) +
                             measureBlocksOf(headerType, src, shp::PolyHeadSize + plain, h.NumPoints);
        // No record is written with an open ring, whichever way the save
        // writes it: closed here, the record grows, and a save that writes
        // records in place takes the whole rewrite for it.
        rings::closeContentRings(headerType, content, false);
        return content;
    }
    case shp::RecordKind::Raster: {
        QByteArray head = padded(src.left(shp::RasterHeadSize), shp::RasterHeadSize);
        shp::RasterRecordHead h;
        shp::decodeRasterHead(head.constData(), head.size(), h);
        if (!shp::countsFit(0, h.NumPoints, shp::WidePointSize, src.size() - shp::RasterHeadSize)) {
            shp::setLE32(head.data() + 277, 0);
            return head;
        }
        return head + src.mid(shp::RasterHeadSize, shp::WidePointSize * qsizetype(h.NumPoints));
    }
    case shp::RecordKind::None:
        break;
    }
    return {};
}

// Grows a header box by a record as the recalculation of a layer does, so
// that it rewrites the saved headers unchanged.
void growByContent(shp::FileHeader &header, std::int32_t headerType, QByteArrayView c)
{
    switch (shp::recordKindOf(headerType)) {
    case shp::RecordKind::Text: {
        TTextRecord r;
        if (shp::decodeTextHead(c.constData(), c.size(), r) && shp::textHeadValid(r, shp::HeadRule::Recalculation))
            growBox(header.XMin, header.YMin, header.XMax, header.YMax, r.XMin, r.YMin, r.XMax, r.YMax);
        break;
    }
    case shp::RecordKind::Point: {
        shp::PointRecord r;
        if (shp::decodePoint(c.constData(), c.size(), r) && r.ShapeType > 0)
            growBox(header.XMin, header.YMin, header.XMax, header.YMax, r.X, r.Y);
        break;
    }
    case shp::RecordKind::Poly: {
        shp::PolyRecordHead h;
        if (shp::decodePolyHead(c.constData(), c.size(), h) && shp::polyHeadValid(h, shp::HeadRule::Recalculation))
            growBox(header.XMin, header.YMin, header.XMax, header.YMax, h.XMin, h.YMin, h.XMax, h.YMax);
        break;
    }
    case shp::RecordKind::Raster: {
        shp::RasterRecordHead h;
        if (shp::decodeRasterHead(c.constData(), c.size(), h) && shp::rasterHeadValid(h))
            growBox(header.XMin, header.YMin, header.XMax, header.YMax, h.XMin, h.YMin, h.XMax, h.YMax);
        break;
    }
    case shp::RecordKind::None:
        break;
    }
}

// Appends a record of that content to the bytes of a new ".Shp" and its
// index entry to those of the ".Shx": numbered and placed after the previous
// record, which it then becomes.
void appendRecord(QByteArray &shpBytes, QByteArray &shxBytes, QByteArrayView content, std::int32_t &written,
                  shp::IndexEntry &previous)
{
    std::int32_t number = 0;
    shp::IndexEntry place = shp::appendedRecordPlace(written, previous, number);
    place.ContentLength = shp::wordsForBytes(content.size());
    char rh[shp::RecordHeaderSize];
    shp::encodeRecordHeader(rh, {number, place.ContentLength});
    shpBytes.append(rh, shp::RecordHeaderSize);
    shpBytes.append(content);
    char ie[shp::IndexEntrySize];
    shp::encodeIndexEntry(ie, place);
    shxBytes.append(ie, shp::IndexEntrySize);
    previous = place;
    ++written;
}

} // namespace

// ---------------------------------------------------------------------------
// Saving a layer

bool MapDataCore::SaveLayer(int layer, bool refreshSnapshots, bool snapshotsFollow)
{
    if (!validLayer(layer))
        return false;
    TMapLayer &L = FProject.Layers[static_cast<size_t>(layer)];
    if (!(L.ObjectsModified || L.ObjectsAppended || L.ObjectsDeleted))
        return false;
    if (L.MapType != 0 && L.MapType != mtShapeLayer && L.MapType != mtTextLayer)
        return false;
    if (!LayerWritable(layer))
        return false; // opened read-only: never rewritten
    // A file that cannot be written is not replaced: nothing is touched.
    SaveNames n = saveNames(L.FileName);
    if (n.layer[0].isEmpty() || n.layer[1].isEmpty())
        return false;
    for (const QString &f : n.layer)
        if (!f.isEmpty() && mapdata::isReadOnlyFile(f))
            return false;

    // What an earlier save left behind is put right first. A marker that
    // stays belongs to no save of this layer: its name is not written over.
    mapdata::FileOps &ops = fileOps();
    const SaveRecovery recovery = recoverLayerSave(n, ops);
    for (const QString &message : recovery.messages)
        FNotices.plain(message);
    if (!recovery.ok) {
        layerwrite::reportLayerWriteFailure(FNotices, n.layer[0]);
        return false;
    }
    // A save completed through the snapshots: they follow its files.
    if (recovery.snapshotsFollow && BackupLayer(layer, false))
        ops.removeFile(recovery.followedPatch);
    // Markers that stay belong to no save whose files are there (recovery
    // just said so): an older version's or a damaged one holds nothing and
    // makes way for this save's; a whole marker of this version is kept as
    // the record of its save, and the layer is not written. The names are
    // looked up again when recovery moved files.
    if (recovery.acted)
        n = saveNames(L.FileName);
    for (size_t k = 0; k < n.markerThere.size(); ++k) {
        const QString &marker = k == 0 ? n.begun : k == 1 ? n.done : n.swap;
        if (!n.markerThere[k] || !QFileInfo::exists(marker))
            continue;
        if (savemarks::readMarker(marker, n.stem).state == savemarks::Marker::Whole || !ops.removeFile(marker)) {
            FNotices.plain(QStringLiteral("Невозможно записать слой ") + n.layer[0] +
                                  QStringLiteral(": рядом с ним лежит файл ") + marker +
                                  QStringLiteral(" другого сохранения !"));
            return false;
        }
    }
    const bool hasTable = !n.layer[2].isEmpty();
    // The new files and the names the old ones step aside under: names no
    // file has, so that nothing another layer keeps beside this one is
    // written over.
    savemarks::WorkNames w;
    if (!savemarks::chooseWorkNames(n.folder, n.stem, w, n.plainFree)) {
        layerwrite::reportLayerWriteFailure(FNotices, n.layer[0]);
        return false;
    }
    const std::array<bool, 3> swapping{true, true, hasTable};

    // The records are read through the files kept open for the layer and
    // the journal.
    mapdata::KeptFile *shpFile = LayerRecordFile(layer);
    if (!shpFile)
        return false;
    shp::FileHeader header;
    const QByteArrayView headBytes = shpFile->head();
    if (!shp::decodeFileHeader(headBytes.data(), headBytes.size(), header))
        return false;
    const std::int32_t T = header.ShapeType;
    mapdata::KeptFile *jrnFile = JournalRecordFile();

    // Row k + 1 is object k's, for this program and every other that reads
    // the files: the table must have a row for every object. A row marked
    // deleted (by an SQL statement or in a grid) takes its object with it;
    // rows past the objects may only be such rows, and go. A table that
    // disagrees otherwise is not written over the shapes.
    std::vector<char> rowGone(L.Objects.size(), 0);
    int tableRows = 0;
    if (hasTable) {
        int extra = 0;
        try {
            platform::db::Table table;
            table.setDatabaseName(FWorkDir);
            table.setTableName(n.layer[2]);
            table.open();
            tableRows = table.recordCount();
            for (int r = 1; r <= tableRows; ++r) {
                const bool gone = table.isDeletedAt(r);
                if (static_cast<size_t>(r) <= rowGone.size())
                    rowGone[static_cast<size_t>(r - 1)] = gone;
                else if (!gone)
                    ++extra;
            }
        } catch (const platform::db::DbError &e) {
            FNotices.error(e.message());
            layerwrite::reportLayerWriteFailure(FNotices, n.layer[0]);
            return false;
        }
        if (static_cast<size_t>(tableRows) < L.Objects.size() || extra > 0) {
            FNotices.error(layerwrite::rowsDisagreeMessage(n.layer[0], tableRows,
                                                           static_cast<qint64>(L.Objects.size())) +
                           QStringLiteral(" Слой не сохранён: объекты получили бы чужие строки. Удалите лишние "
                                          "строки таблицы (они уйдут при сохранении) и сохраните слой снова."));
            return false;
        }
    }

    // No ring is written open or degenerate (SaveRings.cpp); an open one
    // among the objects appended has its record written anew.
    bool ringsToClose = false;
    if (!ringsFitForSave(layer, shpFile, jrnFile, T, rowGone, ringsToClose))
        return false;

    // Objects appended and nothing else: each is in the files already, as
    // committing wrote it in place, record, index entry and row; only its
    // first version leaves the journal. Nothing is read or written again.
    bool appendedOnly = !ringsToClose && !L.ObjectsModified && !L.ObjectsDeleted &&
                        (!hasTable || static_cast<size_t>(tableRows) == L.Objects.size());
    for (size_t i = 0; appendedOnly && i < L.Objects.size(); ++i)
        appendedOnly = !L.Objects[i].Deleted && !L.Objects[i].Modified && !rowGone[i] &&
                       (L.Objects[i].Appended || !mapdata::journalHolds(L.Objects[i]));
    if (appendedOnly) {
        for (TMapObject &obj : L.Objects) {
            obj.Appended = false;
            obj.JrnOffset = obj.JrnLength = 0;
            obj.Shape.clearParts();
        }
        L.ObjectsAppended = false;
        DropLayerJournal(layer);
        if (refreshSnapshots)
            BackupLayer(layer, false);
        return true;
    }

    // Objects changed in place, each as long as before, and nothing else:
    // only their records are written.
    if (!L.ObjectsDeleted && (!hasTable || static_cast<size_t>(tableRows) == L.Objects.size()) &&
        std::none_of(rowGone.begin(), rowGone.end(), [](char gone) { return gone != 0; }))
        if (const std::optional<bool> patched = savePatched(layer, n, refreshSnapshots || snapshotsFollow)) {
            if (!*patched) {
                layerwrite::reportLayerWriteFailure(FNotices, n.layer[0]);
                return false;
            }
            for (TMapObject &obj : L.Objects) {
                obj.Modified = obj.Appended = false;
                obj.JrnOffset = obj.JrnLength = 0;
                obj.Shape.clearParts();
            }
            L.ObjectsModified = L.ObjectsAppended = false;
            // The patch goes once the journal has let go of the layer's
            // entries and the snapshots hold the saved files; it stays when
            // they could not be taken, so that the next start makes them
            // follow the files.
            DropLayerJournal(layer);
            if (!(refreshSnapshots || snapshotsFollow) || BackupLayer(layer, false))
                ops.removeFile(n.patch);
            return true;
        }

    // Objects deleted: the records after the first of them move down over
    // it, where that costs less than writing the layer anew.
    if (const std::optional<bool> shifted = saveShifted(layer, n, rowGone, refreshSnapshots || snapshotsFollow)) {
        if (!*shifted) {
            layerwrite::reportLayerWriteFailure(FNotices, n.layer[0]);
            return false;
        }
        L.ObjectsModified = L.ObjectsDeleted = L.ObjectsAppended = false;
        // The patch goes last: until the journal has let go of the layer's
        // entries and the snapshots hold the saved files, a stopped run has
        // the next start complete the save (the same bytes again), which
        // also drops those entries, whose objects now stand elsewhere. Once
        // the save is whole it goes whatever the snapshots did: written again
        // over later changes it would undo them.
        DropLayerJournal(layer);
        if (refreshSnapshots || snapshotsFollow)
            BackupLayer(layer, false);
        ops.removeFile(n.patch);
        return true;
    }

    // The new records, renumbered and placed one after the other.
    QByteArray newShp, newShx;
    newShp.reserve(shpFile->size());
    std::vector<int> deletedRows;
    shp::FileHeader newHeader = header;
    newHeader.XMin = newHeader.YMin = newHeader.XMax = newHeader.YMax = 0;
    std::int32_t written = 0;
    shp::IndexEntry previous;
    for (size_t i = 0; i < L.Objects.size(); ++i) {
        const TMapObject &obj = L.Objects[i];
        if (obj.Deleted || rowGone[i]) {
            deletedRows.push_back(static_cast<int>(i) + 1);
            continue;
        }
        // The current version: the journal's when there is one and the journal
        // is there, else the layer file's.
        const mapdata::StoredRecord stored = mapdata::storedRecord(obj, shpFile, jrnFile);
        const QByteArray content = savedContent(T, stored.content().toByteArray(), stored.journal);
        appendRecord(newShp, newShx, content, written, previous);
        growByContent(newHeader, T, content);
    }
    const qint64 shpSize = shp::FileHeaderSize + newShp.size();
    const qint64 shxSize = shp::FileHeaderSize + newShx.size();
    const auto shpHead = shp::encodeFileHeader(newHeader, shpSize);
    const auto shxHead = shp::encodeFileHeader(newHeader, shxSize);
    newShp.prepend(shpHead.data(), shp::FileHeaderSize);
    newShx.prepend(shxHead.data(), shp::FileHeaderSize);

    // The first marker names every file the save may make, before it makes
    // any; every new file is written whole before any old one is touched.
    auto entry = [&](Role role, size_t k, const QString &file) {
        Entry e;
        e.role = role;
        e.ext = role == Role::Journal ? -1 : static_cast<int>(k);
        e.name = platform::extractFileName(file);
        return e;
    };
    std::vector<Entry> begun;
    for (size_t k = 0; k < savemarks::layerExts().size(); ++k)
        if (swapping[k]) {
            begun.push_back(entry(Role::New, k, w.fresh[k]));
            begun.push_back(entry(Role::Old, k, w.old[k]));
        }
    if (hasTable)
        begun.push_back(entry(Role::Part, 2, w.part));
    begun.push_back(entry(Role::Journal, 0, QStringLiteral("updates~.mhx")));

    auto removeMade = [&] {
        for (const QString &f : w.fresh)
            ops.removeFile(f);
        ops.removeFile(w.part);
    };
    auto failBeforeSwap = [&] {
        // The done marker goes first: without it no new file is taken for
        // whole; the first marker goes last.
        ops.removeFile(n.done);
        ops.removeFile(n.swap);
        removeMade();
        ops.removeFile(n.begun);
        layerwrite::reportLayerWriteFailure(FNotices, n.layer[0]);
        return false;
    };
    if (!ops.writeFile(n.begun, savemarks::markerText(begun)))
        return failBeforeSwap();
    std::vector<Entry> done;
    auto madeFile = [&](size_t k, savemarks::FileId id) {
        Entry e = entry(Role::New, k, w.fresh[k]);
        e.target = platform::extractFileName(n.target[k]);
        e.id = std::move(id);
        done.push_back(e);
    };
    if (!ops.writeFile(w.fresh[0], newShp) || !ops.writeFile(w.fresh[1], newShx))
        return failBeforeSwap();
    madeFile(0, savemarks::idOfBytes(newShp));
    madeFile(1, savemarks::idOfBytes(newShx));
    newShp.clear();
    if (hasTable) {
        if (!ops.copyFile(n.layer[2], w.fresh[2]))
            return failBeforeSwap();
        // Rows of deleted objects go, and then the table is packed: row k + 1
        // stays with object k for every program that reads the files.
        if (!deletedRows.empty() || L.ObjectsDeleted || static_cast<size_t>(tableRows) > L.Objects.size()) {
            if (!ops.step())
                return failBeforeSwap();
            try {
                platform::db::Table table;
                table.setDatabaseName(FWorkDir);
                table.setTableName(w.fresh[2]);
                table.setExclusive(true);
                table.open();
                const int rows = table.recordCount();
                for (int r : deletedRows)
                    if (r <= rows && table.setRecNo(r))
                        table.deleteRecord();
                // Packed while it is open (each deletion is on disk already):
                // the table is not opened a second time. "ID" goes on
                // numbering the rows where it numbered them (the system's
                // own layers); another program's identifiers stay, and so
                // does its "id" whatever it holds.
                table.packTable(QString::fromUtf16(layerwrite::RowNumberName));
                table.close();
                // A ".cpg" the engine wrote beside the copy (the code page
                // it guessed from the texts) is no file of the layer's.
                mapdata::deleteFileIfExists(platform::changeFileExt(w.fresh[2], u".cpg"));
            } catch (const platform::db::DbError &) {
                mapdata::deleteFileIfExists(platform::changeFileExt(w.fresh[2], u".cpg"));
                removeMade();
                ops.removeFile(n.begun);
                throw;
            }
        }
        madeFile(2, savemarks::idOfFile(w.fresh[2]));
    }
    if (!ops.writeFile(n.done, savemarks::markerText(done)))
        return failBeforeSwap();

    // The swap: each old file steps aside, the new one takes its name. The
    // swap marker names the files that step aside as they are, so that only
    // they ever come back.
    std::vector<Entry> aside;
    for (size_t k = 0; k < savemarks::layerExts().size(); ++k)
        if (swapping[k]) {
            Entry e = entry(Role::Old, k, w.old[k]);
            e.target = platform::extractFileName(n.target[k]);
            e.id = savemarks::idOfFile(n.layer[k]);
            aside.push_back(e);
        }
    if (!ops.writeFile(n.swap, savemarks::markerText(aside)))
        return failBeforeSwap();
    bool swapped = true;
    for (size_t k = 0; k < savemarks::layerExts().size() && swapped; ++k)
        if (swapping[k])
            swapped = ops.renameFile(n.layer[k], w.old[k]) && ops.renameFile(w.fresh[k], n.layer[k]);
    bool markersGone = false, cleaned = false;
    if (!swapped) {
        // Without the done marker the files set aside come back; when it
        // cannot go, the new ones are completed instead.
        const bool back = ops.removeFile(n.done);
        const SaveRecovery recovered = recoverLayerSave(L.FileName, ops);
        if (back || !recovered.ok) {
            layerwrite::reportLayerWriteFailure(FNotices, n.layer[0]);
            return false;
        }
        markersGone = true;
    } else {
        cleaned = true;
        for (size_t k = 0; k < savemarks::layerExts().size(); ++k)
            if (swapping[k])
                cleaned = ops.removeFile(w.old[k]) && cleaned;
    }

    // The object table follows the new files: the entries of the objects
    // that went are taken out, so that each entry after them keeps its own
    // state (whether the map shows it, which picking asks) at its new place.
    keepSavedObjects(L.Objects, written, [&](size_t i) { return L.Objects[i].Deleted || rowGone[i]; });
    RecalcLayer(layer);
    L.ObjectsModified = L.ObjectsDeleted = L.ObjectsAppended = false;
    DropLayerJournal(layer);
    if (refreshSnapshots)
        BackupLayer(layer, false);
    // The markers go last: until the journal has let go of the layer's
    // entries and the snapshots hold the new files, a stopped run has the
    // next start complete the save, which also drops those entries (taken up
    // again, an entry of an object that went would change the one now at its
    // place). Old files left over keep the markers, which say they are
    // spare; the first marker, which names the journal's new index too, goes
    // after the others.
    if (swapped)
        markersGone = cleaned && ops.removeFile(n.swap) && ops.removeFile(n.done);
    if (markersGone)
        ops.removeFile(n.begun);
    return true;
}

namespace {

// Whether row `rec` holds `number` in the number field, or nothing; the
// plain digits every writer leaves are read without the codec.
bool holdsRowNumber(const platform::db::dbf::DbfField &field, QByteArrayView rec, qint64 number,
                    platform::db::dbf::TextEncoding encoding)
{
    QByteArrayView cell = rec.sliced(field.offset, field.length);
    while (!cell.isEmpty() && cell.front() == ' ')
        cell = cell.sliced(1);
    while (!cell.isEmpty() && cell.back() == ' ')
        cell.chop(1);
    if (cell.isEmpty())
        return true;
    if (cell.size() < 18 && std::all_of(cell.begin(), cell.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return cell.toLongLong() == number;
    const QVariant v = platform::db::dbf::decodeValue(field, rec, encoding);
    return !v.isValid() || v.isNull() || v.toDouble() == double(number);
}

// Whether the number field of row `rec` holds `number` as the codec writes
// it (right-aligned digits), so that numbering the row anew leaves it as it is.
bool rowNumberAsWritten(const platform::db::dbf::DbfField &field, QByteArrayView rec, qint64 number)
{
    char digits[24];
    const int n = std::snprintf(digits, sizeof digits, "%lld", static_cast<long long>(number));
    if (field.decimals > 0 || n <= 0 || n > field.length)
        return false;
    const QByteArrayView cell = rec.sliced(field.offset, field.length);
    const qsizetype blanks = field.length - n;
    return std::all_of(cell.begin(), cell.begin() + blanks, [](char c) { return c == ' '; }) &&
           cell.sliced(blanks) == QByteArrayView(digits, n);
}

// Writes `number` into the number field of the row at `rec`, as the codec
// writes it (right-aligned; by the codec itself for a field with decimals).
bool putRowNumber(const platform::db::dbf::DbfField &field, char *rec, int recordLength, qint64 number,
                  platform::db::dbf::TextEncoding encoding)
{
    if (field.decimals > 0) {
        QByteArray row(rec, recordLength);
        try {
            platform::db::dbf::encodeValue(field, row, QVariant(number), encoding);
        } catch (const platform::db::DbError &) {
            return false;
        }
        std::copy(row.begin(), row.end(), rec);
        return true;
    }
    char digits[24];
    const int n = std::snprintf(digits, sizeof digits, "%lld", static_cast<long long>(number));
    if (n <= 0 || n > field.length)
        return false;
    std::fill(rec + field.offset, rec + field.offset + field.length - n, ' ');
    std::copy(digits, digits + n, rec + field.offset + field.length - n);
    return true;
}

} // namespace

std::optional<bool> MapDataCore::saveShifted(int layer, const SaveNames &n, const std::vector<char> &gone,
                                             bool throughSnapshots)
{
    TMapLayer &L = FProject.Layers[static_cast<size_t>(layer)];
    mapdata::KeptFile *shpFile = LayerRecordFile(layer);
    mapdata::KeptFile *jrnFile = JournalRecordFile();
    if (!shpFile)
        return std::nullopt;
    shp::FileHeader header;
    const QByteArrayView headBytes = shpFile->head();
    if (!shp::decodeFileHeader(headBytes.data(), headBytes.size(), header))
        return std::nullopt;
    const std::int32_t T = header.ShapeType;
    // Records of the plain point and poly layouts, each as a save writes it
    // (its head sound, nothing past its points, its rings closed), are moved
    // as they are; any other (Z and M blocks, texts, pictures) is written
    // anew by the whole rewrite.
    const bool plainPoints = T == shp::stPoint;
    const bool plainPolys = T == shp::stPolyline || T == shp::stPolygon;
    if (!plainPoints && !plainPolys)
        return std::nullopt;
    auto asSaved = [&](QByteArrayView c) {
        if (plainPoints)
            return c.size() == shp::PointContentSize && shp::getLE32(c.data()) == T;
        shp::PolyRecordHead h;
        return shp::decodePolyHead(c.data(), c.size(), h) && shp::polyHeadValid(h, shp::HeadRule::SaveFromLayerFile) &&
               c.size() == shp::PolyHeadSize + 4 * qsizetype(h.NumParts) + shp::PolyPointSize * qsizetype(h.NumPoints) &&
               (T != shp::stPolygon || rings::contentRingsClosed(c));
    };
    const size_t count = L.Objects.size();
    auto goes = [&](size_t i) { return L.Objects[i].Deleted || (i < gone.size() && gone[i]); };
    size_t first = 0;
    while (first < count && !goes(first))
        ++first;
    if (first == count)
        return std::nullopt;

    // Before the first object that goes: records changed in place only, and
    // every record ends before the place the shifted ones start.
    std::vector<savemarks::Piece> headPieces;
    shp::FileHeader grown = header;
    grown.XMin = grown.YMin = grown.XMax = grown.YMax = 0;
    qint64 headEnd = shp::FileHeaderSize;
    for (size_t i = 0; i < first; ++i) {
        const TMapObject &obj = L.Objects[i];
        const mapdata::StoredRecord stored = mapdata::storedRecord(obj, shpFile, jrnFile);
        const qint64 at = 2 * qint64(obj.ShpOffset) + shp::RecordHeaderSize;
        if (obj.ShpLength <= 0 || at + obj.ShpLength > shpFile->size())
            return std::nullopt;
        headEnd = std::max(headEnd, at + obj.ShpLength);
        if (!stored.journal) {
            const QByteArrayView content = stored.content();
            if (!asSaved(content))
                return std::nullopt;
            growByContent(grown, T, content);
            continue;
        }
        const QByteArray content = savedContent(T, stored.content().toByteArray(), true);
        if (content.size() != obj.ShpLength)
            return std::nullopt;
        growByContent(grown, T, content);
        if (shpFile->read(at, obj.ShpLength) != QByteArrayView(content))
            headPieces.push_back({0, at, content});
    }
    // The records after it, to be renumbered and placed one after the other
    // from where the first one that goes began: looked at first (what they
    // make the box, how long they are), then written straight into the patch.
    std::int32_t written = static_cast<std::int32_t>(first);
    shp::IndexEntry previous;
    if (first > 0)
        previous = {L.Objects[first - 1].ShpOffset, static_cast<std::int32_t>(L.Objects[first - 1].ShpLength / 2)};
    std::int32_t number = 0;
    const qint64 shpPos = 2 * qint64(shp::appendedRecordPlace(written, previous, number).Offset);
    if (shpPos < headEnd)
        return std::nullopt;
    std::map<size_t, QByteArray> fromJournal; // the versions the journal holds, as a save writes them
    qint64 shpTailBytes = 0, tailRecords = 0;
    for (size_t i = first; i < count; ++i) {
        if (goes(i))
            continue;
        const TMapObject &obj = L.Objects[i];
        const mapdata::StoredRecord stored = mapdata::storedRecord(obj, shpFile, jrnFile);
        QByteArrayView content;
        if (stored.journal) {
            content = fromJournal[i] = savedContent(T, stored.content().toByteArray(), true);
        } else {
            content = stored.content();
            if (content.size() != obj.ShpLength || !asSaved(content))
                return std::nullopt;
        }
        growByContent(grown, T, content);
        shpTailBytes += shp::RecordHeaderSize + content.size();
        ++tailRecords;
    }
    const qint64 shpSize = shpPos + shpTailBytes;
    const qint64 shxPos = shp::FileHeaderSize + qint64(shp::IndexEntrySize) * qint64(first);
    const qint64 shxTailBytes = qint64(shp::IndexEntrySize) * tailRecords;
    const qint64 shxSize = shxPos + shxTailBytes;

    // The rows the same way: those after the first row that goes move down;
    // "ID" numbers them anew where it numbered them (each row held its record
    // number or nothing), as the pack of the whole rewrite does.
    namespace dbfc = platform::db::dbf;
    const bool hasTable = !n.layer[2].isEmpty();
    QByteArray table, tableHead;
    dbfc::DbfHeader h;
    const dbfc::DbfField *id = nullptr;
    bool numbers = false;
    qint64 rows = 0, dbfPos = 0, dbfTailBytes = 0, dbfSize = 0;
    auto rowGoes = [&](qint64 r) { return r >= qint64(count) || goes(size_t(r)); };
    if (hasTable) {
        {
            mapdata::BinaryFile dbf;
            if (!dbf.open(n.layer[2]))
                return std::nullopt;
            table = dbf.readBytes(0, dbf.size());
        }
        if (table.size() < 32)
            return std::nullopt;
        try {
            h = dbfc::parseHeader(table, table.size(), n.layer[2]);
        } catch (const platform::db::DbError &) {
            return std::nullopt;
        }
        rows = h.recordCount;
        // Rows past the objects are only rows marked deleted (the caller
        // refused any other), and go.
        if (rows < qint64(count) || h.availableRecords < rows || h.recordLength <= 0)
            return std::nullopt;
        for (const dbfc::DbfField &f : h.fields)
            if (layerwrite::isRowNumberName(f.def.name) && f.type == 'N')
                id = &f;
        numbers = id != nullptr;
        // The pack writes every row's number, those before the first row
        // that goes too: one written otherwise there (blank, zeros before
        // it) is left to the whole rewrite.
        bool headAsWritten = true;
        for (qint64 r = 0; r < rows && numbers; ++r)
            if (!rowGoes(r)) {
                const QByteArrayView row = QByteArrayView(table).sliced(h.headerLength + r * h.recordLength, h.recordLength);
                numbers = holdsRowNumber(*id, row, r + 1, h.encoding);
                headAsWritten = headAsWritten && (r >= qint64(first) || rowNumberAsWritten(*id, row, r + 1));
            }
        if (numbers && !headAsWritten)
            return std::nullopt;
        qint64 keptRows = 0;
        for (qint64 r = 0; r < rows; ++r)
            keptRows += rowGoes(r) ? 0 : 1;
        dbfPos = h.headerLength + qint64(first) * h.recordLength;
        dbfTailBytes = (keptRows - qint64(first)) * h.recordLength + 1;
        dbfSize = dbfPos + dbfTailBytes;
        tableHead = table.left(8);
        dbfc::putDateAndCount(tableHead, platform::currentDateTime().date(), quint32(keptRows));
    }

    // The tail moved costs twice its bytes (the patch, then the files): the
    // layer written anew costs its bytes once.
    const qint64 moved = shpTailBytes + shxTailBytes + dbfTailBytes;
    const qint64 whole = shpSize + shxSize + (hasTable ? dbfSize : 0);
    if (2 * moved > whole)
        return std::nullopt;

    // The patch, each piece's bytes written straight into it.
    std::vector<std::pair<int, qint64>> sizes = {{0, shpSize}, {1, shxSize}};
    if (hasTable)
        sizes.emplace_back(2, dbfSize);
    qint64 headPieceBytes = 0;
    for (const savemarks::Piece &p : headPieces)
        headPieceBytes += p.bytes.size();
    savemarks::PatchBuilder patch(throughSnapshots, sizes,
                                  headPieceBytes + moved + 2 * shp::FileHeaderSize + (hasTable ? 8 : 0));
    QByteArray &text = patch.bytes();
    for (const savemarks::Piece &p : headPieces) {
        patch.piece(p.ext, p.pos, p.bytes.size());
        text.append(p.bytes);
    }
    headPieces.clear();
    const auto shpHead = shp::encodeFileHeader(grown, shpSize);
    const auto shxHead = shp::encodeFileHeader(grown, shxSize);
    patch.piece(0, 0, shp::FileHeaderSize);
    text.append(shpHead.data(), shp::FileHeaderSize);
    QByteArray shxTail;
    shxTail.reserve(shxTailBytes);
    patch.piece(0, shpPos, shpTailBytes);
    for (size_t i = first; i < count; ++i) {
        if (goes(i))
            continue;
        const auto journalled = fromJournal.find(i);
        appendRecord(text, shxTail,
                     journalled != fromJournal.end() ? QByteArrayView(journalled->second)
                                                     : mapdata::storedRecord(L.Objects[i], shpFile, jrnFile).content(),
                     written, previous);
    }
    fromJournal.clear();
    patch.piece(1, 0, shp::FileHeaderSize);
    text.append(shxHead.data(), shp::FileHeaderSize);
    patch.piece(1, shxPos, shxTailBytes);
    text.append(shxTail);
    shxTail = QByteArray();
    if (hasTable) {
        patch.piece(2, 0, tableHead.size());
        text.append(tableHead);
        patch.piece(2, dbfPos, dbfTailBytes);
        qint64 k = qint64(first);
        for (qint64 r = qint64(first); r < rows; ++r) {
            if (rowGoes(r))
                continue;
            const qsizetype at = text.size();
            text.append(QByteArrayView(table).sliced(h.headerLength + r * h.recordLength, h.recordLength));
            if (numbers && k != r && !putRowNumber(*id, text.data() + at, h.recordLength, k + 1, h.encoding))
                return std::nullopt;
            ++k;
        }
        text.append(char(dbfc::kFileEnd));
        table = QByteArray();
    }
    QByteArray patchBytes;
    std::vector<savemarks::Piece> pieces;
    if (!patch.finish(patchBytes, pieces))
        return std::nullopt;

    mapdata::FileOps &ops = fileOps();
    // Files whose snapshots must stay the last saved state get files of
    // their own first.
    if (!throughSnapshots)
        for (size_t k = 0; k < 3; ++k)
            if (!n.layer[k].isEmpty() && platform::fileHasOtherNames(n.layer[k]) && !ops.copyFile(n.layer[k], n.layer[k]))
                return false;
    // The whole patch is on disk before the first byte of the files changes:
    // from then on the save is made, by this run or, stopped, by the next
    // start that finds the patch (the same bytes at the same places, then
    // the files cut).
    if (!ops.writeFile(n.patch, patchBytes)) {
        ops.removeFile(n.patch);
        return false;
    }
    auto apply = [&] {
        for (const savemarks::Piece &p : pieces)
            if (!ops.writeInPlace(n.layer[static_cast<size_t>(p.ext)], p.pos, p.bytes))
                return false;
        for (const auto &[ext, size] : sizes)
            if (!ops.truncateInPlace(n.layer[static_cast<size_t>(ext)], size))
                return false;
        return true;
    };
    // A step that fails is tried once more from the start; failing again,
    // the files stay as the patch left them half way, which the next start
    // completes: meanwhile the layer is not written again.
    if (!apply() && !apply()) {
        L.ReadOnly = true;
        FNotices.error(QStringLiteral("Сохранение слоя ") + n.layer[0] +
                       QStringLiteral(" не завершено: оно будет завершено при следующем открытии слоя, до тех пор "
                                      "слой не записывается !"));
        return false;
    }
    pieces.clear();
    patchBytes = QByteArray();

    // The object table follows the files, as after the whole rewrite.
    keepSavedObjects(L.Objects, written, goes);
    RecalcLayer(layer);
    return true;
}

std::optional<bool> MapDataCore::savePatched(int layer, const SaveNames &n, bool throughSnapshots)
{
    TMapLayer &L = FProject.Layers[static_cast<size_t>(layer)];
    mapdata::KeptFile *shpFile = LayerRecordFile(layer);
    mapdata::KeptFile *jrnFile = JournalRecordFile();
    if (!shpFile || L.ObjectsDeleted)
        return std::nullopt;
    shp::FileHeader header;
    const QByteArrayView headBytes = shpFile->head();
    if (!shp::decodeFileHeader(headBytes.data(), headBytes.size(), header))
        return std::nullopt;
    const std::int32_t T = header.ShapeType;

    // Every object whose current version is the journal's: its content as a
    // save writes it, over its record's content when as long.
    std::vector<savemarks::Piece> pieces;
    const bool polygons = shp::isPolygonType(T);
    shp::FileHeader grown = header;
    bool mayShrink = false;
    for (const TMapObject &obj : L.Objects) {
        if (obj.Deleted)
            return std::nullopt;
        const mapdata::StoredRecord stored = mapdata::storedRecord(obj, shpFile, jrnFile);
        if (!stored.journal) {
            // A record nobody changed is left as it is, unless it holds an
            // open ring: no save leaves one, so the layer is rewritten.
            if (polygons && !rings::contentRingsClosed(stored.content()))
                return std::nullopt;
            continue;
        }
        const QByteArray content = savedContent(T, stored.content().toByteArray(), true);
        const qint64 at = 2 * qint64(obj.ShpOffset) + shp::RecordHeaderSize;
        if (content.size() != obj.ShpLength || obj.ShpLength <= 0 || at + obj.ShpLength > shpFile->size())
            return std::nullopt;
        const QByteArray old = shpFile->read(at, obj.ShpLength).toByteArray();
        if (old.size() != obj.ShpLength)
            return std::nullopt;
        if (old == content)
            continue;
        // The header's box grows by the new record; one whose old record
        // lay on its edge may let it shrink, which only a look at every
        // record tells.
        shp::FileHeader oldBox;
        growByContent(oldBox, T, old);
        mayShrink = mayShrink || oldBox.XMin == header.XMin || oldBox.YMin == header.YMin ||
                    oldBox.XMax == header.XMax || oldBox.YMax == header.YMax;
        growByContent(grown, T, content);
        pieces.push_back({0, at, content});
    }
    if (mayShrink) {
        grown.XMin = grown.YMin = grown.XMax = grown.YMax = 0;
        for (const TMapObject &obj : L.Objects) {
            const mapdata::StoredRecord stored = mapdata::storedRecord(obj, shpFile, jrnFile);
            growByContent(grown, T, savedContent(T, stored.content().toByteArray(), stored.journal));
        }
    }
    if (grown.XMin != header.XMin || grown.YMin != header.YMin || grown.XMax != header.XMax ||
        grown.YMax != header.YMax) {
        const auto shpHead = shp::encodeFileHeader(grown, shpFile->size());
        pieces.push_back({0, 0, QByteArray(shpHead.data(), shp::FileHeaderSize)});
        const qint64 shxSize = QFileInfo(n.layer[1]).size();
        const auto shxHead = shp::encodeFileHeader(grown, shxSize);
        pieces.push_back({1, 0, QByteArray(shxHead.data(), shp::FileHeaderSize)});
    }

    mapdata::FileOps &ops = fileOps();
    // Files whose snapshots must stay the last saved state get files of
    // their own first, so that the patch leaves the snapshots alone.
    if (!throughSnapshots)
        for (size_t k : {size_t(0), size_t(1)})
            if (std::any_of(pieces.begin(), pieces.end(), [k](const savemarks::Piece &p) { return size_t(p.ext) == k; }) &&
                platform::fileHasOtherNames(n.layer[k]) && !ops.copyFile(n.layer[k], n.layer[k]))
                return false;
    if (!pieces.empty()) {
        // Written through the snapshots, the records are the saved state at
        // once: the rest of the set (a row written before the save) follows
        // before the patch goes, and a run stopped meanwhile has the next one
        // complete both (SaveRecovery::snapshotsFollow), never leaving new
        // records beside the last save's table.
        if (!ops.writeFile(n.patch, savemarks::patchText(pieces, throughSnapshots))) {
            ops.removeFile(n.patch);
            return false;
        }
        for (const savemarks::Piece &p : pieces)
            if (!ops.writeInPlace(n.layer[static_cast<size_t>(p.ext)], p.pos, p.bytes))
                return false; // the patch marker stays: the next save or start writes it again
    }
    // The layer's extent follows the header, as the recalculation after a
    // save sets it.
    L.MtMinX = grown.XMin;
    L.MtMinY = grown.YMin;
    L.MtMaxX = grown.XMax;
    L.MtMaxY = grown.YMax;
    L.CenterX = L.MtMinX + (L.MtMaxX - L.MtMinX) / 2;
    L.CenterY = L.MtMinY + (L.MtMaxY - L.MtMinY) / 2;
    return true;
}

// ---------------------------------------------------------------------------
// Saving a selection as a layer

bool MapDataCore::SaveSelectionAsLayer(const mapdata::MapView &view, const TSelObjects &selection,
                                       const QString &fileName)
{
    QString shpName, shxName, dbfName;
    if (!writableLayerFiles(fileName, shpName, shxName, dbfName))
        return false;
    shp::FileHeader header;
    if (!layerwrite::readLayerHeader(shpName, header))
        return false;
    const std::int32_t T = header.ShapeType;
    const shp::RecordKind targetKind = shp::recordKindOf(T);
    if (T == shp::stRaster)
        return false;

    // The files as they are, to be put back whole when a write fails.
    QByteArray shpBytes, shxBytes, dbfBytes;
    {
        mapdata::BinaryFile f;
        if (f.open(shpName))
            shpBytes = f.readBytes(0, f.size());
        if (f.open(shxName))
            shxBytes = f.readBytes(0, f.size());
        if (f.open(dbfName))
            dbfBytes = f.readBytes(0, f.size());
    }
    mapdata::FileOps &ops = fileOps();
    auto putBack = [&] {
        ops.writeFile(shpName, shpBytes);
        ops.writeFile(shxName, shxBytes);
        ops.writeFile(dbfName, dbfBytes);
    };

    // Records go after those the target has (none, for a fresh template).
    std::int32_t written = static_cast<std::int32_t>(shp::indexEntryCount(shxBytes.size()));
    shp::IndexEntry previous;
    if (written > 0 && shxBytes.size() >= shp::FileHeaderSize + qint64(shp::IndexEntrySize) * written)
        previous = shp::decodeIndexEntry(shxBytes.constData() + shp::FileHeaderSize +
                                         qint64(shp::IndexEntrySize) * (written - 1));
    else
        written = 0;
    QByteArray newShp = shpBytes.left(written > 0 ? 2 * (qint64(previous.Offset) + previous.ContentLength) +
                                                        shp::RecordHeaderSize
                                                  : shp::FileHeaderSize);
    QByteArray newShx = shxBytes.left(shp::FileHeaderSize + qint64(shp::IndexEntrySize) * written);
    if (newShp.size() < shp::FileHeaderSize)
        newShp = padded(newShp, shp::FileHeaderSize);

    const std::vector<TSelObject> &entries = selection.Entries;

    try {
        platform::db::Table target;
        target.setDatabaseName(FWorkDir);
        target.setTableName(dbfName);
        target.open();
        for (const TSelObject &entry : entries) {
            if (!validLayer(entry.Layer))
                continue;
            const TMapLayer &source = FProject.Layers[static_cast<size_t>(entry.Layer)];
            QString sourceShp;
            GetLayerShpName(source.FileName, QString(), sourceShp);
            shp::FileHeader sourceHeader;
            if (!layerwrite::readLayerHeader(existingFile(sourceShp), sourceHeader))
                continue;
            // Text/symbol and raster records have no place in a plain layer.
            const shp::RecordKind sourceKind = shp::recordKindOf(sourceHeader.ShapeType);
            if (sourceKind != shp::RecordKind::Point && sourceKind != shp::RecordKind::Poly)
                continue;
            // In map coordinates: the new layer has no projection (it is
            // opened as a new layer, and objects of layers with different
            // projections may go into it together).
            TShpObject shape;
            ReadObject(view, entry.Layer, entry.Index, shape);
            bool sourceProjected = false;
            {
                mapdata::LayerUnits units(*this, entry.Layer);
                sourceProjected = units.active();
            }
            // The reader converts the stored box's corners, which need not
            // hold the converted points: the box of the points is written.
            if (sourceProjected)
                mapdata::recomputePointsBox(shape);
            qsizetype points = 0;
            for (const TShpParts &p : shape.Parts)
                points += p.Points.size();
            if (points == 0)
                continue; // nothing to place
            const std::int32_t s = shape.ShapeType;
            const bool isPoint = s == shp::stPoint || s == shp::stPointZ || s == shp::stPointM;
            const bool isLine = s == shp::stPolyline || s == shp::stPolylineZ || s == shp::stPolylineM;
            const bool isPolygon = s == shp::stPolygon || s == shp::stPolygonZ || s == shp::stPolygonM;
            const bool linesTarget = T == shp::stPolyline || T == shp::stPolylineZ || T == shp::stPolylineM;
            bool fits = false;
            if (targetKind == shp::RecordKind::Point)
                fits = isPoint;
            else if (targetKind == shp::RecordKind::Poly)
                fits = linesTarget ? (isLine || isPolygon) : isPolygon;
            if (!fits)
                continue;
            shape.ShapeType = T;
            if (targetKind == shp::RecordKind::Point) {
                const TShpPoint first = shape.Parts.front().Points.front();
                shape.Parts.assign(1, TShpParts{{first}});
            }
            QByteArray content = shp::encodeObjectContent(T, shape, FTemplate);
            rings::closeContentRings(T, content, false);
            appendRecord(newShp, newShx, content, written, previous);

            // The row: fields of the same name from the source row, then the
            // number and the date.
            const int rowCount = target.recordCount();
            target.append();
            QString sourceShpName, sourceShx, sourceDbf;
            GetLayerFileNames(source.FileName, QString(), sourceShpName, sourceShx, sourceDbf);
            sourceDbf = existingFile(sourceDbf);
            if (!sourceDbf.isEmpty()) {
                platform::db::Table from;
                from.setDatabaseName(FWorkDir);
                from.setTableName(sourceDbf);
                from.open();
                if (from.setRecNo(entry.Index + 1))
                    for (int f = 0; f < target.fieldCount(); ++f) {
                        platform::db::Field &field = target.field(f);
                        if (platform::db::Field *value = from.findField(field.fieldName()))
                            field.setValue(value->value());
                    }
                from.close();
            }
            layerwrite::numberNewRow(target, rowCount);
            if (platform::db::Field *date = target.findField(u"DATEEDIT"))
                date->setValue(platform::currentDateTime().date());
            target.post();
            growBox(header.XMin, header.YMin, header.XMax, header.YMax, shape.XMin, shape.YMin, shape.XMax,
                    shape.YMax);
        }
        target.close();
    } catch (...) {
        putBack();
        throw;
    }

    const auto shpHead = shp::encodeFileHeader(header, newShp.size());
    const auto shxHead = shp::encodeFileHeader(header, newShx.size());
    newShp.replace(0, shp::FileHeaderSize, QByteArray(shpHead.data(), shp::FileHeaderSize));
    newShx.replace(0, shp::FileHeaderSize, QByteArray(shxHead.data(), shp::FileHeaderSize));
    if (!ops.writeFile(shpName, newShp) || !ops.writeFile(shxName, newShx)) {
        putBack();
        layerwrite::reportLayerWriteFailure(FNotices, shpName);
        return false;
    }
    return true;
}

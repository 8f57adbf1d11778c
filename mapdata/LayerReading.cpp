// Reading a layer's files into its record: the files kept open while the
// layer is open, and the one scan of the index and the record heads behind
// opening a layer, its recalculation and the recalculation of its extents.

#include "mapdata/MapDataCore.h"

#include "platform/MessageText.h"
#include "platform/Paths.h"
#include "platform/db/DbTypes.h"
#include "platform/db/DbfCodec.h"
#include "platform/db/DbfFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

using mapdata::KeptFile;

namespace {

bool unsetBox(const TBlockExtent &b) { return b.XMin == 0 && b.YMin == 0 && b.XMax == 0 && b.YMax == 0; }

// The content of a record at hand: its position, its length (the larger of
// the table's and that of the record's own header, as the drawing reads it)
// no further than the end of the file, and the number its header gives.
struct RecordPlace {
    qint64 pos = 0;
    qint64 available = 0;
    std::int32_t number = 0;
    qint64 stated = -1;   // the length its header gives, in bytes (-1: no header)
};

RecordPlace placeOf(KeptFile &file, qint64 offsetWords, qint64 lengthBytes)
{
    RecordPlace p;
    if (offsetWords < 0)
        return p;
    p.pos = 2 * offsetWords + shp::RecordHeaderSize;
    const QByteArrayView h = file.read(p.pos - shp::RecordHeaderSize, shp::RecordHeaderSize);
    if (h.size() == shp::RecordHeaderSize) {
        const shp::RecordHeader header = shp::decodeRecordHeader(h.data());
        p.number = header.Number;
        p.stated = 2 * static_cast<qint64>(header.ContentLength);
        lengthBytes = std::max<qint64>(lengthBytes, p.stated);
    }
    p.available = std::clamp<qint64>(file.size() - p.pos, 0, std::max<qint64>(lengthBytes, 0));
    return p;
}

// What the record's head tells, by the rule the drawing draws by; for the
// extents a text record of kind 0 (drawn as nothing) has no box.
mapdata::RecordCheck recordCheck(KeptFile &file, std::int32_t headerType, const RecordPlace &at,
                                 bool forExtents = false)
{
    // Only the head is read: the rule needs no more.
    const qint64 head = std::min<qint64>(at.available, shp::TextHeadSize);
    const QByteArrayView bytes = head > 0 ? file.read(at.pos, head) : QByteArrayView();
    mapdata::RecordCheck record = mapdata::checkRecordHead(headerType, bytes, at.available);
    if (forExtents && record.state == mapdata::RecordCheck::Sound &&
        shp::recordKindOf(headerType) == shp::RecordKind::Text && shp::getLE32(bytes.data()) <= 0)
        record.state = mapdata::RecordCheck::Empty;
    return record;
}

// Index entries that point into the record of another entry (every entry at
// the first record, one a few words into its neighbour): of entries whose
// records overlap, those whose record does not bear their number (entry k,
// record k + 1) name no record of their own. `ranges` holds each entry's
// first word and the word after its record (an empty range: not looked at).
std::vector<bool> overlappingEntries(const std::vector<std::pair<qint64, qint64>> &ranges,
                                     const std::vector<std::int32_t> &numbers)
{
    std::vector<bool> out(ranges.size(), false);
    std::vector<size_t> order;
    order.reserve(ranges.size());
    for (size_t i = 0; i < ranges.size(); ++i)
        if (ranges[i].second > ranges[i].first)
            order.push_back(i);
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return ranges[a].first < ranges[b].first; });
    // Runs of ranges that overlap one another.
    for (size_t from = 0; from < order.size();) {
        size_t to = from + 1;
        qint64 end = ranges[order[from]].second;
        while (to < order.size() && ranges[order[to]].first < end) {
            end = std::max(end, ranges[order[to]].second);
            ++to;
        }
        if (to - from > 1)
            for (size_t k = from; k < to; ++k)
                if (numbers[order[k]] != static_cast<std::int64_t>(order[k]) + 1)
                    out[order[k]] = true;
        from = to;
    }
    return out;
}

void growBlock(TBlockExtent &b, const TBlockExtent &by) { growBox(b.XMin, b.YMin, b.XMax, b.YMax, by.XMin, by.YMin, by.XMax, by.YMax); }

// Rows of a dBase table as its file holds them: whole records after the
// header; an end mark beyond the header's rows is no row.
qint64 rowsInFile(const platform::db::dbf::DbfHeader &h, qint64 fileSize, bool endsWithMark)
{
    qint64 body = fileSize - h.headerLength;
    if (endsWithMark && body > static_cast<qint64>(h.recordCount) * h.recordLength)
        --body;
    return std::max<qint64>(body, 0) / h.recordLength;
}

// Where the field descriptions of a dBase header end, their end mark
// included; 0 when no mark follows a description in the bytes.
qint64 describedHeaderLength(QByteArrayView header)
{
    using namespace platform::db::dbf;
    for (qsizetype at = kHeaderSize; at < header.size(); at += kDescriptorSize)
        if (header[at] == kHeaderEnd)
            return at + 1;
    return 0;
}

} // namespace

QByteArrayView mapdata::recordContent(KeptFile &file, qint64 offsetWords, qint64 tableLengthBytes)
{
    const qint64 pos = 2 * offsetWords + shp::RecordHeaderSize;
    if (offsetWords < 0 || pos >= file.size())
        return {};
    qint64 length = std::max<qint64>(tableLengthBytes, 0);
    // The header and the content as the table gives it in one read; a longer
    // record by its own header in a second.
    const QByteArrayView both = file.read(pos - shp::RecordHeaderSize, shp::RecordHeaderSize + length);
    if (both.size() < shp::RecordHeaderSize)
        return {};
    const qint64 stated = 2 * static_cast<qint64>(shp::decodeRecordHeader(both.data()).ContentLength);
    if (stated <= length)
        return both.sliced(shp::RecordHeaderSize);
    return file.read(pos, stated);
}

QByteArrayView mapdata::StoredRecord::content() const
{
    return file ? recordContent(*file, offsetWords, lengthBytes) : QByteArrayView();
}

mapdata::StoredRecord mapdata::storedRecord(const TMapObject &obj, KeptFile *layerFile, KeptFile *journal)
{
    if (journalHolds(obj) && journal)
        return {journal, obj.JrnOffset, 2 * qint64(obj.JrnLength), true};
    return {layerFile, obj.ShpOffset, obj.ShpLength, false};
}

mapdata::StoredRecord MapDataCore::Record(int layer, int index)
{
    if (!validLayer(layer))
        return {};
    const TMapLayer &L = FProject.Layers[static_cast<size_t>(layer)];
    if (index < 0 || static_cast<size_t>(index) >= L.Objects.size())
        return {};
    // The layer's files are kept open: no name is looked up, no file opened.
    KeptLayer *kept = keptLayer(layer);
    if (!kept->shp->ready())
        return {};
    const TMapObject &obj = L.Objects[static_cast<size_t>(index)];
    // The journal, which the map control writes at every edit, is looked at
    // for each object read from it.
    return mapdata::storedRecord(obj, kept->shp.get(), mapdata::journalHolds(obj) ? JournalRecordFile() : nullptr);
}

std::unique_ptr<mapdata::LayerReader> MapDataCore::Reader(int layer) const
{
    if (!validLayer(layer))
        return nullptr;
    // As existingFile finds them, without its memory of spellings, which
    // belongs to the store's own thread.
    auto found = [](const QString &name) -> QString {
        if (QFileInfo(name).isFile())
            return name;
        const QString other = platform::findExistingPath(name);
        return !other.isEmpty() && QFileInfo(other).isFile() ? other : QString();
    };
    QString shpName, shxName;
    GetLayerShapeNames(FProject.Layers[static_cast<size_t>(layer)].FileName, QString(), shpName, shxName);
    const QString shp = found(shpName);
    auto reader = std::make_unique<mapdata::LayerReader>();
    if (shp.isEmpty() || !reader->layer_.open(shp))
        return nullptr;
    if (const QString journal = found(JournalShpName()); !journal.isEmpty())
        reader->journal_.open(journal);
    return reader;
}

namespace {

// What the map makes of a stored record, its parts and points included:
// sound with its box, or why it shows nothing.
mapdata::RecordCheck shownRecord(const mapdata::StoredRecord &at, std::int32_t headerType)
{
    const RecordPlace place = placeOf(*at.file, at.offsetWords, at.lengthBytes);
    mapdata::RecordCheck record = recordCheck(*at.file, headerType, place);
    if (record.state != mapdata::RecordCheck::Sound)
        return record;
    // Parts and points, as the drawing reads them.
    std::int32_t parts = 0, points = 0;
    int headSize = 0, pointSize = 0;
    const TBlockExtent *box = nullptr;
    const QByteArrayView head = at.file->read(place.pos, std::min<qint64>(place.available, shp::TextHeadSize));
    switch (shp::recordKindOf(headerType)) {
    case shp::RecordKind::Poly: {
        shp::PolyRecordHead h;
        shp::decodePolyHead(head.data(), head.size(), h);
        parts = h.NumParts;
        points = h.NumPoints;
        headSize = shp::PolyHeadSize;
        pointSize = shp::PolyPointSize;
        box = &record.box;
        break;
    }
    case shp::RecordKind::Text: {
        TTextRecord t;
        shp::decodeTextHead(head.data(), head.size(), t);
        parts = t.NumParts;
        points = t.NumPoints;
        headSize = shp::TextHeadSize;
        pointSize = shp::WidePointSize;
        break;
    }
    default:
        return record;
    }
    const qint64 bytes = 4 * static_cast<qint64>(parts) + static_cast<qint64>(pointSize) * points;
    const QByteArrayView v = at.file->read(place.pos + headSize, bytes);
    if (v.size() < bytes)
        return {mapdata::RecordCheck::Damaged, QStringLiteral("запись обрезана"), {}};
    std::vector<std::int32_t> starts(static_cast<size_t>(parts));
    for (std::int32_t j = 0; j < parts; ++j)
        starts[static_cast<size_t>(j)] = shp::getPartStart(v.data() + 4 * j);
    std::vector<TShpPoint> pts(static_cast<size_t>(points));
    const char *p = v.data() + 4 * static_cast<qint64>(parts);
    for (std::int32_t k = 0; k < points; ++k)
        pts[static_cast<size_t>(k)] = pointSize == shp::WidePointSize
                                          ? shp::getWidePoint(p + static_cast<qint64>(pointSize) * k)
                                          : shp::getPolyPoint(p + static_cast<qint64>(pointSize) * k);
    if (const QString why = mapdata::partsFault(starts, pts, box); !why.isEmpty())
        return {mapdata::RecordCheck::Damaged, why, {}};
    return record;
}

} // namespace

std::optional<TBlockExtent> MapDataCore::StoredBox(int layer, int index, bool fromJournal)
{
    if (!validLayer(layer))
        return std::nullopt;
    const TMapLayer &L = FProject.Layers[static_cast<size_t>(layer)];
    if (index < 0 || static_cast<size_t>(index) >= L.Objects.size())
        return std::nullopt;
    KeptFile *shpFile = LayerRecordFile(layer);
    const QByteArrayView fileHead = shpFile ? shpFile->head() : QByteArrayView();
    shp::FileHeader header;
    if (!shp::decodeFileHeader(fileHead.data(), fileHead.size(), header))
        return std::nullopt;
    const TMapObject &obj = L.Objects[static_cast<size_t>(index)];
    return storedBoxIn(L, index, shpFile, fromJournal && mapdata::journalHolds(obj) ? JournalRecordFile() : nullptr,
                       header.ShapeType);
}

std::optional<TBlockExtent> MapDataCore::storedBoxIn(const TMapLayer &L, int index, mapdata::KeptFile *shpFile,
                                                     mapdata::KeptFile *journal, std::int32_t shapeType)
{
    const TMapObject &obj = L.Objects[static_cast<size_t>(index)];
    // An object the map does not show has no box: what the search finds of
    // it is not put on the map.
    if (obj.Misplaced)
        return TBlockExtent{};
    const mapdata::StoredRecord at =
        journal && mapdata::journalHolds(obj) ? mapdata::storedRecord(obj, shpFile, journal)
                                              : mapdata::storedRecord(obj, shpFile, nullptr);
    const mapdata::RecordCheck record = shownRecord(at, shapeType);
    if (record.state != mapdata::RecordCheck::Sound)
        return TBlockExtent{};
    return record.box;
}

mapdata::ReadFault MapDataCore::ObjectShowFault(int layer, int index)
{
    if (!validLayer(layer))
        return {};
    const TMapLayer &L = FProject.Layers[static_cast<size_t>(layer)];
    QString shpName, shxName, dbfName;
    GetLayerFileNames(L.FileName, QString(), shpName, shxName, dbfName);
    const QString shp = existingFile(shpName);
    auto fault = [&](qint64 record, const QString &why) {
        return mapdata::ReadFault{QDir::toNativeSeparators(shp.isEmpty() ? shpName : shp), record, why};
    };
    if (L.MapType != mtShapeLayer && L.MapType != mtTextLayer)
        return fault(0, QStringLiteral("слои этого вида на карте не показываются"));
    if (shp.isEmpty())
        return fault(0, QStringLiteral("файл не найден"));
    const QString shx = existingFile(shxName);
    if (shx.isEmpty())
        return fault(0, QStringLiteral("нет файла индекса ") + QDir::toNativeSeparators(shxName));
    if (existingFile(dbfName).isEmpty())
        return fault(0, QStringLiteral("нет файла таблицы ") + QDir::toNativeSeparators(dbfName));
    KeptFile *file = LayerRecordFile(layer);
    if (!file)
        return fault(0, QStringLiteral("файл не читается"));
    if (const QString why = mapdata::layerHeadFault(file->head(), !L.Objects.empty()); !why.isEmpty())
        return fault(0, why);
    if (index < 0 || static_cast<size_t>(index) >= L.Objects.size())
        return fault(index + 1, QStringLiteral("такого объекта нет в слое (объектов - ") +
                                    QString::number(L.Objects.size()) + u')');
    const TMapObject &obj = L.Objects[static_cast<size_t>(index)];
    if (obj.Misplaced)
        return {QDir::toNativeSeparators(shx), index + 1,
                mapdata::notShown(QStringLiteral("указывает не на запись слоя"))};
    if (2 * static_cast<qint64>(obj.ShpOffset) + shp::RecordHeaderSize + std::max(obj.ShpLength, 0) > file->size())
        return fault(index + 1, QStringLiteral("запись не помещается в файле"));
    shp::FileHeader header;
    shp::decodeFileHeader(file->head().data(), file->head().size(), header);
    const mapdata::RecordCheck record = shownRecord(mapdata::storedRecord(obj, file, nullptr), header.ShapeType);
    if (record.state == mapdata::RecordCheck::Damaged)
        return fault(index + 1, mapdata::notShown(record.why));
    return fault(index + 1, QStringLiteral("в записи нет координат объекта"));
}

// ---------------------------------------------------------------------------
// Kept files

MapDataCore::KeptLayer *MapDataCore::keptLayer(int layer)
{
    if (!validLayer(layer))
        return nullptr;
    // Layers gone take their files with them.
    FKeptLayers.resize(FProject.Layers.size());
    std::unique_ptr<KeptLayer> &k = FKeptLayers[static_cast<size_t>(layer)];
    if (!k)
        k = std::make_unique<KeptLayer>();
    const TMapLayer &L = FProject.Layers[static_cast<size_t>(layer)];
    if (k->fileName == L.FileName && k->workDir == FWorkDir && k->shp->ready())
        return k.get();
    k->fileName = L.FileName;
    k->workDir = FWorkDir;
    QString shpName, shxName;
    GetLayerShapeNames(L.FileName, QString(), shpName, shxName);
    // A relative name, with a folder of its own or without, lies in the work folder.
    const QString shp = existingFile(shpName), shx = existingFile(shxName);
    k->shp->close();
    k->shx->close();
    if (!shp.isEmpty())
        k->shp->open(shp);
    if (!shx.isEmpty())
        k->shx->open(shx);
    return k.get();
}

KeptFile *MapDataCore::keptJournal()
{
    if (FKeptJournalDir != FWorkDir || !FKeptJournal->ready()) {
        FKeptJournalDir = FWorkDir;
        FKeptJournal->close();
        const QString name = existingFile(JournalShpName());
        if (!name.isEmpty())
            FKeptJournal->open(name);
    }
    return FKeptJournal->ready() ? FKeptJournal.get() : nullptr;
}

KeptFile *MapDataCore::LayerRecordFile(int layer)
{
    KeptLayer *kept = keptLayer(layer);
    if (!kept)
        return nullptr;
    kept->shp->check();
    return kept->shp->ready() ? kept->shp.get() : nullptr;
}

KeptFile *MapDataCore::JournalRecordFile()
{
    KeptFile *journal = keptJournal();
    if (journal) {
        journal->check();
        // Gone since: looked for again.
        if (!journal->ready())
            journal = keptJournal();
    }
    return journal;
}

void MapDataCore::ReleaseLayerFiles(int layer)
{
    if (layer >= 0 && static_cast<size_t>(layer) < FKeptLayers.size())
        FKeptLayers[static_cast<size_t>(layer)].reset();
}

void MapDataCore::ReleaseLayerFiles()
{
    FKeptLayers.clear();
    FKeptJournal->close();
    FKeptJournalDir.clear();
}

int MapDataCore::LayerOfSameFiles(const QString &fileName, int except) const
{
    QString shp;
    GetLayerShpName(fileName, QString(), shp);
    shp = existingFile(shp);
    if (shp.isEmpty())
        return -1;
    const QString path = QFileInfo(shp).canonicalFilePath();
    for (int i = 0; i < static_cast<int>(FProject.Layers.size()); ++i) {
        const TMapLayer &L = FProject.Layers[static_cast<size_t>(i)];
        if (i == except || L.Closed || L.SameFilesAsOther ||
            (L.MapType != 0 && L.MapType != mtShapeLayer && L.MapType != mtTextLayer))
            continue;
        QString other;
        GetLayerShpName(L.FileName, QString(), other);
        other = existingFile(other);
        if (!other.isEmpty() && QFileInfo(other).canonicalFilePath() == path)
            return i;
    }
    return -1;
}

bool MapDataCore::LayerWritable(int layer) const
{
    return validLayer(layer) && !FProject.Layers[static_cast<size_t>(layer)].ReadOnly;
}

bool MapDataCore::layerOpenedReadOnly(const QString &shpName) const
{
    const QString path = QFileInfo(shpName).absoluteFilePath();
    for (const TMapLayer &L : FProject.Layers) {
        // A layer left unopened for another's files reads none of them.
        if (!L.ReadOnly || L.Closed || L.SameFilesAsOther)
            continue;
        QString shp;
        GetLayerShpName(L.FileName, QString(), shp);
        shp = existingFile(shp);
        if (!shp.isEmpty() && QFileInfo(shp).absoluteFilePath() == path)
            return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// The scan

bool MapDataCore::scanLayer(int layer, ScanMode mode, TLayerCheck &check, qint64 onlyBlock)
{
    KeptLayer *kept = keptLayer(layer);
    if (!kept)
        return false;
    TMapLayer &L = FProject.Layers[static_cast<size_t>(layer)];
    KeptFile &shpFile = *kept->shp, &shxFile = *kept->shx;
    // An operation over the whole layer looks at its files once.
    shpFile.check();
    shxFile.check();
    if (!shpFile.ready() || !shxFile.ready()) {
        // Which file, for the message: missing, or there and not readable.
        QString shpName, shxName;
        GetLayerShapeNames(L.FileName, QString(), shpName, shxName);
        const QString shp = existingFile(shpName), shx = existingFile(shxName);
        check.ShpPath = shp.isEmpty() ? shpName : shp;
        check.ShxPath = shx.isEmpty() ? shxName : shx;
        if (shp.isEmpty())
            check.Fault = TLayerCheck::ShpMissing;
        else if (!shpFile.ready())
            check.Fault = TLayerCheck::ShpUnreadable;
        else if (shx.isEmpty())
            check.Fault = TLayerCheck::ShxMissing;
        else
            check.Fault = TLayerCheck::ShxUnreadable;
        return false;
    }
    check.Found = true;
    check.ShpPath = shpFile.path();
    check.ShxPath = shxFile.path();
    check.ShpSize = shpFile.size();
    check.ShxSize = shxFile.size();

    // Opening and recalculation go by the index and its header; the extents
    // by the table and the ".Shp" header.
    shp::FileHeader header;
    const QByteArrayView headBytes = mode == ScanMode::Extents ? shpFile.head() : shxFile.head();
    if (!shp::decodeFileHeader(headBytes.data(), headBytes.size(), header)) {
        if (mode != ScanMode::Extents)
            check.Fault = TLayerCheck::IndexHeaderShort;
        return false;
    }
    // A file that is no index names no records: its "entries" would be
    // taken for objects.
    if (mode != ScanMode::Extents && header.FileCode != shp::FileCode) {
        check.Fault = TLayerCheck::IndexNotAnIndex;
        check.IndexCode = header.FileCode;
        return false;
    }
    check.ShapeType = header.ShapeType;
    // The records are read by the type of the ".Shp" header, as every reader
    // reads them; an index whose header says another type is damaged, and
    // its type is not taken over.
    if (mode != ScanMode::Extents) {
        shp::FileHeader layerHeader;
        const QByteArrayView layerHead = shpFile.head();
        if (shp::decodeFileHeader(layerHead.data(), layerHead.size(), layerHeader) &&
            layerHeader.FileCode == shp::FileCode &&
            shp::recordKindOf(layerHeader.ShapeType) != shp::RecordKind::None &&
            layerHeader.ShapeType != header.ShapeType) {
            check.IndexTypeDiffers = true;
            check.IndexType = header.ShapeType;
            check.ShapeType = header.ShapeType = layerHeader.ShapeType;
        }
    }
    const std::int32_t T = header.ShapeType;
    const qint64 shpSize = shpFile.size();

    // The table is sized from the index file as it is, whatever its header
    // says: whole entries only.
    QByteArrayView index;
    qint64 count = static_cast<qint64>(L.Objects.size());
    if (mode != ScanMode::Extents) {
        const qint64 room = std::max<qint64>(shxFile.size() - shp::FileHeaderSize, 0);
        check.IndexCut = room % shp::IndexEntrySize != 0;
        index = shxFile.read(shp::FileHeaderSize, room / shp::IndexEntrySize * shp::IndexEntrySize);
        count = index.size() / shp::IndexEntrySize;
    }
    check.Entries = count;
    KeptFile *jrn = mode == ScanMode::Open ? nullptr : keptJournal();

    // The index entries, and those that name no record of their own: inside
    // the header or before it, of a negative length, or within the record of
    // another entry.
    std::vector<shp::IndexEntry> places(mode == ScanMode::Extents ? 0 : static_cast<size_t>(count));
    std::vector<bool> misplaced(places.size(), false);
    if (mode != ScanMode::Extents) {
        std::vector<std::pair<qint64, qint64>> ranges(places.size());
        std::vector<std::int32_t> numbers(places.size(), 0);
        for (size_t i = 0; i < places.size(); ++i) {
            const shp::IndexEntry e = shp::decodeIndexEntry(index.data() + static_cast<qint64>(i) * shp::IndexEntrySize);
            places[i] = e;
            const qint64 offset = e.Offset, length = 2 * static_cast<qint64>(e.ContentLength);
            // Every record lies after the header and within the file.
            if (offset < shp::FileHeaderSize / 2 || length < 0) {
                misplaced[i] = true;
                continue;
            }
            const RecordPlace at = placeOf(shpFile, offset, length);
            // A record is cut when it ends beyond the file by the index and
            // by its own header alike (a record whose header fits is whole,
            // and drawn).
            const qint64 start = 2 * offset + shp::RecordHeaderSize;
            if (start + length > shpSize && (at.stated < 0 || start + at.stated > shpSize)) {
                if (check.BeyondEnd++ == 0)
                    check.FirstBeyondEnd = static_cast<qint64>(i) + 1;
                check.LastBeyondEnd = static_cast<qint64>(i) + 1;
                check.RecordsOutside = true;
            } else {
                // By the index's lengths: a record whose own header claims
                // more does not swallow its neighbours.
                ranges[i] = {offset, offset + 4 + e.ContentLength};
                numbers[i] = at.number;
            }
        }
        const std::vector<bool> overlapping = overlappingEntries(ranges, numbers);
        for (size_t i = 0; i < places.size(); ++i) {
            if (!misplaced[i] && !overlapping[i])
                continue;
            misplaced[i] = true;
            if (check.Misplaced++ == 0)
                check.FirstMisplaced = static_cast<qint64>(i) + 1;
            check.RecordsOutside = true;
        }
    }

    const unsigned bs = blockSize();
    std::vector<TBlockExtent> blocks(static_cast<size_t>(count) / bs + 1);
    // One block of the extents: the others stay as they are (in map units).
    const bool oneBlock = mode == ScanMode::Extents && onlyBlock >= 0;
    if (oneBlock) {
        for (size_t b = 0; b < blocks.size() && b < L.Blocks.size(); ++b)
            if (static_cast<qint64>(b) != onlyBlock)
                blocks[b] = L.Blocks[b];
        if (onlyBlock >= static_cast<qint64>(blocks.size()))
            return false;
    }
    TBlockExtent fileBox;  // the box of the layer-file versions (the recalculated header's)
    const qint64 first = oneBlock ? onlyBlock * bs : 0;
    const qint64 end = oneBlock ? std::min<qint64>(count, first + bs) : count;
    for (qint64 i = first; i < end; ++i) {
        const TMapObject *obj = i < static_cast<qint64>(L.Objects.size()) && mode != ScanMode::Open
                                    ? &L.Objects[static_cast<size_t>(i)]
                                    : nullptr;
        qint64 offset = 0, length = 0;
        if (mode == ScanMode::Extents) {
            if (obj->ShpLength <= 4 || obj->Deleted || obj->Misplaced)
                continue; // no object there, a deleted one, or none of its own
            offset = obj->ShpOffset;
            length = obj->ShpLength;
        } else {
            if (misplaced[static_cast<size_t>(i)])
                continue;
            offset = places[static_cast<size_t>(i)].Offset;
            length = 2 * static_cast<qint64>(places[static_cast<size_t>(i)].ContentLength);
        }
        mapdata::RecordCheck record = recordCheck(shpFile, T, placeOf(shpFile, offset, length), true);
        if (mode == ScanMode::Recalc && record.state == mapdata::RecordCheck::Sound)
            growBlock(fileBox, record.box);
        // The block takes in the current version: the journal's when there is one.
        if (obj && mapdata::journalHolds(*obj) && jrn)
            record = recordCheck(*jrn, T, placeOf(*jrn, obj->JrnOffset, 2 * static_cast<qint64>(obj->JrnLength)),
                                 true);
        TBlockExtent &block = blocks[static_cast<size_t>(i) / bs];
        if (record.state == mapdata::RecordCheck::Sound)
            growBlock(block, record.box);
        else if (record.state == mapdata::RecordCheck::Damaged)
            block.Damaged = true;
    }
    // A damaged layer is not rewritten, not even its headers.
    if (mode == ScanMode::Recalc && check.damaged())
        return false;
    check.Read = true;

    // The table.
    if (mode == ScanMode::Open)
        L.Objects.assign(static_cast<size_t>(count), TMapObject{});
    else if (mode == ScanMode::Recalc)
        L.Objects.resize(static_cast<size_t>(count)); // surviving entries keep their journal place and state
    for (size_t i = 0; i < places.size(); ++i) {
        L.Objects[i].ShpOffset = places[i].Offset;
        L.Objects[i].ShpLength = static_cast<std::int32_t>(2 * static_cast<qint64>(places[i].ContentLength));
        L.Objects[i].Misplaced = misplaced[i];
    }
    if (mode == ScanMode::Recalc && count > 0) {
        switch (shp::recordKindOf(T)) {
        case shp::RecordKind::Text: L.ObjType = otText; break;
        case shp::RecordKind::Point:
            if (L.ObjType != otSymbols && L.ObjType != otBitmaps)
                L.ObjType = otPoints;
            break;
        case shp::RecordKind::Poly:
            L.ObjType = T == shp::stPolyline || T == shp::stPolylineZ || T == shp::stPolylineM ? otPolylines
                                                                                                : otPolygons;
            break;
        case shp::RecordKind::Raster: L.ObjType = otImages; break;
        case shp::RecordKind::None: break;
        }
    }
    if (mode == ScanMode::Open || (mode == ScanMode::Recalc && L.ShapeType == 0))
        L.ShapeType = T;

    // The blocks as stored, and what they say the layer's units are.
    std::vector<TBlockExtent> &stored = L.Stored.StoredBlocks;
    if (oneBlock) {
        stored.resize(blocks.size());
        stored[static_cast<size_t>(onlyBlock)] = blocks[static_cast<size_t>(onlyBlock)];
    } else {
        stored = blocks;
    }

    // Blocks and extent in map coordinates. A box never grown stays all zero:
    // converted, it would pull a far point into the layer's extent.
    InitLayerProjection(layer);
    if (DecideLayerUnits(layer) && oneBlock) {
        // The layer turned from degrees to metres or back: every block is
        // shown anew.
        FreeLayerProjection();
        return scanLayer(layer, ScanMode::Extents, check);
    }
    auto toMap = [&](TBlockExtent &b) {
        if (FLayerProj && !unsetBox(b))
            ProjectLayerBox(b.XMin, b.YMin, b.XMax, b.YMax);
    };
    if (oneBlock)
        toMap(blocks[static_cast<size_t>(onlyBlock)]);
    else
        for (TBlockExtent &b : blocks)
            toMap(b);
    L.Blocks = std::move(blocks);
    TBlockExtent extent;
    switch (mode) {
    case ScanMode::Open:
        extent = {0, header.XMin, header.YMin, header.XMax, header.YMax};
        // A header whose box is no numbers gives way to the records' boxes:
        // a layer extent of no numbers would take every view of the whole
        // map with it.
        if (std::isfinite(extent.XMin) && std::isfinite(extent.YMin) && std::isfinite(extent.XMax) &&
            std::isfinite(extent.YMax)) {
            toMap(extent);
            break;
        }
        extent = {};
        [[fallthrough]];
    case ScanMode::Extents:
        for (const TBlockExtent &b : L.Blocks)
            if (!unsetBox(b))
                growBlock(extent, b);
        break;
    case ScanMode::Recalc:
        // The boxes of the records in the layer file, deleted objects too.
        extent = fileBox;
        toMap(extent);
        break;
    }
    FreeLayerProjection();
    L.MtMinX = extent.XMin;
    L.MtMinY = extent.YMin;
    L.MtMaxX = extent.XMax;
    L.MtMaxY = extent.YMax;
    L.CenterX = L.MtMinX + (L.MtMaxX - L.MtMinX) / 2;
    L.CenterY = L.MtMinY + (L.MtMaxY - L.MtMinY) / 2;

    if (mode == ScanMode::Recalc) {
        // Both files get the header with the new box (in the layer's own
        // units), each with its own length.
        header.XMin = fileBox.XMin;
        header.YMin = fileBox.YMin;
        header.XMax = fileBox.XMax;
        header.YMax = fileBox.YMax;
        // Headers that say so already are not written again (as after a
        // save, which writes them as the recalculation would): the files stay
        // as they are, and open.
        const auto shpKept = shp::encodeFileHeader(header, shpFile.size());
        const auto shxKept = shp::encodeFileHeader(header, shxFile.size());
        if (shpFile.head() == QByteArrayView(shpKept.data(), shp::FileHeaderSize) &&
            shxFile.head() == QByteArrayView(shxKept.data(), shp::FileHeaderSize))
            return true;
        const QString shpName = shpFile.path(), shxName = shxFile.path();
        mapdata::BinaryFile shpOut, shxOut;
        if (!shpOut.open(shpName, mapdata::BinaryFile::ReadWrite) ||
            !shxOut.open(shxName, mapdata::BinaryFile::ReadWrite))
            return false;
        const auto shpHeader = shp::encodeFileHeader(header, shpOut.size());
        const auto shxHeader = shp::encodeFileHeader(header, shxOut.size());
        return shpOut.writeAt(0, shpHeader.data(), shp::FileHeaderSize) &&
               shxOut.writeAt(0, shxHeader.data(), shp::FileHeaderSize);
    }
    return true;
}

TLayerCheck MapDataCore::OpenLayerFiles(int layer)
{
    TLayerCheck check;
    if (!scanLayer(layer, ScanMode::Open, check))
        return check;

    // The attribute table: row k belongs to object k.
    const TMapLayer &L = FProject.Layers[static_cast<size_t>(layer)];
    QString shpName, shxName, dbfName;
    GetLayerFileNames(L.FileName, QString(), shpName, shxName, dbfName);
    checkLayerTable(existingFile(dbfName), check);
    return check;
}

void checkLayerTable(const QString &dbfName, TLayerCheck &check)
{
    check.Table = TLayerCheck::TableFits;
    QFile dbf(dbfName);
    if (dbfName.isEmpty() || !dbf.open(QIODevice::ReadOnly))
        return; // without a table no writer takes the layer
    const qint64 size = dbf.size();
    const QByteArray first = dbf.read(0xFFFF);
    char last = 0;
    const bool endsWithMark = dbf.seek(size - 1) && dbf.getChar(&last) && last == platform::db::dbf::kFileEnd;
    check.TablePath = dbfName;
    const platform::db::dbf::CodePage page = platform::db::tableCodePage(dbfName, true);
    if (!page.known) {
        check.UnknownCodePageFile = page.file;
        check.UnknownCodePage = page.name;
    }
    if (page.contradicted) {
        check.CodePageFile = page.file;
        check.CodePageNamed = page.name;
        check.CodePageRead = platform::db::dbf::encodingName(page.encoding);
    }
    if (page.rowsNotUtf8 > 0) {
        check.CodePageFile = page.file;
        check.RowsNotUtf8 = page.rowsNotUtf8;
        check.FirstRowNotUtf8 = page.firstRowNotUtf8;
    }
    try {
        const platform::db::dbf::DbfHeader h = platform::db::dbf::parseHeader(first, size, dbfName, page.encoding);
        check.HeaderRows = h.recordCount;
        check.FileRows = rowsInFile(h, size, endsWithMark);
        // The field descriptions end with their mark: a header length short
        // of it leaves fields out and puts every row at the wrong place.
        check.HeaderLength = h.headerLength;
        check.DescribedLength = describedHeaderLength(first);
        // A row as long as its fields: 1 byte for the deletion mark, then each
        // field's bytes.
        check.RecordLength = h.recordLength;
        check.FieldsLength = h.fields.empty() ? 1 : h.fields.back().offset + h.fields.back().length;
        if (check.DescribedLength > check.HeaderLength)
            check.Table = TLayerCheck::TableHeaderShort;
        else if (h.fields.empty())
            check.Table = TLayerCheck::TableNoFields;
        else if (check.RecordLength != check.FieldsLength && check.FileRows != check.Entries)
            check.Table = TLayerCheck::TableRecordLength;
        else if (check.HeaderRows < check.FileRows)
            check.Table = TLayerCheck::TableHeaderUnder;
        else if (check.FileRows != check.Entries)
            check.Table = TLayerCheck::TableRowsDiffer;
        else if (check.HeaderRows > check.FileRows)
            check.Table = TLayerCheck::TableHeaderOver;
    } catch (const platform::db::DbError &) {
        check.Table = TLayerCheck::TableUnreadable;
    }
}

bool MapDataCore::RecalcLayer(int layer)
{
    if (!validLayer(layer) || !LayerWritable(layer))
        return false;
    // One operation: files just found and opened are not looked at again by
    // the scan.
    const mapdata::KeptFileOperation recalculation;
    KeptLayer *kept = keptLayer(layer);
    if (!kept->shp->ready() || !kept->shx->ready())
        return false;
    if (mapdata::isReadOnlyFile(kept->shp->path()) || mapdata::isReadOnlyFile(kept->shx->path()))
        return false;
    TLayerCheck check;
    return scanLayer(layer, ScanMode::Recalc, check);
}

void MapDataCore::RecalcLayerExtents(int layer)
{
    TLayerCheck check;
    scanLayer(layer, ScanMode::Extents, check);
}

void MapDataCore::RecalcObjectExtents(int layer, int index)
{
    if (!validLayer(layer) || index < 0 ||
        static_cast<size_t>(index) >= FProject.Layers[static_cast<size_t>(layer)].Objects.size())
        return;
    TLayerCheck check;
    scanLayer(layer, ScanMode::Extents, check, index / static_cast<int>(blockSize()));
}

// ---------------------------------------------------------------------------
// Messages

namespace {

QString native(const QString &file) { return QDir::toNativeSeparators(file); }

// What is wrong with the files of a damaged layer, one part per file.
QStringList damageParts(const TLayerCheck &check)
{
    QStringList parts;
    if (check.BeyondEnd > 0) {
        QString part = QStringLiteral("файл ") + native(check.ShpPath) +
                       (check.ShpSize == 0 ? QStringLiteral(" пуст: ")
                                           : QStringLiteral(" обрезан (") + QString::number(check.ShpSize) +
                                                 QStringLiteral(" байт): "));
        if (check.BeyondEnd == 1)
            part += QStringLiteral("запись ") + QString::number(check.FirstBeyondEnd) +
                    QStringLiteral(" не помещается в нём, объект не показан");
        else if (check.LastBeyondEnd - check.FirstBeyondEnd + 1 == check.BeyondEnd)
            part += QStringLiteral("записи с ") + QString::number(check.FirstBeyondEnd) + QStringLiteral(" по ") +
                    QString::number(check.LastBeyondEnd) + QStringLiteral(" не помещаются в нём, объекты не показаны");
        else
            part += QStringLiteral("записей, которые не помещаются в нём, - ") + QString::number(check.BeyondEnd) +
                    QStringLiteral(" (первая - ") + QString::number(check.FirstBeyondEnd) +
                    QStringLiteral("), объекты не показаны");
        parts << part;
    }
    const QString index = native(check.ShxPath);
    if (check.IndexCut)
        parts << QStringLiteral("файл индекса ") + index + QStringLiteral(" обрезан внутри записи (") +
                     QString::number(check.ShxSize) + QStringLiteral(" байт)");
    if (check.Misplaced == 1)
        parts << QStringLiteral("в файле индекса ") + index + QStringLiteral(" запись ") +
                     QString::number(check.FirstMisplaced) +
                     QStringLiteral(" указывает не на запись слоя, объект не показан");
    else if (check.Misplaced > 1)
        parts << QStringLiteral("в файле индекса ") + index +
                     QStringLiteral(" записей, которые указывают не на записи слоя, - ") +
                     QString::number(check.Misplaced) + QStringLiteral(" (первая - ") +
                     QString::number(check.FirstMisplaced) + QStringLiteral("), объекты не показаны");
    return parts;
}

} // namespace

QStringList layerCheckMessages(const TLayerCheck &check, const QString &name)
{
    QStringList out;
    const QString readOnly = QStringLiteral(" Слой открыт только для чтения !");
    if (check.IndexTypeDiffers)
        out << QStringLiteral("Слой ") + name + QStringLiteral(" повреждён: в заголовке файла индекса ") +
                   native(check.ShxPath) + QStringLiteral(" тип объектов ") + QString::number(check.IndexType) +
                   QStringLiteral(", в файле слоя - ") + QString::number(check.ShapeType) +
                   QStringLiteral(". Объекты прочитаны по типу файла слоя !");
    if (check.damaged())
        out << QStringLiteral("Слой ") + name + QStringLiteral(" повреждён: ") + damageParts(check).join(QStringLiteral("; ")) +
                   u'.' + readOnly;
    if (const QString table = layerTableFault(check, name); !table.isEmpty())
        out << table + (check.Table == TLayerCheck::TableHeaderOver ? QStringLiteral(" Строки считаются по файлу !")
                                                                     : readOnly);
    if (!check.UnknownCodePageFile.isEmpty())
        out << QStringLiteral("Таблица слоя ") + name + QStringLiteral(" (") + native(check.TablePath) +
                   QStringLiteral("): файл ") + native(check.UnknownCodePageFile) +
                   QStringLiteral(" называет неизвестную кодировку «") + platform::cutText(check.UnknownCodePage) +
                   QStringLiteral("». Тексты таблицы прочитаны в кодировке Windows-1251 !");
    const QString table = QStringLiteral("Таблица слоя ") + name + QStringLiteral(" (") + native(check.TablePath) +
                          QStringLiteral("): ");
    if (!check.CodePageRead.isEmpty())
        out << table + QStringLiteral("файл ") + native(check.CodePageFile) + QStringLiteral(" называет кодировку «") +
                   platform::cutText(check.CodePageNamed) +
                   QStringLiteral("», но тексты таблицы не в ней. Тексты читаются и записываются в кодировке ") +
                   check.CodePageRead + QStringLiteral(" !");
    if (check.RowsNotUtf8 == 1)
        out << table + QStringLiteral("в текстах строки ") + QString::number(check.FirstRowNotUtf8) +
                   QStringLiteral(" есть байты не в кодировке UTF-8, которую называет файл ") +
                   native(check.CodePageFile) + QStringLiteral(": на их месте показано «\uFFFD» !");
    else if (check.RowsNotUtf8 > 1)
        out << table + QStringLiteral("строк, в текстах которых есть байты не в кодировке UTF-8, которую называет файл ") +
                   native(check.CodePageFile) + QStringLiteral(", - ") + QString::number(check.RowsNotUtf8) +
                   QStringLiteral(" (первая - строка ") + QString::number(check.FirstRowNotUtf8) +
                   QStringLiteral("): на их месте показано «\uFFFD» !");
    return out;
}

QString layerTableFault(const TLayerCheck &check, const QString &name)
{
    switch (check.Table) {
    case TLayerCheck::TableFits:
        break;
    case TLayerCheck::TableUnreadable:
        return QStringLiteral("Невозможно прочитать таблицу слоя ") + name + u'.';
    case TLayerCheck::TableHeaderShort:
        return QStringLiteral("Таблица слоя ") + name + QStringLiteral(" повреждена: длина заголовка - ") +
               QString::number(check.HeaderLength) + QStringLiteral(" байт, по описаниям полей - ") +
               QString::number(check.DescribedLength) + QStringLiteral(" байт.");
    case TLayerCheck::TableNoFields:
        return QStringLiteral("Таблица слоя ") + name + QStringLiteral(" повреждена: в ней нет ни одного поля.");
    case TLayerCheck::TableRecordLength:
        return QStringLiteral("Таблица слоя ") + name + QStringLiteral(" повреждена: длина строки - ") +
               QString::number(check.RecordLength) + QStringLiteral(" байт, по описаниям полей - ") +
               QString::number(check.FieldsLength) + QStringLiteral(" байт.");
    case TLayerCheck::TableHeaderUnder:
        return QStringLiteral("Таблица слоя ") + name + QStringLiteral(" повреждена: строк в файле - ") +
               QString::number(check.FileRows) + QStringLiteral(", в заголовке - ") +
               QString::number(check.HeaderRows) + u'.';
    case TLayerCheck::TableRowsDiffer:
        return QStringLiteral("Таблица слоя ") + name + QStringLiteral(" не совпадает со слоем: строк - ") +
               QString::number(check.FileRows) + QStringLiteral(", объектов - ") + QString::number(check.Entries) +
               u'.';
    case TLayerCheck::TableHeaderOver:
        return QStringLiteral("Таблица слоя ") + name + QStringLiteral(" повреждена: строк в заголовке - ") +
               QString::number(check.HeaderRows) + QStringLiteral(", в файле - ") + QString::number(check.FileRows) +
               u'.';
    }
    return {};
}

QString layerOpenFailureMessage(const TLayerCheck &check, const QString &name)
{
    QString why;
    switch (check.Fault) {
    case TLayerCheck::NoOpenFault:
        break;
    case TLayerCheck::ShpMissing:
        why = QStringLiteral("нет файла слоя ") + native(check.ShpPath);
        break;
    case TLayerCheck::ShxMissing:
        why = QStringLiteral("нет файла индекса ") + native(check.ShxPath);
        break;
    case TLayerCheck::ShpUnreadable:
        why = QStringLiteral("файл слоя ") + native(check.ShpPath) + QStringLiteral(" не читается");
        break;
    case TLayerCheck::ShxUnreadable:
        why = QStringLiteral("файл индекса ") + native(check.ShxPath) + QStringLiteral(" не читается");
        break;
    case TLayerCheck::IndexHeaderShort:
        why = QStringLiteral("файл индекса ") + native(check.ShxPath) +
              (check.ShxSize == 0 ? QStringLiteral(" пуст")
                                  : QStringLiteral(" короче заголовка (") + QString::number(check.ShxSize) +
                                        QStringLiteral(" байт)"));
        break;
    case TLayerCheck::IndexNotAnIndex:
        why = QStringLiteral("файл ") + native(check.ShxPath) +
              QStringLiteral(" не является файлом индекса слоя (код файла ") + QString::number(check.IndexCode) +
              QStringLiteral(" вместо ") + QString::number(shp::FileCode) + u')';
        break;
    }
    return QStringLiteral("Ошибка открытия слоя ") + name + (why.isEmpty() ? QString() : QStringLiteral(": ") + why) +
           QStringLiteral(" !");
}

QString snapshotFailureMessage(const QString &name)
{
    return QStringLiteral("Невозможно сохранить копии файлов слоя ") + name +
           QStringLiteral(". Слой открыт только для чтения !");
}

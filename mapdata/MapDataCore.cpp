/*
 * Finds layer files on disk and reads their records, either point by point through a TLayerStream
 * or whole into a TShpObject. existingFile and existingFiles look a name up as spelled, then
 * through a small cache of spellings found before, and only then search the disk; the layer file
 * names are built from the work folder. A stream is used in a fixed order: OpenLayerStream takes
 * the kept handles and the file header, ReadShapeRecord copies one record and decodes its head,
 * ReadShapePoint or readRecordParts hand out its points, and FreeShapeRecord or CloseLayerStream
 * reset it. Every conversion to map coordinates is bracketed by InitLayerProjection and
 * FreeLayerProjection, so no layer's projection outlives the call that set it up.
 */
#include "mapdata/MapDataCore.h"

#include "mapdata/LayerFiles.h"
#include "platform/Paths.h"

#include <QFile>

#include <algorithm>
#include <cmath>

#include <sys/stat.h>

using mapdata::BinaryFile;

namespace {

// The header of a kept layer file; false (and a zeroed header) when the file
// is too short for one.
bool readHeader(mapdata::KeptFile &file, shp::FileHeader &header)
{
    // The head bytes are the ones the kept file already holds, so reading the header needs no
    // extra read of the file.
    const QByteArrayView bytes = file.head();
    if (!shp::decodeFileHeader(bytes.data(), bytes.size(), header)) {
        // Reset so that a caller never sees a partly decoded header.
        header = shp::FileHeader{};
        return false;
    }
    return true;
}

// Whether the name is that of a file (not a folder), following links: one
// look at the file system, as every lookup of a layer file starts with it.
bool isRegularFile(const QString &path)
{
    // stat follows links, and S_ISREG refuses folders and devices; an empty name is refused
    // without a system call.
    struct stat st;
    return !path.isEmpty() && ::stat(platform::NativeName(path).get(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace

MapDataCore::MapDataCore() = default;
MapDataCore::~MapDataCore() = default;

QString MapDataCore::existingFile(const QString &name) const
{
    if (name.isEmpty())
        return {};
    // The exact spelling wins over any cached one, so a cache entry is never consulted while the
    // name itself exists.
    if (isRegularFile(name))
        return name;
    // A spelling found before holds while that file is there and the exact
    // name still is not.
    for (const auto &[asked, found] : FFoundFiles)
        if (asked == name && isRegularFile(found))
            return found;
    // Only after both quick checks fail is the disk searched, and the result is checked again to
    // be a regular file.
    const QString found = platform::findExistingPath(name);
    if (found.isEmpty() || !isRegularFile(found))
        return {};
    // The cache holds at most 16 pairs, and the oldest is dropped first: the 17th new name found
    // evicts the first one cached.
    if (FFoundFiles.size() >= 16)
        FFoundFiles.erase(FFoundFiles.begin());
    FFoundFiles.emplace_back(name, found);
    return found;
}

std::vector<QString> MapDataCore::existingFiles(const QStringList &names) const
{
    // found lines up with names index by index, and a slot stays empty where no file exists.
    std::vector<QString> found(static_cast<size_t>(names.size()));
    // The folder of the first name is the one batch folder; names of other folders are looked up
    // one by one.
    const QString folder = names.isEmpty() ? QString() : platform::extractFilePath(names[0]);
    QStringList missing;
    std::vector<size_t> at;
    for (qsizetype i = 0; i < names.size(); ++i) {
        const auto k = static_cast<size_t>(i);
        // A name that exists as spelled costs one stat and nothing more.
        if (isRegularFile(names[i]))
            found[k] = names[i];
        else if (platform::extractFilePath(names[i]) != folder ||
                 std::any_of(FFoundFiles.begin(), FFoundFiles.end(), [&](const auto &f) { return f.first == names[i]; }))
            found[k] = existingFile(names[i]);
        else {
            // Names to match against one listing of the folder: missing holds the bare file names,
            // and at holds their slots in found.
            missing << platform::extractFileName(names[i]);
            at.push_back(k);
        }
    }
    if (missing.isEmpty())
        return found;
    // A name no entry of its folder matches is not there in any spelling.
    const std::optional<std::vector<bool>> present =
        folder.isEmpty() ? std::nullopt : platform::namesInFolder(folder, missing);
    for (size_t j = 0; j < at.size(); ++j)
        if (!present || (*present)[j])
            found[at[j]] = existingFile(names[static_cast<qsizetype>(at[j])]);
    return found;
}

// ---------------------------------------------------------------------------
// Layer file names

QString MapDataCore::LayerBaseName(const QString &fileName) const
{
    return mapdata::layerfiles::baseIn(FWorkDir, fileName);
}

// All three outputs are cleared first, so none keeps an earlier caller's value.
void MapDataCore::GetLayerFileNames(const QString &fileName, const QString &suffix, QString &shp, QString &shx,
                                    QString &dbf) const
{
    shp.clear();
    shx.clear();
    dbf.clear();
    using mapdata::layerfiles::TripleExts;
    // E.g. "roads.Shp" with suffix "~" gives the base "roads~" (in the work folder when the name
    // has no folder), then "roads~.Shp", "roads~.Shx" and "roads~.Dbf".
    const QString base = LayerBaseName(fileName) + suffix;
    shp = base + QLatin1String(TripleExts[0]);
    shx = base + QLatin1String(TripleExts[1]);
    dbf = base + QLatin1String(TripleExts[2]);
}

void MapDataCore::GetLayerShapeNames(const QString &fileName, const QString &suffix, QString &shp,
                                     QString &shx) const
{
    // The unwanted names are built into locals and dropped.
    QString dbf;
    GetLayerFileNames(fileName, suffix, shp, shx, dbf);
}

void MapDataCore::GetLayerShpName(const QString &fileName, const QString &suffix, QString &shp) const
{
    QString shx, dbf;
    GetLayerFileNames(fileName, suffix, shp, shx, dbf);
}

void MapDataCore::SetWorkDir(const QString &folder)
{
    FWorkDir = folder;
    // Rebuilt each time the folder changes, so undo and redo reuse these names instead of joining
    // paths per step.
    FJournalShpName = platform::joinPath(FWorkDir, u"updates.mhp");
    FJournalShxName = platform::joinPath(FWorkDir, u"updates.mhx");
}

// ---------------------------------------------------------------------------
// Per-layer projection

void MapDataCore::FreeLayerProjection()
{
    // The handle is cleared with the release, so a later layer without a
    // projection never converts through a freed one.
    FLayerProj.reset();
}

// ---------------------------------------------------------------------------
// Record stream

void MapDataCore::OpenLayerStream(TLayerStream &stream, int layer)
{
    // Closing first keeps no record or handle of a previous layer in a reused stream.
    CloseLayerStream(stream);
    KeptLayer *kept = keptLayer(layer);
    if (!kept)
        return;
    // A walk over the layer looks at its file once.
    kept->shp->check();
    if (!kept->shp->ready())
        return;
    // A file too short for its header gives a stream that reads nothing.
    readHeader(*kept->shp, stream.Header);
    // The shared handles keep the kept files alive for the stream even if the core later lets the
    // layer go.
    stream.ShpHandle = kept->shp;
    // The journal handle is taken only when "updates.mhp" exists; without it storedRecord reads
    // the layer file's version.
    if (keptJournal())
        stream.JrnHandle = FKeptJournal;
}

void MapDataCore::ReadShapeRecord(TLayerStream &stream, int layer, int index)
{
    // An invalid handle, layer or index returns before the previous record is freed.
    if (!stream.ShpHandle || !validLayer(layer))
        return;
    const TMapLayer &L = FProject.Layers[static_cast<size_t>(layer)];
    if (index < 0 || static_cast<size_t>(index) >= L.Objects.size())
        return;
    const TMapObject &obj = L.Objects[static_cast<size_t>(index)];
    FreeShapeRecord(stream);

    // Set up here and released at the end, so only this record's head is converted with it.
    InitLayerProjection(layer);
    // Copied out of the kept file, because the view of a kept file lasts only until its next read,
    // and points are read from it later.
    stream.Record = mapdata::storedRecord(obj, stream.ShpHandle.get(), stream.JrnHandle.get()).content().toByteArray();
    const char *d = stream.Record.constData();
    const qint64 n = stream.Record.size();

    // Part starts are 4-byte values right after the head, and the first point follows them. E.g. 3
    // parts after a head of H bytes put NextPoint at H + 12.
    auto readStarts = [&](int headSize, std::int32_t numParts) {
        stream.PartStarts.resize(static_cast<size_t>(numParts));
        for (std::int32_t j = 0; j < numParts; ++j)
            stream.PartStarts[static_cast<size_t>(j)] = shp::getPartStart(d + headSize + 4 * j);
        stream.NextPoint = headSize + 4 * qint64(numParts);
    };

    // The kind comes from the file header's shape type, not from the record itself.
    switch (shp::recordKindOf(stream.Header.ShapeType)) {
    case shp::RecordKind::Text: {
        TTextRecord &h = stream.TextHead;
        shp::decodeTextHead(d, n, h);
        ProjectLayerBox(h.XMin, h.YMin, h.XMax, h.YMax);
        // Counts that do not fit in the record describe no parts.
        if (!shp::countsFit(h.NumParts, h.NumPoints, shp::WidePointSize, n - shp::TextHeadSize))
            h.NumParts = h.NumPoints = 0;
        readStarts(shp::TextHeadSize, h.NumParts);
        stream.PointSize = shp::WidePointSize;
        stream.PointsLeft = h.NumPoints;
        break;
    }
    case shp::RecordKind::Point:
        // The point is converted once here, and ReadShapePoint hands out this value.
        if (!shp::decodePoint(d, n, stream.PointRec))
            break; // a record cut short gives no point
        stream.PointValue = TShpPoint{};
        stream.PointValue.X = stream.PointRec.X;
        stream.PointValue.Y = stream.PointRec.Y;
        ProjectLayerPoint(stream.PointValue.X, stream.PointValue.Y);
        // Never decremented for a point record, so ReadShapePoint returns the same point on every
        // call.
        stream.PointsLeft = 1;
        break;
    case shp::RecordKind::Poly: {
        shp::PolyRecordHead &h = stream.PolyHead;
        shp::decodePolyHead(d, n, h);
        // A head that fails the stream rule, or whose counts overrun the record, leaves zero parts
        // and points, and its box is left as stored.
        if (shp::polyHeadValid(h, shp::HeadRule::Stream) && shp::countsFit(h.NumParts, h.NumPoints, shp::PolyPointSize, n - shp::PolyHeadSize)) {
            ProjectLayerBox(h.XMin, h.YMin, h.XMax, h.YMax);
            readStarts(shp::PolyHeadSize, h.NumParts);
            stream.PointSize = shp::PolyPointSize;
            stream.PointsLeft = h.NumPoints;
        } else {
            h.NumParts = h.NumPoints = 0;
        }
        break;
    }
    case shp::RecordKind::Raster: {
        shp::RasterRecordHead &h = stream.RasterHead;
        shp::decodeRasterHead(d, n, h);
        ProjectLayerBox(h.XMin, h.YMin, h.XMax, h.YMax);
        // A raster record has no part starts; its points begin right after the head.
        if (!shp::countsFit(0, h.NumPoints, shp::WidePointSize, n - shp::RasterHeadSize))
            h.NumPoints = 0;
        stream.NextPoint = shp::RasterHeadSize;
        stream.PointSize = shp::WidePointSize;
        stream.PointsLeft = h.NumPoints;
        break;
    }
    case shp::RecordKind::None:
        break;
    }
    FreeLayerProjection();
}

// The index argument is not used; the stream's current record decides.
bool MapDataCore::ReadShapePoint(TLayerStream &stream, int layer, TShpPoint &point, int /*index*/)
{
    point = TShpPoint{};
    if (!stream.ShpHandle)
        return false;
    if (shp::recordKindOf(stream.Header.ShapeType) == shp::RecordKind::Point) {
        // The point read, and converted, with the record, as often as asked.
        if (stream.PointsLeft <= 0)
            return false;
        point = stream.PointValue;
        return true;
    }
    // Never past the record's last point.
    if (stream.PointsLeft <= 0 || stream.NextPoint + stream.PointSize > stream.Record.size())
        return false;
    const char *p = stream.Record.constData() + stream.NextPoint;
    // Text and raster records store wide points, poly records the narrower poly points.
    point = stream.PointSize == shp::WidePointSize ? shp::getWidePoint(p) : shp::getPolyPoint(p);
    stream.NextPoint += stream.PointSize;
    --stream.PointsLeft;
    // The projection is set up and released per point, so calls may interleave with other layers'
    // reads.
    InitLayerProjection(layer);
    ProjectLayerPoint(point.X, point.Y);
    FreeLayerProjection();
    return true;
}

std::vector<TShpParts> MapDataCore::readRecordParts(TLayerStream &stream, int layer, int index)
{
    // The count comes from the decoded head, which ReadShapeRecord zeroed where the counts did not
    // fit.
    const shp::RecordKind kind = shp::recordKindOf(stream.Header.ShapeType);
    std::int32_t count = 0;
    switch (kind) {
    case shp::RecordKind::Text: count = stream.TextHead.NumPoints; break;
    case shp::RecordKind::Poly: count = stream.PolyHead.NumPoints; break;
    case shp::RecordKind::Raster: count = stream.RasterHead.NumPoints; break;
    case shp::RecordKind::Point: count = 1; break;
    case shp::RecordKind::None: break;
    }
    std::vector<TShpPoint> points;
    TShpPoint point;
    // Stops at the first point that cannot be read, so the result may hold fewer points than the
    // head states.
    for (std::int32_t k = 0; k < count && ReadShapePoint(stream, layer, point, index); ++k)
        points.push_back(point);
    std::vector<TShpParts> parts;
    if (kind == shp::RecordKind::Text || kind == shp::RecordKind::Poly)
        shp::splitIntoParts(stream.PartStarts, std::move(points), parts);
    else
        parts.assign(1, TShpParts{std::move(points)});
    return parts;
}

void MapDataCore::FreeShapeRecord(TLayerStream &stream)
{
    // The handles and the file header stay, so the next ReadShapeRecord can use them without
    // opening the stream again.
    stream.Record.clear();
    stream.PartStarts.clear();
    stream.NextPoint = 0;
    stream.PointSize = 0;
    stream.PointsLeft = 0;
    stream.PolyHead = shp::PolyRecordHead{};
    stream.RasterHead = shp::RasterRecordHead{};
    stream.TextHead = TTextRecord{};
    stream.PointRec = shp::PointRecord{};
    stream.PointValue = TShpPoint{};
}

void MapDataCore::CloseLayerStream(TLayerStream &stream)
{
    FreeShapeRecord(stream);
    // Releasing the handles is what sets the stream apart from FreeShapeRecord: a closed stream
    // reads nothing until it is opened again.
    stream.ShpHandle.reset();
    stream.SecondHandle.reset();
    stream.JrnHandle.reset();
    stream.Header = shp::FileHeader{};
}

// ---------------------------------------------------------------------------
// Object reader

void MapDataCore::ReadObject(const mapdata::MapView &view, int layer, int index, TShpObject &shape)
{
    // The shape is overwritten completely, whatever it held before.
    shape = TShpObject{};
    if (!validLayer(layer))
        return;
    const TMapLayer &L = FProject.Layers[static_cast<size_t>(layer)];
    if (index < 0 || static_cast<size_t>(index) >= L.Objects.size())
        return;
    // Record picks the journal's version when the journal holds one, else the layer file's.
    const mapdata::StoredRecord record = Record(layer, index);
    if (!record.file)
        return;
    shp::FileHeader header;
    // The shape type is taken from the layer file's header even when the content comes from the
    // journal.
    if (!readHeader(*keptLayer(layer)->shp, header))
        return; // not a layer file: nothing to read
    // Every path from here breaks out of the switch to FreeLayerProjection below; the returns
    // above happen before any setup.
    InitLayerProjection(layer);
    shape.FileCode = header.FileCode;
    shape.ShapeType = header.ShapeType;

    const QByteArrayView content = record.content();
    const char *d = content.data();
    const qint64 n = content.size();

    auto readStarts = [&](int headSize, std::int32_t numParts) {
        std::vector<std::int32_t> starts(static_cast<size_t>(numParts));
        for (std::int32_t j = 0; j < numParts; ++j)
            starts[static_cast<size_t>(j)] = shp::getPartStart(d + headSize + 4 * j);
        return starts;
    };
    // Each point is converted as it is read, in place in the returned vector.
    auto readPoints = [&](qint64 from, std::int32_t numPoints, int pointSize) {
        std::vector<TShpPoint> points(static_cast<size_t>(numPoints));
        for (std::int32_t k = 0; k < numPoints; ++k) {
            const char *p = d + from + qint64(pointSize) * k;
            TShpPoint &pt = points[static_cast<size_t>(k)];
            pt = pointSize == shp::WidePointSize ? shp::getWidePoint(p) : shp::getPolyPoint(p);
            ProjectLayerPoint(pt.X, pt.Y);
        }
        return points;
    };

    switch (shp::recordKindOf(header.ShapeType)) {
    case shp::RecordKind::Text: {
        TTextRecord rec;
        if (!shp::decodeTextHead(d, n, rec)) {
            shape.XMin = shape.YMin = shape.XMax = shape.YMax = 0;
            break;
        }
        ProjectLayerBox(rec.XMin, rec.YMin, rec.XMax, rec.YMax);
        // Reading a text/symbol object makes its record the current style template.
        FTemplate = rec;
        // Cleared, so FTemplateFound no longer claims that the template came from
        // FindKindTemplate.
        FTemplateFound = false;
        shape.Text = rec.Text.trimmed();
        // The file's shape type is replaced by the record's own kind, which tells text, symbol and
        // other text-layer objects apart.
        shape.ShapeType = rec.Kind;
        shape.XMin = rec.XMin;
        shape.YMin = rec.YMin;
        shape.XMax = rec.XMax;
        shape.YMax = rec.YMax;
        shape.ImageWidth = rec.ImageWidth;
        shape.ImageHeight = rec.ImageHeight;
        // Counts that do not fit in the record describe no parts.
        if (!shp::countsFit(rec.NumParts, rec.NumPoints, shp::WidePointSize, n - shp::TextHeadSize))
            break;
        const std::vector<std::int32_t> starts = readStarts(shp::TextHeadSize, rec.NumParts);
        std::vector<TShpPoint> points =
            readPoints(shp::TextHeadSize + 4 * qint64(rec.NumParts), rec.NumPoints, shp::WidePointSize);
        // Taken before the points are moved into the parts, because it anchors the layout of the
        // text.
        const TShpPoint anchor = points.empty() ? TShpPoint{} : points.front();
        shp::splitIntoParts(starts, std::move(points), shape.Parts);
        if ((rec.Kind == okText || rec.Kind == okSymbol) && rec.NumPoints > 0)
            TextLayout().layout(rec, view, anchor.X, anchor.Y, shape.XMin, shape.YMin, shape.XMax, shape.YMax);
        break;
    }
    case shp::RecordKind::Point: {
        shp::PointRecord rec;
        if (!shp::decodePoint(d, n, rec))
            break; // a record cut short gives no point
        std::vector<TShpPoint> point(1);
        TShpPoint &pt = point.front();
        pt.X = rec.X;
        pt.Y = rec.Y;
        // Measures, if the shape type has them, begin right after X and Y; decodeMeasures also
        // sets HasM.
        shp::decodeMeasures(header.ShapeType, d, n, shp::PointContentSize, point, shape.HasM);
        ProjectLayerPoint(pt.X, pt.Y);
        shape.XMin = shape.XMax = pt.X;
        shape.YMin = shape.YMax = pt.Y;
        shape.Parts.assign(1, TShpParts{std::move(point)});
        break;
    }
    case shp::RecordKind::Poly: {
        shp::PolyRecordHead h;
        shp::decodePolyHead(d, n, h);
        // The object reader applies its own rule for a valid head, separate from the stream's
        // rule.
        if (!shp::polyHeadValid(h, shp::HeadRule::ObjectReader) ||
            !shp::countsFit(h.NumParts, h.NumPoints, shp::PolyPointSize, n - shp::PolyHeadSize)) {
            shape.XMin = shape.YMin = shape.XMax = shape.YMax = 0;
            break;
        }
        ProjectLayerBox(h.XMin, h.YMin, h.XMax, h.YMax);
        shape.XMin = h.XMin;
        shape.YMin = h.YMin;
        shape.XMax = h.XMax;
        shape.YMax = h.YMax;
        const std::vector<std::int32_t> starts = readStarts(shp::PolyHeadSize, h.NumParts);
        const qint64 pointsAt = shp::PolyHeadSize + 4 * qint64(h.NumParts);
        std::vector<TShpPoint> points = readPoints(pointsAt, h.NumPoints, shp::PolyPointSize);
        // Measures follow the last point; the offset is computed before the points are split into
        // parts.
        shp::decodeMeasures(header.ShapeType, d, n, pointsAt + shp::PolyPointSize * qint64(h.NumPoints), points,
                            shape.HasM);
        shp::splitIntoParts(starts, std::move(points), shape.Parts);
        break;
    }
    case shp::RecordKind::Raster: {
        shp::RasterRecordHead h;
        if (!shp::decodeRasterHead(d, n, h)) {
            shape.XMin = shape.YMin = shape.XMax = shape.YMax = 0;
            break;
        }
        ProjectLayerBox(h.XMin, h.YMin, h.XMax, h.YMax);
        shape.Text = h.ImageName;
        shape.XMin = h.XMin;
        shape.YMin = h.YMin;
        shape.XMax = h.XMax;
        shape.YMax = h.YMax;
        shape.ImageWidth = h.ImageWidth;
        shape.ImageHeight = h.ImageHeight;
        shape.ImageFlag = h.ImageFlag;
        // A raster object always has one part, and it is filled only when the stated points fit in
        // the record.
        shape.Parts.assign(1, TShpParts{});
        if (shp::countsFit(0, h.NumPoints, shp::WidePointSize, n - shp::RasterHeadSize))
            shape.Parts.front().Points = readPoints(shp::RasterHeadSize, h.NumPoints, shp::WidePointSize);
        break;
    }
    case shp::RecordKind::None:
        break;
    }
    FreeLayerProjection();
}

// The transformation of layer coordinates: every point of the selected
// objects, or of the whole current layer, through a plane key, a shift or
// the projection library, recorded in the edit journal.
//
// Objects are read and rewritten in their layer's own coordinates (what the
// layer files hold), not as an on-the-fly projection shows them: the
// transformation is one of the stored data, and reading projected values
// back into the layer would project them twice. The one exception is a key
// or a shift (metres of a plane) over a layer that stores degrees and is
// shown in metres through its projection: those metres are the ones the
// user typed the key or shift in, so the points are taken as shown and
// stored back in degrees.
//
// The run computes every new shape first and stores nothing until all
// points converted: a point the library cannot convert stops the run with a
// message and leaves every object as it was. The changes then go to the
// journal in one piece, so a journal that cannot be written leaves them all
// undone too.
//
// The projection library's conversions are most of a run's time: a large
// run reads its objects a batch at a time, converts the batch's points in
// several threads (geodesy::PointTransformPool) and lays out the records in
// order on the calling thread, so that the journal and the messages are
// those of one pass over the points.
//
// Every kind takes each layer's objects of the run by what they are, decided
// in one place (decideRunUnits) from their stored extent or by the user's
// word, never point by point (a degree layer north of 60 degrees or east of
// 60 degrees is degrees as much as any) and never as the rest of the layer
// is: degrees are never read as metres, nor metres as degrees.

#include "mapengine/EditSupport.h"

#include "geodesy/PointTransformPool.h"
#include "platform/NumberFormat.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <tuple>

using namespace mapengine::edit;

namespace {

// What a selection run keeps of each object until the journal took the
// batch (its new version is already laid out as a journal record): where it
// now stands on the map.
struct Pending {
    bool hasParts = false;
    Box mapBox;
};

// The objects are read a batch at a time, their points converted in several
// threads, and then laid out in order as journal records.
constexpr size_t batchPoints = size_t(1) << 16;
constexpr size_t batchObjects = 8192;
// A thread converts at most this many points of one part at a go, so that a
// few long lines still spread over the threads.
constexpr std::uint32_t piecePoints = 1024;

// One object of a batch, from its reading to its record.
struct Slot {
    int layer = 0;
    int index = 0;
    TShpObject shape;
    // Reading an object of a text layer made its style the template; its
    // record is laid out with that style after the batch converted.
    bool hasStyle = false;
    TTextRecord style;
    bool styleFound = false;
    // In a run of metres: the object can only be degrees.
    bool degreesOnly = false;
    // A picture of an image layer as it lay before the run.
    bool picture = false;
    TRasterObject pictureBefore;
    // Read as the layer shows it; stored back after the conversion.
    bool shown = false;
    size_t firstPiece = 0, pieces = 0;
};

// Points of one part of one object, converted by one thread.
struct Piece {
    std::uint32_t slot = 0, part = 0, begin = 0, end = 0;
    TStoredUnits units = TStoredUnits::Unknown; // of the points, as their layer's run takes them
    bool shown = false; // rounded once stored back
    // The converted points' box, before rounding.
    bool started = false;
    Box box;
    // The first point that did not convert: as it was, and why.
    bool failed = false;
    TShpPoint failedPoint;
    QString error;
};

// Converts a piece's points in place (rounded as stored) and boxes them.
void convertPiece(geodesy::PointTransform &transform, std::vector<Slot> &batch, Piece &piece)
{
    std::vector<TShpPoint> &points = batch[piece.slot].shape.Parts[piece.part].Points;
    transform.setUnits(piece.units);
    Box box;
    for (std::uint32_t k = piece.begin; k < piece.end; ++k) {
        TShpPoint &pt = points[k];
        double x = pt.X, y = pt.Y;
        if (!transform.apply(x, y)) {
            piece.failed = true;
            piece.failedPoint = pt;
            piece.error = transform.error();
            return;
        }
        if (k == piece.begin) {
            box = {x, y, x, y};
        } else {
            box.XMin = std::min(box.XMin, x);
            box.YMin = std::min(box.YMin, y);
            box.XMax = std::max(box.XMax, x);
            box.YMax = std::max(box.YMax, y);
        }
        // Only x and y: a raster's pixel stays with its point.
        pt.X = piece.shown ? x : transform.stored(x);
        pt.Y = piece.shown ? y : transform.stored(y);
    }
    piece.started = piece.end > piece.begin;
    piece.box = box;
}

// The points of an object taken as its layer shows them back into the
// layer's own units, rounded as stored, and their box before rounding;
// false when a point has no place there.
bool storedBack(MapDataCore &store, int layer, const geodesy::PointTransform &t, TShpObject &shape, Box &box)
{
    LayerUnits units(store, layer);
    bool started = false;
    for (TShpParts &part : shape.Parts)
        for (TShpPoint &pt : part.Points) {
            double x = pt.X, y = pt.Y;
            units.toLayer(x, y);
            if (!std::isfinite(x) || !std::isfinite(y))
                return false;
            if (!started) {
                box = {x, y, x, y};
                started = true;
            } else {
                box.XMin = std::min(box.XMin, x);
                box.YMin = std::min(box.YMin, y);
                box.XMax = std::max(box.XMax, x);
                box.YMax = std::max(box.YMax, y);
            }
            pt.X = t.stored(x);
            pt.Y = t.stored(y);
        }
    return true;
}

} // namespace

namespace {

// What a run works on: the selected objects of editable layers, or every
// live object of the current layer when nothing is selected (none when it
// is not editable).
std::vector<std::pair<int, int>> runTargets(MapControlCore &c)
{
    std::vector<std::pair<int, int>> targets;
    if (!c.Selection().Entries.empty()) {
        std::set<std::pair<int, int>> seen;
        for (const TSelObject &e : c.Selection().Entries)
            if (editableLayerAt(c, e.Layer) && objectAt(c, e.Layer, e.Index) && seen.insert({e.Layer, e.Index}).second)
                targets.emplace_back(e.Layer, e.Index);
        return targets;
    }
    const int layer = c.Store().Project().ActiveLayer;
    TMapLayer *L = editableLayerAt(c, layer);
    if (!L)
        return targets;
    for (size_t i = 0; i < L->Objects.size(); ++i)
        if (!L->Objects[i].Deleted)
            targets.emplace_back(layer, static_cast<int>(i));
    return targets;
}

// The ellipsoid a definition names (by +ellps, else by +datum), lower case.
QString ellipsoidOf(const QString &definition)
{
    QString datum;
    for (QString t : definition.split(u' ', Qt::SkipEmptyParts)) {
        if (t.startsWith(u'+'))
            t.remove(0, 1);
        if (t.startsWith(u"ellps=", Qt::CaseInsensitive))
            return t.mid(6).toLower();
        if (t.startsWith(u"datum=", Qt::CaseInsensitive))
            datum = t.mid(6).toLower();
    }
    return datum;
}

std::vector<int> layersOf(const std::vector<std::pair<int, int>> &targets)
{
    std::vector<int> out;
    for (const auto &t : targets)
        if (std::find(out.begin(), out.end(), t.first) == out.end())
            out.push_back(t.first);
    return out;
}

// The stored box of the objects of a layer that a run converts: the
// selected ones (each read for its box), or the whole layer's by its blocks.
std::optional<Box> runExtent(MapControlCore &c, int layer, const std::vector<std::pair<int, int>> &targets,
                             bool selectionRun)
{
    const TMapLayer &L = c.Store().Project().Layers[static_cast<size_t>(layer)];
    if (!selectionRun)
        return mapdata::unionOfBlocks(L.Stored.StoredBlocks);
    std::vector<TBlockExtent> boxes;
    for (const auto &[l, index] : targets)
        if (l == layer)
            if (const std::optional<TBlockExtent> b = c.Store().StoredBox(layer, index, true))
                boxes.push_back(*b);
    return mapdata::unionOfBlocks(boxes);
}

QString ofLayer(const TMapLayer &L, bool selection)
{
    return (selection ? QStringLiteral("выделенных объектов слоя \"") : QStringLiteral("слоя \"")) + L.Name + u'"';
}

QString refusalMessage(const TMapLayer &L, const MapControlCore::UnitsQuestion &q)
{
    switch (q.Why) {
    case MapControlCore::UnitsQuestion::Disagrees:
        return QStringLiteral("Выделенные объекты слоя \"") + L.Name +
               QStringLiteral("\" в градусах (долгота и широта), а другие объекты слоя - в метрах. Координаты не "
                              "преобразованы.");
    case MapControlCore::UnitsQuestion::Degrees:
        return QStringLiteral("Координаты ") + ofLayer(L, q.Selection) +
               QStringLiteral(" в градусах (долгота и широта), а преобразование системы переводит метры. Координаты "
                              "не преобразованы.");
    case MapControlCore::UnitsQuestion::Ambiguous:
        break;
    }
    return QStringLiteral("Не удалось определить, в градусах или в метрах координаты ") + ofLayer(L, q.Selection) +
           QStringLiteral(": по их охвату подходит и то, и другое. Координаты не преобразованы.");
}

// Why a run of kind 3 or 4 cannot take the objects of a layer shown through
// its projection; empty where it can: metres converted into the system the
// layer is shown through (it was shown off its place before, and is shown
// where it belongs after).
QString shownLayerRefusal(const TMapLayer &L, bool selection, int kind, const QString &destination)
{
    const bool degrees = L.Stored.effective() == TStoredUnits::Degrees;
    const QString coordinates = QStringLiteral("Координаты ") + ofLayer(L, selection);
    // What the user does instead (a line of its own: a message line is cut
    // at 300 characters): the layer without its projection holds what it is
    // shown in.
    const QString advice = QStringLiteral("\nКоординаты не преобразованы: уберите проекцию слоя в его параметрах "
                                          "(Слой → Параметры слоя)");
    if (kind == geodesy::tkOneProjection)
        return coordinates +
               (degrees ? QStringLiteral(" хранятся в градусах (долгота и широта), а на карте показаны через проекцию "
                                         "слоя в метрах: переведённые в метры, они показывались бы через ту же "
                                         "проекцию как градусы, не на своём месте.")
                        : QStringLiteral(" хранятся в метрах, а на карте показаны через проекцию слоя в градусах: "
                                         "переведённые в градусы, они показывались бы через ту же проекцию как "
                                         "метры, не на своём месте.")) +
               advice + QStringLiteral(" и преобразуйте слой снова.");
    if (degrees)
        return coordinates + QStringLiteral(" хранятся в градусах (долгота и широта), а в метрах проекции слой только "
                                            "показан на карте; преобразование системы переводит метры. Координаты не "
                                            "преобразованы: чтобы показать слой в другой системе, задайте её "
                                            "проекцией слоя в его параметрах.");
    if (geodesy::sameProjection(destination, layerProjectionDefinition(L)))
        return {};
    return coordinates + QStringLiteral(" в метрах показаны на карте через проекцию слоя: переведённые в другую "
                                        "систему, они показывались бы через прежнюю проекцию не на своём месте.") +
           advice + QStringLiteral(", преобразуйте слой и задайте ему проекцию системы, в которую он преобразован.");
}

// Whether the layer is shown through a projection of its own (one the
// library takes).
bool shownOnTheFly(MapDataCore &store, int layer)
{
    store.FreeLayerProjection();
    const bool shown = store.InitLayerProjection(layer);
    store.FreeLayerProjection();
    return shown;
}

} // namespace

std::vector<int> MapControlCore::TransformedLayers() { return layersOf(runTargets(*this)); }

mapdata::UnitsDecision MapControlCore::runObjectsUnits(int layer, int kind, geodesy::PointTransform &t,
                                                       const std::optional<mapdata::Box> &objects)
{
    const std::optional<mapdata::Box> whole =
        mapdata::unionOfBlocks(store_.Project().Layers[static_cast<size_t>(layer)].Stored.StoredBlocks);
    if (kind == geodesy::tkProjections || kind == geodesy::tkOneProjection)
        return t.decideUnits(objects, whole);
    // A key or a shift: what the layer's own projection makes of them.
    store_.FreeLayerProjection();
    store_.InitLayerProjection(layer);
    const mapdata::UnitsDecision d = mapdata::objectsUnits(objects, store_.LayerProjection(), whole);
    store_.FreeLayerProjection();
    return d;
}

MapControlCore::RunDecision MapControlCore::decideRunUnits(int layer, int kind, geodesy::PointTransform &t,
                                                           const std::vector<std::pair<int, int>> &targets)
{
    RunDecision r;
    TMapLayer *L = layerAt(*this, layer);
    if (!L)
        return r;
    const bool selection = !FSelection.Entries.empty();
    // A layer shown through its projection is shown where its stored
    // coordinates are only while they are of that projection: converted into
    // another system, or taken through one projection into the other units,
    // they would be shown far from where they belong ("M 1:1" on a layer of
    // a zone).
    if ((kind == geodesy::tkProjections || kind == geodesy::tkOneProjection) && shownOnTheFly(store_, layer)) {
        r.Units = L->Stored.effective();
        r.Refusal = shownLayerRefusal(*L, selection, kind, t.params().Destination);
        if (!r.Refusal.isEmpty())
            return r;
    }
    // A source that takes degrees itself takes the points as they are.
    if (kind == geodesy::tkProjections && geodesy::isGeographic(t.params().Source))
        return {};
    r.Question.Layer = layer;
    r.Question.Selection = selection;
    // What the objects of the run are, by their own extent: the rest of the
    // layer may hold other units (a parcel taken to the zone before, a
    // parcel typed in GPS degrees into a zone's layer).
    r.Question.Extent = runExtent(*this, layer, targets, selection);
    const auto said = FRunAnswers.find(layer);
    const bool answered = said != FRunAnswers.end();
    if (answered) {
        r.Units = said->second;
    } else {
        const mapdata::UnitsDecision d = runObjectsUnits(layer, kind, t, r.Question.Extent);
        r.Units = d.units;
        if (d.ambiguous) {
            // The user's word on the layer holds for its objects that read both ways.
            if (L->Stored.Answer == TStoredUnits::Unknown) {
                r.Open = true;
                r.Question.Why = UnitsQuestion::Ambiguous;
                return r;
            }
            r.Units = L->Stored.Answer;
        }
    }
    if (r.Units != TStoredUnits::Degrees)
        return r;
    // Degrees selected in a layer of metres, and a layer that stores degrees
    // and is shown in metres.
    const bool amongMetres = selection && L->Stored.effective() == TStoredUnits::Metres;
    const bool shownInMetres = L->Stored.effective() == TStoredUnits::Degrees && shownOnTheFly(store_, layer);
    switch (kind) {
    case geodesy::tkOneProjection:
        // Degrees go forward: the user says whether those among metres are
        // what they look like.
        if (amongMetres && !answered) {
            r.Open = true;
            r.Question.Why = UnitsQuestion::Disagrees;
        }
        return r;
    case geodesy::tkProjections:
        // Degrees are the source system's longitude and latitude when the
        // user says so.
        if (!answered) {
            r.Open = true;
            r.Question.Why = amongMetres ? UnitsQuestion::Disagrees : UnitsQuestion::Degrees;
        }
        return r;
    default:
        // A key or a shift is metres of a plane: those the layer is shown in.
        if (shownInMetres) {
            r.Shown = true;
            return r;
        }
        r.Refusal = QStringLiteral("Координаты ") + ofLayer(*L, selection) +
                    QStringLiteral(" в градусах (долгота и широта), а ") +
                    (kind == geodesy::tkShift ? QStringLiteral("смещение задано в метрах")
                                              : QStringLiteral("ключ перехода - для метров плоской системы")) +
                    QStringLiteral(". Координаты не преобразованы") +
                    (amongMetres ? QStringLiteral(": переведите их в метры (Слой → Преобразование проекции).")
                                 : QStringLiteral(": в метрах слой преобразуется, когда он показан в проекции "
                                                  "(Параметры слоя)."));
        return r;
    }
}

std::vector<MapControlCore::UnitsQuestion> MapControlCore::RunUnitsQuestions(int kind, const QString &source,
                                                                             const QString &destination)
{
    std::vector<UnitsQuestion> out;
    geodesy::PointTransform t({kind, 0, 1, 0, 0, 1, 0, source, destination, store_.WorkDir()});
    if (!t.setUp())
        return out; // the run will say why
    const std::vector<std::pair<int, int>> targets = runTargets(*this);
    for (int layer : layersOf(targets)) {
        const RunDecision d = decideRunUnits(layer, kind, t, targets);
        // A run that will be refused asks nothing.
        if (!d.Refusal.isEmpty())
            return {};
        if (d.Open)
            out.push_back(d.Question);
    }
    return out;
}

void MapControlCore::AnswerRunUnits(int layer, TStoredUnits units)
{
    TMapLayer *L = layerAt(*this, layer);
    if (!L)
        return;
    FRunAnswers[layer] = units;
    // About the whole layer: the layer's word, as when it was opened.
    if (FSelection.Entries.empty()) {
        L->Stored.Asked = true;
        L->Stored.Answer = units;
    }
}

TStoredUnits MapControlCore::RunUnits(int layer, int kind, const QString &source)
{
    TMapLayer *L = layerAt(*this, layer);
    if (!L)
        return TStoredUnits::Unknown;
    const bool projection = kind == geodesy::tkProjections || kind == geodesy::tkOneProjection;
    if (projection && source.isEmpty())
        return L->Stored.effective();
    // Kinds 3 and 4 judge by their source projection: set up alone.
    geodesy::PointTransform t({projection ? int(geodesy::tkOneProjection) : kind, 0, 1, 0, 0, 1, 0, source, {},
                               store_.WorkDir()});
    if (!t.setUp())
        return L->Stored.effective();
    const RunDecision d = decideRunUnits(layer, kind, t, runTargets(*this));
    return d.Open && d.Question.Why == UnitsQuestion::Ambiguous ? TStoredUnits::Unknown : d.Units;
}

bool MapControlCore::TransformObjects(int kind, int digits, double K, double DX, double DY, double CosA,
                                      double SinA, const QString &source, const QString &destination)
{
    // The user's answers hold for this run alone.
    struct Forget {
        std::map<int, TStoredUnits> &answers;
        ~Forget() { answers.clear(); }
    } forget{FRunAnswers};
    geodesy::PointTransformPool pool({kind, digits, K, DX, DY, CosA, SinA, source, destination, store_.WorkDir()});
    if (!pool.setUp()) {
        store_.Notices().plain(pool.error());
        return false;
    }

    const bool selectionRun = !FSelection.Entries.empty();
    const std::vector<std::pair<int, int>> targets = runTargets(*this);
    if (!selectionRun && targets.empty() && !editableLayerAt(*this, store_.Project().ActiveLayer))
        return false;
    const std::vector<int> touched = layersOf(targets);

    // Each layer's objects of the run are taken by what they are (metres,
    // degrees, or as the layer shows them); a question left open or a layer
    // the run cannot take stops it before anything changes. In a run of
    // metres an object that can only be degrees stops the run too (checked
    // as it is read): it would come out far off, a point near the equator.
    struct LayerRun {
        TStoredUnits units = TStoredUnits::Unknown;
        bool shown = false;
    };
    std::vector<LayerRun> runs(store_.Project().Layers.size());
    bool degreesOfSource = false;
    for (int layer : touched) {
        const RunDecision d = decideRunUnits(layer, kind, pool.own(), targets);
        const TMapLayer &L = store_.Project().Layers[static_cast<size_t>(layer)];
        if (d.Open || !d.Refusal.isEmpty()) {
            store_.Notices().plain(d.Open ? refusalMessage(L, d.Question) : d.Refusal);
            return false;
        }
        runs[static_cast<size_t>(layer)] = {d.Units, d.Shown};
        degreesOfSource = degreesOfSource || (kind == geodesy::tkProjections && d.Units == TStoredUnits::Degrees);
    }
    // Metres of the source go back to degrees first: a projection that only
    // goes forward (Airy's) cannot take them.
    const bool fromMetres = std::any_of(touched.begin(), touched.end(), [&](int layer) {
        return runs[static_cast<size_t>(layer)].units == TStoredUnits::Metres;
    });
    if ((kind == geodesy::tkProjections || kind == geodesy::tkOneProjection) && fromMetres && !pool.own().inverts()) {
        store_.Notices().plain(geodesy::inverseMissing(source));
        return false;
    }
    if (degreesOfSource && !pool.setUpDegrees()) {
        store_.Notices().plain(pool.error());
        return false;
    }
    auto degreesAmongMetres = [&](int layer, const Box &box) {
        if (runs[static_cast<size_t>(layer)].units != TStoredUnits::Metres || !mapdata::fitsDegrees(box))
            return false;
        const mapdata::UnitsDecision d = runObjectsUnits(layer, kind, pool.own(), box);
        return d.units == TStoredUnits::Degrees && !d.ambiguous;
    };

    // Each object is read, moved, and laid out as the record the journal
    // will take; nothing of the layer changes until every point has
    // converted.
    std::vector<Pending> pending;
    std::vector<raster::TurnedPicture> turned;
    std::vector<TJournalItem> items;
    TJournalRecords records;
    if (selectionRun)
        pending.reserve(targets.size());
    items.reserve(targets.size());
    // A whole-layer run gathers the layer's new stored boxes by block as it
    // goes.
    std::vector<TBlockExtent> blocks;
    if (!selectionRun) {
        // A block of a damaged record stays one: the record moves with none.
        const auto &before = store_.Project().Layers[static_cast<size_t>(store_.Project().ActiveLayer)].Stored.StoredBlocks;
        blocks.resize(before.size());
        for (size_t b = 0; b < before.size(); ++b)
            blocks[b].Damaged = before[b].Damaged;
    }
    records.Places.reserve(targets.size());
    {
        qsizetype bytes = records.Bytes.size();
        for (const auto &[layer, index] : targets) {
            const TMapObject &obj = store_.Project().Layers[static_cast<size_t>(layer)].Objects[static_cast<size_t>(index)];
            bytes += shp::RecordHeaderSize + 1 + (mapdata::journalHolds(obj) ? 2 * qsizetype(obj.JrnLength) : obj.ShpLength);
        }
        records.Bytes.reserve(bytes);
        // The records say about how many points there are to convert.
        const int threads = geodesy::PointTransformPool::threadsFor(static_cast<size_t>(bytes / shp::PolyPointSize));
        if (threads > 1 && !pool.setUp(threads)) {
            store_.Notices().plain(pool.error());
            return false;
        }
    }

    // A batch: its objects from their reading to their records.
    struct Batch {
        std::vector<Slot> objects;
        std::vector<Piece> pieces;
        size_t count = 0, points = 0;
        bool styles = false;
        TTextRecord templateBefore;
        bool templateFoundBefore = false;
        geodesy::PointTransformPool::Work converting; // while its conversion runs
    };
    size_t next = 0;
    // Read a batch: every object's points cut into pieces, each knowing the
    // run's state at its start.
    auto read = [&](Batch &b) {
        b.templateBefore = store_.Template();
        b.templateFoundBefore = store_.TemplateFound();
        b.styles = false;
        b.count = b.points = 0;
        b.pieces.clear();
        std::vector<Slot> &batch = b.objects;
        std::vector<Piece> &pieces = b.pieces;
        size_t &count = b.count, &points = b.points;
        bool &styles = b.styles;
        while (next < targets.size() && count < batchObjects && points < batchPoints) {
            if (batch.size() <= count)
                batch.emplace_back();
            Slot &slot = batch[count];
            std::tie(slot.layer, slot.index) = targets[next++];
            // Reading a text or symbol also makes its style the template.
            const LayerRun &run = runs[static_cast<size_t>(slot.layer)];
            slot.shown = run.shown;
            if (run.shown)
                ReadObject(slot.layer, slot.index, slot.shape);
            else
                ReadObjectInLayerUnits(slot.layer, slot.index, slot.shape);
            slot.hasStyle = shp::recordKindOf(store_.Project().Layers[static_cast<size_t>(slot.layer)].ShapeType) ==
                            shp::RecordKind::Text;
            if (slot.hasStyle) {
                slot.style = store_.Template();
                slot.styleFound = store_.TemplateFound();
                styles = true;
            }
            const TMapLayer &layerRead = store_.Project().Layers[static_cast<size_t>(slot.layer)];
            slot.picture = isImageLayer(layerRead) && !slot.shape.Parts.empty();
            if (slot.picture)
                slot.pictureBefore = raster::rasterFromShape(slot.shape);
            // Degrees among metres: said when the batch is laid out.
            slot.degreesOnly = !slot.shape.Parts.empty() && degreesAmongMetres(slot.layer, boxOf(slot.shape));
            slot.firstPiece = pieces.size();
            for (size_t part = 0; part < slot.shape.Parts.size(); ++part) {
                const std::vector<TShpPoint> &pts = slot.shape.Parts[part].Points;
                for (size_t at = 0; at < pts.size(); at += piecePoints) {
                    Piece piece;
                    piece.slot = static_cast<std::uint32_t>(count);
                    piece.part = static_cast<std::uint32_t>(part);
                    piece.begin = static_cast<std::uint32_t>(at);
                    piece.end = static_cast<std::uint32_t>(std::min(pts.size(), at + piecePoints));
                    piece.units = run.units;
                    piece.shown = run.shown;
                    pieces.push_back(std::move(piece));
                }
                points += pts.size();
            }
            slot.pieces = pieces.size() - slot.firstPiece;
            ++count;
        }
    };
    // Lay out the records in order, each text with the style its reading
    // made the template; false when a point did not convert (said).
    auto layOut = [&](Batch &b) {
        std::vector<Slot> &batch = b.objects;
        const std::vector<Piece> &pieces = b.pieces;
        if (b.styles) {
            store_.Template() = b.templateBefore;
            store_.SetTemplateFound(b.templateFoundBefore);
        }
        for (size_t s = 0; s < b.count; ++s) {
            Slot &slot = batch[s];
            const int layer = slot.layer, index = slot.index;
            TShpObject &shape = slot.shape;
            if (slot.hasStyle) {
                store_.Template() = slot.style;
                store_.SetTemplateFound(slot.styleFound);
            }
            const TMapLayer &L = store_.Project().Layers[static_cast<size_t>(layer)];
            if (!shape.Parts.empty()) {
                Box box;
                bool started = false;
                for (size_t k = slot.firstPiece; k < slot.firstPiece + slot.pieces; ++k) {
                    const Piece &piece = pieces[k];
                    if (piece.failed) {
                        const TShpPoint &pt = piece.failedPoint;
                        store_.Notices().plain(QStringLiteral("Ошибка при преобразовании координат ") + piece.error +
                                              QStringLiteral(" (слой ") + L.Name + QStringLiteral(", объект ") +
                                              QString::number(index + 1) + QStringLiteral(", X = ") +
                                              platform::floatToStr(pt.Y) + QStringLiteral(", Y = ") +
                                              platform::floatToStr(pt.X) + QStringLiteral(")"));
                        return false;
                    }
                    if (!piece.started)
                        continue;
                    if (!started) {
                        box = piece.box;
                        started = true;
                    } else {
                        box.XMin = std::min(box.XMin, piece.box.XMin);
                        box.YMin = std::min(box.YMin, piece.box.YMin);
                        box.XMax = std::max(box.XMax, piece.box.XMax);
                        box.YMax = std::max(box.YMax, piece.box.YMax);
                    }
                }
                if (slot.shown && !storedBack(store_, layer, pool.own(), shape, box)) {
                    store_.Notices().plain(QStringLiteral("Ошибка при преобразовании координат: точка за пределами "
                                                          "проекции слоя (слой ") +
                                          L.Name + QStringLiteral(", объект ") + QString::number(index + 1) +
                                          QStringLiteral(")"));
                    return false;
                }
                setBox(shape, box);
                fitImageBox(L, shape);
                // The map lays pictures unturned: one the run turns is said.
                if (slot.picture) {
                    const TRasterObject after = raster::rasterFromShape(shape);
                    if (raster::turnedByChange(slot.pictureBefore, after))
                        turned.push_back({after.ImageName.trimmed(),
                                          raster::controlPointsTurn(after) - raster::controlPointsTurn(slot.pictureBefore),
                                          raster::unturnedOffset(after)});
                }
            }
            if (slot.degreesOnly) {
                store_.Notices().plain(QStringLiteral("Объект ") + QString::number(index + 1) +
                                      QStringLiteral(" слоя \"") + L.Name +
                                      QStringLiteral("\" в градусах (долгота и широта), а другие преобразуемые объекты "
                                                     "слоя - в метрах. Координаты не преобразованы: преобразуйте "
                                                     "их по отдельности."));
                return false;
            }
            Pending p;
            p.hasParts = !shape.Parts.empty();
            if (selectionRun)
                p.mapBox = mapBoxOf(*this, layer, shape);
            const bool textLike = shape.ShapeType == okText || shape.ShapeType == okSymbol;
            // A text is laid out, and its record written, with its own style:
            // the template its reading made. Its box is the laid-out text at
            // the new anchor.
            if (isTextLayer(L) && textLike && !shape.Parts.empty() && !shape.Parts.front().Points.empty()) {
                double ax = shape.Parts.front().Points.front().X, ay = shape.Parts.front().Points.front().Y;
                store_.LayerPointToMap(layer, ax, ay);
                Box laid;
                LayoutTextObject(store_.Template(), ax, ay, laid.XMin, laid.YMin, laid.XMax, laid.YMax);
                p.mapBox = laid;
                LayerUnits units(store_, layer);
                units.toLayer(laid);
                setBox(shape, laid);
            }
            const TMapObject &obj = L.Objects[static_cast<size_t>(index)];
            TJournalItem item;
            item.Layer = layer;
            item.Index = index;
            item.PreviousOffset = item.NewOffset = obj.JrnOffset;
            item.PreviousLength = item.NewLength = obj.JrnLength;
            store_.AddJournalRecord(records, item, shape);
            items.push_back(item);
            if (selectionRun) {
                pending.push_back(p);
            } else if (p.hasParts) {
                const Box b = boxOf(shape);
                const size_t block = static_cast<size_t>(index) / store_.blockSize();
                if (blocks.size() < block + 1)
                    blocks.resize(block + 1);
                TBlockExtent &e = blocks[block];
                growBox(e.XMin, e.YMin, e.XMax, e.YMax, b.XMin, b.YMin, b.XMax, b.YMax);
            }
        }
        return true;
    };
    // Converts a batch's pieces, in as many threads as the pool has.
    auto convert = [&](Batch &b) {
        b.converting = [&b](geodesy::PointTransform &t, size_t begin, size_t end) {
            for (size_t k = begin; k < end; ++k)
                convertPiece(t, b.objects, b.pieces[k]);
        };
        pool.start(b.pieces.size(), std::max<size_t>(1, b.pieces.size() * piecePoints / std::max<size_t>(b.points, 1)),
                   b.converting);
    };
    // While the other threads convert a batch, this one reads the next and
    // then lays out the first while the next converts. Reading a text makes
    // its style the template, which laying out sets too: a run over text
    // layers, or on one thread, takes its batches one after another.
    const bool texts = std::any_of(targets.begin(), targets.end(), [&](const std::pair<int, int> &t) {
        return shp::recordKindOf(store_.Project().Layers[static_cast<size_t>(t.first)].ShapeType) == shp::RecordKind::Text;
    });
    Batch batches[2];
    Batch *now = &batches[0], *after = &batches[1];
    read(*now);
    if (pool.threads() == 1 || texts) {
        while (now->count > 0) {
            convert(*now);
            pool.finish();
            if (!layOut(*now))
                return false;
            read(*now);
        }
    } else if (now->count > 0) {
        convert(*now);
        // Each turn: the batch in hand converting, the next read meanwhile.
        while (now->count > 0) {
            read(*after);
            pool.finish();
            if (after->count > 0)
                convert(*after);
            const bool laid = layOut(*now);
            if (!laid) {
                if (after->count > 0)
                    pool.finish();
                return false;
            }
            std::swap(now, after);
        }
    }
    if (items.empty())
        return false;

    // Every changed object goes into the journal in one piece: all of them,
    // or, when the journal cannot be written (the journal said why), none.
    struct Before {
        bool modified, layerModified;
    };
    std::vector<Before> before;
    before.reserve(items.size());
    for (const TJournalItem &it : items) {
        TMapLayer &L = store_.Project().Layers[static_cast<size_t>(it.Layer)];
        TMapObject &obj = L.Objects[static_cast<size_t>(it.Index)];
        before.push_back({obj.Modified, L.ObjectsModified});
        // A shape an earlier edit left is no version of the object now.
        obj.Shape.clearParts();
        L.ObjectsModified = true;
        obj.Modified = true;
    }
    if (!store_.JournalObjects(items, records)) {
        for (size_t k = items.size(); k-- > 0;) {
            TMapLayer &L = store_.Project().Layers[static_cast<size_t>(items[k].Layer)];
            TMapObject &obj = L.Objects[static_cast<size_t>(items[k].Index)];
            obj.Modified = before[k].modified;
            L.ObjectsModified = before[k].layerModified;
        }
        return false;
    }
    // One ellipsoid on both sides, a key named on one: the points stay on
    // that ellipsoid as they were, nothing is lost and nothing is said.
    if (kind == geodesy::tkProjections && pool.own().unshifted() && ellipsoidOf(source) != ellipsoidOf(destination))
        store_.Notices().warning(QStringLiteral(
            "Датумы систем координат преобразования различаются, а сдвиг между ними в определениях не задан "
            "(+towgs84, +nadgrids): координаты пересчитаны со сменой эллипсоида, без сдвига датума."));
    // The layers' ".prj" files follow the system their objects are in now.
    {
        std::vector<ConvertedLayer> converted;
        for (int layer : touched) {
            ConvertedLayer c;
            c.Layer = layer;
            c.Units = runs[static_cast<size_t>(layer)].units;
            c.Shown = runs[static_cast<size_t>(layer)].shown;
            size_t live = 0, taken = 0;
            for (const TMapObject &obj : store_.Project().Layers[static_cast<size_t>(layer)].Objects)
                live += obj.Deleted ? 0 : 1;
            for (const TJournalItem &it : items)
                if (it.Layer == layer) {
                    if (c.Index < 0) {
                        c.Index = it.Index;
                        c.NewOffset = it.NewOffset;
                    }
                    ++taken;
                }
            c.Whole = taken >= live;
            converted.push_back(c);
        }
        followProjectionFiles(kind, source, destination, converted);
    }
    if (!turned.empty())
        store_.Notices().plain(raster::turnedPicturesMessage(turned));
    if (selectionRun) {
        for (size_t k = 0; k < items.size(); ++k) {
            const TJournalItem &it = items[k];
            TMapObject &obj = store_.Project().Layers[static_cast<size_t>(it.Layer)].Objects[static_cast<size_t>(it.Index)];
            obj.JrnOffset = it.NewOffset;
            obj.JrnLength = it.NewLength;
            if (pending[k].hasParts)
                takeInBox(*this, it.Layer, it.Index, pending[k].mapBox);
        }
        takeStoredUnits(targets, kind == geodesy::tkOneProjection, false, {});
        // The pivot goes with the moved selection.
        FSelection.PivotX = FSelection.PivotY = 0;
        RecalcSelectionExtent();
        return true;
    }

    TMapLayer &L = store_.Project().Layers[static_cast<size_t>(store_.Project().ActiveLayer)];
    for (const TJournalItem &it : items) {
        TMapObject &obj = L.Objects[static_cast<size_t>(it.Index)];
        obj.JrnOffset = it.NewOffset;
        obj.JrnLength = it.NewLength;
    }
    // Whole-layer runs rebuild the layer's extents from the moved objects.
    takeStoredUnits(targets, kind == geodesy::tkOneProjection, true, std::move(blocks));
    return true;
}

void MapControlCore::takeStoredUnits(const std::vector<std::pair<int, int>> &targets, bool unitsTurned,
                                     bool wholeLayer, std::vector<TBlockExtent> wholeLayerStored)
{
    for (int layer : layersOf(targets)) {
        TMapLayer *L = layerAt(*this, layer);
        if (!L)
            continue;
        // The user's word was on the units before: a whole layer taken
        // through one projection holds the others now.
        if (unitsTurned) {
            const TStoredUnits said = L->Stored.Answer;
            L->Stored.Answer = !wholeLayer || said == TStoredUnits::Unknown ? TStoredUnits::Unknown
                               : said == TStoredUnits::Degrees           ? TStoredUnits::Metres
                                                                          : TStoredUnits::Degrees;
        }
        const TStoredUnits before = L->Stored.effective();
        if (wholeLayer) {
            store_.TakeStoredBlocks(layer, std::move(wholeLayerStored));
            continue;
        }
        // Only the blocks of the objects the run moved are read again.
        std::vector<size_t> blocks;
        for (const auto &[l, index] : targets)
            if (l == layer)
                blocks.push_back(static_cast<size_t>(index) / store_.blockSize());
        std::sort(blocks.begin(), blocks.end());
        blocks.erase(std::unique(blocks.begin(), blocks.end()), blocks.end());
        store_.RefreshStoredBlocks(layer, blocks);
        // A layer shown through its projection that turned from degrees to
        // metres or back: the selection's boxes follow.
        if (L->Stored.effective() != before && !layerProjectionDefinition(*L).isEmpty())
            for (TSelObject &e : FSelection.Entries)
                if (e.Layer == layer)
                    if (const std::optional<TBlockExtent> b = store_.StoredBox(layer, e.Index, true)) {
                        Box box{b->XMin, b->YMin, b->XMax, b->YMax};
                        LayerUnits units(store_, layer);
                        units.toMap(box);
                        e.XMin = box.XMin;
                        e.YMin = box.YMin;
                        e.XMax = box.XMax;
                        e.YMax = box.YMax;
                    }
    }
}

// Changing single points of existing objects: inserting, deleting and moving
// vertices (the edit tool) and appending track points (GPS tracking). Each
// reads the object afresh in its layer's own coordinates, changes whole
// points (a raster object's control point carries its pixel in the third
// value, which must stay with its map point), recomputes the box and
// journals the object.

#include "mapengine/EditSupport.h"

#include "mapdata/MapFunctions.h"
#include "mapdata/Rings.h"

#include "platform/Rounding.h"

#include <cmath>

using namespace mapengine::edit;

namespace {

// The part and the place in it of a vertex position counted over the whole
// object; false when no part holds it.
bool findVertex(const TShpObject &shape, std::int32_t position, size_t &part, size_t &place)
{
    if (position < 0)
        return false;
    std::int64_t left = position;
    for (size_t j = 0; j < shape.Parts.size(); ++j) {
        const auto length = static_cast<std::int64_t>(shape.Parts[j].Points.size());
        if (left < length) {
            part = j;
            place = static_cast<size_t>(left);
            return true;
        }
        left -= length;
    }
    return false;
}

// A new vertex at (x, y) beside a neighbour (null: none). In layers of
// points, lines and polygons it takes the neighbour's height and measure, so
// that a layer with heights stays level where a vertex is added; the third
// value of a text or raster point (a pixel) is never copied, it is 0.
TShpPoint newPoint(const TMapLayer &L, const TShpPoint *neighbour, double x, double y)
{
    TShpPoint p;
    if (neighbour && carriesHeights(L.ShapeType)) {
        p.Z = neighbour->Z;
        p.M = neighbour->M;
    }
    p.X = x;
    p.Y = y;
    return p;
}

// The box after a change of the points: that of the points, or for an
// image the one fitted to its control points.
void recomputeBox(const TMapLayer &L, TShpObject &shape)
{
    recomputePointsBox(shape);
    fitImageBox(L, shape);
}

// Whether the parts of an object (read into `shape`) are rings of a polygon,
// and whether they are lines: a ring keeps three corners and its first
// corner is its closing point too, a line keeps two points.
bool ringsOf(const TMapLayer &L, const TShpObject &shape)
{
    return rings::partsAreRings(L.ShapeType, shape.ShapeType);
}
bool linesOf(const TMapLayer &L, const TShpObject &shape)
{
    return rings::partsAreLines(L.ShapeType, shape.ShapeType);
}

} // namespace

QString MapControlCore::PickedVertexEditFault(const TMapPoint *movedTo)
{
    for (const TSelObject &entry : FSelection.Entries) {
        TMapLayer *L = editableLayerAt(*this, entry.Layer);
        if (!L || !objectAt(*this, entry.Layer, entry.Index) || entry.VertexIndex < 0)
            continue;
        TShpObject shape;
        ReadObjectInLayerUnits(entry.Layer, entry.Index, shape);
        const bool ring = ringsOf(*L, shape);
        size_t part = 0, place = 0;
        if (!findVertex(shape, entry.VertexIndex, part, place))
            continue;
        std::vector<TShpPoint> &points = shape.Parts[part].Points;
        if (!movedTo) {
            if ((ring || linesOf(*L, shape)) && !rings::deleteVertex(points, place, ring))
                return rings::deleteRefusedText(ring);
            continue;
        }
        if (!ring)
            continue;
        double x = movedTo->X, y = movedTo->Y;
        store_.MapPointToLayer(entry.Layer, x, y);
        rings::moveVertex(points, place, x, y, true);
        if (const QString fault = rings::ringFault(points); !fault.isEmpty())
            return QStringLiteral("Вершина не перемещена: получился бы контур ") + fault + u'.';
    }
    return {};
}

void MapControlCore::InsertVertex(int layer, int object, int position, double x, double y)
{
    TMapLayer *L = editableLayerAt(*this, layer);
    TMapObject *obj = objectAt(*this, layer, object);
    // The object's own layer must be open to edits, whatever layer is current.
    if (!L || !obj)
        return;
    ReadObjectInLayerUnits(layer, object, *obj->Shape);
    store_.MapPointToLayer(layer, x, y);
    size_t part = 0, place = 0;
    if (findVertex(*obj->Shape, position, part, place)) {
        std::vector<TShpPoint> &points = obj->Shape->Parts[part].Points;
        // The neighbour is the vertex it follows, or the one it precedes when first.
        const TShpPoint p = newPoint(*L, &points[place > 0 ? place - 1 : place], x, y);
        rings::insertVertex(points, place, p, ringsOf(*L, *obj->Shape));
        recomputeBox(*L, *obj->Shape);
    }
    finishEdit(*this, layer, object);
}

void MapControlCore::DeleteVertex(int layer, int object, int position)
{
    TMapLayer *L = editableLayerAt(*this, layer);
    TMapObject *obj = objectAt(*this, layer, object);
    if (!L || !obj)
        return;
    ReadObjectInLayerUnits(layer, object, *obj->Shape);
    size_t part = 0, place = 0;
    if (findVertex(*obj->Shape, position, part, place)) {
        std::vector<TShpPoint> &points = obj->Shape->Parts[part].Points;
        const bool ring = ringsOf(*L, *obj->Shape);
        if (ring || linesOf(*L, *obj->Shape)) {
            // A ring keeps three corners, a line two points: said, and no
            // step is journalled that changes nothing.
            if (!rings::deleteVertex(points, place, ring)) {
                obj->Shape.clearParts();
                store_.Notices().information(rings::deleteRefusedText(ring));
                return;
            }
            recomputeBox(*L, *obj->Shape);
        } else if (points.size() >= 2) {
            points.erase(points.begin() + static_cast<std::ptrdiff_t>(place));
            recomputeBox(*L, *obj->Shape);
        }
    }
    finishEdit(*this, layer, object);
}

bool MapControlCore::MoveVertex(const TMapPoint &point, Qt::KeyboardModifiers shift)
{
    // A corner dragged onto its neighbour or onto the line of the others
    // leaves a ring without area: the move is refused for every picked
    // object, so that neighbours keep sharing the corner.
    if (!(shift & (Qt::AltModifier | Qt::ControlModifier)))
        if (const QString fault = PickedVertexEditFault(&point); !fault.isEmpty()) {
            store_.Notices().information(fault);
            return false;
        }
    bool edited = false;
    // The vertices of all the objects move as one command.
    mapdata::JournalCommand command(store_);
    // The list is copied: finishing an edit updates the boxes of the entries.
    const std::vector<TSelObject> entries = FSelection.Entries;
    for (const TSelObject &entry : entries) {
        TMapLayer *L = editableLayerAt(*this, entry.Layer);
        TMapObject *obj = objectAt(*this, entry.Layer, entry.Index);
        if (!L)
            continue;
        edited = true;
        // An object with no vertex under the cursor keeps its vertices.
        if (!obj || entry.VertexIndex < 0)
            continue;
        const std::int32_t v = entry.VertexIndex;
        double x = point.X, y = point.Y;

        if (!(shift & Qt::AltModifier)) {
            ReadObjectInLayerUnits(entry.Layer, entry.Index, *obj->Shape);
            TShpObject &shape = *obj->Shape;
            store_.MapPointToLayer(entry.Layer, x, y);
            bool setPivot = false;
            if (!shape.Parts.empty()) {
                std::vector<TShpPoint> &first = shape.Parts.front().Points;
                if ((shift & Qt::ControlModifier) && isImageLayer(*L)) {
                    // The control point stays on the map and takes the pixel
                    // under the cursor: re-registering a picture.
                    if (v >= 0 && static_cast<size_t>(v) < first.size()) {
                        const double w = shape.XMax - shape.XMin;
                        const double h = shape.YMax - shape.YMin;
                        TShpPoint &p = first[static_cast<size_t>(v)];
                        const std::int32_t column =
                            w != 0 ? platform::roundToInt((x - shape.XMin) * shape.ImageWidth / w) : p.W();
                        const std::int32_t row =
                            h != 0 ? platform::roundToInt((shape.YMax - y) * shape.ImageHeight / h) : p.H();
                        p.setWH(column, row);
                    }
                } else {
                    size_t part = 0, place = 0;
                    if (findVertex(shape, v, part, place))
                        rings::moveVertex(shape.Parts[part].Points, place, x, y, ringsOf(*L, shape));
                    recomputePointsBox(shape);
                    setPivot = true;
                }
                fitImageBox(*L, shape);
            }
            const Box box = finishEdit(*this, entry.Layer, entry.Index);
            if (setPivot) {
                FSelection.PivotX = box.XMin + (box.XMax - box.XMin) / 2;
                FSelection.PivotY = box.YMin + (box.YMax - box.YMin) / 2;
            }
        } else if (L->MapType != 0) {
            // A new vertex after the dragged one, which stays.
            ReadObjectInLayerUnits(entry.Layer, entry.Index, *obj->Shape);
            TShpObject &shape = *obj->Shape;
            store_.MapPointToLayer(entry.Layer, x, y);
            size_t part = 0, place = 0;
            if (findVertex(shape, v, part, place)) {
                std::vector<TShpPoint> &points = shape.Parts[part].Points;
                const TShpPoint p = newPoint(*L, &points[place], x, y);
                rings::insertVertexAfter(points, place, p, ringsOf(*L, shape));
            }
            // An image is drawn into its box: it stays the fitted one.
            recomputeBox(*L, shape);
            const Box box = finishEdit(*this, entry.Layer, entry.Index);
            FSelection.PivotX = box.XMin + (box.XMax - box.XMin) / 2;
            FSelection.PivotY = box.YMin + (box.YMax - box.YMin) / 2;
        }
    }
    return edited;
}

namespace {

// Gives every selection entry the position `find` names in its object's
// shape (map coordinates), -1 for none.
template <class Find>
void pickPositions(MapControlCore &c, Find find)
{
    for (TSelObject &entry : c.Selection().Entries) {
        entry.VertexIndex = -1;
        if (!objectAt(c, entry.Layer, entry.Index))
            continue;
        TShpObject shape;
        c.ReadObject(entry.Layer, entry.Index, shape);
        entry.VertexIndex = find(shape);
    }
}

} // namespace

void MapControlCore::PickVerticesAt(double x, double y)
{
    // Within the pick tolerance of the point (7 pixels); a vertex exactly
    // there (a corner the objects share) before a nearer-looking one.
    const double tx = view_.Scale != 0 ? 7 * view_.UnitsPerPixelX / view_.Scale : 0;
    const double ty = view_.Scale != 0 ? 7 * view_.UnitsPerPixelY / view_.Scale : 0;
    pickPositions(*this, [&](const TShpObject &shape) {
        std::int32_t found = -1, position = 0;
        double best = -1;
        for (const TShpParts &part : shape.Parts)
            for (const TShpPoint &p : part.Points) {
                const double dx = std::abs(p.X - x), dy = std::abs(p.Y - y);
                if (dx <= tx && dy <= ty && (best < 0 || std::hypot(dx, dy) < best)) {
                    best = std::hypot(dx, dy);
                    found = position;
                }
                ++position;
            }
        return found;
    });
}

void MapControlCore::PickSegmentsAt(double x, double y)
{
    // A fifth of a pixel off the segment, as the snap search finds segments.
    const double ts = view_.Scale != 0
                          ? ((view_.UnitsPerPixelX + view_.UnitsPerPixelY) / 2) * 0.2 / view_.Scale
                          : 0;
    pickPositions(*this, [&](const TShpObject &shape) {
        std::int32_t position = 0;
        for (const TShpParts &part : shape.Parts)
            for (size_t k = 0; k < part.Points.size(); ++k, ++position) {
                const TShpPoint *q = k > 0 ? &part.Points[k - 1] : nullptr, &p = part.Points[k];
                if (q && MapFunctions::PointOnSegment(q->X, q->Y, p.X, p.Y, x, y, ts))
                    return position;
            }
        return std::int32_t(-1);
    });
}

void MapControlCore::AppendTrackPoint(int layer, int object, const QString &tracker, double x, double y,
                                      double extra)
{
    // The tracker and the further value identify the report; the track
    // itself needs only the point.
    Q_UNUSED(tracker);
    Q_UNUSED(extra);
    TMapObject *obj = objectAt(*this, layer, object);
    // Tracking extends its tracks whether the layer is open to edits or not;
    // a layer opened read-only is never written.
    if (!obj || !store_.LayerWritable(layer))
        return;
    ReadObjectInLayerUnits(layer, object, *obj->Shape);
    TShpObject &shape = *obj->Shape;
    store_.MapPointToLayer(layer, x, y);
    if (shape.Parts.empty())
        shape.Parts.emplace_back();
    std::vector<TShpPoint> &track = shape.Parts.back().Points;
    const TShpPoint p = newPoint(*layerAt(*this, layer), track.empty() ? nullptr : &track.back(), x, y);
    track.push_back(p);
    // The box of all the points, the first setting every bound.
    bool first = true;
    for (const TShpParts &part : shape.Parts)
        for (const TShpPoint &p : part.Points) {
            if (first || p.X < shape.XMin) shape.XMin = p.X;
            if (first || p.Y < shape.YMin) shape.YMin = p.Y;
            if (first || p.X > shape.XMax) shape.XMax = p.X;
            if (first || p.Y > shape.YMax) shape.YMax = p.Y;
            first = false;
        }
    finishEdit(*this, layer, object);
}

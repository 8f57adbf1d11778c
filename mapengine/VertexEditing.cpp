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

#include <QStringList>

#include <cmath>
#include <optional>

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

namespace {

using VertexTool = MapControlCore::VertexTool;

// One object as a vertex tool leaves it: its shape in its layer's units as
// it will be journalled, and, for the rings of a polygon, the outline it
// had (judged against).
struct PlannedEdit {
    int layer = 0, index = 0;
    TShpObject shape;
    bool outline = false;
    std::vector<TShpParts> before;
    bool pivot = false;   // the selection's pivot goes to the middle of its box
    TTextRecord style;    // a text/symbol record's head, journalled with it
};

// The tool at `position` of a shape (the point in the shape's units): what
// the object becomes. False where it becomes nothing new: no part holds the
// position, or a delete would leave a ring below three corners or a line
// below two points (`refused`).
bool applyTool(const TMapLayer &L, TShpObject &shape, VertexTool tool, std::int32_t position, double x,
               double y, Qt::KeyboardModifiers shift, bool insertBefore, bool &refused)
{
    refused = false;
    size_t part = 0, place = 0;
    if (!findVertex(shape, position, part, place))
        return false;
    std::vector<TShpPoint> &points = shape.Parts[part].Points;
    const bool ring = ringsOf(L, shape);
    switch (tool) {
    case VertexTool::Move:
        if ((shift & Qt::ControlModifier) && isImageLayer(L)) {
            // The control point stays on the map and takes the pixel under
            // the cursor: re-registering a picture.
            if (part != 0)
                return false;
            const double w = shape.XMax - shape.XMin;
            const double h = shape.YMax - shape.YMin;
            TShpPoint &p = points[place];
            const std::int32_t column = w != 0 ? platform::roundToInt((x - shape.XMin) * shape.ImageWidth / w) : p.W();
            const std::int32_t row = h != 0 ? platform::roundToInt((shape.YMax - y) * shape.ImageHeight / h) : p.H();
            p.setWH(column, row);
            fitImageBox(L, shape);
            return true;
        }
        rings::moveVertex(points, place, x, y, ring);
        break;
    case VertexTool::NewAfter: {
        const TShpPoint p = newPoint(L, &points[place], x, y);
        if (insertBefore)
            rings::insertVertex(points, place, p, ring);
        else
            rings::insertVertexAfter(points, place, p, ring);
        break;
    }
    case VertexTool::Insert: {
        // The neighbour is the vertex it follows, or the one it precedes when first.
        const TShpPoint p = newPoint(L, &points[place > 0 ? place - 1 : place], x, y);
        rings::insertVertex(points, place, p, ring);
        break;
    }
    case VertexTool::Delete:
        if (ring || linesOf(L, shape)) {
            if (!rings::deleteVertex(points, place, ring)) {
                refused = true;
                return false;
            }
        } else if (points.size() >= 2) {
            points.erase(points.begin() + static_cast<std::ptrdiff_t>(place));
        }
        break;
    }
    recomputeBox(L, shape);
    return true;
}

// The corners of a ring, once each, of every ring of an object.
std::vector<std::vector<TShpPoint>> cornerRings(const TShpObject &shape)
{
    std::vector<std::vector<TShpPoint>> out;
    for (const TShpParts &part : shape.Parts) {
        size_t unused = 0;
        out.push_back(rings::cornersOf(part.Points, 0, unused));
    }
    return out;
}

bool samePlace(const TShpPoint &a, const TShpPoint &b) { return a.X == b.X && a.Y == b.Y; }

// Whether a and b are neighbouring corners of a ring of the object.
bool hasSide(const std::vector<std::vector<TShpPoint>> &object, const TShpPoint &a, const TShpPoint &b)
{
    for (const std::vector<TShpPoint> &c : object)
        for (size_t k = 0; k < c.size(); ++k)
            if (samePlace(c[k], a) && (samePlace(c[(k + 1) % c.size()], b) || samePlace(c[(k + c.size() - 1) % c.size()], b)))
                return true;
    return false;
}

} // namespace

// For a new vertex dragged out of a picked corner: whether it goes before
// the corner (on the side that ends there) rather than after it, for each
// entry. Where picked neighbours share a side at the corner, every one of
// them that has that side takes the vertex on it, as a double click on the
// side inserts it into each; the first picked object's side after the
// corner is looked at first.
static std::vector<bool> sharedSidesBefore(MapControlCore &c, const std::vector<TSelObject> &entries)
{
    struct At {
        bool ring = false;
        TShpPoint corner, before, after;
        std::vector<std::vector<TShpPoint>> object;
    };
    std::vector<At> at(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        const TSelObject &e = entries[i];
        const TMapLayer *L = layerAt(c, e.Layer);
        if (!L || !objectAt(c, e.Layer, e.Index) || e.VertexIndex < 0)
            continue;
        TShpObject shape;
        c.ReadObject(e.Layer, e.Index, shape);
        size_t part = 0, place = 0;
        if (!ringsOf(*L, shape) || !findVertex(shape, e.VertexIndex, part, place))
            continue;
        size_t k = 0;
        const std::vector<TShpPoint> corners = rings::cornersOf(shape.Parts[part].Points, place, k);
        if (corners.size() < 2)
            continue;
        at[i] = {true, corners[k], corners[(k + corners.size() - 1) % corners.size()], corners[(k + 1) % corners.size()],
                 cornerRings(shape)};
    }
    // The side shared: from an object's corner to a neighbouring corner that
    // another picked object has as a side of the same corner.
    std::optional<TShpPoint> shared;
    for (size_t i = 0; i < at.size() && !shared; ++i) {
        if (!at[i].ring)
            continue;
        for (const TShpPoint &y : {at[i].after, at[i].before})
            for (size_t j = 0; j < at.size() && !shared; ++j)
                if (j != i && at[j].ring && hasSide(at[j].object, at[i].corner, y))
                    shared = y;
    }
    std::vector<bool> before(entries.size(), false);
    if (shared)
        for (size_t i = 0; i < at.size(); ++i)
            before[i] = at[i].ring && samePlace(at[i].before, *shared) && !samePlace(at[i].after, *shared);
    return before;
}

// The objects of the entries as the tool leaves them, worked out without
// storing any: false, the refusal (naming the object) said, where one of
// them may not be stored so. Rings another program left that enclose
// nothing, dropped on the way, are said too.
static bool planPickedEdits(MapControlCore &c, const std::vector<TSelObject> &entries, VertexTool tool,
                            const TMapPoint &point, Qt::KeyboardModifiers shift, std::vector<PlannedEdit> &plans)
{
    QStringList dropped;
    const std::vector<bool> before =
        tool == VertexTool::NewAfter ? sharedSidesBefore(c, entries) : std::vector<bool>(entries.size(), false);
    for (size_t i = 0; i < entries.size(); ++i) {
        const TSelObject &e = entries[i];
        TMapLayer *L = editableLayerAt(c, e.Layer);
        // An object with no vertex under the cursor keeps its vertices; a
        // new vertex is dragged out of objects of layers of the system's
        // own kinds only.
        if (!L || !objectAt(c, e.Layer, e.Index) || e.VertexIndex < 0 ||
            (tool == VertexTool::NewAfter && L->MapType == 0))
            continue;
        PlannedEdit plan;
        plan.layer = e.Layer;
        plan.index = e.Index;
        c.ReadObjectInLayerUnits(e.Layer, e.Index, plan.shape);
        // (Reading a text/symbol record made its head the template.)
        plan.style = c.Store().Template();
        if (plan.shape.Parts.empty())
            continue;
        plan.outline = ringsOf(*L, plan.shape);
        plan.before = plan.shape.Parts;
        double x = point.X, y = point.Y;
        c.Store().MapPointToLayer(e.Layer, x, y);
        bool refused = false;
        if (!applyTool(*L, plan.shape, tool, e.VertexIndex, x, y, shift, before[i], refused)) {
            if (refused) {
                c.Store().Notices().information(rings::deleteRefusedText(plan.outline));
                return false;
            }
            continue;
        }
        plan.pivot = tool != VertexTool::Delete && tool != VertexTool::Insert &&
                     !((shift & Qt::ControlModifier) && isImageLayer(*L));
        if (plan.outline) {
            QString gone;
            const rings::RingsFault fault = rings::settleOutline(&plan.before, plan.shape.Parts, &gone);
            const QString object = QStringLiteral("объекта ") + QString::number(e.Index + 1) +
                                   QStringLiteral(" слоя ") + L->Name;
            if (!fault.empty()) {
                c.Store().Notices().information(
                    (tool == VertexTool::Delete   ? QStringLiteral("Вершина не удалена: ")
                     : tool == VertexTool::Insert ? QStringLiteral("Вершина не добавлена: ")
                                                  : QStringLiteral("Вершина не перемещена: ")) +
                    QStringLiteral("у ") + object + QStringLiteral(" получился бы ") +
                    rings::faultText(fault, plan.shape.Parts.size()) + u'.');
                return false;
            }
            if (!gone.isEmpty()) {
                dropped << QStringLiteral("У ") + object + QStringLiteral(" убран ") + gone;
                recomputeBox(*L, plan.shape);
            }
        }
        plans.push_back(std::move(plan));
    }
    if (!dropped.isEmpty())
        c.Store().Notices().information(dropped.join(u'\n') +
                                        QStringLiteral(": он ничего не ограничивал, а с ним объект не сохранить."));
    return true;
}

bool MapControlCore::EditPickedVertices(VertexTool tool, const TMapPoint &point, Qt::KeyboardModifiers shift)
{
    bool edited = false;
    for (const TSelObject &e : FSelection.Entries)
        edited = edited || editableLayerAt(*this, e.Layer) != nullptr;
    std::vector<PlannedEdit> plans;
    if (!planPickedEdits(*this, FSelection.Entries, tool, point, shift, plans))
        return false;
    // The vertices of all the objects change as one command.
    mapdata::JournalCommand command(store_);
    for (PlannedEdit &plan : plans) {
        TMapObject *obj = objectAt(*this, plan.layer, plan.index);
        *obj->Shape = std::move(plan.shape);
        store_.Template() = plan.style;
        const Box box = finishEdit(*this, plan.layer, plan.index);
        if (plan.pivot) {
            FSelection.PivotX = box.XMin + (box.XMax - box.XMin) / 2;
            FSelection.PivotY = box.YMin + (box.YMax - box.YMin) / 2;
        }
    }
    return edited;
}

std::vector<TShpObject> MapControlCore::PlannedVertexEdit(VertexTool tool, const TMapPoint &point,
                                                         Qt::KeyboardModifiers shift)
{
    std::vector<TShpObject> out(FSelection.Entries.size());
    // What the drag shows leaves the template (the style toolbars') alone.
    const TTextRecord style = store_.Template();
    const std::vector<bool> before =
        tool == VertexTool::NewAfter ? sharedSidesBefore(*this, FSelection.Entries) : std::vector<bool>(out.size(), false);
    for (size_t i = 0; i < out.size(); ++i) {
        const TSelObject &e = FSelection.Entries[i];
        const TMapLayer *L = layerAt(*this, e.Layer);
        if (!L || !objectAt(*this, e.Layer, e.Index) || e.VertexIndex < 0)
            continue;
        ReadObject(e.Layer, e.Index, out[i]);
        bool refused = false;
        if (!applyTool(*L, out[i], tool, e.VertexIndex, point.X, point.Y, shift, before[i], refused) && refused)
            out[i] = TShpObject{};
    }
    store_.Template() = style;
    return out;
}

void MapControlCore::InsertVertex(int layer, int object, int position, double x, double y)
{
    TMapLayer *L = editableLayerAt(*this, layer);
    TMapObject *obj = objectAt(*this, layer, object);
    // The object's own layer must be open to edits, whatever layer is current.
    if (!L || !obj)
        return;
    editOneVertex(VertexTool::Insert, layer, object, position, TMapPoint{x, y, 0});
}

void MapControlCore::DeleteVertex(int layer, int object, int position)
{
    if (!editableLayerAt(*this, layer) || !objectAt(*this, layer, object))
        return;
    editOneVertex(VertexTool::Delete, layer, object, position, TMapPoint{});
}

void MapControlCore::editOneVertex(VertexTool tool, int layer, int object, int position, const TMapPoint &point)
{
    TSelObject e;
    e.Layer = layer;
    e.Index = object;
    e.VertexIndex = position;
    std::vector<PlannedEdit> plans;
    if (!planPickedEdits(*this, {e}, tool, point, {}, plans))
        return;
    // A position no part holds changes nothing, and is journalled all the same.
    TMapObject *obj = objectAt(*this, layer, object);
    if (plans.empty()) {
        ReadObjectInLayerUnits(layer, object, *obj->Shape);
    } else {
        *obj->Shape = std::move(plans.front().shape);
        store_.Template() = plans.front().style;
    }
    finishEdit(*this, layer, object);
}

bool MapControlCore::MoveVertex(const TMapPoint &point, Qt::KeyboardModifiers shift)
{
    return EditPickedVertices(shift & Qt::AltModifier ? VertexTool::NewAfter : VertexTool::Move, point, shift);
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

// The selection of the map control: its derived extent, centre and pivot,
// the handle of the frame under the mouse, and where a point goes when the
// frame is dragged (resize, move, rotate about the pivot).

#include "mapengine/CanvasHelpers.h"
#include "mapengine/MapControlCore.h"

#include "mapdata/MapFunctions.h"
#include "mapdata/VykFunctions.h"

#include <cmath>

using mapengine::detail::nint;

namespace {

// Handles 1 to 8 run round the selection's extent, as handlePoint places them. The odd numbers are
// its four corners, and the even numbers are the middles of its sides.
bool isCorner(int handle)
{
    return handle == 1 || handle == 3 || handle == 5 || handle == 7;
}

// The map point of a handle; in the rotate frame handle 9 is the pivot.
TMapPoint handlePoint(const TSelObjects &s, int handle, int frameMode)
{
    // A midpoint is the minimum plus half the size. For example, MinX 100 and MaxX 300 give midX
    // 200.
    const double midX = s.MinX + (s.MaxX - s.MinX) / 2;
    const double midY = s.MinY + (s.MaxY - s.MinY) / 2;
    switch (handle) {
    case 1: return {s.MinX, s.MinY};
    case 2: return {s.MinX, midY};
    case 3: return {s.MinX, s.MaxY};
    case 4: return {midX, s.MaxY};
    case 5: return {s.MaxX, s.MaxY};
    case 6: return {s.MaxX, midY};
    case 7: return {s.MaxX, s.MinY};
    case 8: return {midX, s.MinY};
    default: break;
    }
    // Handle 9, and any number outside 1 to 8, is the pivot in the rotate frame (mode 1). In any
    // other frame mode it is the centre of the extent.
    if (frameMode == 1)
        return {s.PivotX, s.PivotY};
    return {midX, midY};
}

// The order handles are tested in; a later hit wins.
constexpr int kHandleOrder[] = {1, 8, 7, 6, 5, 4, 3, 2, 9};

} // namespace

void MapControlCore::ClearSelection()
{
    mapdata::clearSelection(FSelection);
}

// Only the entry list grows. The selection's extent, centre and pivot are left as they were. A
// layer and index already in the list are appended again.
void MapControlCore::AppendSelectionEntry(int layer, int index, const TMapExtent &box)
{
    TSelObject entry;
    entry.Layer = layer;
    entry.Index = index;
    entry.XMin = box.X1;
    entry.YMin = box.Y1;
    entry.XMax = box.X2;
    entry.YMax = box.Y2;
    FSelection.Entries.push_back(entry);
}

void MapControlCore::RecalcSelectionExtent()
{
    mapdata::recalcSelectionExtent(FSelection);
}

// Gives the kind shared by every entry, but only when the first entry's layer is valid and is a
// text layer. It gives 0 for an empty selection, an invalid or non-text first layer, or mixed
// kinds. Only the first entry's layer is checked.
Byte MapControlCore::CommonSelectionKind() const
{
    const std::vector<TSelObject> &entries = FSelection.Entries;
    if (entries.empty() || !store_.validLayer(entries.front().Layer))
        return 0;
    if (store_.Project().Layers[static_cast<size_t>(entries.front().Layer)].MapType != mtTextLayer)
        return 0;
    const Byte kind = entries.front().Kind;
    for (const TSelObject &e : entries)
        if (e.Kind != kind)
            return 0;
    return kind;
}

// Gives the handle under the pixel (x, y), or 0 for none. It also gives 0 when the selection is
// empty or its frame mode is neither 0 nor 1.
int MapControlCore::HitSelectionHandle(int x, int y) const
{
    const TSelObjects &s = FSelection;
    if (s.Entries.empty())
        return 0;
    const int mode = s.FrameMode;
    if (mode != 0 && mode != 1)
        return 0;
    // The pixel becomes logical units with y negated, as MapToLogical's units grow upward. For
    // example, x = 100 at 26.46 units per pixel gives 2646.
    const QPoint c(nint(x * view_.UnitsPerPixelX), nint(-y * view_.UnitsPerPixelY));
    auto within = [&c](int x0, int x1, int y0, int y1) {
        return x0 <= c.x() && c.x() <= x1 && y0 <= c.y() && c.y() <= y1;
    };
    int hit = 0;
    // Every handle is tested and the last hit is kept. Where squares overlap, handle 9 (tested
    // last) wins over the rest.
    for (int h : kHandleOrder) {
        const TMapPoint m = handlePoint(s, h, mode);
        const QPoint p = MapToLogical(m.X, m.Y);
        bool inside = false;
        if (mode == 0) {
            // In the resize/move frame every handle is a 200-unit square centred on its point.
            inside = within(p.x() - 100, p.x() + 100, p.y() - 100, p.y() + 100);
        } else {
            // Corners are squares inside the frame from the corner point.
            switch (h) {
            case 1: inside = within(p.x(), p.x() + 450, p.y(), p.y() + 450); break;
            case 7: inside = within(p.x() - 450, p.x(), p.y(), p.y() + 450); break;
            case 5: inside = within(p.x() - 450, p.x(), p.y() - 450, p.y()); break;
            case 3: inside = within(p.x(), p.x() + 450, p.y() - 450, p.y()); break;
            // The side handles and handle 9 are 420-unit squares centred on their points.
            default: inside = within(p.x() - 210, p.x() + 210, p.y() - 210, p.y() + 210); break;
            }
        }
        if (inside)
            hit = h;
    }
    return hit;
}

namespace {

// The turn (degrees, counter-clockwise) from the direction pivot -> a to the
// direction pivot -> b.
double turnAbout(double px, double py, const TMapPoint &a, const TMapPoint &b)
{
    // The pivot is passed as the start of both directions, so the result is the turn about the
    // pivot from a to b.
    return MapFunctions::AngleBetweenDirections(px, py, a.X, a.Y, px, py, b.X, b.Y);
}

} // namespace

// The press point and the mouse point go from pixels to map points. The pivot is taken as a map
// point, or converted from logical units when pivotLogical is set. The result is startAngle less
// the turn from press to mouse. For example, start 10° and a 30° turn give -20°.
double MapControlCore::DragRotationAngle(int pressX, int pressY, double pivotX, double pivotY, int x, int y,
                                         int handle, bool pivotLogical, double startAngle) const
{
    TMapPoint q0, q1, pivot{pivotX, pivotY};
    LogicalToMap(QPointF(nint(pressX * view_.UnitsPerPixelX), nint(-pressY * view_.UnitsPerPixelY)), q0);
    LogicalToMap(QPointF(nint(x * view_.UnitsPerPixelX), nint(-y * view_.UnitsPerPixelY)), q1);
    if (pivotLogical)
        LogicalToMap(QPointF(pivotX, pivotY), pivot);
    if (!isCorner(handle))
        return startAngle; // only the corners turn texts; the others keep their rotation
    return startAngle - turnAbout(pivot.X, pivot.Y, q0, q1);
}

// Maps one point of the selection to where the drag from the press pixel to (x, y) takes it. The
// point and the result may each be in logical units or map units.
TMapPoint MapControlCore::TransformDraggedPoints(int pressX, int pressY, double pointX, double pointY, int x, int y,
                                                 int handle, bool pointLogical, bool resultLogical,
                                                 int frameMode) const
{
    const TSelObjects &s = FSelection;
    TMapPoint q0, q1;
    LogicalToMap(QPointF(nint(pressX * view_.UnitsPerPixelX), nint(-pressY * view_.UnitsPerPixelY)), q0);
    LogicalToMap(QPointF(nint(x * view_.UnitsPerPixelX), nint(-y * view_.UnitsPerPixelY)), q1);
    // The offset is press minus current, so a mouse moving towards smaller x gives a positive dX.
    const double dX = q0.X - q1.X;
    const double dY = q0.Y - q1.Y;
    TMapPoint p{pointX, pointY};
    if (pointLogical)
        LogicalToMap(QPointF(pointX, pointY), p);

    TMapPoint r = p;
    if (frameMode == 0) {
        const double w = s.MaxX - s.MinX;
        const double h = s.MaxY - s.MinY;
        // Along an axis on which the extent has no size there is nothing to
        // scale: the point keeps that coordinate.
        auto fromMax = [](double max, double v, double size, double d) {
            // fromMax keeps the maximum side fixed and scales distances from it. With MinX 0, MaxX
            // 100 and dX 20 on handle 1, a point at 0 goes to 100 - 100·120/100 = -20, and a point
            // at 100 stays.
            return size != 0 ? max - (max - v) * (size + d) / size : v;
        };
        auto fromMin = [](double min, double v, double size, double d) {
            // fromMin keeps the minimum side fixed. With MinX 0, MaxX 100 and dX -20 on handle 5,
            // a point at 100 goes to 0 - (0 - 100)·120/100 = 120.
            return size != 0 ? min - (min - v) * (size - d) / size : v;
        };
        switch (handle) {
        case 1: r.X = fromMax(s.MaxX, p.X, w, dX); r.Y = fromMax(s.MaxY, p.Y, h, dY); break;
        case 2: r.X = fromMax(s.MaxX, p.X, w, dX); break;
        case 3: r.X = fromMax(s.MaxX, p.X, w, dX); r.Y = fromMin(s.MinY, p.Y, h, dY); break;
        case 4: r.Y = fromMin(s.MinY, p.Y, h, dY); break;
        case 5: r.X = fromMin(s.MinX, p.X, w, dX); r.Y = fromMin(s.MinY, p.Y, h, dY); break;
        case 6: r.X = fromMin(s.MinX, p.X, w, dX); break;
        case 7: r.X = fromMin(s.MinX, p.X, w, dX); r.Y = fromMax(s.MaxY, p.Y, h, dY); break;
        case 8: r.Y = fromMax(s.MaxY, p.Y, h, dY); break;
        // Handle 9 moves the point by the mouse's offset without scaling.
        case 9: r.X = p.X - dX; r.Y = p.Y - dY; break;
        default: break;
        }
    } else if (frameMode == 1) {
        // In the rotate frame, every corner and side handle turns the point about the selection's
        // pivot by the mouse's turn. Handle 9 moves it instead. Any other handle or frame mode
        // leaves the point as it was.
        if (handle >= 1 && handle <= 8) {
            const double turn = turnAbout(s.PivotX, s.PivotY, q0, q1);
            RotatePoint(r, s.PivotX, s.PivotY, 0, p.X, p.Y, 0, 0, 0, 0, turn);
        } else if (handle == 9) {
            r.X = p.X - dX;
            r.Y = p.Y - dY;
        }
    }

    // A logical result is the point's whole logical coordinates with Z 0. A map result is rounded
    // by MapFunctions::RoundValue and also has its Z cleared.
    if (resultLogical) {
        const QPoint l = MapToLogical(r.X, r.Y);
        return TMapPoint{static_cast<double>(l.x()), static_cast<double>(l.y()), 0};
    }
    r.X = MapFunctions::RoundValue(r.X, 1, 0, false).toDouble();
    r.Y = MapFunctions::RoundValue(r.Y, 1, 0, false).toDouble();
    r.Z = 0;
    return r;
}

void MapControlCore::RotatePoint(TMapPoint &result, double pivotN, double pivotE, double pivotH, double pointN,
                                 double pointE, double pointH, double newPivotN, double newPivotE, double newPivotH,
                                 double angle)
{
    // The incoming result is the starting value handed to RotatePointAbout, and all three
    // coordinates are copied back from it.
    VykFunctions::TPointXYZ r{result.X, result.Y, result.Z};
    VykFunctions::RotatePointAbout(r, pivotN, pivotE, pivotH, pointN, pointE, pointH, newPivotN, newPivotE, newPivotH,
                                   angle);
    result.X = r.X;
    result.Y = r.Y;
    result.Z = r.Z;
}

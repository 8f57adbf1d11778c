/*
 * Holds the decision logic of the map control's mouse tools as free functions. Given the button
 * and key state, tool flags and hit results, they return the branch, cursor or action that
 * applies, and a few update selection lists or the view centre in place. The release functions
 * return their default result unless mouseDown is set. Label selection reads the current layer's
 * .Lbl file on each call and matches label boxes against a point or a rectangle.
 */
#include "app/MouseTools.h"

#include "mapengine/MapControlCore.h"

#include "mapdata/BinaryFile.h"
#include "mapdata/MapFunctions.h"
#include "platform/Paths.h"

#include <algorithm>
#include <cmath>

namespace app::tools {

std::vector<Branch> branchesFor(Handler handler, const ToolStates &t)
{
    std::vector<Branch> out;
    // A double click takes no Label, Info or Zoom branch; the others are listed in this fixed
    // order.
    const bool dbl = handler == Handler::DblClick;
    if (t.label && !dbl)
        out.push_back(Branch::Label);
    if (t.draw)
        out.push_back(Branch::Draw);
    if (t.edit)
        out.push_back(Branch::Edit);
    // Either mirror flag adds the shared pick/select branch, and it is added only once.
    if (t.pickMirror || t.selectMirror)
        out.push_back(Branch::PickSelect);
    if (t.info && !dbl)
        out.push_back(Branch::Info);
    if (t.ruler)
        out.push_back(Branch::Ruler);
    if (t.zoomMirror && !dbl)
        out.push_back(Branch::Zoom);
    return out;
}

void panCentre(double &centreX, double &centreY, std::int64_t pressX, std::int64_t pressY, std::int64_t moveX,
               std::int64_t moveY, double unitsPerPixelX, double unitsPerPixelY, double scale)
{
    // A zero scale would divide by zero, so the centre stays where it is.
    if (scale == 0)
        return; // no view to pan
    // Moves the centre against the drag: a press at x 100, a move to 150, 0.5 units per pixel and
    // scale 1 give centreX += (100 − 150) × 0.5 / 1 = −25.
    centreX += static_cast<double>(pressX - moveX) * unitsPerPixelX / scale;
    // The sign is opposite to X: dragging down (moveY above pressY) raises centreY.
    centreY -= static_cast<double>(pressY - moveY) * unitsPerPixelY / scale;
}

// ---------------------------------------------------------------------------
// Zoom tool

int zoomPressCursor(bool zoomDown, TShiftState shift)
{
    if (!zoomDown)
        return crNone;
    // The left button zooms in; any other press with the zoom sub-tool down zooms out.
    return shift.has(ssLeft) ? crZoomIn : crZoomOut;
}

ZoomMove zoomMove(bool mouseDown, TShiftState shift, bool differs, bool zoomDown, bool moveDown)
{
    ZoomMove m;
    // Exactly one button and no key: a drag with a key held draws nothing.
    const bool oneButton = shift == TShiftState(ssLeft) || shift == TShiftState(ssRight);
    // Something is drawn only while the button is pressed and the position differs from the press;
    // the moving sub-tool is checked before zoom.
    if (mouseDown && oneButton && differs) {
        if (moveDown)
            m.drawing = ZoomMove::FollowMouse;
        else if (zoomDown)
            m.drawing = ZoomMove::Rubber;
    }
    // The cursor follows the held button, right meaning zoom out, even when nothing is drawn.
    if (zoomDown)
        m.cursor = shift.has(ssRight) ? crZoomOut : crZoomIn;
    else if (moveDown)
        m.cursor = crHand;
    return m;
}

ZoomRelease zoomRelease(bool mouseDown, Qt::MouseButton button, TShiftState shift, bool moved, bool movedBoth,
                        bool zoomDown, bool moveDown)
{
    ZoomRelease r;
    if (!mouseDown)
        return r;
    if (moveDown) {
        // An unmoved click of the shifting sub-tool changes nothing.
        if (moved) {
            r.action = ZoomRelease::Pan;
            r.endPress = true;
        }
    } else if (zoomDown && button == Qt::LeftButton) {
        // A drag in both directions zooms to the window; otherwise it steps in. Shift asks for the
        // fine step.
        r.action = movedBoth ? ZoomRelease::ZoomWindow : ZoomRelease::StepIn;
        r.fine = shift.has(ssShift);
        r.endPress = true;
    } else if (zoomDown && button == Qt::RightButton) {
        // With the right button, a drag in both directions keeps the scale; otherwise it steps
        // out.
        r.action = movedBoth ? ZoomRelease::KeepScale : ZoomRelease::StepOut;
        r.fine = shift.has(ssShift);
        r.endPress = true;
    }
    // cursor10 follows zoomDown whenever the button was down, whatever action was chosen.
    r.cursor10 = zoomDown;
    return r;
}

// ---------------------------------------------------------------------------
// Draw and edit tools

int figureStartKind(DrawKind kind)
{
    // Rect starts as a polygon and PolyLine as a line; any unlisted kind yields −1.
    switch (kind) {
    case DrawKind::Point: return okPoint;
    case DrawKind::Line: return okLine;
    case DrawKind::MultiPoint: return okPoints;
    case DrawKind::PolyLine: return okLine;
    case DrawKind::Polygon: return okPolygon;
    case DrawKind::Rect: return okPolygon;
    case DrawKind::Arc: return okOval;
    case DrawKind::Bizer: return okCurve;
    default: return -1;
    }
}

bool endsOnSecondPoint(DrawKind kind)
{
    // These three kinds are complete after two points; completeFigure then expands Rect.
    return kind == DrawKind::Arc || kind == DrawKind::Line || kind == DrawKind::Rect;
}

void completeFigure(DrawKind kind, std::vector<TNewPoint> &points)
{
    // Only a two-point Rect is expanded; any other kind or count is left as it is.
    if (kind != DrawKind::Rect || points.size() != 2)
        return;
    const TNewPoint a = points[0], b = points[1];
    TNewPoint c = a, d = a;
    c.Point.X = b.Point.X;
    d.Point.Y = b.Point.Y;
    // The corners go round in order: a (0,0) and b (10,5) give (0,0), (10,0), (10,5), (0,5); c and
    // d are copies of a, so they keep a's other fields.
    points = {a, c, b, d};
}

DrawPress drawPress(bool cosmeticEnabled, DrawKind kind, TShiftState shift, bool textLayerEditable)
{
    const bool oneClick = kind == DrawKind::Text || kind == DrawKind::Symbol || kind == DrawKind::Point;
    const bool left = shift.has(ssLeft);
    // Any left press that is not a double click starts a figure, unless cosmetic drawing is on and
    // the kind is placed with one click (text, symbol or point).
    if ((!cosmeticEnabled || !oneClick) && left && !shift.has(ssDouble))
        return DrawPress::Figure;
    // Those one-click kinds, and double clicks, reach this check, and they act only when the text
    // layer is editable.
    if (cosmeticEnabled && left && textLayerEditable) {
        if (kind == DrawKind::Text)
            return DrawPress::Text;
        if (kind == DrawKind::Point || kind == DrawKind::Symbol)
            return DrawPress::PointOrSymbol;
    }
    return DrawPress::None;
}

bool snapApplies(const TSelObject &hit, bool snapPoint, bool snapLine)
{
    return (snapPoint && hit.OnVertex) || (snapLine && hit.OnSegment);
}

int snapCursor(TShiftState shift, bool snapPoint, bool snapLine, const TSelObject &hit, int base)
{
    // The right button always shows the hand, ahead of any snap.
    if (shift.has(ssRight))
        return crHand;
    if ((snapPoint || snapLine) && hit.Hit) {
        // A segment hit outranks a vertex hit; a hit that is neither shows the edit cursor.
        if (hit.OnSegment)
            return crPolygonLine;
        if (hit.OnVertex)
            return crPolygonMove;
        return crPolygonEdit;
    }
    return base;
}

bool cadastralVertexLayer(int mapType)
{
    // These map types send vertex edits to the host hook instead of editing here.
    return mapType == 2 || mapType == 3 || mapType == 16;
}

VertexEdit editDoubleClick(const TSelObject &hit, bool pointIns, bool pointDel, bool currentEditable,
                           bool objectLayerEditable, int currentMapType)
{
    // Insert needs a segment hit away from a vertex and remove needs a vertex hit, so at most one
    // of them is true.
    const bool insert = pointIns && hit.OnSegment && !hit.OnVertex;
    const bool remove = pointDel && hit.OnVertex;
    if (!currentEditable || !(insert || remove))
        return VertexEdit::None;
    // The hook route is chosen before the object layer's lock is checked.
    if (cadastralVertexLayer(currentMapType))
        return VertexEdit::Hook;
    // The object hit may lie in another layer than the current one: a locked
    // layer keeps its vertices.
    if (!objectLayerEditable)
        return VertexEdit::None;
    return insert ? VertexEdit::Insert : VertexEdit::Delete;
}

// ---------------------------------------------------------------------------
// Pick and select tools

namespace {

bool sameObject(const TSelObject &a, const TSelObject &b)
{
    return a.Layer == b.Layer && a.Index == b.Index;
}

} // namespace

bool pickPress(TSelObjects &sel, const TSelObject &hit, bool shift)
{
    std::vector<TSelObject> &entries = sel.Entries;
    // The count before the press; the result is true only when the count changed and something is
    // left selected.
    size_t earlier = entries.size();
    if (hit.Hit && entries.empty())
        sel.FrameMode = 0;
    auto found = std::find_if(entries.begin(), entries.end(), [&](const TSelObject &e) { return sameObject(e, hit); });
    if (shift) {
        if (hit.Hit) {
            if (found != entries.end())
                entries.erase(found);
            else
                entries.push_back(hit);
            // A shift click on an object toggles it in or out and clears the pivot; a shift click
            // on empty space changes nothing.
            sel.PivotX = sel.PivotY = 0;
        }
    } else if (hit.Hit) {
        if (found == entries.end()) {
            entries.assign(1, hit);
            sel.FrameMode = 0;
            // A plain click on an unselected object replaces the selection; earlier is set to 0 so
            // that the call reports a change even when one entry was swapped for another.
            earlier = 0;
        } else {
            // A plain click on an object already selected flips the frame between modes 0 and 1
            // and returns false.
            sel.FrameMode = sel.FrameMode == 0 ? 1 : 0;
        }
    } else {
        // A plain click on empty space clears the selection and returns false.
        entries.clear();
    }
    if (entries.size() != earlier && !entries.empty()) {
        if (entries.size() == 1 && hit.Hit)
            sel.PivotX = sel.PivotY = 0;
        // A reported change always resets the frame to mode 0.
        sel.FrameMode = 0;
        return true;
    }
    return false;
}

bool isInformationSelection(const TSelObjects &sel, const std::vector<TSelObject> &info)
{
    // True only when both lists hold the same objects in the same order and the selection is not
    // empty.
    return !sel.Entries.empty() &&
           std::equal(sel.Entries.begin(), sel.Entries.end(), info.begin(), info.end(), sameObject);
}

int handleCursor(int handle, int frameMode, bool ctrl)
{
    // Frame mode 1 shows rotation cursors, with handle 9 as the pivot; otherwise sizing cursors
    // are shown, with handles k and k + 4 sharing one.
    if (frameMode == 1) {
        switch (handle) {
        case 1: case 3: case 5: case 7: return crRotate;
        case 2: case 6: return crRotateTop;
        case 4: case 8: return crRotateLeft;
        case 9: return crRotatePivot;
        default: return crPick;
        }
    }
    switch (handle) {
    case 1: case 5: return crSizeNESW;
    case 2: case 6: return crSizeWE;
    case 3: case 7: return crSizeNWSE;
    case 4: case 8: return crSizeNS;
    // Ctrl over handle 9 shows the copy cursor.
    case 9: return ctrl ? crPickCopy : crSizeAll;
    default: return crPick;
    }
}

PickRelease pickRelease(bool mouseDown, Qt::MouseButton button, TShiftState shift, int dragHandle, bool pickTool,
                        const Drag &drag, int frameMode)
{
    PickRelease r;
    if (!mouseDown)
        return r;
    const bool dbl = shift.has(ssDouble);
    if (button == Qt::LeftButton) {
        // A single left click with no handle is a click when drag.within2() holds, and a rectangle
        // selection otherwise.
        if (!dbl && dragHandle == 0)
            r.action = drag.within2() ? PickRelease::Click : PickRelease::Rectangle;
        else if (pickTool && dragHandle > 0 && drag.moved()) {
            // Only the pick tool transforms: in frame mode 1, dragging handle 9 only moves the
            // pivot; otherwise ctrl chooses Copy.
            if (frameMode == 1 && dragHandle == 9)
                r.action = PickRelease::PivotMoved;
            else
                r.action = shift.has(ssCtrl) ? PickRelease::Copy : PickRelease::Transform;
        }
    } else if (button == Qt::RightButton) {
        // A right press is a popup when drag.within2() holds, and a pan otherwise.
        r.action = drag.within2() ? PickRelease::Popup : PickRelease::Pan;
    }
    return r;
}

// ---------------------------------------------------------------------------
// Label tool

namespace {

bool sameLabel(const TLabelEntry &a, const TLabelEntry &b)
{
    return a.ObjectNumber == b.ObjectNumber && a.LabelIndex == b.LabelIndex;
}

// Whether the layer takes part in the label search: visible, selectable,
// open and within its scale range.
bool labelLayer(const MapControlCore &map, int layer)
{
    // A layer index out of range never takes part.
    if (layer < 0 || static_cast<size_t>(layer) >= map.Store().Project().Layers.size())
        return false;
    const TMapLayer &L = map.Store().Project().Layers[static_cast<size_t>(layer)];
    if (!L.Visible || !L.Snap || L.Closed)
        return false;
    // A zero scale skips the conversion and uses 1 as the denominator, so scale-ranged layers are
    // checked against 1.
    const double n = map.View().Scale != 0 ? MapControlCore::ScaleToDenominator(map.View().Scale) : 1;
    return !L.ScaleView || (L.ScaleMin <= n && n <= L.ScaleMax);
}

// The whole records of the current layer's ".Lbl" (none when the file is
// missing).
std::vector<TMoveLabel> readLabels(const MapControlCore &map)
{
    const QString name = map.LabelFileName(QStringLiteral(".Lbl"));
    // An empty label file name or no existing file gives no records.
    const QString path = name.isEmpty() ? QString() : platform::findExistingPath(name);
    mapdata::BinaryFile file;
    if (path.isEmpty() || !file.open(path))
        return {};
    return lbl::decodeLblRecords(file.readBytes(0, file.size()));
}

} // namespace

void labelPress(TSelLabels &labels, const TLabelEntry &found, bool shift)
{
    // Current always takes the press result, whether or not a label was hit.
    labels.Current = found;
    std::vector<TLabelEntry> &list = labels.Entries;
    // An ObjectNumber of 0 or below means the press hit no label.
    const bool isLabel = found.ObjectNumber > 0;
    auto at = std::find_if(list.begin(), list.end(), [&](const TLabelEntry &e) { return sameLabel(e, found); });
    if (!shift) {
        if (!isLabel)
            list.clear();
        else if (at == list.end())
            list.assign(1, found);
        // A listed label keeps the list, so that a drag moves every label of it.
    } else if (isLabel) {
        // With shift, a hit label is toggled in or out; a shift press on empty space leaves the
        // list alone.
        if (at != list.end())
            list.erase(at);
        else
            list.push_back(found);
    }
}

TLabelEntry findLabelAt(MapControlCore &map, int layer, double x, double y)
{
    TLabelEntry r;
    if (!labelLayer(map, layer))
        return r;
    const std::vector<TMoveLabel> labels = readLabels(map);
    // Every record is tested, so when boxes overlap the last matching record in the file wins;
    // with no match r keeps its default values.
    for (size_t k = 0; k < labels.size(); ++k) {
        const TMoveLabel &m = labels[k];
        if (m.BoxTopLeft.X <= x && x <= m.BoxBottomRight.X && m.BoxTopLeft.Y <= y && y <= m.BoxBottomRight.Y) {
            // RecordNumber is the record's position in the file.
            r.RecordNumber = static_cast<std::int32_t>(k);
            r.ObjectNumber = m.ObjectNumber;
            r.LabelIndex = m.LabelIndex;
            r.PixelX = m.PixelX;
            r.PixelY = m.PixelY;
        }
    }
    return r;
}

void selectLabelsInRectangle(MapControlCore &map, int layer, TShiftState shift, double x1, double y1, double x2,
                             double y2)
{
    std::vector<TLabelEntry> &list = map.MoveLabels().Entries;
    // The list is rebuilt from scratch on every call, and stays empty when the layer is skipped.
    list.clear();
    // Normalises the corners so that the rectangle can be dragged in any direction.
    const double rx0 = std::min(x1, x2), rx1 = std::max(x1, x2);
    const double ry0 = std::min(y1, y2), ry1 = std::max(y1, y2);
    // Zero units per pixel would divide by zero in the anchor conversion below.
    if (!labelLayer(map, layer) || map.View().UnitsPerPixelX == 0 || map.View().UnitsPerPixelY == 0)
        return;
    const std::vector<TMoveLabel> labels = readLabels(map);
    for (size_t k = 0; k < labels.size(); ++k) {
        const TMoveLabel &m = labels[k];
        TMapPoint a, b;
        const TViewState view = map.View();
        // The box is in pixels; it is scaled by units per pixel, with Y negated and top and bottom
        // swapped, before conversion to map coordinates.
        map.LogicalToMap(QPointF(m.BoxTopLeft.X * view.UnitsPerPixelX, -m.BoxBottomRight.Y * view.UnitsPerPixelY), a);
        map.LogicalToMap(QPointF(m.BoxBottomRight.X * view.UnitsPerPixelX, -m.BoxTopLeft.Y * view.UnitsPerPixelY), b);
        const bool inside = std::min(a.X, b.X) >= rx0 && std::max(a.X, b.X) <= rx1 && std::min(a.Y, b.Y) >= ry0 &&
                            std::max(a.Y, b.Y) <= ry1;
        bool touched = false;
        // With ctrl a label must lie wholly inside; without ctrl it is enough that the box's
        // diagonal from a to b crosses the rectangle.
        if (!shift.has(ssCtrl) && !inside)
            touched = MapFunctions::SegmentIntersectsRect(rx0, ry0, rx1, ry1, a.X, a.Y, b.X, b.Y);
        if (!touched && !inside)
            continue;
        TLabelEntry e;
        e.RecordNumber = static_cast<std::int32_t>(k);
        e.ObjectNumber = m.ObjectNumber;
        e.LabelIndex = m.LabelIndex;
        // With shift, an entry already listed for the same object and label index is skipped.
        if (shift.has(ssShift) &&
            std::any_of(list.begin(), list.end(), [&](const TLabelEntry &t) { return sameLabel(t, e); }))
            continue;
        // The anchor is turned back from units into pixels, with Y negated as for the box.
        e.PixelX = m.AnchorX / map.View().UnitsPerPixelX;
        e.PixelY = -m.AnchorY / map.View().UnitsPerPixelY;
        list.push_back(e);
    }
}

} // namespace app::tools

// Overlays of the selection (the selected objects as dragged, vertex marks,
// rubber rectangle and panned picture, labels being moved) and the drag
// transform that writes a resize, move or rotation to the objects.
//
// An overlay draws on the control's bitmap after restoring it from the back
// buffer, on a fresh canvas as a window's device context would be, and shows
// at once; the next overlay or redraw wipes it.

#include "mapengine/CanvasHelpers.h"
#include "mapengine/EditSupport.h"
#include "mapengine/MapControlCore.h"
#include "mapengine/OverlayCanvas.h"

#include "mapdata/KeptFile.h"
#include "mapdata/MapFunctions.h"
#include "mapdata/Rings.h"

#include <algorithm>
#include <cmath>

using namespace platform::gdi;
using namespace mapengine::detail;

namespace {

constexpr Color kMagenta = rgb(255, 0, 255);
constexpr Color kSilver = rgb(192, 192, 192);

// A null-style brush leaves rectangles and ellipses hollow, so only their outlines show. Its
// colour and hatch play no part.
const Brush kNoBrush{BS_NULL, kWhite, HS_HORIZONTAL};

} // namespace

// Draws every selected object as the drag from the press point to (x, y) on the handle would leave
// it. Handle 0 draws the objects where they are. The entry whose index equals highlight is filled
// magenta, the others blue.
void MapControlCore::DrawSelectionOverlay(int x, int y, int handle, int highlight)
{
    Canvas &c = beginOverlay(*this);
    const int frame = FSelection.FrameMode;
    const int pressX = static_cast<int>(FPressX), pressY = static_cast<int>(FPressY);
    // moved takes a logical point to its logical place after the drag. Both logical flags are set,
    // so no map conversion is left to the caller.
    auto moved = [&](const QPoint &p) {
        if (handle == 0)
            return p;
        const TMapPoint r = TransformDraggedPoints(pressX, pressY, p.x(), p.y(), x, y, handle, true, true, frame);
        return QPoint(nint(r.X), nint(r.Y));
    };
    const Pen outline{PS_SOLID, 50, kBlue};

    // Entries are copied: reading an object does not touch the selection,
    // but the list is walked by index all the same. One drawing is one
    // operation: each file is looked at on disk once, not once per object.
    const mapdata::KeptFileOperation drawing;
    for (size_t r = 0; r < FSelection.Entries.size(); ++r) {
        const TSelObject e = FSelection.Entries[r];
        TShpObject shape;
        // Reading a text/symbol object makes it the template the texts are
        // drawn from (and lays it out on the control's canvas).
        ReadObject(e.Layer, e.Index, shape);
        // Objects with no parts, such as records that could not be read, draw nothing.
        if (shape.Parts.empty())
            continue;
        // The logical units of MapToLogical (0.01 mm, y up) are set again for every object.
        setMapMode(c, MM_HIMETRIC);
        const bool hasFirst = !shape.Parts.front().Points.empty();
        const QPoint first = hasFirst ? MapToLogical(shape.Parts.front().Points.front().X,
                                                     shape.Parts.front().Points.front().Y)
                                      : QPoint();
        // The square at the object's first point is drawn solid in copy mode. The object itself is
        // then drawn with the XOR pen, so drawing it twice restores the pixels below.
        c.setRop2(R2_COPYPEN);
        setPen(c, Pen{PS_SOLID, 0, kBlack});
        selectBrush(c, kNoBrush);
        if (hasFirst)
            c.rectangle(box(first, 100, 100));
        setPen(c, outline);
        c.setRop2(R2_XORPEN);

        const int t = shape.ShapeType;
        const Brush fill{BS_SOLID, static_cast<int>(r) == highlight ? kMagenta : kBlue, HS_HORIZONTAL};

        // The font of texts and symbols, from the template the read left.
        TMapFont font;
        if (t == okText || t == okSymbol) {
            font.FontName = store_.Template().FontName;
            font.Size = store_.Template().FontSize;
            font.Scale = store_.Template().TextScale;
            font.Color = store_.Template().TextColor;
            font.TextStyle = 0;
            // Only the low byte of the template's alignment is the font's Center value.
            font.Center = static_cast<Byte>(store_.Template().TextAlign & 0xFF);
            font.BrushColor = static_cast<std::int32_t>(kWhite);
            font.BrushStyle = 1;
            font.Rotate = t == okText ? store_.Template().Rotate : 0;
            // Only texts in the rotate frame take the dragged angle, measured about the
            // selection's centre in map units. Side handles and handle 9 keep the template's
            // rotation, because DragRotationAngle turns only corners.
            if (t == okText && frame == 1 && handle >= 1 && handle <= 9)
                font.Rotate = DragRotationAngle(pressX, pressY, FSelection.CenterX, FSelection.CenterY, x, y, handle,
                                                false, store_.Template().Rotate);
        }
        // The resize frame scales texts and symbols by font size rather than by moving their
        // points, except texts while InformPanel is set.
        const bool resizing = frame == 0 && handle >= 1 && handle <= 8 && !(t == okText && InformPanel);

        bool firstOfObject = true;
        for (const TShpParts &part : shape.Parts) {
            std::vector<QPoint> points;
            points.reserve(part.Points.size());
            for (const TShpPoint &p : part.Points)
                points.push_back(MapToLogical(p.X, p.Y));
            if (firstOfObject && !points.empty()) {
                c.rectangle(box(points.front(), 100, 100));
                firstOfObject = false;
            }
            std::vector<QPoint> shifted;
            shifted.reserve(points.size());
            for (const QPoint &p : points) {
                switch (t) {
                case okText:
                case okSymbol: {
                    // A text or symbol moves only when handle 9 is dragged in the resize/move
                    // frame. The other handles change its size or angle, not its place.
                    const QPoint q = (frame == 0 && handle == 9) ? moved(p) : p;
                    TMapFont f = font;
                    if (resizing && view_.UnitsPerPixelX != 0 && view_.UnitsPerPixelY != 0) {
                        // The size follows the mouse's distance from the anchor.
                        const double ax = p.x() / view_.UnitsPerPixelX, ay = -p.y() / view_.UnitsPerPixelY;
                        const double d0 = std::hypot(ax - pressX, ay - pressY);
                        const double d1 = std::hypot(ax - x, ay - y);
                        if (d0 != 0)
                            f.Size = nint(d1 * f.Size / d0);
                    }
                    if (t == okText)
                        DrawRotatedText(c, q.x(), q.y(), 0, f, store_.Template().Text);
                    else
                        DrawFontText(c, q.x(), q.y(), ScaleToDenominator(view_.Scale), f, QString(store_.Template().Symbol));
                    shifted.push_back(q);
                    break;
                }
                // For kinds 1 and 21 the small circle shows the dragged point. The original point
                // is kept, so the vertex boxes below mark where the points were.
                case 1:
                case 21:
                    c.ellipse(box(moved(p), 2, 2));
                    shifted.push_back(p);
                    break;
                // Kind 11 keeps the dragged point both for its circle and for what follows.
                case 11: {
                    const QPoint q = moved(p);
                    c.ellipse(box(q, 2, 2));
                    shifted.push_back(q);
                    break;
                }
                // Kind 10 is marked by a cross 1000 units wide at each dragged point.
                case 10: {
                    const QPoint q = moved(p);
                    c.moveTo(q.x() - 500, q.y());
                    c.lineTo(q.x() + 500, q.y());
                    c.moveTo(q.x(), q.y() - 500);
                    c.lineTo(q.x(), q.y() + 500);
                    shifted.push_back(q);
                    break;
                }
                default:
                    shifted.push_back(moved(p));
                    break;
                }
            }

            // An oval is drawn in the box from its first to its last dragged point, so it needs at
            // least two points.
            if (t == okOval) {
                if (shifted.size() >= 2) {
                    selectBrush(c, fill);
                    c.ellipse(Rect{shifted.front().x(), shifted.front().y(), shifted.back().x(), shifted.back().y()});
                    selectBrush(c, kNoBrush);
                }
            } else if (shp::isLineType(t)) {
                c.polyline(shifted);
            } else if (shp::isPolygonType(t)) {
                // Polygons take the fill chosen above, and the hollow brush is restored for the
                // next object.
                selectBrush(c, fill);
                c.polygon(shifted);
                selectBrush(c, kNoBrush);
            } else if (t == okCurve) {
                DrawVertexBoxes(c, shifted);
                selectBrush(c, kNoBrush);
                setPen(c, outline);
                if (shifted.size() >= 2)
                    DrawBezierLine(c, shifted, 1, outline.width);
            } else if (t == 1 || t == 21) {
                DrawVertexBoxes(c, shifted);
                selectBrush(c, kNoBrush);
                setPen(c, outline);
            } else if (t == 10) {
                const std::vector<QPoint> frameBox = {
                    moved(MapToLogical(shape.XMin, shape.YMin)), moved(MapToLogical(shape.XMin, shape.YMax)),
                    moved(MapToLogical(shape.XMax, shape.YMax)), moved(MapToLogical(shape.XMax, shape.YMin)),
                    moved(MapToLogical(shape.XMin, shape.YMin))};
                c.polyline(frameBox);
            }
        }
    }
    // The canvas is released before the repaint, so the overlay shows at once.
    PictureBitmap().releaseCanvas();
    repaintNow();
}

// Redraws the clean picture, then records vertex marks for every selected object into a metafile
// the size of the control and plays it onto the bitmap. While reading the objects it also
// recomputes the selection's extent and centre, and it puts the pivot back on the centre.
void MapControlCore::DrawVertexMarks()
{
    // The clean map picture on the control's bitmap.
    FitToSize(ClientWidth(), ClientHeight());

    Metafile marks(screenMetrics());
    marks.setSizeInPixels(ClientWidth(), ClientHeight());
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    {
        MetafileCanvas mc(marks);
        mc.setMapMode(MM_HIMETRIC);
        mc.setPen(Pen{PS_SOLID, 1, kBlue});
        mc.setRop2(R2_COPYPEN);
        mc.setBrush(Brush{BS_SOLID, kWhite, HS_HORIZONTAL});
        // w and p are logical units per pixel, rounded, so the marks keep a size in screen pixels.
        const int w = nint(view_.UnitsPerPixelX), p = nint(view_.UnitsPerPixelY);
        const mapdata::KeptFileOperation marking;
        for (size_t r = 0; r < FSelection.Entries.size(); ++r) {
            const TSelObject e = FSelection.Entries[r];
            TShpObject shape;
            ReadObject(e.Layer, e.Index, shape);
            // An object that could not be read says nothing of the extent.
            if (shape.XMin != 0 || shape.YMin != 0 || shape.XMax != 0 || shape.YMax != 0)
                growBox(minX, minY, maxX, maxY, shape.XMin, shape.YMin, shape.XMax, shape.YMax);
            // position counts points across all parts, so VertexIndex is a flat index. For parts
            // of 4 and 3 points, index 5 is the second point of the second part.
            int position = 0;
            for (const TShpParts &part : shape.Parts) {
                for (size_t k = 0; k < part.Points.size(); ++k, ++position) {
                    const QPoint q = MapToLogical(part.Points[k].X, part.Points[k].Y);
                    // Each point is joined from the one before by the moveTo at the end of the
                    // loop. The mark is drawn after the line, so its white fill covers the line's
                    // end.
                    if (k > 0)
                        mc.lineTo(q.x(), q.y());
                    if (position == e.VertexIndex)
                        mc.rectangle(box(q, 3 * w, 3 * p));
                    else if (k == 0)
                        mc.rectangle(Rect{q.x() - 2 * w, q.y() + 2 * p, q.x() + 2 * w, q.y() - 60});
                    else
                        mc.rectangle(box(q, 2 * w, 2 * p));
                    mc.moveTo(q.x(), q.y());
                }
            }
        }
        mc.finish();
    }
    // The extent is written only after every object has been read. When none gives a box, it stays
    // at zeros.
    TSelObjects &s = FSelection;
    s.MinX = minX;
    s.MinY = minY;
    s.MaxX = maxX;
    s.MaxY = maxY;
    s.CenterX = minX + (maxX - minX) / 2;
    s.CenterY = minY + (maxY - minY) / 2;
    s.PivotX = s.CenterX;
    s.PivotY = s.CenterY;

    Canvas &c = ControlCanvas();
    // Text mode makes the playback rectangle plain pixels, matching the metafile's size in pixels.
    setMapMode(c, MM_TEXT);
    c.drawMetafile(marks, Rect{0, 0, marks.width(), marks.height()});
    PictureBitmap().releaseCanvas();
    repaintNow();
}

// Mode 1 shows the picture panned by (dx, dy). Mode 2 draws a silver rubber rectangle from the
// press point to the move point in pixels. Any other mode only restores the bitmap, which wipes
// the last overlay.
void MapControlCore::DrawRubberRectangle(int dx, int dy, int mode)
{
    const int w = ClientWidth(), h = ClientHeight();
    if (mode == 1) {
        // The picture follows the mouse; what it leaves uncovered is white.
        Canvas &c = beginOverlay(*this, -dx, -dy);
        // Each strip the shifted picture leaves bare is painted white. For example, dx = -30
        // whitens a strip 30 px wide at the left, and dx = 30 whitens one 30 px wide at the right.
        if (-dx > 0)
            c.patBlt(0, 0, -dx, h, WHITENESS);
        if (-dy > 0)
            c.patBlt(0, 0, w, -dy, WHITENESS);
        if (-dx < 0)
            c.patBlt(w - dx, 0, dx, h, WHITENESS);
        if (-dy < 0)
            c.patBlt(0, h - dy, w, dy, WHITENESS);
    } else {
        Canvas &c = beginOverlay(*this);
        if (mode == 2) {
            c.setPen(Pen{PS_SOLID, 2, kSilver});
            c.setBrush(kNoBrush);
            c.rectangle(Rect{static_cast<int>(FPressX), static_cast<int>(FPressY), static_cast<int>(FMoveX),
                             static_cast<int>(FMoveY)});
        }
    }
    PictureBitmap().releaseCanvas();
    repaintNow();
}

// Draws the labels being moved. Their displacement and turn come from the label press and move
// points, not from the two unnamed parameters.
void MapControlCore::DrawMovingLabels(int, int, Qt::KeyboardModifiers shift, bool drag)
{
    Canvas &c = beginOverlay(*this);
    setMapMode(c, MM_HIMETRIC);
    const std::vector<TLabelEntry> &list = FMoveLabels.Entries;
    // Several labels turn about the middle of their pixel anchors, as the
    // stored turn does.
    double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        if (i == 0 || list[i].PixelX < xMin) xMin = list[i].PixelX;
        if (i == 0 || list[i].PixelX > xMax) xMax = list[i].PixelX;
        if (i == 0 || list[i].PixelY < yMin) yMin = list[i].PixelY;
        if (i == 0 || list[i].PixelY > yMax) yMax = list[i].PixelY;
    }
    // The group's pivot is the middle of the pixel anchors' box, converted to logical units as a
    // pixel is (y negated).
    const QPointF group((xMin + (xMax - xMin) / 2) * view_.UnitsPerPixelX, -(yMin + (yMax - yMin) / 2) * view_.UnitsPerPixelY);
    const bool several = list.size() > 1;
    // Labels turn only while dragging with Alt held. A drag without Alt moves them.
    const bool turn = drag && shift.testFlag(Qt::AltModifier);

    for (const TLabelEntry &entry : list) {
        TMoveLabel label;
        // Records that cannot be read, or that name no object, are skipped.
        if (!ReadLabelRecord(entry.RecordNumber, label) || label.ObjectNumber <= 0)
            continue;
        TMapFont font;
        // A label whose layer and label index are valid takes that label's font. Any other takes a
        // white-boxed default.
        const bool known = store_.validLayer(label.LayerIndex) && label.LabelIndex >= 0 &&
                           static_cast<size_t>(label.LabelIndex) <
                               store_.Project().Layers[static_cast<size_t>(label.LayerIndex)].Labels.size();
        if (known) {
            font = store_.Project().Layers[static_cast<size_t>(label.LayerIndex)]
                       .Labels[static_cast<size_t>(label.LabelIndex)]
                       .Font;
        } else {
            font.BrushColor = static_cast<std::int32_t>(kWhite);
            font.BrushStyle = 1;
            font.TextStyle = 1;
            font.Charset = RUSSIAN_CHARSET;
        }
        // When several labels move together, each is drawn on a yellow brush with the
        // merge-not-pen mix.
        if (several) {
            font.BrushColor = static_cast<std::int32_t>(rgb(255, 255, 0));
            font.BrushStyle = 0;
            c.setRop2(R2_MERGEPENNOT);
        }
        // The record's own name, size, scale, colour and rotation override whichever font was
        // chosen.
        font.FontName = label.Font.FontName;
        font.Size = label.Font.Size;
        font.Scale = label.Font.Scale;
        font.Color = label.Font.Color;
        font.Rotate = label.Font.Rotate;

        double ax = label.AnchorX, ay = label.AnchorY;
        if (turn) {
            // One label turns about its own anchor, and several labels turn about the group's
            // middle.
            const QPointF pivot = several ? group : QPointF(ax, ay);
            font.Rotate += MapFunctions::AngleBetweenDirections(FLabelPressY, FLabelPressX, pivot.y(), pivot.x(),
                                                                FLabelMoveY, FLabelMoveX, pivot.y(), pivot.x());
        } else if (drag) {
            // A plain drag shifts the anchor by the mouse's logical displacement. Without a drag
            // the label is drawn where it is stored.
            ax += FLabelMoveX - FLabelPressX;
            ay += FLabelMoveY - FLabelPressY;
        }
        DrawRotatedText(c, nint(ax), nint(ay), 0, font, label.LabelText);
    }
    PictureBitmap().releaseCanvas();
    repaintNow();
}

// Writes the drag to the selected objects in two passes. The first pass checks every ring object.
// If any would come out faulty, the user is told and nothing changes. The second pass rewrites
// each object inside one journal command.
void MapControlCore::DragTransformSelection(int x, int y, int handle)
{
    using namespace mapengine::edit;
    const int frame = FSelection.FrameMode;
    const int pressX = static_cast<int>(FPressX), pressY = static_cast<int>(FPressY);
    // Every object turns about the pivot the drag started with; the pivot
    // moves to the last object only when all are done.
    const double pivotX = FSelection.PivotX, pivotY = FSelection.PivotY;
    bool pivotMoved = false;
    double lastPivotX = pivotX, lastPivotY = pivotY;
    // A parcel the drag would leave without area (a side dragged onto the
    // opposite one) is refused for the whole selection, as the vertex tools
    // refuse one, before any object changes.
    for (const TSelObject &e : FSelection.Entries) {
        const TMapLayer *L = editableLayerAt(*this, e.Layer);
        // Entries whose layer cannot be edited, or whose object is missing, are skipped here and
        // in the writing pass.
        if (!L || !objectAt(*this, e.Layer, e.Index))
            continue;
        TShpObject shape;
        ReadObject(e.Layer, e.Index, shape);
        // Only objects whose parts are rings for their layer's shape type are checked.
        if (shape.Parts.empty() || !rings::partsAreRings(L->ShapeType, shape.ShapeType))
            continue;
        std::vector<TShpParts> after = shape.Parts;
        for (TShpParts &part : after)
            for (TShpPoint &p : part.Points) {
                const TMapPoint m = TransformDraggedPoints(pressX, pressY, p.X, p.Y, x, y, handle, false, false, frame);
                p.X = m.X;
                p.Y = m.Y;
            }
        // The check runs before the journal command exists, so the early return leaves the store
        // untouched.
        if (const rings::RingsFault fault = rings::settleOutline(&shape.Parts, after); !fault.empty()) {
            store_.Notices().information(QStringLiteral("Объекты не изменены: у объекта ") +
                                         QString::number(e.Index + 1) + QStringLiteral(" слоя ") + L->Name +
                                         QStringLiteral(" получился бы ") + rings::faultText(fault, after.size()) +
                                         u'.');
            return;
        }
    }
    // The objects move, turn or resize as one command.
    mapdata::JournalCommand command(store_);

    for (size_t r = 0; r < FSelection.Entries.size(); ++r) {
        const TSelObject e = FSelection.Entries[r];
        TMapLayer *L = editableLayerAt(*this, e.Layer);
        TMapObject *obj = objectAt(*this, e.Layer, e.Index);
        if (!L || !obj)
            continue;
        // The object as stored, in its layer's own coordinates (reading also
        // makes a text/symbol record the template), and where it is on the map.
        ReadObjectInLayerUnits(e.Layer, e.Index, *obj->Shape);
        TShpObject &shape = *obj->Shape;
        // An object without parts keeps its stored map box.
        Box mapBox = mapBoxOf(*this, e.Layer, shape);

        if (!shape.Parts.empty()) {
            const int t = shape.ShapeType;
            const bool textLike = t == okSymbol || t == okText;
            // onMap is a map-unit copy of the points. The stored points stay in the layer's units
            // until they are written back.
            std::vector<TShpParts> onMap = shape.Parts;
            {
                LayerUnits units(store_, e.Layer);
                for (TShpParts &part : onMap)
                    for (TShpPoint &p : part.Points)
                        units.toMap(p.X, p.Y);
            }
            const bool hasAnchor = !onMap.front().Points.empty();
            const TShpPoint anchor = hasAnchor ? onMap.front().Points.front() : TShpPoint{};
            // The stored box is cleared and rebuilt below, from the moved points or from the text
            // layout.
            mapBox = Box{};
            setBox(shape, Box{});

            // In the resize/move frame, a text or symbol dragged by a side or corner changes only
            // the template's font size, and its points stay.
            if (frame == 0 && textLike && handle != 9) {
                // The anchor stays; the size follows the mouse's distance from it.
                if (hasAnchor && view_.UnitsPerPixelX != 0 && view_.UnitsPerPixelY != 0) {
                    const QPoint q = MapToLogical(anchor.X, anchor.Y);
                    const double ax = q.x() / view_.UnitsPerPixelX, ay = -q.y() / view_.UnitsPerPixelY;
                    const double d0 = std::hypot(ax - pressX, ay - pressY);
                    const double d1 = std::hypot(ax - x, ay - y);
                    if (d0 != 0)
                        store_.Template().FontSize = nint(d1 * store_.Template().FontSize / d0);
                }
            } else if (!(frame == 1 && t == okText)) {
                LayerUnits units(store_, e.Layer);
                for (size_t j = 0; j < onMap.size(); ++j) {
                    for (size_t k = 0; k < onMap[j].Points.size(); ++k) {
                        const TShpPoint &p = onMap[j].Points[k];
                        const TMapPoint m = TransformDraggedPoints(pressX, pressY, p.X, p.Y, x, y, handle, false,
                                                                   false, frame);
                        growBox(mapBox.XMin, mapBox.YMin, mapBox.XMax, mapBox.YMax, m.X, m.Y);
                        // Only x and y: the third value stays with its point.
                        TShpPoint &stored = shape.Parts[j].Points[k];
                        stored.X = m.X;
                        stored.Y = m.Y;
                        units.toLayer(stored.X, stored.Y);
                    }
                }
                // The stored box follows the stored points.
                recomputePointsBox(shape);
            }

            if (textLike) {
                // The new text rotation is rounded to a whole number before it goes into the
                // template.
                if (frame == 1 && t == okText)
                    store_.Template().Rotate = nint(DragRotationAngle(pressX, pressY, FSelection.CenterX, FSelection.CenterY,
                                                              x, y, handle, false, store_.Template().Rotate));
                // The box of a text or symbol is its layout at the anchor, in map units for the
                // selection. A copy converted to layer units is stored in the shape.
                if (!shape.Parts.front().Points.empty()) {
                    // The laid-out text at its (new) anchor.
                    double ax = shape.Parts.front().Points.front().X, ay = shape.Parts.front().Points.front().Y;
                    store_.LayerPointToMap(e.Layer, ax, ay);
                    mapBox = Box{};
                    LayoutTextObject(store_.Template(), ax, ay, mapBox.XMin, mapBox.YMin, mapBox.XMax, mapBox.YMax);
                    Box stored = mapBox;
                    LayerUnits units(store_, e.Layer);
                    units.toLayer(stored);
                    setBox(shape, stored);
                }
            }
            // The pivot becomes the centre of the last object that had parts. Each object still
            // turned about the pivot the drag began with.
            lastPivotX = mapBox.XMin + (mapBox.XMax - mapBox.XMin) / 2;
            lastPivotY = mapBox.YMin + (mapBox.YMax - mapBox.YMin) / 2;
            pivotMoved = true;

            // A picture is drawn into the rectangle its control points give.
            if (isImageLayer(*L) && !shape.Parts.front().Points.empty()) {
                fitImageBox(*L, shape);
                mapBox = mapBoxOf(*this, e.Layer, shape);
            }
        }

        // Only objects with parts have their selection entry's box replaced.
        if (!shape.Parts.empty()) {
            FSelection.Entries[r].XMin = mapBox.XMin;
            FSelection.Entries[r].YMin = mapBox.YMin;
            FSelection.Entries[r].XMax = mapBox.XMax;
            FSelection.Entries[r].YMax = mapBox.YMax;
        }
        // The layer and the object are marked modified even when the object had no parts.
        L->ObjectsModified = true;
        obj->Modified = true;
        // A box of zeros says nothing of where the object is.
        if (mapBox.XMin != 0 || mapBox.YMin != 0 || mapBox.XMax != 0 || mapBox.YMax != 0) {
            const TSelObject kept = FSelection.Entries[r];
            takeInBox(*this, e.Layer, e.Index, mapBox);
            if (shape.Parts.empty())
                FSelection.Entries[r] = kept; // its entry keeps the box it had
        }
        // Each object is recorded in the journal command as it is written.
        journal(*this, e.Layer, e.Index);
    }
    // When no object had parts, the pivot stays where the drag began.
    FSelection.PivotX = pivotMoved ? lastPivotX : pivotX;
    FSelection.PivotY = pivotMoved ? lastPivotY : pivotY;
    // The selection's extent is recomputed from the entry boxes just written.
    RecalcSelectionExtent();
}

// Marks one map point with a blue ring and a white dot in its middle. They are drawn in copy mode,
// so they cover what lies under them.
void MapControlCore::DrawPointMark(double x, double y)
{
    Canvas &c = beginOverlay(*this);
    setMapMode(c, MM_HIMETRIC);
    const QPoint p = MapToLogical(x, y);
    c.setRop2(R2_COPYPEN);
    setPen(c, Pen{PS_SOLID, 20, kBlue});
    selectBrush(c, kNoBrush);
    c.ellipse(box(p, 250, 250));
    setPen(c, Pen{PS_SOLID, 0, kWhite});
    selectBrush(c, Brush{BS_SOLID, kWhite, HS_HORIZONTAL});
    c.ellipse(box(p, 50, 50));
    PictureBitmap().releaseCanvas();
    repaintNow();
}

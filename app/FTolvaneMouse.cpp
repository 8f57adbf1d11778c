// The mouse tools of the map window: the four handlers of the map control's
// mouse events, which run the branch of the tool that is down (label
// shifting, draw, edit, pick or select, information, ruler, zoom); the snap
// search and the rectangle selection over the layer list; the label search;
// the marks of the selection. What each tool decides is plain code in
// app/MouseTools; this unit reads the window and carries it out.

#include "app/FTolvane.h"

#include "app/HostHooks.h"
#include "dialogs/DialogSeams.h"
#include "app/MouseTools.h"
#include "dialogs/FNewForAll.h"
#include "mapengine/CanvasHelpers.h"
#include "mapengine/OverlayCanvas.h"
#include "mapengine/ScreenCursors.h"
#include "platform/ui/FormClass.h"
#include "platform/Rounding.h"
#include "platform/gdi/Metafile.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QStatusBar>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>

using namespace app::tools;
using namespace platform::gdi;
using mapengine::detail::nint;

namespace {

// ---------------------------------------------------------------------------
// What the tools read of the window

int currentLayer(const TTolvane &w)
{
    // The tools act on the layer shown in the layer list; this index may be invalid, and callers
    // test it with ValidLayer or through layerAt.
    return w.ShownLayerIndex();
}

const TMapLayer *layerAt(const TTolvane &w, int layer)
{
    // A null pointer stands for an index ValidLayer rejects, so callers test the pointer rather
    // than the index.
    return w.ValidLayer(layer) ? &w.MapImage->Store().Project().Layers[static_cast<size_t>(layer)] : nullptr;
}

bool layerEditable(const TTolvane &w, int layer)
{
    const TMapLayer *L = layerAt(w, layer);
    // A layer is editable only when its Edited flag is set and the store can write it; a missing
    // layer never is.
    return L && L->Edited && w.MapImage->Store().LayerWritable(layer);
}

int currentMapType(const TTolvane &w)
{
    const TMapLayer *L = layerAt(w, currentLayer(w));
    // -1 stands for no current layer and equals none of the map types it is compared with.
    return L ? L->MapType : -1;
}

// The drawing kind: the place of the chosen item in pMenuDraw.
DrawKind drawKind(const TTolvane &w)
{
    // The order of this array is the order of the DrawKind values: the chosen item's place becomes
    // the kind, so nDrawPolyLine, at place 5, gives DrawKind value 5.
    const QAction *const items[10] = {w.nDrawPoint,      w.nDrawText,     w.nDrawSymbol,  w.nDrawLine,
                                      w.nDrawMultiPoint, w.nDrawPolyLine, w.nDrawPolygon, w.nDrawRect,
                                      w.nDrawArc,        w.nDrawBizer};
    const QAction *item = w.DrawKindItem();
    for (int i = 0; i < 10; ++i)
        if (items[i] == item)
            return static_cast<DrawKind>(i);
    // An item not in the list falls back to Polygon, the same kind DrawKindItem gives when no item
    // was chosen.
    return DrawKind::Polygon;
}

// Which tools are down is read at each event; pick, select and zoom come from the map's Panels
// copies, which MapImageMouseMove refreshes from the buttons, so the press and release handlers
// see their state as of the last move.
ToolStates toolStates(const TTolvane &w)
{
    const TMapVyk &m = *w.MapImage;
    ToolStates t;
    t.label = w.tbLabel->isChecked();
    t.draw = w.pbDraw->isChecked();
    t.edit = w.pbEdit->isChecked();
    t.pickMirror = m.Panels().PickPanel;
    t.selectMirror = m.Panels().SelectPanel;
    t.info = w.tbInfo->isChecked();
    t.ruler = w.TbLen->isChecked();
    t.zoomMirror = m.Panels().ZoomPanel;
    return t;
}

// ---------------------------------------------------------------------------
// What the tools do to the window

// Shows a cursor at once; crNone leaves it.
void toolCursor(TTolvane &w, int number)
{
    if (number == crNone)
        return;
    // FToolCursor keeps the number of the cursor shown as well as showing it.
    w.FToolCursor = number;
    TMapVyk::SetCursorNow(w.MapImage, number);
}

void setStatus4(TTolvane &w, const QString &text)
{
    // The measure text goes to the fifth panel (index 4); a status bar with fewer panels leaves it
    // unshown.
    const QList<QLabel *> panels = platform::statusPanels(w.MapStatusBar);
    if (panels.size() > 4)
        panels[4]->setText(text);
}

// A figure or ruler line starts: the last point can be deleted with Del.
void startFigure(TTolvane &w)
{
    TMapVyk &m = *w.MapImage;
    // Drawing set to true marks a figure in progress, so later presses add points to it; the clear
    // drops any points left by an earlier figure.
    m.Drag().Drawing = true;
    w.NDelPoint->setEnabled(true);
    w.NDelPoint->setShortcut(QKeySequence(Qt::Key_Delete));
    m.Store().NewObject().clearFigure();
}

void endFigure(TTolvane &w)
{
    TMapVyk &m = *w.MapImage;
    // The reverse of startFigure: the figure's points are dropped and Del no longer triggers
    // NDelPoint.
    m.Drag().Drawing = false;
    m.Store().NewObject().clearFigure();
    w.NDelPoint->setEnabled(false);
    w.NDelPoint->setShortcut(QKeySequence());
}

void appendPoint(TMapVyk &m, double x, double y)
{
    TNewPoint p;
    p.Point.X = x;
    p.Point.Y = y;
    // Z is set to 0 for every point taken with the mouse.
    p.Point.Z = 0;
    m.Store().NewObject().Points.push_back(p);
}

// The picture follows the mouse while the right button pans.
void followMouse(TTolvane &w, TShiftState shift, int x, int y)
{
    TMapVyk &m = *w.MapImage;
    // The offset is the press minus the current pixel, so a mouse moved 20 pixels right of the
    // press draws with -20.
    if (shift.has(ssRight) && (x != m.Drag().PressX || y != m.Drag().PressY))
        m.DrawRubberRectangle(static_cast<int>(m.Drag().PressX - x), static_cast<int>(m.Drag().PressY - y), 1);
}

// The view moves by the drag from the press to the last move.
void panView(TTolvane &w)
{
    TMapVyk &m = *w.MapImage;
    const TViewState view = m.View();
    double x = view.CenterX, y = view.CenterY;
    // panCentre moves the centre by the pixel drag from press to last move, scaled by units per
    // pixel and Scale; the redraw follows the new centre.
    panCentre(x, y, m.Drag().PressX, m.Drag().PressY, m.Drag().MoveX, m.Drag().MoveY, view.UnitsPerPixelX,
              view.UnitsPerPixelY, view.Scale);
    m.SetCentre(x, y);
    w.RedrawMap();
}

// The release of the right button pans when the press was moved.
void rightPan(TTolvane &w, Qt::MouseButton button, bool pickOrSelect)
{
    TMapVyk &m = *w.MapImage;
    // The drag from press to last move decides: pick and select need it beyond2, the other tools
    // any movement at all.
    const Drag d(m.Drag().PressX, m.Drag().PressY, m.Drag().MoveX, m.Drag().MoveY);
    if (button == Qt::RightButton && (pickOrSelect ? d.beyond2() : d.moved()))
        panView(w);
}

// A snap at the cursor moves the cursor map point and the handler's pixel
// position to the snapped point (draw and edit tools).
void moveToSnap(TTolvane &w, TShiftState shift, int &x, int &y)
{
    TMapVyk &m = *w.MapImage;
    const bool sp = w.nSnapPoint->isChecked(), sl = w.nSnapLine->isChecked();
    // With the right button held (a pan) or both snap options off there is no snap search, and the
    // pixel stays as the mouse gave it.
    if (shift.has(ssRight) || !(sp || sl))
        return;
    w.FSnapHit = w.SnapToLayers(1, m.Drag().CursorX, m.Drag().CursorY);
    // A zero units per pixel would divide by zero in the pixel conversion below, so the pixel is
    // then left unsnapped.
    if (!snapApplies(w.FSnapHit, sp, sl) || m.View().UnitsPerPixelX == 0 || m.View().UnitsPerPixelY == 0)
        return;
    // The snapped map point becomes picture units, then pixels, with Y flipped because picture Y
    // runs upward: picture (250, -500) at 5 units per pixel gives pixel (50, 100).
    const QPoint logical = m.MapToLogical(w.FSnapHit.SnapX, w.FSnapHit.SnapY);
    m.Drag().LabelMoveX = logical.x();
    m.Drag().LabelMoveY = logical.y();
    m.Drag().CursorX = w.FSnapHit.SnapX;
    m.Drag().CursorY = w.FSnapHit.SnapY;
    // x and y are references to the handler's X and Y, so the branches run after this one and the
    // status text see the snapped pixel.
    x = platform::roundToInt(m.Drag().LabelMoveX / m.View().UnitsPerPixelX);
    y = -platform::roundToInt(m.Drag().LabelMoveY / m.View().UnitsPerPixelY);
}

void commitFigure(TTolvane &w)
{
    const int layer = currentLayer(w);
    // The figure is committed only to a valid current layer; the messages are shown in either
    // case.
    if (w.ValidLayer(layer))
        w.MapImage->CommitNewObject(layer, true, true);
    // A figure that is no object of the layer is said.
    w.ShowMapMessages();
}

// ---------------------------------------------------------------------------
// Press branches

void labelDown(TTolvane &w, TShiftState shift, int x, int y)
{
    TMapVyk &m = *w.MapImage;
    // Only a left press chooses a label; the Shift key goes to labelPress, and the snapshot keeps
    // the plain map for the moving labels to be drawn over.
    if (shift.has(ssLeft)) {
        labelPress(m.MoveLabels(), w.FindLabelAt(x, y), shift.has(ssShift));
        m.SnapshotView();
    }
}

void drawDown(TTolvane &w, TShiftState shift, int x, int y)
{
    TMapVyk &m = *w.MapImage;
    const DrawKind kind = drawKind(w);
    const int layer = currentLayer(w);
    const bool textLayerEditable = layerEditable(w, layer) && currentMapType(w) == mtTextLayer;
    // drawPress chooses the action from the cosmetic button's state, the drawing kind, the keys,
    // and whether the current layer is an editable text layer.
    switch (drawPress(w.pbCosmetic->isEnabled(), kind, shift, textLayerEditable)) {
    case DrawPress::Figure: {
        // The first press of a figure starts it and sets its kind; later presses only add points.
        if (!m.Drag().Drawing) {
            startFigure(w);
            const int k = figureStartKind(kind);
            // A negative answer of figureStartKind leaves the figure's kind as it was.
            if (k >= 0)
                m.Store().NewObject().Kind = static_cast<Byte>(k);
            m.SnapshotView();
        }
        // The press is snapped with mode 1 and the hit is kept in FPressHit; when the point or
        // line snap options accept it the point goes to the snap, otherwise to the pressed place.
        w.FSnapHit = w.SnapToLayers(1, m.Drag().PressMapX, m.Drag().PressMapY);
        w.FPressHit = w.FSnapHit;
        if (snapApplies(w.FSnapHit, w.nSnapPoint->isChecked(), w.nSnapLine->isChecked()))
            appendPoint(m, w.FSnapHit.SnapX, w.FSnapHit.SnapY);
        else
            appendPoint(m, m.Drag().PressMapX, m.Drag().PressMapY);
        break;
    }
    case DrawPress::Text: {
        // A modal box at the press asks for the text; only a Hint of "Ok" stores it as a text
        // object with its one point at the press.
        TNewForAll *box = NewForAll();
        box->setCaption(QStringLiteral("Текст"));
        box->Edit->clear();
        box->move(w.MapImage->mapToGlobal(QPoint(x, y)));
        box->prepareToShow();
        platform::execModal(*box);
        if (box->Hint == QStringLiteral("Ok")) {
            m.Store().NewObject().clearFigure();
            m.Store().NewObject().Kind = okText;
            m.Store().NewObject().Values.push_back(TTxtValues{QString(), box->Edit->text()});
            appendPoint(m, m.Drag().PressMapX, m.Drag().PressMapY);
            commitFigure(w);
        }
        // The map is redrawn even when the box was cancelled.
        w.RedrawMap();
        break;
    }
    case DrawPress::PointOrSymbol:
        // Points and symbols take one click: the figure is emptied, given its one point and
        // committed at once.
        m.Store().NewObject().clearFigure();
        m.Store().NewObject().Kind = kind == DrawKind::Symbol ? okSymbol : okPoint;
        appendPoint(m, m.Drag().PressMapX, m.Drag().PressMapY);
        commitFigure(w);
        w.RedrawMap();
        break;
    case DrawPress::None:
        break;
    }
}

// A press of the pick, select or edit tool on what the information tool
// selected (every object under its click, in every layer) empties it
// first: the press then selects as on an empty selection, so that the
// commands on the selection (the coordinate list, the statistics) take
// what this tool picked.
void forgetInformationSelection(TTolvane &w)
{
    TSelObjects &selection = w.MapImage->Selection();
    // The selection is emptied only while it still holds what the information tool left;
    // FInfoEntries is forgotten in both cases.
    if (isInformationSelection(selection, w.FInfoEntries))
        selection.Entries.clear();
    w.FInfoEntries.clear();
}

void editDown(TTolvane &w, TShiftState shift)
{
    TMapVyk &m = *w.MapImage;
    // Double presses are left to editDblClick through MapImageDblClick.
    if (!shift.has(ssLeft) || shift.has(ssDouble))
        return;
    w.FSnapHit = w.SnapToLayers(1, m.Drag().PressMapX, m.Drag().PressMapY);
    w.FPressHit = w.FSnapHit;
    forgetInformationSelection(w);
    std::vector<TSelObject> &entries = m.Selection().Entries;
    if (w.FSnapHit.Hit) {
        // An object picked already stays where it is in the selection (the
        // first entry taken over by it, it would stand there twice).
        const bool picked = std::any_of(entries.begin(), entries.end(), [&](const TSelObject &e) {
            return e.Layer == w.FSnapHit.Layer && e.Index == w.FSnapHit.Index;
        });
        // With entries {A, B}, a press on C puts C in A's place, giving {C, B}; a press on B
        // leaves {A, B} as it is.
        if (entries.empty())
            entries.push_back(w.FSnapHit);
        else if (!picked)
            entries.front() = w.FSnapHit;
        // The corner under the cursor is the one every picked object edits
        // (none where an object has no corner there: a crossing of lines
        // snapped to is no vertex of either).
        if (w.FSnapHit.OnVertex)
            m.PickVerticesAt(w.FSnapHit.SnapX, w.FSnapHit.SnapY);
    } else {
        // A press that hits nothing drops the whole selection.
        entries.clear();
    }
    // The vertex marks are drawn only while something is still selected.
    if (!entries.empty())
        m.DrawVertexMarks();
    else
        m.FitToParent();
}

void pickDown(TTolvane &w, TShiftState shift)
{
    TMapVyk &m = *w.MapImage;
    if (!shift.has(ssLeft))
        return;
    // Before the handles are looked for: the information click's selection
    // has none to drag.
    forgetInformationSelection(w);
    w.FSnapHit = w.SnapToLayers(1, m.Drag().PressMapX, m.Drag().PressMapY);
    // HitSelectionHandle gives 0 for a press on no handle; the number is kept for the move and
    // release handlers.
    m.Drag().DragHandle = m.HitSelectionHandle(static_cast<int>(m.Drag().PressX), static_cast<int>(m.Drag().PressY));
    w.FPressHit = w.FSnapHit;
    // The pick tool pressed on a handle keeps the selection: a frame drag
    // may follow.
    if (m.Drag().DragHandle == 0 || m.Panels().SelectPanel) {
        pickPress(m.Selection(), w.FSnapHit, shift.has(ssShift));
        m.SnapshotView();
    }
    w.ShowStylePanel();
}

void infoDown(TTolvane &w, TShiftState shift)
{
    TMapVyk &m = *w.MapImage;
    if (!shift.has(ssLeft))
        return;
    // Mode 0 is used here, where the other tools use 1; the selection left by the search is copied
    // to FInfoEntries, against which forgetInformationSelection compares it later.
    w.FSnapHit = w.SnapToLayers(0, m.Drag().PressMapX, m.Drag().PressMapY);
    w.FInfoEntries = m.Selection().Entries;
    // The edit information dialog opens only when the search found something.
    if (!m.Selection().Entries.empty())
        w.Services().dialogSeams().ShowEditInfo(w.MapHost());
    m.DrawSelectionOverlay(-1);
}

void rulerDown(TTolvane &w, TShiftState shift)
{
    TMapVyk &m = *w.MapImage;
    if (!shift.has(ssLeft) || shift.has(ssDouble))
        return;
    // A new ruler line starts with its Length at 0; later presses only add points.
    if (!m.Drag().Drawing) {
        startFigure(w);
        m.Store().NewObject().Length = 0;
        m.SnapshotView();
    }
    // The ruler measures where the user clicks: it does not snap.
    appendPoint(m, m.Drag().PressMapX, m.Drag().PressMapY);
}

// ---------------------------------------------------------------------------
// Move branches

void labelMove(TTolvane &w, TShiftState shift, int x, int y)
{
    TMapVyk &m = *w.MapImage;
    const bool left = shift.has(ssLeft), right = shift.has(ssRight);
    // With no press down and no right button, the cursor shows a hand over a label (ObjectNumber
    // above 0) and an arrow elsewhere.
    if (!m.Drag().MouseDown && !right)
        toolCursor(w, w.FindLabelAt(x, y).ObjectNumber > 0 ? crHandPoint : crArrow);
    const std::vector<TLabelEntry> &list = m.MoveLabels().Entries;
    // The chosen labels are drawn moving only once the mouse has left the pressed pixel.
    if (m.Drag().MouseDown && left && !list.empty() && (x != m.Drag().PressX || y != m.Drag().PressY))
        m.DrawMovingLabels(x, y, shift.keys(), true);
    // A left drag with no chosen label draws a selection rectangle once it is bothBeyond2.
    if (m.Drag().MouseDown && left && list.empty() && Drag(m.Drag().PressX, m.Drag().PressY, x, y).bothBeyond2())
        m.DrawRubberRectangle(0, 0, 2);
    followMouse(w, shift, x, y);
}

void drawMove(TTolvane &w, TShiftState shift, int &x, int &y)
{
    TMapVyk &m = *w.MapImage;
    const DrawKind kind = drawKind(w);
    const bool right = shift.has(ssRight);
    // Cosmetic text takes no snap and shows no measures: only the cursor changes.
    if (w.pbCosmetic->isEnabled() && kind == DrawKind::Text) {
        toolCursor(w, right ? crHand : crIBeam);
        return;
    }
    // The snap comes first, so the measures below are taken at the snapped point.
    moveToSnap(w, shift, x, y);
    if (!right && m.Drag().Drawing && (x != m.Drag().PressX || y != m.Drag().PressY)) {
        QString text;
        // An arc shows the measures of one segment; every other kind shows those of the figure
        // drawn so far.
        if (kind != DrawKind::Arc)
            m.DrawDrawingMeasures(text);
        else
            m.DrawMeasureSegment(text);
        setStatus4(w, text);
    }
    toolCursor(w, app::tools::snapCursor(shift, w.nSnapPoint->isChecked(), w.nSnapLine->isChecked(), w.FSnapHit,
                                        crNewPoint));
    followMouse(w, shift, x, y);
}

void editMove(TTolvane &w, TShiftState shift, int &x, int &y)
{
    TMapVyk &m = *w.MapImage;
    moveToSnap(w, shift, x, y);
    // Only a left drag that began on a vertex shows the snap indicator and its measure text.
    if (shift.has(ssLeft) && w.FPressHit.OnVertex) {
        QString text;
        m.DrawSnapIndicator(m.Drag().CursorX, m.Drag().CursorY, shift.keys(), text);
        setStatus4(w, text);
    }
    toolCursor(w, app::tools::snapCursor(shift, w.nSnapPoint->isChecked(), w.nSnapLine->isChecked(), w.FSnapHit,
                                        crPolygon));
    followMouse(w, shift, x, y);
}

void pickMove(TTolvane &w, TShiftState shift, int x, int y)
{
    TMapVyk &m = *w.MapImage;
    const bool left = shift.has(ssLeft), right = shift.has(ssRight);
    const bool atPress = x == m.Drag().PressX && y == m.Drag().PressY;
    const Drag d(m.Drag().PressX, m.Drag().PressY, x, y);
    int handle = 0;
    // Handles are looked for only while the left button is up, or while the mouse is still on the
    // pressed pixel.
    if (m.Panels().PickPanel && (!left || atPress))
        handle = m.HitSelectionHandle(x, y);
    const bool selected = !m.Selection().Entries.empty();
    // Pressing on an object and dragging moves the selection.
    if (left && !shift.has(ssShift) && m.Drag().DragHandle == 0 && selected && d.beyond2()) {
        m.Drag().MouseDown = true;
        m.Drag().DragHandle = 9;
        m.Selection().FrameMode = 0;
    }
    if (left && m.Drag().DragHandle == 0 && d.bothBeyond2())
        m.DrawRubberRectangle(0, 0, 2);
    if (shift.has(ssShift) || handle == 0)
        toolCursor(w, right ? crHand : crPick);
    else
        toolCursor(w, handleCursor(handle, m.Selection().FrameMode, shift.has(ssCtrl)));
    if (m.Panels().PickPanel && m.Drag().MouseDown && left && m.Drag().DragHandle > 0 && selected && !atPress) {
        // In FrameMode 1 a drag of handle 9 moves the pivot to the cursor; every other case draws
        // the selection's overlay at the pixel for the handle dragged.
        if (m.Selection().FrameMode == 1 && m.Drag().DragHandle == 9) {
            m.Selection().PivotX = m.Drag().CursorX;
            m.Selection().PivotY = m.Drag().CursorY;
            m.Selection().PivotZ = 0;
            w.DrawPivotMark();
        } else {
            if (m.Drag().DragHandle == 9)
                toolCursor(w, handleCursor(9, 0, shift.has(ssCtrl)));
            m.DrawSelectionOverlay(x, y, m.Drag().DragHandle, -1);
        }
    }
    followMouse(w, shift, x, y);
}

void zoomMoveBranch(TTolvane &w, TShiftState shift, int x, int y)
{
    TMapVyk &m = *w.MapImage;
    // zoomMove chooses from the press, the keys, whether the mouse has moved, and the zoom and
    // move buttons what to draw and which cursor to show.
    const ZoomMove z = zoomMove(m.Drag().MouseDown, shift, x != m.Drag().PressX || y != m.Drag().PressY,
                                m.Drag().ZoomDown, m.Drag().MoveDown);
    if (z.drawing == ZoomMove::FollowMouse)
        m.DrawRubberRectangle(static_cast<int>(m.Drag().PressX - x), static_cast<int>(m.Drag().PressY - y), 1);
    else if (z.drawing == ZoomMove::Rubber)
        m.DrawRubberRectangle(0, 0, 2);
    toolCursor(w, z.cursor);
}

// ---------------------------------------------------------------------------
// Release branches

void labelUp(TTolvane &w, Qt::MouseButton button, TShiftState shift, int x, int y)
{
    TMapVyk &m = *w.MapImage;
    const bool left = button == Qt::LeftButton;
    if (m.Drag().MouseDown && left) {
        if (!m.MoveLabels().Entries.empty() && (x != m.Drag().PressX || y != m.Drag().PressY)) {
            // Alt passes 2 instead of 1 as the first argument of StoreMovedLabel.
            m.StoreMovedLabel(shift.has(ssAlt) ? 2 : 1, 1, 0);
            w.RedrawMap();
        } else if (m.MoveLabels().Entries.empty() &&
                   Drag(m.Drag().PressX, m.Drag().PressY, m.Drag().MoveX, m.Drag().MoveY).bothBeyond2()) {
            w.SelectLabelsInRectangle(button, shift, m.Drag().PressMapX, m.Drag().PressMapY, m.Drag().CursorX,
                                      m.Drag().CursorY);
        }
        // Below two chosen labels the plain map comes back; two or more stay drawn at rest, with
        // an offset of 0, 0.
        if (m.MoveLabels().Entries.size() < 2)
            m.FitToParent();
        else
            m.DrawMovingLabels(0, 0, shift.keys(), false);
    }
    // The pan is tested after the label work, and MouseDown is cleared for every button.
    rightPan(w, button, false);
    m.Drag().MouseDown = false;
    toolCursor(w, crArrow);
}

void drawUp(TTolvane &w, Qt::MouseButton button)
{
    TMapVyk &m = *w.MapImage;
    rightPan(w, button, false);
    const DrawKind kind = drawKind(w);
    // An oval, a segment and a rectangle end on the release after their
    // second point.
    if (m.Drag().Drawing && endsOnSecondPoint(kind) && m.Store().NewObject().Points.size() == 2) {
        // On a layer that cannot be edited the figure is dropped without a commit, but it is still
        // ended and the map redrawn.
        if (layerEditable(w, currentLayer(w))) {
            completeFigure(kind, m.Store().NewObject().Points);
            commitFigure(w);
        }
        endFigure(w);
        w.RedrawMap();
    }
    m.Drag().MouseDown = false;
    toolCursor(w, w.pbCosmetic->isEnabled() && kind == DrawKind::Text ? crIBeam : crNewPoint);
}

void editUp(TTolvane &w, Qt::MouseButton button, TShiftState shift)
{
    TMapVyk &m = *w.MapImage;
    if (m.Drag().MouseDown && button == Qt::LeftButton) {
        const Drag d(m.Drag().PressX, m.Drag().PressY, m.Drag().MoveX, m.Drag().MoveY);
        // A vertex moves only when the mouse moved between press and release, the press was on a
        // vertex, and the current layer is editable.
        if (d.moved() && w.FPressHit.OnVertex && layerEditable(w, currentLayer(w))) {
            // Cadastral map types go through MoveCadastralVertex; any other layer has MoveVertex
            // at the cursor point, which moveToSnap may already have snapped.
            if (cadastralVertexLayer(currentMapType(w))) {
                if (MoveCadastralVertex())
                    w.RedrawMap();
            } else if (m.MoveVertex(TMapPoint{m.Drag().CursorX, m.Drag().CursorY, 0}, shift.keys())) {
                w.RedrawMap();
            }
            // A move refused is said.
            w.ShowMapMessages();
        }
        // The marks are redrawn even when no vertex moved.
        m.FitToParent();
        m.DrawVertexMarks();
    }
    rightPan(w, button, false);
    m.Drag().MouseDown = false;
    toolCursor(w, crPolygon);
}

void pickUp(TTolvane &w, Qt::MouseButton button, TShiftState shift, int x, int y)
{
    TMapVyk &m = *w.MapImage;
    // With no press recorded the release does nothing, and the cursor and buttons keep their
    // state.
    if (!m.Drag().MouseDown)
        return;
    const Drag d(m.Drag().PressX, m.Drag().PressY, m.Drag().MoveX, m.Drag().MoveY);
    // pickRelease turns the press, the button, the keys, the handle, the pick panel, the drag and
    // FrameMode into one action.
    const PickRelease r =
        pickRelease(m.Drag().MouseDown, button, shift, m.Drag().DragHandle, m.Panels().PickPanel, d,
                    m.Selection().FrameMode);
    auto highlight = [&] {
        if (!m.Selection().Entries.empty())
            w.DrawPickedObjects();
        else
            m.FitToParent();
    };
    switch (r.action) {
    case PickRelease::Click:
        m.RecalcSelectionExtent();
        highlight();
        break;
    case PickRelease::Rectangle:
        w.SelectInRectangle(button, shift, m.Drag().PressMapX, m.Drag().PressMapY, m.Drag().CursorX, m.Drag().CursorY);
        highlight();
        w.ShowStylePanel();
        break;
    case PickRelease::PivotMoved:
        w.DrawPickedObjects();
        break;
    case PickRelease::Copy:
        // Copy moves the selection by the map distance from press to cursor: press at (100, 200)
        // and cursor at (130, 190) give (30, -10).
        m.MoveSelection(m.Drag().CursorX - m.Drag().PressMapX, m.Drag().CursorY - m.Drag().PressMapY);
        w.RedrawMap();
        break;
    case PickRelease::Transform:
        // Transform works in pixels: the last move point and the handle dragged.
        m.DragTransformSelection(static_cast<int>(m.Drag().MoveX), static_cast<int>(m.Drag().MoveY),
                                 m.Drag().DragHandle);
        w.RedrawMap();
        break;
    case PickRelease::Popup:
        w.pMenuPick->popup(w.MapImage->mapToGlobal(QPoint(x, y)));
        break;
    case PickRelease::Pan:
        panView(w);
        break;
    case PickRelease::None:
        break;
    }
    // Split needs at least two objects and the other two buttons at least one, all only on an
    // editable current layer.
    const size_t n = m.Selection().Entries.size();
    const bool editable = layerEditable(w, currentLayer(w));
    w.tbSplit->setEnabled(n >= 2 && editable);
    w.tbUnSplit->setEnabled(n >= 1 && editable);
    w.tbRevase->setEnabled(n >= 1 && editable);
    m.Drag().MouseDown = false;
    toolCursor(w, crPick);
}

void zoomUp(TTolvane &w, Qt::MouseButton button, TShiftState shift)
{
    TMapVyk &m = *w.MapImage;
    const Drag d(m.Drag().PressX, m.Drag().PressY, m.Drag().MoveX, m.Drag().MoveY);
    // d.dx and d.dy both non-zero marks a drag in both directions, which can frame a window; a
    // purely horizontal or vertical drag cannot.
    const ZoomRelease z = zoomRelease(m.Drag().MouseDown, button, shift, d.moved(), d.dx != 0 && d.dy != 0,
                                      m.Drag().ZoomDown, m.Drag().MoveDown);
    const QPoint press(static_cast<int>(m.Drag().PressX), static_cast<int>(m.Drag().PressY));
    const QPoint move(static_cast<int>(m.Drag().MoveX), static_cast<int>(m.Drag().MoveY));
    // MouseDown is cleared only when zoomRelease asks for it.
    if (z.endPress)
        m.Drag().MouseDown = false;
    switch (z.action) {
    case ZoomRelease::Pan:
        panView(w);
        break;
    case ZoomRelease::ZoomWindow:
        w.ZoomToWindow(4, press, move);
        break;
    case ZoomRelease::StepIn:
        // ZoomStep gets the current scale as a denominator; 1 steps in, 2 steps out.
        w.ZoomStep(1, z.fine, m.ScaleToDenominator(m.View().Scale));
        break;
    case ZoomRelease::StepOut:
        w.ZoomStep(2, z.fine, m.ScaleToDenominator(m.View().Scale));
        break;
    case ZoomRelease::KeepScale:
        w.ZoomToWindow(5, press, move);
        break;
    case ZoomRelease::None:
        break;
    }
    // The cursor is set on the control directly, not through toolCursor and SetCursorNow.
    if (z.cursor10) {
        w.FToolCursor = crZoomIn;
        w.MapImage->setCursor(mapengine::screenCursor(crZoomIn));
    }
}

// ---------------------------------------------------------------------------
// Double-click branches

void drawDblClick(TTolvane &w)
{
    TMapVyk &m = *w.MapImage;
    const DrawKind kind = drawKind(w);
    // Oval, segment and rectangle end on their release in drawUp, so a double-click does not end
    // them.
    if (!m.Drag().Drawing || endsOnSecondPoint(kind))
        return;
    const bool oneClick = kind == DrawKind::Text || kind == DrawKind::Point || kind == DrawKind::Symbol;
    // While the cosmetic button is enabled, the one-click kinds are not committed here.
    if (layerEditable(w, currentLayer(w)) && (!w.pbCosmetic->isEnabled() || !oneClick)) {
        // Map type 2 with more than two points goes to CommitCadastralObject; every other figure
        // is committed through commitFigure.
        if (currentMapType(w) == 2 && m.Store().NewObject().Points.size() > 2)
            CommitCadastralObject();
        else
            commitFigure(w);
    }
    endFigure(w);
    w.RedrawMap();
}

void editDblClick(TTolvane &w)
{
    TMapVyk &m = *w.MapImage;
    const TSelObject &hit = w.FSnapHit;
    // editDoubleClick chooses from the last snap hit, the insert and delete options, whether the
    // current layer and the hit's layer are editable, and the current map type.
    const VertexEdit e = editDoubleClick(hit, w.nPointIns->isChecked(), w.nPointDel->isChecked(),
                                         layerEditable(w, currentLayer(w)), layerEditable(w, hit.Layer),
                                         currentMapType(w));
    switch (e) {
    case VertexEdit::Insert:
    case VertexEdit::Delete: {
        // Every picked object with the segment (or the corner) under the
        // cursor takes the edit, as one command: neighbours that share a
        // boundary keep sharing it.
        const bool insert = e == VertexEdit::Insert;
        if (insert)
            m.PickSegmentsAt(m.Drag().CursorX, m.Drag().CursorY);
        else
            m.PickVerticesAt(hit.SnapX, hit.SnapY);
        m.EditPickedVertices(insert ? MapControlCore::VertexTool::Insert : MapControlCore::VertexTool::Delete,
                             TMapPoint{m.Drag().CursorX, m.Drag().CursorY, 0}, {});
        w.RedrawMap();
        w.ShowMapMessages();
        break;
    }
    case VertexEdit::Hook: {
        // In the Hook case a hit on a vertex deletes it; any other hit inserts a vertex at the
        // hit.
        const bool redraw = hit.OnVertex ? DeleteCadastralVertex()
                                         : InsertCadastralVertex(hit.Layer, hit.Index, hit.VertexIndex, hit.OnSegment,
                                                                 hit.OnVertex, hit.ObjectID, QString());
        if (redraw)
            w.RedrawMap();
        break;
    }
    case VertexEdit::None:
        break;
    }
}

void pickDblClick(TTolvane &w)
{
    TMapVyk &m = *w.MapImage;
    const int layer = currentLayer(w);
    const std::vector<TSelObject> &entries = m.Selection().Entries;
    // Only one selected object on the current, editable layer can be registered.
    if (entries.size() != 1 || !layerEditable(w, layer) || entries.front().Layer != layer)
        return;
    TMapLayer &L = m.Store().Project().Layers[static_cast<size_t>(layer)];
    if (L.ObjType != otImages)
        return;
    TMapExtent box;
    // RegisterImage fills the box; false leaves the layer and the view unchanged.
    if (!w.Services().dialogSeams().RegisterImage(w.MapHost(), layer, entries.front().Index, box.X1, box.Y1, box.X2, box.Y2))
        return;
    // The layer is marked Edited, then the view zooms to the registered box.
    L.Edited = true;
    w.ZoomToExtent(box.X1, box.Y1, box.X2, box.Y2);
}

void rulerDblClick(TTolvane &w)
{
    TMapVyk &m = *w.MapImage;
    // Only with the ruler and TBPointsNew down and a line in progress does a double-click end the
    // line.
    if (!w.TbLen->isChecked() || !w.TBPointsNew->isChecked() || !m.Drag().Drawing)
        return;
    // The line disappears; nothing is stored.
    endFigure(w);
    m.FitToParent();
}

// The picture point of a pixel of the control.
QPointF picturePoint(const TMapVyk &m, double x, double y)
{
    // Picture Y runs upward, so the pixel y is negated: at 5 units per pixel, pixel (10, 20) gives
    // picture (50, -100).
    return QPointF(x * m.View().UnitsPerPixelX, -y * m.View().UnitsPerPixelY);
}

// Where a pixel of the control lies: on the picture, rounded as the label
// tools keep it, and on the map (the map point keeps its old value where the
// view gives none).
void pixelPlace(const TMapVyk &m, int x, int y, std::int32_t &pictureX, std::int32_t &pictureY, double &mapX,
                double &mapY)
{
    const QPointF picture = picturePoint(m, x, y);
    pictureX = platform::roundToInt(picture.x());
    pictureY = platform::roundToInt(picture.y());
    // point starts from the old map values, so they stay when LogicalToMap gives none.
    TMapPoint point{mapX, mapY, 0};
    m.LogicalToMap(picture, point);
    mapX = point.X;
    mapY = point.Y;
}

// Draws a picture of the image list with its top-left corner at a pixel of
// the control, over what is there (only inside the control).
void drawListImage(TTolvane &w, Canvas &c, int index, int left, int top, int px, int py)
{
    TMapVyk &m = *w.MapImage;
    // A place left of or above the control, or beyond its right or bottom edge, draws nothing.
    if (px < 0 || py < 0 || px > m.ClientWidth() || py > m.ClientHeight())
        return;
    // The picture is taken at 16 by 16 pixels, which is why the callers shift it by 7 to centre it
    // on a point.
    const QPixmap pixmap = w.MapImageList(index).pixmap(16, 16);
    if (pixmap.isNull())
        return;
    const QImage &pixels = m.PictureBitmap().pixels();
    // The part of the bitmap under the picture is copied and the picture drawn over the copy, so
    // its transparent pixels keep the map; the result is copied back with SRCCOPY.
    QImage under = pixels.copy(left, top, pixmap.width(), pixmap.height())
                       .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    {
        QPainter p(&under);
        p.drawPixmap(0, 0, pixmap);
    }
    c.bitBlt(left, top, under.width(), under.height(), under, 0, 0, SRCCOPY);
}

} // namespace

// ---------------------------------------------------------------------------
// Handlers

void TTolvane::MapImageMouseDown(Qt::MouseButton Button, TShiftState Shift, int X, int Y)
{
    (void)Button;
    TMapVyk &m = *MapImage;
    // The start of a right-button pan: the plain map to shift.
    if (Shift.has(ssRight) && !Shift.has(ssDouble))
        m.SnapshotView();
    // The press pixel, its picture and map places, and the scale are kept for the move and release
    // handlers and for the snap searches.
    m.Drag().MouseDown = true;
    m.Drag().PressX = X;
    m.Drag().PressY = Y;
    pixelPlace(m, X, Y, m.Drag().LabelPressX, m.Drag().LabelPressY, m.Drag().PressMapX, m.Drag().PressMapY);
    FPressScale = m.View().Scale;

    // branchesFor gives the branches for the tools that are down, run in its order; every branch
    // but zoom shows the hand while the right button is held.
    for (Branch b : branchesFor(Handler::Down, toolStates(*this))) {
        switch (b) {
        case Branch::Label: labelDown(*this, Shift, X, Y); break;
        case Branch::Draw: drawDown(*this, Shift, X, Y); break;
        case Branch::Edit: editDown(*this, Shift); break;
        case Branch::PickSelect: pickDown(*this, Shift); break;
        case Branch::Info: infoDown(*this, Shift); break;
        case Branch::Ruler: rulerDown(*this, Shift); break;
        case Branch::Zoom: toolCursor(*this, zoomPressCursor(m.Drag().ZoomDown, Shift)); break;
        }
        if (b != Branch::Zoom && Shift.has(ssRight))
            toolCursor(*this, crHand);
    }
}

void TTolvane::MapImageMouseMove(TShiftState Shift, int X, int Y)
{
    TMapVyk &m = *MapImage;
    // No edit field of a tool bar keeps the keyboard while the mouse is over
    // the map.
    if (auto *edit = qobject_cast<QLineEdit *>(QApplication::focusWidget()); edit && isAncestorOf(edit))
        edit->clearFocus();
    // The Panels and Drag flags are copied from the buttons at each move; the press and release
    // handlers read these copies.
    m.Panels().InformPanel = tbInfo->isChecked();
    m.Panels().ZoomPanel = PBZoom->isChecked();
    m.Drag().ZoomDown = TBZoom->isChecked();
    m.Drag().MoveDown = TBMove->isChecked();
    m.Panels().PickPanel = PBPick->isChecked();
    m.Panels().SelectPanel = pbSelect->isChecked();
    m.Drag().MoveX = X;
    m.Drag().MoveY = Y;
    // CursorX and CursorY get the map place of the pixel; moveToSnap may replace them with a
    // snapped point.
    pixelPlace(m, X, Y, m.Drag().LabelMoveX, m.Drag().LabelMoveY, m.Drag().CursorX, m.Drag().CursorY);
    FMoveScale = m.View().Scale;

    // X and Y go by reference to the draw and edit branches, so a snap changes them for the
    // branches after and for the status text.
    for (Branch b : branchesFor(Handler::Move, toolStates(*this))) {
        switch (b) {
        case Branch::Label: labelMove(*this, Shift, X, Y); break;
        case Branch::Draw: drawMove(*this, Shift, X, Y); break;
        case Branch::Edit: editMove(*this, Shift, X, Y); break;
        case Branch::PickSelect: pickMove(*this, Shift, X, Y); break;
        case Branch::Info:
            toolCursor(*this, Shift.has(ssRight) ? crHand : crInfo);
            followMouse(*this, Shift, X, Y);
            break;
        case Branch::Ruler:
            if (!Shift.has(ssRight) && m.Drag().Drawing) {
                QString text;
                m.DrawRulerMeasures(text);
                setStatus4(*this, text);
            }
            toolCursor(*this, Shift.has(ssRight) ? crHand : crPolygonLine);
            followMouse(*this, Shift, X, Y);
            break;
        case Branch::Zoom: zoomMoveBranch(*this, Shift, X, Y); break;
        }
    }
    m.Drag().MouseX = X;
    m.Drag().MouseY = Y;
    // The status text shows the place of X and Y after any snap.
    const QPointF shown = picturePoint(m, X, Y);
    ShowStatusText(shown.x(), shown.y());
}

void TTolvane::MapImageMouseUp(Qt::MouseButton Button, TShiftState Shift, int X, int Y)
{
    TMapVyk &m = *MapImage;
    // Each release branch clears MouseDown on its own, except zoom, where zoomRelease decides.
    for (Branch b : branchesFor(Handler::Up, toolStates(*this))) {
        switch (b) {
        case Branch::Label: labelUp(*this, Button, Shift, X, Y); break;
        case Branch::Draw: drawUp(*this, Button); break;
        case Branch::Edit: editUp(*this, Button, Shift); break;
        case Branch::PickSelect: pickUp(*this, Button, Shift, X, Y); break;
        case Branch::Info:
            rightPan(*this, Button, false);
            m.Drag().MouseDown = false;
            toolCursor(*this, crInfo);
            break;
        case Branch::Ruler:
            rightPan(*this, Button, false);
            m.Drag().MouseDown = false;
            toolCursor(*this, crPolygonLine);
            break;
        case Branch::Zoom: zoomUp(*this, Button, Shift); break;
        }
    }
    const QPointF shown = picturePoint(m, X, Y);
    ShowStatusText(shown.x(), shown.y());
}

void TTolvane::MapImageDblClick()
{
    for (Branch b : branchesFor(Handler::DblClick, toolStates(*this))) {
        switch (b) {
        case Branch::Draw: drawDblClick(*this); break;
        case Branch::Edit: editDblClick(*this); break;
        case Branch::PickSelect: pickDblClick(*this); break;
        case Branch::Ruler: rulerDblClick(*this); break;
        default: break;
        }
    }
}

// ---------------------------------------------------------------------------
// Searches

std::vector<int> TTolvane::PickingOrder() const
{
    std::vector<int> order;
    // Rows are taken from the bottom of the list to the top: three rows give the layer indexes of
    // rows 2, 1 and 0.
    for (int row = ListLayers->topLevelItemCount() - 1; row >= 0; --row)
        order.push_back(ListLayerIndex(row));
    return order;
}

TSelObject TTolvane::SnapToLayers(Byte mode, double x, double y)
{
    TMapVyk &m = *MapImage;
    // The figure's own points count while it is digitized.
    const TNewObject *figure = pbDraw->isChecked() && m.Drag().Drawing ? &m.Store().NewObject() : nullptr;
    return m.SnapToLayers(mode, x, y, PickingOrder(), currentLayer(*this), figure);
}

void TTolvane::SelectInRectangle(Qt::MouseButton, TShiftState Shift, double x1, double y1, double x2, double y2)
{
    MapImage->SelectInRectangle(Shift.keys(), x1, y1, x2, y2, PickingOrder());
}

TLabelEntry TTolvane::FindLabelAt(double x, double y)
{
    return findLabelAt(*MapImage, currentLayer(*this), x, y);
}

void TTolvane::SelectLabelsInRectangle(Qt::MouseButton, TShiftState Shift, double x1, double y1, double x2,
                                       double y2)
{
    selectLabelsInRectangle(*MapImage, currentLayer(*this), Shift, x1, y1, x2, y2);
}

// ---------------------------------------------------------------------------
// The drawing kind

QAction *TTolvane::DrawKindItem() const
{
    // FDrawKind is null until an item is chosen, and then nDrawPolygon stands in.
    return FDrawKind ? FDrawKind : nDrawPolygon;
}

// ---------------------------------------------------------------------------
// Marks of the selection

void TTolvane::DrawPickedObjects()
{
    using namespace mapengine::detail;
    TMapVyk &m = *MapImage;
    // The fit comes first; a control of zero width or height draws no marks and leaves the
    // selection's extent as it was.
    m.FitToParent();
    const int width = m.ClientWidth(), height = m.ClientHeight();
    if (width <= 0 || height <= 0)
        return;
    TMapPoint viewMin, viewMax;
    // The map places of the picture's bottom-left (0, -PictureHeight) and top-right (PictureWidth,
    // 0) corners bound the view, so objects outside it are not drawn.
    m.LogicalToMap(QPointF(0, -m.View().PictureHeight), viewMin);
    m.LogicalToMap(QPointF(m.View().PictureWidth, 0), viewMax);

    Metafile marks(screenMetrics());
    marks.setSizeInPixels(width, height);
    // The extent grows over every selected object, inside or outside the view; it starts from the
    // first object read.
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    bool first = true;
    {
        MetafileCanvas mc(marks);
        // MM_HIMETRIC draws in hundredths of a millimetre, with y growing upward.
        mc.setMapMode(MM_HIMETRIC);
        const Brush noBrush{BS_NULL, rgb(255, 255, 255), HS_HORIZONTAL};
        const Pen black{PS_SOLID, 0, rgb(0, 0, 0)};
        const Pen blue{PS_SOLID, 70, rgb(0, 0, 255)};
        // Each square is 200 units, 2 mm, on a side around the point; p.y() + 100 is its top, as y
        // grows upward.
        auto square = [&](const QPoint &p) { mc.rectangle(Rect{p.x() - 100, p.y() + 100, p.x() + 100, p.y() - 100}); };
        for (size_t r = 0; r < m.Selection().Entries.size(); ++r) {
            const TSelObject e = m.Selection().Entries[r];
            TShpObject shape;
            m.ReadObject(e.Layer, e.Index, shape);
            if (first) {
                minX = shape.XMin;
                minY = shape.YMin;
                maxX = shape.XMax;
                maxY = shape.YMax;
                first = false;
            } else {
                minX = std::min(minX, shape.XMin);
                minY = std::min(minY, shape.YMin);
                maxX = std::max(maxX, shape.XMax);
                maxY = std::max(maxY, shape.YMax);
            }
            // An object outside the view still widens the extent but gets no marks.
            const bool overlaps = shape.XMax >= viewMin.X && shape.XMin <= viewMax.X && shape.YMax >= viewMin.Y &&
                                  shape.YMin <= viewMax.Y;
            if (!overlaps || shape.Parts.empty())
                continue;
            const bool hasFirst = !shape.Parts.front().Points.empty();
            const QPoint firstPoint = hasFirst ? m.MapToLogical(shape.Parts.front().Points.front().X,
                                                                shape.Parts.front().Points.front().Y)
                                               : QPoint();
            // The first point of the first part gets a square drawn in black with the copy pen;
            // everything after is drawn in blue with the XOR pen.
            mc.setRop2(R2_COPYPEN);
            mc.setPen(black);
            mc.setBrush(noBrush);
            if (hasFirst)
                square(firstPoint);
            mc.setPen(blue);
            mc.setRop2(R2_XORPEN);
            const int t = shape.ShapeType;
            bool firstPart = true;
            for (const TShpParts &part : shape.Parts) {
                std::vector<QPoint> points;
                points.reserve(part.Points.size());
                for (const TShpPoint &p : part.Points)
                    points.push_back(m.MapToLogical(p.X, p.Y));
                // The first point of the first part gets a second square, this time drawn with the
                // blue XOR pen.
                if (firstPart && !points.empty())
                    square(points.front());
                firstPart = false;
                if (points.empty())
                    continue;
                // The point, line and polygon shape types of the shapefile format with their Z and
                // M variants; any other type gets only its squares.
                if (t == 1 || t == 11 || t == 21) {
                    m.DrawVertexBoxes(mc, points);
                } else if (t == 3 || t == 13 || t == 23) {
                    mc.polyline(points);
                } else if (t == 5 || t == 15 || t == 25) {
                    mc.setBrush(Brush{BS_SOLID, rgb(0, 0, 255), HS_HORIZONTAL});
                    m.FillPolygon(mc, points, 1, blue.width);
                    mc.setBrush(noBrush);
                }
            }
        }
        mc.finish();
    }
    TSelObjects &s = m.Selection();
    s.MinX = minX;
    s.MinY = minY;
    s.MaxX = maxX;
    s.MaxY = maxY;
    // The centre is the middle of the extent: MinX 10 and MaxX 30 give 20.
    s.CenterX = minX + (maxX - minX) / 2;
    s.CenterY = minY + (maxY - minY) / 2;

    Canvas &c = m.ControlCanvas();
    // MM_TEXT makes one unit one pixel for the copy of the marks onto the control.
    setMapMode(c, MM_TEXT);
    c.drawMetafile(marks, Rect{0, 0, marks.width(), marks.height()});
    // Handles are drawn only with the pick tool down, something selected, and non-zero units per
    // pixel for the pixel conversion.
    if (m.Panels().PickPanel && !s.Entries.empty() && m.View().UnitsPerPixelX != 0 && m.View().UnitsPerPixelY != 0) {
        auto pixel = [&](double x, double y) {
            const QPoint l = m.MapToLogical(x, y);
            return QPoint(nint(l.x() / m.View().UnitsPerPixelX), nint(-l.y() / m.View().UnitsPerPixelY));
        };
        const double midX = s.MinX + (s.MaxX - s.MinX) / 2, midY = s.MinY + (s.MaxY - s.MinY) / 2;
        // In FrameMode 0 the handles sit at the four corners and the four side middles, with one
        // more at the centre.
        if (s.FrameMode == 0) {
            const QPoint handles[8] = {pixel(s.MinX, s.MinY), pixel(s.MinX, midY),   pixel(s.MinX, s.MaxY),
                                       pixel(midX, s.MaxY),   pixel(s.MaxX, s.MaxY), pixel(s.MaxX, midY),
                                       pixel(s.MaxX, s.MinY), pixel(midX, s.MinY)};
            for (const QPoint &p : handles)
                drawListImage(*this, c, 97, p.x() - 7, p.y() - 7, p.x(), p.y());
            const QPoint centre = pixel(midX, midY);
            drawListImage(*this, c, 96, centre.x() - 7, centre.y() - 7, centre.x(), centre.y());
        } else {
            // Each corner picture sits inside the frame against its corner: at a, the bottom-left,
            // it spans a.x to a.x + 15 and a.y - 15 to a.y.
            const QPoint a = pixel(s.MinX, s.MinY), b = pixel(s.MaxX, s.MinY), d = pixel(s.MaxX, s.MaxY),
                         e = pixel(s.MinX, s.MaxY);
            drawListImage(*this, c, 54, a.x(), a.y() - 15, a.x(), a.y());
            drawListImage(*this, c, 56, b.x() - 15, b.y() - 15, b.x(), b.y());
            drawListImage(*this, c, 59, d.x() - 15, d.y(), d.x(), d.y());
            drawListImage(*this, c, 57, e.x(), e.y(), e.x(), e.y());
            for (const QPoint &p : {pixel(s.MinX, midY), pixel(s.MaxX, midY)})
                drawListImage(*this, c, 55, p.x() - 7, p.y() - 7, p.x(), p.y());
            for (const QPoint &p : {pixel(midX, s.MinY), pixel(midX, s.MaxY)})
                drawListImage(*this, c, 58, p.x() - 7, p.y() - 7, p.x(), p.y());
            // A pivot of (0, 0) stands for the middle of the selection.
            const bool unset = s.PivotX == 0 && s.PivotY == 0;
            const QPoint pivot = unset ? pixel(midX, midY) : pixel(s.PivotX, s.PivotY);
            drawListImage(*this, c, 98, pivot.x() - 7, pivot.y() - 7, pivot.x(), pivot.y());
        }
    }
    // The canvas is released before the repaint, so the repaint shows the marks.
    m.PictureBitmap().releaseCanvas();
    m.repaint();
}

void TTolvane::DrawPivotMark()
{
    using namespace mapengine::detail;
    TMapVyk &m = *MapImage;
    // The plain map from the back buffer, the mark over it.
    Canvas &c = beginOverlay(m);
    setMapMode(c, MM_TEXT);
    // Without the units per pixel the pivot cannot be placed in pixels, so only the plain map is
    // shown.
    if (m.View().UnitsPerPixelX != 0 && m.View().UnitsPerPixelY != 0) {
        const QPoint l = m.MapToLogical(m.Selection().PivotX, m.Selection().PivotY);
        const QPoint p(nint(l.x() / m.View().UnitsPerPixelX), nint(-l.y() / m.View().UnitsPerPixelY));
        drawListImage(*this, c, 98, p.x() - 7, p.y() - 7, p.x(), p.y());
    }
    m.PictureBitmap().releaseCanvas();
    m.repaint();
}

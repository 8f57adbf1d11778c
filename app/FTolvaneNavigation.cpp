// View navigation: zoom steps, extents, the scale menus, the wheel, the
// status bar's scale and cursor texts, and the display switches.

#include "app/FTolvane.h"

#include "app/FShowPoint.h"
#include "app/FormControls.h"
#include "app/HostHooks.h"
#include "app/StatusTexts.h"
#include "mapdata/MapFunctions.h"
#include "platform/Environment.h"
#include "platform/NumberFormat.h"
#include "platform/ui/FormClass.h"
#include "platform/Paths.h"
#include "platform/Rounding.h"

#include <QAction>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStatusBar>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>

namespace {

QString roundedText(double value)
{
    return QString::number(platform::roundHalfEven(value));
}

} // namespace

// ---------------------------------------------------------------------------
// View operations

void TTolvane::ZoomStep(int kind, bool fine, double denominator)
{
    TMapVyk &map = *MapImage;
    // Scales are the ground's: a map in degrees zooms by metres too.
    map.RefreshViewUnits();
    const double current = map.View().GroundDenominator();
    switch (kind) {
    case 0:
        map.SetScale(map.View().GroundScale(denominator));
        break;
    case 1:
        map.SetScale(fine && current >= 100 ? map.View().Scale + map.View().Scale / 10 : map.View().Scale * 2);
        break;
    case 2:
        map.SetScale(fine && current >= 100 ? map.View().Scale - map.View().Scale / 10 : map.View().Scale / 2);
        break;
    default:
        break;
    }
    map.LimitScale();
    ShowStatusText(0, 0);
    RedrawMap();
}

void TTolvane::ZoomToExtent(double x1, double y1, double x2, double y2)
{
    TMapVyk &map = *MapImage;
    // An extent of no width fits its height and the other way round (a
    // line of points is shown whole); a point keeps the scale.
    map.SetCentre(x1 + (x2 - x1) / 2, y1 + (y2 - y1) / 2);
    map.RefreshViewUnits();
    map.FitBox(x1, y1, x2, y2, 1.2);
    RedrawMap();
}

void TTolvane::ZoomToWindow(int mode, const QPoint &p1, const QPoint &p2)
{
    TMapVyk &map = *MapImage;
    if (mode == 4) {
        TMapPoint m1, m2;
        map.LogicalToMap(QPointF(p1.x() * map.View().UnitsPerPixelX, -p1.y() * map.View().UnitsPerPixelY), m1);
        map.LogicalToMap(QPointF(p2.x() * map.View().UnitsPerPixelX, -p2.y() * map.View().UnitsPerPixelY), m2);
        const double dx = std::fabs(m2.X - m1.X), dy = std::fabs(m2.Y - m1.Y);
        // A rectangle without width or height fits nothing.
        if (dx != 0 && dy != 0) {
            map.SetCentre(m1.X + (m2.X - m1.X) / 2, m1.Y + (m2.Y - m1.Y) / 2);
            map.RefreshViewUnits();
            map.FitBox(m1.X, m1.Y, m2.X, m2.Y, 1.1);
        }
    }
    map.LimitScale();
    RedrawMap();
}

void TTolvane::ZoomToObjects(int layer, bool objectMode, bool useSelection, bool fit, bool centre, int selIndex)
{
    TMapVyk &map = *MapImage;
    const TSelObjects &sel = map.Selection();
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    Byte mapType = 0;
    if (ValidLayer(layer))
        mapType = map.Store().Project().Layers[static_cast<size_t>(layer)].MapType;
    if (objectMode) {
        if (selIndex >= 0 && static_cast<size_t>(selIndex) < sel.Entries.size() && mapType != 17) {
            const TSelObject &e = sel.Entries[static_cast<size_t>(selIndex)];
            x1 = e.XMin;
            y1 = e.YMin;
            x2 = e.XMax;
            y2 = e.YMax;
        }
    } else if (ValidLayer(layer)) {
        if (useSelection && !sel.Entries.empty()) {
            x1 = sel.MinX;
            y1 = sel.MinY;
            x2 = sel.MaxX;
            y2 = sel.MaxY;
        } else {
            const TMapLayer &L = map.Store().Project().Layers[static_cast<size_t>(layer)];
            x1 = L.MtMinX;
            y1 = L.MtMinY;
            x2 = L.MtMaxX;
            y2 = L.MtMaxY;
        }
    }
    // A layer without objects (its box none, or turned inside out as some
    // writers leave an empty file's) or an entry without a box has no place
    // to show: the view stays where it is, at its scale.
    if ((x1 == 0 && y1 == 0 && x2 == 0 && y2 == 0) || x2 < x1 || y2 < y1)
        fit = centre = false;
    // A box of no width fits its height and the other way round (points on
    // one line are shown whole, not at 1:1 on an empty box).
    if (fit || centre) {
        if (centre)
            map.SetCentre(x1 + (x2 - x1) / 2, y1 + (y2 - y1) / 2);
        map.RefreshViewUnits();
        map.FitBox(x1, y1, x2, y2, 1.2, fit, centre);
    }
    RedrawMap();
    if (objectMode && mapType != 0 && mapType != mtShapeLayer && mapType != mtTextLayer)
        AfterCadastralZoom();
}

void TTolvane::CentreAndRedraw(double x, double y)
{
    MapImage->SetCentre(x, y);
    RedrawMap();
}

TMapExtent TTolvane::LocateObject(int layer, int index, bool select)
{
    TMapVyk &map = *MapImage;
    TMapExtent box;
    if (!ValidLayer(layer))
        return box;
    // The object as the layer file has it; the journal is not consulted.
    const std::optional<TBlockExtent> stored = map.Store().StoredBox(layer, index, false);
    if (!stored)
        return box;
    box = {stored->XMin, stored->YMin, stored->XMax, stored->YMax};
    // The view is in the layers' common coordinates, as the layer's extent
    // and its objects are drawn: the box is converted like them.
    if (!(box.X1 == 0 && box.Y1 == 0 && box.X2 == 0 && box.Y2 == 0) && map.Store().InitLayerProjection(layer)) {
        map.Store().ProjectLayerBox(box.X1, box.Y1, box.X2, box.Y2);
        map.Store().FreeLayerProjection();
    }
    if (select) {
        map.ClearSelection();
        map.AppendSelectionEntry(layer, index, box);
        map.RecalcSelectionExtent();
        CentreAndRedraw(box.X1 + (box.X2 - box.X1) / 2, box.Y1 + (box.Y2 - box.Y1) / 2);
    }
    return box;
}

void TTolvane::ShowStatusText(double x, double y)
{
    TMapVyk &map = *MapImage;
    if (map.View().Scale == 0)
        return;
    const QList<QLabel *> panels = platform::statusPanels(MapStatusBar);
    auto panel = [&](int i, const QString &text) {
        if (i < panels.size())
            panels[i]->setText(text);
    };
    // A change of scale alone (no cursor point) looks at the map's units
    // again; the scale and the visible area are the ground's.
    if (x == 0 && y == 0)
        map.RefreshViewUnits();
    const mapdata::MapView &view = map.View();
    const double n = view.GroundDenominator();
    panel(0, app::status::scaleText(n));
    EditScale->setText(roundedText(n));
    panel(1, app::status::areaText(view.PictureWidth / view.Scale * view.UnitMetresX,
                                   view.PictureHeight / view.Scale * view.UnitMetres));
    if (x != 0 || y != 0) {
        TMapPoint m;
        map.LogicalToMap(QPointF(x, y), m);
        // X is the northing and Y the easting, as surveyors write them.
        panel(2, app::status::coordinateText(u'X', m.Y));
        panel(3, app::status::coordinateText(u'Y', m.X));
    }
}

// ---------------------------------------------------------------------------
// Commands

void TTolvane::tbZoomOutClick() { ZoomStep(1, false, 0); }
void TTolvane::tbZoomInClick() { ZoomStep(2, false, 0); }
void TTolvane::aZoomOutExecute() { ZoomStep(1, false, 0); }
void TTolvane::aZoomInExecute() { ZoomStep(2, false, 0); }

void TTolvane::TBZoomClick()
{
    // The two buttons choose the zoom tool's way (scaling or shifting): the
    // zoom tool is taken when another tool is down.
    if (!PBZoom->isChecked())
        PBZoom->click();
}

void TTolvane::TBMoveClick()
{
    if (!PBZoom->isChecked())
        PBZoom->click();
}

void TTolvane::TbViewObjectsClick()
{
    const int layer = MapImage->Store().Project().ActiveLayer;
    if (ValidLayer(layer))
        ZoomToObjects(layer, false, true, true, true, 0);
}

void TTolvane::TbSelectObjectClick()
{
    const int layer = MapImage->Store().Project().ActiveLayer;
    if (!ValidLayer(layer))
        return;
    const Byte mapType = MapImage->Store().Project().Layers[static_cast<size_t>(layer)].MapType;
    ZoomToObjects(layer, mapType != 0 && mapType != mtShapeLayer && mapType != mtTextLayer, true, true, true, 0);
}

void TTolvane::nViewObjectsClick()
{
    TbSelectObjectClick();
}

void TTolvane::tbPriorZoomClick()
{
    if (LVLayer->topLevelItemCount() == 0)
        return;
    MapImage->ZoomHistory(1);
    RedrawMap();
    ShowStatusText(0, 0);
}

void TTolvane::tbNextZoomClick()
{
    if (LVLayer->topLevelItemCount() == 0)
        return;
    MapImage->ZoomHistory(2);
    RedrawMap();
    ShowStatusText(0, 0);
}

void TTolvane::EditScaleKeyUp(int key)
{
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return;
    bool ok = false;
    const int n = EditScale->text().trimmed().toInt(&ok);
    if (ok && n > 0)
        ZoomStep(0, false, n);
}

void TTolvane::SBScale1MouseUp()
{
    FStyleTarget = QStringLiteral("MapScale");
    PMenuScale->popup(Bevel10->mapToGlobal(QPoint(0, Bevel10->height())));
}

void TTolvane::NM1Click(QAction *Sender)
{
    TMapVyk &map = *MapImage;
    bool ok = false;
    const int n = app::hintOf(Sender).remove(u'&').trimmed().toInt(&ok);
    if (!ok || n <= 0)
        return;
    map.RefreshViewUnits();
    const double scale = FStyleTarget == u"MapScale" ? map.View().GroundScale(n) : map.DenominatorToScale(n);
    if (scale == map.View().Scale)
        return;
    if (FStyleTarget == u"MapScale") {
        map.SetScale(scale);
        ShowStatusText(0, 0);
    } else if (FStyleTarget == u"Text" || FStyleTarget == u"Symbol") {
        (FStyleTarget == u"Text" ? EditTextScale : edSymbolScale)->setText(QString::number(n));
        map.Store().Template().TextScale = n;
        map.ApplyStyleToSelection({7});
    }
    RedrawMap();
}

void TTolvane::FormMouseWheel(int delta, bool shift)
{
    if (delta == 0)
        return;
    // Away from the user (a positive delta) reduces, unless reversed.
    const bool away = delta > 0;
    ZoomStep(away != MapImage->Settings().WheelReversed ? 2 : 1, shift, 0);
}

void TTolvane::nShowGreedClick()
{
    // The menu item's check mark toggles with the click; the render loop
    // draws the grid while it is checked.
    RedrawMap();
}

void TTolvane::nShowCenterClick()
{
    RedrawMap();
}

void TTolvane::nClickPointClick()
{
    TShowPoint *w = ShowPointWindow();
    auto text = [](double v) { return platform::formatNumber(QStringLiteral("0.000"), v); };
    w->edX->setText(text(MapImage->Drag().CursorY));
    w->edY->setText(text(MapImage->Drag().CursorX));
    platform::execModal(*w);
}

void TTolvane::nSnapPointClick()
{
    // The check mark toggles with the click; the drawing tools read it.
}

void TTolvane::nSnapLineClick() {}

void TTolvane::N36Click()
{
    RedrawMap();
}

void TTolvane::N96Click()
{
    RebuildLayerList(false);
}

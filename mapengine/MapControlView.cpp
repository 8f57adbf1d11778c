// The view of the map control: scale arithmetic, the conversions between map
// and picture coordinates, measuring the picture, fitting the view and the
// ring of the last views.

#include "mapengine/MapControlCore.h"

#include "platform/Rounding.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

namespace {

// A ring slot counts as a stored view only when its scale and both centre coordinates are nonzero,
// so a slot never written (all zero) stops the step in ZoomHistory.
bool holdsView(const TZoomEntry &e)
{
    return e.Scale != 0 && e.CenterX != 0 && e.CenterY != 0;
}

} // namespace

MapControlCore::MapControlCore() = default;

MapControlCore::~MapControlCore() = default;

// Negative sizes are stored as 0, so the per-pixel divisions in ResetPicture and the drawing in
// FitToSize, both guarded by checks for a size above 0, never see a negative width or height.
void MapControlCore::SetClientSize(int width, int height)
{
    view_.ClientWidth = std::max(0, width);
    view_.ClientHeight = std::max(0, height);
}

// Otherwise the bitmap keeps the size FitToSize last gave it.
platform::gdi::Canvas &MapControlCore::ControlCanvas()
{
    // A painter needs pixels: an empty picture gets one.
    if (bitmap_.width() == 0 || bitmap_.height() == 0)
        bitmap_.setSize(std::max(1, view_.ClientWidth), std::max(1, view_.ClientHeight));
    return bitmap_.canvas();
}

// The client size is stored first because the bitmap, the back buffer and the redraw all read it;
// the back buffer only ever grows, so a later, smaller window keeps the larger buffer.
void MapControlCore::FitToSize(int width, int height)
{
    SetClientSize(width, height);
    bitmap_.setSize(ClientWidth(), ClientHeight());
    // The back buffer has the screen's size; a control beyond it (a window
    // larger than the screen) would keep overlay traces where it ends.
    if (FBackBuffer.width() < ClientWidth() || FBackBuffer.height() < ClientHeight())
        FBackBuffer.setSize(std::max(FBackBuffer.width(), ClientWidth()), std::max(FBackBuffer.height(), ClientHeight()));
    // With a zero width or height nothing is drawn, since ControlCanvas would otherwise resize the
    // just-emptied bitmap to 1 by 1 pixels.
    if (ClientWidth() > 0 && ClientHeight() > 0)
        ControlCanvas().drawMetafile(FMapPicture, platform::gdi::Rect{0, 0, FMapPicture.width(), FMapPicture.height()});
}

void MapControlCore::ResetPicture()
{
    // The picture's size in 0.01 mm is that of a metafile of the control's
    // size in pixels, measured on the screen.
    const platform::gdi::DeviceMetrics screen = platform::gdi::screenMetrics();
    platform::gdi::Metafile probe(screen);
    probe.setSizeInPixels(ClientWidth(), ClientHeight());
    // UnitsPerPixel below is the picture size divided by the pixel size: a probe of 800 pixels
    // measuring 20000 gives 25 units per pixel.
    view_.PictureWidth = probe.mmWidth();
    view_.PictureHeight = probe.mmHeight();
    // A control of no size has the screen's pixel size.
    view_.UnitsPerPixelX = ClientWidth() > 0 ? view_.PictureWidth / ClientWidth() : screen.horzSize * 100.0 / screen.horzRes;
    view_.UnitsPerPixelY =
        ClientHeight() > 0 ? view_.PictureHeight / ClientHeight() : screen.vertSize * 100.0 / screen.vertRes;
    // A view never set (centre and scale all 0) gets a starting centre of 1000, 1000 and the scale
    // of denominator 500; if any one of the three is set, the view is left as it is.
    if (view_.CenterX == 0 && view_.CenterY == 0 && view_.Scale == 0) {
        view_.CenterX = 1000;
        view_.CenterY = 1000;
        view_.Scale = DenominatorToScale(500);
    }
}

// Counts only visible, open layers with a nonzero extent; the view is measured in degrees only
// when every such layer reports a degrees ellipsoid, and the first one's is used; one layer
// without one, or no counted layer at all, leaves both units at 1.
void MapControlCore::RefreshViewUnits()
{
    std::optional<measure::Ellipsoid> degrees;
    bool any = false;
    const TMapProject &p = store_.Project();
    for (int i = 0; i < static_cast<int>(p.Layers.size()); ++i) {
        const TMapLayer &l = p.Layers[static_cast<size_t>(i)];
        if (!l.Visible || l.Closed || (l.MtMinX == 0 && l.MtMinY == 0 && l.MtMaxX == 0 && l.MtMaxY == 0))
            continue;
        const std::optional<measure::Ellipsoid> e = store_.ShownDegreesEllipsoid(i);
        if (!e) {
            degrees.reset();
            any = true;
            break;
        }
        if (!any)
            degrees = e;
        any = true;
    }
    // Both units are reset to 1 before the degree check, so a view switching from degrees to
    // metres loses its old per-degree lengths.
    view_.UnitMetres = view_.UnitMetresX = 1;
    if (!degrees)
        return;
    // A degree of latitude and one of longitude about the view's centre.
    const double lon = std::clamp(view_.CenterX, -180.0, 360.0);
    // Latitude stays within ±89, so the one-degree leg from lat - 0.5 to lat + 0.5 never passes a
    // pole.
    const double lat = std::clamp(view_.CenterY, -89.0, 89.0);
    const double north = measure::geodesicLeg(*degrees, {lon, lat - 0.5}, {lon, lat + 0.5}).Length;
    const double east = measure::geodesicLeg(*degrees, {lon - 0.5, lat}, {lon + 0.5, lat}).Length;
    // A zero or failed length keeps 1 for the north unit, and the east unit then falls back to the
    // north one.
    if (north > 0)
        view_.UnitMetres = north;
    view_.UnitMetresX = east > 0 ? east : view_.UnitMetres;
}

// Written as !(Scale > 0) so that 0, negative and NaN scales all become the largest scale; a
// positive scale is then held between SmallestScale and LargestScale.
void MapControlCore::LimitScale()
{
    const double largest = view_.LargestScale();
    const double smallest = view_.SmallestScale();
    if (!(view_.Scale > 0) || view_.Scale > largest)
        view_.Scale = largest;
    else if (view_.Scale < smallest)
        view_.Scale = smallest;
}

// A zero from FittingScale leaves the scale as it was; the centre is the box's midpoint (a box
// from 100 to 300 in x gives CenterX 200), and LimitScale runs whether or not either flag is set.
void MapControlCore::FitBox(double x1, double y1, double x2, double y2, double margin, bool fit, bool centre)
{
    if (fit) {
        const double s = view_.FittingScale(x2 - x1, y2 - y1, margin);
        if (s != 0)
            view_.Scale = s;
    }
    if (centre) {
        view_.CenterX = x1 + (x2 - x1) / 2;
        view_.CenterY = y1 + (y2 - y1) / 2;
    }
    LimitScale();
}

// A bound of 0 means not yet set: the first layer with an extent gives its bounds as they are and
// later ones widen them, so layers spanning 100..300 and 50..200 in x give MtMinX 50, MtMaxX 300
// and CenterX 175; with no such layer all stay 0.
void MapControlCore::CalcVisibleExtent()
{
    TMapProject &p = store_.Project();
    p.MtMinX = 0;
    p.MtMinY = 0;
    p.MtMaxX = p.MtMinX;
    p.MtMaxY = p.MtMinY;
    p.CenterX = p.MtMinX;
    p.CenterY = p.MtMinY;
    for (const TMapLayer &l : p.Layers) {
        if (!l.Visible)
            continue;
        // A layer without objects has no extent (all four bounds 0): it must
        // not pull the view to the origin.
        if (l.MtMinX == 0 && l.MtMinY == 0 && l.MtMaxX == 0 && l.MtMaxY == 0)
            continue;
        p.MtMinX = p.MtMinX == 0 ? l.MtMinX : std::min(p.MtMinX, l.MtMinX);
        p.MtMinY = p.MtMinY == 0 ? l.MtMinY : std::min(p.MtMinY, l.MtMinY);
        p.MtMaxX = p.MtMaxX == 0 ? l.MtMaxX : std::max(p.MtMaxX, l.MtMaxX);
        p.MtMaxY = p.MtMaxY == 0 ? l.MtMaxY : std::max(p.MtMaxY, l.MtMaxY);
    }
    p.CenterX = p.MtMinX + (p.MtMaxX - p.MtMinX) / 2;
    p.CenterY = p.MtMinY + (p.MtMaxY - p.MtMinY) / 2;
}

void MapControlCore::ZoomAll()
{
    // The centre is set before RefreshViewUnits, which measures its degree lengths about
    // view_.CenterX and CenterY; the extent is fitted with a margin factor of 1.1.
    CalcVisibleExtent();
    view_.CenterX = store_.Project().CenterX;
    view_.CenterY = store_.Project().CenterY;
    ResetPicture();
    RefreshViewUnits();
    const double s = view_.FittingScale(store_.Project().MtMaxX - store_.Project().MtMinX,
                                        store_.Project().MtMaxY - store_.Project().MtMinY, 1.1);
    if (s != 0)
        view_.Scale = s;
    LimitScale();
}

void MapControlCore::ShowSelectedObject(int index, bool fit)
{
    // An index outside the selection does nothing.
    if (index < 0 || static_cast<size_t>(index) >= FSelection.Entries.size())
        return;
    const TSelObject &e = FSelection.Entries[static_cast<size_t>(index)];
    view_.CenterX = e.XMax - (e.XMax - e.XMin) / 2;
    view_.CenterY = e.YMax - (e.YMax - e.YMin) / 2;
    if (fit) {
        const double s = view_.FittingScale(e.XMax - e.XMin, e.YMax - e.YMin, 1.1);
        if (s != 0)
            view_.Scale = s;
        // View units are refreshed only when fitting; without fit the centre moves, but UnitMetres
        // keeps the values measured at the old centre.
        RefreshViewUnits();
        LimitScale();
    }
}

// A ring of 20 views with a 1-based FZoomPos, where 0 means empty: mode 0 stores the current view,
// mode 1 steps back and mode 2 forward, both wrapping between 1 and 20; any other mode does
// nothing.
void MapControlCore::ZoomHistory(int mode)
{
    const TZoomEntry current{view_.Scale, view_.CenterX, view_.CenterY};
    // Maps the 1-based position to the 0-based index of FZoomHistory.
    auto entry = [this](int pos) -> TZoomEntry & { return FZoomHistory[static_cast<size_t>(pos - 1)]; };
    switch (mode) {
    case 0:
        // A view equal to the one at the current slot is not stored again; otherwise the position
        // advances, from 20 back to 1, overwriting the oldest entry.
        if (FZoomPos == 0 || entry(FZoomPos) != current) {
            FZoomPos = FZoomPos >= 20 ? 1 : FZoomPos + 1;
            entry(FZoomPos) = current;
        }
        break;
    case 1:
    case 2: {
        if (FZoomPos < 1 || FZoomPos > 20)
            return; // nothing stored yet
        // Going back from position 1 gives 20, and going forward from 20 gives 1; the step is
        // refused if that slot holds no view, so the position never lands on an empty slot.
        int candidate = 0;
        if (mode == 1)
            candidate = FZoomPos == 1 ? 20 : FZoomPos - 1;
        else
            candidate = FZoomPos == 20 ? 1 : FZoomPos + 1;
        const TZoomEntry &e = entry(candidate);
        if (!holdsView(e))
            return;
        FZoomPos = candidate;
        view_.Scale = e.Scale;
        view_.CenterX = e.CenterX;
        view_.CenterY = e.CenterY;
        break;
    }
    default:
        break;
    }
}

void MapControlCore::SnapshotView()
{
    // Pending painting runs first so the bitmap copied into the back buffer is the finished
    // picture; the copy covers only the part of the client area the bitmap spans, and then the
    // view is recorded in the ring.
    processPendingPaint();
    if (FBackBuffer.width() > 0 && FBackBuffer.height() > 0 && bitmap_.width() > 0 && bitmap_.height() > 0)
        FBackBuffer.blockCopy(0, 0, bitmap_,
                              QRect(0, 0, ClientWidth(), ClientHeight()) & QRect(0, 0, bitmap_.width(), bitmap_.height()));
    ZoomHistory(0);
}


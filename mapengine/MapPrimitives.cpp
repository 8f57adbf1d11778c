// The drawing primitives of the map control: one object on a canvas from
// points already in picture coordinates.

#include "mapengine/CanvasHelpers.h"
#include "mapengine/MapControlCore.h"
#include "mapengine/RenderSupport.h"
#include "mapengine/ViewPainter.h"

#include "mapdata/MapFunctions.h"
#include "mapdata/VykMapFunctions.h"

#include <cmath>
#include <numbers>
#include <span>

using namespace platform::gdi;
using mapengine::detail::nint;
using mapengine::detail::nintPoint;

namespace mapengine {

// Kinds 0, 1 and 34 give a fixed style; the patterned kinds 5, 2, 16 and 18 give their pattern
// only at width 1 or less and keep the caller's current style for wider lines, as any unknown kind
// does. Example: kind 5 at width 3 returns current.
int penStyleForLineKind(int lineKind, int width, int current)
{
    switch (lineKind) {
    case 0: return PS_NULL;
    case 1:
    case 34: return PS_SOLID;
    case 5: return width <= 1 ? PS_DASH : current;
    case 2: return width <= 1 ? PS_DOT : current;
    case 16: return width <= 1 ? PS_DASHDOT : current;
    case 18: return width <= 1 ? PS_DASHDOTDOT : current;
    default: return current;
    }
}

// Builds the fill outline clipped to rect edge by edge: for each pair of consecutive points it may
// add corners for the start zone, the clipped piece of the edge, one corner for an edge passing
// diagonally outside, and corners for the end zone, so parts of the polygon lying outside still
// pull the outline along the border. Fewer than two points give an empty result.
std::vector<QPoint> clipPolygonToRect(const std::vector<QPoint> &points, const TClipRect &rect)
{
    std::vector<QPoint> out;
    if (points.size() < 2)
        return out;
    // The extra 8 is only a capacity hint; any number of corners may be pushed.
    out.reserve(points.size() + 8);
    const double L = rect.L, B = rect.B, R = rect.R, T = rect.T;
    const QPoint TL(rect.L, rect.T), TR(rect.R, rect.T), BR(rect.R, rect.B), BL(rect.L, rect.B);
    // Zone codes from PointRegionCode decide the corners: in the checks below, codes 1, 3, 9 and 7
    // go with the corners TL, TR, BR and BL.
    auto zone = [&](double x, double y) { return MapFunctions::PointRegionCode(L, B, R, T, x, y); };
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        const QPoint P = points[i], Q = points[i + 1];
        const int s = zone(P.x(), P.y());
        const int e = zone(Q.x(), Q.y());
        const MapFunctions::TClippedSegment clip =
            MapFunctions::ClipSegmentToRect(L, B, R, T, P.x(), P.y(), Q.x(), Q.y());
        // c2 is true when the clipped edge has two crossings; the corner rules marked !c2 apply
        // only to edges that change zone without being cut twice, such as zone 4 to zone 3, which
        // adds TL.
        const bool c2 = clip.Count >= 2;

        // Corners by the start zone.
        if (s != e) {
            if (s == 1 || (!c2 && s == 4 && e == 3) || (!c2 && s == 2 && e == 7))
                out.push_back(TL);
            if (s == 3 || (!c2 && s == 6 && e == 1) || (!c2 && s == 2 && e == 9))
                out.push_back(TR);
            if (s == 9 || (!c2 && s == 8 && e == 3) || (!c2 && s == 6 && e == 7))
                out.push_back(BR);
            if (s == 7 || (!c2 && s == 4 && e == 9) || (!c2 && s == 8 && e == 1))
                out.push_back(BL);
        }

        if (clip.Visible) {
            QPointF a(clip.X1, clip.Y1), b(clip.X2, clip.Y2);
            // An edge that only touches the rectangle gives one point.
            if (clip.Count == 1 && s != 5 && e != 5)
                b = a;
            if (c2) {
                // Along the edge: the crossing farther from its end first.
                const double da = std::hypot(a.x() - Q.x(), a.y() - Q.y());
                const double db = std::hypot(b.x() - Q.x(), b.y() - Q.y());
                // Example: an edge from x 0 to x 100 crossing at 20 and 80 lies 80 and 20 from its
                // end, so 20 is pushed first and the output keeps the edge's direction.
                if (db > da)
                    std::swap(a, b);
            }
            // Both points are rounded to integers; a touching edge adds the same point twice.
            out.push_back(nintPoint(a.x(), a.y()));
            out.push_back(nintPoint(b.x(), b.y()));
        } else if ((s == 1 && e == 9) || (s == 9 && e == 1)) {
            // Beside the rectangle: the side of the diagonal it passes on.
            const MapFunctions::TCrossing x = MapFunctions::IntersectSegments(3, P.x(), P.y(), Q.x(), Q.y(), L, B, R, T);
            const int z = zone(x.X, x.Y);
            if (z == 3)
                out.push_back(TR);
            else if (z == 7)
                out.push_back(BL);
        } else if ((s == 3 && e == 7) || (s == 7 && e == 3)) {
            // The same rule for the other pair of corner zones, with the line through (L, T) and
            // (R, B) choosing between TL and BR.
            const MapFunctions::TCrossing x = MapFunctions::IntersectSegments(3, P.x(), P.y(), Q.x(), Q.y(), L, T, R, B);
            const int z = zone(x.X, x.Y);
            if (z == 1)
                out.push_back(TL);
            else if (z == 9)
                out.push_back(BR);
        }

        // Corners by the end zone.
        if (s != e) {
            // End-zone corners come after the clipped piece, so walking from P to Q the outline
            // reaches the clipped points before turning to the corner near Q.
            if (e == 1 || (!c2 && e == 2 && (s == 4 || s == 7)) || (!c2 && e == 4 && (s == 2 || s == 3)))
                out.push_back(TL);
            if (e == 3 || (!c2 && e == 6 && (s == 2 || s == 1)) || (!c2 && e == 2 && (s == 6 || s == 9)))
                out.push_back(TR);
            if (e == 9 || (!c2 && e == 8 && (s == 6 || s == 3)) || (!c2 && e == 6 && (s == 8 || s == 7)))
                out.push_back(BR);
            if (e == 7 || (!c2 && e == 4 && (s == 8 || s == 9)) || (!c2 && e == 8 && (s == 4 || s == 1)))
                out.push_back(BL);
        }
    }
    // The result is not closed here; FillPolygon hands it to polygon, which joins the last point
    // to the first.
    return out;
}

} // namespace mapengine

namespace {

using namespace mapengine::detail;

// The canvas as the curve drawer of VykMapFunctions takes it.
struct CurveCanvas {
    // Holds a reference to the canvas, so it must not outlive it; only MoveTo and LineTo are
    // forwarded.
    Canvas &c;
    void MoveTo(int x, int y) { c.moveTo(x, y); }
    void LineTo(int x, int y) { c.lineTo(x, y); }
};

constexpr double kDeg = std::numbers::pi / 180.0;

// Takes the angle in radians; y grows with sin, so angles follow the canvas's own y direction.
QPointF along(const QPointF &p, double angle, double length)
{
    return QPointF(p.x() + length * std::cos(angle), p.y() + length * std::sin(angle));
}

QPoint rounded(const QPointF &p)
{
    return nintPoint(p.x(), p.y());
}

// One decoration of a line end at P, the line leaving P in direction phi.
void drawLineEnd(Canvas &c, int kind, const QPointF &P, double phi, double u)
{
    // A filled head is a closed triangle with its tip at P and two sides at phi ± alpha of the
    // given length, filled with the pen's colour; pen and brush stay changed for the caller.
    // Example: phi 0, alpha 20°, length 5u put the wing ends at about (4.70u, ±1.71u) from P.
    auto filled = [&](double alpha, double length) {
        setPenStyle(c, PS_SOLID);
        selectBrush(c, Brush{BS_SOLID, c.pen().color, HS_HORIZONTAL});
        const QPoint p = rounded(P);
        c.polygon({p, rounded(along(P, phi + alpha, length)), rounded(along(P, phi - alpha, length)), p});
    };
    // An open head is two strokes from the tip at dir ± alpha, drawn as one three-point polyline.
    auto open = [&](const QPointF &tip, double dir, double alpha, double length) {
        setPenStyle(c, PS_SOLID);
        c.polyline({rounded(along(tip, dir + alpha, length)), rounded(tip), rounded(along(tip, dir - alpha, length))});
    };
    // Kinds 1 to 6 pair filled and open heads of 20, 30 and 45 degrees; 7 adds a smaller open head
    // 3u further along; 8 is a bar 6u long across the line; 9 is an open head turned back; 10 is a
    // filled circle of radius 1.5u. Any other kind draws nothing.
    switch (kind) {
    case 1: filled(20 * kDeg, 5 * u); break;
    case 2: open(P, phi, 20 * kDeg, 5 * u); break;
    case 3: filled(30 * kDeg, 5 * u); break;
    case 4: open(P, phi, 30 * kDeg, 5 * u); break;
    case 5: filled(45 * kDeg, 4 * u); break;
    case 6: open(P, phi, 45 * kDeg, 4 * u); break;
    case 7:
        open(P, phi, 45 * kDeg, 4 * u);
        // The second arrow's wings come from its unrounded tip.
        open(along(P, phi, 3 * u), phi, 45 * kDeg, 2.5 * u);
        break;
    case 8:
        setPenStyle(c, PS_SOLID);
        c.polyline({rounded(along(P, phi + 90 * kDeg, 3 * u)), rounded(along(P, phi - 90 * kDeg, 3 * u))});
        break;
    case 9: open(P, phi + std::numbers::pi, 45 * kDeg, 4 * u); break;
    case 10: {
        setPenStyle(c, PS_SOLID);
        selectBrush(c, Brush{BS_SOLID, c.pen().color, HS_HORIZONTAL});
        const double r = 1.5 * u;
        c.ellipse(Rect{nint(P.x() - r), nint(P.y() - r), nint(P.x() + r), nint(P.y() + r)});
        break;
    }
    default:
        break;
    }
}

} // namespace

namespace mapengine {

// A denominator of 0 or less means the view's own scale denominator.
int ViewPainter::ScaledSize(int size, int scale, double denominator) const
{
    return render::effectiveTextSize(size, scale, denominator > 0 ? denominator : view_.Denominator());
}

// In MM_HIMETRIC y grows upward, so the picture runs from 0 down to minus its height, and the
// rectangle reaches 5 pixels past each side. Example: 800 by 600 pixels at 25 units each gives L
// -125, B -15125, R 20125, T 125. In any other map mode it is the client area in pixels.
TClipRect ViewPainter::ViewClipRect(const Canvas &canvas) const
{
    if (canvas.mapMode() != MM_HIMETRIC)
        return TClipRect{0, 0, view_.ClientWidth, view_.ClientHeight};
    return TClipRect{nint(-5 * view_.UnitsPerPixelX), nint((-view_.ClientHeight - 5) * view_.UnitsPerPixelY),
                     nint((view_.ClientWidth + 5) * view_.UnitsPerPixelX), nint(5 * view_.UnitsPerPixelY)};
}

void ViewPainter::DrawFontText(Canvas &c, int x, int y, double denominator, const TMapFont &font,
                               const QString &text) const
{
    if (text.isEmpty())
        return;
    // The point is converted to device pixels before the map mode changes, since under MM_TEXT the
    // same logical point would map differently.
    const QPoint device = c.lpToDp(QPoint(x, y));
    // Map mode, alignment, font, colours and brush are saved and restored, so the canvas comes
    // back unchanged even when size is 0 or less and nothing is drawn; empty text returns before
    // anything changes.
    const int mapMode = c.mapMode();
    const unsigned align = c.textAlign();
    mapengine::detail::setMapMode(c, MM_TEXT);
    mapengine::detail::setTextAlign(c, TA_CENTER | TA_TOP);
    const LogFont oldFont = c.font();
    const Color oldColor = c.textColor();
    const SavedBrush oldBrush(c);
    const int size = ScaledSize(font.Size, font.Scale, denominator);
    if (size > 0) {
        LogFont f = oldFont;
        f.charSet = DEFAULT_CHARSET;
        f.faceName = font.FontName;
        f.height = fontHeightForPoints(c, size);
        mapengine::detail::setFont(c, f);
        // Colours are masked to their low 24 bits; BrushStyle 1 gives a transparent background
        // brush, and any other value gives a solid one.
        mapengine::detail::setTextColor(c, static_cast<Color>(font.Color) & 0xFFFFFFu);
        selectBrush(c, font.BrushStyle == 1 ? Brush{BS_NULL, static_cast<Color>(font.BrushColor) & 0xFFFFFFu, 0}
                                            : Brush{BS_SOLID, static_cast<Color>(font.BrushColor) & 0xFFFFFFu, 0});
        // Centred both ways: the top half the text's height above the point.
        const int h = c.textExtent(text).cy;
        // Example: a text 14 pixels high at device y 100 is drawn from y 93.
        c.textOut(device.x(), device.y() - nint(h / 2.0), text);
    }
    mapengine::detail::setFont(c, oldFont);
    mapengine::detail::setTextColor(c, oldColor);
    oldBrush.restore(c);
    mapengine::detail::setMapMode(c, mapMode);
    mapengine::detail::setTextAlign(c, align);
}

void ViewPainter::DrawLineEnds(Canvas &c, const std::vector<QPoint> &points, double w, int f, int startKind,
                               int endKind)
{
    if (points.empty())
        return;
    // u scales every head size: w 0.5 and f 10 give u 5, so a kind 1 head has sides 25 long.
    const double u = w * f;
    const size_t n = points.size();
    if (startKind > 0) {
        const QPoint a = points[0];
        // With one point there is no direction: the start uses 0 and the end uses pi.
        const double theta =
            n > 1 ? MapFunctions::DirectionAngleRad(a.x(), a.y(), points[1].x(), points[1].y()) : 0.0;
        drawLineEnd(c, startKind, QPointF(a), theta, u);
    }
    if (endKind > 0) {
        const QPoint b = points[n - 1];
        const double theta =
            n > 1 ? MapFunctions::DirectionAngleRad(points[n - 2].x(), points[n - 2].y(), b.x(), b.y()) : 0.0;
        // Adding pi turns the last leg's direction back into the line, matching drawLineEnd's rule
        // that phi points where the line leaves the point.
        drawLineEnd(c, endKind, QPointF(b), theta + std::numbers::pi, u);
    }
}

void ViewPainter::DrawVertexBoxes(Canvas &c, const std::vector<QPoint> &points) const
{
    setPenStyle(c, PS_SOLID);
    selectBrush(c, Brush{BS_SOLID, rgb(0, 0, 255), HS_HORIZONTAL});
    // Boxes are drawn only for points inside the picture in MM_HIMETRIC, x from 0 to the width and
    // y from minus the height to 0; at 800 pixels of 25 units, right is 20000. Each box is 80
    // units square and filled blue.
    const int right = nint(view_.ClientWidth * view_.UnitsPerPixelX);
    const int bottom = nint(-view_.ClientHeight * view_.UnitsPerPixelY);
    for (const QPoint &p : points) {
        if (p.x() < 0 || p.x() > right || p.y() < bottom || p.y() > 0)
            continue;
        c.rectangle(Rect{p.x() - 40, p.y() - 40, p.x() + 40, p.y() + 40});
    }
}

void ViewPainter::FillPolygon(Canvas &c, const std::vector<QPoint> &points, int lineKind, int lineWidth,
                              bool forceClip) const
{
    // The fill has no border; the outline is drawn by itself afterwards with
    // the pen the caller set.
    const int penStyle = c.pen().style;
    setPenStyle(c, PS_NULL);
    if (c.brush().style != BS_NULL && !points.empty()) {
        // On the NT family, unless clipping is forced, the polygon goes to the canvas whole;
        // otherwise it is clipped to ViewClipRect first, and a fully clipped result draws no fill.
        if (isNtFamily() && !forceClip) {
            c.polygon(points);
        } else {
            const std::vector<QPoint> clipped = mapengine::clipPolygonToRect(points, ViewClipRect(c));
            if (!clipped.empty())
                c.polygon(clipped);
        }
    }
    // The caller's pen style is restored before the outline, so the outline uses it as far as
    // penStyleForLineKind allows.
    setPenStyle(c, penStyle);
    // Line kind 5 means no outline for polygons.
    if (lineKind != 5)
        DrawClippedPolyline(c, points, lineKind, lineWidth);
}

// Static, it uses no view fields. A line kind that maps to PS_NULL draws nothing; the brush style
// is put back only if the curve drawer changed it, and the whole pen is restored last.
void ViewPainter::DrawBezierLine(Canvas &c, const std::vector<QPoint> &points, int lineKind, int lineWidth)
{
    const int brushStyle = c.brush().style;
    const Pen pen = c.pen();
    const int style = mapengine::penStyleForLineKind(lineKind, lineWidth, pen.style);
    setPenStyle(c, style);
    if (style != PS_NULL) {
        CurveCanvas curve{c};
        VykMapFunctions::DrawBezierPolyline(curve, std::span<const QPoint>(points));
    }
    if (c.brush().style != brushStyle) {
        Brush b = c.brush();
        b.style = brushStyle;
        c.setBrush(b);
    }
    mapengine::detail::setPen(c, pen);
}

void ViewPainter::DrawClippedPolyline(Canvas &c, const std::vector<QPoint> &points, int lineKind,
                                      int lineWidth) const
{
    const Pen pen = c.pen();
    const int style = mapengine::penStyleForLineKind(lineKind, lineWidth, pen.style);
    setPenStyle(c, style);
    // Fewer than two points draw nothing.
    if (style != PS_NULL && points.size() > 1) {
        // Segments that miss the view are skipped whole; the canvas clips the rest.
        const TClipRect r = ViewClipRect(c);
        for (size_t i = 0; i + 1 < points.size(); ++i) {
            const QPoint p = points[i], q = points[i + 1];
            // After a drawn segment the pen is already at its end.
            if (c.currentPosition() != p)
                c.moveTo(p.x(), p.y());
            // In PictureMode every segment is drawn; otherwise a segment that misses the rectangle
            // is skipped, and the next one starts with a moveTo.
            if (view_.PictureMode || MapFunctions::SegmentEntersRect(r.L, r.B, r.R, r.T, p.x(), p.y(), q.x(), q.y()))
                c.lineTo(q.x(), q.y());
        }
    }
    // The pen, including any style change, is restored in every case.
    mapengine::detail::setPen(c, pen);
}

void ViewPainter::DrawShadow(Canvas &c, const std::vector<QPoint> &points) const
{
    // A denominator of 0 or less, or no points, draws nothing.
    const double n = view_.Denominator();
    if (n <= 0 || points.empty())
        return;
    // 4 map units right and down at any scale.
    const double d = 4000.0 / n;
    std::vector<QPoint> moved;
    moved.reserve(points.size());
    for (const QPoint &p : points)
        moved.push_back(nintPoint(p.x() + 100 * d, p.y() - 100 * d));
    const int rop2 = c.rop2();
    const Pen pen = c.pen();
    const SavedBrush brush(c);
    // The raster operation is changed only if it differs, and it is restored the same way.
    if (rop2 != R2_MERGEPENNOT)
        c.setRop2(R2_MERGEPENNOT);
    mapengine::detail::setPen(c, Pen{PS_SOLID, pen.width, rgb(212, 212, 212)});
    selectBrush(c, Brush{BS_SOLID, rgb(170, 170, 170), HS_HORIZONTAL});
    // Line kind 0 maps to PS_NULL, so the shadow has no outline, only the grey fill.
    FillPolygon(c, moved, 0, 1, false);
    if (c.rop2() != rop2)
        c.setRop2(rop2);
    mapengine::detail::setPen(c, pen);
    brush.restore(c);
}

} // namespace mapengine

// ---- the map control's own, at its view ----

TClipRect MapControlCore::ViewClipRect(const Canvas &canvas) const
{
    // Each wrapper builds a short-lived ViewPainter over view_ and forwards the call to it.
    return mapengine::ViewPainter(view_).ViewClipRect(canvas);
}

void MapControlCore::DrawFontText(Canvas &c, int x, int y, double denominator, const TMapFont &font,
                                  const QString &text)
{
    mapengine::ViewPainter(view_).DrawFontText(c, x, y, denominator, font, text);
}

void MapControlCore::DrawLineEnds(Canvas &c, const std::vector<QPoint> &points, double w, int f, int startKind,
                                  int endKind)
{
    // DrawLineEnds and DrawBezierLine are static in ViewPainter and need no view.
    mapengine::ViewPainter::DrawLineEnds(c, points, w, f, startKind, endKind);
}

void MapControlCore::DrawVertexBoxes(Canvas &c, const std::vector<QPoint> &points)
{
    mapengine::ViewPainter(view_).DrawVertexBoxes(c, points);
}

void MapControlCore::FillPolygon(Canvas &c, const std::vector<QPoint> &points, int lineKind, int lineWidth,
                                 bool forceClip)
{
    mapengine::ViewPainter(view_).FillPolygon(c, points, lineKind, lineWidth, forceClip);
}

void MapControlCore::DrawBezierLine(Canvas &c, const std::vector<QPoint> &points, int lineKind, int lineWidth)
{
    mapengine::ViewPainter::DrawBezierLine(c, points, lineKind, lineWidth);
}

void MapControlCore::DrawClippedPolyline(Canvas &c, const std::vector<QPoint> &points, int lineKind,
                                         int lineWidth)
{
    mapengine::ViewPainter(view_).DrawClippedPolyline(c, points, lineKind, lineWidth);
}

void MapControlCore::DrawShadow(Canvas &c, const std::vector<QPoint> &points)
{
    mapengine::ViewPainter(view_).DrawShadow(c, points);
}

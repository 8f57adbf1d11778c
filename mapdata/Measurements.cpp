// Measurements of objects and of the selection, and the measurement labels.

#include "mapdata/Measurements.h"

#include "mapdata/MapDataCore.h"
#include "mapdata/MapFunctions.h"
#include "platform/NumberFormat.h"
#include "platform/Rounding.h"

#include <geodesic.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace measure {

bool isPolyType(std::int32_t t)
{
    return t == 3 || t == 5 || t == 13 || t == 15 || t == 23 || t == 25;
}

bool isPolygonType(std::int32_t t) { return t == 5 || t == 15 || t == 25; }

namespace {

constexpr double kDecimalScales[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6};

// The fewest decimals (up to six) that write v whole, or -1.
int decimalsOf(double v)
{
    for (int k = 0; k < 7; ++k) {
        const double scaled = v * kDecimalScales[k];
        const double whole = std::nearbyint(scaled);
        if (!(std::fabs(whole) < 1e15))
            return -1;
        if (std::fabs(scaled - whole) <= 1e-12 * std::max(1.0, std::fabs(scaled)))
            return k;
    }
    return -1;
}

// Twice the signed area of the ring p[0..n) taken cyclically,
// counter-clockwise positive, as a hand computation from the coordinates'
// figures gives it. The terms are taken from the first point, on the
// figures of the differences (platform::figureDifference), so that
// coordinates of millions of metres keep their centimetres; where those are
// whole numbers of a unit of up to six decimals (coordinates are given to
// the centimetre or the millimetre) the sum is taken in whole numbers, so
// the one rounding is the last: 8.635 m² is not 8.6349999999999945, whose
// second decimal a half would miss.
double doubledSignedArea(const TShpPoint *p, std::size_t n)
{
    if (n < 3)
        return 0;
    using platform::figureDifference;
    const auto dx = [p](std::size_t i) { return figureDifference(p[i].X, p[0].X); };
    const auto dy = [p](std::size_t i) { return figureDifference(p[i].Y, p[0].Y); };
    int decimals = 0;
    for (std::size_t i = 1; i < n && decimals >= 0; ++i) {
        const int kx = decimalsOf(dx(i)), ky = decimalsOf(dy(i));
        decimals = kx < 0 || ky < 0 ? -1 : std::max({decimals, kx, ky});
    }
    if (decimals < 0) {
        double sum = 0;
        for (std::size_t i = 1; i + 1 < n; ++i)
            sum += dx(i) * dy(i + 1) - dx(i + 1) * dy(i);
        return sum;
    }
    const double scale = kDecimalScales[decimals];
    const auto whole = [scale](double v) { return static_cast<long long>(std::nearbyint(v * scale)); };
    __int128 sum = 0;
    for (std::size_t i = 1; i + 1 < n; ++i)
        sum += static_cast<__int128>(whole(dx(i))) * whole(dy(i + 1)) -
               static_cast<__int128>(whole(dx(i + 1))) * whole(dy(i));
    return static_cast<double>(sum) / (scale * scale);
}

} // namespace

double doubledSignedArea(const std::vector<TShpPoint> &ring)
{
    return doubledSignedArea(ring.data(), ring.size());
}

namespace {

enum class Place { Inside, Outside, Boundary };

Place placeInRing(const TShpPoint &p, const std::vector<TShpPoint> &ring)
{
    bool inside = false;
    const size_t n = ring.size();
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const TShpPoint &a = ring[i], &b = ring[j];
        const double cross = (b.X - a.X) * (p.Y - a.Y) - (b.Y - a.Y) * (p.X - a.X);
        if (cross == 0 && std::min(a.X, b.X) <= p.X && p.X <= std::max(a.X, b.X) && std::min(a.Y, b.Y) <= p.Y &&
            p.Y <= std::max(a.Y, b.Y))
            return Place::Boundary;
        if ((a.Y > p.Y) != (b.Y > p.Y) && p.X < (b.X - a.X) * (p.Y - a.Y) / (b.Y - a.Y) + a.X)
            inside = !inside;
    }
    return inside ? Place::Inside : Place::Outside;
}

} // namespace

// Whether a ring lies inside another: its first point off the other's
// boundary decides (rings that touch share points).
bool ringInside(const std::vector<TShpPoint> &ring, const std::vector<TShpPoint> &other)
{
    if (other.size() < 3)
        return false;
    for (const TShpPoint &p : ring) {
        const Place place = placeInRing(p, other);
        if (place != Place::Boundary)
            return place == Place::Inside;
    }
    return false;
}

double planeLength(const TShpPoint &a, const TShpPoint &b)
{
    return std::hypot(platform::figureDifference(b.X, a.X), platform::figureDifference(b.Y, a.Y));
}

double planeRingArea(const std::vector<TShpPoint> &ring)
{
    return doubledSignedArea(ring) / 2;
}

double turnBetweenDirections(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                             double y4)
{
    const long double from = std::atan2(static_cast<long double>(y2) - y1, static_cast<long double>(x2) - x1);
    const long double to = std::atan2(static_cast<long double>(y4) - y3, static_cast<long double>(x4) - x3);
    long double a = (to - from) * 180.0L / std::numbers::pi_v<long double>;
    if (a < 0)
        a += 360;
    if (a >= 360)
        a -= 360;
    return static_cast<double>(a);
}

void orientRings(std::vector<TShpParts> &parts)
{
    std::vector<bool> hole(parts.size(), false);
    for (size_t i = 0; i < parts.size(); ++i)
        for (size_t k = 0; k < parts.size(); ++k)
            if (k != i && ringInside(parts[i].Points, parts[k].Points))
                hole[i] = !hole[i];
    for (size_t i = 0; i < parts.size(); ++i) {
        std::vector<TShpPoint> &ring = parts[i].Points;
        const double doubled = doubledSignedArea(ring);
        if (doubled == 0 || (doubled > 0) == hole[i])
            continue;
        const bool closed = ring.size() > 1 && ring.front().X == ring.back().X && ring.front().Y == ring.back().Y;
        std::reverse(ring.begin() + 1, closed ? ring.end() - 1 : ring.end());
    }
}

TMeasureResult measureParts(const std::vector<TShpParts> &parts)
{
    TMeasureResult r;
    bool boxSet = false;
    for (const TShpParts &part : parts)
        for (const TShpPoint &p : part.Points) {
            if (!boxSet) {
                r.MinX = r.MaxX = p.X;
                r.MinY = r.MaxY = p.Y;
                boxSet = true;
            }
            r.MinX = std::min(r.MinX, p.X);
            r.MinY = std::min(r.MinY, p.Y);
            r.MaxX = std::max(r.MaxX, p.X);
            r.MaxY = std::max(r.MaxY, p.Y);
        }

    for (const TShpParts &part : parts) {
        const std::vector<TShpPoint> &pt = part.Points;
        // The ring start is kept by its index: a ring that starts at (0, 0) is
        // a ring like any other.
        std::ptrdiff_t s = -1;
        double sum = 0, length = 0;
        for (std::ptrdiff_t j = 0; j < static_cast<std::ptrdiff_t>(pt.size()); ++j) {
            if (s < 0) {
                s = j;
                continue;
            }
            length += planeLength(pt[j - 1], pt[j]);
            if (j >= s + 3 && pt[j].X == pt[s].X && pt[j].Y == pt[s].Y) {
                sum += doubledSignedArea(&pt[static_cast<std::size_t>(s)], static_cast<std::size_t>(j - s + 1));
                s = -1;
            }
        }
        // A ring left open (a part another program wrote, a line merged into
        // a polygon) is taken as closed, as on the ellipsoid, so that its
        // area does not depend on where it lies.
        const std::ptrdiff_t n = static_cast<std::ptrdiff_t>(pt.size());
        if (s >= 0 && n - s >= 3)
            sum += doubledSignedArea(&pt[static_cast<std::size_t>(s)], static_cast<std::size_t>(n - s));
        r.Area += pt.size() < 2 ? sum : sum / 2;
        r.Length += length;
    }
    r.Area = std::fabs(r.Area);
    r.Length = std::fabs(r.Length);
    return r;
}

namespace {

geod_geodesic geodesicOf(const Ellipsoid &e)
{
    geod_geodesic g;
    geod_init(&g, e.A, e.F);
    return g;
}

} // namespace

GeodesicLeg geodesicLeg(const Ellipsoid &e, const TShpPoint &from, const TShpPoint &to)
{
    const geod_geodesic g = geodesicOf(e);
    double length = 0, azimuth = 0, azimuthAtEnd = 0;
    geod_inverse(&g, from.Y, from.X, to.Y, to.X, &length, &azimuth, &azimuthAtEnd);
    if (!std::isfinite(length))
        return {};
    if (azimuth < 0)
        azimuth += 360;
    if (azimuth >= 360)
        azimuth -= 360;
    return {length, azimuth};
}

double geodesicRingArea(const Ellipsoid &e, const std::vector<TShpPoint> &ring)
{
    if (ring.size() < 3)
        return 0;
    const geod_geodesic g = geodesicOf(e);
    geod_polygon polygon;
    geod_polygon_init(&polygon, 0);
    for (const TShpPoint &p : ring)
        geod_polygon_addpoint(&g, &polygon, p.Y, p.X);
    double area = 0;
    geod_polygon_compute(&g, &polygon, 0, 1, &area, nullptr);
    return std::isfinite(area) ? area : 0;
}

TMeasureResult measureParts(const std::vector<TShpParts> &parts, const Ellipsoid *degrees)
{
    TMeasureResult r = measureParts(parts);
    if (!degrees)
        return r;
    // The box is the plane's; lengths and areas are taken anew, ring by ring
    // as the plane's measure walks them.
    r.Area = r.Length = 0;
    for (const TShpParts &part : parts) {
        const std::vector<TShpPoint> &pt = part.Points;
        std::ptrdiff_t s = -1;
        for (std::ptrdiff_t j = 0; j < static_cast<std::ptrdiff_t>(pt.size()); ++j) {
            if (s < 0) {
                s = j;
                continue;
            }
            r.Length += geodesicLeg(*degrees, pt[j - 1], pt[j]).Length;
            const bool closes = j >= s + 3 && pt[j].X == pt[s].X && pt[j].Y == pt[s].Y;
            const bool last = j + 1 == static_cast<std::ptrdiff_t>(pt.size());
            if (closes || last) {
                r.Area += geodesicRingArea(*degrees, std::vector<TShpPoint>(pt.begin() + s, pt.begin() + j + 1));
                s = -1;
            }
        }
    }
    r.Area = std::fabs(r.Area);
    return r;
}

} // namespace measure

// ---------------------------------------------------------------------------
// Objects and the selection

TMeasureResult MapDataCore::MeasureObject(const TShpObject &shape) const
{
    return measure::measureParts(shape.Parts);
}

TMeasureResult MapDataCore::GetRecordExtent(const std::vector<std::int32_t> &partStarts,
                                            const std::vector<TShpPoint> &points,
                                            const measure::Ellipsoid *degrees) const
{
    std::vector<TShpParts> parts;
    shp::splitIntoParts(partStarts, std::vector<TShpPoint>(points), parts);
    return measure::measureParts(parts, degrees);
}

using mapdata::LayerEllipsoids;

bool MapDataCore::readSelected(const mapdata::MapView &view, const TSelObject &entry, TShpObject &shape)
{
    if (!validLayer(entry.Layer))
        return false;
    const TMapLayer &L = FProject.Layers[static_cast<size_t>(entry.Layer)];
    if (entry.Index < 0 || static_cast<size_t>(entry.Index) >= L.Objects.size())
        return false;
    ReadObject(view, entry.Layer, entry.Index, shape);
    return true;
}

TMeasureResult MapDataCore::SelectionStatistics(const mapdata::MapView &view, const TSelObjects &selection)
{
    TMeasureResult total;
    bool boxSet = false;
    LayerEllipsoids ellipsoids(*this);
    for (const TSelObject &entry : selection.Entries) {
        TShpObject shape;
        if (!readSelected(view, entry, shape) || !measure::isPolyType(shape.ShapeType))
            continue;
        const TMeasureResult m = measure::measureParts(shape.Parts, ellipsoids.of(entry.Layer));
        if (measure::isPolygonType(shape.ShapeType))
            total.Area += m.Area;
        total.Length += m.Length;
        if (!boxSet) {
            total.MinX = m.MinX;
            total.MinY = m.MinY;
            total.MaxX = m.MaxX;
            total.MaxY = m.MaxY;
            boxSet = true;
        } else {
            total.MinX = std::min(total.MinX, m.MinX);
            total.MinY = std::min(total.MinY, m.MinY);
            total.MaxX = std::max(total.MaxX, m.MaxX);
            total.MaxY = std::max(total.MaxY, m.MaxY);
        }
    }
    return total;
}

bool MapDataCore::SegmentListed(double value, double x1, double y1, double x2, double y2)
{
    for (const TLabelledItem &item : FLabelledItems)
        if ((item.X1 == x1 && item.Y1 == y1 && item.X2 == x2 && item.Y2 == y2) ||
            (item.X1 == x2 && item.Y1 == y2 && item.X2 == x1 && item.Y2 == y1))
            return true;
    FLabelledItems.push_back(TLabelledItem{x1, y1, x2, y2, value});
    return false;
}

// ---------------------------------------------------------------------------
// Measurement labels

namespace {

constexpr double kPi = std::numbers::pi;

bool numberedType(std::int32_t t)
{
    return t == 1 || t == 11 || t == 21 || measure::isPolyType(t);
}

// The unit direction in which a vertex's number stands off it: along the
// bisector of the angle at the vertex, on the left of the way the part runs
// (inside a counter-clockwise ring); the left normal on a straight run and
// at the ends of a line. A ring's first vertex takes the point before its
// closing point as its previous one.
TShpPoint cornerOffset(const std::vector<TShpPoint> &p, size_t j)
{
    const size_t n = p.size();
    const bool closed = n > 2 && p.front().X == p.back().X && p.front().Y == p.back().Y;
    auto unit = [](double dx, double dy) {
        const double l = std::hypot(dx, dy);
        return l > 0 ? TShpPoint{dx / l, dy / l} : TShpPoint{0, 0};
    };
    const TShpPoint *prev = j > 0 ? &p[j - 1] : closed ? &p[n - 2] : nullptr;
    const TShpPoint *next = j + 1 < n ? &p[j + 1] : closed ? &p[1] : nullptr;
    TShpPoint in = prev ? unit(p[j].X - prev->X, p[j].Y - prev->Y) : TShpPoint{0, 0};
    TShpPoint out = next ? unit(next->X - p[j].X, next->Y - p[j].Y) : TShpPoint{0, 0};
    if (out.X == 0 && out.Y == 0)
        out = in;
    if (in.X == 0 && in.Y == 0)
        in = out;
    const TShpPoint left{-out.Y, out.X};
    TShpPoint b = unit(out.X - in.X, out.Y - in.Y);
    if (b.X == 0 && b.Y == 0)
        return left;
    if (b.X * left.X + b.Y * left.Y < 0)
        b = {-b.X, -b.Y};
    return b;
}

// A measured value with its decimals, rounded half away from zero as the
// statistics window writes it (a 0.125 ha parcel is "0,13", 12.5 m² "13").
QString valueText(double value, int decimals)
{
    const int d = std::clamp(decimals, 0, 15);
    return platform::formatNumber(d > 0 ? QStringLiteral("0.") + QString(d, u'0') : QStringLiteral("0"), value);
}

} // namespace

void MapDataCore::AppendMeasureLabels(const mapdata::MapView &view, TSelObjects &selection, const QString &mode,
                                      const TMapFont &font, int decimals)
{
    // A copy: commits change the selection.
    const std::vector<TSelObject> entries = selection.Entries;
    const int layer = FProject.ActiveLayer;
    if (entries.empty() || !validLayer(layer))
        return;
    FLabelledItems.clear();

    const double pixelX = view.UnitsPerPixelX;
    const double pixelY = view.UnitsPerPixelY;
    const double denominator = view.Denominator();
    // Map units per 0.01 mm of the view: offsets given in screen units
    // vanish while there is no view.
    const double perScale = denominator > 0 ? denominator / 100000.0 : 0;
    const double size = font.Size;

    // The style every label shares.
    TTextRecord style;
    mapdata::defaultTextRecord(style);
    style.FontName = font.FontName.left(69);
    style.FontSize = font.Size;
    style.FontStyle = static_cast<std::int16_t>(MapFunctions::FontStyleCode(font.TextStyle));
    style.Rotate = platform::roundToInt(font.Rotate);
    style.TextScale = font.Scale;
    // A background is drawn unless the font's brush is clear (1).
    style.Transparent = font.BrushStyle != 1 ? 1 : 0;
    style.TextColor = font.Color;
    style.BgTextColor = font.BrushColor;
    style.TextAlign = font.Center;

    auto textLabel = [&](const QString &text, double x, double y, std::int32_t rotate, std::int32_t align) {
        TTextRecord record = style;
        record.Kind = okText;
        record.Text = text.left(199);
        record.Rotate = rotate;
        record.TextAlign = align;
        commitLabel(view, selection, layer, record, {{x, y}}, text);
    };

    // Offset of area and perimeter labels, in screen units, then in map units.
    const double a = font.ShiftX + 4, b = font.ShiftY + 2;
    double dx = 0, dy = 3.5;
    switch (font.Position) {
    case 1: dy = 3.5 - size * b; break;
    case 2: dy = 3.5 + size * b; break;
    case 3: dx = -size * a; break;
    case 4: dx = size * a; break;
    case 5: dy = 3.5 - size * b; dx = -size * a; break;
    case 6: dy = 3.5 + size * b; dx = -size * a; break;
    case 7: dy = 3.5 - size * b; dx = size * a; break;
    case 8: dy = 3.5 + size * b; dx = size * a; break;
    default: break;
    }
    dx *= pixelX / 100000.0 * font.Scale;
    dy *= pixelY / 100000.0 * font.Scale;

    LayerEllipsoids ellipsoids(*this);
    int number = 1;
    for (const TSelObject &entry : entries) {
        TShpObject shape;
        if (!readSelected(view, entry, shape))
            continue;
        const std::int32_t type = shape.ShapeType;

        if (mode == u"Линия") {
            if (!measure::isPolyType(type))
                continue;
            const double cx = (shape.XMin + shape.XMax) / 2;
            const double y = (shape.YMin + shape.YMax) / 2 - font.ShiftY;
            const double half = 2 * size * pixelX / 100000.0 * font.Scale;
            TTextRecord record = style;
            record.Kind = okLine;
            record.Text.clear();
            record.PenColor = 0;
            record.PenWidth = 20;
            record.PenStyle = 1;
            commitLabel(view, selection, layer, record, {{cx - half, y}, {cx + half, y}}, QString());
        } else if (mode == u"Площадь, га" || mode == u"Площадь, кв.м" || mode == u"Периметр") {
            if (!measure::isPolygonType(type))
                continue;
            const TMeasureResult m = measure::measureParts(shape.Parts, ellipsoids.of(entry.Layer));
            const double value = mode == u"Площадь, га" ? m.Area / 10000 : mode == u"Площадь, кв.м" ? m.Area : m.Length;
            textLabel(valueText(value, decimals), (m.MinX + m.MaxX) / 2 + dx, (m.MinY + m.MaxY) / 2 - dy,
                      style.Rotate, font.Center);
        } else if (mode == u"Номера точек") {
            if (!numberedType(type))
                continue;
            for (const TShpParts &part : shape.Parts) {
                const std::vector<TShpPoint> &p = part.Points;
                if (p.size() < 2)
                    continue;
                // Every vertex in stored order; a ring's closing point and a
                // corner another selected object has are numbered already.
                for (size_t j = 0; j < p.size(); ++j) {
                    if (SegmentListed(number, p[j].X, p[j].Y, p[j].X, p[j].Y))
                        continue;
                    const TShpPoint off = cornerOffset(p, j);
                    textLabel(QString::number(number), p[j].X + off.X * size * pixelX * perScale,
                              p[j].Y + off.Y * size * pixelY * perScale, style.Rotate, font.Center);
                    ++number;
                }
            }
        } else if (mode == u"Расстояния") {
            if (!measure::isPolyType(type))
                continue;
            const measure::Ellipsoid *degrees = ellipsoids.of(entry.Layer);
            for (const TShpParts &part : shape.Parts) {
                const std::vector<TShpPoint> &p = part.Points;
                for (size_t j = 1; j < p.size(); ++j) {
                    const double length = degrees ? measure::geodesicLeg(*degrees, p[j - 1], p[j]).Length
                                                  : measure::planeLength(p[j - 1], p[j]);
                    if (SegmentListed(length, p[j - 1].X, p[j - 1].Y, p[j].X, p[j].Y))
                        continue;
                    const double w = MapFunctions::DirectionAngleRad(p[j - 1].Y, p[j - 1].X, p[j].Y, p[j].X);
                    const double r = w * 180 / kPi - 90;
                    const bool upright = r <= 90 || r >= 270;
                    const double factor = upright ? 2 * size + 2 : size / 2;
                    const double x = (p[j - 1].X + p[j].X) / 2 + std::sin(w - kPi / 2) * factor * pixelX * perScale;
                    const double y = (p[j - 1].Y + p[j].Y) / 2 + std::cos(w - kPi / 2) * factor * pixelY * perScale;
                    textLabel(valueText(length, decimals), x, y, platform::roundToInt(upright ? r : r - 180),
                              font.Position);
                }
            }
        }
    }
}

bool MapDataCore::commitLabel(const mapdata::MapView &view, TSelObjects &selection, int layer,
                              const TTextRecord &style, const std::vector<TShpPoint> &points,
                              const QString &text)
{
    FNewObject.clearFigure();
    FNewObject.Kind = static_cast<Byte>(style.Kind);
    setNewFigure({TShpParts{points}});
    if (!text.isEmpty())
        FNewObject.Values.push_back(TTxtValues{QString(), text});
    FCommitStyle = &style;
    bool done = false;
    try {
        done = CommitNewObject(view, selection, layer, true, true);
    } catch (...) {
        FCommitStyle = nullptr;
        throw;
    }
    FCommitStyle = nullptr;
    FNewObject.clearFigure();
    return done;
}

// Buffer zones: the geometry, and the operations that commit the zones of the
// selected objects into a layer.

#include "mapdata/BufferZones.h"

#include "mapdata/MapDataCore.h"
#include "mapdata/MapFunctions.h"
#include "mapdata/Measurements.h"
#include "mapdata/Rings.h"

#include <QScopedValueRollback>
#include <QString>

#include <cmath>
#include <numbers>
#include <optional>
#include <stdexcept>

namespace buffer {

namespace {

constexpr double kPi = std::numbers::pi;

// Beyond this ratio of bisector distance to offset the way has turned back
// onto itself (an angle below about 1.15 degrees).
constexpr double kMitreLimit = 100;

// The most vertices a regular polygon around a point gets (more draw no
// rounder a circle).
constexpr int kMaxVertices = 9999;

TShpPoint point(double x, double y)
{
    TShpPoint p;
    p.X = x;
    p.Y = y;
    return p;
}

// The mirror of a through b.
TShpPoint mirror(const TShpPoint &a, const TShpPoint &b) { return point(2 * b.X - a.X, 2 * b.Y - a.Y); }

bool samePlace(const TShpPoint &a, const TShpPoint &b) { return a.X == b.X && a.Y == b.Y; }

} // namespace

TShpPoint offsetVertex(const TShpPoint &p, const TShpPoint &c, const TShpPoint &n, double x)
{
    const double t = MapFunctions::DirectionAngleRad(c.X, c.Y, n.X, n.Y);
    // The turn from the way N to C to the way P to C, 0 to 2 pi (pi on a
    // straight run). Taken exactly: the shared angle routine reads a segment
    // that starts at the origin as pointing along the first axis and nudges
    // axis-parallel ones, which would shift zones off their distance.
    double inner = std::atan2(c.Y - p.Y, c.X - p.X) - std::atan2(c.Y - n.Y, c.X - n.X);
    inner = std::fmod(inner, 2 * kPi);
    if (inner < 0)
        inner += 2 * kPi;
    const double half = (2 * kPi - inner) / 2;
    const double s = std::fabs(std::cos(half - kPi / 2)); // |sin(inner / 2)|
    const double d = s * kMitreLimit >= 1 ? x / s : x;
    return point(c.X + d * std::cos(t - half), c.Y + d * std::sin(t - half));
}

std::vector<TShpPoint> polygonRing(const std::vector<TShpPoint> &ring, double x)
{
    std::vector<TShpPoint> out;
    const size_t n = ring.size();
    if (n == 0)
        return out;
    const bool closed = samePlace(ring.front(), ring.back());
    out.reserve(n);
    for (size_t j = 0; j < n; ++j) {
        const TShpPoint &p = j > 0 ? ring[j - 1] : !closed ? ring[n - 1] : n < 3 ? ring[j] : ring[n - 2];
        const TShpPoint &nx = j + 1 < n ? ring[j + 1] : !closed ? ring[0] : n < 3 ? ring[j] : ring[1];
        out.push_back(offsetVertex(p, ring[j], nx, x));
    }
    return out;
}

namespace {

// How many sides of an offset ring run the way their side of the ring does,
// of how many sides (of length) the ring has.
std::pair<size_t, size_t> sidesKept(const std::vector<TShpPoint> &ring, const std::vector<TShpPoint> &offset)
{
    const size_t n = ring.size();
    if (n < 2 || offset.size() != n)
        return {0, 0};
    // The sides in order, the closing one too when the ring is left open.
    const size_t sides = samePlace(ring.front(), ring.back()) ? n - 1 : n;
    size_t kept = 0, counted = 0;
    for (size_t k = 0; k < sides; ++k) {
        const TShpPoint &a = ring[k], &b = ring[(k + 1) % n], &c = offset[k], &d = offset[(k + 1) % n];
        const double dx = b.X - a.X, dy = b.Y - a.Y;
        if (dx == 0 && dy == 0)
            continue;
        ++counted;
        if (dx * (d.X - c.X) + dy * (d.Y - c.Y) > 0)
            ++kept;
    }
    return {kept, counted};
}

} // namespace

bool turnedBackOut(const std::vector<TShpPoint> &ring, const std::vector<TShpPoint> &offset)
{
    const auto [kept, sides] = sidesKept(ring, offset);
    return sides > 0 && kept == 0;
}

bool keepsItsSides(const std::vector<TShpPoint> &ring, const std::vector<TShpPoint> &offset)
{
    const auto [kept, sides] = sidesKept(ring, offset);
    return sides > 0 && kept == sides;
}

std::vector<TShpPoint> lineBand(const std::vector<TShpPoint> &line, double x)
{
    std::vector<TShpPoint> out;
    const size_t n = line.size();
    if (n < 2)
        return out; // no direction to build a band along
    const TShpPoint before = mirror(line[1], line[0]);
    const TShpPoint after = mirror(line[n - 2], line[n - 1]);
    out.reserve(2 * n + 1);
    for (size_t j = 0; j < n; ++j)
        out.push_back(offsetVertex(j > 0 ? line[j - 1] : before, line[j], j + 1 < n ? line[j + 1] : after, x));
    for (size_t k = n; k-- > 0;)
        out.push_back(offsetVertex(k + 1 < n ? line[k + 1] : after, line[k], k > 0 ? line[k - 1] : before, x));
    out.push_back(out.front());
    return out;
}

std::vector<std::vector<TShpPoint>> pointPolygons(const std::vector<TShpPoint> &part, int n, double r)
{
    std::vector<std::vector<TShpPoint>> out;
    if (n < 3)
        return out;
    n = std::min(n, kMaxVertices);
    size_t m = part.size();
    if (m > 1 && samePlace(part.front(), part.back()))
        --m;
    for (size_t j = 0; j < m; ++j) {
        const TShpPoint &c = part[j];
        // A part of one point has no step to take a direction from.
        double t = 0;
        if (j > 0)
            t = MapFunctions::DirectionAngleRad(part[j - 1].X, part[j - 1].Y, c.X, c.Y);
        else if (part.size() > 1) {
            const TShpPoint p = mirror(part[1], part[0]);
            t = MapFunctions::DirectionAngleRad(p.X, p.Y, c.X, c.Y);
        }
        if (n == 4)
            t += kPi / 4;
        std::vector<TShpPoint> polygon;
        polygon.reserve(static_cast<size_t>(n) + 1);
        for (int k = 0; k < n; ++k) {
            const double angle = t - k * 2 * kPi / n;
            polygon.push_back(point(c.X + r * std::cos(angle), c.Y + r * std::sin(angle)));
        }
        polygon.push_back(polygon.front());
        out.push_back(std::move(polygon));
    }
    return out;
}

} // namespace buffer

// ---------------------------------------------------------------------------
// The operations

namespace {

using ZonesOf = std::function<std::vector<std::vector<TShpPoint>>(const TShpParts &)>;

// The zones of a part whose points are degrees (x longitude, y latitude) on
// the ellipsoid: the typed width is metres, so the part goes into the
// azimuthal equidistant projection about the middle of its box, where a
// distance from the middle is the geodesic's and one of a few kilometres
// elsewhere is off by far less than a millimetre, the zones are built there
// and come back in degrees. Raises std::runtime_error where the library
// refuses the projection or a point of a zone has no place on the ellipsoid
// (a width beyond half its circumference).
std::vector<std::vector<TShpPoint>> zonesInMetres(ILayerProjection &library, const QString &folder,
                                                  const measure::Ellipsoid &e, const TShpParts &part,
                                                  const ZonesOf &zonesOf)
{
    if (part.Points.empty())
        return {};
    double xMin = part.Points[0].X, xMax = xMin, yMin = part.Points[0].Y, yMax = yMin;
    for (const TShpPoint &p : part.Points) {
        xMin = std::min(xMin, p.X);
        xMax = std::max(xMax, p.X);
        yMin = std::min(yMin, p.Y);
        yMax = std::max(yMax, p.Y);
    }
    auto number = [](double v) { return QString::number(v, 'g', 17); };
    const std::unique_ptr<IProjection> local =
        library.setUp(QStringLiteral(" +proj=aeqd +lat_0=") + number((yMin + yMax) / 2) + QStringLiteral(" +lon_0=") +
                          number((xMin + xMax) / 2) + QStringLiteral(" +a=") + number(e.A) + QStringLiteral(" +f=") +
                          number(e.F) + QStringLiteral(" +units=m"),
                      folder);
    auto refuse = [] {
        throw std::runtime_error(
            QStringLiteral("Буфферная зона такой ширины не строится на эллипсоиде слоя").toStdString());
    };
    if (!local)
        refuse();
    constexpr double radiansPerDegree = std::numbers::pi / 180;
    TShpParts metres = part;
    for (TShpPoint &p : metres.Points) {
        p.X *= radiansPerDegree;
        p.Y *= radiansPerDegree;
        local->forward(p.X, p.Y);
    }
    std::vector<std::vector<TShpPoint>> zones = zonesOf(metres);
    for (std::vector<TShpPoint> &zone : zones)
        for (TShpPoint &p : zone) {
            local->inverse(p.X, p.Y);
            if (!std::isfinite(p.X) || !std::isfinite(p.Y))
                refuse();
            p.X /= radiansPerDegree;
            p.Y /= radiansPerDegree;
        }
    return zones;
}

} // namespace

void MapDataCore::commitZones(const mapdata::MapView &view, TSelObjects &selection, int layer,
                              const std::function<std::vector<std::vector<TShpPoint>>(const TShpParts &)> &zonesOf,
                              bool holes)
{
    mapdata::LayerEllipsoids degrees(*this);
    // A copy: commits change the selection.
    const std::vector<TSelObject> entries = selection.Entries;
    // The figure is emptied and the drawing flag cleared however the loop
    // ends (a commit may raise the database engine's error).
    struct Figure {
        TNewObject &o;
        explicit Figure(TNewObject &obj) : o(obj) { o.clearFigure(); o.Drawing = true; }
        ~Figure() { o.clearFigure(); o.Drawing = false; }
    } figure(FNewObject);
    // Every zone is built before the first is committed: one that cannot be
    // built in degrees leaves the layer as it was. A zone is its rings, the
    // name its refusal goes by, and why it is none (said in the sources'
    // order with the zones the judge refuses).
    struct Zone {
        std::vector<TShpParts> rings;
        QString name, none;
    };
    std::vector<Zone> built;
    for (const TSelObject &entry : entries) {
        TShpObject shape;
        if (!readSelected(view, entry, shape))
            continue;
        const QString name = QStringLiteral("зона объекта ") + QString::number(entry.Index + 1) +
                             QStringLiteral(" слоя ") + FProject.Layers[static_cast<size_t>(entry.Layer)].Name;
        const measure::Ellipsoid *ellipsoid = degrees.of(entry.Layer);
        auto zonesOfPart = [&](const TShpParts &part) {
            return ellipsoid && FProjectionLibrary
                       ? zonesInMetres(*FProjectionLibrary, FWorkDir, *ellipsoid, part, zonesOf)
                       : zonesOf(part);
        };
        if (!holes) {
            for (const TShpParts &part : shape.Parts)
                for (std::vector<TShpPoint> &zone : zonesOfPart(part))
                    if (!zone.empty())
                        built.push_back({{TShpParts{std::move(zone)}}, name, {}});
            continue;
        }
        for (const std::vector<TShpParts> &polygon : rings::polygonsOf(shape.Parts)) {
            std::vector<TShpParts> zone;
            bool none = false;
            double area = 0;   // twice the zone's, its holes' taken off
            for (size_t k = 0; k < polygon.size() && !none; ++k) {
                std::vector<std::vector<TShpPoint>> ring = zonesOfPart(polygon[k]);
                if (ring.empty() || ring.front().empty())
                    continue;
                // An outer ring offset inward by more than it is wide has
                // turned inside out: nothing of the parcel is left.
                if (k == 0 && buffer::turnedBackOut(polygon[k].Points, ring.front())) {
                    none = true;
                    continue;
                }
                // A hole narrower than twice the width is gone: its offset
                // ring has crossed over itself.
                if (k > 0 && !buffer::keepsItsSides(polygon[k].Points, ring.front()))
                    continue;
                const double a = std::fabs(measure::doubledSignedArea(ring.front()));
                area += k == 0 ? a : -a;
                zone.push_back(TShpParts{std::move(ring.front())});
            }
            // (Or its enclaves, grown, have taken all of it.)
            if (none || (!zone.empty() && area <= 0))
                built.push_back({{}, name, QStringLiteral("внутрь на такую ширину от контура не остаётся площади")});
            else if (!zone.empty())
                built.push_back({std::move(zone), name, {}});
        }
    }
    FigureRefusals refused;
    {
        // The zones of one command are one step of Отменить. A zone whose
        // outline is none (a band of a line that turns back onto itself) is
        // said with the others left out.
        const QScopedValueRollback naming(FRefusals, &refused);
        const mapdata::JournalCommand command(*this);
        for (const Zone &zone : built) {
            if (!zone.none.isEmpty()) {
                refused.Refused << zone.name + QStringLiteral(": ") + zone.none;
                continue;
            }
            FNewObject.clearFigure();
            // A zone is a polygon whatever the source and the layer.
            FNewObject.Kind = okPolygon;
            setNewFigure(zone.rings);
            refused.Name = zone.name;
            CommitNewObject(view, selection, layer, true, true);
        }
    }
    sayRefusedFigures(refused, QStringLiteral("Буфферные зоны не построены"));
}

void MapDataCore::BufferPolygons(const mapdata::MapView &view, TSelObjects &selection, int layer, double distance)
{
    // Every ring moves the same way from the polygon's area: an outer ring
    // and a hole run opposite ways round, so one signed distance grows the
    // one and shrinks the other.
    commitZones(
        view, selection, layer,
        [distance](const TShpParts &part) {
            return std::vector<std::vector<TShpPoint>>{buffer::polygonRing(part.Points, distance)};
        },
        true);
}

void MapDataCore::BufferLines(const mapdata::MapView &view, TSelObjects &selection, int layer, double distance)
{
    commitZones(view, selection, layer, [distance](const TShpParts &part) {
        return std::vector<std::vector<TShpPoint>>{buffer::lineBand(part.Points, distance)};
    });
}

void MapDataCore::BufferPoints(const mapdata::MapView &view, TSelObjects &selection, int layer, int n, double radius)
{
    commitZones(view, selection, layer,
                [n, radius](const TShpParts &part) { return buffer::pointPolygons(part.Points, n, radius); });
}

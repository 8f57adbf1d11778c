/*
 * Checks, edits, normalises and groups the rings and lines of shapefile parts. Vertex edits of a
 * ring go through cornersOf, which collapses repeats and the closing point into a list of corners;
 * the edit is made there and setRing closes the ring again. For lines the edits work on runs of
 * equal points in place. settleOutline normalises an edited outline, drops flat rings carried over
 * unchanged from before, then judges the rest through editFault, which uses ringFault,
 * ringGroupsOf and outline::validityFault. closeContentRings closes open rings of raw polygon
 * record content on saving; contentRingsClosed lets it skip decoding when nothing is open.
 */
#include "mapdata/Rings.h"

#include "mapdata/Measurements.h"
#include "mapdata/OutlineUnion.h"
#include "mapdata/ShpRecords.h"

#include <QStringList>

#include <algorithm>

namespace rings {

namespace {

// Only X and Y count, compared exactly: two points that differ by any rounding are different
// corners.
bool samePoint(const TShpPoint &a, const TShpPoint &b) { return a.X == b.X && a.Y == b.Y; }

} // namespace

bool isClosed(const std::vector<TShpPoint> &part)
{
    // A single point is never closed, so closeRing appends to it and makes a two-point part.
    return part.size() >= 2 && samePoint(part.front(), part.back());
}

bool closeRing(std::vector<TShpPoint> &part)
{
    if (part.empty() || isClosed(part))
        return false;
    part.push_back(part.front());
    return true;
}

size_t cornerCount(const std::vector<TShpPoint> &ring)
{
    // The closing point is left out, then repeats in a row are counted once. Example: A,A,B,C,A
    // gives n = 4 (A,A,B,C), so 3 corners; A,B,C,A,A gives n = 4 (A,B,C,A), so 4 corners, less the
    // repeated first: 3.
    const size_t n = isClosed(ring) ? ring.size() - 1 : ring.size();
    size_t corners = 0;
    for (size_t k = 0; k < n; ++k)
        if (k == 0 || !samePoint(ring[k], ring[k - 1]))
            ++corners;
    // A last corner that repeats the first (an open ring given closed twice).
    if (n > 1 && corners > 1 && samePoint(ring[n - 1], ring[0]))
        --corners;
    return corners;
}

QString ringFault(const std::vector<TShpPoint> &ring)
{
    if (cornerCount(ring) < MinRingCorners)
        return QStringLiteral("из менее чем трёх вершин");
    // Exactly zero: corners on one line, or a ring that doubles back on itself so its signed areas
    // cancel.
    if (measure::doubledSignedArea(ring) == 0)
        return QStringLiteral("без площади (его вершины на одной прямой)");
    return {};
}

bool partsAreRings(std::int32_t fileType, std::int32_t textKind)
{
    if (fileType == shp::stText)
        return textKind == okPolygon;
    return shp::isPolygonType(fileType);
}

bool partsAreLines(std::int32_t fileType, std::int32_t textKind)
{
    if (fileType == shp::stText)
        return textKind == okLine || textKind == okCurve;
    return shp::isLineType(fileType);
}

size_t cornerPlace(const std::vector<TShpPoint> &part, size_t place, bool ring)
{
    // Example: a closed ring of 5 points, place 4 (the closing point), gives 0; every other place
    // stands for itself.
    return ring && isClosed(part) && place + 1 == part.size() ? 0 : place;
}

std::vector<TShpPoint> cornersOf(const std::vector<TShpPoint> &part, size_t place, size_t &corner)
{
    std::vector<TShpPoint> corners;
    corners.reserve(part.size());
    corner = 0;
    for (size_t k = 0; k < part.size(); ++k) {
        // Repeats in a row are dropped. `corner` takes the index of the kept point the place falls
        // on, so a repeat maps to the corner it repeats.
        if (corners.empty() || !samePoint(part[k], corners.back()))
            corners.push_back(part[k]);
        if (k == place)
            corner = corners.size() - 1;
    }
    // The closing point, and repeats of the first corner before it, stand
    // for the first corner.
    while (corners.size() > 1 && samePoint(corners.back(), corners.front())) {
        // Example: A,B,B,C,A with place 4 first gives corners A,B,C,A and corner 3. The trailing A
        // is popped and corner becomes 0. The size check keeps at least one corner.
        if (corner == corners.size() - 1)
            corner = 0;
        corners.pop_back();
    }
    return corners;
}

namespace {

// A ring given as its corners, closed again where it has corners enough.
void setRing(std::vector<TShpPoint> &part, std::vector<TShpPoint> corners)
{
    part = std::move(corners);
    // Fewer than three corners stay open: closing them would make a ring of two corners.
    if (part.size() >= MinRingCorners)
        closeRing(part);
}

// The places [first, last] of the run of points equal to the one at
// `place` (a point stored twice in a row is one vertex).
std::pair<size_t, size_t> runOf(const std::vector<TShpPoint> &part, size_t place)
{
    size_t first = place, last = place;
    while (first > 0 && samePoint(part[first - 1], part[place]))
        --first;
    while (last + 1 < part.size() && samePoint(part[last + 1], part[place]))
        ++last;
    return {first, last};
}

} // namespace

// Of a ring, the part is rebuilt from its corners, so repeats in a row anywhere in it vanish as a
// side effect of any edit.
void moveVertex(std::vector<TShpPoint> &part, size_t place, double x, double y, bool ring)
{
    // A place past the end is ignored, as in every edit below; cornersOf relies on it.
    if (place >= part.size())
        return;
    if (ring) {
        size_t corner = 0;
        std::vector<TShpPoint> corners = cornersOf(part, place, corner);
        corners[corner].X = x;
        corners[corner].Y = y;
        setRing(part, std::move(corners));
        return;
    }
    // Every repeat in the run moves, so the run stays one vertex and no zero-length side opens.
    const auto [first, last] = runOf(part, place);
    for (size_t k = first; k <= last; ++k) {
        part[k].X = x;
        part[k].Y = y;
    }
}

void insertVertex(std::vector<TShpPoint> &part, size_t place, const TShpPoint &point, bool ring)
{
    if (place >= part.size())
        return;
    if (ring) {
        size_t corner = 0;
        std::vector<TShpPoint> corners = cornersOf(part, place, corner);
        // Before the first corner is on the closing segment.
        corners.insert(corner == 0 ? corners.end() : corners.begin() + static_cast<std::ptrdiff_t>(corner), point);
        setRing(part, std::move(corners));
        return;
    }
    // Before the first of the run, so the new point never splits a repeated vertex.
    part.insert(part.begin() + static_cast<std::ptrdiff_t>(runOf(part, place).first), point);
}

void insertVertexAfter(std::vector<TShpPoint> &part, size_t place, const TShpPoint &point, bool ring)
{
    if (place >= part.size())
        return;
    if (ring) {
        size_t corner = 0;
        std::vector<TShpPoint> corners = cornersOf(part, place, corner);
        // corner + 1 may be the end of the list, which is the closing segment; a place on the
        // closing point means corner 0, so after the first corner.
        corners.insert(corners.begin() + static_cast<std::ptrdiff_t>(corner) + 1, point);
        setRing(part, std::move(corners));
        return;
    }
    part.insert(part.begin() + static_cast<std::ptrdiff_t>(runOf(part, place).second) + 1, point);
}

bool deleteVertex(std::vector<TShpPoint> &part, size_t place, bool ring)
{
    if (place >= part.size())
        return false;
    if (ring) {
        size_t corner = 0;
        std::vector<TShpPoint> corners = cornersOf(part, place, corner);
        // Three corners are the least a ring keeps; the part is left unchanged.
        if (corners.size() <= MinRingCorners)
            return false;
        // The first corner goes with its closing point; the next corner
        // starts and closes the ring.
        corners.erase(corners.begin() + static_cast<std::ptrdiff_t>(corner));
        setRing(part, std::move(corners));
        return true;
    }
    const auto [first, last] = runOf(part, place);
    // Points are counted, not vertices: A,A,B loses two points when A goes, leaving one, so the
    // delete is refused.
    if (part.size() - (last - first + 1) < MinLinePoints)
        return false;
    part.erase(part.begin() + static_cast<std::ptrdiff_t>(first), part.begin() + static_cast<std::ptrdiff_t>(last) + 1);
    return true;
}

QString deleteRefusedText(bool ring)
{
    return ring ? QStringLiteral("Вершина не удалена: у контура полигона остаётся не менее трёх вершин.")
                : QStringLiteral("Вершина не удалена: у линии остаётся не менее двух вершин.");
}

bool normaliseRings(std::vector<TShpParts> &parts)
{
    bool changed = false;
    for (TShpParts &part : parts) {
        // A corner given twice in a row (clicked twice, dragged onto its
        // neighbour, typed twice) is one corner: no side without length.
        std::vector<TShpPoint> &p = part.Points;
        // std::unique removes only neighbours that are equal; equal points apart from each other
        // stay.
        const auto end = std::unique(p.begin(), p.end(), samePoint);
        if (end != p.end()) {
            p.erase(end, p.end());
            changed = true;
        }
        // A part left with fewer than three points stays open.
        if (p.size() >= MinRingCorners)
            changed = closeRing(p) || changed;
    }
    // orientRings may reverse rings, and only a point-by-point comparison against this copy shows
    // whether it did.
    const std::vector<TShpParts> before = parts;
    measure::orientRings(parts);
    for (size_t k = 0; k < parts.size() && !changed; ++k)
        for (size_t i = 0; i < parts[k].Points.size() && !changed; ++i)
            changed = !samePoint(parts[k].Points[i], before[k].Points[i]);
    return changed;
}

std::vector<std::vector<size_t>> ringGroupsOf(const std::vector<TShpParts> &rings)
{
    const size_t n = rings.size();
    // How many rings each ring lies in: an even number makes it an outer ring.
    std::vector<int> depth(n, 0);
    // Every ring is tested against every other, n × (n − 1) containment tests.
    std::vector<std::vector<bool>> inside(n, std::vector<bool>(n, false));
    for (size_t i = 0; i < n; ++i)
        for (size_t k = 0; k < n; ++k)
            if (k != i && measure::ringInside(rings[i].Points, rings[k].Points)) {
                inside[i][k] = true;
                ++depth[i];
            }
    std::vector<std::vector<size_t>> groups;
    std::vector<int> groupOf(n, -1);
    for (size_t i = 0; i < n; ++i)
        if (depth[i] % 2 == 0) {
            groupOf[i] = static_cast<int>(groups.size());
            groups.push_back({i});
        }
    for (size_t i = 0; i < n; ++i) {
        if (depth[i] % 2 == 0)
            continue;
        // Its outer ring: the one it lies in, one level up.
        int owner = -1;
        // The first ring containing it at one level less owns it. Example: outer 0 (depth 0), hole
        // 1 (depth 1), island 2 (depth 2, its own group), lake 3 (depth 3) goes to the group of 2.
        for (size_t k = 0; k < n && owner < 0; ++k)
            if (inside[i][k] && depth[k] == depth[i] - 1)
                owner = groupOf[k];
        // No ring one level up: the containment tests disagree, and the ring becomes a group of
        // its own.
        if (owner < 0) {
            groups.push_back({i});
            continue;
        }
        groups[static_cast<size_t>(owner)].push_back(i);
    }
    return groups;
}

std::vector<std::vector<TShpParts>> polygonsOf(const std::vector<TShpParts> &rings)
{
    std::vector<std::vector<TShpParts>> polygons;
    for (const std::vector<size_t> &group : ringGroupsOf(rings)) {
        polygons.emplace_back();
        for (size_t k : group)
            polygons.back().push_back(rings[k]);
    }
    return polygons;
}

QString faultText(const RingsFault &fault, size_t ringCount, const QString &where)
{
    QString text = QStringLiteral("контур");
    // The number only where there is more than one ring to tell apart.
    if (ringCount > 1 && fault.ring > 0)
        text += u' ' + QString::number(fault.ring);
    if (!where.isEmpty())
        text += QStringLiteral(" (") + where + u')';
    // A clause of its own ("контур 2, пересекающий контур 1") takes no blank.
    if (!fault.fault.startsWith(u','))
        text += u' ';
    return text + fault.fault;
}

RingsFault editFault(const std::vector<TShpParts> *before, const std::vector<TShpParts> &after)
{
    // Each ring's corners and area come first, numbered from 1; the first fault found is returned.
    for (size_t k = 0; k < after.size(); ++k)
        if (const QString fault = ringFault(after[k].Points); !fault.isEmpty())
            return {fault, static_cast<int>(k) + 1};
    if (!before)
        return outline::validityFault(after, ringGroupsOf(after));
    // Only the per-ring checks above apply to an outline that was invalid before the edit.
    if (!outline::validityFault(*before, ringGroupsOf(*before)).empty())
        return {}; // faulty already: the edit makes it no worse a file
    // The rings keep their roles: a hole dragged out of its outer ring is
    // no new parcel.
    return outline::validityFault(after, ringGroupsOf(before->size() == after.size() ? *before : after));
}

RingsFault settleOutline(const std::vector<TShpParts> *before, std::vector<TShpParts> &after, QString *dropped)
{
    normaliseRings(after);
    if (dropped)
        dropped->clear();
    if (!before)
        return editFault(nullptr, after);
    // Before is normalised too, so a ring the edit left alone compares equal to its stored form.
    std::vector<TShpParts> was = *before;
    normaliseRings(was);
    // A ring that is none, found as it was: dropped from both, so that the
    // edit is judged by what stays of the outline.
    QStringList gone;
    std::vector<TShpParts> kept;
    std::vector<int> origin; // of each ring kept, its number as given
    for (size_t k = 0; k < after.size(); ++k) {
        const std::vector<TShpPoint> &ring = after[k].Points;
        const QString fault = ringFault(ring);
        // The same ring: equal in size and point by point, in the same order.
        const auto same = std::find_if(was.begin(), was.end(), [&](const TShpParts &w) {
            return w.Points.size() == ring.size() && std::equal(ring.begin(), ring.end(), w.Points.begin(), samePoint);
        });
        if (fault.isEmpty() || same == was.end()) {
            kept.push_back(after[k]);
            origin.push_back(static_cast<int>(k) + 1);
            continue;
        }
        gone << QStringLiteral("контур ") + QString::number(k + 1) + u' ' + fault;
        // Each ring of before matches once, so two equal flat rings in after need two in before to
        // be dropped.
        was.erase(same);
    }
    // Nothing to drop, or every ring would go: the outline is judged whole against the
    // unnormalised before.
    if (gone.isEmpty() || kept.empty())
        return editFault(before, after);
    after = std::move(kept);
    if (dropped)
        *dropped = gone.join(QStringLiteral(", "));
    RingsFault fault = editFault(&was, after);
    // Kept rings are renumbered as given. Example: rings 1, 2, 3 with 2 dropped give origin {1,
    // 3}; a fault in kept ring 2 is reported as ring 3.
    if (fault.ring > 0 && static_cast<size_t>(fault.ring) <= origin.size())
        fault.ring = origin[static_cast<size_t>(fault.ring) - 1];
    return fault;
}

bool contentRingsClosed(QByteArrayView content)
{
    const char *d = content.data();
    const qsizetype n = content.size();
    shp::PolyRecordHead h;
    // A head that cannot be read or counts that do not fit count as no rings; closeContentRings
    // rejects the same content on its own checks.
    if (!shp::decodePolyHead(d, n, h) || h.NumParts <= 0 || h.NumPoints <= 0 ||
        !shp::countsFit(h.NumParts, h.NumPoints, shp::PolyPointSize, n - shp::PolyHeadSize))
        return true; // no rings
    // The points follow the head and one 4-byte start per part.
    const qsizetype pointsAt = shp::PolyHeadSize + 4 * qsizetype(h.NumParts);
    for (std::int32_t j = 0; j < h.NumParts; ++j) {
        const std::int32_t first = shp::getPartStart(d + shp::PolyHeadSize + 4 * j);
        const std::int32_t last =
            (j + 1 < h.NumParts ? shp::getPartStart(d + shp::PolyHeadSize + 4 * (j + 1)) : h.NumPoints) - 1;
        // A part of fewer than two points, or starts out of range or out of order, means the
        // record is decoded whole.
        if (first < 0 || last >= h.NumPoints || last <= first)
            return false; // odd starts
        if (!samePoint(shp::getPolyPoint(d + pointsAt + shp::PolyPointSize * qsizetype(first)),
                       shp::getPolyPoint(d + pointsAt + shp::PolyPointSize * qsizetype(last))))
            return false;
    }
    return true;
}

ContentCheck closeContentRings(std::int32_t fileType, QByteArray &content, bool judge)
{
    ContentCheck check;
    // Without judging, content whose rings are all closed is left as it is; with judging it is
    // always decoded so every ring is checked.
    if (!shp::isPolygonType(fileType) || (!judge && contentRingsClosed(content)))
        return check;
    const char *d = content.constData();
    const qsizetype n = content.size();
    shp::PolyRecordHead h;
    if (!shp::decodePolyHead(d, n, h) || h.NumParts <= 0 || h.NumPoints <= 0 ||
        !shp::countsFit(h.NumParts, h.NumPoints, shp::PolyPointSize, n - shp::PolyHeadSize))
        return check; // no rings: nothing to close
    std::vector<std::int32_t> starts(static_cast<size_t>(h.NumParts));
    for (std::int32_t j = 0; j < h.NumParts; ++j)
        starts[static_cast<size_t>(j)] = shp::getPartStart(d + shp::PolyHeadSize + 4 * j);
    const qsizetype pointsAt = shp::PolyHeadSize + 4 * qsizetype(h.NumParts);
    std::vector<TShpPoint> points(static_cast<size_t>(h.NumPoints));
    for (std::int32_t k = 0; k < h.NumPoints; ++k)
        points[static_cast<size_t>(k)] = shp::getPolyPoint(d + pointsAt + shp::PolyPointSize * qsizetype(k));
    TShpObject shape;
    // The offset given is the end of the XY point block.
    shp::decodeMeasures(fileType, d, n, pointsAt + shp::PolyPointSize * qsizetype(h.NumPoints), points, shape.HasM);
    shp::splitIntoParts(starts, std::move(points), shape.Parts);
    for (size_t k = 0; k < shape.Parts.size(); ++k) {
        std::vector<TShpPoint> &ring = shape.Parts[k].Points;
        // With judge, the first ring at fault stops everything: changed is reset and the content
        // is not rewritten, although earlier rings may have been closed in the decoded copy.
        if (const QString fault = judge ? ringFault(ring) : QString(); !fault.isEmpty()) {
            check.fault = fault;
            check.ring = static_cast<int>(k) + 1;
            check.changed = false;
            return check;
        }
        check.changed = closeRing(ring) || check.changed;
    }
    // Nothing was open: the stored bytes stay as read.
    if (!check.changed)
        return check;
    // The box is copied from the head unchanged: a closing point repeats a corner already inside
    // it.
    shape.ShapeType = h.ShapeType;
    shape.XMin = h.XMin;
    shape.YMin = h.YMin;
    shape.XMax = h.XMax;
    shape.YMax = h.YMax;
    content = shp::encodeObjectContent(fileType, shape, TTextRecord{});
    return check;
}

} // namespace rings

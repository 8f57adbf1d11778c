// Rings of polygons as the format keeps them: the vertex edits keep a ring
// closed whichever of its points they touch (its first corner is stored
// twice), refuse to take a ring below three corners or a line below two
// points; the rings of a record on its way to a file are closed or judged;
// polygons are grouped by their outer rings; the union of touching outlines
// is one outline.

#include "mapdata/OutlineUnion.h"
#include "mapdata/Rings.h"
#include "mapdata/ShpRecords.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

std::vector<TShpPoint> pts(const std::vector<std::pair<double, double>> &xy)
{
    std::vector<TShpPoint> out;
    for (const auto &[x, y] : xy) {
        TShpPoint p;
        p.X = x;
        p.Y = y;
        out.push_back(p);
    }
    return out;
}
std::vector<TShpPoint> pts(std::initializer_list<std::pair<double, double>> xy)
{
    return pts(std::vector<std::pair<double, double>>(xy));
}

std::vector<std::pair<double, double>> xyOf(const std::vector<TShpPoint> &points)
{
    std::vector<std::pair<double, double>> out;
    for (const TShpPoint &p : points)
        out.emplace_back(p.X, p.Y);
    return out;
}

using XY = std::vector<std::pair<double, double>>;

// A clockwise square A(0,0) B(0,10) C(10,10) D(10,0), closed at A.
const XY Square = {{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}};

double area(const std::vector<TShpPoint> &ring)
{
    double s = 0;
    for (size_t k = 0; k + 1 < ring.size(); ++k)
        s += ring[k].X * ring[k + 1].Y - ring[k + 1].X * ring[k].Y;
    return s / 2;
}

// Rings given by their points, as the parts of one object.
using Rings = std::vector<std::vector<std::pair<double, double>>>;
std::vector<TShpParts> partsOfRings(const Rings &rings)
{
    std::vector<TShpParts> out;
    for (const auto &ring : rings)
        out.push_back(TShpParts{pts(ring)});
    return out;
}

} // namespace

TEST(RingsTest, MovingAnyPointOfARingMovesTheCornerItStandsFor)
{
    struct Case {
        const char *what;
        size_t place;
        XY expected;
    } cases[] = {
        {"the first corner moves its closing point too", 0, {{-3, -4}, {0, 10}, {10, 10}, {10, 0}, {-3, -4}}},
        {"the closing point is the first corner", 4, {{-3, -4}, {0, 10}, {10, 10}, {10, 0}, {-3, -4}}},
        {"a middle corner alone", 2, {{0, 0}, {0, 10}, {-3, -4}, {10, 0}, {0, 0}}},
        {"the last corner before the closing point", 3, {{0, 0}, {0, 10}, {10, 10}, {-3, -4}, {0, 0}}},
    };
    for (const Case &c : cases) {
        std::vector<TShpPoint> ring = pts({{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}});
        rings::moveVertex(ring, c.place, -3, -4, true);
        EXPECT_EQ(xyOf(ring), c.expected) << c.what;
        EXPECT_TRUE(rings::isClosed(ring)) << c.what;
    }
    // A line's first point is a point of its own.
    std::vector<TShpPoint> line = pts({{0, 0}, {0, 10}, {0, 0}});
    rings::moveVertex(line, 0, 5, 5, false);
    EXPECT_EQ(xyOf(line), (XY{{5, 5}, {0, 10}, {0, 0}}));
}

TEST(RingsTest, DeletingACornerKeepsTheRingClosedAndThreeCorners)
{
    struct Case {
        const char *what;
        size_t place;
        XY expected;
    } cases[] = {
        // The triangle B C D, closed at B.
        {"the first corner goes with its closing point", 0, {{0, 10}, {10, 10}, {10, 0}, {0, 10}}},
        {"so does the closing point", 4, {{0, 10}, {10, 10}, {10, 0}, {0, 10}}},
        {"a middle corner", 2, {{0, 0}, {0, 10}, {10, 0}, {0, 0}}},
        {"the last corner", 3, {{0, 0}, {0, 10}, {10, 10}, {0, 0}}},
    };
    for (const Case &c : cases) {
        std::vector<TShpPoint> ring = pts({{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}});
        ASSERT_TRUE(rings::deleteVertex(ring, c.place, true)) << c.what;
        EXPECT_EQ(xyOf(ring), c.expected) << c.what;
    }
    // Three corners stay three; a line keeps two points.
    std::vector<TShpPoint> triangle = pts({{0, 10}, {10, 10}, {10, 0}, {0, 10}});
    for (size_t place : {0u, 1u, 3u})
        EXPECT_FALSE(rings::deleteVertex(triangle, place, true)) << place;
    EXPECT_EQ(xyOf(triangle), (XY{{0, 10}, {10, 10}, {10, 0}, {0, 10}}));
    std::vector<TShpPoint> line = pts({{0, 0}, {5, 5}});
    EXPECT_FALSE(rings::deleteVertex(line, 0, false));
    EXPECT_EQ(line.size(), 2u);
    EXPECT_FALSE(rings::deleteRefusedText(true).isEmpty());
}

TEST(RingsTest, InsertingBeforeTheFirstPointOfARingGoesOnItsClosingSegment)
{
    const TShpPoint n = pts({{5, -1}}).front();
    std::vector<TShpPoint> ring = pts({{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}});
    rings::insertVertex(ring, 0, n, true);
    EXPECT_EQ(xyOf(ring), (XY{{0, 0}, {0, 10}, {10, 10}, {10, 0}, {5, -1}, {0, 0}}));
    // A vertex dragged out of the closing point follows the first corner.
    ring = pts({{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}});
    rings::insertVertexAfter(ring, 4, n, true);
    EXPECT_EQ(xyOf(ring), (XY{{0, 0}, {5, -1}, {0, 10}, {10, 10}, {10, 0}, {0, 0}}));
    // A polygon's open part is closed before it is edited.
    ring = pts({{0, 0}, {0, 10}, {10, 10}, {10, 0}});
    rings::moveVertex(ring, 0, 1, 1, true);
    EXPECT_EQ(xyOf(ring), (XY{{1, 1}, {0, 10}, {10, 10}, {10, 0}, {1, 1}}));
}

// A corner stored twice in a row (CAD and GPS exports leave them) is one
// vertex for every tool, whichever copy is pressed: a drag leaves no notch,
// a delete takes the corner away.
TEST(RingsTest, ACornerStoredTwiceIsOneVertex)
{
    enum class Tool { Move, Delete, Insert, After };
    // The square of A(0,0) B(0,40) C(40,40) D(40,0) with its first corner
    // stored twice, and with C stored twice; a line through B twice.
    const XY firstTwice = {{0, 0}, {0, 0}, {0, 40}, {40, 40}, {40, 0}, {0, 0}};
    const XY cTwice = {{0, 0}, {0, 40}, {40, 40}, {40, 40}, {40, 0}, {0, 0}};
    const XY line = {{0, 0}, {0, 40}, {0, 40}, {40, 40}};
    // A vertex moved goes to `to`; one inserted is n.
    const TShpPoint n = pts({{20, 50}}).front();
    struct Case {
        const char *what;
        XY part;
        bool ring;
        Tool tool;
        std::vector<size_t> places;   // each copy of the corner
        XY expected;
        std::pair<double, double> to = {};
    };
    const Case cases[] = {
        {"the first corner moved", firstTwice, true, Tool::Move, {0, 1, 5},
         {{-5, -5}, {0, 40}, {40, 40}, {40, 0}, {-5, -5}}, {-5, -5}},
        {"C moved", cTwice, true, Tool::Move, {2, 3}, {{0, 0}, {0, 40}, {45, 45}, {40, 0}, {0, 0}}, {45, 45}},
        {"C deleted: the triangle", cTwice, true, Tool::Delete, {2, 3}, {{0, 0}, {0, 40}, {40, 0}, {0, 0}}},
        {"the first corner deleted", firstTwice, true, Tool::Delete, {0, 1, 5}, {{0, 40}, {40, 40}, {40, 0}, {0, 40}}},
        {"a vertex before C", cTwice, true, Tool::Insert, {2, 3}, {{0, 0}, {0, 40}, {20, 50}, {40, 40}, {40, 0}, {0, 0}}},
        {"a vertex after C", cTwice, true, Tool::After, {2, 3}, {{0, 0}, {0, 40}, {40, 40}, {20, 50}, {40, 0}, {0, 0}}},
        {"a line's vertex moved", line, false, Tool::Move, {1, 2}, {{0, 0}, {5, 45}, {5, 45}, {40, 40}}, {5, 45}},
        {"a line's vertex deleted", line, false, Tool::Delete, {1, 2}, {{0, 0}, {40, 40}}},
        {"a line's vertex dragged out after", line, false, Tool::After, {1, 2},
         {{0, 0}, {0, 40}, {0, 40}, {20, 50}, {40, 40}}},
        {"a line's vertex inserted before", line, false, Tool::Insert, {1, 2},
         {{0, 0}, {20, 50}, {0, 40}, {0, 40}, {40, 40}}},
    };
    for (const Case &c : cases)
        for (size_t place : c.places) {
            SCOPED_TRACE(testing::Message() << c.what << " at " << place);
            std::vector<TShpPoint> part = pts(c.part);
            switch (c.tool) {
            case Tool::Move: rings::moveVertex(part, place, c.to.first, c.to.second, c.ring); break;
            case Tool::Delete: ASSERT_TRUE(rings::deleteVertex(part, place, c.ring)); break;
            case Tool::Insert: rings::insertVertex(part, place, n, c.ring); break;
            case Tool::After: rings::insertVertexAfter(part, place, n, c.ring); break;
            }
            EXPECT_EQ(xyOf(part), c.expected);
        }
}

TEST(RingsTest, RingsAreClosedAndTurnedAsTheFormatKeepsThem)
{
    // An outer ring given counter-clockwise and open, its hole clockwise.
    std::vector<TShpParts> parts{TShpParts{pts({{0, 0}, {40, 0}, {40, 40}, {0, 40}})},
                                 TShpParts{pts({{10, 10}, {10, 30}, {30, 30}, {30, 10}, {10, 10}})}};
    EXPECT_TRUE(rings::normaliseRings(parts));
    EXPECT_TRUE(rings::isClosed(parts[0].Points));
    EXPECT_LT(area(parts[0].Points), 0); // clockwise
    EXPECT_GT(area(parts[1].Points), 0); // counter-clockwise
    EXPECT_EQ(parts[0].Points.front().X, 0);
    EXPECT_FALSE(rings::normaliseRings(parts)); // as kept already
}

TEST(RingsTest, PolygonsAreTheirOuterRingsWithTheHolesInThem)
{
    // Two squares apart, the first with a hole; the hole comes first.
    const std::vector<TShpParts> given{TShpParts{pts({{10, 10}, {30, 10}, {30, 30}, {10, 30}, {10, 10}})},
                                       TShpParts{pts({{0, 0}, {0, 40}, {40, 40}, {40, 0}, {0, 0}})},
                                       TShpParts{pts({{100, 0}, {100, 10}, {110, 10}, {110, 0}, {100, 0}})}};
    const auto polygons = rings::polygonsOf(given);
    ASSERT_EQ(polygons.size(), 2u);
    ASSERT_EQ(polygons[0].size(), 2u);
    EXPECT_EQ(polygons[0][0].Points.front().X, 0);   // the outer ring
    EXPECT_EQ(polygons[0][1].Points.front().X, 10);  // its hole
    EXPECT_EQ(polygons[1].size(), 1u);
}

TEST(RingsTest, TheUnionOfTouchingParcelsIsOneOutlineAndPartsApartStayParts)
{
    // Two parcels sharing the edge (10,0)-(10,10), and a third one apart.
    const std::vector<TShpParts> a{TShpParts{pts({{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}})}};
    const std::vector<TShpParts> b{TShpParts{pts({{10, 0}, {10, 10}, {25, 10}, {25, 0}, {10, 0}})}};
    const std::vector<TShpParts> c{TShpParts{pts({{50, 0}, {50, 5}, {55, 5}, {55, 0}, {50, 0}})}};
    std::vector<TShpParts> merged;
    QString error;
    ASSERT_TRUE(outline::unionOf({a, b}, merged, error)) << error.toStdString();
    ASSERT_EQ(merged.size(), 1u);
    EXPECT_TRUE(rings::isClosed(merged[0].Points));
    EXPECT_DOUBLE_EQ(area(merged[0].Points), -250); // clockwise, 10 x 10 + 15 x 10
    // The shared corners are kept exactly; nothing else appears.
    for (const TShpPoint &p : merged[0].Points)
        EXPECT_TRUE((p.X == 0 || p.X == 10 || p.X == 25) && (p.Y == 0 || p.Y == 10)) << p.X << " " << p.Y;

    ASSERT_TRUE(outline::unionOf({a, c}, merged, error));
    EXPECT_EQ(merged.size(), 2u);
    // A parcel with an enclave keeps it as a hole.
    const std::vector<TShpParts> holed{TShpParts{pts({{0, 0}, {0, 40}, {40, 40}, {40, 0}, {0, 0}})},
                                       TShpParts{pts({{10, 10}, {30, 10}, {30, 30}, {10, 30}, {10, 10}})}};
    const std::vector<TShpParts> beside{TShpParts{pts({{40, 0}, {40, 40}, {60, 40}, {60, 0}, {40, 0}})}};
    ASSERT_TRUE(outline::unionOf({holed, beside}, merged, error));
    ASSERT_EQ(merged.size(), 2u);
    EXPECT_DOUBLE_EQ(std::fabs(area(merged[0].Points)) - std::fabs(area(merged[1].Points)), 2400 - 400);
    EXPECT_GT(area(merged[1].Points), 0); // the hole counter-clockwise
}

// The record content of a polygon file: type 5 at 0, the box at 4, the part
// and point counts at 36 and 40, the part starts from 44, then the points.
TEST(RingsTest, AContentOnItsWayToAFileHasItsOpenRingsClosedOrIsJudged)
{
    auto content = [](const std::vector<std::vector<std::pair<double, double>>> &parts) {
        int points = 0;
        for (const auto &p : parts)
            points += static_cast<int>(p.size());
        QByteArray b(44 + 4 * static_cast<int>(parts.size()) + 16 * points, '\0');
        shp::setLE32(b.data(), 5);
        shp::setLEDouble(b.data() + 4, 0);
        shp::setLEDouble(b.data() + 12, 0);
        shp::setLEDouble(b.data() + 20, 10);
        shp::setLEDouble(b.data() + 28, 10);
        shp::setLE32(b.data() + 36, static_cast<std::int32_t>(parts.size()));
        shp::setLE32(b.data() + 40, points);
        int at = 44 + 4 * static_cast<int>(parts.size()), start = 0;
        for (size_t j = 0; j < parts.size(); ++j) {
            shp::setLE32(b.data() + 44 + 4 * static_cast<int>(j), start);
            for (const auto &[x, y] : parts[j]) {
                shp::setLEDouble(b.data() + at, x);
                shp::setLEDouble(b.data() + at + 8, y);
                at += 16;
            }
            start += static_cast<int>(parts[j].size());
        }
        return b;
    };
    // Closed already: unchanged, judged or not.
    QByteArray closed = content({{{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}}});
    const QByteArray before = closed;
    EXPECT_FALSE(rings::closeContentRings(5, closed, false).changed);
    EXPECT_TRUE(rings::closeContentRings(5, closed, true).fault.isEmpty());
    EXPECT_EQ(closed, before);
    // Open: closed, the counts and the points after it right.
    QByteArray open = content({{{0, 0}, {0, 10}, {10, 10}, {10, 0}}});
    EXPECT_TRUE(rings::closeContentRings(5, open, false).changed);
    EXPECT_EQ(open, content({{{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}}}));
    // Two corners, or three on one line: judged faulty (ring 2 named), the
    // content as it was; not judged, it passes closed.
    for (const auto &bad : std::vector<std::vector<std::pair<double, double>>>{
             {{0, 0}, {10, 0}, {0, 0}}, {{0, 0}, {5, 0}, {10, 0}, {0, 0}}}) {
        QByteArray c = content({{{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}}, bad});
        const QByteArray kept = c;
        const rings::ContentCheck check = rings::closeContentRings(5, c, true);
        EXPECT_FALSE(check.fault.isEmpty());
        EXPECT_EQ(check.ring, 2);
        EXPECT_EQ(c, kept);
        EXPECT_TRUE(rings::closeContentRings(5, c, false).fault.isEmpty());
    }
    // Lines pass as they are.
    QByteArray line = content({{{0, 0}, {0, 10}}});
    EXPECT_FALSE(rings::closeContentRings(3, line, true).changed);
}

// An edit that leaves a polygon as another GIS would refuse it is judged
// with the ring at fault; one of an outline that was faulty before is
// judged by its corners and area only, so that a file another program wrote
// stays editable.
TEST(RingsTest, AnEditThatLeavesAnInvalidOutlineIsJudgedWithTheRingAtFault)
{
    const Rings square = {{{0, 0}, {0, 40}, {40, 40}, {40, 0}, {0, 0}}};
    const Rings enclave = {square[0], {{10, 10}, {30, 10}, {30, 30}, {10, 30}, {10, 10}}};
    const Rings twoParts = {square[0], {{50, 0}, {50, 10}, {60, 10}, {60, 0}, {50, 0}}};
    struct Case {
        const char *what;
        Rings before, after;
        const char *said; // after "контур", empty: stored
    };
    const std::vector<Case> cases = {
        {"a corner moved inward", square, {{{0, 0}, {5, 35}, {40, 40}, {40, 0}, {0, 0}}}, ""},
        {"a corner dragged across the opposite side", square,
         {{{0, 0}, {0, 40}, {40, 40}, {-10, 20}, {0, 0}}}, "контур с самопересечением"},
        {"the first corner dragged across", square, {{{50, 20}, {0, 40}, {40, 40}, {40, 0}, {50, 20}}},
         "контур с самопересечением"},
        {"a hole dragged out of its outer ring", enclave,
         {square[0], {{10, 10}, {30, 10}, {50, 30}, {10, 30}, {10, 10}}},
         "контур 2 — дырка, выходящая за свой внешний контур 1"},
        {"a hole moved wholly outside", enclave,
         {square[0], {{110, 10}, {130, 10}, {130, 30}, {110, 30}, {110, 10}}},
         "контур 2 — дырка, выходящая за свой внешний контур 1"},
        {"the outer ring dragged across the hole", enclave,
         {{{0, 0}, {0, 40}, {20, 20}, {40, 0}, {0, 0}}, enclave[1]},
         "контур 2 — дырка, выходящая за свой внешний контур 1"},
        {"a hole's corner moved inside it", enclave, {square[0], {{10, 10}, {30, 10}, {25, 25}, {10, 30}, {10, 10}}}, ""},
        {"a part dragged over the other", twoParts,
         {square[0], {{30, 0}, {50, 10}, {60, 10}, {60, 0}, {30, 0}}}, "контур 2, пересекающий контур 1"},
        {"a corner onto its neighbour", square, {{{0, 0}, {0, 0}, {40, 40}, {0, 0}}},
         "контур из менее чем трёх вершин"},
        {"a ring crossing itself before is edited on", {{{0, 0}, {40, 40}, {40, 0}, {0, 30}, {0, 0}}},
         {{{0, 0}, {40, 40}, {45, 0}, {0, 30}, {0, 0}}}, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<TShpParts> before = partsOfRings(c.before), after = partsOfRings(c.after);
        const rings::RingsFault fault = rings::editFault(&before, after);
        EXPECT_EQ(fault.empty() ? QString() : rings::faultText(fault, after.size()), QString::fromUtf8(c.said));
    }
    // A new outline is judged whole: a bow-tie, a second ring across the
    // first (a hole out of its ring, as GEOS groups them), parts apart that
    // share a side; a square with an enclave and parts apart are stored.
    const struct {
        Rings rings;
        const char *said;
    } fresh[] = {
        {{{{0, 0}, {40, 40}, {40, 0}, {0, 30}, {0, 0}}}, "контур с самопересечением"},
        {{square[0], {{30, 10}, {50, 10}, {50, 30}, {30, 30}, {30, 10}}},
         "контур 2 — дырка, выходящая за свой внешний контур 1"},
        {{square[0], {{40, 0}, {40, 40}, {60, 40}, {60, 0}, {40, 0}}}, "контур 2, пересекающий контур 1"},
        {enclave, ""},
        {twoParts, ""},
    };
    for (const auto &c : fresh) {
        SCOPED_TRACE(c.said);
        const std::vector<TShpParts> after = partsOfRings(c.rings);
        const rings::RingsFault fault = rings::editFault(nullptr, after);
        EXPECT_EQ(fault.empty() ? QString() : rings::faultText(fault, after.size()), QString::fromUtf8(c.said));
    }
}

// An outline another program left with a ring that is none (a flat hole, a
// ring of two corners) is edited on: the ring, left as it was, is dropped
// and said, and the edit judged by what stays; an edit that makes such a ring
// is refused.
TEST(RingsTest, ARingThatWasNoneIsDroppedByAnEditThatLeavesIt)
{
    const std::vector<std::pair<double, double>> outer = {{0, 0}, {0, 40}, {40, 40}, {40, 0}, {0, 0}};
    const std::vector<std::pair<double, double>> flat = {{10, 10}, {20, 20}, {30, 30}, {10, 10}};
    struct Case {
        const char *what;
        Rings before, after;
        size_t rings;        // stored
        const char *dropped;
        const char *said;    // after "контур"
    } cases[] = {
        {"a corner of the outer ring moved", {outer, flat}, {{{0, 0}, {0, 40}, {45, 45}, {40, 0}, {0, 0}}, flat}, 1,
         "контур 2 без площади (его вершины на одной прямой)", ""},
        {"the flat hole first", {flat, outer}, {flat, {{0, 0}, {0, 40}, {45, 45}, {40, 0}, {0, 0}}}, 1,
         "контур 1 без площади (его вершины на одной прямой)", ""},
        {"the outer ring dragged across itself beside it", {outer, flat},
         {{{0, 0}, {0, 40}, {40, 40}, {-10, 20}, {0, 0}}, flat}, 1,
         "контур 2 без площади (его вершины на одной прямой)", "контур с самопересечением"},
        {"a hole dragged flat", {outer, {{10, 10}, {30, 10}, {20, 30}, {10, 10}}},
         {outer, {{10, 10}, {30, 10}, {20, 10}, {10, 10}}}, 2, "", "контур 2 без площади (его вершины на одной прямой)"},
        {"a ring alone is never dropped", {flat}, {flat}, 1, "", "контур без площади (его вершины на одной прямой)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<TShpParts> before = partsOfRings(c.before);
        std::vector<TShpParts> after = partsOfRings(c.after);
        QString dropped;
        const rings::RingsFault fault = rings::settleOutline(&before, after, &dropped);
        EXPECT_EQ(after.size(), c.rings);
        EXPECT_EQ(dropped, QString::fromUtf8(c.dropped));
        EXPECT_EQ(fault.empty() ? QString() : rings::faultText(fault, after.size()), QString::fromUtf8(c.said));
    }
}

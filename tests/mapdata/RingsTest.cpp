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

std::vector<TShpPoint> pts(std::initializer_list<std::pair<double, double>> xy)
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

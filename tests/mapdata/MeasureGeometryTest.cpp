// Measuring parts and building zones, on points alone (no files).

#include "mapdata/BufferZones.h"
#include "mapdata/Measurements.h"
#include "platform/Environment.h"
#include "platform/NumberFormat.h"

#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using XY = std::vector<std::pair<double, double>>;

TShpParts part(const XY &points)
{
    TShpParts p;
    for (const auto &[x, y] : points) {
        TShpPoint q;
        q.X = x;
        q.Y = y;
        p.Points.push_back(q);
    }
    return p;
}

void expectPoints(const std::vector<TShpPoint> &got, const XY &want, const char *what)
{
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t k = 0; k < want.size(); ++k) {
        EXPECT_NEAR(got[k].X, want[k].first, 1e-3) << what << " point " << k;
        EXPECT_NEAR(got[k].Y, want[k].second, 1e-3) << what << " point " << k;
    }
}

} // namespace

TEST(Measure, AreasLengthsAndBoxesOfParts)
{
    const XY square = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
    const XY far = {{100, 200}, {110, 200}, {110, 210}, {100, 210}, {100, 200}};   // 10 x 10
    const XY holeCw = {{102, 202}, {102, 204}, {104, 204}, {104, 202}, {102, 202}};  // 2 x 2, opposite way
    struct Case {
        const char *what;
        std::vector<XY> parts;
        double area, length, minX, minY, maxX, maxY;
    };
    const Case cases[] = {
        {"unit square from the origin", {square}, 1, 4, 0, 0, 1, 1},
        {"clockwise square", {{{0, 0}, {0, 1}, {1, 1}, {1, 0}, {0, 0}}}, 1, 4, 0, 0, 1, 1},
        {"far square", {far}, 100, 40, 100, 200, 110, 210},
        {"square with a hole", {far, holeCw}, 96, 48, 100, 200, 110, 210},
        // An open ring has no closing step, but is measured as closed, wherever
        // it lies (as on the ellipsoid).
        {"open ring", {{{1, 1}, {3, 1}, {3, 2}, {1, 2}}}, 2, 5, 1, 1, 3, 2},
        {"open triangle far away", {{{5399927.35, 1299800}, {5399931.35, 1299800}, {5399931.35, 1299803}}}, 6, 7,
         5399927.35, 1299800, 5399931.35, 1299803},
        {"two rings in one part, the step between not counted",
         {{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}, {5, 5}, {7, 5}, {7, 7}, {5, 7}, {5, 5}}}, 5, 12, 0, 0, 7, 7},
        {"a ring starting at the origin after another", {{{5, 5}, {6, 5}, {6, 6}, {5, 5}, {0, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}}},
         4.5, 8 + 2 + std::sqrt(2.0), 0, 0, 6, 6},
        {"a line (its area is not used)", {{{0, 0}, {3, 4}, {3, 10}}}, 9, 11, 0, 0, 3, 10},
        {"a point", {{{7, 8}}}, 0, 0, 7, 8, 7, 8},
        {"nothing", {}, 0, 0, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        std::vector<TShpParts> parts;
        for (const XY &p : c.parts)
            parts.push_back(part(p));
        const TMeasureResult m = measure::measureParts(parts);
        EXPECT_NEAR(m.Area, c.area, 1e-9) << c.what;
        EXPECT_NEAR(m.Length, c.length, 1e-9) << c.what;
        EXPECT_EQ(m.MinX, c.minX) << c.what;
        EXPECT_EQ(m.MinY, c.minY) << c.what;
        EXPECT_EQ(m.MaxX, c.maxX) << c.what;
        EXPECT_EQ(m.MaxY, c.maxY) << c.what;
    }
}

// Rings of 3 to 5 corners at coordinates of millions of metres given to the
// centimetre, each area a half of the last decimal shown (of the m² with two
// decimals or of the hectares with four), against Python's decimal
// arithmetic on the coordinates' figures: as the statistics and the captions
// show the area, a half goes up. In binary, 224 of 20,000 such areas came out
// a hair below the half (8.6349999999999945 for 8.635 m²) and one unit low.
TEST(Measure, AreasAtSurveyCoordinatesRoundAsDecimalArithmeticDoes)
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        GTEST_SKIP() << "python3 is not installed";
    QProcess p;
    p.start(python, {QStringLiteral("-c"), QStringLiteral(R"(
import random
from decimal import Decimal as D, ROUND_HALF_UP
random.seed(120)
n = 0
while n < 1500:
    x0, y0 = random.randint(539990000, 540010000), random.randint(129990000, 130010000)
    pts = [(x0, y0)] + [(x0 + random.randint(-3000, 3000), y0 + random.randint(-3000, 3000))
                        for _ in range(random.choice([2, 3, 4]))]
    doubled = sum(a[0] * b[1] - b[0] * a[1] for a, b in zip(pts, pts[1:] + pts[:1]))
    area = D(abs(doubled)) / 2 / 10000
    if (area * 10) % 1 != 0 and (area * 1000) % 10 != 5:
        continue
    if (area * 10) % 1 == 0 and (area * 10) % 10 != 5:
        continue
    n += 1
    print(' '.join('%s %s' % (D(x) / 100, D(y) / 100) for x, y in pts + pts[:1]), '|',
          (area / 10000).quantize(D('0.0001'), ROUND_HALF_UP), area.quantize(D('0.01'), ROUND_HALF_UP))
)")});
    ASSERT_TRUE(p.waitForFinished(120000) && p.exitCode() == 0) << p.readAllStandardError().toStdString();
    const QStringList lines = QString::fromLatin1(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 1500);
    const platform::ScopedService<platform::DecimalSeparator> point(u'.');
    int wrong = 0;
    for (const QString &line : lines) {
        const QStringList halves = line.split(u'|');
        const QStringList c = halves[0].split(u' ', Qt::SkipEmptyParts);
        const QStringList want = halves[1].split(u' ', Qt::SkipEmptyParts);
        TShpParts ring;
        for (qsizetype i = 0; i + 1 < c.size(); i += 2)
            ring.Points.push_back({c[i].toDouble(), c[i + 1].toDouble()});
        const double area = measure::measureParts({ring}).Area;
        const QString shown[] = {platform::formatNumber(QStringLiteral("0.0000"), area / 10000),
                                 platform::formatNumber(QStringLiteral("0.00"), area),
                                 platform::floatToStrF(std::fabs(measure::planeRingArea(ring.Points)),
                                                       platform::FloatForm::Fixed, 15, 2)};
        if (shown[0] != want[0] || shown[1] != want[1] || shown[2] != want[1]) {
            ADD_FAILURE() << line.toStdString() << ": " << shown[0].toStdString() << " " << shown[1].toStdString()
                          << " " << shown[2].toStdString();
            if (++wrong == 5)
                break;
        }
    }
}

TEST(BufferZones, RingsBandsAndPolygons)
{
    const XY square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};   // counter-clockwise
    // To the right of a counter-clockwise ring is outside; the closed source
    // gives a closed ring, each vertex on the diagonal of its source vertex.
    expectPoints(buffer::polygonRing(part(square).Points, 1), {{-1, -1}, {11, -1}, {11, 11}, {-1, 11}, {-1, -1}},
                 "square outward");
    expectPoints(buffer::polygonRing(part(square).Points, -1), {{1, 1}, {9, 1}, {9, 9}, {1, 9}, {1, 1}},
                 "square inward");
    // An open ring is taken as closed: the first and last points are neighbours.
    expectPoints(buffer::polygonRing(part({{0, 0}, {10, 0}, {10, 10}, {0, 10}}).Points, 1),
                 {{-1, -1}, {11, -1}, {11, 11}, {-1, 11}}, "open square");

    // A band with square ends flush with the line's ends.
    expectPoints(buffer::lineBand(part({{0, 0}, {10, 0}}).Points, 1), {{0, -1}, {10, -1}, {10, 1}, {0, 1}, {0, -1}},
                 "band right");
    expectPoints(buffer::lineBand(part({{0, 0}, {10, 0}}).Points, -1), {{0, 1}, {10, 1}, {10, -1}, {0, -1}, {0, 1}},
                 "band left");
    expectPoints(buffer::lineBand(part({{0, 0}, {10, 0}, {10, 10}}).Points, 1),
                 {{0, -1}, {11, -1}, {11, 10}, {9, 10}, {9, 1}, {0, 1}, {0, -1}}, "bent band");

    // Four vertices: the pi/4 turn makes an axis-aligned square.
    const double h = std::sqrt(0.5) * 2;
    const auto squares = buffer::pointPolygons(part({{5, 5}}).Points, 4, 2);
    ASSERT_EQ(squares.size(), 1u);
    expectPoints(squares[0], {{5 + h, 5 + h}, {5 + h, 5 - h}, {5 - h, 5 - h}, {5 - h, 5 + h}, {5 + h, 5 + h}},
                 "square around a point");
    // Each point of a part gets its own polygon; a closing point none.
    const auto hexagons = buffer::pointPolygons(part({{0, 0}, {10, 0}, {0, 0}}).Points, 6, 1);
    ASSERT_EQ(hexagons.size(), 2u);
    expectPoints(hexagons[1], {{11, 0}, {10.5, -0.866025}, {9.5, -0.866025}, {9, 0}, {9.5, 0.866025},
                               {10.5, 0.866025}, {11, 0}}, "hexagon");
    EXPECT_TRUE(buffer::pointPolygons(part({{0, 0}}).Points, 2, 1).empty());
}

TEST(BufferZones, DegenerateSourcesGiveFiniteZones)
{
    auto finite = [](const std::vector<TShpPoint> &points, double limit) {
        for (const TShpPoint &p : points)
            if (!std::isfinite(p.X) || !std::isfinite(p.Y) || std::fabs(p.X) > limit || std::fabs(p.Y) > limit)
                return false;
        return true;
    };
    // A line that turns back onto itself: the turning vertex is offset by the
    // distance, not to infinity.
    const auto turnBack = buffer::lineBand(part({{0, 0}, {10, 0}, {0, 0}}).Points, 1);
    ASSERT_EQ(turnBack.size(), 7u);
    EXPECT_TRUE(finite(turnBack, 12));
    EXPECT_NEAR(std::hypot(turnBack[1].X - 10, turnBack[1].Y), 1, 1e-9);
    const auto spike = buffer::polygonRing(part({{0, 0}, {10, 0}, {20, 0}, {10, 0}, {0, 0}}).Points, 2);
    EXPECT_TRUE(finite(spike, 23));
    // Sharp but not turned back: the bisector distance stays.
    const auto sharp = buffer::lineBand(part({{0, 0}, {10, 0}, {0, 1}}).Points, 1);
    EXPECT_GT(std::hypot(sharp[1].X - 10, sharp[1].Y), 10);
    EXPECT_TRUE(finite(sharp, 40));

    // One point: a line gives no band, a point gets a polygon starting along
    // the first axis, a polygon part a single finite point.
    EXPECT_TRUE(buffer::lineBand(part({{3, 4}}).Points, 1).empty());
    const auto one = buffer::pointPolygons(part({{3, 4}}).Points, 6, 1);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_NEAR(one[0][0].X, 4, 1e-12);
    EXPECT_NEAR(one[0][0].Y, 4, 1e-12);
    EXPECT_TRUE(finite(buffer::polygonRing(part({{3, 4}}).Points, 1), 6));
    // Repeated points stay finite.
    EXPECT_TRUE(finite(buffer::lineBand(part({{1, 1}, {1, 1}, {5, 1}}).Points, 1), 7));
}

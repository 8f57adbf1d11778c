// The object view's sketch: measurements of rings and lines, rings that
// start at the origin, the labels' texts, the grid, the fit and the wheel.

#include "dialogs/ObjectSketch.h"
#include "platform/Environment.h"
#include "support/Cs2cs.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace sketch;

namespace {

std::vector<TShpPoint> pts(std::initializer_list<std::pair<double, double>> xy)
{
    std::vector<TShpPoint> out;
    for (auto [x, y] : xy) {
        TShpPoint p;
        p.X = x;
        p.Y = y;
        out.push_back(p);
    }
    return out;
}

QString dec(QString text)
{
    // The tests write a point; the platform writes its own separator.
    return text.replace(u'.', platform::decimalSeparator());
}

} // namespace

TEST(ObjectSketch, RingsAndLinesAreMeasured)
{
    struct Case {
        const char *what;
        std::vector<TShpPoint> points;
        double area, perimeter;
    };
    const Case cases[] = {
        {"square", pts({{1, 1}, {11, 1}, {11, 11}, {1, 11}, {1, 1}}), 100, 40},
        // The ring's first point is kept with a flag: the origin closes it too.
        {"square from the origin", pts({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}), 100, 40},
        {"triangle", pts({{100, 100}, {200, 100}, {100, 200}, {100, 100}}), 5000, 341.4213562373095},
        {"two rings", pts({{0, 0}, {2, 0}, {2, 2}, {0, 0}, {5, 5}, {6, 5}, {6, 6}, {5, 5}}), 2.5, 0},
        {"one point", pts({{3, 4}}), 0, 0},
        // At coordinates of millions of metres, the area and the sides of
        // the figures (11 x 17.5 m): products of whole coordinates lost them.
        {"parcel", pts({{5399927.35, 1299800}, {5399927.35, 1299817.5}, {5399938.35, 1299817.5}, {5399938.35, 1299800},
                        {5399927.35, 1299800}}), 192.5, 57},
        {"strip", pts({{5399927.35, 1299800}, {5399927.35, 1299836.45}, {5399928.35, 1299836.45}, {5399928.35, 1299800},
                       {5399927.35, 1299800}}), 36.45, 74.9},
        // A ring left open is measured as closed, wherever it lies.
        {"open triangle", pts({{5399927.35, 1299800}, {5399931.35, 1299800}, {5399931.35, 1299803}}), 6, 0},
    };
    for (const Case &c : cases) {
        Objects o;
        AppendObject(o, 7, {c.points});
        ASSERT_EQ(o.Parts.size(), 1u) << c.what;
        const Part &p = o.Parts[0];
        EXPECT_DOUBLE_EQ(p.Area, c.area) << c.what;
        if (c.perimeter > 0) {
            EXPECT_NEAR(p.Perimeter, c.perimeter, 1e-9) << c.what;
        }
        EXPECT_EQ(p.Index, 7);
    }
    // The two rings: the jump between them is no side.
    Objects two;
    AppendObject(two, 0, {cases[3].points});
    EXPECT_NEAR(two.Parts[0].Perimeter, 4 + std::sqrt(8.0) + 2 + std::sqrt(2.0), 1e-9);

    // Lengths, directions and vertex angles of the square from the origin.
    Objects sq;
    AppendObject(sq, 0, {cases[1].points});
    const std::vector<Vertex> &v = sq.Parts[0].Points;
    EXPECT_EQ(v[0].Text, QStringLiteral("1"));
    EXPECT_DOUBLE_EQ(v[1].Length, 10);
    EXPECT_DOUBLE_EQ(v[0].Length, 0);
    for (const Vertex &x : v)
        EXPECT_NEAR(x.Angle, 90, 1e-9) << "a quarter turn left at every vertex, the first included";
    EXPECT_DOUBLE_EQ(v[4].Direction, v[0].Direction);
    EXPECT_DOUBLE_EQ(sq.Parts[0].LabelX, 5);
    EXPECT_DOUBLE_EQ(sq.CenterY, 5);
    EXPECT_DOUBLE_EQ(sq.MinX, 0) << "a bound at 0 is a bound";
    EXPECT_DOUBLE_EQ(sq.MaxX, 10);
}

// A parcel with an enclave is written once with its net area (the outer
// ring's less the enclave's) and the length of both rings, as Статистика
// counts them, at the outer ring's label point; the enclave writes nothing
// (the gross area and the enclave's were written over each other). Each
// outer ring of a parcel of two parts is a parcel of its own; a line's
// parts are not grouped.
TEST(ObjectSketch, AParcelWithAnEnclaveShowsItsNetArea)
{
    const auto outer = pts({{0, 0}, {0, 40}, {40, 40}, {40, 0}, {0, 0}});
    const auto hole = pts({{10, 10}, {20, 10}, {20, 20}, {10, 20}, {10, 10}});
    const auto apart = pts({{100, 0}, {100, 10}, {110, 10}, {110, 0}, {100, 0}});
    Objects o;
    AppendObject(o, 0, {outer, hole, apart}, nullptr, true);
    ASSERT_EQ(o.Parts.size(), 3u);
    EXPECT_FALSE(o.Parts[0].Hole);
    EXPECT_DOUBLE_EQ(o.Parts[0].ShownArea, 1600 - 100);
    EXPECT_DOUBLE_EQ(o.Parts[0].ShownPerimeter, 160 + 40);
    EXPECT_TRUE(o.Parts[1].Hole);
    EXPECT_FALSE(o.Parts[2].Hole);
    EXPECT_DOUBLE_EQ(o.Parts[2].ShownArea, 100);
    EXPECT_EQ(AreaText(o.Parts[0].ShownArea), QStringLiteral("0.1500"));
    Objects lines;
    AppendObject(lines, 0, {outer, hole});
    EXPECT_FALSE(lines.Parts[1].Hole);
    EXPECT_DOUBLE_EQ(lines.Parts[0].ShownArea, 1600);
}

// The turn at each corner of a ring comes from the exact directions of its
// sides, sides along an axis included: the inner angles (half a circle less
// the turn) of a ring of n corners sum to (n - 2) x 180 degrees when it runs
// counter-clockwise, and the outer ones to (n + 2) x 180 when it runs
// clockwise, with no misclosure beyond the last digits of a double.
// An object the map shows in degrees gets the lengths, perimeter and area of
// its geodesics on the ellipsoid given, as PROJ's geod and an equal-area
// projection (cs2cs) have them; the sketch keeps its points in degrees.
TEST(ObjectSketch, DegreesAreMeasuredOnTheEllipsoid)
{
    if (!testsupport::haveGeod() || !testsupport::haveCs2cs())
        GTEST_SKIP() << "geod and cs2cs are not installed (package proj-bin)";
    const std::vector<std::pair<double, double>> ring = {{88.2000, 69.3500}, {88.2000, 69.3520}, {88.2060, 69.3520},
                                                         {88.2060, 69.3500}, {88.2000, 69.3500}};
    std::vector<TShpPoint> points;
    for (const auto &[x, y] : ring)
        points.push_back({x, y});
    const measure::Ellipsoid krassovsky{6378245, 1 / 298.3};
    Objects objects;
    AppendObject(objects, 0, {points}, &krassovsky);
    ASSERT_EQ(objects.Parts.size(), 1u);
    const Part &part = objects.Parts[0];
    const std::vector<testsupport::GeodLeg> legs = testsupport::geodLegs(QStringLiteral("krass"), ring);
    ASSERT_EQ(legs.size(), 4u);
    double perimeter = 0;
    for (size_t i = 0; i < legs.size(); ++i) {
        EXPECT_NEAR(part.Points[i + 1].Length, legs[i].Length, 1e-5) << i;
        perimeter += legs[i].Length;
    }
    EXPECT_NEAR(part.Perimeter, perimeter, 1e-4);
    EXPECT_NEAR(part.Area, std::fabs(testsupport::equalAreaRingArea(QStringLiteral("krass"), ring)), 1e-3);
    EXPECT_EQ(part.MinX, 88.2);
}

TEST(ObjectSketch, TurnsAtTheCornersAreExactBesideSidesAlongTheAxes)
{
    struct Case {
        const char *what;
        std::vector<std::pair<double, double>> corners; // the ring, not repeating its first corner
        std::vector<double> turns;                      // expected at each corner
        bool counterClockwise;
    };
    const Case cases[] = {
        {"right triangle with sides along both axes", {{100, 100}, {200, 100}, {100, 200}}, {90, 135, 135}, true},
        {"the same triangle run clockwise", {{100, 100}, {100, 200}, {200, 100}}, {270, 225, 225}, false},
        {"trapezoid with one slanted side",
         {{0, 0}, {60, 0}, {30, 40}, {0, 40}},
         {90, 126.86989764584402, 53.13010235415598, 90},
         true},
        {"L-shaped parcel", {{0, 0}, {80, 0}, {80, 30}, {40, 30}, {40, 60}, {0, 60}}, {90, 90, 90, 270, 90, 90}, true},
    };
    // Sheet coordinates, as a parcel has them: millions of metres.
    const double x0 = 6322000, y0 = 5585000;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<TShpPoint> ring;
        for (const auto &[x, y] : c.corners)
            ring.push_back(pts({{x0 + x, y0 + y}}).front());
        ring.push_back(ring.front());
        Objects o;
        AppendObject(o, 0, {ring});
        const std::vector<Vertex> &v = o.Parts[0].Points;
        ASSERT_EQ(v.size(), c.corners.size() + 1);
        double sum = 0;
        for (std::size_t k = 0; k < c.corners.size(); ++k) {
            EXPECT_NEAR(v[k].Angle, c.turns[k], 1e-9) << "corner " << k + 1;
            sum += std::fmod(180 - v[k].Angle + 360, 360);
        }
        EXPECT_EQ(v.back().Angle, v.front().Angle) << "the closing point repeats the first corner";
        const double n = static_cast<double>(c.corners.size());
        EXPECT_NEAR(sum, (c.counterClockwise ? n - 2 : n + 2) * 180, 1e-9);
    }
}

TEST(ObjectSketch, LabelTexts)
{
    EXPECT_EQ(AreaText(5000), dec(QStringLiteral("0.5000")));
    EXPECT_EQ(PerimeterText(341.4213562), dec(QStringLiteral("P = 341.42 м.")));
    EXPECT_EQ(LengthText(10), dec(QStringLiteral("10.00")));
    EXPECT_EQ(NorthingText(5412345.123456), dec(QStringLiteral("X = 5412345.1235")));
    EXPECT_EQ(EastingText(-3.5), dec(QStringLiteral("Y = -3.5000")));
    // A half of the last decimal shown goes up, on the figure (0.01925 and
    // 1.005 are binary 0.019249999..., 1.00499999...).
    EXPECT_EQ(AreaText(192.5), dec(QStringLiteral("0.0193")));
    EXPECT_EQ(LengthText(1.005), dec(QStringLiteral("1.01")));
    EXPECT_EQ(PerimeterText(-0.125), dec(QStringLiteral("P = -0.13 м.")));
    EXPECT_EQ(NorthingText(5399927.34445), dec(QStringLiteral("X = 5399927.3445")));

    SegmentLabels labels;
    EXPECT_TRUE(labels.firstTime(0, 0, 10, 0));
    EXPECT_FALSE(labels.firstTime(10, 0, 0, 0)) << "a segment shared by two objects, walked the other way";
    EXPECT_FALSE(labels.firstTime(0, 0, 10, 0));
    EXPECT_TRUE(labels.firstTime(0, 0, 10, 1));
}

TEST(ObjectSketch, TheGridHasTwoToAHundredLinesEachWay)
{
    Objects none;
    Grid g = GridPoints(none, 500);
    EXPECT_EQ(g.xs, (std::vector<double>{0, 50}));
    EXPECT_EQ(g.ys, (std::vector<double>{0, 50}));

    Objects small;
    AppendObject(small, 0, {pts({{1210, 3310}, {1212, 3312}})});
    g = GridPoints(small, 500);
    EXPECT_EQ(g.xs.front(), 1200);
    EXPECT_EQ(g.xs.back(), 1250) << "through the largest value and one step";
    EXPECT_EQ(g.ys.front(), 3300);

    Objects wide;
    AppendObject(wide, 0, {pts({{0, 0}, {100000, 10}})});
    g = GridPoints(wide, 100);
    EXPECT_EQ(g.xs.size(), 100u);
    EXPECT_EQ(g.ys.size(), 3u);

    // At 1:5000 the first line is a multiple of 500.
    Objects far;
    AppendObject(far, 0, {pts({{1730, 2260}, {1800, 2300}})});
    g = GridPoints(far, 5000);
    EXPECT_EQ(g.xs.front(), 1500);
    EXPECT_EQ(g.ys.front(), 2000);
}

TEST(ObjectSketch, FitScaleAndWheel)
{
    Objects sq;
    AppendObject(sq, 0, {pts({{0, 0}, {100, 0}, {100, 50}, {0, 50}, {0, 0}})});
    View v;
    FitPicture(v, sq, 440, 330, 25, 25);
    EXPECT_DOUBLE_EQ(v.Width, 11000);
    EXPECT_DOUBLE_EQ(v.Scale, 100) << "11000 / (1.1 * 100)";
    EXPECT_DOUBLE_EQ(v.CenterX, 50);

    Objects point;
    AppendObject(point, 0, {pts({{7, 7}})});
    FitPicture(v, point, 440, 330, 25, 25);
    EXPECT_DOUBLE_EQ(v.Scale, 500) << "no extent";

    struct Case {
        double scale;
        const char *panel0, *panel1, *field;
    };
    for (const Case c : {Case{100, "M 1:1000", "Zoom: 110x82 m", "1000"}, // 82.5 rounds to even,
                         Case{200000, "M 2:1", "Zoom: 0x0 m", "0"},
                         Case{0, "M 1:1", "Zoom: 11000x8250 m", "1"}}) {
        View s;
        s.Scale = c.scale;
        s.Width = 11000;
        s.Height = 8250;
        const ScaleTexts t = ScaleStatus(s);
        EXPECT_EQ(t.scale, QString::fromUtf8(c.panel0));
        EXPECT_EQ(t.zoom, QString::fromUtf8(c.panel1));
        EXPECT_EQ(t.field, QString::fromUtf8(c.field));
    }
    EXPECT_EQ(Denominator(100), 1000);

    WheelCounter wheel;
    int zooms = 0;
    for (int i = 0; i < 8; ++i)
        zooms += wheel.notch();
    EXPECT_EQ(zooms, 2) << "every fourth notch";
}

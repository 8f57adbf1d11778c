// The coordinate list of selected objects: rows, numbering, legs, angles,
// extent, area and perimeter of shapes in memory, and the work table the
// list's template reads.

#include "EditFixtures.h"

#include "mapreports/CoordinateList.h"

#include "platform/db/Table.h"
#include "support/Cs2cs.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <map>
#include <numbers>
#include <utility>
#include <vector>

using namespace reports;

namespace {

TShpParts part(std::initializer_list<std::pair<double, double>> points)
{
    TShpParts p;
    for (const auto &[x, y] : points) {
        TShpPoint v;
        v.X = x;
        v.Y = y;
        p.Points.push_back(v);
    }
    return p;
}

TShpObject object(std::initializer_list<TShpParts> parts, int shapeType = 5)
{
    TShpObject o;
    o.ShapeType = shapeType;
    o.Parts = parts;
    return o;
}

// A 10 x 10 square clockwise (an outer ring), starting at its lower left corner.
TShpObject square(double x, double y)
{
    return object({part({{x, y}, {x, y + 10}, {x + 10, y + 10}, {x + 10, y}, {x, y}})});
}

} // namespace

TEST(CoordinateList, ClosedSquareListsFiveRowsAndClosesOnItsFirstNumber)
{
    const CoordinateList list = MakeCoordinateList({square(100, 200)});
    ASSERT_EQ(list.Rows.size(), 5u);
    const double numbers[] = {1, 2, 3, 4, 1};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(list.Rows[i].Number, numbers[i]) << i;
    EXPECT_DOUBLE_EQ(list.Area, 100);
    EXPECT_DOUBLE_EQ(list.Perimeter, 40);
    // Surveyor's axes: "X" is the shape's y.
    EXPECT_EQ(list.Rows[1].X, 210);
    EXPECT_EQ(list.Rows[1].Y, 100);
    EXPECT_EQ(list.Rows[0].Len, 0);
    EXPECT_DOUBLE_EQ(list.Rows[1].Len, 10);
    // The first leg runs along the shape's y axis: direction 0; the second
    // along its x axis: a quarter turn.
    EXPECT_NEAR(list.Rows[0].DCut, 0, 1e-12);
    EXPECT_NEAR(list.Rows[1].DCut, M_PI / 2, 1e-12);
    // A right angle inside the ring at every corner, exactly.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(list.Rows[i].CutIn, 90) << i;
    EXPECT_EQ(list.Rows[4].DCut, list.Rows[0].DCut);
    EXPECT_EQ(list.Rows[4].CutIn, list.Rows[0].CutIn);
    EXPECT_EQ(list.XMin, 100);
    EXPECT_EQ(list.YMin, 200);
    EXPECT_EQ(list.XMax, 110);
    EXPECT_EQ(list.YMax, 210);
}

TEST(CoordinateList, AHoleIsTakenAwayFromTheArea)
{
    // Outer ring clockwise, the 2 x 2 hole counter-clockwise, as shapes store them.
    const TShpObject withHole = object({part({{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}}),
                                        part({{4, 4}, {6, 4}, {6, 6}, {4, 6}, {4, 4}})});
    const CoordinateList list = MakeCoordinateList({withHole});
    EXPECT_DOUBLE_EQ(list.Area, 96);
    EXPECT_DOUBLE_EQ(list.Perimeter, 48);
    // The hole continues the numbering and closes on its own first number.
    ASSERT_EQ(list.Rows.size(), 10u);
    EXPECT_EQ(list.Rows[5].Number, 5);
    EXPECT_EQ(list.Rows[9].Number, 5);

    // A ring drawn counter-clockwise alone still has its area.
    const CoordinateList ccw = MakeCoordinateList({object({part({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}})})});
    EXPECT_DOUBLE_EQ(ccw.Area, 100);
}

// At coordinates of millions of metres the area and the legs are those of
// the figures the coordinates stand for (a hand computation's), so that a
// half of the last decimal shown stays a half: 11 x 17.5 = 192.5 m², a leg
// of 17.5 (1299817.5 - 1299800), one of 10.005.
TEST(CoordinateList, AreaAndLegsAtSurveyCoordinatesAreThoseOfTheFigures)
{
    const CoordinateList list = MakeCoordinateList({object({part(
        {{5399927.35, 1299800}, {5399927.35, 1299817.5}, {5399938.35, 1299817.5}, {5399938.35, 1299800},
         {5399927.35, 1299800}})})});
    EXPECT_EQ(list.Area, 192.5);
    EXPECT_EQ(list.Perimeter, 57);
    // 1 x 36.45 m²: products of whole coordinates (7e12) kept no more than
    // the millimetre; they gave 36.44921875.
    const CoordinateList strip = MakeCoordinateList({object({part(
        {{5399927.35, 1299800}, {5399927.35, 1299836.45}, {5399928.35, 1299836.45}, {5399928.35, 1299800},
         {5399927.35, 1299800}})})});
    EXPECT_EQ(strip.Area, 36.45);
    const CoordinateList leg = MakeCoordinateList({object({part({{5399927.35, 1299800}, {5399927.35, 1299810.005}})}, 3)});
    ASSERT_EQ(leg.Rows.size(), 2u);
    EXPECT_EQ(leg.Rows[1].Len, 10.005);
}

TEST(CoordinateList, ACornerAtTheOriginIsAPointLikeAnyOther)
{
    const CoordinateList list = MakeCoordinateList({square(0, 0)});
    EXPECT_DOUBLE_EQ(list.Perimeter, 40);
    EXPECT_DOUBLE_EQ(list.Area, 100);
    EXPECT_EQ(list.Rows[4].Number, 1);
    EXPECT_EQ(list.Rows[4].CutIn, list.Rows[0].CutIn);
    EXPECT_EQ(list.Rows[0].CutIn, 90);
    EXPECT_EQ(list.Rows[1].CutIn, 90);
    EXPECT_EQ(list.XMin, 0);
    EXPECT_EQ(list.YMin, 0);
    EXPECT_EQ(list.XMax, 10);

    // The extent takes a 0 lying between other values too.
    const CoordinateList line = MakeCoordinateList({object({part({{-5, 3}, {0, 0}, {5, 3}})}, 3)});
    EXPECT_EQ(line.XMin, -5);
    EXPECT_EQ(line.YMin, 0);
    EXPECT_EQ(line.YMax, 3);
}

TEST(CoordinateList, OpenLinesAndSeveralObjects)
{
    const TShpObject line = object({part({{0, 0}, {10, 0}, {10, 10}})}, 3);
    const CoordinateList list = MakeCoordinateList({line, square(100, 100)});
    ASSERT_EQ(list.Rows.size(), 8u);
    // An open line's end is a vertex of its own: it gets its own number.
    const double numbers[] = {1, 2, 3, 4, 5, 6, 7, 4};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(list.Rows[i].Number, numbers[i]) << i;
    EXPECT_EQ(list.Rows[0].CutIn, 0);
    EXPECT_NE(list.Rows[1].CutIn, 0);
    EXPECT_EQ(list.Rows[2].CutIn, 0);
    EXPECT_DOUBLE_EQ(list.Perimeter, 20 + 40);
    // The line encloses nothing: the area is the square's (it took 50 more,
    // as if the line were a ring).
    EXPECT_DOUBLE_EQ(list.Area, 100);
    EXPECT_EQ(list.XMin, 0);
    EXPECT_EQ(list.XMax, 110);

    // Two rings one after another in one part: the step between them is no leg.
    const TShpObject twoRings =
        object({part({{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}, {20, 0}, {20, 10}, {30, 10}, {30, 0}, {20, 0}})});
    EXPECT_DOUBLE_EQ(MakeCoordinateList({twoRings}).Perimeter, 80);
}

TEST(CoordinateList, WorkTableHoldsTheRowsAndIsReplacedEachTime)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("points.db"));
    WriteCoordinateTable(path, MakeCoordinateList({square(100, 200)}).Rows);

    // The list's template asks for "Points.db".
    platform::db::Table table;
    table.setDatabaseName(dir.path());
    table.setTableName(QStringLiteral("Points.db"));
    table.open();
    ASSERT_EQ(table.recordCount(), 5);
    const QStringList fields = {"Number", "Name", "X", "Y", "W", "H", "Len", "DCut", "CutIn"};
    for (int f = 0; f < fields.size(); ++f)
        EXPECT_EQ(table.fieldDefs()[f].name, fields[f]);
    table.first();
    table.next();
    EXPECT_EQ(table.fieldByName(u"Number").asFloat(), 2);
    EXPECT_EQ(table.fieldByName(u"X").asFloat(), 210);
    EXPECT_EQ(table.fieldByName(u"Len").asFloat(), 10);
    EXPECT_EQ(table.fieldByName(u"Name").asString(), "");
    table.close();

    WriteCoordinateTable(path, {});
    table.open();
    EXPECT_EQ(table.recordCount(), 0);
}

// Rings one after another in one part: the count of legs goes on after a
// ring closes, so the next ring's first vertex gets the leg from the closing
// vertex and the closing vertex the direction of that leg; the next ring
// closes on its own first vertex's values.
TEST(CoordinateList, TheNextRingOfAPartStartsWithALeg)
{
    const TShpObject twoRings = object({part({{100, 100}, {100, 110}, {110, 110}, {110, 100}, {100, 100},
                                              {120, 100}, {120, 110}, {130, 110}, {130, 100}, {120, 100}})});
    const CoordinateList list = MakeCoordinateList({twoRings});
    ASSERT_EQ(list.Rows.size(), 10u);
    EXPECT_DOUBLE_EQ(list.Rows[5].Len, 20);
    EXPECT_NEAR(list.Rows[4].DCut, M_PI / 2, 1e-12) << "the closing vertex keeps a copy of the ring's first direction";
    EXPECT_DOUBLE_EQ(list.Rows[6].Len, 10);
    EXPECT_NEAR(list.Rows[9].DCut, list.Rows[5].DCut, 1e-12);
    EXPECT_NEAR(list.Rows[5].DCut, 0, 1e-12);
    EXPECT_EQ(list.Rows[9].CutIn, list.Rows[5].CutIn);
    EXPECT_NEAR(list.Rows[6].CutIn, list.Rows[5].CutIn, 0.05);
    // The step between the rings is no leg of the perimeter.
    EXPECT_DOUBLE_EQ(list.Perimeter, 80);
}

// Parcels digitized into a polygon layer, their corners clicked one way or
// the other: the list shows the angle inside the parcel at every corner (at
// a hole's corners, the parcel's side too), so that a ring of n corners sums
// to (n - 2) x 180 degrees and a hole's to (n + 2) x 180.
TEST(CoordinateList, AParcelDigitizedEitherWayListsItsInnerAngles)
{
    using Corner = std::pair<double, double>;
    struct Ring {
        std::vector<Corner> corners;   // clockwise, relative to the sheet's origin
        std::vector<double> angles;    // the angle inside the parcel at each corner
    };
    struct Case {
        const char *name;
        std::vector<Ring> rings;       // the outer ring first
    };
    const std::vector<Case> cases = {
        {"rectangle", {{{{0, 0}, {0, 80}, {120, 80}, {120, 0}}, {90, 90, 90, 90}}}},
        {"right triangle 30-40-50", {{{{0, 0}, {0, 30}, {40, 0}}, {90, 53.1301024, 36.8698976}}}},
        {"L-shaped parcel", {{{{0, 0}, {0, 60}, {40, 60}, {40, 30}, {80, 30}, {80, 0}}, {90, 90, 90, 270, 90, 90}}}},
        {"trapezoid with one slanted side", {{{{0, 0}, {0, 40}, {30, 40}, {60, 0}}, {90, 90, 126.8698976, 53.1301024}}}},
        {"pentagon of slanted and straight sides",
         {{{{0, 0}, {-20, 30}, {25, 55}, {70, 30}, {50, 0}},
           {123.6900675, 85.3645366, 121.8907918, 85.3645366, 123.6900675}}}},
        {"parcel with a courtyard",
         {{{{0, 0}, {0, 60}, {100, 60}, {100, 0}}, {90, 90, 90, 90}},
          {{{40, 20}, {40, 40}, {60, 40}, {60, 20}}, {270, 270, 270, 270}}}},
    };
    const double x0 = 6322000, y0 = 5585000;
    for (const Case &c : cases) {
        for (const bool reversed : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (reversed ? ", clicked counter-clockwise" : ", clicked clockwise"));
            editfix::EditProject p;
            const int l = p.addLayer(QStringLiteral("parcels"), 5);
            TNewObject &figure = p.core.NewObject();
            figure.clearFigure();
            std::map<Corner, double> inner;
            double sum = 0;
            std::size_t corners = 0;
            for (const Ring &ring : c.rings) {
                figure.Parts.push_back(static_cast<std::int32_t>(figure.Points.size()));
                std::vector<Corner> clicked = ring.corners;
                if (reversed)
                    std::reverse(clicked.begin() + 1, clicked.end());
                clicked.push_back(clicked.front());
                for (const auto &[x, y] : clicked) {
                    TNewPoint np;
                    np.Point.X = x0 + x;
                    np.Point.Y = y0 + y;
                    figure.Points.push_back(np);
                }
                for (std::size_t k = 0; k < ring.corners.size(); ++k)
                    inner[{x0 + ring.corners[k].first, y0 + ring.corners[k].second}] = ring.angles[k];
            }
            ASSERT_TRUE(p.core.CommitNewObject(p.engine.view, p.engine.selection, l, true, true));
            TShpObject parcel;
            p.core.ReadObject(p.engine.view, l, 0, parcel);
            const CoordinateList list = MakeCoordinateList({parcel});
            ASSERT_EQ(list.Rows.size(), figure.Points.size());
            for (std::size_t i = 0; i < list.Rows.size(); ++i) {
                const CoordinateRow &row = list.Rows[i];
                const auto at = inner.find({row.Y, row.X});
                ASSERT_NE(at, inner.end()) << i;
                EXPECT_NEAR(row.CutIn, at->second, 1e-6) << "row " << i;
                // The angle is the turn between the listed directions: from
                // the leg ahead round to the leg back (the leg arriving,
                // turned by half a circle).
                if (i > 0 && list.Rows[i].Len > 0 && list.Rows[i - 1].Number < row.Number) {
                    double turn = (list.Rows[i - 1].DCut + M_PI - row.DCut) * 180 / M_PI;
                    turn = std::fmod(turn + 720, 360);
                    EXPECT_NEAR(row.CutIn, turn, 1e-9) << "row " << i;
                }
                // Closing rows repeat their ring's first corner.
                if (i == 0 || list.Rows[i - 1].Number < row.Number) {
                    sum += row.CutIn;
                    ++corners;
                }
            }
            double want = 0;
            for (const Ring &ring : c.rings)
                want += ring.corners.size() * 180.0 + (&ring == &c.rings.front() ? -360.0 : 360.0);
            // The corners close: no misclosure beyond the last digits of a double.
            EXPECT_EQ(corners, inner.size());
            EXPECT_NEAR(sum, want, 1e-9);
        }
    }
}

// A parcel in degrees is listed in metres on its ellipsoid, as PROJ's geod
// and an equal-area projection (cs2cs) have it: each leg the geodesic's
// length, each direction its azimuth, the perimeter their sum and the area
// that of the ring on the ellipsoid (a hole taken away). The legs came out
// in degrees ("0.00" long), the area in square degrees. Beyond 180 degrees
// of longitude (as some GPS programs count east of Chukotka) the same parcel
// measures the same.
TEST(CoordinateList, AParcelInDegreesIsMeasuredOnItsEllipsoid)
{
    if (!testsupport::haveGeod() || !testsupport::haveCs2cs())
        GTEST_SKIP() << "geod and cs2cs are not installed (package proj-bin)";
    using Ring = std::vector<std::pair<double, double>>;
    const struct {
        const char *where;
        const char *ellipsoid;
        measure::Ellipsoid e;
        Ring outer, hole;
    } cases[] = {
        {"near Moscow (a GPS parcel)", "WGS84", {6378137, 1 / 298.257223563},
         {{38.1234567, 55.1111111}, {38.1240000, 55.1115000}, {38.1246000, 55.1110000}, {38.1239000, 55.1106000},
          {38.1234567, 55.1111111}},
         {}},
        {"Norilsk on Krassovsky's ellipsoid, with a hole", "krass", {6378245, 1 / 298.3},
         {{88.2000, 69.3500}, {88.2000, 69.3520}, {88.2060, 69.3520}, {88.2060, 69.3500}, {88.2000, 69.3500}},
         {{88.2020, 69.3505}, {88.2040, 69.3505}, {88.2040, 69.3510}, {88.2020, 69.3510}, {88.2020, 69.3505}}},
        {"Chukotka, longitudes beyond 180", "WGS84", {6378137, 1 / 298.257223563},
         {{190.0000, 65.0000}, {190.0000, 65.0010}, {190.0020, 65.0010}, {190.0020, 65.0000}, {190.0000, 65.0000}},
         {}},
        {"Chukotka, across 180", "WGS84", {6378137, 1 / 298.257223563},
         {{179.9990, 65.0000}, {179.9990, 65.0010}, {180.0010, 65.0010}, {180.0010, 65.0000}, {179.9990, 65.0000}},
         {}},
    };
    for (const auto &c : cases) {
        TShpObject parcel;
        parcel.ShapeType = 5;
        for (const Ring *ring : {&c.outer, &c.hole}) {
            if (ring->empty())
                continue;
            TShpParts p;
            for (const auto &[x, y] : *ring)
                p.Points.push_back({x, y});
            parcel.Parts.push_back(p);
        }
        const CoordinateList list = MakeCoordinateList({parcel}, {c.e});

        double perimeter = 0;
        size_t row = 0;
        for (const Ring *ring : {&c.outer, &c.hole}) {
            if (ring->empty())
                continue;
            const std::vector<testsupport::GeodLeg> legs = testsupport::geodLegs(QString::fromLatin1(c.ellipsoid), *ring);
            ASSERT_EQ(legs.size(), ring->size() - 1) << c.where;
            double corners = 0;
            for (size_t i = 0; i < ring->size(); ++i, ++row) {
                const CoordinateRow &r = list.Rows.at(row);
                EXPECT_EQ(r.X, (*ring)[i].second) << c.where;
                if (i > 0)
                    EXPECT_NEAR(r.Len, legs[i - 1].Length, 1e-5) << c.where << ": leg to " << i;
                // The direction of the leg that leaves the vertex; the
                // closing vertex repeats the first one's.
                const double azimuth = legs[i + 1 < ring->size() ? i : 0].Azimuth;
                EXPECT_NEAR(r.DCut * 180 / std::numbers::pi, azimuth < 0 ? azimuth + 360 : azimuth, 1e-9)
                    << c.where << ": direction at " << i;
                if (i + 1 < ring->size())
                    corners += r.CutIn;
            }
            for (const testsupport::GeodLeg &leg : legs)
                perimeter += leg.Length;
            // The corners of a ring of four (its spherical excess is below
            // a thousandth of a second).
            EXPECT_NEAR(ring == &c.outer ? corners : 4 * 360 - corners, 360, 1e-6) << c.where;
        }
        EXPECT_NEAR(list.Perimeter, perimeter, 1e-4) << c.where;
        const double area = std::fabs(testsupport::equalAreaRingArea(QString::fromLatin1(c.ellipsoid), c.outer)) -
                            (c.hole.empty() ? 0 : std::fabs(testsupport::equalAreaRingArea(QString::fromLatin1(c.ellipsoid), c.hole)));
        EXPECT_NEAR(list.Area, area, 1e-3) << c.where;
        // The extent stays in degrees.
        EXPECT_EQ(list.XMin, c.outer[0].first) << c.where;
    }
}

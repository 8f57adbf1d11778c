// The transformation of single points: the plane key and the shift, the two
// projection kinds through the library (checked against cs2cs), the kind-4
// direction taken from the layer's extent, datum shifts, refused set-ups,
// unconvertible points and the rounding of stored values.

#include "geodesy/PointTransform.h"
#include "geodesy/ProjectCatalogue.h"

#include "support/Cs2cs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

using namespace geodesy;

namespace {

const QString zone6 = QStringLiteral(" +proj=tmerc +ellps=krass +lon_0=33d00E +k=1 +x_0=6500000");
const QString zone5 = QStringLiteral(" +proj=tmerc +ellps=krass +lon_0=27d00E +k=1 +x_0=5500000");

TransformParams params(int kind, const QString &source = {}, const QString &destination = {})
{
    TransformParams p;
    p.Kind = kind;
    p.Source = source;
    p.Destination = destination;
    return p;
}

// Runs the transform over the points and expects what cs2cs gives with
// those arguments ("<source> +to <destination>").
void expectAsCs2cs(PointTransform &t, const QString &args, const std::vector<std::pair<double, double>> &points,
                   double tolerance)
{
    const auto expected = testsupport::cs2cs(args.split(u' ', Qt::SkipEmptyParts), points);
    ASSERT_EQ(expected.size(), points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        double x = points[i].first, y = points[i].second;
        ASSERT_TRUE(t.apply(x, y));
        EXPECT_NEAR(x, expected[i].first, tolerance) << i;
        EXPECT_NEAR(y, expected[i].second, tolerance) << i;
    }
}

} // namespace

TEST(PointTransform, KeyAndShift)
{
    struct Case {
        const char *name;
        TransformParams p;
        double x, y, nx, ny; // easting, northing in and out
    };
    const Case cases[] = {
        // A key without turn and scale is the shift: DX to the northing, DY to the easting.
        {"key as shift", {tkKey, 0, 1, 10, 20, 1, 0, {}, {}}, 5, 7, 25, 17},
        {"shift", {tkShift, 0, 1, 10, 20, 1, 0, {}, {}}, 5, 7, 25, 17},
        // A quarter turn (cos 0, sin 1): (x, y) = (1, 0) to (0, -1), (0, 1) to (1, 0).
        {"quarter turn east", {tkKey, 0, 1, 0, 0, 0, 1, {}, {}}, 1, 0, 0, -1},
        {"quarter turn north", {tkKey, 0, 1, 0, 0, 0, 1, {}, {}}, 0, 1, 1, 0},
        {"scale and shift", {tkKey, 0, 2, 100, 200, 1, 0, {}, {}}, 1, 2, 202, 104},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PointTransform t(c.p);
        ASSERT_TRUE(t.setUp());
        double x = c.x, y = c.y;
        ASSERT_TRUE(t.apply(x, y));
        EXPECT_DOUBLE_EQ(x, c.nx);
        EXPECT_DOUBLE_EQ(y, c.ny);
    }
    // A key that overflows gives no point.
    PointTransform t({tkKey, 0, 1e308, 0, 0, 1e10, 0, {}, {}});
    ASSERT_TRUE(t.setUp());
    double x = 1e10, y = 1;
    EXPECT_FALSE(t.apply(x, y));
    EXPECT_EQ(x, 1e10);
}

TEST(PointTransform, ProjectionsAgreeWithCs2cs)
{
    PointTransform between(params(tkProjections, zone6, zone5));
    ASSERT_TRUE(between.setUp());
    double x = 6400000, y = 5600000;
    ASSERT_TRUE(between.apply(x, y));
    EXPECT_NEAR(x, 5825434.0953, 1e-4);
    EXPECT_NEAR(y, 5609121.2236, 1e-4);

    PointTransform one(params(tkOneProjection, zone6));
    ASSERT_TRUE(one.setUp());
    x = 30.5;
    y = 50.4;
    ASSERT_TRUE(one.apply(x, y));
    EXPECT_NEAR(x, 6322259.7078, 1e-4);
    EXPECT_NEAR(y, 5588427.0682, 1e-4);

    if (!testsupport::haveCs2cs())
        GTEST_SKIP() << "cs2cs is not installed (package proj-bin)";
    PointTransform again(params(tkProjections, zone6, zone5));
    ASSERT_TRUE(again.setUp());
    expectAsCs2cs(again, zone6 + QStringLiteral(" +to") + zone5,
                  {{6400000, 5600000}, {6500000, 5540944.4676}, {6312345.678, 6012345.678}, {6650000, 4800000}}, 1e-3);
}

namespace {

// Zone 7 (39 degrees east) and zone 11 (63 degrees east) of the Krassovsky
// Gauss-Kruger zones, as the catalogues of cadastral offices have them.
const QString gk7 = QStringLiteral("+proj=tmerc +ellps=krass +lon_0=39 +x_0=7500000 +k=1");
const QString gk11 = QStringLiteral("+proj=tmerc +ellps=krass +lon_0=63 +x_0=11500000 +k=1");

} // namespace

// Kind 4 goes the way the layer's units say, and these are decided for the
// layer as a whole from its extent: degrees anywhere on earth (north of 60,
// east of 60, across 60 and across a zone edge), metres beyond +-180 / +-90;
// within, metres that the projection serves as well leave it to the user.
// The points then go as cs2cs takes them:
//   cs2cs -f %.4f +proj=longlat +ellps=krass +to <zone>
TEST(PointTransform, OneProjectionGoesTheWayTheLayersExtentSays)
{
    struct Point {
        double x, y, ex, ey;
    };
    struct Case {
        const char *name;
        QString definition;
        std::optional<mapdata::Box> extent;
        TStoredUnits units;
        bool ambiguous;
        std::vector<Point> points;
    };
    const Case cases[] = {
        {"north of 60 (Arkhangelsk)", gk7, mapdata::Box{40.5, 64.49, 40.53, 64.51}, TStoredUnits::Degrees, false,
         {{40.5, 64.5, 7572079.2527, 7156571.0534}, {40.52, 64.51, 7573013.4718, 7157708.5390},
          {40.53, 64.49, 7573547.4943, 7155490.8430}}},
        {"east of 60 (Yekaterinburg)", gk11, mapdata::Box{60.6, 56.84, 60.62, 56.85}, TStoredUnits::Degrees, false,
         {{60.6, 56.84, 11353536.1556, 6304775.4526}, {60.61, 56.85, 11354185.1772, 6305867.2906},
          {60.62, 56.84, 11354756.4046, 6304732.8165}}},
        {"across 60 north", gk7, mapdata::Box{39.5, 59.9, 39.6, 60.1}, TStoredUnits::Degrees, false,
         {{39.5, 59.9, 7527984.4449, 6643153.4016}, {39.6, 60.1, 7533379.1560, 6665482.1053}}},
        {"across 60 east", gk11, mapdata::Box{59.9, 56.8, 60.1, 56.9}, TStoredUnits::Degrees, false,
         {{59.9, 56.8, 11310630.6023, 6302040.9039}, {60.1, 56.9, 11323315.7221, 6312635.4970}}},
        {"across the zone edge at 42", gk7, mapdata::Box{41.9, 55.5, 42.1, 55.6}, TStoredUnits::Degrees, false,
         {{41.9, 55.5, 7683243.0897, 6156825.3285}, {42.1, 55.6, 7695379.3040, 6168498.6483}}},
        // cs2cs -f %.10f <zone 7> +to +proj=longlat +ellps=krass
        {"metres of the zone", gk7, mapdata::Box{7572079.25, 7155490.8, 7573547.5, 7157708.6}, TStoredUnits::Metres,
         false, {{7572079.25, 7156571.05, 40.4999999428, 64.4999999698}}},
        // Longitudes run on to 360 east of 180 (as some GPS programs write them).
        {"metres beyond 360 in one axis only", gk7, mapdata::Box{100, 50, 400, 80}, TStoredUnits::Metres, false, {}},
        // Read as metres these would lie 500 km off the central meridian at
        // the equator, where the zone no longer serves.
        {"degrees in a UTM zone", QStringLiteral("+proj=utm +zone=37 +ellps=WGS84"), mapdata::Box{38.1, 55.1, 38.2, 55.2},
         TStoredUnits::Degrees, false, {}},
        // A local system whose origin lies by the site: a few dozen metres
        // from it read as degrees just as well.
        {"a site by the origin of a local system",
         QStringLiteral("+proj=tmerc +ellps=krass +lat_0=55 +lon_0=37.5 +k=1 +x_0=0 +y_0=0"),
         mapdata::Box{12.5, 30.25, 95.75, 80.5}, TStoredUnits::Degrees, true, {}},
        {"a layer of no points", gk7, std::nullopt, TStoredUnits::Unknown, false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PointTransform t(params(tkOneProjection, c.definition));
        ASSERT_TRUE(t.setUp());
        const mapdata::UnitsDecision d = t.decideUnits(c.extent);
        EXPECT_EQ(d.units, c.units);
        EXPECT_EQ(d.ambiguous, c.ambiguous);
        t.setUnits(d.units);
        const double tolerance = d.units == TStoredUnits::Metres ? 1e-10 : 1e-4;
        for (const Point &pt : c.points) {
            double x = pt.x, y = pt.y;
            ASSERT_TRUE(t.apply(x, y));
            EXPECT_NEAR(x, pt.ex, tolerance);
            EXPECT_NEAR(y, pt.ey, tolerance);
        }
    }
}

// From one definition to another the datums are shifted as the definitions
// name them, as cs2cs shifts them (Pulkovo 1942 in zone 7 to WGS 84 UTM
// zone 37 matching GPS points); a change between two datums with no shift
// named is said.
//   cs2cs -f %.4f <source> +to <destination>
TEST(PointTransform, DatumsAreShiftedAsTheDefinitionsNameThem)
{
    const QString towgs84 = QStringLiteral(" +towgs84=23.57,-140.95,-79.8,0,-0.35,-0.79,-0.22");
    const QString utm37 = QStringLiteral("+proj=utm +zone=37 +datum=WGS84");
    const QString gk8 = QStringLiteral("+proj=tmerc +ellps=krass +lon_0=45 +x_0=8500000 +k=1");
    const std::vector<std::pair<double, double>> points = {
        {7572079.25, 7156571.05}, {7450000, 6100000}, {7683243.0897, 6156825.3285}};
    struct Case {
        const char *name;
        QString source, destination;
        bool unshifted;
        std::vector<std::pair<double, double>> expected;
        double tolerance;
    };
    const Case cases[] = {
        {"Pulkovo 1942 with its shift to WGS 84", gk7 + towgs84, utm37, false,
         {{571921.5896, 7153623.1652}, {449887.2343, 6097476.1673}, {683037.0835, 6154277.8577}}, 1e-4},
        {"no shift named between two datums", gk7, utm37, true,
         {{572049.2266, 7153583.7760}, {450020.8301, 6097453.1193}, {683166.7508, 6154254.7576}}, 1e-4},
        {"one datum, the next zone", gk7, gk8, false,
         {{8283886.6899, 7163384.8027}, {8066581.3076, 6120778.5195}, {8304123.7345, 6157370.9646}}, 1e-4},
        {"both with the same shift", gk7 + towgs84, gk8 + towgs84, false,
         {{8283886.6899, 7163384.8027}, {8066581.3076, 6120778.5195}, {8304123.7345, 6157370.9646}}, 1e-4},
        // The catalogues name WGS 84 by its ellipsoid: the WGS 84 datum, as
        // with +datum=WGS84 (UTM 37 is zone 39 with k 0.9996, x_0 500000).
        {"to the WGS 84 ellipsoid", gk7 + towgs84,
         QStringLiteral("+proj=tmerc +ellps=WGS84 +lon_0=39 +k=0.9996 +x_0=500000"), false,
         {{571921.5896, 7153623.1652}, {449887.2343, 6097476.1673}, {683037.0835, 6154277.8577}}, 1e-4},
        {"no shift named, to the WGS 84 ellipsoid", gk7,
         QStringLiteral("+proj=tmerc +ellps=WGS84 +lon_0=39 +k=0.9996 +x_0=500000"), true,
         {{572049.2266, 7153583.7760}, {450020.8301, 6097453.1193}, {683166.7508, 6154254.7576}}, 1e-4},
        // cs2cs -f %.9f ... +to +proj=longlat +datum=WGS84
        {"to WGS 84 degrees", gk7 + towgs84, QStringLiteral("+proj=longlat +datum=WGS84"), false,
         {{40.497363094, 64.500380341}, {38.216173310, 55.021602202}, {41.897965211, 55.500255868}}, 1e-9},
    };
    // A second pass takes the transformations the first one freed, which
    // wait set up: each must convert and say what it did as a new one.
    for (const int pass : {1, 2}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(c.name + std::string(pass == 1 ? "" : ", again"));
            PointTransform t(params(tkProjections, c.source, c.destination));
            ASSERT_TRUE(t.setUp()) << t.error().toStdString();
            EXPECT_EQ(t.unshifted(), c.unshifted);
            for (size_t i = 0; i < points.size(); ++i) {
                double x = points[i].first, y = points[i].second;
                ASSERT_TRUE(t.apply(x, y));
                EXPECT_NEAR(x, c.expected[i].first, c.tolerance) << i;
                EXPECT_NEAR(y, c.expected[i].second, c.tolerance) << i;
            }
        }
    }
    // A shift by a grid that is not there is refused before any point.
    PointTransform missing(params(tkProjections, gk7 + QStringLiteral(" +nadgrids=nosuch.gsb"), utm37));
    EXPECT_FALSE(missing.setUp());
    EXPECT_TRUE(missing.error().startsWith(QStringLiteral("Ошибка при формировании проекции "))) << missing.error().toStdString();
    EXPECT_TRUE(missing.error().contains(QStringLiteral(": не найден файл сетки \"nosuch.gsb\" (файлы сеток ищутся в папке ")))
        << missing.error().toStdString();

    if (!testsupport::haveCs2cs())
        GTEST_SKIP() << "cs2cs is not installed (package proj-bin)";
    // The same through cs2cs itself, for a point of each zone edge.
    PointTransform t(params(tkProjections, gk7 + towgs84, utm37));
    ASSERT_TRUE(t.setUp());
    expectAsCs2cs(t, gk7 + towgs84 + QStringLiteral(" +to ") + utm37, {{7330000, 6200000}, {7670000, 6900000}}, 1e-4);
}

// Every point as cs2cs gives it, to the bit (cs2cs makes the same operation
// between the two systems), and refused where cs2cs refuses it: a
// transformation that is only one projection's inverse and another's
// forward goes through its two steps on their own, one that shifts the
// datum through the library's whole pipeline. Fresh and kept set-ups alike.
TEST(PointTransform, ProjectionsGiveTheBitsOfCs2cs)
{
    if (!testsupport::haveCs2cs())
        GTEST_SKIP() << "cs2cs is not installed (package proj-bin)";
    const QString towgs84 = QStringLiteral(" +towgs84=23.57,-140.95,-79.8,0,-0.35,-0.79,-0.22");
    const QString gk8 = QStringLiteral("+proj=tmerc +ellps=krass +lon_0=45 +x_0=8500000 +k=1");
    const QString utm37 = QStringLiteral("+proj=utm +zone=37 +datum=WGS84");
    const std::vector<std::pair<double, double>> metres = {
        {7572079.25, 7156571.05}, {7450000, 6100000}, {7683243.0897, 6156825.3285}, {1e12, 1e12}};
    const std::vector<std::pair<double, double>> degrees = {{39.5, 64.5}, {33.25, 55.75}, {186.5, 65.25}, {33, 95}};
    struct Case {
        const char *name;
        QString source, destination;
        const std::vector<std::pair<double, double>> &points;
    };
    const Case cases[] = {
        {"one datum, the next zone", gk7, gk8, metres},
        {"another ellipsoid, no shift named", gk7, QStringLiteral("+proj=tmerc +ellps=WGS84 +lon_0=39 +k=0.9996 +x_0=500000"),
         metres},
        {"degrees to the zone", QStringLiteral("+proj=longlat +ellps=krass"), gk7, degrees},
        {"Pulkovo 1942 with its shift to WGS 84", gk7 + towgs84, utm37, metres},
        {"the zone to WGS 84 degrees", gk7 + towgs84, QStringLiteral("+proj=longlat +datum=WGS84"), metres},
    };
    for (const int pass : {1, 2}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(c.name + std::string(pass == 1 ? "" : ", again"));
            const auto expected = testsupport::cs2cs((c.source + QStringLiteral(" +to ") + c.destination).split(u' ', Qt::SkipEmptyParts),
                                                     c.points, QStringLiteral("%.17g"));
            ASSERT_EQ(expected.size(), c.points.size());
            PointTransform t(params(tkProjections, c.source, c.destination));
            ASSERT_TRUE(t.setUp()) << t.error().toStdString();
            for (size_t i = 0; i < c.points.size(); ++i) {
                double x = c.points[i].first, y = c.points[i].second;
                if (std::isnan(expected[i].first)) {
                    EXPECT_FALSE(t.apply(x, y)) << i;
                    EXPECT_EQ(x, c.points[i].first) << i;
                    EXPECT_FALSE(t.error().isEmpty()) << i;
                    continue;
                }
                ASSERT_TRUE(t.apply(x, y)) << i << ' ' << t.error().toStdString();
                EXPECT_EQ(x, expected[i].first) << i;
                EXPECT_EQ(y, expected[i].second) << i;
            }
        }
    }
}

TEST(PointTransform, RefusedSetUpsAndUnconvertiblePoints)
{
    struct Case {
        const char *name;
        TransformParams p;
    };
    const Case cases[] = {
        {"empty source", params(tkProjections, {}, zone5)},
        {"empty destination", params(tkProjections, zone6, {})},
        {"unknown ellipsoid", params(tkOneProjection, " +proj=tmerc +ellps=ITRFMEX")},
        {"unknown projection", params(tkOneProjection, " +proj=foo +ellps=krass +lon_0=33")},
        // The library would take its default ellipsoid; the old one refused.
        {"no ellipsoid", params(tkOneProjection, " +proj=tmerc +lon_0=33d00E +k=1 +x_0=6500000")},
        {"no ellipsoid in the destination", params(tkProjections, zone6, " +proj=tmerc +lon_0=27")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PointTransform t(c.p);
        EXPECT_FALSE(t.setUp());
        EXPECT_TRUE(t.error().startsWith(QStringLiteral("Ошибка при формировании проекции "))) << t.error().toStdString();
        EXPECT_GT(t.error().size(), QStringLiteral("Ошибка при формировании проекции ").size());
    }
    // Kinds 0 and 2 need no projection; an axis, a radius or a datum name
    // the figure as well as an ellipsoid does.
    EXPECT_TRUE(PointTransform(params(tkShift)).setUp());
    for (const char *figure : {"+a=6378245 +rf=298.3", "+R=6371000", "+datum=WGS84"})
        EXPECT_TRUE(PointTransform(params(tkOneProjection, QStringLiteral("+proj=tmerc ") + QLatin1String(figure))).setUp()) << figure;

    // A projection without an inverse cannot take projected points back.
    PointTransform airy(params(tkOneProjection, " +proj=airy +ellps=WGS84"));
    ASSERT_TRUE(airy.setUp());
    double x = 1000, y = 1000;
    EXPECT_FALSE(airy.apply(x, y));
    EXPECT_EQ(x, 1000);
    EXPECT_EQ(y, 1000);
    EXPECT_FALSE(airy.error().isEmpty());
}

TEST(PointTransform, StoredValuesAreRoundedToTheDigits)
{
    struct Case {
        int digits;
        double value, stored;
    };
    const Case cases[] = {
        {3, 1234.56789, 1234.568}, {0, 1234.56789, 1234.56789}, {-1, 1234.56789, 1234.56789},
        // Halves of the decimal figure to the even neighbour (5540944.35 is
        // binary 5540944.3499999996).
        {4, 6322259.70784, 6322259.7078}, {2, -0.125, -0.12}, {1, 5540944.25, 5540944.2}, {1, 5540944.35, 5540944.4},
        {3, 0.0125, 0.012}, {1, 2.25, 2.2}, {1, 3.35, 3.4},
    };
    for (const Case &c : cases) {
        TransformParams p = params(tkShift);
        p.Digits = c.digits;
        EXPECT_DOUBLE_EQ(PointTransform(p).stored(c.value), c.stored) << c.digits << " " << c.value;
    }
}

// Every kind of record the projection editor writes (each projection of its
// list, on WGS 84 and on Krassovsky with a key written after the meridian,
// as users add it), built as the catalogue builds it, goes through one
// projection and from МСК-50 with its key as cs2cs takes the same
// definitions, or is refused naming the record and what it lacks. The UTM
// record has no zone (the editor has no field for it) and the editor's k = 1:
// cs2cs is given the zone the meridian names.
TEST(PointTransform, EveryRecordTheEditorWritesWorksOrIsNamed)
{
    if (!testsupport::haveCs2cs())
        GTEST_SKIP() << "cs2cs is not installed (package proj-bin)";
    const QString key = QStringLiteral(" +towgs84=23.57,-140.95,-79.8,0,-0.35,-0.79,-0.22");
    const TGeoProjectRecord msk{9, QStringLiteral("МСК-50 зона 1"), "tmerc", "krass", "35d29E" + key, "", 1, 1250000,
                                -5712900.566, true};
    struct Case {
        const char *projection;
        const char *refusal; // what the record lacks; null: it works
    };
    const Case cases[] = {
        {"aea", "не заданы стандартные параллели (+lat_1, +lat_2; полей для них в записи нет, их можно дописать в "
                "поле \"Долгота\")"},
        {"airy", nullptr},
        {"lcc", "не заданы стандартные параллели (+lat_1, +lat_2; полей для них в записи нет, их можно дописать в "
                "поле \"Долгота\")"},
        {"leac", nullptr},
        {"merc", nullptr},
        {"omerc", "не задан азимут центральной линии (+alpha) или две её точки (+lat_1, +lon_1, +lat_2, +lon_2; "
                  "полей для них в записи нет, их можно дописать в поле \"Долгота\")"},
        {"tmerc", nullptr},
        {"utm", nullptr},
    };
    const std::vector<std::pair<double, double>> degrees = {{38.5, 55.2}, {39.7, 56.1}};
    const std::vector<std::pair<double, double>> mskPoints = {{1295012.34, 462587.65}, {1295098.76, 462605.43}};
    for (const Case &c : cases)
        for (const bool withKey : {false, true}) {
            const QString projection = QString::fromLatin1(c.projection);
            const QString ellipsoid = withKey ? QStringLiteral("krass") : QStringLiteral("WGS84");
            const TGeoProjectRecord record{8, QStringLiteral("Запись ") + projection, projection, ellipsoid,
                                           QStringLiteral("39d00E") + (withKey ? key : QString()),
                                           withKey ? QStringLiteral("55d00N") : QString(), 1, 0, 0, true};
            const QString definition = BuildProjString(record);
            SCOPED_TRACE(definition.toStdString());
            PointTransform one(params(tkOneProjection, definition));
            PointTransform between(params(tkProjections, BuildProjString(msk), definition));
            if (c.refusal) {
                EXPECT_EQ(recordRefusal(record), QStringLiteral("Проекция \"Запись ") + projection +
                                                     QStringLiteral("\" не может быть использована: ") +
                                                     QString::fromUtf8(c.refusal) +
                                                     QStringLiteral(". Координаты не преобразованы."));
                EXPECT_FALSE(one.setUp());
                EXPECT_TRUE(one.error().endsWith(QString::fromUtf8(c.refusal))) << one.error().toStdString();
                EXPECT_FALSE(between.setUp());
                continue;
            }
            EXPECT_EQ(recordRefusal(record), QString());
            // The same definition as cs2cs takes it: UTM by its zone.
            QString given = projection == u"utm" ? QStringLiteral("+proj=utm +zone=37 +ellps=") + ellipsoid
                                                 : definition.trimmed();
            ASSERT_TRUE(one.setUp()) << one.error().toStdString();
            one.setUnits(TStoredUnits::Degrees);
            // One projection is a projection alone: the key takes no part.
            expectAsCs2cs(one, QStringLiteral("+proj=longlat +ellps=") + ellipsoid + QStringLiteral(" +to ") +
                                   QString(given).remove(key),
                          degrees, 1e-4);
            ASSERT_TRUE(between.setUp()) << between.error().toStdString();
            if (!withKey)
                given += QStringLiteral(" +towgs84=0,0,0"); // the catalogue's WGS 84 is the datum
            expectAsCs2cs(between, BuildProjString(msk).trimmed() + QStringLiteral(" +to ") + given, mskPoints, 1e-4);
        }
}

#include "geodesy/LayerProjection.h"
#include "mapdata/LayerUnits.h"
#include "mapdata/MapDataCore.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>

using mapdata::Box;

// The map data core over the real projection library: a layer is shown the
// way its extent says, as a whole. Degrees north of 60 and across it go
// forward through zone 7, metres of the zone back to degrees:
//   cs2cs -f %.4f +proj=longlat +ellps=krass +to +proj=tmerc +ellps=krass +lon_0=39 +x_0=7500000 +k=1
//   cs2cs -f %.10f <zone 7> +to +proj=longlat +ellps=krass
TEST(LayerProjectionOverTheLibrary, ALayerIsShownTheWayItsExtentSays)
{
    geodesy::LayerProjectionLibrary lib;
    MapDataCore core;
    core.setProjectionLibrary(&lib);
    auto zone7 = [](double x0, double y0, double x1, double y1) {
        TMapLayer l;
        l.Transform = true;
        l.Projection = QStringLiteral("tmerc");
        l.Ellipsoid = QStringLiteral("krass");
        l.Longitude = QStringLiteral("39");
        l.Proj_K = 1;
        l.Proj_X = 7500000;
        TBlockExtent b;
        b.XMin = x0, b.YMin = y0, b.XMax = x1, b.YMax = y1;
        l.Stored.StoredBlocks = {b};
        return l;
    };
    core.Project().Layers = {zone7(39.5, 59.9, 40.53, 64.51), zone7(7527984, 6643153, 7573548, 7157709)};
    struct Case { int layer; double x, y, ex, ey, tolerance; };
    const Case cases[] = {
        {0, 40.5, 64.5, 7572079.2527, 7156571.0534, 1e-4},
        {0, 39.5, 59.9, 7527984.4449, 6643153.4016, 1e-4},
        {0, 39.6, 60.1, 7533379.1560, 6665482.1053, 1e-4},
        {1, 7572079.25, 7156571.05, 40.4999999428, 64.4999999698, 1e-9},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(core.InitLayerProjection(c.layer));
        core.DecideLayerUnits(c.layer);
        double x = c.x, y = c.y;
        core.ProjectLayerPoint(x, y);
        EXPECT_NEAR(x, c.ex, c.tolerance) << c.x << "," << c.y;
        EXPECT_NEAR(y, c.ey, c.tolerance) << c.x << "," << c.y;
        // And back, as a write into the layer takes a map point.
        core.UnprojectLayerPoint(x, y);
        EXPECT_NEAR(x, c.x, 1e-6) << c.x << "," << c.y;
        EXPECT_NEAR(y, c.y, 1e-6) << c.x << "," << c.y;
        core.FreeLayerProjection();
    }
    EXPECT_EQ(core.Project().Layers[0].Stored.Units, TStoredUnits::Degrees);
    EXPECT_EQ(core.Project().Layers[1].Stored.Units, TStoredUnits::Metres);

    // A definition the library refuses: no projection, no message.
    core.Project().Layers[0].Projection = QStringLiteral("nonesuch");
    EXPECT_FALSE(core.InitLayerProjection(0));
    double x = 33, y = 50;
    core.ProjectLayerPoint(x, y);
    EXPECT_EQ(x, 33);
}

// Where the map shows a layer in degrees, its lengths and areas are taken on
// the ellipsoid of what it is shown through (cs2cs -le: krass a=6378245
// rf=298.3, WGS84 a=6378137 rf=298.257223563), whichever way the definition
// names it; a layer without a projection in degrees on the one its
// "Ellipsoid" field names, else on WGS 84 (GPS degrees). Where the map shows
// metres (a layer of metres without a projection, a layer of degrees
// projected) there is none: the plane measures them.
TEST(LayerProjectionOverTheLibrary, LayersShownInDegreesAreMeasuredOnTheirEllipsoid)
{
    geodesy::LayerProjectionLibrary lib;
    MapDataCore core;
    core.setProjectionLibrary(&lib);
    struct Case {
        const char *what;
        const char *definition; // the full text; "" none
        const char *ellipsoid;  // the field
        bool transform;         // a definition of the fields (zone 7)
        Box stored;
        std::optional<std::pair<double, double>> expected; // a, 1/f (0: a sphere)
    };
    const Case cases[] = {
        {"degrees projected through zone 7", "", "krass", true, {40.5, 64.5, 40.6, 64.6}, std::nullopt},
        {"metres of zone 7 shown as degrees", "", "krass", true, {7572079, 7156571, 7573000, 7157000},
         std::pair{6378245.0, 298.3}},
        {"metres of UTM 37 on the WGS 84 datum", "+proj=utm +zone=37 +datum=WGS84", "", false,
         {323860, 6176257, 323948, 6176298}, std::pair{6378137.0, 298.257223563}},
        {"metres of a plane on a sphere", "+proj=tmerc +R=6371000 +lon_0=39", "", false, {100000, 6000000, 100100, 6000100},
         std::pair{6371000.0, 0.0}},
        {"GPS degrees without a projection", "", "", false, {38.12, 55.11, 38.13, 55.12},
         std::pair{6378137.0, 298.257223563}},
        {"degrees without a projection on the field's ellipsoid", "", "krass", false, {38.12, 55.11, 38.13, 55.12},
         std::pair{6378245.0, 298.3}},
        {"metres without a projection", "", "krass", false, {1295012, 462587, 1295098, 462631}, std::nullopt},
    };
    for (const Case &c : cases) {
        TMapLayer l;
        l.VykProject = *c.definition != 0;
        l.StrProject = QString::fromLatin1(c.definition);
        l.Transform = c.transform;
        l.Ellipsoid = QString::fromLatin1(c.ellipsoid);
        if (c.transform) {
            l.Projection = QStringLiteral("tmerc");
            l.Longitude = QStringLiteral("39");
            l.Proj_K = 1;
            l.Proj_X = 7500000;
        }
        TBlockExtent b;
        b.XMin = c.stored.XMin, b.YMin = c.stored.YMin, b.XMax = c.stored.XMax, b.YMax = c.stored.YMax;
        l.Stored.StoredBlocks = {b};
        core.Project().Layers = {l};
        core.InitLayerProjection(0);
        core.DecideLayerUnits(0);
        core.FreeLayerProjection();
        const std::optional<measure::Ellipsoid> e = core.ShownDegreesEllipsoid(0);
        ASSERT_EQ(e.has_value(), c.expected.has_value()) << c.what;
        if (!e)
            continue;
        EXPECT_NEAR(e->A, c.expected->first, 1e-6) << c.what;
        EXPECT_NEAR(e->F, c.expected->second ? 1 / c.expected->second : 0, 1e-15) << c.what;
    }
}

#include "geodesy/LayerProjection.h"
#include "mapdata/MapDataCore.h"

#include <gtest/gtest.h>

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

#include "mapdata/MapDataCore.h"

#include "LayerFixtures.h"
#include "support/NoticeTexts.h"
#include "support/ScriptedAnswers.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

using namespace fixtures;

TEST(LayerProjection, DefinitionFromTheLayerFields)
{
    auto fields = [] {
        TMapLayer l;
        l.Transform = true;
        l.Projection = QStringLiteral("tmerc");
        l.Ellipsoid = QStringLiteral("krass");
        l.Longitude = QStringLiteral("33");
        l.Proj_K = 1;
        l.Proj_X = 6500000;
        l.Proj_Y = 0;
        return l;
    };
    struct Case { const char *name; TMapLayer layer; const char *definition; };
    std::vector<Case> cases;
    cases.push_back({"fields", fields(), " +proj=tmerc +ellps=krass +lon_0=33 +k=1 +x_0=6500000"});
    {
        TMapLayer l = fields();
        l.Ellipsoid = QStringLiteral("  ");
        cases.push_back({"no ellipsoid", l, ""});
    }
    {
        TMapLayer l = fields();
        l.Transform = false;
        cases.push_back({"fields without the flag", l, ""});
    }
    {
        TMapLayer l = fields();
        l.Projection = QStringLiteral(" utm ");
        l.Latitude = QStringLiteral(" 0d0N ");
        l.Longitude.clear();
        l.Proj_X = 6500000.5;
        l.Proj_Y = -0.25;
        l.Proj_K = 0;
        cases.push_back({"trimmed texts, fractions, zeros left out", l,
                         " +proj=utm +ellps=krass +lat_0=0d0N +x_0=6500000.5 +y_0=-0.25"});
    }
    {
        TMapLayer l = fields();
        l.VykProject = true;
        l.StrProject = QStringLiteral("+proj=tmerc +towgs84=0,0,0");
        cases.push_back({"full text, then the pieces", l,
                         "+proj=tmerc +towgs84=0,0,0 +proj=tmerc +ellps=krass +lon_0=33 +k=1 +x_0=6500000"});
    }
    {
        TMapLayer l;
        l.VykProject = true;
        l.StrProject = QStringLiteral("+proj=utm +zone=36");
        l.Projection = QStringLiteral("tmerc");
        cases.push_back({"full text only", l, "+proj=utm +zone=36"});
    }
    {
        TMapLayer l = fields();
        l.VykProject = true;
        cases.push_back({"empty full text: the pieces", l, " +proj=tmerc +ellps=krass +lon_0=33 +k=1 +x_0=6500000"});
    }
    {
        // An angle typed with a decimal comma is read as the user means it;
        // pieces after an angle keep theirs.
        TMapLayer l = fields();
        l.Longitude = QStringLiteral(" 30,5 ");
        l.Latitude = QStringLiteral("0 +towgs84=23.57,-140.95,-79.8");
        cases.push_back({"decimal comma", l,
                         " +proj=tmerc +ellps=krass +lon_0=30.5 +lat_0=0 +towgs84=23.57,-140.95,-79.8 +k=1 +x_0=6500000"});
    }
    for (const Case &c : cases)
        EXPECT_EQ(layerProjectionDefinition(c.layer), QString::fromUtf8(c.definition)) << c.name;
}

namespace {

// A made-up projection: radians times 1000 plus 100000 (so the results count
// as projected), and back. Accepts definitions holding "+proj=fake"; with
// "+served" it serves everywhere without distortion (so small metres are
// metres of it as well as degrees).
struct FakeProjection : IProjection {
    bool served = false;
    void forward(double &x, double &y) override
    {
        x = x * 1000 + 100000;
        y = y * 1000 + 100000;
    }
    void inverse(double &x, double &y) override
    {
        x = (x - 100000) / 1000;
        y = (y - 100000) / 1000;
    }
    bool scale(double, double, double &h, double &k) override
    {
        h = k = 1;
        return served;
    }
};
struct FakeLibrary : ILayerProjection {
    std::vector<QString> definitions;
    std::unique_ptr<IProjection> setUp(const QString &definition, const QString &) override
    {
        definitions.push_back(definition);
        if (!definition.contains(QStringLiteral("+proj=fake")))
            return nullptr;
        auto p = std::make_unique<FakeProjection>();
        p->served = definition.contains(QStringLiteral("+served"));
        return p;
    }
    QString lastError() const override { return QStringLiteral("unknown projection"); }
};

using fixtures::kDegreesPerRadian;
double fwd(double degrees) { return degrees / kDegreesPerRadian * 1000 + 100000; }

TMapLayer projected(const QString &fileName, const char *projection = "fake")
{
    TMapLayer l;
    l.FileName = fileName;
    l.Transform = true;
    l.Projection = QString::fromUtf8(projection);
    l.Ellipsoid = QStringLiteral("any");
    return l;
}

} // namespace

double inv(double metres) { return (metres - 100000) / 1000 * kDegreesPerRadian; }

// A layer is shown one way as a whole, by its extent: degrees across 60
// (points, boxes, blocks and extent) all go forward, metres all go back to
// degrees. An extent that reads both ways is taken for degrees until the
// user says; the word turns the whole layer. Writes take map points back
// the same way.
TEST(LayerProjection, ALayerIsShownOneWayByItsExtent)
{
    testsupport::TempFolder dir;
    MapDataCore core;
    FakeLibrary lib;
    core.setProjectionLibrary(&lib);
    core.SetWorkDir(dir.path());
    auto write = [&](const char *name, double x0, double y0, double x1, double y1) {
        const Layer files = layer(3, {x0, y0, x1, y1}, {polyContent(3, {x0, y0, x1, y1}, {0}, {{x0, y0}, {x1, y1}})});
        dir.write(QString::fromLatin1(name) + QStringLiteral(".shp"), files.shp);
        dir.write(QString::fromLatin1(name) + QStringLiteral(".shx"), files.shx);
    };
    write("across", 10, 59, 20, 61);
    write("metres", 101000, 100500, 101500, 101000);
    write("local", 10, 59, 20, 61);
    core.Project().Layers = {projected(QStringLiteral("across.shp")), projected(QStringLiteral("metres.shp")),
                            projected(QStringLiteral("local.shp"), "fake +served")};
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(core.OpenLayerFiles(i).Read) << i;
    auto points = [&](int l) {
        TShpObject s;
        core.ReadObject(mapdata::MapView(), l, 0, s);
        return std::vector<double>{s.Parts[0].Points[0].X, s.Parts[0].Points[0].Y, s.Parts[0].Points[1].X,
                                   s.Parts[0].Points[1].Y, s.XMax, s.YMax};
    };
    const TMapLayer &across = core.Project().Layers[0], &metres = core.Project().Layers[1],
                    &local = core.Project().Layers[2];
    EXPECT_EQ(across.Stored.Units, TStoredUnits::Degrees);
    EXPECT_FALSE(across.Stored.Ambiguous);
    const std::vector<double> forward = {fwd(10), fwd(59), fwd(20), fwd(61), fwd(20), fwd(61)};
    EXPECT_EQ(points(0), forward);
    EXPECT_DOUBLE_EQ(across.MtMaxY, fwd(61));
    EXPECT_DOUBLE_EQ(across.Blocks[0].YMin, fwd(59));
    EXPECT_EQ(metres.Stored.Units, TStoredUnits::Metres);
    EXPECT_EQ(points(1), (std::vector<double>{inv(101000), inv(100500), inv(101500), inv(101000), inv(101500),
                                              inv(101000)}));

    // Read as metres of "+served", the extent lies where it serves as well.
    EXPECT_TRUE(local.Stored.Ambiguous);
    EXPECT_EQ(local.Stored.effective(), TStoredUnits::Degrees);
    EXPECT_EQ(points(2), forward);
    core.Project().Layers[2].Stored.Answer = TStoredUnits::Metres;
    core.RecalcLayerExtents(2);
    EXPECT_EQ(points(2), (std::vector<double>{inv(10), inv(59), inv(20), inv(61), inv(20), inv(61)}));
    EXPECT_DOUBLE_EQ(local.MtMaxY, inv(61));
    EXPECT_EQ(local.Stored.Answer, TStoredUnits::Metres); // the word holds over the next decision

    // A map point goes into each layer the way back.
    double x = fwd(15), y = fwd(60.5);
    core.MapPointToLayer(0, x, y);
    EXPECT_NEAR(x, 15, 1e-9);
    EXPECT_NEAR(y, 60.5, 1e-9);
    x = inv(101200), y = inv(100700);
    core.MapPointToLayer(1, x, y);
    EXPECT_NEAR(x, 101200, 1e-9);
    EXPECT_NEAR(y, 100700, 1e-9);

    // Without a library, or on a layer without a projection, points stay.
    core.Project().Layers.push_back(TMapLayer{});
    EXPECT_FALSE(core.InitLayerProjection(3));
    x = 33, y = 50;
    core.ProjectLayerPoint(x, y);
    EXPECT_EQ(x, 33);
    core.FreeLayerProjection();
    core.setProjectionLibrary(nullptr);
    EXPECT_FALSE(core.InitLayerProjection(0));
    EXPECT_FALSE(core.InitLayerProjection(7));
}

TEST(LayerProjection, ReadersConvertPointsAndBoxCorners)
{
    testsupport::TempFolder dir;
    MapDataCore core;
    FakeLibrary lib;
    core.setProjectionLibrary(&lib);
    core.SetWorkDir(dir.path());
    const Layer files = layer(5, {}, {polyContent(5, {30, 40, 35, 45}, {0}, {{30, 40}, {35, 45}, {30, 45}}),
                                      polyContent(5, {1, 1, 2, 2}, {0}, {{1, 1}, {2, 2}, {1, 2}})});
    for (const char *name : {"geo", "plain"}) {
        dir.write(QString::fromUtf8(name) + QStringLiteral(".shp"), files.shp);
        dir.write(QString::fromUtf8(name) + QStringLiteral(".shx"), files.shx);
    }
    core.Project().Layers = {projected(QStringLiteral("geo.shp")), TMapLayer{}};
    core.Project().Layers[1].FileName = QStringLiteral("plain.shp");
    for (TMapLayer &l : core.Project().Layers)
        for (size_t i = 0; i < 2; ++i) {
            TMapObject o;
            o.ShpOffset = files.offsets[i];
            o.ShpLength = files.lengths[i] * 2;
            l.Objects.push_back(o);
        }

    TShpObject s;
    core.ReadObject(mapdata::MapView(), 0, 0, s);
    EXPECT_DOUBLE_EQ(s.XMin, fwd(30));
    EXPECT_DOUBLE_EQ(s.YMax, fwd(45));
    ASSERT_EQ(s.Parts.size(), 1u);
    EXPECT_DOUBLE_EQ(s.Parts[0].Points[1].X, fwd(35));
    EXPECT_DOUBLE_EQ(s.Parts[0].Points[2].Y, fwd(45));
    EXPECT_FALSE(core.LayerProjection()); // released at the end of the call

    // The next layer has no projection: its values come back exactly.
    core.ReadObject(mapdata::MapView(), 1, 0, s);
    EXPECT_EQ(s.XMin, 30);
    EXPECT_EQ(s.Parts[0].Points[1].X, 35);

    // The stream converts heads and points.
    TLayerStream st;
    core.OpenLayerStream(st, 0);
    core.ReadShapeRecord(st, 0, 1);
    EXPECT_DOUBLE_EQ(st.PolyHead.XMax, fwd(2));
    TShpPoint p;
    ASSERT_TRUE(core.ReadShapePoint(st, 0, p, 1));
    ASSERT_TRUE(core.ReadShapePoint(st, 0, p, 1));
    EXPECT_DOUBLE_EQ(p.X, fwd(2));
    core.CloseLayerStream(st);

    // The extents: block corners converted, the layer extent from them. With
    // 100 entries (the others empty) the second block is empty and stays 0.
    core.Project().Layers[0].Objects.resize(100);
    core.RecalcLayerExtents(0);
    const TMapLayer &l = core.Project().Layers[0];
    ASSERT_EQ(l.Blocks.size(), 2u);
    EXPECT_DOUBLE_EQ(l.Blocks[0].XMin, fwd(1));
    EXPECT_DOUBLE_EQ(l.Blocks[0].YMax, fwd(45));
    EXPECT_DOUBLE_EQ(l.MtMinX, fwd(1));
    EXPECT_DOUBLE_EQ(l.MtMaxX, fwd(35));
    EXPECT_EQ(l.Blocks[1].XMin, 0); // the empty block is not converted
    EXPECT_EQ(l.Blocks[1].YMax, 0);
    EXPECT_FALSE(core.LayerProjection());
    core.RecalcLayerExtents(1);
    EXPECT_EQ(core.Project().Layers[1].MtMaxX, 35);
}

TEST(LayerProjection, OpeningAndRecalculationKeepBlocksAndExtentInMapCoordinates)
{
    // Opening, the recalculation after a save and that of the extents give
    // the same map boxes; the headers keep the layer's own units. An empty
    // layer's zero box is not converted into a far point.
    testsupport::TempFolder dir;
    MapDataCore core;
    FakeLibrary lib;
    core.setProjectionLibrary(&lib);
    core.SetWorkDir(dir.path());
    const Layer files = layer(5, {30, 40, 35, 45}, {polyContent(5, {30, 40, 35, 45}, {0}, {{30, 40}, {35, 45}, {30, 45}})});
    dir.write(QStringLiteral("geo.shp"), files.shp);
    dir.write(QStringLiteral("geo.shx"), files.shx);
    const Layer empty = layer(5, {}, {});
    dir.write(QStringLiteral("none.shp"), empty.shp);
    dir.write(QStringLiteral("none.shx"), empty.shx);
    core.Project().Layers = {projected(QStringLiteral("geo.shp")), projected(QStringLiteral("none.shp"))};

    ASSERT_TRUE(core.OpenLayerFiles(0).Read);
    const TMapLayer &l = core.Project().Layers[0];
    auto expectMapBoxes = [&](const char *step) {
        SCOPED_TRACE(step);
        EXPECT_DOUBLE_EQ(l.Blocks[0].XMin, fwd(30));
        EXPECT_DOUBLE_EQ(l.Blocks[0].YMax, fwd(45));
        EXPECT_DOUBLE_EQ(l.MtMinX, fwd(30));
        EXPECT_DOUBLE_EQ(l.MtMaxY, fwd(45));
    };
    expectMapBoxes("open");
    ASSERT_TRUE(core.RecalcLayer(0));
    expectMapBoxes("recalculation");
    EXPECT_EQ(dir.read(QStringLiteral("geo.shp")).mid(36, 32), files.shp.mid(36, 32));
    core.RecalcLayerExtents(0);
    expectMapBoxes("extents");

    ASSERT_TRUE(core.OpenLayerFiles(1).Read);
    EXPECT_EQ(core.Project().Layers[1].MtMinX, 0);
    EXPECT_EQ(core.Project().Layers[1].MtMaxY, 0);
}

TEST(LayerProjection, AProjectionTheLibraryRefusesIsReportedWhenTheLayerOpens)
{
    // The layer opens in its own units, and the user is told which text the
    // library refused and why; a projection it takes says nothing.
    testsupport::TempFolder dir;
    MapDataCore core;
    FakeLibrary lib;
    core.setProjectionLibrary(&lib);
    core.SetWorkDir(dir.path());
    const Layer files = layer(5, {30, 40, 35, 45}, {polyContent(5, {30, 40, 35, 45}, {0}, {{30, 40}, {35, 45}, {30, 45}})});
    for (const char *name : {"geo", "bad"}) {
        dir.write(QString::fromLatin1(name) + QStringLiteral(".shp"), files.shp);
        dir.write(QString::fromLatin1(name) + QStringLiteral(".shx"), files.shx);
    }
    core.Project().Layers = {projected(QStringLiteral("geo.shp")), projected(QStringLiteral("bad.shp"), "nonsense")};
    for (TMapLayer &l : core.Project().Layers)
        l.MapType = mtShapeLayer;

    testsupport::ScriptedAnswers answers;
    ASSERT_TRUE(core.OpenLayer(QStringLiteral("geo.shp"), 0, false));
    EXPECT_TRUE(testsupport::noticeTexts(core).isEmpty());
    ASSERT_TRUE(core.OpenLayer(QStringLiteral("bad.shp"), 1, false));
    EXPECT_TRUE(answers.messages().empty());
    const QStringList told = testsupport::noticeTexts(core);
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(told[0],
              QStringLiteral("Неверная проекция слоя bad.shp: +proj=nonsense +ellps=any (unknown projection). "
                             "Слой показан без проекции !"));
    EXPECT_EQ(core.Project().Layers[1].MtMinX, 30);
    EXPECT_DOUBLE_EQ(core.Project().Layers[0].MtMinX, fwd(30));
    for (int i = 0; i < 2; ++i)
        core.RestoreLayerBackup(i, true);
}

// Buffer zones of the selected polygons, lines and points, committed into
// layers made byte by byte.

#include "ExchangeFixtures.h"

#include "support/GdalTools.h"

#include <QFile>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cmath>

using exchange::poly;
using exchange::XY;

namespace {

struct BufferZonesMap {
    exchange::Workspace ws;
    int parcels, roads, points, zones, cosmetic;
    BufferZonesMap()
    {
        parcels = ws.addLayer(QStringLiteral("parcels"), 5,
                              {poly(5, {{{100, 100}, {110, 100}, {110, 110}, {100, 110}, {100, 100}}}),
                               // two parts, the second ring left open
                               poly(5, {{{200, 200}, {210, 200}, {210, 210}, {200, 210}, {200, 200}},
                                        {{300, 300}, {310, 300}, {310, 310}, {300, 310}}})});
        roads = ws.addLayer(QStringLiteral("roads"), 3,
                            {poly(3, {{{0, 0}, {10, 0}}}),
                             // turns back onto itself at (60, 50)
                             poly(3, {{{50, 50}, {60, 50}, {50, 50}}}),
                             poly(3, {{{70, 70}}})});
        points = ws.addLayer(QStringLiteral("points"), 1, {fixtures::pointContent(1, 500, 500)});
        zones = ws.addLayer(QStringLiteral("zones"), 5);
        cosmetic = ws.addLayer(QStringLiteral("cosmetic"), 8);
    }
    std::vector<XY> zone(int layer, int index)
    {
        TShpObject shape;
        ws.core.ReadObject(ws.engine.view, layer, index, shape);
        return exchange::partsOf(shape);
    }
};

void expectRing(const std::vector<XY> &got, const XY &want, const char *what)
{
    ASSERT_EQ(got.size(), 1u) << what;
    ASSERT_EQ(got[0].size(), want.size()) << what;
    for (size_t k = 0; k < want.size(); ++k) {
        EXPECT_NEAR(got[0][k].first, want[k].first, 1e-9) << what << " point " << k;
        EXPECT_NEAR(got[0][k].second, want[k].second, 1e-9) << what << " point " << k;
    }
}

} // namespace

TEST(BufferZones, ZonesOfPolygonsLinesAndPointsBecomePolygons)
{
    BufferZonesMap m;
    // Polygons: one ring per part, an open ring taken as closed; each zone
    // is stored clockwise, as an outer ring.
    m.ws.select(m.parcels, 0);
    m.ws.select(m.parcels, 1);
    m.ws.select(m.parcels, 9);     // past the table: skipped
    m.ws.core.BufferPolygons(m.ws.engine.view, m.ws.engine.selection, m.zones, 1);
    ASSERT_EQ(m.ws.core.Project().Layers[m.zones].Objects.size(), 3u);
    expectRing(m.zone(m.zones, 0), {{99, 99}, {99, 111}, {111, 111}, {111, 99}, {99, 99}}, "square");
    expectRing(m.zone(m.zones, 1), {{199, 199}, {199, 211}, {211, 211}, {211, 199}, {199, 199}}, "first part");
    // The open ring's zone is closed by the commit (a single ring).
    expectRing(m.zone(m.zones, 2), {{299, 299}, {299, 311}, {311, 311}, {311, 299}, {299, 299}}, "open part");
    // Only the last zone stays selected.
    ASSERT_EQ(m.ws.engine.selection.Entries.size(), 1u);
    EXPECT_EQ(m.ws.engine.selection.Entries[0].Index, 2);
    // The zones of one command are undone and redone together.
    auto gone = [&] {
        std::vector<bool> out;
        for (const TMapObject &obj : m.ws.core.Project().Layers[m.zones].Objects)
            out.push_back(obj.Deleted);
        return out;
    };
    m.ws.core.UndoCommand();
    EXPECT_EQ(gone(), (std::vector<bool>{true, true, true}));
    m.ws.core.RedoCommand();
    EXPECT_EQ(gone(), (std::vector<bool>{false, false, false}));

    // Lines: a band with square ends; the other sign takes the other side.
    m.ws.engine.ClearSelection();
    m.ws.select(m.roads, 0);
    m.ws.core.BufferLines(m.ws.engine.view, m.ws.engine.selection, m.zones, -1);
    expectRing(m.zone(m.zones, 3), {{0, 1}, {10, 1}, {10, -1}, {0, -1}, {0, 1}}, "band");

    // Points: a square of radius r with sides along the axes.
    m.ws.engine.ClearSelection();
    m.ws.select(m.points, 0);
    m.ws.core.BufferPoints(m.ws.engine.view, m.ws.engine.selection, m.zones, 4, std::sqrt(2.0));
    expectRing(m.zone(m.zones, 4), {{501, 501}, {501, 499}, {499, 499}, {499, 501}, {501, 501}}, "square");
    EXPECT_FALSE(m.ws.core.NewObject().Drawing);
    EXPECT_TRUE(m.ws.core.NewObject().Points.empty());
}

TEST(BufferZones, ZonesStayFiniteAndArePolygonsInTextLayers)
{
    BufferZonesMap m;
    // A line that turns back onto itself and a line of one point: the band of
    // the first would cross itself, and is refused with a word naming it; the
    // second gives nothing. The layer's box stays as it was.
    m.ws.select(m.roads, 1);
    m.ws.select(m.roads, 2);
    const QByteArray header = m.ws.file(QStringLiteral("zones.Shp")).left(100);
    m.ws.core.BufferLines(m.ws.engine.view, m.ws.engine.selection, m.zones, 1);
    EXPECT_TRUE(m.ws.core.Project().Layers[m.zones].Objects.empty());
    EXPECT_EQ(m.ws.file(QStringLiteral("zones.Shp")).left(100), header);
    const std::vector<mapdata::Notice> said = m.ws.core.Notices().take();
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0].text, QStringLiteral("Буфферные зоны не построены:\nзона объекта 2 слоя roads: контур с самопересечением"));

    // In a text/symbol layer a zone of a line is a polygon object (kind 5).
    m.ws.engine.ClearSelection();
    m.ws.select(m.roads, 0);
    m.ws.core.BufferLines(m.ws.engine.view, m.ws.engine.selection, m.cosmetic, 1);
    ASSERT_EQ(m.ws.core.Project().Layers[m.cosmetic].Objects.size(), 1u);
    const QByteArray text = exchange::recordContent(m.ws.file(QStringLiteral("cosmetic.Shp")), 0);
    EXPECT_EQ(qFromLittleEndian<qint32>(text.constData()), 5);
    EXPECT_EQ(qFromLittleEndian<qint32>(text.constData() + 428), 5);   // points
}

// The zone of a parcel with an enclave is one polygon: the outer ring grown,
// the enclave shrunk and still a hole (the enclave was a polygon of its own,
// laid over a zone filled where the enclave is). An enclave narrower than
// twice the width is gone from the zone; each part of a parcel of two parts
// has its own zone. As GEOS's mitred buffer has them.
TEST(BufferZones, AZoneKeepsTheHolesOfItsPolygon)
{
    BufferZonesMap m;
    // Outer rings clockwise, holes counter-clockwise, as the format keeps them.
    const int holed = m.ws.addLayer(
        QStringLiteral("holed"), 5,
        {poly(5, {{{0, 0}, {0, 20}, {20, 20}, {20, 0}, {0, 0}}, {{5, 5}, {15, 5}, {15, 15}, {5, 15}, {5, 5}}}),
         poly(5, {{{30, 0}, {30, 10}, {40, 10}, {40, 0}, {30, 0}},
                  {{34, 4}, {35.5, 4}, {35.5, 5.5}, {34, 5.5}, {34, 4}},
                  {{50, 0}, {50, 10}, {60, 10}, {60, 0}, {50, 0}}})});
    m.ws.select(holed, 0);
    m.ws.select(holed, 1);
    m.ws.core.BufferPolygons(m.ws.engine.view, m.ws.engine.selection, m.zones, -1);
    ASSERT_EQ(m.ws.core.Project().Layers[m.zones].Objects.size(), 3u);
    const std::vector<XY> zone = m.zone(m.zones, 0);
    ASSERT_EQ(zone.size(), 2u);
    expectRing({zone[0]}, {{-1, -1}, {-1, 21}, {21, 21}, {21, -1}, {-1, -1}}, "outer ring");
    expectRing({zone[1]}, {{6, 6}, {14, 6}, {14, 14}, {6, 14}, {6, 6}}, "enclave");
    expectRing(m.zone(m.zones, 1), {{29, -1}, {29, 11}, {41, 11}, {41, -1}, {29, -1}}, "part with a narrow enclave");
    expectRing(m.zone(m.zones, 2), {{49, -1}, {49, 11}, {61, 11}, {61, -1}, {49, -1}}, "part apart");
    if (!testsupport::haveShapely())
        GTEST_SKIP() << "python3-gdal or python3-shapely is not installed";
    // (GDAL opens the names it spells itself: the layer's files as "zones.shp".)
    for (const char *ext : {"shp", "shx", "dbf"})
        ASSERT_TRUE(QFile::copy(m.ws.dir.file(QStringLiteral("zones.") + QChar::fromLatin1(ext[0]).toUpper() +
                                              QLatin1String(ext + 1)),
                                m.ws.dir.file(QStringLiteral("zones-read.") + QLatin1String(ext))));
    const std::vector<testsupport::RingVerdict> v = testsupport::ringVerdicts(m.ws.dir.file(QStringLiteral("zones-read.shp")));
    ASSERT_EQ(v.size(), 3u);
    // shapely: Polygon(outer, [hole]).buffer(1, join_style=2).area
    const double areas[] = {22 * 22 - 8 * 8, 12 * 12, 12 * 12};
    for (size_t i = 0; i < v.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(v[i].closed && v[i].oriented && v[i].valid) << v[i].reason.toStdString();
        EXPECT_NEAR(v[i].area, areas[i], 1e-9);
    }
}

// Zones of parcels as GEOS's mitred buffer has them, outward and inward
// (their areas); an inward zone wider than the parcel, which GEOS finds
// empty, is none (a square turned back out was stored), said in the order of
// the parcels: nothing left of the square and of the parcel whose enclave
// grew over it, and the L, whose offset ring crosses itself where its arms
// have no width left, refused as no outline.
TEST(BufferZones, ZonesOfParcelsAreGeosBuffers)
{
    if (!testsupport::haveShapely())
        GTEST_SKIP() << "python3-gdal or python3-shapely is not installed";
    BufferZonesMap m;
    // A square, an L of arms 10 wide, a square with an enclave: outer rings
    // clockwise, holes counter-clockwise.
    const int sources = m.ws.addLayer(
        QStringLiteral("sources"), 5,
        {poly(5, {{{0, 0}, {0, 20}, {20, 20}, {20, 0}, {0, 0}}}),
         poly(5, {{{40, 0}, {40, 30}, {50, 30}, {50, 10}, {70, 10}, {70, 0}, {40, 0}}}),
         poly(5, {{{100, 0}, {100, 40}, {140, 40}, {140, 0}, {100, 0}}, {{110, 10}, {130, 10}, {130, 30}, {110, 30}, {110, 10}}})},
        // (GDAL reads as many records as the table has rows.)
        {exchange::row("1", "", "", ""), exchange::row("2", "", "", ""), exchange::row("3", "", "", "")});
    // (GDAL opens the names it spells itself.)
    auto gdalCopy = [&](const QString &base) {
        const QString name = base + QStringLiteral("-read");
        for (const char *ext : {"shp", "shx", "dbf"})
            EXPECT_TRUE(QFile::copy(m.ws.dir.file(base + u'.' + QChar::fromLatin1(ext[0]).toUpper() + QLatin1String(ext + 1)),
                                    m.ws.dir.file(name + u'.' + QLatin1String(ext))));
        return m.ws.dir.file(name + QStringLiteral(".shp"));
    };
    const QString source = gdalCopy(QStringLiteral("sources"));
    int zones = 0;
    for (const double outward : {2.0, -3.0}) {
        SCOPED_TRACE(outward);
        const QString base = QStringLiteral("zones%1").arg(zones++);
        const int layer = m.ws.addLayer(base, 5);
        m.ws.engine.ClearSelection();
        for (int i = 0; i < 3; ++i)
            m.ws.select(sources, i);
        // (A positive distance of the command runs to the right of the way:
        // inward, the outer rings running clockwise.)
        m.ws.core.BufferPolygons(m.ws.engine.view, m.ws.engine.selection, layer, -outward);
        EXPECT_TRUE(m.ws.core.Notices().take().empty());
        const std::vector<double> geos = testsupport::bufferAreas(source, outward);
        const std::vector<testsupport::RingVerdict> v = testsupport::ringVerdicts(gdalCopy(base));
        ASSERT_EQ(geos.size(), 3u);
        ASSERT_EQ(v.size(), 3u);
        for (size_t i = 0; i < v.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_TRUE(v[i].closed && v[i].oriented && v[i].valid) << v[i].reason.toStdString();
            EXPECT_NEAR(v[i].area, geos[i], 1e-6);
        }
    }
    // Inward by 15: GEOS finds nothing left of any of them.
    const std::vector<double> geos = testsupport::bufferAreas(source, -15);
    EXPECT_EQ(geos, (std::vector<double>{0, 0, 0}));
    const int layer = m.ws.addLayer(QStringLiteral("none"), 5);
    m.ws.engine.ClearSelection();
    for (int i = 0; i < 3; ++i)
        m.ws.select(sources, i);
    m.ws.core.BufferPolygons(m.ws.engine.view, m.ws.engine.selection, layer, 15);
    EXPECT_TRUE(m.ws.core.Project().Layers[layer].Objects.empty());
    const std::vector<mapdata::Notice> said = m.ws.core.Notices().take();
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0].text, QStringLiteral("Буфферные зоны не построены:\n"
                                           "зона объекта 1 слоя sources: внутрь на такую ширину от контура не остаётся площади\n"
                                           "зона объекта 2 слоя sources: контур с самопересечением\n"
                                           "зона объекта 3 слоя sources: внутрь на такую ширину от контура не остаётся площади"))
        << said[0].text.toStdString();
}

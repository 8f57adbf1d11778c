/*
 * Tests how MapDataCore reads stored map objects: whole objects decoded into a TShpObject by
 * ReadObject, and the same points handed out one at a time by the record stream. ReadingFixture
 * writes a layer's ".shp" and ".shx" into a temporary work folder and registers a matching
 * TMapLayer, so every read goes through the core's own file handling. The stream needs its calls
 * in order: OpenLayerStream, ReadShapeRecord, repeated ReadShapePoint, then FreeShapeRecord and
 * CloseLayerStream. The tests also cover journal versions that override the layer file, text
 * extents from a pluggable layout, refusal of broken records and files, and two threads reading
 * one layer.
 */
#include "mapdata/MapDataCore.h"

#include "LayerFixtures.h"
#include "support/TestFiles.h"

#include <QFile>

#include <thread>

#include <gtest/gtest.h>

using namespace fixtures;

namespace {

// A core over a temporary work folder with one layer "roads" whose files are
// written in lower case, as other programs write them.
struct ReadingFixture {
    testsupport::TempFolder dir;
    MapDataCore core;

    // The work folder is set before any layer is added, so later reads find the files written into
    // the temporary folder.
    ReadingFixture() { core.SetWorkDir(dir.path()); }

    TMapLayer &addLayer(const Layer &files, const QString &name = QStringLiteral("roads"))
    {
        dir.write(name + QStringLiteral(".shp"), files.shp);
        dir.write(name + QStringLiteral(".shx"), files.shx);
        TMapLayer l;
        l.FileName = name + QStringLiteral(".shp");
        for (size_t i = 0; i < files.offsets.size(); ++i) {
            TMapObject o;
            o.ShpOffset = files.offsets[i];
            // ShpLength takes twice the fixture's length, while the journal test below stores
            // JrnLength as the fixture gives it.
            o.ShpLength = files.lengths[i] * 2;
            l.Objects.push_back(o);
        }
        core.Project().Layers.push_back(l);
        // The returned reference points into the Layers vector, so it is only good until the next
        // push_back on that vector.
        return core.Project().Layers.back();
    }

    // Points of every part, as "x,y" texts.
    static std::vector<std::vector<std::pair<double, double>>> partsOf(const TShpObject &s)
    {
        std::vector<std::vector<std::pair<double, double>>> out;
        for (const TShpParts &p : s.Parts) {
            out.emplace_back();
            for (const TShpPoint &pt : p.Points)
                out.back().emplace_back(pt.X, pt.Y);
        }
        return out;
    }

    // Every point of object `index` through the record stream.
    std::vector<TShpPoint> streamPoints(int layer, int index, std::int32_t &numPoints)
    {
        TLayerStream s;
        core.OpenLayerStream(s, layer);
        EXPECT_TRUE(s.ShpHandle);
        core.ReadShapeRecord(s, layer, index);
        // Each record kind keeps its point count in its own head; any other kind, such as a point
        // record, counts as one point.
        switch (shp::recordKindOf(s.Header.ShapeType)) {
        case shp::RecordKind::Poly: numPoints = s.PolyHead.NumPoints; break;
        case shp::RecordKind::Text: numPoints = s.TextHead.NumPoints; break;
        case shp::RecordKind::Raster: numPoints = s.RasterHead.NumPoints; break;
        default: numPoints = 1; break;
        }
        std::vector<TShpPoint> pts;
        TShpPoint p;
        // Only successful reads are kept, so a refused read shows up as a shorter vector rather
        // than a stale point.
        for (std::int32_t k = 0; k < numPoints; ++k)
            if (core.ReadShapePoint(s, layer, p, index))
                pts.push_back(p);
        // One more point than the record has is refused.
        if (shp::recordKindOf(s.Header.ShapeType) != shp::RecordKind::Point) {
            EXPECT_FALSE(core.ReadShapePoint(s, layer, p, index));
        }
        // The record is freed before the stream is closed, and closing must clear ShpHandle, which
        // the next check confirms.
        core.FreeShapeRecord(s);
        core.CloseLayerStream(s);
        EXPECT_FALSE(s.ShpHandle);
        return pts;
    }
};

using Parts = std::vector<std::vector<std::pair<double, double>>>;

} // namespace

TEST(ObjectReading, EveryRecordKindIsDecoded)
{
    ReadingFixture f;
    // Points (type 11: the Z and M values after X, Y are not read).
    QByteArray pz = pointContent(11, 101.5, 202.25);
    // Sixteen filler bytes stand where Z and M follow X and Y; if they were read, the decoded
    // point or its box would change.
    pz.append(QByteArray(16, '\x7f'));
    f.addLayer(layer(11, {}, {pointContent(11, 1.5, 2.5), pz}), QStringLiteral("points"));
    // Polygons of type 15 carrying real Z and M blocks.
    f.addLayer(layer(15, {}, {polyContentZM(15, {0, 0, 10, 10}, {0, 4}, {{0, 0}, {0, 10}, {10, 10}, {0, 0}, {2, 2}, {3, 3}}, true, true)}),
               QStringLiteral("areas"));
    // Polylines of type 13 in the plain layout, without a Z block, as earlier
    // versions wrote them.
    f.addLayer(layer(13, {}, {polyContent(13, {1, 2, 3, 4}, {0}, {{1, 2}, {3, 4}})}), QStringLiteral("lines"));
    // Raster reference with two control points.
    f.addLayer(layer(10, {}, {rasterContent(10, {10, 20, 110, 220}, "C:\\maps\\sheet.bmp", 1, 640, 480,
                                            {{15, 25, 7, 9}, {100, 200, 600, 400}})}),
               QStringLiteral("images"));

    TShpObject s;
    // Arguments are view, layer index and object index, so this reads the second point record, the
    // one with the filler.
    f.core.ReadObject(mapdata::MapView(), 0, 1, s);
    EXPECT_EQ(s.FileCode, 9994);
    EXPECT_EQ(s.ShapeType, 11);
    EXPECT_EQ(ReadingFixture::partsOf(s), (Parts{{{101.5, 202.25}}}));
    // A single point gives a box that collapses onto it.
    EXPECT_EQ(s.XMin, 101.5);
    EXPECT_EQ(s.XMax, 101.5);
    EXPECT_EQ(s.YMin, 202.25);
    EXPECT_EQ(s.YMax, 202.25);

    f.core.ReadObject(mapdata::MapView(), 1, 0, s);
    EXPECT_EQ(s.ShapeType, 15);
    // Part starts 0 and 4 split the six points into a ring of four and a part of two.
    EXPECT_EQ(ReadingFixture::partsOf(s), (Parts{{{0, 0}, {0, 10}, {10, 10}, {0, 0}}, {{2, 2}, {3, 3}}}));
    EXPECT_EQ(s.XMax, 10);

    f.core.ReadObject(mapdata::MapView(), 2, 0, s);
    EXPECT_EQ(ReadingFixture::partsOf(s), (Parts{{{1, 2}, {3, 4}}}));
    EXPECT_EQ(s.YMin, 2);

    // For a raster record the image path lands in Text, and each control point carries its image
    // position in W() and H() next to X and Y.
    f.core.ReadObject(mapdata::MapView(), 3, 0, s);
    EXPECT_EQ(s.Text, QStringLiteral("C:\\maps\\sheet.bmp"));
    EXPECT_EQ(s.ImageFlag, 1);
    EXPECT_EQ(s.ImageWidth, 640);
    EXPECT_EQ(s.ImageHeight, 480);
    EXPECT_EQ(s.XMax, 110);
    ASSERT_EQ(s.Parts.size(), 1u);
    ASSERT_EQ(s.Parts[0].Points.size(), 2u);
    EXPECT_EQ(s.Parts[0].Points[1].X, 100);
    EXPECT_EQ(s.Parts[0].Points[1].W(), 600);
    EXPECT_EQ(s.Parts[0].Points[1].H(), 400);

    // The stream gives the same points one by one.
    std::int32_t n = 0;
    // The stream hands out all six polygon points in one flat run, with no part boundaries.
    auto pts = f.streamPoints(1, 0, n);
    ASSERT_EQ(pts.size(), 6u);
    EXPECT_EQ(pts[2].X, 10);
    EXPECT_EQ(pts[2].Y, 10);
    pts = f.streamPoints(3, 0, n);
    ASSERT_EQ(pts.size(), 2u);
    EXPECT_EQ(pts[0].W(), 7);
    EXPECT_EQ(pts[0].H(), 9);
    pts = f.streamPoints(0, 0, n);
    ASSERT_EQ(pts.size(), 1u);
    EXPECT_EQ(pts[0].X, 1.5);
}

TEST(ObjectReading, TextObjectBecomesTheTemplate)
{
    ReadingFixture f;
    TextFields t;
    t.kind = 3;
    t.text = "  road  ";
    t.fontName = "Times";
    t.box = {1, 2, 30, 40};
    t.imageWidth = 5;
    // Part starts 0 and 2 give one part with the first two points and one with the third; the
    // first point also carries a W and H of 4 and 5.
    f.addLayer(layer(8, {}, {textContent(t, {0, 2}, {{1, 2, 4, 5}, {3, 4}, {30, 40}})}));
    // With the flag set, reading a text object copies it into the template and clears the flag, as
    // the checks after the read show.
    f.core.SetTemplateFound(true);

    TShpObject s;
    f.core.ReadObject(mapdata::MapView(), 0, 0, s);
    EXPECT_EQ(s.ShapeType, 3);           // the record's kind
    // The object's Text is trimmed, while the template keeps the spaces of the stored text.
    EXPECT_EQ(s.Text, QStringLiteral("road"));
    EXPECT_EQ(s.XMax, 30);
    EXPECT_EQ(s.ImageWidth, 5);
    EXPECT_EQ(ReadingFixture::partsOf(s), (Parts{{{1, 2}, {3, 4}}, {{30, 40}}}));
    EXPECT_EQ(s.Parts[0].Points[0].W(), 4);
    EXPECT_EQ(s.Parts[0].Points[0].H(), 5);

    EXPECT_FALSE(f.core.TemplateFound());
    EXPECT_EQ(f.core.Template().Kind, 3);
    EXPECT_EQ(f.core.Template().Text, QStringLiteral("  road  "));
    EXPECT_EQ(f.core.Template().FontName, QStringLiteral("Times"));
    EXPECT_EQ(f.core.Template().PenWidth, 25);
    EXPECT_EQ(f.core.Template().NumPoints, 3);
}

namespace {
// Lays every text out as a 10 x 4 box above its anchor and counts the calls.
struct FixedLayout : mapdata::TextBoxes {
    int calls = 0;
    void layout(const TTextRecord &r, const mapdata::MapView &, double x, double y, double &xMin, double &yMin,
                double &xMax, double &yMax) override
    {
        ++calls;
        if (r.Kind != okText && r.Kind != okSymbol)
            return;
        // The box is 10 wide and centred on the anchor's x, with its bottom edge on the anchor's
        // y.
        xMin = x - 5;
        xMax = x + 5;
        yMin = y;
        yMax = y + 4;
    }
};
} // namespace

TEST(ObjectReading, TextsAndSymbolsTakeTheLaidOutExtent)
{
    ReadingFixture f;
    FixedLayout layout;
    // The core keeps a pointer to this layout object, which lives until the end of the test and so
    // outlasts every read below.
    f.core.setTextBoxes(&layout);
    TextFields text, symbol, line, empty;
    text.kind = 4;
    text.box = {0, 0, 1, 1};
    symbol.kind = 2;
    symbol.box = {0, 0, 1, 1};
    line.kind = 3;
    line.box = {0, 0, 1, 1};
    empty.kind = 4;
    empty.box = {7, 7, 8, 8};
    f.addLayer(layer(8, {}, {textContent(text, {0}, {{100, 200}}), textContent(symbol, {0}, {{50, 60}, {1, 1}}),
                             textContent(line, {0}, {{100, 200}, {300, 400}}), textContent(empty, {}, {})}));
    struct Case { int index; double xMin, yMin, xMax, yMax; int calls; };
    // For example, the text anchored at (100, 200) gets x from 95 to 105 and y from 200 to 204,
    // and the layout is called exactly once.
    const Case cases[] = {
        {0, 95, 200, 105, 204, 1},
        {1, 45, 60, 55, 64, 1},
        {2, 0, 0, 1, 1, 0},    // lines keep their stored box
        {3, 7, 7, 8, 8, 0},    // a text without points keeps it too
    };
    for (const Case &c : cases) {
        // Resetting the counter for each case means each case checks only its own calls.
        layout.calls = 0;
        TShpObject s;
        f.core.ReadObject(mapdata::MapView(), 0, c.index, s);
        EXPECT_EQ(s.XMin, c.xMin) << c.index;
        EXPECT_EQ(s.YMin, c.yMin) << c.index;
        EXPECT_EQ(s.XMax, c.xMax) << c.index;
        EXPECT_EQ(s.YMax, c.yMax) << c.index;
        EXPECT_EQ(layout.calls, c.calls) << c.index;
    }
}

TEST(ObjectReading, JournalledVersionIsReadWhileTheJournalExists)
{
    ReadingFixture f;
    TMapLayer &l = f.addLayer(layer(3, {}, {polyContent(3, {0, 0, 1, 1}, {0}, {{0, 0}, {1, 1}})}));
    // The journal holds an unrelated record and then the new version.
    const Layer jrn = journal({{5, polyContent(3, {}, {0}, {{9, 9}, {9, 9}})},
                               {1, polyContent(3, {5, 5, 6, 7}, {0}, {{5, 5}, {6, 7}, {5, 6}})}});
    // Only the presence of this file in the work folder decides whether the journal offsets are
    // used.
    f.dir.write(QStringLiteral("updates.mhp"), jrn.shp);
    l.Objects[0].JrnOffset = jrn.offsets[1];
    l.Objects[0].JrnLength = jrn.lengths[1];

    TShpObject s;
    f.core.ReadObject(mapdata::MapView(), 0, 0, s);
    // The journal's three points replace the layer's two, and the box follows them, with YMax 7.
    EXPECT_EQ(ReadingFixture::partsOf(s), (Parts{{{5, 5}, {6, 7}, {5, 6}}}));
    EXPECT_EQ(s.YMax, 7);
    std::int32_t n = 0;
    auto pts = f.streamPoints(0, 0, n);
    EXPECT_EQ(n, 3);
    ASSERT_EQ(pts.size(), 3u);
    EXPECT_EQ(pts[1].Y, 7);

    // Without "updates.mhp" both take the layer file.
    QFile::remove(f.dir.file(QStringLiteral("updates.mhp")));
    f.core.ReadObject(mapdata::MapView(), 0, 0, s);
    EXPECT_EQ(ReadingFixture::partsOf(s), (Parts{{{0, 0}, {1, 1}}}));
    pts = f.streamPoints(0, 0, n);
    EXPECT_EQ(n, 2);
}

TEST(ObjectReading, StreamAndObjectReaderTakeLargePolys)
{
    ReadingFixture f;
    auto many = [](int parts, int points) {
        // Parts are spaced points / parts apart; for example, 600 parts over 1200 points start at
        // 0, 2, …, 1198, and 501 parts over 501 points hold one point each.
        std::vector<std::int32_t> starts;
        for (int j = 0; j < parts; ++j)
            starts.push_back(j * (points / parts));
        std::vector<Pt> pts(static_cast<size_t>(points));
        for (int k = 0; k < points; ++k)
            pts[static_cast<size_t>(k)] = {double(k), double(-k)};
        return polyContent(5, {0, -1, 1, 0}, starts, pts);
    };
    // The cases lie on either side of 500 parts and of 10000 points, and each must be read in full
    // both by ReadObject and by the stream's part starts.
    f.addLayer(layer(5, {}, {many(600, 1200), many(501, 501), many(500, 10000), many(1, 10001), many(1, 10000)}));
    struct Case { int index; size_t parts; std::int32_t streamParts; };
    const Case cases[] = {
        {0, 600, 600}, {1, 501, 501}, {2, 500, 500}, {3, 1, 1}, {4, 1, 1},
    };
    for (const Case &c : cases) {
        TShpObject s;
        f.core.ReadObject(mapdata::MapView(), 0, c.index, s);
        EXPECT_EQ(s.Parts.size(), c.parts) << c.index;
        TLayerStream st;
        f.core.OpenLayerStream(st, 0);
        f.core.ReadShapeRecord(st, 0, c.index);
        EXPECT_EQ(st.PolyHead.NumParts, c.streamParts) << c.index;
        EXPECT_EQ(st.PartStarts.size(), static_cast<size_t>(c.streamParts)) << c.index;
        f.core.CloseLayerStream(st);
    }
}

TEST(ObjectReading, MissingFilesAndIndicesGiveAnEmptyShape)
{
    ReadingFixture f;
    f.addLayer(layer(1, {}, {pointContent(1, 3, 4)}));
    TMapLayer ghost;
    ghost.FileName = QStringLiteral("ghost.shp");
    ghost.Objects.resize(1);
    f.core.Project().Layers.push_back(ghost);

    // Old contents are put in first so the test can show that a failed read clears Parts and Text
    // instead of leaving them as they were.
    auto filled = [] {
        TShpObject s;
        s.Text = QStringLiteral("old");
        s.XMax = 5;
        s.Parts.resize(3);
        return s;
    };
    // The pairs are (layer, object): an index past the table, a negative index, a layer whose file
    // does not exist, a layer past the table, and a negative layer.
    const std::pair<int, int> cases[] = {{0, 1}, {0, -1}, {1, 0}, {2, 0}, {-1, 0}};
    for (auto [layerIndex, index] : cases) {
        TShpObject s = filled();
        f.core.ReadObject(mapdata::MapView(), layerIndex, index, s);
        EXPECT_TRUE(s.Parts.empty()) << layerIndex << "/" << index;
        EXPECT_TRUE(s.Text.isEmpty());

        TLayerStream st;
        f.core.OpenLayerStream(st, layerIndex);
        f.core.ReadShapeRecord(st, layerIndex, index);
        TShpPoint p;
        EXPECT_FALSE(f.core.ReadShapePoint(st, layerIndex, p, index)) << layerIndex << "/" << index;
        f.core.CloseLayerStream(st);
    }
}

TEST(ObjectReading, MalformedRecordsAreRefusedWithinTheirBytes)
{
    ReadingFixture f;
    TextFields t;
    t.kind = 4;
    t.box = {1, 1, 2, 2};
    // In this content the part count sits at offset 36 and the point count at offset 40, which is
    // where the copies below are patched.
    const QByteArray goodPoly = polyContent(3, {0, 0, 1, 1}, {0}, {{0, 0}, {1, 1}});
    QByteArray hugeCounts = polyContent(3, {0, 0, 1, 1}, {0}, {{0, 0}, {1, 1}});
    testsupport::putLE32(hugeCounts, 40, 0x7FFFFFFF);         // NumPoints far beyond the record
    QByteArray negativeCounts = goodPoly;
    testsupport::putLE32(negativeCounts, 36, -1);
    QByteArray overlongParts = goodPoly;
    testsupport::putLE32(overlongParts, 36, 3);               // parts run into the points
    const Layer polys = layer(3, {}, {goodPoly, hugeCounts, negativeCounts, overlongParts});
    f.addLayer(polys, QStringLiteral("polys"));
    // Text heads state huge counts in one record and a negative count in the other, with no points
    // stored behind them.
    f.addLayer(layer(8, {}, {textHeadWithCounts(t, 1000000, 1000000), textHeadWithCounts(t, -5, 3)}),
               QStringLiteral("texts"));
    f.addLayer(layer(10, {}, {rasterContent(10, {}, "a.bmp", 0, 1, 1, {})}), QStringLiteral("images"));
    // Layers[2] is "images"; giving its one object a length of zero checks that the raster read
    // does not rely on ShpLength.
    f.core.Project().Layers[2].Objects[0].ShpLength = 0;
    {
        // The raster record states 50 control points but holds none.
        QByteArray shp = f.dir.read(QStringLiteral("images.shp"));
        // The file offset adds the 100-byte file header and the 8-byte record header to the
        // count's offset within the record content.
        testsupport::putLE32(shp, 100 + 8 + 277, 50);
        f.dir.write(QStringLiteral("images.shp"), shp);
    }
    // A layer whose file ends inside the second record, and one whose offsets
    // point past the end or into nothing.
    Layer cut = layer(5, {}, {goodPoly, goodPoly});
    // Cutting 10 bytes leaves the first record whole and the second one short.
    cut.shp.chop(10);
    f.addLayer(cut, QStringLiteral("cut"));
    TMapLayer &wild = f.addLayer(layer(5, {}, {goodPoly}), QStringLiteral("wild"));
    wild.Objects.resize(4);
    wild.Objects[1].ShpOffset = 1 << 30;
    wild.Objects[2].ShpOffset = -20;
    wild.Objects[3].ShpOffset = 0x7FFFFFFF;
    wild.Objects[3].ShpLength = -8;
    // A ".Shp" shorter than its header.
    f.dir.write(QStringLiteral("stub.shp"), QByteArray(60, '\0'));
    TMapLayer stub;
    stub.FileName = QStringLiteral("stub.shp");
    stub.Objects.resize(1);
    f.core.Project().Layers.push_back(stub);

    struct Case { int layer, index; size_t parts; };
    // Layers are 0 polys, 1 texts, 2 images, 3 cut, 4 wild and 5 stub; only the intact poly
    // records give a part, and the raster keeps one empty part.
    const Case cases[] = {
        {0, 0, 1}, {0, 1, 0}, {0, 2, 0}, {0, 3, 0},
        {1, 0, 0}, {1, 1, 0},
        {2, 0, 1},            // the one part of a raster object, without points
        {3, 0, 1}, {3, 1, 0},
        {4, 0, 1}, {4, 1, 0}, {4, 2, 0}, {4, 3, 0},
        {5, 0, 0},
    };
    for (const Case &c : cases) {
        TShpObject s;
        f.core.ReadObject(mapdata::MapView(), c.layer, c.index, s);
        EXPECT_EQ(s.Parts.size(), c.parts) << c.layer << "/" << c.index;
        if (c.parts == 0 || c.layer == 2) {
            EXPECT_TRUE(s.Parts.empty() || s.Parts[0].Points.empty());
        }

        TLayerStream st;
        f.core.OpenLayerStream(st, c.layer);
        f.core.ReadShapeRecord(st, c.layer, c.index);
        TShpPoint p;
        int got = 0;
        // The cap of 100 stops the loop even if a broken stream never refuses; the intact records
        // must give exactly their 2 points.
        while (got < 100 && f.core.ReadShapePoint(st, c.layer, p, c.index))
            ++got;
        EXPECT_EQ(got, c.parts == 0 || c.layer == 2 ? 0 : 2) << c.layer << "/" << c.index;
        f.core.CloseLayerStream(st);
    }
}

TEST(ObjectReading, TwoThreadsReadOneLayerThroughReadersOfTheirOwn)
{
    ReadingFixture f;
    // Enough records for several windows of the kept file, some of them
    // edited (their versions in the journal).
    std::vector<QByteArray> records;
    for (int i = 0; i < 3000; ++i) {
        std::vector<Pt> pts;
        // Objects hold 1 to 40 points each, following i % 40, so record sizes vary across the
        // file.
        for (int k = 0; k < 1 + i % 40; ++k)
            pts.push_back({double(i), double(k)});
        records.push_back(polyContent(3, {double(i), 0, double(i), 40}, {0}, pts));
    }
    TMapLayer &l = f.addLayer(layer(3, {}, records));
    const Layer jrn = journal({{1, polyContent(3, {-1, -1, -1, -1}, {0}, {{-1, -1}, {-1, -2}})},
                               {2, polyContent(3, {-2, -2, -2, -2}, {0}, {{-2, -2}, {-2, -3}})}});
    f.dir.write(QStringLiteral("updates.mhp"), jrn.shp);
    // Objects 100 and 200 get the journal's versions, so a reader that ignored the journal would
    // differ from the store.
    for (int k = 0; k < 2; ++k) {
        l.Objects[static_cast<size_t>(100 * (k + 1))].JrnOffset = jrn.offsets[static_cast<size_t>(k)];
        l.Objects[static_cast<size_t>(100 * (k + 1))].JrnLength = jrn.lengths[static_cast<size_t>(k)];
    }
    // One thread, through the store.
    std::vector<QByteArray> alone;
    for (size_t i = 0; i < l.Objects.size(); ++i)
        alone.push_back(f.core.Record(0, static_cast<int>(i)).content().toByteArray());
    EXPECT_EQ(alone[0], records[0]);
    EXPECT_NE(alone[100], records[100]); // the journal's version

    // Two threads, each through a reader of its own, forwards and backwards.
    std::unique_ptr<mapdata::LayerReader> readers[2] = {f.core.Reader(0), f.core.Reader(0)};
    ASSERT_TRUE(readers[0] && readers[1]);
    std::vector<QByteArray> got[2];
    const std::vector<TMapObject> &objects = l.Objects;
    // Each thread resizes and writes only its own got[t], while objects is only read, so the
    // threads share no written data.
    auto run = [&](int t) {
        got[t].resize(objects.size());
        for (int pass = 0; pass < 3; ++pass)
            for (size_t k = 0; k < objects.size(); ++k) {
                // Thread 0 walks forwards and thread 1 backwards, three passes each, so their
                // reads cross all over the file.
                const size_t i = t == 0 ? k : objects.size() - 1 - k;
                got[t][i] = readers[t]->record(objects[i]).content().toByteArray();
            }
    };
    std::thread first(run, 0), second(run, 1);
    first.join();
    second.join();
    EXPECT_TRUE(got[0] == alone);
    EXPECT_TRUE(got[1] == alone);
}

// TransformObjects over layers in a work folder: a whole layer from one zone
// to the next (the saved file checked with cs2cs), undo, a selection shifted
// far away (still found by blocks), rounding and boxes, raster objects,
// refusals that change nothing, the extents of whole-layer runs, kind 4
// taking each layer as a whole, a layer with an on-the-fly projection, and
// long runs converted in several threads as one pass in order would convert
// them.

#include "EngineFixtures.h"

#include "geodesy/LayerProjection.h"
#include "geodesy/PointTransform.h"
#include "raster/RasterObject.h"
#include "mapengine/RenderJob.h"
#include "support/Cs2cs.h"
#include "support/GdalTools.h"
#include "support/NoticeTexts.h"
#include "support/ScriptedAnswers.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <array>
#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

using namespace maptest;
using fixtures::Pt;

namespace {

const QString zone6 = QStringLiteral(" +proj=tmerc +ellps=krass +lon_0=33d00E +k=1 +x_0=6500000");
const QString zone5 = QStringLiteral(" +proj=tmerc +ellps=krass +lon_0=27d00E +k=1 +x_0=5500000");

// The points of every poly record of a ".Shp", read at the format's offsets:
// record header 8 bytes, then type 0, box 4, parts 36, points 40, part
// starts 44, points of 16 bytes after them.
std::vector<Points> shpPoints(const QByteArray &shp)
{
    std::vector<Points> out;
    int at = 100;
    while (at + 8 <= shp.size()) {
        const int length = 2 * (static_cast<unsigned char>(shp[at + 4]) << 24 | static_cast<unsigned char>(shp[at + 5]) << 16 |
                                static_cast<unsigned char>(shp[at + 6]) << 8 | static_cast<unsigned char>(shp[at + 7]));
        const int c = at + 8;
        const int parts = le32(shp, c + 36), points = le32(shp, c + 40);
        Points pts;
        for (int i = 0; i < points; ++i)
            pts.emplace_back(leDouble(shp, c + 44 + 4 * parts + 16 * i), leDouble(shp, c + 44 + 4 * parts + 16 * i + 8));
        out.push_back(pts);
        at = c + length;
    }
    return out;
}

TShpObject shapeOf(EngineProject &p, int layer, int index)
{
    TShpObject s;
    p.map.ReadObject(layer, index, s);
    return s;
}

} // namespace

// A polyline layer in zone 6 on the Krassovsky ellipsoid goes to zone 5; the
// saved file holds what cs2cs gives for the same definitions.
TEST(LayerTransform, AWholeLayerGoesToTheNextZoneAsCs2csHasIt)
{
    if (!testsupport::haveCs2cs())
        GTEST_SKIP() << "cs2cs is not installed (package proj-bin)";
    EngineProject p;
    const std::vector<std::vector<Pt>> lines = {
        {{6400000, 5600000}, {6400100.25, 5600050.5}, {6401000, 5601000}, {6402000.125, 5600000.75}},
        {{6500000, 5540944.4676}, {6312345.678, 6012345.678}},
    };
    const int l = p.addLayer(QStringLiteral("roads"), 3, {line({lines[0][0], lines[0][1], lines[0][2], lines[0][3]}, {0, 2}),
                                                         line(lines[1])});
    p.map.Store().Project().ActiveLayer = l;
    ASSERT_TRUE(p.map.TransformObjects(geodesy::tkProjections, 0, 1, 0, 0, 1, 0, zone6, zone5));
    ASSERT_TRUE(p.map.Store().SaveLayer(l));

    const std::vector<Points> saved = shpPoints(p.dir.read(QStringLiteral("roads.shp")));
    ASSERT_EQ(saved.size(), 2u);
    for (size_t k = 0; k < lines.size(); ++k) {
        Points in;
        for (const Pt &pt : lines[k])
            in.emplace_back(pt.x, pt.y);
        const Points expected =
            testsupport::cs2cs((zone6 + QStringLiteral(" +to") + zone5).split(u' ', Qt::SkipEmptyParts), in);
        ASSERT_EQ(saved[k].size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_NEAR(saved[k][i].first, expected[i].first, 1e-3) << k << " " << i;
            EXPECT_NEAR(saved[k][i].second, expected[i].second, 1e-3) << k << " " << i;
        }
    }
    // Reopened, the layer's extent holds the moved lines.
    p.map.Store().RecalcLayer(l);
    EXPECT_LT(p.layer(l).MtMinX, 5830000);
    EXPECT_GT(p.layer(l).MtMinX, 5600000);
    EXPECT_EQ(pointsOf(shapeOf(p, l, 1)), saved[1]);
}

TEST(LayerTransform, UndoPutsBackEveryObjectAsItWas)
{
    EngineProject p;
    const int l = p.addLayer(QStringLiteral("roads"), 3,
                             {line({{6400000, 5600000}, {6400100, 5600050}}), line({{6401000, 5601000}, {6402000, 5600000}}),
                              line({{6500000, 5540944.4676}, {6312345.678, 6012345.678}})});
    const QByteArray shp = p.dir.read(QStringLiteral("roads.shp"));
    const QByteArray shx = p.dir.read(QStringLiteral("roads.shx"));
    std::vector<Points> before;
    for (int i = 0; i < 3; ++i)
        before.push_back(pointsOf(shapeOf(p, l, i)));

    p.map.Store().Project().ActiveLayer = l;
    ASSERT_TRUE(p.map.TransformObjects(geodesy::tkProjections, 4, 1, 0, 0, 1, 0, zone6, zone5));
    EXPECT_EQ(p.map.Store().JournalPos(), 3);
    EXPECT_NE(pointsOf(shapeOf(p, l, 0)), before[0]);
    for (int i = 0; i < 3; ++i)
        p.map.Store().UndoEdit();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(pointsOf(shapeOf(p, l, i)), before[i]) << i;
    // Saved now, the records are the original bytes again.
    ASSERT_TRUE(p.map.Store().SaveLayer(l));
    EXPECT_EQ(p.dir.read(QStringLiteral("roads.shp")).mid(100), shp.mid(100));
    EXPECT_EQ(p.dir.read(QStringLiteral("roads.shx")).mid(100), shx.mid(100));
}

// A selection shifted by a million keeps its blocks and its layer's extent
// true: the moved objects are drawn and picked where they now are.
TEST(LayerTransform, ASelectionShiftedFarAwayIsStillFound)
{
    EngineProject p;
    const int l = p.addLayer(QStringLiteral("roads"), 3,
                             {line({{960, 1000}, {970, 1010}}), line({{1000, 1000}, {1010, 1020}})});
    p.select(l, 1);
    // Shift DX to the northing (y), DY to the easting (x).
    ASSERT_TRUE(p.map.TransformObjects(geodesy::tkShift, 0, 1, 1000000, 2000000, 1, 0, {}, {}));

    EXPECT_EQ(pointsOf(shapeOf(p, l, 1)), (Points{{2001000, 1001000}, {2001010, 1001020}}));
    EXPECT_EQ(pointsOf(shapeOf(p, l, 0)), (Points{{960, 1000}, {970, 1010}}));
    const TBlockExtent &b = p.layer(l).Blocks[0];
    EXPECT_EQ(b.XMax, 2001010);
    EXPECT_EQ(b.YMax, 1001020);
    EXPECT_EQ(b.XMin, 960);
    EXPECT_EQ(p.layer(l).MtMaxX, 2001010);
    EXPECT_EQ(p.layer(l).MtMaxY, 1001020);
    // The entry and the selection's extent, centre and pivot follow.
    const TSelObject &e = p.map.Selection().Entries.front();
    EXPECT_EQ(e.XMin, 2001000);
    EXPECT_EQ(e.YMax, 1001020);
    EXPECT_EQ(p.map.Selection().CenterX, 2001005);
    EXPECT_EQ(p.map.Selection().PivotY, 1001010);
    EXPECT_TRUE(p.object(l, 1).Modified);
    EXPECT_TRUE(p.layer(l).ObjectsModified);

    // A redraw over its new place draws it (the job passes over blocks
    // whose extent misses the view), and picking finds it there.
    p.map.SetCentreX(2001005);
    p.map.SetCentreY(1001010);
    p.map.Redraw(mapengine::RenderInputs{{l}});
    EXPECT_TRUE(p.object(l, 1).Shown);
    EXPECT_FALSE(p.object(l, 0).Shown);
    p.map.SelectInRectangle({}, 2000990, 1000990, 2001020, 1001030, {l});
    ASSERT_EQ(p.map.Selection().Entries.size(), 1u);
    EXPECT_EQ(p.map.Selection().Entries.front().Index, 1);
    p.map.SetCentre(1000, 1000);
    p.map.Redraw(mapengine::RenderInputs{{l}});
    p.map.SelectInRectangle({}, 995, 995, 1015, 1025, {l});
    EXPECT_TRUE(p.map.Selection().Entries.empty());
}

TEST(LayerTransform, KeysRoundStoredValuesAndBoxTheUnroundedOnes)
{
    EngineProject p;
    const int l = p.addLayer(QStringLiteral("roads"), 3, {line({{1000.1234, 2000.5678}, {1010, 2010}})});
    p.select(l, 0);
    // A quarter turn (X' = -Y, Y' = X) with shifts, rounded to 2 decimals.
    ASSERT_TRUE(p.map.TransformObjects(geodesy::tkKey, 2, 1, 0.00511, 0.00511, 0, 1, {}, {}));
    // x' = x cos + y sin + DY = y + DY; y' = y cos - x sin + DX = -x + DX.
    const QByteArray rec = p.journalContent(l, 0);
    EXPECT_NEAR(leDouble(rec, 4), 2000.57291, 1e-9);   // box: xmin before rounding
    EXPECT_NEAR(leDouble(rec, 12), -1009.99489, 1e-9); // ymin
    EXPECT_DOUBLE_EQ(leDouble(rec, 48), 2000.57);     // first point, rounded
    EXPECT_DOUBLE_EQ(leDouble(rec, 56), -1000.12);
    EXPECT_DOUBLE_EQ(leDouble(rec, 64), 2010.01);
    EXPECT_DOUBLE_EQ(leDouble(rec, 72), -1009.99);
}

// Control points keep their pixels; the picture lies where the moved points
// put it.
TEST(LayerTransform, RasterObjectsAreRefittedToTheirMovedPoints)
{
    EngineProject p;
    const int images = p.addLayer(
        QStringLiteral("images"), 10,
        {fixtures::rasterContent(10, {1000, 995, 1020, 1000}, "pic.bmp", 0, 200, 50,
                                 {{1000, 1000, 0, 0}, {1010, 1000, 100, 0}, {1010, 995, 100, 50}})});
    ASSERT_EQ(p.layer(images).ObjType, otImages);
    p.map.Store().Project().ActiveLayer = images;
    // Twice the scale, no turn.
    ASSERT_TRUE(p.map.TransformObjects(geodesy::tkKey, 0, 2, 0, 0, 1, 0, {}, {}));
    const QByteArray rec = p.journalContent(images, 0);
    ASSERT_EQ(rec.size(), 282 + 3 * 24);
    const int pixels[3][2] = {{0, 0}, {100, 0}, {100, 50}};
    TRasterObject fit;
    fit.ImageWidth = 200;
    fit.ImageHeight = 50;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(le32(rec, 282 + 24 * i + 16), pixels[i][0]);
        EXPECT_EQ(le32(rec, 282 + 24 * i + 20), pixels[i][1]);
        fit.Points.push_back({leDouble(rec, 282 + 24 * i), leDouble(rec, 282 + 24 * i + 8), pixels[i][0], pixels[i][1]});
    }
    EXPECT_EQ(fit.Points[1].X, 2020);
    EXPECT_EQ(fit.Points[2].Y, 1990);
    ASSERT_TRUE(raster::fitRasterToControlPoints(fit));
    EXPECT_DOUBLE_EQ(leDouble(rec, 4), fit.XMin);
    EXPECT_DOUBLE_EQ(leDouble(rec, 12), fit.YMin);
    EXPECT_DOUBLE_EQ(leDouble(rec, 20), fit.XMax);
    EXPECT_DOUBLE_EQ(leDouble(rec, 28), fit.YMax);
    EXPECT_DOUBLE_EQ(fit.XMax - fit.XMin, 40); // 200 pixels of 0.2
    EXPECT_DOUBLE_EQ(p.layer(images).MtMaxX, fit.XMax);
}

// A registered sheet whose layer goes into a system of another meridian, or
// through a key with a turn: its control points go where cs2cs (or the key)
// puts them and keep their pixels, and the sheet, which the map lays
// unturned, is said by name with the turn (the direction of its top edge
// before and after, from cs2cs's corners) and how far its control points
// now lie from the places the unturned sheet gives their pixels. A shift,
// a key without a turn and a turn too small to move the far corner by a
// pixel say nothing.
TEST(LayerTransform, ASheetTheRunTurnsIsSaidWithItsTurnAndOffset)
{
    if (!testsupport::haveCs2cs())
        GTEST_SKIP() << "cs2cs is not installed (package proj-bin)";
    // 2000 x 1600 pixels of 0.5 m in zone 6, 1.5 degrees west of its
    // meridian; zone 5's meridian lies 4.5 degrees west of the sheet.
    const double x0 = 6392000, y1 = 5542000, w = 2000, h = 1600, m = 0.5;
    const std::vector<Pt> corners{{x0, y1, 0, 0}, {x0 + w * m, y1, w, 0}, {x0 + w * m, y1 - h * m, w, h},
                                  {x0, y1 - h * m, 0, h}};
    const double angle = 12.6 * std::numbers::pi / 180;
    const struct {
        const char *name;
        int kind;
        double k, dx, dy, cosA, sinA;
        QString source, destination;
        bool said;
    } cases[] = {
        {"another meridian", geodesy::tkProjections, 1, 0, 0, 1, 0, zone6, zone5, true},
        {"a key with a turn", geodesy::tkKey, 1, 100, 200, std::cos(angle), std::sin(angle), {}, {}, true},
        {"a key turning under a pixel", geodesy::tkKey, 1, 0, 0, std::cos(1e-5), std::sin(1e-5), {}, {}, false},
        {"a key without a turn", geodesy::tkKey, 2, 10, 20, 1, 0, {}, {}, false},
        {"a shift", geodesy::tkShift, 1, 10, 20, 1, 0, {}, {}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EngineProject p;
        const int images = p.addLayer(QStringLiteral("images"), 10,
                                      {fixtures::rasterContent(10, {x0, y1 - h * m, x0 + w * m, y1}, "sheet.tif", 0,
                                                               int(w), int(h), corners)});
        p.map.Store().Project().ActiveLayer = images;
        ASSERT_TRUE(p.map.TransformObjects(c.kind, 0, c.k, c.dx, c.dy, c.cosA, c.sinA, c.source, c.destination));
        const QStringList notices = testsupport::noticeTexts(p.map.Store());
        const QByteArray rec = p.journalContent(images, 0);
        ASSERT_EQ(rec.size(), 282 + 4 * 24);
        // Where the run put the corners, and where the hand puts them.
        Points moved, in;
        for (int i = 0; i < 4; ++i) {
            moved.emplace_back(leDouble(rec, 282 + 24 * i), leDouble(rec, 282 + 24 * i + 8));
            EXPECT_EQ(le32(rec, 282 + 24 * i + 16), int(corners[size_t(i)].w));
            EXPECT_EQ(le32(rec, 282 + 24 * i + 20), int(corners[size_t(i)].h));
            in.emplace_back(corners[size_t(i)].x, corners[size_t(i)].y);
        }
        Points want;
        if (c.kind == geodesy::tkProjections) {
            want = testsupport::cs2cs((c.source + QStringLiteral(" +to") + c.destination).split(u' ', Qt::SkipEmptyParts),
                                      in);
        } else {
            for (const auto &[x, y] : in)
                want.emplace_back(c.kind == geodesy::tkShift ? x + c.dy : c.k * (x * c.cosA + y * c.sinA) + c.dy,
                                  c.kind == geodesy::tkShift ? y + c.dx : c.k * (y * c.cosA - x * c.sinA) + c.dx);
        }
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(moved[size_t(i)].first, want[size_t(i)].first, 1e-3) << i;
            EXPECT_NEAR(moved[size_t(i)].second, want[size_t(i)].second, 1e-3) << i;
        }
        if (!c.said) {
            EXPECT_EQ(notices, QStringList());
            continue;
        }
        ASSERT_EQ(notices.size(), 1) << notices.join(u'\n').toStdString();
        // The turn: of the top edge's direction, counter-clockwise.
        const double turn = std::atan2(want[1].second - want[0].second, want[1].first - want[0].first) * 180 /
                            std::numbers::pi;
        // The unturned sheet of the record's box: each corner's pixel at its
        // share of the box; the farthest corner from its map point.
        const double left = leDouble(rec, 4), bottom = leDouble(rec, 12), right = leDouble(rec, 20),
                     top = leDouble(rec, 28);
        double offset = 0;
        for (int i = 0; i < 4; ++i) {
            const double px = left + (right - left) * corners[size_t(i)].w / w;
            const double py = top - (top - bottom) * corners[size_t(i)].h / h;
            offset = std::max(offset, std::hypot(want[size_t(i)].first - px, want[size_t(i)].second - py));
        }
        const QRegularExpressionMatch said =
            QRegularExpression(QStringLiteral("^Преобразование поворачивает изображение sheet\\.tif на (-?\\d+[.,]\\d+)°; на "
                                              "карте оно кладётся без поворота, и его контрольные точки - до (\\d+[.,]\\d+) "
                                              "\\(в единицах карты\\) от мест, где их ставит изображение\\.\\n"
                                              "Повернуть изображение можно в окне \"Координирование изображения\"\\.$"))
                .match(notices.front());
        ASSERT_TRUE(said.hasMatch()) << notices.front().toStdString();
        EXPECT_NEAR(said.captured(1).replace(u',', u'.').toDouble(), turn, 0.002);
        EXPECT_NEAR(said.captured(2).replace(u',', u'.').toDouble(), offset, 0.02);
        EXPECT_GT(offset, 10);
    }
}

// A refused definition, and a point the library cannot convert, are shown
// and leave every object, the journal and the extents as they were.
TEST(LayerTransform, RefusalsChangeNothing)
{
    struct Case {
        const char *name;
        int kind;
        QString source, destination;
        const char *messageStart;
    };
    const Case cases[] = {
        {"empty definition", geodesy::tkProjections, {}, zone5, "Ошибка при формировании проекции "},
        {"unknown ellipsoid", geodesy::tkOneProjection, QStringLiteral(" +proj=tmerc +ellps=ITRFMEX"), {},
         "Ошибка при формировании проекции "},
        // Metres of a projection that goes forward only: said before any point.
        {"no inverse", geodesy::tkOneProjection, QStringLiteral(" +proj=airy +ellps=WGS84"), {},
         "Ошибка при формировании проекции: у проекции \"airy\" нет обратного преобразования"},
        // Beyond the disk the orthographic projection shows.
        {"a point off the projection", geodesy::tkOneProjection,
         QStringLiteral(" +proj=ortho +ellps=WGS84 +lat_0=55 +lon_0=37"), {}, "Ошибка при преобразовании координат "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EngineProject p;
        const int l = p.addLayer(QStringLiteral("roads"), 3,
                                 {line({{6400000, 5600000}, {6400100, 5600050}}), line({{6401000, 5601000}, {6402000, 5600000}})});
        p.map.Store().Project().ActiveLayer = l;
        const std::vector<TBlockExtent> blocks = p.layer(l).Blocks;
        const double maxX = p.layer(l).MtMaxX;
        testsupport::ScriptedAnswers answers;
        EXPECT_FALSE(p.map.TransformObjects(c.kind, 4, 1, 0, 0, 1, 0, c.source, c.destination));
        EXPECT_TRUE(answers.messages().empty());
        const QStringList told = testsupport::noticeTexts(p.map.Store());
        ASSERT_EQ(told.size(), 1);
        EXPECT_TRUE(told[0].startsWith(QString::fromUtf8(c.messageStart))) << told[0].toStdString();
        EXPECT_FALSE(QFileInfo::exists(p.dir.file(QStringLiteral("updates.mhp"))));
        EXPECT_EQ(p.map.Store().JournalPos(), 0);
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(p.object(l, i).JrnOffset, 0);
            EXPECT_FALSE(p.object(l, i).Modified);
        }
        EXPECT_FALSE(p.layer(l).ObjectsModified);
        EXPECT_EQ(p.layer(l).Blocks[0].XMax, blocks[0].XMax);
        EXPECT_EQ(p.layer(l).MtMaxX, maxX);
    }
}

// A journal that cannot be written takes none of the changes.
TEST(LayerTransform, AJournalThatCannotBeWrittenTakesNothing)
{
    EngineProject p;
    const int l = p.addLayer(QStringLiteral("roads"), 3,
                             {line({{960, 1000}, {970, 1010}}), line({{1000, 1000}, {1010, 1020}})});
    p.map.Store().Project().ActiveLayer = l;
    const QString mhp = p.dir.write(QStringLiteral("updates.mhp"), QByteArray(100, '\0'));
    QFile::setPermissions(mhp, QFileDevice::ReadOwner);
    const double maxX = p.layer(l).MtMaxX;
    EXPECT_FALSE(p.map.TransformObjects(geodesy::tkShift, 0, 1, 10, 10, 1, 0, {}, {}));
    const QStringList told = testsupport::noticeTexts(p.map.Store());
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].startsWith(QStringLiteral("Невозможно записать журнал изменений ")));
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(p.object(l, i).JrnOffset, 0);
        EXPECT_FALSE(p.object(l, i).Modified);
    }
    EXPECT_FALSE(p.layer(l).ObjectsModified);
    EXPECT_EQ(p.layer(l).MtMaxX, maxX);
    EXPECT_EQ(pointsOf(shapeOf(p, l, 1)), (Points{{1000, 1000}, {1010, 1020}}));
    QFile::setPermissions(mhp, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// Without a selection: the current layer, when editable; its extents are
// rebuilt from the moved objects, block by block. Deleted objects stay.
TEST(LayerTransform, WholeLayerRunsRebuildTheLayersExtents)
{
    EngineProject p;
    std::vector<QByteArray> contents;
    for (int i = 0; i < 150; ++i)
        contents.push_back(line({{1000.0 + i, 2000}, {1000.5 + i, 2001}}));
    const int l = p.addLayer(QStringLiteral("many"), 3, contents);
    const int other = p.addLayer(QStringLiteral("other"), 3, {line({{5, 5}, {6, 6}})});
    p.object(l, 149).Deleted = true;

    // Not editable: nothing.
    p.map.Store().Project().ActiveLayer = l;
    p.layer(l).Edited = false;
    EXPECT_FALSE(p.map.TransformObjects(geodesy::tkShift, 0, 1, 10, 20, 1, 0, {}, {}));
    EXPECT_EQ(p.map.Store().JournalPos(), 0);
    p.layer(l).Edited = true;
    p.map.Store().Project().ActiveLayer = 7;
    EXPECT_FALSE(p.map.TransformObjects(geodesy::tkShift, 0, 1, 10, 20, 1, 0, {}, {}));

    p.map.Store().Project().ActiveLayer = l;
    ASSERT_TRUE(p.map.TransformObjects(geodesy::tkShift, 0, 1, 10, 20, 1, 0, {}, {}));
    EXPECT_EQ(p.map.Store().JournalPos(), 149);
    EXPECT_EQ(p.object(l, 149).JrnOffset, 0);
    const TMapLayer &L = p.layer(l);
    ASSERT_EQ(L.Blocks.size(), 2u);
    EXPECT_EQ(L.Blocks[0].XMin, 1020);
    EXPECT_EQ(L.Blocks[0].XMax, 1119.5);
    EXPECT_EQ(L.Blocks[1].XMin, 1120);
    EXPECT_EQ(L.Blocks[1].XMax, 1168.5); // object 148; the deleted 149 is not in it
    EXPECT_EQ(L.Blocks[1].YMin, 2010);
    EXPECT_EQ(L.Blocks[1].YMax, 2011);
    EXPECT_EQ(L.MtMinX, 1020);
    EXPECT_EQ(L.MtMaxX, 1168.5);
    EXPECT_EQ(L.MtMinY, 2010);
    EXPECT_EQ(L.MtMaxY, 2011);
    EXPECT_EQ(L.CenterX, 1094.25);
    EXPECT_EQ(L.CenterY, 2010.5);
    // Another layer is not touched.
    EXPECT_EQ(pointsOf(shapeOf(p, other, 0)), (Points{{5, 5}, {6, 6}}));

    // Undone object by object, the blocks and the extent come back with the
    // objects ("Все слои" shows where they are); redone, they follow again.
    auto boxes = [&] {
        std::vector<double> out;
        for (const TBlockExtent &b : L.Blocks)
            out.insert(out.end(), {b.XMin, b.YMin, b.XMax, b.YMax});
        out.insert(out.end(), {L.MtMinX, L.MtMinY, L.MtMaxX, L.MtMaxY, L.CenterX, L.CenterY});
        return out;
    };
    const std::vector<double> moved = boxes();
    for (int i = 0; i < 149; ++i)
        p.map.Store().UndoEdit();
    EXPECT_EQ(boxes(), (std::vector<double>{1000, 2000, 1099.5, 2001, 1100, 2000, 1148.5, 2001, 1000, 2000, 1148.5,
                                            2001, 1074.25, 2000.5}));
    p.map.ZoomAll();
    EXPECT_EQ(p.map.Store().Project().MtMaxX, 1148.5);
    EXPECT_EQ(p.map.Store().Project().MtMaxY, 2001);
    for (int i = 0; i < 149; ++i)
        p.map.Store().RedoEdit();
    EXPECT_EQ(boxes(), moved);
}

namespace {

const QString gk7 = QStringLiteral(" +proj=tmerc +ellps=krass +lon_0=39 +x_0=7500000 +k=1");

} // namespace

// Kind 4 takes each layer as a whole, by its extent: a parcel north of 60
// (Arkhangelsk) is degrees and goes forward through zone 7 as cs2cs has it,
//   cs2cs -f %.4f +proj=longlat +ellps=krass +to <zone 7>
// and a layer of the zone's metres in the same selection run goes back to
// degrees (8 decimals kept). A layer whose extent reads both ways is refused
// until the user's word is in.
TEST(LayerTransform, OneProjectionTakesEachLayerAsAWhole)
{
    EngineProject p;
    const int north = p.addLayer(QStringLiteral("north"), 5,
                                 {fixtures::polyContent(5, {40.5, 64.49, 40.53, 64.51}, {0},
                                                        {{40.5, 64.5}, {40.52, 64.51}, {40.53, 64.49}, {40.5, 64.5}})});
    const int metres = p.addLayer(QStringLiteral("metres"), 3, {line({{7572079.2527, 7156571.0534}, {7573013.4718, 7157708.5390}})});
    for (int l : {north, metres})
        p.map.AppendSelectionEntry(l, 0, {});
    ASSERT_TRUE(p.map.TransformObjects(geodesy::tkOneProjection, 8, 1, 0, 0, 1, 0, gk7, {}));
    const Points expected = {{7572079.2527, 7156571.0534}, {7573013.4718, 7157708.5390},
                             {7573547.4943, 7155490.8430}, {7572079.2527, 7156571.0534}};
    const Points got = pointsOf(shapeOf(p, north, 0));
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].first, expected[i].first, 1e-4) << i;
        EXPECT_NEAR(got[i].second, expected[i].second, 1e-4) << i;
    }
    EXPECT_EQ(pointsOf(shapeOf(p, metres, 0)), (Points{{40.5, 64.5}, {40.52, 64.51}}));
    EXPECT_EQ(p.layer(north).Stored.Units, TStoredUnits::Metres);
    EXPECT_EQ(p.layer(metres).Stored.Units, TStoredUnits::Degrees);

    // A site a few dozen metres from the origin of a local system reads as
    // degrees just as well: nothing is done until the user says.
    const QString local = QStringLiteral(" +proj=tmerc +ellps=krass +lat_0=55 +lon_0=37.5 +k=1 +x_0=0 +y_0=0");
    const int site = p.addLayer(QStringLiteral("site"), 3, {line({{12.5, 30.25}, {95.75, 80.5}})});
    p.map.ClearSelection();
    p.map.Store().Project().ActiveLayer = site;
    const std::vector<MapControlCore::UnitsQuestion> asked = p.map.RunUnitsQuestions(geodesy::tkOneProjection, local);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].Layer, site);
    EXPECT_EQ(asked[0].Why, MapControlCore::UnitsQuestion::Ambiguous);
    EXPECT_FALSE(p.map.TransformObjects(geodesy::tkOneProjection, 8, 1, 0, 0, 1, 0, local, {}));
    EXPECT_EQ(testsupport::noticeTexts(p.map.Store()),
              QStringList{QStringLiteral("Не удалось определить, в градусах или в метрах координаты слоя \"site\": по их "
                                         "охвату подходит и то, и другое. Координаты не преобразованы.")});
    EXPECT_EQ(pointsOf(shapeOf(p, site, 0)), (Points{{12.5, 30.25}, {95.75, 80.5}}));
    p.layer(site).Stored.Answer = TStoredUnits::Metres;
    EXPECT_TRUE(p.map.RunUnitsQuestions(geodesy::tkOneProjection, local).empty());
    ASSERT_TRUE(p.map.TransformObjects(geodesy::tkOneProjection, 8, 1, 0, 0, 1, 0, local, {}));
    // cs2cs -f %.8f <local> +to +proj=longlat +ellps=krass
    const Points back = pointsOf(shapeOf(p, site, 0));
    EXPECT_NEAR(back[0].first, 37.50019533, 1e-8);
    EXPECT_NEAR(back[0].second, 55.00027173, 1e-8);
    // The layer holds degrees now: the word turned with it.
    EXPECT_EQ(p.layer(site).Stored.Answer, TStoredUnits::Unknown);
    EXPECT_EQ(p.layer(site).Stored.Units, TStoredUnits::Degrees);
}

// East of 180 degrees some GPS programs write longitudes from 0 to 360: a
// parcel at 186.5 E (173.5 W, Chukotka) is degrees, taken through zone 32 by
// Преобразование по проекции and shown through it on the fly as cs2cs
// takes the same figures (it was taken for metres and refused).
TEST(LayerTransform, LongitudesBeyond180AreDegrees)
{
    if (!testsupport::haveCs2cs())
        GTEST_SKIP() << "cs2cs is not installed (package proj-bin)";
    const QString gk32 = QStringLiteral(" +proj=tmerc +ellps=krass +lon_0=189 +x_0=32500000 +k=1");
    const Points parcel = {{186.5, 65.2}, {186.52, 65.21}, {186.53, 65.19}, {186.5, 65.2}};
    const Points expected = testsupport::cs2cs(
        (QStringLiteral("+proj=longlat +ellps=krass +to") + gk32).split(u' ', Qt::SkipEmptyParts), parcel);
    auto expectNear = [&](const Points &got) {
        ASSERT_EQ(got.size(), expected.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].first, expected[i].first, 1e-4) << i;
            EXPECT_NEAR(got[i].second, expected[i].second, 1e-4) << i;
        }
    };
    for (const bool onTheFly : {false, true}) {
        SCOPED_TRACE(onTheFly ? "on the fly" : "converted");
        EngineProject p;
        geodesy::LayerProjectionLibrary library;
        p.map.Store().setProjectionLibrary(&library);
        const int l = p.addLayer(QStringLiteral("gps"), 5,
                                 {fixtures::polyContent(5, {186.5, 65.19, 186.53, 65.21}, {0},
                                                        {{186.5, 65.2}, {186.52, 65.21}, {186.53, 65.19}, {186.5, 65.2}})});
        p.map.Store().Project().ActiveLayer = l;
        if (onTheFly) {
            p.layer(l).VykProject = true;
            p.layer(l).StrProject = gk32;
            p.map.Store().RecalcLayerExtents(l);
            expectNear(pointsOf(shapeOf(p, l, 0)));
            // The layer's extent holds the parcel where it is shown.
            for (const auto &[x, y] : expected) {
                EXPECT_LE(p.layer(l).MtMinX, x);
                EXPECT_GE(p.layer(l).MtMaxX, x);
                EXPECT_LE(p.layer(l).MtMinY, y);
                EXPECT_GE(p.layer(l).MtMaxY, y);
            }
            EXPECT_GT(p.layer(l).MtMinX, expected[0].first - 100);
            continue;
        }
        ASSERT_TRUE(p.map.TransformObjects(geodesy::tkOneProjection, 4, 1, 0, 0, 1, 0, gk32, {}))
            << testsupport::noticeTexts(p.map.Store()).join(u'\n').toStdString();
        expectNear(pointsOf(shapeOf(p, l, 0)));
    }
}

// Kind 4 on a selection goes by the objects it converts, not by the rest of
// the layer. Two parcels near Moscow in degrees: the first taken to zone 7
// alone, the second then reads as degrees in a layer of metres: the run asks
// (refused until the user's word is in) and then takes it forward as cs2cs
// does; a run over both, or over the whole layer, holds degrees among metres
// and is refused naming the object.
//   cs2cs -f %.4f +proj=longlat +ellps=krass +to <zone 7>
TEST(LayerTransform, ASelectionGoesByTheUnitsOfWhatItConverts)
{
    EngineProject p;
    const Points first = {{38.1234567, 55.1111111}, {38.124, 55.1115}, {38.1246, 55.111}, {38.1234567, 55.1111111}};
    const Points second = {{37.6173, 55.7558}, {37.618, 55.756}, {37.6182, 55.7555}, {37.6173, 55.7558}};
    auto polygon = [](const Points &ring) {
        std::vector<Pt> pts;
        double x0 = ring[0].first, y0 = ring[0].second, x1 = x0, y1 = y0;
        for (const auto &[x, y] : ring) {
            pts.push_back({x, y});
            x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
        }
        return fixtures::polyContent(5, {x0, y0, x1, y1}, {0}, pts);
    };
    const int l = p.addLayer(QStringLiteral("parcels"), 5, {polygon(first), polygon(second)});
    p.map.Store().Project().ActiveLayer = l;
    auto selectOnly = [&](std::vector<int> objects) {
        p.map.ClearSelection();
        for (int i : objects)
            p.map.AppendSelectionEntry(l, i, {});
    };
    selectOnly({0});
    EXPECT_TRUE(p.map.RunUnitsQuestions(geodesy::tkOneProjection, gk7).empty());
    ASSERT_TRUE(p.map.TransformObjects(geodesy::tkOneProjection, 4, 1, 0, 0, 1, 0, gk7, {}));
    EXPECT_EQ(pointsOf(shapeOf(p, l, 0))[0], std::make_pair(7444061.3150, 6110057.7888));
    EXPECT_EQ(p.layer(l).Stored.Units, TStoredUnits::Metres);

    // Both parcels, or the whole layer: degrees among metres.
    for (const std::vector<int> &objects : {std::vector<int>{0, 1}, std::vector<int>{}}) {
        selectOnly(objects);
        EXPECT_FALSE(p.map.TransformObjects(geodesy::tkOneProjection, 4, 1, 0, 0, 1, 0, gk7, {}));
        EXPECT_EQ(testsupport::noticeTexts(p.map.Store()),
                  QStringList{QStringLiteral("Объект 2 слоя \"parcels\" в градусах (долгота и широта), а другие "
                                             "преобразуемые объекты слоя - в метрах. Координаты не преобразованы: "
                                             "преобразуйте их по отдельности.")});
        EXPECT_EQ(pointsOf(shapeOf(p, l, 1)), second);
        EXPECT_EQ(pointsOf(shapeOf(p, l, 0))[0], std::make_pair(7444061.3150, 6110057.7888));
    }

    // The second alone: degrees selected in a layer of metres.
    selectOnly({1});
    const std::vector<MapControlCore::UnitsQuestion> asked = p.map.RunUnitsQuestions(geodesy::tkOneProjection, gk7);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].Why, MapControlCore::UnitsQuestion::Disagrees);
    EXPECT_TRUE(asked[0].Selection);
    ASSERT_TRUE(asked[0].Extent);
    EXPECT_EQ(asked[0].Extent->XMin, 37.6173);
    EXPECT_EQ(asked[0].Extent->YMax, 55.756);
    EXPECT_FALSE(p.map.TransformObjects(geodesy::tkOneProjection, 4, 1, 0, 0, 1, 0, gk7, {}));
    EXPECT_EQ(testsupport::noticeTexts(p.map.Store()),
              QStringList{QStringLiteral("Выделенные объекты слоя \"parcels\" в градусах (долгота и широта), а другие "
                                         "объекты слоя - в метрах. Координаты не преобразованы.")});
    EXPECT_EQ(pointsOf(shapeOf(p, l, 1)), second);
    p.map.AnswerRunUnits(l, TStoredUnits::Degrees);
    ASSERT_TRUE(p.map.TransformObjects(geodesy::tkOneProjection, 4, 1, 0, 0, 1, 0, gk7, {}));
    EXPECT_EQ(pointsOf(shapeOf(p, l, 1)), (Points{{7413187.9720, 6182348.1663}, {7413232.3620, 6182369.5552},
                                                  {7413243.8080, 6182313.6411}, {7413187.9720, 6182348.1663}}));
    // The answer held for that run alone, and not for the layer.
    EXPECT_EQ(p.layer(l).Stored.Answer, TStoredUnits::Unknown);
    EXPECT_TRUE(p.map.RunUnitsQuestions(geodesy::tkOneProjection, gk7).empty());
}

// From Pulkovo 1942 in zone 7 to WGS 84 UTM zone 37 the datum is shifted as
// the definition names it, as cs2cs shifts it; without a shift named the
// run changes only the ellipsoid and says so, once.
//   cs2cs -f %.4f <zone 7> [+towgs84=...] +to +proj=utm +zone=37 +datum=WGS84
TEST(LayerTransform, DatumsAreShiftedOrSaid)
{
    const QString towgs84 = QStringLiteral(" +towgs84=23.57,-140.95,-79.8,0,-0.35,-0.79,-0.22");
    const QString utm37 = QStringLiteral("+proj=utm +zone=37 +datum=WGS84");
    struct Case {
        const char *name;
        QString source;
        Points expected;
        QStringList told;
        QString destination; // none: UTM zone 37
    };
    const Case cases[] = {
        {"shifted", gk7 + towgs84, {{571921.5896, 7153623.1652}, {449887.2343, 6097476.1673}}, {}},
        {"not shifted", gk7, {{572049.2266, 7153583.7760}, {450020.8301, 6097453.1193}},
         {QStringLiteral("Датумы систем координат преобразования различаются, а сдвиг между ними в определениях не "
                         "задан (+towgs84, +nadgrids): координаты пересчитаны со сменой эллипсоида, без сдвига датума.")}},
        // One Krassovsky ellipsoid, the key named on one side only: the
        // points stay where they were, and no ellipsoid change is claimed.
        {"one ellipsoid", gk7 + towgs84, {{7572079.25, 7156571.05}, {7450000, 6100000}}, {}, gk7},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EngineProject p;
        const int l = p.addLayer(QStringLiteral("gps"), 3, {line({{7572079.25, 7156571.05}, {7450000, 6100000}}),
                                                           line({{7450000, 6100000}, {7572079.25, 7156571.05}})});
        p.map.Store().Project().ActiveLayer = l;
        ASSERT_TRUE(p.map.TransformObjects(geodesy::tkProjections, 4, 1, 0, 0, 1, 0, c.source,
                                           c.destination.isEmpty() ? utm37 : c.destination));
        EXPECT_EQ(testsupport::noticeTexts(p.map.Store()), c.told);
        for (int i = 0; i < 2; ++i) {
            const Points got = pointsOf(shapeOf(p, l, i));
            for (size_t k = 0; k < 2; ++k) {
                const std::pair<double, double> &e = c.expected[i == 0 ? k : 1 - k];
                EXPECT_NEAR(got[k].first, e.first, 1e-4) << i << " " << k;
                EXPECT_NEAR(got[k].second, e.second, 1e-4) << i << " " << k;
            }
        }
    }
}

// A layer shown through its projection is not taken through a projection
// by kind 4: its metres would be shown through the same projection as
// degrees, far from where the layer is. Without its projection the layer
// converts; given the projection back it is shown as degrees, every point
// and its extent alike (not half one way, half the other).
TEST(LayerTransform, ALayerShownThroughItsProjectionIsConvertedWithoutIt)
{
    EngineProject p;
    geodesy::LayerProjectionLibrary library;
    p.map.Store().setProjectionLibrary(&library);
    const Points degrees = {{39.5, 59.9}, {40.53, 64.51}};
    const int l = p.addLayer(QStringLiteral("north"), 3, {line({{39.5, 59.9}, {40.53, 64.51}})});
    p.layer(l).VykProject = true;
    p.layer(l).StrProject = gk7;
    p.map.Store().RecalcLayerExtents(l);
    ASSERT_EQ(p.layer(l).Stored.effective(), TStoredUnits::Degrees);
    const Points shown = pointsOf(shapeOf(p, l, 0));
    // cs2cs -f %.4f +proj=longlat +ellps=krass +to <zone 7>
    EXPECT_NEAR(shown[0].first, 7527984.4449, 1e-4);
    EXPECT_NEAR(shown[0].second, 6643153.4016, 1e-4);
    // The extent holds the stored box's outline as converted: its west side
    // bends west going north, to the north-west corner (39.5, 64.51).
    EXPECT_NEAR(p.layer(l).MtMinX, 7524019.1709, 1e-4);
    EXPECT_NEAR(p.layer(l).MtMaxY, 7157720.0807, 1e-4);
    p.map.Store().Project().ActiveLayer = l;
    EXPECT_FALSE(p.map.TransformObjects(geodesy::tkOneProjection, 0, 1, 0, 0, 1, 0, gk7, {}));
    const QStringList told = testsupport::noticeTexts(p.map.Store());
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].startsWith(QStringLiteral("Координаты слоя \"north\" хранятся в градусах"))) << told[0].toStdString();
    EXPECT_EQ(p.layer(l).Stored.effective(), TStoredUnits::Degrees);
    EXPECT_NEAR(pointsOf(shapeOf(p, l, 0))[0].first, 7527984.4449, 1e-4);
    EXPECT_NEAR(p.layer(l).MtMaxY, 7157720.0807, 1e-4);

    p.layer(l).VykProject = false;
    p.map.Store().RecalcLayerExtents(l);
    ASSERT_TRUE(p.map.TransformObjects(geodesy::tkOneProjection, 0, 1, 0, 0, 1, 0, gk7, {}));
    EXPECT_EQ(p.layer(l).Stored.effective(), TStoredUnits::Metres);
    const QByteArray rec = p.journalContent(l, 0);
    EXPECT_NEAR(leDouble(rec, 48), 7527984.4449, 1e-4); // stored: the zone's metres
    p.layer(l).VykProject = true;
    p.map.Store().RecalcLayerExtents(l);
    const Points after = pointsOf(shapeOf(p, l, 0));
    for (size_t i = 0; i < after.size(); ++i) {
        EXPECT_NEAR(after[i].first, degrees[i].first, 1e-8) << i;
        EXPECT_NEAR(after[i].second, degrees[i].second, 1e-8) << i;
    }
    // The metre box's north side reaches furthest north at its west end:
    //   cs2cs -f %.8f <zone 7> +to +proj=longlat +ellps=krass of 7527984.4449 7157720.0807
    EXPECT_NEAR(p.layer(l).MtMinX, 39.5, 1e-8);
    EXPECT_NEAR(p.layer(l).MtMaxY, 64.51679335, 1e-7);
}

// A road in degrees shown through zone 7 bends east of its stored box's
// converted corners (at 64.5 N the bend B lies 140 m east of them): the
// object's box, its block and the layer's extent hold every point as
// converted, so that a view on the bend finds the road and a click on the
// bend snaps to it.
//   cs2cs -f %.4f +proj=longlat +ellps=krass +to <zone 7> of B 40.6 64.55 and of 40.6 64.5
TEST(LayerTransform, ALayerShownThroughItsProjectionHoldsItsBends)
{
    EngineProject p;
    geodesy::LayerProjectionLibrary library;
    p.map.Store().setProjectionLibrary(&library);
    const int l = p.addLayer(QStringLiteral("road"), 3, {line({{40.5, 64.5}, {40.6, 64.55}, {40.5, 64.6}})});
    p.layer(l).VykProject = true;
    p.layer(l).StrProject = gk7;
    p.map.Store().RecalcLayerExtents(l);
    const double bx = 7576743.2420, by = 7162261.3902;
    const TShpObject shown = shapeOf(p, l, 0);
    EXPECT_NEAR(shown.Parts[0].Points[1].X, bx, 1e-4);
    EXPECT_NEAR(shown.Parts[0].Points[1].Y, by, 1e-4);
    for (const auto &[name, box] : {std::pair{"object", TBlockExtent{0, shown.XMin, shown.YMin, shown.XMax, shown.YMax}},
                                    std::pair{"block", p.layer(l).Blocks[0]},
                                    std::pair{"layer", TBlockExtent{0, p.layer(l).MtMinX, p.layer(l).MtMinY,
                                                                    p.layer(l).MtMaxX, p.layer(l).MtMaxY}}}) {
        EXPECT_GE(box.XMax, bx) << name;
        // The converted outline of the stored box reaches furthest east at
        // its south-east corner (40.6, 64.5): 7576883.7747.
        EXPECT_NEAR(box.XMax, 7576883.7747, 1e-3) << name;
        EXPECT_LE(box.YMin, by) << name;
        EXPECT_GE(box.YMax, by) << name;
    }
    // At 1:500 on the bend, a click a few centimetres off it snaps to the
    // bend (the object's box is passed over when it does not hold the click).
    p.map.SetCentreX(bx);
    p.map.SetCentreY(by);
    p.map.SetScale(500);
    p.layer(l).Objects[0].Shown = true; // as the drawing of that view marks it
    const TSelObject hit = p.map.SnapToLayers(1, bx + 0.05, by - 0.05, {l}, l);
    EXPECT_EQ(hit.Layer, l);
    EXPECT_EQ(hit.Index, 0);
    EXPECT_EQ(hit.Hit, 1);
    EXPECT_TRUE(hit.OnVertex);
    EXPECT_EQ(hit.VertexIndex, 1);
    EXPECT_NEAR(hit.SnapX, bx, 1e-4);
    EXPECT_NEAR(hit.SnapY, by, 1e-4);
}

// A layer that stores degrees and is shown in metres through its projection
// takes a shift in the metres it is shown in: the points move by it on the
// map and are stored back in degrees (they moved by the shift in degrees).
TEST(LayerTransform, ALayerShownInMetresIsShiftedInThoseMetres)
{
    EngineProject p;
    class Scale : public IProjection {
    public:
        void forward(double &x, double &y) override { x *= 1e6, y *= 1e6; }
        void inverse(double &x, double &y) override { x /= 1e6, y /= 1e6; }
    };
    class Library : public ILayerProjection {
    public:
        std::unique_ptr<IProjection> setUp(const QString &, const QString &) override { return std::make_unique<Scale>(); }
    } library;
    p.map.Store().setProjectionLibrary(&library);
    const int l = p.addLayer(QStringLiteral("degrees"), 3, {line({{0.001, 0.002}, {0.003, 0.004}})});
    p.layer(l).VykProject = true;
    p.layer(l).StrProject = QStringLiteral("+proj=scale");
    p.map.Store().RecalcLayer(l);
    const double f = 1e6 / 57.29577951308232;
    ASSERT_NEAR(pointsOf(shapeOf(p, l, 0))[0].first, 0.001 * f, 1e-9);
    p.map.Store().Project().ActiveLayer = l;
    ASSERT_TRUE(p.map.TransformObjects(geodesy::tkShift, 0, 1, 0.5, 0.25, 1, 0, {}, {}));
    // Stored: degrees moved by the shift's metres; shown: moved by the shift.
    const QByteArray rec = p.journalContent(l, 0);
    EXPECT_NEAR(leDouble(rec, 48), 0.001 + 0.25 / f, 1e-15);
    EXPECT_NEAR(leDouble(rec, 56), 0.002 + 0.5 / f, 1e-15);
    const Points shown = pointsOf(shapeOf(p, l, 0));
    EXPECT_NEAR(shown[0].first, 0.001 * f + 0.25, 1e-9);
    EXPECT_NEAR(shown[1].second, 0.004 * f + 0.5, 1e-9);
    EXPECT_NEAR(p.layer(l).MtMaxY, 0.004 * f + 0.5, 1e-9);
}

namespace {

// A layer long enough to be converted in several threads and read in more
// than one batch (of at most 8,192 objects): short lines in degrees or in
// zone 6, with one line of 3,000 points among them (a piece of a thread
// holds at most 1,024).
constexpr int manyCount = 9000;
std::vector<std::vector<Pt>> manyLines(bool degrees)
{
    std::vector<std::vector<Pt>> out;
    for (int i = 0; i < manyCount; ++i) {
        const int n = i == 700 ? 3000 : 2;
        std::vector<Pt> pts;
        for (int k = 0; k < n; ++k)
            pts.push_back(degrees ? Pt{30 + 0.001 * i + 0.0001 * k, 50 + 0.002 * k}
                                  : Pt{6400000 + 37.5 * i + 3.25 * k, 5600000 + 11.125 * k - 5.5 * i});
        out.push_back(pts);
    }
    return out;
}

// The records a run must give: every point converted one after another
// through one transform, the box of the unrounded values, the stored values
// rounded.
struct Expected {
    std::vector<Points> points;
    std::vector<std::array<double, 4>> boxes;
};

Expected convertInOrder(const geodesy::TransformParams &params, const std::vector<std::vector<Pt>> &lines,
                        bool metres)
{
    geodesy::PointTransform t(params);
    EXPECT_TRUE(t.setUp());
    t.setUnits(metres ? TStoredUnits::Metres : TStoredUnits::Degrees);
    Expected out;
    for (const std::vector<Pt> &l : lines) {
        Points pts;
        std::array<double, 4> box{};
        for (const Pt &p : l) {
            double x = p.x, y = p.y;
            EXPECT_TRUE(t.apply(x, y));
            box = pts.empty() ? std::array<double, 4>{x, y, x, y}
                              : std::array<double, 4>{std::min(box[0], x), std::min(box[1], y),
                                                      std::max(box[2], x), std::max(box[3], y)};
            pts.emplace_back(t.stored(x), t.stored(y));
        }
        out.points.push_back(pts);
        out.boxes.push_back(box);
    }
    return out;
}

} // namespace

// A long run converts in several threads and gives, bit for bit, what one
// transform gives over the points in order: the zone change with rounding,
// and kind 4 over a layer of degrees and over one of metres.
TEST(LayerTransform, ALongRunGivesWhatOnePassInOrderGives)
{
    struct Case {
        const char *name;
        geodesy::TransformParams params;
        bool degrees;
    };
    const Case cases[] = {
        {"zones", {geodesy::tkProjections, 3, 1, 0, 0, 1, 0, zone6, zone5}, false},
        {"kind 4, degrees", {geodesy::tkOneProjection, 0, 1, 0, 0, 1, 0, zone6, {}}, true},
        {"kind 4, metres", {geodesy::tkOneProjection, 8, 1, 0, 0, 1, 0, zone6, {}}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::vector<Pt>> lines = manyLines(c.degrees);
        std::vector<QByteArray> contents;
        for (const std::vector<Pt> &l : lines)
            contents.push_back(line(l));
        EngineProject p;
        const int l = p.addLayer(QStringLiteral("many"), 3, contents);
        p.map.Store().Project().ActiveLayer = l;
        const geodesy::TransformParams &t = c.params;
        ASSERT_TRUE(p.map.TransformObjects(t.Kind, t.Digits, t.K, t.DX, t.DY, t.CosA, t.SinA, t.Source, t.Destination));

        const Expected expected = convertInOrder(c.params, lines, !c.degrees);
        const QByteArray mhp = p.dir.read(QStringLiteral("updates.mhp"));
        for (int i = 0; i < manyCount; ++i) {
            const TMapObject &o = p.object(l, i);
            const QByteArray rec = mhp.mid(2 * qsizetype(o.JrnOffset) + 8, 2 * qsizetype(o.JrnLength));
            const size_t n = lines[static_cast<size_t>(i)].size();
            ASSERT_EQ(rec.size(), static_cast<int>(48 + 16 * n)) << i;
            Points got;
            for (size_t k = 0; k < n; ++k)
                got.emplace_back(leDouble(rec, static_cast<int>(48 + 16 * k)), leDouble(rec, static_cast<int>(56 + 16 * k)));
            ASSERT_EQ(got, expected.points[static_cast<size_t>(i)]) << i;
            const std::array<double, 4> box{leDouble(rec, 4), leDouble(rec, 12), leDouble(rec, 20), leDouble(rec, 28)};
            ASSERT_EQ(box, expected.boxes[static_cast<size_t>(i)]) << i;
        }
    }
}

// Of two points that cannot be converted (in two batches), the run names
// the first in the layer's order, however the threads met them, and changes
// nothing.
TEST(LayerTransform, ALongRunStopsAtTheFirstPointThatCannotBeConverted)
{
    std::vector<std::vector<Pt>> lines = manyLines(false);
    // A key of scale 1e300 overflows at eastings of 1e10 only.
    lines[8500][1].x = 1e10;
    lines[700][2500].x = 2e10;
    std::vector<QByteArray> contents;
    for (const std::vector<Pt> &l : lines)
        contents.push_back(line(l));
    EngineProject p;
    const int l = p.addLayer(QStringLiteral("many"), 3, contents);
    p.map.Store().Project().ActiveLayer = l;
    const double maxX = p.layer(l).MtMaxX;
    EXPECT_FALSE(p.map.TransformObjects(geodesy::tkKey, 0, 1e-300, 0, 0, 1e300, 0, {}, {}));
    const QStringList told = testsupport::noticeTexts(p.map.Store());
    ASSERT_EQ(told.size(), 1);
    const QString text = told[0];
    EXPECT_TRUE(text.startsWith(QStringLiteral("Ошибка при преобразовании координат "))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("(слой many, объект 701, "))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Y = 2"))) << text.toStdString();
    EXPECT_FALSE(QFileInfo::exists(p.dir.file(QStringLiteral("updates.mhp"))));
    EXPECT_EQ(p.object(l, 0).JrnOffset, 0);
    EXPECT_FALSE(p.layer(l).ObjectsModified);
    EXPECT_EQ(p.layer(l).MtMaxX, maxX);
}

// Each text is written with its own style, though a run reads a batch of
// objects before it lays out their records.
TEST(LayerTransform, TextsKeepTheirOwnStyles)
{
    EngineProject p;
    fixtures::TextFields arial, courier;
    arial.text = "one";
    arial.fontName = "Arial";
    arial.box = {990, 990, 1010, 1010};
    courier.text = "two";
    courier.fontName = "Courier New";
    courier.fontSize = 20;
    courier.box = {1990, 990, 2010, 1010};
    const int l = p.addLayer(QStringLiteral("texts"), 8,
                             {fixtures::textContent(arial, {0}, {{1000, 1000}}),
                              fixtures::textContent(courier, {0}, {{2000, 1000}})});
    p.map.Store().Project().ActiveLayer = l;
    ASSERT_TRUE(p.map.TransformObjects(geodesy::tkShift, 0, 1, 10, 20, 1, 0, {}, {}));
    const QByteArray first = p.journalContent(l, 0), second = p.journalContent(l, 1);
    EXPECT_EQ(first.mid(204, 6), QByteArray("Arial\0", 6));
    EXPECT_EQ(le32(first, 274), 12);
    EXPECT_EQ(second.mid(204, 12), QByteArray("Courier New\0", 12));
    EXPECT_EQ(le32(second, 274), 20);
}

// A layer another program wrote with a ".prj" (EPSG:4326, as ogr2ogr writes
// it) converted whole into Gauss-Krüger zone 14: GDAL reads the saved layer
// in that system (its ".prj" says so) and its extent as cs2cs converts the
// corners; undo and redo put the old and the new ".prj" back with the
// coordinates. A key (no system anyone can name) takes the ".prj" away and
// says so; "Нет" at closing brings the ".prj" of the last save back.
TEST(LayerTransform, TheProjectionFileFollowsTheLayersSystem)
{
    if (!testsupport::haveGdal() || !testsupport::haveCs2cs())
        GTEST_SKIP() << "GDAL or cs2cs is not installed";
    const QByteArray wgs84 = "GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\",SPHEROID[\"WGS_1984\",6378137.0,298.257223563]],"
                             "PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]]";
    const QString gk14 = QStringLiteral("+proj=tmerc +ellps=krass +towgs84=23.57,-140.95,-79.8,0,-0.35,-0.79,-0.22 "
                                        "+lon_0=81d00E +lat_0=0d0N +k=1 +x_0=14500000 +y_0=0");
    EngineProject p;
    const fixtures::Layer files =
        fixtures::layer(5, {}, {polygon(82.92, 55.0293, 82.9215, 55.0303), polygon(82.9225, 55.0295, 82.9236, 55.03)});
    p.dir.write(QStringLiteral("parcels.shp"), files.shp);
    p.dir.write(QStringLiteral("parcels.shx"), files.shx);
    p.dir.write(QStringLiteral("parcels.dbf"), fixtures::dbf({{"id", 'N', 9}}, {{false, {"1"}}, {false, {"2"}}}));
    p.dir.write(QStringLiteral("parcels.prj"), wgs84);
    ASSERT_TRUE(p.map.Store().OpenLayer(QStringLiteral("parcels.shp"), -1, true));
    const int l = 0;
    p.map.Store().Project().ActiveLayer = l;
    p.map.AnswerRunUnits(l, TStoredUnits::Degrees);
    ASSERT_TRUE(p.map.TransformObjects(geodesy::tkProjections, 4, 1, 0, 0, 1, 0,
                                       QStringLiteral("+proj=longlat +ellps=WGS84"), gk14));
    const QByteArray gk14Prj = p.dir.read(QStringLiteral("parcels.prj"));
    ASSERT_TRUE(p.map.Store().SaveLayer(l));
    const QString info = testsupport::runTool(QStringLiteral("ogrinfo"),
                                              {QStringLiteral("-ro"), QStringLiteral("-so"), QStringLiteral("-al"),
                                               p.dir.file(QStringLiteral("parcels.shp"))},
                                              p.dir.path())
                             .out;
    EXPECT_TRUE(info.contains(QStringLiteral("Transverse Mercator"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Longitude of natural origin\",81"))))
        << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("False easting\",14500000"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("Krassovsky, 1942"))) << info.toStdString();
    const QRegularExpressionMatch extent =
        QRegularExpression(QStringLiteral("Extent: \\(([-0-9.]+), ([-0-9.]+)\\) - \\(([-0-9.]+), ([-0-9.]+)\\)"))
            .match(info);
    ASSERT_TRUE(extent.hasMatch()) << info.toStdString();
    const Points corners = testsupport::cs2cs(
        (QStringLiteral("+proj=longlat +ellps=WGS84 +towgs84=0,0,0 +to ") + gk14).split(u' ', Qt::SkipEmptyParts),
        {{82.92, 55.0293}, {82.92, 55.0303}, {82.9215, 55.0293}, {82.9215, 55.0303}, {82.9225, 55.0295},
         {82.9225, 55.03}, {82.9236, 55.0295}, {82.9236, 55.03}});
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    for (const auto &[x, y] : corners)
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    EXPECT_NEAR(extent.captured(1).toDouble(), x0, 0.01);
    EXPECT_NEAR(extent.captured(2).toDouble(), y0, 0.01);
    EXPECT_NEAR(extent.captured(3).toDouble(), x1, 0.01);
    EXPECT_NEAR(extent.captured(4).toDouble(), y1, 0.01);

    // Back to degrees through the zone alone, undone and redone.
    p.map.AnswerRunUnits(l, TStoredUnits::Metres);
    ASSERT_TRUE(p.map.TransformObjects(geodesy::tkOneProjection, 8, 1, 0, 0, 1, 0, gk14, {}));
    const QByteArray geographic = p.dir.read(QStringLiteral("parcels.prj"));
    EXPECT_TRUE(geographic.startsWith("GEOGCS[")) << geographic.toStdString();
    p.map.Store().UndoCommand();
    EXPECT_EQ(p.dir.read(QStringLiteral("parcels.prj")), gk14Prj);
    p.map.Store().RedoCommand();
    EXPECT_EQ(p.dir.read(QStringLiteral("parcels.prj")), geographic);
    p.map.Store().UndoCommand();

    // A key names no system: the file goes, and that is said.
    ASSERT_TRUE(p.map.TransformObjects(geodesy::tkKey, 3, 1, 100, 200, 1, 0, {}, {}));
    EXPECT_FALSE(QFileInfo::exists(p.dir.file(QStringLiteral("parcels.prj"))));
    const QStringList told = testsupport::noticeTexts(p.map.Store());
    ASSERT_FALSE(told.isEmpty());
    EXPECT_TRUE(told.back().contains(QStringLiteral("parcels.prj удалён"))) << told.back().toStdString();
    // "Нет": the layer and its ".prj" as last saved.
    p.map.Store().RestoreLayerBackup(l, false);
    EXPECT_EQ(p.dir.read(QStringLiteral("parcels.prj")), gk14Prj);
}


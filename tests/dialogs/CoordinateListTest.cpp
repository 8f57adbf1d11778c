// The coordinate list: an object's vertices edited as text and written back
// through the journal, new objects from typed vertices, pasting and copying.

#include "EngineFixtures.h"

#include "dialogs/FNewMapPoint.h"
#include "dialogs/MapWindowHost.h"
#include "geodesy/LayerProjection.h"
#include "platform/Environment.h"
#include "support/GdalTools.h"
#include "support/ScriptedAnswers.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTableWidget>

#include <gtest/gtest.h>

using testsupport::ScriptedAnswers;

namespace {

class Host : public dialogs::MapWindowHost {
public:
    explicit Host(MapControlCore &map) : map_(map) {}
    MapControlCore *mapControl() override { return &map_; }
    int activeLayer() const override { return map_.Store().Project().ActiveLayer; }

private:
    MapControlCore &map_;
};

struct ListProject : maptest::EngineProject {
    Host host{map};
    int parcels = -1;

    ListProject()
    {
        // One square parcel, 1000..1010 east, 2000..2010 north.
        parcels = addLayer(QStringLiteral("parcels"), 5,
                           {fixtures::polyContent(5, {1000, 2000, 1010, 2010}, {0},
                                                  {{1000, 2000}, {1000, 2010}, {1010, 2010}, {1010, 2000}, {1000, 2000}})});
        map.Store().Project().ActiveLayer = parcels;
    }
    TShpObject read(int index)
    {
        TShpObject s;
        map.ReadObject(parcels, index, s);
        return s;
    }
};

QString cell(TNewMapPoint &list, int row, int column)
{
    const QTableWidgetItem *item = list.StringGrid->item(row, column);
    return item ? item->text() : QString();
}

// What ogrinfo lists of a layer file (empty when it cannot run).
QString ogrinfoListing(const QString &ogrinfo, const QString &file)
{
    QProcess run;
    run.start(ogrinfo, {QStringLiteral("-al"), QStringLiteral("-q"), file});
    return run.waitForFinished(60000) ? QString::fromUtf8(run.readAllStandardOutput()) : QString();
}

// Closes the list as the user does: "Да" to keeping the rows, then `leave`
// to leaving without them after the word of why they cannot be kept.
// Whether the window closes, and that word.
std::pair<bool, QString> closeRefused(TNewMapPoint &list, int leave)
{
    ScriptedAnswers answers;
    answers.reply(platform::mrYes);
    answers.reply(leave);
    const bool closes = list.WriteBack();
    EXPECT_EQ(answers.messages().size(), 2u);
    return {closes, answers.messages().size() == 2 ? answers.messages()[1].text : QString()};
}

} // namespace

TEST(CoordinateList, EditChangesAVertexThroughTheJournal)
{
    ListProject p;
    p.map.AppendSelectionEntry(p.parcels, 0, TMapExtent{1000, 2000, 1010, 2010});
    TNewMapPoint list;
    list.setMapWindow(p.host);
    list.Hint = QStringLiteral("Edit");
    list.FormShow();
    // X is the northing.
    EXPECT_EQ(cell(list, 1, 1), QStringLiteral("2010"));
    EXPECT_EQ(cell(list, 1, 2), QStringLiteral("1000"));
    EXPECT_EQ(cell(list, 5, 1), QString());
    EXPECT_EQ(cell(list, 998, 0), QStringLiteral("999"));

    // The third vertex moves 5 east; the easting 0 of a vertex is a place
    // like any other, also for the object's box (the fourth goes north too,
    // so that the ring does not cross itself).
    list.SetVertex(2, QStringLiteral("2010"), QStringLiteral("1015"));
    list.SetVertex(3, QStringLiteral("2030"), QStringLiteral("0"));
    {
        ScriptedAnswers answers;
        answers.reply(platform::mrYes);
        list.WriteBack();
        ASSERT_EQ(answers.messages().size(), 1u);
        EXPECT_EQ(answers.messages()[0].text, QStringLiteral("Сохранить координаты ?"));
    }
    EXPECT_EQ(list.Hint, QStringLiteral("Ok"));
    EXPECT_NE(p.object(p.parcels, 0).JrnOffset, 0);
    EXPECT_TRUE(p.layer(p.parcels).ObjectsModified);
    // (The ring now runs counter-clockwise over its far western vertex: it
    // is kept turned clockwise, from the same first corner.)
    TShpObject edited = p.read(0);
    ASSERT_EQ(edited.Parts.size(), 1u);
    EXPECT_EQ(edited.Parts[0].Points[2].X, 1015);
    EXPECT_EQ(edited.Parts[0].Points[1].X, 0);
    EXPECT_EQ(edited.XMin, 0);
    EXPECT_EQ(edited.XMax, 1015);
    EXPECT_EQ(edited.YMin, 2000);

    // Undo brings the square back.
    p.map.Store().UndoEdit();
    EXPECT_EQ(p.read(0).Parts[0].Points[2].X, 1010);
    p.map.Store().RedoEdit();
    EXPECT_EQ(p.read(0).Parts[0].Points[2].X, 1015);

    // Saved, the layer reads back in another program.
    ASSERT_TRUE(p.map.Store().SaveLayer(p.parcels));
    const QString ogrinfo = QStandardPaths::findExecutable(QStringLiteral("ogrinfo"));
    if (ogrinfo.isEmpty())
        GTEST_SKIP() << "ogrinfo is not installed (gdal-bin)";
    const QString out = ogrinfoListing(ogrinfo, p.dir.file(QStringLiteral("parcels.shp")));
    EXPECT_TRUE(out.contains(QStringLiteral("POLYGON ((1000 2000,0 2030,1015 2010,1000 2010,1000 2000))")))
        << out.toStdString();
}

// A parcel stored in degrees north of 60 and shown through zone 7: the list
// shows the zone's metres as cs2cs has them, a vertex moved 10 m east goes
// back into the layer as degrees, and a cell that is no number is named
// before anything is kept.
//   cs2cs -f %.4f +proj=longlat +ellps=krass +to +proj=tmerc +ellps=krass +lon_0=39 +x_0=7500000 +k=1
//   cs2cs -f %.9f <zone 7> +to +proj=longlat +ellps=krass
TEST(CoordinateList, ALayerShownThroughItsProjectionNorthOf60)
{
    maptest::EngineProject p;
    geodesy::LayerProjectionLibrary library;
    p.map.Store().setProjectionLibrary(&library);
    Host host{p.map};
    const int l = p.addLayer(QStringLiteral("north"), 5,
                             {fixtures::polyContent(5, {40.5, 64.49, 40.53, 64.51}, {0},
                                                    {{40.5, 64.5}, {40.52, 64.51}, {40.53, 64.49}, {40.5, 64.5}})});
    p.layer(l).VykProject = true;
    p.layer(l).StrProject = QStringLiteral("+proj=tmerc +ellps=krass +lon_0=39 +x_0=7500000 +k=1");
    p.map.Store().RecalcLayerExtents(l);
    p.map.Store().Project().ActiveLayer = l;
    p.map.AppendSelectionEntry(l, 0, TMapExtent{});
    TNewMapPoint list;
    list.setMapWindow(host);
    list.Hint = QStringLiteral("Edit");
    list.FormShow();
    EXPECT_NEAR(cell(list, 1, 1).toDouble(), 7157708.5390, 1e-4);
    EXPECT_NEAR(cell(list, 1, 2).toDouble(), 7573013.4718, 1e-4);
    EXPECT_NEAR(cell(list, 2, 2).toDouble(), 7573547.4943, 1e-4);

    const QString x3 = cell(list, 2, 1), y3 = cell(list, 2, 2);
    list.SetVertex(1, QStringLiteral("7157708,539"), QStringLiteral("7573023,4718"));
    list.SetVertex(2, x3, QStringLiteral("7573547,49x"));
    {
        // Named, and the window stays: nothing kept.
        ScriptedAnswers answers;
        answers.reply(platform::mrNo);
        list.done(platform::mrOk);
        ASSERT_EQ(answers.messages().size(), 1u);
        EXPECT_TRUE(answers.messages()[0].text.startsWith(
            QStringLiteral("Поле \"строка 3, Y\": \"7573547,49x\" не является числом")))
            << answers.messages()[0].text.toStdString();
    }
    EXPECT_EQ(p.object(l, 0).JrnOffset, 0);
    list.SetVertex(2, x3, y3);
    {
        ScriptedAnswers answers;
        answers.reply(platform::mrYes);
        list.WriteBack();
    }
    ASSERT_TRUE(p.map.Store().SaveLayer(l));
    const QString ogrinfo = QStandardPaths::findExecutable(QStringLiteral("ogrinfo"));
    if (ogrinfo.isEmpty())
        GTEST_SKIP() << "ogrinfo is not installed (gdal-bin)";
    const QString out = ogrinfoListing(ogrinfo, p.dir.file(QStringLiteral("north.shp")));
    // Degrees as stored, the moved vertex where cs2cs puts it.
    const QRegularExpressionMatch polygon =
        QRegularExpression(QStringLiteral("POLYGON \\(\\(([^)]*)\\)\\)")).match(out);
    ASSERT_TRUE(polygon.hasMatch()) << out.toStdString();
    const QStringList vertices = polygon.captured(1).split(u',');
    const double expected[][2] = {{40.5, 64.5}, {40.520208093, 64.509997852}, {40.53, 64.49}, {40.5, 64.5}};
    ASSERT_EQ(vertices.size(), 4) << out.toStdString();
    for (int i = 0; i < 4; ++i) {
        const QStringList xy = vertices[i].split(u' ');
        EXPECT_NEAR(xy.value(0).toDouble(), expected[i][0], 1e-9) << i;
        EXPECT_NEAR(xy.value(1).toDouble(), expected[i][1], 1e-9) << i;
    }
}

// Typed into a layer of zone 7 metres shown through zone 7 (the map in
// degrees) that also holds a parcel typed from a GPS in degrees: the new
// parcel is stored in the layer's metres, as cs2cs has the typed degrees,
// and the degree parcel among them is named before the next redraw.
//   cs2cs -f %.4f +proj=longlat +ellps=krass +to +proj=tmerc +ellps=krass +lon_0=39 +x_0=7500000 +k=1
TEST(CoordinateList, TypedIntoALayerOfMixedUnitsShownInItsProjection)
{
    maptest::EngineProject p;
    geodesy::LayerProjectionLibrary library;
    p.map.Store().setProjectionLibrary(&library);
    Host host{p.map};
    const int l = p.addLayer(
        QStringLiteral("zone"), 3,
        {fixtures::polyContent(3, {7444061.3150, 6110057.7888, 7444096.5290, 6110100.6473}, {0},
                               {{7444061.3150, 6110057.7888}, {7444096.5290, 6110100.6473}}),
         fixtures::polyContent(3, {38.1234567, 55.1111111, 38.124, 55.1115}, {0},
                               {{38.1234567, 55.1111111}, {38.124, 55.1115}})});
    p.layer(l).VykProject = true;
    p.layer(l).StrProject = QStringLiteral("+proj=tmerc +ellps=krass +lon_0=39 +x_0=7500000 +k=1");
    p.map.Store().RecalcLayerExtents(l);
    p.map.Store().Project().ActiveLayer = l;
    ASSERT_EQ(p.layer(l).Stored.effective(), TStoredUnits::Metres);
    EXPECT_EQ(p.map.Store().DegreesAmongMetres(l, 10), std::vector<int>{1});
    TNewMapPoint list;
    list.setMapWindow(host);
    list.Hint = QStringLiteral("New");
    list.FormShow();
    // X is the latitude, Y the longitude.
    list.SetVertex(0, QStringLiteral("55,2"), QStringLiteral("38,3"));
    list.SetVertex(1, QStringLiteral("55,2"), QStringLiteral("38,31"));
    list.SetVertex(2, QStringLiteral("55,21"), QStringLiteral("38,31"));
    {
        ScriptedAnswers answers;
        answers.reply(platform::mrYes);
        list.WriteBack();
    }
    ASSERT_EQ(p.layer(l).Objects.size(), 3u);
    TShpObject stored;
    p.map.ReadObjectInLayerUnits(l, 2, stored);
    ASSERT_EQ(stored.Parts.size(), 1u);
    ASSERT_EQ(stored.Parts[0].Points.size(), 3u);
    const double expected[][2] = {{7455426.8519, 6119826.2312}, {7456063.6004, 6119819.8885},
                                  {7456074.6105, 6120933.1522}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(stored.Parts[0].Points[static_cast<size_t>(i)].X, expected[i][0], 1e-4) << i;
        EXPECT_NEAR(stored.Parts[0].Points[static_cast<size_t>(i)].Y, expected[i][1], 1e-4) << i;
    }
}

TEST(CoordinateList, NewObjectsOfRingsAndTooFewVertices)
{
    ListProject p;
    TNewMapPoint list;
    list.setMapWindow(p.host);
    {
        // Two vertices: the question, "Ok", no object.
        list.Hint = QStringLiteral("New");
        list.FormShow();
        list.SetVertex(0, QStringLiteral("3000"), QStringLiteral("1000"));
        list.SetVertex(1, QStringLiteral("3010"), QStringLiteral("1000"));
        ScriptedAnswers answers;
        answers.reply(platform::mrYes);
        list.WriteBack();
        EXPECT_EQ(list.Hint, QStringLiteral("Ok"));
        EXPECT_EQ(p.layer(p.parcels).Objects.size(), 1u);
    }
    // Two rings: 1, 2, 3, 1 and 4, 5, 6, 4; the (0, 0) row ends the list.
    list.Hint = QStringLiteral("New");
    list.FormShow();
    // (The second ring lies wholly in the first: a hole.)
    const char *rows[][2] = {{"3000", "1000"}, {"3010", "1000"}, {"3010", "1020"}, {"3000", "1000"},
                             {"3002", "1002"}, {"3004", "1002"}, {"3004", "1004"}, {"3002", "1002"},
                             {"0", "0"},       {"5000", "5000"}};
    for (int r = 0; r < 10; ++r)
        list.SetVertex(r, QString::fromLatin1(rows[r][0]), QString::fromLatin1(rows[r][1]));
    ScriptedAnswers answers;
    answers.reply(platform::mrYes);
    list.WriteBack();
    ASSERT_EQ(p.layer(p.parcels).Objects.size(), 2u);
    const TShpObject made = p.read(1);
    ASSERT_EQ(made.Parts.size(), 2u);
    EXPECT_EQ(made.Parts[1].Points.size(), 4u);
    EXPECT_EQ(made.Parts[1].Points[0].X, 1002);
    EXPECT_EQ(made.Parts[1].Points[0].Y, 3002);
    EXPECT_TRUE(p.map.Store().NewObject().Points.empty());
}

TEST(CoordinateList, CopyAndPasteAsText)
{
    ListProject p;
    platform::ScopedService<platform::DecimalSeparator> comma(u',');
    TNewMapPoint list;
    list.setMapWindow(p.host);
    list.Hint = QStringLiteral("New");
    list.FormShow();
    list.SetVertex(0, QStringLiteral("5500000"), QStringLiteral("6500000,5"));
    EXPECT_EQ(list.CopyText(), QStringLiteral("00001    5500000,000    6500000,500      0,000   "));
    list.Copy();
    EXPECT_EQ(QApplication::clipboard()->text(), list.CopyText());

    // Pasted after the last vertex; lines beyond the grid's last row grow it.
    list.PasteText(QStringLiteral("1 10.5 20\r\n\r\n2\t30 40 0 код\r\n"));
    EXPECT_EQ(cell(list, 1, 1), QStringLiteral("10,5"));
    EXPECT_EQ(cell(list, 2, 2), QStringLiteral("40"));
    QString many;
    for (int i = 0; i < 1200; ++i)
        many += QStringLiteral("%1 %2 %3\n").arg(i).arg(100 + i).arg(200 + i);
    list.PasteText(many);
    EXPECT_EQ(list.StringGrid->rowCount(), 1203);
    EXPECT_EQ(cell(list, 1202, 1), QStringLiteral("1299"));
    EXPECT_EQ(cell(list, 1202, 0), QStringLiteral("1203"));
    list.Clear();
    EXPECT_TRUE(list.Vertices().empty());
}

TEST(CoordinateList, Screenshot)
{
    ListProject p;
    p.map.AppendSelectionEntry(p.parcels, 0, TMapExtent{1000, 2000, 1010, 2010});
    TNewMapPoint list;
    list.setMapWindow(p.host);
    list.Hint = QStringLiteral("Edit");
    list.FormShow();
    list.show();
    EXPECT_EQ(list.windowTitle(), QStringLiteral("Список координат"));
    const QImage shot = list.grab().toImage();
    shot.save(QDir(testsupport::artefactFolder(QStringLiteral("dialogs"))).filePath(QStringLiteral("TNewMapPoint.png")));

    // What the user reads: the second vertex's northing is drawn in its
    // cell, and a row past the last vertex is blank.
    auto inkIn = [&](int row, int column) {
        const QTableWidgetItem *item = list.StringGrid->item(row, column);
        QRect area = item ? list.StringGrid->visualItemRect(item)
                          : list.StringGrid->visualRect(list.StringGrid->model()->index(row, column));
        area.moveTopLeft(list.StringGrid->viewport()->mapTo(&list, area.topLeft()));
        int dark = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (shot.rect().contains(x, y) && qGray(shot.pixel(x, y)) < 110)
                    ++dark;
        return dark;
    };
    EXPECT_EQ(cell(list, 1, 1), QStringLiteral("2010"));
    EXPECT_GT(inkIn(1, 1), 10) << "no text drawn where the grid shows 2010";
    EXPECT_EQ(inkIn(6, 1), 0) << "ink in a row past the last vertex";
    list.hide();
}

// A ring's first corner is stored twice, in row 1 and in its closing row: a
// correction typed into either row is the corner's, and the ring is kept
// closed at the new corner, as GDAL and GEOS read it.
TEST(CoordinateList, ACorrectedFirstRowMovesTheCornerTheRingIsClosedAt)
{
    for (const int row : {0, 4}) {
        SCOPED_TRACE(row);
        ListProject p;
        p.map.AppendSelectionEntry(p.parcels, 0, TMapExtent{1000, 2000, 1010, 2010});
        TNewMapPoint list;
        list.setMapWindow(p.host);
        list.Hint = QStringLiteral("Edit");
        list.FormShow();
        // The south-west corner 3 m south and 2 m west.
        list.SetVertex(row, QStringLiteral("1997"), QStringLiteral("998"));
        {
            ScriptedAnswers answers;
            answers.reply(platform::mrYes);
            list.WriteBack();
        }
        const TShpObject edited = p.read(0);
        ASSERT_EQ(edited.Parts.size(), 1u);
        const std::vector<TShpPoint> &ring = edited.Parts[0].Points;
        ASSERT_EQ(ring.size(), 5u);
        for (const size_t k : {size_t(0), size_t(4)}) {
            EXPECT_EQ(ring[k].X, 998) << k;
            EXPECT_EQ(ring[k].Y, 1997) << k;
        }
        ASSERT_TRUE(p.map.Store().SaveLayer(p.parcels));
        if (!testsupport::haveShapely())
            GTEST_SKIP() << "python3-gdal or python3-shapely is not installed";
        const std::vector<testsupport::RingVerdict> v =
            testsupport::ringVerdicts(p.dir.file(QStringLiteral("parcels.shp")));
        ASSERT_EQ(v.size(), 1u);
        EXPECT_TRUE(v[0].closed);
        EXPECT_TRUE(v[0].oriented);
        EXPECT_TRUE(v[0].valid) << v[0].reason.toStdString();
        // The square less the strip the corner left: 10 x 10 + the
        // triangles west (2 x 10 / 2) and south (3 x 10 / 2).
        EXPECT_NEAR(v[0].area, 100 + 10 + 15, 1e-9);
    }
}

// A parcel another program left with its outer ring open (no closing point)
// and an enclave: the list shows each ring closed, so that the rows of the
// enclave stay a ring of their own; kept with "Да" as shown, and with its
// first corner corrected, the parcel keeps both rings, closed.
TEST(CoordinateList, ARingLeftOpenIsListedClosedAndTheRingsStayApart)
{
    using fixtures::Pt;
    for (const bool corrected : {false, true}) {
        SCOPED_TRACE(corrected);
        ListProject p;
        const std::vector<Pt> points = {{1020, 2000}, {1020, 2020}, {1040, 2020}, {1040, 2000},
                                        {1025, 2005}, {1035, 2005}, {1035, 2015}, {1025, 2015}, {1025, 2005}};
        const int l = p.addLayer(QStringLiteral("enclave"), 5,
                                 {fixtures::polyContent(5, {1020, 2000, 1040, 2020}, {0, 4}, points)});
        p.map.Store().Project().ActiveLayer = l;
        p.select(l, 0);
        TNewMapPoint list;
        list.setMapWindow(p.host);
        list.Hint = QStringLiteral("Edit");
        list.FormShow();
        // Row 5 closes the outer ring; the enclave follows.
        EXPECT_EQ(cell(list, 4, 1), QStringLiteral("2000"));
        EXPECT_EQ(cell(list, 4, 2), QStringLiteral("1020"));
        EXPECT_EQ(cell(list, 5, 2), QStringLiteral("1025"));
        EXPECT_EQ(cell(list, 10, 1), QString());
        if (corrected)
            list.SetVertex(0, QStringLiteral("1998"), QStringLiteral("1018"));
        {
            ScriptedAnswers answers;
            answers.reply(platform::mrYes);
            list.WriteBack();
        }
        TShpObject shape;
        p.map.ReadObject(l, 0, shape);
        ASSERT_EQ(shape.Parts.size(), 2u);
        const double x0 = corrected ? 1018 : 1020, y0 = corrected ? 1998 : 2000;
        const std::vector<std::pair<double, double>> outer = {
            {x0, y0}, {1020, 2020}, {1040, 2020}, {1040, 2000}, {x0, y0}};
        std::vector<std::pair<double, double>> got;
        for (const TShpPoint &q : shape.Parts[0].Points)
            got.emplace_back(q.X, q.Y);
        EXPECT_EQ(got, outer);
        EXPECT_EQ(shape.Parts[1].Points.size(), 5u);
        ASSERT_TRUE(p.map.Store().SaveLayer(l));
        if (!testsupport::haveShapely())
            GTEST_SKIP() << "python3-gdal or python3-shapely is not installed";
        const std::vector<testsupport::RingVerdict> v = testsupport::ringVerdicts(p.dir.file(QStringLiteral("enclave.shp")));
        ASSERT_EQ(v.size(), 1u);
        EXPECT_TRUE(v[0].closed && v[0].oriented && v[0].valid) << v[0].reason.toStdString();
        // 20 x 20 (with the corner's strips: 2 x 20 / 2 west, 2 x 20 / 2
        // south) less the 10 x 10 enclave.
        EXPECT_NEAR(v[0].area, corrected ? 400 + 20 + 20 - 100 : 300, 1e-9);
    }
}

// Rows corrected so that the ring keeps two corners, or three on one line,
// or crosses itself, are refused with a word naming the rows: the parcel
// keeps its outline and nothing is journalled (a save would refuse the layer
// over it), and the window stays open for the rows to be corrected unless
// the user leaves it. Rows typed for a new parcel are judged alike.
TEST(CoordinateList, ARingLeftWithoutAreaIsRefused)
{
    const QString leave = QStringLiteral(".\nЗакрыть окно, не сохраняя координаты?");
    struct Case {
        const char *name;
        std::vector<std::pair<const char *, const char *>> rows;   // X (northing), Y
        const char *said;
    };
    const std::vector<Case> cases = {
        {"the third row made the first", {{"2000", "1000"}, {"2010", "1000"}, {"2000", "1000"}},
         "Координаты не сохранены: контур (строки 1-3) из менее чем трёх вершин"},
        {"three corners on one line", {{"2000", "1000"}, {"2005", "1000"}, {"2010", "1000"}},
         "Координаты не сохранены: контур (строки 1-3) без площади (его вершины на одной прямой)"},
        {"rows in the wrong order cross the ring", {{"2000", "1000"}, {"2010", "1010"}, {"2010", "1000"}, {"2000", "1008"}},
         "Координаты не сохранены: контур (строки 1-4) с самопересечением"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ListProject p;
        p.map.AppendSelectionEntry(p.parcels, 0, TMapExtent{1000, 2000, 1010, 2010});
        const TShpObject before = p.read(0);
        TNewMapPoint list;
        list.setMapWindow(p.host);
        list.Hint = QStringLiteral("Edit");
        list.FormShow();
        for (int r = 0; r < 5; ++r)
            list.SetVertex(r, QString(), QString());
        for (size_t r = 0; r < c.rows.size(); ++r)
            list.SetVertex(static_cast<int>(r), QString::fromUtf8(c.rows[r].first), QString::fromUtf8(c.rows[r].second));
        EXPECT_EQ(closeRefused(list, platform::mrNo), std::pair(false, QString::fromUtf8(c.said) + leave))
            << "the window stays open";
        EXPECT_NE(list.Hint, QStringLiteral("Ok"));
        EXPECT_EQ(p.object(p.parcels, 0).JrnOffset, 0);
        const TShpObject after = p.read(0);
        ASSERT_EQ(after.Parts.size(), before.Parts.size());
        ASSERT_EQ(after.Parts[0].Points.size(), before.Parts[0].Points.size());
        for (size_t k = 0; k < after.Parts[0].Points.size(); ++k) {
            EXPECT_EQ(after.Parts[0].Points[k].X, before.Parts[0].Points[k].X) << k;
            EXPECT_EQ(after.Parts[0].Points[k].Y, before.Parts[0].Points[k].Y) << k;
        }
    }
    // A new parcel of two rings whose second crosses itself: nothing is
    // stored, and "Да" leaves the window.
    ListProject p;
    TNewMapPoint list;
    list.setMapWindow(p.host);
    list.Hint = QStringLiteral("New");
    list.FormShow();
    const char *rows[][2] = {{"2100", "1100"}, {"2110", "1100"}, {"2110", "1110"}, {"2100", "1100"},
                             {"2100", "1120"}, {"2110", "1140"}, {"2110", "1120"}, {"2100", "1130"}, {"2100", "1120"}};
    for (int r = 0; r < 9; ++r)
        list.SetVertex(r, QString::fromUtf8(rows[r][0]), QString::fromUtf8(rows[r][1]));
    EXPECT_EQ(closeRefused(list, platform::mrYes),
              std::pair(true, QStringLiteral("Координаты не сохранены: контур 2 (строки 5-9) с самопересечением") + leave));
    EXPECT_EQ(p.layer(p.parcels).Objects.size(), 1u);
}

// Each row typed into the list of a point layer is a point of its own
// (the box's lower-left corner was stored, a place nobody gave).
TEST(CoordinateList, EachRowOfAPointLayerIsAPoint)
{
    ListProject p;
    const int points = p.addLayer(QStringLiteral("points"), 1, {});
    p.map.Store().Project().ActiveLayer = points;
    TNewMapPoint list;
    list.setMapWindow(p.host);
    list.Hint = QStringLiteral("New");
    list.FormShow();
    const double typed[][2] = {{6005, 2301}, {6010, 2305}, {6012, 2303.5}, {6020, 2302}};
    for (int r = 0; r < 4; ++r)
        list.SetVertex(r, QString::number(typed[r][0]), QString::number(typed[r][1]));
    {
        ScriptedAnswers answers;
        answers.reply(platform::mrYes);
        list.WriteBack();
    }
    ASSERT_EQ(p.layer(points).Objects.size(), 4u);
    for (int r = 0; r < 4; ++r) {
        TShpObject point;
        p.map.ReadObject(points, r, point);
        ASSERT_EQ(point.Parts.size(), 1u);
        EXPECT_EQ(point.Parts[0].Points[0].X, typed[r][1]) << r;
        EXPECT_EQ(point.Parts[0].Points[0].Y, typed[r][0]) << r;
    }
    // One point alone is a point too.
    list.Hint = QStringLiteral("New");
    list.FormShow();
    list.SetVertex(0, QStringLiteral("6030"), QStringLiteral("2330"));
    ScriptedAnswers answers;
    answers.reply(platform::mrYes);
    list.WriteBack();
    EXPECT_EQ(p.layer(points).Objects.size(), 5u);
    // One undo takes the four back together: they were one command.
    p.map.Store().UndoCommand();
    p.map.Store().UndoCommand();
    for (int r = 0; r < 5; ++r)
        EXPECT_TRUE(p.object(points, r).Deleted) << r;
}

// A polygon cut down to two rows in the list is refused by the list; one
// that reaches the save by another road is refused by the save, which names
// the object; the layer's files stay as they were.
TEST(CoordinateList, ARingOfTwoCornersIsNeverSaved)
{
    ListProject p;
    p.map.AppendSelectionEntry(p.parcels, 0, TMapExtent{1000, 2000, 1010, 2010});
    TNewMapPoint list;
    list.setMapWindow(p.host);
    list.Hint = QStringLiteral("Edit");
    list.FormShow();
    for (int r = 2; r < 5; ++r)
        list.SetVertex(r, QString(), QString());
    EXPECT_EQ(closeRefused(list, platform::mrYes),
              std::pair(true, QStringLiteral("Координаты не сохранены: контур (строки 1-2) из менее чем трёх вершин.\n"
                                             "Закрыть окно, не сохраняя координаты?")));
    ASSERT_EQ(p.read(0).Parts.at(0).Points.size(), 5u);
    // The same ring journalled as an edit that does not judge it.
    TMapObject &obj = p.object(p.parcels, 0);
    p.map.ReadObjectInLayerUnits(p.parcels, 0, *obj.Shape);
    obj.Shape->Parts[0].Points.resize(2);
    p.layer(p.parcels).ObjectsModified = true;
    obj.Modified = true;
    ASSERT_TRUE(
        p.map.Store().JournalObject(p.parcels, 0, obj.JrnOffset, obj.JrnLength, obj.JrnOffset, obj.JrnLength));
    ASSERT_EQ(p.read(0).Parts.at(0).Points.size(), 2u);
    const QByteArray before = p.dir.read(QStringLiteral("parcels.shp"));
    EXPECT_FALSE(p.map.Store().SaveLayer(p.parcels));
    const std::vector<mapdata::Notice> said = p.map.Store().Notices().take();
    ASSERT_EQ(said.size(), 1u);
    EXPECT_TRUE(said[0].text.contains(QStringLiteral("у объекта 1 (строка 1 таблицы) контур из менее чем трёх вершин")))
        << said[0].text.toStdString();
    EXPECT_EQ(p.dir.read(QStringLiteral("parcels.shp")), before);
    EXPECT_TRUE(p.layer(p.parcels).ObjectsModified);
}

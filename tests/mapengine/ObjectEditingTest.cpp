// Editing selected objects as a whole: copies appended to the current
// layer's files, deletion, reversal and restyling through the journal.

#include "EditingFixtures.h"

#include "platform/TextCodec.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

using edittest::Project;
using fixtures::Box;
using fixtures::Pt;

namespace {

using testsupport::u8;

// A polygon with a hole: outer ring of 5 points, inner ring of 5.
const Box parcelBox{100, 100, 200, 200};
// The outer ring starts at index 0 and the inner ring at 5; both are closed by repeating their
// first point.
const std::vector<Pt> parcelPoints{{100, 100}, {100, 200}, {200, 200}, {200, 100}, {100, 100},
                                   {130, 130}, {170, 130}, {170, 170}, {130, 170}, {130, 130}};
// The content length is 4 type + 32 box + 4 + 4 counts + 2 × 4 part starts + 10 × 16 points = 212
// bytes, which is 106 words.
QByteArray parcel(std::int32_t type = 5) { return fixtures::polyContent(type, parcelBox, {0, 5}, parcelPoints); }

// The row's values are given in the field order of the template table: ID, edit date, name,
// number.
QByteArray parcelRow() { return editfix::row("1", "20200101", "Участок 7", "12.50"); }

// Dropping every write bit makes writes to the file fail.
void makeReadOnly(const QString &path) { QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup); }

// The three files of a layer.
std::vector<QByteArray> triple(const Project &p, const QString &name)
{
    // Reading a layer's .shp, .shx and .dbf together lets one comparison cover the whole layer.
    return {p.read(name + QStringLiteral(".shp")), p.read(name + QStringLiteral(".shx")),
            p.read(name + QStringLiteral(".dbf"))};
}

} // namespace

TEST(MoveSelection, DuplicatingAPolygonAppendsItsRecordIndexEntryAndRow)
{
    Project p;
    const int l = p.addLayer(QStringLiteral("parcels"), 5, parcelBox, {parcel()}, editfix::templateDbf({parcelRow()}));
    p.map.Store().Project().ActiveLayer = l;
    p.select(l, 0);
    // Because the active layer is the source, a zero shift duplicates the object inside the same
    // layer.
    p.map.MoveSelection(0, 0);

    // Record 2 right after record 1 (50 + 4 + 106 words), the same content.
    const QByteArray shp = p.read(QStringLiteral("parcels.shp"));
    const QByteArray shx = p.read(QStringLiteral("parcels.shx"));
    // The expected size is the 100-byte header plus two records, each an 8-byte header and 212
    // bytes of content: 540 bytes.
    ASSERT_EQ(shp.size(), 100 + 2 * (8 + 212));
    // Record 2 starts at 100 + 8 + 212 = 320, and its header fields are big-endian as the
    // shapefile format requires.
    EXPECT_EQ(edittest::be32(shp, 320), 2);          // record number
    EXPECT_EQ(edittest::be32(shp, 324), 106);        // content length in words
    EXPECT_EQ(shp.mid(328), parcel());
    // The index is 100 + 2 × 8 = 116 bytes; entry 2 at byte 108 gives offset 160 words, which is
    // byte 320.
    ASSERT_EQ(shx.size(), 116);
    EXPECT_EQ(edittest::be32(shx, 108), 160);        // offset in words
    EXPECT_EQ(edittest::be32(shx, 112), 106);
    // Both headers: own length in words, the box.
    EXPECT_EQ(edittest::be32(shp, 24), shp.size() / 2);
    EXPECT_EQ(edittest::be32(shx, 24), shx.size() / 2);
    for (const QByteArray *h : {&shp, &shx}) {
        // The header box is read as little-endian doubles at 36, 44, 52 and 60: xmin, ymin, xmax,
        // ymax.
        EXPECT_EQ(edittest::leDouble(*h, 36), 100);
        EXPECT_EQ(edittest::leDouble(*h, 44), 100);
        EXPECT_EQ(edittest::leDouble(*h, 52), 200);
        EXPECT_EQ(edittest::leDouble(*h, 60), 200);
    }
    // A layer built by the fixtures with two identical records must match both files byte for
    // byte.
    const fixtures::Layer expected = fixtures::layer(5, parcelBox, {parcel(), parcel()});
    EXPECT_EQ(shp, expected.shp);
    EXPECT_EQ(shx, expected.shx);

    // Row 2 copies the fields by name; ID = 2 and DATEEDIT today. The header
    // is 32 + 4 × 32 + 1 = 161 bytes, a row 1 + 10 + 8 + 20 + 12 = 51.
    const QByteArray dbf = p.read(QStringLiteral("parcels.dbf"));
    // The record count is stored at byte 4 of the table.
    EXPECT_EQ(edittest::le32(dbf, 4), 2);
    // Row 2 starts at 161 + 51 = 212 with the deletion flag; then ID fills 213..222, the date
    // 223..230, the name 231..250 and the number 251..262.
    EXPECT_EQ(dbf.mid(212, 1), QByteArray(" "));
    EXPECT_EQ(dbf.mid(213, 10), QByteArray("         2"));
    EXPECT_EQ(dbf.mid(223, 8), QByteArray("20240315"));
    // The name is stored in CP1251, so it is decoded before comparing.
    EXPECT_EQ(platform::fromCp1251(dbf.mid(231, 20)).trimmed(), u8("Участок 7"));
    EXPECT_EQ(dbf.mid(251, 12), QByteArray("       12.50"));
    // The whole table, header included, must equal a template built with both rows.
    EXPECT_EQ(dbf, editfix::templateDbf({parcelRow(), editfix::row("2", "20240315", "Участок 7", "12.50")}, 124,
                                        3, 15));

    // The object table, the selection on the copy, the journal.
    const TMapLayer &L = p.layer(l);
    ASSERT_EQ(L.Objects.size(), 2u);
    // The new object sits at word 160 with 212 bytes of content and is marked as appended, and so
    // is its layer.
    EXPECT_EQ(L.Objects[1].ShpOffset, 160);
    EXPECT_EQ(L.Objects[1].ShpLength, 212);
    EXPECT_TRUE(L.Objects[1].Appended);
    EXPECT_TRUE(L.ObjectsAppended);
    // The selection moves to the copy, index 1, and takes on the copy's bounds.
    ASSERT_EQ(p.map.Selection().Entries.size(), 1u);
    const TSelObject &e = p.map.Selection().Entries[0];
    EXPECT_EQ(e.Layer, l);
    EXPECT_EQ(e.Index, 1);
    EXPECT_EQ(e.XMin, 100);
    EXPECT_EQ(e.YMax, 200);
    // The journal holds the copy's content as its first version.
    EXPECT_EQ(p.journalContent(l, 1), parcel());

    // Undo takes the copy back: it is deleted.
    p.map.Store().UndoEdit();
    // Undo marks the copy deleted instead of cutting its bytes out of the files.
    EXPECT_TRUE(p.object(l, 1).Deleted);

    // Another program reads the layer with its copy.
    if (QStandardPaths::findExecutable(QStringLiteral("ogrinfo")).isEmpty())
        GTEST_SKIP() << "ogrinfo is not installed";
    // ogrinfo opens the layer read-only and lists every feature, which checks that the written
    // files parse outside the engine.
    QProcess ogr;
    ogr.start(QStringLiteral("ogrinfo"),
              {QStringLiteral("-ro"), QStringLiteral("-al"), p.path(QStringLiteral("parcels.shp"))});
    // The wait is capped at 60 seconds.
    ASSERT_TRUE(ogr.waitForFinished(60000));
    const QString out = QString::fromUtf8(ogr.readAllStandardOutput());
    const QString err = QString::fromUtf8(ogr.readAllStandardError());
    EXPECT_EQ(ogr.exitCode(), 0) << err.toStdString();
    EXPECT_FALSE(err.contains(QStringLiteral("ERROR"))) << err.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("Feature Count: 2"))) << out.toStdString();
    // ogrinfo numbers features from 0, so feature 1 is the copy.
    const QString copy = out.mid(out.indexOf(QStringLiteral("OGRFeature(parcels):1")));
    // A regular expression is used because the listed type name of ID may vary.
    EXPECT_TRUE(copy.contains(QRegularExpression(QStringLiteral("ID \\(\\w+\\) = 2\\b")))) << copy.toStdString();
    EXPECT_TRUE(copy.contains(QStringLiteral("DATEEDIT (Date) = 2024/03/15"))) << copy.toStdString();
    EXPECT_TRUE(copy.contains(QStringLiteral("POLYGON ((100 100,100 200,200 200,200 100,100 100),"
                                             "(130 130,170 130,170 170,130 170,130 130))")))
        << copy.toStdString();
}

TEST(MoveSelection, ACopyWithAShiftGoesToTheCurrentLayerAndLeavesTheSource)
{
    Project p;
    const int src = p.addLayer(QStringLiteral("parcels"), 5, parcelBox, {parcel()},
                               editfix::templateDbf({parcelRow()}));
    const int dest = p.addLayer(QStringLiteral("copies"), 5);
    const std::vector<QByteArray> sourceBefore = triple(p, QStringLiteral("parcels"));
    p.map.Store().Project().ActiveLayer = dest;
    p.select(src, 0);
    // The copy is shifted by (10, -5) and written to the active layer, which differs from the
    // source.
    p.map.MoveSelection(10, -5);

    std::vector<Pt> moved;
    for (const Pt &pt : parcelPoints)
        moved.push_back({pt.x + 10, pt.y - 5});
    // The parcel box 100..200 moved by 10 in x and -5 in y.
    const Box box{110, 95, 210, 195};
    const fixtures::Layer expected = fixtures::layer(5, box, {fixtures::polyContent(5, box, {0, 5}, moved)});
    EXPECT_EQ(p.read(QStringLiteral("copies.shp")), expected.shp); // record 1 at word 50, header box = its box
    EXPECT_EQ(p.read(QStringLiteral("copies.shx")), expected.shx);
    EXPECT_EQ(p.read(QStringLiteral("copies.dbf")),
              editfix::templateDbf({editfix::row("1", "20240315", "Участок 7", "12.50")}, 124, 3, 15));
    // The source layer's three files must be unchanged.
    EXPECT_EQ(triple(p, QStringLiteral("parcels")), sourceBefore);

    const TMapLayer &D = p.layer(dest);
    // The empty destination's bounds and its single block take on the copy's box.
    EXPECT_EQ(D.MtMinX, 110);
    EXPECT_EQ(D.MtMinY, 95);
    EXPECT_EQ(D.MtMaxX, 210);
    ASSERT_EQ(D.Blocks.size(), 1u);
    EXPECT_EQ(D.Blocks[0].YMax, 195);
    EXPECT_EQ(p.map.Selection().Entries[0].Layer, dest);
    EXPECT_EQ(p.map.Selection().Entries[0].XMin, 110);
    // The frame follows the copy.
    EXPECT_EQ(p.map.Selection().MinX, 110);
    EXPECT_EQ(p.map.Selection().MaxY, 195);
}

TEST(MoveSelection, RecordsArePairedByTheDestinationType)
{
    const Box lineBox{0, 0, 50, 40};
    const std::vector<Pt> linePoints{{0, 0}, {50, 40}};
    struct Case {
        const char *name;
        std::int32_t sourceType;
        QByteArray source;
        std::int32_t destType;
        // An empty value means the destination must stay as it was.
        QByteArray written;   // content expected; empty: nothing written
    };
    // A line with heights and measures (777, 778 in both blocks), and the
    // blocks as a copy writes them: the range of the values, then the values.
    const QByteArray heights = fixtures::polyContentZM(13, lineBox, {0}, linePoints, true, true);
    // The expected copy is the 2D content followed by a Z block and an M block, each holding its
    // range 777..778 and then the values 777, 778.
    QByteArray copied = fixtures::polyContent(13, lineBox, {0}, linePoints);
    for (int block = 0; block < 2; ++block)
        for (double v : {777.0, 778.0, 777.0, 778.0})
            testsupport::putLEDouble(copied, copied.size(), v);
    const std::vector<Case> cases = {
        {"polygon into a polyline layer", 5, parcel(), 3, parcel(3)},
        {"polygon into a polyline Z layer", 5, parcel(), 13, {}},
        {"polyline Z with measures into a polyline Z layer", 13, heights, 13, copied},
        {"polyline Z with measures into a polyline layer", 13, heights, 3,
         fixtures::polyContent(3, lineBox, {0}, linePoints)},
        {"polyline into a polygon layer", 3, fixtures::polyContent(3, lineBox, {0}, linePoints), 5, {}},
        {"point into a polyline layer", 1, fixtures::pointContent(1, 7, 8), 3, {}},
        {"point into a point layer", 1, fixtures::pointContent(1, 7, 8), 1, fixtures::pointContent(1, 7, 8)},
        {"polygon into an image layer", 5, parcel(), 10, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Project p;
        // The source box is left empty, so only the record content matters here.
        const int src = p.addLayer(QStringLiteral("source"), c.sourceType, Box{}, {c.source});
        const int dest = p.addLayer(QStringLiteral("dest"), c.destType);
        const std::vector<QByteArray> before = triple(p, QStringLiteral("dest"));
        p.map.Store().Project().ActiveLayer = dest;
        p.select(src, 0);
        p.map.MoveSelection(0, 0);
        const QByteArray shp = p.read(QStringLiteral("dest.shp"));
        // At byte 144, after the 4-byte type and the 32-byte box, comes the part count, 2 for the
        // parcel's two rings.
        if (c.destType == 13 && c.sourceType != 13) {
            // The Z layer's record carries its own type, with the Z block.
            EXPECT_EQ(edittest::le32(shp, 108), 13);
            EXPECT_EQ(edittest::le32(shp, 144), 2);
            EXPECT_EQ(p.map.Selection().Entries[0].Layer, dest);
        } else if (c.written.isEmpty()) {
            // The destination's files must be byte for byte as before.
            EXPECT_EQ(triple(p, QStringLiteral("dest")), before);
            EXPECT_TRUE(p.layer(dest).Objects.empty());
            // The entry stays on the object that was to be copied.
            EXPECT_EQ(p.map.Selection().Entries[0].Layer, src);
            EXPECT_EQ(p.map.Selection().Entries[0].Index, 0);
        } else {
            // Content starts at byte 108, after the 100-byte file header and the 8-byte record
            // header.
            EXPECT_EQ(shp.mid(108), c.written);
            EXPECT_EQ(p.map.Selection().Entries[0].Layer, dest);
        }
    }
}

TEST(MoveSelection, AnObjectOfAPointLayerBecomesAPointOfATextLayer)
{
    Project p;
    const int src = p.addLayer(QStringLiteral("wells"), 1, Box{}, {fixtures::pointContent(1, 30, 40)});
    const int dest = p.addLayer(QStringLiteral("cosmetic"), 8);
    TMapLayer &S = p.layer(src);
    // The distinct pen and brush values show which of the layer's fields reach the text record.
    S.PenColor = 0x123456;
    S.PenStyle = 3;
    S.PenWidth = 0.25;
    S.BrushColor = 0xABCDEF;
    S.BrushType = 2;
    p.map.Store().Project().ActiveLayer = dest;
    p.select(src, 0);
    p.map.MoveSelection(0, 0);

    const QByteArray c = p.read(QStringLiteral("cosmetic.shp")).mid(108);
    // The record is a 432-byte head, 4 more bytes, and three 8-byte values.
    ASSERT_EQ(c.size(), 432 + 4 + 24);
    EXPECT_EQ(edittest::le32(c, 0), 1);            // kind: point
    EXPECT_EQ(edittest::le32(c, 315), 0x123456);   // pen colour
    // A pen width of 0.25 mm is stored in hundredths of a millimetre, as 25.
    EXPECT_EQ(edittest::le32(c, 319), 25);         // 0.25 mm as 0.01 mm
    EXPECT_EQ(edittest::le32(c, 323), 3);
    EXPECT_EQ(edittest::le32(c, 327), 0xABCDEF);
    EXPECT_EQ(edittest::le32(c, 331), 2);
    EXPECT_EQ(edittest::le32(c, 335), 1);          // point style
    EXPECT_EQ(edittest::le32(c, 424), 1);
    EXPECT_EQ(edittest::le32(c, 428), 1);
    // X and Y are at 436 and 444; the third value, from 452, is zero.
    EXPECT_EQ(edittest::leDouble(c, 436), 30);
    EXPECT_EQ(edittest::leDouble(c, 444), 40);
    EXPECT_EQ(edittest::le32(c, 452), 0);          // no third value
    // Every other byte of the head is 0.
    QByteArray rest = c.left(432);
    for (int at : {0, 315, 319, 323, 327, 331, 335, 360, 368, 376, 384, 424, 428})
        rest.replace(at, at >= 360 && at < 392 ? 8 : 4, QByteArray(at >= 360 && at < 392 ? 8 : 4, '\0'));
    EXPECT_EQ(rest, QByteArray(432, '\0'));
}

TEST(MoveSelection, AReadOnlyOrMissingDestinationWritesNothing)
{
    // The same outcome is expected whether the destination table is missing or read-only.
    for (const bool missing : {false, true}) {
        SCOPED_TRACE(missing ? "missing table" : "read-only table");
        Project p;
        const int src = p.addLayer(QStringLiteral("parcels"), 5, parcelBox, {parcel()});
        const int dest = p.addLayer(QStringLiteral("copies"), 5);
        if (missing)
            QFile::remove(p.path(QStringLiteral("copies.dbf")));
        else
            makeReadOnly(p.path(QStringLiteral("copies.dbf")));
        const std::vector<QByteArray> before = triple(p, QStringLiteral("copies"));
        p.map.Store().Project().ActiveLayer = dest;
        p.select(src, 0);
        p.map.MoveSelection(0, 0); // no message: the test's answers refuse any
        EXPECT_EQ(triple(p, QStringLiteral("copies")), before);
        EXPECT_TRUE(p.layer(dest).Objects.empty());
        EXPECT_EQ(p.map.Selection().Entries[0].Layer, src);
        // The journal file must not be created.
        EXPECT_FALSE(QFile::exists(p.path(QStringLiteral("updates.mhp"))));
    }
}

TEST(MoveSelection, ACopyInPlaceOfAProjectedLayerKeepsTheStoredPoints)
{
    // A line stored in degrees, shown in map units ten-thousands wide.
    Project p;
    edittest::ScaleLibrary library;
    // The test projection library is used for this layer's conversions.
    p.map.Store().setProjectionLibrary(&library);
    const Box box{30.1, 50.2, 30.3, 50.45};
    const QByteArray line = fixtures::polyContent(3, box, {0}, {{30.1, 50.2}, {30.3, 50.45}});
    const int l = p.addLayer(QStringLiteral("track"), 3, box, {line});
    // These two fields turn on projection, so the layer is shown in map units while stored in
    // degrees.
    p.layer(l).VykProject = true;
    p.layer(l).StrProject = QStringLiteral("+proj=test");
    p.map.Store().Project().ActiveLayer = l;
    p.select(l, 0);
    p.map.MoveSelection(0, 0);
    // Bit for bit the stored record, in the layer and in the journal.
    EXPECT_EQ(p.read(QStringLiteral("track.shp")).mid(100 + 8 + line.size() + 8), line);
    EXPECT_EQ(p.journalContent(l, 1), line);

    // Shifted by map units, the copy is converted back into degrees.
    p.map.Selection().Entries.clear();
    p.select(l, 0);
    p.map.MoveSelection(1000, 0);
    // Record 2 is the shifted copy; in shown units it is 1000 to the right of the original.
    const TShpObject copy = p.shape(l, 2);
    const TShpObject original = p.shape(l, 0);
    ASSERT_EQ(copy.Parts.size(), 1u);
    EXPECT_NEAR(copy.Parts[0].Points[0].X, original.Parts[0].Points[0].X + 1000, 1e-6);
    EXPECT_NEAR(copy.Parts[0].Points[0].Y, original.Parts[0].Points[0].Y, 1e-6);
    const QByteArray stored = p.journalContent(l, 2);
    // Byte 48 holds the first point's X (4 type + 32 box + 8 counts + 4 part start); the expected
    // value takes 1000 units as 0.001 radian, about 0.0573 degrees, added to 30.1.
    EXPECT_NEAR(edittest::leDouble(stored, 48), 30.1 + 1000 / 1e6 * 57.29577951308232, 1e-9);
}

TEST(DeleteSelection, OnlyObjectsOfEditablePlainAndTextLayersGo)
{
    Project p;
    const QByteArray line = fixtures::polyContent(3, Box{0, 0, 1, 1}, {0}, {{0, 0}, {1, 1}});
    const int editable = p.addLayer(QStringLiteral("a"), 3, Box{}, {line});
    const int locked = p.addLayer(QStringLiteral("b"), 3, Box{}, {line});
    const int cadastral = p.addLayer(QStringLiteral("c"), 3, Box{}, {line});
    // A layer not marked Edited, and one with MapType 5, must keep their objects.
    p.layer(locked).Edited = false;
    p.layer(cadastral).MapType = 5;
    for (int l : {editable, locked, cadastral})
        p.select(l, 0);
    p.map.DeleteSelection();
    EXPECT_TRUE(p.object(editable, 0).Deleted);
    EXPECT_TRUE(p.layer(editable).ObjectsDeleted);
    // A nonzero JrnOffset shows a journal entry was written for the deletion.
    EXPECT_NE(p.object(editable, 0).JrnOffset, 0);
    // A deleted object reads back with no parts.
    EXPECT_TRUE(p.shape(editable, 0).Parts.empty());
    for (int l : {locked, cadastral}) {
        EXPECT_FALSE(p.object(l, 0).Deleted);
        EXPECT_EQ(p.object(l, 0).JrnOffset, 0);
    }
    // The whole selection is emptied, entries on layers that kept their objects included.
    EXPECT_TRUE(p.map.Selection().Entries.empty());
}

TEST(ReverseSelection, WholePointsChangePlacesInEveryPart)
{
    Project p;
    // A picture with three control points: each keeps its pixel.
    const QByteArray image = fixtures::rasterContent(10, Box{0, 0, 100, 50}, "sheet.bmp", 0, 100, 50,
                                                     {{0, 50, 0, 0}, {100, 0, 100, 50}, {100, 50, 100, 0}});
    const int images = p.addLayer(QStringLiteral("images"), 10, Box{0, 0, 100, 50}, {image});
    // Part starts {0, 4} make a four-point part and a one-point part.
    const QByteArray line = fixtures::polyContent(3, Box{0, 0, 3, 3}, {0, 4},
                                                  {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {9, 9}});
    const int lines = p.addLayer(QStringLiteral("lines"), 3, Box{}, {line});
    const int locked = p.addLayer(QStringLiteral("locked"), 3, Box{}, {line});
    p.layer(locked).Edited = false;
    for (int l : {images, lines, locked})
        p.select(l, 0);
    p.map.ReverseSelection();

    using V = std::vector<std::vector<std::pair<double, double>>>;
    // Each part is reversed on its own and the parts keep their order; the single point stays.
    EXPECT_EQ(edittest::pointsOf(p.shape(lines, 0)), (V{{{3, 3}, {2, 2}, {1, 1}, {0, 0}}, {{9, 9}}}));
    EXPECT_TRUE(p.object(lines, 0).Modified);
    const TShpObject picture = p.shape(images, 0);
    // The points reverse while each keeps its pixel: (100, 50) still has pixel (100, 0).
    EXPECT_EQ(edittest::pointsOf(picture), (V{{{100, 50}, {100, 0}, {0, 50}}}));
    EXPECT_EQ(edittest::pixelsOf(picture),
              (std::vector<std::pair<std::int32_t, std::int32_t>>{{100, 0}, {100, 50}, {0, 0}}));
    // The locked layer gets no journal entry, and the selection keeps all three entries.
    EXPECT_EQ(p.object(locked, 0).JrnOffset, 0);
    EXPECT_EQ(p.map.Selection().Entries.size(), 3u);
}

TEST(ApplyStyleToSelection, TextsKeepTheirOwnStyleButForTheFieldsNamed)
{
    Project p;
    fixtures::TextFields one;
    // Texts are stored in CP1251.
    one.text = platform::toCp1251(u8("Один"));
    one.fontName = "Arial";
    one.textColor = 0x0000FF;
    fixtures::TextFields two = one;
    two.text = platform::toCp1251(u8("Два"));
    two.textColor = 0x00FF00;
    const int l = p.addLayer(QStringLiteral("texts"), 8, Box{},
                             {fixtures::textContent(one, {0}, {{1000, 1000}}),
                              fixtures::textContent(two, {0}, {{1010, 990}})});
    p.select(l, 0);
    p.select(l, 1);
    // The caller stores the new values in the template, then names them.
    p.map.Store().Template().FontSize = 20;
    p.map.Store().Template().Rotate = 45;
    p.map.Store().Template().Text = QStringLiteral("not copied");
    p.map.ApplyStyleToSelection({2, 6, 18});

    for (int i : {0, 1}) {
        SCOPED_TRACE(i);
        const QByteArray c = p.journalContent(l, i);
        ASSERT_GE(c.size(), 432);
        // The text is a NUL-terminated string from byte 4; font size is at 274, rotation at 280,
        // and the colour at 295 keeps each text's own value.
        EXPECT_EQ(platform::fromCp1251(c.mid(4, 200)).section(QChar(0), 0, 0), u8(i == 0 ? "Один" : "Два"));
        EXPECT_EQ(edittest::le32(c, 274), 20);
        EXPECT_EQ(edittest::le32(c, 280), 45);
        EXPECT_EQ(edittest::le32(c, 295), i == 0 ? 0x0000FF : 0x00FF00);
        // The box is the text laid out in the new size at its anchor.
        TTextRecord laid;
        laid.Kind = okText;
        laid.Text = u8(i == 0 ? "Один" : "Два");
        laid.FontName = QStringLiteral("Arial");
        laid.FontSize = 20;
        laid.Rotate = 45;
        laid.Transparent = 1;
        laid.Symbol = u'l';
        laid.TextColor = i == 0 ? 0x0000FF : 0x00FF00;
        laid.BgTextColor = 0xFFFFFF;
        laid.TextAlign = 2;
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        p.map.LayoutTextObject(laid, i == 0 ? 1000 : 1010, i == 0 ? 1000 : 990, x0, y0, x1, y1);
        // The box doubles at 360..384 are xmin, ymin, xmax, ymax; the box's x0 and y1 are checked.
        EXPECT_EQ(edittest::leDouble(c, 360), x0);
        EXPECT_EQ(edittest::leDouble(c, 384), y1);
        EXPECT_EQ(p.map.Selection().Entries[static_cast<size_t>(i)].XMin, x0);
        EXPECT_TRUE(p.object(l, i).Modified);
    }
    // The template holds the last text's own head with the fields set.
    EXPECT_EQ(p.map.Store().Template().Text, u8("Два"));
    EXPECT_EQ(p.map.Store().Template().FontSize, 20);
    EXPECT_EQ(p.map.Store().Template().TextColor, 0x00FF00);
    // The pivot is the middle of the last text's box.
    const TSelObject &last = p.map.Selection().Entries[1];
    // The pivot is the midpoint of the last entry's box.
    EXPECT_DOUBLE_EQ(p.map.Selection().PivotX, last.XMin + (last.XMax - last.XMin) / 2);
}

TEST(ApplyStyleToSelection, UnknownCodesAndLockedLayersChangeNothing)
{
    Project p;
    fixtures::TextFields one;
    one.text = "A";
    one.fontName = "Arial";
    const QByteArray content = fixtures::textContent(one, {0}, {{1000, 1000}});
    const int l = p.addLayer(QStringLiteral("texts"), 8, Box{}, {content});
    const int locked = p.addLayer(QStringLiteral("locked"), 8, Box{}, {content});
    p.layer(locked).Edited = false;
    p.select(l, 0);
    p.select(locked, 0);
    p.map.Store().Template().FontSize = 99;
    p.map.ApplyStyleToSelection({18, 200});
    // With these codes the stored size stays at the fixture's 12 even though the template says 99.
    EXPECT_EQ(edittest::le32(p.journalContent(l, 0), 274), 12);
    // The locked layer gets no journal entry.
    EXPECT_EQ(p.object(locked, 0).JrnOffset, 0);
}

TEST(MoveSelection, AFailedWriteAtAnyStepLeavesTheLayerAsItWas)
{
    auto project = [](Project &p) {
        const int l = p.addLayer(QStringLiteral("parcels"), 5, parcelBox, {parcel()},
                                 editfix::templateDbf({parcelRow()}));
        p.map.Store().Project().ActiveLayer = l;
        p.select(l, 0);
        // A journal that already holds an entry (a restyle journals the
        // geometry as it is).
        p.map.ApplyStyleToSelection({});
        return l;
    };
    int total = 0;
    {
        Project p;
        project(p);
        editfix::FaultyOps ops;
        p.map.Store().setFileOps(&ops);
        p.map.MoveSelection(0, 0);
        total = ops.steps;
        ASSERT_GE(total, 5) << ops.log.join(u',').toStdString();
    }
    // Each run fails exactly at step n, so every step's failure gets tested.
    for (int n = 1; n <= total; ++n) {
        SCOPED_TRACE(n);
        Project p;
        const int l = project(p);
        const auto before = editfix::folderState(p.dir.path());
        editfix::FaultyOps ops;
        ops.failAt = n;
        p.map.Store().setFileOps(&ops);
        // Messages are collected so the test can check that exactly one is shown.
        editfix::MessageLog messages(p.map.Store());
        p.map.MoveSelection(0, 0);
        // The journal's state for a run that takes it up after a kill: a
        // write of it that fails costs the edit nothing.
        if (ops.log.value(n - 1).endsWith(QStringLiteral("updates.mhs")))
            continue;
        ASSERT_EQ(messages.texts().size(), 1) << ops.log.join(u',').toStdString();
        // The layer files or the journal failed: all is as before, and said
        // so; the selection stays on the object. A copy kept without its
        // journal version could not be taken back by undo.
        EXPECT_TRUE(messages.texts()[0].startsWith(u8("Невозможно записать слой ")) ||
                    messages.texts()[0].startsWith(u8("Невозможно записать журнал изменений ")))
            << messages.texts()[0].toStdString();
        // The folder must be byte for byte as before the move.
        EXPECT_EQ(editfix::folderState(p.dir.path()), before) << ops.log.join(u',').toStdString();
        EXPECT_EQ(p.layer(l).Objects.size(), 1u);
        EXPECT_EQ(p.map.Selection().Entries[0].Index, 0);
    }
}

TEST(MoveSelection, ATableTheEngineCannotOpenTakesTheRecordBack)
{
    Project p;
    const int src = p.addLayer(QStringLiteral("parcels"), 5, parcelBox, {parcel()});
    const int dest = p.addLayer(QStringLiteral("copies"), 5);
    // A .dbf that is not a valid table makes the engine throw after the shape record has been
    // started.
    p.dir.write(QStringLiteral("copies.dbf"), QByteArray("not a table"));
    const auto before = editfix::folderState(p.dir.path());
    p.map.Store().Project().ActiveLayer = dest;
    p.select(src, 0);
    EXPECT_ANY_THROW(p.map.MoveSelection(0, 0));
    // The record already begun is taken back, so the folder and the object table are unchanged.
    EXPECT_EQ(editfix::folderState(p.dir.path()), before);
    EXPECT_TRUE(p.layer(dest).Objects.empty());
}

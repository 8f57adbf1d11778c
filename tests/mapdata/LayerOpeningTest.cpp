// Opening a layer's files into its record (object table, block extents,
// extent), the one rule by which records count in the extents, what opening
// finds wrong with damaged files, and the files kept open while a layer is
// open.

#include "mapdata/FileOps.h"
#include "mapdata/MapDataCore.h"

#include "support/LayerBytes.h"

#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <vector>

#include <unistd.h>

using maptest::Box;
using maptest::idTable;
using maptest::readFile;
using maptest::ShapePair;
using maptest::shapes;
using maptest::squares;
using maptest::writeFile;
using maptest::writeLayer;
using testsupport::putBE32;
using testsupport::putLE32;

namespace {

class LayerOpening : public ::testing::Test {
protected:
    LayerOpening() { core.SetWorkDir(work_); }

    // Opens a layer file of the work folder as a new layer of the core.
    int openLayer(const QString &name)
    {
        TMapLayer l;
        l.FileName = name;
        core.Project().Layers.push_back(l);
        const int i = static_cast<int>(core.Project().Layers.size()) - 1;
        check = core.OpenLayerFiles(i);
        EXPECT_TRUE(check.Read) << name.toStdString();
        return i;
    }
    TMapLayer &layer(int i) { return core.Project().Layers[static_cast<size_t>(i)]; }
    QString path(const QString &name) const { return QDir(work_).filePath(name); }

    testsupport::TempFolder dir_;
    QString work_ = dir_.path();
    MapDataCore core;
    TLayerCheck check;
};

} // namespace

TEST_F(LayerOpening, ObjectTableAndBlockExtents)
{
    // 250 squares; square 150 is a deleted object (no parts) whose stated
    // box lies far away, and must not extend its block.
    std::vector<QByteArray> contents;
    for (int i = 0; i < 250; ++i)
        contents.push_back(maptest::polyContent(5, {1000.0 + 20 * i, 5000, 1010.0 + 20 * i, 5010}, i == 150 ? 0 : 1));
    contents[150] = maptest::polyContent(5, {-9e6, -9e6, 9e6, 9e6}, 0);
    writeLayer(work_, QStringLiteral("parcels"), shapes(5, {1000, 5000, 5990, 5010}, contents), 250);

    const int i = openLayer(QStringLiteral("parcels.shp"));
    const TMapLayer &L = layer(i);
    ASSERT_EQ(L.Objects.size(), 250u);
    ASSERT_EQ(L.Blocks.size(), 3u);
    EXPECT_EQ(L.Objects[0].ShpOffset, 50);
    EXPECT_EQ(L.Objects[0].ShpLength, 44 + 4 + 80);
    EXPECT_EQ(L.Objects[1].ShpOffset, 50 + (8 + 128) / 2);
    struct Expect {
        double xMin, xMax;
    };
    const Expect blocks[3] = {{1000, 1010 + 20 * 99}, {1000 + 20 * 100, 1010 + 20 * 199}, {1000 + 20 * 200, 1010 + 20 * 249}};
    for (int b = 0; b < 3; ++b) {
        EXPECT_EQ(L.Blocks[b].XMin, blocks[b].xMin) << b;
        EXPECT_EQ(L.Blocks[b].XMax, blocks[b].xMax) << b;
        EXPECT_EQ(L.Blocks[b].YMin, 5000) << b;
        EXPECT_EQ(L.Blocks[b].YMax, 5010) << b;
    }
    EXPECT_EQ(L.ShapeType, 5);
    EXPECT_EQ(L.MtMinX, 1000);
    EXPECT_EQ(L.MtMaxX, 5990);
    EXPECT_EQ(L.CenterX, 3495);
    EXPECT_EQ(L.CenterY, 5005);
}

TEST_F(LayerOpening, ZeroBoundsCountAsUnset)
{
    // A point at x = 0 does not hold the block's minimum at 0: the next
    // point replaces it.
    writeLayer(work_, QStringLiteral("pts"),
               shapes(1, {0, 0, 30, 40},
                      {maptest::pointContent(0, 10), maptest::pointContent(30, 40), maptest::pointContent(20, 5)}),
               3);
    const TMapLayer &L = layer(openLayer(QStringLiteral("pts.shp")));
    ASSERT_EQ(L.Blocks.size(), 1u);
    EXPECT_EQ(L.Blocks[0].XMin, 20);
    EXPECT_EQ(L.Blocks[0].YMin, 5);
    EXPECT_EQ(L.Blocks[0].XMax, 30);
    EXPECT_EQ(L.Blocks[0].YMax, 40);
}

TEST_F(LayerOpening, RecordsAreReadByTheLayerFilesType)
{
    // Three squares of a polygon layer (type 5) whose index header (type at
    // 32) says another type: the squares are read, and opening says why.
    const Box all{1000, 5000, 1050, 5010};
    struct Case {
        const char *name;
        std::int32_t indexType;
    };
    for (const Case &c : {Case{"unknown", 99}, Case{"points", 1}, Case{"null", 0}}) {
        SCOPED_TRACE(c.name);
        ShapePair p = squares(3);
        putLE32(p.shx, 32, c.indexType);
        const QString base = QStringLiteral("index_") + QString::fromLatin1(c.name);
        writeLayer(work_, base, p, 3);
        const TMapLayer &L = layer(openLayer(base + QStringLiteral(".shp")));
        EXPECT_EQ(L.ShapeType, 5);
        ASSERT_EQ(L.Blocks.size(), 1u);
        EXPECT_EQ(L.Blocks[0].XMin, all.xMin);
        EXPECT_EQ(L.Blocks[0].XMax, all.xMax);
        EXPECT_FALSE(check.readOnly());
        EXPECT_EQ(layerCheckMessages(check, base + QStringLiteral(".shp")),
                  QStringList{QStringLiteral("Слой ") + base +
                              QStringLiteral(".shp повреждён: в заголовке файла индекса ") +
                              QDir::toNativeSeparators(path(base + QStringLiteral(".shx"))) +
                              QStringLiteral(" тип объектов ") + QString::number(c.indexType) +
                              QStringLiteral(", в файле слоя - 5. Объекты прочитаны по типу файла слоя !")});
    }
}

// A ".cpg" beside the table that names a code page the engine does not
// know: the texts are read as ever, and opening says so once, naming the
// table and the name; a known name or an empty file says nothing.
TEST_F(LayerOpening, ATableOfAnUnknownCodePageIsSaid)
{
    const struct {
        const char *cpg;
        bool said;
    } cases[] = {{"ANSI 1252\r\n", true}, {"UTF-8", false}, {"", false}};
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.cpg);
        const QString base = QStringLiteral("cp") + QString::number(++n);
        writeLayer(work_, base, squares(2), 2);
        writeFile(path(base + QStringLiteral(".CPG")), c.cpg);
        openLayer(base + QStringLiteral(".shp"));
        EXPECT_FALSE(check.readOnly());
        const QStringList said = layerCheckMessages(check, base + QStringLiteral(".shp"));
        if (!c.said) {
            EXPECT_TRUE(said.isEmpty());
            continue;
        }
        EXPECT_EQ(said, QStringList{QStringLiteral("Таблица слоя ") + base + QStringLiteral(".shp (") +
                                    QDir::toNativeSeparators(path(base + QStringLiteral(".dbf"))) + QStringLiteral("): файл ") +
                                    QDir::toNativeSeparators(path(base + QStringLiteral(".CPG"))) +
                                    QStringLiteral(" называет неизвестную кодировку «ANSI 1252». Тексты таблицы "
                                                   "прочитаны в кодировке Windows-1251 !")});
    }
}

TEST_F(LayerOpening, AHeaderBoxOfNoNumbersGivesWayToTheRecords)
{
    // The box of both headers (36 .. 67) is no numbers: the layer's extent
    // is that of its squares, as the whole map's views need numbers.
    ShapePair p = squares(3);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (QByteArray *file : {&p.shp, &p.shx})
        for (int at = 36; at < 68; at += 8)
            testsupport::putLEDouble(*file, at, nan);
    writeLayer(work_, QStringLiteral("parcels"), p, 3);
    const TMapLayer &L = layer(openLayer(QStringLiteral("parcels.shp")));
    EXPECT_EQ(L.MtMinX, 1000);
    EXPECT_EQ(L.MtMinY, 5000);
    EXPECT_EQ(L.MtMaxX, 1050);
    EXPECT_EQ(L.MtMaxY, 5010);
}

TEST_F(LayerOpening, IndexFilesThatDisagreeWithTheirHeader)
{
    std::vector<QByteArray> ten;
    for (int i = 0; i < 10; ++i)
        ten.push_back(maptest::pointContent(100 + i, 200 + i));
    ShapePair p = shapes(1, {100, 200, 109, 209}, ten);

    struct Case {
        const char *name;
        std::int32_t headerWords;   // the length the index header states
        int keepEntries;            // entries left in the file
        int extraBytes;             // a piece of an entry after them
        size_t objects;
    };
    const Case cases[] = {
        {"understated", 50 + 2 * 4, 10, 0, 10},   // the header says 2 entries, the file has 10
        {"overstated", 50 + 100 * 4, 3, 0, 3},    // the header says 100, the file has 3
        {"partial", 50 + 3 * 4, 3, 5, 3},         // 3 entries and 5 bytes of a fourth
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray shx = p.shx.left(100 + 8 * c.keepEntries) + QByteArray(c.extraBytes, '\x01');
        putBE32(shx, 24, c.headerWords);
        const QString base = QString::fromLatin1(c.name);
        writeLayer(work_, base, {p.shp, shx}, 10);
        const TMapLayer &L = layer(openLayer(base + QStringLiteral(".shp")));
        ASSERT_EQ(L.Objects.size(), c.objects);
        EXPECT_EQ(L.Objects.back().ShpLength, 20);
        EXPECT_EQ(L.Blocks.size(), 1u);
        EXPECT_EQ(L.Blocks[0].XMax, 100 + double(c.objects) - 1);
        // Against the table of 10 rows, and for the piece of an entry.
        EXPECT_EQ(check.Table, c.objects == 10 ? TLayerCheck::TableFits : TLayerCheck::TableRowsDiffer);
        EXPECT_EQ(check.IndexCut, c.extraBytes > 0);
        EXPECT_EQ(check.readOnly(), c.objects != 10);
    }
}

TEST_F(LayerOpening, RecordsCountInTheExtentsByOneRule)
{
    // A reference record in (1000 .. 1010, 5000 .. 5010) and one far away
    // that counts or not. Opening, the recalculation and the recalculation
    // of the extents take the same records.
    const Box ref{1000, 5000, 1010, 5010}, far{9000, 9000, 9010, 9010};
    QByteArray countsBeyond = maptest::polyContent(5, far);
    putLE32(countsBeyond, 40, 50); // 50 points stated, 5 there
    QByteArray otherType = maptest::polyContent(3, far);
    QByteArray textKind0 = maptest::textContent(far);
    putLE32(textKind0, 0, 0);
    struct Case {
        const char *name;
        std::int32_t type;
        QByteArray reference, record;
        bool counts;
    };
    const Case cases[] = {
        {"polygon", 5, maptest::polyContent(5, ref), maptest::polyContent(5, far), true},
        {"polygon without parts", 5, maptest::polyContent(5, ref), maptest::polyContent(5, far, 0), false},
        {"line in a polygon layer", 5, maptest::polyContent(5, ref), otherType, false},
        {"points beyond the record", 5, maptest::polyContent(5, ref), countsBeyond, false},
        {"head cut short", 5, maptest::polyContent(5, ref), maptest::polyContent(5, far).left(40), false},
        {"point", 1, maptest::pointContent(1000, 5000), maptest::pointContent(9010, 9010), true},
        {"null point", 1, maptest::pointContent(1000, 5000), maptest::pointContent(9010, 9010, 0), false},
        {"text", 8, maptest::textContent(ref), maptest::textContent(far), true},
        {"text of kind 0", 8, maptest::textContent(ref), textKind0, false},
        // Drawn into its box: counts without control points too.
        {"image without control points", 10, maptest::rasterContent(ref), maptest::rasterContent(far), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString base = QString::fromLatin1(c.name).replace(u' ', u'_');
        writeLayer(work_, base, shapes(c.type, ref, {c.reference, c.record}), 2);
        const int l = openLayer(base + QStringLiteral(".shp"));
        const double expected = c.counts ? 9010 : c.type == 1 ? 1000 : 1010;
        EXPECT_EQ(layer(l).Blocks[0].XMax, expected);
        EXPECT_EQ(layer(l).Blocks[0].XMin, 1000);
        ASSERT_TRUE(core.RecalcLayer(l));
        EXPECT_EQ(layer(l).Blocks[0].XMax, expected);
        EXPECT_EQ(layer(l).MtMaxX, expected); // the header's box, by the same rule
        core.RecalcLayerExtents(l);
        EXPECT_EQ(layer(l).Blocks[0].XMax, expected);
        EXPECT_EQ(layer(l).MtMaxX, expected);
        EXPECT_FALSE(check.damaged());
    }
}

TEST_F(LayerOpening, DamagedFilesAreFound)
{
    // Three squares of 136 bytes each (header and content) after the header.
    const ShapePair p = squares(3);
    struct Case {
        const char *name;
        QByteArray shp, shx;
        bool indexCut, recordsOutside;
        std::vector<bool> misplaced;   // the objects whose entry names no record of their own
    };
    QByteArray intoHeader = p.shx;
    putBE32(intoHeader, 100 + 8, 20); // entry 2 names word 20: inside the header
    // Records at words 50, 118 and 186. Entry 2 (at 108) names record 1's
    // place; or entry 3 (at 116) names a place 6 words into record 2.
    QByteArray sameRecord = p.shx;
    putBE32(sameRecord, 108, 50);
    QByteArray intoRecord = p.shx;
    putBE32(intoRecord, 116, 118 + 6);
    // Entry 3 says 30,000 words, beyond the file; the record's own header
    // says its 64, and the record is whole.
    QByteArray longEntry = p.shx;
    putBE32(longEntry, 116 + 4, 30000);
    const Case cases[] = {
        {"sound", p.shp, p.shx, false, false, {false, false, false}},
        {"last record cut", p.shp.chopped(30), p.shx, false, true, {false, false, false}},
        {"cut in the middle", p.shp.left(100 + 136 + 60), p.shx, false, true, {false, false, false}},
        {"entry into the header", p.shp, intoHeader, false, true, {false, true, false}},
        {"entry at another record", p.shp, sameRecord, false, true, {false, true, false}},
        {"entry into another record", p.shp, intoRecord, false, true, {false, false, true}},
        {"entry longer than the file", p.shp, longEntry, false, false, {false, false, false}},
        {"index cut", p.shp, p.shx + QByteArray(3, '\0'), true, false, {false, false, false}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString base = QString::fromLatin1(c.name).replace(u' ', u'_');
        writeLayer(work_, base, {c.shp, c.shx}, 3);
        const int l = openLayer(base + QStringLiteral(".shp"));
        EXPECT_EQ(check.IndexCut, c.indexCut);
        EXPECT_EQ(check.RecordsOutside, c.recordsOutside);
        EXPECT_EQ(check.readOnly(), c.indexCut || c.recordsOutside);
        ASSERT_EQ(layer(l).Objects.size(), 3u);
        for (size_t k = 0; k < 3; ++k)
            EXPECT_EQ(layer(l).Objects[k].Misplaced, c.misplaced[k]) << k;
        EXPECT_EQ(check.Misplaced, std::count(c.misplaced.begin(), c.misplaced.end(), true));
        // A damaged layer is not rewritten by the recalculation either.
        if (check.damaged()) {
            EXPECT_FALSE(core.RecalcLayer(l));
            EXPECT_EQ(readFile(path(base + QStringLiteral(".shp"))), c.shp);
            EXPECT_EQ(readFile(path(base + QStringLiteral(".shx"))), c.shx);
        }
    }
}

TEST_F(LayerOpening, TablesAreCheckedAgainstTheirFilesAndTheObjects)
{
    // Three squares; row k of the table belongs to object k.
    auto withCount = [](QByteArray table, int count) {
        putLE32(table, 4, count);
        return table;
    };
    struct Case {
        const char *name;
        QByteArray table;
        TLayerCheck::TableState state;
        bool readOnly;
    };
    const Case cases[] = {
        {"fits", idTable(3), TLayerCheck::TableFits, false},
        // The header counts 5, the file holds the 3 rows of the objects.
        {"header over", withCount(idTable(3), 5), TLayerCheck::TableHeaderOver, false},
        // Rows past the header's count would be written over.
        {"header under", withCount(idTable(3), 1), TLayerCheck::TableHeaderUnder, true},
        {"more rows", idTable(4), TLayerCheck::TableRowsDiffer, true},
        {"fewer rows", idTable(2), TLayerCheck::TableRowsDiffer, true},
        {"file cut", idTable(3).left(65 + 11 * 2 + 4), TLayerCheck::TableRowsDiffer, true},
        {"no table", QByteArray("not a table"), TLayerCheck::TableUnreadable, true},
        // The header's length (at 8) ends before the description of "ID" and
        // its end mark (65 bytes): the rows would be read and written out of place.
        {"header length short", [] {
             QByteArray t = idTable(3);
             testsupport::putLE16(t, 8, 33);
             return t;
         }(), TLayerCheck::TableHeaderShort, true},
        {"no field", QByteArray("\x03\x7C\x01\x01\x03\x00\x00\x00\x21\x00\x01\x00", 12) + QByteArray(20, '\0') +
                         QByteArray("\x0D   \x1A", 5),
         TLayerCheck::TableNoFields, true},
        // Rows said to be 65,535 bytes long (at 10) where "ID" makes them 11:
        // the file would hold none of the objects' rows.
        {"row length beyond its fields", [] {
             QByteArray t = idTable(3);
             testsupport::putLE16(t, 10, 65535);
             return t;
         }(), TLayerCheck::TableRecordLength, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString base = QString::fromLatin1(c.name).replace(u' ', u'_');
        writeLayer(work_, base, squares(3), 3);
        writeFile(path(base + QStringLiteral(".dbf")), c.table);
        openLayer(base + QStringLiteral(".shp"));
        EXPECT_EQ(check.Table, c.state);
        EXPECT_EQ(check.readOnly(), c.readOnly);
    }
}

TEST_F(LayerOpening, KeptFilesFollowTheWritersAndStayWithinTheFile)
{
    writeLayer(work_, QStringLiteral("parcels"), squares(3), 3);
    const int l = openLayer(QStringLiteral("parcels.shp"));
    TShpObject s;
    core.ReadObject(mapdata::MapView(), l, 2, s);
    ASSERT_EQ(s.Parts.size(), 1u);
    EXPECT_EQ(s.XMin, 1040);

    // Another program writes the file anew in place: the next walk over the
    // layer sees it.
    writeLayer(work_, QStringLiteral("parcels"), squares(5), 5);
    ASSERT_TRUE(core.RecalcLayer(l));
    ASSERT_EQ(layer(l).Objects.size(), 5u);
    core.ReadObject(mapdata::MapView(), l, 4, s);
    EXPECT_EQ(s.XMin, 1080);

    // A writer of this program appends in place and rewrites the header: the
    // next read sees both, with no walk between.
    layer(l).Edited = true;
    layer(l).MapType = mtShapeLayer;
    core.NewObject().clearFigure();
    for (auto [x, y] : {std::pair{2000.0, 6000.0}, {2010, 6000}, {2010, 6010}}) {
        TNewPoint pt;
        pt.Point.X = x;
        pt.Point.Y = y;
        core.NewObject().Points.push_back(pt);
    }
    TSelObjects selection;
    ASSERT_TRUE(core.CommitNewObject(mapdata::MapView(), selection, l, true, false));
    core.ReadObject(mapdata::MapView(), l, 5, s);
    ASSERT_EQ(s.Parts.size(), 1u);
    EXPECT_EQ(s.XMax, 2010);

    // Replaced by rename (as a save swaps files): the new file is read.
    const ShapePair other = shapes(5, {3000, 7000, 3010, 7010}, {maptest::polyContent(5, {3000, 7000, 3010, 7010})});
    writeFile(path(QStringLiteral("next.shp")), other.shp);
    mapdata::defaultFileOps().renameFile(path(QStringLiteral("next.shp")), path(QStringLiteral("parcels.shp")));
    layer(l).Objects.resize(1);
    layer(l).Objects[0].JrnOffset = 0;
    core.ReadObject(mapdata::MapView(), l, 0, s);
    EXPECT_EQ(s.XMax, 3010);

    // Cut short under the kept handle: reads stay within what the file holds.
    QFile::resize(path(QStringLiteral("parcels.shp")), 120);
    TLayerStream st;
    core.OpenLayerStream(st, l);
    core.ReadShapeRecord(st, l, 0);
    EXPECT_EQ(st.PolyHead.NumPoints, 0);
    core.CloseLayerStream(st);
    core.ReadObject(mapdata::MapView(), l, 0, s);
    EXPECT_TRUE(s.Parts.empty());
}

TEST(KeptFileReading, WalksEitherWayHandOutTheBytesAtTheirPlace)
{
    // Three windows and a bit, each byte telling its place.
    const qint64 W = mapdata::KeptFile::WindowSize;
    const qint64 size = 3 * W + 1000;
    QByteArray bytes(size, '\0');
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    testsupport::TempFolder dir;
    mapdata::KeptFile file;
    ASSERT_TRUE(file.open(dir.write(QStringLiteral("records.shp"), bytes)));
    struct Step {
        qint64 pos, n;
    };
    // Forwards, backwards from the end (as the latest record of a kind is
    // looked for), across window edges, near the start, past the end.
    const std::vector<std::vector<Step>> walks = {
        {{0, 100}, {100, 500}, {W - 50, 100}, {2 * W + 3, 700}},
        {{size - 432, 432}, {size - 1000, 432}, {3 * W - 10, 40}, {W + 5, 432}, {W - 430, 432}, {10, 432}, {0, 10}},
        {{2 * W, 100}, {2 * W - 100, 150}, {W / 2, 2 * W}, {5, 5}},
        {{size - 10, 100}, {size, 10}, {size + 5, 10}},
    };
    for (size_t w = 0; w < walks.size(); ++w) {
        for (const Step &s : walks[w]) {
            const QByteArrayView v = file.read(s.pos, s.n);
            const qint64 expected = std::clamp<qint64>(size - s.pos, 0, s.n);
            ASSERT_EQ(v.size(), expected) << "walk " << w << " at " << s.pos;
            EXPECT_TRUE(v == QByteArrayView(bytes.mid(s.pos, expected))) << "walk " << w << " at " << s.pos;
        }
    }
}

TEST(KeptFileReading, OneOperationLooksAtTheFileOnceAndSeesWritesAndLaterChanges)
{
    testsupport::TempFolder dir;
    const QString path = dir.write(QStringLiteral("records.shp"), QByteArray(200, 'a'));
    // Another program replaces the file by rename: no writer of this
    // program marks the kept files.
    auto replaceBehind = [&](char fill) {
        const QString next = dir.write(QStringLiteral("next.shp"), QByteArray(200, fill));
        ASSERT_EQ(std::rename(QFile::encodeName(next).constData(), QFile::encodeName(path).constData()), 0);
    };
    auto firstByte = [](mapdata::KeptFile &f) {
        const QByteArrayView v = f.read(0, 1);
        return v.isEmpty() ? '\0' : v[0];
    };
    mapdata::KeptFile file;
    ASSERT_TRUE(file.open(path));

    // Without an operation every check looks.
    replaceBehind('b');
    file.check();
    EXPECT_EQ(firstByte(file), 'b');
    {
        const mapdata::KeptFileOperation op;
        file.check();
        EXPECT_EQ(firstByte(file), 'b');
        // Looked at already in this operation, nested ones included: the
        // change waits for the next operation.
        replaceBehind('c');
        {
            const mapdata::KeptFileOperation inner;
            file.check();
        }
        file.check();
        EXPECT_EQ(firstByte(file), 'b');
        // A write of this program makes the next check look again.
        mapdata::keptFilesChanged();
        file.check();
        EXPECT_EQ(firstByte(file), 'c');
        replaceBehind('d');
    }
    // The next operation looks again.
    {
        const mapdata::KeptFileOperation op;
        file.check();
        EXPECT_EQ(firstByte(file), 'd');
    }
}

TEST(KeptFileReading, WritersReleaseTheFileUnderAnyOfItsNames)
{
    // The kept file is read under one name; the writers change it in place
    // through every name (same size, so that the file's size and times,
    // changed within one tick of the clock, may tell nothing) or copy over it
    // under another name of the same file: the next read hands out the new
    // bytes. A plain write under the other name gives that name a file of
    // its own (a snapshot taken as a second name keeps its bytes).
    struct Case {
        const char *what;
        bool inPlace;  // writeAt; else a copy over the other name
    };
    const Case cases[] = {{"write at", true}, {"copy over", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempFolder dir;
        const QString path = dir.write(QStringLiteral("records.shp"), QByteArray(200, 'a'));
        const QString other = dir.path() + QStringLiteral("/other.shp");
        ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(other).constData()), 0);
        mapdata::KeptFile file;
        ASSERT_TRUE(file.open(path));
        ASSERT_EQ(file.read(0, 200), QByteArrayView(QByteArray(200, 'a')));
        if (c.inPlace) {
            ASSERT_TRUE(mapdata::defaultFileOps().writeInPlace(other, 10, QByteArray(5, 'b')));
            const QByteArray written = QByteArray(10, 'a') + QByteArray(5, 'b') + QByteArray(185, 'a');
            EXPECT_EQ(file.read(0, 200), QByteArrayView(written));
            ASSERT_TRUE(mapdata::defaultFileOps().writeAt(other, 20, QByteArray(5, 'c')));
            EXPECT_EQ(readFile(other), QByteArray(10, 'a') + QByteArray(5, 'b') + QByteArray(5, 'a') +
                                           QByteArray(5, 'c') + QByteArray(175, 'a'));
            EXPECT_EQ(readFile(path), written);
            EXPECT_EQ(file.read(0, 200), QByteArrayView(written));
        } else {
            // A copy replaces the other name only: the kept name keeps its
            // file, which the copy never touched.
            const QString source = dir.write(QStringLiteral("source.shp"), QByteArray(200, 'c'));
            ASSERT_TRUE(mapdata::defaultFileOps().copyFile(source, other));
            EXPECT_EQ(readFile(other), QByteArray(200, 'c'));
            EXPECT_FALSE(QFile::exists(other + QStringLiteral(".part")));
            EXPECT_EQ(file.read(0, 200), QByteArrayView(QByteArray(200, 'a')));
            ASSERT_TRUE(mapdata::defaultFileOps().copyFile(source, path));
            EXPECT_EQ(file.read(0, 200), QByteArrayView(QByteArray(200, 'c')));
        }
    }
    // Renamed away, and another file put under its name: the name's new
    // file is read.
    {
        testsupport::TempFolder dir;
        const QString path = dir.write(QStringLiteral("records.shp"), QByteArray(200, 'a'));
        mapdata::KeptFile file;
        ASSERT_TRUE(file.open(path));
        ASSERT_EQ(file.read(0, 1), QByteArrayView("a"));
        ASSERT_TRUE(mapdata::defaultFileOps().renameFile(path, dir.path() + QStringLiteral("/aside.shp")));
        EXPECT_TRUE(file.read(0, 1).isEmpty());
        dir.write(QStringLiteral("records.shp"), QByteArray(100, 'd'));
        EXPECT_EQ(file.read(0, 200), QByteArrayView(QByteArray(100, 'd')));
    }
    // Nothing is made where there is no file, and a folder is not written.
    testsupport::TempFolder dir;
    const QString missing = dir.path() + QStringLiteral("/missing.shp");
    EXPECT_FALSE(mapdata::defaultFileOps().writeAt(missing, 0, "x"));
    EXPECT_FALSE(QFile::exists(missing));
    EXPECT_FALSE(mapdata::defaultFileOps().writeAt(dir.path(), 0, "x"));
    EXPECT_FALSE(mapdata::defaultFileOps().copyFile(missing, dir.path() + QStringLiteral("/copy.shp")));
    EXPECT_FALSE(QFile::exists(dir.path() + QStringLiteral("/copy.shp")));
}

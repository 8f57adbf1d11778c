/*
 * Tests the commit of a newly drawn figure into a layer through the EditProject fixture, which
 * holds a temporary folder, the core and the engine's view and selection. A commit writes a record
 * to the layer's .shp, an entry to its .shx and a row to its .dbf. It updates the in-memory
 * layer's objects, blocks and extent, selects the new object and appends it to the journal files
 * updates.mhp and updates.mhx. The tests check results byte for byte against fixture builders.
 * Refusals and failed writes are checked by comparing folderState snapshots taken before the
 * commit, so that nothing on disk may change.
 */
#include "EditFixtures.h"

#include "platform/db/DbTypes.h"
#include "support/GdalTools.h"

#include <QFile>

#include <gtest/gtest.h>

using editfix::EditProject;
using fixtures::Box;
using fixtures::Pt;

namespace {

using testsupport::u8;

using editfix::tableOf;
using editfix::todayRow;

// Leaves only the owner and group read bits, so any later write to the file fails and the commit
// under test has to refuse or roll back.
void makeReadOnly(const QString &path) { QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup); }

} // namespace

TEST(CommitNewObject, OpenRingIntoAnEmptyPolygonLayer)
{
    EditProject p;
    const int l = p.addLayer(QStringLiteral("parcels"), 5);
    // The three clicks run counter-clockwise (shoelace sum +10000), so the committed ring must
    // come out reversed and closed.
    ASSERT_TRUE(p.commit(l, {{100, 100}, {200, 100}, {200, 200}}));

    // Record 1 at word 50, the ring closed by its first point and, clicked
    // counter-clockwise, stored clockwise.
    const Box box{100, 100, 200, 200};
    // The stored ring keeps the first click, then lists the other clicks in reverse and repeats
    // the first to close it.
    const QByteArray content = fixtures::polyContent(5, box, {0}, {{100, 100}, {200, 200}, {200, 100}, {100, 100}});
    const fixtures::Layer expected = fixtures::layer(5, box, {content});
    EXPECT_EQ(p.read(QStringLiteral("parcels.shp")), expected.shp);
    EXPECT_EQ(p.read(QStringLiteral("parcels.shx")), expected.shx);
    EXPECT_EQ(p.read(QStringLiteral("parcels.dbf")), tableOf({todayRow("1")}));

    const TMapLayer &L = p.core.Project().Layers[0];
    ASSERT_EQ(L.Objects.size(), 1u);
    EXPECT_EQ(L.Objects[0].ShpOffset, 50);
    // The content is 4 (type) + 32 (box) + 4 + 4 (counts) + 4 (one part start) + 4*16 (points) =
    // 112 bytes, which is 56 16-bit words. The 56 words match JrnLength below.
    EXPECT_EQ(L.Objects[0].ShpLength, 112);
    EXPECT_EQ(L.MtMinX, 100);
    EXPECT_EQ(L.MtMaxY, 200);
    ASSERT_EQ(L.Blocks.size(), 1u);
    EXPECT_EQ(L.Blocks[0].XMax, 200);
    EXPECT_TRUE(L.ObjectsAppended);

    // The only selected object.
    ASSERT_EQ(p.engine.selection.Entries.size(), 1u);
    EXPECT_EQ(p.engine.selection.Entries[0].Layer, 0);
    EXPECT_EQ(p.engine.selection.Entries[0].Index, 0);
    EXPECT_EQ(p.engine.selection.MaxX, 200);
    // CenterX is the midpoint of the selection's box, (100 + 200) / 2.
    EXPECT_EQ(p.engine.selection.CenterX, 150);

    // Journalled with previous place (0, 0), appended.
    EXPECT_EQ(p.read(QStringLiteral("updates.mhp")), editfix::journalHeader() + editfix::record(1, content));
    EXPECT_EQ(p.read(QStringLiteral("updates.mhx")),
              editfix::journalHeader() + editfix::journalEntry(0, 0, 50, 56, 0, 0, 0, 0, 0, 1));
    EXPECT_EQ(L.Objects[0].JrnOffset, 50);
    EXPECT_EQ(L.Objects[0].JrnLength, 56);
    EXPECT_TRUE(L.Objects[0].Appended);
    // After one commit, both the position and the count of the journal stand at that single entry.
    EXPECT_EQ(p.core.JournalPos(), 1);
    EXPECT_EQ(p.core.JournalCount(), 1);
}

TEST(CommitNewObject, EveryOpenRingOfAPolygonIsClosed)
{
    // Each case gives the clicked points and their part starts, then the points and part starts
    // the layer must hold.
    struct Case {
        const char *name;
        std::int32_t layerType;
        std::vector<std::pair<double, double>> points;
        std::vector<std::int32_t> parts;
        std::vector<Pt> stored;
        std::vector<std::int32_t> starts;
    };
    // The rings clockwise, as they are stored.
    const std::vector<Case> cases = {
        {"closed ring kept", 5, {{1, 1}, {3, 3}, {3, 1}, {1, 1}}, {}, {{1, 1}, {3, 3}, {3, 1}, {1, 1}}, {0}},
        {"two open rings closed", 5, {{1, 1}, {3, 3}, {3, 1}, {5, 5}, {6, 6}, {6, 5}}, {0, 3},
         {{1, 1}, {3, 3}, {3, 1}, {1, 1}, {5, 5}, {6, 6}, {6, 5}, {5, 5}}, {0, 4}},
        {"open line kept", 3, {{1, 1}, {3, 1}, {3, 3}}, {}, {{1, 1}, {3, 1}, {3, 3}}, {0}},
        {"polygon M ring closed", 25, {{1, 1}, {3, 3}, {3, 1}}, {}, {{1, 1}, {3, 3}, {3, 1}, {1, 1}}, {0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EditProject p;
        const int l = p.addLayer(QStringLiteral("a"), c.layerType);
        p.core.NewObject().clearFigure();
        for (const auto &[x, y] : c.points) {
            TNewPoint np;
            np.Point.X = x;
            np.Point.Y = y;
            p.core.NewObject().Points.push_back(np);
        }
        // An empty Parts list makes the whole point list one ring starting at 0, as the expected
        // starts {0} show.
        p.core.NewObject().Parts = c.parts;
        ASSERT_TRUE(p.core.CommitNewObject(p.engine.view, p.engine.selection, l, true, true));
        // Every case has its smallest coordinate at 1, so only the maxima are taken from the
        // points to build the expected box.
        double maxX = 0, maxY = 0;
        for (const auto &[x, y] : c.points) {
            maxX = std::max(maxX, x);
            maxY = std::max(maxY, y);
        }
        const Box box{1, 1, maxX, maxY};
        const fixtures::Layer expected =
            fixtures::layer(c.layerType, box, {fixtures::polyContent(c.layerType, box, c.starts, c.stored)});
        EXPECT_EQ(p.read(QStringLiteral("a.shp")), expected.shp);
    }
}

// Point layer (type 1): each record is a 20-byte content plus an 8-byte header, 14 words in all.
TEST(CommitNewObject, ObjectsFillBlocksOfAHundred)
{
    EditProject p;
    const int l = p.addLayer(QStringLiteral("pts"), 1);
    for (int i = 0; i < 201; ++i)
        ASSERT_TRUE(p.commit(l, {{1000.0 + i, 2000.0 + i}}));
    const TMapLayer &L = p.core.Project().Layers[0];
    ASSERT_EQ(L.Objects.size(), 201u);
    // The 101st object opens block 1, the 201st block 2 with its own box.
    ASSERT_EQ(L.Blocks.size(), 3u);
    // Objects 100 to 199 lie at x 1100 to 1199 and fill block 1. Block 2 holds object 200 alone,
    // so its box is the single x 1200.
    EXPECT_EQ(L.Blocks[1].XMin, 1100);
    EXPECT_EQ(L.Blocks[1].XMax, 1199);
    EXPECT_EQ(L.Blocks[2].XMin, 1200);
    EXPECT_EQ(L.Blocks[2].XMax, 1200);
    // The 201st record starts after the 50-word file header and 200 records of 14 words.
    EXPECT_EQ(L.Objects[200].ShpOffset, 50 + 200 * 14);
    // Rows are numbered on: the last one has ID 201.
    const QByteArray dbf = p.read(QStringLiteral("pts.dbf"));
    // The last row is the 51 bytes just before the table's single trailing byte.
    EXPECT_EQ(dbf.mid(dbf.size() - 1 - 51, 51), todayRow("201"));
    // Only the latest object is selected.
    ASSERT_EQ(p.engine.selection.Entries.size(), 1u);
    EXPECT_EQ(p.engine.selection.Entries[0].Index, 200);
}

TEST(CommitNewObject, SymbolsAndTextsInACosmeticLayer)
{
    EditProject p;
    // A type 8 layer holds text records whose kind (symbol, text, line, polygon) is chosen per
    // commit.
    const int l = p.addLayer(QStringLiteral("marks"), 8);
    // First symbol: the default style; a font not installed is replaced.
    ASSERT_TRUE(p.commit(l, {{100, 200}}, {}, {}, okSymbol));
    fixtures::TextFields first;
    first.kind = 2;
    first.fontName = "Wingdings";
    first.fontSize = 12;
    first.textScale = 500;
    first.transparent = 0;
    first.symbol = 'l';
    first.textColor = 0;
    first.bgTextColor = 0xFFFFFF;
    first.textAlign = 0;
    first.penColor = first.penWidth = first.penStyle = first.brushColor = 0;
    first.brushStyle = first.pointStyle = first.arrowStart = first.arrowEnd = 0;
    // The box is 100 ± 20 by 200 ± 20. The second symbol below gets its box the same way: 300..310
    // and 400..405 widened to 280..330 and 380..425.
    first.box = {80, 180, 120, 220}; // the point's box widened by 20
    const QByteArray firstContent = fixtures::textContent(first, {0}, {{100, 200}});
    EXPECT_EQ(p.read(QStringLiteral("marks.shp")), fixtures::layer(8, first.box, {firstContent}).shp);

    // Restyle it in the file as another program might: its style becomes the
    // template of the next symbol, all but the scale.
    QByteArray shp = p.read(QStringLiteral("marks.shp"));
    // Offsets into the first record's content: 100 bytes of file header plus the 8-byte record
    // header.
    const int head = 100 + 8;
    // The replacement keeps the 9-byte length of the name it overwrites, NUL included.
    shp.replace(head + 204, 9, QByteArray("Webdings\0", 9));
    testsupport::putLE32(shp, head + 274, 20);          // size
    testsupport::putLE16(shp, head + 278, 11);          // bold italic
    testsupport::putLE32(shp, head + 280, 45);          // rotation
    testsupport::putLE32(shp, head + 284, 10000);       // scale
    shp[head + 290] = 'n';
    testsupport::putLE32(shp, head + 295, 0x0000FF);    // colour
    testsupport::putLE32(shp, head + 299, 0x00FF00);    // background
    p.dir.write(QStringLiteral("marks.shp"), shp);
    p.core.Project().Layers[0].Objects[0].JrnOffset = 0; // read from the layer file
    // The view set here gives the second symbol's TextScale of 2000 below, instead of the 10000
    // written into the file.
    p.engine.view = editfix::ControlState::viewAt(2000);
    ASSERT_TRUE(p.commit(l, {{300, 400}, {310, 405}}, {}, {}, okSymbol));
    TTextRecord second;
    ASSERT_TRUE(p.core.FindKindTemplate(l, okSymbol));
    // FindKindTemplate must succeed before Template() holds the style of that kind, so each check
    // first asserts it.
    second = p.core.Template();
    EXPECT_EQ(second.FontName, u8("Wingdings")); // "Webdings" is not installed here
    EXPECT_EQ(second.FontSize, 20);
    EXPECT_EQ(second.FontStyle, 11);
    EXPECT_EQ(second.Rotate, 45);
    EXPECT_EQ(second.TextScale, 2000);
    EXPECT_EQ(second.Symbol, QChar(u'n'));
    EXPECT_EQ(second.TextColor, 0x0000FF);
    EXPECT_EQ(second.BgTextColor, 0x00FF00);
    EXPECT_EQ(second.XMin, 280);
    EXPECT_EQ(second.YMin, 380);
    EXPECT_EQ(second.XMax, 330);
    EXPECT_EQ(second.YMax, 425);
    EXPECT_EQ(second.NumPoints, 2);
    // The layer extent grew by the widened box.
    EXPECT_EQ(p.core.Project().Layers[0].MtMaxY, 425);

    // A text takes its text from the first value without a key; a line the
    // default line style.
    ASSERT_TRUE(p.commit(l, {{0.5, 0.5}}, {}, {{QString(), u8("Село")}}, okText));
    ASSERT_TRUE(p.core.FindKindTemplate(l, okText));
    EXPECT_EQ(p.core.Template().Text, u8("Село"));
    EXPECT_EQ(p.core.Template().FontName, u8("Arial Cyr"));
    EXPECT_EQ(p.core.Template().Symbol, QChar());
    ASSERT_TRUE(p.commit(l, {{1, 1}, {5, 5}}, {}, {}, okLine));
    ASSERT_TRUE(p.core.FindKindTemplate(l, okLine));
    // A line takes pen style 1, width 1 and a white brush when no earlier line of the layer gives
    // a template.
    EXPECT_EQ(p.core.Template().PenStyle, 1);
    EXPECT_EQ(p.core.Template().PenWidth, 1);
    EXPECT_EQ(p.core.Template().BrushColor, 0xFFFFFF);
    EXPECT_EQ(p.core.Template().XMin, 1); // no margin for lines
    EXPECT_EQ(p.engine.selection.Entries.back().Kind, okLine);
}

TEST(CommitNewObject, LayersThatCannotTakeTheObjectAreLeftAlone)
{
    struct Case {
        const char *name;
        std::int32_t type;
        // Each case breaks the layer in one way: a read-only or removed file, a raster layer type,
        // or a figure with no points.
        const char *readOnly;   // file made read-only, or null
        const char *missing;    // file removed, or null
        bool noPoints;
    };
    const std::vector<Case> cases = {
        {"read-only table", 5, "a.dbf", nullptr, false},
        {"read-only shapes", 5, "a.shp", nullptr, false},
        {"read-only index", 5, "a.shx", nullptr, false},
        {"missing table", 5, nullptr, "a.dbf", false},
        {"raster layer", 10, nullptr, nullptr, false},
        {"no points", 5, nullptr, nullptr, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EditProject p;
        const int l = p.addLayer(QStringLiteral("a"), c.type);
        if (c.readOnly)
            makeReadOnly(p.path(QString::fromLatin1(c.readOnly)));
        if (c.missing)
            QFile::remove(p.path(QString::fromLatin1(c.missing)));
        // Snapshot of the whole folder, so that the check after the refused commit catches a write
        // to any file, not just the layer's.
        const auto before = editfix::folderState(p.dir.path());
        if (c.noPoints) {
            p.core.NewObject().clearFigure();
            // The fixture's commit always passes points, so the empty figure goes straight to
            // CommitNewObject.
            EXPECT_FALSE(p.core.CommitNewObject(p.engine.view, p.engine.selection, l, true, true));
        } else {
            EXPECT_FALSE(p.commit(l, {{1, 1}, {2, 1}, {2, 2}}));
        }
        EXPECT_EQ(editfix::folderState(p.dir.path()), before);
        EXPECT_TRUE(p.core.Project().Layers[0].Objects.empty());
        EXPECT_FALSE(p.core.Project().Layers[0].ObjectsAppended);
    }
}

TEST(CommitNewObject, AttributeValuesByFieldName)
{
    struct Case {
        const char *name;
        std::vector<TTxtValues> values;
        QByteArray row;
    };
    const std::vector<Case> cases = {
        {"text and number", {{u8("NAME"), u8("Ділянка 5")}, {u8("AREA"), u8("12,5")}}, todayRow("1", "Ділянка 5", "12.50")},
        {"names in any case, unknown names ignored",
         {{u8("name"), u8("Поле")}, {u8("OWNER"), u8("x")}, {u8("area"), u8("3.25")}}, todayRow("1", "Поле", "3.25")},
        {"blank number stays blank", {{u8("AREA"), u8("  ")}}, todayRow("1")},
        {"no number in the text stays blank", {{u8("AREA"), u8(",")}}, todayRow("1")},
        {"the system's ID and date win", {{u8("ID"), u8("77")}, {u8("DATEEDIT"), u8("01.01.2000")}}, todayRow("1")},
        {"a value without a key is no field", {{QString(), u8("текст")}}, todayRow("1")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EditProject p;
        const int l = p.addLayer(QStringLiteral("a"), 1);
        ASSERT_TRUE(p.commit(l, {{5, 5}}, {}, c.values));
        EXPECT_EQ(p.read(QStringLiteral("a.dbf")), tableOf({c.row}));
    }
    // A table without ID and DATEEDIT simply gets no value there.
    EditProject p;
    // A table that has only a NAME field, with neither ID nor DATEEDIT.
    const QByteArray bare = dbtest::dbfFile({{"NAME", 'C', 10, 0}}, {}, 106, 3, 1);
    const int l = p.addLayer(QStringLiteral("b"), 1, bare);
    ASSERT_TRUE(p.commit(l, {{5, 5}}, {}, {{u8("NAME"), u8("x")}}));
    EXPECT_EQ(p.read(QStringLiteral("b.dbf")),
              dbtest::dbfFile({{"NAME", 'C', 10, 0}}, {dbtest::record({dbtest::left(u8("x"), 10)})}, 124, 3, 15));
}

TEST(CommitNewObject, ARowThatCannotBeAddedTakesTheRecordBack)
{
    EditProject p;
    const int l = p.addLayer(QStringLiteral("a"), 5);
    ASSERT_TRUE(p.commit(l, {{1, 1}, {2, 1}, {2, 2}}));
    const auto before = editfix::folderState(p.dir.path());
    // A number wider than its field: the engine refuses the row.
    EXPECT_THROW(p.commit(l, {{5, 5}, {6, 5}, {6, 6}}, {}, {{u8("AREA"), u8("123456789012345")}}),
                 platform::db::DbError);
    EXPECT_EQ(editfix::folderState(p.dir.path()), before);
    EXPECT_EQ(p.core.Project().Layers[0].Objects.size(), 1u);

    // The next object follows the first one: no orphan record in between.
    ASSERT_TRUE(p.commit(l, {{5, 5}, {6, 5}, {6, 6}}));
    const TMapLayer &L = p.core.Project().Layers[0];
    ASSERT_EQ(L.Objects.size(), 2u);
    // The second record starts right after the first: the 50-word header, then 4 words of record
    // header and 56 of content.
    EXPECT_EQ(L.Objects[1].ShpOffset, 50 + 4 + 56);
    const QByteArray shx = p.read(QStringLiteral("a.shx"));
    // The index is the 100-byte header plus two 8-byte entries.
    ASSERT_EQ(shx.size(), 116);
    // Big-endian offset 0x6e = 110 and length 0x38 = 56, both in words, which point at the second
    // record.
    EXPECT_EQ(shx.mid(108, 8), QByteArray::fromHex("0000006e00000038"));
    const QByteArray dbf = p.read(QStringLiteral("a.dbf"));
    EXPECT_EQ(dbf, tableOf({todayRow("1"), todayRow("2")}));
}

// A commit adds up to a sequence of file operations. A fault is injected at each step in turn, and
// every failure must restore both the disk and the in-memory state.
TEST(CommitNewObject, AFailedWriteAtAnyStepLeavesTheLayerAsItWas)
{
    // Count the steps of a commit into a layer that has an object.
    int total = 0;
    {
        EditProject p;
        const int l = p.addLayer(QStringLiteral("a"), 3);
        ASSERT_TRUE(p.commit(l, {{1, 1}, {2, 2}}));
        // With no failAt set, FaultyOps only counts and logs the steps of the commit.
        editfix::FaultyOps ops;
        p.core.setFileOps(&ops);
        ASSERT_TRUE(p.commit(l, {{3, 3}, {4, 4}}));
        total = ops.steps;
        ASSERT_GE(total, 6) << ops.log.join(u',').toStdString();
    }
    // Each run gets a fresh project, so a failure at one step cannot affect the run for the next.
    for (int n = 1; n <= total; ++n) {
        SCOPED_TRACE(n);
        EditProject p;
        const int l = p.addLayer(QStringLiteral("a"), 3);
        ASSERT_TRUE(p.commit(l, {{1, 1}, {2, 2}}));
        const auto before = editfix::folderState(p.dir.path());
        editfix::FaultyOps ops;
        ops.failAt = n;
        p.core.setFileOps(&ops);
        editfix::MessageLog messages(p.core);
        const bool done = p.commit(l, {{3, 3}, {4, 4}});
        // The journal's state for a run that takes it up after a kill: a
        // write of it that fails costs the edit nothing.
        if (ops.log.value(n - 1).endsWith(QStringLiteral("updates.mhs")))
            continue;
        // A failed step must be reported exactly once. Zero messages or duplicate messages both
        // fail here.
        ASSERT_EQ(messages.texts().size(), 1) << ops.log.join(u',').toStdString();
        // The layer files or the journal failed: all is as before, the
        // selection too, and said so. An object kept without its journal
        // version could not be taken back by undo or by closing unsaved.
        EXPECT_FALSE(done);
        EXPECT_TRUE(messages.texts()[0].startsWith(u8("Невозможно записать слой ")) ||
                    messages.texts()[0].startsWith(u8("Невозможно записать журнал изменений ")))
            << messages.texts()[0].toStdString();
        EXPECT_EQ(editfix::folderState(p.dir.path()), before) << ops.log.join(u',').toStdString();
        const TMapLayer &L = p.core.Project().Layers[0];
        EXPECT_EQ(L.Objects.size(), 1u);
        EXPECT_EQ(L.Blocks.size(), 1u);
        // MtMaxX still shows only the first line's extent of 2, not the 4 of the refused object.
        EXPECT_EQ(L.MtMaxX, 2);
        EXPECT_EQ(p.core.JournalPos(), 1);
        ASSERT_EQ(p.engine.selection.Entries.size(), 1u);
        EXPECT_EQ(p.engine.selection.Entries[0].Index, 0);
    }
}

TEST(CommitNewObject, AJournalThatCannotBeWrittenTakesTheObjectBack)
{
    // The journal files cannot be written (a folder or files that refuse
    // writes): the polygon goes again, record, index entry, headers and row.
    EditProject p;
    const int l = p.addLayer(QStringLiteral("a"), 5);
    ASSERT_TRUE(p.commit(l, {{1, 1}, {2, 1}, {2, 2}}, {}, {{u8("NAME"), u8("first")}}));
    // Only the journal's index file refuses writes. The layer files stay writable, so the object
    // is written first and must then be removed.
    makeReadOnly(p.path(QStringLiteral("updates.mhx")));
    const auto before = editfix::folderState(p.dir.path());
    editfix::MessageLog messages(p.core);
    EXPECT_FALSE(p.commit(l, {{5, 5}, {9, 5}, {9, 9}}, {}, {{u8("NAME"), u8("second")}}));
    ASSERT_EQ(messages.texts().size(), 1);
    EXPECT_TRUE(messages.texts()[0].startsWith(u8("Невозможно записать журнал изменений ")));
    EXPECT_EQ(editfix::folderState(p.dir.path()), before);
    // The table keeps only the first row. The second row, written before the journal failed, is
    // gone.
    EXPECT_EQ(p.read(QStringLiteral("a.dbf")), tableOf({todayRow("1", "first")}));
    const TMapLayer &L = p.core.Project().Layers[0];
    EXPECT_EQ(L.Objects.size(), 1u);
    EXPECT_EQ(L.MtMaxX, 2);
    EXPECT_EQ(L.Blocks[0].XMax, 2);
}

TEST(CommitNewObject, OuterRingsAreStoredClockwiseAndHolesCounterClockwise)
{
    using Ring = std::vector<std::pair<double, double>>;
    struct Case {
        const char *name;
        std::int32_t layerType;
        Byte kind;
        std::vector<Ring> clicked;   // one part per ring, as clicked
        std::vector<Ring> stored;    // as the layer holds them
    };
    // Four open and closed rings around the same 80 by 50 box, each in both turning directions,
    // plus a hole and an island inside it.
    const Ring cw = {{0, 0}, {0, 50}, {80, 50}, {80, 0}};
    const Ring ccw = {{0, 0}, {80, 0}, {80, 50}, {0, 50}};
    const Ring holeCw = {{10, 10}, {10, 20}, {20, 20}, {20, 10}, {10, 10}};
    const Ring holeCcw = {{10, 10}, {20, 10}, {20, 20}, {10, 20}, {10, 10}};
    const Ring outerCw = {{0, 0}, {0, 50}, {80, 50}, {80, 0}, {0, 0}};
    const Ring outerCcw = {{0, 0}, {80, 0}, {80, 50}, {0, 50}, {0, 0}};
    const Ring islandCw = {{12, 12}, {12, 18}, {18, 18}, {18, 12}, {12, 12}};
    const Ring islandCcw = {{12, 12}, {18, 12}, {18, 18}, {12, 18}, {12, 12}};
    const std::vector<Case> cases = {
        {"clicked clockwise: as clicked", 5, 0, {cw}, {{{0, 0}, {0, 50}, {80, 50}, {80, 0}, {0, 0}}}},
        {"clicked counter-clockwise: turned, from the first click", 5, 0, {ccw},
         {{{0, 0}, {0, 50}, {80, 50}, {80, 0}, {0, 0}}}},
        {"a closed ring turned keeps its ends", 5, 0, {outerCcw}, {outerCw}},
        {"polygon Z turned", 15, 0, {ccw}, {{{0, 0}, {0, 50}, {80, 50}, {80, 0}, {0, 0}}}},
        {"a hole clicked clockwise is turned", 5, 0, {outerCw, holeCw}, {outerCw, holeCcw}},
        {"outer ring and hole both counter-clockwise", 5, 0, {outerCcw, holeCcw}, {outerCw, holeCcw}},
        {"the hole first", 5, 0, {holeCw, outerCcw}, {holeCcw, outerCw}},
        {"an island in a hole is an outer ring", 5, 0, {outerCcw, holeCw, islandCcw}, {outerCw, holeCcw, islandCw}},
        {"two parcels side by side, both outer", 5, 0,
         {{{100, 0}, {110, 0}, {110, 10}, {100, 10}, {100, 0}}, outerCcw},
         {{{100, 0}, {100, 10}, {110, 10}, {110, 0}, {100, 0}}, outerCw}},
        {"a polygon of a text layer", 8, okPolygon, {ccw}, {outerCw}},
        {"a line keeps its order", 3, 0, {ccw}, {ccw}},
        {"a line of a text layer keeps its order", 8, okLine, {ccw}, {ccw}},
        {"a corner given twice in a row is one corner", 5, 0, {{{0, 0}, {0, 50}, {0, 50}, {80, 50}, {80, 0}}},
         {outerCw}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EditProject p;
        const int l = p.addLayer(QStringLiteral("a"), c.layerType);
        TNewObject &figure = p.core.NewObject();
        figure.clearFigure();
        figure.Kind = c.kind;
        double z = 0;
        // Each ring opens a new part at the current point count. Z counts up per click so the
        // heights can show where each click ended up.
        for (const Ring &ring : c.clicked) {
            figure.Parts.push_back(static_cast<std::int32_t>(figure.Points.size()));
            for (const auto &[x, y] : ring) {
                TNewPoint np;
                np.Point.X = x;
                np.Point.Y = y;
                np.Point.Z = z++;
                figure.Points.push_back(np);
            }
        }
        ASSERT_TRUE(p.core.CommitNewObject(p.engine.view, p.engine.selection, l, true, true));
        TShpObject back;
        // The object is read back through the core rather than from the bytes, so the check
        // compares rings only.
        p.core.ReadObject(p.engine.view, l, 0, back);
        ASSERT_EQ(back.Parts.size(), c.stored.size());
        for (size_t k = 0; k < c.stored.size(); ++k) {
            Ring got;
            for (const TShpPoint &pt : back.Parts[k].Points)
                got.push_back({pt.X, pt.Y});
            EXPECT_EQ(got, c.stored[k]) << "ring " << k;
        }
        if (c.layerType != 15)
            continue;
        // Heights go with their points: the stored ring's heights are the
        // clicked ones in the turned order.
        std::vector<double> heights;
        for (const TShpPoint &pt : back.Parts[0].Points)
            heights.push_back(pt.Z);
        // Clicks {0,0} z0, {80,0} z1, {80,50} z2, {0,50} z3 turned from the first click give
        // {0,0}, {0,50}, {80,50}, {80,0}, then the closing {0,0}. Their heights are 0, 3, 2, 1, 0.
        EXPECT_EQ(heights, (std::vector<double>{0, 3, 2, 1, 0}));
    }
}

// A figure whose ring has fewer than three corners, or corners on one line,
// is no parcel: nothing is written to the layer's files, and the user is
// told which ring (a later save would refuse the layer over it).
TEST(CommitNewObject, ARingWithoutAreaIsRefusedWithAWord)
{
    struct Case {
        const char *name;
        std::initializer_list<std::pair<double, double>> points;
        std::vector<std::int32_t> parts;
        const char *said;
    };
    // Repeated clicks are merged before counting. Four clicks at two places leave two corners, and
    // a flat ring is named by its 1-based number when there are several.
    const std::vector<Case> cases = {
        {"two corners", {{0, 0}, {10, 0}}, {}, "Полигон не создан: контур из менее чем трёх вершин."},
        {"three corners on one line", {{0, 0}, {10, 0}, {20, 0}}, {}, "Полигон не создан: контур без площади (его вершины на одной прямой)."},
        {"a corner clicked three times", {{0, 0}, {10, 0}, {10, 0}, {10, 0}}, {},
         "Полигон не создан: контур из менее чем трёх вершин."},
        {"a good ring and a flat second", {{0, 0}, {0, 9}, {9, 9}, {9, 0}, {20, 0}, {30, 0}, {40, 0}}, {0, 4},
         "Полигон не создан: контур 2 без площади (его вершины на одной прямой)."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EditProject p;
        const int l = p.addLayer(QStringLiteral("a"), 5);
        const auto before = editfix::folderState(p.dir.path());
        editfix::MessageLog messages(p.core);
        EXPECT_FALSE(p.commit(l, c.points, c.parts));
        ASSERT_EQ(messages.texts().size(), 1);
        // The message must match exactly, ring number included.
        EXPECT_EQ(messages.texts()[0], u8(c.said));
        EXPECT_EQ(editfix::folderState(p.dir.path()), before);
        EXPECT_TRUE(p.core.Project().Layers[0].Objects.empty());
    }
}

TEST(CommitNewObject, AParcelWithAHoleReadsAsOnePolygonInOgrinfo)
{
    // GDAL takes the clockwise rings of a shapefile for outer rings: a hole
    // clicked clockwise would make a second parcel over the hole.
    if (!testsupport::haveGdal())
        GTEST_SKIP() << "GDAL's ogrinfo is not installed (package gdal-bin)";
    EditProject p;
    const int l = p.addLayer(QStringLiteral("parcels"), 5);
    // The outer ring is clicked clockwise and the hole clockwise too, with parts starting at 0 and
    // 5. The hole has to be turned for GDAL to read a single polygon.
    ASSERT_TRUE(p.commit(l, {{0, 0}, {0, 50}, {80, 50}, {80, 0}, {0, 0}, {10, 10}, {10, 20}, {20, 20}, {20, 10}, {10, 10}},
                         {0, 5}));
    const testsupport::ToolRun info =
        testsupport::runTool(QStringLiteral("ogrinfo"), {QStringLiteral("-ro"), QStringLiteral("-al"), QStringLiteral("parcels.shp")},
                             p.dir.path());
    ASSERT_EQ(info.code, 0) << info.err.toStdString();
    // The hole in the WKT runs counter-clockwise, the way it was stored.
    EXPECT_TRUE(info.out.contains(QStringLiteral("POLYGON ((0 0,0 50,80 50,80 0,0 0),(10 10,20 10,20 20,10 20,10 10))")))
        << info.out.toStdString();
}

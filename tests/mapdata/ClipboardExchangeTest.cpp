// Copy, paste, merge and split through the clipboard between layers made
// byte by byte.

#include "ExchangeFixtures.h"

#include "platform/TextCodec.h"

#include <QFile>
#include <QRegularExpression>
#include <QtEndian>

#include <gtest/gtest.h>

#include <set>

using exchange::poly;
using exchange::row;
using exchange::XY;

namespace {

const XY outer = {{100, 100}, {110, 100}, {110, 110}, {100, 110}, {100, 100}};
const XY inner = {{102, 102}, {102, 104}, {104, 104}, {104, 102}, {102, 102}};
// The two rings as a polygon layer stores them: the outer one clockwise, the
// hole counter-clockwise, each from its first point.
const XY outerStored = {{100, 100}, {100, 110}, {110, 110}, {110, 100}, {100, 100}};
const XY innerStored = {{102, 102}, {104, 102}, {104, 104}, {102, 104}, {102, 102}};

QByteArray dbfText(const exchange::Workspace &ws, const QString &name, int row, int field)
{
    return fixtures::dbfValue(ws.file(name + QStringLiteral(".Dbf")), exchange::tableFields(), row, field).trimmed();
}

using testsupport::be32;
using testsupport::le32;

} // namespace

TEST(ClipboardExchange, CopyGivesTheBlockAndPasteRecreatesTheObjectInAnotherLayer)
{
    exchange::Workspace ws;
    const int parcels = ws.addLayer(QStringLiteral("parcels"), 5, {poly(5, {outer, inner})},
                                    {row("1", "20240101", "Поле Иванова", "12.50")});
    const int copies = ws.addLayer(QStringLiteral("copies"), 5);
    ws.select(parcels, 0);
    {
        platform::ScopedService<platform::DecimalSeparator> comma(u',');
        ws.core.CopyObjectsToClipboard(ws.engine.view, ws.engine.selection);
    }
    EXPECT_EQ(ws.clipboard.text().toStdString(),
              std::string("Tolvane Object\r\n\r\nObject=1\r\nType=5\r\nParts=2\r\n"
                             "Part=1\r\nPoints=5\r\n100;100\r\n110;100\r\n110;110\r\n100;110\r\n100;100\r\nEndPart\r\n"
                             "Part=2\r\nPoints=5\r\n102;102\r\n102;104\r\n104;104\r\n104;102\r\n102;102\r\nEndPart\r\n"
                             "Fields=4\r\nID=1\r\nDATEEDIT=01.01.2024\r\nNAME=Поле Иванова\r\nAREA=12,5\r\nEndFields\r\n"
                             "EndObject"));

    // Pasted under the other separator: the same coordinates, one object of
    // two parts, its row with the values in their own case.
    ws.clipboard.setText(ws.clipboard.text().replace(QStringLiteral("100;100"), QStringLiteral("100,25;100")));
    platform::ScopedService<platform::DecimalSeparator> point(u'.');
    ws.core.PasteObjects(ws.engine.view, ws.engine.selection, copies);
    const TMapLayer &L = ws.core.Project().Layers[copies];
    ASSERT_EQ(L.Objects.size(), 1u);
    TShpObject shape;
    ws.core.ReadObject(ws.engine.view, copies, 0, shape);
    XY pastedOuter = outerStored;
    pastedOuter.front().first = pastedOuter.back().first = 100.25;
    EXPECT_EQ(exchange::partsOf(shape), (std::vector<XY>{pastedOuter, innerStored}));

    const QByteArray shp = ws.file(QStringLiteral("copies.Shp"));
    const QByteArray content = exchange::recordContent(shp, 0);
    EXPECT_EQ(be32(shp, 100), 1);                      // record number
    EXPECT_EQ(le32(content, 0), 5);
    EXPECT_EQ(le32(content, 36), 2);                   // parts
    EXPECT_EQ(le32(content, 40), 10);                  // points
    EXPECT_EQ(le32(content, 48), 5);                   // second part starts at point 5
    const QByteArray shx = ws.file(QStringLiteral("copies.Shx"));
    ASSERT_EQ(shx.size(), 108);
    EXPECT_EQ(be32(shx, 100), 50);
    EXPECT_EQ(be32(shx, 104), content.size() / 2);

    EXPECT_EQ(dbfText(ws, QStringLiteral("copies"), 0, 0), "1");
    EXPECT_EQ(dbfText(ws, QStringLiteral("copies"), 0, 1), "20240315");   // today, not the copied date
    EXPECT_EQ(platform::fromCp1251(dbfText(ws, QStringLiteral("copies"), 0, 2)), QStringLiteral("Поле Иванова"));
    EXPECT_EQ(dbfText(ws, QStringLiteral("copies"), 0, 3).toDouble(), 12.5);

    // The new object is selected, the copied one no longer.
    ASSERT_EQ(ws.engine.selection.Entries.size(), 1u);
    EXPECT_EQ(ws.engine.selection.Entries[0].Layer, copies);
    EXPECT_EQ(ws.engine.selection.Entries[0].Index, 0);
    EXPECT_TRUE(L.ObjectsAppended);
    EXPECT_EQ(ws.core.JournalPos(), 1);
}

TEST(ClipboardExchange, MergeMakesOneObjectAndSplitOnePerPart)
{
    exchange::Workspace ws;
    const XY line = {{0, 0}, {5, 0}, {5, 5}};
    const int parcels = ws.addLayer(QStringLiteral("parcels"), 5, {poly(5, {outer}), poly(5, {outer, inner})},
                                    {row("1", "", "Первый", ""), row("2", "", "Два кольца", "3.25")});
    const int roads = ws.addLayer(QStringLiteral("roads"), 3, {poly(3, {line})}, {row("1", "", "Дорога", "")});
    const int target = ws.addLayer(QStringLiteral("target"), 5);

    // A line and a polygon into a polygon layer: refused with a word (a line
    // encloses no area), nothing committed, the selection as it was.
    ws.select(roads, 0);
    ws.select(parcels, 0);
    ws.core.CopyObjectsToClipboard(ws.engine.view, ws.engine.selection);
    EXPECT_FALSE(ws.core.MergeRefusal(target).isEmpty());
    ws.core.MergeObjects(ws.engine.view, ws.engine.selection, target);
    EXPECT_TRUE(ws.core.Project().Layers[target].Objects.empty());
    EXPECT_EQ(ws.core.Notices().take().size(), 1u);
    EXPECT_EQ(ws.engine.selection.Entries.size(), 2u);

    // Two polygons that overlap (the square with a hole over the plain one):
    // one outline, the union, with the first object's attributes; its hole
    // lies under the plain square and is gone.
    ws.engine.ClearSelection();
    ws.select(parcels, 0);
    ws.select(parcels, 1);
    ws.core.CopyObjectsToClipboard(ws.engine.view, ws.engine.selection);
    EXPECT_TRUE(ws.core.MergeRefusal(target).isEmpty());
    ws.core.MergeObjects(ws.engine.view, ws.engine.selection, target);
    ASSERT_EQ(ws.core.Project().Layers[target].Objects.size(), 1u);
    TShpObject merged;
    ws.core.ReadObject(ws.engine.view, target, 0, merged);
    ASSERT_EQ(merged.Parts.size(), 1u);
    XY ring = exchange::partsOf(merged).front();
    EXPECT_EQ(std::set(ring.begin(), ring.end()), std::set(outerStored.begin(), outerStored.end()));
    EXPECT_EQ(platform::fromCp1251(dbfText(ws, QStringLiteral("target"), 0, 2)), QStringLiteral("Первый"));
    ASSERT_EQ(ws.engine.selection.Entries.size(), 1u);
    EXPECT_EQ(ws.engine.selection.Entries[0].Index, 0);
    // A split of it has nothing to split.
    EXPECT_FALSE(ws.core.SplitRefusal(target).isEmpty());

    // A polygon with a hole splits into nothing (the hole is its outer
    // ring's); a polygon of two outer rings into two, each with the row.
    ws.engine.ClearSelection();
    ws.select(parcels, 1);
    ws.core.CopyObjectsToClipboard(ws.engine.view, ws.engine.selection);
    EXPECT_FALSE(ws.core.SplitRefusal(target).isEmpty());
    const XY apart = {{200, 100}, {200, 110}, {210, 110}, {210, 100}, {200, 100}};
    const int twoParts = ws.addLayer(QStringLiteral("twoparts"), 5, {poly(5, {outer, apart})},
                                     {row("1", "", "Две части", "")});
    ws.engine.ClearSelection();
    ws.select(twoParts, 0);
    ws.core.CopyObjectsToClipboard(ws.engine.view, ws.engine.selection);
    EXPECT_TRUE(ws.core.SplitRefusal(target).isEmpty());
    ws.core.SplitObjects(ws.engine.view, ws.engine.selection, target);
    ASSERT_EQ(ws.core.Project().Layers[target].Objects.size(), 3u);
    for (int k = 1; k <= 2; ++k) {
        TShpObject piece;
        ws.core.ReadObject(ws.engine.view, target, k, piece);
        EXPECT_EQ(exchange::partsOf(piece), (std::vector<XY>{k == 1 ? outerStored : apart})) << k;
        EXPECT_EQ(platform::fromCp1251(dbfText(ws, QStringLiteral("target"), k, 2)), QStringLiteral("Две части")) << k;
        EXPECT_EQ(dbfText(ws, QStringLiteral("target"), k, 0), QByteArray::number(k + 1)) << k;
    }
    ASSERT_EQ(ws.engine.selection.Entries.size(), 2u);
    EXPECT_EQ(ws.engine.selection.Entries[0].Index, 1);
    EXPECT_EQ(ws.engine.selection.Entries[1].Index, 2);
}

// A new outline that is none comes by no road: a bow-tie another program
// left is not pasted (named by its place in the block; the square beside it
// is), a split whose piece would cross itself is refused before the object
// is deleted. Parcels of a polygon layer merge and split into their own
// layer while a layer of lines or figures is current, and are refused where
// they lie in two; polygons merge into a line layer nowhere.
TEST(ClipboardExchange, OutlinesThatAreNoneComeByNoRoad)
{
    exchange::Workspace ws;
    const XY bowTie = {{0, 0}, {40, 40}, {40, 0}, {0, 30}, {0, 0}};
    const XY square = {{100, 0}, {100, 40}, {140, 40}, {140, 0}, {100, 0}};
    const int foreign = ws.addLayer(QStringLiteral("foreign"), 5, {poly(5, {bowTie}), poly(5, {square}),
                                                                    poly(5, {square, bowTie})},
                                    {row("1", "", "Бант", ""), row("2", "", "Квадрат", ""), row("3", "", "Две", "")});
    const int target = ws.addLayer(QStringLiteral("target"), 5);
    const int roads = ws.addLayer(QStringLiteral("roads"), 3);
    const int texts = ws.addLayer(QStringLiteral("texts"), 8);
    const int other = ws.addLayer(QStringLiteral("other"), 5, {poly(5, {square})}, {row("1", "", "Ещё", "")});
    for (int l : {foreign, target, roads, texts, other})
        ws.core.Project().Layers[static_cast<size_t>(l)].Edited = true;

    ws.select(foreign, 0);
    ws.select(foreign, 1);
    ws.core.CopyObjectsToClipboard(ws.engine.view, ws.engine.selection);
    ws.core.PasteObjects(ws.engine.view, ws.engine.selection, target);
    ASSERT_EQ(ws.core.Project().Layers[target].Objects.size(), 1u);
    EXPECT_EQ(platform::fromCp1251(dbfText(ws, QStringLiteral("target"), 0, 2)), QStringLiteral("Квадрат"));
    std::vector<mapdata::Notice> said = ws.core.Notices().take();
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0].text, QStringLiteral("Объекты буфера обмена не вставлены:\nобъект 1: контур с самопересечением"));

    ws.engine.ClearSelection();
    ws.select(foreign, 2);
    ws.core.CopyObjectsToClipboard(ws.engine.view, ws.engine.selection);
    EXPECT_EQ(ws.core.SplitRefusal(target),
              QStringLiteral("Разъединение не выполнено: у части 2 объекта 1 получился бы контур с самопересечением."));

    // Where Объединение and Разъединение put the parcels.
    QString refusal;
    ws.engine.ClearSelection();
    ws.select(foreign, 1);
    ws.select(foreign, 2);
    EXPECT_EQ(ws.core.MergeLayer(target, ws.engine.selection, false, refusal), target);
    EXPECT_EQ(ws.core.MergeLayer(roads, ws.engine.selection, false, refusal), foreign);
    EXPECT_EQ(ws.core.MergeLayer(texts, ws.engine.selection, true, refusal), foreign);
    ws.select(other, 0);
    EXPECT_EQ(ws.core.MergeLayer(roads, ws.engine.selection, false, refusal), -1);
    EXPECT_TRUE(refusal.startsWith(QStringLiteral("Объединение не выполнено: выбранные полигоны лежат в разных слоях")))
        << refusal.toStdString();
    ws.core.Project().Layers[static_cast<size_t>(foreign)].Edited = false;
    ws.engine.ClearSelection();
    ws.select(foreign, 1);
    EXPECT_EQ(ws.core.MergeLayer(roads, ws.engine.selection, true, refusal), -1);
    EXPECT_TRUE(refusal.startsWith(QStringLiteral("Разъединение не выполнено: слой foreign"))) << refusal.toStdString();
    ws.core.CopyObjectsToClipboard(ws.engine.view, ws.engine.selection);
    EXPECT_EQ(ws.core.MergeRefusal(roads), QStringLiteral("Объединение не выполнено: в слой линий объединяются только "
                                                          "линии, а среди выбранных объектов есть полигоны."));
}

TEST(ClipboardExchange, ForeignTextOrUnwritableLayerChangesNothing)
{
    exchange::Workspace ws;
    const int parcels = ws.addLayer(QStringLiteral("parcels"), 5, {poly(5, {outer})}, {row("1", "", "A", "")});
    const int target = ws.addLayer(QStringLiteral("target"), 5);
    ws.select(parcels, 0);
    const QByteArray shpBefore = ws.file(QStringLiteral("target.Shp"));

    for (const QString &text : {QString(), QStringLiteral("Привет"), QStringLiteral("tolvane object\r\nObject=1")}) {
        ws.clipboard.setText(text);
        ws.core.PasteObjects(ws.engine.view, ws.engine.selection, target);
        ws.core.MergeObjects(ws.engine.view, ws.engine.selection, target);
        ws.core.SplitObjects(ws.engine.view, ws.engine.selection, target);
        EXPECT_TRUE(ws.core.Project().Layers[target].Objects.empty());
        ASSERT_EQ(ws.engine.selection.Entries.size(), 1u) << "the selection stays";
    }

    // A block pasted into a layer whose table is read-only: no object, the
    // files as they were, and an empty selection.
    ws.core.CopyObjectsToClipboard(ws.engine.view, ws.engine.selection);
    const QString dbf = ws.dir.file(QStringLiteral("target.Dbf"));
    QFile::setPermissions(dbf, QFileDevice::ReadOwner);
    ws.core.PasteObjects(ws.engine.view, ws.engine.selection, target);
    QFile::setPermissions(dbf, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_TRUE(ws.core.Project().Layers[target].Objects.empty());
    EXPECT_EQ(ws.file(QStringLiteral("target.Shp")), shpBefore);
    EXPECT_TRUE(ws.engine.selection.Entries.empty());

    // Selection entries past the tables and objects without parts are left
    // out of the block, their numbers left as gaps.
    ws.select(parcels, 5);
    ws.select(parcels, 0);
    ws.core.CopyObjectsToClipboard(ws.engine.view, ws.engine.selection);
    EXPECT_TRUE(ws.clipboard.text().contains(QStringLiteral("\r\nObject=2\r\n")));
    EXPECT_FALSE(ws.clipboard.text().contains(QStringLiteral("Object=1")));
}

// Objects pasted into a layer whose table cannot hold one of their values
// (a NAME longer than its field there) are not added: the table says why,
// naming the field, its width and what fits, and the other objects are
// pasted with their rows.
TEST(ClipboardExchange, AnObjectWhoseValueDoesNotFitIsNotPastedAndSaid)
{
    exchange::Workspace ws;
    const XY moved = {{200, 100}, {210, 100}, {210, 110}, {200, 110}, {200, 100}};
    const int parcels = ws.addLayer(QStringLiteral("parcels"), 5, {poly(5, {outer}), poly(5, {moved})},
                                    {row("1", "20240101", "Поле Иванова-Петренко", "12.50"),
                                     row("2", "20240101", "Луг", "1.00")});
    const std::vector<fixtures::DbfField> narrow = {
        {"ID", 'N', 10, 0}, {"DATEEDIT", 'D', 8, 0}, {"NAME", 'C', 12, 0}, {"AREA", 'F', 12, 2}};
    const int copies = ws.addLayer(QStringLiteral("copies"), 5, {}, {}, narrow);
    ws.select(parcels, 0);
    ws.engine.selection.Entries.push_back(ws.engine.selection.Entries.front());
    ws.engine.selection.Entries.back().Index = 1;
    ws.core.CopyObjectsToClipboard(ws.engine.view, ws.engine.selection);
    const QByteArray dbfBefore = ws.file(QStringLiteral("copies.Dbf"));
    ws.core.PasteObjects(ws.engine.view, ws.engine.selection, copies);

    const std::vector<mapdata::Notice> notices = ws.core.Notices().take();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].text.toStdString(),
              std::string("Не вставлено объектов - 1: таблица слоя не приняла их значения.\n"
                          "Значение \"Поле Иванова-Петренко\" не помещается в поле NAME (C 12): поле вмещает знаков - "
                          "12, в значении - 21; помещается \"Поле Иванова\""));
    // The second object alone, in the first record and row.
    ASSERT_EQ(ws.core.Project().Layers[copies].Objects.size(), 1u);
    EXPECT_EQ(platform::fromCp1251(fixtures::dbfValue(ws.file(QStringLiteral("copies.Dbf")), narrow, 0, 2).trimmed()),
              QStringLiteral("Луг"));
    EXPECT_EQ(be32(ws.file(QStringLiteral("copies.Shx")), 24) * 2, 108);
    EXPECT_NE(ws.file(QStringLiteral("copies.Dbf")), dbfBefore);
}

// A text label travels with its text: the block carries it on a "Text=" line
// after the type (a reader that knows none passes over it), and the pasted
// text object shows it, in its own case, where it was pasted without it as
// an empty, invisible object. A block of a program that writes no such line
// still pastes.
TEST(ClipboardExchange, ATextLabelPastesWithItsText)
{
    exchange::Workspace ws;
    fixtures::TextFields label;
    label.kind = okText;
    label.text = platform::toCp1251(QStringLiteral("кв. 006"));
    label.fontName = "Arial Cyr";
    label.box = {95, 195, 105, 205};
    const int labels = ws.addLayer(QStringLiteral("labels"), 8, {fixtures::textContent(label, {0}, {{100, 200}})},
                                   {row("1", "20240101", "Квартал", "0")});
    const int copies = ws.addLayer(QStringLiteral("copies"), 8);
    ws.select(labels, 0);
    ws.core.CopyObjectsToClipboard(ws.engine.view, ws.engine.selection);
    EXPECT_TRUE(ws.clipboard.text().startsWith(
        QStringLiteral("Tolvane Object\r\n\r\nObject=1\r\nType=4\r\nText=кв. 006\r\n"
                       "Style=12;0;0;0;1;108;255;16777215;2;65280;25;3;16711680;1;7;1;2;Arial Cyr\r\n"
                       "Parts=1\r\nPart=1\r\nPoints=1\r\n")))
        << ws.clipboard.text().toStdString();
    const QString block = ws.clipboard.text();
    for (const bool withText : {true, false}) {
        SCOPED_TRACE(withText ? "the block with the text" : "a block without a text line");
        ws.clipboard.setText(withText ? block : QString(block).remove(QStringLiteral("Text=кв. 006\r\n")));
        const int before = static_cast<int>(ws.core.Project().Layers[copies].Objects.size());
        ws.core.PasteObjects(ws.engine.view, ws.engine.selection, copies);
        ASSERT_EQ(ws.core.Project().Layers[copies].Objects.size(), size_t(before + 1));
        TShpObject pasted;
        ws.core.ReadObject(ws.engine.view, copies, before, pasted);
        EXPECT_EQ(pasted.ShapeType, okText);
        EXPECT_EQ(pasted.Text, withText ? QStringLiteral("кв. 006") : QString());
        // The row gets the copied values; the text is no field of it.
        EXPECT_EQ(platform::fromCp1251(dbfText(ws, QStringLiteral("copies"), before, 2)), QStringLiteral("Квартал"));
    }
}

// A copied text keeps its own style where it is pasted (the block's "Style="
// line), not that of the latest text of the layer; a block without the line
// (of another program) pastes in that latest style.
TEST(ClipboardExchange, ACopiedTextKeepsItsStyle)
{
    exchange::Workspace ws;
    fixtures::TextFields own;
    own.text = platform::toCp1251(QStringLiteral("Улица"));
    own.fontName = "Liberation Serif";
    own.fontSize = 20;
    own.fontStyle = 110;
    own.rotate = 30;
    own.textScale = 500;
    own.textColor = 0x00AA00;
    own.box = {95, 195, 105, 205};
    fixtures::TextFields latest = own;
    latest.text = platform::toCp1251(QStringLiteral("Другой"));
    latest.fontName = "Arial Cyr";
    latest.fontSize = 8;
    latest.fontStyle = 0;
    latest.rotate = 0;
    latest.textScale = 2000;
    latest.textColor = 0x0000FF;
    const int labels = ws.addLayer(QStringLiteral("labels"), 8,
                                   {fixtures::textContent(own, {0}, {{100, 200}}),
                                    fixtures::textContent(latest, {0}, {{300, 200}})},
                                   {row("1", "20240101", "", "0"), row("2", "20240101", "", "0")});
    ws.select(labels, 0);
    ws.core.CopyObjectsToClipboard(ws.engine.view, ws.engine.selection);
    const QString block = ws.clipboard.text();
    for (const bool withStyle : {false, true}) {
        SCOPED_TRACE(withStyle ? "the block with the style" : "a block without a style line");
        QString text = block;
        if (!withStyle)
            text.remove(QRegularExpression(QStringLiteral("Style=[^\r]*\r\n")));
        ws.clipboard.setText(text);
        const int before = static_cast<int>(ws.core.Project().Layers[labels].Objects.size());
        ws.core.PasteObjects(ws.engine.view, ws.engine.selection, labels);
        ASSERT_EQ(ws.core.Project().Layers[labels].Objects.size(), size_t(before + 1));
        TShpObject pasted;
        ws.core.ReadObject(ws.engine.view, labels, before, pasted);
        const TTextRecord &t = ws.core.Template();
        EXPECT_EQ(t.Kind, okText);
        EXPECT_EQ(t.Text, QStringLiteral("Улица"));
        const fixtures::TextFields &want = withStyle ? own : latest;
        EXPECT_EQ(t.FontName, QString::fromLatin1(want.fontName));
        EXPECT_EQ(t.FontSize, want.fontSize);
        EXPECT_EQ(t.FontStyle, want.fontStyle);
        EXPECT_EQ(t.Rotate, want.rotate);
        EXPECT_EQ(t.TextColor, want.textColor);
        if (withStyle)
            EXPECT_EQ(t.TextScale, 500);
    }
}

// A number another program wrote in the exponent form (-1E-11, 1e-6) goes
// through the block as the same number: split, pasted, merged, every road
// through the block writes and reads one form.
TEST(ClipboardExchange, NumbersInTheExponentFormSurviveTheBlock)
{
    exchange::Workspace ws;
    const std::vector<fixtures::DbfField> fields = {{"ID", 'N', 10, 0}, {"VAL", 'N', 19, 11}, {"SMALL", 'F', 19, 11}};
    auto valueRow = [](const char *id, const char *val, const char *small) {
        fixtures::DbfRow r;
        r.values = {QByteArray(id), QByteArray(val), QByteArray(small)};
        return r;
    };
    const XY apart = {{200, 100}, {200, 110}, {210, 110}, {210, 100}, {200, 100}};
    const int source = ws.addLayer(QStringLiteral("source"), 5, {poly(5, {outer, apart})},
                                   {valueRow("1", "-1E-11", "1e-6")}, fields);
    const int target = ws.addLayer(QStringLiteral("target"), 5, {}, {}, fields);
    ws.select(source, 0);
    ws.core.CopyObjectsToClipboard(ws.engine.view, ws.engine.selection);
    // In the block as plain decimals.
    EXPECT_FALSE(ws.clipboard.text().contains(QRegularExpression(QStringLiteral("\\d[eE][-+]?\\d"))))
        << ws.clipboard.text().toStdString();
    ws.core.SplitObjects(ws.engine.view, ws.engine.selection, target);
    ws.core.PasteObjects(ws.engine.view, ws.engine.selection, target);
    ws.engine.ClearSelection();
    ws.select(source, 0);
    ws.core.CopyObjectsToClipboard(ws.engine.view, ws.engine.selection);
    ws.core.MergeObjects(ws.engine.view, ws.engine.selection, target);
    ASSERT_EQ(ws.core.Project().Layers[target].Objects.size(), 4u);
    const QByteArray dbf = ws.file(QStringLiteral("target.Dbf"));
    for (int k = 0; k < 4; ++k) {
        EXPECT_DOUBLE_EQ(fixtures::dbfValue(dbf, fields, k, 1).trimmed().toDouble(), -1e-11) << k;
        EXPECT_DOUBLE_EQ(fixtures::dbfValue(dbf, fields, k, 2).trimmed().toDouble(), 1e-6) << k;
    }
    // Typed in the exponent form into a number field, a value is the same.
    ws.engine.ClearSelection();
    ws.clipboard.setText(QStringLiteral("Tolvane Object\r\n\r\nObject=1\r\nType=5\r\nParts=1\r\nPart=1\r\nPoints=4\r\n"
                                        "0;0\r\n0;1\r\n1;1\r\n1;0\r\nEndPart\r\nFields=2\r\nVAL=-2,5E-3\r\nSMALL=7e+2\r\n"
                                        "EndFields\r\nEndObject"));
    ws.core.PasteObjects(ws.engine.view, ws.engine.selection, target);
    const QByteArray after = ws.file(QStringLiteral("target.Dbf"));
    EXPECT_DOUBLE_EQ(fixtures::dbfValue(after, fields, 4, 1).trimmed().toDouble(), -0.0025);
    EXPECT_DOUBLE_EQ(fixtures::dbfValue(after, fields, 4, 2).trimmed().toDouble(), 700);
}

// A block from outside whose figures are not numbers, or cut inside its
// points, pastes the objects it gives whole and names the others with their
// lines: a corner read as another number ("54001O0" as 540010, "13002" cut
// from "1300236") lay thousands of kilometres off. Numbers in the
// interface's forms (a decimal comma, groups of digits) paste as written.
TEST(ClipboardExchange, AnObjectWhoseFiguresAreNoNumbersIsNotPastedAndSaid)
{
    exchange::Workspace ws;
    const int target = ws.addLayer(QStringLiteral("target"), 5);
    const auto object = [](int number, const char *points) {
        return QStringLiteral("\r\n\r\nObject=%1\r\nType=5\r\nParts=1\r\nPart=1\r\nPoints=4\r\n").arg(number)
            + QString::fromUtf8(points);
    };
    ws.clipboard.setText(QStringLiteral("Tolvane Object")
                         + object(1, "1300200,5;5400100\r\n1300240;5400100\r\n1 300 240;5 400 138,25\r\n1300200,5;5400100"
                                     "\r\nEndPart\r\nEndObject")
                         + object(2, "1300300;5400200\r\n1300340;54002O0\r\n1300340;5400238\r\n1300300;5400200"
                                     "\r\nEndPart\r\nEndObject")
                         + object(3, "1300400;5400300\r\n1300440;5400300\r\n1300440;54003"));
    ws.core.PasteObjects(ws.engine.view, ws.engine.selection, target);
    ASSERT_EQ(ws.core.Project().Layers[target].Objects.size(), 1u);
    TShpObject pasted;
    ws.core.ReadObject(ws.engine.view, target, 0, pasted);
    std::set<std::pair<double, double>> corners;
    for (const TShpPoint &p : pasted.Parts.front().Points)
        corners.insert({p.X, p.Y});
    EXPECT_EQ(corners, (std::set<std::pair<double, double>>{{1300200.5, 5400100}, {1300240, 5400100},
                                                            {1300240, 5400138.25}}));
    const std::vector<mapdata::Notice> notices = ws.core.Notices().take();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].text.toStdString(),
              std::string("Не вставлено объектов - 2: в буфере обмена их точки не читаются как числа.\n"
                          "объект 2, строка 21: 1300340;54002O0 - Y \"54002O0\" не является числом\n"
                          "объект 3, строка 34: 1300440;54003 - блок обрывается посреди точек объекта"));
}

// Another program's 24-digit reals and 64-bit identifiers: a copy, a merge
// and a split write every digit the table holds, not the 15 a figure shows.
TEST(ClipboardExchange, NumbersOfEveryDigitSurviveTheBlock)
{
    exchange::Workspace ws;
    const std::vector<fixtures::DbfField> fields = {{"ID", 'N', 10, 0}, {"BIG", 'N', 18, 0}, {"AREA", 'N', 24, 15}};
    fixtures::DbfRow r;
    r.values = {QByteArray("1"), QByteArray("9007199254740993"), QByteArray("12345678.123456779867411")};
    const XY apart = {{200, 100}, {200, 110}, {210, 110}, {210, 100}, {200, 100}};
    const int source = ws.addLayer(QStringLiteral("source"), 5, {poly(5, {outer, apart})}, {r}, fields);
    const int target = ws.addLayer(QStringLiteral("target"), 5, {}, {}, fields);
    ws.select(source, 0);
    ws.core.CopyObjectsToClipboard(ws.engine.view, ws.engine.selection);
    ws.core.SplitObjects(ws.engine.view, ws.engine.selection, target);
    ws.core.PasteObjects(ws.engine.view, ws.engine.selection, target);
    ws.core.MergeObjects(ws.engine.view, ws.engine.selection, target);
    ASSERT_EQ(ws.core.Project().Layers[target].Objects.size(), 4u);
    const QByteArray dbf = ws.file(QStringLiteral("target.Dbf"));
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(fixtures::dbfValue(dbf, fields, k, 1).trimmed(), QByteArray("9007199254740993")) << k;
        EXPECT_EQ(fixtures::dbfValue(dbf, fields, k, 2).trimmed(), QByteArray("12345678.123456779867411")) << k;
    }
}

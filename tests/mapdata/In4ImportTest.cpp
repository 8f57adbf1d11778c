// In4 files imported into a polygon layer made byte by byte.

#include "ExchangeFixtures.h"

#include "mapdata/In4Fields.h"
#include "platform/NumberFormat.h"
#include "platform/TextCodec.h"
#include "support/ScriptedAnswers.h"

#include <gtest/gtest.h>

namespace {

const std::vector<fixtures::DbfField> in4Fields = {
    {"ID", 'N', 10, 0}, {"DATEEDIT", 'D', 8, 0}, {"KN", 'C', 20, 0},
    {"NAME", 'C', 40, 0}, {"AREA", 'N', 12, 4}, {"KOD", 'N', 4, 0}, {"FILENAME", 'C', 120, 0}};

QString value(const exchange::Workspace &ws, int row, int field)
{
    return platform::fromCp1251(
        fixtures::dbfValue(ws.file(QStringLiteral("parcels.Dbf")), in4Fields, row, field).trimmed());
}

QByteArray in4Text(std::initializer_list<const char *> lines)
{
    QStringList l;
    for (const char *s : lines)
        l << QString::fromUtf8(s);
    return platform::toCp1251(l.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

const QByteArray twoParcels = in4Text({
    "BL,KN=\"48:02:001\",AREA=0.15,",
    "NAME=\"Иванов, Петров\"",
    "SR,KOD=3",
    "N=1,NP=\"1\",X=5400000.5,Y=1300000.25",
    "N=2,NP=\"2\",X=5400000.5,Y=1300010",
    "N=3,NP=\"3\",X=5400010,Y=1300010",
    "N=4,NP=\"4\",X=5400000.5,Y=1300000.25",
    "BL,KN=\"48:02:002\",NAME=\"Сидоров\"",
    "SR,KOD=4",
    "N=1,X=5400020,Y=1300020",
    "N=2,X=5400030,Y=1300020",
    "N=3,X=5400030,Y=1300030",
});

} // namespace

TEST(In4Import, TwoParcelsBecomeTwoPolygonsWithTheirAttributes)
{
    exchange::Workspace ws;
    const int layer = ws.addLayer(QStringLiteral("parcels"), 5, {}, {}, in4Fields);
    const QString file = ws.dir.write(QStringLiteral("plots.in4"), twoParcels);
    ws.core.ImportIn4(ws.engine.view, ws.engine.selection, layer, file);

    const TMapLayer &L = ws.core.Project().Layers[layer];
    ASSERT_EQ(L.Objects.size(), 2u);
    TShpObject first, second;
    ws.core.ReadObject(ws.engine.view, layer, 0, first);
    ws.core.ReadObject(ws.engine.view, layer, 1, second);
    // The file's X is the northing: it becomes the second coordinate. The
    // file lists the first parcel counter-clockwise: it is stored clockwise.
    EXPECT_EQ(exchange::partsOf(first), (std::vector<exchange::XY>{
                                            {{1300000.25, 5400000.5}, {1300010, 5400010}, {1300010, 5400000.5},
                                             {1300000.25, 5400000.5}}}));
    // An open ring is closed as every single-ring polygon committed.
    EXPECT_EQ(exchange::partsOf(second), (std::vector<exchange::XY>{
                                             {{1300020, 5400020}, {1300020, 5400030}, {1300030, 5400030},
                                              {1300020, 5400020}}}));

    EXPECT_EQ(value(ws, 0, 0), QStringLiteral("1"));
    EXPECT_EQ(value(ws, 0, 1), QStringLiteral("20240315"));
    EXPECT_EQ(value(ws, 0, 2), QStringLiteral("48:02:001"));
    EXPECT_EQ(value(ws, 0, 3), QStringLiteral("Иванов, Петров"));   // the quoted comma kept
    EXPECT_EQ(value(ws, 0, 4).toDouble(), 0.15);
    EXPECT_EQ(value(ws, 0, 5), QStringLiteral("3"));
    EXPECT_EQ(value(ws, 0, 6), file);
    EXPECT_EQ(value(ws, 1, 0), QStringLiteral("2"));
    EXPECT_EQ(value(ws, 1, 2), QStringLiteral("48:02:002"));
    EXPECT_EQ(value(ws, 1, 3), QStringLiteral("Сидоров"));
    EXPECT_EQ(value(ws, 1, 4), QString());
    EXPECT_EQ(value(ws, 1, 5), QStringLiteral("4"));

    // The last parcel is selected.
    ASSERT_EQ(ws.engine.selection.Entries.size(), 1u);
    EXPECT_EQ(ws.engine.selection.Entries[0].Index, 1);
    EXPECT_FALSE(ws.core.NewObject().Drawing);

    // The parcels of the file are undone and redone together.
    ws.core.UndoCommand();
    EXPECT_TRUE(L.Objects[0].Deleted && L.Objects[1].Deleted);
    ws.core.RedoCommand();
    EXPECT_FALSE(L.Objects[0].Deleted || L.Objects[1].Deleted);
}

TEST(In4Import, FilesChosenAndFilesRefused)
{
    exchange::Workspace ws;
    const int layer = ws.addLayer(QStringLiteral("parcels"), 5, {}, {}, in4Fields);
    const QString upper = ws.dir.write(QStringLiteral("PLOTS.IN4"), twoParcels);
    const QString shp = ws.dir.write(QStringLiteral("other.shp"), twoParcels);   // not an In4 name: ignored
    {
        // The core asks nobody: the window chose the files.
        testsupport::ScriptedAnswers answers;
        ws.core.ImportLayers(ws.engine.view, ws.engine.selection, layer, {upper});
        EXPECT_TRUE(answers.fileRequests().empty());
    }
    EXPECT_EQ(ws.core.Project().Layers[layer].Objects.size(), 2u);
    ws.core.ImportLayers(ws.engine.view, ws.engine.selection, layer, {shp});
    ws.core.ImportLayers(ws.engine.view, ws.engine.selection, layer, {});
    ws.core.ImportIn4(ws.engine.view, ws.engine.selection, layer, ws.dir.file(QStringLiteral("missing.in4")));
    EXPECT_EQ(ws.core.Project().Layers[layer].Objects.size(), 2u);

    // A coordinate that is no number: the conversion error reaches the
    // caller, and no parcel of the file is stored.
    const QByteArray shpBefore = ws.file(QStringLiteral("parcels.Shp"));
    const QString bad = ws.dir.write(QStringLiteral("bad.in4"),
                                     in4Text({"SR,KOD=1", "N=1,X=1,Y=1", "N=2,X=2,Y=2", "BL,KN=2", "SR,KOD=2", "N=1,X=.,Y=5"}));
    EXPECT_THROW(ws.core.ImportIn4(ws.engine.view, ws.engine.selection, layer, bad), platform::ConvertError);
    EXPECT_EQ(ws.file(QStringLiteral("parcels.Shp")), shpBefore);
    EXPECT_EQ(ws.core.Project().Layers[layer].Objects.size(), 2u);
}

// A parcel whose boundary is no outline (two points swapped: a ring crossing
// itself, or a bow-tie of no area; three points on one line) is left out,
// named by its place in the file and its number, in one word for the file;
// the others are imported.
TEST(In4Import, ParcelsWhoseBoundaryIsNoOutlineAreNamedAndLeftOut)
{
    exchange::Workspace ws;
    const int layer = ws.addLayer(QStringLiteral("parcels"), 5, {}, {}, in4Fields);
    const QString file = ws.dir.write(QStringLiteral("swapped.in4"), in4Text({
        "BL,KN=48:001:0100", "SR,KOD=1",
        "N=1,X=6091500,Y=2315400", "N=2,X=6091500,Y=2315440", "N=3,X=6091540,Y=2315440", "N=4,X=6091540,Y=2315400",
        "BL,KN=48:001:0101", "SR,KOD=2",
        "N=1,X=6091500,Y=2315460", "N=2,X=6091520,Y=2315480", "N=3,X=6091540,Y=2315500",
        "BL,KN=48:001:0102", "SR,KOD=3",
        "N=1,X=6091500,Y=2315520", "N=2,X=6091540,Y=2315560", "N=3,X=6091500,Y=2315560", "N=4,X=6091540,Y=2315520",
        "BL,NAME=\"без номера\"", "SR,KOD=4",
        "N=1,X=6091500,Y=2315580", "N=2,X=6091540,Y=2315620", "N=3,X=6091500,Y=2315620", "N=4,X=6091530,Y=2315580",
    }));
    ws.core.ImportIn4(ws.engine.view, ws.engine.selection, layer, file);
    const TMapLayer &L = ws.core.Project().Layers[layer];
    ASSERT_EQ(L.Objects.size(), 1u);
    EXPECT_EQ(value(ws, 0, 2), QStringLiteral("48:001:0100"));
    const std::vector<mapdata::Notice> said = ws.core.Notices().take();
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0].kind, mapdata::Notice::Error);
    EXPECT_EQ(said[0].text, QStringLiteral("Участки файла In4 ") + file + QStringLiteral(" не импортированы:\n"
              "участок 2 (KN 48:001:0101): контур без площади (его вершины на одной прямой)\n"
              "участок 3 (KN 48:001:0102): контур без площади (его вершины на одной прямой)\n"
              "участок 4: контур с самопересечением"));
    // The file's parcels that were imported are one step of Отменить.
    ws.core.UndoCommand();
    EXPECT_TRUE(L.Objects[0].Deleted);
}

// A file cut inside the last point line ("X=5400030", no Y, no line end): the
// parcel of that line is not imported (its point would stand at Y = 0,
// thousands of kilometres off, and its boundary is not known), the damaged
// line is said, and the parcels before it are imported. A point line
// without X likewise.
TEST(In4Import, AFileCutInsideItsLastPointLineSaysTheLineAndLeavesItsParcelOut)
{
    struct Case {
        const char *what;
        QByteArray tail;
        const char *said;
    } cases[] = {
        {"cut after X", "N=3,X=5400030", "строка 12: N=3,X=5400030"},
        {"cut after the comma", "N=3,X=5400030,", "строка 12: N=3,X=5400030,"},
        {"no X", "N=3,Y=1300030", "строка 12: N=3,Y=1300030"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        exchange::Workspace ws;
        const int layer = ws.addLayer(QStringLiteral("parcels"), 5, {}, {}, in4Fields);
        QByteArray bytes = twoParcels;
        bytes.chop(int(qstrlen("N=3,X=5400030,Y=1300030\r\n")));
        ASSERT_TRUE(bytes.endsWith("Y=1300020\r\n"));
        const QString file = ws.dir.write(QStringLiteral("cut.in4"), bytes + c.tail);
        ws.core.ImportIn4(ws.engine.view, ws.engine.selection, layer, file);
        const TMapLayer &L = ws.core.Project().Layers[layer];
        ASSERT_EQ(L.Objects.size(), 1u);
        EXPECT_EQ(value(ws, 0, 2), QStringLiteral("48:02:001"));
        TShpObject first;
        ws.core.ReadObject(ws.engine.view, layer, 0, first);
        for (const TShpPoint &p : first.Parts.front().Points)
            EXPECT_GT(p.Y, 5e6);
        const std::vector<mapdata::Notice> notices = ws.core.Notices().take();
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_EQ(notices[0].kind, mapdata::Notice::Error);
        EXPECT_TRUE(notices[0].text.startsWith(QStringLiteral("Файл In4 ") + file + QStringLiteral(" повреждён")))
            << notices[0].text.toStdString();
        EXPECT_TRUE(notices[0].text.endsWith(QStringLiteral("\n") + QString::fromUtf8(c.said)))
            << notices[0].text.toStdString();
    }
}

// Dates and logical values of an exchange file are stored as they are
// written, in every form typed ones are; a text that is none is refused
// with a word naming the field and what it takes, the field left blank and
// the parcel imported.
TEST(In4Import, DatesAndLogicalValuesAreStoredAsWrittenOrRefusedWithAWord)
{
    const std::vector<fixtures::DbfField> fields = {
        {"ID", 'N', 10, 0}, {"DATEREG", 'D', 8, 0}, {"PAID", 'L', 1, 0}, {"NAME", 'C', 40, 0}};
    exchange::Workspace ws;
    const int layer = ws.addLayer(QStringLiteral("parcels"), 5, {}, {}, fields);
    const QString file = ws.dir.write(QStringLiteral("plots.in4"),
                                      in4Text({"BL,NAME=\"a\",DATEREG=\"01.06.2022\",PAID=\"да\"", "SR,KOD=1",
                                           "N=1,X=5400000,Y=1300000", "N=2,X=5400000,Y=1300010",
                                           "N=3,X=5400010,Y=1300010",
                                           "BL,NAME=\"b\",DATEREG=\"2022-12-30\",PAID=\"n\"", "SR,KOD=1",
                                           "N=1,X=5400020,Y=1300020", "N=2,X=5400030,Y=1300020",
                                           "N=3,X=5400030,Y=1300030",
                                           "BL,NAME=\"c\",DATEREG=\"31.02.2022\",PAID=\"может\"", "SR,KOD=1",
                                           "N=1,X=5400040,Y=1300040", "N=2,X=5400050,Y=1300040",
                                           "N=3,X=5400050,Y=1300050"}));
    ws.core.ImportIn4(ws.engine.view, ws.engine.selection, layer, file);
    ASSERT_EQ(ws.core.Project().Layers[layer].Objects.size(), 3u);
    const auto at = [&](int row, int field) {
        return platform::fromCp1251(
            fixtures::dbfValue(ws.file(QStringLiteral("parcels.Dbf")), fields, row, field).trimmed());
    };
    EXPECT_EQ(at(0, 1), QStringLiteral("20220601"));
    EXPECT_EQ(at(0, 2), QStringLiteral("T"));
    EXPECT_EQ(at(1, 1), QStringLiteral("20221230"));
    EXPECT_EQ(at(1, 2), QStringLiteral("F"));
    EXPECT_EQ(at(2, 1), QString());
    EXPECT_EQ(at(2, 2), QString());
    EXPECT_EQ(at(2, 3), QStringLiteral("c"));
    QStringList said;
    for (const auto &n : ws.core.Notices().take())
        said << n.text;
    const QString text = said.join(u'\n');
    EXPECT_TRUE(text.contains(QStringLiteral("\"31.02.2022\" в поле DATEREG"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\"может\" в поле PAID"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("допустимо"))) << text.toStdString();
}

// The fields an import needs of a table: a key that names no field gets one,
// a number field when every value is a plain number (a leading zero keeps a
// text, as cadastral numbers and codes want), a text field wide enough for
// more than the values met; a key too long is cut to the ten letters of a
// field name, one that can be none is said. The file's name, which the
// reader gives every parcel, gets no field of its own.
TEST(In4Fields, KeysThatNameNoFieldGetFieldsOfTheirOwn)
{
    using platform::db::FieldType;
    in4::Parcel a, b;
    a.Values = {{QStringLiteral("FileName"), QStringLiteral("/tmp/plots.in4")},
                {QStringLiteral("BL"), QString()},
                {QStringLiteral("KN"), QStringLiteral("4810136300:02:001:0101")},
                {QStringLiteral("AREA"), QStringLiteral("0,1520")},
                {QStringLiteral("KOD"), QStringLiteral("12")},
                {QStringLiteral("NOMER"), QStringLiteral("0101")},
                {QStringLiteral("DELTA"), QStringLiteral("-3,5")},
                {QStringLiteral("PURPOSE_OF_USE"), QStringLiteral("ведення садівництва")},
                {QStringLiteral("Name"), QStringLiteral("Иванов")},
                {QStringLiteral("N-2"), QStringLiteral("x")}};
    b.Values = {{QStringLiteral("AREA"), QStringLiteral("12,25")}, {QStringLiteral("KOD"), QStringLiteral("7")}};
    const platform::db::FieldDefs table{{QStringLiteral("ID"), FieldType::Integer, 9, 0},
                                        {QStringLiteral("NAME"), FieldType::String, 100, 0},
                                        {QStringLiteral("DATEEDIT"), FieldType::Date, 8, 0}};
    const in4::FieldPlan plan =
        in4::planFields({a, b}, table, platform::db::dbf::TextEncoding::Windows1251);
    const platform::db::FieldDefs expected{
        {QStringLiteral("KN"), FieldType::String, 100, 0},
        {QStringLiteral("AREA"), FieldType::Float, 15, 4},
        {QStringLiteral("KOD"), FieldType::Largeint, 15, 0},
        {QStringLiteral("NOMER"), FieldType::String, 100, 0},
        {QStringLiteral("DELTA"), FieldType::Float, 15, 1},
        {QStringLiteral("PURPOSE_OF"), FieldType::String, 100, 0},
    };
    EXPECT_EQ(plan.added, expected);
    EXPECT_EQ(plan.renamed, (std::map<QString, QString>{{QStringLiteral("PURPOSE_OF_USE"), QStringLiteral("PURPOSE_OF")}}));
    EXPECT_EQ(plan.unkept, QStringList{QStringLiteral("«N-2»: такого имени поля не бывает")});

    std::vector<in4::Parcel> parcels{a};
    in4::renameKeys(parcels, plan.renamed);
    EXPECT_EQ(parcels[0].Values[7].Key, QStringLiteral("PURPOSE_OF"));
    EXPECT_EQ(parcels[0].Values[8].Key, QStringLiteral("Name"));
}

// An In4 file imported into a layer made from the polygon template (ID,
// NAME, DATEEDIT) keeps every attribute of the file: the fields it lacks
// are added and said, and filled; a value longer than a field the table
// has is left out with a word and the parcel imported. A layer that cannot
// take parcels is said and nothing is written.
TEST(In4Import, TheFilesAttributesAreKeptInATableWithoutTheirFields)
{
    const std::vector<fixtures::DbfField> polygonFields = {{"ID", 'N', 9, 0}, {"NAME", 'C', 10, 0}, {"DATEEDIT", 'D', 8, 0}};
    exchange::Workspace ws;
    const int layer = ws.addLayer(QStringLiteral("parcels"), 5, {}, {}, polygonFields);
    const QString file = ws.dir.write(QStringLiteral("plots.in4"), twoParcels);
    ws.core.ImportIn4(ws.engine.view, ws.engine.selection, layer, file);
    ASSERT_EQ(ws.core.Project().Layers[layer].Objects.size(), 2u);

    const std::vector<fixtures::DbfField> grown = {{"ID", 'N', 9, 0},       {"NAME", 'C', 10, 0},
                                                   {"DATEEDIT", 'D', 8, 0}, {"KN", 'C', 100, 0},
                                                   {"AREA", 'N', 15, 2},    {"KOD", 'N', 15, 0}};
    const QByteArray dbf = ws.file(QStringLiteral("parcels.Dbf"));
    auto at = [&](int row, int field) {
        return platform::fromCp1251(fixtures::dbfValue(dbf, grown, row, field).trimmed());
    };
    EXPECT_EQ(at(0, 3), QStringLiteral("48:02:001"));
    EXPECT_EQ(at(0, 4), QStringLiteral("0.15"));
    EXPECT_EQ(at(0, 5), QStringLiteral("3"));
    EXPECT_EQ(at(1, 3), QStringLiteral("48:02:002"));
    EXPECT_EQ(at(1, 5), QStringLiteral("4"));
    // "Иванов, Петров" is longer than NAME (C 10): left out, said.
    EXPECT_EQ(at(0, 1), QString());
    EXPECT_EQ(at(1, 1), QStringLiteral("Сидоров"));
    const std::vector<mapdata::Notice> notices = ws.core.Notices().take();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].kind, mapdata::Notice::Warning);
    EXPECT_TRUE(notices[0].text.startsWith(QStringLiteral("В таблицу слоя «parcels» добавлены поля для атрибутов файла "
                                                          "In4 ") +
                                           file + QStringLiteral(": KN (C 100), AREA (N 15.2), KOD (N 15).\nНе "
                                                                 "сохранены атрибуты файла In4 ")))
        << notices[0].text.toStdString();
    EXPECT_TRUE(notices[0].text.contains(QStringLiteral("участок 1: Значение \"Иванов, Петров\" не помещается в поле NAME")))
        << notices[0].text.toStdString();

    // A standard layer of the cadastral system (no files), and a line layer.
    TMapLayer &exchangeLayer = ws.core.Project().Layers.emplace_back();
    exchangeLayer.Name = QStringLiteral("обменные файлы");
    exchangeLayer.FileName = QStringLiteral("VykIn4.Shp");
    exchangeLayer.MapType = 17;
    exchangeLayer.ObjType = 3;
    const int lines = ws.addLayer(QStringLiteral("lines"), 3, {}, {}, polygonFields);
    const int standard = static_cast<int>(ws.core.Project().Layers.size()) - 2;
    for (const int target : {standard, lines}) {
        SCOPED_TRACE(target);
        const QByteArray before = ws.file(QStringLiteral("lines.Dbf"));
        ws.core.ImportLayers(ws.engine.view, ws.engine.selection, target, {file});
        EXPECT_TRUE(ws.core.Project().Layers[static_cast<size_t>(target)].Objects.empty());
        EXPECT_EQ(ws.file(QStringLiteral("lines.Dbf")), before);
        const std::vector<mapdata::Notice> said = ws.core.Notices().take();
        ASSERT_EQ(said.size(), 1u);
        EXPECT_EQ(said[0].kind, mapdata::Notice::Error);
        EXPECT_EQ(said[0].text, ws.core.In4ImportFault(target));
    }
    EXPECT_TRUE(ws.core.In4ImportFault(standard).contains(QStringLiteral("полигоны (формат In4)")));
    EXPECT_TRUE(ws.core.In4ImportFault(lines).contains(QStringLiteral("не слой полигонов")));
}

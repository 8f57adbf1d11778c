// The search commands of the map window and the search window on the map
// window's own layers: "Найти..." for the layer kinds it serves, the quick
// search, a request that selects and centres an object through the window's
// locating.

#include "CommandFixtures.h"

#include "dialogs/FFind.h"
#include "platform/db/Query.h"
#include "platform/ui/FormClass.h"

#include <QLabel>
#include <QStatusBar>

#include <functional>

using namespace cmdtest;

namespace {

class SearchCommands : public CommandTest {};

TEST_F(SearchCommands, FindOpensForItsLayerKindsAndRequestsSelect)
{
    const int lines = addLayer(QStringLiteral("lines"), twoLines(), 2,
                               namedTable({QByteArray("first"), QByteArray("second")}));
    layer(lines).FieldNameObject = QStringLiteral("NAME");
    testsupport::ScriptedAnswers answers;
    int shown = 0;
    maptest::dialog(answers, [&](QDialog &d) {
        ++shown;
        auto *find = dynamic_cast<TFindTolvane *>(&d);
        EXPECT_NE(find, nullptr);
        if (find) {
            find->PrepareToShow();
            EXPECT_EQ(find->FLayerIndex, lines);
            EXPECT_EQ(find->MapQuery->recordCount(), 2);
        }
        return int(platform::mrCancel);
    });
    w().N35->trigger();
    EXPECT_EQ(shown, 1);
    // A cadastral layer kind is not searched.
    layer(lines).MapType = 2;
    w().N35->trigger();
    EXPECT_EQ(shown, 1);
    layer(lines).MapType = 0;

    forgetViews();
    const dialogs::RequestReply reply =
        FindTolvane(w().MapHost())->HandleRequestText(QStringLiteral("layer=lines,field=NAME,value=SECOND"));
    EXPECT_FALSE(reply.refused) << reply.text.toStdString();
    ASSERT_EQ(map().Selection().Entries.size(), 1u);
    EXPECT_EQ(map().Selection().Entries[0].Layer, lines);
    EXPECT_EQ(map().Selection().Entries[0].Index, 1);
    EXPECT_TRUE(redrawn());
    const TSelObject &e = map().Selection().Entries[0];
    EXPECT_DOUBLE_EQ(map().View().CenterX, e.XMin + (e.XMax - e.XMin) / 2);
    EXPECT_EQ(platform::statusPanels(w().MapStatusBar)[5]->text(), QString::fromUtf8("Найдено объектов - 1"));

}

// Damaged files of a searched layer: a table whose header ends before its
// field descriptions (the ".dbf" of two rows: header length at 8, 97 bytes
// with the descriptions of "ID" and "NAME") is refused in the map's words;
// the objects of a layer file the map cannot show are counted with why.
TEST_F(SearchCommands, RequestsOnDamagedLayerFilesSayWhatTheMapSays)
{
    struct Case {
        const char *name;
        const char *file;
        std::function<void(QByteArray &)> damage;
        const char *request;
        bool refused;
        const char *text;   // %1: the work folder
    };
    const char *sql = "select * from \"lines.dbf\"";
    const char *field = "layer=lines,field=NAME,value=SECOND";
    const Case cases[] = {
        {"sound", "lines.dbf", [](QByteArray &) {}, sql, false, "Найдено объектов - 2"},
        {"a table header that holds no field", "lines.dbf", [](QByteArray &b) { putLE16(b, 8, 33); }, sql, true,
         "Таблица слоя lines.Shp повреждена: длина заголовка - 33 байт, по описаниям полей - 97 байт. "
         "Поиск по таблице невозможен !"},
        {"a table header that holds the first field", "lines.dbf", [](QByteArray &b) { putLE16(b, 8, 65); }, field,
         true,
         "Таблица слоя lines.Shp повреждена: длина заголовка - 65 байт, по описаниям полей - 97 байт. "
         "Поиск по таблице невозможен !"},
        // The row length (at 10) of 65,535 bytes for rows of 21: no row of
        // the file is read where it lies.
        {"a table whose rows are said to be 65535 bytes long", "lines.dbf",
         [](QByteArray &b) { putLE16(b, 10, 65535); }, sql, true,
         "Таблица слоя lines.Shp повреждена: длина строки - 65535 байт, по описаниям полей - 21 байт. "
         "Поиск по таблице невозможен !"},
        // A header of 33 bytes without a field description, and two rows of
        // the deletion mark alone.
        {"a table of no fields", "lines.dbf",
         [](QByteArray &b) {
             b = QByteArray("\x03\x7C\x01\x01\x02\x00\x00\x00\x21\x00\x01\x00", 12) + QByteArray(20, '\0') +
                 QByteArray("\x0D  \x1A", 4);
         },
         sql, true, "Таблица слоя lines.Shp повреждена: в ней нет ни одного поля. Поиск по таблице невозможен !"},
        // Record 1 (its content from byte 108) claims 268,435,456 points at 148.
        {"a record that claims more points than it holds", "lines.shp",
         [](QByteArray &b) { putLE32(b, 148, 268435456); }, sql, false,
         "Найдено объектов - 2, из них не показаны на карте - 1. Файл %1/lines.shp: запись 1: число точек "
         "268435456 не помещается в записи, объект не показан"},
        // Index entry 2 (at 108) names record 1's place (word 50).
        {"an index entry into another record", "lines.shx", [](QByteArray &b) { putBE32(b, 108, 50); }, sql,
         false,
         "Найдено объектов - 2, из них не показаны на карте - 1. Файл %1/lines.shx: запись 2: указывает не на "
         "запись слоя, объект не показан"},
        {"a layer file cut to 50 bytes", "lines.shp", [](QByteArray &b) { b = b.left(50); }, sql, false,
         "Найдено объектов - 2, из них не показаны на карте - 2. Файл %1/lines.shp: файл короче заголовка слоя "
         "(50 байт)"},
        {"an empty layer file", "lines.shp", [](QByteArray &b) { b.clear(); }, field, false,
         "Найдено объектов - 1, из них не показаны на карте - 1. Файл %1/lines.shp: файл пуст"},
        {"a layer file of type 99", "lines.shp", [](QByteArray &b) { putLE32(b, 32, 99); }, sql, false,
         "Найдено объектов - 2, из них не показаны на карте - 2. Файл %1/lines.shp: неизвестный тип объектов в "
         "заголовке (99)"},
        // An address: "NAME" serves as the layer's street field.
        {"an address on a layer file cut to 50 bytes", "lines.shp", [](QByteArray &b) { b = b.left(50); }, "second",
         false,
         "Найдено объектов - 1, из них не показаны на карте - 1. Файл %1/lines.shp: файл короче заголовка слоя "
         "(50 байт)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case on a project of its own.
        map().Store().Project().Layers.clear();
        writeLayer(work_, QStringLiteral("lines"), twoLines(), 2);
        writeFile(QDir(work_).filePath(QStringLiteral("lines.dbf")),
                  namedTable({QByteArray("first"), QByteArray("second")}));
        const QString file = QDir(work_).filePath(QString::fromLatin1(c.file));
        QByteArray bytes = readFile(file);
        c.damage(bytes);
        writeFile(file, bytes);
        testsupport::ScriptedAnswers answers;
        for (int k = 0; k < 3; ++k)
            answers.reply(platform::mrOk);
        const int lines = openLayer(QStringLiteral("lines.shp"));
        layer(lines).FieldNameStreet = QStringLiteral("NAME");
        w().RebuildLayerList(false);
        makeCurrent(lines);

        const dialogs::RequestReply reply =
            FindTolvane(w().MapHost())->HandleRequestText(QString::fromUtf8(c.request));
        const QString expected = QString::fromUtf8(c.text).replace(
            QStringLiteral("%1"), QDir::toNativeSeparators(QDir(work_).absolutePath()));
        EXPECT_EQ(reply.refused, c.refused);
        EXPECT_EQ(reply.text, expected);
        EXPECT_EQ(platform::statusPanels(w().MapStatusBar)[5]->text(), expected);
        // The narrow panel's hint holds the whole text.
        EXPECT_EQ(platform::statusPanels(w().MapStatusBar)[5]->toolTip(), expected);
        FindTolvane(w().MapHost())->CloseQuery();
    }
}

TEST_F(SearchCommands, QuickSearchOpensModally)
{
    testsupport::ScriptedAnswers answers;
    bool asked = false;
    maptest::dialog(answers, [&](QDialog &d) {
        asked = dynamic_cast<TFirstFind *>(&d) != nullptr;
        return int(platform::mrCancel);
    });
    w().N121->trigger();
    EXPECT_TRUE(asked);
    // "Продолжить поиск" without a result does nothing.
    w().N57->trigger();
    EXPECT_TRUE(map().Selection().Entries.empty());
}

} // namespace

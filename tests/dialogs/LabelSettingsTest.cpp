// The label dialogs' settings without windows: the defaults of "Добавить
// обозначения" in "VYK.INI" (Windows-1251, other keys kept), the button codes,
// a label entry through the controls and the field lists.

#include "dialogs/LabelSettings.h"

#include "db/DbTestSupport.h"
#include "mapengine/MapControlCore.h"
#include "platform/IniFile.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

using dialogs::labels::LabelSettings;
using namespace dialogs::labels;

namespace {

// "VYK.INI" as another program left it: a section of its own, then the label
// section holding an alignment of 1, a position of 7 and a key nobody reads.
// "[Tolvane обозначения]", "Выравнивание=1", "Позиция текста=7" in Windows-1251.
QByteArray vykIni()
{
    return QByteArray("[Other]\r\nKey=value\r\n"
                      "[Tolvane \xEE\xE1\xEE\xE7\xED\xE0\xF7\xE5\xED\xE8\xFF]\r\n"
                      "\xC2\xFB\xF0\xE0\xE2\xED\xE8\xE2\xE0\xED\xE8\xE5=1\r\n"
                      "\xCF\xEE\xE7\xE8\xF6\xE8\xFF \xF2\xE5\xEA\xF1\xF2\xE0=7\r\n"
                      "Unrelated=x\r\n");
}

} // namespace

TEST(LabelSettings, FirstRunDefaults)
{
    // The folder starts without VYK.INI, so every value checked below is a built-in default.
    testsupport::TempFolder dir;
    const platform::IniFile ini(iniFileName(dir.path()));
    const LabelSettings s = readNewLabelDefaults(ini);
    EXPECT_EQ(s.fontName, QStringLiteral("Arial Cyr"));
    EXPECT_EQ(s.fontSize, QStringLiteral("12"));
    EXPECT_EQ(s.fontColor, QStringLiteral("0"));
    EXPECT_EQ(s.fontScale, QStringLiteral("2000"));
    EXPECT_EQ(s.fontRotate, QStringLiteral("0"));
    EXPECT_EQ(s.brushColor, QStringLiteral("16777215"));
    EXPECT_EQ(s.brushStyle, 1);
    EXPECT_EQ(s.rounding, QStringLiteral("3"));
    EXPECT_EQ(s.format, QStringLiteral("000"));
    EXPECT_EQ(s.shiftX, QStringLiteral("0"));
    EXPECT_EQ(s.shiftY, QStringLiteral("0"));
    EXPECT_EQ(s.alignment, 0);
    EXPECT_EQ(s.position, 0);
    EXPECT_FALSE(s.bold || s.italic || s.underline);
    EXPECT_TRUE(s.fieldName.isEmpty());
    // Reading the defaults from a file that does not exist must not create it.
    EXPECT_FALSE(QFile::exists(iniFileName(dir.path())));
}

TEST(LabelSettings, IniRoundTripKeepsOtherKeysAndWritesTheKeysByteExact)
{
    testsupport::TempFolder dir;
    // The test writes the bytes itself, so the checks below can compare exact byte sequences, CRLF
    // line ends included.
    const QString path = dir.write(QStringLiteral("VYK.INI"), vykIni());
    LabelSettings s;
    {
        const platform::IniFile ini(path);
        s = readNewLabelDefaults(ini);
    }
    // Alignment and position come from the file; fontName has no key there, so its default still
    // applies.
    EXPECT_EQ(s.alignment, 1);
    EXPECT_EQ(s.position, 7);
    EXPECT_EQ(s.fontName, QStringLiteral("Arial Cyr"));

    s.fontName = QStringLiteral("Times New Roman Cyr");
    s.bold = true;
    s.brushStyle = 6;
    s.shiftX = QStringLiteral("5");
    s.shiftY = QStringLiteral("-3");
    s.format = QStringLiteral("0.00");
    {
        platform::IniFile ini(path);
        ASSERT_TRUE(writeNewLabelDefaults(ini, s));
    }
    const QByteArray bytes = dir.read(QStringLiteral("VYK.INI"));
    // Unrelated section and key kept where they were.
    EXPECT_TRUE(bytes.startsWith("[Other]\r\nKey=value\r\n[Tolvane \xEE\xE1\xEE\xE7\xED\xE0\xF7\xE5\xED\xE8\xFF]\r\n"
                                 "\xC2\xFB\xF0\xE0\xE2\xED\xE8\xE2\xE0\xED\xE8\xE5=1\r\n"));
    EXPECT_TRUE(bytes.contains("Unrelated=x\r\n"));
    // "Смещение Х" with a Cyrillic Х (0xD5), "Смещение Y" with a Latin Y.
    EXPECT_TRUE(bytes.contains("\r\n\xD1\xEC\xE5\xF9\xE5\xED\xE8\xE5 \xD5=5\r\n"));
    EXPECT_TRUE(bytes.contains("\r\n\xD1\xEC\xE5\xF9\xE5\xED\xE8\xE5 Y=-3\r\n"));
    // "Двойной текст=1", "Стиль фона=6".
    EXPECT_TRUE(bytes.contains("\r\n\xC4\xE2\xEE\xE9\xED\xEE\xE9 \xF2\xE5\xEA\xF1\xF2=1\r\n"));
    EXPECT_TRUE(bytes.contains("\r\n\xD1\xF2\xE8\xEB\xFC \xF4\xEE\xED\xE0=6\r\n"));
    // The shared first word of the two shift keys appears exactly twice, so writing added no
    // second copy of either key.
    EXPECT_EQ(bytes.count("\xD1\xEC\xE5\xF9\xE5\xED\xE8\xE5"), 2);

    const platform::IniFile again(path);
    EXPECT_EQ(again.readString(u"Other", u"Key", QString()), QStringLiteral("value"));
    // Reading the rewritten file gives back settings equal to the ones written, so every field
    // survives the round trip.
    EXPECT_EQ(readNewLabelDefaults(again), s);
}

TEST(LabelSettings, IniThatCannotBeWrittenIsReported)
{
    testsupport::TempFolder dir;
    // The ini's name is a folder: nothing can replace it.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("VYK.INI")));
    platform::IniFile ini(iniFileName(dir.path()));
    // A write that cannot replace the file is reported as false rather than ignored.
    EXPECT_FALSE(writeNewLabelDefaults(ini, LabelSettings()));
}

TEST(LabelSettings, DownCodeTakesTheHighestButtonDown)
{
    struct Case {
        std::vector<int> down;
        int none;
        int code;
    };
    // Each case lists the buttons that are down, the code for none, and the expected code. With
    // nothing down the result is none (0 or 6). Button 0 down gives 0, not the none value 5. With
    // 2, 8 and 4 down the result is 8: the highest index wins, not the last one listed.
    const Case cases[] = {
        {{}, 0, 0}, {{}, 6, 6}, {{1}, 0, 1}, {{0}, 5, 0}, {{1, 5}, 0, 5}, {{0, 3}, 0, 3}, {{2, 8, 4}, 0, 8},
    };
    for (const Case &c : cases) {
        // Nine buttons, indexes 0 to 8; the ones not listed stay false.
        std::array<bool, 9> down{};
        for (int i : c.down)
            down[static_cast<size_t>(i)] = true;
        EXPECT_EQ(downCode(down, c.none), c.code) << c.down.size() << " down, none " << c.none;
    }
}

TEST(LabelSettings, LabelEntryThroughTheControls)
{
    TMapLabel label;
    label.Visible = true;
    label.FieldName = QStringLiteral("NAME");
    label.FormatShow = QStringLiteral("0.00");
    label.Font.FontName = QStringLiteral("Arial");
    label.Font.Size = 14;
    label.Font.Scale = 500;
    label.Font.Color = 255;
    label.Font.Rotate = 22.5;
    label.Font.Center = 6;
    label.Font.Position = 3;
    label.Font.TextStyle = 8 | 2;
    label.Font.BrushColor = 65280;
    label.Font.BrushStyle = 4;
    label.Font.ShiftX = -7;
    label.Font.ShiftY = 9;

    // TextStyle 8|2 reads as italic but not bold, so bit 2 is italic.
    LabelSettings s = settingsOfLabel(label);
    EXPECT_EQ(s.alignment, 6);
    // The rotation is shown as its shortest decimal text.
    EXPECT_EQ(s.fontRotate, QStringLiteral("22.5"));
    EXPECT_TRUE(s.italic);
    EXPECT_FALSE(s.bold);
    // Written back unchanged, the entry stays as it was (Center 6 kept, the
    // strike-out bit too).
    TMapLabel back = label;
    applySettings(s, back);
    EXPECT_EQ(back.Font.Center, 6);
    // 10 is 8|2: the style bits are rebuilt from the settings, and bit 8, which has no control, is
    // kept.
    EXPECT_EQ(back.Font.TextStyle, 10);
    EXPECT_EQ(back.Font.Rotate, 22.5);
    EXPECT_EQ(back.Font.ShiftX, -7);
    EXPECT_EQ(back.FormatShow, QStringLiteral("0.00"));

    // Numbers in the interface's forms; a blank one is 0; the format is cut
    // to 255 characters.
    s.fontSize = QStringLiteral(" 14 ");
    // A decimal comma is accepted, so "12,5" becomes 12.5.
    s.fontRotate = QStringLiteral("12,5");
    s.shiftY = QString();
    // A space between digit groups is accepted, so "2 000" becomes 2000.
    s.fontScale = QStringLiteral("2 000");
    s.format = QString(300, u'0');
    s.bold = true;
    s.italic = false;
    // An empty refusal means every field was accepted.
    EXPECT_EQ(settingsRefusal(s), QString());
    applySettings(s, back);
    EXPECT_EQ(back.Font.Size, 14);
    EXPECT_EQ(back.Font.Rotate, 12.5);
    EXPECT_EQ(back.Font.ShiftY, 0);
    EXPECT_EQ(back.Font.Scale, 2000);
    EXPECT_EQ(back.FormatShow.size(), 255);
    // 9 is 8|1: bold sets bit 1, clearing italic drops bit 2, and bit 8 stays.
    EXPECT_EQ(back.Font.TextStyle, 9);
    // A text that is no number of its kind is named, not taken for its
    // digits ("1:2 000" made the scale 12000).
    const struct {
        QString LabelSettings::*field;
        const char *text, *said;
    } refused[] = {
        {&LabelSettings::fontScale, "1:2 000", "Поле \"Масштаб\": \"1:2 000\" - нужно целое число"},
        {&LabelSettings::fontSize, "12,5", "Поле \"Размер текста\": \"12,5\" - нужно целое число"},
        {&LabelSettings::shiftX, "-,", "Поле \"Смещение Х\": \"-,\" - нужно целое число"},
        {&LabelSettings::fontRotate, "12,5а", "Поле \"Поворот\": \"12,5а\" не является числом (число пишется "
                                              "цифрами с десятичной запятой или точкой, например 30,5)"},
    };
    for (const auto &r : refused) {
        LabelSettings wrong = s;
        // A member pointer replaces one field of a copy of the accepted settings, so each refusal
        // comes from that field alone.
        wrong.*r.field = QString::fromUtf8(r.text);
        EXPECT_EQ(settingsRefusal(wrong), QString::fromUtf8(r.said)) << r.text;
    }

    // A stored code beyond the buttons shows the centre buttons.
    label.Font.Center = 12;
    label.Font.Position = 200;
    EXPECT_EQ(settingsOfLabel(label).alignment, 0);
    EXPECT_EQ(settingsOfLabel(label).position, 0);
}

TEST(LabelSettings, FieldListsByLayerKind)
{
    const QStringList table{QStringLiteral("ID"), QStringLiteral("NAME")};
    const QString ha = QStringLiteral("Площадь, га"), m2 = QStringLiteral("Площадь, кв.м"),
                  p = QStringLiteral("Периметр"), file = QStringLiteral("Имя файла");
    struct Case {
        Byte mapType, objType;
        QStringList fields;
    };
    // For a shape layer, polygons put the area and perimeter entries before the table fields, and
    // images add the file name after them. MapType 2 and 16 add the area and perimeter entries
    // after the table fields. MapType 0 and 8 offer only the table fields.
    const Case cases[] = {
        {mtShapeLayer, otPolygons, {ha, m2, p, QStringLiteral("ID"), QStringLiteral("NAME")}},
        {mtShapeLayer, otPolylines, table},
        {mtShapeLayer, otImages, {QStringLiteral("ID"), QStringLiteral("NAME"), file}},
        {0, otPolygons, table},
        {2, otPolygons, {QStringLiteral("ID"), QStringLiteral("NAME"), ha, m2, p}},
        {16, 0, {QStringLiteral("ID"), QStringLiteral("NAME"), ha, m2, p}},
        {8, 0, table},
    };
    for (const Case &c : cases) {
        TMapLayer L;
        L.MapType = c.mapType;
        L.ObjType = c.objType;
        EXPECT_EQ(labelEntryFields(L, table), c.fields) << int(c.mapType) << "/" << int(c.objType);
    }
    // The fixed entries come first and the table's fields last.
    EXPECT_EQ(newLabelFields(table),
              (QStringList{QStringLiteral("Номер участка"), QStringLiteral("Линия"), ha, m2, p,
                           QStringLiteral("Расстояния"), QStringLiteral("Номера точек"), QStringLiteral("ID"),
                           QStringLiteral("NAME")}));
    // The list has nine formats, from "0000" at index 3 to "0.00000" at the end.
    EXPECT_EQ(formatItems().size(), 9);
    EXPECT_EQ(formatItems().at(3), QStringLiteral("0000"));
    EXPECT_EQ(formatItems().last(), QStringLiteral("0.00000"));
}

TEST(LabelSettings, TableFieldsOfALayerAndTheLayerOffered)
{
    testsupport::TempFolder dir;
    // Only layer 0's table holds real fields: ID and PURPOSE.
    dir.write(QStringLiteral("parcels.dbf"), dbtest::dbfFile({{"ID", 'N', 9, 0}, {"PURPOSE", 'C', 20, 0}},
                                                             {dbtest::record({dbtest::right("1", 9),
                                                                              dbtest::left(dbtest::u8("сад"), 20)})}));
    // Two bytes are too few to hold a table's field list, so layer 2 must give no fields instead
    // of failing.
    dir.write(QStringLiteral("broken.dbf"), QByteArray("\x03\x7A", 2));
    MapControlCore map;
    map.Store().SetWorkDir(dir.path());
    // Layers 0, 1 and 2 take their table names from these files; missing.shp has no table on disk.
    for (const char *name : {"parcels.shp", "missing.shp", "broken.shp"}) {
        TMapLayer L;
        L.FileName = QString::fromLatin1(name);
        map.Store().Project().Layers.push_back(L);
    }
    EXPECT_EQ(layerTableFields(map, 0), (QStringList{QStringLiteral("ID"), QStringLiteral("PURPOSE")}));
    EXPECT_TRUE(layerTableFields(map, 1).isEmpty());
    EXPECT_TRUE(layerTableFields(map, 2).isEmpty());
    // Index 3 is past the three layers and -1 is below them; both give an empty list.
    EXPECT_TRUE(layerTableFields(map, 3).isEmpty());
    EXPECT_TRUE(layerTableFields(map, -1).isEmpty());

    // The first selection entry's layer, else the active one.
    EXPECT_EQ(newLabelFieldLayer(map, 1), 1);
    map.Selection().Entries.push_back(TSelObject{});
    map.Selection().Entries.back().Layer = 2;
    // The first selection entry's layer takes precedence over the active layer.
    EXPECT_EQ(newLabelFieldLayer(map, 1), 2);
    map.Selection().Entries.front().Layer = 7;
    // Layer 7 is beyond the three layers, so the active layer is used again.
    EXPECT_EQ(newLabelFieldLayer(map, 1), 1);
}

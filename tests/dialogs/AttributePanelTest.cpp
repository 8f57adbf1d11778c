// The attribute panel: how typed texts become field values, the write-back
// into the layer's table (and when it is refused), "=" for all objects, the
// walk with "<<" and ">>", attached files.

#include "dialogs/AttributeValues.h"
#include "dialogs/EdInfo.h"
#include "platform/Environment.h"
#include "platform/db/DbfFile.h"
#include "platform/db/Table.h"

#include "DialogsTestSupport.h"
#include "support/ScriptedAnswers.h"
#include "support/TestFiles.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QTableWidget>
#include <QToolButton>

#include <gtest/gtest.h>

using dbtest::u8;
using dialogtest::FakeMapWindow;
using platform::db::FieldType;

namespace {

TEST(AttributeValues, WriteByFieldType)
{
    struct Case {
        FieldType type;
        const char *text;
        bool assignAll;
        QVariant value;
        const char *shown;
    } cases[] = {
        {FieldType::String, " текст ", false, u8(" текст "), " текст "},
        {FieldType::Integer, "", false, QVariant(), ""},
        {FieldType::Integer, "  ", true, 0, "  "},
        {FieldType::Float, "", false, QVariant(), ""},
        {FieldType::Float, "", true, 0.0, ""},
    };
    for (const Case &c : cases) {
        const dialogs::attributes::FieldWrite w = dialogs::attributes::fieldWrite(c.type, u8(c.text), c.assignAll);
        EXPECT_TRUE(w.written) << c.text;
        EXPECT_EQ(w.value.isNull(), c.value.isNull()) << c.text;
        if (!c.value.isNull()) {
            EXPECT_EQ(w.value.toString(), c.value.toString()) << c.text;
        }
        EXPECT_EQ(w.shownText, u8(c.shown)) << c.text;
    }
    // The system's row number, spelt as its tables spell it; another
    // program's "id" is that program's data.
    EXPECT_TRUE(dialogs::attributes::isIdField(u8(" ID ")));
    EXPECT_FALSE(dialogs::attributes::isIdField(u8(" id ")));
    EXPECT_FALSE(dialogs::attributes::isIdField(u8("Id")));
    EXPECT_FALSE(dialogs::attributes::isIdField(u8("IDX")));
    // "<<" and ">>" over three objects.
    EXPECT_FALSE(dialogs::attributes::priorEnabled(3, 0));
    EXPECT_TRUE(dialogs::attributes::nextEnabled(3, 1));
    EXPECT_FALSE(dialogs::attributes::nextEnabled(3, 2));
    EXPECT_FALSE(dialogs::attributes::nextEnabled(1, 0));
}

// attrs.dbf: ID N(9), NAME C(20), CNT N(4), AREA N(10,2), OK L, DATEEDIT D;
// three rows.
QByteArray attributesTable()
{
    using namespace dbtest;
    auto row = [](int id, const char *name, const char *cnt) {
        return record({right(QString::number(id), 9), left(u8(name), 20), right(u8(cnt), 4), right(u8("1.50"), 10),
                       QByteArray(1, 'F'), left(u8("20200101"), 8)});
    };
    return dbfFile({{"ID", 'N', 9, 0}, {"NAME", 'C', 20, 0}, {"CNT", 'N', 4, 0}, {"AREA", 'N', 10, 2},
                    {"OK", 'L', 1, 0}, {"DATEEDIT", 'D', 8, 0}},
                   {row(1, "Перший", "1"), row(2, "", "2"), row(3, "Третій", "3")});
}

// A number typed into a number field is stored as the engine reads it, or
// refused with a word naming the field: never the digits a text holds
// ("№ -12а" as -12, "7.6" as 76) or 0 for a word ("да"). A figure with more
// decimals than the field holds is stored rounded as figures are shown,
// halves away from zero, and said.
TEST(AttributeValues, TypedNumbersAreStoredAsTypedOrRefused)
{
    const QString forms = u8("; допустимо: цифры с десятичной запятой или точкой, например 30,5 или 1 234,5");
    struct Case {
        const char *field;
        const char *text;
        const char *stored;  // nullptr: refused
        const char *said;
        const char *note;    // what the status line says
    } cases[] = {
        {"CNT", "12", "12", "", ""},
        {"CNT", " -7 ", "-7", "", ""},
        {"AREA", "12,5", "12.50", "", ""},
        {"AREA", "1.25", "1.25", "", ""},
        {"AREA", "1 234,5", "1234.50", "", ""},
        {"AREA", "1,250", "1.25", "", ""},
        {"AREA", "0,135", "0.14", "", "Значение 0,135 записано как 0,14: поле AREA (N 10.2) хранит знаков после запятой - 2"},
        {"AREA", "-0,125", "-0.13", "", "Значение -0,125 записано как -0,13: поле AREA (N 10.2) хранит знаков после запятой - 2"},
        {"CNT", "2,5", "3", "", "Значение 2,5 записано как 3: поле CNT (N 4) хранит целые числа"},
        {"CNT", "3.5", "4", "", "Значение 3.5 записано как 4: поле CNT (N 4) хранит целые числа"},
        {"CNT", "да", nullptr, "\"да\" не является числом (поле CNT)", ""},
        {"CNT", "№ -12а", nullptr, "\"№ -12а\" не является числом (поле CNT)", ""},
        {"AREA", "12,5 га", nullptr, "\"12,5 га\" не является числом (поле AREA)", ""},
        {"AREA", "12,5а", nullptr, "\"12,5а\" не является числом (поле AREA)", ""},
        {"AREA", "1.234,5", nullptr, "\"1.234,5\" не является числом (поле AREA)", ""},
    };
    platform::ScopedService<platform::DecimalSeparator> comma(u',');
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        testsupport::TempFolder dir;
        dialogtest::writeFile(dir.file(QStringLiteral("attrs.dbf")), attributesTable());
        platform::db::Table t;
        t.setDatabaseName(dir.path());
        t.setTableName(QStringLiteral("attrs.dbf"));
        t.open();
        t.setRecNo(1);
        EXPECT_EQ(dialogs::attributes::writeFault(t, QString::fromLatin1(c.field), u8(c.text), false),
                  *c.said ? u8(c.said) + forms : QString());
        if (!c.stored)
            continue;
        t.edit();
        std::vector<std::pair<QString, QString>> values{{QString::fromLatin1(c.field), u8(c.text)}};
        QStringList notes;
        dialogs::attributes::writeValues(t, values, false, &notes);
        t.post();
        EXPECT_EQ(notes.join(u'|'), u8(c.note));
        t.close();
        // The figure in the file's bytes: the first record starts at 225
        // (32 + 6 × 32 + 1), its CNT at 255 (4 bytes), its AREA at 259 (10).
        const QByteArray bytes = testsupport::readFile(dir.file(QStringLiteral("attrs.dbf")));
        const bool cnt = QByteArray(c.field) == "CNT";
        EXPECT_EQ(bytes.mid(cnt ? 255 : 259, cnt ? 4 : 10).trimmed(), QByteArray(c.stored));
    }
}

class AttributePanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dialogtest::writeFile(dir_.file(QStringLiteral("attrs.dbf")), attributesTable());
        dialogtest::writeFile(dir_.file(QStringLiteral("other.dbf")), attributesTable());
        host_.core.Store().SetWorkDir(dir_.path());
        attrs_ = host_.addLayer(QStringLiteral("attrs.shp"), u8("Атрибути"), {}, {}, {});
        other_ = host_.addLayer(QStringLiteral("other.shp"), u8("Інший"), {}, {}, {});
        for (auto [layer, index] : {std::pair{attrs_, 0}, {attrs_, 1}, {other_, 2}}) {
            TSelObject e;
            e.Layer = layer;
            e.Index = index;
            host_.core.Selection().Entries.push_back(e);
        }
        panel_ = EditInfo(host_);
        panel_->ShowLayerInfo();
    }
    void TearDown() override { FreeEditInfo(); }

    QString stored(const char *file, int row, const char16_t *field)
    {
        platform::db::Table t;
        t.setDatabaseName(dir_.path());
        t.setTableName(QString::fromLatin1(file));
        t.open();
        t.setRecNo(row);
        return t.fieldByName(field).asString();
    }
    int fieldRow(const QString &name)
    {
        for (int r = 0; r < panel_->InfoListEdit->rowCount(); ++r)
            if (panel_->InfoListEdit->item(r, 0)->text() == name)
                return r;
        return -1;
    }
    void type(const QString &field, const QString &text)
    {
        const int r = fieldRow(field);
        ASSERT_GE(r, 0) << field.toStdString();
        panel_->InfoListEdit->item(r, 1)->setText(text);
    }

    testsupport::TempFolder dir_;
    FakeMapWindow host_;
    platform::ScopedService<platform::Clock> clock_{platform::Clock(QDateTime(QDate(2026, 3, 9), QTime(10, 0)))};
    int attrs_ = 0, other_ = 0;
    TEditInfo *panel_ = nullptr;
};

TEST_F(AttributePanelTest, ListsObjectsAndWalks)
{
    ASSERT_EQ(panel_->InfoList->rowCount(), 3);
    EXPECT_EQ(panel_->InfoList->item(0, 0)->text(), u8("attrs.shp"));
    EXPECT_EQ(panel_->InfoList->item(0, 1)->text(), u8("Перший"));
    // An empty character field: the first field's value stands for the row.
    EXPECT_EQ(panel_->InfoList->item(1, 1)->text(), u8("2"));
    EXPECT_EQ(panel_->InfoList->item(2, 0)->text(), u8("other.shp"));
    EXPECT_EQ(panel_->LabelLayer->text(), u8("attrs.shp:1"));
    EXPECT_EQ(panel_->InfoListEdit->rowCount(), 6);
    EXPECT_FALSE(panel_->sbPrior->isEnabled());
    EXPECT_TRUE(panel_->sbNext->isEnabled());
    panel_->sbNextClick();
    panel_->sbNextClick();
    EXPECT_EQ(panel_->LabelLayer->text(), u8("other.shp:3"));
    EXPECT_FALSE(panel_->sbNext->isEnabled());
    EXPECT_TRUE(panel_->sbPrior->isEnabled());
    EXPECT_EQ(panel_->InfoListEdit->item(fieldRow(u8("NAME")), 1)->text(), u8("Третій"));
}

TEST_F(AttributePanelTest, WriteBackStampsOnlyChanges)
{
    type(u8("NAME"), u8("Змінений «Їжак»"));
    type(u8("CNT"), QString());
    type(u8("OK"), u8(" TRUE "));
    type(u8("ID"), u8("999"));
    panel_->sbNextClick(); // writes object 0, shows object 1
    EXPECT_EQ(stored("attrs.dbf", 1, u"NAME"), u8("Змінений «Їжак»"));
    EXPECT_EQ(stored("attrs.dbf", 1, u"CNT"), QString());
    EXPECT_EQ(stored("attrs.dbf", 1, u"OK"), u8("True"));
    EXPECT_EQ(stored("attrs.dbf", 1, u"ID"), u8("1"));
    EXPECT_EQ(stored("attrs.dbf", 1, u"DATEEDIT"), u8("09.03.2026"));

    // Writing the same values again stamps nothing.
    panel_->sbPriorClick(); // writes object 1 unchanged
    EXPECT_EQ(stored("attrs.dbf", 2, u"DATEEDIT"), u8("01.01.2020"));
    EXPECT_EQ(panel_->InfoListEdit->item(fieldRow(u8("OK")), 1)->text(), u8("True"));

    // GDAL and dbfread read the Cyrillic as it was typed.
    const QString ogrinfo = dbtest::program(QStringLiteral("ogrinfo"));
    if (!ogrinfo.isEmpty()) {
        const QString info = QString::fromUtf8(dbtest::run(
            ogrinfo, {QStringLiteral("-al"), QStringLiteral("-q"), QStringLiteral("-oo"), QStringLiteral("ENCODING=CP1251"),
                      dir_.file(QStringLiteral("attrs.dbf"))}));
        EXPECT_TRUE(info.contains(u8("NAME (String) = Змінений «Їжак»"))) << info.toStdString();
        EXPECT_TRUE(info.contains(u8("DATEEDIT (Date) = 2026/03/09"))) << info.toStdString();
    }
    const QString python = dbtest::pythonWithDbfread();
    if (!python.isEmpty()) {
        const QByteArray out = dbtest::run(
            python, {QStringLiteral("-c"),
                     QStringLiteral("import sys, dbfread\n"
                                    "t = dbfread.DBF(sys.argv[1], encoding='cp1251')\n"
                                    "print(list(t)[0]['NAME'])\n"),
                     dir_.file(QStringLiteral("attrs.dbf"))});
        EXPECT_EQ(QString::fromUtf8(out).trimmed(), u8("Змінений «Їжак»"));
    }
}

// Dates and logical values typed into the panel, and assigned to all by
// "=", are stored as typed, in every form the search reads them; a text
// that is none of them is refused with a word naming the field and what it
// takes, and the row keeps what it held. An empty text clears the field.
TEST_F(AttributePanelTest, DatesAndLogicalValuesAreStoredAsTypedOrRefused)
{
    using namespace dbtest;
    const auto row = [](const char *date, const char *paid) {
        return record({right(QStringLiteral("1"), 9), left(u8(date), 8), QByteArray(paid)});
    };
    dialogtest::writeFile(dir_.file(QStringLiteral("reg.dbf")),
                          dbfFile({{"ID", 'N', 9, 0}, {"DATEREG", 'D', 8, 0}, {"PAID", 'L', 1, 0}},
                                  {row("20221230", "F"), row("20221230", "F")}));
    const int reg = host_.addLayer(QStringLiteral("reg.shp"), u8("Регистрация"), {}, {}, {});
    host_.core.Selection().Entries.clear();
    for (int index : {0, 1}) {
        TSelObject e;
        e.Layer = reg;
        e.Index = index;
        host_.core.Selection().Entries.push_back(e);
    }
    const auto storedDate = [&](int r) {
        platform::db::Table t;
        t.setDatabaseName(dir_.path());
        t.setTableName(QStringLiteral("reg.dbf"));
        t.open();
        t.setRecNo(r);
        return t.fieldByName(u"DATEREG").asDate();
    };
    const struct {
        const char *date, *paid;
        QDate stored; // invalid: blank
        const char *storedPaid;
        const char *refused; // the field a message names, or none
    } cases[] = {
        {"01.06.2022", "да", QDate(2022, 6, 1), "True", nullptr},
        {"15.03.2023", "Нет", QDate(2023, 3, 15), "False", nullptr},
        {"1.1.2022", "T", QDate(2022, 1, 1), "True", nullptr},
        {"2022-06-01", "n", QDate(2022, 6, 1), "False", nullptr},
        {" 30.12.2022 ", "Y", QDate(2022, 12, 30), "True", nullptr},
        {"", "0", QDate(), "False", nullptr},
        {"31.02.2022", "1", QDate(), "False", "DATEREG"},
        {"01.06.2022", "так", QDate(), "False", "PAID"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.date);
        SCOPED_TRACE(c.paid);
        panel_->ShowLayerInfo();
        panel_->InfoListClick(0);
        type(u8("DATEREG"), u8(c.date));
        type(u8("PAID"), u8(c.paid));
        testsupport::ScriptedAnswers answers;
        if (c.refused)
            dialogtest::reply(answers, platform::mrOk);
        panel_->InfoListClick(1); // writes object 0
        if (c.refused) {
            ASSERT_EQ(answers.messages().size(), 1u);
            EXPECT_TRUE(answers.messages()[0].text.contains(QString::fromUtf8(c.refused)))
                << answers.messages()[0].text.toStdString();
            EXPECT_TRUE(answers.messages()[0].text.contains(u8("допустимо"))) << answers.messages()[0].text.toStdString();
        } else {
            EXPECT_TRUE(answers.messages().empty()) << answers.messages()[0].text.toStdString();
            EXPECT_EQ(storedDate(1), c.stored);
            EXPECT_EQ(stored("reg.dbf", 1, u"PAID"), u8(c.storedPaid));
        }
    }

    // "=": one date for every listed object, in the form typed.
    panel_->ShowLayerInfo();
    panel_->InfoListClick(0);
    panel_->InfoListEdit->setCurrentCell(fieldRow(u8("DATEREG")), 1);
    type(u8("DATEREG"), u8("5.7.2024"));
    {
        testsupport::ScriptedAnswers answers;
        dialogtest::reply(answers, platform::mrYes);
        panel_->AssignFieldToAll();
        EXPECT_EQ(answers.messages().size(), 1u);
    }
    EXPECT_EQ(storedDate(1), QDate(2024, 7, 5));
    EXPECT_EQ(storedDate(2), QDate(2024, 7, 5));
    EXPECT_EQ(panel_->InfoListEdit->item(fieldRow(u8("DATEREG")), 1)->text(), u8("05.07.2024"));
    // A logical word that is none is written to no object.
    panel_->InfoListEdit->setCurrentCell(fieldRow(u8("PAID")), 1);
    type(u8("PAID"), u8("может"));
    {
        testsupport::ScriptedAnswers answers;
        dialogtest::reply(answers, platform::mrYes);
        dialogtest::reply(answers, platform::mrOk);
        panel_->AssignFieldToAll();
        ASSERT_EQ(answers.messages().size(), 2u);
        EXPECT_TRUE(answers.messages()[1].text.contains(u8("не присвоено ни одному"))) << answers.messages()[1].text.toStdString();
    }
    EXPECT_EQ(stored("reg.dbf", 1, u"PAID"), u8("False"));
    EXPECT_EQ(stored("reg.dbf", 2, u"PAID"), u8("False"));

    // GDAL reads the dates as stored.
    const QString ogrinfo = dbtest::program(QStringLiteral("ogrinfo"));
    if (!ogrinfo.isEmpty()) {
        const QString info = QString::fromUtf8(dbtest::run(
            ogrinfo, {QStringLiteral("-al"), QStringLiteral("-q"), dir_.file(QStringLiteral("reg.dbf"))}));
        EXPECT_EQ(info.count(u8("DATEREG (Date) = 2024/07/05")), 2) << info.toStdString();
    }
}

// The write-back leaves a layer that may not be edited alone; "=" is a
// command of its own and writes it, except where the table cannot be
// written: a layer opened read-only or a read-only file is named in a
// message, a layer without a table of its own here is passed over.
TEST_F(AttributePanelTest, LayersThatMayNotBeWrittenAreLeftAlone)
{
    const QByteArray before = attributesTable();
    struct Case {
        const char *what;
        std::function<void(TMapLayer &)> make;
        bool fileReadOnly;
        bool writtenByAll;
        bool named;
    } cases[] = {
        {"not editable", [](TMapLayer &L) { L.Edited = false; }, false, true, false},
        {"opened read-only", [](TMapLayer &L) { L.ReadOnly = true; }, false, false, true},
        {"a cadastral kind", [](TMapLayer &L) { L.MapType = 2; }, false, false, false},
        {"a read-only file", [](TMapLayer &) {}, true, false, true},
    };
    const QString attrs = dir_.file(QStringLiteral("attrs.dbf"));
    for (const Case &c : cases) {
        TMapLayer &L = host_.core.Store().Project().Layers[static_cast<size_t>(attrs_)];
        const TMapLayer saved = L;
        panel_->ShowLayerInfo();
        c.make(L);
        if (c.fileReadOnly)
            QFile::setPermissions(attrs, QFileDevice::ReadOwner);
        type(u8("NAME"), u8("Не писати"));
        panel_->SaveAttributes(0);
        QFile f(attrs);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), before) << c.what;
        f.close();

        panel_->InfoListEdit->setCurrentCell(fieldRow(u8("NAME")), 1);
        testsupport::ScriptedAnswers answers;
        dialogtest::reply(answers, platform::mrYes);
        if (c.named)
            dialogtest::reply(answers, platform::mrOk);
        panel_->AssignFieldToAll();
        EXPECT_EQ(stored("attrs.dbf", 1, u"NAME"), c.writtenByAll ? u8("Не писати") : u8("Перший")) << c.what;
        EXPECT_EQ(stored("attrs.dbf", 2, u"NAME"), c.writtenByAll ? u8("Не писати") : QString()) << c.what;
        ASSERT_EQ(answers.messages().size(), c.named ? 2u : 1u) << c.what;
        if (c.named) {
            EXPECT_EQ(answers.messages()[1].text,
                      u8("Значение не присвоено объектам таблиц, открытых только для чтения:\n") + attrs)
                << c.what;
        }
        // The other layer was written by "=".
        EXPECT_EQ(stored("other.dbf", 3, u"NAME"), u8("Не писати")) << c.what;
        // The panel moving on to the selection again writes what is still
        // typed only where the object may be written.
        const auto bytes = [&] {
            QFile file(attrs);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        const QByteArray assigned = bytes();
        panel_->ShowLayerInfo();
        EXPECT_EQ(bytes(), assigned) << c.what;
        QFile::setPermissions(attrs, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        dialogtest::writeFile(attrs, attributesTable());
        dialogtest::writeFile(dir_.file(QStringLiteral("other.dbf")), attributesTable());
        L = saved;
    }
}

// Looking through the objects writes nothing: a blank logical stays blank,
// numbers keep their bytes, and DATEEDIT is stamped only with a change.
TEST_F(AttributePanelTest, LookingThroughObjectsChangesNothing)
{
    // Row 1's logical OK blank (record length 53 from byte 225, OK at 44).
    QByteArray table = attributesTable();
    ASSERT_EQ(table[225 + 44], 'F');
    table[225 + 44] = ' ';
    const QString attrs = dir_.file(QStringLiteral("attrs.dbf"));
    dialogtest::writeFile(attrs, table);
    panel_->ShowLayerInfo();
    EXPECT_EQ(panel_->InfoListEdit->item(fieldRow(u8("OK")), 1)->text(), QString());
    panel_->sbNextClick();
    panel_->sbNextClick();
    panel_->sbPriorClick();
    panel_->sbPriorClick();
    panel_->SaveAttributes(panel_->ShownInfoEntry);
    QFile f(attrs);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), table);
    f.close();

    // A change writes that field and the stamp, and nothing else.
    type(u8("NAME"), u8("Інша назва"));
    panel_->sbNextClick();
    platform::db::Table t;
    t.setDatabaseName(dir_.path());
    t.setTableName(QStringLiteral("attrs.dbf"));
    t.open();
    t.setRecNo(1);
    EXPECT_EQ(t.fieldByName(u"NAME").asString(), u8("Інша назва"));
    EXPECT_TRUE(t.fieldByName(u"OK").isNull());
    EXPECT_EQ(t.fieldByName(u"DATEEDIT").asDate(), QDate(2026, 3, 9));
    t.setRecNo(2);
    EXPECT_EQ(t.fieldByName(u"DATEEDIT").asDate(), QDate(2020, 1, 1));
}

// A search request changes the selection while the panel shows an object:
// the shown values go back into that object's row, and the list keeps the
// objects it listed.
TEST_F(AttributePanelTest, TheShownObjectKeepsItsValues)
{
    type(u8("NAME"), u8("Садова"));
    host_.core.Selection().Entries.clear();
    for (auto [layer, index] : {std::pair{other_, 2}, {attrs_, 2}}) {
        TSelObject e;
        e.Layer = layer;
        e.Index = index;
        host_.core.Selection().Entries.push_back(e);
    }
    panel_->InfoListClick(1);
    EXPECT_EQ(stored("attrs.dbf", 1, u"NAME"), u8("Садова"));
    EXPECT_EQ(stored("other.dbf", 3, u"NAME"), u8("Третій"));
    EXPECT_EQ(stored("attrs.dbf", 3, u"NAME"), u8("Третій"));
    EXPECT_EQ(panel_->LabelLayer->text(), u8("attrs.shp:2"));

    // A layer closed since the list was built: its values go nowhere.
    type(u8("NAME"), u8("Нікуди"));
    host_.core.Store().Project().Layers[static_cast<size_t>(attrs_)].FileName = QStringLiteral("renamed.shp");
    panel_->SaveAttributes(panel_->ShownInfoEntry);
    EXPECT_EQ(stored("attrs.dbf", 2, u"NAME"), QString());
    // Only the entry shown is written back.
    host_.core.Store().Project().Layers[static_cast<size_t>(attrs_)].FileName = QStringLiteral("attrs.shp");
    panel_->SaveAttributes(0);
    EXPECT_EQ(stored("attrs.dbf", 2, u"NAME"), QString());
    EXPECT_EQ(stored("attrs.dbf", 1, u"NAME"), u8("Садова"));
}

TEST_F(AttributePanelTest, AssignToAllAndMissingRows)
{
    panel_->InfoListEdit->setCurrentCell(fieldRow(u8("CNT")), 1);
    type(u8("CNT"), QString());
    testsupport::ScriptedAnswers answers;
    dialogtest::reply(answers, platform::mrYes);
    panel_->AssignFieldToAll();
    ASSERT_EQ(answers.messages().size(), 1u);
    EXPECT_EQ(answers.messages()[0].text, u8("Присвоить всем объектам значение текущего поля"));
    // An empty integer assigned to all is 0, not null.
    EXPECT_EQ(stored("attrs.dbf", 1, u"CNT"), u8("0"));
    EXPECT_EQ(stored("attrs.dbf", 2, u"CNT"), u8("0"));
    EXPECT_EQ(stored("other.dbf", 3, u"CNT"), u8("0"));
    EXPECT_EQ(stored("other.dbf", 1, u"CNT"), u8("1"));
    EXPECT_EQ(stored("attrs.dbf", 1, u"DATEEDIT"), u8("09.03.2026"));

    // An object beyond the table's rows shows nothing and writes nowhere
    // (not into the last row).
    host_.core.Selection().Entries[2].Index = 7;
    panel_->ShowLayerInfo();
    panel_->InfoListClick(2);
    EXPECT_EQ(panel_->InfoListEdit->rowCount(), 0);
    EXPECT_EQ(panel_->InfoList->item(2, 1)->text(), QString());
    panel_->SaveAttributes(2);
    EXPECT_EQ(stored("other.dbf", 3, u"NAME"), u8("Третій"));
    panel_->SaveAttributes(-1);
    panel_->SaveAttributes(3);
}

// A figure typed with more decimals than its field holds is stored as the
// figure rounds, half away from zero, and the map window's status line says
// so; the panel shows what the row holds. "=" says it once for all objects.
TEST_F(AttributePanelTest, AFigureRoundedToItsFieldIsSaidOnTheStatusLine)
{
    platform::ScopedService<platform::DecimalSeparator> comma(u',');
    type(u8("AREA"), u8("0,125"));
    type(u8("CNT"), u8("2,5"));
    panel_->sbNextClick();
    EXPECT_EQ(stored("attrs.dbf", 1, u"AREA"), u8("0,13"));
    EXPECT_EQ(stored("attrs.dbf", 1, u"CNT"), u8("3"));
    EXPECT_EQ(host_.note, u8("Значение 2,5 записано как 3: поле CNT (N 4) хранит целые числа; "
                             "Значение 0,125 записано как 0,13: поле AREA (N 10.2) хранит знаков после запятой - 2"));
    panel_->sbPriorClick();
    EXPECT_EQ(panel_->InfoListEdit->item(fieldRow(u8("AREA")), 1)->text(), u8("0,13"));

    host_.note.clear();
    panel_->InfoListEdit->setCurrentCell(fieldRow(u8("AREA")), 1);
    type(u8("AREA"), u8("1 234,565"));
    testsupport::ScriptedAnswers answers;
    dialogtest::reply(answers, platform::mrYes);
    panel_->AssignFieldToAll();
    for (const auto &[file, row] : {std::pair{"attrs.dbf", 1}, {"attrs.dbf", 2}, {"other.dbf", 3}})
        EXPECT_EQ(stored(file, row, u"AREA"), u8("1234,57")) << file << row;
    EXPECT_EQ(host_.note, u8("Значение 1 234,565 записано как 1234,57: поле AREA (N 10.2) хранит знаков после запятой - 2"));
}

TEST_F(AttributePanelTest, AttachedFiles)
{
    const QString doc = dir_.file(QStringLiteral("план.pdf"));
    dialogtest::writeFile(doc, "%PDF");
    testsupport::ScriptedAnswers answers;
    dialogtest::openFile(answers, doc);
    panel_->InfoListEdit->setCurrentCell(fieldRow(u8("NAME")), 1);
    panel_->sbOpenDocumentClick();
    ASSERT_EQ(answers.fileRequests().size(), 1u);
    EXPECT_EQ(answers.fileRequests()[0].title, u8("Вставить файл"));
    EXPECT_EQ(panel_->InfoListEdit->item(fieldRow(u8("NAME")), 1)->text(), u8("план.pdf"));

    std::vector<QUrl> opened;
    host_.opener = [&](const QUrl &url) {
        opened.push_back(url);
        return true;
    };
    panel_->InfoListEditDblClick(fieldRow(u8("NAME")));
    panel_->InfoListEditDblClick(fieldRow(u8("CNT"))); // "1": no file
    host_.opener = {};
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].toLocalFile(), doc);
}

// The panel as a person sees it on the second object: the listed values and
// the object's own values are drawn, its empty NAME is not.
TEST_F(AttributePanelTest, Picture)
{
    panel_->InfoListClick(1);
    const QImage image = dialogtest::picture(*panel_);
    EXPECT_TRUE(image.save(testsupport::artefactFolder(QStringLiteral("dialogs")) + QStringLiteral("/attribute-panel.png")));
    EXPECT_EQ(panel_->windowTitle(), u8("Информационная панель"));
    QTableWidget &objects = *panel_->InfoList;
    QTableWidget &fields = *panel_->InfoListEdit;
    EXPECT_GT(dialogtest::inkIn(image, dialogtest::cellIn(*panel_, objects, objects.model()->index(0, 1))), 20)
        << "Перший";
    EXPECT_GT(dialogtest::inkIn(image, dialogtest::cellIn(*panel_, objects, objects.model()->index(2, 0))), 20)
        << "other.shp";
    EXPECT_GT(dialogtest::inkIn(image, dialogtest::placeIn(*panel_, *panel_->LabelLayer)), 20) << "attrs.shp:2";
    EXPECT_GT(dialogtest::inkIn(image, dialogtest::cellIn(*panel_, fields, fields.model()->index(fieldRow(u8("CNT")), 1))),
              5)
        << "2";
    EXPECT_GT(dialogtest::inkIn(image, dialogtest::cellIn(*panel_, fields, fields.model()->index(fieldRow(u8("NAME")), 0))),
              20);
    EXPECT_EQ(dialogtest::inkIn(image, dialogtest::cellIn(*panel_, fields, fields.model()->index(fieldRow(u8("NAME")), 1))),
              0)
        << "the second object's NAME is empty";
}

} // namespace

// A value longer than its field is refused, naming the field, its width and
// what fits, in a Windows-1251 table and in a UTF-8 one (whose widths are
// bytes): the row keeps its values and the panel shows them. "=" with such
// a value writes it to none of the objects. A value written redraws the map
// (the objects' legend colours and labels follow their values).
TEST_F(AttributePanelTest, AValueThatDoesNotFitIsRefusedAndThePanelShowsWhatIsStored)
{
    // other.dbf in UTF-8: NAME C(20) holds ten Cyrillic letters (two bytes
    // each). Its texts are emptied first: a ".cpg" naming UTF-8 beside texts
    // in Windows-1251 would not be believed.
    const auto setNames = [this](const QString &name) {
        platform::db::Table t;
        t.setDatabaseName(dir_.path());
        t.setTableName(QStringLiteral("other.dbf"));
        t.open();
        for (t.first(); !t.eof(); t.next()) {
            t.edit();
            t.fieldByName(u"NAME").setAsString(name);
            t.post();
        }
    };
    panel_->Table->close();
    setNames(QString());
    dialogtest::writeFile(dir_.file(QStringLiteral("other.cpg")), "UTF-8");
    setNames(u8("Сім літер"));
    panel_->ShowLayerInfo();
    const int redraws = host_.redraws;
    {
        panel_->InfoListClick(0);
        type(u8("NAME"), u8("Петренко-Сидоренко Олег"));
        type(u8("CNT"), u8("5"));
        testsupport::ScriptedAnswers answers;
        dialogtest::reply(answers, platform::mrOk);
        panel_->sbNextClick();
        ASSERT_EQ(answers.messages().size(), 1u);
        EXPECT_EQ(answers.messages()[0].text,
                  u8("Значение \"Петренко-Сидоренко Олег\" не помещается в поле NAME (C 20): поле вмещает знаков - "
                     "20, в значении - 23; помещается \"Петренко-Сидоренко О\"\nПоэтому не записаны и другие "
                     "значения, изменённые у этого объекта: CNT !"));
        // Nothing of the row was written (said above), and the map stays as it was.
        EXPECT_EQ(stored("attrs.dbf", 1, u"NAME"), u8("Перший"));
        EXPECT_EQ(stored("attrs.dbf", 1, u"CNT"), u8("1"));
        EXPECT_EQ(host_.redraws, redraws);
        panel_->sbPriorClick();
        EXPECT_EQ(panel_->InfoListEdit->item(fieldRow(u8("NAME")), 1)->text(), u8("Перший"));
    }
    {
        // The panel shows what the row holds as soon as it refused.
        panel_->InfoListClick(2);
        type(u8("NAME"), u8("Одинадцять літер"));
        testsupport::ScriptedAnswers answers;
        dialogtest::reply(answers, platform::mrOk);
        panel_->SaveAttributes(2);
        ASSERT_EQ(answers.messages().size(), 1u);
        EXPECT_EQ(answers.messages()[0].text,
                  u8("Значение \"Одинадцять літер\" не помещается в поле NAME (C 20): в кодировке UTF-8 таблицы "
                     "поле вмещает байт - 20, значение занимает - 31; помещается \"Одинадцять\""));
        EXPECT_EQ(panel_->InfoListEdit->item(fieldRow(u8("NAME")), 1)->text(), u8("Сім літер"));
        EXPECT_EQ(stored("other.dbf", 3, u"NAME"), u8("Сім літер"));
        // Ten letters fit, and are shown as stored.
        type(u8("NAME"), u8("Десять літ"));
        panel_->SaveAttributes(2);
        EXPECT_EQ(stored("other.dbf", 3, u"NAME"), u8("Десять літ"));
        EXPECT_EQ(host_.redraws, redraws + 1);
    }
    {
        // "=": the UTF-8 table would refuse what the other takes; neither is written.
        panel_->InfoListClick(0);
        panel_->InfoListEdit->setCurrentCell(fieldRow(u8("NAME")), 1);
        type(u8("NAME"), u8("Одинадцять літер"));
        testsupport::ScriptedAnswers answers;
        dialogtest::reply(answers, platform::mrYes);
        dialogtest::reply(answers, platform::mrOk);
        panel_->AssignFieldToAll();
        ASSERT_EQ(answers.messages().size(), 2u);
        EXPECT_TRUE(answers.messages()[1].text.startsWith(u8("Значение не присвоено ни одному объекту.\nЗначение "
                                                             "\"Одинадцять літер\" не помещается в поле NAME (C 20): в "
                                                             "кодировке UTF-8")))
            << answers.messages()[1].text.toStdString();
        EXPECT_EQ(stored("attrs.dbf", 1, u"NAME"), u8("Перший"));
        EXPECT_EQ(stored("attrs.dbf", 2, u"NAME"), QString());
        EXPECT_EQ(stored("other.dbf", 3, u"NAME"), u8("Десять літ"));
    }
}

// A layer's table without a ".cpg" whose texts are UTF-8 is read as UTF-8;
// a value typed in the panel that leaves fewer letters beside an odd
// character would tip that reading, and every row would show in
// Windows-1251 afterwards. The edit writes the code page down beside the
// table first: the rows read as they did, here and in GDAL.
TEST_F(AttributePanelTest, AnEditKeepsATableReadAsUtf8OnItsTextsInUtf8)
{
    using namespace dbtest;
    const auto name = [](const char *text) {
        const QByteArray b = u8(text).toUtf8();
        return b + QByteArray(20 - b.size(), ' ');
    };
    const auto row = [&](int id, const char *text) {
        return record({right(QString::number(id), 9), name(text), right(u8("1"), 4), right(u8("1.50"), 10),
                       QByteArray(1, 'F'), QByteArray("20200101")});
    };
    // Two letters and an odd character (Ω) beside nine letters: the fewest
    // letters that still read as UTF-8 are ten.
    panel_->Table->close();
    dialogtest::writeFile(dir_.file(QStringLiteral("other.dbf")),
                          dbfFile({{"ID", 'N', 9, 0}, {"NAME", 'C', 20, 0}, {"CNT", 'N', 4, 0}, {"AREA", 'N', 10, 2},
                                   {"OK", 'L', 1, 0}, {"DATEEDIT", 'D', 8, 0}},
                                  {row(1, "Ёж"), row(2, "Ω"), row(3, "Сорокина Ю")}));
    ASSERT_TRUE(platform::db::tableCodePage(dir_.file(QStringLiteral("other.dbf"))).foundUtf8);
    panel_->ShowLayerInfo();
    panel_->InfoListClick(2);
    EXPECT_EQ(panel_->InfoListEdit->item(fieldRow(u8("NAME")), 1)->text(), u8("Сорокина Ю"));
    type(u8("NAME"), u8("Ель"));
    panel_->SaveAttributes(2);
    EXPECT_EQ(dir_.read(QStringLiteral("other.cpg")), QByteArray("UTF-8"));
    EXPECT_EQ(stored("other.dbf", 1, u"NAME"), u8("Ёж"));
    EXPECT_EQ(stored("other.dbf", 3, u"NAME"), u8("Ель"));
    if (const QString ogrinfo = dbtest::program(QStringLiteral("ogrinfo")); !ogrinfo.isEmpty()) {
        const QString info = QString::fromUtf8(
            dbtest::run(ogrinfo, {QStringLiteral("-al"), QStringLiteral("-q"), dir_.file(QStringLiteral("other.dbf"))}));
        for (const char *text : {"Ёж", "Ω", "Ель"})
            EXPECT_TRUE(info.contains(QStringLiteral("NAME (String) = ") + u8(text))) << info.toStdString();
    }
}

// The info tool on another object while the panel keeps the focus (no
// window lost it): what was typed for the object shown is written to it,
// not dropped when the panel lists the new selection.
TEST_F(AttributePanelTest, ValuesTypedGoToTheirObjectWhenAnotherIsPicked)
{
    panel_->InfoListClick(0);
    const QString before = stored("attrs.dbf", 2, u"NAME");
    type(u8("NAME"), u8("Ділянка 7"));
    host_.core.Selection().Entries.erase(host_.core.Selection().Entries.begin());
    panel_->ShowLayerInfo();
    EXPECT_EQ(stored("attrs.dbf", 1, u"NAME"), u8("Ділянка 7"));
    EXPECT_EQ(stored("attrs.dbf", 2, u"NAME"), before);
}

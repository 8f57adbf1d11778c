// Data sets over tables: locate, bookmarks, calculated fields, bound field
// links, the system's work tables and database aliases.

#include "DbTestSupport.h"

#include "platform/Environment.h"
#include "platform/Registry.h"
#include "platform/db/DataSetModel.h"
#include "platform/db/Database.h"
#include "platform/db/Table.h"
#include "platform/db/WorkTable.h"

#include <QBuffer>
#include <QDir>
#include <QFile>

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

using namespace platform::db;
using namespace dbtest;
using testsupport::TempFolder;

namespace {

// Writes the seven-record street fixture into the temporary folder and opens it as a dBase table,
// so each test gets its own copy of the file to change.
void openStreets(Table &t, const TempFolder &dir)
{
    dir.write(QStringLiteral("streets.dbf"), streetTable());
    t.setDatabaseName(dir.path());
    t.setTableName(QStringLiteral("streets.dbf"));
    t.open();
}

} // namespace

// Record 4 is marked deleted, and IDs 1, 3 and 6 spell the same street in different cases, so the
// expected IDs also show which records the search visits first.
TEST(Locate, MatchesOneOrTwoFieldsWithoutRegardToCase)
{
    TempFolder dir;
    Table t;
    openStreets(t, dir);
    const struct {
        const char *fields;
        QVariantList values;
        int expectedId; // 0: not found
    } cases[] = {
        {"STREET;HOUSE", {u8("ШЕВЧЕНКА"), QStringLiteral("14")}, 3},
        {"street; house", {u8("шевченка"), QStringLiteral("12")}, 1},
        {"STREET;HOUSE", {u8("Шевченка"), QStringLiteral("99")}, 0},
        {"STREET", {u8("САДОВА")}, 5}, // the deleted record 4 is passed over
        {"STREET", {u8("пров. \"тихий\"")}, 7},
        {"HOUSE", {u8("3А")}, 2},
        {"ID", {QStringLiteral("6")}, 6},    // a number field found by a text
        {"AREA", {QStringLiteral("0,75")}, 6}, // with either decimal separator
        {"AREA", {QStringLiteral("abc")}, 0},
        {"AREA", {QVariant()}, 7},            // null finds a blank
        {"DATEEDIT", {QDate(2020, 2, 29)}, 5},
        {"ACTIVE", {false}, 2},
    };
    // Each case starts from record 2, so a miss can be checked by the cursor still being on record
    // 2.
    for (const auto &c : cases) {
        ASSERT_TRUE(t.setRecNo(2));
        // Field names are split on semicolons, and the spaces and case in names like "street;
        // house" are ignored.
        const bool found = t.locate(QString::fromUtf8(c.fields), c.values);
        EXPECT_EQ(found, c.expectedId != 0) << c.fields;
        if (found)
            EXPECT_EQ(t.fieldByName(u"ID").asInteger(), c.expectedId) << c.fields;
        else
            EXPECT_EQ(t.recNo(), 2) << c.fields << ": a miss must not move";
    }
    // The options are a case-insensitive flag followed by a partial-key flag, so the prefix "шевч"
    // misses when the whole value must match.
    EXPECT_FALSE(t.locate(QStringLiteral("STREET"), u8("шевч"), LocateOptions{true, false}));
    // With partial keys allowed, the same prefix matches the start of a street name.
    EXPECT_TRUE(t.locate(QStringLiteral("STREET"), u8("шевч"), LocateOptions{true, true}));
    // Case-sensitive when asked.
    ASSERT_TRUE(t.locate(QStringLiteral("STREET"), u8("шевченка"), LocateOptions{false, false}));
    // Only record 6 is spelled in lower case, so a case-sensitive search passes over IDs 1 and 3.
    EXPECT_EQ(t.fieldByName(u"ID").asInteger(), 6);
    // An unknown field name throws instead of returning false, so a typo is not mistaken for a
    // miss.
    EXPECT_THROW(t.locate(QStringLiteral("NOFIELD"), QStringLiteral("x")), DbError);
}

TEST(Bookmarks, StayWithTheirRecords)
{
    TempFolder dir;
    Table t;
    openStreets(t, dir);
    t.setRecNo(3);
    // Not const, because freeBookmark below changes this object.
    Bookmark three = t.getBookmark();
    t.setRecNo(6);
    const Bookmark six = t.getBookmark();
    // Bookmarks compare by record position, so record 3 orders before record 6.
    EXPECT_LT(t.compareBookmarks(three, six), 0);
    EXPECT_GT(t.compareBookmarks(six, three), 0);
    // Two bookmarks taken on the same record compare equal, even though they are separate objects.
    EXPECT_EQ(t.compareBookmarks(six, t.getBookmark()), 0);
    t.gotoBookmark(three);
    EXPECT_EQ(t.fieldByName(u"ID").asInteger(), 3);
    // Freeing invalidates the bookmark it is given, and going to it afterwards throws.
    t.freeBookmark(three);
    EXPECT_FALSE(three.isValid());
    EXPECT_THROW(t.gotoBookmark(three), DbError);
}

TEST(WorkTables, CreateReplaceEmptyAndReopen)
{
    TempFolder dir;
    auto define = [&](Table &t) {
        t.setDatabaseName(dir.path());
        t.setTableName(QStringLiteral("Transform"));
        // The definitions are cleared first, so calling the lambda more than once on one table
        // cannot pile up duplicate fields.
        t.fieldDefs().clear();
        t.addFieldDef(QStringLiteral("Active"), FieldType::Boolean);
        t.addFieldDef(QStringLiteral("Name"), FieldType::String, 20);
        t.addFieldDef(QStringLiteral("X1"), FieldType::Float);
    };
    Table t;
    define(t);
    // Before createTable nothing is on disk, so exists() is false.
    EXPECT_FALSE(t.exists());
    t.createTable();
    // A name without extension is a work table, stored as ".db".
    EXPECT_TRUE(t.exists());
    EXPECT_TRUE(QFile::exists(dir.file(QStringLiteral("Transform.db"))));
    EXPECT_TRUE(WorkTable::isWorkTableFile(dir.file(QStringLiteral("Transform.db"))));
    // The handler runs for each appended record, so every new row starts with Active true before
    // the loop fills in Name and X1.
    t.setOnNewRecord([](DataSet &ds) { ds.fieldByName(u"Active").setAsBoolean(true); });
    t.open();
    EXPECT_EQ(t.fieldByName(u"NAME").dataType(), FieldType::String);
    EXPECT_EQ(t.fieldByName(u"NAME").size(), 20);
    EXPECT_EQ(t.fieldByName(u"X1").dataType(), FieldType::Float);
    for (int i = 1; i <= 3; ++i) {
        t.append();
        // The names are well over 20 characters, so the read-back can show the cut to the field's
        // size.
        t.fieldByName(u"Name").setAsString(u8("Точка ") + QString::number(i) + QStringLiteral(" с очень длинным именем"));
        // X1 becomes 1.5, 3.0 and 4.5 for the three records.
        t.fieldByName(u"X1").setAsFloat(i * 1.5);
        t.post();
    }
    EXPECT_EQ(t.recordCount(), 3);
    t.first();
    EXPECT_TRUE(t.fieldByName(u"Active").asBoolean());
    EXPECT_EQ(t.fieldByName(u"Name").asString(), u8("Точка 1 с очень длин")); // cut to 20
    t.next();
    // Deleting the second record leaves the cursor on the next one, so X1 reads the third record's
    // 4.5.
    t.deleteRecord(); // a work table closes the gap
    EXPECT_EQ(t.recordCount(), 2);
    EXPECT_DOUBLE_EQ(t.fieldByName(u"X1").asFloat(), 4.5);
    t.close();

    // Reopening shows that the deletion was written to the file, not only applied in memory.
    t.open();
    EXPECT_EQ(t.recordCount(), 2);
    t.close();
    // The table is emptied while closed and keeps its structure, so it reopens with zero records.
    t.emptyTable();
    t.open();
    EXPECT_EQ(t.recordCount(), 0);
    t.close();

    // Creating again replaces the table with the new definition.
    Table again;
    define(again);
    again.addFieldDef(QStringLiteral("Z1"), FieldType::Float);
    again.createTable();
    again.open();
    // Four fields: Active, Name and X1 from define, plus Z1.
    EXPECT_EQ(again.fieldCount(), 4);
    EXPECT_EQ(again.recordCount(), 0);
    // The open table cannot be replaced under it.
    Table third;
    define(third);
    // `again` is never closed, so it still holds the table when `third` tries to create it.
    EXPECT_THROW(third.createTable(), DbError);
}

TEST(WorkTables, FilesOfOtherProgramsAreRefused)
{
    TempFolder dir;
    // A Paradox header is no work table of this system.
    QByteArray paradox(2048, '\0');
    paradox[0] = 0x1E;
    paradox[2] = 0x02;
    dir.write(QStringLiteral("Object.db"), paradox);
    Table t;
    t.setDatabaseName(dir.path());
    t.setTableName(QStringLiteral("Object.db"));
    try {
        t.open();
        ADD_FAILURE() << "a Paradox file was opened";
    } catch (const DbError &e) {
        // The refusal names the foreign format instead of reporting a generic read failure.
        EXPECT_TRUE(e.message().contains(QStringLiteral("Paradox"))) << e.message().toStdString();
    }
    t.setTableName(QStringLiteral("missing.db"));
    // A missing file throws as well.
    EXPECT_THROW(t.open(), DbError);
}

TEST(CalculatedFields, FollowEachRecord)
{
    TempFolder dir;
    Table t;
    dir.write(QStringLiteral("streets.dbf"), streetTable());
    t.setDatabaseName(dir.path());
    t.setTableName(QStringLiteral("streets.dbf"));
    // The value is computed from the record it is asked for: a one-character string when ACTIVE is
    // true, null otherwise.
    t.addCalculatedField(QStringLiteral("Ok"), FieldType::String, 1, [](const RecordView &r) {
        return r.value(u"ACTIVE").toBool() ? QVariant(QString(QChar(0xFC))) : QVariant();
    });
    t.open();
    Field &ok = t.fieldByName(u"Ok");
    EXPECT_TRUE(ok.isCalculated());
    // Record 1 has ACTIVE 'T', so the field holds the character.
    EXPECT_EQ(ok.asString(), QString(QChar(0xFC)));
    t.next();
    // Record 2 has ACTIVE 'F', so the same field object now reads null.
    EXPECT_TRUE(ok.isNull());
    // Reads row 1, the active first record, while the cursor stays on record 2, so calculation
    // does not depend on the cursor.
    EXPECT_EQ(t.valueAt(1, ok.index()).toString(), QString(QChar(0xFC)));
    t.edit();
    t.fieldByName(u"ACTIVE").setAsBoolean(true);
    // The value is computed from the edit buffer, so it follows ACTIVE before post.
    EXPECT_EQ(ok.asString(), QString(QChar(0xFC))); // the unposted value counts
    // A calculated field cannot be written.
    EXPECT_THROW(ok.setAsString(QStringLiteral("x")), DbError);
    t.cancel();
    // Cancel restores ACTIVE to false, and the calculation follows it back to null.
    EXPECT_TRUE(ok.isNull());
}

TEST(Fields, FloatsReadAsTheGeneralFloatText)
{
    // The same text as every other writer of general floats (files, captions).
    const platform::ScopedService<platform::DecimalSeparator> comma(u',');
    TempFolder dir;
    Table t;
    dir.write(QStringLiteral("streets.dbf"), streetTable());
    t.setDatabaseName(dir.path());
    t.setTableName(QStringLiteral("streets.dbf"));
    // The lambda captures `current` by reference, so each read reports whatever the loop last
    // stored. A size of 0 is given for the float field.
    double current = 0;
    t.addCalculatedField(QStringLiteral("Value"), FieldType::Float, 0,
                         [&current](const RecordView &) { return QVariant(current); });
    t.open();
    const struct {
        double value;
        const char *text;
    } cases[] = {
        {-2.5, "-2,5"},
        {0.00001, "0,00001"},
        {0.0000099, "9,9E-6"},
        {1e20, "1E20"},
        {1.0 / 3, "0,333333333333333"},
        {std::numeric_limits<double>::quiet_NaN(), "NAN"},
        {-std::numeric_limits<double>::infinity(), "-INF"},
    };
    for (const auto &c : cases) {
        // A new value appears without moving the cursor, so the value is computed again on every
        // read.
        current = c.value;
        EXPECT_EQ(t.fieldByName(u"Value").asString(), QString::fromUtf8(c.text)) << c.text;
    }
}

// Dates and times have the one text a value of theirs has wherever it
// becomes text without a format (a report's "[...]"): a time of day alone
// ("8:30:00", where a Time field had no text at all), a date-time at
// midnight as its date (it had "00:00:00" after it), a date as the short
// date; the grid shows the same.
TEST(Fields, DatesAndTimesReadAsTheirValuesDo)
{
    TempFolder dir;
    Table t;
    t.setDatabaseName(dir.path());
    // No extension, so this is created as a work table.
    t.setTableName(QStringLiteral("times"));
    t.addFieldDef(QStringLiteral("T"), FieldType::Time);
    t.addFieldDef(QStringLiteral("DT"), FieldType::DateTime);
    t.addFieldDef(QStringLiteral("D"), FieldType::Date);
    t.createTable();
    t.open();
    const struct {
        QTime time;
        QDateTime dateTime;
        QDate date;
        const char *texts; // of T, DT and D
    } cases[] = {
        {QTime(8, 30), QDateTime(QDate(2026, 12, 14), QTime(0, 0)), QDate(2026, 12, 14), "8:30:00|14.12.2026|14.12.2026"},
        {QTime(0, 0), QDateTime(QDate(2026, 12, 14), QTime(17, 45, 10)), QDate(2026, 12, 31),
         "0:00:00|14.12.2026 17:45:10|31.12.2026"},
        {QTime(23, 59, 59), QDateTime(QDate(1999, 1, 2), QTime(9, 5, 7)), QDate(1899, 12, 30),
         "23:59:59|02.01.1999 9:05:07|30.12.1899"},
        // A time of day held as a date-time is on day zero.
        {QTime(12, 0), QDateTime(QDate(1899, 12, 30), QTime(10, 15)), QDate(2000, 2, 29), "12:00:00|10:15:00|29.02.2000"},
    };
    for (const auto &c : cases) {
        t.append();
        t.fieldByName(u"T").setValue(c.time);
        t.fieldByName(u"DT").setValue(c.dateTime);
        t.fieldByName(u"D").setValue(c.date);
        t.post();
    }
    // The model reads through the table, so its text can be compared cell by cell with each
    // field's own text.
    DataSetModel grid(&t);
    t.first();
    // Rows follow append order: the cursor steps with next() while the row index counts up.
    for (int row = 0; row < 4; ++row, t.next()) {
        const QStringList texts = QString::fromUtf8(cases[row].texts).split(u'|');
        for (int column = 0; column < 3; ++column) {
            SCOPED_TRACE(texts[column].toStdString());
            EXPECT_EQ(t.field(column).asString(), texts[column]);
            EXPECT_EQ(grid.data(grid.index(row, column)).toString(), texts[column]);
        }
    }
    // The way back: the grid's time editor gives a time of day, and a text
    // as these fields show it is read with its time (a time of day could
    // not be written at all).
    ASSERT_TRUE(grid.setData(grid.index(0, 0), QTime(9, 15), Qt::EditRole));
    t.first();
    t.edit();
    // The date-time is written as text in the same form the field shows, seconds included.
    t.fieldByName(u"DT").setAsString(QStringLiteral("02.01.1999 9:05:07"));
    t.post();
    t.first();
    // The grid's edit reached the record, and the text shows the new time of day.
    EXPECT_EQ(t.fieldByName(u"T").asString(), QStringLiteral("9:15:00"));
    EXPECT_EQ(t.fieldByName(u"DT").asDateTime(), QDateTime(QDate(1999, 1, 2), QTime(9, 5, 7)));
    t.edit();
    // An impossible time is refused, and cancel then drops the open edit.
    EXPECT_THROW(t.fieldByName(u"T").setAsString(QStringLiteral("25:70")), DbError);
    t.cancel();
}

TEST(FieldDataLinks, ReportChangesAndWriteBeforePost)
{
    TempFolder dir;
    Table t;
    openStreets(t, dir);
    FieldDataLink link;
    link.setFieldName(QStringLiteral("HOUSE"));
    int changes = 0;
    QString controlText;
    // Stands in for a control: each data change copies the linked field's text, or an empty string
    // when no field is bound.
    link.onDataChange = [&] {
        ++changes;
        controlText = link.field() ? link.field()->asString() : QString();
    };
    // Writes the control's text back into the field when the link is asked to update.
    link.onUpdateData = [&] { link.field()->setAsString(controlText); };
    t.addLink(&link);
    // Moving to record 2 fires a data change, which loads that record's HOUSE into the control.
    t.next();
    EXPECT_EQ(controlText, u8("3а"));
    const int before = changes;
    t.edit();
    controlText = QStringLiteral("3b");
    // Marking the link modified makes post call onUpdateData first, so "3b" reaches the field
    // before the record is written.
    link.setModified();
    EXPECT_TRUE(link.modified());
    t.post();
    // Posting fires further data changes.
    EXPECT_GT(changes, before);
    EXPECT_EQ(t.fieldByName(u"HOUSE").asString(), QStringLiteral("3b"));
    EXPECT_THROW(link.setModified(), DbError); // browse mode
    t.close();
    // Closing the table unbinds the field from the link.
    EXPECT_EQ(link.field(), nullptr);
}

TEST(Fields, BlobsGoThroughStreams)
{
    TempFolder dir;
    Table t;
    t.setDatabaseName(dir.path());
    t.setTableName(QStringLiteral("pictures.db"));
    t.addFieldDef(QStringLiteral("Name"), FieldType::String, 10);
    t.addFieldDef(QStringLiteral("Picture"), FieldType::Graphic);
    t.createTable();
    t.open();
    // The explicit length of 27 keeps the bytes after the embedded zero bytes, which the
    // pointer-only constructor would cut off.
    const QByteArray image("LTOCXBND\x18\0\0\0\x03\0\0\0\0\0\0\0\0\0\0\0abc", 27);
    t.append();
    QBuffer in;
    in.setData(image);
    in.open(QIODevice::ReadOnly);
    t.fieldByName(u"Picture").loadFromStream(in);
    t.post();
    // Closing and reopening makes the save below read from the file, not from the record buffer.
    t.close();
    t.open();
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    EXPECT_TRUE(t.fieldByName(u"Picture").isBlob());
    t.fieldByName(u"Picture").saveToStream(out);
    // The bytes come back unchanged, so the blob is stored without conversion.
    EXPECT_EQ(out.data(), image);
}

TEST(Aliases, NameAFolderFromTheSettingsStore)
{
    TempFolder dir;
    dir.write(QStringLiteral("streets.dbf"), streetTable());
    ASSERT_TRUE(setAlias(QStringLiteral("Vyk6"), dir.path()));
    // The alias is looked up without regard to case. Canonical paths let differently spelled paths
    // to the same folder compare equal.
    EXPECT_EQ(QDir(resolveDatabase(QStringLiteral("vyk6"))).canonicalPath(), QDir(dir.path()).canonicalPath());
    Table t;
    t.setDatabaseName(QStringLiteral("Vyk6"));
    // A name without an extension still finds streets.dbf in the alias's folder.
    t.setTableName(QStringLiteral("streets"));
    t.open();
    // All seven records are counted, the deleted fourth one included.
    EXPECT_EQ(t.recordCount(), 7);
    t.close();

    try {
        resolveDatabase(QStringLiteral("NoSuchAlias"));
        ADD_FAILURE() << "an unknown alias resolved";
    } catch (const DbError &e) {
        // The error names the unknown alias.
        EXPECT_TRUE(e.message().contains(QStringLiteral("NoSuchAlias")));
    }
    // A number stored where an alias's folder text is expected makes that alias unresolvable.
    platform::Registry::instance().writeValue(platform::RegRoot::LocalMachine, aliasesKey(), QStringLiteral("Bad"),
                                              platform::Registry::Value(quint32(5)));
    EXPECT_THROW(resolveDatabase(QStringLiteral("Bad")), DbError);
    // setAlias accepts a folder that does not exist, and the check happens only when the alias is
    // resolved.
    ASSERT_TRUE(setAlias(QStringLiteral("Gone"), dir.file(QStringLiteral("nowhere"))));
    EXPECT_THROW(resolveDatabase(QStringLiteral("Gone")), DbError);
    // A plain path to a missing folder is refused the same way as an alias.
    EXPECT_THROW(resolveDatabase(dir.file(QStringLiteral("nowhere"))), DbError);
}

TEST(TableNames, ResolveByExtensionCaseAndFolder)
{
    TempFolder dir;
    QDir(dir.path()).mkdir(QStringLiteral("Sub"));
    // The subfolder and the uppercase extension test matching by case.
    dir.write(QStringLiteral("Sub/Layer.DBF"), streetTable());
    const QString folder = dir.path();
    // A backslash separator and lower case still find Sub/Layer.DBF as a dBase table.
    EXPECT_EQ(resolveTable(folder, QStringLiteral("sub\\layer.dbf"), TableType::Default, true).type, TableType::DBase);
    // Without an extension the existing file is found, and its path comes back with the case it
    // has on disk.
    EXPECT_EQ(resolveTable(folder, QStringLiteral("sub/layer"), TableType::Default, true).path,
              dir.file(QStringLiteral("Sub/Layer.DBF")));
    EXPECT_EQ(resolveTable(folder, dir.file(QStringLiteral("SUB/LAYER.dbf")), TableType::Default, true).path,
              dir.file(QStringLiteral("Sub/Layer.DBF")));
    // With the last argument false the file need not exist, and a bare name gets the default type
    // for names without an extension.
    EXPECT_EQ(resolveTable(folder, QStringLiteral("points"), TableType::Default, false).type, TableType::Paradox);
    // An unknown extension is refused even when the file need not exist.
    EXPECT_THROW(resolveTable(folder, QStringLiteral("layer.txt"), TableType::Default, false), DbError);
    // When the file must exist, a missing one throws.
    EXPECT_THROW(resolveTable(folder, QStringLiteral("nothere.dbf"), TableType::Default, true), DbError);
}

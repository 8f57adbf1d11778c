// dBase tables: reading files of other writers, the exact bytes written on
// append, delete, pack and empty, record numbers that stay physical, and
// damaged files refused with a message.

#include "DbTestSupport.h"

#include "platform/Environment.h"
#include "platform/db/DbfCodec.h"
#include "platform/db/Table.h"
#include "platform/db/TableStorage.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <thread>

#include <unistd.h>

using namespace platform::db;
using namespace dbtest;
using testsupport::TempFolder;

static_assert(static_cast<int>(FieldType::Integer) == 3);
static_assert(static_cast<int>(FieldType::Float) == 6);
static_assert(static_cast<int>(FieldType::Currency) == 7);

namespace {

void openTable(Table &t, const TempFolder &dir, const QString &name, bool exclusive = false)
{
    t.setDatabaseName(dir.path());
    t.setTableName(name);
    t.setExclusive(exclusive);
    t.open();
}

QDateTime fixedNow()
{
    return QDateTime(QDate(2024, 5, 17), QTime(10, 0));
}

} // namespace

TEST(DbfTable, ReadsValuesTypesAndBlanksOfAStandardFile)
{
    TempFolder dir;
    dir.write(QStringLiteral("streets.dbf"), streetTable());
    Table t;
    openTable(t, dir, QStringLiteral("STREETS.DBF")); // another letter case than on disk
    ASSERT_EQ(t.fieldCount(), 6);
    EXPECT_EQ(t.fieldByName(u"id").dataType(), FieldType::Integer);
    EXPECT_EQ(t.fieldByName(u"STREET").dataType(), FieldType::String);
    EXPECT_EQ(t.fieldByName(u"STREET").size(), 30);
    EXPECT_EQ(t.fieldByName(u"AREA").dataType(), FieldType::Float);
    EXPECT_EQ(t.fieldByName(u"AREA").precision(), 2);
    EXPECT_EQ(t.fieldByName(u"DATEEDIT").dataType(), FieldType::Date);
    EXPECT_EQ(t.fieldByName(u"ACTIVE").dataType(), FieldType::Boolean);
    EXPECT_EQ(t.findField(u"NOPE"), nullptr);
    EXPECT_THROW(t.fieldByName(u"NOPE"), DbError);
    EXPECT_EQ(t.recordCount(), 7);

    EXPECT_EQ(t.recNo(), 1);
    EXPECT_EQ(t.fieldByName(u"ID").asInteger(), 1);
    EXPECT_EQ(t.fieldByName(u"STREET").asString(), u8("Шевченка"));
    EXPECT_DOUBLE_EQ(t.fieldByName(u"AREA").asFloat(), 100.5);
    EXPECT_EQ(t.fieldByName(u"DATEEDIT").asDate(), QDate(2024, 1, 15));
    EXPECT_EQ(t.fieldByName(u"DATEEDIT").asString(), QStringLiteral("15.01.2024"));
    EXPECT_TRUE(t.fieldByName(u"ACTIVE").asBoolean());
    EXPECT_EQ(t.fieldByName(u"ACTIVE").asString(), QStringLiteral("True"));

    t.next();
    EXPECT_EQ(t.fieldByName(u"HOUSE").asString(), u8("3а"));
    EXPECT_TRUE(t.fieldByName(u"DATEEDIT").isNull());
    EXPECT_FALSE(t.fieldByName(u"ACTIVE").isNull());
    EXPECT_FALSE(t.fieldByName(u"ACTIVE").asBoolean());

    ASSERT_TRUE(t.setRecNo(7));
    EXPECT_EQ(t.fieldByName(u"STREET").asString(), u8("пров. \"Тихий\""));
    EXPECT_TRUE(t.fieldByName(u"AREA").isNull());
    EXPECT_EQ(t.fieldByName(u"AREA").asString(), QString());
    EXPECT_TRUE(t.fieldByName(u"ACTIVE").isNull());
    t.next();
    EXPECT_TRUE(t.eof());
    EXPECT_EQ(t.recNo(), 7);
}

TEST(DbfTable, EngineTypeFollowsLetterWidthAndDecimals)
{
    const struct {
        char type;
        int length, decimals;
        FieldType expected;
    } cases[] = {
        {'N', 4, 0, FieldType::Smallint}, {'N', 5, 0, FieldType::Integer}, {'N', 9, 0, FieldType::Integer},
        {'N', 10, 0, FieldType::Float},   {'N', 12, 2, FieldType::Float},  {'F', 10, 0, FieldType::Float},
        {'C', 10, 0, FieldType::String},  {'D', 8, 0, FieldType::Date},    {'L', 1, 0, FieldType::Boolean},
        {'M', 10, 0, FieldType::Memo},    {'B', 10, 0, FieldType::Blob},   {'X', 4, 0, FieldType::Unknown},
    };
    for (const auto &c : cases)
        EXPECT_EQ(dbf::engineType(c.type, c.length, c.decimals), c.expected) << c.type << c.length << '.' << c.decimals;
}

TEST(DbfTable, WalksPhysicalRecordsAndReachesADeletedOneByNumber)
{
    TempFolder dir;
    dir.write(QStringLiteral("streets.dbf"), streetTable());
    Table t;
    openTable(t, dir, QStringLiteral("streets.dbf"));
    QList<int> ids;
    for (t.first(); !t.eof(); t.next())
        ids << t.fieldByName(u"ID").asInteger();
    EXPECT_EQ(ids, (QList<int>{1, 2, 3, 4, 5, 6, 7}));

    ASSERT_TRUE(t.setRecNo(4));
    EXPECT_TRUE(t.isDeletedRecord());
    EXPECT_EQ(t.fieldByName(u"ID").asInteger(), 4);
    ASSERT_TRUE(t.setRecNo(5));
    EXPECT_FALSE(t.isDeletedRecord());
    EXPECT_EQ(t.fieldByName(u"ID").asInteger(), 5);
    EXPECT_FALSE(t.setRecNo(8));
    EXPECT_TRUE(t.eof());
    t.first();
    EXPECT_EQ(t.moveBy(3), 3);
    EXPECT_EQ(t.recNo(), 4);
}

TEST(DbfTable, AppendToTheStructureEditorsEmptyFileWritesExactBytes)
{
    // The empty file the table structure editor writes: version 3, date 106-3-1,
    // no records, header 32n + 33, then 0x0D and 0x1A.
    TempFolder dir;
    const std::vector<FieldSpec> fields = {{"NAME", 'C', 12, 0}, {"NUM", 'N', 7, 2}, {"DAY", 'D', 8, 0}, {"OK", 'L', 1, 0}};
    const QByteArray empty = dbfFile(fields, {});
    ASSERT_EQ(empty.size(), 32 * 4 + 34);
    dir.write(QStringLiteral("new.dbf"), empty);

    platform::ScopedService<platform::Clock> clock(fixedNow());
    {
        Table t;
        openTable(t, dir, QStringLiteral("new.dbf"));
        EXPECT_EQ(t.recordCount(), 0);
        EXPECT_TRUE(t.eof());
        t.append();
        t.fieldByName(u"NAME").setAsString(u8("Ярослав"));
        t.fieldByName(u"NUM").setAsString(QStringLiteral("3,5")); // either decimal separator
        t.fieldByName(u"DAY").setAsDate(QDate(2024, 2, 29));
        t.fieldByName(u"OK").setAsBoolean(true);
        t.post();
        EXPECT_EQ(t.recNo(), 1);
        t.append();
        t.fieldByName(u"NAME").setAsString(QStringLiteral("abc"));
        t.fieldByName(u"NUM").setAsFloat(-12.345); // rounds to the field's decimals
        t.post();
        EXPECT_EQ(t.recordCount(), 2);
    }

    const QByteArray bytes = dir.read(QStringLiteral("new.dbf"));
    const int header = 32 * 4 + 33, recLen = 1 + 12 + 7 + 8 + 1;
    ASSERT_EQ(bytes.size(), header + 2 * recLen + 1);
    EXPECT_EQ(static_cast<quint8>(bytes[1]), 124); // 2024
    EXPECT_EQ(static_cast<quint8>(bytes[2]), 5);
    EXPECT_EQ(static_cast<quint8>(bytes[3]), 17);
    EXPECT_EQ(le32At(bytes, 4), 2);
    EXPECT_EQ(bytes.mid(header, recLen), QByteArray(" ") + left(u8("Ярослав"), 12) + QByteArray("   3.50") + "20240229" + "T");
    EXPECT_EQ(bytes.mid(header + recLen, recLen), QByteArray(" ") + left(QStringLiteral("abc"), 12) + QByteArray(" -12.35")
                                                      + QByteArray(8, ' ') + " ");
    EXPECT_EQ(bytes.back(), char(0x1A));

    Table t;
    openTable(t, dir, QStringLiteral("new.dbf"));
    EXPECT_EQ(t.fieldByName(u"NAME").asString(), u8("Ярослав"));
    EXPECT_DOUBLE_EQ(t.fieldByName(u"NUM").asFloat(), 3.5);
    EXPECT_EQ(t.fieldByName(u"DAY").asDate(), QDate(2024, 2, 29));
    EXPECT_TRUE(t.fieldByName(u"OK").asBoolean());
    t.next();
    EXPECT_TRUE(t.fieldByName(u"DAY").isNull());
    EXPECT_TRUE(t.fieldByName(u"OK").isNull());
}

TEST(DbfTable, IdOfANewRowIsTheCountBeforeItPlusOne)
{
    TempFolder dir;
    dir.write(QStringLiteral("streets.dbf"), streetTable());
    Table t;
    openTable(t, dir, QStringLiteral("streets.dbf"));
    t.append();
    // The deleted record still counts: the new row is physical record 8.
    t.fieldByName(u"ID").setAsInteger(t.recordCount() + 1);
    t.post();
    EXPECT_EQ(t.recNo(), 8);
    EXPECT_EQ(t.fieldByName(u"ID").asInteger(), 8);
}

TEST(DbfTable, DeleteMarksAndPackKeepsOrder)
{
    TempFolder dir;
    dir.write(QStringLiteral("streets.dbf"), streetTable());
    platform::ScopedService<platform::Clock> clock(fixedNow());
    Table t;
    openTable(t, dir, QStringLiteral("streets.dbf"), true);
    ASSERT_TRUE(t.setRecNo(2));
    t.deleteRecord();
    // The record keeps its number; the table stands on the following one.
    EXPECT_EQ(t.recNo(), 3);
    EXPECT_EQ(t.fieldByName(u"ID").asInteger(), 3);
    EXPECT_EQ(t.recordCount(), 7);
    ASSERT_TRUE(t.setRecNo(2));
    EXPECT_TRUE(t.isDeletedRecord());
    const QByteArray marked = dir.read(QStringLiteral("streets.dbf"));
    const int header = 32 * 6 + 33, recLen = 1 + 9 + 30 + 10 + 12 + 8 + 1;
    EXPECT_EQ(marked[header + recLen], '*');
    EXPECT_EQ(static_cast<quint8>(marked[1]), 124);

    // Deleting the last record leaves the table at its end.
    ASSERT_TRUE(t.setRecNo(7));
    t.deleteRecord();
    EXPECT_TRUE(t.eof());

    t.packTable();
    EXPECT_EQ(t.recordCount(), 4);
    QList<int> ids;
    for (t.first(); !t.eof(); t.next()) {
        ids << t.fieldByName(u"ID").asInteger();
        EXPECT_EQ(t.recNo(), static_cast<int>(ids.size()));
    }
    EXPECT_EQ(ids, (QList<int>{1, 3, 5, 6}));
    t.close();
    const QByteArray packed = dir.read(QStringLiteral("streets.dbf"));
    EXPECT_EQ(le32At(packed, 4), 4);
    EXPECT_EQ(packed.size(), header + 4 * recLen + 1);
    EXPECT_EQ(packed.back(), char(0x1A));
}

// Fields added to a table follow its own, blank in every row; the rows keep
// their values, places and delete marks, the file its code page mark. A
// handle that holds the table, a name of its own and a closed table with
// another user are refused with the file as it was. dbfread reads the new
// table as written.
TEST(DbfTable, AddedFieldsFollowTheTablesOwnBlankInEveryRow)
{
    TempFolder dir;
    QByteArray table = dbfFile({{"ID", 'N', 9, 0}, {"NAME", 'C', 10, 0}},
                               {record({right(QStringLiteral("1"), 9), left(u8("Луг"), 10)}),
                                record({right(QStringLiteral("2"), 9), left(u8("Сад"), 10)}, true)});
    table[29] = char(0xC9);
    dir.write(QStringLiteral("parcels.dbf"), table);
    platform::ScopedService<platform::Clock> clock(fixedNow());
    Table t;
    t.setDatabaseName(dir.path());
    t.setTableName(QStringLiteral("parcels.dbf"));
    const FieldDefs added{{QStringLiteral("KN"), FieldType::String, 20, 0},
                          {QStringLiteral("AREA"), FieldType::Float, 15, 4}};
    t.addFields(added);

    const QByteArray b = dir.read(QStringLiteral("parcels.dbf"));
    const int header = 32 + 32 * 4 + 1, recLen = 1 + 9 + 10 + 20 + 15;
    EXPECT_EQ(static_cast<quint8>(b[8]) | static_cast<quint8>(b[9]) << 8, header);
    EXPECT_EQ(static_cast<quint8>(b[10]) | static_cast<quint8>(b[11]) << 8, recLen);
    EXPECT_EQ(le32At(b, 4), 2);
    EXPECT_EQ(static_cast<quint8>(b[29]), 0xC9);
    EXPECT_EQ(b.mid(64, 32), table.mid(64, 32));            // NAME as it was
    EXPECT_EQ(b.mid(96, 3), QByteArray("KN\0", 3));
    EXPECT_EQ(b[96 + 11], 'C');
    EXPECT_EQ(static_cast<quint8>(b[96 + 16]), 20);
    EXPECT_EQ(b.mid(128, 5), QByteArray("AREA\0", 5));
    EXPECT_EQ(b[128 + 11], 'N');
    EXPECT_EQ(static_cast<quint8>(b[128 + 16]), 15);
    EXPECT_EQ(static_cast<quint8>(b[128 + 17]), 4);
    EXPECT_EQ(b[160], 0x0D);
    EXPECT_EQ(b.mid(header, 20), table.mid(97, 20));
    EXPECT_EQ(b.mid(header + 20, 35), QByteArray(35, ' '));
    EXPECT_EQ(b[header + recLen], '*');
    EXPECT_EQ(b.size(), header + 2 * recLen + 1);
    EXPECT_EQ(b.back(), char(0x1A));

    // The new fields take values as the table's own.
    openTable(t, dir, QStringLiteral("parcels.dbf"));
    EXPECT_EQ(t.fieldByName(u"AREA").precision(), 4);
    t.append();
    t.fieldByName(u"ID").setValue(3);
    t.fieldByName(u"KN").setValue(QStringLiteral("4810136300:02:001"));
    t.fieldByName(u"AREA").setValue(0.152);
    t.post();
    ASSERT_TRUE(t.setRecNo(1));
    EXPECT_EQ(t.fieldByName(u"NAME").asString(), QStringLiteral("Луг"));
    EXPECT_TRUE(t.fieldByName(u"KN").isNull());

    // Refused by the handle that holds the table open, and for a field the
    // table has.
    const QByteArray before = dir.read(QStringLiteral("parcels.dbf"));
    EXPECT_THROW(t.addFields({{QStringLiteral("OWNER"), FieldType::String, 40, 0}}), DbError);
    t.close();
    EXPECT_THROW(t.addFields({{QStringLiteral("kn"), FieldType::String, 40, 0}}), DbError);
    EXPECT_EQ(dir.read(QStringLiteral("parcels.dbf")), before);
    // Another handle that holds it (a search's query) sees the field once it
    // opens the table again.
    Table other;
    openTable(other, dir, QStringLiteral("parcels.dbf"));
    t.addFields({{QStringLiteral("OWNER"), FieldType::String, 40, 0}});
    other.close();
    openTable(other, dir, QStringLiteral("parcels.dbf"));
    ASSERT_TRUE(other.setRecNo(3));
    EXPECT_TRUE(other.fieldByName(u"OWNER").isNull());
    EXPECT_EQ(other.fieldByName(u"KN").asString(), QStringLiteral("4810136300:02:001"));
    other.close();

    if (const QString python = pythonWithDbfread(); !python.isEmpty()) {
        const QByteArray out =
            run(python, {QStringLiteral("-c"),
                         QStringLiteral("import dbfread,sys\n"
                                        "t = dbfread.DBF(sys.argv[1], encoding='cp1251', load=True)\n"
                                        "print([(f.name, f.type, f.length, f.decimal_count) for f in t.fields])\n"
                                        "for r in t.records: print(r['ID'], r['NAME'], r['KN'], r['AREA'])"),
                         dir.file(QStringLiteral("parcels.dbf"))});
        EXPECT_EQ(QString::fromUtf8(out), QStringLiteral("[('ID', 'N', 9, 0), ('NAME', 'C', 10, 0), ('KN', 'C', 20, 0), "
                                                         "('AREA', 'N', 15, 4), ('OWNER', 'C', 40, 0)]\n1 Луг  None\n"
                                                         "3  4810136300:02:001 0.152\n"));
    }
}

TEST(DbfTable, SavingALayerDeletesRowsOfDeletedObjectsInStep)
{
    // The layer save walks objects and rows together: a kept object moves the
    // table on, a deleted one deletes the current row. Row k + 1 must stay with
    // object k throughout, and the pack then closes the gaps in order.
    TempFolder dir;
    QByteArray bytes = streetTable();
    // Clear the deleted mark of the fixture so that every row is live.
    bytes[32 * 6 + 33 + 3 * (1 + 9 + 30 + 10 + 12 + 8 + 1)] = ' ';
    dir.write(QStringLiteral("layer.dbf"), bytes);
    const bool objectDeleted[] = {false, true, true, false, false, true, false};
    Table t;
    openTable(t, dir, QStringLiteral("layer.dbf"), true);
    t.first();
    for (int k = 0; k < 7; ++k) {
        ASSERT_FALSE(t.eof());
        EXPECT_EQ(t.fieldByName(u"ID").asInteger(), k + 1) << "object " << k;
        if (objectDeleted[k])
            t.deleteRecord();
        else
            t.next();
    }
    t.packTable();
    QList<int> ids;
    for (t.first(); !t.eof(); t.next())
        ids << t.fieldByName(u"ID").asInteger();
    EXPECT_EQ(ids, (QList<int>{1, 4, 5, 7}));
}

TEST(DbfTable, ExclusiveOpenIsHonouredBetweenHandles)
{
    TempFolder dir;
    dir.write(QStringLiteral("streets.dbf"), streetTable());
    Table a, b;
    openTable(a, dir, QStringLiteral("streets.dbf"), true);
    b.setDatabaseName(dir.path());
    b.setTableName(QStringLiteral("Streets.Dbf"));
    EXPECT_THROW(b.open(), DbError);
    a.close();
    openTable(a, dir, QStringLiteral("streets.dbf"));
    b.setExclusive(true);
    try {
        b.open();
        ADD_FAILURE() << "exclusive open of a table in use";
    } catch (const DbError &e) {
        EXPECT_TRUE(e.message().contains(u8("монопольно"))) << e.message().toStdString();
    }
    // Two shared handles see each other's appends; neither may pack.
    b.setExclusive(false);
    b.open();
    b.append();
    b.fieldByName(u"ID").setAsInteger(8);
    b.post();
    EXPECT_EQ(a.recordCount(), 8);
    EXPECT_THROW(a.packTable(), DbError);
    EXPECT_THROW(a.emptyTable(), DbError);
}

// The registry of shared table files is a static made on first use, so a
// table with static storage made before it (a program's cache of tables) is
// released at exit after the registry has ended: the release leaves the ended
// registry alone and the program ends as asked. In a process of its own, where
// no table was opened before.
TEST(TableRegistryDeathTest, AStaticTableReleasedAfterTheRegistryEndedLetsTheProgramEnd)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto program = [] {
        static TempFolder dir;
        static std::optional<Table> table; // made before the registry
        dir.write(QStringLiteral("streets.dbf"), streetTable());
        table.emplace();
        openTable(*table, dir, QStringLiteral("streets.dbf"));
        const bool read = table->recordCount() == 7 && TableLease::inUse(dir.file(QStringLiteral("streets.dbf")));
        alarm(60); // a release that spins at exit fails the test instead of hanging it
        std::exit(read ? 3 : 4);
    };
    EXPECT_EXIT(program(), ::testing::ExitedWithCode(3), "");
}

// Handles of one file share its storage, so two render jobs reading labels
// in two threads read through one file position and one record cache: each
// still reads every record as it is stored.
TEST(DbfTable, TwoThreadsReadOneFileThroughHandlesOfTheirOwn)
{
    TempFolder dir;
    constexpr int count = 20000;
    std::vector<QByteArray> records;
    for (int i = 1; i <= count; ++i)
        records.push_back(record({right(QString::number(i), 9), left(QStringLiteral("R%1").arg(i), 20)}));
    dir.write(QStringLiteral("big.dbf"), dbfFile({{"ID", 'N', 9, 0}, {"NAME", 'C', 20, 0}}, records));
    // One walk forwards, the other backwards: each moves the shared cache
    // away from the other's record.
    auto walk = [&](bool backwards, int &wrong) {
        try {
            Table t;
            openTable(t, dir, QStringLiteral("big.dbf"));
            for (int k = 0; k < count; ++k) {
                const int n = backwards ? count - k : k + 1;
                if (!t.setRecNo(n) || t.fieldByName(u"ID").asInteger() != n
                    || t.fieldByName(u"NAME").asString() != QStringLiteral("R%1").arg(n))
                    ++wrong;
            }
        } catch (const std::exception &) {
            wrong = -1;
        }
    };
    int wrongForwards = 0, wrongBackwards = 0;
    std::thread a([&] { walk(false, wrongForwards); });
    std::thread b([&] { walk(true, wrongBackwards); });
    a.join();
    b.join();
    EXPECT_EQ(wrongForwards, 0);
    EXPECT_EQ(wrongBackwards, 0);
}

TEST(DbfTable, EmptyLeavesHeaderAndEndMark)
{
    TempFolder dir;
    dir.write(QStringLiteral("streets.dbf"), streetTable());
    Table t;
    // A closed table is opened exclusively for the time of it.
    t.setDatabaseName(dir.path());
    t.setTableName(QStringLiteral("streets.dbf"));
    t.emptyTable();
    const QByteArray bytes = dir.read(QStringLiteral("streets.dbf"));
    EXPECT_EQ(bytes.size(), 32 * 6 + 33 + 1);
    EXPECT_EQ(le32At(bytes, 4), 0);
    EXPECT_EQ(bytes.back(), char(0x1A));
    t.open();
    EXPECT_EQ(t.recordCount(), 0);
    EXPECT_EQ(t.fieldCount(), 6);
    t.append();
    t.fieldByName(u"STREET").setAsString(u8("Нова"));
    t.post();
    t.close();
    t.open();
    EXPECT_EQ(t.recordCount(), 1);
    EXPECT_EQ(t.fieldByName(u"STREET").asString(), u8("Нова"));
}

TEST(DbfTable, ValuesThatDoNotFitRaiseAndWriteNothing)
{
    TempFolder dir;
    dir.write(QStringLiteral("streets.dbf"), streetTable());
    const QByteArray before = dir.read(QStringLiteral("streets.dbf"));
    Table t;
    openTable(t, dir, QStringLiteral("streets.dbf"));
    t.edit();
    t.fieldByName(u"STREET").setAsString(u8("Шевченка")); // unchanged text
    t.fieldByName(u"ID").setAsFloat(12345678901.0);       // 11 digits into N(9,0)
    EXPECT_THROW(t.post(), DbError);
    EXPECT_EQ(t.state(), DataSetState::Edit);
    t.cancel();
    EXPECT_THROW(t.fieldByName(u"AREA").setAsString(QStringLiteral("abc")), DbError);
    EXPECT_THROW(t.fieldByName(u"AREA").setAsFloat(1), DbError); // not in edit mode
    EXPECT_EQ(dir.read(QStringLiteral("streets.dbf")), before);

    // Text longer than the field is refused, naming the field's width and
    // what fits, rather than cut without a word.
    t.edit();
    t.fieldByName(u"HOUSE").setAsString(u8("12345678901234ж"));
    EXPECT_EQ(postRefusal(t), u8("Значение \"12345678901234ж\" не помещается в поле HOUSE (C 10): поле вмещает "
                                 "знаков - 10, в значении - 15; помещается \"1234567890\""));
    t.cancel();
    EXPECT_EQ(dir.read(QStringLiteral("streets.dbf")), before);
}

// Another program's 64-bit identifiers in a number field without decimals
// (GDAL's Integer64, N 18 to 20): a double holds whole numbers exactly only
// up to 2^53, and a row rewritten, a value typed or shown must not move
// them by one or two.
TEST(DbfTable, WholeNumbersBeyondWhatADoubleHoldsKeepEveryDigit)
{
    TempFolder dir;
    // ID N(5,0), BIG N(20,0), AREA N(12,2): header 32 + 3 * 32 + 1 = 129,
    // records of 1 + 5 + 20 + 12 = 38 bytes.
    dir.write(QStringLiteral("wide.dbf"),
              dbfFile({{"ID", 'N', 5, 0}, {"BIG", 'N', 20, 0}, {"AREA", 'N', 12, 2}},
                      {record({right(QStringLiteral("1"), 5), right(QStringLiteral("9007199254740993"), 20),
                               right(QStringLiteral("10.50"), 12)}),
                       record({right(QStringLiteral("2"), 5), right(QStringLiteral("-9223372036854775807"), 20),
                               right(QStringLiteral("1.25"), 12)})}));
    Table t;
    openTable(t, dir, QStringLiteral("wide.dbf"));
    EXPECT_EQ(t.fieldByName(u"BIG").asString(), QStringLiteral("9007199254740993"));
    EXPECT_EQ(t.fieldByName(u"BIG").asLargeInt(), 9007199254740993LL);
    // Another field of the row written: the identifier's bytes stay.
    t.edit();
    t.fieldByName(u"AREA").setAsString(QStringLiteral("11,75"));
    t.post();
    QByteArray bytes = dir.read(QStringLiteral("wide.dbf"));
    EXPECT_EQ(bytes.mid(129 + 6, 20), QByteArray("    9007199254740993"));
    EXPECT_EQ(bytes.mid(129 + 26, 12), QByteArray("       11.75"));

    // Values given to the field: typed texts, a 64-bit number, one of the
    // other row copied.
    struct Case {
        QVariant value;
        const char *stored;
    };
    const Case cases[] = {
        {QStringLiteral("9007199254740995"), "    9007199254740995"},
        {QStringLiteral(" -9007199254740993 "), "   -9007199254740993"},
        {QStringLiteral("+9223372036854775807"), " 9223372036854775807"},
        {QVariant::fromValue<qint64>(1234567890123456789LL), " 1234567890123456789"},
        {QVariant::fromValue<qint64>(42), "                  42"},
        {QStringLiteral("12,6"), "                  13"},
    };
    for (const Case &c : cases) {
        t.setRecNo(1);
        t.edit();
        t.fieldByName(u"BIG").setValue(c.value);
        t.post();
        bytes = dir.read(QStringLiteral("wide.dbf"));
        EXPECT_EQ(bytes.mid(129 + 6, 20), QByteArray(c.stored)) << c.value.toString().toStdString();
    }
    t.setRecNo(2);
    const QVariant other = t.fieldByName(u"BIG").value();
    t.setRecNo(1);
    t.edit();
    t.fieldByName(u"BIG").setValue(other);
    t.post();
    EXPECT_EQ(dir.read(QStringLiteral("wide.dbf")).mid(129 + 6, 20), QByteArray("-9223372036854775807"));
    EXPECT_EQ(t.fieldByName(u"BIG").asString(), QStringLiteral("-9223372036854775807"));

    // Too many digits for the field are refused, as any number is.
    t.edit();
    t.fieldByName(u"ID").setAsString(QStringLiteral("9007199254740993"));
    EXPECT_THROW(t.post(), DbError);
    t.cancel();
}

TEST(DbfTable, DamagedFilesAreRefusedWithTheirName)
{
    const QByteArray good = streetTable();
    auto withLe16 = [&](int at, int v) {
        QByteArray b = good;
        testsupport::putLE16(b, at, static_cast<std::int16_t>(v));
        return b;
    };
    QByteArray fieldTooLong = good;
    fieldTooLong[32 + 32 + 16] = static_cast<char>(200); // STREET wider than the record
    QByteArray zeroWidth = good;
    zeroWidth[32 + 16] = 0;
    const struct {
        const char *what;
        QByteArray bytes;
    } cases[] = {
        {"empty file", QByteArray()},
        {"short header", good.left(20)},
        {"header length below 33", withLe16(8, 32)},
        {"header length beyond the file", withLe16(8, 30000)},
        {"record length 0", withLe16(10, 0)},
        {"field beyond the record", fieldTooLong},
        {"field of width 0", zeroWidth},
    };
    for (const auto &c : cases) {
        TempFolder dir;
        dir.write(QStringLiteral("bad.dbf"), c.bytes);
        Table t;
        t.setDatabaseName(dir.path());
        t.setTableName(QStringLiteral("bad.dbf"));
        try {
            t.open();
            ADD_FAILURE() << c.what << ": opened";
        } catch (const DbError &e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("bad.dbf"))) << c.what;
        }
    }
}

TEST(DbfTable, ARecordCountBeyondTheFileIsCutToTheRecordsPresent)
{
    TempFolder dir;
    QByteArray bytes = streetTable();
    testsupport::putLE32(bytes, 4, 1000000);
    const int recLen = 1 + 9 + 30 + 10 + 12 + 8 + 1;
    bytes.chop(1 + recLen / 2); // half of the last record and the end mark are gone
    dir.write(QStringLiteral("cut.dbf"), bytes);
    Table t;
    openTable(t, dir, QStringLiteral("cut.dbf"));
    EXPECT_EQ(t.recordCount(), 6);
    t.last();
    EXPECT_EQ(t.fieldByName(u"ID").asInteger(), 6);
}

TEST(DbfTable, MemoTextsLiveInTheDbtFile)
{
    TempFolder dir;
    // dBase III with memo: version 0x83; the memo file has 512-byte blocks, block 0
    // its header (next free block at byte 0), texts ended by 0x1A 0x1A.
    QByteArray dbf = dbfFile({{"NAME", 'C', 5, 0}, {"NOTE", 'M', 10, 0}},
                             {record({left(QStringLiteral("a"), 5), right(QStringLiteral("1"), 10)}),
                              record({left(QStringLiteral("b"), 5), QByteArray(10, ' ')})});
    dbf[0] = static_cast<char>(0x83);
    QByteArray dbt(1024, '\0');
    testsupport::putLE32(dbt, 0, 2);
    const QByteArray text = platform::toCp1251(u8("Примечание\r\nвторая строка")) + "\x1A\x1A";
    dbt.replace(512, text.size(), text);
    dir.write(QStringLiteral("notes.dbf"), dbf);
    dir.write(QStringLiteral("NOTES.DBT"), dbt);

    Table t;
    openTable(t, dir, QStringLiteral("notes.dbf"));
    EXPECT_EQ(t.fieldByName(u"NOTE").dataType(), FieldType::Memo);
    EXPECT_TRUE(t.fieldByName(u"NOTE").isBlob());
    EXPECT_EQ(t.fieldByName(u"NOTE").asString(), u8("Примечание\r\nвторая строка"));
    t.next();
    EXPECT_TRUE(t.fieldByName(u"NOTE").isNull());
    t.edit();
    t.fieldByName(u"NOTE").setAsString(u8("Новый текст"));
    t.post();
    t.close();
    t.open();
    t.next();
    EXPECT_EQ(t.fieldByName(u"NOTE").asString(), u8("Новый текст"));
    const QByteArray memo = dir.read(QStringLiteral("NOTES.DBT"));
    EXPECT_EQ(le32At(memo, 0), 3);
    EXPECT_EQ(memo.mid(1024, 13), platform::toCp1251(u8("Новый текст")) + "\x1A\x1A");
}

TEST(DbfTable, BinaryMemosKeepEveryByte)
{
    TempFolder dir;
    // A binary memo block: FF FF 08 00, the length with these 8 bytes, the
    // bytes (0x1A and 0x98 among them: no text end, no code page).
    QByteArray dbf = dbfFile({{"PIC", 'B', 10, 0}}, {record({right(QStringLiteral("1"), 10)})});
    dbf[0] = static_cast<char>(0x83);
    QByteArray dbt(1024, '\0');
    testsupport::putLE32(dbt, 0, 2);
    const QByteArray data("\x1A\x98\x00\xFFpicture", 11);
    dbt.replace(512, 8, QByteArray("\xFF\xFF\x08\x00\x13\x00\x00\x00", 8));
    dbt.replace(520, data.size(), data);
    dir.write(QStringLiteral("pics.dbf"), dbf);
    dir.write(QStringLiteral("PICS.DBT"), dbt);

    Table t;
    openTable(t, dir, QStringLiteral("pics.dbf"));
    EXPECT_EQ(t.fieldByName(u"PIC").dataType(), FieldType::Blob);
    EXPECT_EQ(t.fieldByName(u"PIC").asBytes(), data);
    QByteArray bigger(700, '\x1A');
    bigger[699] = '\x98';
    t.edit();
    t.fieldByName(u"PIC").setAsBytes(bigger);
    t.post();
    t.close();
    t.open();
    EXPECT_EQ(t.fieldByName(u"PIC").asBytes(), bigger);
    const QByteArray memo = dir.read(QStringLiteral("PICS.DBT"));
    EXPECT_EQ(le32At(memo, 0), 4); // two blocks taken from block 2
    EXPECT_EQ(memo.mid(1024, 8), QByteArray("\xFF\xFF\x08\x00\xC4\x02\x00\x00", 8));
}

TEST(DbfTable, CreatedTableHasTheDescribedFields)
{
    TempFolder dir;
    Table t;
    t.setDatabaseName(dir.path());
    t.setTableName(QStringLiteral("made.dbf"));
    t.addFieldDef(QStringLiteral("Name"), FieldType::String, 20);
    t.addFieldDef(QStringLiteral("Count"), FieldType::Integer);
    t.addFieldDef(QStringLiteral("Area"), FieldType::Float, 12, 3);
    t.addFieldDef(QStringLiteral("Day"), FieldType::Date);
    t.addFieldDef(QStringLiteral("Flag"), FieldType::Boolean);
    t.createTable();
    const QByteArray bytes = dir.read(QStringLiteral("made.dbf"));
    ASSERT_EQ(bytes.size(), 32 + 5 * 32 + 2);
    EXPECT_EQ(bytes.mid(32, 5), QByteArray("NAME\0", 5));
    EXPECT_EQ(bytes[32 + 11], 'C');
    EXPECT_EQ(bytes[32 + 16], 20);
    EXPECT_EQ(bytes[64 + 11], 'N');
    EXPECT_EQ(bytes[64 + 16], 11);
    EXPECT_EQ(bytes[96 + 16], 12);
    EXPECT_EQ(bytes[96 + 17], 3);
    EXPECT_EQ(bytes[128 + 11], 'D');
    EXPECT_EQ(bytes[160 + 11], 'L');
    EXPECT_EQ(bytes[bytes.size() - 2], char(0x0D));
    EXPECT_EQ(bytes.back(), char(0x1A));

    t.open();
    t.append();
    t.fieldByName(u"NAME").setAsString(u8("Ґанок"));
    t.fieldByName(u"COUNT").setAsInteger(-42);
    t.post();
    EXPECT_EQ(t.fieldByName(u"COUNT").asInteger(), -42);
    EXPECT_EQ(t.fieldByName(u"name").asString(), u8("Ґанок"));

    Table bad;
    bad.setDatabaseName(dir.path());
    bad.setTableName(QStringLiteral("bad.dbf"));
    bad.addFieldDef(QStringLiteral("TOOLONGNAME1"), FieldType::String, 5);
    EXPECT_THROW(bad.createTable(), DbError);
    bad.fieldDefs().clear();
    bad.addFieldDef(QStringLiteral("N"), FieldType::AutoInc);
    bad.fieldDefs().back().type = FieldType::Graphic;
    EXPECT_THROW(bad.createTable(), DbError);
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("bad.dbf"))));
}

TEST(DbfHeader, TheTwoDescriptorWalksDifferOnlyWhereTheHeaderLengthFallsBetweenDescriptors)
{
    // Three descriptors and the end mark at 128; the header length byte
    // pair is rewritten below. Descriptors come as written: a lower-case
    // type letter and the decimals byte of a character field stay as they are.
    QByteArray b = dbfFile({{"A", 'n', 5, 0}, {"B", 'C', 10, 1}, {"C", 'D', 8, 0}}, {});
    using dbf::DescriptorWalk;
    const struct {
        int headerLength;
        size_t withinHeader;
        size_t declared;
    } cases[] = {
        {129, 3, 3}, // 32 * 3 + 33: both read every descriptor
        {117, 2, 3}, // 20 bytes into the third: wholly held 2, rounded 3
        {112, 2, 2}, // 15 bytes into it: rounded down
        {32, 0, 0},  // below 33: the editor reads none
        {5000, 3, 3} // past the bytes: the end mark stops both
    };
    for (const auto &c : cases) {
        b[8] = static_cast<char>(c.headerLength & 0xFF);
        b[9] = static_cast<char>(c.headerLength >> 8);
        ASSERT_EQ(dbf::headerLengthOf(b), c.headerLength);
        EXPECT_EQ(dbf::readDescriptors(b, c.headerLength, DescriptorWalk::WithinHeader).size(), c.withinHeader)
            << c.headerLength;
        EXPECT_EQ(dbf::readDescriptors(b, c.headerLength, DescriptorWalk::Declared).size(), c.declared)
            << c.headerLength;
    }
    const std::vector<dbf::Descriptor> d = dbf::readDescriptors(b, 129, DescriptorWalk::Declared);
    ASSERT_EQ(d.size(), 3u);
    EXPECT_EQ(d[0].name, QStringLiteral("A"));
    EXPECT_EQ(d[0].type, 'n');
    EXPECT_EQ(d[1].length, 10);
    EXPECT_EQ(d[1].decimals, 1);
    EXPECT_EQ(d[2].type, 'D');
}

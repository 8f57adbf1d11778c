// Tables travel between this system and other programs: a table GDAL writes
// opens, reads and takes rows here; tables written here read right in GDAL's
// ogrinfo and in python3-dbfread. Each test is skipped when its program is
// missing.

#include "DbTestSupport.h"

#include "platform/Environment.h"
#include "platform/db/Table.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace platform::db;
using namespace dbtest;
using testsupport::TempFolder;

namespace {

// The rows of a dBase file as python3-dbfread reads them (Windows-1251), as JSON.
QJsonArray readWithDbfread(const QString &python, const QString &file)
{
    // The script opens the table as Windows-1251 and loads every record. ignore_missing_memofile
    // lets a table with no memo file open. Dates become ISO texts through isoformat, and json's
    // default=str turns any other value json cannot write into a text. ensure_ascii=False keeps
    // Cyrillic unescaped.
    const QString script = QStringLiteral(
        "import json, sys, dbfread\n"
        "t = dbfread.DBF(sys.argv[1], encoding='cp1251', load=True, ignore_missing_memofile=True)\n"
        "rows = [{k: (v.isoformat() if hasattr(v, 'isoformat') else v) for k, v in r.items()} for r in t.records]\n"
        "print(json.dumps({'fields': t.field_names, 'rows': rows, 'deleted': len(t.deleted)}, ensure_ascii=False, default=str))\n");
    QString errors;
    // With -c the script runs from the command line and the table path becomes sys.argv[1]; a null
    // result means the run failed.
    const QByteArray out = run(python, {QStringLiteral("-c"), script, file}, &errors);
    // EXPECT rather than ASSERT, since gtest's ASSERT macros cannot be used in a function that
    // returns a value; a failed run leaves the caller's checks to fail.
    EXPECT_FALSE(out.isNull()) << errors.toStdString();
    const QJsonObject o = QJsonDocument::fromJson(out).object();
    // Callers index this array: 0 is the field names, 1 the live rows as objects, 2 the count of
    // deleted records.
    return QJsonArray{o.value(QStringLiteral("fields")), o.value(QStringLiteral("rows")), o.value(QStringLiteral("deleted"))};
}

// GDAL's shapefile table "gdal.dbf" of a GeoJSON text in the folder, its
// texts in the encoding given (ogr2ogr's ENCODING); empty, or ogr2ogr's
// complaint.
QString writeWithOgr2ogr(const QString &ogr2ogr, const TempFolder &dir, const char *geojson, const QString &encoding)
{
    // GeoJSON is read as UTF-8, so the Cyrillic of the literal goes through u8 and toUtf8.
    dir.write(QStringLiteral("in.geojson"), u8(geojson).toUtf8());
    QString errors;
    // The ESRI Shapefile driver writes gdal.dbf beside the shape files, with the layer option
    // ENCODING fixing the code page of its texts. A null output from run counts as failure,
    // reported by ogr2ogr's message or, if it printed none, a fixed one.
    if (run(ogr2ogr, {QStringLiteral("-f"), QStringLiteral("ESRI Shapefile"), QStringLiteral("-lco"),
                      QStringLiteral("ENCODING=") + encoding, dir.file(QStringLiteral("gdal.dbf")),
                      dir.file(QStringLiteral("in.geojson"))},
            &errors)
            .isNull())
        return errors.isEmpty() ? QStringLiteral("ogr2ogr failed") : errors;
    // An empty text means success: the tests ASSERT on it being empty.
    return {};
}

// What ogrinfo lists of a table of the folder, the table alone (a ".shp"
// beside it would make GDAL count the shapes); errors gets its complaint.
QString ogrinfoOf(const QString &ogrinfo, const TempFolder &dir, const QString &table, QString &errors)
{
    // completeBaseName of "gdal.dbf" is "gdal", so gdal.shp and gdal.shx go; removing a file that
    // is not there only returns false.
    QFile::remove(dir.file(QFileInfo(table).completeBaseName() + QStringLiteral(".shp")));
    QFile::remove(dir.file(QFileInfo(table).completeBaseName() + QStringLiteral(".shx")));
    // -al lists every feature of every layer; the tests then search this UTF-8 text for lines such
    // as "STREET (String) = ...".
    return QString::fromUtf8(
        run(ogrinfo, {QStringLiteral("-al"), QStringLiteral("-q"), dir.file(table)}, &errors));
}

} // namespace

TEST(Interop, ATableWrittenByGdalOpensReadsAndTakesRows)
{
    const QString ogr2ogr = program(QStringLiteral("ogr2ogr"));
    const QString ogrinfo = program(QStringLiteral("ogrinfo"));
    // Both programs are needed: ogr2ogr writes the table, ogrinfo reads it back afterwards.
    if (ogr2ogr.isEmpty() || ogrinfo.isEmpty())
        GTEST_SKIP() << "ogr2ogr or ogrinfo is not installed (gdal-bin)";
    TempFolder dir;
    const QString written = writeWithOgr2ogr(ogr2ogr, dir, R"({"type":"FeatureCollection","features":[
{"type":"Feature","geometry":null,"properties":{"ID":1,"STREET":"Шевченка","AREA":12.5,"DATEEDIT":"2024-01-15","ACTIVE":true}},
{"type":"Feature","geometry":null,"properties":{"ID":2,"STREET":"ФРАНКА Івана","AREA":3.25,"DATEEDIT":"2023-12-01","ACTIVE":false}}
]})", QStringLiteral("CP1251"));
    // Nothing below can run without the table, so a failure of ogr2ogr ends the test here.
    ASSERT_TRUE(written.isEmpty()) << written.toStdString();

    {
        Table t;
        t.setDatabaseName(dir.path());
        // The file on disk is gdal.dbf; the test expects the upper-case name to find it.
        t.setTableName(QStringLiteral("GDAL.DBF"));
        t.open();
        ASSERT_EQ(t.recordCount(), 2);
        EXPECT_TRUE(isNumericType(t.fieldByName(u"ID").dataType())); // ID fields come out numeric
        EXPECT_EQ(t.fieldByName(u"ID").dataType(), FieldType::Integer);
        EXPECT_EQ(t.fieldByName(u"AREA").dataType(), FieldType::Float);
        EXPECT_EQ(t.fieldByName(u"DATEEDIT").dataType(), FieldType::Date);
        EXPECT_EQ(t.fieldByName(u"STREET").asString(), u8("Шевченка"));
        EXPECT_DOUBLE_EQ(t.fieldByName(u"AREA").asFloat(), 12.5);
        EXPECT_EQ(t.fieldByName(u"DATEEDIT").asDate(), QDate(2024, 1, 15));
        EXPECT_EQ(t.fieldByName(u"ACTIVE").asInteger(), 1);
        // locate matches the lower-case text against "ФРАНКА Івана", folding Cyrillic case, and
        // moves to that row, which is why ID reads 2 next.
        EXPECT_TRUE(t.locate(QStringLiteral("STREET"), u8("франка івана")));
        EXPECT_EQ(t.fieldByName(u"ID").asInteger(), 2);

        t.append();
        // During append the count is still the two posted rows, so the new ID is 2 + 1 = 3, which
        // ogrinfo must show later.
        t.fieldByName(u"ID").setAsInteger(t.recordCount() + 1);
        t.fieldByName(u"STREET").setAsString(u8("Лесі Українки"));
        // The comma is read as the decimal separator: ogrinfo must list 7.125.
        t.fieldByName(u"AREA").setAsString(QStringLiteral("7,125"));
        t.fieldByName(u"DATEEDIT").setAsDate(QDate(2024, 5, 17));
        t.fieldByName(u"ACTIVE").setAsBoolean(true);
        t.post();
        // Record 1 is edited after the append, so the test covers both an edit and a new row in
        // one session.
        t.setRecNo(1);
        t.edit();
        t.fieldByName(u"STREET").setAsString(u8("Шевченка Т."));
        t.post();
    }

    // The inner block has ended, so the Table no longer exists when ogrinfo reads the file.
    QString errors;
    const QString info = ogrinfoOf(ogrinfo, dir, QStringLiteral("gdal.dbf"), errors);
    ASSERT_FALSE(info.isEmpty()) << errors.toStdString();
    EXPECT_TRUE(info.contains(u8("STREET (String) = Лесі Українки"))) << info.toStdString();
    EXPECT_TRUE(info.contains(u8("STREET (String) = Шевченка Т."))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("ID (Integer) = 3")));
    // ogrinfo prints dates as year/month/day.
    EXPECT_TRUE(info.contains(QStringLiteral("DATEEDIT (Date) = 2024/05/17")));
    EXPECT_TRUE(info.contains(QStringLiteral("AREA (Real) = 7.125")));
    // Two rows from GDAL plus the one appended; the edit of record 1 must not add a row.
    EXPECT_EQ(info.count(QStringLiteral("OGRFeature(")), 3);
}

// GDAL writes UTF-8 with a ".cpg" naming it, as other GIS programs write
// shapefile tables by default: the texts read right here, and rows edited and added here stay UTF-8 for
// GDAL, characters Windows-1251 lacks included.
TEST(Interop, AUtf8TableOfGdalIsReadAndEditedInUtf8)
{
    const QString ogr2ogr = program(QStringLiteral("ogr2ogr"));
    const QString ogrinfo = program(QStringLiteral("ogrinfo"));
    if (ogr2ogr.isEmpty() || ogrinfo.isEmpty())
        GTEST_SKIP() << "ogr2ogr or ogrinfo is not installed (gdal-bin)";
    TempFolder dir;
    const QString written = writeWithOgr2ogr(ogr2ogr, dir, R"({"type":"FeatureCollection","features":[
{"type":"Feature","geometry":null,"properties":{"ID":1,"PURPOSE":"Для садоводства"}},
{"type":"Feature","geometry":null,"properties":{"ID":2,"PURPOSE":"Жайылым"}}
]})", QStringLiteral("UTF-8"));
    ASSERT_TRUE(written.isEmpty()) << written.toStdString();
    // The .cpg file names the encoding; the open below must take the texts as UTF-8 from it.
    ASSERT_TRUE(QFile::exists(dir.file(QStringLiteral("gdal.cpg"))));
    {
        Table t;
        t.setDatabaseName(dir.path());
        t.setTableName(QStringLiteral("gdal.dbf"));
        t.open();
        ASSERT_EQ(t.recordCount(), 2);
        EXPECT_EQ(t.fieldByName(u"PURPOSE").asString(), u8("Для садоводства"));
        // Record 2 gets a text with ғ; the appended row gets one with Ё.
        t.setRecNo(2);
        t.edit();
        t.fieldByName(u"PURPOSE").setAsString(u8("Жанғабыл жайылымы"));
        t.post();
        t.append();
        t.fieldByName(u"ID").setAsInteger(3);
        t.fieldByName(u"PURPOSE").setAsString(u8("Ёлки"));
        t.post();
    }
    QString errors;
    const QString info = ogrinfoOf(ogrinfo, dir, QStringLiteral("gdal.dbf"), errors);
    ASSERT_FALSE(info.isEmpty()) << errors.toStdString();
    EXPECT_TRUE(info.contains(u8("PURPOSE (String) = Для садоводства"))) << info.toStdString();
    EXPECT_TRUE(info.contains(u8("PURPOSE (String) = Жанғабыл жайылымы"))) << info.toStdString();
    EXPECT_TRUE(info.contains(u8("PURPOSE (String) = Ёлки"))) << info.toStdString();
    // As before, three features: two edited or kept, one appended.
    EXPECT_EQ(info.count(QStringLiteral("OGRFeature(")), 3);
}

TEST(Interop, TablesWrittenHereReadInOgrinfo)
{
    const QString ogrinfo = program(QStringLiteral("ogrinfo"));
    if (ogrinfo.isEmpty())
        GTEST_SKIP() << "ogrinfo is not installed (gdal-bin)";
    TempFolder dir;
    Table t;
    t.setDatabaseName(dir.path());
    t.setTableName(QStringLiteral("made.dbf"));
    // String needs its width; here Integer and Date take none, and Float gets width 14 with 3
    // decimals.
    t.addFieldDef(QStringLiteral("NAME"), FieldType::String, 30);
    t.addFieldDef(QStringLiteral("NUM"), FieldType::Integer);
    t.addFieldDef(QStringLiteral("AREA"), FieldType::Float, 14, 3);
    t.addFieldDef(QStringLiteral("DAY"), FieldType::Date);
    t.addFieldDef(QStringLiteral("FLAG"), FieldType::Boolean);
    // The file must exist before open; createTable writes it from the definitions above.
    t.createTable();
    t.open();
    t.append();
    t.fieldByName(u"NAME").setAsString(u8("Ґрунт «Їжак» №5"));
    t.fieldByName(u"NUM").setAsInteger(-17);
    // With three decimals 1234.5678 is stored as 1234.568, the text checked below.
    t.fieldByName(u"AREA").setAsFloat(1234.5678);
    t.fieldByName(u"DAY").setAsDate(QDate(1999, 12, 31));
    t.fieldByName(u"FLAG").setAsBoolean(true);
    t.post();
    t.append();
    t.post(); // a blank row
    // Closed before ogrinfo reads the file.
    t.close();

    QString errors;
    const QString info = ogrinfoOf(ogrinfo, dir, QStringLiteral("made.dbf"), errors);
    ASSERT_FALSE(info.isEmpty()) << errors.toStdString();
    EXPECT_TRUE(info.contains(u8("NAME (String) = Ґрунт «Їжак» №5"))) << info.toStdString();
    // Either integer type name passes, so the check does not depend on which one GDAL reports for
    // this field.
    EXPECT_TRUE(info.contains(QStringLiteral("NUM (Integer64) = -17")) || info.contains(QStringLiteral("NUM (Integer) = -17")))
        << info.toStdString();
    // GDAL lists the logical field as a String holding T.
    EXPECT_TRUE(info.contains(QStringLiteral("FLAG (String) = T"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("AREA (Real) = 1234.568"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("DAY (Date) = 1999/12/31"))) << info.toStdString();
    // The blank row is a feature too: two in all.
    EXPECT_EQ(info.count(QStringLiteral("OGRFeature(")), 2);
}

TEST(Interop, RowsAppendedHereReadInDbfread)
{
    // Empty when no Python with dbfread is found, which skips the test.
    const QString python = pythonWithDbfread();
    if (python.isEmpty())
        GTEST_SKIP() << "python3-dbfread is not installed";
    TempFolder dir;
    // The structure editor's empty file, then rows through the engine, one deleted.
    dir.write(QStringLiteral("new.dbf"),
              dbfFile({{"NAME", 'C', 20, 0}, {"NUM", 'N', 8, 2}, {"DAY", 'D', 8, 0}, {"OK", 'L', 1, 0}}, {}));
    // The clock stays at this moment while the table below is written.
    platform::ScopedService<platform::Clock> clock(QDateTime(QDate(2024, 5, 17), QTime(9, 0)));
    {
        Table t;
        t.setDatabaseName(dir.path());
        t.setTableName(QStringLiteral("new.dbf"));
        t.open();
        // An invalid QDate marks a row whose DAY is left blank.
        const struct {
            const char *name;
            double num;
            QDate day;
            bool ok;
        } rows[] = {{"Шевченка", 1.5, QDate(2024, 1, 2), true},
                    {"Видалений", 2, QDate(), false},
                    {"ЇЖАК", -3.25, QDate(2000, 2, 29), false}};
        for (const auto &r : rows) {
            t.append();
            t.fieldByName(u"NAME").setAsString(u8(r.name));
            // NUM is N(8,2), so 1.5 and -3.25 fit exactly.
            t.fieldByName(u"NUM").setAsFloat(r.num);
            if (r.day.isValid())
                t.fieldByName(u"DAY").setAsDate(r.day);
            t.fieldByName(u"OK").setAsBoolean(r.ok);
            t.post();
        }
        t.setRecNo(2);
        // Row 2, "Видалений", is marked deleted. dbfread lists it under deleted (1) and not in
        // rows, leaving two rows.
        t.deleteRecord();
    }
    // The Table's block has ended, so dbfread reads the file after the engine is done with it.
    const QJsonArray result = readWithDbfread(python, dir.file(QStringLiteral("new.dbf")));
    ASSERT_EQ(result.size(), 3);
    // NAME, NUM, DAY and OK: the four fields of the empty file.
    EXPECT_EQ(result[0].toArray().size(), 4);
    const QJsonArray rows = result[1].toArray();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(result[2].toInt(), 1);
    EXPECT_EQ(rows[0].toObject().value(QStringLiteral("NAME")).toString(), u8("Шевченка"));
    EXPECT_DOUBLE_EQ(rows[0].toObject().value(QStringLiteral("NUM")).toDouble(), 1.5);
    // Dates arrive as isoformat texts from the script.
    EXPECT_EQ(rows[0].toObject().value(QStringLiteral("DAY")).toString(), QStringLiteral("2024-01-02"));
    EXPECT_TRUE(rows[0].toObject().value(QStringLiteral("OK")).toBool());
    EXPECT_EQ(rows[1].toObject().value(QStringLiteral("NAME")).toString(), u8("ЇЖАК"));
    EXPECT_DOUBLE_EQ(rows[1].toObject().value(QStringLiteral("NUM")).toDouble(), -3.25);
    EXPECT_EQ(rows[1].toObject().value(QStringLiteral("DAY")).toString(), QStringLiteral("2000-02-29"));
    EXPECT_FALSE(rows[1].toObject().value(QStringLiteral("OK")).toBool());
}

// The code page of a table's texts: a ".cpg" beside the table names it, as
// other GIS programs write one; UTF-8 tables are read and written in UTF-8
// with the field widths in bytes, DOS tables in code page 866, and a
// character a table's code page lacks is refused rather than written as "?".

#include "DbTestSupport.h"

#include "platform/db/DbfCodec.h"
#include "platform/db/DbfFile.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"

#include <QFile>

#include <functional>

#include <gtest/gtest.h>

using namespace platform::db;
using namespace dbtest;
using testsupport::TempFolder;

namespace {

// A table of two fields, "ИМЯ" C(7) and "N" N(3), whose texts are UTF-8,
// byte by byte: the header (32 bytes), two descriptors at 32 and 64, the end
// of the header at 96, records of 11 bytes at 97 and 108, the end mark at 119.
// The second record holds "Ёжик" cut by its writer inside the "к".
QByteArray utf8Table()
{
    QByteArray b(120, '\0');
    b[0] = 0x03;
    b[1] = 124; // 2024-01-02
    b[2] = 1;
    b[3] = 2;
    b[4] = 2;   // records
    b[8] = 97;  // header length
    b[10] = 11; // record length
    const char name[] = "\xD0\x98\xD0\x9C\xD0\xAF"; // ИМЯ
    for (int i = 0; i < 6; ++i)
        b[32 + i] = name[i];
    b[43] = 'C';
    b[48] = 7;
    b[64] = 'N';
    b[75] = 'N';
    b[80] = 3;
    b[96] = 0x0D;
    b.replace(97, 11, QByteArray(" \xD0\x81\xD0\xB6     1", 11));     // Ёж
    b.replace(108, 11, QByteArray(" \xD0\x81\xD0\xB6\xD0\xB8\xD0  2", 11)); // Ёжи + half a к
    b[119] = 0x1A;
    return b;
}

QByteArray tableBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void openCodePageTable(Table &t, const TempFolder &dir, const QString &name)
{
    t.setDatabaseName(dir.path());
    t.setTableName(name);
    t.open();
}

} // namespace

TEST(CodePage, TheNamesACpgFileGives)
{
    using dbf::TextEncoding;
    const struct {
        QByteArray bytes;
        TextEncoding encoding;
        bool known;
    } cases[] = {
        {"UTF-8", TextEncoding::Utf8, true},
        {"utf8\r\n", TextEncoding::Utf8, true},
        {" 65001 ", TextEncoding::Utf8, true},
        {"\xEF\xBB\xBFUTF-8", TextEncoding::Utf8, true}, // a text editor's mark before the name
        {"1251", TextEncoding::Windows1251, true},
        {"cp1251", TextEncoding::Windows1251, true},
        {"ANSI 1251", TextEncoding::Windows1251, true},
        {"Windows-1251\n", TextEncoding::Windows1251, true},
        {"866", TextEncoding::Dos866, true},
        {"CP866", TextEncoding::Dos866, true},
        {"ANSI 1252", TextEncoding::Windows1251, false},
        {"UTF-16", TextEncoding::Windows1251, false},
        {"UTF 8", TextEncoding::Windows1251, false},
        // An empty file names nothing: the table is read as every other.
        {"", TextEncoding::Windows1251, true},
        {"\r\n", TextEncoding::Windows1251, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.bytes.toStdString());
        const dbf::CodePage page = dbf::codePageOfName(c.bytes);
        EXPECT_EQ(page.encoding, c.encoding);
        EXPECT_EQ(page.known, c.known);
    }
    EXPECT_EQ(dbf::codePageOfName("ANSI 1252\r\n").name, QStringLiteral("ANSI 1252"));
}

TEST(CodePage, AUtf8TableIsReadAndWrittenInUtf8WithWidthsInBytes)
{
    TempFolder dir;
    dir.write(QStringLiteral("t.dbf"), utf8Table());
    // Found in another letter case, as the other files beside a layer are.
    dir.write(QStringLiteral("T.CPG"), "utf8\r\n");
    {
        Table t;
        openCodePageTable(t, dir, QStringLiteral("t.dbf"));
        EXPECT_EQ(t.textEncoding(), dbf::TextEncoding::Utf8);
        ASSERT_EQ(t.fieldCount(), 2);
        EXPECT_EQ(t.field(0).fieldName(), u8("ИМЯ"));
        EXPECT_EQ(t.field(0).size(), 7);
        t.first();
        EXPECT_EQ(t.field(0).asString(), u8("Ёж"));
        t.next();
        // The character its writer cut at the field's width is left out.
        EXPECT_EQ(t.field(0).asString(), u8("Ёжи"));
        EXPECT_TRUE(t.locate(u8("ИМЯ"), u8("ёЖИ")));

        // Written back in UTF-8: "Жанғабыл" takes 16 bytes, the field 7; it
        // is refused, naming the width in bytes and what fits: the three
        // letters before the "ғ" (2 bytes) that would not fit whole.
        t.setRecNo(1);
        t.edit();
        t.field(0).setAsString(u8("Жанғабыл"));
        EXPECT_EQ(postRefusal(t), u8("Значение \"Жанғабыл\" не помещается в поле ИМЯ (C 7): в кодировке UTF-8 "
                                     "таблицы поле вмещает байт - 7, значение занимает - 16; помещается \"Жан\""));
        t.cancel();
        EXPECT_EQ(t.field(0).asString(), u8("Ёж"));
        t.edit();
        t.field(0).setAsString(u8("Жан"));
        t.post();
        // A character Windows-1251 lacks is at home in UTF-8.
        t.append();
        t.field(0).setAsString(u8("ә"));
        t.field(1).setAsInteger(3);
        t.post();
    }
    const QByteArray bytes = tableBytes(dir.file(QStringLiteral("t.dbf")));
    ASSERT_EQ(bytes.size(), 131);
    EXPECT_EQ(bytes[4], 3); // records
    EXPECT_EQ(bytes.mid(32, 6), QByteArray("\xD0\x98\xD0\x9C\xD0\xAF")); // the name as it was
    EXPECT_EQ(bytes.mid(97, 11), QByteArray(" \xD0\x96\xD0\xB0\xD0\xBD   1", 11));
    EXPECT_EQ(bytes.mid(108, 11), QByteArray(" \xD0\x81\xD0\xB6\xD0\xB8\xD0  2", 11)); // untouched
    EXPECT_EQ(bytes.mid(119, 11), QByteArray(" \xD3\x99       3", 11));
    EXPECT_EQ(bytes[130], 0x1A);
}

TEST(CodePage, SqlOnAUtf8TableComparesItsTexts)
{
    TempFolder dir;
    dir.write(QStringLiteral("t.dbf"), utf8Table());
    dir.write(QStringLiteral("t.cpg"), "UTF-8");
    const struct {
        const char *sql;
        QStringList names;
    } cases[] = {
        // LIKE is taken over by the table, on the record's bytes.
        {"Select * From \"t.dbf\" Where N > 0 And \"ИМЯ\" Like '%жи%'", {u8("Ёжи")}},
        {"Select * From \"t.dbf\" Where \"ИМЯ\" Like 'ёж%' Order By N", {u8("Ёж"), u8("Ёжи")}},
        {"Select * From \"t.dbf\" Where \"ИМЯ\" = 'ЁЖ'", {u8("Ёж")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sql);
        Query q;
        q.setDatabaseName(dir.path());
        q.setSql({u8(c.sql)});
        q.open();
        QStringList names;
        for (q.first(); !q.eof(); q.next())
            names << q.field(0).asString();
        EXPECT_EQ(names, c.names);
    }
    // An update through SQL writes UTF-8.
    Query u;
    u.setDatabaseName(dir.path());
    u.setSql({u8("Update \"t.dbf\" Set \"ИМЯ\" = 'Ель' Where N = 2")});
    u.execSql();
    EXPECT_EQ(tableBytes(dir.file(QStringLiteral("t.dbf"))).mid(108, 11), QByteArray(" \xD0\x95\xD0\xBB\xD1\x8C   2", 11));
}

TEST(CodePage, ADosTableOfItsCpgIsReadAndWrittenInCodePage866)
{
    TempFolder dir;
    // "Привет" in code page 866 in a C(6) field; records at 65.
    dir.write(QStringLiteral("dos.dbf"), dbfFile({{"NAME", 'C', 6, 0}}, {QByteArray(" \x8F\xE0\xA8\xA2\xA5\xE2", 7)}));
    dir.write(QStringLiteral("dos.cpg"), "CP866");
    {
        Table t;
        openCodePageTable(t, dir, QStringLiteral("dos.dbf"));
        t.first();
        EXPECT_EQ(t.field(0).asString(), u8("Привет"));
        t.edit();
        t.field(0).setAsString(u8("Ёлка"));
        t.post();
        t.edit();
        t.field(0).setAsString(u8("Ґ"));
        EXPECT_THROW(t.post(), DbError); // not in code page 866
        t.cancel();
    }
    EXPECT_EQ(tableBytes(dir.file(QStringLiteral("dos.dbf"))).mid(65, 7), QByteArray(" \xF0\xAB\xAA\xA0  ", 7));
}

TEST(CodePage, ACharacterTheTablesCodePageLacksIsRefusedNamingIt)
{
    TempFolder dir;
    dir.write(QStringLiteral("t.dbf"), dbfFile({{"NAME", 'C', 10, 0}}, {record({left(u8("Дом"), 10)})}));
    const QByteArray before = tableBytes(dir.file(QStringLiteral("t.dbf")));
    Table t;
    openCodePageTable(t, dir, QStringLiteral("t.dbf"));
    t.first();
    t.edit();
    t.field(0).setAsString(u8("Жанғабыл ә"));
    try {
        t.post();
        ADD_FAILURE() << "written";
    } catch (const DbError &e) {
        EXPECT_TRUE(e.message().contains(u8("ғә"))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("Windows-1251"))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("NAME"))) << e.message().toStdString();
    }
    t.cancel();
    t.close();
    EXPECT_EQ(tableBytes(dir.file(QStringLiteral("t.dbf"))), before);
}

TEST(CodePage, AnUnknownNameReadsAsWindows1251)
{
    TempFolder dir;
    dir.write(QStringLiteral("t.dbf"), dbfFile({{"NAME", 'C', 10, 0}}, {record({left(u8("Дом"), 10)})}));
    dir.write(QStringLiteral("t.cpg"), "ANSI 1252");
    const dbf::CodePage page = tableCodePage(dir.file(QStringLiteral("t.dbf")));
    EXPECT_FALSE(page.known);
    EXPECT_EQ(page.file, dir.file(QStringLiteral("t.cpg")));
    Table t;
    openCodePageTable(t, dir, QStringLiteral("t.dbf"));
    t.first();
    EXPECT_EQ(t.field(0).asString(), u8("Дом"));
}

// A text longer than its character field is refused in every code page,
// naming the field, its width (in UTF-8 in bytes, which a Cyrillic letter
// takes two of) and what fits; the check before writing says the same, and
// the file keeps its bytes. A text of the field's width is written whole.
TEST(CodePage, ATextLongerThanItsFieldIsRefusedInEveryCodePage)
{
    const struct {
        const char *cpg;      // nullptr: no ".cpg" (Windows-1251)
        const char *fitting;  // exactly the field's width
        const char *longer;
        const char *message;
    } cases[] = {
        {nullptr, "Иванов Иван Иванович Иванов Иван Иванови", "Іваненко-Сидоренко Олександра Володимирівна",
         "Значение \"Іваненко-Сидоренко Олександра Володимирівна\" не помещается в поле OWNER (C 40): поле "
         "вмещает знаков - 40, в значении - 43; помещается \"Іваненко-Сидоренко Олександра Володимирі\""},
        {"UTF-8", "Ґудзь Ґалина Ївгенівн", "Ґудзь Ґалина Ївгенівна-Єрмоленко",
         "Значение \"Ґудзь Ґалина Ївгенівна-Єрмоленко\" не помещается в поле OWNER (C 40): в кодировке UTF-8 "
         "таблицы поле вмещает байт - 40, значение занимает - 61; помещается \"Ґудзь Ґалина Ївгенівн\""},
        {"866", "Ёлкина Ольга Петровна, ул. Садовая, 12аб", "Ёлкина Ольга Петровна, ул. Садовая, 12абв",
         "Значение \"Ёлкина Ольга Петровна, ул. Садовая, 12абв\" не помещается в поле OWNER (C 40): поле вмещает "
         "знаков - 40, в значении - 41; помещается \"Ёлкина Ольга Петровна, ул. Садовая, 12аб\""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.cpg ? c.cpg : "no .cpg");
        TempFolder dir;
        dir.write(QStringLiteral("t.dbf"), dbfFile({{"OWNER", 'C', 40, 0}, {"N", 'N', 3, 0}},
                                                  {record({left(QStringLiteral("x"), 40), right(QStringLiteral("1"), 3)})}));
        if (c.cpg)
            dir.write(QStringLiteral("t.cpg"), c.cpg);
        const QByteArray before = tableBytes(dir.file(QStringLiteral("t.dbf")));
        Table t;
        openCodePageTable(t, dir, QStringLiteral("t.dbf"));
        t.first();
        EXPECT_EQ(t.field(0).writeFault(u8(c.longer)), u8(c.message));
        EXPECT_EQ(t.field(0).writeFault(u8(c.fitting)), QString());
        t.edit();
        t.field(0).setAsString(u8(c.longer));
        EXPECT_EQ(postRefusal(t), u8(c.message));
        t.cancel();
        EXPECT_EQ(tableBytes(dir.file(QStringLiteral("t.dbf"))), before);
        // A calculation into the field (an SQL statement) is refused whole.
        {
            Query q;
            q.setDatabaseName(dir.path());
            q.setSqlText(QStringLiteral("Update \"t.dbf\" Set OWNER = '") + u8(c.longer) + QStringLiteral("'"));
            try {
                q.execSql();
                ADD_FAILURE() << "a statement wrote a text longer than its field";
            } catch (const DbError &e) {
                EXPECT_TRUE(e.message().contains(u8(c.message))) << e.message().toStdString();
            }
            EXPECT_EQ(tableBytes(dir.file(QStringLiteral("t.dbf"))), before);
        }
        t.edit();
        t.field(0).setAsString(u8(c.fitting));
        t.post();
        t.close();
        openCodePageTable(t, dir, QStringLiteral("t.dbf"));
        t.first();
        EXPECT_EQ(t.field(0).asString(), u8(c.fitting));
        t.close();
        // GDAL reads the whole text in the table's code page.
        if (const QString ogrinfo = program(QStringLiteral("ogrinfo")); !ogrinfo.isEmpty()) {
            const QString encoding = !c.cpg ? QStringLiteral("CP1251") : c.cpg == QByteArray("866") ? QStringLiteral("CP866")
                                                                                                   : QStringLiteral("UTF-8");
            const QString info = QString::fromUtf8(run(ogrinfo, {QStringLiteral("-q"), QStringLiteral("-al"),
                                                                 QStringLiteral("-oo"), QStringLiteral("ENCODING=") + encoding,
                                                                 dir.file(QStringLiteral("t.dbf"))}));
            EXPECT_TRUE(info.contains(QStringLiteral("OWNER (String) = ") + u8(c.fitting))) << info.toStdString();
        }
    }
}

// The code page the texts themselves show where the ".cpg" lies or is
// missing: a table without one whose header names no code page (byte 29 is
// 0) is read as UTF-8 where that reading is far likelier, not where
// Windows-1251 capitals happen to form UTF-8 ("НІ", "ЛІНІЯ"); a ".cpg"
// naming UTF-8 beside texts none of which is UTF-8 (a stale one) is
// contradicted and the texts read as Windows-1251; one naming Windows-1251
// is followed whatever the texts; rows of a UTF-8 table that are not are
// counted.
TEST(CodePage, TheTextsSayWhatALyingOrMissingCpgDoesNot)
{
    const QByteArray owner1251 = platform::toCp1251(u8("Ёлкина Ольга"));
    const QByteArray ownerUtf8 = u8("Ёлкина Ольга").toUtf8();
    // "НІ" and "ЛІНІЯ" in Windows-1251, whose bytes are UTF-8 ("Ͳ", "˲Ͳ")
    // but for the "Я" before the blanks.
    const QByteArray no1251("\xCD\xB2"), line1251("\xCB\xB2\xCD\xB2\xDF");
    const auto cell = [](const QByteArray &bytes) { return bytes + QByteArray(30 - bytes.size(), ' '); };
    const auto table = [&](std::vector<QByteArray> owners, char ldid) {
        std::vector<QByteArray> records;
        for (const QByteArray &o : owners)
            records.push_back(record({cell(o)}));
        QByteArray b = dbfFile({{"OWNER", 'C', 30, 0}}, records);
        b[29] = ldid;
        return b;
    };
    using dbf::TextEncoding;
    const struct {
        const char *what;
        QByteArray bytes;
        const char *cpg;
        TextEncoding encoding;
        bool contradicted, found;
        qint64 rowsNotUtf8, first;
        const char *read;   // the first row as read
    } cases[] = {
        {"UTF-8 texts, no .cpg, no code page byte", table({"Sad", ownerUtf8}, 0), nullptr, TextEncoding::Utf8,
         false, true, 0, 0, "Sad"},
        {"UTF-8 cut inside a letter at the field's end", table({u8("AЁЁЁЁЁЁЁЁЁЁЁЁЁЁЁЁ").toUtf8().left(30)}, 0),
         nullptr, TextEncoding::Utf8, false, true, 0, 0, "AЁЁЁЁЁЁЁЁЁЁЁЁЁЁ"},
        {"UTF-8 texts, a code page byte of 1251", table({ownerUtf8}, char(0x57)), nullptr, TextEncoding::Windows1251,
         false, false, 0, 0, "РЃР»РєРёРЅР° РћР»СЊРіР°"},
        {"1251 texts, no .cpg", table({owner1251}, 0), nullptr, TextEncoding::Windows1251, false, false, 0, 0,
         "Ёлкина Ольга"},
        {"ASCII texts, no .cpg", table({"Sad"}, 0), nullptr, TextEncoding::Windows1251, false, false, 0, 0, "Sad"},
        {"1251 texts, a .cpg of UTF-8", table({"Sad", owner1251, owner1251}, 0), "UTF-8", TextEncoding::Windows1251,
         true, false, 0, 0, "Sad"},
        {"UTF-8 texts, one row of 1251", table({ownerUtf8, owner1251, ownerUtf8, owner1251}, 0), "UTF-8",
         TextEncoding::Utf8, false, false, 2, 2, "Ёлкина Ольга"},
        {"UTF-8 texts with a stray byte inside (a writer cut a letter)",
         table({u8("ЁЁЁЁЁ").toUtf8().left(9) + u8("ЁЁЁЁ").toUtf8(), ownerUtf8}, 0), "UTF-8", TextEncoding::Utf8, false,
         false, 1, 1, "ЁЁЁЁ\uFFFDЁЁЁЁ"},
        {"UTF-8 texts, a .cpg of 1251 (followed)", table({ownerUtf8}, char(0xC9)), "1251", TextEncoding::Windows1251,
         false, false, 0, 0, "РЃР»РєРёРЅР° РћР»СЊРіР°"},
        {"Ukrainian capitals forming UTF-8, a .cpg of 1251", table({no1251, line1251, "A-2"}, char(0xC9)), "1251",
         TextEncoding::Windows1251, false, false, 0, 0, "НІ"},
        {"Ukrainian capitals forming UTF-8, no .cpg, no code page byte", table({no1251, line1251, no1251}, 0), nullptr,
         TextEncoding::Windows1251, false, false, 0, 0, "НІ"},
        {"capitals whose UTF-8 is a Cyrillic letter too (РІ: в), no .cpg", table({QByteArray("\xD0\xB2")}, 0), nullptr,
         TextEncoding::Windows1251, false, false, 0, 0, "РІ"},
        {"UTF-8 Latin letters, no .cpg", table({u8("Müller Straße").toUtf8()}, 0), nullptr, TextEncoding::Utf8, false,
         true, 0, 0, "Müller Straße"},
        {"UTF-8 texts, a .cpg of 866", table({ownerUtf8, u8("ул. Садовая").toUtf8()}, 0), "866", TextEncoding::Utf8,
         true, false, 0, 0, "Ёлкина Ольга"},
        {"1251 texts, a .cpg of 866 (its box drawings are their capitals)",
         table({owner1251, platform::toCp1251(u8("ул. садовая"))}, 0), "866", TextEncoding::Windows1251, true, false, 0,
         0, "Ёлкина Ольга"},
        {"866 texts, a .cpg of 866", table({platform::toCp866(u8("Ёлкина Ольга"))}, 0), "866", TextEncoding::Dos866,
         false, false, 0, 0, "Ёлкина Ольга"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder dir;
        dir.write(QStringLiteral("t.dbf"), c.bytes);
        if (c.cpg)
            dir.write(QStringLiteral("t.cpg"), c.cpg);
        const dbf::CodePage page = tableCodePage(dir.file(QStringLiteral("t.dbf")), true);
        EXPECT_EQ(page.encoding, c.encoding);
        EXPECT_EQ(page.contradicted, c.contradicted);
        EXPECT_EQ(page.foundUtf8, c.found);
        EXPECT_EQ(page.rowsNotUtf8, c.rowsNotUtf8);
        EXPECT_EQ(page.firstRowNotUtf8, c.first);
        Table t;
        openCodePageTable(t, dir, QStringLiteral("t.dbf"));
        EXPECT_EQ(t.textEncoding(), c.encoding);
        t.first();
        if (c.read) {
            EXPECT_EQ(t.field(0).asString().toStdString(), std::string(c.read));
        }
    }
}

// An edit of a table whose Windows-1251 capitals happen to form UTF-8 ("НІ",
// "ЛІНІЯ"), with a ".cpg" naming 1251 and without one, goes into the table
// in Windows-1251 beside the texts it holds: other programs read the new
// value and the old ones alike (a "ТАК" written as UTF-8 read "РўРђРљ").
TEST(CodePage, AnEditIsWrittenInTheTablesOwnCodePage)
{
    // ZASTAVA C(10) and KIND C(20): the descriptors at 32 and 64, the end of
    // the header at 96, one record of 31 bytes at 97, the end mark at 128.
    QByteArray bytes(129, '\0');
    bytes[0] = 0x03;
    bytes[1] = 126;
    bytes[2] = 1;
    bytes[3] = 1;
    bytes[4] = 1;   // records
    bytes[8] = 97;  // header length
    bytes[10] = 31; // record length
    bytes.replace(32, 7, "ZASTAVA");
    bytes[43] = 'C';
    bytes[48] = 10;
    bytes.replace(64, 4, "KIND");
    bytes[75] = 'C';
    bytes[80] = 20;
    bytes[96] = 0x0D;
    bytes.replace(97, 31, QByteArray(" \xCD\xB2        \xCB\xB2\xCD\xB2\xDF               ", 31));
    bytes[128] = 0x1A;
    for (const bool cpg : {true, false}) {
        SCOPED_TRACE(cpg ? "with a .cpg of 1251" : "without a .cpg");
        TempFolder dir;
        dir.write(QStringLiteral("uch.dbf"), bytes);
        if (cpg)
            dir.write(QStringLiteral("uch.cpg"), "1251");
        Table t;
        openCodePageTable(t, dir, QStringLiteral("uch.dbf"));
        EXPECT_EQ(t.textEncoding(), dbf::TextEncoding::Windows1251);
        t.first();
        EXPECT_EQ(t.field(0).asString(), u8("НІ"));
        EXPECT_EQ(t.field(1).asString(), u8("ЛІНІЯ"));
        t.edit();
        t.field(0).setAsString(u8("ТАК"));
        t.post();
        t.close();
        const QByteArray after = tableBytes(dir.file(QStringLiteral("uch.dbf")));
        EXPECT_EQ(after.mid(98, 10), QByteArray("\xD2\xC0\xCA       "));
        EXPECT_EQ(after.mid(108, 20), bytes.mid(108, 20));
        if (const QString ogrinfo = program(QStringLiteral("ogrinfo")); !ogrinfo.isEmpty()) {
            QStringList args{QStringLiteral("-q"), QStringLiteral("-al")};
            if (!cpg)
                args << QStringLiteral("-oo") << QStringLiteral("ENCODING=CP1251");
            const QString info = QString::fromUtf8(run(ogrinfo, args << dir.file(QStringLiteral("uch.dbf"))));
            EXPECT_TRUE(info.contains(u8("ZASTAVA (String) = ТАК"))) << info.toStdString();
            EXPECT_TRUE(info.contains(u8("KIND (String) = ЛІНІЯ"))) << info.toStdString();
        }
    }
}

// A table without a ".cpg" or a code page byte is read as UTF-8 where its
// texts show it; an edit that leaves fewer letters beside an odd character
// would tip that showing, and the rows would read in Windows-1251 from then
// on ("Р•Р»СЊ"). Every road that changes its texts writes the code page down
// first, so the table reads as it did, here and in other programs.
TEST(CodePage, ATableReadAsUtf8OnItsTextsStaysUtf8AfterAnEdit)
{
    // "Ёлкина Ольга": 11 letters; "Ω": one odd character (its UTF-8 is no
    // Cyrillic letter), the most a text of 10 letters may hold beside it.
    const auto cell = [](const QString &text) {
        const QByteArray bytes = text.toUtf8();
        return bytes + QByteArray(30 - bytes.size(), ' ');
    };
    const QByteArray bytes =
        dbfFile({{"OWNER", 'C', 30, 0}}, {record({cell(u8("Ёлкина Ольга"))}), record({cell(u8("Ω"))})});
    using Edit = std::function<void(const TempFolder &)>;
    const auto onTable = [](std::function<void(Table &)> change) {
        return [change](const TempFolder &dir) {
            Table t;
            openCodePageTable(t, dir, QStringLiteral("t.dbf"));
            ASSERT_EQ(t.textEncoding(), dbf::TextEncoding::Utf8);
            change(t);
            t.close();
        };
    };
    const struct {
        const char *what;
        Edit edit;
        QStringList rows;
    } cases[] = {
        {"an edit in the table", onTable([](Table &t) {
             t.first();
             t.edit();
             t.field(0).setAsString(u8("Ель"));
             t.post();
         }),
         {u8("Ель"), u8("Ω")}},
        {"an update through SQL",
         [](const TempFolder &dir) {
             Query u;
             u.setDatabaseName(dir.path());
             u.setSql({u8("Update \"t.dbf\" Set OWNER = 'Ель' Where OWNER Like 'Ёл%'")});
             u.execSql();
         },
         {u8("Ель"), u8("Ω")}},
        {"a row deleted and the table packed", onTable([](Table &t) {
             t.first();
             t.deleteRecord();
             t.packTable();
             t.append();
             t.field(0).setAsString(u8("Ель"));
             t.post();
         }),
         {u8("Ω"), u8("Ель")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder dir;
        dir.write(QStringLiteral("t.dbf"), bytes);
        ASSERT_TRUE(tableCodePage(dir.file(QStringLiteral("t.dbf"))).foundUtf8);
        c.edit(dir);
        EXPECT_EQ(dir.read(QStringLiteral("t.cpg")), QByteArray("UTF-8"));
        EXPECT_EQ(tableCodePage(dir.file(QStringLiteral("t.dbf"))).encoding, dbf::TextEncoding::Utf8);
        Table t;
        openCodePageTable(t, dir, QStringLiteral("t.dbf"));
        QStringList rows;
        for (t.first(); !t.eof(); t.next())
            rows << t.field(0).asString();
        EXPECT_EQ(rows, c.rows);
        if (const QString ogrinfo = program(QStringLiteral("ogrinfo")); !ogrinfo.isEmpty()) {
            const QString info = QString::fromUtf8(
                run(ogrinfo, {QStringLiteral("-q"), QStringLiteral("-al"), dir.file(QStringLiteral("t.dbf"))}));
            for (const QString &row : c.rows)
                EXPECT_TRUE(info.contains(QStringLiteral("OWNER (String) = ") + row)) << info.toStdString();
        }
    }
}

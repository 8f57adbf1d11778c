// Local SQL: every form the windows send, on small fixtures; live results
// that write the table; statements without results; the select-only mode for
// requests of other programs; errors.

#include "DbTestSupport.h"

#include "platform/Environment.h"

#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/SqlDialect.h"
#include "platform/db/SqlSupport.h"
#include "platform/db/Table.h"

#include <gtest/gtest.h>

using namespace platform::db;
using namespace dbtest;
using testsupport::TempFolder;

namespace {

QStringList column(Query &q, const QString &field)
{
    QStringList out;
    for (q.first(); !q.eof(); q.next())
        out << q.fieldByName(field).asString();
    return out;
}

// The rows a statement gives over the folder's tables, each its cells
// joined by "|" (dates in ISO), or "error: " and the engine's message.
QStringList resultRows(const TempFolder &dir, const QString &sql)
{
    Query q;
    q.setDatabaseName(dir.path());
    q.setSqlText(sql);
    QStringList out;
    try {
        q.open();
    } catch (const DbError &e) {
        return QStringList{QStringLiteral("error: ") + e.message()};
    }
    for (q.first(); !q.eof(); q.next()) {
        QStringList cells;
        for (int i = 0; i < q.fieldCount(); ++i)
            cells << (q.field(i).dataType() == FieldType::Date ? q.field(i).asDate().toString(Qt::ISODate)
                                                                : q.field(i).asString());
        out << cells.join(u'|');
    }
    return out;
}

// The cadastral database of the alias "Vyk6": work tables with long names.
void makeCadastre(const TempFolder &dir)
{
    auto make = [&](const QString &name, const std::vector<std::pair<QString, FieldType>> &fields,
                    const std::vector<QVariantList> &rows) {
        Table t;
        t.setDatabaseName(dir.path());
        t.setTableName(name);
        for (const auto &[n, type] : fields)
            t.addFieldDef(n, type, type == FieldType::String ? 25 : 0);
        t.createTable();
        t.open();
        for (const QVariantList &r : rows) {
            t.append();
            for (int i = 0; i < r.size(); ++i)
                t.field(i).setValue(r[i]);
            t.post();
        }
    };
    make(QStringLiteral("Object.db"),
         {{QStringLiteral("ID_Object"), FieldType::Integer}, {QStringLiteral("IKN"), FieldType::String},
          {QStringLiteral("ID_TypeGround"), FieldType::Integer}},
         {{1, QStringLiteral("3210100000:01:001:0001"), 20},
          {2, QStringLiteral("3210100000:01:001:0002"), 10},
          {3, QStringLiteral("3210200000:02:001:0001"), 20},
          {4, QStringLiteral("3210200000:02:001:0005"), 30}});
    make(QStringLiteral("UserRec.db"),
         {{QStringLiteral("ID_Object"), FieldType::Integer}, {QStringLiteral("ID_Uses"), FieldType::Integer},
          {QStringLiteral("Owner"), FieldType::String}},
         {{1, 100, u8("Іваненко")}, {2, 101, u8("Петренко")}, {3, 100, u8("Сидоренко")}, {9, 102, u8("Нікого")}});
    make(QStringLiteral("UsesLnk.db"),
         {{QStringLiteral("ID_Uses"), FieldType::Integer}, {QStringLiteral("ID_TypeUses"), FieldType::Integer}},
         {{100, 7}, {101, 5}, {102, 9}});
    make(QStringLiteral("TypeUses.db"),
         {{QStringLiteral("ID_TypeUses"), FieldType::Integer}, {QStringLiteral("Number"), FieldType::String}},
         {{5, QStringLiteral("01.05")}, {7, QStringLiteral("02.01")}, {9, QStringLiteral("03.03")}});
}

} // namespace

TEST(Query, FormsOfTheSearchWindowGiveTheRows)
{
    TempFolder dir;
    dir.write(QStringLiteral("streets.dbf"), streetTable());
    const struct {
        const char *what;
        QStringList sql;
        const char *field;
        QStringList expected;
    } cases[] = {
        {"contains, folding Cyrillic case, ordered by two fields",
         {QStringLiteral("Select *"), QStringLiteral("From \"streets.dbf\""), u8("Where (STREET Like \"%ЕВЧЕНК%\")"),
          QStringLiteral("ORDER BY STREET,HOUSE")},
         "ID",
         {QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("6")}},
        {"two conditions joined by And",
         {QStringLiteral("Select *"), QStringLiteral("From \"streets.dbf\""), u8("Where (STREET Like \"%шевченка%\")"),
          QStringLiteral("And (HOUSE Like \"1%\")"), QStringLiteral("ORDER BY STREET,HOUSE")},
         "ID",
         {QStringLiteral("1"), QStringLiteral("3")}},
        {"a pattern with doubled double quotes",
         {QStringLiteral("Select *"), QStringLiteral("From \"streets.dbf\""), u8("Where (STREET Like \"%\"\"Тихий\"\"%\")")},
         "ID",
         {QStringLiteral("7")}},
        {"deleted records are not found",
         {QStringLiteral("Select *"), QStringLiteral("From \"streets.dbf\""), u8("Where (STREET Like \"садова%\")")},
         "ID",
         {QStringLiteral("5")}},
        {"Group By gives distinct values (case folded)",
         {QStringLiteral("Select STREET From \"streets.dbf\" Group By STREET")},
         "STREET",
         {u8("пров. \"Тихий\""), u8("Садова"), u8("Франка"), u8("Шевченка")}},
        {"Order by DESC",
         {QStringLiteral("Select *"), QStringLiteral("From \"streets.dbf\""), QStringLiteral("Order by AREA DESC")},
         "ID",
         {QStringLiteral("5"), QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("2"), QStringLiteral("6"),
          QStringLiteral("7")}},
        // An editable result has the row's number before its columns: a
        // number counts the columns the request names all the same.
        {"Order by the number of a column",
         {QStringLiteral("Select ID, AREA From \"streets.dbf\" Order by 2 DESC, 1")},
         "ID",
         {QStringLiteral("5"), QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("2"), QStringLiteral("6"),
          QStringLiteral("7")}},
        {"Order by the number of a column of *",
         {QStringLiteral("Select * From \"streets.dbf\" Where ID <> 4 Order by 2, 3 DESC")},
         "ID",
         {QStringLiteral("7"), QStringLiteral("5"), QStringLiteral("2"), QStringLiteral("6"), QStringLiteral("3"),
          QStringLiteral("1")}},
        {"Order by ASC of a date",
         {QStringLiteral("Select ID From \"streets.dbf\" Where DATEEDIT Is Not Null Order by DATEEDIT ASC")},
         "ID",
         {QStringLiteral("5"), QStringLiteral("3"), QStringLiteral("1")}},
        {"a bare file name in another letter case",
         {QStringLiteral("Select * from STREETS.DBF where ID > 5")},
         "ID",
         {QStringLiteral("6"), QStringLiteral("7")}},
        {"equality ignores case",
         {u8("Select ID From \"streets.dbf\" Where STREET = 'ШЕВЧЕНКА' Order By ID")},
         "ID",
         {QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("6")}},
        {"a double-quoted text that names no column is a literal",
         {u8("Select ID From \"streets.dbf\" Where HOUSE = \"3а\"")},
         "ID",
         {QStringLiteral("2")}},
        {"upper folds Cyrillic",
         {u8("Select Upper(STREET) S From \"streets.dbf\" Where ID = 2")},
         "S",
         {u8("ФРАНКА")}},
    };
    for (const auto &c : cases) {
        Query q;
        q.setDatabaseName(dir.path());
        q.setSql(c.sql);
        try {
            q.open();
        } catch (const DbError &e) {
            ADD_FAILURE() << c.what << ": " << e.message().toStdString();
            continue;
        }
        EXPECT_EQ(column(q, QString::fromLatin1(c.field)), c.expected) << c.what;
    }
}

// Text columns are ordered in the alphabet's order (the search window's
// sorting buttons, Order By of a request): ё beside е, the Ukrainian letters
// in their places, Latin first; equality and grouping still ignore letter
// case only, so ё and е stay different.
TEST(Query, TextColumnsOrderInTheAlphabetsOrder)
{
    TempFolder dir;
    std::vector<QByteArray> rows;
    int id = 0;
    for (const char *name : {"Фёдоров", "Фадеев", "Ковалёв", "Ковалев", "ЄРМАК", "Іваненко", "Ищенко", "Ґудзь",
                             "Гнатюк", "Adams", "ІВАНЕНКО"})
        rows.push_back(record({right(QString::number(++id), 3), left(u8(name), 20)}));
    dir.write(QStringLiteral("owners.dbf"), dbfFile({{"ID", 'N', 3, 0}, {"NAME", 'C', 20, 0}}, rows));
    const struct {
        const char *what;
        const char *sql;
        const char *names;
    } cases[] = {
        {"ascending", "Select NAME From \"owners.dbf\" Where ID < 11 Order By NAME",
         "Adams|Гнатюк|Ґудзь|ЄРМАК|Ищенко|Іваненко|Ковалев|Ковалёв|Фадеев|Фёдоров"},
        {"descending", "Select NAME From \"owners.dbf\" Where ID < 11 Order By NAME DESC",
         "Фёдоров|Фадеев|Ковалёв|Ковалев|Іваненко|Ищенко|ЄРМАК|Ґудзь|Гнатюк|Adams"},
        {"equal without regard to case, ё not е", "Select NAME From \"owners.dbf\" Where NAME = 'КОВАЛЁВ'", "Ковалёв"},
        {"grouped without regard to case", "Select Count(*) N From \"owners.dbf\" Group By NAME Order By NAME",
         "1|1|1|1|1|2|1|1|1|1"},
    };
    for (const auto &c : cases) {
        Query q;
        q.setDatabaseName(dir.path());
        q.setSql({u8(c.sql)});
        try {
            q.open();
        } catch (const DbError &e) {
            ADD_FAILURE() << c.what << ": " << e.message().toStdString();
            continue;
        }
        const QString field = QString::fromLatin1(QByteArray(c.sql).contains("Count") ? "N" : "NAME");
        EXPECT_EQ(column(q, field).join(u'|').toStdString(), c.names) << c.what;
    }
}

TEST(Query, CadastralFormsOverTheAlias)
{
    TempFolder dir;
    makeCadastre(dir);
    ASSERT_TRUE(setAlias(QStringLiteral("Vyk6"), dir.path()));
    {
        Query q;
        q.setDatabaseName(QStringLiteral("Vyk6"));
        q.setSql({QStringLiteral("Select SUBSTRING( \"IKN\", 1, 10) IKN"), QStringLiteral("From \"Object\""),
                  QStringLiteral("Group By \"IKN\""), QStringLiteral("Order By \"IKN\"")});
        q.open();
        EXPECT_EQ(column(q, QStringLiteral("IKN")), (QStringList{QStringLiteral("3210100000"), QStringLiteral("3210200000")}));
        EXPECT_FALSE(q.live());
    }
    {
        Query q;
        q.setDatabaseName(QStringLiteral("Vyk6"));
        q.setSql({QStringLiteral("Select SUBSTRING(IKN FROM 12 FOR 2) P From \"Object\" Order By P DESC")});
        q.open();
        EXPECT_EQ(column(q, QStringLiteral("P")),
                  (QStringList{QStringLiteral("02"), QStringLiteral("02"), QStringLiteral("01"), QStringLiteral("01")}));
    }
    {
        Query q;
        q.setDatabaseName(QStringLiteral("Vyk6"));
        q.setSql({QStringLiteral("Select \"ID_TypeGround\""), QStringLiteral("From \"Object\""),
                  QStringLiteral("Group By \"ID_TypeGround\""), QStringLiteral("Order By \"ID_TypeGround\"")});
        q.open();
        EXPECT_EQ(q.field(0).dataType(), FieldType::Integer); // numeric classes
        EXPECT_EQ(column(q, QStringLiteral("ID_TypeGround")),
                  (QStringList{QStringLiteral("10"), QStringLiteral("20"), QStringLiteral("30")}));
    }
    {
        Query q;
        q.setDatabaseName(QStringLiteral("Vyk6"));
        q.setSql({QStringLiteral("Select T.Number, U.ID_Uses, T.ID_TypeUses"),
                  QStringLiteral("From \"Object\" O, UserRec U, UsesLnk L, TypeUses T"),
                  QStringLiteral("Where U.ID_Object = O.ID_Object And L.ID_Uses = U.ID_Uses And T.ID_TypeUses = L.ID_TypeUses"),
                  QStringLiteral("Group By T.Number, U.ID_Uses, T.ID_TypeUses"), QStringLiteral("Order By T.ID_TypeUses")});
        q.open();
        ASSERT_EQ(q.recordCount(), 2);
        EXPECT_EQ(q.fieldNames(), (QStringList{QStringLiteral("Number"), QStringLiteral("ID_Uses"), QStringLiteral("ID_TypeUses")}));
        q.first();
        EXPECT_EQ(q.fieldByName(u"Number").asString(), QStringLiteral("01.05"));
        EXPECT_EQ(q.fieldByName(u"ID_Uses").asInteger(), 101);
        q.next();
        EXPECT_EQ(q.fieldByName(u"Number").asString(), QStringLiteral("02.01"));
        EXPECT_EQ(q.fieldByName(u"ID_TypeUses").asInteger(), 7);
    }
    {
        Query q;
        q.setDatabaseName(QStringLiteral("Vyk6"));
        q.setSql({QStringLiteral("Select *"), QStringLiteral("From \"Object\" O, UserRec U"),
                  QStringLiteral("Where U.ID_Object = O.ID_Object")});
        q.open();
        EXPECT_EQ(q.recordCount(), 3);
        // Both tables have ID_Object: the second one is numbered.
        EXPECT_EQ(q.fieldNames(), (QStringList{QStringLiteral("ID_Object"), QStringLiteral("IKN"), QStringLiteral("ID_TypeGround"),
                                               QStringLiteral("ID_Object_1"), QStringLiteral("ID_Uses"), QStringLiteral("Owner")}));
        EXPECT_TRUE(q.locate(QStringLiteral("Owner"), u8("сидоренко")));
        EXPECT_EQ(q.fieldByName(u"IKN").asString(), QStringLiteral("3210200000:02:001:0001"));
        EXPECT_FALSE(q.live());
        q.first();
        EXPECT_THROW(q.edit(), DbError);
    }
}

TEST(Query, ErrorsRaiseWithAClearMessage)
{
    TempFolder dir;
    dir.write(QStringLiteral("streets.dbf"), streetTable());
    const struct {
        const char *what;
        QString database;
        QString sql;
        const char *mentions;
    } cases[] = {
        {"missing table", dir.path(), QStringLiteral("Select * From \"nothere.dbf\""), "nothere.dbf"},
        {"bad syntax", dir.path(), QStringLiteral("Select * Frm \"streets.dbf\""), "Ошибка"},
        {"unknown field", dir.path(), QStringLiteral("Select NOFIELD From \"streets.dbf\""), "NOFIELD"},
        {"unknown alias", QStringLiteral("NoSuchAlias"), QStringLiteral("Select * From \"streets.dbf\""), "NoSuchAlias"},
        {"unclosed quote", dir.path(), QStringLiteral("Select * From \"streets.dbf"), "кавычка"},
        {"two statements", dir.path(), QStringLiteral("Select * From \"streets.dbf\"; Delete From \"streets.dbf\""),
         "один"},
        {"no select to open", dir.path(), QStringLiteral("Delete From \"streets.dbf\""), "Select"},
    };
    for (const auto &c : cases) {
        Query q;
        q.setDatabaseName(c.database);
        q.setSqlText(c.sql);
        try {
            q.open();
            ADD_FAILURE() << c.what << ": opened";
        } catch (const DbError &e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.mentions))) << c.what << ": " << e.message().toStdString();
        }
        EXPECT_FALSE(q.active());
    }
    // Nothing was deleted by the refused statements.
    Table t;
    t.setDatabaseName(dir.path());
    t.setTableName(QStringLiteral("streets.dbf"));
    t.open();
    t.setRecNo(1);
    EXPECT_FALSE(t.isDeletedRecord());
}

// A date field is compared with dates whatever form the literal is typed
// in (the grid's ДД.ММ.ГГГГ, Д.М.ГГГГ, ISO), in a comparison either way
// round, Between and In, with an alias or double quotes; a text field
// compared with numbers compares as numbers where its value reads as one.
// As texts, '01.12.2023' came after every ISO date and "3а" after 15.
TEST(Query, DatesAndNumbersCompareAsTheFieldsTypeReads)
{
    TempFolder dir;
    dir.write(QStringLiteral("streets.dbf"), streetTable());
    // DATEEDIT: 1 2024-01-15, 3 2023-12-01, 5 2020-02-29, the others blank;
    // HOUSE: 1 "12", 2 "3а", 3 "14", 5 "7", 6 "2", 7 "5".
    const struct {
        const char *where;
        QStringList ids;
    } cases[] = {
        {"DATEEDIT >= '01.12.2023'", {"1", "3"}},
        {"DATEEDIT = '29.02.2020'", {"5"}},
        {"DATEEDIT = '1.12.2023'", {"3"}},
        {"DATEEDIT < '2024-01-15'", {"3", "5"}},
        {"'01.12.2023' <= DATEEDIT", {"1", "3"}},
        {"DATEEDIT <> \"15.01.2024\"", {"3", "5"}},
        {"s.DATEEDIT Between '1.1.2020' And '31.12.2023'", {"3", "5"}},
        {"\"DATEEDIT\" Not In ('15.01.2024', '29.02.2020')", {"3"}},
        {"(DATEEDIT > '01.01.2021' Or ID = 5) And Not DATEEDIT = '15.01.2024'", {"3", "5"}},
        {"HOUSE > 5", {"1", "3", "5"}},
        {"HOUSE = 7", {"5"}},
        {"s.HOUSE Between 2.5 And 12", {"1", "5", "7"}},
        {"HOUSE In (2, 14)", {"3", "6"}},
        {"HOUSE <= -1", {}},
        {"HOUSE > '5'", {"5"}},  // a quoted text compares as text
        {"HOUSE || '' > 5", {"1", "3", "5"}},  // a text an expression computes, as the text column
        // A quoted figure beside a number is the number it reads as, with
        // either decimal separator and its digits grouped by blanks; a
        // quoted word beside a logical its value.
        // AREA: 1 100.50, 2 20.00, 3 55.25, 5 300.00, 6 0.75, 7 blank;
        // ACTIVE: 1 T, 2 F, 3 blank, 5 t, 6 f, 7 ?.
        {"AREA = '100,50'", {"1"}},
        {"AREA Between '20' And '1 000'", {"1", "2", "3", "5"}},
        {"AREA In ('0,75', ' 300 ')", {"5", "6"}},
        {"AREA < '1\u00a0000,0' And AREA > \"55.25\"", {"1", "5"}}, // a no-break space, as the formats group
        {"ID + 0.5 > '5,0'", {"5", "6", "7"}},
        {"ACTIVE = 'T'", {"1", "5"}},
        {"ACTIVE = 'нет'", {"2", "6"}},
        {"ACTIVE <> 'да' Or ACTIVE Is Null", {"2", "3", "6", "7"}},
    };
    for (const auto &c : cases) {
        Query q;
        q.setDatabaseName(dir.path());
        q.setSqlText(QStringLiteral("Select ID From \"streets.dbf\" s Where ") + QString::fromUtf8(c.where)
                     + QStringLiteral(" Order By ID"));
        try {
            q.open();
        } catch (const DbError &e) {
            ADD_FAILURE() << c.where << ": " << e.message().toStdString();
            continue;
        }
        EXPECT_EQ(column(q, QStringLiteral("ID")), c.ids) << c.where;
    }

    // A literal that is no value of the field's type is refused, naming the
    // field (SQLite would compare it as a text and find nothing).
    const struct {
        const char *where, *message;
    } refused[] = {
        {"DATEEDIT > '31.02.2021'", "Поле DATEEDIT - дата: '31.02.2021' не является датой"},
        {"DATEEDIT = 2021", "Поле DATEEDIT - дата: 2021 не является датой"},
        {"DATEEDIT Between 'вчера' And '01.01.2025'", "Поле DATEEDIT - дата: 'вчера' не является датой"},
        {"DATEEDIT In ('15.01.24')", "Поле DATEEDIT - дата: '15.01.24' не является датой"},
        {"DATEEDIT = ''", "Поле DATEEDIT - дата: пустой текст не является датой"},
        {"AREA = 'сто'", "Поле AREA - число: 'сто' не является числом"},
        {"AREA > '1 00,5'", "Поле AREA - число: '1 00,5' не является числом"},
        {"AREA In (1, '')", "Поле AREA - число: пустой текст не является значением, поле без значения находит условие AREA Is Null"},
        {"ACTIVE = 'может'", "Поле ACTIVE - логическое: 'может' не является логическим значением"},
    };
    for (const auto &c : refused) {
        const QStringList rows = resultRows(dir, QStringLiteral("Select ID From \"streets.dbf\" Where ") + u8(c.where));
        EXPECT_TRUE(rows.size() == 1 && rows[0].startsWith(QStringLiteral("error: ") + u8(c.message)))
            << c.where << ": " << rows.join(u'/').toStdString();
    }

    // An update takes the date as typed; its Where compares dates too.
    Query u;
    u.setDatabaseName(dir.path());
    u.setSqlText(QStringLiteral("Update \"streets.dbf\" Set DATEEDIT = '31.12.2025', HOUSE = 9, AREA = '1 250,5' "
                                "Where DATEEDIT = '15.01.2024'"));
    u.execSql();
    EXPECT_EQ(u.rowsAffected(), 1);
    Table t;
    t.setDatabaseName(dir.path());
    t.setTableName(QStringLiteral("streets.dbf"));
    t.open();
    EXPECT_EQ(t.fieldByName(u"DATEEDIT").asDate(), QDate(2025, 12, 31));
    EXPECT_EQ(t.fieldByName(u"HOUSE").asString(), QStringLiteral("9"));
    EXPECT_EQ(t.fieldByName(u"AREA").asFloat(), 1250.5);
}

// Every expression has the type of what it computes: a date literal beside
// Max/Min of a date, a date in parentheses, CAST(... AS DATE), Coalesce or
// Case of a date is read as a date, in Where, Having, Order By, Update and
// Delete; Like over a date matches it as the grid shows it; a text a
// function computes (SUBSTRING, Upper, Lower, ||) compares, sorts and groups
// without regard to case and in the alphabet's order, as the column does.
TEST(Query, ExpressionsTakeTheTypeOfWhatTheyCompute)
{
    TempFolder dir;
    auto row = [](int id, const char *owner, const char *street, const char *date) {
        return record({right(QString::number(id), 9), left(u8(owner), 40), left(u8(street), 30), left(u8(date), 8)});
    };
    dir.write(QStringLiteral("zem.dbf"),
              dbfFile({{"ID", 'N', 9, 0}, {"\xc2\xcb\xc0\xc4\xc5\xcb\xc5\xd6", 'C', 40, 0}, {"STREET", 'C', 30, 0},
                       {"DATEREG", 'D', 8, 0}},
                      {row(1, "Иванов", "ул. Садовая", "20210315"), row(2, "Ёлкин Пётр", "УЛ. САДОВАЯ", "20221230"),
                       row(3, "Елкин Павел", "ул. Лесная", "20200229"), row(4, "Абрамов", "ул. лесная", "20230101"),
                       row(5, "ежов", "пер. Шевченко", ""), row(6, "Борисов", "ул.Лесная", "20190101")}));
    dir.write(QStringLiteral("zem.cpg"), "1251");
    auto rows = [&](const QString &sql) { return resultRows(dir, sql); };
    const struct {
        const char *where;
        QStringList ids;
    } found[] = {
        {"(DATEREG) >= '01.01.2021'", {"1", "2", "4"}},
        {"DATEREG >= CAST('01.01.2021' AS DATE)", {"1", "2", "4"}},
        {"Cast(DATEREG As Date) = \"30.12.2022\"", {"2"}},
        {"Coalesce(DATEREG, '01.01.2000') < '1.1.2001'", {"5"}},
        {"Case When ID > 3 Then DATEREG End > '31.12.2020'", {"4"}},
        {"DATEREG Like '%12.2022%'", {"2"}},
        {"DATEREG Like '%30.12.2022%'", {"2"}},
        {"DATEREG Like '2020-02-29'", {"3"}},
        {"SUBSTRING(ВЛАДЕЛЕЦ From 1 For 1) = 'е'", {"3", "5"}},
        {"SUBSTRING(ВЛАДЕЛЕЦ From 1 For 1) = 'Е'", {"3", "5"}},
        {"Upper(ВЛАДЕЛЕЦ) = 'абрамов'", {"4"}},
        {"Lower(STREET) In ('УЛ. ЛЕСНАЯ')", {"3", "4"}},
        {"STREET || '' Between 'ул. лесная' And 'ул. Лесная'", {"3", "4"}},
        {"Trim(STREET) > 'УЛ. ЛЕС' And Upper(STREET) < 'ул. с'", {"3", "4"}},
        // Every function that gives a text: Replace (a word of Replace Into
        // too), Coalesce, IfNull, Case of texts.
        {"Replace(STREET, 'ул. ', '') = 'САДОВАЯ'", {"1"}},
        {"Replace(ВЛАДЕЛЕЦ, ' ', '') In ('ёлкинпётр', 'ЕЛКИНПАВЕЛ')", {"2", "3"}},
        {"Coalesce(STREET, '') = 'ул. садовая'", {"1", "2"}},
        {"IfNull(STREET, '-') > 'УЛ. ЛЕС' And IfNull(STREET, '-') < 'ул. лесная я'", {"3", "4"}},
        {"Case When ID < 6 Then STREET Else '' End = 'УЛ. ЛЕСНАЯ'", {"3", "4"}},
        // Inside Exists, and in a select of From named by its alias.
        {"Exists (Select 1 From \"zem.dbf\" z Where z.DATEREG = '30.12.2022') And ID < 3", {"1", "2"}},
        {"ID In (Select ID From (Select ID, DATEREG From \"zem.dbf\") t Where t.DATEREG = '30.12.2022')", {"2"}},
        // In over a select's rows meets every row, not the first alone.
        {"STREET In (Select STREET From \"zem.dbf\" Where ID In (2, 4))", {"1", "2", "3", "4"}},
        {"Upper(STREET) In (Select Lower(STREET) From \"zem.dbf\" Where ID In (2, 4))", {"1", "2", "3", "4"}},
        // A pattern in the stored form (year-month-day) matches it.
        {"DATEREG Like '2022-12%'", {"2"}},
        {"DATEREG Not Like '%-02-29' And ID < 4", {"1", "2"}},
    };
    for (const auto &c : found)
        EXPECT_EQ(rows(QStringLiteral("Select ID From \"zem.dbf\" Where ") + QString::fromUtf8(c.where)
                       + QStringLiteral(" Order By ID")),
                  c.ids)
            << c.where;

    // Sorted and grouped as the column: Абрамов first, Ё beside Е; "УЛ."
    // one group with "ул.".
    EXPECT_EQ(rows(QStringLiteral("Select ID From \"zem.dbf\" Order By Upper(ВЛАДЕЛЕЦ)")),
              QStringList({"4", "6", "5", "3", "2", "1"}));
    EXPECT_EQ(rows(QStringLiteral("Select ID From \"zem.dbf\" Order By Replace(ВЛАДЕЛЕЦ, 'ё', 'е')")),
              QStringList({"4", "6", "5", "3", "2", "1"}));
    EXPECT_EQ(rows(QStringLiteral("Select Upper(SUBSTRING(STREET From 1 For 3)) As k, Count(*) From \"zem.dbf\" "
                                  "Group By SUBSTRING(STREET From 1 For 3) Order By k")),
              QStringList({u8("ПЕР|1"), u8("УЛ.|5")}));
    EXPECT_EQ(rows(QStringLiteral("Select Distinct Lower(SUBSTRING(STREET From 1 For 3)) From \"zem.dbf\" Order By 1")),
              QStringList({u8("пер"), u8("ул.")}));
    EXPECT_EQ(rows(QStringLiteral("Select Count(Distinct Upper(STREET)), Count(Distinct SUBSTRING(ВЛАДЕЛЕЦ From 1 For 1)) "
                                  "From \"zem.dbf\"")),
              QStringList({u8("4|5")}));

    // Having over Max of a date; the column is a date.
    EXPECT_EQ(rows(QStringLiteral("Select Upper(STREET), Max(DATEREG) From \"zem.dbf\" Group By STREET "
                                  "Having Max(DATEREG) >= '01.01.2022' Order By STREET")),
              QStringList({u8("УЛ. ЛЕСНАЯ|2023-01-01"), u8("УЛ. САДОВАЯ|2022-12-30")}));
    EXPECT_EQ(rows(QStringLiteral("Select Min(DATEREG) As first, Max(DATEREG) From \"zem.dbf\"")),
              QStringList({u8("2019-01-01|2023-01-01")}));
    EXPECT_EQ(rows(QStringLiteral("Select STREET From \"zem.dbf\" Group By STREET Order By Max(DATEREG) Desc, STREET "
                                  "Limit 1")),
              QStringList({u8("ул. лесная")}));

    // A literal that is no date, where it meets a date, is refused.
    for (const char *sql : {"Select ID From \"zem.dbf\" Where DATEREG > CAST('31.02.2021' AS DATE)",
                            "Select STREET From \"zem.dbf\" Group By STREET Having Max(DATEREG) > 'вчера'",
                            "Select ID From \"zem.dbf\" Where (DATEREG) = ''"}) {
        const QStringList r = rows(QString::fromUtf8(sql));
        ASSERT_EQ(r.size(), 1) << sql;
        EXPECT_TRUE(r[0].startsWith(QStringLiteral("error: ")) && r[0].contains(QStringLiteral("не является датой")))
            << sql << ": " << r[0].toStdString();
    }

    // Nesting beyond SQLite's depth is refused, not read until the stack ends.
    const QStringList deep =
        rows(QStringLiteral("Select ID From \"zem.dbf\" Where ") + QString(100000, u'(') + u'1' + QString(100000, u')'));
    ASSERT_EQ(deep.size(), 1);
    EXPECT_TRUE(deep[0].startsWith(QStringLiteral("error: "))) << deep[0].left(80).toStdString();
    QString tables = QStringLiteral("\"zem.dbf\"");
    for (int i = 0; i < 20000; ++i)
        tables = QStringLiteral("(Select * From ") + tables + u')';
    const QStringList nested = rows(QStringLiteral("Select ID From ") + tables);
    ASSERT_EQ(nested.size(), 1);
    EXPECT_TRUE(nested[0].startsWith(QStringLiteral("error: "))) << nested[0].left(80).toStdString();

    // Update and Delete read dates the same way.
    Query u;
    u.setDatabaseName(dir.path());
    u.setSqlText(QStringLiteral("Update \"zem.dbf\" Set DATEREG = CAST('1.6.2022' AS DATE) "
                                "Where (DATEREG) = '15.03.2021'"));
    u.execSql();
    EXPECT_EQ(u.rowsAffected(), 1);
    u.setSqlText(QStringLiteral("Delete From \"zem.dbf\" Where Coalesce(DATEREG, '1.1.1990') < '01.01.2020'"));
    u.execSql();
    EXPECT_EQ(u.rowsAffected(), 2);
    // An empty text set into a date empties it, as an insert of one does.
    u.setSqlText(QStringLiteral("Update \"zem.dbf\" Set DATEREG = '' Where ID = 4"));
    u.execSql();
    EXPECT_EQ(u.rowsAffected(), 1);
    EXPECT_EQ(rows(QStringLiteral("Select ID, DATEREG From \"zem.dbf\" Order By ID")),
              QStringList({u8("1|2022-06-01"), u8("2|2022-12-30"), u8("3|2020-02-29"), u8("4|")}));
}

// A date plus or minus a whole number is that many days later or earlier,
// a date minus a date the days between, in Where, Select, Order By, Having
// and Update (SQLite computed on the year: DATAREG + 30 gave 2051, and an
// Update wrote a date of 1906); CURRENT_DATE is the user's today. Figures
// worked out by hand from the calendar.
TEST(Query, DateArithmeticCountsDays)
{
    TempFolder dir;
    auto row = [](int id, const char *reg, const char *until, const char *days) {
        return record({right(QString::number(id), 9), left(u8(reg), 8), left(u8(until), 8), right(u8(days), 4)});
    };
    // ID 1: a lease of 1,825 days over no 29 February; 2: from a 29
    // February; 3: ten years and more; 4: no dates; 5: a month's end.
    dir.write(QStringLiteral("uch.dbf"),
              dbfFile({{"ID", 'N', 9, 0}, {"DATAREG", 'D', 8, 0}, {"DATAPR", 'D', 8, 0}, {"KOLVO", 'N', 4, 0}},
                      {row(1, "20210412", "20260411", "30"), row(2, "20200229", "20210228", "366"),
                       row(3, "20101010", "20351009", "0"), row(4, "", "", ""), row(5, "20210131", "20210302", "30")}));
    const platform::ScopedService<platform::Clock> clock(QDateTime(QDate(2026, 12, 15), QTime(0, 30)));
    auto rows = [&](const QString &sql) { return resultRows(dir, sql); };
    const struct {
        const char *sql;
        QStringList rows;
    } cases[] = {
        // Dates and days computed in the select list come back as dates and numbers.
        {"Select ID, DATAREG + 30, DATAPR - DATAREG, DATAREG - 1, 31 + DATAREG, DATAREG + 10 * 3 From \"uch.dbf\"",
         {"1|2021-05-12|1825|2021-04-11|2021-05-13|2021-05-12", "2|2020-03-30|365|2020-02-28|2020-03-31|2020-03-30",
          "3|2010-11-09|9130|2010-10-09|2010-11-10|2010-11-09", "4|||||", "5|2021-03-02|30|2021-01-30|2021-03-03|2021-03-02"}},
        {"Select ID From \"uch.dbf\" Where DATAPR - DATAREG > 3650", {"3"}},
        {"Select ID From \"uch.dbf\" Where DATAPR - DATAREG Between 365 And 366 Or DATAREG + KOLVO = DATAPR", {"2", "5"}},
        {"Select ID From \"uch.dbf\" Where DATAREG + 365 > DATAPR", {"5"}},
        {"Select ID From \"uch.dbf\" Where DATAPR > CURRENT_DATE - 365", {"1", "3"}},
        {"Select ID From \"uch.dbf\" Where DATAREG > CURRENT_DATE - 365", {}},
        {"Select ID From \"uch.dbf\" Where CURRENT_DATE - DATAPR < 0", {"3"}},
        // A literal beside a date: a date when it reads as one, else days.
        {"Select ID From \"uch.dbf\" Where DATAREG + 30 = '12.05.2021'", {"1"}},
        {"Select ID, DATAPR - '01.01.2021', DATAREG + '2' From \"uch.dbf\" Where ID In (1, 5)",
         {"1|1926|2021-04-14", "5|60|2021-02-02"}},
        {"Select ID From \"uch.dbf\" Where Cast('1.1.2036' As Date) - DATAPR < 90", {"3"}},
        // Sorted by the days, grouped by a computed date, over Max of a date.
        {"Select ID From \"uch.dbf\" Where DATAREG Is Not Null Order By DATAPR - DATAREG Desc, ID", {"3", "1", "2", "5"}},
        {"Select DATAREG + 0 As d, Count(*) From \"uch.dbf\" Group By d Having Max(DATAREG) + 30 > '01.04.2020' "
         "Order By d",
         {"2021-01-31|1", "2021-04-12|1"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(rows(QString::fromUtf8(c.sql)), c.rows) << c.sql;

    // A computed column is named as it was typed, not as it was computed.
    Query named;
    named.setDatabaseName(dir.path());
    named.setSqlText(QStringLiteral("Select ID, DATAREG + 30, DATAPR - DATAREG, Coalesce(DATAPR, '01.01.2030'), "
                                    "Lower(ID) From \"uch.dbf\""));
    named.open();
    QStringList names;
    for (int i = 0; i < named.fieldCount(); ++i)
        if (named.field(i).fieldName() != QLatin1String(sql::kRowIdColumn))
            names << named.field(i).fieldName();
    EXPECT_EQ(names, QStringList({"ID", "DATAREG + 30", "DATAPR - DATAREG", "Coalesce(DATAPR, '01.01.2030')",
                                  "Lower(ID)"}));

    // What has no meaning for dates is refused, naming the field.
    for (const char *sql : {"Select DATAREG + DATAPR From \"uch.dbf\"", "Select 30 - DATAREG From \"uch.dbf\"",
                            "Select ID From \"uch.dbf\" Where DATAREG * 2 > 0", "Select -DATAPR From \"uch.dbf\"",
                            "Select ID From \"uch.dbf\" Where DATAREG + 'вчера' > DATAPR"}) {
        const QStringList r = rows(QString::fromUtf8(sql));
        ASSERT_EQ(r.size(), 1) << sql;
        EXPECT_TRUE(r[0].startsWith(QStringLiteral("error: Поле DATA")) && r[0].contains(QStringLiteral("число дней")))
            << sql << ": " << r[0].toStdString();
    }

    // An update writes the date the days give, and reads its Where the same way.
    Query u;
    u.setDatabaseName(dir.path());
    u.setSqlText(QStringLiteral("Update \"uch.dbf\" Set DATAPR = DATAREG + 366 Where DATAPR - DATAREG < 366"));
    u.execSql();
    EXPECT_EQ(u.rowsAffected(), 2);
    Table t;
    t.setDatabaseName(dir.path());
    t.setTableName(QStringLiteral("uch.dbf"));
    t.open();
    QStringList dates;
    for (t.first(); !t.eof(); t.next())
        dates << t.fieldByName(u"DATAPR").asDate().toString(Qt::ISODate);
    EXPECT_EQ(dates, QStringList({"2026-04-11", "2021-03-01", "2035-10-09", "", "2022-02-01"}));
}

TEST(Query, EditsOfALiveResultReachTheFile)
{
    TempFolder dir;
    dir.write(QStringLiteral("streets.dbf"), streetTable());
    {
        Query q;
        q.setDatabaseName(dir.path());
        q.setSql({QStringLiteral("Select *"), QStringLiteral("From \"streets.dbf\""), u8("Where (STREET Like \"%садова%\")")});
        q.open();
        ASSERT_TRUE(q.live());
        ASSERT_EQ(q.recordCount(), 1);
        q.edit();
        q.fieldByName(u"HOUSE").setAsString(u8("7б"));
        q.fieldByName(u"DATEEDIT").setAsDate(QDate(2024, 6, 1));
        q.post();
        EXPECT_EQ(q.fieldByName(u"HOUSE").asString(), u8("7б"));

        // Appending through the result adds a record at the end of the table.
        q.append();
        q.fieldByName(u"ID").setAsInteger(8);
        q.fieldByName(u"STREET").setAsString(u8("Садова"));
        q.post();
        EXPECT_EQ(q.recordCount(), 2);
        // A value that does not fit is refused and the row keeps its value.
        q.first();
        q.edit();
        q.fieldByName(u"AREA").setAsFloat(1e15);
        EXPECT_THROW(q.post(), DbError);
        q.cancel();
        EXPECT_DOUBLE_EQ(q.fieldByName(u"AREA").asFloat(), 300);
    }
    Table t;
    t.setDatabaseName(dir.path());
    t.setTableName(QStringLiteral("streets.dbf"));
    t.open();
    ASSERT_TRUE(t.setRecNo(5)); // the live row was physical record 5, not the deleted 4
    EXPECT_EQ(t.fieldByName(u"HOUSE").asString(), u8("7б"));
    EXPECT_EQ(t.fieldByName(u"DATEEDIT").asDate(), QDate(2024, 6, 1));
    EXPECT_DOUBLE_EQ(t.fieldByName(u"AREA").asFloat(), 300);
    t.setRecNo(4);
    EXPECT_EQ(t.fieldByName(u"HOUSE").asString(), QStringLiteral("7"));
    EXPECT_EQ(t.recordCount(), 8);
    t.last();
    EXPECT_EQ(t.fieldByName(u"ID").asInteger(), 8);

    // Deleting through a live result marks the record, which keeps its number.
    t.close();
    Query q;
    q.setDatabaseName(dir.path());
    q.setSqlText(QStringLiteral("Select * From \"streets.dbf\" Where ID = 2"));
    q.open();
    q.deleteRecord();
    EXPECT_EQ(q.recordCount(), 0);
    q.close();
    t.open();
    EXPECT_EQ(t.recordCount(), 8);
    t.setRecNo(2);
    EXPECT_TRUE(t.isDeletedRecord());
}

// A number a statement computes is written as the figure it stands for, a
// half of the field's last place rounded up as every figure is shown:
// 612.50 m2 / 10000 is binary 0.0612499999..., whose figure 0.06125 ha is
// 0.0613 in four decimals (it was written 0.0612, one unit low, for about
// half of such parcels).
TEST(Query, NumbersAStatementSetsAreWrittenAsTheirFigures)
{
    TempFolder dir;
    // ID N(3,0), PLOSH N(10,2), GA N(8,4): records of 1 + 3 + 10 + 8 = 22
    // bytes after a header of 32 + 3 * 32 + 1 = 129.
    dir.write(QStringLiteral("half.dbf"),
              dbfFile({{"ID", 'N', 3, 0}, {"PLOSH", 'N', 10, 2}, {"GA", 'N', 8, 4}},
                      {record({"  1", "    612.50", "        "}), record({"  2", "    192.50", "        "}),
                       record({"  3", "   -612.50", "        "}), record({"  4", "      1.50", "        "}),
                       record({"  5", "      0.49", "        "})}));
    Query u;
    u.setDatabaseName(dir.path());
    u.setSqlText(QStringLiteral("Update \"half.dbf\" Set GA = PLOSH / 10000"));
    u.execSql();
    ASSERT_EQ(u.rowsAffected(), 5);
    const QByteArray bytes = dir.read(QStringLiteral("half.dbf"));
    // Each record's GA at its offset: record start + 1 + 3 + 10.
    const struct {
        int at;
        const char *ga;
    } written[] = {{143, "  0.0613"}, {165, "  0.0193"}, {187, " -0.0613"}, {209, "  0.0002"}, {231, "  0.0000"}};
    for (const auto &w : written)
        EXPECT_EQ(bytes.mid(w.at, 8), QByteArray(w.ga)) << w.at;
}

TEST(Query, StatementsWithoutResultChangeTheTableWhole)
{
    TempFolder dir;
    dir.write(QStringLiteral("streets.dbf"), streetTable());
    Query q;
    q.setDatabaseName(dir.path());
    q.setSqlText(u8("Update \"streets.dbf\" Set HOUSE = \"99\" Where STREET Like \"шевч%\""));
    q.execSql();
    EXPECT_EQ(q.rowsAffected(), 3);
    q.setSqlText(QStringLiteral("Delete From \"streets.dbf\" Where ID = 1"));
    q.execSql();
    q.setSqlText(u8("Insert Into \"streets.dbf\" (ID, STREET, DATEEDIT) Values (9, 'Нова', '2024-03-08')"));
    q.execSql();

    const QByteArray before = dir.read(QStringLiteral("streets.dbf"));
    // One row overflows AREA N(12,2): the statement fails and writes nothing.
    q.setSqlText(QStringLiteral("Update \"streets.dbf\" Set AREA = AREA * 10000000"));
    EXPECT_THROW(q.execSql(), DbError);
    EXPECT_EQ(dir.read(QStringLiteral("streets.dbf")), before);
    q.setSqlText(QStringLiteral("Create Table x (a)"));
    EXPECT_THROW(q.execSql(), DbError);

    Table t;
    t.setDatabaseName(dir.path());
    t.setTableName(QStringLiteral("streets.dbf"));
    t.open();
    EXPECT_EQ(t.recordCount(), 8);
    EXPECT_TRUE(t.isDeletedRecord()); // record 1
    t.setRecNo(6);
    EXPECT_EQ(t.fieldByName(u"HOUSE").asString(), QStringLiteral("99"));
    t.last();
    EXPECT_EQ(t.fieldByName(u"STREET").asString(), u8("Нова"));
    EXPECT_EQ(t.fieldByName(u"DATEEDIT").asDate(), QDate(2024, 3, 8));
}

TEST(Query, RequestsOfOtherProgramsMaySelectOnly)
{
    TempFolder dir;
    dir.write(QStringLiteral("streets.dbf"), streetTable());
    const QByteArray before = dir.read(QStringLiteral("streets.dbf"));
    Query q;
    q.setDatabaseName(dir.path());
    q.setSelectOnly(true);
    for (const QString &sql : {QStringLiteral("Delete From \"streets.dbf\""),
                               QStringLiteral("Update \"streets.dbf\" Set ID = 0"),
                               QStringLiteral("Insert Into \"streets.dbf\" (ID) Values (1)"),
                               QStringLiteral("Select * From \"streets.dbf\"; Delete From \"streets.dbf\""),
                               QStringLiteral("Attach Database 'x' As y")}) {
        q.setSqlText(sql);
        EXPECT_THROW(q.open(), DbError) << sql.toStdString();
        EXPECT_THROW(q.execSql(), DbError) << sql.toStdString();
    }
    EXPECT_EQ(dir.read(QStringLiteral("streets.dbf")), before);
    q.setSqlText(u8("select * from \"STREETS.dbf\" where STREET like \"%франка%\""));
    q.open();
    EXPECT_EQ(q.recordCount(), 1);
    EXPECT_FALSE(q.live());
    EXPECT_THROW(q.edit(), DbError);
}

TEST(Query, WorkTablesAndTheirFileNames)
{
    TempFolder dir;
    Table points;
    points.setDatabaseName(dir.path());
    points.setTableName(QStringLiteral("points.db"));
    points.addFieldDef(QStringLiteral("Number"), FieldType::Float);
    points.addFieldDef(QStringLiteral("Name"), FieldType::String, 20);
    points.addFieldDef(QStringLiteral("X"), FieldType::Float);
    points.createTable();
    points.open();
    for (int i = 1; i <= 3; ++i) {
        points.append();
        points.fieldByName(u"Number").setAsFloat(i);
        points.fieldByName(u"X").setAsFloat(i * 10.5);
        points.post();
    }
    points.close();

    Query q;
    q.setDatabaseName(dir.path());
    q.setSqlText(QStringLiteral("Select * From \"Points.db\""));
    q.open();
    EXPECT_EQ(q.recordCount(), 3);
    EXPECT_EQ(q.fieldByName(u"X").dataType(), FieldType::Float);
    EXPECT_TRUE(q.live());
    q.last();
    q.edit();
    q.fieldByName(u"Name").setAsString(u8("Межа"));
    q.post();
    q.close();
    points.open();
    points.last();
    EXPECT_EQ(points.fieldByName(u"Name").asString(), u8("Межа"));
}

TEST(Query, ASelfJoinOverALargeTableReadsEachSideRight)
{
    // Larger than the records read at once, so the two sides of the join keep
    // pushing each other's records out of the file's read buffer.
    TempFolder dir;
    std::vector<QByteArray> records;
    for (int i = 1; i <= 3000; ++i)
        records.push_back(record({right(QString::number(i), 9), left(u8("Вулиця ") + QString::number(i), 60)}));
    dir.write(QStringLiteral("big.dbf"), dbfFile({{"ID", 'N', 9, 0}, {"NAME", 'C', 60, 0}}, records));
    Query q;
    q.setDatabaseName(dir.path());
    q.setSqlText(QStringLiteral("Select A.ID, A.NAME, B.ID BID, B.NAME BNAME From \"big.dbf\" A, \"big.dbf\" B "
                                "Where B.rowid = A.rowid + 2000 Order By A.ID"));
    q.open();
    ASSERT_EQ(q.recordCount(), 1000);
    int bad = 0;
    for (q.first(); !q.eof(); q.next()) {
        const int a = q.fieldByName(u"ID").asInteger();
        bad += q.fieldByName(u"BID").asInteger() != a + 2000;
        bad += q.fieldByName(u"NAME").asString() != u8("Вулиця ") + QString::number(a);
        bad += q.fieldByName(u"BNAME").asString() != u8("Вулиця ") + QString::number(a + 2000);
    }
    EXPECT_EQ(bad, 0);
}

TEST(Query, LikeMatchesWildcardsAndFoldsCase)
{
    const struct {
        const char *pattern;
        const char *text;
        bool match;
    } cases[] = {
        {"%", "", true},           {"%", "abc", true},          {"", "", true},
        {"", "a", false},          {"a_c", "abc", true},        {"a_c", "ac", false},
        {"%вич%", "ПЕТРОВИЧ", true}, {"ш%а", "Шевченка", true},   {"ш%о", "Шевченка", false},
        {"%a%b%c%", "xaybzc", true}, {"%a%b%c%", "xaybz", false}, {"Ёж%", "ёжик", true},
        {"%і", "ЇЖАКІ", true},      {"ґ_", "Ґа", true},          {"%!%%", "50%", true},
        {"%!%%", "50", false},     {"a!_c", "a_c", true},       {"a!_c", "abc", false},
    };
    for (const auto &c : cases) {
        const QByteArray p(c.pattern), t(c.text);
        const bool got = platform::db::sql::likeMatch(reinterpret_cast<const unsigned char *>(p.constData()),
                                                       static_cast<int>(p.size()),
                                                       reinterpret_cast<const unsigned char *>(t.constData()),
                                                       static_cast<int>(t.size()), U'!');
        EXPECT_EQ(got, c.match) << c.pattern << " ~ " << c.text;
    }
}

TEST(Query, ACompiledLikePatternMatchesAsLikeDoes)
{
    // likeMatch is the reference: every pattern against every text, the
    // text given as UTF-8 and as the record's Windows-1251 bytes.
    const char *patterns[] = {"",     "%",     "%%",      "_",       "__",     "a",        "A%",    "%a",
                              "%a%",  "a%a",   "%a%a%",   "a_c",     "%_%",    "_%_",      "%aab",  "%a%ab%",
                              "%b_",  "_b%",   "%ЕВЧ%",   "ш%а",     "%ё%",    "Ґ_",       "%і",    "%а_а%",
                              "%%а%%", "__%",  "%\"%",    "%%%_",    "шевченка", "%Шевченка%", "1%", "a%%c"};
    const char *texts[] = {"",     "a",     "A",       "aa",      "abc",    "aab",      "aaab",  "abcabc",
                           "ab",   "xaybzc", "Шевченка", "ШЕВЧЕНКА", "вул. шевченка 1", "ёжик", "ЇЖАКІ", "Ґа",
                           "а_а",  "а%а",   "пров. \"Тихий\"", "12", "1", "ac", "abbc", " a "};
    for (const char *p : patterns) {
        const QByteArray pattern(p);
        const platform::db::sql::LikePattern compiled(reinterpret_cast<const unsigned char *>(pattern.constData()),
                                                      static_cast<int>(pattern.size()));
        for (const char *t : texts) {
            const QByteArray text(t);
            const auto *u = reinterpret_cast<const unsigned char *>(text.constData());
            const bool expected = platform::db::sql::likeMatch(
                reinterpret_cast<const unsigned char *>(pattern.constData()), static_cast<int>(pattern.size()), u,
                static_cast<int>(text.size()));
            EXPECT_EQ(compiled.matchesUtf8(u, static_cast<int>(text.size())), expected) << p << " ~ " << t;
            const QByteArray cp1251 = platform::toCp1251(QString::fromUtf8(text));
            EXPECT_EQ(compiled.matchesCp1251(cp1251.constData(), static_cast<int>(cp1251.size())), expected)
                << p << " ~ " << t << " (Windows-1251)";
        }
    }
}

TEST(Query, LikeOnACharacterFieldFiltersTheRecordsAsTheFunctionDoes)
{
    // The table filters its records by Like conditions on character fields;
    // the same condition on an expression goes through the like function.
    TempFolder dir;
    std::vector<QByteArray> records;
    const char *streets[] = {"Шевченка", "ШЕВЧЕНКА", "", "вул. Шевченка", "Садова", "садова ", "пров. \"Тихий\"",
                             "Ґанкова", "ґанкова", "Їжакова", "Шевченкова"};
    int id = 0;
    for (const char *s : streets) {
        ++id;
        records.push_back(streetRecord(id, s, id % 2 ? "1" : "12", "1.00", "", 'T', id == 10));
    }
    // A street with a zero inside it: the text keeps it, only the trailing ones go.
    QByteArray zero = streetRecord(12, "A b", "1", "1.00", "", 'T');
    zero[1 + 9 + 1] = '\0';
    zero[1 + 9 + 4] = '\0';
    records.push_back(zero);
    dir.write(QStringLiteral("streets.dbf"), dbfFile(streetFields(), records));
    dir.write(QStringLiteral("patterns.dbf"),
              dbfFile({{"PAT", 'C', 20, 0}},
                      {record({left(u8("%ШЕВЧ%"), 20)}), record({left(u8("_анкова"), 20)}), record({left(u8(""), 20)})}));
    const QStringList patterns = {u8("'%шевч%'"), u8("'%ЕВЧЕНКА'"), u8("'садова%'"), u8("'%'"), u8("'_'"),
                                  u8("'%\"%'"),   u8("'ґ%'"),       u8("'%а_а%'"),   u8("''"),  QStringLiteral("NULL"),
                                  QStringLiteral("1"), QStringLiteral("'A%'"), QStringLiteral("'A_b'")};
    auto ids = [&](const QString &sql) {
        Query q;
        q.setDatabaseName(dir.path());
        q.setSqlText(sql);
        q.open();
        return column(q, QStringLiteral("ID"));
    };
    for (const QString &p : patterns) {
        const QStringList filtered =
            ids(QStringLiteral("Select ID From \"streets.dbf\" Where STREET Like ") + p + QStringLiteral(" And HOUSE Like '1%' Order By ID"));
        EXPECT_EQ(filtered, ids(QStringLiteral("Select ID From \"streets.dbf\" Where (STREET || '') Like ") + p
                                + QStringLiteral(" And (HOUSE || '') Like '1%' Order By ID")))
            << p.toStdString();
    }
    EXPECT_EQ(ids(u8("Select ID From \"streets.dbf\" Where STREET Like '%шевч%' Order By ID")),
              (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("4"), QStringLiteral("11")}));
    // Neither the blank street nor the deleted record.
    EXPECT_EQ(ids(u8("Select ID From \"streets.dbf\" Where STREET Like '%' Order By ID")).size(), 10);
    EXPECT_EQ(ids(QStringLiteral("Select ID From \"streets.dbf\" Where STREET Like 'A_b'")), QStringList{QStringLiteral("12")});
    // A pattern from another table, a new one for each of its rows; a
    // numeric field through the function.
    EXPECT_EQ(ids(QStringLiteral("Select S.ID From \"patterns.dbf\" P, \"streets.dbf\" S Where S.STREET Like P.PAT "
                                 "Order By S.ID")),
              (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("4"), QStringLiteral("8"),
                           QStringLiteral("9"), QStringLiteral("11")}));
    EXPECT_EQ(ids(QStringLiteral("Select ID From \"streets.dbf\" Where ID Like '1%' Order By ID")),
              (QStringList{QStringLiteral("1"), QStringLiteral("11"), QStringLiteral("12")}));
}

// The search's SQL against a second reading of the same data: a few hundred
// generated statements (comparisons of every field type, Like, with Escape
// too, And/Or/Not, Between, In, Is Null, columns in parentheses, CAST(... AS
// DATE), Upper, Lower, SUBSTRING, Replace, Trim, Coalesce, IfNull, Case and
// || beside literals, in sorting and grouping, dates plus and minus days and
// the days between two dates (julianday's on the referee's side) in Where,
// Select, Order By and Update, Order By on texts, numbers and dates, Group
// By with the
// aggregates, Having and Order By over aggregates (Max of a date beside a
// typed date), Count(Distinct),
// Like over a date in the grid's and the stored form, In over a select's
// rows and Exists, a select of From named by its alias, joins, on numbers
// and on text keys, Update and Delete) over generated
// dBase tables (Cyrillic texts in three letter cases, dates, empty values,
// numbers; one table without a .cpg), run by the engine with the literals as
// a user types them and by sqlite3, with ISO dates, over the same rows as
// GDAL's ogr2ogr loads them. The rows and their order must be the same.
//
// What it takes to read those rows as this system reads a dBase table is
// said once, in the script that lays out the referee's tables: a blank text
// is no value; texts compare without regard to letter case, in the
// alphabet's order (each text's rank by ICU's Ukrainian collation, called
// from Python through python3-icu, not through the library the program
// uses; equal ranks for texts that differ in case alone); a text a function
// computes is ranked the same way; a text compared with numbers is the
// number it reads as, or none; a logical is 1, 0 or none. Skipped when
// ogr2ogr, sqlite3 or python3-icu is missing.

#include "DbTestSupport.h"

#include "platform/Collation.h"
#include "platform/db/Query.h"
#include "platform/db/SqlDialect.h"

#include <QDate>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <random>
#include <set>

using namespace platform::db;
using namespace dbtest;
using testsupport::TempFolder;

namespace {

// ---------------------------------------------------------------------------
// The tables

const char *const kNames[] = {"Сад", "сад", "САД", "Сад с прудом", "Ёлочка", "Елена", "ежевика", "ЕЖЕВИКА",
                              "Абрикосовый", "Берёзовая роща", "Дом 'Ива'", "Участок №5", "Поле 2", "Поле 10",
                              "огород-1", "Огород 2а", "Йод", "Ялта", "Южный", "Щит", "Іваненків хутір", "Ґанок",
                              "Їжак", "Євген", "Эхо", "ёжик", "Ежик", "Сад 100%", "Дом_Сад", "сад_100", ""};
// Streets repeat in several letter cases and with and without the space after "ул.". The empty
// entry becomes a blank cell, which the referee's NULLIF in refereeTables turns into no value.
const char *const kStreets[] = {"ул. Шевченко", "ул. Садовая", "ул. садовая", "УЛ. САДОВАЯ", "пер. Шевченко",
                                "просп. Мира", "ул. Лесная", "ул. Ёлочная", "ул. Еловая", "ул.Лесная", ""};
// House numbers are texts. Some read as numbers in the referee's n_HOUSE rule: "12", "-4", "10.5",
// "2,5" as 2.5, and "007" as 7. Others do not: "1а", "7/1", "15а" and the blank give null there.
const char *const kHouses[] = {"12", "1а", "7/1", "100", "15", "3", "2,5", "-4", "10.5", "5б", "0", "007", "2", "",
                               "15а"};
// Categories have no letter-case variants. The empty one groups as no value on the referee's side.
const char *const kCats[] = {"пашня", "сад", "огород", "лес", "ёлочник", "пастбище", "ягодник", ""};
// Owners differ in pairs only by letter case, or by Ё against Е, so ranking and grouping must
// treat case-only variants as one text.
const char *const kOwners[] = {"Иванов И.И.", "иванов и.и.", "Петренко О.", "Андреев А.", "Ёлкин П.", "ЕЛКИН П.",
                               "Елкин П.", "Яковлев Я.", "Щербак В.", "Іщенко Т.", "Ґудзь Р.", "Эйхман Г.", ""};
// ACTIVE bytes. The referee maps T, t, Y to 1 and F, f, n to 0 through upper(). '?' and ' ' become
// null.
const char kLogicals[] = {'T', 'F', 't', 'f', '?', ' ', 'Y', 'n'};

// One row of parcels.dbf. An absent area, price or invalid date is written as a blank cell.
// deleted is handed to record with the row's cells and is set only for the rows at indices 5 and
// 20.
struct Parcel {
    int id = 0;
    QString name, street, house, cat;
    std::optional<double> area, price;
    QDate date;
    char active = ' ';
    bool deleted = false;
};

// One row of owners.dbf. pid is drawn from 1 to 46 while parcel ids run 1 to 42, so some owners
// match no parcel in joins and Exists.
struct Owner {
    int oid = 0, pid = 0;
    QString owner;
    std::optional<double> share;
};

// Uniform choice of one element of a fixed array; both bounds of the distribution are inclusive,
// hence N - 1.
template <class T, size_t N>
const T &pick(std::mt19937 &rng, const T (&items)[N])
{
    return items[std::uniform_int_distribution<size_t>(0, N - 1)(rng)];
}

// Inclusive at both ends: between(rng, 1, 3) yields 1, 2 or 3.
int between(std::mt19937 &rng, int low, int high)
{
    return std::uniform_int_distribution<int>(low, high)(rng);
}

// Compares a draw of 1 to 100 with percent, so 0 never holds and 100 always does.
bool chance(std::mt19937 &rng, int percent)
{
    return between(rng, 1, 100) <= percent;
}

// A present value is printed with fixed decimals and padded on the left to the width; an absent
// one is all blanks. Example: 12.5 with 2 decimals and width 12 gives seven blanks then "12.50".
QString numberCell(const std::optional<double> &v, int decimals, int width)
{
    return v ? QString::number(*v, 'f', decimals).rightJustified(width) : QString(width, u' ');
}

// The streets' table, written without a .cpg and without the code page's
// mark: its texts are read by what they hold.
const char *const kStreetNames[] = {"УЛ. САДОВАЯ", "ул. лесная", "Ул. Ёлочная", "ул. Еловая", "просп. мира",
                                    "пер. ШЕВЧЕНКО", "ул. Шевченко", "ул. Речная", ""};
// Districts in two letter cases, one Ukrainian, and a blank; they fill the RAION column of
// ulicy.dbf.
const char *const kDistricts[] = {"Северный", "северный", "Южный", "ЮЖНЫЙ", "Західний", "Центральный", ""};

// One row of ulicy.dbf; the nine names cover twelve rows, so some names repeat.
struct Street {
    QString name, district;
    std::optional<double> length;
};

// All generated rows. They are drawn from the one rng before any statement is, so any change to
// the draws here changes every statement generated after.
struct Tables {
    std::vector<Parcel> parcels;
    std::vector<Owner> owners;
    std::vector<Street> streets;

    explicit Tables(std::mt19937 &rng)
    {
        // Ids 1 to 42 are shuffled so that the file's order differs from ID order. A select
        // without Order By must then keep the file's order on both sides.
        std::vector<int> ids(42);
        std::iota(ids.begin(), ids.end(), 1);
        std::shuffle(ids.begin(), ids.end(), rng);
        for (int i = 0; i < 42; ++i) {
            Parcel p;
            p.id = ids[static_cast<size_t>(i)];
            p.name = QString::fromUtf8(pick(rng, kNames));
            p.street = QString::fromUtf8(pick(rng, kStreets));
            p.house = QString::fromUtf8(pick(rng, kHouses));
            p.cat = QString::fromUtf8(pick(rng, kCats));
            // Area is absent one time in ten; otherwise it runs from -5.00 to 20000.00 in
            // hundredths.
            if (!chance(rng, 10))
                p.area = between(rng, -500, 2000000) / 100.0;
            // Price is absent one time in four and runs from 0.0 to 9999.9 in tenths.
            if (!chance(rng, 25))
                p.price = between(rng, 0, 99999) / 10.0;
            // Dates fall from 2015-01-01 up to 4000 days later; 15 in 100 rows have none.
            if (!chance(rng, 15))
                p.date = QDate(2015, 1, 1).addDays(between(rng, 0, 4000));
            // The row at index 7 always gets a leap day, whatever was drawn, so date arithmetic
            // crosses 29 February.
            if (i == 7)
                p.date = QDate(2020, 2, 29);
            // The row at index 8 gets a negative area when it has one at all.
            if (i == 8 && p.area)
                p.area = -*p.area;
            p.active = pick(rng, kLogicals);
            p.deleted = i == 5 || i == 20;
            parcels.push_back(p);
        }
        // oid runs from 30 down to 1, so the owners' file order is the reverse of oid order.
        for (int i = 0; i < 30; ++i) {
            Owner o;
            o.oid = 30 - i;
            o.pid = between(rng, 1, 46);
            o.owner = QString::fromUtf8(pick(rng, kOwners));
            if (!chance(rng, 10))
                o.share = between(rng, 0, 100) / 100.0;
            owners.push_back(o);
        }
        // Street lengths run from 1.0 to 3000.0 in tenths; 15 in 100 rows have none.
        for (int i = 0; i < 12; ++i) {
            Street st;
            st.name = QString::fromUtf8(pick(rng, kStreetNames));
            st.district = QString::fromUtf8(pick(rng, kDistricts));
            if (!chance(rng, 15))
                st.length = between(rng, 10, 30000) / 10.0;
            streets.push_back(st);
        }
    }

    // dBase III files built byte by byte, marked as Windows-1251 (the
    // language driver byte and a ".cpg").
    void write(const TempFolder &dir) const
    {
        // The same vector is reused for the three tables and cleared between them.
        std::vector<QByteArray> records;
        for (const Parcel &p : parcels)
            records.push_back(record({right(QString::number(p.id), 9), left(p.name, 24), left(p.street, 30),
                                      left(p.house, 8), left(p.cat, 12), left(numberCell(p.area, 2, 12), 12),
                                      left(numberCell(p.price, 1, 10), 10),
                                      left(p.date.isValid() ? p.date.toString(u"yyyyMMdd") : QString(), 8),
                                      QByteArray(1, p.active)},
                                     p.deleted));
        // Each field's width and decimals must agree with the cells above: AREA's 12 and 2 match
        // numberCell(p.area, 2, 12), PRICE's 10 and 1 match numberCell(p.price, 1, 10).
        QByteArray bytes = dbfFile({{"ID", 'N', 9, 0}, {"NAME", 'C', 24, 0}, {"STREET", 'C', 30, 0},
                                    {"HOUSE", 'C', 8, 0}, {"CAT", 'C', 12, 0}, {"AREA", 'N', 12, 2},
                                    {"PRICE", 'N', 10, 1}, {"DATEREG", 'D', 8, 0}, {"ACTIVE", 'L', 1, 0}},
                                   records);
        // Byte 29 is overwritten only after dbfFile has built the header. Of the three tables,
        // only parcels.dbf and owners.dbf get it.
        bytes[29] = char(0xC9);
        dir.write(QStringLiteral("parcels.dbf"), bytes);
        // ogr2ogr is run with ENCODING=CP1251, and the program reads this .cpg, so both sides
        // decode the same bytes.
        dir.write(QStringLiteral("parcels.cpg"), "1251");
        records.clear();
        for (const Owner &o : owners)
            records.push_back(record({right(QString::number(o.oid), 9), right(QString::number(o.pid), 9),
                                      left(o.owner, 30), left(numberCell(o.share, 2, 5), 5)}));
        // SHARE's width 5 and 2 decimals match numberCell(o.share, 2, 5).
        bytes = dbfFile({{"OID", 'N', 9, 0}, {"PID", 'N', 9, 0}, {"OWNER", 'C', 30, 0}, {"SHARE", 'N', 5, 2}},
                        records);
        bytes[29] = char(0xC9);
        dir.write(QStringLiteral("owners.dbf"), bytes);
        dir.write(QStringLiteral("owners.cpg"), "1251");
        records.clear();
        for (const Street &st : streets)
            records.push_back(record({left(st.name, 30), left(st.district, 20), left(numberCell(st.length, 1, 8), 8)}));
        // ulicy.dbf keeps the header dbfFile writes and gets no .cpg, so its code page must be
        // found from the texts themselves.
        dir.write(QStringLiteral("ulicy.dbf"),
                  dbfFile({{"NAME", 'C', 30, 0}, {"RAION", 'C', 20, 0}, {"DLINA", 'N', 8, 1}}, records));
    }
};

// ---------------------------------------------------------------------------
// The statements: each as the user types it and as the referee runs it.

struct Sql {
    // program is the statement the engine runs, with literals as typed. referee is the same
    // question for sqlite3 over the tables rp, ro and ru that refereeTables builds.
    QString program, referee;
};

// House is a text column that is compared as a number when the literal is a number.
enum class Kind { Number, Text, Date, House, Logical };

struct Column {
    const char *name;
    Kind kind;
    bool parcels; // a column of parcels.dbf, else of owners.dbf
};

// Every column of parcels.dbf, in the file's order.
const Column kParcelColumns[] = {{"ID", Kind::Number, true},     {"NAME", Kind::Text, true},
                                 {"STREET", Kind::Text, true},   {"HOUSE", Kind::House, true},
                                 {"CAT", Kind::Text, true},      {"AREA", Kind::Number, true},
                                 {"PRICE", Kind::Number, true},  {"DATEREG", Kind::Date, true},
                                 {"ACTIVE", Kind::Logical, true}};
// Every column of owners.dbf, in the file's order.
const Column kOwnerColumns[] = {{"OID", Kind::Number, false},
                                {"PID", Kind::Number, false},
                                {"OWNER", Kind::Text, false},
                                {"SHARE", Kind::Number, false}};

// Wraps a text in single quotes and doubles its inner ones: Дом 'Ива' becomes 'Дом ''Ива'''.
QString sqlText(const QString &text)
{
    return u'\'' + QString(text).replace(u'\'', QStringLiteral("''")) + u'\'';
}

// Builds each condition twice from the same draws: as typed and as the referee's SQL. On the way
// it records every text, substring and replacement the referee will look up in coll, so
// refereeTables can rank them all before sqlite3 runs.
class Generator {
public:
    // Holds references to the rng and the tables, so both must outlive the generator.
    Generator(std::mt19937 &rng, const Tables &t) : rng_(rng), t_(t) {}

    // Every text the referee must rank: the tables' and the literals'.
    std::set<QString> texts;
    // Conditions of a join name the parcels' columns alone ("p.").
    bool parcelsOnly = false;
    // Conditions over the parcels not joined name their columns so ("t."
    // over a select of From named t); with no qualifier they may hold
    // selects of their own.
    QString qualifier;

    // At depth 0 the result is always an atom. Otherwise a draw of 1 to 45 gives an atom, up to 70
    // an And, up to 88 an Or, and the rest a Not, each arm one level shallower.
    Sql condition(bool joined, int depth)
    {
        const int roll = between(rng_, 1, 100);
        if (depth <= 0 || roll <= 45)
            return atom(joined);
        if (roll <= 70)
            return combine(condition(joined, depth - 1), kw("And"), condition(joined, depth - 1), QStringLiteral("AND"));
        if (roll <= 88)
            return combine(condition(joined, depth - 1), kw("Or"), condition(joined, depth - 1), QStringLiteral("OR"));
        const Sql inner = condition(joined, depth - 1);
        // Not always wraps its operand in parentheses on both sides, so precedence cannot differ
        // between them.
        return {kw("Not") + QStringLiteral(" (") + inner.program + u')', QStringLiteral("NOT (") + inner.referee + u')'};
    }

    // Each keyword comes out upper-case, lower-case or as written, one time in three each; the
    // referee always writes its own upper-case keywords.
    QString kw(const char *word)
    {
        const QString w = QString::fromLatin1(word);
        switch (between(rng_, 0, 2)) {
        case 0: return w.toUpper();
        case 1: return w.toLower();
        default: return w;
        }
    }

    // A text as a user types it: in another letter case perhaps, in single
    // or double quotes.
    QString typedText(const QString &text)
    {
        // The letter case is changed before the text is recorded, so the form that appears in the
        // statement is the one the referee ranks.
        QString t = text;
        switch (between(rng_, 0, 3)) {
        case 0: t = t.toLower(); break;
        case 1: t = t.toUpper(); break;
        default: break;
        }
        texts.insert(t);
        // Double quotes are written without escaping, so they are used only for texts that hold no
        // double quote.
        if (!t.contains(u'"') && chance(rng_, 25))
            return u'"' + t + u'"';
        return sqlText(t);
    }

    QString rank(const QString &programLiteral)
    {
        // Strips the outer quotes and undoes the doubling of that quote kind, giving back the text
        // typedText recorded. Example: 'Дом ''Ива''' becomes Дом 'Ива'. The result is then quoted
        // again for the lookup in coll.
        QString t = programLiteral.mid(1, programLiteral.size() - 2);
        t.replace(programLiteral.front() == u'"' ? QStringLiteral("\"\"") : QStringLiteral("''"),
                  programLiteral.front() == u'"' ? QStringLiteral("\"") : QStringLiteral("'"));
        return QStringLiteral("(SELECT r FROM coll WHERE txt = ") + sqlText(t) + u')';
    }

    // A date in one of the forms a Russian user and the grid write.
    static QString typedDate(const QDate &d, int form)
    {
        // Form 0 gives 05.03.2020, form 1 gives 5.3.2020, and any other form gives 2020-03-05.
        switch (form) {
        case 0: return d.toString(u"dd.MM.yyyy");
        case 1: return d.toString(u"d.M.yyyy");
        default: return d.toString(Qt::ISODate);
        }
    }

    // A date literal as a user types it: in quotes of either kind, now and
    // then cast to a date.
    QString typedDateLiteral(const QDate &d)
    {
        // The Cast form always uses single quotes, so the double-quoted choice drawn before it is
        // dropped. The referee side of every caller is the ISO text in single quotes.
        const QString typed = typedDate(d, between(rng_, 0, 2));
        const QString literal = chance(rng_, 20) ? u'"' + typed + u'"' : sqlText(typed);
        if (chance(rng_, 15))
            return kw("Cast") + u'(' + sqlText(typed) + u' ' + kw("As") + u' ' + kw("Date") + u')';
        return literal;
    }

    // Six times in ten the date is taken from a random parcel, when that parcel has one, so
    // equalities find rows. Otherwise it runs from 30 days before to 30 beyond the data's span of
    // 4000 days.
    QDate someDate()
    {
        if (chance(rng_, 60)) {
            const Parcel &p = t_.parcels[static_cast<size_t>(between(rng_, 0, static_cast<int>(t_.parcels.size()) - 1))];
            if (p.date.isValid())
                return p.date;
        }
        return QDate(2015, 1, 1).addDays(between(rng_, -30, 4030));
    }

    // Half the time the value comes from a row, printed with its column's decimals (AREA 2, PRICE
    // 1, SHARE 2). The bounds 41 and 29 assume the 42 parcels and 30 owners the constructor makes.
    QString someNumber(const Column &c)
    {
        const QString n = QString::fromLatin1(c.name);
        if (chance(rng_, 50)) {
            if (c.parcels) {
                const Parcel &p = t_.parcels[static_cast<size_t>(between(rng_, 0, 41))];
                if (n == u"ID")
                    return QString::number(p.id);
                const auto &v = n == u"AREA" ? p.area : p.price;
                if (v)
                    return QString::number(*v, 'f', n == u"AREA" ? 2 : 1);
            } else {
                const Owner &o = t_.owners[static_cast<size_t>(between(rng_, 0, 29))];
                if (n == u"OID")
                    return QString::number(o.oid);
                if (n == u"PID")
                    return QString::number(o.pid);
                if (o.share)
                    return QString::number(*o.share, 'f', 2);
            }
        }
        // The fresh ranges reach past the data on both sides: shares -0.10 to 1.10, areas and
        // prices -10 to 20000, ids -2 to 48.
        if (n == u"SHARE")
            return QString::number(between(rng_, -10, 110) / 100.0);
        if (n == u"AREA" || n == u"PRICE")
            return QString::number(between(rng_, -1000, 2000000) / 100.0);
        return QString::number(between(rng_, -2, 48));
    }

    // Any column that is not NAME, STREET, HOUSE or CAT gets an owner's text, as OWNER is the only
    // other text column. The result may be empty.
    QString someText(const Column &c)
    {
        const QString n = QString::fromLatin1(c.name);
        if (n == u"NAME")
            return QString::fromUtf8(pick(rng_, kNames));
        if (n == u"STREET")
            return QString::fromUtf8(pick(rng_, kStreets));
        if (n == u"HOUSE")
            return QString::fromUtf8(pick(rng_, kHouses));
        if (n == u"CAT")
            return QString::fromUtf8(pick(rng_, kCats));
        return QString::fromUtf8(pick(rng_, kOwners));
    }

    static QString houseNumber(std::mt19937 &rng)
    {
        // Some of these equal house texts in the table (2, 15, 100, -4, 0, 3, 12), others only
        // numbers read from them (7.5, 2.5, 10.5).
        static const char *const numbers[] = {"2", "5", "7.5", "15", "100", "-4", "0", "3", "12", "2.5", "10.5"};
        return QString::fromLatin1(pick(rng, numbers));
    }

    // A literal of the column's kind for both sides.
    Sql literal(const Column &c)
    {
        // Number and Logical literals are the same for every side. Texts are ranked. A House
        // literal is a number seven times in ten and a ranked text otherwise. A date is typed on
        // the program side and ISO on the referee's.
        switch (c.kind) {
        case Kind::Number: {
            const QString n = someNumber(c);
            return {n, n};
        }
        case Kind::House: {
            if (chance(rng_, 70)) {
                const QString n = houseNumber(rng_);
                return {n, n};
            }
            const QString p = typedText(someText(c));
            return {p, rank(p)};
        }
        case Kind::Text: {
            const QString p = typedText(someText(c));
            return {p, rank(p)};
        }
        case Kind::Date: {
            const QDate d = someDate();
            return {typedDateLiteral(d), sqlText(d.toString(Qt::ISODate))};
        }
        case Kind::Logical: {
            const bool v = chance(rng_, 50);
            return {v ? kw("True") : kw("False"), v ? QStringLiteral("1") : QStringLiteral("0")};
        }
        }
        // Reached by no Kind; it keeps the compiler from warning that the function can end without
        // a value.
        return {};
    }

    // How the referee names the column's value in a comparison: a text by
    // its rank; a text compared with a number by the number it reads as.
    static QString refereeColumn(const QString &qualifier, const Column &c, const Sql &lit)
    {
        const QString n = QString::fromLatin1(c.name);
        // Among literal's results only rank begins with "(", which is how a House literal tells
        // text from number. A text compares by r_ and a number by n_.
        if (c.kind == Kind::Text || (c.kind == Kind::House && lit.referee.startsWith(u'(')))
            return qualifier + QStringLiteral("r_") + n;
        // n_HOUSE is null for a house that does not read as a number, so such rows satisfy no
        // numeric comparison.
        if (c.kind == Kind::House)
            return qualifier + QStringLiteral("n_") + n;
        // Numbers, dates and logicals are compared as loaded. ACTIVE is already 1, 0 or null in
        // rp.
        return qualifier + n;
    }

    Sql atom(bool joined)
    {
        // Select atoms name bare columns such as STREET, DATEREG and ID, so they are drawn only
        // outside joins and without a qualifier.
        if (!joined && qualifier.isEmpty() && chance(rng_, 8))
            return selectAtom();
        // Outside a join, or when parcelsOnly is set, the column is always a parcels one; in a
        // join with owners it is one six times in ten.
        const bool parcels = !joined || parcelsOnly || chance(rng_, 60);
        const Column &c = parcels ? pick(rng_, kParcelColumns) : pick(rng_, kOwnerColumns);
        // In a join the qualifier follows the table; elsewhere it is the generator's qualifier,
        // empty or "t.".
        const QString q = joined ? (parcels ? QStringLiteral("p.") : QStringLiteral("o.")) : qualifier;
        const QString name = QString::fromLatin1(c.name);
        // One text atom in five compares a computed text. A date atom turns into a Like one time
        // in seven or so, and into arithmetic in a quarter of what remains.
        if (c.kind == Kind::Text && chance(rng_, 20))
            return computedAtom(c, q);
        if (c.kind == Kind::Date && chance(rng_, 15))
            return dateLikeAtom(q);
        if (c.kind == Kind::Date && chance(rng_, 25))
            return dateArithmeticAtom(q);
        // A column double-quoted now and then, as the search window writes
        // them; in parentheses; a date cast to a date.
        QString typedName = q + (chance(rng_, 10) ? u'"' + name + u'"' : name);
        // The referee keeps the bare qualified name whatever wrapping the typed name got, as
        // parentheses and a Cast to date leave the value as it is.
        if (chance(rng_, 10))
            typedName = u'(' + typedName + u')';
        else if (c.kind == Kind::Date && chance(rng_, 10))
            typedName = kw("Cast") + u'(' + typedName + u' ' + kw("As") + u' ' + kw("Date") + u')';
        // Comparisons take draws up to 40, Like up to 55, Between up to 67, In up to 80, and Is
        // Null the rest. A kind that cannot take a form falls to a later one: a logical drawing 50
        // skips Like, Between and In and ends as Is Null; a number drawing 50 becomes a Between.
        const int form = between(rng_, 1, 100);
        if (form <= 40) {
            static const char *const ops[] = {"=", "<>", "<", "<=", ">", ">="};
            const QString op = QString::fromLatin1(pick(rng_, ops));
            const Sql lit = literal(c);
            // For a House column the literal decides whether the referee compares ranks or
            // numbers.
            const QString col = refereeColumn(q, c, lit);
            // The turned operator keeps the meaning: AREA < 5 becomes 5 > AREA.
            if (chance(rng_, 15)) {
                // The literal first: the comparison turned round.
                static const std::map<QString, QString> turned = {{u"="_qs, u"="_qs}, {u"<>"_qs, u"<>"_qs},
                                                                  {u"<"_qs, u">"_qs}, {u"<="_qs, u">="_qs},
                                                                  {u">"_qs, u"<"_qs}, {u">="_qs, u"<="_qs}};
                return {lit.program + u' ' + turned.at(op) + u' ' + typedName,
                        lit.referee + u' ' + turned.at(op) + u' ' + col};
            }
            return {typedName + u' ' + op + u' ' + lit.program, col + u' ' + op + u' ' + lit.referee};
        }
        if (form <= 55 && (c.kind == Kind::Text || c.kind == Kind::House)) {
            // sqlite's LIKE ignores case for ASCII letters alone, so the referee matches the
            // column's capitals (f_) against a pattern in capitals and Cyrillic letters fold the
            // same way on both sides.
            QString pattern = likePattern(c);
            const bool negated = chance(rng_, 25);
            // A "%" or "_" that stands for itself, after an escape character.
            QString escape;
            // '!' is the escape character. Example: "%100!%" matches texts ending in "100%", such
            // as Сад 100%; "%!_%" matches any text holding an underscore.
            if (chance(rng_, 15)) {
                static const char *const escaped[] = {"%!_%", "%!%", "%100!%", "сад!_%", "%!_1%", "%0!%%"};
                pattern = QString::fromUtf8(pick(rng_, escaped));
                escape = QStringLiteral("!");
            }
            // toUpper leaves '%', '_' and '!' as they are, so only the letters change.
            const QString folded = pattern.toUpper();
            const QString program = escape.isEmpty() ? QString() : u' ' + kw("Escape") + u' ' + sqlText(escape);
            const QString referee = escape.isEmpty() ? QString() : QStringLiteral(" ESCAPE ") + sqlText(escape);
            return {typedName + (negated ? u' ' + kw("Not") : QString()) + u' ' + kw("Like") + u' ' + sqlText(pattern)
                        + program,
                    q + QStringLiteral("f_") + name + (negated ? QStringLiteral(" NOT") : QString())
                        + QStringLiteral(" LIKE ") + sqlText(folded) + referee};
        }
        if (form <= 67 && c.kind != Kind::Logical) {
            // For House, a number paired with a text would ask the referee for both n_ and r_ in
            // one Between, so the high end is made equal to the low. The ends are not put in
            // order, so low may exceed high.
            Sql low = literal(c), high = literal(c);
            if (c.kind == Kind::House && (low.referee.startsWith(u'(') != high.referee.startsWith(u'(')))
                high = low;
            const bool negated = chance(rng_, 20);
            // Both ends are now of one form, so the low end can choose the column for both.
            const QString col = refereeColumn(q, c, low);
            return {typedName + (negated ? u' ' + kw("Not") : QString()) + u' ' + kw("Between") + u' ' + low.program
                        + u' ' + kw("And") + u' ' + high.program,
                    col + (negated ? QStringLiteral(" NOT") : QString()) + QStringLiteral(" BETWEEN ") + low.referee
                        + QStringLiteral(" AND ") + high.referee};
        }
        if (form <= 80 && c.kind != Kind::Logical) {
            // The list holds one to four literals. For House, extras of the other form are
            // dropped, so every item matches the column chosen by the first one.
            std::vector<Sql> items{literal(c)};
            for (int k = between(rng_, 0, 3); k > 0; --k) {
                Sql more = literal(c);
                if (c.kind != Kind::House || more.referee.startsWith(u'(') == items[0].referee.startsWith(u'('))
                    items.push_back(more);
            }
            const bool negated = chance(rng_, 20);
            QString p, r;
            for (const Sql &s : items) {
                p += (p.isEmpty() ? QString() : QStringLiteral(", ")) + s.program;
                r += (r.isEmpty() ? QString() : QStringLiteral(", ")) + s.referee;
            }
            return {typedName + (negated ? u' ' + kw("Not") : QString()) + u' ' + kw("In") + QStringLiteral(" (") + p
                        + u')',
                    refereeColumn(q, c, items[0]) + (negated ? QStringLiteral(" NOT") : QString())
                        + QStringLiteral(" IN (") + r + u')'};
        }
        // The referee's columns are null for blank texts (NULLIF), for absent numbers and dates,
        // and for an ACTIVE byte other than T, F, Y or N in either case.
        const bool negated = chance(rng_, 50);
        return {typedName + u' ' + kw("Is") + (negated ? u' ' + kw("Not") : QString()) + u' ' + kw("Null"),
                q + name + (negated ? QStringLiteral(" IS NOT NULL") : QStringLiteral(" IS NULL"))};
    }

    // A condition holding a select: In over its rows (texts of the streets'
    // table, the latest dates of the categories), Exists of a row (an owner
    // of the parcel, a parcel of a date).
    Sql selectAtom()
    {
        // Negation is drawn once and written into both sides.
        const bool negated = chance(rng_, 25);
        const QString no = negated ? u' ' + kw("Not") : QString();
        const QString rno = negated ? QStringLiteral(" NOT") : QString();
        switch (between(rng_, 0, 3)) {
        // Rank ignores letter case, so Upper(STREET) against Lower(NAME) needs no change on the
        // referee's side: r_STREET is matched against r_NAME. The optional district filter
        // compares ranks too.
        case 0: {
            const bool upper = chance(rng_, 40);
            QString where, rwhere;
            if (chance(rng_, 60)) {
                const QString p = typedText(QString::fromUtf8(pick(rng_, kDistricts)));
                where = u' ' + kw("Where") + QStringLiteral(" RAION = ") + p;
                rwhere = QStringLiteral(" WHERE r_RAION = ") + rank(p);
            }
            return {(upper ? QStringLiteral("Upper(STREET)") : QStringLiteral("STREET")) + no + u' ' + kw("In")
                        + QStringLiteral(" (") + kw("Select") + (upper ? QStringLiteral(" Lower(NAME) ") : QStringLiteral(" NAME "))
                        + kw("From") + QStringLiteral(" \"ulicy.dbf\"") + where + u')',
                    QStringLiteral("r_STREET") + rno + QStringLiteral(" IN (SELECT r_NAME FROM ru") + rwhere + u')'};
        }
        // The referee groups by r_CAT, so a category's texts in any letter case make one group and
        // the blank ones make another.
        case 1: {
            const QDate d = someDate();
            return {QStringLiteral("DATEREG") + no + u' ' + kw("In") + QStringLiteral(" (Select Max(DATEREG) From "
                                                                                       "\"parcels.dbf\" Group By CAT Having Max(DATEREG) > ")
                        + typedDateLiteral(d) + u')',
                    QStringLiteral("DATEREG") + rno + QStringLiteral(" IN (SELECT MAX(DATEREG) FROM rp GROUP BY r_CAT "
                                                                     "HAVING MAX(DATEREG) > ")
                        + sqlText(d.toString(Qt::ISODate)) + u')'};
        }
        // o.PID = ID ties the inner select to the outer parcel. The Not, when drawn, comes before
        // Exists, so no.trimmed() drops its leading space and a space is put back after it.
        case 2: {
            const QString p = typedText(QString::fromUtf8(pick(rng_, kOwners)));
            return {no.trimmed() + (negated ? QStringLiteral(" ") : QString()) + kw("Exists")
                        + QStringLiteral(" (Select 1 From \"owners.dbf\" o Where o.PID = ID And o.OWNER = ") + p + u')',
                    rno.trimmed() + (negated ? QStringLiteral(" ") : QString())
                        + QStringLiteral("EXISTS (SELECT 1 FROM ro o WHERE o.PID = ID AND o.r_OWNER = ") + rank(p) + u')'};
        }
        // The inner select is not tied to the outer row, so it is true for every parcel or for
        // none.
        default: {
            const QDate d = someDate();
            return {no.trimmed() + (negated ? QStringLiteral(" ") : QString()) + kw("Exists")
                        + QStringLiteral(" (Select 1 From \"parcels.dbf\" q Where q.DATEREG = ") + typedDateLiteral(d)
                        + u')',
                    rno.trimmed() + (negated ? QStringLiteral(" ") : QString())
                        + QStringLiteral("EXISTS (SELECT 1 FROM rp q WHERE q.DATEREG = ")
                        + sqlText(d.toString(Qt::ISODate)) + u')'};
        }
        }
    }

    // Like over a date: a piece of the date as the grid shows it (30.12.2022)
    // or as it is stored (2022-12-30).
    Sql dateLikeAtom(const QString &q)
    {
        // The forms give, for 30.12.2022: "%30.12.2022%", "%12.2022", "30.%", "2022-12%" and
        // "%-12-30".
        const QDate d = someDate();
        QString pattern;
        switch (between(rng_, 0, 4)) {
        case 0: pattern = u'%' + d.toString(u"dd.MM.yyyy") + u'%'; break;
        case 1: pattern = u'%' + d.toString(u"MM.yyyy"); break;
        case 2: pattern = d.toString(u"dd.") + u'%'; break;
        case 3: pattern = d.toString(u"yyyy-MM") + u'%'; break;
        default: pattern = u'%' + d.toString(u"-MM-dd"); break;
        }
        // Only the ISO forms hold a '-', as the grid's forms use dots alone. The referee matches
        // those against the stored ISO text and the others against strftime's dd.mm.yyyy.
        const bool iso = pattern.contains(u'-');
        const bool negated = chance(rng_, 25);
        // A null date gives null for LIKE and NOT LIKE alike, so it matches neither the plain nor
        // the negated pattern.
        return {q + QStringLiteral("DATEREG") + (negated ? u' ' + kw("Not") : QString()) + u' ' + kw("Like") + u' '
                    + sqlText(pattern),
                (iso ? q + QStringLiteral("DATEREG") : QStringLiteral("strftime('%d.%m.%Y', ") + q + QStringLiteral("DATEREG)"))
                    + (negated ? QStringLiteral(" NOT") : QString()) + QStringLiteral(" LIKE ") + sqlText(pattern)};
    }

    // Days added to or taken from a date, and the days between two dates,
    // compared with a date or a number of days; the referee counts them
    // with julianday.
    Sql dateArithmeticAtom(const QString &q)
    {
        // The referee works in Julian days and, where a date comes out, turns it back into ISO
        // text with date() so it compares with the ISO literal.
        static const char *const ops[] = {"=", "<>", "<", "<=", ">", ">="};
        const QString op = QString::fromLatin1(pick(rng_, ops));
        const QString d = q + QStringLiteral("DATEREG");
        const QDate day = someDate();
        const QString iso = sqlText(day.toString(Qt::ISODate));
        const QString n = QString::number(between(rng_, -400, 400));
        switch (between(rng_, 0, 3)) {
        // Example: 2020-02-29 plus 1 gives date(julianday('2020-02-29') + 1), which is
        // '2020-03-01'.
        case 0: {
            const Sql lit = literal({"DATEREG", Kind::Date, true});
            const bool minus = chance(rng_, 50);
            return {d + (minus ? QStringLiteral(" - ") : QStringLiteral(" + ")) + n + u' ' + op + u' ' + lit.program,
                    QStringLiteral("date(julianday(%1) %2 %3) ").arg(d, minus ? QStringLiteral("-") : QStringLiteral("+"), n) + op + u' '
                        + lit.referee};
        }
        // A date minus a date is a count of days: julianday('2020-03-01') -
        // julianday('2020-02-29') is 1.
        case 1:
            return {d + QStringLiteral(" - ") + typedDateLiteral(day) + u' ' + op + u' ' + n,
                    QStringLiteral("julianday(%1) - julianday(%2) ").arg(d, iso) + op + u' ' + n};
        case 2:
            // The typed date comes first, so the sign of the count flips against the case above.
            return {typedDateLiteral(day) + QStringLiteral(" - ") + d + u' ' + op + u' ' + n,
                    QStringLiteral("julianday(%1) - julianday(%2) ").arg(iso, d) + op + u' ' + n};
        // The range's high end lies 0 to 900 days after its low, so the two are always in order.
        default: {
            const QDate high = day.addDays(between(rng_, 0, 900));
            return {n + QStringLiteral(" + ") + d + u' ' + kw("Between") + u' ' + typedDateLiteral(day) + u' '
                        + kw("And") + u' ' + typedDateLiteral(high),
                    QStringLiteral("date(%1 + julianday(%2)) BETWEEN ").arg(n, d) + iso + QStringLiteral(" AND ")
                        + sqlText(high.toString(Qt::ISODate))};
        }
        }
    }

    // A text a function computes from a text column, as the user types it
    // and as the referee computes it (its text, its rank, its capitals).
    struct Computed {
        // text is the referee's expression for the computed text. rank and capitals look that
        // value up in coll, so every value it can take must have been ranked: a missing one makes
        // the scalar subselect null. The recorded substrings, replacements and joined texts exist
        // for this.
        QString program, text;
        QString rank() const { return QStringLiteral("(SELECT r FROM coll WHERE txt = ") + text + u')'; }
        QString capitals() const { return QStringLiteral("(SELECT f FROM coll WHERE txt = ") + text + u')'; }
    };

    // Substrings taken (from, count), pieces replaced (what, by what), and
    // whether a joined text was: the referee ranks what they give of every
    // text.
    std::set<std::pair<int, int>> substrings;
    // Each (what, by) pair drawn for Replace; refereeTables applies it to every recorded text.
    std::set<std::pair<QString, QString>> replacements;
    // Set when CAT || '/' || NAME is generated; refereeTables then ranks every non-empty category
    // with every non-empty name.
    bool joinedTexts = false;

    // Of the kind given (0 to kComputedKinds - 1), or of any.
    static constexpr int kComputedKinds = 9;
    // kind -1 draws one; generate passes each kind in turn so that all of them are covered.
    Computed computed(const Column &c, const QString &q, int kind = -1)
    {
        const QString n = q + QString::fromLatin1(c.name);
        // Another text of the same row, for the functions that choose one.
        static const char *const others[] = {"NAME", "STREET", "CAT"};
        // The owners' table has no second text column, so its Coalesce, IfNull and Case fall back
        // to the literal 'нет', which refereeTables always ranks.
        const QString other = c.parcels ? q + QString::fromLatin1(pick(rng_, others)) : sqlText(QStringLiteral("нет"));
        switch (kind >= 0 ? kind : between(rng_, 0, kComputedKinds - 1)) {
        // Example: Replace(STREET, 'ул. ', '') turns ул. Садовая into Садовая. The pair is
        // recorded so that result gets a rank.
        case 5: {
            static const std::pair<const char *, const char *> pieces[] = {
                {"ул. ", ""}, {"а", "о"}, {" ", ""}, {"Сад", "Огород"}, {"ё", "е"}};
            const auto &[what, by] = pick(rng_, pieces);
            const QString w = QString::fromUtf8(what), b = QString::fromUtf8(by);
            replacements.insert({w, b});
            return {kw("Replace") + u'(' + n + QStringLiteral(", ") + sqlText(w) + QStringLiteral(", ") + sqlText(b)
                        + u')',
                    QStringLiteral("replace(%1, %2, %3)").arg(n, sqlText(w), sqlText(b))};
        }
        case 6:
            // refereeTables ranks the trimmed form of each recorded text.
            return {kw("Trim") + u'(' + n + u')', QStringLiteral("trim(") + n + u')'};
        case 7:
            // A blank text is null in rp, so Coalesce and IfNull give the other column or 'нет'
            // for it.
            return chance(rng_, 50)
                ? Computed{kw("Coalesce") + u'(' + n + QStringLiteral(", ") + other + u')',
                           QStringLiteral("coalesce(%1, %2)").arg(n, other)}
                : Computed{kw("IfNull") + u'(' + n + QStringLiteral(", 'нет')"), QStringLiteral("ifnull(%1, 'нет')").arg(n)};
        // Even ids take the column and odd ones the other text. The referee uses sqlite's % for
        // the same test.
        case 8: {
            const QString id = q + (c.parcels ? QStringLiteral("ID") : QStringLiteral("OID"));
            return {kw("Case") + u' ' + kw("When") + u' ' + id + QStringLiteral(" % 2 = 0 ") + kw("Then") + u' ' + n + u' '
                        + kw("Else") + u' ' + other + u' ' + kw("End"),
                    QStringLiteral("CASE WHEN %1 % 2 = 0 THEN %2 ELSE %3 END").arg(id, n, other)};
        }
        // Upper and Lower map onto the precomputed f_ and l_ columns, which take their values from
        // Qt's toUpper and toLower in coll.
        case 0:
            return {kw("Upper") + u'(' + n + u')', q + QStringLiteral("f_") + QString::fromLatin1(c.name)};
        case 1:
            return {kw("Lower") + u'(' + n + u')', q + QStringLiteral("l_") + QString::fromLatin1(c.name)};
        case 2:
            // Only a parcels column outside the owners' qualifier can be joined with CAT and NAME.
            // Any other column falls through to Substring.
            if (c.parcels && q != u"o.") {
                joinedTexts = true;
                // In the referee a null CAT or NAME makes the whole joined text null, which finds
                // no row in coll.
                return {q + QStringLiteral("CAT || '/' || ") + q + QStringLiteral("NAME"),
                        q + QStringLiteral("CAT || '/' || ") + q + QStringLiteral("NAME")};
            }
            [[fallthrough]];
        default: {
            // sqlite's substr counts from 1, QString::mid from 0, which refereeTables allows for.
            // Example: Substring(NAME From 2 For 3) of Ёлочка gives лоч.
            const int from = between(rng_, 1, 3), count = between(rng_, 1, 3);
            substrings.insert({from, count});
            return {kw("Substring") + u'(' + n + u' ' + kw("From") + u' ' + QString::number(from) + u' ' + kw("For")
                        + u' ' + QString::number(count) + u')',
                    QStringLiteral("substr(%1, %2, %3)").arg(n).arg(from).arg(count)};
        }
        }
    }

    // A text literal that may meet a computed text: a piece of a value, a
    // value, in any letter case.
    Sql computedLiteral(const Column &c)
    {
        // Half the time the literal is a piece starting 0 to 2 letters in and 1 to 3 long: Ялта
        // with start 1 and length 2 gives лт.
        QString t = someText(c);
        if (chance(rng_, 50) && !t.isEmpty())
            t = t.mid(between(rng_, 0, 2), between(rng_, 1, 3));
        // A blank value, or a piece cut beyond a text's end, gives an empty text; "е" stands in
        // for it, so the literal never comes out empty.
        if (t.isEmpty())
            t = QStringLiteral("е");
        const QString p = typedText(t);
        return {p, rank(p)};
    }

    // A comparison, Like, Between, In or Is Null of a computed text.
    Sql computedAtom(const Column &c, const QString &q)
    {
        const Computed e = computed(c, q);
        // Draws up to 45 compare ranks, up to 65 use Like on capitals, up to 80 Between, up to 95
        // In over two literals, and the rest Is Null on the computed text itself.
        const int form = between(rng_, 1, 100);
        if (form <= 45) {
            static const char *const ops[] = {"=", "<>", "<", "<=", ">", ">="};
            const QString op = QString::fromLatin1(pick(rng_, ops));
            const Sql lit = computedLiteral(c);
            return {e.program + u' ' + op + u' ' + lit.program, e.rank() + u' ' + op + u' ' + lit.referee};
        }
        if (form <= 65) {
            const QString pattern = likePattern(c);
            return {e.program + u' ' + kw("Like") + u' ' + sqlText(pattern),
                    e.capitals() + QStringLiteral(" LIKE ") + sqlText(pattern.toUpper())};
        }
        if (form <= 80) {
            const Sql low = computedLiteral(c), high = computedLiteral(c);
            return {e.program + u' ' + kw("Between") + u' ' + low.program + u' ' + kw("And") + u' ' + high.program,
                    e.rank() + QStringLiteral(" BETWEEN ") + low.referee + QStringLiteral(" AND ") + high.referee};
        }
        if (form <= 95) {
            const Sql a = computedLiteral(c), b = computedLiteral(c);
            return {e.program + u' ' + kw("In") + QStringLiteral(" (") + a.program + QStringLiteral(", ") + b.program
                        + u')',
                    e.rank() + QStringLiteral(" IN (") + a.referee + QStringLiteral(", ") + b.referee + u')'};
        }
        return {e.program + u' ' + kw("Is") + u' ' + kw("Null"), e.text + QStringLiteral(" IS NULL")};
    }

    // A piece of a value of the column with "%" around it, or "_" in it.
    QString likePattern(const Column &c)
    {
        // A blank value gives way to Сад so the pattern always has letters.
        QString text = someText(c);
        if (text.isEmpty())
            text = QStringLiteral("Сад");
        // The piece starts anywhere in the text and is up to four letters long, shorter at the
        // text's end. Example: Берёзовая роща, start 2, length 3, upper-cased, gives РЁЗ; with its
        // second letter replaced it is Р_З, and with % on both sides %Р_З%.
        const int from = between(rng_, 0, static_cast<int>(text.size()) - 1);
        QString piece = text.mid(from, between(rng_, 1, 4));
        switch (between(rng_, 0, 3)) {
        case 0: piece = piece.toLower(); break;
        case 1: piece = piece.toUpper(); break;
        default: break;
        }
        if (piece.size() > 2 && chance(rng_, 30))
            piece[1] = u'_';
        switch (between(rng_, 0, 3)) {
        case 0: return piece + u'%';
        case 1: return u'%' + piece;
        // A piece of two or more letters may stand bare, so the whole value must match it; a
        // single letter always gets '%' on both sides.
        case 2: return piece.size() > 1 ? piece : u'%' + piece + u'%';
        default: return u'%' + piece + u'%';
        }
    }

    static Sql combine(const Sql &a, const QString &word, const Sql &b, const QString &refereeWord)
    {
        // Both arms are parenthesised on both sides, so And and Or group alike however deep the
        // nesting.
        return {u'(' + a.program + QStringLiteral(") ") + word + QStringLiteral(" (") + b.program + u')',
                u'(' + a.referee + QStringLiteral(") ") + refereeWord + QStringLiteral(" (") + b.referee + u')'};
    }

private:
    std::mt19937 &rng_;
    const Tables &t_;
};

// An Update or Delete is checked by its count of rows and by the whole table afterwards.
enum class Statement { Select, Update, Delete };

struct Case {
    Statement kind = Statement::Select;
    Sql sql;
    QString after; // Update and Delete: the select the program runs afterwards
};

// rp carries the r_, f_, l_ and n_ columns too, so the referee lists the dBase columns where the
// program writes *.
const char *const kAllParcelColumns = "ID, NAME, STREET, HOUSE, CAT, AREA, PRICE, DATEREG, ACTIVE";

// Builds 410 cases, each loop pushing one case per turn. All draws come from rng after the
// tables', so the same seed gives the same statements.
std::vector<Case> generate(std::mt19937 &rng, Generator &g)
{
    std::vector<Case> cases;
    const QString parcels = QStringLiteral("\"parcels.dbf\"");
    const QString owners = QStringLiteral("\"owners.dbf\"");
    // Selects in the table's order.
    for (int i = 0; i < 100; ++i) {
        // There is no Order By, so the rows must come in the file's order: the referee's rp is
        // built in ogc_fid order.
        const Sql c = g.condition(false, between(rng, 0, 3));
        cases.push_back({Statement::Select,
                         {g.kw("Select") + QStringLiteral(" ID ") + g.kw("From") + u' ' + parcels + u' ' + g.kw("Where")
                              + u' ' + c.program,
                          QStringLiteral("SELECT ID FROM rp WHERE ") + c.referee},
                         {}});
    }
    // Ordered by a column, the ID last so that the order is whole.
    static const std::pair<const char *, const char *> keys[] = {
        {"NAME", "r_NAME"},
        {"STREET", "r_STREET"},
        {"HOUSE", "r_HOUSE"},
        {"CAT", "r_CAT"},
        {"AREA", "AREA"},
        {"PRICE", "PRICE"},
        {"DATEREG", "DATEREG"},
        {"ACTIVE", "ACTIVE"},
        {"(DATEREG)", "DATEREG"},
        {"(NAME)", "r_NAME"},
        {"Upper(NAME)", "(SELECT r FROM coll WHERE txt = f_NAME)"},
        {"Lower(STREET)", "(SELECT r FROM coll WHERE txt = l_STREET)"},
        {"SUBSTRING(STREET From 1 For 3)", "(SELECT r FROM coll WHERE txt = substr(STREET, 1, 3))"},
        {"CAT || '/' || NAME", "(SELECT r FROM coll WHERE txt = CAT || '/' || NAME)"},
        {"Cast(DATEREG As Date)", "DATEREG"},
        {"DATEREG - 30", "DATEREG"},
        {"'01.01.2020' - DATEREG", "julianday('2020-01-01') - julianday(DATEREG)"},
        {"Replace(STREET, 'ул. ', '')", "(SELECT r FROM coll WHERE txt = replace(STREET, 'ул. ', ''))"},
        {"Coalesce(NAME, CAT)", "(SELECT r FROM coll WHERE txt = coalesce(NAME, CAT))"}};
    // The sort keys above use SUBSTRING(STREET From 1 For 3), the 'ул. ' replacement and CAT ||
    // '/' || NAME without going through computed, so their texts are recorded here.
    g.substrings.insert({1, 3});
    g.replacements.insert({QStringLiteral("ул. "), QString()});
    g.joinedTexts = true;
    for (int i = 0; i < 60; ++i) {
        const Sql c = g.condition(false, between(rng, 0, 2));
        // Keys that keep DATEREG's order (its parentheses, the Cast, minus 30 days) sort by
        // DATEREG on the referee's side. The days from 01.01.2020 run opposite to it, so that key
        // keeps its own expression.
        const auto &[key, refereeKey] = pick(rng, keys);
        const bool desc = chance(rng, 40);
        const bool where = chance(rng, 70);
        // The Where is present in 70 cases of 100 and the order is descending in 40.
        cases.push_back(
            {Statement::Select,
             {g.kw("Select") + QStringLiteral(" * ") + g.kw("From") + u' ' + parcels
                  + (where ? u' ' + g.kw("Where") + u' ' + c.program : QString()) + u' ' + g.kw("Order") + u' '
                  + g.kw("By") + u' ' + QString::fromLatin1(key) + (desc ? u' ' + g.kw("Desc") : QString())
                  + QStringLiteral(", ID"),
              QStringLiteral("SELECT ") + QLatin1String(kAllParcelColumns) + QStringLiteral(" FROM rp")
                  + (where ? QStringLiteral(" WHERE ") + c.referee : QString()) + QStringLiteral(" ORDER BY ")
                  + QLatin1String(refereeKey) + (desc ? QStringLiteral(" DESC") : QString()) + QStringLiteral(", ID")},
             {}});
    }
    // A select of From named by an alias, its columns named through it.
    g.qualifier = QStringLiteral("t.");
    // With the qualifier set, atoms name t.'s columns and never draw select atoms.
    for (int i = 0; i < 25; ++i) {
        const Sql c = g.condition(false, between(rng, 0, 2));
        cases.push_back({Statement::Select,
                         {g.kw("Select") + QStringLiteral(" t.ID ") + g.kw("From") + QStringLiteral(" (Select * From ")
                              + parcels + QStringLiteral(") t ") + g.kw("Where") + u' ' + c.program,
                          QStringLiteral("SELECT t.ID FROM (SELECT * FROM rp) t WHERE ") + c.referee},
                         {}});
    }
    // Cleared so the conditions of every later section are unqualified again.
    g.qualifier.clear();
    // Groups: of a category, with the aggregates; of a street, whose letter
    // cases make one group; of a piece of the street's name; Having and
    // Order By over aggregates, a date among them.
    g.substrings.insert({1, 2});
    for (int i = 0; i < 45; ++i) {
        const Sql c = g.condition(false, between(rng, 0, 2));
        const bool where = chance(rng, 50);
        const QString w = where ? u' ' + g.kw("Where") + u' ' + c.program : QString();
        const QString rw = where ? QStringLiteral(" WHERE ") + c.referee : QString();
        QString h, rh;
        // Six groups in ten get a Having; the date d is typed on the program side and ISO on the
        // referee's.
        if (chance(rng, 60)) {
            const QDate d = g.someDate();
            const QString iso = sqlText(d.toString(Qt::ISODate));
            switch (between(rng, 0, 6)) {
            case 0:
                h = QStringLiteral("Count(*) > 2");
                rh = QStringLiteral("COUNT(*) > 2");
                break;
            case 1:
                h = QStringLiteral("Max(DATEREG) >= ") + g.typedDateLiteral(d);
                rh = QStringLiteral("MAX(DATEREG) >= ") + iso;
                break;
            case 2:
                h = g.typedDateLiteral(d) + QStringLiteral(" > Min(DATEREG)");
                rh = iso + QStringLiteral(" > MIN(DATEREG)");
                break;
            case 3:
                h = QStringLiteral("(Max(DATEREG)) Between ") + g.typedDateLiteral(d) + QStringLiteral(" And ")
                    + g.typedDateLiteral(d.addDays(900));
                rh = QStringLiteral("MAX(DATEREG) BETWEEN ") + iso + QStringLiteral(" AND ")
                    + sqlText(d.addDays(900).toString(Qt::ISODate));
                break;
            case 4:
                // The referee counts distinct ranks, so names that differ only in letter case
                // count once.
                h = QStringLiteral("Count(Distinct NAME) > 1");
                rh = QStringLiteral("COUNT(DISTINCT r_NAME) > 1");
                break;
            case 5: {
                const QString lit = g.typedText(QString::fromUtf8(pick(rng, kNames)));
                h = QStringLiteral("Max(NAME) >= ") + lit;
                rh = QStringLiteral("MAX(r_NAME) >= ") + g.rank(lit);
                break;
            }
            default: {
                // The first letter of a name, or an empty text for the blank name; either way
                // typedText records it, so rank finds a row.
                const QString lit = g.typedText(QString::fromUtf8(pick(rng, kNames)).left(1));
                h = QStringLiteral("Min(Upper(NAME)) < ") + lit;
                rh = QStringLiteral("MIN((SELECT r FROM coll WHERE txt = f_NAME)) < ") + g.rank(lit);
                break;
            }
            }
            h = u' ' + g.kw("Having") + u' ' + h;
            rh = QStringLiteral(" HAVING ") + rh;
        }
        // A date-led order applies only to the street and category groups; the other two forms
        // ignore it.
        const bool byDate = chance(rng, 30);
        switch (between(rng, 0, 3)) {
        case 0:
            // The program groups by STREET; the referee by r_STREET, so a street's letter-case
            // variants make one group.
            cases.push_back({Statement::Select,
                             {QStringLiteral("Select Upper(STREET), Count(*), Sum(PRICE), Max(DATEREG) From ") + parcels
                                  + w + QStringLiteral(" Group By STREET") + h
                                  + (byDate ? QStringLiteral(" Order By Max(DATEREG) Desc, STREET")
                                            : QStringLiteral(" Order By STREET")),
                              QStringLiteral("SELECT f_STREET, COUNT(*), SUM(PRICE), MAX(DATEREG) FROM rp") + rw
                                  + QStringLiteral(" GROUP BY r_STREET") + rh
                                  + (byDate ? QStringLiteral(" ORDER BY MAX(DATEREG) DESC, r_STREET")
                                            : QStringLiteral(" ORDER BY r_STREET"))},
                             {}});
            break;
        case 1:
            // Groups by the first three letters of the street, ranked. The (1, 3) pair was
            // recorded before the sorting section.
            cases.push_back({Statement::Select,
                             {QStringLiteral("Select Upper(SUBSTRING(STREET From 1 For 3)), Count(*), Min(DATEREG) From ")
                                  + parcels + w + QStringLiteral(" Group By SUBSTRING(STREET From 1 For 3)") + h
                                  + QStringLiteral(" Order By SUBSTRING(STREET From 1 For 3)"),
                              QStringLiteral("SELECT (SELECT f FROM coll WHERE txt = substr(STREET, 1, 3)), COUNT(*), "
                                             "MIN(DATEREG) FROM rp")
                                  + rw + QStringLiteral(" GROUP BY (SELECT r FROM coll WHERE txt = substr(STREET, 1, 3))")
                                  + rh + QStringLiteral(" ORDER BY (SELECT r FROM coll WHERE txt = substr(STREET, 1, 3))")},
                             {}});
            break;
        case 2:
            // The program groups and sorts by the alias k; the referee repeats the ranked
            // expression in Group By and Order By.
            cases.push_back({Statement::Select,
                             {QStringLiteral("Select Lower(SUBSTRING(NAME From 1 For 2)) As k, Count(*), "
                                             "Count(Distinct STREET) From ")
                                  + parcels + w + QStringLiteral(" Group By k") + h + QStringLiteral(" Order By k Desc"),
                              QStringLiteral("SELECT (SELECT l FROM coll WHERE txt = substr(NAME, 1, 2)), COUNT(*), "
                                             "COUNT(DISTINCT r_STREET) FROM rp")
                                  + rw + QStringLiteral(" GROUP BY (SELECT r FROM coll WHERE txt = substr(NAME, 1, 2))")
                                  + rh + QStringLiteral(" ORDER BY (SELECT r FROM coll WHERE txt = substr(NAME, 1, 2)) DESC")},
                             {}});
            break;
        default:
            // Sums, averages and counts of numbers, with the blank cells left out as nulls.
            cases.push_back(
                {Statement::Select,
                 {QStringLiteral("Select CAT, Count(*), Sum(AREA), Min(DATEREG), Max(PRICE), Avg(AREA), Count(PRICE) "
                                 "From ")
                      + parcels + w + QStringLiteral(" Group By CAT") + h
                      + (byDate ? QStringLiteral(" Order By Min(DATEREG), CAT") : QStringLiteral(" Order By CAT")),
                  QStringLiteral("SELECT CAT, COUNT(*), SUM(AREA), MIN(DATEREG), MAX(PRICE), AVG(AREA), COUNT(PRICE) "
                                 "FROM rp")
                      + rw + QStringLiteral(" GROUP BY r_CAT") + rh
                      + (byDate ? QStringLiteral(" ORDER BY MIN(DATEREG), r_CAT") : QStringLiteral(" ORDER BY r_CAT"))},
                 {}});
            break;
        }
    }
    // Texts of every function beside a literal, compared and sorted by.
    static const Column kTextColumns[] = {{"NAME", Kind::Text, true}, {"STREET", Kind::Text, true},
                                          {"CAT", Kind::Text, true}};
    // Five cases for each of the nine computed kinds, unqualified so that kind 2 may join CAT and
    // NAME. The rows are sorted by the computed text's rank, then ID.
    for (int kind = 0; kind < Generator::kComputedKinds; ++kind) {
        for (int i = 0; i < 5; ++i) {
            static const char *const ops[] = {"=", "<>", "<", "<=", ">", ">="};
            const QString op = QString::fromLatin1(pick(rng, ops));
            const Generator::Computed e = g.computed(pick(rng, kTextColumns), QString(), kind);
            const Sql lit = g.computedLiteral(pick(rng, kTextColumns));
            cases.push_back({Statement::Select,
                             {g.kw("Select") + QStringLiteral(" ID ") + g.kw("From") + u' ' + parcels + u' ' + g.kw("Where")
                                  + u' ' + e.program + u' ' + op + u' ' + lit.program + u' ' + g.kw("Order") + u' '
                                  + g.kw("By") + u' ' + e.program + QStringLiteral(", ID"),
                              QStringLiteral("SELECT ID FROM rp WHERE ") + e.rank() + u' ' + op + u' ' + lit.referee
                                  + QStringLiteral(" ORDER BY ") + e.rank() + QStringLiteral(", ID")},
                             {}});
        }
    }
    // Dates computed in the select list: days on, days back, the days
    // between a date and the column either way round; sorted by a date
    // computed.
    for (int i = 0; i < 15; ++i) {
        // Moving every date by the same n days keeps their order, so the referee sorts by DATEREG
        // itself.
        const Sql c = g.condition(false, between(rng, 0, 2));
        const QDate d = g.someDate();
        const QString iso = sqlText(d.toString(Qt::ISODate));
        const QString n = QString::number(between(rng, -400, 400));
        const bool where = chance(rng, 60);
        // Plain numbers and days on dates give ISO texts through date(); dates minus dates give
        // day counts through julianday.
        cases.push_back({Statement::Select,
                         {QStringLiteral("Select ID, DATEREG + %1, %1 + DATEREG, DATEREG - 7, ").arg(n)
                              + g.typedDateLiteral(d) + QStringLiteral(" - DATEREG, DATEREG - ") + g.typedDateLiteral(d)
                              + QStringLiteral(" From ") + parcels + (where ? u' ' + g.kw("Where") + u' ' + c.program : QString())
                              + QStringLiteral(" Order By DATEREG - %1, ID").arg(n),
                          QStringLiteral("SELECT ID, date(julianday(DATEREG) + %1), date(%1 + julianday(DATEREG)), "
                                         "date(julianday(DATEREG) - 7), julianday(%2) - julianday(DATEREG), "
                                         "julianday(DATEREG) - julianday(%2) FROM rp")
                                  .arg(n, iso)
                              + (where ? QStringLiteral(" WHERE ") + c.referee : QString())
                              + QStringLiteral(" ORDER BY DATEREG, ID")},
                         {}});
    }
    // Distinct values counted: of texts (one whatever their letter case), of
    // what functions make of them, of dates.
    for (int i = 0; i < 10; ++i) {
        // Ten cases; each counts one row for blanks as well as distinct values.
        const Sql c = g.condition(false, between(rng, 0, 2));
        const bool where = chance(rng, 60);
        cases.push_back({Statement::Select,
                         {QStringLiteral("Select Count(*), Count(Distinct NAME), Count(Distinct Upper(STREET)), "
                                         "Count(Distinct DATEREG), Count(Distinct SUBSTRING(CAT From 1 For 2)) From ")
                              + parcels + (where ? u' ' + g.kw("Where") + u' ' + c.program : QString()),
                          QStringLiteral("SELECT COUNT(*), COUNT(DISTINCT r_NAME), COUNT(DISTINCT (SELECT r FROM coll "
                                         "WHERE txt = f_STREET)), COUNT(DISTINCT DATEREG), COUNT(DISTINCT (SELECT r FROM "
                                         "coll WHERE txt = substr(CAT, 1, 2))) FROM rp")
                              + (where ? QStringLiteral(" WHERE ") + c.referee : QString())},
                         {}});
    }
    // Joins on a text key: the parcels with the streets' table (no .cpg),
    // whose names are written in other letter cases.
    const QString streets = QStringLiteral("\"ulicy.dbf\"");
    // parcelsOnly is set just around the draw, so the condition names p.'s columns, which the
    // streets' table lacks, and is cleared for the owners' joins that follow.
    for (int i = 0; i < 25; ++i) {
        g.parcelsOnly = true;
        const Sql c = g.condition(true, between(rng, 0, 2));
        g.parcelsOnly = false;
        // All four keys are one equality of ranks on the referee's side, since Upper and Lower
        // leave a text's rank as it is.
        static const std::pair<const char *, const char *> keys[] = {
            {"p.STREET = u.NAME", "p.r_STREET = u.r_NAME"},
            {"u.NAME = p.STREET", "p.r_STREET = u.r_NAME"},
            {"Upper(p.STREET) = u.NAME", "p.r_STREET = u.r_NAME"},
            {"Lower(u.NAME) = Upper(p.STREET)", "p.r_STREET = u.r_NAME"}};
        const auto &[key, refereeKey] = pick(rng, keys);
        const QString k = QString::fromUtf8(key), rk = QString::fromUtf8(refereeKey);
        QString from, rfrom;
        // The first three forms are a comma join with Where, a Join and a Left Join. The fourth
        // groups by district, pushes its own case and skips the condition drawn above.
        switch (between(rng, 0, 3)) {
        case 0:
            from = parcels + QStringLiteral(" p, ") + streets + QStringLiteral(" u Where ") + k + QStringLiteral(" And (")
                + c.program + u')';
            rfrom = QStringLiteral("rp p, ru u WHERE ") + rk + QStringLiteral(" AND (") + c.referee + u')';
            break;
        case 1:
            from = parcels + QStringLiteral(" p Join ") + streets + QStringLiteral(" u On ") + k
                + QStringLiteral(" Where ") + c.program;
            rfrom = QStringLiteral("rp p JOIN ru u ON ") + rk + QStringLiteral(" WHERE ") + c.referee;
            break;
        case 2:
            from = parcels + QStringLiteral(" p Left Join ") + streets + QStringLiteral(" u On ") + k
                + QStringLiteral(" Where ") + c.program;
            rfrom = QStringLiteral("rp p LEFT JOIN ru u ON ") + rk + QStringLiteral(" WHERE ") + c.referee;
            break;
        default:
            cases.push_back({Statement::Select,
                             {QStringLiteral("Select Upper(u.RAION), Count(*), Sum(p.AREA), Max(p.DATEREG) From ")
                                  + parcels + QStringLiteral(" p Join ") + streets + QStringLiteral(" u On ") + k
                                  + QStringLiteral(" Group By u.RAION Order By u.RAION"),
                              QStringLiteral("SELECT u.f_RAION, COUNT(*), SUM(p.AREA), MAX(p.DATEREG) FROM rp p JOIN ru u "
                                             "ON ")
                                  + rk + QStringLiteral(" GROUP BY u.r_RAION ORDER BY u.r_RAION")},
                             {}});
            continue;
        }
        // Parcels can match several street rows of one name, so the order goes on through the
        // street's columns.
        cases.push_back({Statement::Select,
                         {QStringLiteral("Select p.ID, Upper(u.NAME), Upper(u.RAION), u.DLINA From ") + from
                              + QStringLiteral(" Order By p.ID, u.DLINA, u.RAION, u.NAME"),
                          QStringLiteral("SELECT p.ID, u.f_NAME, u.f_RAION, u.DLINA FROM ") + rfrom
                              + QStringLiteral(" ORDER BY p.ID, u.DLINA, u.r_RAION, u.r_NAME")},
                         {}});
    }
    // Joins of the parcels with their owners.
    for (int i = 0; i < 40; ++i) {
        // Conditions may name p. or o. columns, six in ten of them the parcels'.
        const Sql c = g.condition(true, between(rng, 0, 2));
        const int form = between(rng, 0, 3);
        QString from, rfrom;
        // As with the streets: three join forms, and a fourth grouping the categories' shares that
        // pushes its own case.
        switch (form) {
        case 0:
            from = parcels + QStringLiteral(" p, ") + owners + QStringLiteral(" o Where o.PID = p.ID And (")
                + c.program + u')';
            rfrom = QStringLiteral("rp p, ro o WHERE o.PID = p.ID AND (") + c.referee + u')';
            break;
        case 1:
            from = parcels + QStringLiteral(" p Join ") + owners + QStringLiteral(" o On o.PID = p.ID Where ")
                + c.program;
            rfrom = QStringLiteral("rp p JOIN ro o ON o.PID = p.ID WHERE ") + c.referee;
            break;
        case 2:
            from = parcels + QStringLiteral(" p Left Join ") + owners + QStringLiteral(" o On o.PID = p.ID Where ")
                + c.program;
            rfrom = QStringLiteral("rp p LEFT JOIN ro o ON o.PID = p.ID WHERE ") + c.referee;
            break;
        default:
            cases.push_back({Statement::Select,
                             {QStringLiteral("Select p.CAT, Count(*), Sum(o.SHARE) From ") + parcels
                                  + QStringLiteral(" p, ") + owners
                                  + QStringLiteral(" o Where o.PID = p.ID Group By p.CAT Order By p.CAT"),
                              QStringLiteral("SELECT p.CAT, COUNT(*), SUM(o.SHARE) FROM rp p, ro o WHERE o.PID = p.ID "
                                             "GROUP BY p.r_CAT ORDER BY p.r_CAT")},
                             {}});
            continue;
        }
        const bool byOwner = chance(rng, 50);
        // Owners sort by rank descending and parcel names by rank, with ids making the order
        // whole.
        cases.push_back({Statement::Select,
                         {QStringLiteral("Select p.ID, p.NAME, o.OWNER, o.SHARE From ") + from
                              + (byOwner ? QStringLiteral(" Order By o.OWNER Desc, o.OID, p.ID")
                                         : QStringLiteral(" Order By p.NAME, p.ID, o.OID")),
                          QStringLiteral("SELECT p.ID, p.NAME, o.OWNER, o.SHARE FROM ") + rfrom
                              + (byOwner ? QStringLiteral(" ORDER BY o.r_OWNER DESC, o.OID, p.ID")
                                         : QStringLiteral(" ORDER BY p.r_NAME, p.ID, o.OID"))},
                         {}});
    }
    // Updates and deletes; the table is then read whole.
    const QString after = QStringLiteral("Select ID, NAME, PRICE, DATEREG, AREA From ") + parcels;
    // Reads only dBase columns, none of the r_, f_ and l_ columns that an update of NAME leaves as
    // they were.
    const QString rafter = QStringLiteral("SELECT ID, NAME, PRICE, DATEREG, AREA FROM rp");
    for (int i = 0; i < 25; ++i) {
        const Sql c = g.condition(false, between(rng, 0, 2));
        QStringList set, rset;
        if (chance(rng, 60)) {
            const QString name = QString::fromUtf8(pick(rng, kNames));
            // The referee stores an empty name as NULL, as rp reads blank texts as no value.
            set << QStringLiteral("NAME = ") + sqlText(name);
            rset << QStringLiteral("NAME = ") + (name.isEmpty() ? QStringLiteral("NULL") : sqlText(name));
        }
        if (chance(rng, 50)) {
            const QString price = chance(rng, 20) ? QStringLiteral("Null") : QString::number(between(rng, 0, 9999) / 10.0);
            set << QStringLiteral("PRICE = ") + price;
            rset << QStringLiteral("PRICE = ") + price;
        }
        // When neither NAME nor PRICE was chosen, the date is always set, so every Update has at
        // least one assignment.
        if (set.isEmpty() || chance(rng, 50)) {
            const QDate d = g.someDate();
            const QString n = QString::number(between(rng, -400, 400));
            if (chance(rng, 35)) {
                // Moves each date by n days; the referee does it through julianday and back to ISO
                // text.
                set << QStringLiteral("DATEREG = DATEREG + ") + n;
                rset << QStringLiteral("DATEREG = date(julianday(DATEREG) + ") + n + u')';
            } else {
                set << QStringLiteral("DATEREG = ") + g.typedDateLiteral(d);
                rset << QStringLiteral("DATEREG = ") + sqlText(d.toString(Qt::ISODate));
            }
        }
        if (chance(rng, 25)) {
            set << QStringLiteral("AREA = AREA + 1");
            rset << QStringLiteral("AREA = AREA + 1");
        }
        // BEGIN and ROLLBACK leave rp unchanged for the later cases. changes() prints the count
        // that programRows puts first, before the table's rows.
        cases.push_back({Statement::Update,
                         {g.kw("Update") + u' ' + parcels + u' ' + g.kw("Set") + u' ' + set.join(QStringLiteral(", "))
                              + u' ' + g.kw("Where") + u' ' + c.program,
                          QStringLiteral("BEGIN; UPDATE rp SET ") + rset.join(QStringLiteral(", "))
                              + QStringLiteral(" WHERE ") + c.referee + QStringLiteral("; SELECT changes(); ") + rafter
                              + QStringLiteral("; ROLLBACK")},
                         after});
    }
    for (int i = 0; i < 20; ++i) {
        const Sql c = g.condition(false, between(rng, 0, 2));
        cases.push_back({Statement::Delete,
                         {g.kw("Delete") + u' ' + g.kw("From") + u' ' + parcels + u' ' + g.kw("Where") + u' ' + c.program,
                          QStringLiteral("BEGIN; DELETE FROM rp WHERE ") + c.referee + QStringLiteral("; SELECT changes(); ")
                              + rafter + QStringLiteral("; ROLLBACK")},
                         after});
    }
    return cases;
}

// ---------------------------------------------------------------------------
// Running both sides

// A value as both sides print it: a number by its 12 significant digits (a
// text that reads as a number too, on both sides alike), a date in ISO, a
// null as NULL.
QString canonical(const QString &text)
{
    // A text that reads as a number prints with 12 significant digits, so 12.50 and 12.5 both
    // become 12.5, and the house "007" becomes 7 on both sides. Any other text, NULL and the empty
    // text stay as they are.
    bool ok = false;
    const double d = text.toDouble(&ok);
    return ok ? QString::number(d, 'g', 12) : text;
}

QString cellText(const Field &f)
{
    // "NULL" is the text the referee's sqlite3 prints for null (.nullvalue).
    if (f.isNull())
        return QStringLiteral("NULL");
    const QVariant v = f.value();
    switch (v.metaType().id()) {
    case QMetaType::QDate:
        return v.toDate().toString(Qt::ISODate);
    case QMetaType::Bool:
        // Booleans come out as 1 and 0, as the referee's ACTIVE does.
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    default:
        return canonical(v.toString());
    }
}

QStringList rowsOf(Query &q)
{
    QStringList rows;
    for (q.first(); !q.eof(); q.next()) {
        QStringList cells;
        // Skips the engine's row-id column, which the referee's rows lack. Cells are joined with
        // '|' as sqlite3's separator joins them.
        for (int i = 0; i < q.fieldCount(); ++i)
            if (q.field(i).fieldName() != QLatin1String(sql::kRowIdColumn))
                cells << cellText(q.field(i));
        rows << cells.join(u'|');
    }
    return rows;
}

// The program's rows of a case (an update or delete: its count of rows, then
// the table), or its error.
QStringList programRows(const TempFolder &dir, const Case &c, const QByteArray &original)
{
    QStringList rows;
    try {
        // The folder of .dbf files is the database.
        Query q;
        q.setDatabaseName(dir.path());
        q.setSqlText(c.sql.program);
        if (c.kind == Statement::Select) {
            q.open();
            return rowsOf(q);
        }
        // Update and Delete are executed, not opened. Their count of rows comes first, then the
        // whole table read through a fresh query.
        q.execSql();
        rows << QString::number(q.rowsAffected());
        Query read;
        read.setDatabaseName(dir.path());
        read.setSqlText(c.after);
        read.open();
        rows << rowsOf(read);
    } catch (const DbError &e) {
        // A DbError replaces any rows with a single line holding the engine's message, which then
        // shows in the failure's listing.
        rows = QStringList{QStringLiteral("error: ") + e.message()};
    }
    // Puts back parcels.dbf's saved bytes after every Update or Delete, failed or not, so each
    // case starts from the same table.
    if (c.kind != Statement::Select)
        dir.write(QStringLiteral("parcels.dbf"), original);
    return rows;
}

// Each text's rank in the alphabet's order without regard to case, by ICU
// called from Python (python3-icu): the Ukrainian collation, the common
// order of the scripts (Latin first), texts that compare equal one rank.
std::map<QString, int> icuRanks(const QString &python, const std::set<QString> &texts, QString &errors)
{
    // The collator ignores letter case (secondary strength). Indices are sorted by sort key, and
    // the rank rises only where a text compares unequal to the one before it: Сад, сад and САД
    // share one rank.
    static const char *const script = R"(
import icu, json, sys
texts = json.load(open(sys.argv[1], encoding='utf-8'))
c = icu.Collator.createInstance(icu.Locale('uk@colReorder=latn'))
c.setStrength(icu.Collator.SECONDARY)
order = sorted(range(len(texts)), key=lambda i: c.getSortKey(texts[i]))
ranks = [0] * len(texts)
r = 0
for n, i in enumerate(order):
    if n and c.compare(texts[order[n - 1]], texts[i]) != 0:
        r += 1
    ranks[i] = r
print(json.dumps(ranks))
)";
    TempFolder dir;
    QJsonArray list;
    for (const QString &t : texts)
        list.append(t);
    dir.write(QStringLiteral("texts.json"), QJsonDocument(list).toJson());
    // The texts go through a JSON file, which the script reads with UTF-8.
    const QByteArray out = run(python, {QStringLiteral("-c"), QString::fromLatin1(script),
                                        dir.file(QStringLiteral("texts.json"))}, &errors);
    // A std::set iterates in the same order both times, so the i-th rank belongs to the i-th text.
    // If the script printed nothing, every text gets -1, and the caller's check of errors stops
    // the test.
    const QJsonArray ranks = QJsonDocument::fromJson(out).array();
    std::map<QString, int> byText;
    int i = 0;
    for (const QString &t : texts)
        byText[t] = ranks.at(i++).toInt(-1);
    return byText;
}

// The referee's tables, laid out once from what ogr2ogr loaded: the dBase
// rules and the collation of this system, said here alone. Every text a
// statement may meet is ranked: the tables', the literals', and what the
// functions of the statements make of them.
QString refereeTables(const QString &python, const Generator &g, QString &errors)
{
    std::set<QString> texts = g.texts;
    // Blank cells look up the empty text, so it is always ranked.
    texts.insert(QString());
    // Derived texts are made from this snapshot only, so each is one step from a table's or a
    // literal's text.
    const std::set<QString> typed = texts;
    // The fallback literal of IfNull and of the owners' Coalesce and Case.
    texts.insert(QStringLiteral("нет"));
    for (const QString &t : typed) {
        texts.insert(t.toUpper());
        texts.insert(t.toLower());
        texts.insert(t.trimmed());
        // substr(t, 1, 3) in sqlite is mid(0, 3) in Qt, hence from - 1.
        for (const auto &[from, count] : g.substrings)
            texts.insert(t.mid(from - 1, count));
        for (const auto &[what, by] : g.replacements)
            texts.insert(QString(t).replace(what, by));
    }
    // A blank category or name makes the referee's joined text null, so only non-empty pairs need
    // ranks.
    if (g.joinedTexts)
        for (const char *cat : kCats)
            for (const char *name : kNames)
                if (*cat && *name)
                    texts.insert(QString::fromUtf8(cat) + u'/' + QString::fromUtf8(name));
    const std::map<QString, int> ranks = icuRanks(python, texts, errors);
    // f and l hold Qt's upper-case and lower-case forms of each text, so Cyrillic letters fold for
    // Like, Upper and Lower.
    QString s = QStringLiteral("CREATE TABLE coll(txt TEXT PRIMARY KEY, r INTEGER, f TEXT, l TEXT);\n");
    for (const auto &[text, rank] : ranks)
        s += QStringLiteral("INSERT INTO coll VALUES(") + sqlText(text) + u',' + QString::number(rank) + u','
            + sqlText(text.toUpper()) + u',' + sqlText(text.toLower()) + QStringLiteral(");\n");
    // For column X this yields X with blanks as null, and its rank, capitals and lower case as
    // r_X, f_X and l_X. The lookups take X as loaded from the source table.
    auto text = [](const char *c) {
        const QString n = QString::fromLatin1(c);
        return QStringLiteral("NULLIF(%1, '') AS %1, (SELECT r FROM coll WHERE txt = %1) AS r_%1, "
                              "(SELECT f FROM coll WHERE txt = %1) AS f_%1, (SELECT l FROM coll WHERE txt = %1) AS l_%1")
            .arg(n);
    };
    // A text reads as a number when it is a sign, digits and one decimal
    // point or comma.
    const QString t = QStringLiteral("HOUSE");
    // Examples: "2,5" gives 2.5, "-4" gives -4, "007" gives 7, "10.5" gives 10.5. "7/1", "1а" and
    // the blank give null. Only the second character onwards is checked for digits, points and
    // commas, and at most one point or comma may appear.
    const QString number = QStringLiteral("CASE WHEN (%1 GLOB '[0-9]*' OR %1 GLOB '-[0-9]*') "
                                          "AND substr(%1, 2) NOT GLOB '*[^0-9.,]*' "
                                          "AND length(%1) - length(replace(replace(%1, '.', ''), ',', '')) <= 1 "
                                          "THEN CAST(replace(%1, ',', '.') AS REAL) END AS n_%1")
                               .arg(t);
    // ogc_fid is the feature id GDAL assigned on loading, so ordering by it keeps the rows in the
    // order they were loaded. HOUSE gets its four text columns and n_HOUSE beside them.
    s += QStringLiteral("CREATE TABLE rp AS SELECT ID, %1, %2, %3, %4, %5, AREA, PRICE, DATEREG, "
                        "CASE upper(ACTIVE) WHEN 'T' THEN 1 WHEN 'Y' THEN 1 WHEN 'F' THEN 0 WHEN 'N' THEN 0 END "
                        "AS ACTIVE FROM parcels ORDER BY ogc_fid;\n")
             .arg(text("NAME"), text("STREET"), text("HOUSE"), number, text("CAT"));
    // Owners' texts get the same four columns; the numbers stay as loaded.
    s += QStringLiteral("CREATE TABLE ro AS SELECT OID, PID, %1, SHARE FROM owners ORDER BY ogc_fid;\n")
             .arg(text("OWNER"));
    // The streets' NAME and RAION get ranks and folded forms for joins and grouping.
    s += QStringLiteral("CREATE TABLE ru AS SELECT %1, %2, DLINA FROM ulicy ORDER BY ogc_fid;\n")
             .arg(text("NAME"), text("RAION"));
    return s;
}

// The referee's rows of every case, in one run of sqlite3.
std::vector<QStringList> refereeRows(const QString &sqlite3, const QString &database, const QString &tables,
                                     const std::vector<Case> &cases, QString &errors)
{
    // No headers, '|' between cells and NULL for null: the form rowsOf and cellText produce.
    QString script = QStringLiteral(".headers off\n.mode list\n.separator |\n.nullvalue NULL\n") + tables;
    for (size_t i = 0; i < cases.size(); ++i)
        script += QStringLiteral("SELECT '#%1';\n").arg(i) + cases[i].sql.referee + QStringLiteral(";\n");
    QProcess p;
    // The script goes to sqlite3 on its standard input.
    p.start(sqlite3, {database});
    p.write(script.toUtf8());
    p.closeWriteChannel();
    std::vector<QStringList> rows(cases.size());
    // On a timeout every case keeps empty rows and errors says why.
    if (!p.waitForFinished(60000)) {
        errors = QStringLiteral("sqlite3 did not finish");
        return rows;
    }
    errors = QString::fromUtf8(p.readAllStandardError());
    int current = -1;
    for (const QString &line : QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts)) {
        // Lines before the first marker, such as any output of the table script, are dropped.
        if (line.startsWith(u'#')) {
            current = line.mid(1).toInt();
            continue;
        }
        if (current >= 0 && current < static_cast<int>(rows.size())) {
            QStringList cells = line.split(u'|');
            // Cells pass through the same canonical as the program's, so numbers print alike.
            for (QString &cell : cells)
                cell = canonical(cell);
            rows[static_cast<size_t>(current)] << cells.join(u'|');
        }
    }
    return rows;
}

} // namespace

TEST(SqlReferee, GeneratedStatementsGiveTheRowsSqliteGivesOverGdalsReading)
{
    const QString ogr2ogr = program(QStringLiteral("ogr2ogr"));
    const QString sqlite3 = program(QStringLiteral("sqlite3"));
    // Without these tools there is no referee to compare with, so the test is skipped instead of
    // failed.
    if (ogr2ogr.isEmpty() || sqlite3.isEmpty())
        GTEST_SKIP() << "ogr2ogr (gdal-bin) or sqlite3 is not installed";
    const QString python = pythonWith(QStringLiteral("icu"));
    if (python.isEmpty())
        GTEST_SKIP() << "python3-icu is not installed";
    // The program's own collation must be available too.
    if (!platform::collationAvailable())
        GTEST_SKIP() << "the program finds no collation data here";

    // A fixed seed, so the tables and statements are the same on every run.
    std::mt19937 rng(20240315);
    const Tables tables(rng);
    TempFolder dir;
    tables.write(dir);
    // Saved so programRows can restore the table after each Update or Delete.
    const QByteArray original = dir.read(QStringLiteral("parcels.dbf"));

    Generator g(rng, tables);
    // Every non-empty text of the three tables must be ranked; refereeTables adds the empty text
    // itself.
    for (const Parcel &p : tables.parcels)
        for (const QString &t : {p.name, p.street, p.house, p.cat})
            if (!t.isEmpty())
                g.texts.insert(t);
    for (const Owner &o : tables.owners)
        if (!o.owner.isEmpty())
            g.texts.insert(o.owner);
    for (const Street &st : tables.streets)
        for (const QString &t : {st.name, st.district})
            if (!t.isEmpty())
                g.texts.insert(t);
    // Runs after the table texts are recorded, since refereeTables reads texts from g once
    // generate is done.
    const std::vector<Case> cases = generate(rng, g);

    // GDAL reads the folder's tables into the referee's database.
    TempFolder refereeDir;
    // Kept out of dir, which the engine opens as its database.
    const QString database = refereeDir.file(QStringLiteral("referee.sqlite"));
    QString errors;
    // The tables are all of the Windows Cyrillic code page, the streets'
    // without a word of it.
    ASSERT_FALSE(run(ogr2ogr, {QStringLiteral("-f"), QStringLiteral("SQLite"), QStringLiteral("-oo"),
                               QStringLiteral("ENCODING=CP1251"), database, dir.path()},
                     &errors)
                     .isNull())
        << errors.toStdString();
    // Ranks every recorded text through python3-icu and returns the script that builds coll, rp,
    // ro and ru.
    const QString tableScript = refereeTables(python, g, errors);
    ASSERT_TRUE(errors.isEmpty()) << "python3-icu: " << errors.toStdString();
    const std::vector<QStringList> expected = refereeRows(sqlite3, database, tableScript, cases, errors);

    int failures = 0;
    // Each case runs on the engine in turn. The loop stops after ten mismatches so the output
    // stays readable.
    for (size_t i = 0; i < cases.size() && failures < 10; ++i) {
        const QStringList got = programRows(dir, cases[i], original);
        if (got == expected[i])
            continue;
        ++failures;
        ADD_FAILURE() << "case " << i << "\n  typed:   " << cases[i].sql.program.toStdString()
                      << "\n  referee: " << cases[i].sql.referee.toStdString() << "\n  program rows: "
                      << got.join(QStringLiteral(" ; ")).toStdString() << "\n  referee rows: "
                      << expected[i].join(QStringLiteral(" ; ")).toStdString();
    }
    // A referee statement that fails leaves its case with no rows, which could equal a program
    // that also found none; an empty stderr rules that out.
    EXPECT_TRUE(errors.isEmpty()) << "sqlite3: " << errors.toStdString();
}

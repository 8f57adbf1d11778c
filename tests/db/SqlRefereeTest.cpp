// The search's SQL against a second reading of the same data: a few hundred
// generated statements (comparisons of every field type, Like, And/Or/Not,
// Between, In, Is Null, Order By on texts, numbers and dates, Group By with
// the aggregates, joins, Update and Delete) over generated dBase tables
// (Cyrillic texts in three letter cases, dates, empty values, numbers), run
// by the engine with the literals as a user types them and by sqlite3, with
// ISO dates, over the same rows as GDAL's ogr2ogr loads them. The rows and
// their order must be the same.
//
// What it takes to read those rows as this system reads a dBase table is
// said once, in the script that lays out the referee's tables: a blank text
// is no value; texts compare without regard to letter case, in the
// alphabet's order (each text's rank by ICU's Ukrainian collation through
// QCollator, equal ranks for texts that differ in case alone); a text
// compared with numbers is the number it reads as, or none; a logical is 1,
// 0 or none. Skipped when ogr2ogr or sqlite3 is missing.

#include "DbTestSupport.h"

#include "platform/db/Query.h"
#include "platform/db/SqlDialect.h"

#include <QCollator>
#include <QDate>
#include <QFile>
#include <QLocale>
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
                              "Їжак", "Євген", "Эхо", "ёжик", "Ежик", ""};
const char *const kStreets[] = {"ул. Шевченко", "ул. Садовая", "ул. садовая", "УЛ. САДОВАЯ", "пер. Шевченко",
                                "просп. Мира", "ул. Лесная", "ул. Ёлочная", "ул. Еловая", "ул.Лесная", ""};
const char *const kHouses[] = {"12", "1а", "7/1", "100", "15", "3", "2,5", "-4", "10.5", "5б", "0", "007", "2", "",
                               "15а"};
const char *const kCats[] = {"пашня", "сад", "огород", "лес", "ёлочник", "пастбище", "ягодник", ""};
const char *const kOwners[] = {"Иванов И.И.", "иванов и.и.", "Петренко О.", "Андреев А.", "Ёлкин П.", "ЕЛКИН П.",
                               "Елкин П.", "Яковлев Я.", "Щербак В.", "Іщенко Т.", "Ґудзь Р.", "Эйхман Г.", ""};
const char kLogicals[] = {'T', 'F', 't', 'f', '?', ' ', 'Y', 'n'};

struct Parcel {
    int id = 0;
    QString name, street, house, cat;
    std::optional<double> area, price;
    QDate date;
    char active = ' ';
    bool deleted = false;
};

struct Owner {
    int oid = 0, pid = 0;
    QString owner;
    std::optional<double> share;
};

template <class T, size_t N>
const T &pick(std::mt19937 &rng, const T (&items)[N])
{
    return items[std::uniform_int_distribution<size_t>(0, N - 1)(rng)];
}

int between(std::mt19937 &rng, int low, int high)
{
    return std::uniform_int_distribution<int>(low, high)(rng);
}

bool chance(std::mt19937 &rng, int percent)
{
    return between(rng, 1, 100) <= percent;
}

QString numberCell(const std::optional<double> &v, int decimals, int width)
{
    return v ? QString::number(*v, 'f', decimals).rightJustified(width) : QString(width, u' ');
}

struct Tables {
    std::vector<Parcel> parcels;
    std::vector<Owner> owners;

    explicit Tables(std::mt19937 &rng)
    {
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
            if (!chance(rng, 10))
                p.area = between(rng, -500, 2000000) / 100.0;
            if (!chance(rng, 25))
                p.price = between(rng, 0, 99999) / 10.0;
            if (!chance(rng, 15))
                p.date = QDate(2015, 1, 1).addDays(between(rng, 0, 4000));
            if (i == 7)
                p.date = QDate(2020, 2, 29);
            if (i == 8 && p.area)
                p.area = -*p.area;
            p.active = pick(rng, kLogicals);
            p.deleted = i == 5 || i == 20;
            parcels.push_back(p);
        }
        for (int i = 0; i < 30; ++i) {
            Owner o;
            o.oid = 30 - i;
            o.pid = between(rng, 1, 46);
            o.owner = QString::fromUtf8(pick(rng, kOwners));
            if (!chance(rng, 10))
                o.share = between(rng, 0, 100) / 100.0;
            owners.push_back(o);
        }
    }

    // dBase III files built byte by byte, marked as Windows-1251 (the
    // language driver byte and a ".cpg").
    void write(const TempFolder &dir) const
    {
        std::vector<QByteArray> records;
        for (const Parcel &p : parcels)
            records.push_back(record({right(QString::number(p.id), 9), left(p.name, 24), left(p.street, 30),
                                      left(p.house, 8), left(p.cat, 12), left(numberCell(p.area, 2, 12), 12),
                                      left(numberCell(p.price, 1, 10), 10),
                                      left(p.date.isValid() ? p.date.toString(u"yyyyMMdd") : QString(), 8),
                                      QByteArray(1, p.active)},
                                     p.deleted));
        QByteArray bytes = dbfFile({{"ID", 'N', 9, 0}, {"NAME", 'C', 24, 0}, {"STREET", 'C', 30, 0},
                                    {"HOUSE", 'C', 8, 0}, {"CAT", 'C', 12, 0}, {"AREA", 'N', 12, 2},
                                    {"PRICE", 'N', 10, 1}, {"DATEREG", 'D', 8, 0}, {"ACTIVE", 'L', 1, 0}},
                                   records);
        bytes[29] = char(0xC9);
        dir.write(QStringLiteral("parcels.dbf"), bytes);
        dir.write(QStringLiteral("parcels.cpg"), "1251");
        records.clear();
        for (const Owner &o : owners)
            records.push_back(record({right(QString::number(o.oid), 9), right(QString::number(o.pid), 9),
                                      left(o.owner, 30), left(numberCell(o.share, 2, 5), 5)}));
        bytes = dbfFile({{"OID", 'N', 9, 0}, {"PID", 'N', 9, 0}, {"OWNER", 'C', 30, 0}, {"SHARE", 'N', 5, 2}},
                        records);
        bytes[29] = char(0xC9);
        dir.write(QStringLiteral("owners.dbf"), bytes);
        dir.write(QStringLiteral("owners.cpg"), "1251");
    }
};

// ---------------------------------------------------------------------------
// The statements: each as the user types it and as the referee runs it.

struct Sql {
    QString program, referee;
};

enum class Kind { Number, Text, Date, House, Logical };

struct Column {
    const char *name;
    Kind kind;
    bool parcels; // a column of parcels.dbf, else of owners.dbf
};

const Column kParcelColumns[] = {{"ID", Kind::Number, true},     {"NAME", Kind::Text, true},
                                 {"STREET", Kind::Text, true},   {"HOUSE", Kind::House, true},
                                 {"CAT", Kind::Text, true},      {"AREA", Kind::Number, true},
                                 {"PRICE", Kind::Number, true},  {"DATEREG", Kind::Date, true},
                                 {"ACTIVE", Kind::Logical, true}};
const Column kOwnerColumns[] = {{"OID", Kind::Number, false},
                                {"PID", Kind::Number, false},
                                {"OWNER", Kind::Text, false},
                                {"SHARE", Kind::Number, false}};

QString sqlText(const QString &text)
{
    return u'\'' + QString(text).replace(u'\'', QStringLiteral("''")) + u'\'';
}

class Generator {
public:
    Generator(std::mt19937 &rng, const Tables &t) : rng_(rng), t_(t) {}

    // Every text the referee must rank: the tables' and the literals'.
    std::set<QString> texts;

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
        return {kw("Not") + QStringLiteral(" (") + inner.program + u')', QStringLiteral("NOT (") + inner.referee + u')'};
    }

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
        QString t = text;
        switch (between(rng_, 0, 3)) {
        case 0: t = t.toLower(); break;
        case 1: t = t.toUpper(); break;
        default: break;
        }
        texts.insert(t);
        if (!t.contains(u'"') && chance(rng_, 25))
            return u'"' + t + u'"';
        return sqlText(t);
    }

    QString rank(const QString &programLiteral)
    {
        QString t = programLiteral.mid(1, programLiteral.size() - 2);
        t.replace(programLiteral.front() == u'"' ? QStringLiteral("\"\"") : QStringLiteral("''"),
                  programLiteral.front() == u'"' ? QStringLiteral("\"") : QStringLiteral("'"));
        return QStringLiteral("(SELECT r FROM coll WHERE txt = ") + sqlText(t) + u')';
    }

    // A date in one of the forms a Russian user and the grid write.
    static QString typedDate(const QDate &d, int form)
    {
        switch (form) {
        case 0: return d.toString(u"dd.MM.yyyy");
        case 1: return d.toString(u"d.M.yyyy");
        default: return d.toString(Qt::ISODate);
        }
    }

    QDate someDate()
    {
        if (chance(rng_, 60)) {
            const Parcel &p = t_.parcels[static_cast<size_t>(between(rng_, 0, static_cast<int>(t_.parcels.size()) - 1))];
            if (p.date.isValid())
                return p.date;
        }
        return QDate(2015, 1, 1).addDays(between(rng_, -30, 4030));
    }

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
        if (n == u"SHARE")
            return QString::number(between(rng_, -10, 110) / 100.0);
        if (n == u"AREA" || n == u"PRICE")
            return QString::number(between(rng_, -1000, 2000000) / 100.0);
        return QString::number(between(rng_, -2, 48));
    }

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
        static const char *const numbers[] = {"2", "5", "7.5", "15", "100", "-4", "0", "3", "12", "2.5", "10.5"};
        return QString::fromLatin1(pick(rng, numbers));
    }

    // A literal of the column's kind for both sides.
    Sql literal(const Column &c)
    {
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
            const QString typed = typedDate(d, between(rng_, 0, 2));
            return {chance(rng_, 20) && !typed.contains(u'"') ? u'"' + typed + u'"' : sqlText(typed),
                    sqlText(d.toString(Qt::ISODate))};
        }
        case Kind::Logical: {
            const bool v = chance(rng_, 50);
            return {v ? kw("True") : kw("False"), v ? QStringLiteral("1") : QStringLiteral("0")};
        }
        }
        return {};
    }

    // How the referee names the column's value in a comparison: a text by
    // its rank; a text compared with a number by the number it reads as.
    static QString refereeColumn(const QString &qualifier, const Column &c, const Sql &lit)
    {
        const QString n = QString::fromLatin1(c.name);
        if (c.kind == Kind::Text || (c.kind == Kind::House && lit.referee.startsWith(u'(')))
            return qualifier + QStringLiteral("r_") + n;
        if (c.kind == Kind::House)
            return qualifier + QStringLiteral("n_") + n;
        return qualifier + n;
    }

    Sql atom(bool joined)
    {
        const bool parcels = !joined || chance(rng_, 60);
        const Column &c = parcels ? pick(rng_, kParcelColumns) : pick(rng_, kOwnerColumns);
        const QString q = joined ? (parcels ? QStringLiteral("p.") : QStringLiteral("o.")) : QString();
        const QString name = QString::fromLatin1(c.name);
        // A column double-quoted now and then, as the search window writes them.
        const QString typedName = q + (chance(rng_, 10) ? u'"' + name + u'"' : name);
        const int form = between(rng_, 1, 100);
        if (form <= 40) {
            static const char *const ops[] = {"=", "<>", "<", "<=", ">", ">="};
            const QString op = QString::fromLatin1(pick(rng_, ops));
            const Sql lit = literal(c);
            const QString col = refereeColumn(q, c, lit);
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
            QString pattern = likePattern(c);
            const bool negated = chance(rng_, 25);
            const QString folded = pattern.toUpper();
            return {typedName + (negated ? u' ' + kw("Not") : QString()) + u' ' + kw("Like") + u' ' + sqlText(pattern),
                    q + QStringLiteral("f_") + name + (negated ? QStringLiteral(" NOT") : QString())
                        + QStringLiteral(" LIKE ") + sqlText(folded)};
        }
        if (form <= 67 && c.kind != Kind::Logical) {
            Sql low = literal(c), high = literal(c);
            if (c.kind == Kind::House && (low.referee.startsWith(u'(') != high.referee.startsWith(u'(')))
                high = low;
            const bool negated = chance(rng_, 20);
            const QString col = refereeColumn(q, c, low);
            return {typedName + (negated ? u' ' + kw("Not") : QString()) + u' ' + kw("Between") + u' ' + low.program
                        + u' ' + kw("And") + u' ' + high.program,
                    col + (negated ? QStringLiteral(" NOT") : QString()) + QStringLiteral(" BETWEEN ") + low.referee
                        + QStringLiteral(" AND ") + high.referee};
        }
        if (form <= 80 && c.kind != Kind::Logical) {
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
        const bool negated = chance(rng_, 50);
        return {typedName + u' ' + kw("Is") + (negated ? u' ' + kw("Not") : QString()) + u' ' + kw("Null"),
                q + name + (negated ? QStringLiteral(" IS NOT NULL") : QStringLiteral(" IS NULL"))};
    }

    // A piece of a value of the column with "%" around it, or "_" in it.
    QString likePattern(const Column &c)
    {
        QString text = someText(c);
        if (text.isEmpty())
            text = QStringLiteral("Сад");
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
        case 2: return piece.size() > 1 ? piece : u'%' + piece + u'%';
        default: return u'%' + piece + u'%';
        }
    }

    static Sql combine(const Sql &a, const QString &word, const Sql &b, const QString &refereeWord)
    {
        return {u'(' + a.program + QStringLiteral(") ") + word + QStringLiteral(" (") + b.program + u')',
                u'(' + a.referee + QStringLiteral(") ") + refereeWord + QStringLiteral(" (") + b.referee + u')'};
    }

private:
    std::mt19937 &rng_;
    const Tables &t_;
};

enum class Statement { Select, Update, Delete };

struct Case {
    Statement kind = Statement::Select;
    Sql sql;
    QString after; // Update and Delete: the select the program runs afterwards
};

const char *const kAllParcelColumns = "ID, NAME, STREET, HOUSE, CAT, AREA, PRICE, DATEREG, ACTIVE";

std::vector<Case> generate(std::mt19937 &rng, Generator &g)
{
    std::vector<Case> cases;
    const QString parcels = QStringLiteral("\"parcels.dbf\"");
    const QString owners = QStringLiteral("\"owners.dbf\"");
    // Selects in the table's order.
    for (int i = 0; i < 100; ++i) {
        const Sql c = g.condition(false, between(rng, 0, 3));
        cases.push_back({Statement::Select,
                         {g.kw("Select") + QStringLiteral(" ID ") + g.kw("From") + u' ' + parcels + u' ' + g.kw("Where")
                              + u' ' + c.program,
                          QStringLiteral("SELECT ID FROM rp WHERE ") + c.referee},
                         {}});
    }
    // Ordered by a column, the ID last so that the order is whole.
    static const std::pair<const char *, const char *> keys[] = {
        {"NAME", "r_NAME"}, {"STREET", "r_STREET"}, {"HOUSE", "r_HOUSE"}, {"CAT", "r_CAT"},
        {"AREA", "AREA"},   {"PRICE", "PRICE"},     {"DATEREG", "DATEREG"}, {"ACTIVE", "ACTIVE"}};
    for (int i = 0; i < 60; ++i) {
        const Sql c = g.condition(false, between(rng, 0, 2));
        const auto &[key, refereeKey] = pick(rng, keys);
        const bool desc = chance(rng, 40);
        const bool where = chance(rng, 70);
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
    // Groups: of a category, with the aggregates; of a street, whose letter
    // cases make one group.
    for (int i = 0; i < 25; ++i) {
        const Sql c = g.condition(false, between(rng, 0, 2));
        const bool where = chance(rng, 60);
        const bool having = chance(rng, 30);
        const bool street = chance(rng, 35);
        const QString w = where ? u' ' + g.kw("Where") + u' ' + c.program : QString();
        const QString rw = where ? QStringLiteral(" WHERE ") + c.referee : QString();
        const QString h = having ? u' ' + g.kw("Having") + QStringLiteral(" Count(*) > 2") : QString();
        const QString rh = having ? QStringLiteral(" HAVING COUNT(*) > 2") : QString();
        if (street)
            cases.push_back({Statement::Select,
                             {QStringLiteral("Select Upper(STREET), Count(*), Sum(PRICE) From ") + parcels + w
                                  + QStringLiteral(" Group By STREET") + h + QStringLiteral(" Order By STREET"),
                              QStringLiteral("SELECT f_STREET, COUNT(*), SUM(PRICE) FROM rp") + rw
                                  + QStringLiteral(" GROUP BY r_STREET") + rh + QStringLiteral(" ORDER BY r_STREET")},
                             {}});
        else
            cases.push_back(
                {Statement::Select,
                 {QStringLiteral("Select CAT, Count(*), Sum(AREA), Min(DATEREG), Max(PRICE), Avg(AREA), Count(PRICE) "
                                 "From ")
                      + parcels + w + QStringLiteral(" Group By CAT") + h + QStringLiteral(" Order By CAT"),
                  QStringLiteral("SELECT CAT, COUNT(*), SUM(AREA), MIN(DATEREG), MAX(PRICE), AVG(AREA), COUNT(PRICE) "
                                 "FROM rp")
                      + rw + QStringLiteral(" GROUP BY r_CAT") + rh + QStringLiteral(" ORDER BY r_CAT")},
                 {}});
    }
    // Joins of the parcels with their owners.
    for (int i = 0; i < 40; ++i) {
        const Sql c = g.condition(true, between(rng, 0, 2));
        const int form = between(rng, 0, 3);
        QString from, rfrom;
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
    const QString rafter = QStringLiteral("SELECT ID, NAME, PRICE, DATEREG, AREA FROM rp");
    for (int i = 0; i < 25; ++i) {
        const Sql c = g.condition(false, between(rng, 0, 2));
        QStringList set, rset;
        if (chance(rng, 60)) {
            const QString name = QString::fromUtf8(pick(rng, kNames));
            set << QStringLiteral("NAME = ") + sqlText(name);
            rset << QStringLiteral("NAME = ") + (name.isEmpty() ? QStringLiteral("NULL") : sqlText(name));
        }
        if (chance(rng, 50)) {
            const QString price = chance(rng, 20) ? QStringLiteral("Null") : QString::number(between(rng, 0, 9999) / 10.0);
            set << QStringLiteral("PRICE = ") + price;
            rset << QStringLiteral("PRICE = ") + price;
        }
        if (set.isEmpty() || chance(rng, 50)) {
            const QDate d = g.someDate();
            set << QStringLiteral("DATEREG = ") + sqlText(Generator::typedDate(d, between(rng, 0, 2)));
            rset << QStringLiteral("DATEREG = ") + sqlText(d.toString(Qt::ISODate));
        }
        if (chance(rng, 25)) {
            set << QStringLiteral("AREA = AREA + 1");
            rset << QStringLiteral("AREA = AREA + 1");
        }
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
    bool ok = false;
    const double d = text.toDouble(&ok);
    return ok ? QString::number(d, 'g', 12) : text;
}

QString cellText(const Field &f)
{
    if (f.isNull())
        return QStringLiteral("NULL");
    const QVariant v = f.value();
    switch (v.metaType().id()) {
    case QMetaType::QDate:
        return v.toDate().toString(Qt::ISODate);
    case QMetaType::Bool:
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
        Query q;
        q.setDatabaseName(dir.path());
        q.setSqlText(c.sql.program);
        if (c.kind == Statement::Select) {
            q.open();
            return rowsOf(q);
        }
        q.execSql();
        rows << QString::number(q.rowsAffected());
        Query read;
        read.setDatabaseName(dir.path());
        read.setSqlText(c.after);
        read.open();
        rows << rowsOf(read);
    } catch (const DbError &e) {
        rows = QStringList{QStringLiteral("error: ") + e.message()};
    }
    if (c.kind != Statement::Select)
        dir.write(QStringLiteral("parcels.dbf"), original);
    return rows;
}

// The referee's tables, laid out once from what ogr2ogr loaded: the dBase
// rules and the collation of this system, said here alone.
QString refereeTables(const std::set<QString> &texts)
{
    QCollator collator{QLocale(QLocale::Ukrainian, QLocale::Ukraine)};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::vector<QString> sorted(texts.begin(), texts.end());
    std::stable_sort(sorted.begin(), sorted.end(),
                     [&](const QString &a, const QString &b) { return collator.compare(a, b) < 0; });
    QString s = QStringLiteral("CREATE TABLE coll(txt TEXT PRIMARY KEY, r INTEGER, f TEXT);\n");
    int rank = 0;
    for (size_t i = 0; i < sorted.size(); ++i) {
        if (i > 0 && collator.compare(sorted[i - 1], sorted[i]) != 0)
            ++rank;
        s += QStringLiteral("INSERT INTO coll VALUES(") + sqlText(sorted[i]) + u',' + QString::number(rank) + u','
            + sqlText(sorted[i].toUpper()) + QStringLiteral(");\n");
    }
    auto text = [](const char *c) {
        const QString n = QString::fromLatin1(c);
        return QStringLiteral("NULLIF(%1, '') AS %1, (SELECT r FROM coll WHERE txt = %1) AS r_%1, "
                              "(SELECT f FROM coll WHERE txt = %1) AS f_%1")
            .arg(n);
    };
    // A text reads as a number when it is a sign, digits and one decimal
    // point or comma.
    const QString t = QStringLiteral("HOUSE");
    const QString number = QStringLiteral("CASE WHEN (%1 GLOB '[0-9]*' OR %1 GLOB '-[0-9]*') "
                                          "AND substr(%1, 2) NOT GLOB '*[^0-9.,]*' "
                                          "AND length(%1) - length(replace(replace(%1, '.', ''), ',', '')) <= 1 "
                                          "THEN CAST(replace(%1, ',', '.') AS REAL) END AS n_%1")
                               .arg(t);
    s += QStringLiteral("CREATE TABLE rp AS SELECT ID, %1, %2, %3, %4, %5, AREA, PRICE, DATEREG, "
                        "CASE upper(ACTIVE) WHEN 'T' THEN 1 WHEN 'Y' THEN 1 WHEN 'F' THEN 0 WHEN 'N' THEN 0 END "
                        "AS ACTIVE FROM parcels ORDER BY ogc_fid;\n")
             .arg(text("NAME"), text("STREET"), text("HOUSE"), number, text("CAT"));
    s += QStringLiteral("CREATE TABLE ro AS SELECT OID, PID, %1, SHARE FROM owners ORDER BY ogc_fid;\n")
             .arg(text("OWNER"));
    return s;
}

// The referee's rows of every case, in one run of sqlite3.
std::vector<QStringList> refereeRows(const QString &sqlite3, const QString &database, const QString &tables,
                                     const std::vector<Case> &cases, QString &errors)
{
    QString script = QStringLiteral(".headers off\n.mode list\n.separator |\n.nullvalue NULL\n") + tables;
    for (size_t i = 0; i < cases.size(); ++i)
        script += QStringLiteral("SELECT '#%1';\n").arg(i) + cases[i].sql.referee + QStringLiteral(";\n");
    QProcess p;
    p.start(sqlite3, {database});
    p.write(script.toUtf8());
    p.closeWriteChannel();
    std::vector<QStringList> rows(cases.size());
    if (!p.waitForFinished(60000)) {
        errors = QStringLiteral("sqlite3 did not finish");
        return rows;
    }
    errors = QString::fromUtf8(p.readAllStandardError());
    int current = -1;
    for (const QString &line : QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts)) {
        if (line.startsWith(u'#')) {
            current = line.mid(1).toInt();
            continue;
        }
        if (current >= 0 && current < static_cast<int>(rows.size())) {
            QStringList cells = line.split(u'|');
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
    if (ogr2ogr.isEmpty() || sqlite3.isEmpty())
        GTEST_SKIP() << "ogr2ogr (gdal-bin) or sqlite3 is not installed";
    QCollator icu{QLocale(QLocale::Ukrainian, QLocale::Ukraine)};
    icu.setCaseSensitivity(Qt::CaseInsensitive);
    if (!(icu.compare(QStringLiteral("ё"), QStringLiteral("ж")) < 0 && icu.compare(QStringLiteral("Ґ"), QStringLiteral("ґ")) == 0))
        GTEST_SKIP() << "Qt's collation is not ICU's here";

    std::mt19937 rng(20240315);
    const Tables tables(rng);
    TempFolder dir;
    tables.write(dir);
    const QByteArray original = dir.read(QStringLiteral("parcels.dbf"));

    Generator g(rng, tables);
    for (const Parcel &p : tables.parcels)
        for (const QString &t : {p.name, p.street, p.house, p.cat})
            if (!t.isEmpty())
                g.texts.insert(t);
    for (const Owner &o : tables.owners)
        if (!o.owner.isEmpty())
            g.texts.insert(o.owner);
    const std::vector<Case> cases = generate(rng, g);

    // GDAL reads the folder's tables into the referee's database.
    TempFolder refereeDir;
    const QString database = refereeDir.file(QStringLiteral("referee.sqlite"));
    QString errors;
    ASSERT_FALSE(run(ogr2ogr, {QStringLiteral("-f"), QStringLiteral("SQLite"), database, dir.path()}, &errors).isNull())
        << errors.toStdString();
    const std::vector<QStringList> expected = refereeRows(sqlite3, database, refereeTables(g.texts), cases, errors);

    int failures = 0;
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
    EXPECT_TRUE(errors.isEmpty()) << "sqlite3: " << errors.toStdString();
}

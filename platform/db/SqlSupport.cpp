/*
 * Gives the SQLite connection the program's text rules, and converts field values to and from
 * SQLite values. registerTextFunctions installs a collation and its own like, upper and lower,
 * which compare and fold letter case by the Windows-1251 characters, plus functions that read
 * numbers and dates from text and show dates. LikePattern compiles a pattern without ESCAPE once
 * and matches it against UTF-8 or raw Windows-1251 bytes. bindValue turns a QVariant into a
 * parameter by the field's type and raises DbError naming the field when the value does not fit;
 * sqliteValue reads values back the same way. Statement and execute wrap prepare, step and exec,
 * and pass SQLite's messages through translateError.
 */
#include "platform/db/SqlSupport.h"

#include "platform/Collation.h"
#include "platform/DateText.h"
#include "platform/DateTimeFormat.h"
#include "platform/Environment.h"
#include "platform/LogicalText.h"
#include "platform/NumberFormat.h"
#include "platform/Rounding.h"
#include "platform/TextCodec.h"
#include "platform/db/DbfCodec.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>

#include <array>
#include <cmath>
#include <sqlite3.h>

namespace platform::db::sql {

namespace {

// Folding table for every character of the code page (all lie below U+2200).
constexpr char32_t kFoldTableSize = 0x2200;

// Maps each code below kFoldTableSize to its upper-case form as ansiUpperChar gives it. Only
// characters that some Windows-1251 byte decodes to are changed; every other code maps to itself.
// The lambda builds the table once, on the first call.
const std::array<char16_t, kFoldTableSize> &foldTable()
{
    static const std::array<char16_t, kFoldTableSize> table = [] {
        std::array<char16_t, kFoldTableSize> t{};
        // Starts as the identity, so a code that no byte of the code page produces stays
        // unchanged.
        for (char32_t c = 0; c < kFoldTableSize; ++c)
            t[c] = static_cast<char16_t>(c);
        // Each of the 256 bytes is decoded alone. A decoded character at or past the table's size
        // is skipped.
        for (int b = 0; b < 256; ++b) {
            const char byte = static_cast<char>(b);
            const QChar c = fromCp1251(QByteArrayView(&byte, 1)).at(0);
            if (c.unicode() < kFoldTableSize)
                t[c.unicode()] = ansiUpperChar(c).unicode();
        }
        return t;
    }();
    return table;
}

using FoldTable = std::array<char16_t, kFoldTableSize>;

// foldChar with the table fetched once by the caller, for loops over texts.
inline char32_t foldByTable(const FoldTable &table, char32_t c)
{
    // Codes past the table are their own folded form.
    return c < kFoldTableSize ? table[c] : c;
}

// The folded character of every Windows-1251 byte.
const std::array<char32_t, 256> &cp1251FoldTable()
{
    // Indexed by the raw byte, so matchesCp1251 can fold a record's text without decoding it into
    // a string first.
    static const std::array<char32_t, 256> table = [] {
        std::array<char32_t, 256> t{};
        for (int b = 0; b < 256; ++b) {
            const char byte = static_cast<char>(b);
            t[size_t(b)] = foldChar(fromCp1251(QByteArrayView(&byte, 1)).at(0).unicode());
        }
        return t;
    }();
    return table;
}

// Stands for "_" among a compiled pattern's characters (no character has it).
constexpr char32_t kAnyChar = 0xFFFFFFFF;

// Decodes one UTF-8 character; a byte that starts no valid sequence stands for itself.
inline char32_t nextChar(const unsigned char *&p, const unsigned char *end)
{
    const unsigned char c = *p++;
    if (c < 0x80)
        return c;
    int extra = 0;
    char32_t v = 0;
    // A lead byte 110xxxxx starts two bytes, 1110xxxx three and 11110xxx four. Example: the bytes
    // D0 96 give (0x10 << 6) | 0x16 = 0x416.
    if ((c & 0xE0) == 0xC0) {
        extra = 1;
        v = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        extra = 2;
        v = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        extra = 3;
        v = c & 0x07;
    } else {
        return c;
    }
    // A sequence cut short by the end of the text, or with a continuation byte that is not
    // 10xxxxxx, yields the lead byte alone. p is then left just past that byte, so the bytes after
    // it are read as characters of their own.
    if (end - p < extra)
        return c;
    for (int i = 0; i < extra; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return c;
        v = (v << 6) | (p[i] & 0x3F);
    }
    p += extra;
    return v;
}

// Folded codes: equal texts but for letter case are equal, and a tie of the
// alphabet's order is broken by the codes.
int compareFolded(int lenA, const void *a, int lenB, const void *b)
{
    // Walks both texts one character at a time, and the first differing folded code decides. If
    // one text runs out first, the shorter one is less: "ab" against "AB c" gives -1.
    auto pa = static_cast<const unsigned char *>(a), pb = static_cast<const unsigned char *>(b);
    const unsigned char *ea = pa + lenA, *eb = pb + lenB;
    const FoldTable &table = foldTable();
    while (pa < ea && pb < eb) {
        const char32_t x = foldByTable(table, nextChar(pa, ea)), y = foldByTable(table, nextChar(pb, eb));
        if (x != y)
            return x < y ? -1 : 1;
    }
    if (pa < ea)
        return 1;
    if (pb < eb)
        return -1;
    return 0;
}

// The alphabet's order without regard to case (platform/Collation.h), as the
// class library's comparison of texts orders them: ORDER BY of a text column.
int collate(void *, int lenA, const void *a, int lenB, const void *b)
{
    // Texts that are equal after folding are equal for the collation, so "Abc" and "ABC" compare
    // as equal. Otherwise collateUtf8 decides. Only where it finds the texts equal does the
    // folded-code order break the tie, so texts that differ after folding never compare as 0.
    const int codes = compareFolded(lenA, a, lenB, b);
    if (codes == 0)
        return 0;
    const int letters = collateUtf8(static_cast<const char *>(a), lenA, static_cast<const char *>(b), lenB);
    return letters != 0 ? letters : codes;
}

// The destructor SQLite calls when it drops a compiled pattern kept as auxiliary data.
void dropPattern(void *pattern)
{
    delete static_cast<LikePattern *>(pattern);
}

void likeFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    // like(pattern, text [, escape])
    const unsigned char *pattern = sqlite3_value_text(argv[0]);
    const unsigned char *text = sqlite3_value_text(argv[1]);
    if (!pattern || !text)
        return; // NULL
    const int plen = sqlite3_value_bytes(argv[0]);
    const int tlen = sqlite3_value_bytes(argv[1]);
    // Only the two-argument form uses LikePattern. With an ESCAPE clause, every row goes through
    // likeMatch instead.
    if (argc == 2) {
        // A constant pattern is compiled for the first row and kept by
        // SQLite for the statement's other rows.
        auto *compiled = static_cast<LikePattern *>(sqlite3_get_auxdata(ctx, 0));
        if (!compiled) {
            compiled = new LikePattern(pattern, plen);
            sqlite3_set_auxdata(ctx, 0, compiled, dropPattern);
            // SQLite may have dropped it at once (a pattern that changes from row to row).
            compiled = static_cast<LikePattern *>(sqlite3_get_auxdata(ctx, 0));
        }
        // When SQLite kept no auxiliary data, a pattern is compiled for this row alone and dropped
        // after it.
        const bool match = compiled ? compiled->matchesUtf8(text, tlen) : LikePattern(pattern, plen).matchesUtf8(text, tlen);
        sqlite3_result_int(ctx, match ? 1 : 0);
        return;
    }
    char32_t escape = 0;
    if (argc == 3) {
        const unsigned char *e = sqlite3_value_text(argv[2]);
        const int elen = sqlite3_value_bytes(argv[2]);
        const unsigned char *ee = e + elen;
        if (!e || elen == 0) {
            sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
            return;
        }
        // Decoding one character must reach the end of the escape text; any byte left over means
        // it held more than one character.
        escape = nextChar(e, ee);
        if (e != ee) {
            sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
            return;
        }
    }
    sqlite3_result_int(ctx, likeMatch(pattern, plen, text, tlen, escape) ? 1 : 0);
}

// Serves both upper and lower. The user data is non-null only for upper, and the whole text is
// changed by ansiUpperCase or ansiLowerCase.
void caseFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const unsigned char *text = sqlite3_value_text(argv[0]);
    if (!text)
        return;
    const QString s = QString::fromUtf8(reinterpret_cast<const char *>(text), sqlite3_value_bytes(argv[0]));
    const bool upper = sqlite3_user_data(ctx) != nullptr;
    const QByteArray out = (upper ? ansiUpperCase(s) : ansiLowerCase(s)).toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, because out is freed when the function
    // returns.
    sqlite3_result_text(ctx, out.constData(), static_cast<int>(out.size()), SQLITE_TRANSIENT);
}

} // namespace

// ASCII letters are raised by arithmetic without the table: 'q' (113) gives 'Q' (81). Other codes
// below the table's size go through foldTable.
char32_t foldChar(char32_t c)
{
    if (c < 0x80)
        return (c >= 'a' && c <= 'z') ? c - 32 : c;
    return c < kFoldTableSize ? foldTable()[c] : c;
}

// Matches SQL LIKE with an optional ESCAPE character (0 means none), comparing characters folded
// by foldTable. Example: pattern "a%c" against "abcbc". After "a", the "%" saves its place, and
// "c" fails against "b", so "%" takes "b". The "c" then matches, but "bc" is still left, so "%"
// grows until it holds "bcb" and the final "c" matches at the end.
bool likeMatch(const unsigned char *pattern, int patternLen, const unsigned char *text, int textLen,
               char32_t escape)
{
    // Wildcard matching with one backtracking point: the latest "%".
    const unsigned char *p = pattern, *pe = pattern + patternLen;
    const unsigned char *t = text, *te = text + textLen;
    const unsigned char *starP = nullptr, *starT = nullptr;
    const FoldTable &table = foldTable();
    while (t < te) {
        if (p < pe) {
            const unsigned char *pNext = p;
            char32_t pc = nextChar(pNext, pe);
            bool literal = false;
            // An escape character that is the pattern's last character is taken as an ordinary
            // one.
            if (escape && pc == escape && pNext < pe) {
                pc = nextChar(pNext, pe);
                literal = true;
            }
            if (!literal && pc == U'%') {
                starP = pNext;
                starT = t;
                p = pNext;
                continue;
            }
            const unsigned char *tNext = t;
            const char32_t tc = nextChar(tNext, te);
            // An escaped "_" or "%" compares as a literal character; an unescaped "_" takes any
            // one character.
            if ((!literal && pc == U'_') || foldByTable(table, pc) == foldByTable(table, tc)) {
                p = pNext;
                t = tNext;
                continue;
            }
        }
        // A mismatch, or a pattern used up while text remains, fails only when no "%" has been
        // passed.
        if (!starP)
            return false;
        // Let the latest "%" take one more character.
        nextChar(starT, te);
        t = starT;
        p = starP;
    }
    // Only "%" may remain of the pattern.
    while (p < pe) {
        const unsigned char *pNext = p;
        if (nextChar(pNext, pe) != U'%' || (escape == U'%'))
            return false;
        p = pNext;
    }
    return true;
}

// Splits the pattern at each "%" into pieces: runs of characters in chars_, stored folded, with
// kAnyChar for "_". There is always one more piece than there are "%" signs, so "a%%b_" gives
// pieces of lengths 1, 0 and 2. No escape character is known here.
LikePattern::LikePattern(const unsigned char *pattern, int length) : cp1251Fold_(&cp1251FoldTable())
{
    const FoldTable &table = foldTable();
    // A negative length is read as an empty pattern, which then matches only an empty text.
    const unsigned char *p = pattern, *end = pattern + std::max(length, 0);
    pieces_.push_back({});
    while (p < end) {
        const char32_t c = nextChar(p, end);
        if (c == U'%') {
            pieces_.push_back({static_cast<int>(chars_.size()), 0});
            continue;
        }
        chars_.push_back(c == U'_' ? kAnyChar : foldByTable(table, c));
        ++pieces_.back().length;
    }
}

template <class CharAt>
bool LikePattern::holdsAt(const Piece &piece, CharAt at, int position) const
{
    const char32_t *c = chars_.data() + piece.start;
    for (int k = 0; k < piece.length; ++k)
        if (c[k] != kAnyChar && c[k] != at(position + k))
            return false;
    return true;
}

template <class CharAt>
bool LikePattern::matches(CharAt at, int length) const
{
    // With no "%", the text must have exactly the piece's length. Otherwise the first piece is
    // anchored at the start and the last at the end, and each middle piece goes at its earliest
    // fit after the one before. The earliest fit is enough, because a later one only leaves less
    // room for the pieces after it. Example: "%ab%c" against "xabyc": the first piece is empty,
    // "c" holds at 4 and "ab" is found at 1.
    const Piece &first = pieces_.front(), &last = pieces_.back();
    if (pieces_.size() == 1)
        return length == first.length && holdsAt(first, at, 0);
    // The first piece at the start, the last at the end, not overlapping.
    if (first.length + last.length > length || !holdsAt(first, at, 0) || !holdsAt(last, at, length - last.length))
        return false;
    int from = first.length;
    const int to = length - last.length;
    for (size_t i = 1; i + 1 < pieces_.size(); ++i) {
        const Piece &piece = pieces_[i];
        // Empty pieces come from adjacent "%" signs and place no constraint.
        if (piece.length == 0)
            continue;
        // The first character that is no "_" finds the places worth trying.
        int lead = 0;
        while (lead < piece.length && chars_[size_t(piece.start + lead)] == kAnyChar)
            ++lead;
        // A piece made only of "_" has no lead character, so it fits at the first position that
        // leaves it room.
        const char32_t wanted = lead < piece.length ? chars_[size_t(piece.start + lead)] : kAnyChar;
        int found = -1;
        // The search stops before the last piece's place, so middle pieces never overlap it.
        for (int k = from; k + piece.length <= to; ++k) {
            if ((wanted == kAnyChar || at(k + lead) == wanted) && holdsAt(piece, at, k)) {
                found = k;
                break;
            }
        }
        if (found < 0)
            return false;
        from = found + piece.length;
    }
    return true;
}

bool LikePattern::matchesUtf8(const unsigned char *text, int length) const
{
    // The text decoded and folded once, then matched character by character.
    thread_local std::vector<char32_t> chars;
    // The buffer is per thread and reused across rows, so decoding allocates only when a longer
    // text comes. matches reads it only within this call.
    chars.clear();
    const FoldTable &table = foldTable();
    for (const unsigned char *t = text, *end = text + std::max(length, 0); t < end;)
        chars.push_back(foldByTable(table, nextChar(t, end)));
    const char32_t *c = chars.data();
    return matches([c](int k) { return c[k]; }, static_cast<int>(chars.size()));
}

bool LikePattern::matchesCp1251(const char *text, int length) const
{
    const std::array<char32_t, 256> &table = *cp1251Fold_;
    const auto *t = reinterpret_cast<const unsigned char *>(text);
    // One byte is one character, so the text's length in bytes is its length in characters.
    return matches([&table, t](int k) { return table[t[k]]; }, std::max(length, 0));
}

// The message for a text that is not a date, prefixed with the field's name when one is given.
QString notADateMessage(const QString &field, const QString &text)
{
    return (field.isEmpty() ? QString() : QStringLiteral("Поле ") + field + QStringLiteral(" - дата: ")) + text
        + QStringLiteral(" не является датой (дата пишется как ДД.ММ.ГГГГ, например '30.12.2022', или ГГГГ-ММ-ДД) !");
}

// Shows a date the way the program writes dates, by way of the day count of its midnight.
QString shownDate(const QDate &date)
{
    return dateToStr(dateTimeToDays(QDateTime(date, QTime(0, 0))));
}

// Reads a text as readDateText does and returns it as ISO yyyy-MM-dd, the form sqlColumnType's
// TEXT date columns and bindValue use. A non-text argument or an unreadable text gives NULL.
static void dateFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) != SQLITE_TEXT)
        return; // null
    const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
    const QDate d = readDateText(QString::fromUtf8(text, sqlite3_value_bytes(argv[0])));
    if (!d.isValid())
        return;
    const QByteArray iso = d.toString(Qt::ISODate).toLatin1();
    sqlite3_result_text(ctx, iso.constData(), static_cast<int>(iso.size()), SQLITE_TRANSIENT);
}

// The reverse, for showing. A text whose first ten characters form an ISO date is shown by
// shownDate, dropping any time after them; any other text, or a number in its text form, is
// returned unchanged.
static void dateTextFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return;
    const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
    const QString s = QString::fromUtf8(text, sqlite3_value_bytes(argv[0]));
    const QDate d = QDate::fromString(s.left(10), Qt::ISODate);
    const QByteArray out = (d.isValid() ? shownDate(d) : s).toUtf8();
    sqlite3_result_text(ctx, out.constData(), static_cast<int>(out.size()), SQLITE_TRANSIENT);
}

// Numbers pass through as they are. A text becomes a REAL only when readFigureText reports it a
// number; anything else, a blob included, becomes NULL.
static void numberFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    switch (sqlite3_value_type(argv[0])) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        sqlite3_result_value(ctx, argv[0]);
        return;
    case SQLITE_TEXT: {
        const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
        const QString s = QString::fromUtf8(text, sqlite3_value_bytes(argv[0]));
        double v = 0;
        if (readFigureText(s, v) == FloatText::Number)
            sqlite3_result_double(ctx, v);
        else
            sqlite3_result_null(ctx);
        return;
    }
    default:
        sqlite3_result_null(ctx);
    }
}

// Replaces SQLite's own like, upper and lower on this connection with the versions above, and adds
// the collation that sqlColumnType names for text columns. SQLITE_DETERMINISTIC lets SQLite
// evaluate calls with constant arguments only once.
void registerTextFunctions(sqlite3 *db)
{
    sqlite3_create_collation(db, kCollation, SQLITE_UTF8, nullptr, collate);
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    sqlite3_create_function(db, "like", 2, flags, nullptr, likeFunction, nullptr, nullptr);
    sqlite3_create_function(db, "like", 3, flags, nullptr, likeFunction, nullptr, nullptr);
    // Only its address matters: a non-null user data tells caseFunction to raise the case.
    static int marker = 1;
    sqlite3_create_function(db, "upper", 1, flags, &marker, caseFunction, nullptr, nullptr);
    sqlite3_create_function(db, "lower", 1, flags, nullptr, caseFunction, nullptr, nullptr);
    sqlite3_create_function(db, kNumberFunction, 1, flags, nullptr, numberFunction, nullptr, nullptr);
    sqlite3_create_function(db, kDateFunction, 1, flags, nullptr, dateFunction, nullptr, nullptr);
    // The grid's date pattern may change while a statement is prepared: not deterministic.
    sqlite3_create_function(db, kDateTextFunction, 1, SQLITE_UTF8, nullptr, dateTextFunction, nullptr, nullptr);
}

// The declared column type of a field. Text, memo and unknown fields compare by the collation, and
// logical values are stored as integers 0 or 1. Dates and times are ISO text without the
// collation, and any other kind is a blob.
QString sqlColumnType(FieldType type)
{
    if (isStringType(type) || type == FieldType::Memo || type == FieldType::FmtMemo || type == FieldType::Unknown)
        return QStringLiteral("TEXT COLLATE ") + QLatin1String(kCollation);
    if (isIntegerType(type) || type == FieldType::Boolean)
        return QStringLiteral("INTEGER");
    if (isFloatType(type))
        return QStringLiteral("REAL");
    if (type == FieldType::Date || type == FieldType::Time || type == FieldType::DateTime)
        return QStringLiteral("TEXT");
    return QStringLiteral("BLOB");
}

namespace {

// Raises DbError naming the value, the kind of value it failed to be, and the field.
[[noreturn]] void badValue(const FieldDef &field, const QVariant &value, const QString &what)
{
    throw DbError(QStringLiteral("Значение \"") + value.toString() + QStringLiteral("\" не является ") + what
                  + QStringLiteral(": поле ") + field.name);
}

bool isTextVariant(const QVariant &v)
{
    const int id = v.metaType().id();
    return id == QMetaType::QString || id == QMetaType::QByteArray || id == QMetaType::QChar;
}

void bindText(sqlite3_stmt *stmt, int index, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    sqlite3_bind_text(stmt, index, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
}

// Numbers are taken as day counts by daysToDateTime. Any other type goes through its text form, so
// a text that readDateText cannot read raises DbError.
QDate toDate(const FieldDef &field, const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::QDate:
        return value.toDate();
    case QMetaType::QDateTime:
        return value.toDateTime().date();
    case QMetaType::Double:
    case QMetaType::Int:
    case QMetaType::LongLong:
        return daysToDateTime(value.toDouble()).date();
    default:
        break;
    }
    if (const QDate d = readDateText(value.toString()); d.isValid())
        return d;
    badValue(field, value, QStringLiteral("датой"));
}

// The number a value gives a numeric field: a text read as the engine reads
// numbers, anything else converted.
double numberOf(const FieldDef &field, const QVariant &value)
{
    double v = 0;
    if (isTextVariant(value)) {
        if (!dbf::parseNumber(value.toString(), v))
            badValue(field, value, QStringLiteral("числом"));
    } else {
        bool ok = false;
        v = value.toDouble(&ok);
        if (!ok)
            badValue(field, value, QStringLiteral("числом"));
    }
    return v;
}

} // namespace

// Binds a value to a parameter in the form the field stores. A null or invalid value binds NULL,
// and so does a blank text for any field but a string or Memo field, so an empty entry clears a
// number or date instead of failing. cutText shortens a string to the field's size: "abcdef" for a
// field of size 4 binds "abcd".
void bindValue(sqlite3_stmt *stmt, int index, const FieldDef &field, const QVariant &value, bool cutText)
{
    if (!value.isValid() || value.isNull() || (isTextVariant(value) && !isStringType(field.type)
                                               && field.type != FieldType::Memo && value.toString().trimmed().isEmpty())) {
        sqlite3_bind_null(stmt, index);
        return;
    }
    const FieldType t = field.type;
    if (isStringType(t) || t == FieldType::Memo || t == FieldType::FmtMemo || t == FieldType::Unknown) {
        QString s = value.toString();
        if (cutText && isStringType(t) && field.size > 0 && s.size() > field.size)
            s.truncate(field.size);
        bindText(stmt, index, s);
    } else if (isIntegerType(t)) {
        const double v = numberOf(field, value);
        // Values at or beyond 9.2e18, near the 64-bit integer limit, and infinities are refused
        // before roundHalfEven turns the value into an integer.
        if (!std::isfinite(v) || std::fabs(v) >= 9.2e18)
            badValue(field, value, QStringLiteral("целым числом"));
        sqlite3_bind_int64(stmt, index, roundHalfEven(v));
    } else if (isFloatType(t)) {
        const double v = numberOf(field, value);
        if (!isTextVariant(value) && !std::isfinite(v))
            badValue(field, value, QStringLiteral("числом"));
        sqlite3_bind_double(stmt, index, v);
    } else if (t == FieldType::Boolean) {
        bool b = false;
        // A text must read as a logical value by readLogicalText; other variants convert with
        // QVariant::toBool.
        if (isTextVariant(value)) {
            const std::optional<bool> read = readLogicalText(value.toString());
            if (!read)
                badValue(field, value, QStringLiteral("логическим значением"));
            b = *read;
        } else {
            b = value.toBool();
        }
        sqlite3_bind_int(stmt, index, b ? 1 : 0);
    } else if (t == FieldType::Date) {
        bindText(stmt, index, toDate(field, value).toString(Qt::ISODate));
    } else if (t == FieldType::DateTime || t == FieldType::Time) {
        // Tried in turn: a QDateTime as it is, a double as a day count, a QTime on the date
        // 1899-12-30, and otherwise an ISO text. If none gives a valid value, the value is read as
        // a date at midnight, which raises DbError if that fails too.
        QDateTime dt;
        if (value.metaType().id() == QMetaType::QDateTime)
            dt = value.toDateTime();
        else if (value.metaType().id() == QMetaType::Double)
            dt = daysToDateTime(value.toDouble());
        else if (value.metaType().id() == QMetaType::QTime)
            dt = QDateTime(QDate(1899, 12, 30), value.toTime());
        else
            dt = QDateTime::fromString(value.toString().trimmed(), Qt::ISODate);
        if (!dt.isValid())
            dt = QDateTime(toDate(field, value), QTime(0, 0));
        // A Time field keeps only the time in ISO form. A DateTime field keeps "yyyy-MM-dd
        // HH:mm:ss", the form sqliteValue tries first when reading back.
        bindText(stmt, index, t == FieldType::Time ? dt.time().toString(Qt::ISODate)
                                                   : dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    } else {
        // Blob-kind fields take the bytes of QVariant::toByteArray, copied by SQLite.
        const QByteArray bytes = value.toByteArray();
        sqlite3_bind_blob(stmt, index, bytes.constData(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
    }
}

// Turns a SQLite value into the QVariant a field of that type holds, and NULL into an invalid
// QVariant. Unknown keeps SQLite's own storage class. A date, date-time or time text that does not
// parse gives an invalid QVariant, not an error.
QVariant sqliteValue(sqlite3_value *value, FieldType type)
{
    const int kind = sqlite3_value_type(value);
    if (kind == SQLITE_NULL)
        return {};
    auto text = [&] {
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(value)), sqlite3_value_bytes(value));
    };
    switch (type) {
    case FieldType::Unknown:
        switch (kind) {
        case SQLITE_INTEGER: {
            const qint64 v = sqlite3_value_int64(value);
            // 5 gives an int, while 3000000000 leaves the int range and gives a qint64.
            return (v >= INT_MIN && v <= INT_MAX) ? QVariant(static_cast<int>(v)) : QVariant(v);
        }
        case SQLITE_FLOAT:
            return sqlite3_value_double(value);
        case SQLITE_BLOB:
            return QByteArray(static_cast<const char *>(sqlite3_value_blob(value)), sqlite3_value_bytes(value));
        default:
            return text();
        }
    case FieldType::Boolean:
        if (kind == SQLITE_TEXT) {
            const std::optional<bool> read = readLogicalText(text());
            return read ? QVariant(*read) : QVariant();
        }
        // Any non-zero number is true.
        return QVariant(sqlite3_value_int64(value) != 0);
    case FieldType::Date: {
        // Only the first ten characters are read, so a date-time text still gives its date.
        const QDate d = QDate::fromString(text().left(10), Qt::ISODate);
        return d.isValid() ? QVariant(d) : QVariant();
    }
    case FieldType::DateTime: {
        QDateTime dt = QDateTime::fromString(text(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (!dt.isValid())
            dt = QDateTime::fromString(text(), Qt::ISODate);
        return dt.isValid() ? QVariant(dt) : QVariant();
    }
    case FieldType::Time: {
        const QTime tm = QTime::fromString(text(), Qt::ISODate);
        return tm.isValid() ? QVariant(tm) : QVariant();
    }
    default:
        break;
    }
    if (isIntegerType(type)) {
        // An integer field can still get a REAL from an expression; it is returned as a double,
        // not truncated.
        if (kind == SQLITE_FLOAT)
            return sqlite3_value_double(value);
        const qint64 v = sqlite3_value_int64(value);
        // Largeint fields always give qint64; other integer types give int unless the value leaves
        // the int range.
        if (type == FieldType::Largeint || v < INT_MIN || v > INT_MAX)
            return v;
        return static_cast<int>(v);
    }
    if (isFloatType(type))
        return sqlite3_value_double(value);
    // Memo and FmtMemo count as blob types here, yet fall through to be read as text.
    if (isBlobType(type) && type != FieldType::Memo && type != FieldType::FmtMemo)
        return QByteArray(static_cast<const char *>(sqlite3_value_blob(value)), sqlite3_value_bytes(value));
    return text();
}

QVariant columnValue(sqlite3_stmt *stmt, int column, FieldType type)
{
    return sqliteValue(sqlite3_column_value(stmt, column), type);
}

// Recognizes common SQLite messages by their exact English form and rewrites them in the program's
// language, keeping the name or text SQLite quoted. Any other message is returned after a general
// prefix.
QString translateError(const QString &m)
{
    static const QRegularExpression noColumn(QStringLiteral("^no such column: (.*)$"));
    static const QRegularExpression syntax(QStringLiteral("^near \"(.*)\": syntax error$"));
    static const QRegularExpression noFunction(QStringLiteral("^no such function: (.*)$"));
    static const QRegularExpression ambiguous(QStringLiteral("^ambiguous column name: (.*)$"));
    static const QRegularExpression noTable(QStringLiteral("^no such table: (.*)$"));
    QRegularExpressionMatch r;
    if ((r = noColumn.match(m)).hasMatch())
        return QStringLiteral("Неизвестное поле ") + r.captured(1) + QStringLiteral(" в запросе !");
    if ((r = syntax.match(m)).hasMatch())
        return QStringLiteral("Ошибка в тексте запроса около \"") + r.captured(1) + QStringLiteral("\" !");
    if ((r = noFunction.match(m)).hasMatch())
        return QStringLiteral("Неизвестная функция ") + r.captured(1) + QStringLiteral(" в запросе !");
    if ((r = ambiguous.match(m)).hasMatch())
        return QStringLiteral("Неоднозначное имя поля ") + r.captured(1) + QStringLiteral(" в запросе !");
    if ((r = noTable.match(m)).hasMatch())
        return QStringLiteral("Таблица ") + r.captured(1) + QStringLiteral(" не найдена !");
    // SQLite reports a statement cut off before its end as incomplete input.
    if (m.contains(QStringLiteral("incomplete input")))
        return QStringLiteral("Текст запроса оборван !");
    return QStringLiteral("Ошибка выполнения запроса: ") + m;
}

// Doubles each double quote and wraps the name in double quotes, so a"b becomes "a""b" and can
// stand as an identifier.
QString quoteName(const QString &name)
{
    QString q = name;
    q.replace(u'"', QStringLiteral("\"\""));
    return u'"' + q + u'"';
}

} // namespace platform::db::sql

namespace platform::db::sql {

// Compiles the SQL. On failure, the message is read first, then any partly made statement is
// finalized and stmt_ is set to null before DbError is raised.
Statement::Statement(sqlite3 *db, const QString &sql) : db_(db)
{
    const QByteArray utf8 = sql.toUtf8();
    if (sqlite3_prepare_v2(db, utf8.constData(), static_cast<int>(utf8.size()), &stmt_, nullptr) != SQLITE_OK) {
        const QString m = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
        throw DbError(translateError(m));
    }
}

Statement::~Statement()
{
    sqlite3_finalize(stmt_);
}

// Returns true while rows come and false when done. On an error, the message is read from the
// connection, then the statement is reset so it can be stepped again before DbError is raised.
bool Statement::step()
{
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    const QString m = QString::fromUtf8(sqlite3_errmsg(db_));
    sqlite3_reset(stmt_);
    throw DbError(translateError(m));
}

// Makes the statement ready for another run and also sets every bound parameter back to NULL, so
// each run must bind all its values again.
void Statement::reset()
{
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

// Runs one or more statements without reading result rows. The message that sqlite3_exec allocates
// is freed with sqlite3_free before the error is raised; when there is none, the connection's
// message is used.
void execute(sqlite3 *db, const QString &sql)
{
    char *err = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK) {
        const QString m = QString::fromUtf8(err ? err : sqlite3_errmsg(db));
        sqlite3_free(err);
        throw DbError(translateError(m));
    }
}

} // namespace platform::db::sql

#pragma once
// What every SQLite connection of the engine shares: text compared and
// matched without regard to case the Windows way (Cyrillic included) and
// ordered in the alphabet's order, and the conversion of field values to
// and from SQLite values.

#include "platform/db/DbTypes.h"

#include <QDate>
#include <QString>
#include <QVariant>

#include <array>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;
struct sqlite3_value;

namespace platform::db::sql {

// The collation of text columns: equal when equal without regard to case,
// ordered in the alphabet's order (platform/Collation.h).
inline constexpr const char *kCollation = "ANSI_NOCASE";

// Registers the collation and the functions like (2 and 3 arguments, with
// "%" and "_"), upper and lower, all folding case as the Windows routines do,
// kNumberFunction, kDateFunction and kDateTextFunction.
void registerTextFunctions(sqlite3 *db);

// The function the dialect wraps a text column in where the statement
// compares it with numbers: a text that reads as a figure (a sign, digits
// perhaps grouped by blanks, a decimal point or comma, an exponent; blanks
// around it: readFigureText) gives that number, any other text and a null
// give null; numbers stay as they are.
inline constexpr const char *kNumberFunction = "tolvane_number";

// CAST(x AS DATE): a text in one of the forms a date is written in
// (platform/DateText.h) gives the date as SQLite holds dates ("yyyy-MM-dd"),
// any other value null.
inline constexpr const char *kDateFunction = "tolvane_date";
// A date as the grid shows it (shownDate), for Like over a date.
inline constexpr const char *kDateTextFunction = "tolvane_date_text";

// A date as the grid and the value lists show it (the short date pattern:
// "30.12.2022").
QString shownDate(const QDate &date);

// Case folding of one character (to the capital where the code page has it).
char32_t foldChar(char32_t c);
// LIKE on UTF-8 texts; escape is 0 for none.
bool likeMatch(const unsigned char *pattern, int patternLen, const unsigned char *text, int textLen,
               char32_t escape = 0);

// A LIKE pattern without an escape character, read and folded once for the
// many texts of a statement; it matches as likeMatch does. The pattern splits
// at each "%" into pieces of fixed length ("_" takes any one character): the
// first piece holds at the text's start, the last at its end, and each piece
// between is found at its leftmost place after the one before, so that
// "%street%" is a plain search.
class LikePattern {
public:
    LikePattern(const unsigned char *pattern, int length);
    bool matchesUtf8(const unsigned char *text, int length) const;
    // A text of the Windows-1251 code page (a record's bytes), compared
    // without being converted.
    bool matchesCp1251(const char *text, int length) const;

private:
    struct Piece {
        int start = 0, length = 0; // in chars_
    };
    template <class CharAt>
    bool matches(CharAt at, int length) const;
    template <class CharAt>
    bool holdsAt(const Piece &piece, CharAt at, int position) const;

    std::vector<char32_t> chars_; // folded; kAnyChar for "_"
    std::vector<Piece> pieces_;   // one more than the pattern has "%"
    const std::array<char32_t, 256> *cp1251Fold_;
};

// The declared SQLite type of a column holding a field of that type.
QString sqlColumnType(FieldType type);

// A field value as SQLite holds it: dates as "yyyy-MM-dd" text, logicals as
// 0 and 1. Raises DbError when the value cannot be one of the field's type.
// A text longer than a character field is cut at its width in letters
// (a work table's own storage), or with cutText false bound whole, so that
// the dBase table behind a query's result refuses it, naming the field.
void bindValue(sqlite3_stmt *stmt, int index, const FieldDef &field, const QVariant &value, bool cutText = true);
// The value of a result column as the field's type reads it (Unknown: as it comes).
QVariant columnValue(sqlite3_stmt *stmt, int column, FieldType type);
QVariant sqliteValue(sqlite3_value *value, FieldType type);

// Why a text compared with a date field is refused: the field (empty: a
// date of no field, CAST(... AS DATE)), the text and the forms a date is
// written in.
QString notADateMessage(const QString &field, const QString &text);

// A text for the user from an SQLite error message.
QString translateError(const QString &sqliteMessage);

// Quotes a name for SQL ("a""b").
QString quoteName(const QString &name);

} // namespace platform::db::sql

namespace platform::db::sql {

// A prepared statement that is finalized with its owner.
class Statement {
public:
    // Raises DbError with the translated message when the text does not compile.
    Statement(sqlite3 *db, const QString &sql);
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    sqlite3_stmt *get() const { return stmt_; }
    // True for a row, false at the end; raises DbError on an error.
    bool step();
    void reset();

private:
    sqlite3 *db_;
    sqlite3_stmt *stmt_ = nullptr;
};

// Runs statements without results; raises DbError.
void execute(sqlite3 *db, const QString &sql);

} // namespace platform::db::sql

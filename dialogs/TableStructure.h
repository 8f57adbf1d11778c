#pragma once
// The table structure editor's work on dBase files without a window: the
// four field formats and their limits, field lines
// ("NAME;C;20;0"), the empty table file the editor writes itself, its own
// reading of a table's field descriptors, and the copy of records from the
// old table into the rebuilt one.

#include "platform/db/DbfCodec.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace dialogs::tables {

// "строка" C, "число" N, "дата" D, "логическое" L; other letters show no
// format, and an unknown format text gives no letter (0).
QString formatText(char letter);
char formatLetter(const QString &format);
// The format texts in the order the field dialog lists them.
QStringList formatTexts();

// Size and decimals as a type allows them: C 1..254, N 1..19 with at most
// size - 1 decimals, D 8, L 1 (no decimals but for N). A letter of another
// type keeps its size within 1..255 and its decimals within 0..255.
struct FieldLimits {
    int size = 0;
    int decimals = 0;
};
FieldLimits limitField(char letter, int size, int decimals);

// A number typed or stored as text, rounded (MapFunctions::TextToInt);
// empty or no number: 0.
int numberFromText(const QString &text);

// A field of a table.
struct TableField {
    QString name;
    char type = 'C';
    int size = 0;
    int decimals = 0;
};

// The longest field name a descriptor holds: ten bytes before its
// terminating zero.
inline constexpr int MaxFieldNameBytes = 10;
// A table's field names, as its own texts, are in the code page its ".cpg"
// names (Windows-1251 without one): a name of Cyrillic letters takes two
// bytes a letter in UTF-8.
using platform::db::dbf::TextEncoding;
// Whether a name fits a descriptor as it stands (bytes of the code page).
bool fieldNameFits(const QString &name, TextEncoding encoding = TextEncoding::Windows1251);
// The name as a descriptor holds it: trimmed, upper case, cut to ten bytes
// (never inside a character). The table is written and its records copied
// under this one name.
QString fieldNameInTable(const QString &name, TextEncoding encoding = TextEncoding::Windows1251);

// name + ";" + letter + ";" + size + ";" + decimals (empty decimals stay empty).
QString fieldSpec(const QString &name, char letter, const QString &size, const QString &decimals);
// A field line of at least four parts (split at ";", trimmed, name and
// letter upper-cased), its size and decimals read as numbers (empty or no
// number: 0) and limited; the name cut to the ten characters a descriptor
// holds (fieldNameInTable). Empty for fewer parts, an empty name or no type
// letter.
std::optional<TableField> parseFieldSpec(const QString &spec, TextEncoding encoding = TextEncoding::Windows1251);

// The field a row of the editor stands for. A field the table has keeps
// what the table holds where the row did not change it: its name as spelt
// there (an "id" or "Назва" of another program stays as it is), its size and
// decimals even beyond what a typed field may take (another program's
// N 24.15); a new name and typed sizes are made as a typed field is
// (fieldNameInTable, limitField). `original` is the table's field of the row,
// none for a field added.
TableField rowField(const QString &name, char letter, const QString &size, const QString &decimals,
                    const std::optional<TableField> &original, TextEncoding encoding = TextEncoding::Windows1251);
// The name among `names` that is the same as `name` in any letter case (a
// table cannot hold two fields that other programs take for one); empty
// when none is.
QString sameNameAmong(const QStringList &names, const QString &name);

// The empty dBase III file of the field lines that parse: header of 32
// bytes (version 3, date 106-3-1, no records, header length 32n + 33, record
// length 1 + sizes), a 32-byte descriptor per field, 0x0D and 0x1A. A table
// with a memo field ("M" or "B") is marked as one with a memo file (0x83).
// The names are written in the code page given; byte 29 holds the code page
// mark given (0: none).
QByteArray emptyTableBytes(const QStringList &specs, TextEncoding encoding = TextEncoding::Windows1251,
                           quint8 codePageMark = 0);
// The same of fields written as they are given (names, sizes and decimals).
QByteArray emptyTableBytes(const std::vector<TableField> &fields, TextEncoding encoding = TextEncoding::Windows1251,
                           quint8 codePageMark = 0);
// Whether a field line is one of a field kept in the memo file.
bool hasMemoField(const QStringList &specs);
// The empty memo file of such a table: one 512-byte block whose first four
// bytes name block 1 as the next free one.
QByteArray emptyMemoBytes();
// Writes that file, replacing one of that name, and for a table with a memo
// field its own empty memo file (the name with ".dbt"); raises
// platform::db::DbError when they cannot be written. The rebuilt table of a
// table (`codePageOf`, when given) keeps its code page, so that its names and
// the records copied into it are in the table's code page and other programs
// read them so: a copy of its ".cpg", its code page mark (byte 29), and for
// a table read as UTF-8 by its texts alone a ".cpg" naming UTF-8 (the new
// table has no texts to tell). One that an earlier table of the name left
// goes.
void CreateDbfFile(const QString &fileName, const QStringList &specs, const QString &codePageOf = QString());
// The same of fields written as they are given.
void CreateDbfFile(const QString &fileName, const std::vector<TableField> &fields, const QString &codePageOf = QString());

// The code page of a table file's texts (its ".cpg").
TextEncoding tableEncoding(const QString &tableFile);

// The memo file beside a table file (".dbt" in any letter case), or empty
// when there is none.
QString memoFileOf(const QString &tableFile);

// Puts a rebuilt table (its ".dbf" and its own ".dbt", when it has one) in
// the place of a table, after copying the table's files to the backup name
// (".dbf" and ".dbt" alike); a ".cpg" of the rebuilt table goes beside a
// table that has none. The two files are replaced together: when the
// second cannot be written the first is put back from the backup. Answers
// an empty text on success, otherwise the message for the user;
// backupNeeded is set when the table's files could not be put back and the
// backup holds the only whole copy.
QString ReplaceTableFiles(const QString &newFile, const QString &tableFile, const QString &backupFile,
                          bool &backupNeeded);

// The fields a table file's header describes, read as the editor reads them:
// (header length - 33) / 32 descriptors, never more than the bytes hold and
// none past the header's end mark.
std::vector<TableField> readTableFields(QByteArrayView bytes, TextEncoding encoding = TextEncoding::Windows1251);
// The same from a file (at most its header is read), the names in the
// table's code page; empty when it cannot be read.
std::vector<TableField> readTableFieldsFromFile(const QString &path);

// Appends every record of the source table to the target table, field by
// field by name (the one field called oldName, spelt so or else in another
// case, goes to newName as the target holds it: another field whose name
// differs in letter case alone keeps its own values; a name is found spelt
// as given before it is found in another case), converting
// values to the target's type; records marked deleted stay marked, so that
// row n + 1 still belongs to object n. Raises platform::db::DbError from
// the engine.
void CopyRecords(const QString &source, const QString &target, const QString &oldName = QString(),
                 const QString &newName = QString());

} // namespace dialogs::tables

#pragma once
// The bytes of a dBase file (".Dbf"): the 32-byte header, the 32-byte field
// descriptors ended by 0x0D, fixed-length records that begin with a delete
// flag (' ' live, '*' deleted), and the end mark 0x1A. All integers are
// little-endian. Text (field names, character fields, memos) is in the
// table's code page: Windows-1251, unless a ".cpg" file beside the table
// names UTF-8 or the DOS Cyrillic code page, as other GIS programs write
// one. Pure functions over bytes, so the reader can be checked on any input
// without files.

#include "platform/db/DbTypes.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QVariant>

#include <optional>
#include <vector>

namespace platform::db::dbf {

constexpr int kHeaderSize = 32;
constexpr int kDescriptorSize = 32;
constexpr char kHeaderEnd = 0x0D;
constexpr char kFileEnd = 0x1A;
constexpr char kLiveFlag = ' ';
constexpr char kDeletedFlag = '*';
// Widest text a character field may hold (with the length extension of the
// high byte some writers use).
constexpr int kMaxCharLength = 65535;

// The code page of a table's texts.
enum class TextEncoding {
    Windows1251,
    Utf8,
    Dos866,
};

// The code page for messages ("UTF-8").
QString encodingName(TextEncoding encoding);

// What a table's ".cpg" file says.
struct CodePage {
    TextEncoding encoding = TextEncoding::Windows1251;
    // The file beside the table (empty: none, or an empty one).
    QString file;
    // The name as the file gives it, trimmed.
    QString name;
    // False for a name this engine does not know: the texts are then read
    // as Windows-1251.
    bool known = true;

    // What the table's texts showed (tableCodePage looks through them):
    // the ".cpg" names a code page the texts cannot be in (UTF-8 over texts
    // that are no UTF-8, code page 866 over texts that show its box
    // drawings or are far likelier UTF-8), and they are read in the one they
    // are in;
    bool contradicted = false;
    // no ".cpg" and no code page in the header, and the texts are far
    // likelier UTF-8 than Windows-1251 (utf8FarLikelier): they are read as
    // UTF-8;
    bool foundUtf8 = false;
    // rows of a UTF-8 table whose texts are not UTF-8 (shown with U+FFFD),
    // how many and the first (from 1), as far as the texts were looked at
    // (when tableCodePage was asked to count them).
    qint64 rowsNotUtf8 = 0, firstRowNotUtf8 = 0;
};

// The code page a ".cpg" file's bytes name, without regard to case and to
// blanks around: "UTF-8", "UTF8", "65001"; "1251", "CP1251", "ANSI 1251",
// "WINDOWS-1251"; "866", "CP866". Empty bytes name nothing (known,
// Windows-1251).
CodePage codePageOfName(QByteArrayView cpgBytes);

// The UTF-8 of a text field's bytes: its characters beyond ASCII that are
// whole UTF-8 sequences, and the bytes beyond ASCII that belong to none
// (blanks and zero bytes at the end left out, and a character its writer
// cut at the end of the field, as decodeText leaves it out). Text in a
// one-byte code page has next to no such characters; UTF-8 a stray byte at
// most where a writer cut one.
struct Utf8Tally {
    qsizetype characters = 0, strayBytes = 0;
    // Of the two-byte characters: those a text of Cyrillic or Latin letters
    // holds (the Cyrillic letters of Ukrainian, Russian and Belarusian,
    // Latin-1's letters and signs), and the others (Greek, IPA, Armenian,
    // old Cyrillic, C1 controls): what Windows-1251 capitals followed by І,
    // Ї, Є, Ґ, «, » make when read as UTF-8 ("НІ" is U+0372).
    qsizetype usual = 0, unusual = 0;
};
Utf8Tally tallyUtf8(QByteArrayView bytes);

// The bytes beyond ASCII of a text field, and those of them that Windows-1251
// gives signs that hardly occur in a text (‚ Ђ џ µ ѕ ‰ and the like): read
// as Windows-1251, UTF-8 Cyrillic shows one at nearly every other letter
// ("Петров" as "РџРµС‚СЂРѕРІ"), a Windows-1251 text next to none.
struct Cp1251Tally {
    qsizetype highBytes = 0, oddSigns = 0;
};
Cp1251Tally tallyCp1251(QByteArrayView bytes);

// Whether the texts of a table that names no code page are far likelier UTF-8
// than Windows-1251, by the tallies of all of them: every byte beyond ASCII
// belongs to a UTF-8 character, those characters are the letters and signs
// of a text, and as Windows-1251 the same bytes would show many odd signs.
// Windows-1251 capitals that happen to form UTF-8 ("НІ", "ЛІНІЯ") read as
// UTF-8 to Greek and IPA signs, and stay Windows-1251.
bool utf8FarLikelier(const Utf8Tally &utf8, const Cp1251Tally &cp1251);

// Text of the code page; in UTF-8 a sequence cut short at the end (a writer
// that cut a character at a field's width) is left out, and other bytes that
// are no UTF-8 become U+FFFD.
QString decodeText(QByteArrayView bytes, TextEncoding encoding);
// The bytes of a text in the code page, at most maxBytes of them (below 0:
// all), cut before a character that would not fit whole. Characters the code
// page lacks are written as "?" and, when `missing` is given, added to it
// once each.
QByteArray encodeText(QStringView text, TextEncoding encoding, qsizetype maxBytes = -1, QString *missing = nullptr);

// A field as it lies in the record.
struct DbfField {
    FieldDef def;      // name, engine type, size = width on disk, precision = decimals
    char type = 'C';   // the dBase type letter
    int offset = 0;    // from the record's start (the delete flag is byte 0)
    int length = 0;
    int decimals = 0;
};

struct DbfHeader {
    quint8 version = 3;
    QDate date;                 // last update; invalid when the bytes make no date
    quint32 recordCount = 0;    // as the header says
    int headerLength = 0;
    int recordLength = 0;
    std::vector<DbfField> fields;
    // Records that the file really holds: the header's count, cut to what
    // the file's size leaves room for.
    qint64 availableRecords = 0;
    // The code page its texts and field names were read in.
    TextEncoding encoding = TextEncoding::Windows1251;
};

// A field descriptor as its bytes say it: the name up to its first zero byte
// (at most 11 bytes, in the table's code page, trimmed), the type letter as written, the
// width byte and the decimals byte. What they mean is the reader's to say.
struct Descriptor {
    QString name;
    char type = 0;
    int length = 0;
    int decimals = 0;
};

// How far the descriptors of a header go; either walk stops at the end mark.
enum class DescriptorWalk {
    // Those lying wholly within the header length and the bytes given: the
    // table reader, which refuses a header that promises more than it holds.
    WithinHeader,
    // (header length - 33) / 32 of them, rounded to the nearest, and never
    // more than the bytes hold; none for a header length below 33: the table
    // structure editor, which shows what another program left.
    Declared,
};

// The header length that bytes 8-9 give (the bytes hold at least 10).
int headerLengthOf(QByteArrayView header);
// The descriptors of a table's first bytes (header first) under that walk.
std::vector<Descriptor> readDescriptors(QByteArrayView bytes, int headerLength, DescriptorWalk walk,
                                        TextEncoding encoding = TextEncoding::Windows1251);

// The header of a table of fieldCount fields with zeros for its date, record
// count, record length and descriptors: the version byte, the header length
// 32 + 32n + 1 and the end mark after the descriptors.
QByteArray newHeader(quint8 version, int fieldCount);
// Writes descriptor i (from 0) of such a header: the name's bytes (at most
// ten, so that a zero ends it), the type letter, the width and decimals bytes.
void putDescriptor(QByteArray &header, int index, QByteArrayView name, char type, int length, int decimals);
// Writes the record length (bytes 10-11).
void putRecordLength(QByteArray &header, int recordLength);

// Reads the header and the field descriptors from the file's first bytes
// (at least the header length, when the file has that many). fileSize is
// the size of the whole file; the names are read in that code page. Raises
// DbError (naming the file) when the bytes are no dBase table.
DbfHeader parseHeader(QByteArrayView bytes, qint64 fileSize, const QString &fileName,
                      TextEncoding encoding = TextEncoding::Windows1251);

// The engine type of a field by its dBase letter, width and decimals: "N"
// without decimals is a small integer below 5 digits, an integer below 10,
// else a float; "N" with decimals and "F" are floats.
FieldType engineType(char type, int length, int decimals);

// The header bytes of a new table (32 + 32n + 1 bytes) and its field layout;
// descriptors are built from the definitions (String -> C, numbers -> N,
// Date -> D, Boolean -> L, Memo -> M). Raises DbError for a type a dBase
// table cannot hold or a bad name.
QByteArray buildHeader(const FieldDefs &defs, QDate date, quint32 recordCount, bool withMemo,
                       std::vector<DbfField> *layout = nullptr);

// Writes the date (bytes 1..3) and the record count (bytes 4..7) into the
// header bytes.
void putDateAndCount(QByteArray &header, QDate date, quint32 recordCount);

// A record of the given length with every field blank and the live flag.
QByteArray blankRecord(int recordLength);

// The value of a field of a record (the record's bytes, delete flag first):
// null for a blank field; a QString for C (trailing blanks dropped), an int
// or a double for N and F, a QDate for D, a bool for L. Bytes that make no
// value of the type (a number field holding "***") read as null. A memo
// field gives its block number (qint64), or null. Texts are read in the
// table's code page.
QVariant decodeValue(const DbfField &field, QByteArrayView record,
                     TextEncoding encoding = TextEncoding::Windows1251);

// Why a text does not fit a character field of that width in the code page
// (the field named by `field`, "поле OWNER (C 40)"): the text, the field,
// its width and how much of the text it holds (in UTF-8 counted in bytes),
// and what of the text fits; empty when the text fits.
QString textOverflow(const QString &field, int width, QStringView text, TextEncoding encoding);

// Writes a value into the field's bytes of the record. Null blanks the field.
// Text is written in the table's code page. A text longer than a character
// field (in bytes: a UTF-8 letter may take two or more), a text holding
// characters the code page lacks, a number that does not fit the width, or
// a value that is no number, date or logical where the field needs one,
// raises DbError naming the field, and for a text that is too long its width
// and what fits (textOverflow): nothing is cut or replaced without a word.
void encodeValue(const DbfField &field, QByteArray &record, const QVariant &value,
                 TextEncoding encoding = TextEncoding::Windows1251);

// Reads a number as tables hold it and users type it, by the one rule of
// platform/TypedNumber.h ("," or "." as the decimal separator, groups of
// three digits parted by blanks, an exponent). False when the text is no
// number.
bool parseNumber(QStringView text, double &out);

// Digits with an optional sign whose number a double cannot hold exactly
// (a magnitude of 2^53 or more, as another program's 64-bit identifiers
// have) but a 64-bit integer can: that number; otherwise none. Numbers of
// fields without decimals that are so are read and written as such.
std::optional<qint64> wideWholeNumber(QByteArrayView text);

} // namespace platform::db::dbf

#pragma once
// Helpers shared by the writers of layer files (committing objects, saving
// layers and selections): file states to put back after a failed write, the
// attribute values set from text, and the messages of failed writes.

#include "mapdata/FileOps.h"
#include "mapdata/MapFunctions.h"
#include "mapdata/Notices.h"
#include "mapdata/ShpRecords.h"

#include "mapdata/LayerUnits.h"
#include "platform/db/DataSet.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <functional>

namespace platform::db {
class Table;
}

namespace layerwrite {

// The first bytes, the size and the last bytes (from tailFrom on) of a file
// before a writer changes it in place, to be put back when the change cannot
// be completed. An append that starts inside the file (over a dBase end mark
// or a cut index entry) gives the place it starts as tailFrom.
struct FileState {
    QString path;
    bool existed = false;
    qint64 size = 0;
    QByteArray head;
    qint64 tailFrom = 0;
    QByteArray tail;
};
FileState captureFile(const QString &path, qint64 headBytes, qint64 tailFrom = -1);
// Cuts the file back to its size and writes its first and last bytes again;
// false when that failed too.
bool restoreFile(mapdata::FileOps &ops, const FileState &state);
// Where the records of a dBase table end (header length + count × record
// length, from its 32-byte header); -1 when the bytes are no such header.
qint64 dbfRecordsEnd(const QByteArray &header);

// The 100-byte header of a layer file; false when the file has none.
bool readLayerHeader(const QString &path, shp::FileHeader &header);

// The count of entries of a layer's index file and the last of them
// (an empty entry when there is none): where an append goes. False when the
// file cannot be read.
bool lastIndexEntry(const QString &shxPath, std::int32_t &count, shp::IndexEntry &last);

// The kind TextToFieldValue converts for, by the engine's field type.
MapFunctions::FieldKind fieldKindOf(platform::db::FieldType type);
// Sets a field from a value text converted for the field's type; a text
// that gives no value of the type leaves the field blank, and false is
// returned where that refuses a text (a date or logical field given a text
// that is none).
bool setFieldFromText(platform::db::Field &field, const QString &text);
// Why the field would not take the value setFieldFromText gives it (a text
// longer than the field or with signs its code page lacks, a number wider
// than it), as the table would refuse it; empty when it takes it, or when
// the row refuses it with a word of its own (a date or a logical value that
// is none) or leaves the field blank.
QString fieldTextFault(const platform::db::Field &field, const QString &text);

// The numbers of rows. The system's own tables number their rows in a
// number field "ID", spelt as its templates spell it (upper case): a new
// row takes the next number, a save that packs the table numbers the rows
// anew where they held their own numbers, and no dialog writes it. A field
// "id" or "Id" (another program's: ogr2ogr, another GIS) holds that
// program's identifiers: the user's data, written as typed and never
// numbered anew.
inline constexpr char16_t RowNumberName[] = u"ID";
// Whether a field name is the row number's (blanks around it ignored).
bool isRowNumberName(const QString &name);
// The table's row-number field: "ID" of a number type; null for none.
platform::db::Field *rowNumberField(const platform::db::DataSet &table);
// Gives the row being appended (rowsBefore rows before it) a number no row
// of the table holds: the row number field its row's number, or the largest
// it holds + 1 when that is larger (numbers another program wrote there);
// a number field "ID" of another letter case the largest + 1 (1 for the
// first), overwriting a value copied from another row (a pasted, split or
// duplicated object), and a text field of that name nothing.
void numberNewRow(platform::db::DataSet &table, int rowsBefore);

// What appendRecord wrote: the new record's place, the header with its box
// grown, and the three files as they were before (.Shp, .Shx, .Dbf), to be
// put back when what follows fails.
struct AppendedRecord {
    shp::IndexEntry place;
    shp::FileHeader header;
    std::array<FileState, 3> before;
};

// Appends a record of that content to a layer's files (.Shp, .Shx, .Dbf, as
// found on disk) after `count` records, the last of which is `previous`,
// and never over bytes the ".Shp" holds beyond it: the record, its index
// entry and both headers (their box grown by recordBox, each with its own
// file length), then the attribute row, which fillRow fills before "ID"
// (the rows before + 1) and "DATEEDIT" (today) are set. False, with the
// files as they were, when a write failed (a message in notices says so) or
// when the table has not exactly `count` rows (the new row would not be the
// object's); an error of the table reaches the caller, the files taken back.
// "Таблица слоя ... не совпадает с его объектами: строк - R, объектов - N."
QString rowsDisagreeMessage(const QString &shpName, qint64 rows, qint64 objects);

bool appendRecord(mapdata::FileOps &ops, mapdata::Notices &notices, const QString &workDir, const std::array<QString, 3> &files,
                  const shp::FileHeader &header, std::int32_t count, const shp::IndexEntry &previous,
                  const QByteArray &content, const mapdata::Box &recordBox,
                  const std::function<void(platform::db::Table &)> &fillRow, AppendedRecord &out);

// "Невозможно записать слой <name> !", left for the window to show.
void reportLayerWriteFailure(mapdata::Notices &notices, const QString &path);

} // namespace layerwrite

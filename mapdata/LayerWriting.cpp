#include "mapdata/LayerWriting.h"

#include "mapdata/BinaryFile.h"
#include "mapdata/LayerFiles.h"

#include "platform/Environment.h"
#include "platform/Paths.h"
#include "platform/TypedNumber.h"
#include "platform/db/DbfCodec.h"
#include "platform/db/Table.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <optional>

namespace layerwrite {

FileState captureFile(const QString &path, qint64 headBytes, qint64 tailFrom)
{
    FileState s;
    s.path = path;
    const QFileInfo info(path);
    s.existed = info.isFile();
    if (!s.existed)
        return s;
    s.size = info.size();
    mapdata::BinaryFile f;
    if (f.open(path)) {
        s.head = f.readBytes(0, headBytes);
        if (tailFrom >= 0 && tailFrom < s.size) {
            s.tailFrom = tailFrom;
            s.tail = f.readBytes(tailFrom, s.size - tailFrom);
        }
    }
    return s;
}

bool restoreFile(mapdata::FileOps &ops, const FileState &state)
{
    if (!state.existed)
        return ops.removeFile(state.path);
    bool ok = true;
    if (QFileInfo(state.path).size() != state.size)
        ok = ops.truncate(state.path, state.size);
    // Only bytes that differ are written again: a write that failed left
    // the rest as it was.
    auto putBack = [&](qint64 at, const QByteArray &bytes) {
        if (bytes.isEmpty())
            return;
        mapdata::BinaryFile f;
        const bool same = f.open(state.path) && f.readBytes(at, bytes.size()) == bytes;
        f.close();
        if (!same)
            ok = ops.writeAt(state.path, at, bytes) && ok;
    };
    putBack(0, state.head);
    putBack(state.tailFrom, state.tail);
    return ok;
}

qint64 dbfRecordsEnd(const QByteArray &header)
{
    if (header.size() < 12)
        return -1;
    const auto u = [&](int at) { return static_cast<qint64>(static_cast<unsigned char>(header[at])); };
    const qint64 count = u(4) | u(5) << 8 | u(6) << 16 | u(7) << 24;
    const qint64 headerLength = u(8) | u(9) << 8;
    const qint64 recordLength = u(10) | u(11) << 8;
    return headerLength + count * recordLength;
}

bool appendRecord(mapdata::FileOps &ops, mapdata::Notices &notices, const QString &workDir, const std::array<QString, 3> &files,
                  const shp::FileHeader &header, std::int32_t count, const shp::IndexEntry &previous,
                  const QByteArray &content, const mapdata::Box &recordBox,
                  const std::function<void(platform::db::Table &)> &fillRow, AppendedRecord &out)
{
    const QString &shpName = files[0], &shxName = files[1], &dbfName = files[2];
    // The new object's row is the table's next one: it belongs to the
    // object only when the table has a row for every object before it and
    // no more (rows an SQL statement added or that wait for a save's pack
    // would give it another's place).
    if (!dbfName.isEmpty()) {
        platform::db::Table table;
        table.setDatabaseName(workDir);
        table.setTableName(dbfName);
        table.open();
        const int rows = table.recordCount();
        table.close();
        if (rows != count) {
            notices.error(rowsDisagreeMessage(shpName, rows, count) +
                          QStringLiteral(" Объект не добавлен: его строка встала бы на место чужой."));
            return false;
        }
    }
    std::int32_t number = 0;
    shp::IndexEntry place = shp::appendedRecordPlace(count, previous, number);
    const FileState shpBefore = captureFile(shpName, shp::FileHeaderSize);
    if (2 * qint64(place.Offset) < shpBefore.size)
        place.Offset = static_cast<std::int32_t>((shpBefore.size + 1) / 2);
    place.ContentLength = shp::wordsForBytes(content.size());
    const qint64 entryPos = shp::FileHeaderSize + qint64(shp::IndexEntrySize) * count;
    // What the appends write over: a cut entry at the index's end, the
    // table's end mark.
    const FileState shxBefore = captureFile(shxName, shp::FileHeaderSize, entryPos);
    FileState dbfBefore = captureFile(dbfName, 32);
    dbfBefore = captureFile(dbfName, 32, dbfRecordsEnd(dbfBefore.head));

    QByteArray record(shp::RecordHeaderSize, '\0');
    shp::encodeRecordHeader(record.data(), {number, place.ContentLength});
    record += content;
    QByteArray entry(shp::IndexEntrySize, '\0');
    shp::encodeIndexEntry(entry.data(), place);

    // The header with the box grown by the record's, each file with its own
    // length.
    shp::FileHeader grown = header;
    growBox(grown.XMin, grown.YMin, grown.XMax, grown.YMax, recordBox.XMin, recordBox.YMin, recordBox.XMax,
            recordBox.YMax);
    const qint64 shpSize = std::max(shpBefore.size, 2 * qint64(place.Offset) + record.size());
    const qint64 shxSize = std::max(shxBefore.size, entryPos + shp::IndexEntrySize);
    const auto shpHeader = shp::encodeFileHeader(grown, shpSize);
    const auto shxHeader = shp::encodeFileHeader(grown, shxSize);

    auto rollBack = [&] {
        restoreFile(ops, shpBefore);
        restoreFile(ops, shxBefore);
    };
    if (!ops.writeAt(shpName, 2 * qint64(place.Offset), record) || !ops.writeAt(shxName, entryPos, entry) ||
        !ops.writeAt(shpName, 0, QByteArray(shpHeader.data(), shp::FileHeaderSize)) ||
        !ops.writeAt(shxName, 0, QByteArray(shxHeader.data(), shp::FileHeaderSize))) {
        rollBack();
        reportLayerWriteFailure(notices, shpName);
        return false;
    }

    // The attribute row. When it cannot be added, the record goes again, so
    // that the files never disagree; the engine's error reaches the caller.
    try {
        platform::db::Table table;
        table.setDatabaseName(workDir);
        table.setTableName(dbfName);
        table.open();
        const int rowCount = table.recordCount();
        table.append();
        fillRow(table);
        numberNewRow(table, rowCount);
        if (platform::db::Field *date = table.findField(u"DATEEDIT"))
            date->setValue(platform::currentDateTime().date());
        table.post();
        table.close();
    } catch (...) {
        rollBack();
        // A row half written is taken back too (the handles of the program
        // that hold the table read it anew).
        restoreFile(ops, dbfBefore);
        throw;
    }
    out.place = place;
    out.header = grown;
    out.before = {shpBefore, shxBefore, dbfBefore};
    return true;
}

bool isRowNumberName(const QString &name)
{
    return name.trimmed() == QStringView(RowNumberName);
}

platform::db::Field *rowNumberField(const platform::db::DataSet &table)
{
    platform::db::Field *f = table.findField(RowNumberName);
    return f && isRowNumberName(f->fieldName()) && platform::db::isNumericType(f->dataType()) ? f : nullptr;
}

void numberNewRow(platform::db::DataSet &table, int rowsBefore)
{
    platform::db::Field *f = table.findField(RowNumberName);
    if (!f)
        return;
    if (!platform::db::isNumericType(f->dataType())) {
        // Another program's identifier kept as text: no number is made up.
        if (!isRowNumberName(f->fieldName()))
            f->clear();
        return;
    }
    // Rows marked deleted count too: their numbers stay until a save.
    const bool own = isRowNumberName(f->fieldName());
    double largest = own ? rowsBefore : 0;
    for (int r = 1; r <= rowsBefore; ++r) {
        const QVariant v = table.valueAt(r, f->index());
        if (v.isValid() && !v.isNull())
            largest = std::max(largest, std::floor(v.toDouble()));
    }
    f->setValue(qint64(largest) + 1);
}

bool readLayerHeader(const QString &path, shp::FileHeader &header)
{
    header = shp::FileHeader{};
    mapdata::BinaryFile f;
    if (!f.open(path))
        return false;
    char bytes[shp::FileHeaderSize];
    return f.readExact(0, bytes, shp::FileHeaderSize) && shp::decodeFileHeader(bytes, shp::FileHeaderSize, header);
}

bool lastIndexEntry(const QString &shxPath, std::int32_t &count, shp::IndexEntry &last)
{
    count = 0;
    last = shp::IndexEntry{};
    mapdata::BinaryFile shx;
    if (!shx.open(shxPath))
        return false;
    const qint64 entries = shp::indexEntryCount(shx.size());
    if (entries > 0) {
        char e[shp::IndexEntrySize];
        if (!shx.readExact(shp::FileHeaderSize + (entries - 1) * shp::IndexEntrySize, e, shp::IndexEntrySize))
            return false;
        last = shp::decodeIndexEntry(e);
    }
    count = static_cast<std::int32_t>(entries);
    return true;
}

QString fieldTextFault(const platform::db::Field &field, const QString &text)
{
    using platform::db::FieldType;
    const FieldType type = field.dataType();
    if (platform::db::isStringType(type) || type == FieldType::Memo || type == FieldType::FmtMemo)
        return field.writeFault(text);
    // A number that is none, a date or a logical value is refused by the
    // row with a word of its own; a blank leaves the field blank.
    double v = 0;
    if (!platform::db::isNumericType(type) || platform::readNumberText(text, v) != platform::TypedNumber::Number)
        return {};
    return field.writeFault(v);
}

bool setFieldFromText(platform::db::Field &field, const QString &text)
{
    using platform::db::FieldType;
    const FieldType type = field.dataType();
    if (platform::db::isStringType(type) || type == FieldType::Memo || type == FieldType::FmtMemo) {
        field.setValue(text);
        return true;
    }
    // A whole number beyond what a double holds goes to the engine as the
    // text it is, which keeps every digit.
    if (platform::db::isNumericType(type) && platform::db::dbf::wideWholeNumber(text.trimmed().toLatin1())) {
        field.setValue(text.trimmed());
        return true;
    }
    // Numbers, dates and logical values are read by the engine, by the rules
    // every typed value is: "2.5" is 2.5 (3 in a whole-number field), not
    // the 25 of its digits; a number in the exponent form is that number;
    // "12,5а" is no number and is refused, the field left blank.
    if (text.trimmed().isEmpty())
        return true;
    try {
        field.setValue(text.trimmed());
    } catch (const platform::db::DbError &) {
        return false;
    }
    return true;
}

QString rowsDisagreeMessage(const QString &shpName, qint64 rows, qint64 objects)
{
    return QStringLiteral("Таблица слоя ") + shpName + QStringLiteral(" не совпадает с его объектами: строк - ") +
           QString::number(rows) + QStringLiteral(", объектов - ") + QString::number(objects) + u'.';
}

void reportLayerWriteFailure(mapdata::Notices &notices, const QString &path)
{
    notices.error(QStringLiteral("Невозможно записать слой ") + path + QStringLiteral(" !"));
}

} // namespace layerwrite

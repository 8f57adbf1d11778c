/*
 * Opens a table's file by resolving its database name, table name and type, then taking a shared
 * lease on it and copying the storage's field definitions. It also runs the operations that change
 * a whole table: creating it from field definitions, emptying, packing and adding fields. Emptying
 * and packing work on an open handle only when it is the file's sole user and may modify it. A
 * closed handle runs them through a temporary exclusive handle of its own.
 */
#include "platform/db/Table.h"

#include "platform/Paths.h"
#include "platform/db/Database.h"
#include "platform/db/DbfFile.h"
#include "platform/db/WorkTable.h"

#include <QFileInfo>

namespace platform::db {

Table::~Table()
{
    // close may raise, and an exception leaving a destructor would end the program, so any
    // exception is dropped here.
    try {
        close();
    } catch (...) {
        // Closing a table raises nothing worth stopping a destructor for.
    }
}

TableFile Table::resolve(bool mustExist) const
{
    return resolveTable(resolveDatabase(databaseName_), tableName_, tableType_, mustExist);
}

dbf::TextEncoding Table::textEncoding() const
{
    // Only a dBase storage knows its code page; a work table's storage, or a closed handle whose
    // storage pointer is null, fails the cast and gets Windows-1251.
    if (const auto *file = dynamic_cast<const DbfFile *>(storage()))
        return file->encoding();
    return dbf::TextEncoding::Windows1251;
}

QString Table::filePath() const
{
    return resolve(false).path;
}

bool Table::exists() const
{
    try {
        // Resolving may raise DbError, for example when the database name resolves to no folder;
        // that counts as a table that does not exist.
        const TableFile f = resolve(false);
        return fileExists(f.path);
    } catch (const DbError &) {
        return false;
    }
}

void Table::addFieldDef(const QString &name, FieldType type, int size, int precision)
{
    FieldDef d;
    d.name = name;
    d.type = type;
    d.size = size;
    d.precision = precision;
    fieldDefs_.push_back(d);
}

TableStorage *Table::openStorage()
{
    const TableFile f = resolve(true);
    // acquire raises when another handle holds the file exclusively, or when this handle asks for
    // exclusive use while another has it open; the lease keeps the shared storage alive until
    // closeStorage.
    lease_ = TableLease::acquire(f.path, f.type, exclusive_);
    // Any definitions set for createTable are replaced by the file's own fields.
    fieldDefs_ = lease_->fieldDefs();
    return lease_.get();
}

void Table::closeStorage()
{
    lease_.release();
}

QString Table::readOnlyMessage() const
{
    return QStringLiteral("Таблица ") + tableName_ + QStringLiteral(" открыта только для чтения !");
}

void Table::createTable()
{
    if (active())
        throw DbError(QStringLiteral("Таблица ") + tableName_ + QStringLiteral(" открыта: создание невозможно !"));
    const TableFile f = resolve(false);
    // A file that any handle of this program still holds is not replaced.
    if (TableLease::inUse(f.path))
        throw DbError(QStringLiteral("Таблица ") + f.path + QStringLiteral(" используется и не может быть заменена !"));
    // Paradox writes a work table; any other type, Default included, writes a dBase file.
    if (f.type == TableType::Paradox)
        WorkTable::create(f.path, fieldDefs_);
    else
        DbfFile::create(f.path, fieldDefs_);
}

void Table::checkSoleUser(const QString &what)
{
    // The count includes this handle, so more than 1 means another window or query shares the
    // storage.
    if (lease_.users() > 1)
        throw DbError(QStringLiteral("Таблица ") + tableName_ + QStringLiteral(" используется другим окном или запросом: ")
                      + what + QStringLiteral(" невозможна !"));
    if (!canModify())
        throw DbError(readOnlyMessage());
}

void Table::runExclusive(const std::function<void(Table &)> &operation) const
{
    // The temporary handle is exclusive, so opening it fails while any other handle has the file;
    // it closes when it goes out of scope after the operation.
    Table temp;
    temp.setDatabaseName(databaseName_);
    temp.setTableName(tableName_);
    temp.setTableType(tableType_);
    temp.setExclusive(true);
    temp.open();
    operation(temp);
}

void Table::emptyTable()
{
    if (!active()) {
        // The temporary handle is open, so the nested call takes the open branch and does not
        // recurse again.
        runExclusive([](Table &t) { t.emptyTable(); });
        return;
    }
    // An edit in progress is dropped before emptying, whereas packTable posts it first so that it
    // is kept.
    if (state() != DataSetState::Browse)
        cancel();
    checkSoleUser(QStringLiteral("очистка"));
    storage()->empty();
    first();
    notifyDataSetChanged();
}

void Table::packTable(const QString &rowNumberField)
{
    if (!active()) {
        runExclusive([&](Table &t) { t.packTable(rowNumberField); });
        return;
    }
    if (state() != DataSetState::Browse)
        post();
    checkSoleUser(QStringLiteral("упаковка"));
    storage()->pack(rowNumberField);
    first();
    notifyDataSetChanged();
}

void Table::addFields(const FieldDefs &defs)
{
    if (active())
        throw DbError(QStringLiteral("Таблица ") + tableName_ +
                      QStringLiteral(" открыта: изменение структуры невозможно !"));
    // Other handles may hold the table: the rows keep their numbers and the
    // fields their places, and the handles read the file anew (a data set
    // opened before refuses to post until it is opened again).
    Table temp;
    // This handle is not exclusive, so other handles may keep the file open meanwhile.
    temp.setDatabaseName(databaseName_);
    temp.setTableName(tableName_);
    temp.setTableType(tableType_);
    temp.open();
    if (!temp.canModify())
        throw DbError(readOnlyMessage());
    temp.storage()->addFields(defs);
}

} // namespace platform::db

/*
 * Lets SQLite run statements over dBase files and other table files: each dBase file becomes a
 * virtual table in the temp schema, and every other table file is attached as its own database.
 * SqlConnection::table resolves a file name, leases the file, and either creates "temp.tN", whose
 * module argument N indexes dbfFiles_, or attaches the file as schema "wN". The module callbacks
 * read records straight from the file's cache. xBestIndex picks a plan, xFilter, xNext and settle
 * walk the live records, xColumn turns field bytes into SQLite values, and xUpdate writes changes
 * back. SQLite transactions map onto the file's begin, commit and rollback batch calls.
 */
#include "platform/db/SqlEngine.h"

#include "platform/Environment.h"
#include "platform/TextCodec.h"
#include "platform/db/Database.h"
#include "platform/db/DbfFile.h"
#include "platform/db/SqlSupport.h"
#include "platform/db/WorkTable.h"

#include <QFileInfo>
#include <QUrl>

#include <array>
#include <cstring>
#include <sqlite3.h>
#include <string>

namespace platform::db {

namespace {

// The constructor registers the module under this name and table() creates tables with it, so both
// must use the same constant.
constexpr const char *kModuleName = "tolvane_dbf";

// UTF-8 of every Windows-1251 byte, for text columns read straight from the record.
struct Utf8Char {
    // Up to four bytes of UTF-8; length says how many of them are used.
    std::array<char, 4> bytes{};
    int length = 0;
};

// Built once, on the first call, by converting each single byte through fromCp1251. xColumn then
// converts a text byte by byte with lookups instead of decoding a whole string.
const std::array<Utf8Char, 256> &cp1251Utf8()
{
    static const std::array<Utf8Char, 256> table = [] {
        std::array<Utf8Char, 256> t{};
        for (int b = 0; b < 256; ++b) {
            const char byte = static_cast<char>(b);
            const QByteArray u = fromCp1251(QByteArrayView(&byte, 1)).toUtf8();
            // Capped at four so the memcpy below cannot overrun bytes.
            t[b].length = static_cast<int>(std::min<qsizetype>(u.size(), 4));
            std::memcpy(t[b].bytes.data(), u.constData(), static_cast<size_t>(t[b].length));
        }
        return t;
    }();
    return table;
}

// Column names of a dBase file as SQLite sees them: a name that repeats
// (without regard to case) gets a number.
FieldDefs columnDefs(const FieldDefs &defs)
{
    // Each name is checked against all earlier names, which are already renamed. On a clash it is
    // rebuilt from the original name with the next number. Example: NAME, name, NAME gives NAME,
    // name_2, NAME_3, because NAME_2 clashes with name_2.
    FieldDefs out = defs;
    for (size_t i = 0; i < out.size(); ++i) {
        for (int n = 2;; ++n) {
            bool clash = false;
            for (size_t j = 0; j < i; ++j)
                clash = clash || ansiSameText(out[j].name, out[i].name);
            if (!clash)
                break;
            out[i].name = defs[i].name + u'_' + QString::number(n);
        }
    }
    return out;
}

// base must stay the first member: SQLite hands back its address, and vtabOf and xDisconnect cast
// it back to VTab. file is borrowed from the connection's lease and is never deleted here.
struct VTab {
    sqlite3_vtab base{};
    DbfFile *file = nullptr;
    bool readOnly = false;
    // The date field an update that changes a row sets to today (-1: none).
    int editDate = -1;
};

// A LIKE condition the table takes over: the rows are filtered on the
// record's bytes, before any of them is converted for SQLite.
struct LikeFilter {
    dbf::DbfField field;
    sql::LikePattern pattern;
};

// base comes first for the same cast. recNo and end are 1-based record numbers and end is
// inclusive, so the cursor is exhausted once recNo > end.
struct VCursor {
    sqlite3_vtab_cursor base{};
    int recNo = 1;
    int end = 0;
    // generation records the file's cache generation at the time record was fetched; xColumn
    // compares it to see whether record must be fetched again.
    QByteArrayView record; // valid while the file's cache generation stays
    quint64 generation = 0;
    std::vector<LikeFilter> likes;
};

// A character field's text as SQLite gets it: without trailing blanks and
// zeros, empty for a null.
QByteArrayView fieldText(QByteArrayView record, const dbf::DbfField &f)
{
    // The record must cover offset + length. Example: "AB  " in a field of length 4 gives "AB",
    // and an all-blank field gives an empty view, which callers treat as null.
    const char *p = record.constData() + f.offset;
    int len = f.length;
    while (len > 0 && (p[len - 1] == ' ' || p[len - 1] == '\0'))
        --len;
    return QByteArrayView(p, len);
}

// A character field's text in UTF-8 for a table of another code page than
// Windows-1251: the bytes as they are when they are UTF-8 already, else as
// the table's code page reads them.
QByteArrayView utf8Text(QByteArrayView text, dbf::TextEncoding encoding, QByteArray &converted)
{
    // converted belongs to the caller, so a returned view into it stays valid as long as that
    // QByteArray does.
    if (encoding == dbf::TextEncoding::Utf8 && isValidUtf8(text))
        return text;
    converted = dbf::decodeText(text, encoding).toUtf8();
    return converted;
}

// All filters must match, so several LIKE conditions act as AND. Windows-1251 text is matched on
// its raw bytes with no conversion; other code pages are matched after conversion to UTF-8.
bool likesHold(const VCursor *c, dbf::TextEncoding encoding)
{
    for (const LikeFilter &like : c->likes) {
        const QByteArrayView text = fieldText(c->record, like.field);
        // A null (empty) text matches no pattern.
        if (text.isEmpty())
            return false;
        if (encoding == dbf::TextEncoding::Windows1251) {
            if (!like.pattern.matchesCp1251(text.constData(), static_cast<int>(text.size())))
                return false;
            continue;
        }
        QByteArray converted;
        const QByteArrayView utf8 = utf8Text(text, encoding, converted);
        if (!like.pattern.matchesUtf8(reinterpret_cast<const unsigned char *>(utf8.data()), static_cast<int>(utf8.size())))
            return false;
    }
    return true;
}

VTab *vtabOf(sqlite3_vtab_cursor *c)
{
    return reinterpret_cast<VTab *>(c->pVtab);
}

// The old message is freed before being replaced. "%s" keeps a percent sign in the message from
// being read as a format. The code is returned so callers can write it as a single return.
int setError(sqlite3_vtab *vtab, const QString &message, int code)
{
    sqlite3_free(vtab->zErrMsg);
    vtab->zErrMsg = sqlite3_mprintf("%s", message.toUtf8().constData());
    return code;
}

// Serves as both xCreate and xConnect. argv[3] is the first module argument, the index that
// table() puts in "USING tolvane_dbf(N)".
int xConnect(sqlite3 *db, void *aux, int argc, const char *const *argv, sqlite3_vtab **out, char **err)
{
    auto *conn = static_cast<SqlConnection *>(aux);
    DbfFile *file = argc > 3 ? conn->dbfFile(std::atoi(argv[3])) : nullptr;
    if (!file) {
        *err = sqlite3_mprintf("no table");
        return SQLITE_ERROR;
    }
    const FieldDefs defs = columnDefs(file->fieldDefs());
    // Columns are declared under the names from columnDefs, so SQLite never sees the same name
    // twice.
    QString decl = QStringLiteral("CREATE TABLE x(");
    for (size_t i = 0; i < defs.size(); ++i)
        decl += (i ? QStringLiteral(", ") : QString()) + sql::quoteName(defs[i].name) + u' ' + sql::sqlColumnType(defs[i].type);
    // CREATE TABLE needs at least one column. A field-less file gets a hidden one, which "*" does
    // not list and xColumn returns as null.
    if (defs.empty())
        decl += QStringLiteral("\"_\" TEXT HIDDEN");
    decl += u')';
    const int rc = sqlite3_declare_vtab(db, decl.toUtf8().constData());
    if (rc != SQLITE_OK)
        return rc;
    // Allocated only after the declaration succeeds; xDisconnect frees it.
    auto *v = new VTab;
    v->file = file;
    v->readOnly = conn->selectOnly();
    // Only 'D' fields qualify. The loop does not stop at a match, so when several fields match,
    // the last one wins.
    if (!conn->editDateField().isEmpty())
        for (size_t i = 0; i < file->header().fields.size(); ++i)
            if (file->header().fields[i].type == 'D' && ansiSameText(file->header().fields[i].def.name, conn->editDateField()))
                v->editDate = static_cast<int>(i);
    *out = &v->base;
    return SQLITE_OK;
}

int xDisconnect(sqlite3_vtab *vtab)
{
    delete reinterpret_cast<VTab *>(vtab);
    return SQLITE_OK;
}

// Plans: 1, a record by its number; 2, every record, filtered by the LIKE
// conditions on character fields listed in idxStr (their field numbers,
// in the order of the patterns); 0, every record.
int xBestIndex(sqlite3_vtab *vtab, sqlite3_index_info *info)
{
    auto *v = reinterpret_cast<VTab *>(vtab);
    for (int i = 0; i < info->nConstraint; ++i) {
        const auto &c = info->aConstraint[i];
        // An equality on the rowid (iColumn -1) gives plan 1. argvIndex 1 delivers the id to
        // xFilter as argv[0], and omit stops SQLite from testing it again. Any LIKE constraints
        // are then ignored.
        if (c.usable && c.iColumn == -1 && c.op == SQLITE_INDEX_CONSTRAINT_EQ) {
            info->aConstraintUsage[i].argvIndex = 1;
            info->aConstraintUsage[i].omit = 1;
            info->idxNum = 1;
            info->estimatedCost = 1;
            info->estimatedRows = 1;
            info->idxFlags = SQLITE_INDEX_SCAN_UNIQUE;
            return SQLITE_OK;
        }
    }
    // like(pattern, field) with two arguments; the costs stay those of a
    // plain scan, so that the plans of joins do not change.
    const auto &fields = v->file->header().fields;
    // Each usable LIKE on a 'C' field gets the next argument number. Example: LIKE on column 3,
    // then on column 0, gives idxStr "3 0 ", with the patterns in argv[0] and argv[1]. Because
    // omit is set, SQLite does not check these rows again.
    QByteArray likeFields;
    int argument = 0;
    for (int i = 0; i < info->nConstraint; ++i) {
        const auto &c = info->aConstraint[i];
        if (!c.usable || c.op != SQLITE_INDEX_CONSTRAINT_LIKE || c.iColumn < 0
            || c.iColumn >= static_cast<int>(fields.size()) || fields[static_cast<size_t>(c.iColumn)].type != 'C')
            continue;
        info->aConstraintUsage[i].argvIndex = ++argument;
        info->aConstraintUsage[i].omit = 1;
        likeFields += QByteArray::number(c.iColumn) + ' ';
    }
    info->idxNum = argument ? 2 : 0;
    if (argument) {
        // Allocated with sqlite3_mprintf, and needToFreeIdxStr tells SQLite to free it.
        info->idxStr = sqlite3_mprintf("%s", likeFields.constData());
        info->needToFreeIdxStr = 1;
    }
    // At least 1, even for an empty file.
    info->estimatedRows = std::max(1, v->file->recordCount());
    info->estimatedCost = static_cast<double>(info->estimatedRows);
    return SQLITE_OK;
}

int xOpen(sqlite3_vtab *, sqlite3_vtab_cursor **out)
{
    // A new cursor is exhausted (recNo 1, end 0) until xFilter sets its range.
    auto *c = new VCursor;
    *out = &c->base;
    return SQLITE_OK;
}

int xClose(sqlite3_vtab_cursor *cursor)
{
    delete reinterpret_cast<VCursor *>(cursor);
    return SQLITE_OK;
}

// Loads the record at recNo, or the next live one after it that the LIKE
// conditions take.
int settle(VCursor *c)
{
    VTab *v = vtabOf(&c->base);
    try {
        // Skips records flagged as deleted and records the LIKE filters reject. When none is left,
        // recNo ends at end + 1, which xEof reports. An empty view counts as live.
        while (c->recNo <= c->end) {
            c->record = v->file->recordView(c->recNo);
            c->generation = v->file->cacheGeneration();
            if ((c->record.isEmpty() || c->record[0] != dbf::kDeletedFlag) && likesHold(c, v->file->encoding()))
                break;
            ++c->recNo;
        }
    } catch (const DbError &e) {
        // Errors from reading the file reach SQLite as SQLITE_IOERR with the DbError message.
        return setError(&v->base, e.message(), SQLITE_IOERR);
    }
    return SQLITE_OK;
}

int xFilter(sqlite3_vtab_cursor *cursor, int idxNum, const char *idxStr, int argc, sqlite3_value **argv)
{
    auto *c = reinterpret_cast<VCursor *>(cursor);
    VTab *v = vtabOf(cursor);
    const int count = v->file->recordCount();
    // Cleared on every filter call, so a cursor scanned again (as in the inner loop of a join)
    // does not keep old patterns.
    c->likes.clear();
    if (idxNum == 2) {
        const auto &fields = v->file->header().fields;
        // The trailing blank yields an empty last element, which the argc bound on the loop never
        // reaches.
        const QList<QByteArray> columns = QByteArray(idxStr ? idxStr : "").split(' ');
        bool none = false;
        for (int i = 0; i < argc && i < columns.size(); ++i) {
            const size_t column = columns[i].toUInt();
            const unsigned char *pattern = sqlite3_value_text(argv[i]);
            // A null pattern matches nothing.
            none = none || !pattern || column >= fields.size();
            if (!none)
                c->likes.push_back({fields[column], sql::LikePattern(pattern, sqlite3_value_bytes(argv[i]))});
        }
        c->recNo = 1;
        c->end = none ? 0 : count;
    } else if (idxNum == 1 && argc == 1) {
        // A value that is not an integer after numeric conversion (2.5, or text) becomes id 0 and
        // gives an empty range. Example: id 5 in 10 records sets recNo = end = 5; if record 5 is
        // deleted, settle moves to 6 and the cursor is exhausted.
        const int type = sqlite3_value_numeric_type(argv[0]);
        const sqlite3_int64 id = type == SQLITE_INTEGER ? sqlite3_value_int64(argv[0]) : 0;
        if (id >= 1 && id <= count) {
            c->recNo = c->end = static_cast<int>(id);
        } else {
            c->recNo = 1;
            c->end = 0;
        }
    } else {
        c->recNo = 1;
        c->end = count;
    }
    return settle(c);
}

int xNext(sqlite3_vtab_cursor *cursor)
{
    auto *c = reinterpret_cast<VCursor *>(cursor);
    ++c->recNo;
    return settle(c);
}

int xEof(sqlite3_vtab_cursor *cursor)
{
    auto *c = reinterpret_cast<VCursor *>(cursor);
    return c->recNo > c->end;
}

int xColumn(sqlite3_vtab_cursor *cursor, sqlite3_context *ctx, int column)
{
    // During an UPDATE, returning no value here makes sqlite3_value_nochange true for this column
    // in xUpdate, which then leaves the field as it is.
    if (sqlite3_vtab_nochange(ctx))
        return SQLITE_OK; // an update that leaves this column alone
    auto *c = reinterpret_cast<VCursor *>(cursor);
    VTab *v = vtabOf(cursor);
    const auto &fields = v->file->header().fields;
    // Indexes outside the fields, such as the hidden "_" column, read as null.
    if (column < 0 || column >= static_cast<int>(fields.size()))
        return SQLITE_OK;
    const dbf::DbfField &f = fields[static_cast<size_t>(column)];
    // recordView may point into a cache that has been reloaded since; the generation shows whether
    // record is stale.
    if (c->generation != v->file->cacheGeneration()) {
        // Another cursor on the same file (a self-join) or a write moved the bytes.
        try {
            c->record = v->file->recordView(c->recNo);
        } catch (const DbError &e) {
            return setError(&v->base, e.message(), SQLITE_IOERR);
        }
        c->generation = v->file->cacheGeneration();
    }
    if (f.type == 'C') {
        const QByteArrayView text = fieldText(c->record, f);
        if (text.isEmpty())
            return SQLITE_OK; // null
        if (v->file->encoding() != dbf::TextEncoding::Windows1251) {
            QByteArray converted;
            const QByteArrayView utf8 = utf8Text(text, v->file->encoding(), converted);
            sqlite3_result_text(ctx, utf8.data(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
            return SQLITE_OK;
        }
        // Reused across calls so each text does not allocate. SQLITE_TRANSIENT makes SQLite copy
        // it before the next call clears the buffer.
        thread_local std::string buffer;
        buffer.clear();
        const auto &table = cp1251Utf8();
        for (const char byte : text) {
            const Utf8Char &u = table[static_cast<unsigned char>(byte)];
            buffer.append(u.bytes.data(), static_cast<size_t>(u.length));
        }
        sqlite3_result_text(ctx, buffer.data(), static_cast<int>(buffer.size()), SQLITE_TRANSIENT);
        return SQLITE_OK;
    }
    QVariant value;
    try {
        // Memo and binary values ('M', 'B') come through the file; every other type is decoded
        // from the record's bytes.
        value = f.type == 'M' || f.type == 'B' ? v->file->value(c->recNo, column)
                                               : dbf::decodeValue(f, c->record, v->file->encoding());
    } catch (const DbError &e) {
        return setError(&v->base, e.message(), SQLITE_IOERR);
    }
    if (!value.isValid() || value.isNull())
        return SQLITE_OK;
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
        sqlite3_result_int64(ctx, value.toLongLong());
        break;
    case QMetaType::Double:
        sqlite3_result_double(ctx, value.toDouble());
        break;
    case QMetaType::Bool:
        sqlite3_result_int(ctx, value.toBool() ? 1 : 0);
        break;
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        sqlite3_result_blob(ctx, bytes.constData(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
        break;
    }
    case QMetaType::QDate: {
        // Dates go to SQLite as ISO text, for example 2024-03-01, so they sort and compare as
        // text.
        const QByteArray iso = value.toDate().toString(Qt::ISODate).toLatin1();
        sqlite3_result_text(ctx, iso.constData(), static_cast<int>(iso.size()), SQLITE_TRANSIENT);
        break;
    }
    default: {
        const QByteArray utf8 = value.toString().toUtf8();
        sqlite3_result_text(ctx, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
    }
    }
    return SQLITE_OK;
}

// The rowid is the record number, which plan 1 and xUpdate both rely on.
int xRowid(sqlite3_vtab_cursor *cursor, sqlite3_int64 *rowid)
{
    *rowid = reinterpret_cast<VCursor *>(cursor)->recNo;
    return SQLITE_OK;
}

int xUpdate(sqlite3_vtab *vtab, int argc, sqlite3_value **argv, sqlite3_int64 *rowid)
{
    auto *v = reinterpret_cast<VTab *>(vtab);
    if (v->readOnly)
        return setError(vtab, QStringLiteral("Запрос другой программы не может изменять таблицы !"), SQLITE_READONLY);
    try {
        // argc 1 is a delete. An id outside 1..recordCount is ignored without an error.
        if (argc == 1) {
            const sqlite3_int64 id = sqlite3_value_int64(argv[0]);
            if (id >= 1 && id <= v->file->recordCount())
                v->file->remove(static_cast<int>(id));
            return SQLITE_OK;
        }
        // argv[0] is the old rowid, argv[1] the new one, and argv[2..] the column values in
        // declared order.
        const int columns = argc - 2;
        // A null old rowid means an insert. An explicit new rowid is refused, because append
        // chooses the record number.
        const bool inserting = sqlite3_value_type(argv[0]) == SQLITE_NULL;
        if (inserting) {
            if (sqlite3_value_type(argv[1]) != SQLITE_NULL)
                return setError(vtab, QStringLiteral("Номер записи таблицы dBase задать нельзя !"), SQLITE_CONSTRAINT);
            std::vector<QVariant> values(static_cast<size_t>(columns));
            for (int i = 0; i < columns; ++i)
                values[static_cast<size_t>(i)] = sql::sqliteValue(argv[2 + i], FieldType::Unknown);
            *rowid = v->file->append(values);
            return SQLITE_OK;
        }
        const sqlite3_int64 id = sqlite3_value_int64(argv[0]);
        // An update may not move the row to another record number.
        if (sqlite3_value_int64(argv[1]) != id)
            return setError(vtab, QStringLiteral("Номер записи таблицы dBase изменить нельзя !"), SQLITE_CONSTRAINT);
        // Columns reported as nochange stay empty optionals, so update leaves those fields alone.
        std::vector<std::optional<QVariant>> changes(static_cast<size_t>(columns));
        for (int i = 0; i < columns; ++i)
            if (!sqlite3_value_nochange(argv[2 + i]))
                changes[static_cast<size_t>(i)] = sql::sqliteValue(argv[2 + i], FieldType::Unknown);
        // A row whose values the update changed gets today's date in its
        // edit date field, as an edit in the attribute panel does; the same
        // values written again change nothing, and a date the statement
        // wrote itself stays.
        const QByteArray before = v->editDate >= 0 ? v->file->record(static_cast<int>(id)) : QByteArray();
        v->file->update(static_cast<int>(id), changes);
        const QByteArray after = v->editDate >= 0 ? v->file->record(static_cast<int>(id)) : QByteArray();
        const auto dateBytes = [v](const QByteArray &record) {
            const dbf::DbfField &f = v->file->header().fields[static_cast<size_t>(v->editDate)];
            return record.mid(f.offset, f.length);
        };
        // Example: SET NAME = 'X' changes the bytes but not the date, so today is stamped. SET
        // DATEREG = ... changes the date bytes, so nothing is stamped. Writing the same values
        // again leaves after equal to before. The stamp indexes a column by field number, which
        // works because columnDefs keeps one column per field.
        if (v->editDate >= 0 && after != before && dateBytes(after) == dateBytes(before)) {
            std::vector<std::optional<QVariant>> stamp(static_cast<size_t>(columns));
            stamp[static_cast<size_t>(v->editDate)] = QVariant(currentDateTime().date());
            v->file->update(static_cast<int>(id), stamp);
        }
        return SQLITE_OK;
    } catch (const DbError &e) {
        // Write errors reach SQLite as SQLITE_CONSTRAINT with the DbError message.
        return setError(vtab, e.message(), SQLITE_CONSTRAINT);
    }
}

int xBegin(sqlite3_vtab *vtab)
{
    // A write transaction opens a batch on the file; xSync or xCommit commits it and xRollback
    // drops it.
    reinterpret_cast<VTab *>(vtab)->file->beginBatch();
    return SQLITE_OK;
}

int xSync(sqlite3_vtab *vtab)
{
    try {
        reinterpret_cast<VTab *>(vtab)->file->commitBatch();
    } catch (const DbError &e) {
        return setError(vtab, e.message(), SQLITE_IOERR);
    }
    return SQLITE_OK;
}

int xCommit(sqlite3_vtab *vtab)
{
    // Calls commitBatch once more through xSync at commit time.
    return xSync(vtab);
}

int xRollback(sqlite3_vtab *vtab)
{
    reinterpret_cast<VTab *>(vtab)->file->rollbackBatch();
    return SQLITE_OK;
}

const sqlite3_module &dbfModule()
{
    // Built once. xCreate and xDestroy share xConnect and xDisconnect, so dropping a table only
    // frees the VTab and leaves the file alone. iVersion 1 offers no savepoint callbacks.
    static const sqlite3_module m = [] {
        sqlite3_module mod{};
        mod.iVersion = 1;
        mod.xCreate = xConnect;
        mod.xConnect = xConnect;
        mod.xBestIndex = xBestIndex;
        mod.xDisconnect = xDisconnect;
        mod.xDestroy = xDisconnect;
        mod.xOpen = xOpen;
        mod.xClose = xClose;
        mod.xFilter = xFilter;
        mod.xNext = xNext;
        mod.xEof = xEof;
        mod.xColumn = xColumn;
        mod.xRowid = xRowid;
        mod.xUpdate = xUpdate;
        mod.xBegin = xBegin;
        mod.xSync = xSync;
        mod.xCommit = xCommit;
        mod.xRollback = xRollback;
        return mod;
    }();
    return m;
}

} // namespace

SqlConnection::SqlConnection(const QString &folder, bool selectOnly, const QString &editDateField)
    : folder_(folder), selectOnly_(selectOnly), editDateField_(editDateField)
{
    // SQLITE_OPEN_URI lets table() attach files through file: URIs with ?mode=ro.
    if (sqlite3_open_v2(":memory:", &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI, nullptr)
        != SQLITE_OK) {
        // The handle is closed even on failure, since sqlite3_open_v2 may still have allocated it.
        sqlite3_close(db_);
        db_ = nullptr;
        throw DbError(QStringLiteral("Невозможно запустить обработку запросов SQL !"));
    }
    // Double-quoted names are decided by the dialect, never taken by SQLite as texts.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    // Errors then come back as extended result codes instead of the primary ones.
    sqlite3_extended_result_codes(db_, 1);
    sql::registerTextFunctions(db_);
    // this is the module's aux pointer, which xConnect uses to find files through dbfFile, so the
    // connection must outlive the database.
    sqlite3_create_module_v2(db_, kModuleName, &dbfModule(), this, nullptr);
}

SqlConnection::~SqlConnection()
{
    // The database is closed before the leases are dropped, so the virtual tables disconnect while
    // their files are still leased.
    sqlite3_close(db_);
    leases_.clear();
}

DbfFile *SqlConnection::dbfFile(int index) const
{
    // Returns null for any index outside dbfFiles_.
    return index >= 0 && index < static_cast<int>(dbfFiles_.size()) ? dbfFiles_[static_cast<size_t>(index)] : nullptr;
}

DbfFile *SqlConnection::dbfFileOf(const QString &sqlName) const
{
    // Only temp-schema sources are dBase tables; "tN" minus its first letter gives the index N.
    for (const Source &s : sources_)
        if (s.source.sqlName == sqlName && s.schema == u"temp")
            return dbfFile(s.table.mid(1).toInt());
    return nullptr;
}

QString SqlConnection::renumberedTable() const
{
    // follow refreshes each file, and the file's rows generation is compared with the value taken
    // when table() added it. Returns the display name of the first file that differs, or an empty
    // string if none does.
    for (size_t i = 0; i < dbfFiles_.size(); ++i) {
        dbfFiles_[i]->follow();
        if (dbfFiles_[i]->rowsGeneration() != dbfRows_[i])
            return dbfFiles_[i]->displayName();
    }
    return {};
}

sql::TableSource SqlConnection::table(const QString &fileName)
{
    const TableFile tf = resolveTable(folder_, fileName, TableType::Default, true);
    // canonicalFilePath is empty for a path that does not exist, so the resolved path is used as
    // the key instead. The same file named twice in a statement maps to a single source.
    QString key = QFileInfo(tf.path).canonicalFilePath();
    if (key.isEmpty())
        key = tf.path;
    const auto it = byPath_.constFind(key);
    if (it != byPath_.constEnd())
        return sources_[static_cast<size_t>(*it)].source;

    TableLease lease = TableLease::acquire(tf.path, tf.type, false);
    Source s;
    if (tf.type == TableType::DBase) {
        // The file is pushed before CREATE VIRTUAL TABLE because xConnect finds it through
        // dbfFile(index) during that call. On failure both vectors are popped, so the indexes stay
        // aligned with the tN names.
        const int index = static_cast<int>(dbfFiles_.size());
        auto *dbf = static_cast<DbfFile *>(lease.get());
        dbf->follow();
        dbfFiles_.push_back(dbf);
        dbfRows_.push_back(dbf->rowsGeneration());
        const QString name = QStringLiteral("t") + QString::number(index);
        try {
            sql::execute(db_, QStringLiteral("CREATE VIRTUAL TABLE temp.") + name + QStringLiteral(" USING ")
                                  + QLatin1String(kModuleName) + u'(' + QString::number(index) + u')');
        } catch (...) {
            dbfFiles_.pop_back();
            dbfRows_.pop_back();
            throw;
        }
        s.schema = QStringLiteral("temp");
        s.table = name;
        s.source.sqlName = sql::quoteName(name);
        s.source.fields = columnDefs(lease->fieldDefs());
    } else {
        // Each attached file gets its own schema name, numbered by sources_.size(), so the names
        // never repeat.
        const QString schema = QStringLiteral("w") + QString::number(sources_.size());
        QString uri = QUrl::fromLocalFile(tf.path).toString(QUrl::FullyEncoded);
        if (selectOnly_)
            uri += QStringLiteral("?mode=ro");
        // The URI is bound as a parameter, so characters in the path cannot break the statement.
        sql::Statement attach(db_, QStringLiteral("ATTACH DATABASE ?1 AS ") + schema);
        const QByteArray u = uri.toUtf8();
        sqlite3_bind_text(attach.get(), 1, u.constData(), static_cast<int>(u.size()), SQLITE_TRANSIENT);
        attach.step();
        s.schema = schema;
        s.table = QLatin1String(WorkTable::kDataTable);
        s.source.sqlName = schema + u'.' + sql::quoteName(s.table);
        // Attached tables keep their field names as they are; dBase tables use columnDefs so the
        // names match those the virtual table declares.
        s.source.fields = lease->fieldDefs();
    }
    // The lease stays alive for the connection's lifetime. byPath_ stores the index the next
    // push_back gives s.
    leases_.push_back(std::move(lease));
    byPath_.insert(key, static_cast<int>(sources_.size()));
    sources_.push_back(s);
    return s.source;
}

const FieldDefs *SqlConnection::fieldsOf(const QString &schema, const QString &table) const
{
    // Matches schema and table case-insensitively. The pointer points into sources_, so a later
    // table() call that grows the vector invalidates it.
    for (const Source &s : sources_)
        if (s.schema.compare(schema, Qt::CaseInsensitive) == 0 && s.table.compare(table, Qt::CaseInsensitive) == 0)
            return &s.source.fields;
    return nullptr;
}

bool SqlConnection::isTable(const QString &schema, const QString &table, const QString &sqlName) const
{
    // The first source with exactly this sqlName decides the answer; when no source has that name,
    // the result is false.
    for (const Source &s : sources_)
        if (s.source.sqlName == sqlName)
            return s.schema.compare(schema, Qt::CaseInsensitive) == 0 && s.table.compare(table, Qt::CaseInsensitive) == 0;
    return false;
}

} // namespace platform::db

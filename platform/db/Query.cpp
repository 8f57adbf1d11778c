/*
 * Runs SQL text against a database through an SqlConnection. openStorage translates the text,
 * accepts only a Select, and builds a ResultStorage that runs the statement once and keeps every
 * row in memory; execSql runs any supported statement and counts the rows it changed.
 * ResultStorage takes each column's type from the table column it came from, else from the
 * translator's result types, else from the values it received. A live result reads the table's
 * rowid as a hidden first column and writes edits back with INSERT, UPDATE and DELETE by rowid,
 * rereading the row afterwards. The result keeps a reference to the connection, so the connection
 * must outlive it.
 */
#include "platform/db/Query.h"

#include "platform/TextCodec.h"
#include "platform/db/Database.h"
#include "platform/db/DbfFile.h"
#include "platform/db/SqlEngine.h"
#include "platform/db/SqlSupport.h"

#include <QHash>

#include <sqlite3.h>

namespace platform::db {

namespace {

// A null pointer gives a null QString, so the isEmpty checks below treat a computed column, which
// has no source table or column, as having no origin.
QString columnText(const char *text)
{
    return text ? QString::fromUtf8(text) : QString();
}

// The single refusal for select-only connections, raised both when the translated kind is not
// Select and when sqlite reports that the prepared statement would write.
[[noreturn]] void refuseChange()
{
    throw DbError(QStringLiteral("Запрос другой программы отклонён: допускается только выборка данных (Select) !"));
}

// The rows of a select, held in memory. A live result knows the table row
// of each of its rows and writes changes there through SQL.
class ResultStorage : public TableStorage {
public:
    // Runs the statement to its end here, so a failing select throws before the Query keeps
    // anything. For a live statement, column 0 is the table's rowid and not a field: first skips
    // it, so field i is read from column i + first.
    ResultStorage(SqlConnection &connection, const sql::TranslatedSql &statement)
        : connection_(connection), live_(statement.live), oneTable_(statement.live), table_(statement.liveTable)
    {
        sql::Statement st(connection.db(), statement.text);
        // sqlite3_stmt_readonly judges the prepared statement itself, so a text translated as a
        // select is still refused when it would write.
        if (connection.selectOnly() && !sqlite3_stmt_readonly(st.get()))
            refuseChange();
        const int columns = sqlite3_column_count(st.get());
        const int first = live_ ? 1 : 0;
        std::vector<bool> typed;
        for (int c = first; c < columns; ++c) {
            FieldDef def;
            def.name = columnText(sqlite3_column_name(st.get(), c));
            def.type = FieldType::Unknown;
            QString origin;
            // sqlite fills schema, table and origin column only for a result column taken straight
            // from a table column; an expression leaves them null and stays Unknown here.
            const QString schema = columnText(sqlite3_column_database_name(st.get(), c));
            const QString table = columnText(sqlite3_column_table_name(st.get(), c));
            const QString column = columnText(sqlite3_column_origin_name(st.get(), c));
            if (!table.isEmpty() && !column.isEmpty()) {
                if (const FieldDefs *defs = connection.fieldsOf(schema, table)) {
                    const int i = findFieldDef(*defs, column);
                    if (i >= 0) {
                        const FieldDef &src = (*defs)[static_cast<size_t>(i)];
                        def.type = src.type;
                        def.size = src.size;
                        def.precision = src.precision;
                        def.dbfType = src.dbfType;
                        // Only columns of the table being written (table_) get an origin; a joined
                        // column from another table takes its type but stays read-only.
                        if (live_ && connection.isTable(schema, table, table_))
                            origin = src.name;
                    }
                }
            }
            // An expression computed as a date (Max(DATEREG)) is a date.
            const size_t item = static_cast<size_t>(c - first);
            // The translator's types are used only when their count matches the visible columns,
            // so a list of another length cannot shift types onto the wrong columns.
            if (def.type == FieldType::Unknown && statement.resultTypes.size() == static_cast<size_t>(columns - first))
                def.type = statement.resultTypes[item];
            // Repeated names (a join of tables with common fields) get a number, as
            // the platform names them: ID_Object, ID_Object_1.
            const QString base = def.name;
            // Checked against the columns added so far: a second ID_Object becomes ID_Object_1,
            // and if ID_Object_1 is already taken, n goes on to 2.
            for (int n = 1; findFieldDef(defs_, def.name) >= 0; ++n)
                def.name = base + u'_' + QString::number(n);
            // Marks columns whose type came from the table or the translator; only the unmarked
            // ones are inferred from their values below.
            typed.push_back(def.type != FieldType::Unknown);
            defs_.push_back(def);
            origins_.push_back(origin);
        }
        while (st.step()) {
            // oneTable_ starts equal to statement.live, so rowids are read whenever column 0 holds
            // one, even if live_ is switched off at the end.
            if (oneTable_)
                rowids_.push_back(sqlite3_column_int64(st.get(), 0));
            std::vector<QVariant> row(defs_.size());
            for (size_t i = 0; i < defs_.size(); ++i)
                row[i] = sql::columnValue(st.get(), static_cast<int>(i) + first, defs_[i].type);
            rows_.push_back(std::move(row));
        }
        // Expressions take the type of the values they gave.
        for (size_t i = 0; i < defs_.size(); ++i) {
            if (typed[i])
                continue;
            // One pass over the rows notes which value kinds the column holds; wide marks any
            // 64-bit integer.
            bool anyInt = false, anyFloat = false, anyText = false, anyBlob = false, wide = false;
            int longest = 0;
            for (const auto &row : rows_) {
                const QVariant &v = row[i];
                switch (v.metaType().id()) {
                case QMetaType::Int:
                    anyInt = true;
                    break;
                case QMetaType::LongLong:
                    anyInt = wide = true;
                    break;
                case QMetaType::Double:
                    anyFloat = true;
                    break;
                case QMetaType::QByteArray:
                    anyBlob = true;
                    break;
                case QMetaType::QString:
                    anyText = true;
                    longest = std::max(longest, static_cast<int>(v.toString().size()));
                    break;
                default:
                    break;
                }
            }
            FieldDef &d = defs_[i];
            // Text outranks every other kind, and a column of only nulls becomes a String.
            // Example: values 7 and "ab" give String of size 2, and the 7 becomes "7" below.
            if (anyText || (!anyInt && !anyFloat && !anyBlob)) {
                d.type = FieldType::String;
                // At least 1, so a column of nulls or empty strings still gets a usable width.
                d.size = std::max(longest, 1);
            } else if (anyBlob) {
                d.type = FieldType::Blob;
            } else if (anyFloat) {
                d.type = FieldType::Float;
            } else {
                d.type = wide ? FieldType::Largeint : FieldType::Integer;
            }
            // Converts non-text values so that every valid value of a String column is a QString;
            // nulls stay invalid.
            if (anyText)
                for (auto &row : rows_)
                    if (row[i].isValid() && row[i].metaType().id() != QMetaType::QString)
                        row[i] = row[i].toString();
            // Example: values 3 and 2.5 make the column Float, and the 3 is turned into 3.0 so the
            // column holds one type.
            if (anyFloat && !anyText)
                for (auto &row : rows_)
                    if (row[i].isValid())
                        row[i] = row[i].toDouble();
        }
        bool anyOrigin = false;
        for (const QString &o : origins_)
            anyOrigin = anyOrigin || !o.isEmpty();
        // Writable only when some column maps to the table and the connection allows more than
        // selects; otherwise canWrite reports false.
        live_ = live_ && anyOrigin && !connection.selectOnly();
    }

    QString displayName() const override { return QStringLiteral("запрос"); }
    int recordCount() override { return static_cast<int>(rows_.size()); }
    // Rows are numbered from 1; an out-of-range row or field gives an invalid QVariant instead of
    // throwing.
    QVariant value(int recNo, int field) override
    {
        if (recNo < 1 || recNo > recordCount() || field < 0 || field >= static_cast<int>(defs_.size()))
            return {};
        return rows_[static_cast<size_t>(recNo - 1)][static_cast<size_t>(field)];
    }
    // A live result gives the table's rowid, any other result gives its own row number, and an
    // out-of-range row gives 0.
    qint64 rowId(int recNo) override
    {
        if (recNo < 1 || recNo > recordCount())
            return 0;
        return live_ ? rowids_[static_cast<size_t>(recNo - 1)] : recNo;
    }
    // The rowid-to-row map is rebuilt lazily, only after append or remove changed rowids_; an
    // unknown rowid gives 0.
    int recNoOf(qint64 rowId) override
    {
        if (!live_)
            return TableStorage::recNoOf(rowId);
        if (indexDirty_) {
            index_.clear();
            for (size_t i = 0; i < rowids_.size(); ++i)
                index_.insert(rowids_[i], static_cast<int>(i) + 1);
            indexDirty_ = false;
        }
        return index_.value(rowId, 0);
    }
    // Why the table behind the result would refuse the value (a text longer
    // than its field, a character its code page lacks), in the table's own
    // words.
    QString writeFault(int field, const QVariant &value) override
    {
        // Reports no fault for non-live results, for fields without an origin and when the
        // connection finds no dbf file; otherwise it maps the field to the table's by name and
        // asks the file.
        if (!live_ || field < 0 || field >= static_cast<int>(origins_.size()) || origins_[static_cast<size_t>(field)].isEmpty())
            return {};
        DbfFile *file = connection_.dbfFileOf(table_);
        if (!file)
            return {};
        const int index = findFieldDef(file->fieldDefs(), origins_[static_cast<size_t>(field)]);
        return index >= 0 ? file->writeFault(index, value) : QString();
    }
    // The table file whose records the rows are (a select over one table,
    // also when it may not be written through), and the record of a row.
    QString sourceTable() const
    {
        // Uses oneTable_, not live_, so a read-only single-table select still names its file.
        if (!oneTable_)
            return {};
        const DbfFile *file = connection_.dbfFileOf(table_);
        return file ? file->displayName() : QString();
    }
    qint64 sourceRecord(int recNo) const
    {
        if (!oneTable_ || recNo < 1 || recNo > static_cast<int>(rowids_.size()))
            return 0;
        return rowids_[static_cast<size_t>(recNo - 1)];
    }

    bool canWrite() const override { return live_; }
    bool canWriteField(int field) const override
    {
        return live_ && field >= 0 && field < static_cast<int>(origins_.size()) && !origins_[static_cast<size_t>(field)].isEmpty();
    }

    // Inserts only the columns that have an origin, binding each by its result field position; a
    // missing value binds an invalid QVariant. An empty row is then added and filled by reread, so
    // the new row shows what the table stored. The result is the new row's number.
    int append(const std::vector<QVariant> &values) override
    {
        checkLive();
        QString names, marks;
        std::vector<size_t> fields;
        for (size_t i = 0; i < origins_.size(); ++i) {
            if (origins_[i].isEmpty())
                continue;
            names += (fields.empty() ? QString() : QStringLiteral(", ")) + sql::quoteName(origins_[i]);
            marks += fields.empty() ? QStringLiteral("?") : QStringLiteral(", ?");
            fields.push_back(i);
        }
        sql::Statement st(connection_.db(), QStringLiteral("INSERT INTO ") + table_ + u'(' + names
                                               + QStringLiteral(") VALUES (") + marks + u')');
        // sqlite numbers parameters from 1.
        int k = 1;
        for (size_t i : fields)
            sql::bindValue(st.get(), k++, defs_[i], i < values.size() ? values[i] : QVariant(), false);
        st.step();
        const qint64 rowid = sqlite3_last_insert_rowid(connection_.db());
        rowids_.push_back(rowid);
        rows_.emplace_back(defs_.size());
        indexDirty_ = true;
        reread(recordCount());
        changed();
        return recordCount();
    }

    // Changes are indexed by result field. A change to a field without an origin throws before any
    // SQL runs, and a list with no changes does nothing.
    void update(int recNo, const std::vector<std::optional<QVariant>> &changes) override
    {
        checkLive();
        checkRecNo(recNo);
        QString sets;
        std::vector<size_t> fields;
        for (size_t i = 0; i < changes.size() && i < origins_.size(); ++i) {
            if (!changes[i])
                continue;
            if (origins_[i].isEmpty())
                throw DbError(QStringLiteral("Поле ") + defs_[i].name + QStringLiteral(" не может быть изменено !"));
            sets += (fields.empty() ? QString() : QStringLiteral(", ")) + sql::quoteName(origins_[i]) + QStringLiteral(" = ?");
            fields.push_back(i);
        }
        if (fields.empty())
            return;
        sql::Statement st(connection_.db(), QStringLiteral("UPDATE ") + table_ + QStringLiteral(" SET ") + sets
                                               + QStringLiteral(" WHERE rowid = ?"));
        int k = 1;
        for (size_t i : fields)
            sql::bindValue(st.get(), k++, defs_[i], *changes[i], false);
        // The rowid is bound last, after the k - 1 SET values.
        sqlite3_bind_int64(st.get(), k, rowids_[static_cast<size_t>(recNo - 1)]);
        st.step();
        // No changed row means no row with that rowid remains in the table.
        if (sqlite3_changes(connection_.db()) == 0)
            throw DbError(QStringLiteral("Запись не найдена в таблице: она удалена или изменена другим пользователем !"));
        reread(recNo);
        changed();
    }

    // Deletes by rowid, then drops the row from both parallel vectors, so every later row number
    // drops by one.
    void remove(int recNo) override
    {
        checkLive();
        checkRecNo(recNo);
        sql::Statement st(connection_.db(), QStringLiteral("DELETE FROM ") + table_ + QStringLiteral(" WHERE rowid = ?"));
        sqlite3_bind_int64(st.get(), 1, rowids_[static_cast<size_t>(recNo - 1)]);
        st.step();
        rows_.erase(rows_.begin() + (recNo - 1));
        rowids_.erase(rowids_.begin() + (recNo - 1));
        indexDirty_ = true;
        changed();
    }

    void empty() override { throw DbError(QStringLiteral("Результат запроса нельзя очистить !")); }

private:
    // Every write checks this first. A nonempty name from renumberedTable refuses the write,
    // because the held rowids would name other records.
    void checkLive() const
    {
        if (!live_)
            throw DbError(QStringLiteral("Результат запроса не может быть изменён !"));
        // The rows it holds are known by their numbers in the table: once
        // the table was packed or put back, those name other rows.
        if (const QString table = connection_.renumberedTable(); !table.isEmpty())
            throw DbError(QStringLiteral("Таблица ") + table +
                          QStringLiteral(" записана заново (сохранение слоя): результат запроса устарел, выполните "
                                         "запрос ещё раз !"));
    }
    // Throws on a bad row number, unlike value, which answers an invalid QVariant.
    void checkRecNo(int recNo) const
    {
        if (recNo < 1 || recNo > static_cast<int>(rows_.size()))
            throw DbError(QStringLiteral("Нет записи ") + QString::number(recNo) + QStringLiteral(" в результате запроса !"));
    }
    // Reads the table's fields of a result row back from the table.
    void reread(int recNo)
    {
        // Lists the origin columns in the same order as fields, so column c of the select fills
        // field fields[c].
        QString names;
        std::vector<size_t> fields;
        for (size_t i = 0; i < origins_.size(); ++i) {
            if (origins_[i].isEmpty())
                continue;
            names += (fields.empty() ? QString() : QStringLiteral(", ")) + sql::quoteName(origins_[i]);
            fields.push_back(i);
        }
        sql::Statement st(connection_.db(), QStringLiteral("SELECT ") + names + QStringLiteral(" FROM ") + table_
                                               + QStringLiteral(" WHERE rowid = ?"));
        sqlite3_bind_int64(st.get(), 1, rowids_[static_cast<size_t>(recNo - 1)]);
        // If the row is gone from the table, the held values are left as they were.
        if (!st.step())
            return;
        auto &row = rows_[static_cast<size_t>(recNo - 1)];
        int c = 0;
        for (size_t i : fields)
            row[i] = sql::columnValue(st.get(), c++, defs_[i].type);
    }

    SqlConnection &connection_;
    bool live_;
    bool oneTable_; // a select over one table: the rows are its records (rowids_)
    QString table_;
    std::vector<QString> origins_; // per field: the table's column it shows (live results)
    std::vector<std::vector<QVariant>> rows_;
    std::vector<qint64> rowids_;
    QHash<qint64, int> index_;
    bool indexDirty_ = true;
};

} // namespace

Query::Query() = default;

// close may throw, and an exception must not leave a destructor.
Query::~Query()
{
    try {
        close();
    } catch (...) {
        // Nothing to report from a destructor.
    }
}

// Closes first so a new text never stays paired with the old result.
void Query::setSql(const QStringList &lines)
{
    close();
    sql_ = lines;
}

// Splits the text into lines on '\n', the same form setSql takes.
void Query::setSqlText(const QString &text)
{
    close();
    sql_ = text.split(u'\n');
}

bool Query::live() const
{
    return result_ && result_->canWrite();
}

// The cast holds because openStorage is the only place that sets result_, and it always builds a
// ResultStorage.
QString Query::sourceTableFile() const
{
    return result_ && active() ? static_cast<const ResultStorage *>(result_.get())->sourceTable() : QString();
}

qint64 Query::sourceRecNo() const
{
    if (!result_ || !active() || recNo() < 1)
        return 0;
    return static_cast<const ResultStorage *>(result_.get())->sourceRecord(recNo());
}

QString Query::readOnlyMessage() const
{
    return QStringLiteral("Результат запроса не может быть изменён !");
}

// The connection is kept in a local until the ResultStorage is built; if translating or running
// throws, both are dropped and the members stay as they were.
TableStorage *Query::openStorage()
{
    auto connection = std::make_unique<SqlConnection>(resolveDatabase(databaseName_), selectOnly_, editDateField_);
    SqlConnection *c = connection.get();
    // A select over one table carries its records' numbers even where it
    // may not be written (requests of other programs): a found row names
    // its own record (sourceRecNo).
    const sql::TranslatedSql statement =
        sql::translate(sqlText(), [c](const QString &name) { return c->table(name); }, true);
    // A select-only connection gets the common refusal; any other connection is told the text can
    // only be executed.
    if (statement.kind != sql::StatementKind::Select) {
        if (selectOnly_)
            refuseChange();
        throw DbError(QStringLiteral("Текст запроса не является выборкой данных (Select): его можно только выполнить !"));
    }
    auto result = std::make_unique<ResultStorage>(*c, statement);
    connection_ = std::move(connection);
    result_ = std::move(result);
    return result_.get();
}

// The result goes first because it holds a reference to the connection.
void Query::closeStorage()
{
    result_.reset();
    connection_.reset();
}

// Uses a local connection that lasts only for this call and keeps no result rows.
void Query::execSql()
{
    close();
    rowsAffected_ = 0;
    SqlConnection connection(resolveDatabase(databaseName_), selectOnly_, editDateField_);
    const sql::TranslatedSql statement =
        sql::translate(sqlText(), [&connection](const QString &name) { return connection.table(name); }, false);
    if (selectOnly_ && statement.kind != sql::StatementKind::Select)
        refuseChange();
    if (statement.kind == sql::StatementKind::Other)
        throw DbError(QStringLiteral("Оператор SQL ") + statement.firstWord + QStringLiteral(" не поддерживается !"));
    // The kind check above goes by the translation; this second check asks sqlite whether the
    // prepared statement would write.
    sql::Statement st(connection.db(), statement.text);
    if (selectOnly_ && !sqlite3_stmt_readonly(st.get()))
        refuseChange();
    // Steps through every row and discards it, so the statement runs to completion.
    while (st.step()) {
    }
    // sqlite3_changes counts the rows changed by the last INSERT, UPDATE or DELETE on this
    // connection; a select reports 0.
    rowsAffected_ = statement.kind == sql::StatementKind::Select ? 0 : sqlite3_changes(connection.db());
}

} // namespace platform::db

#pragma once
// A query: SQL text (the lines of a memo) over the tables of a database
// folder or alias.
//
//   Query q;
//   q.setDatabaseName(workDir);
//   q.setSql({"Select *", "From \"parcels.dbf\"", "Where (STREET Like \"%Шевченка%\")", "ORDER BY STREET"});
//   q.open();
//
// The result of a select over one table (no joins, grouping or aggregates) is
// live: editing, appending and deleting its rows writes the table. Other
// results are read-only. A query that runs requests of other programs is set
// select-only: anything but one select statement is refused and nothing can
// be written through it.

#include "platform/db/DataSet.h"

#include <QStringList>

#include <memory>

namespace platform::db {

class SqlConnection;

class Query : public DataSet {
public:
    Query();
    ~Query() override;

    void setDatabaseName(const QString &name) { databaseName_ = name; }
    const QString &databaseName() const { return databaseName_; }

    // The SQL text as lines; changing it closes the query.
    const QStringList &sql() const { return sql_; }
    void setSql(const QStringList &lines);
    void setSqlText(const QString &text);
    QString sqlText() const { return sql_.join(u'\n'); }

    void setSelectOnly(bool on) { selectOnly_ = on; }
    bool selectOnly() const { return selectOnly_; }
    // A date field that every write of the query (its live result, its
    // statements) sets to today's date in a dBase row whose values it
    // changed ("DATEEDIT" of the layers' tables); empty: none.
    void setEditDateField(const QString &name) { editDateField_ = name; }

    // Runs a statement that gives no rows (or discards them); raises DbError.
    void execSql();
    // Rows changed by the last execSql.
    int rowsAffected() const { return rowsAffected_; }
    // Whether the open result can be edited.
    bool live() const;
    // For the result of a select over one dBase table (whether or not it
    // may be edited): the table's file, and the physical record number there
    // of the current row (its object in a layer's table is the record number
    // less one, whatever its fields hold). Empty and 0 for other results.
    QString sourceTableFile() const;
    qint64 sourceRecNo() const;

protected:
    TableStorage *openStorage() override;
    void closeStorage() override;
    QString readOnlyMessage() const override;

private:
    QString databaseName_;
    QStringList sql_;
    bool selectOnly_ = false;
    QString editDateField_;
    int rowsAffected_ = 0;
    std::unique_ptr<SqlConnection> connection_;
    std::unique_ptr<TableStorage> result_;
};

} // namespace platform::db

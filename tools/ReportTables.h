#pragma once
// The tables of a database folder as data sets of the XML report library:
// each dBase table (".dbf") and each of the system's work tables (".db") is
// a data set whose user name is the table's file name without its
// extension. A data set reads the current record of its table; it opens the
// table when a report starts with it and closes it when the report ends.

#include "platform/db/DataSet.h"
#include "xmlreports/DataSets.h"

#include <QString>

#include <memory>
#include <vector>

namespace tools {

// A report data set over a database data set the caller keeps alive, in the
// report library's list of data sets.
class TableDataSet : public xmlreports::TfrxDataSet {
public:
    TableDataSet(xmlreports::XmlReportLibrary &library, platform::db::DataSet &source, TComponent *owner = nullptr);

    platform::db::DataSet &Source() const { return source_; }

    void Initialize() override;
    void Finalize() override;
    void First() override;
    void Next() override;
    void Prior() override;
    bool Eof() const override;
    int RecordCount() const override;

    int DisplayWidth(const QString &field) const override;
    xmlreports::TfrxFieldType FieldType(const QString &field) const override;
    int FieldsCount() const override;
    void GetFieldList(QStringList &list) const override;
    bool IsBlobField(const QString &field) const override;

protected:
    // Null for a null value or a field the table has not.
    platform::Variant FieldValue(const QString &field) const override;
    QString FieldDisplayText(const QString &field) const override;
    QByteArray FieldBlobData(const QString &field) const override;

private:
    platform::db::Field *field(const QString &name) const;
    platform::db::DataSet &source_;
    // The table was opened by Initialize and is closed by Finalize.
    bool openedHere_ = false;
};

// The tables of a folder with their report data sets, alive together.
class FolderDataSets {
public:
    // Every dBase table and work table of the folder, in file-name order,
    // as data sets of the library; a ".db" file of another program is left
    // out. Nothing is opened yet.
    FolderDataSets(xmlreports::XmlReportLibrary &library, const QString &folder);
    ~FolderDataSets();
    FolderDataSets(const FolderDataSets &) = delete;
    FolderDataSets &operator=(const FolderDataSets &) = delete;

    const std::vector<std::unique_ptr<TableDataSet>> &DataSets() const { return dataSets_; }

private:
    std::vector<std::unique_ptr<platform::db::DataSet>> tables_;
    std::vector<std::unique_ptr<TableDataSet>> dataSets_;
};

} // namespace tools

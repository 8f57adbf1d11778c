/*
 * Adapts database data sets to the report library's data set interface. Each navigation call moves
 * the source and then the base class's own cursor. Field reads go through the source's fields, and
 * a data set has ended when either side has. Initialize opens the source only if it is inactive
 * and OpenDataSource is set, and records that so Finalize closes it again. FolderDataSets owns one
 * table and one data set per accepted file; its destructor drops the data sets before closing the
 * tables.
 */
#include "tools/ReportTables.h"

#include "platform/db/DbTypes.h"
#include "platform/db/Table.h"
#include "platform/db/WorkTable.h"

#include <QDir>
#include <QFileInfo>

namespace tools {

using platform::db::Field;

TableDataSet::TableDataSet(xmlreports::XmlReportLibrary &library, platform::db::DataSet &source, TComponent *owner)
    : xmlreports::TfrxDataSet(library, owner), source_(source)
{
}

void TableDataSet::Initialize()
{
    // An already active source is left open and is not marked as opened here.
    if (!source_.active() && OpenDataSource) {
        source_.open();
        openedHere_ = true;
    }
}

void TableDataSet::Finalize()
{
    // With OpenDataSource off and CloseDataSource on, a source the caller opened is still closed.
    // The flag is reset so that a later Finalize without Initialize closes only under
    // CloseDataSource.
    if (openedHere_ || CloseDataSource)
        source_.close();
    openedHere_ = false;
}

void TableDataSet::First()
{
    if (source_.active())
        source_.first();
    TfrxDataSet::First();
}

void TableDataSet::Next()
{
    if (source_.active())
        source_.next();
    TfrxDataSet::Next();
}

void TableDataSet::Prior()
{
    if (source_.active())
        source_.prior();
    TfrxDataSet::Prior();
}

bool TableDataSet::Eof() const
{
    // The range's own end (a record count) and the host's check still apply.
    const bool ended = !source_.active() || source_.eof();
    // An inactive source counts as ended, so a report over an unopened table runs through no
    // records.
    return TfrxDataSet::Eof() || ended;
}

int TableDataSet::RecordCount() const
{
    return source_.active() ? source_.recordCount() : 0;
}

Field *TableDataSet::field(const QString &name) const
{
    // Past the end of data the table stands on its last record: the last
    // group footer and the summary after the data loop show its values.
    return source_.active() ? source_.findField(name) : nullptr;
}

platform::Variant TableDataSet::FieldValue(const QString &name) const
{
    const Field *f = field(name);
    if (!f || f->isNull())
        return platform::Variant::null();
    return platform::Variant::fromQVariant(f->value());
}

QString TableDataSet::FieldDisplayText(const QString &name) const
{
    const Field *f = field(name);
    return f ? f->asString() : QString();
}

int TableDataSet::DisplayWidth(const QString &name) const
{
    // Looked up even on an inactive source; a missing field or one of size 0 gives width 10.
    const Field *f = source_.findField(name);
    return f && f->size() > 0 ? f->size() : 10;
}

xmlreports::TfrxFieldType TableDataSet::FieldType(const QString &name) const
{
    const Field *f = source_.findField(name);
    if (!f)
        return xmlreports::fftNumeric;
    // Boolean is tested before the numeric test; a field the table lacks is reported as numeric.
    if (f->dataType() == platform::db::FieldType::Boolean)
        return xmlreports::fftBoolean;
    return platform::db::isNumericType(f->dataType()) ? xmlreports::fftNumeric : xmlreports::fftString;
}

int TableDataSet::FieldsCount() const
{
    return source_.fieldCount();
}

void TableDataSet::GetFieldList(QStringList &list) const
{
    list = source_.active() ? source_.fieldNames() : QStringList();
}

bool TableDataSet::IsBlobField(const QString &name) const
{
    const Field *f = source_.findField(name);
    return f && f->isBlob();
}

QByteArray TableDataSet::FieldBlobData(const QString &name) const
{
    const Field *f = field(name);
    return f && f->isBlob() ? f->asBytes() : QByteArray();
}

FolderDataSets::FolderDataSets(xmlreports::XmlReportLibrary &library, const QString &folder)
{
    const QDir dir(folder);
    const QFileInfoList files =
        dir.entryInfoList({QStringLiteral("*.dbf"), QStringLiteral("*.db")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &file : files) {
        // A ".dbf" file is always taken; a ".db" file only if it is a work table.
        const bool work = file.suffix().compare(QLatin1String("db"), Qt::CaseInsensitive) == 0;
        if (work && !platform::db::WorkTable::isWorkTableFile(file.filePath()))
            continue;
        auto table = std::make_unique<platform::db::Table>();
        table->setDatabaseName(dir.path());
        table->setTableName(file.fileName());
        // The data set holds a reference to the table, which stays at the same heap address after
        // its unique_ptr moves into tables_.
        auto dataSet = std::make_unique<TableDataSet>(library, *table);
        dataSet->SetUserName(file.completeBaseName());
        tables_.push_back(std::move(table));
        dataSets_.push_back(std::move(dataSet));
    }
}

FolderDataSets::~FolderDataSets()
{
    // The data sets go first because each one refers to a table closed below.
    dataSets_.clear();
    for (auto &table : tables_)
        table->close();
}

} // namespace tools

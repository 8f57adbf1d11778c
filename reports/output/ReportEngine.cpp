/*
 * Implements the default report engine, which records what it is given instead of building
 * reports: the template name, the variables, the last page paper and the registered function
 * libraries. Only QueryRowCount reaches outside, running a query over a folder's tables.
 */
#include "reports/output/ReportEngine.h"

#include "platform/Paths.h"
#include "platform/db/Query.h"

namespace reports {

bool ReportEngine::LoadFromFile(const QString &fileName)
{
    // Only the file's existence is checked and the name is stored as given. A missing file leaves
    // the previous name.
    if (!platform::fileExists(fileName))
        return false;
    FileName = fileName;
    return true;
}

void ReportEngine::Clear()
{
    // Only the name is dropped; the variables, paper and function libraries stay.
    FileName.clear();
}

// The report engine comes with the report subsystem; until then there is
// nothing to show or design.
void ReportEngine::ShowReport() {}
void ReportEngine::DesignReport() {}

void ReportEngine::SetReportVariable(const QString &name, const QVariant &value)
{
    Variables[name] = value;
}

int ReportEngine::QueryRowCount(const QString &folder, const QString &table)
{
    try {
        platform::db::Query query;
        // The folder passes through resolvePath before it becomes the database name, and the table
        // name is wrapped in double quotes in the SQL.
        query.setDatabaseName(platform::resolvePath(folder));
        query.setSqlText(QStringLiteral("Select * From \"") + table + QStringLiteral("\""));
        query.open();
        return query.recordCount();
    } catch (const platform::db::DbError &) {
        return 0;
    }
}

void ReportEngine::SetQueryTable(const QString &, const QString &) {}

void ReportEngine::SetPagesPaper(const platform::DeviceMode &paper)
{
    // A later call replaces the earlier paper.
    PagesPaper = paper;
}

void ReportEngine::RegisterFunctionLibrary(const QString &className)
{
    // The check is case-sensitive, so names that differ only in case are both kept.
    if (!FunctionLibraries.contains(className))
        FunctionLibraries.append(className);
}

} // namespace reports

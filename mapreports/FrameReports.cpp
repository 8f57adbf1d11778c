#include "mapreports/FrameReports.h"

#include "mapreports/CoordinateList.h"
#include "platform/Paths.h"
#include "reports/model/Components.h"
#include "reports/model/ReportLibrary.h"

namespace reports {

FrameReportEngine::FrameReportEngine(ReportLibrary &library) : report_(library)
{
    frQuerySQL_.Name = QStringLiteral("frQuerySQL");
    frQuerySQL_.SetDataSet(&query_);
    // The query is open only while a report reads it: an open query holds
    // its table, and the coordinate list replaces "points.db" on every run.
    frQuerySQL_.CloseDataSource = true;
    report_.Components.push_back(&frQuerySQL_);
    // The frame's query and its data source, as the designer's lists and
    // wizards find data sets: among the components of the frame window.
    Component *frame = library.Components.AddContainer(QStringLiteral("Start"));
    frame->Add(QStringLiteral("QuerySQL"))->DataSet = &query_;
    frame->Add(QStringLiteral("frQuerySQL"))->ReportDataset = &frQuerySQL_;
    // The frame holds the report: its components are the report's own, named
    // plainly as the templates name them ("frQuerySQL", not
    // "Start.frQuerySQL"), in the designer's lists as in the build.
    report_.Owner = frame;
}

FrameReportEngine::~FrameReportEngine()
{
    report_.Owner = nullptr;
    report_.Library().Components.RemoveContainer(QStringLiteral("Start"));
}

bool FrameReportEngine::LoadFromFile(const QString &fileName)
{
    const QString path = platform::resolvePath(fileName);
    if (!platform::fileExists(path))
        return false;
    // A file not read keeps the report and its name as they were (the
    // report says why).
    if (!report_.LoadFromFile(path))
        return false;
    FileName = fileName;
    return true;
}

void FrameReportEngine::Clear()
{
    FileName.clear();
    report_.Clear();
}

void FrameReportEngine::ShowReport()
{
    report_.ShowReport();
}

void FrameReportEngine::DesignReport()
{
    // The coordinate list writes its work table before each run; until the
    // first, an empty one gives the query its fields.
    if (!queryTable_.isEmpty() && !platform::fileExists(queryTable_)) {
        try {
            WriteCoordinateTable(platform::resolvePath(queryTable_), {});
        } catch (const std::exception &) {
            // A folder that cannot be written lists no fields of the query.
        }
    }
    report_.DesignReport();
}

void FrameReportEngine::SetReportVariable(const QString &name, const QVariant &value)
{
    ReportEngine::SetReportVariable(name, value);
    report_.Library().ReportVariables.SetVariable(name, Variant::fromQVariant(value));
}

void FrameReportEngine::SetQueryTable(const QString &folder, const QString &table)
{
    query_.close();
    query_.setDatabaseName(platform::resolvePath(folder));
    query_.setSqlText(QStringLiteral("Select * From \"") + table + QStringLiteral("\""));
    queryTable_ = platform::joinPath(folder, table);
}

void FrameReportEngine::SetPagesPaper(const platform::DeviceMode &paper)
{
    ReportEngine::SetPagesPaper(paper);
    // A page holds a user size as it lies.
    const int orientation = paper.orientation == 2 ? 1 : 0;
    const bool user = paper.paperSize == 256;
    const int width = user ? (orientation == 1 ? paper.paperLength : paper.paperWidth) : 0;
    const int height = user ? (orientation == 1 ? paper.paperWidth : paper.paperLength) : 0;
    for (const auto &page : report_.Pages)
        if (page->PageType != 1)
            page->ChangePaper(paper.paperSize, width, height, page->pgBin, orientation);
}

int FrameReportEngine::QueryRowCount(const QString &folder, const QString &table)
{
    SetQueryTable(folder, table);
    query_.open();
    const int rows = query_.recordCount();
    // The report that follows opens it again (its data set opens its source).
    query_.close();
    return rows;
}

} // namespace reports

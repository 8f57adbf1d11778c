#pragma once
// The report components of the frame as the frame, the map window and the
// host hooks reach them. The banded report engine is not in the program yet:
// the default engine keeps the template name and the variables it is given and
// shows, prints and designs nothing; the engine of this library will take its
// place. The program's services hold the one in use; tests give one that
// records.

#include "platform/Printing.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <map>
#include <optional>

namespace reports {

class ReportEngine {
public:
    virtual ~ReportEngine() = default;
    // Loads a ".frf" template into the one report; false when the file does
    // not exist or was not read, and nothing changes then. The name is kept.
    virtual bool LoadFromFile(const QString &fileName);
    // Empties the report (a new template).
    virtual void Clear();
    // Builds the report and shows it in the report window.
    virtual void ShowReport();
    // Opens the report designer on the loaded template.
    virtual void DesignReport();
    // Sets a variable that templates read.
    virtual void SetReportVariable(const QString &name, const QVariant &value);
    // Runs "Select * From "<table>"" over the tables of a folder and gives
    // the number of rows (0 when the query cannot run).
    virtual int QueryRowCount(const QString &folder, const QString &table);
    // Names the table the frame's query reads ("Select * From "<table>""
    // over the tables of a folder) without running it: the designer lists
    // its fields before any report has read it.
    virtual void SetQueryTable(const QString &folder, const QString &table);
    // Registers a function library class once (a second registration of the
    // same name adds nothing).
    virtual void RegisterFunctionLibrary(const QString &className);
    // Every report page of the loaded template takes the paper and
    // orientation a printer set-up chose (its code; a user size, 256, by
    // its width and length as it stands upright), as the preview's page
    // set-up gives them; the next report is built on them.
    virtual void SetPagesPaper(const platform::DeviceMode &paper);

    QString FileName;
    // The paper given last (none before).
    std::optional<platform::DeviceMode> PagesPaper;
    std::map<QString, QVariant> Variables;
    QStringList FunctionLibraries;
};

} // namespace reports

// The map editor's entry point: the application, the frame and the map window.

#include "app/Application.h"
#include "app/FStart.h"
#include "app/FTolvane.h"
#include "app/ProgramServices.h"
#include "dialogs/FFind.h"
#include "reportdesigner/DesignerUnit.h"
#include "reports/build/FunctionLibraries.h"
#include "reports/model/ReportLibrary.h"
#include "reports/ui/PreviewForm.h"
#include "reports/export/XlsxWorkbook.h"
#include "reports/ui/ExportForms.h"
#include "reports/ui/ReportDialogForms.h"
#include "xmlreports/XmlReportLibrary.h"
#include "xmlreports/ui/Startup.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        std::fprintf(stderr, "tolvane: no display is available (DISPLAY is not set); "
                             "the map editor needs a graphical session.\n");
        return 2;
    }
    app::Application app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tolvane"));
    // The program's services for the run: the program's report context (its
    // registries, printer and hooks), Qt's dialogs answer, the print system
    // prints, the frame's report engine, the style libraries, the map
    // printer and dialogs, the formats of the interface's language, the
    // message that reports a failing handler of the event loop.
    app::ProgramServices services(app::ProgramServices::Mode::Run);
    reports::ReportLibrary &reportLibrary = services.reportLibrary();
    // The report windows' settings root takes the name as it is now.
    app::startReportSettings(reportLibrary);
    // Designing a template and editing a prepared page open the designer.
    reportdesigner::InitDesignerUnit(reportLibrary);
    // The report library's windows (progress, password, formats, input) and
    // its own function libraries.
    reports::QtReportDialogs reportWindows;
    reportLibrary.Dialogs.install(&reportWindows);
    // Built reports open in the preview window.
    reports::QtPreviewWindows previews;
    reportLibrary.Previews.install(&previews);
    reports::QtPageSetupDialog pageSetup;
    reportLibrary.PageSetup.install(&pageSetup);
    reports::QtExportDialogs exportWindows;
    reportLibrary.Exports.install(&exportWindows);
    reports::QtExcelExportDialogs excelWindows;
    reportLibrary.ExcelExports.install(&excelWindows);
    // The spreadsheet export writes its workbooks through the program's own
    // spreadsheet server.
    reports::XlsxServers spreadsheets;
    reportLibrary.Spreadsheets.install(&spreadsheets);
    reports::RegisterStandardFunctionLibraries(reportLibrary);
    // The platform's own buttons and dialogs in the interface's language.
    app::loadPlatformTranslations(app::interfaceLanguage());
    // The script engine and the XML report library start after the report
    // designer's unit and before the frame: the frame's export component
    // enters the library's export-filter registry. The script engine's
    // modules and grammars go into the program's script library, which the
    // XML report library was made on (xmlreports/ui/Startup.h gives the
    // order).
    xmlreports::XmlReportLibrary &xmlReportLibrary = services.xmlReportLibrary();
    xmlreports::ui::StartReportLibraries(xmlReportLibrary);
    // The frame first: it becomes the main window; then the one map window.
    auto *frame = new TStart(services);
    frame->setAttribute(Qt::WA_DeleteOnClose);
    // Closing the frame ends the program, even while a window of its own (the
    // welcome window) is still open.
    QObject::connect(frame, &QObject::destroyed, &app, &QApplication::quit);
    TTolvane *mapWindow = frame->EnsureMapWindow();
    // Search requests of the user's other programs reach the search window.
    if (!FindTolvane(mapWindow->MapHost())->StartRequestServer())
        std::fprintf(stderr, "tolvane: another map editor of this user receives the search requests.\n");
    frame->showMaximized();
    // Ask for the focus: the map window opens the last project when it is
    // first activated, and without a window manager nobody else gives it.
    frame->activateWindow();
    const int code = QApplication::exec();
    xmlreports::ui::StopReportLibraries(xmlReportLibrary);
    return code;
}

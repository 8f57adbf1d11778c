#include "app/ProgramServices.h"

#include "app/Application.h"
#include "mapreports/FrameReports.h"
#include "mapreports/MapReportFunctions.h"
#include "platform/ErrorReport.h"
#include "platform/FormatSettings.h"
#include "platform/Service.h"
#include "platform/ui/QtPrinterBackend.h"
#include "platform/ui/QtUserAnswers.h"
#include "reports/addins/RichView.h"
#include "reports/addins/ShapeView.h"
#include "reports/export/ExcelExport.h"
#include "reports/export/RtfExport.h"
#include "reports/export/TextExport.h"
#include "reports/model/ReportLibrary.h"
#include "reports/ui/BarcodeForm.h"
#include "reports/ui/RichEditForm.h"
#include "script/ScriptLibrary.h"
#include "xmlreports/XmlReportLibrary.h"

#include <QUrl>

namespace app {

// The platform's stand-ins of the run, installed while the bundle lives.
struct ProgramServices::Platform {
    // Questions reach the user through Qt's dialogs.
    platform::QtUserAnswers asking;
    platform::ScopedService<platform::UserAnswers> answers{asking};
    // Errors of handlers the event loop calls reach the user the same way.
    ErrorMessages errorMessages;
    platform::ScopedService<platform::ErrorReport> errors{errorMessages};
    // The printers of the print system, for the reports.
    platform::QtPrinterBackend printers;
    platform::ScopedService<platform::PrinterBackend> printing{printers};
    // Month and day names of dates written as text, in the interface's
    // language.
    platform::ScopedService<platform::FormatSettings> formats{
        interfaceLanguage() == u"uk" ? platform::FormatSettings::ukrainian() : platform::FormatSettings::russian()};
};

ProgramServices::ProgramServices(Mode mode)
    : scriptLibrary_(std::make_unique<script::ScriptLibrary>()),
      reportLibrary_(std::make_unique<reports::ReportLibrary>()),
      xmlReportLibrary_(std::make_unique<xmlreports::XmlReportLibrary>(*scriptLibrary_))
{
    if (mode == Mode::Run) {
        platform_ = std::make_unique<Platform>();
        // The frame's report, its query and the variables templates read.
        engine_ = std::make_unique<reports::FrameReportEngine>(*reportLibrary_);
    } else {
        engine_ = std::make_unique<reports::ReportEngine>();
    }
    Reports = engine_.get();
    Printer = &printer_;
    Dialogs = &dialogs_;
}

ProgramServices::~ProgramServices() = default;

bool ProgramServices::openUrl(const QUrl &url) const
{
    return OpenUrl ? OpenUrl(url) : platform::openUrl(url);
}

void ProgramServices::RegisterReportAddIns()
{
    reportEngine().RegisterFunctionLibrary(QStringLiteral("TfrVykLib"));
    if (addInsRegistered_)
        return;
    addInsRegistered_ = true;
    // The map's functions come third, after the standard and database ones.
    reports::ReportLibrary &library = *reportLibrary_;
    reports::RegisterMapFunctionLibrary(library);
    // frBarCodeObject1: the report designer offers the barcode object.
    reports::RegisterBarCodeObject(library);
    // The report objects that come as add-ins, with their editors.
    reports::RegisterRichAddIn(library);
    // frShapeObject1: the designer offers the shape object.
    reports::RegisterShapeAddIn(library);
    frTextExport1 = std::make_unique<reports::TfrTextExport>(library);
    frRTFExport1 = std::make_unique<reports::TfrRTFExport>(library);
    frOLEExcelExport1 = std::make_unique<reports::TfrOLEExcelExport>(library);
    reports::InstallRichEditForm(library);
}

} // namespace app

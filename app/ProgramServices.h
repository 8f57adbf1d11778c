#pragma once
// The program's services: one bundle that main makes before the frame and
// keeps for the run; the frame hands it to the map window. It owns what the
// windows reach that is no window: the frame's report engine, the map
// printer, the dialogs of the map window's commands, the style libraries,
// the report add-ins and export filters, the opener of addresses, and the
// contexts of the script engine and of the two report libraries.
// For the run it also installs the platform's stand-ins as the process-wide
// services they are (platform::Service): Qt's dialogs answer the questions,
// the print system's printers print, dates are written in the interface's
// language.
//
// A test makes a bundle of its own (the libraries' defaults, nothing of the
// platform installed) and puts its fakes into the members it needs.

#include "app/MapPrinter.h"
#include "dialogs/DialogSeams.h"
#include "mapengine/StyleRenderers.h"
#include "platform/ui/UrlOpener.h"
#include "reports/output/ReportEngine.h"

#include <QString>

#include <memory>

class QUrl;

namespace script {
class ScriptLibrary;
}

namespace xmlreports {
class XmlReportLibrary;
}

namespace reports {
class ReportLibrary;
class TfrTextExport;
class TfrRTFExport;
class TfrOLEExcelExport;
}

namespace app {

class ProgramServices {
public:
    enum class Mode {
        // The libraries' own defaults: a report engine that keeps what it is
        // given, the platform's printer, the dialogs; nothing installed.
        Defaults,
        // The run's: the frame's report engine, and the platform's stand-ins
        // installed for the run.
        Run,
    };
    explicit ProgramServices(Mode mode = Mode::Defaults);
    ~ProgramServices();
    ProgramServices(const ProgramServices &) = delete;
    ProgramServices &operator=(const ProgramServices &) = delete;

    // The program's report context: every report of the program works in
    // it (its registries, printer, windows and the build state).
    reports::ReportLibrary &reportLibrary() const { return *reportLibrary_; }
    // The program's script library: the languages, binding modules and
    // messages of every script of the program (the XML report library's
    // reports among them). Empty until the start of the XML report library
    // fills it (xmlreports::ui::StartReportLibraries).
    script::ScriptLibrary &scriptLibrary() const { return *scriptLibrary_; }
    // The program's XML report library, made on the program's script
    // library: its reports, data sets and export filters (the frame's RTF
    // export) work in it; main starts it before the frame and stops it at
    // the end.
    xmlreports::XmlReportLibrary &xmlReportLibrary() const { return *xmlReportLibrary_; }

    // ---- in use (each the bundle's own until a test puts another in) ----
    reports::ReportEngine *Reports = nullptr;
    MapPrinter *Printer = nullptr;
    dialogs::DialogSeams *Dialogs = nullptr;
    // Opens addresses and files (the about window's links, the attribute
    // panel's attached files); empty: the system's handler.
    platform::UrlOpener OpenUrl;

    // The fill, point and line libraries: the frame loads them from the
    // program folder and makes them the map's style services while it lives.
    mapengine::StyleServices Styles;

    reports::ReportEngine &reportEngine() const { return *Reports; }
    MapPrinter &mapPrinter() const { return *Printer; }
    dialogs::DialogSeams &dialogSeams() const { return *Dialogs; }
    // Through OpenUrl, or the system's handler; false when none could start.
    bool openUrl(const QUrl &url) const;

    // The frame's report functions: the map's function library after the
    // standard and database ones, the barcode, rich-text and shape objects
    // with their editors, and the text, RTF and spreadsheet exports. Done
    // once; the export filters stay registered while the bundle lives.
    void RegisterReportAddIns();

private:
    struct Platform;
    std::unique_ptr<Platform> platform_;
    // Made before and ended after everything that runs scripts, the XML
    // report library among them.
    std::unique_ptr<script::ScriptLibrary> scriptLibrary_;
    // Made first and ended last: the engine's report and the export filters
    // work in it.
    std::unique_ptr<reports::ReportLibrary> reportLibrary_;
    // Made before the frame's export component and ended after it.
    std::unique_ptr<xmlreports::XmlReportLibrary> xmlReportLibrary_;
    std::unique_ptr<reports::ReportEngine> engine_;
    MapPrinter printer_;
    dialogs::DialogSeams dialogs_;
    bool addInsRegistered_ = false;
    std::unique_ptr<reports::TfrTextExport> frTextExport1;
    std::unique_ptr<reports::TfrRTFExport> frRTFExport1;
    std::unique_ptr<reports::TfrOLEExcelExport> frOLEExcelExport1;
};

} // namespace app

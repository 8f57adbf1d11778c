#pragma once
// The report library's run-long objects (TfrGlobals): its texts, scratch
// pictures, the one parser and script interpreter every report shares, the
// report variables and the script constants; the library-wide build state
// (one build runs at a time); the registries of components, add-in objects,
// export filters and function libraries; the report printer; and the hooks
// the program installs (password prompt, shell, aggregates, editors).
//
// One library is the context of one report engine: the program's services
// bundle owns the program's, and each test makes its own. Nothing reaches it
// but through what was handed it: a report keeps the one it was made with,
// and its pages, objects, prepared pages and runtime bands reach it through
// the report; the windows of reports/ui take the report or view they show.
//
// The progress window comes with the report dialogs; the hidden window of the
// dialog controls is reports/ui's (reportDialogForm).

#include "reports/model/Components.h"
#include "reports/model/Extensions.h"
#include "reports/language/ExpressionParser.h"
#include "reports/model/ReportObjects.h"
#include "reports/model/ReportScript.h"
#include "reports/model/ReportStreams.h"
#include "reports/language/ReportVariables.h"

#include <QImage>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

namespace platform::gdi {
class Bitmap;
class TextMeasuring;
}
namespace platform::richtext {
class RichDocument;
}

namespace reports {

// A part of the library whose type a later stage defines (the preview's zoom
// memory, the rich-text work document): made by that stage on first use and
// freed with the library, which needs only its name.
template <class T>
class LibraryPart {
public:
    T &get()
    {
        if (!part_)
            part_ = Owned(new T(), [](T *p) { delete p; });
        return *part_;
    }

private:
    using Owned = std::unique_ptr<T, void (*)(T *)>;
    Owned part_{nullptr, nullptr};
};

// A service of the library: the instance the program or a test installed,
// else the library's default (made on first use).
template <class T>
class LibraryService {
public:
    T &get() { return installed_ ? *installed_ : default_.get(); }
    // Installs an instance the caller keeps alive while the library uses it
    // (null: the default again); returns the one it replaces.
    T *install(T *instance)
    {
        T *previous = installed_;
        installed_ = instance;
        return previous;
    }

private:
    T *installed_ = nullptr;
    LibraryPart<T> default_;
};

// Installs a service of the library while it lives; the one it replaced comes
// back when it ends (tests: a service for one test or one case).
template <class T>
class ScopedLibraryService {
public:
    ScopedLibraryService(LibraryService<T> &service, std::type_identity_t<T> &instance)
        : service_(service), previous_(service.install(&instance))
    {
    }
    ~ScopedLibraryService() { service_.install(previous_); }
    ScopedLibraryService(const ScopedLibraryService &) = delete;
    ScopedLibraryService &operator=(const ScopedLibraryService &) = delete;

private:
    LibraryService<T> &service_;
    T *previous_;
};

using platform::gdi::TextMeasuring;
class ReportDialogs;
class PreviewWindows;
class PageSetupDialog;
class ContextHelp;
class ExportDialogs;
class ExcelExportDialogs;
class SpreadsheetServers;
struct PrinterGlobals;
namespace preview {
struct ZoomMemory;
}
class BarCodeView;
class MapPictureServices;

// The report object model, defined with the report's objects.
class Report;
class Page;
class Band;

struct BuildState {
    // 0 while a template is designed or loaded, 1 while a report is built,
    // previewed, printed or exported.
    quint8 DocumentMode = 0;
    // On during the first pass of a two-pass build.
    quint8 MeasuringPass = 0;
    Report *CurrentReport = nullptr;
    Report *MasterReport = nullptr;
    Page *CurrentPage = nullptr;
    Band *CurrentBand = nullptr;
    View *CurrentView = nullptr;
    int PageNo = 0;
    // The value last computed for a bracketed expression ("VALUE"), and the
    // display format it was shown in (its code and text).
    Variant CurrentValue;
    int CurrentFormat = 0;
    QString CurrentFormatText;
    // The name whose text is being evaluated as an expression.
    QString ResolvingName;
    // The build error.
    bool ClassErrorFlag = false;
    QString ClassErrorText;
    ReportDesigner *CurrentDesigner = nullptr;
    // The page the designer shows, while it is open.
    Page *DesignerPage = nullptr;
    // The registered designer window class; empty until the designer registers.
    DesignerFactory DesignerFormClass;
    // What scripts of the report being built may change.
    ScriptHost *CurrentScriptHost = nullptr;
    // The page engine's shared state: the data band whose aggregates are
    // being registered, whether the next page continues the current prepared
    // page, where the previous page stopped, whether its page footer was
    // already printed, and whether a dialog page was cancelled.
    Band *CurrentDataBand = nullptr;
    bool RegisteringAggregates = false;
    // While a total takes a record: a field without a value reads as none,
    // not as 0 or an empty text (MIN and MAX pass it over).
    bool KeepingNulls = false;
    bool AppendToPrevPage = false;
    int SavedCurY = 0;
    int SavedCurBottomY = 0;
    bool FooterAtEnd = false;
    bool StopBuild = false;
};

class ReportLibrary {
public:
    ReportLibrary();
    ~ReportLibrary();
    ReportLibrary(const ReportLibrary &) = delete;
    ReportLibrary &operator=(const ReportLibrary &) = delete;

    // The default character set of report fonts (text 55337).
    int Charset = 204;
    // The names of band types 0 to 21 and "Нет" for 22 (texts 55077 to 55099).
    QStringList BandNames;
    // The display patterns of Booleans, dates and times (kinds 0 to 3).
    QStringList BooleanFormats;
    QStringList DateFormats;
    QStringList TimeFormats;
    // Compile errors of object scripts, stream reading.
    QStringList Scratch;
    // 8 x 8: white where x + y is even, silver where it is odd (the pattern
    // band objects are drawn with).
    QImage Checkerboard;
    // 8 x 8, for its canvas: text is measured on it.
    std::unique_ptr<platform::gdi::Bitmap> MeasureBitmap;

    Parser ReportParser;
    ReportScriptInterpreter ReportInterpreter;
    // Both sorted; report variables are looked up before constants.
    Variables ReportVariables;
    Variables ScriptConstants;
    Compressor ReportCompressor;

    BuildState State;
    // The next running number of a new report object.
    int ObjectCounter = 0;
    // The version byte of the stream being read or written.
    StreamContext Stream;

    // The dataset containers (forms, modules) the dictionary finds names in.
    ComponentRegistry Components;
    // The designer's property editors; empty while no designer is loaded.
    EditorHooks Editors;
    // The designer's script editor for a page script: the designer window
    // and a control whose Script holds the text, edited in place (the
    // designer installs it; empty while none is open).
    std::function<void(ReportDesigner *designer, Control &script)> ScriptEditor;
    // Band titles are drawn in the designer (its setting "BandTitles").
    bool ShowBandTitles = true;
    // The wizards the designer offers (at most 64): caption (a text or a
    // text id), picture name and what it does.
    struct DesignerWizard {
        QString Caption;
        QString Picture;
        std::function<void()> Run;
    };
    std::vector<DesignerWizard> DesignerWizards;
    // Appends a wizard; false when the list is full.
    bool AddDesignerWizard(const QString &caption, const QString &picture, const std::function<void()> &run);
    // The registered add-in objects, export filters and function libraries,
    // and the functions those libraries describe.
    std::vector<AddInObjectInfo> AddIns;
    std::vector<ExportFilterInfo> ExportFilters;
    std::vector<std::unique_ptr<FunctionLibrary>> FunctionLibraries;
    std::vector<FunctionDesc> FunctionCatalogue;
    // The report printer and its default paper (made on first use).
    LibraryPart<PrinterGlobals> Printer;
    // The preview's last zoom.
    LibraryPart<preview::ZoomMemory> LastZoom;
    // The rich-text objects' shared work document and their editor window
    // (reports/ui installs it).
    LibraryPart<platform::richtext::RichDocument> RichWork;
    std::function<bool(platform::richtext::RichDocument &text)> RichEditor;
    // The barcode objects' editor window (reports/ui installs it).
    std::function<void(BarCodeView &)> BarcodeEditor;
    // The settings key the report windows keep their places under.
    QString SettingsRoot = QStringLiteral("Software\\ZeraDuvozo");
    // How a protected template asks for its password (empty: the report
    // dialogs' prompt).
    std::function<std::optional<QString>()> AskPassword;
    // Where hyperlinks of prepared pages are opened (empty: the desktop's).
    std::function<bool(const QString &target)> OpenShell;
    // The aggregate and field-is-null functions of the build (empty: the
    // library's own).
    std::function<void(int kind, const QString &p1, const QString &p2, const QString &p3, Variant &result)>
        Aggregate;
    std::function<bool(const QString &reference)> IsNullField;
    // The map window the map's report functions draw with (none: no map).
    MapPictureServices *MapPictures = nullptr;

    // The library's windows and outside servers, each with a default that
    // shows nothing: the small dialogs (progress, password, formats, input),
    // the preview window, the page set-up dialog, context help, the export
    // dialogs, the spreadsheet servers; and how text objects measure text.
    LibraryService<ReportDialogs> Dialogs;
    LibraryService<PreviewWindows> Previews;
    LibraryService<PageSetupDialog> PageSetup;
    LibraryService<ContextHelp> Help;
    LibraryService<ExportDialogs> Exports;
    LibraryService<ExcelExportDialogs> ExcelExports;
    LibraryService<SpreadsheetServers> Spreadsheets;
    LibraryService<TextMeasuring> Measuring;
};


} // namespace reports

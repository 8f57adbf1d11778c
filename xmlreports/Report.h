#pragma once
// The report: the root of a template. It owns the pages (its children), the
// settings, the report's list of data sets, its variables and styles, a
// script of the script engine with the report's script text, the cache of
// compiled expressions, and the engine with its prepared pages. It reads and
// writes the ".fr3" form (the password kept as each byte less 10), builds
// the prepared pages after setting up its script, and evaluates the
// expressions of its objects: a name is looked up as a data set's field, a
// system variable, the host's value, a report variable or a script global,
// anything else is compiled once into the expression cache.
//
// Errors of loading and building are gathered in the error list (sorted,
// each once) and reported by the silent mode: a message box, nothing, or a
// ReportException.
//
// The report makes its own engine and prepared pages (others can be
// attached in their place). It works in the report library it was made in
// (XmlReportLibrary): its texts, lists and registries, and the seams there:
// the preview, progress and password windows (ReportWindows, installed by
// the widgets layer), the printer the prepared pages print on.

#include "platform/Variant.h"
#include "xmlreports/Component.h"
#include "xmlreports/DataSets.h"
#include "xmlreports/Engine.h"
#include "xmlreports/ExpressionCache.h"
#include "xmlreports/Options.h"
#include "xmlreports/ReportPreview.h"
#include "xmlreports/XmlReportLibrary.h"

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>

class QTimer;

namespace script {
class TfsScript;
class TfsCustomVariable;
}

namespace xmlreports {

using platform::Variant;
using platform::classlib::TStringList;

class TfrxCustomExportFilter;
class TfrxReport;

// A progress window: a message, a bar and a cancel button.
class ProgressWindow {
public:
    virtual ~ProgressWindow() = default;
    virtual void Execute(int maximum, const QString &message, bool showBar, bool showCancel) = 0;
    virtual void SetMessage(const QString &text) = 0;
    virtual void SetPosition(int value) = 0;
    // Whether the user pressed cancel.
    virtual bool Terminated() const = 0;
};

// The windows a report opens; the widgets layer installs them in the report
// library (XmlReportLibrary::Windows), and without them a report shows
// nothing and asks nothing.
class ReportWindows {
public:
    virtual ~ReportWindows() = default;
    virtual std::unique_ptr<ProgressWindow> MakeProgress() = 0;
    // Shows the report's prepared pages (a preview window).
    virtual void ShowPreview(TfrxReport &report) = 0;
    // Lets pending window events run.
    virtual void ProcessMessages() = 0;
    // The print dialog over the choice: false when it was not confirmed.
    // Where the windows offer no dialog the pages print as chosen.
    virtual bool ShowPrintDialog(TfrxReport & /*report*/, PrintChoice & /*choice*/) { return true; }
};

class TfrxReport : public TfrxComponent {
    TOLVANE_CLASSINFO
public:
    explicit TfrxReport(XmlReportLibrary &library, TComponent *owner = nullptr);
    ~TfrxReport() override;
    bool IsReport() const override { return true; }

    // Published.
    QString Version() const { return QStringLiteral("3.20"); }
    void SetVersion(const QString &) {}
    TfrxDataSet *DataSet() const { return dataSet_.DataSet(); }
    void SetDataSet(TfrxDataSet *dataSet);
    QString DataSetName() const;
    void SetDataSetName(const QString &name);
    bool DotMatrixReport = false;
    TfrxEngineOptions *EngineOptions() const { return engineOptions_.get(); }
    void SetEngineOptions(TfrxEngineOptions *o) { engineOptions_->Assign(o); }
    QString IniFile = QStringLiteral("\\Software\\Zizo Rozoriz");
    bool OldStyleProgress = false;
    TfrxPreviewOptions *PreviewOptions() const { return previewOptions_.get(); }
    void SetPreviewOptions(TfrxPreviewOptions *o) { previewOptions_->Assign(o); }
    TfrxPrintOptions *PrintOptions() const { return printOptions_.get(); }
    void SetPrintOptions(TfrxPrintOptions *o) { printOptions_->Assign(o); }
    TfrxReportOptions *ReportOptions() const { return reportOptions_.get(); }
    void SetReportOptions(TfrxReportOptions *o) { reportOptions_->Assign(o); }
    QString ScriptLanguage = QStringLiteral("PascalScript");
    TStringList *ScriptText() const { return scriptText_.get(); }
    void SetScriptText(TStringList *list) { scriptText_->Assign(list); }
    bool ShowProgress = true;
    bool StoreInDFM = true;
    // Names of script procedures.
    QString OnRunDialogs, OnStartReport, OnStopReport;

    // The host's events (not in templates).
    std::function<void(TfrxComponent *object)> OnBeforePrint, OnAfterPrint;
    std::function<void(TfrxReport *report)> OnBeginDoc, OnEndDoc;
    std::function<void(const QString &name, Variant &value)> OnGetValue;
    std::function<void(TfrxReport *report, int kind, int value)> OnProgressStart, OnProgress, OnProgressStop;
    std::function<void(TfrxComponent *object, int button, int shift, bool &modified)> OnClickObject;
    std::function<void(TfrxComponent *view)> OnMouseOverObject;
    // Around printing the prepared pages (the second also after a failure).
    std::function<void(TfrxReport *report)> OnPrintReport, OnAfterPrintReport;
    // The preview showing the prepared pages; the preview sets and clears it.
    ReportPreview *Preview = nullptr;
    // Builds a report page's content instead of the engine's data loops.
    std::function<void(TfrxComponent *page)> OnManualBuild;

    // Run-time parts.
    TfrxReportDataSets &DataSets() { return dataSets_; }
    TfrxVariables &Variables() { return variables_; }
    TfrxStyles &Styles() { return styles_; }
    script::TfsScript &Script() { return *script_; }
    TfrxExpressionCache &ExpressionCache() { return *cache_; }
    // The engine and its prepared pages, linked both ways; the report owns
    // them. Without them (both none) a build runs the script only.
    void AttachEngine(std::unique_ptr<TfrxCustomEngine> engine, std::unique_ptr<TfrxCustomPreviewPages> pages);
    TfrxCustomEngine *Engine() const { return engine_.get(); }
    TfrxCustomPreviewPages *PreviewPages() const { return previewPages_.get(); }
    // The object being processed (its name prefixes expression errors).
    QString CurObject;
    const QString &FileName() const { return fileName_; }

    TfrxComponent *Pages(int index) const { return Objects()[static_cast<size_t>(index)]; }
    int PageCount() const { return static_cast<int>(Objects().size()); }
    // The data set of the report's list of that user name (ASCII case ignored).
    TfrxDataSet *GetDataset(QStringView userName) const;

    // Template files and streams.
    void Clear() override;
    void LoadFromStream(TStream &stream) override;
    void SaveToStream(TStream &stream, bool saveChildren = true, bool saveDefaults = false) override;
    // Whether the file was there; a missing file raises only when asked.
    bool LoadFromFile(const QString &fileName, bool exceptionIfNotFound = false);
    // The last load found a password and was not given it: the report was
    // cleared.
    bool PasswordRefused() const { return passwordRefused_; }
    // The references the last load refused, until the report is cleared or
    // loaded again: a build of the report says so as long as the property
    // is still unset.
    struct RefusedReference {
        QString object;
        QString property;
        QString error;
    };
    const std::vector<RefusedReference> &RefusedReferences() const { return refusedReferences_; }
    void ReferenceRefused(const QString &object, const QString &property, const QString &error) override;
    void SaveToFile(const QString &fileName);

    // Running.
    bool BuildReport(bool clearLastReport = true);
    void ShowReport(bool clearLastReport = true);
    void ShowBuiltReport();
    // Prints the prepared pages; false when nothing was printed.
    bool Print();
    // Hands the prepared pages to the export filter.
    bool Export(TfrxCustomExportFilter *filter);
    bool Terminated() const { return terminated_; }
    void SetTerminated(bool on);
    // Whether a run is to stop, asked for every record: at most every 50 ms
    // the windows' pending events run first (the preview's cancel) and the
    // progress window's cancel is taken.
    bool StopRequested();
    // A load from a stream stops as a run does: it raises (the report left
    // empty) once a stop is asked for.
    void PollLoading() override;
    // Whether the engine is running this report; its objects may then be
    // neither freed nor loaded anew.
    bool Building() const;
    // Makes the printer PrintOptions names current when the list has it.
    void SelectConfiguredPrinter();

    // Expressions.
    bool LookupValue(const QString &name, Variant &value);
    Variant Calc(const QString &expression, script::TfsScript *script = nullptr);
    // A condition (IIF's, a highlight's) taken as the report's language
    // takes one: 1 is true in Pascal, a text that is not empty in JScript.
    bool CalcCondition(const QString &expression, script::TfsScript *script = nullptr);
    bool SetUpScript();
    void SetScriptValue(const Variant &value);
    // The error list's addition: sorted, each line once.
    void AddError(const QString &line);

    // Script event procedures.
    void RunScriptHandler(TfrxComponent *object, const QString &procedure, bool forced = false);
    Variant RunScriptHandlerWithParams(const QString &procedure, Variant &params, bool forced = false);
    // A click on a view of the preview: its preview-click procedure, then
    // OnClickObject; either may say the page changed.
    void HandlePreviewClick(TfrxComponent *view, int button, int shift, bool &modified);
    // The host's OnBeforePrint (OnAfterPrint), then the object's own
    // procedure of that name (views, bands and pages have one).
    void HandleBeforePrint(TfrxComponent *object);
    void HandleAfterPrint(TfrxComponent *object);

    // Progress of a run (0), an export (1), printing (2).
    virtual void StartProgress(int kind);
    virtual void ReportProgress(int kind, int value);
    virtual void StopProgress(int kind);
    // A status text: in the progress window while an old-style build runs,
    // and in the preview.
    void SetProgressText(const QString &text);

    QString DescriptionText() const;
    void Notification(TComponent *component, platform::classlib::Operation operation) override;
    void DefineProperties(platform::classlib::TFiler &filer) override;

private:
    // Report functions of the script.
    Variant callGet(const QString &name);
    Variant callAggregate(const QString &function, std::vector<Variant> &args);
    void reportErrors();
    // The script's look at the report while it runs long in a build.
    void pollScript();
    QString text(const char *key) const { return library_.Text(QLatin1String(key)); }

    XmlReportLibrary &library_;
    std::unique_ptr<TfrxEngineOptions> engineOptions_;
    std::unique_ptr<TfrxPreviewOptions> previewOptions_;
    std::unique_ptr<TfrxPrintOptions> printOptions_;
    std::unique_ptr<TfrxReportOptions> reportOptions_;
    std::unique_ptr<TStringList> scriptText_;
    TfrxReportDataSets dataSets_;
    TfrxVariables variables_;
    TfrxStyles styles_;
    std::unique_ptr<script::TfsScript> script_;
    std::unique_ptr<TfrxExpressionCache> cache_;
    std::unique_ptr<TfrxCustomEngine> engine_;
    std::unique_ptr<TfrxCustomPreviewPages> previewPages_;
    std::unique_ptr<ProgressWindow> progress_;
    // Builds the report when it first ticks after the preview opened; it
    // goes with the report.
    std::unique_ptr<QTimer> timer_;
    DataSetLink dataSet_;
    QString fileName_;
    script::TfsCustomVariable *valueVariable_ = nullptr;
    // Report variables being evaluated now: one named again is a cycle.
    QStringList evaluating_;
    bool terminated_ = false;
    bool reloading_ = false;
    bool building_ = false;
    std::chrono::steady_clock::time_point lastPoll_;
    bool passwordRefused_ = false;
    std::vector<RefusedReference> refusedReferences_;
};

// The screen cursors the report unit installs at its start: the hand, the
// zoom and the format painter.
inline constexpr int crHand = 150;
inline constexpr int crZoom = 151;
inline constexpr int crFormat = 152;

// The report unit's start in the library (whose global lock, data set list
// and hook object come with it): the screen cursors (through the hook the
// widgets layer gives), the 33 classes by name in their order (those that
// exist; the others as their units land), the script engine's messages from
// the library's texts into its script library. Each step may run again
// without harm.
void InitReportUnit(XmlReportLibrary &library, const std::function<void()> &installCursors = {});
// The class names the report unit registers, in their order.
const QStringList &ReportUnitClassNames();

} // namespace xmlreports

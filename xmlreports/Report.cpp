/*
 * Holds the report object that loads and saves a template, builds it, and answers the names its
 * expressions use. Loading goes through the component streamer, with a snapshot of the option
 * objects restored around it and a password check after. BuildReport calls SetUpScript, which
 * registers every named object and the Get/Set/IIF/aggregate functions, then compiles; it runs the
 * main block and then the engine. A FreeDialogForms build reloads a saved copy of the template
 * afterwards to undo the run's changes. Calc and LookupValue resolve names through a fixed chain
 * before the expression cache evaluates them. The terminated_ flag links the progress window, the
 * script poll and StopRequested.
 */
#include "xmlreports/Report.h"

#include "platform/FormatSettings.h"
#include "platform/Paths.h"
#include "platform/SafeFile.h"
#include "platform/TextCodec.h"
#include "platform/TextFormat.h"
#include "platform/classlib/Filer.h"
#include "platform/classlib/Properties.h"
#include "platform/classlib/Streams.h"
#include "platform/classlib/Types.h"
#include "script/Script.h"
#include "script/ScriptLibrary.h"
#include "xmlreports/Bands.h"
#include "xmlreports/DialogControl.h"
#include "xmlreports/ExportFilter.h"
#include "xmlreports/MemoView.h"
#include "xmlreports/Pages.h"
#include "xmlreports/PreviewPages.h"
#include "xmlreports/PublishedTypes.h"
#include "xmlreports/ReportEngine.h"
#include "xmlreports/Resources.h"
#include "xmlreports/Serializer.h"

#include <QScopedValueRollback>
#include <QTimer>

#include <algorithm>
#include <optional>

namespace xmlreports {

using namespace platform::classlib;

namespace {


// Loading or clearing a report whose bands the engine is printing would
// free them under it.
void refuseReportWhileBuilding(const TfrxReport &report)
{
    // Building() is true only while an engine is attached and its Running flag is set; the refusal
    // is a ReportException carrying the library's text for clBuildingLoad.
    if (report.Building())
        throw ReportException(LibraryText(report.Library(), QStringLiteral("clBuildingLoad")));
}

// The report functions with their declarations; IIF and the aggregates get
// their arguments as source text.
const char *const kReportFunctions[] = {
    "function Get(Name: String): Variant",
    "procedure Set(Name: String; Value: Variant)",
    "macrofunction IIF(Expr: Boolean; TrueValue, FalseValue: Variant): Variant",
    "macrofunction SUM(Expr: Variant; Band: Variant = 0; Flags: Integer = 0): Variant",
    "macrofunction AVG(Expr: Variant; Band: Variant = 0; Flags: Integer = 0): Variant",
    "macrofunction MIN(Expr: Variant; Band: Variant = 0; Flags: Integer = 0): Variant",
    "macrofunction MAX(Expr: Variant; Band: Variant = 0; Flags: Integer = 0): Variant",
    "macrofunction COUNT(Band: Variant = 0; Flags: Integer = 0): Variant",
};

// Takes the text before the first '(' (the whole name when there is none, since left(-1) keeps it
// all), trimmed and upper-cased: " sum (Price)" gives "SUM" and is an aggregate, while "Summary"
// gives "SUMMARY" and is not.
bool isAggregateName(const QString &name)
{
    const QString head = name.left(name.indexOf(u'(')).trimmed().toUpper();
    return head == QLatin1String("SUM") || head == QLatin1String("MIN") || head == QLatin1String("MAX") ||
           head == QLatin1String("AVG") || head == QLatin1String("COUNT");
}

// Only an identifier can name a script global; an expression text is no
// name and is not looked up.
bool isIdentifier(const QString &name)
{
    if (name.isEmpty())
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name[i].unicode();
        // Letters, '_' and any code unit from 128 up are allowed anywhere; digits only after the
        // first character. So "Total2" passes, while "2Total", "a.b" and "x y" fail.
        const bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' || c >= 128;
        if (!letter && !(i > 0 && c >= u'0' && c <= u'9'))
            return false;
    }
    return true;
}

} // namespace

// Without a report there is no option to read, and the engine reports a single pass.
bool TfrxCustomEngine::DoublePass() const
{
    return report_ && report_->EngineOptions()->DoublePass;
}

// Goes through SetTerminated, so a script running at that moment is told to stop as well as the
// build.
void TfrxCustomEngine::StopReport()
{
    if (report_)
        report_->SetTerminated(true);
}

// ---------------------------------------------------------------- report

TfrxReport::TfrxReport(XmlReportLibrary &library, TComponent *owner)
    : TfrxComponent(library, owner), library_(library), engineOptions_(std::make_unique<TfrxEngineOptions>()),
      previewOptions_(std::make_unique<TfrxPreviewOptions>()),
      printOptions_(std::make_unique<TfrxPrintOptions>(library.Text(QStringLiteral("prDefault")))),
      reportOptions_(std::make_unique<TfrxReportOptions>()), scriptText_(std::make_unique<TStringList>()),
      dataSets_(this), styles_(this), script_(std::make_unique<script::TfsScript>(library.Scripts()))
{
    script_->ExtendedChars = true;
    script_->AddRTTI();
    // The script calls back here while it runs, which lets pollScript stop a long script in
    // mid-build.
    script_->OnPoll = [this](script::TfsScript *) { pollScript(); };
    // The expression cache evaluates with the report's script and the library's resources;
    // SetUpScript clears it before each build.
    cache_ = std::make_unique<TfrxExpressionCache>(script_.get(), &library.Resources);
    // The report builds with an engine of its own; tests may attach another.
    AttachEngine(std::make_unique<TfrxEngine>(this), std::make_unique<TfrxPreviewPages>(this));
    // Clear puts in the defaults of an empty report: empty collections, a "begin / end." skeleton
    // script and PascalScript as the language.
    Clear();
}

// The base Clear runs first, because removing the child objects sends notices that Notification
// handles against dataSets_ and dataSet_, which must still exist.
TfrxReport::~TfrxReport()
{
    // The objects go while the report is whole: their removal notices reach
    // its lists.
    TfrxComponent::Clear();
    dataSets_.Clear();
    // Release drops the report's link to its single data set before the member is destroyed.
    dataSet_.Release(*this);
}

// Each side gets a pointer to the other. The report owns both, so replacing them destroys the
// previous pair. A null engine leaves the pages' Engine null, and null pages leave the engine's
// PreviewPages null.
void TfrxReport::AttachEngine(std::unique_ptr<TfrxCustomEngine> engine, std::unique_ptr<TfrxCustomPreviewPages> pages)
{
    engine_ = std::move(engine);
    previewPages_ = std::move(pages);
    if (engine_)
        engine_->PreviewPages = previewPages_.get();
    if (previewPages_)
        previewPages_->Engine = engine_.get();
}

void TfrxReport::SetDataSet(TfrxDataSet *dataSet)
{
    dataSet_.SetDataSet(*this, dataSet);
}

QString TfrxReport::DataSetName() const
{
    return dataSet_.DataSetName();
}

void TfrxReport::SetDataSetName(const QString &name)
{
    dataSet_.SetDataSetName(*this, name, this);
}

// Looks the item up by its user name among the report's data set items. The result is null both
// when no item matches and when the item's data set is gone.
TfrxDataSet *TfrxReport::GetDataset(QStringView userName) const
{
    TfrxDataSetItem *item = dataSets_.FindByUserName(userName);
    return item ? item->DataSet() : nullptr;
}

void TfrxReport::Clear()
{
    // Clearing frees the bands, so it is refused mid-build exactly as a load is.
    refuseReportWhileBuilding(*this);
    TfrxComponent::Clear();
    dataSets_.Clear();
    variables_.Clear();
    engineOptions_->Clear();
    // The preview outline settings are not reset by an options Clear; they are set here to the
    // defaults of a new report.
    previewOptions_->OutlineExpand = true;
    previewOptions_->OutlineVisible = false;
    previewOptions_->OutlineWidth = 120;
    printOptions_->Clear();
    reportOptions_->Clear();
    styles_.Clear();
    dataSet_.SetDataSet(*this, nullptr);
    DotMatrixReport = false;
    ScriptLanguage = QStringLiteral("PascalScript");
    scriptText_->Clear();
    // The three lines make the smallest script that compiles, an empty main block.
    scriptText_->Add(QStringLiteral("begin"));
    scriptText_->Add(QString());
    scriptText_->Add(QStringLiteral("end."));
    OnRunDialogs.clear();
    OnStartReport.clear();
    OnStopReport.clear();
    // Read back after a build, the report is the one that was loaded.
    if (!reloading_)
        refusedReferences_.clear();
}

// A reload that undoes a build reads the same template again, so its refusals are not recorded a
// second time.
void TfrxReport::ReferenceRefused(const QString &object, const QString &property, const QString &error)
{
    if (!reloading_)
        refusedReferences_.push_back({object, property, error});
}

void TfrxReport::AddError(const QString &text)
{
    // The list speaks the library's language, conversion errors too. It is
    // called where an error is caught, the memory's running out among
    // them: a text that cannot be translated (there is no memory for it)
    // goes as it is, and one that cannot even be listed leaves the build
    // failed all the same (its callers fail it), but raises nothing.
    QStringList &list = Errors();
    try {
        QString line;
        try {
            line = LibraryMessage(Library(), text);
        } catch (const std::bad_alloc &) {
            line = text;
        }
        // The translated (or raw) line goes into the report's error list. A bad_alloc from here is
        // swallowed by the outer catch.
        TfrxErrorLines::Add(list, line, &library_);
    } catch (const std::bad_alloc &) {
    }
}

// Sorts the list, then sends it as one message: the clErrors header and each error on its own CRLF
// line. Two errors "A" and "B" give header + "\r\nA\r\nB". The engine options' NewSilentMode is
// passed along with it.
void TfrxReport::reportErrors()
{
    QStringList &list = Errors();
    TfrxErrorLines::Sort(list, &library_);
    ReportError(&library_, engineOptions_->NewSilentMode,
                text("clErrors") + QStringLiteral("\r\n") + list.join(u"\r\n"));
}

void TfrxReport::SaveToStream(TStream &stream, bool saveChildren, bool saveDefaults)
{
    // The template keeps the password transformed (the property does it);
    // who saves it has it, so it is not asked again.
    reportOptions_->SetEnteredPassword(reportOptions_->Password);
    TfrxComponent::SaveToStream(stream, saveChildren, saveDefaults);
}

void TfrxReport::LoadFromStream(TStream &stream)
{
    refuseReportWhileBuilding(*this);
    // The error list afterwards holds only this load's errors. BuildReport saves its own list
    // before a reload and puts it back after.
    Errors().clear();
    passwordRefused_ = false;
    // A stop asked for an earlier run is not this load's; the windows are
    // first asked after 50 ms, so that a short load lets no event run.
    if (!reloading_) {
        terminated_ = false;
        lastPoll_ = std::chrono::steady_clock::now();
    }
    // The option objects are copied before loading. The loaded values of ConvertNulls, DoublePass
    // and the outline settings are kept, and every other option, the INI file name and the
    // progress/DFM flags go back to what the host had set.
    TfrxEngineOptions engine;
    engine.Assign(engineOptions_.get());
    // FreeDialogForms and EnableThreadSafe are copied by name as well, so the snapshot holds them
    // whatever Assign covers.
    engine.FreeDialogForms = engineOptions_->FreeDialogForms;
    engine.EnableThreadSafe = engineOptions_->EnableThreadSafe;
    TfrxPreviewOptions preview;
    preview.Assign(previewOptions_.get());
    const QString iniFile = IniFile;
    const bool oldStyle = OldStyleProgress, showProgress = ShowProgress, storeInDfm = StoreInDFM;
    // Runs on both the success and the failure path, so a template that fails halfway cannot leave
    // the host's options changed.
    auto restore = [&] {
        const bool convertNulls = engineOptions_->ConvertNulls, doublePass = engineOptions_->DoublePass;
        engineOptions_->Assign(&engine);
        engineOptions_->FreeDialogForms = engine.FreeDialogForms;
        engineOptions_->EnableThreadSafe = engine.EnableThreadSafe;
        engineOptions_->ConvertNulls = convertNulls;
        engineOptions_->DoublePass = doublePass;
        const bool outlineVisible = previewOptions_->OutlineVisible, outlineExpand = previewOptions_->OutlineExpand;
        const int outlineWidth = previewOptions_->OutlineWidth;
        previewOptions_->Assign(&preview);
        previewOptions_->OutlineVisible = outlineVisible;
        previewOptions_->OutlineExpand = outlineExpand;
        previewOptions_->OutlineWidth = outlineWidth;
        IniFile = iniFile;
        OldStyleProgress = oldStyle;
        ShowProgress = showProgress;
        StoreInDFM = storeInDfm;
    };
    try {
        const TfrxFR2Events &events = library_.FR2Events;
        // An FR2 load hook may read the stream itself. When it returns true, the normal component
        // load is skipped.
        if (!(events.LoadFromStream && events.LoadFromStream(this, stream))) {
            std::unique_lock<std::recursive_mutex> guard(library_.GlobalLock, std::defer_lock);
            // The library's recursive lock is taken only when the pre-load options asked for
            // thread safety. Because it is recursive, a load nested on the same thread does not
            // deadlock.
            if (engine.EnableThreadSafe)
                guard.lock();
            TfrxComponent::LoadFromStream(stream);
        }
    } catch (...) {
        restore();
        throw;
    }
    restore();

    // A template marked InfoOnly is read and then cleared, so none of its content stays in the
    // report.
    if (reportOptions_->InfoOnly) {
        Clear();
        return;
    }
    // A reload after a build never asks for the password again. Otherwise a refused password
    // clears the report and sets passwordRefused_, and the collected errors are not shown.
    if (reloading_ || reportOptions_->CheckPassword(library_.PasswordPrompt)) {
        if (!Errors().isEmpty())
            reportErrors();
    } else {
        Clear();
        passwordRefused_ = true;
    }
}

bool TfrxReport::LoadFromFile(const QString &fileName, bool exceptionIfNotFound)
{
    refuseReportWhileBuilding(*this);
    // The report is emptied and its file name forgotten before the file is opened, so a failed
    // load leaves an empty report with no name.
    Clear();
    fileName_.clear();
    const bool exists = platform::fileExists(fileName);
    // A missing file with exceptionIfNotFound false is not opened: the report stays empty and the
    // call returns false. When exceptionIfNotFound is true the stream is opened regardless, and
    // fileName_ is set only after LoadFromStream returns.
    if (exists || exceptionIfNotFound) {
        TFileStream stream(fileName, fmOpenRead | fmShareDenyWrite);
        LoadFromStream(stream);
        fileName_ = fileName;
    }
    return exists;
}

void TfrxReport::SaveToFile(const QString &fileName)
{
    // A failed write leaves the file that was there.
    TMemoryStream stream;
    // Children are written but default values are not, as BuildReport's snapshot also does.
    SaveToStream(stream, true, false);
    // The whole template is built in memory first and then handed over in one write; a failure
    // becomes a StreamError naming the file.
    if (!platform::writeFileAtomically(fileName, stream.Memory()))
        throw StreamError(LibraryFormat(Library(), QStringLiteral("clCreateFileError"), {fileName}));
}

void TfrxReport::SetTerminated(bool on)
{
    // Clearing the flag does not restart a script that was already terminated; only setting it
    // reaches the script.
    terminated_ = on;
    if (on)
        script_->Terminate();
}

void TfrxReport::pollScript()
{
    // A script that runs long in a build lets the windows react, so that the
    // cancel of the progress window or of the preview, or a timer of the
    // host, stops it at its next statement. Once the build is stopped every
    // script still to run in it is stopped too, as each progress step does.
    if (building_ && StopRequested())
        script_->Terminate();
}

bool TfrxReport::StopRequested()
{
    if (terminated_)
        return true;
    // A record may print nothing, so no page and no progress step comes:
    // the windows are asked here, though not at every record.
    const auto now = std::chrono::steady_clock::now();
    // At most one poll every 50 ms. With lastPoll_ at 0 ms, calls at 20 and 40 ms only read the
    // flag, and the call at 60 ms processes window messages and sets lastPoll_ to 60.
    if (now - lastPoll_ >= std::chrono::milliseconds(50)) {
        lastPoll_ = now;
        if (ReportWindows *w = library_.Windows)
            w->ProcessMessages();
        // A cancel pressed in the progress window becomes the report's stop through SetTerminated,
        // which also ends the running script.
        if (progress_ && progress_->Terminated())
            SetTerminated(true);
    }
    return terminated_;
}

void TfrxReport::PollLoading()
{
    // Put back after a run (a stopped one too), the report is read whole.
    if (!reloading_ && StopRequested())
        throw ReportException(text("clLoadStopped"));
}

bool TfrxReport::Building() const
{
    // True only while an attached engine is running; a report without an engine never counts as
    // building.
    return engine_ && engine_->Running;
}

bool TfrxReport::BuildReport(bool clearLastReport)
{
    // Only the pages are cleared here; errors and the stop flag are reset for every build
    // regardless.
    if (clearLastReport && previewPages_)
        previewPages_->Clear();
    Errors().clear();
    terminated_ = false;
    // building_ stays true for the whole call and is put back on any exit, exceptions included;
    // pollScript acts only while it is set.
    const QScopedValueRollback building(building_, true);
    // Each data set item whose data set is gone adds a clDSNotExist error naming it, and any error
    // skips the run entirely.
    for (int i = 0; i < dataSets_.Count(); ++i) {
        TfrxDataSetItem *item = dataSets_.Items(i);
        if (!item->DataSet())
            AddError(platform::format(text("clDSNotExist"), {platform::FormatArg(item->DataSetName())}));
    }
    bool ok = false;
    if (Errors().isEmpty()) {
        // Texts too long to lay out are built cut: no copy the build makes
        // holds what could never show. They are whole again afterwards.
        const TfrxLongTexts longTexts(*this);
        std::optional<TMemoryStream> saved;
        // With FreeDialogForms the template is saved before the run and read back after it, so
        // objects the run changed return to their loaded state.
        if (engineOptions_->FreeDialogForms) {
            saved.emplace();
            SaveToStream(*saved, true, false);
        }
        // The build's scripts (the main block, every event of every row,
        // the expressions) share one memory budget, taken now: what an
        // event leaves counts against the next, and the build stops within
        // the budget.
        const script::SharedMemoryBudget budget(*script_);
        try {
            // Order of a run: OnBeginDoc, then script setup and compile, then the main block, then
            // the engine. A failed compile skips both the main block and the engine, and with no
            // engine the run counts as done.
            if (OnBeginDoc)
                OnBeginDoc(this);
            if (SetUpScript()) {
                script_->Execute();
                const bool ran = !engine_ || engine_->Run();
                if (ran) {
                    if (OnEndDoc)
                        OnEndDoc(this);
                    ok = true;
                }
            }
        } catch (const ReportException &e) {
            // Each failure becomes one line in the error list rather than leaving the method, so
            // the restore below still runs.
            AddError(e.message());
        } catch (const script::ScriptOutOfMemory &e) {
            // The memory ran out in a script (in its main block or in a
            // procedure an event called): what it made goes before the
            // error is listed. Nothing of the build uses it any more.
            script_->ReleaseHeld();
            AddError(e.message());
        } catch (const std::bad_alloc &) {
            script_->ReleaseHeld();
            AddError(script::OutOfMemoryError().message());
        } catch (const std::exception &e) {
            AddError(QString::fromUtf8(e.what()));
        }
        // The error list is saved first because LoadFromStream clears it. reloading_ stops that
        // load from asking for the password, resetting the stop flag and clearing the refused
        // references.
        if (saved) {
            // The run's changes to the objects are undone.
            const QStringList errors = Errors();
            saved->SetPosition(0);
            reloading_ = true;
            try {
                LoadFromStream(*saved);
            } catch (...) {
                // The flag is dropped on failure too, so a later ordinary load is not treated as a
                // reload.
                reloading_ = false;
                throw;
            }
            reloading_ = false;
            Errors() = errors;
        }
    }
    // Any error, even one added while the engine itself succeeded, turns the result to false and
    // is shown.
    if (!Errors().isEmpty()) {
        ok = false;
        reportErrors();
    }
    return ok;
}

void TfrxReport::ShowReport(bool clearLastReport)
{
    if (clearLastReport && previewPages_)
        previewPages_->Clear();
    // The old-style path builds first and opens the preview only after a successful build.
    if (OldStyleProgress) {
        if (BuildReport(false))
            ShowBuiltReport();
        return;
    }
    // The preview opens first; the report is built when the timer first
    // ticks after it.
    ShowBuiltReport();
    // The timer is made once and reused. It is single-shot at 50 ms, and each ShowReport call
    // restarts it, so two quick calls start one build.
    if (!timer_) {
        timer_ = std::make_unique<QTimer>();
        timer_->setSingleShot(true);
        timer_->setInterval(50);
        QObject::connect(timer_.get(), &QTimer::timeout, [this] { BuildReport(false); });
    }
    timer_->start();
}

void TfrxReport::ShowBuiltReport()
{
    if (ReportWindows *w = library_.Windows)
        w->ShowPreview(*this);
}

bool TfrxReport::Print()
{
    // False when there are no preview pages; otherwise the pages' own Print result.
    return previewPages_ && previewPages_->Print();
}

bool TfrxReport::Export(TfrxCustomExportFilter *filter)
{
    // False without a filter or without pages.
    return filter && previewPages_ && previewPages_->Export(filter);
}

// ---------------------------------------------------------------- progress

void TfrxReport::StartProgress(int kind)
{
    // Kind 0 is the build, as ReportProgress's messages show (1 exporting, 2 printing). Build
    // progress goes to the preview. A progress window appears for a build only in old-style mode,
    // and for export or print whenever ShowProgress is set.
    if (OnProgressStart)
        OnProgressStart(this, kind, 0);
    if (kind == 0 && Preview)
        Preview->ProgressStarted(kind, 0);
    if (ShowProgress && (OldStyleProgress || kind != 0))
        if (ReportWindows *w = library_.Windows) {
            progress_ = w->MakeProgress();
            if (progress_)
                progress_->Execute(0, QString(), false, true);
        }
    if (ReportWindows *w = library_.Windows)
        w->ProcessMessages();
}

void TfrxReport::ReportProgress(int kind, int value)
{
    if (OnProgress)
        OnProgress(this, kind, value);
    // The value counts pages from 1; the preview takes the page's index.
    if (kind == 0 && Preview)
        Preview->ProgressStep(kind, value - 1);
    if (progress_) {
        // For a build, FinalPass selects prRunning; before the final pass (or without an engine)
        // the text is prRunningFirst. The value fills the text's placeholder.
        const char *key = kind == 1   ? "prExporting"
                          : kind == 2 ? "prPrinting"
                          : engine_ && engine_->FinalPass ? "prRunning"
                                                          : "prRunningFirst";
        progress_->SetMessage(platform::format(text(key), {platform::FormatArg(qint64(value))}));
        if (progress_->Terminated())
            SetTerminated(true);
    }
    if (ReportWindows *w = library_.Windows)
        w->ProcessMessages();
}

void TfrxReport::StopProgress(int kind)
{
    if (OnProgressStop)
        OnProgressStop(this, kind, 0);
    if (kind == 0 && Preview)
        Preview->ProgressStopped(kind, 0);
    // Releasing the window here means a later ReportProgress call shows nothing until the next
    // StartProgress.
    progress_.reset();
    if (ReportWindows *w = library_.Windows)
        w->ProcessMessages();
}

void TfrxReport::SetProgressText(const QString &value)
{
    // The window text is changed only in an old-style build that is running and has a window; the
    // preview's status line always gets it.
    if (OldStyleProgress && ShowProgress && engine_ && engine_->Running && progress_)
        progress_->SetMessage(value);
    if (Preview)
        Preview->SetStatusText(value);
}

void TfrxReport::SelectConfiguredPrinter()
{
    TfrxPrinters &printers = library_.Printers();
    // A printer name the printer list does not know leaves the current selection unchanged.
    const int index = printers.IndexOf(printOptions_->Printer);
    if (index >= 0)
        printers.SetPrinterIndex(index);
}

// ---------------------------------------------------------------- scripts

void TfrxReport::RunScriptHandler(TfrxComponent *object, const QString &procedure, bool forced)
{
    // A handler runs only when it is named and the engine is running, unless the caller forces it.
    // The script receives a one-element array whose only value is the object's handle (0 for a
    // null object).
    if (procedure.isEmpty() || !(forced || (engine_ && engine_->Running)))
        return;
    const platform::VarBound bound{0, 0};
    Variant args = Variant::array(std::span<const platform::VarBound>(&bound, 1));
    const int index[1] = {0};
    args.arrayPut(index, Variant(object ? object->handle() : 0));
    script_->CallFunction(platform::toCp1251(procedure), args);
}

Variant TfrxReport::RunScriptHandlerWithParams(const QString &procedure, Variant &params, bool forced)
{
    // Under the same conditions as RunScriptHandler a skipped call gives Null. params goes to the
    // script as it is, so the script's changes to its elements reach the caller.
    if (procedure.isEmpty() || !(forced || (engine_ && engine_->Running)))
        return Variant::null();
    return script_->CallFunctionVarArgs(platform::toCp1251(procedure), params);
}

void TfrxReport::HandlePreviewClick(TfrxComponent *view, int button, int shift, bool &modified)
{
    // modified starts false, so with no script handler and no host event it stays false.
    modified = false;
    if (auto *v = dynamic_cast<TfrxView *>(view); v && !v->OnPreviewClick().isEmpty()) {
        // The bounds 0..3 make a four-element array: handle, button, shift, modified. The script
        // may set element 3, which is read back afterwards. The host's OnClickObject then sees
        // that value and may change it again.
        const platform::VarBound bound{0, 3};
        Variant args = Variant::array(std::span<const platform::VarBound>(&bound, 1));
        const Variant values[] = {Variant(view->handle()), Variant(button), Variant(shift), Variant(modified)};
        for (int i = 0; i < 4; ++i) {
            const int index[1] = {i};
            args.arrayPut(index, values[i]);
        }
        RunScriptHandlerWithParams(v->OnPreviewClick(), args, true);
        const int last[1] = {3};
        modified = args.arrayGet(last).toBool();
    }
    if (OnClickObject)
        OnClickObject(view, button, shift, modified);
}

namespace {

// The object's own before- or after-print procedure.
QString printProcedure(const TfrxComponent *object, bool before)
{
    // Asked twice for every printed object: the class table answers.
    if (auto *view = ObjectAs<TfrxView>(object))
        return before ? view->OnBeforePrint() : view->OnAfterPrint();
    if (auto *band = ObjectAs<TfrxBand>(object))
        return before ? band->OnBeforePrint : band->OnAfterPrint;
    if (auto *page = ObjectAs<TfrxReportPage>(object))
        return before ? page->OnBeforePrint : page->OnAfterPrint;
    // Any other object has no print procedure, and an empty name makes RunScriptHandler return at
    // once.
    return {};
}

} // namespace

void TfrxReport::HandleBeforePrint(TfrxComponent *object)
{
    if (!object)
        return;
    // CurObject names the object being printed, so an expression error raised by its handler is
    // prefixed with that name in Calc.
    CurObject = object->Name();
    if (OnBeforePrint)
        OnBeforePrint(object);
    // The host event runs before the object's script procedure; the after-print handler keeps the
    // same order.
    RunScriptHandler(object, printProcedure(object, true));
}

void TfrxReport::HandleAfterPrint(TfrxComponent *object)
{
    if (!object)
        return;
    CurObject = object->Name();
    if (OnAfterPrint)
        OnAfterPrint(object);
    RunScriptHandler(object, printProcedure(object, false));
}

void TfrxReport::SetScriptValue(const Variant &value)
{
    // The Value script variable exists only after SetUpScript has registered it; before that a
    // value is dropped.
    if (valueVariable_)
        valueVariable_->SetValue(value);
}

QString TfrxReport::DescriptionText() const
{
    return text("obReport");
}

void TfrxReport::Notification(TComponent *component, Operation operation)
{
    TfrxComponent::Notification(component, operation);
    if (operation != Operation::Remove)
        return;
    // Every item whose data set is the removed component is deleted. The loop runs backwards so
    // each deletion does not shift an index not yet visited.
    for (int i = dataSets_.Count(); i-- > 0;)
        if (static_cast<TComponent *>(dataSets_.Items(i)->DataSet()) == component)
            dataSets_.Delete(i);
    // The report's own data set link forgets the component as well.
    dataSet_.Forget(component);
}

void TfrxReport::DefineProperties(TFiler &filer)
{
    TfrxComponent::DefineProperties(filer);
    // The three collections are stored as custom properties named Datasets, Variables and Style,
    // each read and written with the report as context.
    filer.DefineProperty(
        QStringLiteral("Datasets"), [this](TReader &r) { ReadReportCollection(dataSets_, r, this); },
        [this](TWriter &w) { WriteReportCollection(dataSets_, w, this); }, true);
    filer.DefineProperty(
        QStringLiteral("Variables"), [this](TReader &r) { ReadReportCollection(variables_, r, this); },
        [this](TWriter &w) { WriteReportCollection(variables_, w, this); }, true);
    filer.DefineProperty(
        QStringLiteral("Style"), [this](TReader &r) { ReadReportCollection(styles_, r, this); },
        [this](TWriter &w) { WriteReportCollection(styles_, w, this); }, true);
}

// ---------------------------------------------------------------- expressions

bool TfrxReport::LookupValue(const QString &name, Variant &value)
{
    // The lookup order is the FR2 GetValue hook, DataSet."Field", the engine's system names,
    // OnGetValue, report variables, and then script locals. The first that answers wins, and a
    // hook's Null or empty answer counts as no answer.
    value = Variant::null();
    if (library_.FR2Events.GetValue) {
        library_.FR2Events.GetValue(name, value);
        if (!value.isNull() && !value.isEmpty())
            return true;
    }
    // DataSet."Field"
    const qsizetype dot = name.endsWith(u'"') ? name.indexOf(QLatin1String(".\"")) : -1;
    TfrxDataSet *ds = dot > 0 ? GetDataset(QStringView(name).left(dot)) : nullptr;
    if (ds && dot + 3 < name.size()) {
        const QString field = name.mid(dot + 2, name.size() - dot - 3);
        {
            value = ds->Value(field);
            // With ConvertNulls on, a Null numeric field becomes 0, a Null string becomes "" and a
            // Null boolean becomes false; other field types stay Null. A known data set answers
            // even when the field gives Null.
            if (engineOptions_->ConvertNulls && value.isNull()) {
                switch (ds->FieldType(field)) {
                case fftNumeric:
                    value = Variant(0);
                    break;
                case fftString:
                    value = Variant(QString());
                    break;
                case fftBoolean:
                    value = Variant(false);
                    break;
                }
            }
            return true;
        }
    }
    if (engine_) {
        // With FirstPage 2, CurrentPageIndex 4 and no PageShift, Page is 3 and Page# is 5.
        // TotalPages subtracts the first page in the same way, while the # forms count from the
        // start of all pages.
        const int first = previewPages_ ? previewPages_->FirstPage : 0;
        const int current = previewPages_ ? previewPages_->CurrentPageIndex : 0;
        if (name == QLatin1String("Date")) {
            value = Variant::date(engine_->StartDate);
            return true;
        }
        if (name == QLatin1String("Time")) {
            value = Variant::date(engine_->StartTime);
            return true;
        }
        if (name == QLatin1String("Page")) {
            value = Variant(current - first + 1 + engine_->PageShift);
            return true;
        }
        if (name == QLatin1String("Page#")) {
            value = Variant(current + 1 + engine_->PageShift);
            return true;
        }
        if (name == QLatin1String("TotalPages")) {
            value = Variant(engine_->TotalPages - first);
            return true;
        }
        if (name == QLatin1String("TotalPages#")) {
            value = Variant(engine_->TotalPages);
            return true;
        }
        if (name == QLatin1String("Line")) {
            value = Variant(engine_->CurLine);
            return true;
        }
        if (name == QLatin1String("Line#")) {
            value = Variant(engine_->CurLineThrough);
            return true;
        }
    }
    if (OnGetValue) {
        OnGetValue(name, value);
        if (!value.isNull() && !value.isEmpty())
            return true;
        // A Null or empty answer from OnGetValue is reset to Null and the search goes on.
        value = Variant::null();
    }
    const int index = variables_.IndexOf(name);
    if (index >= 0) {
        value = variables_.Items(index)->Value;
        // A non-empty one-line string is evaluated as an expression; a multi-line or empty string
        // and any non-string value are returned as they are.
        if (value.isString() && !value.toString().contains(QLatin1String("\r\n")) && !value.toString().isEmpty()) {
            // A single line is an expression; a variable that comes back to
            // itself, directly or round others, is an error and Null.
            const bool cycle = std::any_of(evaluating_.begin(), evaluating_.end(), [&](const QString &v) {
                return platform::ansiSameText(v, name);
            });
            if (cycle) {
                AddError(text("clVarCycle") + u' ' + name);
                value = Variant::null();
                return true;
            }
            const QString expression = value.toString();
            evaluating_.push_back(name);
            // Pop removes the name when the scope ends, even when Calc throws, so a failed
            // variable never stays marked as being evaluated.
            struct Pop {
                QStringList &list;
                ~Pop() { list.pop_back(); }
            } pop{evaluating_};
            value = Calc(expression);
        }
        return true;
    }
    // When a GetUnknownValue hook is set, script locals are never searched. Text that is not an
    // identifier is not searched either.
    if (library_.FR2Events.GetUnknownValue || !isIdentifier(name))
        return false;
    if (script::TfsCustomVariable *v = script_->FindLocal(platform::toCp1251(name))) {
        value = v->GetValue();
        return true;
    }
    return false;
}

bool TfrxReport::CalcCondition(const QString &expression, script::TfsScript *script)
{
    // The expression's value is judged true or false by the cache, not by the script.
    return cache_->IsTrue(Calc(expression, script));
}

Variant TfrxReport::Calc(const QString &expression, script::TfsScript *script)
{
    Variant value;
    // A plain name that LookupValue answers never reaches the script.
    if (LookupValue(expression, value))
        return value;
    QString error;
    try {
        // Numbers an expression writes (FORMATFLOAT) are written as the
        // interface writes them, as the banded engine's are.
        const platform::InterfaceNumbers numbers;
        // The caller's script is used when one is given, for example the running procedure's scope
        // from IIF; otherwise the report's own script.
        value = cache_->Calc(expression, error, script ? script : script_.get());
    } catch (const ReportException &) {
        throw;
    } catch (const script::ScriptOutOfMemory &) {
        throw;
    } catch (const script::ScriptStopped &) {
        throw;
    } catch (const std::bad_alloc &) {
        throw;
    } catch (const std::exception &e) {
        // A value the expression cannot take (a Null given to FORMATFLOAT, a
        // text where a number goes) fails inside it: named as its own errors
        // are.
        error = QString::fromUtf8(e.what());
    }
    if (!error.isEmpty()) {
        // With CurObject "Memo1" the error reads "Memo1: " followed by the message. It is listed
        // and also thrown, so the expression's caller stops there.
        if (!CurObject.isEmpty())
            error = CurObject + QStringLiteral(": ") + error;
        AddError(error);
        throw ReportException(error);
    }
    return value;
}

Variant TfrxReport::callGet(const QString &name)
{
    // Get(name) never throws for an unknown name. It lists clUnknownVar and returns Null, unless a
    // GetUnknownValue hook supplies the value.
    Variant value;
    if (LookupValue(name, value))
        return value;
    // An aggregate written as text, such as "SUM(Price)", is not a variable, so it is evaluated as
    // an expression.
    if (isAggregateName(name))
        return Calc(name);
    if (library_.FR2Events.GetUnknownValue) {
        std::vector<Variant> args{Variant(name)};
        value = Variant::null();
        library_.FR2Events.GetUnknownValue(args, value);
        return value;
    }
    AddError(text("clUnknownVar") + u' ' + name);
    return Variant::null();
}

Variant TfrxReport::callAggregate(const QString &function, std::vector<Variant> &args)
{
    // The band and flags come as source text: each non-empty one evaluated.
    auto number = [&](size_t i) -> int {
        if (i >= args.size())
            return 0;
        const Variant &a = args[i];
        if (!a.isString())
            return a.isNull() || a.isEmpty() ? 0 : a.toInt();
        const QString source = a.toString().trimmed();
        return source.isEmpty() ? 0 : Calc(source).toInt();
    };
    // COUNT has no expression, so its band and flags sit at positions 0 and 1. The other
    // aggregates take them at 1 and 2.
    const bool count = function == QLatin1String("COUNT");
    const QString expression = count || args.empty() ? QString() : args[0].toString();
    const int bandHandle = number(count ? 0 : 1);
    const int flags = number(count ? 1 : 2);
    TfrxComponent *band = nullptr;
    // A band handle of 0 means no band, and the engine gets null for it.
    if (bandHandle)
        band = dynamic_cast<TfrxComponent *>(objectOf(bandHandle, TObject::staticClassInfo()));
    if (!engine_)
        return Variant::null();
    return engine_->GetAggregateValue(function, expression, band, flags);
}

bool TfrxReport::SetUpScript()
{
    // The cache is emptied before each build, so expressions compiled for an earlier build or
    // another script language are not reused.
    cache_->Clear();
    cache_->SetScriptLanguage(ScriptLanguage);
    if (engine_)
        engine_->NotifyList.clear();
    // Items are tagged with the report's address, so ClearItems removes only what this report
    // added last time. Unstamp resets OwnerTag to 0 on every exit, including a throw.
    const intptr_t tag = reinterpret_cast<intptr_t>(this);
    valueVariable_ = nullptr;
    script_->ClearItems(tag);
    script_->OwnerTag = tag;
    struct Unstamp {
        script::TfsScript &s;
        ~Unstamp() { s.OwnerTag = 0; }
    } unstamp{*script_};

    // Every object loses its design mark and gets BeforeRun; only named objects become script
    // globals.
    for (TfrxComponent *object : AllObjects()) {
        object->SetDesigningMark(false);
        object->BeforeRun();
        if (!object->Name().isEmpty())
            script_->AddObject(platform::toCp1251(object->Name()), object);
    }
    script_->AddObject("Report", this);
    script_->AddObject("Engine", engine_.get());
    script_->AddObject("Outline", previewPages_ ? previewPages_->Outline : nullptr);
    // Report scripts read and set report variables as Variables['Name'].
    script_->AddObject("Variables", &variables_);
    // The Value variable is what SetScriptValue writes; valueVariable_ is fetched after all
    // registrations.
    script_->AddVariable("Value", "Variant", Variant::null());
    using Args = std::vector<Variant>;
    auto get = [this](TObject *, const ClassInfo *, const QByteArray &, Args &args) -> Variant {
        return callGet(args.empty() ? QString() : args[0].toString());
    };
    auto set = [this](TObject *, const ClassInfo *, const QByteArray &, Args &args) -> Variant {
        if (args.size() >= 2)
            variables_.SetVariable(args[0].toString(), args[1]);
        return Variant::null();
    };
    auto iif = [this](TObject *, const ClassInfo *, const QByteArray &, Args &args) -> Variant {
        // Only the branch chosen is evaluated, in the scope of the procedure
        // running.
        script::TfsScript *scope = script_->RunningLocalScript ? script_->RunningLocalScript : script_.get();
        // The condition is argument 0. When it holds, argument 1 is evaluated, otherwise argument
        // 2. A missing branch evaluates the empty text.
        const size_t branch = CalcCondition(args.size() > 0 ? args[0].toString() : QString(), scope) ? 1 : 2;
        return Calc(args.size() > branch ? args[branch].toString() : QString(), scope);
    };
    auto aggregate = [this](TObject *, const ClassInfo *, const QByteArray &name, Args &args) -> Variant {
        return callAggregate(QString::fromLatin1(name), args);
    };
    script_->AddArrayParamMethod(kReportFunctions[0], get);
    script_->AddArrayParamMethod(kReportFunctions[1], set);
    script_->AddArrayParamMethod(kReportFunctions[2], iif);
    // Entries from index 3 on are the aggregates, and all of them share one handler that receives
    // the function's name.
    for (size_t i = 3; i < std::size(kReportFunctions); ++i)
        script_->AddArrayParamMethod(kReportFunctions[i], aggregate);
    // The FR2 PrepareScript hook runs after the report's own registrations and before compilation.
    if (library_.FR2Events.PrepareScript)
        library_.FR2Events.PrepareScript(this);

    valueVariable_ = script_->FindLocal("Value");
    // The script text is copied in only now, after every name it may use has been registered.
    script_->Lines.Assign(scriptText_.get());
    script_->SyntaxType = ScriptLanguage;
    bool ok = false;
    try {
        ok = script_->Compile();
    } catch (const std::exception &e) {
        // A compile that throws is recorded as a script error message, so it is listed in the same
        // clScrError form as an ordinary failed compile.
        script_->ErrorMessage = platform::toCp1251(QString::fromUtf8(e.what()));
    }
    if (!ok)
        AddError(platform::format(text("clScrError"),
                                  {platform::FormatArg(platform::fromCp1251(script_->ErrorPosition)),
                                   platform::FormatArg(platform::fromCp1251(script_->ErrorMessage))}));
    return ok;
}

// ---------------------------------------------------------------- tables

namespace {

// Class type entries for the four option properties of the report's table.
constexpr TypeInfo tiEngineOptions{"TfrxEngineOptions", Kind::Class, {}, nullptr,
                                   &TfrxEngineOptions::staticClassInfo};
constexpr TypeInfo tiPreviewOptions{"TfrxPreviewOptions", Kind::Class, {}, nullptr,
                                    &TfrxPreviewOptions::staticClassInfo};
constexpr TypeInfo tiPrintOptions{"TfrxPrintOptions", Kind::Class, {}, nullptr, &TfrxPrintOptions::staticClassInfo};
constexpr TypeInfo tiReportOptions{"TfrxReportOptions", Kind::Class, {}, nullptr,
                                   &TfrxReportOptions::staticClassInfo};

} // namespace

const ClassInfo &TfrxCustomEngine::staticClassInfo()
{
    // DoublePass is a computed property read from the report's engine options; the others are the
    // engine's fields.
    static const PropInfo props[] = {
        field<&TfrxCustomEngine::CurColumn>("CurColumn", tiInteger),
        field<&TfrxCustomEngine::CurVColumn>("CurVColumn", tiInteger),
        field<&TfrxCustomEngine::CurX>("CurX", tiExtended),
        field<&TfrxCustomEngine::CurY>("CurY", tiExtended),
        property<&TfrxCustomEngine::DoublePass>("DoublePass", tiBoolean),
        field<&TfrxCustomEngine::FinalPass>("FinalPass", tiBoolean),
        field<&TfrxCustomEngine::PageHeight>("PageHeight", tiExtended),
        field<&TfrxCustomEngine::PageWidth>("PageWidth", tiExtended),
        field<&TfrxCustomEngine::StartDate>("StartDate", tiDateTime),
        field<&TfrxCustomEngine::StartTime>("StartTime", tiDateTime),
        field<&TfrxCustomEngine::TotalPages>("TotalPages", tiInteger),
    };
    // Built once on first call and shared from then on; it registers the engine as a TPersistent
    // descendant.
    static const ClassInfo info = makeClassInfo<TfrxCustomEngine, TPersistent>("TfrxCustomEngine", props);
    return info;
}

TfrxCustomPreviewPages::~TfrxCustomPreviewPages()
{
    // The preview pages own their Outline and delete it; SetUpScript registers that pointer as the
    // script's Outline.
    delete Outline;
}

const ClassInfo &TfrxCustomOutline::staticClassInfo()
{
    static const ClassInfo info = makeClassInfo<TfrxCustomOutline, TPersistent>("TfrxCustomOutline", {});
    return info;
}

const ClassInfo &TfrxReport::staticClassInfo()
{
    // Each property pairs a getter (and setter where there is one) with its published type.
    // OldStyleProgress defaults to 0, and ShowProgress and StoreInDFM default to 1.
    static const PropInfo props[] = {
        property<&TfrxReport::Version, &TfrxReport::SetVersion>("Version", tiString),
        property<&TfrxReport::DataSet, &TfrxReport::SetDataSet>("DataSet", tiDataSetRef),
        property<&TfrxReport::DataSetName, &TfrxReport::SetDataSetName>("DataSetName", tiString),
        field<&TfrxReport::DotMatrixReport>("DotMatrixReport", tiBoolean),
        property<&TfrxReport::EngineOptions, &TfrxReport::SetEngineOptions>("EngineOptions", tiEngineOptions),
        field<&TfrxReport::IniFile>("IniFile", tiString),
        field<&TfrxReport::OldStyleProgress>("OldStyleProgress", tiBoolean).defaultsTo(0),
        property<&TfrxReport::PreviewOptions, &TfrxReport::SetPreviewOptions>("PreviewOptions", tiPreviewOptions),
        property<&TfrxReport::PrintOptions, &TfrxReport::SetPrintOptions>("PrintOptions", tiPrintOptions),
        property<&TfrxReport::ReportOptions, &TfrxReport::SetReportOptions>("ReportOptions", tiReportOptions),
        field<&TfrxReport::ScriptLanguage>("ScriptLanguage", tiString),
        property<&TfrxReport::ScriptText, &TfrxReport::SetScriptText>("ScriptText", tiStrings),
        field<&TfrxReport::ShowProgress>("ShowProgress", tiBoolean).defaultsTo(1),
        field<&TfrxReport::StoreInDFM>("StoreInDFM", tiBoolean).defaultsTo(1),
        field<&TfrxReport::OnRunDialogs>("OnRunDialogs", tiString),
        field<&TfrxReport::OnStartReport>("OnStartReport", tiString),
        field<&TfrxReport::OnStopReport>("OnStopReport", tiString),
    };
    static const ClassInfo info = makeClassInfo<TfrxReport, TfrxComponent>("TfrxReport", props);
    return info;
}

// ---------------------------------------------------------------- unit

namespace {

// A class name together with the function that returns its class table, in registration order.
struct UnitClass {
    const char *name;
    const ClassInfo &(*info)(); // none: the class arrives with its own unit
};

// The order of registration; the bands, pages and views take their places
// as they land.
const UnitClass kUnitClasses[] = {
    {"TfrxChild", &TfrxChild::staticClassInfo},
    {"TfrxColumnFooter", &TfrxColumnFooter::staticClassInfo},
    {"TfrxColumnHeader", &TfrxColumnHeader::staticClassInfo},
    {"TfrxCustomMemoView", &TfrxCustomMemoView::staticClassInfo},
    {"TfrxMasterData", &TfrxMasterData::staticClassInfo},
    {"TfrxDetailData", &TfrxDetailData::staticClassInfo},
    {"TfrxSubdetailData", &TfrxSubdetailData::staticClassInfo},
    {"TfrxDataBand4", &TfrxDataBand4::staticClassInfo},
    {"TfrxDataBand5", &TfrxDataBand5::staticClassInfo},
    {"TfrxDataBand6", &TfrxDataBand6::staticClassInfo},
    {"TfrxDialogPage", &TfrxDialogPage::staticClassInfo},
    {"TfrxFooter", &TfrxFooter::staticClassInfo},
    {"TfrxFrame", &TfrxFrame::staticClassInfo},
    {"TfrxGroupFooter", &TfrxGroupFooter::staticClassInfo},
    {"TfrxGroupHeader", &TfrxGroupHeader::staticClassInfo},
    {"TfrxHeader", &TfrxHeader::staticClassInfo},
    {"TfrxHighlight", &TfrxHighlight::staticClassInfo},
    {"TfrxLineView", &TfrxLineView::staticClassInfo},
    {"TfrxMemoView", &TfrxMemoView::staticClassInfo},
    {"TfrxOverlay", &TfrxOverlay::staticClassInfo},
    {"TfrxPageFooter", &TfrxPageFooter::staticClassInfo},
    {"TfrxPageHeader", &TfrxPageHeader::staticClassInfo},
    {"TfrxPictureView", &TfrxPictureView::staticClassInfo},
    {"TfrxReport", &TfrxReport::staticClassInfo},
    {"TfrxReportPage", &TfrxReportPage::staticClassInfo},
    {"TfrxReportSummary", &TfrxReportSummary::staticClassInfo},
    {"TfrxReportTitle", &TfrxReportTitle::staticClassInfo},
    {"TfrxShapeView", &TfrxShapeView::staticClassInfo},
    {"TfrxSubreport", &TfrxSubreport::staticClassInfo},
    {"TfrxSysMemoView", &TfrxSysMemoView::staticClassInfo},
    {"TfrxStyleItem", &TfrxStyleItem::staticClassInfo},
    {"TfrxNullBand", &TfrxNullBand::staticClassInfo},
    {"TfrxCustomLineView", &TfrxCustomLineView::staticClassInfo},
};

} // namespace

// The names are built once, in table order, on the first call.
const QStringList &ReportUnitClassNames()
{
    static const QStringList names = [] {
        QStringList list;
        for (const UnitClass &c : kUnitClasses)
            list << QString::fromLatin1(c.name);
        return list;
    }();
    return names;
}

// Registration order is cursors, then component, data set and option classes, then the table's
// classes in order, then the export filter base, and finally the script messages copied into the
// library's resources.
void InitReportUnit(XmlReportLibrary &library, const std::function<void()> &installCursors)
{
    // The lock, the data set list and the hook object came with the library.
    if (installCursors)
        installCursors();
    // The class library's registry takes a class again as it was.
    RegisterComponentClasses();
    RegisterDataSetClasses();
    RegisterOptionClasses();
    for (const UnitClass &c : kUnitClasses)
        if (c.info)
            registerClass(c.info());
    registerClass(TfrxCustomExportFilter::staticClassInfo());
    library.Resources.CopyScriptMessages(library.Scripts().Messages);
}

} // namespace xmlreports

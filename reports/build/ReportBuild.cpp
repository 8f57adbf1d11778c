// The report component's building half: creation, the passes of a build and
// the progress display.
#include "reports/model/ReportComponent.h"

#include "reports/build/BandRuntime.h"
#include "reports/model/BandLayout.h"
#include "reports/model/DataDictionary.h"
#include "reports/build/FunctionLibraries.h"
#include "reports/model/ReportFiles.h"
#include "reports/model/ReportLibrary.h"
#include "reports/model/ReportViews.h"
#include "reports/language/ResourceTexts.h"

#include "platform/Environment.h"
#include "platform/UserAnswers.h"

#include <QBuffer>
#include <QScopedValueRollback>

#include <algorithm>


namespace reports {

namespace {

// What a script of the report being built may change.
class ReportHost : public ScriptHost {
public:
    // Keeps a reference to the report, not a copy, so the report must outlive this host; the
    // destructor of TfrReport clears the library's pointer to its own host for the same reason.
    explicit ReportHost(TfrReport &report) : report_(report) {}
    // A variable of the report's dictionary (no category) takes the value
    // for the build; it was made a report variable of the program's run,
    // which every later build and the template's XML form then took for
    // the author's expression.
    bool SetDictionaryVariable(const QString &name, const Variant &value) override
    {
        DataDictionary *dictionary = FileDictionary(report_);
        // Returns false when the report has no dictionary, when the name begins with a space, or
        // when the name is not among the dictionary's variables; only a listed name is assigned.
        if (!dictionary || name.startsWith(u' ') || dictionary->Variables.IndexOf(name) < 0)
            return false;
        dictionary->AssignVariable(name, value);
        return true;
    }
    // Acts only when the current page is of type 1, the page type that DoBuildReport initialises
    // before the printed pages and finishes after them; any other current page leaves the request
    // unused.
    void SetModalResult(int result) override
    {
        if (Page *page = report_.Library().State.CurrentPage; page && page->PageType == 1)
            page->ModalResult = result;
    }
    // The two steps are independent: with no current page the current band is still flagged, and
    // with no current band only the page's position moves.
    void SetCurY(int y) override
    {
        BuildState &state = report_.Library().State;
        if (Page *page = state.CurrentPage)
            page->CurY = y;
        if (auto *band = static_cast<TfrBand *>(state.CurrentBand))
            band->KeepCurY = true;
    }
    // Without a window set the text is dropped, so a script may call this in any build.
    void ShowProgress(const QString &text) override
    {
        if (report_.Windows)
            report_.Windows->SetProgressLine(text);
    }
    // Refuses a name that resolves to no object, and a property that both reads as null and cannot
    // be found; a property that exists but currently reads null can still be set.
    bool SetObjectProperty(const QString &name, const Variant &value) override
    {
        const PropertyTarget target = FindObjectForProperty(report_.Library(), name);
        if (!target.Object)
            return false;
        if (target.Object->GetProperty(target.Property).isNull() && !target.Object->FindProperty(target.Property))
            return false;
        target.Object->SetProperty(target.Property, value);
        return true;
    }

private:
    TfrReport &report_;
};

// A subreport that shows, through other subreports, the page it lies on:
// every page of such a ring is a subreport's, which none prints by itself,
// and the report came out empty without a word. The first one found, said.
QString subreportRing(const TfrReport &report)
{
    // Lists, for one page of type 0, each subreport on it that points to another existing page,
    // with that page's index; a subreport that points to its own page or to a missing index is
    // left out.
    const auto shownBy = [&report](int index) {
        std::vector<std::pair<const SubReportView *, int>> shown;
        if (const Page *page = report.PageAt(index); page && page->PageType == 0)
            for (const auto &o : page->Objects)
                if (const auto *sub = dynamic_cast<const SubReportView *>(o.get());
                    sub && sub->PageIndex != index && report.PageAt(sub->PageIndex))
                    shown.emplace_back(sub, sub->PageIndex);
        return shown;
    };
    // Depth-first search from each subreport's target page: the ring is found when a page reached
    // shows page i again. Example: page 0 holds subreport A showing page 1 and page 1 holds B
    // showing page 0; for i = 0, first = 1, shownBy(1) yields (B, 0) and the message names A, page
    // 1 and page 0.
    for (int i = 0; i < static_cast<int>(report.Pages.size()); ++i)
        for (const auto &[sub, first] : shownBy(i)) {
            std::vector<int> pending{first};
            // Each page is queued at most once, so a cycle that does not pass through page i
            // cannot loop forever; page i itself is never marked, since reaching it ends the
            // search.
            std::vector<bool> seen(report.Pages.size());
            seen[static_cast<size_t>(first)] = true;
            while (!pending.empty()) {
                const int at = pending.back();
                pending.pop_back();
                for (const auto &next : shownBy(at)) {
                    if (next.second == i)
                        return QStringLiteral("Подотчёт %1 показывает страницу %2, а она через подотчёты показывает "
                                              "страницу %3, на которой он лежит: ни одна из них не печатается")
                            .arg(sub->Name, report.PageAt(first)->Name, report.PageAt(i)->Name);
                    if (!seen[static_cast<size_t>(next.second)]) {
                        seen[static_cast<size_t>(next.second)] = true;
                        pending.push_back(next.second);
                    }
                }
            }
        }
    // An empty result means no ring; DoBuildReport tests for emptiness.
    return {};
}

QString progressCaption(const TfrReport &report)
{
    // The caption is resource text 55203, followed by " - " and the title only when the title is
    // not empty.
    QString caption = GetResourceText(55203);
    if (!report.Title.isEmpty())
        caption += QStringLiteral(" - ") + report.Title;
    return caption;
}

} // namespace

// A host separate from the report's own host_; the caller owns it and it must not outlive the
// report.
std::unique_ptr<ScriptHost> MakeReportHost(TfrReport &report)
{
    return std::make_unique<ReportHost>(report);
}

void TfrReport::Clear()
{
    // Pages go first, so the build state's page, band and view pointers are cleared below to avoid
    // pointing into deleted pages.
    Pages.clear();
    Dictionary->Clear();
    DoublePass = false;
    ResetReportInfo();
    BuildState &state = Library().State;
    state.CurrentView = nullptr;
    state.CurrentBand = nullptr;
    state.CurrentPage = nullptr;
    state.DocumentMode = 0;
}

void TfrReport::installHandlers()
{
    // The host is made once and reused; the parser callbacks are bound on every call, so whatever
    // another report bound there before is replaced by this report's handlers.
    if (!host_)
        host_ = std::make_unique<ReportHost>(*this);
    ReportLibrary &lib = Library();
    lib.ReportParser.OnGetValue = [this](const QString &name, Variant &value) { GetVariableValue(name, value); };
    lib.ReportParser.OnFunction = [this](const QString &name, const QString &p1, const QString &p2,
                                         const QString &p3, Variant &value) { DoFunction(name, p1, p2, p3, value); };
    lib.State.CurrentScriptHost = host_.get();
}

void TfrReport::SetPrinterTo(const QString &name)
{
    // With PrintToDefault set the printer is left alone, but the name is still stored. An unknown
    // name (index -1) changes nothing, and the index is set only when it differs.
    if (!PrintToDefault) {
        Printer &printer = ReportPrinter(Library());
        const int index = printer.Printers.indexOf(name);
        if (index >= 0 && index != printer.PrinterIndex())
            printer.SetPrinterIndex(index);
    }
    PrnName = name;
}

bool TfrReport::PrepareReport()
{
    BuildState &state = Library().State;
    // The library's own functions (the aggregates among them) are there for
    // every build, whoever started the program.
    RegisterStandardFunctionLibraries(Library());
    // Applies the stored printer name again, since the printer list or default may have changed
    // since it was chosen.
    SetPrinterTo(PrnName);
    state.DocumentMode = 1;
    // The platform's clock, which tests pin.
    RunDateTime = platform::currentDateTime();
    state.CurrentPage = nullptr;
    state.CurrentBand = nullptr;
    // This report becomes both current and master; FINALPASS is read from the master, so a report
    // built inside this one sees this build's pass.
    state.CurrentReport = state.MasterReport = this;
    // A page that asks for the page count or shows each sheet's totals on
    // the objects outside its bands is built twice: the first pass counts
    // the sheets and each sheet's totals. The template keeps its setting.
    const QScopedValueRollback<bool> keepDoublePass(DoublePass);
    // Example: a template with DoublePass off and one type 0 page that wants two passes builds
    // twice this time, and the rollback turns DoublePass off again when PrepareReport returns.
    DoublePass = DoublePass || std::any_of(Pages.begin(), Pages.end(), [](const auto &p) {
                     return p->PageType == 0 && p->WantsTwoPasses();
                 });
    // TwoPassRequested keeps the decision for the whole build, while RunPasses switches DoublePass
    // off during the final pass.
    TwoPassRequested = DoublePass;
    installHandlers();

    // The build runs on the template; its stored form is put back afterwards,
    // so nothing a script changed stays in it.
    TemplateSnapshot saved(*this);
    // However the template was laid out (a file, a script, a designer of
    // another make), every band prints its own objects.
    for (const auto &page : Pages)
        if (page->PageType == 0)
            NormalizeBandLayout(*page);
    if (OnBeginDoc)
        OnBeginDoc();
    const bool completed = RunPasses();
    if (OnEndDoc)
        OnEndDoc();
    // The error is copied before the snapshot is restored and before the state is cleared below,
    // so it can still be shown afterwards.
    const bool errorFlag = state.ClassErrorFlag;
    const QString errorText = state.ClassErrorText;
    saved.Restore();
    FinalPass = false;
    // The build succeeds only if RunPasses completed, nothing terminated it and no StopBuild was
    // left set.
    bool result = completed && !Terminated;
    if (state.StopBuild)
        result = false;
    // An error shows a message and discards the prepared pages; a stop without an error discards
    // them without a message.
    if (errorFlag) {
        platform::answers().messageDlg(errorText, platform::MsgType::Error, platform::mbOK, GetResourceText(55206));
        EMFPages->Clear();
        result = false;
    } else if (state.StopBuild) {
        EMFPages->Clear();
    }
    // Leaves the library's error and pass state cleared for the next build, whichever way this one
    // ended.
    state.ClassErrorFlag = false;
    state.ClassErrorText.clear();
    state.MeasuringPass = 0;
    state.CurrentBand = nullptr;
    return result;
}

void TfrReport::RunPass()
{
    DoBuildReport();
}

// begin resets the per-pass state once, before the first pass runs.
bool TfrReport::RunPasses()
{
    BuildState &state = Library().State;
    auto begin = [&] {
        Terminated = false;
        state.AppendToPrevPage = false;
        state.MeasuringPass = 0;
        FinalPass = true;
        state.PageNo = 0;
        EMFPages->Clear();
    };
    begin();
    QString line;
    if (DoublePass) {
        // In a two-pass build the first pass only measures: it is not final, and its progress line
        // uses the measuring text 55204.
        state.MeasuringPass = 1;
        FinalPass = false;
        line = GetResourceText(55204);
    } else {
        line = GetResourceText(55205);
        // A single pass that was not asked to count pages reports a page total of 0.
        if (!TwoPassRequested)
            TotalPages = 0;
    }
    // Runs one or two passes. CloseProgress gets 2 when the build was terminated and 1 otherwise.
    auto work = [this, &state] {
        RunPass();
        if (FinalPass) {
            if (Windows)
                Windows->CloseProgress(Terminated ? 2 : 1);
            return;
        }
        // The measuring pass's prepared page count becomes the total that TOTALPAGES and the
        // progress line show in the final pass.
        TotalPages = EMFPages->Count();
        // A terminated first pass discards its pages and skips the final pass.
        if (Terminated) {
            EMFPages->Clear();
            if (Windows)
                Windows->CloseProgress(2);
            return;
        }
        // The second pass is the final one: it knows the page count.
        Terminated = false;
        state.AppendToPrevPage = false;
        state.MeasuringPass = 0;
        FinalPass = true;
        state.PageNo = 0;
        EMFPages->Clear();
        if (Windows)
            Windows->SetProgressLine(GetResourceText(55205) + QStringLiteral("  1"));
        // With DoublePass off during the final pass, DoBuildReport's test `!finalOfTwo ||
        // !DoublePass` holds, so objects are prepared again; DoublePass is set back on afterwards
        // for the rollback in PrepareReport.
        DoublePass = false;
        RunPass();
        DoublePass = true;
        if (Windows)
            Windows->CloseProgress(Terminated ? 2 : 1);
    };
    // With a progress callback set, progress turned off or no window, work runs directly and
    // counts as completed; otherwise the window runs it, and its return value becomes the result.
    if (OnProgress || !ShowProgress || !Windows) {
        work();
        return true;
    }
    return Windows->RunProgress(progressCaption(*this), line + QStringLiteral("  1"), work);
}

void TfrReport::DoBuildReport()
{
    BuildState &state = Library().State;
    CanRebuild = true;
    state.DocumentMode = 1;
    state.CurrentReport = this;
    Dictionary->PrepareValues();
    installHandlers();
    state.ClassErrorFlag = false;
    // In a multiple report the whole set of pages is built once for each record of ReportDataset,
    // from its first record until Eof.
    const bool multiple = ReportDataset && ReportType == TfrReportType::rtMultiple;
    if (multiple) {
        ReportDataset->Init();
        ReportDataset->First();
    }
    // In the final pass of a two-pass build, the pages' Skip flags and StopBuild keep what the
    // measuring pass left.
    const bool finalOfTwo = FinalPass && TwoPassRequested;
    if (!finalOfTwo) {
        for (const auto &p : Pages)
            p->Skip = false;
        state.StopBuild = false;
    }
    // Only std::exception is caught: it is reported as an expression error and ends the build. Any
    // other exception leaves DoBuildReport.
    auto guarded = [this](const std::function<void()> &step) {
        try {
            step();
        } catch (const std::exception &e) {
            ReportExpressionError(Library(), QString::fromUtf8(e.what()));
            Terminated = true;
        }
    };
    // Type 1 pages are initialised first; a StopBuild set by one of them stops the rest.
    for (const auto &p : Pages) {
        if (p->PageType != 1)
            continue;
        guarded([&] { p->InitReport(); });
        if (state.StopBuild)
            break;
    }
    // A ring becomes the build's error text, which PrepareReport shows after the passes.
    if (const QString ring = subreportRing(*this); !ring.isEmpty() && !state.StopBuild) {
        state.ClassErrorFlag = true;
        state.ClassErrorText = ring;
        Terminated = true;
    }
    if (!state.StopBuild) {
        for (const auto &p : Pages)
            if (p->PageType == 0) {
                state.CurrentPage = p.get();
                guarded([&] { p->InitReport(); });
            }
        if (!finalOfTwo || !DoublePass)
            for (const auto &p : Pages)
                if (p->PageType == 0 && !Terminated) {
                    state.CurrentPage = p.get();
                    guarded([&] { p->PrepareObjectsForBuild(); });
                }
        // One round over all the pages per dataset record; a report that is not multiple makes
        // exactly one round.
        while (!Terminated) {
            ShowProgressPage(state.PageNo + 1);
            for (size_t i = 0; i < Pages.size() && !Terminated; ++i) {
                Page *page = Pages[i].get();
                state.CurrentPage = page;
                page->PageNumber = static_cast<int>(i) + 1;
                // An invisible page only runs its script; a visible type 0 page is formed unless
                // it is marked Skip.
                if (!page->Visible)
                    guarded([&] { page->RunScript(page->Script); });
                else if (page->PageType == 0 && !page->Skip) {
                    page->Mode = 0;
                    guarded([&] { page->FormPage(); });
                }
                // When the next page prints onto the previous one, the page number steps back and
                // AppendToPrevPage is set. Otherwise PageNo becomes the count of prepared pages,
                // e.g. 3 after three sheets.
                if (i + 1 < Pages.size() && Pages[i + 1]->PrintToPrevPage) {
                    --state.PageNo;
                    state.AppendToPrevPage = true;
                } else {
                    state.PageNo = EMFPages->Count();
                    ShowProgressPage(state.PageNo);
                }
            }
            ShowProgressPage(state.PageNo);
            if (!multiple)
                break;
            ReportDataset->Next();
            if (ReportDataset->Eof())
                break;
        }
    }
    // Type 0 pages are finished before type 1 pages, the reverse of the order in which they were
    // initialised; this also runs after a stop or error.
    for (const auto &p : Pages)
        if (p->PageType == 0)
            p->DoneReport();
    for (const auto &p : Pages)
        if (p->PageType == 1)
            p->DoneReport();
    if (multiple)
        ReportDataset->Exit();
}

void TfrReport::ShowProgressPage(int n)
{
    // A progress callback takes the place of the window entirely.
    if (OnProgress) {
        OnProgress(n);
        return;
    }
    if (!ShowProgress || !Windows)
        return;
    // The measuring text is used only in the first pass of a two-pass build. Example: in the final
    // pass with n = 4 and TotalPages = 9, text 55205, "  4", text 55199 and "9" are joined.
    QString text = (FinalPass || !TwoPassRequested ? GetResourceText(55205) : GetResourceText(55204))
                   + QStringLiteral("  ") + QString::number(n);
    if ((FinalPass && TwoPassRequested) || CurrentFilter)
        text += QStringLiteral(" ") + GetResourceText(55199) + QStringLiteral(" ") + QString::number(TotalPages);
    Windows->SetProgressLine(text);
}

void TfrReport::ShowReport()
{
    // The prepared report is shown only when the build succeeded.
    if (PrepareReport())
        ShowPreparedReport();
}

TfrReport::~TfrReport()
{
    // Clears the library's pointers to this report and its host, so the shared build state does
    // not keep them after destruction.
    BuildState &state = Library().State;
    if (state.CurrentReport == this)
        state.CurrentReport = nullptr;
    if (state.MasterReport == this)
        state.MasterReport = nullptr;
    if (state.CurrentScriptHost == host_.get())
        state.CurrentScriptHost = nullptr;
}

void TfrReport::ResetReportInfo()
{
    ReportComment.clear();
    ReportName.clear();
    ReportAutor.clear();
    ReportVersionMajor.clear();
    ReportVersionMinor.clear();
    ReportVersionRelease.clear();
    ReportVersionBuild.clear();
    ReportPassword.clear();
    // Both dates get the same moment, expressed in days.
    ReportCreateDate = ReportLastChange = NowAsDays();
    ReportPasswordFlag = 0;
    ReportGeneratorVersion = 88;
}

} // namespace reports

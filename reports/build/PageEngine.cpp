// The page engine: a report page's objects turned into linked runtime bands,
// the aggregates registered, and the page formed from its data sources level
// by level, with new pages, columns, page footers and the recording a
// subreport replays.
#include "reports/build/BandRuntime.h"
#include "reports/language/FunctionSplitter.h"
#include "reports/model/ReportComponent.h"
#include "reports/model/ReportLibrary.h"
#include "reports/model/ReportStreams.h"
#include "reports/model/ReportViews.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace reports {


namespace {

// Number of pages the master report has prepared so far, read from its EMFPages list; 0 when the
// library has no master TfrReport. FormPage and NewPage compare it before and after showing bands
// to tell whether a band started a page.
int preparedCount(const ReportLibrary &library)
{
    TfrReport *r = MasterTfrReport(library);
    return r ? r->EMFPages->Count() : 0;
}

// Adds this page to the master report's prepared pages. It does nothing without a master
// TfrReport, so preparedCount then stays 0.
void addPreparedPage(const Page &page)
{
    if (TfrReport *r = MasterTfrReport(page.Library()))
        r->EMFPages->Add(page);
}

// Calls OnEndPage with the page number on the current report and then on the master report. The
// master is skipped when it is the current report, so one handler never fires twice for a page. A
// report that is not a TfrReport, or has no handler, is passed over.
void fireEndPage(const ReportLibrary &library, int pageNo)
{
    const BuildState &state = library.State;
    auto fire = [pageNo](Report *r) {
        if (auto *report = dynamic_cast<TfrReport *>(r); report && report->OnEndPage)
            report->OnEndPage(pageNo);
    };
    fire(state.CurrentReport);
    if (state.MasterReport != state.CurrentReport)
        fire(state.MasterReport);
}

// Compiles an object's script into the same list it reads from; the error list is dropped. An
// empty script is left untouched.
void compileInPlace(ReportLibrary &library, QStringList &script)
{
    if (script.isEmpty())
        return;
    QStringList errors;
    library.ReportInterpreter.PrepareScript(script, script, errors);
}

// True only on the final pass of a two-pass build of the master report. InitReport and
// showLooseObjects use it to reuse what the first pass built.
bool finalPassOfTwo(const ReportLibrary &library)
{
    TfrReport *r = MasterTfrReport(library);
    return r && r->FinalPass && r->TwoPassRequested;
}

} // namespace

// Made and ended here, where its runtime bands are known: the page owns them.
Page::Page(ReportLibrary &library) : ReportObject(&library)
{
    // Applies the page's current paper settings through ChangePaper, as SetProperty does for a
    // single changed value.
    ChangePaper(pgSize, pgWidth, pgHeight, pgBin, pgOr);
}

Page::~Page() = default;

// While DocumentMode is 1, the usable bottom is raised by a defined page footer's height, so data
// bands stop above it. For example, a bottom margin of 1000 and a footer dy of 60 give 940.
int Page::RunBottomMargin() const
{
    int bottom = BottomMargin();
    if (Library().State.DocumentMode == 1)
        if (TfrBand *footer = BandOf(btPageFooter); footer && footer->IsDefined())
            bottom -= footer->dy;
    return bottom;
}

// Counts the column footer's height only while ColumnFooterCounts is set. FormPage clears it while
// the report summary is shown, so that band gets no room reserved for a column footer.
int Page::ColumnFooterHeight() const
{
    if (!ColumnFooterCounts)
        return 0;
    TfrBand *footer = BandOf(btColumnFooter);
    return footer && footer->IsDefined() ? footer->dy : 0;
}

// Band views' Runtime links are cleared before OwnedBands releases the bands, so no view keeps a
// pointer to a freed band. RunBands only points into OwnedBands. RecordList, LastBand and WasBand
// hold band pointers too, so they are cleared with them.
void Page::FreeBands()
{
    for (const auto &o : Objects)
        if (o->ObjectType == 2)
            static_cast<BandView *>(o.get())->Runtime = nullptr;
    RunBands.clear();
    OwnedBands.clear();
    LastBand = WasBand = nullptr;
    RecordList.clear();
}

// ---------------------------------------------------------------------------
// Preparing

void Page::InitReport()
{
    // Dialog pages (PageType 1) run their script and may show a window. Report pages build their
    // runtime bands. On the final pass of a two-pass build, a dialog page does nothing, so it is
    // not asked twice.
    BuildState &state = Library().State;
    TfrReport *report = CurrentTfrReport(Library());
    if (PageType == 1) {
        if (finalPassOfTwo(Library()))
            return;
        state.CurrentPage = this;
        // Reset before the script runs: a nonzero value set by the script skips the dialog, and 2
        // stops the build.
        ModalResult = 0;
        if (!Objects.empty() && Visible) {
            if (report && report->Windows)
                report->Windows->SetProgressVisible(false);
            RunScript(Script);
            if (ModalResult != 0) {
                if (ModalResult == 2)
                    state.StopBuild = true;
            } else {
                // Without a window service the page counts as accepted (1), and the build goes on.
                const int result = report && report->Windows ? report->Windows->ShowDialogPage(*this) : 1;
                if (result == 2)
                    state.StopBuild = true;
            }
            if (report && report->Windows)
                report->Windows->SetProgressVisible(true);
        } else {
            // A page that only asks through its script (INPUT) cancels the
            // build as a page with controls does: its script sets the modal
            // result to 2, which was passed over.
            RunScript(Script);
            if (ModalResult == 2)
                state.StopBuild = true;
        }
        InitFlag = true;
        return;
    }
    // On the final pass the bands from the first pass are kept. Memo texts from that pass are
    // cleared and each band's data set goes back to its first record.
    if (finalPassOfTwo(Library()) && !RunBands.empty()) {
        for (const auto &o : Objects)
            if (auto *memo = dynamic_cast<MemoView *>(o.get()))
                memo->LastText.clear();
        for (TfrBand *b : RunBands)
            if (b && b->DataSet)
                b->DataSet->First();
        return;
    }
    // Makes one band for every type from 0 to btNone, so RunBands can be indexed by any band type.
    // PrepareObjects fills the bands and adds more for extra views.
    FreeBands();
    LooseTotals.clear();
    for (int t = 0; t <= btNone; ++t) {
        OwnedBands.push_back(std::make_unique<TfrBand>(t, this));
        RunBands.push_back(OwnedBands.back().get());
    }
    PrepareObjects();
    // Record and column positions count from 1.
    CurPos = ColPos = 1;
    InitFlag = true;
}

// Turns the page's views into runtime bands. It saves CurrentPage and CurrentView, switches to
// this page and restores both at the end. Selected marks a non-band object that no band has taken
// yet. Any page a subreport shows, other than this one, gets Skip, so it is formed only inside its
// host and starts no pages of its own (NewPage returns early on Skip).
void Page::PrepareObjects()
{
    BuildState &state = Library().State;
    TfrReport *report = CurrentTfrReport(Library());
    Page *savedPage = state.CurrentPage;
    View *savedView = state.CurrentView;
    state.CurrentPage = this;
    std::vector<View *> free;
    for (const auto &ptr : Objects) {
        View *o = ptr.get();
        o->PreparedMode = true;
        o->ParentBand = nullptr;
        o->Selected = o->ObjectType != 2;
        compileInPlace(Library(), o->Script);
        if (auto *sub = dynamic_cast<SubReportView *>(o); sub && report)
            if (Page *shown = report->PageAt(sub->PageIndex); shown && shown != this)
                shown->Skip = true;
    }

    // Copies a band view's geometry, texts and flag bits into its runtime band, and links the two
    // both ways through View and Runtime.
    auto fill = [](TfrBand *band, BandView *view) {
        band->View = view;
        view->Runtime = band;
        band->Memo = view->Memo;
        band->Script = view->Script;
        band->Name = view->Name;
        band->x = view->Left;
        band->dx = view->Width;
        band->y = view->Top;
        band->dy = view->Height;
        const quint16 f = view->Flags;
        band->Stretched = f & flBandStretched;
        band->FormNewPage = f & flBandNewPageAfter;
        band->PrintIfSubsetEmpty = f & flBandPrintIfSubsetEmpty;
        band->PageBreak = f & flBandBreaked;
        band->OnFirstPage = f & flBandOnFirstPage;
        band->OnLastPage = f & flBandOnLastPage;
        band->RepeatHeader = f & flBandRepeatHeader;
        band->PrintChildIfInvisible = f & flBandPrintChildIfInvisible;
        band->Visible = view->Visible;
        band->ColumnCounter = 1;
    };
    auto bandViews = [this](int type) {
        std::vector<BandView *> out;
        for (const auto &o : Objects)
            if (o->ObjectType == 2 && static_cast<BandView *>(o.get())->GetBandType() == type)
                out.push_back(static_cast<BandView *>(o.get()));
        return out;
    };

    // Cross bands take the objects lying wholly inside their columns.
    for (int t = btCrossHeader; t <= btCrossFooter; ++t) {
        // Only the first view of each cross type is used. Text without ';' names the band's data
        // source; text with ';' holds band=source pairs, which are read further down.
        const auto views = bandViews(t);
        if (views.empty())
            continue;
        TfrBand *band = RunBands[t];
        fill(band, views.front());
        state.CurrentView = views.front();
        if (!views.front()->DisplayFormatText.contains(u';'))
            band->SetDataSource(views.front()->DisplayFormatText);
        for (const auto &ptr : Objects) {
            View *o = ptr.get();
            if (o->ObjectType == 2 || o->ParentBand)
                continue;
            // An object belongs to the cross band when its horizontal span lies wholly inside the
            // band's; its Left becomes relative to the band. Objects an earlier cross band took
            // are skipped. For example, Left 300 and Width 50 in a band at x 250 with dx 200 fit,
            // and Left becomes 50.
            if (o->Left >= band->x && o->Left + o->Width <= band->x + band->dx) {
                o->ParentBand = band;
                o->Left -= band->x;
                band->Objects.push_back(o);
            }
        }
    }

    // Both ends are inclusive, so an object on the border of two bands fits both. A free object
    // then goes to whichever band is processed first, since it then has a ParentBand.
    auto holds = [](const TfrBand *band, const View *o) { return o->Top >= band->y && o->Top <= band->y + band->dy; };
    // Visits the row band types below btCrossHeader and then btChild, skipping the cross types.
    for (int t = 0; t < btCrossHeader || t == btChild; t = t + 1 == btCrossHeader ? btChild : t + 1) {
        const auto views = bandViews(t);
        if (views.empty())
            continue;
        std::vector<TfrBand *> chain;
        // The first view of a type fills the band made in InitReport; each further view gets a new
        // owned band of the same type.
        for (size_t i = 0; i < views.size(); ++i) {
            TfrBand *band = RunBands[t];
            if (i > 0) {
                OwnedBands.push_back(std::make_unique<TfrBand>(t, this));
                band = OwnedBands.back().get();
            }
            fill(band, views[i]);
            // A source that cannot be taken is reported with the band's name.
            state.CurrentView = views[i];
            band->SetDataSource(views[i]->DisplayFormatText);
            // Loose objects first, then the cross-band objects, subreports last.
            for (int pass = 0; pass < 3; ++pass)
                for (const auto &ptr : Objects) {
                    View *o = ptr.get();
                    if (o->ObjectType == 2 || !holds(band, o))
                        continue;
                    const bool sub = o->ObjectType == 3;
                    const bool crossObject = o->ParentBand && o->ParentBand != band;
                    const bool freeObject = o->Selected && !o->ParentBand;
                    if ((pass == 0 && freeObject && !sub) || (pass == 1 && crossObject)
                        || (pass == 2 && freeObject && sub)) {
                        band->Objects.push_back(o);
                        // An object shared with a cross band keeps that band as its ParentBand;
                        // the row band only lists it.
                        if (!crossObject) {
                            o->ParentBand = band;
                            o->Selected = false;
                        }
                    }
                }
            chain.push_back(band);
        }
        // The stable sort orders bands of one type top to bottom and keeps view order on equal y.
        // The topmost band becomes RunBands[t], and Prev/Next link the chain, which the rest of
        // the engine walks.
        std::stable_sort(chain.begin(), chain.end(), [](const TfrBand *a, const TfrBand *b) { return a->y < b->y; });
        RunBands[t] = chain.front();
        for (size_t i = 0; i < chain.size(); ++i) {
            chain[i]->Prev = i > 0 ? chain[i - 1] : nullptr;
            chain[i]->Next = i + 1 < chain.size() ? chain[i + 1] : nullptr;
        }
    }
    // Positions become relative to the band that holds the object.
    for (TfrBand *first : RunBands)
        for (TfrBand *b = first; b; b = b->Next)
            if (b->Typ < btCrossHeader || b->Typ == btChild)
                for (View *o : b->Objects)
                    if (o->ParentBand == b)
                        o->Top -= b->y;
    for (TfrBand *first : RunBands)
        for (TfrBand *b = first; b; b = b->Next)
            if (b->Typ < btCrossHeader || b->Typ == btChild)
                for (View *o : b->Objects)
                    if (o->ParentBand && o->ParentBand != b)
                        o->Top -= b->y;

    // The rest lie outside every band.
    TfrBand *loose = RunBands[btNone];
    // The loose band sits at y 0, so objects outside every band keep their page positions.
    loose->y = 0;
    for (const auto &ptr : Objects)
        if (ptr->ObjectType != 2 && ptr->Selected && !ptr->ParentBand) {
            ptr->ParentBand = loose;
            ptr->Selected = false;
            loose->Objects.push_back(ptr.get());
        }

    // Headers and footers of each data level.
    for (int level = 0; level < 3; ++level) {
        // Header, data and footer types follow one another in threes from btMasterHeader, one
        // triple per level. A header links to the first data band lying wholly below its bottom: a
        // header at y 100 with dy 20 takes the first data band with y above 120. The search stops
        // at that band even when the band already has a header.
        const int header = btMasterHeader + 3 * level, data = header + 1, footer = header + 2;
        for (TfrBand *h = RunBands[header]; h && h->View; h = h->Next)
            for (TfrBand *d = RunBands[data]; d && d->View; d = d->Next)
                if (d->y > h->y + h->dy) {
                    if (!d->HeaderBand) {
                        d->HeaderBand = h;
                        h->DataBand = d;
                    }
                    break;
                }
        // A footer links to the last data band whose bottom does not pass the footer's top. For
        // data bands at 100..120 and 200..220 and a footer at y 210, the second band's bottom 220
        // exceeds 210, so the first band gets the footer.
        for (TfrBand *f = RunBands[footer]; f && f->View; f = f->Next) {
            TfrBand *before = nullptr;
            TfrBand *d = RunBands[data];
            for (; d && d->View; d = d->Next) {
                if (d->y + d->dy > f->y)
                    break;
                before = d;
            }
            if (before && !before->FooterBand) {
                before->FooterBand = f;
                f->DataBand = before;
            }
        }
    }
    // Group headers and footers in order.
    {
        // The nth group header is paired with the nth group footer of their chains; a header or
        // footer without a partner stays unpaired.
        TfrBand *g = RunBands[btGroupHeader];
        TfrBand *f = RunBands[btGroupFooter];
        for (; g && g->View && f && f->View; g = g->Next, f = f->Next) {
            g->FooterBand = f;
            f->DataBand = g;
        }
    }
    // Cross data sources of row bands: "band=source;" pairs.
    if (TfrBand *cross = RunBands[btCrossData]; cross->View && cross->View->DisplayFormatText.contains(u';')) {
        // A pair such as "MasterData1=Items;" gives the band named MasterData1 (name trimmed, case
        // ignored) a cross data set resolved from everything after the first '='.
        // resolveBandSource reports whether the band owns that set. Every band of the types from
        // btMasterHeader to btChild with that name gets a set of its own.
        const QStringList pairs = cross->View->DisplayFormatText.split(u';', Qt::SkipEmptyParts);
        for (const QString &pair : pairs) {
            const QString name = pair.section(u'=', 0, 0).trimmed();
            const QString source = pair.section(u'=', 1);
            for (int t = btMasterHeader; t <= btChild; ++t)
                for (TfrBand *b = RunBands[t]; b && b->View; b = b->Next)
                    if (b->View->Name.compare(name, Qt::CaseInsensitive) == 0) {
                        bool owned = false;
                        b->CrossDataSet = resolveBandSource(Library(), source, owned);
                        b->OwnsCrossDataSet = owned;
                        if (b->CrossDataSet)
                            b->CrossDataSet->Init();
                    }
        }
    }
    // Children; a name that is no band of the page links nothing.
    for (TfrBand *first : RunBands)
        for (TfrBand *b = first; b && b->View; b = b->Next)
            if (!b->View->ChildBand.isEmpty()) {
                // The child must be a band view other than the band itself; its runtime band
                // becomes Child.
                View *child = FindObject(b->View->ChildBand);
                if (child && child->ObjectType == 2 && child != b->View)
                    b->Child = static_cast<BandView *>(child)->Runtime;
            }
    // Group headers join the group list of their master data band.
    if (TfrBand *master = RunBands[btMasterData]; master->View) {
        // A group header with no Master joins the first master data band. A Master naming anything
        // but a band leaves the group out. Groups are appended in chain order and linked both ways
        // through NextGroup and PrevGroup.
        for (TfrBand *g = RunBands[btGroupHeader]; g && g->View; g = g->Next) {
            TfrBand *data = master;
            if (!g->View->Master.isEmpty()) {
                View *named = FindObject(g->View->Master);
                data = named && named->ObjectType == 2 ? static_cast<TfrBand *>(static_cast<BandView *>(named)->Runtime) : nullptr;
            }
            if (!data)
                continue;
            if (!data->FirstGroup) {
                data->FirstGroup = g;
            } else {
                data->LastGroup->NextGroup = g;
                g->PrevGroup = data->LastGroup;
            }
            data->LastGroup = g;
        }
    }
    // A column count of 0 is taken as 1, which also keeps the division below from being by zero.
    if (ColCount == 0)
        ColCount = 1;
    // Integer division. For example, margins 50 and 1050, two columns and a gap of 20 give (1000 -
    // 20) / 2 = 490.
    ColWidth = (RightMargin() - LeftMargin() - (ColCount - 1) * ColGap) / ColCount;
    state.CurrentPage = savedPage;
    state.CurrentView = savedView;
}

// Binds single-field objects to their data set for blob content, then registers every aggregate
// with the data band it sums over. Registration runs through the report parser while
// RegisteringAggregates is set.
void Page::PrepareObjectsForBuild()
{
    BuildState &state = Library().State;
    TfrReport *report = CurrentTfrReport(Library());
    // Objects that show one data field are bound to it for blob content.
    for (const auto &ptr : Objects) {
        View *o = ptr.get();
        o->BlobDataSet = nullptr;
        o->BlobField.clear();
        const QString text = o->Memo.join(QString());
        // Only a one-line memo starting with '[' and longer than two characters qualifies.
        // Text-only memos (type 0 with flTextOnly) are skipped.
        if (o->Memo.size() != 1 || !text.startsWith(u'[') || text.size() <= 2)
            continue;
        if (o->ObjectType == 0 && (o->Flags & flTextOnly))
            continue;
        // For [Base.Items."Pic"], ref is Base.Items."Pic", setName is Items (the part before the
        // last dot) and field is Pic with its quotes removed. [Pic] has no set name and binds
        // nothing. When several DBDataSets match, the last one wins.
        const QString ref = text.mid(1, text.lastIndexOf(u']') - 1);
        const QString setName = ref.section(u'.', 0, -2).section(u'.', -1);
        const QString field = ref.section(u'.', -1).remove(u'"');
        if (!report || setName.isEmpty())
            continue;
        for (Dataset *d : report->Components)
            if (auto *db = dynamic_cast<DBDataSet *>(d); db && db->Name.compare(setName, Qt::CaseInsensitive) == 0) {
                o->BlobDataSet = db->DataSet();
                o->BlobField = field;
            }
    }

    // Aggregates register with the data band they sum over.
    // The objects outside every band (type 22) show the sheet's, as the page
    // footer does.
    static const std::vector<int> shownIn[3] = {
        {3, 15, 6, 17, 1, btNone}, {3, 15, 6, 9, 17, 1, btNone}, {3, 15, 6, 9, 12, 17, 1, btNone}};
    // Holds the band types searched for each data level; each deeper level's list adds one type to
    // the one before.
    Variables none;
    // While this is set, evaluating an aggregate call registers it instead of computing it. It is
    // reset after the loop, even when an error was reported.
    state.RegisteringAggregates = true;
    Page *savedPage = state.CurrentPage;
    state.CurrentPage = this;
    // Collects the aggregate calls in the band's script and in each object's memo and script. Each
    // call is evaluated with the band as CurrentBand and CurrentView, so the registration knows
    // where the total is shown.
    auto search = [&](TfrBand *band) {
        QStringList calls;
        AggregateFunctionsSplitter splitter(none, calls);
        splitter.SplitScript(band->Script);
        for (View *o : band->Objects) {
            splitter.SplitMemo(o->Memo);
            splitter.SplitScript(o->Script);
        }
        state.CurrentBand = band;
        state.CurrentView = band->View;
        for (const QString &call : calls)
            Library().ReportParser.Calc(call);
    };
    // The first exception stops the search and is reported as an expression error. The state reset
    // below still runs.
    try {
        for (int level = 0; level < 3; ++level) {
            // Every data band of every level is paired with every band type listed for its level,
            // so one footer may register totals for several data bands. Child bands are followed
            // only from the first band of a type; the walk stops when a child returns to b or
            // points to itself.
            for (TfrBand *d = RunBands[btMasterData + 3 * level]; d && d->View; d = d->Next) {
                state.CurrentDataBand = d;
                for (int type : shownIn[level])
                    for (TfrBand *b = RunBands[type]; b && b->IsDefined(); b = b->Next) {
                        search(b);
                        if (b == RunBands[type])
                            for (TfrBand *c = b->ChildBand(); c && c != b; c = c->ChildBand() == c ? nullptr : c->ChildBand())
                                search(c);
                    }
            }
        }
        // Cross footers sum over the cross data band.
        if (TfrBand *cross = RunBands[btCrossData]; cross->View) {
            state.CurrentDataBand = cross;
            for (TfrBand *b = RunBands[btCrossFooter]; b && b->View; b = b->Next)
                search(b);
        }
    } catch (const std::exception &e) {
        ReportExpressionError(Library(), QString::fromUtf8(e.what()));
    }
    state.RegisteringAggregates = false;
    state.CurrentDataBand = nullptr;
    state.CurrentBand = nullptr;
    state.CurrentPage = savedPage;
}

// ---------------------------------------------------------------------------
// Forming

void Page::ShowBand(TfrBand *band)
{
    // A null band is ignored. In Mode 1 the draw is only recorded in RecordList, and PlayRecords
    // draws it later.
    if (!band)
        return;
    if (Mode == 1) {
        RecordList.push_back({Record::Draw, band});
        return;
    }
    band->Draw();
}

void Page::ShowBandByName(const QString &name)
{
    // Shows the first band, in RunBands order, whose view name matches with case ignored. An
    // unknown name shows nothing.
    for (TfrBand *first : RunBands)
        for (TfrBand *b = first; b; b = b->Next)
            if (b->View && b->View->Name.compare(name, Qt::CaseInsensitive) == 0) {
                ShowBand(b);
                return;
            }
}

void Page::FormPage()
{
    // Forms one report page from its data. Mode 0 does the sheet work (titles, headers, footers
    // and page numbers). Mode 1 only records draws and data moves for replay. With OnManualBuild
    // set, that handler replaces the data loop and the summary bands.
    BuildState &state = Library().State;
    TfrReport *report = CurrentTfrReport(Library());
    const bool manual = report && report->OnManualBuild;
    TfrBand *master = BandOf(btMasterData);

    // Without PrintIfEmpty, a missing, empty or failing master data set forms nothing. When
    // appending to the previous page, the page number still advances.
    if (report && !report->PrintIfEmpty) {
        bool empty = true;
        if (master && master->DataSet) {
            try {
                master->DataSet->First();
                empty = master->DataSet->Eof();
            } catch (const std::exception &) {
                empty = true;
            }
        }
        if (empty) {
            if (state.AppendToPrevPage)
                ++state.PageNo;
            return;
        }
    }
    DisableRepeatHeader = false;
    if (Mode == 0) {
        RunScript(Script);
        // A previous page with no room left (saved CurY at or past its bottom) cancels appending;
        // numbering resumes at the prepared page count.
        if (state.AppendToPrevPage && state.SavedCurY >= state.SavedCurBottomY) {
            state.AppendToPrevPage = false;
            state.FooterAtEnd = false;
            state.PageNo = preparedCount(Library());
        }
        // The saved bottom is reused only when the previous page's footer was printed at its end.
        CurBottomY = state.AppendToPrevPage && state.FooterAtEnd ? state.SavedCurBottomY : RunBottomMargin();
        CurColumn = 0;
        XAdjust = LeftMargin();
        RunTopY = TopMargin();
        if (state.AppendToPrevPage) {
            // The continued page is the last one prepared.
            state.PageNo = std::max(0, preparedCount(Library()) - 1);
            CurY = state.SavedCurY;
        } else {
            addPreparedPage(*this);
            SheetLastRecords.clear();
            CurY = TopMargin();
            ShowBand(BandOf(btOverlay));
            showLooseObjects();
        }
        LastStaticColumnY = CurY;
        if (!manual) {
            // If showing the report title added a page, that new page already showed the page and
            // column headers, so they are not shown here.
            const int before = preparedCount(Library());
            ShowBand(BandOf(btReportTitle));
            if (preparedCount(Library()) == before) {
                TfrBand *header = BandOf(btPageHeader);
                if (header && header->IsDefined() && header->OnFirstPage)
                    ShowBand(header);
                LastStaticColumnY = CurY;
                ShowBand(BandOf(btColumnHeader));
            }
        }
    }
    if (!manual) {
        // deepest is the highest level, from 1 to 3, with a defined data band. dataLoop starts at
        // level 1 and recurses down to it.
        int deepest = 0;
        for (int level = 1; level <= 3; ++level)
            if (TfrBand *d = BandOf(btMasterData + 3 * (level - 1)); d && d->IsDefined())
                deepest = level;
        std::vector<TfrBand *> pending;
        if (deepest > 0)
            dataLoop(1, deepest, pending);
    }
    if (Mode == 0) {
        if (manual) {
            report->OnManualBuild(this);
        } else {
            // DisableRepeatHeader keeps a page break inside the column footer or summary from
            // showing the column footer again.
            DisableRepeatHeader = true;
            ShowBand(BandOf(btColumnFooter));
            ColumnFooterCounts = false;
            ShowBand(BandOf(btReportSummary));
            ColumnFooterCounts = true;
            DisableRepeatHeader = false;
        }
        keepLooseTotals();
        // A page that has moved past its first column is saved as full (CurY at its bottom), so a
        // following appended page starts a new sheet.
        state.SavedCurY = CurColumn > 0 ? CurBottomY : CurY;
        state.SavedCurBottomY = CurBottomY;
        CurColumn = 0;
        XAdjust = LeftMargin();
        if (!manual) {
            TfrBand *footer = BandOf(btPageFooter);
            state.FooterAtEnd = false;
            // Here the footer is printed only on a first page that wants it or when it prints on
            // the last page. FooterAtEnd records whether it was printed, which stops
            // printPageFooters and FormPage from printing it again when the next page appends.
            if (footer && ((preparedCount(Library()) == 1 && footer->OnFirstPage) || footer->OnLastPage)) {
                state.FooterAtEnd = footer->IsDefined();
                printPageFooters(true);
            }
        }
        // OnEndPage receives the page's number, and the number then advances past it.
        const int pageNo = state.PageNo;
        fireEndPage(Library(), pageNo);
        state.PageNo = pageNo + 1;
    }
    WasBand = nullptr;
}

// Shows the records of one data level and recurses into the next. pending holds headers, group
// headers and records whose showing waits until a deeper level proves there is something to print;
// flush shows the defined ones and empties the list. All levels share one pending list.
void Page::dataLoop(int level, int deepest, std::vector<TfrBand *> &pending)
{
    auto push = [&pending](TfrBand *b) {
        if (b)
            pending.push_back(b);
    };
    auto flush = [this, &pending] {
        std::vector<TfrBand *> bands;
        bands.swap(pending);
        for (TfrBand *b : bands)
            if (b->IsDefined())
                ShowBand(b);
    };
    const int dataType = btMasterData + 3 * (level - 1);
    for (TfrBand *band = BandOf(dataType); band && !BuildStopped(Library()); band = band->Next) {
        Dataset *ds = band->DataSet;
        if (!ds || !band->View)
            continue;
        ds->First();
        // Mode 1 records the rewind so the replay starts the band's data from its first record
        // too.
        if (Mode == 1) {
            RecordList.push_back({Record::Rewind, band});
        } else {
            band->LinePos = band->LineThrough = 1;
            band->ClearLastTexts();
        }
        for (TfrBand *g = band->FirstGroup; g; g = g->NextGroup) {
            g->LinePos = g->LineThrough = 0;
            g->ClearLastTexts();
            g->HasGroupValue = false;
        }
        // A band with no records shows neither header nor footer.
        if (ds->Eof())
            continue;
        push(band->HeaderBand);
        for (TfrBand *g = band->FirstGroup; g; g = g->NextGroup) {
            push(g);
            ++g->LinePos;
            ++g->LineThrough;
        }
        if (band->FooterBand)
            band->FooterBand->InitValues();

        while (!ds->Eof() && !BuildStopped(Library())) {
            push(band);
            if (band->PrintIfSubsetEmpty)
                flush();
            bool counted = true;
            // If a record's deeper levels showed nothing, the record is still pending afterwards.
            // It is then dropped and not counted, unless PrintIfSubsetEmpty shows it anyway. At
            // the deepest level every record is shown at once.
            if (level < deepest) {
                dataLoop(level + 1, deepest, pending);
                if (!pending.empty()) {
                    if (band->PrintIfSubsetEmpty) {
                        flush();
                    } else {
                        pending.pop_back();
                        counted = false;
                    }
                }
            } else {
                flush();
            }
            ds->Next();

            // Only the first group in chain order whose value changed is handled, then the loop
            // breaks. At the end of the data every group counts as changed. Footers of the groups
            // inside it are pushed innermost first, followed by its own footer. An empty
            // GroupCondition compares a null value.
            for (TfrBand *g = band->FirstGroup; g; g = g->NextGroup) {
                const bool atEnd = ds->Eof();
                bool changed = atEnd || !g->HasGroupValue;
                if (!changed) {
                    const Variant now = g->GroupCondition.isEmpty() ? Variant() : Library().ReportParser.CalcPostfix(g->GroupCondition);
                    changed = platform::varCompare(now, g->LastGroupValue) != platform::VarRelation::Equal;
                }
                if (!changed)
                    continue;
                // The footers show the group's last record: the one before
                // the current, or, at the end of the data, the current one
                // (a data set at its end stays on its last record, so moving
                // back would show the one before it and print the last twice).
                bool movedBack = !atEnd;
                if (movedBack) {
                    try {
                        ds->Prior();
                    } catch (const std::exception &) {
                        movedBack = false;
                    }
                }
                // Inner groups restart their line numbers along with their footers.
                for (TfrBand *h = band->LastGroup; h && h != g; h = h->PrevGroup) {
                    push(h->FooterBand);
                    h->LinePos = h->LineThrough = 0;
                    if (h->FooterBand)
                        h->FooterBand->LinePos = h->FooterBand->LineThrough = 0;
                }
                push(g->FooterBand);
                flush();
                if (movedBack)
                    ds->Next();
                if (atEnd)
                    break;
                if (Mode == 0 && g->Visible && g->FormNewPage)
                    NewPage();
                // The changed group and every group inside it are shown again as headers for the
                // new group.
                for (TfrBand *h = g; h; h = h->NextGroup) {
                    push(h);
                    ++h->LinePos;
                    ++h->LineThrough;
                }
                // Lines count from 1 in the new group; the record just left
                // adds its line below only when it counted.
                band->LinePos = counted ? 0 : 1;
                band->ClearLastTexts();
                break;
            }

            // Mode 1 records the move so the replay advances the data set. In Mode 0 the counters
            // advance only for a counted record, and FormNewPage breaks the page after any record
            // but the last.
            if (Mode == 1) {
                RecordList.push_back({Record::Next, band});
            } else if (counted) {
                ++CurPos;
                ++band->LineThrough;
                ++band->LinePos;
                if (band->Visible && band->FormNewPage && !ds->Eof())
                    NewPage();
            }
        }
        // Bands still pending here were never flushed. The band's footer is then left out and only
        // the last pending entry is dropped.
        if (!pending.empty())
            pending.pop_back();
        else
            ShowBand(band->FooterBand);
    }
}

void Page::NewPage()
{
    // Closes the current sheet and opens the next. The order matters: column footer, kept loose
    // totals, page footers, then the new prepared page with overlay, loose objects, page header
    // and column header. Footers are printed before the page is added, so they still count the old
    // page.
    BuildState &state = Library().State;
    // A page printed inside another one starts no pages of its own.
    if (Skip)
        return;
    if (TfrReport *report = MasterTfrReport(Library()))
        report->ShowProgressPage(state.PageNo + 1);
    // During the summary (DisableRepeatHeader) the column footer was already shown and is not
    // repeated.
    if (!DisableRepeatHeader)
        ShowBand(BandOf(btColumnFooter));
    keepLooseTotals();
    PrintPageFooters();
    CurBottomY = RunBottomMargin();
    addPreparedPage(*this);
    SheetLastRecords.clear();
    state.AppendToPrevPage = false;
    ShowBand(BandOf(btOverlay));
    showLooseObjects();
    CurY = TopMargin();
    RunTopY = CurY;
    ShowBand(BandOf(btPageHeader));
    // Columns restart below the page header, not at the top margin.
    LastStaticColumnY = CurY;
    ShowBand(BandOf(btColumnHeader));
}

void Page::showLooseObjects()
{
    TfrBand *loose = BandOf(btNone);
    if (!loose)
        return;
    // Printed at the sheet's top, behind its bands, with the totals the
    // first pass kept for it; the sheet's records then count from nothing.
    const BuildState &state = Library().State;
    // On the final pass the loose band shows the totals the first pass kept for this page number;
    // a page with none kept gets an empty list.
    if (loose->IsDefined() && finalPassOfTwo(Library())) {
        const auto kept = LooseTotals.find(state.PageNo);
        loose->PutShownTotals(kept == LooseTotals.end() ? std::vector<KeptTotal>{} : kept->second);
    }
    ShowBand(loose);
}

void Page::keepLooseTotals()
{
    const BuildState &state = Library().State;
    TfrBand *loose = BandOf(btNone);
    // Kept only in Mode 0 on measuring pass 1, keyed by page number; a later call for the same
    // page replaces the entry.
    if (Mode == 0 && loose && loose->IsDefined() && state.MeasuringPass == 1)
        LooseTotals[state.PageNo] = loose->ShownTotals();
}

// Two passes are needed when TOTALPAGES appears as a whole word, case ignored, in the page script
// or any object's memo or script. They are also needed when an object outside every non-cross band
// holds an aggregate, because those totals are kept per page on the first pass. The band spans are
// inclusive, as in PrepareObjects.
bool Page::WantsTwoPasses() const
{
    // The page count, named in any text or script of the page.
    auto namesCount = [](const QStringList &lines) {
        static const QRegularExpression word(QStringLiteral("\\bTOTALPAGES\\b"),
                                             QRegularExpression::CaseInsensitiveOption);
        return std::any_of(lines.begin(), lines.end(), [](const QString &line) { return line.contains(word); });
    };
    if (namesCount(Script))
        return true;
    std::vector<std::pair<int, int>> bands;
    for (const auto &o : Objects)
        if (o->ObjectType == 2) {
            const int type = static_cast<const BandView *>(o.get())->GetBandType();
            if (type < btCrossHeader || type > btCrossFooter)
                bands.emplace_back(o->Top, o->Top + o->Height);
        }
    for (const auto &o : Objects) {
        if (namesCount(o->Memo) || namesCount(o->Script))
            return true;
        // Totals on an object outside every band.
        if (o->ObjectType == 2 || std::any_of(bands.begin(), bands.end(), [&](const auto &b) {
                return o->Top >= b.first && o->Top <= b.second;
            }))
            continue;
        Variables none;
        QStringList calls;
        AggregateFunctionsSplitter splitter(none, calls);
        splitter.SplitMemo(o->Memo);
        if (!calls.isEmpty())
            return true;
    }
    return false;
}

void Page::PrintPageFooters()
{
    // Footers here start at page 0 only when the footer itself prints on the first page.
    printPageFooters(false);
}

namespace {

// The open table a band's data source walks, if it walks one.
platform::db::DataSet *openTableOf(Dataset *dataSet)
{
    // Only a DBDataSet has a table: its own data set, otherwise its data source's. A table that is
    // closed or empty gives null, as does any other Dataset kind.
    auto *table = dynamic_cast<DBDataSet *>(dataSet);
    platform::db::DataSet *data = table ? table->DataSet() : nullptr;
    if (!data && table && table->DataSource())
        data = table->DataSource()->dataSet();
    return data && data->active() && !data->isEmpty() ? data : nullptr;
}

} // namespace

void Page::NoteSheetRecord(Dataset *dataSet)
{
    // Records are kept on the outermost host page. A page that hosts itself ends the walk, and the
    // depth limit of 64 stops a chain that loops.
    Page *sheet = this;
    for (int depth = 0; sheet->HostPage && sheet->HostPage != sheet && depth < 64; ++depth)
        sheet = sheet->HostPage;
    platform::db::DataSet *data = openTableOf(dataSet);
    if (!data)
        return;
    const int recNo = data->recNo();
    // One entry per data set, updated in place. The list is cleared each time a new sheet is
    // prepared.
    for (auto &[noted, at] : sheet->SheetLastRecords)
        if (noted == dataSet) {
            at = recNo;
            return;
        }
    sheet->SheetLastRecords.emplace_back(dataSet, recNo);
}

namespace {

// While it lives, the data sets noted on the page's sheet stand on the
// records the sheet printed last, then where they stood.
class SheetEndRecords {
public:
    // Moves each noted open table to its recorded record number, saving its position first; tables
    // already there are left alone.
    explicit SheetEndRecords(const Page &page)
    {
        for (const auto &[dataSet, recNo] : page.SheetLastRecords) {
            platform::db::DataSet *data = openTableOf(dataSet);
            if (!data || data->recNo() == recNo)
                continue;
            moved_.emplace_back(data, data->position());
            data->setRecNo(recNo);
        }
    }
    ~SheetEndRecords()
    {
        // Restored in reverse order, so when two entries move the same table, the position saved
        // first, where it stood before, is the one it ends at.
        for (auto it = moved_.rbegin(); it != moved_.rend(); ++it)
            it->first->restorePosition(it->second);
    }
    // Not copyable, so the positions are restored only once.
    SheetEndRecords(const SheetEndRecords &) = delete;
    SheetEndRecords &operator=(const SheetEndRecords &) = delete;

private:
    std::vector<std::pair<platform::db::DataSet *, platform::db::DataSet::Position>> moved_;
};

} // namespace

// Prints the page footer for every prepared page from PageNo up to the count, firing OnEndPage
// before each. For example, PageNo 2 with four pages prepared prints footers for pages 2 and 3 and
// leaves PageNo at 4. A null footer shows nothing, but OnEndPage still fires.
void Page::printPageFooters(bool firstPageToo)
{
    BuildState &state = Library().State;
    CurColumn = 0;
    XAdjust = LeftMargin();
    TfrBand *footer = BandOf(btPageFooter);
    const int count = preparedCount(Library());
    // A footer signs its sheet: it shows the records the sheet ends with.
    const SheetEndRecords sheetEnd(*this);
    if (state.PageNo != 0 || firstPageToo || (footer && footer->OnFirstPage)) {
        for (; state.PageNo < count; ++state.PageNo) {
            // An appended page whose footer already stands at its end gets no second footer.
            if (state.AppendToPrevPage && state.FooterAtEnd)
                continue;
            fireEndPage(Library(), state.PageNo);
            ShowBand(footer);
        }
    }
    state.PageNo = count;
}

bool Page::ContinueOnHostPage()
{
    // Lets a page printed inside another one continue on the host's next sheet. A host that is
    // itself skipped passes the request on up. CurrentPage points at the host while it breaks and
    // at this page again afterwards. Returns false when there is no distinct host or no host could
    // move.
    Page *host = HostPage;
    if (!host || host == this)
        return false;
    BuildState &state = Library().State;
    state.CurrentPage = host;
    bool moved = true;
    if (host->Skip)
        moved = host->ContinueOnHostPage();
    else
        host->NewPage();
    state.CurrentPage = this;
    if (!moved)
        return false;
    // The page goes on where the host's new sheet leaves room.
    CurY = RunTopY = host->CurY;
    CurBottomY = host->CurBottomY;
    return true;
}

void Page::NewColumn(TfrBand *band)
{
    // Moves to the next column, or to a new page after the last one. With three columns, columns 0
    // and 1 advance to the next column and column 2 breaks the page. Group headers marked
    // RepeatHeader are then shown again with Reprinting set, stopping at the group header that
    // caused the break. A data band's header is repeated when it is marked to be.
    if (Skip)
        return;
    if (CurColumn < ColCount - 1) {
        ShowBand(BandOf(btColumnFooter));
        ++CurColumn;
        XAdjust += ColWidth + ColGap;
        // Each column starts below the static headers, at the height the first column started.
        CurY = LastStaticColumnY;
        ShowBand(BandOf(btColumnHeader));
    } else {
        NewPage();
    }
    const bool fromGroup = band && band->Typ == btGroupHeader;
    for (TfrBand *g = BandOf(btGroupHeader); g && g->View; g = g->Next) {
        if (fromGroup && g == band)
            break;
        g->Reprinting = true;
        if (g->RepeatHeader && !DisableRepeatHeader)
            ShowBand(g);
        g->Reprinting = false;
    }
    if (band && band->IsDataBand() && band->HeaderBand && band->HeaderBand->RepeatHeader)
        ShowBand(band->HeaderBand);
}

// ---------------------------------------------------------------------------
// Replay

bool Page::PlayRecords()
{
    // Draws the recorded bands of a subreport, with Mode 0 so ShowBand draws instead of recording.
    // When a draw returns true, replay stops without advancing PlayFrom, Mode goes back to 1 and
    // the call returns true. A later call retries the same record.
    BuildState &state = Library().State;
    Mode = 0;
    while (PlayFrom < static_cast<int>(RecordList.size()) && !BuildStopped(Library())) {
        const Record &r = RecordList[PlayFrom];
        TfrBand *band = r.band;
        switch (r.kind) {
        case Record::Draw:
            // When LastBand is the band at PlayFrom, only its subreports are drawn; LastBand is
            // cleared once they finish.
            if (LastBand && LastBand == band) {
                if (band->DrawSubReports()) {
                    Mode = 1;
                    return true;
                }
                LastBand = nullptr;
            } else {
                state.CurrentPage = this;
                if (band->Draw()) {
                    Mode = 1;
                    return true;
                }
            }
            break;
        case Record::Rewind:
            if (band->DataSet)
                band->DataSet->First();
            // Only LinePos restarts; LineThrough keeps counting across rewinds, as in dataLoop.
            band->LinePos = 1;
            band->ClearLastTexts();
            break;
        case Record::Next:
            if (band->DataSet)
                band->DataSet->Next();
            ++CurPos;
            ++band->LineThrough;
            ++band->LinePos;
            break;
        }
        ++PlayFrom;
    }
    // All records played or the build stopped: returns false in Mode 1.
    Mode = 1;
    return false;
}

// ---------------------------------------------------------------------------

void Page::DoneReport()
{
    // After the first pass of a two-pass build nothing is released, so the final pass reuses the
    // bands (see InitReport).
    TfrReport *report = MasterTfrReport(Library());
    if (report && !report->FinalPass && report->TwoPassRequested)
        return;
    if (PageType == 1)
        ModalResult = 0;
    else
        FreeBands();
    InitFlag = false;
}

void Page::RunScript(const QStringList &lines)
{
    // Runs with no current view. A script with errors still runs whatever part was compiled; it is
    // skipped only when nothing compiled.
    if (lines.isEmpty())
        return;
    BuildState &state = Library().State;
    state.CurrentView = nullptr;
    QStringList compiled, errors;
    Library().ReportInterpreter.PrepareScript(lines, compiled, errors);
    if (!errors.isEmpty() && compiled.isEmpty())
        return;
    Library().ReportInterpreter.DoScript(compiled);
}

// ---------------------------------------------------------------------------
// Properties

namespace {

// Paper in tenths of a millimetre as report units of 5/18 mm, and back.
int tenthsToUnits(int tenths)
{
    // For example, 2100 tenths (210 mm) give 210 × 3.6 = 756 units.
    return static_cast<int>(std::lround(tenths / 10.0 * 18.0 / 5.0));
}
int unitsToTenths(int units)
{
    // The inverse: 756 units give 756 × 50 / 18 = 2100 tenths.
    return static_cast<int>(std::lround(units * 10.0 * 5.0 / 18.0));
}

} // namespace

// Dialog pages list window properties only; report pages list paper, margins and columns.
void Page::BuildPropertyList()
{
    ClearPropertyList();
    AddEnumProperty(QStringLiteral("Type"), QStringLiteral("ptReport;ptDialog"), {Variant(0), Variant(1)});
    AddProperty(QStringLiteral("Visible"), pkBoolean);
    if (PageType == 1) {
        AddEnumProperty(QStringLiteral("BorderStyle"), QStringLiteral("bsDialog;bsSizeable"), {Variant(3), Variant(2)});
        AddProperty(QStringLiteral("Caption"), pkString);
        AddProperty(QStringLiteral("Color"), pkColor);
        AddProperty(QStringLiteral("Left"), pkInteger);
        AddProperty(QStringLiteral("Top"), pkInteger);
        AddProperty(QStringLiteral("Width"), pkInteger);
        AddProperty(QStringLiteral("Height"), pkInteger);
        AddEnumProperty(QStringLiteral("Position"), QStringLiteral("poDesigned;poScreenCenter"), {Variant(0), Variant(4)});
        AddProperty(QStringLiteral("OnActivate"), pkEditor);
        return;
    }
    const QStringList papers = ReportPrinter(Library()).PaperNames;
    // The size list is the printer's paper names joined and ended with ';', or "No data" when the
    // printer has none.
    AddEnumProperty(QStringLiteral("Size"), papers.isEmpty() ? QStringLiteral("No data") : papers.join(u';') + u';',
                    {Variant::null()});
    AddProperty(QStringLiteral("Width"), pkInteger | pkLength);
    AddProperty(QStringLiteral("Height"), pkInteger | pkLength);
    AddProperty(QStringLiteral("LeftMargin"), pkInteger | pkLength);
    AddProperty(QStringLiteral("TopMargin"), pkInteger | pkLength);
    AddProperty(QStringLiteral("RightMargin"), pkInteger | pkLength);
    AddProperty(QStringLiteral("BottomMargin"), pkInteger | pkLength);
    AddEnumProperty(QStringLiteral("Orientation"), QStringLiteral("poPortrait;poLandscape"), {Variant(0), Variant(1)});
    AddProperty(QStringLiteral("PrintToPrevPage"), pkBoolean);
    AddProperty(QStringLiteral("StretchToPrintable"), pkBoolean);
    AddProperty(QStringLiteral("Columns"), pkInteger, ValueRange{-kMaxReportSpacing, kMaxReportSpacing});
    AddProperty(QStringLiteral("ColumnWidth"), pkInteger | pkLength);
    AddProperty(QStringLiteral("ColumnGap"), pkInteger | pkLength);
    AddProperty(QStringLiteral("OnBeforePrint"), pkEditor);
}

void Page::SetProperty(const QString &name, const Variant &value)
{
    // Names are matched with case ignored. Window names apply only to dialog pages, and paper
    // names only to report pages; any other name is ignored.
    const QString n = name.toUpper();
    if (n == u"NAME")
        Name = value.toString();
    else if (n == u"TYPE")
        PageType = value.toInt();
    else if (n == u"VISIBLE")
        Visible = value.toBool();
    else if (PageType == 1) {
        if (n == u"BORDERSTYLE")
            BorderStyle = value.toInt();
        else if (n == u"CAPTION")
            Caption = value.toString();
        else if (n == u"COLOR")
            Color = static_cast<std::uint32_t>(value.toInt64());
        else if (n == u"LEFT")
            WindowLeft = value.toInt();
        else if (n == u"TOP")
            WindowTop = value.toInt();
        else if (n == u"WIDTH")
            WindowWidth = value.toInt();
        else if (n == u"HEIGHT")
            WindowHeight = value.toInt();
        else if (n == u"POSITION")
            Position = value.toInt();
    } else if (n == u"SIZE") {
        const Printer &printer = ReportPrinter(Library());
        // A paper may be given by name or by index; an index outside the printer's paper list
        // changes nothing.
        const int index = value.isString() ? printer.PaperNames.indexOf(value.rawString()) : value.toInt();
        if (index >= 0 && index < printer.PaperSizesCount)
            ChangePaper(printer.PaperSizes[index], pgWidth, pgHeight, pgBin, pgOr);
    } else if (n == u"WIDTH" || n == u"HEIGHT") {
        const int tenths = unitsToTenths(value.toInt());
        // A typed width or height is converted to tenths of a millimetre and sets pgSize to 256;
        // the other dimension keeps its value.
        ChangePaper(256, n == u"WIDTH" ? tenths : pgWidth, n == u"HEIGHT" ? tenths : pgHeight, pgBin, pgOr);
    } else if (n == u"LEFTMARGIN")
        MarginLeft = value.toInt();
    else if (n == u"TOPMARGIN")
        MarginTop = value.toInt();
    else if (n == u"RIGHTMARGIN")
        MarginRight = value.toInt();
    else if (n == u"BOTTOMMARGIN")
        MarginBottom = value.toInt();
    else if (n == u"ORIENTATION")
        ChangePaper(pgSize, pgWidth, pgHeight, pgBin, value.toInt());
    else if (n == u"PRINTTOPREVPAGE")
        PrintToPrevPage = value.toBool();
    else if (n == u"STRETCHTOPRINTABLE")
        UseMargins = !value.toBool();
    else if (n == u"COLUMNS")
        ColCount = value.toInt();
    else if (n == u"COLUMNWIDTH")
        ColWidth = value.toInt();
    else if (n == u"COLUMNGAP")
        ColGap = value.toInt();
}

Variant Page::GetProperty(const QString &name)
{
    const QString n = name.toUpper();
    // While the document runs, margins come from the live margin methods, and the bottom one from
    // RunBottomMargin, which is raised by the page footer. Otherwise the stored values are
    // returned. Unknown names give null.
    const bool running = Library().State.DocumentMode == 1;
    if (n == u"NAME")
        return Variant(Name);
    if (n == u"TYPE")
        return Variant(PageType);
    if (n == u"VISIBLE")
        return Variant(Visible);
    if (PageType == 1) {
        if (n == u"BORDERSTYLE")
            return Variant(BorderStyle);
        if (n == u"CAPTION")
            return Variant(Caption);
        if (n == u"COLOR")
            return Variant(static_cast<qint64>(Color));
        if (n == u"LEFT")
            return Variant(WindowLeft);
        if (n == u"TOP")
            return Variant(WindowTop);
        if (n == u"WIDTH")
            return Variant(WindowWidth);
        if (n == u"HEIGHT")
            return Variant(WindowHeight);
        if (n == u"POSITION")
            return Variant(Position);
        return Variant::null();
    }
    if (n == u"SIZE") {
        // Size is read back as the printer's index for the current pgSize.
        const int index = ReportPrinter(Library()).PaperSizeIndex(pgSize);
        return Variant(index);
    }
    if (n == u"WIDTH")
        return Variant(tenthsToUnits(pgWidth));
    if (n == u"HEIGHT")
        return Variant(tenthsToUnits(pgHeight));
    if (n == u"LEFTMARGIN")
        return Variant(running ? LeftMargin() : MarginLeft);
    if (n == u"TOPMARGIN")
        return Variant(running ? TopMargin() : MarginTop);
    if (n == u"RIGHTMARGIN")
        return Variant(running ? RightMargin() : MarginRight);
    if (n == u"BOTTOMMARGIN")
        return Variant(running ? RunBottomMargin() : MarginBottom);
    if (n == u"ORIENTATION")
        return Variant(pgOr);
    if (n == u"PRINTTOPREVPAGE")
        return Variant(PrintToPrevPage);
    if (n == u"STRETCHTOPRINTABLE")
        return Variant(!UseMargins);
    if (n == u"COLUMNS")
        return Variant(ColCount);
    if (n == u"COLUMNWIDTH")
        return Variant(ColWidth);
    if (n == u"COLUMNGAP")
        return Variant(ColGap);
    return Variant::null();
}

} // namespace reports

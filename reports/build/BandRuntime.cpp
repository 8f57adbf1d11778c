/*
 * Runs report bands while a report is built: it binds each band to its data source, works out band
 * heights and whether a band needs a new page or column, prints band objects into the stream of
 * the prepared page being written, cuts a band too tall for one page into pieces, plays subreport
 * pages inside a host band, spreads cross-tab columns over as many pages as they need, and keeps
 * aggregate totals. All methods share library.State (CurrentBand, CurrentView, PageNo,
 * MeasuringPass and the registering flag) and the Page's CurY, CurBottomY and XAdjust. Draw is the
 * entry for one record. It runs the band's script, checks for a page break, then calls DoDraw,
 * which uses DrawObjects, DrawPageBreak or DrawCross and then DoAggregate; InitValues resets
 * totals after a footer prints. AggregateFunction first registers keys in a data band's Values
 * during a registering pass, then reads them back while printing.
 */
#include "reports/build/BandRuntime.h"

#include "platform/NumberFormat.h"
#include "reports/language/ExpressionParser.h"
#include "reports/model/ReportComponent.h"
#include "reports/model/ReportLibrary.h"
#include "reports/model/ReportViews.h"

#include <QScopedValueRollback>

#include <algorithm>
#include <cmath>

namespace reports {

namespace {

// Start value of a MIN total: any real value is lower, so the first row replaces it (1e300, then
// 5, gives 5).
constexpr double kMinStart = 1e300;

// The stream of the prepared page being written.
QIODevice *outputStream(const ReportLibrary &library)
{
    // Gives null when there is no master report or PageNo lies outside EMFPages; DrawObject then
    // prints into a throwaway buffer.
    TfrReport *report = MasterTfrReport(library);
    const int page = library.State.PageNo;
    if (!report || page < 0 || page >= report->EMFPages->Count())
        return nullptr;
    return (*report->EMFPages)[page].Stream.get();
}

bool isStretchable(const View *v)
{
    // An object stretches only if it is a Stretcheable and its flStretched flag is set; either one
    // alone is not enough.
    return dynamic_cast<const Stretcheable *>(v) != nullptr && (v->Flags & flStretched);
}

// The build stops with this error (the first one said stays).
void stopBuild(ReportLibrary &library, const QString &text)
{
    BuildState &state = library.State;
    // Only the first error text is kept. Setting Terminated on the master report is what
    // BuildStopped reads, so every loop that checks it ends early.
    if (!state.ClassErrorFlag) {
        state.ClassErrorFlag = true;
        state.ClassErrorText = text;
    }
    if (state.MasterReport)
        state.MasterReport->Terminated = true;
}

// The parts of an aggregate entry's name; a copy of a cross-tab template
// starts with its column number.
struct EntryName {
    QString column;
    QString band;
    // The kind is the Unicode value of the kind part's first character, compared with agSum, agMin
    // and the other kinds.
    int kind = 0;
    QString expression;
    QString flag;
    bool valid = false;
};

// Splits on kAggregateSeparator. With withColumn set, the first part is taken as the column
// number. The rest needs at least four parts and a non-empty kind, or valid stays false. Keys
// built by AggregateFunction end with a separator, so "Footer1", kind, expression, flag split into
// five parts, the last one empty.
EntryName splitEntry(const QString &name, bool withColumn)
{
    EntryName e;
    QStringList parts = name.split(kAggregateSeparator);
    if (withColumn) {
        if (parts.isEmpty())
            return e;
        e.column = parts.takeFirst();
    }
    if (parts.size() < 4 || parts[1].isEmpty())
        return e;
    e.band = parts[0];
    e.kind = parts[1].at(0).unicode();
    e.expression = parts[2];
    e.flag = parts[3];
    e.valid = true;
    return e;
}

} // namespace

TfrReport *CurrentTfrReport(const ReportLibrary &library)
{
    // dynamic_cast gives null when the current report is not a TfrReport, and callers test for
    // that.
    return dynamic_cast<TfrReport *>(library.State.CurrentReport);
}

TfrReport *MasterTfrReport(const ReportLibrary &library)
{
    return dynamic_cast<TfrReport *>(library.State.MasterReport);
}

bool BuildStopped(const ReportLibrary &library)
{
    // True only after stopBuild (or other code) has set Terminated on the master report.
    const Report *r = library.State.MasterReport;
    return r && r->Terminated;
}

TfrBand::TfrBand(int type, Page *page) : Parent(page)
{
    // Typ is set before anything else so that SetDataSource can tell a group header from a data
    // band.
    Typ = type;
}

TfrBand::~TfrBand()
{
    FreeDataSources();
}

void TfrBand::FreeDataSources()
{
    // Each source is told Exit. It is deleted only when this band created it, as with a counting
    // dataset. A report component is only let go.
    if (DataSet) {
        DataSet->Exit();
        if (OwnsDataSet)
            delete DataSet;
    }
    // The pointers and flags are reset so the method can run again from SetDataSource and from the
    // destructor without a second Exit or delete.
    DataSet = nullptr;
    OwnsDataSet = false;
    if (CrossDataSet) {
        CrossDataSet->Exit();
        if (OwnsCrossDataSet)
            delete CrossDataSet;
    }
    CrossDataSet = nullptr;
    OwnsCrossDataSet = false;
}

// Text starting with a digit from 1 to 9 is a row count and gives a new owned UserDataset of that
// many rows ("5" gives 5 rows; "12abc" throws ConvertError). Any other text is looked up, ignoring
// case, among the current report's components by the part after the last dot. Blank text or no
// match gives null and owned false.
Dataset *resolveBandSource(ReportLibrary &library, const QString &text, bool &owned)
{
    owned = false;
    const QString t = text.trimmed();
    if (t.isEmpty())
        return nullptr;
    if (t.at(0) >= u'1' && t.at(0) <= u'9') {
        // A count that is no number would print no rows without a word: it
        // stops the build as any bad source does.
        bool ok = false;
        const int count = t.toInt(&ok);
        if (!ok)
            throw platform::ConvertError(QStringLiteral("'%1' is not a valid integer value").arg(t));
        auto *counting = new UserDataset;
        counting->RangeEnd = TRangeEnd::reCount;
        counting->RangeEndCount = count;
        owned = true;
        return counting;
    }
    if (TfrReport *report = CurrentTfrReport(library)) {
        // "Form.Component": the component's own name is what counts here.
        const QString name = t.section(u'.', -1);
        for (Dataset *d : report->Components)
            if (d && d->Name.compare(name, Qt::CaseInsensitive) == 0)
                return d;
    }
    return nullptr;
}

void TfrBand::SetDataSource(const QString &text)
{
    // A group header's source text is its grouping expression, stored in postfix form and
    // evaluated in InitValues.
    if (Typ == btGroupHeader) {
        GroupCondition = Parser::ToPostfix(text);
        return;
    }
    // Text holding ';' is ignored and the band keeps its current source.
    if (text.contains(u';'))
        return;
    FreeDataSources();
    DataSourceName = text;
    bool owned = false;
    DataSet = resolveBandSource(Library(), text, owned);
    OwnsDataSet = owned;
    // A master data band with no source of its own in a simple report takes the report's dataset;
    // it is not owned, so FreeDataSources never deletes it.
    if (!DataSet && Typ == btMasterData) {
        TfrReport *report = CurrentTfrReport(Library());
        if (report && report->ReportType == TfrReportType::rtSimple)
            DataSet = report->ReportDataset;
    }
    if (DataSet)
        DataSet->Init();
}

void TfrBand::BindDataSource(const QString &name)
{
    SetDataSource(name);
}

bool TfrBand::IsDefined() const
{
    // A band counts as defined when it has a View, or when it is a btNone band that has objects.
    return View != nullptr || (Typ == btNone && !Objects.empty());
}

bool TfrBand::HasCross() const
{
    if (Typ == btPageFooter)
        return false;
    // Cross-tab cells are kept in the row band's Objects with another band as ParentBand. Any such
    // object makes this a cross row. A page footer never counts as one.
    return std::any_of(Objects.begin(), Objects.end(), [this](const reports::View *o) { return o->ParentBand != this; });
}

std::vector<TfrBand *> TfrBand::sourceChain()
{
    // Collects this band and the bands after it up to the first one with its own DataSet. For
    // A(source), B, C, D(source) it gives A, B, C, which print and measure as one record.
    std::vector<TfrBand *> chain{this};
    for (TfrBand *b = Next; b && !b->DataSet; b = b->Next)
        chain.push_back(b);
    return chain;
}

void TfrBand::clearLastTexts()
{
    // Only memo objects hold LastText; any other object is passed over.
    for (reports::View *o : Objects)
        if (auto *memo = dynamic_cast<MemoView *>(o))
            memo->LastText.clear();
}

// ---------------------------------------------------------------------------
// Drawing

bool TfrBand::Draw()
{
    BuildState &state = Library().State;
    Page *page = Parent;
    TfrReport *report = CurrentTfrReport(Library());
    // PageBreak is changed below for subreport pages and for tall bands; it is restored before the
    // error return and at the normal end.
    const bool savedBreaked = PageBreak;
    // A page printed as a subreport does not split a band where it stands:
    // a band that does not fit goes to the host's next page whole.
    if (page->Skip)
        PageBreak = false;
    state.CurrentView = View;
    state.CurrentBand = this;
    CalculatedHeight = -1;
    // The band's script may raise these counters; they are cleared before it runs and acted on
    // after it.
    NewPageRequests = NewColumnRequests = 0;
    if (report && report->OnBeginBand)
        report->OnBeginBand(this);

    if (TfrBand *was = page->WasBand; was && was != this && was->IsDefined() && was->ColumnCounter > 1) {
        // A row of a multi-column band was left unfinished: go below its
        // tallest record.
        page->XAdjust = was->SavedXAdjust;
        // Example: CurY 100, the earlier band's height 40 and RowBottom 150 give CurY = max(140,
        // 150) = 150.
        page->CurY = std::max(page->CurY + (was->CalculatedHeight > 0 ? was->CalculatedHeight : was->dy),
                              was->RowBottom);
        was->ColumnCounter = 1;
    }

    // The script may set KeepCurY so the band prints at the y it had before the requested pages or
    // columns.
    KeepCurY = false;
    if (!SkipScript && !Script.isEmpty())
        Library().ReportInterpreter.DoScript(Script);
    // DrawSubReports sets SkipScript before it starts a new page. It lets one call pass without
    // the script and is cleared here so the next call runs it.
    SkipScript = false;
    const int scriptY = page->CurY;
    if (BuildStopped(Library()))
        return false;

    // Each new-page request is made as a column step taken from the last column of the page.
    for (int i = 0; i < NewPageRequests; ++i) {
        page->CurColumn = page->ColCount - 1;
        page->NewColumn(this);
    }
    for (int i = 0; i < NewColumnRequests; ++i)
        page->NewColumn(this);
    if (KeepCurY)
        page->CurY = scriptY;
    // The new pages printed other bands: this one is the current band again.
    state.CurrentBand = this;
    state.CurrentView = View;

    bool result = false;
    if (Visible) {
        if (Typ == btColumnHeader)
            page->LastStaticColumnY = page->CurY;
        // A page footer is placed at the page's current bottom, not at CurY.
        if (Typ == btPageFooter)
            y = page->CurBottomY;
        if (IsDefined()) {
            CalculatedHeight = std::max(CalculatedHeight, dy);
            if (Typ != btPageFooter && Typ != btOverlay && Typ != btColumnFooter && Typ != btNone) {
                const int h = CalcHeight();
                // emptySpace is the room on a page that starts at RunTopY. Example: CurBottomY
                // 1000, column footers 50, RunTopY 100 give 850. A 300-high band at CurY 800 moves
                // to a new page. A 900-high band at the top stays and gets PageBreak, so
                // DrawPageBreak cuts it.
                const int emptySpace = page->CurBottomY - page->ColumnFooterHeight() - page->RunTopY;
                if (!PageBreak && page->CurY + h > page->CurBottomY) {
                    const bool atTop = page->CurY == page->RunTopY;
                    if (h <= emptySpace || !atTop) {
                        if (page->Skip)
                            return true;
                        // A height of 10000 makes CheckPageBreak find no room, so it starts the
                        // new column or page without a second test.
                        CheckPageBreak(page->CurY, 10000, false);
                        state.CurrentBand = this;
                        state.CurrentView = View;
                        result = true;
                        // A record of a row begun above starts a row of its own.
                        ColumnCounter = 1;
                    }
                    // This is tested again after a move, as the band may now stand at the top of a
                    // fresh page that still cannot hold it.
                    if (h > emptySpace && page->CurY == page->RunTopY)
                        PageBreak = true;
                }
                // A record in a column is laid whole beside the others: one
                // that a fresh page cannot hold either would be printed in
                // pieces, the next columns of its row above the paper.
                const int room = page->CurBottomY - page->ColumnFooterHeight() - page->CurY;
                if (View && View->Columns > 1 && View->NewColumnAfter == 1 && h > room) {
                    stopBuild(Library(),
                              QStringLiteral("Бенд %1 в колонках выше области печати страницы %2: Columns = %3, "
                                             "высота записи %4, а на странице для неё остаётся %5 — запись в "
                                             "колонке не делится между страницами")
                                  .arg(View->Name, page->Name)
                                  .arg(View->Columns)
                                  .arg(h)
                                  .arg(room));
                    PageBreak = savedBreaked;
                    return false;
                }
            }
            // A data band with a source followed by bands without one prints the whole chain as
            // one record, each visible band in turn, with the current band set to each. CalcHeight
            // summed the chain's height.
            if (IsDataBand() && DataSet && Next && !Next->DataSet) {
                for (TfrBand *b : sourceChain())
                    if (b->Visible) {
                        state.CurrentBand = b;
                        state.CurrentView = b->View;
                        if (b != this)
                            b->CalculatedHeight = std::max(b->CalculatedHeight, b->dy);
                        b->DoDraw();
                    }
                state.CurrentBand = this;
            } else {
                DoDraw();
                // A child band prints right after its parent; the check against this band stops a
                // band that is its own child from calling itself.
                if (TfrBand *child = ChildBand(); child && child != this)
                    child->Draw();
                if (!IsDataBand() && Typ != btGroupHeader && FormNewPage && !page->Skip)
                    page->NewPage();
            }
            // The result tells the caller the band moved to a new page or column before printing,
            // or that a subreport in it is unfinished (AllDone false after it was handed to the
            // host page).
            if (!AllDone)
                result = true;
        }
    } else {
        if (PrintChildIfInvisible)
            if (TfrBand *child = ChildBand(); child && child != this)
                child->Draw();
        // A hidden data band still adds to totals, but DoAggregate counts its rows only in entries
        // whose flag is "1".
        if (IsDataBand())
            DoAggregate();
    }

    // While reprinting, totals are not reset. A page footer resets them only when PageNo is the
    // last prepared page, so each earlier page's footer does not clear the running totals.
    if (!Reprinting) {
        if (Typ != btPageFooter)
            InitValues();
        else if (report && state.PageNo == report->EMFPages->Count() - 1)
            InitValues();
    }
    if (report && report->OnEndBand)
        report->OnEndBand(this);
    PageBreak = savedBreaked;
    return result;
}

void TfrBand::DoDraw()
{
    Page *page = Parent;
    const int oldY = y;
    // Page footers, overlays and btNone bands keep their own y and never move CurY.
    const bool ownY = Typ == btPageFooter || Typ == btOverlay || Typ == btNone;
    if (!ownY)
        y = page->CurY;
    const bool multi = View && View->Columns > 1 && View->NewColumnAfter == 1;
    if (multi) {
        // A record following another band starts a new row in the first column and keeps the row's
        // starting x in SavedXAdjust.
        if (page->WasBand != this)
            ColumnCounter = 1;
        page->WasBand = this;
        if (ColumnCounter == 1)
            SavedXAdjust = page->XAdjust;
        // Columns past the print area would put records beside the paper,
        // cut or not printed at all: the build stops and says so instead.
        // Asked at every record, as a script may change the columns.
        if (const QString off = BandColumnsOffPage(*page, *View, SavedXAdjust); !off.isEmpty()) {
            stopBuild(Library(), off);
            y = oldY;
            return;
        }
    }
    if (CalculatedHeight < dy)
        CalculatedHeight = dy;

    subReportMoved_ = false;
    std::vector<std::pair<reports::View *, int>> stretchedHeights;
    // Stretched objects are made to reach the band's measured bottom while it prints
    // (CalculatedHeight 120 and Top 20 give Height 100). Their design heights are put back after
    // printing.
    if (Stretched) {
        for (reports::View *o : Objects)
            if ((o->Flags & flStretched) && o->Height > 0 && dynamic_cast<Stretcheable *>(o)) {
                stretchedHeights.emplace_back(o, o->Height);
                o->Height = CalculatedHeight - o->Top;
            }
    }
    const int step = Stretched ? CalculatedHeight : dy;
    // SplitHeight is what CurY advances by after a page-break print; here it assumes the whole
    // band fits.
    SplitHeight = CalculatedHeight;
    if (!PageBreak && !ownY) {
        if (CheckPageBreak(y, step, false)) {
            y = page->CurY;
            Library().State.CurrentBand = this;
            // The record starts a row where the new page or column starts.
            if (multi) {
                ColumnCounter = 1;
                SavedXAdjust = page->XAdjust;
            }
        }
    }
    // The record prints on this sheet (a page break for it is behind).
    if (DataSet && IsDataBand())
        Parent->NoteSheetRecord(DataSet);
    if (PageBreak) {
        DrawPageBreak();
    } else {
        DrawObjects();
        if (HasCross())
            DrawCross();
        // DrawSubReports sets CurY itself and sets subReportMoved_, so the step is not added a
        // second time.
        if (!ownY && !subReportMoved_)
            page->CurY += step;
    }
    for (auto &[o, h] : stretchedHeights)
        o->Height = h;

    if (multi) {
        // The row ends below its tallest record, on the page it is on.
        RowBottom = ColumnCounter == 1 ? page->CurY : std::max(RowBottom, page->CurY);
        // Example: SavedXAdjust 0, ColumnWidth 200, ColumnGap 10, three columns. After record 1
        // XAdjust is 210 and CurY goes back up by the step; after record 2 it is 420; after record
        // 3 XAdjust returns to 0 and CurY drops to RowBottom.
        const int k = ColumnCounter;
        if (k < View->Columns) {
            page->XAdjust = SavedXAdjust + k * (View->ColumnWidth + View->ColumnGap);
            page->CurY -= step;
            ++ColumnCounter;
        } else {
            page->XAdjust = SavedXAdjust;
            page->CurY = RowBottom;
            ColumnCounter = 1;
        }
    }
    // y is restored so the design position survives for the next record.
    y = oldY;
    // Totals are added once per printed record, after its objects have been evaluated.
    if (IsDataBand())
        DoAggregate();
}

int TfrBand::CalcHeight()
{
    int h;
    // When this band starts a source chain, its height is the sum of the chain's measured heights.
    // Otherwise only stretched bands are measured and a fixed band uses dy. CalculatedHeight only
    // grows here.
    if (Next && !Next->DataSet && (IsDataBand() || DataSet)) {
        h = 0;
        for (TfrBand *b : sourceChain())
            h += b->CalcBandHeight();
    } else if (Stretched) {
        h = CalcBandHeight();
    } else {
        h = dy;
    }
    CalculatedHeight = std::max(CalculatedHeight, h);
    return h;
}

int TfrBand::CalcBandHeight()
{
    BuildState &state = Library().State;
    Band *savedBand = state.CurrentBand;
    state.CurrentBand = this;
    // The height starts at dy and grows to the lowest bottom of any stretchable object, so a band
    // is never shorter than its design.
    int h = dy;
    std::vector<std::pair<reports::View *, int>> heights;
    auto measure = [&] {
        for (reports::View *o : Objects) {
            if (!isStretchable(o))
                continue;
            heights.emplace_back(o, o->Height);
            const int bottom = o->Top + static_cast<Stretcheable *>(o)->CalcHeight();
            h = std::max(h, bottom);
        }
    };
    TfrReport *report = CurrentTfrReport(Library());
    TfrBand *crossData = Parent->BandOf(btCrossData);
    // A cross row is measured once for each cross column, with PrintColumn setting the column, so
    // the tallest column counts.
    if (HasCross() && crossData) {
        Dataset *source = crossData->DataSet ? crossData->DataSet : CrossDataSet;
        Parent->ColPos = 1;
        if (report)
            report->BeginColumn(this);
        if (source) {
            source->First();
            while (!source->Eof() && !BuildStopped(Library())) {
                int width = 0;
                if (report)
                    report->PrintColumn(Parent->ColPos, width);
                measure();
                ++Parent->ColPos;
                source->Next();
            }
        }
    } else {
        measure();
    }
    // Measuring changes no design size.
    for (auto it = heights.rbegin(); it != heights.rend(); ++it)
        it->first->Height = it->second;
    state.CurrentBand = savedBand;
    return h;
}

bool TfrBand::CheckPageBreak(int atY, int height, bool testOnly)
{
    if (Typ == btColumnFooter)
        return false;
    // Column footers never break. Otherwise the band fits when atY plus height plus the column
    // footers stays within CurBottomY: 900 + 60 + 50 = 1010 > 1000 breaks.
    if (atY + height + Parent->ColumnFooterHeight() <= Parent->CurBottomY)
        return false;
    // With testOnly set it only reports the break and starts no column or page.
    if (!testOnly)
        Parent->NewColumn(this);
    return true;
}

void TfrBand::DrawObjects()
{
    BuildState &state = Library().State;
    for (size_t i = 0; i < Objects.size(); ++i) {
        reports::View *o = Objects[i];
        // The first visible object of ObjectType 3 is a subreport. DrawSubReports handles it and
        // any subreports after it, and this loop ends there.
        if (o->ObjectType == 3 && o->Visible) {
            const int top = Parent->CurY;
            const int startPage = state.PageNo;
            SubReportIndex = static_cast<int>(i);
            DrawSubReports();
            if (state.PageNo == startPage && AllDone)
                Parent->CurY = std::max(Parent->CurY, std::max(top, y) + dy);
            break;
        }
        if (o->ParentBand != this)
            continue;
        // In a measuring pass nothing prints. Only object scripts run, and memos in a stretch
        // phase are passed over.
        if (state.MeasuringPass && !PageBreak) {
            if (auto *memo = dynamic_cast<MemoView *>(o); memo && memo->StretchPhase != 0)
                continue;
            state.CurrentView = o;
            try {
                if (!o->Script.isEmpty())
                    Library().ReportInterpreter.DoScript(o->Script);
            } catch (const std::exception &e) {
                // An expression error is reported and the rest of this band's objects are not
                // drawn.
                ReportExpressionError(Library(), QString::fromUtf8(e.what()));
                return;
            }
            continue;
        }
        try {
            DrawObject(*o);
        } catch (const std::exception &e) {
            ReportExpressionError(Library(), QString::fromUtf8(e.what()));
            return;
        }
        if (BuildStopped(Library()))
            return;
    }
}

void TfrBand::DrawObject(reports::View &view)
{
    BuildState &state = Library().State;
    state.CurrentView = &view;
    QIODevice *stream = outputStream(Library());
    const int left = view.Left, top = view.Top;
    // The object is moved into page coordinates: right by the page's column offset less its left
    // margin, and down by the band's y. Its design position is restored after printing.
    view.Left += Parent->XAdjust - Parent->LeftMargin();
    view.Top += y;
    if (stream) {
        view.PrintToStream(*stream);
    } else {
        // With no prepared page to write to, the object still prints, but into a buffer that is
        // thrown away.
        QBuffer scratch;
        scratch.open(QIODevice::WriteOnly);
        view.PrintToStream(scratch);
    }
    view.Left = left;
    view.Top = top;
}

void TfrBand::DrawPageBreak()
{
    BuildState &state = Library().State;
    struct Saved {
        int top, height;
        bool printed = false;
        bool started = false; // part of it printed on an earlier piece
    };
    std::vector<Saved> saved;
    saved.reserve(Objects.size());
    for (reports::View *o : Objects) {
        saved.push_back({o->Top, o->Height});
        // Objects whose output text holds no QChar(1) are marked ExpandPending.
        if (!o->OutputMemo.join(QString()).contains(QChar(1)))
            o->ExpandPending = true;
        // Bottom-aligned objects are placed against the band's measured bottom before cutting.
        if (o->BandAlign == baBottom)
            o->Top = CalculatedHeight - o->Height;
        // Aligned to the bottom of a band lower than itself, it starts above
        // the first piece: it goes on as an object cut on an earlier piece
        // (it used to wait for a piece it could start in, with no end of
        // pages and never printed).
        saved.back().started = o->Top < 0;
    }

    // Only tests the break. If the whole band fits, it prints as usual.
    if (!CheckPageBreak(y, CalculatedHeight, true)) {
        DrawObjects();
        SplitHeight = CalculatedHeight;
    } else {
        int lowest = 0;
        bool freshPiece = y == Parent->RunTopY;
        // A cut object's rest grows by a sliver, and what lies below it
        // within its width moves down as much.
        const auto grow = [&](size_t i, int bottom, int sliver) {
            reports::View *o = Objects[i];
            for (size_t j = 0; j < Objects.size(); ++j) {
                reports::View *other = Objects[j];
                if (j == i || saved[j].printed)
                    continue;
                if (other->Top >= bottom && other->Left >= o->Left && other->Left <= o->Left + o->Width)
                    other->Top += sliver;
            }
            o->Height += sliver;
        };
        for (;;) {
            // space is the room below y, above the column footers, less 2, for this piece.
            const int space = Parent->CurBottomY - Parent->ColumnFooterHeight() - y - 2;
            lowest = 0;
            bool progress = false;
            for (size_t i = 0; i < Objects.size(); ++i) {
                reports::View *o = Objects[i];
                Saved &s = saved[i];
                if (s.printed || o->ParentBand != this || o->ObjectType == 3)
                    continue;
                auto *stretch = dynamic_cast<Stretcheable *>(o);
                if (s.started) {
                    // The rest of an object cut on an earlier piece.
                    const int bottom = o->Top + o->Height;
                    // A rest that fits is drawn whole from the piece's top. Otherwise it is cut to
                    // space + 1 and stays started for the next piece.
                    const int part = bottom <= space ? bottom : space + 1;
                    const int ownTop = o->Top, ownHeight = o->Height;
                    o->Top = 0;
                    o->Height = part;
                    if (stretch)
                        stretch->StretchPhase = 2;
                    DrawObject(*o);
                    o->Top = ownTop;
                    o->Height = ownHeight;
                    progress = true;
                    if (bottom <= space) {
                        s.printed = true;
                        lowest = std::max(lowest, bottom);
                    } else {
                        // A further cut: the rest gets the room this part
                        // left unused, as after the first cut.
                        if (isStretchable(o))
                            grow(i, bottom, stretch->RemainHeight());
                        lowest = std::max(lowest, space);
                    }
                    continue;
                }
                // Objects above this piece, or starting below its room, wait for a later piece.
                if (o->Top < 0 || o->Top >= space)
                    continue;
                const int bottom = o->Top + o->Height;
                if (bottom <= space) {
                    DrawObject(*o);
                    s.printed = true;
                    progress = true;
                    lowest = std::max(lowest, bottom);
                    continue;
                }
                // Example: space 300, Top 200, Height 250 gives part 101. The object is drawn 101
                // high and grown by its remaining height. The shift after the pass moves its Top
                // to -100, so the next piece prints its rest from the top.
                const int part = space - o->Top + 1;
                if (isStretchable(o) && part >= stretch->MinHeight()) {
                    const int h = o->Height;
                    o->Height = part;
                    stretch->StretchPhase = 2;
                    DrawObject(*o);
                    o->Height = h;
                    // What is left of its text is printed as it stands: it
                    // is not expanded again.
                    o->ExpandPending = false;
                    grow(i, bottom, stretch->RemainHeight());
                    s.started = true;
                    progress = true;
                    lowest = std::max(lowest, space);
                } else if (freshPiece && o->Top == 0) {
                    // It cannot fit any piece: printed cut to the space, so
                    // that every piece moves on.
                    const int h = o->Height;
                    o->Height = space;
                    DrawObject(*o);
                    o->Height = h;
                    s.printed = true;
                    progress = true;
                    lowest = std::max(lowest, space);
                } else {
                    // A non-stretchable object that does not fit is pushed to the cut line; the
                    // shift below brings it to Top 0 on the next piece.
                    o->Top = space;
                }
            }
            bool left = false;
            // Every unprinted object of this band moves up by the piece's room, so Top is relative
            // to the next piece.
            for (size_t i = 0; i < Objects.size(); ++i)
                if (!saved[i].printed && Objects[i]->ParentBand == this && Objects[i]->ObjectType != 3) {
                    Objects[i]->Top -= space;
                    left = true;
                }
            if (!left || BuildStopped(Library()))
                break;
            // With nothing printed on a fresh piece that has no room, the loop ends instead of
            // making empty pages.
            if (!progress && freshPiece && space <= 0)
                break; // a page with no room at all
            // A page printed as a subreport starts no pages itself: the next
            // piece goes to its host's next page (else it would print over
            // this one).
            if (Parent->Skip) {
                if (!Parent->ContinueOnHostPage())
                    break;
            } else {
                CheckPageBreak(y, 10000, false);
            }
            state.CurrentBand = this;
            y = Parent->CurY;
            freshPiece = true;
        }
        // lowest is taken from the last piece only, so CurY advances by what that piece used.
        SplitHeight = lowest;
    }
    for (size_t i = 0; i < Objects.size(); ++i) {
        Objects[i]->Top = saved[i].top;
        Objects[i]->Height = saved[i].height;
    }
    // Design Top and Height were restored just above; only CurY keeps the result.
    Parent->CurY += SplitHeight;
}

// ---------------------------------------------------------------------------
// Subreports

bool TfrBand::DrawSubReports()
{
    BuildState &state = Library().State;
    TfrReport *report = CurrentTfrReport(Library());
    Page *page = Parent;
    if (!report || SubReportIndex < 0)
        return false;
    struct Sub {
        SubReportView *view;
        Page *page;
        bool done = false;
    };
    std::vector<Sub> subs;
    // Only visible SubReportViews from SubReportIndex on are played, each needing a page other
    // than the host page.
    for (size_t i = static_cast<size_t>(SubReportIndex); i < Objects.size(); ++i) {
        auto *view = dynamic_cast<SubReportView *>(Objects[i]);
        if (!view || !view->Visible)
            continue;
        Page *sp = report->PageAt(view->PageIndex);
        if (!sp || sp == page)
            continue;
        subs.push_back({view, sp});
    }
    const int startY = y;
    Band *savedBand = state.CurrentBand;
    for (Sub &s : subs) {
        Page *sp = s.page;
        state.CurrentPage = sp;
        // Each subreport page is set up as a guest: its records are cleared and re-formed, it
        // starts at the band's y plus the view's top, it takes the host's bottom, run top and
        // margins, it is shifted right by the view's left, and it has one column.
        sp->Mode = 1;
        sp->ClearRecords();
        sp->FormPage();
        sp->CurY = startY + s.view->Top;
        sp->CurBottomY = page->CurBottomY;
        sp->RunTopY = page->RunTopY;
        sp->UseMargins = page->UseMargins;
        sp->MarginLeft = page->MarginLeft;
        sp->MarginTop = page->MarginTop;
        sp->MarginRight = page->MarginRight;
        sp->MarginBottom = page->MarginBottom;
        sp->XAdjust = page->XAdjust + s.view->Left;
        sp->HostPage = page;
        sp->ColCount = 1;
        sp->CurColumn = 0;
        sp->PlayFrom = 0;
    }
    state.CurrentPage = page;
    page->LastBand = nullptr;
    AllDone = subs.empty();
    int maxY = page->CurY;
    bool newPageStarted = false;
    bool handedUp = false;
    // Each round plays every unfinished subreport once. PlayRecords returning true means it
    // stopped at the page's end and needs another page.
    while (!subs.empty()) {
        bool unfinished = false;
        for (Sub &s : subs) {
            if (s.done)
                continue;
            if (newPageStarted) {
                // On a fresh page the subreport's top is where it starts.
                s.page->CurY = s.page->RunTopY = page->CurY;
                s.page->CurBottomY = page->CurBottomY;
            }
            state.CurrentPage = s.page;
            const int pageBefore = state.PageNo;
            const bool stoppedAtEnd = s.page->PlayRecords();
            state.CurrentPage = page;
            if (state.PageNo != pageBefore) {
                // A band of the subreport went on to the next page itself:
                // what follows lies on that page.
                newPageStarted = true;
                // When a subreport's band started a page itself, the lowest y so far restarts from
                // the new page's CurY.
                maxY = page->CurY;
            }
            if (stoppedAtEnd)
                unfinished = true;
            else {
                s.done = true;
                maxY = std::max(maxY, s.page->CurY);
            }
        }
        state.CurrentPage = page;
        if (!unfinished || BuildStopped(Library()))
            break;
        // When the host page is itself a subreport, it cannot start pages. The band hands up to
        // its host, marks itself as LastBand to resume and returns true.
        if (page->Skip) {
            page->LastBand = this;
            handedUp = true;
            AllDone = false;
            state.CurrentBand = savedBand;
            return true;
        }
        if (auto *current = static_cast<TfrBand *>(savedBand))
            current->SkipScript = true;
        // A new host page is started and every unfinished subreport goes on from the top of it in
        // the next round.
        page->NewPage();
        newPageStarted = true;
        maxY = page->CurY;
    }
    (void)handedUp;
    // Guest pages are cleared and unbound from the host so the next play starts fresh.
    for (Sub &s : subs) {
        s.page->ClearRecords();
        s.page->Mode = 0;
        s.page->HostPage = nullptr;
    }
    AllDone = true;
    state.CurrentBand = savedBand;
    state.CurrentView = View;
    const int height = std::max(CalculatedHeight, dy);
    // Example: startY 100 and height 40. Subreports ending at 180 give CurY 180; ending at 120
    // gives 140. After a new page only the subreports' end counts.
    if (newPageStarted)
        page->CurY = maxY;
    else
        page->CurY = std::max(startY + height, maxY);
    subReportMoved_ = true;
    page->LastBand = nullptr;
    return newPageStarted;
}

// ---------------------------------------------------------------------------
// Cross-tab columns

int TfrBand::CheckNextColumn(int cx, int width, TfrBand *crossHeader)
{
    BuildState &state = Library().State;
    TfrReport *report = MasterTfrReport(Library());
    Page *page = Parent;
    // A cell that ends within the right margin stays where it is. Otherwise it moves to the left
    // margin of the next page to the right.
    if (cx + width <= page->RightMargin() || !report)
        return cx;
    cx = page->LeftMargin();
    ++state.PageNo;
    // Beyond the prepared pages a new one is added from the page, and its overlay and page header
    // are drawn. The header is left out when the cross started on page 0 and the header is not
    // printed on the first page.
    if (state.PageNo >= report->EMFPages->Count()) {
        report->EMFPages->Add(*page);
        if (TfrBand *overlay = page->BandOf(btOverlay); overlay && overlay->IsDefined())
            overlay->Draw();
        TfrBand *header = page->BandOf(btPageHeader);
        const bool skipHeader = crossStartPage_ == 0 && header && !header->OnFirstPage;
        if (header && header->IsDefined() && !skipHeader) {
            const int savedY = page->CurY;
            page->CurY = page->RunTopY;
            header->Draw();
            page->CurY = savedY;
        }
    }
    report->ShowProgressPage(state.PageNo + 1);
    // A repeated cross header is drawn at the new page's left edge and the cell goes after it.
    if (crossHeader && crossHeader->IsDefined() && crossHeader->RepeatHeader) {
        DrawCrossCell(crossHeader, cx);
        cx += crossHeader->dx;
    }
    return cx;
}

void TfrBand::DrawCrossCell(TfrBand *crossBand, int cellX)
{
    BuildState &state = Library().State;
    crossBand->LinePos = LinePos;
    crossBand->LineThrough = LineThrough;
    // A cross data cell records its row band as AggregateSource so AggregateFunction can read the
    // row's per-column totals.
    if (crossBand->Typ == btCrossData)
        crossBand->AggregateSource = this;
    for (reports::View *o : Objects) {
        if (o->ParentBand != crossBand)
            continue;
        // In a measuring pass only the cell objects' scripts run.
        if (state.MeasuringPass) {
            state.CurrentView = o;
            if (!o->Script.isEmpty())
                Library().ReportInterpreter.DoScript(o->Script);
            continue;
        }
        // The cell's objects stand at the cell's x (DrawObject adds the
        // row's y and the page column's offset).
        const int left = o->Left;
        o->Left = cellX + o->Left;
        try {
            DrawObject(*o);
        } catch (const std::exception &e) {
            // An error is reported and the other cells' objects still print.
            ReportExpressionError(Library(), QString::fromUtf8(e.what()));
        }
        o->Left = left;
    }
}

void TfrBand::DrawCross()
{
    BuildState &state = Library().State;
    TfrReport *report = CurrentTfrReport(Library());
    Page *page = Parent;
    const int savedPage = state.PageNo;
    // The starting page is kept: columns that overflow go to later pages, and PageNo goes back at
    // the end so the next row starts on the same page.
    crossStartPage_ = savedPage;
    page->ColPos = 1;
    int cx = 0;
    if (report)
        report->BeginColumn(this);
    const int savedY = y;
    // Cells print at the band's row: DrawObject adds y, so the cell's top is
    // relative to it.
    auto cell = [&](TfrBand *b, int at) {
        const int keep = y;
        y = savedY;
        DrawCrossCell(b, at);
        y = keep;
    };
    TfrBand *header = page->BandOf(btCrossHeader);
    if (header && header->IsDefined()) {
        if (!header->Script.isEmpty())
            Library().ReportInterpreter.DoScript(header->Script);
        cell(header, header->x);
        cx = header->x + header->dx;
    }
    TfrBand *data = page->BandOf(btCrossData);
    if (data && data->IsDefined()) {
        if (cx == 0)
            cx = data->x;
        Dataset *source = data->DataSet ? data->DataSet : CrossDataSet;
        std::unique_ptr<UserDataset> temporary;
        if (source) {
            source->First();
            // A master footer whose cross source is empty gets MaxCrossColumns blank columns, the
            // most any row had so far (earlier rows of 4 columns give the footer 4).
            if (Typ == btMasterFooter && source->Eof()) {
                temporary = std::make_unique<UserDataset>();
                temporary->RangeEnd = TRangeEnd::reCount;
                temporary->RangeEndCount = MaxCrossColumns;
                source = temporary.get();
                source->First();
            }
            int columns = 0;
            while (!source->Eof() && !BuildStopped(Library())) {
                int width = data->dx;
                if (report)
                    report->PrintColumn(page->ColPos, width);
                if (!data->Script.isEmpty())
                    Library().ReportInterpreter.DoScript(data->Script);
                cx = CheckNextColumn(cx, width, header);
                const int keepDx = data->dx;
                // The data band's width is set to the column's width from PrintColumn while the
                // cell prints, then put back.
                data->dx = width;
                cell(data, cx);
                data->dx = keepDx;
                // Both the cross data band's totals and, for a data row, the row's own per-column
                // totals take this column.
                data->DoAggregate();
                if (IsDataBand())
                    DoAggregate();
                cx += width;
                ++page->ColPos;
                ++columns;
                source->Next();
            }
            MaxCrossColumns = std::max(MaxCrossColumns, columns);
        }
    }
    TfrBand *footer = page->BandOf(btCrossFooter);
    if (footer && footer->IsDefined()) {
        cx = CheckNextColumn(cx, footer->dx, header);
        cell(footer, cx);
        // The cross footer's totals are reset once it has printed.
        footer->InitValues();
    }
    state.PageNo = savedPage;
}

// ---------------------------------------------------------------------------
// Totals

void TfrBand::DoAggregate()
{
    const bool cross = HasCross();
    const QString column = QString::number(Parent->ColPos);
    if (cross) {
        // Entries registered for cross rows start with column "0". The first time a column is
        // seen, each gets a copy under that column's number, starting at 0: with ColPos 3, "0" SEP
        // "Footer1"… becomes "3" SEP "Footer1"…. n is read before, so the new copies are not
        // scanned in this loop.
        const QString templ = QStringLiteral("0") + kAggregateSeparator;
        const int n = Values.Count();
        for (int i = 0; i < n; ++i) {
            const QString name = Values.GetName(i);
            if (!name.startsWith(templ))
                continue;
            const QString copy = column + name.mid(1);
            if (Values.IndexOf(copy) < 0)
                Values.SetVariable(copy, Variant(0));
        }
    }
    QString lastExpression;
    Variant lastValue;
    bool haveLast = false;
    for (int i = 0; i < Values.Count(); ++i) {
        const QString name = Values.GetName(i);
        // In a cross row only the current column's entries are updated.
        if (cross && !name.startsWith(column + kAggregateSeparator))
            continue;
        const EntryName e = splitEntry(name, cross);
        if (!e.valid)
            continue;
        Variant v(0);
        if (e.kind != agCount) {
            // Consecutive entries with the same expression reuse one evaluation per record.
            if (haveLast && e.expression == lastExpression) {
                v = lastValue;
            } else {
                // KeepingNulls is on only during this Calc, so empty values stay empty and can be
                // told apart below.
                const QScopedValueRollback<bool> nulls(Library().State.KeepingNulls, true);
                v = Library().ReportParser.Calc(e.expression);
                lastExpression = e.expression;
                lastValue = v;
                haveLast = true;
            }
            // An empty value (a blank number, a date not filled in, a blank
            // text) is none: MIN, MAX and AVG pass it over (AVG divides by
            // the rows that had a value), SUM takes it as 0.
            if (v.isNull() || v.isEmpty() || (v.isString() && v.rawString().trimmed().isEmpty())) {
                if (e.kind != agSum)
                    continue;
                v = Variant(0);
            }
        }
        // Rows of a hidden band count only in entries whose flag is "1".
        if (!Visible && e.flag != u"1")
            continue;
        const Variant current = Values.GetValue(i);
        Variant next = current;
        switch (e.kind) {
        case agMin:
            if (v.toDouble() < current.toDouble())
                next = v;
            break;
        case agMax:
            if (v.toDouble() > current.toDouble())
                next = v;
            break;
        case agCount:
            // COUNT adds 1 per counted row whatever the value. SUM and AVG both add; AVG is
            // divided only when read.
            next = Variant(current.toInt() + 1);
            break;
        default:
            next = Variant(current.toDouble() + v.toDouble());
            break;
        }
        Values.SetValueAt(i, next);
        // Rows are counted per entry name, and GetAggregate divides AVG totals by this count.
        ++AggregateRows[name];
    }
}

Variant TfrBand::GetAggregate(const QString &key) const
{
    // An unknown key reads as 0.
    const Variant *value = Values.Find(key);
    if (!value)
        return Variant(0);
    const QStringList parts = key.split(kAggregateSeparator);
    // The kind is the part after the band's name (and the column number).
    for (int i = 1; i < parts.size() && i <= 2; ++i)
        if (parts[i].size() == 1 && parts[i].at(0).unicode() == agAvg) {
            // Counted under the entry's own name (names match in any case).
            const int rows = AggregateRows.value(Values.GetName(Values.IndexOf(key)));
            if (rows == 0)
                return Variant(0);
            // Example: a sum of 30 over 4 rows reads as 7.5; with 0 rows it reads 0.
            return Variant(value->toDouble() / rows);
        }
    return *value;
}

void TfrBand::SetAggregate(const QString &key, const Variant &value)
{
    // Stores the value under the key, adding the entry if it is new.
    Values.SetVariable(key, value);
}

void TfrBand::InitValues()
{
    if (Typ == btGroupHeader) {
        // A group header records the current value of its grouping expression, and that of each
        // band after it, for the next group-change test.
        for (TfrBand *g = this; g; g = g->Next) {
            g->LastGroupValue = g->GroupCondition.isEmpty() ? Variant() : Library().ReportParser.CalcPostfix(g->GroupCondition);
            g->HasGroupValue = true;
        }
        return;
    }
    TfrBand *source = AggregateSource;
    if (!source)
        return;
    const bool cross = source->HasCross();
    for (int i = 0; i < source->Values.Count(); ++i) {
        const EntryName e = splitEntry(source->Values.GetName(i), false);
        EntryName c = splitEntry(source->Values.GetName(i), true);
        // In a cross row the column-prefixed form is used when it names this band ("2" SEP
        // "Footer1"… parses with band Footer1); otherwise the plain form is used.
        const EntryName &use = cross && c.valid && c.band == Name ? c : e;
        if (!use.valid || use.band != Name)
            continue;
        // MIN entries go back to kMinStart and all others to 0, and their row counts are dropped,
        // so the next group starts empty.
        source->Values.SetValueAt(i, use.kind == agMin ? Variant(kMinStart) : Variant(0));
        source->AggregateRows.remove(source->Values.GetName(i));
    }
}

std::vector<Page::KeptTotal> TfrBand::ShownTotals() const
{
    // Takes each total of this band in plain form with its value and row count, so it can be put
    // back later.
    std::vector<Page::KeptTotal> kept;
    if (!AggregateSource)
        return kept;
    const Variables &values = AggregateSource->Values;
    for (int i = 0; i < values.Count(); ++i) {
        const QString name = values.GetName(i);
        const EntryName e = splitEntry(name, false);
        if (e.valid && e.band == Name)
            kept.push_back({name, values.GetValue(i), AggregateSource->AggregateRows.value(name)});
    }
    return kept;
}

void TfrBand::PutShownTotals(const std::vector<Page::KeptTotal> &totals)
{
    // Totals are reset first, then the kept ones are written back; in the other order the reset
    // would clear them.
    InitValues();
    if (!AggregateSource)
        return;
    for (const Page::KeptTotal &t : totals) {
        AggregateSource->Values.SetVariable(t.name, t.value);
        AggregateSource->AggregateRows[t.name] = t.rows;
    }
}

// ---------------------------------------------------------------------------
// The aggregate functions

namespace {

int expectedDataType(int currentType)
{
    // Gives the data band type whose rows each footer or summary totals, and -1 for any other
    // band.
    switch (currentType) {
    case btReportSummary:
    case btPageFooter:
    case btMasterFooter:
    case btGroupFooter:
    case btNone:
        return btMasterData;
    case btDetailFooter:
        return btDetailData;
    case btSubDetailFooter:
        return btSubDetailData;
    case btCrossFooter:
        return btCrossData;
    default:
        return -1;
    }
}

// The data band whose rows a footer closes: a data footer's data band (a
// chain of bands without a source counts as its first band with one), a
// group footer's the data band of its group; none for the other bands.
TfrBand *closedDataBand(TfrBand *footer)
{
    TfrBand *data = nullptr;
    switch (footer->Typ) {
    case btMasterFooter:
    case btDetailFooter:
    case btSubDetailFooter:
        data = footer->DataBand;
        break;
    case btGroupFooter:
        if (TfrBand *group = footer->DataBand; group && footer->Parent)
            for (TfrBand *d = footer->Parent->BandOf(btMasterData); d && !data; d = d->Next)
                for (TfrBand *g = d->FirstGroup; g; g = g->NextGroup)
                    if (g == group) {
                        data = d;
                        break;
                    }
        break;
    default:
        break;
    }
    if (!data || !data->IsDataBand())
        return nullptr;
    // Example: data bands A (with a source), B and C, with the footer closing C, give A, the band
    // whose records drive the chain.
    for (TfrBand *b = data; b; b = b->Prev)
        if (b->DataSet)
            return b;
    return data;
}

} // namespace

void AggregateFunction(ReportLibrary &library, int kind, const QString &p1, const QString &p2, const QString &p3,
                       Variant &result)
{
    BuildState &state = library.State;
    // The result starts as the text "0", so every early return yields 0.
    result = Variant(QStringLiteral("0"));
    auto *current = static_cast<TfrBand *>(state.CurrentBand);
    if (!current)
        return;
    // COUNT takes its band argument and flag from p1 and p2; the other kinds take them from p2 and
    // p3.
    const QString bandArg = (kind == agCount ? p1 : p2).trimmed();
    const QString flag = kind == agCount ? p2 : p3;
    const QString expression = kind == agCount ? p1 : p1;
    // The key is band part, kind character, expression and flag, each followed by
    // kAggregateSeparator; splitEntry reads it back.
    auto keyFor = [&](const QString &bandPart) {
        return bandPart + kAggregateSeparator + QChar(kind) + kAggregateSeparator + expression + kAggregateSeparator
               + flag + kAggregateSeparator;
    };
    // In the registering pass the function only creates the entry in the data band being set up
    // and links the current band to it. No value is read.
    if (state.RegisteringAggregates) {
        auto *setup = static_cast<TfrBand *>(state.CurrentDataBand);
        if (!setup)
            return;
        QString name = bandArg;
        if (name.isEmpty()) {
            // With no band named, only the data band type this footer totals, and the one it
            // closes, takes the entry.
            if (setup->Typ != expectedDataType(current->Typ))
                return;
            // A footer's total belongs to the data band it closes, not to
            // every data band of its level in turn (the last one would
            // keep it, and the first list's footer would show 0).
            if (TfrBand *closed = closedDataBand(current); closed && closed != setup)
                return;
            name = setup->Name;
        }
        if (name.compare(setup->Name, Qt::CaseInsensitive) != 0)
            return;
        QString bandPart = current->Name;
        // A cross row's total is registered as a column "0" template, which DoAggregate copies per
        // column.
        if (current->Typ != btCrossFooter && current->HasCross())
            bandPart = QStringLiteral("0") + kAggregateSeparator + bandPart;
        setup->Values.SetVariable(keyFor(bandPart), kind == agMin ? Variant(kMinStart) : Variant(0));
        current->AggregateSource = setup;
        return;
    }
    TfrBand *source = current->AggregateSource;
    if (!source)
        return;
    // A cross data cell reads the total from its row band's source, under the current column and
    // the row band's name.
    if (current->Typ == btCrossData) {
        TfrBand *row = source;
        if (!row->AggregateSource)
            return;
        result = row->AggregateSource->GetAggregate(QString::number(current->Parent->ColPos) + kAggregateSeparator
                                                    + keyFor(row->Name));
        return;
    }
    // Cross totals are read under the current column number; all others are read under the key
    // alone.
    if (source->HasCross() || current->HasCross())
        result = source->GetAggregate(QString::number(current->Parent->ColPos) + kAggregateSeparator + keyFor(current->Name));
    else
        result = source->GetAggregate(keyFor(current->Name));
}

} // namespace reports

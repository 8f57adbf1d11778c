// How the engine prints one band: its objects take their data, stretchable
// objects grow and push the objects hanging below them, the band's height
// follows, and the band goes into the prepared pages at the print position
// - or to the next column or page when it does not fit, or in parts across
// pages when it may split. Bands running across the page print the objects
// they share with a horizontal band once per record, side by side, in page
// parts; subreports print beside the band on the pages of their own page,
// or flattened into the band.

#include "platform/StackRoom.h"
#include "xmlreports/Bands.h"
#include "xmlreports/DotMatrix.h"
#include "xmlreports/MemoView.h"
#include "xmlreports/PreviewPages.h"
#include "xmlreports/Report.h"
#include "xmlreports/ReportEngine.h"
#include "xmlreports/ReportUtils.h"

#include <algorithm>
#include <cmath>

namespace xmlreports {

namespace {

// A dot-matrix memo framed at the bottom takes one character row more.
double bottomFrameRow(const TfrxComponent *c)
{
    auto *memo = ObjectAs<TfrxDMPMemoView>(c);
    return memo && (memo->Frame()->Typ & ftBottom) ? fr1CharY : 0;
}

// The lowest bottom of the visible objects (0 at least).
double lowestVisibleBottom(const std::vector<TfrxComponent *> &objects)
{
    double bottom = 0;
    for (TfrxComponent *c : objects)
        if (c->Visible())
            bottom = std::max(bottom, c->Top() + c->Height());
    return bottom;
}

// The lowest bottom of the objects (0 at least), the dot-matrix frame row
// included.
double lowestBottom(const std::vector<TfrxComponent *> &objects)
{
    double bottom = 0;
    for (TfrxComponent *c : objects)
        bottom = std::max(bottom, c->Top() + c->Height() + bottomFrameRow(c));
    return bottom;
}

bool overlapsAcross(const TfrxComponent *a, const TfrxComponent *b)
{
    return !(a->Left() >= b->Left() + b->Width() - 0.0001) && !(a->Left() + a->Width() - 0.0001 <= b->Left());
}

// Where the cells of bands running across begin: the Left of the page's
// first such band (the titles of the rows may lie left of it, in the
// horizontal bands or in a header band running across).
double crossFlowLeft(const TfrxReportPage *page)
{
    double left = 0;
    bool found = false;
    if (page)
        for (const TfrxComponent *c : page->Objects())
            if (const auto *band = ObjectAs<TfrxBand>(c); band && band->Vertical) {
                left = found ? std::min(left, band->Left()) : band->Left();
                found = true;
            }
    return found && std::isfinite(left) ? std::max(left, 0.0) : 0;
}

// The left edge of a page column (from 1), in report units.
double columnLeft(const TfrxReportPage *page, int column)
{
    const TStringList *positions = page ? page->ColumnPositions() : nullptr;
    if (column <= 1 || !positions || column > positions->Count())
        return 0;
    return ParseReportFloat(positions->Strings(column - 1)) * fr01cm;
}

// The band's objects shown in the prepared pages only while they are in
// the given set: the writer leaves invisible objects out. Their own
// visibility comes back when this goes.
class ShownObjects {
public:
    explicit ShownObjects(TfrxBand *band)
    {
        for (TfrxComponent *c : band->Objects())
            saved_.push_back({c, c->Visible()});
    }
    ~ShownObjects()
    {
        for (const auto &[object, visible] : saved_)
            object->SetVisible(visible);
    }
    ShownObjects(const ShownObjects &) = delete;
    ShownObjects &operator=(const ShownObjects &) = delete;
    // Only the objects in the list (that were visible) show.
    void Show(const std::vector<TfrxComponent *> &shown)
    {
        for (const auto &[object, visible] : saved_)
            object->SetVisible(visible && std::find(shown.begin(), shown.end(), object) != shown.end());
    }

private:
    std::vector<std::pair<TfrxComponent *, bool>> saved_;
};

// A copy of the band's objects in a band of the collection, at the band's
// place: the subreport printed on its parent hands them over later.
void collectBand(TfrxNullBand &collector, TfrxBand *band)
{
    auto *copy = new TfrxBand(&collector);
    copy->SetBounds(band->Left(), band->Top(), band->Width(), band->Height());
    for (TfrxComponent *object : band->Objects()) {
        const platform::classlib::ClassInfo::Constructor create = object->classInfo().create();
        if (!create)
            continue;
        auto *made = static_cast<TfrxComponent *>(create(copy));
        made->AssignWithChildren(object);
    }
}

} // namespace

// ---------------------------------------------------------------- one band
// An object of a band being printed: the before-print event, then, when it
// is visible, its data and its after-data procedure.
void TfrxEngine::takeData(TfrxReportComponent *view)
{
    TfrxReport *report = Report();
    report->CurObject = view->Name();
    report->HandleBeforePrint(view);
    // A handler may have moved it beyond any page: splitting it page by
    // page would not end.
    refuseBeyondPages(view);
    if (!view->Visible())
        return;
    report->CurObject = view->Name();
    view->FetchData();
    capText(view);
    if (auto *v = ObjectAs<TfrxView>(view))
        report->RunScriptHandler(v, v->OnAfterData());
    refuseBeyondPages(view);
}

void TfrxEngine::capText(TfrxComponent *view)
{
    // A data field or an expression may give more than can ever be laid
    // out: the prepared pages take what can.
    if (auto *memo = ObjectAs<TfrxCustomMemoView>(view))
        memo->CapText();
}

void TfrxEngine::ShowBand(TfrxBand *band)
{
    if (!band)
        return;
    refuseTooDeep(band);
    // The band and its chain of children, walked here one after the other
    // rather than each child shown from its parent: a handler may close the
    // chain into a ring while it prints (a child made its own child), which
    // the check of the template before the build does not see. The ring is
    // refused where the walk comes back, as the template's own ring is.
    std::vector<TfrxBand *> chain;
    for (TfrxBand *shown = band; shown;) {
        // The band that broke the page prints itself below the headers
        // there; reprinted with them (as a header's child) it would show
        // twice.
        if (reprintingHeaders_ && shown == pageBreakBand_)
            break;
        refuseChildRing(chain, shown);
        chain.push_back(shown);
        if (shown->KeepChild)
            StartKeep(shown);
        placed_.band = nullptr;
        DoShowBand(shown);
        // A record's or a group's outline entry points at the band, not at
        // its child below it.
        if (shown == outlineBand_) {
            outlineBand_ = nullptr;
            addOutline(shown);
        }
        TfrxChild *child = shown->Child();
        shown = child && (shown->Visible() || shown->PrintChildIfInvisible) ? child : nullptr;
    }
    // The innermost child first, as if each had been shown from its parent.
    for (auto at = chain.rbegin(); at != chain.rend(); ++at) {
        TfrxBand *shown = *at;
        if (shown->KeepChild)
            EndKeep(shown);
        // A record running down counted once it is placed (DoShowBand).
        if (!is<TfrxDataBand>(shown) || !shown->Vertical)
            continue;
        // A record running across also counts, in its column, for the
        // corner totals of the row it is printed with.
        if (crossBand_)
            aggregatesAddValue(shown, 0, crossBand_, CurVColumn);
        else
            aggregatesAddValue(shown, 0);
    }
}

void TfrxEngine::refuseChildRing(const std::vector<TfrxBand *> &chain, const TfrxBand *band) const
{
    if (std::find(chain.begin(), chain.end(), band) != chain.end())
        throw ReportException(errorText("enChildCycle") + u' ' + band->Name());
}

void TfrxEngine::refuseTooDeep(const TfrxBand *band) const
{
    if (!platform::stackHasRoom())
        throw ReportException(
            LibraryFormat(Report() ? Report()->Library() : nullptr, QStringLiteral("enTooDeep"), {band->Name()}));
}

void TfrxEngine::breakPageFor(TfrxBand *band, void (TfrxEngine::*next)())
{
    refuseEndlessPages(band);
    TfrxBand *const saved = pageBreakBand_;
    pageBreakBand_ = band;
    try {
        (this->*next)();
    } catch (...) {
        pageBreakBand_ = saved;
        throw;
    }
    pageBreakBand_ = saved;
}

void TfrxEngine::breakPageForBand(TfrxBand *band)
{
    const int page = PreviewPages->CurrentPageIndex;
    breakPageFor(band, &TfrxEngine::NewColumn);
    if (PreviewPages->CurrentPageIndex != page)
        fetchPageAgain(band);
}

void TfrxEngine::DoShowBand(TfrxBand *band)
{
    std::vector<int> pageParts;
    const double savedX = CurX;
    // Once the band and its objects saved their template state, finishing
    // puts it back whatever fails after.
    bool prepared = false;
    // A page's own band or a header reprinted on a page writes the part of
    // its cells that belongs to this page: its parts open no pages.
    const bool onePart =
        band->HasVBands && (isPageBand(band) || (reprintingHeaders_ && !is<TfrxReportTitle>(band)));
    bool cross = false;
    CrossState outer;
    auto leaveCross = [&] {
        if (cross) {
            restoreCross(outer);
            CurX = savedX;
        }
    };
    double shownTop = CurY;
    try {
        if (band->HasVBands) {
            outer = saveCross();
            cross = true;
            prepared = true;
            // Its records count in the columns' totals of footers once it is
            // placed: a page it breaks is finished without them.
            aggregates_->Hold();
            BeginCrossBand(band);
            CurX = 0;
            if (!onePart)
                PreviewPages->AddPageMode = apAppendNew;
            pageParts = pageParts_;
        }
        if (band->Vertical) {
            ShowVerticalBand(band);
            return;
        }
        auto *data = ObjectAs<TfrxDataBand>(band);
        const bool multiColumn = data && data->Columns > 1;

        if (!reprintingHeaders_ && band->Visible() && band->StartNewPage && !subreportCollector_ &&
            (!(data || is<TfrxGroupHeader>(band)) || band->LineThrough != 1)) {
            breakPageFor(band, &TfrxEngine::NewPage);
        }

        prepared = true;
        const int anchorsFrom = PreviewPages->AnchorCount();
        if (data)
            rowPending_ = band;
        PrepareBand(band);
        shownTop = CurY;
        // The anchors its handlers made point at the band where it begins
        // now: they go where it is placed.
        const int anchorsTo = PreviewPages->AnchorCount();
        const int beginPage = PreviewPages->CurrentPageIndex;
        const double beginTop = CurY;
        if (band->Visible()) {
            const bool isNull = is<TfrxNullBand>(band);
            // Its handlers may have moved the print position.
            const bool placed = !isNull && !subreportCollector_;
            if (placed)
                checkPlace(band, CurX);
            if (is<TfrxOverlay>(band))
                checkFooterOnPage(band);
            bool split = false;
            // Nothing of the band may lie below the printable area: objects
            // below its bottom count too.
            auto fits = [&] {
                return FreeSpace() + 0.0001 >= band->Height() &&
                       CurY + lowestVisibleBottom(band->Objects()) <= PageHeight + 0.0001;
            };
            if (multiColumn && placed &&
                std::max(band->Height(), lowestVisibleBottom(band->Objects())) >
                    PageHeight - FooterReserve() + 0.0001) {
                // A record that no page holds ends the row it is in and is
                // split over pages as in one column; the next record starts
                // a row below it.
                if (data->CurColumn() > 1) {
                    data->SetCurColumn(data->Columns);
                    const KeepPoint row = rows_[data];
                    advanceColumn(data, row.Position, row.Top);
                }
                if (CurY > columnTop_ + 0.0001)
                    breakPageForBand(band);
                noteSheetRecord(band);
                SplitBand(band);
                split = true;
                rows_[data] = CurrentKeepPoint();
                data->SetCurColumn(data->Columns);
            }
            if (!multiColumn && !is<TfrxOverlay>(band) && !isNull && !subreportCollector_ && !fits()) {
                // A band printed with bands running across is written in page
                // parts of its own: it never splits.
                if (band->AllowSplit && !band->HasVBands) {
                    noteSheetRecord(band);
                    SplitBand(band);
                    split = true;
                } else {
                    // A band that fits no column, or not the one it moves
                    // to, splits there all the same, as one that may split
                    // does; one that never fits starts a column of its own
                    // unless it is at the top of one already.
                    const double needed = std::max(band->Height(), lowestVisibleBottom(band->Objects()));
                    const bool neverFits = needed > PageHeight - FooterReserve() + 0.0001;
                    if (!neverFits || CurY > columnTop_ + 0.0001 || band->HasVBands)
                        breakPageForBand(band);
                    if (!band->HasVBands && !fits()) {
                        noteSheetRecord(band);
                        SplitBand(band);
                        split = true;
                    } else if (!fits()) {
                        // A row of a cross table is placed whole.
                        checkRoomFor(band, needed, FreeSpace());
                    }
                }
            }
            if (!split) {
                if (!isNull) {
                    if (placed) {
                        checkPlace(band, CurX);
                        if (multiColumn)
                            checkColumn(data, band->Left() + CurX);
                    }
                    band->SetLeft(multiColumn ? band->Left() + CurX : CurX);
                    band->SetTop(CurY);
                }
                shownTop = CurY;
                placed_ = {band, PreviewPages->CurrentPageIndex, CurY};
                if (data)
                    noteSheetRecord(band);
                if (subreportCollector_) {
                    collectBand(*subreportCollector_, band);
                } else if (band->HasVBands) {
                    if (!onePart)
                        ShowCrossBand(band, pageParts);
                    else if (!reprintingHeaders_ || !PreviewPages->BandExists(band))
                        addCrossPart(band, pageParts);
                    CurX = savedX;
                } else if (!reprintingHeaders_ || !PreviewPages->BandExists(band)) {
                    checkOnPaper(band);
                    PreviewPages->AddObject(band);
                    // Not the bands that finish or start a sheet meanwhile.
                    if (keeping_ && !finishingWith_ && !startingWith_)
                        keepPageTexts(band);
                }
                CurY += band->Height();
            }
            if (anchorsTo > anchorsFrom && placed_.band == band && !subreportCollector_ &&
                (placed_.page != beginPage || std::abs(placed_.top - beginTop) > 0.0001))
                PreviewPages->MoveAnchors(anchorsFrom, anchorsTo, beginPage, placed_.page,
                                          static_cast<int>(std::lround(placed_.top - beginTop)));
        }
    } catch (...) {
        if (rowPending_ == band)
            rowPending_ = nullptr;
        if (cross)
            aggregates_->Drop();
        leaveCross();
        if (prepared)
            FinishBand(band);
        throw;
    }
    if (cross)
        aggregates_->Release();
    leaveCross();
    // The record counts on the sheet it is placed on before its after-print
    // handlers run: one that starts a new page (Engine.NewPage) finishes
    // this sheet with it.
    if (is<TfrxDataBand>(band)) {
        if (rowPending_ == band)
            rowPending_ = nullptr;
        aggregatesAddValue(band, 0);
    }
    FinishBand(band);
    // A footer's child shows its totals after it: each resets its own.
    if (is<TfrxFooter>(band) || is<TfrxGroupFooter>(band) || is<TfrxPageFooter>(band) ||
        is<TfrxReportSummary>(band) || is<TfrxChild>(band))
        aggregatesReset(band);
    if (band->Visible()) {
        armTitleRows(band, shownTop);
        showSubreportsAt(band, shownTop);
    }
}

void TfrxEngine::PrepareBand(TfrxBand *band)
{
    TfrxReport *report = Report();
    totalsBand_ = band;
    if (!band->ShiftsBuilt)
        BuildShiftTree(band);
    const bool cross = band == crossBand_;
    // The list may grow under the loop (a script adds an object): walk a copy.
    const std::vector<TfrxComponent *> objects = band->Objects();
    if (!cross) {
        // Every object saves its template state before any handler runs: a
        // handler that changes another object, or fails, leaves the template
        // as it was once the band is finished.
        band->PrePrint();
        for (TfrxComponent *object : objects)
            if (auto *view = ObjectAs<TfrxReportComponent>(object))
                view->PrePrint();
        report->CurObject = band->Name();
        report->HandleBeforePrint(band);
        refuseBeyondPages(band, false);
    }

    bool onParent = false;
    for (TfrxComponent *object : objects) {
        auto *view = ObjectAs<TfrxReportComponent>(object);
        if (!view)
            continue;
        if (auto *sub = ObjectAs<TfrxSubreport>(view); sub && sub->PrintOnParent)
            onParent = true;
        if (!cross && band->Visible())
            takeData(view);
    }
    if (!band->Visible())
        return;
    if (stretchObjects(band, objects))
        ShiftObjects(band, 0);
    if (onParent)
        ShowSubreportsOnParent(band);

    const double bottom = fitBandToObjects(band);
    report->CurObject = band->Name();
    report->RunScriptHandler(band, band->OnAfterCalcHeight);
    // The print position would go up by it: the next band would be placed
    // over this one, or above the page. A rounding below nought is nought.
    if (band->Height() < 0 && band->Height() >= -kPlaceTolerance)
        band->SetHeight(0);
    if (band->Height() < 0)
        throw ReportException(LibraryFormat(report->Library(), QStringLiteral("enBandNegative"),
                                            {band->Name(), figure(band->Height())}));
    stretchToBottom(band, bottom);
}

bool TfrxEngine::stretchObjects(TfrxBand *band, const std::vector<TfrxComponent *> &objects)
{
    bool grew = false;
    for (TfrxComponent *object : objects) {
        ShiftNode &node = shiftNodes_[object];
        node.growth = 0;
        node.fetchedTop = object->Top();
        node.fetchedHeight = object->Height();
        auto *stretch = ObjectAs<TfrxStretcheable>(object);
        if (band->Visible() && stretch && stretch->Visible() && stretch->StretchMode != smDontStretch) {
            const double h = stretch->CalcHeight();
            if (h > stretch->Height()) {
                node.growth = h - stretch->Height();
                stretch->SetHeight(h);
                grew = true;
            }
        }
    }
    return grew;
}

double TfrxEngine::fitBandToObjects(TfrxBand *band)
{
    const double bottom = lowestBottom(band->Objects());
    if (band->Stretched)
        band->SetHeight(bottom);
    return bottom;
}

void TfrxEngine::stretchToBottom(TfrxBand *band, double bottom)
{
    for (TfrxComponent *object : band->Objects())
        if (auto *stretch = ObjectAs<TfrxStretcheable>(object); stretch && stretch->StretchMode == smMaxHeight)
            stretch->SetHeight(bottom - stretch->Top() - bottomFrameRow(stretch));
}

void TfrxEngine::fetchPageAgain(TfrxBand *band)
{
    // A band that took objects in (a subreport's on its parent, cells of a
    // band running across) keeps what it has.
    if (!band->Visible() || band->HasVBands || band->OriginalObjectsCount != -1)
        return;
    const std::vector<TfrxComponent *> objects = band->Objects();
    std::vector<TfrxCustomMemoView *> naming;
    for (TfrxComponent *object : objects)
        if (auto *memo = ObjectAs<TfrxCustomMemoView>(object); memo && memo->Visible() && memo->NamesPage())
            naming.push_back(memo);
    if (naming.empty())
        return;
    // Only the texts are fetched again: the handlers ran for this record.
    // The totals they ask are the band's, as when it was prepared (the
    // bands of the page break asked theirs meanwhile).
    totalsBand_ = band;
    for (TfrxComponent *object : objects) {
        const ShiftNode &node = shiftNodes_[object];
        object->SetTop(node.fetchedTop);
        object->SetHeight(node.fetchedHeight);
    }
    TfrxReport *report = Report();
    for (TfrxCustomMemoView *memo : naming) {
        report->CurObject = memo->Name();
        memo->FetchDataAgain();
        capText(memo);
    }
    if (stretchObjects(band, objects))
        ShiftObjects(band, 0);
    stretchToBottom(band, fitBandToObjects(band));
}

void TfrxEngine::keepPageTexts(TfrxBand *band)
{
    if (band->OriginalObjectsCount != -1)
        return;
    std::vector<TfrxCustomMemoView *> naming;
    for (TfrxComponent *object : band->Objects())
        if (auto *memo = ObjectAs<TfrxCustomMemoView>(object); memo && memo->Visible() && memo->NamesPage())
            naming.push_back(memo);
    if (naming.empty())
        return;
    // Fetched with this record and the band's totals, as they were; then
    // again as they are, for what the band's handlers read after.
    TfrxReport *report = Report();
    totalsBand_ = band;
    for (TfrxCustomMemoView *memo : naming) {
        TfrxXMLItem *item = PreviewPages->AddedItem(memo);
        if (!item)
            continue;
        report->CurObject = memo->Name();
        PageShift = 1;
        try {
            memo->FetchDataAgain();
        } catch (...) {
            PageShift = 0;
            throw;
        }
        PageShift = 0;
        capText(memo);
        keptPageTexts_.emplace_back(item, PreviewPages->ItemText(memo));
        memo->FetchDataAgain();
        capText(memo);
    }
}

void TfrxEngine::FinishBand(TfrxBand *band)
{
    TfrxReport *report = Report();
    const std::vector<TfrxComponent *> objects = band->Objects();
    if (band->Visible())
        for (TfrxComponent *object : objects) {
            report->CurObject = object->Name();
            report->HandleAfterPrint(object);
        }
    for (TfrxComponent *object : objects)
        if (auto *view = ObjectAs<TfrxReportComponent>(object))
            view->PostPrint();
    report->CurObject = band->Name();
    report->HandleAfterPrint(band);
    band->PostPrint();
    if (band->OriginalObjectsCount != -1) {
        const auto keep = static_cast<size_t>(std::max(band->OriginalObjectsCount, 0));
        while (band->Objects().size() > keep) {
            TfrxComponent *temporary = band->Objects().back();
            shiftNodes_.erase(temporary);
            crossHome_.erase(temporary);
            delete temporary;
        }
        band->OriginalObjectsCount = -1;
    }
}

// ---------------------------------------------------------------- shifting
void TfrxEngine::BuildShiftTree(TfrxBand *band)
{
    const std::vector<TfrxComponent *> &objects = band->Objects();
    for (TfrxComponent *object : objects)
        shiftNodes_[object].children.clear();
    band->ShiftObjects.clear();
    TfrxReport *report = Report();
    for (TfrxComponent *object : objects) {
        // Each object is compared with every other: a band of a hundred
        // thousand of them takes long, and a stop ends it. Nothing is
        // printed after a stop.
        if (report->StopRequested())
            break;
        TfrxComponent *nearest = nullptr;
        double distance = 1e10;
        for (TfrxComponent *above : objects) {
            if (above == object)
                continue;
            const double d = object->Top() - (above->Top() + above->Height());
            if (d > -0.0001 && overlapsAcross(above, object) && d < distance) {
                nearest = above;
                distance = d;
            }
        }
        if (nearest)
            shiftNodes_[nearest].children.push_back(object);
        else
            band->ShiftObjects.push_back(object);
    }
    band->ShiftsBuilt = true;
}

void TfrxEngine::ShiftObjects(TfrxComponent *parent, double delta)
{
    auto *band = ObjectAs<TfrxBand>(parent);
    // The list is copied: the map may grow while the children are walked.
    const std::vector<TfrxComponent *> children = band ? band->ShiftObjects : shiftNodes_[parent].children;
    for (TfrxComponent *child : children) {
        auto *view = ObjectAs<TfrxView>(child);
        const TfrxShiftMode mode = view ? view->ShiftMode : smAlways;
        const double growth = shiftNodes_[child].growth;
        if (mode == smAlways) {
            child->SetTop(child->Top() + delta);
            ShiftObjects(child, delta + growth);
        } else if (mode == smWhenOverlapped && !band && child->Top() < parent->Top() + parent->Height()) {
            const double moved = parent->Top() + parent->Height() - child->Top();
            child->SetTop(parent->Top() + parent->Height());
            ShiftObjects(child, moved);
        } else {
            ShiftObjects(child, delta + growth);
        }
    }
}

// ---------------------------------------------------------------- splitting
void TfrxEngine::SplitBand(TfrxBand *band)
{
    std::vector<TfrxComponent *> remaining;
    for (TfrxComponent *c : band->Objects())
        if (!is<TfrxSubreport>(c))
            remaining.push_back(c);
    for (TfrxComponent *c : remaining)
        if (auto *stretch = ObjectAs<TfrxStretcheable>(c)) {
            stretch->StartSplit();
            shiftNodes_[c].unprinted = c->Height();
        }
    // Objects leave the band's output while they wait for a later part.
    ShownObjects shown(band);
    std::vector<TfrxComponent *> placed;
    shown.Show(placed);

    auto moveBelow = [&remaining](TfrxComponent *object, double bottom, double by,
                                  std::vector<TfrxComponent *> &shifted) {
        for (TfrxComponent *c : remaining)
            if (c != object && c->Top() >= bottom - 0.0001 && overlapsAcross(c, object) &&
                std::find(shifted.begin(), shifted.end(), c) == shifted.end()) {
                c->SetTop(c->Top() + by);
                shifted.push_back(c);
            }
    };

    double room = FreeSpace();
    // Whether this part starts a column or page of its own.
    bool fresh = false;
    // Where the first part written went: where the band is.
    Placed firstPlace;
    // The room of a page holding its page header only: a part with as much
    // room as that, or starting a column of its own, is as roomy as any
    // later one will be.
    double emptyPageRoom = PageHeight - FooterReserve();
    if (TfrxComponent *header = pageBand(TfrxPageHeader::staticClassInfo()))
        emptyPageRoom -= header->Height();
    // A band of a thousand pages is stopped between two of them: what is
    // left of it is not printed.
    while (!remaining.empty() && !(firstPlace.band && Report()->StopRequested())) {
        const bool roomiest = fresh || room >= emptyPageRoom - 0.0001;
        struct Saved {
            TfrxComponent *object;
            double top, height;
        };
        std::vector<Saved> before;
        for (TfrxComponent *c : remaining)
            before.push_back({c, c->Top(), c->Height()});

        std::vector<TfrxComponent *> shifted;
        for (size_t i = 0; i < remaining.size();) {
            TfrxComponent *object = remaining[i];
            auto *stretch = ObjectAs<TfrxStretcheable>(object);
            if (object->Top() + object->Height() <= room) {
                placed.push_back(object);
                remaining.erase(remaining.begin() + static_cast<std::ptrdiff_t>(i));
                if (stretch)
                    stretch->SplitPart();
                continue;
            }
            if (stretch && object->Top() < room) {
                const double bottom = object->Top() + object->Height();
                object->SetHeight(room - object->Top());
                const double unused = stretch->SplitPart();
                moveBelow(object, bottom, unused, shifted);
                if (std::abs(unused - object->Height()) < 0.0001) {
                    object->SetTop(room);
                    object->SetHeight(shiftNodes_[object].unprinted);
                } else {
                    placed.push_back(object);
                    shiftNodes_[object].unprinted -= object->Height() - unused;
                }
            } else if (!stretch && roomiest && object->Top() < 0.0001) {
                // No later part would hold it either: it prints here whole,
                // cut by the page, when it is taller than a page.
                checkRoomFor(band, object->Height(), room);
                placed.push_back(object);
                remaining.erase(remaining.begin() + static_cast<std::ptrdiff_t>(i));
                continue;
            } else if (object->Top() < room) {
                moveBelow(object, object->Top() + object->Height(), room - object->Top(), shifted);
                object->SetTop(room);
            }
            ++i;
        }

        double top = 1e10;
        for (const Saved &s : before)
            top = std::min(top, s.top);
        if (roomiest && placed.empty() && (top < room || room <= 0)) {
            // Nothing fits even a column of its own: waiting for the next
            // one would make pages without end. The topmost objects print
            // here whole, and the page cuts them, as a band taller than a
            // page prints. (Objects below the room wait: the next part
            // brings them up.)
            for (const Saved &s : before)
                s.object->SetBounds(s.object->Left(), s.top, s.object->Width(), s.height);
            // Only what no page would hold prints cut: what a page would
            // hold but the bands repeated on it leave too little room for
            // cannot be placed at all.
            for (const TfrxComponent *object : remaining)
                if (object->Top() <= top + 0.0001) {
                    const auto *stretch = ObjectAs<TfrxStretcheable>(object);
                    checkRoomFor(band, object->Top() + (stretch ? shiftNodes_[object].unprinted : object->Height()),
                                 room);
                }
            for (size_t i = 0; i < remaining.size();) {
                TfrxComponent *object = remaining[i];
                if (object->Top() > top + 0.0001) {
                    ++i;
                    continue;
                }
                if (auto *stretch = ObjectAs<TfrxStretcheable>(object)) {
                    object->SetHeight(shiftNodes_[object].unprinted);
                    stretch->SplitPart();
                }
                placed.push_back(object);
                remaining.erase(remaining.begin() + static_cast<std::ptrdiff_t>(i));
            }
        }

        band->SetHeight(lowestBottom(placed));
        if (remaining.empty())
            for (TfrxComponent *c : placed) {
                if (c->AlignValue() == baBottom)
                    c->SetTop(band->Height() - c->Height());
                if (auto *stretch = ObjectAs<TfrxStretcheable>(c); stretch && stretch->StretchMode == smMaxHeight)
                    c->SetHeight(band->Height() - c->Top());
            }
        // A part with nothing in it is not written: nothing of the band
        // fitted what was left of the page.
        if (!placed.empty()) {
            checkPlace(band, CurX);
            band->SetLeft(CurX);
            band->SetTop(CurY);
            if (!firstPlace.band)
                firstPlace = {band, PreviewPages->CurrentPageIndex, CurY};
            shown.Show(placed);
            checkOnPaper(band);
            PreviewPages->AddObject(band);
        }
        if (!remaining.empty()) {
            breakPageFor(band, &TfrxEngine::NewColumn);
            fresh = true;
        } else {
            CurY += band->Height();
        }
        placed.clear();
        shown.Show(placed);
        // A part that started below the page's room printed nothing: the
        // objects keep their places for the next one.
        const double used = std::max(room, 0.0);
        for (TfrxComponent *c : remaining) {
            auto *stretch = ObjectAs<TfrxStretcheable>(c);
            double top = c->Top() - used;
            if (stretch && top < 0)
                top = 0;
            c->SetTop(top);
            if (stretch)
                c->SetHeight(shiftNodes_[c].unprinted);
        }
        room = FreeSpace();
    }
    if (firstPlace.band)
        placed_ = firstPlace;
}

// ---------------------------------------------------------------- bands running across
void TfrxEngine::MoveCrossObjects(TfrxBand *band, const std::vector<TfrxBand *> &verticalBands)
{
    const std::vector<TfrxComponent *> objects = band->Objects();
    for (size_t i = 0; i < objects.size(); ++i) {
        TfrxComponent *object = objects[i];
        // A cell wider than its band by a rounding is still its cell.
        for (TfrxBand *vertical : verticalBands)
            if (object->Left() >= vertical->Left() - kPlaceTolerance &&
                object->Left() + object->Width() <= vertical->Left() + vertical->Width() + kPlaceTolerance) {
                object->SetParent(vertical);
                object->SetLeft(object->Left() - vertical->Left());
                crossHome_[object] = {band, i};
                band->HasVBands = true;
                break;
            }
    }
}

void TfrxEngine::RestoreCrossObjects()
{
    // Back in the order they left, so that each takes its old place.
    std::vector<std::pair<TfrxComponent *, CrossHome>> moved(crossHome_.begin(), crossHome_.end());
    crossHome_.clear();
    std::sort(moved.begin(), moved.end(), [](const auto &a, const auto &b) { return a.second.index < b.second.index; });
    for (const auto &[object, home] : moved) {
        if (TfrxComponent *vertical = object->Parent())
            object->SetLeft(object->Left() + vertical->Left());
        object->SetParent(home.band);
        home.band->MoveChild(object, home.index);
        home.band->HasVBands = false;
    }
}

bool TfrxEngine::isPageBand(const TfrxBand *band)
{
    return is<TfrxPageHeader>(band) || is<TfrxPageFooter>(band) || is<TfrxColumnHeader>(band) ||
           is<TfrxColumnFooter>(band) || is<TfrxOverlay>(band);
}

TfrxEngine::CrossState TfrxEngine::saveCross() const
{
    return {crossBand_, pageParts_, CurVColumn, vHeaderList_, vFrom_, vTo_, totalsBand_, crossLeft_, crossLine_,
            crossLineThrough_};
}

void TfrxEngine::restoreCross(const CrossState &state)
{
    crossBand_ = state.band;
    pageParts_ = state.pageParts;
    CurVColumn = state.column;
    vHeaderList_ = state.headers;
    vFrom_ = state.from;
    vTo_ = state.to;
    totalsBand_ = state.totals;
    crossLeft_ = state.left;
    crossLine_ = state.line;
    crossLineThrough_ = state.lineThrough;
}

void TfrxEngine::BeginCrossBand(TfrxBand *band)
{
    TfrxReport *report = Report();
    band->PrePrint();
    for (TfrxComponent *object : band->Objects())
        if (auto *view = ObjectAs<TfrxReportComponent>(object))
            view->PrePrint();
    report->CurObject = band->Name();
    report->HandleBeforePrint(band);
    PrepareVerticalBands(band);
}

void TfrxEngine::addCrossPart(TfrxBand *band, const std::vector<int> &pageParts)
{
    const std::vector<TfrxComponent *> all = band->Objects();
    const size_t own = std::min(static_cast<size_t>(std::max(band->OriginalObjectsCount, 0)), all.size());
    std::vector<TfrxComponent *> shown(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(own));
    const auto part = static_cast<size_t>(std::max(pagePart_, 0));
    if (part + 1 < pageParts.size()) {
        const auto from = std::clamp(static_cast<size_t>(std::max(pageParts[part], 0)), own, all.size());
        const auto to = std::clamp(static_cast<size_t>(std::max(pageParts[part + 1], 0)), from, all.size());
        shown.insert(shown.end(), all.begin() + static_cast<std::ptrdiff_t>(from),
                     all.begin() + static_cast<std::ptrdiff_t>(to));
    }
    ShownObjects showing(band);
    showing.Show(shown);
    PreviewPages->AddObject(band);
}

std::vector<TfrxComponent *> TfrxEngine::rowTitles(const TfrxBand *band) const
{
    const std::vector<TfrxComponent *> &objects = band->Objects();
    const size_t own = std::min(static_cast<size_t>(std::max(band->OriginalObjectsCount, 0)), objects.size());
    std::vector<TfrxComponent *> titles;
    for (size_t i = 0; i < own; ++i)
        if (objects[i]->Left() + std::max(objects[i]->Width(), 0.0) <= crossLeft_ + kPlaceTolerance)
            titles.push_back(objects[i]);
    return titles;
}

void TfrxEngine::PrepareVerticalBands(TfrxBand *band)
{
    crossBand_ = band;
    crossLine_ = CurLine;
    crossLineThrough_ = CurLineThrough;
    // The objects that stay in the band (their template state saved before)
    // take their data here: the band's own preparing skips them. Their
    // totals are the band's whole ones (column 0).
    totalsBand_ = band;
    CurVColumn = 0;
    vFrom_ = vTo_ = 0;
    if (band->Visible())
        for (TfrxComponent *object : band->Objects())
            if (auto *view = ObjectAs<TfrxReportComponent>(object))
                takeData(view);
    band->OriginalObjectsCount = static_cast<int>(band->Objects().size());
    vHeaderList_.clear();
    pageParts_ = {0};
    cellSources_.clear();
    // The cells begin where the first band running across lies, beside the
    // row titles that the band keeps left of it.
    crossLeft_ = crossFlowLeft(page_);
    CurX += crossLeft_;
    if (page_)
        RunVerticalDataBands(page_->VerticalBands);
    // The row's own numbers again, for what prints with the row (the sheet's
    // stamp took those of the last column: "28" for the sheet's first row).
    CurLine = crossLine_;
    CurLineThrough = crossLineThrough_;
    refuseCellsOverObjects(band);
    pageParts_.push_back(static_cast<int>(band->Objects().size()));
}

void TfrxEngine::refuseCellsOverObjects(TfrxBand *band)
{
    // The band's own texts print with the cells of its first part only.
    const std::vector<TfrxComponent *> objects = band->Objects();
    const size_t own = std::min(static_cast<size_t>(std::max(band->OriginalObjectsCount, 0)), objects.size());
    const size_t end = pageParts_.size() > 1
                           ? std::clamp(static_cast<size_t>(std::max(pageParts_[1], 0)), own, objects.size())
                           : objects.size();
    const auto printedText = [](const TfrxComponent *c) {
        const auto *memo = ObjectAs<TfrxCustomMemoView>(c);
        return memo && c->Visible() && !memo->Text().trimmed().isEmpty();
    };
    // Texts that meet by a rounding of their stored places (a title 0.01 mm
    // into the first cell) print side by side: the place tolerance holds
    // here as for every other place.
    const auto overlap = [](const TfrxComponent *a, const TfrxComponent *b) {
        return a->Left() < b->Left() + b->Width() - kPlaceTolerance &&
               b->Left() < a->Left() + a->Width() - kPlaceTolerance &&
               a->Top() < b->Top() + b->Height() - kPlaceTolerance &&
               b->Top() < a->Top() + a->Height() - kPlaceTolerance;
    };
    for (size_t i = 0; i < own; ++i) {
        if (!printedText(objects[i]))
            continue;
        for (size_t k = own; k < end; ++k) {
            if (!printedText(objects[k]) || !overlap(objects[i], objects[k]))
                continue;
            const auto source = cellSources_.find(objects[k]);
            const TfrxComponent *cell = source != cellSources_.end() ? source->second : objects[k];
            const TfrxComponent *across = cell->Parent() ? cell->Parent() : cell;
            throw ReportException(LibraryFormat(Report()->Library(), QStringLiteral("enCrossOverText"),
                                                {band->Name(), objects[i]->Name(), cell->Name(), across->Name()}));
        }
    }
}

void TfrxEngine::RunVerticalDataBands(const std::vector<TfrxBand *> &bands)
{
    TfrxReport *report = Report();
    const std::vector<TfrxBand *> list = bands;
    for (TfrxBand *b : list) {
        if (report->Terminated())
            break;
        auto *data = ObjectAs<TfrxDataBand>(b);
        TfrxDataSet *ds = data ? dataSetOf(data) : nullptr;
        if (!ds)
            continue;
        const TfrxDataSetWalk walking(ds, report);
        ds->First();
        data->LineN = 1;
        data->LineThrough = 1;
        // Counted as a band running down counts its columns, but the band
        // stays where the template has it: its Left is where the cells
        // begin, and where its objects go back to at the run's end.
        const double left = data->Left();
        data->SetCurColumn(1);
        data->SetLeft(left);
        resetSuppressRepeated(data);
        bool firstTime = true;
        while (!ds->Eof() && !report->StopRequested()) {
            if (firstTime) {
                // The footer totals the columns from the first record's on.
                if (data->FooterBand)
                    vScopeStart_[data->FooterBand] = CurVColumn + 1;
                if (auto *header = data->HeaderBand) {
                    if (header->ReprintOnNewPage)
                        vHeaderList_.push_back(header);
                    ShowBand(header);
                }
            }
            if (data->GroupBand) {
                if (firstTime)
                    showGroupHeaders(data, 0, true);
                else
                    checkGroups(data, ds, 0, CurY);
            }
            setLines(data);
            ShowBand(data);
            notifyObjects(data);
            ++data->LineN;
            ++data->LineThrough;
            RunVerticalDataBands(data->SubBands);
            firstTime = false;
            if (data->FooterAfterEach)
                ShowBand(data->FooterBand);
            // The count is of the band's records, not of those of the
            // current group: "Line" starts again with each group. The data
            // set stays on the last record printed.
            if (data->RowCount() != 0 && data->LineThrough > data->RowCount())
                break;
            ds->Next();
        }
        if (data->GroupBand)
            showGroupFooters(data, 0);
        if (!firstTime) {
            if (data->HeaderBand) {
                const auto at = std::find(vHeaderList_.begin(), vHeaderList_.end(), data->HeaderBand);
                if (at != vHeaderList_.end())
                    vHeaderList_.erase(at);
            }
            if (!data->FooterAfterEach)
                ShowBand(data->FooterBand);
        }
    }
}

void TfrxEngine::ShowVerticalBand(TfrxBand *band)
{
    TfrxReport *report = Report();
    TfrxBand *home = crossBand_;
    const bool isData = is<TfrxDataBand>(band);
    const bool isFooter = is<TfrxFooter>(band) || is<TfrxGroupFooter>(band);
    if (isData)
        ++CurVColumn;
    // The columns the band's cells total: a record's own, the records a
    // footer closes, none for a header (its cells show the whole totals).
    if (isData) {
        vFrom_ = vTo_ = CurVColumn;
    } else if (isFooter) {
        const auto start = vScopeStart_.find(band);
        vFrom_ = start != vScopeStart_.end() ? start->second : 1;
        vTo_ = CurVColumn;
        if (vFrom_ > vTo_)
            vFrom_ = vTo_ = 0;
    } else {
        vFrom_ = vTo_ = 0;
    }
    // A footer's cells total their own records, except the cells of a row
    // that prints totals itself (a footer's, a summary's): those print that
    // row's totals, the corner the whole.
    const bool homeTotals = is<TfrxFooter>(home) || is<TfrxGroupFooter>(home) || is<TfrxPageFooter>(home) ||
                            is<TfrxColumnFooter>(home) || is<TfrxReportSummary>(home);
    totalsBand_ = isFooter && !homeTotals ? band : home;
    report->CurObject = band->Name();
    band->PrePrint();
    report->HandleBeforePrint(band);
    if (band->Visible() && home) {
        // Past the right edge the next part begins; a place before the left
        // edge (a handler's) would be off the paper.
        if (!(CurX >= -kPlaceTolerance) || !std::isfinite(CurX))
            throw ReportException(placeError(band, "CurX", CurX, PageWidth));
        // A band wider than the page starts a part of its own only once:
        // at the left edge it prints there, cut by the page.
        if (CurX > crossLeft_ + kPlaceTolerance && CurX + band->Width() > PageWidth + kPlaceTolerance) {
            const std::vector<TfrxBand *> headers = vHeaderList_;
            // The headers shown again at the left of every part do not fit
            // beside each other: each new part would start another.
            if (partStartingWith_)
                throw ReportException(LibraryFormat(report->Library(), QStringLiteral("enReprintTooWide"),
                                                    {page_ ? page_->Name() : QString(), band->Name()}));
            CurX = crossLeft_;
            pageParts_.push_back(static_cast<int>(home->Objects().size()));
            const int from = vFrom_, to = vTo_;
            TfrxBand *const totals = totalsBand_;
            {
                // The headers shown again are the row's, as at its start:
                // "Line" is the row's number there, not the column's it
                // breaks at.
                const LinesShown lines(*this, crossLine_, crossLineThrough_);
                for (TfrxBand *header : headers) {
                    const PageEdge starting(partStartingWith_, header);
                    ShowBand(header);
                }
            }
            vFrom_ = from;
            vTo_ = to;
            totalsBand_ = totals;
            // Every part starts with these headers: a cell that does not
            // fit beside them fits no part.
            if (CurX > crossLeft_ + kPlaceTolerance && CurX + band->Width() > PageWidth + kPlaceTolerance)
                noRoomFor(band, {headers.begin(), headers.end()});
        }
        const std::vector<TfrxComponent *> objects = band->Objects();
        for (TfrxComponent *object : objects) {
            const auto from = crossHome_.find(object);
            auto *view = ObjectAs<TfrxReportComponent>(object);
            if (from == crossHome_.end() || from->second.band != home || !view)
                continue;
            view->PrePrint();
            report->CurObject = view->Name();
            report->HandleBeforePrint(view);
            report->CurObject = view->Name();
            view->FetchData();
            capText(view);
            if (auto *v = ObjectAs<TfrxView>(view))
                report->RunScriptHandler(v, v->OnAfterData());
            const platform::classlib::ClassInfo::Constructor create = view->classInfo().create();
            if (create) {
                auto *copy = static_cast<TfrxComponent *>(create(home));
                copy->Assign(view);
                copy->SetLeft(view->Left() + CurX);
                cellSources_[copy] = view;
            }
            view->PostPrint();
        }
        CurX += band->Width();
    }
    report->CurObject = band->Name();
    report->HandleAfterPrint(band);
    band->PostPrint();
    if (isData && home)
        aggregatesAddValue(home, CurVColumn);
    if (isFooter)
        aggregatesReset(band);
}

void TfrxEngine::ShowCrossBand(TfrxBand *band, const std::vector<int> &pageParts)
{
    const int savedPage = PreviewPages->CurrentPageIndex;
    const double savedY = CurY;
    const int savedPart = pagePart_;
    TfrxBand *const savedParts = crossPartsBand_;
    // The pages of the other parts have the same headers: the page the row
    // is on keeps its own measures.
    const double savedHeaderHeight = headerHeight_, savedColumnTop = columnTop_;
    const std::vector<TfrxComponent *> all = band->Objects();
    auto leave = [&] {
        pagePart_ = savedPart;
        crossPartsBand_ = savedParts;
        headerHeight_ = savedHeaderHeight;
        columnTop_ = savedColumnTop;
    };
    // The row's titles (its own objects left of the cells) go on every page
    // it continues on: each part says whose row it is.
    const std::vector<TfrxComponent *> titles = rowTitles(band);
    try {
        ShownObjects shown(band);
        crossPartsBand_ = band;
        // A row of thousands of parts is stopped between two of them: the
        // rest of it is not printed.
        for (size_t k = 0; k + 1 < pageParts.size() && !(k > 0 && Report()->StopRequested()); ++k) {
            const auto from = static_cast<size_t>(std::clamp(pageParts[k], 0, static_cast<int>(all.size())));
            const auto to = static_cast<size_t>(std::clamp(pageParts[k + 1], 0, static_cast<int>(all.size())));
            std::vector<TfrxComponent *> part = k > 0 ? titles : std::vector<TfrxComponent *>();
            part.insert(part.end(), all.begin() + static_cast<std::ptrdiff_t>(from),
                        all.begin() + static_cast<std::ptrdiff_t>(std::max(from, to)));
            shown.Show(part);
            PreviewPages->AddObject(band);
            if (k + 2 < pageParts.size()) {
                // The next part goes on the next page, the one an earlier
                // row opened or a new one with the page's headers (showing
                // that part of their cells). The pages are finished with
                // the page the row is on.
                pagePart_ = static_cast<int>(k + 1);
                PreviewPages->AddPageMode = apReuseExisting;
                AddNewPage();
            }
        }
    } catch (...) {
        leave();
        throw;
    }
    leave();
    partPages_ = std::max(partPages_, static_cast<int>(pageParts.size()) - 1);
    PreviewPages->CurrentPageIndex = savedPage;
    CurY = savedY;
    PreviewPages->AddPageMode = apAppendNew;
}

// ---------------------------------------------------------------- room on the page
std::vector<const TfrxBand *> TfrxEngine::repeatedBands(const TfrxBand *band)
{
    std::vector<const TfrxBand *> takers;
    for (int i = 0; i < headerList_.Count(); ++i) {
        const TfrxBand *header = headerList_.Items(i).Band;
        if (header && header != band && header->Visible() && header->Height() > 0 &&
            !is<TfrxReportTitle>(header) &&
            std::find(takers.begin(), takers.end(), header) == takers.end())
            takers.push_back(header);
    }
    for (TfrxBand *footer :
         {pageBand(TfrxColumnFooter::staticClassInfo()), pageBand(TfrxPageFooter::staticClassInfo())})
        if (footer && footer != band && footer->Height() > 0)
            takers.push_back(footer);
    return takers;
}

void TfrxEngine::checkRoomFor(const TfrxBand *band, double height, double room)
{
    if (height <= room + kPlaceTolerance)
        return;
    if (height > PageHeight + 0.0001 && room > 0.0001)
        return;
    const std::vector<const TfrxBand *> takers = repeatedBands(band);
    if (!takers.empty())
        noRoomFor(band, takers);
}

void TfrxEngine::noRoomFor(const TfrxBand *band, const std::vector<const TfrxBand *> &takers)
{
    QStringList names;
    for (const TfrxBand *taker : takers)
        if (taker != band)
            names << taker->Name();
    XmlReportLibrary *library = Report() ? Report()->Library() : nullptr;
    throw ReportException(
        LibraryFormat(library, QStringLiteral("enNoRoom"), {band->Name(), names.join(QStringLiteral(", "))}));
}

void TfrxEngine::checkFooterOnPage(const TfrxBand *band)
{
    if (!band->Visible() || !(is<TfrxPageFooter>(band) || is<TfrxOverlay>(band)))
        return;
    if (CurY >= -kPlaceTolerance &&
        CurY + std::max(band->Height(), lowestVisibleBottom(band->Objects())) <= PageHeight + kPlaceTolerance)
        return;
    XmlReportLibrary *library = Report() ? Report()->Library() : nullptr;
    throw ReportException(LibraryFormat(library, QStringLiteral("enOffPage"), {band->Name()}));
}

QString TfrxEngine::figure(double value)
{
    if (!std::isfinite(value) || std::abs(value) >= 1e9)
        return QString::number(value, 'g', 10);
    QString text = QString::number(value, 'f', 4);
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

QString TfrxEngine::placeError(const TfrxBand *band, const char *place, double value, double most) const
{
    return LibraryFormat(Report()->Library(), QStringLiteral("enPlaceOffPage"),
                         {band->Name(), page_ ? page_->Name() : QString(), QLatin1String(place), figure(value),
                          figure(most)});
}

QString TfrxEngine::roomError(const TfrxBand *band, const char *room, double value, double most) const
{
    return LibraryFormat(Report()->Library(), QStringLiteral("enRoomOffPage"),
                         {band->Name(), page_ ? page_->Name() : QString(), QLatin1String(room), figure(value),
                          figure(most)});
}

void TfrxEngine::checkPlace(const TfrxBand *band, double x)
{
    // A room of nothing would send every band to the next page.
    if (!(PageHeight > 0 && PageHeight <= printableHeight_ + kPlaceTolerance))
        throw ReportException(roomError(band, "PageHeight", PageHeight, printableHeight_));
    if (!(PageWidth > 0 && PageWidth <= printableWidth_ + kPlaceTolerance))
        throw ReportException(roomError(band, "PageWidth", PageWidth, printableWidth_));
    // Below the page the band goes to the next one; above it, or left or
    // right of it, nothing would take it back.
    if (!(CurY >= -kPlaceTolerance) || !std::isfinite(CurY))
        throw ReportException(placeError(band, "CurY", CurY, PageHeight));
    if (!(x >= -kPlaceTolerance && x <= PageWidth + kPlaceTolerance))
        throw ReportException(placeError(band, "CurX", x, PageWidth));
}

void TfrxEngine::checkOnPaper(const TfrxBand *band)
{
    if (!page_ || band->HasVBands)
        return;
    // The paper around the printable area; with mirrored margins a side may
    // have either margin.
    double left = page_->LeftMargin * fr01cm, right = page_->RightMargin * fr01cm;
    if (page_->MirrorMargins)
        left = right = std::min(left, right);
    const double paperLeft = -left - band->Left(), paperRight = printableWidth_ + right - band->Left();
    const double paperTop = -page_->TopMargin * fr01cm - band->Top();
    for (const TfrxComponent *object : band->Objects()) {
        if (!object->Visible() || is<TfrxSubreport>(object))
            continue;
        // Part of it on the paper prints, cut by the paper's edge. Below the
        // page a band goes on to the next one, or is cut by the page when no
        // page holds it; above it nothing would take it back.
        const bool across = object->Left() <= paperRight + kPlaceTolerance &&
                            object->Left() + std::max(object->Width(), 0.0) >= paperLeft - kPlaceTolerance;
        const bool down = object->Top() + std::max(object->Height(), 0.0) >= paperTop - kPlaceTolerance;
        if (across && down)
            continue;
        QStringList args{object->Name(), band->Name(), page_->Name()};
        if (!across)
            args << QStringLiteral("Left") << figure(object->Left()) << QStringLiteral("Width")
                 << figure(object->Width()) << figure(paperLeft) << figure(paperRight);
        else
            args << QStringLiteral("Top") << figure(object->Top()) << QStringLiteral("Height")
                 << figure(object->Height()) << figure(paperTop)
                 << figure(printableHeight_ + page_->BottomMargin * fr01cm - band->Top());
        throw ReportException(LibraryFormat(Report()->Library(), QStringLiteral("enObjectOffPaper"), args));
    }
}

bool TfrxEngine::columnInside(const TfrxDataBand *band, double left, double width)
{
    const double right = left + std::max(band->ColumnWidth, 0.0);
    return left >= -kPlaceTolerance && right <= width + kPlaceTolerance;
}

QString TfrxEngine::columnsError(const TfrxDataBand *band, const TfrxReportPage *page, double from, double to,
                                 double width) const
{
    return LibraryFormat(Report()->Library(), QStringLiteral("enColumnsOffPage"),
                         {band->Name(), page ? page->Name() : QString(), QString::number(band->Columns),
                          figure(band->ColumnWidth), figure(band->ColumnGap), figure(from), figure(to),
                          figure(width)});
}

void TfrxEngine::checkColumn(const TfrxDataBand *band, double left)
{
    if (!columnInside(band, left, PageWidth))
        throw ReportException(
            columnsError(band, page_, left, left + std::max(band->ColumnWidth, 0.0), PageWidth));
}

// ---------------------------------------------------------------- subreports
void TfrxEngine::ShowSubreports(TfrxBand *band)
{
    showSubreportsAt(band, CurY - band->Height());
}

void TfrxEngine::showSubreportsAt(TfrxBand *band, double bandTop)
{
    std::vector<TfrxSubreport *> subreports;
    for (TfrxComponent *c : band->Objects())
        if (auto *sub = ObjectAs<TfrxSubreport>(c);
            sub && sub->Visible() && !sub->PrintOnParent && sub->LinkedPage())
            subreports.push_back(sub);
    if (subreports.empty())
        return;

    // The subreport of a title or of a header shown at the top of a page
    // prints its rows as in a data band: each row is written, though its
    // band is the same one each time (a header's band is written once).
    struct Reprinting {
        bool &flag;
        const bool saved;
        ~Reprinting() { flag = saved; }
    } reprinting{reprintingHeaders_, reprintingHeaders_};
    reprintingHeaders_ = false;

    const int page = PreviewPages->CurrentPageIndex;
    const int column = CurColumn;
    const double originX = pageOriginX_;
    const double x = CurX;
    int furthestPage = page;
    int furthestColumn = column;
    double furthestY = CurY;
    // A footer's subreport is named when its rows would need another page.
    struct Running {
        TfrxSubreport *&running;
        TfrxSubreport *saved;
        ~Running() { running = saved; }
    } running{footerSubreport_, footerSubreport_};
    for (TfrxSubreport *sub : subreports) {
        PreviewPages->CurrentPageIndex = page;
        CurColumn = column;
        pageOriginX_ = originX + sub->Left();
        CurX = x + sub->Left();
        CurY = bandTop + sub->Top();
        // The title's rows went down under the bands of the list that the
        // one before broke the page with.
        if (titleRows_ && titleRows_->placed && titleRows_->title == band && page == titleRows_->page)
            CurY += titleRows_->shift;
        if (band == footerSubreports_)
            footerSubreport_ = sub;
        runSubreportPage(sub);
        const int reachedPage = PreviewPages->CurrentPageIndex;
        if (reachedPage > furthestPage || (reachedPage == furthestPage && CurColumn > furthestColumn) ||
            (reachedPage == furthestPage && CurColumn == furthestColumn && CurY > furthestY)) {
            furthestPage = reachedPage;
            furthestColumn = CurColumn;
            furthestY = CurY;
        }
    }
    PreviewPages->CurrentPageIndex = furthestPage;
    CurColumn = furthestColumn;
    CurX = originX + columnLeft(page_, furthestColumn);
    CurY = furthestY;
    pageOriginX_ = originX;
}

void TfrxEngine::ShowSubreportsOnParent(TfrxBand *band)
{
    // A collection already running (a subreport inside a subreport printed
    // on its parent) takes these bands too.
    if (subreportCollector_)
        return;
    band->OriginalObjectsCount = static_cast<int>(band->Objects().size());
    subreportCollector_ = std::make_unique<TfrxNullBand>();
    struct Collecting {
        std::unique_ptr<TfrxNullBand> &collector;
        ~Collecting() { collector.reset(); }
    } collecting{subreportCollector_};

    const std::vector<TfrxComponent *> objects = band->Objects();
    for (TfrxComponent *c : objects) {
        auto *sub = ObjectAs<TfrxSubreport>(c);
        if (!sub || !sub->Visible() || !sub->PrintOnParent || !sub->LinkedPage())
            continue;
        const double x = CurX, y = CurY, originX = pageOriginX_;
        pageOriginX_ += sub->Left();
        CurX += sub->Left();
        CurY = sub->Top();
        try {
            runSubreportPage(sub);
        } catch (...) {
            CurX = x;
            CurY = y;
            pageOriginX_ = originX;
            throw;
        }
        CurX = x;
        CurY = y;
        pageOriginX_ = originX;
    }

    std::vector<TfrxComponent *> views;
    for (TfrxComponent *collected : subreportCollector_->Objects())
        for (TfrxComponent *view : collected->Objects())
            if (!is<TfrxSubreport>(view))
                views.push_back(view);
    for (TfrxComponent *view : views) {
        const double left = view->AbsLeft();
        const double top = view->AbsTop();
        view->SetParent(band);
        view->SetLeft(left);
        view->SetTop(top);
        if (auto *stretch = ObjectAs<TfrxStretcheable>(view))
            stretch->StretchMode = smDontStretch;
    }
}

} // namespace xmlreports

#include "xmlreports/ReportEngine.h"

#include "platform/Environment.h"
#include "platform/TextFormat.h"
#include "platform/classlib/Properties.h"
#include "xmlreports/MemoView.h"
#include "xmlreports/PreviewPages.h"
#include "xmlreports/Report.h"
#include "xmlreports/ReportUtils.h"
#include "xmlreports/Resources.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <unordered_set>

namespace xmlreports {

using namespace platform::classlib;

namespace {

std::vector<TfrxReportPage *> reportPages(const TfrxReport &report)
{
    std::vector<TfrxReportPage *> pages;
    for (TfrxComponent *c : report.Objects())
        if (auto *page = ObjectAs<TfrxReportPage>(c))
            pages.push_back(page);
    return pages;
}

// Values of a group condition compared: of different kinds (or ones that
// do not compare) they differ.
bool sameValue(const Variant &a, const Variant &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    try {
        return a == b;
    } catch (const std::exception &) {
        return a.toString() == b.toString();
    }
}

int roundTop(double y)
{
    return static_cast<int>(std::lround(y));
}

} // namespace

TfrxDataSet *TfrxEngine::dataSetOf(const TfrxBand *band)
{
    auto *data = ObjectAs<TfrxDataBand>(band);
    if (!data)
        return nullptr;
    if (TfrxDataSet *ds = data->DataSet())
        return ds;
    return data->RowCount() > 0 ? data->VirtualDataSet() : nullptr;
}

// ---------------------------------------------------------------- header list

void TfrxHeaderList::Remove(TfrxBand *band)
{
    const auto at = std::find_if(items_.begin(), items_.end(), [band](const auto &i) { return i.Band == band; });
    if (at != items_.end())
        items_.erase(at);
}

// ---------------------------------------------------------------- engine

TfrxEngine::TfrxEngine(TfrxReport *report)
    : TfrxCustomEngine(report), aggregates_(std::make_unique<TfrxAggregateList>(report))
{
}

TfrxEngine::~TfrxEngine() = default;

QString TfrxEngine::errorText(const char *key) const
{
    return LibraryText(Report() ? Report()->Library() : nullptr, QLatin1String(key));
}

void TfrxEngine::processMessages()
{
    XmlReportLibrary *library = Report() ? Report()->Library() : nullptr;
    if (ReportWindows *w = library ? library->Windows : nullptr)
        w->ProcessMessages();
}

bool TfrxEngine::Run()
{
    TfrxReport *report = Report();
    bool result = false;
    PreviewPages->Initialize();
    try {
        StartDate = platform::today();
        StartTime = platform::now() - StartDate;
        Running = true;
        keeping_ = false;
        keepBand_ = nullptr;
        keptPageTexts_.clear();
        rowTotalsBand_ = nullptr;
        movingRow_ = false;
        CurVColumn = 0;
        aggregatesClear();
        pageObjects_.clear();
        unansweredTotals_.clear();
        const std::vector<TfrxReportPage *> pages = reportPages(*report);
        for (TfrxReportPage *page : pages) {
            PrepareBands(page, false);
            PrepareBands(page, true);
        }
        // A subreport showing the page it lies on would run that page within
        // itself without end.
        for (TfrxReportPage *page : pages)
            for (TfrxComponent *object : page->AllObjects())
                if (auto *sub = ObjectAs<TfrxSubreport>(object); sub && sub->LinkedPage() == page)
                    report->AddError(LibraryFormat(report->Library(), QStringLiteral("clSubOwnPage"),
                                                   {sub->Name(), page->Name()}));
        checkTemplateLinks(pages);
        checkExtents(pages);
        TfrxDataSet *reportData = report->DataSet();
        for (TfrxReportPage *page : pages) {
            if (reportData && page->DataSet() == reportData) {
                report->AddError(QStringLiteral("Cannot use the same dataset for Report.DataSet and Page.DataSet"));
                break;
            }
            for (TfrxBand *band : page->HorizontalBands) {
                TfrxDataSet *ds = dataSetOf(band);
                if (reportData && ds == reportData) {
                    report->AddError(
                        QStringLiteral("Cannot use the same dataset for Report.DataSet and Band.DataSet"));
                    break;
                }
                if (page->DataSet() && ds == page->DataSet()) {
                    report->AddError(QStringLiteral("Cannot use the same dataset for Page.DataSet and Band.DataSet"));
                    break;
                }
            }
        }

        if (report->Errors().isEmpty()) {
            report->DataSets().Initialize();
            try {
                report->RunScriptHandler(report, report->OnStartReport);
                if (runDialogs()) {
                    nameUnnamedObjects();
                    for (TfrxReportPage *page : pages) {
                        PreviewPages->AddSourcePage(page);
                        aggregatesCollect(page);
                        noteUnansweredTotals(page);
                    }
                    FinalPass = !DoublePass();
                    TotalPages = 0;
                    PreviewPages->BeginPass();
                    runReportPages();
                    if (DoublePass()) {
                        TotalPages = PreviewPages->PageCount();
                        // The first pass's pages hold the layout only and
                        // go. A run stopped in the first pass ends here: a
                        // final pass would stop at its first record and
                        // leave the pages' frames without their rows.
                        PreviewPages->RollBackPass();
                        if (!report->Terminated()) {
                            aggregatesClearValues();
                            FinalPass = true;
                            runReportPages();
                        }
                    }
                    result = true;
                }
            } catch (...) {
                report->RunScriptHandler(report, report->OnStopReport);
                throw;
            }
            report->RunScriptHandler(report, report->OnStopReport);
        }
    } catch (...) {
        RestoreCrossObjects();
        report->DataSets().Finalize();
        PreviewPages->Finish();
        Running = false;
        throw;
    }
    RestoreCrossObjects();
    report->DataSets().Finalize();
    PreviewPages->Finish();
    Running = false;
    return result;
}

void TfrxEngine::nameUnnamedObjects()
{
    // The prepared pages find each printed object's template by its name:
    // objects without one (none given, or the one given refused) would all
    // be taken for the first of them, and the pages read back without
    // their texts. Each gets its kind's name and the smallest free number,
    // as the designer names new objects.
    const std::vector<TfrxComponent *> all = Report()->AllObjects();
    const auto folded = [](const QString &name) {
        QString key = name;
        for (QChar &c : key)
            if (c >= u'a' && c <= u'z')
                c = QChar(c.unicode() - 32);
        return key;
    };
    std::unordered_set<QString> taken;
    for (const TfrxComponent *object : all)
        if (!object->Name().isEmpty())
            taken.insert(folded(object->Name()));
    std::unordered_map<QString, int> last;
    for (TfrxComponent *object : all) {
        if (!object->Name().isEmpty())
            continue;
        const QString base = object->BaseName();
        int &n = last[base];
        QString name;
        do
            name = base + QString::number(++n);
        while (taken.count(folded(name)) != 0);
        try {
            object->SetName(name);
            taken.insert(folded(name));
        } catch (const std::exception &) {
            // A kind whose name the library refuses (none of its own) stays
            // as it is.
        }
    }
}

void TfrxEngine::checkTemplateLinks(const std::vector<TfrxReportPage *> &pages)
{
    TfrxReport *report = Report();
    // A reference the load refused left its property unset: built so, the
    // report would not be what its template says (a band without the child
    // it names).
    for (const TfrxReport::RefusedReference &refused : report->RefusedReferences()) {
        TfrxComponent *object = report->FindObject(refused.object);
        const PropInfo *property = object ? object->classInfo().find(refused.property) : nullptr;
        // A subreport without its page is said below, in its own words.
        if (ObjectAs<TfrxSubreport>(object) && refused.property == QLatin1String("Page"))
            continue;
        if (property && property->objectToRead(*object) == nullptr)
            report->AddError(refused.error);
    }
    // Subreports that show, through one another, the page they lie on
    // (a second page's subreport showing the first page) make every page of
    // the ring a subreport's, which none prints by itself: an empty report,
    // nothing said. The first subreport found closing a ring is named.
    const auto closesRing = [](TfrxSubreport *sub, TfrxReportPage *page) {
        std::vector<TfrxReportPage *> pending{sub->LinkedPage()};
        std::unordered_set<TfrxReportPage *> seen{sub->LinkedPage()};
        while (!pending.empty()) {
            TfrxReportPage *shown = pending.back();
            pending.pop_back();
            for (TfrxComponent *inner : shown->AllObjects())
                if (auto *next = ObjectAs<TfrxSubreport>(inner); next && next->LinkedPage()) {
                    if (next->LinkedPage() == page)
                        return true;
                    if (seen.insert(next->LinkedPage()).second)
                        pending.push_back(next->LinkedPage());
                }
        }
        return false;
    };
    const auto ringSubreport = [&]() -> TfrxSubreport * {
        for (TfrxReportPage *page : pages)
            for (TfrxComponent *object : page->AllObjects())
                if (auto *sub = ObjectAs<TfrxSubreport>(object);
                    sub && sub->LinkedPage() && sub->LinkedPage() != page && closesRing(sub, page))
                    return sub;
        return nullptr;
    };
    if (TfrxSubreport *sub = ringSubreport())
        report->AddError(LibraryFormat(report->Library(), QStringLiteral("clSubBuiltPage"),
                                       {sub->Name(), sub->LinkedPage()->Name()}));
    // A band that is its own child, or a ring of child bands, would print
    // its children without end: each ring is named once, by the band where
    // the walk along the children comes back.
    std::unordered_map<const TfrxBand *, int> walked; // 1: on the walk now, 2: done
    std::vector<TfrxBand *> path;
    for (TfrxReportPage *page : pages)
        for (TfrxComponent *object : page->AllObjects()) {
            if (auto *sub = ObjectAs<TfrxSubreport>(object); sub && !sub->LinkedPage())
                report->AddError(platform::format(errorText("enSubNoPage"), {platform::FormatArg(sub->Name())}));
            auto *band = ObjectAs<TfrxBand>(object);
            path.clear();
            while (band && walked[band] == 0) {
                walked[band] = 1;
                path.push_back(band);
                band = band->Child();
            }
            if (band && walked[band] == 1)
                report->AddError(errorText("enChildCycle") + u' ' + band->Name());
            for (TfrxBand *b : path)
                walked[b] = 2;
        }
}

namespace {

bool withinPages(double value)
{
    return std::isfinite(value) && std::abs(value) <= TfrxEngine::kMaxExtent;
}

QString extentText(double value)
{
    return QString::number(value, 'g', 10);
}

} // namespace

QString TfrxEngine::beyondPages(const TfrxComponent *object, bool places) const
{
    const std::pair<const char *, double> extents[] = {
        {"Width", object->Width()}, {"Height", object->Height()}, {"Left", object->Left()}, {"Top", object->Top()}};
    for (const auto &[name, value] : extents)
        if (!withinPages(value) && (places || name[0] == 'W' || name[0] == 'H'))
            return LibraryFormat(Report()->Library(), QStringLiteral("enBeyondPages"),
                                 {object->Name(), QLatin1String(name), extentText(value),
                                  extentText(-kMaxExtent), extentText(kMaxExtent)});
    return {};
}

void TfrxEngine::refuseBeyondPages(const TfrxComponent *object, bool places) const
{
    if (const QString error = beyondPages(object, places); !error.isEmpty())
        throw ReportException(error);
}

void TfrxEngine::checkExtents(const std::vector<TfrxReportPage *> &pages)
{
    TfrxReport *report = Report();
    // In millimetres; a margin may be below nought, a paper not.
    const double maxPaper = std::floor(kMaxExtent / fr01cm);
    for (TfrxReportPage *page : pages) {
        const std::tuple<const char *, double, double> paper[] = {
            {"PaperWidth", page->PaperWidth(), 0},      {"PaperHeight", page->PaperHeight(), 0},
            {"LeftMargin", page->LeftMargin, -maxPaper}, {"RightMargin", page->RightMargin, -maxPaper},
            {"TopMargin", page->TopMargin, -maxPaper},   {"BottomMargin", page->BottomMargin, -maxPaper}};
        bool paperWithin = true;
        for (const auto &[name, value, least] : paper)
            if (!(value >= least && value <= maxPaper)) {
                paperWithin = false;
                report->AddError(LibraryFormat(report->Library(), QStringLiteral("enPaperBeyondPages"),
                                               {page->Name(), QLatin1String(name), extentText(value),
                                                extentText(least), extentText(maxPaper)}));
            }
        for (TfrxComponent *object : page->AllObjects())
            if (const QString error = beyondPages(object); !error.isEmpty())
                report->AddError(error);
        // A subreport's page prints in the room of the page that shows it,
        // a hidden page not at all: their paper and columns are checked
        // where they are used.
        if (page->SubReport() || !page->Visible() || !paperWithin)
            continue;
        const QStringList noRoom = printableAreaErrors(page);
        for (const QString &error : noRoom)
            report->AddError(error);
        const double width = page->PaperWidth() - page->LeftMargin - page->RightMargin;
        if (!noRoom.isEmpty() || !std::isfinite(width))
            continue;
        const TStringList *positions = page->ColumnPositions();
        for (int column = 2; column <= std::min(page->Columns(), positions->Count()); ++column) {
            double position = 0;
            try {
                position = ParseReportFloat(positions->Strings(column - 1));
            } catch (const std::exception &) {
                continue;
            }
            if (const QString error = pageColumnError(page, column, position, width * fr01cm); !error.isEmpty())
                report->AddError(error);
        }
        for (TfrxComponent *object : page->AllObjects()) {
            auto *band = ObjectAs<TfrxDataBand>(object);
            if (!band || band->Vertical || band->Columns < 2)
                continue;
            const double last = (band->Columns - 1.0) * (band->ColumnWidth + band->ColumnGap);
            if (!columnInside(band, 0, width * fr01cm) || !columnInside(band, last, width * fr01cm))
                report->AddError(columnsError(band, page, std::min(0.0, last),
                                              std::max(0.0, last) + std::max(band->ColumnWidth, 0.0),
                                              width * fr01cm));
        }
    }
}

QStringList TfrxEngine::printableAreaErrors(const TfrxReportPage *page) const
{
    const std::tuple<const char *, double, const char *, double, const char *, double> sides[] = {
        {"LeftMargin", page->LeftMargin, "RightMargin", page->RightMargin, "PaperWidth", page->PaperWidth()},
        {"TopMargin", page->TopMargin, "BottomMargin", page->BottomMargin, "PaperHeight", page->PaperHeight()}};
    QStringList errors;
    for (const auto &[first, a, second, b, paper, size] : sides)
        if (const double left = size - a - b; std::isfinite(left) && left <= 0)
            errors << LibraryFormat(Report()->Library(), QStringLiteral("enNoPrintableArea"),
                                    {page->Name(), QLatin1String(first), extentText(a), QLatin1String(second),
                                     extentText(b), QLatin1String(paper), extentText(size)});
    return errors;
}

QString TfrxEngine::pageColumnError(const TfrxReportPage *page, int column, double position, double width) const
{
    // In millimetres, as the page keeps them. A column may start a
    // rounding's width left of the edge; one starting at the right edge
    // would hold nothing.
    if (position * fr01cm >= -kPlaceTolerance && position * fr01cm < width)
        return {};
    return LibraryFormat(Report()->Library(), QStringLiteral("enPageColumnOffPage"),
                         {page->Name(), QString::number(column), figure(position), figure(width / fr01cm)});
}

bool TfrxEngine::runDialogs()
{
    TfrxReport *report = Report();
    const QString procedure = report->OnRunDialogs.trimmed();
    if (!procedure.isEmpty()) {
        const platform::VarBound bound{0, 0};
        Variant params = Variant::array(std::span<const platform::VarBound>(&bound, 1));
        const int index[1] = {0};
        params.arrayPut(index, Variant(true));
        report->RunScriptHandlerWithParams(procedure, params);
        return params.arrayGet(index).toBool();
    }
    for (TfrxComponent *c : report->Objects()) {
        auto *dialog = ObjectAs<TfrxDialogPage>(c);
        if (!dialog || !dialog->Visible() || !dialog->Form() || dialog->Objects().empty())
            continue;
        if (OnShowDialogPage)
            OnShowDialogPage(dialog);
        else
            dialog->ShowModal();
        if (dialog->ModalResult() == 2)
            return false;
    }
    return true;
}

void TfrxEngine::runReportPages()
{
    TfrxReport *report = Report();
    // One numbering for the run: "Page" counts from its first page, whatever
    // pages and records of page data sets follow.
    partStartPending_ = true;
    // The rows of a pass rolled back point into an outline that is gone.
    rows_.clear();
    overlayDue_.clear();
    if (TfrxDataSet *ds = report->DataSet()) {
        const TfrxDataSetWalk walking(ds, report);
        ds->First();
        while (!ds->Eof() && !report->StopRequested()) {
            runReportPagesOnce();
            ds->Next();
        }
    } else {
        runReportPagesOnce();
    }
}

void TfrxEngine::runReportPagesOnce()
{
    TfrxReport *report = Report();
    for (TfrxReportPage *page : reportPages(*report)) {
        if (page->SubReport() || !page->Visible())
            continue;
        RunPage(page);
        if (report->Terminated())
            break;
    }
}

void TfrxEngine::runSubreportPage(TfrxSubreport *subreport)
{
    TfrxReportPage *page = subreport->LinkedPage();
    if (std::find(runningPages_.begin(), runningPages_.end(), page) != runningPages_.end()) {
        Report()->AddError(LibraryFormat(Report()->Library(), QStringLiteral("clSubBuiltPage"),
                                         {subreport->Name(), page->Name()}));
        return;
    }
    RunPage(page);
}

void TfrxEngine::RunPage(TfrxReportPage *page)
{
    TfrxReport *report = Report();
    runningPages_.push_back(page);
    struct Leave {
        std::vector<TfrxReportPage *> &running;
        ~Leave() { running.pop_back(); }
    } leave{runningPages_};
    if (page->SubReport()) {
        // Its own objects lie where the subreport begins, behind its rows,
        // as a page's lie on its sheet.
        TfrxNullBand band;
        band.SetBounds(CurX, CurY, PageWidth, PageHeight);
        showPageObjects(page, band, kPageViews | kPageSubreports);
        RunDataBands(page->HorizontalBands);
        return;
    }
    firstRecordPending_ = true;
    report->CurObject = page->Name();
    report->RunScriptHandler(page, page->OnBeforePrint);
    if (TfrxDataSet *ds = page->DataSet()) {
        const TfrxDataSetWalk walking(ds, report);
        ds->First();
        while (!ds->Eof() && !report->StopRequested()) {
            BuildPage(page);
            ds->Next();
        }
    } else {
        BuildPage(page);
    }
    report->CurObject = page->Name();
    report->RunScriptHandler(page, page->OnAfterPrint);
}

void TfrxEngine::BuildPage(TfrxReportPage *page)
{
    TfrxReport *report = Report();
    if (!HasDetailData(page, report->EngineOptions()->PrintIfEmpty))
        return;
    PreparePage(page);

    // A subreport on the page itself runs once, from the first sheet's top;
    // the page's other objects print on every sheet as it is finished.
    {
        TfrxNullBand band;
        band.SetBounds(0, 0, PageWidth, PageHeight);
        showPageObjects(page, band, kPageSubreports);
    }

    if (report->OnManualBuild) {
        report->OnManualBuild(page);
    } else if (!page->OnManualBuild.trimmed().isEmpty()) {
        report->CurObject = page->Name();
        report->RunScriptHandler(page, page->OnManualBuild);
    } else {
        RunDataBands(page->HorizontalBands);
    }
    isLastPage_ = true;
    FinishPage();
    isLastPage_ = false;
}

bool TfrxEngine::showPageObjects(TfrxReportPage *page, TfrxNullBand &band, int kinds)
{
    // They go on a band of the page's size for the time they print, and
    // back to their places in the page afterwards.
    std::vector<std::pair<TfrxComponent *, size_t>> objects;
    for (size_t i = 0; i < page->Objects().size(); ++i) {
        TfrxComponent *object = page->Objects()[i];
        if (is<TfrxView>(object) && (kinds & (is<TfrxSubreport>(object) ? kPageSubreports : kPageViews)))
            objects.emplace_back(object, i);
    }
    if (objects.empty())
        return false;
    // The band lies on the page while it prints: its objects reach the
    // report (its expressions, data sets and variables) through it.
    band.SetFont(page->Font());
    band.SetParent(page);
    auto putBack = [&] {
        for (auto &[object, index] : objects) {
            object->SetParent(page);
            page->MoveChild(object, index);
        }
        band.SetParent(nullptr);
    };
    for (auto &o : objects)
        o.first->SetParent(&band);
    const double y = CurY;
    try {
        ShowBand(&band);
    } catch (...) {
        CurY = y;
        putBack();
        throw;
    }
    CurY = y;
    putBack();
    return true;
}

void TfrxEngine::showSheetObjects()
{
    const auto at = pageObjects_.find(page_);
    TfrxNullBand *band = at == pageObjects_.end() ? nullptr : at->second.get();
    auto *overlay = ObjectAs<TfrxOverlay>(pageBand(TfrxOverlay::staticClassInfo()));
    const bool overlayDue = overlay && !overlay->PrintOnTop && overlayDue_.erase(PreviewPages->CurrentPageIndex) != 0;
    if (!band && !overlayDue)
        return;
    // Printed once the sheet is done, so that its totals are known, with the
    // records it began with, and put behind everything on it (the page's
    // objects behind the overlay, as the overlay was behind its bands).
    const SheetRecordsPinned pinned(*this);
    const int from = PreviewPages->CurrentPosition();
    const double x = CurX, y = CurY;
    CurX = 0;
    try {
        if (band) {
            band->SetBounds(0, 0, PageWidth, PageHeight);
            showPageObjects(page_, *band, kPageViews);
        }
        if (overlayDue) {
            const PageEdge finishing(finishingWith_, overlay);
            CurY = 0;
            ShowBand(overlay);
        }
    } catch (...) {
        CurX = x;
        CurY = y;
        throw;
    }
    CurX = x;
    CurY = y;
    PreviewPages->MoveObjectsBehind(from);
}

void TfrxEngine::startSheetRecords()
{
    sheetRecords_.clear();
    if (!sheetRecording_)
        return;
    for (TfrxDataSet *ds : sheetDataSets_)
        if (!ds->Eof())
            sheetRecords_.records[ds] = ds->CopyRecord();
}

void TfrxEngine::noteSheetRecord(TfrxBand *dataBand)
{
    if (!(sheetRecording_ || footerRecording_) || dataBand->Vertical)
        return;
    TfrxDataSet *ds = dataSetOf(dataBand);
    if (!ds)
        return;
    // A record of a kept block goes where the block is placed.
    SheetRecords &into = keeping_ ? keptRecords_ : sheetRecords_;
    if (footerRecording_) {
        into.last[ds] = ds->CopyRecord();
        into.lastLines = std::make_pair(CurLine, CurLineThrough);
    }
    if (!sheetRecording_ || !into.printed.insert(ds).second)
        return;
    into.records[ds] = ds->CopyRecord();
    if (!into.lines)
        into.lines = std::make_pair(CurLine, CurLineThrough);
}

void TfrxEngine::placeKeptRecords(bool onNewSheet)
{
    for (auto &[ds, copy] : keptRecords_.records)
        if (onNewSheet || sheetRecords_.printed.insert(ds).second) {
            sheetRecords_.records[ds] = copy;
            sheetRecords_.printed.insert(ds);
        }
    if (keptRecords_.lines && (onNewSheet || !sheetRecords_.lines))
        sheetRecords_.lines = keptRecords_.lines;
    // The block's records come after what the sheet printed before it.
    for (auto &[ds, copy] : keptRecords_.last)
        sheetRecords_.last[ds] = copy;
    if (keptRecords_.lastLines)
        sheetRecords_.lastLines = keptRecords_.lastLines;
    keptRecords_.clear();
}

TfrxEngine::SheetRecordsPinned::SheetRecordsPinned(TfrxEngine &engine, SheetEdge edge)
    : engine_(engine), line_(engine.CurLine), lineThrough_(engine.CurLineThrough)
{
    const SheetRecords &sheet = engine.sheetRecords_;
    const bool end = edge == SheetEdge::End;
    for (const auto &[ds, copy] : end ? sheet.last : sheet.records) {
        before_.emplace_back(ds, ds->PinnedRecord());
        ds->PinRecord(copy);
    }
    if (const auto &lines = end ? sheet.lastLines : sheet.lines) {
        engine.CurLine = lines->first;
        engine.CurLineThrough = lines->second;
    }
}

TfrxEngine::SheetRecordsPinned::~SheetRecordsPinned()
{
    for (auto &[ds, copy] : before_)
        ds->PinRecord(std::move(copy));
    engine_.CurLine = line_;
    engine_.CurLineThrough = lineThrough_;
}

TfrxBand *TfrxEngine::pageBand(const ClassInfo &kind)
{
    if (!page_)
        return nullptr;
    if (pageBandsOf_ != page_) {
        pageBands_.clear();
        pageBandsOf_ = page_;
    }
    auto at = pageBands_.find(&kind);
    if (at == pageBands_.end())
        at = pageBands_.emplace(&kind, ObjectAs<TfrxBand>(page_->FindBand(kind))).first;
    return at->second;
}

void TfrxEngine::PreparePage(TfrxReportPage *page)
{
    page_ = page;
    // Looked up again for each page run (a script may have added a band).
    pageBandsOf_ = nullptr;
    auto *title = pageBand(TfrxReportTitle::staticClassInfo());
    auto *header = pageBand(TfrxPageHeader::staticClassInfo());
    headerList_.Clear();
    TfrxBand *const order[2] = {page->TitleBeforeHeader ? title : header, page->TitleBeforeHeader ? header : title};
    for (TfrxBand *band : order)
        if (band)
            headerList_.Add(band, false, 0);

    // A page shown by a handler, or whose margins a handler changed, may
    // have no room left.
    if (const QStringList noRoom = printableAreaErrors(page); !noRoom.isEmpty())
        throw ReportException(noRoom.first());
    PageHeight = (page->PaperHeight() - page->TopMargin - page->BottomMargin) * fr01cm;
    PageWidth = (page->PaperWidth() - page->LeftMargin - page->RightMargin) * fr01cm;
    printableHeight_ = PageHeight;
    printableWidth_ = PageWidth;
    CurX = CurY = 0;
    CurColumn = 1;
    pageOriginX_ = 0;
    crossBand_ = nullptr;
    pagePart_ = 0;
    partPages_ = 0;
    isFirstPage_ = true;
    isLastPage_ = false;
    columnFooterDone_ = false;
    // Only a page with objects of its own or an overlay keeps its sheets'
    // records.
    footerRecording_ = pageBand(TfrxPageFooter::staticClassInfo()) != nullptr;
    sheetRecording_ = pageBand(TfrxOverlay::staticClassInfo()) != nullptr;
    for (TfrxComponent *object : page->Objects())
        sheetRecording_ = sheetRecording_ || (is<TfrxView>(object) && !is<TfrxSubreport>(object));
    keptRecords_.clear();
    sheetDataSets_.clear();
    if (sheetRecording_) {
        sheetDataSets_ = {Report()->DataSet(), page->DataSet()};
        for (TfrxComponent *object : page->AllObjects())
            if (auto *band = ObjectAs<TfrxBand>(object))
                sheetDataSets_.push_back(dataSetOf(band));
        std::sort(sheetDataSets_.begin(), sheetDataSets_.end());
        sheetDataSets_.erase(std::unique(sheetDataSets_.begin(), sheetDataSets_.end()), sheetDataSets_.end());
        sheetDataSets_.erase(std::remove(sheetDataSets_.begin(), sheetDataSets_.end(), nullptr), sheetDataSets_.end());
    }

    if (PreviewPages->PageCount() > 0 && page->PrintOnPreviousPage) {
        PreviewPages->CurrentPageIndex = PreviewPages->PageCount() - 1;
        startPart();
        startSheetRecords();
        CurY = PreviewPages->LowestBandBottom();
        onceAbove_ = CurY > 0.0001;
        headerList_.Remove(title);
        ShowBand(title);
        onceAbove_ = onceAbove_ || (title && title->Visible());
    } else {
        AddNewPage();
    }

    headerHeight_ = CurY;
    auto *columnHeader = pageBand(TfrxColumnHeader::staticClassInfo());
    ShowBand(columnHeader);
    if (columnHeader)
        headerList_.Add(columnHeader, false, 0);
    headerList_.Remove(title);
    columnTop_ = CurY;
    addPageOutline();
}

void TfrxEngine::startPart()
{
    if (!partStartPending_)
        return;
    partStartPending_ = false;
    PreviewPages->FirstPage = PreviewPages->CurrentPageIndex;
}

void TfrxEngine::addPageOutline(bool pageBreak)
{
    TfrxCustomOutline *outline = PreviewPages->Outline;
    // A page run starts at the root; a page break leaves the groups and
    // records that go on across it open.
    if (!pageBreak)
        outline->LevelRoot();
    if (page_ && !page_->OutlineText.isEmpty()) {
        TfrxReport *report = Report();
        report->CurObject = page_->Name();
        outline->AddPageItem(report->Calc(page_->OutlineText).toString(), 0);
    }
}

void TfrxEngine::AddNewPage()
{
    // A page that exists already (the next part of a cross table wider than
    // the page, opened by an earlier row) has its overlay.
    const int pages = PreviewPages->PageCount();
    PreviewPages->AddPage(page_);
    // Before the page's first band: its header counts from this page too.
    startPart();
    const bool added = PreviewPages->PageCount() > pages;
    columnFooterDone_ = false;
    onceAbove_ = false;
    CurY = 0;
    // The overlay behind everything prints once the sheet is done, as the
    // page's own objects do (its totals are the sheet's).
    auto *overlay = ObjectAs<TfrxOverlay>(pageBand(TfrxOverlay::staticClassInfo()));
    if (overlay && !overlay->PrintOnTop && added)
        overlayDue_.insert(PreviewPages->CurrentPageIndex);
    // The page of a cross table's next part (new or opened by an earlier
    // row) shows the records of the sheet the row is on.
    if (pagePart_ == 0)
        startSheetRecords();
    CurY = 0;
    headerHeight_ = 0;
    const double savedX = CurX;

    auto shown = [this](const TfrxHeaderListItem &item) {
        TfrxBand *band = item.Band;
        if (!band || band == pageBreakBand_)
            return false;
        if (auto *header = ObjectAs<TfrxPageHeader>(band); header && isFirstPage_ && !header->PrintOnFirstPage)
            return false;
        if (item.IsInKeepList && keeping_)
            return false;
        // The band whose parts open the pages prints its part there itself.
        return band != crossPartsBand_;
    };
    const int pageIndex = PreviewPages->CurrentPageIndex;
    for (int i = 0; i < headerList_.Count() && !Report()->StopRequested(); ++i) {
        // A page break while a band showed (a title that splits): the new
        // page has shown the list, and has it at its top.
        if (PreviewPages->CurrentPageIndex != pageIndex)
            break;
        const TfrxHeaderListItem item = headerList_.Items(i);
        TfrxBand *band = item.Band;
        if (!shown(item))
            continue;
        CurX = item.Left;
        const bool title = is<TfrxReportTitle>(band);
        if (title)
            headerList_.Items(i).Band = nullptr;
        // The title's rows (its subreports', its children's) print before
        // the bands after it in the list (the page header), as long as the
        // page holds them with those bands below; once they break the page,
        // those bands go between the title and its rows, as on every next
        // page.
        TitleRows rows;
        for (int j = i + 1; title && j < headerList_.Count(); ++j)
            if (shown(headerList_.Items(j)) && !Report()->StopRequested()) {
                rows.headers.push_back(headerList_.Items(j).Band);
                if (headerList_.Items(j).Band->Visible())
                    rows.height += headerList_.Items(j).Band->Height();
            }
        rows.title = band;
        rows.page = pageIndex;
        rows.left = item.Left;
        TitleRows *const outer = titleRows_;
        if (!rows.headers.empty())
            titleRows_ = &rows;
        try {
            showListBand(band);
        } catch (...) {
            titleRows_ = outer;
            throw;
        }
        titleRows_ = outer;
        if (title && band->Visible())
            onceAbove_ = true;
        // They are on the page already, under the title.
        if (rows.placed)
            break;
    }
    CurX = savedX;
    columnTop_ = CurY;
}

void TfrxEngine::showListBand(TfrxBand *band)
{
    const LinesShown lines(*this, band->LineN, band->LineThrough);
    struct Reprinting {
        TfrxBand *band;
        bool &flag;
        const bool saved;
        ~Reprinting()
        {
            flag = saved;
            band->IsReprinting = false;
        }
    } reprinting{band, reprintingHeaders_, reprintingHeaders_};
    band->IsReprinting = true;
    reprintingHeaders_ = true;
    if (is<TfrxPageHeader>(band))
        headerHeight_ = band->Height();
    const PageEdge starting(startingWith_, band);
    ShowBand(band);
}

void TfrxEngine::armTitleRows(TfrxBand *band, double bandTop)
{
    TitleRows *rows = titleRows_;
    // Only once the title itself is on the page it began: a title that
    // broke the page has the list at the top of the next one already.
    if (!rows || rows->title != band || rows->armed || PreviewPages->CurrentPageIndex != rows->page)
        return;
    rows->armed = true;
    rows->cutFrom = PreviewPages->CurrentPosition();
    rows->titleBottom = CurY;
    rows->marks = CurrentKeepPoint();
    // The rows begin where its highest subreport lies, which may be within
    // the title: below the bands of the list they would go down by as much
    // more.
    double top = CurY;
    for (TfrxComponent *c : band->Objects())
        if (auto *sub = ObjectAs<TfrxSubreport>(c); sub && sub->Visible() && !sub->PrintOnParent && sub->LinkedPage())
            top = std::min(top, bandTop + sub->Top());
    rows->shift = rows->height + std::max(0.0, CurY - top);
}

double TfrxEngine::titleRowsReserve() const
{
    const TitleRows *rows = titleRows_;
    return rows && rows->armed && !rows->placed && PreviewPages->CurrentPageIndex == rows->page ? rows->shift : 0;
}

void TfrxEngine::placeHeadersUnderTitle()
{
    TitleRows *rows = titleRows_;
    if (!rows || !rows->armed || rows->placed || PreviewPages->CurrentPageIndex != rows->page)
        return;
    rows->placed = true;
    // The rows printed so far go down below the list's bands, which print
    // right under the title; the outline entries and the anchors made for
    // the rows, and the blocks kept or rows of columns begun among them, go
    // with them.
    const double y = CurY, x = CurX;
    PreviewPages->CutObjects(rows->cutFrom);
    CurY = rows->titleBottom;
    for (TfrxBand *header : rows->headers) {
        CurX = rows->left;
        showListBand(header);
    }
    CurX = x;
    const int added = PreviewPages->CurrentPosition() - rows->cutFrom;
    PreviewPages->PasteObjectsMoved(0, rows->shift);
    const int page = PreviewPages->CurrentPageIndex;
    const int delta = roundTop(rows->shift);
    PreviewPages->Outline->Move(PreviewPages->Outline->Since(rows->marks.Outline), page, delta);
    PreviewPages->MoveAnchors(rows->marks.Anchors, -1, page, page, delta);
    auto follow = [&](KeepPoint &point) {
        if (point.Position >= rows->cutFrom) {
            point.Position += added;
            point.Top += rows->shift;
        }
    };
    if (keeping_)
        follow(keepFrom_);
    for (auto &[band, row] : rows_)
        follow(row);
    CurY = y + rows->shift;
}

std::optional<double> TfrxEngine::placeBand(TfrxBand *band, double left, bool unlessThere)
{
    // A band with cells under bands running across (a page footer's per
    // column) prints them as the page's part of its cells.
    const bool cross = band->HasVBands;
    CrossState outer;
    const double x = CurX;
    bool prepared = false;
    std::optional<double> written;
    try {
        if (cross) {
            outer = saveCross();
            prepared = true;
            CurX = 0;
            BeginCrossBand(band);
            CurX = x;
        }
        prepared = true;
        PrepareBand(band);
        checkFooterOnPage(band);
        if (band->Visible()) {
            checkPlace(band, left);
            band->SetLeft(left);
            band->SetTop(CurY);
            // A band the page already holds (the column footer of a page
            // with columns, shown there before) takes no room again.
            if (!unlessThere || !PreviewPages->BandExists(band)) {
                if (cross) {
                    addCrossPart(band, pageParts_);
                } else {
                    checkOnPaper(band);
                    PreviewPages->AddObject(band);
                }
                written = CurY;
                CurY += band->Height();
            }
        }
    } catch (...) {
        if (cross) {
            restoreCross(outer);
            CurX = x;
        }
        if (prepared)
            FinishBand(band);
        throw;
    }
    if (cross) {
        restoreCross(outer);
        CurX = x;
    }
    FinishBand(band);
    return written;
}

void TfrxEngine::showAsFooter(TfrxBand *band, bool resetTotals)
{
    if (!band)
        return;
    const std::optional<double> top = placeBand(band, 0, true);
    if (resetTotals)
        aggregatesReset(band);
    if (top && band->Visible())
        showFooterSubreports(band, 0, *top);
}

void TfrxEngine::showFooterSubreports(TfrxBand *band, double left, double top)
{
    struct Restore {
        TfrxEngine &engine;
        TfrxBand *footer;
        double x;
        ~Restore()
        {
            engine.footerSubreports_ = footer;
            engine.CurX = x;
        }
    } restore{*this, footerSubreports_, CurX};
    footerSubreports_ = band;
    CurX = pageOriginX_ + left;
    showSubreportsAt(band, top);
}

void TfrxEngine::FinishPage()
{
    if (!page_)
        return;
    auto *columnFooter = pageBand(TfrxColumnFooter::staticClassInfo());
    // A summary that breaks the page finishes it again from within: its
    // column footer is there already.
    const bool footerDone = columnFooterDone_;
    columnFooterDone_ = true;
    if (page_->Columns() > 1) {
        if (!footerDone) {
            const PageEdge finishing(finishingWith_, columnFooter);
            showColumnFooter(columnFooter, CurX - pageOriginX_);
        }
        if (!isLastPage_) {
            CurX = pageOriginX_;
            CurColumn = 1;
        }
    }
    // The footers' totals are reset once the pages that a cross table wider
    // than this page went on to have theirs too.
    const double columnFooterY = CurY;
    if (!footerDone) {
        const PageEdge finishing(finishingWith_, columnFooter);
        showAsFooter(columnFooter, false);
    }

    if (isLastPage_ && !printingSummary_) {
        // Only the page the summary ends on is the last one: a page it
        // breaks gets its page footer and its columns back to the first.
        printingSummary_ = true;
        isLastPage_ = false;
        auto *summary = pageBand(TfrxReportSummary::staticClassInfo());
        if (summary && page_->Columns() > 1) {
            // The summary spans the page: it starts at the page's left,
            // below every column, and a break takes it to a new page, not to
            // the next column.
            CurX = pageOriginX_;
            CurColumn = page_->Columns();
            CurY = std::max(CurY, PreviewPages->LowestBandBottom());
        }
        try {
            ShowBand(summary);
        } catch (...) {
            printingSummary_ = false;
            isLastPage_ = true;
            throw;
        }
        printingSummary_ = false;
        isLastPage_ = true;
    }

    showSheetObjects();

    auto *footer = ObjectAs<TfrxPageFooter>(pageBand(TfrxPageFooter::staticClassInfo()));
    const bool footerShown =
        footer && !((isFirstPage_ && !footer->PrintOnFirstPage) || (isLastPage_ && !footer->PrintOnLastPage));
    if (footer) {
        const PageEdge finishing(finishingWith_, footer);
        // The footer signs the sheet: it shows the records the sheet ends
        // with, where the data may stand on the next sheet's first already
        // (a group that starts a new page has read it).
        const SheetRecordsPinned pinned(*this, SheetEdge::End);
        CurY = PageHeight - footer->Height();
        if (footerShown) {
            showAsFooter(footer, false);
        } else {
            PrepareBand(footer);
            FinishBand(footer);
        }
    }

    auto *overlay = ObjectAs<TfrxOverlay>(pageBand(TfrxOverlay::staticClassInfo()));
    if (overlay && overlay->PrintOnTop) {
        const PageEdge finishing(finishingWith_, overlay);
        const SheetRecordsPinned pinned(*this);
        CurY = 0;
        showAsFooter(overlay);
    }

    // The pages the parts of a cross table wider than the page opened are
    // finished with it: each shows its part of the footers' cells.
    const int parts = partPages_;
    partPages_ = 0;
    if (parts > 1) {
        const int main = PreviewPages->CurrentPageIndex;
        const int last = std::min(main + parts - 1, PreviewPages->PageCount() - 1);
        const int part = pagePart_;
        const std::unordered_set<const TfrxBand *> rows = crossRowsWithoutCells();
        for (int k = main + 1; k <= last && !Report()->StopRequested(); ++k) {
            PreviewPages->CurrentPageIndex = k;
            pagePart_ = k - main;
            // The table's rows without cells (a group's header and footer)
            // stand at their places among the rows on every page.
            if (!rows.empty())
                PreviewPages->CopyObjectsFrom(main, [&rows](const TfrxComponent *band) {
                    return rows.count(dynamic_cast<const TfrxBand *>(band)) != 0;
                });
            showSheetObjects();
            if (columnFooter && !footerDone) {
                const PageEdge finishing(finishingWith_, columnFooter);
                CurY = columnFooterY;
                placeBand(columnFooter, 0, true);
            }
            if (footerShown) {
                const PageEdge finishing(finishingWith_, footer);
                const SheetRecordsPinned pinned(*this, SheetEdge::End);
                CurY = PageHeight - footer->Height();
                placeBand(footer, 0, true);
            }
            if (overlay && overlay->PrintOnTop) {
                const PageEdge finishing(finishingWith_, overlay);
                const SheetRecordsPinned pinned(*this);
                CurY = 0;
                placeBand(overlay, 0, true);
            }
        }
        pagePart_ = part;
        // The next page comes after them.
        PreviewPages->CurrentPageIndex = std::max(last, main);
    }
    if (columnFooter && !footerDone)
        aggregatesReset(columnFooter);
    if (footerShown)
        aggregatesReset(footer);
    if (const auto at = pageObjects_.find(page_); at != pageObjects_.end())
        aggregatesReset(at->second.get());
    if (overlay)
        aggregatesReset(overlay);
    isFirstPage_ = false;
}

std::unordered_set<const TfrxBand *> TfrxEngine::crossRowsWithoutCells() const
{
    std::unordered_set<const TfrxBand *> rows;
    if (!page_)
        return rows;
    const auto add = [&rows](const TfrxBand *band) {
        if (band && !band->HasVBands)
            rows.insert(band);
    };
    std::vector<TfrxBand *> pending = page_->HorizontalBands;
    while (!pending.empty()) {
        TfrxBand *data = pending.back();
        pending.pop_back();
        pending.insert(pending.end(), data->SubBands.begin(), data->SubBands.end());
        if (!data->HasVBands)
            continue;
        add(data->HeaderBand);
        add(data->FooterBand);
        if (data->GroupBand)
            for (TfrxBand *header : data->GroupBand->SubBands) {
                add(header);
                add(header->GroupFooterBand);
            }
    }
    return rows;
}

void TfrxEngine::showColumnFooter(TfrxBand *band, double left)
{
    if (!band)
        return;
    const std::optional<double> top = placeBand(band, left, false);
    aggregatesReset(band);
    if (top && band->Visible())
        showFooterSubreports(band, left, *top);
}

void TfrxEngine::refuseEndlessPages(const TfrxBand *breaking) const
{
    const QString page = page_ ? page_->Name() : QString();
    XmlReportLibrary *library = Report() ? Report()->Library() : nullptr;
    if (footerSubreport_)
        throw ReportException(LibraryFormat(library, QStringLiteral("enSubNoRoom"),
                                            {footerSubreport_->Name(), footerSubreports_->Name()}));
    if (startingWith_ && !is<TfrxReportTitle>(startingWith_)) {
        if (breaking)
            throw ReportException(LibraryFormat(library, QStringLiteral("enReprintTooTall"), {page, breaking->Name()}));
        throw ReportException(LibraryFormat(library, QStringLiteral("enNewPageLoop"), {startingWith_->Name(), page}));
    }
    if (finishingWith_)
        throw ReportException(LibraryFormat(library, QStringLiteral("enNewPageLoop"), {finishingWith_->Name(), page}));
}

void TfrxEngine::NewPage()
{
    refuseEndlessPages(nullptr);
    placeHeadersUnderTitle();
    if (!movingRow_)
        endRowTotals();
    // The kept block's texts naming the page: of its bands, not of those
    // that finish this sheet or start the next.
    std::vector<std::pair<TfrxXMLItem *, QByteArray>> keptTexts;
    if (keeping_) {
        PreviewPages->CutObjects(keepFrom_.Position);
        keptTexts.swap(keptPageTexts_);
    }
    const int keptPage = PreviewPages->CurrentPageIndex;
    const double keptX = CurX;
    FinishPage();
    AddNewPage();
    // The entries of the kept bands, taken before the page's own comes.
    std::vector<TfrxXMLItem *> kept;
    if (keeping_)
        kept = PreviewPages->Outline->Since(keepFrom_.Outline);
    // A page with an outline text of its own has its entry; the records go
    // on under their group or master, which stay under the page where they
    // began.
    if (page_ && !page_->OutlineText.isEmpty())
        addPageOutline(true);
    if (keeping_) {
        aggregatesEndKeep();
        placeKeptRecords(true);
        // The block keeps its place across but for the column it leaves (a
        // subreport's rows stay beside the band that shows them).
        PreviewPages->PasteObjectsMoved(CurX - keptX, CurY - keepFrom_.Top);
        // Its texts naming the page name this one.
        if (PreviewPages->CurrentPageIndex == keptPage + 1)
            for (auto &[item, text] : keptTexts)
                item->Text = std::move(text);
        // The entries of the kept bands go with them, to this page's entry,
        // and so do the anchors made for them.
        PreviewPages->Outline->Move(kept, PreviewPages->CurrentPageIndex, roundTop(CurY - keepFrom_.Top));
        PreviewPages->MoveAnchors(keepFrom_.Anchors, -1, keptPage, PreviewPages->CurrentPageIndex,
                                  roundTop(CurY - keepFrom_.Top));
        CurY = PreviewPages->LowestBandBottom();
    }
    keeping_ = false;
    keepBand_ = nullptr;
    keptPageTexts_.clear();
}

void TfrxEngine::NewColumn()
{
    refuseEndlessPages(nullptr);
    placeHeadersUnderTitle();
    if (!movingRow_)
        endRowTotals();
    if (!page_ || CurColumn >= page_->Columns()) {
        NewPage();
        return;
    }
    {
        TfrxBand *columnFooter = pageBand(TfrxColumnFooter::staticClassInfo());
        const PageEdge finishing(finishingWith_, columnFooter);
        showColumnFooter(columnFooter, CurX - pageOriginX_);
    }
    StartColumn();
}

void TfrxEngine::StartColumn()
{
    ++CurColumn;
    onceAbove_ = false;
    double left = 0;
    TStringList *positions = page_->ColumnPositions();
    if (CurColumn - 1 < positions->Count()) {
        double position = 0;
        try {
            position = ParseReportFloat(positions->Strings(CurColumn - 1));
        } catch (const std::exception &) {
            position = 0;
        }
        // A handler may have moved the column off the page since the build
        // started.
        if (const QString error = pageColumnError(page_, CurColumn, position, PageWidth); !error.isEmpty())
            throw ReportException(error);
        left = position * fr01cm;
    }
    CurY = headerHeight_;
    for (int i = 0; i < headerList_.Count() && !Report()->StopRequested(); ++i) {
        const TfrxHeaderListItem item = headerList_.Items(i);
        if (!item.Band || item.Band == pageBreakBand_ || is<TfrxPageHeader>(item.Band))
            continue;
        CurX = item.Left + left;
        reprintingHeaders_ = true;
        try {
            // The header with its chain of children, up to the band that
            // broke the column: that one prints itself after the headers.
            const PageEdge starting(startingWith_, item.Band);
            std::vector<TfrxBand *> chain;
            for (TfrxBand *band = item.Band; band && band != pageBreakBand_;) {
                refuseChildRing(chain, band);
                chain.push_back(band);
                band->IsReprinting = true;
                const double top = CurY;
                try {
                    placeBand(band, CurX, false);
                } catch (...) {
                    band->IsReprinting = false;
                    throw;
                }
                band->IsReprinting = false;
                // Its subreports print below it again, as on a new page.
                if (band->Visible())
                    showSubreportsAt(band, top);
                band = band->Visible() || band->PrintChildIfInvisible ? band->Child() : nullptr;
            }
        } catch (...) {
            reprintingHeaders_ = false;
            throw;
        }
        reprintingHeaders_ = false;
    }
    CurX = pageOriginX_ + left;
    columnTop_ = CurY;
}

double TfrxEngine::FooterReserve()
{
    if (!page_)
        return 0;
    // The rows of a footer's subreports fill the room down to the footers
    // below that one: the page footer's, none.
    if (footerSubreports_) {
        TfrxComponent *pageFooter = pageBand(TfrxPageFooter::staticClassInfo());
        return is<TfrxColumnFooter>(footerSubreports_) && pageFooter ? pageFooter->Height() : 0;
    }
    // Room for the bands that follow the title's rows on its page.
    double reserve = titleRowsReserve();
    if (TfrxComponent *b = pageBand(TfrxColumnFooter::staticClassInfo()))
        reserve += b->Height();
    if (TfrxComponent *b = pageBand(TfrxPageFooter::staticClassInfo()))
        reserve += b->Height();
    return reserve;
}

double TfrxEngine::FreeSpace()
{
    return PageHeight - FooterReserve() - CurY;
}

void TfrxEngine::ShowBand(const ClassInfo &kind)
{
    if (page_)
        ShowBand(ObjectAs<TfrxBand>(page_->FindBand(kind)));
}

Variant TfrxEngine::GetAggregateValue(const QString &name, const QString &expression, TfrxComponent *band,
                                      int flags)
{
    return aggregatesGetValue(name, expression, band, flags);
}

// ---------------------------------------------------------------- band tree

void TfrxEngine::PrepareBands(TfrxReportPage *page, bool vertical)
{
    TfrxReport *report = Report();
    page->ArrangeAlignedChildren();
    std::vector<TfrxBand *> &top = vertical ? page->VerticalBands : page->HorizontalBands;
    top.clear();

    std::vector<TfrxBand *> bands, verticalBands;
    for (TfrxComponent *c : page->Objects())
        if (auto *band = ObjectAs<TfrxBand>(c)) {
            if (band->Vertical)
                verticalBands.push_back(band);
            if (band->Vertical == vertical)
                bands.push_back(band);
        }
    std::vector<TfrxBand *> list;
    for (TfrxBand *band : bands) {
        band->ShiftObjects.clear();
        band->ShiftsBuilt = false;
        BuildShiftTree(band);
        band->SubBands.clear();
        band->HeaderBand = nullptr;
        band->FooterBand = nullptr;
        band->GroupBand = nullptr;
        band->GroupFooterBand = nullptr;
        band->HasVBands = false;
        band->IsReprinting = false;
        if (auto *data = ObjectAs<TfrxDataBand>(band); data && !data->DataSet() && data->RowCount() > 0)
            data->VirtualDataSet()->Initialize();
        if (!vertical && !verticalBands.empty())
            MoveCrossObjects(band, verticalBands);
        const int kind = band->BandNumber();
        if (kind >= 4 && kind <= 13)
            list.push_back(band);
    }
    // Sorted by their positions as text, each worked out once.
    {
        std::vector<std::pair<QString, TfrxBand *>> keyed;
        keyed.reserve(list.size());
        for (TfrxBand *b : list)
            keyed.emplace_back(QString::asprintf("%9.2f", vertical ? b->Left() : b->Top()), b);
        std::stable_sort(keyed.begin(), keyed.end(),
                         [](const auto &a, const auto &b) { return a.first < b.first; });
        for (size_t i = 0; i < keyed.size(); ++i)
            list[i] = keyed[i].second;
    }

    // Every step below is linear in the bands: a template of thousands of
    // headers is checked at once.
    std::unordered_set<const TfrxBand *> gone;
    auto remove = [&list, &gone] {
        list.erase(std::remove_if(list.begin(), list.end(), [&](TfrxBand *b) { return gone.count(b) != 0; }),
                   list.end());
        gone.clear();
    };
    auto error = [this, report](const char *key, const TfrxBand *band) {
        report->AddError(errorText(key) + u' ' + band->Name());
    };

    // Groups: a run of headers belongs to the data band after it (the first
    // header holds the run); each footer pairs with the nearest open header
    // above it.
    for (size_t i = 0; i < list.size(); ++i) {
        auto *group = ObjectAs<TfrxGroupHeader>(list[i]);
        if (!group)
            continue;
        size_t j = i;
        while (j < list.size() && is<TfrxGroupHeader>(list[j])) {
            group->SubBands.push_back(list[j]);
            gone.insert(list[j++]);
        }
        auto *data = j < list.size() ? ObjectAs<TfrxDataBand>(list[j]) : nullptr;
        if (!data)
            error("enUnconnGroup", group);
        else if (!data->GroupBand)
            data->GroupBand = group;
        i = j - 1;
    }
    std::vector<TfrxGroupHeader *> open;
    for (TfrxBand *band : list) {
        if (auto *group = ObjectAs<TfrxGroupHeader>(band)) {
            open.push_back(group);
        } else if (is<TfrxGroupFooter>(band) && !open.empty()) {
            open.back()->GroupFooterBand = static_cast<TfrxGroupFooter *>(band);
            open.pop_back();
            gone.insert(band);
        }
    }
    remove();
    for (TfrxBand *band : list)
        if (is<TfrxGroupFooter>(band)) {
            error("enUnconnGFooter", band);
            gone.insert(band);
        }
    remove();

    // Headers go with the data band right below them, footers with the
    // nearest data band above them that has none yet (a master's footer
    // comes after its details' bands).
    std::vector<TfrxBand *> withoutFooter;
    for (size_t i = 0; i < list.size(); ++i) {
        if (auto *header = ObjectAs<TfrxHeader>(list[i])) {
            if (i + 1 < list.size() && is<TfrxDataBand>(list[i + 1]) && !list[i + 1]->HeaderBand) {
                list[i + 1]->HeaderBand = header;
                gone.insert(header);
            }
        } else if (auto *footer = ObjectAs<TfrxFooter>(list[i])) {
            if (!withoutFooter.empty()) {
                withoutFooter.back()->FooterBand = footer;
                withoutFooter.pop_back();
                gone.insert(footer);
            }
        } else if (is<TfrxDataBand>(list[i]) && !list[i]->FooterBand) {
            withoutFooter.push_back(list[i]);
        }
    }
    remove();
    for (TfrxBand *band : list)
        if (is<TfrxHeader>(band) || is<TfrxFooter>(band)) {
            error("enUnconnHeader", band);
            gone.insert(band);
        }
    remove();

    // Masters and their details, level by level.
    const int masterKind = 6, lastKind = 11;
    auto linkDetails = [&](auto &self, size_t at, int kind) -> size_t {
        TfrxBand *master = list[at];
        size_t j = at + 1;
        while (j < list.size()) {
            const int k = list[j]->BandNumber();
            if (k <= kind || k < masterKind || k > lastKind)
                break;
            if (k != kind + 1) {
                ++j;
                continue;
            }
            TfrxBand *detail = list[j];
            gone.insert(detail);
            if (dataSetOf(detail))
                master->SubBands.push_back(detail);
            j = k < lastKind ? self(self, j, k) : j + 1;
        }
        return j;
    };
    for (size_t i = 0; i < list.size(); ++i) {
        if (!is<TfrxMasterData>(list[i]))
            continue;
        gone.insert(list[i]);
        if (dataSetOf(list[i]))
            top.push_back(list[i]);
        linkDetails(linkDetails, i, masterKind);
    }
    remove();
    for (TfrxBand *band : list)
        error("enBandPos", band);
}

bool TfrxEngine::HasDetailData(TfrxReportPage *page, bool printIfEmpty)
{
    return printIfEmpty || hasDetailData(page->HorizontalBands, true);
}

bool TfrxEngine::HasDetailData(TfrxBand *band, bool printIfDetailEmpty)
{
    return printIfDetailEmpty || hasDetailData(band->SubBands, false);
}

bool TfrxEngine::hasDetailData(const std::vector<TfrxBand *> &bands, bool isPage)
{
    if (bands.empty())
        return !isPage;
    TfrxReport *report = Report();
    for (TfrxBand *band : bands) {
        TfrxDataSet *ds = dataSetOf(band);
        if (!ds)
            continue;
        auto *data = static_cast<TfrxDataBand *>(band);
        const TfrxDataSetWalk walking(ds, report);
        report->CurObject = band->Name();
        report->RunScriptHandler(band, data->OnMasterDetail);
        ds->First();
        // Records without details may be many: the run can stop here too.
        while (!ds->Eof() && !report->StopRequested()) {
            if (HasDetailData(band, data->PrintIfDetailEmpty))
                return true;
            ds->Next();
        }
    }
    return false;
}

// ---------------------------------------------------------------- data loops

void TfrxEngine::resetSuppressRepeated(TfrxBand *band)
{
    for (TfrxComponent *c : band->Objects())
        if (auto *memo = ObjectAs<TfrxCustomMemoView>(c))
            memo->ResetSuppress();
}

void TfrxEngine::setLines(TfrxBand *band)
{
    CurLine = band->LineN;
    CurLineThrough = band->LineThrough;
}

void TfrxEngine::notifyObjects(TfrxBand *band)
{
    for (size_t i = 0; i < NotifyList.size(); ++i)
        NotifyList[i]->EngineNotify(band);
}

void TfrxEngine::addOutline(TfrxBand *band)
{
    if (band->OutlineText.isEmpty())
        return;
    TfrxReport *report = Report();
    report->CurObject = band->Name();
    const QString text = report->Calc(band->OutlineText).toString();
    if (placed_.band != band) {
        PreviewPages->Outline->AddItem(text, roundTop(CurY - band->Height()));
        return;
    }
    // The entry points where the band itself went, which may be a page
    // before the current one (a split band, a child that moved on).
    const int current = PreviewPages->CurrentPageIndex;
    PreviewPages->CurrentPageIndex = placed_.page;
    PreviewPages->Outline->AddItem(text, roundTop(placed_.top));
    PreviewPages->CurrentPageIndex = current;
}

void TfrxEngine::RunDataBands(const std::vector<TfrxBand *> &bands)
{
    TfrxReport *report = Report();
    processMessages();
    // The list may change under the loop (a script builds the tree anew):
    // walk a copy.
    const std::vector<TfrxBand *> list = bands;
    for (TfrxBand *band : list) {
        if (report->Terminated())
            break;
        auto *data = ObjectAs<TfrxDataBand>(band);
        TfrxDataSet *ds = dataSetOf(band);
        if (!data || !ds)
            continue;
        const TfrxDataSetWalk walking(ds, report);
        ds->First();
        data->LineN = 1;
        data->LineThrough = 1;
        data->SetCurColumn(1);
        resetSuppressRepeated(data);

        bool firstTime = true;
        KeepPoint footerKeep;
        // Where the current row of columns starts (a record printed as in
        // one column starts the next one anew).
        KeepPoint &row = rows_[data] = CurrentKeepPoint();
        while (!ds->Eof() && !report->StopRequested()) {
            if (HasDetailData(data, data->PrintIfDetailEmpty)) {
                if (firstTime) {
                    if (data->KeepTogether)
                        StartKeep(data);
                    if (data->KeepHeader && data->HeaderBand)
                        StartKeep(data);
                    if (auto *header = data->HeaderBand) {
                        if (header->ReprintOnNewPage)
                            headerList_.Add(header, keeping_, pageOriginX_);
                        ShowBand(header);
                    }
                } else if (!data->GroupBand && data->KeepTogether) {
                    StartKeep(data);
                }
                if (data->GroupBand) {
                    if (firstTime)
                        showGroupHeaders(data, 0, true);
                    else
                        checkGroups(data, ds, row.Position, row.Top);
                }
                if (data->KeepFooter)
                    footerKeep = CurrentKeepPoint();
                if (data->Columns > 1 && data->CurColumn() == 1) {
                    row = CurrentKeepPoint();
                    startRowTotals(data);
                }
                setLines(data);
                outlineBand_ = data;
                ShowBand(data);
                notifyObjects(data);
                if (firstTime && data->KeepHeader && data->HeaderBand)
                    EndKeep(data);
                ++data->LineN;
                ++data->LineThrough;
                if (data->Columns > 1)
                    advanceColumn(data, row.Position, row.Top);
                RunDataBands(data->SubBands);
                if (!data->OutlineText.isEmpty())
                    PreviewPages->Outline->LevelUpFromBand();
                firstTime = false;
            }
            firstRecordPending_ = false;
            if (data->FooterAfterEach)
                ShowBand(data->FooterBand);
            if (!data->GroupBand && data->KeepTogether)
                EndKeep(data);
            // The count is of the band's records, not of those of the
            // current group: "Line" starts again with each group. The data
            // set stays on the last record printed, for the footers after
            // it, as at the end of the data.
            if (data->RowCount() != 0 && data->LineThrough > data->RowCount())
                break;
            ds->Next();
        }

        if (data->Columns > 1) {
            data->SetCurColumn(data->Columns);
            advanceColumn(data, row.Position, row.Top);
        }
        if (!firstTime) {
            if (data->GroupBand)
                showGroupFooters(data, 0);
            if (!data->FooterAfterEach) {
                if (data->KeepFooter)
                    StartKeep(data, footerKeep);
                ShowBand(data->FooterBand);
                if (data->KeepFooter)
                    EndKeep(data);
            }
            if (data->HeaderBand)
                headerList_.Remove(data->HeaderBand);
            if (data->GroupBand && data->KeepTogether)
                EndKeep(data);
        }
    }
}

void TfrxEngine::showGroupHeaders(TfrxDataBand *band, int from, bool firstTime)
{
    TfrxReport *report = Report();
    const std::vector<TfrxBand *> &groups = band->GroupBand->SubBands;
    for (size_t i = static_cast<size_t>(from); i < groups.size(); ++i) {
        // Thousands of nested groups open at each record: a stop asked for
        // ends them too.
        if (report->StopRequested())
            break;
        auto *group = static_cast<TfrxGroupHeader *>(groups[i]);
        if (firstTime) {
            group->LineN = 1;
            group->LineThrough = 1;
            resetSuppressRepeated(group);
        } else {
            ++group->LineN;
            if (i + 1 < groups.size())
                groups[i + 1]->LineN = 0;
            ++group->LineThrough;
        }
        setLines(group);
        report->CurObject = group->Name();
        group->LastValue = report->Calc(group->Condition);
        // A group footer running across totals the columns from here on.
        if (band->Vertical && group->GroupFooterBand)
            vScopeStart_[group->GroupFooterBand] = CurVColumn + 1;
        if (group->KeepTogether)
            StartKeep(group);
        outlineBand_ = group;
        ShowBand(group);
        if (group->ReprintOnNewPage) {
            if (band->Vertical)
                vHeaderList_.push_back(group);
            else
                headerList_.Add(group, keeping_, pageOriginX_);
        }
    }
}

void TfrxEngine::showGroupFooters(TfrxDataBand *band, int downTo)
{
    const std::vector<TfrxBand *> &groups = band->GroupBand->SubBands;
    for (size_t i = groups.size(); i-- > static_cast<size_t>(downTo);) {
        if (Report()->StopRequested())
            break;
        auto *group = static_cast<TfrxGroupHeader *>(groups[i]);
        ShowBand(group->GroupFooterBand);
        if (!group->OutlineText.isEmpty())
            PreviewPages->Outline->LevelUpFromBand();
        if (band->Vertical) {
            const auto at = std::find(vHeaderList_.begin(), vHeaderList_.end(), group);
            if (at != vHeaderList_.end())
                vHeaderList_.erase(at);
        } else {
            headerList_.Remove(group);
        }
        EndKeep(group);
    }
}

void TfrxEngine::checkGroups(TfrxDataBand *band, TfrxDataSet *ds, int rowStart, double rowTop)
{
    TfrxReport *report = Report();
    const std::vector<TfrxBand *> &groups = band->GroupBand->SubBands;
    for (size_t i = 0; i < groups.size(); ++i) {
        auto *group = static_cast<TfrxGroupHeader *>(groups[i]);
        report->CurObject = group->Name();
        if (sameValue(report->Calc(group->Condition), group->LastValue))
            continue;
        if (band->Columns > 1) {
            band->SetCurColumn(band->Columns);
            advanceColumn(band, rowStart, rowTop);
        }
        bool stepped = false;
        try {
            ds->Prior();
            stepped = true;
        } catch (const std::exception &) {
        }
        showGroupFooters(band, static_cast<int>(i));
        if (stepped)
            ds->Next();
        showGroupHeaders(band, static_cast<int>(i), false);
        band->LineN = 1;
        resetSuppressRepeated(band);
        break;
    }
}

void TfrxEngine::advanceColumn(TfrxDataBand *band, int rowStart, double rowTop)
{
    if (CurY > band->MaxY)
        band->MaxY = CurY;
    if (band->CurColumn() < band->Columns) {
        CurY = rowTop;
    } else if (band->MaxY <= PageHeight - FooterReserve()) {
        CurY = band->MaxY;
        endRowTotals(band);
    } else if (keeping_) {
        endRowTotals(band);
        NewColumn();
    } else {
        const double rowHeight = band->MaxY - rowTop;
        PreviewPages->CutObjects(rowStart);
        // The outline entries of the row's records go with it.
        const auto row = rows_.find(band);
        const std::vector<TfrxXMLItem *> entries =
            row != rows_.end() ? PreviewPages->Outline->Since(row->second.Outline) : std::vector<TfrxXMLItem *>();
        // The row's records count on the page (or in the column) that
        // prints them, as kept records do.
        movingRow_ = rowTotalsBand_ == band;
        const int rowPage = PreviewPages->CurrentPageIndex;
        try {
            NewColumn();
        } catch (...) {
            movingRow_ = false;
            throw;
        }
        movingRow_ = false;
        endRowTotals(band);
        // A row that does not fit a fresh column either would lie below the
        // printable area.
        const double room = PageHeight - FooterReserve() - CurY;
        if (rowHeight > room + 0.0001)
            checkRoomFor(band, rowHeight, room);
        PreviewPages->PasteObjects(CurX, CurY);
        PreviewPages->Outline->Move(entries, PreviewPages->CurrentPageIndex, roundTop(CurY - rowTop));
        if (row != rows_.end())
            PreviewPages->MoveAnchors(row->second.Anchors, -1, rowPage, PreviewPages->CurrentPageIndex,
                                      roundTop(CurY - rowTop));
        CurY += rowHeight;
    }
    // The last column wraps to the first without a step past the count
    // (a count of 2,147,483,647 has no next number).
    if (band->Visible())
        band->SetCurColumn(band->CurColumn() < band->Columns ? band->CurColumn() + 1 : 1);
}

void TfrxEngine::startRowTotals(TfrxDataBand *band)
{
    // A kept block moves whole, the row's records with it; a row of an
    // outer band holds them already.
    if (keeping_ || rowTotalsBand_)
        return;
    rowTotalsBand_ = band;
    aggregates_->StartRow();
}

void TfrxEngine::endRowTotals(const TfrxBand *band)
{
    if (!rowTotalsBand_ || (band && band != rowTotalsBand_))
        return;
    rowTotalsBand_ = nullptr;
    aggregates_->EndRow();
}

// ---------------------------------------------------------------- keeping

TfrxEngine::KeepPoint TfrxEngine::CurrentKeepPoint()
{
    return {PreviewPages->CurrentPosition(), CurY, PreviewPages->Outline->Mark(), PreviewPages->AnchorCount()};
}

void TfrxEngine::StartKeep(TfrxBand *band, int position)
{
    KeepPoint from = CurrentKeepPoint();
    if (position)
        from.Position = position;
    StartKeep(band, from);
}

void TfrxEngine::StartKeep(TfrxBand *band, const KeepPoint &from)
{
    if (keeping_)
        return;
    // Before the page run's first record is done, a block kept from the top
    // of the page would leave it empty when it moves on: it is kept only
    // below bands that stay (a title; a header kept with its first record
    // moves with it from under the title, as it does from under a record).
    if (firstRecordPending_ && (reprintingHeaders_ || !(onceAbove_ || from.Top > columnTop_ + 0.0001)))
        return;
    keeping_ = true;
    keepBand_ = band;
    keepFrom_ = from;
    keptRecords_.clear();
    keptPageTexts_.clear();
    aggregatesStartKeep();
}

void TfrxEngine::EndKeep(TfrxBand *band)
{
    if (!keeping_ || keepBand_ != band)
        return;
    keeping_ = false;
    keepBand_ = nullptr;
    keptPageTexts_.clear();
    aggregatesEndKeep();
    placeKeptRecords(false);
}

// ---------------------------------------------------------------- totals

void TfrxEngine::aggregatesClear() { aggregates_->Clear(); }
void TfrxEngine::aggregatesCollect(TfrxReportPage *page)
{
    // The band that prints the objects on a page itself (a subreport's page
    // prints them by a band of its own, before its rows).
    TfrxNullBand *pageObjects = nullptr;
    if (!page->SubReport()) {
        auto &band = pageObjects_[page];
        band = std::make_unique<TfrxNullBand>();
        pageObjects = band.get();
    }
    // A cross object's totals print with the band it was borrowed from.
    aggregates_->AddAggregates(
        page,
        [this](const TfrxComponent *object) -> TfrxBand * {
            const auto home = crossHome_.find(const_cast<TfrxComponent *>(object));
            return home == crossHome_.end() ? nullptr : home->second.band;
        },
        pageObjects);
}

void TfrxEngine::noteUnansweredTotals(TfrxReportPage *page)
{
    XmlReportLibrary *library = Report()->Library();
    for (const TfrxAggregateList::Unanswered &call : aggregates_->UnansweredCalls(page))
        unansweredTotals_[call.memo->Name()] =
            call.band ? LibraryFormat(library, QStringLiteral("enAggregatePlace"),
                                      {call.memo->Name(), call.band->Name(), call.call})
                      : LibraryFormat(library, QStringLiteral("enAggregateSubPage"),
                                      {call.memo->Name(), page->Name(), call.call});
}
void TfrxEngine::aggregatesAddValue(TfrxBand *band, int column, const TfrxBand *row, int rowColumn)
{
    aggregates_->AddValue(band, column, row, rowColumn);
}
void TfrxEngine::aggregatesReset(TfrxBand *band) { aggregates_->Reset(band); }
void TfrxEngine::aggregatesStartKeep() { aggregates_->StartKeep(); }
void TfrxEngine::aggregatesEndKeep() { aggregates_->EndKeep(); }
void TfrxEngine::aggregatesClearValues() { aggregates_->ClearValues(); }

Variant TfrxEngine::aggregatesGetValue(const QString &name, const QString &expression, TfrxComponent *band,
                                       int flags)
{
    // Only the cells of a band printed across ask for columns; the record
    // number of the last band running across means nothing afterwards.
    const bool cells = crossBand_ != nullptr;
    const QString &memo = Report()->CurObject;
    Variant value = aggregates_->GetValue(totalsBand_, cells ? vFrom_ : 0, cells ? vTo_ : 0, name, expression, band,
                                          flags, memo, totalsBand_ == rowPending_ ? rowPending_ : nullptr);
    // A memo's total that no footer keeps would print empty: the build stops
    // naming the memo once it prints.
    if (value.isNull())
        if (const auto at = unansweredTotals_.find(memo); at != unansweredTotals_.end())
            throw ReportException(at->second);
    return value;
}

const ClassInfo &TfrxEngine::staticClassInfo()
{
    static const ClassInfo info = makeClassInfo<TfrxEngine, TfrxCustomEngine>("TfrxEngine", {});
    return info;
}

} // namespace xmlreports

#pragma once
// The report engine: turns a template's pages, bands and views with their
// data sets into prepared pages. A run checks the template and links the
// bands of each page into a tree (masters with their details, headers,
// footers and groups), shows the dialog pages, then walks the data: the
// report pages once per record of the report's data set, each page once
// per record of its own, the data bands once per record. Printed bands go
// down the page into the prepared pages; when room runs out the engine
// starts the next column or page, reprinting the headers that ask for it
// and moving a block kept together whole. With the double pass the report
// is built twice so that the page count is known in the pass that stays.
//
// How one band is prepared and written (stretching, shifting, splitting,
// bands running across, subreports) is the band output's
// (BandOutput.cpp); the totals of footers are the aggregate list's.

#include "xmlreports/Aggregates.h"
#include "xmlreports/DataSets.h"
#include "xmlreports/Engine.h"
#include "xmlreports/Pages.h"

#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace xmlreports {

class TfrxXMLItem;
class TfrxSubreport;

// A band printed at the top of every new page and column.
struct TfrxHeaderListItem {
    TfrxBand *Band = nullptr;
    double Left = 0;
    // Added while a keep was active: not reprinted until the keep ends.
    bool IsInKeepList = false;
};

// The bands printed at the top of every new page and column: on the first
// page the title, the page header and the column header; later the headers
// of the open data bands and groups that reprint on new pages.
class TfrxHeaderList {
public:
    void Clear() { items_.clear(); }
    int Count() const { return static_cast<int>(items_.size()); }
    TfrxHeaderListItem &Items(int index) { return items_[static_cast<size_t>(index)]; }
    const TfrxHeaderListItem &Items(int index) const { return items_[static_cast<size_t>(index)]; }
    void Add(TfrxBand *band, bool keeping, double left) { items_.push_back({band, left, keeping}); }
    // The first item of that band goes.
    void Remove(TfrxBand *band);

private:
    std::vector<TfrxHeaderListItem> items_;
};

class TfrxEngine : public TfrxCustomEngine {
    TOLVANE_CLASSINFO
public:
    // The largest size or place (report units, about 264 m) of an object and
    // of a page's paper: anything beyond, and any size that is no number,
    // is refused when a build starts, since splitting or moving it page by
    // page would not end.
    static constexpr double kMaxExtent = 1000000;
    // How far (report units, about 0.013 mm: less than a dot of a 1200-dpi
    // printer) a place may lie past the edge it is checked against: figures
    // stored rounded to two decimals, ten of them added up, reach that far
    // (two columns of 245.67 on a width of 491.3389).
    static constexpr double kPlaceTolerance = 0.05;

    explicit TfrxEngine(TfrxReport *report);
    ~TfrxEngine() override;

    void FinishPage() override;
    void NewColumn() override;
    void NewPage() override;
    // With KeepChild the band and its child are kept together; a data
    // band's totals take the record.
    void ShowBand(TfrxBand *band) override;
    void ShowBand(const platform::classlib::ClassInfo &kind) override;
    double FooterReserve() override;
    double FreeSpace() override;
    Variant GetAggregateValue(const QString &name, const QString &expression, TfrxComponent *band,
                              int flags) override;
    // False when the template has errors (they are in the report's error
    // list) or a dialog was cancelled. The prepared pages are finished and
    // the data sets closed whatever happens; a failing expression raises.
    bool Run() override;

    // Keeping together: what is printed from the start position on moves
    // whole to the next page when the page breaks (0: the current
    // position). Only the band that started a keep ends it.
    void StartKeep(TfrxBand *band, int position = 0);
    // Where a keep may start: the position on the page, the print position
    // and the outline's place then.
    struct KeepPoint {
        int Position = 0;
        double Top = 0;
        TfrxOutlineMark Outline;
        // The anchors made before it: those made after move with the block.
        int Anchors = 0;
    };
    KeepPoint CurrentKeepPoint();
    void StartKeep(TfrxBand *band, const KeepPoint &from);
    void EndKeep(TfrxBand *band);

    TfrxHeaderList &HeaderList() { return headerList_; }
    // The page being built.
    TfrxReportPage *Page() const { return page_; }

    // ---- the steps of a run
    // The band tree of a page for bands running down (or across); errors go
    // to the report's error list.
    void PrepareBands(TfrxReportPage *page, bool vertical);
    // Whether anything of the page (or under the band) has data to print.
    bool HasDetailData(TfrxReportPage *page, bool printIfEmpty);
    bool HasDetailData(TfrxBand *band, bool printIfDetailEmpty);
    void RunPage(TfrxReportPage *page);
    void BuildPage(TfrxReportPage *page);
    void PreparePage(TfrxReportPage *page);
    void AddNewPage();
    void StartColumn();
    // The data bands of a list (a page's top-level bands or a master's
    // details), each once per record.
    void RunDataBands(const std::vector<TfrxBand *> &bands);

    // ---- the band output (BandOutput.cpp)
    void DoShowBand(TfrxBand *band);
    // PrePrint, before-print, data, stretching and shifting: the band as it
    // will print.
    void PrepareBand(TfrxBand *band);
    // A band prepared before a page break moved it: the texts naming the
    // page fetched again for the page it prints on ("Page#" of a record that
    // opens a sheet), and the band laid out again for them.
    void fetchPageAgain(TfrxBand *band);
    // The next column or page for a prepared band that does not fit where
    // it is; on another page its texts naming the page are fetched again.
    void breakPageForBand(TfrxBand *band);
    // The stretchable objects of the band grown to their texts and the
    // objects below moved down; whether any grew.
    bool stretchObjects(TfrxBand *band, const std::vector<TfrxComponent *> &objects);
    // A stretched band's height is its lowest object's bottom; that bottom.
    double fitBandToObjects(TfrxBand *band);
    void stretchToBottom(TfrxBand *band, double bottom);
    // After-print and PostPrint: the band and its objects back as in the
    // template; the engine's temporary objects freed.
    void FinishBand(TfrxBand *band);
    // Every object of the band hangs from the object nearest above it.
    void BuildShiftTree(TfrxBand *band);
    // Moves what hangs from the parent after it grew by delta.
    void ShiftObjects(TfrxComponent *parent, double delta);
    // Prints a band that does not fit in parts, page after page.
    void SplitBand(TfrxBand *band);
    void PrepareVerticalBands(TfrxBand *band);
    // A text of the band that its first part's cells would print over
    // stops the build, named: two texts one on the other tell nothing.
    void refuseCellsOverObjects(TfrxBand *band);
    // The band's and its objects' PrePrint and before-print, then the bands
    // running across: the band holds its cells' copies.
    void BeginCrossBand(TfrxBand *band);
    void RunVerticalDataBands(const std::vector<TfrxBand *> &bands);
    void ShowVerticalBand(TfrxBand *band);
    void ShowCrossBand(TfrxBand *band, const std::vector<int> &pageParts);
    void ShowSubreports(TfrxBand *band);
    void ShowSubreportsOnParent(TfrxBand *band);
    // The objects of a horizontal band that lie across inside one of the
    // page's bands running across move into that band (cross objects).
    void MoveCrossObjects(TfrxBand *band, const std::vector<TfrxBand *> &verticalBands);
    // Puts the cross objects back into their bands, where the template has
    // them (at the end of a run).
    void RestoreCrossObjects();

private:
    // Links of the template that would make the run endless or silently
    // print nothing: rings of child bands, subreports without their page.
    void checkTemplateLinks(const std::vector<TfrxReportPage *> &pages);
    // Every object of the report without a name gets one of its own.
    void nameUnnamedObjects();
    // Paper, margins, sizes and places within kMaxExtent: each one beyond
    // is an error line (at the start) or raises (an object a handler moved
    // while it prints).
    void checkExtents(const std::vector<TfrxReportPage *> &pages);
    // A band's place is the engine's own while it prints: its size alone
    // counts then.
    void refuseBeyondPages(const TfrxComponent *object, bool places = true) const;
    QString beyondPages(const TfrxComponent *object, bool places = true) const;
    bool runDialogs();
    // The first page of the run, once it is there: "Page" counts from it.
    void startPart();
    // What of the page's own objects (views lying on it outside the bands)
    // a call prints.
    static constexpr int kPageViews = 1;
    static constexpr int kPageSubreports = 2;
    // Prints those of the page's own objects on the band (placed where it
    // lies); false when the page has none.
    bool showPageObjects(TfrxReportPage *page, TfrxNullBand &band, int kinds);
    // The page's own views and its overlay (unless it prints on top) on the
    // sheet being finished, behind its bands, with the records the sheet
    // began with.
    void showSheetObjects();
    // The records a sheet began with: at its start each data set's current
    // record (as the page header shows it), then of each set the first
    // record printed on it, with its "Line" and "Line#". A block kept
    // together takes its own, which go where it is placed.
    void startSheetRecords();
    void noteSheetRecord(TfrxBand *dataBand);
    // The band just added while a block is kept together: its texts naming
    // the page are fetched as the next sheet gives them, for the block's
    // move there (they said the sheet it left).
    void keepPageTexts(TfrxBand *band);
    void placeKeptRecords(bool onNewSheet);
    // While it lives, the data sets answer with the records the sheet began
    // with, and "Line" and "Line#" are those of its first record; or, for
    // its footer, with the records it ends with (the last printed on it,
    // where the data may have moved on to the next sheet's first) and the
    // numbers of its last record.
    enum class SheetEdge { Start, End };
    class SheetRecordsPinned {
    public:
        explicit SheetRecordsPinned(TfrxEngine &engine, SheetEdge edge = SheetEdge::Start);
        ~SheetRecordsPinned();
        SheetRecordsPinned(const SheetRecordsPinned &) = delete;
        SheetRecordsPinned &operator=(const SheetRecordsPinned &) = delete;

    private:
        TfrxEngine &engine_;
        std::vector<std::pair<TfrxDataSet *, std::shared_ptr<const TfrxRecordCopy>>> before_;
        const int line_, lineThrough_;
    };
    // The bands without cells that print among the rows of the page's cross
    // tables: their headers, footers, and group headers and footers.
    std::unordered_set<const TfrxBand *> crossRowsWithoutCells() const;
    // The memos of the page whose totals no footer keeps (they would print
    // empty), with the error that stops the build when one prints.
    void noteUnansweredTotals(TfrxReportPage *page);
    // The page the subreport shows, unless that page is being run already
    // (it shows, through other pages, the page it lies on): an error then.
    void runSubreportPage(TfrxSubreport *subreport);
    void runReportPages();
    void runReportPagesOnce();
    bool hasDetailData(const std::vector<TfrxBand *> &bands, bool isPage);
    void showGroupHeaders(TfrxDataBand *band, int from, bool firstTime);
    void showGroupFooters(TfrxDataBand *band, int downTo);
    // Closes the row of columns, the groups whose condition changed and
    // opens them again.
    // The data set is the one the band's loop walks: a handler may have
    // given the band another one, or none.
    void checkGroups(TfrxDataBand *band, TfrxDataSet *ds, int rowStart, double rowTop);
    void advanceColumn(TfrxDataBand *band, int rowStart, double rowTop);
    // The page totals of a row of columns are held until the row is placed
    // (a row that does not fit moves, and counts, on the next page); a page
    // or column break that leaves the row where it is ends the hold first.
    void startRowTotals(TfrxDataBand *band);
    // Ends the hold of that band's row (none: of any band's).
    void endRowTotals(const TfrxBand *band = nullptr);
    // Prepares the band, writes it at (left, CurY) when visible (unless
    // asked to and the page has it already) and moves CurY below it;
    // finishes it whatever happens.
    // Where it was written, if it was.
    std::optional<double> placeBand(TfrxBand *band, double left, bool unlessThere);
    // A footer at the current position: prepared, added when visible and not
    // there yet, finished, its totals reset.
    void showAsFooter(TfrxBand *band, bool resetTotals = true);
    // The column footer at the left edge and the current Y, totals reset.
    void showColumnFooter(TfrxBand *band, double left);
    // The subreports of a footer written at (left, top): their rows print
    // in the room down to the footers below it, and open no page.
    void showFooterSubreports(TfrxBand *band, double left, double top);
    // The band's OutlineText as an entry under the current one.
    void addOutline(TfrxBand *band);
    void addPageOutline(bool pageBreak = false);
    // The band's "Line" and "Line#" shown, its memos' repeated values
    // forgotten.
    void resetSuppressRepeated(TfrxBand *band);
    void takeData(TfrxReportComponent *view);
    // A memo's text cut to what can be laid out.
    static void capText(TfrxComponent *view);
    // The rows a data band walks: its data set, or its own count of rows.
    static TfrxDataSet *dataSetOf(const TfrxBand *band);
    void setLines(TfrxBand *band);
    // Tells the notify list about a printed record.
    void notifyObjects(TfrxBand *band);
    void processMessages();
    // The next column or page (NewColumn or NewPage) because of the band:
    // the headers reprinted there leave it out, it prints itself after them.
    void breakPageFor(TfrxBand *band, void (TfrxEngine::*next)());
    // A band met again on the walk along a chain of children: the chain is
    // a ring (a handler closed it while the band printed), refused with the
    // error that names a ring of the template.
    void refuseChildRing(const std::vector<TfrxBand *> &chain, const TfrxBand *band) const;
    // Printing nested so deep (subreports in subreports, handlers showing
    // bands through each other) that the thread's stack would not hold the
    // next level: refused with an error naming the band.
    void refuseTooDeep(const TfrxBand *band) const;
    // A new page or column asked for while one starts (its headers, its
    // overlay) or finishes (its footers) would start or finish the same way
    // and ask again, without end: refused with an error naming the band.
    // The report title prints once, so its parts may open pages.
    void refuseEndlessPages(const TfrxBand *breaking) const;
    // The band a page or column is starting or finishing with, for the time
    // it is shown.
    struct PageEdge {
        TfrxBand *&edge;
        TfrxBand *saved;
        PageEdge(TfrxBand *&e, TfrxBand *band) : edge(e), saved(e) { edge = band; }
        ~PageEdge() { edge = saved; }
        PageEdge(const PageEdge &) = delete;
        PageEdge &operator=(const PageEdge &) = delete;
    };
    // "Line" and "Line#" show the given numbers for its lifetime, then
    // what they showed before.
    struct LinesShown {
        TfrxEngine &engine;
        const int line, lineThrough;
        LinesShown(TfrxEngine &e, int shownLine, int shownLineThrough)
            : engine(e), line(e.CurLine), lineThrough(e.CurLineThrough)
        {
            e.CurLine = shownLine;
            e.CurLineThrough = shownLineThrough;
        }
        ~LinesShown()
        {
            engine.CurLine = line;
            engine.CurLineThrough = lineThrough;
        }
        LinesShown(const LinesShown &) = delete;
        LinesShown &operator=(const LinesShown &) = delete;
    };
    // The subreports of a band printed with its top at bandTop.
    void showSubreportsAt(TfrxBand *band, double bandTop);
    // A band of the header list shown at the top of a page: its own "Line"
    // and "Line#", marked as reprinted.
    void showListBand(TfrxBand *band);
    // The title of a page's first page, its rows (its subreports' and
    // children's output) and the bands after it in the header list: the
    // rows print first while the page holds them with those bands below
    // them (the room those bands and the rows' move take is kept); when the
    // rows break the page, those bands go right under the title and the
    // rows below them.
    struct TitleRows {
        TfrxBand *title = nullptr;
        std::vector<TfrxBand *> headers;
        double height = 0;
        int page = 0;
        double left = 0;
        // Set once the title itself is placed: where its rows begin in the
        // prepared page, the title's bottom, the marks of the outline and
        // the anchors then, and how far the rows go down under the headers.
        bool armed = false;
        int cutFrom = 0;
        double titleBottom = 0;
        KeepPoint marks;
        double shift = 0;
        // The headers went under the title.
        bool placed = false;
    };
    TitleRows *titleRows_ = nullptr;
    void armTitleRows(TfrxBand *band, double bandTop);
    double titleRowsReserve() const;
    // Called when the page or column breaks: the headers go under the title
    // and the rows printed so far below them.
    void placeHeadersUnderTitle();
    // Stops the build with an error naming the band when part of it, the
    // given height from the top of the room it was given, would fit a page
    // but not the room beside the bands repeated on every page (and
    // column): it would land outside the printable area. What is taller
    // than a whole page prints cut by the page, unless they leave no room.
    void checkRoomFor(const TfrxBand *band, double height, double room);
    // The bands printed on every page or column of the page being built
    // that take room from the others: the headers printed at the top (the
    // band itself left out), the column and page footers.
    std::vector<const TfrxBand *> repeatedBands(const TfrxBand *band);
    // Stops the build: the band would be placed beside the repeated bands,
    // outside the printable area.
    [[noreturn]] void noRoomFor(const TfrxBand *band, const std::vector<const TfrxBand *> &takers);
    // A page footer or an overlay whose objects reach below the printable
    // area (a footer is placed at the page's bottom by its height) stops the
    // build with an error naming it.
    void checkFooterOnPage(const TfrxBand *band);
    // Stops the build with an error naming the band when the print position
    // (which handlers may set) lies above or beside the printable area or is
    // no number, or the room to fill reaches beyond the printable area: the
    // band would be placed off the paper.
    void checkPlace(const TfrxBand *band, double x);
    // The print position beyond 0 .. most.
    QString placeError(const TfrxBand *band, const char *place, double value, double most) const;
    // The room to fill (PageHeight, PageWidth) beyond the paper's, or none.
    QString roomError(const TfrxBand *band, const char *room, double value, double most) const;
    // Stops the build with an error naming the object when a visible object
    // of the band, at the band's place, lies wholly beside the paper or
    // above it: no page would show it.
    void checkOnPaper(const TfrxBand *band);
    // A figure of a message: as many decimals (up to four) as it has, so
    // that a width past another by a rounding shows it.
    static QString figure(double value);
    // Whether a column of the band with that left edge lies inside a
    // printable area of that width.
    static bool columnInside(const TfrxDataBand *band, double left, double width);
    // The error naming the band, its columns' settings and where they reach.
    QString columnsError(const TfrxDataBand *band, const TfrxReportPage *page, double from, double to,
                         double width) const;
    // Stops the build when the band's column at that left edge (which a
    // handler may have moved) lies off the page.
    void checkColumn(const TfrxDataBand *band, double left);
    // The error of a page column (from 1) whose left edge, in millimetres,
    // lies outside a printable area of that width (report units), or
    // nothing.
    QString pageColumnError(const TfrxReportPage *page, int column, double position, double width) const;
    // The errors of margins that leave the page's paper no printable width
    // or height.
    QStringList printableAreaErrors(const TfrxReportPage *page) const;
    // The template's text of an error key.
    QString errorText(const char *key) const;
    // The page's first band of the kind, found once a page run: the page's
    // bands were searched for every band shown (FreeSpace), thousands of
    // times over thousands of bands.
    TfrxBand *pageBand(const platform::classlib::ClassInfo &kind);

    // A band printed with bands running across while another one is (a
    // page footer under a row's parts) keeps the other's state apart.
    struct CrossState {
        TfrxBand *band = nullptr;
        std::vector<int> pageParts;
        int column = 0;
        std::vector<TfrxBand *> headers;
        int from = 0;
        int to = 0;
        TfrxBand *totals = nullptr;
        double left = 0;
        int line = 0;
        int lineThrough = 0;
    };
    CrossState saveCross() const;
    void restoreCross(const CrossState &state);
    // Writes the part of a band printed with bands running across that
    // belongs to the current page (its own objects and that part's cells):
    // the page's bands and the headers reprinted on it open no pages.
    void addCrossPart(TfrxBand *band, const std::vector<int> &pageParts);
    // The band's own objects that lie left of the cells, in the strip of
    // the row titles: every part of the row prints them.
    std::vector<TfrxComponent *> rowTitles(const TfrxBand *band) const;
    // Bands printed once on every page (or column): their parts never open
    // a page of their own.
    static bool isPageBand(const TfrxBand *band);

    // The aggregate list's calls, in one place.
    void aggregatesClear();
    void aggregatesCollect(TfrxReportPage *page);
    void aggregatesAddValue(TfrxBand *band, int column, const TfrxBand *row = nullptr, int rowColumn = 0);
    void aggregatesReset(TfrxBand *band);
    void aggregatesStartKeep();
    void aggregatesEndKeep();
    void aggregatesClearValues();
    Variant aggregatesGetValue(const QString &name, const QString &expression, TfrxComponent *band, int flags);

    std::unique_ptr<TfrxAggregateList> aggregates_;
    // Per report page that is no subreport's: the band that prints the
    // objects on the page itself, whose totals are the sheet's.
    std::unordered_map<const TfrxReportPage *, std::unique_ptr<TfrxNullBand>> pageObjects_;
    // By memo name: the error of a total that memo asks where none is kept.
    std::unordered_map<QString, QString> unansweredTotals_;
    // The sheet's records (startSheetRecords), while the page prints objects
    // of its own or an overlay.
    struct SheetRecords {
        std::unordered_map<TfrxDataSet *, std::shared_ptr<const TfrxRecordCopy>> records;
        // The sets whose record is of one printed on the sheet.
        std::unordered_set<const TfrxDataSet *> printed;
        std::optional<std::pair<int, int>> lines;
        // The last record of each set printed on the sheet, while the page
        // has a page footer, with its "Line" and "Line#".
        std::unordered_map<TfrxDataSet *, std::shared_ptr<const TfrxRecordCopy>> last;
        std::optional<std::pair<int, int>> lastLines;
        void clear()
        {
            records.clear();
            printed.clear();
            lines.reset();
            last.clear();
            lastLines.reset();
        }
    };
    bool sheetRecording_ = false;
    // The page has a page footer: the sheets keep their last records.
    bool footerRecording_ = false;
    // The data sets of the page being built (its bands', its own and the
    // report's), while it keeps its sheets' records.
    std::vector<TfrxDataSet *> sheetDataSets_;
    SheetRecords sheetRecords_;
    SheetRecords keptRecords_;
    // The kept block's prepared texts naming the page, as the next sheet
    // gives them (keepPageTexts).
    std::vector<std::pair<TfrxXMLItem *, QByteArray>> keptPageTexts_;
    // The prepared pages whose overlay (not on top) is still to print.
    std::unordered_set<int> overlayDue_;
    TfrxHeaderList headerList_;
    std::vector<TfrxBand *> vHeaderList_;

    bool reprintingHeaders_ = false;
    // The run's first page, where "Page" starts counting, is still to come.
    bool partStartPending_ = false;
    // The page run's first record is not done yet: no keep starts before,
    // unless the page holds, above it, what a moved block leaves behind.
    bool firstRecordPending_ = false;
    // The current column holds, above the print position, bands printed
    // once that stay where they are when a kept block moves on: the title,
    // or the last page's bands that this report page continues.
    bool onceAbove_ = false;
    bool isFirstPage_ = false;
    bool isLastPage_ = false;
    bool printingSummary_ = false;
    // The current page's column footer has been shown by FinishPage.
    bool columnFooterDone_ = false;

    bool keeping_ = false;
    TfrxBand *keepBand_ = nullptr;
    KeepPoint keepFrom_;
    // The data band in columns whose row holds the page totals, and whether
    // the break under way moves that row.
    TfrxBand *rowTotalsBand_ = nullptr;
    bool movingRow_ = false;
    // Where the current row of each data band in columns started: its
    // first record's place in the prepared pages and in the outline.
    std::unordered_map<const TfrxBand *, KeepPoint> rows_;

    TfrxReportPage *page_ = nullptr;
    const TfrxReportPage *pageBandsOf_ = nullptr;
    std::unordered_map<const platform::classlib::ClassInfo *, TfrxBand *> pageBands_;
    // The pages being run, the outermost first.
    std::vector<TfrxReportPage *> runningPages_;
    double pageOriginX_ = 0;
    // The printable area of the page's paper: a handler may make the room
    // the engine fills (PageHeight, PageWidth) smaller, not larger.
    double printableHeight_ = 0;
    double printableWidth_ = 0;
    double headerHeight_ = 0;
    // Where the current column's content begins, below the headers printed
    // at its top: a band there has all the room a column gives.
    double columnTop_ = 0;
    // The band that caused the page break; it is not reprinted above.
    TfrxBand *pageBreakBand_ = nullptr;
    // The band shown while a page or column starts (a header reprinted at
    // its top, its overlay) and while one finishes (a footer); the headers
    // running across shown again at the left of a part of a cross table.
    TfrxBand *startingWith_ = nullptr;
    TfrxBand *finishingWith_ = nullptr;
    TfrxBand *partStartingWith_ = nullptr;
    // The band whose totals the aggregate functions read.
    TfrxBand *totalsBand_ = nullptr;
    // The data band whose record is being printed and not yet added to the
    // totals it feeds (its own running totals count it in).
    TfrxBand *rowPending_ = nullptr;
    // The record or group band whose outline entry ShowBand adds once the
    // band is out; where the band shown last went (its first part).
    TfrxBand *outlineBand_ = nullptr;
    struct Placed {
        TfrxBand *band = nullptr;
        int page = 0;
        double top = 0;
    } placed_;

    // Bands running across: the horizontal band printed with them, the
    // object indexes where it breaks into page parts.
    TfrxBand *crossBand_ = nullptr;
    std::vector<int> pageParts_;
    // The columns (records of the bands running across, from 1) whose
    // totals the cell being printed shows: one for a record's cell, those of
    // the footer's records for a footer's, none (0) for a header's.
    int vFrom_ = 0;
    int vTo_ = 0;
    // The first column of each footer running across: where the records it
    // totals began.
    std::unordered_map<const TfrxBand *, int> vScopeStart_;
    // Which part of a cross table wider than the page the current page
    // holds (0: the first), and the band whose parts are being written.
    int pagePart_ = 0;
    TfrxBand *crossPartsBand_ = nullptr;
    // How many pages the parts of the rows printed on the current page
    // take, this one included (0: it has no parts elsewhere).
    int partPages_ = 0;
    // Collects the bands of subreports printed on their parent.
    std::unique_ptr<TfrxNullBand> subreportCollector_;
    // The footer (page or column footer, overlay) whose subreports print,
    // and the one of them printing: a page its rows would break is refused
    // with an error naming it.
    TfrxBand *footerSubreports_ = nullptr;
    TfrxSubreport *footerSubreport_ = nullptr;

    // The shift tree of the objects of the bands (the bands' own lists are
    // in the bands): what hangs from each object, how much it grew in this
    // print, and, while its band is split, the height still to print.
    struct ShiftNode {
        std::vector<TfrxComponent *> children;
        double growth = 0;
        double unprinted = 0;
        // Its top and height once its data was fetched, before it grew or
        // moved (fetchPageAgain lays the band out again from there).
        double fetchedTop = 0;
        double fetchedHeight = 0;
    };
    std::unordered_map<const TfrxComponent *, ShiftNode> shiftNodes_;
    // The horizontal band each cross object came from, and its place there.
    struct CrossHome {
        TfrxBand *band = nullptr;
        size_t index = 0;
    };
    std::unordered_map<TfrxComponent *, CrossHome> crossHome_;
    // The template object each cell of the band shown across was copied
    // from, for the cells of one row.
    std::unordered_map<const TfrxComponent *, const TfrxComponent *> cellSources_;
    // Where the cells of the row shown across begin (and each of its parts).
    double crossLeft_ = 0;
    // The row's "Line" and "Line#": the headers running across shown again
    // at the left of a part show them.
    int crossLine_ = 0;
    int crossLineThrough_ = 0;
};

} // namespace xmlreports

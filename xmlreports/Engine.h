#pragma once
// What the report talks to while it builds, shows, prints and exports: the
// engine, the prepared pages and their outline, each through an abstract
// base, so that the classes that do the work (the engine, the prepared
// pages) can be replaced. A report without them builds nothing.

#include "platform/Variant.h"
#include "platform/classlib/Classes.h"
#include "platform/classlib/Streams.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <vector>

namespace platform::gdi {
class Canvas;
}

namespace xmlreports {

using platform::Variant;
using platform::classlib::TStream;
using platform::classlib::TObject;
using platform::classlib::TPersistent;

class TfrxComponent;
class TfrxBand;
class TfrxDialogPage;
class TfrxReport;
class TfrxCustomPreviewPages;
class TfrxCustomExportFilter;

class TfrxCustomEngine : public TPersistent {
    TOLVANE_CLASSINFO
public:
    explicit TfrxCustomEngine(TfrxReport *report) : report_(report) {}
    TfrxReport *Report() const { return report_; }
    TfrxCustomPreviewPages *PreviewPages = nullptr;

    // Objects whose EngineNotify the engine calls while it runs.
    std::vector<TfrxComponent *> NotifyList;
    bool Running = false;
    // The current line, and the line counted through the whole report.
    int CurLine = 0;
    int CurLineThrough = 0;

    int CurColumn = 0;
    int CurVColumn = 0;
    double CurX = 0;
    double CurY = 0;
    bool FinalPass = false;
    double PageHeight = 0;
    double PageWidth = 0;
    double StartDate = 0;
    double StartTime = 0;
    int TotalPages = 0;
    // Added to the page numbers texts ask ("Page#", "Page"): the texts of a
    // block kept together are fetched for the next sheet too, where it may
    // move.
    int PageShift = 0;
    // The report's EngineOptions.DoublePass.
    bool DoublePass() const;

    // Shows a dialog page instead of its own modal form (the host's); the
    // page's ModalResult tells what the user chose.
    std::function<void(TfrxDialogPage *page)> OnShowDialogPage;

    // The engine's operations, in their order (an engine that only
    // records, as the tests' are, needs none but the last two).
    // Ends the current page: column footer, summary on the last page, page
    // footer, an overlay on top.
    virtual void FinishPage() {}
    // The next page column, or a new page after the last one.
    virtual void NewColumn() {}
    // Ends the page and starts the next one.
    virtual void NewPage() {}
    // Prints a band with its child at the current position.
    virtual void ShowBand(TfrxBand *) {}
    // Prints the current page's first band of that class.
    virtual void ShowBand(const platform::classlib::ClassInfo &) {}
    // The height of the column footer and the page footer.
    virtual double FooterReserve() { return 0; }
    // What is left of the page above the footers.
    virtual double FreeSpace() { return 0; }
    // SUM, AVG, MIN, MAX and COUNT of the expression over the band's rows.
    virtual Variant GetAggregateValue(const QString &name, const QString &expression, TfrxComponent *band,
                                      int flags) = 0;
    // Builds the prepared pages; false when the run did not finish.
    virtual bool Run() = 0;
    // Sets the report's Terminated.
    void StopReport();

private:
    TfrxReport *report_;
};

class TfrxXMLItem;

// Where the outline stands: its current entry and how many children that
// entry has. What is added later comes after it.
struct TfrxOutlineMark {
    TfrxXMLItem *Item = nullptr;
    int Count = 0;
};

// The report's outline: a tree of entries, each pointing at a page and a
// position on it, walked from a current entry.
class TfrxCustomOutline : public TPersistent {
    TOLVANE_CLASSINFO
public:
    explicit TfrxCustomOutline(TfrxCustomPreviewPages *pages) : pages_(pages) {}
    TfrxCustomPreviewPages *PreviewPages() const { return pages_; }

    // Children of the current entry.
    virtual int ItemCount() = 0;
    // A new last child of the current entry at the top of the current page;
    // it becomes current. At the level of the pages' entries it goes under
    // the entry of the page it points at (a band that began on the page
    // before the current one).
    virtual void AddItem(const QString &text, int top) = 0;
    // A top-level entry for the page being built (its outline text). The
    // entries of groups and records that go on across the page break stay
    // current: they belong to the page where they began. At the level of the
    // pages' entries (or the root) the new entry becomes current.
    virtual void AddPageItem(const QString &text, int top) = 0;
    virtual void LevelDown(int index) = 0;
    virtual void LevelRoot() = 0;
    virtual void LevelUp() = 0;
    // Up one level from the entry of a band whose records or group ended;
    // up to the level of the pages' entries, the entry of the page built
    // last: what follows a group that began on an earlier page goes under
    // the page it is on.
    virtual void LevelUpFromBand() = 0;
    // page and top keep their values when the entry has none.
    virtual void GetItem(int index, QString &text, int &page, int &top) = 0;
    // The entry after position and its subtree move to the next page, the
    // first of them to top.
    virtual void ShiftItem(TfrxXMLItem *position, int top) = 0;
    // The last child of the current entry, or the current entry.
    virtual TfrxXMLItem *CurrentOutlinePosition() = 0;
    // Where the outline stands now.
    virtual TfrxOutlineMark Mark() = 0;
    // Every entry added since the mark (under the marked entry, and after it
    // at the levels above) goes to the page, its top moved by delta: the
    // bands they point at moved there.
    virtual void MoveSince(const TfrxOutlineMark &mark, int page, int delta) = 0;
    // The entries added since the mark, each with the entries under it.
    virtual std::vector<TfrxXMLItem *> Since(const TfrxOutlineMark &mark) = 0;
    // The entries, with those under them, go to the page, their tops moved
    // by delta; those at the level of the pages' entries go under the entry
    // of that page.
    virtual void Move(const std::vector<TfrxXMLItem *> &entries, int page, int delta) = 0;

private:
    TfrxCustomPreviewPages *pages_;
};

class TfrxReportPage;

// How AddPage treats an index where a page already is.
enum TfrxAddPageMode { apReuseExisting, apAppendNew };

// The prepared pages: what the engine writes, the preview shows and the
// report prints, exports, saves and loads.
class TfrxCustomPreviewPages : public TObject {
public:
    explicit TfrxCustomPreviewPages(TfrxReport *report) : report_(report) {}
    // Frees the outline.
    ~TfrxCustomPreviewPages() override;
    TfrxReport *Report() const { return report_; }
    TfrxCustomEngine *Engine = nullptr;
    // Made by the concrete pages, freed here.
    TfrxCustomOutline *Outline = nullptr;
    TfrxAddPageMode AddPageMode = apReuseExisting;
    // The page being written (-1: none yet), the page the preview shows
    // (from 1) and the first page of the current report part.
    int CurrentPageIndex = -1;
    int ShownPageNumber = 0;
    int FirstPage = 0;

    virtual int PageCount() = 0;
    // Built or taken from the page cache, which keeps it; none without pages.
    virtual TfrxReportPage *GetPage(int index) = 0;
    // Width and height in whole report units; (0, 0) outside the pages.
    virtual void GetPageSize(int index, int &width, int &height) = 0;
    virtual void Clear() = 0;
    virtual void Initialize() = 0;
    virtual void AddObject(TfrxComponent *object) = 0;
    virtual void AddPage(TfrxReportPage *page) = 0;
    virtual void AddSourcePage(TfrxReportPage *page) = 0;
    virtual void AddToSourcePage(TfrxComponent *object) = 0;
    virtual void BeginPass() = 0;
    virtual void RollBackPass() = 0;
    virtual void CutObjects(int position) = 0;
    virtual void Finish() = 0;
    virtual void PasteObjects(double x, double y) = 0;
    // The cut objects back at the end of the current page, each moved by
    // (dx, dy).
    virtual void PasteObjectsMoved(double dx, double dy) = 0;
    // How many anchors there are; the anchors from index from up to (not
    // including) to (-1: the last) that point at fromPage go to toPage,
    // their tops moved by delta: the bands they were made for moved there.
    virtual int AnchorCount() = 0;
    virtual void MoveAnchors(int from, int to, int fromPage, int toPage, int delta) = 0;
    virtual bool BandExists(TfrxComponent *band) = 0;
    virtual int CurrentPosition() = 0;
    // What the current page got from the position on goes before the rest:
    // drawn first, behind it.
    virtual void MoveObjectsBehind(int position) = 0;
    // The prepared object the last object added (AddObject) has for the
    // object (it or one of its objects); none.
    virtual TfrxXMLItem *AddedItem(TfrxComponent *object) = 0;
    // What the prepared object for the object would hold, written now.
    virtual QByteArray ItemText(TfrxComponent *object) = 0;
    // Copies of the objects of an earlier page whose templates pass the test
    // go, in their order and places, to the end of the current page.
    virtual void CopyObjectsFrom(int page, const std::function<bool(const TfrxComponent *source)> &test) = 0;
    virtual double LowestBandBottom() = 0;
    virtual void InsertEmptyPage(int index) = 0;
    virtual void DeletePage(int index) = 0;
    virtual void ReplacePage(int index, TfrxReportPage *page) = 0;
    virtual void DrawPage(int index, platform::gdi::Canvas &canvas, double scaleX, double scaleY, double offsetX,
                          double offsetY) = 0;
    // Whether an object is under the point; cursor in and out.
    virtual bool PointerOverObject(int index, int x, int y, int button, int shift, double scale, double offsetX,
                                   double offsetY, bool click, int &cursor) = 0;
    virtual void AppendReport(TfrxReport *report) = 0;
    // Lazy: pages marked unloadable stay unread until they are needed.
    virtual void LoadFromStream(TStream &stream, bool lazy = false) = 0;
    virtual void SaveToStream(TStream &stream) = 0;
    // Whether the file is there; a missing one raises when asked to.
    virtual bool LoadFromFile(const QString &fileName, bool exceptionIfNotFound = false) = 0;
    virtual void SaveToFile(const QString &fileName) = 0;
    // Prints the pages (the printer and the page choice are the pages' own);
    // false when printing did not take place.
    virtual bool Print() = 0;
    // Hands the pages to the filter in its call order; false when the filter
    // refused or failed.
    virtual bool Export(TfrxCustomExportFilter *filter) = 0;

private:
    TfrxReport *report_;
};

} // namespace xmlreports

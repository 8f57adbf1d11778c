#pragma once
// The report, its template pages and the runtime bands as the report
// objects reach them: the parts the objects read (names, page objects, the
// print area, the band being built) and the report's services they call
// (value texts of bracketed expressions, the before-print step, the export).
// The page engine, the band runtime and the report component build the rest
// on these classes.

#include "reports/model/ReportObjects.h"
#include "reports/model/ReportPrinter.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace reports {

class Dataset;
class ExportFilter;
class TfrBand;
class Report;
class TfrReport;

// A runtime band: made from a band object while a report page is built.
class Band {
public:
    virtual ~Band() = default;
    int x = 0, y = 0, dx = 0, dy = 0;
    int Typ = 0;
    // Bit 0: the band is being drawn again at its own top on a new page.
    int Flags = 0;
    bool Visible = true;
    bool PageBreak = false;
    QString GroupCondition;
    BandView *View = nullptr;
    Band *Child = nullptr;
    Dataset *DataSet = nullptr;
    // Lets go of the data set and binds the one of that name.
    virtual void BindDataSource(const QString &name) { DataSourceName = name; }
    QString DataSourceName;
};

class Page : public ReportObject {
public:
    // A page works in the context of the report it belongs to and hands it
    // down to the objects added to it.
    explicit Page(ReportLibrary &library);
    ~Page() override;
    QString ClassName() const override { return QStringLiteral("TfrPage"); }
    // Properties by name for the inspector and scripts: the kind and
    // visibility, a dialog page's window, a report page's paper ("WIDTH" and
    // "HEIGHT" in report units of 5/18 mm), margins (while a report runs the
    // effective ones), columns and PrintToPrevPage.
    void BuildPropertyList() override;
    void SetProperty(const QString &name, const Variant &value) override;
    Variant GetProperty(const QString &name) override;
    // 0 report page, 1 dialog page.
    int PageType = 0;
    QString Name;
    // Paper in tenths of a millimetre, the margins in report units (0: the
    // printer's unprintable offset).
    int pgSize = 9, pgWidth = 2100, pgHeight = 2970, pgOr = 0, pgBin = -1;
    int MarginLeft = 0, MarginTop = 0, MarginRight = 0, MarginBottom = 0;
    bool UseMargins = true;
    // The page continues on the previous page's last prepared page.
    bool PrintToPrevPage = false;
    bool Visible = true;
    QStringList Script;
    // Page columns; ColWidth is worked out when the page is prepared.
    int ColCount = 1, ColGap = 0, ColWidth = 0;
    // A dialog page's window.
    int BorderStyle = 3;
    QString Caption = QStringLiteral("Form");
    std::uint32_t Color = 0xFF00000F;
    int WindowLeft = 220, WindowTop = 120, WindowWidth = 380, WindowHeight = 300;
    int Position = 4;
    PageMetrics Metrics;
    std::vector<std::unique_ptr<View>> Objects;
    // The band of each type while the page is built (the band runtime's).
    std::vector<Band *> Bands;

    // ---- The page engine (PageEngine.cpp). ----
    // Runtime bands: the first of each type's chain, 23 types.
    std::vector<TfrBand *> RunBands;
    std::vector<std::unique_ptr<TfrBand>> OwnedBands;
    // 0 normal, 1 recording (the page is formed as a subreport).
    int Mode = 0;
    struct Record {
        enum Kind { Draw, Rewind, Next } kind = Draw;
        TfrBand *band = nullptr;
    };
    std::vector<Record> RecordList;
    int PlayFrom = 0;
    int CurY = 0, CurBottomY = 0, XAdjust = 0, CurColumn = 0, LastStaticColumnY = 0;
    int CurPos = 1, ColPos = 1;
    // The top of the print area the build lays out from (a subreport's
    // pages take their parent's).
    int RunTopY = 0;
    // Off while the summary prints: the column footer then takes no room.
    bool ColumnFooterCounts = true;
    int ColumnFooterHeight() const;
    int PageNumber = 0;
    bool Skip = false, InitFlag = false, DisableRepeatHeader = false;
    TfrBand *LastBand = nullptr;
    TfrBand *WasBand = nullptr;
    // While the page is printed as a subreport: the page it is printed in.
    Page *HostPage = nullptr;
    // The modal result a dialog page's script set (0: none).
    int ModalResult = 0;
    // The totals of the objects lying outside every band are the sheet's:
    // the first pass of two keeps each sheet's by its prepared page (the
    // entry, its value and rows counted), the final pass prints them at the
    // sheet's top, where those objects print.
    struct KeptTotal {
        QString name;
        Variant value;
        int rows = 0;
    };
    std::map<int, std::vector<KeptTotal>> LooseTotals;
    // The record of each data set that the sheet being filled printed last
    // (a page printed as a subreport notes its records on its host's): the
    // page footer shows them, where the data may have moved on to the next
    // sheet's first record.
    std::vector<std::pair<Dataset *, int>> SheetLastRecords;
    void NoteSheetRecord(Dataset *dataSet);
    // Whether the page asks for the page count (TOTALPAGES) or totals on
    // the objects outside its bands: known only once it was built through.
    bool WantsTwoPasses() const;

    // The margins the build lays out with (see LeftMargin ...), the page
    // footer's height taken off the bottom while a report runs.
    int RunBottomMargin() const;
    TfrBand *BandOf(int type) const { return type >= 0 && type < static_cast<int>(RunBands.size()) ? RunBands[type] : nullptr; }
    void InitReport();
    void PrepareObjects();
    void PrepareObjectsForBuild();
    void FormPage();
    void DoneReport();
    void ShowBand(TfrBand *band);
    void ShowBandByName(const QString &name);
    void NewPage();
    void NewColumn(TfrBand *band);
    // A page printed as a subreport goes on at the top of its host's next
    // page (a band of it printed in pieces); false without a host.
    bool ContinueOnHostPage();
    void PrintPageFooters();
    void RunScript(const QStringList &lines);
    // Replays the recording from PlayFrom; true when it stopped at a page end.
    bool PlayRecords();
    void ClearRecords() { RecordList.clear(); PlayFrom = 0; }
    void FreeBands();

private:
    void dataLoop(int level, int deepest, std::vector<TfrBand *> &pending);
    void printPageFooters(bool firstPageToo);
    // The objects outside every band at the top of a new sheet, with the
    // sheet's totals kept by the first pass; the totals of the sheet being
    // finished kept (first pass).
    void showLooseObjects();
    void keepLooseTotals();

public:

    // The print area's edges, in report units.
    int LeftMargin() const;
    int TopMargin() const;
    int RightMargin() const;
    int BottomMargin() const;
    // The paper in report units.
    int PaperWidthUnits() const { return Metrics.PaperWidth; }
    int PaperHeightUnits() const { return Metrics.PaperHeight; }
    // Takes the paper from the report printer.
    void ChangePaper(int code, int width, int height, int bin, int orientation);
    // Takes the paper from the report printer, then keeps the one named
    // (code, size in tenths of a millimetre as the paper lies, orientation,
    // bin) whatever the printer made of it, the page's size in report units
    // that paper's: a template read and written again keeps its page and
    // band sizes on any printer. The printer's unprintable margins stay.
    void KeepPaper(int code, int width, int height, int bin, int orientation);

    View *FindObject(const QString &name) const;
    // Adds an object the page then owns (an object with no context yet works
    // in the page's).
    View *Add(std::unique_ptr<View> view);
    // Frees all objects; frees one (nothing out of range).
    void Clear();
    void Delete(int index);
    // The index of the object with that running ID, -1 when none.
    int FindObjectByID(int id) const;
    // Names the page "Page" + the first number from 1 to 10000 that no page
    // of the report uses (unchanged when all are used).
    void CreateUniqueName(const Report &report);
    // The page script in the designer's script editor (the library's hook);
    // nothing without one.
    void EditScript();
};

// The columns of a band that prints in columns (more than one, a new column
// after each record) that reach past the page's print area when the first
// starts at `left` (report units, as the build's horizontal offset): what
// the build and the designer say of it, naming the band, the page, the
// columns and the widths; empty when they lie inside. Each column's width
// and gap are whole units, rounded when typed in millimetres or inches: up
// to half a unit per column past an edge is that rounding, not a layout off
// the paper.
QString BandColumnsOffPage(const Page &page, const BandView &band, qint64 left);

// The names of a report's objects while a template is read into it, folded
// as View::CreateUniqueName compares them, and the lowest number each base
// name may still take: the objects read before are gone through once, not
// again for each object that is named anew. Objects are only added while a
// template is read; a page or object gone makes it start over.
class ObjectNameIndex {
public:
    // The base name and the first number from 1 to 10000 that no object of
    // the report uses; nothing when all are used.
    std::optional<QString> uniqueName(const Report &report, const QString &baseName);

private:
    void catchUp(const Report &report);
    QSet<QString> used_;
    QHash<QString, int> next_;  // by folded base name
    std::vector<std::pair<const Page *, size_t>> seen_;  // objects taken in, page by page
};

class Report {
public:
    explicit Report(ReportLibrary &library) : library_(&library) {}
    virtual ~Report();
    Report(const Report &) = delete;
    Report &operator=(const Report &) = delete;
    QString Name;
    bool Terminated = false;
    std::vector<std::unique_ptr<Page>> Pages;

    // The report context the report works in (its pages and their objects
    // work in it too).
    ReportLibrary &Library() const { return *library_; }
    // The export filter the prepared pages go to, while an export runs.
    ExportFilter *CurrentFilter = nullptr;

    // An object of any page, by name (letter case ignored).
    View *FindObject(const QString &name) const;
    // The names of the objects while a template is read into the report.
    ObjectNameIndex *ReadingNames = nullptr;

    // The page list (pages are added by AddTemplatePage): a page freed and
    // removed; a page moved (nothing out of range).
    void DeletePage(int index);
    void MovePage(int from, int to);

    // The report's side of printing an object: the text of a bracketed
    // expression under the object's display format; the before-print step
    // (a bound blob field, then the report's event); whether that event is
    // set; and the export of an object and of its text lines.
    virtual QString ValueText(const QString &expression, View &view);
    // The base loads a bound blob field into the object.
    virtual void BeforePrint(QStringList &memo, View &view);
    virtual bool HasBeforePrint() const { return false; }
    virtual void ExportData(View &view);
    virtual void ExportText(const QRect &drawRect, int x, int y, const QString &text, int frameTyp, View &view);

private:
    ReportLibrary *library_;
};

} // namespace reports

// Prepared pages going out: the print order on a fake print system
// (collation, duplex blank sheets, reverse, parity, page lists, bins, the
// title, terminating and failures), drawing on recording canvases (mirrored
// margins, printable views, culling, recorded pictures), the pointer over
// views (hyperlinks, anchors, the shell, cursors, page changes), the
// export filter's calls, and a ".fp3" printed into a PDF file.

#include "ReportTestClasses.h"
#include "StubEngine.h"
#include "reports/PdfPrinting.h"
#include "support/FakePrinter.h"
#include "support/FullDisk.h"
#include "support/ScriptedAnswers.h"
#include "support/TestFiles.h"

#include "platform/Service.h"
#include "platform/gdi/Metafile.h"
#include "platform/gdi/RecordingCanvas.h"
#include "platform/classlib/Properties.h"
#include "platform/classlib/Types.h"
#include "platform/ui/QtPrinterBackend.h"
#include "xmlreports/ExportFilter.h"
#include "xmlreports/MemoView.h"
#include "xmlreports/Pages.h"
#include "xmlreports/PreviewPages.h"
#include "xmlreports/Printers.h"
#include "xmlreports/Report.h"
#include "xmlreports/ReportUtils.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace xmltest;
namespace gdi = platform::gdi;
using platform::classlib::ClassInfo;

namespace xmltest {

// A view that logs its drawing: name, printing flag and offsets.
class TfrxDrawLogView : public TfrxView {
    // Brings in the class-info members that the definition of staticClassInfo after the class
    // completes. Prepared registers that info once, so the class library can create this view from
    // its class name.
    TOLVANE_CLASSINFO
public:
    using TfrxView::TfrxView;
    // Every instance appends to this one list, and it outlives each test. Each drawing test clears
    // it before it draws and then compares the lines of that drawing only.
    static QStringList &log()
    {
        static QStringList lines;
        return lines;
    }
    // The line is logged before the base class draws, so a view that DrawPage culls or keeps off a
    // printer leaves no line. IsPrinting is read at the moment of the call, so the line shows the
    // flag the pages set for that drawing. The offsets are formatted with one decimal: 75.59 is
    // logged as "75.6".
    void Draw(gdi::Canvas &canvas, double scaleX, double scaleY, double offsetX, double offsetY) override
    {
        // This gives lines such as "A printing 0.0 0.0" on a printer canvas and "A 0.0 0.0"
        // elsewhere. The " printing" part appears only while IsPrinting is set.
        log() << QStringLiteral("%1%2 %3 %4")
                     .arg(Name(), IsPrinting ? QStringLiteral(" printing") : QString())
                     .arg(offsetX, 0, 'f', 1)
                     .arg(offsetY, 0, 'f', 1);
        // The base drawing still runs, so a view that logs is also drawn like any other view.
        TfrxView::Draw(canvas, scaleX, scaleY, offsetX, offsetY);
    }
};

// This builds the info once, as a function-local static, with TfrxView as the base and an empty
// property list. The registration in Prepared uses it.
const ClassInfo &TfrxDrawLogView::staticClassInfo()
{
    static const ClassInfo info = platform::classlib::makeClassInfo<TfrxDrawLogView, TfrxView>("TfrxDrawLogView", {});
    return info;
}

} // namespace xmltest

namespace {

using xmltest::StubEngine;

// The fake print system: every sheet started, the bin of each setting,
// dropped and ended jobs are logged; the job paints on a small image.
class LogPrinters : public FakePrinterBackend {
public:
    // The events are logged in call order: "bin n", "sheet", "abort" and "end". printLog and the
    // progress handlers append "page n" to this same list, so printedSheets can pair each page
    // number with the sheet logged before it.
    QStringList log;
    // This is the paint device that beginDoc hands to the job. Only the order of calls is checked,
    // not what is drawn, so a small image is enough.
    QImage sheet{40, 40, QImage::Format_RGB32};
    // Holds the title passed to the last beginDoc, compared with the report's name or file.
    QString title;

    // The base still stores the mode. Logging defaultSource each time a setting is handed over
    // lets PrintBinsAndTitle count which bin each printed page asked for.
    void setDeviceMode(const platform::DeviceMode &m) override
    {
        FakePrinterBackend::setDeviceMode(m);
        log << QStringLiteral("bin %1").arg(m.defaultSource);
    }
    // The first sheet of a job comes from here and every later one from newPage, so each printed
    // sheet, the first included, leaves exactly one "sheet" line. busy marks the job as open.
    QPaintDevice *beginDoc(const QString &t) override
    {
        busy = true;
        title = t;
        log << QStringLiteral("sheet");
        return &sheet;
    }
    // Returning true tells the caller the new sheet was started.
    bool newPage() override
    {
        log << QStringLiteral("sheet");
        return true;
    }
    // Clearing busy is what AfterPrintEventFiresAfterAFailure checks: the job dropped at the
    // failure no longer holds the printer.
    void abortDoc() override
    {
        log << QStringLiteral("abort");
        busy = false;
    }
    // "end" is logged on every call, open job or not. So a log with "abort" and no "end" after it
    // means endDoc was not called after the job was dropped.
    bool endDoc() override
    {
        log << QStringLiteral("end");
        // std::exchange returns the old flag and clears it. With a job open this returns true and
        // leaves busy false; a second call returns false.
        return std::exchange(busy, false);
    }
};

// The fake print system installed and the library's printer list read from
// it.
struct InstalledPrinters {
    XmlReportLibrary &library;
    LogPrinters fake;
    // This is optional so it can be emplaced in the constructor after the fake's names and caps
    // are set. It is declared after fake, so the installation is destroyed before the fake it
    // refers to.
    std::optional<platform::ScopedService<platform::PrinterBackend>> installed;
    explicit InstalledPrinters(XmlReportLibrary &l) : library(l)
    {
        fake.names = {QStringLiteral("Лазерный")};
        fake.printerCaps = {4960, 7016, 100, 50, 600, 600, 4760, 6866};
        // The fake is installed only after its printer names and caps are filled in, so the
        // library reads them when it next asks for its printers.
        installed.emplace(fake);
        // Drops the library's printer list so it is read again from the fake just installed. The
        // destructor does the same, so the next case does not keep a list read from a fake that is
        // gone.
        library.FreePrinters();
    }
    ~InstalledPrinters() { library.FreePrinters(); }
};

// The preview, as far as the pages talk to it.
class LogPreview : public ReportPreview {
public:
    // Holds one word per call: lock, unlock, refresh, hide, or a page or position with its
    // numbers. The tests compare the whole sequence.
    QStringList log;
    void Lock() override { log << QStringLiteral("lock"); }
    void Unlock() override { log << QStringLiteral("unlock"); }
    void Refresh() override { log << QStringLiteral("refresh"); }
    void SetPageNo(int page) override { log << QStringLiteral("page %1").arg(page); }
    void GoToPosition(int page, int top) override { log << QStringLiteral("position %1 %2").arg(page).arg(top); }
    void HideBusyMessage() override { log << QStringLiteral("hide"); }
    // The status is kept apart from the log and replaced, not appended. An empty status after a
    // pointer move means the view had no address to show.
    void SetStatusText(const QString &text) override { status = text; }
    QString status;
};

// A report of `count` prepared pages, each with a band holding a memo
// "Page n" (Memo1); the source page has no margins unless a test sets them.
struct Prepared {
    // setUp runs after Memo1 exists and before any page is prepared. Views it adds and margins it
    // sets are therefore copied into every prepared page.
    explicit Prepared(XmlReportLibrary &library, int count = 3,
                      std::function<void(TfrxReportPage &, TfrxBand &)> setUp = {})
        : report(library)
    {
        // The initialiser of a function-local static runs only on the first construction, so the
        // logging view's class is registered once per process, however many reports are built.
        static const bool registered = [] {
            platform::classlib::registerClass(TfrxDrawLogView::staticClassInfo());
            return true;
        }();
        (void)registered;
        // All four margins are zero, so view coordinates equal page coordinates. PointerOverViews
        // depends on this, and the tests that set margins show how they move views (10 mm becomes
        // 37.7953 pixels).
        page = new TfrxReportPage(&report);
        page->SetName(QStringLiteral("Page1"));
        page->LeftMargin = page->RightMargin = page->TopMargin = page->BottomMargin = 0;
        band = new TfrxMasterData(page);
        band->SetName(QStringLiteral("MasterData1"));
        band->SetBounds(0, 0, 700, 100);
        memo = new TfrxMemoView(band);
        memo->SetName(QStringLiteral("Memo1"));
        // Memo1 spans x 0..100 and y 0..20 of the band. PointerMissesAndEdges and
        // ClickThatChangesThePageWritesItBack aim at that area.
        memo->SetBounds(0, 0, 100, 20);
        if (setUp)
            setUp(*page, *band);
        // The raw pointers are taken before ownership moves to the report and stay valid while the
        // report lives. report is the first member, so it is built before anything that refers to
        // it.
        auto engine = std::make_unique<StubEngine>(&report);
        auto store = std::make_unique<TfrxPreviewPages>(&report);
        this->engine = engine.get();
        pages = store.get();
        report.AttachEngine(std::move(engine), std::move(store));
        this->engine->FinalPass = true;
        // Printing goes straight to the printer with no dialog. PrintDialogChoosesWhatPrints turns
        // the dialog back on.
        report.PrintOptions()->ShowDialog = false;
        // Silent mode keeps errors from being shown as message boxes. ExportErrorIsReported
        // switches to message boxes to check the text shown.
        report.EngineOptions()->NewSilentMode = simSilent;
        // Pages are added between Initialize and Finish, all from the one source page.
        pages->Initialize();
        pages->AddSourcePage(page);
        for (int i = 0; i < count; ++i)
            addPage(QStringLiteral("Page %1").arg(i + 1));
        pages->Finish();
        // Starts each test with no page held in the cache. PrintOrder checks that the cache is
        // empty again after printing.
        pages->ClearCache();
    }
    // The memo's text is set before AddObject copies the band, so each prepared page keeps the
    // text it was given: the third call leaves "Page 3" on index 2.
    void addPage(const QString &text)
    {
        pages->AddPage(page);
        memo->SetText(text);
        pages->AddObject(band);
    }
    // Looks the name up on the prepared page at that index, as GetPage returns it. This lets a
    // test see what a page holds after drawing, clicking or clearing the cache.
    TfrxComponent *object(int index, const QString &name) { return pages->GetPage(index)->FindObject(name); }

    TfrxReport report;
    TfrxReportPage *page;
    TfrxBand *band;
    TfrxMemoView *memo;
    StubEngine *engine;
    TfrxPreviewPages *pages;
};

// The Qt backend writing PDF into a file, offered as the system's one
// printer (a machine without printers would leave only the virtual printer,
// which prints nothing), with the library's printer list read from it.
struct PdfPrinter {
    // Whatever the machine has installed, the library sees exactly one printer, "PDF", chosen at
    // index 0. setPrinterIndex is a no-op because there is nothing else to select.
    struct Backend : platform::QtPrinterBackend {
        QStringList printers() const override { return {QStringLiteral("PDF")}; }
        int printerIndex() const override { return 0; }
        void setPrinterIndex(int) override {}
        QString deviceName() const override { return QStringLiteral("PDF"); }
        // A default DeviceMode gives the library printer settings without asking a driver.
        std::optional<platform::DeviceMode> deviceMode() override { return platform::DeviceMode{}; }
    } backend;
    // This is declared after backend, so it is constructed once the backend exists and removed
    // before the backend is destroyed.
    platform::ScopedService<platform::PrinterBackend> installed{backend};
    XmlReportLibrary &library;
    bool ready = false;
    // The printer list is dropped first so the library reads it from this backend. ready tells
    // whether the output file could be set; both PDF tests stop if it could not.
    PdfPrinter(XmlReportLibrary &l, const QString &pdf) : library(l)
    {
        library.FreePrinters();
        ready = backend.setOutputFile(pdf);
    }
    ~PdfPrinter() { library.FreePrinters(); }
};

// The printed sheets: the page numbers drawn on each, "blank" for a sheet
// with none; the logged events other than sheets and bins after them.
QStringList printedSheets(const QStringList &log)
{
    // Trace: the log "bin 4", "sheet", "page 1", "sheet", "page 2", "sheet", "end" gives "1", "2",
    // "blank", "end". Only a still-blank last sheet takes a page number, so a second "page" line
    // on one sheet is dropped, and "bin" lines leave no entry.
    QStringList sheets;
    for (const QString &line : log) {
        if (line == QLatin1String("sheet"))
            sheets << QStringLiteral("blank");
        else if (line.startsWith(QLatin1String("page ")) && !sheets.isEmpty() && sheets.last() == QLatin1String("blank"))
            sheets.last() = line.mid(5);
        else if (line == QLatin1String("abort") || line == QLatin1String("end"))
            sheets << line;
    }
    return sheets;
}

// Prints and logs the printed pages through the report's progress.
QStringList printLog(Prepared &p, InstalledPrinters &printers)
{
    // A progress call of kind 2 carries the number of the page being printed. Logged into the
    // fake's list, it lands after that page's "sheet" line, which is the order the expected sheet
    // lists rely on. This replaces any handler the report had.
    p.report.OnProgress = [&](TfrxReport *, int kind, int value) {
        if (kind == 2)
            printers.fake.log << QStringLiteral("page %1").arg(value);
    };
    // Print must succeed here. The cases that expect failure call Print directly instead of
    // through this helper.
    EXPECT_TRUE(p.report.Print());
    return printedSheets(printers.fake.log);
}

} // namespace

TEST(PagesOutput, PrintOrder)
{
    TestLibrary lib;
    // Each case sets the print options and the source page's duplex mode and lists the sheets
    // expected. For example, 3 pages, 2 copies, collated, vertical duplex: each odd set is padded
    // with a blank sheet, so each copy starts on a new sheet, giving 1 2 3 blank 1 2 3 blank.
    const struct {
        const char *name;
        int pages;
        int copies;
        bool collate;
        bool reverse;
        TfrxPrintPages parity;
        QString list;
        TfrxDuplexMode duplex;
        QStringList sheets;
    } cases[] = {
        {"collated with vertical duplex: a blank sheet after each odd set", 3, 2, true, false, ppAll, {}, dmVertical,
         {"1", "2", "3", "blank", "1", "2", "3", "blank", "end"}},
        {"collated with horizontal duplex", 3, 1, true, false, ppAll, {}, dmHorizontal,
         {"1", "2", "3", "blank", "end"}},
        {"collated one-sided: no blank sheet", 3, 2, true, false, ppAll, {}, dmSimplex,
         {"1", "2", "3", "1", "2", "3", "end"}},
        {"collated with duplex, an even set: no blank sheet", 3, 2, true, false, ppAll, "1-2", dmVertical,
         {"1", "2", "1", "2", "end"}},
        {"not collated", 3, 2, false, false, ppAll, {}, dmNone, {"1", "1", "2", "2", "3", "3", "end"}},
        {"not collated, reversed", 3, 2, false, true, ppAll, {}, dmNone, {"3", "3", "2", "2", "1", "1", "end"}},
        {"odd pages of a list", 5, 1, true, false, ppOdd, "2-5", dmNone, {"3", "5", "end"}},
        {"even pages", 5, 1, true, false, ppEven, {}, dmNone, {"2", "4", "end"}},
        {"no copies count as one", 3, 0, true, false, ppAll, "2", dmNone, {"2", "end"}},
        {"numbers beyond the pages are passed over", 3, 1, true, false, ppAll, "7,2,9", dmNone, {"2", "end"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Both the fake printers and the report are made again for each case, so no log lines,
        // cache or options carry over from the previous case.
        InstalledPrinters printers(lib);
        // Duplex is a setting of the source page, so it is set in setUp, before Prepared copies
        // that page into its prepared pages.
        Prepared p(lib, c.pages, [&](TfrxReportPage &page, TfrxBand &) { page.Duplex = c.duplex; });
        TfrxPrintOptions *o = p.report.PrintOptions();
        o->Copies = c.copies;
        o->Collate = c.collate;
        o->Reverse = c.reverse;
        o->PrintPages = c.parity;
        o->PageNumbers = c.list;
        EXPECT_EQ(printLog(p, printers), c.sheets);
        // Every printed page leaves the cache: none is kept afterwards.
        EXPECT_TRUE(p.pages->CachedIndexes().empty());
    }
}

// The first page asks for bin 3 and the other pages for bin 4. Printing in reverse puts page 1
// last.
TEST(PagesOutput, PrintBinsAndTitle)
{
    TestLibrary lib;
    InstalledPrinters printers(lib);
    Prepared p(lib, 3, [](TfrxReportPage &page, TfrxBand &) {
        page.Bin = 3;
        page.BinOtherPages = 4;
    });
    // This name becomes the job title that beginDoc receives.
    p.report.ReportOptions()->Name = QStringLiteral("Ведомость");
    p.report.PrintOptions()->Reverse = true;
    // Drops whatever was logged before Print, so only the bins that Print handed over are
    // compared.
    printers.fake.log.clear();
    EXPECT_TRUE(p.report.Print());
    // Printed in reverse: pages 3 and 2 take the other pages' bin (the job,
    // started with page 3, hands its setting over again), page 1 the first.
    EXPECT_EQ(printers.fake.log.filter(QStringLiteral("bin")), QStringList({"bin 4", "bin 4", "bin 4", "bin 3"}));
    EXPECT_EQ(printers.fake.title, QStringLiteral("Ведомость"));
}

// The report has no name of its own, so the job title comes from the file the report was loaded
// from. The test expects the full path, not just the file's base name.
TEST(PagesOutput, PrintTitleFromTheFileName)
{
    TestLibrary lib;
    InstalledPrinters printers(lib);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("накладная.fr3"));
    {
        TfrxReport source(lib);
        auto *page = new TfrxReportPage(&source);
        page->SetName(QStringLiteral("Page1"));
        source.SaveToFile(file);
    }
    TfrxReport report(lib);
    ASSERT_TRUE(report.LoadFromFile(file));
    // The saved report had a single TfrxReportPage, so the first page loaded back is that page.
    auto *page = static_cast<TfrxReportPage *>(report.Pages(0));
    // The pages are prepared by hand because Prepared builds its report in memory, and the title
    // here must come from a report loaded from a file.
    auto store = std::make_unique<TfrxPreviewPages>(&report);
    TfrxPreviewPages *pages = store.get();
    report.AttachEngine(std::make_unique<StubEngine>(&report), std::move(store));
    pages->Initialize();
    pages->AddSourcePage(page);
    pages->AddPage(page);
    pages->Finish();
    report.PrintOptions()->ShowDialog = false;
    EXPECT_TRUE(report.Print());
    EXPECT_EQ(printers.fake.title, file);
}

// Setting the report's terminated flag during page 2 of the first copy stops the job. Print still
// returns true, and the after-print event fires exactly once.
TEST(PagesOutput, TerminatedPrintingAbortsOnce)
{
    TestLibrary lib;
    InstalledPrinters printers(lib);
    Prepared p(lib, 3);
    int after = 0;
    p.report.OnAfterPrintReport = [&](TfrxReport *) { ++after; };
    // This handler logs every progress kind, but printedSheets keeps only the first "page" line on
    // each sheet, so any extra lines do not change the result.
    p.report.OnProgress = [&](TfrxReport *r, int kind, int value) {
        printers.fake.log << QStringLiteral("page %1").arg(value);
        if (kind == 2 && value == 2)
            r->SetTerminated(true);
    };
    // With two copies, the expected log shows that the second copy never starts once the job is
    // terminated.
    p.report.PrintOptions()->Copies = 2;
    EXPECT_TRUE(p.report.Print());
    // The job is dropped once; ending it afterwards sends nothing more.
    EXPECT_EQ(printedSheets(printers.fake.log), QStringList({"1", "2", "abort"}));
    EXPECT_EQ(after, 1);
}

// The exception thrown from the progress handler escapes Print. Even so, the print and after-print
// events both fire, in that order, and the open job is aborted.
TEST(PagesOutput, AfterPrintEventFiresAfterAFailure)
{
    TestLibrary lib;
    InstalledPrinters printers(lib);
    Prepared p(lib, 3);
    QStringList events;
    p.report.OnPrintReport = [&](TfrxReport *) { events << QStringLiteral("print"); };
    p.report.OnAfterPrintReport = [&](TfrxReport *) { events << QStringLiteral("after"); };
    p.report.OnProgress = [&](TfrxReport *, int kind, int value) {
        printers.fake.log << QStringLiteral("page %1").arg(value);
        if (kind == 2 && value == 2)
            throw std::runtime_error("сбой принтера");
    };
    EXPECT_THROW(p.report.Print(), std::runtime_error);
    EXPECT_EQ(events, QStringList({"print", "after"}));
    // The job open at the failure does not hold the printer.
    EXPECT_EQ(printedSheets(printers.fake.log), QStringList({"1", "2", "abort"}));
    EXPECT_FALSE(printers.fake.busy);
}

// The page list "1,x" is rejected with ConvertError before either event fires and before any sheet
// is started.
TEST(PagesOutput, PrintListThatIsNoListFailsBeforeAnything)
{
    TestLibrary lib;
    InstalledPrinters printers(lib);
    Prepared p(lib, 3);
    int events = 0;
    // The chained assignment gives both events the same counting handler, so events counts the two
    // together.
    p.report.OnPrintReport = p.report.OnAfterPrintReport = [&](TfrxReport *) { ++events; };
    p.report.PrintOptions()->PageNumbers = QStringLiteral("1,x");
    EXPECT_THROW(p.report.Print(), platform::ConvertError);
    EXPECT_EQ(events, 0);
    EXPECT_TRUE(printers.fake.log.filter(QStringLiteral("sheet")).isEmpty());
}

namespace {

// Windows whose print dialog answers as the test says.
class DialogWindows : public ReportWindows {
public:
    // The choice is passed by reference, so the handler can both inspect and change it. Returning
    // false cancels the print.
    std::function<bool(PrintChoice &)> answer;
    // No progress window is made, so printing with these windows shows none.
    std::unique_ptr<ProgressWindow> MakeProgress() override { return nullptr; }
    void ShowPreview(TfrxReport &) override {}
    void ProcessMessages() override {}
    bool ShowPrintDialog(TfrxReport &, PrintChoice &choice) override { return answer(choice); }
};

// Swaps the library's windows for the given ones and restores the previous ones on destruction. In
// the test it is declared after the windows object, so the restore runs while that object still
// exists.
struct InstalledWindows {
    InstalledWindows(XmlReportLibrary &l, ReportWindows &w) : library(l), previous(l.Windows) { l.Windows = &w; }
    ~InstalledWindows() { library.Windows = previous; }
    XmlReportLibrary &library;
    ReportWindows *previous;
};

} // namespace

// The dialog starts from the report's print options. Its answer applies to this job only; the
// options themselves are unchanged afterwards.
TEST(PagesOutput, PrintDialogChoosesWhatPrints)
{
    TestLibrary lib;
    const struct {
        const char *name;
        std::function<bool(PrintChoice &)> answer;
        bool result;
        QStringList sheets;
    } cases[] = {
        {"cancelled: nothing", [](PrintChoice &) { return false; }, false, {}},
        {"the options as they were",
         [](PrintChoice &c) {
             EXPECT_EQ(c.PageRange, PrintChoice::Pages);
             EXPECT_EQ(c.PageNumbers, QStringLiteral("1,3"));
             EXPECT_EQ(c.Copies, 1);
             return true;
         },
         true, {"1", "3", "end"}},
        {"the current page",
         [](PrintChoice &c) {
             c.PageRange = PrintChoice::CurrentPage;
             return true;
         },
         true, {"2", "end"}},
        {"all, twice, reversed",
         [](PrintChoice &c) {
             c.PageRange = PrintChoice::All;
             c.Copies = 2;
             c.Collate = false;
             c.Reverse = true;
             return true;
         },
         true, {"3", "3", "2", "2", "1", "1", "end"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        InstalledPrinters printers(lib);
        DialogWindows windows;
        windows.answer = c.answer;
        InstalledWindows installed(lib, windows);
        Prepared p(lib, 3);
        // The preview shows page 2, so choosing the current page prints only sheet "2".
        p.pages->ShownPageNumber = 2;
        // Overrides Prepared's setting, so Print shows the dialog.
        p.report.PrintOptions()->ShowDialog = true;
        p.report.PrintOptions()->PageNumbers = QStringLiteral("1,3");
        p.report.OnProgress = [&](TfrxReport *, int kind, int value) {
            if (kind == 2)
                printers.fake.log << QStringLiteral("page %1").arg(value);
        };
        EXPECT_EQ(p.report.Print(), c.result);
        EXPECT_EQ(printedSheets(printers.fake.log), c.sheets);
        // The options themselves stay.
        EXPECT_EQ(p.report.PrintOptions()->PageNumbers, QStringLiteral("1,3"));
    }
}

// ---------------------------------------------------------------- drawing

namespace {

// Three logging views on the band: A at the origin, B and C right of it.
void threeViews(TfrxReportPage &, TfrxBand &band)
{
    const struct {
        const char *name;
        double left;
        bool printable;
    } views[] = {{"A", 0, true}, {"B", 219, false}, {"C", 221, true}};
    for (const auto &v : views) {
        auto *view = new TfrxDrawLogView(&band);
        view->SetName(QString::fromLatin1(v.name));
        view->SetBounds(v.left, 10, 10, 10);
        view->Printable = v.printable;
    }
}

} // namespace

TEST(PagesOutput, DrawPageCullsAndKeepsNonPrintableViewsOffPrinters)
{
    TestLibrary lib;
    Prepared p(lib, 1, threeViews);
    // This is the list every logging view appends to. It is cleared before each drawing and
    // compared after it.
    auto &log = TfrxDrawLogView::log();
    const struct {
        const char *name;
        bool printer;
        bool clip; // the visible region ends at x 200
        QStringList drawn;
    } cases[] = {
        {"screen, whole device", false, false, {"A 0.0 0.0", "B 0.0 0.0", "C 0.0 0.0"}},
        // B's rectangle widened by 20 pixels reaches x 199, C's only 201.
        {"screen, clipped", false, true, {"A 0.0 0.0", "B 0.0 0.0"}},
        {"printer", true, false, {"A printing 0.0 0.0", "C printing 0.0 0.0"}},
        {"printer, clipped", true, true, {"A printing 0.0 0.0"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case draws on a fresh canvas, so no clip region or printer marking is left over
        // from the case before.
        gdi::RecordingCanvas canvas(gdi::DeviceMetrics{});
        // Emplaced only for the printer cases. The expected lines show that DrawPage then treats
        // the canvas as a printer's: views draw with IsPrinting set, and the non-printable B is
        // skipped.
        std::optional<PrinterCanvasMark> mark;
        if (c.printer)
            mark.emplace(canvas);
        if (c.clip)
            canvas.selectClipRegion(QRegion(0, 0, 200, 200));
        log.clear();
        // Draws page index 0 at scale 1 with no offset.
        p.pages->DrawPage(0, canvas, 1, 1, 0, 0);
        EXPECT_EQ(log, c.drawn);
        // The printing flag does not outlive the drawing.
        for (const char *name : {"A", "B", "C"})
            EXPECT_FALSE(static_cast<TfrxView *>(p.object(0, QString::fromLatin1(name)))->IsPrinting);
    }
}

// The 1×1 clip and the offset of 5000 would cull every view on a screen canvas. On a recorded
// picture all three views are drawn, the non-printable B included.
TEST(PagesOutput, DrawPageOnARecordedPictureDrawsEverything)
{
    TestLibrary lib;
    Prepared p(lib, 1, threeViews);
    auto &log = TfrxDrawLogView::log();
    log.clear();
    gdi::Metafile picture;
    gdi::MetafileCanvas canvas(picture);
    canvas.selectClipRegion(QRegion(0, 0, 1, 1));
    p.pages->DrawPage(0, canvas, 1, 1, 5000, 5000);
    // Closes the recording once the page has been drawn.
    canvas.finish();
    EXPECT_EQ(log.size(), 3);
}

// Margins are left 10 and right 30 with ScaleX 2. On index 0 the view moves by 10 × 3.77953 × 2 =
// 75.59, logged as 75.6. On index 1 the mirrored right margin gives 30 × 3.77953 × 2 = 226.77,
// logged as 226.8. The top margin gives 5 × 3.77953 = 18.9.
TEST(PagesOutput, DrawPageMirrorsMarginsOnOddIndexes)
{
    TestLibrary lib;
    Prepared p(lib, 2, [](TfrxReportPage &page, TfrxBand &band) {
        page.MirrorMargins = true;
        page.LeftMargin = 10;
        page.RightMargin = 30;
        page.TopMargin = 5;
        auto *view = new TfrxDrawLogView(&band);
        view->SetName(QStringLiteral("A"));
        view->SetBounds(0, 0, 10, 10);
    });
    auto &log = TfrxDrawLogView::log();
    gdi::RecordingCanvas canvas(gdi::DeviceMetrics{});
    log.clear();
    p.pages->DrawPage(0, canvas, 2, 1, 0, 0);
    p.pages->DrawPage(1, canvas, 2, 1, 0, 0);
    // Left margin × 3.77953 × ScaleX, top margin × 3.77953.
    EXPECT_EQ(log, QStringList({"A 75.6 18.9", "A 226.8 18.9"}));
    // Pages that are not there draw nothing.
    log.clear();
    // Index 2 is one past the last of two pages, and -1 is before the first.
    p.pages->DrawPage(2, canvas, 1, 1, 0, 0);
    p.pages->DrawPage(-1, canvas, 1, 1, 0, 0);
    EXPECT_TRUE(log.isEmpty());
    // Mirroring applies only while drawing: the stored page keeps its left and right margins as
    // they were set.
    auto *page = p.pages->GetPage(1);
    EXPECT_EQ(page->LeftMargin, 10);
    EXPECT_EQ(page->RightMargin, 30);
}

TEST(PagesOutput, DrawPageTellsMemosThePageCount)
{
    TestLibrary lib;
    Prepared p(lib, 3, [](TfrxReportPage &, TfrxBand &band) {
        auto *total = new TfrxMemoView(&band);
        total->SetName(QStringLiteral("Total"));
        total->SetBounds(0, 30, 200, 20);
        total->SetText(QStringLiteral("из [TOTALPAGES#]"));
    });
    gdi::RecordingCanvas canvas(gdi::DeviceMetrics{});
    // Draws the third of three pages, so the total substituted is 3.
    p.pages->DrawPage(2, canvas, 1, 1, 0, 0);
    // The text of the second memo's line.
    QString drawn;
    // Keeps only the text calls whose log contains ",31 ". The Total memo at top 30 produces them
    // and Memo1 at top 0 does not. The quoted parts are joined, since a line may be drawn in
    // pieces.
    for (const QString &line : canvas.log())
        if (line.startsWith(QLatin1String("TextOut")) && line.contains(QLatin1String(",31 ")))
            drawn += line.section(u'"', 1, 1);
    EXPECT_EQ(drawn, QStringLiteral("из 3"));
    // The page keeps its text for the next drawing.
    EXPECT_EQ(static_cast<TfrxMemoView *>(p.object(2, QStringLiteral("Total")))->Text().trimmed(),
              QStringLiteral("из [TOTALPAGES#]"));
}

// ---------------------------------------------------------------- the pointer

TEST(PagesOutput, PointerOverViews)
{
    TestLibrary lib;
    // Each case gives the upper memo an address and a cursor and says whether to click. It lists
    // the cursor, status, preview calls and shell openings expected. With a click, each link case
    // expects cursor -21 whatever the view's own cursor is.
    const struct {
        const char *name;
        QString url;
        int viewCursor;
        bool click;
        int cursor;
        QString status;
        QStringList preview;
        QStringList opened;
    } cases[] = {
        {"a page number", "@3", 0, true, -21, "@3", {"page 3"}, {}},
        {"an anchor: the last of that name, any case", "#Anch", 0, true, -21, "#Anch", {"position 2 50"}, {}},
        {"an anchor nobody set", "#нет", 0, true, -21, "#нет", {}, {}},
        {"another address opens through the shell", "https://example.org/a", 0, true, -21,
         "https://example.org/a", {}, {"https://example.org/a"}},
        {"the view's own cursor", "https://example.org/a", 5, false, 5, "https://example.org/a", {}, {}},
        {"no address: the view's cursor, no status", {}, 7, true, 7, {}, {}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Both memos cover x 0..100 and y 40..60. Link is added after Under, so it lies on top,
        // and only it is handled, although Under has an address of its own.
        Prepared p(lib, 2, [&](TfrxReportPage &, TfrxBand &band) {
            auto *under = new TfrxMemoView(&band);
            under->SetName(QStringLiteral("Under"));
            under->SetBounds(0, 40, 100, 20);
            under->SetURL(QStringLiteral("@1"));
            auto *link = new TfrxMemoView(&band);
            link->SetName(QStringLiteral("Link"));
            link->SetBounds(0, 40, 100, 20);
            link->SetURL(c.url);
            link->Cursor = c.viewCursor;
        });
        // AddAnchor takes its page from CurrentPageIndex and its top from the engine's CurY, so
        // both are set before each call. "anch" lands on index 0 at 10 and "ANCH" on index 1 at
        // 50. The lookup "#Anch" then moves to position 2 50.
        p.pages->CurrentPageIndex = 0;
        p.engine->CurY = 10;
        p.pages->AddAnchor(QStringLiteral("anch"));
        p.pages->CurrentPageIndex = 1;
        p.engine->CurY = 50;
        p.pages->AddAnchor(QStringLiteral("ANCH"));
        LogPreview preview;
        p.report.Preview = &preview;
        QStringList opened;
        // The opener captures the local list, so it is cleared again right after the pointer call,
        // before that list goes out of scope.
        lib.ShellOpener = [&](const QString &target) {
            opened << target;
            return true;
        };
        QStringList over;
        p.report.OnMouseOverObject = [&](TfrxComponent *view) { over << view->Name(); };
        int clicks = 0;
        p.report.OnClickObject = [&](TfrxComponent *, int, int, bool &) { ++clicks; };
        int cursor = 0;
        // Page margins of 10 mm would move the views by 37.8 pixels; here none.
        EXPECT_TRUE(p.pages->PointerOverObject(0, 50, 45, 1, 0, 1, 0, 0, c.click, cursor));
        lib.ShellOpener = nullptr;
        EXPECT_EQ(cursor, c.cursor);
        EXPECT_EQ(preview.status, c.status);
        EXPECT_EQ(preview.log, c.preview);
        EXPECT_EQ(opened, c.opened);
        // Only the topmost view is handled.
        EXPECT_EQ(clicks, c.click ? 1 : 0);
        EXPECT_EQ(over, c.click ? QStringList() : QStringList({"Link"}));
        // The preview is a local of this iteration, so the report must not keep a pointer to it
        // afterwards.
        p.report.Preview = nullptr;
    }
}

// A single page with a left margin of 10 mm and a top margin of 0, so y 5 is inside Memo1's
// height.
TEST(PagesOutput, PointerMissesAndEdges)
{
    TestLibrary lib;
    Prepared p(lib, 1, [](TfrxReportPage &page, TfrxBand &) { page.LeftMargin = 10; });
    int cursor = 3;
    // The memo lies at 37.8 .. 137.8 once the margin counts.
    EXPECT_FALSE(p.pages->PointerOverObject(0, 30, 5, 1, 0, 1, 0, 0, false, cursor));
    // A hit on a memo without an address leaves the caller's cursor at 3.
    EXPECT_TRUE(p.pages->PointerOverObject(0, 40, 5, 1, 0, 1, 0, 0, false, cursor));
    EXPECT_EQ(cursor, 3);
    // The report has only index 0, so index 1 and index -1 both miss.
    EXPECT_FALSE(p.pages->PointerOverObject(1, 40, 5, 1, 0, 1, 0, 0, false, cursor));
    EXPECT_FALSE(p.pages->PointerOverObject(-1, 40, 5, 1, 0, 1, 0, 0, false, cursor));
    // While the engine reports it is running, the pointer finds nothing, even at a point that hit
    // above.
    p.engine->Running = true;
    EXPECT_FALSE(p.pages->PointerOverObject(0, 40, 5, 1, 0, 1, 0, 0, false, cursor));
}

TEST(PagesOutput, ClickThatChangesThePageWritesItBack)
{
    TestLibrary lib;
    Prepared p(lib, 2);
    LogPreview preview;
    p.report.Preview = &preview;
    // Button 2 is passed through to the handler. Setting modified asks the pages to keep the
    // change; the preview is refreshed once.
    p.report.OnClickObject = [](TfrxComponent *object, int button, int, bool &modified) {
        EXPECT_EQ(button, 2);
        static_cast<TfrxMemoView *>(object)->SetText(QStringLiteral("отмечено"));
        modified = true;
    };
    int cursor = 0;
    EXPECT_TRUE(p.pages->PointerOverObject(1, 5, 5, 2, 0, 1, 0, 0, true, cursor));
    EXPECT_EQ(preview.log, QStringList({"refresh"}));
    // Clearing the cache makes the next lookup read the stored page again. The new text appears on
    // index 1 and not on index 0, so the change was written back to that page only.
    p.pages->ClearCache();
    EXPECT_EQ(static_cast<TfrxMemoView *>(p.object(1, QStringLiteral("Memo1")))->Text().trimmed(), QStringLiteral("отмечено"));
    EXPECT_EQ(static_cast<TfrxMemoView *>(p.object(0, QStringLiteral("Memo1")))->Text().trimmed(), QStringLiteral("Page 1"));
    p.report.Preview = nullptr;
}

// ---------------------------------------------------------------- export

namespace {

// Logs each call the export makes. modal is what ShowModal returns: 1 lets the export go on, and
// ExportThatCannotStartFails uses 2 to refuse. starts is what Start returns. An object named
// failOn throws a ReportException.
class LogFilter : public TfrxCustomExportFilter {
public:
    QStringList log;
    bool starts = true;
    QString failOn; // an object name that raises
    int modal = 1;
    int ShowModal() override
    {
        log << QStringLiteral("modal");
        return modal;
    }
    bool Start() override
    {
        log << QStringLiteral("start");
        return starts;
    }
    void ExportObject(TfrxComponent *object) override
    {
        if (object->Name() == failOn)
            throw ReportException(QStringLiteral("нет места на диске"));
        // Only the page background and memos are logged, each with its absolute position, so the
        // order and the margin shift can be compared.
        if (object->Name() == QLatin1String("_pagebackground") || dynamic_cast<TfrxMemoView *>(object))
            log << object->Name() + QStringLiteral(" ") + QString::number(object->AbsLeft()) + u' ' +
                       QString::number(object->AbsTop());
    }
    void Finish() override { log << QStringLiteral("finish"); }
    void StartPage(TfrxComponent *, int index) override { log << QStringLiteral("start page %1").arg(index); }
    void FinishPage(TfrxComponent *, int index) override { log << QStringLiteral("finish page %1").arg(index); }
};

} // namespace

TEST(PagesOutput, ExportCallOrder)
{
    TestLibrary lib;
    // The margins give 10 × 3.77953 = 37.7953 on the left and 20 × 3.77953 = 75.5906 at the top,
    // the positions logged for both the background and Memo1.
    Prepared p(lib, 2, [](TfrxReportPage &page, TfrxBand &) {
        page.LeftMargin = 10;
        page.TopMargin = 20;
    });
    LogFilter filter;
    // Without progress, the log holds only the filter's own calls. The dialog is still shown,
    // which is why "modal" comes first.
    filter.ShowProgress = false;
    EXPECT_TRUE(p.report.Export(&filter));
    // Export sets the filter's Report to the report being exported.
    EXPECT_EQ(filter.Report, &p.report);
    // The background comes first on each page, over the printable area; the
    // page moves by its margins while it is exported.
    EXPECT_EQ(filter.log, QStringList({"modal", "start", "start page 0", "_pagebackground 37.7953 75.5906",
                                       "Memo1 37.7953 75.5906", "finish page 0", "start page 1",
                                       "_pagebackground 37.7953 75.5906", "Memo1 37.7953 75.5906", "finish page 1",
                                       "finish"}));
}

TEST(PagesOutput, ExportChoosesPages)
{
    TestLibrary lib;
    // The list "3,1,9" exports indexes 0 and 2 and passes over 9. With CurPage the list is
    // ignored: the page the preview shows (number 2, index 1) is exported, or index 0 when there
    // is no preview.
    const struct {
        const char *name;
        bool curPage;
        bool preview;
        QString numbers;
        QStringList pages;
    } cases[] = {
        {"all", false, false, {}, {"start page 0", "start page 1", "start page 2"}},
        {"a list", false, false, "3,1,9", {"start page 0", "start page 2"}},
        {"the page the preview shows", true, true, "1", {"start page 1"}},
        {"the current page without a preview: the first", true, false, "3", {"start page 0"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Prepared p(lib, 3);
        LogPreview preview;
        // Only the preview case attaches the preview. Its expected calls are refresh, lock, hide,
        // refresh.
        if (c.preview)
            p.report.Preview = &preview;
        p.pages->ShownPageNumber = 2;
        LogFilter filter;
        filter.ShowDialog = false;
        filter.CurPage = c.curPage;
        filter.PageNumbers = c.numbers;
        EXPECT_TRUE(p.report.Export(&filter));
        EXPECT_EQ(filter.log.filter(QStringLiteral("start page")), c.pages);
        if (c.preview)
            EXPECT_EQ(preview.log, QStringList({"refresh", "lock", "hide", "refresh"}));
        p.report.Preview = nullptr;
    }
}

// Pages asked for that are no page of the report print nothing and are
// said so (a list naming none printed nothing without a word), printing
// and exporting.
TEST(PagesOutput, PagesAskedForThatAreNoPageAreSaidSo)
{
    TestLibrary lib;
    const struct {
        const char *name;
        int pages;
        TfrxPrintPages parity;
        QString list;
        QString said;
    } cases[] = {
        {"a list naming no page", 3, ppAll, "8,9", "Страниц «8,9» в отчёте нет: в нём 3 стр."},
        {"odd pages of an even one", 3, ppOdd, "2", "Нечётных страниц «2» в отчёте нет: в нём 3 стр."},
        {"even pages of one", 1, ppEven, {}, "Чётных страниц в отчёте нет: в нём 1 стр."},
        // Cut at the last page, the range listed nothing and printed all.
        {"a range past the last page", 3, ppAll, "4-6", "Страниц «4-6» в отчёте нет: в нём 3 стр."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        InstalledPrinters printers(lib);
        Prepared p(lib, c.pages);
        TfrxPrintOptions *o = p.report.PrintOptions();
        o->PrintPages = c.parity;
        o->PageNumbers = c.list;
        // Answers the one message expected with OK, so the test does not wait on a box. The
        // messages it collects are compared with the text each case expects.
        testsupport::ScriptedAnswers answers;
        answers.reply(platform::mrOk);
        EXPECT_FALSE(p.report.Print());
        // If any sheet was printed, the failure message shows the whole fake log.
        EXPECT_TRUE(printedSheets(printers.fake.log).isEmpty()) << printers.fake.log.join(u' ').toStdString();
        ASSERT_EQ(answers.messages().size(), 1u);
        EXPECT_EQ(answers.messages()[0].text, c.said);
    }
    // Exporting pages 5 to 7 of 3 fails in the same way. The filter's log stays empty: with no
    // dialog, not even Start is called.
    Prepared p(lib, 3);
    LogFilter filter;
    filter.ShowDialog = false;
    filter.PageNumbers = QStringLiteral("5-7");
    testsupport::ScriptedAnswers answers;
    answers.reply(platform::mrOk);
    EXPECT_FALSE(p.report.Export(&filter));
    EXPECT_TRUE(filter.log.isEmpty()) << filter.log.join(u' ').toStdString();
    ASSERT_EQ(answers.messages().size(), 1u);
    EXPECT_EQ(answers.messages()[0].text, QStringLiteral("Страниц «5-7» в отчёте нет: в нём 3 стр."));
}

// The first filter's dialog agrees but its Start fails. The second filter's dialog returns 2, so
// the export stops at the dialog. A null filter makes Export return false.
TEST(PagesOutput, ExportThatCannotStartFails)
{
    TestLibrary lib;
    Prepared p(lib, 2);
    LogFilter filter;
    filter.starts = false;
    EXPECT_FALSE(p.report.Export(&filter));
    EXPECT_EQ(filter.log, QStringList({"modal", "start"}));

    LogFilter refused;
    refused.modal = 2;
    EXPECT_FALSE(p.report.Export(&refused));
    EXPECT_EQ(refused.log, QStringList({"modal"}));
    EXPECT_FALSE(p.report.Export(nullptr));
}

TEST(PagesOutput, ExportErrorIsReported)
{
    TestLibrary lib;
    Prepared p(lib, 2);
    // Message-box mode makes the export's error reach the message answered below, in addition to
    // the report's error list.
    p.report.EngineOptions()->NewSilentMode = simMessageBoxes;
    testsupport::ScriptedAnswers answers;
    answers.reply(platform::mrOk);
    LogFilter filter;
    filter.ShowDialog = false;
    // Throwing on Memo1 leaves page 0 with only its background exported. The expected log shows
    // that page 1 is never started.
    filter.failOn = QStringLiteral("Memo1");
    EXPECT_FALSE(p.report.Export(&filter));
    // The page and the filter are finished all the same.
    EXPECT_EQ(filter.log, QStringList({"start", "start page 0", "_pagebackground 0 0", "finish page 0", "finish"}));
    EXPECT_EQ(p.report.Errors(), QStringList({"нет места на диске"}));
    ASSERT_EQ(answers.messages().size(), 1u);
    // The message shown is a fixed heading followed by the error text on its own line.
    EXPECT_EQ(answers.messages()[0].text,
              QStringLiteral("Були виявлені наступні помилки:\nнет места на диске"));
}

// "[totalpages#]" is replaced although its case differs from "[TOTALPAGES#]", while "[Page#]" is
// left as written. AutoWidth lets the memo, set 10 pixels wide, grow to fit the replaced text, so
// its width is over 40.
TEST(PagesOutput, ExportReplacesThePageCountAndSizesMemos)
{
    TestLibrary lib;
    Prepared p(lib, 2, [](TfrxReportPage &, TfrxBand &band) {
        auto *total = new TfrxMemoView(&band);
        total->SetName(QStringLiteral("Total"));
        total->SetBounds(0, 30, 10, 20);
        total->SetText(QStringLiteral("Стр. [Page#] из [totalpages#]"));
        total->AutoWidth = true;
    });
    // Records only the Total memo, as the export hands it over: its text and its width.
    struct Texts : TfrxCustomExportFilter {
        QStringList texts;
        QList<double> widths;
        void ExportObject(TfrxComponent *object) override
        {
            if (object->Name() == QLatin1String("Total")) {
                texts << static_cast<TfrxMemoView *>(object)->Text().trimmed();
                widths << object->Width();
            }
        }
    } filter;
    filter.ShowDialog = false;
    EXPECT_TRUE(p.report.Export(&filter));
    EXPECT_EQ(filter.texts, QStringList({"Стр. [Page#] из 2", "Стр. [Page#] из 2"}));
    ASSERT_EQ(filter.widths.size(), 2);
    EXPECT_GT(filter.widths[0], 40);
}

// The prepared pages saved onto a full disk: the save fails with its
// message and the file of that name keeps its bytes (an empty file took its
// place, and the preview's save said nothing).
TEST(PagesOutput, APreparedFileSavedOntoAFullDiskLeavesTheOldOne)
{
    TestLibrary lib;
    testsupport::TempFolder dir;
    const QString fp3 = dir.write(QStringLiteral("отчёт.fp3"), QByteArray("было"));
    Prepared p(lib, 2, [](TfrxReportPage &, TfrxBand &) {});
    {
        // The full-disk state lasts only for this block, so the second save below runs with space
        // again.
        testsupport::FullDisk full;
        EXPECT_THROW(p.pages->SaveToFile(fp3), std::exception);
    }
    EXPECT_EQ(testsupport::readFile(fp3), QByteArray("было"));
    p.pages->SaveToFile(fp3);
    // Once space is back, the same name can be saved, and the file starts with an XML declaration.
    EXPECT_TRUE(testsupport::readFile(fp3).startsWith("<?xml"));
}

// ---------------------------------------------------------------- a PDF

TEST(PagesOutput, PreparedFilePrintsToPdf)
{
    TestLibrary lib;
    const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    // Without pdftoppm the sheets cannot be rendered, so the test is skipped rather than failed.
    if (pdftoppm.isEmpty())
        GTEST_SKIP() << "pdftoppm is not installed: the printed pages are not checked";
    QTemporaryDir dir;
    const QString fp3 = dir.filePath(QStringLiteral("отчёт.fp3"));
    {
        // The box is 378 × 189 pixels, or 100 × 50 mm at 3.78 pixels per millimetre. Together with
        // the 10 mm margins, this sets where the dark pixels must fall.
        Prepared p(lib, 2, [](TfrxReportPage &page, TfrxBand &band) {
            page.LeftMargin = page.TopMargin = 10;
            auto *box = new TfrxShapeView(&band);
            box->SetName(QStringLiteral("Box"));
            box->SetBounds(0, 40, 378, 189); // 100 × 50 mm
            box->Color = 0x000000;
        });
        // The prepared report is destroyed at the end of this block, so the printing below uses
        // only what the saved .fp3 holds.
        p.pages->SaveToFile(fp3);
    }
    const QString pdf = dir.filePath(QStringLiteral("отчёт.pdf"));
    PdfPrinter printer(lib, pdf);
    ASSERT_TRUE(printer.ready);
    {
        TfrxReport report(lib);
        report.AttachEngine(std::make_unique<StubEngine>(&report), std::make_unique<TfrxPreviewPages>(&report));
        // A new report with an empty page store loads the saved pages and must find both of them.
        ASSERT_TRUE(report.PreviewPages()->LoadFromFile(fp3));
        ASSERT_EQ(report.PreviewPages()->PageCount(), 2);
        report.PrintOptions()->ShowDialog = false;
        EXPECT_TRUE(report.Print());
    }
    lib.FreePrinters();
    // The PDF is rendered at 25 dpi, one image per page, checked below for count, size and dark
    // areas.
    const QList<QImage> sheets = pdfSheets(pdftoppm, pdf, 25);
    ASSERT_EQ(sheets.size(), 2);
    for (const QImage &sheet : sheets) {
        // An A4 sheet at 25 dpi: 207 × 292 pixels; the black box from 10 mm
        // (+ the 40-pixel band offset) at the left and top, 100 × 50 mm.
        EXPECT_NEAR(sheet.width(), 207, 2);
        EXPECT_NEAR(sheet.height(), 292, 2);
        // Converts millimetres to pixels at 25 dpi: 60 mm becomes 59 pixels. Gray below 80 counts
        // as dark. The box spans x 10..110 mm and y 10 + 10.6 = 20.6 to 70.6 mm, since 40 pixels
        // are about 10.6 mm, so (60, 80) lies below it.
        const auto dark = [&](double xMm, double yMm) {
            return qGray(sheet.pixel(int(xMm / 25.4 * 25), int(yMm / 25.4 * 25))) < 80;
        };
        EXPECT_TRUE(dark(60, 45));   // inside the box
        EXPECT_FALSE(dark(5, 5));    // the margin
        EXPECT_FALSE(dark(150, 45)); // right of the box
        EXPECT_FALSE(dark(60, 80));  // below it
    }
    // Each sheet has its own page's text.
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        return;
    QProcess text;
    // With "-" as the output file, pdftotext writes the text to standard output, with a form feed
    // between pages.
    text.start(pdftotext, {pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(60000));
    const QStringList pages = QString::fromUtf8(text.readAllStandardOutput()).split(u'\f');
    ASSERT_GE(pages.size(), 2);
    EXPECT_EQ(pages[0].trimmed(), QStringLiteral("Page 1"));
    EXPECT_EQ(pages[1].trimmed(), QStringLiteral("Page 2"));
}

// Pages of both orientations in one job: each sheet takes its page's
// paper, and every object of a page is printed, also where it lies outside
// the sheet of an earlier page (a landscape page's right part after a
// portrait sheet, a portrait page's lower part after a landscape sheet).
TEST(PagesOutput, MixedOrientationsPrintWholeToPdf)
{
    TestLibrary lib;
    const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftoppm.isEmpty() || pdftotext.isEmpty())
        GTEST_SKIP() << "pdftoppm or pdftotext is not installed: the printed pages are not checked";
    TfrxReport report(lib);
    auto owned = std::make_unique<TfrxPreviewPages>(&report);
    TfrxPreviewPages *pages = owned.get();
    report.AttachEngine(std::make_unique<StubEngine>(&report), std::move(owned));
    report.EngineOptions()->NewSilentMode = simSilent;
    report.PrintOptions()->ShowDialog = false;
    // Memos on a grid of 100 pixels up to the page's printable size, each
    // named by its place ("P2 X900 Y0").
    const struct {
        TPrinterOrientation orientation;
        // On a portrait page the grid is 7 columns by 6 rows of memos, and on a landscape page 11
        // by 4. The band is sized 90 and 30 past the last place, so the last memo fits inside it.
        int right, bottom; // the last grid places on the page
    } sheets[] = {{poPortrait, 600, 1000}, {poLandscape, 1000, 600}, {poPortrait, 600, 1000}};
    std::vector<QStringList> expected;
    pages->Initialize();
    for (const auto &s : sheets) {
        auto *page = new TfrxReportPage(&report);
        // expected grows at the end of each iteration, so its size plus one is the number of the
        // page being built.
        page->SetName(QStringLiteral("Page%1").arg(expected.size() + 1));
        page->SetPaperSize(kA4Paper);
        page->SetOrientation(s.orientation);
        page->LeftMargin = page->RightMargin = page->TopMargin = page->BottomMargin = 10;
        auto *band = new TfrxReportTitle(page);
        band->SetName(QStringLiteral("Title%1").arg(expected.size() + 1));
        band->SetBounds(0, 0, s.right + 90, s.bottom + 30);
        QStringList texts;
        for (int x = 0; x <= s.right; x += 100)
            for (int y = 0; y <= s.bottom; y += 200) {
                auto *memo = new TfrxMemoView(band);
                const QString text = QStringLiteral("P%1 X%2 Y%3").arg(expected.size() + 1).arg(x).arg(y);
                memo->SetName(QStringLiteral("M%1_%2_%3").arg(expected.size() + 1).arg(x).arg(y));
                memo->SetBounds(x, y, 90, 30);
                // No word wrap and a 7-point font keep each memo's text on one line, so pdftotext
                // finds it whole.
                memo->WordWrap = false;
                memo->Font()->SetSize(7);
                memo->SetText(text);
                texts << text;
            }
        // Each prepared page comes from its own source page, which carries its own orientation.
        pages->AddSourcePage(page);
        pages->AddPage(page);
        pages->AddObject(band);
        expected.push_back(texts);
    }
    pages->Finish();

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("листы.pdf"));
    PdfPrinter printer(lib, pdf);
    ASSERT_TRUE(printer.ready);
    EXPECT_TRUE(report.Print());
    lib.FreePrinters();

    // Each sheet in its page's orientation (A4 at 10 dpi: 83 × 117 pixels).
    const QList<QImage> printed = pdfSheets(pdftoppm, pdf, 10);
    ASSERT_EQ(printed.size(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i + 1);
        // A4 at 10 dpi: 210 / 25.4 × 10 = 82.7 rounds to 83, and 297 / 25.4 × 10 = 116.9 rounds to
        // 117. Landscape swaps the two.
        const QSize size = sheets[i].orientation == poPortrait ? QSize(83, 117) : QSize(117, 83);
        EXPECT_NEAR(printed[i].width(), size.width(), 2);
        EXPECT_NEAR(printed[i].height(), size.height(), 2);
    }
    QProcess text;
    text.start(pdftotext, {pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(60000));
    const QStringList found = QString::fromUtf8(text.readAllStandardOutput()).split(u'\f');
    ASSERT_GE(found.size(), 3);
    // Every text of a page must appear on its own sheet, including memos that lie beyond the sheet
    // of the page printed before it.
    for (int i = 0; i < 3; ++i)
        for (const QString &t : expected[static_cast<size_t>(i)])
            EXPECT_TRUE(found[i].contains(t)) << t.toStdString() << " missing from sheet " << i + 1;
}

namespace {

// Whether a sheet's dark box lies along its long side: a box drawn across
// its page does so on a landscape page only, however the sheet is turned.
bool boxAlongLongSide(const QImage &sheet)
{
    // Grows a rectangle around every pixel with gray below 100. It then compares the box's longer
    // direction with the sheet's longer side, so the result does not depend on how the sheet is
    // turned.
    QRect box;
    for (int y = 0; y < sheet.height(); ++y)
        for (int x = 0; x < sheet.width(); ++x)
            if (qGray(sheet.pixel(x, y)) < 100)
                box = box.isNull() ? QRect(x, y, 1, 1) : box.united(QRect(x, y, 1, 1));
    return (box.width() > box.height()) == (sheet.width() > sheet.height());
}

} // namespace

// A job of pages of several papers and orientations printed through the
// print system to its PDF printer (CUPS with its "PDF" queue, which writes
// each job's file into ~/PDF): every sheet comes out on its own page's paper
// and orientation (the print system put all sheets of the job on the last
// page's paper). Skipped without that printer.
TEST(PagesOutput, MixedPapersPrintThroughThePrintSystemEachOnItsOwn)
{
    const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (pdftoppm.isEmpty() || !pdfQueueReady())
        GTEST_SKIP() << "no print system with the printer \"PDF\" (tools/deps.sh printer) or no pdftoppm: "
                        "printing through the print system is not checked";
    TestLibrary lib;
    // The real Qt backend is installed, so the job goes through the print system instead of the
    // fake.
    platform::QtPrinterBackend backend;
    platform::ScopedService<platform::PrinterBackend> installed{backend};
    lib.FreePrinters();
    TfrxReport report(lib);
    auto owned = std::make_unique<TfrxPreviewPages>(&report);
    TfrxPreviewPages *pages = owned.get();
    report.AttachEngine(std::make_unique<StubEngine>(&report), std::move(owned));
    report.EngineOptions()->NewSilentMode = simSilent;
    report.PrintOptions()->ShowDialog = false;
    report.PrintOptions()->Printer = QStringLiteral("PDF");
    // The process id and the current time make the job title unique, so this job's file can be
    // found among others in the queue's folder.
    const QString title = QStringLiteral("tolvane-mixed-%1-%2")
                              .arg(QCoreApplication::applicationPid())
                              .arg(QDateTime::currentMSecsSinceEpoch());
    report.ReportOptions()->Name = title;
    // Paper, orientation, a user paper's size and the paper's size (mm).
    const struct {
        // Paper code 256 is the one given its own width and height; the others come with the size
        // in millimetres that the sheet must show.
        int paper;
        TPrinterOrientation orientation;
        double width, height;
        QSizeF sheet;
    } sheets[] = {
        {11, poPortrait, 0, 0, {148, 210}},  {9, poPortrait, 0, 0, {210, 297}},    {9, poPortrait, 0, 0, {210, 297}},
        {9, poLandscape, 0, 0, {210, 297}},  {8, poPortrait, 0, 0, {297, 420}},    {256, poPortrait, 180, 250, {180, 250}},
        {11, poLandscape, 0, 0, {148, 210}},
    };
    pages->Initialize();
    int number = 0;
    for (const auto &s : sheets) {
        ++number;
        auto *page = new TfrxReportPage(&report);
        page->SetName(QStringLiteral("Page%1").arg(number));
        page->SetPaperSize(s.paper);
        // Only the user paper takes a width and height of its own.
        if (s.paper == 256) {
            page->SetPaperWidth(s.width);
            page->SetPaperHeight(s.height);
        }
        page->SetOrientation(s.orientation);
        page->LeftMargin = page->RightMargin = page->TopMargin = page->BottomMargin = 10;
        auto *band = new TfrxReportTitle(page);
        band->SetName(QStringLiteral("Title%1").arg(number));
        band->SetBounds(0, 0, 400, 100);
        // A black box across the page: 100 × 20 mm.
        auto *box = new TfrxShapeView(band);
        box->SetName(QStringLiteral("Box%1").arg(number));
        // The box is 378 × 76 pixels, about 100 × 20 mm, much wider than it is tall on its page.
        box->SetBounds(0, 0, 378, 76);
        box->Color = 0x000000;
        pages->AddSourcePage(page);
        pages->AddPage(page);
        pages->AddObject(band);
    }
    pages->Finish();
    EXPECT_TRUE(report.Print());
    lib.FreePrinters();

    QTemporaryDir dir;
    // Renders the file of the job with this title at 10 dpi into the temporary folder. The test
    // expects one image per page.
    const QList<QImage> printed = pdfQueueSheets(pdftoppm, title, 10, dir.path());
    ASSERT_EQ(printed.size(), qsizetype(std::size(sheets)));
    for (size_t i = 0; i < std::size(sheets); ++i) {
        SCOPED_TRACE(i + 1);
        // The paper (at 10 dpi), either way round; the orientation by the box.
        const QImage &sheet = printed[qsizetype(i)];
        // Millimetres to pixels at 10 dpi: 148 / 2.54 = 58.3 rounds to 58, and 210 / 2.54 = 82.7
        // rounds to 83.
        const QSize paper(qRound(sheets[i].sheet.width() / 2.54), qRound(sheets[i].sheet.height() / 2.54));
        // Comparing the shorter and longer sides accepts a sheet turned either way. The box's
        // direction then decides the orientation.
        EXPECT_NEAR(std::min(sheet.width(), sheet.height()), paper.width(), 1);
        EXPECT_NEAR(std::max(sheet.width(), sheet.height()), paper.height(), 1);
        EXPECT_EQ(boxAlongLongSide(sheet), sheets[i].orientation == poLandscape);
    }
}

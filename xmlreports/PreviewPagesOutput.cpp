// The prepared pages going out: drawn on a canvas (the preview, a recorded
// picture for text search, a printer's sheet), hit-tested under the
// pointer, printed page by page with each page's paper, bin and duplex,
// and handed object by object to an export filter.

#include "xmlreports/PreviewPages.h"

#include "platform/MessageText.h"
#include "platform/Rounding.h"
#include "platform/UserAnswers.h"
#include "platform/gdi/Canvas.h"
#include "platform/gdi/Metafile.h"
#include "platform/gdi/PainterCanvas.h"
#include "xmlreports/ExportFilter.h"
#include "xmlreports/MemoView.h"
#include "xmlreports/Pages.h"
#include "xmlreports/Printers.h"
#include "xmlreports/Report.h"
#include "xmlreports/ReportUtils.h"
#include "xmlreports/Resources.h"
#include "xmlreports/Views.h"

#include <QImage>

#include <algorithm>
#include <set>
#include <utility>

namespace xmlreports {

namespace {

namespace gdi = platform::gdi;
using platform::roundToInt;

// Views this close outside the visible region are still drawn: frames and
// text may reach beyond a view's rectangle.
constexpr int kDrawMargin = 20;
// Cursor set for a view that has a link but no cursor of its own.
constexpr int crHandPoint = -21;
// Progress kinds passed to the report's StartProgress, ReportProgress and StopProgress calls.
constexpr int kPrinting = 2;
constexpr int kExporting = 1;

// A mirrored page with an odd index (the 2nd, 4th ... page) has its left
// and right margins swapped while it is drawn.
class MirroredMargins {
public:
    // The original margins are stored before any swap, so the destructor restores them however
    // drawing ends, including by an exception. Example: index 1 (the second page) swaps, while
    // indexes 0 and 2 keep their margins.
    MirroredMargins(TfrxReportPage &page, int index)
        : page_(page), left_(page.LeftMargin), right_(page.RightMargin)
    {
        if (page.MirrorMargins && index % 2 == 1)
            std::swap(page.LeftMargin, page.RightMargin);
    }
    ~MirroredMargins()
    {
        page_.LeftMargin = left_;
        page_.RightMargin = right_;
    }
    MirroredMargins(const MirroredMargins &) = delete;
    MirroredMargins &operator=(const MirroredMargins &) = delete;

private:
    TfrxReportPage &page_;
    double left_, right_;
};

// The left margin a page is placed by: the right one on a mirrored odd page.
double leftMarginOf(const TfrxReportPage &page, int index)
{
    // Reads the margins without changing the page, for code that only needs the offset. Example: a
    // mirrored page at index 3 with left 10 and right 20 is placed by 20.
    return page.MirrorMargins && index % 2 == 1 ? page.RightMargin : page.LeftMargin;
}

// Whether any of the logical rectangle can show on the canvas: inside its
// clip, or its device when it has none.
bool rectVisible(const gdi::Canvas &canvas, const QRect &logical)
{
    // The rectangle is normalized first, so one given with its corners reversed still maps to a
    // proper device rectangle.
    const QRect device = canvas.logicalToDevice().mapRect(logical.normalized());
    if (const std::optional<QRegion> clip = canvas.clipRegion())
        return clip->intersects(device);
    const gdi::DeviceMetrics &metrics = canvas.deviceMetrics();
    // With no clip, the visible area is the whole device at its reported resolution, starting at
    // 0,0.
    return device.intersects(QRect(0, 0, metrics.horzRes, metrics.vertRes));
}

// The view's printing flag, cleared again however the drawing ends.
class PrintingFlag {
public:
    // The destructor writes false whatever was set, so the flag never lasts beyond this one view's
    // drawing.
    PrintingFlag(TfrxView &view, bool on) : view_(view) { view_.IsPrinting = on; }
    ~PrintingFlag() { view_.IsPrinting = false; }
    PrintingFlag(const PrintingFlag &) = delete;
    PrintingFlag &operator=(const PrintingFlag &) = delete;

private:
    TfrxView &view_;
};

QString errorText(const std::exception &e)
{
    return QString::fromUtf8(e.what());
}

XmlReportLibrary *reportLibrary(const TfrxReport *report)
{
    return report ? report->Library() : nullptr;
}

// Lets the window layer handle pending messages between pages. Nothing happens when the report has
// no library or the library has no windows.
void processMessages(const TfrxReport *report)
{
    XmlReportLibrary *library = reportLibrary(report);
    if (ReportWindows *w = library ? library->Windows : nullptr)
        w->ProcessMessages();
}

// The page numbers of a page list; a list that names no page but is not
// empty still restricts (to nothing).
struct PageList {
    explicit PageList(const QString &text, int pageCount)
    {
        // Example: "1,3" with five pages fills numbers with 1 and 3, so only those two pages pass
        // holds().
        const QStringList list = ParsePageList(text, pageCount);
        // A range past the last page ("5-7" of three) lists nothing, and
        // chose every page.
        any = !QString(text).remove(u' ').isEmpty();
        for (const QString &number : list)
            numbers.insert(number.toInt());
    }
    // With no list every page number passes. With a list, only the numbers it parsed to pass.
    bool holds(int number) const { return !any || numbers.count(number) > 0; }
    bool any = false;
    std::set<int> numbers;
};

// Whether the pages asked for (the list, odd or even ones: ppOdd, ppEven) are no page of
// the report; the user is told so, as nothing would be printed or written
// without a word.
bool noPageChosen(const PageList &list, const QString &text, int pageCount, int parity)
{
    // A search for a single page that passes both the list and the parity test; finding one ends
    // the check with no message.
    for (int number = 1; number <= pageCount; ++number)
        if (list.holds(number) && (parity != ppOdd || number % 2 == 1) && (parity != ppEven || number % 2 == 0))
            return false;
    // A report with no pages gets no warning, so an empty report is not reported as a wrong
    // choice. Example: list "2" with ppOdd over three pages finds no page, shows the warning and
    // returns true.
    if (pageCount == 0)
        return false;
    platform::answers().messageDlg(platform::noPageChosenMessage(text, pageCount, parity), platform::MsgType::Warning,
                                   platform::mbOK);
    return true;
}

} // namespace

// ---------------------------------------------------------------- drawing

void TfrxPreviewPages::DrawPage(int index, gdi::Canvas &canvas, double scaleX, double scaleY, double offsetX,
                                double offsetY)
{
    // A page that is gone (deleted while the preview still shows it) draws
    // nothing.
    if (index < 0 || index >= PageCount())
        return;
    TfrxReportPage *page = GetPage(index);
    if (!page)
        return;
    const MirroredMargins margins(*page, index);
    // Printer canvases skip views that are not printable. Metafile canvases record every view,
    // with no culling, so the recorded picture holds all objects.
    const bool printer = IsPrinterCanvas(canvas);
    const bool picture = dynamic_cast<const gdi::MetafileCanvas *>(&canvas) != nullptr;
    const int pageCount = PageCount();

    // The background is drawn at the page's own origin. Only the views after it are shifted by the
    // top and left margins, scaled by fr01cm and the zoom.
    page->DrawPageBackground(canvas, scaleX, scaleY, offsetX, offsetY);
    offsetX += page->LeftMargin * fr01cm * scaleX;
    offsetY += page->TopMargin * fr01cm * scaleY;

    for (TfrxComponent *object : page->AllObjects()) {
        auto *view = dynamic_cast<TfrxView *>(object);
        if (!view)
            continue;
        if (printer && !view->Printable)
            continue;
        // Culling test. Example: a 50 by 20 view at 100,100 with scale 1 and zero offset is tested
        // as the rectangle 80,80 to 170,140, because kDrawMargin widens each side.
        if (!picture) {
            const double left = view->AbsLeft(), top = view->AbsTop();
            const QRect bounds(QPoint(roundToInt(left * scaleX + offsetX) - kDrawMargin,
                                      roundToInt(top * scaleY + offsetY) - kDrawMargin),
                               QPoint(roundToInt((left + view->Width()) * scaleX + offsetX) + kDrawMargin,
                                      roundToInt((top + view->Height()) * scaleY + offsetY) + kDrawMargin));
            if (!rectVisible(canvas, bounds))
                continue;
        }
        const PrintingFlag flag(*view, printer);
        // Memos are given the page count before they draw, so a total-pages figure in their text
        // matches the prepared report.
        if (auto *memo = dynamic_cast<TfrxCustomMemoView *>(view))
            memo->TotalPages = pageCount;
        view->Draw(canvas, scaleX, scaleY, offsetX, offsetY);
    }
}

// ---------------------------------------------------------------- the pointer

bool TfrxPreviewPages::PointerOverObject(int index, int x, int y, int button, int shift, double scale,
                                         double offsetX, double offsetY, bool click, int &cursor)
{
    // The pointer is ignored while the engine is running, so no object is hit-tested on pages that
    // are still being built.
    if (index < 0 || index >= PageCount() || (Engine && Engine->Running))
        return false;
    TfrxReportPage *page = GetPage(index);
    if (!page)
        return false;
    // Uses the same placement as DrawPage, with one scale for both axes, so the hit area matches
    // what was drawn.
    offsetX += leftMarginOf(*page, index) * fr01cm * scale;
    offsetY += page->TopMargin * fr01cm * scale;
    TfrxReport *report = Report();
    // The status text is cleared first, so a link shown earlier disappears once the pointer leaves
    // it.
    if (report)
        report->SetProgressText(QString());

    const std::vector<TfrxComponent *> objects = page->AllObjects();
    // Walks the objects from last to first. Later objects are drawn on top, so the topmost view
    // under the pointer wins.
    for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
        auto *view = dynamic_cast<TfrxView *>(*it);
        if (!view)
            continue;
        const double left = view->AbsLeft() * scale + offsetX;
        const double top = view->AbsTop() * scale + offsetY;
        // Half-open test: the right and bottom edges belong to the next pixel, not to this view.
        if (x < left || x >= left + view->Width() * scale || y < top || y >= top + view->Height() * scale)
            continue;

        if (view->Cursor != 0)
            cursor = view->Cursor;
        const QString url = view->URL();
        if (!url.isEmpty()) {
            if (report)
                report->SetProgressText(url);
            if (view->Cursor == 0)
                cursor = crHandPoint;
        }
        // A move without a click only reports the hover and claims the event.
        if (!click) {
            if (report && report->OnMouseOverObject)
                report->OnMouseOverObject(view);
            return true;
        }
        ReportPreview *preview = report ? report->Preview : nullptr;
        if (url.startsWith(u'@')) {
            bool ok = false;
            // "@12" jumps to page 12. A number that does not parse does nothing.
            const int number = url.mid(1).trimmed().toInt(&ok);
            if (ok && preview)
                preview->SetPageNo(number);
        } else if (url.startsWith(u'#')) {
            if (const TfrxXMLItem *anchor = FindAnchor(url.mid(1)); anchor && preview) {
                bool ok = false;
                const int anchorPage = anchor->Prop("page").trimmed().toInt(&ok);
                const int anchorTop = anchor->Prop("top").trimmed().toInt();
                // The anchor's page is taken as zero-based and passed on plus one. A page value
                // that does not parse falls back to the first page.
                preview->GoToPosition((ok ? anchorPage : 0) + 1, anchorTop);
            }
        } else if (!url.isEmpty()) {
            ShellOpen(reportLibrary(report), url);
        }
        bool modified = false;
        if (report)
            report->HandlePreviewClick(view, button, shift, modified);
        if (modified) {
            // The cached page is the one written back (and freed with the cache).
            ReplacePage(index, page);
            if (preview)
                preview->Refresh();
        }
        return true;
    }
    return false;
}

// ---------------------------------------------------------------- printing

bool TfrxPreviewPages::Print()
{
    TfrxReport *report = Report();
    if (!report)
        return false;
    XmlReportLibrary &library = *report->Library();
    TfrxPrintOptions *options = report->PrintOptions();
    // A dot-matrix report goes through its export filter instead of the canvas path below, with
    // the print dialog setting passed on as the filter's dialog setting.
    if (TfrxCustomExportFilter *dotMatrix = library.DotMatrixFilter; report->DotMatrixReport && dotMatrix) {
        report->SelectConfiguredPrinter();
        dotMatrix->ShowDialog = options->ShowDialog;
        return Export(dotMatrix);
    }

    PrintChoice choice;
    choice.Copies = options->Copies;
    choice.Collate = options->Collate;
    // Empty page numbers mean every page.
    choice.PageRange = options->PageNumbers.isEmpty() ? PrintChoice::All : PrintChoice::Pages;
    choice.PageNumbers = options->PageNumbers;
    choice.PrintPages = options->PrintPages;
    choice.Reverse = options->Reverse;
    report->SelectConfiguredPrinter();
    if (options->ShowDialog) {
        if (ReportWindows *w = library.Windows; w && !w->ShowPrintDialog(*report, choice))
            return false;
        // After the dialog, the chosen range replaces the stored numbers. "All" clears the list,
        // and "current page" becomes the number of the page shown in the preview.
        if (choice.PageRange == PrintChoice::All)
            choice.PageNumbers.clear();
        else if (choice.PageRange == PrintChoice::CurrentPage)
            choice.PageNumbers = QString::number(ShownPageNumber);
    }
    // A list that is no list fails here, before anything is printed or
    // announced.
    const PageList list(choice.PageNumbers, PageCount());
    if (noPageChosen(list, choice.PageNumbers, PageCount(), choice.PrintPages))
        return false;

    if (report->OnPrintReport)
        report->OnPrintReport(report);
    if (report->Preview)
        report->Preview->Lock();

    TfrxCustomPrinter *printer = library.Printers().CurrentPrinter();
    // At least one copy is printed, even if the options hold zero or a negative count.
    const int copies = std::max(1, choice.Copies);
    bool started = false;
    TfrxDuplexMode lastDuplex = dmNone;
    bool stopped = false;

    // One page, copiesPerPage times; false when the report was terminated.
    auto printPage = [&](int index, int copiesPerPage, int &printed) {
        const int number = index + 1;
        // Pages outside the list or the chosen parity are skipped without an error, and skipping
        // does not stop the run.
        if (index >= PageCount() || !list.holds(number) || (choice.PrintPages == ppOdd && number % 2 == 0) ||
            (choice.PrintPages == ppEven && number % 2 == 1))
            return true;
        if (report->Terminated()) {
            printer->Abort();
            return false;
        }
        TfrxReportPage *page = GetPage(index);
        if (!page)
            return true;
        // The first page of the report takes Bin, and every other page takes BinOtherPages. The
        // page's duplex value is passed on plus one.
        printer->SetPaperForPrint(page->PaperSize(), page->Orientation(), page->PaperWidth(), page->PaperHeight(),
                                  index == 0 ? page->Bin : page->BinOtherPages, page->Duplex + 1);
        // The paper is set before BeginDoc and BeginPage, because the backend job opens on the
        // first BeginPage and takes the device mode it holds then.
        if (!started)
            printer->BeginDoc();
        for (int copy = 0; copy < copiesPerPage; ++copy) {
            printer->BeginPage();
            // Scale is printer dots per 96 units. The offset removes the unprintable margin, in
            // millimetres turned into dots. Example: at 600 dpi the scale is 6.25, and a 5 mm
            // margin shifts by -5*600/25.4, about -118 dots.
            DrawPage(index, printer->Canvas().Surface(), printer->DPIX / 96.0, printer->DPIY / 96.0,
                     -printer->LeftMargin * printer->DPIX / 25.4, -printer->TopMargin * printer->DPIY / 25.4);
            report->ReportProgress(kPrinting, number);
            printer->EndPage();
            processMessages(report);
        }
        started = true;
        ++printed;
        lastDuplex = page->Duplex;
        // The cache is emptied after every printed page, so a long job does not keep all its pages
        // in memory.
        ClearCache();
        return true;
    };
    // Counts the pages printed in this pass. Reverse walks from the last index to the first.
    // Example: three pages give the order 2, 1, 0.
    auto printSet = [&](int copiesPerPage, int &printed) {
        printed = 0;
        const int count = PageCount();
        for (int k = 0; k < count; ++k)
            if (!printPage(choice.Reverse ? count - 1 - k : k, copiesPerPage, printed))
                return false;
        return true;
    };

    auto run = [&] {
        report->SetTerminated(false);
        report->StartProgress(kPrinting);
        printer->Title =
            report->ReportOptions()->Name.isEmpty() ? report->FileName() : report->ReportOptions()->Name;
        int printed = 0;
        // Collated copies print every page once per set: with 3 pages and 2 copies, 1 2 3 1 2 3.
        // Uncollated copies print each page the set number of times in one pass: 1 1 2 2 3 3.
        if (choice.Collate) {
            for (int set = 0; set < copies && !stopped; ++set) {
                stopped = !printSet(1, printed);
                // The next set starts on a sheet of its own.
                if (!stopped && printed % 2 == 1 && (lastDuplex == dmVertical || lastDuplex == dmHorizontal)) {
                    printer->BeginPage();
                    printer->EndPage();
                }
                if (report->Terminated())
                    break;
            }
        } else {
            stopped = !printSet(copies, printed);
        }
        // EndDoc is only called when at least one page reached the printer.
        if (started)
            printer->EndDoc();
        report->StopProgress(kPrinting);
    };

    auto after = [&] {
        if (report->OnAfterPrintReport)
            report->OnAfterPrintReport(report);
    };
    // The after-print event fires whether the run ends normally or by an exception. The exception
    // is still passed on to the caller.
    try {
        run();
    } catch (...) {
        // A job left open would hold the printer: it is dropped.
        if (started)
            printer->Abort();
        report->StopProgress(kPrinting);
        after();
        throw;
    }
    after();
    return true;
}

// ---------------------------------------------------------------- export

bool TfrxPreviewPages::Export(TfrxCustomExportFilter *filter)
{
    if (!filter)
        return false;
    TfrxReport *report = Report();
    filter->Report = report;
    // A dialog closed with any result other than 1 cancels the export before anything is started.
    if (filter->ShowDialog && filter->ShowModal() != 1)
        return false;
    ReportPreview *preview = report ? report->Preview : nullptr;
    if (filter->CurPage)
        filter->PageNumbers = preview ? QString::number(ShownPageNumber) : QStringLiteral("1");
    bool result = true;
    if (report)
        report->SetTerminated(false);
    // The page list is checked only after the dialog, because the dialog may change the filter's
    // page numbers.
    const PageList list(filter->PageNumbers, PageCount());
    if (noPageChosen(list, filter->PageNumbers, PageCount(), ppAll))
        return false;
    const XmlReportLibrary *library = reportLibrary(report);
    const bool dotMatrix = library && filter == library->DotMatrixFilter;
    // The print events fire only when the filter is the library's dot-matrix filter, because there
    // the export is the print job.
    if (dotMatrix && report && report->OnPrintReport)
        report->OnPrintReport(report);

    const bool progress = filter->ShowProgress && report;
    auto exportPage = [&](int index) {
        if (index >= PageCount() || !list.holds(index + 1))
            return;
        TfrxReportPage *page = GetPage(index);
        if (!page)
            return;
        if (progress)
            report->ReportProgress(kExporting, index + 1);
        filter->StartPage(page, index);
        try {
            // The page is moved by its margins so that the absolute positions the filter reads
            // include them. Mirrored odd pages are moved by their right margin.
            page->SetLeft(leftMarginOf(*page, index) * fr01cm);
            page->SetTop(page->TopMargin * fr01cm);
            {
                // A temporary picture view carries the page colour, frame and back picture. It is
                // stretched over the area inside the margins and exported before any object, so it
                // lies beneath them.
                TfrxPictureView background;
                background.SetName(QStringLiteral("_pagebackground"));
                background.Color = page->Color();
                background.SetFrame(page->Frame());
                background.SetPicture(page->BackPicture());
                background.Stretched = true;
                background.KeepAspectRatio = false;
                background.SetBounds(page->Left(), page->Top(),
                                     page->Width() - (page->LeftMargin + page->RightMargin) * fr01cm,
                                     page->Height() - (page->TopMargin + page->BottomMargin) * fr01cm);
                filter->ExportObject(&background);
            }
            const int pageCount = PageCount();
            for (TfrxComponent *object : page->AllObjects()) {
                if (auto *memo = dynamic_cast<TfrxCustomMemoView *>(object)) {
                    // An active highlight's font is written into the memo itself, so the filter
                    // sees the font the preview shows.
                    if (memo->Highlight()->Active)
                        memo->SetFont(memo->Highlight()->Font());
                    memo->TotalPages = pageCount;
                    if (memo->AllowExpressions) {
                        QString text = memo->Text();
                        const qsizetype at = text.indexOf(QStringLiteral("[TOTALPAGES#]"), 0, Qt::CaseInsensitive);
                        if (at >= 0) {
                            // Only the first "[TOTALPAGES#]" found, in any letter case, is
                            // replaced by the page count. 13 is the length of that tag.
                            text.replace(at, 13, QString::number(pageCount));
                            memo->SetText(text);
                        }
                    }
                    if (memo->AutoWidth) {
                        // Drawing sizes the memo to its text.
                        QImage scratch(1, 1, QImage::Format_RGB32);
                        gdi::PainterCanvas canvas(scratch, gdi::PainterCanvas::metricsOf(scratch));
                        memo->Draw(canvas, 1, 1, 0, 0);
                    }
                }
                filter->ExportObject(object);
            }
        } catch (...) {
            // FinishPage still runs when an object fails, so the filter's page stays balanced
            // before the exception goes on.
            filter->FinishPage(page, index);
            throw;
        }
        filter->FinishPage(page, index);
        // With a preview the page stays cached for display, so its position is reset to 0,0.
        // Without one the cache is cleared to free the page.
        if (preview) {
            page->SetLeft(0);
            page->SetTop(0);
        } else {
            ClearCache();
        }
    };

    try {
        // A filter that could not start has nothing to finish: the export failed.
        if (!filter->Start()) {
            result = false;
        } else {
            // Runs on both the normal and the failing path, so the preview is unlocked from its
            // busy state, progress stops and the filter's Finish is called once.
            auto finish = [&] {
                if (preview) {
                    preview->HideBusyMessage();
                    preview->Refresh();
                }
                if (progress)
                    report->StopProgress(kExporting);
                filter->Finish();
            };
            try {
                if (preview) {
                    preview->Refresh();
                    preview->Lock();
                }
                if (progress)
                    report->StartProgress(kExporting);
                // The terminate flag is checked before each page, and messages are handled after
                // each page, so a stop request made between pages ends the loop.
                for (int index = 0; index < PageCount() && !(report && report->Terminated()); ++index) {
                    exportPage(index);
                    processMessages(report);
                }
            } catch (...) {
                finish();
                throw;
            }
            finish();
        }
    } catch (const std::exception &e) {
        result = false;
        if (report) {
            // The error text is added to the report's errors. All collected errors are then shown
            // together under the "clErrors" heading, one per line, unless the engine is in silent
            // mode.
            report->AddError(errorText(e));
            ReportError(library, report->EngineOptions()->NewSilentMode,
                        LibraryText(library, QStringLiteral("clErrors")) + QStringLiteral("\r\n") +
                            report->Errors().join(QStringLiteral("\r\n")));
        }
    }
    if (dotMatrix && report && report->OnAfterPrintReport)
        report->OnAfterPrintReport(report);
    return result;
}

} // namespace xmlreports

/*
 * Adapts report progress and printing to the platform. DialogReportWindows runs work inside the
 * library's progress dialog and passes line, close and visibility calls to whichever window is
 * current. PlatformPrintJob drives a PrinterJob on a printer backend and sets the report's
 * Terminated flag when a document or page cannot start. The progress calls do nothing outside
 * RunProgress, and Canvas can be asked for whether or not a job has started.
 */
#include "reports/output/ReportAdapters.h"

#include "platform/gdi/RecordingCanvas.h"
#include "reports/model/ReportPrinter.h"

namespace reports {

bool DialogReportWindows::RunProgress(const QString &caption, const QString &line, const std::function<void()> &work)
{
    // The current window is saved and restored around the dialog, so after a nested progress run
    // the outer window again receives SetProgressLine calls.
    ProgressWindow *outer = window_;
    const int result = reportDialogs(report_.Library()).ShowForReport(report_, caption, line, [&](ProgressWindow &window) {
        window_ = &window;
        if (work)
            work();
    });
    window_ = outer;
    // Returns false when the dialog ends with result 2 or when the work has set the report's
    // Terminated flag.
    return result != 2 && !report_.Terminated;
}

void DialogReportWindows::SetProgressLine(const QString &line)
{
    if (!window_)
        return;
    window_->SetMessage(line);
    // Events are processed after each line, so the dialog gets to update during the work.
    window_->ProcessEvents();
}

void DialogReportWindows::CloseProgress(int modalResult)
{
    if (window_)
        window_->SetModalResult(modalResult);
}

void DialogReportWindows::SetProgressVisible(bool visible)
{
    if (window_)
        window_->SetVisible(visible);
}

PlatformPrintJob::PlatformPrintJob(TfrReport &report, platform::PrinterBackend &backend)
    : report_(report), backend_(backend), job_(backend)
{
}

PlatformPrintJob::~PlatformPrintJob() = default;

void PlatformPrintJob::BeginDoc(const QString &title)
{
    // The virtual printer's paper reaches no device by itself: the job's
    // sheets (a PDF file the platform prints into, or the platform's printer)
    // take it, or they keep the platform's own paper and orientation.
    const Printer &printer = ReportPrinter(report_.Library());
    if (printer.IsVirtual()) {
        using F = platform::DeviceMode;
        platform::DeviceMode sheet;
        sheet.fields = F::Orientation | F::PaperSize | F::PaperLength | F::PaperWidth;
        // The report printer's orientation 1 becomes sheet orientation 2, and any other value
        // becomes 1. In landscape the width and length swap: a 2100 × 2970 paper is sent as width
        // 2970 and length 2100.
        const bool landscape = printer.Orientation == 1;
        sheet.orientation = landscape ? 2 : 1;
        sheet.paperSize = printer.PaperSize;
        sheet.paperWidth = landscape ? printer.PaperHeight : printer.PaperWidth;
        sheet.paperLength = landscape ? printer.PaperWidth : printer.PaperHeight;
        backend_.setDeviceMode(sheet);
    }
    if (!job_.BeginDoc(title))
        report_.Terminated = true;
}

void PlatformPrintJob::NewPage()
{
    if (!job_.NewPage())
        report_.Terminated = true;
}

std::optional<QPoint> PlatformPrintJob::SheetOffset() const
{
    const platform::PrinterCaps caps = backend_.caps();
    // A backend without positive resolutions gives no offset at all.
    if (caps.logPixelsX <= 0 || caps.logPixelsY <= 0)
        return std::nullopt;
    return QPoint(caps.physicalOffsetX, caps.physicalOffsetY);
}

platform::gdi::Canvas &PlatformPrintJob::Canvas()
{
    if (platform::gdi::Canvas *canvas = job_.Canvas())
        return *canvas;
    // Without a started job, drawing goes to a recording canvas that is created once and kept, so
    // callers always get a canvas and nothing reaches the printer.
    if (!nowhere_)
        nowhere_ = std::make_unique<platform::gdi::RecordingCanvas>();
    return *nowhere_;
}

} // namespace reports

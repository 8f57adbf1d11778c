/*
 * Adapts a QPrinter to the backend's device-mode calls. When printing to a queue rather than a
 * chosen file, it paints into a temporary PDF that is then sent through the CUPS jobs. printer_
 * holds the selected printer's settings. beginDoc either hands out printer_ itself or creates
 * job_, recording each sheet's layout in sheets_ as newPage and setDeviceMode change paper
 * mid-document. Calls must follow the order beginDoc, painting with newPage, ending the painter,
 * then endDoc, which plans and sends the jobs and lets dropPrinterJob delete the temporary file.
 */
#include "platform/ui/QtPrinterBackend.h"

#include "platform/UserAnswers.h"
#include "platform/ui/CupsJobs.h"

#include <QDir>
#include <QFile>
#include <QPageSetupDialog>
#include <QPageSize>
#include <QPrinterInfo>
#include <QTemporaryFile>

namespace platform {

namespace {

// This is the paper code for a size given only by width and length, in tenths of a millimetre.
constexpr int kUserSize = 256;

QPageSize pageSizeOf(const DeviceMode &mode) { return pageSizeOfPaper({mode.paperSize, mode.paperWidth, mode.paperLength}); }

} // namespace

QPageSize pageSizeOfPaper(const Paper &paper)
{
    // For a known code the order of preference is Qt's page, then the table's size, then the given
    // width and length, then A4.
    if (paper.code != kUserSize) {
        const QPageSize::PageSizeId id = QPageSize::id(paper.code);
        const PaperSizeRow *row = findPaperSize(paper.code);
        // Qt's page of that code where its size is the table's (some codes
        // differ by a millimetre); else the table's size as it stands.
        if (id != QPageSize::Custom) {
            const QPageSize qt(id);
            const QSizeF mm = qt.size(QPageSize::Millimeter);
            // Sizes are compared in tenths of a millimetre within kPaperSizeTolerance. With no
            // table row, Qt's page is taken as it is.
            if (qt.isValid() && (!row || (std::abs(qRound(mm.width() * 10) - row->width) <= kPaperSizeTolerance &&
                                          std::abs(qRound(mm.height() * 10) - row->height) <= kPaperSizeTolerance)))
                return qt;
        }
        // ExactMatch keeps Qt from snapping the table's size to a nearby standard page.
        if (row)
            return QPageSize(QSizeF(row->width / 10.0, row->height / 10.0), QPageSize::Millimeter, QString(),
                             QPageSize::ExactMatch);
    }
    // A user size, or a code unknown to both Qt and the table, uses width and length when both are
    // positive.
    if (paper.width > 0 && paper.length > 0)
        return QPageSize(QSizeF(paper.width / 10.0, paper.length / 10.0), QPageSize::Millimeter);
    return QPageSize(QPageSize::A4);
}

// Duplex codes are 2 for long edge, 3 for short edge, and one-sided for anything else. duplexOf
// maps back, with 1 for one-sided.
QPrinter::DuplexMode duplexModeOf(int duplex)
{
    return duplex == 2 ? QPrinter::DuplexLongSide : duplex == 3 ? QPrinter::DuplexShortSide : QPrinter::DuplexNone;
}

int duplexOf(QPrinter::DuplexMode mode)
{
    return mode == QPrinter::DuplexLongSide ? 2 : mode == QPrinter::DuplexShortSide ? 3 : 1;
}

Paper paperOfPageSize(const QPageSize &size)
{
    const QSizeF mm = size.size(QPageSize::Millimeter);
    // Start as a user size. A4 at 210×297 mm gives width 2100 and length 2970.
    Paper paper{kUserSize, qRound(mm.width() * 10), qRound(mm.height() * 10)};
    // Qt's own code when the table has it for this size, else the table's
    // paper of the size.
    const PaperSizeRow *row = findPaperSize(size.windowsId());
    // Qt's code is kept only if its table row has about the same size. Otherwise paperCodeOfSize
    // derives the code from width and length.
    if (row && row->code != kUserSize && std::abs(row->width - paper.width) <= kPaperSizeTolerance &&
        std::abs(row->height - paper.length) <= kPaperSizeTolerance)
        paper.code = row->code;
    else
        paper.code = paperCodeOfSize(paper.width, paper.length);
    return paper;
}

// Selects the default printer, or the first listed one if the default is missing. With no printers
// index_ stays -1.
QtPrinterBackend::QtPrinterBackend() : printer_(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    names_ = QPrinterInfo::availablePrinterNames();
    index_ = static_cast<int>(names_.indexOf(QPrinterInfo::defaultPrinterName()));
    if (index_ < 0 && !names_.isEmpty())
        index_ = 0;
    if (index_ >= 0)
        printer_->setPrinterName(names_[index_]);
}

QtPrinterBackend::~QtPrinterBackend()
{
    dropPrinterJob();
}

void QtPrinterBackend::setPrinterIndex(int index)
{
    // Out-of-range indexes are ignored. Once the printer is renamed, applyOutput reasserts the
    // output file or native output.
    if (index < 0 || index >= names_.size())
        return;
    index_ = index;
    printer_->setPrinterName(names_[index]);
    applyOutput();
}

QString QtPrinterBackend::defaultPrinterName() const
{
    return QPrinterInfo::defaultPrinterName();
}

QString QtPrinterBackend::deviceName() const
{
    return index_ >= 0 ? names_[index_] : QString();
}

bool QtPrinterBackend::printing() const
{
    // While a job is open its state decides. Active means a painter has begun and not yet ended.
    return (job_ ? job_->printerState() : printer_->printerState()) == QPrinter::Active;
}

std::optional<DeviceMode> QtPrinterBackend::deviceMode()
{
    if (index_ < 0 || !printer_->isValid())
        return std::nullopt;
    DeviceMode mode;
    mode.fields = DeviceMode::Orientation | DeviceMode::PaperSize | DeviceMode::Copies | DeviceMode::DefaultSource;
    const QPageLayout layout = printer_->pageLayout();
    const Paper paper = paperOfPageSize(layout.pageSize());
    mode.paperSize = paper.code;
    mode.paperWidth = paper.width;
    mode.paperLength = paper.length;
    // Orientation 1 is portrait and 2 is landscape, the same coding setDeviceMode reads.
    mode.orientation = layout.orientation() == QPageLayout::Portrait ? 1 : 2;
    mode.copies = printer_->copyCount();
    mode.duplex = duplexOf(printer_->duplex());
    return mode;
}

void QtPrinterBackend::setDeviceMode(const DeviceMode &mode)
{
    // Either flag rebuilds the page size from the paper code, width and length together.
    if (mode.fields & (DeviceMode::PaperSize | DeviceMode::PaperLength))
        printer_->setPageSize(pageSizeOf(mode));
    if (mode.fields & DeviceMode::Orientation)
        printer_->setPageOrientation(mode.orientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
    if (mode.fields & DeviceMode::Copies)
        printer_->setCopyCount(std::max(1, mode.copies));
    if (mode.fields & DeviceMode::Duplex)
        printer_->setDuplex(duplexModeOf(mode.duplex));
    // The job's next sheet takes the paper (and the printer's margins for it).
    if (job_ && printing())
        job_->setPageLayout(printer_->pageLayout());
}

void QtPrinterBackend::resetDeviceMode()
{
    const QString name = deviceName();
    // A fresh QPrinter drops every setting. Only the printer and its default page size are
    // restored.
    printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    if (!name.isEmpty()) {
        printer_->setPrinterName(name);
        const QPrinterInfo info(*printer_);
        printer_->setPageSize(info.defaultPageSize());
    }
    applyOutput();
}

bool QtPrinterBackend::setOutputFile(const QString &pdfFile)
{
    outputFile_ = pdfFile;
    applyOutput();
    return true;
}

void QtPrinterBackend::applyOutput()
{
    // An empty output file means printing goes to the selected printer again.
    if (outputFile_.isEmpty()) {
        printer_->setOutputFileName(QString());
        printer_->setOutputFormat(QPrinter::NativeFormat);
        if (index_ >= 0)
            printer_->setPrinterName(names_[index_]);
    } else {
        printer_->setOutputFormat(QPrinter::PdfFormat);
        printer_->setOutputFileName(outputFile_);
    }
}

QPaintDevice *QtPrinterBackend::beginDoc(const QString &title)
{
    if (printing())
        return nullptr;
    // A job begun before and never handed over is dropped.
    dropPrinterJob();
    // With an output file, painting goes straight to printer_ and no job_ exists.
    if (!outputFile_.isEmpty()) {
        printer_->setDocName(title);
        docBegun_ = true;
        return printer_.get();
    }
    if (index_ < 0 || !printer_->isValid())
        return nullptr;
    // The temporary file only reserves a unique name. With auto-remove off, the file outlives this
    // object until dropPrinterJob deletes it.
    QTemporaryFile file(QDir::temp().filePath(QStringLiteral("tolvane-print-XXXXXX.pdf")));
    file.setAutoRemove(false);
    if (!file.open())
        return nullptr;
    jobFile_ = file.fileName();
    file.close();
    job_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    job_->setOutputFormat(QPrinter::PdfFormat);
    job_->setOutputFileName(jobFile_);
    // The sheets are the printer's: its resolution, its page and margins.
    job_->setResolution(printer_->resolution());
    job_->setFullPage(printer_->fullPage());
    job_->setPageLayout(printer_->pageLayout());
    job_->setDocName(title);
    // sheets_[k] holds page k+1's layout, matching planCupsJobs' page numbering.
    sheets_ = {job_->pageLayout()};
    docBegun_ = true;
    return job_.get();
}

bool QtPrinterBackend::newPage()
{
    if (!printing())
        return false;
    if (!job_)
        return printer_->newPage();
    // The layout read after the page break is that of the new sheet.
    if (!job_->newPage())
        return false;
    sheets_.push_back(job_->pageLayout());
    return true;
}

void QtPrinterBackend::abortDoc()
{
    if (printing())
        (job_ ? job_ : printer_)->abort();
}

bool QtPrinterBackend::endDoc()
{
    // The job is handed over when the painter on the printer ends: one still
    // painting has not ended.
    if (!docBegun_ || printing())
        return false;
    // Clearing the flag first makes a second endDoc return false.
    docBegun_ = false;
    if (!job_)
        return printer_->printerState() == QPrinter::Idle;
    bool sent = false;
    // Only a finished PDF is sent; an aborted one is just dropped. Two A4 portrait sheets, then
    // one landscape sheet with 2 collated copies, go as four jobs.
    if (job_->printerState() == QPrinter::Idle) {
        std::vector<CupsSheet> sheets;
        sheets.reserve(sheets_.size());
        for (const QPageLayout &layout : sheets_)
            sheets.push_back({layout.pageSize().key(), layout.orientation() == QPageLayout::Landscape});
        const std::vector<CupsJob> jobs =
            planCupsJobs(sheets, printer_->copyCount(), printer_->collateCopies());
        // Copies, collation and duplex come from printer_'s settings, and the queue is the
        // selected printer.
        sent = sendCupsJobs(deviceName(), jobFile_, job_->docName(), jobs, duplexOf(printer_->duplex()));
    }
    // The temporary file is removed whether the jobs went or not.
    dropPrinterJob();
    return sent;
}

void QtPrinterBackend::dropPrinterJob()
{
    // Printing to an output file leaves nothing to clean up.
    if (!job_)
        return;
    job_.reset();
    QFile::remove(jobFile_);
    jobFile_.clear();
    sheets_.clear();
}

bool QtPrinterBackend::canMakeCopies() const
{
    return printer_->supportsMultipleCopies();
}

void QtPrinterBackend::setCopies(int copies)
{
    printer_->setCopyCount(std::max(1, copies));
}

PrinterCaps QtPrinterBackend::caps() const
{
    PrinterCaps c;
    // Offsets are the printable area's distance from the paper edge in device pixels. Paper at 0,0
    // and page at 100,120 give 100 and 120.
    const QRect paper = printer_->paperRect(QPrinter::DevicePixel).toRect();
    const QRect page = printer_->pageRect(QPrinter::DevicePixel).toRect();
    c.physicalWidth = paper.width();
    c.physicalHeight = paper.height();
    c.physicalOffsetX = page.left() - paper.left();
    c.physicalOffsetY = page.top() - paper.top();
    c.logPixelsX = printer_->logicalDpiX();
    c.logPixelsY = printer_->logicalDpiY();
    c.pageWidth = page.width();
    c.pageHeight = page.height();
    return c;
}

std::vector<PrinterChoiceItem> QtPrinterBackend::paperSizes() const
{
    std::vector<PrinterChoiceItem> out;
    const QPrinterInfo info(*printer_);
    for (const QPageSize &size : info.supportedPageSizes()) {
        const int code = size.windowsId();
        // Sizes with no positive code, or with the user-size code, are left out of the list.
        if (code > 0 && code != kUserSize)
            out.push_back({code, size.name()});
    }
    return out;
}

bool QtPrinterBackend::editDeviceMode(DeviceMode &mode)
{
    // A throwaway printer is edited so printer_ stays untouched. mode changes only if the dialog
    // is accepted.
    QPrinter copy(QPrinter::HighResolution);
    copy.setPrinterName(deviceName());
    copy.setPageSize(pageSizeOf(mode));
    copy.setPageOrientation(mode.orientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
    QPageSetupDialog dialog(&copy);
    if (answers().runModal(dialog) != mrOk)
        return false;
    const QPageLayout layout = copy.pageLayout();
    const Paper paper = paperOfPageSize(layout.pageSize());
    mode.paperSize = paper.code;
    mode.paperWidth = paper.width;
    mode.paperLength = paper.length;
    mode.orientation = layout.orientation() == QPageLayout::Portrait ? 1 : 2;
    mode.fields |= DeviceMode::PaperSize | DeviceMode::Orientation;
    // Custom sizes also flag width and length so that setDeviceMode rebuilds them.
    if (mode.paperSize == kUserSize)
        mode.fields |= DeviceMode::PaperLength | DeviceMode::PaperWidth;
    return true;
}

} // namespace platform

#pragma once
// The platform's printers over Qt Print Support: the printers the print
// system (CUPS) offers, their paper sizes by their paper codes, device
// metrics from the printer's paint device, and Qt's page set-up dialog as the
// driver's settings dialog (shown through the user-answers service); print
// jobs on the printer or into a PDF file. The program installs it at start.
//
// A job on a printer is painted into a PDF file of its own, each sheet on the
// paper and orientation set when it began, and handed to the print system at
// its end (endDoc) as one print job per run of sheets of one paper
// (CupsJobs.h): the print system gives all sheets of one job the same paper.

#include "platform/Printing.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>

#include <memory>
#include <vector>

namespace platform {

// A paper: its code, and its portrait width and length in tenths of a
// millimetre.
struct Paper {
    int code = 9;
    int width = 0;
    int length = 0;
};
// The paper as Qt's page size (a user size or an unknown code by its width
// and length; A4 without them), and back: a page size Qt knows no code for
// takes the code of the standard paper of its size, else the user size.
QPageSize pageSizeOfPaper(const Paper &paper);
Paper paperOfPageSize(const QPageSize &size);
// The settings' duplex code (1 one-sided, 2 turned on the long edge, 3 on
// the short edge) as Qt's duplex mode, and back (the printer's own choice
// counts as one-sided). A PDF file has no duplex: it takes none.
QPrinter::DuplexMode duplexModeOf(int duplex);
int duplexOf(QPrinter::DuplexMode mode);

class QtPrinterBackend : public PrinterBackend {
public:
    QtPrinterBackend();
    ~QtPrinterBackend() override;

    QStringList printers() const override { return names_; }
    QString defaultPrinterName() const override;
    int printerIndex() const override { return index_; }
    void setPrinterIndex(int index) override;
    QString deviceName() const override;
    QString driverName() const override { return QStringLiteral("CUPS"); }
    QString portName() const override { return deviceName(); }
    bool printing() const override;
    std::optional<DeviceMode> deviceMode() override;
    void setDeviceMode(const DeviceMode &mode) override;
    void resetDeviceMode() override;
    PrinterCaps caps() const override;
    std::vector<PrinterChoiceItem> paperSizes() const override;
    bool editDeviceMode(DeviceMode &mode) override;
    QPaintDevice *beginDoc(const QString &title) override;
    bool newPage() override;
    void abortDoc() override;
    bool endDoc() override;
    bool canMakeCopies() const override;
    void setCopies(int copies) override;

    // Print jobs go to this PDF file instead of the printer (empty: the
    // printer again): Qt writes PDF for any file, so a ".prn" file holds PDF.
    bool setOutputFile(const QString &pdfFile) override;

    // The printer's settings and metrics (a job on a printer is painted on a
    // device of its own).
    QPrinter &device() { return *printer_; }

private:
    void applyOutput();
    // The job on the printer dropped with its file.
    void dropPrinterJob();

    QString outputFile_;
    bool docBegun_ = false; // a job was begun and not yet handed over
    QStringList names_;
    int index_ = -1;
    std::unique_ptr<QPrinter> printer_;
    // A job on the printer: painted into a PDF file with the printer's
    // resolution and page layouts, one layout a sheet, in order.
    std::unique_ptr<QPrinter> job_;
    QString jobFile_;
    std::vector<QPageLayout> sheets_;
};

} // namespace platform

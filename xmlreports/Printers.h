#pragma once
// The report library's printers: the list of the print system's printers
// (TfrxPrinters; a report library keeps one), one printer object per entry with its own device
// settings, papers and bins, talking to the platform's printer backend, and a
// virtual printer that stands in when the system has no printer at all, so
// pages still get a paper and margins. The library keeps its own paper table
// (the Windows paper codes 1-47 and 50-68 with their sizes) apart from the
// banded engine's.
//
// Sizes and margins are in millimetres, paper table sizes in tenths of a
// millimetre. Both report libraries select their printer in the backend
// before they talk to it, so each keeps its own choice.

#include "platform/Printing.h"
#include "platform/classlib/Canvas.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace platform::gdi {
class PainterCanvas;
}

namespace xmlreports {

class TfrxResources;

enum TPrinterOrientation { poPortrait, poLandscape };
inline constexpr const char *kPrinterOrientationNames[] = {"poPortrait", "poLandscape"};
inline constexpr platform::classlib::TypeInfo tiPrinterOrientation{"TPrinterOrientation",
                                                                   platform::classlib::Kind::Enum,
                                                                   kPrinterOrientationNames};

inline constexpr int kCustomPaper = 256; // a paper of the size given
inline constexpr int kAutoBin = 7;       // the printer picks the bin
inline constexpr int kA4Paper = 9;

// One row of the paper table: the paper code, its name and its portrait
// size in tenths of a millimetre.
struct TfrxPaperInfo {
    int Typ;
    const char16_t *Name;
    int X;
    int Y;
};
// The 66 papers of the table, in code order.
const std::array<TfrxPaperInfo, 66> &PaperTable();
// The size of a paper of the table in millimetres; false for a code the
// table lacks (the custom size among them).
bool PaperDimensions(int paper, double &width, double &height);

// A paper or bin of a printer's lists.
struct TfrxPrinterChoice {
    QString Name;
    int Id = 0;
};

class TfrxCustomPrinter;
class SheetCanvas;

// Whether drawing on the canvas prints: a printer's sheets and information
// context are marked so (only printable objects go there, and text takes
// the device's resolution).
bool IsPrinterCanvas(const platform::gdi::Canvas &canvas);
// Marks a canvas as a printer's while the mark lives.
class PrinterCanvasMark {
public:
    explicit PrinterCanvasMark(const platform::gdi::Canvas &canvas);
    ~PrinterCanvasMark();
    PrinterCanvasMark(const PrinterCanvasMark &) = delete;
    PrinterCanvasMark &operator=(const PrinterCanvasMark &) = delete;

private:
    const platform::gdi::Canvas *canvas_;
};

// The canvas a printer's pages are drawn on: the sheet of the open document
// (from its first BeginPage to EndDoc); otherwise an information context at
// the printer's resolution, which measures text and draws nowhere. The
// graphics layer sizes fonts at the canvas's resolution, so text keeps its
// size in points on any printer.
class TfrxPrinterCanvas : public platform::classlib::TCanvas {
public:
    explicit TfrxPrinterCanvas(TfrxCustomPrinter &printer);
    ~TfrxPrinterCanvas() override;

    TfrxCustomPrinter &Printer() const { return printer_; }
    // Draws on the device from now on (the device's own resolution).
    void Open(QPaintDevice &device);
    // The device went on to its next sheet: drawing goes on a canvas of that
    // sheet (its size, which a page of another paper or orientation changes,
    // and the state of a fresh device context).
    void NextSheet();
    // Ends the drawing: on a printer, that hands the job's pages over.
    void Close();
    bool IsOpen() const { return painter_ != nullptr; }
    // The graphics layer's canvas the pages are drawn on now.
    platform::gdi::Canvas &Surface() { return *target(); }

protected:
    platform::gdi::Canvas *target() override;

private:
    TfrxCustomPrinter &printer_;
    std::unique_ptr<SheetCanvas> painter_;
    std::unique_ptr<PrinterCanvasMark> painterMark_;
    QImage infoPixels_{1, 1, QImage::Format_RGB32};
    std::unique_ptr<platform::gdi::PainterCanvas> info_;
    std::unique_ptr<PrinterCanvasMark> infoMark_;
};

class TfrxCustomPrinter {
public:
    // The texts name the default bin and the custom paper (their keys
    // without any).
    TfrxCustomPrinter(const QString &name, const QString &port, const TfrxResources *texts = nullptr);
    virtual ~TfrxCustomPrinter();
    TfrxCustomPrinter(const TfrxCustomPrinter &) = delete;
    TfrxCustomPrinter &operator=(const TfrxCustomPrinter &) = delete;

    // Reads the device once; a printer that could not be read is read
    // again by the next call.
    virtual void Init() = 0;
    virtual void Abort() = 0;
    virtual void BeginDoc() = 0;
    virtual void BeginPage() = 0;
    virtual void BeginRawDocument() = 0;
    virtual void EndDoc() = 0;
    virtual void EndPage() = 0;
    virtual void EndRawDocument() = 0;
    virtual void WriteRaw(const QByteArray &bytes) = 0;
    // The paper pages are laid out and shown on.
    virtual void SetPaperForView(int paper, TPrinterOrientation orientation, double width, double height) = 0;
    // The settings of the next printed page (duplex 1 leaves the printer's,
    // 2 long edge, 3 short edge, 4 one-sided).
    virtual void SetPaperForPrint(int paper, TPrinterOrientation orientation, double width, double height, int bin,
                                  int duplex) = 0;
    virtual void ShowPropertiesDialog() = 0;

    // Where the paper code stands in the papers list, -1 when absent.
    int PaperIndex(int paper) const;
    // The code of the paper of that name (letter case ignored); the first
    // entry's (the custom size) when no paper has it.
    int PaperNameToNumber(const QString &name) const;

    const QString &Name() const { return name_; }
    const QString &Port() const { return port_; }
    TfrxPrinterCanvas &Canvas() { return *canvas_; }
    bool Initialized() const { return initialized_; }
    bool Printing() const { return printing_; }

    // The papers (the custom size first) and bins (the automatic bin first).
    const std::vector<TfrxPrinterChoice> &Papers() const { return papers_; }
    const std::vector<TfrxPrinterChoice> &Bins() const { return bins_; }
    QStringList PaperNames() const;
    QStringList BinNames() const;

    // What the device had when the printer was read.
    bool DefOrientation = false; // landscape
    int DefPaper = 0;
    double DefPaperHeight = 0;
    double DefPaperWidth = 0;
    // Dots per inch.
    int DPIX = 0;
    int DPIY = 0;
    // The output file of the next job (empty: the printer); cleared when the
    // job ends.
    QString FileName;
    // The bin every page takes until the document ends (-1: the page's own).
    int ForcedBin = -1;
    int Paper = 0;
    double PaperHeight = 0;
    double PaperWidth = 0;
    // What the device cannot print on, from the sheet's edges.
    double LeftMargin = 0;
    double TopMargin = 0;
    double RightMargin = 0;
    double BottomMargin = 0;
    TPrinterOrientation Orientation = poPortrait;
    QString Title;

protected:
    // What every end of a document leaves: no file, no forced bin.
    void finishDoc();

    std::vector<TfrxPrinterChoice> papers_;
    std::vector<TfrxPrinterChoice> bins_;
    bool initialized_ = false;
    bool printing_ = false;

private:
    QString name_;
    QString port_;
    std::unique_ptr<TfrxPrinterCanvas> canvas_;
};

// A printer of the print system, through the platform's backend.
class TfrxPrinter : public TfrxCustomPrinter {
public:
    TfrxPrinter(platform::PrinterBackend &backend, const QString &name, const QString &port,
                const TfrxResources *texts = nullptr);

    void Init() override;
    void Abort() override;
    void BeginDoc() override;
    void BeginPage() override;
    // Raw spooler documents have no path on this platform: they send nothing.
    void BeginRawDocument() override {}
    void EndDoc() override;
    void EndPage() override;
    void EndRawDocument() override {}
    void WriteRaw(const QByteArray &) override {}
    void SetPaperForView(int paper, TPrinterOrientation orientation, double width, double height) override;
    void SetPaperForPrint(int paper, TPrinterOrientation orientation, double width, double height, int bin,
                          int duplex) override;
    void ShowPropertiesDialog() override;

    // The device settings read at Init (none before, or when the device
    // could not be read).
    const std::optional<platform::DeviceMode> &DeviceMode() const { return mode_; }

private:
    // The backend set to this printer; false when it lists it no more.
    bool select();
    // The settings to the device and the metrics read back.
    void applyMode();
    // "Printer selected is not valid" for a device without a resolution.
    void readMetrics();
    // The backend's job on this printer, into the file when one is named.
    void startJob();

    platform::PrinterBackend &backend_;
    std::optional<platform::DeviceMode> mode_;
    bool docOpen_ = false;   // the backend runs a job of this printer
    bool pageEnded_ = false; // a page of the job was ended: the next one starts a sheet
};

// Stands in when the system has no printer: 600 dpi, A4, margins of 5 mm;
// documents, pages and raw output print nothing.
class TfrxVirtualPrinter : public TfrxCustomPrinter {
public:
    using TfrxCustomPrinter::TfrxCustomPrinter;

    void Init() override;
    void Abort() override { finishDoc(); }
    void BeginDoc() override {}
    void BeginPage() override {}
    void BeginRawDocument() override {}
    void EndDoc() override { finishDoc(); }
    void EndPage() override {}
    void EndRawDocument() override {}
    void WriteRaw(const QByteArray &) override {}
    void SetPaperForView(int paper, TPrinterOrientation orientation, double width, double height) override;
    void SetPaperForPrint(int paper, TPrinterOrientation orientation, double width, double height, int bin,
                          int duplex) override;
    void ShowPropertiesDialog() override {}
};

// The printers of the system, or the virtual one alone.
class TfrxPrinters {
public:
    // The texts (a report library's) name the virtual printer, the default
    // bins and the custom papers; their keys without any.
    explicit TfrxPrinters(platform::PrinterBackend &backend = platform::printerBackend(),
                          const TfrxResources *texts = nullptr);
    ~TfrxPrinters();
    TfrxPrinters(const TfrxPrinters &) = delete;
    TfrxPrinters &operator=(const TfrxPrinters &) = delete;

    int Count() const { return static_cast<int>(printers_.size()); }
    TfrxCustomPrinter *Items(int index) const;
    // The first printer of that name (letter case ignored), -1 when none.
    int IndexOf(const QString &name) const;
    // Makes the printer current and reads its device; an index outside the
    // list changes nothing.
    void SetPrinterIndex(int index);
    int PrinterIndex() const { return index_; }
    TfrxCustomPrinter *CurrentPrinter() const { return Items(index_); }
    // The real printers' names (the virtual printer is not among them).
    const QStringList &PrinterNames() const { return names_; }
    bool PrintersPresent() const { return hasPhysicalPrinters_; }
    void Clear();
    void FillPrinters();
    QString DefaultPrinterName() const { return backend_.defaultPrinterName(); }

private:
    platform::PrinterBackend &backend_;
    const TfrxResources *texts_;
    std::vector<std::unique_ptr<TfrxCustomPrinter>> printers_;
    QStringList names_;
    int index_ = -1;
    bool hasPhysicalPrinters_ = false;
};

} // namespace xmlreports

/*
 * Keeps one printer object per report library that lists the backend's printers, with a virtual
 * printer always last, and mirrors the selected printer's paper, bin and orientation.
 * SetSystemPrinter binds the backend and fills the list. SetPageSettings, ApplySettings and
 * ReadSettings send settings to the device and read back what it kept. GetPageMetrics turns the
 * result into report units. Whenever the backend has no printers, gives no device mode or throws,
 * the code falls back to applyVirtual, which takes sizes from the platform paper table.
 */
#include "reports/model/ReportPrinter.h"
#include "reports/model/ReportLibrary.h"

#include "platform/Rounding.h"
#include "reports/language/ResourceTexts.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace reports {

using platform::roundToInt;

// Example: 2100 tenths (210 mm) gives 757.53 and rounds to 758; 50 tenths gives 18.04 and rounds
// to 18.
int TenthsMmToUnits(int tenths)
{
    return roundToInt(tenths * kReportUnitsPerInch / 254.0);
}

namespace {

// The unprintable margin of the virtual printer: 5 mm.
constexpr int kVirtualOffset = 50;
// The texts of the paper table follow the table's order from this number on.
constexpr int kFirstPaperText = 55008;
constexpr int kVirtualPrinterText = 55007;
constexpr int kDefaultBinText = 55435;
constexpr std::uint16_t kDefaultBin = 0xFFFF;
constexpr int kDefaultPaper = 9; // A4

// Device, driver and port names are cut to their first 127 characters.
QString limited(const QString &name)
{
    return name.left(127);
}

} // namespace

Printer::Printer()
{
    // One name is loaded per paper-table row, from consecutive resource texts, so tableNames_
    // lines up index for index with the PaperSizes that applyVirtual fills.
    const auto &table = platform::paperSizeTable();
    for (std::size_t i = 0; i < table.size(); ++i)
        tableNames_ << GetResourceText(kFirstPaperText + static_cast<int>(i));
}

bool Printer::hasSystemPrinters() const
{
    return system_ && !system_->printers().isEmpty();
}

void Printer::SetSystemPrinter(platform::PrinterBackend *system)
{
    // The list is rebuilt from scratch, so calling this again with another backend drops the
    // earlier printers.
    Printers.clear();
    printerIndex_ = 0;
    system_ = system;
    if (hasSystemPrinters()) {
        Printers = system_->printers();
        // A negative backend index is taken as 0.
        printerIndex_ = std::max(0, system_->printerIndex());
    }
    Printers << GetResourceText(kVirtualPrinterText);
    // With no system printers the virtual printer is entry 0, and it is the only entry.
    VirtualPrinterIndex = static_cast<int>(Printers.size()) - 1;
    if (!hasSystemPrinters()) {
        printerIndex_ = VirtualPrinterIndex;
        HasDeviceMode = false;
        applyVirtual();
    } else {
        ReadSettings();
    }
}

void Printer::SetPrinterIndex(int index)
{
    // Selecting the already selected printer does nothing, so device settings are not reset.
    if (index == printerIndex_)
        return;
    printerIndex_ = index;
    if (IsVirtual()) {
        applyVirtual();
    } else if (hasSystemPrinters()) {
        system_->setPrinterIndex(index);
        // The device mode is reset before rereading, so the newly chosen printer reports its own
        // settings.
        system_->resetDeviceMode();
        ReadSettings();
    }
}

void Printer::switchToVirtual()
{
    HasDeviceMode = false;
    // HasDeviceMode is cleared before the index changes because SetPrinterIndex returns early when
    // the virtual printer is already selected.
    SetPrinterIndex(VirtualPrinterIndex);
}

void Printer::ReadSettings()
{
    if (IsVirtual() || !hasSystemPrinters()) {
        applyVirtual();
        return;
    }
    try {
        DeviceName = limited(system_->deviceName());
        DriverName = limited(system_->driverName());
        PortName = limited(system_->portName());
        std::optional<platform::DeviceMode> mode = system_->deviceMode();
        // A device mode that comes back empty is asked for one more time before the printer is
        // given up.
        if (!mode)
            mode = system_->deviceMode();
        const platform::PrinterCaps caps = system_->caps();
        // Without a device mode or a positive resolution the sizes below cannot be worked out, so
        // the virtual printer takes over.
        if (!mode || caps.logPixelsX <= 0 || caps.logPixelsY <= 0) {
            switchToVirtual();
            return;
        }
        HasDeviceMode = true;
        PaperSize = mode->paperSize;
        // Device pixels over pixels per inch give inches, and 254 turns inches into tenths of a
        // millimetre. Example: 4960 px at 600 dpi is 8.267 in, which gives 2099.7 and rounds to
        // 2100.
        PaperWidth = roundToInt(static_cast<double>(caps.physicalWidth) / caps.logPixelsX * 254);
        PaperHeight = roundToInt(static_cast<double>(caps.physicalHeight) / caps.logPixelsY * 254);

        // The tables hold 256 paper codes and 255 bins beside the default
        // one; a printer offering more gets its first ones listed.
        PaperSizes.fill(0);
        PaperNames.clear();
        const auto papers = system_->paperSizes();
        PaperSizesCount = static_cast<int>(std::min<std::size_t>(papers.size(), PaperSizes.size()));
        for (int i = 0; i < PaperSizesCount; ++i) {
            PaperSizes[i] = static_cast<std::uint16_t>(papers[i].code);
            PaperNames << papers[i].name.left(64);
        }

        Bin = mode->defaultSource;
        Bins.fill(0);
        // Slot 0 is always the default bin, so the device's own bins start at slot 1 and BinsCount
        // is one more than the number listed.
        Bins[0] = kDefaultBin;
        BinNames = QStringList{GetResourceText(kDefaultBinText)};
        const auto bins = system_->bins();
        const int binCount = static_cast<int>(std::min<std::size_t>(bins.size(), 64));
        for (int i = 0; i < binCount; ++i) {
            Bins[i + 1] = static_cast<std::uint16_t>(bins[i].code);
            BinNames << bins[i].name.left(24);
        }
        BinsCount = binCount + 1;
        // The device codes 1 for portrait; any other value read back becomes landscape (1).
        Orientation = mode->orientation == 1 ? 0 : 1;
    } catch (...) {
        switchToVirtual();
    }
}

void Printer::applyVirtual()
{
    const auto &table = platform::paperSizeTable();
    PaperNames = tableNames_;
    PaperSizes.fill(0);
    for (std::size_t i = 0; i < table.size(); ++i)
        PaperSizes[i] = static_cast<std::uint16_t>(table[i].code);
    PaperSizesCount = static_cast<int>(table.size());
    // Code 256 is a user size, and so is a code the table does not know: both keep their width and
    // height. Table sizes are portrait, so they are swapped for landscape.
    if (PaperSize != 256) {
        if (const platform::PaperSizeRow *row = platform::findPaperSize(PaperSize)) {
            PaperWidth = row->width;
            PaperHeight = row->height;
            if (Orientation == 1)
                std::swap(PaperWidth, PaperHeight);
        }
    }
}

void Printer::ApplySettings()
{
    if (IsVirtual() || !hasSystemPrinters()) {
        applyVirtual();
        return;
    }
    std::optional<platform::DeviceMode> mode = system_->deviceMode();
    if (!mode) {
        switchToVirtual();
        return;
    }
    using F = platform::DeviceMode;
    // Only the fields the device mode flags are written; the rest keep the driver's values.
    if (PaperSize == 256) {
        // A user size is held as the page lies; the device takes the paper
        // as it is fed and turns it itself, so a landscape page gives its
        // height as the paper's width. Written as it lies, the sheet came
        // out turned back to portrait with the page shrunk onto it.
        const bool landscape = Orientation == 1;
        mode->fields |= F::PaperLength | F::PaperWidth;
        mode->paperLength = landscape ? PaperWidth : PaperHeight;
        mode->paperWidth = landscape ? PaperHeight : PaperWidth;
    } else {
        mode->fields &= ~(F::PaperLength | F::PaperWidth);
    }
    if (mode->fields & F::PaperSize)
        mode->paperSize = PaperSize;
    if (mode->fields & F::Orientation)
        mode->orientation = Orientation == 0 ? 1 : 2;
    if (mode->fields & F::Copies)
        mode->copies = 1;
    // Bin -1 masks to 0xFFFF, the default bin, and leaves the driver's source unchanged.
    if ((mode->fields & F::DefaultSource) && (Bin & 0xFFFF) != 0xFFFF)
        mode->defaultSource = Bin;
    system_->setDeviceMode(*mode);
    // Reads back so the fields show what the driver actually accepted, which can differ from what
    // was asked.
    ReadSettings();
}

void Printer::SetPageSettings(int paperSize, int width, int height, int bin, std::uint8_t orientation, bool force)
{
    // Settings are left alone while the backend is printing.
    if (system_ && system_->printing())
        return;
    // With force set, the settings are applied even when SameSettings reports a match.
    if (!force && SameSettings(paperSize, width, height, bin, orientation))
        return;
    PaperSize = paperSize;
    PaperWidth = width;
    PaperHeight = height;
    Bin = bin;
    Orientation = orientation;
    ApplySettings();
}

bool Printer::SameSettings(int paperSize, int width, int height, int bin, std::uint8_t orientation) const
{
    // Sizes come from files: their difference is taken in 64 bits, where it
    // cannot overflow.
    const auto near = [](int a, int b) { return std::llabs(static_cast<long long>(a) - b) <= 1; };
    // For user sizes the bin is ignored, and width and height may each differ by 1 tenth of a
    // millimetre, which absorbs rounding between units.
    if (paperSize == PaperSize && paperSize == 256)
        return near(PaperWidth, width) && near(PaperHeight, height) && orientation == Orientation;
    // A requested default bin (-1 or 0xFFFF) matches any current bin.
    return paperSize == PaperSize && orientation == Orientation && (bin == Bin || (bin & 0xFFFF) == 0xFFFF);
}

void Printer::GetPageMetrics(PageMetrics &m) const
{
    // Worked case for virtual A4 (2100×2970): paper 758×1071, offsets 18 and 18, printable area
    // 722×1035.
    if (IsVirtual() || !hasSystemPrinters()) {
        m.PaperWidth = TenthsMmToUnits(PaperWidth);
        m.PaperHeight = TenthsMmToUnits(PaperHeight);
        m.OffsetX = m.OffsetY = TenthsMmToUnits(kVirtualOffset);
        m.PrintWidth = m.PaperWidth - 2 * m.OffsetX;
        m.PrintHeight = m.PaperHeight - 2 * m.OffsetY;
        return;
    }
    const platform::PrinterCaps caps = system_->caps();
    // Report units per device pixel. An invalid resolution gives 0, so every unit value comes out
    // 0 while the device values stay raw.
    const double fx = caps.logPixelsX > 0 ? kReportUnitsPerInch / caps.logPixelsX : 0;
    const double fy = caps.logPixelsY > 0 ? kReportUnitsPerInch / caps.logPixelsY : 0;
    m.DevicePaperWidth = caps.physicalWidth;
    m.DevicePaperHeight = caps.physicalHeight;
    m.DeviceOffsetX = caps.physicalOffsetX;
    m.DeviceOffsetY = caps.physicalOffsetY;
    m.DevicePrintWidth = caps.pageWidth;
    m.DevicePrintHeight = caps.pageHeight;
    m.PaperWidth = roundToInt(caps.physicalWidth * fx);
    m.PaperHeight = roundToInt(caps.physicalHeight * fy);
    m.OffsetX = roundToInt(caps.physicalOffsetX * fx);
    m.OffsetY = roundToInt(caps.physicalOffsetY * fy);
    m.PrintWidth = roundToInt(caps.pageWidth * fx);
    m.PrintHeight = roundToInt(caps.pageHeight * fy);
}

int Printer::PaperSizeIndex(int paperSize) const
{
    for (int i = 0; i < PaperSizesCount; ++i)
        if (PaperSizes[i] == paperSize)
            return i;
    // An unknown code gives the last index, or -1 when the list is empty.
    return PaperSizesCount - 1;
}

int Printer::BinIndex(int bin) const
{
    for (int i = 0; i < BinsCount; ++i)
        if (Bins[i] == bin)
            return i;
    // An unknown bin gives slot 0, the default bin.
    return 0;
}

void Printer::ShowPrinterProperties()
{
    if (!hasSystemPrinters() || IsVirtual())
        return;
    std::optional<platform::DeviceMode> mode = system_->deviceMode();
    if (!mode)
        return;
    platform::DeviceMode copy = *mode;
    // The dialog works on a copy, which is stored only when editDeviceMode returns true; the
    // public fields are not reread here.
    if (system_->editDeviceMode(copy))
        system_->setDeviceMode(copy);
}

// The library's printer (ReportLibrary::Printer).
struct PrinterGlobals {
    std::unique_ptr<Printer> printer;
    int defaultPaperSize = 0;
    bool ready = false;
};

namespace {

PrinterGlobals &globals(ReportLibrary &library)
{
    // The printer is built on first use, and a later call reuses it until resetReportPrinter.
    PrinterGlobals &g = library.Printer.get();
    if (!g.printer) {
        g.printer = std::make_unique<Printer>();
        g.defaultPaperSize = 0;
        try {
            g.printer->SetSystemPrinter(&platform::printerBackend());
            // When HasDeviceMode is false the virtual printer is selected and A4 is forced with
            // default bin and portrait. force is needed because SetPrinterIndex may already have
            // applied the virtual printer without changing the paper.
            if (!g.printer->HasDeviceMode) {
                // No usable printer: new pages get the virtual printer's A4
                // rather than a code no paper row matches (they would keep
                // no size at all).
                g.printer->SetPrinterIndex(g.printer->VirtualPrinterIndex);
                g.printer->SetPageSettings(kDefaultPaper, 0, 0, -1, 0, true);
            }
            // If set-up throws, defaultPaperSize stays 0, but ready is still set so set-up is not
            // retried.
            g.defaultPaperSize = g.printer->PaperSize;
        } catch (...) {
        }
        g.ready = true;
    }
    return g;
}

} // namespace

Printer &ReportPrinter(ReportLibrary &library)
{
    return *globals(library).printer;
}

int DefaultPaperSize(ReportLibrary &library)
{
    return globals(library).defaultPaperSize;
}

bool PrinterReady(ReportLibrary &library)
{
    return globals(library).ready;
}

void resetReportPrinter(ReportLibrary &library)
{
    PrinterGlobals &g = library.Printer.get();
    // defaultPaperSize is not cleared here; it is set to 0 again when globals rebuilds the
    // printer.
    g.printer.reset();
    g.ready = false;
}

} // namespace reports

/*
 * Keeps the printers a report can use and drives their print jobs. TfrxPrinters fills its list
 * from the platform backend, or with one virtual printer when the backend lists none. Choosing a
 * printer calls its Init, which reads the device mode, measurements, papers and bins once. A job
 * runs in a fixed order: SetPaperForPrint edits the device mode, BeginDoc only marks the job as
 * started, the first BeginPage opens the backend job and its sheet canvas, each later BeginPage
 * after an EndPage starts a new sheet, and EndDoc or Abort closes everything. Every canvas that
 * draws for a printer is listed in a shared registry, so drawing code can ask IsPrinterCanvas.
 */
#include "xmlreports/Printers.h"

#include "platform/Rounding.h"
#include "platform/gdi/PainterCanvas.h"
#include "xmlreports/ReportUtils.h"
#include "xmlreports/Resources.h"

#include <algorithm>

namespace xmlreports {

namespace {

// A device reports at most this many papers and bins.
constexpr std::size_t kMaxDeviceChoices = 256;
// Device paper names are cut to this many characters, and bin names to the next value.
constexpr int kPaperNameLength = 64;
constexpr int kBinNameLength = 24;

QString textOrKey(const TfrxResources *texts, const char *key)
{
    const QString k = QString::fromLatin1(key);
    // Without a resource table the key itself is used as the name.
    return texts ? texts->Get(k) : k;
}

} // namespace

// The papers of the virtual printer are chosen by name in the page dialogs,
// so every row has a name of its own.
const std::array<TfrxPaperInfo, 66> &PaperTable()
{
    // Each row holds the paper code, its name, and its width and height in tenths of a millimetre.
    // Example: code 9 is 2100 by 2970, which is 210 by 297 mm.
    static const std::array<TfrxPaperInfo, 66> table = {{
        {1, u"Letter, 8 1/2 x 11\"", 2159, 2794},
        {2, u"Letter Small, 8 1/2 x 11\"", 2159, 2794},
        {3, u"Tabloid, 11 x 17\"", 2794, 4318},
        {4, u"Ledger, 17 x 11\"", 4318, 2794},
        {5, u"Legal, 8 1/2 x 14\"", 2159, 3556},
        {6, u"Statement, 5 1/2 x 8 1/2\"", 1397, 2159},
        {7, u"Executive, 7 1/4 x 10 1/2\"", 1842, 2667},
        {8, u"A3, 297 x 420 мм", 2970, 4200},
        {9, u"A4, 210 x 297 мм", 2100, 2970},
        {10, u"A4 Small, 210 x 297 мм", 2100, 2970},
        {11, u"A5, 148 x 210 мм", 1480, 2100},
        {12, u"B4 (JIS), 250 x 354 мм", 2500, 3540},
        {13, u"B5 (JIS), 182 x 257 мм", 1820, 2570},
        {14, u"Folio, 8 1/2 x 13\"", 2159, 3302},
        {15, u"Quarto, 215 x 275 мм", 2150, 2750},
        {16, u"10 x 14\"", 2540, 3556},
        {17, u"11 x 17\"", 2794, 4318},
        {18, u"Note, 8 1/2 x 11\"", 2159, 2794},
        {19, u"Envelope #9, 3 7/8 x 8 7/8\"", 984, 2254},
        {20, u"Envelope #10, 4 1/8 x 9 1/2\"", 1048, 2413},
        {21, u"Envelope #11, 4 1/2 x 10 3/8\"", 1143, 2635},
        {22, u"Envelope #12, 4 3/4 x 11\"", 1207, 2794},
        {23, u"Envelope #14, 5 x 11 1/2\"", 1270, 2921},
        {24, u"C, 17 x 22\"", 4318, 5588},
        {25, u"D, 22 x 34\"", 5588, 8636},
        {26, u"E, 34 x 44\"", 8636, 11176},
        {27, u"Envelope DL, 110 x 220 мм", 1100, 2200},
        {28, u"Envelope C5, 162 x 229 мм", 1620, 2290},
        {29, u"Envelope C3, 324 x 458 мм", 3240, 4580},
        {30, u"Envelope C4, 229 x 324 мм", 2290, 3240},
        {31, u"Envelope C6, 114 x 162 мм", 1140, 1620},
        {32, u"Envelope C65, 114 x 229 мм", 1140, 2290},
        {33, u"Envelope B4, 250 x 353 мм", 2500, 3530},
        {34, u"Envelope B5, 176 x 250 мм", 1760, 2500},
        {35, u"Envelope B6, 176 x 125 мм", 1760, 1250},
        {36, u"Envelope Italy, 110 x 230 мм", 1100, 2300},
        {37, u"Envelope Monarch, 3 7/8 x 7 1/2\"", 984, 1905},
        {38, u"Envelope 6 3/4, 3 5/8 x 6 1/2\"", 920, 1651},
        {39, u"US Std Fanfold, 14 7/8 x 11\"", 3778, 2794},
        {40, u"German Std Fanfold, 8 1/2 x 12\"", 2159, 3048},
        {41, u"German Legal Fanfold, 8 1/2 x 13\"", 2159, 3302},
        {42, u"B4 (ISO), 250 x 353 мм", 2500, 3530},
        {43, u"Japanese Postcard, 100 x 148 мм", 1000, 1480},
        {44, u"9 x 11\"", 2286, 2794},
        {45, u"10 x 11\"", 2540, 2794},
        {46, u"15 x 11\"", 3810, 2794},
        {47, u"Envelope Invite, 220 x 220 мм", 2200, 2200},
        {50, u"Letter Extra, 9.275 x 12\"", 2355, 3048},
        {51, u"Legal Extra, 9.275 x 15\"", 2355, 3810},
        {52, u"Tabloid Extra, 11.69 x 18\"", 2969, 4572},
        {53, u"A4 Extra, 9.27 x 12.69\"", 2354, 3223},
        {54, u"Letter Transverse, 8.275 x 11\"", 2101, 2794},
        {55, u"A4 Transverse, 210 x 297 мм", 2100, 2970},
        {56, u"Letter Extra Transverse, 9.275 x 12\"", 2355, 3048},
        {57, u"Super A, 227 x 356 мм", 2270, 3560},
        {58, u"Super B, 305 x 487 мм", 3050, 4870},
        {59, u"Letter Plus, 8.5 x 12.69\"", 2159, 3223},
        {60, u"A4 Plus, 210 x 330 мм", 2100, 3300},
        {61, u"A5 Transverse, 148 x 210 мм", 1480, 2100},
        {62, u"B5 (JIS) Transverse, 182 x 257 мм", 1820, 2570},
        {63, u"A3 Extra, 322 x 445 мм", 3220, 4450},
        {64, u"A5 Extra, 174 x 235 мм", 1740, 2350},
        {65, u"B5 (ISO) Extra, 201 x 276 мм", 2010, 2760},
        {66, u"A2, 420 x 594 мм", 4200, 5940},
        {67, u"A3 Transverse, 297 x 420 мм", 2970, 4200},
        {68, u"A3 Extra Transverse, 322 x 445 мм", 3220, 4450},
    }};
    return table;
}

namespace {

const TfrxPaperInfo *findPaper(int paper)
{
    const auto &table = PaperTable();
    const auto it =
        std::find_if(table.begin(), table.end(), [paper](const TfrxPaperInfo &p) { return p.Typ == paper; });
    // Linear search. The first row with the code wins, and an unknown code gives null.
    return it == table.end() ? nullptr : &*it;
}

} // namespace

// Gives the portrait size in millimetres, with width and height left unchanged when the code is
// unknown. Example: paper 9 gives 210 and 297. Callers swap the two for landscape.
bool PaperDimensions(int paper, double &width, double &height)
{
    const TfrxPaperInfo *info = findPaper(paper);
    if (!info)
        return false;
    width = info->X / 10.0;
    height = info->Y / 10.0;
    return true;
}

namespace {

std::vector<const platform::gdi::Canvas *> &printerCanvases()
{
    // One list for the whole process, filled and emptied only by PrinterCanvasMark.
    static std::vector<const platform::gdi::Canvas *> list;
    return list;
}

} // namespace

bool IsPrinterCanvas(const platform::gdi::Canvas &canvas)
{
    const auto &list = printerCanvases();
    // Matched by address, so a copy of a printer canvas is not treated as one.
    return std::find(list.begin(), list.end(), &canvas) != list.end();
}

PrinterCanvasMark::PrinterCanvasMark(const platform::gdi::Canvas &canvas) : canvas_(&canvas)
{
    // The same canvas may be registered more than once. The destructor removes only one entry, so
    // the canvas stays listed while another mark for it remains.
    printerCanvases().push_back(canvas_);
}

PrinterCanvasMark::~PrinterCanvasMark()
{
    auto &list = printerCanvases();
    const auto at = std::find(list.begin(), list.end(), canvas_);
    if (at != list.end())
        list.erase(at);
}

// The canvas of a print job's sheets. One painter draws the whole job (a
// painter ended on a printer ends its job), but each sheet is a device of
// its own: a page of another paper or orientation has another size, and
// views are culled against the sheet they are drawn on.
class SheetCanvas : public platform::gdi::PainterCanvas {
public:
    explicit SheetCanvas(QPaintDevice &device) : PainterCanvas(device, metricsOf(device)), device_(device) {}
    void NextSheet()
    {
        // Measurements are read again for each sheet, since the new sheet may have another paper
        // size or orientation. The painter state is reset to its defaults.
        metrics_ = metricsOf(device_);
        resetToDefaults();
    }

private:
    QPaintDevice &device_;
};

TfrxPrinterCanvas::TfrxPrinterCanvas(TfrxCustomPrinter &printer) : printer_(printer) {}

TfrxPrinterCanvas::~TfrxPrinterCanvas() = default;

void TfrxPrinterCanvas::Open(QPaintDevice &device)
{
    // The mark is dropped before its canvas is destroyed, so the registry never holds the address
    // of a freed canvas, which a new canvas could reuse.
    painterMark_.reset();
    painter_.reset();
    painter_ = std::make_unique<SheetCanvas>(device);
    painterMark_ = std::make_unique<PrinterCanvasMark>(*painter_);
}

void TfrxPrinterCanvas::NextSheet()
{
    if (painter_)
        painter_->NextSheet();
}

void TfrxPrinterCanvas::Close()
{
    // Same order as in Open: the registry entry goes first, then the painter, whose end finishes
    // the drawing on the device.
    painterMark_.reset();
    painter_.reset();
}

platform::gdi::Canvas *TfrxPrinterCanvas::target()
{
    if (painter_)
        return painter_.get();
    // Outside a job, drawing goes to a measuring canvas over infoPixels_ at the printer's
    // resolution. A resolution of zero or less keeps the default metrics. The canvas is only
    // rebuilt when those metrics change, and it is registered as a printer canvas too.
    platform::gdi::DeviceMetrics metrics;
    metrics.logPixelsX = printer_.DPIX > 0 ? printer_.DPIX : metrics.logPixelsX;
    metrics.logPixelsY = printer_.DPIY > 0 ? printer_.DPIY : metrics.logPixelsY;
    if (!info_ || info_->deviceMetrics() != metrics) {
        infoMark_.reset();
        info_ = std::make_unique<platform::gdi::PainterCanvas>(infoPixels_, metrics);
        infoMark_ = std::make_unique<PrinterCanvasMark>(*info_);
    }
    return info_.get();
}

TfrxCustomPrinter::TfrxCustomPrinter(const QString &name, const QString &port, const TfrxResources *texts)
    : name_(name), port_(port), canvas_(std::make_unique<TfrxPrinterCanvas>(*this))
{
    // Row 0 of each list is fixed: the default bin and the custom paper. Init keeps them by
    // resizing to 1 before adding the device's entries.
    bins_.push_back({textOrKey(texts, "prDefault"), kAutoBin});
    papers_.push_back({textOrKey(texts, "prCustom"), kCustomPaper});
}

TfrxCustomPrinter::~TfrxCustomPrinter() = default;

int TfrxCustomPrinter::PaperIndex(int paper) const
{
    for (std::size_t i = 0; i < papers_.size(); ++i)
        if (papers_[i].Id == paper)
            return static_cast<int>(i);
    // -1 when the printer lists no paper with that code.
    return -1;
}

int TfrxCustomPrinter::PaperNameToNumber(const QString &name) const
{
    for (const TfrxPrinterChoice &paper : papers_)
        if (paper.Name.compare(name, Qt::CaseInsensitive) == 0)
            return paper.Id;
    // The name is matched regardless of letter case. An unknown name falls back to row 0, which
    // the constructor sets to the custom paper.
    return papers_.front().Id;
}

QStringList TfrxCustomPrinter::PaperNames() const
{
    QStringList names;
    for (const TfrxPrinterChoice &paper : papers_)
        names << paper.Name;
    return names;
}

QStringList TfrxCustomPrinter::BinNames() const
{
    QStringList names;
    for (const TfrxPrinterChoice &bin : bins_)
        names << bin.Name;
    return names;
}

void TfrxCustomPrinter::finishDoc()
{
    // Clears the job's state, so a forced bin or an output file name does not carry over to the
    // next job.
    printing_ = false;
    ForcedBin = -1;
    FileName.clear();
}

TfrxPrinter::TfrxPrinter(platform::PrinterBackend &backend, const QString &name, const QString &port,
                         const TfrxResources *texts)
    : TfrxCustomPrinter(name, port, texts), backend_(backend)
{
}

bool TfrxPrinter::select()
{
    // Found by its exact name in the backend's list. The backend is only switched when another
    // printer is selected there.
    const int index = static_cast<int>(backend_.printers().indexOf(Name()));
    if (index < 0)
        return false;
    if (backend_.printerIndex() != index)
        backend_.setPrinterIndex(index);
    return true;
}

void TfrxPrinter::readMetrics()
{
    const platform::PrinterCaps caps = backend_.caps();
    // A device reporting zero resolution cannot be measured, and it is rejected before any
    // division by that value.
    if (caps.logPixelsX == 0 || caps.logPixelsY == 0)
        throw ReportException(QStringLiteral("Printer selected is not valid"));
    DPIX = caps.logPixelsX;
    DPIY = caps.logPixelsY;
    // Device dots are turned into millimetres as dots / dpi * 25.4. Example: 4960 dots at 600 dpi
    // gives 209.97 mm. The right and bottom margins are what is left after the offset and the
    // printable size.
    PaperHeight = caps.physicalHeight / static_cast<double>(DPIY) * 25.4;
    PaperWidth = caps.physicalWidth / static_cast<double>(DPIX) * 25.4;
    LeftMargin = caps.physicalOffsetX / static_cast<double>(DPIX) * 25.4;
    TopMargin = caps.physicalOffsetY / static_cast<double>(DPIY) * 25.4;
    RightMargin = PaperWidth - caps.pageWidth / static_cast<double>(DPIX) * 25.4 - LeftMargin;
    BottomMargin = PaperHeight - caps.pageHeight / static_cast<double>(DPIY) * 25.4 - TopMargin;
}

void TfrxPrinter::applyMode()
{
    // Does nothing until Init has read a device mode, or when the printer is no longer in the
    // backend's list.
    if (!mode_ || !select())
        return;
    backend_.setDeviceMode(*mode_);
    readMetrics();
}

void TfrxPrinter::Init()
{
    if (initialized_ || !select())
        return;
    // A printer whose settings cannot be read stays unread, and is tried
    // again when it is next needed.
    std::optional<platform::DeviceMode> mode = backend_.deviceMode();
    if (!mode)
        return;
    mode_ = mode;
    readMetrics();
    DefPaper = mode_->paperSize;
    DefPaperWidth = PaperWidth;
    DefPaperHeight = PaperHeight;
    // Orientation value 1 is portrait, so any other value is recorded as landscape by default.
    DefOrientation = mode_->orientation != 1;

    papers_.resize(1);
    const std::vector<platform::PrinterChoiceItem> papers = backend_.paperSizes();
    // At most kMaxDeviceChoices entries are read. Entries with the custom or auto code are
    // skipped, because row 0 already holds them.
    for (std::size_t i = 0; i < std::min(papers.size(), kMaxDeviceChoices); ++i)
        if (papers[i].code != kCustomPaper)
            papers_.push_back({papers[i].name.left(kPaperNameLength), papers[i].code});
    bins_.resize(1);
    const std::vector<platform::PrinterChoiceItem> bins = backend_.bins();
    for (std::size_t i = 0; i < std::min(bins.size(), kMaxDeviceChoices); ++i)
        if (bins[i].code != kAutoBin)
            bins_.push_back({bins[i].name.left(kBinNameLength), bins[i].code});

    // ForcedBin -1 means no bin was forced, so SetPaperForPrint uses each page's bin.
    ForcedBin = -1;
    initialized_ = true;
}

void TfrxPrinter::SetPaperForView(int paper, TPrinterOrientation orientation, double width, double height)
{
    if (paper == kCustomPaper) {
        // The device takes A4 in the orientation; the sheet is the size given,
        // with the device's margins.
        SetPaperForView(kA4Paper, orientation, width, height);
        PaperWidth = width;
        PaperHeight = height;
    } else if (mode_) {
        mode_->fields = platform::DeviceMode::Orientation | platform::DeviceMode::PaperSize;
        mode_->paperSize = paper;
        mode_->orientation = orientation == poLandscape ? 2 : 1;
        applyMode();
    }
    Paper = paper;
    Orientation = orientation;
}

void TfrxPrinter::SetPaperForPrint(int paper, TPrinterOrientation orientation, double width, double height, int bin,
                                   int duplex)
{
    if (mode_) {
        using F = platform::DeviceMode;
        // Fields are added with |=, so flags set earlier, such as custom-size ones, stay set.
        mode_->fields |= F::Orientation | F::PaperSize | F::Copies | F::DefaultSource;
        if (duplex != 1)
            mode_->fields |= F::Duplex;
        if (paper == kCustomPaper) {
            mode_->fields |= F::PaperLength | F::PaperWidth;
            // Custom sizes go to the device in tenths of a millimetre. Example: a width of 210.0
            // becomes 2100.
            mode_->paperLength = platform::roundToInt(height * 10);
            mode_->paperWidth = platform::roundToInt(width * 10);
        } else {
            mode_->paperLength = 0;
            mode_->paperWidth = 0;
        }
        mode_->paperSize = paper;
        mode_->orientation = orientation == poLandscape ? 2 : 1;
        // The device always prints one copy, because Print repeats pages and sets itself.
        mode_->copies = 1;
        // A bin chosen in the properties dialog overrides every page's bin until the job ends.
        mode_->defaultSource = ForcedBin != -1 ? ForcedBin : bin;
        // Only the duplex values 2, 3 and 4 change the device mode, and 4 is stored as 1.
        if (duplex == 4)
            mode_->duplex = 1;
        else if (duplex == 2 || duplex == 3)
            mode_->duplex = duplex;
        applyMode();
    }
    Paper = paper;
    Orientation = orientation;
}

void TfrxPrinter::BeginDoc()
{
    // The job itself starts with its first page: a sheet takes the paper
    // set when it starts, and the first page's settings come after this.
    printing_ = true;
    pageEnded_ = false;
}

void TfrxPrinter::startJob()
{
    // A printer no longer in the backend's list opens no job, so later pages retry until EndDoc.
    if (!select())
        return;
    // A job meant for a file never goes to the printer instead.
    if (!FileName.isEmpty() && !backend_.setOutputFile(FileName))
        return;
    if (mode_)
        backend_.setDeviceMode(*mode_);
    QPaintDevice *device = backend_.beginDoc(Title);
    // If the backend cannot start the job, the output file setting is undone. docOpen_ stays
    // false, so the next BeginPage tries again.
    if (!device) {
        if (!FileName.isEmpty())
            backend_.setOutputFile(QString());
        return;
    }
    Canvas().Open(*device);
    docOpen_ = true;
}

void TfrxPrinter::BeginPage()
{
    // Ignored unless BeginDoc was called. Two BeginPage calls with no EndPage between them draw on
    // the same sheet.
    if (!printing_)
        return;
    if (!docOpen_) {
        startJob();
    } else if (pageEnded_) {
        backend_.newPage();
        Canvas().NextSheet();
    }
    pageEnded_ = false;
}

void TfrxPrinter::EndPage()
{
    // Only marks the sheet as ended. The next sheet is opened by the next BeginPage, so no empty
    // sheet follows the last page.
    if (docOpen_)
        pageEnded_ = true;
}

void TfrxPrinter::EndDoc()
{
    // The canvas is closed before the backend job ends, because ending the painter is what ends
    // the job on the device.
    Canvas().Close();
    if (docOpen_) {
        docOpen_ = false;
        backend_.endDoc();
    }
    if (!FileName.isEmpty())
        backend_.setOutputFile(QString());
    finishDoc();
}

void TfrxPrinter::Abort()
{
    if (docOpen_) {
        // docOpen_ is cleared before EndDoc, so an aborted job is not also ended normally, while
        // the canvas, the output file and the job state are still cleaned up.
        backend_.abortDoc();
        docOpen_ = false;
    }
    EndDoc();
}

void TfrxPrinter::ShowPropertiesDialog()
{
    if (!mode_ || !select())
        return;
    // The dialog edits a copy, so a cancelled dialog leaves the device mode unchanged. An accepted
    // one also forces its bin for the next job.
    platform::DeviceMode edited = *mode_;
    if (!backend_.editDeviceMode(edited))
        return;
    mode_ = edited;
    ForcedBin = edited.defaultSource;
    applyMode();
}

void TfrxVirtualPrinter::Init()
{
    if (initialized_)
        return;
    // The virtual printer is fixed at 600 dpi with A4 portrait as its default, and its papers come
    // from PaperTable after the custom row.
    DPIX = 600;
    DPIY = 600;
    DefPaper = kA4Paper;
    DefOrientation = false;
    DefPaperWidth = 210;
    DefPaperHeight = 297;
    papers_.resize(1);
    for (const TfrxPaperInfo &paper : PaperTable())
        papers_.push_back({QString::fromUtf16(paper.Name), paper.Typ});
    ForcedBin = -1;
    initialized_ = true;
}

void TfrxVirtualPrinter::SetPaperForView(int paper, TPrinterOrientation orientation, double width, double height)
{
    double w = 0;
    double h = 0;
    // Example: paper 9 in landscape gives 297 by 210. An unknown code becomes the custom paper
    // with the size given. Every paper gets fixed 5 mm margins.
    if (paper != kCustomPaper && PaperDimensions(paper, w, h)) {
        if (orientation == poLandscape)
            std::swap(w, h);
        PaperWidth = w;
        PaperHeight = h;
    } else {
        paper = kCustomPaper;
        PaperWidth = width;
        PaperHeight = height;
    }
    LeftMargin = TopMargin = RightMargin = BottomMargin = 5;
    Paper = paper;
    Orientation = orientation;
}

void TfrxVirtualPrinter::SetPaperForPrint(int paper, TPrinterOrientation orientation, double width, double height,
                                          int bin, int /*duplex*/)
{
    SetPaperForView(paper, orientation, width, height);
    // The bin is kept as ForcedBin, and duplex is ignored, since no device is behind this printer.
    ForcedBin = bin;
}

TfrxPrinters::TfrxPrinters(platform::PrinterBackend &backend, const TfrxResources *texts)
    : backend_(backend), texts_(texts)
{
    FillPrinters();
    if (!printers_.empty()) {
        hasPhysicalPrinters_ = true;
        // A print system with printers but no default among them (common
        // with CUPS) starts on the first, so there is always a current one.
        SetPrinterIndex(std::max(0, IndexOf(DefaultPrinterName())));
    } else {
        // When the backend lists no printer, one virtual printer is added so that a current
        // printer always exists.
        printers_.push_back(std::make_unique<TfrxVirtualPrinter>(textOrKey(texts_, "prVirtual"), QString(), texts_));
        hasPhysicalPrinters_ = false;
        SetPrinterIndex(0);
    }
}

TfrxPrinters::~TfrxPrinters() = default;

TfrxCustomPrinter *TfrxPrinters::Items(int index) const
{
    // Returns null for an index outside the list.
    return index >= 0 && index < Count() ? printers_[static_cast<std::size_t>(index)].get() : nullptr;
}

int TfrxPrinters::IndexOf(const QString &name) const
{
    // Names are compared regardless of letter case, and the first match wins.
    for (int i = 0; i < Count(); ++i)
        if (printers_[static_cast<std::size_t>(i)]->Name().compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void TfrxPrinters::SetPrinterIndex(int index)
{
    // -1 is accepted and means no current printer. Other out-of-range values are ignored. Init
    // runs on every selection but only reads the device the first time.
    if (index < -1 || index >= Count())
        return;
    index_ = index;
    if (index != -1)
        printers_[static_cast<std::size_t>(index)]->Init();
}

void TfrxPrinters::Clear()
{
    // names_ is cleared together with the printers so the two lists stay in step, and the index is
    // reset to -1.
    printers_.clear();
    names_.clear();
    index_ = -1;
}

void TfrxPrinters::FillPrinters()
{
    // Rebuilds the list from the backend. The current index is left at -1 by Clear, so a printer
    // must be chosen afterwards.
    Clear();
    for (const QString &name : backend_.printers()) {
        printers_.push_back(std::make_unique<TfrxPrinter>(backend_, name, QString(), texts_));
        names_ << name;
    }
}

} // namespace xmlreports

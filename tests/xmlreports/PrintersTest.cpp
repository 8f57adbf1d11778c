// The report library's printers on a fake print system: the list with and
// without printers and defaults, reading a device, the settings handed to it
// for view and print, the forced bin, documents and print to file, and the
// virtual printer.

#include "xmlreports/Printers.h"

#include "ReportTestClasses.h"
#include "platform/Printing.h"
#include "support/FakePrinter.h"
#include "xmlreports/ReportUtils.h"
#include "xmlreports/Resources.h"

#include <QImage>

#include <gtest/gtest.h>

using namespace xmlreports;
using platform::DeviceMode;

namespace {

// The fake print system with jobs: what is begun, paged, ended and dropped
// is logged; the job paints on an image.
class JobPrinters : public FakePrinterBackend {
public:
    QString defaultName;
    bool fileOutput = true; // the system can print into a file
    QString outputFile;
    QImage sheet{40, 40, QImage::Format_RGB32};
    QStringList log;
    bool logSettings = false;

    QString defaultPrinterName() const override { return defaultName; }
    void setDeviceMode(const platform::DeviceMode &m) override
    {
        FakePrinterBackend::setDeviceMode(m);
        if (logSettings)
            log << QStringLiteral("paper %1").arg(m.paperSize);
    }
    QPaintDevice *beginDoc(const QString &title) override
    {
        if (busy)
            return nullptr;
        busy = true;
        log << QStringLiteral("begin %1 %2").arg(title, outputFile.isEmpty() ? QStringLiteral("printer") : outputFile);
        sheet.fill(Qt::white);
        return &sheet;
    }
    bool newPage() override
    {
        log << QStringLiteral("page");
        return busy;
    }
    void abortDoc() override
    {
        log << QStringLiteral("abort");
        busy = false;
    }
    bool endDoc() override
    {
        log << QStringLiteral("end");
        return std::exchange(busy, false);
    }
    bool setOutputFile(const QString &fileName) override
    {
        if (!fileOutput)
            return false;
        outputFile = fileName;
        return true;
    }
};

// An A4 device at 600 × 300 dpi: a sheet of 4960 × 3508 pixels, 100 and 50
// pixels unprintable at the left and top, a printable area of 4760 × 3358.
JobPrinters a4Device(QStringList names = {QStringLiteral("Лазерный")})
{
    JobPrinters fake;
    fake.names = names;
    fake.mode.paperSize = 9;
    fake.mode.orientation = 1;
    fake.printerCaps = {4960, 3508, 100, 50, 600, 300, 4760, 3358};
    return fake;
}

} // namespace

TEST(Printers, ListIsBuiltFromThePrintSystem)
{
    xmltest::TestLibrary lib;
    const QString virtualName = lib.Resources.Get(QStringLiteral("prVirtual"));
    ASSERT_EQ(virtualName, QStringLiteral("Віртуальний"));
    const struct {
        const char *name;
        QStringList printers;
        QString defaultName;
        int count;
        int index;
        bool present;
        QString current;
    } cases[] = {
        {"no printers: the virtual printer alone", {}, {}, 1, 0, false, virtualName},
        {"the second printer is the default", {"Лазерный", "Матричный"}, "Матричный", 2, 1, true, "Матричный"},
        {"the default in other letters", {"Laser", "Matrix"}, "MATRIX", 2, 1, true, "Matrix"},
        // CUPS hosts often have printers but no default: the first serves.
        {"the default is not in the list", {"Лазерный", "Матричный"}, "Удалённый", 2, 0, true, "Лазерный"},
        {"no default at all", {"Лазерный"}, {}, 1, 0, true, "Лазерный"},
        // The whole name counts, however long.
        {"a long default name", {QString(100, u'л') + "1", QString(100, u'л') + "2"}, QString(100, u'л') + "2", 2, 1,
         true, QString(100, u'л') + "2"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        JobPrinters fake = a4Device(c.printers);
        fake.defaultName = c.defaultName;
        TfrxPrinters printers(fake, &lib.Resources);
        EXPECT_EQ(printers.Count(), c.count);
        EXPECT_EQ(printers.PrinterIndex(), c.index);
        EXPECT_EQ(printers.PrintersPresent(), c.present);
        EXPECT_EQ(printers.PrinterNames(), c.printers); // never the virtual printer
        ASSERT_NE(printers.CurrentPrinter(), nullptr);
        EXPECT_EQ(printers.CurrentPrinter()->Name(), c.current);
        // Only the current printer has read its device.
        for (int i = 0; i < printers.Count(); ++i)
            EXPECT_EQ(printers.Items(i)->Initialized(), i == c.index) << i;
    }
}

TEST(Printers, IndexOutsideTheListChangesNothing)
{
    xmltest::TestLibrary lib;
    JobPrinters fake = a4Device({QStringLiteral("A"), QStringLiteral("B")});
    TfrxPrinters printers(fake, &lib.Resources);
    printers.SetPrinterIndex(5);
    EXPECT_EQ(printers.PrinterIndex(), 0);
    EXPECT_EQ(printers.Items(5), nullptr);
    printers.SetPrinterIndex(1);
    EXPECT_EQ(printers.PrinterIndex(), 1);
    EXPECT_TRUE(printers.Items(1)->Initialized());
    EXPECT_EQ(fake.selected, 1); // the backend talks to that printer
    EXPECT_EQ(printers.IndexOf(QStringLiteral("b")), 1);
    EXPECT_EQ(printers.IndexOf(QStringLiteral("C")), -1);
}

TEST(Printers, InitReadsTheDeviceOnce)
{
    xmltest::TestLibrary lib;
    JobPrinters fake = a4Device();
    fake.mode.orientation = 2;
    // The device's own custom size and automatic bin are not listed twice;
    // names are cut to the device's lengths.
    fake.papers = {{9, QStringLiteral("A4")}, {256, QStringLiteral("Свой")}, {11, QString(70, u'п')}};
    fake.binList = {{7, QStringLiteral("Авто")}, {1, QStringLiteral("Верхний")}, {4, QString(30, u'л')}};
    TfrxPrinters printers(fake, &lib.Resources);
    TfrxCustomPrinter &p = *printers.CurrentPrinter();
    ASSERT_TRUE(p.Initialized());
    EXPECT_EQ(p.PaperNames(), (QStringList{"Користувацький", "A4", QString(64, u'п')}));
    EXPECT_EQ(p.Papers()[0].Id, 256);
    EXPECT_EQ(p.Papers()[2].Id, 11);
    EXPECT_EQ(p.BinNames(), (QStringList{"За замовчуванням", "Верхний", QString(24, u'л')}));
    EXPECT_EQ(p.Bins()[0].Id, 7);
    EXPECT_EQ(p.PaperIndex(11), 2);
    EXPECT_EQ(p.PaperIndex(5), -1);
    EXPECT_EQ(p.PaperNameToNumber(QStringLiteral("a4")), 9);
    EXPECT_EQ(p.PaperNameToNumber(QStringLiteral("нет такой")), 256);

    // Millimetres from the device's pixels at its resolution.
    EXPECT_EQ(p.DPIX, 600);
    EXPECT_EQ(p.DPIY, 300);
    EXPECT_NEAR(p.PaperWidth, 4960 / 600.0 * 25.4, 1e-9);
    EXPECT_NEAR(p.PaperHeight, 3508 / 300.0 * 25.4, 1e-9);
    EXPECT_NEAR(p.LeftMargin, 100 / 600.0 * 25.4, 1e-9);
    EXPECT_NEAR(p.TopMargin, 50 / 300.0 * 25.4, 1e-9);
    EXPECT_NEAR(p.RightMargin, (4960 - 4760 - 100) / 600.0 * 25.4, 1e-9);
    EXPECT_NEAR(p.BottomMargin, (3508 - 3358 - 50) / 300.0 * 25.4, 1e-9);
    EXPECT_EQ(p.DefPaper, 9);
    EXPECT_TRUE(p.DefOrientation);
    EXPECT_DOUBLE_EQ(p.DefPaperWidth, p.PaperWidth);
    EXPECT_EQ(p.ForcedBin, -1);

    // A second Init reads nothing again.
    fake.papers.clear();
    fake.printerCaps.logPixelsX = 0;
    p.Init();
    EXPECT_EQ(p.Papers().size(), 3u);
    EXPECT_EQ(p.DPIX, 600);
}

TEST(Printers, DeviceWithoutResolutionOrSettingsStaysUnread)
{
    xmltest::TestLibrary lib;
    for (const bool xZero : {true, false}) {
        JobPrinters fake = a4Device();
        (xZero ? fake.printerCaps.logPixelsX : fake.printerCaps.logPixelsY) = 0;
        TfrxPrinter printer(fake, QStringLiteral("Лазерный"), QString(), &lib.Resources);
        try {
            printer.Init();
            ADD_FAILURE() << "no error for a resolution of 0";
        } catch (const ReportException &e) {
            EXPECT_EQ(e.message(), QStringLiteral("Printer selected is not valid"));
        }
        EXPECT_FALSE(printer.Initialized());
    }

    // Settings that cannot be read leave the printer unread; it is read when
    // it is next needed.
    JobPrinters fake = a4Device();
    fake.unreadable = true;
    TfrxPrinters printers(fake, &lib.Resources);
    TfrxCustomPrinter &p = *printers.CurrentPrinter();
    EXPECT_FALSE(p.Initialized());
    p.SetPaperForView(9, poPortrait, 0, 0); // nothing to apply, no crash
    EXPECT_TRUE(fake.written.empty());
    fake.unreadable = false;
    printers.SetPrinterIndex(0);
    EXPECT_TRUE(p.Initialized());
    EXPECT_EQ(p.DPIX, 600);

    // A printer the system no longer lists is not read either.
    TfrxPrinter gone(fake, QStringLiteral("Удалённый"), QString(), &lib.Resources);
    gone.Init();
    EXPECT_FALSE(gone.Initialized());
}

TEST(Printers, PaperForViewSetsTheDevice)
{
    xmltest::TestLibrary lib;
    JobPrinters fake = a4Device();
    TfrxPrinters printers(fake, &lib.Resources);
    TfrxCustomPrinter &p = *printers.CurrentPrinter();

    // A standard paper: the sizes come from the device.
    fake.printerCaps = {8268, 5847, 100, 50, 600, 300, 8068, 5697}; // A3 lying, say
    p.SetPaperForView(8, poLandscape, 1, 1);
    ASSERT_EQ(fake.written.size(), 1u);
    EXPECT_EQ(fake.written[0].fields, unsigned(DeviceMode::Orientation | DeviceMode::PaperSize));
    EXPECT_EQ(fake.written[0].paperSize, 8);
    EXPECT_EQ(fake.written[0].orientation, 2);
    EXPECT_NEAR(p.PaperWidth, 8268 / 600.0 * 25.4, 1e-9);
    EXPECT_EQ(p.Paper, 8);
    EXPECT_EQ(p.Orientation, poLandscape);

    // The custom size: the device is set to A4 first, the sheet is the size
    // given, the margins are the device's.
    fake.printerCaps = {4960, 3508, 100, 50, 600, 300, 4760, 3358};
    p.SetPaperForView(256, poPortrait, 123.4, 98.7);
    ASSERT_EQ(fake.written.size(), 2u);
    EXPECT_EQ(fake.written[1].paperSize, 9);
    EXPECT_EQ(fake.written[1].orientation, 1);
    EXPECT_DOUBLE_EQ(p.PaperWidth, 123.4);
    EXPECT_DOUBLE_EQ(p.PaperHeight, 98.7);
    EXPECT_NEAR(p.LeftMargin, 100 / 600.0 * 25.4, 1e-9);
    EXPECT_EQ(p.Paper, 256);
}

TEST(Printers, PaperForPrintMapsEveryField)
{
    xmltest::TestLibrary lib;
    const struct {
        const char *name;
        int paper;
        double width, height;
        int duplex;
        int length10, width10; // in tenths of a millimetre
        bool duplexField;
        int duplexValue;
    } cases[] = {
        {"custom size, halves to even", 256, 210.25, 99.75, 1, 998, 2102, false, 3},
        {"custom size rounded", 256, 100.04, 150.06, 2, 1501, 1000, true, 2},
        {"standard paper: no size", 9, 210, 297, 3, 0, 0, true, 3},
        {"one-sided", 11, 148, 210, 4, 0, 0, true, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        JobPrinters fake = a4Device();
        fake.mode.duplex = 3; // what the device had: duplex 1 leaves it
        fake.mode.copies = 4;
        fake.mode.fields = DeviceMode::Orientation;
        TfrxPrinters printers(fake, &lib.Resources);
        TfrxCustomPrinter &p = *printers.CurrentPrinter();
        p.SetPaperForPrint(c.paper, poLandscape, c.width, c.height, 15, c.duplex);
        ASSERT_EQ(fake.written.size(), 1u);
        const DeviceMode &m = fake.written[0];
        unsigned fields = DeviceMode::Orientation | DeviceMode::PaperSize | DeviceMode::Copies |
                          DeviceMode::DefaultSource;
        if (c.paper == 256)
            fields |= DeviceMode::PaperLength | DeviceMode::PaperWidth;
        if (c.duplexField)
            fields |= DeviceMode::Duplex;
        EXPECT_EQ(m.fields, fields);
        EXPECT_EQ(m.paperSize, c.paper);
        EXPECT_EQ(m.paperLength, c.length10);
        EXPECT_EQ(m.paperWidth, c.width10);
        EXPECT_EQ(m.orientation, 2);
        EXPECT_EQ(m.copies, 1);
        EXPECT_EQ(m.defaultSource, 15);
        EXPECT_EQ(m.duplex, c.duplexValue);
        EXPECT_EQ(p.Paper, c.paper);
        EXPECT_EQ(p.Orientation, poLandscape);
    }
}

TEST(Printers, ForcedBinLastsUntilTheDocumentEnds)
{
    xmltest::TestLibrary lib;
    JobPrinters fake = a4Device();
    TfrxPrinters printers(fake, &lib.Resources);
    TfrxCustomPrinter &p = *printers.CurrentPrinter();

    // A cancelled properties dialog forces nothing.
    p.ShowPropertiesDialog();
    EXPECT_EQ(p.ForcedBin, -1);

    DeviceMode chosen = fake.mode;
    chosen.defaultSource = 4;
    fake.dialogChoice = chosen;
    p.ShowPropertiesDialog();
    EXPECT_EQ(p.ForcedBin, 4);
    p.BeginDoc();
    for (int page = 0; page < 2; ++page) {
        p.SetPaperForPrint(9, poPortrait, 210, 297, 2, 1);
        EXPECT_EQ(fake.written.back().defaultSource, 4) << page;
        p.BeginPage();
        p.EndPage();
    }
    p.EndDoc();
    EXPECT_EQ(p.ForcedBin, -1);
    p.SetPaperForPrint(9, poPortrait, 210, 297, 2, 1);
    EXPECT_EQ(fake.written.back().defaultSource, 2);

    // Aborting ends the forcing too.
    p.ShowPropertiesDialog();
    p.BeginDoc();
    p.Abort();
    EXPECT_EQ(p.ForcedBin, -1);
}

TEST(Printers, DocumentsGoToThePrinterOrAFile)
{
    xmltest::TestLibrary lib;
    JobPrinters fake = a4Device();
    TfrxPrinters printers(fake, &lib.Resources);
    TfrxCustomPrinter &p = *printers.CurrentPrinter();
    fake.logSettings = true;
    p.Title = QStringLiteral("Отчёт");
    p.FileName = QStringLiteral("/tmp/report.prn");
    p.BeginDoc();
    EXPECT_TRUE(p.Printing());
    EXPECT_FALSE(p.Canvas().IsOpen());
    // Each page's paper reaches the device before its sheet starts, the
    // first page's before the job.
    for (const int paper : {11, 9, 8}) {
        p.SetPaperForPrint(paper, poPortrait, 0, 0, 7, 1);
        p.BeginPage();
        ASSERT_TRUE(p.Canvas().IsOpen());
        p.Canvas().Brush()->Color = 0x0000FF;
        p.Canvas().FillRect(0, 0, 10, 10);
        p.EndPage();
    }
    p.EndDoc();
    EXPECT_EQ(fake.log, (QStringList{"paper 11", "paper 11", "begin Отчёт /tmp/report.prn", "paper 9", "page",
                                     "paper 8", "page", "end"}));
    EXPECT_EQ(fake.sheet.pixel(5, 5), qRgb(255, 0, 0));
    EXPECT_FALSE(p.Canvas().IsOpen());
    EXPECT_FALSE(p.Printing());
    // The file was for that job: the name is gone and the next job goes to
    // the printer.
    EXPECT_TRUE(p.FileName.isEmpty());
    EXPECT_TRUE(fake.outputFile.isEmpty());
    // Ending or dropping again does nothing.
    fake.logSettings = false;
    fake.log.clear();
    p.EndDoc();
    p.Abort();
    EXPECT_TRUE(fake.log.isEmpty());

    // A document without pages starts no job.
    p.BeginDoc();
    p.EndDoc();
    EXPECT_TRUE(fake.log.isEmpty());

    p.BeginDoc();
    p.BeginPage();
    p.Abort();
    EXPECT_EQ(fake.log, (QStringList{"begin Отчёт printer", "abort"}));
    EXPECT_FALSE(p.Printing());
    p.BeginPage(); // no document: nothing
    EXPECT_EQ(fake.log.size(), 2);

    // Where jobs cannot go into a file, a job for a file does not go to the
    // printer instead.
    fake.log.clear();
    fake.fileOutput = false;
    p.FileName = QStringLiteral("/tmp/report.prn");
    p.BeginDoc();
    p.BeginPage();
    EXPECT_FALSE(p.Canvas().IsOpen());
    p.Abort();
    EXPECT_TRUE(fake.log.isEmpty());
    EXPECT_TRUE(p.FileName.isEmpty());

    // Raw documents send nothing on this platform.
    p.BeginRawDocument();
    p.WriteRaw("\x1B@");
    p.EndRawDocument();
    EXPECT_TRUE(fake.log.isEmpty());
}

TEST(Printers, VirtualPrinterStandsIn)
{
    xmltest::TestLibrary lib;
    JobPrinters none = a4Device({});
    TfrxPrinters printers(none, &lib.Resources);
    TfrxCustomPrinter &p = *printers.CurrentPrinter();
    EXPECT_EQ(p.DPIX, 600);
    EXPECT_EQ(p.DPIY, 600);
    EXPECT_EQ(p.DefPaper, 9);
    EXPECT_FALSE(p.DefOrientation);
    EXPECT_EQ(p.DefPaperWidth, 210);
    EXPECT_EQ(p.DefPaperHeight, 297);
    ASSERT_EQ(p.Papers().size(), 67u);
    EXPECT_EQ(p.Papers()[0].Id, 256);
    EXPECT_EQ(p.Papers()[1].Id, 1);
    EXPECT_EQ(p.Papers()[66].Id, 68);

    p.SetPaperForView(9, poLandscape, 0, 0);
    EXPECT_EQ(p.PaperWidth, 297);
    EXPECT_EQ(p.PaperHeight, 210);
    EXPECT_EQ(p.Paper, 9);
    for (const double margin : {p.LeftMargin, p.TopMargin, p.RightMargin, p.BottomMargin})
        EXPECT_EQ(margin, 5);
    p.SetPaperForView(48, poPortrait, 120, 80); // no such paper
    EXPECT_EQ(p.Paper, 256);
    EXPECT_EQ(p.PaperWidth, 120);
    EXPECT_EQ(p.PaperHeight, 80);

    // The page-settings dialog picks the paper by the name it shows: every
    // paper has a name of its own, so A4 stays A4 (and never becomes Letter).
    QStringList names = p.PaperNames();
    for (const TfrxPrinterChoice &paper : p.Papers()) {
        EXPECT_FALSE(paper.Name.isEmpty()) << paper.Id;
        EXPECT_EQ(names.count(paper.Name), 1) << paper.Id;
        EXPECT_EQ(p.PaperNameToNumber(paper.Name), paper.Id);
    }
    EXPECT_EQ(p.PaperNameToNumber(names[p.PaperIndex(9)]), 9);

    // The print settings force the page's bin; documents print nothing.
    p.FileName = QStringLiteral("/tmp/x.prn");
    p.SetPaperForPrint(11, poPortrait, 0, 0, 3, 2);
    EXPECT_EQ(p.PaperWidth, 148);
    EXPECT_EQ(p.ForcedBin, 3);
    p.BeginDoc();
    p.BeginPage();
    p.EndPage();
    p.EndDoc();
    EXPECT_TRUE(p.FileName.isEmpty());
    EXPECT_TRUE(none.log.isEmpty());
    EXPECT_TRUE(none.written.empty());
    // Between documents the canvas measures text at the printer's 600 dpi
    // and draws nowhere.
    EXPECT_FALSE(p.Canvas().IsOpen());
    p.Canvas().FillRect(0, 0, 100, 100);
    platform::classlib::TBitmap screen;
    screen.SetWidth(10);
    screen.SetHeight(10);
    p.Canvas().Font()->SetSize(10);
    screen.Canvas()->Font()->SetSize(10);
    const QString letter = QStringLiteral("Ж");
    const double ratio = p.Canvas().TextHeight(letter) / double(screen.Canvas()->TextHeight(letter));
    EXPECT_NEAR(ratio, 600.0 / 96, 0.7);
}

TEST(Printers, PaperTable)
{
    const auto &table = PaperTable();
    int previous = 0;
    for (const TfrxPaperInfo &row : table) {
        EXPECT_GT(row.Typ, previous);
        EXPECT_TRUE(row.Typ != 48 && row.Typ != 49 && row.Typ <= 68) << row.Typ;
        previous = row.Typ;
        // The banded engine keeps a table of its own; the sizes agree.
        const platform::PaperSizeRow *other = platform::findPaperSize(row.Typ);
        ASSERT_NE(other, nullptr) << row.Typ;
        EXPECT_EQ(row.X, other->width) << row.Typ;
        EXPECT_EQ(row.Y, other->height) << row.Typ;
    }
    double w = 0;
    double h = 0;
    ASSERT_TRUE(PaperDimensions(9, w, h));
    EXPECT_EQ(w, 210);
    EXPECT_EQ(h, 297);
    ASSERT_TRUE(PaperDimensions(26, w, h));
    EXPECT_EQ(w, 863.6);
    EXPECT_EQ(h, 1117.6);
    EXPECT_FALSE(PaperDimensions(48, w, h));
    EXPECT_FALSE(PaperDimensions(256, w, h));
}

TEST(Printers, SharedListComesFromTheInstalledBackend)
{
    xmltest::TestLibrary lib;
    JobPrinters fake = a4Device({QStringLiteral("Лазерный")});
    {
        platform::ScopedService<platform::PrinterBackend> installed(fake);
        lib.FreePrinters();
        EXPECT_EQ(&lib.Printers(), &lib.Printers()); // one list
        EXPECT_TRUE(lib.Printers().PrintersPresent());
        EXPECT_EQ(lib.Printers().CurrentPrinter()->Name(), QStringLiteral("Лазерный"));
        lib.FreePrinters();
    }
    // The platform's default: no printer, the virtual one.
    EXPECT_FALSE(lib.Printers().PrintersPresent());
    EXPECT_EQ(lib.Printers().CurrentPrinter()->DPIX, 600);
    lib.FreePrinters();
}

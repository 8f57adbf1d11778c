// The map window's print commands without a template: "Карта" (the view on
// one page in the report preview, with its tile table) and "Рисунок" (the
// view onto the printer's printable area), with a fake printer set-up, a
// recording preview and printers that draw into an image or a PDF file.

#include "CommandFixtures.h"

#include "app/FTolvane.h"
#include "app/MapPrinter.h"
#include "platform/db/Table.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/Metafile.h"
#include "platform/gdi/PainterCanvas.h"
#include "raster/RasterObject.h"
#include "platform/ui/QtPrinterBackend.h"
#include "mapreports/MapPage.h"
#include "reports/PdfPrinting.h"
#include "reports/model/PreparedPages.h"
#include "reports/output/PreviewWindows.h"
#include "reports/model/ReportLibrary.h"
#include "reports/model/ReportViews.h"
#include "reports/ui/PreviewForm.h"
#include "support/ScriptedAnswers.h"
#include "support/TestFiles.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>

#include <QScopedValueRollback>

#include <gtest/gtest.h>
#include <optional>

using namespace cmdtest;

namespace {

class FakeSetup : public app::MapPrinter {
public:
    explicit FakeSetup(app::ProgramServices &services) : installed(services.Printer, this) {}
    QScopedValueRollback<app::MapPrinter *> installed;
    bool accept = true;
    int asked = 0, preset = 0, orientation = 2;
    double horz = 297, vert = 210;
    // The sheet: a user size of the printable area unless set, printed to
    // its edges.
    int code = 256;
    double sheetWidth = 0, sheetHeight = 0, offset = 0;
    bool SetupDialog(int o) override
    {
        ++asked;
        preset = o;
        return accept;
    }
    int Orientation() const override { return orientation; }
    int PaperSize() const override { return code; }
    double HorzSize() const override { return horz; }
    double VertSize() const override { return vert; }
    double PhysicalWidth() const override { return sheetWidth > 0 ? sheetWidth : horz; }
    double PhysicalHeight() const override { return sheetHeight > 0 ? sheetHeight : vert; }
    double OffsetX() const override { return offset; }
    double OffsetY() const override { return offset; }
};

// Keeps what the preview was given: the first prepared page drawn at its
// size, and its objects.
class RecordingPreview : public reports::PreviewWindows {
public:
    explicit RecordingPreview(reports::ReportLibrary &lib) : installed{lib.Previews, *this} {}
    reports::ScopedLibraryService<reports::PreviewWindows> installed;
    int shown = 0;
    QImage page;
    int paperWidth = 0, paperHeight = 0; // report units
    std::vector<std::pair<QString, QRect>> objects;
    void Show(reports::TfrReport &report, const QString &) override
    {
        ++shown;
        reports::TfrEMFPages &pages = *report.EMFPages;
        ASSERT_EQ(pages.Count(), 1);
        reports::TfrEMFPage &p = pages[0];
        paperWidth = p.Metrics.PaperWidth;
        paperHeight = p.Metrics.PaperHeight;
        platform::gdi::Bitmap bitmap(paperWidth, paperHeight);
        p.Visible = true;
        pages.Draw(0, bitmap.canvas(), QRect(0, 0, paperWidth, paperHeight));
        p.Visible = false;
        page = bitmap.image();
        pages.ObjectsToPage(0);
        objects.clear();
        for (const auto &o : p.Page->Objects)
            objects.emplace_back(o->Name, QRect(o->Left, o->Top, o->Width, o->Height));
        p.Page.reset();
    }
    QRect rectOf(const QString &name) const
    {
        for (const auto &[n, r] : objects)
            if (n == name)
                return r;
        return {};
    }
};

class MapPrintCommands : public CommandTest {
protected:
    // The program's report context of the test's windows.
    reports::ReportLibrary &lib = services_.reportLibrary();
    void SetUp() override
    {
        CommandTest::SetUp();
        // Pictures at the screen's pixels, whatever size the hidden window
        // took.
        const platform::gdi::DeviceMetrics screen = platform::gdi::screenMetrics();
        map().SetUnitsPerPixelX(screen.horzSize * 100.0 / screen.horzRes);
        map().SetUnitsPerPixelY(screen.vertSize * 100.0 / screen.vertRes);
    }
    void TearDown() override
    {
        w().FMapPrint.reset();
        CommandTest::TearDown();
    }
    QString programFile(const QString &name) { return QDir(map().Store().ProgramDir()).filePath(name); }
    // One line of 100 m across the middle of the view, at 1:1000.
    void lineAtThousand()
    {
        const int l = addLayer(QStringLiteral("line"), shapes(3, {0, 0, 100, 0}, {polyPoints(3, {{{0, 0}, {100, 0}}})}), 1);
        // A new line layer takes a random colour of the palettes, and a pale
        // one (light yellow) reads as no ink: the pages are measured in black.
        layer(l).PenColor = 0;
        map().SetScale(TMapVyk::DenominatorToScale(1000));
        map().SetCentreX(50);
        map().SetCentreY(0);
    }
    struct View {
        double width, height, x, y, scale;
        bool pictureMode;
        bool operator==(const View &) const = default;
    };
    View view() { return {map().View().PictureWidth, map().View().PictureHeight, map().View().CenterX, map().View().CenterY, map().View().Scale, map().View().PictureMode}; }
    std::vector<std::pair<double, double>> tileRows()
    {
        std::vector<std::pair<double, double>> rows;
        platform::db::Table t;
        t.setDatabaseName(map().Store().ProgramDir());
        t.setTableName(QStringLiteral("Tolvane.Db"));
        t.open();
        EXPECT_EQ(t.fieldDefs().size(), 11u);
        for (t.first(); !t.eof(); t.next())
            rows.emplace_back(t.fieldByName(u"X").asFloat(), t.fieldByName(u"Y").asFloat());
        return rows;
    }
    FakeSetup setup{services_};
};

// The longest drawn (not white) run of the rows y - 4 .. y + 4, from its
// first to its last pixel: its length and its middle (0 and 0 when none).
std::pair<int, double> longestRun(const QImage &image, int y)
{
    int longest = 0;
    double middle = 0;
    for (int row = std::max(0, y - 4); row <= std::min(image.height() - 1, y + 4); ++row) {
        int first = -1, last = -1;
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, row)) < 240) {
                if (first < 0)
                    first = x;
                last = x;
            }
        if (first >= 0 && last - first + 1 > longest) {
            longest = last - first + 1;
            middle = (first + last) / 2.0;
        }
    }
    return {longest, middle};
}

bool allWhite(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 250)
                return false;
    return true;
}

} // namespace

TEST(MapPageGeometry, PaperAndPictureFollowThePrintersSizeAndOrientation)
{
    const struct {
        double horz, vert;
        bool landscape;
        double width, length, pictureWidth, pictureHeight;
    } cases[] = {
        {297, 210, true, 210, 297, 26700, 18000},
        {297, 210, false, 297, 210, 26700, 18000},
        {200.4, 287.46, false, 200.4, 287.46, 17040, 25746},
        {20, 287, false, 20, 287, 1000, 25700}, // narrower than the margins: the size, not a negative one
    };
    for (const auto &c : cases) {
        const reports::MapPagePaper paper = reports::MapPagePaperOf(c.horz, c.vert, c.landscape);
        EXPECT_EQ(paper.Width, c.width) << c.horz << " x " << c.vert;
        EXPECT_EQ(paper.Length, c.length) << c.horz << " x " << c.vert;
        // The page as it lies is the printable area, across and down.
        EXPECT_EQ(paper.ShownWidth(), c.horz);
        EXPECT_EQ(paper.ShownHeight(), c.vert);
        EXPECT_EQ(reports::MapPagePictureSize(c.horz, c.vert), QSizeF(c.pictureWidth, c.pictureHeight));
    }
}

TEST(MapPageGeometry, MasksCoverTheMarginsAndMarksSitAtThePictureCorners)
{
    const reports::MapPageLayout l = reports::LayOutMapPage(1000, 700, 50, 40, 30, 20);
    EXPECT_EQ(l.Picture, QRect(50, 40, 920, 640));
    EXPECT_EQ(l.Band, QRect(0, 0, 1000, 700));
    EXPECT_EQ(l.Masks[0], QRect(0, 0, 1000, 40));
    EXPECT_EQ(l.Masks[1], QRect(0, 680, 1000, 20));
    EXPECT_EQ(l.Masks[2], QRect(0, 0, 50, 700));
    EXPECT_EQ(l.Masks[3], QRect(970, 0, 30, 700));
    const int m = reports::kMapPageMarkLength;
    const QRect corners[8] = {{50, 40, m, 0},          {50, 40, 0, m},          {970 - m, 40, m, 0},
                              {970, 40, 0, m},         {50, 680, m, 0},         {50, 680 - m, 0, m},
                              {970 - m, 680, m, 0},    {970, 680 - m, 0, m}};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(l.Corners[static_cast<size_t>(i)], corners[i]) << reports::kMapPageCorners[i];
}

TEST(MapPageGeometry, PicturePrintStaysOnThePrintableAreaAtItsSize)
{
    // 600 dpi, a printable area of 277.3 x 190.2 mm reported as 277 x 190.
    platform::gdi::DeviceMetrics printer{6550, 4493, 277, 190, 600, 600};
    EXPECT_EQ(reports::PicturePrintTarget(printer), (platform::gdi::Rect{0, 0, 6543, 4488}));
    // A size rounded up past the pixels is held to them.
    printer.horzSize = 278;
    EXPECT_EQ(reports::PicturePrintTarget(printer).right, 6550);
}

TEST_F(MapPrintCommands, MapPageShowsThePictureAtThePrintersPageAndTheViewComesBack)
{
    lineAtThousand();
    map().SetPictureWidth(12345);
    map().SetPictureHeight(6789);
    const View before = view();
    RecordingPreview preview(lib);

    setup.accept = false;
    w().N33Click();
    EXPECT_EQ(setup.preset, 2); // landscape offered
    EXPECT_EQ(preview.shown, 0);
    EXPECT_FALSE(QFile::exists(programFile(QStringLiteral("map.wmf"))));
    EXPECT_EQ(view(), before);

    setup.accept = true;
    w().N33Click();
    EXPECT_EQ(view(), before);
    ASSERT_EQ(preview.shown, 1);
    // The picture was rendered at the printable area less 15 mm margins.
    QFile wmf(programFile(QStringLiteral("map.wmf")));
    ASSERT_TRUE(wmf.open(QIODevice::ReadOnly));
    const auto picture = platform::gdi::Metafile::fromBytes(wmf.readAll());
    ASSERT_TRUE(picture);
    EXPECT_NEAR(picture->mmWidth(), 26700, 30);
    EXPECT_NEAR(picture->mmHeight(), 18000, 30);

    // The page lies 297 x 210 mm; the picture fills it less the margins.
    const double unitsPerMm = reports::kReportUnitsPerInch / 25.4;
    EXPECT_NEAR(preview.paperWidth / unitsPerMm, 297, 0.5);
    EXPECT_NEAR(preview.paperHeight / unitsPerMm, 210, 0.5);
    const QRect image = preview.rectOf(QStringLiteral("QRImage1"));
    EXPECT_NEAR(image.left() / unitsPerMm, 15, 0.5);
    EXPECT_NEAR(image.top() / unitsPerMm, 15, 0.5);
    EXPECT_NEAR(image.width() / unitsPerMm, 267, 0.5);
    EXPECT_NEAR(image.height() / unitsPerMm, 180, 0.5);
    EXPECT_EQ(preview.rectOf(QStringLiteral("QRShpRight")).right(), preview.paperWidth - 1);
    // The 100 m line is 100 mm long on the page, across its middle.
    const auto [length, middle] = longestRun(preview.page, image.center().y());
    EXPECT_NEAR(length / unitsPerMm, 100, 1);
    EXPECT_NEAR(middle, image.center().x(), 2);
    // No corner mark reaches the page.
    for (const char *mark : reports::kMapPageCorners)
        EXPECT_TRUE(preview.rectOf(QString::fromLatin1(mark)).isNull()) << mark;
}

// A line scan (1 bit, a line one pixel wide every 8 pixels of 0.25 m) at
// 1:1000 on the page of "Карта" in the preview, which draws the page at its
// own resolution, a little below the picture's: every line of the sheet
// shows, dark, as on the printed page. The preview took the picture's
// pixels by the nearest one, and a line in every twenty or so fell between
// them (houses lost sides, crosses arms).
TEST_F(MapPrintCommands, MapPagePreviewKeepsEveryLineOfALineScan)
{
    addLineScan(QStringLiteral("lines.png"), 400, 300, 8, 0, 75, 0.25);
    map().SetScale(TMapVyk::DenominatorToScale(1000));
    map().SetCentreX(50);
    map().SetCentreY(37.5);
    RecordingPreview preview(lib);
    w().N33Click();
    ASSERT_EQ(preview.shown, 1);
    // The dark runs across the sheet's middle row on the page: one a line.
    const QRect image = preview.rectOf(QStringLiteral("QRImage1"));
    int runs = 0;
    bool dark = false;
    for (int x = image.left(); x <= image.right(); ++x) {
        const bool here = qGray(preview.page.pixel(x, image.center().y())) < 128;
        runs += here && !dark;
        dark = here;
    }
    EXPECT_EQ(runs, 50);
}

TEST_F(MapPrintCommands, PortraitPageAndOneTileRowPerPrint)
{
    addLayer(QStringLiteral("lines"), twoLines(), 2);
    RecordingPreview preview(lib);
    setup.orientation = 1;
    setup.horz = 200;
    setup.vert = 287;
    w().N33Click();
    w().N33Click();
    ASSERT_EQ(preview.shown, 2);
    const double unitsPerMm = reports::kReportUnitsPerInch / 25.4;
    EXPECT_NEAR(preview.paperWidth / unitsPerMm, 200, 0.5);
    EXPECT_NEAR(preview.paperHeight / unitsPerMm, 287, 0.5);
    // Two prints leave one row: minus the picture's height and width.
    const QRect image = preview.rectOf(QStringLiteral("QRImage1"));
    const auto rows = tileRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], std::make_pair(-double(image.height()), -double(image.width())));
}

TEST_F(MapPrintCommands, CornerMarksNeverPrint)
{
    // An empty map: the page is white where the marks would be drawn.
    RecordingPreview preview(lib);
    w().N33Click();
    ASSERT_EQ(preview.shown, 1);
    EXPECT_TRUE(allWhite(preview.page));
}

TEST_F(MapPrintCommands, MapPageFailures)
{
    addLayer(QStringLiteral("lines"), twoLines(), 2);
    const View before = view();
    RecordingPreview preview(lib);

    // "map.wmf" cannot be written where a folder takes its name: the error
    // goes on, the view comes back and no page is shown.
    QDir().mkpath(programFile(QStringLiteral("map.wmf")));
    EXPECT_ANY_THROW(w().N33Click());
    EXPECT_EQ(preview.shown, 0);
    EXPECT_EQ(view(), before);
    QDir(programFile(QStringLiteral("map.wmf"))).removeRecursively();

    // A tile table that another program left is not emptied: its error is
    // shown, the file is kept byte for byte and no page is shown.
    const QByteArray foreign("\x05\x00\x00\x00 not a work table", 22);
    writeFile(programFile(QStringLiteral("Tolvane.Db")), foreign);
    testsupport::ScriptedAnswers answers;
    answers.reply(platform::mrOk);
    w().N33Click();
    EXPECT_EQ(preview.shown, 0);
    ASSERT_EQ(answers.messages().size(), 1u);
    QFile kept(programFile(QStringLiteral("Tolvane.Db")));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), foreign);

    // A page built where "map.wmf" is missing names the file and shows
    // nothing.
    const QString empty = folder(QStringLiteral("empty"));
    answers.reply(platform::mrOk);
    w().FMapPrint->Show(empty);
    EXPECT_EQ(preview.shown, 0);
    ASSERT_EQ(answers.messages().size(), 2u);
    EXPECT_TRUE(answers.messages()[1].text.endsWith(QDir::toNativeSeparators(QDir(empty).filePath(QStringLiteral("map.wmf")))))
        << answers.messages()[1].text.toStdString();
}

namespace {

// A printer whose printable area is an image: 277 x 190 mm at 100 dpi.
class ImagePrinter : public platform::PrinterBackend {
public:
    platform::ScopedService<platform::PrinterBackend> installed{*this};
    QImage sheet{1091, 748, QImage::Format_RGB32};
    int begun = 0, aborted = 0;
    ImagePrinter()
    {
        sheet.fill(Qt::white);
        sheet.setDotsPerMeterX(3937);
        sheet.setDotsPerMeterY(3937);
    }
    QPaintDevice *beginDoc(const QString &) override
    {
        ++begun;
        return &sheet;
    }
    bool printing() const override { return sheet.paintingActive(); }
    void abortDoc() override { ++aborted; }
};

} // namespace

TEST_F(MapPrintCommands, PicturePrintCancelledFailedAndWithoutPrinter)
{
    addLayer(QStringLiteral("lines"), twoLines(), 2);
    const View before = view();
    ImagePrinter printer;

    setup.accept = false;
    w().N52Click();
    EXPECT_EQ(printer.begun, 0);

    setup.accept = true;
    QDir().mkpath(programFile(QStringLiteral("map.wmf")));
    EXPECT_ANY_THROW(w().N52Click());
    EXPECT_EQ(printer.aborted, 1);
    EXPECT_EQ(view(), before);

    // No printer at all: said so, nothing else.
    platform::PrinterBackend none;
    platform::ScopedService<platform::PrinterBackend> noPrinter(none);
    testsupport::ScriptedAnswers answers;
    answers.reply(platform::mrOk);
    w().N52Click();
    ASSERT_EQ(answers.messages().size(), 1u);
    EXPECT_EQ(answers.messages()[0].type, platform::MsgType::Error);
    EXPECT_EQ(view(), before);
}

TEST_F(MapPrintCommands, PicturePrintKeepsTheScaleOnThePrintableArea)
{
    const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (pdftoppm.isEmpty())
        GTEST_SKIP() << "pdftoppm is not installed: the printed page is not checked";
    lineAtThousand();
    const View before = view();
    const QString pdf = programFile(QStringLiteral("picture.pdf"));
    platform::QtPrinterBackend printers;
    printers.setOutputFile(pdf);
    platform::DeviceMode a4;
    a4.paperSize = 9;
    a4.orientation = 2;
    printers.setDeviceMode(a4);
    printers.device().setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    platform::ScopedService<platform::PrinterBackend> installed(printers);

    w().N52Click();
    EXPECT_EQ(view(), before);
    // The job is named after the command, as text.
    const QString pdfinfo = QStandardPaths::findExecutable(QStringLiteral("pdfinfo"));
    if (!pdfinfo.isEmpty()) {
        EXPECT_EQ(pdfTitle(pdfinfo, pdf), QStringLiteral("Рисунок"));
    }
    const QList<QImage> sheets = pdfSheets(pdftoppm, pdf, 100);
    ASSERT_EQ(sheets.size(), 1);
    const QImage &page = sheets.first();
    const double pxPerMm = 100 / 25.4;
    EXPECT_NEAR(page.width() / pxPerMm, 297, 1);
    // The line lies across the middle of the printable area, 100 mm long:
    // stretched over the whole sheet it would be 107 mm and off centre.
    const auto [length, middle] = longestRun(page, static_cast<int>(std::lround((10 + 190 / 2.0) * pxPerMm)));
    EXPECT_NEAR(length / pxPerMm, 100, 1);
    EXPECT_NEAR(middle / pxPerMm, 10 + 277 / 2.0, 1);
}

TEST_F(MapPrintCommands, MapPageOfTheDemoInThePreviewWindow)
{
    if (!QFile::exists(testsupport::programFolder() + QStringLiteral("/Demo/demo.tvp")))
        GTEST_SKIP() << "the demo project is not built";
    ASSERT_TRUE(w().ReadProject(testsupport::copyDemoProject(folder(QStringLiteral("demo")))));
    map().SetClientSize(1200, 800);
    map().ResetPicture();
    map().SetScale(TMapVyk::DenominatorToScale(1500));
    reports::QtPreviewWindows windows;
    reports::ScopedLibraryService installed(lib.Previews, windows);
    testsupport::ScriptedAnswers answers;
    int pages = 0;
    dialog(answers, [&](QDialog &dialog) {
        auto &form = dynamic_cast<reports::TfrPreviewForm &>(dialog);
        form.show();
        form.resize(900, 700);
        QApplication::processEvents();
        form.SetZoomItem(70); // the whole page in view
        QApplication::processEvents();
        pages = form.PageCount();
        form.grab().save(QDir(testsupport::artefactFolder(QStringLiteral("mapprint"))).filePath(QStringLiteral("TMapPrint.png")));
        return platform::mrCancel;
    });
    w().N33Click();
    EXPECT_EQ(pages, 1);
    EXPECT_TRUE(answers.exhausted());
}

namespace {

// The preview's print button pressed at once: the page goes to the printer.
class PrintingPreview : public reports::PreviewWindows {
public:
    explicit PrintingPreview(reports::ReportLibrary &lib) : installed{lib.Previews, *this} {}
    reports::ScopedLibraryService<reports::PreviewWindows> installed;
    int shown = 0;
    void Show(reports::TfrReport &report, const QString &) override
    {
        ++shown;
        report.PrintPreparedReport(QString(), 1, true, 0);
    }
};

// The first and last drawn (not white) pixel of the rows y - 4 .. y + 4
// over the whole width, and of the columns x - 4 .. x + 4 over the whole
// height: the extent of what is drawn across and down.
struct Extent {
    int first = -1, last = -1;
    int length() const { return first < 0 ? 0 : last - first + 1; }
};
Extent drawnAcross(const QImage &image, int y)
{
    Extent e;
    for (int row = std::max(0, y - 4); row <= std::min(image.height() - 1, y + 4); ++row)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, row)) < 200) {
                e.first = e.first < 0 ? x : std::min(e.first, x);
                e.last = std::max(e.last, x);
            }
    return e;
}

} // namespace

// "Карта" printed from its preview onto the printer (a PDF file; the print
// system's own printer where it offers one) in either orientation: the
// sheet, the chosen A4, lies as chosen, and two boundaries 120 m apart at
// 1:1000 are 120 mm apart on it, across the sheet as on the screen, in the
// middle of its printable area (5 mm in from every edge).
TEST_F(MapPrintCommands, MapPagePrintsAtTheViewsScaleInEitherOrientation)
{
    const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    const QString pdfinfo = QStandardPaths::findExecutable(QStringLiteral("pdfinfo"));
    if (pdftoppm.isEmpty() || pdfinfo.isEmpty())
        GTEST_SKIP() << "pdftoppm or pdfinfo is not installed: the printed page is not checked";
    // Two parallel boundaries 120 m apart joined by a line along the
    // middle, so that the drawing is 120 m across and 60 m down.
    const int l = addLayer(QStringLiteral("bounds"),
                           shapes(3, {0, -30, 120, 30},
                                  {polyPoints(3, {{{0, -30}, {0, 30}}}), polyPoints(3, {{{120, -30}, {120, 30}}}),
                                   polyPoints(3, {{{0, 0}, {120, 0}}})}),
                           3);
    layer(l).PenColor = 0;
    map().SetScale(TMapVyk::DenominatorToScale(1000));
    map().SetCentreX(60);
    map().SetCentreY(0);

    const struct {
        const char *what;
        int orientation;
        double sheetWidth, sheetHeight; // mm
    } cases[] = {
        {"landscape", 2, 297, 210},
        {"portrait", 1, 210, 297},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString pdf = programFile(QStringLiteral("map-%1.pdf").arg(QLatin1String(c.what)));
        PdfPrinting printing(lib, pdf);
        platform::DeviceMode a4;
        a4.paperSize = 9;
        a4.orientation = c.orientation;
        printing.printers.setDeviceMode(a4);
        printing.printers.device().setPageMargins(QMarginsF(5, 5, 5, 5), QPageLayout::Millimeter);
        // The set-up answers with the paper as the printer has it.
        setup.orientation = c.orientation;
        setup.code = 9;
        setup.sheetWidth = c.sheetWidth;
        setup.sheetHeight = c.sheetHeight;
        setup.offset = 5;
        setup.horz = c.sheetWidth - 10;
        setup.vert = c.sheetHeight - 10;
        PrintingPreview preview(lib);
        w().N33Click();
        ASSERT_EQ(preview.shown, 1);
        // The job is named after the command.
        EXPECT_EQ(pdfTitle(pdfinfo, pdf), QStringLiteral("Карта"));
        const QList<QImage> sheets = pdfSheets(pdftoppm, pdf, 100);
        ASSERT_EQ(sheets.size(), 1);
        const QImage &sheet = sheets.first();
        const double pxPerMm = 100 / 25.4;
        EXPECT_NEAR(sheet.width() / pxPerMm, c.sheetWidth, 1);
        EXPECT_NEAR(sheet.height() / pxPerMm, c.sheetHeight, 1);
        // Across the sheet's middle: from one boundary to the other.
        const Extent across = drawnAcross(sheet, sheet.height() / 2);
        EXPECT_NEAR(across.length() / pxPerMm, 120, 1);
        EXPECT_NEAR((across.first + across.last) / 2.0 / pxPerMm, c.sheetWidth / 2, 2);
        // Down the sheet: the boundaries are 60 mm long, not turned across.
        const Extent down = drawnAcross(sheet.transformed(QTransform().rotate(90)), across.first);
        EXPECT_NEAR(down.length() / pxPerMm, 60, 1);
    }
}

// The printer's own set-up, as the command runs it on the platform's
// printers (the print system's, or the virtual printer where there is
// none): the page keeps the paper chosen, A4 across, print after print;
// none of them turns the printer's paper into another.
TEST_F(MapPrintCommands, PrintAfterPrintTheSheetIsThePaperChosen)
{
    const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (pdftoppm.isEmpty())
        GTEST_SKIP() << "pdftoppm is not installed: the printed pages are not checked";
    const int l = addLayer(QStringLiteral("line"), shapes(3, {0, 0, 120, 0}, {polyPoints(3, {{{0, 0}, {120, 0}}})}), 1);
    layer(l).PenColor = 0;
    map().SetScale(TMapVyk::DenominatorToScale(1000));
    map().SetCentreX(60);
    map().SetCentreY(0);
    app::MapPrinter platformSetup;
    QScopedValueRollback<app::MapPrinter *> installed(services_.Printer, &platformSetup);
    PdfPrinting printing(lib, QString());
    platform::DeviceMode a4;
    a4.paperSize = 9;
    printing.printers.setDeviceMode(a4);
    for (int run = 1; run <= 3; ++run) {
        SCOPED_TRACE(run);
        const QString pdf = programFile(QStringLiteral("again-%1.pdf").arg(run));
        printing.printers.setOutputFile(pdf);
        PrintingPreview preview(lib);
        // The set-up dialog, where the print system has a printer, taken as
        // it comes: the landscape the command offers.
        testsupport::ScriptedAnswers answers;
        if (!printing.printers.printers().isEmpty())
            answers.dialog([](QDialog &) { return platform::mrOk; });
        w().N33Click();
        ASSERT_EQ(preview.shown, 1);
        const QList<QImage> sheets = pdfSheets(pdftoppm, pdf, 100);
        ASSERT_EQ(sheets.size(), 1);
        const QImage &sheet = sheets.first();
        const double pxPerMm = 100 / 25.4;
        EXPECT_NEAR(sheet.width() / pxPerMm, 297, 1);
        EXPECT_NEAR(sheet.height() / pxPerMm, 210, 1);
        EXPECT_NEAR(drawnAcross(sheet, sheet.height() / 2).length() / pxPerMm, 120, 1);
    }
}

// A clipped sheet over its neighbour, printed and handed to reports: its
// transparent collar (a triangle cut off its top-left corner, as a sheet
// clipped along a slanting boundary) shows the neighbouring sheet and the
// paper beneath, as in the map window, on the page of "Карта" (which reads
// the picture back from "map.wmf"), on "Рисунок", and in the "map.wmf" a
// report's picture shows. A picture clipped to the collar's box alone
// printed the collar black. A band of the sheet at alpha 100 (a
// semi-transparent overlay) is laid over the neighbour and the paper at
// 100/255, where it was left out.
TEST_F(MapPrintCommands, ASheetsTransparentCollarPrintsAsTheWindowShowsIt)
{
    const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (pdftoppm.isEmpty())
        GTEST_SKIP() << "pdftoppm is not installed: the printed pages are not checked";
    // 60 × 60 pixels of 1 m: red, the collar (c + r < 36) black and clear;
    // rows 40 to 49 of columns 10 to 19 and 50 to 59 red at alpha 100.
    QImage clipped(60, 60, QImage::Format_ARGB32);
    for (int r = 0; r < 60; ++r)
        for (int c = 0; c < 60; ++c) {
            const bool overlay = r >= 40 && r < 50 && ((c >= 10 && c < 20) || c >= 50);
            clipped.setPixel(c, r, c + r < 36 ? qRgba(0, 0, 0, 0) : qRgba(220, 0, 0, overlay ? 100 : 255));
        }
    ASSERT_TRUE(clipped.save(QDir(work_).filePath(QStringLiteral("clipped.png"))));
    QImage blue(50, 46, QImage::Format_RGB32);
    blue.fill(qRgb(0, 0, 220));
    ASSERT_TRUE(blue.save(QDir(work_).filePath(QStringLiteral("blue.png"))));
    auto sheetAt = [](const char *name, double x, double y, int width, int height) {
        TRasterObject r;
        r.ImageName = QString::fromLatin1(name);
        r.ImageWidth = width;
        r.ImageHeight = height;
        r.Points = {{x, y, 0, 0}, {x + width, y - height, width, height}};
        raster::fitRasterToControlPoints(r);
        return raster::encodeRasterObject(r);
    };
    // The neighbour (x 0 .. 50, y -20 .. 26) first, the clipped sheet (x 20
    // .. 80, y -30 .. 30) over it.
    addLayer(QStringLiteral("sheets"),
             shapes(10, {0, -30, 80, 30}, {sheetAt("blue.png", 0, 26, 50, 46), sheetAt("clipped.png", 20, 30, 60, 60)}),
             2);
    map().SetScale(TMapVyk::DenominatorToScale(1000));
    map().SetCentreX(50);
    map().SetCentreY(0);
    // Map points (1 m = 1 mm on paper) and what lies there.
    const struct {
        double x, y;
        QRgb colour;
    } points[] = {
        {26, 20, qRgb(0, 0, 220)},   // the collar over the neighbour
        {31, 12, qRgb(0, 0, 220)},
        {23, 28.5, qRgb(255, 255, 255)}, // the collar over the paper
        {40, 0, qRgb(220, 0, 0)},    // the sheet over the neighbour
        {70, 25, qRgb(220, 0, 0)},
        {10, 0, qRgb(0, 0, 220)},    // the neighbour alone
        // The overlay over the neighbour, (220 · 100 + 0 · 155) / 255 and
        // (0 · 100 + 220 · 155) / 255, and over the paper.
        {35, -15, qRgb(86, 0, 134)},
        {75, -15, qRgb(241, 155, 155)},
    };
    // The colour at a map point of a picture whose view centre (50, 0) is
    // at `centre` (pixels), `perMm` pixels to a millimetre.
    auto check = [&](const QImage &image, QPointF centre, double perMm, const char *what) {
        SCOPED_TRACE(what);
        for (const auto &p : points) {
            const QPoint at(static_cast<int>(std::lround(centre.x() + (p.x - 50) * perMm)),
                            static_cast<int>(std::lround(centre.y() - p.y * perMm)));
            const QRgb got = image.pixel(at);
            EXPECT_TRUE(std::abs(qRed(got) - qRed(p.colour)) < 40 && std::abs(qGreen(got) - qGreen(p.colour)) < 40 &&
                        std::abs(qBlue(got) - qBlue(p.colour)) < 40)
                << p.x << "," << p.y << ": " << QColor(got).name().toStdString() << " want "
                << QColor(p.colour).name().toStdString();
        }
    };
    const double pxPerMm = 100 / 25.4;
    {
        const QString pdf = programFile(QStringLiteral("collar-map.pdf"));
        PdfPrinting printing(lib, pdf);
        platform::DeviceMode a4;
        a4.paperSize = 9;
        a4.orientation = 2;
        printing.printers.setDeviceMode(a4);
        printing.printers.device().setPageMargins(QMarginsF(5, 5, 5, 5), QPageLayout::Millimeter);
        setup.code = 9;
        setup.sheetWidth = 297;
        setup.sheetHeight = 210;
        setup.offset = 5;
        setup.horz = 287;
        setup.vert = 200;
        PrintingPreview preview(lib);
        w().N33Click();
        ASSERT_EQ(preview.shown, 1);
        const QList<QImage> sheets = pdfSheets(pdftoppm, pdf, 100);
        ASSERT_EQ(sheets.size(), 1);
        QDir().mkpath(testsupport::artefactFolder(QStringLiteral("app")));
        sheets.first().save(testsupport::artefactFolder(QStringLiteral("app")) + QStringLiteral("/collar-map-page.png"));
        check(sheets.first(), QPointF(297 / 2.0 * pxPerMm, 210 / 2.0 * pxPerMm), pxPerMm, "Карта");
        // The picture a report shows, as its picture object plays it.
        const std::optional<platform::gdi::Metafile> wmf =
            platform::gdi::Metafile::loadFromFile(programFile(QStringLiteral("map.wmf")));
        ASSERT_TRUE(wmf.has_value());
        const double perMm = 4;
        QImage played(static_cast<int>(wmf->mmWidth() * perMm / 100), static_cast<int>(wmf->mmHeight() * perMm / 100),
                      QImage::Format_RGB32);
        played.fill(Qt::white);
        {
            platform::gdi::PainterCanvas canvas(played);
            canvas.drawMetafile(*wmf, platform::gdi::Rect{0, 0, played.width(), played.height()});
        }
        check(played, QPointF(played.width() / 2.0, played.height() / 2.0), perMm, "map.wmf");
    }
    {
        const QString pdf = programFile(QStringLiteral("collar-picture.pdf"));
        platform::QtPrinterBackend printers;
        printers.setOutputFile(pdf);
        platform::DeviceMode a4;
        a4.paperSize = 9;
        a4.orientation = 2;
        printers.setDeviceMode(a4);
        printers.device().setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
        platform::ScopedService<platform::PrinterBackend> installed(printers);
        w().N52Click();
        const QList<QImage> sheets = pdfSheets(pdftoppm, pdf, 100);
        ASSERT_EQ(sheets.size(), 1);
        check(sheets.first(), QPointF((10 + 277 / 2.0) * pxPerMm, (10 + 190 / 2.0) * pxPerMm), pxPerMm, "Рисунок");
    }
}

// The map report templates of the program folder built by the frame's report
// engine over a map window: each report forms its page with the map picture
// at the map's scale, and the coordinate list lists the selected objects.
// The pages are drawn into the test artefacts for a person to look at.

#include "CommandFixtures.h"
#include "reports/PdfPrinting.h"

#include "app/FTolvane.h"
#include "app/MapPrinter.h"
#include "app/ReportPicture.h"
#include "platform/gdi/PainterCanvas.h"
#include "dialogs/FMapView.h"
#include "mapreports/MapReportFunctions.h"
#include "platform/gdi/Bitmap.h"
#include "mapreports/FrameReports.h"
#include "reports/build/FunctionLibraries.h"
#include "reports/export/ExcelExport.h"
#include "reports/export/XlsxWorkbook.h"
#include "support/Office.h"
#include "reports/export/RtfExport.h"
#include "reports/model/Components.h"
#include "reports/model/PreparedPages.h"
#include "reports/model/ReportLibrary.h"
#include "reports/model/TextLayout.h"
#include "support/Cs2cs.h"
#include "support/TestFiles.h"
#include "support/ZipMember.h"
#include "reports/output/PreviewWindows.h"
#include "reports/ui/PreviewForm.h"

#include <QApplication>
#include <QStandardPaths>
#include <QTreeWidget>

#include <QDir>
#include <QtMath>
#include <QProcess>
#include <QRegularExpression>

#include <QScopedValueRollback>


#include <gtest/gtest.h>
#include <map>
#include <functional>
#include <optional>

using namespace cmdtest;

namespace {

using testsupport::zipMember;

// The paper the user chooses in the printer set-up, on a printer with the
// virtual printer's 5 mm unprintable margins (A4 lying unless set).
class VirtualA4 : public app::MapPrinter {
public:
    explicit VirtualA4(app::ProgramServices &services) : installed(services.Printer, this) {}
    QScopedValueRollback<app::MapPrinter *> installed;
    int code = 9, orientation = 2;
    double width = 210, length = 297; // mm, upright
    bool SetupDialog(int) override { return true; }
    int Orientation() const override { return orientation; }
    int PaperSize() const override { return code; }
    double PhysicalWidth() const override { return orientation == 2 ? length : width; }
    double PhysicalHeight() const override { return orientation == 2 ? width : length; }
    double OffsetX() const override { return 5; }
    double OffsetY() const override { return 5; }
    double HorzSize() const override { return PhysicalWidth() - 10; }
    double VertSize() const override { return PhysicalHeight() - 10; }
};

class MapReportTemplates : public CommandTest {
protected:
    // A fresh report library for each test.
    reports::ReportLibrary &lib = services_.reportLibrary();
    void SetUp() override
    {
        CommandTest::SetUp();
        map().Store().SetProgramDir(
            testsupport::copyProgramFiles(dir_.file(QStringLiteral("program")), {"Default", "Reports"}));
        reports::resetRegistries(lib);
        reports::RegisterStandardFunctionLibraries(lib);
        reports::RegisterMapFunctionLibrary(lib);
        lib.MapPictures = &w().MapPictures();
        // The picture's size per pixel, as opening a project measures it.
        map().ResetPicture();
    }
    void TearDown() override
    {
        lib.MapPictures = nullptr;
        reports::resetRegistries(lib);
        CommandTest::TearDown();
    }

    // A layer "parcels" of one square parcel of 10 by 10 m, selected; its
    // index.
    int selectSquareParcel()
    {
        const int parcels = addLayer(
            QStringLiteral("parcels"),
            shapes(5, {100, 200, 110, 210},
                   {polyPoints(5, {{{100, 200}, {100, 210}, {110, 210}, {110, 200}, {100, 200}}})}),
            1);
        select(parcels, 0);
        return parcels;
    }

    // The texts of the coordinate list's one page.
    QStringList coordinateListTexts()
    {
        reports::TfrEMFPages &pages = *engine.Report().EMFPages;
        firstPage(QStringLiteral("Ведомость координат объектов"));
        if (pages.Count() != 1)
            return {};
        pages.ObjectsToPage(0);
        QStringList texts;
        for (const auto &o : pages[0].Page->Objects)
            texts << o->Memo.join(u'|').remove(reports::kParagraphEnd);
        pages[0].Page.reset();
        return texts;
    }

    // The one prepared page of a report (a band split over pages would
    // move the map to a page of its own), drawn at its size and saved among
    // the artefacts.
    QImage firstPage(const QString &name)
    {
        reports::TfrEMFPages &pages = *engine.Report().EMFPages;
        EXPECT_EQ(pages.Count(), 1) << name.toStdString();
        if (pages.Count() < 1)
            return {};
        reports::TfrEMFPage &p = pages[0];
        platform::gdi::Bitmap picture(p.Metrics.PaperWidth, p.Metrics.PaperHeight);
        p.Visible = true;
        pages.Draw(0, picture.canvas(), QRect(0, 0, picture.width(), picture.height()));
        p.Visible = false;
        const QImage image = picture.image();
        image.save(QDir(testsupport::artefactFolder(QStringLiteral("mapreports"))).filePath(name + QStringLiteral(".png")));
        return image;
    }

    // One black line of 100 m across the middle of the view, at 1:1000.
    void viewLineAt1000()
    {
        const int line =
            addLayer(QStringLiteral("line"), shapes(3, {0, 0, 100, 0}, {polyPoints(3, {{{0, 0}, {100, 0}}})}), 1);
        layer(line).PenColor = 0;
        layer(line).PenWidth = 0.5;
        map().SetScale(TMapVyk::DenominatorToScale(1000));
        map().SetCentreX(50);
        map().SetCentreY(0);
    }

    reports::FrameReportEngine engine{lib};
    QScopedValueRollback<reports::ReportEngine *> installed{services_.Reports, &engine};
    VirtualA4 printer{services_};
};

// The dark pixels of a row: from the first to the last.
int darkSpan(const QImage &image, int y)
{
    int first = -1, last = -1;
    for (int x = 0; x < image.width(); ++x)
        if (qGray(image.pixel(x, y)) < 128) {
            if (first < 0)
                first = x;
            last = x;
        }
    return first < 0 ? 0 : last - first + 1;
}

} // namespace

TEST_F(MapReportTemplates, PlanShowsTheMapAtItsScale)
{
    viewLineAt1000();
    w().N135Click();
    const QImage page = firstPage(QStringLiteral("План"));
    ASSERT_FALSE(page.isNull());
    const double unitsPerMm = page.width() / 297.0;
    // The picture's middle row holds the line: 100 mm long on the page.
    int longest = 0;
    for (int y = page.height() / 2 - 5; y <= page.height() / 2 + 5; ++y)
        longest = std::max(longest, darkSpan(page, y));
    EXPECT_NEAR(longest / unitsPerMm, 100, 1.5);
}

// The map's report commands build no file the report cannot read: "Отчёт"
// with an XML template (the old writer's ".fr3") typed as the name, and a
// template of the "Reports" folder that is one (the frame's roads and
// "Изменить": StartUpTest). Each says why; the frame's report keeps the template
// it had and its name, so no later save writes it over the file; the files
// stay byte for byte as they were.
TEST_F(MapReportTemplates, AFileTheReportCannotReadIsRefusedOnEveryRoad)
{
    const QDir reportsFolder(QDir(map().Store().ProgramDir()).filePath(QStringLiteral("Reports")));
    const QString sheet = reportsFolder.filePath(QStringLiteral("Планшет.frf"));
    ASSERT_TRUE(engine.LoadFromFile(sheet));
    const reports::Page *page = engine.Report().Pages[0].get();
    const QByteArray xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<TfrxReport Version=\"3.0\">"
                           "<TfrxReportPage Name=\"Page1\"/></TfrxReport>";
    const QString fr3 = dir_.write(QStringLiteral("old-writer.fr3"), xml);
    const QString drawing = reportsFolder.filePath(QStringLiteral("Чертёж.frf"));
    {
        QFile out(drawing);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(xml);
    }
    const struct {
        const char *what;
        bool asked; // the file is chosen in the open dialog
        std::function<void()> run;
        QString file;
    } roads[] = {
        {"Печать → Отчёт", true, [this] { w().N130Click(); }, fr3},
        {"Печать → Чертёж", false, [this] { w().N124Click(); }, drawing},
    };
    for (const auto &road : roads) {
        SCOPED_TRACE(road.what);
        testsupport::ScriptedAnswers answers;
        if (road.asked)
            answers.openFile(road.file);
        answers.reply(platform::mrOk); // an XML template
        road.run();
        EXPECT_TRUE(answers.exhausted());
        ASSERT_EQ(answers.messages().size(), 1u);
        EXPECT_TRUE(answers.messages()[0].text.contains(QStringLiteral("tolvane-fr3")));
        EXPECT_EQ(engine.Report().Pages[0].get(), page);
        EXPECT_EQ(engine.Report().FileName, sheet);
        EXPECT_EQ(engine.Report().EMFPages->Count(), 0);
        EXPECT_EQ(testsupport::readFile(road.file), xml);
    }
}

TEST_F(MapReportTemplates, DrawingAndSheetDrawTheirOwnPictures)
{
    viewLineAt1000();
    QFile::remove(QDir(map().Store().ProgramDir()).filePath(QStringLiteral("map.wmf")));
    w().N124Click();
    QImage page = firstPage(QStringLiteral("Чертёж"));
    ASSERT_FALSE(page.isNull());
    EXPECT_TRUE(QFile::exists(QDir(map().Store().ProgramDir()).filePath(QStringLiteral("map.wmf"))));
    int longest = 0;
    for (int y = 0; y < page.height() / 2 + 40; ++y)
        longest = std::max(longest, darkSpan(page, y));
    EXPECT_NEAR(longest / (page.width() / 297.0), 100, 1.5);

    w().N95Click();
    page = firstPage(QStringLiteral("Планшет"));
    ASSERT_FALSE(page.isNull());
}

// "Планшет" of the demo with the scanned sheets switched off (a clean plan,
// the layer under every other, no sheet drawn last): the picture the report
// shows ("map.wmf", as its picture object plays it) is the picture the map
// draws; the labels, street names and point numbers stand on the map, not
// on boxes of the last parcel's fill.
TEST_F(MapReportTemplates, TheSheetWithTheScannedSheetsOffShowsWhatTheMapDraws)
{
    if (!QFile::exists(testsupport::programFolder() + QStringLiteral("/Demo/demo.tvp")))
        GTEST_SKIP() << "the demo project is not built";
    ASSERT_TRUE(w().ReadProject(testsupport::copyDemoProject(folder(QStringLiteral("demo")))));
    map().ResetPicture();
    std::vector<TMapLayer> &layers = map().Store().Project().Layers;
    const auto sheets = std::find_if(layers.begin(), layers.end(),
                                     [](const TMapLayer &l) { return l.Name == QStringLiteral("Планшеты съёмки"); });
    ASSERT_NE(sheets, layers.end());
    sheets->Visible = false;
    // The grid picture of the sheet's template, as its DrawGreed asks for it.
    const mapengine::RenderedMap drawn =
        drawReportPicture(w(), mapengine::gridPictureView(map().View(), 18760, 19460, 100));
    const std::optional<platform::gdi::Metafile> shown =
        platform::gdi::Metafile::loadFromFile(QDir(map().Store().ProgramDir()).filePath(QStringLiteral("map.wmf")));
    ASSERT_TRUE(shown.has_value());
    // 6 pixels a millimetre.
    const int width = 1126, height = 1168;
    auto play = [&](const platform::gdi::Metafile &m) {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::white);
        platform::gdi::PainterCanvas canvas(image);
        canvas.drawMetafile(m, platform::gdi::Rect{0, 0, width, height});
        return image;
    };
    const QImage a = play(drawn.picture), b = play(*shown);
    b.save(QDir(testsupport::artefactFolder(QStringLiteral("mapreports"))).filePath(QStringLiteral("sheet-off.png")));
    // The file's 0.01 mm units move an edge by a pixel here and there; a box
    // behind every label covers whole patches.
    int differing = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            differing += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q)) > 96;
        }
    EXPECT_LT(differing, width * height / 200) << differing;
}

// The object view's "Рисунка на чистом листе": its sketch alone on the
// sheet, at the sketch's scale (a parcel of 10 m sides as long as the view
// draws it); without the template in the "Reports" folder it says so.
TEST_F(MapReportTemplates, TheObjectViewsSketchPrintsOnABlankSheet)
{
    selectSquareParcel();
    TMapView *v = MapView(w().MapHost());
    const QString blank = QDir(map().Store().ProgramDir())
                              .filePath(QStringLiteral("Reports/Участок на чистом листе для окна просмотр объектов.frf"));
    for (const bool shipped : {true, false}) {
        SCOPED_TRACE(shipped ? "shipped" : "no template");
        if (!shipped)
            ASSERT_TRUE(QFile::remove(blank));
        testsupport::ScriptedAnswers answers;
        double side = 0; // mm of the sketch
        answers.dialog([&](QDialog &d) {
            QApplication::processEvents();
            side = 10 * v->View.Scale / 100;
            v->nBlankSheet->trigger();
            return d.result();
        });
        if (!shipped)
            answers.reply(platform::mrOk);
        w().aVykView->trigger();
        EXPECT_TRUE(answers.exhausted());
        if (!shipped) {
            ASSERT_EQ(answers.messages().size(), 1u);
            EXPECT_EQ(answers.messages()[0].text, QStringLiteral("Не найден файл шаблона - ") + blank);
            continue;
        }
        EXPECT_TRUE(answers.messages().empty());
        const QImage page = firstPage(QStringLiteral("Участок на чистом листе"));
        ASSERT_FALSE(page.isNull());
        ASSERT_GT(side, 20);
        // Across the sketch's middle, from the square's left side to its right.
        int top = -1, bottom = -1;
        for (int y = 0; y < page.height(); ++y)
            if (darkSpan(page, y) > 0) {
                top = top < 0 ? y : top;
                bottom = y;
            }
        ASSERT_GE(top, 0);
        EXPECT_NEAR(darkSpan(page, (top + bottom) / 2) / (page.width() / 297.0), side, 1);
    }
}

// "План" and "Чертёж" on the paper and orientation chosen in their printer
// set-up: the page is that paper, the plan's map fills its printable area
// with the scale's caption in the map's lower right corner, the drawing's
// map fills it above the title block, which lies at its foot as wide as the
// map; the map keeps its scale (a line of 100 m is 100 mm). The page stayed
// A4 lying: upright the plan's south was cut off, on A3 half the map was
// lost and the caption stood in its middle.
TEST_F(MapReportTemplates, PlanAndDrawingTakeThePaperChosen)
{
    viewLineAt1000();
    const struct {
        const char *paper;
        int code;
        double width, length; // mm, upright
        int orientation;      // 1 upright, 2 lying
    } papers[] = {{"A4 upright", 9, 210, 297, 1}, {"A4 lying", 9, 210, 297, 2},
                  {"A3 upright", 8, 297, 420, 1}, {"A3 lying", 8, 297, 420, 2}};
    const struct {
        const char *name;
        void (TTolvane::*command)();
    } commands[] = {{"План", &TTolvane::N135Click}, {"Чертёж", &TTolvane::N124Click}};
    for (const auto &c : commands)
        for (const auto &p : papers) {
            SCOPED_TRACE(std::string(c.name) + ", " + p.paper);
            printer.code = p.code;
            printer.width = p.width;
            printer.length = p.length;
            printer.orientation = p.orientation;
            (w().*c.command)();
            const QImage page = firstPage(QString::fromUtf8(c.name) + u' ' + QString::fromLatin1(p.paper));
            ASSERT_FALSE(page.isNull());
            reports::TfrEMFPages &pages = *engine.Report().EMFPages;
            const bool lying = p.orientation == 2;
            const double sheetWidth = lying ? p.length : p.width, sheetHeight = lying ? p.width : p.length;
            EXPECT_EQ(pages[0].PaperWidth, qRound(sheetWidth * 10));
            EXPECT_EQ(pages[0].PaperHeight, qRound(sheetHeight * 10));
            EXPECT_EQ(pages[0].Orientation, lying ? 1 : 0);
            const double unitsPerMm = page.width() / sheetWidth;
            pages.ObjectsToPage(0);
            std::map<QString, QRectF> mm; // the objects on the sheet, millimetres
            for (const auto &o : pages[0].Page->Objects)
                mm[o->Name] = QRectF(o->Left / unitsPerMm, o->Top / unitsPerMm, o->Width / unitsPerMm,
                                     o->Height / unitsPerMm);
            pages[0].Page.reset();
            const QRectF map = mm[QStringLiteral("Picture1")];
            ASSERT_FALSE(map.isEmpty());
            // Within the printable area (5 mm from each edge), filling it.
            EXPECT_GE(map.left(), 5 - 0.5);
            EXPECT_GE(map.top(), 5 - 0.5);
            EXPECT_LE(map.right(), sheetWidth - 5 + 0.5);
            EXPECT_GE(map.right(), sheetWidth - 10 - 0.5);
            if (QString::fromUtf8(c.name) == QStringLiteral("План")) {
                EXPECT_NEAR(map.bottom(), sheetHeight - 5, 0.5);
                const QRectF caption = mm[QStringLiteral("Memo1")];
                EXPECT_TRUE(map.contains(caption));
                EXPECT_LT(map.right() - caption.right(), 10);
                EXPECT_LT(map.bottom() - caption.bottom(), 10);
            } else {
                // The title block: two rows of two cells under the map, the
                // right ones ending where the map does.
                const QRectF first = mm[QStringLiteral("Memo1")], scale = mm[QStringLiteral("Memo2")];
                const QRectF maker = mm[QStringLiteral("Memo3")], date = mm[QStringLiteral("Memo4")];
                EXPECT_GE(first.top(), map.bottom());
                EXPECT_NEAR(maker.top(), first.bottom(), 0.5);
                EXPECT_NEAR(maker.bottom(), sheetHeight - 10, 0.5);
                EXPECT_NEAR(first.left(), map.left(), 0.5);
                EXPECT_NEAR(scale.left(), first.right(), 0.5);
                EXPECT_NEAR(scale.right(), map.right(), 0.5);
                EXPECT_NEAR(date.right(), map.right(), 0.5);
                EXPECT_NEAR(scale.top(), first.top(), 0.5);
                EXPECT_NEAR(date.top(), maker.top(), 0.5);
            }
            // The line across the map's middle: 100 mm.
            int longest = 0;
            const int middle = qRound((map.top() + map.height() / 2) * unitsPerMm);
            for (int y = middle - 8; y <= middle + 8; ++y)
                longest = std::max(longest, darkSpan(page, y));
            EXPECT_NEAR(longest / unitsPerMm, 100, 1.5);
        }
}

namespace {

// A PDF's first sheet at 100 dots to the inch, and the words on it (points
// from the top left).
struct PdfSheet {
    QImage image;
    std::map<QString, QRectF> words;
    // The box of the pixels that pass the test, from the row given down.
    QRect box(const std::function<bool(QRgb)> &test, int from = 0) const
    {
        QRect found;
        for (int y = std::max(0, from); y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (test(image.pixel(x, y)))
                    found = testsupport::grow(found, x, y);
        return found;
    }
    double pixels(double points) const { return points * 100 / 72; }
    double mm(int pixels) const { return pixels * 25.4 / 100; }
};

PdfSheet readPdf(const QString &pdf)
{
    PdfSheet sheet;
    QProcess p;
    p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("100"), QStringLiteral("-f"),
                                          QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
                                          QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf, pdf});
    p.waitForFinished(60000);
    sheet.image = QImage(pdf + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-f"), QStringLiteral("1"),
                                           QStringLiteral("-l"), QStringLiteral("1"), pdf, QStringLiteral("-")});
    p.waitForFinished(60000);
    static const QRegularExpression word(
        QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>"));
    for (const auto &m : word.globalMatch(QString::fromUtf8(p.readAllStandardOutput())))
        sheet.words.emplace(m.captured(5), QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                                  QPointF(m.captured(3).toDouble(), m.captured(4).toDouble())));
    return sheet;
}

bool green(QRgb c)
{
    return qGreen(c) > 150 && qRed(c) < 100 && qBlue(c) < 100;
}

bool dark(QRgb c)
{
    return qGray(c) < 128;
}

} // namespace

// "Чертёж" and "Планшет" exported with their pictures as the user exports
// them from the preview, read back by LibreOffice: the drawing's title block
// lies under its map in the RTF of either kind (its texts went to the
// page's top over the map, and a table lost the map), its cells framed in
// the table; the sheet's grid frame, coordinates and scale caption lie
// around its map in the RTF and the workbook (they were cut off with
// everything outside the map).
TEST_F(MapReportTemplates, DrawingAndSheetExportWhole)
{
    const QString office = testsupport::officeProgram();
    if (office.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "LibreOffice, pdftoppm or pdftotext is not installed: the exports are not read back";
    // A green field under the whole view: the map is the green on the sheet.
    const int field =
        addLayer(QStringLiteral("field"),
                 shapes(5, {-5000, -5000, 5000, 5000},
                        {polyPoints(5, {{{-5000, -5000}, {-5000, 5000}, {5000, 5000}, {5000, -5000}, {-5000, -5000}}})}),
                 1);
    layer(field).BrushColor = 0x00C000;
    layer(field).PenColor = 0x00C000;
    viewLineAt1000();

    reports::XlsxServers workbooks;
    reports::ScopedLibraryService use(lib.Spreadsheets, workbooks);
    auto rtf = [&](const QString &name, bool table) {
        reports::TfrRTFExport filter(lib);
        filter.ShowDialog = false;
        filter.ExportBitmaps = true;
        filter.ConvertToTable = table;
        const QString file = dir_.file(name);
        engine.Report().ExportTo(&filter, file);
        return file;
    };
    auto xlsx = [&](const QString &name) {
        reports::TfrOLEExcelExport filter(lib);
        filter.ShowDialog = false;
        const QString file = dir_.file(name);
        engine.Report().ExportTo(&filter, file);
        return file;
    };
    w().N124Click();
    QStringList files{rtf(QStringLiteral("drawing-paragraphs.rtf"), false), rtf(QStringLiteral("drawing-table.rtf"), true)};
    w().N95Click();
    files << rtf(QStringLiteral("sheet-paragraphs.rtf"), false) << xlsx(QStringLiteral("sheet.xlsx"));
    const QStringList pdfs = testsupport::officeConvertAll(office, files, dir_.path(), QStringLiteral("pdf"));
    ASSERT_EQ(pdfs.size(), files.size());

    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(files[i].toStdString());
        const PdfSheet sheet = readPdf(pdfs[i]);
        ASSERT_FALSE(sheet.image.isNull());
        const QRect map = sheet.box(green);
        ASSERT_FALSE(map.isNull());
        // The map fills the page across, as the preview shows it.
        EXPECT_GT(sheet.mm(map.width()), 240);
        for (const char16_t *text : {u"Чертёж", u"Исполнитель:"}) {
            const auto at = sheet.words.find(QString::fromUtf16(text));
            ASSERT_NE(at, sheet.words.end()) << QString::fromUtf16(text).toStdString();
            EXPECT_GE(sheet.pixels(at->second.top()), map.bottom()) << QString::fromUtf16(text).toStdString();
        }
        if (i == 1) {
            // The cells' lines under the map, as wide as the map.
            int longest = 0;
            for (int y = map.bottom() + 1; y < sheet.image.height(); ++y) {
                int run = 0;
                for (int x = 0; x < sheet.image.width(); ++x) {
                    run = dark(sheet.image.pixel(x, y)) ? run + 1 : 0;
                    longest = std::max(longest, run);
                }
            }
            EXPECT_GT(longest, map.width() * 9 / 10);
        }
    }
    for (int i = 2; i < 4; ++i) {
        SCOPED_TRACE(files[i].toStdString());
        const PdfSheet sheet = readPdf(pdfs[i]);
        ASSERT_FALSE(sheet.image.isNull());
        // Below the title "Планшет".
        const auto title = sheet.words.find(QStringLiteral("Планшет"));
        ASSERT_NE(title, sheet.words.end());
        const QRect map = sheet.box(green), drawn = sheet.box(dark, qCeil(sheet.pixels(title->second.bottom())) + 2);
        ASSERT_FALSE(map.isNull());
        // The frame 12.8 mm out from the map on every side, the caption
        // below it; the map is its 160 mm square, as the export scales it.
        const double side = sheet.mm(map.width());
        EXPECT_NEAR(sheet.mm(map.height()), side, 2);
        const double frame = 12.8 * side / 160;
        EXPECT_NEAR(sheet.mm(map.left() - drawn.left()), frame, 1.5);
        EXPECT_NEAR(sheet.mm(drawn.right() - map.right()), frame, 1.5);
        EXPECT_NEAR(sheet.mm(map.top() - drawn.top()), frame, 1.5);
        EXPECT_GT(sheet.mm(drawn.bottom() - map.bottom()), frame + 1.5);
    }
}

TEST_F(MapReportTemplates, CoordinateListShowsTheRowsAndTotals)
{
    const int parcels = selectSquareParcel();
    // The list runs as often as the user asks: each run replaces the work
    // table the one before read (the first run's query held it).
    for (int run = 1; run <= 3; ++run) {
        SCOPED_TRACE(run);
        reports::TfrEMFPages &pages = *engine.Report().EMFPages;
        pages.Clear();
        ASSERT_NO_THROW(w().N134Click());
        const QStringList texts = coordinateListTexts();
        ASSERT_EQ(pages.Count(), 1);
        const QString all = texts.join(u'\n');
        EXPECT_TRUE(all.contains(QStringLiteral("Площадь: 100"))) << all.toStdString();
        EXPECT_TRUE(all.contains(QStringLiteral("Периметр: 40"))) << all.toStdString();
        EXPECT_TRUE(all.contains(QStringLiteral("210"))) << all.toStdString();
        // The last row repeats the first vertex's number.
        EXPECT_EQ(texts.count(QStringLiteral("1")), 2) << all.toStdString();
    }
    // A run with nothing selected shows nothing and holds nothing either.
    map().Selection().Entries.clear();
    engine.Report().EMFPages->Clear();
    ASSERT_NO_THROW(w().N134Click());
    EXPECT_EQ(engine.Report().EMFPages->Count(), 0);
    select(parcels, 0);
    ASSERT_NO_THROW(w().N134Click());
    EXPECT_EQ(engine.Report().EMFPages->Count(), 1);
}

// A parcel in degrees is listed to eight decimals (a millimetre): with two,
// as for metres, each vertex was rounded to a kilometre.
TEST_F(MapReportTemplates, CoordinateListOfDegreesKeepsTheMillimetre)
{
    const int parcels = addLayer(
        QStringLiteral("gps"),
        shapes(5, {38.1234567, 55.1111111, 38.1244567, 55.1121111},
               {polyPoints(5, {{{38.1234567, 55.1111111}, {38.1234567, 55.1121111}, {38.1244567, 55.1121111},
                                {38.1244567, 55.1111111}, {38.1234567, 55.1111111}}})}),
        1);
    select(parcels, 0);
    engine.Report().EMFPages->Clear();
    ASSERT_NO_THROW(w().N134Click());
    const QString all = coordinateListTexts().join(u'\n');
    // Written as the interface writes numbers.
    for (const char *value : {"55,11111110", "38,12345670", "55,11211110", "38,12445670"})
        EXPECT_TRUE(all.contains(QString::fromLatin1(value))) << value << "\n" << all.toStdString();
}

// The lengths, perimeter and area of a parcel in degrees are listed in
// metres and square metres on its layer's ellipsoid (WGS 84, on which GPS
// gives degrees, or the one the layer's "Ellipsoid" names), as PROJ's geod
// and an equal-area projection (cs2cs) have them: they were listed in degrees
// (each leg "0.00") and square degrees.
TEST_F(MapReportTemplates, CoordinateListOfDegreesMeasuresInMetres)
{
    if (!testsupport::haveGeod() || !testsupport::haveCs2cs())
        GTEST_SKIP() << "geod and cs2cs are not installed (package proj-bin)";
    const std::vector<std::pair<double, double>> &ring = gpsRing();
    const int parcels = addGpsParcel();
    select(parcels, 0);
    for (const char *ellipsoid : {"", "krass"}) {
        layer(parcels).Ellipsoid = QString::fromLatin1(ellipsoid);
        const QString referee = *ellipsoid ? QString::fromLatin1(ellipsoid) : QStringLiteral("WGS84");
        engine.Report().EMFPages->Clear();
        ASSERT_NO_THROW(w().N134Click());
        const QString all = coordinateListTexts().join(u'\n');
        // Numbers as the interface writes them: a decimal comma.
        const auto number = [](double v) { return QString::number(v, 'f', 2).replace(u'.', u','); };
        double perimeter = 0;
        for (const testsupport::GeodLeg &leg : testsupport::geodLegs(referee, ring)) {
            perimeter += leg.Length;
            EXPECT_TRUE(all.contains(number(leg.Length))) << leg.Length << " " << referee.toStdString() << "\n"
                                                          << all.toStdString();
        }
        const double area = std::fabs(testsupport::equalAreaRingArea(referee, ring));
        EXPECT_TRUE(all.contains(QStringLiteral("Площадь: ") + number(area) + QStringLiteral(" кв. м")))
            << area << " " << referee.toStdString() << "\n" << all.toStdString();
        EXPECT_TRUE(all.contains(QStringLiteral("Периметр: ") + number(perimeter) + QStringLiteral(" м")))
            << perimeter << " " << referee.toStdString() << "\n" << all.toStdString();
    }
}

// The coordinate list exported to a workbook, as from its preview: the
// sheet's page margins, read back from the file, are those the report's page
// prints with. Its page leaves them at 0, which is the printer's unprintable
// margin (5 mm on the virtual printer); a sheet with margins of 0 printed
// its frame to the paper's edge.
TEST_F(MapReportTemplates, CoordinateListWorkbookKeepsThePagesMargins)
{
    selectSquareParcel();
    ASSERT_NO_THROW(w().N134Click());
    ASSERT_EQ(engine.Report().EMFPages->Count(), 1);
    const reports::TfrEMFPage &page = (*engine.Report().EMFPages)[0];
    ASSERT_EQ(page.Margins[0], 0);

    reports::XlsxServers workbooks;
    reports::ScopedLibraryService use(lib.Spreadsheets, workbooks);
    reports::TfrOLEExcelExport filter(lib);
    filter.ShowDialog = false;
    // Kept among the artefacts for a person to open (and print).
    const QString file =
        QDir(testsupport::artefactFolder(QStringLiteral("mapreports"))).filePath(QStringLiteral("Ведомость координат.xlsx"));
    QFile::remove(file);
    engine.Report().ExportTo(&filter, file);
    const QString sheet = QString::fromUtf8(zipMember(file, "xl/worksheets/sheet1.xml"));
    const QRegularExpressionMatch margins = QRegularExpression(QStringLiteral(
        "<pageMargins left=\"([0-9.]+)\" right=\"([0-9.]+)\" top=\"([0-9.]+)\" bottom=\"([0-9.]+)\"")).match(sheet);
    ASSERT_TRUE(margins.hasMatch()) << sheet.left(2000).toStdString();
    // Inches in the file.
    for (int i = 1; i <= 4; ++i)
        EXPECT_NEAR(margins.captured(i).toDouble() * 25.4, 5, 0.05) << i;
}

namespace {

// The preview as the user sees it, and its printing: the preview is drawn
// among the artefacts (whole page), then the report printed from it.
class ShownAndPrintedPreview : public reports::PreviewWindows {
public:
    QString shot;
    int shown = 0;
    void Show(reports::TfrReport &report, const QString &caption) override
    {
        ++shown;
        reports::TfrPreviewForm form(report.Library());
        form.setWindowTitle(caption);
        report.ModalPreview = false;
        form.resize(1000, 760);
        form.ShowReport(report);
        QApplication::processEvents();
        form.resize(1000, 760);
        QApplication::processEvents();
        form.SetZoomItem(2);
        QApplication::processEvents();
        form.grab().save(shot);
        // The preview's print button waits for a printer of the platform;
        // the virtual one prints what the preview held.
        form.Disconnect();
        report.PrintPreparedReport(QString(), 1, true, 0);
    }
};

// The longest horizontal span of magenta pixels in any row.
int magentaSpan(const QImage &image)
{
    int longest = 0;
    for (int y = 0; y < image.height(); ++y) {
        int first = -1, last = -1;
        const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = row[x];
            if (qRed(c) > 200 && qGreen(c) < 90 && qBlue(c) > 200) {
                if (first < 0)
                    first = x;
                last = x;
            }
        }
        if (first >= 0)
            longest = std::max(longest, last - first + 1);
    }
    return longest;
}

} // namespace

// On the demo project each report command builds its report, shows it in
// the preview and prints it into a PDF on the report's paper; at 1:1000 a
// line of 100 m on the map measures 100 mm on the printed sheet.
TEST_F(MapReportTemplates, DemoReportsPrintAtScale)
{
    const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (pdftoppm.isEmpty())
        GTEST_SKIP() << "pdftoppm is not installed: the printed sheets are not checked";
    ASSERT_TRUE(w().ReadProject(testsupport::copyDemoProject(folder(QStringLiteral("demo")))));
    map().ResetPicture();
    const int parcels = map().Store().Project().ActiveLayer;
    // The sheet's grid picture (160 m square at 1:1000) moves its upper left
    // corner down to whole hundreds of metres: the view's corner lies just
    // past them, so that the line stays inside that picture too.
    map().SetScale(TMapVyk::DenominatorToScale(1000));
    const double cx = std::floor(map().View().CenterX / 100) * 100 + 80.5;
    const double cy = std::floor(map().View().CenterY / 100) * 100 + 79.5;
    writeLayer(work_, QStringLiteral("line"),
               shapes(3, {cx - 50, cy, cx + 50, cy}, {polyPoints(3, {{{cx - 50, cy}, {cx + 50, cy}}})}), 1);
    ASSERT_TRUE(w().OpenLayer(QDir(work_).filePath(QStringLiteral("line.shp")), -1, true));
    w().RebuildLayerList(false);
    // Its row moved to the top, as the user drags it: it is drawn last.
    QTreeWidget *rows = w().ListLayers;
    rows->insertTopLevelItem(0, rows->takeTopLevelItem(rows->topLevelItemCount() - 1));
    TMapLayer &line = layer(static_cast<int>(map().Store().Project().Layers.size()) - 1);
    line.PenColor = 0xFF00FF;
    line.PenWidth = 0.5;
    map().SetCentreX(cx);
    map().SetCentreY(cy);
    map().SetScale(TMapVyk::DenominatorToScale(1000));
    select(parcels, 0);

    PdfPrinting printing(lib, dir_.file(QStringLiteral("report.pdf")));
    ShownAndPrintedPreview preview;
    reports::ScopedLibraryService installedPreview(lib.Previews, preview);
    const QString shots = testsupport::artefactFolder(QStringLiteral("mapreports"));

    const struct {
        const char *name;
        void (TTolvane::*command)();
        bool landscape;
        bool map;
    } cases[] = {
        {"report-plan", &TTolvane::N135Click, true, true},
        {"report-drawing", &TTolvane::N124Click, true, true},
        {"report-sheet", &TTolvane::N95Click, false, true},
        {"report-coordinate-list", &TTolvane::N134Click, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString pdf = dir_.file(QString::fromLatin1(c.name) + QStringLiteral(".pdf"));
        printing.printers.setOutputFile(pdf);
        preview.shot = QDir(shots).filePath(QString::fromLatin1(c.name) + QStringLiteral(".png"));
        preview.shown = 0;
        (w().*c.command)();
        EXPECT_EQ(preview.shown, 1);
        // 10 pixels a millimetre.
        const QList<QImage> sheets = pdfSheets(pdftoppm, pdf, 254);
        ASSERT_EQ(sheets.size(), 1);
        const QImage &sheet = sheets.first();
        EXPECT_NEAR(sheet.width(), c.landscape ? 2970 : 2100, 2);
        EXPECT_NEAR(sheet.height(), c.landscape ? 2100 : 2970, 2);
        if (c.map) {
            EXPECT_NEAR(magentaSpan(sheet), 1000, 15);
        }
    }
}

// The designer's data-set lists and field wizard find the frame's query and
// its report data source among the frame window's components, for as long as
// the frame's report engine lives.
TEST(FrameReportComponents, TheFramesQueryIsListedWhileItsEngineLives)
{
    reports::ReportLibrary library;
    const auto names = [&library](reports::ComponentClass kind) {
        QStringList out;
        for (const reports::ListedComponent &c : reports::FillComponentList(library.Components, nullptr, kind))
            out << c.Name;
        return out;
    };
    {
        reports::FrameReportEngine engine(library);
        EXPECT_EQ(names(reports::ComponentClass::AnyDataSet), QStringList{QStringLiteral("Start.QuerySQL")});
        EXPECT_EQ(names(reports::ComponentClass::DBDataSet), QStringList{QStringLiteral("Start.frQuerySQL")});
    }
    EXPECT_TRUE(names(reports::ComponentClass::AnyDataSet).isEmpty());
}

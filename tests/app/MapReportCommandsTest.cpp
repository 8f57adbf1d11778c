// The map window's report commands: the coordinate list of the selection
// into "points.db" and its template, the plan at the printer's page, the
// sheet and drawing templates, and the export of the map picture, with a
// recording report engine and a fake printer.

#include "CommandFixtures.h"

#include "app/FTolvane.h"
#include "app/MapPrinter.h"
#include "mapengine/RenderJob.h"
#include "platform/db/Table.h"
#include "reports/output/ReportEngine.h"
#include "support/Cs2cs.h"
#include "support/ScriptedAnswers.h"

#include <QDir>
#include <QFile>

#include <QScopedValueRollback>

#include <cmath>

#include <gtest/gtest.h>

using namespace cmdtest;

namespace {

// Records what the commands hand to the report engine; the row count of
// the coordinate list's table is the default engine's query.
class ShownReports : public reports::ReportEngine {
public:
    explicit ShownReports(app::ProgramServices &services) : installed(services.Reports, this) {}
    QScopedValueRollback<reports::ReportEngine *> installed;
    void ShowReport() override
    {
        ++shown;
        shownPictureWidth = Variables[QStringLiteral("WmfWidth")].toDouble();
    }
    int shown = 0;
    double shownPictureWidth = 0;
};

class FakePrinter : public app::MapPrinter {
public:
    explicit FakePrinter(app::ProgramServices &services) : installed(services.Printer, this) {}
    QScopedValueRollback<app::MapPrinter *> installed;
    bool accept = true;
    int asked = 0, preset = 0;
    bool SetupDialog(int orientation) override
    {
        ++asked;
        preset = orientation;
        return accept;
    }
    int Orientation() const override { return 2; }
    double HorzSize() const override { return 287; }
    double VertSize() const override { return 200; }
};

class MapReportCommands : public CommandTest {
protected:
    QString programFile(const QString &name) { return QDir(map().Store().ProgramDir()).filePath(name); }
    void writeTemplate(const QString &name)
    {
        QDir().mkpath(programFile(QStringLiteral("Reports")));
        writeFile(programFile(QStringLiteral("Reports/") + name), QByteArray("template"));
    }
    // The full name a command uses for a template of the "Reports" folder.
    QString templateName(const QString &name)
    {
        return map().Store().ProgramDir() + QStringLiteral("/Reports/") + name;
    }
    ShownReports reports{services_};
};

} // namespace

TEST_F(MapReportCommands, CoordinateListOfASquareAndASquareWithAHole)
{
    // A 10 x 10 square away from the origin, and a 10 x 10 square at the
    // origin with a 2 x 2 hole (outer ring clockwise, hole counter-clockwise).
    const ShapePair p = shapes(
        5, {0, 0, 110, 210},
        {polyPoints(5, {{{100, 200}, {100, 210}, {110, 210}, {110, 200}, {100, 200}}}),
         polyPoints(5, {{{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}}, {{4, 4}, {6, 4}, {6, 6}, {4, 6}, {4, 4}}})});
    const int parcels = addLayer(QStringLiteral("parcels"), p, 2);
    select(parcels, 0);
    select(parcels, 1);

    testsupport::ScriptedAnswers answers;
    answers.reply(platform::mrOk);
    w().N134Click();
    // No template: its full name is shown and no other template is built.
    ASSERT_EQ(answers.messages().size(), 1u);
    EXPECT_EQ(answers.messages()[0].text,
              QStringLiteral("Не найден файл шаблона - ") + templateName(QStringLiteral("Ведомость координат объектов.frf")));
    EXPECT_EQ(reports.shown, 0);
    EXPECT_DOUBLE_EQ(reports.Variables[QStringLiteral("Area")].toDouble(), 100 + 96);
    EXPECT_DOUBLE_EQ(reports.Variables[QStringLiteral("Perimetr")].toDouble(), 40 + 48);
    EXPECT_EQ(reports.Variables[QStringLiteral("XMin")].toDouble(), 0);
    EXPECT_EQ(reports.Variables[QStringLiteral("YMax")].toDouble(), 210);

    platform::db::Table table;
    table.setDatabaseName(map().Store().ProgramDir());
    table.setTableName(QStringLiteral("points.db"));
    table.open();
    EXPECT_EQ(table.recordCount(), 15);
    table.last();
    EXPECT_EQ(table.fieldByName(u"Number").asFloat(), 9); // the hole closes on its first number
    table.close();
    // The layer's objects keep their shapes.
    EXPECT_EQ(read(parcels, 1).Parts.size(), 2u);

    writeTemplate(QStringLiteral("Ведомость координат объектов.frf"));
    w().N134Click();
    EXPECT_EQ(reports.shown, 1);
    EXPECT_TRUE(reports.FileName.endsWith(QStringLiteral("Ведомость координат объектов.frf")));

    // An empty selection leaves an empty table and shows nothing.
    map().Selection().Entries.clear();
    w().N134Click();
    EXPECT_EQ(reports.shown, 1);
    table.open();
    EXPECT_EQ(table.recordCount(), 0);
}

// A parcel of zone 7 metres shown through the layer's projection is listed
// in degrees, and its perimeter and area are those of its geodesics on the
// projection's ellipsoid (Krassovsky's), as PROJ's geod and an equal-area
// projection (cs2cs) have them for the degrees the metres stand for: they
// came out in degrees and square degrees.
TEST_F(MapReportCommands, CoordinateListOfMetresShownInDegreesMeasuresOnTheEllipsoid)
{
    if (!testsupport::haveGeod() || !testsupport::haveCs2cs())
        GTEST_SKIP() << "geod and cs2cs are not installed (package proj-bin)";
    const QString zone7 = QStringLiteral("+proj=tmerc +ellps=krass +lon_0=39 +x_0=7500000 +k=1");
    const std::vector<std::pair<double, double>> degrees = {{40.5, 64.5}, {40.52, 64.51}, {40.53, 64.49}, {40.5, 64.5}};
    const std::vector<std::pair<double, double>> metres =
        testsupport::cs2cs((QStringLiteral("+proj=longlat +ellps=krass +to ") + zone7).split(u' '), degrees);
    ASSERT_EQ(metres.size(), degrees.size());
    std::vector<Pt> ring;
    for (const auto &[x, y] : metres)
        ring.push_back({x, y});
    const int parcels = addLayer(
        QStringLiteral("zone7"),
        shapes(5, {metres[0].first, metres[2].second, metres[2].first, metres[1].second}, {polyPoints(5, {ring})}), 1);
    projectToZone7(parcels);
    select(parcels, 0);
    testsupport::ScriptedAnswers answers;
    answers.reply(platform::mrOk);
    w().N134Click();

    double perimeter = 0;
    for (const testsupport::GeodLeg &leg : testsupport::geodLegs(QStringLiteral("krass"), degrees))
        perimeter += leg.Length;
    EXPECT_NEAR(reports.Variables[QStringLiteral("Perimetr")].toDouble(), perimeter, 1e-3);
    // The straight sides of the equal-area projection stand off the
    // geodesics of two kilometres by far less than a square metre.
    EXPECT_NEAR(reports.Variables[QStringLiteral("Area")].toDouble(),
                std::fabs(testsupport::equalAreaRingArea(QStringLiteral("krass"), degrees)), 1);
    // Listed in degrees.
    EXPECT_NEAR(reports.Variables[QStringLiteral("XMin")].toDouble(), 40.5, 1e-8);
}

TEST_F(MapReportCommands, PlanIsBuiltAtThePrintersPageAndTheViewComesBack)
{
    addLayer(QStringLiteral("lines"), twoLines(), 2);
    map().SetPictureWidth(12345);
    map().SetPictureHeight(6789);
    map().SetCentreX(50);
    map().SetCentreY(25);
    writeTemplate(QStringLiteral("План.frf"));
    FakePrinter printer{services_};

    printer.accept = false;
    w().N135Click();
    EXPECT_EQ(printer.preset, 2); // landscape
    EXPECT_EQ(reports.shown, 0);
    EXPECT_FALSE(map().View().PictureMode);
    EXPECT_EQ(map().View().PictureWidth, 12345);

    printer.accept = true;
    w().N135Click();
    EXPECT_EQ(reports.shown, 1);
    EXPECT_EQ(reports.shownPictureWidth, 28700);
    EXPECT_EQ(reports.Variables[QStringLiteral("WmfHeight")].toDouble(), 20000);
    EXPECT_TRUE(QFile::exists(programFile(QStringLiteral("map.wmf"))));
    EXPECT_TRUE(QFile::exists(programFile(QStringLiteral("tmp.wmf"))));
    EXPECT_FALSE(map().View().PictureMode);
    EXPECT_EQ(map().View().PictureWidth, 12345);
    EXPECT_EQ(map().View().PictureHeight, 6789);
    EXPECT_EQ(map().View().CenterX, 50);
    EXPECT_EQ(map().View().CenterY, 25);
}

TEST_F(MapReportCommands, PlanIsNotShownWhenTheRedrawFails)
{
    addLayer(QStringLiteral("lines"), twoLines(), 2);
    writeTemplate(QStringLiteral("План.frf"));
    FakePrinter printer{services_};
    // "map.wmf" cannot be written where a folder takes its name.
    QDir().mkpath(programFile(QStringLiteral("map.wmf")));
    EXPECT_ANY_THROW(w().N135Click());
    EXPECT_EQ(reports.shown, 0);
    EXPECT_FALSE(map().View().PictureMode);
}

TEST_F(MapReportCommands, SheetAndDrawingTemplates)
{
    FakePrinter printer{services_};
    testsupport::ScriptedAnswers answers;
    answers.reply(platform::mrOk);
    w().N95Click();
    ASSERT_EQ(answers.messages().size(), 1u);
    EXPECT_EQ(answers.messages()[0].text,
              QStringLiteral("Не найден файл шаблона - ") + templateName(QStringLiteral("Планшет.frf")));

    writeTemplate(QStringLiteral("Планшет.frf"));
    writeTemplate(QStringLiteral("Чертёж.frf"));
    w().N95Click();
    EXPECT_EQ(printer.asked, 0); // the sheet asks for no printer setup
    EXPECT_TRUE(reports.FileName.endsWith(QStringLiteral("Планшет.frf")));
    printer.accept = false;
    w().N124Click();
    EXPECT_EQ(reports.shown, 1);
    printer.accept = true;
    w().N124Click();
    EXPECT_EQ(reports.shown, 2);
    EXPECT_TRUE(reports.FileName.endsWith(QStringLiteral("Чертёж.frf")));
}

// "Экспорт...": the name typed takes the type of the filter chosen; a name
// of a type the export does not write is said with the types it writes, and
// nothing is written without a word.
TEST_F(MapReportCommands, TheExportWritesTheChosenTypeOrSaysWhy)
{
    addLayer(QStringLiteral("lines"), twoLines(), 2);
    w().RedrawMap();
    const QString out = folder(QStringLiteral("out"));
    const QString typesMessage = QStringLiteral(": такой тип файла не поддерживается. Рисунок записывается в файлы "
                                                ".wmf, .emf, .bmp, .jpg и .png.");
    const struct {
        const char *typed;
        int filter;
        const char *written;   // empty: nothing written, the types said
        QByteArray magic;
    } cases[] = {
        {"map.png", 1, "map.png", QByteArray("\x89PNG", 4)},
        {"plan", 6, "plan.png", QByteArray("\x89PNG", 4)},
        {"plan2", 1, "plan2.wmf", QByteArray("\xD7\xCD\xC6\x9A", 4)},
        {"plan3", 4, "plan3.bmp", QByteArray("BM")},
        {"map.gif", 1, "", QByteArray()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        const QString typed = QDir(out).filePath(QString::fromUtf8(c.typed));
        testsupport::ScriptedAnswers answers;
        answers.chooseFile(typed, c.filter);
        if (!*c.written)
            answers.reply(platform::mrOk);
        const QStringList before = QDir(out).entryList(QDir::Files);
        w().N54Click();
        EXPECT_TRUE(answers.exhausted());
        ASSERT_EQ(answers.fileRequests().size(), 1u);
        EXPECT_TRUE(answers.fileRequests()[0].filter.endsWith(QStringLiteral("|PNG Files (*.png)|*.png")));
        if (!*c.written) {
            ASSERT_EQ(answers.messages().size(), 1u);
            EXPECT_EQ(answers.messages()[0].text, QStringLiteral("Рисунок карты не записан в файл ") + typed + typesMessage);
            EXPECT_EQ(QDir(out).entryList(QDir::Files), before);
            continue;
        }
        EXPECT_TRUE(answers.messages().empty());
        QFile f(QDir(out).filePath(QString::fromUtf8(c.written)));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.read(c.magic.size()), c.magic);
    }
}

// The PNG export of a view in which a line scan (a line one pixel wide every
// 6 pixels of 0.1 m) shows at a third of its size: the view drawn anew at
// the export's three times the window's resolution, each line one pixel
// wide as the sheet has it, where the window's picture enlarged made every
// line three pixels wide.
TEST_F(MapReportCommands, TheBitmapExportDrawsSheetsAtItsOwnResolution)
{
    addLineScan(QStringLiteral("lines.png"), 600, 300, 6, 0, 30, 0.1);
    // A pixel of the window 3 pixels of the sheet: 0.3 m.
    map().ResetPicture();
    const double mmPerPixel = map().View().UnitsPerPixelX / 100;
    map().SetScale(TMapVyk::DenominatorToScale(300 / mmPerPixel));
    map().SetCentreX(30);
    map().SetCentreY(15);
    w().RedrawMap();
    const QString file = QDir(folder(QStringLiteral("out"))).filePath(QStringLiteral("lines-map.png"));
    testsupport::ScriptedAnswers answers;
    answers.chooseFile(file, 6);
    w().N54Click();
    EXPECT_TRUE(answers.exhausted());
    const QImage png(file);
    ASSERT_EQ(png.size(), QSize(3 * map().ClientWidth(), 3 * map().ClientHeight()));
    // The dark runs across the sheet's middle row: a hundred lines, one
    // pixel wide.
    int top = -1, bottom = -1;
    for (int y = 0; y < png.height(); ++y)
        for (int x = 0; x < png.width(); ++x)
            if (qGray(png.pixel(x, y)) < 128) {
                top = top < 0 ? y : top;
                bottom = y;
                break;
            }
    ASSERT_GE(top, 0);
    int runs = 0, dark = 0;
    bool before = false;
    for (int x = 0; x < png.width(); ++x) {
        const bool here = qGray(png.pixel(x, (top + bottom) / 2)) < 128;
        runs += here && !before;
        dark += here;
        before = here;
    }
    EXPECT_EQ(runs, 100);
    EXPECT_LE(dark, 110);
}

// The PNG export of the demo (survey points with their symbols and numbers
// beside them, parcels with their labels and hatches, text objects, roads)
// with a line scan over a part of it: the window's picture at three times
// its size, its symbols, labels and lines where and as large as the window
// shows them, the sheet's pixels one to one. Drawn anew at three times the
// window's resolution, everything measured in the screen's pixels came out
// at a third of its size (a point's number on its triangle, dashed lines
// dotted).
TEST_F(MapReportCommands, TheBitmapExportOfTheDemoIsTheWindowsPictureWithItsSheetsFiner)
{
    if (!QFile::exists(testsupport::programFolder() + QStringLiteral("/Demo/demo.tvp")))
        GTEST_SKIP() << "the demo project is not built";
    ASSERT_TRUE(w().ReadProject(testsupport::copyDemoProject(folder(QStringLiteral("demo")))));
    // The demo's own sheets hidden; a line scan (300 × 300 pixels of 0.1 m,
    // a line every 6 pixels) beyond the top of the demo's map.
    for (TMapLayer &l : map().Store().Project().Layers)
        if (l.FileName.endsWith(QStringLiteral("sheets.shp"), Qt::CaseInsensitive))
            l.Visible = false;
    const double left = 1299940, top = 5400165;
    addLineScan(QDir(folder(QStringLiteral("scans"))).filePath(QStringLiteral("lines.png")), 300, 300, 6, left, top, 0.1);
    map().SetClientSize(600, 400);
    map().ResetPicture();
    // A pixel of the window 3 pixels of the sheet.
    map().SetScale(TMapVyk::DenominatorToScale(300 / (map().View().UnitsPerPixelX / 100)));
    map().SetCentreX(1299980);
    map().SetCentreY(5400110);
    w().RedrawMap();
    // What the window shows, at three times its size.
    const QImage window = mapengine::pictureImage(map().MapPicture(), QSize(1800, 1200));
    const QString file = QDir(folder(QStringLiteral("out"))).filePath(QStringLiteral("demo-map.png"));
    testsupport::ScriptedAnswers answers;
    answers.chooseFile(file, 6);
    w().N54Click();
    EXPECT_TRUE(answers.exhausted());
    const QImage png = QImage(file).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(png.size(), QSize(1800, 1200));
    // The sheet's box in the export's pixels, a pixel inside its edges.
    auto pixel = [&](double x, double y) {
        const QPoint p = map().MapToLogical(x, y);
        return QPointF(3 * p.x() / map().View().UnitsPerPixelX, -3 * p.y() / map().View().UnitsPerPixelY);
    };
    const QRect sheet = QRectF(pixel(left, top), pixel(left + 30, top - 30)).toAlignedRect().adjusted(-3, -3, 3, 3);
    ASSERT_TRUE(QRect(0, 0, 1800, 1200).contains(sheet));
    int differ = 0, drawn = 0;
    for (int y = 0; y < 1200; ++y)
        for (int x = 0; x < 1800; ++x) {
            if (sheet.contains(x, y))
                continue;
            const QRgb a = window.pixel(x, y), b = png.pixel(x, y);
            drawn += qGray(a) < 160;
            differ += std::abs(qRed(a) - qRed(b)) > 8 || std::abs(qGreen(a) - qGreen(b)) > 8 ||
                      std::abs(qBlue(a) - qBlue(b)) > 8;
        }
    EXPECT_GT(drawn, 20000);
    EXPECT_EQ(differ, 0);
    // Across the sheet's middle row: fifty lines one pixel wide.
    int runs = 0, dark = 0;
    bool before = false;
    for (int x = sheet.left(); x <= sheet.right(); ++x) {
        const bool here = qGray(png.pixel(x, sheet.center().y())) < 128;
        runs += here && !before;
        dark += here;
        before = here;
    }
    EXPECT_EQ(runs, 50);
    EXPECT_LE(dark, 55);
}

// A name the filter completes ("map2" with "PNG Files" is map2.png) that
// names a file already there is asked about, as the dialog asks about a name
// typed whole: "Нет" leaves the file, "Да" writes the picture over it.
TEST_F(MapReportCommands, TheExportAsksBeforeReplacingTheCompletedName)
{
    addLayer(QStringLiteral("lines"), twoLines(), 2);
    w().RedrawMap();
    const QString out = folder(QStringLiteral("out"));
    const QString existing = QDir(out).filePath(QStringLiteral("map2.png"));
    writeFile(existing, "an older picture");
    for (const int answer : {platform::mrNo, platform::mrYes}) {
        SCOPED_TRACE(answer);
        testsupport::ScriptedAnswers answers;
        answers.chooseFile(QDir(out).filePath(QStringLiteral("map2")), 6);
        reply(answers, answer);
        w().N54Click();
        EXPECT_TRUE(answers.exhausted());
        ASSERT_EQ(answers.messages().size(), 1u);
        EXPECT_EQ(answers.messages()[0].text, QStringLiteral("Файл ") + existing + QStringLiteral(" уже существует, перезаписать ?"));
        EXPECT_EQ(answers.messages()[0].buttons, platform::mbYesNo);
        EXPECT_EQ(readFile(existing).startsWith("\x89PNG"), answer == platform::mrYes);
    }
}

TEST_F(MapReportCommands, OpenAndExportGoBackToTheWorkFolder)
{
    addLayer(QStringLiteral("lines"), twoLines(), 2);
    w().RedrawMap();
    writeTemplate(QStringLiteral("Участок.frf"));
    const QString elsewhere = folder(QStringLiteral("elsewhere"));
    testsupport::ScriptedAnswers answers;
    answers.openFile(programFile(QStringLiteral("Reports/Участок.frf")))
        .cancelFile()
        .openFile(QDir(elsewhere).filePath(QStringLiteral("X.JPG")))
        .cancelFile();

    QDir::setCurrent(elsewhere);
    w().N130Click();
    EXPECT_EQ(reports.shown, 1);
    EXPECT_EQ(answers.fileRequests()[0].filter, QStringLiteral("Открытие отчёта (*.frf)|*.frf"));
    EXPECT_EQ(answers.fileRequests()[0].initialDir, map().Store().ProgramDir() + QStringLiteral("/Reports"));
    EXPECT_EQ(QDir::currentPath(), QDir(elsewhere).canonicalPath()); // nothing reads it: left as it was

    QDir::setCurrent(elsewhere);
    w().N130Click();
    EXPECT_EQ(reports.shown, 1);
    EXPECT_EQ(QDir::currentPath(), QDir(elsewhere).canonicalPath()); // nothing reads it: left as it was

    // The extension is compared without regard to case: "X.JPG" is a JPEG.
    w().N54Click();
    QFile jpeg(QDir(elsewhere).filePath(QStringLiteral("X.JPG")));
    ASSERT_TRUE(jpeg.open(QIODevice::ReadOnly));
    EXPECT_EQ(jpeg.read(2), QByteArray("\xFF\xD8", 2));
    QDir::setCurrent(elsewhere);
    w().N54Click();
    EXPECT_EQ(QDir::currentPath(), QDir(elsewhere).canonicalPath()); // nothing reads it: left as it was
    EXPECT_TRUE(answers.exhausted());
}

// The map pictures the map control exports, opened by another program:
// LibreOffice renders the ".emf" and ".wmf" files, and they show the same
// picture as our own playing of them (also sheets with transparent collars); "file" and ImageMagick's "identify"
// read the type of each file the export dialog's names give. Skipped when
// the program is not installed (label "office": ctest -L office).

#include "mapengine/MapControlCore.h"
#include "mapdata/MapDataCore.h"
#include "platform/gdi/PainterCanvas.h"
#include "raster/LeadTools.h"
#include "raster/TiffDrawing.h"
#include "raster/TiffBuilder.h"
#include "support/Office.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include <gtest/gtest.h>

#include <cmath>

using namespace platform::gdi;

namespace {

const DeviceMetrics kMetrics{1000, 800, 250, 200, 96, 96};   // 25 units a pixel

// A window of 200 × 150 pixels: a picture of 50 × 37.5 mm at 1:500. In it a
// magenta frame 1 mm inside the edges, a red 10 mm square with a blue outline
// over its grey shadow, a green line with an arrow and a dot, and a text
// turned by 90 degrees.
void drawMap(MapControlCore &map)
{
    map.SetClientSize(200, 150);
    map.ResetPicture();
    Metafile &m = map.MapPicture();
    m = Metafile(kMetrics);
    m.setSizeInPixels(200, 150);
    MetafileCanvas c(m);
    c.setMapMode(MM_HIMETRIC);
    c.setPen(Pen{PS_SOLID, 20, rgb(255, 0, 255)});
    map.DrawClippedPolyline(c, {QPoint(100, -100), QPoint(4900, -100), QPoint(4900, -3650), QPoint(100, -3650),
                                QPoint(100, -100)}, 1, 20);
    const std::vector<QPoint> square = {QPoint(1000, -500), QPoint(2000, -500), QPoint(2000, -1500),
                                        QPoint(1000, -1500), QPoint(1000, -500)};
    map.DrawShadow(c, square);
    c.setPen(Pen{PS_SOLID, 25, rgb(0, 0, 255)});
    c.setBrush(Brush{BS_SOLID, rgb(255, 0, 0), 0});
    map.FillPolygon(c, square, 1, 25, false);
    c.setPen(Pen{PS_SOLID, 30, rgb(0, 160, 0)});
    const std::vector<QPoint> line = {QPoint(500, -3000), QPoint(3000, -3000)};
    map.DrawClippedPolyline(c, line, 1, 30);
    map.DrawLineEnds(c, line, 30, 5, 1, 10);
    TMapFont font;
    font.FontName = QStringLiteral("Arial");
    font.Size = 12;
    font.Rotate = 90;
    font.Center = 4;
    font.BrushStyle = 1;
    map.DrawRotatedText(c, 4500, -400, 0, font, QStringLiteral("Участок"));
    c.finish();
}

using testsupport::grow;

// Boxes of the picture's colours, in millimetres from the frame's top left.
struct Seen {
    QRectF frame, red, grey, green, dark;
};

QRectF inMm(const QRect &r, const QRect &frame)
{
    // The frame's lines run 1 mm inside the 50 × 37.5 mm picture.
    const double sx = (frame.width() - 1) / 48.0, sy = (frame.height() - 1) / 35.5;
    if (r.isNull())
        return {};
    return QRectF((r.left() - frame.left()) / sx + 1, (r.top() - frame.top()) / sy + 1, r.width() / sx,
                  r.height() / sy);
}

Seen seenInFrame(const QImage &img)
{
    QRect frame;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            if (c.red() > 200 && c.blue() > 200 && c.green() < 80)
                frame = grow(frame, x, y);
        }
    Seen s;
    if (frame.isNull())
        return s;
    // The shadow is looked for left of the text, whose smoothed edges are grey too.
    const int greyLimit = frame.left() + (frame.width() * 34) / 48;
    QRect red, grey, green, dark;
    for (int y = frame.top() + 2; y < frame.bottom() - 1; ++y)
        for (int x = frame.left() + 2; x < frame.right() - 1; ++x) {
            const QColor c = img.pixelColor(x, y);
            const int r = c.red(), g = c.green(), b = c.blue();
            if (r > 200 && g < 60 && b < 60)
                red = grow(red, x, y);
            else if (x < greyLimit && std::abs(r - 170) < 12 && std::abs(g - 170) < 12 && std::abs(b - 170) < 12)
                grey = grow(grey, x, y);
            else if (g > 110 && r < 80 && b < 80)
                green = grow(green, x, y);
            else if (r < 90 && g < 90 && b < 90)
                dark = grow(dark, x, y);
        }
    s.frame = QRectF(frame);
    s.red = inMm(red, frame);
    s.grey = inMm(grey, frame);
    s.green = inMm(green, frame);
    s.dark = inMm(dark, frame);
    return s;
}

// Our own playing of a file, at 8 pixels a millimetre.
QImage played(const QString &file)
{
    const auto m = Metafile::loadFromFile(file);
    if (!m)
        return {};
    const int w = m->mmWidth() * 8 / 100, h = m->mmHeight() * 8 / 100;
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    PainterCanvas c(img, kMetrics);
    c.drawMetafile(*m, Rect{0, 0, w, h});
    return img;
}

void keepMapPicture(const QImage &img, const QString &name)
{
    const QString dir = testsupport::artefactFolder(QStringLiteral("mapengine"));
    QDir().mkpath(dir);
    img.save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

void expectNear(const QRectF &a, const QRectF &b, double tolerance, const char *what)
{
    SCOPED_TRACE(what);
    ASSERT_FALSE(a.isNull());
    ASSERT_FALSE(b.isNull());
    EXPECT_NEAR(a.left(), b.left(), tolerance);
    EXPECT_NEAR(a.top(), b.top(), tolerance);
    EXPECT_NEAR(a.right(), b.right(), tolerance);
    EXPECT_NEAR(a.bottom(), b.bottom(), tolerance);
}

// The map picture of a window of 200 × 150 pixels, empty, for a test to draw.
Metafile &windowPicture(MapControlCore &map)
{
    map.SetClientSize(200, 150);
    map.ResetPicture();
    Metafile &m = map.MapPicture();
    m = Metafile(kMetrics);
    m.setSizeInPixels(200, 150);
    return m;
}

// The window's pixels as a rendering of the map picture shows them: the
// magenta frame drawn 4 pixels inside the window's 200 × 150 found in it.
struct WindowPixels {
    const QImage &img;
    QRect frame;
    explicit WindowPixels(const QImage &image) : img(image)
    {
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QColor c = img.pixelColor(x, y);
                if (c.red() > 200 && c.blue() > 200 && c.green() < 80)
                    frame = testsupport::grow(frame, x, y);
            }
    }
    QColor at(int x, int y) const
    {
        return img.pixelColor(frame.left() + (x - 4) * (frame.width() - 1) / 192,
                              frame.top() + (y - 4) * (frame.height() - 1) / 142);
    }
};

} // namespace

TEST(OfficeRendering, ExportedMapPicturesShowTheSameMap)
{
    const QString office = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (office.isEmpty())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed: the exported map pictures are not checked";
    platform::ScopedService<ScreenMetrics> pin(kMetrics);
    MapControlCore map;
    drawMap(map);
    testsupport::TempFolder dir;
    for (const QString &name : {QStringLiteral("map.emf"), QStringLiteral("map.wmf")}) {
        SCOPED_TRACE(name.toStdString());
        const QString file = dir.file(name);
        ASSERT_TRUE(map.ExportPicture(file));
        const QImage ours = played(file);
        const QImage theirs = testsupport::officePicture(office, file, dir.path());
        ASSERT_FALSE(theirs.isNull()) << "LibreOffice made no picture of " << name.toStdString();
        keepMapPicture(ours, QStringLiteral("export-ours-") + name);
        keepMapPicture(theirs, QStringLiteral("export-office-") + name);
        const Seen a = seenInFrame(ours), b = seenInFrame(theirs);
        ASSERT_FALSE(a.frame.isNull());
        ASSERT_FALSE(b.frame.isNull());
        // Where the Parts put them: the square at 10..20 mm across and 5..15 mm down.
        EXPECT_NEAR(a.red.left(), 10, 0.5);
        EXPECT_NEAR(a.red.top(), 5, 0.5);
        EXPECT_NEAR(a.red.width(), 10, 0.5);
        // The shadow 8 mm right and down (4 map units at 1:500).
        EXPECT_NEAR(a.grey.right() - a.red.right(), 8, 0.5);
        EXPECT_NEAR(a.grey.bottom() - a.red.bottom(), 8, 0.5);
        // The arrow: 7.5 mm long, ±2.6 mm across the line at 30 mm down.
        EXPECT_NEAR(a.green.left(), 5, 0.5);
        EXPECT_NEAR(a.green.top(), 30 - 2.6, 0.6);
        // The text runs down from (45, 4) mm, left of its anchor.
        EXPECT_GT(a.dark.height(), 2 * a.dark.width());
        EXPECT_NEAR(a.dark.right(), 45, 1);
        // LibreOffice shows the same.
        expectNear(b.red, a.red, 0.7, "red");
        expectNear(b.grey, a.grey, 0.7, "grey");
        expectNear(b.green, a.green, 0.7, "green");
        expectNear(b.dark, a.dark, 1.5, "text");
    }
}

// What the export dialog's answer writes, by the name typed and the filter
// chosen, read back by programs that know the types: the file's own type is
// the one its name says, and a bitmap is three times the window.
TEST(OfficeRendering, ExportedPicturesAreOfTheTypeTheirNamesSay)
{
    const QString fileProgram = QStandardPaths::findExecutable(QStringLiteral("file"));
    const QString identify = QStandardPaths::findExecutable(QStringLiteral("identify"));
    if (fileProgram.isEmpty() || identify.isEmpty())
        GTEST_SKIP() << "\"file\" or ImageMagick's \"identify\" is not installed: the exported types are not checked";
    platform::ScopedService<ScreenMetrics> pin(kMetrics);
    MapControlCore map;
    drawMap(map);
    auto run = [](const QString &program, const QStringList &args) {
        QProcess p;
        p.start(program, args);
        p.waitForFinished(60000);
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    };
    const struct {
        const char *typed;
        int filter;    // 1 all types, 2 .wmf, 3 .emf, 4 .bmp, 5 .jpg, 6 .png
        const char *written;
        const char *fileSays;
        const char *identifySays;   // format, width, height; empty for metafiles
    } cases[] = {
        {"map", 1, "map.wmf", "Windows metafile", ""},
        {"map", 3, "map.emf", "Windows Enhanced Metafile", ""},
        {"plan", 4, "plan.bmp", "PC bitmap, Windows 3.x format, 600 x 450 x 32", "BMP3 600 450"},
        {"map.v2", 5, "map.v2.jpg", "JPEG image data", "JPEG 600 450"},
        {"map", 6, "map.png", "PNG image data, 600 x 450", "PNG 600 450"},
        {"карта.png", 1, "карта.png", "PNG image data, 600 x 450", "PNG 600 450"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.written);
        testsupport::TempFolder dir;
        const QString name = mapengine::pictureExportName(dir.file(QString::fromUtf8(c.typed)), c.filter);
        ASSERT_EQ(name, dir.file(QString::fromUtf8(c.written)));
        ASSERT_TRUE(map.ExportPicture(name));
        EXPECT_TRUE(map.Store().Notices().empty());
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QString::fromUtf8(c.written)});
        const QString says = run(fileProgram, {QStringLiteral("-b"), name});
        EXPECT_TRUE(says.startsWith(QString::fromUtf8(c.fileSays))) << says.toStdString();
        if (*c.identifySays)
            EXPECT_EQ(run(identify, {QStringLiteral("-format"), QStringLiteral("%m %w %h"), name}).toStdString(),
                      std::string(c.identifySays));
    }
}

// Sheets with a transparent collar over a road, in the exported map
// pictures: a PNG with alpha through the imaging library and a TIFF with
// GDAL's nodata value through the program's own reader, each drawn as the
// map draws a sheet (clipped to the pixels it covers). The collar is the
// left columns and a triangle cut off the top-left corner, as a sheet
// clipped along a slanting boundary: the clip is no rectangle. LibreOffice
// shows the road and the white map through both collars, as our own
// playing does, and the sheets' colour beside them. A third sheet, cut by
// the view's edge and shown reduced, keeps its colours where they are (its
// bitmap record once held rows never decoded, which a reader counting the
// source rows from the other end showed as a black band). The first sheet's
// lower right corner is red at alpha 100, a semi-transparent overlay.
TEST(OfficeRendering, ExportedMapPicturesKeepTheSheetsCollarsTransparent)
{
    const QString office = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (office.isEmpty())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed: the exported map pictures are not checked";
    platform::ScopedService<ScreenMetrics> pin(kMetrics);
    testsupport::TempFolder dir;
    // 40 × 30 pixels of red, the left 10 columns and the corner x + y < 25
    // the collar.
    QImage png(40, 30, QImage::Format_ARGB32);
    QByteArray samples;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            const bool collar = x < 10 || x + y < 25;
            const bool overlay = x >= 30 && y >= 20;
            png.setPixel(x, y, collar ? qRgba(0, 0, 0, 0) : qRgba(230, 0, 0, overlay ? 100 : 255));
            samples.append(char(collar ? 0 : 230)).append('\0').append('\0');
        }
    ASSERT_TRUE(png.save(dir.file(QStringLiteral("alpha.png"))));
    // 200 × 150 pixels, cyan above row 75 and yellow below.
    QImage cut(200, 150, QImage::Format_RGB32);
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 200; ++x)
            cut.setPixel(x, y, y < 75 ? qRgb(0, 200, 200) : qRgb(230, 230, 0));
    ASSERT_TRUE(cut.save(dir.file(QStringLiteral("cut.png"))));
    tifftest::Page page = tifftest::page(tifftest::Picture{40, 30, 2, {8, 8, 8}, 1, 30, 1, {}, samples});
    page.entries.push_back({42113, 2, {'0', 0}});
    dir.write(QStringLiteral("nodata.tiff"), tifftest::build({page}));

    MapControlCore map;
    Metafile &m = windowPicture(map);
    {
        MetafileCanvas c(m);
        c.setMapMode(MM_TEXT);
        c.setPen(Pen{PS_SOLID, 1, rgb(255, 0, 255)});
        c.setBrush(Brush{BS_NULL, 0, 0});
        c.rectangle(Rect{4, 4, 196, 146});
        c.setPen(Pen{PS_SOLID, 8, rgb(0, 160, 0)});
        c.moveTo(10, 50);
        c.lineTo(190, 50);
        raster::DrawImageWithLead(nullptr, c, {dir.file(QStringLiteral("alpha.png")), {0, 0, 40, 30},
                                               {20, 20, 100, 80}, 2, 0, 0, 0.5, 0.5});
        raster::DrawTiffRegion(dir.file(QStringLiteral("nodata.tiff")), c, {0, 0, 40, 30}, {110, 20, 190, 80}, 2, 0);
        // Its lower right part (from row 60) at 2.5 pixels a pixel.
        raster::DrawImageWithLead(nullptr, c, {dir.file(QStringLiteral("cut.png")), {100, 60, 200, 150},
                                               {150, 100, 190, 136}, 2, 0, 0, 2.5, 2.5});
        c.finish();
    }
    // The PNG export, the window's picture at a whole multiple of its size:
    // the overlay at alpha 100 over the white map.
    ASSERT_TRUE(map.ExportPicture(dir.file(QStringLiteral("collars.png"))));
    const QImage exported(dir.file(QStringLiteral("collars.png")));
    const int k = exported.width() / 200;
    ASSERT_TRUE(k >= 1 && exported.size() == QSize(200 * k, 150 * k)) << exported.width();
    EXPECT_EQ(QColor(exported.pixel(90 * k + k / 2, 70 * k + k / 2)).name().toStdString(), "#f59b9b");
    for (const QString &name : {QStringLiteral("collars.emf"), QStringLiteral("collars.wmf")}) {
        SCOPED_TRACE(name.toStdString());
        const QString file = dir.file(name);
        ASSERT_TRUE(map.ExportPicture(file));
        const QImage ours = played(file);
        const QImage theirs = testsupport::officePicture(office, file, dir.path());
        ASSERT_FALSE(theirs.isNull()) << "LibreOffice made no picture of " << name.toStdString();
        keepMapPicture(ours, QStringLiteral("collars-ours-") + name);
        keepMapPicture(theirs, QStringLiteral("collars-office-") + name);
        for (const bool ourPlaying : {true, false}) {
            const QImage &img = ourPlaying ? ours : theirs;
            const WindowPixels window(img);
            ASSERT_FALSE(window.frame.isNull());
            auto at = [&](int x, int y) { return window.at(x, y); };
            for (const int collar : {30, 120}) {
                const QColor road = at(collar, 50), above = at(collar, 30), sheet = at(collar + 40, 30);
                // In the corner cut off (sheet pixel 20, 3), not in the
                // columns.
                const QColor corner = at(collar + 30, 26);
                EXPECT_TRUE(road.green() > 120 && road.red() < 80) << collar << " " << road.name().toStdString();
                for (const QColor &white : {above, corner})
                    EXPECT_TRUE(white.red() > 200 && white.green() > 200 && white.blue() > 200)
                        << collar << " " << white.name().toStdString();
                EXPECT_TRUE(sheet.red() > 200 && sheet.green() < 60) << collar << " " << sheet.name().toStdString();
            }
            // The overlay at alpha 100 over the white map: our playing of
            // both files lays it at 100/255, (230 · 100 + 255 · 155) / 255
            // and 255 · 155 / 255. LibreOffice lets the white through the
            // enhanced metafile's blend (it takes the premultiplied red for
            // a plain one, and shows it darker); a WMF keeps no alpha for
            // it, which copies the sheet's red.
            const QColor overlay = at(90, 70);
            if (ourPlaying) {
                EXPECT_EQ(overlay.name().toStdString(), "#f59b9b");
            } else if (name.endsWith(QStringLiteral(".emf"))) {
                EXPECT_TRUE(std::abs(overlay.green() - 155) < 8 && std::abs(overlay.blue() - 155) < 8 && overlay.red() > 150)
                    << overlay.name().toStdString();
            } else {
                EXPECT_TRUE(overlay.red() > 200 && overlay.green() < 40) << overlay.name().toStdString();
            }
            // The cut sheet: 6 rows of cyan at its top, then yellow.
            for (const auto &[y, cyan] : {std::pair{102, true}, {104, true}, {112, false}, {134, false}}) {
                const QColor c = at(170, y);
                EXPECT_TRUE(cyan ? c.red() < 60 && c.green() > 160 && c.blue() > 160
                                 : c.red() > 190 && c.green() > 190 && c.blue() < 60)
                    << y << " " << c.name().toStdString();
            }
        }
    }
}

// A sheet clipped to an octagon (an orthophoto's collar, alpha 0 outside it)
// shown at half its size over a green field, in the exported metafiles
// printed to PDF by LibreOffice: the field shows through the whole collar,
// as in the window, and the sheet's stripes (two window pixels wide) run
// straight down it. The clip of the sheet's pixels has a band of rows for
// every step of its slanting edges; cut out of the clip's box as holes,
// each pair of holes that met left a thin stripe of the collar's pixels in
// LibreOffice's drawing of the WMF; laid as a bitmap a band, each band
// stretched a part of the picture a pixel wider than its own onto it, and
// edges running down the sheet went in steps.
TEST(OfficeRendering, AClippedSheetsCollarShowsWhatIsBeneathInTheExportedMetafiles)
{
    const QString office = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (office.isEmpty() || pdftoppm.isEmpty())
        GTEST_SKIP() << "LibreOffice (soffice) or pdftoppm is not installed: the exported map pictures are not checked";
    platform::ScopedService<ScreenMetrics> pin(kMetrics);
    testsupport::TempFolder dir;
    // 240 × 200 pixels, inside the octagon |x − 120| + |y − 100| < 140,
    // |x − 120| < 100, |y − 100| < 80 (in pixels of the window, half that)
    // red and blue stripes four pixels wide; grey and wholly transparent
    // outside.
    auto inside = [](double x, double y) {
        return std::abs(x - 60) + std::abs(y - 50) < 70 && std::abs(x - 60) < 50 && std::abs(y - 50) < 40;
    };
    // The colour of the stripe at the window's column u of the sheet.
    auto stripe = [](double u) { return int(u / 2) % 2 == 0 ? qRgb(230, 0, 0) : qRgb(0, 0, 230); };
    QImage sheet(240, 200, QImage::Format_ARGB32);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 240; ++x)
            sheet.setPixel(x, y, inside((x + 0.5) / 2, (y + 0.5) / 2) ? stripe(x / 2.0) : qRgba(128, 128, 128, 0));
    ASSERT_TRUE(sheet.save(dir.file(QStringLiteral("ortho.png"))));
    MapControlCore map;
    Metafile &m = windowPicture(map);
    {
        MetafileCanvas c(m);
        c.setMapMode(MM_TEXT);
        c.setPen(Pen{PS_NULL, 0, 0});
        c.setBrush(Brush{BS_SOLID, rgb(0, 160, 0), 0});
        c.rectangle(Rect{10, 10, 191, 141});
        c.setPen(Pen{PS_SOLID, 1, rgb(255, 0, 255)});
        c.setBrush(Brush{BS_NULL, 0, 0});
        c.rectangle(Rect{4, 4, 196, 146});
        raster::DrawImageWithLead(nullptr, c, {dir.file(QStringLiteral("ortho.png")), {0, 0, 240, 200},
                                               {40, 25, 160, 125}, 2, 0, 0, 2, 2});
        c.finish();
    }
    for (const QString &name : {QStringLiteral("ortho.emf"), QStringLiteral("ortho.wmf")}) {
        SCOPED_TRACE(name.toStdString());
        const QString file = dir.file(name);
        ASSERT_TRUE(map.ExportPicture(file));
        const QString pdf = testsupport::officeConvert(office, file, dir.path(), QStringLiteral("pdf"));
        ASSERT_FALSE(pdf.isEmpty()) << "LibreOffice made no PDF of " << name.toStdString();
        QProcess pages;
        pages.start(pdftoppm, {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-png"),
                               QStringLiteral("-singlefile"), pdf, dir.file(QStringLiteral("page"))});
        ASSERT_TRUE(pages.waitForFinished(60000));
        const QImage theirs(dir.file(QStringLiteral("page.png")));
        ASSERT_FALSE(theirs.isNull());
        keepMapPicture(theirs, QStringLiteral("ortho-office-") + name);
        const WindowPixels window(theirs);
        ASSERT_FALSE(window.frame.isNull());
        // Every point of the sheet's box, a quarter of a window pixel
        // apart, two pixels or more from the octagon's edge: the field in
        // the collar; inside, the sheet as it is on the row through its
        // middle (its stripes running straight down).
        int wrong = 0;
        QString first;
        const double sx = (window.frame.width() - 1) / 192.0, sy = (window.frame.height() - 1) / 142.0;
        auto drawn = [&](double x, double y) {
            return theirs.pixelColor(window.frame.left() + int((x - 4) * sx), window.frame.top() + int((y - 4) * sy));
        };
        for (double y = 25; y < 125; y += 0.25)
            for (double x = 40; x < 160; x += 0.25) {
                const double u = x - 40, v = y - 25;
                bool nearEdge = false;
                for (int dy = -2; dy <= 2 && !nearEdge; ++dy)
                    for (int dx = -2; dx <= 2 && !nearEdge; ++dx)
                        nearEdge = inside(u + dx, v + dy) != inside(u, v);
                if (nearEdge)
                    continue;
                const QColor c = drawn(x, y);
                bool ok;
                if (inside(u, v)) {
                    // Red or blue as the row through the middle has it
                    // where that row is clearly one of them (a reader may
                    // smooth the stripes' edges).
                    const QColor m = drawn(x, 75);
                    const int mid = m.red() - m.blue(), here = c.red() - c.blue();
                    ok = c.green() < 40 && (std::abs(mid) < 120 || (mid > 0 ? here > 40 : here < -40));
                } else {
                    ok = c.red() <= 12 && std::abs(c.green() - 160) <= 12 && c.blue() <= 12;
                }
                if (!ok && wrong++ == 0)
                    first = QStringLiteral("%1,%2: %3").arg(x).arg(y).arg(c.name());
            }
        EXPECT_EQ(wrong, 0) << first.toStdString();
    }
}

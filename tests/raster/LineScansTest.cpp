// Line scans (1 bit a pixel: parcel boundaries, a grid) drawn smaller than
// they are keep every line, whichever reader draws them and whichever load
// the drawing takes: the whole sheet reduced, a window of it under half its
// size, a window stretched from full size. The lines are counted one by
// one in what was drawn.

#include "TiffBuilder.h"

#include "platform/gdi/PainterCanvas.h"
#include "raster/LeadImage.h"
#include "raster/LeadTools.h"
#include "raster/TiffDrawing.h"

#include "support/GdalTools.h"
#include "support/TestPictures.h"

#include <QFile>
#include <QImage>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace linescanstest {

constexpr int kWidth = 2000, kHeight = 1500, kStep = 100;

// White with black lines one pixel wide every 100 pixels, from 0.
QImage grid()
{
    return testsupport::lineGrid(kWidth, kHeight, kStep);
}

// The grid as a TIFF of 1 bit a pixel, 0 black, in PackBits strips of 16
// rows, laid out by the test builder.
QByteArray gridTiff(const QImage &g)
{
    QByteArray rows;
    for (int y = 0; y < kHeight; ++y) {
        const uchar *line = g.constScanLine(y);
        for (int b = 0; b < kWidth / 8; ++b)
            rows.append(static_cast<char>(~line[b]));
    }
    return tifftest::file(tifftest::Picture{kWidth, kHeight, 1, {1}, 32773, 16, 1, {}, rows});
}

// The lines that show: columns (or rows) of the drawing dark from end to
// end.
int lines(const QImage &drawn, bool columns)
{
    return testsupport::darkLines(drawn, drawn.rect(), columns);
}

// The share of dark pixels: lines, not a blackened sheet.
double darkShare(const QImage &drawn)
{
    int dark = 0;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            dark += qGray(drawn.pixel(x, y)) < 128;
    return double(dark) / (drawn.width() * drawn.height());
}

} // namespace linescanstest

TEST(LineScans, EveryLineShowsWhicheverReaderDrawsTheSheetSmaller)
{
    namespace ls = linescanstest;
    testsupport::TempFolder dir;
    const QImage g = ls::grid();
    dir.write(QStringLiteral("grid.tiff"), ls::gridTiff(g));
    ASSERT_TRUE(g.save(dir.file(QStringLiteral("grid.png"))));
    QStringList library{QStringLiteral("grid.png")};
    // The imaging library's TIFF, as scanners write it: CCITT group 4.
    if (!QStandardPaths::findExecutable(QStringLiteral("gdal_translate")).isEmpty()) {
        const testsupport::ToolRun made = testsupport::runTool(
            QStringLiteral("gdal_translate"),
            {"-q", "-co", "NBITS=1", "-co", "COMPRESS=CCITTFAX4", "grid.png", "grid.tif"}, dir.path());
        ASSERT_EQ(made.code, 0) << made.err.toStdString();
        library << QStringLiteral("grid.tif");
    }
    const struct {
        const char *what;
        raster::Edges source;
        QSize shown;
        int across, down;   // the lines the window holds
    } views[] = {
        {"whole, a tenth", {0, 0, ls::kWidth, ls::kHeight}, {200, 150}, 20, 15},
        {"a window, a quarter", {400, 300, 1200, 900}, {200, 150}, 8, 6},
        {"a window, five eighths", {300, 200, 1100, 840}, {500, 400}, 8, 7},
    };
    for (const auto &v : views) {
        for (const QString &name : QStringList{QStringLiteral("grid.tiff")} + library) {
            SCOPED_TRACE(std::string(v.what) + ", " + name.toStdString());
            QImage target(v.shown, QImage::Format_RGB32);
            target.fill(Qt::white);
            {
                platform::gdi::PainterCanvas canvas(target);
                const raster::Edges destination{0, 0, v.shown.width(), v.shown.height()};
                const double kx = double(v.source.width()) / v.shown.width();
                const double ky = double(v.source.height()) / v.shown.height();
                if (name.endsWith(QLatin1String(".tiff")))
                    raster::DrawTiffRegion(dir.file(name), canvas, v.source, destination, 2, 0);
                else
                    raster::DrawImageWithLead(nullptr, canvas,
                                              {dir.file(name), v.source, destination, 2, 0, 0, kx, ky});
            }
            EXPECT_EQ(ls::lines(target, true), v.across);
            EXPECT_EQ(ls::lines(target, false), v.down);
            EXPECT_LT(ls::darkShare(target), 0.25);
        }
    }
}

// The same grid scanned in shades (8-bit grey, LZW with differencing, as
// GDAL writes it) and as 8-bit indices into a palette whose first two
// entries are black and white: drawn smaller by either reader, each shown
// pixel is the mean of those it stands for, as GDAL's average overview, so
// every line shows as a grey line (a point-sampled reduction kept no column
// line of a tenth) and the sheet does not darken.
TEST(LineScans, GreyAndPaletteScansDrawnSmallerKeepEveryLineAsAGreyLine)
{
    namespace ls = linescanstest;
    if (QStandardPaths::findExecutable(QStringLiteral("gdal_translate")).isEmpty())
        GTEST_SKIP() << "GDAL's tools are not installed";
    testsupport::TempFolder dir;
    const QImage grey = ls::grid().convertToFormat(QImage::Format_Grayscale8);
    ASSERT_TRUE(grey.save(dir.file(QStringLiteral("grey.png"))));
    QImage palette = ls::grid().convertToFormat(QImage::Format_Indexed8);
    QList<QRgb> table{qRgb(255, 255, 255), qRgb(0, 0, 0)};
    for (int i = 2; i < 256; ++i)
        table.push_back(qRgb(i, 255 - i, i / 2));
    palette.setColorTable(table);
    ASSERT_TRUE(palette.save(dir.file(QStringLiteral("palette.png"))));
    for (const char *scan : {"grey", "palette"}) {
        const QString png = QString::fromLatin1(scan) + QStringLiteral(".png");
        const QString tif = QString::fromLatin1(scan) + QStringLiteral(".tif");
        const testsupport::ToolRun made = testsupport::runTool(
            QStringLiteral("gdal_translate"), {"-q", "-co", "COMPRESS=LZW", "-co", "PREDICTOR=2", png, tif}, dir.path());
        ASSERT_EQ(made.code, 0) << made.err.toStdString();
        ASSERT_TRUE(QFile::copy(dir.file(tif), dir.file(tif + u'f')));
    }
    const struct {
        const char *what;
        raster::Edges source;
        QSize shown;
        int across, down;
    } views[] = {
        {"whole, a tenth", {0, 0, ls::kWidth, ls::kHeight}, {200, 150}, 20, 15},
        {"a window, a quarter", {400, 300, 1200, 900}, {200, 150}, 8, 6},
        {"a window, five eighths", {300, 200, 1100, 840}, {500, 400}, 8, 7},
    };
    for (const auto &v : views)
        for (const char *name : {"grey.tiff", "grey.tif", "palette.tiff", "palette.tif"}) {
            SCOPED_TRACE(std::string(v.what) + ", " + name);
            QImage target(v.shown, QImage::Format_RGB32);
            target.fill(Qt::white);
            {
                platform::gdi::PainterCanvas canvas(target);
                const raster::Edges destination{0, 0, v.shown.width(), v.shown.height()};
                const QString file = dir.file(QString::fromLatin1(name));
                if (file.endsWith(QLatin1String(".tiff")))
                    raster::DrawTiffRegion(file, canvas, v.source, destination, 2, 0);
                else
                    raster::DrawImageWithLead(nullptr, canvas,
                                              {file, v.source, destination, 2, 0, 0,
                                               double(v.source.width()) / v.shown.width(),
                                               double(v.source.height()) / v.shown.height()});
            }
            EXPECT_EQ(testsupport::darkLines(target, target.rect(), true, 245), v.across);
            EXPECT_EQ(testsupport::darkLines(target, target.rect(), false, 245), v.down);
            EXPECT_LT(ls::darkShare(target), 0.1);
        }
}

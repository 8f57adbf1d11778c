// The kinds of TIFF files GIS programs and scanners write, made by GDAL's
// gdal_translate from one small sheet: each is drawn by the system's own
// reader (a name with ".tiff") and by the imaging library (".tif") as GDAL
// reads it, pixel by pixel, transparent parts showing what lay beneath; or,
// where the own reader does not read the kind, refused with a message that
// names it.

#include "TiffBuilder.h"

#include "platform/gdi/Metafile.h"
#include "platform/gdi/PainterCanvas.h"
#include "raster/LeadImage.h"
#include "raster/LeadTools.h"
#include "raster/TiffDrawing.h"
#include "raster/TiffReader.h"

#include "support/GdalTools.h"

#include <QFile>
#include <QImage>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>
#include <memory>
#include <string>

namespace tiffkindstest {

constexpr int W = 24, H = 16;
// What the canvas held before a sheet was drawn: a colour no test sheet has.
const QRgb kBeneath = qRgb(7, 254, 9);

bool haveGdalTranslate()
{
    return !QStandardPaths::findExecutable(QStringLiteral("gdal_translate")).isEmpty();
}

// The sheet: colours that differ from pixel to pixel inside a frame of 1
// or 3 pixels that is black (and transparent in the sheet with alpha), as
// a clipped scan's collar; with alpha, every fifth pixel inside is two
// thirds opaque and the one two after it a quarter (each laid over what is
// beneath by its alpha). No sample inside the frame is 0, the value the
// nodata kinds keep for it (GDAL's averaging leaves a band's nodata value
// out of that band's mean).
QImage sheet(bool alpha)
{
    QImage image(W, H, QImage::Format_ARGB32);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const bool frame = x < 3 || y < 1 || x >= W - 1 || y >= H - 3;
            const int place = (x + 2 * y) % 5;
            const int inside = !alpha ? 255 : place == 0 ? 170 : place == 2 ? 64 : 255;
            image.setPixel(x, y, frame ? qRgba(0, 0, 0, alpha ? 0 : 255)
                                       : qRgba(x * 10 + 5, y * 15 + 3, (x * y * 7 + 40) % 255 + 1, inside));
        }
    return alpha ? image : image.convertToFormat(QImage::Format_RGB32);
}

// Lines one pixel wide every 5 columns and 4 rows, black on white.
QImage lineScan()
{
    QImage image(W, H, QImage::Format_Grayscale8);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            image.scanLine(y)[x] = x % 5 == 0 || y % 4 == 0 ? 0 : 255;
    return image;
}

// 12 colours of a table, in diagonal bands; and a table of two.
QImage palettePicture(int colours)
{
    QImage image(W, H, QImage::Format_Indexed8);
    QList<QRgb> table;
    for (int i = 0; i < colours; ++i)
        table.push_back(qRgb(20 * i + 10, 255 - 17 * i, (i * 91) % 256));
    image.setColorTable(table);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            image.scanLine(y)[x] = static_cast<uchar>((x + 2 * y) % colours);
    return image;
}

struct Folder {
    testsupport::TempFolder dir;
    Folder()
    {
        EXPECT_TRUE(sheet(false).save(dir.file(QStringLiteral("rgb.png"))));
        EXPECT_TRUE(sheet(true).save(dir.file(QStringLiteral("rgba.png"))));
        EXPECT_TRUE(lineScan().save(dir.file(QStringLiteral("lines.png"))));
        EXPECT_TRUE(palettePicture(12).save(dir.file(QStringLiteral("palette.png"))));
        EXPECT_TRUE(palettePicture(2).save(dir.file(QStringLiteral("two.png"))));
    }
    testsupport::ToolRun translate(QStringList args)
    {
        args.prepend(QStringLiteral("-q"));
        return testsupport::runTool(QStringLiteral("gdal_translate"), args, dir.path());
    }
    // The file `name` gdal_translate makes of the picture `from` with its
    // options; false (and a failure) when it makes none.
    bool make(const char *from, QStringList options, const QString &name)
    {
        options += {QString::fromLatin1(from), name};
        const testsupport::ToolRun made = translate(options);
        EXPECT_EQ(made.code, 0) << made.err.toStdString();
        return made.code == 0;
    }
    // GDAL's reading of a file as 8-bit RGBA: `bands` chooses them ("-b 1
    // -b 2 -b 3 -b mask" takes the mask GDAL derives from the file as the
    // alpha), `scale` turns 16-bit samples into 8-bit ones.
    QImage gdalReading(const QString &file, const QStringList &bands)
    {
        QStringList args{QStringLiteral("-of"), QStringLiteral("PNG")};
        args += bands;
        args += {file, QStringLiteral("reading.png")};
        const testsupport::ToolRun run = translate(args);
        EXPECT_EQ(run.code, 0) << run.err.toStdString();
        return QImage(dir.file(QStringLiteral("reading.png"))).convertToFormat(QImage::Format_ARGB32);
    }
};

// What a reader drew of the whole file at its own size on a canvas that
// held kBeneath, or its message.
struct Drawn {
    QImage image;
    QString error;
};

// A window of the sheet and the rectangle it is drawn into: the whole at its
// own size, or a part of it from an odd place reduced.
struct View {
    raster::Edges source;
    QSize shown;
};
const View kWhole{{0, 0, W, H}, {W, H}};
const View kReduced{{3, 1, 20, 14}, {7, 5}};
// A window from an odd place shown twice its size, as a sheet looked at
// closely (the imaging library loads the window as a tile).
const View kEnlarged{{2, 1, 22, 15}, {40, 28}};
// A window shown at a quarter of its size: each shown pixel stands for a
// block of 4 × 4 (gdal_translate's -srcwin and -outsize), as the imaging
// library's reduction of the whole sheet to a quarter has them; the frame
// covers none, a quarter, three quarters or more of a block (never a half,
// which GDAL shows for an alpha sample and hides for a mask).
const View kQuarter{{4, 0, 24, 16}, {5, 4}};
const QStringList kQuarterByGdal{"-srcwin", "4", "0", "20", "16", "-outsize", "5", "4", "-r", "average"};

Drawn drawnBy(bool ownReader, const QString &file, const View &view = kWhole)
{
    QImage target(view.shown + QSize(20, 20), QImage::Format_RGB32);
    target.fill(kBeneath);
    Drawn d;
    {
        platform::gdi::PainterCanvas canvas(target);
        const raster::Edges source = view.source;
        const raster::Edges destination{10, 10, 10 + view.shown.width(), 10 + view.shown.height()};
        try {
            if (ownReader)
                raster::DrawTiffRegion(file, canvas, source, destination, 2, 0);
            else
                raster::DrawImageWithLead(nullptr, canvas,
                                          {file, source, destination, 2, 0, 0,
                                           double(source.width()) / view.shown.width(),
                                           double(source.height()) / view.shown.height()});
        } catch (const raster::TiffError &e) {
            d.error = e.message();
        } catch (const raster::ELEADImageError &e) {
            d.error = e.message();
        }
    }
    d.image = target.copy(10, 10, view.shown.width(), view.shown.height());
    return d;
}

// How GDAL's values become the colours a reader must show.
enum class Shown {
    AsRead,       // as GDAL gives them
    Premultiplied, // GDAL's colours premultiplied by its alpha (associated alpha): each the colour times its opacity
    Cmyk,         // GDAL's C, M, Y, K as stored (as R, G, B, A): red 255 − C − K and so on, 0 below 0
};

QRgb expected(QRgb gdal, Shown shown)
{
    switch (shown) {
    case Shown::Cmyk: {
        const int k = qAlpha(gdal);
        auto ink = [&](int c) { return std::max(0, 255 - c - k); };
        return qRgb(ink(qRed(gdal)), ink(qGreen(gdal)), ink(qBlue(gdal)));
    }
    case Shown::Premultiplied:
    case Shown::AsRead:
    default: {
        // A pixel of alpha a is laid over what lay beneath at a/255, of the
        // colour it stands for (at most 255: GDAL writes the samples of the
        // sheet as they are, some above their alpha).
        const int a = qAlpha(gdal);
        if (shown == Shown::Premultiplied && a > 0) {
            auto straight = [&](int c) { return std::min(255, (c * 255 + a / 2) / a); };
            gdal = qRgba(straight(qRed(gdal)), straight(qGreen(gdal)), straight(qBlue(gdal)), a);
        }
        auto over = [&](int c, int beneath) { return (c * a + beneath * (255 - a) + 127) / 255; };
        return qRgb(over(qRed(gdal), qRed(kBeneath)), over(qGreen(gdal), qGreen(kBeneath)),
                    over(qBlue(gdal), qBlue(kBeneath)));
    }
    }
}

// The pixels that differ from what GDAL's reading asks, told as "x,y: got
// want" (the first few).
QString differences(const QImage &drawn, const QImage &gdal, Shown shown, int tolerance = 0)
{
    if (drawn.size() != gdal.size())
        return QStringLiteral("sizes differ");
    QStringList out;
    int count = 0;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x) {
            const QRgb want = expected(gdal.pixel(x, y), shown) | 0xFF000000u;
            const QRgb got = drawn.pixel(x, y) | 0xFF000000u;
            const bool near = std::abs(qRed(got) - qRed(want)) <= tolerance &&
                              std::abs(qGreen(got) - qGreen(want)) <= tolerance &&
                              std::abs(qBlue(got) - qBlue(want)) <= tolerance;
            if (!near && ++count <= 4)
                out << QStringLiteral("%1,%2: %3 want %4").arg(x).arg(y).arg(got, 8, 16).arg(want, 8, 16);
        }
    return count ? QStringLiteral("%1 pixels differ; ").arg(count) + out.join(QStringLiteral("; ")) : QString();
}

// The same for a drawing of kEnlarged: each of its pixels is the window's
// pixel beneath its middle.
QString enlargedDifferences(const QImage &drawn, const QImage &gdal, Shown shown)
{
    const QRect s(kEnlarged.source.left, kEnlarged.source.top, kEnlarged.source.width(), kEnlarged.source.height());
    return differences(drawn.scaled(s.size()), gdal.copy(s), shown);
}

const QStringList kMaskBands{"-b", "1", "-b", "2", "-b", "3", "-b", "mask"};
const QStringList kCmyk{"-b", "1", "-b", "2", "-b", "3", "-b", "1", "-scale_4", "0", "255", "0", "40",
                        "-co", "PHOTOMETRIC=CMYK"};

} // namespace tiffkindstest

namespace tk = tiffkindstest;

// The test sheets in a folder of their own; every case needs GDAL's tools.
class TiffKinds : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!tk::haveGdalTranslate())
            GTEST_SKIP() << "GDAL's tools are not installed";
        folder = std::make_unique<tk::Folder>();
    }
    std::unique_ptr<tk::Folder> folder;
};

TEST_F(TiffKinds, EachKindTheOwnReaderTakesIsDrawnByBothReadersAsGdalReadsIt)
{
    tk::Folder &f = *folder;
    const struct {
        const char *what;
        const char *from;
        QStringList options;     // gdal_translate's, making the file
        QStringList bands;       // GDAL's reading of it
        tk::Shown shown;
        bool byLibrary;          // also compared through the imaging library
        const char *sameAs = nullptr;   // the kind of which it is another layout: GDAL reads that one
    } kinds[] = {
        {"RGB", "rgb.png", {}, {}, tk::Shown::AsRead, true},
        {"RGB, a strip a row", "rgb.png", {"-co", "BLOCKYSIZE=1"}, {}, tk::Shown::AsRead, true, "RGB"},
        {"RGB, LZW", "rgb.png", {"-co", "COMPRESS=LZW", "-co", "BLOCKYSIZE=5"}, {}, tk::Shown::AsRead, true, "RGB"},
        {"RGB, LZW differenced", "rgb.png", {"-co", "COMPRESS=LZW", "-co", "PREDICTOR=2"}, {}, tk::Shown::AsRead, true, "RGB"},
        {"RGB, Deflate", "rgb.png", {"-co", "COMPRESS=DEFLATE"}, {}, tk::Shown::AsRead, true, "RGB"},
        {"RGB, Deflate differenced", "rgb.png", {"-co", "COMPRESS=DEFLATE", "-co", "PREDICTOR=2", "-co",
                                                 "BLOCKYSIZE=3"}, {}, tk::Shown::AsRead, true, "RGB"},
        {"RGB, PackBits", "rgb.png", {"-co", "COMPRESS=PACKBITS"}, {}, tk::Shown::AsRead, true, "RGB"},
        {"RGB, band-interleaved", "rgb.png", {"-co", "INTERLEAVE=BAND"}, {}, tk::Shown::AsRead, true, "RGB"},
        {"RGB, band-interleaved LZW differenced", "rgb.png",
         {"-co", "INTERLEAVE=BAND", "-co", "COMPRESS=LZW", "-co", "PREDICTOR=2", "-co", "BLOCKYSIZE=5"}, {},
         tk::Shown::AsRead, true, "RGB"},
        {"RGB, band-interleaved PackBits", "rgb.png", {"-co", "INTERLEAVE=BAND", "-co", "COMPRESS=PACKBITS"}, {},
         tk::Shown::AsRead, true, "RGB"},
        {"RGB of 16 bits", "rgb.png", {"-ot", "UInt16", "-scale", "0", "255", "0", "65535"}, {}, tk::Shown::AsRead,
         true},
        {"RGB of 16 bits, LZW differenced", "rgb.png",
         {"-ot", "UInt16", "-scale", "0", "255", "0", "65535", "-co", "COMPRESS=LZW", "-co", "PREDICTOR=2"}, {},
         tk::Shown::AsRead, true, "RGB of 16 bits"},
        {"RGB with alpha", "rgba.png", {}, {}, tk::Shown::AsRead, true},
        {"RGB with alpha, LZW", "rgba.png", {"-co", "COMPRESS=LZW", "-co", "BLOCKYSIZE=4"}, {}, tk::Shown::AsRead, true, "RGB with alpha"},
        {"RGB with alpha, band-interleaved Deflate", "rgba.png",
         {"-co", "INTERLEAVE=BAND", "-co", "COMPRESS=DEFLATE"}, {}, tk::Shown::AsRead, true, "RGB with alpha"},
        {"RGB with premultiplied alpha", "rgba.png", {"-co", "ALPHA=PREMULTIPLIED"}, {}, tk::Shown::Premultiplied, true},
        {"RGB of 16 bits with alpha", "rgba.png", {"-ot", "UInt16", "-scale", "0", "255", "0", "65535"}, {},
         tk::Shown::AsRead, true},
        {"RGB, nodata 0", "rgb.png", {"-a_nodata", "0", "-co", "COMPRESS=LZW"}, tk::kMaskBands, tk::Shown::AsRead, true},
        {"RGB with a mask", "rgba.png",
         {"-b", "1", "-b", "2", "-b", "3", "-mask", "4", "--config", "GDAL_TIFF_INTERNAL_MASK", "YES", "-co",
          "COMPRESS=LZW"}, tk::kMaskBands, tk::Shown::AsRead, true},
        {"grey", "rgb.png", {"-b", "1"}, {}, tk::Shown::AsRead, true},
        {"grey, Deflate differenced", "rgb.png", {"-b", "1", "-co", "COMPRESS=DEFLATE", "-co", "PREDICTOR=2"}, {},
         tk::Shown::AsRead, true, "grey"},
        {"grey of 16 bits", "rgb.png", {"-b", "1", "-ot", "UInt16", "-scale", "0", "255", "0", "65535"}, {},
         tk::Shown::AsRead, true},
        {"grey of 4 bits", "rgb.png", {"-b", "1", "-scale", "0", "255", "0", "15", "-co", "NBITS=4"}, {},
         tk::Shown::AsRead, true},
        {"grey, 0 white", "rgb.png", {"-b", "1", "-co", "PHOTOMETRIC=MINISWHITE"}, {}, tk::Shown::AsRead, true},
        {"grey with alpha", "rgba.png", {"-b", "2", "-b", "4", "-colorinterp", "gray,alpha"}, {}, tk::Shown::AsRead,
         true},
        {"grey of 16 bits with alpha", "rgba.png",
         {"-b", "2", "-b", "4", "-colorinterp", "gray,alpha", "-ot", "UInt16", "-scale", "0", "255", "0", "65535"}, {},
         tk::Shown::AsRead, true},
        {"grey, nodata 0", "rgb.png", {"-b", "2", "-a_nodata", "0"}, {"-b", "1", "-b", "mask"}, tk::Shown::AsRead, true},
        {"bi-level", "lines.png", {"-co", "NBITS=1"}, {}, tk::Shown::AsRead, true},
        {"bi-level, LZW", "lines.png", {"-co", "NBITS=1", "-co", "COMPRESS=LZW", "-co", "BLOCKYSIZE=3"}, {},
         tk::Shown::AsRead, true, "bi-level"},
        {"bi-level, PackBits", "lines.png", {"-co", "NBITS=1", "-co", "COMPRESS=PACKBITS"}, {}, tk::Shown::AsRead, true, "bi-level"},
        {"bi-level, Deflate", "lines.png", {"-co", "NBITS=1", "-co", "COMPRESS=DEFLATE"}, {}, tk::Shown::AsRead, true, "bi-level"},
        {"bi-level, 0 white", "lines.png", {"-co", "NBITS=1", "-co", "PHOTOMETRIC=MINISWHITE"}, {}, tk::Shown::AsRead,
         true},
        {"palette", "palette.png", {}, {}, tk::Shown::AsRead, true},
        {"palette, LZW", "palette.png", {"-co", "COMPRESS=LZW"}, {}, tk::Shown::AsRead, true, "palette"},
        {"palette of 4 bits", "palette.png", {"-co", "NBITS=4"}, {}, tk::Shown::AsRead, true},
        {"palette of 1 bit", "two.png", {"-co", "NBITS=1"}, {}, tk::Shown::AsRead, true},
        // CMYK, its black ink a sixth of the red: the imaging library turns
        // inks into colours by a rule of its own.
        {"CMYK", "rgb.png", tk::kCmyk, {}, tk::Shown::Cmyk, false},
        {"CMYK, LZW", "rgb.png", tk::kCmyk + QStringList{"-co", "COMPRESS=LZW"}, {}, tk::Shown::Cmyk, false, "CMYK"},
    };
    // A window from an odd place reduced, as the own reader draws the first
    // kind GDAL reads as the same picture (the plain layouts, which the
    // decoders' own tests try at every window). At a quarter, each shown pixel
    // is the mean of its block as GDAL's average overview gives it (a
    // palette's colours averaged, not its indices), transparent where most
    // of the block is and of the colours of its opaque pixels, through both
    // readers (GDAL's average of the first kind it reads as the same
    // picture); line scans keep their lines dark instead (LineScans), inks
    // are averaged as the colours they show, and GDAL averages a grey of 4
    // bits in its 16 shades.
    std::map<QByteArray, QImage> reducedOwn, quarterOwn, quarterByGdal;
    std::map<std::string, QImage> readings;
    int n = 0;
    for (const auto &k : kinds) {
        SCOPED_TRACE(k.what);
        const QString name = QStringLiteral("kind%1").arg(++n);
        ASSERT_TRUE(f.make(k.from, k.options, name + QStringLiteral(".tif")));
        const bool lineScan = std::string(k.from) == "lines.png" || std::string(k.from) == "two.png";
        const bool averaged = !lineScan && k.shown == tk::Shown::AsRead &&
                              !(std::string(k.from) == "rgb.png" && k.options.contains(QStringLiteral("NBITS=4")));
        // GDAL gives a CMYK page's inks as they are stored only when asked.
        const QString file = (k.shown == tk::Shown::Cmyk ? QStringLiteral("GTIFF_RAW:") : QString()) + name +
                             QStringLiteral(".tif");
        if (!k.sameAs)
            readings[k.what] = f.gdalReading(file, k.bands);
        ASSERT_TRUE(readings.count(k.sameAs ? k.sameAs : k.what));
        const QImage &gdal = readings[k.sameAs ? k.sameAs : k.what];
        ASSERT_EQ(gdal.size(), QSize(tk::W, tk::H));
        // (Premultiplied colours stand for others than the same samples do.)
        const QByteArray sameSheet = QByteArray(reinterpret_cast<const char *>(gdal.constBits()), gdal.sizeInBytes()) +
                                     char(k.shown);
        // GDAL's average of the first kind of each picture.
        if (averaged && !quarterByGdal.count(sameSheet)) {
            if (std::string(k.from) == "palette.png") {
                // Expanded first: GDAL would average the indices.
                const testsupport::ToolRun run = f.translate({"-expand", "rgba", file, "expanded.tif"});
                EXPECT_EQ(run.code, 0) << run.err.toStdString();
                quarterByGdal[sameSheet] = f.gdalReading(QStringLiteral("expanded.tif"), tk::kQuarterByGdal);
            } else {
                quarterByGdal[sameSheet] = f.gdalReading(file, k.bands + tk::kQuarterByGdal);
            }
        }
        const QImage gdalQuarter = averaged ? quarterByGdal[sameSheet] : QImage();
        ASSERT_TRUE(QFile::copy(f.dir.file(name + QStringLiteral(".tif")), f.dir.file(name + QStringLiteral(".tiff"))));
        const QString own = f.dir.file(name + QStringLiteral(".tiff")), library = f.dir.file(name + QStringLiteral(".tif"));
        const tk::Drawn whole = tk::drawnBy(true, own);
        EXPECT_EQ(whole.error.toStdString(), "");
        EXPECT_EQ(tk::differences(whole.image, gdal, k.shown).toStdString(), "") << "own reader";
        const QImage reduced = tk::drawnBy(true, own, tk::kReduced).image;
        EXPECT_EQ(reduced, reducedOwn.try_emplace(sameSheet, reduced).first->second) << "own reader, reduced";
        const QImage quarter = tk::drawnBy(true, own, tk::kQuarter).image;
        EXPECT_EQ(quarter, quarterOwn.try_emplace(sameSheet, quarter).first->second) << "own reader, a quarter";
        if (averaged) {
            EXPECT_EQ(tk::differences(quarter, gdalQuarter, k.shown, 1).toStdString(), "") << "own reader, a quarter";
        }
        if (k.byLibrary) {
            const tk::Drawn drawn = tk::drawnBy(false, library);
            EXPECT_EQ(drawn.error.toStdString(), "");
            EXPECT_EQ(tk::differences(drawn.image, gdal, k.shown).toStdString(), "") << "imaging library";
            const tk::Drawn close = tk::drawnBy(false, library, tk::kEnlarged);
            EXPECT_EQ(close.error.toStdString(), "");
            EXPECT_EQ(tk::enlargedDifferences(close.image, gdal, k.shown).toStdString(), "")
                << "imaging library, enlarged";
            if (averaged) {
                const QImage libraryQuarter = tk::drawnBy(false, library, tk::kQuarter).image;
                EXPECT_EQ(tk::differences(libraryQuarter, gdalQuarter, k.shown, 1).toStdString(), "")
                    << "imaging library, a quarter";
            }
        }
        const tk::Drawn ownClose = tk::drawnBy(true, own, tk::kEnlarged);
        EXPECT_EQ(tk::enlargedDifferences(ownClose.image, gdal, k.shown).toStdString(), "") << "own reader, enlarged";
    }
}

TEST_F(TiffKinds, KindsTheOwnReaderDoesNotTakeAreRefusedByName)
{
    tk::Folder &f = *folder;
    const struct {
        const char *what;
        const char *from;
        QStringList options;
        QString named;   // a part of the message
    } kinds[] = {
        {"tiled", "rgb.png", {"-co", "TILED=YES", "-co", "BLOCKXSIZE=16", "-co", "BLOCKYSIZE=16"},
         QStringLiteral("тайл")},
        {"JPEG", "rgb.png", {"-co", "COMPRESS=JPEG"}, QStringLiteral("JPEG")},
        {"JPEG in YCbCr", "rgb.png", {"-co", "COMPRESS=JPEG", "-co", "PHOTOMETRIC=YCBCR"}, QStringLiteral("JPEG")},
        {"CCITT group 4", "lines.png", {"-co", "NBITS=1", "-co", "COMPRESS=CCITTFAX4"},
         QStringLiteral("CCITT Group 4")},
        {"CCITT group 3", "lines.png", {"-co", "NBITS=1", "-co", "COMPRESS=CCITTFAX3"},
         QStringLiteral("CCITT Group 3")},
        {"CCITT RLE", "lines.png", {"-co", "NBITS=1", "-co", "COMPRESS=CCITTRLE"}, QStringLiteral("CCITT RLE")},
        {"LZMA", "rgb.png", {"-co", "COMPRESS=LZMA"}, QStringLiteral("LZMA")},
        {"ZSTD", "rgb.png", {"-co", "COMPRESS=ZSTD"}, QStringLiteral("ZSTD")},
        {"WebP", "rgb.png", {"-co", "COMPRESS=WEBP"}, QStringLiteral("WebP")},
        {"LERC", "rgb.png", {"-co", "COMPRESS=LERC"}, QStringLiteral("LERC")},
        {"big-endian", "rgb.png", {"-co", "ENDIANNESS=BIG"}, QStringLiteral("порядок байтов")},
        {"BigTIFF", "rgb.png", {"-co", "BIGTIFF=YES"}, QStringLiteral("BigTIFF")},
        {"floating point", "rgb.png", {"-b", "1", "-ot", "Float32"}, QStringLiteral("плавающей точкой")},
        {"signed", "rgb.png", {"-b", "1", "-ot", "Int16"}, QStringLiteral("со знаком")},
        {"CIELab", "rgb.png", {"-co", "PHOTOMETRIC=CIELAB"}, QStringLiteral("CIELab")},
        {"2 bits", "rgb.png", {"-b", "1", "-scale", "0", "255", "0", "3", "-co", "NBITS=2"}, QStringLiteral("2 бита")},
        {"12 bits", "rgb.png", {"-b", "1", "-ot", "UInt16", "-co", "NBITS=12"}, QStringLiteral("12 бит")},
    };
    int n = 0;
    for (const auto &k : kinds) {
        SCOPED_TRACE(k.what);
        const QString name = QStringLiteral("refused%1.tiff").arg(++n);
        ASSERT_TRUE(f.make(k.from, k.options, name));
        const tk::Drawn own = tk::drawnBy(true, f.dir.file(name));
        EXPECT_TRUE(own.error.contains(k.named)) << own.error.toStdString();
        // Nothing of it is drawn.
        EXPECT_EQ(own.image.pixel(tk::W / 2, tk::H / 2) | 0xFF000000u, tk::kBeneath);
    }
}

namespace tiffkindstest {

using tifftest::Entry;
using tifftest::Picture;

// A page of the builder with entries added.
QByteArray withEntries(const Picture &p, const std::vector<Entry> &extra)
{
    tifftest::Page page = tifftest::page(p);
    page.entries.insert(page.entries.end(), extra.begin(), extra.end());
    return tifftest::build({page});
}

// The bytes with the bits of each reversed.
QByteArray reversedBits(QByteArray bytes)
{
    for (char &c : bytes) {
        unsigned v = static_cast<unsigned char>(c), r = 0;
        for (int i = 0; i < 8; ++i)
            r |= ((v >> i) & 1u) << (7 - i);
        c = static_cast<char>(r);
    }
    return bytes;
}

QByteArray rgbPixels()
{
    const QImage s = sheet(false);
    QByteArray pixels;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const QRgb c = s.pixel(x, y);
            pixels += char(qRed(c));
            pixels += char(qGreen(c));
            pixels += char(qBlue(c));
        }
    return pixels;
}

} // namespace tiffkindstest

TEST_F(TiffKinds, KindsWrittenByteByByteAsAnotherReaderReadsThemOrRefusedByName)
{
    tk::Folder &f = *folder;
    // The line scan, 1 bit a pixel, rows of 3 bytes.
    QByteArray lines;
    const QImage scan = tk::lineScan();
    for (int y = 0; y < tk::H; ++y)
        for (int b = 0; b < 3; ++b) {
            unsigned v = 0;
            for (int i = 0; i < 8; ++i)
                v |= (scan.scanLine(y)[b * 8 + i] ? 1u : 0u) << (7 - i);
            lines += char(v);
        }
    const tk::Picture bilevel{tk::W, tk::H, 1, {1}, 1, tk::H, 1, {}, lines};
    tk::Picture rgbLzw{tk::W, tk::H, 2, {8, 8, 8}, 5, 5, 1, {}, tk::rgbPixels()};
    // Fill order 2: the bits of every byte of the strips stored from the
    // least significant, as some fax programs write them.
    tifftest::Page reversedScan = tifftest::page(bilevel);
    reversedScan.entries.push_back({266, 3, {2}});
    for (QByteArray &s : reversedScan.strips)
        s = tk::reversedBits(s);
    tifftest::Page reversedLzw = tifftest::page(rgbLzw);
    reversedLzw.entries.push_back({266, 3, {2}});
    for (QByteArray &s : reversedLzw.strips)
        s = tk::reversedBits(s);
    const struct {
        const char *what;
        QByteArray file;
        QString named;   // empty: drawn as GDAL reads it
    } kinds[] = {
        {"bi-level, bits reversed", tifftest::build({reversedScan}), {}},
        {"RGB, LZW, bits reversed", tifftest::build({reversedLzw}), {}},
        {"turned half round", tk::withEntries(bilevel, {{274, 3, {3}}}), QStringLiteral("ориентация 3")},
        {"floating-point differencing", tk::withEntries(rgbLzw, {{317, 3, {3}}}), QStringLiteral("предсказатель")},
        {"differenced 4-bit samples", tk::withEntries(tk::Picture{tk::W, tk::H, 1, {4}, 5, tk::H, 1, {}, QByteArray(tk::W * tk::H / 2, '\x12')},
                                                   {{317, 3, {2}}}),
         QStringLiteral("разностное")},
        {"YCbCr", tifftest::file(tk::Picture{tk::W, tk::H, 6, {8, 8, 8}, 1, tk::H, 1, {}, tk::rgbPixels()}), QStringLiteral("YCbCr")},
        {"inks other than CMYK", tk::withEntries(tk::Picture{tk::W, tk::H, 5, {8, 8, 8, 8}, 1, tk::H, 1, {}, QByteArray(tk::W * tk::H * 4, 'a')},
                                             {{332, 3, {2}}}),
         QStringLiteral("CMYK")},
        {"a transparency mask alone", tifftest::file(tk::Picture{tk::W, tk::H, 4, {1}, 1, tk::H, 1, {}, lines}),
         QStringLiteral("маска")},
    };
    int n = 0;
    for (const auto &k : kinds) {
        SCOPED_TRACE(k.what);
        const QString name = QStringLiteral("built%1").arg(++n);
        f.dir.write(name + QStringLiteral(".tiff"), k.file);
        const tk::Drawn own = tk::drawnBy(true, f.dir.file(name + QStringLiteral(".tiff")));
        if (!k.named.isEmpty()) {
            EXPECT_TRUE(own.error.contains(k.named)) << own.error.toStdString();
            continue;
        }
        EXPECT_EQ(own.error.toStdString(), "");
        const QImage gdal = f.gdalReading(name + QStringLiteral(".tiff"), {});
        EXPECT_EQ(tk::differences(own.image, gdal, tk::Shown::AsRead).toStdString(), "");
    }
}

// Kinds the imaging library's TIFF reading does not turn into colours are
// refused as kinds it does not read (nothing drawn), whole and reduced:
// signed samples were drawn as unsigned, the negative ones bright, inks of
// 16 bits were said to be a file that cannot be read, and a sheet stored
// from another corner turned as the view was zoomed.
TEST_F(TiffKinds, KindsTheImagingLibraryDoesNotDrawAreRefusedAsKinds)
{
    tk::Folder &f = *folder;
    const QImage scan = tk::lineScan().convertToFormat(QImage::Format_Mono);
    QByteArray lines;
    for (int y = 0; y < tk::H; ++y)
        lines += QByteArray(reinterpret_cast<const char *>(scan.constScanLine(y)), 3);
    f.dir.write(QStringLiteral("turned.tif"),
                tk::withEntries(tk::Picture{tk::W, tk::H, 0, {1}, 1, tk::H, 1, {}, lines}, {{274, 3, {3}}}));
    const struct {
        const char *what;
        QStringList options;   // gdal_translate's of rgb.png; none: the file "turned.tif"
    } kinds[] = {
        {"signed", {"-b", "1", "-ot", "Int16", "-scale", "0", "255", "-1000", "1000"}},
        {"floating point", {"-b", "1", "-ot", "Float32"}},
        {"CMYK of 16 bits", tk::kCmyk + QStringList{"-ot", "UInt16"}},
        {"turned half round", {}},
    };
    int n = 0;
    for (const auto &k : kinds) {
        SCOPED_TRACE(k.what);
        QString name = QStringLiteral("turned.tif");
        if (!k.options.isEmpty()) {
            name = QStringLiteral("unread%1.tif").arg(++n);
            ASSERT_TRUE(f.make("rgb.png", k.options, name));
        }
        for (const tk::View &view : {tk::kWhole, tk::kQuarter}) {
            const tk::Drawn drawn = tk::drawnBy(false, f.dir.file(name), view);
            // The library's "format recognized, but its kind not supported".
            EXPECT_TRUE(drawn.error.contains(QStringLiteral("Error code: -12"))) << drawn.error.toStdString();
            EXPECT_EQ(drawn.image.pixel(1, 1) | 0xFF000000u, tk::kBeneath);
        }
    }
}

// A sheet whose alpha lies between 0 and 255 (a semi-transparent overlay,
// an anti-aliased edge), written byte by byte: each pixel of alpha a is
// laid over what lay beneath at a/255, channel by channel
// (c·a + beneath·(255 − a)) / 255 rounded, by both readers, at its own
// size, enlarged and halved (a halved pixel the mean colour of its block's
// pixels that show and the mean of their alpha, as GDAL's average overview
// has it), of 8 and 16 bits, alpha associated or not (associated colours
// taken as the colour times its opacity); and the same through the map's
// picture and its files (.emf keeps the blend, with premultiplied colours;
// our .wmf a bitmap that names its alpha). The values below were worked out
// by hand from the pixels.
TEST_F(TiffKinds, PartlyTransparentPixelsAreLaidOverWhatIsBeneathByTheirAlpha)
{
    tk::Folder &f = *folder;
    // 4 × 2 pixels: red, green, blue, alpha.
    const int pixels[8][4] = {{200, 100, 50, 0},  {200, 100, 50, 64},   {200, 100, 50, 128}, {200, 100, 50, 255},
                              {0, 0, 255, 191},   {255, 255, 255, 1},   {10, 20, 30, 254},   {90, 60, 30, 100}};
    // The same premultiplied, (c·a + 127) / 255.
    const int associated[8][4] = {{0, 0, 0, 0},     {50, 25, 13, 64}, {100, 50, 25, 128},  {200, 100, 50, 255},
                                  {0, 0, 191, 191}, {1, 1, 1, 1},     {10, 20, 30, 254},   {35, 24, 12, 100}};
    // Over kBeneath (7, 254, 9); the premultiplied colours stand for a few
    // that differ by one.
    const QList<QRgb> straightWhole{0x07fe09, 0x37d713, 0x68b11e, 0xc86432, 0x0240c1, 0x08fe0a, 0x0a151e, 0x28b211};
    const QList<QRgb> associatedWhole{0x07fe09, 0x37d714, 0x67b11e, 0xc86432, 0x0240c1, 0x08fe0a, 0x0a151e, 0x27b212};
    // Halved: (152, 118, 187) at 64 and (125, 70, 40) at 184; of the
    // premultiplied ones (151, 118, 187) at 64, the same at 184.
    const QList<QRgb> halved{0x2bdc36, 0x5c791f};
    auto bytes = [](const int (&p)[8][4], bool wide) {
        QByteArray out;
        for (const auto &px : p)
            for (const int v : px) {
                if (wide)
                    out += char(v); // v · 257, little-endian: the low byte is v too
                out += char(v);
            }
        return out;
    };
    const struct {
        const char *what;
        bool wide, premultiplied;
    } kinds[] = {{"8-bit alpha", false, false},
                 {"8-bit associated alpha", false, true},
                 {"16-bit alpha", true, false},
                 {"16-bit associated alpha", true, true}};
    auto rgb = [](const QImage &image) {
        QList<QRgb> out;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                out << (image.pixel(x, y) & 0xFFFFFFu);
        return out;
    };
    const tk::View whole{{0, 0, 4, 2}, {4, 2}}, enlarged{{0, 0, 4, 2}, {8, 4}}, half{{0, 0, 4, 2}, {2, 1}};
    int n = 0;
    for (const auto &k : kinds) {
        SCOPED_TRACE(k.what);
        const std::uint32_t bits = k.wide ? 16 : 8;
        tifftest::Picture picture{4, 2, 2, {bits, bits, bits, bits}, 1, 2, 1, {},
                                  bytes(k.premultiplied ? associated : pixels, k.wide)};
        const QString name = QStringLiteral("partly%1").arg(++n);
        f.dir.write(name + QStringLiteral(".tiff"), tk::withEntries(picture, {{338, 3, {k.premultiplied ? 1u : 2u}}}));
        ASSERT_TRUE(QFile::copy(f.dir.file(name + QStringLiteral(".tiff")), f.dir.file(name + QStringLiteral(".tif"))));
        // What the file holds, as GDAL reads it.
        const QImage gdal = f.gdalReading(name + QStringLiteral(".tiff"),
                                          k.wide ? QStringList{"-ot", "Byte", "-scale", "0", "65535", "0", "255"}
                                                 : QStringList{});
        ASSERT_EQ(gdal.size(), QSize(4, 2));
        for (int i = 0; i < 8; ++i) {
            const auto &p = k.premultiplied ? associated[i] : pixels[i];
            EXPECT_EQ(gdal.pixel(i % 4, i / 4), qRgba(p[0], p[1], p[2], p[3])) << i;
        }
        const QList<QRgb> &want = k.premultiplied ? associatedWhole : straightWhole;
        QList<QRgb> wantEnlarged;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 8; ++x)
                wantEnlarged << want[(y / 2) * 4 + x / 2];
        for (const bool own : {true, false}) {
            SCOPED_TRACE(own ? "own reader" : "imaging library");
            const QString file = f.dir.file(name + (own ? QStringLiteral(".tiff") : QStringLiteral(".tif")));
            const tk::Drawn drawn = tk::drawnBy(own, file, whole);
            EXPECT_EQ(drawn.error.toStdString(), "");
            EXPECT_EQ(rgb(drawn.image), want);
            EXPECT_EQ(rgb(tk::drawnBy(own, file, enlarged).image), wantEnlarged) << "enlarged";
            EXPECT_EQ(rgb(tk::drawnBy(own, file, half).image), halved) << "halved";
        }
        // The map's picture of the sheet, played as it is and from the
        // files it is exported to.
        const platform::gdi::DeviceMetrics metrics{1000, 800, 250, 200, 96, 96};
        platform::gdi::Metafile map(metrics);
        map.setSizeInPixels(4, 2);
        {
            platform::gdi::MetafileCanvas c(map);
            c.setMapMode(platform::gdi::MM_TEXT);
            raster::DrawTiffRegion(f.dir.file(name + QStringLiteral(".tiff")), c, {0, 0, 4, 2}, {0, 0, 4, 2}, 2, 0);
            c.finish();
        }
        auto played = [&](const platform::gdi::Metafile &m) {
            QImage target(4, 2, QImage::Format_RGB32);
            target.fill(tk::kBeneath);
            platform::gdi::PainterCanvas canvas(target, metrics);
            canvas.drawMetafile(m, platform::gdi::Rect{0, 0, 4, 2});
            return target;
        };
        EXPECT_EQ(rgb(played(map)), want) << "the map's picture";
        // The enhanced metafile's blend holds the colours premultiplied, as
        // the associated sheet does.
        const std::optional<platform::gdi::Metafile> emf = platform::gdi::Metafile::fromBytes(map.toEmf());
        const std::optional<platform::gdi::Metafile> wmf = platform::gdi::Metafile::fromBytes(map.toWmf());
        ASSERT_TRUE(emf.has_value() && wmf.has_value());
        EXPECT_EQ(rgb(played(*emf)), associatedWhole) << "EMF";
        EXPECT_EQ(rgb(played(*wmf)), want) << "WMF";
    }
    // A palette picture with an entry partly transparent (a PNG's
    // transparency chunk) through the imaging library: red at 100 over
    // kBeneath, (220·100 + 7·155) / 255 and so on, beside opaque blue.
    QImage palette(2, 1, QImage::Format_Indexed8);
    palette.setColorTable({qRgba(220, 0, 0, 100), qRgb(0, 0, 200)});
    palette.scanLine(0)[0] = 0;
    palette.scanLine(0)[1] = 1;
    ASSERT_TRUE(palette.save(f.dir.file(QStringLiteral("palette-alpha.png"))));
    const tk::Drawn drawn = tk::drawnBy(false, f.dir.file(QStringLiteral("palette-alpha.png")), {{0, 0, 2, 1}, {2, 1}});
    EXPECT_EQ(drawn.error.toStdString(), "");
    EXPECT_EQ(rgb(drawn.image), (QList<QRgb>{0x5b9a05, 0x0000c8}));
}

namespace tiffkindstest {

// A plan of a colour table, as GDAL writes a colour-mapped plan: paper and
// five inks, lines of one and two pixels every few pixels across and down.
QImage palettePlan()
{
    QImage image(480, 320, QImage::Format_Indexed8);
    image.setColorTable({qRgb(255, 255, 248), qRgb(0, 0, 0), qRgb(200, 30, 30), qRgb(30, 60, 200),
                         qRgb(40, 150, 60), qRgb(140, 90, 40)});
    image.fill(0);
    // Places and inks from a sequence of its own, so that the blocks of a
    // view hold many mixtures.
    std::uint32_t seed = 122;
    auto next = [&](std::uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    auto put = [&](int x, int y, uchar ink) {
        if (x >= 0 && y >= 0 && x < image.width() && y < image.height())
            image.scanLine(y)[x] = ink;
    };
    for (int x = 0; x < image.width(); x += 3 + int(next(8))) {
        const uchar ink = uchar(1 + next(5));
        const int wide = next(3) == 0 ? 2 : 1;
        for (int y = 0; y < image.height(); ++y)
            for (int i = 0; i < wide; ++i)
                put(x + i, y, ink);
    }
    for (int y = 0; y < image.height(); y += 3 + int(next(9))) {
        const uchar ink = uchar(1 + next(5));
        for (int x = 0; x < image.width(); ++x)
            put(x, y, ink);
    }
    // Boundaries across the grid, one and two pixels a step.
    for (int k = 0; k < 40; ++k) {
        const int x0 = int(next(480)), y0 = int(next(320)), step = 1 + int(next(2));
        const uchar ink = uchar(1 + next(5));
        for (int t = 0; t < 200; ++t)
            put(x0 + t, y0 + t / step, ink);
    }
    return image;
}

int colourCount(const QImage &image)
{
    std::set<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            colours.insert(image.pixel(x, y) | 0xFF000000u);
    return static_cast<int>(colours.size());
}

} // namespace tiffkindstest

// A colour-mapped plan shown at a quarter: each shown pixel the mean of its
// block in full colour, as GDAL's average of its colours has it, through
// both readers and in every kind of file that holds a colour table (TIFF,
// PNG, BMP, GIF), whole and a window of it (which the imaging library
// loads as a window of the picture reduced). Such a view holds hundreds of
// colours, more than a table of 256 does: the imaging library's view was
// put back into 8 bits, a cube of 216 colours with dithering (the paper
// white, thin lines dotted), of a TIFF once and of the other kinds still.
TEST_F(TiffKinds, APaletteSheetShownSmallerShowsTheMeansOfItsColoursInFull)
{
    tk::Folder &f = *folder;
    ASSERT_TRUE(tk::palettePlan().save(f.dir.file(QStringLiteral("source.png"))));
    ASSERT_TRUE(f.make("source.png", {"-co", "COMPRESS=LZW"}, QStringLiteral("plan.tif")));
    ASSERT_TRUE(QFile::copy(f.dir.file(QStringLiteral("plan.tif")), f.dir.file(QStringLiteral("plan.tiff"))));
    for (const char *format : {"PNG", "BMP", "GIF"})
        ASSERT_TRUE(f.make("plan.tif", {"-of", QString::fromLatin1(format)},
                           QStringLiteral("plan.") + QString::fromLatin1(format).toLower()));
    ASSERT_TRUE(f.make("plan.tif", {"-expand", "rgb"}, QStringLiteral("colours.tif")));
    const QImage gdal =
        f.gdalReading(QStringLiteral("colours.tif"), {"-outsize", "120", "80", "-r", "average"});
    ASSERT_EQ(gdal.size(), QSize(120, 80));
    ASSERT_GT(tk::colourCount(gdal), 256);
    const struct {
        const char *what;
        tk::View view;
        QRect ofGdal; // the part of GDAL's quarter it shows
    } views[] = {
        {"whole", {{0, 0, 480, 320}, {120, 80}}, {0, 0, 120, 80}},
        {"a window", {{80, 40, 400, 280}, {80, 60}}, {20, 10, 80, 60}},
    };
    const struct {
        const char *file;
        bool own;
    } files[] = {{"plan.tiff", true}, {"plan.tif", false}, {"plan.png", false}, {"plan.bmp", false}, {"plan.gif", false}};
    for (const auto &file : files) {
        SCOPED_TRACE(file.file);
        for (const auto &v : views) {
            SCOPED_TRACE(v.what);
            const tk::Drawn drawn = tk::drawnBy(file.own, f.dir.file(QString::fromLatin1(file.file)), v.view);
            EXPECT_EQ(drawn.error.toStdString(), "");
            EXPECT_EQ(tk::differences(drawn.image, gdal.copy(v.ofGdal), tk::Shown::AsRead, 1).toStdString(), "");
            EXPECT_GT(tk::colourCount(drawn.image), 256);
        }
    }
}

// Tiled pages, which GIS programs write for large sheets, through the
// imaging library (the own reader refuses them by name): as GDAL reads
// them, whole, enlarged and at a quarter, in tiles of 16 × 16 so that the
// last column of tiles is cut by the page's edge. A grey page of 16 bits
// with an alpha sample came out opaque, its last tiles in stripes (libtiff's
// colours of it keep no alpha).
TEST_F(TiffKinds, TiledKindsAreDrawnByTheImagingLibraryAsGdalReadsThem)
{
    tk::Folder &f = *folder;
    const QStringList tiled{"-co", "TILED=YES", "-co", "BLOCKXSIZE=16", "-co", "BLOCKYSIZE=16"};
    const QStringList grey16{"-ot", "UInt16", "-scale", "0", "255", "0", "65535"};
    const QStringList greyAlpha{"-b", "2", "-b", "4", "-colorinterp", "gray,alpha"};
    const struct {
        const char *what;
        const char *from;
        QStringList options;
    } kinds[] = {
        {"RGB", "rgb.png", {"-co", "COMPRESS=LZW"}},
        {"RGB with alpha", "rgba.png", {}},
        {"grey with alpha", "rgba.png", greyAlpha},
        {"grey of 16 bits with alpha", "rgba.png", greyAlpha + grey16 + QStringList{"-co", "COMPRESS=LZW"}},
        {"grey of 16 bits with alpha, band-interleaved", "rgba.png",
         greyAlpha + grey16 + QStringList{"-co", "INTERLEAVE=BAND"}},
        {"RGB of 16 bits with alpha", "rgba.png", grey16},
    };
    int n = 0;
    for (const auto &k : kinds) {
        SCOPED_TRACE(k.what);
        const QString name = QStringLiteral("tiled%1.tif").arg(++n);
        ASSERT_TRUE(f.make(k.from, k.options + tiled, name));
        const QImage gdal = f.gdalReading(name, {});
        const QImage gdalQuarter = f.gdalReading(name, tk::kQuarterByGdal);
        const tk::Drawn whole = tk::drawnBy(false, f.dir.file(name));
        EXPECT_EQ(whole.error.toStdString(), "");
        EXPECT_EQ(tk::differences(whole.image, gdal, tk::Shown::AsRead).toStdString(), "") << "whole";
        EXPECT_EQ(tk::enlargedDifferences(tk::drawnBy(false, f.dir.file(name), tk::kEnlarged).image, gdal,
                                          tk::Shown::AsRead)
                      .toStdString(),
                  "")
            << "enlarged";
        EXPECT_EQ(tk::differences(tk::drawnBy(false, f.dir.file(name), tk::kQuarter).image, gdalQuarter,
                                  tk::Shown::AsRead, 1)
                      .toStdString(),
                  "")
            << "a quarter";
    }
}

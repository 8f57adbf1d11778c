// The imaging library stand-in: result texts, record helpers, the
// resolution a header states, loads of windows and reduced pictures, saving
// through format codes and the operations, on real picture files.

#include "platform/imaging/GifFrames.h"
#include "platform/imaging/HeaderResolution.h"
#include "platform/imaging/ImagingErrors.h"
#include "platform/imaging/ImagingLibrary.h"

#include "support/TestFiles.h"
#include "support/TestPictures.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include <cstdlib>

#include <gtest/gtest.h>

using namespace platform::imaging;
namespace img = platform::imaging;

namespace {

// The shared block pattern of 64 × 48 pixels, which the size checks below rely on.
QImage pattern()
{
    return testsupport::blockPattern();
}

// Colours within a JPEG's error of each other.
bool near(QRgb a, QRgb b, int tolerance = 24)
{
    return testsupport::nearColour(a, b, tolerance);
}

// Loads a file through a fresh ImagingLibrary and keeps the picture of each block flagged
// BLOCK_IMAGE_START, so a page delivered in one block gives one entry. It collects every block's
// flags when a vector is passed. The callback always answers SUCCESS, so the load runs to its end,
// and the function returns the load's result code.
int rowsLoaded(const QString &file, const LoadRequest &request, std::vector<QImage> &pages,
               std::vector<unsigned> *flags = nullptr)
{
    return ImagingLibrary().loadFile(file, request, [&](const img::Bitmap &b, int, int, unsigned f) {
        if (f & BLOCK_IMAGE_START)
            pages.push_back(b.pixels);
        if (flags)
            flags->push_back(f);
        return int(SUCCESS);
    });
}

} // namespace

// errorText gives -1 and -3 the same text, and also -789 and -999. Any other code, positive or
// negative, reads "Undefined Error: " followed by the number.
TEST(ImagingErrors, TextsOfCodes)
{
    const struct {
        int code;
        const char *text;
    } cases[] = {
        {1, "Function successful."},
        {-1, "Not enough memory available."},
        {-3, "Not enough memory available."},
        {-9, "Invalid file format."},
        {-10, "File not found."},
        {-16, "Feature not supported."},
        {-789, "Invalid structure size."},
        {-999, "Invalid structure size."},
        {8, "Undefined Error: 8"},
        {99, "Undefined Error: 99"},
        {-30, "Undefined Error: -30"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(errorText(c.code), QString::fromLatin1(c.text)) << c.code;
}

// View perspectives 5 to 8 show the 300 × 200 record as 200 × 300, while 1 to 4 keep its sides. A
// default record and a null pointer are not allocated; setting BITMAP_ALLOCATED makes it so.
TEST(ImagingBitmap, QuarterTurnedRecordsShowTheirSidesExchanged)
{
    img::Bitmap b;
    b.width = 300;
    b.height = 200;
    EXPECT_FALSE(isAllocated(&b));
    EXPECT_FALSE(isAllocated(nullptr));
    for (int vp = 1; vp <= 8; ++vp) {
        b.viewPerspective = vp;
        const bool turned = vp >= 5;
        EXPECT_EQ(shownWidth(b), turned ? 200 : 300) << vp;
        EXPECT_EQ(shownHeight(b), turned ? 300 : 200) << vp;
    }
    b.flags = BITMAP_ALLOCATED | BITMAP_USE_LUT;
    EXPECT_TRUE(isAllocated(&b));
}

TEST(ImagingHeaders, ResolutionStatedByTheHeader)
{
    // Headers built byte by byte; the offsets are those of each format.
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    // The IHDR chunk: its length 13 and name, then 13 data bytes and a 4-byte CRC, all zero.
    png += QByteArray("\0\0\0\x0dIHDR", 8) + QByteArray(13 + 4, '\0');
    // pHYs: 7874 dots per metre both ways (200 dpi), unit 1 (metre).
    png += QByteArray("\0\0\0\x09pHYs\0\0\x1e\xc2\0\0\x1e\xc2\x01", 17) + QByteArray(4, '\0');
    QByteArray pngNoUnit = png;
    // 8 signature bytes, plus 25 for the IHDR chunk (4 + 4 + 13 + 4), plus 16 into pHYs (length,
    // name and the two 4-byte values) reach the unit byte. Unit 0 states only an aspect, so the
    // answer is 0 × 0.
    pngNoUnit[8 + 25 + 16] = 0; // the unit byte

    // In this JFIF segment, byte 13 is the unit (1, per inch), followed by the big-endian
    // densities 0x012C = 300 and 0x0096 = 150.
    QByteArray jfif("\xFF\xD8\xFF\xE0\0\x10JFIF\0\x01\x02\x01\x01\x2c\0\x96\0\0", 20);
    QByteArray jfifCm = jfif;
    // Per centimetre the densities become 300 × 2.54 = 762 and 150 × 2.54 = 381 dpi.
    jfifCm[13] = 2; // dots per centimetre: 300 and 150 per cm
    QByteArray bmp(54, '\0');
    bmp[0] = 'B';
    bmp[1] = 'M';
    // Byte 14 is the bitmap header's size; bytes 38 and 42 hold the little-endian densities 0x0EC3
    // = 3779 per metre, and 3779 × 0.0254 ≈ 96 dpi.
    bmp[14] = 40;
    bmp[38] = char(0xC3); // 3779 per metre (96 dpi)
    bmp[39] = char(0x0e);
    bmp[42] = char(0xC3);
    bmp[43] = char(0x0e);
    // Little-endian TIFF: one directory at 8 with XResolution and
    // YResolution (RATIONAL at 50 and 58) and ResolutionUnit 3 (cm).
    QByteArray tiff("II*\0\x08\0\0\0", 8);
    tiff += QByteArray("\x03\0", 2);
    // Tags 0x011A and 0x011B, of type 5, each point at an 8-byte rational: X at offset 50 (0x32)
    // and Y at 58 (0x3A). Offset 50 is 8 + 2 + 3 × 12 + 4.
    tiff += QByteArray("\x1a\x01\x05\0\x01\0\0\0\x32\0\0\0", 12);
    tiff += QByteArray("\x1b\x01\x05\0\x01\0\0\0\x3a\0\0\0", 12);
    // ResolutionUnit (0x0128) is a SHORT of value 3, held in the entry itself.
    tiff += QByteArray("\x28\x01\x03\0\x01\0\0\0\x03\0\0\0", 12);
    tiff += QByteArray("\0\0\0\0", 4);
    // At offset 50: 100/1 and 50/1 per centimetre give 254 and 127 dpi.
    tiff += QByteArray("\x64\0\0\0\x01\0\0\0\x32\0\0\0\x01\0\0\0", 16); // 100/1, 50/1
    // The directory needs bytes 8 to 49, so cutting the file at 40 leaves it incomplete.
    QByteArray tiffTruncated = tiff.left(40); // the directory runs past the file's end
    QByteArray tiffFarOffset = tiff;
    // 0xF0 = 240 points past the 66-byte file.
    tiffFarOffset[4] = char(0xF0); // a directory offset beyond the file

    const struct {
        const char *name;
        QByteArray bytes;
        QSize dpi;
    } cases[] = {
        {"png pHYs", png, {200, 200}},
        {"png aspect only", pngNoUnit, {0, 0}},
        {"jfif per inch", jfif, {300, 150}},
        {"jfif per cm", jfifCm, {762, 381}},
        {"bmp", bmp, {96, 96}},
        {"tiff per cm", tiff, {254, 127}},
        {"tiff truncated", tiffTruncated, {0, 0}},
        {"tiff far offset", tiffFarOffset, {0, 0}},
        {"empty", QByteArray(), {0, 0}},
    };
    // Each header is read from memory through a QBuffer opened read-only.
    for (const auto &c : cases) {
        QBuffer buffer;
        buffer.setData(c.bytes);
        buffer.open(QIODevice::ReadOnly);
        EXPECT_EQ(headerResolution(buffer), c.dpi) << c.name;
    }
}

TEST(ImagingLibrary, FileInformationAndItsFailures)
{
    testsupport::TempFolder dir;
    QImage picture = pattern();
    // 7874 and 3937 dots per metre are about 200 and 100 dpi, the resolution fileInfo must report.
    picture.setDotsPerMeterX(7874);
    picture.setDotsPerMeterY(3937);
    ASSERT_TRUE(picture.save(dir.file("p.png")));
    ASSERT_TRUE(picture.save(dir.file("p.jpg"), "JPEG"));
    // A file with a .sid name whose bytes the library does not read as any picture, so it answers
    // ERROR_FILE_FORMAT.
    dir.write("p.sid", QByteArray("msid\x01", 5) + QByteArray(200, '\x11'));
    dir.write("empty.png", QByteArray());

    FileInfo info;
    ASSERT_EQ(ImagingLibrary().fileInfo(dir.file("p.png"), 0, info), SUCCESS);
    EXPECT_EQ(info.format, FILE_PNG);
    EXPECT_EQ(QSize(info.width, info.height), QSize(64, 48));
    EXPECT_EQ(info.bits, 24);
    EXPECT_EQ(QSize(info.xResolution, info.yResolution), QSize(200, 100));
    EXPECT_EQ(info.totalPages, 1);
    ASSERT_EQ(ImagingLibrary().fileInfo(dir.file("p.jpg"), 0, info), SUCCESS);
    EXPECT_EQ(info.format, FILE_JPEG);

    // Page 1 of a one-page PNG is an invalid parameter, and an empty name is an invalid file name.
    const struct {
        QString file;
        int page;
        int code;
    } failures[] = {
        {dir.file("missing.png"), 0, ERROR_FILENOTFOUND},
        {dir.file("p.sid"), 0, ERROR_FILE_FORMAT},
        {dir.file("empty.png"), 0, ERROR_FILE_FORMAT},
        {dir.file("p.png"), 1, ERROR_INV_PARAMETER},
        {QString(), 0, ERROR_INV_FILENAME},
    };
    for (const auto &f : failures) {
        FileInfo kept;
        kept.width = 7;
        EXPECT_EQ(ImagingLibrary().fileInfo(f.file, f.page, kept), f.code) << f.file.toStdString();
        // A failing call leaves the FileInfo untouched, which the width of 7 shows.
        EXPECT_EQ(kept.width, 7);
    }
}

namespace {

// A BMP of 4 x 2 pixels of 24 bits, laid out here: file header, bitmap
// header, rows from the foot up (12 bytes each). Pixel (x, y) is
// (40 x, 100 y, 7).
QByteArray bmpFile(std::int32_t height = 2)
{
    QByteArray b;
    // Both writers store little-endian, as the BMP headers require.
    auto put16 = [&](unsigned v) { b.append(char(v & 0xFF)).append(char(v >> 8 & 0xFF)); };
    auto put32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b.append(char(v >> (8 * i) & 0xFF));
    };
    b.append("BM");
    // 54 header bytes plus 24 pixel bytes: two rows of 4 × 3 bytes, and 12 is already a multiple
    // of 4, so the rows need no padding.
    put32(54 + 24);
    put32(0);
    put32(54);      // offset 10: the pixels
    put32(40);      // offset 14: the bitmap header
    put32(4);
    // A negative height stores the rows from the top down.
    put32(static_cast<std::uint32_t>(height));
    put16(1);
    put16(24);
    put32(0);       // offset 30: no compression
    put32(24);
    // 2835 per metre is about 72 dpi, which the measuring test expects.
    put32(2835);
    put32(2835);
    put32(0);
    put32(0);
    for (int row = 0; row < 2; ++row) {
        // A bottom-up file writes row y = 1 first, and a top-down one writes row y = 0 first.
        const int y = height > 0 ? 1 - row : row;
        for (int x = 0; x < 4; ++x)
            b.append(char(7)).append(char(100 * y)).append(char(40 * x));
    }
    return b;
}

} // namespace

TEST(ImagingLibrary, ABitmapThatDoesNotHoldItsPixelsIsRefused)
{
    testsupport::TempFolder dir;
    QByteArray pastEnd = bmpFile();
    // Offset 200 is past the 78-byte file.
    pastEnd[10] = char(200);   // the pixels said to start past the file's end
    QByteArray late = bmpFile();
    // 24 pixel bytes starting at 60 end at 84, six bytes past the 78-byte file.
    late[10] = char(60);       // six bytes of the last row past it
    QByteArray cutPng;
    {
        QBuffer png(&cutPng);
        png.open(QIODevice::WriteOnly);
        ASSERT_TRUE(pattern().save(&png, "PNG"));
        // Only the first half of the PNG's bytes are kept.
        cutPng.chop(cutPng.size() / 2);
    }
    // A GIF of the pattern without its last two coded bytes, the end of its
    // sub-blocks and its trailer: Qt's reader gives its last rows black.
    QByteArray cutGif;
    {
        const QString whole = dir.file(QStringLiteral("pattern.gif"));
        ASSERT_EQ(writeGifFrames(whole, {pattern()}, false), SUCCESS);
        cutGif = testsupport::readFile(whole).chopped(4);
    }
    const struct {
        const char *name;
        QByteArray bytes;
        int code;
    } files[] = {
        {"whole.bmp", bmpFile(), SUCCESS},
        {"topdown.bmp", bmpFile(-2), SUCCESS},
        {"cut.bmp", bmpFile().chopped(1), ERROR_FILE_READ},
        {"pastend.bmp", pastEnd, ERROR_FILE_READ},
        {"late.bmp", late, ERROR_FILE_READ},
        {"cut.png", cutPng, ERROR_FILE_READ},
        {"cut.gif", cutGif, ERROR_FILE_READ},
    };
    for (const auto &f : files) {
        SCOPED_TRACE(f.name);
        const QString file = dir.write(QString::fromLatin1(f.name), f.bytes);
        // The headers still measure the picture.
        FileInfo info;
        // The headers are intact, so fileInfo succeeds even where a load fails.
        EXPECT_EQ(ImagingLibrary().fileInfo(file, 0, info), SUCCESS);
        std::vector<QImage> pages;
        EXPECT_EQ(rowsLoaded(file, LoadRequest{}, pages), f.code);
        pages.clear();
        // A window load, and below it a reduced load, must answer the same code as a full load.
        EXPECT_EQ(rowsLoaded(file, LoadRequest{0, 0, -1, QRect(1, 0, 2, 2)}, pages), f.code);
        img::Bitmap small;
        EXPECT_EQ(ImagingLibrary().loadResize(file, 2, 1, 0, small, {}), f.code);
        if (f.code == SUCCESS) {
            ASSERT_EQ(pages.size(), 1u);
            // Only the window load's page is left here. Its pixel (1, 1) is file pixel (2, 1),
            // whose red is 40 × 2 = 80, green 100 × 1 and blue 7.
            EXPECT_EQ(pages[0].pixel(1, 1) & 0xFFFFFF, qRgb(80, 100, 7) & 0xFFFFFFu);
        }
    }
}

TEST(ImagingLibrary, BitmapsAreMeasuredByTheirHeadersWhicheverWayTheirRowsRun)
{
    // Thirty million rows: more than a decode may allocate, so only the
    // header can measure them.
    testsupport::TempFolder dir;
    const struct {
        const char *name;
        std::int32_t height;
    } files[] = {{"up.bmp", 2}, {"down.bmp", -2}, {"tallup.bmp", 30000000}, {"talldown.bmp", -30000000}};
    for (const auto &f : files) {
        SCOPED_TRACE(f.name);
        FileInfo info;
        ASSERT_EQ(ImagingLibrary().fileInfo(dir.write(QString::fromLatin1(f.name), bmpFile(f.height)), 0, info),
                  SUCCESS);
        // The height reported is the absolute value of the stored one, whichever way the rows run.
        EXPECT_EQ(QSize(info.width, info.height), QSize(4, std::abs(f.height)));
        EXPECT_EQ(info.format, FILE_BMP);
        EXPECT_EQ(info.text, QStringLiteral("BMP"));
        EXPECT_EQ(info.bits, 24);
        EXPECT_EQ(QSize(info.xResolution, info.yResolution), QSize(72, 72));
    }
}

TEST(ImagingLibrary, WindowsAndReducedLoadsMatchTheReferenceScaler)
{
    testsupport::TempFolder dir;
    const QImage reference = pattern();
    ASSERT_TRUE(reference.save(dir.file("p.png")));
    ASSERT_TRUE(reference.save(dir.file("p.jpg"), "JPEG", 100));
    for (const char *name : {"p.png", "p.jpg"}) {
        SCOPED_TRACE(name);
        // PNG pixels must match exactly, while JPEG pixels must lie within near's tolerance.
        const bool exact = QByteArray(name).endsWith("png");
        auto same = [&](QRgb a, QRgb b) { return exact ? a == b : near(a, b); };

        std::vector<QImage> pages;
        std::vector<unsigned> flags;
        // The 24 × 16 window at (8, 16) arrives as a single block flagged both start and end.
        ASSERT_EQ(rowsLoaded(dir.file(name), {0, 0, -1, QRect(8, 16, 24, 16)}, pages, &flags), SUCCESS);
        ASSERT_EQ(pages.size(), 1u);
        ASSERT_EQ(pages[0].size(), QSize(24, 16));
        ASSERT_EQ(flags.size(), 1u);
        EXPECT_EQ(flags[0], unsigned(BLOCK_IMAGE_START | BLOCK_IMAGE_END));
        // Block middles, away from the JPEG's colour bleeding at edges.
        for (int y = 4; y < 16; y += 8)
            for (int x = 4; x < 24; x += 8)
                EXPECT_TRUE(same(pages[0].pixel(x, y), reference.pixel(8 + x, 16 + y))) << x << "," << y;

        // A window reaching past the picture: the part outside is black.
        pages.clear();
        // The 16 × 16 window at (56, 40) reaches 8 pixels past the 64 × 48 picture each way. Its
        // (2, 2) is picture pixel (58, 42), and its (12, 12) would be (68, 52), outside the
        // picture, so it is black.
        ASSERT_EQ(rowsLoaded(dir.file(name), {0, 0, -1, QRect(56, 40, 16, 16)}, pages), SUCCESS);
        ASSERT_EQ(pages[0].size(), QSize(16, 16));
        EXPECT_TRUE(same(pages[0].pixel(2, 2), reference.pixel(58, 42)));
        EXPECT_EQ(pages[0].pixel(12, 12) & 0xFFFFFF, 0u);

        // A reduced load: every pixel as the reference scaler places it.
        img::Bitmap small;
        ASSERT_EQ(ImagingLibrary().loadResize(dir.file(name), 16, 12, 0, small, {}), SUCCESS);
        ASSERT_EQ(small.pixels.size(), QSize(16, 12));
        // The reference is Qt's smooth scaling to 16 × 12, ignoring aspect. Each reduced pixel
        // must lie within 48 of it.
        const QImage scaled = reference.scaled(16, 12, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 16; ++x)
                EXPECT_TRUE(near(small.pixels.pixel(x, y), scaled.pixel(x, y), 48)) << x << "," << y;
    }
}

TEST(ImagingLibrary, AStoppedLoadAnswersTheCallbacksValue)
{
    testsupport::TempFolder dir;
    QImage tall(8, 1000, QImage::Format_RGB32);
    tall.fill(Qt::red);
    ASSERT_TRUE(tall.save(dir.file("tall.png")));
    // Blocks hold at most 256 rows and start at multiples of 256. The callback answers 0 on the
    // second block, so the load stops there and returns that 0.
    int blocks = 0;
    const int r = ImagingLibrary().loadFile(dir.file("tall.png"), {}, [&](const img::Bitmap &, int first, int rows,
                                                                          unsigned) {
        EXPECT_EQ(first, blocks * 256);
        EXPECT_LE(rows, 256);
        return ++blocks == 2 ? 0 : int(SUCCESS);
    });
    EXPECT_EQ(r, 0);
    EXPECT_EQ(blocks, 2);
}

TEST(ImagingLibrary, SavingThroughFormatCodes)
{
    testsupport::TempFolder dir;
    img::Bitmap b = img::Bitmap::fromImage(pattern());

    // Saved as FILE_BMP with 8 as the fifth argument, the file reads back as an indexed 8-bit BMP
    // that keeps the pattern's colour at (20, 30).
    ASSERT_EQ(ImagingLibrary().saveBitmap(dir.file("c.bmp"), b, FILE_BMP, 8, 8, {}), SUCCESS);
    QImageReader bmp(dir.file("c.bmp"));
    EXPECT_EQ(bmp.format(), "bmp");
    const QImage eight = bmp.read();
    EXPECT_EQ(eight.format(), QImage::Format_Indexed8);
    EXPECT_EQ(eight.size(), QSize(64, 48));
    EXPECT_EQ(eight.pixel(20, 30), pattern().pixel(20, 30));

    // Percentages grow and end at 100.
    QImage tall(4, 700, QImage::Format_RGB32);
    tall.fill(Qt::blue);
    std::vector<int> percents;
    // For a 700-row PNG the progress percentages must never fall and must end at 100.
    ASSERT_EQ(ImagingLibrary().saveBitmap(dir.file("t.png"), img::Bitmap::fromImage(tall), FILE_PNG, 0, 2,
                                          [&](int p) {
                                              percents.push_back(p);
                                              return int(SUCCESS);
                                          }),
              SUCCESS);
    ASSERT_FALSE(percents.empty());
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
    EXPECT_EQ(percents.back(), 100);

    // A stopped or failed save leaves the file that was there untouched.
    const QByteArray before = dir.read("t.png");
    // A callback answering 0 stops the save, which answers 0. Unknown format codes give
    // ERROR_FEATURE_NOT_SUPPORTED, and none of these calls change the file saved before.
    EXPECT_EQ(ImagingLibrary().saveBitmap(dir.file("t.png"), b, FILE_PNG, 0, 2, [](int) { return 0; }), 0);
    EXPECT_EQ(ImagingLibrary().saveBitmap(dir.file("t.png"), b, 9999, 0, 2, {}), ERROR_FEATURE_NOT_SUPPORTED);
    EXPECT_EQ(ImagingLibrary().saveBitmap(dir.file("t.png"), b, FILE_TGA + 1000, 0, 2, {}),
              ERROR_FEATURE_NOT_SUPPORTED);
    EXPECT_EQ(dir.read("t.png"), before);
    // A missing folder gives ERROR_FILE_OPEN, and a list saved as TIFF is not supported.
    EXPECT_EQ(ImagingLibrary().saveBitmap(dir.file("no/such/dir/t.png"), b, FILE_PNG, 0, 2, {}), ERROR_FILE_OPEN);
    EXPECT_EQ(ImagingLibrary().saveBitmapList(dir.file("l.tif"), {b, b}, FILE_TIF, 0, 2),
              ERROR_FEATURE_NOT_SUPPORTED);
}

TEST(ImagingLibrary, RotationContrastAndIntensity)
{
    img::Bitmap b = img::Bitmap::fromImage(pattern());
    img::Bitmap quarter = b;
    // Angles are in hundredths of a degree, so 9000 is a quarter turn, and ROTATE_RESIZE makes 64
    // × 48 become 48 × 64.
    ASSERT_EQ(ImagingLibrary().rotate(quarter, 9000, ROTATE_RESIZE, qRgb(255, 255, 255), {}), SUCCESS);
    EXPECT_EQ(quarter.pixels.size(), QSize(48, 64));
    // Counter-clockwise: the top right corner comes to the top left.
    EXPECT_EQ(quarter.pixels.pixel(0, 0), pattern().pixel(63, 0));
    EXPECT_EQ(QSize(quarter.width, quarter.height), QSize(48, 64));

    img::Bitmap turned = b;
    ASSERT_EQ(ImagingLibrary().rotate(turned, 3000, ROTATE_RESIZE | ROTATE_RESAMPLE, qRgb(255, 255, 255), {}),
              SUCCESS);
    // 64 x 48 turned by 30 degrees: 64 cos 30 + 48 sin 30 by 64 sin 30 + 48 cos 30.
    EXPECT_EQ(turned.pixels.size(), QSize(80, 74));
    // The corners lie outside the turned picture and take the white fill colour; the centre keeps
    // the picture's ink.
    for (QPoint corner : {QPoint(0, 0), QPoint(79, 0), QPoint(0, 73), QPoint(79, 73)})
        EXPECT_EQ(turned.pixels.pixel(corner), qRgb(255, 255, 255)) << corner.x() << "," << corner.y();
    EXPECT_NE(turned.pixels.pixel(40, 37), qRgb(255, 255, 255));

    // A stop keeps the record as it was.
    img::Bitmap kept = b;
    // The callback answers 1 below 100% and 0 at 100%, so the rotation stops at its last step,
    // answers 0 and leaves the pixels as they were.
    EXPECT_EQ(ImagingLibrary().rotate(kept, 4500, ROTATE_RESIZE, 0, [](int p) { return p < 100 ? 1 : 0; }), 0);
    EXPECT_EQ(kept.pixels, b.pixels);

    QImage grey(2, 1, QImage::Format_RGB32);
    grey.setPixel(0, 0, qRgb(100, 128, 200));
    grey.setPixel(1, 0, qRgb(0, 255, 250));
    // Intensity adds change/1000 × 255: 153 adds 39, so 100 becomes 139, and 250 + 39 clips to
    // 255. Contrast scales the distance from 128 by 1 + change/1000: 200 turns 100 into 128 − 28 ×
    // 1.2 ≈ 94, and -1000 sets everything to 128. 1001 acts as 1000, a factor of 2, so 200 becomes
    // 128 + 144, clipped to 255.
    const struct {
        bool contrast;
        int change;
        QRgb first, second;
        int code;
    } ops[] = {
        {false, 153, qRgb(139, 167, 239), qRgb(39, 255, 255), SUCCESS},
        {false, -1000, qRgb(0, 0, 0), qRgb(0, 0, 0), SUCCESS},
        {true, 200, qRgb(94, 128, 214), qRgb(0, 255, 255), SUCCESS},
        {true, -1000, qRgb(128, 128, 128), qRgb(128, 128, 128), SUCCESS},
        {true, 1001, qRgb(72, 128, 255), qRgb(0, 255, 255), SUCCESS}, // as 1000
    };
    for (const auto &op : ops) {
        img::Bitmap g = img::Bitmap::fromImage(grey);
        const int r = op.contrast ? ImagingLibrary().changeContrast(g, op.change, {})
                                  : ImagingLibrary().changeIntensity(g, op.change, {});
        EXPECT_EQ(r, op.code) << op.contrast << " " << op.change;
        EXPECT_EQ(g.pixels.pixel(0, 0), op.first) << op.contrast << " " << op.change;
        EXPECT_EQ(g.pixels.pixel(1, 0), op.second) << op.contrast << " " << op.change;
    }
    // An indexed picture changes its colour table and stays indexed.
    img::Bitmap indexed = img::Bitmap::fromImage(grey.convertToFormat(QImage::Format_Indexed8));
    // An indexed copy must give the same colour at (0, 0) as the RGB case, while keeping its
    // Indexed8 format.
    ASSERT_EQ(ImagingLibrary().changeIntensity(indexed, 153, {}), SUCCESS);
    EXPECT_EQ(indexed.pixels.format(), QImage::Format_Indexed8);
    EXPECT_EQ(indexed.pixels.pixel(0, 0), qRgb(139, 167, 239));

    img::Bitmap vp = b;
    // A quarter turn of the perspective gives 6, so the record now shows 48 pixels wide.
    ASSERT_EQ(ImagingLibrary().rotateViewPerspective(vp, 90), SUCCESS);
    EXPECT_EQ(vp.viewPerspective, 6);
    EXPECT_EQ(shownWidth(vp), 48);
    // Saved as it is shown: turned a quarter clockwise, the bottom left
    // corner comes to the top left.
    testsupport::TempFolder dir;
    ASSERT_EQ(ImagingLibrary().saveBitmap(dir.file("vp.png"), vp, FILE_PNG, 0, 2, {}), SUCCESS);
    const QImage saved(dir.file("vp.png"));
    EXPECT_EQ(saved.size(), QSize(48, 64));
    EXPECT_EQ(saved.pixel(0, 0), pattern().pixel(0, 47));
    // Four quarter turns come back, mirrored pictures stay mirrored.
    for (const auto &[from, after] : {std::pair{6, std::vector{3, 8, 1}}, std::pair{2, std::vector{7, 4, 5, 2}}}) {
        vp.viewPerspective = from;
        for (int expected : after) {
            ASSERT_EQ(ImagingLibrary().rotateViewPerspective(vp, 90), SUCCESS);
            EXPECT_EQ(vp.viewPerspective, expected) << from;
        }
    }
    // Perspective 5 shows rows as columns: the pixel (x, y) at (y, x).
    vp.viewPerspective = 5;
    ASSERT_EQ(ImagingLibrary().saveBitmap(dir.file("t.png"), vp, FILE_PNG, 0, 2, {}), SUCCESS);
    EXPECT_EQ(QImage(dir.file("t.png")).pixel(40, 3), pattern().pixel(3, 40));
    // 45 is not a quarter turn and is refused, and a record without pixels cannot be rotated.
    EXPECT_EQ(ImagingLibrary().rotateViewPerspective(vp, 45), ERROR_INV_PARAMETER);
    img::Bitmap none;
    EXPECT_EQ(ImagingLibrary().rotate(none, 9000, 0, 0, {}), ERROR_NO_BITMAP);
}

TEST(ImagingLibrary, ALevelSetForAFormatScalesItsLoadsUntilReset)
{
    testsupport::TempFolder dir;
    ASSERT_TRUE(pattern().save(dir.file("p.png")));
    ImagingLibrary library;
    auto tile = [&](QRect r) {
        QImage got;
        EXPECT_EQ(library.loadFile(dir.file("p.png"), {0, 0, -1, r},
                                   [&](const img::Bitmap &b, int, int, unsigned) {
                                       got = b.pixels;
                                       return int(SUCCESS);
                                   }),
                  SUCCESS);
        return got;
    };
    // 32 × 24 halves the 64 × 48 PNG, so windows are given in half-page pixels. The tile's (1, 1)
    // is half-page (9, 5), inside block (2, 1), the block that full-size pixel (20, 12) belongs
    // to.
    ASSERT_EQ(library.setLoadResolution(FILE_PNG, 32, 24), SUCCESS);
    // Block (2, 1) of the half-size page lies at (8..11, 4..7).
    const QImage half = tile(QRect(8, 4, 4, 4));
    ASSERT_EQ(half.size(), QSize(4, 4));
    EXPECT_TRUE(near(half.pixel(1, 1), pattern().pixel(20, 12), 8));
    // 0 × 0 clears the level, so the same window now reads full-size pixel (9, 5).
    ASSERT_EQ(library.setLoadResolution(FILE_PNG, 0, 0), SUCCESS);
    EXPECT_EQ(tile(QRect(8, 4, 4, 4)).pixel(1, 1), pattern().pixel(9, 5));
    // A negative size is refused.
    EXPECT_EQ(library.setLoadResolution(FILE_PNG, -1, 5), ERROR_INV_PARAMETER);
}

// The imaging control's core: its error convention, loads of pages and
// windows, resolution levels, saving with progress and abort, the image
// operations with the abort protocol, the lent image, the stack of active
// controls and the published properties.

#include "raster/LeadImage.h"

#include "platform/imaging/ImagingErrors.h"
#include "Raised.h"
#include "support/TestFiles.h"
#include "TiffBuilder.h"

#include <QImageReader>

#include <gtest/gtest.h>

#include <tiffio.h>

using raster::ELEADImageError;
using raster::TLEADImage;
namespace img = platform::imaging;

namespace {

// Red steps by 4 per column and green by 5 per row, each mod 256. Blue alternates 255/0 with the
// parity of x + y. So any pixel can be checked against its place; (61, 41) gives red 244, green
// 205 and blue 0, since 102 is even.
QImage checkeredGradient(int w = 64, int h = 48)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(x * 4 % 256, y * 5 % 256, (x + y) % 2 ? 255 : 0));
    return image;
}

// A library whose answers a test sets.
class ForcedLibrary : public img::ImagingLibrary {
public:
    // While this is SUCCESS, fileInfo defers to the base library. Any other value is returned at
    // once, without reading the file.
    int infoCode = img::SUCCESS;
    int levels = 1;
    int fileInfo(const QString &f, int page, img::FileInfo &info) override
    {
        return infoCode == img::SUCCESS ? ImagingLibrary::fileInfo(f, page, info) : infoCode;
    }
    int readLoadResolutions(const QString &, std::vector<QSize> &out) override
    {
        out.clear();
        for (int i = 0; i < levels; ++i)
            out.push_back(QSize(8000 >> (i % 12), 6000 >> (i % 12)));
        return img::SUCCESS;
    }

private:
    // Declared after the public fields, so it is constructed once they hold their starting values.
    // The tests that make one of these expect the control to use it for as long as the object
    // lives.
    platform::ScopedService<img::ImagingLibrary> installed_{*this};
};

} // namespace

// Pins the raised text, the returned code and LastError, with EnableMethodErrors on and off.
TEST(LeadImage, ErrorConventionWithMethodErrorsOnAndOff)
{
    testsupport::TempFolder dir;
    ASSERT_TRUE(checkeredGradient().save(dir.file("p.png")));
    TLEADImage image;
    ASSERT_EQ(image.GetFileInfo(dir.file("p.png"), 0), 1);

    // On: the common text, with the empty name of a control made at run time.
    const auto [text, code] = raised([&] { image.GetFileInfo(dir.file("missing.png"), 0); });
    EXPECT_EQ(text, QStringLiteral(" \nError code: -10\nGetFileInfo: File not found. "));
    EXPECT_EQ(code, -10);
    EXPECT_EQ(image.LastError, -10);

    // Off: the code only; the values of the last request stay but the page.
    image.SetProperty(QStringLiteral("EnableMethodErrors"), false);
    // The failed request still takes the new page, while the width of the last successful request
    // (64) is kept.
    EXPECT_EQ(image.GetFileInfo(dir.file("missing.png"), 3), -10);
    EXPECT_EQ(image.LastError, -10);
    EXPECT_EQ(image.InfoWidth, 64);
    EXPECT_EQ(image.InfoPage, 3);

    // -789 is reported as -999, in the code and in the text.
    ForcedLibrary forced;
    forced.infoCode = -789;
    EXPECT_EQ(image.GetFileInfo(dir.file("p.png"), 0), -999);
    EXPECT_EQ(image.LastError, -999);
    image.SetProperty(QStringLiteral("EnableMethodErrors"), true);
    // Name is put in front of the text, as the expected "Lead1 \n..." shows.
    image.Name = QStringLiteral("Lead1");
    EXPECT_EQ(raised([&] { image.GetFileInfo(dir.file("p.png"), 0); }).first,
              QStringLiteral("Lead1 \nError code: -999\nGetFileInfo: Invalid structure size. "));
}

// Runs once with method errors on and once off, to show which guards ignore the setting.
TEST(LeadImage, GuardsRaiseWhateverMethodErrorsSay)
{
    testsupport::TempFolder dir;
    ASSERT_TRUE(checkeredGradient().save(dir.file("p.png")));
    for (bool errors : {true, false}) {
        SCOPED_TRACE(errors);
        TLEADImage image;
        image.SetProperty(QStringLiteral("EnableMethodErrors"), errors);
        // No image.
        EXPECT_EQ(raised([&] { image.SetUseLUT(false); }),
                  std::make_pair(QStringLiteral(" \nUseLUT: Image Not allocated."), -2));
        EXPECT_EQ(raised([&] { image.GetBitmapDC(); }),
                  std::make_pair(QStringLiteral(" \nGetBitmapDC: Image Not allocated."), -2));
        // Contrast and ReleaseBitmapDC do follow the setting. Releasing when nothing is lent fails
        // with code 0.
        if (errors) {
            EXPECT_EQ(raised([&] { image.Contrast(100); }),
                      std::make_pair(QStringLiteral(" \nError code: -2\nContrast: Invalid bitmap handle. "), -2));
            EXPECT_EQ(raised([&] { image.ReleaseBitmapDC(); }),
                      std::make_pair(QStringLiteral(" \nError code: 0\nReleaseBitmapDC: Function not successful. "), 0));
        } else {
            EXPECT_EQ(image.Contrast(100), -2);
            EXPECT_EQ(image.ReleaseBitmapDC(), 0);
        }
        // These guard failures leave LastError at the 0 it started with.
        EXPECT_EQ(image.LastError, 0);

        // A lent image refuses every change until it is given back.
        ASSERT_EQ(image.Load(dir.file("p.png"), 0, 0, -1), 1);
        // Lends the current image as a QImage the size of the loaded 64 x 48 picture.
        const QImage *dc = image.GetBitmapDC();
        ASSERT_NE(dc, nullptr);
        EXPECT_EQ(dc->size(), QSize(64, 48));
        const QString busy = QStringLiteral(" \nError code: 0\nProcessing Not allowed: Function not successful. ");
        // While lent, a second lend, an operation and a load are all refused with code 0. They
        // raise whatever the setting says.
        EXPECT_EQ(raised([&] { image.GetBitmapDC(); }), std::make_pair(busy, 0));
        EXPECT_EQ(raised([&] { image.Rotate(9000, 3, 0); }), std::make_pair(busy, 0));
        EXPECT_EQ(raised([&] { image.Load(dir.file("p.png"), 0, 0, -1); }), std::make_pair(busy, 0));
        // Giving the image back returns 1 and lifts the refusal, so the same Rotate now succeeds.
        EXPECT_EQ(image.ReleaseBitmapDC(), 1);
        EXPECT_EQ(image.Rotate(9000, 3, 0), 1);

        // So does a playing animation.
        struct Playing : raster::TLEADImageWindow {
            bool animating() override { return true; }
        } playing;
        image.Window = &playing;
        const auto animation =
            std::make_pair(QStringLiteral(" \nError code: -16\nAnimation: Feature not supported. "), -16);
        EXPECT_EQ(raised([&] { image.Rotate(9000, 3, 0); }), animation);
        EXPECT_EQ(raised([&] { image.ClearImage(); }), animation);
        // playing lives only inside this loop body, so the pointer is cleared before it goes out
        // of scope.
        image.Window = nullptr;
    }
}

TEST(LeadImage, LoadsOfPagesAndWindows)
{
    testsupport::TempFolder dir;
    // Three grey pages of 4 x 2, each of one shade, built byte by byte.
    dir.write(QStringLiteral("three.tif"), tifftest::build({tifftest::greyPage(4, 2, 40), tifftest::greyPage(4, 2, 120),
                                                            tifftest::greyPage(4, 2, 200)}));
    ASSERT_TRUE(checkeredGradient().save(dir.file("p.png")));
    // Starts with the PNG signature but holds no valid chunk, so the file is recognised yet cannot
    // be read.
    dir.write(QStringLiteral("bad.png"), QByteArray("\x89PNG\r\n\x1a\n garbage", 17));

    TLEADImage image;
    std::vector<int> pagesSeen;
    // Fires after each page is added to the list, so it sees the counts 1, 2 and 3.
    image.OnFilePage = [&](TLEADImage &i) { pagesSeen.push_back(i.BitmapListCount()); };
    ASSERT_EQ(image.Load(dir.file("three.tif"), 0, 0, -1), 1);
    EXPECT_EQ(image.BitmapListCount(), 3);
    EXPECT_EQ(image.InfoTotalPages, 3);
    EXPECT_EQ(image.InfoFormat, img::FILE_TIF_PAGES);
    EXPECT_EQ(image.BitmapListIndex, 0);
    ASSERT_TRUE(image.HasBitmap);
    EXPECT_EQ(qGray(image.Bitmap.pixels.pixel(0, 0)), 40);
    EXPECT_EQ(qGray(image.BitmapList()[2].pixels.pixel(3, 1)), 200);
    EXPECT_EQ(pagesSeen, (std::vector<int>{1, 2, 3}));

    // Two pages from the second on.
    ASSERT_EQ(image.Load(dir.file("three.tif"), 0, 1, 2), 1);
    EXPECT_EQ(image.BitmapListCount(), 2);
    EXPECT_EQ(qGray(image.Bitmap.pixels.pixel(0, 0)), 120);

    // No pages: nothing read, empty, success.
    EXPECT_EQ(image.Load(dir.file("three.tif"), 0, 0, 0), 1);
    EXPECT_FALSE(image.HasBitmap);

    // Unreadable files: the code, an empty control, nothing raised.
    ASSERT_TRUE(image.EnableMethodErrors());
    for (const char *name : {"bad.png", "missing.png"}) {
        // A good picture is loaded first, so the empty control afterwards can only come from the
        // failed load. With method errors on, the failure is still returned and not raised.
        ASSERT_EQ(image.Load(dir.file("p.png"), 0, 0, -1), 1);
        const int r = image.Load(dir.file(name), 0, 0, -1);
        EXPECT_LT(r, 0) << name;
        EXPECT_EQ(image.LastError, r) << name;
        EXPECT_FALSE(image.HasBitmap) << name;
    }

    // A window reaching past the picture is asked for as it is.
    ASSERT_EQ(image.LoadFileTile(dir.file("p.png"), 0, 0, -1, 60, 40, 10, 10), 1);
    EXPECT_EQ(image.Bitmap.pixels.size(), QSize(10, 10));
    EXPECT_EQ(image.Bitmap.pixels.pixel(1, 1), checkeredGradient().pixel(61, 41));

    // With 8 as the last argument the resized result is expected as an 8-bit indexed image.
    ASSERT_EQ(image.LoadResize(dir.file("p.png"), 16, 12, 0, 8), 1);
    EXPECT_EQ(image.Bitmap.pixels.size(), QSize(16, 12));
    EXPECT_EQ(image.Bitmap.pixels.format(), QImage::Format_Indexed8);
}

TEST(LeadImage, AStoppedLoadLeavesTheControlEmpty)
{
    testsupport::TempFolder dir;
    ASSERT_TRUE(checkeredGradient(8, 1000).save(dir.file("tall.png")));
    TLEADImage image;
    image.SetEnableProgressEvent(true);
    std::vector<int> percents;
    // Turning progress events off from inside the handler acts as the stop. Here it happens at the
    // first report of 50 or more.
    image.OnStatus = [&](TLEADImage &i, int p) {
        percents.push_back(p);
        if (p >= 50)
            i.SetEnableProgressEvent(false);
    };
    image.Load(dir.file("tall.png"), 0, 0, -1);
    // After the stop, Aborted stays set while AbortRequested is cleared, and the control holds no
    // image.
    EXPECT_TRUE(TLEADImage::Aborted());
    EXPECT_FALSE(image.HasBitmap);
    EXPECT_FALSE(TLEADImage::AbortRequested());
    // For this 8 x 1000 file the reports are 0, 26 and 51. The stop at 51 ends them.
    EXPECT_EQ(percents, (std::vector<int>{0, 26, 51}));
}

namespace {

// A library whose loads deliver two pages of 3 x 5 in blocks of two rows
// (a bottom-up block in the middle of the second) and, when set, first ask
// the caller for the information a headerless file lacks.
class BlockLibrary : public img::ImagingLibrary {
public:
    bool askForInfo = false;
    // -100 means the load never asked, or had no callback to ask.
    int infoAnswer = -100;
    img::LoadInfoRequest infoAsked;
    // -1 until a load runs; then the passes value the load was given.
    int passesAsked = -1;
    // Counts installs and restores alike, so one load that puts the old callback back makes 2.
    int callbacksSet = 0;
    img::LoadInfoCallback current;

    int fileInfo(const QString &, int, img::FileInfo &info) override
    {
        info = {};
        info.format = img::FILE_TIF_PAGES;
        info.width = 3;
        info.height = 5;
        info.bits = 24;
        info.totalPages = 2;
        return img::SUCCESS;
    }
    img::LoadInfoCallback setLoadInfoCallback(img::LoadInfoCallback c) override
    {
        ++callbacksSet;
        // Returns the callback that was installed before. A caller restores it by passing that
        // value back in.
        std::swap(current, c);
        return c;
    }
    int loadFile(const QString &, const img::LoadRequest &r, const img::LoadCallback &rows) override
    {
        passesAsked = r.passes;
        if (askForInfo) {
            // Zeroed before each request, so a word left at 0 shows that the control wrote nothing
            // there.
            infoAsked.words.fill(0);
            infoAnswer = current ? current(infoAsked) : -100;
        }
        QImage page(3, 5, QImage::Format_RGB32);
        const img::Bitmap b = img::Bitmap::fromImage(page);
        // Each page goes in blocks at rows 0, 2 and 4 of 2, 2 and 1 rows, since min(2, 5 - 4) is
        // 1.
        for (int p = 0; p < 2; ++p)
            for (int first = 0; first < 5; first += 2) {
                unsigned flags = first == 0 ? unsigned(img::BLOCK_IMAGE_START) : 0u;
                // Only the block at row 4 reaches the end of the 5 rows, so it alone carries
                // IMAGE_END.
                if (first + 2 >= 5)
                    flags |= img::BLOCK_IMAGE_END;
                if (p == 1 && first == 2)
                    flags |= img::BLOCK_BOTTOM_UP;
                // Any answer other than SUCCESS from the row callback stops the load, and that
                // answer is returned.
                if (const int a = rows(b, first, std::min(2, 5 - first), flags); a != img::SUCCESS)
                    return a;
            }
        return img::SUCCESS;
    }

private:
    platform::ScopedService<img::ImagingLibrary> installed_{*this};
};

} // namespace

TEST(LeadImage, LoadInformationGoesToTheLibraryInItsOrder)
{
    // The second value carries the palette flag, so the palette words are expected to be sent as
    // well.
    const std::array<std::int32_t, 8> values{11, 22 | int(img::LOAD_INFO_PALETTE), 33, 44, 55, 66, 77, 88};
    const struct {
        const char *name;
        bool handler, enabled;
        std::int32_t value3;
        int answer;
    } cases[] = {
        {"given", true, true, 33, 1},
        {"nothing to give (value 3 is 0)", true, true, 0, 0},
        {"no handler", false, true, 33, 0},
        {"switched off", true, false, 33, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        BlockLibrary library;
        library.askForInfo = true;
        int asked = 0;
        // Installed before the load, so the end of the test can check that the load puts it back.
        img::LoadInfoCallback outer = [](img::LoadInfoRequest &) { return 7; };
        library.current = outer;
        TLEADImage image;
        image.EnableLoadInfo = c.enabled;
        if (c.handler)
            image.OnLoadInfo = [&](TLEADImage &i) {
                ++asked;
                i.LoadInfo = values;
                // The case's value replaces LoadInfo[2]; the "nothing to give" case sets it to 0.
                i.LoadInfo[2] = c.value3;
                i.LoadInfoPalette.fill(qRgb(1, 2, 3));
            };
        ASSERT_EQ(image.Load(QStringLiteral("raw.bin"), 0, 0, -1), 1);
        // The control answers 1 only when it had something to give. With no handler, or with load
        // information off, it answers 0.
        EXPECT_EQ(library.infoAnswer, c.answer);
        EXPECT_EQ(asked, c.handler && c.enabled ? 1 : 0);
        const auto &w = library.infoAsked.words;
        if (c.answer == 1) {
            // Words 1 to 8 take LoadInfo[2], [5], [3], [0], [6], [7], [4], [1] in that order,
            // which gives 33, 66, 44, 11, 77, 88, 55, 22|palette.
            EXPECT_EQ((std::vector<std::uint32_t>(w.begin() + 1, w.begin() + 9)),
                      (std::vector<std::uint32_t>{33, 66, 44, 11, 77, 88, 55, 22 | img::LOAD_INFO_PALETTE}));
            // The palette fills words 9 to 264, 256 entries, so the first and last are checked.
            EXPECT_EQ(w[9], qRgb(1, 2, 3));
            EXPECT_EQ(w[264], qRgb(1, 2, 3));
        } else {
            EXPECT_EQ(w[1], 0u);
        }
        // The callback that was there before the load is back.
        ASSERT_TRUE(library.current);
        img::LoadInfoRequest any;
        EXPECT_EQ(library.current(any), 7);
        // One install for the load and one restore of the outer callback.
        EXPECT_EQ(library.callbacksSet, 2);
    }
}

TEST(LeadImage, PaintingWhileLoadingHearsEachImageAndItsRows)
{
    for (const bool paint : {true, false}) {
        SCOPED_TRACE(paint ? "painting while loading" : "painting after");
        BlockLibrary library;
        TLEADImage image;
        // Painting while loading decides both whether the row events fire and whether the Passes
        // value reaches the library.
        image.SetProperty(QStringLiteral("PaintWhileLoad"), paint);
        image.Passes = 3;
        QStringList heard;
        image.LoadImageStarted = [&](TLEADImage &i, const img::Bitmap &b) {
            // The list count at this event already includes the new page, hence "image 1" and then
            // "image 2".
            heard << QStringLiteral("image %1 of %2x%3").arg(i.BitmapListCount()).arg(b.width).arg(b.height);
        };
        image.LoadRowsArrived = [&](TLEADImage &, const img::Bitmap &, int first, int rows, bool up) {
            heard << QStringLiteral("rows %1+%2%3").arg(first).arg(rows).arg(up ? " up" : "");
        };
        ASSERT_EQ(image.Load(QStringLiteral("two.tif"), 0, 0, -1), 1);
        EXPECT_EQ(image.BitmapListCount(), 2);
        if (paint) {
            EXPECT_EQ(heard, (QStringList{"image 1 of 3x5", "rows 0+2", "rows 2+2", "rows 4+1", "image 2 of 3x5",
                                          "rows 0+2", "rows 2+2 up", "rows 4+1"}));
            EXPECT_EQ(library.passesAsked, 3);
            EXPECT_FALSE(image.PaletteUpdatePending);
        } else {
            EXPECT_TRUE(heard.isEmpty());
            // When painting after the load, the library is asked for 0 passes whatever Passes
            // holds. A palette update is then left pending.
            EXPECT_EQ(library.passesAsked, 0);
            EXPECT_TRUE(image.PaletteUpdatePending);
        }
    }
}

TEST(LeadImage, ResolutionTableKeepsTwentyNineLevels)
{
    testsupport::TempFolder dir;
    ForcedLibrary forced;
    // 40 levels are offered, but the table keeps only the first 29, indices 0 to 28.
    forced.levels = 40;
    TLEADImage image;
    // Before any read, the table counts one level.
    EXPECT_EQ(image.LoadResolutionCount, 1);
    ASSERT_EQ(image.ReadLoadResolutions(dir.file("any.sid")), 1);
    EXPECT_EQ(image.LoadResolutionCount, 29);
    EXPECT_EQ(image.LoadResolutionWidth(2), 2000);
    EXPECT_EQ(image.LoadResolutionHeight(28), 6000 >> 4);
    image.SetProperty(QStringLiteral("EnableMethodErrors"), false);
    // Indices 29 and -1 are out of range. They raise a Range error even with method errors off,
    // and the text has no "Error code" line.
    for (int i : {29, -1}) {
        try {
            image.LoadResolutionWidth(i);
            ADD_FAILURE() << i;
        } catch (const ELEADImageError &e) {
            EXPECT_EQ(e.kind, ELEADImageError::Range);
            EXPECT_EQ(e.message(), QStringLiteral(" \nLoadResolutionWidth[]: Index out of range."));
        }
    }
    // The range error leaves LastError alone.
    EXPECT_EQ(image.LastError, 0);
}

TEST(LeadImage, SaveReportsProgressAndAStopKeepsTheOldFile)
{
    testsupport::TempFolder dir;
    ASSERT_TRUE(checkeredGradient(4, 900).save(dir.file("tall.png")));
    TLEADImage image;
    ASSERT_EQ(image.Load(dir.file("tall.png"), 0, 0, -1), 1);
    image.SetEnableProgressEvent(true);
    std::vector<int> percents;
    image.OnStatus = [&](TLEADImage &, int p) { percents.push_back(p); };
    ASSERT_EQ(image.Save(dir.file("out.bmp"), img::FILE_BMP, 0, 8, 0), 1);
    // At least three reports, never decreasing, the last at 100.
    ASSERT_GE(percents.size(), 3u);
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
    EXPECT_EQ(percents.back(), 100);

    // Stopped from the handler: the file that was there is kept as it was,
    // and no new name is left behind.
    const QByteArray before = dir.read(QStringLiteral("out.bmp"));
    // Switches progress off at the first report, which stops the save. The stop raises code 0.
    image.OnStatus = [](TLEADImage &i, int) { i.SetEnableProgressEvent(false); };
    EXPECT_EQ(raised([&] { image.Save(dir.file("out.bmp"), img::FILE_PNG, 0, 8, 0); }).second, 0);
    // The existing out.bmp keeps its bytes even though the stopped save was to a different format.
    EXPECT_EQ(dir.read(QStringLiteral("out.bmp")), before);
    // Switched back on because the handler above turned it off.
    image.SetEnableProgressEvent(true);
    EXPECT_EQ(raised([&] { image.Save(dir.file("new.bmp"), img::FILE_PNG, 0, 8, 0); }).second, 0);
    EXPECT_FALSE(QFile::exists(dir.file("new.bmp")));

    image.SetEnableProgressEvent(false);
    image.OnStatus = nullptr;
    TLEADImage empty;
    // A control with no image raises -2 on Save. The text spells "not" in lower case, unlike the
    // UseLUT guard.
    EXPECT_EQ(raised([&] { empty.Save(dir.file("e.bmp"), img::FILE_BMP, 0, 8, 0); }),
              std::make_pair(QStringLiteral(" \nSave: Image not allocated."), -2));
}

namespace {

// The pages of a file as Qt reads them: the grey of each page's first
// pixel, or the code of the reader's failure.
std::vector<int> pageGreys(const QString &file)
{
    std::vector<int> greys;
    for (int page = 0;; ++page) {
        // Each page opens its own reader and jumps to that page. A count of zero or below ends the
        // loop before any page, so a missing file gives an empty list.
        QImageReader reader(file);
        if (page >= reader.imageCount() || (page > 0 && !reader.jumpToImage(page)))
            break;
        greys.push_back(qGray(reader.read().pixel(0, 0)));
    }
    return greys;
}

} // namespace

TEST(LeadImage, SaveModesAppendInsertAndReplacePages)
{
    testsupport::TempFolder dir;
    // Pictures of one grey each; the last one indexed, which a page keeps.
    for (int grey : {10, 20, 30, 40, 50}) {
        QImage p(6, 4, QImage::Format_RGB32);
        p.fill(qRgb(grey, grey, grey));
        if (grey == 50)
            p = p.convertToFormat(QImage::Format_Indexed8);
        ASSERT_TRUE(p.save(dir.file(QStringLiteral("g%1.png").arg(grey))));
    }
    ASSERT_TRUE(checkeredGradient().save(dir.file("picture.png")));
    // PNG bytes saved under a .tif name, to test appending to a file that is not TIFF.
    const QByteArray notTiff = dir.read("picture.png");
    dir.write("other.tif", notTiff);
    const QString book = dir.file("book.tif");

    TLEADImage image;
    // Off so that failing steps return their codes for the table to compare.
    image.SetProperty(QStringLiteral("EnableMethodErrors"), false);
    const struct {
        const char *name;
        int grey, mode, savePage;
        QString file;
        int format, code;
        std::vector<int> pages; // of book.tif afterwards
    } steps[] = {
        {"a file of one page", 10, 0, 0, book, img::FILE_TIF, 1, {10}},
        {"appended", 20, 1, 0, book, img::FILE_TIF, 1, {10, 20}},
        {"appended (-1)", 30, -1, 0, book, img::FILE_TIF_PAGES, 1, {10, 20, 30}},
        {"over page 2", 40, 2, 2, book, img::FILE_TIF, 1, {10, 40, 30}},
        {"before page 1", 50, 3, 1, book, img::FILE_TIF, 1, {50, 10, 40, 30}},
        {"before the page after the last", 20, 3, 5, book, img::FILE_TIF, 1, {50, 10, 40, 30, 20}},
        {"over a page it has not", 30, 2, 6, book, img::FILE_TIF, img::ERROR_INV_PARAMETER, {50, 10, 40, 30, 20}},
        {"before a page it has not", 30, 3, 0, book, img::FILE_TIF, img::ERROR_INV_PARAMETER, {50, 10, 40, 30, 20}},
        {"a format without pages", 30, 1, 0, dir.file("p.png"), img::FILE_PNG, img::ERROR_FEATURE_NOT_SUPPORTED,
         {50, 10, 40, 30, 20}},
        {"appended to a file that is no TIFF", 30, 1, 0, dir.file("other.tif"), img::FILE_TIF,
         img::ERROR_FILE_FORMAT, {50, 10, 40, 30, 20}},
        {"appended to no file", 30, 1, 0, dir.file("new.tif"), img::FILE_TIF, 1, {50, 10, 40, 30, 20}},
        {"a file of one page again", 40, 0, 0, book, img::FILE_TIF, 1, {40}},
    };
    // Steps run in order on book.tif, each expecting the pages the earlier steps left. Mode 0
    // writes a file of one page, modes 1 and -1 append, mode 2 replaces page SavePage, and mode 3
    // inserts before it. Page numbers start at 1. With 4 pages, inserting before page 5 appends.
    // Replacing page 6 of 5, or inserting before page 0, fails with an invalid parameter and
    // changes nothing.
    for (const auto &s : steps) {
        SCOPED_TRACE(s.name);
        // Each step loads its own grey first, so the page written shows that grey.
        ASSERT_EQ(image.Load(dir.file(QStringLiteral("g%1.png").arg(s.grey)), 0, 0, -1), 1);
        image.SavePage = s.savePage;
        EXPECT_EQ(image.Save(s.file, s.format, 0, 2, s.mode), s.code);
        EXPECT_EQ(pageGreys(book), s.pages);
    }
    // The refused PNG save left no file behind.
    EXPECT_FALSE(QFile::exists(dir.file("p.png")));
    // The failed append left the non-TIFF file's bytes unchanged.
    EXPECT_EQ(dir.read("other.tif"), notTiff);
    EXPECT_EQ(pageGreys(dir.file("new.tif")), std::vector<int>{30});

    // An indexed page stays indexed, with its colours.
    ASSERT_EQ(image.Load(dir.file("g50.png"), 0, 0, -1), 1);
    // Appended as the second page (index 1 for the reader), which is then read back as indexed
    // with its grey.
    ASSERT_EQ(image.Save(book, img::FILE_TIF, 0, 2, 1), 1);
    QImageReader reader(book);
    ASSERT_TRUE(reader.jumpToImage(1));
    const QImage indexed = reader.read();
    EXPECT_EQ(indexed.format(), QImage::Format_Indexed8);
    EXPECT_EQ(indexed.pixel(5, 3), qRgb(50, 50, 50));
}

TEST(LeadImage, AListIsSavedAsTheFramesOfOneFile)
{
    testsupport::TempFolder dir;
    // Pages of 4 x 2, 4 x 3 and 4 x 4. The frames must all come out 4 x 4, the size of the
    // largest.
    dir.write(QStringLiteral("three.tif"), tifftest::build({tifftest::greyPage(4, 2, 40), tifftest::greyPage(4, 3, 120),
                                                            tifftest::greyPage(4, 4, 200)}));
    TLEADImage image;
    ASSERT_EQ(image.Load(dir.file("three.tif"), 0, 0, -1), 1);
    // The current item is moved to the middle to show that every item is written, not just the
    // current one.
    image.BitmapListIndex = 1;
    for (const bool loop : {false, true}) {
        SCOPED_TRACE(loop ? "repeated" : "played once");
        image.SetProperty(QStringLiteral("AutoAnimate"), loop);
        image.SetProperty(QStringLiteral("AutoAnimationLoop"), loop ? 1 : 0);
        ASSERT_EQ(image.Save(dir.file("frames.gif"), img::FILE_GIF, 8, 2, 0), 1);
        // Every item, not only the current one, on a screen that holds the
        // largest.
        QImageReader reader(dir.file("frames.gif"));
        EXPECT_EQ(reader.imageCount(), 3);
        // In Qt's reader a loop count of -1 means endless repetition and 0 means played once.
        EXPECT_EQ(reader.loopCount(), loop ? -1 : 0);
        std::vector<int> greys;
        for (QImage frame = reader.read(); !frame.isNull(); frame = reader.read()) {
            EXPECT_EQ(frame.size(), QSize(4, 4));
            greys.push_back(qGray(frame.pixel(0, 0)));
        }
        EXPECT_EQ(greys, (std::vector<int>{40, 120, 200}));
    }
    // The file information calls it a GIF of several pages: animated.
    ASSERT_EQ(image.GetFileInfo(dir.file("frames.gif"), 0), 1);
    EXPECT_EQ(image.InfoFormat, img::FILE_GIF);
    EXPECT_EQ(image.InfoTotalPages, 3);
    EXPECT_TRUE(image.InfoAnimated);
}

TEST(LeadImage, ALayeredSaveWritesThePictureAndItsPlacedLayers)
{
    testsupport::TempFolder dir;
    // Pages of widths 4, 5 and 6, so the check after the save can tell the first item is still in
    // front.
    dir.write(QStringLiteral("three.tif"), tifftest::build({tifftest::greyPage(4, 2, 40), tifftest::greyPage(5, 2, 120),
                                                            tifftest::greyPage(6, 2, 200)}));
    TLEADImage image;
    ASSERT_EQ(image.Load(dir.file("three.tif"), 0, 0, -1), 1);
    image.LayeredSave = true;
    // Two placements for the items after the first; the first item is the picture itself.
    image.LayerTable = {{QPoint(72, 144)}, {QPoint(36, 0)}};
    ASSERT_EQ(image.Save(dir.file("layers.tif"), img::FILE_TIF, 0, 2, 0), 1);
    EXPECT_EQ(pageGreys(dir.file("layers.tif")), (std::vector<int>{40, 120, 200}));
    // The list is as it was, its first item in front.
    EXPECT_EQ(image.BitmapListCount(), 3);
    EXPECT_EQ(image.BitmapList()[0].width, 4);

    // Each layer's place, in inches of its resolution (72 when none).
    TIFF *tif = TIFFOpen(QFile::encodeName(dir.file("layers.tif")).constData(), "r");
    ASSERT_TRUE(tif);
    std::vector<std::pair<float, float>> places;
    // TIFFOpen has already read the first directory, so this loop visits only the second and
    // third: the two layers. A missing tag leaves -1.
    while (TIFFReadDirectory(tif)) {
        float x = -1, y = -1;
        TIFFGetField(tif, TIFFTAG_XPOSITION, &x);
        TIFFGetField(tif, TIFFTAG_YPOSITION, &y);
        places.emplace_back(x, y);
    }
    TIFFClose(tif);
    // With no resolution the pages count 72 per inch. So (72, 144) becomes (1, 2) inches and (36,
    // 0) becomes (0.5, 0).
    EXPECT_EQ(places, (std::vector<std::pair<float, float>>{{1.0f, 2.0f}, {0.5f, 0.0f}}));

    // Only TIFF files keep layers.
    image.SetProperty(QStringLiteral("EnableMethodErrors"), false);
    // A layered save to PNG is refused and creates no file.
    EXPECT_EQ(image.Save(dir.file("layers.png"), img::FILE_PNG, 0, 2, 0), img::ERROR_FEATURE_NOT_SUPPORTED);
    EXPECT_FALSE(QFile::exists(dir.file("layers.png")));
}

TEST(LeadImage, OperationsAndTheirAbort)
{
    testsupport::TempFolder dir;
    ASSERT_TRUE(checkeredGradient(100, 50).save(dir.file("p.png")));
    TLEADImage image;
    ASSERT_EQ(image.Load(dir.file("p.png"), 0, 0, -1), 1);
    int changes = 0;
    image.OnChange = [&](TLEADImage &) { ++changes; };

    // The angle is in hundredths of a degree, so 4500 is 45. The centre is half of 100 x 50.
    ASSERT_EQ(image.Rotate(4500, 3, qRgb(255, 255, 255)), 1);
    EXPECT_DOUBLE_EQ(image.LastRotationAngle, 45);
    EXPECT_DOUBLE_EQ(image.LastRotationCenterX, 50);
    EXPECT_DOUBLE_EQ(image.LastRotationCenterY, 25);
    EXPECT_EQ(changes, 1);
    // After the change, list item 0 and the current image hold the same pixels.
    EXPECT_EQ(image.BitmapList()[0].pixels, image.Bitmap.pixels);

    // Stopped through the progress switch: the image is as before and no
    // change is told.
    const QImage before = image.Bitmap.pixels.copy();
    image.SetEnableProgressEvent(true);
    image.OnStatus = [](TLEADImage &i, int) { i.SetEnableProgressEvent(false); };
    // The unary plus turns each captureless lambda into a function pointer, so the list has one
    // element type.
    for (auto op : {+[](TLEADImage &i) { return i.Rotate(3000, 3, 0); },
                    +[](TLEADImage &i) { return i.Contrast(500); },
                    +[](TLEADImage &i) { return i.Intensity(500); }}) {
        // Re-enabled before each operation because the handler switches it off.
        image.SetEnableProgressEvent(true);
        EXPECT_EQ(raised([&] { op(image); }).second, 0);
        EXPECT_TRUE(TLEADImage::Aborted());
        EXPECT_EQ(image.Bitmap.pixels, before);
        // The size is checked too, because a finished 30-degree turn would have grown the image.
        EXPECT_EQ(image.Bitmap.pixels.size(), QSize(before.size()));
    }
    EXPECT_EQ(changes, 1);
    image.OnStatus = nullptr;
    // With the handler cleared, a quarter turn completes. The test expects view perspective 6
    // afterwards.
    EXPECT_EQ(image.FastRotate(90), 1);
    EXPECT_EQ(image.Bitmap.viewPerspective, 6);
}

namespace {

// Width is the item's identity in the list checks; every record is 3 rows high.
img::Bitmap record(int width, QRgb colour = qRgb(10, 20, 30))
{
    QImage p(width, 3, QImage::Format_RGB32);
    p.fill(colour);
    return img::Bitmap::fromImage(p);
}

std::vector<int> widths(const TLEADImage &image)
{
    std::vector<int> w;
    for (const img::Bitmap &b : image.BitmapList())
        w.push_back(b.width);
    return w;
}

// A window with a region whose floater is 10 x 3, recording what the core
// asks of it.
class RegionWindow : public raster::TLEADImageWindow {
public:
    // The calls the control makes, in order.
    QStringList asked;
    // What cutFloater returns. On SUCCESS it also hands out a 10 x 3 floater.
    int cutCode = img::SUCCESS;
    // Size of the floater handed back, to see whether it was turned.
    QSize putBack;
    bool hasRegion() override { return true; }
    int cutFloater(img::Bitmap &floater) override
    {
        asked << "cut";
        if (cutCode == img::SUCCESS)
            floater = record(10);
        return cutCode;
    }
    int putFloaterBack(img::Bitmap &floater) override
    {
        asked << "put back";
        putBack = QSize(floater.width, floater.height);
        return img::SUCCESS;
    }
    void updateRegionBounds() override { asked << "bounds"; }
    void resetDisplay() override { asked << "display"; }
    void imageChanged() override { asked << "changed"; }
    void dataLinkModified() override { asked << "data"; }
    void freeFloater() override { asked << "free floater"; }
    void freeRegion() override { asked << "free region"; }
};

} // namespace

TEST(LeadImage, BitmapListsAssignedAndItemsReplaced)
{
    TLEADImage image;
    const img::BitmapList source{record(1), record(2), record(3)};
    // The list is copied. The Contrast below changes the control's first item while source keeps
    // (10, 20, 30).
    image.SetBitmapList(&source);
    EXPECT_EQ(widths(image), (std::vector<int>{1, 2, 3}));
    ASSERT_TRUE(image.HasBitmap);
    EXPECT_EQ(image.Bitmap.width, 1);
    // The control's items are its own.
    ASSERT_EQ(image.Contrast(500), 1);
    EXPECT_EQ(source[0].pixels.pixel(0, 0), qRgb(10, 20, 30));

    const struct {
        const char *name;
        int index;
        int sourceWidth; // 0: no picture
        std::vector<int> after;
        int current; // index afterwards, -1 without an image
    } cases[] = {
        {"the current item replaced", 1, 9, {1, 9, 3}, 1},
        {"the last item replaced: appended", 2, 9, {1, 2, 9}, 2},
        {"the first item replaced", 0, 9, {9, 2, 3}, 0},
        {"removed: the next is current", 1, 0, {1, 3}, 1},
        {"the last removed: the one before", 2, 0, {1, 2}, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Reset before each case so that every case starts from widths 1, 2 and 3.
        image.SetBitmapList(&source);
        image.BitmapListIndex = c.index;
        // A default record has no picture, which makes AssignBitmap remove the current item
        // instead of replacing it.
        img::Bitmap given = c.sourceWidth ? record(c.sourceWidth) : img::Bitmap{};
        EXPECT_EQ(image.AssignBitmap(given), 1);
        EXPECT_EQ(widths(image), c.after);
        // After a removal the item that moved into the slot is current. When the last item goes,
        // the one before it becomes current.
        EXPECT_EQ(image.BitmapListIndex, c.current);
        ASSERT_TRUE(image.HasBitmap);
        EXPECT_EQ(image.Bitmap.width, c.after[static_cast<std::size_t>(c.current)]);
        // Without RefBitmap the record given keeps its width, so it was copied.
        EXPECT_EQ(given.width, c.sourceWidth); // copied, not taken
    }

    // Into an empty control; taken over with RefBitmap, which empties it.
    TLEADImage other;
    img::Bitmap given = record(7);
    // With RefBitmap the record is taken over, so given is left with width 0 and nothing
    // allocated.
    other.SetProperty(QStringLiteral("RefBitmap"), true);
    EXPECT_EQ(other.AssignBitmap(given), 1);
    EXPECT_EQ(widths(other), std::vector<int>{7});
    EXPECT_EQ(given.width, 0);
    EXPECT_FALSE(img::isAllocated(&given));
    // The only item removed: no list, no image.
    img::Bitmap none;
    // Removing the only item leaves neither a list nor an image.
    EXPECT_EQ(other.AssignBitmap(none), 1);
    EXPECT_FALSE(other.HasBitmap);
    EXPECT_FALSE(other.HasBitmapList());
    // A record with a size and no pixels: nothing assigned, nothing raised.
    img::Bitmap hollow;
    hollow.width = hollow.height = 5;
    // A size with no pixels is refused with a returned code. Nothing is raised and the control
    // stays empty.
    EXPECT_EQ(other.AssignBitmap(hollow), img::ERROR_NO_BITMAP);
    EXPECT_FALSE(other.HasBitmap);

    // No list assigned: empty, and counting raises.
    image.SetBitmapList(nullptr);
    EXPECT_FALSE(image.HasBitmap);
    // With no list, counting raises ERROR_NO_BITMAP.
    EXPECT_EQ(raised([&] { image.BitmapListCount(); }).second, img::ERROR_NO_BITMAP);
}

TEST(LeadImage, TheImageAsACopyUntilItChanges)
{
    TLEADImage image;
    EXPECT_EQ(image.OCXBitmap(), nullptr);
    img::Bitmap given = record(4);
    image.SetOCXBitmap(&given);
    ASSERT_TRUE(image.HasBitmap);
    EXPECT_EQ(given.width, 4); // a copy was assigned
    const img::Bitmap *first = image.OCXBitmap();
    ASSERT_NE(first, nullptr);
    // The cache key tells whether the same pixel data is handed out again. Two calls with no
    // change in between give the same key.
    const qint64 key = first->pixels.cacheKey();
    EXPECT_EQ(image.OCXBitmap()->pixels.cacheKey(), key);
    ASSERT_EQ(image.Intensity(500), 1);
    // After Intensity changes the image, the next call hands out new data that matches the current
    // image.
    EXPECT_NE(image.OCXBitmap()->pixels.cacheKey(), key);
    EXPECT_EQ(image.OCXBitmap()->pixels.pixel(0, 0), image.Bitmap.pixels.pixel(0, 0));
}

TEST(LeadImage, TheFloaterTurnsInsteadOfTheImage)
{
    RegionWindow window;
    TLEADImage image;
    image.Window = &window;
    img::Bitmap given = record(20);
    // A 20 x 3 image, unlike the window's 10 x 3 floater, so a turned floater can be told apart
    // from a turned image.
    image.AssignBitmap(given);
    image.SetProperty(QStringLiteral("EnableFloater"), true);
    const QImage before = image.Bitmap.pixels;
    window.asked.clear();
    ASSERT_EQ(image.Rotate(9000, 3, qRgb(255, 255, 255)), 1);
    // The floater is cut, turned, handed back and the region's bounds updated. The image itself
    // keeps its pixels.
    EXPECT_EQ(window.asked, (QStringList{"cut", "display", "data", "changed", "put back", "bounds"}));
    // Turning the 10 x 3 floater a quarter gives 3 x 10. The centre (5, 1.5) is half of the
    // floater, not of the image.
    EXPECT_EQ(window.putBack, QSize(3, 10));
    EXPECT_DOUBLE_EQ(image.LastRotationCenterX, 5);
    EXPECT_DOUBLE_EQ(image.LastRotationCenterY, 1.5);
    EXPECT_EQ(image.Bitmap.pixels, before);

    window.cutCode = img::ERROR_NO_MEMORY;
    // The cut's failure code -1 is raised with the "Floater" prefix.
    EXPECT_EQ(raised([&] { image.Rotate(9000, 3, 0); }),
              std::make_pair(QStringLiteral(" \nError code: -1\nFloater: Not enough memory available. "), -1));
    // A fast rotate is not supported while the floater is on.
    EXPECT_EQ(raised([&] { image.FastRotate(90); }).second, img::ERROR_FEATURE_NOT_SUPPORTED);

    // Without the floater the image turns.
    image.SetProperty(QStringLiteral("EnableFloater"), false);
    // LastError of 1 marks the previous call as successful, which lets this operation tell the
    // data link.
    image.LastError = 1;
    window.asked.clear();
    ASSERT_EQ(image.Rotate(9000, 3, 0), 1);
    EXPECT_EQ(window.asked, (QStringList{"display", "data", "changed", "bounds"}));
    // Without the floater the 20 x 3 image itself turns to 3 x 20.
    EXPECT_EQ(image.Bitmap.pixels.size(), QSize(3, 20));

    // An operation after a failed one leaves the database link alone.
    image.LastError = img::ERROR_FILE_READ;
    window.asked.clear();
    ASSERT_EQ(image.Contrast(100), 1);
    EXPECT_EQ(window.asked, QStringList{"changed"});
}

TEST(LeadImage, AnImageChangedFromOutsideBecomesTheCurrentItem)
{
    RegionWindow window;
    TLEADImage image;
    image.Window = &window;
    const img::BitmapList source{record(1), record(2)};
    image.SetBitmapList(&source);
    image.SetProperty(QStringLiteral("EnableFloater"), true);
    // The image is replaced directly, without going through the control's methods.
    image.Bitmap = record(5, qRgb(1, 2, 3));
    window.asked.clear();
    image.ImageChangedOutside();
    // The outside change replaces the current item, index 0, width 1 before.
    EXPECT_EQ(widths(image), (std::vector<int>{5, 2}));
    // The floater and the region are freed before the data link is told.
    EXPECT_EQ(window.asked, (QStringList{"free floater", "free region", "data"}));

    // Not while the image is lent.
    image.GetBitmapDC();
    image.Bitmap = record(6);
    image.ImageChangedOutside();
    EXPECT_EQ(image.LastError, 0);
    EXPECT_EQ(widths(image), (std::vector<int>{5, 2}));
    image.ReleaseBitmapDC();
}

TEST(LeadImage, AnOperationStartedFromACallbackRestoresTheActiveControl)
{
    testsupport::TempFolder dir;
    ASSERT_TRUE(checkeredGradient().save(dir.file("p.png")));
    TLEADImage a, b;
    ASSERT_EQ(a.Load(dir.file("p.png"), 0, 0, -1), 1);
    ASSERT_EQ(b.Load(dir.file("p.png"), 0, 0, -1), 1);
    std::vector<TLEADImage *> seen;
    b.SetEnableProgressEvent(true);
    b.OnStatus = [&](TLEADImage &, int) { seen.push_back(TLEADImage::ActiveImage()); };
    a.SetEnableProgressEvent(true);
    // Only a's first report starts an operation on b. After that seen holds more than one entry,
    // so b is never started again.
    a.OnStatus = [&](TLEADImage &, int) {
        seen.push_back(TLEADImage::ActiveImage());
        if (seen.size() == 1)
            b.Intensity(10);
        seen.push_back(TLEADImage::ActiveImage());
    };
    ASSERT_EQ(a.Contrast(10), 1);
    // a's first entry, at least one from b, then a's entry after b returns, and at least one more
    // report.
    ASSERT_GE(seen.size(), 4u);
    EXPECT_EQ(seen[0], &a);
    EXPECT_EQ(seen[1], &b);
    EXPECT_EQ(seen.back(), &a);
    // Once the outer operation ends, no control is active.
    EXPECT_EQ(TLEADImage::ActiveImage(), nullptr);
}

TEST(LeadImage, PropertiesStartAndValidate)
{
    TLEADImage image;
    EXPECT_EQ(image.Property(QStringLiteral("FrameOuterShadowColor")).toUInt(), qRgb(128, 128, 128));
    // Other properties start at their own values, checked on a fresh control.
    EXPECT_EQ(image.Property(QStringLiteral("PanWinPaintScaling")).toInt(), 1); // psResample
    EXPECT_EQ(image.Property(QStringLiteral("PanWinTitle")).toString(), QStringLiteral("Pan Window"));
    EXPECT_TRUE(image.Property(QStringLiteral("PDFUseLibFonts")).toBool());

    const struct {
        const char *name;
        int value;
        const char *text; // "" when accepted
        int kept;
    } cases[] = {
        {"GradientSteps", 265, "", 265},
        {"GradientSteps", 266, " \nGradientSteps: Invalid Property value.", 265},
        {"EffectGrain", 0, " \nEffectGrain: Invalid Property value.", 5},
        {"EffectGrain", 256, "", 256},
        {"PaintMaxPasses", 65, " \nPaintMaxPasses: Invalid Property value.", 1},
        {"PaintEffect", 15035, "", 15035},
        {"PaintEffect", 15036, " \nPaintEffect: Invalid Property value", 15035},
        {"PaintEffect", 1002, " \nPaintEffect: Invalid Property value", 15035},
        {"TransitionEffect", 2554, "", 2554},
        {"GradientStyle", 1016, " \nGradientStyle: Invalid Property value", 1000},
        {"PDFDisplayDepth", 16, " \n PDFDisplayDepth: Invalid value passed.", 24},
        {"PDFTextAlpha", 3, " \n PDFTextAlpha : Invalid value passed.", 4},
        {"PDFXResolution", -1, " \n PDFXResolution: Invalid value passed.", 96},
        {"RasterizeViewMode", 4, " \n RasterizeViewMode: Invalid value passed.", 1},
    };
    // Cases run in order, so a refused value leaves whatever the earlier case stored, such as 265
    // for GradientSteps. A refusal raises -13. An accepted write raises nothing, and raised then
    // yields an empty text and 1.
    for (const auto &c : cases) {
        const QString name = QString::fromLatin1(c.name);
        const auto [text, code] = raised([&] { image.SetProperty(name, c.value); });
        EXPECT_EQ(text, QString::fromLatin1(c.text)) << c.name << " " << c.value;
        EXPECT_EQ(image.Property(name).toInt(), c.kept) << c.name << " " << c.value;
        // The expected texts differ between properties in spacing and the final period. They are
        // pinned exactly.
        EXPECT_EQ(code, *c.text ? -13 : 1) << c.name;
    }

    // Properties of the look repaint while AutoRepaint is on; a refused
    // value does not.
    struct Counting : raster::TLEADImageWindow {
        int repaints = 0;
        // Counts every repaint request the control sends to its window.
        void invalidate() override { ++repaints; }
    } window;
    image.Window = &window;
    const struct {
        const char *name;
        QVariant value;
        int repaints;
    } writes[] = {
        {"PaintDither", 1, 1},           {"FrameOuterStyle", 1, 1}, {"PaintMaxPasses", 65, 0},
        {"PaintMaxPasses", 4, 1},        {"DrawPenWidth", 3, 0},    {"AutoRepaint", false, 0},
        {"PaintScaling", 2, 0},          {"AutoRepaint", true, 1},
    };
    // Look properties repaint once when accepted. A refused PaintMaxPasses, DrawPenWidth and
    // anything written while AutoRepaint is off do not. Switching AutoRepaint back on repaints
    // once.
    for (const auto &w : writes) {
        window.repaints = 0;
        // raised catches the refusal, so only the repaint count is checked here.
        raised([&] { image.SetProperty(QString::fromLatin1(w.name), w.value); });
        EXPECT_EQ(window.repaints, w.repaints) << w.name;
    }
}

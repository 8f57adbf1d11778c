// Views of a sheet reduced 2 times or more come from its reduced levels,
// kept between views: the reader is asked for a level's tiles once, a view
// made from them is the mean of each block it stands for (exactly where the
// level's pixels lie wholly inside the blocks, nearly elsewhere), and what
// is kept stays within its bound. The reader here is a picture worked out
// pixel by pixel, as the sheets' readers reduce a window.

#include "platform/imaging/BitonalScaling.h"
#include "platform/imaging/ReducedLevels.h"

#include "support/TestFiles.h"

#include <QDateTime>
#include <QFile>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

namespace img = platform::imaging;

constexpr int W = 1000, H = 800;

// The sheet: shades that change slowly, with a dark line one pixel wide
// every 20 columns.
int grey(std::int64_t x, std::int64_t y)
{
    return x % 20 == 3 ? 20 : int(150 + (x + y) % 100);
}

// The mean of the sheet's pixels over the block [x0, x1) × [y0, y1).
int mean(std::int64_t x0, std::int64_t x1, std::int64_t y0, std::int64_t y1)
{
    std::int64_t sum = 0;
    for (std::int64_t y = y0; y < y1; ++y)
        for (std::int64_t x = x0; x < x1; ++x)
            sum += grey(x, y);
    const std::int64_t n = (x1 - x0) * (y1 - y0);
    return int((sum + n / 2) / n);
}

// `window` of the sheet reduced to `size`, each pixel the mean of its block.
QImage reduced(const QRect &window, const QSize &size)
{
    QImage out(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            const int g = mean(window.left() + img::bitonalBlockStart(x, window.width(), size.width()),
                               window.left() + img::bitonalBlockStart(x + 1, window.width(), size.width()),
                               window.top() + img::bitonalBlockStart(y, window.height(), size.height()),
                               window.top() + img::bitonalBlockStart(y + 1, window.height(), size.height()));
            out.setPixel(x, y, qRgb(g, g, g));
        }
    return out;
}

struct Reader {
    int reads = 0;
    std::int64_t pixels = 0; // of the sheet, read
    img::LevelRead read()
    {
        return [this](const QRect &window, const QSize &size, QImage &out, bool &mask) {
            ++reads;
            pixels += std::int64_t(window.width()) * window.height();
            out = reduced(window, size);
            mask = false;
            return true;
        };
    }
};

// The largest difference of a channel between two pictures.
int largestDifference(const QImage &a, const QImage &b)
{
    int most = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            most = std::max(most, std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y))));
    return most;
}

class ReducedLevels : public ::testing::Test {
protected:
    void SetUp() override
    {
        img::forgetReducedLevels();
        file = dir.write(QStringLiteral("sheet.tif"), "a sheet");
    }
    void TearDown() override { img::forgetReducedLevels(); }
    img::LevelSheet sheet() const { return {QStringLiteral("test"), file, 0, QSize(W, H)}; }
    testsupport::TempFolder dir;
    QString file;
};

} // namespace

TEST_F(ReducedLevels, AViewComesFromTheLevelsReadOnceAndIsTheMeanOfItsBlocks)
{
    Reader reader;
    QImage view;
    // A quarter: the level of 4, its pixels the views' blocks.
    ASSERT_TRUE(img::reduceByLevels(sheet(), QRect(0, 0, W, H), QSize(250, 200), {}, reader.read(), view));
    EXPECT_EQ(view, reduced(QRect(0, 0, W, H), QSize(250, 200)));
    EXPECT_EQ(reader.pixels, std::int64_t(W) * H);
    // Drawn again, and panned at that scale by whole blocks: nothing read.
    const int reads = reader.reads;
    ASSERT_TRUE(img::reduceByLevels(sheet(), QRect(0, 0, W, H), QSize(250, 200), {}, reader.read(), view));
    ASSERT_TRUE(img::reduceByLevels(sheet(), QRect(200, 100, 600, 400), QSize(150, 100), {}, reader.read(), view));
    EXPECT_EQ(view, reduced(QRect(200, 100, 600, 400), QSize(150, 100)));
    EXPECT_EQ(reader.reads, reads);
    // Panned by 3 and 1 pixels of the sheet and zoomed out to 1:5.3: from
    // the same level, near the blocks' means (a level pixel under two
    // blocks weighs in both by its share, as an overview's does: a line's
    // share of a block, 180 / 4, at most moves to the block beside), and
    // every line of the sheet shows, a pixel darker than the ones beside it.
    for (const auto &[window, size] : {std::pair{QRect(203, 101, 600, 400), QSize(150, 100)},
                                       std::pair{QRect(0, 0, W, H), QSize(188, 150)}}) {
        ASSERT_TRUE(img::reduceByLevels(sheet(), window, size, {}, reader.read(), view));
        const QImage want = reduced(window, size);
        EXPECT_LE(largestDifference(view, want), 48);
        int lines = 0, seen = 0;
        for (int x = 1; x + 1 < size.width(); ++x) {
            auto at = [&](const QImage &i, int c) { return qGray(i.pixel(c, size.height() / 2)); };
            lines += at(want, x) < at(want, x - 1) && at(want, x) <= at(want, x + 1);
            seen += at(view, x) < at(view, x - 1) && at(view, x) <= at(view, x + 1);
        }
        EXPECT_GT(lines, 25);
        EXPECT_EQ(seen, lines);
    }
    EXPECT_EQ(reader.reads, reads);
    // Only a part needed: that part alone, as in the whole view.
    ASSERT_TRUE(img::reduceByLevels(sheet(), QRect(0, 0, W, H), QSize(250, 200), QRect(10, 20, 30, 40), reader.read(),
                                    view));
    EXPECT_EQ(view, reduced(QRect(0, 0, W, H), QSize(250, 200)).copy(10, 20, 30, 40));
}

TEST_F(ReducedLevels, ViewsTheLevelsDoNotServeAreLeftToTheReader)
{
    Reader reader;
    QImage view;
    // Reduced less than 2 times on an axis, a window off the page: not
    // served, nothing read, the picture untouched.
    EXPECT_FALSE(img::reduceByLevels(sheet(), QRect(0, 0, W, H), QSize(600, 100), {}, reader.read(), view));
    EXPECT_FALSE(img::reduceByLevels(sheet(), QRect(500, 0, W, H), QSize(100, 80), {}, reader.read(), view));
    EXPECT_EQ(reader.reads, 0);
    EXPECT_TRUE(view.isNull());
    // A reader that fails: not served, nothing kept.
    const img::LevelRead failing = [](const QRect &, const QSize &, QImage &, bool &) { return false; };
    EXPECT_FALSE(img::reduceByLevels(sheet(), QRect(0, 0, W, H), QSize(100, 80), {}, failing, view));
    EXPECT_EQ(img::reducedLevelsBytes(), 0);
    // A sheet so large that the view's tiles would take more than half of
    // what the levels keep (a 200,000-pixel square at a half).
    const img::LevelSheet huge{QStringLiteral("test"), file, 0, QSize(200000, 200000)};
    EXPECT_FALSE(img::reduceByLevels(huge, QRect(0, 0, 100000, 100000), QSize(50000, 50000), {}, reader.read(), view));
    EXPECT_EQ(reader.reads, 0);
}

TEST_F(ReducedLevels, AChangedFileIsReadAnewAndWhatIsKeptStaysWithinItsBound)
{
    Reader reader;
    QImage view;
    ASSERT_TRUE(img::reduceByLevels(sheet(), QRect(0, 0, W, H), QSize(250, 200), {}, reader.read(), view));
    const int reads = reader.reads;
    EXPECT_GT(img::reducedLevelsBytes(), 0);
    // The file written again (another time): its levels are made anew.
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
    f.close();
    ASSERT_TRUE(img::reduceByLevels(sheet(), QRect(0, 0, W, H), QSize(250, 200), {}, reader.read(), view));
    EXPECT_GT(reader.reads, reads);
    // Many sheets' levels: what is kept stays within the bound, the views
    // still right.
    for (int k = 0; k < 40; ++k) {
        const img::LevelSheet other{QStringLiteral("test"), file, k, QSize(20000, 16000)};
        ASSERT_TRUE(img::reduceByLevels(other, QRect(0, 0, 8000, 6000), QSize(2000, 1500), QRect(0, 0, 10, 10),
                                        [](const QRect &, const QSize &size, QImage &out, bool &mask) {
                                            out = QImage(size, QImage::Format_RGB32);
                                            out.fill(qRgb(10, 20, 30));
                                            mask = false;
                                            return true;
                                        },
                                        view));
        EXPECT_EQ(view.pixel(5, 5), qRgb(10, 20, 30));
        EXPECT_LE(img::reducedLevelsBytes(), img::ReducedLevelsBudget);
    }
    img::forgetReducedLevels();
    EXPECT_EQ(img::reducedLevelsBytes(), 0);
}

// A sheet whose sides are no multiple of a level's blocks (1201 x 603, the
// last column and row of level 1's blocks cut short): a view near its edge
// is the same whether it is drawn first or after a view whose tiles were
// read with its own (the reader spreads a window's pixels evenly over the
// size asked, and a run of tiles with the cut column shifted the blocks of
// all of it), and its pixels are near the means of the blocks they stand
// for (a line's share of a block of 3, 130 / 3, at most moves to the block
// beside, as above).
TEST_F(ReducedLevels, AViewNearACutEdgeIsTheSameWhateverWasDrawnBefore)
{
    const img::LevelSheet odd{QStringLiteral("test"), file, 0, QSize(1201, 603)};
    const QRect nearEdge(900, 0, 301, 603);
    const QSize shown(100, 201);
    Reader reader;
    QImage first, after, overview;
    ASSERT_TRUE(img::reduceByLevels(odd, nearEdge, shown, {}, reader.read(), first));
    img::forgetReducedLevels();
    ASSERT_TRUE(img::reduceByLevels(odd, QRect(0, 0, 1201, 603), QSize(400, 201), {}, reader.read(), overview));
    ASSERT_TRUE(img::reduceByLevels(odd, nearEdge, shown, {}, reader.read(), after));
    EXPECT_EQ(first, after);
    EXPECT_LE(largestDifference(first, reduced(nearEdge, shown)), 44);
}

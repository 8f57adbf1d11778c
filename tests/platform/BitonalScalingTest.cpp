// Bi-level pictures reduced block by block: every line of a line scan stays,
// dark (favour black) or as the grey of its share of its blocks (scale to
// grey), at whole and at uneven ratios.

#include "platform/imaging/BitonalScaling.h"
#include "support/TestPictures.h"

#include <gtest/gtest.h>

using namespace platform::imaging;
using testsupport::lineGrid;

namespace {

// The lines of a whole picture dark to `grey` at least.
int lines(const QImage &image, bool columns, int grey)
{
    return testsupport::darkLines(image, image.rect(), columns, grey);
}

} // namespace

TEST(BitonalScaling, EveryLineOfALineScanStaysReduced)
{
    const QImage grid = lineGrid(1000, 750, 100);   // 10 lines across, 8 down
    const struct {
        QSize size;
        BitonalScaling mode;
        int grey;   // the lightest grey a line may take
    } cases[] = {
        {{100, 75}, BitonalScaling::FavorBlack, 0},
        {{97, 71}, BitonalScaling::FavorBlack, 0},
        {{33, 29}, BitonalScaling::FavorBlack, 0},
        // A line of one pixel in a block of 10 or 11: a tenth grey or more.
        {{100, 75}, BitonalScaling::ScaleToGray, 255 - 255 / 11},
        {{97, 71}, BitonalScaling::ScaleToGray, 255 - 255 / 11},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.size.width()) + " " + std::to_string(int(c.mode)));
        const QImage reduced = reduceBitonal(grid, c.size, c.mode);
        ASSERT_EQ(reduced.size(), c.size);
        EXPECT_EQ(lines(reduced, true, c.grey), 10);
        EXPECT_EQ(lines(reduced, false, c.grey), 8);
        // Between the lines the picture stays white: a column and a row a
        // line, 80 pixels where they cross.
        int marked = 0;
        for (int y = 0; y < reduced.height(); ++y)
            for (int x = 0; x < reduced.width(); ++x)
                marked += reduced.pixel(x, y) != qRgb(255, 255, 255);
        EXPECT_EQ(marked, 10 * c.size.height() + 8 * c.size.width() - 80);
    }
    // A nearest-pixel reduction loses them: the reference the mend is about.
    const QImage nearest = grid.scaled(100, 75, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    EXPECT_LT(lines(nearest, true, 0), 10);
}

TEST(BitonalScaling, OnlyBiLevelPicturesAreReducedAndOnlyOnTheAxesThatShrink)
{
    // White on black as well: the darker colour is kept.
    QImage inverted = lineGrid(200, 100, 20);
    inverted.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    const QImage kept = reduceBitonal(inverted, QSize(20, 10), BitonalScaling::FavorBlack);
    EXPECT_EQ(kept.pixel(4, 4), qRgb(0, 0, 0));   // a block the white line at (40, 40) crosses
    // Enlarged across, reduced down: 200 columns kept.
    const QImage tall = reduceBitonal(lineGrid(200, 100, 20), QSize(400, 10), BitonalScaling::FavorBlack);
    EXPECT_EQ(tall.size(), QSize(200, 10));
    EXPECT_EQ(lines(tall, false, 0), 5);
    // A picture of more colours, or the mode Normal, stays as it is.
    QImage colours(50, 50, QImage::Format_RGB32);
    colours.fill(Qt::red);
    EXPECT_EQ(reduceBitonal(colours, QSize(5, 5), BitonalScaling::FavorBlack).size(), QSize(50, 50));
    EXPECT_EQ(reduceBitonal(lineGrid(50, 50, 10), QSize(5, 5), BitonalScaling::Normal).size(), QSize(50, 50));
    EXPECT_FALSE(bitonalColours(colours));
    // An 8-bit picture of two colours counts as bi-level.
    const QImage indexed = lineGrid(100, 100, 20).convertToFormat(QImage::Format_Indexed8);
    ASSERT_TRUE(bitonalColours(indexed));
    EXPECT_EQ(lines(reduceBitonal(indexed, QSize(10, 10), BitonalScaling::FavorBlack), true, 0), 5);
}

TEST(BitonalScaling, RowsGivenOneByOneAndAPartOfTheReducedPicture)
{
    // 30 rows into 7: blocks of 4 or 5 rows; row 13 dark only.
    BitonalReducer reducer(16, 30, 4, 7, BitonalScaling::FavorBlack);
    const std::uint8_t light[2] = {0, 0}, dark[2] = {0x00, 0x10};   // pixel 11
    std::vector<int> ready;
    for (int r = 0; r < 30; ++r) {
        if (reducer.addRow(r == 13 ? dark : light, 0, 1)) {
            ready.push_back(reducer.readyRow());
            const std::vector<std::uint8_t> &d = reducer.darkness();
            const bool hasLine = bitonalBlockStart(reducer.readyRow(), 30, 7) <= 13 &&
                                 13 < bitonalBlockStart(reducer.readyRow() + 1, 30, 7);
            EXPECT_EQ(d, (std::vector<std::uint8_t>{0, 0, std::uint8_t(hasLine ? 255 : 0), 0})) << r;
        }
    }
    EXPECT_EQ(ready, (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
    // From reduced row 3 on: its block's rows first; a row of the bits given
    // from bit 5 (the window's first pixel) on.
    BitonalReducer part(16, 30, 4, 7, BitonalScaling::FavorBlack);
    part.startAt(3);
    EXPECT_EQ(part.nextSourceRow(), bitonalBlockStart(3, 30, 7));
    const std::uint8_t shifted[3] = {0x00, 0x00, 0x80};   // bit 16 = pixel 11 from bit 5
    for (std::int64_t r = part.nextSourceRow(); r < bitonalBlockStart(4, 30, 7); ++r)
        if (part.addRow(shifted, 5, 1))
            EXPECT_EQ(part.readyRow(), 3);
    EXPECT_EQ(part.darkness(), (std::vector<std::uint8_t>{0, 0, 255, 0}));
}

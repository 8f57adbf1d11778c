// Measuring text for line breaking: the running widths agree with the width
// of each prefix, with real fonts and with the fixed-width measurer.

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/TextMeasure.h"

#include <gtest/gtest.h>

using namespace platform::gdi;

TEST(TextMeasure, RunningWidthsEndAtTheWidthOfEachPrefix)
{
    platform::gdi::Bitmap bitmap(8, 8);
    LogFont font;
    font.height = -83; // 10 points at 600 pixels per inch
    bitmap.canvas().setFont(font);
    const CanvasMeasurer canvas(bitmap.canvas(), 2);
    const FixedWidthMeasurer fixed(7, 1);
    const QString text = QStringLiteral("Съешь же ещё этих мягких булок");
    for (const TextMeasurer *m : {static_cast<const TextMeasurer *>(&canvas), static_cast<const TextMeasurer *>(&fixed)}) {
        const std::vector<int> running = m->extents(text);
        ASSERT_EQ(running.size(), static_cast<size_t>(text.size()));
        for (qsizetype i = 0; i < text.size(); ++i) {
            // Advances are summed unrounded, so a prefix may differ by a unit.
            EXPECT_NEAR(running[static_cast<size_t>(i)], m->width(text.left(i + 1)), 1) << i;
            if (i > 0)
                EXPECT_GT(running[static_cast<size_t>(i)], running[static_cast<size_t>(i - 1)]);
        }
    }
    EXPECT_EQ(fixed.extents(QStringLiteral("abc")), (std::vector<int>{8, 16, 24}));
    EXPECT_TRUE(canvas.extents(QString()).empty());
}

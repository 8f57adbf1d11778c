// The report library's pictures: strips cut into masked image lists with
// disabled twins, bitmaps drawn through their masks and stretched, graphics
// of either kind, and the preview's button images.

#include "platform/classlib/Graphics.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/Metafile.h"
#include "platform/gdi/RecordingCanvas.h"
#include "xmlreports/ReportImages.h"
#include "xmlreports/Resources.h"

#include <gtest/gtest.h>

using namespace xmlreports;
using platform::gdi::rgb;

namespace {

const QRgb kClear = qRgb(255, 0, 255);

// A 4 × 4 tile of the background with a white pixel at (1, 1) and a coloured
// one at (2, 2) that tells the tile by its red value.
void paintTile(QImage &strip, int left, int top, int id)
{
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            strip.setPixel(left + x, top + y, kClear);
    strip.setPixel(left + 1, top + 1, qRgb(255, 255, 255));
    strip.setPixel(left + 2, top + 2, qRgb(id, 10, 20));
}

} // namespace

TEST(ReportImages, StripWithDisabledTwins)
{
    // Three columns by two rows: normal, disabled, normal / disabled, normal,
    // disabled.
    QImage strip(12, 8, QImage::Format_RGB32);
    for (int i = 0; i < 6; ++i)
        paintTile(strip, (i % 3) * 4, (i / 3) * 4, i);
    ReportImageList normal(4, 4), disabled(4, 4);
    FillImageList(strip, 4, 4, &disabled, normal);
    ASSERT_EQ(normal.Count(), 3);
    ASSERT_EQ(disabled.Count(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(qRed(normal.Image(i).pixel(2, 2)), 2 * i);
        EXPECT_EQ(qRed(disabled.Image(i).pixel(2, 2)), 2 * i + 1);
        EXPECT_EQ(normal.Image(i).pixel(1, 1), qRgb(255, 255, 255));
        EXPECT_EQ(disabled.Image(i).pixel(1, 1), qRgb(224, 224, 224));
        EXPECT_EQ(qAlpha(normal.Image(i).pixel(0, 3)), 0); // the background is masked
        EXPECT_EQ(qAlpha(disabled.Image(i).pixel(3, 0)), 0);
    }

    // Without a disabled list every tile is a normal one; a row whose top
    // lies inside the strip counts even when the strip ends inside it.
    ReportImageList all(4, 4);
    FillImageList(strip.copy(0, 0, 12, 6), 4, 4, nullptr, all);
    EXPECT_EQ(all.Count(), 6);
}

TEST(ReportImages, TransparentBitmapKeepsTheCanvasUnderItsBackground)
{
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(qRgb(0, 128, 0)); // the bottom-left pixel: transparent
    image.setPixel(1, 0, qRgb(200, 0, 0));
    image.setPixel(2, 1, qRgb(0, 0, 0));
    platform::classlib::TBitmap bitmap;
    bitmap.SetImage(image);

    platform::gdi::Bitmap target(6, 4, rgb(10, 20, 30));
    DrawTransparentBitmap(target.canvas(), 2, 1, &bitmap);
    DrawTransparentBitmap(target.canvas(), 0, 0, nullptr);
    const QImage &out = target.image();
    EXPECT_EQ(out.pixel(3, 1), qRgb(200, 0, 0));
    EXPECT_EQ(out.pixel(4, 2), qRgb(0, 0, 0)); // black ink stays black
    EXPECT_EQ(out.pixel(2, 1), qRgb(10, 20, 30));
    EXPECT_EQ(out.pixel(2, 2), qRgb(10, 20, 30));
    EXPECT_EQ(out.pixel(0, 0), qRgb(10, 20, 30));
}

TEST(ReportImages, StretchedBitmapsAndGraphics)
{
    using platform::gdi::RecordingCanvas;
    QImage colour(2, 2, QImage::Format_RGB32);
    colour.fill(qRgb(0, 0, 255));
    colour.setPixel(0, 0, qRgb(255, 0, 0));
    QImage mono(2, 2, QImage::Format_Mono);
    mono.fill(0);

    RecordingCanvas canvas;
    DrawBitmapStretched(canvas, QRect(10, 20, 40, 30), colour);
    EXPECT_EQ(canvas.state().stretchMode, platform::gdi::COLORONCOLOR);
    RecordingCanvas monoCanvas;
    DrawBitmapStretched(monoCanvas, QRect(0, 0, 4, 4), mono);
    EXPECT_EQ(monoCanvas.state().stretchMode, platform::gdi::BLACKONWHITE);
    EXPECT_EQ(monoCanvas.calls().size(), 1u);

    // A bitmap graphic is stretched pixel for pixel.
    platform::classlib::TBitmap bitmap;
    bitmap.SetImage(colour);
    platform::gdi::Bitmap target(4, 4);
    DrawGraphic(target.canvas(), QRect(0, 0, 4, 4), &bitmap);
    EXPECT_EQ(target.image().pixel(1, 1), qRgb(255, 0, 0));
    EXPECT_EQ(target.image().pixel(2, 1), qRgb(0, 0, 255));
    EXPECT_EQ(target.image().pixel(3, 3), qRgb(0, 0, 255));

    // A metafile is played into the rectangle.
    platform::gdi::Metafile picture;
    {
        platform::gdi::MetafileCanvas c(picture);
        c.setBrush(platform::gdi::Brush{platform::gdi::BS_SOLID, rgb(0, 255, 0)});
        c.rectangle({0, 0, 100, 100});
    }
    platform::classlib::TMetafile metafile;
    metafile.LoadFromBytes(picture.toEmf());
    ASSERT_FALSE(metafile.Empty());
    platform::gdi::Bitmap played(20, 20);
    DrawGraphic(played.canvas(), QRect(5, 5, 10, 10), &metafile);
    EXPECT_EQ(played.image().pixel(10, 10), qRgb(0, 255, 0));
    EXPECT_EQ(played.image().pixel(2, 2), qRgb(255, 255, 255));

    RecordingCanvas none;
    const platform::classlib::TBitmap empty;
    DrawGraphic(none, QRect(0, 0, 4, 4), nullptr);
    DrawGraphic(none, QRect(0, 0, 4, 4), &empty);
    EXPECT_TRUE(none.calls().empty());
}

TEST(ReportImages, PreviewButtonImages)
{
    TfrxResources resources;
    ReportImageList &list = resources.PreviewButtonImages();
    ASSERT_EQ(list.Count(), piCount);
    for (int i = 0; i < list.Count(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(list.Image(i).size(), QSize(16, 16));
        EXPECT_EQ(qAlpha(list.Image(i).pixel(0, 15)), 0);
        int ink = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                ink += qAlpha(list.Image(i).pixel(x, y)) != 0;
        EXPECT_GT(ink, 10);
    }
    QImage strip(32, 16, QImage::Format_RGB32);
    strip.fill(qRgb(1, 2, 3));
    resources.SetPreviewButtonImages(strip, false);
    EXPECT_EQ(resources.PreviewButtonImages().Count(), piCount + 2);
    resources.SetPreviewButtonImages(strip, true);
    EXPECT_EQ(resources.PreviewButtonImages().Count(), 2);
}

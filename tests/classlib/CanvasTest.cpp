// The class library's canvas on a bitmap: figures, text and pixels go onto
// the bitmap's pixels through the graphics layer, and the bitmap's file form
// follows what was drawn.

#include "platform/classlib/Canvas.h"
#include "platform/classlib/Streams.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace platform::classlib;

namespace {

// Colours are written with red in the low byte and blue in the high one, so 0x0000FF is red and
// 0xFF0000 is blue.
constexpr int red = 0x0000FF;
constexpr int blue = 0xFF0000;

TEST(BitmapCanvas, FiguresAndPixelsReachTheBitmapAndItsFile)
{
    TBitmap bitmap;
    bitmap.SetWidth(40);
    bitmap.SetHeight(30);
    TCanvas *canvas = bitmap.Canvas();
    EXPECT_EQ(canvas->Pixels(0, 0), 0xFFFFFF) << "a new bitmap is white";

    canvas->Brush()->Color = red;
    canvas->Pen()->Color = blue;
    // The rectangle covers 2 to 11 on each axis: the pen colours the outline at 2 and 11, and the
    // brush fills the inside, so 12,12 stays white.
    canvas->Rectangle(2, 2, 12, 12);
    EXPECT_EQ(canvas->Pixels(2, 2), blue) << "the pen draws the frame";
    EXPECT_EQ(canvas->Pixels(6, 6), red) << "the brush fills it";
    EXPECT_EQ(canvas->Pixels(12, 12), 0xFFFFFF) << "right and bottom are the far edges";

    canvas->SetPixels(30, 20, 0x00FF00);
    EXPECT_EQ(canvas->Pixels(30, 20), 0x00FF00);
    // A pixel outside the 40 by 30 bitmap is ignored when written and reads back as -1.
    canvas->SetPixels(100, 100, 0x00FF00); // outside: nothing
    EXPECT_EQ(canvas->Pixels(100, 100), -1);

    // The file form is written when read, with what was drawn.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("drawn.bmp"));
    // The file is written only after the drawing, so loading it back checks that the drawn pixels
    // reached the saved form.
    bitmap.SaveToFile(file);
    TBitmap back;
    back.LoadFromFile(file);
    ASSERT_EQ(back.Width(), 40);
    EXPECT_EQ(back.Canvas()->Pixels(6, 6), red);
    EXPECT_EQ(back.Canvas()->Pixels(30, 20), 0x00FF00);
}

TEST(BitmapCanvas, NewPixelsAfterDrawingStartAFreshPainter)
{
    TBitmap bitmap;
    bitmap.SetWidth(12);
    bitmap.SetHeight(12);
    bitmap.Canvas()->Brush()->Color = red;
    bitmap.Canvas()->FillRect(0, 0, 10, 10);
    EXPECT_EQ(bitmap.Canvas()->Pixels(9, 9), red);
    EXPECT_EQ(bitmap.Canvas()->Pixels(10, 10), 0xFFFFFF) << "the far edges stay out, as in every rectangle";

    // Loading other pixels while the canvas's painter is open, then
    // drawing again: the painter works on the new pixels.
    TBitmap other;
    other.SetWidth(20);
    other.SetHeight(5);
    // Assign replaces the pixels under a canvas whose painter is still open from the FillRect
    // above, and the next FillRect must land on the new 20 by 5 pixels.
    bitmap.Assign(&other);
    EXPECT_EQ(bitmap.Width(), 20);
    bitmap.Canvas()->Brush()->Color = blue;
    bitmap.Canvas()->FillRect(0, 0, 20, 5);
    EXPECT_EQ(bitmap.Canvas()->Pixels(19, 4), blue);
    // Shrinking to width 5 keeps columns 0 to 4, so 4,4 stays blue.
    bitmap.SetWidth(5);
    EXPECT_EQ(bitmap.Canvas()->Pixels(4, 4), blue) << "a smaller size keeps the pixels that fit";
}

TEST(BitmapCanvas, TextIsMeasuredAndDrawnInTheFontColour)
{
    TBitmap bitmap;
    bitmap.SetWidth(100);
    bitmap.SetHeight(30);
    TCanvas *canvas = bitmap.Canvas();
    canvas->Font()->SetName(QStringLiteral("Arial"));
    canvas->Font()->SetColor(red);
    // With a clear brush no background box is filled, so only the glyphs can be red.
    canvas->Brush()->Style = bsClear;
    EXPECT_GT(canvas->TextWidth(QStringLiteral("WWW")), canvas->TextWidth(QStringLiteral("W")));
    EXPECT_GT(canvas->TextHeight(QStringLiteral("W")), 5);
    // Full-block characters give solid ink, so even a small font yields more than 20 red pixels.
    canvas->TextOut(2, 2, QStringLiteral("███"));
    int reds = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 100; ++x)
            reds += canvas->Pixels(x, y) == red;
    EXPECT_GT(reds, 20);
}

TEST(Canvas, ACanvasOfItsOwnRefusesDrawing)
{
    // A canvas with no bitmap behind it throws ClassError on drawing and reads -1 for any pixel.
    TCanvas canvas;
    EXPECT_THROW(canvas.Rectangle(0, 0, 5, 5), ClassError);
    EXPECT_EQ(canvas.Pixels(0, 0), -1);
}

TEST(MetafileCanvas, TheMetafileTakesThePictureWhenTheCanvasGoes)
{
    TMetafile metafile;
    {
        TMetafileCanvas canvas(&metafile);
        canvas.Brush()->Color = red;
        canvas.Ellipse(0, 0, 50, 40);
    }
    ASSERT_TRUE(metafile.Metafile().has_value());
    EXPECT_FALSE(metafile.Metafile()->isEmpty());

    TBitmap bitmap;
    bitmap.SetWidth(60);
    bitmap.SetHeight(50);
    // The picture is stretched to 50 by 40, so 25,20 is the centre of the red ellipse.
    bitmap.Canvas()->StretchDraw(0, 0, 50, 40, &metafile);
    EXPECT_EQ(bitmap.Canvas()->Pixels(25, 20), red);
}

} // namespace

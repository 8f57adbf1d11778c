#pragma once
// The report library's pictures: lists of equal-size images drawn through
// their masks (the preview's buttons), the cutting of a strip into such a
// list, and the drawing of bitmaps and graphics on a canvas (screen, printer
// or recorded picture). Everything works on images and canvases, without
// windows.

#include <QImage>
#include <QRect>

#include <vector>

namespace platform::gdi {
class Canvas;
}
namespace platform::classlib {
class TBitmap;
class TGraphic;
} // namespace platform::classlib

namespace xmlreports {

// The colour that stands for "transparent" in a bitmap: its bottom-left
// pixel, as the class library takes it; 0 for an empty image.
QRgb TransparentColorOf(const QImage &image);

// Images of one size, each kept with its mask.
class ReportImageList {
public:
    explicit ReportImageList(int width = 16, int height = 16) : width_(width), height_(height) {}

    int Width() const { return width_; }
    int Height() const { return height_; }
    int Count() const { return static_cast<int>(images_.size()); }
    // Appends the image (cut or padded to the list's size) with every pixel
    // of the colour transparent; its index.
    int AddMasked(const QImage &image, QRgb transparent);
    void Clear() { images_.clear(); }
    // The image, transparent where masked (ARGB32).
    const QImage &Image(int index) const { return images_.at(static_cast<size_t>(index)); }
    // Draws the image at (x, y) in the canvas's logical units through its
    // mask: the canvas shows where the image is transparent.
    void Draw(platform::gdi::Canvas &canvas, int x, int y, int index) const;

private:
    int width_, height_;
    std::vector<QImage> images_;
};

// Nothing without a bitmap; otherwise the bitmap at (x, y), masked by its
// transparent colour.
void DrawTransparentBitmap(platform::gdi::Canvas &canvas, int x, int y, const platform::classlib::TBitmap *bitmap);
// The bitmap stretched into the rectangle (logical units), its pixels copied
// unchanged; a colour bitmap shrinks by dropping scan lines
// (COLORONCOLOR), a monochrome one keeps the canvas's stretch mode.
void DrawBitmapStretched(platform::gdi::Canvas &canvas, const QRect &rect, const QImage &bitmap);
// A metafile played into the rectangle; any other graphic drawn first onto
// a white 32-bit bitmap of its own size, which is then stretched. Nothing
// for none or an empty graphic.
void DrawGraphic(platform::gdi::Canvas &canvas, const QRect &rect, const platform::classlib::TGraphic *graphic);

// Cuts the strip into tiles of the size, left to right and row after row
// (every row whose top lies inside the strip), each added to the normal list
// masked by its own transparent colour. With a disabled list the tiles
// alternate: each normal tile is followed by its disabled twin, whose pure
// white pixels become grey (224, 224, 224) before it goes to that list.
void FillImageList(const QImage &strip, int tileWidth, int tileHeight, ReportImageList *disabled,
                   ReportImageList &normal);

// The images of the preview's buttons, in the order of the built-in strip.
enum PreviewButtonImage {
    piPrint, piOpen, piSave, piExport, piPdf, piEmail, piFind, piZoomWholePage, piZoomPageWidth, piZoom100,
    piZoomManyPages, piFullScreen, piPageSettings, piOutline, piHandTool, piZoomTool, piNewPage, piDeletePage,
    piDesigner, piFirst, piPrior, piNext, piLast, piCancel,
    piCount
};

// The built-in strip of the preview's buttons (16 × 16 tiles, one row).
QImage PreviewButtonsStrip();

} // namespace xmlreports

#pragma once
// The class library's canvas: the drawing calls scripts and dialog pages make
// (Rectangle, Ellipse, TextOut, Pixels ...) with the canvas's own font, pen
// and brush, carried out by a canvas of the graphics layer, so pen modes,
// text and figures come out as everywhere else in the system. A bitmap's
// canvas is a painter canvas on the bitmap's image; a metafile canvas records
// into a metafile.

#include "platform/classlib/Graphics.h"
#include "platform/gdi/Canvas.h"

#include <QImage>

#include <memory>
#include <vector>

namespace platform::classlib {

// The outline of a rectangle (far edges x2, y2 included) with corners of
// quarter ellipses w wide and h high, as RoundRect draws it.
std::vector<QPoint> roundedOutline(int x1, int y1, int x2, int y2, int w, int h);

// A canvas; one made on its own (TCanvas.Create) has nothing to draw on and
// refuses drawing with "Холст не допускает рисования".
class TCanvas : public TPersistent {
    TOLVANE_CLASSINFO
public:
    TCanvas();
    ~TCanvas() override;

    TFont *Font() const { return font_.get(); }
    TPen *Pen() const { return pen_.get(); }
    TBrush *Brush() const { return brush_.get(); }

    void MoveTo(int x, int y);
    void LineTo(int x, int y);
    void Rectangle(int x1, int y1, int x2, int y2);
    // The brush over the rectangle up to its far edges, without the pen.
    void FillRect(int x1, int y1, int x2, int y2);
    void Ellipse(int x1, int y1, int x2, int y2);
    // The corners are quarter ellipses x3 wide and y3 high.
    void RoundRect(int x1, int y1, int x2, int y2, int x3, int y3);
    // The text with its top left at the point, over the brush unless the
    // brush is clear.
    void TextOut(int x, int y, const QString &text);
    int TextWidth(const QString &text);
    int TextHeight(const QString &text);
    // A graphic at its own size, or stretched into the rectangle.
    void Draw(int x, int y, const TGraphic *graphic);
    void StretchDraw(int x1, int y1, int x2, int y2, const TGraphic *graphic);
    // A pixel's colour; -1 (clNone's reading) outside the picture or where
    // the canvas has no pixels. Writing outside does nothing.
    int Pixels(int x, int y);
    void SetPixels(int x, int y, int color);

    TNotifyEvent OnChange;

protected:
    // The graphics layer's canvas to draw on, null when there is none.
    virtual gdi::Canvas *target() { return nullptr; }
    // The pixels, where the canvas draws on an image.
    virtual QImage *image() { return nullptr; }
    // After every drawing call.
    virtual void changed();

private:
    gdi::Canvas &ready();

    std::unique_ptr<TFont> font_;
    std::unique_ptr<TPen> pen_;
    std::unique_ptr<TBrush> brush_;
};

// A bitmap's canvas: a painter canvas on the bitmap's pixels, opened at the
// first drawing and closed when the bitmap takes other pixels.
class TBitmapCanvas : public TCanvas {
public:
    explicit TBitmapCanvas(TBitmap &bitmap);
    ~TBitmapCanvas() override;
    // Ends the painter before the bitmap's pixels are replaced.
    void release();

protected:
    gdi::Canvas *target() override;
    QImage *image() override;
    void changed() override;

private:
    TBitmap &bitmap_;
    std::unique_ptr<gdi::Canvas> painter_;
};

// Records what is drawn into a metafile; the metafile takes the picture when
// the canvas is freed.
class TMetafileCanvas : public TCanvas {
    TOLVANE_CLASSINFO
public:
    explicit TMetafileCanvas(TMetafile *metafile = nullptr);
    ~TMetafileCanvas() override;

protected:
    gdi::Canvas *target() override;

private:
    TMetafile *metafile_;
    gdi::Metafile picture_;
    std::unique_ptr<gdi::MetafileCanvas> canvas_;
};

} // namespace platform::classlib

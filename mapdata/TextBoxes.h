#pragma once
// The laid-out box of a text or symbol object: its text measured in the font
// of its record, at the size its scale gives at the view, placed at its
// anchor and turned as it is drawn. The layer store keeps a measuring canvas
// of its own (a small bitmap with the screen's metrics, as the map control's
// canvas has), so reading a text object needs no window.

#include "mapdata/MapTypes.h"
#include "mapdata/MapView.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/Canvas.h"

#include <QPoint>
#include <QString>

struct TTextRecord;

namespace mapdata {

// Fills a text/symbol record with the default style of new texts and labels:
// size 12, a background (Transparent 1) in white, a space as symbol, a white
// clear brush (style 1), the byte after ArrowEnd 1, every other field 0 or
// empty; the part and point counts are left as they are.
void defaultTextRecord(TTextRecord &record);

// The size of a font of `size` points at `scale` (<= 0: fixed) drawn at the
// denominator (<= 0: no view, the size as it is).
int scaledFontSize(int size, int scale, double denominator);
// The canvas alignment of an alignment code; other codes leave it.
void alignTextFromCenter(platform::gdi::Canvas &canvas, int center);
// The font of a TMapFont at `points` points on a canvas in pixel mapping.
// Positive rotations turn the text clockwise on the screen.
platform::gdi::LogFont rotatedFont(const platform::gdi::Canvas &canvas, const TMapFont &font, int points);
// The extent of a text in the font turned as it is drawn, its size scaled
// at the denominator; nothing for an empty text or a size of nothing.
platform::gdi::Size measureRotatedText(platform::gdi::Canvas &canvas, const TMapFont &font, const QString &text,
                                       double denominator);
// The box (left, top, right, bottom) of a text at an anchor in device
// pixels; on a canvas in 0.01 mm its top is its largest y.
platform::gdi::Rect textBoxExtent(platform::gdi::Canvas &canvas, const QPoint &anchor, const QString &text,
                                  const TMapFont &font, double denominator);

// The layout the layer store gives text and symbol objects it reads. A test
// gives the store one of its own (MapDataCore::setTextBoxes) where it checks
// what the store does with a box, not how a font measures.
class TextBoxes {
public:
    virtual ~TextBoxes() = default;
    // The map extent of a text (kind 4) or symbol (kind 2) record laid out
    // at its anchor (x, y) at the view; other kinds, and any kind while the
    // view has no scale, leave the extent as it is.
    virtual void layout(const TTextRecord &record, const MapView &view, double x, double y, double &xMin,
                        double &yMin, double &xMax, double &yMax);
    // The measuring canvas (screen metrics).
    platform::gdi::Canvas &canvas() { return bitmap_.canvas(); }

private:
    platform::gdi::Bitmap bitmap_{8, 8};
};

} // namespace mapdata

#pragma once
// Small helpers of the map control's drawing code: the pen and brush changes
// as the class library's canvas makes them (a solid brush also paints text
// backgrounds, any other leaves them clear), beside the rounding, mapping and
// font helpers it shares with the text layout of mapdata. Unchanged state is
// not set again, so pictures do not fill with records.

#include "mapdata/CanvasHelpers.h"
#include "platform/gdi/Canvas.h"

#include <QPoint>
#include <QPointF>

#include <algorithm>
#include <cstdint>

namespace mapengine::detail {

using namespace platform::gdi;

using mapdata::canvas::fontHeightForPoints;
using mapdata::canvas::mulDiv;
using mapdata::canvas::nint;
using mapdata::canvas::setFont;
using mapdata::canvas::setMapMode;
using mapdata::canvas::setTextAlign;

// Colours the drawing and the overlays use.
inline constexpr Color kBlack = rgb(0, 0, 0);
inline constexpr Color kBlue = rgb(0, 0, 255);
inline constexpr Color kWhite = rgb(255, 255, 255);

inline QPoint nintPoint(double x, double y)
{
    return QPoint(nint(x), nint(y));
}

inline void setPenStyle(Canvas &c, int style)
{
    if (c.pen().style == style)
        return;
    Pen p = c.pen();
    p.style = style;
    c.setPen(p);
}

inline void setPen(Canvas &c, const Pen &pen)
{
    if (!(c.pen() == pen))
        c.setPen(pen);
}

// The text background a brush implies: a solid one its colour, opaque; any
// other the inverse of its colour, transparent.
inline Color impliedBkColor(const Brush &brush)
{
    return brush.style == BS_SOLID ? brush.color : (~brush.color & 0xFFFFFFu);
}
inline int impliedBkMode(const Brush &brush)
{
    return brush.style == BS_SOLID ? OPAQUE : TRANSPARENT;
}

// The brush, with the text background it implies.
inline void selectBrush(Canvas &c, const Brush &brush)
{
    if (!(c.brush() == brush))
        c.setBrush(brush);
    const Color bk = impliedBkColor(brush);
    if (c.bkColor() != bk)
        c.setBkColor(bk);
    const int mode = impliedBkMode(brush);
    if (c.bkMode() != mode)
        c.setBkMode(mode);
}

// A brush and the text background, remembered and put back.
struct SavedBrush {
    Brush brush;
    int bkMode = OPAQUE;
    Color bkColor = 0;

    explicit SavedBrush(const Canvas &c) : brush(c.brush()), bkMode(c.bkMode()), bkColor(c.bkColor()) {}
    void restore(Canvas &c) const
    {
        if (!(c.brush() == brush))
            c.setBrush(brush);
        if (c.bkColor() != bkColor)
            c.setBkColor(bkColor);
        if (c.bkMode() != bkMode)
            c.setBkMode(bkMode);
    }
};

inline void setTextColor(Canvas &c, Color color)
{
    if (c.textColor() != color)
        c.setTextColor(color);
}

} // namespace mapengine::detail

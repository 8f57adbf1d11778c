/*
 * Draws each overlay item on the canvas in list order, between a saved and a restored canvas
 * state, so the pen, brush and raster mode set for one item never reach the caller. Marks are
 * inverted with a solid pattern, outlines go through drawOutline, and inverted lines get a width
 * of at least one pixel.
 */
#include "reportdesigner/core/SurfaceOverlay.h"

#include <algorithm>

namespace reportdesigner {

namespace {

void drawOutline(gdi::Canvas &c, const OverlayItem &item)
{
    c.setRop2(gdi::R2_XORPEN);
    c.setPen(gdi::Pen{gdi::PS_SOLID, 1, item.color});
    c.setBrush(gdi::Brush{gdi::BS_NULL, 0, gdi::HS_HORIZONTAL});
    const gdi::Rect &r = item.rect;
    // A rectangle one pixel wide or high would be drawn over itself, which
    // exclusive-or would wipe out: it is a line.
    if (r.right - r.left <= 1) {
        c.moveTo(r.left, r.top);
        c.lineTo(r.left, r.bottom);
    } else if (r.bottom - r.top <= 1) {
        c.moveTo(r.left, r.top);
        c.lineTo(r.right, r.top);
    } else {
        c.rectangle(r);
    }
}

} // namespace

void DrawOverlay(gdi::Canvas &canvas, const Overlay &overlay)
{
    if (overlay.empty())
        return;
    const int level = canvas.saveDC();
    for (const OverlayItem &item : overlay) {
        switch (item.kind) {
        case OverlayItem::Mark:
            canvas.setBrush(gdi::Brush{gdi::BS_SOLID, item.color, gdi::HS_HORIZONTAL});
            // The square runs from two below `from` to two above it, so for `from` (10, 10) it
            // covers columns and rows 8 to 12.
            canvas.patBlt(item.from.x() - 2, item.from.y() - 2, 5, 5, gdi::PATINVERT);
            break;
        case OverlayItem::Outline:
            drawOutline(canvas, item);
            break;
        case OverlayItem::InvertedLine:
            canvas.setRop2(gdi::R2_NOT);
            canvas.setPen(gdi::Pen{gdi::PS_SOLID, std::max(1, item.width), 0});
            canvas.moveTo(item.from.x(), item.from.y());
            canvas.lineTo(item.to.x(), item.to.y());
            break;
        }
    }
    canvas.restoreDC(level);
}

} // namespace reportdesigner

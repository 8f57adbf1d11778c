#pragma once
// What the design surface shows over the page: selection marks, outlines of
// dragged objects, the rubber band, the insertion outline, the split line and
// the line preview. The controller gives them as data; the surface draws them
// on a canvas of the graphics layer over its back buffer with the pen modes
// the marks are made with (exclusive-or, inverting), so that drawing the
// same overlay twice gives the picture back as it was.

#include "platform/gdi/Canvas.h"
#include "platform/gdi/GdiTypes.h"

#include <QPoint>

#include <vector>

namespace reportdesigner {

namespace gdi = platform::gdi;

struct OverlayItem {
    enum Kind {
        // A 5 x 5 square centred on `from`, exclusive-or with `color`.
        Mark,
        // The rectangle `rect` (right and bottom are the far edges; a
        // rectangle one unit wide or high is drawn as a line), exclusive-or
        // with `color`, one-pixel solid pen, no fill.
        Outline,
        // A line from `from` to `to`, inverting the pixels, `width` pixels wide.
        InvertedLine,
    };
    Kind kind = Mark;
    QPoint from;
    QPoint to;
    gdi::Rect rect;
    gdi::Color color = 0;
    int width = 1;
    bool operator==(const OverlayItem &) const = default;
};

using Overlay = std::vector<OverlayItem>;

inline constexpr gdi::Color kMarkColor = gdi::rgb(255, 255, 255);
// The mark of the object that carries the group-resize grip (0x808000).
inline constexpr gdi::Color kCornerMarkColor = 0x808000;
inline constexpr gdi::Color kOutlineColor = 0xC0C0C0;

// Draws the overlay with its pen modes; the canvas's state is restored after.
void DrawOverlay(gdi::Canvas &canvas, const Overlay &overlay);

} // namespace reportdesigner

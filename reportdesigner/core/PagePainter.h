#pragma once
// Paints a template page as the design surface shows it, on any canvas of the
// graphics layer (the surface's back buffer): the objects from the last to
// the first, each clipped so that an object higher in the list is never
// painted over, the markers of objects with a script or a highlight, the
// background with the grid, the margins and the column outlines.

#include "reportdesigner/core/DesignController.h"

#include <QRegion>

namespace reportdesigner {

// Repaints the page within `region` (empty: the whole surface of `surface`
// size); objects above the index `limit` are left as they are.
void PaintPage(gdi::Canvas &canvas, TfrPage &page, const SurfaceOptions &options, const QSize &surface,
               int limit = 10000, const QRegion &region = QRegion());

} // namespace reportdesigner

#pragma once
// Drawing a window of a TIFF file's first page into a rectangle of a canvas
// in pixel units: only the window is decoded, at most as many rows as the
// rectangle is tall and as many columns as it is wide, and laid on the
// canvas as one stretched block copy (nearest neighbour, "colour on colour")
// with the raster operation of the image layer's index (blitSheet: a
// bi-level page keeps its lines, transparent parts leave the canvas as it
// was).

#include "raster/RasterPlacement.h"

#include <QSize>
#include <QString>

namespace platform::gdi {
class Canvas;
}

namespace raster {

// True when the picture was drawn. Nothing is drawn (false) for an empty
// destination or window; the reader's errors (TiffError) and a file that
// cannot be opened pass on, and so does a file that is no little-endian
// TIFF ("Неподдерживаемый формат изображения.", with what it is for a TIFF
// of the Motorola byte order or a BigTIFF), a first page without a
// size ("Ошибка структуры файла.") or one smaller than the window asks. A file that holds less of the window than its page says
// is drawn where it holds whole rows, the rest left as the canvas had it,
// then "Ошибка чтения файла." is raised ("Неподдерживаемый формат сжатия."
// for a page of a compression no decoder reads, of which nothing is drawn).
// `pictureSize`, when given, takes the first page's size in pixels once the
// file's directory is read (also when the drawing then fails).
bool DrawTiffRegion(const QString &fileName, platform::gdi::Canvas &canvas, const Edges &source,
                    const Edges &destination, int rasterIndex, double gamma, QSize *pictureSize = nullptr);

} // namespace raster

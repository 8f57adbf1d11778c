#pragma once
// Reduced levels of sheets kept between views, as the overviews of a GIS:
// level k of a page holds the page reduced 2^k times on each axis, each
// pixel the mean of its block of 2^k × 2^k pixels (AverageScaling.h), in
// tiles of 256 × 256 pixels made when a view first needs them. A view
// reduced 2 times or more is then made from the largest level not coarser
// than it, each shown pixel the mean of the level's pixels under its block
// weighed by how many of the page's pixels each brings in: a pan or a zoom
// costs about what the screen shows, not what the sheet holds under it.
//
// The tiles of all sheets together keep at most ReducedLevelsBudget bytes;
// the ones used longest ago go first. A sheet is known by its reader, its
// file (with the file's size and time, so a changed file is read anew) and
// its page.

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

#include <cstdint>
#include <functional>

namespace platform::imaging {

// What the levels of all sheets keep at most: 256 MiB (a 124-megapixel
// colour scan's first level is 124 MB).
inline constexpr std::int64_t ReducedLevelsBudget = std::int64_t(256) << 20;
// The side of a level's tiles.
inline constexpr int ReducedLevelTile = 256;

struct LevelSheet {
    QString reader;   // which reader's pixels (the readers may differ in a kind)
    QString fileName;
    int page = 0;
    QSize size;       // of the page, in pixels
};

// The pixels of `window` (of the page) reduced to `size`, each the mean of
// its block (AverageReducer's blocks), as straight colours with alpha
// (ARGB32) or opaque (RGB32); `mask` true when the transparency is a
// mask's or a nodata value's (a reduced pixel opaque where more than half
// of its block is), not an alpha sample's. False when they cannot be read.
using LevelRead = std::function<bool(const QRect &window, const QSize &size, QImage &pixels, bool &mask)>;

// `window` of the sheet reduced to `size`, from its levels (the tiles
// missing read through `read`): the part `needed` of it alone (all of it
// when empty; `out` is as large as the part). False, with `out` untouched, when
// the levels do not serve the view (reduced less than 2 times on an axis,
// a window outside the page, more tiles than the budget keeps, a read that
// failed): the caller then reads the window itself.
bool reduceByLevels(const LevelSheet &sheet, const QRect &window, const QSize &size, const QRect &needed,
                    const LevelRead &read, QImage &out);

// What the levels keep now, in bytes; forgetting them all (a benchmark's
// first view, tests).
std::int64_t reducedLevelsBytes();
void forgetReducedLevels();

} // namespace platform::imaging

// Reduced levels of sheets kept between views.

#include "platform/imaging/ReducedLevels.h"

#include "platform/imaging/BitonalScaling.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <list>
#include <map>
#include <mutex>
#include <tuple>
#include <vector>

namespace platform::imaging {

namespace {

constexpr int T = ReducedLevelTile;

struct TileKey {
    QString sheet;
    int level = 0, row = 0, column = 0;
    bool operator<(const TileKey &o) const
    {
        return std::tie(sheet, level, row, column) < std::tie(o.sheet, o.level, o.row, o.column);
    }
};

struct Tile {
    QImage pixels;
    std::list<TileKey>::iterator used;
};

// One for the process: views of a sheet in the window, the exports and the
// print preview share its levels. A redraw may run beside another in a
// thread of its own.
struct Kept {
    std::mutex mutex;
    std::map<TileKey, Tile> tiles;
    std::list<TileKey> order; // the one used last first
    std::int64_t bytes = 0;
    std::map<QString, bool> masks; // of each sheet: its transparency a mask's
};

Kept &kept()
{
    static Kept k;
    return k;
}

std::int64_t bytesOf(const QImage &image)
{
    return image.sizeInBytes();
}

// Drops the tiles used longest ago until the budget holds.
void evict(Kept &k)
{
    while (k.bytes > ReducedLevelsBudget && !k.order.empty()) {
        const auto found = k.tiles.find(k.order.back());
        k.order.pop_back();
        if (found != k.tiles.end()) {
            k.bytes -= bytesOf(found->second.pixels);
            k.tiles.erase(found);
        }
    }
}

// The sheet as the levels know it: a file changed since is another sheet.
QString sheetId(const LevelSheet &sheet)
{
    const QFileInfo info(sheet.fileName);
    return sheet.reader + u'\n' + info.absoluteFilePath() + u'\n' + QString::number(info.size()) + u'\n' +
           QString::number(info.lastModified().toMSecsSinceEpoch()) + u'\n' + QString::number(sheet.page) + u'\n' +
           QString::number(sheet.size.width()) + u'x' + QString::number(sheet.size.height());
}

// One of the level's pixels (index `i`, counted from the level's column or
// row 0) under a block of the view: the page's pixels it brings in.
struct Share {
    std::int64_t index;
    std::int64_t weight;
};

// For each block [edges[n], edges[n + 1]) of the page's pixels, the level's
// pixels (of side `s`, the page `extent` long) under it, counted from
// `first`; `starts` where each block's shares begin.
void sharesOf(const std::vector<std::int64_t> &edges, std::int64_t s, std::int64_t extent, std::int64_t first,
              std::vector<Share> &shares, std::vector<std::size_t> &starts)
{
    shares.clear();
    starts.assign(edges.size(), 0);
    for (std::size_t n = 0; n + 1 < edges.size(); ++n) {
        starts[n] = shares.size();
        const std::int64_t a = edges[n], b = edges[n + 1];
        for (std::int64_t c = a / s; c * s < b; ++c) {
            const std::int64_t lo = std::max(a, c * s), hi = std::min({b, (c + 1) * s, extent});
            if (hi > lo)
                shares.push_back({c - first, hi - lo});
        }
    }
    starts.back() = shares.size();
}

// The level pixels [c0, c1) x [r0, r1) of level side `s` of a page W x H,
// each the mean of its own block of the page. The reader spreads a window's
// pixels evenly over the size asked, so the page's last column and row of
// blocks, cut short by its edge, are read as windows of their own: read
// with the others, they would shift the blocks of the whole window, and a
// tile would then hold other pixels as the run of tiles it was read with
// (a view then depended on the views drawn before it).
bool readLevel(const LevelRead &read, std::int64_t s, std::int64_t W, std::int64_t H, std::int64_t c0,
               std::int64_t r0, std::int64_t c1, std::int64_t r1, QImage &pixels, bool &mask)
{
    // Where the cut blocks begin: past the last whole block.
    const std::int64_t cc = c1 * s > W ? c1 - 1 : c1, rc = r1 * s > H ? r1 - 1 : r1;
    const QSize size(int(c1 - c0), int(r1 - r0));
    auto ours = [](QImage &image) {
        if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32)
            image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    };
    // Whole blocks only (most runs): read as they are.
    if (cc == c1 && rc == r1) {
        if (!read(QRect(int(c0 * s), int(r0 * s), int((c1 - c0) * s), int((r1 - r0) * s)), size, pixels, mask) ||
            pixels.size() != size)
            return false;
        ours(pixels);
        return true;
    }
    pixels = QImage(size, QImage::Format_RGB32);
    if (pixels.isNull())
        return false;
    const std::int64_t cols[] = {c0, cc, c1}, rows[] = {r0, rc, r1};
    bool transparent = false;
    std::vector<std::pair<QPoint, QImage>> pieces;
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) {
            const std::int64_t a0 = cols[j], a1 = cols[j + 1], b0 = rows[i], b1 = rows[i + 1];
            if (a1 <= a0 || b1 <= b0)
                continue;
            const QRect source(int(a0 * s), int(b0 * s), int(std::min(a1 * s, W) - a0 * s),
                               int(std::min(b1 * s, H) - b0 * s));
            QImage piece;
            bool pieceMask = false;
            if (!read(source, QSize(int(a1 - a0), int(b1 - b0)), piece, pieceMask) ||
                piece.size() != QSize(int(a1 - a0), int(b1 - b0)))
                return false;
            mask = pieceMask;
            transparent = transparent || piece.hasAlphaChannel();
            pieces.emplace_back(QPoint(int(a0 - c0), int(b0 - r0)), piece);
        }
    if (transparent)
        pixels = QImage(pixels.size(), QImage::Format_ARGB32);
    for (const auto &[at, piece] : pieces) {
        const QImage p = piece.convertToFormat(transparent ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        for (int y = 0; y < p.height(); ++y)
            std::copy_n(reinterpret_cast<const QRgb *>(p.constScanLine(y)), p.width(),
                        reinterpret_cast<QRgb *>(pixels.scanLine(at.y() + y)) + at.x());
    }
    return true;
}

} // namespace

bool reduceByLevels(const LevelSheet &sheet, const QRect &window, const QSize &size, const QRect &needed,
                    const LevelRead &read, QImage &out)
{
    const std::int64_t W = sheet.size.width(), H = sheet.size.height();
    if (size.isEmpty() || window.isEmpty() || W <= 0 || H <= 0 ||
        !QRect(0, 0, sheet.size.width(), sheet.size.height()).contains(window))
        return false;
    const double f = std::min(double(window.width()) / size.width(), double(window.height()) / size.height());
    if (!(f >= 2))
        return false;
    // The level: 2^k the largest power of two not above the reduction.
    int k = 1;
    while (k < 30 && double(std::int64_t(2) << k) <= f)
        ++k;
    const std::int64_t s = std::int64_t(1) << k;
    const std::int64_t levelW = (W + s - 1) / s, levelH = (H + s - 1) / s;

    const QRect whole(QPoint(0, 0), size);
    const QRect part = needed.isEmpty() ? whole : needed.intersected(whole);
    // The page's pixels each shown column and row stands for, as a block of
    // the direct reduction (AverageReducer) has them.
    std::vector<std::int64_t> xs(static_cast<std::size_t>(part.width()) + 1),
        ys(static_cast<std::size_t>(part.height()) + 1);
    for (std::size_t i = 0; i < xs.size(); ++i)
        xs[i] = window.left() + bitonalBlockStart(part.left() + std::int64_t(i), window.width(), size.width());
    for (std::size_t i = 0; i < ys.size(); ++i)
        ys[i] = window.top() + bitonalBlockStart(part.top() + std::int64_t(i), window.height(), size.height());
    if (part.isEmpty())
        return false;
    const std::int64_t lc0 = xs.front() / s, lc1 = std::min(levelW, (xs.back() + s - 1) / s);
    const std::int64_t lr0 = ys.front() / s, lr1 = std::min(levelH, (ys.back() + s - 1) / s);
    const std::int64_t tc0 = lc0 / T, tc1 = (lc1 - 1) / T, tr0 = lr0 / T, tr1 = (lr1 - 1) / T;
    const std::int64_t columns = tc1 - tc0 + 1, rows = tr1 - tr0 + 1;
    // A view that would want more tiles than half of what is kept is read
    // as it is.
    if (columns * rows * T * T * 4 > ReducedLevelsBudget / 2)
        return false;

    Kept &k0 = kept();
    std::lock_guard lock(k0.mutex);
    const QString id = sheetId(sheet);
    // The tiles of the view, held here while the kept ones may go.
    std::vector<QImage> grid(static_cast<std::size_t>(columns * rows));
    auto at = [&](std::int64_t tr, std::int64_t tc) -> QImage & {
        return grid[static_cast<std::size_t>((tr - tr0) * columns + (tc - tc0))];
    };
    std::vector<std::pair<TileKey, QImage>> made;
    for (std::int64_t tr = tr0; tr <= tr1; ++tr) {
        for (std::int64_t tc = tc0; tc <= tc1;) {
            const TileKey key{id, k, int(tr), int(tc)};
            if (const auto found = k0.tiles.find(key); found != k0.tiles.end()) {
                at(tr, tc) = found->second.pixels;
                k0.order.splice(k0.order.begin(), k0.order, found->second.used);
                ++tc;
                continue;
            }
            // A run of tiles not kept, read at once: the strips under it
            // are decoded once for all of them.
            std::int64_t end = tc + 1;
            while (end <= tc1 && !k0.tiles.count(TileKey{id, k, int(tr), int(end)}))
                ++end;
            const std::int64_t c0 = tc * T, c1 = std::min(end * T, levelW);
            const std::int64_t r0 = tr * T, r1 = std::min((tr + 1) * T, levelH);
            QImage pixels;
            bool mask = false;
            if (!readLevel(read, s, W, H, c0, r0, c1, r1, pixels, mask))
                return false;
            k0.masks[id] = mask;
            for (std::int64_t t = tc; t < end; ++t) {
                const int left = int(t * T - c0);
                QImage tile = pixels.copy(left, 0, int(std::min<std::int64_t>(T, c1 - t * T)), int(r1 - r0));
                if (tile.isNull())
                    return false;
                at(tr, t) = tile;
                made.emplace_back(TileKey{id, k, int(tr), int(t)}, tile);
            }
            tc = end;
        }
    }
    for (auto &[key, tile] : made) {
        k0.order.push_front(key);
        k0.bytes += bytesOf(tile);
        k0.tiles[key] = Tile{tile, k0.order.begin()};
    }
    evict(k0);
    const bool mask = k0.masks[id];

    bool transparent = false;
    for (const QImage &tile : grid)
        transparent = transparent || tile.format() == QImage::Format_ARGB32;
    QImage result(part.size(), transparent ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (result.isNull())
        return false;

    std::vector<Share> columnShares, rowShares;
    std::vector<std::size_t> columnStarts, rowStarts;
    sharesOf(xs, s, W, lc0, columnShares, columnStarts);
    sharesOf(ys, s, H, lr0, rowShares, rowStarts);
    // Of each level column of the view, a shown row's sums: the colours of
    // its pixels that show, their count, their opacity and all the pixels,
    // each pixel weighing the page's pixels it brings into the row's block.
    const std::size_t n = static_cast<std::size_t>(lc1 - lc0);
    std::vector<double> red(n), green(n), blue(n), shown(n), opacity(n), all(n);
    for (int y = 0; y < part.height(); ++y) {
        std::fill(red.begin(), red.end(), 0);
        std::fill(green.begin(), green.end(), 0);
        std::fill(blue.begin(), blue.end(), 0);
        std::fill(shown.begin(), shown.end(), 0);
        std::fill(opacity.begin(), opacity.end(), 0);
        std::fill(all.begin(), all.end(), 0);
        for (std::size_t r = rowStarts[std::size_t(y)]; r < rowStarts[std::size_t(y) + 1]; ++r) {
            const std::int64_t j = rowShares[r].index + lr0;
            const double wy = double(rowShares[r].weight);
            const std::int64_t tr = j / T;
            for (std::int64_t tc = tc0; tc <= tc1; ++tc) {
                const QImage &tile = at(tr, tc);
                const QRgb *line = reinterpret_cast<const QRgb *>(tile.constScanLine(int(j - tr * T)));
                const std::int64_t from = std::max(lc0, tc * T), to = std::min(lc1, tc * T + tile.width());
                for (std::int64_t c = from; c < to; ++c) {
                    const QRgb p = line[c - tc * T];
                    const std::size_t i = std::size_t(c - lc0);
                    const int a = qAlpha(p);
                    all[i] += wy;
                    if (a == 0)
                        continue;
                    opacity[i] += wy * a;
                    shown[i] += wy;
                    red[i] += wy * qRed(p);
                    green[i] += wy * qGreen(p);
                    blue[i] += wy * qBlue(p);
                }
            }
        }
        auto *line = reinterpret_cast<QRgb *>(result.scanLine(y));
        for (int x = 0; x < part.width(); ++x) {
            double r = 0, g = 0, b = 0, sh = 0, op = 0, al = 0;
            for (std::size_t c = columnStarts[std::size_t(x)]; c < columnStarts[std::size_t(x) + 1]; ++c) {
                const std::size_t i = std::size_t(columnShares[c].index);
                const double wx = double(columnShares[c].weight);
                r += wx * red[i];
                g += wx * green[i];
                b += wx * blue[i];
                sh += wx * shown[i];
                op += wx * opacity[i];
                al += wx * all[i];
            }
            auto mean = [&](double v) { return sh > 0 ? int(v / sh + 0.5) : 0; };
            const int alpha = al <= 0 ? 0 : mask ? (2 * op > 255 * al ? 255 : 0) : int(op / al + 0.5);
            line[x] = qRgba(mean(r), mean(g), mean(b), transparent ? alpha : 255);
        }
    }
    out = result;
    return true;
}

std::int64_t reducedLevelsBytes()
{
    Kept &k = kept();
    std::lock_guard lock(k.mutex);
    return k.bytes;
}

void forgetReducedLevels()
{
    Kept &k = kept();
    std::lock_guard lock(k.mutex);
    k.tiles.clear();
    k.order.clear();
    k.masks.clear();
    k.bytes = 0;
}

} // namespace platform::imaging

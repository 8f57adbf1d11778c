/*
 * Works out, one row at a time, which pixels a polygon drawn with a one-pixel pen and an
 * alternate-rule brush would blacken. rowRuns checks the row against the bitmap and hands it to
 * computeRow. computeRow gathers brush spans from where the edges cross the row's centre line and
 * pen spans from each edge, then sorts and merges them into runs. black(runs, x) searches those
 * runs, so a caller reading a whole row computes it once.
 */
#include "mapengine/PolygonMask.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace mapengine {

// Negative sizes are clamped to zero, giving a mask on which every read is false.
PolygonMask::PolygonMask(std::vector<QPoint> points, int width, int height)
    : points_(std::move(points)), width_(std::max(0, width)), height_(std::max(0, height))
{
}

bool PolygonMask::black(int x, int y) const
{
    Runs runs;
    // The whole row is computed for this single pixel, so reading many pixels of one row is
    // cheaper through rowRuns.
    return x >= 0 && x < width_ && rowRuns(y, runs) && black(runs, x);
}

bool PolygonMask::rowRuns(int y, Runs &out) const
{
    out.clear();
    if (y < 0 || y >= height_ || points_.empty())
        return false;
    computeRow(y, out);
    return true;
}

bool PolygonMask::black(const Runs &runs, int x)
{
    // Most rows of a map's polygons are one run.
    if (runs.size() == 1)
        return x >= runs.front().first && x <= runs.front().second;
    // Runs are sorted and apart, so only the last run starting at or before x can hold it; e.g.
    // runs (2,5),(9,12): x=10 lands on (9,12) and is black, while x=7 lands on (2,5) and is not.
    auto it = std::upper_bound(runs.begin(), runs.end(), x,
                               [](int v, const std::pair<int, int> &r) { return v < r.first; });
    return it != runs.begin() && x <= std::prev(it)->second;
}

void PolygonMask::computeRow(int y, Runs &merged) const
{
    // The member work spaces are reused on every row, so their memory is kept between calls.
    Runs &runs = unmerged_;
    runs.clear();
    auto add = [&](double first, double last) {
        const double lo = std::max(first, 0.0);
        // Spans are clipped to the bitmap's columns; a span lying wholly outside fails lo <= hi
        // and is dropped.
        const double hi = std::min(last, static_cast<double>(width_ - 1));
        if (lo <= hi)
            runs.emplace_back(static_cast<int>(lo), static_cast<int>(hi));
    };
    const size_t n = points_.size();

    // The brush: pixels whose centres lie inside, alternate rule.
    const double yc = y + 0.5;
    std::vector<double> &xs = xs_;
    xs.clear();
    for (size_t i = 0; i < n; ++i) {
        const QPoint &a = points_[i];
        const QPoint &b = points_[i + 1 < n ? i + 1 : 0];
        // yc is a half-integer and the points are integers, so no vertex lies on the line, and
        // horizontal edges never count as a crossing.
        if ((a.y() < yc) != (b.y() < yc))
            xs.push_back(a.x() + (yc - a.y()) * (b.x() - a.x()) / static_cast<double>(b.y() - a.y()));
    }
    std::sort(xs.begin(), xs.end());
    // A pixel is inside when its centre x+0.5 lies in [xs[k], xs[k+1]); e.g. crossings 2.3 and 7.8
    // give ceil(1.8)=2 to ceil(7.3)-1=7.
    for (size_t k = 0; k + 1 < xs.size(); k += 2)
        add(std::ceil(xs[k] - 0.5), std::ceil(xs[k + 1] - 0.5) - 1);

    // The pen: one pixel per step along the longer axis of each edge, the
    // nearest to the edge across it.
    for (size_t i = 0; i < n; ++i) {
        const QPoint &a = points_[i];
        const QPoint &b = points_[i + 1 < n ? i + 1 : 0];
        const double dx = b.x() - a.x();
        const double dy = b.y() - a.y();
        // (An edge puts pen pixels only on the rows it spans.)
        if (y < std::min(a.y(), b.y()) || y > std::max(a.y(), b.y()))
            continue;
        // A shallow edge blackens the x values whose rounded y on the edge is this row: t1 and t2
        // are the x offsets at y-0.5 and y+0.5, clipped to the edge's own x range.
        if (std::abs(dx) >= std::abs(dy)) {
            if (dy == 0) {
                if (a.y() == y)
                    add(std::min(a.x(), b.x()), std::max(a.x(), b.x()));
                continue;
            }
            // round(a.y + (x - a.x)·dy/dx) = y
            const double t1 = (y - 0.5 - a.y()) * dx / dy;
            const double t2 = (y + 0.5 - a.y()) * dx / dy;
            double lo = a.x() + std::min(t1, t2);
            double hi = a.x() + std::max(t1, t2);
            lo = std::max(std::ceil(lo), static_cast<double>(std::min(a.x(), b.x())));
            hi = std::min(std::floor(hi), static_cast<double>(std::max(a.x(), b.x())));
            if (lo <= hi)
                add(lo, hi);
        } else {
            // A steep edge takes the nearest pixel on each row; at an exact half, e.g. px=3.5,
            // both pixels 3 and 4 are added.
            const double px = a.x() + (y - a.y()) * dx / dy;
            const double r = std::floor(px + 0.5);
            if (r - px == 0.5)
                add(r - 1, r);
            else
                add(r, r);
        }
    }

    // Runs are sorted by first pixel, then overlapping or touching ones are joined; e.g. (2,5) and
    // (6,8) become (2,8).
    std::sort(runs.begin(), runs.end());
    merged.clear();
    for (const auto &r : runs) {
        if (!merged.empty() && r.first <= merged.back().second + 1)
            merged.back().second = std::max(merged.back().second, r.second);
        else
            merged.push_back(r);
    }
}

} // namespace mapengine

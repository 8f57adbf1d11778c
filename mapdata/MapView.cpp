// The view's arithmetic: scale and denominator, and the conversions between
// map and picture coordinates.

#include "mapdata/MapView.h"

#include "platform/Rounding.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

namespace {

// How far from the picture's middle a picture point may lie (0.01 mm). The
// platform's coordinates are good for 27 bits; a picture is a few hundred
// thousand units across, so nothing visible is ever moved.
constexpr long double kFarthest = 134217728.0L;

// Round half to even of a value well inside the 32-bit range, exactly in
// extended precision (the library's rounding of long doubles is slow, and
// this runs for every vertex drawn).
int roundEven(long double v)
{
    const std::int64_t i = static_cast<std::int64_t>(v);   // towards zero
    const long double f = v - static_cast<long double>(i);  // exact
    if (f > 0.5L || (f == 0.5L && (i & 1)))
        return static_cast<int>(i + 1);
    if (f < -0.5L || (f == -0.5L && (i & 1)))
        return static_cast<int>(i - 1);
    return static_cast<int>(i);
}

// A point whose map coordinates are doubles and whose picture coordinates
// lie well inside the 32-bit range is worked out in doubles: their error
// there stays below 2e-7 of a unit, so a result farther than 1e-6 from a half
// rounds as the extended one does. Empty when the point needs the extended
// path (near a half, far away, not a number). Most vertices drawn take this
// path; the extended one costs several times as much.
std::optional<QPoint> roundedInDoubles(long double x, long double y, double centerX, double centerY, double scale,
                                       double halfWidth, double halfHeight)
{
    constexpr double kNear = 1e8, kHair = 1e-6;
    const double xd = static_cast<double>(x), yd = static_cast<double>(y);
    if (!(xd == x && yd == y))
        return std::nullopt;
    const double X = (xd - centerX) * scale + halfWidth;
    const double Y = (yd - centerY) * scale - halfHeight;
    if (!(std::fabs(X) < kNear && std::fabs(Y) < kNear))
        return std::nullopt;
    const auto ix = static_cast<std::int32_t>(X), iy = static_cast<std::int32_t>(Y); // towards zero
    const double fx = std::fabs(X - ix), fy = std::fabs(Y - iy);
    if (std::fabs(fx - 0.5) <= kHair || std::fabs(fy - 0.5) <= kHair)
        return std::nullopt;
    return QPoint(fx > 0.5 ? (X > 0 ? ix + 1 : ix - 1) : ix, fy > 0.5 ? (Y > 0 ? iy + 1 : iy - 1) : iy);
}

} // namespace

namespace mapdata {

double MapView::ScaleToDenominator(double scale)
{
    if (scale == 0 || scale < 2e-63 || !(scale == scale))
        return 0;
    return std::min(100000.0 / scale, 2147483647.0);
}

double MapView::DenominatorToScale(double denominator)
{
    if (denominator == 0 || !(denominator == denominator))
        return 0;
    const double s = 100000.0 / denominator;
    if (s < 0)
        return 0;
    return std::min(s, 2147483647.0);
}

double MapView::GroundScale(double denominator) const
{
    if (denominator == 0 || !(denominator == denominator))
        return 0;
    const double s = 100000.0 * (UnitMetres > 0 ? UnitMetres : 1) / denominator;
    if (s < 0)
        return 0;
    return std::min(s, 2147483647.0);
}

double MapView::FittingScale(double width, double height, double margin) const
{
    const double a = width != 0 && width == width ? PictureWidth / (std::fabs(width) * margin) : 0;
    const double b = height != 0 && height == height ? PictureHeight / (std::fabs(height) * margin) : 0;
    if (a != 0 && b != 0)
        return std::min(a, b);
    return a != 0 ? a : b;
}

QPoint MapView::MapToLogical(long double x, long double y) const
{
    if (const auto p = roundedInDoubles(x, y, CenterX, CenterY, Scale, PictureWidth / 2, PictureHeight / 2))
        return *p;
    const long double s = Scale;
    long double dx = (x - static_cast<long double>(CenterX)) * s;
    long double dy = (y - static_cast<long double>(CenterY)) * s;
    if (!(dx == dx))
        dx = 0;
    if (!(dy == dy))
        dy = 0;
    const long double far = std::max(std::fabs(dx), std::fabs(dy));
    if (far > kFarthest) {
        if (std::isinf(dx) || std::isinf(dy)) {
            dx = std::isinf(dx) ? std::copysign(kFarthest, dx) : 0;
            dy = std::isinf(dy) ? std::copysign(kFarthest, dy) : 0;
        } else {
            // Along the line from the middle, so a line from the view towards
            // the far point keeps its direction.
            const long double k = kFarthest / far;
            dx *= k;
            dy *= k;
        }
    }
    const long double X = std::clamp(dx + static_cast<long double>(PictureWidth) / 2, -2147483648.0L, 2147483647.0L);
    const long double Y = std::clamp(dy - static_cast<long double>(PictureHeight) / 2, -2147483648.0L, 2147483647.0L);
    return QPoint(roundEven(X), roundEven(Y));
}

void MapView::LogicalToMap(const QPointF &logical, TMapPoint &result) const
{
    const double s = Scale;
    if (s == 0)
        return;
    if (platform::roundHalfEven(s * 10000) == 0) {
        result = TMapPoint{CenterX, CenterY, 0};
        return;
    }
    result.X = (logical.x() - PictureWidth / 2) / s + CenterX;
    result.Y = (PictureHeight / 2 + logical.y()) / s + CenterY;
    result.Z = 0;
}

} // namespace mapdata

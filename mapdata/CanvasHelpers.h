#pragma once
// Small canvas helpers the map's text layout shares with its drawing code:
// rounding, MulDiv, and the mapping, alignment and font changes, made only
// when they change something, so that pictures do not fill with records.

#include "platform/Rounding.h"
#include "platform/gdi/Canvas.h"

#include <algorithm>
#include <cstdint>

namespace mapdata::canvas {

// Real to integer, halves to even, held inside the 32-bit range.
inline int nint(double v)
{
    return static_cast<int>(platform::roundHalfEven(std::clamp(v, -2147483648.0, 2147483647.0)));
}

// a × b / c rounded half away from zero; -1 when c is 0.
inline int mulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    const std::int64_t p = static_cast<std::int64_t>(a) * b;
    const bool negative = (p < 0) != (c < 0);
    const std::int64_t ap = p < 0 ? -p : p;
    const std::int64_t ac = c < 0 ? -static_cast<std::int64_t>(c) : c;
    const std::int64_t q = (ap + ac / 2) / ac;
    return static_cast<int>(negative ? -q : q);
}

inline void setMapMode(platform::gdi::Canvas &c, int mode)
{
    if (c.mapMode() != mode)
        c.setMapMode(mode);
}

inline void setTextAlign(platform::gdi::Canvas &c, unsigned align)
{
    if (c.textAlign() != align)
        c.setTextAlign(align);
}

inline void setFont(platform::gdi::Canvas &c, const platform::gdi::LogFont &font)
{
    if (!(c.font() == font))
        c.setFont(font);
}

// The height of a font of `points` points on the canvas (a character height
// in logical units of pixel mapping).
inline int fontHeightForPoints(const platform::gdi::Canvas &c, int points)
{
    return -mulDiv(points, c.logPixelsY(), 72);
}

} // namespace mapdata::canvas

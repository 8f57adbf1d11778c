#pragma once
// Real to integer conversions of the system: rounding sends halves to the even
// neighbour; truncation goes towards zero.

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace platform {

// Values beyond the 64-bit range saturate; NaN gives 0.
inline std::int64_t roundHalfEven(long double value)
{
    if (!(value == value))
        return 0;
    if (value >= 9.2233720368547758e18L)
        return INT64_MAX;
    if (value <= -9.2233720368547758e18L)
        return INT64_MIN;
    return static_cast<std::int64_t>(std::nearbyintl(value)); // default mode: nearest, ties to even
}

// The same for a double, without going through long double (drawing rounds
// every point): 2^63 is the first double past the range.
inline std::int64_t roundHalfEven(double value)
{
    // Below 2^51 adding 1.5 · 2^52 leaves no fraction, and the addition
    // rounds halves to even as nearbyint does, without a call (a picture
    // rounds millions of points).
    if (std::fabs(value) < 0x1p51) {
        constexpr double shift = 0x1.8p52;
        return static_cast<std::int64_t>((value + shift) - shift);
    }
    if (!(value == value))
        return 0;
    if (value >= 9.2233720368547758e18)
        return INT64_MAX;
    if (value <= -9.2233720368547758e18)
        return INT64_MIN;
    return static_cast<std::int64_t>(std::nearbyint(value));
}

// 32-bit result, as the integer fields of the records hold.
inline std::int32_t roundToInt(double value)
{
    return static_cast<std::int32_t>(roundHalfEven(value));
}

// 32-bit result, values beyond the 32-bit range saturating; NaN gives 0.
inline std::int32_t roundToIntSaturated(double value)
{
    return static_cast<std::int32_t>(roundHalfEven(std::clamp(value, -2147483648.0, 2147483647.0)));
}

inline std::int64_t truncToInt(long double value)
{
    return roundHalfEven(std::truncl(value));
}

} // namespace platform

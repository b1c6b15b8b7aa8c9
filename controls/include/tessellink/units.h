// Units: rounding, twips and pixels, the library's conversions of positions and
// sizes.

#pragma once

#include "tessellink/tessellink.h"

#include <cmath>

namespace tessellink {

// Whole number nearest to `value`, halves to the even neighbour (50.5 -> 50,
// 51.5 -> 52). Every conversion of a computed value to a whole number in the
// library goes through here.
inline int roundHalfEven(double value)
{
    const double whole = std::floor(value);
    const double rest = value - whole;
    if (rest > 0.5)
        return int(whole) + 1;
    if (rest < 0.5)
        return int(whole);
    return (std::fmod(whole, 2.0) == 0.0) ? int(whole) : int(whole) + 1;
}

// Twips: 1/1440 inch. Widget coordinates are device-independent pixels at
// 96 per inch (high-DPI scaling happens below them), so a pixel is always
// 15 twips, horizontally and vertically.
TESSELLINK_EXPORT double twipsPerPixelX();
TESSELLINK_EXPORT double twipsPerPixelY();

// Unrounded conversions.
inline double twipsToPixelsX(double twips)
{
    return twips / twipsPerPixelX();
}
inline double twipsToPixelsY(double twips)
{
    return twips / twipsPerPixelY();
}
inline double pixelsToTwipsX(double pixels)
{
    return pixels * twipsPerPixelX();
}
inline double pixelsToTwipsY(double pixels)
{
    return pixels * twipsPerPixelY();
}

} // namespace tessellink

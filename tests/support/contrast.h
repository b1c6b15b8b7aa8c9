// The contrast of two colours as readers see it, for tests of readable text.

#pragma once

#include <QRgb>

#include <algorithm>
#include <cmath>

namespace sw::test {

// The relative luminance of a colour, 0 (black) to 1 (white).
inline double luminance(QRgb c)
{
    const auto channel = [](int v) {
        const double x = v / 255.0;
        return x <= 0.03928 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}

// The contrast ratio of two colours, 1 (the same) to 21 (black on white);
// text reads at 4.5 and above.
inline double contrast(QRgb a, QRgb b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace sw::test

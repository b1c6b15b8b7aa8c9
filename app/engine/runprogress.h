// The percentage a run's step reports for its progress.

#pragma once

#include <QtGlobal>

#include <algorithm>

namespace runfiles {

// The integer part of n / total * scale + offset, kept within 0..100; a total
// of 0 counts as the end of the scale.
inline qint16 progress(double n, double total, double scale, double offset)
{
    const double value = total > 0 ? n / total * scale + offset : scale + offset;
    return qint16(std::clamp(int(value), 0, 100));
}

} // namespace runfiles

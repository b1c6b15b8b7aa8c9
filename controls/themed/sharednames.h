// Property names and the colour white that several controls share.

#pragma once

// Property names and the colour white that several controls share, written once.

#include "tessellink/colors.h"

namespace tessellink {

inline constexpr char kBackColor[] = "BackColor";
inline constexpr char kBorderColor[] = "BorderColor";
inline constexpr char kCaption[] = "Caption";
inline constexpr char kEnabled[] = "Enabled";
inline constexpr char kFont[] = "Font";
inline constexpr char kForeColor[] = "ForeColor";
inline constexpr char kMax[] = "Max";
inline constexpr char kMin[] = "Min";
inline constexpr char kStyle[] = "Style";
inline constexpr char kValue[] = "Value";

// White as a stored property colour and as a painted colour.
inline constexpr OleColor kWhite = 0x00FFFFFF;
inline constexpr RgbColor kWhiteRgb = rgb(255, 255, 255);

} // namespace tessellink

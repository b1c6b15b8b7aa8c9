// The pictures the scroll bars draw with: arrow buttons, tracks, thumbs,
// grippers.

#pragma once

// The pictures the scroll bars draw with (arrow buttons, tracks, thumb ends,
// thumb bodies, grippers), drawn in code once and kept for the library's
// life. A scheme without a picture for a role gives a null image, which
// draws nothing.

#include "tessellink/tessellink.h"

#include <QImage>

namespace tessellink::scrollart {

enum class Role {
    Track, // the track over the whole bar
    TrackMiddle, // the track between the arrows
    PressedTrack,
    StartArrow, // left / top
    EndArrow, // right / bottom
    StartCap, // leading end of the thumb
    EndCap,
    Body, // thumb body over the lines (schemes 4 and 5)
    Gripper, // scheme 3 only
};

// The picture of `role` for the bar (horizontal or vertical), scheme and
// drawing state 0..2; `enabled` false gives the disabled arrows of the
// schemes that have them.
TESSELLINK_EXPORT QImage picture(bool horizontal, int scheme, Role role, int state, bool enabled = true);

} // namespace tessellink::scrollart

// The radio stack's share of the 172R's panel art: the dark digit windows and their legends
// on the panel bitmap, the marker lamps of the audio selector and the captions of the
// autopilot head and the NAV/GPS selector.
#pragma once

#include <vector>

#include "foundation/Types.h"

namespace datagen {

// Draws the windows and legends into the panel bitmap's pixels (width by height, 8-bit).
void DrawRadioStackFace(std::vector<u8>& pixels, int width, int height);

}  // namespace datagen

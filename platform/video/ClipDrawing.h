// Drawing a clip's frames: its colours as a logical palette, and a decoded frame stretched
// into a device context through its own colour table.
#pragma once

#include "platform/base/WinTypes.h"
#include "platform/video/AviClip.h"

namespace plat::video {

Hpalette CreateClipPalette(const ClipPalette& colors);
void DrawClipFrame(Hdc dc, const AviClip& clip, const uint8_t* pixels, const Rect& to);

}  // namespace plat::video

// The chart view's pictures: the position dialog's toolbar strip of 19 button images and
// the cursors of its zoom and waypoint tools.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/resources/ResourceStore.h"

namespace rescomp {

constexpr int kMapToolImages = 19;
constexpr int kMapToolWidth = 16;
constexpr int kMapToolHeight = 15;

// Bitmaps: "maptools" (no arguments): 19 images of 16 by 15 side by side, 24 bits.
bool PaintMapToolbar(const std::vector<int64_t>& args, std::vector<uint8_t>* dib,
                     std::string* error);
// Cursors: "zoom_in", "zoom_out", "add_point", "delete_point"; false for another name.
bool PaintChartCursor(const std::string& painter, plat::StoreImage* out);

}  // namespace rescomp

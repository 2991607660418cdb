// The aircraft selection dialog's pictures of the 172R: the aircraft seen from the side
// over a sky, and its name picture.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rescomp {

constexpr int kAircraftPictureWidth = 466, kAircraftPictureHeight = 189;
constexpr int kAircraftNameWidth = 263, kAircraftNameHeight = 69;

// Bitmaps: "aircraft" with 0 for the picture, 1 for the name; 24 bits.
bool PaintAircraftPicture(const std::vector<int64_t>& args, std::vector<uint8_t>* dib,
                          std::string* error);

}  // namespace rescomp

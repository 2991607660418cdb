// The chart's outline files: state and country borders ("states.bin"), the coarse and the
// detailed coast ("rcoast.bin", "dcoast.bin") and, in North America, the lake and bay rings
// ("water.bin"). A count, then that many points of latitude and longitude (float32, degrees,
// longitude positive west); a point of latitude -1.0 exactly ends a line or a ring.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct OutlinePoint {
  float latitude;
  float longitude;
};
static_assert(sizeof(OutlinePoint) == 8);

using ChartOutline = std::vector<OutlinePoint>;

namespace outline {
constexpr const char* kStates = "states.bin";
constexpr const char* kCoarseCoast = "rcoast.bin";
constexpr const char* kWater = "water.bin";
constexpr const char* kDetailedCoast = "dcoast.bin";
constexpr float kSeparator = -1.0f;
}  // namespace outline

inline bool IsSeparator(const OutlinePoint& p) { return p.latitude == outline::kSeparator; }

// The points of a file image; false (and no points) when the count is negative or the image
// holds fewer points than it says.
bool ParseOutline(const uint8_t* data, size_t size, ChartOutline* out);
// From the region resource set; a missing or damaged file is an empty outline with a debug
// line.
ChartOutline LoadOutline(const char* name);
// The file image of an outline, as the generator writes it.
std::vector<uint8_t> OutlineImage(const ChartOutline& points);

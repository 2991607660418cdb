/*
 * Converts outline points to and from their little-endian file image. LoadOutline collects a whole
 * resource file in chunks and passes it to ParseOutline, which checks the stored count before
 * sizing the result. OutlineImage writes the same layout, so its output parses back to the same
 * points.
 */
#include "navigation/chart/ChartOutlines.h"

#include <cstring>

#include "app/resources/ResourceSet.h"
#include "platform/kernel/System.h"

namespace {

int32_t ReadInt32(const uint8_t* p) {
  // Building the value from single bytes makes it independent of the host's byte order and of
  // alignment.
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                              static_cast<uint32_t>(p[2]) << 16 |
                              static_cast<uint32_t>(p[3]) << 24);
}

float ReadFloat(const uint8_t* p) {
  const uint32_t bits = static_cast<uint32_t>(ReadInt32(p));
  float value = 0;
  // Copying the bits avoids reading an integer through a float pointer, which the language does
  // not allow.
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

void PutWord(std::vector<uint8_t>* out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out->push_back(static_cast<uint8_t>(v >> (8 * i)));
}

}  // namespace

bool ParseOutline(const uint8_t* data, size_t size, ChartOutline* out) {
  out->clear();
  if (!data || size < 4) return false;
  const int32_t count = ReadInt32(data);
  // Dividing the size instead of multiplying the count cannot overflow. An image of 20 bytes has
  // room for (20 - 4) / 8 = 2 points, so a count of 3 fails; surplus bytes are accepted.
  if (count < 0 || static_cast<size_t>(count) > (size - 4) / sizeof(OutlinePoint)) return false;
  out->resize(static_cast<size_t>(count));
  for (size_t i = 0; i < out->size(); ++i) {
    const uint8_t* p = data + 4 + i * sizeof(OutlinePoint);
    (*out)[i] = {ReadFloat(p), ReadFloat(p + 4)};
  }
  return true;
}

ChartOutline LoadOutline(const char* name) {
  ChartOutline points;
  if (!gRegionResources.OpenFile(name)) {
    gRegionResources.CloseFile();
    plat::DebugPrintf("Chart outline %s is missing; it stays empty\n", name);
    return points;
  }
  std::vector<uint8_t> image;
  uint8_t chunk[4096];
  for (;;) {
    const uint32_t got = gRegionResources.Read(chunk, 1, sizeof chunk);
    image.insert(image.end(), chunk, chunk + got);
    // A short read marks the end. A file of exactly 4096 bytes takes a second read that returns 0.
    if (got < sizeof chunk) break;
  }
  gRegionResources.CloseFile();
  if (!ParseOutline(image.data(), image.size(), &points))
    plat::DebugPrintf("Chart outline %s is damaged (%zu bytes); it stays empty\n", name,
                      image.size());
  return points;
}

std::vector<uint8_t> OutlineImage(const ChartOutline& points) {
  std::vector<uint8_t> out;
  out.reserve(4 + points.size() * sizeof(OutlinePoint));
  PutWord(&out, static_cast<uint32_t>(points.size()));
  for (const OutlinePoint& p : points) {
    uint32_t bits = 0;
    std::memcpy(&bits, &p.latitude, 4);
    PutWord(&out, bits);
    std::memcpy(&bits, &p.longitude, 4);
    PutWord(&out, bits);
  }
  return out;
}

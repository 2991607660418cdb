// Little-endian writing of the painters' images: words, tags and the header of a packed
// device-independent bitmap.
#pragma once

#include <cstdint>
#include <vector>

namespace rescomp {

inline void Put32(std::vector<uint8_t>* out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out->push_back(static_cast<uint8_t>(v >> (8 * i)));
}
inline void Put16(std::vector<uint8_t>* out, uint16_t v) {
  out->push_back(static_cast<uint8_t>(v));
  out->push_back(static_cast<uint8_t>(v >> 8));
}
inline void PutTag(std::vector<uint8_t>* out, const char* tag) {
  for (const char* p = tag; *p; ++p) out->push_back(static_cast<uint8_t>(*p));
}
// A bottom-up BITMAPINFOHEADER; the colour table and the rows follow.
inline void PutDibHeader(std::vector<uint8_t>* out, int width, int height, int bits,
                         uint32_t colours) {
  const int stride = ((width * bits + 31) / 32) * 4;
  Put32(out, 40);
  Put32(out, static_cast<uint32_t>(width));
  Put32(out, static_cast<uint32_t>(height));
  Put16(out, 1);
  Put16(out, static_cast<uint16_t>(bits));
  Put32(out, 0);
  Put32(out, static_cast<uint32_t>(stride * height));
  Put32(out, 2835);
  Put32(out, 2835);
  Put32(out, colours);
  Put32(out, 0);
}

}  // namespace rescomp

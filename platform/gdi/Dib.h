// Reading device-independent bitmap headers: every size and count is checked before the
// pixel memory behind a header is touched.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gdi/GdiObjects.h"

namespace plat::gdi {

struct DibLayout {
  int width = 0;
  int height = 0;  // always positive
  bool bottomUp = true;
  int bpp = 0;
  bool rgb565 = false;
  int stride = 0;
  std::vector<uint32_t> colors;      // 0x00RRGGBB
  std::vector<uint16_t> paletteIdx;  // DIB_PAL_COLORS: indices into the DC's palette
  size_t imageBytes = 0;             // stride * height
};

// False (with a debug line) for headers this GDI does not draw: compressed data, unknown
// depths, bit fields other than 5-5-5 and 5-6-5, sizes out of range.
bool ParseDibLayout(const BitmapInfo* info, uint32_t usage, DibLayout* layout);
// Same from a header and a colour table of known size (BMP data in memory).
bool ParseDibHeader(const BitmapInfoHeader& header, const uint8_t* colorTable,
                    size_t colorTableBytes, uint32_t usage, DibLayout* layout);
// A surface viewing rows of caller memory, its colour table resolved (through the DC's
// palette for DIB_PAL_COLORS).
bool AttachDibView(Surface& view, const DibLayout& layout, void* bits, int rows,
                   const DcObject* dc);
// Fills the colour table of a surface from a layout.
void ApplyColors(Surface& surface, const DibLayout& layout, const DcObject* dc);

}  // namespace plat::gdi

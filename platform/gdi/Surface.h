// Pixel memory in one of the DIB layouts, with its colour table for indexed formats. Every
// drawing operation of the GDI works on a Surface; the window system keeps one per
// top-level window and one for the desktop. Colours inside the GDI are 0x00RRGGBB (the
// 32-bit pixel layout); COLORREF values are converted at the API boundary.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/gdi/Gdi.h"

namespace plat {

class Surface {
 public:
  Surface() = default;
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;

  // Allocates zeroed memory of the given layout; bpp 1, 4, 8, 16, 24 or 32. For 16 bits,
  // rgb565 chooses 5-6-5 over 5-5-5. False for sizes that do not fit in memory sensibly.
  bool Allocate(int width, int height, int bpp, bool bottomUp = false, bool rgb565 = false);
  void Release();
  // Views pixel memory owned by someone else (the source bits of StretchDIBits).
  bool AttachExternal(uint8_t* bits, int width, int height, int bpp, int stride, bool bottomUp,
                      bool rgb565);

  bool IsValid() const { return bits_ != nullptr; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  int Bpp() const { return bpp_; }
  int Stride() const { return stride_; }
  bool BottomUp() const { return bottomUp_; }
  bool Is565() const { return rgb565_; }
  bool IsIndexed() const { return bpp_ <= 8; }
  uint8_t* Bits() { return bits_; }
  const uint8_t* Bits() const { return bits_; }
  size_t ByteSize() const { return static_cast<size_t>(stride_) * static_cast<size_t>(height_); }

  uint8_t* Row(int y) {
    return bits_ +
           static_cast<size_t>(bottomUp_ ? height_ - 1 - y : y) * static_cast<size_t>(stride_);
  }
  const uint8_t* Row(int y) const {
    return bits_ +
           static_cast<size_t>(bottomUp_ ? height_ - 1 - y : y) * static_cast<size_t>(stride_);
  }

  // Colour table of indexed surfaces (2, 16 or 256 entries), as 0x00RRGGBB.
  const std::vector<uint32_t>& Colors() const { return colors_; }
  void SetColors(uint32_t start, const uint32_t* rgb, uint32_t count);
  uint32_t ColorVersion() const { return colorVersion_; }

  // Raw pixel values (an index, packed 16-bit, or 0x00RRGGBB); no bounds check.
  uint32_t GetValue(int x, int y) const;
  void SetValue(int x, int y, uint32_t value);
  void FillSpan(int x0, int x1, int y, uint32_t value);

  // Conversions between pixel values of this surface and 0x00RRGGBB. For indexed surfaces
  // the colour maps to the nearest table entry (first on ties); a preferred index wins
  // when its entry equals the colour exactly.
  uint32_t ValueToRgb(uint32_t value) const;
  uint32_t RgbToValue(uint32_t rgb, int preferredIndex = -1) const;
  uint32_t ValueMask() const;

 private:
  int width_ = 0;
  int height_ = 0;
  int bpp_ = 0;
  int stride_ = 0;
  bool bottomUp_ = false;
  bool rgb565_ = false;
  uint8_t* bits_ = nullptr;
  std::vector<uint8_t> storage_;
  std::vector<uint32_t> colors_;
  uint32_t colorVersion_ = 0;
  mutable std::unordered_map<uint32_t, uint8_t> nearest_;
};

// 0x00RRGGBB <-> COLORREF.
constexpr uint32_t ColorRefToRgb(ColorRef c) {
  return ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}
constexpr ColorRef RgbToColorRef(uint32_t rgb) {
  return ((rgb >> 16) & 0xFFu) | (rgb & 0xFF00u) | ((rgb & 0xFFu) << 16);
}
// Index of the nearest colour in a table (squared distance, first on ties).
int NearestColorIndex(const uint32_t* table, int count, uint32_t rgb);

}  // namespace plat

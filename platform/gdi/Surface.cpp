/*
 * Stores pixels at depths from 1 to 32 bits and converts between raw pixel values and 0x00RRGGBB.
 * Allocate or AttachExternal has to succeed before pixels are read or written; both begin with
 * Release, so a failed call leaves the surface empty. Pixel access goes through Row, which hides
 * whether rows run top-down or bottom-up. At indexed depths the conversions read the colour table,
 * and the results of nearest-colour searches are cached until the table changes.
 */
#include "platform/gdi/Surface.h"

#include <cstring>

namespace plat {

namespace {
// Keeps the size arithmetic in range: 16384 pixels at 32 bits make 65536 bytes per row, so width *
// bpp fits an int.
constexpr int kMaxSide = 16384;

// Copies the top bits into the low ones so full intensity stays full: 31 gives 248 | 7 = 255,
// where a plain shift would stop at 248.
uint32_t Expand5(uint32_t v) { return (v << 3) | (v >> 2); }
uint32_t Expand6(uint32_t v) { return (v << 2) | (v >> 4); }
}  // namespace

// The top byte of the entries is ignored, and an empty table yields 0.
int NearestColorIndex(const uint32_t* table, int count, uint32_t rgb) {
  int best = 0;
  int64_t bestDistance = INT64_MAX;
  int r = static_cast<int>((rgb >> 16) & 0xFF), g = static_cast<int>((rgb >> 8) & 0xFF),
      b = static_cast<int>(rgb & 0xFF);
  for (int i = 0; i < count; ++i) {
    int dr = r - static_cast<int>((table[i] >> 16) & 0xFF);
    int dg = g - static_cast<int>((table[i] >> 8) & 0xFF);
    int db = b - static_cast<int>(table[i] & 0xFF);
    int64_t d = static_cast<int64_t>(dr) * dr + static_cast<int64_t>(dg) * dg +
                static_cast<int64_t>(db) * db;
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
      if (d == 0) break;
    }
  }
  return best;
}

bool Surface::Allocate(int width, int height, int bpp, bool bottomUp, bool rgb565) {
  Release();
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return false;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return false;
  width_ = width;
  height_ = height;
  bpp_ = bpp;
  bottomUp_ = bottomUp;
  rgb565_ = bpp == 16 && rgb565;
  // Rows are padded to a multiple of four bytes: 10 pixels at 24 bits are 240 bits, which rounds
  // up to 8 words or 32 bytes.
  stride_ = ((width * bpp + 31) / 32) * 4;
  storage_.assign(static_cast<size_t>(stride_) * static_cast<size_t>(height), 0);
  bits_ = storage_.data();
  if (bpp <= 8) {
    colors_.assign(static_cast<size_t>(1u << bpp), 0);
    // A 1-bit surface starts out black and white; at 4 and 8 bits the entries stay black until
    // SetColors.
    if (bpp == 1) colors_[1] = 0xFFFFFF;
  } else {
    colors_.clear();
  }
  ++colorVersion_;
  nearest_.clear();
  return true;
}

bool Surface::AttachExternal(uint8_t* bits, int width, int height, int bpp, int stride,
                             bool bottomUp, bool rgb565) {
  Release();
  if (!bits || width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return false;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return false;
  // Rows may be wider than the pixels need but not narrower; 10 pixels at 1 bit need 2 bytes. A
  // negative stride fails here too.
  if (stride < (width * bpp + 7) / 8) return false;
  width_ = width;
  height_ = height;
  bpp_ = bpp;
  stride_ = stride;
  bottomUp_ = bottomUp;
  rgb565_ = bpp == 16 && rgb565;
  // The memory is borrowed, so it must stay alive until Release, which merely forgets the pointer.
  bits_ = bits;
  if (bpp <= 8) {
    colors_.assign(static_cast<size_t>(1u << bpp), 0);
  } else {
    colors_.clear();
  }
  ++colorVersion_;
  nearest_.clear();
  return true;
}

void Surface::Release() {
  storage_.clear();
  storage_.shrink_to_fit();
  bits_ = nullptr;
  width_ = height_ = bpp_ = stride_ = 0;
  colors_.clear();
  nearest_.clear();
}

void Surface::SetColors(uint32_t start, const uint32_t* rgb, uint32_t count) {
  if (start >= colors_.size()) return;
  // Comparing against the remaining room avoids the overflow that start + count could have.
  if (count > colors_.size() - start) count = static_cast<uint32_t>(colors_.size() - start);
  // Stored without the top byte, so that RgbToValue can compare entries with a masked colour
  // directly.
  for (uint32_t i = 0; i < count; ++i) colors_[start + i] = rgb[i] & 0xFFFFFF;
  ++colorVersion_;
  nearest_.clear();
}

uint32_t Surface::GetValue(int x, int y) const {
  const uint8_t* row = Row(y);
  switch (bpp_) {
    case 1:
      // The leftmost pixel is the highest bit: x = 10 reads byte 1 and shifts by 5.
      return (row[x >> 3] >> (7 - (x & 7))) & 1u;
    case 4:
      return (x & 1) ? (row[x >> 1] & 0x0Fu) : (row[x >> 1] >> 4);
    case 8:
      return row[x];
    case 16: {
      uint16_t v;
      // Copied bytewise because rows of attached memory need not be aligned.
      std::memcpy(&v, row + x * 2, 2);
      return v;
    }
    case 24:
      return static_cast<uint32_t>(row[x * 3]) | (static_cast<uint32_t>(row[x * 3 + 1]) << 8) |
             (static_cast<uint32_t>(row[x * 3 + 2]) << 16);
    default: {
      uint32_t v;
      std::memcpy(&v, row + x * 4, 4);
      return v & 0xFFFFFFu;
    }
  }
}

void Surface::SetValue(int x, int y, uint32_t value) {
  uint8_t* row = Row(y);
  switch (bpp_) {
    case 1: {
      uint8_t bit = static_cast<uint8_t>(0x80u >> (x & 7));
      if (value & 1u)
        row[x >> 3] |= bit;
      else
        row[x >> 3] &= static_cast<uint8_t>(~bit);
      break;
    }
    case 4:
      if (x & 1)
        row[x >> 1] = static_cast<uint8_t>((row[x >> 1] & 0xF0u) | (value & 0x0Fu));
      else
        row[x >> 1] = static_cast<uint8_t>((row[x >> 1] & 0x0Fu) | ((value & 0x0Fu) << 4));
      break;
    case 8:
      row[x] = static_cast<uint8_t>(value);
      break;
    case 16: {
      uint16_t v = static_cast<uint16_t>(value);
      std::memcpy(row + x * 2, &v, 2);
      break;
    }
    case 24:
      row[x * 3] = static_cast<uint8_t>(value);
      row[x * 3 + 1] = static_cast<uint8_t>(value >> 8);
      row[x * 3 + 2] = static_cast<uint8_t>(value >> 16);
      break;
    default: {
      uint32_t v = value & 0xFFFFFFu;
      std::memcpy(row + x * 4, &v, 4);
      break;
    }
  }
}

void Surface::FillSpan(int x0, int x1, int y, uint32_t value) {
  // Also keeps a negative length from turning into a huge size_t in memset.
  if (x0 >= x1) return;
  uint8_t* row = Row(y);
  if (bpp_ == 8) {
    std::memset(row + x0, static_cast<int>(value & 0xFF), static_cast<size_t>(x1 - x0));
    return;
  }
  if (bpp_ == 32) {
    uint32_t v = value & 0xFFFFFFu;
    uint32_t* p = reinterpret_cast<uint32_t*>(row) + x0;
    for (int x = x0; x < x1; ++x) *p++ = v;
    return;
  }
  for (int x = x0; x < x1; ++x) SetValue(x, y, value);
}

uint32_t Surface::ValueMask() const {
  switch (bpp_) {
    case 1:
      return 1u;
    case 4:
      return 0xFu;
    case 8:
      return 0xFFu;
    case 16:
      return 0xFFFFu;
    default:
      return 0xFFFFFFu;
  }
}

uint32_t Surface::ValueToRgb(uint32_t value) const {
  switch (bpp_) {
    case 1:
    case 4:
    case 8:
      return value < colors_.size() ? colors_[value] : 0u;
    case 16:
      if (rgb565_) {
        return (Expand5((value >> 11) & 31) << 16) | (Expand6((value >> 5) & 63) << 8) |
               Expand5(value & 31);
      }
      return (Expand5((value >> 10) & 31) << 16) | (Expand5((value >> 5) & 31) << 8) |
             Expand5(value & 31);
    default:
      return value & 0xFFFFFFu;
  }
}

uint32_t Surface::RgbToValue(uint32_t rgb, int preferredIndex) const {
  rgb &= 0xFFFFFFu;
  switch (bpp_) {
    case 1:
    case 4:
    case 8: {
      // Tested before the cache, which is keyed by colour alone and could not tell duplicate table
      // entries apart.
      if (preferredIndex >= 0 && static_cast<size_t>(preferredIndex) < colors_.size() &&
          colors_[static_cast<size_t>(preferredIndex)] == rgb) {
        return static_cast<uint32_t>(preferredIndex);
      }
      auto found = nearest_.find(rgb);
      if (found != nearest_.end()) return found->second;
      uint8_t index = static_cast<uint8_t>(
          NearestColorIndex(colors_.data(), static_cast<int>(colors_.size()), rgb));
      // Bounds the memory of the cache; dropping it costs no more than repeated searches.
      if (nearest_.size() > 4096) nearest_.clear();
      nearest_.emplace(rgb, index);
      return index;
    }
    case 16: {
      uint32_t r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
      // The low bits are cut, not rounded: 0xFF8040 becomes 31, 32 and 8, packed as 0xFC08.
      if (rgb565_) return ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3);
      return ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
    }
    default:
      return rgb;
  }
}

}  // namespace plat

// Helpers of the rasteriser tests: small memory surfaces drawn through the software table,
// images written and compared as rows of characters, and palettes whose tables make every
// looked-up value say where it came from.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "graphics/GFXBitmap.h"
#include "graphics/GFXMemSurface.h"
#include "graphics/GFXPalette.h"
#include "graphics/raster/SoftDraw.h"
#include "graphics/raster/SpanList.h"

namespace rastertest {

// Pixel values as characters: 0 is '.', 1 to 9 the digits, 10 to 35 'a' to 'z', 36 to 61
// 'A' to 'Z', anything else '#'.
inline char PixelChar(u8 v) {
  if (v == 0) return '.';
  if (v < 10) return static_cast<char>('0' + v);
  if (v < 36) return static_cast<char>('a' + (v - 10));
  if (v < 62) return static_cast<char>('A' + (v - 36));
  return '#';
}

inline u8 CharPixel(char c) {
  if (c == '.') return 0;
  if (c >= '0' && c <= '9') return static_cast<u8>(c - '0');
  if (c >= 'a' && c <= 'z') return static_cast<u8>(10 + c - 'a');
  if (c >= 'A' && c <= 'Z') return static_cast<u8>(36 + c - 'A');
  return 255;
}

// Installs the software table and the span list once for the whole test program.
inline void InstallSoftware() {
  static const bool installed = [] {
    GFXMemSurface::SetDrawTable(GetSoftwareDrawTable());
    GetSpanList()->Init(3000);
    return true;
  }();
  (void)installed;
}

// A locked memory surface of w by h pixels, cleared to 0.
class Canvas {
 public:
  Canvas(i32 w, i32 h, i32 depth = 8) {
    InstallSoftware();
    surface.reset(GFXMemSurface::Create(w, h, depth));
    surface->AddLock();
  }
  // An 8-bit surface over the middle of a larger bitmap whose border of `border` pixels on
  // every side holds kGuard: a draw that strays outside the surface lands there and shows.
  static constexpr u8 kGuard = 0xA5;
  struct Guarded {
    i32 border;
  };
  Canvas(i32 w, i32 h, Guarded guarded) : border_(guarded.border) {
    InstallSoftware();
    outer_ = GFXBitmap::Create(w + 2 * border_, h + 2 * border_, 8);
    std::fill(outer_->bits, outer_->bits + outer_->imageSize, kGuard);
    inner_ = GFXBitmap::CreateSubBitmap(outer_,
                                        RectI(border_, border_, border_ + w - 1, border_ + h - 1));
    surface.reset(GFXMemSurface::CreateFromBitmap(inner_));
    surface->AddLock();
  }
  ~Canvas() {
    if (surface) surface->ReleaseLock();
    surface.reset();
    if (inner_) GFXBitmap::Delete(inner_, true);
    if (outer_) GFXBitmap::Delete(outer_, true);
  }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;
  GFXMemSurface* operator->() { return surface.get(); }
  GFXMemSurface* get() { return surface.get(); }

  // Bytes of the guard border (row padding included) that no longer hold kGuard.
  i32 GuardsChanged() const {
    i32 n = 0;
    for (i32 y = 0; y < outer_->height; ++y) {
      for (i32 x = 0; x < outer_->stride; ++x) {
        const bool inside = y >= border_ && y < outer_->height - border_ && x >= border_ &&
                            x < border_ + surface->GetWidth();
        n += !inside && outer_->bits[y * outer_->stride + x] != kGuard;
      }
    }
    return n;
  }

  u8 At(i32 x, i32 y) const {
    return surface->GetBitmap()->bits[y * surface->GetBitmap()->stride + x];
  }
  void Set(i32 x, i32 y, u8 v) {
    surface->GetBitmap()->bits[y * surface->GetBitmap()->stride + x] = v;
  }
  u16 At16(i32 x, i32 y) const {
    const u8* p = surface->GetBitmap()->bits + y * surface->GetBitmap()->stride + 2 * x;
    return static_cast<u16>(p[0] | (p[1] << 8));
  }

  // The picture as rows of characters.
  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    for (i32 y = 0; y < surface->GetHeight(); ++y) {
      std::string row;
      for (i32 x = 0; x < surface->GetWidth(); ++x) row += PixelChar(At(x, y));
      rows.push_back(row);
    }
    return rows;
  }
  // Fills the surface from rows of characters.
  void Load(const std::vector<std::string>& rows) {
    for (size_t y = 0; y < rows.size(); ++y) {
      for (size_t x = 0; x < rows[y].size(); ++x)
        Set(static_cast<i32>(x), static_cast<i32>(y), CharPixel(rows[y][x]));
    }
  }
  // Every byte of the bitmap's rows, padding included, must lie in [begin, end) of a row
  // only inside the picture; this counts the pixels whose value is not `background`.
  i32 CountNot(u8 background) const {
    i32 n = 0;
    for (i32 y = 0; y < surface->GetHeight(); ++y) {
      for (i32 x = 0; x < surface->GetWidth(); ++x) n += At(x, y) != background;
    }
    return n;
  }
  std::unique_ptr<GFXMemSurface> surface;

 private:
  i32 border_ = 0;
  GFXBitmap* outer_ = nullptr;
  GFXBitmap* inner_ = nullptr;
};

inline std::string Joined(const std::vector<std::string>& rows) {
  std::string s;
  for (const auto& r : rows) s += r + "\n";
  return s;
}

#define EXPECT_IMAGE(canvas, ...) \
  EXPECT_EQ(::rastertest::Joined((canvas).Rows()), ::rastertest::Joined({__VA_ARGS__}))

// A bitmap from rows of characters (8-bit).
inline GFXBitmap* MakeBitmap(const std::vector<std::string>& rows, u32 flags = 0) {
  const i32 h = static_cast<i32>(rows.size());
  const i32 w = static_cast<i32>(rows[0].size());
  GFXBitmap* b = GFXBitmap::Create(w, h, 8);
  for (i32 y = 0; y < h; ++y) {
    for (i32 x = 0; x < w; ++x) b->bits[y * b->stride + x] = CharPixel(rows[y][x]);
  }
  b->flags = (b->flags & ~kBitmapModeMask) | flags;
  return b;
}

// A 256 x 256 tile whose texel (u, v) is value(u, v).
template <class F>
GFXBitmap* MakeTile(F&& value) {
  GFXBitmap* b = GFXBitmap::Create(256, 256, 8);
  for (i32 v = 0; v < 256; ++v) {
    for (i32 u = 0; u < 256; ++u) b->bits[v * 256 + u] = static_cast<u8>(value(u, v));
  }
  return b;
}

// A palette with 4 shade levels (shade shift 2) and 2 haze levels (haze shift 1). The table
// maps colour c at shade s and haze h to c + 10 s + 100 h (for c < 10), so every shaded
// pixel shows its level.
inline std::unique_ptr<GFXPalette> MakeShadePalette() {
  auto p = std::make_unique<GFXPalette>();
  std::vector<u8> table(1u << (2 + 1 + 8));
  for (u32 h = 0; h < 2; ++h) {
    for (u32 s = 0; s < 4; ++s) {
      for (u32 c = 0; c < 256; ++c)
        table[(h << 10) + (s << 8) + c] = static_cast<u8>(c + 10 * s + 100 * h);
    }
  }
  p->SetShadeTable(2, 1, table.data());
  return p;
}

// Adds translucency: base 1, 8 colours, 3 levels (one table): source c over destination d
// gives c + d (mod 256) for the translucent colours; other sources leave d.
inline void AddTranslucency(GFXPalette& p) {
  std::vector<u8> rows(8 * 256);
  for (u32 k = 0; k < 8; ++k) {
    for (u32 d = 0; d < 256; ++d) rows[k * 256 + d] = static_cast<u8>(1 + k + d);
  }
  p.SetTranslucencyTable(1, 8, 3, rows.data());
}

}  // namespace rastertest

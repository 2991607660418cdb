// A screen for the panel tests: an 8-bit 640 by 480 memory surface drawn by the software
// draw table and reached as the display surface, and image sets built in memory.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

#include "cockpit/PanelGauge.h"
#include "graphics/GFXBitmap.h"
#include "graphics/GFXFont.h"
#include "graphics/GFXMemSurface.h"
#include "graphics/raster/SoftDraw.h"
#include "graphics/raster/SpanList.h"

namespace paneltest {

constexpr u8 kBackground = 0xEE;

class PanelScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previousTable_ = GFXMemSurface::SetDrawTable(GetSoftwareDrawTable());
    if (!GetSpanList()->records) GetSpanList()->Init(3000);
    surface_.reset(GFXMemSurface::Create(640, 480, 8));
    gScreen = surface_.get();
    previousLookup_ = SetDisplaySurfaceLookup(
        [](i32 page) -> GFXSurface* { return page == 0 ? gScreen : nullptr; });
    surface_->Lock();
    Clear();
  }
  void TearDown() override {
    surface_->Unlock();
    SetDisplaySurfaceLookup(previousLookup_);
    GFXMemSurface::SetDrawTable(previousTable_);
    gScreen = nullptr;
  }
  void Clear() { std::memset(surface_->bitmap->bits, kBackground, surface_->bitmap->imageSize); }
  u8 Pixel(int x, int y) const { return *surface_->bitmap->GetAddress(x, y); }
  // Whether anything was drawn since the last clear.
  bool Drew() const {
    const u8* bits = surface_->bitmap->bits;
    for (u32 i = 0; i < surface_->bitmap->imageSize; ++i)
      if (bits[i] != kBackground) return true;
    return false;
  }

  static inline GFXSurface* gScreen = nullptr;
  std::unique_ptr<GFXMemSurface> surface_;
  const GFXDrawTable* previousTable_ = nullptr;
  DisplaySurfaceLookup previousLookup_ = nullptr;
};

// An image set whose glyph at each code is drawn by paint (width, height, hot-spot, pixels).
struct GlyphPlan {
  int code, width, height, hotX, hotY;
  bool transparent;
  std::function<u8(int x, int y)> pixel;
};

inline std::unique_ptr<GFXFont> MakeImages(const std::vector<GlyphPlan>& plans) {
  auto font = std::make_unique<GFXFont>();
  font->Allocate(static_cast<i32>(plans.size()), 12, true);
  for (size_t i = 0; i < plans.size(); ++i) {
    const GlyphPlan& p = plans[i];
    GFXBitmap* glyph = GFXBitmap::Create(p.width, p.height, 8);
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x) *glyph->GetAddress(x, y) = p.pixel(x, y);
    if (p.transparent) glyph->flags |= kBitmapTransparent;
    font->keys[i] = p.code;
    font->SetBitmap(static_cast<i32>(i), glyph);
    const i32 record[3] = {0, p.hotX, p.hotY};
    std::memcpy(font->userData + i * 12, record, sizeof record);
  }
  font->scale.Set(0x10000, 0x10000);
  return font;
}

// A needle set: every image a distinct, lopsided 7 by 9 picture with holes (index 0).
inline std::unique_ptr<GFXFont> MakeNeedles(int first = 1, int last = 91) {
  std::vector<GlyphPlan> plans;
  for (int k = first; k <= last; ++k)
    plans.push_back({k, 7, 9, 3, 6, true, [k](int x, int y) -> u8 {
                       return (x + 2 * y) % 3 == 0 ? 0 : static_cast<u8>(20 + (k + x * 7 + y) % 50);
                     }});
  return MakeImages(plans);
}

inline std::unique_ptr<GFXBitmap> MakeBitmap(int w, int h, std::function<u8(int, int)> pixel) {
  std::unique_ptr<GFXBitmap> b(GFXBitmap::Create(w, h, 8));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) *b->GetAddress(x, y) = pixel(x, y);
  return b;
}

}  // namespace paneltest

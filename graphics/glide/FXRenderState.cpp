// The render state of the Glide surface: every value is cached, and Glide hears of it only
// when it changes (the depth function and mask excepted).
#include <algorithm>
#include <cmath>
#include <cstring>

#include "graphics/GFXPalette.h"
#include "graphics/glide/FXSurface.h"
#include "platform/kernel/System.h"

f32 gGlideWScale = 1.0f;

namespace {

constexpr int kFrontBuffer = 0;
constexpr int kBackBuffer = 1;
constexpr int kAuxBuffer = 2;
constexpr int kFogFromTable = 2;
constexpr int kPaletteTable = 2;

// blend (rgb source, rgb destination, alpha source, alpha destination), alpha combine and
// colour combine (function, factor, local, other, invert), texture function.
struct CombineMode {
  int blend[4];
  int alpha[5];
  int colour[5];
  int texture;
};
#define OPAQUE_BLEND \
  { 4, 0, 4, 0 }
#define BLENDED \
  { 1, 5, 4, 4 }
// The row number is the mode. A last value of 0 leaves the texture out, as in modes 0 to 4, 14 and
// 15; the other modes sample it.
constexpr CombineMode kCombineModes[16] = {
    {OPAQUE_BLEND, {3, 8, 1, 2, 0}, {3, 8, 0, 0, 0}, 0},
    {OPAQUE_BLEND, {0, 0, 1, 0, 0}, {3, 8, 1, 2, 0}, 0},
    {BLENDED, {3, 8, 1, 0, 0}, {3, 8, 1, 2, 0}, 0},
    {OPAQUE_BLEND, {0, 0, 1, 0, 0}, {3, 1, 0, 2, 0}, 0},
    {BLENDED, {3, 8, 1, 0, 0}, {3, 1, 0, 2, 0}, 0},
    {OPAQUE_BLEND, {0, 0, 1, 0, 0}, {3, 1, 0, 1, 0}, 1},
    {BLENDED, {3, 8, 1, 0, 0}, {3, 1, 0, 1, 0}, 1},
    {BLENDED, {3, 3, 0, 1, 0}, {3, 8, 0, 0, 0}, 1},
    {BLENDED, {3, 8, 1, 1, 0}, {3, 8, 1, 2, 0}, 1},
    {BLENDED, {3, 8, 1, 1, 0}, {3, 8, 1, 1, 0}, 1},
    {BLENDED, {4, 1, 0, 1, 0}, {3, 8, 1, 2, 0}, 1},
    {BLENDED, {3, 1, 0, 1, 0}, {7, 1, 1, 1, 0}, 1},
    {BLENDED, {3, 1, 0, 1, 0}, {3, 8, 1, 2, 0}, 1},
    {BLENDED, {3, 8, 1, 0, 0}, {3, 8, 1, 0, 0}, 1},
    {OPAQUE_BLEND, {0, 0, 1, 0, 0}, {1, 0, 0, 2, 0}, 0},
    {BLENDED, {3, 8, 1, 0, 0}, {1, 0, 0, 2, 0}, 0},
};
#undef OPAQUE_BLEND
#undef BLENDED

}  // namespace

void FXSurface::SetCombineMode(i32 mode) {
  if (mode == combineMode) return;
  if (mode < 0 || mode > 15) {
    combineMode = 0;
    return;
  }
  combineMode = mode;
  const CombineMode& m = kCombineModes[mode];
  const GlideApi& g = gGlideApi;
  g.grAlphaBlendFunction(m.blend[0], m.blend[1], m.blend[2], m.blend[3]);
  g.grAlphaCombine(m.alpha[0], m.alpha[1], m.alpha[2], m.alpha[3], m.alpha[4]);
  g.grColorCombine(m.colour[0], m.colour[1], m.colour[2], m.colour[3], m.colour[4]);
  g.grTexCombineFunction(0, m.texture);
}

// Skipping an equal value works because the constructor sends the cached start value to Glide. The
// fog, chroma key and clamp setters depend on the same agreement, so a changed default must be
// changed in both places.
void FXSurface::SetConstantColor(u32 argb) {
  if (argb == constantColor) return;
  constantColor = argb;
  gGlideApi.grConstantColorValue(argb);
}

void FXSurface::SetChromakeyEnable(bool on) {
  if (on == chromakeyEnabled) return;
  chromakeyEnabled = on;
  gGlideApi.grChromakeyMode(on ? 1 : 0);
}

u32 FXSurface::SetChromakey(u32 colour) {
  const u32 previous = chromakeyValue;
  if (colour == chromakeyValue) return previous;
  chromakeyValue = colour;
  gGlideApi.grChromakeyValue(colour);
  // Start and end are both 0, so entry 0 alone of the texture palette is replaced. Texels of index
  // 0 then carry the key colour and drop out when the chroma key is on.
  gGlideApi.grTexDownloadTablePartial(0, kPaletteTable, &colour, 0, 0);
  return previous;
}

// The table goes out at every switch to on, because SetFogTable may have rebuilt it while fog was
// off and sends it only when fog is on. When switching off, the colour argument is ignored, so the
// cached colour still matches Glide's.
void FXSurface::SetFogState(bool enable, u32 colour) {
  const GlideApi& g = gGlideApi;
  if (enable != fogEnabled) {
    fogEnabled = enable;
    if (enable) {
      g.grFogMode(kFogFromTable);
      g.grFogTable(fogTable);
    } else {
      g.grFogMode(0);
    }
  }
  if (enable && colour != fogColor) {
    fogColor = colour;
    g.grFogColorValue(colour);
  }
}

void FXSurface::SetFog(bool on) {
  if (!on) {
    SetFogState(false, 0xFFFFFFFFu);
    return;
  }
  // Fog takes the palette's haze colour; without a palette there is none to take.
  if (!palette) {
    plat::OutputDebugString("Glide fog: the surface has no palette; fog stays as it is\n");
    return;
  }
  // The mask keeps the index inside the 256 entries. The colour is looked up now; a later
  // SetPalette does not refresh it.
  const GFXPaletteEntry& e = palette->entries[palette->GetHazeColor() & 0xFF];
  SetFogState(true, (u32{e.red} << 16) | (u32{e.green} << 8) | e.blue);
}

void FXSurface::SetFogTable(f32 density, f32 exponent, f32 range) {
  if (density == fogDensity && exponent == fogExponent && range == fogRange) return;
  fogDensity = density;
  fogExponent = exponent;
  fogRange = range;
  // A range of 27500 gives a scale of 0.5. The scale is global, so it also changes the vertices
  // built from it, not just this table.
  gGlideWScale = range / 55000.0f;
  const f32 d = density * gGlideWScale;
  for (int i = 0; i < 63; ++i) {
    const f64 w = gGlideApi.guFogTableIndexToW(i);
    // Fog grows as one minus an exponential of distance. Where w * d is 1 the entry is 161 for any
    // exponent; at 0.5 with exponent 2 it is 56. The cast drops the fraction, and a non-negative
    // density keeps the value within a byte.
    const f64 amount = 255.0 * (1.0 - std::exp(-std::pow(w * d, static_cast<f64>(exponent))));
    fogTable[i] = static_cast<u8>(amount);
  }
  // The last entry is full fog whatever the density, so the loop above stops at 62.
  fogTable[63] = 255;
  if (fogEnabled) {
    gGlideApi.grFogMode(kFogFromTable);
    gGlideApi.grFogTable(fogTable);
  }
}

void FXSurface::SetDepthBufferMode(i32 mode) {
  const GlideApi& g = gGlideApi;
  panelDepthMask = false;
  if (mode == 2 || mode == 4) {
    depthBufferMode = mode;
    g.grDepthBufferMode(mode);
    SetDepthBufferFunction(3);
    SetDepthMask(true);
    // Glide clears depth only while the depth mask is on, hence the SetDepthMask call first.
    // Clearing and swapping twice blanks both colour buffers, and 0xFFFF is the farthest depth, so
    // anything drawn next passes the less-or-equal test.
    for (int i = 0; i < 2; ++i) {
      g.grBufferClear(0, 0, 0xFFFF);
      g.grBufferSwap(1);
    }
    depthBias = 0;
    return;
  }
  depthBufferMode = 0;
  g.grDepthBufferMode(0);
}

// Unlike SetDepthBufferMode, this neither clears nor swaps and leaves function, mask and
// panelDepthMask alone, so it can be used in the middle of a frame. Modes other than 2 and 4 turn
// depth buffering off.
void FXSurface::SetDepthBufferModeOnly(i32 mode) {
  if (!IsGlideOpen()) return;
  depthBufferMode = (mode == 2 || mode == 4) ? mode : 0;
  gGlideApi.grDepthBufferMode(depthBufferMode);
}

i32 FXSurface::SetDepthBufferFunction(i32 function) {
  const i32 previous = depthFunction;
  // A value outside Glide's 0 to 7 becomes 3, less or equal.
  depthFunction = (function >= 0 && function <= 7) ? function : 3;
  gGlideApi.grDepthBufferFunction(depthFunction);
  return previous;
}

bool FXSurface::SetDepthMask(bool on) {
  const bool previous = depthMask;
  depthMask = on;
  gGlideApi.grDepthMask(on);
  return previous;
}

void FXSurface::ResetDepthBias() {
  depthBias = 0;
  gGlideApi.grDepthBiasLevel(0);
}

// Mode 4 compares the stored depth with the bias, just reset to 0, and function 5 is "not equal".
// With the panel mask on, drawing therefore skips the pixels that LfbBlit8To16 marked with depth
// 0. Without the mask, function 7 passes everywhere. There is one slot for the old function, so
// each override is paired with RestoreDepthFunction.
void FXSurface::OverrideDepthFunction() {
  if (depthBufferMode != 2) return;
  ResetDepthBias();
  if (panelDepthMask) {
    savedDepthFunction = SetDepthBufferFunction(5);
    SetDepthBufferModeOnly(4);
  } else {
    savedDepthFunction = SetDepthBufferFunction(7);
  }
}

// A saved value of -1 means no override is in force. panelDepthMask must still be as it was at the
// override, since it decides whether mode 4 goes back to 2.
void FXSurface::RestoreDepthFunction() {
  if (savedDepthFunction < 0) return;
  ResetDepthBias();
  SetDepthBufferFunction(savedDepthFunction);
  if (panelDepthMask) SetDepthBufferModeOnly(2);
  savedDepthFunction = -1;
}

void FXSurface::SelectLfbBuffer(bool auxiliary) {
  if (depthBufferMode == 0) return;
  lfbBuffer = auxiliary ? kAuxBuffer : kBackBuffer;
}

bool FXSurface::ReadRegion(i32 x, i32 y, i32 w, i32 h, i32 rowStride, void* destination) {
  // The unsigned casts below would turn a negative value into a huge one.
  if (x < 0 || y < 0 || w < 0 || h < 0 || rowStride < 0) return false;
  return gGlideApi.grLfbReadRegion(kBackBuffer, static_cast<u32>(x), static_cast<u32>(y),
                                   static_cast<u32>(w), static_cast<u32>(h),
                                   static_cast<u32>(rowStride), destination);
}

// The cursor the buffer swap drew into the front buffer is not part of the picture: its
// pixels come from what lay under it, else a frozen copy of the picture would keep a cursor
// where the mouse no longer is.
bool FXSurface::ReadFrontRegion(i32 x, i32 y, i32 w, i32 h, i32 rowStride, void* destination) {
  if (x < 0 || y < 0 || w < 0 || h < 0 || rowStride < 0) return false;
  if (!gGlideApi.grLfbReadRegion(kFrontBuffer, static_cast<u32>(x), static_cast<u32>(y),
                                 static_cast<u32>(w), static_cast<u32>(h),
                                 static_cast<u32>(rowStride), destination))
    return false;
  const CursorSaveRect& c = shownCursorRect;
  if (c.x < 0) return true;
  constexpr i32 side = 32;  // the row of the cursor's buffers
  // The right and bottom ends are exclusive here. If the cursor lies outside the requested region,
  // left reaches right or top reaches bottom and the loops do nothing.
  const i32 left = std::max(x, c.x), right = std::min(x + w, c.x + c.width);
  const i32 top = std::max(y, c.y), bottom = std::min(y + h, c.y + c.height);
  auto* out = static_cast<u8*>(destination);
  for (i32 row = top; row < bottom; ++row)
    for (i32 col = left; col < right; ++col)
      std::memcpy(out + static_cast<size_t>(row - y) * static_cast<size_t>(rowStride) +
                      static_cast<size_t>(col - x) * 2,
                  &shownCursorUnder[(row - c.y) * side + (col - c.x)], 2);
  return true;
}

bool FXSurface::ReadDepthRegion(i32 x, i32 y, i32 w, i32 h, i32 rowStride, void* destination) {
  if (x < 0 || y < 0 || w < 0 || h < 0 || rowStride < 0) return false;
  return gGlideApi.grLfbReadRegion(kAuxBuffer, static_cast<u32>(x), static_cast<u32>(y),
                                   static_cast<u32>(w), static_cast<u32>(h),
                                   static_cast<u32>(rowStride), destination);
}

void FXSurface::WriteRegion(i32 x, i32 y, i32 w, i32 h, i32 rowStride, const void* source) {
  if (x < 0 || y < 0 || w < 0 || h < 0) return;
  const GlideApi& g = gGlideApi;
  // Dithering is off during the write so that the pixels arrive as given, then returns to the 4 by
  // 4 pattern.
  g.grDitherMode(0);
  g.grLfbWriteRegion(kBackBuffer, static_cast<u32>(x), static_cast<u32>(y), 0, static_cast<u32>(w),
                     static_cast<u32>(h), rowStride, source);
  g.grDitherMode(2);
}

void FXSurface::SetHints(u32 mask) {
  if (mask == hints) return;
  hints = mask;
  gGlideApi.grHints(0, mask);
}

void FXSurface::SetTextureClamp(bool clamp) {
  if (clamp == textureClamp) return;
  textureClamp = clamp;
  if (clamp) {
    gGlideApi.grTexClampMode(0, 1, 1);
  } else {
    gGlideApi.grTexClampMode(0, 0, 0);
  }
}

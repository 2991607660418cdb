// The triangle engine of the Glide-shaped board, offered to the other 3D device (the
// Direct3D-shaped one) so that both draw with the same coverage, interpolation, texturing,
// depth and fog, into any 5-6-5 surface. Vertices are in the board's layout: screen x and
// y, colour channels 0..255, alpha as the fog amount (0 none, 255 all fog colour), ooz as
// a 16-bit depth, oow as 1/w, and tmu[0] with s/w, t/w in texels and 1/w.
#pragma once

#include <cstdint>

#include "platform/display/GlideDevice.h"

namespace plat::triangles {

enum TexelFormat : int32_t { kTexels565 = 0, kTexels1555 = 1, kTexels4444 = 2 };

// 16-bit texels, wrapped at the texture's size; a keyed texel is never drawn.
struct EngineTexture {
  const uint16_t* texels = nullptr;
  int width = 0, height = 0, pitch = 0;  // pitch in texels
  int32_t format = kTexels1555;
  bool keyed = false;
  uint16_t key = 0;
};

// A 5-6-5 colour surface and its 16-bit depth buffer; strides in pixels, the clip
// rectangle right and bottom exclusive.
struct EngineTarget {
  uint16_t* colour = nullptr;
  int colourStride = 0;
  uint16_t* depth = nullptr;
  int depthStride = 0;
  int width = 0, height = 0;
  int clipLeft = 0, clipTop = 0, clipRight = 0, clipBottom = 0;
};

struct EngineState {
  const EngineTexture* texture = nullptr;  // modulated by the iterated colour
  bool depthTest = false;
  bool depthWrite = false;
  int depthFunction = 3;  // the board's numbering: 1 less, 3 less or equal, 7 always
  bool fog = false;       // by the iterated alpha
  uint32_t fogColour = 0;
};

void DrawTriangle(const EngineTarget& target, const EngineState& state, const glide::GlideVertex& a,
                  const glide::GlideVertex& b, const glide::GlideVertex& c);

}  // namespace plat::triangles

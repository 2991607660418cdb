/*
 * Builds the bitmaps and per-texel maps of one cloud layer and answers height, fog and alpha
 * questions from them. Build loads bitmaps by coverage and hands them to Adopt or AdoptHardware,
 * which drop the old ones, refuse wrong sizes and fill the density map behind the column heights.
 * Texel lookups wrap, so one tile repeats across the world. Render items pass through TestPosition
 * or TestLocalPosition into two lists, above the top or within the band, and wait there until
 * DrawAboveList or DrawInsideList renders and clears them.
 */
#include "world/weather/CloudLayer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <new>

#include "app/resources/ResourceSet.h"
#include "engine3d/RKPart.h"
#include "graphics/GFXBitmap.h"
#include "platform/kernel/System.h"

namespace {
// The grey of each coverage 0..8: the thick layers are darker.
constexpr int kCoverageGrey[9] = {255, 240, 240, 240, 237, 160, 237, 180, 180};
// The random part of a full software column: densities start at 191 to 255, so even the strongest
// erosion, 191 x 0.3 = 57, leaves a cloud texel above 0.
constexpr int kDensityRange = 64;
constexpr u32 kBitmapLoaded = 1;
// A Glide texel this opaque or more puts the eye in cloud; the overlay fades in within this
// height of the band.
constexpr int kOpaqueAlpha = 180;
constexpr float kOverlayReach = 500.0f;

int Grey(int coverage) { return kCoverageGrey[std::clamp(coverage, 0, 8)]; }
u32 Pack(int g) { return static_cast<u32>(g) * 0x10000u + static_cast<u32>(g) * 0x100u + g; }

// Works because kSide is a power of two, and brings negatives round as well: -1 gives 255, 256
// gives 0.
int Wrap(int i) { return i & (CloudLayer::kSide - 1); }
int Index(int u, int v) { return Wrap(u) + CloudLayer::kSide * Wrap(v); }

// Whether any of the four texels at this distance along the axes is empty.
bool EmptyAt(const u8* mask, int u, int v, int step) {
  return !mask[Index(u - step, v)] || !mask[Index(u + step, v)] || !mask[Index(u, v - step)] ||
         !mask[Index(u, v + step)];
}

// A side is exposed where the neighbour has no cloud or a lower column.
u8 Exposed(const u8* mask, const u8* density, int u, int v, int nu, int nv, u8 bit) {
  const int n = Index(nu, nv);
  return !mask[n] || density[Index(u, v)] > density[n] ? bit : 0;
}

GFXBitmap* LoadCloudBitmap(const char* format, int coverage) {
  char name[32];
  std::snprintf(name, sizeof name, format, coverage);
  GFXBitmap* bitmap = gCommonResources.LoadBitmap(name, 0);
  if (bitmap) bitmap->flags |= kBitmapLoaded;
  return bitmap;
}

bool IsCloudMap(const GFXBitmap* bitmap) {
  return bitmap && bitmap->GetWidth() == CloudLayer::kSide &&
         bitmap->GetHeight() == CloudLayer::kSide && bitmap->GetBitDepth() == 8 && bitmap->bits;
}
}  // namespace

// The initialisers run in the order the members are declared, so base must stay before top and top
// before heightStep. 1289.0625 feet become 1000 units. Density ends at 255, so the tallest column
// stops one heightStep short of top.
CloudLayer::CloudLayer(float baseFeet, float topFeet, int coverage, float cellSize)
    : base(baseFeet / kFeetPerUnit),
      top(base + (topFeet - baseFeet) / kFeetPerUnit),
      heightStep((top - base) / 256.0f),
      coverage(coverage),
      cellSize(cellSize),
      tileSize(cellSize * 256.0f) {}

CloudLayer::~CloudLayer() { ReleaseTextures(); }

// Clears the maps too, so a build that fails leaves no old heights behind; queued render items
// stay.
void CloudLayer::ReleaseTextures() {
  GFXBitmap::Delete(texture, true);
  GFXBitmap::Delete(mask, true);
  GFXBitmap::Delete(spriteTexture, true);
  texture = mask = spriteTexture = nullptr;
  hardware = false;
  std::fill(std::begin(density), std::end(density), u8{0});
  std::fill(std::begin(edges), std::end(edges), u8{0});
}

bool CloudLayer::Build(bool glide) {
  ReleaseTextures();
  if (glide)
    return AdoptHardware(
        LoadCloudBitmap("cloud%dbG.bmp", coverage), LoadCloudBitmap("cloud%daG.bmp", coverage),
        LoadCloudBitmap("cloud%dalpha.bmp", coverage), LoadCloudBitmap("cloudsprite.bmp", coverage),
        LoadCloudBitmap("cloudspritealpha.bmp", coverage));
  return Adopt(LoadCloudBitmap("cloud%db.bmp", coverage),
               LoadCloudBitmap("cloud%da.bmp", coverage));
}

namespace {
// The maps and the texel lookups hold exactly one 256 x 256 tile: another size would be read
// and written past their ends.
void RefuseOtherSizes(int coverage, std::initializer_list<GFXBitmap**> bitmaps) {
  for (GFXBitmap** bitmap : bitmaps) {
    if (*bitmap && !IsCloudMap(*bitmap)) {
      plat::DebugPrintf("CloudLayer: coverage %d bitmap is %dx%dx%d, not 256x256x8\n", coverage,
                        (*bitmap)->GetWidth(), (*bitmap)->GetHeight(), (*bitmap)->GetBitDepth());
      GFXBitmap::Delete(*bitmap, true);
      *bitmap = nullptr;
    }
  }
}

// The interleaved form of colour and alpha, flagged as an alpha-and-index texture; the
// sources are released either way.
GFXBitmap* Interleaved(GFXBitmap* colour, GFXBitmap* alpha, u32 flags) {
  GFXBitmap* out = colour && alpha ? CloudLayer::InterleaveAlpha(colour, alpha) : nullptr;
  if (out) out->flags |= flags | kBitmapAlphaIndex;
  // Only the colour is released here. The alpha stays with the caller, since AdoptHardware pairs
  // the same one with two bitmaps and deletes it after the second.
  GFXBitmap::Delete(colour, true);
  return out;
}
}  // namespace

// The arguments must not be bitmaps this layer already holds, since those are deleted first. A
// good mask without a texture still gets its maps, though the result is false.
bool CloudLayer::Adopt(GFXBitmap* newTexture, GFXBitmap* newMask) {
  ReleaseTextures();
  RefuseOtherSizes(coverage, {&newTexture, &newMask});
  texture = newTexture;
  mask = newMask;
  if (!mask) return false;
  u8 packed[kTexels];
  // Copied row by row because the bitmap's stride may differ from 256, while the maps index a
  // packed array.
  for (int v = 0; v < kSide; ++v) std::copy_n(mask->GetAddress(0, v), kSide, packed + v * kSide);
  BuildSoftwareMaps(packed, density, edges);
  return texture != nullptr;
}

bool CloudLayer::AdoptHardware(GFXBitmap* newTexture, GFXBitmap* newMask, GFXBitmap* alpha,
                               GFXBitmap* sprite, GFXBitmap* spriteAlpha) {
  ReleaseTextures();
  hardware = true;
  RefuseOtherSizes(coverage, {&newTexture, &newMask});
  texture = Interleaved(newTexture, alpha, 0);
  mask = Interleaved(newMask, alpha, 0);
  GFXBitmap::Delete(alpha, true);
  spriteTexture = Interleaved(sprite, spriteAlpha, kBitmapLoaded);
  GFXBitmap::Delete(spriteAlpha, true);
  if (!mask) return false;
  // Runs after the mask is stored, as MaskAt reads the member. A draw below kRandMax / 256 gives
  // 0, so on this path a density of 0 does not prove a hole. The edge map stays zero.
  for (int i = 0; i < kTexels; ++i) density[i] = MaskAt(i) ? HardwareDensity(plat::Random()) : 0;
  return texture != nullptr;
}

u8 CloudLayer::HardwareDensity(int draw) {
  // The generator's largest draw scales to 256, which kept in a byte would be a hole.
  return static_cast<u8>(std::min(255, draw * 256 / plat::kRandMax));
}

GFXBitmap* CloudLayer::InterleaveAlpha(const GFXBitmap* colour, const GFXBitmap* alpha) {
  if (!colour || !alpha || !colour->bits || !alpha->bits) return nullptr;
  const u32 levels = std::min<u32>(colour->levelCount, kBitmapMaxLevels);
  bool matches = colour->GetBitDepth() == 8 && alpha->GetBitDepth() == 8 &&
                 colour->GetWidth() == alpha->GetWidth() &&
                 colour->GetHeight() == alpha->GetHeight() && colour->GetHeight() > 0 &&
                 colour->levelCount == alpha->levelCount;
  for (u32 i = 1; matches && i < levels; ++i)
    matches = (colour->levels[i] != nullptr) == (alpha->levels[i] != nullptr) &&
              (colour->GetWidth() >> i) > 0 && (colour->GetHeight() >> i) > 0;
  if (!matches) {
    plat::DebugPrintf("CloudLayer: alpha %dx%dx%d (%u levels) does not fit colour %dx%dx%d (%u)\n",
                      alpha->GetWidth(), alpha->GetHeight(), alpha->GetBitDepth(),
                      alpha->levelCount, colour->GetWidth(), colour->GetHeight(),
                      colour->GetBitDepth(), colour->levelCount);
    return nullptr;
  }
  GFXBitmap* out = GFXBitmap::Create(colour->GetWidth(), colour->GetHeight(), 16);
  if (!out) return nullptr;
  for (u32 i = 0; i < levels; ++i) {
    const i32 w = colour->GetWidth() >> i, h = colour->GetHeight() >> i;
    const u8* c = i == 0 ? colour->bits : colour->levels[i];
    const u8* a = i == 0 ? alpha->bits : alpha->levels[i];
    if (!c) continue;
    u8* to = out->bits;
    if (i > 0) {
      to = new (std::nothrow) u8[static_cast<size_t>(w) * static_cast<size_t>(h) * 2];
      // Running out of memory here costs detail, not the bitmap: levelCount still names the levels
      // finished so far.
      if (!to) break;
      out->levels[i] = to;
    }
    // Level 0 follows the bitmaps' own strides, while smaller levels are packed tight: level 1 of
    // a 256-wide pair has 128 bytes a row in the sources and 256 in the result.
    const i32 cStride = i == 0 ? colour->GetStride() : w, aStride = i == 0 ? alpha->GetStride() : w;
    const i32 outStride = i == 0 ? out->GetStride() : w * 2;
    for (i32 y = 0; y < h; ++y)
      for (i32 x = 0; x < w; ++x) {
        to[y * outStride + 2 * x] = c[y * cStride + x];
        to[y * outStride + 2 * x + 1] = a[y * aStride + x];
      }
    out->levelCount = i + 1;
  }
  return out;
}

void CloudLayer::BuildSoftwareMaps(const u8* mask, u8* density, u8* edges) {
  for (int i = 0; i < kTexels; ++i)
    density[i] =
        mask[i] ? static_cast<u8>(255 - plat::Random() * kDensityRange / plat::kRandMax) : 0;
  // Erosion reads the mask alone, so changing density in place does not disturb later texels. The
  // nearest hole along the axes decides: a column of 240 drops to 72 at one texel, 120 at two and
  // 192 at three.
  for (int v = 0; v < kSide; ++v)
    for (int u = 0; u < kSide; ++u) {
      u8& d = density[Index(u, v)];
      if (EmptyAt(mask, u, v, 1))
        d = static_cast<u8>(d * 0.3f);
      else if (EmptyAt(mask, u, v, 2))
        d = static_cast<u8>(d * 0.5f);
      else if (EmptyAt(mask, u, v, 3))
        d = static_cast<u8>(d * 0.8f);
    }
  // Needs the erosion finished everywhere, since it compares the final heights of neighbours. Bits
  // 1 and 2 mark the sides towards lower and higher u, 4 and 8 those towards lower and higher v.
  for (int v = 0; v < kSide; ++v)
    for (int u = 0; u < kSide; ++u) {
      const int i = Index(u, v);
      edges[i] = density[i] == 0 ? 0
                                 : Exposed(mask, density, u, v, u - 1, v, 1) |
                                       Exposed(mask, density, u, v, u + 1, v, 2) |
                                       Exposed(mask, density, u, v, u, v - 1, 4) |
                                       Exposed(mask, density, u, v, u, v + 1, 8);
    }
}

// An item exactly at the top counts as inside. The bare pointer is kept until its list is drawn,
// so the item must live that long.
bool CloudLayer::Queue(float height, RKRenderItem* item) {
  if (height > top)
    above.push_back(item);
  else
    inside.push_back(item);
  return true;
}

bool CloudLayer::TestPosition(const double position[3], float radius, RKRenderItem* item) {
  (void)radius;
  if (position[2] < base) return false;
  return Queue(static_cast<float>(position[2]), item);
}

bool CloudLayer::TestLocalPosition(const float position[3], float radius, RKRenderItem* item) {
  (void)radius;
  if (position[2] < base) return false;
  return Queue(position[2], item);
}

namespace {
// Render must not queue into the same list, as growing the vector would break this loop.
void RenderAndEmpty(std::vector<RKRenderItem*>& items) {
  for (RKRenderItem* item : items) item->Render(8);
  items.clear();
}
}  // namespace

void CloudLayer::DrawAboveList() { RenderAndEmpty(above); }
void CloudLayer::DrawInsideList() { RenderAndEmpty(inside); }

// Column and row wrap separately: texel 255 with dx 1 leads to texel 0, not to 256.
float CloudLayer::SurfaceHeightAtOffset(int texel, int dx, int dy) const {
  return SurfaceHeightAt(Index(texel % kSide + dx, texel / kSide + dy));
}

int CloudLayer::TexelAt(float x, float y) {
  return Index(static_cast<int>(x / 256.0f), static_cast<int>(y / 256.0f));
}

u8 CloudLayer::MaskAt(int texel) const {
  return mask ? *mask->GetAddress(texel % kSide, texel / kSide) : 0;
}

int CloudLayer::FogColourAt(const Point3F& eye) const {
  if (!mask || eye.z < base || eye.z > top) return 0;
  const int t = TexelAt(eye.x, eye.y);
  // Above the local column the eye is in open air even within the band. Over a hole MaskAt gives 0
  // too, which callers read as no fog.
  return eye.z > SurfaceHeightAt(t) ? 0 : MaskAt(t);
}

u8 CloudLayer::AlphaAt(const GFXBitmap* bitmap, int texel) {
  if (!bitmap || bitmap->GetBitDepth() != 16) return 0;
  return bitmap->GetAddress(texel % kSide, texel / kSide)[1];
}

bool CloudLayer::IsEyeInCloud(const Point3F& eye) const {
  if (!texture || !mask || eye.z < base - kOverlayReach || eye.z > top + kOverlayReach)
    return false;
  return AlphaAt(texture, TexelAt(eye.x, eye.y)) > kOpaqueAlpha;
}

void CloudLayer::SetFogAlpha(float alpha) { fogAlpha = std::clamp(alpha, 0.0f, 255.0f); }

// The distance must not be 0. For a gap of 100 and a distance of 400 the result is 255 - 63.75,
// cut to 191.
int CloudLayer::FadeAlpha(float plane, float height, float distance) {
  const float a = 255.0f - std::fabs(plane - height) * 255.0f / distance;
  return static_cast<int>(std::clamp(a, 0.0f, 255.0f));
}

// Coverage 5 at daylight 0.25 gives 160 x 0.75 = 120, packed as 0x787878. Between daylight 0.5 and
// 0.6 the factor passes 1, and 240 x 1.09 would overflow its byte without the cap.
u32 CloudOverlayColour(int coverage, float daylight) {
  int g = Grey(coverage);
  if (daylight < 0.6f) g = std::min(255, static_cast<int>(g * (daylight + 0.5f)));
  return Pack(g);
}

u32 CloudSpriteColour(int coverage, float daylight) {
  // At night the sprites keep the dusk's dimmest factor rather than brightening again.
  const float factor = daylight > 0.2f ? daylight / 2 + 0.5f : 0.6f;
  return Pack(static_cast<int>(Grey(coverage) * factor));
}

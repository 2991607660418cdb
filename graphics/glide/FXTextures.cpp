// The texture cache of the Glide surface. Bitmaps are placed in the memory of texture unit 0
// from one allocation point that runs upwards one frame and downwards the next; whatever a
// new texture overlaps is evicted, and no texture straddles the 2 MB line.
#include <algorithm>
#include <cstdlib>
#include <new>
#include <vector>

#include "graphics/GFXBitmap.h"
#include "graphics/MaterialView.h"
#include "graphics/glide/FXSurface.h"
#include "platform/kernel/System.h"

namespace {

constexpr u32 kBoundary = 0x200000;
constexpr int kBothMipmapHalves = 3;
constexpr i32 kMaxSide = 256;

bool PowerOfTwo(i32 v) { return v > 0 && (v & (v - 1)) == 0; }

// A start that would straddle the boundary moves onto it: above it going up, below it going
// down.
u32 KeepOffBoundary(u32 start, u32 size, bool upward) {
  // A texture that ends exactly on the line is left alone. Example: 0x10000 bytes at 0x1F8000
  // would end at 0x208000, so the start becomes 0x200000 going up and 0x1F0000 going down.
  if (start < kBoundary && start + size > kBoundary) return upward ? kBoundary : kBoundary - size;
  return start;
}

GlideTexture* EntryOf(GFXBitmap* bitmap) {
  // The link points at the entry's first field.
  return bitmap->ownerLink ? reinterpret_cast<GlideTexture*>(bitmap->ownerLink) : nullptr;
}

// Level i of a bitmap packed row after row, as the texture unit reads it. An 8-bit bitmap
// that asks for the alpha-and-index form gets alpha 0x80 on its non-zero indexes (about the
// software translucency) and 0 on index 0.
std::vector<u8> PackLevel(const GFXBitmap* bitmap, u32 level, bool alphaIndex) {
  const i32 w = std::max(1, bitmap->width >> level);
  const i32 h = std::max(1, std::abs(bitmap->height) >> level);
  const i32 bytes = bitmap->depth == 16 ? 2 : 1;
  // Level 0 may have padding after each row, so it is read by the bitmap's stride; the lower
  // levels are taken as tightly packed.
  const i32 stride = level == 0 ? bitmap->stride : w * bytes;
  const u8* pixels =
      bitmap->levels[level] ? bitmap->levels[level] : (level == 0 ? bitmap->bits : nullptr);
  const i32 outBytes = alphaIndex ? 2 : 1;
  std::vector<u8> out(
      static_cast<size_t>(w) * static_cast<size_t>(h) * static_cast<size_t>(outBytes), 0);
  // A level without pixels goes out as zeros of the full size, so the download still reads a
  // buffer of the right length.
  if (!pixels) return out;
  for (i32 y = 0; y < h; ++y) {
    const u8* row = pixels + static_cast<std::ptrdiff_t>(y) * stride;
    u8* to = out.data() + static_cast<size_t>(y) * static_cast<size_t>(w * outBytes);
    if (bytes == outBytes) {
      std::copy(row, row + w * bytes, to);
    } else {
      // Reached by 8-bit bitmaps in the two-byte form; 16-bit ones are downloaded with alphaIndex
      // set and take the plain copy above. The index goes in the low byte, the alpha in the high
      // one.
      for (i32 x = 0; x < w; ++x) {
        to[2 * x] = row[x];
        to[2 * x + 1] = row[x] ? 0x80 : 0x00;
      }
    }
  }
  return out;
}

}  // namespace

i32 GlideLodForSize(i32 side) {
  // LOD 0 is a side of 256 and LOD 8 a side of 1, so 64 gives 2. Any other side falls through to
  // 0; DownloadTexture turns such sides away before it asks.
  for (i32 lod = 0; lod <= 8; ++lod) {
    if (side == (kMaxSide >> lod)) return lod;
  }
  return 0;
}

// The codes run from 0 (8:1, wide) through 3 (square) to 6 (1:8, tall): 64 x 32 gives 2 and 32 x
// 64 gives 4. A result of -1 means there is no code for the ratio.
i32 GlideAspectForSize(i32 width, i32 height) {
  if (width <= 0 || height <= 0) return -1;
  const bool wide = width >= height;
  const i32 longer = wide ? width : height, shorter = wide ? height : width;
  if (longer % shorter != 0) return -1;
  switch (longer / shorter) {
    case 1:
      return 3;
    case 2:
      return wide ? 2 : 4;
    case 4:
      return wide ? 1 : 5;
    case 8:
      return wide ? 0 : 6;
    default:
      return -1;
  }
}

void FXSurface::InitTextureMemory() {
  allocateUpward = 0;
  SetMaterialTextureMode(kMaterialTextureGlide);
  textureList.reserve(300);
  // The memory below cacheBase stays with the cursor texture. The point starts at the base
  // although the first frame goes down: ChooseTextureStart finds no room below it and puts the
  // first texture against cacheTop.
  cacheBase = texMinAddress + gGlideApi.grTexTextureMemRequired(kBothMipmapHalves, &cursorTexInfo);
  cacheTop = gGlideApi.grTexMaxAddress(0);
  cacheCursor = cacheBase;
}

void FXSurface::ReleaseTextures() {
  cacheCursor = cacheBase;
  for (GlideTexture* entry : textureList) {
    ClearBitmapHandle(entry);
    delete entry;
  }
  textureList.clear();
}

void FXSurface::ClearBitmapHandle(GlideTexture* entry) {
  if (entry->bitmap) entry->bitmap->ownerLink = nullptr;
}

// Where a texture of size bytes goes in this frame's direction, or cacheTop when it cannot
// be placed at all.
u32 FXSurface::ChooseTextureStart(u32 size) {
  // cacheTop doubles as the failure value, since a texture of non-zero size cannot start there.
  // The first test has to come first: the unsigned difference in the second means something only
  // when cacheTop is not below cacheBase.
  if (cacheTop < cacheBase || size > cacheTop - cacheBase) return cacheTop;
  if (allocateUpward) {
    u32 start = cacheCursor + size > cacheTop ? cacheBase : cacheCursor;
    start = KeepOffBoundary(start, size, true);
    // Moving up to the boundary can push the end past cacheTop; the search then starts again from
    // the base.
    if (start + size > cacheTop) start = KeepOffBoundary(cacheBase, size, true);
    return start + size > cacheTop ? cacheTop : start;
  }
  // Compared by difference because cacheCursor - size could wrap round in unsigned arithmetic.
  // With too little room below the point, the texture goes against cacheTop.
  u32 start = cacheCursor < cacheBase || cacheCursor - cacheBase < size ? cacheTop - size
                                                                        : cacheCursor - size;
  start = KeepOffBoundary(start, size, false);
  if (start < cacheBase) start = KeepOffBoundary(cacheTop - size, size, false);
  return start < cacheBase ? cacheTop : start;
}

GlideTexture* FXSurface::DownloadTexture(GFXBitmap* bitmap, bool alphaForm) {
  if (!bitmap || !bitmap->bits) return nullptr;
  const i32 w = bitmap->width, h = std::abs(bitmap->height);
  const i32 aspect = GlideAspectForSize(w, h);
  if (!PowerOfTwo(w) || !PowerOfTwo(h) || w > kMaxSide || h > kMaxSide || aspect < 0 ||
      (bitmap->depth != 8 && bitmap->depth != 16)) {
    plat::DebugPrintf("Glide texture: a %d x %d bitmap of %d bits is no Glide texture\n", w, h,
                      bitmap->depth);
    return nullptr;
  }
  auto* entry = new (std::nothrow) GlideTexture;
  if (!entry) return nullptr;
  entry->info.aspect = aspect;
  const u32 levels = std::clamp<u32>(bitmap->levelCount, 1, kBitmapMaxLevels);
  const i32 longer = std::max(w, h);
  // The longer side spans 256 texture units: 64 x 32 gives 256 by 128, 8 x 64 gives 32 by 256.
  entry->sExtent = w >= h ? 256 : (w * 256) / h;
  entry->tExtent = w >= h ? (h * 256) / w : 256;
  entry->info.largeLod = GlideLodForSize(longer);
  // More levels than the side can be halved into end at side 1: 16 with 9 levels runs from LOD 4
  // to LOD 8.
  entry->info.smallLod = GlideLodForSize(std::max(1, longer >> (levels - 1)));
  entry->info.format = (bitmap->flags & kBitmapAlphaIndex) || bitmap->depth == 16
                           ? plat::glide::kTexFormatAlphaPal88
                       : alphaForm ? plat::glide::kTexFormatAlpha8
                                   : plat::glide::kTexFormatPalette8;
  entry->info.data = bitmap->bits;
  entry->size = gGlideApi.grTexTextureMemRequired(kBothMipmapHalves, &entry->info);
  const u32 start = ChooseTextureStart(entry->size);
  if (entry->size == 0 || start == cacheTop) {
    plat::DebugPrintf("Glide texture: %u bytes do not fit the texture cache\n", entry->size);
    delete entry;
    return nullptr;
  }
  // Evicting comes before the new entry joins the list, or the entry would evict itself. The link
  // is set before RefreshTexture, which finds the entry through it.
  EvictTextureRange(start, start + entry->size);
  entry->startAddress = start;
  entry->bitmap = bitmap;
  bitmap->ownerLink = &entry->bitmap;
  textureList.push_back(entry);
  // Downwards the point moves to the new texture's start, so the next one goes below it.
  cacheCursor = allocateUpward ? start + entry->size : start;
  RefreshTexture(bitmap);
  return entry;
}

void FXSurface::RefreshTexture(GFXBitmap* bitmap) {
  GlideTexture* entry = bitmap ? EntryOf(bitmap) : nullptr;
  if (!entry) return;
  const GlideTexInfo& info = entry->info;
  const bool alphaIndex = info.format == plat::glide::kTexFormatAlphaPal88;
  const i32 levels = info.smallLod - info.largeLod + 1;
  for (i32 i = 0; i < levels && static_cast<u32>(i) < std::max<u32>(bitmap->levelCount, 1); ++i) {
    const std::vector<u8> pixels = PackLevel(bitmap, static_cast<u32>(i), alphaIndex);
    gGlideApi.grTexDownloadMipMapLevel(0, entry->startAddress, info.largeLod + i, info.largeLod,
                                       info.aspect, info.format, kBothMipmapHalves, pixels.data());
  }
  bitmap->flags &= ~kBitmapChanged;
}

void FXSurface::EvictTextureRange(u32 low, u32 high) {
  for (size_t i = 0; i < textureList.size();) {
    GlideTexture* entry = textureList[i];
    // The ranges are half-open, so a texture that merely touches the new one stays. The last entry
    // fills the freed slot, so i is not advanced and the list keeps no order.
    if (entry->startAddress + entry->size > low && entry->startAddress < high) {
      ClearBitmapHandle(entry);
      textureList[i] = textureList.back();
      textureList.pop_back();
      delete entry;
      continue;
    }
    ++i;
  }
}

// alphaForm counts on the first download alone; a resident texture keeps its format whichever
// caller selects it. A fresh download has already cleared kBitmapChanged, so its pixels are not
// sent twice.
bool FXSurface::SelectTexture(GFXBitmap* bitmap, bool alphaForm) {
  if (!bitmap) return false;
  GlideTexture* entry = EntryOf(bitmap);
  if (!entry) entry = DownloadTexture(bitmap, alphaForm);
  if (!entry) return false;
  if (bitmap->flags & kBitmapChanged) RefreshTexture(bitmap);
  const GlideApi& g = gGlideApi;
  g.grTexSource(0, entry->startAddress, kBothMipmapHalves, &entry->info);
  const bool levels = bitmap->levelCount > 1;
  if (levels && !mipmapEnabled) {
    g.grTexMipMapMode(0, 1, false);
    mipmapEnabled = true;
  } else if (!levels && mipmapEnabled) {
    g.grTexMipMapMode(0, 0, false);
    mipmapEnabled = false;
  }
  return true;
}

bool FXSurface::SetTexture(GFXBitmap* bitmap) { return SelectTexture(bitmap, true); }

bool FXSurface::SelectPolygonTexture(GFXBitmap* bitmap) { return SelectTexture(bitmap, false); }

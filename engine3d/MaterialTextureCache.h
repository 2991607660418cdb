// The one process-wide cache of material textures, keyed by texture file name without
// regard to case: the first material naming a texture loads it, later ones add a reference,
// the last release frees it.
//
// Each bitmap is prepared for the texture device in use. Mode 1, the software rasteriser,
// addresses textures inside a 256 by 256 square: the image is padded into one. Mode 2, the
// Glide back-end, wants power-of-two sides with an aspect of at most 8 to 1. The image
// always sits in the top-left corner, and the entry keeps the scale from the image's own
// texture coordinates to the prepared bitmap's; a mode change re-prepares each entry the
// next time it is used.
#pragma once

#include <memory>

#include "foundation/Point.h"
#include "foundation/Types.h"
#include "graphics/MaterialView.h"

class GFXBitmap;
class PoolAlloc;

constexpr u32 kTextureModeSoftware = 1;
constexpr u32 kTextureModeGlide = 2;
static_assert(kTextureModeSoftware == kMaterialTextureSoftware &&
              kTextureModeGlide == kMaterialTextureGlide);

struct MaterialTextureEntry {
  u32 mode = 0;  // texture mode the bitmap was last prepared for
  i32 refCount = 1;
  GFXBitmap* bitmap = nullptr;  // the prepared 8-bit bitmap, owned by the entry
  Point2F scale{1.0f, 1.0f};    // image size divided by prepared size
  Point2I imageSize{0, 0};      // the image as loaded

  static void* operator new(std::size_t size) noexcept;
  static void operator delete(void* p, std::size_t size) noexcept;
};

// Gives one reference to an entry back to the cache.
struct MaterialTextureReleaser {
  void operator()(MaterialTextureEntry* entry) const;
};
// One reference to a cache entry, dropped when its owner goes.
using MaterialTextureRef = std::unique_ptr<MaterialTextureEntry, MaterialTextureReleaser>;

// One name of the table and the entry it stands for.
struct MaterialTexturePair {
  MaterialTextureEntry* entry;
  const char* name;
};

class MaterialTextureCache {
 public:
  // The largest side a texture may have, and the name table's block layout.
  static constexpr i32 kMaxSide = 256;
  static constexpr u32 kNamesPerBlock = 40;
  static constexpr u32 kBlockStringBytes = 320;

  // The entry of that texture with one more reference, or null when it cannot be found or
  // read, is not an 8-bit image, is larger than 256 on a side, or its name does not fit a
  // block. A given bitmap becomes the entry's when a new entry is made; otherwise (the
  // name is cached, or the texture is refused) it stays the caller's.
  static MaterialTextureRef Acquire(const char* name, GFXBitmap* bitmap);
  // Drops one reference (what a MaterialTextureRef does when it goes); the last frees the
  // bitmap, the name and the entry. Null is ignored.
  static void Release(MaterialTextureEntry* entry);

  // The graphics layer's material texture mode (the Glide surface switches it there).
  static void SetTextureMode(u32 mode);
  static u32 GetTextureMode();

  // Both re-prepare the entry first when its mode is not the current one.
  static GFXBitmap* GetBitmap(MaterialTextureEntry* entry);
  static Point2F GetScale(MaterialTextureEntry* entry);

  static const MaterialTexturePair* Find(const char* name);
  static void ConfigurePool(u32 count);
  static PoolAlloc& GetPool();

  // Table layout, for tests and the developer dumps.
  static u32 GetBlockCount();
  static u32 GetBlockNameCount(u32 block);
  static u32 GetBlockBytesUsed(u32 block);
  static u32 GetBlockBytesFree(u32 block);
  static u32 GetEntryCount();

  // The prepared size of an image for a mode.
  static Point2I TargetSize(u32 mode, i32 width, i32 height);
};

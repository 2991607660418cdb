/*
 * Keeps one shared, reference-counted bitmap per texture name, ignoring ASCII case in names.
 * Acquire finds the name, or loads and checks an 8-bit image, enters it in a chain of name blocks
 * and prepares it; Release undoes this when the last reference goes. Changing the texture mode
 * converts nothing at once: GetBitmap and GetScale notice that an entry was prepared for another
 * mode and rebuild it then. The blocks, the entry count and the pool are process-wide.
 */
#include "engine3d/MaterialTextureCache.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "engine3d/ResourceFinder.h"
#include "foundation/PoolAlloc.h"
#include "graphics/GFXBitmap.h"
#include "graphics/MaterialView.h"
#include "platform/kernel/System.h"

namespace {

u8 Fold(char c) {
  const u8 u = static_cast<u8>(c);
  return (u >= 'A' && u <= 'Z') ? static_cast<u8>(u + ('a' - 'A')) : u;
}

// Orders names by their folded bytes. "Wall" equals "wall", while "wall" against "wall2" meets 0
// against '2' (50) and gives -50. Sort and Find must share this order, or the binary search misses
// names.
int CompareNames(const char* a, const char* b) {
  for (;; ++a, ++b) {
    const u8 x = Fold(*a);
    const u8 y = Fold(*b);
    if (x != y || x == 0) return static_cast<int>(x) - static_cast<int>(y);
  }
}

// The first count pairs stay sorted by name, each name pointing into strings. used is where the
// next name goes; free also counts the holes left by removed names, so used + free can exceed the
// string area.
struct NameBlock {
  NameBlock* next = nullptr;
  u32 count = 0;
  u32 used = 0;
  u32 free = MaterialTextureCache::kBlockStringBytes;
  MaterialTexturePair pairs[MaterialTextureCache::kNamesPerBlock] = {};
  char strings[MaterialTextureCache::kBlockStringBytes] = {};

  void Sort() {
    std::sort(pairs, pairs + count, [](const MaterialTexturePair& a, const MaterialTexturePair& b) {
      return CompareNames(a.name, b.name) < 0;
    });
  }

  // Rewrites the names from the start of the string area, reclaiming what removals freed.
  void Compact() {
    // Packed aside first, because the names need not lie in strings in the order of the pairs, and
    // moving them in place could overwrite one not yet copied.
    char packed[MaterialTextureCache::kBlockStringBytes];
    u32 at = 0;
    for (u32 i = 0; i < count; ++i) {
      const u32 len = static_cast<u32>(std::strlen(pairs[i].name)) + 1;
      std::memcpy(packed + at, pairs[i].name, len);
      at += len;
    }
    std::memcpy(strings, packed, at);
    at = 0;
    // Walks the names in the order they were packed, so each pair gets its own name back. free
    // needs no change, since it already counted the holes.
    for (u32 i = 0; i < count; ++i) {
      pairs[i].name = strings + at;
      at += static_cast<u32>(std::strlen(strings + at)) + 1;
    }
    used = at;
  }
};

struct CacheState {
  NameBlock* blocks = nullptr;
  u32 entries = 0;

  ~CacheState() {
    // The table goes at exit; entries still referenced then belong to objects that are
    // being torn down themselves.
    while (blocks) {
      NameBlock* next = blocks->next;
      delete blocks;
      blocks = next;
    }
  }
};

CacheState& State() {
  static CacheState state;
  return state;
}

bool Insert(const char* name, MaterialTextureEntry* entry) {
  const u32 len = static_cast<u32>(std::strlen(name)) + 1;
  if (len > MaterialTextureCache::kBlockStringBytes) return false;
  CacheState& s = State();
  NameBlock* block = nullptr;
  NameBlock** tail = &s.blocks;
  // Takes the first block with a spare pair and enough free bytes. tail ends at the last link,
  // where a new block is hung if none fits.
  for (NameBlock* b = s.blocks; b; b = b->next) {
    if (!block && b->count < MaterialTextureCache::kNamesPerBlock && b->free >= len) block = b;
    tail = &b->next;
  }
  if (!block) {
    block = new (std::nothrow) NameBlock;
    if (!block) return false;
    *tail = block;
  }
  // The free bytes may lie in holes. After names of 5 and 7 bytes are added and the first is
  // removed, used is 12 but only 7 are live; packing brings used down to 7, and free >= len then
  // guarantees that the name fits.
  if (block->used + len > MaterialTextureCache::kBlockStringBytes) block->Compact();
  char* copy = block->strings + block->used;
  std::memcpy(copy, name, len);
  block->pairs[block->count++] = {entry, copy};
  block->used += len;
  block->free -= len;
  block->Sort();
  return true;
}

void Remove(MaterialTextureEntry* entry) {
  for (NameBlock* b = State().blocks; b; b = b->next) {
    for (u32 i = 0; i < b->count; ++i) {
      if (b->pairs[i].entry != entry) continue;
      // The length must be read while the pair still holds the name. used does not drop, which
      // leaves a hole for Compact.
      b->free += static_cast<u32>(std::strlen(b->pairs[i].name)) + 1;
      --b->count;
      if (b->count) {
        // The last pair fills the gap, which can break the order, hence the new sort.
        b->pairs[i] = b->pairs[b->count];
        b->Sort();
      }
      b->pairs[b->count] = {nullptr, nullptr};
      return;
    }
  }
}

// An index past the chain gives null, which the block getters turn into 0.
NameBlock* BlockAt(u32 index) {
  NameBlock* b = State().blocks;
  while (b && index--) b = b->next;
  return b;
}

// Brings the entry's bitmap to the size of the current mode. The image sits in the top-left
// corner of whatever bitmap the entry holds, so either mode's bitmap serves as the source.
void Prepare(MaterialTextureEntry* entry) {
  const u32 mode = GetMaterialTextureMode();
  const Point2I target =
      MaterialTextureCache::TargetSize(mode, entry->imageSize.x, entry->imageSize.y);
  GFXBitmap* current = entry->bitmap;
  if (current->GetWidth() != target.x || current->GetHeight() != target.y) {
    GFXBitmap* prepared = GFXBitmap::Create(target.x, target.y, 8);
    if (!prepared) {
      // Drawn from the bitmap it has until memory allows; its scale still fits it.
      plat::DebugPrintf("MaterialTextureCache: no memory to prepare a %dx%d texture\n", target.x,
                        target.y);
      entry->scale.Set(
          static_cast<f32>(entry->imageSize.x) / static_cast<f32>(current->GetWidth()),
          static_cast<f32>(entry->imageSize.y) / static_cast<f32>(current->GetHeight()));
      // The entry's mode is left as it was, so EnsurePrepared tries again as long as it differs
      // from the current one.
      return;
    }
    // The target is at least as large as the image in either mode, so these rows fit.
    for (i32 y = 0; y < entry->imageSize.y; ++y) {
      std::memcpy(prepared->GetAddress(0, y), current->GetAddress(0, y),
                  static_cast<size_t>(entry->imageSize.x));
    }
    prepared->flags |= current->flags & kBitmapTransparent;
    GFXBitmap::Delete(current, true);
    entry->bitmap = prepared;
  }
  entry->mode = mode;
  // A 100 by 30 image in Glide mode gets a 128 by 32 bitmap and a scale of about 0.78 by 0.94.
  // Other modes divide the height by a fixed 256, so the second factor is about 0.12.
  const f32 width = static_cast<f32>(entry->bitmap->GetWidth());
  const f32 height =
      mode == kTextureModeGlide ? static_cast<f32>(entry->bitmap->GetHeight()) : 256.0f;
  entry->scale.Set(static_cast<f32>(entry->imageSize.x) / width,
                   static_cast<f32>(entry->imageSize.y) / height);
}

void EnsurePrepared(MaterialTextureEntry* entry) {
  if (entry->mode != GetMaterialTextureMode()) Prepare(entry);
}

}  // namespace

// ---- Entries ----

PoolAlloc& MaterialTextureCache::GetPool() {
  static PoolAlloc pool(sizeof(MaterialTextureEntry), 6000);
  return pool;
}

// Because this is noexcept, a null from the pool makes the new expression yield null without
// running the constructor; Acquire tests for that.
void* MaterialTextureEntry::operator new(std::size_t size) noexcept {
  return MaterialTextureCache::GetPool().AllocForSize(size);
}

void MaterialTextureEntry::operator delete(void* p, std::size_t size) noexcept {
  MaterialTextureCache::GetPool().FreeForSize(p, size);
}

void MaterialTextureCache::ConfigurePool(u32 count) {
  if (count > 0) GetPool().SetBlockCount(count);
}

// ---- Modes ----

void MaterialTextureCache::SetTextureMode(u32 mode) { SetMaterialTextureMode(mode); }

u32 MaterialTextureCache::GetTextureMode() { return GetMaterialTextureMode(); }

Point2I MaterialTextureCache::TargetSize(u32 mode, i32 width, i32 height) {
  if (mode != kTextureModeGlide) return Point2I(kMaxSide, kMaxSide);
  i32 w = 1;
  i32 h = 1;
  while (w < width) w *= 2;
  while (h < height) h *= 2;
  // Glide sides differ by a factor of 8 at most. A 256 by 10 image rounds up to 256 by 16, a ratio
  // of 16, so the height becomes 32. Only the shorter side is raised, so the image still fits.
  if (w / h > 8) {
    h = w / 8;
  } else if (h / w > 8) {
    w = h / 8;
  }
  return Point2I(w, h);
}

// ---- Acquire and release ----

void MaterialTextureReleaser::operator()(MaterialTextureEntry* entry) const {
  MaterialTextureCache::Release(entry);
}

// On success the entry owns the bitmap, given or loaded, and Prepare may already have replaced it,
// so the caller must not use its pointer again. When the name is already present, a bitmap passed
// in is neither used nor deleted.
MaterialTextureRef MaterialTextureCache::Acquire(const char* name, GFXBitmap* bitmap) {
  if (!name || !name[0]) return nullptr;
  if (const MaterialTexturePair* pair = Find(name)) {
    ++pair->entry->refCount;
    return MaterialTextureRef(pair->entry);
  }
  if (std::strlen(name) + 1 > kBlockStringBytes) {
    plat::DebugPrintf("MaterialTextureCache: the texture name \"%.40s...\" is too long\n", name);
    return nullptr;
  }
  const bool loaded = bitmap == nullptr;
  if (loaded) {
    ResourceStream stream = ResourceFinder::Open(name);
    if (!stream) return nullptr;
    bitmap = GFXBitmap::LoadStream(*stream, 0, 0);
    stream.reset();
    if (!bitmap) {
      plat::DebugPrintf("MaterialTextureCache: the texture \"%s\" cannot be read\n", name);
      return nullptr;
    }
  }
  auto refuse = [&](const char* why) -> MaterialTextureRef {
    plat::DebugPrintf("MaterialTextureCache: the texture \"%s\" %s\n", name, why);
    if (loaded) GFXBitmap::Delete(bitmap, true);
    return nullptr;
  };
  // Prepare relies on this limit: outside Glide mode the image has to fit a square of kMaxSide.
  if (bitmap->GetWidth() > kMaxSide || bitmap->GetHeight() > kMaxSide)
    return refuse("is larger than 256 on a side");
  if (bitmap->GetWidth() <= 0 || bitmap->GetHeight() <= 0 || !bitmap->bits)
    return refuse("has no pixels");
  // The rows are copied as bytes of palette indices.
  if (bitmap->GetBitDepth() != 8) return refuse("is not an 8-bit image");

  auto* entry = new MaterialTextureEntry;
  if (!entry) return refuse("finds no memory for its entry");
  // Named first: a refused name leaves the caller's bitmap untouched.
  if (!Insert(name, entry)) {
    delete entry;
    return refuse("finds no room in the name table");
  }
  entry->refCount = 1;
  entry->bitmap = bitmap;
  entry->imageSize.Set(bitmap->GetWidth(), bitmap->GetHeight());
  // Needs the bitmap and imageSize set above. If it runs out of memory the entry keeps its
  // original bitmap and stays usable, so there is no result to check.
  Prepare(entry);
  ++State().entries;
  return MaterialTextureRef(entry);
}

void MaterialTextureCache::Release(MaterialTextureEntry* entry) {
  if (!entry) return;
  if (--entry->refCount > 0) return;
  GFXBitmap::Delete(entry->bitmap, true);
  entry->bitmap = nullptr;
  // Remove finds the pair by the entry's address, so it must run before the delete hands that
  // address back to the pool for reuse.
  Remove(entry);
  delete entry;
  if (State().entries) --State().entries;
}

// The pointer holds only until the entry is released or is prepared again after a mode change, so
// fetch it anew rather than keep it.
GFXBitmap* MaterialTextureCache::GetBitmap(MaterialTextureEntry* entry) {
  if (!entry) return nullptr;
  EnsurePrepared(entry);
  return entry->bitmap;
}

Point2F MaterialTextureCache::GetScale(MaterialTextureEntry* entry) {
  if (!entry) return Point2F(1.0f, 1.0f);
  EnsurePrepared(entry);
  return entry->scale;
}

// ---- Names ----

const MaterialTexturePair* MaterialTextureCache::Find(const char* name) {
  if (!name) return nullptr;
  // Blocks are searched in turn, each by halving. The pair returned lies in an array that Insert
  // and Remove reorder, so it must be used before either runs.
  for (NameBlock* b = State().blocks; b; b = b->next) {
    u32 lo = 0;
    u32 hi = b->count;
    while (lo < hi) {
      const u32 mid = (lo + hi) / 2;
      const int c = CompareNames(name, b->pairs[mid].name);
      if (c == 0) return &b->pairs[mid];
      if (c < 0) {
        hi = mid;
      } else {
        lo = mid + 1;
      }
    }
  }
  return nullptr;
}

u32 MaterialTextureCache::GetBlockCount() {
  u32 n = 0;
  for (NameBlock* b = State().blocks; b; b = b->next) ++n;
  return n;
}

u32 MaterialTextureCache::GetBlockNameCount(u32 block) {
  const NameBlock* b = BlockAt(block);
  return b ? b->count : 0;
}

// Bytes of removed names still count here until Compact runs, although the free figure already
// includes them.
u32 MaterialTextureCache::GetBlockBytesUsed(u32 block) {
  const NameBlock* b = BlockAt(block);
  return b ? b->used : 0;
}

u32 MaterialTextureCache::GetBlockBytesFree(u32 block) {
  const NameBlock* b = BlockAt(block);
  return b ? b->free : 0;
}

u32 MaterialTextureCache::GetEntryCount() { return State().entries; }

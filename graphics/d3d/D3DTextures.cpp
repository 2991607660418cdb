// The texture sheets: each bitmap drawn on the Direct3D device is converted once into a
// 16-bit texture in video memory and looked up by its bitmap afterwards; when video memory
// runs out the least recently used sheet is evicted, after the frame's pending triangles
// have been executed.
#include <algorithm>
#include <cstdio>
#include <new>
#include <vector>

#include "graphics/GFXBitmap.h"
#include "graphics/GFXPalette.h"
#include "graphics/d3d/D3DSurface.h"

namespace {

// At most this many different bitmaps are noted between two calls of TakeActiveSheetCount; further
// ones are still textured but not counted, so the count stops at 49.
constexpr i32 kActiveSheetCapacity = 49;
constexpr u32 kSystemCaps = plat::kDdscapsTexture | plat::kDdscapsSystemMemory;  // 0x1800
// With the alloc-on-load capability, DirectDraw puts off reserving the video memory until Load.
// Shortage can therefore show up either when the surface is created or when it is loaded, and
// GetTextureHandle has an eviction loop for each.
constexpr u32 kVideoCaps =
    plat::kDdscapsTexture | plat::kDdscapsVideoMemory | plat::kDdscapsAllocOnLoad;  // 0x4005000
constexpr u32 kSheetDescFlags =
    plat::kDdsdCaps | plat::kDdsdHeight | plat::kDdsdWidth | plat::kDdsdPixelFormat;  // 0x1007

// Bitmaps requested since the last TakeActiveSheetCount. The pointers are not owned; they serve
// only for comparison and for printing in the dump.
struct ActiveSheets {
  GFXBitmap* bitmaps[kActiveSheetCapacity] = {};
  i32 count = 0;
  bool dumpRequested = false;
};
ActiveSheets gActiveSheets;
bool gNoFormatLogged = false;

void NoteActive(GFXBitmap* bitmap) {
  ActiveSheets& a = gActiveSheets;
  if (std::find(a.bitmaps, a.bitmaps + a.count, bitmap) != a.bitmaps + a.count) return;
  if (a.count < kActiveSheetCapacity) a.bitmaps[a.count++] = bitmap;
}

// Taking the pointer by reference clears the caller's own variable, so a second call on it does
// nothing.
template <class T>
void ReleaseAndNull(T*& object) {
  if (object) object->Release();
  object = nullptr;
}

}  // namespace

void TextureSheet::Release() {
  ReleaseAndNull(surface);
  ReleaseAndNull(texture);
}

void TextureSheet::FreeChain() {
  if (next) {
    next->FreeChain();
    delete next;
    next = nullptr;
  }
}

TextureSheetCache::TextureSheetCache(plat::DirectDraw* dd, plat::Direct3D* d3d,
                                     plat::Direct3DDevice* dev)
    : directDraw(dd), direct3D(d3d), device(dev) {}

TextureSheetCache::~TextureSheetCache() {
  // The three interfaces are borrowed, so they are dropped here without a Release.
  directDraw = nullptr;
  direct3D = nullptr;
  device = nullptr;
  // Last to first.
  std::vector<TextureSheet*> sheets;
  for (TextureSheet* s = sentinel.next; s; s = s->next) sheets.push_back(s);
  for (auto it = sheets.rbegin(); it != sheets.rend(); ++it) {
    (*it)->Release();
    delete *it;
  }
  sentinel.next = nullptr;
}

// Sheets are matched by the bitmap's address alone, so pixels changed after the conversion go
// unnoticed while the sheet stays cached.
TextureSheet* TextureSheetCache::Find(GFXBitmap* bitmap) {
  for (TextureSheet* s = sentinel.next; s; s = s->next) {
    if (s->key == bitmap) return s;
  }
  return nullptr;
}

// Finds the lowest stamp first, then unlinks the sheet that carries it: with stamps 7, 3, 9 the
// middle one goes and 7 is linked to 9. Pending triangles may still use its handle, so the caller
// has to flush before calling this.
void TextureSheetCache::EvictOldest() {
  if (IsEmpty()) return;
  u32 oldest = 0xFFFFFFFFu;
  for (TextureSheet* s = sentinel.next; s; s = s->next) oldest = std::min(oldest, s->stamp);
  // Walking with the predecessor, starting at the sentinel, lets the first sheet be unlinked like
  // any other.
  for (TextureSheet* before = &sentinel; before->next; before = before->next) {
    TextureSheet* s = before->next;
    if (s->stamp != oldest) continue;
    before->next = s->next;
    s->Release();
    delete s;
    return;
  }
}

void TextureSheetCache::UpdateFlushMark() {
  if (IsEmpty()) {
    flushMark = counter;
    return;
  }
  u32 newest = 0;
  for (TextureSheet* s = sentinel.next; s; s = s->next) newest = std::max(newest, s->stamp);
  flushMark = newest;
}

bool TextureSheetCache::IsFlushDue() const { return !IsEmpty() && counter >= flushMark; }

// The video surface of a sheet with its texture interface and handle; the colour key is set
// on every attempt, so that a sheet made after an eviction keeps its transparent texels.
bool TextureSheetCache::MakeVideoSheet(const plat::DdSurfaceDesc& desc, bool keyed,
                                       plat::DirectDrawSurface** surface,
                                       plat::Direct3DTexture** texture, u32* handle) {
  // A failed attempt may leave a surface or texture behind; it is released here on the next try or
  // by the caller's giveUp. Both pointers must therefore be null or owned on entry.
  ReleaseAndNull(*texture);
  ReleaseAndNull(*surface);
  *handle = 0;
  plat::DdSurfaceDesc video = desc;
  if (plat::DdFailed(directDraw->CreateSurface(&video, surface, nullptr)) || !*surface) {
    *surface = nullptr;
    return false;
  }
  if (keyed) {
    plat::DdColorKey key{0, 0};
    (*surface)->SetColorKey(plat::kDdckeySrcBlt, &key);
  }
  if (plat::DdFailed((*surface)->QueryInterface(plat::kIidDirect3DTexture,
                                                reinterpret_cast<void**>(texture))) ||
      !*texture) {
    *texture = nullptr;
    return false;
  }
  // A zero handle counts as failure because GetTextureHandle returns 0 for no texture.
  return plat::DdSucceeded((*texture)->GetHandle(device, handle)) && *handle != 0;
}

// Returns the cached handle or builds a sheet: the 8-bit texels are converted into a system memory
// surface, which is then loaded into a video memory texture. Palette and flags matter only when
// the sheet is built; later calls get the same handle until it is evicted. Returns 0 on any
// failure.
u32 TextureSheetCache::GetTextureHandle(GFXBitmap* bitmap, GFXPalette* palette, u32 flags,
                                        GFXExecuteBuffer* executeBuffer) {
  if (!bitmap || !bitmap->bits || bitmap->depth != 8 || bitmap->width <= 0 || !directDraw ||
      !device)
    return 0;
  NoteActive(bitmap);
  if (TextureSheet* found = Find(bitmap)) {
    // The shared counter grows with each use, so the lowest stamp marks the least recently used
    // sheet.
    found->stamp = counter++;
    return found->handle;
  }
  const bool translucent = (flags & PolyTranslucent) != 0;
  const i32 index = translucent ? gD3DState.translucentFormat : gD3DState.opaqueFormat;
  if (index < 0 || index >= gD3DState.formatCount) {
    if (!gNoFormatLogged) {
      gNoFormatLogged = true;
      plat::DebugPrintf(
          "Direct3D: the device offers no %s texture format; sheets are drawn untextured\n",
          translucent ? "4-4-4-4" : "1-5-5-5");
    }
    return 0;
  }
  // A negative height counts by its size: -64 gives 64 rows, read in order from bits.
  const i32 height = bitmap->height < 0 ? -bitmap->height : bitmap->height;
  if (height == 0) return 0;
  // The chosen record supplies the pixel format; size, flags, dimensions and capabilities are
  // overwritten.
  plat::DdSurfaceDesc desc = gD3DState.formats[index].desc;
  desc.dwSize = sizeof desc;
  desc.dwFlags = kSheetDescFlags;
  desc.dwWidth = static_cast<u32>(bitmap->width);
  desc.dwHeight = static_cast<u32>(height);
  desc.ddsCaps.dwCaps = kSystemCaps;

  plat::DirectDrawSurface* system = nullptr;
  if (plat::DdFailed(directDraw->CreateSurface(&desc, &system, nullptr)) || !system) return 0;
  plat::DdSurfaceDesc locked;
  locked.dwSize = sizeof locked;
  if (plat::DdFailed(system->Lock(nullptr, &locked, plat::kDdlockWait, nullptr)) ||
      !locked.lpSurface) {
    system->Release();
    return 0;
  }
  // The table has to be built for this kind of format before it is read below. Without a palette
  // every texel becomes 0.
  if (palette) palette->BuildTextureTable16(translucent);
  const u32* table = palette ? palette->textureTable16 : nullptr;
  for (i32 y = 0; y < height; ++y) {
    // Source rows advance by stride and target rows by lPitch, both in bytes. The pitch may exceed
    // width * 2: at a pitch of 256, row 3 starts at byte 768 even if the texture is 64 texels
    // wide.
    const u8* from = bitmap->bits + static_cast<std::ptrdiff_t>(y) * bitmap->stride;
    auto* to = reinterpret_cast<u16*>(static_cast<u8*>(locked.lpSurface) +
                                      static_cast<std::ptrdiff_t>(y) * locked.lPitch);
    for (i32 x = 0; x < bitmap->width; ++x) to[x] = table ? static_cast<u16>(table[from[x]]) : 0;
  }
  system->Unlock(nullptr);
  plat::Direct3DTexture* systemTexture = nullptr;
  if (plat::DdFailed(system->QueryInterface(plat::kIidDirect3DTexture,
                                            reinterpret_cast<void**>(&systemTexture)))) {
    systemTexture = nullptr;
  }
  const bool keyed = (flags & PolyTransparent) != 0;
  if (keyed) {
    plat::DdColorKey key{0, 0};
    system->SetColorKey(plat::kDdckeySrcBlt, &key);
  }

  plat::DdSurfaceDesc videoDesc = desc;
  videoDesc.ddsCaps.dwCaps = kVideoCaps;
  plat::DirectDrawSurface* video = nullptr;
  plat::Direct3DTexture* texture = nullptr;
  u32 handle = 0;
  bool flushed = false;
  // Runs the pending triangles before their textures can be evicted. Nothing is drawn during this
  // call, so one flush covers all its evictions.
  auto flushOnce = [&]() {
    if (!flushed && IsFlushDue() && executeBuffer) {
      executeBuffer->Flush();
      flushed = true;
    }
  };
  auto giveUp = [&]() {
    ReleaseAndNull(texture);
    ReleaseAndNull(video);
    ReleaseAndNull(systemTexture);
    system->Release();
    if (flushed) UpdateFlushMark();
    return 0u;
  };
  if (!systemTexture) return giveUp();
  bool made = MakeVideoSheet(videoDesc, keyed, &video, &texture, &handle);
  if (!made) {
    flushOnce();
    while (!made && !IsEmpty()) {
      EvictOldest();
      made = MakeVideoSheet(videoDesc, keyed, &video, &texture, &handle);
    }
    if (!made) return giveUp();
  }
  bool loaded = plat::DdSucceeded(texture->Load(systemTexture));
  if (!loaded) {
    flushOnce();
    // The new sheet is not in the list yet, so this loop cannot evict it; at worst it empties the
    // cache and gives up.
    while (!loaded && !IsEmpty()) {
      EvictOldest();
      loaded = plat::DdSucceeded(texture->Load(systemTexture));
    }
    if (!loaded) return giveUp();
  }
  auto* sheet = new (std::nothrow) TextureSheet;
  if (!sheet) return giveUp();
  sheet->key = bitmap;
  sheet->surface = video;
  sheet->texture = texture;
  sheet->handle = handle;
  sheet->stamp = counter++;
  // Appending keeps the list in order of creation; recency lives only in the stamps.
  TextureSheet* last = &sentinel;
  while (last->next) last = last->next;
  last->next = sheet;
  if (flushed) UpdateFlushMark();
  systemTexture->Release();
  system->Release();
  return handle;
}

// Returns the number of bitmaps noted since the previous call and starts again from zero. A
// requested dump is written before the reset, while the list still holds; if the file cannot be
// opened, the request is dropped.
i32 TakeActiveSheetCount() {
  ActiveSheets& a = gActiveSheets;
  if (a.dumpRequested) {
    if (std::FILE* file = std::fopen("sheets.act", "wt")) {
      std::fprintf(file, "Active sheets: %d\n", a.count);
      for (i32 i = 0; i < a.count; ++i)
        std::fprintf(file, "\t%p\n", static_cast<void*>(a.bitmaps[i]));
      std::fclose(file);
    }
    a.dumpRequested = false;
  }
  const i32 count = a.count;
  a.count = 0;
  return count;
}

// Only sets the flag; the file is written by the next TakeActiveSheetCount.
void RequestSheetDump() { gActiveSheets.dumpRequested = true; }

/*
 * Shares material lists and texture mip maps by name and loads both in the background. A request
 * returns its object at once, still empty, and queues a load record; the ServicePending functions
 * later hand finished data to the object, in the order of the requests. The name tables hold plain
 * pointers, so an object lives by its users' references and takes itself out of the table when
 * destroyed. An object that dies or gives up a load clears its pointer in the record, which stays
 * queued until the file is closed.
 */
#include "engine3d/terrain/GridMaterialList.h"

#include <algorithm>
#include <cctype>
#include <deque>
#include <map>
#include <utility>

#include "engine3d/RKMaterial.h"
#include "engine3d/terrain/GridMemoryBudget.h"
#include "foundation/MemStream.h"
#include "foundation/VolReader.h"
#include "graphics/GFXBitmap.h"
#include "platform/kernel/System.h"

// One bitmap load under way. The queue owns it, not the map, because the worker and the
// transactions use its address until the close is done, even if the map is gone by then.
struct MipLoadRecord {
  GridMaterialMipMap* owner = nullptr;
  GFXBitmap* bitmap = nullptr;  // written by the worker
  u32 level = 0;
  VolCallbackTransaction callback;
  VolCloseTransaction close;
};

// The buffer is the target of the running read, so it has to live as long as the record does.
struct ListLoadRecord {
  GridMaterialList* list = nullptr;
  std::unique_ptr<u8[]> buffer;
  u32 size = 0;
  VolReadTransaction read;
  VolCloseTransaction close;
};

namespace {

// Names come from the files' block tables: any length, compared without regard to case.
struct NameLess {
  // Two names are the same key when neither sorts before the other, so "Grass" and "GRASS" share
  // one entry. The cast is needed because tolower is undefined for negative char values.
  bool operator()(const std::string& a, const std::string& b) const {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
      return std::tolower(static_cast<unsigned char>(x)) <
             std::tolower(static_cast<unsigned char>(y));
    });
  }
};

template <typename T>
using NameTable = std::map<std::string, T*, NameLess>;

NameTable<GridMaterialList>& ListTable() {
  static NameTable<GridMaterialList> table;
  return table;
}

NameTable<GridMaterialMipMap>& MipTable() {
  static NameTable<GridMaterialMipMap> table;
  return table;
}

std::deque<std::unique_ptr<MipLoadRecord>>& MipLoads() {
  static std::deque<std::unique_ptr<MipLoadRecord>> loads;
  return loads;
}

std::deque<std::unique_ptr<ListLoadRecord>>& ListLoads() {
  static std::deque<std::unique_ptr<ListLoadRecord>> loads;
  return loads;
}

template <typename T>
void Unlist(NameTable<T>& table, const std::string& name, T* self) {
  // The pointer is compared too, so an object that was never listed cannot remove another one of
  // the same name.
  auto it = table.find(name);
  if (it != table.end() && it->second == self) table.erase(it);
}

// Material list files are a few kilobytes; anything this large is not one.
constexpr u32 kMaxListFileSize = 1u << 24;

// On the worker thread: only the record is touched.
bool LoadMipBitmap(VolFileStream* file, void* argument) {
  auto* record = static_cast<MipLoadRecord*>(argument);
  StreamIO* stream = file ? file->GetCurrentStream() : nullptr;
  if (!stream) return false;
  GFXBitmap* bitmap = GFXBitmap::LoadStream(*stream, 0, 0);
  if (!bitmap) return false;
  // Only the requested level and the coarser ones are kept.
  if (record->level > 0) bitmap->FreeDetailLevels(record->level);
  record->bitmap = bitmap;
  return true;
}

}  // namespace

// ---- Mip levels ----

GridMaterialMipLevel::GridMaterialMipLevel(u32 l, GridMaterialMipMap* map)
    : level(l), mipMap(map) {}

// Runs when the last user lets the level go, and tells the map that detail kept for this level may
// be freed.
GridMaterialMipLevel::~GridMaterialMipLevel() {
  if (mipMap) mipMap->ReleaseLevel(level);
}

GFXBitmap* GridMaterialMipLevel::GetBitmap() const {
  return mipMap ? mipMap->GetBitmap() : nullptr;
}

// Null until a load has completed. The image belongs to the map's bitmap, which Complete replaces
// and ReleaseLevel trims or deletes, so the pointer should not be kept across either.
const u8* GridMaterialMipLevel::GetImage() const {
  GFXBitmap* bitmap = GetBitmap();
  return bitmap && level < kGridMipLevels ? bitmap->levels[level] : nullptr;
}

GridMaterialMipLevel* GridMaterialMipLevel::Request(u32 other) {
  return mipMap ? mipMap->GetLevel(other) : nullptr;
}

// ---- Mip maps ----

GridMaterialMipMap::GridMaterialMipMap(const char* textureName) : name(textureName) {}

GridMaterialMipMap::~GridMaterialMipMap() {
  if (pendingLoad) {
    pendingLoad->callback.Cancel();
    pendingLoad->owner = nullptr;
  }
  if (bitmap) GFXBitmap::Delete(bitmap, true);
  Unlist(MipTable(), name, this);
}

// Starts no load; the file is opened when a level is first asked for.
GridMaterialMipMap* GridMaterialMipMap::Get(const char* textureName) {
  if (!textureName) return nullptr;
  auto& table = MipTable();
  auto it = table.find(textureName);
  if (it != table.end()) return it->second;
  auto* map = new GridMaterialMipMap(textureName);
  table.emplace(map->name, map);
  return map;
}

GridMaterialMipLevel* GridMaterialMipMap::GetLevel(u32 level) {
  if (level >= kGridMipLevels) return nullptr;
  // loadedLevel is the finest level loaded or on its way. With loadedLevel 2, a request for 3
  // needs no file, while a request for 0 loads the texture again and the old bitmap serves until
  // that is complete.
  if (static_cast<i32>(level) < loadedLevel) {
    // The file is opened before the older load is given up, so that a texture that cannot
    // be found leaves the loaded level and its coming data as they were.
    VolFileStream* file = gGridVolumes.FindFile(name.c_str());
    if (!file) return nullptr;
    if (pendingLoad) {
      pendingLoad->callback.Cancel();
      pendingLoad->owner = nullptr;
    }
    // Set before the data arrives, so that further requests for this level do not start a second
    // load.
    loadedLevel = static_cast<i32>(level);
    auto record = std::make_unique<MipLoadRecord>();
    record->owner = this;
    record->level = level;
    pendingLoad = record.get();
    file->Callback(LoadMipBitmap, record.get(), &record->callback);
    file->Close(&record->close);
    MipLoads().push_back(std::move(record));
  }
  // Each level has one shared object, so its destructor means that nobody uses the level any more.
  if (!levelObjects[level]) levelObjects[level] = new GridMaterialMipLevel(level, this);
  return levelObjects[level];
}

// Trims the bitmap to the finest level still in use. With levels 1 and 3 held, releasing 1 moves
// loadedLevel to 3 and frees the finer images; releasing 3 first changes nothing, as 1 still needs
// the bitmap.
void GridMaterialMipMap::ReleaseLevel(u32 level) {
  levelObjects[level] = nullptr;
  if (static_cast<i32>(level) != loadedLevel) return;
  for (u32 k = level + 1; k < kGridMipLevels; ++k) {
    if (!levelObjects[k]) continue;
    loadedLevel = static_cast<i32>(k);
    if (bitmap) bitmap->FreeDetailLevels(k);
    return;
  }
  loadedLevel = kGridNoMipLevel;
  if (bitmap) GFXBitmap::Delete(bitmap, true);
  bitmap = nullptr;
}

void GridMaterialMipMap::Complete(MipLoadRecord* record) {
  pendingLoad = nullptr;
  // Taking the bitmap out of the record passes ownership to the map, otherwise ServicePending
  // would delete it.
  GFXBitmap* loaded = std::exchange(record->bitmap, nullptr);
  if (!loaded) return;
  if (loadedLevel == kGridNoMipLevel) {
    // Every level was let go while the load ran.
    GFXBitmap::Delete(loaded, true);
    return;
  }
  if (bitmap) GFXBitmap::Delete(bitmap, true);
  bitmap = loaded;
  // The finer level may have been released during the load: a record for level 0 that ends when
  // loadedLevel is 2 is trimmed to 2.
  if (loadedLevel > static_cast<i32>(record->level))
    bitmap->FreeDetailLevels(static_cast<u32>(loadedLevel));
}

void GridMaterialMipMap::ServicePending() {
  auto& loads = MipLoads();
  while (!loads.empty()) {
    MipLoadRecord* record = loads.front().get();
    // Stops at the first file still open, so later loads wait for it even when they are done.
    if (!record->close.IsDone()) return;
    if (record->owner) record->owner->Complete(record);
    // Reached with a bitmap when the load was given up after the worker had stored its result.
    if (record->bitmap) GFXBitmap::Delete(record->bitmap, true);
    loads.pop_front();
  }
}

u32 GridMaterialMipMap::GetPendingCount() { return static_cast<u32>(MipLoads().size()); }

// ---- Material lists ----

GridMaterialList::GridMaterialList() = default;
GridMaterialList::GridMaterialList(std::unique_ptr<RKMaterialList> l) {
  SetMaterialList(std::move(l));
}

GridMaterialList::~GridMaterialList() {
  if (pendingLoad) {
    // The close still runs, so the file is not left open; the record is discarded later.
    pendingLoad->read.Cancel();
    pendingLoad->list = nullptr;
  }
  // A list built from a ready RKMaterialList has no name and was never in the table.
  if (!name.empty()) Unlist(ListTable(), name, this);
}

void GridMaterialList::SetMaterialList(std::unique_ptr<RKMaterialList> loaded) {
  list = std::move(loaded);
  mipMaps.clear();
  if (!list) return;
  list->SetDetailLevel(0);
  // One empty slot per material, filled when GetMipLevel first asks for it.
  mipMaps.resize(static_cast<size_t>(std::max(list->GetMaterialCount(), 0)));
}

// The list is entered in the table before its data arrives, so a second request finds the same
// object. A file that is not found leaves no entry, and the next request looks for it again.
GridMaterialList* GridMaterialList::Request(const char* fileName) {
  if (!fileName || !*fileName) return nullptr;
  auto& table = ListTable();
  auto it = table.find(fileName);
  if (it != table.end()) return it->second;
  VolFileStream* file = gGridVolumes.FindFile(fileName);
  if (!file) return nullptr;
  auto* made = new GridMaterialList();
  made->name = fileName;
  table.emplace(made->name, made);
  const u32 size = file->GetSize();
  auto record = std::make_unique<ListLoadRecord>();
  record->list = made;
  if (size > 0 && size <= kMaxListFileSize) {
    record->buffer.reset(new u8[size]);
    record->size = size;
    file->Read(record->buffer.get(), size, &record->read);
  } else {
    plat::DebugPrintf("terrain: material list %s has %u bytes\n", fileName, size);
  }
  file->Close(&record->close);
  made->pendingLoad = record.get();
  ListLoads().push_back(std::move(record));
  return made;
}

void GridMaterialList::Complete(ListLoadRecord* record) {
  pendingLoad = nullptr;
  const u32 got = record->buffer ? std::min(record->read.GetBytesRead(), record->size) : 0;
  if (got == 0) return;
  MemRWStream stream(got, record->buffer.get());
  std::unique_ptr<ClassItem> item(ClassItem::Load(stream, 0));
  // The tag is checked because the static_cast below does not verify the type.
  if (!item || item->GetClassTag() != RKMaterialList::kClassTag) {
    // Whatever else loaded is of no use here and goes with item.
    plat::DebugPrintf("terrain: %s holds no material list\n", name.c_str());
    return;
  }
  SetMaterialList(std::unique_ptr<RKMaterialList>(static_cast<RKMaterialList*>(item.release())));
}

void GridMaterialList::ServicePending() {
  auto& loads = ListLoads();
  while (!loads.empty()) {
    ListLoadRecord* record = loads.front().get();
    if (!record->close.IsDone()) return;
    if (record->list) record->list->Complete(record);
    loads.pop_front();
  }
}

u32 GridMaterialList::GetPendingCount() { return static_cast<u32>(ListLoads().size()); }

// Null while the list is still loading, for an index past its end and for a material that is not a
// texture. Lists that name the same texture share one mip map through the table.
GridMaterialMipLevel* GridMaterialList::GetMipLevel(i32 index, u32 level) {
  if (!list || index < 0 || index >= static_cast<i32>(mipMaps.size())) return nullptr;
  TSmartPtr<GridMaterialMipMap>& map = mipMaps[static_cast<size_t>(index)];
  if (!map) {
    RKMaterial* material = list->GetMaterial(index);
    if (!material || material->kind != kMaterialTexture) return nullptr;
    map = GridMaterialMipMap::Get(material->GetName());
  }
  return map->GetLevel(level);
}

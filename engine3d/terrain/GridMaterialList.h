// The terrain's ground materials: the material lists the blocks of a grid file name and the
// mip-mapped bitmaps of their texture materials, both loaded asynchronously through the
// terrain volume readers and shared by name. A mip level object holds one detail level of a
// bitmap in use; the bitmap keeps only the levels somebody holds.
//
// Loads are records owned by the pending lists: the worker thread writes only into its
// record until the record's close has run, and the main thread collects records in posting
// order once per frame. An object that goes away while its load is pending detaches the
// record, which is then discarded when it completes.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "foundation/SmartPtr.h"
#include "foundation/Types.h"

class GFXBitmap;
class RKMaterialList;
class GridMaterialMipMap;
struct MipLoadRecord;
struct ListLoadRecord;

constexpr u32 kGridMipLevels = 9;
constexpr i32 kGridNoMipLevel = 9;

class GridMaterialMipLevel : public SmartPtrBase {
 public:
  GridMaterialMipLevel(u32 level, GridMaterialMipMap* map);
  ~GridMaterialMipLevel() override;

  // The mip map's bitmap, and this level's image of it; null while not loaded.
  GFXBitmap* GetBitmap() const;
  const u8* GetImage() const;
  u32 GetLevel() const { return level; }
  GridMaterialMipMap* GetMipMap() const { return mipMap.Get(); }
  // Another level of the same mip map.
  GridMaterialMipLevel* Request(u32 other);

 private:
  u32 level;
  TSmartPtr<GridMaterialMipMap> mipMap;
};

class GridMaterialMipMap : public SmartPtrBase {
 public:
  // The mip map of that texture name, shared; made when the name is new.
  static GridMaterialMipMap* Get(const char* textureName);
  // The level object, with its load posted when the level is finer than what is loaded;
  // null when no terrain volume holds the texture file.
  GridMaterialMipLevel* GetLevel(u32 level);
  // Collects the finished loads in posting order, up to the first unfinished one.
  static void ServicePending();
  static u32 GetPendingCount();

  ~GridMaterialMipMap() override;
  const char* GetName() const { return name.c_str(); }
  GFXBitmap* GetBitmap() const { return bitmap; }
  i32 GetLoadedLevel() const { return loadedLevel; }
  bool HasPendingLoad() const { return pendingLoad != nullptr; }

 private:
  friend class GridMaterialMipLevel;
  explicit GridMaterialMipMap(const char* textureName);
  void ReleaseLevel(u32 level);
  void Complete(MipLoadRecord* record);

  std::string name;
  GFXBitmap* bitmap = nullptr;
  GridMaterialMipLevel* levelObjects[kGridMipLevels] = {};
  i32 loadedLevel = kGridNoMipLevel;
  MipLoadRecord* pendingLoad = nullptr;
};

class GridMaterialList : public SmartPtrBase {
 public:
  GridMaterialList();
  explicit GridMaterialList(std::unique_ptr<RKMaterialList> list);
  ~GridMaterialList() override;

  // The list of that file name, shared; a new one starts loading. Null when no terrain
  // volume holds the file.
  static GridMaterialList* Request(const char* fileName);
  static void ServicePending();
  static u32 GetPendingCount();

  // Null while the list has not loaded.
  RKMaterialList* GetMaterialList() const { return list.get(); }
  void SetMaterialList(std::unique_ptr<RKMaterialList> loaded);
  // The level object of a texture material; null for another kind, an index outside the
  // list or a list not loaded.
  GridMaterialMipLevel* GetMipLevel(i32 index, u32 level);
  const char* GetName() const { return name.c_str(); }

 private:
  void Complete(ListLoadRecord* record);

  std::string name;
  std::unique_ptr<RKMaterialList> list;
  std::vector<TSmartPtr<GridMaterialMipMap>> mipMaps;
  ListLoadRecord* pendingLoad = nullptr;
};

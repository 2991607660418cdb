// The table of blocks of one grid file: each block's description, the block itself loaded on
// demand, and the release of the least recently used blocks.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine3d/terrain/GridMaterialList.h"
#include "foundation/SmartPtr.h"
#include "foundation/Types.h"

class GridBlock;
class StreamIO;
class VolumeStream;

struct GridBlockEntry {
  std::unique_ptr<char[]> name;
  u32 nameBytes = 0;  // what the name charged to the budget
  u32 id = 0;
  std::unique_ptr<GridBlock> block;
  i32 sizeX = 0;
  i32 sizeY = 0;
  i32 finestLevel = 0;
  i32 topLevel = 0;
  i32 lowest = 0;
  i32 highest = 0;
  TSmartPtr<GridMaterialList> materialList;
  std::unique_ptr<char[]> materialName;
  u32 materialNameBytes = 0;
  // The use counter at the last use. A 64-bit stamp and a flag of its own keep the order
  // sound however long the program runs.
  u64 priority = 0;
  bool pinned = false;

  const char* GetName() const { return name.get(); }
  const char* GetMaterialName() const { return materialName.get(); }
};

class GridBlockList {
 public:
  GridBlockList();
  ~GridBlockList();
  GridBlockList(const GridBlockList&) = delete;
  GridBlockList& operator=(const GridBlockList&) = delete;

  // Reads the block table (entry 200); false, and the list empty, when it is missing or
  // does not hold what its count and string lengths say.
  bool Load(VolumeStream& stream);
  GridBlockEntry* FindEntry(u32 id);
  // The block of id, loaded when needed; null for an id the table does not hold or a block
  // that does not load.
  GridBlock* GetBlock(u32 id, VolumeStream& stream);
  void Pin(u32 id);
  void Touch(u32 id);
  // Keeps the blocks of the first keep entries in order of use (pinned first) and releases
  // the others.
  void Trim(i32 keep);
  // Takes the block over, as a block the table had loaded.
  bool AddEntry(std::unique_ptr<GridBlock> block);
  void SetName(GridBlockEntry* entry, const char* text);
  void SetMaterialName(GridBlockEntry* entry, const char* text);
  // Releases every block and entry.
  void Clear();

  i32 GetCount() const { return static_cast<i32>(entries.size()); }
  GridBlockEntry* GetEntry(i32 i) { return entries[static_cast<size_t>(i)].get(); }
  u64 GetUseCounter() const { return useCounter; }

 private:
  void Stamp(GridBlockEntry* entry);
  static void ReleaseBlock(GridBlockEntry* entry);

  std::vector<std::unique_ptr<GridBlockEntry>> entries;
  u64 useCounter = 0;
};

// A u32 length, then that many bytes: a zero-terminated copy charged to the budget by the
// length read. Null for a length of 0 or over kGridMaxStringLength, or a short read.
std::unique_ptr<char[]> ReadSizedBuffer(StreamIO& stream, u32* charged);
bool WriteSizedString(StreamIO& stream, const char* text);

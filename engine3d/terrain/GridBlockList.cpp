/*
 * Keeps track of a grid file's blocks and of what they cost in memory. Load fills the entries with
 * descriptions and names alone; GetBlock attaches the block itself on first use, and Trim drops
 * blocks while their entries stay, so a dropped block can be loaded again. A use counter stamped
 * into the entries gives Trim its order, and pinned entries are passed over. Block and string
 * charges made to gGridMemoryBudget are given back on release, so both must go through the release
 * helpers.
 */
#include "engine3d/terrain/GridBlockList.h"

#include <algorithm>
#include <cstring>

#include "engine3d/terrain/GridFile.h"
#include "engine3d/terrain/GridMemoryBudget.h"
#include "foundation/VolumeStream.h"
#include "platform/kernel/System.h"

namespace {

// GetBlock and AddEntry add this charge for a loaded block and ReleaseBlock takes it off, so all
// three must use the same amount.
constexpr u32 kBlockCharge = 52;

std::unique_ptr<char[]> CopyString(const char* text, u32* charged) {
  *charged = 0;
  if (!text) return nullptr;
  const size_t length = std::strlen(text) + 1;
  std::unique_ptr<char[]> copy(new char[length]);
  std::memcpy(copy.get(), text, length);
  *charged = static_cast<u32>(length);
  gGridMemoryBudget.Add(*charged);
  return copy;
}

// The charge is zeroed along with the text, so releasing an empty string subtracts 0.
void ReleaseString(std::unique_ptr<char[]>& text, u32& charged) {
  gGridMemoryBudget.Subtract(charged);
  charged = 0;
  text.reset();
}

}  // namespace

std::unique_ptr<char[]> ReadSizedBuffer(StreamIO& stream, u32* charged) {
  *charged = 0;
  u32 length = 0;
  if (!stream.Read(4, &length) || length == 0 || length > kGridMaxStringLength) return nullptr;
  // One byte more than is read, for the terminator. WriteSizedString already counts its zero:
  // "oak" is stored with length 4, read into 5 bytes and charged as 4, just as CopyString charges
  // it.
  std::unique_ptr<char[]> text(new char[length + 1]);
  if (!stream.Read(length, text.get())) return nullptr;
  // The stored zero is not trusted.
  text[length] = '\0';
  *charged = length;
  gGridMemoryBudget.Add(length);
  return text;
}

bool WriteSizedString(StreamIO& stream, const char* text) {
  const u32 length = static_cast<u32>(std::strlen(text)) + 1;
  return stream.Write(4, &length) && stream.Write(length, text);
}

GridBlockList::GridBlockList() = default;

// The members' own destructors would free the memory but leave its charges in the budget.
GridBlockList::~GridBlockList() { Clear(); }

void GridBlockList::ReleaseBlock(GridBlockEntry* entry) {
  if (!entry->block) return;
  gGridMemoryBudget.Subtract(kBlockCharge);
  entry->block.reset();
}

void GridBlockList::Clear() {
  for (auto& entry : entries) {
    ReleaseBlock(entry.get());
    ReleaseString(entry->name, entry->nameBytes);
    ReleaseString(entry->materialName, entry->materialNameBytes);
  }
  entries.clear();
}

bool GridBlockList::Load(VolumeStream& stream) {
  Clear();
  const u32 size = stream.GetSizeById(kGridBlockTableEntry);
  if (size == kVolumeNoSize || !stream.OpenById(kGridBlockTableEntry)) return false;
  u8 head[8];
  bool ok = size >= 8 && stream.Read(8, head);
  const u32 count = ok ? GridReadU32(head + 4) : 0;
  // Dividing the room left, instead of multiplying the count, keeps a huge count from wrapping in
  // 32 bits and passing the test.
  if (ok && count > (size - 8) / kGridTableRecordSize) {
    plat::DebugPrintf("GridBlockList: %u blocks do not fit a table of %u bytes\n", count, size);
    ok = false;
  }
  // Sized only once the count is known to fit the entry, so a damaged count never asks for
  // more memory than the file holds.
  std::vector<u8> records(ok ? static_cast<size_t>(count) * kGridTableRecordSize : 0);
  ok = ok && (records.empty() || stream.Read(static_cast<u32>(records.size()), records.data()));
  // The strings follow all the records, entry by entry with the name first, so the reads must keep
  // this order. A nonzero word at 0 or 40 says the string is present.
  for (u32 i = 0; ok && i < count; ++i) {
    const u8* r = records.data() + static_cast<size_t>(i) * kGridTableRecordSize;
    auto entry = std::make_unique<GridBlockEntry>();
    entry->id = GridReadU32(r + 4);
    entry->sizeX = GridReadI32(r + 12);
    entry->sizeY = GridReadI32(r + 16);
    entry->finestLevel = GridReadI32(r + 20);
    entry->topLevel = GridReadI32(r + 24);
    entry->lowest = GridReadI32(r + 28);
    entry->highest = GridReadI32(r + 32);
    entry->priority = useCounter;
    if (GridReadU32(r) != 0) {
      entry->name = ReadSizedBuffer(stream, &entry->nameBytes);
      ok = entry->name != nullptr;
    }
    if (ok && GridReadU32(r + 40) != 0) {
      entry->materialName = ReadSizedBuffer(stream, &entry->materialNameBytes);
      ok = entry->materialName != nullptr;
    }
    // Added even when a string failed to read, so that Clear below finds the entry and gives back
    // the charge of a name already read.
    entries.push_back(std::move(entry));
  }
  stream.Close();
  if (!ok) {
    plat::DebugPrintf("GridBlockList: the block table is damaged\n");
    Clear();
  }
  return ok;
}

GridBlockEntry* GridBlockList::FindEntry(u32 id) {
  for (auto& entry : entries) {
    if (entry->id == id) return entry.get();
  }
  return nullptr;
}

void GridBlockList::Stamp(GridBlockEntry* entry) { entry->priority = useCounter++; }

GridBlock* GridBlockList::GetBlock(u32 id, VolumeStream& stream) {
  GridBlockEntry* entry = FindEntry(id);
  if (!entry) return nullptr;
  if (!entry->block) {
    auto block = std::make_unique<GridBlock>();
    // Charged ahead of the load and taken off again on failure. The entry then stays without a
    // block, so the next call tries the load again.
    gGridMemoryBudget.Add(kBlockCharge);
    if (block->Load(id, stream) && block->MapLevels(stream)) {
      // The list is held by the entry, so it outlasts a released block and is set again on each
      // reload.
      if (entry->materialList) block->SetMaterialList(entry->materialList);
      entry->block = std::move(block);
    } else {
      plat::DebugPrintf("GridBlockList: block %u does not load\n", id);
      block.reset();
      gGridMemoryBudget.Subtract(kBlockCharge);
    }
  }
  if (!entry->pinned) Stamp(entry);
  return entry->block.get();
}

void GridBlockList::Pin(u32 id) {
  if (GridBlockEntry* entry = FindEntry(id)) entry->pinned = true;
}

void GridBlockList::Touch(u32 id) {
  if (GridBlockEntry* entry = FindEntry(id)) {
    entry->pinned = false;
    Stamp(entry);
  }
}

void GridBlockList::Trim(i32 keep) {
  // Sorting changes which entry an index gives, while entry pointers stay good. With keep 2 and
  // unpinned priorities 5, 9 and 7 the order becomes 9, 7, 5 and only the last block goes.
  std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
    if (a->pinned != b->pinned) return a->pinned;
    return a->priority > b->priority;
  });
  // A pinned entry keeps its block until it is touched again: the grid file holds its root
  // by pointer while it is open.
  for (size_t i = static_cast<size_t>(std::max(keep, 0)); i < entries.size(); ++i) {
    if (!entries[i]->pinned) ReleaseBlock(entries[i].get());
  }
}

bool GridBlockList::AddEntry(std::unique_ptr<GridBlock> block) {
  if (!block) return false;
  auto entry = std::make_unique<GridBlockEntry>();
  entry->id = block->GetId();
  GridCellMap* finest = block->GetLevel(0);
  entry->sizeX = finest ? static_cast<i32>(finest->xExponent) + 1 : 0;
  entry->sizeY = finest ? static_cast<i32>(finest->yExponent) + 1 : 0;
  entry->finestLevel = block->GetFinestLevel();
  entry->topLevel = block->GetTopLevel();
  entry->lowest = block->InheritsHeights() ? kGridNoLowest : block->GetLowest();
  entry->highest = block->InheritsHeights() ? kGridNoHighest : block->GetHighest();
  // Until it is first used, an added block sorts as the most recent.
  entry->priority = useCounter;
  gGridMemoryBudget.Add(kBlockCharge);
  entry->block = std::move(block);
  entries.push_back(std::move(entry));
  return true;
}

void GridBlockList::SetName(GridBlockEntry* entry, const char* text) {
  if (!entry) return;
  // The old text is freed before the copy is made, so text must not point into it. A null text
  // just removes the name.
  ReleaseString(entry->name, entry->nameBytes);
  entry->name = CopyString(text, &entry->nameBytes);
}

void GridBlockList::SetMaterialName(GridBlockEntry* entry, const char* text) {
  if (!entry) return;
  ReleaseString(entry->materialName, entry->materialNameBytes);
  entry->materialName = CopyString(text, &entry->materialNameBytes);
}

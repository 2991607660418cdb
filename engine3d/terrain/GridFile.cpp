/*
 * Loads a terrain file of linked blocks and finds the square, height, normal and material under a
 * world point. Opening reads the header, the block list and the root block; a query then descends
 * from the root's top level through subdivided squares and links to further blocks until it meets
 * a leaf or the requested level. GridBlock holds the levels, mostly used in place from the
 * stream's data, and a table of heights that the squares' corners index. GridSquare holds the
 * corner heights of one square and interpolates them. Throughout, a square's side is two to the
 * power of the file shift plus its level.
 */
#include "engine3d/terrain/GridFile.h"

#include <algorithm>
#include <cstring>

#include "engine3d/RKMaterial.h"
#include "engine3d/terrain/GridMemoryBudget.h"
#include "platform/kernel/System.h"

// Loading adds this to every level and subtracts it from the file shift, so the side of a square
// stays the same. It must not change while a file is open, since blocks loaded later would no
// longer match the stored shift.
i32 gGridLevelBias = 0;

namespace {

constexpr u32 kHeightTableBytes = kGridHeightTableSize * 4;
constexpr u32 kMaxLevels = 32;
// Two exponents of at most 15 add up to 30, so the node count 1 << (x + y) fits in a u32.
constexpr u32 kMaxExponent = 15;
// A descent that follows more links than this is going round in circles.
constexpr i32 kMaxLinkSteps = 64;
// Shifts of world coordinates stay below the sign bit.
constexpr i32 kMaxShift = 30;
// No grid has more levels than an area has halvings down to a metre; anything far past
// that is a damaged header.
constexpr i32 kMaxLevel = 64;

// v x 2^s for either sign of s, in 64 bits, so that negative values shift as the system's
// arithmetic shifts do.
i64 ShiftBy(i64 v, i32 s) {
  if (s >= 0) return v * (static_cast<i64>(1) << s);
  return v >> -s;
}

// Saturates instead of wrapping, so that bounds beyond the i32 range end at its limits.
i32 Clamp32(i64 v) { return static_cast<i32>(std::clamp<i64>(v, INT32_MIN, INT32_MAX)); }

Point2I ShiftRight(Point2I p, i32 s) { return {p.x >> s, p.y >> s}; }

// 2^-shift by shift, as the height arithmetic multiplies by it.
f32 InverseSide(i32 shift) {
  // Built once, on first use. Entry 3 is 0.125, the inverse of a side of 8.
  static const auto table = [] {
    std::vector<f32> t(32);
    f32 v = 1.0f;
    for (auto& e : t) {
      e = v;
      v *= 0.5f;
    }
    return t;
  }();
  return table[static_cast<size_t>(std::clamp(shift, 0, 31))];
}

}  // namespace

void GridNode::UpdateMaxCorner() {
  // Corners are indices into the height table. The missing marker is passed over, and a square
  // with no corner present gets 0.
  u8 largest = 0;
  for (u8 c : corners) {
    if (c != kGridMissingCorner && c > largest) largest = c;
  }
  maxCorner = largest;
}

GridNode* GridCellMap::FindSquare(Point2I cell) const {
  if (!nodes || cell.x < 0 || cell.y < 0 || cell.x >= SquaresWide() || cell.y >= SquaresHigh()) {
    return nullptr;
  }
  // A node holds two by two squares, so the halved cell picks the node and the low bits pick the
  // square in it. With xExponent 2, cell (5,3) is node 4 + 2 = 6, square 1 + 2 = 3.
  const u32 index = (static_cast<u32>(cell.y >> 1) << xExponent) + static_cast<u32>(cell.x >> 1);
  GridQuad* node = GetNode(index);
  return node ? &node->squares[(cell.x & 1) + 2 * (cell.y & 1)] : nullptr;
}

// ---- GridSquare ----

void GridSquare::SetShift(i32 s) {
  shift = std::clamp(s, 0, kMaxShift);
  side = 1 << shift;
}

bool GridSquare::HasMissingCorner() const {
  return std::any_of(std::begin(h), std::end(h), [](i32 v) { return v == kGridMissingHeight; });
}

// The centre corner of each child takes an edge midpoint of the parent rather than its
// centre; stored files were made against this rule, so it stays.
void GridSquare::FillMissingCorners(Point2I cell, const i32 p[4]) {
  // Corners 0 to 3 lie at (0,0), (0,side), (side,side) and (side,0). The column's parity says
  // which side of the parent the child touches; its row needs no test, because each corner's
  // formula suits both rows. Parent heights 10, 20, 30, 40 and an even column give 15, 15, 25, 25.
  // Only missing corners are replaced.
  const i32 b = (cell.x & 1) ? 2 : 0;
  auto mean = [](i32 a, i32 c) { return static_cast<i32>((static_cast<i64>(a) + c) / 2); };
  const i32 filled[4] = {mean(p[0], p[b + 1]), mean(p[1], p[b]), mean(p[2], p[b + 1]),
                         mean(p[3], p[b])};
  for (int k = 0; k < 4; ++k) {
    if (h[k] == kGridMissingHeight) h[k] = filled[k];
  }
}

i32 GridSquare::ChooseDiagonal() const {
  // The square is split along the diagonal whose two ends have the smaller sum: 0 joins corners 0
  // and 2, 1 joins corners 1 and 3. Equal sums mean that the four corners lie in one plane, so 2
  // needs no split.
  const i64 d = (static_cast<i64>(h[0]) + h[2]) - (static_cast<i64>(h[1]) + h[3]);
  return d > 0 ? 1 : (d < 0 ? 0 : 2);
}

f32 GridSquare::GetHeightAtPoint(i32 u, i32 v) const {
  // Height differences are multiplied by offsets of up to 2^30, which needs 64 bits.
  const i64 s = side;
  const i64 h0 = h[0], h1 = h[1], h2 = h[2], h3 = h[3];
  i64 base = 0;
  i64 sum = 0;
  // Each branch starts from the corner at the triangle's right angle and adds the slopes along its
  // two edges. Corners 0, 8, 8, 4 with side 8 at (2,6) choose case 0 and base 8; the sum is 0 * 2
  // - 8 * 2 = -16, an eighth of that is -2, and the height is 6.
  switch (ChooseDiagonal()) {
    case 0:
      if (u > v) {
        base = h3;
        sum = (h0 - h3) * (s - u) + (h2 - h3) * v;
      } else {
        base = h1;
        sum = (h2 - h1) * u + (h0 - h1) * (s - v);
      }
      break;
    case 1:
      if (s - u <= v) {
        base = h2;
        sum = (h1 - h2) * (s - u) + (h3 - h2) * (s - v);
      } else {
        base = h0;
        sum = (h3 - h0) * u + (h1 - h0) * v;
      }
      break;
    case 2:
      base = h0;
      sum = (h3 - h0) * u + (h1 - h0) * v;
      break;
    default:
      return 0.0f;
  }
  return static_cast<f32>(base) + static_cast<f32>(sum) * InverseSide(shift);
}

Point3F GridSquare::GetNormalAt(i32 u, i32 v) const {
  const f32 h0 = static_cast<f32>(h[0]), h1 = static_cast<f32>(h[1]);
  const f32 h2 = static_cast<f32>(h[2]), h3 = static_cast<f32>(h[3]);
  const f32 s = static_cast<f32>(side);
  // The triangle tests must match those in GetHeightAtPoint, or the normal would belong to the
  // other half. The result is not of unit length: its z is the side, and a level square gives (0,
  // 0, side).
  switch (ChooseDiagonal()) {
    case 0:
      return u > v ? Point3F(h0 - h3, h3 - h2, s) : Point3F(h1 - h2, h0 - h1, s);
    case 1:
      return side - u <= v ? Point3F(h1 - h2, h3 - h2, s) : Point3F(h0 - h3, h0 - h1, s);
    default:
      return Point3F(h1 - h2, h0 - h1, s);
  }
}

// ---- GridBlock ----

GridBlock::GridBlock() = default;

GridBlock::~GridBlock() {
  // Both steps return to the shared budget what the block added to it; the height table itself is
  // freed by its own pointer.
  ReleaseLevels();
  if (ownHeights) gGridMemoryBudget.Subtract(kHeightTableBytes);
}

void GridBlock::ReleaseLevels() {
  if (!records) return;
  for (u32 i = 0; i < levelCount; ++i) {
    // Only nodes that were copied belong to the block. The others point into the stream's data and
    // must not be deleted.
    if (records[i].owns) {
      gGridMemoryBudget.Subtract(records[i].nodeCount * kGridNodeSize);
      delete[] records[i].nodes;
    }
    records[i].nodes = nullptr;
  }
  // The same sum that MapLevels added, so levelCount must not change while levels are mapped.
  gGridMemoryBudget.Subtract(kGridLevelRecordSize * levelCount + 4 * levelCount);
  records.reset();
  levels.reset();
  mappedSource = nullptr;
}

bool GridBlock::Load(u32 blockId, VolumeStream& stream) {
  const u32 size = stream.GetSizeById(blockId);
  if (size == kVolumeNoSize || size < kGridBlockHeaderFixed || !stream.OpenById(blockId)) {
    return false;
  }
  u8 head[kGridBlockHeaderFixed];
  bool ok = stream.Read(kGridBlockHeaderFixed, head);
  id = blockId;
  topIndex = GridReadU32(head + 8);
  thirdWord = GridReadU32(head + 12);
  finestLevel = GridReadI32(head + 16);
  topLevel = GridReadI32(head + 20);
  lowest = GridReadI32(head + 24);
  highest = GridReadI32(head + 28);
  inheritHeights = GridReadU32(head + 32) != 0 ? 1 : 0;
  // An inheriting block stores no table, and its tail follows the header directly.
  if (ok && !inheritHeights) {
    ownHeights.reset(new i32[kGridHeightTableSize]);
    gGridMemoryBudget.Add(kHeightTableBytes);
    u8 table[kHeightTableBytes];
    ok = stream.Read(kHeightTableBytes, table);
    for (u32 i = 0; i < kGridHeightTableSize; ++i) ownHeights[i] = GridReadI32(table + 4 * i);
    // A corner that carries the missing index thus reads as a missing height without a test at
    // each lookup.
    ownHeights[kGridMissingCorner] = kGridMissingHeight;
    heights_ = ownHeights.get();
  }
  u8 tail[8];
  ok = ok && stream.Read(8, tail);
  stream.Close();
  inheritMaterials = ok && GridReadU32(tail) != 0 ? 1 : 0;
  levelCount = ok ? GridReadU32(tail + 4) : 0;
  // Record 0 is the finest level, so the top one must be as many levels above it as its index:
  // finest -2 and top index 5 require top level 3. The check comes before the bias, which would
  // shift both alike.
  if (ok && (levelCount == 0 || levelCount > kMaxLevels || topIndex >= levelCount ||
             static_cast<i64>(topLevel) != static_cast<i64>(finestLevel) + topIndex ||
             finestLevel < -kMaxShift || finestLevel > kMaxShift)) {
    plat::DebugPrintf("GridBlock: block %u has %u levels, top %u, levels %d..%d\n", blockId,
                      levelCount, topIndex, finestLevel, topLevel);
    ok = false;
  }
  if (!ok) {
    // With a count of 0, GetLevel returns null for every index.
    levelCount = 0;
    return false;
  }
  finestLevel += gGridLevelBias;
  topLevel += gGridLevelBias;
  return true;
}

// Every level inside the entry, each a whole grid of nodes, every subdivided square pointing
// at a node of the next finer level.
bool GridBlock::CheckLevels(const u8* data, u32 size) const {
  // Counted in 64 bits, because level sizes read from the data could wrap a u32 and pass the size
  // test.
  u64 offset = 4 + static_cast<u64>(kGridLevelRecordSize) * levelCount;
  if (offset > size) return false;
  std::vector<u32> counts(levelCount);
  for (u32 i = 0; i < levelCount; ++i) {
    const u8* r = data + 4 + i * kGridLevelRecordSize;
    const u32 count = GridReadU32(r + 4), x = GridReadU32(r + 8), y = GridReadU32(r + 12);
    if (x > kMaxExponent || y > kMaxExponent || count != (1u << (x + y))) return false;
    counts[i] = count;
    offset += static_cast<u64>(count) * kGridNodeSize;
    if (offset > size) return false;
  }
  // The nodes are read only now that the first pass has shown every level to lie inside the entry.
  const u8* nodes = data + 4 + kGridLevelRecordSize * levelCount;
  for (u32 i = 0; i < levelCount; ++i) {
    for (u32 k = 0; k < counts[i] * 4; ++k) {
      // Put together from bytes, low byte first, because the entry may start at an address unfit
      // for a u16.
      const u16 word =
          static_cast<u16>(nodes[k * kGridSquareSize] | nodes[k * kGridSquareSize + 1] << 8);
      if ((word & kGridTypeMask) == kGridSubdivided &&
          (i == 0 || (word & kGridIndexMask) >= counts[i - 1])) {
        return false;
      }
    }
    nodes += static_cast<size_t>(counts[i]) * kGridNodeSize;
  }
  return true;
}

bool GridBlock::MapLevels(VolumeStream& stream) {
  // Needs a successful Load first, for the id and the level count. The levels have an entry of
  // their own, whose id is the block's with a flag bit set.
  const u32 entryId = id | kGridLevelsEntryFlag;
  const u8* data = stream.GetDataPointerById(entryId);
  const VolumeEntry* entry = stream.FindById(entryId);
  if (!data || !entry || !CheckLevels(data, entry->size)) {
    plat::DebugPrintf("GridBlock: the levels of block %u are missing, coded or damaged\n", id);
    return false;
  }
  gGridMemoryBudget.Add(kGridLevelRecordSize * levelCount + 4 * levelCount);
  records.reset(new GridCellMap[levelCount]);
  levels.reset(new GridCellMap*[levelCount]);
  const u8* nodes = data + 4 + kGridLevelRecordSize * levelCount;
  for (u32 i = 0; i < levelCount; ++i) {
    const u8* r = data + 4 + i * kGridLevelRecordSize;
    GridCellMap& map = records[i];
    map.nodeCount = GridReadU32(r + 4);
    map.xExponent = GridReadU32(r + 8);
    map.yExponent = GridReadU32(r + 12);
    // Squares in one row of nodes, four to a node: xExponent 3 gives 8 nodes and 32 squares.
    map.rowStep = 1u << (map.xExponent + 2);
    const size_t bytes = static_cast<size_t>(map.nodeCount) * kGridNodeSize;
    if (reinterpret_cast<uintptr_t>(nodes) % alignof(GridQuad) == 0) {
      // Used in place, so the stream's data must outlive the block, and a write to a node changes
      // that data.
      map.nodes = reinterpret_cast<GridQuad*>(const_cast<u8*>(nodes));
    } else {
      // An entry placed at an odd offset cannot be used in place.
      map.nodes = new GridQuad[map.nodeCount];
      std::memcpy(static_cast<void*>(map.nodes), nodes, bytes);
      map.owns = 1;
      gGridMemoryBudget.Add(static_cast<u32>(bytes));
    }
    levels[i] = &map;
    nodes += bytes;
  }
  mappedSource = &stream;
  return true;
}

GridCellMap* GridBlock::GetLevel(i32 index) const {
  // Indices count records from the finest, not level numbers; before MapLevels there are none.
  if (!levels || index < 0 || static_cast<u32>(index) >= levelCount) return nullptr;
  return levels[static_cast<size_t>(index)];
}

void GridBlock::SetMaterialList(GridMaterialList* list) {
  materialList = list;
  // A null list makes the block inherit again, and the parent's list arrives the next time
  // GetLinkedBlock reaches it.
  inheritMaterials = list ? 0 : 1;
}

void GridBlock::SetHeightTable(const i32* table) {
  // The first table of its own is charged to the budget once; later calls overwrite it in place.
  // The caller keeps its table, which must hold kGridHeightTableSize values.
  if (!ownHeights) {
    ownHeights.reset(new i32[kGridHeightTableSize]);
    gGridMemoryBudget.Add(kHeightTableBytes);
    inheritHeights = 0;
  }
  std::memcpy(ownHeights.get(), table, kHeightTableBytes);
  ownHeights[kGridMissingCorner] = kGridMissingHeight;
  heights_ = ownHeights.get();
  // Taken over the table's values, whether or not a square uses them. The range stops before the
  // missing marker, which would distort it.
  lowest = *std::min_element(ownHeights.get(), ownHeights.get() + kGridMissingCorner);
  highest = *std::max_element(ownHeights.get(), ownHeights.get() + kGridMissingCorner);
}

void GridBlock::GetSquareCorners(const GridNode* square, i32 out[4]) const {
  // A block that has no table yet reports all four corners as missing.
  for (int k = 0; k < 4; ++k) out[k] = heights_ ? heights_[square->corners[k]] : kGridMissingHeight;
}

// ---- GridFile ----

GridFile::GridFile() = default;

GridFile::~GridFile() { Close(); }

bool GridFile::Open(const char* path) {
  if (!stream.Open(path)) return false;
  if (!Load(stream)) {
    // A tile that does not load is no tile: the caller falls back to the stub.
    Close();
    return false;
  }
  loaded = 1;
  return true;
}

bool GridFile::Load(VolumeStream& source) {
  const u32 size = source.GetSizeById(kGridHeaderEntry);
  u8 head[kGridHeaderSize];
  if (size == kVolumeNoSize || size < kGridHeaderSize || !source.OpenById(kGridHeaderEntry)) {
    return false;
  }
  const bool read = source.Read(kGridHeaderSize, head);
  source.Close();
  if (!read || GridReadU32(head) != kGridFormatWord) return false;
  // The shift and the levels are small numbers; a damaged header's are refused before the
  // level bias is applied to them.
  const i64 shift = i64{GridReadI32(head + 8)} - gGridLevelBias;
  const i64 lowLevel = i64{GridReadI32(head + 36)} + gGridLevelBias;
  const i64 highLevel = i64{GridReadI32(head + 40)} + gGridLevelBias;
  if (shift < -kMaxShift || shift > kMaxShift || lowLevel < -kMaxLevel || lowLevel > kMaxLevel ||
      highLevel < -kMaxLevel || highLevel > kMaxLevel) {
    plat::DebugPrintf("GridFile: the header's shift or levels are out of range\n");
    return false;
  }
  capacity = GridReadU32(head + 4);
  fileShift = static_cast<i32>(shift);
  origin.Set(GridReadI32(head + 12), GridReadI32(head + 16));
  // Provisional, since UpdateBounds replaces these with the extent of the root once it is loaded.
  bounds.Set(GridReadI32(head + 20), GridReadI32(head + 24), GridReadI32(head + 28),
             GridReadI32(head + 32));
  levelRange.x = static_cast<i32>(lowLevel);
  levelRange.y = static_cast<i32>(highLevel);
  heightRange.x = GridReadI32(head + 44);
  heightRange.y = GridReadI32(head + 48);
  if (fileShift < -kMaxShift || fileShift > kMaxShift || !blockList.Load(source)) return false;
  // The file shift must be set by now, because GetLinkedBlock checks the block's sides against it.
  // The root has no parent to inherit from.
  root = GetLinkedBlock(nullptr, kGridRootBlockId);
  if (!root) {
    plat::DebugPrintf("GridFile: the root block does not load\n");
    return false;
  }
  blockList.Pin(kGridRootBlockId);
  UpdateBounds();
  return true;
}

bool GridFile::Close() {
  // The blocks go before the volume is closed, because their nodes may point into its data.
  blockList.Touch(kGridRootBlockId);
  blockList.Trim(0);
  blockList.Clear();
  root = nullptr;
  stream.CloseVolume();
  loaded = 0;
  bounds.Set(origin.x, origin.y, origin.x, origin.y);
  return true;
}

void GridFile::SetOrigin(Point2I o) {
  origin = o;
  UpdateBounds();
}

void GridFile::UpdateBounds() {
  if (!root) {
    bounds.Set(origin.x, origin.y, origin.x, origin.y);
    return;
  }
  // The origin counts squares of the root's top level. File shift 2 and top level 3 give a side of
  // 32, so origin 2 starts at 64; with xExponent 1 the grid is 4 squares or 128 units wide and
  // ends at 192.
  const i32 shift = fileShift + root->GetTopLevel();
  const GridCellMap* top = root->GetLevel(static_cast<i32>(root->GetTopIndex()));
  const i64 left = ShiftBy(origin.x, shift);
  const i64 topY = ShiftBy(origin.y, shift);
  bounds.Set(Clamp32(left), Clamp32(topY),
             Clamp32(left + ShiftBy(1, shift + static_cast<i32>(top->xExponent) + 1)),
             Clamp32(topY + ShiftBy(1, shift + static_cast<i32>(top->yExponent) + 1)));
}

void GridFile::UpdateRanges() {
  // Starting from inverted extremes lets the first entry set all four. With no entries they stay
  // inverted.
  levelRange.x = INT32_MAX;
  levelRange.y = INT32_MIN;
  heightRange.x = INT32_MAX;
  heightRange.y = INT32_MIN;
  for (i32 i = 0; i < blockList.GetCount(); ++i) {
    GridBlockEntry* entry = blockList.GetEntry(i);
    // A loaded block refreshes its entry first; for one that is not loaded, the figures stored in
    // the entry count.
    if (GridBlock* block = entry->block.get()) {
      entry->id = block->GetId();
      // One more than the node exponent, as each node is two squares wide.
      entry->sizeX = static_cast<i32>(block->GetLevel(0)->xExponent) + 1;
      entry->sizeY = static_cast<i32>(block->GetLevel(0)->yExponent) + 1;
      entry->finestLevel = block->GetFinestLevel();
      entry->topLevel = block->GetTopLevel();
      entry->lowest = block->InheritsHeights() ? kGridNoLowest : block->GetLowest();
      entry->highest = block->InheritsHeights() ? kGridNoHighest : block->GetHighest();
    }
    levelRange.x = std::min(levelRange.x, entry->finestLevel);
    levelRange.y = std::max(levelRange.y, entry->topLevel);
    heightRange.x = std::min(heightRange.x, entry->lowest);
    heightRange.y = std::max(heightRange.y, entry->highest);
  }
}

// Takes ownership of the block, whose levels must already be mapped, since the ranges and bounds
// read them.
void GridFile::SetRootBlock(GridBlock* block) {
  std::unique_ptr<GridBlock> owned(block);
  if (!owned) return;
  owned->id = kGridRootBlockId;
  // Taken before the move, which leaves the local pointer empty.
  root = owned.get();
  blockList.AddEntry(std::move(owned));
  blockList.Pin(kGridRootBlockId);
  UpdateRanges();
  UpdateBounds();
}

GridBlock* GridFile::GetLinkedBlock(GridBlock* parent, u32 id) {
  GridBlock* block = blockList.GetBlock(id, stream);
  if (!block) return nullptr;
  // The larger exponent plus one gives the block's extent. File shift 4, top level 20 and exponent
  // 6 add up to 31, over the limit, so such a block is refused.
  const GridCellMap* top = block->GetLevel(static_cast<i32>(block->GetTopIndex()));
  // Every square of the block must have a side the world's coordinates can hold.
  if (fileShift + block->GetFinestLevel() < 0 ||
      fileShift + block->GetTopLevel() +
              static_cast<i32>(std::max(top->xExponent, top->yExponent)) + 1 >
          kMaxShift) {
    return nullptr;
  }
  if (parent) {
    // Set anew on each call, so a block linked from several parents holds the list of the one it
    // was last reached through.
    if (block->InheritsMaterials()) block->materialList = parent->materialList;
    block->InheritHeightTable(parent->GetHeightTable());
  }
  return block;
}

bool GridFile::Descend(Point2I point, i32 minLevel, std::vector<GridSquareRef>* path,
                       GridSquareRef* out) {
  // The bounds are half open: a point on the right or lower edge is outside.
  if (!root || point.x < bounds.upperLeft.x || point.x >= bounds.lowerRight.x ||
      point.y < bounds.upperLeft.y || point.y >= bounds.lowerRight.y) {
    return false;
  }
  GridBlock* block = root;
  i32 record = static_cast<i32>(block->GetTopIndex());
  i32 level = block->GetFinestLevel() + record;
  i32 shift = fileShift + level;
  const i64 baseX = ShiftBy(origin.x, shift), baseY = ShiftBy(origin.y, shift);
  // rel is the point relative to the current block. Halving the squares only lowers the shift
  // applied to it; rel itself changes when a link is followed.
  Point2I rel(static_cast<i32>(point.x - baseX), static_cast<i32>(point.y - baseY));
  Point2I cell = ShiftRight(rel, shift);
  GridNode* square = block->GetLevel(record)->FindSquare(cell);
  // A square at a block's top level is its own parent, which GetSquare takes to mean that there is
  // none.
  GridNode* parent = square;
  Point2I blockOrigin = origin;
  for (i32 links = 0; square;) {
    // Recorded before the type is looked at, so the path includes link and empty squares and keeps
    // its entries even when the descent fails.
    if (path)
      path->push_back({block, blockOrigin, square, parent, ShiftRight(point, shift), level});
    const u16 type = square->GetType();
    if (type == kGridLeaf) break;
    if (type == kGridEmpty) return false;
    if (type == kGridSubdivided) {
      // Only a search without a path stops early at minLevel; FindCell goes on to the leaf.
      if (!path && level <= minLevel) break;
      GridCellMap* finer = block->GetLevel(record - 1);
      GridQuad* node = finer ? finer->GetNode(square->GetIndex()) : nullptr;
      if (!node) return false;
      parent = square;
      --record;
      --level;
      --shift;
      cell = ShiftRight(rel, shift);
      // The square's index names the node that replaces it, and the low bits of the finer cell
      // pick the quarter. A rel.x of 37 is cell 2 at shift 4 and cell 4 at shift 3, so the left
      // half.
      square = &node->squares[(cell.x & 1) + 2 * (cell.y & 1)];
      continue;
    }
    GridBlock* next = ++links > kMaxLinkSteps ? nullptr : GetLinkedBlock(block, square->GetIndex());
    // The linked block has to fit inside the linking square, so its top level may not be coarser.
    if (!next || level < next->GetTopLevel()) return false;
    const i32 nextShift = fileShift + next->GetTopLevel();
    // The linking square's corner, counted in top level squares of the new block, as the file's
    // origin is for the root. Cell 3 at shift 6 becomes 12 at shift 4.
    blockOrigin.Set(static_cast<i32>(ShiftBy(point.x >> shift, shift - nextShift)),
                    static_cast<i32>(ShiftBy(point.y >> shift, shift - nextShift)));
    // Uses the old cell and shift, so it must come before both are replaced.
    rel.Set(static_cast<i32>(rel.x - ShiftBy(cell.x, shift)),
            static_cast<i32>(rel.y - ShiftBy(cell.y, shift)));
    shift -= level - next->GetTopLevel();
    level = next->GetTopLevel();
    block = next;
    record = static_cast<i32>(block->GetTopIndex());
    cell = ShiftRight(rel, shift);
    square = block->GetLevel(record)->FindSquare(cell);
    parent = square;
  }
  // Reached with null when a block's top level does not cover the point.
  if (!square) return false;
  // The cell is given in world squares, not relative to the block; GetHeightAt relies on that.
  if (out) *out = {block, blockOrigin, square, parent, ShiftRight(point, shift), level};
  return true;
}

bool GridFile::FindSquare(Point2I point, GridSquareRef& out, i32 minLevel) {
  return Descend(point, minLevel, nullptr, &out);
}

bool GridFile::FindCell(Point2I point, std::vector<GridSquareRef>& path) {
  path.clear();
  return Descend(point, INT32_MIN, &path, nullptr);
}

void GridFile::GetSquare(const GridSquareRef& ref, GridSquare* out) const {
  ref.block->GetSquareCorners(ref.square, out->h);
  if (ref.parent && ref.parent != ref.square) {
    i32 parentCorners[4];
    ref.block->GetSquareCorners(ref.parent, parentCorners);
    // The world cell serves for the parity here, because a block starts on a whole top level
    // square and its finer cells are therefore offset by an even number.
    out->FillMissingCorners(ref.cell, parentCorners);
  }
  out->SetShift(fileShift + ref.level);
}

GridHeightQuery* GridFile::GetHeightAt(Point2I point) {
  // One result shared by all callers and overwritten by the next call, so copy what must last.
  static GridHeightQuery query;
  query = GridHeightQuery{};
  GridSquareRef ref;
  // Level 0 is the finest a height is taken from, even where finer squares are stored. A failed
  // search returns the default query.
  if (!FindSquare(point, ref, 0)) return &query;
  GridSquare square;
  GetSquare(ref, &square);
  if (square.HasMissingCorner()) return &query;
  // Cells round down, so u and v lie between 0 and side - 1 for negative points too.
  const i32 u = static_cast<i32>(point.x - ShiftBy(ref.cell.x, square.shift));
  const i32 v = static_cast<i32>(point.y - ShiftBy(ref.cell.y, square.shift));
  GridMaterialList* materials = ref.block->GetMaterialList();
  RKMaterialList* list = materials ? materials->GetMaterialList() : nullptr;
  const u8 index = ref.square->material;
  if (list && index != kGridNoMaterial && index < list->GetMaterialCount()) {
    query.material = list->GetMaterial(index);
  }
  query.height = square.GetHeightAtPoint(u, v);
  query.normal = square.GetNormalAt(u, v);
  return &query;
}

const i32* GridFile::GetRootHeightTable() const { return root ? root->GetHeightTable() : nullptr; }

void GridFile::SetRootHeightTable(const i32* heights) {
  if (root) SetBlockHeightTable(root, heights);
}

void GridFile::SetBlockHeightTable(GridBlock* block, const i32* heights) {
  block->SetHeightTable(heights);
  // The new table may change the block's lowest and highest height, and with them the file's
  // range.
  UpdateRanges();
}

void GridFile::SetRootMaterialList(GridMaterialList* list) {
  SetEntryMaterialList(kGridRootBlockId, list);
}

void GridFile::SetEntryMaterialList(u32 id, GridMaterialList* list) {
  GridBlockEntry* entry = blockList.FindEntry(id);
  if (!entry) return;
  // Kept in the entry as well, so a list can be set while the block is not loaded.
  entry->materialList = list;
  if (entry->block) entry->block->SetMaterialList(list);
}

void GridFile::SetEntryName(u32 id, const char* text) {
  blockList.SetName(blockList.FindEntry(id), text);
}

void GridFile::SetEntryMaterialName(u32 id, const char* text) {
  blockList.SetMaterialName(blockList.FindEntry(id), text);
}

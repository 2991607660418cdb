/*
 * Turns a terrain tile held in memory into the entries of a grid block file and stores them in a
 * volume. MakePyramidBlock builds a block from its finest level upward, reading each coarser level
 * off the one before it. The byte builders then lay out the tile header, the block table and each
 * block's header and levels, numbers low byte first. TileEntryBytes pairs these byte runs with
 * their entry ids, and WriteEntries stores them in that order. The builders take the tile as it
 * stands, so levels, topIndex and exponents must agree before they run.
 */
#include "tools/gridwriter/GridWriter.h"

#include <algorithm>
#include <cstdio>

#include "foundation/VolumeStream.h"

namespace gridwriter {

namespace {

class Bytes {
 public:
  void U32(u32 v) {
    // Shifting instead of copying memory gives the same bytes on any host: 0x01020304 is stored as
    // 04 03 02 01.
    for (int k = 0; k < 4; ++k) data.push_back(static_cast<u8>(v >> (8 * k)));
  }
  void I32(i32 v) { U32(static_cast<u32>(v)); }
  void Raw(const void* p, size_t n) {
    const u8* b = static_cast<const u8*>(p);
    data.insert(data.end(), b, b + n);
  }
  void String(const std::string& s) {
    // The stored length counts the closing zero, which c_str() guarantees: "ab" gives the number 3
    // and then three bytes.
    U32(static_cast<u32>(s.size()) + 1);
    Raw(s.c_str(), s.size() + 1);
  }
  std::vector<u8> data;
};

i32 TileLowest(const Tile& tile) {
  // An inheriting block returns this same start value, so it cannot change the minimum, and a tile
  // without heights of its own yields the value untouched.
  i32 v = kGridNoLowest;
  for (const auto& b : tile.blocks) v = std::min(v, b.Lowest());
  return v;
}

i32 TileHighest(const Tile& tile) {
  i32 v = kGridNoHighest;
  for (const auto& b : tile.blocks) v = std::max(v, b.Highest());
  return v;
}

// The result points into tile.blocks and holds only while that vector is unchanged; it is null
// when no block has the root id.
const Block* FindRoot(const Tile& tile) {
  for (const auto& b : tile.blocks) {
    if (b.id == kGridRootBlockId) return &b;
  }
  return nullptr;
}

}  // namespace

GridNode& Level::Square(i32 cx, i32 cy) {
  // Halving the cell gives its node, and the low bits pick one of the node's four squares. With
  // xExponent 2, cell (5, 3) lies in node (1 << 2) + 2 = 6, square 1 + 2 * 1 = 3.
  const size_t node = (static_cast<size_t>(cy >> 1) << xExponent) + static_cast<size_t>(cx >> 1);
  return nodes[node].squares[(cx & 1) + 2 * (cy & 1)];
}

i32 Block::Lowest() const {
  if (inheritHeights) return kGridNoLowest;
  // The entry at kGridMissingCorner stays out of the search, because BlockHeaderBytes writes
  // kGridMissingHeight there whatever the array holds.
  return *std::min_element(heights.begin(), heights.begin() + kGridMissingCorner);
}

i32 Block::Highest() const {
  if (inheritHeights) return kGridNoHighest;
  return *std::max_element(heights.begin(), heights.begin() + kGridMissingCorner);
}

Block MakePyramidBlock(u32 id, i32 finestLevel, u32 xExponent, u32 yExponent, u32 levelCount,
                       const CornerFn& corner, const MaterialFn& material) {
  Block block;
  block.id = id;
  block.finestLevel = finestLevel;
  // levelCount must be at least 1; the finest level is always built, and 0 would wrap this index
  // round.
  block.topIndex = levelCount - 1;
  Level finest{xExponent, yExponent, std::vector<GridQuad>(size_t{1} << (xExponent + yExponent))};
  // A node is two squares wide and two high, so xExponent 3 means 8 nodes and 16 squares across.
  const i32 wide = 2 << xExponent, high = 2 << yExponent;
  for (i32 cy = 0; cy < high; ++cy) {
    for (i32 cx = 0; cx < wide; ++cx) {
      GridNode& s = finest.Square(cx, cy);
      s.word = kGridLeaf;
      // Corners run round the square: its own vertex, then cy + 1, the opposite vertex, and cx +
      // 1. The callback is asked for vertices up to and including wide and high, and repeatedly
      // for shared ones, so it must give the same answer each time for neighbours to meet.
      s.corners[0] = corner(cx, cy);
      s.corners[1] = corner(cx, cy + 1);
      s.corners[2] = corner(cx + 1, cy + 1);
      s.corners[3] = corner(cx + 1, cy);
      s.material = material(cx, cy);
      s.UpdateMaxCorner();
    }
  }
  block.levels.push_back(std::move(finest));
  while (block.levels.size() < levelCount) {
    // This reference points into block.levels, and the push_back at the end of the loop may move
    // the elements, so the coarse level is finished before it is added.
    const Level& finer = block.levels.back();
    Level coarse{
        finer.xExponent ? finer.xExponent - 1 : 0, finer.yExponent ? finer.yExponent - 1 : 0, {}};
    // Squares without a finer node under them hold no terrain.
    GridQuad empty;
    for (auto& s : empty.squares) s = {kGridEmpty, {255, 255, 255, 255}, kGridNoMaterial, 0};
    coarse.nodes.assign(size_t{1} << (coarse.xExponent + coarse.yExponent), empty);
    // Normally the two terms are equal: a finer exponent of 3 gives 8 squares over 8 nodes. Once
    // the finer exponent is 0, the coarse level still has 2 squares but only 1 node lies below, so
    // the second one stays empty.
    const i32 w = std::min(2 << coarse.xExponent, 1 << finer.xExponent);
    const i32 h = std::min(2 << coarse.yExponent, 1 << finer.yExponent);
    for (i32 cy = 0; cy < h; ++cy) {
      for (i32 cx = 0; cx < w; ++cx) {
        const u32 index = (static_cast<u32>(cy) << finer.xExponent) + static_cast<u32>(cx);
        const GridQuad& child = finer.nodes[index];
        GridNode& s = coarse.Square(cx, cy);
        // The flag and the node's index share one 16-bit word, so the index must fit in the bits
        // the flag leaves free.
        s.word = static_cast<u16>(kGridSubdivided | index);
        // The parent takes the outermost vertex of each child: square 0 is at (0, 0), 1 at (1, 0),
        // 2 at (0, 1) and 3 at (1, 1). The vertices between them are dropped at this level.
        s.corners[0] = child.squares[0].corners[0];
        s.corners[1] = child.squares[2].corners[1];
        s.corners[2] = child.squares[3].corners[2];
        s.corners[3] = child.squares[1].corners[3];
        s.material = child.squares[0].material;
        s.UpdateMaxCorner();
      }
    }
    block.levels.push_back(std::move(coarse));
  }
  return block;
}

std::vector<u8> HeaderBytes(const Tile& tile) {
  Bytes b;
  b.U32(kGridFormatWord);
  b.U32(tile.capacity);
  b.I32(tile.fileShift);
  b.I32(tile.origin.x);
  b.I32(tile.origin.y);
  // Without a root block the bounds stay this single point at the unshifted origin.
  RectI bounds(tile.origin.x, tile.origin.y, tile.origin.x, tile.origin.y);
  i32 finest = INT32_MAX, top = INT32_MIN;
  for (const auto& block : tile.blocks) {
    finest = std::min(finest, block.finestLevel);
    top = std::max(top, block.TopLevel());
  }
  if (const Block* root = FindRoot(tile)) {
    const Level& level = root->levels[root->topIndex];
    const i32 shift = tile.fileShift + root->TopLevel();
    // The edges are worked out in 64 bits and narrowed only when stored. With origin 0, shift 5
    // and xExponent 2, the right edge is 1 << 8 = 256, which is 8 squares of 32.
    const i64 left = static_cast<i64>(tile.origin.x) << shift;
    const i64 upper = static_cast<i64>(tile.origin.y) << shift;
    bounds.Set(static_cast<i32>(left), static_cast<i32>(upper),
               static_cast<i32>(left + (i64{1} << (shift + level.xExponent + 1))),
               static_cast<i32>(upper + (i64{1} << (shift + level.yExponent + 1))));
  }
  b.I32(bounds.upperLeft.x);
  b.I32(bounds.upperLeft.y);
  b.I32(bounds.lowerRight.x);
  b.I32(bounds.lowerRight.y);
  b.I32(finest);
  b.I32(top);
  b.I32(TileLowest(tile));
  b.I32(TileHighest(tile));
  return b.data;
}

std::vector<u8> BlockTableBytes(const Tile& tile) {
  Bytes b;
  b.U32(0);
  b.U32(static_cast<u32>(tile.blocks.size()));
  for (const auto& block : tile.blocks) {
    b.U32(block.name.empty() ? 0 : 1);
    b.U32(block.id);
    b.U32(0);
    // The node exponent plus one counts squares: xExponent 3 is stored as 4, for 16 squares.
    b.U32(block.levels.front().xExponent + 1);
    b.U32(block.levels.front().yExponent + 1);
    b.I32(block.finestLevel);
    b.I32(block.TopLevel());
    b.I32(block.Lowest());
    b.I32(block.Highest());
    b.U32(0);
    b.U32(block.materialName.empty() ? 0 : 1);
    b.U32(0);
  }
  // The strings follow the whole table in block order, and the flags in the records are the only
  // sign of which ones are present.
  for (const auto& block : tile.blocks) {
    if (!block.name.empty()) b.String(block.name);
    if (!block.materialName.empty()) b.String(block.materialName);
  }
  return b.data;
}

std::vector<u8> BlockHeaderBytes(const Block& block) {
  Bytes b;
  b.U32(0);
  b.U32(block.id);
  b.U32(block.topIndex);
  b.U32(block.thirdWord);
  b.I32(block.finestLevel);
  b.I32(block.TopLevel());
  b.I32(block.Lowest());
  b.I32(block.Highest());
  b.U32(block.inheritHeights ? 1 : 0);
  // An inheriting block stores only the flag; the height table is left out, not filled with zeros.
  if (!block.inheritHeights) {
    for (u32 i = 0; i < kGridHeightTableSize; ++i) {
      b.I32(i == kGridMissingCorner ? kGridMissingHeight : block.heights[i]);
    }
  }
  b.U32(block.inheritMaterials ? 1 : 0);
  b.U32(static_cast<u32>(block.levels.size()));
  return b.data;
}

std::vector<u8> LevelsBytes(const Block& block) {
  Bytes b;
  b.U32(0);
  // The descriptions of all levels come first, then the squares of all levels in the same order.
  for (const auto& level : block.levels) {
    b.U32(0);
    b.U32(static_cast<u32>(level.nodes.size()));
    b.U32(level.xExponent);
    b.U32(level.yExponent);
    b.U32(0);
    b.U32(1u << (level.xExponent + 2));
  }
  for (const auto& level : block.levels) {
    for (const auto& node : level.nodes) {
      for (const auto& s : node.squares) {
        // Spelling out the eight bytes keeps the stored form independent of host byte order and
        // structure padding.
        const u8 bytes[8] = {static_cast<u8>(s.word),
                             static_cast<u8>(s.word >> 8),
                             s.corners[0],
                             s.corners[1],
                             s.corners[2],
                             s.corners[3],
                             s.material,
                             s.maxCorner};
        b.Raw(bytes, sizeof bytes);
      }
    }
  }
  return b.data;
}

TileEntries TileEntryBytes(const Tile& tile) {
  TileEntries entries;
  entries.emplace_back(kGridHeaderEntry, HeaderBytes(tile));
  entries.emplace_back(kGridBlockTableEntry, BlockTableBytes(tile));
  for (const auto& block : tile.blocks) {
    entries.emplace_back(block.id, BlockHeaderBytes(block));
    // The levels entry shares the block's id apart from this flag, so block ids must be distinct
    // and must not contain the flag themselves.
    entries.emplace_back(block.id | kGridLevelsEntryFlag, LevelsBytes(block));
  }
  return entries;
}

bool WriteTile(const Tile& tile, const std::string& hostPath, std::string* error) {
  return WriteEntries(TileEntryBytes(tile), hostPath, error);
}

bool WriteEntries(const TileEntries& entries, const std::string& hostPath, std::string* error) {
  std::remove(hostPath.c_str());
  VolumeRWStream volume;
  if (!volume.Create(hostPath.c_str(), static_cast<u32>(entries.size()) + 4, 64)) {
    *error = "cannot create " + hostPath;
    return false;
  }
  // The three calls for an entry run in this order and the first failure skips the rest. error is
  // written without a null check, so callers must pass a string.
  for (const auto& [id, bytes] : entries) {
    // The reader uses the levels in place in the mapped file: every entry is stored.
    if (!volume.AddById(id, kVolumeStored, static_cast<u32>(bytes.size())) ||
        !volume.Write(static_cast<u32>(bytes.size()), bytes.data()) || !volume.CloseEntry()) {
      *error = "cannot write entry " + std::to_string(id) + " of " + hostPath;
      volume.CloseVolume();
      return false;
    }
  }
  // Closing can fail too, so success is reported only after it.
  if (!volume.CloseVolume()) {
    *error = "cannot finish " + hostPath;
    return false;
  }
  return true;
}

}  // namespace gridwriter

// Writes terrain tiles: grid block files (engine3d/terrain/GridFormat.h) as the terrain's
// reader takes them, entry for entry and byte for byte. Levels are written as stored in the
// file, before the reader's level bias.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine3d/terrain/GridFormat.h"
#include "foundation/Point.h"
#include "foundation/Rect.h"

namespace gridwriter {

struct Level {
  u32 xExponent = 0;
  u32 yExponent = 0;
  std::vector<GridQuad> nodes;  // 2^(x + y) of them, row by row

  // The square of cell (cx, cy).
  GridNode& Square(i32 cx, i32 cy);
};

struct Block {
  u32 id = kGridRootBlockId;
  u32 topIndex = 0;
  u32 thirdWord = 0;
  i32 finestLevel = 0;
  bool inheritHeights = false;
  std::array<i32, kGridHeightTableSize> heights{};
  bool inheritMaterials = true;
  std::vector<Level> levels;  // finest first
  std::string name;           // empty: none stored
  std::string materialName;

  i32 TopLevel() const { return finestLevel + static_cast<i32>(topIndex); }
  // Over entries 0 to 254; the no-table values when the block inherits.
  i32 Lowest() const;
  i32 Highest() const;
};

struct Tile {
  u32 capacity = 500;
  i32 fileShift = 0;
  Point2I origin{0, 0};
  std::vector<Block> blocks;  // the root (id 300) among them
};

// A block of full levels: the finest a grid of 2^(x+1) by 2^(y+1) leaf squares whose corner
// bytes come from corner(vx, vy) at the vertices and whose materials come from
// material(cx, cy); each coarser level halves it (exponents held at 0), its squares
// subdivided into the node below, until levelCount levels.
using CornerFn = std::function<u8(i32 vx, i32 vy)>;
using MaterialFn = std::function<u8(i32 cx, i32 cy)>;
Block MakePyramidBlock(u32 id, i32 finestLevel, u32 xExponent, u32 yExponent, u32 levelCount,
                       const CornerFn& corner, const MaterialFn& material);

// The bytes of each entry.
std::vector<u8> HeaderBytes(const Tile& tile);
std::vector<u8> BlockTableBytes(const Tile& tile);
std::vector<u8> BlockHeaderBytes(const Block& block);
std::vector<u8> LevelsBytes(const Block& block);

using TileEntries = std::vector<std::pair<u32, std::vector<u8>>>;
// Every entry of the tile: header, block table, each block's header and levels.
TileEntries TileEntryBytes(const Tile& tile);
// Writes entries as stored id entries of a new volume at a host path (replacing a file there).
bool WriteEntries(const TileEntries& entries, const std::string& hostPath, std::string* error);

// Writes the tile as a volume of stored id entries at a host path (replacing a file there).
bool WriteTile(const Tile& tile, const std::string& hostPath, std::string* error);

}  // namespace gridwriter

// The terrain block file: a volume archive of numbered entries. All integers little-endian.
//   100            the grid header (52 bytes)
//   200            the block table: u32 skipped, u32 count, count records of 48 bytes, then
//                  each record's name and material-list name where its record says so
//                  (u32 length counting the terminating zero, then the bytes)
//   id             a block header (36 bytes, the 1024-byte height table unless inherited,
//                  then the inherit-materials flag and the level count)
//   id | 0x40000   the block's levels: u32 skipped, a 24-byte record per level, then the
//                  32-byte nodes of every level in turn; stored uncompressed, used in place
// The writer in tools/ and the reader here share these numbers.
#pragma once

#include "foundation/Types.h"

constexpr u32 kGridHeaderEntry = 100;
constexpr u32 kGridBlockTableEntry = 200;
constexpr u32 kGridRootBlockId = 300;
constexpr u32 kGridLevelsEntryFlag = 0x40000;
constexpr u32 kGridFormatWord = 100;

constexpr u32 kGridHeaderSize = 52;
constexpr u32 kGridTableRecordSize = 48;
constexpr u32 kGridBlockHeaderFixed = 36;
constexpr u32 kGridHeightTableSize = 256;
constexpr u32 kGridLevelRecordSize = 24;
constexpr u32 kGridNodeSize = 32;
constexpr u32 kGridSquareSize = 8;

// Square words: the type in bits 15-14, a node index or block id in the low 14 bits.
constexpr u16 kGridLeaf = 0x0000;
constexpr u16 kGridSubdivided = 0x4000;
constexpr u16 kGridLink = 0x8000;
constexpr u16 kGridEmpty = 0xC000;
constexpr u16 kGridTypeMask = 0xC000;
constexpr u16 kGridIndexMask = 0x3FFF;

constexpr u8 kGridMissingCorner = 255;
constexpr u8 kGridNoMaterial = 255;
constexpr i32 kGridMissingHeight = 0x7fffffff;
constexpr i32 kGridNoLowest = 0x7fffffff;
constexpr i32 kGridNoHighest = static_cast<i32>(0x80000000u);

// Little-endian words of a record read from the file.
inline u32 GridReadU32(const u8* p) {
  return static_cast<u32>(p[0]) | static_cast<u32>(p[1]) << 8 | static_cast<u32>(p[2]) << 16 |
         static_cast<u32>(p[3]) << 24;
}
inline i32 GridReadI32(const u8* p) { return static_cast<i32>(GridReadU32(p)); }

// Strings of the block table longer than this are refused as corrupt.
constexpr u32 kGridMaxStringLength = 1024;

// The 8-byte square record, in memory as in the file.
struct GridNode {
  u16 word;
  u8 corners[4];
  u8 material;
  u8 maxCorner;

  u16 GetType() const { return word & kGridTypeMask; }
  u16 GetIndex() const { return word & kGridIndexMask; }
  // The largest corner byte below 255 (0 when all are missing).
  void UpdateMaxCorner();
};
static_assert(sizeof(GridNode) == kGridSquareSize, "a square is 8 bytes in the file");

// Four squares: (0,0), (1,0), (0,1), (1,1).
struct GridQuad {
  GridNode squares[4];
};
static_assert(sizeof(GridQuad) == kGridNodeSize, "a node is 32 bytes in the file");

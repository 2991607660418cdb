// A small tile written through the terrain tile writer: file shift 4 and a level bias of 2,
// so that the root's finest squares are 16 units wide and its top squares 32.
//
// Root (64 by 64 units): heights are entry x 10; its top squares are
//   (0,0) subdivided into four leaf squares with chosen corners (one plane, both diagonals,
//         a missing corner filled from the top square);
//   (1,0) empty; (0,1) subdivided, leaves of a slope; (1,1) a link to block 301.
// Block 301 covers the link square with 8-unit squares, shares the root's heights (corner
// vx + vy: 10 (x + y) / 8 over the block) and its material list (every square material 2).
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine3d/terrain/GridFile.h"
#include "testsupport/ScratchFolder.h"
#include "tools/gridwriter/GridWriter.h"

namespace gridtest {

constexpr u32 kLinkedBlock = 301;

inline gridwriter::Tile MakeTestTile() {
  using namespace gridwriter;
  Tile tile;
  tile.fileShift = 4;
  Block root = MakePyramidBlock(
      kGridRootBlockId, 0, 1, 1, 2, [](i32 vx, i32 vy) { return static_cast<u8>(vx + 2 * vy); },
      [](i32 cx, i32 cy) { return static_cast<u8>((cx + cy) % 3); });
  for (i32 i = 0; i < 255; ++i) root.heights[static_cast<size_t>(i)] = i * 10;
  root.name = "terrain.rkm";
  root.materialName = "terrain.rkm";
  auto set = [&](i32 cx, i32 cy, u8 c0, u8 c1, u8 c2, u8 c3, u8 material) {
    GridNode& s = root.levels[0].Square(cx, cy);
    s.corners[0] = c0;
    s.corners[1] = c1;
    s.corners[2] = c2;
    s.corners[3] = c3;
    s.material = material;
    s.UpdateMaxCorner();
  };
  set(0, 0, 0, 1, 3, 2, 1);     // 0, 10, 30, 20: one plane
  set(1, 0, 0, 0, 0, 10, 255);  // c3 100: diagonal c0-c2, no material
  set(0, 1, 5, 0, 0, 0, 7);     // c0 50: diagonal c1-c3, material beyond the list
  set(1, 1, 0, 0, 255, 0, 0);   // c2 missing
  GridNode& top00 = root.levels[1].Square(0, 0);
  top00.corners[0] = 0;
  top00.corners[1] = 4;
  top00.corners[2] = 8;
  top00.corners[3] = 4;
  root.levels[1].Square(1, 0).word = kGridEmpty;
  root.levels[1].Square(1, 1).word = static_cast<u16>(kGridLink | kLinkedBlock);
  Block linked = MakePyramidBlock(
      kLinkedBlock, -1, 1, 1, 2, [](i32 vx, i32 vy) { return static_cast<u8>(vx + vy); },
      [](i32, i32) { return u8{2}; });
  linked.inheritHeights = true;
  linked.name = "terrain.rkm";
  linked.materialName = "terrain.rkm";
  tile.blocks.push_back(std::move(root));
  tile.blocks.push_back(std::move(linked));
  return tile;
}

class GridTileTest : public ::testsupport::ScratchTest {
 protected:
  void SetUp() override {
    ScratchTest::SetUp();
    savedBias = gGridLevelBias;
    gGridLevelBias = 2;
    path = WorkFile("test.ktr");
    std::string error;
    ASSERT_TRUE(gridwriter::WriteTile(MakeTestTile(), path, &error)) << error;
  }
  void TearDown() override {
    gGridLevelBias = savedBias;
    ScratchTest::TearDown();
  }

  std::string path;
  i32 savedBias = 0;
};

}  // namespace gridtest

/*
 * Damages one part of a valid test tile at a time and checks how GridFile copes. Each case
 * rebuilds the tile's entries, applies its damage, writes them to a file and opens it. Damage to
 * the header, the block table or the root block must make Open fail, while a bad link must leave a
 * tile that opens and reads as flat ground there. Lookups and a ray run in both outcomes, and then
 * the undamaged tile is opened in the same object to show that no state or budget is left behind.
 */
#include <algorithm>
#include <functional>

#include "engine3d/terrain/GridMemoryBudget.h"
#include "engine3d/terrain/GridRayQuery.h"
#include "engine3d/terrain/tests/GridTileFixture.h"

namespace {

using gridwriter::TileEntries;

// A block's levels are a separate entry, filed under the block's id with the levels flag set.
constexpr u32 kRootLevels = kGridRootBlockId | kGridLevelsEntryFlag;
constexpr u32 kLinkedLevels = gridtest::kLinkedBlock | kGridLevelsEntryFlag;
// Offsets inside the test tile's entries.
constexpr u32 kFirstString = 8 + 2 * kGridTableRecordSize;
constexpr u32 kRootLevelCount = kGridBlockHeaderFixed + 1024 + 4;
constexpr u32 kLinkedLevelCount = kGridBlockHeaderFixed + 4;
// Two level records follow the leading count, then the finest level's four nodes, then the top
// level's squares. An offset without the node term therefore hits the first finest node.
constexpr u32 kTopSquares = 4 + 2 * kGridLevelRecordSize + 4 * kGridNodeSize;

// The pointer leads into the entries and is null for an id that is not there. PutU32 and PutU16
// use it unchecked, so a case may patch only entries that exist.
std::vector<u8>* Entry(TileEntries& entries, u32 id) {
  for (auto& [entryId, bytes] : entries) {
    if (entryId == id) return &bytes;
  }
  return nullptr;
}

void PutU32(TileEntries& e, u32 id, u32 offset, u32 value) {
  std::vector<u8>& bytes = *Entry(e, id);
  // Stored lowest byte first: 0xFFFFFFF0 becomes F0 FF FF FF.
  for (int k = 0; k < 4; ++k) bytes[offset + k] = static_cast<u8>(value >> (8 * k));
}

void PutU16(TileEntries& e, u32 id, u32 offset, u16 value) {
  std::vector<u8>& bytes = *Entry(e, id);
  bytes[offset] = static_cast<u8>(value);
  bytes[offset + 1] = static_cast<u8>(value >> 8);
}

void Drop(TileEntries& e, u32 id) {
  e.erase(std::remove_if(e.begin(), e.end(), [id](const auto& p) { return p.first == id; }),
          e.end());
}

// One kind of damage with its expected outcome; the point matters only when the tile still opens.
struct CorruptCase {
  const char* what;
  std::function<void(TileEntries&)> damage;
  bool opens;
  Point2I empty{36, 44};  // read as empty ground when the tile opens
};

class GridCorruptTileTest : public gridtest::GridTileTest {};

TEST_F(GridCorruptTileTest, DamagedTilesAreRefusedOrReadAsEmpty) {
  const u16 link = kGridLink;
  const CorruptCase cases[] = {
      {"format word", [](TileEntries& e) { PutU32(e, kGridHeaderEntry, 0, 99); }, false},
      {"no header", [](TileEntries& e) { Drop(e, kGridHeaderEntry); }, false},
      {"short header", [](TileEntries& e) { Entry(e, kGridHeaderEntry)->resize(20); }, false},
      {"no block table", [](TileEntries& e) { Drop(e, kGridBlockTableEntry); }, false},
      {"block count past the table",
       [](TileEntries& e) { PutU32(e, kGridBlockTableEntry, 4, 1000000); }, false},
      {"string length past the table",
       [](TileEntries& e) { PutU32(e, kGridBlockTableEntry, kFirstString, 0xFFFFFFF0u); }, false},
      {"string length 0", [](TileEntries& e) { PutU32(e, kGridBlockTableEntry, kFirstString, 0); },
       false},
      {"string cut short",
       [](TileEntries& e) { Entry(e, kGridBlockTableEntry)->resize(kFirstString + 6); }, false},
      {"no root in the table", [](TileEntries& e) { PutU32(e, kGridBlockTableEntry, 12, 77); },
       false},
      {"root header cut short", [](TileEntries& e) { Entry(e, kGridRootBlockId)->resize(500); },
       false},
      {"root without levels",
       [](TileEntries& e) { PutU32(e, kGridRootBlockId, kRootLevelCount, 0); }, false},
      {"root top index past its levels", [](TileEntries& e) { PutU32(e, kGridRootBlockId, 8, 5); },
       false},
      {"node count not the grid's", [](TileEntries& e) { PutU32(e, kRootLevels, 8, 5); }, false},
      {"exponent too large", [](TileEntries& e) { PutU32(e, kRootLevels, 12, 40); }, false},
      {"levels cut short", [](TileEntries& e) { Entry(e, kRootLevels)->resize(100); }, false},
      {"no levels entry", [](TileEntries& e) { Drop(e, kRootLevels); }, false},
      {"node index past the finer level",
       [](TileEntries& e) { PutU16(e, kRootLevels, kTopSquares, kGridSubdivided | 9); }, false},
      {"subdivided square on the finest level",
       [](TileEntries& e) {
         // The finest level has nothing below it, so a subdivided mark there has no nodes to lead
         // to.
         PutU16(e, kRootLevels, 4 + 2 * kGridLevelRecordSize, kGridSubdivided);
       },
       false},
      {"link to an id the table lacks",
       [=](TileEntries& e) { PutU16(e, kRootLevels, kTopSquares + 24, link | 999); }, true},
      {"linked block without levels",
       [](TileEntries& e) { PutU32(e, gridtest::kLinkedBlock, kLinkedLevelCount, 0); }, true},
      {"linked block's levels missing", [](TileEntries& e) { Drop(e, kLinkedLevels); }, true},
      {"linked block links to itself",
       [=](TileEntries& e) {
         // Following the link would lead back to the same block without end, so the lookup has to
         // give up and report empty ground.
         PutU16(e, kLinkedLevels, kTopSquares, static_cast<u16>(link | gridtest::kLinkedBlock));
       },
       true},
      {"link from the finest level to the root",
       [=](TileEntries& e) {
         // The damage is in the first node of the finest level, so the empty ground is at (4, 4)
         // instead of the default point.
         PutU16(e, kRootLevels, 4 + 2 * kGridLevelRecordSize, static_cast<u16>(link | 300));
       },
       true,
       {4, 4}},
  };
  // Taken before any tile is opened; each case must bring the budget back to exactly this number.
  const u32 budget = gGridMemoryBudget.GetBytes();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TileEntries entries = gridwriter::TileEntryBytes(gridtest::MakeTestTile());
    c.damage(entries);
    const std::string bad = WorkFile("bad.ktr");
    std::string error;
    ASSERT_TRUE(gridwriter::WriteEntries(entries, bad, &error)) << error;
    GridFile grid;
    ASSERT_EQ(grid.Open(bad.c_str()), c.opens);
    EXPECT_EQ(grid.IsLoaded(), c.opens);
    std::vector<GridSquareRef> path;
    // Probes 20 by 20 points, starting at negative coordinates. The results are ignored: the
    // lookups only have to return, also after a refused Open.
    for (i32 y = -8; y < 72; y += 4) {
      for (i32 x = -8; x < 72; x += 4) {
        grid.GetHeightAt({x, y});
        grid.FindCell({x, y}, path);
      }
    }
    GridRayQuery ray(&grid);
    // The ray falls from z = 30 to z = -30 and passes x = 36 at about y = 42 and z = -2, close to
    // the default empty point.
    ray.Intersect({-4, 40, 30}, {70, 44, -30}, -1);
    if (c.opens) {
      EXPECT_FLOAT_EQ(grid.GetHeightAt(c.empty)->height, 0.0f) << "read as empty";
    }
    // The grid falls back to another tile.
    grid.Close();
    // The local vector named path hides the fixture's member, hence this->.
    EXPECT_TRUE(grid.Open(this->path.c_str()));
    EXPECT_FLOAT_EQ(grid.GetHeightAt({8, 8})->height, 15.0f);
    grid.Close();
    EXPECT_EQ(gGridMemoryBudget.GetBytes(), budget);
  }
}

}  // namespace

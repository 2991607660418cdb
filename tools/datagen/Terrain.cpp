// The terrain tiles of the region sets: the tiles of the default regions and the stub tile
// in each region set, and the terrain material list their blocks name in the common set.
// Every tile is read back through the terrain's own loader and checked flat at its airports.
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "engine3d/ClassItem.h"
#include "engine3d/RKMaterial.h"
#include "engine3d/terrain/GridFile.h"
#include "foundation/MemStream.h"
#include "tools/datagen/DataGen.h"
#include "tools/datagen/TerrainRegions.h"
#include "tools/datagen/TerrainTextures.h"
#include "tools/datagen/WorldPalette.h"
#include "graphics/GFXBitmap.h"
#include "graphics/GFXPalette.h"
#include "tools/rkauthor/RKAuthor.h"

namespace datagen {

namespace {

// Ties a region to the directory set that receives its tiles. EmitTerrain goes through the table,
// so a new row is enough to have the stub and that region's tiles written.
struct RegionSet {
  Region region;
  const char* set;
};
constexpr RegionSet kRegionSets[] = {{Region::NorthAmerica, "USA"}, {Region::Europe, "Europe"}};

// The position in the list is the ground number, so the order must agree with
// MakeTerrainMaterials. The caller takes ownership of the result.
RKMaterialList* MakeColourMaterials() {
  // Water, grass, fields, forest, rock, sand; flat-shaded colours.
  return rkauthor::MaterialListBuilder(kTerrainMaterialCount)
      .Add(rkauthor::MakeRGBMaterial(46, 84, 140, kMaterialFlat))
      .Add(rkauthor::MakeRGBMaterial(92, 140, 62, kMaterialFlat))
      .Add(rkauthor::MakeRGBMaterial(176, 164, 96, kMaterialFlat))
      .Add(rkauthor::MakeRGBMaterial(42, 92, 46, kMaterialFlat))
      .Add(rkauthor::MakeRGBMaterial(128, 120, 110, kMaterialFlat))
      .Add(rkauthor::MakeRGBMaterial(200, 184, 140, kMaterialFlat))
      .Build();
}

RKMaterialList* MakeTerrainMaterials() {
  // The same grounds as lit textures, in the same order.
  rkauthor::MaterialListBuilder builder(kTerrainMaterialCount);
  // Material m refers to its texture by file name. EmitTerrainTextures saves under the same
  // TerrainTextureName(m), which keeps list and files in step.
  for (i32 m = 0; m < kTerrainMaterialCount; ++m) {
    builder.Add(
        rkauthor::MakeTextureMaterial(TerrainTextureName(static_cast<u8>(m)), kMaterialFlat, 0, 0));
  }
  return builder.Build();
}

// The stream must end exactly at the last byte, so leftover data fails as well as a wrong count. A
// failed load gives a null item, which the cast passes on as null. The item owns the object; list
// merely points into it.
bool MaterialsReadBack(std::vector<u8>& bytes) {
  MemRWStream stream(static_cast<u32>(bytes.size()), bytes.data());
  std::unique_ptr<ClassItem> item(ClassItem::Load(stream, 0));
  auto* list = dynamic_cast<RKMaterialList*>(item.get());
  return list && list->GetMaterialCount() == kTerrainMaterialCount &&
         static_cast<size_t>(stream.GetPosition()) == bytes.size();
}

// Takes ownership of made, which is freed on success and failure alike. The chain stops at the
// first failed step, so a null list isn't saved and bytes that don't read back aren't written.
bool EmitMaterialList(Context& context, RKMaterialList* made, const char* name) {
  std::unique_ptr<RKMaterialList> list(made);
  std::vector<u8> bytes;
  if (!list || !rkauthor::SaveObject(list.get(), &bytes) || !MaterialsReadBack(bytes) ||
      !rkauthor::WriteHostFile(context.SetPath("Common", name), bytes)) {
    std::fprintf(stderr, "terrain: the material list %s could not be made\n", name);
    return false;
  }
  return true;
}

// Every texture is read back with all its detail levels.
bool EmitTerrainTextures(Context& context) {
  std::unique_ptr<GFXPalette> palette(palette::MakeWorldPalette());
  for (i32 m = 0; m < kTerrainMaterialCount; ++m) {
    GFXBitmap* bitmap = MakeTerrainTexture(static_cast<u8>(m));
    const std::string path = context.SetPath("Common", TerrainTextureName(static_cast<u8>(m)));
    const bool saved =
        palette && bitmap && rkauthor::SaveTexture(bitmap, palette.get(), path, false);
    GFXBitmap::Delete(bitmap, true);
    // Loading only after a successful save keeps a file from an earlier run from passing the
    // check.
    GFXBitmap* back = saved ? GFXBitmap::LoadFile(path.c_str(), 0, 0) : nullptr;
    // Looking at the last detail level shows that the chain came back to its full depth, not just
    // the base picture.
    const bool ok = back && back->width == kTerrainTextureSize &&
                    back->height == kTerrainTextureSize &&
                    back->levels[kTerrainTextureLevels - 1] != nullptr;
    GFXBitmap::Delete(back, true);
    if (!ok) {
      std::fprintf(stderr, "terrain: the texture %s could not be made\n",
                   TerrainTextureName(static_cast<u8>(m)));
      return false;
    }
  }
  return true;
}


// Every airport of the tile stands on level ground at its own elevation.
bool ReadsBack(Region region, const TerrainTile& tile, const std::string& path) {
  // The bias is a global that other grid code shares. It is set to 0 for this check and put back
  // at the end, so an early return added in between would have to restore it too.
  const i32 savedBias = gGridLevelBias;
  gGridLevelBias = 0;
  GridFile grid;
  bool ok = grid.Open(path.c_str());
  for (const auto& a : AirportFlats(region)) {
    const TilePoint p = TilePointOf(region, a.latitude, a.longitude);
    // The region's list covers all its tiles, so airports on other tiles are passed over. Once ok
    // is false no more heights are queried: a grid that didn't open is left alone, and at most one
    // airport per tile is reported.
    if (!ok || p.column != tile.column || p.row != tile.row) continue;
    const GridHeightQuery* q = grid.GetHeightAt({static_cast<i32>(p.x), static_cast<i32>(p.y)});
    const i32 ground = SceneryHeightOfStored(static_cast<i32>(std::lround(q->height)));
    // Both heights are in scenery units here, so they are compared exactly. A normal without x and
    // y parts points straight up, which means that the ground has no slope at that point.
    if (ground != SceneryUnitsOfFeet(a.elevation) || q->normal.x != 0.0f || q->normal.y != 0.0f) {
      std::fprintf(stderr, "terrain: %s in %s is not level at its elevation\n", a.ident,
                   tile.name.c_str());
      ok = false;
    }
  }
  gGridLevelBias = savedBias;
  return ok;
}

// The engine classes are registered first, before any material list is saved or loaded.
bool EmitTerrain(Context& context) {
  RegisterEngineClasses();
  if (!EmitMaterialList(context, MakeTerrainMaterials(), kTerrainMaterialsFile) ||
      !EmitMaterialList(context, MakeColourMaterials(), kTerrainColourMaterialsFile) ||
      !EmitTerrainTextures(context)) {
    return false;
  }
  // The stub depends on no region, so it is built once and written to each set.
  const gridwriter::Tile stub = MakeStubTile();
  for (const auto& rs : kRegionSets) {
    std::string error;
    if (!gridwriter::WriteTile(stub, context.SetPath(rs.set, kStubTileFile), &error)) {
      std::fprintf(stderr, "terrain: %s\n", error.c_str());
      return false;
    }
    for (const auto& tile : MakeRegionTiles(rs.region)) {
      const std::string path = context.SetPath(rs.set, tile.name);
      if (!gridwriter::WriteTile(tile.tile, path, &error)) {
        std::fprintf(stderr, "terrain: %s\n", error.c_str());
        return false;
      }
      // The check opens the file just written, not the tile in memory, so it covers the writer as
      // well. The first bad tile ends the run.
      if (!ReadsBack(rs.region, tile, path)) return false;
    }
  }
  return true;
}

}  // namespace

}  // namespace datagen

// The emitter sits in an unnamed namespace, so it can be registered only from this source file.
KESTRO_DATAGEN_EMITTER("terrain", 40, datagen::EmitTerrain);

/*
 * Checks the material and part writers by saving what they make and loading it again through the
 * engine. Stock materials and their checker texture are packed into an archive, found by name
 * through ResourceFinder and compared field by field with the stock table. Another test compares
 * the generator's files with freshly made ones and passes over whatever has not been generated.
 * The fixture gives each test its own folder, a new class registry and software textures, and its
 * TearDown fails a test that leaves cached textures behind. Providers are pushed by the tests and
 * popped by the fixture.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine3d/MaterialTextureCache.h"
#include "engine3d/RKMaterial.h"
#include "engine3d/ResourceFinder.h"
#include "foundation/MemStream.h"
#include "foundation/VolumeStream.h"
#include "graphics/GFXBitmap.h"
#include "graphics/GFXPalette.h"
#include "platform/kernel/Paths.h"
#include "tools/datagen/WorldPalette.h"
#include "tools/rkauthor/RKAuthor.h"
#include "tools/rkauthor/StockMaterials.h"

namespace {

// Reads the whole file as bytes. A file that can't be opened gives an empty vector rather than an
// error, so callers notice it only when they compare or use the contents.
std::vector<u8> ReadHost(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<u8>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A palette whose entry i is (i, 255 - i, i / 2).
GFXPalette* MakeRampPalette() {
  GFXPaletteEntry entries[256];
  for (int i = 0; i < 256; ++i)
    entries[i] = {static_cast<u8>(i), static_cast<u8>(255 - i), static_cast<u8>(i / 2), 0};
  // Each entry has its own red value, so no two indices hold the same colour. The caller owns the
  // palette.
  return GFXPalette::CreateFromEntries(entries);
}

// Sets up the process-wide state that loading depends on: the platform folders, the class
// registry, the texture mode and the stack of resource providers. It puts back what would
// otherwise reach the next test.
class RKAuthorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    for (;;) {
      root_ = (std::filesystem::temp_directory_path() /
               ("kestro-rka-" + std::to_string(rd()) + std::to_string(rd())))
                  .string();
      // create_directory returns false when the name is already taken, so the loop tries new
      // random names until this test has a folder that nobody else uses.
      if (std::filesystem::create_directory(root_)) break;
    }
    std::filesystem::create_directories(root_ + "/program");
    plat::SetProgramFolder(root_ + "/program");
    plat::SetUserFolder(root_ + "/user");
    plat::SetCurrentDirectory(root_.c_str());
    // Emptied before registering, so that classes left over from another test can't be registered
    // twice.
    ClassRegistry::Reset();
    RegisterEngineClasses();
    MaterialTextureCache::SetTextureMode(kTextureModeSoftware);
  }
  void TearDown() override {
    // Tests leave their providers pushed, so the stack is popped until PopProvider reports that
    // nothing is left.
    while (ResourceFinder::PopProvider()) {}
    MaterialTextureCache::SetTextureMode(kTextureModeSoftware);
    // A material list gives up its textures when it is destroyed. An entry still counted here
    // means that a test or the engine kept a reference.
    EXPECT_EQ(MaterialTextureCache::GetEntryCount(), 0u);
    ClassRegistry::Reset();
    std::error_code ignored;
    // The error_code form doesn't throw, so a file that can't be removed doesn't fail the test.
    std::filesystem::remove_all(root_, ignored);
  }

  // The stock list and texture as the generator writes them.
  static void MakeStockFiles(std::vector<u8>* list, std::vector<u8>* texture,
                             const std::string& texturePath) {
    // The ASSERT macros return from the function they stand in, so this helper must return void
    // and hand its results back through pointers. A failure here ends the helper only; the calling
    // test goes on.
    std::unique_ptr<RKMaterialList> made(rkauthor::MakeBasicMaterials());
    ASSERT_TRUE(made);
    ASSERT_TRUE(rkauthor::SaveObject(made.get(), list));
    std::unique_ptr<GFXPalette> palette(MakeRampPalette());
    GFXBitmap* checker = rkauthor::MakeCheckerTexture();
    ASSERT_TRUE(rkauthor::SaveTexture(checker, palette.get(), texturePath, true));
    // The bitmap is no smart pointer's charge, so it is deleted by hand once the texture has been
    // saved.
    GFXBitmap::Delete(checker, true);
    *texture = ReadHost(texturePath);
  }

  // The folder made for this test, removed with all its contents in TearDown.
  std::string root_;
};

}  // namespace

TEST_F(RKAuthorTest, TheStockListLoadsFromAnArchiveWithItsShadingModesAndMappings) {
  std::vector<u8> list;
  std::vector<u8> texture;
  MakeStockFiles(&list, &texture, root_ + "/checker.bmp");
  const std::string archive = root_ + "/common.vol";
  {
    // The inner scope ends the writer's life before the same file is opened for reading.
    VolumeRWStream w;
    ASSERT_TRUE(w.Create(archive.c_str(), 8, 256));
    // One entry is compressed and the other stored as it is, so the load below goes through both
    // ways of reading an entry.
    ASSERT_TRUE(w.AddByName("Basic.RKM", kVolumeLZH, static_cast<u32>(list.size())));
    ASSERT_TRUE(w.Write(static_cast<u32>(list.size()), list.data()));
    ASSERT_TRUE(w.CloseEntry());
    ASSERT_TRUE(w.AddByName("checker.bmp", kVolumeStored, static_cast<u32>(texture.size())));
    ASSERT_TRUE(w.Write(static_cast<u32>(texture.size()), texture.data()));
    ASSERT_TRUE(w.CloseEntry());
    ASSERT_TRUE(w.CloseVolume());
  }
  std::filesystem::remove(root_ + "/checker.bmp");  // only the archive has it now
  VolumeRStream volume;
  ASSERT_TRUE(volume.Open(archive.c_str()));
  ResourceFinder::PushProvider(&volume);

  std::unique_ptr<GFXPalette> palette(MakeRampPalette());
  // Asked for in lower case although it was added as Basic.RKM: names are found whatever their
  // case.
  std::unique_ptr<RKMaterialList> loaded(RKMaterialList::Load("basic.rkm", palette.get(), true));
  ASSERT_TRUE(loaded);
  ASSERT_EQ(loaded->GetMaterialCount(), rkauthor::kBasicMaterialsPerLevel);
  ASSERT_EQ(loaded->GetDetailLevelCount(), rkauthor::kBasicMaterialLevels);

  // The expected shading mode by detail level and then material index. The two levels agree for
  // indices 0 to 5 and differ in the last four.
  const u32 wantModes[2][10] = {{0, 1, 2, 3, 2, 3, 4, 5, 9, 8}, {0, 1, 2, 3, 2, 3, 1, 2, 3, 2}};
  const Point2F in(0.25f, 0.75f);
  // (u, v) through mappings 0 to 7 before scaling.
  const Point2F mapped[8] = {{0.25f, 0.75f}, {0.75f, 0.75f}, {0.25f, 0.25f}, {0.75f, 0.25f},
                             {0.75f, 0.75f}, {0.25f, 0.75f}, {0.75f, 0.25f}, {0.25f, 0.25f}};
  for (i32 level = 0; level < 2; ++level) {
    // GetMaterial counts from the start of the chosen level, so the same index i gives another
    // material after this call.
    loaded->SetDetailLevel(level);
    for (i32 i = 0; i < rkauthor::kBasicMaterialsPerLevel; ++i) {
      SCOPED_TRACE("level " + std::to_string(level) + " material " + std::to_string(i));
      const rkauthor::StockMaterial& stock = rkauthor::BasicMaterial(level, i);
      RKMaterial* m = loaded->GetMaterial(i);
      ASSERT_NE(m, nullptr);
      EXPECT_EQ(m->kind, stock.kind);
      EXPECT_EQ(m->type, stock.type);
      EXPECT_EQ(m->shadingMode, wantModes[level][i]);
      EXPECT_EQ(m->useCount, 1);
      if (stock.kind == kMaterialPalette) {
        EXPECT_EQ(m->GetColourIndex(), stock.colourIndex);
      }
      if (stock.kind == kMaterialRGB) {
        // The stored colour is matched against this palette at load time. The expected value packs
        // red into the low byte, then green, then blue, and leaves the static entries out of the
        // search.
        EXPECT_EQ(m->GetColourIndex(),
                  palette->FindClosestNonStatic(stock.rgb[0] | (stock.rgb[1] << 8) |
                                                (stock.rgb[2] << 16)));
      }
      if (stock.kind != kMaterialTexture) {
        // The null material is the one kind that may be undrawable. Materials without a texture
        // stop here, since the checks below read through the texture pointer.
        EXPECT_TRUE(m->IsDrawable() || stock.kind == kMaterialNull);
        continue;
      }
      ASSERT_NE(m->texture, nullptr);
      EXPECT_STREQ(m->GetName(), rkauthor::kCheckerTextureFile);
      EXPECT_EQ(m->GetMapping(), stock.mapping);
      // The mapping number shares the flags word with the other flags, so its bits are masked off
      // before comparing.
      EXPECT_EQ(m->GetMaterialFlags() & ~kMaterialMappingMask, stock.flags);
      EXPECT_EQ(m->texture->imageSize, Point2I(rkauthor::kCheckerWidth, rkauthor::kCheckerHeight));
      // The mapping is applied first and the scale for padding after it; the other way round, a
      // flip would turn about the middle of the padded bitmap. Mapping 3 takes (0.25, 0.75) to
      // (0.75, 0.25), and scaling by 64/256 and 32/256 gives (0.1875, 0.03125).
      Point2F out;
      m->MapTexCoords(&in, &out);
      // 64 x 32 padded into 256 x 256.
      EXPECT_FLOAT_EQ(out.x, mapped[stock.mapping].x * 0.25f);
      EXPECT_FLOAT_EQ(out.y, mapped[stock.mapping].y * 0.125f);
      const GFXBitmap* bitmap = m->GetBitmap();
      EXPECT_EQ(bitmap->GetWidth(), 256);
      // One transparent material marks the texture they all share.
      EXPECT_TRUE(bitmap->flags & kBitmapTransparent);
    }
  }
  // Every textured material shares the one texture.
  loaded->SetDetailLevel(0);
  EXPECT_EQ(loaded->GetMaterial(6)->texture, loaded->GetMaterial(9)->texture);
  EXPECT_EQ(loaded->GetMaterial(6)->texture->refCount, 4);
  // The red mark is in the texture's top-left corner, the blue one in its top-right.
  const GFXBitmap* bitmap = loaded->GetMaterial(6)->GetBitmap();
  EXPECT_EQ(*bitmap->GetAddress(0, 0), datagen::palette::kRedFirst + 1);
  // The right edge is that of the 64-pixel image, column 63, and not that of the 256-pixel bitmap
  // it was padded into.
  EXPECT_EQ(*bitmap->GetAddress(rkauthor::kCheckerWidth - 1, 0), datagen::palette::kBlueFirst + 1);
}

TEST_F(RKAuthorTest, TheGeneratorsFilesAreTheStockContent) {
  const std::string staging = std::string(KESTRO_BINARY_DIR) + "/datagen-staging/Common/";
  if (!std::filesystem::exists(staging + rkauthor::kBasicMaterialsFile)) {
    GTEST_SKIP() << "the default data has not been generated in this build";
  }
  std::vector<u8> list;
  std::vector<u8> texture;
  MakeStockFiles(&list, &texture, root_ + "/checker.bmp");
  // The list must match byte for byte, even though the generator works with the world palette: RGB
  // materials are stored as colours and matched to a palette only on loading.
  EXPECT_EQ(ReadHost(staging + rkauthor::kBasicMaterialsFile), list);
  // The generated texture carries the world palette: same pixels, its own colour table.
  std::vector<u8> generated = ReadHost(staging + rkauthor::kCheckerTextureFile);
  MemRWStream stream(static_cast<u32>(generated.size()), generated.data());
  GFXBitmap* b = GFXBitmap::LoadStream(stream, kBitmapLoadPalette, 0);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->GetBitDepth(), 8);
  GFXBitmap* mine = rkauthor::MakeCheckerTexture();
  for (i32 y = 0; y < rkauthor::kCheckerHeight; ++y) {
    // Compared row by row through GetAddress, so padding at the end of a row plays no part. At 8
    // bits a pixel, the width is also the number of bytes.
    EXPECT_EQ(std::memcmp(b->GetAddress(0, y), mine->GetAddress(0, y), rkauthor::kCheckerWidth), 0)
        << y;
  }
  GFXBitmap::Delete(mine, true);
  GFXBitmap::Delete(b, true);

  // The program's own common set, as the generator packed it.
  const std::string common = std::string(KESTRO_BINARY_DIR) + "/data/Common.Vol";
  // A plain return instead of a skip, because the staged files have been checked by now and that
  // result should stand.
  if (!std::filesystem::exists(common)) return;
  VolumeRStream volume;
  ASSERT_TRUE(volume.Open(common.c_str()));
  ResourceFinder::PushProvider(&volume);
  ResourceStream paletteFile = ResourceFinder::Open("world.ppl");
  ASSERT_NE(paletteFile, nullptr);
  std::unique_ptr<GFXPalette> world(GFXPalette::LoadStream(*paletteFile, 0));
  // The palette has been read, so its stream is closed before the next file is opened.
  paletteFile.reset();
  ASSERT_TRUE(world);
  std::unique_ptr<RKMaterialList> loaded(RKMaterialList::Load("BASIC.RKM", world.get(), true));
  ASSERT_TRUE(loaded);
  for (i32 i = 0; i < rkauthor::kBasicMaterialsPerLevel; ++i) {
    const RKMaterial* m = loaded->GetMaterial(i);
    // The expected mode is worked out from the loaded material's own kind, perspective flag and
    // type, so this checks that the three and the mode agree.
    EXPECT_EQ(m->shadingMode,
              ShadingModeFor(m->kind, (m->GetMaterialFlags() & kMaterialPerspective) != 0, m->type))
        << i;
    EXPECT_EQ(m->IsDrawable(), m->kind != kMaterialNull) << i;
    if (m->kind == kMaterialRGB) {
      EXPECT_GE(m->GetColourIndex(), 10u) << i;  // a colour of the world, never a static one
      EXPECT_LE(m->GetColourIndex(), 244u) << i;
    }
  }
  // Pins the number itself, since the loop only compares with what ShadingModeFor returns.
  EXPECT_EQ(loaded->GetMaterial(8)->shadingMode, 9u);
}

TEST_F(RKAuthorTest, BuildersRefuseWhatTheFilesCannotHold) {
  // Three refusals, each giving null: a name of 20 characters, a mapping of 8 where 0 to 7 are
  // valid, and an empty name.
  EXPECT_EQ(rkauthor::MakeTextureMaterial("a_name_of_twenty_chr", kMaterialFlat, 0, 0), nullptr);
  EXPECT_EQ(rkauthor::MakeTextureMaterial("ok.bmp", kMaterialFlat, 8, 0), nullptr);
  EXPECT_EQ(rkauthor::MakeTextureMaterial("", kMaterialFlat, 0, 0), nullptr);
  // The flags passed in have all the mapping bits set, yet the mapping must stay 5: the mapping
  // argument wins over those bits, and the other flags are kept.
  std::unique_ptr<RKMaterial> t(rkauthor::MakeTextureMaterial(
      "ok.bmp", kMaterialSmooth, 5, kMaterialFilter | kMaterialMappingMask));
  ASSERT_TRUE(t);
  EXPECT_EQ(t->GetMapping(), 5u);
  EXPECT_EQ(t->GetMaterialFlags() & kMaterialFilter, kMaterialFilter);

  // The number given to the builder is the count of materials in one level. Two materials can't
  // fill a level of three, so Build returns null.
  rkauthor::MaterialListBuilder shortLevel(3);
  shortLevel.Add(rkauthor::MakeNullMaterial()).Add(rkauthor::MakeNullMaterial());
  EXPECT_EQ(shortLevel.Build(), nullptr);
  rkauthor::MaterialListBuilder missing(1);
  // Add accepts the null and the chain goes on; the failure shows only when Build is called.
  missing.Add(nullptr);
  EXPECT_EQ(missing.Build(), nullptr);
  rkauthor::MaterialListBuilder good(2);
  good.Add(rkauthor::MakePaletteMaterial(300, kMaterialFlat))
      .Add(rkauthor::MakeRGBMaterial(1, 2, 3, kMaterialUnlit));
  std::unique_ptr<RKMaterialList> list(good.Build());
  ASSERT_TRUE(list);
  // The colour index is kept to 8 bits, so 300 becomes 44.
  EXPECT_EQ(list->GetMaterial(0)->GetColourIndex(), 300u & 255);
  EXPECT_EQ(list->GetMaterial(1)->GetColourBytes()[2], 3);
}

TEST_F(RKAuthorTest, PartListsEncloseTheirChildren) {
  auto* a = new RKPartList;
  a->SetCenter(Point3F(10, 0, 0));
  a->SetRadius(2);
  auto* b = new RKPartList;
  b->SetCenter(Point3F(-4, 0, 0));
  b->SetRadius(1);
  // The test never frees a and b itself; from here they belong to the list.
  std::unique_ptr<RKPartList> list(rkauthor::MakePartList(9, {a, b}));
  ASSERT_TRUE(list);
  EXPECT_EQ(list->fIDnumber, 9);
  // The centre is the middle of the children's centres, (10 - 4) / 2 = 3, and not that of their
  // spheres, which would be 3.5. The radius is then the larger of 7 + 2 and 7 + 1.
  EXPECT_EQ(list->GetCenter(), Point3F(3, 0, 0));
  EXPECT_FLOAT_EQ(list->GetRadius(), 9.0f);  // reaches 12 and -5
  // The box spans the centres of the children and leaves their radii out.
  EXPECT_EQ(list->GetBox().min, Point3F(-4, 0, 0));
  EXPECT_EQ(list->GetBox().max, Point3F(10, 0, 0));
  std::vector<u8> bytes;
  ASSERT_TRUE(rkauthor::SaveObject(list.get(), &bytes, 1));
  MemRWStream s(static_cast<u32>(bytes.size()), bytes.data());
  std::unique_ptr<ClassItem> back(ClassItem::Load(s, 1));
  ASSERT_TRUE(back);
  EXPECT_EQ(static_cast<RKPartList*>(back.get())->GetCount(), 2);
}

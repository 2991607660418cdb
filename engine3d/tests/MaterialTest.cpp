/*
 * Checks materials and material lists through their whole life: built in memory, saved to chunks
 * and loaded back, prepared for drawing, used to map texture coordinates, dumped as text and
 * released. Preparation settles a shading mode, a palette index or a texture drawn from a cache
 * that materials share, and each preparation must be matched by a release or by the material's
 * destruction. The fixture gives every test a work folder, registered engine classes and software
 * texture mode, and checks afterwards that the texture cache is empty. The global texture mode,
 * provider stack and polygon target outlive a test body, so whatever changes them has to put them
 * back.
 */
#include "engine3d/RKMaterial.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine3d/MaterialTextureCache.h"
#include "engine3d/RKPart.h"
#include "engine3d/ResourceFinder.h"
#include "engine3d/tests/EngineTestUtil.h"
#include "foundation/VolReader.h"
#include "graphics/GFXMemSurface.h"
#include "graphics/GFXPalette.h"
#include "graphics/PolygonTarget.h"

using e3dtest::ByteStream;
using e3dtest::MakePatternBitmap;

namespace {

// The caller owns the result and either holds it in a unique_ptr or hands it to a list. Kind and
// type are stored as given, which lets the dump test pass a kind of 9 that has no meaning.
RKMaterial* MakeMaterial(u32 kind, u32 type, u32 flags, const char* name = "", u32 colour = 0) {
  auto* m = new RKMaterial;
  m->kind = kind;
  m->type = type;
  m->SetMaterialFlags(flags);
  m->SetColourIndex(colour);
  m->SetName(name);
  return m;
}

// The list takes the array and the materials in it, so the tests do not delete them separately.
// The items lie level after level and their number must divide evenly by levels: ten items in two
// levels give a count of 5 per level.
RKMaterialList* MakeList(std::vector<RKMaterial*> items, i32 levels) {
  auto** array = static_cast<RKMaterial**>(PersistAlloc(sizeof(RKMaterial*) * items.size()));
  for (size_t i = 0; i < items.size(); ++i) array[i] = items[i];
  auto* list = new RKMaterialList;
  EXPECT_TRUE(list->SetMaterials(array, static_cast<i32>(items.size()) / levels, levels));
  return list;
}

// A palette whose entry i is (i, 255 - i, i / 2); the static entries are black.
GFXPalette* MakePalette() {
  GFXPaletteEntry entries[256];
  for (int i = 0; i < 256; ++i) {
    entries[i] = {static_cast<u8>(i), static_cast<u8>(255 - i), static_cast<u8>(i / 2), 0};
  }
  return GFXPalette::CreateFromEntries(entries);
}

class MaterialTest : public e3dtest::DataFolderTest {
 protected:
  // The registry is emptied before the classes are registered, so each test starts from the same
  // set whatever ran before. Loading a chunk needs its class registered to build the object.
  void SetUp() override {
    DataFolderTest::SetUp();
    ClassRegistry::Reset();
    RegisterEngineClasses();
    ResourceFinder::SetSearchPath(".");
    MaterialTextureCache::SetTextureMode(kTextureModeSoftware);
  }
  // Test locals are already destroyed here, so an entry left in the cache means a reference was
  // not given back. Providers are popped until none is left and the mode is reset, because a
  // failed ASSERT can leave a test before its own restoring lines.
  void TearDown() override {
    while (ResourceFinder::PopProvider()) {}
    MaterialTextureCache::SetTextureMode(kTextureModeSoftware);
    EXPECT_EQ(MaterialTextureCache::GetEntryCount(), 0u);
    ClassRegistry::Reset();
    DataFolderTest::TearDown();
  }

  void WriteTexture(const std::string& name, i32 w, i32 h) {
    GFXBitmap* b = MakePatternBitmap(w, h);
    WriteHost(WorkFile(name), e3dtest::BitmapFileBytes(b, kBitmapSaveWindows));
    GFXBitmap::Delete(b, true);
  }
};

}  // namespace

// Palette and RGB kinds give 1 + type, whatever the perspective; textures start at 4, or at 7 with
// perspective. So kind 3 with type 2 gives 6 flat and 9 in perspective, while type 3 and the
// remaining kinds give 0.
TEST_F(MaterialTest, ShadingModeTable) {
  for (u32 kind = 0; kind < 6; ++kind) {
    for (u32 type = 0; type < 4; ++type) {
      for (bool persp : {false, true}) {
        u32 want = 0;
        if (type <= 2) {
          if (kind == 1 || kind == 2) want = 1 + type;
          if (kind == 3) want = (persp ? 7 : 4) + type;
        }
        EXPECT_EQ(ShadingModeFor(kind, persp, type), want) << kind << " " << type << " " << persp;
      }
    }
  }
}

// An empty name adds nothing to the 32 fixed bytes; any other adds its length and a terminator.
// "brick.bmp" has 9 characters, so 32 + 10 = 42, and the 19-character name gives 32 + 20 = 52.
TEST_F(MaterialTest, MaterialsRoundTripWithAndWithoutANameBytes) {
  struct Case {
    const char* name;
    u32 saved;
  } cases[] = {{"", 32}, {"brick.bmp", 42}, {"nineteen_chars.bmp!", 52}};
  for (const Case& c : cases) {
    std::unique_ptr<RKMaterial> m(
        MakeMaterial(kMaterialTexture, kMaterialSmooth, 0xC5 | (3 << 3), c.name, 17));
    m->SetMaterialValue(0.625f);
    m->extra = 0xDEADBEEF;
    m->SetColour(0x10, 0x20, 0x30, 0x40);
    EXPECT_EQ(m->GetSavedSize(), c.saved) << c.name;
    const std::vector<u8> bytes = e3dtest::SaveToBytes(m.get());
    // Eight bytes of chunk header come before the payload, and the total is rounded up to an even
    // number. The three cases give 40, 50 and 60.
    EXPECT_EQ(bytes.size(), (8 + c.saved + 1) & ~1u);
    std::unique_ptr<ClassItem> item(e3dtest::LoadFromBytes(bytes));
    ASSERT_TRUE(item) << c.name;
    auto* back = static_cast<RKMaterial*>(item.get());
    EXPECT_EQ(back->kind, kMaterialTexture);
    EXPECT_EQ(back->type, kMaterialSmooth);
    EXPECT_EQ(back->GetMaterialFlags(), 0xC5u | (3 << 3));
    EXPECT_EQ(back->GetColourIndex(), 17u);
    EXPECT_EQ(back->extra, 0xDEADBEEFu);
    EXPECT_FLOAT_EQ(back->GetMaterialValue(), 0.625f);
    EXPECT_EQ(std::memcmp(back->GetColourBytes(), "\x10\x20\x30\x40", 4), 0);
    EXPECT_STREQ(back->GetName(), c.name);
    // Use count and texture belong to the running program: a loaded material names its texture but
    // holds none until it is prepared.
    EXPECT_EQ(back->useCount, 0);
    EXPECT_EQ(back->texture, nullptr);
    // Saving the loaded copy again must give the same bytes, which also covers saved fields not
    // compared one by one above.
    EXPECT_EQ(e3dtest::SaveToBytes(back), bytes);
  }
  RKMaterial fresh;
  EXPECT_EQ(fresh.kind, kMaterialNull);
  EXPECT_FLOAT_EQ(fresh.GetMaterialValue(), 1.0f);
  EXPECT_EQ(fresh.mapTexCoords, nullptr);
}

TEST_F(MaterialTest, ListLevelsAndTheSavedSizeThatCountsWholeChunks) {
  std::vector<RKMaterial*> items;
  // Colour index 100 + i marks each material's place in the array, so the checks below can tell
  // which one a level and index reach. Alternating empty and real names gives chunks of two sizes.
  for (u32 i = 0; i < 10; ++i)
    items.push_back(
        MakeMaterial(kMaterialPalette, kMaterialFlat, 0, i % 2 ? "odd.bmp" : "", 100 + i));
  std::unique_ptr<RKMaterialList> list(MakeList(items, 2));
  EXPECT_EQ(list->GetMaterialCount(), 5);
  EXPECT_EQ(list->GetMaterial(0)->GetColourIndex(), 100u);
  list->SetDetailLevel(1);
  EXPECT_EQ(list->GetMaterial(0)->GetColourIndex(), 105u);  // the sixth of the file
  EXPECT_EQ(list->GetMaterial(4)->GetColourIndex(), 109u);
  EXPECT_EQ(list->GetMaterial(5), nullptr);
  // The index itself is checked, not just the resulting place in the array: at level 1, index -1
  // would otherwise reach item 5 - 1 = 4, a material of level 0.
  EXPECT_EQ(list->GetMaterial(-1), nullptr);
  list->SetDetailLevel(2);  // past the last level: held to it
  EXPECT_EQ(list->GetDetailLevel(), 1);
  // A negative level is raised to 0, so lookups start at the first material again.
  list->SetDetailLevel(-3);
  EXPECT_EQ(list->GetMaterial(0)->GetColourIndex(), 100u);

  // The sum runs over the ten materials of both levels, although level 0 is the one selected:
  // saving does not depend on the current level.
  u32 chunks = 0;
  for (RKMaterial* m : items) chunks += ClassItem::GetChunkSize(m);
  EXPECT_EQ(list->GetSavedSize(), 8 + chunks);
  const std::vector<u8> bytes = e3dtest::SaveToBytes(list.get());
  u32 headerSize;
  std::memcpy(&headerSize, bytes.data() + 4, 4);
  EXPECT_EQ(headerSize + 8, bytes.size());  // the header counts the whole payload

  // A list embedded in another chunk is skipped by its header and keeps its parent intact.
  ByteStream s;
  ASSERT_TRUE(ClassItem::Save(list.get(), s, 0));
  RKMaterial after;
  after.SetColourIndex(77);
  ASSERT_TRUE(ClassItem::Save(&after, s, 0));
  s.Rewind();
  // The skip relies on the size in the list's header. Were it too small, the next load would start
  // inside the list and not at the material with index 77.
  ASSERT_TRUE(ClassItem::SkipChunk(s));
  std::unique_ptr<ClassItem> next(ClassItem::Load(s, 0));
  ASSERT_TRUE(next);
  EXPECT_EQ(static_cast<RKMaterial*>(next.get())->GetColourIndex(), 77u);

  std::unique_ptr<ClassItem> back(e3dtest::LoadFromBytes(bytes));
  ASSERT_TRUE(back);
  auto* reread = static_cast<RKMaterialList*>(back.get());
  EXPECT_EQ(reread->GetDetailLevelCount(), 2);
  reread->SetDetailLevel(1);
  EXPECT_EQ(reread->GetMaterial(0)->GetColourIndex(), 105u);
  EXPECT_STREQ(reread->GetMaterial(0)->GetName(), "odd.bmp");
}

TEST_F(MaterialTest, PreparationByKind) {
  std::unique_ptr<GFXPalette> palette(MakePalette());
  // Palette and null materials lose their flags.
  std::unique_ptr<RKMaterial> pal(
      MakeMaterial(kMaterialPalette, kMaterialSmooth, kMaterialPerspective | 1, "", 50));
  // The mode is 1 + 2 for a smooth palette material. The perspective flag plays no part in it and
  // is cleared along with the rest.
  pal->LoadTexture(nullptr, false);
  EXPECT_EQ(pal->GetMaterialFlags(), 0u);
  EXPECT_EQ(pal->shadingMode, 3u);
  EXPECT_EQ(pal->GetColourIndex(), 50u);
  EXPECT_TRUE(pal->IsDrawable());

  // RGB: the nearest non-static colour of the given palette, else of the target, else 0.
  std::unique_ptr<RKMaterial> rgb(MakeMaterial(kMaterialRGB, kMaterialUnlit, 0x80));
  // Entry 100 of the test palette is (100, 255 - 100, 100 / 2) = (100, 155, 50), or 0x64, 0x9B,
  // 0x32.
  rgb->SetColour(0x64, 0x9B, 0x32);  // entry 100 exactly
  rgb->LoadTexture(nullptr, false);
  EXPECT_EQ(rgb->GetColourIndex(), 0u);
  EXPECT_EQ(rgb->GetMaterialFlags(), 0u);
  EXPECT_EQ(rgb->shadingMode, 1u);
  // Preparations are counted, so the earlier one is released before the colour is matched against
  // another palette.
  rgb->ReleaseTexture();
  rgb->LoadTexture(palette.get(), false);
  EXPECT_EQ(rgb->GetColourIndex(), 100u);
  rgb->ReleaseTexture();
  std::unique_ptr<GFXMemSurface> surface(GFXMemSurface::Create(8, 8, 8));
  surface->SetPalette(palette.get(), 0, 256, 0);
  PolygonTarget target;
  target.surface = surface.get();
  // The target is a local, so the global pointer is cleared straight after the load and before any
  // check; later tests would otherwise find it dangling.
  gPolygonTarget = &target;
  rgb->SetColour(0x78, 0x87, 0x3C);  // entry 120
  rgb->LoadTexture(nullptr, false);
  gPolygonTarget = nullptr;
  EXPECT_EQ(rgb->GetColourIndex(), 120u);
  surface->SetPalette(nullptr, 0, 256, 0);

  std::unique_ptr<RKMaterial> none(MakeMaterial(kMaterialNull, kMaterialFlat, 4));
  none->LoadTexture(nullptr, false);
  EXPECT_EQ(none->shadingMode, 0u);
  EXPECT_FALSE(none->IsDrawable());
}

// The two names differ in case but lead to one cache entry.
TEST_F(MaterialTest, TexturesAreAcquiredOnceAndReleasedOnce) {
  WriteTexture("wood.bmp", 64, 32);
  std::unique_ptr<RKMaterial> a(MakeMaterial(
      kMaterialTexture, kMaterialFlat, kMaterialPerspective | kMaterialTransparent, "WOOD.bmp"));
  std::unique_ptr<RKMaterial> b(MakeMaterial(kMaterialTexture, kMaterialUnlit, 0, "wood.bmp"));
  a->LoadTexture(nullptr, false);
  a->LoadTexture(nullptr, false);
  b->LoadTexture(nullptr, false);
  ASSERT_NE(a->texture, nullptr);
  EXPECT_EQ(a->texture, b->texture);
  EXPECT_EQ(a->texture->refCount, 2);  // two materials, whatever the number of preparations
  // Flat with perspective is 7 + 1 and unlit without it is 4 + 0: materials that share a texture
  // still keep their own shading modes.
  EXPECT_EQ(a->shadingMode, 8u);
  EXPECT_EQ(b->shadingMode, 4u);
  EXPECT_TRUE(a->GetBitmap()->flags & kBitmapTransparent);
  EXPECT_EQ(a->GetTexture(), a->GetBitmap());
  // Two preparations need two releases; the first leaves the texture in place, the second gives it
  // back and drops the mapping function.
  a->ReleaseTexture();
  EXPECT_NE(a->texture, nullptr);
  a->ReleaseTexture();
  EXPECT_EQ(a->texture, nullptr);
  EXPECT_EQ(a->mapTexCoords, nullptr);
  a->ReleaseTexture();  // once more: nothing left to release
  EXPECT_EQ(b->texture->refCount, 1);
  // The destructor gives back a texture still held.
  b.reset();
  EXPECT_EQ(MaterialTextureCache::GetEntryCount(), 0u);

  // A texture that cannot be found leaves a material that must not be drawn.
  std::unique_ptr<RKMaterial> lost(MakeMaterial(kMaterialTexture, kMaterialFlat, 0, "nowhere.bmp"));
  lost->LoadTexture(nullptr, false);
  EXPECT_EQ(lost->texture, nullptr);
  // The mode is worked out even though the texture is missing, so a non-zero shading mode does not
  // mean the material can be drawn. IsDrawable has to be asked.
  EXPECT_EQ(lost->shadingMode, 5u);
  EXPECT_FALSE(lost->IsDrawable());
  EXPECT_EQ(lost->GetTexture(), nullptr);
  // The terrain brings its own texture: the material is prepared without one.
  std::unique_ptr<RKMaterial> terrain(
      MakeMaterial(kMaterialTexture, kMaterialSmooth, kMaterialPerspective, "wood.bmp"));
  // The file exists, so the null texture comes from the terrain argument and not from a failed
  // search.
  terrain->LoadTexture(nullptr, true);
  EXPECT_EQ(terrain->texture, nullptr);
  EXPECT_EQ(terrain->shadingMode, 9u);
  EXPECT_EQ(MaterialTextureCache::GetEntryCount(), 0u);
}

TEST_F(MaterialTest, TextureCoordinateMappings) {
  WriteTexture("map.bmp", 64, 32);
  // Since 0.25 + 0.75 = 1, mirroring one coordinate gives the value of the other, and rows 4 to 7
  // repeat the four points of rows 0 to 3.
  const Point2F in(0.25f, 0.75f);
  const Point2F want[8] = {{0.25f, 0.75f}, {0.75f, 0.75f}, {0.25f, 0.25f}, {0.75f, 0.25f},
                           {0.75f, 0.75f}, {0.25f, 0.75f}, {0.75f, 0.25f}, {0.25f, 0.25f}};
  for (u32 mapping = 0; mapping < 8; ++mapping) {
    std::unique_ptr<RKMaterial> m(MakeMaterial(kMaterialTexture, kMaterialUnlit,
                                               mapping << kMaterialMappingShift, "map.bmp"));
    m->LoadTexture(nullptr, false);
    ASSERT_NE(m->texture, nullptr);
    EXPECT_EQ(m->GetMapping(), mapping);
    Point2F out;
    // Mode 1 pads 64 x 32 into 256 x 256: scale (0.25, 0.125).
    EXPECT_EQ(m->MapTexCoords(&in, &out), &out);
    // For mapping 1, u becomes 0.75 and then 0.75 * 64 / 256 = 0.1875, while v is 0.75 * 32 / 256
    // = 0.09375. The mapping comes before the scale.
    EXPECT_FLOAT_EQ(out.x, want[mapping].x * 0.25f) << mapping;
    EXPECT_FLOAT_EQ(out.y, want[mapping].y * 0.125f) << mapping;
    // The scale follows the mode at the time of the call, so the material is not prepared again.
    // Software mode must be back before the next round, whose first checks expect the padded size.
    MaterialTextureCache::SetTextureMode(kTextureModeGlide);  // 64 x 32 stays: scale 1
    m->MapTexCoord(&in, &out);
    EXPECT_FLOAT_EQ(out.x, want[mapping].x) << mapping;
    EXPECT_FLOAT_EQ(out.y, want[mapping].y) << mapping;
    MaterialTextureCache::SetTextureMode(kTextureModeSoftware);
  }
  // Clamp keeps v inside the image when the prepared height is not 256.
  std::unique_ptr<RKMaterial> clamp(
      MakeMaterial(kMaterialTexture, kMaterialUnlit, kMaterialClamp, "map.bmp"));
  clamp->LoadTexture(nullptr, false);
  const Point2F far(1.5f, 1.75f);
  Point2F out;
  MaterialTextureCache::SetTextureMode(kTextureModeGlide);
  // The prepared height is 32 here, so v is cut from 1.75 to 1.0, while u keeps its 1.5.
  clamp->MapTexCoords(&far, &out);
  EXPECT_FLOAT_EQ(out.x, 1.5f);
  EXPECT_FLOAT_EQ(out.y, 1.0f);
  MaterialTextureCache::SetTextureMode(kTextureModeSoftware);
  clamp->MapTexCoords(&far, &out);
  EXPECT_FLOAT_EQ(out.y, 1.75f * 0.125f);  // 256 high: not clamped
  // Without a mapping the coordinates pass unchanged; in and out may be the same point.
  RKMaterial plain;
  Point2F same(0.1f, 0.2f);
  plain.MapTexCoords(&same, &same);
  EXPECT_EQ(same, Point2F(0.1f, 0.2f));
}

TEST_F(MaterialTest, DumpFormats) {
  std::unique_ptr<RKMaterial> null(MakeMaterial(kMaterialNull, 0, 0));
  std::unique_ptr<RKMaterial> pal(MakeMaterial(kMaterialPalette, kMaterialFlat, 0, "", 12));
  std::unique_ptr<RKMaterial> rgb(MakeMaterial(kMaterialRGB, kMaterialSmooth, 0));
  rgb->SetColour(0x01, 0x02, 0x03);
  std::unique_ptr<RKMaterial> tex(
      MakeMaterial(kMaterialTexture, kMaterialUnlit, 0xC7, "grass.bmp"));
  std::unique_ptr<RKMaterial> garbage(MakeMaterial(9, 0, 0));
  std::unique_ptr<RKMaterialList> list(
      MakeList({MakeMaterial(kMaterialPalette, kMaterialUnlit, 0, "", 3)}, 1));
  testing::internal::CaptureStdout();
  null->Dump(1, 0);
  pal->Dump(1, 2);
  rgb->Dump(1, 0);
  tex->Dump(1, 0);
  garbage->Dump(1, 0);
  pal->Dump(0, 0);
  list->Dump(1, 0);
  // The text is compared whole, spacing and spelling included. A first argument of 0 leaves out
  // the detail line, and the list passes its materials one level less, so its palette entry shows
  // just the class line, indented by one.
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Class type: 20:31 \"RKMaterial\"\n"
            " Null\n"
            "  Class type: 20:31 \"RKMaterial\"\n"
            "  Palette: #12, Flat\n"
            "Class type: 20:31 \"RKMaterial\"\n"
            " RGB: (1,2,3) Smooth\n"
            "Class type: 20:31 \"RKMaterial\"\n"
            " Texture: grass.bmp, Transparent, Translucent, Perspective, Filter, Clammp, Unlit\n"
            "Class type: 20:31 \"RKMaterial\"\n"
            " Garbage material type\n"
            "Class type: 20:31 \"RKMaterial\"\n"
            "Class type: 20:30 \"RKMaterialList\"\n"
            " fnMaterials: 1\n"
            " Class type: 20:31 \"RKMaterial\"\n");
}

TEST_F(MaterialTest, ListsLoadByNameWithTheirTexturesBesideThem) {
  std::unique_ptr<RKMaterialList> list(
      MakeList({MakeMaterial(kMaterialTexture, kMaterialFlat, 0, "skin.bmp"),
                MakeMaterial(kMaterialPalette, 0, 0, "", 9)},
               1));
  WriteHost(WorkFile("models/plane.rkm"), e3dtest::SaveToBytes(list.get()));
  WriteTexture("models/skin.bmp", 16, 16);
  // The two files differ in size, so the 16 x 16 check below shows which one was found.
  WriteTexture("skin.bmp", 8, 8);  // a texture of the same name elsewhere is not taken

  std::unique_ptr<RKMaterialList> loaded(RKMaterialList::Load("models\\plane.rkm", nullptr, true));
  ASSERT_TRUE(loaded);
  // Textures are looked for in the list's own folder during the load, but the search path must
  // read as before once it returns.
  EXPECT_STREQ(ResourceFinder::GetSearchPath(), ".");
  ASSERT_NE(loaded->GetMaterial(0)->texture, nullptr);
  EXPECT_EQ(loaded->GetMaterial(0)->texture->imageSize, Point2I(16, 16));
  EXPECT_EQ(loaded->GetMaterial(0)->shadingMode, 5u);
  EXPECT_EQ(loaded->GetMaterial(1)->shadingMode, 1u);
  std::unique_ptr<RKMaterialList> unprepared(
      RKMaterialList::Load("models/plane.rkm", nullptr, false));
  ASSERT_TRUE(unprepared);
  EXPECT_EQ(unprepared->GetMaterial(0)->texture, nullptr);

  EXPECT_EQ(RKMaterialList::Load("models\\missing.rkm", nullptr, true), nullptr);
  EXPECT_EQ(RKMaterialList::Load("..\\models\\plane.rkm", nullptr, true), nullptr);
  // A file that holds another class is not a material list.
  RKPartList parts;
  WriteHost(WorkFile("parts.rkm"), e3dtest::SaveToBytes(&parts));
  EXPECT_EQ(RKMaterialList::Load("parts.rkm", nullptr, true), nullptr);
}

TEST_F(MaterialTest, ListsAndTexturesLoadThroughTheThreadedReader) {
  std::unique_ptr<RKMaterialList> list(
      MakeList({MakeMaterial(kMaterialTexture, kMaterialSmooth, kMaterialPerspective, "Hull.bmp"),
                MakeMaterial(kMaterialRGB, kMaterialFlat, 0)},
               1));
  // The texture goes into the volume as bytes, so the bitmap can be deleted before the volume is
  // written.
  GFXBitmap* hull = MakePatternBitmap(32, 16);
  const std::vector<u8> texture = e3dtest::BitmapFileBytes(hull, kBitmapSaveWindows);
  GFXBitmap::Delete(hull, true);
  ASSERT_TRUE(e3dtest::WriteVolume(WorkFile("set.vol"),
                                   {{"ship.rkm", e3dtest::SaveToBytes(list.get()), kVolumeLZH},
                                    {"hull.BMP", texture, kVolumeLZH}}));
  VolReader reader;
  ASSERT_TRUE(reader.Open(WorkFile("set.vol").c_str(), WorkFile("set").c_str()));
  // The list and its texture exist nowhere but in the volume, so finding them depends on this
  // provider. Both names are asked for in a different case from the one they are stored under.
  ResourceFinder::PushProvider(&reader);
  std::unique_ptr<RKMaterialList> loaded(RKMaterialList::Load("SHIP.rkm", nullptr, true));
  // Preparation has already fetched the texture, so the provider is no longer needed. Popping it
  // before the checks keeps a failed ASSERT from leaving the finder with a pointer to a destroyed
  // local reader.
  ResourceFinder::PopProvider();
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->GetMaterial(0)->shadingMode, 9u);
  ASSERT_NE(loaded->GetMaterial(0)->texture, nullptr);
  EXPECT_EQ(loaded->GetMaterial(0)->texture->imageSize, Point2I(32, 16));
  EXPECT_EQ(loaded->GetMaterial(1)->shadingMode, 2u);
  // The list goes first and gives back its texture while the volume is still open.
  loaded.reset();
  reader.CloseVolume();
}

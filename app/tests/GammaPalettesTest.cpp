// The world's time-of-day palettes over the generated common set: the file chosen for the
// daylight, the panel colours spliced in the cockpit view, the gamma's factor, and the palette
// kept when a file does not load.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "app/SettingsFile.h"
#include "app/World.h"
#include "app/display/GammaPalettes.h"
#include "app/services/AircraftServices.h"
#include "app/resources/ResourceSet.h"
#include "graphics/GFXIdentityPalette.h"
#include "graphics/GFXPalette.h"
#include "platform/kernel/Files.h"
#include "platform/kernel/Paths.h"
#include "testsupport/ScopedService.h"
#include "testsupport/ScratchFolder.h"

namespace {

// The cockpit view of the 172R: its panel colour files.
struct CockpitAircraft : svc::AircraftService {
  std::string FormatViewPaletteName(int step) override {
    return "s_pnl" + std::to_string(step) + ".pal";
  }
};

class GammaPalettesTest : public testsupport::ScratchTest {
 protected:
  void SetUp() override {
    ScratchTest::SetUp();
    ASSERT_TRUE(plat::SetCurrentDirectory(program_.c_str()));
    gSettings = SettingsFile(plat::GetFullPathName((program_ + "/kestro.ini").c_str()).c_str());
    std::filesystem::copy_file(std::string(KESTRO_BINARY_DIR) + "/data/Common.Vol",
                               program_ + "/Common.Vol");
    ASSERT_TRUE(gCommonResources.Mount("Common.Vol", "Common"));
  }
  CockpitAircraft aircraft_;
  testsupport::ScopedService<svc::AircraftService> aircraftSlot_{&aircraft_};
  void TearDown() override {
    gCommonResources.Unmount();
    gWorld.Reset();
    ScratchTest::TearDown();
  }
  // The named file as the common set holds it, with the identity palette's statics.
  static std::unique_ptr<GFXPalette> File(const std::string& name) {
    std::unique_ptr<GFXPalette> p(gCommonResources.LoadPalette(name.c_str(), 0));
    if (p) gIdentityPalette.Build(p.get());
    return p;
  }
  static void Fill(GFXPalette& p, GFXPaletteEntry (*colour)(int index)) {
    for (int i = 0; i < 256; ++i) p.entries[i] = colour(i);
    gIdentityPalette.Build(&p);
  }
};

TEST_F(GammaPalettesTest, TheDaylightChoosesTheFile) {
  struct Case {
    float brightness;
    int index;
    const char* outside;
    const char* cockpitShaded;
  };
  for (Case c :
       {Case{1.0f, 0, "todeub0.ppl", "todisb0.ppl"}, Case{0.5f, 16, "todeub16.ppl", "todisb16.ppl"},
        Case{0.45f, 18, "todeub18.ppl", "todisb18.ppl"},
        Case{0.0f, 31, "todeub30.ppl", "todisb30.ppl"}}) {
    SCOPED_TRACE(c.brightness);
    GammaPalettes palettes;
    palettes.SetDaylight(c.brightness);
    EXPECT_EQ(palettes.GetDaylightIndex(), c.index);
    EXPECT_EQ(GammaPalettes::TimeOfDayFileName(true, false, c.index), c.outside);
    EXPECT_EQ(GammaPalettes::TimeOfDayFileName(false, true, c.index), c.cockpitShaded);
    // Every name the palettes ask for is in the generated set.
    EXPECT_NE(File(c.outside), nullptr);
    EXPECT_NE(File(c.cockpitShaded), nullptr);
  }
}

TEST_F(GammaPalettesTest, TheCockpitTakesThePanelColoursOfTheDaylightStep) {
  GammaPalettes palettes;
  palettes.SetDaylight(0.0f);  // index 31: panel step 11, palette file 30
  GFXPalette* current = palettes.GetCurrent();
  ASSERT_NE(current, nullptr);
  const std::unique_ptr<GFXPalette> file = File("todiub30.ppl");
  ASSERT_NE(file, nullptr);
  GFXPaletteEntry panel[GammaPalettes::kPanelCount];
  ASSERT_TRUE(GammaPalettes::ParseColourFile("s_pnl11.pal", panel));
  for (int i = 0; i < GammaPalettes::kPanelCount; ++i) {
    EXPECT_EQ(current->entries[10 + i].red, panel[i].red) << i;
    EXPECT_EQ(current->entries[10 + i].blue, panel[i].blue) << i;
  }
  EXPECT_NE(std::memcmp(&file->entries[10], panel, sizeof panel), 0);  // the file's differ
  for (int i = 74; i < 256; ++i) EXPECT_EQ(current->entries[i].green, file->entries[i].green) << i;

  // A colour file that is too short leaves the panel block as the palette file has it.
  WriteHost(program_ + "/Common/s_pnl11.pal", "header\r\n1\r\n2\r\n3\r\n4, 5, 6\r\n");
  gCommonResources.Unmount();
  ASSERT_TRUE(gCommonResources.Mount("Common.Vol", "Common"));
  palettes.Invalidate();
  ASSERT_EQ(palettes.GetCurrent(), current);
  EXPECT_FALSE(GammaPalettes::ParseColourFile("s_pnl11.pal", panel));
  for (int i = 10; i < 74; ++i) EXPECT_EQ(current->entries[i].red, file->entries[i].red) << i;
}

TEST_F(GammaPalettesTest, APaletteThatDoesNotLoadKeepsTheOneInUse) {
  GammaPalettes palettes;
  GFXPalette* current = palettes.GetCurrent();
  ASSERT_NE(current, nullptr);
  const GFXPaletteEntry before = current->entries[120];
  gCommonResources.Unmount();
  ResourceSet::SetSourcePath(nullptr);
  palettes.SetDaylight(0.0f);  // another file, which cannot be read now
  EXPECT_EQ(palettes.GetCurrent(), current);
  EXPECT_EQ(current->entries[120].red, before.red);
  EXPECT_EQ(current->entries[120].green, before.green);
  // Without any file there is no palette at all, and nothing breaks.
  GammaPalettes none;
  EXPECT_EQ(none.GetCurrent(), nullptr);
}

TEST_F(GammaPalettesTest, TheGammaLeansOnThePicturesBrightness) {
  // Level 30 changes nothing; neither does any level on a palette of average brightness one
  // half, or on a black one.
  GFXPalette world;
  Fill(world, [](int i) {
    return GFXPaletteEntry{static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), 40, 0};
  });
  GFXPalette copy;
  Fill(copy, [](int i) {
    return GFXPaletteEntry{static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), 40, 0};
  });
  GammaPalettes::ApplyGamma(copy, 30, false);
  EXPECT_EQ(std::memcmp(copy.entries, world.entries, sizeof world.entries), 0);
  for (int level : {0, 100}) {
    GFXPalette half;  // 3 x 125 + 6 x 130 + 120 is half of 2550
    Fill(half, [](int) { return GFXPaletteEntry{125, 130, 120, 0}; });
    GFXPalette black;
    Fill(black, [](int) { return GFXPaletteEntry{0, 0, 0, 0}; });
    const GFXPalette& reference = half;
    GFXPaletteEntry saved[256];
    std::memcpy(saved, reference.entries, sizeof saved);
    GammaPalettes::ApplyGamma(half, level, false);
    GammaPalettes::ApplyGamma(black, level, false);
    EXPECT_EQ(std::memcmp(half.entries, saved, sizeof saved), 0) << level;
    for (int i = 10; i < 246; ++i) EXPECT_EQ(black.entries[i].red, 0) << i;
  }
  // A dark palette at 100 in the cockpit: the world gets the full factor, the panel a quarter
  // of its excess, and the statics nothing.
  GFXPalette dark;
  Fill(dark, [](int) { return GFXPaletteEntry{20, 20, 20, 0}; });
  GFXPaletteEntry statics[20];
  std::memcpy(statics, dark.entries, 10 * sizeof(GFXPaletteEntry));
  std::memcpy(statics + 10, dark.entries + 246, 10 * sizeof(GFXPaletteEntry));
  GammaPalettes::ApplyGamma(dark, 100, true);
  const double factor = 1.5 * (1.0 - 2.0 * 200.0 / 2550.0) + 1.0;
  EXPECT_EQ(dark.entries[100].red, static_cast<int>(20 * factor));
  EXPECT_EQ(dark.entries[10].red, static_cast<int>(20 * ((factor - 1.0) * 0.25 + 1.0)));
  EXPECT_LE(dark.entries[73].red, static_cast<int>(20 * 1.375));
  EXPECT_EQ(std::memcmp(dark.entries, statics, 10 * sizeof(GFXPaletteEntry)), 0);
  EXPECT_EQ(std::memcmp(dark.entries + 246, statics + 10, 10 * sizeof(GFXPaletteEntry)), 0);
  // Below 30 the picture darkens: half strength at 0.
  GFXPalette grey;
  Fill(grey, [](int) { return GFXPaletteEntry{20, 20, 20, 0}; });
  GammaPalettes::ApplyGamma(grey, 0, false);
  EXPECT_EQ(grey.entries[100].red,
            static_cast<int>(20 * (-0.5 * (1.0 - 2.0 * 200.0 / 2550.0) + 1.0)));
}

TEST_F(GammaPalettesTest, TheLevelIsClampedAndKept) {
  GammaPalettes palettes;
  EXPECT_EQ(palettes.GetGamma(), 30);
  for (auto [given, kept] : {std::pair{150, 100}, std::pair{-3, 0}, std::pair{45, 45}}) {
    palettes.SetGamma(given);
    EXPECT_EQ(palettes.GetGamma(), kept);
    EXPECT_EQ(gSettings.GetInt("Settings", "GammaLevel", -1), kept);
  }
  palettes.AdjustGamma(5);
  EXPECT_EQ(palettes.GetGamma(), 50);
  GammaPalettes next;  // the next world starts at the stored level
  EXPECT_EQ(next.GetGamma(), 50);
}

}  // namespace

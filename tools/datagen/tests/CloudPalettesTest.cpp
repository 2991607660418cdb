// The cloud greys and the fog colour of every time-of-day palette the generator packs: grey at
// every step, darkening from the day to the night, where they are dim but still seen.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "foundation/VolReader.h"
#include "graphics/GFXPalette.h"
#include "testsupport/ScratchFolder.h"
#include "tools/datagen/WorldPalette.h"

namespace datagen {
namespace {

class CloudPalettesTest : public ::testsupport::ScratchTest {
 protected:
  std::unique_ptr<GFXPalette> Load(const std::string& name) {
    VolReader reader;
    const std::string path = std::string(KESTRO_BINARY_DIR) + "/data/Common.Vol";
    EXPECT_TRUE(reader.OpenVolume(path.c_str())) << path;
    VolFileStream* file = reader.OpenFile(name.c_str());
    EXPECT_NE(file, nullptr) << name;
    if (!file) return nullptr;
    std::vector<u8> bytes(file->GetSize());
    EXPECT_TRUE(file->Read(bytes.data(), static_cast<u32>(bytes.size())));
    EXPECT_TRUE(file->Close());
    const std::string out = WorkFile(name);
    WriteHost(out, bytes);
    return std::unique_ptr<GFXPalette>(GFXPalette::LoadFile(out.c_str()));
  }
};

int Brightness(const GFXPaletteEntry& e) { return (e.red + e.green + e.blue) / 3; }
int Spread(const GFXPaletteEntry& e) {
  return std::max({e.red, e.green, e.blue}) - std::min({e.red, e.green, e.blue});
}

// The cloud greys stay grey at every step; they and the fog darken from the day to the night,
// where the cloud tops are a dim grey and the fog a dark one.
TEST_F(CloudPalettesTest, CloudGreysAndFogDarkenFromDayToNight) {
  std::vector<u32> indices;
  for (u32 i = 0; i < palette::kCloudShades; ++i) indices.push_back(palette::kCloudFirst + i);
  indices.push_back(palette::kFog);
  const u32 brightest = palette::kCloudFirst + palette::kCloudShades - 1;
  for (const char* kind : {"eu", "es", "iu", "is"}) {
    std::vector<int> previous(indices.size(), 256), day(indices.size(), 0);
    for (int index = 0; index <= 30; index += 2) {
      const std::string name = "tod" + std::string(kind) + "b" + std::to_string(index) + ".ppl";
      SCOPED_TRACE(name);
      const std::unique_ptr<GFXPalette> p = Load(name);
      ASSERT_NE(p, nullptr);
      for (size_t i = 0; i < indices.size(); ++i) {
        const GFXPaletteEntry& e = p->entries[indices[i]];
        if (indices[i] != palette::kFog) {
          EXPECT_LE(Spread(e), 16) << indices[i];
        }
        EXPECT_LE(Brightness(e), previous[i]) << indices[i];
        previous[i] = Brightness(e);
        if (index == 0) day[i] = Brightness(e);
      }
      if (index == 30) {
        EXPECT_GE(Brightness(p->entries[brightest]), 40);
        EXPECT_LE(Brightness(p->entries[brightest]), 80);
        EXPECT_LT(Brightness(p->entries[palette::kFog]), day.back() / 3);
      }
    }
  }
}

}  // namespace
}  // namespace datagen

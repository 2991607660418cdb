/*
 * Covers the life of the 172R's image set and the reset of the panel gauges. The fixture mounts a
 * copy of the generated common set from a scratch folder, because the images are loaded through
 * the shared resource set. The gauge test needs no images and works on the global gauge table
 * alone.
 */
#include "cockpit/Panel172R.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/resources/ResourceSet.h"
#include "cockpit/PanelGauge.h"
#include "graphics/GFXBitmap.h"
#include "testsupport/ScratchFolder.h"

namespace {

// The image set from the generated common set.
class Panel172RImagesTest : public testsupport::ScratchTest {
 protected:
  void SetUp() override {
    ScratchTest::SetUp();
    std::filesystem::copy_file(std::string(KESTRO_BINARY_DIR) + "/data/Common.Vol",
                               program_ + "/Common.Vol");
    ASSERT_TRUE(gCommonResources.Mount("Common.Vol", "Common"));
  }
  void TearDown() override {
    // Images go before the set they were loaded from is unmounted, and both before the scratch
    // folder is torn down.
    Panel172R::ReleaseImages();
    gCommonResources.Unmount();
    ScratchTest::TearDown();
  }
  // Fonts and bitmaps have separate getters, so the index decides which one to ask; both results
  // become a plain pointer for the null checks.
  static const void* Image(int i) {
    return Panel172R::IsFontImage(i) ? static_cast<const void*>(Panel172R::GetFont(i))
                                     : Panel172R::GetBitmap(i);
  }
};

TEST_F(Panel172RImagesTest, LoadingTwiceHoldsOneCopyAndReleaseEmptiesTheSet) {
  Panel172R::LoadImages();
  for (int i = 0; i < Panel172R::kImageCount; ++i)
    EXPECT_NE(Image(i), nullptr) << Panel172R::ImageName(i);
  EXPECT_EQ(gPanelCoverImages, Panel172R::GetFont(Panel172R::kCoverImages));
  Panel172R::LoadImages();
  for (int i = 0; i < Panel172R::kImageCount; ++i) EXPECT_NE(Image(i), nullptr);
  EXPECT_TRUE(Panel172R::GetBitmap(Panel172R::kCompassFrame)->flags & kBitmapTransparent);
  EXPECT_FALSE(Panel172R::GetBitmap(Panel172R::kCompassStrip)->flags & kBitmapTransparent);
  // One release after two loads must empty every slot, so loads are not counted.
  Panel172R::ReleaseImages();
  for (int i = 0; i < Panel172R::kImageCount; ++i) EXPECT_EQ(Image(i), nullptr);
  EXPECT_EQ(gPanelCoverImages, nullptr);
}

TEST(Panel172RGauges, ResetAllGaugesConfiguresEveryElement) {
  EXPECT_EQ(gPanelGaugeCount, 74);
  // Two gauges are spoiled beforehand, so that the checks below can't pass on leftover start
  // values.
  gTransponder.alwaysRedraw = 1;
  gAirspeedGauge.lastDrawn[0][0] = 12;
  Panel172R::ResetAllGauges();
  for (int i = 0; i < gPanelGaugeCount; ++i) {
    EXPECT_EQ(gPanelGauges[i]->alwaysRedraw, 0) << i;
    EXPECT_EQ(gPanelGauges[i]->bufferCount, 1) << i;
  }
  // The -1 marks that nothing has been drawn yet, so the old 12 can't be taken for the needle's
  // present picture.
  EXPECT_EQ(gAirspeedGauge.lastDrawn[0][0], -1);
}

}  // namespace

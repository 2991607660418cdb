// The option dialogs run for real on the headless platform, a hook playing the user: the
// graphics presets touching only the active set, Cancel changing nothing, the cloud
// distance stable over repeated OKs, and the sound settings taken on OK only.
#include <gtest/gtest.h>

#include "app/World.h"
#include "app/sound/SoundSystem.h"
#include "dialogs/options/OptionDialogs.h"
#include "dialogs/options/OptionSetup.h"
#include "dialogs/options/tests/DialogUser.h"
#include "resources/common/ids.h"

namespace {

using dialoguser::Press;
using dialoguser::SetTrackbar;

constexpr int32_t kTerrainRange = 0, kCloudDistance = 3, kBuildingDensity = 4;

class OptionDialogsTest : public dialoguser::DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    gWorld.Reset();
  }
  void TearDown() override {
    gSoundSystem.Shutdown();
    gWorld.Reset();
    DialogTest::TearDown();
  }
  // The graphics dialog as the menu command runs it: the settings take the copy on OK.
  int RunGraphics(std::function<void(plat::Hwnd)> user) {
    dialoguser::Next() = std::move(user);
    OptionSetupService service(&fallback_);
    SceneryGraphicsSettings copy = world_;
    const int accepted = service.RunGraphicsDialog(nullptr, &copy);
    if (accepted) world_ = copy;
    return accepted;
  }
  svc::SetupService fallback_;
  SceneryGraphicsSettings world_;
};

TEST_F(OptionDialogsTest, PresetsTouchTheActiveSetAndCancelChangesNothing) {
  const SceneryGraphicsSettings before = world_;
  EXPECT_EQ(RunGraphics([](plat::Hwnd d) {
              Press(d, IDC_GFX_HIGH_PRESET);
              Press(d, plat::kIdCancel);
            }),
            0);
  EXPECT_EQ(world_.Get(kTerrainRange), before.Get(kTerrainRange));

  // The main set's trackbar edit survives the switch; the preset lands in the alternate.
  EXPECT_EQ(RunGraphics([](plat::Hwnd d) {
              SetTrackbar(d, IDC_GFX_TERRAIN_RANGE, 37);
              Press(d, IDC_GFX_ALTERNATE_SET);
              Press(d, IDC_GFX_LOW_PRESET);
              EXPECT_EQ(plat::SendDlgItemMessage(d, IDC_GFX_TERRAIN_RANGE, plat::kTbmGetPos, 0, 0),
                        0);
              Press(d, plat::kIdOk);
            }),
            1);
  const SceneryGraphicsSettings after = world_;
  EXPECT_TRUE(after.IsAlternate());
  EXPECT_EQ(after.GetMainSet().Get(kTerrainRange), 37);
  EXPECT_EQ(after.GetMainSet().Get(kBuildingDensity), before.GetMainSet().Get(kBuildingDensity));
  EXPECT_EQ(after.GetAlternateSet().Get(kTerrainRange), 0);
  EXPECT_EQ(after.GetAlternateSet().Get(kBuildingDensity), 4);
}

TEST_F(OptionDialogsTest, CloudDistanceStaysPutOverRepeatedOks) {
  const int32_t distance = world_.Get(kCloudDistance);
  for (int i = 0; i < 10; ++i)
    ASSERT_EQ(RunGraphics([](plat::Hwnd d) { Press(d, plat::kIdOk); }), 1);
  EXPECT_EQ(world_.Get(kCloudDistance), distance);
}

TEST_F(OptionDialogsTest, CheckBoxesToggleTheirSetting) {
  const int32_t sun = world_.Get(6);
  RunGraphics([](plat::Hwnd d) {
    Press(d, IDC_GFX_SUN);
    Press(d, plat::kIdOk);
  });
  EXPECT_EQ(world_.Get(6), sun ? 0 : 1);
}

TEST_F(OptionDialogsTest, SoundSettingsAreTakenOnOkOnly) {
  gSoundSystem.SetEngineVolume(50);
  gSoundSystem.SetAtcMute(0);
  auto edit = [](int finish) {
    return [finish](plat::Hwnd d) {
      SetTrackbar(d, IDC_SOUND_ENGINE_VOLUME, 20);
      plat::CheckDlgButton(d, IDC_SOUND_ATC_MUTE, plat::kBstChecked);
      Press(d, finish);
    };
  };
  OptionSetupService service(&fallback_);
  dialoguser::Next() = edit(plat::kIdCancel);
  EXPECT_EQ(service.RunDialog(svc::SetupDialog::SoundDialog, nullptr), 0);
  EXPECT_EQ(gSoundSystem.GetEngineVolume(), 50);
  EXPECT_EQ(gSoundSystem.GetAtcMute(), 0);
  dialoguser::Next() = edit(plat::kIdOk);
  EXPECT_EQ(service.RunDialog(svc::SetupDialog::SoundDialog, nullptr), 1);
  EXPECT_EQ(gSoundSystem.GetEngineVolume(), 20);
  EXPECT_EQ(gSoundSystem.GetAtcMute(), 1);
}

}  // namespace

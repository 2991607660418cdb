// The option dialogs run for real on the headless platform, a hook playing the user: the
// graphics presets touching only the active set, Cancel changing nothing, the cloud
// distance stable over repeated OKs, and the sound settings taken on OK only.
#include <gtest/gtest.h>

#include <functional>

#include "app/Application.h"
#include "app/World.h"
#include "app/sound/SoundSystem.h"
#include "app/tests/MessageBoxDriver.h"
#include "dialogs/options/OptionDialogs.h"
#include "dialogs/options/OptionSetup.h"
#include "platform/backend/Headless.h"
#include "platform/controls/Button.h"
#include "platform/controls/CommonControls.h"
#include "platform/controls/Trackbar.h"
#include "platform/dialog/Dialog.h"
#include "platform/resources/Resources.h"
#include "platform/window/Window.h"
#include "resources/common/ids.h"
#include "testsupport/ScratchFolder.h"

namespace {

std::function<void(plat::Hwnd)> gUser;

void Hook(plat::ModalLoop loop, plat::Hwnd window, void*) {
  if (loop == plat::ModalLoop::Dialog && gUser) {
    auto user = std::move(gUser);
    gUser = nullptr;
    user(window);
    return;
  }
  msgbox::Answer(loop, window);
}

void Press(plat::Hwnd dialog, int id) {
  plat::SendMessage(dialog, plat::kWmCommand, plat::MakeWParam(static_cast<uint32_t>(id), 0),
                    reinterpret_cast<plat::LParam>(plat::GetDlgItem(dialog, id)));
}

void SetTrackbar(plat::Hwnd dialog, int id, int position) {
  plat::SendDlgItemMessage(dialog, id, plat::kTbmSetPos, 1, position);
}

constexpr int32_t kTerrainRange = 0, kCloudDistance = 3, kBuildingDensity = 4;

class OptionDialogsTest : public testsupport::ScratchTest {
 protected:
  void SetUp() override {
    plat::InitPlatform(0, nullptr);
    ScratchTest::SetUp();
    savedLibrary_ = gApplication.resourceLibrary;
    gApplication.resourceLibrary = plat::LoadResourceLibrary(KESTRO_BINARY_DIR "/data/eResources");
    ASSERT_NE(gApplication.resourceLibrary, nullptr);
    msgbox::Reset();
    plat::InitCommonControls();
    plat::headless::SetModalHook(&Hook, nullptr);
    gWorld.Reset();
  }
  void TearDown() override {
    plat::headless::SetModalHook(nullptr, nullptr);
    gUser = nullptr;
    gApplication.resourceLibrary = savedLibrary_;
    gSoundSystem.Shutdown();
    gWorld.Reset();
    ScratchTest::TearDown();
  }
  // The graphics dialog as the menu command runs it: the world takes the copy on OK.
  int RunGraphics(std::function<void(plat::Hwnd)> user) {
    gUser = std::move(user);
    OptionSetupService service(&fallback_);
    SceneryGraphicsSettings copy = gWorld.GetSceneryGraphicsSettings();
    const int accepted = service.RunGraphicsDialog(nullptr, &copy);
    if (accepted) gWorld.SetSceneryGraphicsSettings(copy);
    return accepted;
  }
  svc::SetupService fallback_;
  plat::Hinstance savedLibrary_ = nullptr;
};

TEST_F(OptionDialogsTest, PresetsTouchTheActiveSetAndCancelChangesNothing) {
  const SceneryGraphicsSettings before = gWorld.GetSceneryGraphicsSettings();
  EXPECT_EQ(RunGraphics([](plat::Hwnd d) {
              Press(d, IDC_GFX_HIGH_PRESET);
              Press(d, plat::kIdCancel);
            }),
            0);
  EXPECT_EQ(gWorld.GetSceneryGraphicsSettings().Get(kTerrainRange), before.Get(kTerrainRange));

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
  const SceneryGraphicsSettings after = gWorld.GetSceneryGraphicsSettings();
  EXPECT_TRUE(after.IsAlternate());
  EXPECT_EQ(after.GetMainSet().Get(kTerrainRange), 37);
  EXPECT_EQ(after.GetMainSet().Get(kBuildingDensity), before.GetMainSet().Get(kBuildingDensity));
  EXPECT_EQ(after.GetAlternateSet().Get(kTerrainRange), 0);
  EXPECT_EQ(after.GetAlternateSet().Get(kBuildingDensity), 4);
}

TEST_F(OptionDialogsTest, CloudDistanceStaysPutOverRepeatedOks) {
  const int32_t distance = gWorld.GetSceneryGraphicsSettings().Get(kCloudDistance);
  for (int i = 0; i < 10; ++i)
    ASSERT_EQ(RunGraphics([](plat::Hwnd d) { Press(d, plat::kIdOk); }), 1);
  EXPECT_EQ(gWorld.GetSceneryGraphicsSettings().Get(kCloudDistance), distance);
}

TEST_F(OptionDialogsTest, CheckBoxesToggleTheirSetting) {
  const int32_t sun = gWorld.GetSceneryGraphicsSettings().Get(6);
  RunGraphics([](plat::Hwnd d) {
    Press(d, IDC_GFX_SUN);
    Press(d, plat::kIdOk);
  });
  EXPECT_EQ(gWorld.GetSceneryGraphicsSettings().Get(6), sun ? 0 : 1);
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
  gUser = edit(plat::kIdCancel);
  EXPECT_EQ(service.RunDialog(svc::SetupDialog::SoundDialog, nullptr), 0);
  EXPECT_EQ(gSoundSystem.GetEngineVolume(), 50);
  EXPECT_EQ(gSoundSystem.GetAtcMute(), 0);
  gUser = edit(plat::kIdOk);
  EXPECT_EQ(service.RunDialog(svc::SetupDialog::SoundDialog, nullptr), 1);
  EXPECT_EQ(gSoundSystem.GetEngineVolume(), 20);
  EXPECT_EQ(gSoundSystem.GetAtcMute(), 1);
}

}  // namespace

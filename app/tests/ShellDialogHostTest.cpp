// The shell's dialog host: every dialog holds the world's clock once while it is up and
// lets it go once, also when its window never came; modeless dialogs join the
// application's list for as long as they have a window.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <vector>

#include "app/Application.h"
#include "app/ShellDialogHost.h"
#include "app/services/ShellServices.h"
#include "platform/backend/Headless.h"
#include "platform/resources/Resources.h"
#include "ui/Dialog.h"
#include "ui/MessageBox.h"

namespace {

class ShellDialogHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("KESTRO_PLATFORM", "headless", 1);
    ASSERT_TRUE(plat::InitPlatform(0, nullptr));
    plat::headless::Reset();
    plat::ForgetResourceLibraries();
    GenericDialog::ForgetButtonTexts();
    gApplication.resourceLibrary = plat::LoadResourceLibrary(KESTRO_BINARY_DIR "/data/eResources");
    ASSERT_NE(gApplication.resourceLibrary, nullptr);
    gApplication.modelessDialogs.Clear();
    gWorld.Reset();
    gWorld.Init(nullptr);
  }
  void TearDown() override {
    plat::ShutdownWindowSystem();
    plat::headless::Reset();
    GenericDialog::ForgetButtonTexts();
    gApplication.resourceLibrary = nullptr;
    plat::ForgetResourceLibraries();
    gWorld.Reset();
  }
  static int Pauses() { return gWorld.GetClock().GetPauseCount(); }
};

std::vector<int> gPausesSeen;

void CountAndAnswer(plat::ModalLoop loop, plat::Hwnd box, void*) {
  if (loop != plat::ModalLoop::Dialog) return;
  gPausesSeen.push_back(gWorld.GetClock().GetPauseCount());
  // The first box opens a second one over itself before it is answered.
  if (gPausesSeen.size() == 1) ShowMessageBox(box, "Over the first", plat::kMbOk);
  plat::SendMessage(box, plat::kWmCommand, kFirstButton, 0);
}

TEST_F(ShellDialogHostTest, EveryModalRunHoldsTheClockOnceAndLetsItGoOnce) {
  ASSERT_EQ(&GetDialogHost(), &GetShellDialogHost());
  EXPECT_EQ(Pauses(), 0);
  gPausesSeen.clear();
  plat::headless::SetModalHook(&CountAndAnswer, nullptr);
  EXPECT_EQ(ShowMessageBox(nullptr, "First", plat::kMbOk), plat::kIdOk);
  EXPECT_EQ(gPausesSeen, (std::vector<int>{1, 2}));
  EXPECT_EQ(Pauses(), 0);

  // No window: the bracket still closes, and the clock runs on.
  Dialog missing("NO SUCH TEMPLATE", 0);
  EXPECT_FALSE(missing.Create(nullptr));
  EXPECT_EQ(Pauses(), 0);
  EXPECT_EQ(missing.DoModal(nullptr), -1);
  EXPECT_EQ(Pauses(), 0);

  // A modeless dialog holds the clock and sits in the list while its window lives.
  Dialog modeless("GENERIC", 0);
  ASSERT_TRUE(modeless.Create(nullptr));
  EXPECT_EQ(Pauses(), 1);
  ASSERT_EQ(gApplication.modelessDialogs.Size(), 1);
  EXPECT_EQ(gApplication.modelessDialogs[0], modeless.GetWindow());
  modeless.Destroy();
  EXPECT_EQ(Pauses(), 0);
  EXPECT_EQ(gApplication.modelessDialogs.Size(), 0);

  // An end without a begin lets nothing go.
  GetShellDialogHost().BeginModal(false);
  gWorld.PauseClock();
  GetShellDialogHost().BeginModal(false);
  EXPECT_EQ(Pauses(), 1);
  gWorld.ResumeClock();
}

}  // namespace

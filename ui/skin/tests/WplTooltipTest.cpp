// Tooltips of skinned controls: shown after the delay with the skin's string, hidden after
// the pointer went back to the dialog, and never for a control without a string.
#include "ui/skin/tests/SkinTestSupport.h"

namespace skintest {
namespace {

using plat::testing::RegisterTestClass;

TEST_F(SkinTest, TooltipsShowAfterTheirDelayAndHideOnceThePointerLeaves) {
  RegisterTestClass("Plain");
  TestSkin skin;
  skin.strings[1007] = "Throttle";
  WplOptions o = Options(Install(skin), 0x25 | kWplTooltips);
  o.tooltipStringBase = 1000;
  o.tooltipShowDelay = 500;
  o.tooltipHideDelay = 300;
  ASSERT_NE(wplInit(&o), 0u);
  Hwnd dialog = Dialog(kWsCaption | kDsModalFrame);
  Hwnd withTip = Child(dialog, "Plain", 7, Rect{10, 10, 80, 30});
  Hwnd withoutTip = Child(dialog, "Plain", 8, Rect{10, 40, 80, 60});

  wplTrackTooltip(withTip, 5, 5);
  EXPECT_EQ(wplTooltipState(), 1);
  headless::AdvanceAndPump(400);
  EXPECT_EQ(wplTooltipWindow(), nullptr);
  headless::AdvanceAndPump(200);
  ASSERT_EQ(wplTooltipState(), 2);
  Hwnd tip = wplTooltipWindow();
  ASSERT_NE(tip, nullptr);
  char text[32] = {};
  GetWindowText(tip, text, sizeof text);
  EXPECT_STREQ(text, "Throttle");
  Rect r;
  GetWindowRect(tip, &r);
  Point pointer{5, 5};
  ClientToScreen(withTip, &pointer);
  EXPECT_EQ(r.left, pointer.x);
  EXPECT_LT(r.bottom, pointer.y);                      // above the pointer
  EXPECT_TRUE(GetProp(tip, "WPL_BORDER") != nullptr);  // a skinned frame, as a bordered pop-up

  // Back on the dialog: the hide delay, then it goes.
  SendMessage(dialog, kWmMouseMove, 0, MakeLParam(200, 100));
  EXPECT_EQ(wplTooltipState(), 3);
  headless::AdvanceAndPump(350);
  EXPECT_EQ(wplTooltipState(), 0);
  EXPECT_FALSE(IsWindow(tip));

  // A control without a string shows nothing.
  wplTrackTooltip(withoutTip, 5, 5);
  headless::AdvanceAndPump(600);
  EXPECT_EQ(wplTooltipState(), 0);
  EXPECT_EQ(wplTooltipWindow(), nullptr);

  // Leaving before the delay calls the showing off.
  wplTrackTooltip(withTip, 5, 5);
  SendMessage(dialog, kWmMouseMove, 0, MakeLParam(200, 100));
  headless::AdvanceAndPump(600);
  EXPECT_EQ(wplTooltipState(), 0);
  EXPECT_EQ(wplTooltipWindow(), nullptr);
}

}  // namespace
}  // namespace skintest

// Skinned frames: the client area from the skin's sizes, the hit geometry, the caption
// buttons pressing and releasing, the window menu, the menu strip and the painting.
#include "ui/skin/tests/SkinTestSupport.h"

namespace skintest {
namespace {

using plat::testing::Entries;
using plat::testing::Log;
using plat::testing::RegisterTestClass;

class SkinFrame : public SkinTest {
 protected:
  void SetUp() override {
    SkinTest::SetUp();
    RegisterTestClass("Plain");
  }
  Hwnd Framed(uint32_t style, uint32_t exStyle = 0, Hmenu menu = nullptr) {
    return CreateWindowEx(exStyle, "Plain", "Framed", kWsPopup | kWsVisible | style, 100, 80, 300,
                          220, nullptr, menu, nullptr, nullptr);
  }
  static Hmenu ThreeMenus() {
    Hmenu bar = CreateMenu();
    const char* names[] = {"&File", "&Edit", "&Help"};
    for (int i = 0; i < 3; ++i) {
      Hmenu pop = CreatePopupMenu();
      AppendMenu(pop, kMfString, static_cast<uintptr_t>(200 + i), "Item");
      AppendMenu(bar, kMfString | kMfPopup, reinterpret_cast<uintptr_t>(pop), names[i]);
    }
    return bar;
  }
  static LParam At(int x, int y) {
    return MakeLParam(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
  }
  static int Hit(Hwnd w, int x, int y) {
    return static_cast<int>(SendMessage(w, kWmNcHitTest, 0, At(x, y)));
  }
};

TEST_F(SkinFrame, TheClientAreaIsTheWindowLessTheSkinsFrameCaptionAndMenuStrip) {
  ASSERT_TRUE(Init(Install(TestSkin())));
  struct Case {
    const char* what;
    bool dialog;
    uint32_t style;
    bool menu;
    Rect client;  // screen coordinates; every window lies at (100, 80), 300 by 220
  } cases[] = {
      {"dialog frame", true, kWsCaption | kDsModalFrame, false, {103, 103, 397, 297}},
      {"dialog frame despite sizing",
       true,
       kWsCaption | kDsModalFrame | kWsThickFrame,
       false,
       {103, 103, 397, 297}},
      {"dialog with a thin border", true, kWsCaption, false, {102, 102, 398, 298}},
      {"sizing frame", false, kWsCaption | kWsThickFrame, false, {104, 104, 396, 296}},
      {"sizing frame and menu", false, kWsCaption | kWsThickFrame, true, {104, 123, 396, 296}},
      {"thin border, no caption", false, kWsBorder, false, {102, 82, 398, 298}},
      {"thin border and menu", false, kWsBorder, true, {102, 101, 398, 298}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Hmenu menu = c.menu ? ThreeMenus() : nullptr;
    Hwnd w =
        c.dialog ? Dialog(c.style, Rect{100, 80, 400, 300}, 0, menu) : Framed(c.style, 0, menu);
    EXPECT_EQ(ClientOnScreen(w), c.client);
    DestroyWindow(w);
  }
}

TEST_F(SkinFrame, HitTestsFollowTheButtonsBordersAndCaptionOfTheSkin) {
  ASSERT_TRUE(Init(Install(TestSkin())));
  // Frame 4, caption 84 to 104, buttons 16 wide with a gap of 4 from the right at 396.
  Hwnd w = Framed(kWsCaption | kWsThickFrame | kWsSysMenu | kWsMinimizeBox | kWsMaximizeBox,
                  kWsExContextHelp);
  Hwnd noMenu = Framed(kWsCaption | kWsBorder);
  Hwnd dialog = Dialog(kWsCaption | kDsModalFrame | kWsThickFrame);
  struct Case {
    Hwnd window;
    int x, y, hit;
  } cases[] = {
      {w, 384, 94, kHtClose},
      {w, 368, 94, kHtMaxButton},
      {w, 352, 94, kHtMinButton},
      {w, 332, 94, kHtHelp},
      {w, 342, 94, kHtCaption},
      {w, 106, 94, kHtSysMenu},
      {w, 200, 94, kHtCaption},
      {w, 101, 150, kHtLeft},
      {w, 398, 298, kHtBottomRight},
      {w, 250, 81, kHtTop},
      {w, 101, 81, kHtTopLeft},
      {w, 200, 150, kHtClient},
      {w, 200, 106, kHtClient},  // no menu: the strip below the caption is client area
      // Without a window menu there is still a close button, and no icon.
      {noMenu, 386, 94, kHtClose},
      {noMenu, 104, 92, kHtCaption},
      // The dialog frame has no sizing edges, whatever its style.
      {dialog, 101, 150, kHtBorder},
      {dialog, 399, 299, kHtBorder},
  };
  for (const Case& c : cases) EXPECT_EQ(Hit(c.window, c.x, c.y), c.hit) << c.x << "," << c.y;
  Rect r;
  EXPECT_FALSE(wplHitRect(w, 99, &r));
  EXPECT_NE(debug_.find("Request for HtRect of 99, unknown"), std::string::npos);

  MinMaxInfo info;
  SendMessage(w, kWmGetMinMaxInfo, 0, reinterpret_cast<LParam>(&info));
  EXPECT_EQ(info.ptMinTrackSize.x, 16 + 16 + GetSystemMetrics(kSmCxSmIcon) + 8 + 40);
  EXPECT_EQ(info.ptMinTrackSize.y, 20 + 8 - 1);
  EXPECT_EQ(info.ptMaxPosition, (Point{-4, -4}));
  EXPECT_EQ(info.ptMaxSize.x, GetSystemMetrics(kSmCxScreen) + 8);
}

TEST_F(SkinFrame, AMenuStripOpensThePopUpUnderThePointerAndWithoutItsElementTheMenuStaysUndrawn) {
  TestSkin noStrip;
  noStrip.sizes.erase(kWelMenuBar);
  ASSERT_TRUE(Init(Install(noStrip, "nostrip")));
  Hmenu kept = ThreeMenus();
  Hwnd w = Framed(kWsCaption | kWsThickFrame, 0, kept);
  EXPECT_EQ(ClientOnScreen(w).top, 104);
  EXPECT_EQ(GetMenu(w), kept);  // still the window's, destroyed with it
  EXPECT_EQ(Hit(w, 200, 110), kHtClient);
  DestroyWindow(w);
  EXPECT_FALSE(IsMenu(kept));
  wplShutdown();

  ASSERT_TRUE(Init(Install(TestSkin())));
  Hmenu menu = ThreeMenus();
  w = Framed(kWsCaption | kWsThickFrame, 0, menu);
  EXPECT_EQ(Hit(w, 200, 110), kHtMenu);
  // The items lie where they are painted, one after the other from the left.
  int previous = -1;
  std::vector<int> firstX(3, -1);
  for (int x = 104; x < 396; ++x) {
    int item = wplMenuBarItemAt(w, Point{x, 110});
    if (item >= 0 && firstX[static_cast<size_t>(item)] < 0) firstX[static_cast<size_t>(item)] = x;
    if (item >= 0) {
      EXPECT_GE(item, previous);
      previous = item;
    }
  }
  ASSERT_GT(firstX[2], firstX[1]);
  ASSERT_GT(firstX[1], firstX[0]);
  EXPECT_EQ(wplMenuBarItemAt(w, Point{395, 110}), -1);
  EXPECT_EQ(wplMenuBarItemAt(w, Point{firstX[1], 150}), -1);
  // A click on the third item opens the third pop-up, not the second.
  Log().clear();
  SendMessage(w, kWmNcLButtonDown, kHtMenu, At(firstX[2] + 2, 110));
  std::vector<plat::testing::Logged> popups = Entries(kWmInitMenuPopup);
  ASSERT_EQ(popups.size(), 1u);
  EXPECT_EQ(popups[0].wParam, reinterpret_cast<WParam>(GetSubMenu(menu, 2)));
}

TEST_F(SkinFrame, ACaptionButtonCommandsOnlyWhenReleasedInside) {
  ASSERT_TRUE(Init(Install(TestSkin())));
  struct Case {
    const char* what;
    std::vector<Point> moves;  // after the press inside, before the release
    bool command;
  } cases[] = {
      {"released inside", {}, true},
      {"released outside", {{250, 150}}, false},
      {"out and back in", {{250, 150}, {385, 95}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Hwnd w = Framed(kWsCaption | kWsThickFrame | kWsSysMenu);
    headless::PumpUntilIdle();
    plat::testing::Steps steps;
    for (Point p : c.moves) steps.steps.push_back([p] { headless::InjectMouseMove(p.x, p.y); });
    steps.steps.push_back([] { headless::InjectMouseButton(0, false); });
    headless::SetModalHook(plat::testing::Drive, &steps);
    Log().clear();
    headless::InjectMouseMove(384, 94);
    headless::InjectMouseButton(0, true);
    headless::PumpUntilIdle();
    headless::SetModalHook(nullptr, nullptr);
    bool closed = false;
    for (const auto& e : Entries(kWmSysCommand)) closed |= (e.wParam & 0xFFF0) == kScClose;
    EXPECT_EQ(closed, c.command);
    EXPECT_EQ(GetCapture(), nullptr);
    if (IsWindow(w)) DestroyWindow(w);
  }
}

TEST_F(SkinFrame, TheWindowMenuOpensFromTheIconAndADoubleClickThereCloses) {
  ASSERT_TRUE(Init(Install(TestSkin())));
  Hwnd w = Framed(kWsCaption | kWsThickFrame | kWsSysMenu | kWsMaximizeBox);
  Log().clear();
  SendMessage(w, kWmNcLButtonDown, kHtSysMenu, At(106, 94));
  EXPECT_EQ(Entries(kWmInitMenuPopup).size(), 1u);
  EXPECT_NE(GetProp(w, "MENUWASUP"), nullptr);
  Hmenu system = GetSystemMenu(w, false);
  EXPECT_EQ(GetMenuState(system, kScSize, kMfByCommand) & kMfGrayed, 0u);
  EXPECT_EQ(GetMenuState(system, kScMinimize, kMfByCommand) & kMfGrayed, kMfGrayed);
  EXPECT_EQ(GetMenuState(system, kScRestore, kMfByCommand) & kMfGrayed, kMfGrayed);
  // The click that closes the menu on the icon does not open it again at once.
  SendMessage(w, kWmNcLButtonDown, kHtSysMenu, At(106, 94));
  EXPECT_EQ(Entries(kWmInitMenuPopup).size(), 1u);
  Hit(w, 200, 94);  // anywhere else clears the mark
  EXPECT_EQ(GetProp(w, "MENUWASUP"), nullptr);
  // A command of the window menu arrives as a command and goes on as a system command.
  Log().clear();
  SendMessage(w, kWmCommand, kScMaximize, 0);
  headless::PumpUntilIdle();
  EXPECT_EQ(Entries(kWmSysCommand).size(), 1u);
  EXPECT_TRUE(IsZoomed(w));
  Log().clear();
  SendMessage(w, kWmNcLButtonDblClk, kHtSysMenu, At(106, 94));
  EXPECT_EQ(Entries(kWmClose).size(), 1u);
}

TEST_F(SkinFrame, TheFramePaintsFromTheElements) {
  TestSkin skin;
  skin.strings[15501] = "255,255,255,Arial,Bold,9,C";
  ASSERT_TRUE(Init(Install(skin)));
  Hwnd w = Framed(kWsCaption | kWsThickFrame | kWsSysMenu, 0, ThreeMenus());
  SetActiveWindow(w);
  headless::PumpUntilIdle();
  int width = 0, height = 0;
  std::vector<uint32_t> desktop = headless::DesktopPixels(&width, &height);
  auto pixel = [&](int x, int y) { return desktop[static_cast<size_t>(y * width + x)]; };
  EXPECT_EQ(pixel(100, 80), 0x204069u);   // the sizing set's corner
  EXPECT_EQ(pixel(250, 82), 0x204069u);   // its top edge
  EXPECT_EQ(pixel(120, 90), 0x103070u);   // the active caption
  EXPECT_EQ(pixel(384, 94), 0x808016u);   // the close button
  EXPECT_EQ(pixel(390, 112), 0x445566u);  // the menu strip past its items
  EXPECT_EQ(pixel(250, 200), 0x334455u);  // the client background
  int white = 0;
  for (int x = 120; x < 370; ++x)
    for (int y = 86; y < 102; ++y) white += pixel(x, y) == 0xFFFFFFu;
  EXPECT_GT(white, 20);  // the title, in its style's colour
  // Another window takes the activation: the inactive caption.
  Hwnd other = Framed(kWsCaption | kWsBorder);
  MoveWindow(other, 500, 400, 100, 60, true);
  SetActiveWindow(other);
  headless::PumpUntilIdle();
  EXPECT_EQ(headless::DesktopPixel(120, 90), 0x505050u);
}

}  // namespace
}  // namespace skintest

namespace skintest {
namespace {

uint32_t gStyleSeenByKeys = 0;
LResult KeyStyleProc(Hwnd h, uint32_t m, WParam wp, LParam lp) {
  if (m == kWmSysKeyDown || m == kWmKeyDown)
    gStyleSeenByKeys = static_cast<uint32_t>(GetWindowLong(h, kGwlStyle));
  plat::testing::Record(h, m, wp, lp);
  return DefWindowProc(h, m, wp, lp);
}

TEST_F(SkinFrame, KeysNeverOpenThePlatformsWindowMenuAndAltSpaceOpensTheSkinnedOne) {
  plat::testing::RegisterTestClass("Keys", KeyStyleProc);
  ASSERT_TRUE(Init(Install(TestSkin())));
  Hwnd w = CreateWindowEx(0, "Keys", "Keys", kWsPopup | kWsVisible | kWsCaption | kWsSysMenu, 50,
                          50, 200, 150, nullptr, nullptr, nullptr, nullptr);
  SendMessage(w, kWmSysKeyDown, ' ', 0);
  EXPECT_EQ(gStyleSeenByKeys & kWsSysMenu, 0u);
  EXPECT_NE(static_cast<uint32_t>(GetWindowLong(w, kGwlStyle)) & kWsSysMenu, 0u);
  Log().clear();
  SendMessage(w, kWmSysChar, ' ', 0);
  std::vector<plat::testing::Logged> popups = Entries(kWmInitMenuPopup);
  ASSERT_EQ(popups.size(), 1u);
  EXPECT_EQ(popups[0].wParam, reinterpret_cast<WParam>(GetSystemMenu(w, false)));
  // A new title is painted at once in the skin.
  SetWindowText(w, "Renamed");
  char text[16] = {};
  GetWindowText(w, text, sizeof text);
  EXPECT_STREQ(text, "Renamed");
  headless::PumpUntilIdle();
  EXPECT_EQ(headless::DesktopPixel(200, 53), 0x103070u);  // still the skin's caption
}

}  // namespace
}  // namespace skintest

// The skinned buttons, statics and trackbars on the platform's own controls.
#include <vector>

#include "platform/controls/Button.h"
#include "platform/controls/CommonControls.h"
#include "platform/controls/Static.h"
#include "platform/controls/Trackbar.h"
#include "platform/input/Input.h"
#include "ui/skin/tests/SkinTestSupport.h"

namespace skintest {
namespace {

// What the dialog has been told by its controls, in order of arrival. It is a global because a
// dialog procedure has no pointer to the fixture; SetUp empties it for each test.
struct Heard {
  std::vector<std::pair<int, int>> commands;  // id, code
  std::vector<std::pair<int, int>> scrolls;   // code, value
};
Heard gHeard;
// Returning 0 says the message was not handled, so recording does not stop the default handling
// behind it. The scroll value is the high word of wp, which holds 0 to 65535.
intptr_t RecordingDialogProc(Hwnd, uint32_t m, WParam wp, LParam) {
  if (m == kWmCommand) gHeard.commands.emplace_back(LoWord(wp), HiWord(wp));
  if (m == kWmHScroll) gHeard.scrolls.emplace_back(LoWord(wp), HiWord(wp));
  return 0;
}

// Frames 0 to 4 give 0x202020 to 0xA0A0A0. With three equal channels the value reads the same as
// 0xRRGGBB and as a ColorRef, so DrawnFrame can be compared with it directly.
uint32_t Grey(int frame) { return 0x202020u * static_cast<uint32_t>(frame + 1); }
// An element of five frames, each w by h of its own grey.
std::vector<uint32_t> Frames(int w, int h) {
  std::vector<uint32_t> px;
  // The frames lie side by side, so the column decides the grey: with w = 10, columns 30 to 39
  // belong to frame 3. Rows are alike, which makes the order of rows irrelevant.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < 5 * w; ++x) px.push_back(Grey(x / w));
  return px;
}

class SkinControls : public SkinTest {
 protected:
  void SetUp() override {
    SkinTest::SetUp();
    InitCommonControls();
    gHeard = Heard{};
  }
  TestSkin ControlSkin() {
    TestSkin skin;
    // An element holds its five frames in one row, so its width is five times that of the button
    // it fits: 300 / 5 = 60.
    skin.sizes[35] = Size{300, 20};  // frames 60 by 20
    skin.sizes[36] = Size{400, 24};  // 80 by 24
    skin.sizes[37] = Size{400, 24};  // the same: the later one wins
    skin.sizes[38] = Size{200, 16};  // 40 by 16
    skin.sizes[kWelCheck] = skin.sizes[kWelRadio] = Size{50, 10};
    // The size set above must match these pixels: five frames of 10 by 10 make 50 by 10. The radio
    // element has no pixels of its own and gets a single colour.
    skin.pixels[kWelCheck] = Frames(10, 10);
    // Track and thumb leave 110 - 10 = 100 pixels of travel, so with a range of 0 to 100 one pixel
    // of dragging is one step.
    skin.sizes[kWelTrackBackH] = Size{110, 20};
    skin.sizes[kWelTrackThumbH] = Size{10, 16};
    skin.named["OK"] = Size{250, 20};
    skin.named["LOGO"] = Size{30, 12};
    return skin;
  }
  // Gives null when the library does not start, which the callers check first. The recording
  // procedure is set after creation, so nothing sent while the dialog is being created is
  // recorded.
  Hwnd SkinnedDialog(uint32_t flags = 0x25) {
    if (!Init(Install(ControlSkin()), flags)) return nullptr;
    Hwnd d = Dialog(kWsCaption | kDsModalFrame);
    SetWindowLongPtr(d, kDwlpDlgProc, reinterpret_cast<intptr_t>(RecordingDialogProc));
    return d;
  }
  static Hwnd Make(Hwnd d, const char* cls, const char* text, int id, uint32_t style, Rect r) {
    // For a child window the menu argument carries the control's id, hence the cast to Hmenu.
    return CreateWindowEx(0, cls, text, kWsChild | kWsVisible | style, r.left, r.top, r.Width(),
                          r.Height(), d, HandleFromValue<Hmenu>(static_cast<uintptr_t>(id)),
                          nullptr, nullptr);
  }
  static void Click(Hwnd w, int x = 2, int y = 2) {
    // Both messages go straight to the window procedure and are finished on return, so the caller
    // can check the result at once. The default point lies just inside the control.
    SendMessage(w, kWmLButtonDown, 0, MakeLParam(x, y));
    SendMessage(w, kWmLButtonUp, 0, MakeLParam(x, y));
  }
  static int Check(Hwnd w) { return static_cast<int>(SendMessage(w, kBmGetCheck, 0, 0)); }
  int Clicks(int id) const {
    int n = 0;
    // The comparison adds 1 or 0, so other notification codes from the same id are not counted.
    for (auto [i, code] : gHeard.commands) n += i == id && code == kBnClicked;
    return n;
  }
  // The grey of the check element's frame that a draw request with the state paints.
  static uint32_t DrawnFrame(Hwnd dialog, Hwnd button, uint32_t state) {
    Hdc screen = GetDC(nullptr);
    Hdc mem = CreateCompatibleDC(screen);
    // The bitmap is made from the screen's context because a new memory context starts with a
    // one-pixel monochrome bitmap. Its 120 by 40 pixels must hold the button's client area; the
    // check box here is 110 by 16.
    Hbitmap bitmap = CreateCompatibleBitmap(screen, 120, 40);
    Hgdiobj old = SelectObject(mem, reinterpret_cast<Hgdiobj>(bitmap));
    DrawItemStruct item;
    item.CtlType = kOdtButton;
    item.CtlID = static_cast<uint32_t>(GetDlgCtrlID(button));
    item.itemState = state;
    item.hwndItem = button;
    item.hDC = mem;
    GetClientRect(button, &item.rcItem);
    // The request goes to the dialog, as an owner-drawn button sends it to its parent, so the
    // whole route from the dialog back to the button's skin is exercised.
    SendMessage(dialog, kWmDrawItem, item.CtlID, reinterpret_cast<LParam>(&item));
    // Column 2 at half height falls in the glyph at the left edge, away from the caption.
    ColorRef c = GetPixel(mem, 2, item.rcItem.Height() / 2);
    // The bitmap has to be out of the context before it is deleted, so the old one is selected
    // back first.
    SelectObject(mem, old);
    DeleteObject(reinterpret_cast<Hgdiobj>(bitmap));
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
    return c & 0xFFFFFF;
  }
};

TEST_F(SkinControls, PushButtonsTakeTheBestFittingElementAndTheirCaptionsBitmap) {
  ASSERT_NE(SkinnedDialog(), nullptr);
  // 80 by 24 fits elements 36 and 37 equally and yields 37. Sizes without an exact match take a
  // near one: 41 by 16 goes to the 40 by 16 frames of 38, and 200 by 99, larger than every frame,
  // goes to 37.
  struct Case {
    int w, h, element;
  } cases[] = {{60, 20, 35}, {80, 24, 37}, {78, 23, 37}, {41, 16, 38}, {200, 99, 37}};
  for (const Case& c : cases) {
    Rect r{0, 0, c.w, c.h};
    EXPECT_EQ(wplBestPushElement(&r), c.element) << c.w << "x" << c.h;
  }
  // Without a rectangle the answer is the first push element.
  EXPECT_EQ(wplBestPushElement(nullptr), 35);

  struct Name {
    const char* caption;
    // The bitmap name is the caption without its dots, its ampersand, or its blank and arrows; an
    // empty caption gives an empty name.
    const char* name;
  } names[] = {{"O.K.", "OK"}, {"&Cancel", "Cancel"}, {"Next >>", "Next"}, {"", ""}};
  for (const Name& n : names) {
    char out[80];
    wplButtonImageName(n.caption, out, sizeof out);
    EXPECT_STREQ(out, n.name);
  }
}

TEST_F(SkinControls, TheFrameIndexFollowsTheWholeState) {
  // The state is matched as a whole, not bit by bit: selected gives 3 and focus gives 2, but
  // selected with the default bit gives 0. Selected with disabled has a frame of its own, 5, in
  // the second set of options and falls back to 0 in the first.
  constexpr uint32_t sel = kOdsSelected, dis = kOdsDisabled, foc = kOdsFocus, def = kOdsDefault;
  struct Case {
    uint32_t state;
    int five, six;  // without and with option 0x1000
  } cases[] = {{0, 0, 0},         {sel, 3, 3}, {dis, 1, 1},       {sel | dis, 0, 5}, {foc, 2, 2},
               {sel | foc, 4, 4}, {def, 0, 0}, {sel | def, 0, 0}, {foc | dis, 0, 0}};
  ASSERT_NE(SkinnedDialog(), nullptr);
  for (const Case& c : cases) EXPECT_EQ(wplButtonFrameIndex(c.state), c.five) << c.state;
  // The options are handed over in wplInit, so the library is shut down and started again for the
  // second set.
  wplShutdown();
  ASSERT_NE(SkinnedDialog(0x25 | kWplSixButtonFrames | kWplDefaultButtonRow), nullptr);
  for (const Case& c : cases) EXPECT_EQ(wplButtonFrameIndex(c.state), c.six) << c.state;
}

TEST_F(SkinControls, CheckBoxesAdvanceOnPressesAndShowTheirKnownState) {
  Hwnd d = SkinnedDialog();
  ASSERT_NE(d, nullptr);
  Hwnd ok = Make(d, "button", "O.K.", 1, kBsPushButton, Rect{10, 10, 90, 34});
  Hwnd check = Make(d, "button", "Lights", 10, kBsAutoCheckBox, Rect{10, 40, 120, 56});
  Hwnd three = Make(d, "button", "Mixture", 11, kBsAuto3State, Rect{10, 60, 120, 76});
  Hwnd plain = Make(d, "button", "Nothing named", 12, kBsPushButton, Rect{10, 80, 90, 104});
  // The controls must exist before this message, because the dialog skins the children it finds
  // while handling it.
  SendMessage(d, kWmInitDialog, 0, 0);
  // The caption names a skin bitmap: the button shows it at its frame's size.
  EXPECT_TRUE(GetProp(ok, "WPL"));
  EXPECT_NE(SendMessage(ok, kBmGetImage, kImageBitmap, 0), 0);
  Rect r;
  GetClientRect(ok, &r);
  // The bitmap named OK is 250 by 20, five frames of 50, so the button shrinks from 80 by 24 to 50
  // by 20.
  EXPECT_EQ(r.Width(), 50);
  EXPECT_EQ(r.Height(), 20);
  // No bitmap carries this caption, so the button becomes owner-drawn and is painted from a push
  // element instead.
  EXPECT_EQ(static_cast<uint32_t>(GetWindowLong(plain, kGwlStyle)) & kBsTypeMask, kBsOwnerDraw);

  std::vector<int> seen;
  for (int i = 0; i < 3; ++i) {
    Click(check);
    seen.push_back(Check(check));
  }
  // An automatic check box flips on each click, 1, 0, 1. The three-state one below goes round 1,
  // 2, 0 and is back at 1 on the fourth click.
  EXPECT_EQ(seen, (std::vector<int>{1, 0, 1}));
  seen.clear();
  for (int i = 0; i < 4; ++i) {
    Click(three);
    seen.push_back(Check(three));
  }
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 0, 1}));
  EXPECT_EQ(Clicks(10), 3);

  // A known state shows its frame whatever the press says.
  SendMessage(check, kBmSetCheck, 1, 0);
  // Checked shows frame 3 with or without the selected bit. Unchecked, below, ignores that bit too
  // and shows frame 0, while the focus bit still picks frame 2.
  EXPECT_EQ(DrawnFrame(d, check, 0), Grey(3));
  EXPECT_EQ(DrawnFrame(d, check, kOdsSelected), Grey(3));
  SendMessage(check, kBmSetCheck, 0, 0);
  EXPECT_EQ(DrawnFrame(d, check, kOdsSelected), Grey(0));
  EXPECT_EQ(DrawnFrame(d, check, kOdsFocus), Grey(2));
}

TEST_F(SkinControls, ARadioClickSaysSoOnceAndUnchecksItsGroup) {
  Hwnd d = SkinnedDialog();
  ASSERT_NE(d, nullptr);
  // kWsGroup starts a group that runs up to the next control with the same style: NAV, GPS and ADF
  // belong together, and Other starts a new one. Its check must survive clicks in the first group.
  Hwnd a = Make(d, "button", "NAV", 20, kBsAutoRadioButton | kWsGroup, Rect{10, 10, 90, 26});
  Hwnd b = Make(d, "button", "GPS", 21, kBsAutoRadioButton, Rect{10, 30, 90, 46});
  Hwnd c = Make(d, "button", "ADF", 22, kBsAutoRadioButton, Rect{10, 50, 90, 66});
  Hwnd other = Make(d, "button", "Other", 23, kBsAutoRadioButton | kWsGroup, Rect{10, 70, 90, 86});
  SendMessage(d, kWmInitDialog, 0, 0);
  SendMessage(a, kBmSetCheck, 1, 0);
  SendMessage(other, kBmSetCheck, 1, 0);
  Click(b);
  // One click gives one notification, although it changes the state of two buttons.
  EXPECT_EQ(Clicks(21), 1);
  EXPECT_EQ((std::vector<int>{Check(a), Check(b), Check(c), Check(other)}),
            (std::vector<int>{0, 1, 0, 1}));
  // A click made by message must have the same effect as one with the mouse: one notification, and
  // GPS gives up its check.
  SendMessage(c, kBmClick, 0, 0);
  EXPECT_EQ(Clicks(22), 1);
  EXPECT_EQ((std::vector<int>{Check(a), Check(b), Check(c)}), (std::vector<int>{0, 0, 1}));
  // A press released outside is no click.
  SendMessage(a, kWmLButtonDown, 0, MakeLParam(2, 2));
  SendMessage(a, kWmLButtonUp, 0, MakeLParam(500, 2));
  EXPECT_EQ(Clicks(20), 0);
  EXPECT_EQ(Check(a), 0);
}

TEST_F(SkinControls, StaticsBecomeSkinBitmapsAndKeepTheirImageOnABadReload) {
  Hwnd d = SkinnedDialog();
  ASSERT_NE(d, nullptr);
  Hwnd logo = Make(d, "static", "LOGO", 30, kSsLeft, Rect{10, 10, 100, 30});
  Hwnd text = Make(d, "static", "Altitude", 31, kSsRight, Rect{10, 40, 100, 60});
  // Two statics fail in the same way, so that the debug text can show that the complaint is made
  // once and not per control. The first already owns an image, which the failed load must leave in
  // place.
  Hwnd bad1 = Make(d, "static", "\xFF", 32, kSsBitmap, Rect{10, 70, 40, 90});
  Hwnd bad2 = Make(d, "static", "\xFF", 33, kSsBitmap, Rect{50, 70, 80, 90});
  Hbitmap kept = CreateCompatibleBitmap(nullptr, 4, 4);
  SendMessage(bad1, kStmSetImage, kImageBitmap, reinterpret_cast<LParam>(kept));
  SendMessage(d, kWmInitDialog, 0, 0);
  // LOGO names a bitmap in the skin, so this text static turns into a bitmap static. Altitude
  // names none: it keeps its right alignment and becomes transparent.
  EXPECT_EQ(static_cast<uint32_t>(GetWindowLong(logo, kGwlStyle)) & kSsTypeMask, kSsBitmap);
  EXPECT_NE(SendMessage(logo, kStmGetImage, kImageBitmap, 0), 0);
  EXPECT_EQ(static_cast<uint32_t>(GetWindowLong(text, kGwlStyle)) & kSsTypeMask, kSsRight);
  EXPECT_TRUE(GetWindowLong(text, kGwlExStyle) & kWsExTransparent);
  EXPECT_EQ(SendMessage(bad1, kStmGetImage, kImageBitmap, 0), reinterpret_cast<LResult>(kept));
  EXPECT_TRUE(GetProp(bad2, "WPL"));
  const std::string line = "could not be determined. (ID >= 256)";
  size_t first = debug_.find(line);
  EXPECT_NE(first, std::string::npos);
  // The search resumes one character after the first hit, so a second copy of the line would be
  // found.
  EXPECT_EQ(debug_.find(line, first + 1), std::string::npos);  // said once
}

TEST_F(SkinControls, TrackbarThumbsMapBothWaysAndDragsStayInTheRange) {
  struct Case {
    // The offset is (pos - min) * span / (max - min): for -10 in -20 to 0 over 40 pixels that is
    // 10 * 40 / 20 = 20. A range with min equal to max gives 0 instead of a division by zero.
    int pos, min, max, span, offset;
  } offsets[] = {{0, 0, 100, 100, 0},
                 {50, 0, 100, 100, 50},
                 {100, 0, 100, 200, 200},
                 {5, 5, 5, 100, 0},
                 {-10, -20, 0, 40, 20}};
  for (const Case& c : offsets)
    EXPECT_EQ(wplTrackbarThumbOffset(c.pos, c.min, c.max, c.span), c.offset) << c.pos;
  struct Back {
    // The way back clamps to the range: 300 of 100 pixels gives the maximum and -300 the minimum.
    // An empty range or a span of 0 gives the minimum; 20 of 40 pixels in -20 to 0 gives -10.
    int offset, min, max, span, value;
  } values[] = {{50, 0, 100, 100, 50}, {300, 0, 100, 100, 100}, {-300, 0, 100, 100, 0},
                {40, 5, 5, 100, 5},    {10, 0, 100, 0, 0},      {20, -20, 0, 40, -10}};
  for (const Back& v : values)
    EXPECT_EQ(wplTrackbarValue(v.offset, v.min, v.max, v.span), v.value) << v.offset;

  Hwnd d = SkinnedDialog();
  ASSERT_NE(d, nullptr);
  Hwnd t = Make(d, "msctls_trackbar32", "", 40, kTbsHorz, Rect{10, 10, 200, 40});
  SendMessage(d, kWmInitDialog, 0, 0);
  Rect r;
  GetClientRect(t, &r);
  EXPECT_EQ(r.Width(), 110);  // the track's size
  SendMessage(t, kTbmSetRange, 1, MakeLParam(0, 100));
  // At position 0 the thumb covers the first 10 pixels, so the press at x = 5 takes hold of it.
  SendMessage(t, kTbmSetPos, 1, 0);
  auto pos = [&] { return static_cast<int>(SendMessage(t, kTbmGetPos, 0, 0)); };

  SendMessage(t, kWmLButtonDown, 0, MakeLParam(5, 10));
  // The drag counts from the press: 305 - 5 = 300 pixels, far past the 100 of travel, so the
  // position stops at 100.
  SendMessage(t, kWmMouseMove, 0, MakeLParam(305, 10));
  EXPECT_EQ(pos(), 100);
  EXPECT_EQ(gHeard.scrolls.back(), std::make_pair(int{kTbThumbTrack}, 100));
  // A negative x is packed into 16 bits and must be read back signed. Read as unsigned, -295 would
  // be 65241 and the thumb would stay at the far end.
  SendMessage(t, kWmMouseMove, 0, MakeLParam(-295, 10));
  EXPECT_EQ(pos(), 0);
  // The release moves the thumb itself, with no move message before it: 45 - 5 = 40 pixels is
  // position 40, which is also the value in the closing notification.
  SendMessage(t, kWmLButtonUp, 0, MakeLParam(45, 10));
  EXPECT_EQ(pos(), 40);
  ASSERT_GE(gHeard.scrolls.size(), 2u);
  EXPECT_EQ(gHeard.scrolls.back(), std::make_pair(int{kTbEndTrack}, 40));

  // A click beside the thumb pages towards the pointer.
  SendMessage(t, kWmLButtonDown, 0, MakeLParam(100, 10));
  SendMessage(t, kWmLButtonUp, 0, MakeLParam(100, 10));
  EXPECT_GT(pos(), 40);
  int after = pos();
  SendMessage(t, kWmLButtonDown, 0, MakeLParam(1, 10));
  SendMessage(t, kWmLButtonUp, 0, MakeLParam(1, 10));
  EXPECT_LT(pos(), after);

  // An empty range keeps the thumb at the start and a drag gives the minimum.
  SendMessage(t, kTbmSetRange, 1, MakeLParam(5, 5));
  SendMessage(t, kWmLButtonDown, 0, MakeLParam(5, 10));
  SendMessage(t, kWmMouseMove, 0, MakeLParam(80, 10));
  SendMessage(t, kWmLButtonUp, 0, MakeLParam(80, 10));
  EXPECT_EQ(pos(), 5);
}

}  // namespace
}  // namespace skintest

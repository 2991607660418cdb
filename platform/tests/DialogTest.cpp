// The dialog manager: dialogs built from templates in memory and from a store, the modal
// loop, the dialog keyboard rules and the item helpers.
#include "platform/tests/DialogTestSupport.h"

namespace plat::testing {
namespace {

class DialogTest : public WindowTest {
 protected:
  void TearDown() override {
    if (hook_) UnhookWindowsHookEx(hook_);
    hook_ = nullptr;
    WindowTest::TearDown();
  }
  Hhook hook_ = nullptr;
};

// What the creation hook saw: each window's class, in order.
std::vector<std::string> gCreated;

LResult CreationHook(int code, WParam wParam, LParam lParam) {
  if (code == kHcbtCreateWnd) {
    auto* cbt = reinterpret_cast<CbtCreateWnd*>(lParam);
    const char* cls = cbt->lpcs->lpszClass;
    gCreated.push_back(IsIntResource(cls) ? "#" + std::to_string(IntResourceId(cls)) : cls);
  }
  (void)wParam;
  return 0;
}

intptr_t RecordingDialogProc(Hwnd h, uint32_t m, WParam wp, LParam lp) {
  Record(h, m, wp, lp);
  return m == kWmInitDialog ? 1 : 0;
}

constexpr int kCheck = 101, kEdit = 102, kLabel = 103;

DialogTemplate EveryControl() {
  return Template(
      40, 30, 300, 160, "Every control",
      {Item("Static", "Name:", kLabel, kSsLeft, Rect{10, 12, 80, 28}),
       Item("Button", "&Option", kCheck, kBsAutoCheckBox | kWsTabStop | kWsGroup,
            Rect{10, 40, 150, 60}),
       Item("Edit", "start", kEdit, kWsBorder | kWsTabStop | kEsAutoHScroll, Rect{90, 10, 280, 32}),
       Item("Button", "OK", kIdOk, kBsDefPushButton | kWsTabStop | kWsGroup,
            Rect{110, 120, 190, 144}),
       Item("button", "Cancel", kIdCancel, kBsPushButton | kWsTabStop, Rect{200, 120, 280, 144})});
}

TEST_F(DialogTest, ATemplateBuildsTheDialogAndItsControlsInOrderThenFontThenInitDialog) {
  gCreated.clear();
  hook_ = SetWindowsHookEx(kWhCbt, CreationHook, nullptr, 0);
  DialogTemplate t = EveryControl();
  Hwnd d = CreateDialogIndirectParam(nullptr, &t, nullptr, RecordingDialogProc, 4242);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(gCreated,
            (std::vector<std::string>{"#32770", "Static", "Button", "Edit", "Button", "button"}));
  // The dialog procedure sees the font, then WM_INITDIALOG with the first tab stop and the
  // parameter; every control has the dialog's font by then.
  std::vector<uint32_t> seen = Messages(d, {kWmSetFont, kWmInitDialog});
  EXPECT_EQ(seen, (std::vector<uint32_t>{kWmSetFont, kWmInitDialog}));
  Logged init = Entries(kWmInitDialog).at(0);
  EXPECT_EQ(reinterpret_cast<Hwnd>(init.wParam), GetDlgItem(d, kCheck));
  EXPECT_EQ(init.lParam, 4242);
  LResult font = SendMessage(d, kWmGetFont, 0, 0);
  EXPECT_NE(font, 0);
  for (int id : {kLabel, kCheck, kEdit, kIdOk, kIdCancel})
    EXPECT_EQ(SendDlgItemMessage(d, id, kWmGetFont, 0, 0), font) << id;
  // A TRUE answer focuses the first tab stop; WS_VISIBLE shows the dialog.
  EXPECT_TRUE(IsWindowVisible(d));
  EXPECT_EQ(GetFocus(), GetDlgItem(d, kCheck));
  // Pixels as given: the template's size is the client area, and its place the client's.
  Rect client;
  GetClientRect(d, &client);
  EXPECT_EQ(client, (Rect{0, 0, 300, 160}));
  EXPECT_EQ(ScreenPoint(d, 0, 0), (Point{40, 30}));
  Rect edit;
  GetWindowRect(GetDlgItem(d, kEdit), &edit);
  EXPECT_EQ(edit, (Rect{130, 40, 320, 62}));
  // The template's default push button is the default id; the text came through.
  EXPECT_EQ(SendMessage(d, kDmGetDefId, 0, 0), MakeLResult(kIdOk, kDcHasDefId));
  char text[32];
  GetDlgItemText(d, kEdit, text, sizeof text);
  EXPECT_STREQ(text, "start");
  DestroyWindow(d);
  EXPECT_FALSE(IsWindow(d));
}

TEST_F(DialogTest, DialogsArePlacedInTheirOwnersClientAreaCentredOrOnTheScreen) {
  RegisterTestClass("Main");
  Hwnd main = CreateWindowEx(0, "Main", "Main", kWsOverlappedWindow | kWsVisible, 100, 50, 400, 300,
                             nullptr, nullptr, nullptr, nullptr);
  Point ownerClient = ScreenPoint(main, 0, 0);
  int screenW = GetSystemMetrics(kSmCxScreen), screenH = GetSystemMetrics(kSmCyScreen);
  struct Case {
    uint32_t style;
    int x, y;
    bool owned;
    std::function<bool(const Rect& window, Point client)> expect;
  } cases[] = {
      {0, 40, 30, true,
       [&](const Rect&, Point c) {
         return c == Point{ownerClient.x + 40, ownerClient.y + 30};
       }},
      {kDsAbsAlign, 40, 30, true,
       [](const Rect&, Point c) {
         return c == Point{40, 30};
       }},
      {kDsCenter, 0, 0, false,
       [&](const Rect& w, Point) {
         return w.left == (screenW - w.Width()) / 2 && w.top == (screenH - w.Height()) / 2;
       }},
      {0, 5000, -50, false, [&](const Rect& w, Point) { return w.right == screenW && w.top == 0; }},
  };
  int n = 0;
  for (const Case& c : cases) {
    DialogTemplate t = EveryControl();
    t.style |= c.style;
    t.x = static_cast<int16_t>(c.x);
    t.y = static_cast<int16_t>(c.y);
    Hwnd d =
        CreateDialogIndirectParam(nullptr, &t, c.owned ? main : nullptr, RecordingDialogProc, 0);
    ASSERT_NE(d, nullptr);
    Rect w;
    GetWindowRect(d, &w);
    EXPECT_TRUE(c.expect(w, ScreenPoint(d, 0, 0))) << "case " << n;
    ++n;
    DestroyWindow(d);
  }
}

TEST_F(DialogTest, FailuresLeaveNoWindow) {
  DialogTemplate t = EveryControl();
  t.items.push_back(Item("NoSuchClass", "", 300, 0, Rect{0, 0, 10, 10}));
  EXPECT_EQ(CreateDialogIndirectParam(nullptr, &t, nullptr, RecordingDialogProc, 0), nullptr);
  EXPECT_EQ(DialogBoxIndirectParam(nullptr, &t, nullptr, RecordingDialogProc, 0), -1);
  EXPECT_EQ(FindWindow(nullptr, "Every control"), nullptr);
  // A template the module does not hold.
  EXPECT_EQ(DialogBoxParam(nullptr, "MISSING", nullptr, RecordingDialogProc, 0), -1);
  EXPECT_EQ(CreateDialogParam(nullptr, MakeIntResource(77), nullptr, RecordingDialogProc, 0),
            nullptr);
  EXPECT_FALSE(EndDialog(nullptr, 1));
}

// ---- The keyboard rules ----

constexpr int kRadio1 = 201, kRadio2 = 202, kRadio3 = 203, kName = 204, kApply = 205;

intptr_t QuietProc(Hwnd h, uint32_t m, WParam wp, LParam lp) {
  if (m == kWmCommand) Record(h, m, wp, lp);
  return m == kWmInitDialog ? 1 : (m == kWmCommand ? 1 : 0);
}

DialogTemplate KeyboardTemplate() {
  uint32_t radio = kBsAutoRadioButton;
  return Template(
      20, 20, 320, 200, "Keys",
      {Item("Button", "One", kRadio1, radio | kWsGroup | kWsTabStop, Rect{10, 10, 100, 30}),
       Item("Button", "Two", kRadio2, radio, Rect{10, 35, 100, 55}),
       Item("Button", "Three", kRadio3, radio, Rect{10, 60, 100, 80}),
       Item("Edit", "", kName, kWsBorder | kWsTabStop | kWsGroup | kEsAutoHScroll,
            Rect{120, 10, 300, 32}),
       Item("Button", "Apply", kApply, kBsPushButton | kWsTabStop | kWsGroup,
            Rect{20, 160, 100, 184}),
       Item("Button", "OK", kIdOk, kBsDefPushButton | kWsTabStop, Rect{120, 160, 200, 184}),
       Item("Button", "Cancel", kIdCancel, kBsPushButton | kWsTabStop, Rect{220, 160, 300, 184})});
}

TEST_F(DialogTest, TabArrowsEnterAndEscapeFollowTheDialogRules) {
  DialogTemplate t = KeyboardTemplate();
  Hwnd d = CreateDialogIndirectParam(nullptr, &t, nullptr, QuietProc, 0);
  ASSERT_NE(d, nullptr);
  CheckRadioButton(d, kRadio1, kRadio3, kRadio1);
  auto press = [&](uint8_t key, bool shift = false) {
    if (shift) headless::InjectKey(kVkShift, true);
    headless::InjectKeyPress(key);
    if (shift) headless::InjectKey(kVkShift, false);
    PumpDialog(d);
  };
  auto focusId = [] { return GetDlgCtrlID(GetFocus()); };
  ASSERT_EQ(focusId(), kRadio1);
  // Tab goes round the tab stops; Shift+Tab back.
  std::vector<int> forward;
  for (int i = 0; i < 5; ++i) {
    press(kVkTab);
    forward.push_back(focusId());
  }
  EXPECT_EQ(forward, (std::vector<int>{kName, kApply, kIdOk, kIdCancel, kRadio1}));
  press(kVkTab, true);
  EXPECT_EQ(focusId(), kIdCancel);
  // Arrows move within the radio group and choose; the checked button is the group's tab
  // stop afterwards.
  press(kVkTab);
  Log().clear();
  press(kVkDown);
  EXPECT_EQ(focusId(), kRadio2);
  EXPECT_EQ(IsDlgButtonChecked(d, kRadio2), kBstChecked);
  EXPECT_EQ(IsDlgButtonChecked(d, kRadio1), kBstUnchecked);
  ASSERT_EQ(Commands().size(), 1u);
  EXPECT_EQ(Commands()[0].wParam, MakeWParam(kRadio2, kBnClicked));
  press(kVkUp);
  press(kVkUp);
  EXPECT_EQ(focusId(), kRadio3);  // round within the group
  press(kVkTab, true);
  press(kVkTab);
  EXPECT_EQ(focusId(), kRadio3);
  // Tabbing into the edit selects its text; characters go to it, and the arrows stay there.
  SetDlgItemText(d, kName, "abc");
  press(kVkTab);
  EXPECT_EQ(focusId(), kName);
  EXPECT_EQ(SendDlgItemMessage(d, kName, kEmGetSel, 0, 0), MakeLResult(0, 3));
  headless::InjectChar('x');
  PumpDialog(d);
  press(kVkLeft);
  EXPECT_EQ(focusId(), kName);
  char text[16];
  GetDlgItemText(d, kName, text, sizeof text);
  EXPECT_STREQ(text, "x");
  // Enter gives the default id from an edit, the focused push button's id from a button;
  // DM_SETDEFID moves the default style; Escape gives IDCANCEL.
  struct Case {
    int focus;
    int defId;
    uint8_t key;
    int command;
  } cases[] = {{kName, 0, kVkReturn, kIdOk},
               {kIdCancel, 0, kVkReturn, kIdCancel},
               {kName, kApply, kVkReturn, kApply},
               {kRadio3, kApply, kVkEscape, kIdCancel}};
  for (const Case& c : cases) {
    if (c.defId) SendMessage(d, kDmSetDefId, static_cast<WParam>(c.defId), 0);
    SetFocus(GetDlgItem(d, c.focus));
    Log().clear();
    press(c.key);
    ASSERT_EQ(Commands().size(), 1u) << c.focus;
    EXPECT_EQ(LoWord(Commands()[0].wParam), c.command) << c.focus;
  }
  auto type = [&](int id) {
    return static_cast<uint32_t>(GetWindowLong(GetDlgItem(d, id), kGwlStyle)) & kBsTypeMask;
  };
  EXPECT_EQ(type(kApply), kBsDefPushButton);
  EXPECT_EQ(type(kIdOk), kBsPushButton);
  // A disabled default button takes no Enter.
  EnableWindow(GetDlgItem(d, kApply), false);
  SetFocus(GetDlgItem(d, kName));
  Log().clear();
  press(kVkReturn);
  EXPECT_TRUE(Commands().empty());
  DestroyWindow(d);
}

TEST_F(DialogTest, UnderlinedLettersChooseTheirControls) {
  constexpr int kCrash = 301, kPilot = 302, kApplyNow = 303;
  DialogTemplate t = Template(
      20, 20, 300, 120, "Letters",
      {Item("Button", "&Crash detection", kCrash, kBsAutoCheckBox | kWsTabStop,
            Rect{10, 10, 200, 30}),
       Item("Static", "&Name:", 0xFFFF, kSsLeft, Rect{10, 40, 60, 60}),
       Item("Edit", "", kPilot, kWsBorder | kWsTabStop | kEsAutoHScroll, Rect{70, 40, 280, 62}),
       Item("Button", "&Apply", kApplyNow, kBsPushButton | kWsTabStop, Rect{10, 80, 90, 104})});
  Hwnd d = CreateDialogIndirectParam(nullptr, &t, nullptr, QuietProc, 0);
  ASSERT_NE(d, nullptr);
  auto alt = [&](uint8_t key) {
    headless::InjectKey(kVkMenu, true);
    headless::InjectKeyPress(key);
    headless::InjectKey(kVkMenu, false);
    PumpDialog(d);
  };
  ASSERT_EQ(GetDlgCtrlID(GetFocus()), kCrash);
  // A label's letter, typed where characters are not wanted, gives the focus to its field.
  headless::InjectChar('n');
  PumpDialog(d);
  EXPECT_EQ(GetDlgCtrlID(GetFocus()), kPilot);
  // In the edit a plain letter is text; with Alt it chooses.
  headless::InjectChar('c');
  PumpDialog(d);
  Log().clear();
  alt('A');
  EXPECT_EQ(GetDlgCtrlID(GetFocus()), kPilot);
  ASSERT_EQ(Commands().size(), 1u);
  EXPECT_EQ(Commands()[0].wParam, MakeWParam(kApplyNow, kBnClicked));
  alt('C');
  EXPECT_EQ(GetDlgCtrlID(GetFocus()), kCrash);
  EXPECT_EQ(IsDlgButtonChecked(d, kCrash), kBstChecked);
  char text[16];
  GetDlgItemText(d, kPilot, text, sizeof text);
  EXPECT_STREQ(text, "c");
  DestroyWindow(d);
}

// ---- The modal loop ----

struct ModalWorld {
  Hwnd main = nullptr;
  int timers = 0;
  int paints = 0;
  bool ownerEnabledInside = true;
  Hwnd modalInside = nullptr;
};
ModalWorld gWorld;

LResult MainProc(Hwnd h, uint32_t m, WParam wp, LParam lp) {
  if (m == kWmTimer) ++gWorld.timers;
  if (m == kWmPaint) ++gWorld.paints;
  return DefWindowProc(h, m, wp, lp);
}

intptr_t ModalProc(Hwnd h, uint32_t m, WParam wp, LParam lp) {
  if (m == kWmInitDialog) return 1;
  if (m == kWmCommand && LoWord(wp) == kIdOk) {
    EndDialog(h, 1000 + static_cast<intptr_t>(IsDlgButtonChecked(h, kCheck)));
    return 1;
  }
  (void)lp;
  return 0;
}

TEST_F(DialogTest, AModalDialogDisablesItsOwnerKeepsOtherWindowsAliveAndReturnsItsResult) {
  RegisterTestClass("Main", MainProc);
  gWorld = ModalWorld{};
  gWorld.main = CreateWindowEx(0, "Main", "Main", kWsOverlappedWindow | kWsVisible, 0, 0, 500, 400,
                               nullptr, nullptr, nullptr, nullptr);
  SetTimer(gWorld.main, 1, 50, nullptr);
  headless::PumpUntilIdle();
  gWorld.paints = 0;
  ModalScript script;
  script.steps = {
      [](Hwnd dialog) {
        gWorld.ownerEnabledInside = IsWindowEnabled(gWorld.main);
        gWorld.modalInside = GetModalDialog();
        InvalidateRect(gWorld.main, nullptr, true);
        headless::AdvanceTime(60);
        (void)dialog;
      },
      [](Hwnd dialog) {
        headless::AdvanceTime(60);
        ClickControl(GetDlgItem(dialog, kCheck));
      },
      // A click on the disabled owner does nothing to it.
      [](Hwnd) { headless::InjectClick(250, 300); },
      [](Hwnd dialog) { ClickControl(GetDlgItem(dialog, kIdOk)); },
  };
  script.Install();
  DialogTemplate t = EveryControl();
  t.style &= ~kWsVisible;  // a modal dialog shows anyway
  intptr_t result = DialogBoxIndirectParam(nullptr, &t, gWorld.main, ModalProc, 0);
  EXPECT_EQ(result, 1001);
  EXPECT_FALSE(gWorld.ownerEnabledInside);
  EXPECT_NE(gWorld.modalInside, nullptr);
  EXPECT_GE(gWorld.timers, 2);
  EXPECT_GE(gWorld.paints, 1);
  EXPECT_EQ(script.next, script.steps.size());
  // Afterwards the dialog is gone, the owner enabled and active again.
  EXPECT_EQ(GetModalDialog(), nullptr);
  EXPECT_FALSE(IsWindow(gWorld.modalInside));
  EXPECT_TRUE(IsWindowEnabled(gWorld.main));
  EXPECT_EQ(GetActiveWindow(), gWorld.main);
}

intptr_t EndsAtOnce(Hwnd h, uint32_t m, WParam, LParam) {
  if (m == kWmInitDialog) EndDialog(h, 77);
  return 0;
}

TEST_F(DialogTest, ModalEndsEarlyOrWithNobodyToAnswerAndGivesItsQuitBack) {
  RegisterTestClass("Main");
  Hwnd main = CreateWindowEx(0, "Main", "Main", kWsOverlappedWindow | kWsVisible, 0, 0, 300, 200,
                             nullptr, nullptr, nullptr, nullptr);
  DialogTemplate t = EveryControl();
  // EndDialog during WM_INITDIALOG: the result, and the owner never disabled.
  EXPECT_EQ(DialogBoxIndirectParam(nullptr, &t, main, EndsAtOnce, 0), 77);
  EXPECT_TRUE(IsWindowEnabled(main));
  // An off-screen run that nobody drives cancels the dialog through its own procedure.
  EXPECT_EQ(DialogBoxIndirectParam(nullptr, &t, main, ModalProc, 0), kIdCancel);
  // A dialog destroyed instead of ended gives 0 and its owner back.
  ModalScript destroy;
  destroy.steps = {[](Hwnd dialog) { DestroyWindow(dialog); }};
  destroy.Install();
  EXPECT_EQ(DialogBoxIndirectParam(nullptr, &t, main, ModalProc, 0), 0);
  EXPECT_TRUE(IsWindowEnabled(main));
  // A quit message ends the loop and is left for the program's own loop.
  ModalScript script;
  script.steps = {[](Hwnd) { PostQuitMessage(3); }};
  script.Install();
  EXPECT_EQ(DialogBoxIndirectParam(nullptr, &t, main, ModalProc, 0), 0);
  Msg msg;
  ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, kPmRemove));
  EXPECT_EQ(msg.message, kWmQuit);
  EXPECT_EQ(msg.wParam, 3u);
  EXPECT_TRUE(IsWindowEnabled(main));
}

// ---- Items ----

TEST_F(DialogTest, ItemHelpersReadAndWriteNumbersChecksAndRadioGroups) {
  DialogTemplate t = KeyboardTemplate();
  Hwnd d = CreateDialogIndirectParam(nullptr, &t, nullptr, QuietProc, 0);
  ASSERT_NE(d, nullptr);
  struct Case {
    const char* text;
    bool isSigned;
    bool ok;
    uint32_t value;
  } cases[] = {{"42", false, true, 42},
               {"  -17 ", true, true, static_cast<uint32_t>(-17)},
               {"-17", false, false, 0},
               {"12a", false, false, 0},
               {"", false, false, 0},
               {"4294967295", false, true, 4294967295u},
               {"4294967296", false, false, 0},
               {"2147483648", true, false, 0},
               {"-2147483648", true, true, 0x80000000u}};
  for (const Case& c : cases) {
    SetDlgItemText(d, kName, c.text);
    bool ok = !c.ok;
    EXPECT_EQ(GetDlgItemInt(d, kName, &ok, c.isSigned), c.value) << c.text;
    EXPECT_EQ(ok, c.ok) << c.text;
  }
  SetDlgItemInt(d, kName, static_cast<uint32_t>(-5), true);
  char text[16];
  GetDlgItemText(d, kName, text, sizeof text);
  EXPECT_STREQ(text, "-5");
  bool ok = true;
  GetDlgItemInt(d, 999, &ok, false);
  EXPECT_FALSE(ok);
  CheckRadioButton(d, kRadio1, kRadio3, kRadio3);
  EXPECT_EQ(IsDlgButtonChecked(d, kRadio1), kBstUnchecked);
  EXPECT_EQ(IsDlgButtonChecked(d, kRadio3), kBstChecked);
  CheckDlgButton(d, kRadio1, kBstChecked);
  EXPECT_EQ(IsDlgButtonChecked(d, kRadio1), kBstChecked);
  EXPECT_FALSE(CheckDlgButton(d, 999, kBstChecked));
  EXPECT_EQ(IsDlgButtonChecked(d, 999), 0u);
  // The group of the second radio button runs from the first to the third.
  Hwnd two = GetDlgItem(d, kRadio2);
  EXPECT_EQ(GetNextDlgGroupItem(d, two, false), GetDlgItem(d, kRadio3));
  EXPECT_EQ(GetNextDlgGroupItem(d, GetDlgItem(d, kRadio3), false), GetDlgItem(d, kRadio1));
  EXPECT_EQ(GetNextDlgGroupItem(d, two, true), GetDlgItem(d, kRadio1));
  DestroyWindow(d);
}

// ---- Templates from a store ----

constexpr int kBackground = 1715;
constexpr uint16_t kBackgroundPicture = 745;
constexpr uint16_t kSmallPicture = 746;

// A template whose background picture fills the client area (fitting leaves it alone),
// and the scaling fixture, whose picture is half the client area in each direction.
DialogTemplate BackgroundTemplate(const char* title, int cx, int cy, uint16_t picture) {
  DialogItemTemplate background = PictureItem(kBackground, picture, Rect{0, 0, cx, cy});
  return Template(0, 0, cx, cy, title,
                  {background, Item("Button", "OK", kIdOk, kBsDefPushButton | kWsTabStop,
                                    Rect{cx - 90, cy - 34, cx - 10, cy - 10})});
}

TEST_F(DialogTest, StoreTemplatesGiveTheBackgroundPictureTheClientSize) {
  ResourceStoreWriter writer;
  writer.Add(ResourceKey::Number(kRtDialog), ResourceKey::Named("FITTED"),
             EncodeDialog(BackgroundTemplate("Fitted", 200, 120, kBackgroundPicture)));
  writer.Add(ResourceKey::Number(kRtDialog), ResourceKey::Named("SCALING"),
             EncodeDialog(BackgroundTemplate("Scaling", 200, 120, kSmallPicture)));
  writer.Add(ResourceKey::Number(kRtBitmap), ResourceKey::Number(kBackgroundPicture),
             PackedDib(200, 120));
  writer.Add(ResourceKey::Number(kRtBitmap), ResourceKey::Number(kSmallPicture),
             PackedDib(100, 60));
  std::string path = root_ + "/tResources";
  std::vector<uint8_t> bytes = writer.Finish();
  WriteHost(path, std::string(bytes.begin(), bytes.end()));
  ForgetResourceLibraries();
  Hinstance store = LoadResourceLibrary(path.c_str());
  ASSERT_NE(store, nullptr);
  Hwnd fitted = CreateDialogParam(store, "fitted", nullptr, RecordingDialogProc, 0);
  ASSERT_NE(fitted, nullptr);
  Rect client, background;
  GetClientRect(fitted, &client);
  Hwnd picture = GetDlgItem(fitted, kBackground);
  GetClientRect(picture, &background);
  EXPECT_EQ(client, background);
  EXPECT_NE(SendMessage(picture, kStmGetImage, kImageBitmap, 0), 0);
  headless::PumpUntilIdle();
  Point inside = ScreenPoint(fitted, 5, 5);
  EXPECT_EQ(headless::DesktopPixel(inside.x, inside.y), 0xC00000u);
  // A picture static takes its picture's size: in the scaling fixture the background is
  // half the client area, so fitting the dialog to its background has work to do.
  Hwnd scaling = CreateDialogParam(store, "SCALING", nullptr, RecordingDialogProc, 0);
  ASSERT_NE(scaling, nullptr);
  GetClientRect(scaling, &client);
  GetClientRect(GetDlgItem(scaling, kBackground), &background);
  EXPECT_EQ(client, (Rect{0, 0, 200, 120}));
  EXPECT_EQ(background, (Rect{0, 0, 100, 60}));
  ForgetResourceLibraries();
}

}  // namespace
}  // namespace plat::testing

// Start-up, the creation hook and its refusals, and the skinning of controls by class name.
#include "ui/skin/WplControls.h"
#include "ui/skin/tests/SkinTestSupport.h"

namespace skintest {
namespace {

using plat::testing::Log;
using plat::testing::RegisterTestClass;

// Switches for RefusingDialogProc, which has no other way to learn what the current case wants.
uint32_t gRefuseDialog = 0, gRefuseFrame = 0;  // 1: the dialog refuses
// The library asks by sending a message whose lp points to a number. Writing 0 there refuses;
// leaving the number alone lets the skinning go ahead. The return value is 0 either way, so the
// answer travels through the pointer.
intptr_t RefusingDialogProc(Hwnd, uint32_t m, WParam, LParam lp) {
  if (m == kWplMayDialogBeSkinned && gRefuseDialog) *reinterpret_cast<uint32_t*>(lp) = 0;
  if (m == kWplMayFrameBeSkinned && gRefuseFrame) *reinterpret_cast<uint32_t*>(lp) = 0;
  return 0;
}
// Runs before the library's hook (the newest hook runs first) and gives each new dialog
// its dialog procedure, as the dialog manager does before any message arrives.
Hhook gTestHook = nullptr;
LResult GiveDialogProc(int code, WParam wp, LParam lp) {
  // At this hook code wp is the handle of the window being created, which already exists but has
  // not had its first messages.
  if (code == kHcbtCreateWnd)
    SetWindowLongPtr(reinterpret_cast<Hwnd>(wp), kDwlpDlgProc,
                     reinterpret_cast<intptr_t>(RefusingDialogProc));
  // The call must be passed on, or the library's older hook would never see the window.
  return CallNextHookEx(gTestHook, code, wp, lp);
}

bool HasProp(Hwnd w, const char* name) { return GetProp(w, name) != nullptr; }

using SkinCore = SkinTest;

TEST_F(SkinCore, TheStoreSkinHooksDialogsAndBorderedWindowsCreatedAfterIt) {
  Hinstance store = InstallStore("eResources");
  RegisterTestClass("Plain");
  RegisterTestClass("ComboBox");
  // Made before the library starts, so its creation passes no hook.
  Hwnd before = CreateWindowEx(0, "Plain", "", kWsPopup | kWsBorder | kWsVisible, 0, 0, 50, 50,
                               nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(Init(store));
  EXPECT_NE(debug_.find("WPLINIT: bWin32s=NO  bWplEnabled=TRUE Hook=TRUE"), std::string::npos);
  Hwnd dialog = Dialog(kWsCaption | kWsSysMenu | kDsModalFrame);
  Hwnd bordered = CreateWindowEx(0, "Plain", "", kWsPopup | kWsBorder | kWsVisible, 0, 0, 50, 50,
                                 nullptr, nullptr, nullptr, nullptr);
  Hwnd bare = CreateWindowEx(0, "Plain", "", kWsPopup | kWsVisible, 0, 0, 50, 50, nullptr, nullptr,
                             nullptr, nullptr);
  // A bordered child of the combo box class gets no skinned border, unlike the bordered popup.
  Hwnd combo = CreateWindowEx(0, "ComboBox", "", kWsChild | kWsBorder | kWsVisible, 0, 0, 50, 50,
                              dialog, nullptr, nullptr, nullptr);
  EXPECT_TRUE(HasProp(dialog, "WPL"));
  EXPECT_TRUE(HasProp(dialog, "WPL_BORDER"));
  // The frame procedure is the outermost one on the dialog, so it sees messages before the
  // dialog's own skin procedure does.
  EXPECT_EQ(GetWindowLongPtr(dialog, kGwlpWndProc), reinterpret_cast<intptr_t>(wplFrameProc));
  EXPECT_FALSE(HasProp(bordered, "WPL"));
  EXPECT_TRUE(HasProp(bordered, "WPL_BORDER"));
  EXPECT_FALSE(HasProp(bare, "WPL_BORDER"));
  EXPECT_FALSE(HasProp(combo, "WPL_BORDER"));
  EXPECT_FALSE(HasProp(before, "WPL_BORDER"));  // the main window comes before the library

  // Destroying a skinned window puts every procedure back on its way out; nothing is left.
  DestroyWindow(dialog);
  EXPECT_FALSE(IsWindow(dialog));
  wplShutdown();
  EXPECT_FALSE(wplIsEnabled());
  // Shutdown also takes the hook away: a dialog made afterwards is left alone.
  Hwnd after = Dialog(kWsCaption);
  EXPECT_FALSE(HasProp(after, "WPL"));
}

TEST_F(SkinCore, WindowsAndOptionsRefuseSkinningThroughTheFlags) {
  Hinstance skin = Install(TestSkin());
  // The two refusals are independent of each other. A message can stop one dialog's skinning,
  // while kWplNoDialogs and kWplNoFrames stop it by option; either way the other half still takes
  // effect.
  struct Case {
    uint32_t flags;
    uint32_t refuseDialog, refuseFrame;
    bool dialogProc, frameProc;
  } cases[] = {
      {0x25, 0, 0, true, true},
      {0x25, 1, 0, false, true},  // the frame test still runs for a dialog that keeps its procedure
      {0x25, 0, 1, true, false},
      {0x25 | kWplNoDialogs, 0, 0, false, true},
      {0x25 | kWplNoFrames, 0, 0, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << std::hex << c.flags << " " << c.refuseDialog << c.refuseFrame);
    ASSERT_TRUE(Init(skin, c.flags));
    // This hook has to be set after wplInit to be the newer one. The other way round, the library
    // would ask the dialog before it had a procedure to answer with.
    gTestHook = SetWindowsHookEx(kWhCbt, GiveDialogProc, nullptr, 0);
    gRefuseDialog = c.refuseDialog;
    gRefuseFrame = c.refuseFrame;
    Hwnd dialog = Dialog(kWsCaption | kDsModalFrame);
    EXPECT_EQ(HasProp(dialog, "WPL"), c.dialogProc);
    EXPECT_EQ(HasProp(dialog, "WPL_BORDER"), c.frameProc);
    // The dialog goes while the library still runs, and the hook and the library are removed
    // before the next case starts with other flags.
    DestroyWindow(dialog);
    UnhookWindowsHookEx(gTestHook);
    wplShutdown();
  }
  // The switches are globals, so they are cleared for whichever test runs next.
  gRefuseDialog = gRefuseFrame = 0;
}

TEST_F(SkinCore, WithoutASkinTheLibraryStaysOffAndWindowsKeepThePlatformLook) {
  // The plain look is measured before any attempt to start the library and serves as the yardstick
  // for the dialogs below.
  Hwnd reference = Dialog(kWsCaption | kWsSysMenu | kDsModalFrame);
  Rect plainClient = ClientOnScreen(reference);
  Rect plainWindow;
  GetWindowRect(reference, &plainWindow);
  DestroyWindow(reference);

  TestSkin noElements;
  // The store still loads as a library but holds no element bitmaps, so the refusal comes from
  // wplInit and not from a failed load.
  noElements.sizes.clear();
  Hinstance empty = Install(noElements, "noskin");
  ASSERT_NE(empty, nullptr);
  // A module without elements and no module at all must end alike: not enabled, no options, and
  // dialogs with the platform's client area.
  for (Hinstance module : {empty, static_cast<Hinstance>(nullptr)}) {
    EXPECT_FALSE(Init(module));
    EXPECT_FALSE(wplIsEnabled());
    EXPECT_EQ(wplGetOptions(), nullptr);
    Hwnd dialog = Dialog(kWsCaption | kWsSysMenu | kDsModalFrame);
    EXPECT_FALSE(HasProp(dialog, "WPL"));
    EXPECT_FALSE(HasProp(dialog, "WPL_BORDER"));
    Rect client = ClientOnScreen(dialog);
    EXPECT_EQ(client, plainClient);
    DestroyWindow(dialog);
  }
  // A record of another size is refused before anything is loaded.
  WplOptions wrong = Options(Install(TestSkin(), "good"));
  wrong.size = 56;
  EXPECT_EQ(wplInit(&wrong), 0u);
  EXPECT_NE(debug_.find("Bad WPL Options struct size in wplInit()"), std::string::npos);
  // No element can be had afterwards, which shows that the check comes before the loading.
  EXPECT_EQ(wplGetElement(kWelCaptionActive), nullptr);
}

// ---- Controls by class name ----

struct ControlRecord {
  std::vector<Hwnd> accepted, after;
  std::vector<uint32_t> messages;
} gControls;

// The low four bits of the style hold the button type. Returning false leaves the control with its
// own procedure.
bool AcceptPush(Hwnd, uint32_t style, uint32_t) { return (style & 0xF) != 7; }  // not group boxes
void AfterSubclass(Hwnd w) { gControls.after.push_back(w); }
// Records the message before handing it on, so even the last one of a dying control is noted.
// wplCallOldProc passes it to the procedure the control had before; without that call the button
// would stop working.
LResult SkinnedButtonProc(Hwnd w, uint32_t m, WParam wp, LParam lp) {
  gControls.messages.push_back(m);
  return wplCallOldProc(w, m, wp, lp);
}

struct Command {
  int id;
  uint32_t code, kind;
};
std::vector<Command> gCommands;
// The callback has no context pointer, so the commands are collected in a global that the test
// empties at its end.
void OnCommand(Hwnd, int id, Hwnd, uint32_t code, uint32_t kind) {
  gCommands.push_back({id, code, kind});
}

Hwnd gNested = nullptr;
intptr_t NestingDialogProc(Hwnd h, uint32_t m, WParam, LParam) {
  // The check of gNested limits this to one inner dialog, however often the message arrives.
  if (m == kWmInitDialog && !gNested) {
    gNested = CreateWindowEx(0, "#32770", "Inner", kWsPopup | kWsCaption | kDsModalFrame, 0, 0, 100,
                             80, h, nullptr, nullptr, nullptr);
  }
  return 0;
}

TEST_F(SkinCore, SkinnedDialogsSkinTheirControlsByClassNameOnInitialisation) {
  Hinstance skin = Install(TestSkin());
  RegisterTestClass("Button");  // stands in for the platform's button class
  RegisterTestClass("Edit");
  RegisterTestClass("Gadget");
  WplControlSkin button;
  button.accept = AcceptPush;
  button.afterSubclass = AfterSubclass;
  button.proc = SkinnedButtonProc;
  // Class names are matched without regard to case: BUTTON here covers the class registered as
  // Button. Gadget, on the next line, is no class the library knows, so its skin is refused.
  ASSERT_TRUE(wplSetControlSkin("BUTTON", button));
  EXPECT_FALSE(wplSetControlSkin("Gadget", button));
  WplOptions o = Options(skin);
  // Init has no room for a callback, so the options are filled in by hand.
  o.buttonCommand = OnCommand;
  ASSERT_NE(wplInit(&o), 0u);

  Hwnd dialog = Dialog(kWsCaption | kDsModalFrame);
  Hwnd push = Child(dialog, "Button", 1, Rect{10, 10, 80, 30});
  // The last argument is the type 7 that AcceptPush turns down. This button therefore gets no
  // property and no call to AfterSubclass.
  Hwnd group = Child(dialog, "Button", 2, Rect{10, 40, 80, 60}, 7);
  Hwnd edit = Child(dialog, "Edit", 3, Rect{10, 70, 80, 90});
  Hwnd gadget = Child(dialog, "Gadget", 4, Rect{10, 100, 80, 120});
  // Has to be in place before the initialisation message, which is when it creates the inner
  // dialog.
  SetWindowLongPtr(dialog, kDwlpDlgProc, reinterpret_cast<intptr_t>(NestingDialogProc));
  SendMessage(dialog, kWmInitDialog, 0, 0);
  EXPECT_TRUE(HasProp(push, "WPL"));
  EXPECT_EQ(gControls.after, std::vector<Hwnd>{push});
  EXPECT_FALSE(HasProp(group, "WPL"));
  EXPECT_FALSE(HasProp(edit, "WPL"));
  EXPECT_FALSE(HasProp(gadget, "WPL"));
  EXPECT_NE(debug_.find("Unknown class Gadget"), std::string::npos);
  // A dialog made inside another's initialisation is hooked like any other.
  ASSERT_NE(gNested, nullptr);
  EXPECT_TRUE(HasProp(gNested, "WPL"));
  // The mask must share a bit with the class's entry.
  Hwnd late = Child(dialog, "Button", 5, Rect{100, 10, 160, 30});
  EXPECT_FALSE(wplSubclassControl(late, 0x4));
  EXPECT_TRUE(wplSubclassControl(late, 0x1));
  EXPECT_FALSE(wplSubclassControl(late, 0x1));  // once only

  // The skinned procedure sees the control's messages and hands them on.
  gControls.messages.clear();
  SendMessage(push, kWmUser + 7, 0, 0);
  EXPECT_EQ(gControls.messages, std::vector<uint32_t>{kWmUser + 7});

  // Commands reach the callback with the kind of control they came from.
  SetProp(push, "STYLE", reinterpret_cast<Handle>(uintptr_t{3}));  // an auto check box
  SendMessage(dialog, kWmCommand, MakeWParam(1, 0), reinterpret_cast<LParam>(push));
  // The id is the low word and the notification code the high word, so code 5 must come through.
  // The edit carries no skin and is reported as such.
  SendMessage(dialog, kWmCommand, MakeWParam(3, 5), reinterpret_cast<LParam>(edit));
  ASSERT_EQ(gCommands.size(), 2u);
  EXPECT_EQ(gCommands[0].kind, kWplKindCheck);
  EXPECT_EQ(gCommands[1].kind, kWplKindNotSkinned);
  EXPECT_EQ(gCommands[1].code, 5u);

  // A destroyed control leaves with its own procedure back.
  DestroyWindow(push);
  // The skinned procedure stays on up to kWmNcDestroy, the last message a window gets, and is
  // taken off there.
  EXPECT_EQ(gControls.messages.back(), kWmNcDestroy);
  // The table of control skins is set apart from wplInit and outlives the fixture, so the
  // library's own button skin is put back. Otherwise later tests would run with the recording
  // procedure.
  wplSetControlSkin("button", wplint::ButtonSkin());
  gControls = ControlRecord{};
  gCommands.clear();
  gNested = nullptr;
}

TEST_F(SkinCore, WithoutTheHookOnlyExplicitCallsSkin) {
  Hinstance skin = Install(TestSkin());
  RegisterTestClass("Button");
  WplControlSkin button;
  button.accept = AcceptPush;
  button.proc = SkinnedButtonProc;
  wplSetControlSkin("button", button);
  // With kWplNoHook the library starts normally but does not watch window creation, so the dialog
  // below keeps its plain border.
  ASSERT_TRUE(Init(skin, 0x25 | kWplNoHook));
  EXPECT_NE(debug_.find("VURUR:No HOOKS will be used."), std::string::npos);
  Hwnd dialog = Dialog(kWsCaption | kDsModalFrame);
  EXPECT_FALSE(HasProp(dialog, "WPL_BORDER"));
  Hwnd push = Child(dialog, "Button", 1, Rect{10, 10, 80, 30});
  // Walks the children that exist now, so the button has to be made first.
  wplSubclassChildren(dialog, kWplAllControls);
  EXPECT_TRUE(HasProp(push, "WPL"));
  wplSetControlSkin("button", wplint::ButtonSkin());
  gControls = ControlRecord{};
}

}  // namespace
}  // namespace skintest

namespace skintest {
namespace {

TEST_F(SkinCore, DialogsAndFontsScaleFromTheDesignResolutionToTheScreens) {
  RegisterTestClass("Gadget");
  Hinstance skin = Install(TestSkin());
  for (bool scaling : {false, true}) {
    SCOPED_TRACE(scaling);
    // The design resolution is set in both rounds, so the first one shows that it changes nothing
    // without kWplScaleToScreen.
    WplOptions o = Options(skin, 0x25 | (scaling ? kWplScaleToScreen : 0));
    o.designDpi = 120;  // designed on a screen of 120 dots per inch, shown on one of 96
    ASSERT_NE(wplInit(&o), 0u);
    Hwnd dialog = Dialog(kWsCaption | kDsModalFrame, Rect{96, 80, 416, 320});
    Hwnd control = Child(dialog, "Gadget", 1, Rect{8, 16, 88, 40});
    SendMessage(dialog, kWmInitDialog, 0, 0);
    Rect d, c;
    GetWindowRect(dialog, &d);
    GetWindowRect(control, &c);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<Point*>(&c), 2);
    // The factor is 120 / 96 = 1.25 and applies to the position as well as the size: 96, 80, 416,
    // 320 become 120, 100, 520, 400. The control's width goes from 80 to 100.
    EXPECT_EQ(d, scaling ? (Rect{120, 100, 520, 400}) : (Rect{96, 80, 416, 320}));
    EXPECT_EQ(c.Width(), scaling ? 100 : 80);
    Hfont font = CreateFont(-16, 0, 0, 0, kFwNormal, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    SendMessage(dialog, kWmSetFont, reinterpret_cast<WParam>(font), 0);
    LogFont lf;
    // Asks the dialog which font it uses now. When scaling, that is not the font just sent but one
    // of height -16 * 1.25 = -20; the minus sign, which marks a character height, is kept.
    GetObject(HandleCast<Hgdiobj>(reinterpret_cast<Hfont>(SendMessage(dialog, kWmGetFont, 0, 0))),
              sizeof lf, &lf);
    EXPECT_EQ(lf.lfHeight, scaling ? -20 : -16);
    // The property is there when the dialog's font was replaced and absent when the font was taken
    // as it came.
    EXPECT_EQ(GetProp(dialog, "FixedupFont") != nullptr, scaling);
    // The dialog still uses the font, so it is destroyed before the font is deleted.
    DestroyWindow(dialog);
    DeleteObject(HandleCast<Hgdiobj>(font));
    wplShutdown();
  }
}

}  // namespace
}  // namespace skintest

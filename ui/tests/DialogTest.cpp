// The dialog base: every message reaches its numbered operation, the modeless list and the
// modal bracket stay right whatever ends a window, dialogs fit their background, are
// placed over their parent and can be dragged by it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/skin/Wpl.h"
#include "ui/tests/UiTestSupport.h"

namespace uitest {
namespace {

using plat::LParam;
using plat::LResult;
using plat::WParam;

// Notes every operation it receives with the arguments that matter.
class Probe : public Dialog {
 public:
  explicit Probe(const char* name = "PLAIN") : Dialog(name, 0) {}
  std::vector<std::string> calls;
  void Note(const std::string& s) { calls.push_back(s); }
  static std::string N(intptr_t v) { return std::to_string(v); }

  LResult OnInitDialog(Hwnd w) override {
    Note("OnInitDialog");
    return Dialog::OnInitDialog(w);
  }
  LResult OnCommand(int code, int id, Hwnd c) override {
    Note("OnCommand " + N(code) + " " + N(id));
    return Dialog::OnCommand(code, id, c);
  }
  LResult OnHScroll(int code, int pos, Hwnd) override {
    Note("OnHScroll " + N(code) + " " + N(pos));
    return 0;
  }
  LResult OnSetCursor(Hwnd, WParam, LParam) override { return Note("OnSetCursor"), 0; }
  LResult OnCtlColorStatic(Hwnd, WParam, LParam) override { return Note("OnCtlColorStatic"), 0; }
  LResult OnCtlColorEdit(WParam, LParam) override { return Note("OnCtlColorEdit"), 0; }
  LResult OnEraseBkgnd(Hwnd, WParam, LParam) override { return Note("OnEraseBkgnd"), 1; }
  LResult OnPaint(Hwnd, WParam, LParam) override { return Note("OnPaint"), 0; }
  LResult OnHelp(const plat::HelpInfo* info) override {
    return Note("OnHelp " + N(info ? info->iCtrlId : -1)), 1;
  }
  LResult OnContextMenu(Hwnd, int x, int y) override {
    return Note("OnContextMenu " + N(x) + " " + N(y)), 1;
  }
  LResult OnNotify(WParam id, plat::NmHdr*) override { return Note("OnNotify " + N(id)), 0; }
  LResult OnDrawItem(WParam id, plat::DrawItemStruct*) override {
    return Note("OnDrawItem " + N(id)), 1;
  }
  LResult OnMeasureItem(WParam id, plat::MeasureItemStruct*) override {
    return Note("OnMeasureItem " + N(id)), 1;
  }
  LResult OnDestroy() override { return Note("OnDestroy"), 1; }
  void OnUser99(WParam w, int low) override { Note("OnUser99 " + N(w) + " " + N(low)); }
  void OnUser100(WParam w) override { Note("OnUser100 " + N(w)); }
  LResult OnNcLButtonDown(WParam w, LParam) override { return Note("OnNcLButtonDown " + N(w)), 0; }
  LResult OnDeviceChange(WParam w, LParam) override { return Note("OnDeviceChange " + N(w)), 0; }
};

plat::HelpInfo gHelp{sizeof(plat::HelpInfo), plat::kHelpInfoWindow, 1001, nullptr, 0, {}};
plat::NmHdr gNotify;
plat::DrawItemStruct gDraw;
plat::MeasureItemStruct gMeasure;

struct Row {
  uint32_t message;
  WParam wParam;
  LParam lParam;
  const char* modeless;  // the call each procedure makes; "" none
  const char* modal;
};

const Row kRows[] = {
    {plat::kWmCommand, plat::MakeWParam(kEditId, 0x300), 0, "OnCommand 768 1001",
     "OnCommand 768 1001"},
    {plat::kWmHScroll, plat::MakeWParam(5, 40), 0, "OnHScroll 5 40", "OnHScroll 5 40"},
    {plat::kWmSetCursor, 0, 0, "OnSetCursor", "OnSetCursor"},
    {plat::kWmCtlColorStatic, 0, 0, "OnCtlColorStatic", "OnCtlColorStatic"},
    {plat::kWmCtlColorEdit, 0, 0, "OnCtlColorEdit", "OnCtlColorEdit"},
    {plat::kWmEraseBkgnd, 0, 0, "OnEraseBkgnd", "OnEraseBkgnd"},
    {plat::kWmPaint, 0, 0, "OnPaint", "OnPaint"},
    {plat::kWmHelp, 0, reinterpret_cast<LParam>(&gHelp), "OnHelp 1001", "OnHelp 1001"},
    {plat::kWmContextMenu, 0, plat::MakeLong(30, 40), "OnContextMenu 30 40", "OnContextMenu 30 40"},
    {plat::kWmNotify, 7, reinterpret_cast<LParam>(&gNotify), "OnNotify 7", "OnNotify 7"},
    {plat::kWmDrawItem, 8, reinterpret_cast<LParam>(&gDraw), "OnDrawItem 8", "OnDrawItem 8"},
    {plat::kWmMeasureItem, 9, reinterpret_cast<LParam>(&gMeasure), "OnMeasureItem 9",
     "OnMeasureItem 9"},
    {kMsgPageActivated, 5, plat::MakeLong(3, 9), "OnUser99 5 3", ""},
    {kMsgShowPageByIndex, 6, 0, "OnUser100 6", "OnUser100 6"},
    {plat::kWmNcLButtonDown, plat::kHtCaption, 0, "", "OnNcLButtonDown 2"},
    {kMsgVideoMode, 3, 525, "", "OnNcLButtonDown 3"},
    {plat::kWmDeviceChange, 0x8000, 0, "", "OnDeviceChange 32768"},
};

std::vector<std::string> SendRows(Probe* probe, bool modal) {
  std::vector<std::string> missed;
  for (const Row& row : kRows) {
    probe->calls.clear();
    plat::SendMessage(probe->GetWindow(), row.message, row.wParam, row.lParam);
    std::string want = modal ? row.modal : row.modeless;
    // The operation the row is about; the default processing may call others (painting).
    std::string op = row.modal[0] ? row.modal : row.modeless;
    op = op.substr(0, op.find(' '));
    std::string got;
    int made = 0;
    for (const std::string& call : probe->calls) {
      if (call.compare(0, op.size(), op) != 0) continue;
      got = call;
      ++made;
    }
    if (got != want || made > 1)
      missed.push_back(std::to_string(row.message) + ": \"" + got + "\" not \"" + want + "\"");
  }
  return missed;
}

class DialogTest : public UiTest {};

TEST_F(DialogTest, EveryMessageReachesItsOperationInBothProcedures) {
  Probe modeless;
  ASSERT_TRUE(modeless.Create(main));
  ASSERT_FALSE(modeless.calls.empty());
  EXPECT_EQ(modeless.calls.front(), "OnInitDialog");  // nothing reached the object before
  for (const std::string& m : SendRows(&modeless, false)) ADD_FAILURE() << "modeless " << m;
  modeless.calls.clear();
  modeless.Destroy();
  EXPECT_EQ(modeless.calls.back(), "OnDestroy");

  Probe modal;
  std::vector<std::string> missed;
  script.steps.push_back([&](Hwnd) {
    missed = SendRows(&modal, true);
    modal.EndDialog(42);
  });
  script.Install();
  EXPECT_EQ(modal.DoModal(main), 42);
  for (const std::string& m : missed) ADD_FAILURE() << "modal " << m;
}

TEST_F(DialogTest, BeforeItsObjectIsAttachedAWindowAnswersOnlyTheFocusQuestion) {
  Hwnd bare = plat::CreateWindowEx(0, "UiTestMain", "", plat::kWsPopup, 0, 0, 10, 10, nullptr,
                                   nullptr, nullptr, nullptr);
  uint32_t mayFocus = 0;
  EXPECT_EQ(Dialog::ModelessProc(bare, kMsgSkinMayFocus, 0, reinterpret_cast<LParam>(&mayFocus)),
            0);
  EXPECT_EQ(mayFocus, 1u);
  mayFocus = 0;
  EXPECT_EQ(Dialog::ModalProc(bare, kMsgSkinMayFocus, 0, reinterpret_cast<LParam>(&mayFocus)), 0);
  EXPECT_EQ(mayFocus, 1u);
  EXPECT_EQ(Dialog::ModalProc(bare, plat::kWmMeasureItem, 9, reinterpret_cast<LParam>(&gMeasure)),
            0);
  EXPECT_EQ(Dialog::ModelessProc(bare, plat::kWmCommand, 1, 0), 0);
}

// Only modeless dialogs join the list, every window leaves it as it goes, and every bracket
// a dialog opens is closed once, also when no window could be made.
TEST_F(DialogTest, TheModelessListAndTheModalBracketStayBalanced) {
  Probe modeless;
  ASSERT_TRUE(modeless.Create(main));
  Hwnd first = modeless.GetWindow();
  EXPECT_TRUE(modeless.Create(main));  // a window exists: no second one
  EXPECT_EQ(modeless.GetWindow(), first);
  EXPECT_EQ(host.GetModelessDialogs(), std::vector<Hwnd>{first});
  EXPECT_EQ(host.GetModalDepth(), 1);
  modeless.Destroy();
  EXPECT_TRUE(host.GetModelessDialogs().empty());
  EXPECT_EQ(host.GetModalDepth(), 0);
  EXPECT_EQ(modeless.GetWindow(), nullptr);

  // A window destroyed by someone else (its parent going) still leaves and ends its bracket.
  ASSERT_TRUE(modeless.Create(main));
  plat::DestroyWindow(modeless.GetWindow());
  EXPECT_TRUE(host.GetModelessDialogs().empty());
  EXPECT_EQ(host.GetModalDepth(), 0);
  EXPECT_EQ(modeless.GetWindow(), nullptr);
  modeless.Destroy();  // nothing left to do
  EXPECT_EQ(host.begins, host.ends);
  {
    // An object that goes first takes its window with it.
    Probe shortLived;
    ASSERT_TRUE(shortLived.Create(main));
    first = shortLived.GetWindow();
  }
  EXPECT_FALSE(plat::IsWindow(first));
  EXPECT_TRUE(host.GetModelessDialogs().empty());
  EXPECT_EQ(host.GetModalDepth(), 0);

  // No template, no window: the bracket ends at once.
  Probe missing("NO SUCH TEMPLATE");
  EXPECT_FALSE(missing.Create(main));
  EXPECT_EQ(host.GetModalDepth(), 0);
  EXPECT_EQ(missing.DoModal(main), -1);
  EXPECT_EQ(host.GetModalDepth(), 0);

  Probe modal;
  size_t listed = 99;
  int depth = -1;
  script.steps.push_back([&](Hwnd) {
    listed = host.GetModelessDialogs().size();
    depth = host.GetModalDepth();
    modal.EndDialog(7);
  });
  script.Install();
  EXPECT_EQ(modal.DoModal(main), 7);
  EXPECT_EQ(listed, 0u);
  EXPECT_EQ(depth, 1);
  EXPECT_EQ(host.GetModalDepth(), 0);
  EXPECT_EQ(host.begins, host.ends);
  EXPECT_EQ(host.begins, 6);  // the second Create found its window and began nothing
  EXPECT_EQ(host.prepares, 7);
}

TEST_F(DialogTest, ABackgroundOfTheClientSizeLeavesTheControlsWhereTheyAre) {
  Probe plain;
  ASSERT_TRUE(plain.Create(main));
  EXPECT_EQ(plain.GetHorizontalScale(), 100);
  EXPECT_EQ(plain.GetVerticalScale(), 100);
  EXPECT_EQ(ClientRectOf(plain.GetWindow(), kEditId), (Rect{20, 20, 200, 44}));
  Rect client;
  plat::GetClientRect(plain.GetWindow(), &client);
  EXPECT_EQ(client, (Rect{0, 0, 300, 200}));
  EXPECT_EQ(TextOf(plain.GetWindow()), "Plain");
  plain.Destroy();
}

// The background is half the template: the window shrinks to it, positions follow the
// scale from the client area's own corner (a caption pushes nothing down), and sizes follow
// it for the classes that scale.
TEST_F(DialogTest, ASmallerBackgroundScalesTheControlsFromTheClientCorner) {
  Probe half("HALF");
  ASSERT_TRUE(half.Create(main));
  Hwnd w = half.GetWindow();
  Rect client, window;
  plat::GetClientRect(w, &client);
  plat::GetWindowRect(w, &window);
  EXPECT_EQ(client, (Rect{0, 0, 150, 100}));
  int hs = half.GetHorizontalScale(), vs = half.GetVerticalScale();
  int frameW = window.Width() - 150, frameH = window.Height() - 100;
  EXPECT_EQ(hs, ((300 + frameW) * 1000 / (150 + frameW) + 5) / 10);
  EXPECT_EQ(vs, ((200 + frameH) * 1000 / (100 + frameH) + 5) / 10);
  struct Case {
    int id;
    Rect from;
    bool keepsSize;
  };
  for (Case c : {Case{kEditId, {20, 20, 200, 44}, false}, Case{kLabelId, {20, 60, 200, 80}, true},
                 Case{kIdcHelpButton, {270, 4, 294, 24}, true},
                 Case{plat::kIdOk, {200, 160, 280, 184}, false}}) {
    SCOPED_TRACE(c.id);
    Rect r = ClientRectOf(w, c.id);
    EXPECT_EQ(r.left, c.from.left * 100 / hs);
    EXPECT_EQ(r.top, c.from.top * 100 / vs);
    EXPECT_EQ(r.Width(), c.keepsSize ? c.from.Width() : c.from.Width() * 100 / hs);
    EXPECT_EQ(r.Height(), c.keepsSize ? c.from.Height() : c.from.Height() * 100 / vs);
  }
  EXPECT_EQ(ClientRectOf(w, kIdcBackground), (Rect{0, 0, 150, 100}));  // left where it is
  EXPECT_EQ(plat::SendDlgItemMessage(w, kEditId, plat::kWmGetFont, 0, 0),
            reinterpret_cast<LResult>(half.GetFont()));
  half.Destroy();
}

TEST_F(DialogTest, ADialogWithoutBackgroundKeepsItsLayoutAndSaysSoOncePerOpening) {
  CollectDebugLines();
  Probe bare("NOBG");
  ASSERT_TRUE(bare.Create(main));
  EXPECT_EQ(DebugLinesWith("MISSING: Dialog Has No IDC_STATIC_BKGND"), 1);
  EXPECT_EQ(ClientRectOf(bare.GetWindow(), kEditId), (Rect{20, 20, 200, 44}));
  // An empty caption takes the parent's.
  EXPECT_EQ(TextOf(bare.GetWindow()), "Main");
  bare.Destroy();
  ASSERT_TRUE(bare.Create(main));
  EXPECT_EQ(DebugLinesWith("MISSING: Dialog Has No IDC_STATIC_BKGND"), 2);
  bare.Destroy();
}

// Over the parent's client area when there is room; flush with its right and bottom edge
// when the dialog is larger; centred on the screen when that would leave the screen.
TEST_F(DialogTest, PlacementCentresOverTheParentAndKeepsToTheScreen) {
  int screenW = plat::GetSystemMetrics(plat::kSmCxScreen);
  int screenH = plat::GetSystemMetrics(plat::kSmCyScreen);
  struct Case {
    Rect parent;
    bool onScreen;
  };
  for (Case c : {Case{{0, 0, 640, 480}, true}, Case{{300, 250, 500, 400}, true},
                 Case{{0, 0, 200, 150}, false}}) {
    SCOPED_TRACE(c.parent.left);
    Hwnd parent = plat::CreateWindowEx(
        0, "UiTestMain", "Parent", plat::kWsOverlappedWindow | plat::kWsVisible, c.parent.left,
        c.parent.top, c.parent.Width(), c.parent.Height(), nullptr, nullptr, nullptr, nullptr);
    Probe plain;
    ASSERT_TRUE(plain.Create(parent));
    Rect pw, pc, dw;
    plat::GetWindowRect(parent, &pw);
    plat::GetClientRect(parent, &pc);
    plat::Point origin{0, 0};
    plat::ClientToScreen(parent, &origin);
    plat::GetWindowRect(plain.GetWindow(), &dw);
    int roomX = pc.Width() - dw.Width(), roomY = pc.Height() - dw.Height();
    if (roomX > 0) roomX /= 2;
    if (roomY > 0) roomY /= 2;
    int border = pw.bottom - (origin.y + pc.Height());
    int x = origin.x + roomX + border, y = origin.y + roomY + border;
    if (!c.onScreen) {
      x = (screenW - dw.Width()) / 2;
      y = (screenH - dw.Height()) / 2;
    }
    EXPECT_EQ(dw.left, x);
    EXPECT_EQ(dw.top, y);
    plain.Destroy();
    plat::DestroyWindow(parent);
  }
}

TEST_F(DialogTest, DraggingTheBackgroundMovesTheDialog) {
  Probe plain;
  ASSERT_TRUE(plain.Create(main));
  Hwnd w = plain.GetWindow();
  Rect before;
  plat::GetWindowRect(w, &before);
  plat::SendMessage(w, plat::kWmLButtonDown, plat::kMkLButton, plat::MakeLong(250, 120));
  EXPECT_EQ(plat::GetCapture(), w);
  plat::SendMessage(w, plat::kWmLButtonUp, 0, plat::MakeLong(270, 150));
  EXPECT_NE(plat::GetCapture(), w);
  Rect after;
  plat::GetWindowRect(w, &after);
  EXPECT_EQ(after.left - before.left, 20);
  EXPECT_EQ(after.top - before.top, 30);
  // Without a drag under way a release moves nothing.
  plat::SendMessage(w, plat::kWmLButtonUp, 0, plat::MakeLong(10, 10));
  Rect still;
  plat::GetWindowRect(w, &still);
  EXPECT_EQ(still, after);
  plain.Destroy();
}

TEST_F(DialogTest, HelpComesFromTheHelpButtonARightClickAndF1) {
  Probe plain;
  ASSERT_TRUE(plain.Create(main));
  Hwnd w = plain.GetWindow();
  plain.SetHelpButtonId(kIdcHelpButton);
  plat::SendMessage(w, plat::kWmCommand, kIdcHelpButton, 0);
  plat::Msg msg;
  ASSERT_TRUE(
      plat::PeekMessage(&msg, w, plat::kWmSysCommand, plat::kWmSysCommand, plat::kPmRemove));
  EXPECT_EQ(msg.wParam, plat::kScContextHelp);
  // The base operations hand the control to the help pop-up with the dialog's key (0).
  Hwnd edit = plat::GetDlgItem(w, kEditId);
  plain.Dialog::OnContextMenu(edit, 5, 5);
  plat::HelpInfo info;
  info.hItemHandle = edit;
  plain.Dialog::OnHelp(&info);
  EXPECT_EQ(host.helpWindows, (std::vector<Hwnd>{edit, edit}));
  EXPECT_EQ(host.helpKeys, (std::vector<uint32_t>{0, 0}));
  plain.Destroy();
}

// The background picture is the first control, so it lies over the others; the skin makes
// statics see-through, and a see-through window paints after the windows beneath it. Each
// control must still show over the picture once the dialog is open, with and without the skin.
TEST_F(DialogTest, EveryControlShowsOverTheBackgroundOnceTheDialogIsOpen) {
  constexpr plat::ColorRef kPicture = 0x000040;  // the plain picture's red, as BGR
  for (bool skinned : {false, true}) {
    SCOPED_TRACE(skinned ? "skinned" : "plain");
    if (skinned) {
      WplOptions options;
      options.size = kWplOptionsSize;
      options.flags = kWplSizeToImage | kWplCentreButtonImage | kWplTransparentImages;
      options.skinModule = plat::LoadResourceLibrary(KESTRO_BINARY_DIR "/data/eResources");
      options.firstSkinNumber = SKIN_BASE;
      options.transparentColour = 0x02FF00FF;
      ASSERT_NE(options.skinModule, nullptr);
      ASSERT_NE(wplInit(&options), 0u);
    }
    Probe plain;
    ASSERT_TRUE(plain.Create(main));
    Hwnd w = plain.GetWindow();
    if (skinned) {
      ASSERT_NE(plat::GetProp(w, "WPL"), nullptr) << "the dialog is not skinned";
    }
    plat::Hdc dc = plat::GetDC(w);
    for (int id : {kEditId, kLabelId, kIdcHelpButton, static_cast<int>(plat::kIdOk)}) {
      Rect r = ClientRectOf(w, id);
      int covered = 0, all = 0;
      for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x, ++all)
          covered += (plat::GetPixel(dc, x, y) & 0xFFFFFF) == kPicture;
      EXPECT_LT(covered, all) << "control " << id << " is hidden under the picture";
    }
    plat::ReleaseDC(w, dc);
    plain.Destroy();
    wplShutdown();
  }
}

}  // namespace
}  // namespace uitest

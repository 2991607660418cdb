// The library's start-up and shut-down, the creation hook, the replacing of window
// procedures, the table of control classes, the procedure of every skinned dialog and the
// scaling between the design resolution and the screen's.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "platform/controls/TabControl.h"
#include "platform/kernel/System.h"
#include "platform/kernel/Threads.h"
#include "ui/skin/WplControls.h"
#include "ui/skin/WplInternal.h"

namespace wplint {

// Puts skins on a thread's windows by replacing their window procedures as they are created.
// wplInit loads the skin set and installs CbtHook; the hook gives new dialogs wplDialogProc and
// bordered windows wplFrameProc, and wplDialogProc gives a dialog's children the procedures in
// gClassTable. SetProc keeps each replaced procedure in a window property, CallStored passes
// messages on to it, and WM_NCDESTROY puts it back. Options, hook, screen resolution and the
// enabled flag live in the one State that S() returns, which wplInit fills.
State& S() {
  static State state;
  return state;
}

// Only the letters A to Z are folded, so the result does not depend on the locale. The end is
// tested after the characters have matched, so "static" against "statics" fails at the terminating
// zero.
bool SameText(const char* a, const char* b) {
  for (;; ++a, ++b) {
    char x = (*a >= 'A' && *a <= 'Z') ? static_cast<char>(*a - 'A' + 'a') : *a;
    char y = (*b >= 'A' && *b <= 'Z') ? static_cast<char>(*b - 'A' + 'a') : *b;
    if (x != y) return false;
    if (!x) return true;
  }
}

bool ClassIs(plat::Hwnd window, const char* name) {
  char cls[64] = {};
  if (plat::GetClassName(window, cls, sizeof cls) <= 0) return false;
  return SameText(cls, name);
}

bool IsDialogClass(plat::Hwnd window) { return ClassIs(window, "#32770"); }

// True means that a procedure is stored under this property, whether by this call or an earlier
// one. Without the early return a second call would save the new procedure as the old one, and
// passing a message on would never end.
bool SetProc(plat::Hwnd window, const char* property, plat::WndProc proc) {
  if (plat::GetProp(window, property)) return true;
  intptr_t old = plat::GetWindowLongPtr(window, plat::kGwlpWndProc);
  if (!old) return false;
  // The old procedure is a pointer and is kept whole in the property.
  if (!plat::SetProp(window, property, reinterpret_cast<plat::Handle>(old))) return false;
  // The old procedure is stored before the swap, so the first message to reach the new one already
  // finds where to go on.
  plat::SetWindowLongPtr(window, plat::kGwlpWndProc, reinterpret_cast<intptr_t>(proc));
  return true;
}

void RestoreProc(plat::Hwnd window, const char* property) {
  plat::Handle old = plat::RemoveProp(window, property);
  if (old) plat::SetWindowLongPtr(window, plat::kGwlpWndProc, reinterpret_cast<intptr_t>(old));
}

// The property names the layer: kPropWpl for a dialog's or control's skin, kPropBorder for the
// frame. Once RestoreProc has removed it, messages go to the platform's default procedure.
plat::LResult CallStored(const char* property, plat::Hwnd window, uint32_t message,
                         plat::WParam wParam, plat::LParam lParam) {
  auto old = reinterpret_cast<plat::WndProc>(plat::GetProp(window, property));
  if (old) return plat::CallWindowProc(old, window, message, wParam, lParam);
  if (IsDialogClass(window)) return plat::DefDlgProc(window, message, wParam, lParam);
  return plat::DefWindowProc(window, message, wParam, lParam);
}

// While a video plays the palette is selected as a background palette, so that realizing it does
// not take the system palette away from the video.
void SelectDrawingPalette(plat::Hdc dc) {
  if (!dc || !S().options.palette) return;
  plat::SelectPalette(dc, S().options.palette, wplIsVideoPlaying());
  plat::RealizePalette(dc);
}

// A window DC has its origin at the window's top left corner. With the window at (100, 50), a
// screen rectangle starting at (104, 54) comes back starting at (4, 4).
plat::Rect ToWindowCoords(plat::Hwnd window, const plat::Rect& screen) {
  plat::Rect wr;
  plat::GetWindowRect(window, &wr);
  plat::Rect r = screen;
  plat::OffsetRect(&r, -wr.left, -wr.top);
  return r;
}

}  // namespace wplint

using namespace wplint;

namespace {

// One row for each class the library knows. Its mask is tested against the one passed to
// wplSubclassControl, and one common bit is enough: a request of 0x1 passes button and the 0xFFFF
// rows, but not static with 0x30.
struct ClassEntry {
  uint32_t mask;
  char name[32];
  WplControlSkin skin;
};

// Classes without code are named so that they are never skinned and never reported.
ClassEntry gClassTable[] = {
    {0x1, "button", ButtonSkin()},
    {0x30, "static", StaticSkin()},
    {0xFFFF, "SysAnimate32", VideoSkin()},
    {0xFFFF, "SysTabControl32", TabSkin()},
    {0xFFFF, "SysTreeView32", TreeSkin()},
    {0xFFFF, "msctls_trackbar32", TrackbarSkin()},
    {0x4, "edit", {}},
    {0xFFFF, "ComboBox", {}},
    {0xFFFF, "ListBox", {}},
    {0xFFFF, "ComboLBox", {}},
    {0xFFFF, "Progman", {}},
};

ClassEntry* FindClass(const char* name) {
  for (ClassEntry& e : gClassTable) {
    if (SameText(e.name, name)) return &e;
  }
  return nullptr;
}

// Button types as the button styles' low four bits give them.
constexpr uint32_t kBsTypeMask = 0xF;
constexpr uint32_t kBsCheckBox = 2, kBsAutoCheckBox = 3, kBsRadioButton = 4, kBs3State = 5,
                   kBsAuto3State = 6, kBsAutoRadioButton = 9;

// The type comes from the value kept in kPropStyle, not from the window's present style.
// 0x50010009 has 9 in its low four bits and counts as a radio button; types not listed count as
// plain buttons. A null control is reported as not skinned.
uint32_t CommandKind(plat::Hwnd control) {
  if (!control || !plat::GetProp(control, kPropStyle)) return kWplKindNotSkinned;
  uint32_t type =
      static_cast<uint32_t>(reinterpret_cast<uintptr_t>(plat::GetProp(control, kPropStyle))) &
      kBsTypeMask;
  if (type == kBsCheckBox || type == kBsAutoCheckBox || type == kBs3State || type == kBsAuto3State)
    return kWplKindCheck;
  if (type == kBsRadioButton || type == kBsAutoRadioButton) return kWplKindRadio;
  return kWplKindButton;
}

// The window may overwrite the flag through the pointer in lParam; if it does not answer, the
// start value stands. SendMessage waits for the handling, so a pointer to a local is enough.
uint32_t AskFlag(plat::Hwnd window, uint32_t message, uint32_t start) {
  uint32_t flag = start;
  plat::SendMessage(window, message, 0, reinterpret_cast<plat::LParam>(&flag));
  return flag;
}

bool ShouldSkinFrame(plat::Hwnd window, uint32_t style) {
  if (ClassIs(window, "ComboBox") || ClassIs(window, "ComboLBox") || ClassIs(window, "Progman"))
    return false;
  if (IsDialogClass(window)) return true;
  return (style & (plat::kWsBorder | plat::kWsThickFrame)) != 0;
}

plat::LResult CbtHook(int code, plat::WParam wParam, plat::LParam lParam) {
  State& s = S();
  if (s.enabled && code == plat::kHcbtCreateWnd) {
    auto window = reinterpret_cast<plat::Hwnd>(wParam);
    auto* cbt = reinterpret_cast<plat::CbtCreateWnd*>(lParam);
    uint32_t style = static_cast<uint32_t>(plat::GetWindowLong(window, plat::kGwlStyle));
    if (cbt && cbt->lpcs) style |= cbt->lpcs->style;
    if (!ClassIs(window, "#32768")) {
      if (IsDialogClass(window) &&
          AskFlag(window, kWplMayDialogBeSkinned, (s.options.flags & kWplNoDialogs) ? 0 : 1)) {
        SetProc(window, kPropWpl, wplDialogProc);
      }
      // A dialog can take both procedures. The frame's goes on last and so sees each message
      // first; what it passes on under kPropBorder reaches wplDialogProc, which passes on under
      // kPropWpl.
      if (ShouldSkinFrame(window, style) &&
          AskFlag(window, kWplMayFrameBeSkinned, (s.options.flags & kWplNoFrames) ? 0 : 1)) {
        SetProc(window, kPropBorder, wplFrameProc);
      }
    }
  }
  return plat::CallNextHookEx(s.hook, code, wParam, lParam);
}

bool InstallHook() {
  State& s = S();
  if (s.options.flags & kWplNoHook) {
    wplDebugPrint("VURUR:No HOOKS will be used.\n");
    return true;
  }
  // The hook is limited to the thread that called wplInit, so windows created by other threads do
  // not pass through CbtHook.
  s.hook = plat::SetWindowsHookEx(plat::kWhCbt, CbtHook, nullptr, s.thread);
  return s.hook != nullptr;
}

const char* const kAtoms[] = {kPropWpl, kPropBorder, kPropExtra, kPropImage};

}  // namespace

// A line of at most 1,023 characters to the debugger; longer lines are cut, never overrun.
void wplDebugPrint(const char* format, ...) {
  char line[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  plat::OutputDebugString(line);
}

// ---- Start-up and shut-down ----

uintptr_t wplInit(const WplOptions* options) {
  // Returns the hook's handle value, 1 when skinning runs without a hook, and 0 on failure.
  State& s = S();
  if (!options || options->size != kWplOptionsSize) {
    // A program built against another record cannot be skinned; the user is not asked.
    wplDebugPrint("VURUR: Bad WPL Options struct size in wplInit()\n");
    return 0;
  }
  if (s.enabled) wplShutdown();
  plat::Hdc screen = plat::GetDC(nullptr);
  s.screenDpi = screen ? plat::GetDeviceCaps(screen, plat::kLogPixelsY) : plat::kScreenDpi;
  if (screen) plat::ReleaseDC(nullptr, screen);
  s.thread = plat::GetCurrentThreadId();
  s.options = *options;
  if (!s.tooltipBrush) s.tooltipBrush = plat::CreateSolidBrush(0x0296FFFF);
  for (const char* a : kAtoms) plat::GlobalAddAtom(a);
  plat::GlobalAddAtom(kPropCheck);
  plat::GlobalAddAtom(kPropStyle);
  s.atomsAdded = true;
  uintptr_t result = 0;
  // The set is loaded with skinning on, so that its metrics come from its own elements.
  s.enabled = true;
  // The hook goes in only after the set has loaded, so no window is replaced before its pictures
  // exist. If either step fails, the set is freed and skinning ends up off.
  if (wplLoadSkinSet(s.options.skinModule, s.options.firstSkinNumber) && InstallHook()) {
    result = s.hook ? plat::HandleValue(s.hook) : 1;
  } else {
    wplFreeSkinSet();
  }
  s.enabled = result != 0;
  wplDebugPrint("WPLINIT: bWin32s=%s  bWplEnabled=%s Hook=%s\n", "NO", s.enabled ? "TRUE" : "FALSE",
                s.hook ? "TRUE" : "FALSE");
  return result;
}

// The tooltip goes first, before its brush and window class. Windows already replaced are not
// visited: they keep their procedures until their own WM_NCDESTROY.
void wplShutdown() {
  State& s = S();
  wplHideTooltip();
  wplFreeSkinSet();
  if (s.atomsAdded) {
    for (const char* a : kAtoms) plat::GlobalDeleteAtom(plat::GlobalFindAtom(a));
    s.atomsAdded = false;
  }
  if (s.hook) plat::UnhookWindowsHookEx(s.hook);
  s.hook = nullptr;
  if (s.tooltipBrush) plat::DeleteObject(plat::HandleCast<plat::Hgdiobj>(s.tooltipBrush));
  s.tooltipBrush = nullptr;
  DestroyTooltipClass();
  s.enabled = false;
  s.options = WplOptions{};
}

void wplReloadSkins() {
  State& s = S();
  if (!s.enabled) return;
  wplFreeSkinSet();
  wplLoadSkinSet(s.options.skinModule, s.options.firstSkinNumber);
}

const WplOptions* wplGetOptions() { return S().enabled ? &S().options : nullptr; }
bool wplIsEnabled() { return S().enabled; }

// ---- Controls ----

bool wplSetControlSkin(const char* className, const WplControlSkin& skin) {
  // Only classes already in the table can be given a skin. The procedure applies to controls
  // replaced from now on, while drawItem and measureItem take effect at once, because
  // wplDialogProc looks the row up for each message.
  ClassEntry* e = className ? FindClass(className) : nullptr;
  if (!e) return false;
  e->skin = skin;
  return true;
}

bool wplSubclassControl(plat::Hwnd window, uint32_t mask) {
  if (!plat::IsWindow(window) || plat::GetProp(window, kPropWpl)) return false;
  char cls[64] = {};
  plat::GetClassName(window, cls, sizeof cls);
  ClassEntry* e = FindClass(cls);
  if (!e) {
    wplDebugPrint("Unknown class %s\n", cls);
    return false;
  }
  if (!(e->mask & mask) || !e->skin.proc || !e->skin.accept) return false;
  uint32_t style = static_cast<uint32_t>(plat::GetWindowLong(window, plat::kGwlStyle));
  if (!e->skin.accept(window, style, mask)) return false;
  if (!SetProc(window, kPropWpl, e->skin.proc)) return false;
  if (e->skin.afterSubclass) e->skin.afterSubclass(window);
  return true;
}

// Only direct children are visited. Those already replaced are passed over, so wplDialogProc can
// run this twice; those refused the first time are tried again.
void wplSubclassChildren(plat::Hwnd parent, uint32_t mask) {
  for (plat::Hwnd child = plat::GetWindow(parent, plat::kGwChild); child;
       child = plat::GetWindow(child, plat::kGwHwndNext)) {
    if (!plat::GetProp(child, kPropWpl)) wplSubclassControl(child, mask);
  }
}

plat::LResult wplControlDestroyed(plat::Hwnd window, uint32_t message, plat::WParam wParam,
                                  plat::LParam lParam) {
  // Read before RestoreProc removes the property; CallStored afterwards would find nothing and
  // skip the control's own clean-up.
  auto old = reinterpret_cast<plat::WndProc>(plat::GetProp(window, kPropWpl));
  RestoreProc(window, kPropWpl);
  return old ? plat::CallWindowProc(old, window, message, wParam, lParam)
             : plat::DefWindowProc(window, message, wParam, lParam);
}

namespace wplint {

void SayOnce(const char* caption, const std::string& text) {
  static std::set<std::string> said;
  // insert reports true only for a new pair of caption and text.
  if (said.insert(std::string(caption) + "\n" + text).second)
    wplDebugPrint("%s: %s\n", caption, text.c_str());
}

plat::LResult QuietChange(plat::Hwnd window, uint32_t message, plat::WParam wParam,
                          plat::LParam lParam, bool* waiting) {
  // A control that has not painted yet (a dialog selecting a tab while it initialises) is
  // painted whole in its turn, after its dialog: painting it now would put it under the
  // dialog's own background.
  plat::Rect pending;
  *waiting = plat::GetUpdateRect(window, &pending, false);
  // The plain procedures only invalidate what they change; nothing paints until the
  // validation takes it back. Redraw off would hide the control, and the dialog would
  // paint over it.
  plat::LResult r = wplCallOldProc(window, message, wParam, lParam);
  // The old procedure may have destroyed the window. A null rectangle validates the whole client
  // area.
  if (!*waiting && plat::IsWindow(window)) plat::ValidateRect(window, nullptr);
  return r;
}

}  // namespace wplint

plat::WndProc wplGetOldProc(plat::Hwnd window) {
  return reinterpret_cast<plat::WndProc>(plat::GetProp(window, kPropWpl));
}

plat::LResult wplCallOldProc(plat::Hwnd window, uint32_t message, plat::WParam wParam,
                             plat::LParam lParam) {
  return CallStored(kPropWpl, window, message, wParam, lParam);
}

// ---- Scaling ----

namespace {
bool Scaling() {
  const State& s = S();
  int design = s.options.designDpi ? static_cast<int>(s.options.designDpi) : plat::kScreenDpi;
  return (s.options.flags & kWplScaleToScreen) && design != s.screenDpi;
}
// MulDiv rounds to the nearest whole number. With a design resolution of 96 and a screen of 120,
// 100 becomes 100 * 96 / 120 = 80.
int Scale(int value) {
  const State& s = S();
  int design = s.options.designDpi ? static_cast<int>(s.options.designDpi) : plat::kScreenDpi;
  return plat::MulDiv(value, design, s.screenDpi);
}
void ScaleWindow(plat::Hwnd window, plat::Hwnd parent) {
  plat::Rect r;
  plat::GetWindowRect(window, &r);
  // MoveWindow takes a child's position relative to its parent's client area, so the screen
  // rectangle is shifted there first, keeping its size.
  if (parent) {
    plat::Point p{r.left, r.top};
    plat::ScreenToClient(parent, &p);
    plat::OffsetRect(&r, p.x - r.left, p.y - r.top);
  }
  plat::MoveWindow(window, Scale(r.left), Scale(r.top), Scale(r.Width()), Scale(r.Height()), true);
}
}  // namespace

void wplScaleDialog(plat::Hwnd dialog) {
  if (!Scaling()) return;
  ScaleWindow(dialog, nullptr);
  for (plat::Hwnd child = plat::GetWindow(dialog, plat::kGwChild); child;
       child = plat::GetWindow(child, plat::kGwHwndNext)) {
    ScaleWindow(child, dialog);
  }
}

// The caller's font is left alone. The scaled copy belongs to the window under kPropFixedFont: the
// next call replaces and deletes it, and wplDialogProc deletes the last one on WM_NCDESTROY. If no
// copy can be made, the original comes back.
plat::Hfont wplScaleFont(plat::Hwnd window, plat::Hfont font) {
  if (!font || !Scaling()) return font;
  plat::LogFont lf;
  if (plat::GetObject(plat::HandleCast<plat::Hgdiobj>(font), sizeof lf, &lf) == 0) return font;
  lf.lfHeight = Scale(lf.lfHeight);
  plat::Hfont scaled = plat::CreateFontIndirect(&lf);
  if (!scaled) return font;
  auto previous = static_cast<plat::Hfont>(plat::RemoveProp(window, kPropFixedFont));
  if (previous) plat::DeleteObject(plat::HandleCast<plat::Hgdiobj>(previous));
  plat::SetProp(window, kPropFixedFont, scaled);
  return scaled;
}

// ---- The skinned dialog ----

namespace {
ClassEntry* ClassForItem(uint32_t type) {
  switch (type) {
    case plat::kOdtButton:
      return FindClass("button");
    case plat::kOdtStatic:
      return FindClass("static");
    case plat::kOdtTab:
      return FindClass("SysTabControl32");
    default:
      return nullptr;
  }
}
}  // namespace

plat::LResult wplDialogProc(plat::Hwnd window, uint32_t message, plat::WParam wParam,
                            plat::LParam lParam) {
  switch (message) {
    case plat::kWmInitDialog: {
      // Scaling comes before the replacing, so accept and afterSubclass see the scaled sizes. The
      // first pass also precedes the dialog's own initialisation, which therefore already deals
      // with skinned controls.
      wplScaleDialog(window);
      wplSubclassChildren(window, kWplAllControls);
      plat::LResult result = CallStored(kPropWpl, window, message, wParam, lParam);
      // Controls the dialog made for itself while it initialised.
      wplSubclassChildren(window, kWplAllControls);
      return result;
    }
    case plat::kWmDrawItem: {
      auto* item = reinterpret_cast<plat::DrawItemStruct*>(lParam);
      ClassEntry* e = item ? ClassForItem(item->CtlType) : nullptr;
      if (e && e->skin.drawItem && e->skin.drawItem(window, item)) return 1;
      return CallStored(kPropWpl, window, message, item ? item->CtlID : wParam, lParam);
    }
    case plat::kWmMeasureItem: {
      auto* item = reinterpret_cast<plat::MeasureItemStruct*>(lParam);
      ClassEntry* e = item ? ClassForItem(item->CtlType) : nullptr;
      if (e && e->skin.measureItem && e->skin.measureItem(window, item)) return 1;
      return CallStored(kPropWpl, window, message, item ? item->CtlID : wParam, lParam);
    }
    case plat::kWmSetFont:
      return CallStored(kPropWpl, window, message,
                        reinterpret_cast<plat::WParam>(
                            wplScaleFont(window, reinterpret_cast<plat::Hfont>(wParam))),
                        lParam);
    case plat::kWmCommand:
      if (S().options.buttonCommand) {
        auto control = reinterpret_cast<plat::Hwnd>(lParam);
        S().options.buttonCommand(window, plat::LoWord(wParam), control, plat::HiWord(wParam),
                                  CommandKind(control));
      }
      return CallStored(kPropWpl, window, message, wParam, lParam);
    case plat::kWmMouseMove:
      wplTooltipDialogMouseMove(window);
      return CallStored(kPropWpl, window, message, wParam, lParam);
    case plat::kWmNcDestroy: {
      if (plat::Handle font = plat::RemoveProp(window, kPropFixedFont))
        plat::DeleteObject(static_cast<plat::Hgdiobj>(font));
      plat::Hwnd tip = wplTooltipWindow();
      if (tip && (plat::GetParent(tip) == window || plat::IsChild(window, plat::GetParent(tip))))
        wplHideTooltip();
      auto old = reinterpret_cast<plat::WndProc>(plat::GetProp(window, kPropWpl));
      // Where the window also has a skinned frame, wplFrameProc has already put this procedure
      // back and called it; the layers come off in the reverse order of their installation.
      RestoreProc(window, kPropWpl);
      return old ? plat::CallWindowProc(old, window, message, wParam, lParam)
                 : plat::DefDlgProc(window, message, wParam, lParam);
    }
    default:
      return CallStored(kPropWpl, window, message, wParam, lParam);
  }
}

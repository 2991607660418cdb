// Building dialogs from templates, the modal loop and the dialog-item helpers.
#include "platform/dialog/Dialog.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/base/Metrics.h"
#include "platform/controls/Button.h"
#include "platform/controls/Edit.h"
#include "platform/dialog/DialogImpl.h"
#include "platform/menu/Menu.h"
#include "platform/resources/Resources.h"
#include "platform/window/WindowInternal.h"

namespace plat {

namespace dialog {

namespace {

// The bookkeeping shared by all dialogs. References into an unordered_map survive the insertion of
// other entries, so a DialogState stays where it is while further dialogs open, until Detach
// erases it.
struct Manager {
  std::unordered_map<Hwnd, DialogState> dialogs;
  std::vector<Hwnd> modal;  // the modal loops under way, innermost last
  // While this is null, GetSystemDialogResources falls back on the first resource library.
  Hinstance systemResources = nullptr;
};

// The manager is built on first use, so it does not depend on the order in which static objects
// are initialised.
Manager& M() {
  static Manager manager;
  return manager;
}

}  // namespace

// The pointer is good only until Detach runs for this dialog, so look it up again after anything
// that may destroy the window.
DialogState* Find(Hwnd dialog) {
  auto it = M().dialogs.find(dialog);
  return it == M().dialogs.end() ? nullptr : &it->second;
}

DialogState& Attach(Hwnd dialog) { return M().dialogs[dialog]; }

// The dialog's state owns the template font, which is deleted here. A modal run is told through
// its destroyed flag, since RunModal must stop even when the window goes without EndDialog. A
// window that is not in the map is ignored.
void Detach(Hwnd dialog) {
  auto it = M().dialogs.find(dialog);
  if (it == M().dialogs.end()) return;
  if (it->second.font) DeleteObject(HandleCast<Hgdiobj>(it->second.font));
  if (it->second.run) it->second.run->destroyed = true;
  M().dialogs.erase(it);
}

}  // namespace dialog

using namespace win;

namespace {

// Templates may name the standard classes by these ordinals. An unknown one gives null, which the
// caller must deal with.
const char* PredefinedClass(uint16_t ordinal) {
  switch (ordinal) {
    case 0x80:
      return "Button";
    case 0x81:
      return "Edit";
    case 0x82:
      return "Static";
    case 0x83:
      return "ListBox";
    case 0x84:
      return "ScrollBar";
    case 0x85:
      return "ComboBox";
    default:
      return nullptr;
  }
}

// The control's text as CreateWindowEx takes it: an ordinal names a picture, "#745".
std::string OrdinalText(uint16_t ordinal) {
  // The longest text is "#65535", seven characters with the terminator, so eight are enough.
  char text[8];
  std::snprintf(text, sizeof text, "#%u", static_cast<unsigned>(ordinal));
  return text;
}

std::string ItemText(const NameOrOrdinal& text) {
  return text.isOrdinal ? OrdinalText(text.ordinal) : text.text;
}

// The template's font in pixels: a point is a pixel and a third at the desktop's 96 dpi.
Hfont TemplateFont(const DialogTemplate& t) {
  // Without a font the result is null; SendFont then sends nothing and the controls keep the font
  // they have.
  if (!(t.style & kDsSetFont) || t.pointSize == 0) return nullptr;
  // The minus sign asks for a character height rather than a cell height: 9 points give 9 * 96 /
  // 72 = 12, passed as -12.
  int height = -MulDiv(t.pointSize, 96, 72);
  int weight = t.weight ? t.weight : 400;
  return CreateFont(height, 0, 0, 0, weight, t.italic, 0, 0, t.charset, 0, 0, 0, 0, t.face.c_str());
}

// The window rectangle: the template gives the client area's place and size, in the
// owner's client coordinates unless DS_ABSALIGN; DS_CENTER centres it on the screen; a
// top-level dialog is kept on the screen.
Rect PlaceDialog(const DialogTemplate& t, uint32_t style, bool menu, Hwnd parent) {
  Rect r{t.x, t.y, t.x + t.cx, t.y + t.cy};
  // This grows the client rectangle by the frame, caption and menu, so the left and top edges can
  // move out past the template's position.
  AdjustWindowRectEx(&r, style, menu, t.exStyle);
  // A child dialog stays in its parent's coordinates; the offsets and screen limits below are for
  // top-level windows.
  if (style & kWsChild) return r;
  if (parent && !(style & kDsAbsAlign)) {
    Point origin{0, 0};
    ClientToScreen(parent, &origin);
    OffsetRect(&r, origin.x, origin.y);
  }
  int screenW = GetSystemMetrics(kSmCxScreen), screenH = GetSystemMetrics(kSmCyScreen);
  // Centring cancels the position worked out so far: on a screen 800 wide, a dialog 300 wide at 40
  // moves by 250 - 40 = 210 to 250.
  if (style & kDsCenter) {
    OffsetRect(&r, (screenW - r.Width()) / 2 - r.left, (screenH - r.Height()) / 2 - r.top);
  }
  // Right and bottom are corrected before left and top, so a dialog too big for the screen keeps
  // its top left corner visible. At 100 and 900 wide on an 800 screen it moves to -100, then to 0.
  if (r.right > screenW) OffsetRect(&r, screenW - r.right, 0);
  if (r.bottom > screenH) OffsetRect(&r, 0, screenH - r.bottom);
  if (r.left < 0) OffsetRect(&r, -r.left, 0);
  if (r.top < 0) OffsetRect(&r, 0, -r.top);
  return r;
}

Hmenu TemplateMenu(Hinstance module, const NameOrOrdinal& menu) {
  if (menu.IsEmpty()) return nullptr;
  return LoadMenu(module, menu.isOrdinal ? MakeIntResource(menu.ordinal) : menu.text.c_str());
}

// Creates the controls in template order, each as a child of the dialog, and stops at the first
// failure. Those already made are left to BuildDialog, which destroys the dialog and its children
// with it.
bool CreateControls(Hinstance module, const DialogTemplate& t, Hwnd dialog) {
  for (const DialogItemTemplate& item : t.items) {
    // An unknown ordinal becomes an empty name, because a std::string must not be built from a
    // null pointer.
    std::string className = item.windowClass.isOrdinal
                                ? std::string(PredefinedClass(item.windowClass.ordinal)
                                                  ? PredefinedClass(item.windowClass.ordinal)
                                                  : "")
                                : item.windowClass.text;
    std::string text = ItemText(item.text);
    void* extra = item.extra.empty() ? nullptr : const_cast<uint8_t*>(item.extra.data());
    // The id is cut to 16 bits, the width in which WM_COMMAND carries it; an id of -1 therefore
    // becomes 0xFFFF. The extra pointer leads into the template's own data, so the template must
    // outlive this call.
    Hwnd control = CreateWindowEx(
        item.exStyle | kWsExNoParentNotify, className.c_str(), text.c_str(), item.style | kWsChild,
        item.x, item.y, item.cx, item.cy, dialog,
        HandleFromValue<Hmenu>(static_cast<uintptr_t>(item.id & 0xFFFFu)), module, extra);
    if (!control) {
      DebugPrintf("CreateDialog: control %u of class \"%s\" could not be created\n", item.id,
                  className.c_str());
      return false;
    }
  }
  return true;
}

// The first BS_DEFPUSHBUTTON of the template is the dialog's default button.
void TakeDefaultButton(Hwnd dialog) {
  for (Hwnd c = GetWindow(dialog, kGwChild); c; c = GetWindow(c, kGwHwndNext)) {
    // The control is asked through its dialog code instead of having its style read, so a control
    // of another class can answer as a default button too.
    if (Send(c, kWmGetDlgCode, 0, 0) & kDlgcDefPushButton) {
      SetDialogDefIdOf(dialog, static_cast<uint32_t>(GetDlgCtrlID(c)));
      return;
    }
  }
}

void SendFont(Hwnd dialog, Hfont font) {
  if (!font) return;
  Send(dialog, kWmSetFont, reinterpret_cast<WParam>(font), 0);
  // The handles are collected first because a control may destroy or reorder windows while it
  // handles WM_SETFONT, which would upset a walk along the siblings. For the same reason each
  // handle is tested before its turn.
  std::vector<Hwnd> controls;
  for (Hwnd c = GetWindow(dialog, kGwChild); c; c = GetWindow(c, kGwHwndNext))
    controls.push_back(c);
  for (Hwnd c : controls) {
    if (IsWindow(c)) Send(c, kWmSetFont, reinterpret_cast<WParam>(font), 0);
  }
}

// Builds both kinds of dialog; run is null for a modeless one. The window is created hidden, then
// gets its state, procedure, controls, default button and font, and only then WM_INITDIALOG, so
// the procedure finds everything in place. Program code can run during these steps and destroy the
// dialog, hence the repeated IsWindow tests; null is returned in that case.
Hwnd BuildDialog(Hinstance module, const DialogTemplate* t, Hwnd parent, DlgProc proc,
                 LParam initParam, dialog::ModalRun* run) {
  if (!t) return nullptr;
  EnsureStarted();
  uint32_t style = t->style;
  if (!(style & kWsChild)) style |= kWsPopup;
  // A child dialog has no menu, as that argument of CreateWindowEx is its id.
  Hmenu menu = (style & kWsChild) ? nullptr : TemplateMenu(module, t->menu);
  Rect r = PlaceDialog(*t, style & ~kWsVisible, menu != nullptr, parent);
  const char* cls = MakeIntAtom(kDialogClassAtom);
  // Declared out here because cls may point into it until the window is created.
  std::string className;
  if (!t->windowClass.IsEmpty()) {
    className =
        t->windowClass.isOrdinal ? OrdinalText(t->windowClass.ordinal) : t->windowClass.text;
    cls = className.c_str();
  }
  Hfont font = TemplateFont(*t);
  Hwnd dialog = CreateWindowEx(
      t->exStyle, cls, t->title.c_str(), style & ~kWsVisible, r.left, r.top, r.Width(), r.Height(),
      parent, (style & kWsChild) ? HandleFromValue<Hmenu>(0) : menu, module, nullptr);
  // Until a window exists nothing else owns the font and the menu, so they are released here.
  // After Attach the font belongs to the dialog's state.
  if (!dialog) {
    if (font) DeleteObject(HandleCast<Hgdiobj>(font));
    if (menu) DestroyMenu(menu);
    return nullptr;
  }
  dialog::DialogState& state = dialog::Attach(dialog);
  state.font = font;
  state.run = run;
  SetWindowLongPtr(dialog, kDwlpDlgProc, reinterpret_cast<intptr_t>(proc));
  if (!CreateControls(module, *t, dialog)) {
    DestroyWindow(dialog);
    return nullptr;
  }
  TakeDefaultButton(dialog);
  SendFont(dialog, font);
  if (!IsWindow(dialog)) return nullptr;
  Hwnd first = GetNextDlgTabItem(dialog, nullptr, false);
  // The procedure gets the first tab stop in wParam. A nonzero answer accepts it for the focus;
  // zero means the procedure has dealt with the focus itself.
  LResult focus = Send(dialog, kWmInitDialog, reinterpret_cast<WParam>(first), initParam);
  if (!IsWindow(dialog)) return nullptr;
  // A TRUE answer gives the first tab stop the focus, now or when the dialog shows; an
  // edit that takes it this way has its text selected.
  if (focus && first && IsWindow(first)) {
    SetDialogFocusOf(dialog, first);
    if (Send(first, kWmGetDlgCode, 0, 0) & kDlgcHasSetSel)
      Send(first, kEmSetSel, 0, static_cast<LParam>(-1));
  }
  // A modal dialog that called EndDialog during WM_INITDIALOG is never shown.
  if ((t->style & kWsVisible) && !(run && run->ended)) ShowWindow(dialog, kSwShowNormal);
  if (focus && IsWindow(first) && IsWindowVisible(dialog)) SetFocus(first);
  return IsWindow(dialog) ? dialog : nullptr;
}

bool LoadNamedTemplate(Hinstance module, const char* name, DialogTemplate* out) {
  if (LoadDialogTemplate(module, name, out)) return true;
  if (IsIntResource(name)) {
    DebugPrintf("CreateDialog: no dialog template #%u\n", IntResourceId(name));
  } else {
    DebugPrintf("CreateDialog: no dialog template %s\n", name ? name : "(null)");
  }
  return false;
}

// Safe to call twice: EndDialog calls it early and DialogBoxIndirectParam again after the loop,
// and the flag makes the second call do nothing. An owner that was disabled before the dialog
// opened stays disabled, because the flag is set only when the dialog disabled it.
void GiveOwnerBack(dialog::ModalRun* run) {
  if (run->ownerDisabled && IsWindow(run->owner)) EnableWindow(run->owner, true);
  run->ownerDisabled = false;
}

// Waits for the next message of the modal loop; false when nothing can ever arrive (an
// off-screen run that nobody drives).
bool WaitInDialog(Hwnd dialog, Hwnd owner) {
  if (owner && IsWindow(dialog) && !(StyleOf(dialog) & kDsNoIdleMsg)) {
    Send(owner, kWmEnterIdle, kMsgfDialogBox, reinterpret_cast<LParam>(dialog));
  }
  return WaitForWork(ModalLoop::Dialog, dialog);
}

// Pumps messages until EndDialog sets ended or Detach sets destroyed. Both flags live in run, not
// in the dialog's state, so they can still be read once the window is gone.
void RunModal(Hwnd dialog, dialog::ModalRun* run) {
  std::vector<Hwnd>& stack = dialog::M().modal;
  stack.push_back(dialog);
  bool shown = false;
  while (!run->ended && !run->destroyed) {
    Msg msg;
    // No window filter is given, so the owner and other windows go on getting their messages,
    // paints included, while the dialog is up.
    if (PeekMessage(&msg, nullptr, 0, 0, kPmRemove)) {
      if (msg.message == kWmQuit) {
        // The quit belongs to the program's own loop: leave, and leave it for that loop.
        PostQuitMessage(static_cast<int>(msg.wParam));
        break;
      }
      if (!IsDialogMessage(dialog, &msg)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
      }
      continue;
    }
    // A dialog without WS_VISIBLE shows once its first messages are done.
    if (!shown && IsWindow(dialog) && !IsWindowVisible(dialog)) {
      // Set once, so that a dialog which the program hides later is not shown again by this loop.
      shown = true;
      ShowWindow(dialog, kSwShowNormal);
      continue;
    }
    shown = true;
    if (!WaitInDialog(dialog, run->owner) && !run->ended && IsWindow(dialog)) {
      DebugPrintf("DialogBox: no input can arrive; the dialog is cancelled\n");
      // The cancel command goes to the dialog first, so its procedure can tidy up as for a pressed
      // Cancel button. If it does not end the dialog, EndDialog does so below; otherwise the loop
      // would go round without end.
      Send(dialog, kWmCommand, MakeWParam(kIdCancel, 0),
           reinterpret_cast<LParam>(GetDlgItem(dialog, kIdCancel)));
      if (!run->ended && IsWindow(dialog)) EndDialog(dialog, kIdCancel);
    }
  }
  stack.erase(std::remove(stack.begin(), stack.end(), dialog), stack.end());
}

}  // namespace

// Describes one control in code instead of in a resource. Null strings become empty ones, and the
// child and visible styles are added, so style needs only what is special to the control.
DialogItemTemplate DialogItem(const char* className, const char* text, uint32_t id, uint32_t style,
                              Rect rect) {
  DialogItemTemplate item;
  item.windowClass.text = className ? className : "";
  item.text.text = text ? text : "";
  item.id = id;
  item.style = kWsChild | kWsVisible | style;
  item.x = static_cast<int16_t>(rect.left);
  item.y = static_cast<int16_t>(rect.top);
  item.cx = static_cast<int16_t>(rect.Width());
  item.cy = static_cast<int16_t>(rect.Height());
  return item;
}

Hwnd CreateDialogIndirectParam(Hinstance module, const DialogTemplate* dialogTemplate, Hwnd parent,
                               DlgProc proc, LParam initParam) {
  return BuildDialog(module, dialogTemplate, parent, proc, initParam, nullptr);
}

Hwnd CreateDialogParam(Hinstance module, const char* templateName, Hwnd parent, DlgProc proc,
                       LParam initParam) {
  DialogTemplate t;
  if (!LoadNamedTemplate(module, templateName, &t)) return nullptr;
  return CreateDialogIndirectParam(module, &t, parent, proc, initParam);
}

// The run lives on this function's stack and links three parties: EndDialog stores the result in
// it, Detach marks the window's end, and RunModal watches both. The return value is -1 when the
// dialog could not be created and 0 when the loop ended without EndDialog.
intptr_t DialogBoxIndirectParam(Hinstance module, const DialogTemplate* dialogTemplate, Hwnd parent,
                                DlgProc proc, LParam initParam) {
  dialog::ModalRun run;
  run.owner = TopLevelWindowOf(parent);
  Hwnd dialog = BuildDialog(module, dialogTemplate, parent, proc, initParam, &run);
  if (!dialog) {
    // BuildDialog also returns null when the procedure ended the dialog and destroyed it during
    // WM_INITDIALOG; the result given to EndDialog still counts then.
    if (!run.ended) return -1;
    return run.result;
  }
  // The owner is disabled only now, after WM_INITDIALOG, and not at all if the dialog has already
  // ended.
  if (!run.ended && run.owner && IsWindowEnabled(run.owner)) {
    EnableWindow(run.owner, false);
    run.ownerDisabled = true;
  }
  RunModal(dialog, &run);
  GiveOwnerBack(&run);
  // run goes out of scope on return, so the state must not keep a pointer to it.
  if (dialog::DialogState* state = dialog::Find(dialog)) state->run = nullptr;
  if (IsWindow(dialog)) {
    // Asked before the window goes, because afterwards the dialog can no longer be the active
    // window.
    bool wasActive = GetActiveWindow() == dialog;
    DestroyWindow(dialog);
    if (wasActive && IsWindow(run.owner)) SetActiveWindow(run.owner);
  }
  return run.ended ? run.result : 0;
}

intptr_t DialogBoxParam(Hinstance module, const char* templateName, Hwnd parent, DlgProc proc,
                        LParam initParam) {
  DialogTemplate t;
  if (!LoadNamedTemplate(module, templateName, &t)) return -1;
  return DialogBoxIndirectParam(module, &t, parent, proc, initParam);
}

// Ends a modal dialog without destroying it: the result and the flag are set, the window is
// hidden, and DialogBoxIndirectParam destroys it once RunModal has returned. A modeless dialog has
// no run and is only hidden, so its creator still has to destroy it.
bool EndDialog(Hwnd dialog, intptr_t result) {
  if (!IsWindow(dialog)) return false;
  dialog::DialogState* state = dialog::Find(dialog);
  dialog::ModalRun* run = state ? state->run : nullptr;
  if (!run) {
    ShowWindow(dialog, kSwHide);
    return true;
  }
  run->ended = true;
  run->result = result;
  // The owner takes the activation back before the dialog hides, as the dialog goes.
  GiveOwnerBack(run);
  bool wasActive = GetActiveWindow() == dialog;
  if (wasActive && IsWindow(run->owner)) SetActiveWindow(run->owner);
  if (IsWindow(dialog)) ShowWindow(dialog, kSwHide);
  // An empty message wakes a loop that is waiting for input, so that it comes round to test the
  // ended flag.
  PostMessage(dialog, kWmNull, 0, 0);
  return true;
}

Hwnd GetModalDialog() {
  const std::vector<Hwnd>& stack = dialog::M().modal;
  return stack.empty() ? nullptr : stack.back();
}

// ---- Dialog items ----

uint32_t GetDlgItemInt(Hwnd dialog, int id, bool* translated, bool isSigned) {
  // Set to false first, so each early return below reports failure; the value 0 alone could also
  // be a real entry.
  if (translated) *translated = false;
  char text[64];
  if (!GetDlgItem(dialog, id)) return 0;
  GetDlgItemText(dialog, id, text, sizeof text);
  const char* p = text;
  while (*p == ' ') ++p;
  bool negative = false;
  // A minus sign is accepted only for signed numbers; "-5" read as unsigned stops at the digit
  // test below and fails.
  if (isSigned && *p == '-') {
    negative = true;
    ++p;
  }
  if (*p < '0' || *p > '9') return 0;
  uint64_t value = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    value = value * 10 + static_cast<uint64_t>(*p - '0');
    // Leaving at the first value above 32 bits also keeps the 64-bit sum from ever overflowing,
    // however many digits follow.
    if (value > 0xFFFFFFFFull) return 0;
  }
  while (*p == ' ') ++p;
  // Anything but spaces after the digits makes the whole text invalid: "12 " gives 12, "12a"
  // fails.
  if (*p) return 0;
  // The negative range reaches one further: -2147483648 passes, while 2147483648 is refused.
  if (isSigned && value > (negative ? 0x80000000ull : 0x7FFFFFFFull)) return 0;
  if (translated) *translated = true;
  // A negative number is returned as its 32-bit pattern: -5 becomes 0xFFFFFFFB, which the caller
  // casts back to a signed type.
  return negative ? static_cast<uint32_t>(0u - static_cast<uint32_t>(value))
                  : static_cast<uint32_t>(value);
}

bool SetDlgItemInt(Hwnd dialog, int id, uint32_t value, bool isSigned) {
  char text[16];
  // The same bits print differently: 0xFFFFFFFB is "-5" when signed and "4294967291" when not.
  if (isSigned) {
    std::snprintf(text, sizeof text, "%d", static_cast<int32_t>(value));
  } else {
    std::snprintf(text, sizeof text, "%u", value);
  }
  return SetDlgItemText(dialog, id, text);
}

bool CheckDlgButton(Hwnd dialog, int id, uint32_t check) {
  Hwnd button = GetDlgItem(dialog, id);
  if (!button) return false;
  SendMessage(button, kBmSetCheck, check, 0);
  return true;
}

uint32_t IsDlgButtonChecked(Hwnd dialog, int id) {
  return static_cast<uint32_t>(SendDlgItemMessage(dialog, id, kBmGetCheck, 0, 0));
}

bool CheckRadioButton(Hwnd dialog, int first, int last, int check) {
  if (!IsWindow(dialog)) return false;
  // Both ends are included and ids without a control are skipped. With 10 to 12 and check 11,
  // buttons 10 and 12 are cleared and 11 is set; a check outside the range clears them all.
  for (int id = first; id <= last; ++id) {
    if (Hwnd button = GetDlgItem(dialog, id)) {
      SendMessage(button, kBmSetCheck, id == check ? kBstChecked : kBstUnchecked, 0);
    }
  }
  return true;
}

// ---- The system dialogs' store ----

void SetSystemDialogResources(Hinstance module) { dialog::M().systemResources = module; }

Hinstance GetSystemDialogResources() {
  if (dialog::M().systemResources) return dialog::M().systemResources;
  return FirstResourceLibrary();
}

}  // namespace plat

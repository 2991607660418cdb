/*
 * Runs resource-template dialogs as objects, modal through DoModal or modeless through Create.
 * Both pass the object as the creation parameter; InitialiseWindow stores it in the window's user
 * data, and from then on Procedure finds it there and Dispatch turns messages into virtual calls.
 * The default OnInitDialog fits the window to its picture, scales the controls to match and then
 * centres it, in that order. The host's bracket is opened before a window is made and must be
 * closed once: DoModal closes its own, while a modeless one is closed under the guard of
 * modelessBracket.
 */
#include "ui/Dialog.h"

#include <cstring>
#include <vector>

#include "platform/base/Metrics.h"
#include "platform/controls/Trackbar.h"
#include "platform/dialog/Dialog.h"
#include "platform/gdi/Gdi.h"
#include "platform/kernel/System.h"
#include "platform/window/Window.h"
#include "ui/DialogHost.h"
#include "ui/DialogSkin.h"

namespace {

// Show, repaint at once, with the frame and every child.
constexpr uint32_t kRedrawAll =
    plat::kRdwInvalidate | plat::kRdwAllChildren | plat::kRdwUpdateNow | plat::kRdwFrame;

// The object rides in the window's user-data word, which is pointer-sized.
Dialog* ObjectOf(plat::Hwnd window) {
  return reinterpret_cast<Dialog*>(plat::GetWindowLongPtr(window, plat::kGwlpUserData));
}

plat::Point PointOf(plat::LParam lParam) {
  return plat::Point{plat::GetXLParam(lParam), plat::GetYLParam(lParam)};
}

// How a control of each class follows the scaling: its position always, its size for these.
bool ClassKeepsSize(const char* name) {
  struct Rule {
    const char* prefix;
    size_t length;
    bool keeps;
  };
  static const Rule kRules[] = {
      {"Static", 6, true},
      {"Button", 6, false},
      {"Edit", 6, false},
      {"ListBox", 6, false},
      {"ComboBox", 8, false},
      {"msctls_trackbar32", 17, true},
      {"msctls_updown32", 15, false},
  };
  for (const Rule& r : kRules) {
    if (std::strncmp(name, r.prefix, r.length) == 0) return r.keeps;
  }
  return true;
}

}  // namespace

Dialog::Dialog(const char* templateName, uint32_t paletteId)
    : templateName(templateName), paletteId(paletteId) {
  // A negative height asks for characters 11 pixels high. The object owns the font and ScaleChild
  // lends it to the controls, so it must outlive them.
  font = plat::CreateFont(-11, 0, 0, 0, 400, 0, 0, 0, plat::kDefaultCharset, 0, 0, 0, 0x20,
                          "Sans Serif");
}

// The derived part is already gone here, so messages sent while the window is destroyed reach the
// base versions of the virtual operations. The font goes last because the controls may use it
// until then.
Dialog::~Dialog() {
  // A window that outlives its object would hand its messages to freed memory: it goes
  // now, and its last message ends its bracket.
  if (window && plat::IsWindow(window)) plat::DestroyWindow(window);
  EndModelessBracket();
  if (font) plat::DeleteObject(plat::HandleCast<plat::Hgdiobj>(font));
}

// ---- Default operations ----

plat::LResult Dialog::OnInitDialog(plat::Hwnd handle) {
  // The handle comes first, since fitting and centring read it. This runs inside CreateDialogParam
  // or DialogBoxParam, before either returns, so Create has not stored it yet. An override that
  // skips this version must store the handle itself.
  window = handle;
  dragTarget = handle;
  FitToBackgroundOrSay();
  CenterOnParent();
  return 1;
}

plat::LResult Dialog::OnCommand(int, int id, plat::Hwnd) {
  // Zero means that no help button is set, so a command with id 0 does not match it by accident.
  if (helpButtonId == 0 || id != helpButtonId) return 0;
  // The system answers with the question-mark cursor; the next click on a control then arrives as
  // WM_HELP and goes to OnHelp.
  plat::PostMessage(window, plat::kWmSysCommand, plat::kScContextHelp, 0);
  return 1;
}

plat::LResult Dialog::OnHScroll(int, int, plat::Hwnd) { return 0; }
plat::LResult Dialog::OnSetCursor(plat::Hwnd, plat::WParam, plat::LParam) { return 0; }
plat::LResult Dialog::OnCtlColorStatic(plat::Hwnd, plat::WParam, plat::LParam) { return 0; }
plat::LResult Dialog::OnCtlColorEdit(plat::WParam, plat::LParam) { return 0; }
plat::LResult Dialog::OnEraseBkgnd(plat::Hwnd, plat::WParam, plat::LParam) { return 1; }
plat::LResult Dialog::OnPageShown(plat::Hwnd) { return 0; }
plat::LResult Dialog::OnPaint(plat::Hwnd, plat::WParam, plat::LParam) { return 0; }

plat::LResult Dialog::OnHelp(const plat::HelpInfo* info) {
  plat::Hwnd item = info ? plat::HandleCast<plat::Hwnd>(info->hItemHandle) : nullptr;
  GetDialogHost().ShowContextHelp(item, helpKey);
  return 1;
}

plat::LResult Dialog::OnContextMenu(plat::Hwnd clicked, int, int) {
  GetDialogHost().ShowContextHelp(clicked, helpKey);
  return 1;
}

plat::LResult Dialog::OnNotify(plat::WParam, plat::NmHdr*) { return 0; }
plat::LResult Dialog::OnDrawItem(plat::WParam, plat::DrawItemStruct*) { return 1; }
plat::LResult Dialog::OnMeasureItem(plat::WParam, plat::MeasureItemStruct*) { return 1; }
plat::LResult Dialog::OnDestroy() { return 1; }
void Dialog::OnUser99(plat::WParam, int) {}
void Dialog::OnUser100(plat::WParam) {}
plat::LResult Dialog::OnNcLButtonDown(plat::WParam, plat::LParam) { return 0; }
plat::LResult Dialog::OnDeviceChange(plat::WParam, plat::LParam) { return 0; }

// ---- Opening and closing ----

void Dialog::LoadPalette() {
  if (paletteId != 0) GetDialogSkin().LoadPalette(GetDialogHost().GetResourceLibrary(), paletteId);
}

// An object opens one window at a time: when it already has one, this prepares the host and the
// palette again, opens no second window and returns true.
bool Dialog::Create(plat::Hwnd parent) {
  DialogHost& host = GetDialogHost();
  host.PrepareForDialog();
  LoadPalette();
  if (!window) {
    host.BeginModal(true);
    // Set before the window is made, because a dialog may destroy itself during its
    // initialisation, and WindowGone then needs the flag to close the bracket.
    modelessBracket = true;
    plat::Hwnd made = plat::CreateDialogParam(host.GetResourceLibrary(), templateName, parent,
                                              ModelessProc, reinterpret_cast<plat::LParam>(this));
    if (made && plat::IsWindow(made)) {
      window = made;
    } else {
      // No window will ever end this bracket: end it here, or the clock stays held.
      EndModelessBracket();
      window = nullptr;
    }
  }
  return window != nullptr;
}

// Returns only after the dialog has ended, since DialogBoxParam runs its own message loop. The
// bracket is closed here and not in WindowGone, so modelessBracket is not used.
intptr_t Dialog::DoModal(plat::Hwnd parent) {
  DialogHost& host = GetDialogHost();
  host.PrepareForDialog();
  LoadPalette();
  host.BeginModal(true);
  intptr_t result = plat::DialogBoxParam(host.GetResourceLibrary(), templateName, parent, ModalProc,
                                         reinterpret_cast<plat::LParam>(this));
  host.BeginModal(false);
  window = nullptr;
  return result;
}

void Dialog::EndModelessBracket() {
  // Destroy, WindowGone, the destructor and a failed Create can all come here for one window; the
  // flag lets only the first of them end the bracket.
  if (!modelessBracket) return;
  modelessBracket = false;
  GetDialogHost().BeginModal(false);
}

void Dialog::Destroy() {
  if (!window) return;
  // WindowGone clears the member while DestroyWindow is still running, so the handle is copied for
  // the calls after it.
  plat::Hwnd going = window;
  // The window's last message ends the bracket and leaves the list; a handle that is
  // already dead gets the same here.
  if (plat::IsWindow(going)) plat::DestroyWindow(going);
  GetDialogHost().RemoveModelessDialog(going);
  EndModelessBracket();
  window = nullptr;
}

void Dialog::EndDialog(intptr_t result) {
  if (window) plat::EndDialog(window, result);
}

plat::Hwnd Dialog::GetParentWindow() const { return window ? plat::GetParent(window) : nullptr; }

void Dialog::InvalidateControl(int id) {
  plat::Hwnd control = window ? plat::GetDlgItem(window, id) : nullptr;
  if (!control) return;
  plat::Rect r;
  plat::GetWindowRect(control, &r);
  // The rectangle is converted from screen to client coordinates as two points, its top-left and
  // bottom-right corners.
  plat::MapWindowPoints(nullptr, window, reinterpret_cast<plat::Point*>(&r), 2);
  plat::InvalidateRect(window, &r, false);
}

void InvalidateDlgItem(plat::Hwnd dialog, int id) {
  plat::Hwnd control = plat::GetDlgItem(dialog, id);
  if (!control) return;
  plat::Rect r;
  plat::GetWindowRect(control, &r);
  plat::MapWindowPoints(nullptr, dialog, reinterpret_cast<plat::Point*>(&r), 2);
  plat::InvalidateRect(dialog, &r, true);
}

void Dialog::InitTrackbar(plat::Hwnd trackbar, int position, int minimum, int maximum,
                          int tickFrequency) {
  // Both limits share one value, the minimum in the low 16 bits and the maximum in the high 16: 0
  // and 100 give 0x640000. The range goes before the position, which the control would otherwise
  // clamp to its old range.
  plat::SendMessage(trackbar, plat::kTbmSetRange, 1,
                    static_cast<plat::LParam>((minimum & 0xFFFF) | ((maximum & 0xFFFF) << 16)));
  plat::SendMessage(trackbar, plat::kTbmSetPos, 1, position);
  plat::SendMessage(trackbar, plat::kTbmSetTicFreq, static_cast<plat::WParam>(tickFrequency), 0);
}

// ---- Fitting and placement ----

void Dialog::ReadWindowRect() { plat::GetWindowRect(window, &windowRect); }

void Dialog::FitToBackgroundOrSay() {
  if (!FitToBackground(kIdcBackground))
    plat::OutputDebugString("MISSING: Dialog Has No IDC_STATIC_BKGND\n");
}

// The window takes the picture's size plus its own frame, and the scales are the old size as a
// rounded percentage of the new. A window 306 wide with a client area of 300 and a picture of 400
// gives 400 + 306 - 300 = 406 and a scale of (306 * 1000 / 406 + 5) / 10 = 75. When it returns
// false, nothing has been moved.
bool Dialog::FitToBackground(int backgroundId) {
  plat::Hwnd background = plat::GetDlgItem(window, backgroundId);
  if (!background) return false;
  plat::SetWindowLong(background, plat::kGwlStyle,
                      plat::GetWindowLong(background, plat::kGwlStyle) |
                          static_cast<int32_t>(plat::kWsClipSiblings));
  plat::Rect bg;
  if (!plat::GetWindowRect(background, &bg)) return false;
  plat::GetWindowRect(window, &windowRect);
  plat::GetClientRect(window, &clientRect);
  plat::Point origin{0, 0};
  plat::ClientToScreen(window, &origin);
  clientOrigin = origin;
  int width = windowRect.Width(), height = windowRect.Height();
  windowSize = plat::Rect{0, 0, width, height};
  int newWidth = bg.Width() + width - clientRect.Width();
  int newHeight = bg.Height() + height - clientRect.Height();
  if (newWidth == 0 || newHeight == 0) return false;
  backgroundRect = plat::Rect{0, 0, newWidth, newHeight};
  horizontalScale = (width * 1000 / newWidth + 5) / 10;
  verticalScale = (height * 1000 / newHeight + 5) / 10;
  constexpr uint32_t kResize = plat::kSwpNoZOrder | plat::kSwpNoRedraw;
  if (horizontalScale != 100 || verticalScale != 100) {
    // ScaleControl divides by the scales, so a window under half a percent of the new size, which
    // rounds to 0, is refused.
    if (horizontalScale < 1 || verticalScale < 1) return false;
    std::vector<plat::Hwnd> children;
    for (plat::Hwnd c = plat::GetWindow(window, plat::kGwChild); c;
         c = plat::GetWindow(c, plat::kGwHwndNext))
      children.push_back(c);
    for (plat::Hwnd c : children) ScaleChild(c);
  }
  plat::SetWindowPos(window, nullptr, windowRect.left, windowRect.top, newWidth, newHeight,
                     kResize);
  return true;
}

// Each child gets the font, but list views and the picture are neither moved nor resized. The help
// and close buttons, and the tab range of a tabbed dialog, keep their size even where
// ClassKeepsSize would let them stretch.
void Dialog::ScaleChild(plat::Hwnd child) {
  int id = plat::GetDlgCtrlID(child);
  char name[257] = {};
  plat::GetClassName(child, name, sizeof name);
  plat::SendMessage(child, plat::kWmSetFont, reinterpret_cast<plat::WParam>(font), 0);
  if (std::strcmp(name, "SysListView32") == 0 || id == kIdcBackground) return;
  if (id == kIdcHelpButton || id == kIdcCloseButton ||
      (tabbed && id >= kIdcFirstTab && id <= kIdcLastTab)) {
    ScaleControl(id, true);
    return;
  }
  ScaleControl(id, ClassKeepsSize(name));
}

// Dividing by the percentage maps old to new: at a scale of 75, an offset of 60 becomes 60 * 100 /
// 75 = 80. The current position is read each time, so a second call for the same control would
// scale it again.
bool Dialog::ScaleControl(int id, bool keepSize) {
  if (horizontalScale == 100 && verticalScale == 100) return true;
  if (horizontalScale <= 0 || verticalScale <= 0) return false;
  plat::Hwnd control = plat::GetDlgItem(window, id);
  if (!control) return false;
  plat::Rect r;
  plat::GetWindowRect(control, &r);
  // From the client area's own origin, so a caption does not push the control down.
  int x = (r.left - clientOrigin.x) * 100 / horizontalScale;
  int y = (r.top - clientOrigin.y) * 100 / verticalScale;
  int width = keepSize ? r.Width() : r.Width() * 100 / horizontalScale;
  int height = keepSize ? r.Height() : r.Height() * 100 / verticalScale;
  return plat::SetWindowPos(control, nullptr, x, y, width, height,
                            plat::kSwpNoZOrder | plat::kSwpShowWindow);
}

// Centres over the parent's client area, or over the screen when there is no parent. With a client
// area 800 wide starting at x 104, a 4-pixel border and a dialog 300 wide, x is 104 + 250 + 4 =
// 358.
void Dialog::CenterOnParent() {
  // By default the window is hidden while it is placed, and InitialiseWindow shows it afterwards.
  uint32_t flags = (placementHides ? plat::kSwpHideWindow : plat::kSwpNoRedraw) | plat::kSwpNoSize |
                   plat::kSwpNoZOrder;
  plat::Hwnd parent = plat::GetParent(window);
  int screenW = plat::GetSystemMetrics(plat::kSmCxScreen);
  int screenH = plat::GetSystemMetrics(plat::kSmCyScreen);
  plat::Rect parentWindow{0, 0, screenW, screenH};
  plat::Rect parentClient = parentWindow;
  plat::Point origin{0, 0};
  if (parent) {
    plat::GetWindowRect(parent, &parentWindow);
    plat::GetClientRect(parent, &parentClient);
    plat::ClientToScreen(parent, &origin);
  }
  plat::GetWindowRect(window, &windowRect);
  int width = windowRect.Width(), height = windowRect.Height();
  int roomX = parentClient.Width() - width;
  int roomY = parentClient.Height() - height;
  // Only spare room is halved. A dialog larger than the parent shifts left or up by the whole
  // difference: 500 over 400 gives -100, not -50.
  if (roomX > 0) roomX /= 2;
  if (roomY > 0) roomY /= 2;
  // The thickness of the parent's bottom frame, used for both directions; with no parent it comes
  // to zero.
  int border = parentWindow.bottom - (origin.y + parentClient.Height());
  int x = origin.x + roomX + border;
  int y = origin.y + roomY + border;
  // If an edge would leave the primary screen, the dialog is centred on that screen instead, even
  // when its parent is on another monitor.
  if (x < 0 || x + width > screenW || y < 0 || y + height > screenH) {
    x = (screenW - width) / 2;
    y = (screenH - height) / 2;
  }
  plat::SetWindowPos(window, nullptr, x, y, 0, 0, flags);
  plat::GetWindowRect(window, &windowRect);
}

// ---- Dragging ----

void Dialog::BeginDrag(plat::Point client) {
  // Screen coordinates are kept because the client origin moves along with the window during the
  // drag.
  plat::ClientToScreen(window, &client);
  dragStart = client;
  plat::Rect r;
  plat::GetWindowRect(dragTarget ? dragTarget : window, &r);
  dragOrigin = plat::Point{r.left, r.top};
  plat::SetCapture(window);
  dragging = true;
}

void Dialog::MoveDrag(plat::Point client, bool end) {
  if (!dragging || plat::GetCapture() != window) return;
  plat::ClientToScreen(window, &client);
  if (end) {
    dragging = false;
    plat::ReleaseCapture();
  }
  // The offset is taken from the start of the drag, not from the last move: start (500, 400), now
  // (530, 390) and origin (300, 200) give (330, 190).
  plat::SetWindowPos(dragTarget ? dragTarget : window, nullptr,
                     dragOrigin.x + client.x - dragStart.x, dragOrigin.y + client.y - dragStart.y,
                     0, 0, plat::kSwpNoSize | plat::kSwpNoZOrder);
}

// ---- The procedures ----

namespace {

// The picture is the first control, above the others in the stacking order. A skin makes
// statics see-through, and a see-through window waits for the windows beneath it: the
// picture would then paint last, over every control. It paints first and stays opaque,
// whatever the dialog's own initialisation did with it.
void KeepBackgroundOpaque(plat::Hwnd window) {
  plat::Hwnd background = plat::GetDlgItem(window, kIdcBackground);
  if (!background) return;
  plat::SetWindowLong(background, plat::kGwlExStyle,
                      plat::GetWindowLong(background, plat::kGwlExStyle) &
                          ~static_cast<int32_t>(plat::kWsExTransparent));
}

}  // namespace

intptr_t Dialog::InitialiseWindow(plat::Hwnd window, plat::LParam object, bool modal) {
  char caption[257] = {};
  plat::GetWindowText(window, caption, 256);
  if (!caption[0]) {
    if (plat::Hwnd parent = plat::GetParent(window)) {
      plat::GetWindowText(parent, caption, 256);
      plat::SetWindowText(window, caption);
    }
  }
  // Only modeless dialogs need the program's loop to hand them their keys.
  if (!modal) GetDialogHost().AddModelessDialog(window);
  // Must precede OnInitDialog: messages that its calls send to the window are dispatched only once
  // the object is stored.
  plat::SetWindowLongPtr(window, plat::kGwlpUserData, object);
  Dialog* dialog = reinterpret_cast<Dialog*>(object);
  intptr_t result = dialog ? dialog->OnInitDialog(window) : 0;
  // The dialog may have destroyed its window during initialisation, and then there is nothing to
  // show.
  if (!plat::IsWindow(window)) return result;
  KeepBackgroundOpaque(window);
  plat::ShowWindow(window, plat::kSwShowNormal);
  plat::RedrawWindow(window, nullptr, nullptr, kRedrawAll);
  return result;
}

void Dialog::WindowGone(plat::Hwnd going, bool modal) {
  GetDialogHost().RemoveModelessDialog(going);
  plat::SetWindowLongPtr(going, plat::kGwlpUserData, 0);
  // The object may already refer to another window, whose handle, drag and bracket must be left
  // alone.
  if (window != going) return;
  window = nullptr;
  dragging = false;
  if (!modal) EndModelessBracket();
}

intptr_t Dialog::Dispatch(Dialog* d, bool modal, plat::Hwnd window, uint32_t message,
                          plat::WParam wParam, plat::LParam lParam) {
  using plat::HiWord;
  using plat::LoWord;
  switch (message) {
    case plat::kWmCommand:
      return d->OnCommand(static_cast<int>(HiWord(wParam)), static_cast<int>(LoWord(wParam)),
                          reinterpret_cast<plat::Hwnd>(lParam));
    case plat::kWmHScroll:
      return d->OnHScroll(static_cast<int>(LoWord(wParam)), static_cast<int>(HiWord(wParam)),
                          reinterpret_cast<plat::Hwnd>(lParam));
    case plat::kWmSetCursor:
      return d->OnSetCursor(window, wParam, lParam);
    case plat::kWmCtlColorStatic:
      return d->OnCtlColorStatic(window, wParam, lParam);
    case plat::kWmCtlColorEdit:
      return d->OnCtlColorEdit(wParam, lParam);
    case plat::kWmEraseBkgnd:
      return d->OnEraseBkgnd(window, wParam, lParam);
    case plat::kWmPaint:
      return d->OnPaint(window, wParam, lParam);
    case plat::kWmHelp:
      return d->OnHelp(reinterpret_cast<const plat::HelpInfo*>(lParam));
    case plat::kWmContextMenu:
      return d->OnContextMenu(reinterpret_cast<plat::Hwnd>(wParam), plat::GetXLParam(lParam),
                              plat::GetYLParam(lParam));
    case plat::kWmNotify:
      return d->OnNotify(wParam, reinterpret_cast<plat::NmHdr*>(lParam));
    case plat::kWmDrawItem:
      return d->OnDrawItem(wParam, reinterpret_cast<plat::DrawItemStruct*>(lParam));
    case plat::kWmMeasureItem:
      return d->OnMeasureItem(wParam, reinterpret_cast<plat::MeasureItemStruct*>(lParam));
    case plat::kWmDestroy:
      return d->OnDestroy();
    case plat::kWmNcDestroy:
      d->WindowGone(window, modal);
      return 0;
    case kMsgPageActivated:
      if (!modal) d->OnUser99(wParam, static_cast<int>(LoWord(static_cast<uintptr_t>(lParam))));
      return 0;
    case kMsgShowPageByIndex:
      d->OnUser100(wParam);
      return 0;
    case plat::kWmNcLButtonDown: {
      // Clicks with these hit codes drag the dialog as a click on its client area does. Non-client
      // messages carry screen coordinates, while BeginDrag expects client ones.
      if (wParam == plat::kHtMenu || wParam == plat::kHtBorder) {
        plat::Point p = PointOf(lParam);
        plat::ScreenToClient(window, &p);
        d->BeginDrag(p);
        return 0;
      }
      return modal ? d->OnNcLButtonDown(wParam, lParam) : 0;
    }
    case kMsgVideoMode:
      return modal ? d->OnNcLButtonDown(wParam, lParam) : 0;
    case plat::kWmDeviceChange:
      return modal ? d->OnDeviceChange(wParam, lParam) : 0;
    case plat::kWmActivateApp:
      if (!modal) return 0;
      if (wParam) {
        plat::ShowWindow(window, plat::kSwShow);
        plat::RedrawWindow(window, nullptr, nullptr, kRedrawAll);
      }
      return 1;
    case plat::kWmLButtonDown:
      d->BeginDrag(PointOf(lParam));
      return 0;
    case plat::kWmMouseMove:
      d->MoveDrag(PointOf(lParam), false);
      return 0;
    case plat::kWmLButtonUp:
      d->MoveDrag(PointOf(lParam), true);
      return 0;
    default:
      return 0;
  }
}

namespace {

intptr_t Procedure(plat::Hwnd window, uint32_t message, plat::WParam wParam, plat::LParam lParam,
                   bool modal,
                   intptr_t (*dispatch)(Dialog*, bool, plat::Hwnd, uint32_t, plat::WParam,
                                        plat::LParam)) {
  // Answered before the object is looked up, so it works for a window that has none; the answer 1
  // is written through lParam.
  if (message == kMsgSkinMayFocus) {
    if (lParam) *reinterpret_cast<uint32_t*>(lParam) = 1;
    return 0;
  }
  Dialog* dialog = ObjectOf(window);
  // Messages that come before WM_INITDIALOG or after WM_NCDESTROY find no object; zero leaves them
  // to the system.
  if (!dialog) return 0;
  return dispatch(dialog, modal, window, message, wParam, lParam);
}

}  // namespace

intptr_t Dialog::ModelessProc(plat::Hwnd window, uint32_t message, plat::WParam wParam,
                              plat::LParam lParam) {
  // This message cannot go through Procedure: the object is still only in lParam, not in the
  // window's user data.
  if (message == plat::kWmInitDialog) return InitialiseWindow(window, lParam, false);
  return Procedure(window, message, wParam, lParam, false, Dispatch);
}

intptr_t Dialog::ModalProc(plat::Hwnd window, uint32_t message, plat::WParam wParam,
                           plat::LParam lParam) {
  if (message == plat::kWmInitDialog) return InitialiseWindow(window, lParam, true);
  return Procedure(window, message, wParam, lParam, true, Dispatch);
}

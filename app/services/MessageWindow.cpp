// A plain modal window that asks the program's questions until the UI framework's message
// box exists: the text, and one to three buttons drawn in the platform's raised look and
// hit-tested here, their words from the language pack. Enter presses the first button,
// Escape the cancelling one, a button's underlined letter that button; closing the window
// counts as Escape. The title bar carries the program's icon.
#include <algorithm>
#include <string>
#include <vector>

#include "app/Application.h"
#include "app/services/UiServices.h"
#include "platform/gdi/Gdi.h"
#include "platform/input/Input.h"
#include "platform/window/Icons.h"
#include "platform/base/Metrics.h"
#include "platform/window/Messages.h"
#include "platform/window/Window.h"
#include "resources/common/ids.h"

namespace svc {

namespace {

constexpr const char* kClassName = "KestroMessageWindow";
constexpr int kButtonWidth = 88;
constexpr int kButtonHeight = 26;
constexpr int kMargin = 16;

// The text keeps its "&", which both DrawText and MnemonicOf read. The rectangle is in client
// coordinates and stays empty until AskWithMessageWindow has sized the window.
struct Button {
  int id;  // kIdYes, kIdNo or kIdCancel as the message box numbers its buttons
  std::string text;
  plat::Rect rect;
};

Button MakeButton(int id, uint32_t textId) { return Button{id, PackText(textId), {}}; }

// The state shared by AskWithMessageWindow, which owns it on its stack, and the window procedure,
// which reaches it through the window's user data. done ends the message loop; pressed is an index
// into buttons, or -1 for none.
struct Box {
  std::string text;
  std::vector<Button> buttons;
  int escapeButton = plat::kIdCancel;
  int result = 0;
  bool done = false;
  int pressed = -1;
};

// The first button returned is the one Enter presses, and the list is never empty. OK and Retry
// also carry kIdYes; MapMessageBoxResult gets the style along with the button to work out the
// caller's answer.
std::vector<Button> ButtonsFor(uint32_t style, int* escape) {
  using plat::kIdCancel;
  using plat::kIdNo;
  using plat::kIdYes;
  switch (style & kMessageBoxButtonBits) {
    case plat::kMbOkCancel:
      *escape = kIdCancel;
      return {MakeButton(kIdYes, IDS_BUTTON_OK), MakeButton(kIdCancel, IDS_BUTTON_CANCEL)};
    case plat::kMbYesNoCancel:
      *escape = kIdCancel;
      return {MakeButton(kIdYes, IDS_BUTTON_YES), MakeButton(kIdNo, IDS_BUTTON_NO),
              MakeButton(kIdCancel, IDS_BUTTON_CANCEL)};
    case plat::kMbYesNo:
      *escape = kIdNo;
      return {MakeButton(kIdYes, IDS_BUTTON_YES), MakeButton(kIdNo, IDS_BUTTON_NO)};
    case plat::kMbRetryCancel:
      *escape = kIdCancel;
      return {MakeButton(kIdYes, IDS_BUTTON_RETRY), MakeButton(kIdCancel, IDS_BUTTON_CANCEL)};
    // Any other style gets a lone OK, so Escape gives the same answer as pressing it.
    default:
      *escape = kIdYes;
      return {MakeButton(kIdYes, IDS_BUTTON_OK)};
  }
}

// The letter after a single "&", upper-cased; 0 without one.
int MnemonicOf(const std::string& text) {
  // Stopping one short keeps text[i + 1] in range, so a trailing "&" is no mnemonic and an empty
  // text gives 0.
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '&') continue;
    // A doubled "&" is a literal one and both characters are skipped: "A&&B &Cancel" gives C, not
    // B.
    if (text[i + 1] == '&') {
      ++i;
      continue;
    }
    unsigned char c = static_cast<unsigned char>(text[i + 1]);
    return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c;
  }
  return 0;
}

// Null until the pointer is stored after creation and again once it is cleared before destruction,
// so handlers must check it.
Box* BoxOf(plat::Hwnd window) {
  return reinterpret_cast<Box*>(plat::GetWindowLongPtr(window, plat::kGwlpUserData));
}

// The first answer wins; later ones are ignored. The window is just hidden here, as
// AskWithMessageWindow destroys it after its loop ends.
void Finish(plat::Hwnd window, int button) {
  Box* box = BoxOf(window);
  if (!box || box->done) return;
  box->result = button;
  box->done = true;
  plat::ShowWindow(window, plat::kSwHide);
}

void Paint(plat::Hwnd window, Box* box) {
  plat::PaintStruct paint;
  // BeginPaint and EndPaint run even without a box, since an unvalidated window would be sent
  // paint messages again and again.
  plat::Hdc dc = plat::BeginPaint(window, &paint);
  if (dc && box) {
    plat::Rect client;
    plat::GetClientRect(window, &client);
    plat::FillRect(dc, &client, plat::GetSysColorBrush(plat::kColorBtnFace));
    plat::Hgdiobj oldFont = plat::SelectObject(dc, plat::GetStockObject(plat::kDefaultGuiFont));
    plat::SetBkMode(dc, plat::kTransparent);
    plat::SetTextColor(dc, plat::GetSysColor(plat::kColorBtnText));
    // This leaves exactly the measured text height: the client height less the button row and
    // three margins.
    plat::Rect text{kMargin, kMargin, client.right - kMargin,
                    client.bottom - kButtonHeight - 2 * kMargin};
    // No prefix handling here, so an "&" in the message shows as it is, while in the button labels
    // below it underlines a letter.
    plat::DrawText(dc, box->text.c_str(), -1, &text, plat::kDtWordBreak | plat::kDtNoPrefix);
    for (size_t i = 0; i < box->buttons.size(); ++i) {
      const Button& b = box->buttons[i];
      bool pressed = static_cast<int>(i) == box->pressed;
      plat::Rect r = b.rect;
      // The first button is the default one: a dark ring around its raised face.
      if (i == 0) {
        plat::FrameRect(dc, &r,
                        plat::HandleCast<plat::Hbrush>(plat::GetStockObject(plat::kBlackBrush)));
        plat::InflateRect(&r, -1, -1);
      }
      plat::FillRect(dc, &r, plat::GetSysColorBrush(plat::kColorBtnFace));
      plat::Rect edge = r;
      plat::DrawEdge(dc, &edge, pressed ? plat::kEdgeSunken : plat::kEdgeRaised, plat::kBfRect);
      plat::Rect label = r;
      if (pressed) plat::OffsetRect(&label, 1, 1);
      plat::DrawText(dc, b.text.c_str(), -1, &label,
                     plat::kDtCenter | plat::kDtVCenter | plat::kDtSingleLine);
      if (i == 0) {
        plat::Rect focus = r;
        plat::InflateRect(&focus, -4, -4);
        plat::DrawFocusRect(dc, &focus);
      }
    }
    // The old font goes back before EndPaint gives up the device context.
    plat::SelectObject(dc, oldFont);
  }
  plat::EndPaint(window, &paint);
}

// The program's icon from the pack, loaded once per pack.
plat::Hicon ProgramIcon() {
  static plat::Hinstance loadedFrom = nullptr;
  static plat::Hicon icon = nullptr;
  // A changed resource library forces a reload, and a failed load is tried again at the next call
  // because icon is still null.
  if (!icon || loadedFrom != gApplication.resourceLibrary) {
    loadedFrom = gApplication.resourceLibrary;
    icon = loadedFrom ? plat::LoadIcon(loadedFrom, "kestro") : nullptr;
  }
  return icon;
}

// The right and bottom edges are outside: a button from x 16 to 104 is hit at 103 but not at 104.
int ButtonAt(Box* box, int x, int y) {
  for (size_t i = 0; i < box->buttons.size(); ++i) {
    const plat::Rect& r = box->buttons[i].rect;
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return static_cast<int>(i);
  }
  return -1;
}

plat::LResult MessageWindowProc(plat::Hwnd window, uint32_t message, plat::WParam wParam,
                                plat::LParam lParam) {
  Box* box = BoxOf(window);
  switch (message) {
    case plat::kWmPaint:
      Paint(window, box);
      return 0;
    case plat::kWmLButtonDown:
      if (box) {
        box->pressed = ButtonAt(box, plat::GetXLParam(lParam), plat::GetYLParam(lParam));
        // With the capture held, the release arrives here even outside the window, so the button
        // cannot stay sunken.
        plat::SetCapture(window);
        plat::InvalidateRect(window, nullptr, false);
      }
      return 0;
    case plat::kWmLButtonUp:
      if (box) {
        int at = ButtonAt(box, plat::GetXLParam(lParam), plat::GetYLParam(lParam));
        int pressed = box->pressed;
        box->pressed = -1;
        plat::ReleaseCapture();
        plat::InvalidateRect(window, nullptr, false);
        // A click counts only when pressed and released on the same button; dragging off it
        // cancels.
        if (at >= 0 && at == pressed) Finish(window, box->buttons[static_cast<size_t>(at)].id);
      }
      return 0;
    case plat::kWmKeyDown:
      if (box && wParam == plat::kVkReturn) Finish(window, box->buttons.front().id);
      if (box && wParam == plat::kVkEscape) Finish(window, box->escapeButton);
      return 0;
    case plat::kWmChar:
    // Alt with the letter arrives as a system character and works like the letter alone.
    case plat::kWmSysChar:
      if (box) {
        int key = static_cast<int>(wParam);
        if (key >= 'a' && key <= 'z') key -= 'a' - 'A';
        for (const Button& b : box->buttons) {
          // MnemonicOf gives 0 for a label without a letter, so a key of 0 must not match.
          if (key != 0 && MnemonicOf(b.text) == key) {
            Finish(window, b.id);
            break;
          }
        }
      }
      return 0;
    // Not passed to DefWindowProc, which would destroy the window while the loop still waits for
    // done.
    case plat::kWmClose:
      if (box) Finish(window, box->escapeButton);
      return 0;
    default:
      return plat::DefWindowProc(window, message, wParam, lParam);
  }
}

}  // namespace

// Shows the question and blocks in its own message loop until a button is chosen, then returns the
// mapped answer. A failed creation, a failed GetMessage or a quit counts as Escape.
int AskWithMessageWindow(const MessageBoxRequest& request) {
  static bool registered = false;
  if (!registered) {
    plat::WndClass wc;
    wc.lpfnWndProc = MessageWindowProc;
    wc.lpszClassName = kClassName;
    wc.hCursor = plat::LoadCursor(nullptr, plat::MakeIntResource(plat::kIdcArrow));
    registered = plat::RegisterClass(&wc) != 0;
  }
  Box box;
  box.text = request.text;
  box.buttons = ButtonsFor(request.style, &box.escapeButton);

  // Size: the text wrapped at 360 pixels above a row of buttons.
  plat::Hdc screen = plat::GetDC(nullptr);
  plat::Hgdiobj oldFont = plat::SelectObject(screen, plat::GetStockObject(plat::kDefaultGuiFont));
  plat::Rect measure{0, 0, 360, 0};
  plat::DrawText(screen, box.text.c_str(), -1, &measure,
                 plat::kDtWordBreak | plat::kDtNoPrefix | plat::kDtCalcRect);
  plat::SelectObject(screen, oldFont);
  plat::ReleaseDC(nullptr, screen);
  // The gap after the last button is taken off: three buttons need 3 * 104 - 16 = 296 pixels.
  int buttonsWidth = static_cast<int>(box.buttons.size()) * (kButtonWidth + kMargin) - kMargin;
  int clientWidth = std::max(measure.Width(), buttonsWidth) + 2 * kMargin;
  int clientHeight = measure.Height() + kButtonHeight + 3 * kMargin;
  // Centres the row: text 360 wide and two buttons (192) give a client width of 392, so the
  // buttons start at 100 and 204 and leave 100 on the right.
  int x = (clientWidth - buttonsWidth) / 2;
  for (Button& b : box.buttons) {
    b.rect = plat::Rect{x, clientHeight - kMargin - kButtonHeight, x + kButtonWidth,
                        clientHeight - kMargin};
    x += kButtonWidth + kMargin;
  }

  const uint32_t style = plat::kWsPopup | plat::kWsCaption | plat::kWsSysMenu;
  plat::Rect frame{0, 0, clientWidth, clientHeight};
  // The adjusted frame has a negative left and top, so just its width and height are used below.
  plat::AdjustWindowRect(&frame, style, false);
  plat::Hwnd owner =
      request.parent && plat::IsWindow(request.parent) ? request.parent : plat::GetMainWindow();
  plat::Rect over{0, 0, plat::GetSystemMetrics(plat::kSmCxScreen),
                  plat::GetSystemMetrics(plat::kSmCyScreen)};
  if (owner) plat::GetWindowRect(owner, &over);
  int left = over.left + (over.Width() - frame.Width()) / 2;
  int top = over.top + (over.Height() - frame.Height()) / 2;
  std::string title = request.title.empty() ? PackText(IDS_PRODUCT_NAME) : request.title;
  plat::Hwnd window = plat::CreateWindowEx(
      plat::kWsExDlgModalFrame | plat::kWsExTopmost, kClassName, title.c_str(), style, left, top,
      frame.Width(), frame.Height(), owner, nullptr, nullptr, nullptr);
  if (!window) return MapMessageBoxResult(request.style, box.escapeButton);
  // Set before the window is shown, so that its first paint finds the box.
  plat::SetWindowLongPtr(window, plat::kGwlpUserData, reinterpret_cast<intptr_t>(&box));
  plat::SendMessage(window, plat::kWmSetIcon, plat::kIconSmall,
                    static_cast<plat::LParam>(reinterpret_cast<intptr_t>(ProgramIcon())));
  // Disabling the owner makes the box modal. An owner that was already disabled is left so
  // afterwards, which keeps a box opened above another one from freeing the window beneath both.
  bool ownerWasEnabled = owner && plat::IsWindowEnabled(owner);
  if (ownerWasEnabled) plat::EnableWindow(owner, false);
  plat::ShowWindow(window, plat::kSwShow);
  plat::SetForegroundWindow(window);
  plat::SetFocus(window);
  plat::UpdateWindow(window);

  plat::Msg msg;
  bool quit = false;
  while (!box.done) {
    // No window filter, so the thread's other windows go on getting their messages.
    int got = plat::GetMessage(&msg, nullptr, 0, 0);
    if (got <= 0) {
      quit = got == 0;
      break;
    }
    plat::TranslateMessage(&msg);
    plat::DispatchMessage(&msg);
  }
  // Enabled before the box is destroyed; otherwise the system could activate some other window
  // instead of the owner.
  if (ownerWasEnabled) plat::EnableWindow(owner, true);
  // box is about to go out of scope, and DestroyWindow still sends messages to the procedure.
  plat::SetWindowLongPtr(window, plat::kGwlpUserData, 0);
  plat::DestroyWindow(window);
  if (owner) plat::SetForegroundWindow(owner);
  // A quit message that arrived meanwhile belongs to the main loop.
  if (quit) plat::PostQuitMessage(static_cast<int>(msg.wParam));
  int button = box.done ? box.result : box.escapeButton;
  return MapMessageBoxResult(request.style, button);
}

}  // namespace svc

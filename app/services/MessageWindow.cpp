// A plain modal window that asks the program's questions until the UI framework's message
// box exists: the text, and one to three buttons drawn and hit-tested here. Enter presses
// the first button, Escape the cancelling one; closing the window counts as Escape.
#include <algorithm>
#include <string>
#include <vector>

#include "app/services/UiServices.h"
#include "platform/gdi/Gdi.h"
#include "platform/input/Input.h"
#include "platform/window/Icons.h"
#include "platform/base/Metrics.h"
#include "platform/window/Window.h"

namespace svc {

namespace {

constexpr const char* kClassName = "KestroMessageWindow";
constexpr int kButtonWidth = 88;
constexpr int kButtonHeight = 26;
constexpr int kMargin = 16;

struct Button {
  int id;  // kIdYes, kIdNo or kIdCancel as the message box numbers its buttons
  const char* text;
  plat::Rect rect;
};

struct Box {
  std::string text;
  std::vector<Button> buttons;
  int escapeButton = plat::kIdCancel;
  int result = 0;
  bool done = false;
  int pressed = -1;
};

std::vector<Button> ButtonsFor(uint32_t style, int* escape) {
  using plat::kIdCancel;
  using plat::kIdNo;
  using plat::kIdYes;
  switch (style & kMessageBoxButtonBits) {
    case plat::kMbOkCancel:
      *escape = kIdCancel;
      return {{kIdYes, "OK", {}}, {kIdCancel, "Cancel", {}}};
    case plat::kMbYesNoCancel:
      *escape = kIdCancel;
      return {{kIdYes, "Yes", {}}, {kIdNo, "No", {}}, {kIdCancel, "Cancel", {}}};
    case plat::kMbYesNo:
      *escape = kIdNo;
      return {{kIdYes, "Yes", {}}, {kIdNo, "No", {}}};
    case plat::kMbRetryCancel:
      *escape = kIdCancel;
      return {{kIdYes, "Retry", {}}, {kIdCancel, "Cancel", {}}};
    default:
      *escape = kIdYes;
      return {{kIdYes, "OK", {}}};
  }
}

Box* BoxOf(plat::Hwnd window) {
  return reinterpret_cast<Box*>(plat::GetWindowLongPtr(window, plat::kGwlpUserData));
}

void Finish(plat::Hwnd window, int button) {
  Box* box = BoxOf(window);
  if (!box || box->done) return;
  box->result = button;
  box->done = true;
  plat::ShowWindow(window, plat::kSwHide);
}

void Paint(plat::Hwnd window, Box* box) {
  plat::PaintStruct paint;
  plat::Hdc dc = plat::BeginPaint(window, &paint);
  if (dc && box) {
    plat::Rect client;
    plat::GetClientRect(window, &client);
    plat::FillRect(dc, &client, plat::GetSysColorBrush(plat::kColorBtnFace));
    plat::Hgdiobj oldFont = plat::SelectObject(dc, plat::GetStockObject(plat::kDefaultGuiFont));
    plat::SetBkMode(dc, plat::kTransparent);
    plat::SetTextColor(dc, plat::GetSysColor(plat::kColorBtnText));
    plat::Rect text{kMargin, kMargin, client.right - kMargin,
                    client.bottom - kButtonHeight - 2 * kMargin};
    plat::DrawText(dc, box->text.c_str(), -1, &text, plat::kDtWordBreak | plat::kDtNoPrefix);
    for (size_t i = 0; i < box->buttons.size(); ++i) {
      const Button& b = box->buttons[i];
      plat::Rect r = b.rect;
      plat::FillRect(
          dc, &r,
          plat::GetSysColorBrush(static_cast<int>(i) == box->pressed ? plat::kColorBtnShadow
                                                                     : plat::kColorBtnHighlight));
      plat::FrameRect(dc, &r,
                      plat::HandleCast<plat::Hbrush>(plat::GetStockObject(plat::kBlackBrush)));
      if (i == 0) {
        plat::Rect inner = r;
        plat::InflateRect(&inner, -3, -3);
        plat::DrawFocusRect(dc, &inner);
      }
      plat::DrawText(dc, b.text, -1, &r, plat::kDtCenter | plat::kDtVCenter | plat::kDtSingleLine);
    }
    plat::SelectObject(dc, oldFont);
  }
  plat::EndPaint(window, &paint);
}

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
        if (at >= 0 && at == pressed) Finish(window, box->buttons[static_cast<size_t>(at)].id);
      }
      return 0;
    case plat::kWmKeyDown:
      if (box && wParam == plat::kVkReturn) Finish(window, box->buttons.front().id);
      if (box && wParam == plat::kVkEscape) Finish(window, box->escapeButton);
      return 0;
    case plat::kWmClose:
      if (box) Finish(window, box->escapeButton);
      return 0;
    default:
      return plat::DefWindowProc(window, message, wParam, lParam);
  }
}

}  // namespace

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
  int buttonsWidth = static_cast<int>(box.buttons.size()) * (kButtonWidth + kMargin) - kMargin;
  int clientWidth = std::max(measure.Width(), buttonsWidth) + 2 * kMargin;
  int clientHeight = measure.Height() + kButtonHeight + 3 * kMargin;
  int x = (clientWidth - buttonsWidth) / 2;
  for (Button& b : box.buttons) {
    b.rect = plat::Rect{x, clientHeight - kMargin - kButtonHeight, x + kButtonWidth,
                        clientHeight - kMargin};
    x += kButtonWidth + kMargin;
  }

  const uint32_t style = plat::kWsPopup | plat::kWsCaption | plat::kWsSysMenu;
  plat::Rect frame{0, 0, clientWidth, clientHeight};
  plat::AdjustWindowRect(&frame, style, false);
  plat::Hwnd owner =
      request.parent && plat::IsWindow(request.parent) ? request.parent : plat::GetMainWindow();
  plat::Rect over{0, 0, plat::GetSystemMetrics(plat::kSmCxScreen),
                  plat::GetSystemMetrics(plat::kSmCyScreen)};
  if (owner) plat::GetWindowRect(owner, &over);
  int left = over.left + (over.Width() - frame.Width()) / 2;
  int top = over.top + (over.Height() - frame.Height()) / 2;
  std::string title = request.title.empty() ? "Velantro 07" : request.title;
  plat::Hwnd window = plat::CreateWindowEx(
      plat::kWsExDlgModalFrame | plat::kWsExTopmost, kClassName, title.c_str(), style, left, top,
      frame.Width(), frame.Height(), owner, nullptr, nullptr, nullptr);
  if (!window) return MapMessageBoxResult(request.style, box.escapeButton);
  plat::SetWindowLongPtr(window, plat::kGwlpUserData, reinterpret_cast<intptr_t>(&box));
  bool ownerWasEnabled = owner && plat::IsWindowEnabled(owner);
  if (ownerWasEnabled) plat::EnableWindow(owner, false);
  plat::ShowWindow(window, plat::kSwShow);
  plat::SetForegroundWindow(window);
  plat::SetFocus(window);
  plat::UpdateWindow(window);

  plat::Msg msg;
  bool quit = false;
  while (!box.done) {
    int got = plat::GetMessage(&msg, nullptr, 0, 0);
    if (got <= 0) {
      quit = got == 0;
      break;
    }
    plat::TranslateMessage(&msg);
    plat::DispatchMessage(&msg);
  }
  if (ownerWasEnabled) plat::EnableWindow(owner, true);
  plat::SetWindowLongPtr(window, plat::kGwlpUserData, 0);
  plat::DestroyWindow(window);
  if (owner) plat::SetForegroundWindow(owner);
  // A quit message that arrived meanwhile belongs to the main loop.
  if (quit) plat::PostQuitMessage(static_cast<int>(msg.wParam));
  int button = box.done ? box.result : box.escapeButton;
  return MapMessageBoxResult(request.style, button);
}

}  // namespace svc

// The system message box: a dialog laid out around its text, with an icon and one to three
// buttons. Its words come from the language store the system dialogs read; before any store
// is loaded (a failure at start-up) it uses the platform's own English words.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/base/Metrics.h"
#include "platform/controls/Button.h"
#include "platform/controls/Static.h"
#include "platform/dialog/Dialog.h"
#include "platform/resources/Resources.h"
#include "platform/window/Icons.h"
#include "resources/common/ids.h"

namespace plat {

namespace {

// Margins, icon and button sizes are in pixels, the same unit MeasureText answers in, so Layout
// can add them directly.
constexpr int kMargin = 12;
constexpr int kIconSide = 32;
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 24;
constexpr int kButtonGap = 8;
constexpr int kTextWidth = 360;
constexpr int kIconId = 20;
constexpr int kTextId = 0xFFFF;
constexpr uint16_t kFontPoints = 9;
constexpr const char* kFontFace = "Arial";

// One button of the row: the id MessageBox answers with, the string to look up for its label, and
// the English label used when that lookup gives nothing.
struct BoxButton {
  int id;
  uint32_t stringId;
  const char* fallback;
};

// What the dialog procedure needs while the box is up. Layout fills it, MessageBoxProc reads it
// through kDwlpUser, and it lives on the stack of MessageBox, which waits there until the modal
// dialog ends.
struct BoxRun {
  std::vector<int> ids;
  int escape = 0;  // the button Escape and closing give; 0 when they give nothing
  int focus = 0;
};

// An empty string counts as missing, so a store that lacks the id still yields a readable label.
std::string Text(uint32_t id, const char* fallback) {
  std::string text = LoadStringText(GetSystemDialogResources(), id);
  return text.empty() ? std::string(fallback) : text;
}

// The order returned is the order on screen, left to right, and the default-button index in Layout
// counts along it. Sets *escape to 0 for the two sets that demand an explicit answer,
// Abort/Retry/Ignore and Yes/No.
std::vector<BoxButton> ButtonsOf(uint32_t style, int* escape) {
  const BoxButton ok{kIdOk, IDS_BUTTON_OK, "OK"}, cancel{kIdCancel, IDS_BUTTON_CANCEL, "Cancel"},
      yes{kIdYes, IDS_BUTTON_YES, "&Yes"}, no{kIdNo, IDS_BUTTON_NO, "&No"},
      retry{kIdRetry, IDS_BUTTON_RETRY, "&Retry"}, abort{kIdAbort, IDS_BUTTON_ABORT, "&Abort"},
      ignore{kIdIgnore, IDS_BUTTON_IGNORE, "&Ignore"};
  switch (style & kMbTypeMask) {
    case kMbOkCancel:
      *escape = kIdCancel;
      return {ok, cancel};
    case kMbAbortRetryIgnore:
      *escape = 0;
      return {abort, retry, ignore};
    case kMbYesNoCancel:
      *escape = kIdCancel;
      return {yes, no, cancel};
    case kMbYesNo:
      *escape = 0;
      return {yes, no};
    case kMbRetryCancel:
      *escape = kIdCancel;
      return {retry, cancel};
    // An unknown type value gives a lone OK button, and Escape then answers OK.
    default:
      *escape = kIdOk;
      return {ok};
  }
}

uint16_t IconOf(uint32_t style) {
  switch (style & kMbIconMask) {
    case kMbIconHand:
      return kIdiHand;
    case kMbIconQuestion:
      return kIdiQuestion;
    case kMbIconExclamation:
      return kIdiExclamation;
    case kMbIconAsterisk:
      return kIdiAsterisk;
    default:
      return 0;
  }
}

// Measures on the screen's device context without drawing, since kDtCalcRect only adjusts r. The
// font height is MulDiv(9, 96, 72) = 12, negative to ask for character height. Font and points
// must match those Layout puts in the template, or the text would not fit its rectangle.
Rect MeasureText(const std::string& text) {
  Hdc dc = GetDC(nullptr);
  Hfont font =
      CreateFont(-MulDiv(kFontPoints, 96, 72), 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, kFontFace);
  Hgdiobj old = SelectObject(dc, HandleCast<Hgdiobj>(font));
  Rect r{0, 0, kTextWidth, 0};
  DrawText(dc, text.c_str(), -1, &r, kDtWordBreak | kDtNoPrefix | kDtExpandTabs | kDtCalcRect);
  // The font has to be out of the device context before it is deleted, so the old one goes back
  // first.
  SelectObject(dc, old);
  DeleteObject(HandleCast<Hgdiobj>(font));
  ReleaseDC(nullptr, dc);
  return r;
}

DialogTemplate Layout(const std::string& text, const std::string& caption, uint32_t style,
                      BoxRun* run) {
  std::vector<BoxButton> buttons = ButtonsOf(style, &run->escape);
  uint16_t icon = IconOf(style);
  Rect measured = MeasureText(text);
  int textLeft = kMargin + (icon ? kIconSide + kMargin : 0);
  int bodyHeight = std::max(measured.Height(), icon ? kIconSide : 0);
  // Each button brings a gap, and the last gap is taken off again: three buttons make 3 * 88 - 8 =
  // 256, so such a box is at least 280 wide.
  int rowWidth = static_cast<int>(buttons.size()) * (kButtonWidth + kButtonGap) - kButtonGap;
  int width = std::max(textLeft + measured.Width() + kMargin, rowWidth + 2 * kMargin);
  // With an icon and text no taller than it, this is 12 + 32 + 12 + 24 + 12 = 92.
  int height = kMargin + bodyHeight + kMargin + kButtonHeight + kMargin;
  DialogTemplate t;
  t.style = kWsPopup | kWsCaption | kWsSysMenu | kDsModalFrame | kDsSetFont | kDsCenter;
  if (style & (kMbTopmost | kMbSystemModal)) t.exStyle |= kWsExTopmost;
  t.cx = static_cast<int16_t>(width);
  t.cy = static_cast<int16_t>(height);
  t.pointSize = kFontPoints;
  t.face = kFontFace;
  t.title = caption;
  if (icon) {
    char name[8];
    // Names the icon by number in the "#123" form. The longest, "#65535", takes seven bytes with
    // its NUL.
    std::snprintf(name, sizeof name, "#%u", static_cast<unsigned>(icon));
    t.items.push_back(DialogItem("Static", name, kIconId, kSsIcon,
                                 Rect{kMargin, kMargin, kMargin + kIconSide, kMargin + kIconSide}));
  }
  // Centres short text beside the icon: 16 pixels of text next to 32 of icon start at 12 + 8 = 20.
  int textTop = kMargin + (bodyHeight - measured.Height()) / 2;
  t.items.push_back(DialogItem(
      "Static", text.c_str(), kTextId, kSsLeft | kSsNoPrefix,
      Rect{textLeft, textTop, textLeft + measured.Width(), textTop + measured.Height()}));
  // The default is a zero-based index held in the style from bit 8 up. An index past the row falls
  // on the last button, so the lookups below stay in range.
  size_t defaultIndex = std::min<size_t>((style & kMbDefMask) >> 8, buttons.size() - 1);
  int x = (width - rowWidth) / 2, y = height - kMargin - kButtonHeight;
  for (size_t i = 0; i < buttons.size(); ++i) {
    uint32_t type = i == defaultIndex ? kBsDefPushButton : kBsPushButton;
    t.items.push_back(DialogItem("Button", Text(buttons[i].stringId, buttons[i].fallback).c_str(),
                                 static_cast<uint32_t>(buttons[i].id),
                                 type | kWsTabStop | (i == 0 ? kWsGroup : 0),
                                 Rect{x, y, x + kButtonWidth, y + kButtonHeight}));
    run->ids.push_back(buttons[i].id);
    x += kButtonWidth + kButtonGap;
  }
  run->focus = buttons[defaultIndex].id;
  return t;
}

// run is null until kWmInitDialog has stored it, so commands that arrive earlier are ignored.
intptr_t MessageBoxProc(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam) {
  auto* run = reinterpret_cast<BoxRun*>(GetWindowLongPtr(hwnd, kDwlpUser));
  switch (message) {
    case kWmInitDialog:
      SetWindowLongPtr(hwnd, kDwlpUser, lParam);
      run = reinterpret_cast<BoxRun*>(lParam);
      SendMessage(hwnd, kDmSetDefId, static_cast<WParam>(run->focus), 0);
      SetFocus(GetDlgItem(hwnd, run->focus));
      // Zero tells the dialog manager that the focus is already set, so it does not move it to the
      // first control.
      return 0;
    case kWmCommand: {
      if (!run) return 0;
      int id = LoWord(wParam);
      // Escape and the close box arrive as kIdCancel. Without a Cancel button the escape id takes
      // its place: an OK box ends with kIdOk, while a Yes/No box gets 0 and stays open.
      if (id == kIdCancel && std::find(run->ids.begin(), run->ids.end(), id) == run->ids.end())
        id = run->escape;
      if (id && std::find(run->ids.begin(), run->ids.end(), id) != run->ids.end())
        EndDialog(hwnd, id);
      return 1;
    }
    default:
      return 0;
  }
}

}  // namespace

int MessageBox(Hwnd owner, const char* text, const char* caption, uint32_t style) {
  std::string title = caption ? caption : Text(IDS_SYSTEM_ERROR_CAPTION, "Error");
  BoxRun run;
  DialogTemplate t = Layout(text ? text : "", title, style, &run);
  // An owner that is no longer a window is dropped, so the message still appears, unowned.
  if (owner && !IsWindow(owner)) owner = nullptr;
  intptr_t result = DialogBoxIndirectParam(GetSystemDialogResources(), &t, owner, MessageBoxProc,
                                           reinterpret_cast<LParam>(&run));
  // A dialog that could not run gives a negative result, turned into 0. MessageBoxProc ends only
  // with a nonzero id, so 0 cannot be mistaken for a button.
  return result < 0 ? 0 : static_cast<int>(result);
}

}  // namespace plat

/*
 * Builds and runs modal question boxes. A caller fills a GenericDialog through its setters and
 * calls DoModal; OnInitDialog then measures the template, has LayOut size the text, window and
 * buttons, and starts a timer if a file is awaited. The timer and device changes do not close the
 * box themselves but post an OK command, so OnCommand makes the deciding check for the file.
 * Captions live in one shared table filled on first use, and boxes hold bare pointers into it and
 * to their callers' strings. Two smaller dialogs turn their buttons into result codes.
 */
#include "ui/MessageBox.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/base/Metrics.h"
#include "platform/dialog/Dialog.h"
#include "platform/gdi/Gdi.h"
#include "platform/kernel/Files.h"
#include "platform/kernel/Paths.h"
#include "platform/kernel/System.h"
#include "platform/resources/Resources.h"
#include "platform/window/Window.h"
#include "resources/common/ids.h"
#include "ui/DialogHost.h"
#include "ui/DialogSkin.h"

namespace {

constexpr int kButtonTextSize = 16;
constexpr int kFormatSize = 128;
constexpr uint32_t kDefaultButtonBits = 0x300;
constexpr uintptr_t kRetestTimer = 0x4D42;

// The captions by string id, cut to their buffers, and the disc prompt's format.
struct ButtonTexts {
  bool loaded = false;
  char text[7][kButtonTextSize] = {};
  char format[kFormatSize] = {};
};
// Dialogs keep pointers into this table. ForgetButtonTexts overwrites it in place, so those
// pointers stay valid but show empty captions until the next load.
ButtonTexts gTexts;

// The order fixes each caption's place in gTexts.text, since loading and lookup pair the two by
// index.
constexpr uint32_t kTextIds[7] = {IDS_BUTTON_OK,    IDS_BUTTON_YES,    IDS_BUTTON_NO,
                                  IDS_BUTTON_RETRY, IDS_BUTTON_CANCEL, IDS_BUTTON_ABORT,
                                  IDS_BUTTON_IGNORE};
constexpr uint32_t kDiscPromptFormat = 62;

plat::Rect ChildRect(plat::Hwnd dialog, plat::Hwnd control) {
  plat::Rect r;
  plat::GetWindowRect(control, &r);
  // The rectangle is converted as two points, from screen to the dialog's client coordinates.
  plat::MapWindowPoints(nullptr, dialog, reinterpret_cast<plat::Point*>(&r), 2);
  return r;
}

// True when the format holds exactly one integer conversion and nothing else to fill.
bool HasOneIntegerConversion(const char* format) {
  int integers = 0;
  // Flags and a width, as in "%02d", are skipped, and "%%" is plain text. Anything else, such as
  // "%s", "%ld" or a lone "%" at the end, refuses the format. The test of *p before strchr is
  // needed because strchr also finds the terminator, and the scan would then leave the string.
  for (const char* p = format; *p; ++p) {
    if (*p != '%') continue;
    ++p;
    if (*p == '%') continue;
    while (*p && std::strchr("-+ #0123456789", *p)) ++p;
    if (*p != 'd' && *p != 'i') return false;
    ++integers;
  }
  return integers == 1;
}

// The path must not be null, because it is copied into a string; FindDataFileOrPrompt rules that
// out first.
std::string DiscPromptText(int discNumber, const char* path) {
  const char* format = GenericDialog::DiscPromptFormat();
  std::string text;
  if (HasOneIntegerConversion(format)) {
    // The format has at most 127 characters, and "%d" becomes at most 11, so a plain conversion
    // needs no more than 137 bytes with its terminator; a very wide field is cut by snprintf.
    char line[kFormatSize + 16];
    std::snprintf(line, sizeof line, format, discNumber);
    text = line;
  } else {
    // A format from the pack is only ever filled with what the caller passes.
    plat::DebugPrintf("Disc prompt: string %u is not a format with one number\n",
                      kDiscPromptFormat);
    text = format;
  }
  plat::Hinstance library = GetDialogHost().GetResourceLibrary();
  std::string folder = plat::GetCurrentDirectory();
  if (folder.size() > 300) folder.resize(300);
  const std::pair<uint32_t, std::string> lines[] = {{IDS_DISC_LOOKING_FOR, path},
                                                    {IDS_DISC_CURRENT_FOLDER, folder}};
  for (const auto& [label, value] : lines) {
    text.append(1, '\n');
    text.append(plat::LoadStringText(library, label));
    text.append(1, ' ');
    text.append(value);
  }
  return text;
}

}  // namespace

// ---- Texts ----

void GenericDialog::LoadButtonTexts() {
  if (gTexts.loaded) return;
  // Set whatever the loading brings, so the strings are asked for once until ForgetButtonTexts
  // clears the flag.
  gTexts.loaded = true;
  plat::Hinstance library = GetDialogHost().GetResourceLibrary();
  for (int i = 0; i < 7; ++i)
    plat::LoadString(library, kTextIds[i], gTexts.text[i], kButtonTextSize);
  plat::LoadString(library, kDiscPromptFormat, gTexts.format, kFormatSize);
}

void GenericDialog::ForgetButtonTexts() { gTexts = ButtonTexts(); }

const char* GenericDialog::ButtonText(uint32_t stringId) {
  LoadButtonTexts();
  for (int i = 0; i < 7; ++i) {
    if (kTextIds[i] == stringId) return gTexts.text[i];
  }
  // Empty rather than null: LayOut hides a button whose caption is null but shows one whose
  // caption is empty.
  return "";
}

const char* GenericDialog::DiscPromptFormat() {
  LoadButtonTexts();
  return gTexts.format;
}

// ---- The dialog ----

GenericDialog::GenericDialog()
    : Dialog("GENERIC", GetDialogHost().GetModalDepth() > 0 ? 0 : kGenericPalette) {
  LoadButtonTexts();
  // Without a call to ChooseButtons the other two entries stay null, which leaves a single OK
  // button.
  buttonTexts[0] = ButtonText(IDS_BUTTON_OK);
}

GenericDialog::~GenericDialog() {
  if (textFont) plat::DeleteObject(plat::HandleCast<plat::Hgdiobj>(textFont));
}

// A zero id stands for a button that is not shown. Pairs with Cancel use the first and third
// places, so Cancel keeps the number kThirdButton, equal to kIdCancel, and the Escape key gives
// the same answer as the button.
void GenericDialog::ChooseButtons(uint32_t style) {
  struct Set {
    uint32_t first, second, third;
  };
  Set set;
  switch (style & plat::kMbTypeMask) {
    case plat::kMbOkCancel:
      set = {IDS_BUTTON_OK, 0, IDS_BUTTON_CANCEL};
      break;
    case plat::kMbAbortRetryIgnore:
      set = {IDS_BUTTON_ABORT, IDS_BUTTON_RETRY, IDS_BUTTON_IGNORE};
      break;
    case plat::kMbYesNoCancel:
      set = {IDS_BUTTON_YES, IDS_BUTTON_NO, IDS_BUTTON_CANCEL};
      break;
    case plat::kMbYesNo:
      set = {IDS_BUTTON_YES, IDS_BUTTON_NO, 0};
      break;
    case plat::kMbRetryCancel:
      set = {IDS_BUTTON_RETRY, 0, IDS_BUTTON_CANCEL};
      break;
    default:
      set = {IDS_BUTTON_OK, 0, 0};
      break;
  }
  buttonTexts[0] = ButtonText(set.first);
  buttonTexts[1] = set.second ? ButtonText(set.second) : nullptr;
  buttonTexts[2] = set.third ? ButtonText(set.third) : nullptr;
  // The value counts visible buttons: 0x100 gives 1, which in an OK and Cancel box is Cancel,
  // although that button has the third place.
  defaultButton = static_cast<int>((style & kDefaultButtonBits) >> 8);
}

plat::LResult GenericDialog::OnInitDialog(plat::Hwnd handle) {
  // Both rectangles are taken before the base class runs, so LayOut receives the template's sizes;
  // it reads the window again to learn the size it has by then.
  plat::Hwnd text = plat::GetDlgItem(handle, kIdcMessageText);
  plat::Rect textBox = text ? ChildRect(handle, text) : plat::Rect{};
  plat::Rect startWindow;
  plat::GetWindowRect(handle, &startWindow);
  plat::LResult result = Dialog::OnInitDialog(handle);
  plat::SetWindowLongPtr(handle, plat::kDwlpUser, kMessageBoxHelpNumber);
  SetHelpButtonId(kIdcHelpButton);
  if (title && title[0]) plat::SetWindowText(handle, title);
  LayOut(textBox, startWindow);
  if (filePath) StartRetestTimer();
  return result;
}

void GenericDialog::LayOut(plat::Rect textBox, plat::Rect startWindow) {
  plat::Hwnd handle = GetWindow();
  static const int kIds[3] = {kFirstButton, kSecondButton, kThirdButton};
  std::vector<std::pair<plat::Hwnd, const char*>> visible;
  for (int i = 0; i < 3; ++i) {
    plat::Hwnd button = plat::GetDlgItem(handle, kIds[i]);
    if (!button) continue;
    if (buttonTexts[i]) {
      visible.emplace_back(button, buttonTexts[i]);
    } else {
      plat::ShowWindow(button, plat::kSwHide);
    }
  }
  plat::Hwnd text = plat::GetDlgItem(handle, kIdcMessageText);
  plat::SetDlgItemText(handle, kIdcMessageText, message);
  // Without a text control these values cancel out below, and the window gets its starting size.
  int finalWidth = textBox.Width(), finalHeight = textBox.Height(), shift = 0;
  if (text) {
    plat::Hdc dc = plat::GetDC(text);
    int dpi = plat::GetSystemMetrics(plat::kSmCxScreen) == 640
                  ? plat::kScreenDpi
                  : plat::GetDeviceCaps(dc, plat::kLogPixelsY);
    textFont = GetDialogSkin().CreateFont("Arial", -17, kSkinFontBold, dpi);
    plat::SendMessage(text, plat::kWmSetFont, reinterpret_cast<plat::WParam>(textFont), 0);
    // The text has to be measured in the font the control will use, or the wrapping would be
    // worked out for other letter widths.
    plat::Hgdiobj old = plat::SelectObject(dc, plat::HandleCast<plat::Hgdiobj>(textFont));
    int minimum = visible.size() == 3 ? 192 : 128;
    plat::Rect line{0, 0, 999999, 999999};
    plat::DrawText(dc, message, -1, &line,
                   plat::kDtCalcRect | plat::kDtNoPrefix | plat::kDtSingleLine);
    // The area of the text on one line, raised by three fifths, becomes a box about four times as
    // wide as it is high. A line of 1000 by 20 gives an area of 32000 and a wrap width of 357.
    int area = (line.Width() * line.Height() * 8) / 5;
    int wrap = static_cast<int>(std::sqrt(area / 4.0) * 4.0);
    if (wrap < minimum) wrap = minimum;
    plat::Rect wrapped{0, 0, wrap, 999999};
    plat::DrawText(dc, message, -1, &wrapped,
                   plat::kDtCalcRect | plat::kDtNoPrefix | plat::kDtWordBreak);
    plat::SelectObject(dc, old);
    plat::ReleaseDC(text, dc);
    finalWidth = wrapped.Width();
    finalHeight = wrapped.Height();
    // Narrow text is moved in to look centred: a width of 100 under a minimum of 128 shifts by 14,
    // and the box still counts as 128 wide.
    if (finalWidth < minimum) {
      shift = (minimum - finalWidth) / 2;
      finalWidth = minimum;
    }
    plat::SetWindowPos(text, nullptr, textBox.left + shift, textBox.top, finalWidth, finalHeight,
                       plat::kSwpNoZOrder);
  }
  // The window changes by exactly what the text box gained or lost, which keeps the template's
  // margins.
  int newWidth = startWindow.Width() + finalWidth - textBox.Width();
  int newHeight = startWindow.Height() + finalHeight - textBox.Height();
  plat::Rect present;
  plat::GetWindowRect(handle, &present);
  // Half the difference goes to each side, so the centre stays put: growing from 300 to 360 moves
  // a left edge at 200 to 170.
  plat::SetWindowPos(handle, nullptr, present.left - (newWidth - present.Width()) / 2,
                     present.top - (newHeight - present.Height()) / 2, newWidth, newHeight,
                     plat::kSwpNoZOrder);
  int grown = newHeight - present.Height();
  // Read after the resize, because the background and the button spacing depend on the new client
  // area.
  plat::Rect client;
  plat::GetClientRect(handle, &client);
  if (plat::Hwnd background = plat::GetDlgItem(handle, kIdcBackground))
    plat::SetWindowPos(background, nullptr, 0, 0, client.Width(), client.Height(),
                       plat::kSwpNoZOrder);
  int widths = 0;
  for (auto& [button, caption] : visible) widths += ChildRect(handle, button).Width();
  // The spare width is shared equally around the buttons. A client width of 400 with two buttons
  // of 80 leaves gaps of 80 and puts the buttons at 80 and 240.
  int gap = (client.Width() - widths) / (static_cast<int>(visible.size()) + 1);
  int x = gap;
  for (auto& [button, caption] : visible) {
    plat::Rect r = ChildRect(handle, button);
    plat::SetWindowText(button, caption);
    plat::SetWindowPos(button, nullptr, x, r.top + grown, 0, 0,
                       plat::kSwpNoZOrder | plat::kSwpNoSize);
    x += r.Width() + gap;
  }
  // Enter answers with the style's default button rather than with an id no caller expects.
  if (visible.empty()) return;
  // A style may name a place that is not shown, such as 0x200 with two buttons; the first button
  // is used then.
  size_t chosen = defaultButton < static_cast<int>(visible.size()) ? defaultButton : 0;
  plat::Hwnd button = visible[chosen].first;
  plat::SendMessage(handle, plat::kDmSetDefId,
                    static_cast<plat::WParam>(plat::GetDlgCtrlID(button)), 0);
  plat::SetFocus(button);
}

void GenericDialog::StartRetestTimer() {
  // With one look every 1000 ms, 600 looks last about ten minutes.
  retestsLeft = kDiscRetests;
  plat::SetTimer(GetWindow(), kRetestTimer, kDiscRetestMs, Retest);
}

void GenericDialog::Retest(plat::Hwnd window, uint32_t, uintptr_t id, uint32_t) {
  // The cast gives null when the window holds no dialog pointer or one of another kind, and the
  // timer is then stopped without a look at the file.
  auto* dialog = dynamic_cast<GenericDialog*>(
      reinterpret_cast<Dialog*>(plat::GetWindowLongPtr(window, plat::kGwlpUserData)));
  // On the 600th call the counter reaches 0 and the timer ends, yet that call still makes its own
  // look below.
  if (!dialog || --dialog->retestsLeft <= 0) {
    // Past the last look the prompt waits for the user's buttons alone.
    plat::KillTimer(window, id);
    if (!dialog) return;
  }
  if (dialog->filePath && FileExists(dialog->filePath))
    plat::PostMessage(window, plat::kWmCommand, plat::kIdOk, 0);
}

plat::LResult GenericDialog::OnCommand(int notifyCode, int id, plat::Hwnd control) {
  switch (id) {
    case plat::kIdOk:
    case plat::kIdRetry:
    case kFirstButton:
      // Applies alike to a pressed button, the timer and a device change: while the awaited file
      // is missing, the command goes on to the base class instead of ending the box here.
      if (filePath && !FileExists(filePath)) break;
      EndDialog(id);
      return 1;
    case kThirdButton:
    case kSecondButton:
      EndDialog(id);
      return 1;
    default:
      break;
  }
  return Dialog::OnCommand(notifyCode, id, control);
}

plat::LResult GenericDialog::OnDestroy() {
  // Killing a timer that was never started merely fails, so boxes without a file need no test.
  plat::KillTimer(GetWindow(), kRetestTimer);
  if (textFont) {
    plat::DeleteObject(plat::HandleCast<plat::Hgdiobj>(textFont));
    // Cleared so that the destructor does not delete the font a second time.
    textFont = nullptr;
  }
  return Dialog::OnDestroy();
}

plat::LResult GenericDialog::OnDeviceChange(plat::WParam event, plat::LParam record) {
  constexpr uint32_t kVolumeDevice = 2;
  const auto* words = reinterpret_cast<const uint32_t*>(record);
  // The record's second word is the device type, and some events carry no record. The event itself
  // is not examined, so a removed disc posts OK as well; the file check in OnCommand sorts that
  // out.
  if (filePath && words && words[1] == kVolumeDevice)
    plat::PostMessage(GetWindow(), plat::kWmCommand, plat::kIdOk, 0);
  return Dialog::OnDeviceChange(event, record);
}

// ---- The functions ----

int MapMessageBoxResult(uint32_t style, int button) {
  // The buttons carry the same three numbers whatever their captions, so the style tells what was
  // meant: kFirstButton is OK in one box and Retry in another. The yes and no styles need no
  // change because their numbers already agree.
  switch (style & plat::kMbTypeMask) {
    case plat::kMbOk:
    case plat::kMbOkCancel:
      return button == kFirstButton ? plat::kIdOk : button;
    case plat::kMbRetryCancel:
      return button == kFirstButton ? plat::kIdRetry : button;
    case plat::kMbAbortRetryIgnore:
      if (button == kFirstButton) return plat::kIdAbort;
      if (button == kSecondButton) return plat::kIdRetry;
      return button == kThirdButton ? plat::kIdIgnore : button;
    default:
      return button;
  }
}

int ShowErrorBox(plat::Hwnd parent, const char* text, const char* title, uint32_t style) {
  // The box stores pointers only, so text and title must last until DoModal returns, and
  // everything is set before it because OnInitDialog reads it.
  GenericDialog box;
  box.SetText(text);
  box.SetTitle(title);
  box.ChooseButtons(style);
  return MapMessageBoxResult(style, static_cast<int>(box.DoModal(parent)));
}

int ShowMessageBox(plat::Hwnd parent, const char* text, uint32_t style) {
  return ShowErrorBox(parent, text, nullptr, style);
}

bool FileExists(const char* path) {
  if (!path) return false;
  plat::FindData data;
  // The name is searched for, not opened, so a file locked by another program still counts as
  // present, and so does a folder.
  plat::FindHandle found = plat::FindFirstFile(path, &data);
  if (found == plat::kInvalidFindHandle) return false;
  plat::FindClose(found);
  return true;
}

bool FindDataFileOrPrompt(plat::Hwnd parent, int discNumber, const char* path, uint32_t style) {
  if (!path) return false;
  if (FileExists(path)) return true;
  // Declared before box and therefore destroyed after it, since the box points into this string.
  std::string prompt = DiscPromptText(discNumber, path);
  GenericDialog box;
  box.SetText(prompt.c_str());
  box.ChooseButtons(style);
  box.SetDiscNumber(discNumber);
  box.SetFilePath(path);
  intptr_t result = box.DoModal(parent);
  // The second and third buttons and a result of -1 count as a refusal; any other result is
  // accepted without another look for the file.
  return result != kSecondButton && result != kThirdButton && result != -1;
}

// ---- The flight-plan questions ----

SaveFPDialog::SaveFPDialog() : Dialog("FP_SAVE", kSaveFlightPlanPalette) {
  GenericDialog::LoadButtonTexts();
}

plat::LResult SaveFPDialog::OnCommand(int notifyCode, int id, plat::Hwnd control) {
  switch (id) {
    case kFirstButton:
    case kSecondButton:
      EndDialog(id);
      return 1;
    case kThirdButton:
      // Of the three answers, only this one resets the host's flag, and it does so before the
      // dialog ends.
      GetDialogHost().SetDialogCancelled(false);
      EndDialog(id);
      return 1;
    default:
      return Dialog::OnCommand(notifyCode, id, control);
  }
}

CloseFPDialog::CloseFPDialog() : Dialog("FP_CLOSE", kCloseFlightPlanPalette) {
  GenericDialog::LoadButtonTexts();
}

plat::LResult CloseFPDialog::OnCommand(int notifyCode, int id, plat::Hwnd control) {
  switch (id) {
    case plat::kIdOk:
      EndDialog(1);
      return 1;
    case plat::kIdCancel:
      EndDialog(0);
      return 1;
    default:
      return Dialog::OnCommand(notifyCode, id, control);
  }
}

int AskSaveFlightPlan(plat::Hwnd parent) {
  SaveFPDialog dialog;
  // The result is passed on unfiltered, so values other than the three button ids would reach the
  // caller too.
  return static_cast<int>(dialog.DoModal(parent));
}

int AskCloseFlightPlan(plat::Hwnd parent) {
  CloseFPDialog dialog;
  // Anything but 1, including -1, leaves the plan active.
  return dialog.DoModal(parent) == 1 ? 1 : 0;
}

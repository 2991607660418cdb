/*
 * Drives an MCI video window by messages: creation puts it in the dialog and silences the program,
 * playing opens a clip and settles its palette before it starts, and closing undoes the takeover.
 * The palette last seen is remembered between calls, so the dialog's child windows are refreshed
 * for a new clip only when the palette changes. Playing and stopping do nothing until a window has
 * been created.
 */
#include "ui/VideoWindow.h"

#include <vector>

#include "platform/gdi/Gdi.h"
#include "platform/video/VideoWindow.h"
#include "platform/window/Messages.h"
#include "platform/window/Window.h"
#include "ui/DialogHost.h"
#include "ui/skin/Wpl.h"

VideoWindow gVideoWindow;
// Shared by all instances and above zero while a window is being destroyed, so a Close reached
// from inside that destruction returns at once.
int VideoWindow::closing = 0;

namespace {

VideoWindowFactory gFactory = nullptr;

plat::Hwnd MakeVideoWindow(plat::Hwnd parent, uint32_t style) {
  VideoWindowFactory make = gFactory ? gFactory : plat::MCIWndCreate;
  return make(parent, nullptr, style, nullptr);
}

// Entries 0-9 and 246-255 are the colours every 256-colour display reserves; between them an
// even spread: two greys, a 6 x 6 x 6 cube, three more greys, then the darkest blues.
std::vector<plat::PaletteEntry> DefaultColours() {
  static const uint8_t kLow[10][3] = {
      {0, 0, 0},       {0x80, 0, 0},    {0, 0x80, 0},       {0x80, 0x80, 0},    {0, 0, 0x80},
      {0x80, 0, 0x80}, {0, 0x80, 0x80}, {0xC0, 0xC0, 0xC0}, {0xB0, 0x88, 0x48}, {0xD8, 0xC0, 0xA0}};
  static const uint8_t kHigh[10][3] = {{0xF0, 0xE0, 0xD0}, {0xA0, 0xA0, 0xA4}, {0x80, 0x80, 0x80},
                                       {0xFF, 0, 0},       {0, 0xFF, 0},       {0xFF, 0xFF, 0},
                                       {0, 0, 0xFF},       {0xFF, 0, 0xFF},    {0, 0xFF, 0xFF},
                                       {0xFF, 0xFF, 0xFF}};
  std::vector<plat::PaletteEntry> e(256, plat::PaletteEntry{0, 0, 0, 0});
  for (int i = 0; i < 10; ++i) {
    e[i] = {kLow[i][0], kLow[i][1], kLow[i][2], 0};
    e[246 + i] = {kHigh[i][0], kHigh[i][1], kHigh[i][2], 0};
  }
  e[10] = {2, 2, 2, 0};
  e[11] = {0x19, 0x19, 0x19, 0};
  // The cube fills 12 to 227 and the greys 228 to 230, so the blues start at 231 and end with
  // value 15 at 245, just below the reserved block.
  int at = 12;
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b) e[at++] = {uint8_t(r * 51), uint8_t(g * 51), uint8_t(b * 51), 0};
  for (int grey : {0x40, 0x60, 0xA0}) e[at++] = {uint8_t(grey), uint8_t(grey), uint8_t(grey), 0};
  for (int i = 231; i <= 245; ++i) e[i] = {0, 0, uint8_t(i - 230), 0};
  return e;
}

// A device context that can't be had counts as size 0, which gives false.
bool DisplayHasPalette(plat::Hwnd window) {
  plat::Hdc dc = plat::GetDC(window);
  const int size = dc ? plat::GetDeviceCaps(dc, plat::kSizePalette) : 0;
  if (dc) plat::ReleaseDC(window, dc);
  return size == 256;
}

}  // namespace

void SetVideoWindowFactory(VideoWindowFactory factory) { gFactory = factory; }

plat::Hpalette VideoWindow::DefaultPalette() {
  // A failed creation leaves this null, so the next call tries again.
  static plat::Hpalette made = nullptr;
  if (made) return made;
  const std::vector<plat::PaletteEntry> colours = DefaultColours();
  // LogPalette already holds one entry, so 255 more make room for 256.
  std::vector<uint8_t> storage(sizeof(plat::LogPalette) + 255 * sizeof(plat::PaletteEntry));
  auto* log = reinterpret_cast<plat::LogPalette*>(storage.data());
  log->palVersion = 0x300;
  log->palNumEntries = 256;
  for (int i = 0; i < 256; ++i) log->palPalEntry[i] = colours[i];
  made = plat::CreatePalette(log);
  return made;
}

plat::Hwnd VideoWindow::CreateOverControl(plat::Hwnd dialog, int placeholderId, int32_t style) {
  if (!dialog) return nullptr;
  placeholder = plat::GetDlgItem(dialog, placeholderId);
  const uint32_t windowStyle = style == -1 ? kDefaultStyle : static_cast<uint32_t>(style);
  videoWindow = MakeVideoWindow(dialog, windowStyle | plat::kWsChild);
  if (!videoWindow) return nullptr;
  // This is the starting value that Play compares the first clip's palette with.
  palette = reinterpret_cast<plat::Hpalette>(
      plat::SendMessage(videoWindow, plat::kMciWndmGetPalette, 0, 0));
  plat::Point at{0, 0};
  if (placeholder) {
    plat::ClientToScreen(placeholder, &at);
    plat::ScreenToClient(dialog, &at);
  } else {
    // With no control to cover, a 640 x 480 client area puts the clip at 320, 240.
    plat::Rect client;
    plat::GetClientRect(dialog, &client);
    at = {client.Width() - kClipWidth, client.Height() - kClipHeight};
  }
  // The sound goes only after the window exists, so a failed creation leaves it running.
  wplSetVideoPlaying(true);
  GetDialogHost().ShutdownSound();
  plat::SetWindowPos(videoWindow, nullptr, at.x, at.y, 0, 0,
                     plat::kSwpNoSize | plat::kSwpShowWindow | plat::kSwpNoZOrder);
  if (placeholder) plat::ShowWindow(placeholder, plat::kSwHide);
  return videoWindow;
}

bool VideoWindow::Play(const char* file) {
  if (!videoWindow) return false;
  plat::SendMessage(videoWindow, plat::kMciStop, 0, 0);
  if (plat::SendMessage(videoWindow, plat::kMciWndmOpen, 0, reinterpret_cast<plat::LParam>(file)) !=
      plat::kMciNoError)
    return false;
  auto clipPalette = [&] {
    return reinterpret_cast<plat::Hpalette>(
        plat::SendMessage(videoWindow, plat::kMciWndmGetPalette, 0, 0));
  };
  plat::Hpalette now = clipPalette();
  // A missing palette gets one realize and a second query before the default stands in for it.
  if (!now) {
    plat::SendMessage(videoWindow, plat::kMciWndmRealize, 0, 0);
    now = clipPalette();
  }
  if (!now) {
    now = DefaultPalette();
    // On a true-colour display the default palette is only compared, never set.
    if (DisplayHasPalette(videoWindow))
      plat::SendMessage(videoWindow, plat::kMciWndmSetPalette, reinterpret_cast<plat::WParam>(now),
                        0);
  }
  // Two clips in a row without a palette both end up with the same default handle, so the second
  // one causes no refresh.
  if (now != palette) {
    palette = now;
    GetDialogHost().RefreshChildWindows(1);
    plat::SendMessage(videoWindow, plat::kMciWndmRealize, 0, 0);
  }
  return plat::SendMessage(videoWindow, plat::kMciPlay, 0, 0) == plat::kMciNoError;
}

void VideoWindow::Stop() {
  if (videoWindow) plat::SendMessage(videoWindow, plat::kMciStop, 0, 0);
}

void VideoWindow::Close() {
  if (closing) return;
  // The sound comes back only when a video window took it, so a second close never starts
  // the sound system twice.
  if (videoWindow) {
    plat::ShowWindow(videoWindow, plat::kSwHide);
    wplSetVideoPlaying(false);
    GetDialogHost().RefreshChildWindows(1);
    ++closing;
    // Destroy clears the handle, which makes a later Close skip this block.
    Destroy();
    GetDialogHost().RefreshChildWindows(6);
    --closing;
    GetDialogHost().StartSound();
  }
  // This is outside the block above, so the control also comes back after a direct Destroy or a
  // failed creation.
  if (placeholder) {
    plat::ShowWindow(placeholder, plat::kSwShowNormal);
    placeholder = nullptr;
  }
}

// Leaves the sound, the skinning flag and the hidden control to Close. The palette handle is only
// forgotten, not deleted, because it isn't owned.
void VideoWindow::Destroy() {
  if (videoWindow) {
    plat::SendMessage(videoWindow, plat::kMciStop, 0, 0);
    plat::SendMessage(videoWindow, plat::kWmClose, 0, 0);
  }
  videoWindow = nullptr;
  palette = nullptr;
}

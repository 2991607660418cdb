// Skinned animation controls: the clip runs on a media device of the control's own, its
// colours merged into the library's palette, its frames reported to the parent as they
// show.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/controls/Animate.h"
#include "platform/kernel/Paths.h"
#include "platform/video/MciDevice.h"
#include "ui/skin/WplControls.h"
#include "ui/skin/WplInternal.h"

using namespace wplint;

namespace {

// Plays clips through a media device whose number is kept in the window property kPropExtra, where
// each handler looks it up. Open closes any earlier clip, opens the new one, merges its colours
// and stores the device; Play then fits picture and window together and starts the range. While
// the clip runs, the device's signals come back to VideoProc and are passed on to the parent as
// frame notices. Close ends the device, at the latest when the window is destroyed.
constexpr uint16_t kFrameShown = 99;  // WM_COMMAND code: lParam the frame
constexpr int kFixedEntries = 10;     // the system's colours at each end of the palette

// Gives each opened clip a fresh alias, so several controls can have devices open at once.
int gAliasCounter = 0;

// A window without the property yields 0, which callers take as no clip open.
plat::MciDevice DeviceOf(plat::Hwnd v) {
  return static_cast<plat::MciDevice>(reinterpret_cast<uintptr_t>(plat::GetProp(v, kPropExtra)));
}

void Close(plat::Hwnd v) {
  if (plat::MciDevice d = DeviceOf(v)) plat::MciClose(d);
  // Removed along with the device, so a second Close finds nothing and does no harm.
  plat::RemoveProp(v, kPropExtra);
}

void SayMediaError(uint32_t error) {
  char text[128] = {};
  plat::MciGetErrorString(error, text, sizeof text);
  wplDebugPrint("%s\n", text);
}

// Posted, not sent: the parent handles it after the current call has returned, so its handler
// cannot re-enter a half-finished operation.
void Tell(plat::Hwnd v, uint16_t code, plat::LParam lp) {
  if (plat::Hwnd parent = plat::GetParent(v))
    plat::PostMessage(parent, plat::kWmCommand,
                      plat::MakeWParam(static_cast<uint32_t>(plat::GetDlgCtrlID(v)), code), lp);
}

// A bare name is looked for beside the program, with the clip extension when it has none.
std::string ClipPath(const char* name) {
  std::string path = name;
  if (path.find_first_of("\\/:") == std::string::npos) {
    std::string module = plat::GetModuleFileName();
    size_t slash = module.find_last_of("\\/");
    if (slash != std::string::npos) path = module.substr(0, slash + 1) + path;
  }
  size_t last = path.find_last_of("\\/:");
  // The dot is searched for only from the last separator on, so one in a folder name, as in
  // v1.2\intro, does not pass for an extension.
  if (path.find('.', last == std::string::npos ? 0 : last) == std::string::npos) path += ".AVI";
  return path;
}

void MergePalette(plat::MciDevice d) {
  const WplOptions& o = S().options;
  plat::Hpalette library = wplGetPalette();
  plat::Hpalette video = nullptr;
  // The media calls return 0 for success, so a nonzero status ends the merge here. Without the
  // program's callback or a library palette there is nothing to merge.
  if (!o.videoPalette || !library || plat::MciStatusPalette(d, &video) || !video) return;
  std::vector<plat::PaletteEntry> ve(256), le(256);
  uint32_t vn = plat::GetPaletteEntries(video, 0, 256, ve.data());
  uint32_t ln = plat::GetPaletteEntries(library, 0, 256, le.data());
  uint32_t n = std::min(vn, ln);
  // Runs before the colours are collected, so changes it makes to the clip's entries take effect.
  o.videoPalette(ve.data(), le.data(), n);
  for (uint32_t i = 0; i < n; ++i) ve[i].peFlags = le[i].peFlags;
  // With 256 shared entries n becomes 246, and entries 10 to 245 are replaced, 236 colours. A
  // table of 200 keeps its end and gives entries 10 to 199.
  if (n > 256 - kFixedEntries) n -= kFixedEntries;
  if (n <= kFixedEntries) return;
  std::vector<uint32_t> colours;
  for (uint32_t i = kFixedEntries; i < n; ++i)
    colours.push_back(plat::Rgb(ve[i].peRed, ve[i].peGreen, ve[i].peBlue));
  wplSetPaletteRange(kFixedEntries, static_cast<uint32_t>(colours.size()), colours.data());
}

plat::LResult Play(plat::Hwnd v, plat::WParam repeat, plat::LParam range);

// Returns the clip's length, or 0 when nothing was opened.
plat::LResult Open(plat::Hwnd v, plat::LParam lp) {
  // Comes before the name is checked, so opening with null simply closes the current clip.
  Close(v);
  auto name = reinterpret_cast<const char*>(lp);
  if (!name) return 0;
  // Clips by resource number are not part of this platform; a name is a text.
  if (reinterpret_cast<uintptr_t>(name) < 0x10000) return 0;
  char alias[16];
  std::snprintf(alias, sizeof alias, "x%d", ++gAliasCounter);
  plat::MciDevice d = 0;
  if (uint32_t error = plat::MciOpenVideo(ClipPath(name).c_str(), alias, v, &d)) {
    SayMediaError(error);
    return 0;
  }
  MergePalette(d);
  plat::MciSetVideoPalette(d, S().options.palette);
  // Must be stored before the automatic start below, because Play finds the device through this
  // property.
  plat::SetProp(v, kPropExtra, reinterpret_cast<plat::Handle>(static_cast<uintptr_t>(d)));
  uint32_t length = 0;
  plat::MciStatusLength(d, &length);
  if (static_cast<uint32_t>(plat::GetWindowLong(v, plat::kGwlStyle)) & plat::kAcsAutoPlay)
    Play(v, 1, plat::MakeLParam(0, 0xFFFF));
  return static_cast<plat::LResult>(length);
}

// A centred clip keeps the control's size: 160 by 120 in a client of 320 by 240 starts at 80,60,
// and a larger clip gets negative offsets. Otherwise the control takes the clip's size.
void Place(plat::Hwnd v, plat::MciDevice d) {
  plat::Hpalette palette = nullptr;
  plat::Hdc dc = plat::GetDC(v);
  if (!plat::MciStatusPalette(d, &palette) && palette && dc) {
    plat::SelectPalette(dc, palette, false);
    plat::RealizePalette(dc);
  }
  if (dc) plat::ReleaseDC(v, dc);
  plat::MciWindow(d, v);
  plat::Rect source, client;
  plat::MciWhereSource(d, &source);
  plat::GetClientRect(v, &client);
  plat::Rect dest{0, 0, source.Width(), source.Height()};
  if (static_cast<uint32_t>(plat::GetWindowLong(v, plat::kGwlStyle)) & plat::kAcsCenter) {
    plat::OffsetRect(&dest, (client.Width() - source.Width()) / 2,
                     (client.Height() - source.Height()) / 2);
  } else {
    plat::SetWindowPos(v, nullptr, 0, 0, source.Width(), source.Height(),
                       plat::kSwpNoMove | plat::kSwpNoZOrder | plat::kSwpNoActivate);
  }
  plat::MciPutDestination(d, dest);
}

// 0xFFFF becomes -1, the mark for an open end.
int FrameOf(uint16_t word) { return word == 0xFFFF ? -1 : word; }

// Handles a range whose ends are equal. For -1, a repeat of 0 only returns the current position,
// and another repeat shows the last frame, 49 in a clip of 50. Frames outside the clip and failed
// seeks return 0 without a notice.
plat::LResult ShowFrame(plat::Hwnd v, plat::MciDevice d, int frame, plat::WParam repeat) {
  uint32_t length = 0, position = 0;
  plat::MciStatusLength(d, &length);
  plat::MciStatusPosition(d, &position);
  if (frame == -1) {
    if (repeat == 0) return static_cast<plat::LResult>(position);
    frame = static_cast<int>(length) - 1;
  }
  if (frame < 0 || frame >= static_cast<int>(length)) return 0;
  if (plat::MciSeek(d, frame)) return 0;
  Tell(v, kFrameShown, frame);
  return 1;
}

plat::LResult Play(plat::Hwnd v, plat::WParam repeat, plat::LParam range) {
  plat::MciDevice d = DeviceOf(v);
  if (!d) return 0;
  Place(v, d);
  auto r = static_cast<uintptr_t>(range);
  int from = FrameOf(plat::LoWord(r)), to = FrameOf(plat::HiWord(r));
  if (from == to) return ShowFrame(v, d, from, repeat);
  // A failure here costs only the frame notices, so it is logged and the clip still plays.
  if (uint32_t error = plat::MciSignalEveryFrame(d, v)) SayMediaError(error);
  // The frames asked for are the frames played.
  if (plat::MciPlay(d, from, to, static_cast<int>(repeat) == -1, v)) return 0;
  Tell(v, plat::kAcnStart, reinterpret_cast<plat::LParam>(v));
  return 1;
}

plat::LResult VideoProc(plat::Hwnd v, uint32_t m, plat::WParam wp, plat::LParam lp) {
  switch (m) {
    case plat::kWmSetFont:
      return wplCallOldProc(
          v, m, reinterpret_cast<plat::WParam>(wplScaleFont(v, reinterpret_cast<plat::Hfont>(wp))),
          lp);
    case plat::kAcmOpen:
    case plat::kAcmOpenW:
      return Open(v, lp);
    case plat::kAcmPlay:
      return Play(v, wp, lp);
    case plat::kAcmStop: {
      plat::MciDevice d = DeviceOf(v);
      bool stopped = d && plat::MciStop(d) == 0;
      // The stop notice goes out even if no clip was open or the stop failed; the return value
      // tells the difference.
      Tell(v, plat::kAcnStop, reinterpret_cast<plat::LParam>(v));
      return stopped;
    }
    case plat::kMmMciSignal:
      Tell(v, kFrameShown, lp);
      return 0;
    case plat::kWmPaint: {
      plat::MciDevice d = DeviceOf(v);
      // Without a clip the replaced procedure paints the control.
      if (!d) break;
      plat::PaintStruct ps;
      plat::Hdc dc = plat::BeginPaint(v, &ps);
      plat::MciUpdate(d, dc);
      plat::EndPaint(v, &ps);
      return 0;
    }
    case plat::kWmEraseBkgnd:
      return 1;
    case plat::kWmNcDestroy:
      // The device draws into this window, so it is closed before the window goes.
      Close(v);
      return wplControlDestroyed(v, m, wp, lp);
    default:
      break;
  }
  return wplCallOldProc(v, m, wp, lp);
}

bool VideoAccept(plat::Hwnd, uint32_t, uint32_t) { return true; }

}  // namespace

namespace wplint {
// No step after subclassing is set: the control keeps its size until Place fits it to a clip.
WplControlSkin VideoSkin() {
  WplControlSkin skin;
  skin.accept = VideoAccept;
  skin.proc = VideoProc;
  return skin;
}
}  // namespace wplint

// The animation control over a media device: the clip's frames drawn at the client area's
// top-left (centred with ACS_CENTER), the control otherwise painted in its parent's colour.
#include "platform/controls/Animate.h"

#include "platform/controls/ControlsImpl.h"
#include "platform/video/MciDevice.h"

namespace plat::controls {

namespace {

// Zero means no clip is open. The control owns the device and closes it before opening another and
// when the window is destroyed.
struct AnimateState {
  MciDevice device = 0;
};

uint32_t Style(Hwnd hwnd) { return static_cast<uint32_t>(GetWindowLong(hwnd, kGwlStyle)); }

void Close(AnimateState* s) {
  if (s->device) MciClose(s->device);
  s->device = 0;
}

// Needs an open device. With kAcsCenter, an 80 by 60 clip in a 200 by 100 client area lands at
// (60, 20); a clip larger than the area gets a negative offset and overhangs evenly.
void Place(Hwnd hwnd, AnimateState* s) {
  Rect source, client;
  MciWhereSource(s->device, &source);
  GetClientRect(hwnd, &client);
  Rect dest{0, 0, source.Width(), source.Height()};
  if (Style(hwnd) & kAcsCenter)
    OffsetRect(&dest, (client.Width() - source.Width()) / 2,
               (client.Height() - source.Height()) / 2);
  MciPutDestination(s->device, dest);
}

int FrameOf(uint16_t word) { return word == 0xFFFF ? -1 : word; }

LResult Play(Hwnd hwnd, AnimateState* s, WParam repeat, LParam range) {
  if (!s->device) return 0;
  auto r = static_cast<uintptr_t>(range);
  int from = FrameOf(LoWord(r)), to = FrameOf(HiWord(r));
  // Equal frame numbers mean showing one still frame: a seek and a repaint, with no kAcnStart. Two
  // 0xFFFF words both become -1 and go on to play instead.
  if (from == to && from >= 0) {
    if (MciSeek(s->device, from)) return 0;
    InvalidateRect(hwnd, nullptr, false);
    return 1;
  }
  if (MciPlay(s->device, from, to, static_cast<int>(repeat) == -1, hwnd)) return 0;
  Command(hwnd, kAcnStart);
  return 1;
}

LResult AnimateProcBody(Hwnd hwnd, AnimateState* s, uint32_t m, WParam wp, LParam lp) {
  switch (m) {
    case kWmPaint: {
      PaintStruct ps;
      Hdc dc = BeginPaint(hwnd, &ps);
      Rect c;
      GetClientRect(hwnd, &c);
      FillRect(dc, &c, ControlColors(hwnd, dc, kWmCtlColorStatic, kColorBtnFace));
      if (s->device) MciUpdate(s->device, dc);
      EndPaint(hwnd, &ps);
      return 0;
    }
    // Claims the erase as done, since painting fills the whole client area before the frame goes
    // on top.
    case kWmEraseBkgnd:
      return 1;
    case kAcmOpen:
    case kAcmOpenW: {
      // Closing comes before the name is checked, so a null name or a failed open still ends the
      // old clip.
      Close(s);
      auto name = reinterpret_cast<const char*>(lp);
      InvalidateRect(hwnd, nullptr, true);
      // Clips from resources by number are not part of this platform.
      if (!name || reinterpret_cast<uintptr_t>(name) < 0x10000) return 0;
      if (MciOpenVideo(name, nullptr, hwnd, &s->device)) return 0;
      MciWindow(s->device, hwnd);
      Place(hwnd, s);
      // The range packs 0 and 0xFFFF, which Play unpacks to frames 0 and -1; the repeat of -1
      // makes it loop.
      if (Style(hwnd) & kAcsAutoPlay) Play(hwnd, s, static_cast<WParam>(-1), MakeLParam(0, 0xFFFF));
      return 1;
    }
    case kAcmPlay:
      return Play(hwnd, s, wp, lp);
    case kAcmStop: {
      bool stopped = s->device && MciStop(s->device) == 0;
      if (stopped) Command(hwnd, kAcnStop);
      return stopped;
    }
    case kWmDestroy:
      Close(s);
      return 0;
    default:
      return DefWindowProc(hwnd, m, wp, lp);
  }
}

}  // namespace

void RegisterAnimateClass() {
  RegisterControlClass(kAnimateClass, StatefulProc<AnimateState, AnimateProcBody>, 0);
}

}  // namespace plat::controls

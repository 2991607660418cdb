/*
 * Runs clips as numbered devices that draw into a window handed to them. The devices live in one
 * shared map, and the calls look theirs up by id, answering an error if it is gone. MciPlay notes
 * the start time and sets a timer; Tick then works out the frame from the clock, Show draws and
 * signals it, and EndPlay stops the timer and posts the notification. Stopping, seeking, replaying
 * and closing also go through EndPlay, so a play that has begun is reported ended once.
 */
#include "platform/video/MciDevice.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/Gdi.h"
#include "platform/kernel/System.h"
#include "platform/video/AviClip.h"
#include "platform/video/ClipDrawing.h"
#include "platform/window/Messages.h"
#include "platform/window/Window.h"
#include "platform/window/WindowInternal.h"

namespace plat {

namespace {

constexpr uint32_t kShortestTick = 10;

struct Device {
  MciDevice id = 0;
  std::string alias;
  std::unique_ptr<video::AviClip> clip;
  Hpalette palette = nullptr;  // the clip's, owned
  Hpalette videoPalette = nullptr;
  Hwnd window = nullptr;
  Rect destination{};
  Hwnd notify = nullptr;
  Hwnd signal = nullptr;
  int position = 0;
  int from = 0;
  int to = 0;
  bool repeat = false;
  bool playing = false;
  uint32_t startMs = 0;
  uintptr_t timer = 0;
};

struct State {
  std::map<MciDevice, std::unique_ptr<Device>> devices;
  // Ids start at 1 because 0 stands for no device.
  MciDevice next = 1;
};

State& S() {
  static State state;
  return state;
}

Device* Find(MciDevice id) {
  auto it = S().devices.find(id);
  return it == S().devices.end() ? nullptr : it->second.get();
}

Device* FindByTimer(uintptr_t timer) {
  for (auto& [id, d] : S().devices)
    if (d->timer == timer) return d.get();
  return nullptr;
}

Rect DestinationOf(const Device& d) {
  // Until a destination is put, or when an empty one is, the picture goes to the top-left at the
  // clip's own size.
  if (!d.destination.IsEmpty()) return d.destination;
  return {0, 0, d.clip->Width(), d.clip->Height()};
}

void Draw(const Device& d, Hdc dc) {
  video::DrawClipFrame(dc, *d.clip, d.clip->DecodeFrame(d.position), DestinationOf(d));
}

void Show(Device& d, int frame) {
  // A frame already current is neither drawn nor signalled again, so ticks that fall within one
  // frame cost nothing.
  if (frame == d.position) return;
  d.position = frame;
  if (d.window) {
    Hdc dc = GetDC(d.window);
    Draw(d, dc);
    ReleaseDC(d.window, dc);
  }
  if (d.signal) PostMessage(d.signal, kMmMciSignal, d.id, static_cast<LParam>(d.position));
}

void EndPlay(Device& d, WParam how) {
  // An idle device posts nothing, so stopping twice notifies once. Clearing the timer id also
  // means that a tick still in the queue finds no device.
  if (!d.playing) return;
  d.playing = false;
  if (d.timer) KillTimer(nullptr, d.timer);
  d.timer = 0;
  if (d.notify) PostMessage(d.notify, kMmMciNotify, how, static_cast<LParam>(d.id));
}

// Frames follow the clock and are not counted, so a late tick skips some. Playing 2 to 5 at 100000
// microseconds a frame, 350 ms gives step 3 and frame 5. At 400 ms step 4 reaches the span of 4:
// the play ends, or when repeating wraps to frame 2.
void Tick(Hwnd, uint32_t, uintptr_t timer, uint32_t) {
  Device* d = FindByTimer(timer);
  if (!d || !d->playing) return;
  // 64 bits are needed because elapsed times 1000 would overflow 32 bits after some 71 minutes,
  // which a repeating play can reach.
  const uint64_t elapsed = TimeGetTime() - d->startMs;
  const int span = d->to - d->from + 1;
  int64_t step = static_cast<int64_t>(elapsed * 1000 / d->clip->MicroSecondsPerFrame());
  if (d->repeat) step %= span;
  if (step >= span) {
    Show(*d, d->to);
    EndPlay(*d, kMciNotifySuccessful);
    return;
  }
  Show(*d, d->from + static_cast<int>(step));
}

}  // namespace

uint32_t MciOpenVideo(const char* file, const char* alias, Hwnd notify, MciDevice* device) {
  win::EnsureStarted();
  // Cleared first, so the caller holds 0 after any failure.
  if (device) *device = 0;
  if (alias && *alias && MciGetDeviceId(alias)) return kMciErrDuplicateAlias;
  auto clip = video::AviClip::Open(file);
  if (!clip) return kMciErrCannotOpenFile;
  auto d = std::make_unique<Device>();
  d->id = S().next++;
  // A device without an alias keeps an empty one, which MciGetDeviceId refuses to look up, so any
  // number of them can be open.
  d->alias = alias ? alias : "";
  d->notify = notify;
  d->palette = video::CreateClipPalette(clip->Palette());
  d->clip = std::move(clip);
  if (device) *device = d->id;
  S().devices[d->id] = std::move(d);
  return 0;
}

uint32_t MciClose(MciDevice id) {
  Device* d = Find(id);
  if (!d) return kMciErrInvalidDevice;
  // The play must end while the device still exists, since EndPlay needs its timer and notify
  // window. The palette from CreateClipPalette is deleted here; one set with MciSetVideoPalette is
  // left to its owner.
  EndPlay(*d, kMciNotifyAborted);
  if (d->palette) DeleteObject(HandleCast<Hgdiobj>(d->palette));
  S().devices.erase(id);
  return 0;
}

MciDevice MciGetDeviceId(const char* alias) {
  if (!alias || !*alias) return 0;
  for (auto& [id, d] : S().devices)
    if (d->alias == alias) return id;
  return 0;
}

uint32_t MciPlay(MciDevice id, int from, int to, bool repeat, Hwnd notify) {
  Device* d = Find(id);
  if (!d) return kMciErrInvalidDevice;
  const int last = d->clip->FrameCount() - 1;
  if (from < 0) from = d->position;
  if (to < 0) to = last;
  // The range is checked before the running play is touched, so a refused call leaves it going.
  if (from > last || to > last || to < from) return kMciErrOutOfRange;
  // This comes before the notify window is replaced, so word of the superseded play goes to the
  // window that was waiting for it.
  EndPlay(*d, kMciNotifySuperseded);
  d->notify = notify ? notify : d->notify;
  d->from = from;
  d->to = to;
  d->repeat = repeat;
  d->playing = true;
  d->startMs = TimeGetTime();
  // No frame has this number, so Show draws and signals the first frame even if it was already the
  // current one.
  d->position = -1;
  Show(*d, from);
  // Ticks come at half the frame time, but no faster than every 10 ms: 100000 microseconds give 50
  // ms, while 15000 would give 7 and is raised to 10.
  d->timer =
      SetTimer(nullptr, 0, std::max(kShortestTick, d->clip->MicroSecondsPerFrame() / 2000), Tick);
  return 0;
}

uint32_t MciStop(MciDevice id) {
  Device* d = Find(id);
  if (!d) return kMciErrInvalidDevice;
  EndPlay(*d, kMciNotifyAborted);
  return 0;
}

uint32_t MciSeek(MciDevice id, int frame) {
  Device* d = Find(id);
  if (!d) return kMciErrInvalidDevice;
  if (frame < 0 || frame >= d->clip->FrameCount()) return kMciErrOutOfRange;
  EndPlay(*d, kMciNotifyAborted);
  Show(*d, frame);
  return 0;
}

uint32_t MciStatusLength(MciDevice id, uint32_t* frames) {
  Device* d = Find(id);
  if (!d) return kMciErrInvalidDevice;
  *frames = static_cast<uint32_t>(d->clip->FrameCount());
  return 0;
}

uint32_t MciStatusPosition(MciDevice id, uint32_t* frame) {
  Device* d = Find(id);
  if (!d) return kMciErrInvalidDevice;
  *frame = static_cast<uint32_t>(std::max(d->position, 0));
  return 0;
}

uint32_t MciStatusPalette(MciDevice id, Hpalette* palette) {
  Device* d = Find(id);
  if (!d) return kMciErrInvalidDevice;
  *palette = d->palette;
  return 0;
}

uint32_t MciSetVideoPalette(MciDevice id, Hpalette palette) {
  Device* d = Find(id);
  if (!d) return kMciErrInvalidDevice;
  d->videoPalette = palette;
  return 0;
}

uint32_t MciWindow(MciDevice id, Hwnd window) {
  Device* d = Find(id);
  if (!d) return kMciErrInvalidDevice;
  d->window = window;
  return 0;
}

uint32_t MciWhereSource(MciDevice id, Rect* source) {
  Device* d = Find(id);
  if (!d) return kMciErrInvalidDevice;
  *source = {0, 0, d->clip->Width(), d->clip->Height()};
  return 0;
}

uint32_t MciPutDestination(MciDevice id, const Rect& destination) {
  Device* d = Find(id);
  if (!d) return kMciErrInvalidDevice;
  d->destination = destination;
  return 0;
}

uint32_t MciUpdate(MciDevice id, Hdc dc) {
  Device* d = Find(id);
  if (!d) return kMciErrInvalidDevice;
  Draw(*d, dc);
  return 0;
}

uint32_t MciSignalEveryFrame(MciDevice id, Hwnd notify) {
  Device* d = Find(id);
  if (!d) return kMciErrInvalidDevice;
  d->signal = notify;
  return 0;
}

bool MciGetErrorString(uint32_t error, char* text, int size) {
  if (!text || size <= 0) return false;
  const char* what = "Unknown media error.";
  switch (error) {
    case 0:
      what = "The command succeeded.";
      break;
    case kMciErrInvalidDevice:
      what = "The device is not open.";
      break;
    case kMciErrOutOfRange:
      what = "The frame is outside the clip.";
      break;
    case kMciErrCannotOpenFile:
      what = "The clip cannot be opened.";
      break;
    case kMciErrDuplicateAlias:
      what = "The alias is in use.";
      break;
    default:
      break;
  }
  std::snprintf(text, static_cast<size_t>(size), "%s", what);
  // An unknown code still gets a text but answers false. It is recognised by its first letter, so
  // no other text here may begin with a capital U.
  return error == 0 || what[0] != 'U';
}

}  // namespace plat

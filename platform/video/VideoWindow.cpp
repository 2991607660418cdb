/*
 * Implements a window class that plays a clip in its own client area, with sound. MCIWndCreate
 * makes the window and its Player, and VideoProc finds that Player again for later messages,
 * passing the commands to Dispatch. Play records the clock and position and starts the sound and a
 * timer; on a tick, OnTick derives the position, invalidates the window if the frame changed and
 * tops up the sound buffer. The picture itself is decoded and drawn in Paint. Sound and picture
 * both start from positionMs but run on their own clocks.
 */
#include "platform/video/VideoWindow.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "platform/gdi/Gdi.h"
#include "platform/kernel/System.h"
#include "platform/sound/DirectSound.h"
#include "platform/video/AviClip.h"
#include "platform/video/ClipDrawing.h"
#include "platform/window/Icons.h"
#include "platform/window/Messages.h"
#include "platform/window/Window.h"
#include "platform/window/WindowInternal.h"

namespace plat {

namespace {

constexpr uintptr_t kFrameTimer = 1;
constexpr uint32_t kShortestTick = 10;
// The sound buffer holds this much; each tick refills what has played.
constexpr uint32_t kStreamMs = 1000;

// Positions are in milliseconds, and shownFrame is the frame Paint will draw, -1 with no clip
// open. writeAt goes round within streamBytes, while audioFed only grows during a play and never
// passes the end of the clip's sound.
struct Player {
  Hwnd window = nullptr;
  Hwnd parent = nullptr;
  uint32_t style = 0;
  std::unique_ptr<video::AviClip> clip;
  Hpalette clipPalette = nullptr;
  Hpalette palette = nullptr;  // the one in use: the clip's or one set on the window
  bool playing = false;
  uint32_t startMs = 0;
  uint32_t startPositionMs = 0;
  uint32_t positionMs = 0;
  int shownFrame = -1;
  DirectSound* device = nullptr;
  DirectSoundBuffer* stream = nullptr;
  uint32_t streamBytes = 0;
  uint32_t writeAt = 0;   // where the next write goes in the buffer
  uint32_t audioFed = 0;  // clip bytes handed to the buffer
};

std::map<Hwnd, std::unique_ptr<Player>>& Players() {
  static std::map<Hwnd, std::unique_ptr<Player>> players;
  return players;
}

Player* Find(Hwnd window) {
  auto it = Players().find(window);
  return it == Players().end() ? nullptr : it->second.get();
}

void Notify(Player& p, LParam mode) {
  // The parent is told of mode changes only if the window was created with the notify style.
  if ((p.style & kMciWndfNotifyMode) && p.parent)
    PostMessage(p.parent, kMciWndmNotifyMode, reinterpret_cast<WParam>(p.window), mode);
}

void ReleaseSound(Player& p) {
  // The buffer goes before the device that made it. Cleared pointers make a second call harmless,
  // and StartSound and StopPlaying both call this without checking.
  if (p.stream) {
    p.stream->Stop();
    p.stream->Release();
    p.stream = nullptr;
  }
  if (p.device) {
    p.device->Release();
    p.device = nullptr;
  }
}

// Writes the next clip sound (silence past its end) into that region of the buffer.
void WriteSound(Player& p, uint32_t at, uint32_t size) {
  // A region that runs past the buffer's end comes back as two parts: 200 bytes at 900 in a buffer
  // of 1000 are 100 at the end and 100 at the start. Without a wrap the second part is empty.
  void* part[2] = {nullptr, nullptr};
  uint32_t bytes[2] = {0, 0};
  if (DsFailed(p.stream->Lock(at, size, &part[0], &bytes[0], &part[1], &bytes[1], 0))) return;
  const std::vector<uint8_t>& audio = p.clip->Audio();
  // 8-bit samples are unsigned with their middle at 0x80, while 16-bit ones are signed around 0.
  const uint8_t silence = p.clip->AudioFormat().wBitsPerSample == 8 ? 0x80 : 0;
  for (int i = 0; i < 2; ++i) {
    auto* out = static_cast<uint8_t*>(part[i]);
    const uint32_t fromClip =
        std::min<uint32_t>(bytes[i], static_cast<uint32_t>(audio.size()) - p.audioFed);
    if (fromClip) std::memcpy(out, audio.data() + p.audioFed, fromClip);
    if (out) std::memset(out + fromClip, silence, bytes[i] - fromClip);
    p.audioFed += fromClip;
  }
  p.stream->Unlock(part[0], bytes[0], part[1], bytes[1]);
  p.writeAt = (at + size) % p.streamBytes;
}

// Refills what has played since the last tick.
void FeedSound(Player& p) {
  if (!p.stream) return;
  uint32_t play = 0;
  uint32_t write = 0;
  if (DsFailed(p.stream->GetCurrentPosition(&play, &write))) return;
  // This is the distance from the write position round to the play cursor: in a buffer of 22050,
  // writing at 4000 with play at 1000 leaves 19050. A full turn would read as no room at all, so
  // ticks must come well within kStreamMs.
  uint32_t room = (play + p.streamBytes - p.writeAt) % p.streamBytes;
  // Only whole blocks are written, or the samples and channels after them would be shifted.
  room -= room % p.clip->AudioFormat().nBlockAlign;
  if (room) WriteSound(p, p.writeAt, room);
}

void StartSound(Player& p) {
  ReleaseSound(p);
  if (!p.clip->HasAudio()) return;
  // The sound starts at the block containing the position: at 22050 bytes a second with 2-byte
  // blocks, 100 ms is byte 2205, rounded down to 2204. Past the end it is held to the sound's
  // size, which keeps the subtraction in WriteSound from going below zero.
  const uint32_t fromByte = static_cast<uint32_t>(static_cast<uint64_t>(p.positionMs) *
                                                  p.clip->AudioFormat().nAvgBytesPerSec / 1000);
  const uint32_t align = p.clip->AudioFormat().nBlockAlign;
  p.audioFed = std::min<uint32_t>(fromByte - fromByte % align,
                                  static_cast<uint32_t>(p.clip->Audio().size()));
  // Failing here or at the buffer only loses the sound; the pictures go by TimeGetTime and carry
  // on.
  if (DsFailed(DirectSoundCreate(nullptr, &p.device, nullptr))) {
    DebugPrintf("Video: no sound device for the clip; it plays silent\n");
    p.device = nullptr;
    return;
  }
  p.device->SetCooperativeLevel(p.window, kDssclNormal);
  const WaveFormatEx& format = p.clip->AudioFormat();
  p.streamBytes = format.nAvgBytesPerSec * kStreamMs / 1000;
  p.streamBytes -= p.streamBytes % align;
  DsBufferDesc desc;
  desc.dwFlags = kDsbcapsGetCurrentPosition2 | kDsbcapsCtrlVolume;
  desc.dwBufferBytes = p.streamBytes;
  desc.lpwfxFormat = &format;
  if (DsFailed(p.device->CreateSoundBuffer(&desc, &p.stream, nullptr))) {
    DebugPrintf("Video: the clip's sound buffer cannot be made; it plays silent\n");
    p.stream = nullptr;
    ReleaseSound(p);
    return;
  }
  // The whole buffer is filled before it starts.
  WriteSound(p, 0, p.streamBytes);
  // The buffer has to loop, since FeedSound keeps refilling the part already played.
  p.stream->Play(0, 0, kDsbplayLooping);
}

// The position is kept, so a later Play goes on from there. The parent hears of a stop only if the
// clip was really playing and the caller asks for it.
void StopPlaying(Player& p, bool notify) {
  const bool was = p.playing;
  p.playing = false;
  KillTimer(p.window, kFrameTimer);
  ReleaseSound(p);
  if (notify && was) Notify(p, kMciModeStop);
}

int FrameAt(const Player& p, uint32_t ms) {
  return static_cast<int>(static_cast<uint64_t>(ms) * 1000 / p.clip->MicroSecondsPerFrame());
}

void ShowFrameAt(Player& p, uint32_t ms) {
  // The clip's very end falls one past the last frame: at 100000 microseconds a frame, 1000 ms of
  // a 10-frame clip gives 10, held to 9.
  const int frame = std::min(FrameAt(p, ms), p.clip->FrameCount() - 1);
  if (frame != p.shownFrame) {
    p.shownFrame = frame;
    InvalidateRect(p.window, nullptr, false);
  }
}

void OnTick(Player& p) {
  if (!p.playing || !p.clip) return;
  // Measured from the start of the play and not added up tick by tick, so late ticks cause no
  // drift.
  p.positionMs = p.startPositionMs + (TimeGetTime() - p.startMs);
  if (p.positionMs >= p.clip->LengthMs()) {
    // Resting exactly at the length is what tells the next Play to begin again from 0.
    p.positionMs = p.clip->LengthMs();
    ShowFrameAt(p, p.positionMs);
    StopPlaying(p, true);
    return;
  }
  ShowFrameAt(p, p.positionMs);
  FeedSound(p);
}

LResult Play(Player& p) {
  if (!p.clip) {
    Notify(p, kMciModeStop);
    return kMciErrNotOpen;
  }
  // An earlier timer and sound buffer are cleared without a stop notice, so the parent of a
  // restarted clip sees only the play notice.
  StopPlaying(p, false);
  if (p.positionMs >= p.clip->LengthMs()) p.positionMs = 0;
  p.playing = true;
  p.startMs = TimeGetTime();
  p.startPositionMs = p.positionMs;
  ShowFrameAt(p, p.positionMs);
  StartSound(p);
  const uint32_t tick = std::max(kShortestTick, p.clip->MicroSecondsPerFrame() / 1000 / 2);
  SetTimer(p.window, kFrameTimer, tick, nullptr);
  Notify(p, kMciModePlay);
  return kMciNoError;
}

void CloseClip(Player& p) {
  StopPlaying(p, false);
  // The window must not go on offering a palette about to be deleted. A palette set from outside
  // is left alone, as it is not the player's to delete.
  if (p.palette == p.clipPalette) p.palette = nullptr;
  if (p.clipPalette) DeleteObject(HandleCast<Hgdiobj>(p.clipPalette));
  p.clipPalette = nullptr;
  p.clip.reset();
  p.shownFrame = -1;
  p.positionMs = 0;
}

void FitToClip(Player& p) {
  // A maximised window keeps its size, and Paint stretches the picture over it.
  if (IsZoomed(p.window)) return;
  Rect r{0, 0, p.clip->Width(), p.clip->Height()};
  AdjustWindowRect(&r, static_cast<uint32_t>(GetWindowLong(p.window, kGwlStyle)), false);
  SetWindowPos(p.window, nullptr, 0, 0, r.Width(), r.Height(),
               kSwpNoMove | kSwpNoZOrder | kSwpNoActivate);
}

LResult Open(Player& p, const char* file) {
  // The old clip is closed before the new one is tried, so a failed open leaves the window empty
  // and painted black.
  CloseClip(p);
  p.clip = video::AviClip::Open(file);
  InvalidateRect(p.window, nullptr, true);
  if (!p.clip) return kMciErrInvalidFile;
  p.clipPalette = video::CreateClipPalette(p.clip->Palette());
  p.palette = p.clipPalette;
  p.shownFrame = 0;
  FitToClip(p);
  return kMciNoError;
}

void Paint(Player& p) {
  PaintStruct paint;
  Hdc dc = BeginPaint(p.window, &paint);
  if (!dc) return;
  Rect client;
  GetClientRect(p.window, &client);
  const uint8_t* pixels = p.clip ? p.clip->DecodeFrame(std::max(p.shownFrame, 0)) : nullptr;
  if (!pixels) {
    FillRect(dc, &client, HandleCast<Hbrush>(GetStockObject(kBlackBrush)));
    EndPaint(p.window, &paint);
    return;
  }
  video::DrawClipFrame(dc, *p.clip, pixels, client);
  EndPaint(p.window, &paint);
}

// A playing clip is restarted from the new position, which refills the sound buffer and sends the
// play notice again. Seeking to the end while playing therefore starts over from 0, by the check
// in Play.
LResult Seek(Player& p, uint32_t ms) {
  if (!p.clip) return kMciErrNotOpen;
  const bool was = p.playing;
  StopPlaying(p, false);
  p.positionMs = std::min(ms, p.clip->LengthMs());
  ShowFrameAt(p, p.positionMs);
  if (was) return Play(p);
  return kMciNoError;
}

LResult Dispatch(Player& p, uint32_t message, WParam wParam, LParam lParam) {
  switch (message) {
    case kMciWndmOpen:
      return Open(p, reinterpret_cast<const char*>(lParam));
    case kMciPlay:
      return Play(p);
    case kMciStop:
      if (!p.clip) return kMciErrNotOpen;
      StopPlaying(p, true);
      return kMciNoError;
    case kMciSeek:
      return Seek(p, static_cast<uint32_t>(lParam));
    case kMciWndmGetPalette:
      return reinterpret_cast<LResult>(p.palette);
    case kMciWndmSetPalette:
      p.palette = reinterpret_cast<Hpalette>(wParam);
      return 0;
    case kMciWndmRealize:
      return 0;  // the desktop is true colour: there is no system palette to realise into
    case kMciWndmGetLength:
      return p.clip ? p.clip->LengthMs() : 0;
    case kMciWndmGetPosition:
      return p.positionMs;
    case kMciWndmGetMode:
      return p.playing ? kMciModePlay : kMciModeStop;
    default:
      // Tells VideoProc that the message is not one of the player's and should go to
      // DefWindowProc.
      return -1;
  }
}

LResult VideoProc(Hwnd window, uint32_t message, WParam wParam, LParam lParam) {
  Player* p = Find(window);
  // Messages sent while CreateWindowEx is still running arrive before the Player is in the map and
  // get the default handling.
  if (!p) return DefWindowProc(window, message, wParam, lParam);
  switch (message) {
    case kWmTimer:
      if (wParam == kFrameTimer) OnTick(*p);
      return 0;
    case kWmPaint:
      Paint(*p);
      return 0;
    case kWmEraseBkgnd:
      // Claims the background is erased: Paint covers the whole client area, so erasing first
      // would only flicker.
      return 1;
    case kWmDestroy:
      CloseClip(*p);
      // This destroys the Player, so p must not be used afterwards.
      Players().erase(window);
      return 0;
    default:
      break;
  }
  const LResult answer = Dispatch(*p, message, wParam, lParam);
  // A palette handle is passed on whatever its value, even one equal to the -1 that marks an
  // unhandled message.
  if (answer != -1 || message == kMciWndmGetPalette) return answer;
  return DefWindowProc(window, message, wParam, lParam);
}

void RegisterVideoClass() {
  WndClass existing;
  // Registers the class on the first call only; later windows find it there.
  if (GetClassInfo(nullptr, kMciWndClass, &existing)) return;
  WndClassEx wc;
  wc.lpfnWndProc = VideoProc;
  wc.hCursor = LoadCursor(nullptr, MakeIntResource(kIdcArrow));
  wc.lpszClassName = kMciWndClass;
  RegisterSystemClass(&wc);
}

}  // namespace

Hwnd MCIWndCreate(Hwnd parent, Hinstance instance, uint32_t style, const char* file) {
  win::EnsureStarted();
  RegisterVideoClass();
  // The class's own bits (no play bar, no menu, notify mode) sit below the window styles.
  uint32_t windowStyle = style & 0xFFFF0000u;
  if (!(windowStyle & (kWsChild | kWsPopup))) windowStyle |= kWsChild;
  const bool visible = (windowStyle & kWsVisible) != 0;
  // Created hidden and shown only after the open, so that it first appears at the clip's size. The
  // 320 by 240 remains when no clip is opened.
  Hwnd window = CreateWindowEx(0, kMciWndClass, "", windowStyle & ~kWsVisible, 0, 0, 320, 240,
                               parent, nullptr, instance, nullptr);
  if (!window) return nullptr;
  auto player = std::make_unique<Player>();
  player->window = window;
  player->parent = parent;
  player->style = style;
  Players()[window] = std::move(player);
  // The answer is not looked at: with a clip that fails to open, the caller still gets a window
  // and can send another open message.
  if (file && *file) SendMessage(window, kMciWndmOpen, 0, reinterpret_cast<LParam>(file));
  if (visible) ShowWindow(window, (windowStyle & kWsMaximize) ? kSwShowMaximized : kSwShowNormal);
  return window;
}

}  // namespace plat

// The SDL2 back-end: one host window showing the desktop, scaled when the window or the
// full screen is larger, with its input translated for the window system.
#include <SDL2/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <vector>

#include "platform/backend/HostFactory.h"
#include "platform/backend/SdlJoystick.h"
#include "platform/backend/SdlKeys.h"
#include "platform/backend/SdlPresenter.h"
#include "platform/backend/SdlX11.h"
#include "platform/input/Input.h"
#include "platform/window/Icons.h"

namespace plat {

namespace {

class SdlHost : public HostBackend {
 public:
  SdlHost() {
    // SIGTERM and SIGINT are the platform's (a session end), not a close of the window.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (!StartVideo()) {
      DebugPrintf("SDL: cannot start video: %s\n", SDL_GetError());
      std::fprintf(stderr,
                   "kestro: found no display to show the window on; to run without one, set "
                   "KESTRO_PLATFORM=headless\n");
      return;
    }
    started_ = true;
    wakeEvent_ = SDL_RegisterEvents(1);
    // The host's own events tell when its window is destroyed from outside.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "1");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    // The window's own surface, not one SDL would put behind a GL texture of its own.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  }
  ~SdlHost() override {
    CloseAudio();
    Close();
    for (auto& c : cursors_) SDL_FreeCursor(c.second);
    // With its window destroyed from outside, SDL's clean-up would only fail on it (and Xlib
    // end the process with an error): the process ends without it.
    if (started_ && !lost_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  }

  const char* Name() const override { return "sdl"; }
  int JoystickSlots() override { return started_ ? joysticks_.Slots() : 0; }
  bool ReadJoystick(int slot, HostJoystick* out) override { return joysticks_.Read(slot, out); }
  std::unique_ptr<HostForceDevice> OpenForceDevice(int slot) override {
    return started_ ? joysticks_.OpenForceDevice(slot) : nullptr;
  }
  bool Started() const override { return started_; }

  bool Open(int width, int height) override {
    if (!started_) return false;  // the start said why
    Close();
    window_ = SDL_CreateWindow(
        title_.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
        SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE | (framed_ ? 0 : SDL_WINDOW_BORDERLESS));
    if (!window_) {
      DebugPrintf("SDL: cannot open a window: %s\n", SDL_GetError());
      std::fprintf(stderr, "kestro: cannot open the window: %s\n", SDL_GetError());
      return false;
    }
    if (!presenter_.Prepare(window_, width, height, fullScreen_)) {
      Close();
      return false;
    }
    width_ = width;
    height_ = height;
    maximized_ = false;
    x11_ = WatchHostX11Window(window_);
    x11Motion_ = false;
    row_.assign(static_cast<size_t>(width), 0);
    SDL_StartTextInput();
    if (fullScreen_) ApplyFullScreen();
    return true;
  }

  void Close() override {
    presenter_.Release();
    if (window_) SDL_DestroyWindow(window_);
    ForgetHostX11Window();
    window_ = nullptr;
  }

  void SetTitle(const char* title) override {
    title_ = title ? title : "";
    // The host title is UTF-8; the system's text is Windows-1252.
    std::string utf8 = Cp1252ToUtf8(title_);
    if (window_) SDL_SetWindowTitle(window_, utf8.c_str());
  }

  void SetFullScreen(bool fullScreen) override {
    const bool was = fullScreen_;
    fullScreen_ = fullScreen;
    if (!window_) return;
    if (fullScreen && !was) {
      SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
      SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
    }
    ApplyFullScreen();
  }
  bool IsFullScreen() const override { return fullScreen_; }
  void Minimize() override {
    if (window_) SDL_MinimizeWindow(window_);
  }
  void Restore() override {
    if (!window_) return;
    SDL_RestoreWindow(window_);
    if (maximized_) {
      maximized_ = false;
      SDL_SetWindowSize(window_, normal_.w, normal_.h);
      SDL_SetWindowPosition(window_, normal_.x, normal_.y);
    }
  }
  // The host's screen is filled by size, not by asking a window manager, so that it works
  // where none runs (and a borderless window is not left to one's idea of maximising).
  void Maximize() override {
    if (!window_) return;
    int display = SDL_GetWindowDisplayIndex(window_);
    SDL_Rect usable;
    if (display < 0 || SDL_GetDisplayUsableBounds(display, &usable) != 0) return;
    if (!maximized_) {
      SDL_GetWindowPosition(window_, &normal_.x, &normal_.y);
      SDL_GetWindowSize(window_, &normal_.w, &normal_.h);
    }
    maximized_ = true;
    SDL_SetWindowPosition(window_, usable.x, usable.y);
    SDL_SetWindowSize(window_, usable.w, usable.h);
  }
  void SetFramed(bool framed) override {
    framed_ = framed;
    if (window_) SDL_SetWindowBordered(window_, framed ? SDL_TRUE : SDL_FALSE);
  }
  bool GetPosition(int* x, int* y) const override {
    if (!window_) return false;
    SDL_GetWindowPosition(window_, x, y);
    return true;
  }
  void SetPosition(int x, int y) override {
    if (window_) SDL_SetWindowPosition(window_, x, y);
  }

  void Raise() override {
    if (window_) {
      SDL_RestoreWindow(window_);
      SDL_RaiseWindow(window_);
    }
  }

  // Where no window manager runs (a bare X server), the window is put over the screen and
  // back by hand: SDL would draw for the whole screen into a window that kept its size, and
  // show a corner of the picture zoomed.
  void ApplyFullScreen() {
    SDL_SetWindowFullscreen(window_, fullScreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    PlaceWithoutWindowManager();
  }

  void PlaceWithoutWindowManager() {
    if (X11WindowManagerRuns(window_)) return;
    if (fullScreen_) {
      SDL_Rect screen;
      const int display = SDL_GetWindowDisplayIndex(window_);
      if (display >= 0 && SDL_GetDisplayBounds(display, &screen) == 0)
        PlaceX11Window(window_, screen.x, screen.y, screen.w, screen.h);
    } else if (windowed_.w > 0 && windowed_.h > 0) {
      PlaceX11Window(window_, windowed_.x, windowed_.y, windowed_.w, windowed_.h);
    }
  }

  void Present(const HostFrame& frame) override {
    if (!window_ || frame.width <= 0 || frame.height <= 0) return;
    width_ = frame.width;
    height_ = frame.height;
    // The native window that takes the place of the old one is watched instead; the old one's
    // end is then not taken for the host window's.
    const bool remade = presenter_.WouldRemakeWindow(window_, width_, height_, fullScreen_);
    if (remade) ForgetHostX11Window();
    presenter_.Present(window_, frame, fullScreen_);
    if (remade) {
      x11_ = WatchHostX11Window(window_);
      x11Motion_ = false;
      PlaceWithoutWindowManager();  // the new native window has the old one's place
    }
  }

  bool PollEvent(HostEvent* out) override {
    if (!started_) return false;
    if (!pending_.empty()) {
      *out = pending_.front();
      pending_.pop_front();
      return true;
    }
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      if (Translate(e, out)) return true;
      if (!pending_.empty()) {
        *out = pending_.front();
        pending_.pop_front();
        return true;
      }
    }
    return false;
  }

  void WaitEvent(uint32_t timeoutMs) override {
    if (!started_ || !pending_.empty()) return;
    SDL_WaitEventTimeout(nullptr, static_cast<int>(timeoutMs));
  }

  void Wake() override {
    if (!started_ || wakeEvent_ == static_cast<uint32_t>(-1)) return;
    SDL_Event e{};
    e.type = wakeEvent_;
    SDL_PushEvent(&e);
  }

  void WarpMouse(int x, int y) override {
    if (!window_) return;
    int wx = x, wy = y;
    presenter_.FrameToWindow(x, y, &wx, &wy);
    SDL_WarpMouseInWindow(window_, wx, wy);
  }

  void SetCursor(const HostCursor& cursor) override {
    if (!started_) return;
    SDL_Cursor* c = nullptr;
    if (cursor.systemId) {
      c = SystemCursor(cursor.systemId);
    } else if (cursor.image) {
      c = ImageCursor(cursor.image);
    }
    if (c) SDL_SetCursor(c);
  }

  void ShowCursor(bool show) override {
    if (started_) SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
  }

  uint32_t InitialToggles() const override {
    if (!started_) return 0;
    SDL_Keymod mod = SDL_GetModState();
    return ((mod & KMOD_NUM) ? 1u : 0u) | ((mod & KMOD_CAPS) ? 2u : 0u);
  }

  bool DeliversText() const override { return true; }

  // SDL mixes on its own thread; the pull fills each chunk it asks for. SDL converts the
  // format to the device's own, so the output keeps the format the program set.
  bool OpenAudio(const HostAudioFormat& format, HostAudioPull pull, void* context,
                 bool* pulled) override {
    *pulled = false;
    CloseAudio();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      DebugPrintf("SDL: no audio: %s\n", SDL_GetError());
      return false;
    }
    pull_ = pull;
    pullContext_ = context;
    SDL_AudioSpec want{};
    want.freq = static_cast<int>(format.rate);
    want.format = format.bits == 16 ? AUDIO_S16LSB : AUDIO_U8;
    want.channels = static_cast<Uint8>(format.channels);
    want.samples = 512;
    want.callback = &SdlHost::AudioCallback;
    want.userdata = this;
    SDL_AudioSpec have{};
    audio_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (audio_ == 0) {
      DebugPrintf("SDL: cannot open the audio device: %s\n", SDL_GetError());
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return false;
    }
    SDL_PauseAudioDevice(audio_, 0);
    *pulled = true;
    return true;
  }
  void CloseAudio() override {
    if (audio_ == 0) return;
    SDL_CloseAudioDevice(audio_);  // waits for a running callback
    audio_ = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

 private:
  static void AudioCallback(void* self, Uint8* stream, int len) {
    auto* host = static_cast<SdlHost*>(self);
    host->pull_(host->pullContext_, stream, len);
  }

  // Without a display SDL would fall back on its off-screen driver and run a window nobody
  // sees, so only drivers that show one are tried, unless SDL_VIDEODRIVER names a driver.
  static bool StartVideo() {
    constexpr Uint32 kSystems = SDL_INIT_VIDEO | SDL_INIT_EVENTS;
    if (SDL_GetHint(SDL_HINT_VIDEODRIVER)) return SDL_InitSubSystem(kSystems) == 0;
    const struct {
      const char* driver;
      const char* needs;  // the variable that names its display, or null
    } kDrivers[] = {{"x11", "DISPLAY"}, {"wayland", "WAYLAND_DISPLAY"}, {"KMSDRM", nullptr}};
    for (const auto& d : kDrivers) {
      if (d.needs && !std::getenv(d.needs)) continue;
      SDL_SetHint(SDL_HINT_VIDEODRIVER, d.driver);
      const bool started = SDL_InitSubSystem(kSystems) == 0;
      SDL_ResetHint(SDL_HINT_VIDEODRIVER);
      if (started) return true;
    }
    SDL_SetError("no display");
    return false;
  }

  bool Translate(const SDL_Event& e, HostEvent* out) {
    *out = HostEvent{};
    out->time = TimeGetTime();
    switch (e.type) {
      case SDL_QUIT:
        out->type = HostEvent::Type::Quit;
        return true;
      case SDL_SYSWMEVENT: {
        X11Note note = NoteX11Event(e);
        if (note.motion && window_) {
          float lx = 0, ly = 0;
          presenter_.WindowToFrame(static_cast<float>(note.x), static_cast<float>(note.y), &lx,
                                   &ly);
          out->type = HostEvent::Type::MouseMove;
          x11Motion_ = true;
          out->x = lastX_ = static_cast<int>(lx);
          out->y = lastY_ = static_cast<int>(ly);
          out->onScreen = true;
          out->screenX = note.screenX;
          out->screenY = note.screenY;
          return true;
        }
        if (!note.destroyed) return false;
        // SDL's objects for the window stay; destroying them would only ask X about a
        // window that no longer exists.
        window_ = nullptr;
        presenter_.Forget();
        lost_ = true;
        out->type = HostEvent::Type::Lost;
        return true;
      }
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_FOCUS_GAINED:
            out->type = HostEvent::Type::FocusGained;
            return true;
          case SDL_WINDOWEVENT_FOCUS_LOST:
            out->type = HostEvent::Type::FocusLost;
            return true;
          case SDL_WINDOWEVENT_MINIMIZED:
            out->type = HostEvent::Type::Minimized;
            return true;
          case SDL_WINDOWEVENT_RESTORED:
            out->type = HostEvent::Type::Restored;
            return true;
          case SDL_WINDOWEVENT_EXPOSED:
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            out->type = HostEvent::Type::Exposed;
            return true;
          default:
            return false;
        }
      case SDL_MOUSEMOTION:
        // Taken from X11's own event (above) once the window gets those: a window that SDL
        // remade for a renderer may hear of the pointer only through the input extension.
        if (x11_ && x11Motion_) return false;
        out->type = HostEvent::Type::MouseMove;
        out->x = e.motion.x;
        out->y = e.motion.y;
        lastX_ = e.motion.x;
        lastY_ = e.motion.y;
        NoteScreenPointer(out);
        return true;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        out->type = HostEvent::Type::MouseButton;
        out->x = e.button.x;
        out->y = e.button.y;
        out->down = e.type == SDL_MOUSEBUTTONDOWN;
        if (e.button.button == SDL_BUTTON_LEFT)
          out->button = 0;
        else if (e.button.button == SDL_BUTTON_RIGHT)
          out->button = 1;
        else if (e.button.button == SDL_BUTTON_MIDDLE)
          out->button = 2;
        else
          return false;
        NoteScreenPointer(out);
        return true;
      case SDL_MOUSEWHEEL:
        out->type = HostEvent::Type::MouseWheel;
        out->x = lastX_;
        out->y = lastY_;
        out->wheel = e.wheel.y * 120;
        return e.wheel.y != 0;
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        bool numLock = (GetKeyState(kVkNumLock) & 1) != 0;
        bool shift = (e.key.keysym.mod & KMOD_SHIFT) != 0;
        out->type = HostEvent::Type::Key;
        out->key = TranslateSdlKey(e.key.keysym.scancode, e.key.keysym.sym, numLock, shift);
        out->down = e.type == SDL_KEYDOWN;
        out->repeat = e.key.repeat != 0;
        if (!out->key.vk) return false;
        // The character typed with this key arrives as the next event.
        if (out->down) {
          SDL_Event next;
          if (SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_TEXTINPUT, SDL_TEXTINPUT) == 1) {
            SDL_PeepEvents(&next, 1, SDL_GETEVENT, SDL_TEXTINPUT, SDL_TEXTINPUT);
            int used = 0;
            const char* text = next.text.text;
            out->character = Utf8ToCp1252(text, &used);
            QueueText(text + used);
          }
        }
        return true;
      }
      case SDL_TEXTINPUT:
        QueueText(e.text.text);
        return false;
      default:
        return false;
    }
  }

  // X11's event for this pointer event came just before it; elsewhere SDL's global state.
  void NoteScreenPointer(HostEvent* out) {
    out->onScreen = X11PointerOnScreen(&out->screenX, &out->screenY);
    if (!out->onScreen) {
      SDL_GetGlobalMouseState(&out->screenX, &out->screenY);
      out->onScreen = true;
    }
  }

  void QueueText(const char* text) {
    while (text && *text) {
      int used = 0;
      uint8_t c = Utf8ToCp1252(text, &used);
      if (used <= 0) break;
      text += used;
      if (!c) continue;
      HostEvent e;
      e.type = HostEvent::Type::Text;
      e.character = c;
      e.time = TimeGetTime();
      pending_.push_back(e);
    }
  }

  SDL_Cursor* SystemCursor(uint16_t id) {
    auto found = cursors_.find(id);
    if (found != cursors_.end()) return found->second;
    SDL_SystemCursor shape = SDL_SYSTEM_CURSOR_ARROW;
    switch (id) {
      case kIdcIBeam:
        shape = SDL_SYSTEM_CURSOR_IBEAM;
        break;
      case kIdcWait:
        shape = SDL_SYSTEM_CURSOR_WAIT;
        break;
      case kIdcCross:
        shape = SDL_SYSTEM_CURSOR_CROSSHAIR;
        break;
      case kIdcAppStarting:
        shape = SDL_SYSTEM_CURSOR_WAITARROW;
        break;
      case kIdcSizeNwse:
        shape = SDL_SYSTEM_CURSOR_SIZENWSE;
        break;
      case kIdcSizeNesw:
        shape = SDL_SYSTEM_CURSOR_SIZENESW;
        break;
      case kIdcSizeWe:
        shape = SDL_SYSTEM_CURSOR_SIZEWE;
        break;
      case kIdcSizeNs:
        shape = SDL_SYSTEM_CURSOR_SIZENS;
        break;
      case kIdcSizeAll:
        shape = SDL_SYSTEM_CURSOR_SIZEALL;
        break;
      case kIdcNo:
        shape = SDL_SYSTEM_CURSOR_NO;
        break;
      case kIdcHand:
        shape = SDL_SYSTEM_CURSOR_HAND;
        break;
      default:
        break;
    }
    SDL_Cursor* c = SDL_CreateSystemCursor(shape);
    if (c) cursors_[id] = c;
    return c;
  }

  SDL_Cursor* ImageCursor(const IconImage* image) {
    auto key = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(image) & 0xFFFFFFFF) | 0x10000;
    auto found = cursors_.find(key);
    if (found != cursors_.end()) return found->second;
    std::vector<uint32_t> pixels = image->pixels;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        pixels.data(), image->width, image->height, 32, image->width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) return nullptr;
    SDL_Cursor* c = SDL_CreateColorCursor(surface, image->hotspot.x, image->hotspot.y);
    SDL_FreeSurface(surface);
    if (c) cursors_[key] = c;
    return c;
  }

  bool started_ = false;
  SdlJoysticks joysticks_;
  uint32_t wakeEvent_ = static_cast<uint32_t>(-1);
  SDL_Window* window_ = nullptr;
  SdlPresenter presenter_;
  int width_ = 0;
  int height_ = 0;
  bool fullScreen_ = false;
  bool framed_ = true;
  bool maximized_ = false;
  bool lost_ = false;
  SDL_AudioDeviceID audio_ = 0;
  HostAudioPull pull_ = nullptr;
  void* pullContext_ = nullptr;
  bool x11_ = false;               // the host window is an X11 window
  SDL_Rect normal_{0, 0, 0, 0};    // the window before it filled the screen
  SDL_Rect windowed_{0, 0, 0, 0};  // the window before it went full screen
  bool x11Motion_ = false;         // the host window's own pointer moves arrive
  std::string title_ = "Kestro";
  std::vector<uint32_t> row_;
  std::deque<HostEvent> pending_;
  std::map<uint32_t, SDL_Cursor*> cursors_;
  int lastX_ = 0;
  int lastY_ = 0;
};

}  // namespace

std::unique_ptr<HostBackend> MakeSdlHost() { return std::make_unique<SdlHost>(); }

}  // namespace plat

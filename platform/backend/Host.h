// The host behind the platform: one object that shows frames and delivers input. Two
// back-ends implement it, `sdl` (a real window through SDL2) and `headless` (everything in
// memory, for tests and CI); KESTRO_PLATFORM chooses (plat::GetBackend). The window system
// composes its virtual desktop and presents it here, and the exclusive display presents
// its frames through the same object (HostFrame: an 8- or 16-bit frame with a colour
// table).
#pragma once

#include <cstdint>
#include <string>

#include "platform/backend/HostForce.h"
#include "platform/base/WinTypes.h"

namespace plat {

// A frame to show: 8 bits with a 256-entry colour table (0x00RRGGBB), 16 bits (5-6-5 or
// 5-5-5) or 32 bits (0x00RRGGBB). Rows are top-down, pitch bytes apart.
struct HostFrame {
  int width = 0;
  int height = 0;
  int bpp = 32;
  bool rgb565 = true;
  int pitch = 0;
  const void* pixels = nullptr;
  const uint32_t* colors = nullptr;
};
// Converts one frame row into 0x00RRGGBB pixels.
void ConvertFrameRow(const HostFrame& frame, int y, uint32_t* out);

// Host keys as the window system wants them: a virtual key with its scan code.
struct HostKey {
  uint8_t vk = 0;
  uint16_t scan = 0;
  bool extended = false;
};

struct HostEvent {
  enum class Type {
    None,
    Quit,         // the user closed the host window
    Lost,         // the host window was destroyed from outside
    FocusGained,  // the host window became the active application
    FocusLost,
    Minimized,
    Restored,
    Exposed,      // the host needs the frame again
    MouseMove,    // x, y in desktop pixels
    MouseButton,  // button 0 left, 1 right, 2 middle; down
    MouseWheel,   // wheel in 120ths
    Key,          // key; down; repeat; character (Windows-1252, 0 when none)
    Text,         // character typed without a key event of its own
  };
  Type type = Type::None;
  int x = 0;
  int y = 0;
  int button = 0;
  bool down = false;
  int wheel = 0;
  HostKey key;
  bool repeat = false;
  uint8_t character = 0;
  uint32_t time = 0;
  // Mouse events: the pointer on the host's screen, when the host knows it.
  bool onScreen = false;
  int screenX = 0;
  int screenY = 0;
};

// A joystick as the host sees it. Axes are -32768 to 32767; a device the host knows as a
// game controller gives its left stick X and Y and right stick X and Y as axes 0 to 3.
struct HostJoystick {
  static constexpr int kMaxAxes = 8;
  bool present = false;
  bool controller = false;
  std::string name;
  int axisCount = 0;
  int32_t axes[kMaxAxes] = {};
  int buttonCount = 0;
  uint32_t buttons = 0;  // bit n-1: button n, the first 32
  bool hasHat = false;
  int32_t hat = -1;  // hundredths of a degree clockwise from forward; -1 centred
  bool forceFeedback = false;  // the stick has force motors the host can drive
};

// A cursor for the host to show: a system shape by its id, or a picture.
struct HostCursor {
  uint16_t systemId = 0;
  const struct IconImage* image = nullptr;
};

// The host's audio output: interleaved channels of unsigned 8-bit or signed 16-bit samples.
struct HostAudioFormat {
  uint32_t rate = 22050;
  int channels = 2;
  int bits = 8;
};
// Fills bytes of output; called on the host's own audio thread.
using HostAudioPull = void (*)(void* context, uint8_t* out, int bytes);

class HostBackend {
 public:
  virtual ~HostBackend() = default;
  virtual const char* Name() const = 0;
  // False when the back-end could not start (no display to show a window on); it has said
  // why on stderr.
  virtual bool Started() const { return true; }

  // The desktop: opened once with its size; title, full screen and minimising follow the
  // main window.
  virtual bool Open(int desktopWidth, int desktopHeight) = 0;
  virtual void Close() = 0;
  virtual void SetTitle(const char* title) = 0;
  virtual void SetFullScreen(bool fullScreen) = 0;
  virtual bool IsFullScreen() const = 0;
  virtual void Minimize() = 0;
  // Restores a minimised or maximised host window (to its size before maximising).
  virtual void Restore() = 0;
  virtual void Raise() = 0;
  // Fills the host's screen (its usable part) with the host window.
  virtual void Maximize() {}
  // A frame and title of the host's own around the desktop, or none; set before Open
  // takes effect from the start.
  virtual void SetFramed(bool framed) { (void)framed; }
  // The host window on the host's screen; false when the host cannot tell.
  virtual bool GetPosition(int* x, int* y) const {
    (void)x;
    (void)y;
    return false;
  }
  virtual void SetPosition(int x, int y) {
    (void)x;
    (void)y;
  }

  virtual void Present(const HostFrame& frame) = 0;

  // Input. PollEvent answers false when nothing is waiting; WaitEvent sleeps until an
  // event arrives or the time-out (milliseconds) passes.
  virtual bool PollEvent(HostEvent* event) = 0;
  virtual void WaitEvent(uint32_t timeoutMs) = 0;
  // Wakes a WaitEvent from another thread (a posted message).
  virtual void Wake() = 0;
  virtual void WarpMouse(int x, int y) = 0;
  virtual void SetCursor(const HostCursor& cursor) = 0;
  virtual void ShowCursor(bool show) = 0;
  // Toggle keys of the host at start: bit 0 NumLock, bit 1 Caps Lock, bit 2 Scroll Lock.
  virtual uint32_t InitialToggles() const { return 0; }
  // True when the host delivers typed characters with its key events (text input).
  virtual bool DeliversText() const { return false; }
  virtual void Beep() {}

  // Joysticks: the number of slots (a removed device keeps its slot, not present) and one
  // slot's state now; false for a slot beyond the count.
  virtual int JoystickSlots() { return 0; }
  virtual bool ReadJoystick(int slot, HostJoystick* out) {
    (void)slot;
    (void)out;
    return false;
  }
  // The force motors of a slot's stick, or null when it has none (or the host cannot
  // drive them). The device closes when the object goes.
  virtual std::unique_ptr<HostForceDevice> OpenForceDevice(int slot) {
    (void)slot;
    return nullptr;
  }

  // Audio. A host that plays sound calls pull from its own thread and sets *pulled; one
  // that does not (headless) leaves *pulled false and the sound device mixes by the clock.
  // False when the host has no audio output.
  virtual bool OpenAudio(const HostAudioFormat& format, HostAudioPull pull, void* context,
                         bool* pulled) {
    (void)format;
    (void)pull;
    (void)context;
    *pulled = false;
    return true;
  }
  // Stops the pulls; none runs after it returns.
  virtual void CloseAudio() {}
};

// The back-end of this run, made on first use from plat::GetBackend(); never null.
HostBackend* GetHost();
// The host, or null once it has been destroyed at the end of the process.
HostBackend* GetHostIfAlive();
// Replaces the back-end (tests); the window system must be shut down first.
void SetHostForTesting(HostBackend* host);

}  // namespace plat

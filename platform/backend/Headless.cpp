// The headless back-end: frames kept in memory, input from tests and scripts, a settable
// clock.
#include "platform/kernel/FileFaults.h"
#include "platform/backend/Headless.h"

#include <cstdio>
#include <cstring>
#include <deque>
#include <string>

#include "platform/backend/HostFactory.h"
#include "platform/kernel/Files.h"
#include "platform/window/WindowInternal.h"

namespace plat {

namespace {

// Stands in for a desktop window: it holds the last frame, a queue of injected events, the
// joysticks and the window's place and state. The window system calls the HostBackend side, while
// the functions in the headless namespace fill and read the same object from the test's side.
class HeadlessHost : public HostBackend {
 public:
  const char* Name() const override { return "headless"; }
  bool Open(int width, int height) override {
    width_ = width;
    height_ = height;
    // Present calls Open again when the frame size changes, and a maximized window must then keep
    // the size of the host screen.
    if (!state_.maximized) {
      state_.width = width;
      state_.height = height;
    }
    pixels_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    state_.open = open_ = true;
    return true;
  }
  void Close() override { state_.open = open_ = false; }
  void SetTitle(const char* title) override { title_ = title ? title : ""; }
  void SetFullScreen(bool fullScreen) override { fullScreen_ = fullScreen; }
  bool IsFullScreen() const override { return fullScreen_; }
  void Minimize() override { state_.minimized = true; }
  // Undoes one step at a time, minimizing first: a window minimized while maximized comes back
  // maximized, and only a second call brings back the saved place and size.
  void Restore() override {
    if (state_.minimized) {
      state_.minimized = false;
    } else if (state_.maximized) {
      state_.maximized = false;
      state_.x = normal_.x;
      state_.y = normal_.y;
      state_.width = normal_.width;
      state_.height = normal_.height;
    }
  }
  void Raise() override { ++raises_; }
  void Maximize() override {
    // Saved only on the first call; a second one would overwrite the normal place with the
    // maximized one.
    if (!state_.maximized) normal_ = state_;
    state_.maximized = true;
    state_.x = state_.y = 0;
    state_.width = headless::kHostScreenWidth;
    state_.height = headless::kHostScreenHeight;
  }
  void SetFramed(bool framed) override { state_.framed = framed; }
  bool GetPosition(int* x, int* y) const override {
    *x = state_.x;
    *y = state_.y;
    return true;
  }
  void SetPosition(int x, int y) override {
    state_.x = x;
    state_.y = y;
  }

  void Present(const HostFrame& frame) override {
    // Reopening resizes the pixel buffer, which the row offsets below rely on.
    if (frame.width != width_ || frame.height != height_) Open(frame.width, frame.height);
    for (int y = 0; y < frame.height; ++y) {
      ConvertFrameRow(frame, y,
                      pixels_.data() + static_cast<size_t>(y) * static_cast<size_t>(frame.width));
    }
    ++presents_;
  }
  bool PollEvent(HostEvent* event) override {
    if (events_.empty()) return false;
    *event = events_.front();
    events_.pop_front();
    return true;
  }
  void WaitEvent(uint32_t) override {}
  void Wake() override {}
  void WarpMouse(int x, int y) override {
    mouseX_ = x;
    mouseY_ = y;
  }
  void SetCursor(const HostCursor&) override {}
  void ShowCursor(bool) override {}

  // Counts slots, not sticks: an unplugged stick keeps its slot with present cleared.
  int JoystickSlots() override { return static_cast<int>(sticks_.size()); }
  bool ReadJoystick(int slot, HostJoystick* out) override {
    if (slot < 0 || slot >= JoystickSlots()) return false;
    *out = sticks_[static_cast<size_t>(slot)];
    return true;
  }
  std::unique_ptr<HostForceDevice> OpenForceDevice(int slot) override {
    if (slot < 0 || slot >= JoystickSlots()) return nullptr;
    const HostJoystick& stick = sticks_[static_cast<size_t>(slot)];
    if (!stick.present || !stick.forceFeedback) return nullptr;
    return headless::OpenRecordingForceDevice(slot);
  }
  std::vector<HostJoystick> sticks_;

  void Push(const HostEvent& e) { events_.push_back(e); }
  void ClearEvents() { events_.clear(); }
  const std::vector<uint32_t>& Pixels() const { return pixels_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  uint32_t Presents() const { return presents_; }
  const headless::HostWindowState& State() const { return state_; }
  void ResetWindowState() {
    state_ = headless::HostWindowState{};
    normal_ = state_;
  }
  int mouseX_ = 0;
  int mouseY_ = 0;

 private:
  headless::HostWindowState state_;
  headless::HostWindowState normal_;
  std::deque<HostEvent> events_;
  std::vector<uint32_t> pixels_;
  int width_ = 0;
  int height_ = 0;
  bool open_ = false;
  bool fullScreen_ = false;
  int raises_ = 0;
  uint32_t presents_ = 0;
  std::string title_;
};

// Not owned. The caller of MakeHeadlessHost gets the object, and this pointer lets the injecting
// functions reach it.
HeadlessHost* gHeadless = nullptr;
uint32_t gManualTime = 0;
bool gManual = false;

uint32_t ManualClock() { return gManualTime; }

// Null while another back-end is in use, which turns the injecting functions into no-ops.
HeadlessHost* Host() {
  if (!headless::IsActive()) return nullptr;
  return gHeadless;
}

void Push(HostEvent e) {
  if (HeadlessHost* h = Host()) {
    // Uses the platform clock, so under the manual clock events carry exactly the time the test
    // has set.
    e.time = TimeGetTime();
    if (e.type == HostEvent::Type::MouseMove || e.type == HostEvent::Type::MouseButton) {
      // The host window does not scale the desktop here: the screen is the window's place
      // when the event is made plus the desktop point.
      e.onScreen = true;
      e.screenX = h->State().x + e.x;
      e.screenY = h->State().y + e.y;
    }
    h->Push(e);
  }
}

}  // namespace

std::unique_ptr<HostBackend> MakeHeadlessHost() {
  auto host = std::make_unique<HeadlessHost>();
  gHeadless = host.get();
  return host;
}

namespace headless {

bool IsActive() {
  HostBackend* host = GetHost();
  // The first test matters when there is no host at all, as two null pointers would compare equal.
  return gHeadless && host == gHeadless;
}

const std::vector<uint32_t>& DesktopPixels(int* width, int* height) {
  static const std::vector<uint32_t> empty;
  HeadlessHost* h = Host();
  if (!h) return empty;
  // Presents first so that the pixels show the current windows. The reference is to the host's own
  // buffer, which the next present overwrites.
  PresentDesktop();
  if (width) *width = h->Width();
  if (height) *height = h->Height();
  return h->Pixels();
}

uint32_t DesktopPixel(int x, int y) {
  int w = 0, h = 0;
  const std::vector<uint32_t>& pixels = DesktopPixels(&w, &h);
  // With no active host both sizes stay 0, so every point falls outside and gives 0.
  if (x < 0 || y < 0 || x >= w || y >= h) return 0;
  return pixels[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
}

uint32_t PresentCount() { return gHeadless ? gHeadless->Presents() : 0; }

bool SaveDesktopBmp(const char* path) {
  int w = 0, h = 0;
  const std::vector<uint32_t>& pixels = DesktopPixels(&w, &h);
  if (!path || w <= 0 || h <= 0) return false;
  // BMP rows are padded to a multiple of 4 bytes: a width of 5 needs 15 bytes and takes 16. The 54
  // bytes before the pixels are the 14-byte file header and the 40-byte info header.
  uint32_t stride = static_cast<uint32_t>((w * 3 + 3) & ~3);
  uint32_t size = 54 + stride * static_cast<uint32_t>(h);
  std::vector<uint8_t> out(size, 0);
  // Writes the low byte first, as BMP headers require, whatever the byte order of the machine.
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
      out[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
  };
  out[0] = 'B';
  out[1] = 'M';
  put32(2, size);
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<uint32_t>(w));
  put32(22, static_cast<uint32_t>(h));
  out[26] = 1;
  out[28] = 24;
  put32(34, stride * static_cast<uint32_t>(h));
  for (int y = 0; y < h; ++y) {
    // A positive height means the rows run bottom up, so the top row of the desktop goes last.
    uint8_t* row = out.data() + 54 + static_cast<size_t>(h - 1 - y) * stride;
    for (int x = 0; x < w; ++x) {
      uint32_t c = pixels[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
      // Blue comes first in the file: the pixel 0x112233 is written as 33, 22, 11.
      row[x * 3] = static_cast<uint8_t>(c);
      row[x * 3 + 1] = static_cast<uint8_t>(c >> 8);
      row[x * 3 + 2] = static_cast<uint8_t>(c >> 16);
    }
  }
  return WriteFileWhole(path, out.data(), out.size());
}

void UseManualClock(uint32_t startMs) {
  gManualTime = startMs;
  gManual = true;
  SetClockSource(ManualClock);
}

void AdvanceTime(uint32_t ms) {
  // Starts from the present time, so switching to the manual clock makes no jump apart from the ms
  // asked for.
  if (!gManual) UseManualClock(TimeGetTime());
  gManualTime += ms;
}

void UseRealClock() {
  gManual = false;
  SetClockSource(nullptr);
}

uint32_t Now() { return TimeGetTime(); }

void InjectMouseMove(int x, int y) {
  if (HeadlessHost* h = Host()) {
    // Remembered because a button event carries a position too: InjectMouseButton takes it from
    // here, or from the last WarpMouse.
    h->mouseX_ = x;
    h->mouseY_ = y;
  }
  HostEvent e;
  e.type = HostEvent::Type::MouseMove;
  e.x = x;
  e.y = y;
  Push(e);
}

void InjectMouseButton(int button, bool down) {
  HeadlessHost* h = Host();
  HostEvent e;
  e.type = HostEvent::Type::MouseButton;
  e.x = h ? h->mouseX_ : 0;
  e.y = h ? h->mouseY_ : 0;
  e.button = button;
  e.down = down;
  Push(e);
}

// Only queues the three events; windows see them once messages are pumped.
void InjectClick(int x, int y, int button) {
  InjectMouseMove(x, y);
  InjectMouseButton(button, true);
  InjectMouseButton(button, false);
}

void InjectKey(uint8_t virtualKey, bool down, bool repeat) {
  HostEvent e;
  e.type = HostEvent::Type::Key;
  // Host events carry the host's key codes, so the virtual key is translated back to one.
  e.key = win::KeyForVirtualKey(virtualKey);
  e.down = down;
  e.repeat = repeat;
  Push(e);
}

void InjectKeyPress(uint8_t virtualKey) {
  InjectKey(virtualKey, true);
  InjectKey(virtualKey, false);
}

// Key events and text are separate here: InjectKeyPress makes no Text event, so a test that types
// into a field may need this as well.
void InjectChar(uint8_t character) {
  HostEvent e;
  e.type = HostEvent::Type::Text;
  e.character = character;
  Push(e);
}

void InjectHostFocus(bool gained) {
  HostEvent e;
  e.type = gained ? HostEvent::Type::FocusGained : HostEvent::Type::FocusLost;
  Push(e);
}

void InjectHostClose() {
  HostEvent e;
  e.type = HostEvent::Type::Quit;
  Push(e);
}

void InjectHostLost() {
  HostEvent e;
  e.type = HostEvent::Type::Lost;
  Push(e);
}

void InjectHostRestoredByUser() {
  // The state changes before the event is queued, so whoever handles the event already finds the
  // window restored.
  if (HeadlessHost* h = Host()) h->Restore();
  HostEvent e;
  e.type = HostEvent::Type::Restored;
  Push(e);
}

HostWindowState GetHostWindowState() {
  HeadlessHost* h = Host();
  return h ? h->State() : HostWindowState{};
}

// The limit stops a window that keeps posting messages from holding the loop forever. The result
// counts dispatched messages, without the quit message.
int PumpUntilIdle(int maxMessages) {
  int n = 0;
  Msg msg;
  while (n < maxMessages && PeekMessage(&msg, nullptr, 0, 0, kPmRemove)) {
    if (msg.message == kWmQuit) {
      // PeekMessage has already removed the quit message, so it is posted again for an outer loop
      // to find.
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    TranslateMessage(&msg);
    DispatchMessage(&msg);
    ++n;
  }
  return n;
}

int AdvanceAndPump(uint32_t ms) {
  // The clock moves first, so timers that fall due within ms can fire during the pump.
  AdvanceTime(ms);
  return PumpUntilIdle();
}

void SetModalHook(ModalHook hook, void* context) { win::SetModalHook(hook, context); }

namespace {
// Also returns the record of an unplugged stick. The pointer holds only until a stick is added,
// since the vector may then move.
HostJoystick* Stick(int slot) {
  HeadlessHost* host = Host();
  if (!host || slot < 0 || slot >= static_cast<int>(host->sticks_.size())) return nullptr;
  return &host->sticks_[static_cast<size_t>(slot)];
}
}  // namespace

int PlugJoystick(const char* name, int axes, int buttons, bool hat, bool forceFeedback) {
  HeadlessHost* host = Host();
  // Button states are bits of one 32-bit word, hence the limit of 32.
  if (!host || axes < 0 || axes > HostJoystick::kMaxAxes || buttons < 0 || buttons > 32) return -1;
  HostJoystick stick;
  stick.present = true;
  stick.name = name ? name : "";
  stick.axisCount = axes;
  stick.buttonCount = buttons;
  stick.hasHat = hat;
  stick.forceFeedback = forceFeedback;
  // A stick plugged in again takes the first slot a removed one left.
  for (size_t i = 0; i < host->sticks_.size(); ++i) {
    if (!host->sticks_[i].present) {
      host->sticks_[i] = stick;
      return static_cast<int>(i);
    }
  }
  host->sticks_.push_back(stick);
  return static_cast<int>(host->sticks_.size()) - 1;
}

bool UnplugJoystick(int slot) {
  HostJoystick* stick = Stick(slot);
  if (!stick || !stick->present) return false;
  // The slot is kept, so the other sticks keep their numbers and PlugJoystick can reuse it.
  stick->present = false;
  return true;
}

bool SetJoystickAxis(int slot, int axis, int32_t value) {
  HostJoystick* stick = Stick(slot);
  if (!stick || axis < 0 || axis >= stick->axisCount || value < -32768 || value > 32767)
    return false;
  stick->axes[axis] = value;
  return true;
}

bool SetJoystickButtons(int slot, uint32_t buttons) {
  HostJoystick* stick = Stick(slot);
  if (!stick) return false;
  stick->buttons = buttons;
  return true;
}

bool SetJoystickButton(int slot, int button, bool down) {
  HostJoystick* stick = Stick(slot);
  if (!stick || button < 1 || button > stick->buttonCount) return false;
  // Buttons count from 1 and bits from 0: button 3 is the bit with value 4.
  const uint32_t bit = 1u << (button - 1);
  stick->buttons = down ? stick->buttons | bit : stick->buttons & ~bit;
  return true;
}

bool SetJoystickHat(int slot, int32_t hundredths) {
  HostJoystick* stick = Stick(slot);
  // A direction runs from 0 to 35999, as 36000 would be the full circle again; -1 is the one value
  // let through that is no direction.
  if (!stick || !stick->hasHat || hundredths < -1 || hundredths >= 36000) return false;
  stick->hat = hundredths;
  return true;
}

void Reset() {
  // The hook goes first, so that it can't be called while the window system shuts down.
  win::SetModalHook(nullptr, nullptr);
  ShutdownWindowSystem();
  // Tests the pointer itself and not Host(), so the cleanup also happens when this back-end is no
  // longer the current one.
  if (gHeadless) {
    gHeadless->sticks_.clear();
    gHeadless->ClearEvents();
    gHeadless->ResetWindowState();
  }
  ClearForceRecord();
  SetForceDeviceCapacity(16);
  UseRealClock();
}

}  // namespace headless
}  // namespace plat

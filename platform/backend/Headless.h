// The headless back-end's controls for tests and scripted runs: an off-screen desktop that
// can be read and saved as a BMP, a settable clock, injected input and a hook that acts
// inside window-system loops (modal menus, moves, help mode), so they can be driven and left.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/backend/HostForce.h"

#include "platform/window/Window.h"

namespace plat::headless {

// True when this run's host is the headless back-end.
bool IsActive();

// The desktop as the host was last given it (composed now); 0x00RRGGBB, top row first.
const std::vector<uint32_t>& DesktopPixels(int* width, int* height);
uint32_t DesktopPixel(int x, int y);
bool SaveDesktopBmp(const char* path);
// How many frames the host was given.
uint32_t PresentCount();

// The clock: manual time starts where it is set and moves only when told.
void UseManualClock(uint32_t startMs);
void AdvanceTime(uint32_t ms);
void UseRealClock();
uint32_t Now();

// Input, in desktop coordinates. A key uses the scan code of a standard keyboard.
void InjectMouseMove(int x, int y);
void InjectMouseButton(int button, bool down);  // 0 left, 1 right, 2 middle, at the last position
void InjectClick(int x, int y, int button = 0);
void InjectKey(uint8_t virtualKey, bool down, bool repeat = false);
void InjectKeyPress(uint8_t virtualKey);
void InjectChar(uint8_t character);
void InjectHostFocus(bool gained);
void InjectHostClose();
// The host window destroyed from outside.
void InjectHostLost();
// The user restores the host window through the host's own means (a task bar).
void InjectHostRestoredByUser();

// Scripted joysticks. A plugged stick takes the first free slot (the slot of a removed one,
// else a new one) and answers it, or -1 for counts out of range (at most 8 axes, 32
// buttons). Axes are SDL's -32768 to 32767, starting centred; a hat is in hundredths of a
// degree clockwise from forward, -1 centred. False for a slot, axis or button out of range.
// A stick with force feedback records what its motors are told (below).
int PlugJoystick(const char* name, int axes, int buttons, bool hat, bool forceFeedback = false);
bool UnplugJoystick(int slot);
bool SetJoystickAxis(int slot, int axis, int32_t value);
bool SetJoystickButton(int slot, int button, bool down);
// Every button at once, bits beyond the count included (bit n-1: button n).
bool SetJoystickButtons(int slot, uint32_t buttons);
bool SetJoystickHat(int slot, int32_t hundredths);

// What the force-feedback sticks were told, in order, with the platform clock's time: a
// device opened and closed, effects made, changed, run, stopped and destroyed, and the
// device-wide commands. Each close of a device also writes the whole record as text to the
// file KESTRO_FORCE_LOG names, one entry a line, so that a scripted run can be read back.
struct ForceRecordEntry {
  enum class Op {
    Open,
    Close,
    Create,
    Update,
    Run,
    Stop,
    Destroy,
    Pause,
    Unpause,
    StopAll,
    Autocentre
  };
  uint32_t time = 0;
  Op op = Op::Open;
  int slot = -1;
  int id = -1;             // the effect's number
  uint32_t value = 0;      // iterations of a run, percent of the auto-centre
  HostForceEffect effect;  // made or changed
};
const std::vector<ForceRecordEntry>& ForceRecord();
void ClearForceRecord();
// "<time> <op> <slot> ..." with the effect's fields by name.
std::string FormatForceRecordEntry(const ForceRecordEntry& entry);
bool SaveForceRecord(const char* path);
// How many effects a force stick holds at once (16 at start and after Reset).
void SetForceDeviceCapacity(int effects);
// The record keeper's device for a slot (the headless host's OpenForceDevice).
std::unique_ptr<HostForceDevice> OpenRecordingForceDevice(int slot);

// The host window as the back-end was told to keep it, on a host screen of this size.
constexpr int kHostScreenWidth = 1280;
constexpr int kHostScreenHeight = 1024;
struct HostWindowState {
  bool open = false;
  bool framed = true;
  bool minimized = false;
  bool maximized = false;
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};
HostWindowState GetHostWindowState();

// Takes and dispatches every message until the queue is empty (paints included; timers
// when the clock has reached them). Answers how many messages it dispatched.
int PumpUntilIdle(int maxMessages = 100000);
// Advances the manual clock by ms and pumps.
int AdvanceAndPump(uint32_t ms);

// Called whenever a window-system loop would wait for input; the hook injects what the
// loop should see. Without a hook such a loop ends at once (a menu closes, a move ends).
using ModalHook = void (*)(ModalLoop loop, Hwnd window, void* context);
void SetModalHook(ModalHook hook, void* context);

// Installs the input script that KESTRO_SCRIPT names (HeadlessScript.cpp) as the loop
// hook; false when none is named or it cannot be read.
bool UseScriptFromEnvironment();
// What the script's "display <code>" step calls: the program's display switching, installed
// by the program once it can switch (false when the switch failed).
using DisplaySwitchHandler = bool (*)(int code);
void SetDisplaySwitchHandler(DisplaySwitchHandler handler);
// What the script's "sample <label>" step adds to the process's own figures (resident
// memory, open files) in its "Sample" debug line: the program's counts as "name=value"
// words, installed by the program.
using SampleReporter = std::string (*)();
void SetSampleReporter(SampleReporter reporter);
// The process's resident memory in kilobytes and its open file descriptors.
uint64_t ResidentKilobytes();
int OpenFileCount();

// Destroys every window, timer and hook, empties the queues and resets the clock and the
// input state, so each test starts from a clean desktop.
void Reset();

}  // namespace plat::headless

// What the force-feedback tests share: a headless platform with a force-feedback stick on
// the recording host, the program's module instance and a window for DirectInput, and a
// stick driver built into the test that writes down every call it gets.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/Application.h"
#include "app/input/force/FFForceFX.h"
#include "app/input/force/ForceFeedback.h"
#include "platform/backend/Headless.h"
#include "platform/input/DirectInput.h"
#include "platform/kernel/System.h"

namespace forcetest {

// ---- The recording stick driver ----
struct DriverState {
  // One line per recorded call, in order: the function's name, then its arguments separated by
  // spaces.
  std::vector<std::string> calls;
  uint32_t answeringPorts = 0x1;  // bit 0 port 1, bit 1 port 2
  // The port chosen last by SetJoystickPort; 0 until one is chosen.
  int32_t port = 0;
  uint8_t status[4] = {};
};
// The driver's functions are plain C-style functions without an object, so their state lives in
// this one static that the tests read too.
inline DriverState& Driver() {
  static DriverState state;
  return state;
}
// Formats with five arguments whatever the format uses; printf ignores the surplus ones, so a call
// without arguments needs no overload. Text beyond 127 characters is cut.
inline void Call(const char* format, int32_t a = 0, int32_t b = 0, int32_t c = 0, int32_t d = 0,
                 int32_t e = 0) {
  char text[128];
  std::snprintf(text, sizeof text, format, a, b, c, d, e);
  Driver().calls.emplace_back(text);
}
namespace driver {
// Answers 1 when the chosen port's bit is set: with answeringPorts 0x1, port 1 gives 1 and port 2
// gives 0. SetJoystickPort must come first, because port 0 would shift by -1.
inline int32_t InitStick(uint8_t*) {
  Call("InitStick");
  return (Driver().answeringPorts >> (Driver().port - 1)) & 1;
}
inline void SetJoystickPort(int32_t port) {
  Driver().port = port;
  Call("SetJoystickPort %d", port);
}
inline void CloseStick() { Call("CloseStick"); }
// Fills four bytes of the caller's buffer from the test's state. This call adds no line to the
// list, so status queries do not disturb the expected sequences.
inline void GetStickStatus(uint8_t* status) {
  for (int i = 0; i < 4; ++i) status[i] = Driver().status[i];
}
inline void EnableForces() { Call("EnableForces"); }
inline void DisableForces() { Call("DisableForces"); }
inline void ClearForces() { Call("ClearForces"); }
inline void XSpring(int32_t o, int32_t s, int32_t t) { Call("XSpring %d %d %d", o, s, t); }
inline void YSpring(int32_t o, int32_t s, int32_t t) { Call("YSpring %d %d %d", o, s, t); }
inline void Jolt(int32_t m, int32_t d, int32_t t) { Call("Jolt %d %d %d", m, d, t); }
inline void ButtonReflexJolt(int32_t b, int32_t m, int32_t d, int32_t h, int32_t p) {
  Call("ButtonReflexJolt %d %d %d %d %d", b, m, d, h, p);
}
inline void ButtonReflexClear(int32_t b) { Call("ButtonReflexClear %d", b); }
inline void XVibration(int32_t l, int32_t h, int32_t f) { Call("XVibration %d %d %d", l, h, f); }
inline void YVibration(int32_t l, int32_t h, int32_t f) { Call("YVibration %d %d %d", l, h, f); }
inline void XVibrationClear() { Call("XVibrationClear"); }
inline void YVibrationClear() { Call("YVibrationClear"); }
inline void Buffeting(int32_t m) { Call("Buffeting %d", m); }
inline void BuffetingClear() { Call("BuffetingClear"); }
inline void VectorForce(int32_t m, int32_t d) { Call("VectorForce %d %d", m, d); }
inline void VectorForceClear() { Call("VectorForceClear"); }
inline void XYVectorForce(int32_t x, int32_t y) { Call("XYVectorForce %d %d", x, y); }
}  // namespace driver

// Builds a table entry such as {"_Jolt", &driver::Jolt}. The underscore is part of the exported
// name, and the cast drops the signature, so a changed parameter list here would not be noticed by
// the compiler.
#define FORCE_EXPORT(name) \
  { "_" #name, reinterpret_cast<void*>(&driver::name) }
// The position in this table is what InstallDriver's leaveOut counts: 0 is InitStick, 9 is Jolt.
// Reordering changes which function a given number leaves out.
inline const plat::ModuleExport kDriverExports[] = {
    FORCE_EXPORT(InitStick),        FORCE_EXPORT(SetJoystickPort),
    FORCE_EXPORT(CloseStick),       FORCE_EXPORT(GetStickStatus),
    FORCE_EXPORT(EnableForces),     FORCE_EXPORT(DisableForces),
    FORCE_EXPORT(ClearForces),      FORCE_EXPORT(XSpring),
    FORCE_EXPORT(YSpring),          FORCE_EXPORT(Jolt),
    FORCE_EXPORT(ButtonReflexJolt), FORCE_EXPORT(ButtonReflexClear),
    FORCE_EXPORT(XVibration),       FORCE_EXPORT(YVibration),
    FORCE_EXPORT(XVibrationClear),  FORCE_EXPORT(YVibrationClear),
    FORCE_EXPORT(Buffeting),        FORCE_EXPORT(BuffetingClear),
    FORCE_EXPORT(VectorForce),      FORCE_EXPORT(VectorForceClear),
    FORCE_EXPORT(XYVectorForce),
};
#undef FORCE_EXPORT

// Makes the driver library loadable, with every function or with one left out.
inline void InstallDriver(int leaveOut = -1) {
  // Static, so the table outlives this call: the module is registered with a pointer into it.
  static std::vector<plat::ModuleExport> exports;
  exports.clear();
  for (int i = 0; i < static_cast<int>(std::size(kDriverExports)); ++i)
    if (i != leaveOut) exports.push_back(kDriverExports[i]);
  plat::RegisterBuiltinModule(stickdriver::kLibrary, exports.data(),
                              static_cast<int>(exports.size()));
  // A fresh state also forgets earlier calls and the chosen port, and lets port 1 answer again.
  Driver() = DriverState{};
}
// The library gone again: it loads, but offers nothing.
inline void RemoveDriver() {
  // The driver is unloaded before its exports are withdrawn, so no loaded driver is left on the
  // old table.
  UnloadForceStickDriver();
  plat::RegisterBuiltinModule(stickdriver::kLibrary, nullptr, 0);
}

// ---- The fixture ----
class ForceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The backend is chosen through the environment, so this has to stand before InitPlatform.
    setenv("KESTRO_PLATFORM", "headless", 1);
    ASSERT_TRUE(plat::InitPlatform(0, nullptr));
    plat::headless::Reset();
    plat::RegisterBuiltinModule("kestro", nullptr, 0);
    // Loading works by the name just registered, so the registration comes first.
    gApplication.instance = plat::LoadLibrary("kestro");
    RemoveDriver();
  }
  // The device is shut down before the final count, which fails the test if a DirectInput object
  // was left unreleased.
  void TearDown() override {
    ForceFeedback::Shutdown(true);
    ForceFeedback::SetWindow(nullptr);
    RemoveDriver();
    plat::headless::Reset();
    EXPECT_EQ(plat::LiveDirectInputObjects(), 0);
  }
  // The last true gives the stick its forces; the tests that call PlugJoystick without it get a
  // stick DirectInput cannot use for them.
  int PlugForceStick(const char* name = "Force Stick") {
    return plat::headless::PlugJoystick(name, 4, 8, true, true);
  }
  // Entries of the stick's record of one kind.
  static std::vector<plat::headless::ForceRecordEntry> Entries(
      plat::headless::ForceRecordEntry::Op op) {
    // Copies in recording order, so back() is the latest entry of that kind.
    std::vector<plat::headless::ForceRecordEntry> found;
    for (const auto& e : plat::headless::ForceRecord())
      if (e.op == op) found.push_back(e);
    return found;
  }
  static std::vector<std::string> RecordText() {
    std::vector<std::string> lines;
    for (const auto& e : plat::headless::ForceRecord()) {
      std::string line = plat::headless::FormatForceRecordEntry(e);
      // Cuts through the first space. A line without one stays whole, since npos + 1 wraps to 0.
      lines.push_back(line.substr(line.find(' ') + 1));  // without the time
    }
    return lines;
  }
  // An arbitrary handle value; no window is created for it.
  plat::Hwnd window_ = plat::HandleFromValue<plat::Hwnd>(0x1234);
};

}  // namespace forcetest

// The multimedia joystick over the host's joysticks: numbered slots, capabilities with every
// axis from 0 to 65535, and position reports of four axes, the first 32 buttons and the hat.
#pragma once

#include <cstdint>

namespace plat {

constexpr uint32_t kJoyErrNoError = 0;
constexpr uint32_t kJoyErrInvalidId = 2;    // a number beyond the slots
constexpr uint32_t kJoyErrUnplugged = 167;  // the slot's device was removed

// Capability bits.
constexpr uint32_t kJoyCapsHasZ = 0x1;  // a throttle
constexpr uint32_t kJoyCapsHasR = 0x2;  // a rudder
constexpr uint32_t kJoyCapsHasPov = 0x10;

// Reading flags.
constexpr uint32_t kJoyReturnAll = 0xFF;
constexpr uint32_t kJoyPovCentred = 65535;

struct JoyCaps {
  uint16_t manufacturerId = 0;
  uint16_t productId = 0;
  char name[128] = {};  // the device's own name, cut
  uint32_t xMin = 0, xMax = 0, yMin = 0, yMax = 0, zMin = 0, zMax = 0;
  uint32_t numButtons = 0;
  uint32_t periodMin = 0, periodMax = 0;
  uint32_t rMin = 0, rMax = 0, uMin = 0, uMax = 0, vMin = 0, vMax = 0;
  uint32_t caps = 0;
  uint32_t maxAxes = 0, numAxes = 0, maxButtons = 0;
  char regKey[32] = {};
  char oemVxd[260] = {};
};

struct JoyInfoEx {
  uint32_t size = sizeof(JoyInfoEx);
  uint32_t flags = 0;
  uint32_t xPos = 0, yPos = 0, zPos = 0, rPos = 0, uPos = 0, vPos = 0;
  uint32_t buttons = 0;
  uint32_t buttonNumber = 0;
  uint32_t pov = kJoyPovCentred;
  uint32_t reserved1 = 0, reserved2 = 0;
};

uint32_t JoyGetNumDevs();
uint32_t JoyGetDevCaps(uint32_t id, JoyCaps* caps);
uint32_t JoyGetPosEx(uint32_t id, JoyInfoEx* info);

// Which raw axes of a stick that is not a game controller stand for X, Y, rudder and
// throttle (Linux numbers a stick's axes differently from Windows), each maybe inverted.
struct JoyAxisMap {
  int axis[4] = {0, 1, 2, 3};
  bool inverted[4] = {};
};
void SetJoystickAxisMap(const JoyAxisMap& map);
// Four axis numbers (0 to 7) apart by spaces or commas, a minus sign inverting one ("0 -1
// 3 2", "-0" inverts axis 0); false, map unchanged, for anything else.
bool ParseJoystickAxisMap(const char* text, JoyAxisMap* map);

}  // namespace plat

/*
 * Reads the host's joystick slots and reports each stick in the Windows multimedia style, with
 * unsigned axes centred on 32768. JoyGetDevCaps and JoyGetPosEx both fetch a stick through
 * ReadSlot, then take its axes through MappedAxis, so capabilities and positions agree on which
 * axes exist. A stick that is not a game controller has its axes chosen by the shared map, which
 * ParseJoystickAxisMap can build from text and SetJoystickAxisMap installs.
 */
#include "platform/input/Joystick.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "platform/backend/Host.h"

namespace plat {

namespace {

JoyAxisMap gAxisMap;

constexpr uint32_t kAxisMax = 65535;
constexpr int kMappedAxes = 4;

// The four mapped axes of a reading as 0 to 65535; false for one the stick lacks.
bool MappedAxis(const HostJoystick& stick, int which, uint32_t* value) {
  // The number asked for runs 0 X, 1 Y, 2 rudder, 3 throttle. Game controllers use it unchanged
  // and ignore the map.
  int axis = which;
  bool inverted = false;
  if (!stick.controller) {
    axis = gAxisMap.axis[which];
    inverted = gAxisMap.inverted[which];
  }
  if (axis < 0 || axis >= stick.axisCount) return false;
  int32_t raw = std::clamp<int32_t>(stick.axes[axis], -32768, 32767);
  // Mirrors the range onto itself: -32768 becomes 32767 and the reverse. Plain negation would turn
  // -32768 into 32768, one past the top.
  if (inverted) raw = -1 - raw;
  *value = static_cast<uint32_t>(raw + 32768);
  return true;
}

// On failure *error says whether the number is bad or the slot is empty; on success it is left
// alone.
bool ReadSlot(uint32_t id, HostJoystick* stick, uint32_t* error) {
  HostBackend* host = GetHostIfAlive();
  if (!host || id >= static_cast<uint32_t>(host->JoystickSlots()) ||
      !host->ReadJoystick(static_cast<int>(id), stick)) {
    *error = kJoyErrInvalidId;
    return false;
  }
  if (!stick->present) {
    *error = kJoyErrUnplugged;
    return false;
  }
  return true;
}

}  // namespace

uint32_t JoyGetNumDevs() {
  HostBackend* host = GetHostIfAlive();
  return host ? static_cast<uint32_t>(std::max(host->JoystickSlots(), 0)) : 0;
}

uint32_t JoyGetDevCaps(uint32_t id, JoyCaps* caps) {
  if (!caps) return kJoyErrInvalidId;
  HostJoystick stick;
  uint32_t error = kJoyErrNoError;
  if (!ReadSlot(id, &stick, &error)) return error;
  *caps = JoyCaps{};
  std::snprintf(caps->name, sizeof caps->name, "%s", stick.name.c_str());
  std::snprintf(caps->regKey, sizeof caps->regKey, "SDL%u", id);
  caps->xMax = caps->yMax = caps->zMax = caps->rMax = caps->uMax = caps->vMax = kAxisMax;
  caps->numButtons = caps->maxButtons = static_cast<uint32_t>(std::clamp(stick.buttonCount, 0, 32));
  caps->maxAxes = kMappedAxes;
  uint32_t unused = 0;
  for (int i = 0; i < kMappedAxes; ++i)
    if (MappedAxis(stick, i, &unused)) ++caps->numAxes;
  // Z is mapped axis 3 and R is axis 2, the same order JoyGetPosEx uses.
  if (MappedAxis(stick, 3, &unused)) caps->caps |= kJoyCapsHasZ;
  if (MappedAxis(stick, 2, &unused)) caps->caps |= kJoyCapsHasR;
  if (stick.hasHat) caps->caps |= kJoyCapsHasPov;
  caps->periodMin = 10;
  caps->periodMax = 1000;
  return kJoyErrNoError;
}

uint32_t JoyGetPosEx(uint32_t id, JoyInfoEx* info) {
  if (!info) return kJoyErrInvalidId;
  HostJoystick stick;
  uint32_t error = kJoyErrNoError;
  if (!ReadSlot(id, &stick, &error)) return error;
  // Absent axes rest at their centre.
  uint32_t axes[kMappedAxes] = {32768, 32768, 32768, 32768};
  // MappedAxis writes nothing for an absent axis, so its centre value survives.
  for (int i = 0; i < kMappedAxes; ++i) MappedAxis(stick, i, &axes[i]);
  info->xPos = axes[0];
  info->yPos = axes[1];
  info->rPos = axes[2];
  info->zPos = axes[3];
  info->uPos = info->vPos = 32768;
  info->buttons = stick.buttons;
  info->buttonNumber = 0;
  // Each pass clears the lowest set bit, so 1011 in binary counts 3 buttons.
  for (uint32_t b = stick.buttons; b; b &= b - 1) ++info->buttonNumber;
  info->pov = stick.hasHat && stick.hat >= 0 ? static_cast<uint32_t>(stick.hat) : kJoyPovCentred;
  return kJoyErrNoError;
}

void SetJoystickAxisMap(const JoyAxisMap& map) { gAxisMap = map; }

bool ParseJoystickAxisMap(const char* text, JoyAxisMap* map) {
  if (!text || !map) return false;
  JoyAxisMap parsed;
  const char* p = text;
  for (int i = 0; i < kMappedAxes; ++i) {
    while (*p == ' ' || *p == ',' || *p == '\t') ++p;
    bool inverted = false;
    if (*p == '-') {
      inverted = true;
      ++p;
    }
    // Stops at the end of the text before p[1] is read, and refuses "12" instead of taking it as 1
    // then 2.
    if (*p < '0' || *p > '7' || std::isdigit(static_cast<unsigned char>(p[1]))) return false;
    parsed.axis[i] = *p++ - '0';
    parsed.inverted[i] = inverted;
  }
  while (*p == ' ' || *p == '\t') ++p;
  if (*p) return false;
  *map = parsed;
  return true;
}

}  // namespace plat

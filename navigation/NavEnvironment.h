// What the radios read and drive outside navigation: the aircraft's position and type, the
// power switches, the world's pause and rate, the click of the panel, the autopilot's
// heading bug and the station idents the beacon audio plays. The defaults reach the
// aircraft and the world through the shell's service slots (the flight model's position,
// the aircraft's type, the world's pause and rate) and stand for a powered panel; the
// panel and the speech, which sit above or beside navigation, fill the rest by deriving
// from NavEnvironment where the program is put together, and tests script all of it.
#pragma once

#include <cstdint>

#include "app/services/ServiceLog.h"

struct NavAircraftState {
  int32_t x = 0;              // fmPosX, 1/256 metre
  int32_t y = 0;              // fmPosY
  int32_t z = 0;              // fmPosZ
  uint16_t heading = 0;       // fmHead, 16-bit angle
  int32_t terrainOffset = 0;  // added to y gives the height above sea level
};

// The four ident channels of the beacon audio.
enum class IdentChannel { Nav1, Nav2, Adf, Dme };

class NavEnvironment {
 public:
  virtual ~NavEnvironment() = default;
  virtual NavAircraftState GetAircraft();
  virtual int GetAircraftType();  // 0 to 5
  virtual bool IsMasterOn();
  virtual bool IsAvionicsOn();
  virtual bool IsPaused();
  virtual int GetSimRateExponent();  // the fast step runs 2^n times per tick
  // The panel click, sound 10012 at volume -300, with the control's pan.
  virtual void PlayClick(int pan, int priority);
  virtual void SetAutopilotHeadingBug(uint16_t angle);
  // The beacon audio: a channel's ident text (empty silences it), its play flag and the
  // DME code (2 for a station with DME, else 1).
  virtual void SetIdentText(IdentChannel channel, const char* text, int dmeCode);
  virtual const char* GetIdentText(IdentChannel channel);
  virtual void ShutdownIdentSpeech();

  bool IsPowered() { return IsMasterOn() && IsAvionicsOn(); }
};

inline NavEnvironment& NavEnv() { return svc::ServiceSlot<NavEnvironment>::Get(); }

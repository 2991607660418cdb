// A scripted world for the radios: the aircraft where a test puts it, switches it sets,
// clicks and idents recorded. Installed for the fixture's lifetime.
#pragma once

#include <string>
#include <vector>

#include "navigation/NavAidDatabase.h"
#include "navigation/NavEnvironment.h"
#include "navigation/NavRadios.h"

class FakeNavEnvironment : public NavEnvironment {
 public:
  FakeNavEnvironment() { svc::ServiceSlot<NavEnvironment>::Set(this); }
  ~FakeNavEnvironment() override { svc::ServiceSlot<NavEnvironment>::Set(nullptr); }

  NavAircraftState GetAircraft() override { return aircraft; }
  int GetAircraftType() override { return type; }
  bool IsMasterOn() override { return master; }
  bool IsAvionicsOn() override { return avionics; }
  bool IsPaused() override { return paused; }
  int GetSimRateExponent() override { return rateExponent; }
  void PlayClick(int pan, int) override { clicks.push_back(pan); }
  void SetAutopilotHeadingBug(uint16_t angle) override { autopilotBug = angle; }

  // Feet above sea level as fmPosY, with no terrain offset.
  void SetAltitudeFeet(double feet) { aircraft.y = static_cast<int32_t>(feet * 256.0 / 3.2808); }

  NavAircraftState aircraft;
  int type = 0;
  bool master = true;
  bool avionics = true;
  bool paused = false;
  int rateExponent = 0;
  std::vector<int> clicks;
  int autopilotBug = -1;
};

// World units of a distance in the radios' nautical miles.
constexpr double kWorldPerNm = 256.0 / 3.2808 * 5280.0 * 1.15;

// Clean radios, panel and database around each test.
inline void ResetRadios() {
  gNavRadios.Reset();
  gRadioPanel = RadioPanel();
  gNavAidDatabase.FreeAll();
}

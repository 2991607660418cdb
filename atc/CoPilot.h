// The co-pilot of an ATC flight: six options say what it does (take-off call-outs, the COM
// radio and transponder, the navigation radios, spoken advice, altitude and heading
// reminders); the said-once markers keep each piece of ground advice to one saying per
// dialogue. Saved flights keep the options in [CoPilot].
#pragma once

#include <cstdint>

class SettingsFile;

class CoPilot {
 public:
  static constexpr int kPendingCallouts = 7;
  static constexpr int kRotateCallout = 4;  // the one pending call-out ever set

  CoPilot();

  int32_t IsEnabled() const { return enabled; }
  void SetEnabled(int on) { enabled = on; }
  uint32_t IsHeadingPending() const { return headingPending; }
  void SetHeadingPending(uint32_t on) { headingPending = on; }
  void SetCoursePending(int on) { coursePending = on; }
  int32_t IsCoursePending() const { return coursePending; }
  // The GPS's bearing to a new leg's waypoint: with the navigation option NAV1's course
  // and card take it; the pending flag clears either way.
  void SetNavCourse(double degrees);

  void ArmTakeoffCallouts();
  // Every departure pass at the climb-out step while the take-off call-outs are wanted.
  void Advise();
  void SpeedCallouts();

  bool LoadSettings(const SettingsFile& file);
  bool SaveSettings(const SettingsFile& file) const;
  // A new dialogue: each piece of ground advice may be said again.
  void ClearSaidOnce() { taxiAdviceSaid = lineUpAdviceSaid = patternAdviceSaid = 0; }

  int32_t takeoff = 0, radios = 0, navigation = 0, advice = 0, altitude = 0, heading = 0;
  int32_t taxiAdviceSaid = 0, lineUpAdviceSaid = 0, patternAdviceSaid = 0;
  int32_t enabled = 0, armed = 0;
  int32_t pending[kPendingCallouts] = {};
  int32_t lastSpeedCalled = 0, rotateSpeed = 0;

 private:
  int32_t coursePending = 0;
  uint32_t headingPending = 0;
};

extern CoPilot gCoPilot;

namespace atc {

// The controller's side of the co-pilot: each tests the options and speaks through the
// controller's voice.
void CoPilotTuneCom();
void TakeoffCallouts();
void ClimbCallouts();
int CheckAltitude();
int CheckAirspeed();
void CheckCarbHeat();
void CheckFlapSpeed();

}  // namespace atc

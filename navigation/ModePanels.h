// The two push-button rows of the radio stack: the audio selector, which decides which
// idents and marker tones are heard, and the autopilot mode panel, which shows and sets the
// autopilot's modes. Their button states are the panel gauges' buttons 1 to 7; the
// autopilot itself is the aircraft's and is reached through AutopilotControls.
#pragma once

#include <cstdint>

// What the panels drive outside navigation: the autopilot's commands, ATC's radio hand-off
// and the marker tone. Each call is noted as well, and tests put their own in its place.
class AutopilotControls {
 public:
  virtual ~AutopilotControls() = default;
  virtual void Disengage();
  virtual void Engage();
  virtual void EngagePitchHold();
  virtual void EngageHeading();
  virtual void EngageNav();
  virtual void EngageApproach();
  virtual void EngageBackCourse();
  virtual void EngageAltitude();
  virtual void ReleaseAltitude();
  virtual void PitchUp();
  virtual void PitchDown();
  virtual void MarkAttitudeGaugeDirty();
  // ATC and the ATIS follow what COM1 and COM2 let through.
  virtual void OnRadioTuned();
  // Stops the last voice when it plays a marker tone.
  virtual void StopMarkerTone();
};

namespace mode_button {
constexpr int kAlt = 1, kHdg = 2, kNav = 3, kApr = 4, kBc = 5, kAp = 6, kGs = 7;
}  // namespace mode_button

namespace lateral {
constexpr int32_t kNone = 0, kHeading = 1, kNav = 2, kApproach = 3, kBackCourse = 4;
}  // namespace lateral

class AudioPanel {
 public:
  void ToggleCom1();
  void ToggleCom2();
  void ToggleNav1();
  void ToggleNav2();
  void ToggleDme();
  void ToggleMarker();
  void ToggleAdf();

 private:
  void Toggle(int button);
};

class AutopilotPanel {
 public:
  void PressMaster();
  void PressHdg();
  void PressNav();
  void PressApr();
  void PressBc();
  void PressAlt();
  void CycleMode();
  void TrimUp();
  void TrimDown();
  // The panel's pitch rocker: only without a lateral mode; the lever shows 2 (upper) or 1
  // (lower) until the release springs it back.
  void PitchRockerUpper();
  void PitchRockerLower();
  // Once per duty tick: when the power comes back, the autopilot engages what the panel
  // shows, so that what is lit is what flies.
  void CheckPower();
  // Every 18th tick: the trim lever springs back to its middle, and while the lockout runs
  // the AP lamp blinks and counts it down (at once to 0 without power). The aircraft's
  // slow duty leaves the lockout to this.
  void TickSlow();

  int32_t lateralMode = lateral::kNone;
  int32_t lockout = 0;        // counted down by the aircraft's duty while AP blinks
  int32_t leverPosition = 0;  // trim lever: 1 up, 2 down, back to 0 by the world

 private:
  bool Powered();
  bool RockerWorks();
  void Set(int button, int on);
  int Lit(int button);
  bool wasPowered_ = true;
};

extern AudioPanel gAudioPanel;
extern AutopilotPanel gAutopilotPanel;

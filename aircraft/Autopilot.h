// The autopilot flies through the pilot's own inputs: the lateral modes write the aileron and
// rudder words of the flight model, the vertical modes move the elevator trim. The world owns
// one holder, AutopilotControl, which owns the Autopilot and forwards to it; the flight model
// steps it, the mode panel and the heading bug command it.
#pragma once

#include <cstdint>
#include <string>

class SettingsFile;

// 1 for the types whose pitch channel the autopilot may fly; the aircraft's load sets it.
extern int16_t gAutopilotPitchEnabled;

class Autopilot {
 public:
  enum HeadingMode : int32_t { kHeadingOff, kWingLeveller, kHeadingBug, kNavTrack, kApproach };
  enum AltitudeMode : int32_t {
    kAltitudeOff,
    kAltitudeHold,
    kPitchHold,
    kGlideslopeArmed,
    kGlideslopeCaptured
  };

  void Step();
  bool Load(const SettingsFile& file);
  bool Save(const SettingsFile& file) const;

  bool IsEngaged() const { return headingMode_ != 0 || altitudeMode_ != 0; }
  bool IsPitchEngaged() const { return altitudeMode_ != 0; }
  bool IsGlideslopeMode() const {
    return altitudeMode_ == kGlideslopeArmed || altitudeMode_ == kGlideslopeCaptured;
  }
  int16_t GetPitchGoal() const { return pitchGoal_; }
  void SetAltitudeGain(double gain) { altitudeGain_ = gain; }
  void SetAltitudeBias(double bias) { altitudeBias_ = bias; }

  void Disengage();
  void EngagePitchHold();
  void ReleaseAltitude();
  void Engage();
  void SelectHeading();
  void EngageAltitudeHold();
  void SelectApproach();
  void SelectBackCourse();
  void SelectNav();
  void SetHeadingBug(uint16_t value) { headingBug_ = value; }
  void DecreasePitchGoal();
  void IncreasePitchGoal();

  int32_t GetHeadingMode() const { return headingMode_; }
  int32_t GetAltitudeMode() const { return altitudeMode_; }
  bool IsBackCourse() const { return backCourse_ != 0; }
  uint32_t GetAltitudeGoal() const { return altitudeGoal_; }
  int16_t GetHeadingGoal() const { return headingGoal_; }
  uint16_t GetHeadingBug() const { return headingBug_; }

  // The modes, the heading and its goal and bug in degrees, and the NAV1 needle, for the log.
  std::string Describe() const;

  // The course in radians less the heading that flies it through the wind; 0 in calm air.
  static double WindCorrection(double course);
  // (FMPosY + the terrain offset) >> 8, the unit of the altitude goal.
  static uint32_t CurrentAltitudeValue();

 private:
  void EngageFirst();
  void SelectApproachCourse(uint8_t backCourse);
  void UpdateLateralMode();
  void UpdateVerticalMode();
  void WingLeveller();
  void HoldBugHeading();
  void HeadingLoop();
  void TrackNav();
  void PitchLoop();
  void AltitudeHold();
  void Glideslope();
  void ResetAverages();

  int32_t headingMode_ = 0;
  int32_t altitudeMode_ = 0;
  uint8_t backCourse_ = 0;
  int16_t pitchGoal_ = 0;
  uint32_t altitudeGoal_ = 0;
  int16_t headingGoal_ = 0;
  int8_t frozenDeviation_ = 0;
  double altitudeGain_ = 1.0;
  double altitudeBias_ = 0.0;
  uint16_t headingBug_ = 0;
  // The altitude hold's error ring and the pitch loop's last goal: never saved.
  static constexpr int kRingSize = 128;
  int32_t errorRing_[kRingSize] = {};
  int64_t errorSum_ = 0;
  int32_t errorIndex_ = 0, errorCount_ = 0;
  int32_t previousPitchGoal_ = 0;
};

// The world's holder: one pointer, every call forwarded (and ignored while nothing is built).
class AutopilotControl {
 public:
  static void Create();
  static void Destroy();
  static Autopilot* Get();

  static void Step();
  static bool Load(const SettingsFile& file);
  static bool Save(const SettingsFile& file);
  static bool IsEngaged();
  static bool IsPitchEngaged();
  static bool IsAltitudeModeOn() { return IsPitchEngaged(); }
  static bool IsGlideslopeMode();
  static int16_t GetPitchGoal();
  static void SetAltitudeGain(double gain);
  static void SetAltitudeBias(double bias);
  static void Disengage();
  static void EngagePitchHold();
  static void ReleaseAltitude();
  static void Engage();
  static void SelectHeading();
  static void EngageAltitudeHold();
  static void SelectApproach();
  static void SelectBackCourse();
  static void SelectNav();
  static void SetHeadingBug(uint16_t value);
  static void DecreasePitchGoal();
  static void IncreasePitchGoal();

  // The mode panel's lamp that arming the glideslope puts out; the panel installs it.
  using IndicatorHook = void (*)();
  static void SetGlideslopeArmedHook(IndicatorHook hook);
  static void OnGlideslopeArmed();
};

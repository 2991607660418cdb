// The receivers: tuned stations, the course, glideslope, ADF and RMI needles with their
// flags, the DME, the marker lamps, the station idents; and the operations behind the radio
// heads' knobs and keys with the saved-flight section [NavAids]. The receiver update runs
// every 3rd simulation tick, the re-tuning cycle every 18th.
#pragma once

#include <cstdint>

#include "app/services/NavigationServices.h"
#include "navigation/NavAidRecords.h"
#include "navigation/RadioGauges.h"

class SettingsFile;

namespace nav_bits {
constexpr uint8_t kNav1 = 0x01;
constexpr uint8_t kNav2 = 0x02;
constexpr uint8_t kAdf = 0x04;
}  // namespace nav_bits

// The 16-bit angle of a pair (a over b): 0 for a = 0, a quarter circle for b = 0, an eighth
// for equal magnitudes, from a first-octant table with linear interpolation; also the
// first-quadrant angle of |a| over |b|.
// The flight-model kernel has its own; this one serves the radios until they share it.
namespace nav {
uint16_t FixedAtan2(int32_t a, int32_t b, uint16_t* firstQuadrant = nullptr);
}  // namespace nav

class NavRadios {
 public:
  NavRadios();

  // ---- Ticks ----
  void Update();
  void RetuneStep();
  void RetuneNav1();
  void RetuneNav2();
  void RetuneAdf();
  void RetuneNav1AndNav2();

  // ---- Geometry ----
  // The angle from the point to the aircraft (or of the vector itself); keeps the distance.
  uint16_t BearingToPoint(const int32_t point[2], bool isVector);
  uint16_t BearingFromDelta(const int32_t delta[2]);
  uint16_t RelativeBearing(const int32_t point[2]);
  int CourseDeviation(uint16_t bearing, uint16_t course, bool isLocalizer);
  int VerticalDeviation(int16_t glideslopeAngle, const int32_t point[2]);
  int32_t VorRange(TunedStation* station);

  // ---- Heads: selection, knobs and keys ----
  void ClearSelection();
  void SelectNav1();
  void SelectNav2();
  void SelectDme();
  void SelectAdf();
  void TuneCoarseDown();
  void TuneCoarseUp();
  void TuneFineDown();
  void TuneFineUp();
  void SwapFrequencies();
  void CourseDown();
  void CourseUp();
  void SetCourse(int degrees);
  void SyncObs();
  // The panel writes the NAV1 OBS in degrees and then has its angle stored (x 182.04,
  // rounded).
  void SetObs1Degrees(int degrees) { obs1_ = degrees; }
  void StoreDegreesAsAngle() { RefreshObs1Angle(); }
  void ToggleIdent();
  void ReleaseIdentAudio();
  void ToggleBearingMode();
  void ToggleTimer();
  void ToggleRmiButton1();
  void ToggleRmiButton2();
  void DmeModeNext();
  void DmeModePrevious();

  // The radio actions of the radios' key table by name ("Nav1", "NavMHzUp", ...); false
  // for an action that is not the radios' own (the autopilot and audio selector keys of
  // the same table belong to their panels).
  bool RunKeyAction(const char* action);

  // ---- [NavAids] ----
  bool LoadState(const SettingsFile& file);
  bool SaveState(const SettingsFile& file) const;
  // Every key of [NavAids] at the value a flight without the key loads.
  void LoadDefaults();

  // ---- State ----
  // 1 NAV1, 2 NAV2, 3 the DME hold receiver.
  TunedStation& GetStation(int n) { return stations_[n < 1 || n > 3 ? 0 : n - 1]; }
  TunedStation& GetAdfStation() { return adf_; }
  const NavOutputs& GetOutputs() const { return outputs_; }
  NavOutputs& GetOutputs() { return outputs_; }
  uint8_t GetReceivingBits() const { return receiving_; }
  int GetObs1() const { return obs1_; }
  // The deviation of the last course computation, -127 to 127.
  int16_t GetCurrentDeviation() const { return currentDeviation_; }
  int GetObs2() const { return obs2_; }
  uint16_t GetObs2Angle() const { return obs2Angle_; }
  int32_t nav1IdentSwitch = 0;
  int32_t nav2IdentSwitch = 0;
  int32_t adfIdentSwitch = 0;
  int16_t GetDmeSource() const { return dmeSource_; }
  void SetHoldSource(int16_t v) { holdSource_ = v; }
  void ClearHoldLatch() { holdLatch_ = 0; }
  int32_t GetHoldLatch() const { return holdLatch_; }
  double GetPreviousDme(int n) const { return samplers_[n - 1].previousNm; }
  uint16_t GetDmeTenths(int n) const { return samplers_[n - 1].tenths; }

  // Everything back to its start: no stations, no bits, no samples.
  void Reset();

 private:
  struct NavAidsKey {
    const char* key;
    int32_t defaultValue;
    int32_t (*get)();
    void (*set)(int32_t);
  };
  static const NavAidsKey* NavAidsKeys(int* count);

  struct DmeSampler {
    uint8_t countdown = 12;
    uint16_t tenths = 0;
    double previousNm = -1.0;
  };

  void UpdateReceiver(TunedStation* station, DmeSampler* sampler, int n);
  void SampleDme(TunedStation* station, DmeSampler* sampler, int n);
  void UpdateIdents(const TunedStation& station, int n);
  void WriteOutputs(int n, int flag, uint16_t flags);
  void WriteNav1Course(int flag, int needle, uint16_t flags);
  void WriteNav2Course(int flag, int needle);
  void WriteGlideslope(int n, int needle);
  void ClearGlideslope(int n);
  void MakeGlideslopeValid(int n);
  bool Nav1GlideslopeValid() const;
  void UpdateMarkerLights(const TunedStation& station);
  void UpdateAdf();
  void DriveCdiFromGps();
  int RmiNeedleFromRadial(bool signal) const;
  RadioGauge* FirstSelectedHead();
  void StepDmeMode(int direction);
  void TurnKnob(bool coarse, int direction);
  void ClickAt(int pan, int priority = 0);
  void RetuneNav(const RadioGauge& head, int receiver, uint8_t bit);
  void RefreshObs1Angle();
  void RefreshObs2Angle();

  TunedStation stations_[3];
  TunedStation adf_;
  DmeSampler samplers_[3];
  NavOutputs outputs_;
  uint8_t receiving_ = 0;
  int retuneCounter_ = 0;
  int16_t dmeSource_ = 1;
  int16_t holdSource_ = 0;
  int32_t holdLatch_ = 0;
  int obs1_ = 360;
  int obs2_ = 360;
  uint16_t obs2Angle_ = 0;

  // Of the station being processed.
  uint16_t currentFlags_ = 0;
  int16_t currentElevationFt_ = 0;
  uint16_t currentRadial_ = 0;
  int16_t currentDeviation_ = 0;
  int lastGlideslope_ = 0;
  uint32_t lastDistance_ = 0;
  uint16_t lastElevationAngle_ = 0;
};

extern NavRadios gNavRadios;

// The GPS's course reference while a flight plan is active, a 16-bit angle.
extern uint16_t gGpsReferenceRadial;

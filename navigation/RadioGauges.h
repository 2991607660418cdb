// The radio meaning of the panel's instruments and heads: frequencies, selections, push
// buttons, needles, flags and readouts of the NAV, COM, ADF, DME and transponder heads, the
// course indicators, the RMI, the attitude indicator's localizer needles, the audio panel's
// marker lamps and the HSI. The panel draws from these states and sends its clicks to the
// radio operations (NavRadios); the radios write the needles here. Setters that change what
// is shown mark the state dirty for the panel's next redraw.
#pragma once

#include <cstdint>

class RadioGauge {
 public:
  // ---- Frequencies: whole MHz less 100 (NAV 8-17, COM 8-35), hundredths; the ADF's
  // hundreds and last two digits of kHz; the transponder's two code pairs. ----
  int16_t GetActiveWhole() const { return activeWhole_; }
  int16_t GetActiveFraction() const { return activeFraction_; }
  int16_t GetStandbyWhole() const { return standbyWhole_; }
  int16_t GetStandbyFraction() const { return standbyFraction_; }
  double GetFineTune() const { return fineTune_; }
  void SetActiveWhole(int16_t v) { activeWhole_ = v; }
  void SetActiveFraction(int16_t v) { activeFraction_ = v; }
  void SetStandbyWhole(int16_t v) { standbyWhole_ = v; }
  // Also sets the fine tune.
  void SetStandbyFraction(int16_t v);
  // value / 100 (less 100 from 100 on) and value % 100: 1130 and 11130 both give 11, 30.
  void SetActiveFrequency(int32_t value);
  void SetStandbyFrequency(int32_t value);
  int32_t GetActiveValue() const { return activeWhole_ * 100 + activeFraction_; }
  int32_t GetStandbyValue() const { return standbyWhole_ * 100 + standbyFraction_; }
  // A four-digit BCD word: whole from the high byte's digits, hundredths from the low's.
  void SetActiveFromBcd(uint16_t bcd);
  void SwapWholeParts();
  // The new standby fraction is the fine tune, plus a half where its units are 2 or 7.
  void SwapFractions();
  // COM: whole 8 to 35 wrapping; fraction in 25 kHz steps through the fine tune.
  void StandbyWholeDown();
  void StandbyWholeUp();
  void StandbyFractionDown();
  void StandbyFractionUp();
  // Transponder: octal digit pairs 00 to 77 wrapping.
  void CodeHighDown();
  void CodeHighUp();
  void CodeLowDown();
  void CodeLowUp();
  void SetFrequencyChanged(int v) { frequencyChanged_ = v; }
  int IsFrequencyChanged() const { return frequencyChanged_; }

  // ---- Selection and knob feedback ----
  void Select();
  void ClearSelected() { selected_ = 0; }
  int IsSelected() const { return selected_; }
  void SetSelectedFlag(int v) { selected_ = v; }
  void SetPressed(int v) {
    pressed_ = v;
    dirty_ = 1;
  }
  int IsPressed() const { return pressed_; }

  // ---- Push buttons 1 to 7 (IDENT, BRG, N1, HOLD, ...) ----
  int32_t GetButton(int n) const { return InRange(n) ? buttons_[n - 1] : 0; }
  void SetButton(int n, int32_t v);
  void ToggleButton(int n) { SetButton(n, !GetButton(n)); }
  void SetIndicator(int32_t v) { SetButton(1, v); }

  // ---- Heads in bearing mode ----
  void SetBearingShown(int v) { bearingShown_ = v; }
  int IsBearingShown() const { return bearingShown_; }
  void ToggleBearingShown() { bearingShown_ = !bearingShown_; }
  void SetBearingReadout(int16_t v) { bearingReadout_ = v; }
  int16_t GetBearingReadout() const { return bearingReadout_; }

  // ---- Course indicators, RMI and ADF cards ----
  void SetCardHeading(int16_t v) { cardHeading_ = v; }
  int16_t GetCardHeading() const { return cardHeading_; }
  void CardHeadingUp();          // 360 wraps to 1
  void CardHeadingDown();        // 1 wraps to 360
  void SetCdiDeflection(int v);  // clamped to -20..20
  int16_t GetCdiDeflection() const { return cdiDeflection_; }
  void SetToFromFlag(int v);  // 3 and above store 0
  int GetToFromFlag() const { return toFrom_; }
  void SetSignalValid(int v);
  int IsSignalValid() const { return signalValid_; }
  void SetGlideslopeDeflection(int v);  // clamped to -25..25
  int16_t GetGlideslopeDeflection() const { return glideslopeDeflection_; }
  void SetGlideslopeValid(int v);  // clearing centres the needle
  int IsGlideslopeValid() const { return glideslopeValid_; }
  void SetNeedle(int16_t v) { needle1_ = v; }
  int16_t GetNeedle() const { return needle1_; }
  void SetNeedle2(int16_t v) { needle2_ = v; }
  int16_t GetNeedle2() const { return needle2_; }
  void SetAdfNavToggle(int32_t v) { adfNavToggle_ = v; }
  int32_t GetAdfNavToggle() const { return adfNavToggle_; }

  // ---- DME readouts: tenths of NM, knots, minutes ----
  void SetDmeDistance(uint16_t v) { dmeDistance_ = v; }
  void SetDmeSpeed(uint16_t v) { dmeSpeed_ = v; }
  void SetDmeTime(uint16_t v) { dmeTime_ = v; }
  uint16_t GetDmeDistance() const { return dmeDistance_; }
  uint16_t GetDmeSpeed() const { return dmeSpeed_; }
  uint16_t GetDmeTime() const { return dmeTime_; }

  // ---- Audio panel marker lamps: 1 outer, 2 middle, 3 inner ----
  void SetMarkerLamp(int n, int32_t v);
  int32_t GetMarkerLamp(int n) const { return n >= 1 && n <= 3 ? markerLamps_[n - 1] : 0; }

  // ---- Levers and switches ----
  void SetPosition(int16_t v) {
    position_ = v;
    dirty_ = 1;
  }
  int16_t GetPosition() const { return position_; }

  void SetDirty(int v) { dirty_ = v; }
  int IsDirty() const { return dirty_; }

 private:
  static bool InRange(int n) { return n >= 1 && n <= 7; }
  template <class T>
  void SetChanged(T* field, T value) {
    if (*field != value) dirty_ = 1;
    *field = value;
  }

  int16_t activeWhole_ = 0;
  int16_t activeFraction_ = 0;
  int16_t standbyWhole_ = 0;
  int16_t standbyFraction_ = 0;
  double fineTune_ = 0.0;
  int frequencyChanged_ = 0;
  int32_t selected_ = 0;
  int32_t pressed_ = 0;
  int32_t buttons_[7] = {};
  int32_t bearingShown_ = 0;
  int16_t bearingReadout_ = -1;
  int16_t cardHeading_ = 360;
  int16_t cdiDeflection_ = 0;
  int toFrom_ = 0;
  int signalValid_ = 0;
  int16_t glideslopeDeflection_ = 0;
  int glideslopeValid_ = 0;
  int16_t needle1_ = 90;
  int16_t needle2_ = 90;
  int32_t adfNavToggle_ = 0;
  uint16_t dmeDistance_ = 0;
  uint16_t dmeSpeed_ = 0;
  uint16_t dmeTime_ = 0;
  int32_t markerLamps_[3] = {};
  int16_t position_ = 0;
  int32_t dirty_ = 1;
};

// The HSI: a course indicator on a heading card, with its own DME readouts.
class HeadingCard {
 public:
  void SetCourse(int16_t v) { course_ = v; }
  int16_t GetCourse() const { return course_; }
  void CourseDown();  // 0 wraps to 360
  void CourseUp();    // 361 wraps to 1
  void SetHeadingBug(int16_t v) { headingBug_ = v; }
  int16_t GetHeadingBug() const { return headingBug_; }
  // By 1 and by 10 degrees, wrapping round the circle.
  void HeadingBugDown(int step = 1);
  void HeadingBugUp(int step = 1);
  uint16_t GetHeadingBugAngle() const;  // degrees x 182.04
  void Select() { selected_ = 1; }
  int IsSelected() const { return selected_; }
  void ClearSelected() { selected_ = 0; }

  void SetCdiDeflection(int v);
  int16_t GetCdiDeflection() const { return cdiDeflection_; }
  void SetToFromFlag(int v);
  int GetToFromFlag() const { return toFrom_; }
  void SetSignalValid(int v);
  int IsSignalValid() const { return signalValid_; }
  void SetGlideslopeDeflection(int v);
  int16_t GetGlideslopeDeflection() const { return glideslopeDeflection_; }
  void SetGlideslopeValid(int v);
  int IsGlideslopeValid() const { return glideslopeValid_; }
  void SetStationFlags(uint16_t v) { stationFlags_ = v; }
  uint16_t GetStationFlags() const { return stationFlags_; }
  void SetDmeDistance(uint16_t v);
  void SetDmeSpeed(uint16_t v);
  void SetDmeTime(uint16_t v);
  uint16_t GetDmeDistance() const { return dmeDistance_; }
  uint16_t GetDmeSpeed() const { return dmeSpeed_; }
  uint16_t GetDmeTime() const { return dmeTime_; }
  void SetDirty(int v) { dirty_ = v; }
  int IsDirty() const { return dirty_; }

 private:
  template <class T>
  void SetChanged(T* field, T value) {
    if (*field != value) dirty_ = 1;
    *field = value;
  }

  int16_t course_ = 360;
  int16_t headingBug_ = 0;
  int32_t selected_ = 0;
  int16_t cdiDeflection_ = 0;
  int toFrom_ = 0;
  int signalValid_ = 0;
  int16_t glideslopeDeflection_ = 0;
  int glideslopeValid_ = 0;
  uint16_t stationFlags_ = 0;
  uint16_t dmeDistance_ = 0;
  uint16_t dmeSpeed_ = 0;
  uint16_t dmeTime_ = 0;
  int32_t dirty_ = 1;
};

// Push buttons by object.
namespace radio_button {
constexpr int kIdent = 1;    // NAV, ADF, transponder
constexpr int kBearing = 2;  // NAV heads
constexpr int kTimer = 2;    // ADF head
constexpr int kVfr = 2;      // transponder
constexpr int kDmeN1 = 1;
constexpr int kDmeHold = 2;
constexpr int kDmeN2 = 3;
constexpr int kRmiNeedle2Vor = 1;  // RMI: needle 2 on VOR1
constexpr int kRmiNeedle1Vor = 2;  // RMI: needle 1 on VOR2
constexpr int kAudioCom1 = 1;
constexpr int kAudioCom2 = 2;
constexpr int kAudioNav1 = 3;
constexpr int kAudioNav2 = 4;
constexpr int kAudioDme = 5;
constexpr int kAudioMarker = 6;
constexpr int kAudioAdf = 7;
}  // namespace radio_button

// Every radio-bearing instrument of the panel, as one record.
struct RadioPanel {
  RadioGauge nav1Radio, nav2Radio, com1Radio, com2Radio, transponder, adfRadio, dmeIndicator;
  RadioGauge nav1Cdi, nav2Cdi, rmiGauge, attitudeGauge;
  RadioGauge audioPanel, autopilotPanel, elapsedTimer;
  RadioGauge gpsNavSwitch;  // the GPS/NAV selector of the 172R: button 1 on couples NAV1 to the GPS
  HeadingCard headingCard;
};

extern RadioPanel gRadioPanel;

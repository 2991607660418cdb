/*
 * Turns the flight model's state into what the panel's gauges show, and keeps the panel's settings
 * between flights. Update reads gFlightModelState and the weather and trim globals, converts them
 * to needle angles, frames and feet, and stores them in the global gauge objects; curved dials go
 * through TableLookup. The aircraft type, 0 to 5, decides which tables and gauges take part.
 * ResetFlags and InvalidateAll mark gauges for redrawing, and LoadState and SaveState move the
 * controls to and from the "Panel" section. Init must come before LoadState, because it resets
 * values such as gSwapPanel that a saved flight restores.
 */
#include "cockpit/PanelController.h"

#include <algorithm>
#include <cmath>

#include "aircraft/Aircraft.h"
#include "aircraft/FlightControls.h"
#include "aircraft/flightmodel/FlightModelState.h"
#include "app/SettingsFile.h"
#include "cockpit/CardGauge.h"
#include "cockpit/PanelActions.h"
#include "cockpit/PanelEngines.h"
#include "cockpit/PanelGauge.h"
#include "cockpit/PartialPanel.h"

int32_t gSwapPanel = 0;
// Number of further InvalidateAll(0) calls that still mark gauges after a start call.
int32_t gPanelBufferCount = 1;
// Passes left for InvalidateAll; at zero, a call without start returns at once.
int32_t gPanelRefreshCountdown = 0;
int32_t gPanelBackgroundValid = 0;
int32_t gPanelBlinkPhase = 0;
AttitudeLayout gAttitudeLayout;

namespace PanelController {

namespace {

// Pairs of (flight value, needle degrees). Airspeeds are knots x 65536, as FMIAS holds them.
constexpr float Kt(float knots) { return knots * 65536.0f; }
// Speeds must rise from row to row and the last angle must be the largest: TableLookup stops at
// the first speed not below its input and caps the result at the last angle.
constexpr float kAirspeed0[] = {Kt(20), 42,  Kt(25), 62,  Kt(30), 87,  Kt(35), 113, Kt(40), 142,
                                Kt(45), 167, Kt(50), 188, Kt(55), 210, Kt(60), 229, Kt(65), 248,
                                Kt(70), 269, Kt(75), 288, Kt(80), 308, Kt(85), 328};
constexpr float kAirspeed1[] = {Kt(20), 17,  Kt(25),  33,  Kt(30),  50,  Kt(35), 71,  Kt(40), 91,
                                Kt(45), 111, Kt(50),  131, Kt(55),  152, Kt(60), 172, Kt(65), 195,
                                Kt(70), 216, Kt(75),  238, Kt(80),  259, Kt(85), 281, Kt(90), 301,
                                Kt(95), 322, Kt(100), 338, Kt(105), 358};
constexpr float kAirspeed2[] = {
    Kt(20),  19,  Kt(25),  33,  Kt(30),  48,  Kt(35),  62,  Kt(40),  75,  Kt(45),  90,
    Kt(50),  105, Kt(55),  119, Kt(60),  132, Kt(65),  147, Kt(70),  161, Kt(75),  175,
    Kt(80),  190, Kt(85),  205, Kt(90),  218, Kt(95),  232, Kt(100), 246, Kt(105), 259,
    Kt(110), 274, Kt(115), 288, Kt(120), 302, Kt(125), 316, Kt(130), 330, Kt(135), 345};
constexpr float kAirspeed3[] = {
    Kt(20),  13,  Kt(25),  24,  Kt(30),  38,  Kt(35),  50,  Kt(40),  62,  Kt(45),  75,
    Kt(50),  87,  Kt(55),  100, Kt(60),  111, Kt(65),  124, Kt(70),  136, Kt(75),  149,
    Kt(80),  161, Kt(85),  174, Kt(90),  185, Kt(95),  198, Kt(100), 211, Kt(105), 223,
    Kt(110), 236, Kt(115), 248, Kt(120), 261, Kt(125), 273, Kt(130), 285, Kt(135), 299,
    Kt(140), 310, Kt(145), 322, Kt(150), 335, Kt(155), 347};
// The steps between speeds are uneven here, which TableLookup allows because it takes the slope
// from the two neighbouring rows. At 40 knots it works between 35 (57 degrees) and 45 (81 degrees)
// and gives 69.
constexpr float kAirspeed4[] = {
    Kt(20), 19,      Kt(30),  45,      Kt(35),  57,      Kt(45),  81,      Kt(50),  91,     Kt(55),
    101,    Kt(60),  113,     Kt(75),  149,     Kt(80),  160,     Kt(85),  173,     Kt(90), 184,
    Kt(95), 196,     Kt(105), 220,     Kt(110), 233,     Kt(115), 245,     Kt(120), 258,    Kt(125),
    270,    Kt(130), 278,     Kt(135), 291,     Kt(140), 303,     Kt(160), 351};
constexpr float kAirspeed5[] = {Kt(20), 42,  Kt(25),  61,  Kt(30),  79,  Kt(35), 99,  Kt(40), 116,
                                Kt(45), 135, Kt(50),  153, Kt(55),  172, Kt(60), 190, Kt(65), 208,
                                Kt(70), 227, Kt(75),  246, Kt(80),  263, Kt(85), 281, Kt(90), 299,
                                Kt(95), 318, Kt(100), 336, Kt(105), 354};
// Zero climb sits at 270 degrees. Angles run on past 360 instead of wrapping, so that
// interpolation stays smooth over the top of the dial: 1250 lies between 357 and 400, not between
// 357 and 40.
constexpr float kVerticalA[] = {-2000, 97,  -1500, 140,  -1000, 183,  -500, 227,  0,
                                270,   500, 313,   1000, 357,   1500, 400,  2000, 442};
constexpr float kVerticalB[] = {-3500, 100, -3000, 124, -2500, 148, -2000, 173, -1500, 197,
                                -1000, 222, -500,  246, 0,     270, 500,   295, 1000,  319,
                                1500,  343, 2000,  367, 2500,  391, 3000,  415, 3500,  440};
constexpr float kVerticalC[] = {-6000, 103,   -5000, 125,   -4000, 145,  -3000, 167, -2000,
                                187,   -1500, 205,   -1000, 222,   -500, 247,   0,   270,
                                500,   294,   1000,  320,   1500,  335,  2000,  352, 3000,
                                373,   4000,  394,   5000,  415,   6000, 436};

// The airspeed arrays differ in length, so the row count travels with the pointer.
struct Table {
  const float* pairs;
  int count;
};
// N counts floats and a row takes two, so the 28 floats of kAirspeed0 give a count of 14. Taking
// the array by reference keeps the count right when rows are added.
template <size_t N>
constexpr Table Of(const float (&pairs)[N]) {
  return {pairs, static_cast<int>(N / 2)};
}
// Indexed directly by aircraft type, so the order of the entries matters; UpdateAirspeed rejects
// types outside 0 to 5 before it indexes.
constexpr Table kAirspeedTables[6] = {Of(kAirspeed0), Of(kAirspeed1), Of(kAirspeed2),
                                      Of(kAirspeed3), Of(kAirspeed4), Of(kAirspeed5)};

// With no aircraft loaded the panel behaves as type 5, so the callers need no null check of their
// own.
int AircraftType() {
  const Aircraft* aircraft = GetAircraft();
  return aircraft ? aircraft->GetType() : 5;
}

// Returns a reference because some callers write through it: UpdateAirspeed may zero FMIAS and
// LoadState sets FMFlaps.
FlightModelState& Fm() { return gFlightModelState; }

int16_t gAltimeterCorrection = 0, gPressureCorrection = 0;

}  // namespace

// Interpolates linearly between the two rows around x and truncates to a whole number. With
// kAirspeed0, 22.5 knots lies halfway between 42 and 62 degrees and gives 52. A null table or an
// empty one gives 0.
int TableLookup(float x, const float* pairs, int count) {
  if (!pairs || count < 1) return 0;
  int i = 0;
  while (i < count && pairs[2 * i] < x) ++i;
  // Past the last row the last segment is extended; the cap further down then holds the result at
  // the last angle.
  if (i == count) i = count - 1;
  float y;
  if (i == 0) {
    // Below the first row the value follows a line through the origin, so an airspeed needle sinks
    // towards 0 as the speed does. A first x of 0 would divide by zero and takes the first angle
    // instead.
    y = pairs[0] != 0 ? pairs[1] / pairs[0] * x : pairs[1];
  } else {
    const float slope = (pairs[2 * i + 1] - pairs[2 * i - 1]) / (pairs[2 * i] - pairs[2 * i - 2]);
    y = (x - pairs[2 * i - 2]) * slope + pairs[2 * i - 1];
  }
  // Caps the upper end only. The lower end is left to the caller, which matters for tables that
  // start at a negative x.
  y = std::min(y, pairs[2 * count - 1]);
  return static_cast<int>(y);
}

// Centres the needles and drops the flags and validity marks. The NAV1 indicator is cleared for
// types 0 and 5 only, the NAV2 indicator for every type. The DME is marked dirty as well, so that
// it is drawn again.
void ResetNavIndicators() {
  auto clear = [](PanelGauge& g) {
    g.cdiDeflection = g.glideslopeDeflection = g.toFromFlag = 0;
    g.signalValid = g.glideslopeValid = 0;
  };
  const int type = AircraftType();
  if (type == 0 || type == 5) clear(gNav1Cdi);
  clear(gNav2Cdi);
  gRmiGauge.needle1 = 90;
  gDmeIndicator.SetDirty(1);
}

void Init() {
  // These are the rest positions the update methods work from: frame 1 is no turn, 27 is the
  // centred ball and 270 is zero climb in the three vertical speed tables.
  gTurnCoordinatorGauge.value = 1;
  gTurnCoordinatorGauge.value2 = 27;
  gVerticalSpeedGauge.value = 270;
  gCarbHeatKnob.value = 1;
  gThrottleLever1.value = 2;
  gMixtureLever1.value = gMixtureLever2.value = 3;
  // A course of 360 means no offset to UpdateHeading.
  gHeadingCard.SetCourse(360);
  ApplyMixture1();
  ApplyProp1();
  ApplyThrottle1();
  const int type = AircraftType();
  if (type == 5) {
    // The layout is written for type 5 only; the other types leave gAttitudeLayout's geometry as
    // it was. The centre's x of 221 is the middle of the clip range 165 to 277, so both must move
    // together.
    gAttitudeLayout.centreX = 221;
    gAttitudeLayout.centreY = 238;
    gAttitudeLayout.clipLeft = 165, gAttitudeLayout.clipTop = 11;
    gAttitudeLayout.clipRight = 277, gAttitudeLayout.clipBottom = 117;
    gAttitudeLayout.size = 96;
    gAttitudeLayout.skyColour = 71;
    gAttitudeLayout.groundColour = 73;
    gDmeIndicator.SetIndicator(1);
    gTachometer1.value = gTachometer2.value = 230;
    for (PanelGauge* g : {&gOutsideAirTempGauge, &gNavGpsSelector}) {
      g->SetIndicator(0);
      g->SetButton(2, 1);
    }
  }
  gSwapPanel = 0;
  if (type >= 1 && type <= 4)
    for (PanelGauge* g : {&gAirspeedGauge, &gAttitudeGauge, &gAltimeterGauge,
                          &gTurnCoordinatorGauge, &gVerticalSpeedGauge})
      g->hidden = 0;
  if (type >= 1 && type <= 4) gHeadingCard.SetHidden(0);
  PartialPanel::ClearForType(type);
  ResetFlags();
  ResetNavIndicators();
}

void ResetFlags() {
  const int type = AircraftType();
  // Clearing this goes with the flags below: the background counts as invalid along with the
  // gauges.
  gPanelBackgroundValid = 0;
  if (type >= 1 && type <= 4) gGearLever.UpdateGearKnob();
  for (PanelGauge* g : {&gAutopilotHead, &gAudioPanelHead, &gNav1Radio,
                        &gNav2Radio,     &gCom1Radio,      &gCom2Radio,
                        &gAdfRadio,      &gTransponder,    &gDmeIndicator,
                        &gClock,         &gNavGpsSelector, &gOutsideAirTempGauge,
                        &gTachometer1,   &gTachometer2,    &gTurnCoordinatorGauge,
                        &gFuelGaugeLeft, &gFuelGaugeRight, &gLoadMeter1,
                        &gLoadMeter2,    &gFuelFlowGauge1, &gFuelFlowGauge2,
                        &gDmeDisplay})
    g->SetDirty(1);
  for (PanelGauge* g :
       {&gCom1Radio, &gCom2Radio, &gNav1Radio, &gNav2Radio, &gAdfRadio, &gTransponder})
    g->SetFrequencyChanged(1);
  for (PanelGauge* g :
       {&gTachometer1,       &gTachometer2,    &gTurnCoordinatorGauge, &gFuelGaugeLeft,
        &gFuelGaugeRight,    &gLoadMeter1,     &gLoadMeter2,           &gFuelFlowGauge1,
        &gFuelFlowGauge2,    &gOilTempGauge,   &gOilTempGauge2,        &gOilPressureGauge1,
        &gOilPressureGauge2, &gAirspeedGauge,  &gVerticalSpeedGauge,   &gMixtureLever1,
        &gMixtureLever2,     &gThrottleLever1, &gThrottleLever2,       &gCarbHeatKnob,
        &gPropLever1,        &gPropLever2,     &gCowlFlapsSwitch})
    g->SetForceRedraw(1);
  if (type >= 1 && type <= 4) gGearLever.SetForceRedraw(1);
  // On types 0 and 5 the toggle chooses which of two instruments is marked, the NAV2 indicator or
  // the RMI. The other types mark the RMI whatever the toggle holds.
  if ((type == 0 || type == 5) && gNav2Cdi.adfNavToggle == 1) {
    gNav2Cdi.SetDirty(1);
  } else {
    gRmiGauge.SetFrequencyChanged(1);
    gRmiGauge.SetDirty(1);
  }
  gHeadingCard.SetDirty(1);
  gAttitudeGauge.SetDirty(1);
  if (type == 4) gAngleOfAttackGauge.SetDirty(1);
  // Types 2 to 4 mark both EGT gauges, types 1 and 5 mark the first, and type 0 marks neither.
  if (type >= 2 && type <= 4) gEgtGauge1.SetForceRedraw(1), gEgtGauge2.SetForceRedraw(1);
  if (type == 1 || type == 5) gEgtGauge1.SetForceRedraw(1);
}

// Spreads a full redraw over several calls. A nonzero start loads the countdown and marks the
// gauges at once; later calls with 0 mark them again until the countdown runs out. With
// gPanelBufferCount at 2 that makes three marking passes, and the next call returns early. Every
// marking pass also resets the navigation indicators.
void InvalidateAll(int start) {
  if (!start && gPanelRefreshCountdown == 0) return;
  if (start)
    gPanelRefreshCountdown = gPanelBufferCount;
  else
    --gPanelRefreshCountdown;
  for (PanelGauge* g :
       {&gDmeIndicator, &gClock, &gNavGpsSelector, &gOutsideAirTempGauge, &gNav1Radio, &gNav2Radio,
        &gCom1Radio, &gCom2Radio, &gTransponder, &gAdfRadio, &gAudioPanelHead, &gAutopilotHead,
        &gNoseGearLight, &gRightGearLight, &gLeftGearLight, &gDmeDisplay})
    g->SetDirty(1);
  for (PanelGauge* g : {&gNav1Radio, &gNav2Radio, &gCom1Radio, &gCom2Radio, &gAdfRadio})
    g->SetFrequencyChanged(1);
  gHeadingCard.SetDirty(1);
  const int type = AircraftType();
  // With the master switch off, type 5 drops these three needles to zero on each marking pass.
  if (type == 5 && !gMasterSwitch.IsOn())
    gFuelFlowGauge1.needle1 = gOilTempGauge.needle1 = gOilPressureGauge1.needle1 = 0;
  ResetNavIndicators();
}

void UpdateAirspeed(int type) {
  if (type < 0 || type > 5) return;
  // This writes to the flight model and not just to the gauge: while type 3 moves backwards,
  // whatever reads FMIAS afterwards sees 0.
  if (type == 3 && Fm().FMHVel < 0) Fm().FMIAS = 0;
  const Table& table = kAirspeedTables[type];
  gAirspeedGauge.value = TableLookup(static_cast<float>(Fm().FMIAS), table.pairs, table.count);
  if (type == 4) gAirspeedGauge.value2 = static_cast<int16_t>(Fm().FMMach);
}

void UpdateHeading(int type) {
  // Headings are 16-bit angles with 65536 to the full circle, so the cast wraps a negative
  // difference to the right heading. 182.04 units make one degree: 16384 gives 90.
  const uint16_t h = static_cast<uint16_t>(Fm().FMHead - gMagneticVariation);
  int deg = static_cast<int>(h / 182.04 + 0.5);
  // North is shown as 360, so deg stays within 1 to 360.
  if (deg == 0) deg = 360;
  gMagneticCompass.cardHeading = static_cast<int16_t>(deg);
  gHeadingCard.cardHeading = static_cast<int16_t>(deg);
  if (type == 0 || type == 5) {
    int shown = deg;
    const int course = gHeadingCard.GetCourse();
    // The course turns the card by an offset and the sum is folded back into 1 to 360: heading 300
    // with course 90 shows 30.
    if (course != 360) shown = deg + course > 360 ? deg + course - 360 : deg + course;
    gHeadingCard.displayAngle = static_cast<int16_t>(shown);
  }
  if (type == 3 || type == 4) {
    // The RMI card turns the opposite way, so it takes the heading's complement: 16384 gives 270.
    // The remainder brings a heading of 0 back to 0 instead of 65536.
    gRmiGauge.cardHeading = static_cast<int16_t>(((65536 - h) % 65536) / 182.04);
    if (deg != gHeadingCard.GetDisplayHeading())
      gHeadingCard.SetDisplayHeading(static_cast<int16_t>(deg));
  }
}

void UpdateAltimeter(int type) {
  // A pressure word of 32768 gives 3200, the point where the correction is zero. The setting uses
  // the same scale, so when the pilot's setting equals this value the two corrections cancel.
  const int32_t seaLevel = ((static_cast<int32_t>(gPressureWord) * 800) >> 16) + 2800;
  // Scaled so that 3.2808 turns it into feet. Raising the setting from 3200 to 3210 gives -30, and
  // subtracting that adds 98 feet to the reading.
  gAltimeterCorrection = static_cast<int16_t>((3200 - gAltimeterGauge.altimeterSetting) * 3);
  gPressureCorrection = static_cast<int16_t>((3200 - seaLevel) * 3);
  const int alt = static_cast<int>(Aircraft::QueryAltitude() * 1.2890625 + 0.5) -
                  static_cast<int>(gAltimeterCorrection * 3.2808) +
                  static_cast<int>(gPressureCorrection * 3.2808);
  if (type == 3 || type == 4) {
    // Types 3 and 4 receive the altitude itself in feet, not a pointer angle, and it stops at
    // zero.
    gAltimeterGauge.value = std::max(alt, 0);
  } else {
    // Below sea level the pointers turn back from the top; the angles stay 0 .. 359.
    const int folded = ((alt % 10000) + 10000) % 10000;
    const int hundreds = ((alt % 1000) + 1000) % 1000;
    // Three pointers with one turn per 10,000, 100,000 and 1,000 feet. At 12,500 feet they stand
    // at 90, 45 and 180 degrees. At -100 feet the remainder folds to 9,900 and 900, giving 356 and
    // 324, while the slowest pointer rests at 0. The divisors are slightly below the exact
    // quotient, so truncation does not lose a degree at round altitudes.
    gAltimeterGauge.value2 = static_cast<int16_t>(folded / 27.7777);
    gAltimeterGauge.value = alt < 0 ? 0 : static_cast<int>(alt / 277.7777);
    gAltimeterGauge.value3 = static_cast<int16_t>(hundreds / 2.7777);
  }
  // Hundreds of feet, held at zero below sea level. It follows the corrected altitude, so the
  // altimeter setting affects it too.
  gTransponder.value = std::max(alt / 100, 0);
}

void UpdateTurn() {
  // The frames come in two runs that share frame 1 for no turn: negative rates use 2 to 13 and
  // positive ones 14 to 25. A scaled rate of 100 gives step 2 and frame 15; -100 gives frame 3.
  // The limit of 546.12 keeps the step at 12, which is the last frame of either run.
  double r = gTurnRate * 18;
  if (r >= 0) {
    r = std::min(r, 546.12);
    const int f = static_cast<int>(r / 45.5);
    gTurnCoordinatorGauge.value = f < 1 ? 1 : f + 13;
  } else {
    r = std::max(r, -546.12);
    gTurnCoordinatorGauge.value = static_cast<int>(-r / 45.5) + 1;
  }
  int16_t& ball = gTurnCoordinatorGauge.value2;
  // Without forward speed, or with FMAutoC set, the ball jumps to the centre instead of moving
  // there step by step.
  if (Fm().FMAutoC || Fm().FMTAVel <= 0) {
    ball = 27;
    return;
  }
  // The ball moves one position per call towards its target, so a sudden slip shows as a glide. A
  // slip value of 160 gives target 32, reached from the centre in five calls. The clamp keeps it
  // within 2 to 53.
  const int target = std::clamp(Fm().FMSlpSkdPos / 32 + 27, 2, 53);
  if (ball < target)
    ++ball;
  else if (ball > target)
    --ball;
}

void UpdateVerticalSpeed(int type) {
  const float v = static_cast<float>(gAverageVerticalSpeed / 16 * 3.28 / 60);
  int t = 0;
  // The input is held at the table's first row because TableLookup does not cap the low end. With
  // a negative first x its line through the origin would climb again: -4000 would give about 194
  // degrees instead of 97. The high end needs no limit here, since TableLookup caps it.
  if (type == 0 || type == 5) t = TableLookup(std::max(v, -2000.0f), kVerticalA, 9);
  if (type == 1 || type == 2) t = TableLookup(std::max(v, -3500.0f), kVerticalB, 15);
  if (type == 3 || type == 4) t = TableLookup(std::max(v, -6000.0f), kVerticalC, 17);
  const int d = t - gVerticalSpeedGauge.value;
  if (std::abs(d) > 1)
    gVerticalSpeedGauge.value += d >> 3;
  else
    gVerticalSpeedGauge.value = t;
}

// The airspeed step comes before the engine steps, so its reset of FMIAS for type 3 is already in
// place when they run.
void Update() {
  const int type = AircraftType();
  gAttitudeLayout.pitch = static_cast<int16_t>(Fm().FMPitch);
  // About 182 units make a degree, as in UpdateHeading, so 5460 becomes a bank of 30 degrees.
  gAttitudeLayout.bank = Fm().FMBank / 182;
  UpdateAirspeed(type);
  UpdateHeading(type);
  UpdateAltimeter(type);
  UpdateTurn();
  UpdateVerticalSpeed(type);
  UpdateEngines(type);
  UpdateFuelGauges(type);
  // A saved flight's flap setting picks a frame of the indicator: keep it to the notches.
  gFlapsIndicator.value = std::clamp<int>(Fm().FMFlaps, 0, 3);
  UpdateEngineGroups(type);
}

void TickSecond() {
  // Flips between 0 and 1, so a full blink takes two calls.
  gPanelBlinkPhase ^= 1;
  const int type = AircraftType();
  if (type == 0 || type == 1 || type == 5) gTachometer1.SetDirty(1);
  TickEngines(type);
}

// The head buttons' keys, in button order, shared by the reader and the writer.
const char* const kDmeKeys[] = {"dmeN1", "dmeHLD", "dmeN2"};
// The position in the list is the button's index, so reordering the keys would hand saved values
// to other buttons. This list and kAudioKeys must both keep seven entries, because one loop in
// LoadState and SaveState walks them together.
const char* const kAutopilotKeys[] = {"APalt", "APhdg", "APnav", "APapr", "APbc", "APap", "APgs"};
const char* const kAudioKeys[] = {"audioMixCom1", "audioMixCom2", "audioMixNav1", "audioMixNav2",
                                  "audioMixDME",  "audioMixMKR",  "audioMixADF"};

// Restores the controls from the "Panel" section; a missing key takes the fallback given with it.
// The result is 1 in every case, so it tells the caller nothing about missing keys.
int LoadState(const SettingsFile& file) {
  const int type = AircraftType();
  auto get = [&](const char* key, int fallback) { return file.GetInt("Panel", key, fallback); };
  // Saved values pick table entries, images and angles: each is held to its control's range.
  auto ranged = [&](const char* key, int fallback, int low, int high) {
    return std::clamp(get(key, fallback), low, high);
  };
  // Any nonzero value becomes 1, so later tests against exactly 1, such as the one on adfNavToggle
  // in ResetFlags, hold.
  auto onOff = [&](const char* key) { return get(key, 0) != 0 ? 1 : 0; };
  gSwapPanel = onOff("swapPanel");
  if (type == 0 || type == 5) gNav2Cdi.adfNavToggle = onOff("C172navCompass");
  // The selector of type 5 has one position fewer, so a 4 saved with another type is brought down
  // to 3.
  const int fuelMax = type == 5 ? 3 : 4;
  gFuelSelector.position = static_cast<int16_t>(ranged("fuelSel", 0, 0, fuelMax));
  gFuelSelector2.position = static_cast<int16_t>(ranged("fuelSel2", 0, 0, fuelMax));
  // The engine model drains the tanks the selectors stand on.
  gFuelSelectionLeft = static_cast<uint8_t>(gFuelSelector.position);
  // The single-selector word follows the first selector, just as the left one does. These words
  // are not saved themselves, so they are rebuilt from the selector positions.
  gFuelSelection = gFuelSelectionLeft;
  gFuelSelectionRight = static_cast<uint8_t>(gFuelSelector2.position);
  gCowlFlapsSwitch.switchState = onOff("cowlFlaps");
  // The same two keys mean on or off for types 3 and 4, and a switch position from 0 to 4 for the
  // others. SaveState makes the same split, and the two must change together.
  if (type == 3 || type == 4) {
    gIgnitionSwitch.switchState = onOff("ignition");
    gIgnitionSwitch2.switchState = onOff("ignition2");
    gIgnitionLight.switchState = onOff("ignitionLight");
    gIgnitionLight2.switchState = onOff("ignitionLight2");
  } else {
    gIgnitionSwitch.position = static_cast<int16_t>(ranged("ignition", 0, 0, 4));
    gIgnitionSwitch2.position = static_cast<int16_t>(ranged("ignition2", 0, 0, 4));
  }
  gMasterSwitch.switchState = onOff("master");
  gAvionicsSwitch.switchState = onOff("avionics");
  gPitotHeatSwitch.switchState = onOff("pitot");
  Aircraft* aircraft = GetAircraft();
  gStrobeSwitch.switchState = onOff("strobes");
  gBeaconSwitch.switchState = onOff("beacon");
  gNavLightsSwitch.switchState = onOff("navLights");
  gTaxiLightSwitch.switchState = onOff("taxiLights");
  gLandingLightSwitch.switchState = onOff("landingLights");
  // The aircraft keeps light states of its own, so the switches are passed on to it. Without an
  // aircraft the switches still load.
  if (aircraft) {
    aircraft->SetStrobes(gStrobeSwitch.IsOn());
    aircraft->SetBeacon(gBeaconSwitch.IsOn());
    aircraft->SetNavLights(gNavLightsSwitch.IsOn());
    aircraft->SetTaxiLight(gTaxiLightSwitch.IsOn());
    aircraft->SetLandingLight(gLandingLightSwitch.IsOn());
  }
  gPropSyncSwitch.switchState = onOff("propSync");
  gSpeedBrakeSwitch.switchState = onOff("speedBrake");
  gFuelBoostLeftSwitch.switchState = onOff("fuelBoostLeft");
  gFuelBoostRightSwitch.switchState = onOff("fuelBoostRight");
  // Carburettor heat, propeller and mixture fall back to the top of their range when the key is
  // missing, whereas the throttles fall back to 0.
  gCarbHeatKnob.displayValue = static_cast<int16_t>(ranged("carbHeat", 15, 0, 15));
  gThrottleLever1.position = static_cast<int16_t>(ranged("throttle", 0, 0, 127));
  gThrottleLever2.position = static_cast<int16_t>(ranged("throttle2", 0, 0, 127));
  gPropLever1.position = static_cast<int16_t>(ranged("propPitch", 31, 0, 31));
  gPropLever2.position = static_cast<int16_t>(ranged("propPitch2", 31, 0, 31));
  gMixtureLever1.position = static_cast<int16_t>(ranged("mixture", 31, 0, 31));
  gMixtureLever2.position = static_cast<int16_t>(ranged("mixture2", 31, 0, 31));
  // The upper limit depends on the aircraft, so FMFlpMax must be set before loading, or saved
  // flaps end at 0. Holding that limit at zero or more is needed because clamp requires its low
  // bound not to exceed the high one.
  Fm().FMFlaps = static_cast<int8_t>(ranged("flaps", 0, 0, std::max<int>(Fm().FMFlpMax, 0)));
  gGearLever.leverState = onOff("gear");
  gNoseGearLight.switchState = onOff("noseGearLight");
  gRightGearLight.switchState = onOff("rightGearLight");
  gLeftGearLight.switchState = onOff("leftGearLight");
  gGearLever.displayValue = static_cast<int16_t>(ranged("gearKnob", 0, 0, 15));
  gOilTempGauge.value = ranged("oilTempIconNumber", 0, 0, 255);
  gOilTempGauge2.value = ranged("oilTemp2IconNumber", 0, 0, 255);
  gOilTempGauge.needle1 = static_cast<int16_t>(ranged("oilTempNeedlePos", 0, 0, 360));
  gOilTempGauge2.needle1 = static_cast<int16_t>(ranged("oilTemp2NeedlePos", 0, 0, 360));
  gTachometer1.value = ranged("tachometer1IconNum", 0, 0, 720);
  gTachometer2.value = ranged("tachometer2IconNum", 0, 0, 720);
  gTachometer1.needle1 = static_cast<int16_t>(ranged("tachometer1NeedlePos", 0, 0, 720));
  gTachometer2.needle1 = static_cast<int16_t>(ranged("tachometer2NeedlePos", 0, 0, 720));
  if (type >= 2 && type <= 4)
    gFuelSelector2.position = static_cast<int16_t>(ranged("fuelSel2", 0, 0, 4));
  // A record cleared after the aircraft set its constants would hold a factor of 0.
  const int factor = Fm().FMElvTrimFac != 0 ? Fm().FMElvTrimFac : 1;
  gElevatorTrim = static_cast<int16_t>(get("elevatorTrim", 0));
  // The trim indicators are not saved but derived from the trims, with the sign reversed: a rudder
  // trim of 640 puts its indicator at -10.
  gElevatorTrimIndicator.value = -gElevatorTrim / factor;
  gElevatorInput = static_cast<int16_t>(get("kbElevator", 0));
  gAileronTrim = static_cast<int16_t>(get("aileronTrim", 0));
  gRudderTrim = static_cast<int16_t>(get("rudderTrim", 0));
  gRudderTrimIndicator.value = -gRudderTrim / 64;
  gRudderInput = static_cast<int16_t>(get("kbRudder", 0));
  gAileronTrimIndicator.value = -gAileronTrim / 64;
  gAileronInput = static_cast<int16_t>(get("kbAileron", 0));
  for (int i = 0; i < 3; ++i) gDmeIndicator.button[i] = onOff(kDmeKeys[i]);
  // At least one DME button has to be in, so a record with none selects the first.
  if (!gDmeIndicator.button[0] && !gDmeIndicator.button[1] && !gDmeIndicator.button[2])
    gDmeIndicator.button[0] = 1;
  for (int i = 0; i < 7; ++i) {
    gAutopilotHead.button[i] = onOff(kAutopilotKeys[i]);
    gAudioPanelHead.button[i] = onOff(kAudioKeys[i]);
  }
  return 1;
}

// Writes the keys LoadState reads and returns false if any write failed. The ranges are not
// checked here; LoadState applies them on the way back in.
bool SaveState(const SettingsFile& file) {
  const int type = AircraftType();
  bool ok = true;
  // The write stands before "&& ok" on purpose: the other way round, one failure would
  // short-circuit the rest and the remaining keys would not be written.
  auto put = [&](const char* key, int value) { ok = file.PutInt("Panel", key, value) && ok; };
  put("swapPanel", gSwapPanel);
  // Written for every type, though LoadState reads it back for types 0 and 5 only.
  put("C172navCompass", gNav2Cdi.adfNavToggle);
  put("fuelSel", gFuelSelector.position);
  put("fuelSel2", gFuelSelector2.position);
  put("cowlFlaps", gCowlFlapsSwitch.switchState);
  // Must mirror the branch in LoadState, which reads these keys as switch states or positions by
  // the same types.
  if (type == 3 || type == 4) {
    put("ignition", gIgnitionSwitch.switchState);
    put("ignition2", gIgnitionSwitch2.switchState);
    put("ignitionLight", gIgnitionLight.switchState);
    put("ignitionLight2", gIgnitionLight2.switchState);
  } else {
    put("ignition", gIgnitionSwitch.position);
    put("ignition2", gIgnitionSwitch2.position);
  }
  put("master", gMasterSwitch.switchState);
  put("avionics", gAvionicsSwitch.switchState);
  put("pitot", gPitotHeatSwitch.switchState);
  put("strobes", gStrobeSwitch.switchState);
  put("beacon", gBeaconSwitch.switchState);
  put("navLights", gNavLightsSwitch.switchState);
  put("taxiLights", gTaxiLightSwitch.switchState);
  put("landingLights", gLandingLightSwitch.switchState);
  put("propSync", gPropSyncSwitch.switchState);
  put("speedBrake", gSpeedBrakeSwitch.switchState);
  put("fuelBoostLeft", gFuelBoostLeftSwitch.switchState);
  put("fuelBoostRight", gFuelBoostRightSwitch.switchState);
  put("carbHeat", gCarbHeatKnob.displayValue);
  put("throttle", gThrottleLever1.position);
  put("throttle2", gThrottleLever2.position);
  put("propPitch", gPropLever1.position);
  put("propPitch2", gPropLever2.position);
  put("mixture", gMixtureLever1.position);
  put("mixture2", gMixtureLever2.position);
  put("flaps", Fm().FMFlaps);
  put("gear", gGearLever.leverState);
  put("noseGearLight", gNoseGearLight.switchState);
  put("rightGearLight", gRightGearLight.switchState);
  put("leftGearLight", gLeftGearLight.switchState);
  put("gearKnob", gGearLever.displayValue);
  put("oilTempIconNumber", gOilTempGauge.value);
  put("oilTemp2IconNumber", gOilTempGauge2.value);
  put("oilTempNeedlePos", gOilTempGauge.needle1);
  put("oilTemp2NeedlePos", gOilTempGauge2.needle1);
  put("tachometer1IconNum", gTachometer1.value);
  put("tachometer2IconNum", gTachometer2.value);
  put("tachometer1NeedlePos", gTachometer1.needle1);
  put("tachometer2NeedlePos", gTachometer2.needle1);
  put("elevatorTrim", gElevatorTrim);
  put("kbElevator", gElevatorInput);
  put("aileronTrim", gAileronTrim);
  put("rudderTrim", gRudderTrim);
  put("kbRudder", gRudderInput);
  put("kbAileron", gAileronInput);
  for (int i = 0; i < 3; ++i) put(kDmeKeys[i], gDmeIndicator.button[i]);
  for (int i = 0; i < 7; ++i) {
    put(kAutopilotKeys[i], gAutopilotHead.button[i]);
    put(kAudioKeys[i], gAudioPanelHead.button[i]);
  }
  return ok;
}

}  // namespace PanelController

// The hit tables of the panels: one row per instrument, radio head, switch group or lever,
// tested in order, the first row hit running its entry. A row names the radio it selects
// (at every event code, so the press already selects it) and the handler with its offsets,
// position or sub-spots.
#pragma once

#include <cstdint>
#include <span>

#include "cockpit/PanelMouse.h"

namespace panelmouse {

// A spot with the action it runs.
struct NamedSpot {
  Spot spot;
  const char* action;
};

enum class Op : uint8_t {
  kAudioRow,        // PanelMouse::AudioSelectorRow (xo, yo)
  kAutopilotRow,    // PanelMouse::AutopilotRow (xo, yo)
  kDmeButtons,      // PanelMouse::DmeButtons (xo, yo)
  kComHead,         // PanelMouse::ComHead (xo, yo)
  kNavHead,         // PanelMouse::NavHead (xo, yo)
  kAdfHead,         // PanelMouse::AdfHead (xo, yo)
  kTransponder,     // PanelMouse::TransponderHead (xo, yo)
  kHsiKnobs,        // PanelMouse::HsiKnobs (x1, y1, s1, x2, y2, s2)
  kCourseKnob,      // PanelMouse::CourseKnob (x, y, size)
  kNav2OrAdfKnob,   // the NAV2 course knob while its indicator shows NAV2, else the ADF card's
  kAltimeterKnob,   // PanelMouse::AltimeterKnob (x, y, size)
  kElevatorTrim,    // PanelMouse::ElevatorTrimWheel (x, y, w, h)
  kRudderTrim,      // PanelMouse::RudderTrimKnob (x, y, w, h)
  kAileronTrim,     // PanelMouse::AileronTrimKnob (x, y, w, h)
  kFlapLever,       // PanelMouse::FlapLever (x, y, w, h)
  kGearLever,       // PanelMouse::GearLever
  kReleaseFirst,    // on release the first sub-spot hit (switch rows and knobs)
  kReleaseEach,     // on release every sub-spot hit
  kRepeatEach,      // on release and while held every sub-spot hit
  kStopAtPanelTop,  // no spot: the rows after it count only below the panel top
  k172RAudioRow,
  k172RAutopilotRow,
  k172RComHead,
  k172RNavHead,
  k172RAdfHead,
  k172RTransponder,
  k172RNavGps,
};

struct HitRow {
  Spot spot;
  Op op;
  const char* select;  // the radio the entry selects first, or null
  int a[6];
  const NamedSpot* subs;
  int subCount;
  bool radioStack;  // skipped while the lower panel shows the meters in its place
};

constexpr HitRow Row(Spot s, Op op, const char* select = nullptr, int a0 = 0, int a1 = 0,
                     int a2 = 0, int a3 = 0, int a4 = 0, int a5 = 0) {
  return {s, op, select, {a0, a1, a2, a3, a4, a5}, nullptr, 0, false};
}
template <int N>
constexpr HitRow Subs(Spot s, Op op, const NamedSpot (&subs)[N]) {
  return {s, op, nullptr, {}, subs, N, false};
}
constexpr HitRow Stack(HitRow r) {
  r.radioStack = true;
  return r;
}

// The trim controls of a twin or the jet: elevator, rudder, aileron, each with its bit.
struct TrimControl {
  Spot spot;
  int bit;
  Op op;
  int a[4];
};

// The drag of held controls (levers, trims), each with its spot and its bit in the state: a
// press on a control holds it, every held event then goes to it wherever the mouse is, and
// the release ends the hold (on the control, as its last event; elsewhere it goes on to the
// spots). act runs the control; when it answers false the hold ends. True when a control took
// the event.
template <class Control, class Act>
bool DragHeld(const Control* controls, int count, int& state, Act act) {
  const int mode = PanelMouse::State().mode;
  if (mode != kPress && mode != kRelease && mode != kHeld) return false;
  for (int i = 0; i < count; ++i) {
    const Control& c = controls[i];
    if (c.spot.left == c.spot.right) continue;  // absent
    const bool touched = (state == c.bit && mode == kHeld) || PanelMouse::HitPanel(c.spot);
    if (touched && (state == c.bit || mode == kPress)) {
      state = c.bit;
      if (!act(c) || mode == kRelease) state = 0;
      return true;
    }
    state &= ~c.bit;
  }
  state = 0;
  return false;
}

// Lets go of a held trim control on every type.
void ResetTrimDrags();

// The hit table of a type (empty for other numbers), for the benchmark and the tests.
std::span<const HitRow> HitTable(int type);
// Runs one row's entry as though its spot was hit.
void RunRow(const HitRow& row);
// Tests a table in order and runs the first row hit.
void RunHitTable(std::span<const HitRow> rows);
// Runs the first named spot hit, with offsets; false when none was.
bool RunFirst(const NamedSpot* spots, int count, int xo, int yo);
template <int N>
bool RunFirst(const NamedSpot (&spots)[N], int xo, int yo) {
  return RunFirst(spots, N, xo, yo);
}

}  // namespace panelmouse

// The handlers of the radio heads, knobs, trims and levers that the hit testers share, and
// the type-5 panel's hit tester with its own heads.
#include <cstdint>

#include "aircraft/Aircraft.h"
#include "aircraft/Autopilot.h"
#include "cockpit/CardGauge.h"
#include "cockpit/PanelActions.h"
#include "cockpit/PanelGauge.h"
#include "cockpit/PanelHitTable.h"
#include "cockpit/PanelMouse.h"

using panelmouse::NamedSpot;
using panelmouse::RunAction;
using panelmouse::RunFirst;
using panelmouse::Spot;

namespace {

svc::PanelMouseState& M() { return PanelMouse::State(); }
bool Is(int mode) { return M().mode == mode; }
bool Release() { return Is(panelmouse::kRelease); }
// For controls that repeat: they step while the button is held and once more on release, but not
// on the press itself.
bool ReleaseOrHeld() { return Is(panelmouse::kRelease) || Is(panelmouse::kHeld); }

int Type() { return PanelMouse::TestedType(); }

// Adds the head's own offset; HitPanel then adds the panel's y offset, so the tables hold plain
// panel coordinates.
bool HitAt(const Spot& s, int xo, int yo) {
  return PanelMouse::HitPanel(s.left + xo, s.top + yo, s.right + xo, s.bottom + yo);
}

// Like RunFirst, each spot with its own shift on top of the common offsets.
template <int N>
bool RunFirstShifted(const NamedSpot (&spots)[N], const Spot (&shift)[N], int xo, int yo) {
  // Only left and top of a shift are used, and they move the whole spot without resizing it. The
  // jet's shift of -30, -8 takes the ident button from 573..611, 359..370 to 543..581, 351..362.
  for (int i = 0; i < N; ++i) {
    if (HitAt(spots[i].spot, xo + shift[i].left, yo + shift[i].top)) {
      RunAction(spots[i].action);
      return true;
    }
  }
  return false;
}

// A knob split at its middle: the left part turns down, the right part up.
void SplitKnob(int x, int y, int size, const char* down, const char* up) {
  // Both halves include the middle column, and the first test wins it. With x 100 and size 20,
  // columns 100 to 110 turn down and 111 to 120 turn up.
  if (PanelMouse::HitPanel(x, y, x + size / 2, y + size))
    RunAction(down);
  else if (PanelMouse::HitPanel(x + size / 2, y, x + size, y + size))
    RunAction(up);
}

// ---- Shared heads ----

constexpr NamedSpot kAudioRow[] = {
    {{525, 265, 536, 285}, "ToggleAudioCom1"}, {{537, 265, 551, 285}, "ToggleAudioCom2"},
    {{552, 265, 565, 285}, "ToggleAudioNav1"}, {{566, 265, 579, 285}, "ToggleAudioNav2"},
    {{580, 265, 598, 285}, "ToggleAudioDME"},  {{599, 265, 616, 285}, "ToggleAudioMKR"},
    {{617, 265, 634, 285}, "ToggleAudioADF"},
};

// These run on the press and not on the release, unlike the other spots of this row, because the
// rocker is pushed in and let go as two separate actions.
constexpr NamedSpot kPitchRocker[] = {
    {{485, 373, 497, 384}, "PanelAutopilotPitchUpper"},
    {{485, 385, 497, 395}, "PanelAutopilotPitchLower"},
};
constexpr NamedSpot kAutopilotButtons[] = {
    {{498, 373, 517, 395}, "AutoPilotAltHold"},  {{518, 373, 540, 395}, "PanelAutopilotHdg"},
    {{541, 373, 565, 395}, "PanelAutopilotNav"}, {{566, 373, 583, 395}, "PanelAutopilotApr"},
    {{584, 373, 608, 395}, "PanelAutopilotBc"},  {{609, 373, 640, 395}, "AutoPilotMaster"},
};
// Spans both rocker halves, so a release over either one runs the same return action.
constexpr Spot kWholeRocker = {485, 373, 497, 395};

constexpr NamedSpot kTransponderButtons[] = {
    {{573, 359, 611, 370}, "ToggleIdent"},
    {{616, 359, 649, 370}, "ToggleVFR"},
};
// Matched by index to the buttons above, so both lists must keep the same order.
constexpr Spot kTransponderButtonsJet[] = {{-30, -8, 0, 0}, {-45, 0, 0, 0}};
// The knob runs the same CommMHz and CommKHz actions as the COM heads; no separate transponder
// tuning action exists here.
constexpr NamedSpot kTransponderKnobs[] = {
    {{607, 345, 618, 352}, "CommMHzUp"},
    {{619, 345, 633, 352}, "CommKHzUp"},
    {{607, 353, 618, 359}, "CommMHzDown"},
    {{619, 353, 633, 359}, "CommKHzDown"},
};

constexpr NamedSpot kAdfRelease[] = {
    {{519, 358, 535, 369}, "NavFlipStandby"}, {{537, 358, 553, 369}, "ToggleIDT"},
    {{530, 345, 541, 352}, "NavMHzUp"},       {{542, 345, 556, 352}, "NavKHzUp"},
    {{530, 353, 541, 359}, "NavMHzDown"},     {{542, 353, 556, 359}, "NavKHzDown"},
};
constexpr Spot kAdfReleaseJet[] = {{11, 0, 0, 0}, {55, -7, 0, 0}, {11, 0, 0, 0},
                                   {11, 0, 0, 0}, {11, 0, 0, 0},  {11, 0, 0, 0}};
// The part that repeats while the button is held. Leaving out the MHz spots and the two buttons
// keeps a long press from stepping or toggling them over and over.
constexpr NamedSpot kAdfFine[] = {
    {{542, 345, 556, 352}, "NavKHzUp"},
    {{542, 353, 556, 359}, "NavKHzDown"},
};

constexpr NamedSpot kComHead[] = {
    {{517, 305, 536, 316}, "CommFlipStandby"}, {{530, 291, 541, 299}, "CommMHzUp"},
    {{542, 291, 556, 299}, "CommKHzUp"},       {{530, 300, 541, 305}, "CommMHzDown"},
    {{542, 300, 556, 305}, "CommKHzDown"},
};
// The flip button stays where it is and the knob moves 12 to the right, so the MHz-up spot covers
// 542..553 on the jet.
constexpr Spot kComHeadJet[] = {
    {0, 0, 0, 0}, {12, 0, 0, 0}, {12, 0, 0, 0}, {12, 0, 0, 0}, {12, 0, 0, 0}};

constexpr NamedSpot kNavHead[] = {
    {{584, 305, 600, 316}, "NavFlipStandby"}, {{602, 305, 618, 316}, "ToggleIDT"},
    {{620, 305, 636, 316}, "ToggleBRG"},      {{607, 291, 619, 299}, "NavMHzUp"},
    {{620, 291, 633, 299}, "NavKHzUp"},       {{607, 300, 618, 304}, "NavMHzDown"},
    {{619, 300, 633, 304}, "NavKHzDown"},
};
constexpr Spot kNavHeadJet[] = {{13, 0, 0, 0}, {59, -8, 0, 0}, {-3, 0, 0, 0}, {12, 0, 0, 0},
                                {12, 0, 0, 0}, {12, 0, 0, 0},  {12, 0, 0, 0}};
// Zero shifts for the other aircraft types. One array per length is needed because RunFirstShifted
// takes its count from both arguments, so a shift list of the wrong length does not compile.
constexpr Spot kNoShift7[7] = {};
constexpr Spot kNoShift6[6] = {};
constexpr Spot kNoShift5[5] = {};
constexpr Spot kNoShift2[2] = {};

// The DME head's buttons N1, HLD and N2 on the type-5 panel and on the others.
constexpr Spot kDme172R[3] = {{552, 209, 570, 218}, {574, 209, 592, 218}, {596, 209, 614, 218}};
// HLD and N2 share column 618; the loop in DmeButtons tests HLD first, so it gets that column.
constexpr Spot kDmeOther[3] = {{583, 246, 600, 260}, {601, 246, 618, 260}, {618, 246, 635, 260}};
constexpr const char* kDmeActions[3] = {"PanelDmeNav1", "PanelDmeHold", "PanelDmeNav2"};

constexpr int32_t kDmeClickPan = 9500;

}  // namespace

namespace panelmouse {

// The list order settles overlaps, since the search stops at the first hit. True means that a spot
// was hit, not that its action succeeded: the answer of RunAction is dropped.
bool RunFirst(const NamedSpot* spots, int count, int xo, int yo) {
  for (int i = 0; i < count; ++i) {
    if (HitAt(spots[i].spot, xo, yo)) {
      RunAction(spots[i].action);
      return true;
    }
  }
  return false;
}

}  // namespace panelmouse

void PanelMouse::AudioSelectorRow(int xo, int yo) {
  if (Release()) RunFirst(kAudioRow, xo, yo);
}

void PanelMouse::AutopilotRow(int xo, int yo) {
  if (Is(panelmouse::kPress)) {
    RunFirst(kPitchRocker, xo, yo);
  } else if (Release()) {
    // The buttons start at column 498 and the rocker ends at 497, so one release cannot trigger
    // both steps.
    RunFirst(kAutopilotButtons, xo, yo);
    if (HitAt(kWholeRocker, xo, yo)) RunAction("PanelAutopilotRockerBack");
  }
}

// The three buttons act as a radio group: pushing one in lets the other two out. Pushing HLD sets
// buttons 1, 2 and 3 to 0, 1 and 0, and then runs PanelDmeHold.
void PanelMouse::DmeButtons(int xo, int yo) {
  if (!Release()) return;
  gDmeDisplay.SetDirty(1);
  const Spot* spots = Type() == 5 ? kDme172R : kDmeOther;
  for (int i = 0; i < 3; ++i) {
    if (!HitAt(spots[i], xo, yo)) continue;
    // A button that is already in ends the handler without a click sound or an action.
    if (gDmeIndicator.GetButton(i + 1)) return;
    PanelActions::PlayClick(PanelActions::Click::PushButton, kDmeClickPan);
    for (int b = 1; b <= 3; ++b) gDmeIndicator.SetButton(b, b == i + 1 ? 1 : 0);
    gDmeDisplay.SetDirty(1);
    RunAction(kDmeActions[i]);
    return;
  }
}

void PanelMouse::TransponderHead(int xo, int yo) {
  const bool jet = Type() == 4;
  // A button hit ends the handler because the spots overlap: row 359, columns 607 to 611, lies in
  // both the ident button and the MHz-down part of the knob. Without the return, one release there
  // would run both actions.
  if (Release() &&
      RunFirstShifted(kTransponderButtons, jet ? kTransponderButtonsJet : kNoShift2, xo, yo)) {
    return;
  }
  if (ReleaseOrHeld()) RunFirst(kTransponderKnobs, xo + (jet ? 11 : 0), yo);
}

void PanelMouse::AdfHead(int xo, int yo) {
  if (Release())
    RunFirstShifted(kAdfRelease, Type() == 4 ? kAdfReleaseJet : kNoShift6, xo, yo);
  else if (Is(panelmouse::kHeld))
    RunFirst(kAdfFine, xo, yo);
}

// Acts on the release alone, so one click is one tuning step and holding the button does not
// repeat it.
void PanelMouse::ComHead(int xo, int yo) {
  if (Release()) RunFirstShifted(kComHead, Type() == 4 ? kComHeadJet : kNoShift5, xo, yo);
}

void PanelMouse::NavHead(int xo, int yo) {
  if (Release()) RunFirstShifted(kNavHead, Type() == 4 ? kNavHeadJet : kNoShift7, xo, yo);
}

void PanelMouse::CourseKnob(int x, int y, int size) {
  if (ReleaseOrHeld()) SplitKnob(x, y, size, "OBSDown", "OBSUp");
}

void PanelMouse::AltimeterKnob(int x, int y, int size) {
  if (ReleaseOrHeld()) SplitKnob(x, y, size, "AltimeterDown", "AltimeterUp");
}

// The first square is the course knob and the second the heading bug knob. The course knob is
// tested first and returns when hit, so one event turns at most one of them.
void PanelMouse::HsiKnobs(int x1, int y1, int s1, int x2, int y2, int s2) {
  if (!ReleaseOrHeld()) return;
  // On types 0 and 5 a course step moves the heading bug as well: CourseDown goes with
  // HeadingBugUp and CourseUp with HeadingBugDown.
  const bool bugFollows = Type() == 0 || Type() == 5;
  int turned = 0;
  if (HitPanel(x1, y1, x1 + s1 / 2, y1 + s1)) {
    gHeadingCard.CourseDown();
    turned = -1;
  } else if (HitPanel(x1 + s1 / 2, y1, x1 + s1, y1 + s1)) {
    gHeadingCard.CourseUp();
    turned = 1;
  }
  if (turned) {
    if (bugFollows) {
      if (turned < 0)
        gHeadingCard.HeadingBugUp();
      else
        gHeadingCard.HeadingBugDown();
      AutopilotControl::SetHeadingBug(static_cast<uint16_t>(gHeadingCard.GetHeadingBugAngle()));
    }
    // Runs after the card has moved, so that the action finds the new course.
    RunAction("PanelHsiCourseToObs");
    return;
  }
  int bug = 0;
  if (HitPanel(x2, y2, x2 + s2 / 2, y2 + s2))
    bug = -1;
  else if (HitPanel(x2 + s2 / 2, y2, x2 + s2, y2 + s2))
    bug = 1;
  if (!bug) return;
  if (bug < 0)
    gHeadingCard.HeadingBugDown();
  else
    gHeadingCard.HeadingBugUp();
  // The autopilot keeps its own heading, set from the card here. The bug has to be stepped first,
  // or the angle read back would be the old one.
  AutopilotControl::SetHeadingBug(static_cast<uint16_t>(gHeadingCard.GetHeadingBugAngle()));
}

void PanelMouse::ElevatorTrimWheel(int x, int y, int w, int h) {
  if (!ReleaseOrHeld()) return;
  // The middle row belongs to both halves: it trims down and then up.
  if (HitPanel(x, y, x + w, y + h / 2)) RunAction("TrimDown");
  // A separate test and not an else, which is what lets the middle row reach both actions. The
  // upper half trims down and the lower half up.
  if (HitPanel(x, y + h / 2, x + w, y + h)) RunAction("TrimUp");
}

void PanelMouse::RudderTrimKnob(int x, int y, int w, int h) {
  if (!ReleaseOrHeld()) return;
  if (HitPanel(x, y, x + w / 2, y + h))
    RunAction("RudderTrimLeft");
  else if (HitPanel(x + w / 2 + 1, y, x + w, y + h))
    RunAction("RudderTrimRight");
}

void PanelMouse::AileronTrimKnob(int x, int y, int w, int h) {
  if (!ReleaseOrHeld()) return;
  if (HitPanel(x, y, x + w / 2, y + h))
    RunAction("AileronTrimLeft");
  else if (HitPanel(x + w / 2 + 1, y, x + w, y + h))
    RunAction("AileronTrimRight");
}

// One click is one flap step, since holding does not repeat. The middle row goes to FlapsUp, which
// is tested first: with y 400 and h 40, rows 400 to 420 raise and 421 to 440 lower.
void PanelMouse::FlapLever(int x, int y, int w, int h) {
  if (!Release()) return;
  if (HitPanel(x, y, x + w, y + h / 2))
    RunAction("FlapsUp");
  else if (HitPanel(x, y + h / 2, x + w, y + h))
    RunAction("FlapsDown");
}

void PanelMouse::GearLever() {
  // The gear hooks of the twins and the jet do nothing in this system; the lever itself is
  // worked from the keyboard.
}

// ---- The type-5 panel ----

namespace {

constexpr NamedSpot k172RAudioUpper[] = {
    {{526, 222, 549, 237}, "ToggleAudioCom1"},
    {{555, 222, 578, 237}, "ToggleAudioCom2"},
    {{584, 222, 607, 237}, "ToggleAudioNav1"},
    {{613, 222, 636, 237}, "ToggleAudioNav2"},
};
// Shares row 237 with the upper buttons, so the order in which AudioSelectorRow searches the two
// lists decides who gets it.
constexpr NamedSpot k172RAudioLower[] = {
    {{526, 237, 549, 251}, "ToggleAudioDME"},
    {{555, 237, 578, 251}, "ToggleAudioMKR"},
    {{584, 237, 607, 251}, "ToggleAudioADF"},
};
constexpr NamedSpot k172RAutopilot[] = {
    {{505, 196, 526, 206}, "AutoPilotMaster"},   {{527, 196, 549, 206}, "PanelAutopilotHdg"},
    {{550, 196, 571, 206}, "PanelAutopilotNav"}, {{572, 196, 593, 206}, "PanelAutopilotApr"},
    {{594, 196, 615, 206}, "PanelAutopilotBc"},
};
// Neighbouring knob parts share their edges, and the earlier entry wins: the corner at 554, 90
// lies in all four parts and runs CommMHzUp.
constexpr NamedSpot k172RCom[] = {
    {{526, 98, 544, 107}, "CommFlipStandby"}, {{536, 86, 554, 90}, "CommMHzUp"},
    {{554, 86, 566, 90}, "CommKHzUp"},        {{536, 90, 554, 94}, "CommMHzDown"},
    {{554, 90, 566, 94}, "CommKHzDown"},
};
// Row 108 belongs to both ToggleIDT and ToggleBRG, and goes to ToggleIDT because it is listed
// first.
constexpr NamedSpot k172RNav[] = {
    {{596, 98, 614, 108}, "NavFlipStandby"}, {{619, 98, 637, 108}, "ToggleIDT"},
    {{619, 108, 637, 118}, "ToggleBRG"},     {{606, 86, 624, 90}, "NavMHzUp"},
    {{624, 86, 636, 90}, "NavKHzUp"},        {{606, 90, 624, 94}, "NavMHzDown"},
    {{624, 90, 636, 94}, "NavKHzDown"},
};
constexpr NamedSpot k172RAdf[] = {
    {{526, 173, 544, 182}, "NavFlipStandby"}, {{548, 173, 566, 182}, "ToggleIDT"},
    {{538, 162, 550, 166}, "NavMHzUp"},       {{550, 162, 562, 166}, "NavKHzUp"},
    {{538, 166, 550, 170}, "NavMHzDown"},     {{550, 166, 562, 170}, "NavKHzDown"},
};
// Repeats the two kHz spots of the list above; a change to their rectangles has to be made in
// both.
constexpr NamedSpot k172RAdfFine[] = {
    {{550, 162, 562, 166}, "NavKHzUp"},
    {{550, 166, 562, 170}, "NavKHzDown"},
};
constexpr NamedSpot k172RTransponderButtons[] = {
    {{596, 173, 614, 183}, "ToggleIdent"},
    {{619, 173, 637, 183}, "ToggleVFR"},
};
constexpr NamedSpot k172RTransponderKnobs[] = {
    {{610, 162, 622, 166}, "CommMHzUp"},
    {{622, 162, 634, 166}, "CommKHzUp"},
    {{610, 166, 622, 170}, "CommMHzDown"},
    {{622, 166, 634, 170}, "CommKHzDown"},
};
// Both spots include row 235, which goes to the GPS button as the first entry. The default sink
// finds these two names in its table of mouse-only actions.
constexpr NamedSpot k172RNavGps[] = {
    {{615, 235, 633, 245}, "PressGpsButton"},
    {{615, 225, 633, 235}, "PressNavButton"},
};

}  // namespace

void C172RPanelMouse::AudioSelectorRow(int xo, int yo) {
  if (!Release()) return;
  // The lower row is searched only when the upper one had no hit, so a release on the shared row
  // 237 toggles one button and not two.
  if (!RunFirst(k172RAudioUpper, xo, yo)) RunFirst(k172RAudioLower, xo, yo);
}

void C172RPanelMouse::AutopilotRow(int xo, int yo) {
  if (Release()) RunFirst(k172RAutopilot, xo, yo);
}

void C172RPanelMouse::ComHead(int xo, int yo) {
  if (Release()) RunFirst(k172RCom, xo, yo);
}

void C172RPanelMouse::NavHead(int xo, int yo) {
  if (Release()) RunFirst(k172RNav, xo, yo);
}

void C172RPanelMouse::AdfHead(int xo, int yo) {
  if (Release())
    RunFirst(k172RAdf, xo, yo);
  else if (Is(panelmouse::kHeld))
    RunFirst(k172RAdfFine, xo, yo);
}

void C172RPanelMouse::TransponderHead(int xo, int yo) {
  // The knob ends at row 170 and the buttons start at 173, so here no position lies in both.
  if (Release() && RunFirst(k172RTransponderButtons, xo, yo)) return;
  if (ReleaseOrHeld()) RunFirst(k172RTransponderKnobs, xo, yo);
}

void C172RPanelMouse::NavGpsSelector(int xo, int yo) {
  if (Release()) RunFirst(k172RNavGps, xo, yo);
}

/*
 * Turns a recorded mouse event on the instrument panel into named actions, and picks the cursor
 * shown over the panel. OnClick filters the event in a fixed order (GPS, handbook, right-click
 * help, edge drag, bounds) and hands what is left to the hit tester of the aircraft type. Handlers
 * and lever drags call RunAction, which passes the name to the current sink; the default sink
 * looks it up in several tables in turn. The event record, the panel y offset in it and the type
 * under test are shared state, so the offset must be stored before a tester runs.
 */
#include "cockpit/PanelMouse.h"

#include <algorithm>
#include <cstring>

#include "aircraft/Aircraft.h"
#include "aircraft/Autopilot.h"
#include "aircraft/FlightControls.h"
#include "aircraft/flightmodel/GroundContact.h"
#include "app/display/MouseCursor.h"
#include "app/input/KeyBindings.h"
#include "app/input/KeyCommands.h"
#include "app/services/KeyActionServices.h"
#include "app/services/NavigationServices.h"
#include "app/services/SceneryServices.h"
#include "app/services/SetupServices.h"
#include "app/World.h"
#include "cockpit/CardGauge.h"
#include "cockpit/PanelActions.h"
#include "cockpit/PanelGauge.h"
#include "cockpit/PanelHitTable.h"
#include "cockpit/PanelPopups.h"
#include "platform/input/Input.h"
#include "platform/window/Window.h"
#include "resources/common/ids.h"
#include "ui/ContextHelp.h"

using panelmouse::Spot;

namespace panelmouse {
namespace {

struct KeyCommand {
  const char* name;
  void (*run)(const KeyBinding&);
};
// The radio tuning keys the heads share with the keyboard.
constexpr KeyCommand kKeyCommands[] = {
    {"Comm1", keycmd::Comm1},
    {"Comm2", keycmd::Comm2},
    {"Transponder", keycmd::Transponder},
    {"ToggleIdent", keycmd::ToggleIdent},
    {"ToggleVFR", keycmd::ToggleVfr},
    {"CommFlipStandby", keycmd::CommFlipStandby},
    {"CommMHzDown", keycmd::CommMHzDown},
    {"CommMHzUp", keycmd::CommMHzUp},
    {"CommKHzDown", keycmd::CommKHzDown},
    {"CommKHzUp", keycmd::CommKHzUp},
};

// Kept apart from the other levers because these setters return a bool: a false travels back
// through RunAction and ends the drag.
struct ThrottleSetter {
  const char* name;
  bool (*set)(int);
};
constexpr ThrottleSetter kThrottleSetters[] = {
    {"SetThrottleLevers", FlightControls::SetThrottleLevers},
    {"SetThrottleLeversRight", FlightControls::SetThrottleLeversRight},
};
struct LeverSetter {
  const char* name;
  void (*set)(int);
};
constexpr LeverSetter kLeverSetters[] = {
    {"SetPropLevers", FlightControls::SetPropLevers},
    {"SetPropLever1", FlightControls::SetPropLever1},
    {"SetPropLever2", FlightControls::SetPropLever2},
    {"SetMixtureLevers", FlightControls::SetMixtureLevers},
    {"SetMixtureLever1", FlightControls::SetMixtureLever1},
    {"SetMixtureLever2", FlightControls::SetMixtureLever2},
};
// The halves of the panel's switches that only the mouse reaches.
struct MouseHalf {
  const char* name;
  void (*run)();
};
constexpr MouseHalf kMouseHalves[] = {
    {"PressGpsButton", PanelActions::PressGpsButton},
    {"PressNavButton", PanelActions::PressNavButton},
    {"CarbHeatOff", PanelActions::CarbHeatOff},
    {"CarbHeatOn", PanelActions::CarbHeatOn},
    {"CloseCowlFlaps", PanelActions::CloseCowlFlaps},
    {"OpenCowlFlaps", PanelActions::OpenCowlFlaps},
};

// A linear search by exact spelling that returns the first match or null. Entry needs a name
// member, and neither name may be null because strcmp reads both.
template <class Entry>
const Entry* Find(const Entry* entries, size_t count, const char* name) {
  for (size_t i = 0; i < count; ++i)
    if (std::strcmp(entries[i].name, name) == 0) return &entries[i];
  return nullptr;
}
template <class Entry, size_t N>
const Entry* Find(const Entry (&entries)[N], const char* name) {
  return Find(entries, N, name);
}

// Tries the tables from the most specific to the most general, so a name found in an earlier one
// hides the same name further down. Only a throttle setter can make this answer false; a name that
// reaches the last step yields true whatever became of it.
bool DefaultSink(const char* name, int value) {
  if (std::strcmp(name, kShowHelp) == 0) {
    gContextHelp.Show(gWorld.GetMainWindow(), static_cast<uint32_t>(value));
    return true;
  }
  if (const ThrottleSetter* s = Find(kThrottleSetters, name)) return s->set(value);
  if (const LeverSetter* s = Find(kLeverSetters, name)) {
    s->set(value);
    return true;
  }
  if (const MouseHalf* h = Find(kMouseHalves, name)) {
    h->run();
    return true;
  }
  if (const KeyCommand* k = Find(kKeyCommands, name)) {
    // These handlers take a key binding, so a temporary one is built for a mouse click. It lives
    // only until this branch returns.
    const KeyBinding entry{0, k->run, k->name};
    k->run(entry);
    return true;
  }
  if (PanelActions::Run(name)) return true;
  if (FlightControls::Action a = FlightControls::FindAction(name)) {
    a();
    return true;
  }
  svc::KeyActions().Run(name);
  return true;
}

ActionSink gSink = DefaultSink;

}  // namespace

// Replaces the sink for all later actions, not just the next one.
void SetActionSink(ActionSink sink) { gSink = sink ? sink : DefaultSink; }
bool RunAction(const char* name, int value) { return gSink(name, value); }

}  // namespace panelmouse

using panelmouse::RunAction;

namespace {

// The dragged lever has to survive from one event to the next, so these live outside the drag
// calls and are passed down by reference.
int gSingleLeverDrag = 0;
int gTwinLeverDrag = 0;

// Holds the place of a lever the panel lacks, so that the bits, scales and setters matched to it
// by index stay aligned. Its height is zero, so it must not reach the division in DragLevers.
constexpr Spot kAbsent = {0, 0, 0, 0};

struct Lever {
  Spot spot;
  int bit;
  int scale;  // the lever's full travel in setter units
  const char* setter;
  const char* linkedSetter;  // lever 1's setter, run too while the engines are linked
};

// Single-engine levers: throttle, propeller, mixture.
constexpr int kThrottle = 128, kLever = 32;
struct SingleLevers {
  int type;
  Lever levers[3];
};
constexpr SingleLevers kSingleLevers[] = {
    {0,
     {{{295, 433, 340, 480}, 1, kThrottle, "SetThrottleLevers", nullptr},
      {kAbsent, 2, kLever, "SetPropLevers", nullptr},
      {{341, 433, 386, 480}, 4, kLever, "SetMixtureLevers", nullptr}}},
    {1,
     {{{270, 433, 303, 480}, 1, kThrottle, "SetThrottleLevers", nullptr},
      {{304, 433, 337, 480}, 2, kLever, "SetPropLevers", nullptr},
      {{338, 433, 369, 480}, 4, kLever, "SetMixtureLevers", nullptr}}},
    {5,
     {{{279, 437, 344, 479}, 1, kThrottle, "SetThrottleLevers", nullptr},
      {kAbsent, 2, kLever, "SetPropLevers", nullptr},
      {{345, 437, 407, 479}, 4, kLever, "SetMixtureLevers", nullptr}}},
};

// Twin levers: throttles 1 and 2, propellers 1 and 2, mixtures 1 and 2.
struct TwinLevers {
  int type;
  Spot spots[6];
};
constexpr TwinLevers kTwinLevers[] = {
    {2,
     {{210, 408, 241, 480},
      {243, 408, 280, 480},
      {282, 408, 304, 480},
      {306, 408, 328, 480},
      {330, 408, 354, 480},
      {356, 408, 380, 480}}},
    {3,
     {{210, 408, 254, 480},
      {256, 408, 278, 480},
      {280, 408, 303, 480},
      {305, 408, 328, 480},
      {330, 408, 354, 480},
      {356, 408, 381, 480}}},
    {4, {{256, 399, 299, 479}, {301, 399, 340, 479}, kAbsent, kAbsent, kAbsent, kAbsent}},
};
// Engine 1 has bits 1, 2 and 4 for throttle, propeller and mixture, as on the single-engine
// panels; engine 2 has the same bits shifted left by three: 8, 16 and 32.
constexpr int kTwinBits[6] = {1, 8, 2, 16, 4, 32};
// The scale also tells the throttles apart: DragLevers heeds a refusal only where it equals
// kThrottle, so giving another lever 128 units would change how its drag ends.
constexpr int kTwinScales[6] = {kThrottle, kThrottle, kLever, kLever, kLever, kLever};
constexpr const char* kTwinSetters[6] = {"SetThrottleLevers", "SetThrottleLeversRight",
                                         "SetPropLevers",     "SetPropLever2",
                                         "SetMixtureLevers",  "SetMixtureLever2"};
constexpr const char* kTwinLinkedSetters[6] = {nullptr,         nullptr, nullptr,
                                               "SetPropLever1", nullptr, "SetMixtureLever1"};

// The -1 for no aircraft matches no lever table and is turned away by HitTestType, so callers need
// no null check of their own.
int AircraftType() {
  Aircraft* aircraft = GetAircraft();
  return aircraft ? aircraft->GetType() : -1;
}

// The type whose hit tester runs, -1 outside one.
int gTestedType = -1;

bool DragLevers(const Lever* levers, int count, int& state) {
  return panelmouse::DragHeld(levers, count, state, [](const Lever& lever) {
    const svc::PanelMouseState& m = PanelMouse::State();
    const Spot& s = lever.spot;
    const double perPixel = static_cast<double>(lever.scale) / (s.bottom - s.top);
    // The position counts up from the spot's bottom edge and is truncated. For the type-0 throttle
    // (433 to 480, scale 128), a mouse at panel row 456 is 24 pixels up: 24 * 128 / 47 = 65.4, so
    // 65. A mouse above or below the spot gives a value beyond the scale or below zero, which is
    // passed on as it is.
    const int v = static_cast<int>((s.bottom - (m.y - m.panelY)) * perPixel);
    // A throttle setter refuses while the joystick's throttle axis holds the levers: the
    // drag ends there.
    if (!RunAction(lever.setter, v) && lever.scale == kThrottle) return false;
    // Only the propeller and mixture levers of engine 2 have a linked setter in the tables, so
    // with linked engines dragging one of them moves its engine 1 partner to the same value.
    if (lever.linkedSetter && gWorld.AreEnginesLinked()) RunAction(lever.linkedSetter, v);
    return true;
  });
}

}  // namespace

bool PanelMouse::Hit(int left, int top, int right, int bottom) {
  const svc::PanelMouseState& m = State();
  return left <= m.x && m.x <= right && top <= m.y && m.y <= bottom;
}

// Moves the spot down to the mouse rather than the mouse up to the spot: with a panel offset of
// 20, a spot whose top is 433 starts at mouse row 453.
bool PanelMouse::HitPanel(int left, int top, int right, int bottom) {
  const int py = State().panelY;
  return Hit(left, top + py, right, bottom + py);
}

int PanelMouse::SingleLeverDrag() { return gSingleLeverDrag; }
int PanelMouse::TwinLeverDrag() { return gTwinLeverDrag; }
void PanelMouse::ResetDrags() {
  gSingleLeverDrag = gTwinLeverDrag = 0;
  panelmouse::ResetTrimDrags();
}

bool PanelMouse::DragSingleLevers() {
  const int type = TestedType();
  for (const SingleLevers& t : kSingleLevers)
    if (t.type == type) return DragLevers(t.levers, 3, gSingleLeverDrag);
  return false;
}

// The lever array is assembled anew for each event from the type's spots and the index-matched
// twin tables. It can be local because only the drag state has to last.
bool PanelMouse::DragTwinLevers() {
  const int type = TestedType();
  for (const TwinLevers& t : kTwinLevers) {
    if (t.type != type) continue;
    Lever levers[6];
    for (int i = 0; i < 6; ++i)
      levers[i] = {t.spots[i], kTwinBits[i], kTwinScales[i], kTwinSetters[i],
                   kTwinLinkedSetters[i]};
    return DragLevers(levers, 6, gTwinLeverDrag);
  }
  return false;
}

void PanelMouse::DragPanelEdge() {
  Aircraft* aircraft = GetAircraft();
  const int view = svc::Scenery().GetViewMode();
  if (!aircraft || (view != 0 && view != 1)) return;
  const svc::PanelMouseState& m = State();
  if (m.mode == panelmouse::kHeld) {
    // The new value is the panel top stored in the record plus the mouse's travel since the press,
    // so repeated events do not add up. From a top of 200 pressed at 205, a mouse at 225 gives
    // 220, before the aircraft's limits are applied.
    const int h = std::clamp(m.panelTop + (m.y - m.pressY), aircraft->GetMinPanelHeight(),
                             aircraft->GetMaxPanelHeight());
    if (view == 0)
      aircraft->SetPanelHeightMode0(h);
    else
      aircraft->SetPanelHeightMode1(h);
  }
  svc::Scenery().Apply();
}

int PanelMouse::TestedType() { return gTestedType >= 0 ? gTestedType : AircraftType(); }

void PanelMouse::HitTestType(int type) {
  using HitTester = void (*)();
  // Indexed by aircraft type, so the order is fixed and the range check below must grow with the
  // array.
  constexpr HitTester kTesters[6] = {C172PanelMouse::HitTest, BonanzaMouse::HitTest,
                                     BaronMouse::HitTest,     KingAirMouse::HitTest,
                                     JetMouse::HitTest,       C172RPanelMouse::HitTest};
  if (type < 0 || type > 5) return;
  // Saved and put back so that a tester may run another type's tester: the inner one sees its own
  // type, and the outer one gets its type back afterwards.
  const int outer = gTestedType;
  gTestedType = type;
  kTesters[type]();
  gTestedType = outer;
}

void PanelMouse::DispatchByAircraft(int panelY) {
  State().panelY = panelY;
  HitTestType(AircraftType());
}

void PanelMouse::OnClick() {
  svc::PanelMouseState& m = State();
  if (svc::Navigation().GpsHitTest(m.x, m.y)) return;
  // A click on the handbook over the panel is the handbook's.
  if (svc::Setup().HandbookContains(m.x, m.y)) return;
  // Handled before the view check below because the popup lookup checks the view mode itself. An
  // id of 0 means nothing was found and shows no help.
  if (m.mode == panelmouse::kRightRelease) {
    PanelPopups popups;
    const int id = popups.HitTest(AircraftType(), svc::Scenery().GetViewMode(), m.x, m.y);
    if (id != 0) RunAction(panelmouse::kShowHelp, id);
    return;
  }
  if (m.mode == panelmouse::kRelease) m.viewChangeRequest = 0;
  const int view = svc::Scenery().GetViewMode();
  if (view != 0 && view != 1) return;
  // A pending edge drag takes the event before any hit tester, so moving the edge across a lever
  // or knob does not work it.
  if (m.viewChangeRequest) {
    DragPanelEdge();
    return;
  }
  Aircraft* aircraft = GetAircraft();
  if (!aircraft) return;
  const int top = aircraft->GetPanelTop();
  if (m.y <= top) return;
  // With the top at 200, rows 201 to 210 belong to the edge and row 211 is the first to reach the
  // hit testers. In the crash view the band still swallows the event but starts no drag.
  if (m.y <= top + panelmouse::kEdgeBand) {
    if (!gCrashViewFlag) m.viewChangeRequest = 1;
    return;
  }
  DispatchByAircraft(aircraft->GetPanelY());
}

bool PanelMouse::OnSetCursor(plat::Hwnd window, int, uint32_t) {
  const int view = svc::Scenery().GetViewMode();
  if (!svc::Scenery().HaveCameraViews() || (view != 0 && view != 1)) return false;
  // Checked before the position, so the resize cursor stays on while a drag carries the mouse out
  // of the band.
  if (State().viewChangeRequest) {
    SetMouseCursor(CUR_SIZE_NS);
    return true;
  }
  plat::Point p{};
  if (!plat::GetCursorPos(&p) || !plat::ScreenToClient(window, &p)) return false;
  if (svc::Navigation().GpsHitTest(p.x, p.y)) return false;
  // Positions on the border of the 640 by 480 area count as outside: x must lie in 1 to 639 and y
  // in 1 to 479.
  if (p.x <= 0 || p.x >= 640 || p.y <= 0 || p.y >= 480) return false;
  Aircraft* aircraft = GetAircraft();
  const int top = aircraft ? aircraft->GetPanelTop() : Aircraft::kNoPanelTop;
  SetMouseCursor(p.y > top && p.y <= top + panelmouse::kEdgeBand ? CUR_SIZE_NS : CUR_ARROW);
  return true;
}

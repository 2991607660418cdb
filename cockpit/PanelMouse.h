// The panel under the mouse: the event the window procedure recorded (press, hold, release,
// right click) routed to the hit tester of the aircraft type, the engine-lever drags, the
// panel-edge drag and the cursor over the panel. The hit testers find the head, knob, switch
// or lever under the mouse and run its action by name, so that a test can listen to the
// actions instead of the radios and the flight model.
#pragma once

#include <cstdint>

#include "app/services/CockpitServices.h"
#include "platform/base/WinTypes.h"

namespace panelmouse {

// Event codes of the record's mode.
enum Mode : int {
  kIdle = 0,
  kPress = 1,
  kRelease = 2,
  kHeld = 3,
  kRightPress = 5,
  kRightRelease = 6,
};

// The cursor ids of the panel: the north-south resize cursor over the top edge, the arrow.
constexpr int kCursorSizeNs = 731;
constexpr int kCursorArrow = 631;

// The band under the panel's top edge that starts an edge drag.
constexpr int kEdgeBand = 10;

// A hot spot, both bounds included; left = right marks an absent spot.
struct Spot {
  int left, top, right, bottom;
};

// Where the actions go. The default runs the panel's own actions, the flight controls, the
// radio tuning keys and (by name) the radios and mode panels; value is the lever position of
// the lever setters and -1 for every other action. The sink answers false when the action
// refused (a throttle setter that set no throttle, the joystick holding them).
// The pop-up help of the spot under a right click, its id as the value.
constexpr const char* kShowHelp = "ShowContextHelp";
using ActionSink = bool (*)(const char* name, int value);
void SetActionSink(ActionSink sink);  // null puts the default back
bool RunAction(const char* name, int value = -1);

}  // namespace panelmouse

class PanelMouse {
 public:
  static svc::PanelMouseState& State() { return svc::Cockpit().PanelMouse(); }

  // Routes the current event (the window procedure and the hold repeat call it).
  static void OnClick();
  static void DispatchByAircraft(int panelY);
  // The hit tester of the type with the panel y offset already stored; the handlers it
  // calls shift their spots for this type. Other type numbers do nothing.
  static void HitTestType(int type);
  // The type whose hit tester runs, else the aircraft's.
  static int TestedType();
  // Hit: the bounds as given; HitPanel: the y bounds relative to the panel y offset.
  static bool Hit(int left, int top, int right, int bottom);
  static bool HitPanel(int left, int top, int right, int bottom);
  static bool HitPanel(const panelmouse::Spot& s) {
    return HitPanel(s.left, s.top, s.right, s.bottom);
  }
  static bool DragSingleLevers();
  static bool DragTwinLevers();
  static void DragPanelEdge();
  // True when it chose the cursor (the shell's default handling runs otherwise).
  static bool OnSetCursor(plat::Hwnd window, int hitCode, uint32_t message);
  // The lever being dragged (its bit), 0 when none.
  static int SingleLeverDrag();
  static int TwinLeverDrag();
  static void ResetDrags();

  // ---- Handlers shared by the hit testers ----
  static void AudioSelectorRow(int xo, int yo);
  static void AutopilotRow(int xo, int yo);
  static void DmeButtons(int xo, int yo);
  static void TransponderHead(int xo, int yo);
  static void AdfHead(int xo, int yo);
  static void ComHead(int xo, int yo);
  static void NavHead(int xo, int yo);
  static void CourseKnob(int x, int y, int size);
  static void AltimeterKnob(int x, int y, int size);
  static void HsiKnobs(int x1, int y1, int s1, int x2, int y2, int s2);
  static void ElevatorTrimWheel(int x, int y, int w, int h);
  static void RudderTrimKnob(int x, int y, int w, int h);
  static void AileronTrimKnob(int x, int y, int w, int h);
  static void FlapLever(int x, int y, int w, int h);
  static void GearLever();
};

// The hit tester of the type-5 panel and its own heads.
class C172RPanelMouse {
 public:
  static void HitTest();
  static void AudioSelectorRow(int xo, int yo);
  static void AutopilotRow(int xo, int yo);
  static void ComHead(int xo, int yo);
  static void NavHead(int xo, int yo);
  static void AdfHead(int xo, int yo);
  static void TransponderHead(int xo, int yo);
  static void NavGpsSelector(int xo, int yo);
  static void SwitchRow();
};

// The hit testers of the other panels: the 172, the Bonanza, the Baron, the King Air and the
// jet. Their panels are not drawn, but their spots act on the same controls.
class C172PanelMouse {
 public:
  static void HitTest();
};
class BonanzaMouse {
 public:
  static void HitTest();
};
// The twins and the jet keep a trim control held by the mouse wherever the mouse goes; the
// trim drag answers true when it took the event.
class BaronMouse {
 public:
  static void HitTest();
  static bool DragTrims();
};
class KingAirMouse {
 public:
  static void HitTest();
  static bool DragTrims();
};
class JetMouse {
 public:
  static void HitTest();
  static bool DragTrims();
};

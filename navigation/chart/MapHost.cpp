/*
 * Carries out the chart view's requests on real windows, through the dialog, picture control and
 * toolbar handles that Attach stores. Dialog controls are looked up by id at each call, so no
 * child handle is kept, and an id that is not found turns the request into a no-op, as does a null
 * chart or toolbar handle. Placement dialogs take another route: a function held in a file-wide
 * pointer is called with the dialog as parent, so it has to be registered before a tool opens one.
 */
#include "navigation/chart/MapHost.h"

#include "app/display/MouseCursor.h"
#include "platform/controls/Toolbar.h"
#include "platform/window/Icons.h"
#include "platform/window/Messages.h"
#include "platform/window/Window.h"

namespace {
PlacementDialogRunner gPlacementRunner = nullptr;
}  // namespace

void SetPlacementDialogRunner(PlacementDialogRunner runner) { gPlacementRunner = runner; }
PlacementDialogRunner GetPlacementDialogRunner() { return gPlacementRunner; }

void WindowMapHost::PlaceControl(int id, int x, int y, int width, int height) {
  plat::Hwnd control = plat::GetDlgItem(dialog_, id);
  if (!control) return;
  plat::ShowWindow(control, plat::kSwShow);
  plat::MoveWindow(control, x, y, width, height, true);
}

void WindowMapHost::HideControl(int id) {
  if (plat::Hwnd control = plat::GetDlgItem(dialog_, id)) plat::ShowWindow(control, plat::kSwHide);
}

void WindowMapHost::SetControlText(int id, const char* text) {
  if (plat::Hwnd control = plat::GetDlgItem(dialog_, id)) plat::SetWindowText(control, text);
}

void WindowMapHost::InvalidateControl(int id) {
  if (plat::Hwnd control = plat::GetDlgItem(dialog_, id))
    plat::InvalidateRect(control, nullptr, true);
}

plat::Point WindowMapHost::ChartToDialog(plat::Point chart) {
  // Converts the by-value copy; without both handles the point comes back unchanged.
  if (chart_ && dialog_) plat::MapWindowPoints(chart_, dialog_, &chart, 1);
  return chart;
}

void WindowMapHost::SetButtonEnabled(int command, bool enabled) {
  if (toolbar_)
    plat::SendMessage(toolbar_, plat::kTbEnableButton, static_cast<plat::WParam>(command),
                      enabled ? 1 : 0);
}

void WindowMapHost::SetButtonChecked(int command, bool checked) {
  if (toolbar_)
    plat::SendMessage(toolbar_, plat::kTbCheckButton, static_cast<plat::WParam>(command),
                      checked ? 1 : 0);
}

// Writes the whole button state at once, so a check mark goes away in the same message that
// enables the button.
void WindowMapHost::ReleaseButton(int command) {
  if (toolbar_)
    plat::SendMessage(toolbar_, plat::kTbSetState, static_cast<plat::WParam>(command),
                      plat::kTbstateEnabled);
}

bool WindowMapHost::IsButtonChecked(int command) {
  return toolbar_ && (plat::SendMessage(toolbar_, plat::kTbIsButtonChecked,
                                        static_cast<plat::WParam>(command), 0) &
                      1) != 0;
}

void WindowMapHost::InvalidateChart() {
  if (chart_) plat::InvalidateRect(chart_, nullptr, false);
}

bool WindowMapHost::SetChartCursor(int id) {
  plat::Hcursor cursor = id > 0 ? GetProgramCursor(static_cast<uint16_t>(id)) : nullptr;
  // Id 0 or below asks for the arrow and counts as found; a positive id without a cursor also gets
  // the arrow but returns false.
  const bool found = id <= 0 || cursor != nullptr;
  if (!cursor) cursor = plat::LoadCursor(nullptr, plat::MakeIntResource(plat::kIdcArrow));
  if (chart_)
    plat::SetClassLongPtr(chart_, plat::kGclpHCursor, reinterpret_cast<uintptr_t>(cursor));
  return found;
}

void WindowMapHost::ShowWaitCursor() { MouseCursor::ShowWait(); }
void WindowMapHost::ShowArrowCursor() { MouseCursor::ShowArrow(); }

// Without a runner the result is 0, which LaunchPlacement takes as not placed.
intptr_t WindowMapHost::RunPlacementDialog(PlacementTool tool, int recordIndex) {
  return gPlacementRunner ? gPlacementRunner(tool, recordIndex, dialog_) : 0;
}

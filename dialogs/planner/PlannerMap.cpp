// The wizard's map page: the route the route finder proposes between the two airports, on
// the chart, where the add and delete tools edit it.
#include <cstdio>
#include <string>
#include <vector>

#include "app/Application.h"
#include "app/display/MouseCursor.h"
#include "app/services/UiServices.h"
#include "dialogs/position/MapToolbar.h"
#include "dialogs/planner/FlightPlanner.h"
#include "navigation/Router.h"
#include "navigation/chart/MapView.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/Toolbar.h"
#include "platform/dialog/Dialog.h"
#include "platform/gdi/Gdi.h"
#include "platform/input/Input.h"
#include "platform/kernel/System.h"
#include "platform/window/Window.h"
#include "resources/common/ids.h"
#include "world/views/CameraViews.h"

namespace {

constexpr uint32_t kToolbarStyle = 0x44000146;
constexpr int kToolbarImages = 19;
constexpr plat::Rect kToolbarPlace{17, 368, 17 + 392, 368 + 26};
constexpr int kTipChars = 30;

// Every button of the toolbar but the separators.
constexpr int kToolbarCommands[] = {
    chart::kCmdAirports,      chart::kCmdVors,          chart::kCmdNdbs,
    chart::kCmdIls,           chart::kCmdIntersections, chart::kCmdAirways,
    chart::kCmdReserved,      chart::kCmdFrequencies,   chart::kCmdZoomIn,
    chart::kCmdZoomOut,       chart::kCmdScrollUp,      chart::kCmdScrollDown,
    chart::kCmdScrollLeft,    chart::kCmdScrollRight,   chart::kCmdAddWaypoint,
    chart::kCmdDeleteWaypoint};

// Indexed by a command id minus kCmdAirports, so the order here must follow the ids from
// kCmdAirports to kCmdReserved. Frequencies have their own case in OnCommand.
constexpr chart::Layer kCommandLayers[] = {chart::kAirports, chart::kVors,          chart::kNdbs,
                                           chart::kIls,      chart::kIntersections, chart::kAirways,
                                           chart::kReserved};

// Rows are added in plan order, which lets OnCommand use a chosen row as a node index. Setting the
// selection from code sends no selection-change notice, so refilling the list does not come back
// through OnCommand.
void FillNodeList(plat::Hwnd page, const FlightPlan& plan) {
  if (!page) return;
  plat::SendDlgItemMessage(page, IDC_PLAN_ROUTE, plat::kCbResetContent, 0, 0);
  for (int i = 0; i < plan.GetNodeCount(); ++i)
    plat::SendDlgItemMessage(page, IDC_PLAN_ROUTE, plat::kCbAddString, 0,
                             reinterpret_cast<plat::LParam>(plan.GetNode(i).ident));
  plat::SendDlgItemMessage(page, IDC_PLAN_ROUTE, plat::kCbSetCurSel,
                           static_cast<plat::WParam>(plan.GetCurrentNode()), 0);
}

// The buttons belong to the sheet, the page's parent, so a page without a window or a parent
// leaves them alone.
void EnableSheetButtons(plat::Hwnd page, bool on) {
  const plat::Hwnd sheet = page ? plat::GetParent(page) : nullptr;
  if (!sheet) return;
  for (int id : {plat::kIdCancel, kIdcWizardBack, kIdcWizardNext})
    plat::EnableWindow(plat::GetDlgItem(sheet, id), on);
}

}  // namespace

FlightPlanMap::FlightPlanMap(NewFlightPlan& sheet)
    : PlannerPage(sheet, "FLIGHTPLANMAPPG", PageTitle(IDS_PLAN_PAGE_MAP), HELP_PLAN_MAP) {
  gMapView.SetCursor(0);
}

// The toolbar has to learn the size of the button structure before it is given buttons. The null
// brush is set on the window class and not just on this window, so it also reaches other toolbars
// of that class until ReleaseChart puts the old brush back.
void FlightPlanMap::CreateToolbar(plat::Hwnd window) {
  toolbar_ = plat::CreateWindowEx(0, "ToolbarWindow32", "", kToolbarStyle, 0, 0, 0, 0, window,
                                  reinterpret_cast<plat::Hmenu>(static_cast<uintptr_t>(1)),
                                  gApplication.instance, nullptr);
  if (!toolbar_) return;
  plat::SendMessage(toolbar_, plat::kTbButtonStructSize, sizeof(plat::TbButton), 0);
  savedBrush_ =
      plat::SetClassLongPtr(toolbar_, plat::kGclpHbrBackground,
                            reinterpret_cast<uintptr_t>(plat::GetStockObject(plat::kNullBrush)));
  // A separate flag, because the class may have had no brush and a saved value of 0 is then a
  // valid one to restore.
  brushSaved_ = true;
  plat::TbAddBitmapRecord images;
  images.hInst = gApplication.resourceLibrary;
  images.nID = BMP_MAP_TOOLBAR;
  plat::SendMessage(toolbar_, plat::kTbAddBitmap, kToolbarImages,
                    reinterpret_cast<plat::LParam>(&images));
  std::vector<plat::TbButton> buttons = MapToolbarButtons(gMapView.GetRegionFlag() != 0);
  // Check-style buttons keep their pressed state, which ChooseTool reads to learn whether a tool
  // was switched on or off.
  AddMapToolbarButton(buttons, 16, chart::kCmdAddWaypoint, plat::kTbstyleCheck);
  AddMapToolbarButton(buttons, 17, chart::kCmdDeleteWaypoint, plat::kTbstyleCheck);
  plat::SendMessage(toolbar_, plat::kTbAddButtons, buttons.size(),
                    reinterpret_cast<plat::LParam>(buttons.data()));
}

void FlightPlanMap::EnableToolbar(bool on) {
  if (!toolbar_) return;
  for (int command : kToolbarCommands) gMapView.Host().SetButtonEnabled(command, on);
}

// The toolbar is made before SetWindows so that the map view receives its handle. The page then
// starts with the toolbar and the sheet's Cancel, Back and Next disabled; OnUser99 enables them
// once there is a route to show, so the user cannot leave or edit before that.
plat::LResult FlightPlanMap::OnInitDialog(plat::Hwnd window) {
  MouseCursor::ShowWait();
  const plat::LResult result = PlannerPage::OnInitDialog(window);
  CreateToolbar(window);
  const plat::Hwnd chartControl = plat::GetDlgItem(window, chart::kChartControl);
  gMapView.SetWindows(window, chartControl, toolbar_);
  // The page's picture lies under the chart and the toolbar made on it.
  plat::SetWindowPos(plat::GetDlgItem(window, kIdcBackground), plat::kHwndBottom, 0, 0, 0, 0,
                     plat::kSwpNoMove | plat::kSwpNoSize | plat::kSwpNoActivate);
  plat::SetWindowPos(chartControl, plat::kHwndTop, 0, 0, 0, 0,
                     plat::kSwpNoMove | plat::kSwpNoSize | plat::kSwpNoActivate);
  gMapView.InitForPlanner();
  if (toolbar_) {
    plat::MoveWindow(toolbar_, kToolbarPlace.left, kToolbarPlace.top,
                     kToolbarPlace.right - kToolbarPlace.left,
                     kToolbarPlace.bottom - kToolbarPlace.top, true);
    plat::ShowWindow(toolbar_, plat::kSwShow);
  }
  EnableToolbar(false);
  EnableSheetButtons(window, false);
  MouseCursor::ShowArrow();
  return result;
}

// The two airports go in first, and the elevation is taken while the plan holds nothing else, so
// the clearance is measured over the higher of them. The route finder takes that clearance as its
// input, which is why RaiseClearance must run before it.
bool FlightPlanMap::BuildRoute(PlannerState& state, planner::RouteMemo& memo, plat::Hwnd page) {
  PlanRequest& r = state.request;
  FlightPlan& plan = state.plan;
  const bool build = memo.NeedsBuild(r);
  if (build) {
    state.changed = 1;
    plan.Clear();
    for (int row : {r.departure, r.destination}) {
      char ident[8] = "";
      if (state.directory.SelectAirport(row, facility::kAirports))
        ExtractIdentifier(state.directory.GetCurrentEntry().name, ident, sizeof ident);
      plan.InsertNode(plannode::kAirport, ident, plan.GetCurrentNode() + 1);
    }
    // A flight back to the same airport gets no route between its ends, and its clearance and
    // cruise stay as requested.
    if (r.departure != r.destination) {
      planner::RaiseClearance(r, plan.GetHighestElevation());
      gRouter.FindRoute(r.clearance);
      // Going back to the departure makes the first found entry land at position 1, between the
      // airports; otherwise the entries could follow the destination.
      plan.SetCurrentNode(0);
      for (int i = 0; i < gRouter.GetRouteCount(); ++i)
        plan.InsertNode(plannode::kVor, gRouter.GetRouteEntry(i).ident, plan.GetCurrentNode() + 1);
    }
    // What the route was built from, as the build left it: the same airports and settings
    // keep the user's edits from here on.
    memo.Remember(r);
    plat::DebugPrintf("Flight planner: route of %d nodes, clearance %d ft, cruise %d ft\n",
                      plan.GetNodeCount(), r.clearance, r.cruiseAltitude);
  }
  // Done without a build too: each showing starts at the departure, so the next waypoint added
  // goes right after it unless the user picks another row.
  plan.SetCurrentNode(0);
  FillNodeList(page, plan);
  return build;
}

// Builds the route if needed, then shows it and gives the controls back. The layer changes come
// only with a new build, so returning to an unchanged route keeps the layers the user chose.
void FlightPlanMap::OnUser99(plat::WParam, int) {
  PlannerState* state = State();
  const plat::Hwnd w = GetWindow();
  if (!state || !w) return;
  MouseCursor::ShowWait();
  if (BuildRoute(*state, memo_, w)) {
    gMapView.SetLayer(chart::kIls, 1);
    gMapView.Host().SetButtonEnabled(chart::kCmdIls, true);
    // Three nodes mean at least one waypoint between the two airports; the route finder's
    // waypoints are VORs, so their layer is shown with them.
    const bool route = state->plan.GetNodeCount() >= 3;
    if (route) {
      gMapView.SetLayer(chart::kVors, 1);
      gMapView.Host().SetButtonChecked(chart::kCmdVors, true);
    }
  }
  gMapView.FitFlightPlan(state->plan);
  gMapView.ReleaseLayerButtons();
  gMapView.ShowZoomLabel();
  EnableToolbar(true);
  // Must follow EnableToolbar, which enables every listed button: with only the two airports left
  // there is nothing to delete.
  gMapView.Host().SetButtonEnabled(chart::kCmdDeleteWaypoint, state->plan.GetNodeCount() >= 3);
  gMapView.Refresh();
  // The route is drawn after the refresh so that it lies over the new chart picture.
  gMapView.DrawFlightPlan(state->plan);
  MouseCursor::ShowArrow();
  EnableSheetButtons(w, true);
}

// Edits to the plan pass true to fit the chart to the new route; layer changes pass false and keep
// the user's view.
void FlightPlanMap::Redraw(bool fit) {
  PlannerState* state = State();
  if (!state) return;
  if (fit) gMapView.FitFlightPlan(state->plan);
  gMapView.Refresh();
  gMapView.PressLayerButtons();
  gMapView.DrawFlightPlan(state->plan);
}

// Keeps at most one of the four tools active: the others are switched off and their buttons
// released before the chosen one takes its button's state. Pressing an active tool again leaves
// its button unchecked, so the tool goes off.
void FlightPlanMap::ChooseTool(int command) {
  MapHost& host = gMapView.Host();
  const bool on = host.IsButtonChecked(command);
  auto setZoomIn = [](bool v) { gMapView.SetZoomInMode(v ? 1 : 0); };
  auto setZoomOut = [](bool v) { gMapView.SetZoomOutMode(v ? 1 : 0); };
  auto setAdd = [this](bool v) {
    addTool_ = v;
    gMapView.SetAddWaypointMode(v ? 1 : 0);
  };
  auto setDelete = [this](bool v) {
    deleteTool_ = v;
    gMapView.SetDeleteWaypointMode(v ? 1 : 0);
  };
  // Read before the switching below clears the flags; the last two tests need to know which tool
  // was in use.
  const bool wasDeleting = deleteTool_, wasAdding = addTool_;
  if (command != chart::kCmdZoomIn && gMapView.GetZoomInTool()) {
    setZoomIn(false);
    host.ReleaseButton(chart::kCmdZoomIn);
  }
  if (command != chart::kCmdZoomOut && gMapView.GetZoomOutTool()) {
    setZoomOut(false);
    host.ReleaseButton(chart::kCmdZoomOut);
  }
  if (command != chart::kCmdAddWaypoint && addTool_) {
    setAdd(false);
    host.ReleaseButton(chart::kCmdAddWaypoint);
  }
  if (command != chart::kCmdDeleteWaypoint && deleteTool_) {
    setDelete(false);
    host.ReleaseButton(chart::kCmdDeleteWaypoint);
  }
  switch (command) {
    case chart::kCmdZoomIn:
      setZoomIn(on);
      break;
    case chart::kCmdZoomOut:
      setZoomOut(on);
      break;
    case chart::kCmdAddWaypoint:
      setAdd(on);
      break;
    default:
      setDelete(on);
      break;
  }
  const PlannerState* state = State();
  const int nodes = state ? state->plan.GetNodeCount() : 0;
  // Leaving one edit tool for the other keeps the limits on the plan: no deleting with fewer than
  // 3 nodes, no adding once kMaxNodes is reached.
  if (command == chart::kCmdAddWaypoint && wasDeleting && nodes < 3)
    host.SetButtonEnabled(chart::kCmdDeleteWaypoint, false);
  if (command == chart::kCmdDeleteWaypoint && wasAdding && nodes >= FlightPlan::kMaxNodes)
    host.SetButtonEnabled(chart::kCmdAddWaypoint, false);
}

// Can run twice, from a cancel in OnCommand and again from OnDestroy; brushSaved_ makes sure the
// brush is restored once. Restoring it goes through the toolbar's handle, so the toolbar must
// still exist.
void FlightPlanMap::ReleaseChart() {
  gMapView.Destroy();
  if (toolbar_ && brushSaved_) {
    plat::SetClassLongPtr(toolbar_, plat::kGclpHbrBackground, savedBrush_);
    brushSaved_ = false;
  }
}

plat::LResult FlightPlanMap::OnDestroy() {
  ReleaseChart();
  return PlannerPage::OnDestroy();
}

plat::LResult FlightPlanMap::OnCommand(int notifyCode, int id, plat::Hwnd control) {
  PlannerState* state = State();
  if (id >= chart::kCmdAirports && id <= chart::kCmdReserved) {
    gMapView.ToggleLayer(kCommandLayers[id - chart::kCmdAirports]);
    Redraw(false);
    return 1;
  }
  switch (id) {
    case chart::kCmdFrequencies:
      gMapView.SetLayer(chart::kFrequencies, gMapView.Host().IsButtonChecked(id) ? 1 : 0);
      Redraw(false);
      return 1;
    case chart::kCmdZoomIn:
    case chart::kCmdZoomOut:
    case chart::kCmdAddWaypoint:
    case chart::kCmdDeleteWaypoint:
      ChooseTool(id);
      return 1;
    case chart::kCmdScrollUp:
    case chart::kCmdScrollDown:
    case chart::kCmdScrollLeft:
    case chart::kCmdScrollRight:
      // The scroll direction is the id's distance from kCmdScrollUp, so the ids must keep the
      // order Scroll expects. The route is drawn again afterwards, as in Redraw.
      gMapView.Scroll(id - chart::kCmdScrollUp);
      if (state) gMapView.DrawFlightPlan(state->plan);
      return 1;
    case IDC_PLAN_ROUTE:
      if (state && (notifyCode == plat::kCbnSelChange || notifyCode == plat::kCbnSelEndOk)) {
        const plat::LResult row =
            plat::SendDlgItemMessage(GetWindow(), id, plat::kCbGetCurSel, 0, 0);
        // A negative row means that nothing is selected.
        if (row < 0 || row >= state->plan.GetNodeCount()) return 1;
        // The chosen node becomes the one AddPicked inserts after: row 1 puts the next waypoint at
        // position 2.
        state->plan.SetCurrentNode(static_cast<int32_t>(row));
        // Nothing can follow the destination.
        const bool last = row == state->plan.GetNodeCount() - 1;
        if (last && addTool_) {
          addTool_ = false;
          gMapView.SetAddWaypointMode(0);
          gMapView.Host().ReleaseButton(chart::kCmdAddWaypoint);
        }
        gMapView.Host().SetButtonEnabled(chart::kCmdAddWaypoint, !last);
      }
      return 1;
    case plat::kIdOk:
    case plat::kIdCancel:
    case kIdcCloseButton:
      // The chart is released first, while the page and its toolbar are still there, since
      // CancelsSheet can end the wizard.
      ReleaseChart();
      CancelsSheet(id, control);
      return 1;
    default:
      return PlannerPage::OnCommand(notifyCode, id, control);
  }
}

void FlightPlanMap::AddPicked(const FlightPlanNode& node) {
  PlannerState* state = State();
  if (!state) return;
  FlightPlan& plan = state->plan;
  // A refused insertion leaves the plan, the chart and the changed flag as they were.
  if (!plan.InsertNode(node.type, node.ident, plan.GetCurrentNode() + 1)) return;
  state->changed = 1;
  Redraw(true);
  FillNodeList(GetWindow(), plan);
  if (plan.GetNodeCount() > 2) gMapView.Host().SetButtonEnabled(chart::kCmdDeleteWaypoint, true);
  if (plan.GetNodeCount() >= FlightPlan::kMaxNodes)
    gMapView.Host().SetButtonEnabled(chart::kCmdAddWaypoint, false);
  plat::DebugPrintf("Flight planner: %s added, %d nodes\n", node.ident, plan.GetNodeCount());
}

void FlightPlanMap::DeletePicked(const FlightPlanNode& node) {
  PlannerState* state = State();
  if (!state) return;
  FlightPlan& plan = state->plan;
  // DeleteNode works on the current node, so FindNode must come first and move the plan to the
  // picked one. A point that is not on the route, or a result of -1, changes nothing.
  if (!plan.FindNode(node) || plan.DeleteNode(plan.GetCurrentNode()) == -1) return;
  state->changed = 1;
  Redraw(true);
  FillNodeList(GetWindow(), plan);
  if (plan.GetNodeCount() < 3) gMapView.Host().SetButtonEnabled(chart::kCmdDeleteWaypoint, false);
  if (plan.GetNodeCount() < FlightPlan::kMaxNodes)
    gMapView.Host().SetButtonEnabled(chart::kCmdAddWaypoint, true);
}

// Mouse clicks on the chart arrive here, as the cursor message carries the window under the
// pointer in wParam and the mouse message in the high word of lParam. Returning 0 for other
// windows leaves their cursor to the default handling; 1 ends the handling for the chart.
plat::LResult FlightPlanMap::OnSetCursor(plat::Hwnd, plat::WParam wParam, plat::LParam lParam) {
  const plat::Hwnd chartControl = plat::GetDlgItem(GetWindow(), chart::kChartControl);
  if (reinterpret_cast<plat::Hwnd>(wParam) != chartControl || !chartControl) return 0;
  const uint32_t message = static_cast<uint32_t>((static_cast<uintptr_t>(lParam) >> 16) & 0xFFFF);
  plat::Point p{0, 0};
  plat::GetCursorPos(&p);
  plat::ScreenToClient(chartControl, &p);
  // The pointer is stored in the chart's own coordinates before any click is handled, because
  // PickNavPoint and ApplyZoomClick are given no position.
  gMapView.SetPointer(p.x, p.y);
  PlannerState* state = State();
  if (message == plat::kWmLButtonDown && state) {
    if (addTool_ || deleteTool_) {
      // A click that finds no point gives null and leaves the plan alone. Adding and deleting
      // cannot both be on, as ChooseTool drops one for the other.
      if (std::unique_ptr<FlightPlanNode> picked = gMapView.PickNavPoint()) {
        if (addTool_)
          AddPicked(*picked);
        else
          DeletePicked(*picked);
      }
    } else {
      gMapView.ApplyZoomClick();
      gMapView.DrawFlightPlan(state->plan);
    }
  } else if (message == plat::kWmLButtonUp && gMapView.IsDragging()) {
    gMapView.DropAircraft();
  } else if (message == plat::kWmMouseMove) {
    gMapView.ShowCursorPosition(p.x, p.y);
    InvalidateControl(chart::kLatitudeReadout);
    InvalidateControl(chart::kLongitudeReadout);
  }
  return 1;
}

plat::LResult FlightPlanMap::OnNotify(plat::WParam, plat::NmHdr* header) {
  if (header && header->code == plat::kTtnNeedText) {
    auto* info = reinterpret_cast<plat::NmTtDispInfo*>(header);
    // The button's command id also serves as the id of its tip text.
    const std::string tip =
        svc::PackText(static_cast<uint32_t>(header->idFrom)).substr(0, kTipChars);
    std::snprintf(info->szText, sizeof info->szText, "%s", tip.c_str());
    // Points into the notification's own buffer, because the local string is gone when the tooltip
    // reads the text.
    info->lpszText = info->szText;
  }
  return 0;
}

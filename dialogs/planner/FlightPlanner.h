// The flight-planning wizard of the Flights menu: the route settings, the departure and
// destination airports, the route on the chart, the weather briefing and the navigation
// log, after which the plan becomes the world's plan with its departure weather. The
// sheet owns what its pages share; Finish and Cancel each end the wizard once.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/planner/BriefingGenerator.h"
#include "dialogs/planner/PlanRules.h"
#include "navigation/FacilityDirectory.h"
#include "navigation/FlightPlan.h"
#include "ui/PropertySheet.h"

// What the pages share while the wizard runs.
struct PlannerState {
  PlanRequest request;
  FacilityDirectory directory;
  FlightPlan plan;
  // Set when the settings or the route changed; the briefing makes new weather then.
  int changed = 0;
};

class NewFlightPlan;

// A page of the wizard: it reaches the shared state through its sheet, and has none once
// the wizard has ended.
class PlannerPage : public FakePropertyPage {
 public:
  PlannerPage(NewFlightPlan& sheet, const char* templateName, const char* title,
              uint32_t helpContext);
  plat::LResult OnInitDialog(plat::Hwnd window) override;
  // A caption from the language pack, kept for the run.
  static const char* PageTitle(uint32_t id);

 protected:
  PlannerState* State() const;
  NewFlightPlan& Sheet() const { return sheet_; }
  // The page's own Cancel and close buttons end the wizard; the sheet closing its pages
  // sends no control and ends nothing.
  bool CancelsSheet(int id, plat::Hwnd control);

 private:
  NewFlightPlan& sheet_;
  uint32_t helpContext_;
};

class RouteSelection : public PlannerPage {
 public:
  explicit RouteSelection(NewFlightPlan& sheet);
  plat::LResult OnInitDialog(plat::Hwnd window) override;
  plat::LResult OnCommand(int notifyCode, int id, plat::Hwnd control) override;
  plat::LResult OnNotify(plat::WParam id, plat::NmHdr* header) override;
  // The aircraft the list offers, by row: the types the program can fly.
  static const std::vector<int>& ListedTypes();

 private:
  void ShowAltitude();
  void ShowPower();
  void Apply();

  planner::RouteSettings settings_;
};

// The departure and destination pages differ only in the request field they choose.
class FlightPlanAirport : public PlannerPage {
 public:
  FlightPlanAirport(NewFlightPlan& sheet, const char* templateName, uint32_t helpContext,
                    bool destination);
  plat::LResult OnInitDialog(plat::Hwnd window) override;
  plat::LResult OnCommand(int notifyCode, int id, plat::Hwnd control) override;
  void OnUser99(plat::WParam wParam, int lParamLow) override;

 private:
  int32_t& Field() const;
  void Choose(int row, bool intoEdit);
  void Search();

  bool destination_;
};

class FlightPlanMap : public PlannerPage {
 public:
  explicit FlightPlanMap(NewFlightPlan& sheet);
  plat::LResult OnInitDialog(plat::Hwnd window) override;
  plat::LResult OnCommand(int notifyCode, int id, plat::Hwnd control) override;
  plat::LResult OnSetCursor(plat::Hwnd window, plat::WParam wParam, plat::LParam lParam) override;
  plat::LResult OnNotify(plat::WParam id, plat::NmHdr* header) override;
  void OnUser99(plat::WParam wParam, int lParamLow) override;
  // The chart goes with the page's window, also when the session ends with the wizard up.
  plat::LResult OnDestroy() override;

  // Builds the route when the airports or the clearance changed since the last build;
  // true when it did. Without windows the node list is not kept.
  static bool BuildRoute(PlannerState& state, planner::RouteMemo& memo, plat::Hwnd page);
  // The user's edits with the add and delete tools.
  void AddPicked(const FlightPlanNode& node);
  void DeletePicked(const FlightPlanNode& node);

 private:
  void CreateToolbar(plat::Hwnd window);
  void EnableToolbar(bool on);
  void ChooseTool(int command);
  void Redraw(bool fit);
  void ReleaseChart();

  planner::RouteMemo memo_;
  plat::Hwnd toolbar_ = nullptr;
  uintptr_t savedBrush_ = 0;
  bool brushSaved_ = false;
  bool addTool_ = false, deleteTool_ = false;
};

class WeatherBriefing : public PlannerPage {
 public:
  explicit WeatherBriefing(NewFlightPlan& sheet);
  plat::LResult OnInitDialog(plat::Hwnd window) override;
  plat::LResult OnCommand(int notifyCode, int id, plat::Hwnd control) override;
  void OnUser99(plat::WParam wParam, int lParamLow) override;

  // New weather for the request, and the winds into the briefing weather objects.
  static void Generate(PlannerState& state);
  static double RouteMiles(PlannerState& state);

 private:
  void ShowRadii();
  void ShowLists();

  bool firstShowing_ = true;
};

class NewFlightPlan : public FakePropertySheet {
 public:
  NewFlightPlan();
  ~NewFlightPlan() override;

  PlannerState* GetState() const { return state_.get(); }
  bool HasEnded() const { return ended_; }
  plat::Hwnd GetAirportList() const;

  plat::LResult OnInitDialog(plat::Hwnd window) override;
  plat::LResult OnCommand(int notifyCode, int id, plat::Hwnd control) override;
  plat::LResult Finish() override;
  plat::LResult Cancel() override;

  // Finish's work on the world: the plan with the request's settings and its departure
  // weather becomes the world's plan.
  static void InstallPlan(PlannerState& state);
  // The request's route settings into a plan (the log page computes with them too).
  static void ApplyRequest(FlightPlan& plan, const PlanRequest& request);

 private:
  std::unique_ptr<PlannerState> state_;
  std::vector<std::unique_ptr<FakePropertyPage>> pages_;
  plat::Hwnd airportList_ = nullptr;
  bool ended_ = false;
};

// Runs the wizard modally over the main window; installed as the navigation subsystem's
// new-flight-plan dialog at start-up.
int RunNewFlightPlanDialog(plat::Hwnd parent);
void InstallPlannerDialog();

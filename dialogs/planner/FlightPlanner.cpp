/*
 * Runs the wizard that builds a new flight plan: route settings, departure, destination, map,
 * weather briefing and log. The sheet owns one PlannerState, and the pages write their choices
 * into its request and share its airport directory. A change of route settings marks the state as
 * changed, which makes the briefing page invent new weather when it is next shown. The global
 * flight plan is replaced only in Finish; Cancel drops the state without installing it. After
 * either one the state is gone, so page handlers test it before use.
 */
#include "dialogs/planner/FlightPlanner.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "aircraft/Aircraft.h"
#include "app/Application.h"
#include "app/display/MouseCursor.h"
#include "app/services/UiServices.h"
#include "dialogs/facility/FacilityPages.h"
#include "dialogs/pilot/PilotRecord.h"
#include "navigation/MapProjection.h"
#include "navigation/FlightLogViews.h"
#include "navigation/NavigationSubsystem.h"
#include "navigation/PlanFiles.h"
#include "navigation/PlanWeather.h"
#include "navigation/chart/MapView.h"
#include "platform/controls/Button.h"
#include "platform/controls/Edit.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/UpDown.h"
#include "platform/dialog/Dialog.h"
#include "platform/kernel/System.h"
#include "platform/window/Window.h"
#include "resources/common/ids.h"
#include "world/weather/Weather.h"

namespace {

// The sheet shares the chart's palette with the position dialog.
constexpr uint32_t kPlannerPalette = PAL_POSITION_AIRCRAFT;
// The sheet's own context-help number; its pages have theirs.
constexpr uint32_t kPlannerSheetHelp = 20039;
// The pages lie below the sheet's caption strip.
constexpr int kPageTop = 24;
constexpr int kTextSize = 64;
constexpr int kSearchChars = 50;


bool Checked(plat::Hwnd window, int id) {
  return plat::IsDlgButtonChecked(window, id) == plat::kBstChecked;
}

void Check(plat::Hwnd window, int id, bool on) {
  plat::CheckDlgButton(window, id, on ? plat::kBstChecked : plat::kBstUnchecked);
}

// A negative length means that the list has no such row and gives an empty string. The buffer has
// one character more for the terminator the control writes, and the resize then cuts it off.
std::string ItemText(plat::Hwnd list, int row) {
  const plat::LResult length =
      plat::SendMessage(list, plat::kLbGetTextLen, static_cast<plat::WParam>(row), 0);
  if (length < 0) return {};
  std::string text(static_cast<size_t>(length) + 1, '\0');
  plat::SendMessage(list, plat::kLbGetText, static_cast<plat::WParam>(row),
                    reinterpret_cast<plat::LParam>(text.data()));
  text.resize(std::strlen(text.c_str()));
  return text;
}

// The settings the route page applied last; they outlive one wizard.
planner::AppliedSettings& LastApplied() {
  static planner::AppliedSettings last;
  return last;
}

}  // namespace

// ---- Pages ----

PlannerPage::PlannerPage(NewFlightPlan& sheet, const char* templateName, const char* title,
                         uint32_t helpContext)
    : FakePropertyPage(templateName, title), sheet_(sheet), helpContext_(helpContext) {}

// Looks each title up once and keeps it in static storage, so the returned pointer stays valid
// after the page is gone. The id must lie between the map and weather page ids, because it indexes
// the array directly.
const char* PlannerPage::PageTitle(uint32_t id) {
  static std::string titles[IDS_PLAN_PAGE_WEATHER - IDS_PLAN_PAGE_MAP + 1];
  std::string& title = titles[id - IDS_PLAN_PAGE_MAP];
  if (title.empty()) title = svc::PackText(id);
  return title.c_str();
}

// May be null, so callers test the result before they use the request or the directory.
PlannerState* PlannerPage::State() const { return sheet_.GetState(); }

plat::LResult PlannerPage::OnInitDialog(plat::Hwnd window) {
  const plat::LResult result = PlacePage(window, plat::Point{0, kPageTop});
  plat::SetWindowLongPtr(window, plat::kDwlpUser, helpContext_);
  SetHelpButtonId(kIdcHelpButton);
  return result;
}

// Returns true when the command was one of the closing buttons and needs no further handling. OK
// is swallowed without effect, so it does not close a page inside the sheet. The others cancel the
// sheet only if they come from a control and the sheet has not ended yet.
bool PlannerPage::CancelsSheet(int id, plat::Hwnd control) {
  if (id != plat::kIdOk && id != plat::kIdCancel && id != kIdcCloseButton) return false;
  if (control && id != plat::kIdOk && !sheet_.HasEnded()) CancelSheet();
  return true;
}

// ---- Route settings ----

RouteSelection::RouteSelection(NewFlightPlan& sheet)
    : PlannerPage(sheet, "FLIGHTPLANROUTEPG", "", HELP_PLAN_ROUTE) {}

const std::vector<int>& RouteSelection::ListedTypes() {
  // Only the types with a flight model and panel are offered, so that a plan never names
  // an aircraft that cannot load; the rows of all six are planner::TypeToRow's.
  static const std::vector<int> types = {5};
  return types;
}

plat::LResult RouteSelection::OnInitDialog(plat::Hwnd window) {
  MouseCursor::ShowWait();
  const plat::LResult result = PlannerPage::OnInitDialog(window);
  const std::vector<int>& types = ListedTypes();
  const Aircraft* aircraft = GetAircraft();
  const int current = aircraft ? aircraft->GetType() : types.front();
  const auto found = std::find(types.begin(), types.end(), current);
  // An aircraft that is not on the list falls back to the first row, so the settings below start
  // with a type the page offers.
  const int row = found == types.end() ? 0 : static_cast<int>(found - types.begin());
  plat::SendDlgItemMessage(window, IDC_PLAN_AIRCRAFT, plat::kCbResetContent, 0, 0);
  for (int type : types)
    plat::SendDlgItemMessage(window, IDC_PLAN_AIRCRAFT, plat::kCbAddString, 0,
                             reinterpret_cast<plat::LParam>(PilotRecord::GetAircraftName(type)));
  plat::SendDlgItemMessage(window, IDC_PLAN_AIRCRAFT, plat::kCbSetCurSel,
                           static_cast<plat::WParam>(row), 0);
  // The settings must start before ShowAltitude and ShowPower, which read them, fill the fields
  // and apply them to the request.
  settings_.Start(types[static_cast<size_t>(row)]);
  // The page opens with VFR chosen, whatever an earlier wizard had.
  Check(window, IDC_PLAN_VFR, true);
  Check(window, IDC_PLAN_IFR, false);
  ShowAltitude();
  ShowPower();
  MouseCursor::ShowArrow();
  return result;
}

void RouteSelection::Apply() {
  PlannerState* state = State();
  if (state && settings_.Apply(state->request, LastApplied())) state->changed = 1;
}

void RouteSelection::ShowAltitude() {
  // The value goes through its setter again because the aircraft type or the flight rules may have
  // changed since it was set; the text and the request then use what the setter left.
  settings_.SetAltitude(settings_.GetAltitude());
  char text[kTextSize];
  std::snprintf(text, sizeof text, "%d %s", settings_.GetAltitude(),
                svc::PackText(IDS_PLAN_ALTITUDE_UNIT).c_str());
  plat::SetDlgItemText(GetWindow(), IDC_PLAN_ALTITUDE, text);
  Apply();
}

void RouteSelection::ShowPower() {
  settings_.SetPower(settings_.GetPower());
  char text[kTextSize];
  std::snprintf(text, sizeof text, "%d%%", settings_.GetPower());
  plat::SetDlgItemText(GetWindow(), IDC_PLAN_POWER, text);
  Apply();
}

// Typed numbers are taken when the field loses the focus, so half-typed ones are not applied.
// After each change the value is shown again from the settings, which replaces what was typed with
// what was accepted.
plat::LResult RouteSelection::OnCommand(int notifyCode, int id, plat::Hwnd control) {
  const plat::Hwnd w = GetWindow();
  char text[kTextSize + 1] = {};
  switch (id) {
    case IDC_PLAN_ALTITUDE:
      if (notifyCode != plat::kEnKillFocus) return 1;
      plat::GetDlgItemText(w, id, text, sizeof text);
      settings_.SetAltitude(planner::ReadInteger(text));
      ShowAltitude();
      return 1;
    case IDC_PLAN_POWER:
      if (notifyCode != plat::kEnKillFocus) return 1;
      plat::GetDlgItemText(w, id, text, sizeof text);
      settings_.SetPower(planner::ReadInteger(text));
      ShowPower();
      return 1;
    case IDC_PLAN_VFR:
    case IDC_PLAN_IFR: {
      // The two boxes act as a pair: the clicked one decides and the other takes the opposite
      // state. Clearing VFR therefore selects IFR, and neither both nor none can stay checked.
      const bool ifr = id == IDC_PLAN_IFR ? Checked(w, IDC_PLAN_IFR) : !Checked(w, IDC_PLAN_VFR);
      Check(w, IDC_PLAN_VFR, !ifr);
      Check(w, IDC_PLAN_IFR, ifr);
      settings_.SetIfr(ifr);
      ShowAltitude();
      return 1;
    }
    case IDC_PLAN_AIRCRAFT: {
      const plat::LResult row = plat::SendDlgItemMessage(w, id, plat::kCbGetCurSel, 0, 0);
      const std::vector<int>& types = ListedTypes();
      // The row is negative when nothing is selected; the old type then stays.
      if (row >= 0 && row < static_cast<plat::LResult>(types.size())) {
        settings_.SetType(types[static_cast<size_t>(row)]);
        // Both values are shown again because they were set for the previous type.
        ShowAltitude();
        ShowPower();
      }
      return 1;
    }
    default:
      if (CancelsSheet(id, control)) return 1;
      return PlannerPage::OnCommand(notifyCode, id, control);
  }
}

plat::LResult RouteSelection::OnNotify(plat::WParam, plat::NmHdr* header) {
  if (!header || header->code != plat::kUdnDeltaPos) return 0;
  // A negative delta is taken as the up arrow. The steps work on the settings, not on the
  // control's own position, and the zero returned below lets the control carry on as usual.
  const bool up = reinterpret_cast<plat::NmUpDown*>(header)->iDelta < 0;
  if (header->idFrom == IDC_PLAN_ALTITUDE_SPIN) {
    settings_.StepAltitude(up);
    ShowAltitude();
  } else if (header->idFrom == IDC_PLAN_POWER_SPIN) {
    settings_.StepPower(up);
    ShowPower();
  }
  return 0;
}

// ---- Airports ----

FlightPlanAirport::FlightPlanAirport(NewFlightPlan& sheet, const char* templateName,
                                     uint32_t helpContext, bool destination)
    : PlannerPage(sheet, templateName, "", helpContext), destination_(destination) {}

// The request field this page edits, so that one class serves both the departure and destination
// pages. It needs a live state; callers check that first.
int32_t& FlightPlanAirport::Field() const {
  PlanRequest& request = State()->request;
  return destination_ ? request.destination : request.departure;
}

plat::LResult FlightPlanAirport::OnInitDialog(plat::Hwnd window) {
  if (!State()) return 0;
  MouseCursor::ShowWait();
  const plat::LResult result = PlannerPage::OnInitDialog(window);
  // Done before the list is filled and the airport details are shown, so that they appear in
  // fields already in place.
  if (gMapView.GetRegionFlag()) MoveAirportFieldsForEurope(window);
  const plat::Hwnd list = Sheet().GetAirportList();
  const plat::LResult count = list ? plat::SendMessage(list, plat::kLbGetCount, 0, 0) : 0;
  // Rows are copied in the sheet's order, because the request stores an airport as its row number
  // and the two lists must agree on it.
  for (int row = 0; row < count; ++row) {
    const std::string name = ItemText(list, row);
    plat::SendDlgItemMessage(window, IDC_FAC_AIRPORT_LIST, plat::kLbAddString, 0,
                             reinterpret_cast<plat::LParam>(name.c_str()));
  }
  Choose(Field(), true);
  MouseCursor::ShowArrow();
  return result;
}

// Makes a row the current airport everywhere: list, directory, request and details. A negative
// row, as from a list without selection, changes nothing. Search passes false for intoEdit so that
// the text being typed is not overwritten.
void FlightPlanAirport::Choose(int row, bool intoEdit) {
  PlannerState* state = State();
  const plat::Hwnd w = GetWindow();
  if (!state || row < 0) return;
  plat::SendDlgItemMessage(w, IDC_FAC_AIRPORT_LIST, plat::kLbSetCurSel,
                           static_cast<plat::WParam>(row), 0);
  state->directory.SetCurrentRow(row);
  Field() = row;
  if (intoEdit) {
    plat::SetDlgItemText(w, IDC_FAC_AIRPORT_SEARCH,
                         ItemText(plat::GetDlgItem(w, IDC_FAC_AIRPORT_LIST), row).c_str());
    // Selects the whole name, so that the next key typed replaces it and starts a new search.
    plat::SendDlgItemMessage(w, IDC_FAC_AIRPORT_SEARCH, plat::kEmSetSel, 0, -1);
  }
  // The details need the directory's entry for the row, and are left as they are when there is
  // none.
  const int entry = state->directory.RowEntry(facility::kAirports, row);
  if (entry >= 0) state->directory.ShowAirportInfo(w, static_cast<uint32_t>(entry));
}

// Follows the typing to the first row that begins with the text. Without a match the previous
// airport stays chosen.
void FlightPlanAirport::Search() {
  const plat::Hwnd w = GetWindow();
  char typed[kSearchChars + 1] = {};
  plat::GetDlgItemText(w, IDC_FAC_AIRPORT_SEARCH, typed, sizeof typed);
  // From the first row, so that an exact match at the top is found.
  const plat::LResult row = plat::SendDlgItemMessage(w, IDC_FAC_AIRPORT_LIST, plat::kLbSelectString,
                                                     static_cast<plat::WParam>(-1),
                                                     reinterpret_cast<plat::LParam>(typed));
  if (row < 0) return;
  // Keeps one row visible above the match, except at the top of the list.
  plat::SendDlgItemMessage(w, IDC_FAC_AIRPORT_LIST, plat::kLbSetTopIndex,
                           static_cast<plat::WParam>(row > 0 ? row - 1 : 0), 0);
  Choose(static_cast<int>(row), false);
}

plat::LResult FlightPlanAirport::OnCommand(int notifyCode, int id, plat::Hwnd control) {
  const plat::Hwnd w = GetWindow();
  switch (id) {
    case IDC_FAC_AIRPORT_SEARCH:
      // The modify flag limits the search to text edited by the user, and leaving the field does
      // not start one.
      if (State() && notifyCode != plat::kEnKillFocus &&
          plat::SendDlgItemMessage(w, id, plat::kEmGetModify, 0, 0))
        Search();
      return 1;
    case IDC_FAC_AIRPORT_LIST: {
      const plat::LResult row = plat::SendDlgItemMessage(w, id, plat::kLbGetCurSel, 0, 0);
      Choose(static_cast<int>(row), true);
      // A double click chooses the airport and goes on to the next page. The command is posted
      // rather than sent, so this handler has returned before the page changes.
      if (notifyCode == plat::kLbnDblClk && row >= 0)
        plat::PostMessage(plat::GetParent(w), plat::kWmCommand, kIdcWizardNext, 0);
      return 1;
    }
    default:
      if (CancelsSheet(id, control)) return 1;
      return PlannerPage::OnCommand(notifyCode, id, control);
  }
}

// Takes the row from the request again, so that the page shows the airport held there.
void FlightPlanAirport::OnUser99(plat::WParam, int) {
  if (State()) Choose(Field(), true);
}

// ---- Weather briefing ----

WeatherBriefing::WeatherBriefing(NewFlightPlan& sheet)
    : PlannerPage(sheet, "FLIGHTPLANWEATHERPG", PageTitle(IDS_PLAN_PAGE_WEATHER),
                  HELP_PLAN_WEATHER) {}

plat::LResult WeatherBriefing::OnInitDialog(plat::Hwnd window) {
  MouseCursor::ShowWait();
  const plat::LResult result = PlannerPage::OnInitDialog(window);
  MouseCursor::ShowArrow();
  return result;
}

namespace {
// Selecting an airport moves the directory's single selection, so the values are copied out before
// another is selected. A failed selection gives a place of zeros.
planner::BriefingPlace SelectPlace(PlannerState& state, int row) {
  planner::BriefingPlace place;
  if (!state.directory.SelectAirport(row, facility::kAirports)) return place;
  place.x = state.directory.GetSelectedX();
  place.z = state.directory.GetSelectedZ();
  place.elevation = state.directory.GetElevation();
  return place;
}
}  // namespace

// The straight distance in world units, turned into nautical miles. It leaves the directory's
// selection on the destination.
double WeatherBriefing::RouteMiles(PlannerState& state) {
  const planner::BriefingPlace a = SelectPlace(state, state.request.departure);
  const planner::BriefingPlace b = SelectPlace(state, state.request.destination);
  const double dx = static_cast<double>(b.x) - a.x, dz = static_cast<double>(b.z) - a.z;
  return std::sqrt(dx * dx + dz * dz) / kWorldUnitsPerNauticalMile;
}

// Makes a new briefing from the two airports, the radii and the cruise altitude in the request,
// and writes the result back there. The radii must already be set, since the section boundaries
// are placed from them.
void WeatherBriefing::Generate(PlannerState& state) {
  const double miles = RouteMiles(state);
  const planner::BriefingPlace departure = SelectPlace(state, state.request.departure);
  const planner::BriefingPlace destination = SelectPlace(state, state.request.destination);
  // Only the longitudes are needed: they tell whether the flight goes east, which the altitude
  // rule depends on.
  double west1 = 0, west2 = 0;
  WorldToLatLong(nullptr, &west1, departure.x, departure.z);
  WorldToLatLong(nullptr, &west2, destination.x, destination.z);
  // A generator without its own random function draws from the process-wide one.
  planner::BriefingGenerator().Generate(state.request, departure, destination,
                                        state.plan.GetHighestElevation(), miles,
                                        planner::IsEastbound(west1, west2));
  // ShowLists reads the winds from the global weather objects, so they must be brought up to date
  // before the lists are filled.
  planner::ApplyBriefingWinds(state.request.environ);
  const PlanEnviron& e = state.request.environ;
  plat::DebugPrintf(
      "Flight planner: briefing %02d/%02d %02d:%02d, pressure %d, clouds %d-%d ft "
      "cover %d, surface wind %d at %d\n",
      e.month, e.day, e.hour, e.minute, e.departure.pressure, e.departure.cloud1Base,
      e.departure.cloud1Top, e.departure.cloud1Cover, e.departure.wind[0][2],
      e.departure.wind[0][3]);
}

void WeatherBriefing::ShowRadii() {
  const PlannerState* state = State();
  if (!state) return;
  plat::SetDlgItemInt(GetWindow(), IDC_PLAN_DEP_RADIUS,
                      static_cast<uint32_t>(state->request.departureRadius), false);
  plat::SetDlgItemInt(GetWindow(), IDC_PLAN_DEST_RADIUS,
                      static_cast<uint32_t>(state->request.destinationRadius), false);
}

void WeatherBriefing::ShowLists() {
  PlannerState* state = State();
  if (!state) return;
  const planner::BriefingWords& words = planner::LoadBriefingWords();
  const PlanEnviron& e = state->request.environ;
  const plat::Hwnd names = Sheet().GetAirportList();
  // The names are held in local strings because the table below stores bare pointers to them,
  // which must stay valid until the loop ends.
  const std::string departure = ItemText(names, state->request.departure);
  const std::string destination = ItemText(names, state->request.destination);
  struct Section {
    int list;
    const PlanWeather& weather;
    const Weather& winds;
    // Null for the en-route section, which makes BriefingSectionLines use the en-route label
    // instead of an airport name.
    const char* place;
  };
  const Section sections[] = {
      {IDC_PLAN_BRIEF_DEPARTURE, e.departure, gDepartureWeather, departure.c_str()},
      {IDC_PLAN_BRIEF_EN_ROUTE, e.enRoute, gEnRouteWeather, nullptr},
      {IDC_PLAN_BRIEF_ARRIVAL, e.destination, gDestinationWeather, destination.c_str()},
  };
  for (const Section& s : sections) {
    // Each list is emptied first, so that a new briefing replaces the old lines and is not added
    // below them.
    plat::SendDlgItemMessage(GetWindow(), s.list, plat::kLbResetContent, 0, 0);
    for (const std::string& line :
         planner::BriefingSectionLines(s.weather, s.winds, s.place, words))
      plat::SendDlgItemMessage(GetWindow(), s.list, plat::kLbAddString, 0,
                               reinterpret_cast<plat::LParam>(line.c_str()));
  }
}

void WeatherBriefing::OnUser99(plat::WParam, int) {
  PlannerState* state = State();
  // Coming back without changed settings keeps the briefing and the typed radii. The first showing
  // makes one even if nothing is marked as changed.
  if (!state || (!state->changed && !firstShowing_)) return;
  MouseCursor::ShowWait();
  const double miles = RouteMiles(*state);
  // New weather starts from the default radii again, which discards typed ones. This comes before
  // Generate, which uses them.
  state->request.departureRadius = planner::DefaultRadius(miles);
  state->request.destinationRadius = planner::DefaultRadius(miles);
  ShowRadii();
  Generate(*state);
  ShowLists();
  firstShowing_ = false;
  state->changed = 0;
  MouseCursor::ShowArrow();
}

plat::LResult WeatherBriefing::OnCommand(int notifyCode, int id, plat::Hwnd control) {
  PlannerState* state = State();
  switch (id) {
    case IDC_PLAN_DEP_RADIUS:
    case IDC_PLAN_DEST_RADIUS:
      if (state && notifyCode == plat::kEnKillFocus) {
        // Text that is no number reads as 0, and the clamp then makes it 50.
        const uint32_t typed = plat::GetDlgItemInt(GetWindow(), id, nullptr, false);
        const int32_t radius = planner::ClampRadius(typed, RouteMiles(*state));
        (id == IDC_PLAN_DEP_RADIUS ? state->request.departureRadius
                                   : state->request.destinationRadius) = radius;
        // Writes the clamped radius back, so that the field shows the value in use.
        ShowRadii();
      }
      return 1;
    case IDC_PLAN_NEW_BRIEFING:
      // A new briefing on request keeps the radii as they are, unlike the one made after a change
      // of settings.
      if (state) {
        Generate(*state);
        ShowLists();
      }
      return 1;
    default:
      if (CancelsSheet(id, control)) return 1;
      return PlannerPage::OnCommand(notifyCode, id, control);
  }
}

// ---- The sheet ----

NewFlightPlan::NewFlightPlan()
    : FakePropertySheet("FLIGHTPLANBKGNDSHEET", kPlannerPalette),
      state_(std::make_unique<PlannerState>()) {
  state_->plan.Clear();
  state_->plan.SetActive(1);
  // The order in which the pages are added is the order of the wizard.
  pages_.push_back(std::make_unique<RouteSelection>(*this));
  pages_.push_back(
      std::make_unique<FlightPlanAirport>(*this, "FLIGHTPLANDEPARTPG", HELP_PLAN_DEPARTURE, false));
  pages_.push_back(
      std::make_unique<FlightPlanAirport>(*this, "FLIGHTPLANDESTPG", HELP_PLAN_DESTINATION, true));
  pages_.push_back(std::make_unique<FlightPlanMap>(*this));
  pages_.push_back(std::make_unique<WeatherBriefing>(*this));
  // The log is computed from the plan with the request's settings each time it shows.
  pages_.push_back(std::make_unique<FlightLog>(&state_->plan, [this](FlightPlan& plan) {
    // The log page is given a pointer into the state and this function; the test covers a call
    // after the state has been dropped.
    if (state_) ApplyRequest(plan, state_->request);
  }));
  // The sheet gets plain pointers, while pages_ keeps ownership; the pages must therefore live as
  // long as the sheet uses them.
  for (auto& page : pages_) AddPage(page.get());
}

NewFlightPlan::~NewFlightPlan() = default;

plat::Hwnd NewFlightPlan::GetAirportList() const { return airportList_; }

plat::LResult NewFlightPlan::OnInitDialog(plat::Hwnd window) {
  MouseCursor::ShowWait();
  // Every airport of the directory in its order: a row is the airport's number in the
  // request, and the airport pages copy the rows.
  airportList_ = plat::CreateWindowEx(
      0, "LISTBOX", "", plat::kWsChild, 0, 0, 0, 0, window,
      reinterpret_cast<plat::Hmenu>(static_cast<uintptr_t>(IDC_FAC_AIRPORT_LIST)),
      gApplication.instance, nullptr);
  // The list is filled before the base class sets up the dialog, so that it is complete by the
  // time an airport page copies its rows. The directory has to be open before it can fill the
  // list.
  state_->directory.Open(window);
  state_->directory.FillListBox(window, facility::kAirports);
  const plat::LResult result = FakePropertySheet::OnInitDialog(window);
  plat::SetWindowLongPtr(window, plat::kDwlpUser, kPlannerSheetHelp);
  SetHelpButtonId(IDC_HELP_BUTTON);
  MouseCursor::ShowArrow();
  return result;
}

plat::LResult NewFlightPlan::OnCommand(int notifyCode, int id, plat::Hwnd control) {
  // A command posted by a page as the wizard ended finds nothing left to act on.
  if (ended_) return 1;
  return FakePropertySheet::OnCommand(notifyCode, id, control);
}

// Used both for the log and for the final plan, so that the two are worked out from the same
// settings.
void NewFlightPlan::ApplyRequest(FlightPlan& plan, const PlanRequest& r) {
  plan.SetIFR(r.ifr);
  plan.SetAircraftType(r.aircraftType);
  plan.SetCruiseAltitude(r.cruiseAltitude);
  plan.SetPower(r.power);
  plan.SetDepartureRadius(r.departureRadius);
  plan.SetDestinationRadius(r.destinationRadius);
  plan.SetEnviron(r.environ);
}

void NewFlightPlan::InstallPlan(PlannerState& state) {
  FlightPlan& plan = state.plan;
  const PlanRequest& r = state.request;
  plan.SetChanged(1);
  plan.SetActive(1);
  ApplyRequest(plan, r);
  plan.ClearSaved();
  // The plan starts at its first node. This is set before the leg weather is applied, so that the
  // departure's section is the one in force.
  plan.SetCurrentNode(0);
  // The departure section becomes the world's weather.
  ApplyLegWeather(plan);
  // The copy is made once the plan is complete, because later changes to the wizard's own plan
  // would not reach the global one. The aircraft switch comes after it, since it works on the
  // global plan.
  gFlightPlan = plan;
  SwitchToPlanAircraft(gFlightPlan);
  plat::DebugPrintf("Flight planner: plan of %d nodes installed, %s at %d ft\n",
                    plan.GetNodeCount(), r.ifr ? "IFR" : "VFR", r.cruiseAltitude);
}

plat::LResult NewFlightPlan::Finish() {
  // A second Finish, or one after Cancel, reports success and does nothing, so a plan is installed
  // at most once.
  if (ended_) return 1;
  if (!state_) return 0;
  MouseCursor::ShowWait();
  InstallPlan(*state_);
  // Set before the base class closes the sheet, so that commands arriving during or after that are
  // ignored by OnCommand. The state is released last.
  ended_ = true;
  FakePropertySheet::Finish();
  state_.reset();
  MouseCursor::ShowArrow();
  return 1;
}

// Ends the wizard in the same order as Finish but installs nothing, so the current flight plan and
// aircraft stay as they were.
plat::LResult NewFlightPlan::Cancel() {
  if (ended_) return 1;
  ended_ = true;
  FakePropertySheet::Cancel();
  state_.reset();
  return 1;
}

// The wizard lives on this stack frame, which is enough because DoModal returns only when the
// dialog has ended.
int RunNewFlightPlanDialog(plat::Hwnd parent) {
  NewFlightPlan wizard;
  return static_cast<int>(wizard.DoModal(parent));
}

void InstallPlannerDialog() { SetNewFlightPlanRunner(&RunNewFlightPlanDialog); }

/*
 * Presents the computed navigation log in a wizard page or a modal dialog, both built on one view
 * class that owns the list. Data runs from gNavLog through FlightLogRowTexts, which turns a log
 * entry into cell strings, and on into the list and the summary fields. The language texts sit in
 * one shared record, so CreateList, Fill and PageTitle each start by loading it. CreateList has to
 * run before Fill, which does nothing without a list, and the log has to be computed before a
 * window is filled from it.
 */
#include "navigation/FlightLogViews.h"

#include <cstdio>

#include "app/Application.h"
#include "app/display/MouseCursor.h"
#include "app/services/AtcServices.h"
#include "app/services/UiServices.h"
#include "platform/controls/ListView.h"
#include "platform/kernel/System.h"
#include "platform/window/Window.h"
#include "resources/common/ids.h"

namespace {

constexpr uint32_t kPageHelp = 20033;
constexpr uint32_t kDialogHelp = 20041;
// The planning dialogs share the position dialog's palette.
constexpr uint32_t kFlightLogPalette = PAL_POSITION_AIRCRAFT;
constexpr int kListX = 69, kListY = 190, kListWidth = 428, kListHeight = 205;
constexpr int kPageColumns = 9, kDialogColumns = 14;
// Widths follow the cell order of FlightLogRowTexts, so a column added there needs a width here, a
// new count and a title in FlightPlanTexts. The page's widths add up to 468 and the dialog's to
// 703, both more than the list's own 428.
constexpr int kPageWidths[kPageColumns] = {40, 45, 50, 70, 55, 60, 40, 50, 58};
constexpr int kDialogWidths[kDialogColumns] = {40, 45, 50, 70, 55, 60, 40,
                                               40, 55, 40, 40, 50, 58, 60};
// The owner-draw style makes the list ask its parent window to measure and draw the rows;
// FlightLogWindow hands those requests to the view, which passes them to the list object.
constexpr uint32_t kListStyle = plat::kWsChild | plat::kWsVisible | plat::kLvsReport |
                                plat::kLvsSingleSel | plat::kLvsShowSelAlways |
                                plat::kLvsOwnerDrawFixed | plat::kLvsNoSortHeader;
constexpr int kCapacityWidening = 50;
constexpr int kMinutesPerDay = 1440;

FlightPlanTexts gTexts;
// The library gTexts was last read from; null until the first load.
plat::Hinstance gTextsFrom = nullptr;

// Keeps what a terminated buffer of the given size could hold: 16 leaves at most 15 characters.
// The size must be at least 1, or the unsigned subtraction wraps round.
std::string Text(uint32_t id, size_t size) {
  std::string text = svc::PackText(id);
  if (text.size() > size - 1) text.resize(size - 1);
  return text;
}

// Output past 127 characters is cut. The values go through C varargs, so a string has to be passed
// as c_str(), not as std::string.
std::string Printf(const char* format, auto... values) {
  char text[128];
  std::snprintf(text, sizeof text, format, values...);
  return text;
}

std::string Tenths(float value) { return Printf("%3.1f", static_cast<double>(value)); }

// "%d" of a figure the log leaves negative when it is not known; "" then.
std::string Known(int value) { return value >= 0 ? std::to_string(value) : std::string(); }

// Arrival times can run past midnight, so whole days are dropped: 1500 minutes leaves 60 and reads
// 01:00. A negative figure means not known and gives an empty cell.
std::string KnownMinutes(int minutes) {
  return minutes >= 0 ? FormatMinutes(minutes % kMinutesPerDay) : std::string();
}

void SetText(plat::Hwnd window, int id, const std::string& text) {
  plat::SetDlgItemText(window, id, text.c_str());
}

bool IsTurbine(int type) { return type == 3 || type == 4; }

}  // namespace

// Without a resource library it returns before noting anything, so the texts stay empty and a
// later call tries again.
void LoadFlightPlanStrings() {
  // Once per pack: a run has one, and a pack loaded later (tests) is read afresh.
  if (!gApplication.resourceLibrary || gTextsFrom == gApplication.resourceLibrary) return;
  gTextsFrom = gApplication.resourceLibrary;
  FlightPlanTexts& t = gTexts;
  t.noPlanTitle = Text(IDS_PLAN_LOG_NO_PLAN, 32);
  t.pistonCapacityLabel = Text(IDS_PLAN_CAPACITY_PISTON, 32);
  t.turbineCapacityLabel = Text(IDS_PLAN_CAPACITY_TURBINE, 32);
  t.titleWord = Text(IDS_PLAN_LOG_TITLE_WORD, 16);
  t.airspeedUnit = Text(IDS_PLAN_AIRSPEED_UNIT, 16);
  t.pistonCapacityUnit = Text(IDS_PLAN_PISTON_CAPACITY_UNIT, 16);
  t.pistonFlowUnit = Text(IDS_PLAN_PISTON_FLOW_UNIT, 16);
  t.turbineFlowUnit = Text(IDS_PLAN_TURBINE_FLOW_UNIT, 16);
  t.turbineCapacityUnit = Text(IDS_PLAN_TURBINE_CAPACITY_UNIT, 16);
  // Column titles have consecutive resource ids, so their order in the pack must be the column
  // order.
  for (int c = 0; c < kPageColumns; ++c)
    t.pageColumns[c] = Text(IDS_PLAN_PAGE_COLUMN_FIRST + static_cast<uint32_t>(c), 64);
  for (int c = 0; c < kDialogColumns; ++c)
    t.dialogColumns[c] = Text(IDS_PLAN_DIALOG_COLUMN_FIRST + static_cast<uint32_t>(c), 64);
  t.pageTitle = Text(IDS_FLIGHT_LOG_PAGE_TITLE, 32);
  t.unknown = Text(IDS_FLIGHT_LOG_UNKNOWN, 16);
  t.incomplete = Text(IDS_FLIGHT_LOG_INCOMPLETE, 64);
}

const FlightPlanTexts& FlightPlanStrings() { return gTexts; }

// Hours are not wrapped at a day: 135 gives 02:15 and 1500 gives 25:00. A time of day has to be
// reduced first, as KnownMinutes does.
std::string FormatMinutes(int minutes) { return Printf("%02d:%02d", minutes / 60, minutes % 60); }

// The number of cells must match the view's columns: seven shared cells and two of fuel make the
// page's 9, and the dialog's four in the middle and one at the end bring it to 14. A row past the
// end makes at() throw.
std::vector<std::string> FlightLogRowTexts(const NavLog& log, size_t row, FlightLogKind kind,
                                           const FlightPlanTexts& texts) {
  const NavLogEntry& e = log.entries.at(row);
  // A leg the wind does not let the aircraft fly has no time, fuel or arrival.
  auto orUnknown = [&](const std::string& text) { return e.flyable ? text : texts.unknown; };
  std::vector<std::string> cells = {e.ident,
                                    std::to_string(e.magneticHeading),
                                    std::to_string(e.windComponent),
                                    std::to_string(e.groundSpeed),
                                    std::to_string(e.legDistance),
                                    std::to_string(e.remaining),
                                    orUnknown(FormatMinutes(e.timeEnRoute))};
  if (kind == FlightLogKind::Dialog) {
    cells.push_back(KnownMinutes(e.actualTime));
    cells.push_back(Known(e.actualGroundSpeed));
    // Two cases look different here: a leg that cannot be flown shows the unknown text, while a
    // flyable one with no estimate yet stays empty.
    cells.push_back(orUnknown(KnownMinutes(e.estimatedArrival)));
    cells.push_back(KnownMinutes(e.actualArrival));
  }
  cells.push_back(orUnknown(Tenths(e.fuelUsed)));
  cells.push_back(orUnknown(Tenths(e.fuelRemaining)));
  if (kind == FlightLogKind::Dialog) cells.push_back(e.actualFuel >= 0 ? Tenths(e.actualFuel) : "");
  return cells;
}

void FlightLogView::CreateList(plat::Hwnd window) {
  LoadFlightPlanStrings();
  const bool page = kind_ == FlightLogKind::Page;
  const int columns = page ? kPageColumns : kDialogColumns;
  // The old list object is destroyed before another with the same id and place is built.
  list_.reset();
  list_ =
      std::make_unique<ListView>(kListStyle, kListX, kListY, kListWidth, kListHeight, window,
                                 page ? IDC_FLIGHT_LOG_PAGE_LIST : IDC_FLIGHT_LOG_LIST, columns);
  // list_ is already set at this point, so a measure request that arrives while the control is
  // being created reaches the list; OnMeasureItem answers 0 without one.
  list_->Create();
  for (int c = 0; c < columns; ++c) {
    const std::string& title = page ? gTexts.pageColumns[c] : gTexts.dialogColumns[c];
    list_->InsertColumn(c, page ? kPageWidths[c] : kDialogWidths[c], plat::kLvcfmtCenter,
                        title.c_str());
  }
}

// The capacity needs room for its unit; widened once, however often the view is filled.
void FlightLogView::WidenCapacity(plat::Hwnd window) {
  const plat::Hwnd field = plat::GetDlgItem(window, IDC_LOG_CAPACITY);
  if (!field || widened_ == window) return;
  widened_ = window;
  plat::Rect r;
  plat::GetWindowRect(field, &r);
  // GetWindowRect gives screen coordinates but MoveWindow wants the parent's. The left edge moves
  // by 50 and the width grows by 50, so the right edge stays put: x 300 with width 60 becomes x
  // 250 with width 110, both ending at 360.
  plat::Point topLeft{r.left, r.top};
  plat::ScreenToClient(window, &topLeft);
  plat::MoveWindow(field, topLeft.x - kCapacityWidening, topLeft.y,
                   r.right - r.left + kCapacityWidening, r.bottom - r.top, true);
}

void FlightLogView::FillSummary(plat::Hwnd window, const NavLog& log,
                                const FlightPlanTexts& texts) {
  SetText(window, IDC_LOG_TITLE, log.title);
  SetText(window, IDC_LOG_ALTITUDE, std::to_string(log.cruiseAltitude));
  SetText(window, IDC_LOG_POWER, Printf("%d %%", log.power));
  SetText(window, IDC_LOG_AIRSPEED, Printf("%d %s", log.trueAirspeed, texts.airspeedUnit.c_str()));
  WidenCapacity(window);
  const double flow = log.fuelFlow;
  // A type that is neither turbine nor piston leaves the capacity, its label and the fuel flow as
  // they were.
  if (IsTurbine(log.aircraftType)) {
    SetText(window, IDC_LOG_CAPACITY_LABEL, texts.turbineCapacityLabel);
    SetText(window, IDC_LOG_CAPACITY,
            Printf("%d %s", log.fuelCapacity, texts.turbineCapacityUnit.c_str()));
    SetText(window, IDC_LOG_FUEL_FLOW, Printf("%3.1f %s", flow, texts.turbineFlowUnit.c_str()));
  } else if (IsPistonAircraft(log.aircraftType)) {
    SetText(window, IDC_LOG_CAPACITY,
            Printf("%3.1f %s", static_cast<double>(log.fuelCapacity),
                   texts.pistonCapacityUnit.c_str()));
    SetText(window, IDC_LOG_CAPACITY_LABEL, texts.pistonCapacityLabel);
    SetText(window, IDC_LOG_FUEL_FLOW, Printf("%3.1f %s", flow, texts.pistonFlowUnit.c_str()));
  }
  SetText(window, IDC_LOG_DEPARTURE, log.departureIdent);
  SetText(window, IDC_LOG_TOTAL_DISTANCE, std::to_string(log.totalDistance));
  // Totals that leave out a leg which cannot be flown say so.
  auto total = [&](const std::string& figure) {
    if (log.complete) return figure;
    // The pack's text is not a format: its "%s" takes the figure, which a text without one
    // puts in front.
    std::string text = texts.incomplete;
    // With the figure 02:15, a text "%s +" gives "02:15 +", and a text of "+" alone gives the same
    // through the fallback.
    const size_t at = text.find("%s");
    return at == std::string::npos ? figure + " " + text : text.replace(at, 2, figure);
  };
  SetText(window, IDC_LOG_TOTAL_TIME, total(Printf("%02d:%02d", log.totalHours, log.totalMinutes)));
  SetText(window, IDC_LOG_TOTAL_FUEL, total(Tenths(log.totalFuel)));
  if (kind_ == FlightLogKind::Dialog)
    SetText(window, IDC_LOG_DEPARTURE_TIME,
            Printf("%02d:%02d", log.departureHour, log.departureMinute));
}

void FlightLogView::Fill(plat::Hwnd window, const NavLog& log) {
  LoadFlightPlanStrings();
  // Without a list the summary is not filled either.
  if (!list_) return;
  // Old rows go first, because the loop inserts from row 0 and would otherwise push them down
  // instead of replacing them.
  list_->DeleteAllItems();
  FillSummary(window, log, gTexts);
  std::string line =
      "Flight log: " + log.title + ", " + std::to_string(log.entries.size()) + " rows\n";
  plat::OutputDebugString(line.c_str());
  for (size_t i = 0; i < log.entries.size(); ++i) {
    const std::vector<std::string> cells = FlightLogRowTexts(log, i, kind_, gTexts);
    const int row = static_cast<int>(i);
    // Inserting the item sets column 0 and creates the row that SetItemText needs for the other
    // columns. Empty cells are not sent to the list but still take their place in the debug line.
    list_->InsertItem(row, cells[0].c_str(), static_cast<plat::LParam>(i));
    line = "Flight log row " + std::to_string(i) + ":";
    for (size_t c = 0; c < cells.size(); ++c) {
      line += " " + cells[c] + " |";
      if (c > 0 && !cells[c].empty())
        list_->SetItemText(row, static_cast<int>(c), cells[c].c_str());
    }
    line += "\n";
    plat::OutputDebugString(line.c_str());
  }
}

plat::LResult FlightLogView::OnNotify(plat::WParam id, plat::NmHdr* header) {
  if (list_ && header) list_->OnHeaderNotify(id, header);
  return 0;
}

plat::LResult FlightLogView::OnDrawItem(plat::WParam id, plat::DrawItemStruct* item) {
  return list_ ? list_->OnDrawItem(id, item) : 0;
}

plat::LResult FlightLogView::OnMeasureItem(plat::WParam id, plat::MeasureItemStruct* item) {
  return list_ ? list_->OnMeasureItem(id, item) : 0;
}

void FillFlightLogPage(FlightLogView& view, plat::Hwnd page, const NavLog& log) {
  view.Fill(page, log);
}

// ---- The wizard's page ----

namespace {

// Runs while the base class is being constructed, so it cannot count on CreateList having loaded
// the texts. The pointer leads into gTexts and holds only until a new load replaces that text.
const char* PageTitle() {
  LoadFlightPlanStrings();
  return gTexts.pageTitle.c_str();
}

}  // namespace

FlightLog::FlightLog(FlightPlan* plan, std::function<void(FlightPlan&)> prepare)
    : FlightLogWindow(FlightLogKind::Page, "FLIGHTPLANLOGPG", PageTitle()),
      plan_(plan),
      prepare_(std::move(prepare)) {
  // The plan becomes active when the page is constructed, not when it is shown. A null plan is
  // accepted and makes Refresh do nothing.
  if (plan_) plan_->SetActive(1);
}

// The order matters: prepare may change the plan, the log is computed from the result, and the
// view then reads gNavLog. Before the window exists the log is still computed, just not shown.
void FlightLog::Refresh() {
  if (!plan_) return;
  if (prepare_) prepare_(*plan_);
  ComputeNavigationLog(plan_);
  if (GetWindow()) FillFlightLogPage(view_, GetWindow(), gNavLog);
}

plat::LResult FlightLog::OnInitDialog(plat::Hwnd window) {
  // Edits the plan itself, not a copy, so the shortened route outlasts the page.
  if (plan_) plan_->RemoveRepeatedNodes();
  MouseCursor::ShowWait();
  view_.CreateList(window);
  const plat::LResult result = FakePropertyPage::OnInitDialog(window);
  plat::SetWindowLongPtr(window, plat::kDwlpUser, kPageHelp);
  SetHelpButtonId(kIdcHelpButton);
  MouseCursor::ShowArrow();
  return result;
}

void FlightLog::OnUser99(plat::WParam, int) { Refresh(); }

plat::LResult FlightLog::OnCommand(int notifyCode, int id, plat::Hwnd control) {
  switch (id) {
    case plat::kIdOk:
    case plat::kIdCancel:
    case kIdcCloseButton:
      // The sheet closing its pages sends no control; only the page's own buttons cancel.
      if (control) CancelSheet();
      return 1;
    default:
      return FakePropertyPage::OnCommand(notifyCode, id, control);
  }
}

// ---- The flight log dialog ----

FlightLogDialog::FlightLogDialog(FlightPlan& plan)
    : FlightLogWindow(FlightLogKind::Dialog, "FLIGHTLOG", kFlightLogPalette), plan_(plan) {
  LoadFlightPlanStrings();
}

// Shows gNavLog as it stands; after a change to the plan, ComputeNavigationLog has to run first.
void FlightLogDialog::Fill() {
  if (GetWindow()) view_.Fill(GetWindow(), gNavLog);
}

plat::LResult FlightLogDialog::OnInitDialog(plat::Hwnd window) {
  SetWindowHandle(window);
  // Made before the base set-up, so that the fitting to the background moves it too.
  view_.CreateList(window);
  const plat::LResult result = Dialog::OnInitDialog(window);
  plat::SetWindowLongPtr(window, plat::kDwlpUser, kDialogHelp);
  SetHelpButtonId(kIdcHelpButton);
  // Read before a button can change it: ClosePlan clears the flag, and Cancel needs the value from
  // when the dialog opened.
  wasActive_ = plan_.IsActive();
  ComputeNavigationLog(&plan_);
  Fill();
  return result;
}

void FlightLogDialog::ClosePlan() {
  // Cancel gives the plan back its active flag but not the ATC dialogue reset here; the
  // controller starts afresh on the next call.
  if (svc::Atc().IsAtcOn()) svc::Atc().Reset();
  // Cleared before the log is computed again, so that the view shows the plan as closed. The
  // dialog stays open: OK then leaves the plan inactive, and Cancel restores the earlier flag.
  plan_.SetActive(0);
  ComputeNavigationLog(&plan_);
  Fill();
}

plat::LResult FlightLogDialog::OnCommand(int notifyCode, int id, plat::Hwnd control) {
  switch (id) {
    case plat::kIdOk:
      EndDialog(1);
      return 1;
    case plat::kIdCancel:
    case kIdcCloseButton:
      plan_.SetActive(wasActive_ ? 1 : 0);
      EndDialog(0);
      return 1;
    case IDC_LOG_CLOSE_PLAN:
      ClosePlan();
      return 1;
    default:
      return Dialog::OnCommand(notifyCode, id, control);
  }
}

// Returns after the dialog has ended: 1 for OK, 0 for Cancel or the close button. The dialog works
// directly on gFlightPlan, so closing the plan there takes effect at once.
int RunFlightLogDialog(plat::Hwnd parent) {
  FlightLogDialog dialog(gFlightPlan);
  return static_cast<int>(dialog.DoModal(parent));
}

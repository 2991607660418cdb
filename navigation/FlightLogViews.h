// The two views of the navigation log: the Flight Log page that ends the planning wizard
// (the plan as planned) and the flight log dialog over the world's plan (the plan as flown,
// with the actual times, ground speeds and fuel of the legs behind the aircraft, and the
// button that closes the plan). Both fill the same summary fields and an owner-drawn report
// list from gNavLog; the texts come from the language pack, loaded once.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "navigation/FlightPlan.h"
#include "navigation/NavLog.h"
#include "ui/Dialog.h"
#include "ui/ListView.h"
#include "ui/PropertySheet.h"

// The flight-planning texts of the language pack, each cut to its buffer size.
struct FlightPlanTexts {
  std::string noPlanTitle;
  std::string pistonCapacityLabel, turbineCapacityLabel;
  std::string titleWord;
  std::string airspeedUnit;
  std::string pistonCapacityUnit, pistonFlowUnit;
  std::string turbineFlowUnit, turbineCapacityUnit;
  std::string pageColumns[9];
  std::string dialogColumns[14];
  std::string pageTitle;
  std::string unknown;     // a figure of a leg that cannot be flown
  std::string incomplete;  // a total that leaves such a leg out; %s the figure
};

// Loads the texts once the language pack is there; later calls do nothing.
void LoadFlightPlanStrings();
const FlightPlanTexts& FlightPlanStrings();

// "hh:mm" of a number of minutes.
std::string FormatMinutes(int minutes);

enum class FlightLogKind { Page, Dialog };

// The cells of one row of the log as the view shows them; a cell left empty is "".
std::vector<std::string> FlightLogRowTexts(const NavLog& log, size_t row, FlightLogKind kind,
                                           const FlightPlanTexts& texts);

// The list and the summary fields of one view, in the view's window.
class FlightLogView {
 public:
  explicit FlightLogView(FlightLogKind kind) : kind_(kind) {}
  // Makes the list again (an earlier one goes), with its columns.
  void CreateList(plat::Hwnd window);
  // The summary fields and the rows of the log.
  void Fill(plat::Hwnd window, const NavLog& log);
  ListView* GetList() const { return list_.get(); }

  plat::LResult OnNotify(plat::WParam id, plat::NmHdr* header);
  plat::LResult OnDrawItem(plat::WParam id, plat::DrawItemStruct* item);
  plat::LResult OnMeasureItem(plat::WParam id, plat::MeasureItemStruct* item);

 private:
  void FillSummary(plat::Hwnd window, const NavLog& log, const FlightPlanTexts& texts);
  void WidenCapacity(plat::Hwnd window);

  FlightLogKind kind_;
  std::unique_ptr<ListView> list_;
  plat::Hwnd widened_ = nullptr;  // the window whose capacity field was widened
};

// The page's part: the summary and the planned columns of a log (gNavLog, computed for the
// planner's plan).
void FillFlightLogPage(FlightLogView& view, plat::Hwnd page, const NavLog& log);

// A view's window: the list's notifications, drawing and measuring go to the view.
template <class Base>
class FlightLogWindow : public Base {
 public:
  template <class... Args>
  explicit FlightLogWindow(FlightLogKind kind, Args&&... args)
      : Base(std::forward<Args>(args)...), view_(kind) {}

  const FlightLogView& GetView() const { return view_; }

  plat::LResult OnNotify(plat::WParam id, plat::NmHdr* header) override {
    return view_.OnNotify(id, header);
  }
  plat::LResult OnDrawItem(plat::WParam id, plat::DrawItemStruct* item) override {
    return view_.OnDrawItem(id, item);
  }
  plat::LResult OnMeasureItem(plat::WParam id, plat::MeasureItemStruct* item) override {
    return view_.OnMeasureItem(id, item);
  }

 protected:
  FlightLogView view_;
};

// The wizard's last page. Each time it is shown the wizard's prepare step brings the plan
// up to the request as it stands, then the log is computed and shown; the page itself
// changes nothing, so its OK and Cancel only close the sheet.
class FlightLog : public FlightLogWindow<FakePropertyPage> {
 public:
  explicit FlightLog(FlightPlan* plan, std::function<void(FlightPlan&)> prepare = {});

  // The entry point of a show: prepare, compute, fill.
  void Refresh();

  plat::LResult OnInitDialog(plat::Hwnd window) override;
  void OnUser99(plat::WParam wParam, int lParamLow) override;
  plat::LResult OnCommand(int notifyCode, int id, plat::Hwnd control) override;

 private:
  FlightPlan* plan_;
  std::function<void(FlightPlan&)> prepare_;
};

// The Flights menu's flight log over a plan (the world's). OK keeps the plan as the dialog
// leaves it; Cancel gives it back its active flag; the close-plan button ends the plan.
class FlightLogDialog : public FlightLogWindow<Dialog> {
 public:
  explicit FlightLogDialog(FlightPlan& plan);

  void Fill();

  plat::LResult OnInitDialog(plat::Hwnd window) override;
  plat::LResult OnCommand(int notifyCode, int id, plat::Hwnd control) override;

 private:
  void ClosePlan();

  FlightPlan& plan_;
  bool wasActive_ = false;
};

// Runs the flight log dialog over the world's plan; its end value.
int RunFlightLogDialog(plat::Hwnd parent);

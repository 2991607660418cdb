/*
 * Opens and saves flight plan files for the user, through a file dialog or by a given name, and
 * reports failures in a message box. Both paths first make sure the plan folder exists, then work
 * on the shared gFlightPlan. Opening goes on to the plan's weather and aircraft only after a
 * successful load; saving takes over the new name only after a successful write.
 */
#include "navigation/PlanFiles.h"

#include <cstdio>
#include <cstring>

#include "app/World.h"
#include "app/display/ScreenModes.h"
#include "app/services/AircraftServices.h"
#include "app/services/CockpitServices.h"
#include "app/services/SceneryServices.h"
#include "app/services/UiServices.h"
#include "navigation/PlanWeather.h"
#include "platform/dialog/FileDialog.h"
#include "platform/kernel/Files.h"
#include "platform/kernel/System.h"
#include "platform/window/Messages.h"
#include "resources/common/ids.h"
#include "ui/MessageBox.h"

namespace {

// Size of the path buffers, terminating null included.
constexpr size_t kPathSize = 260;

// The filter: the pack's description, " (*.Pln)", then the pattern.
std::string PlanFilter() {
  std::string filter = svc::PackText(IDS_PLAN_FILE_FILTER) + " (*.Pln)";
  // The dialog expects description and pattern each ended by a null, with one more null closing
  // the list. The nulls are pushed as characters because appending "\0" as a string would add
  // nothing; c_str() supplies the closing one.
  filter.push_back('\0');
  filter += "*.Pln";
  filter.push_back('\0');
  return filter;
}

void ReportNamed(uint32_t id, const char* path) {
  const std::string format = svc::PackText(id);
  char text[512];
  // The resource text serves as the format, so it may hold one %s for the path and no other
  // placeholder. Text beyond 511 characters is cut.
  std::snprintf(text, sizeof text, format.c_str(), path);
  plat::DebugPrintf("Flight plan: %s\n", text);
  ShowMessageBox(nullptr, text, plat::kMbOk | plat::kMbIconExclamation);
}

}  // namespace

std::string ProposedPlanFileName(const FlightPlan& plan) {
  const int n = plan.GetNodeCount();
  if (n < 1) return "Untitled.Pln";
  // A plan from ABC to XYZ proposes "ABCtoXYZ.Pln"; with a single node the same ident stands on
  // both sides.
  return std::string(plan.GetNode(0).ident) + "to" + plan.GetNode(n - 1).ident + ".Pln";
}

std::string EnsureFlightPlanFolder() {
  const std::string folder = FlightPlanFolder();
  // An existing folder is fine; a folder that cannot be made shows when the file is written.
  const std::string parent = folder.substr(0, folder.find('\\'));
  plat::CreateDirectory(parent.c_str());
  plat::CreateDirectory(folder.c_str());
  return folder;
}

// Returns 1 only when the file was written; a cancelled dialog and a failed write both return 0.
int SaveFlightPlanAs(plat::Hwnd owner) {
  FlightPlan& plan = gFlightPlan;
  const std::string folder = EnsureFlightPlanFolder();
  char file[kPathSize] = "";
  std::snprintf(file, sizeof file, "%s", ProposedPlanFileName(plan).c_str());
  char title[64] = "";
  const std::string filter = PlanFilter();
  const std::string caption = svc::PackText(IDS_PLAN_SAVE_TITLE);
  plat::OpenFileName ofn;
  ofn.hwndOwner = owner;
  // The structure holds bare pointers, so filter, caption and folder are named locals that outlive
  // the dialog call.
  ofn.lpstrFilter = filter.c_str();
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = file;
  ofn.nMaxFile = sizeof file;
  ofn.lpstrFileTitle = title;
  ofn.nMaxFileTitle = sizeof title - 1;
  ofn.lpstrInitialDir = folder.c_str();
  ofn.lpstrTitle = caption.c_str();
  ofn.lpstrDefExt = "Pln";
  ofn.Flags = plat::kOfnOverwritePrompt | plat::kOfnHideReadOnly | plat::kOfnNoChangeDir |
              plat::kOfnNoReadOnlyReturn;
  if (!MainWindow::GetSaveFileName(ofn)) return 0;
  if (!plan.SaveFile(file)) {
    ReportNamed(IDS_PLAN_NOT_SAVED, file);
    return 0;
  }
  // Only after the write succeeded, so a failed save leaves the plan with its former name.
  plan.SetName(file);
  return 1;
}

bool OpenFlightPlanFile(const char* name) {
  const std::string folder = EnsureFlightPlanFolder();
  char file[kPathSize] = "*.Pln";
  std::string path;
  if (name) {
    // A given name skips the dialog and goes straight to loading.
    path = PlanPathOfName(name);
  } else {
    char title[64] = "";
    const std::string filter = PlanFilter();
    const std::string caption = svc::PackText(IDS_PLAN_OPEN_TITLE);
    plat::OpenFileName ofn;
    ofn.lpstrFilter = filter.c_str();
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrFileTitle = title;
    ofn.nMaxFileTitle = sizeof title - 1;
    ofn.lpstrInitialDir = folder.c_str();
    ofn.lpstrTitle = caption.c_str();
    ofn.lpstrDefExt = "Pln";
    ofn.Flags = plat::kOfnFileMustExist | plat::kOfnHideReadOnly | plat::kOfnNoChangeDir;
    // Cancelling returns false without a message and leaves the current plan untouched.
    if (!MainWindow::GetOpenFileName(ofn)) return false;
    path = file;
  }
  const PlanLoadResult result = gFlightPlan.LoadFile(path.c_str());
  if (result != PlanLoadResult::kLoaded) {
    ReportPlanLoadFailure(result, path.c_str());
    return false;
  }
  std::string line = "Flight plan " + path + " opened\n";
  plat::OutputDebugString(line.c_str());
  // Only a plan that was installed brings its weather and its aircraft.
  ApplyFlightPlanWeather(gFlightPlan);
  SwitchToPlanAircraft(gFlightPlan);
  return true;
}

void SwitchToPlanAircraft(FlightPlan& plan) {
  const int type = plan.GetAircraft();
  // A type no aircraft has (a plan file carries any number) leaves the aircraft as it is.
  if (type < 0 || type > 5 || type == svc::Aircraft().GetType()) return;
  gWorld.SetShowMagCompass(1);
  svc::Cockpit().SetIndicator(svc::PanelGaugeId::DmeHead, 1);
  svc::Cockpit().SetButton2(svc::PanelGaugeId::DmeHead, 0);
  svc::Cockpit().SetButton3(svc::PanelGaugeId::DmeHead, 0);
  svc::Aircraft().LoadType(nullptr, type);
  // View mode and look direction go back to 0 once the new aircraft is loaded.
  svc::Scenery().SetMode(0, 0);
  svc::Scenery().SetLookDirection(0, 0);
}

void ReportPlanLoadFailure(PlanLoadResult result, const char* path) {
  // Whatever is neither kMissing nor kBadCount is reported as bad nodes, so a new result value
  // needs its own branch here. Call this only for a load that failed.
  ReportNamed(result == PlanLoadResult::kMissing    ? IDS_PLAN_NOT_FOUND
              : result == PlanLoadResult::kBadCount ? IDS_PLAN_BAD_COUNT
                                                    : IDS_PLAN_BAD_NODES,
              path);
}

#include "navigation/NavigationSubsystem.h"

#include <cstdio>
#include <string>

#include "app/services/UiServices.h"
#include "navigation/FlightPlan.h"
#include "navigation/MapProjection.h"
#include "navigation/NavAidDatabase.h"
#include "navigation/NavRadios.h"
#include "resources/common/ids.h"
#include "ui/MessageBox.h"

namespace {

// The two regions' projection centres and scenery limits (west, east, north, south); the
// out-of-range values leave a limit as it was.
struct RegionFrame {
  double centralMeridian;
  double west, east, north, south;
};
constexpr RegionFrame kFrames[2] = {{0, 361, 361, 91, 91}, {-90, 30, -40, 91, 91}};

}  // namespace

void NavigationSubsystem::SetRegion(int region) {
  if (region != 0 && region != 1) return;
  const RegionFrame& f = kFrames[region];
  SetCentralMeridian(f.centralMeridian);
  SetSceneryAreaBounds(f.west, f.east, f.north, f.south);
  gNavAidDatabase.SetRegion(region);
}

void NavigationSubsystem::LoadNavAidData() { gNavAidDatabase.LoadAll(); }
void NavigationSubsystem::FreeNavAidData() { gNavAidDatabase.FreeAll(); }
void NavigationSubsystem::RetuneNav1AndNav2() { gNavRadios.RetuneNav1AndNav2(); }
const NavOutputs& NavigationSubsystem::GetNavOutputs() { return gNavRadios.GetOutputs(); }
void NavigationSubsystem::SetMagneticCorrection(int16_t angle) {
  gNavRadios.GetOutputs().magneticCorrection = angle;
}

bool NavigationSubsystem::OpenFlightPlanFile(const char* name) {
  if (!name) return NavigationService::OpenFlightPlanFile(name);
  PlanLoadResult result = gFlightPlan.LoadFile(name);
  if (result == PlanLoadResult::kLoaded) return true;
  uint32_t id = result == PlanLoadResult::kMissing    ? IDS_PLAN_NOT_FOUND
                : result == PlanLoadResult::kBadCount ? IDS_PLAN_BAD_COUNT
                                                      : IDS_PLAN_BAD_NODES;
  std::string format = svc::PackText(id);
  char text[512];
  std::snprintf(text, sizeof text, format.c_str(), name);
  ShowMessageBox(nullptr, text, plat::kMbOk);
  return false;
}

bool NavigationSubsystem::IsFlightPlanActive() { return gFlightPlan.IsActive(); }
void NavigationSubsystem::SetFlightPlanActive(int on) { gFlightPlan.SetActive(on); }
bool NavigationSubsystem::IsFlightPlanSaved() { return gFlightPlan.IsSaved(); }

void NavigationSubsystem::WorldToLatLong(double* latitude, double* longitude, int32_t x,
                                         int32_t z) {
  ::WorldToLatLong(latitude, longitude, x, z);
}

void NavigationSubsystem::UpdateRadios() { gNavRadios.Update(); }

void NavigationSubsystem::RetuneStep() { gNavRadios.RetuneStep(); }

void NavigationSubsystem::LatLongToWorld(int32_t& x, int32_t& z, double latitude,
                                         double longitude) {
  ::LatLongToWorld(&x, &z, latitude, longitude);
}

void NavigationKeyActions::Run(const char* action) {
  if (!gNavRadios.RunKeyAction(action) && next_) next_->Run(action);
}

void InstallNavigationSubsystem() {
  static NavigationSubsystem subsystem;
  svc::ServiceSlot<svc::NavigationService>::Set(&subsystem);
  static NavigationKeyActions keys(&svc::KeyActions());
  svc::ServiceSlot<svc::KeyActionService>::Set(&keys);
}

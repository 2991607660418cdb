/*
 * Answers for navigation when there is nothing to navigate by: dialogs return 0, there is no
 * flight plan, and the GPS takes no mouse input. Several commands are just noted as calls, and the
 * coordinate conversions give zeros.
 */
#include "app/services/NavigationServices.h"

namespace svc {

int NavigationService::RunAirportsWizard(plat::Hwnd) {
  NoteCall("FacilityDirectory::RunAirportsWizard()");
  return 0;
}
int NavigationService::RunNavAidDialog(plat::Hwnd) {
  NoteCall("FacilityDirectory::RunNavAidDialog()");
  return 0;
}
int NavigationService::RunDialog(NavigationDialog dialog, plat::Hwnd) {
  // Any dialog other than NewFlightPlan is noted as FlightLogDialog.
  bool wizard = dialog == NavigationDialog::NewFlightPlan;
  NoteCall("%s::DoModal()", wizard ? "NewFlightPlan" : "FlightLogDialog");
  return 0;
}
bool NavigationService::OpenFlightPlanFile(const char* name) {
  NoteCall("OpenFlightPlanFile(%s)", name ? name : "null");
  return false;
}
int NavigationService::SaveFlightPlanAs(plat::Hwnd) {
  NoteCall("SaveFlightPlanAs()");
  return 0;
}
bool NavigationService::HasFlightPlan() { return false; }
bool NavigationService::IsFlightPlanActive() { return false; }
void NavigationService::SetFlightPlanActive(int on) { NoteCall("FlightPlan::SetActive(%d)", on); }
// True although there is no plan: nothing is waiting to be saved.
bool NavigationService::IsFlightPlanSaved() { return true; }
void NavigationService::RetuneNav1AndNav2() { NoteCall("NavRadios::RetuneNav1AndNav2()"); }
const NavOutputs& NavigationService::GetNavOutputs() {
  // Handed out by reference, so it must outlive the call; all callers share this one constant
  // object.
  static const NavOutputs none;
  return none;
}
void NavigationService::SetMagneticCorrection(int16_t) {}
void NavigationService::SetRegion(int region) { NoteCall("NavAidDatabase::SetRegion(%d)", region); }
void NavigationService::LoadNavAidData() { NoteCall("NavAidDatabase::LoadAll()"); }
MapPlacement NavigationService::GetMapPlacement() { return MapPlacement(); }
bool NavigationService::GpsOnMouseMove(int, int) { return false; }
bool NavigationService::GpsOnMouseDown(int, int) { return false; }
bool NavigationService::GpsOnMouseUp(int, int) { return false; }
bool NavigationService::GpsSetCursorForPosition(plat::Hwnd, int, uint32_t) { return false; }
void NavigationService::ToggleGpsView() { NoteCall("ToggleGpsView()"); }
void NavigationService::FreeNavAidData() { NoteCall("FreeNavAidData()"); }

void NavigationService::WorldToLatLong(double* latitude, double* longitude, int32_t x,
                                       int32_t z) {
  NoteCall("WorldToLatLong(%d, %d)", x, z);
  // Either pointer may be null when a caller wants one coordinate; a given one is always written,
  // so it is not left uninitialised.
  if (latitude) *latitude = 0.0;
  if (longitude) *longitude = 0.0;
}

void NavigationService::LatLongToWorld(int32_t& x, int32_t& z, double latitude, double longitude) {
  NoteCall("LatLongToWorld(%.6f, %.6f)", latitude, longitude);
  // Zeros whatever the input, so a position does not survive a trip there and back.
  x = 0;
  z = 0;
}

}  // namespace svc

/*
 * Holds the default answers of SceneryService, reached through Scenery() while no implementation
 * is installed in its ServiceSlot. The view, area and weather commands leave a note through
 * NoteCall, and the queries answer fixed values or the panning flag and terrain offset kept in the
 * object. The handbook toggle, the region and the survey state go on to Setup(), Navigation() and
 * GridSurvey().
 */
#include "app/services/SceneryServices.h"

#include "app/services/FlightInputServices.h"
#include "app/services/NavigationServices.h"
#include "app/services/SetupServices.h"

namespace svc {

bool SceneryService::HaveCameraViews() { return false; }
int SceneryService::GetViewMode() { return 0; }
bool SceneryService::IsInteriorForwardView() { return true; }
void SceneryService::SetMode(int mode, int direction) {
  NoteCall("CameraViews::SetMode(%d, %d)", mode, direction);
}
void SceneryService::SetLookDirection(int direction, int flag) {
  NoteCall("CameraViews::SetLookDirection(%d, %d)", direction, flag);
}
void SceneryService::SelectSlot(int slot) { NoteCall("CameraViews::SelectSlot(%d)", slot); }
void SceneryService::SelectTowerView() { NoteCall("CameraViews::SelectTowerView()"); }
void SceneryService::ToggleCockpitView() { NoteCall("CameraViews::ToggleCockpitView()"); }
void SceneryService::Apply() { NoteCall("CameraViews::Apply()"); }
int SceneryService::GetPanning() { return panning_; }
void SceneryService::SetPanning(int on) {
  // Stored as 0 or 1 whatever the caller passes: SetPanning(5) keeps 1, notes 1, and GetPanning
  // then answers 1.
  panning_ = on ? 1 : 0;
  NoteCall("CameraViews::SetPanning(%d)", panning_);
}
// Apply is virtual and runs last, so a derived class that keeps this toggle has its own Apply
// called once the handbook has switched.
void SceneryService::ToggleHandbookView() {
  NoteCall("ToggleHandbookView()");
  Setup().HandbookToggle();
  Apply();  // the aircraft's view again, with or without the book over it
}
void SceneryService::CheckAreaChange(int force) { NoteCall("Terrain::CheckAreaChange(%d)", force); }
// Without the scenery's own set-up the region still reaches navigation's part of it.
void SceneryService::SetSceneryRegion(int region) {
  NoteCall("SetSceneryRegion(%d)", region);
  Navigation().SetRegion(region);
}
int SceneryService::GetSurveyState() { return GridSurvey().State(); }
void SceneryService::UpdateWeatherSky() { NoteCall("World::UpdateWeatherSky()"); }

int SceneryService::RunDialog(WeatherDialog dialog, plat::Hwnd) {
  static const char* const names[] = {"WindsAloftDialog", "CloudsAndVisibilityDialog",
                                      "SurfaceConditionsDialog", "WxBriefingDialog"};
  // The enum value is the index, so names must keep WeatherDialog's order: SurfaceConditions is 2
  // and notes SurfaceConditionsDialog.
  int index = static_cast<int>(dialog);
  NoteCall("%s::DoModal()", names[index]);
  return 0;
}

int32_t SceneryService::GetTerrainOffset() { return terrainOffset_; }
void SceneryService::SetTerrainOffset(int32_t offset) { terrainOffset_ = offset; }
void SceneryService::LoadViews(const SettingsFile&) { NoteCall("CameraViews::Load(Views)"); }
void SceneryService::SaveViews(const SettingsFile&) { NoteCall("CameraViews::Save(Views)"); }

}  // namespace svc

// What the shell uses of the scenery, sky and weather subsystem: the camera views, the
// terrain's area check, the region, the grid survey tool's state, the handbook and GPS
// toggles and the weather dialogs. The scenery subsystem derives from SceneryService and
// installs it.
#pragma once

#include <cstdint>

#include "app/services/ServiceLog.h"
#include "platform/base/WinTypes.h"

class SettingsFile;

namespace svc {

enum class WeatherDialog { WindsAloft, CloudsAndVisibility, SurfaceConditions, WxBriefing };

class SceneryService {
 public:
  virtual ~SceneryService() = default;
  // ---- Camera views (a world member; the default world has none) ----
  virtual bool HaveCameraViews();
  virtual int GetViewMode();  // 4 and 5 are the outside views
  virtual int GetLookDirection() { return 0; }  // 0 ahead, 1 to 8 round from ahead left
  virtual bool IsInteriorForwardView();
  virtual void SetMode(int mode, int direction);
  virtual void SetLookDirection(int direction, int flag);
  virtual void SelectSlot(int slot);
  virtual void SelectTowerView();
  virtual void ToggleCockpitView();
  virtual void Apply();
  virtual int GetPanning();
  virtual void SetPanning(int on);

  virtual void ToggleHandbookView();
  virtual void CheckAreaChange(int force);
  virtual void SetSceneryRegion(int region);
  // The grid survey tool's search state: 0 while idle.
  virtual int GetSurveyState();
  // The cloud set takes the weather's layers and the sky the cloud state.
  virtual void UpdateWeatherSky();
  // The weather dialogs, run modally; CloudsAndVisibility answers 1 when the clouds changed.
  virtual int RunDialog(WeatherDialog dialog, plat::Hwnd parent);
  // The elevation of the flight model's ground plane in 1/256 metre (altitude above sea
  // level is FMPosY plus it), kept by the terrain; the placement on a runway sets it.
  virtual int32_t GetTerrainOffset();
  virtual void SetTerrainOffset(int32_t offset);
  // The camera views' section [Views] of the preferences.
  virtual void LoadViews(const SettingsFile& file);
  virtual void SaveViews(const SettingsFile& file);

 private:
  int panning_ = 0;
  int32_t terrainOffset_ = 0;
};

inline SceneryService& Scenery() { return ServiceSlot<SceneryService>::Get(); }

}  // namespace svc

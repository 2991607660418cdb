// What the shell uses of navigation: the facility directory's dialogs, flight plans
// (the world's plan, its files and its wizard), the radios' re-tuning, the chart view's
// placement result, the GPS window's mouse handling and the nav-aid arrays. The
// navigation subsystem derives from NavigationService and installs it.
#pragma once

#include <cstdint>

#include "app/services/ServiceLog.h"
#include "platform/base/WinTypes.h"

namespace svc {

enum class NavigationDialog { NewFlightPlan, FlightLog };

// The chart view's placement: kind 0 nothing, 1 a point with a heading, 2 or more a point
// with altitude and heading.
struct MapPlacement {
  int16_t kind = 0;
  int32_t x = 0;
  int32_t z = 0;
  int32_t altitude = 0;
  uint16_t heading = 0;
};

class NavigationService {
 public:
  virtual ~NavigationService() = default;
  virtual int RunAirportsWizard(plat::Hwnd window);  // non-zero when a place was chosen
  virtual int RunNavAidDialog(plat::Hwnd window);
  virtual int RunDialog(NavigationDialog dialog, plat::Hwnd parent);
  virtual bool OpenFlightPlanFile(const char* name);  // true when a plan was loaded
  virtual int SaveFlightPlanAs(plat::Hwnd parent);    // 0 when cancelled or failed

  // The world's flight plan.
  virtual bool HasFlightPlan();
  virtual bool IsFlightPlanActive();
  virtual void SetFlightPlanActive(int on);
  virtual bool IsFlightPlanSaved();

  virtual void RetuneNav1AndNav2();
  virtual MapPlacement GetMapPlacement();

  virtual bool GpsOnMouseMove(int x, int y);
  virtual bool GpsOnMouseDown(int x, int y);
  virtual bool GpsOnMouseUp(int x, int y);
  virtual bool GpsSetCursorForPosition(plat::Hwnd window, int hitCode, uint32_t message);

  // Latitude and longitude in degrees to the flight model's x and z, by the scenery
  // region's map projection.
  virtual void LatLongToWorld(int32_t& x, int32_t& z, double latitude, double longitude);

  // Frees the VOR, NDB, ILS, airport, waypoint and airway arrays, in this order.
  virtual void FreeNavAidData();
  // The VOR, NDB, ILS, airport, waypoint and airway files, in this order.
  virtual void LoadNavAidFiles();

  // The map projection: degrees of latitude (north positive) and longitude (west positive)
  // of a world position; either output may be null. The default places everything at 0, 0.
  virtual void WorldToLatLong(double* latitude, double* longitude, int32_t x, int32_t z);
};

inline NavigationService& Navigation() { return ServiceSlot<NavigationService>::Get(); }

}  // namespace svc

// What the shell uses of navigation: the facility directory's dialogs, flight plans
// (the world's plan, its files and its wizard), the radios' re-tuning and outputs, the chart view's
// placement result, the GPS window's mouse handling and the nav-aid arrays. The
// navigation subsystem derives from NavigationService and installs it.
#pragma once

#include <cstdint>

#include "app/services/ServiceLog.h"
#include "platform/base/WinTypes.h"

// What the autopilot and the panel read of the radios: the navigation subsystem fills it
// every third tick, the autopilot flies NAV1 from it (ToFromAndDeviation, DistanceWord and
// GlideslopeOrNone are the words it reads; a nav1Bits 0x02 station is one whose deviation
// it may hold near the station). Nav1ReceiverState names the same record.
struct NavOutputs {
  uint8_t nav1Bits = 0;    // 0x01 DME, 0x02 VOR-type, 0x08 localizer kind, 0x10 glideslope
  uint8_t nav1ToFrom = 0;  // 0 no signal, 1 TO, 2 FROM, 3 localizer
  int8_t nav1Deviation = 0;
  int32_t nav1Distance = 0;  // world units
  int16_t localizerCourse = 0;
  int8_t glideslopeDeviation = 0;
  uint8_t nav2Bits = 0;
  uint8_t nav2ToFrom = 0;
  int16_t magneticCorrection = 0;  // variation plus grid correction, refreshed every frame
  uint16_t obs1Angle = 0;          // the NAV1 course as a 16-bit angle

  // 0 while there is no station.
  uint16_t ToFromAndDeviation() const {
    return static_cast<uint16_t>(nav1ToFrom | static_cast<uint8_t>(nav1Deviation) << 8);
  }
  uint16_t DistanceWord() const {
    return static_cast<uint16_t>(static_cast<uint32_t>(nav1Distance) >> 16);
  }
  int8_t GlideslopeOrNone() const { return (nav1Bits & 0x10) ? glideslopeDeviation : int8_t(-128); }
};

using Nav1ReceiverState = NavOutputs;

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
  // The radios' tick duties: the receivers every 3rd tick, one re-tuning step every 18th.
  virtual void UpdateRadios() {}
  virtual void RetuneStep() {}
  // The radios' outputs; without the radios, a record of no station.
  virtual const NavOutputs& GetNavOutputs();
  // The world, every frame: magnetic variation plus grid correction at the aircraft.
  virtual void SetMagneticCorrection(int16_t angle);
  // The region's part that is navigation's: the projection's centre and limits and the
  // nav-aid file names. The scenery region set-up calls it once, before the first flight.
  virtual void SetRegion(int region);
  // The six nav-aid files, after the start-up flight is loaded.
  virtual void LoadNavAidData();
  virtual MapPlacement GetMapPlacement();

  // The GPS window: the main window's mouse and cursor handlers, the menu and key toggle.
  virtual bool GpsOnMouseMove(int x, int y);
  virtual bool GpsOnMouseDown(int x, int y);
  virtual bool GpsOnMouseUp(int x, int y);
  virtual bool GpsSetCursorForPosition(plat::Hwnd window, int hitCode, uint32_t message);
  virtual void ToggleGpsView();
  // The GPS's colours matched again (the program came back to the front) and its clock
  // text taken now (the world pauses).
  virtual void GpsReloadColours() {}
  // Whether the GPS window is open (the menu's check mark reads it with the world's flag).
  virtual bool GpsIsOpen() { return false; }
  // The GPS/NAV selector's GPS button: the GPS's navigation mode, as its NAV key.
  virtual void GpsSelectNavigationMode() {}
  virtual void GpsFormatClock() {}
  // Whether a point of the main window lies on the open GPS window (the panel leaves it).
  virtual bool GpsHitTest(int x, int y) {
    (void)x;
    (void)y;
    return false;
  }

  // Latitude and longitude in degrees (longitude positive west) to the flight model's x and
  // z, by the scenery region's map projection.
  virtual void LatLongToWorld(int32_t& x, int32_t& z, double latitude, double longitude);

  // Frees the VOR, NDB, ILS, airport, waypoint and airway arrays, in this order.
  virtual void FreeNavAidData();

  // The map projection: degrees of latitude (north positive) and longitude (west positive)
  // of a world position; either output may be null. The default places everything at 0, 0.
  virtual void WorldToLatLong(double* latitude, double* longitude, int32_t x, int32_t z);
  // Moves a position that left the scenery area inside it; true when it moved. Without the
  // map projection nothing moves.
  virtual bool WrapToSceneryArea(int32_t* x, int32_t* z) {
    (void)x;
    (void)z;
    return false;
  }
};

inline NavigationService& Navigation() { return ServiceSlot<NavigationService>::Get(); }

}  // namespace svc

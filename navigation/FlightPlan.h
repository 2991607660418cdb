// The route the pilot flies: up to 64 nodes with cruise settings, the route's weather, the
// leg being flown and when each node was reached. The world owns one plan; the planning
// wizard edits a second and copies it over. Plans live in ".Pln" settings files, and a
// saved flight keeps how far along its plan the aircraft was.
#pragma once

#include <cstdint>
#include <string>

#include "platform/base/WinTypes.h"

class SettingsFile;
class FlightPlan;

struct FlightPlanNode {
  char ident[8] = "";
  int32_t type = 0;       // kind::Airport, Vor, Ndb, Intersection; others get no database data
  int32_t frequency = 0;  // VOR key MHz x 100, NDB key kHz, else 0
  int32_t x = 0;
  int32_t z = 0;
  int32_t elevation = 0;     // feet
  int16_t arrivalTime = -1;  // minutes of the day, -1 until reached
  uint32_t arrivalFuel = 0;  // fmFuel1 + fmFuel2 on arrival
};

namespace plannode {
constexpr int32_t kAirport = 1;
constexpr int32_t kVor = 2;
constexpr int32_t kNdb = 3;
constexpr int32_t kIntersection = 6;
}  // namespace plannode

// One weather section of a plan, in its file order.
struct PlanWeather {
  int32_t pressure = 0, temperature = 0;
  int32_t cloud1Top = 0, cloud1Base = 0, cloud1Cover = 0;
  int32_t cloud2Top = 0, cloud2Base = 0, cloud2Cover = 0;
  int32_t wind[4][4] = {};  // surface, bands 1-3: top, base, direction, speed
};
static_assert(sizeof(PlanWeather) == 24 * 4);

#pragma pack(push, 1)
struct PlanEnviron {
  uint8_t hour = 0, minute = 0, day = 0, month = 0;
  PlanWeather departure, enRoute, destination;
  int32_t enRouteStartX = 0, enRouteStartZ = 0;
  int32_t destinationStartX = 0, destinationStartZ = 0;
  int32_t course = 0;
};
#pragma pack(pop)
static_assert(sizeof(PlanEnviron) == 312);

// The route finder's departure and destination, filled when an airport is inserted first
// or later; positions in units of 65536 world units, truncated toward zero.
struct RouteEndPoint {
  char ident[6] = "";
  int16_t x = 0;
  int16_t z = 0;
  uint16_t flags = 0;
};
extern RouteEndPoint gRouteDeparture;
extern RouteEndPoint gRouteDestination;

// What a new leg tells air traffic control and the plan weather. The weather defaults apply
// the plan's sections; the air traffic call is noted until that subsystem installs its own.
class FlightPlanHooks {
 public:
  virtual ~FlightPlanHooks() = default;
  virtual void NextWaypoint();
  virtual void ApplyLegWeather(FlightPlan& plan);
  virtual void ApplyFlightPlanWeather(FlightPlan& plan);
};

// The area in which an inserted NDB is looked for first: degrees north, south, west
// (positive west) and east. The chart view sets it while it has limits.
struct NdbSearchLimits {
  bool valid = false;
  double north = 0, south = 0, west = 0, east = 0;
};
extern NdbSearchLimits gNdbSearchLimits;

// Index of the NDB an inserted node with this ident takes: the first one inside the
// limits, else the one nearest to the neighbouring node (the first when there is none);
// -1 when no NDB has the ident.
int FindPlanNdb(const char* ident, const FlightPlanNode* neighbour);

// The two-argument arc tangent of b over a, radians.
double AngleOfVector(double a, double b);

// Why a ".Pln" file was not taken: missing, a node count outside 2 to 64, or a node
// without its ident (a cut-off file).
enum class PlanLoadResult { kLoaded, kMissing, kBadCount, kBadNodes };

class FlightPlan {
 public:
  static constexpr int kMaxNodes = 64;
  static constexpr int kNameSize = 260;

  FlightPlan();

  FlightPlanNode& GetNode(int index) { return nodes_[index]; }
  const FlightPlanNode& GetNode(int index) const { return nodes_[index]; }
  int16_t GetNodeCount() const { return static_cast<int16_t>(count_); }
  int32_t GetCurrentNode() const { return current_; }
  void SetCurrentNode(int32_t index) { current_ = index; }
  // Null when the current index lies outside the node array (a saved flight without one).
  FlightPlanNode* GetCurrentNodeRecord();
  bool IsIfr() const { return ifr_ != 0; }
  void SetIFR(int16_t on) { ifr_ = on; }
  int16_t GetAircraft() const { return aircraft_; }
  int16_t GetAircraftType() const { return aircraft_; }
  void SetAircraftType(int16_t type) { aircraft_ = type; }
  int32_t GetCruiseAltitude() const { return altitude_; }
  void SetCruiseAltitude(int32_t feet) { altitude_ = feet; }
  int16_t GetPower() const { return power_; }
  void SetPower(int16_t power) { power_ = power; }
  int32_t GetDepartureRadius() const { return departureRadius_; }
  void SetDepartureRadius(int32_t nm) { departureRadius_ = nm; }
  int32_t GetDestinationRadius() const { return destinationRadius_; }
  void SetDestinationRadius(int32_t nm) { destinationRadius_ = nm; }
  int16_t GetDepartureTime() const { return departureTime_; }
  void SetDepartureTime(int16_t minutes) { departureTime_ = minutes; }
  PlanEnviron& GetEnviron() { return environ_; }
  void SetEnviron(const PlanEnviron& environ) { environ_ = environ; }
  bool IsActive() const { return active_ != 0; }
  void SetActive(int32_t on) { active_ = on; }
  const char* GetName() const { return name_; }
  void SetName(const char* name);
  void SetSaved() { saved_ = 1; }
  void ClearSaved() { saved_ = 0; }
  bool IsSaved() const { return saved_ != 0; }
  FlightPlan* SetChanged(uint32_t value) {
    changed_ = value;
    return this;
  }
  uint32_t IsChanged() const { return changed_; }

  // Editing.
  void Clear();
  int InsertNode(int32_t type, const char* ident, int index);  // 1 inserted, 0 refused
  int DeleteNode(int index);                                   // the new current node, -1 refused
  int FindNode(const FlightPlanNode& node);
  void RemoveRepeatedNodes();
  int32_t GetHighestElevation() const;
  int GetNodeProgress(int index, int16_t* time, uint32_t* fuel) const;
  // Keep a wizard page's route combo box in step with the nodes: the current node's ident
  // goes in at the current index and is selected; a removed row leaves the one before it
  // selected.
  void AddNodeToCombo(plat::Hwnd dialog);
  void RemoveNodeFromCombo(plat::Hwnd dialog, int index);

  // Progress.
  void StampDepartureTime();
  void StampArrival(int index);
  void TrackProgress();

  // ".Pln" sections.
  int ReadSettings(const SettingsFile& file);
  int ReadPoints(const SettingsFile& file);
  int ReadEnviron(const SettingsFile& file);
  int WriteSettings(const SettingsFile& file) const;
  int WritePoints(const SettingsFile& file) const;
  int WriteEnviron(const SettingsFile& file) const;
  // The three sections into this plan, all or nothing: on failure the plan is as it was.
  // Success leaves the plan saved, active, at its first node and named after the file.
  PlanLoadResult LoadFile(const char* path);
  bool SaveFile(const char* path);

  // [flightPlan] of a saved flight.
  int WriteProgress(const SettingsFile& file) const;
  int ReadProgress(const SettingsFile& file);
  void ApplyWeather();

 private:
  void FillFromDatabase(int index);
  void Advance(bool informAtc);

  char name_[kNameSize] = "";
  int32_t active_ = 0;
  FlightPlanNode nodes_[kMaxNodes];
  int32_t count_ = 0;
  int32_t current_ = 0;
  int16_t ifr_ = 0;
  int16_t aircraft_ = 0;
  int32_t altitude_ = 0;
  int16_t power_ = 0;
  int16_t departureTime_ = -1;
  int32_t departureRadius_ = 0;
  int32_t destinationRadius_ = 0;
  PlanEnviron environ_;
  int32_t saved_ = 0;
  uint32_t changed_ = 0;
};

int ReadFlightPlanActiveFlag(const SettingsFile& file);
// The ".Pln" path a saved flight's "planname" names; false when it is missing or "BAD".
bool ReadFlightPlanName(const SettingsFile& file, char* out, int size);

// The region's plan folder, "FlightPlans\USA" or "FlightPlans\Europe"; like every relative
// name it is looked for in the user folder first, then beside the program.
std::string FlightPlanFolder();
// A saved flight names a plan inside the plan folder by its file name alone, so that the
// flight still finds it when the program or the user folder moves; other paths stay whole.
std::string PlanNameInFolder(const char* path);
// A bare file name is a plan in the plan folder; a path is used as it stands.
std::string PlanPathOfName(const char* name);

// The world's plan.
extern FlightPlan gFlightPlan;

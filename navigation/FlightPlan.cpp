/*
 * Holds a route as a fixed array of nodes and covers its editing, its progress in flight and its
 * storage. InsertNode places a node and fills its position from the navigation database;
 * TrackProgress later compares the aircraft with the current leg, moves current_ on and stamps
 * time and fuel. A plan file carries settings, points and weather, while progress goes separately
 * into a saved flight, so ReadProgress needs the plan loaded beforehand. The index current_ serves
 * both as the editing position and as the node last reached, which is why most edits move it.
 */
#include "navigation/FlightPlan.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <numbers>

#include "aircraft/flightmodel/FlightModelState.h"
#include "app/SettingsFile.h"
#include "app/services/ShellServices.h"
#include "navigation/MapProjection.h"
#include "navigation/NavAidDatabase.h"
#include "navigation/NavEnvironment.h"
#include "navigation/PlanWeather.h"
#include "platform/controls/ListBox.h"
#include "platform/kernel/Paths.h"
#include "platform/kernel/Files.h"
#include "platform/kernel/System.h"
#include "platform/window/Window.h"
#include "resources/common/ids.h"

FlightPlan gFlightPlan;
RouteEndPoint gRouteDeparture;
RouteEndPoint gRouteDestination;
NdbSearchLimits gNdbSearchLimits;

void FlightPlanHooks::NextWaypoint() { svc::NoteCall("AtcController::NextWaypoint()"); }
// The leading :: is needed: without it the name would find this method again and the call would
// never end.
void FlightPlanHooks::ApplyLegWeather(FlightPlan& plan) { ::ApplyLegWeather(plan); }
void FlightPlanHooks::ApplyFlightPlanWeather(FlightPlan& plan) { ::ApplyFlightPlanWeather(plan); }

namespace {

FlightPlanHooks& Hooks() { return svc::ServiceSlot<FlightPlanHooks>::Get(); }

// The format must hold exactly one %s, which takes the detail; a line longer than the buffer is
// cut.
void DebugLine(const char* format, const char* detail) {
  char line[320];
  std::snprintf(line, sizeof line, format, detail);
  plat::OutputDebugString(line);
}

// Strings of different length differ where the shorter one ends, so reaching a zero in both means
// equal. The casts keep characters above 127 from reaching tolower as negative values, which it
// does not accept.
bool EqualNoCase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    int ca = std::tolower(static_cast<unsigned char>(*a));
    int cb = std::tolower(static_cast<unsigned char>(*b));
    if (ca != cb) return false;
    if (ca == 0) return true;
  }
}

// The record's fixed-size field is copied to a local string first, because EqualNoCase reads on
// until a terminator.
bool SameIdentNoCase(const char* a, const char* field, size_t fieldSize) {
  char ident[8];
  CopyIdent(ident, sizeof ident, field, fieldSize);
  return EqualNoCase(a, ident);
}

// Gives 0 to 1439, for example 875 at 14:35, from local or zulu time by the clock's zone mode. The
// figure starts again at midnight, so a later arrival can have a smaller number than an earlier
// one.
int16_t MinutesOfDay() {
  SimClock& clock = gWorld.GetClock();
  CalendarTime t;
  if (clock.GetZoneMode() != 0) {
    clock.GetLocalTime(t);
  } else {
    clock.GetZuluTime(t);
  }
  return static_cast<int16_t>(t.hour * 60 + t.min);
}

uint32_t FuelOnBoard() {
  return static_cast<uint32_t>(gFlightModelState.FMFuel1 + gFlightModelState.FMFuel2);
}

// One added turn is enough because atan2 gives no less than -pi: -pi/2 becomes 3pi/2.
double InZeroToTwoPi(double a) { return a < 0 ? a + 2 * std::numbers::pi : a; }

// The position in this table is the position of the 32-bit field in PlanWeather, so the two orders
// must stay the same. A full key is prefix plus name: "enDp" and "C1Top" make "enDpC1Top".
const char* const kWeatherKeys[24] = {"P",      "T",       "C1Top", "C1Base", "C1Cover", "C2Top",
                                      "C2Base", "C2Cover", "WsTop", "WsBase", "WsDir",   "WsVel",
                                      "W1Top",  "W1Base",  "W1Dir", "W1Vel",  "W2Top",   "W2Base",
                                      "W2Dir",  "W2Vel",   "W3Top", "W3Base", "W3Dir",   "W3Vel"};
const char* const kWeatherPrefixes[3] = {"enDp", "enEr", "enDs"};

// The sections sit in a packed block, so their fields are copied, never pointed at.
int32_t GetWeatherField(const PlanWeather& w, int i) {
  int32_t v = 0;
  std::memcpy(&v, reinterpret_cast<const char*>(&w) + i * sizeof v, sizeof v);
  return v;
}

void SetWeatherField(PlanWeather& w, int i, int32_t v) {
  std::memcpy(reinterpret_cast<char*>(&w) + i * sizeof v, &v, sizeof v);
}

// Section numbers follow kWeatherPrefixes: 0 is departure, 1 en route, and any other number gives
// the destination.
PlanWeather* Section(PlanEnviron& e, int s) {
  return s == 0 ? &e.departure : s == 1 ? &e.enRoute : &e.destination;
}

constexpr const char* kSettings = "Settings";
constexpr const char* kPoints = "Points";
constexpr const char* kEnviron = "Environ";
constexpr const char* kProgress = "flightPlan";

}  // namespace

// The first argument is the axis the angle is measured from: (1, 0) gives 0 and (0, 1) gives pi/2.
// atan2 takes them the other way round, hence the swap.
double AngleOfVector(double a, double b) { return std::atan2(b, a); }

// Several beacons can share an ident, so matches are ranked: the first one inside valid search
// limits wins at once, then the one nearest the neighbour, then the first in database order. The
// result is an index into the NDB table, or -1 when no ident matches.
int FindPlanNdb(const char* ident, const FlightPlanNode* neighbour) {
  const NdbRecord* ndbs = gNavAidDatabase.GetNdbs();
  int first = -1;
  int nearest = -1;
  double best = 0;
  for (int i = 0; i < gNavAidDatabase.GetNdbCount(); ++i) {
    if (!SameIdentNoCase(ident, ndbs[i].ident, sizeof ndbs[i].ident)) continue;
    if (first < 0) first = i;
    if (gNdbSearchLimits.valid) {
      double lat = 0, lon = 0;
      WorldToLatLong(&lat, &lon, ndbs[i].x, ndbs[i].z);
      const NdbSearchLimits& l = gNdbSearchLimits;
      if (lat < l.north && lat > l.south && lon < l.west && lon > l.east) return i;
    }
    if (neighbour) {
      // Taken in double, because the difference of two large coordinates, and above all its
      // square, would overflow 32 bits. The squared distance ranks the same as the distance, so no
      // root is needed.
      double dx = double(ndbs[i].x) - neighbour->x, dz = double(ndbs[i].z) - neighbour->z;
      double d = dx * dx + dz * dz;
      if (nearest < 0 || d < best) {
        nearest = i;
        best = d;
      }
    }
  }
  return nearest >= 0 ? nearest : first;
}

FlightPlan::FlightPlan() = default;

// The limit is the array size, not count_, so an empty plan still gives record 0.
FlightPlanNode* FlightPlan::GetCurrentNodeRecord() {
  return current_ >= 0 && current_ < kMaxNodes ? &nodes_[current_] : nullptr;
}

void FlightPlan::SetName(const char* name) {
  std::snprintf(name_, sizeof name_, "%s", name ? name : "");
}

// The node records stay in the array; with count_ at 0 they no longer belong to the route. A
// departure time of -1 means not set.
void FlightPlan::Clear() {
  count_ = 0;
  current_ = 0;
  departureTime_ = -1;
}

int FlightPlan::InsertNode(int32_t type, const char* ident, int index) {
  if (count_ >= kMaxNodes) return 0;
  // An index outside the route is pulled to its nearest end, so a large one appends.
  int i = index < 0 ? 0 : index > count_ ? count_ : index;
  // The check for repeats starts at two nodes, so a route may begin and end at the same airport.
  if (count_ >= 2) {
    // Only neighbours that exist: at the ends one side is outside the route.
    if (i > 0 && nodes_[i - 1].type == type && EqualNoCase(nodes_[i - 1].ident, ident)) {
      return 0;
    }
    if (i < count_ && nodes_[i].type == type && EqualNoCase(nodes_[i].ident, ident)) {
      return 0;
    }
  }
  // Opens a gap by moving the tail up one place: with 4 nodes and index 1, three nodes move to 2,
  // 3 and 4. The test against kMaxNodes above guarantees the room, and memmove is needed because
  // the ranges overlap.
  std::memmove(&nodes_[i + 1], &nodes_[i], sizeof(FlightPlanNode) * (count_ - i));
  // A node the database does not know starts at zero, not at the moved occupant's place.
  nodes_[i] = FlightPlanNode();
  std::snprintf(nodes_[i].ident, sizeof nodes_[i].ident, "%s", ident ? ident : "");
  nodes_[i].type = type;
  // Raised before the database lookup, which uses count_ to see whether a following node exists. A
  // beacon inserted at 0 before a single node needs the new count of 2 to find that neighbour.
  ++count_;
  current_ = i;
  FillFromDatabase(i);
  return 1;
}

// An ident that is not found leaves the position as InsertNode reset it, at zero. Apart from NDBs,
// the first record with the ident is taken.
void FlightPlan::FillFromDatabase(int i) {
  FlightPlanNode& n = nodes_[i];
  switch (n.type) {
    case plannode::kAirport: {
      const AirportRecord* a = gNavAidDatabase.GetAirports();
      for (int k = 0; k < gNavAidDatabase.GetAirportCount(); ++k) {
        if (!SameIdentNoCase(n.ident, a[k].ident, sizeof a[k].ident)) continue;
        n.x = a[k].x;
        n.z = a[k].z;
        n.elevation = a[k].elevation;
        n.frequency = 0;
        // An airport also sets a global route end: index 0 writes the departure, a higher index
        // the destination.
        RouteEndPoint& end = i == 0 ? gRouteDeparture : gRouteDestination;
        CopyIdent(end.ident, sizeof end.ident, a[k].ident, sizeof a[k].ident);
        // Dividing a 32-bit coordinate by 65536 brings it into 16-bit range and drops the fraction
        // toward zero: 196608 gives 3 and -98304 gives -1.
        end.x = static_cast<int16_t>(a[k].x / 65536);
        end.z = static_cast<int16_t>(a[k].z / 65536);
        return;
      }
      return;
    }
    case plannode::kVor: {
      const VorRecord* v = gNavAidDatabase.GetVors();
      for (int k = 0; k < gNavAidDatabase.GetVorCount(); ++k) {
        if (!SameIdentNoCase(n.ident, v[k].ident, sizeof v[k].ident)) continue;
        n.x = v[k].x;
        n.z = v[k].z;
        n.elevation = v[k].elevation;
        n.frequency = v[k].key;
        return;
      }
      return;
    }
    case plannode::kNdb: {
      // The preceding node decides between beacons of the same ident; only at the start of the
      // route does the following one stand in, and a lone node has neither.
      const FlightPlanNode* neighbour = i > 0            ? &nodes_[i - 1]
                                        : i + 1 < count_ ? &nodes_[i + 1]
                                                         : nullptr;
      int k = FindPlanNdb(n.ident, neighbour);
      if (k < 0) return;
      const NdbRecord& r = gNavAidDatabase.GetNdbs()[k];
      n.x = r.x;
      n.z = r.z;
      n.elevation = r.elevation;
      n.frequency = r.key;
      return;
    }
    case plannode::kIntersection: {
      const WaypointRecord* w = gNavAidDatabase.GetWaypoints();
      for (int k = 0; k < gNavAidDatabase.GetWaypointCount(); ++k) {
        if (!SameIdentNoCase(n.ident, w[k].ident, sizeof w[k].ident)) continue;
        n.x = w[k].x;
        n.z = w[k].z;
        n.elevation = 0;
        n.frequency = 0;
        return;
      }
      return;
    }
    default:
      return;
  }
}

// The departure and the destination cannot be deleted, so a route of two or fewer gives -1.
// Otherwise the node before the gap becomes current and its index is returned, the same one
// RemoveNodeFromCombo selects.
int FlightPlan::DeleteNode(int index) {
  if (index <= 0 || index >= count_ - 1) return -1;
  std::memmove(&nodes_[index], &nodes_[index + 1], sizeof(FlightPlanNode) * (count_ - index - 1));
  --count_;
  current_ = index - 1;
  return current_;
}

// Compares idents with case, unlike InsertNode, and makes the first match current. When none
// matches, current_ stays as it was.
int FlightPlan::FindNode(const FlightPlanNode& node) {
  for (int i = 0; i < count_; ++i) {
    if (nodes_[i].type == node.type && std::strcmp(nodes_[i].ident, node.ident) == 0) {
      current_ = i;
      return 1;
    }
  }
  return 0;
}

void FlightPlan::RemoveRepeatedNodes() {
  // Two equal nodes are a flight back to where it began, not a repeat.
  if (count_ == 2) return;
  // The live count: each removal shortens the route, and a run of three needs the second
  // look at the same index.
  int k = 1;
  while (k < count_) {
    if (nodes_[k].type == nodes_[k - 1].type &&
        std::strcmp(nodes_[k].ident, nodes_[k - 1].ident) == 0) {
      // At the end of the route the earlier twin goes, so the destination's own record survives:
      // in A B C C the match is at 3 and node 2 is removed.
      int remove = k == count_ - 1 ? k - 1 : k;
      std::memmove(&nodes_[remove], &nodes_[remove + 1],
                   sizeof(FlightPlanNode) * (count_ - remove - 1));
      --count_;
      if (current_ >= count_) current_ = count_ - 1;
      continue;
    }
    ++k;
  }
}

// The search starts at 0, so a route lying wholly below zero elevation gives 0.
int32_t FlightPlan::GetHighestElevation() const {
  int32_t high = 0;
  for (int i = 0; i < count_; ++i) high = nodes_[i].elevation > high ? nodes_[i].elevation : high;
  return high;
}

// A negative arrival time marks a node not yet reached; the result is then 0 and the outputs stay
// untouched. Either output pointer may be null.
int FlightPlan::GetNodeProgress(int index, int16_t* time, uint32_t* fuel) const {
  if (index < 0 || index >= count_ || nodes_[index].arrivalTime < 0) return 0;
  if (time) *time = nodes_[index].arrivalTime;
  if (fuel) *fuel = nodes_[index].arrivalFuel;
  return 1;
}

// Adds the current node, so it belongs right after a successful InsertNode, which makes the new
// node current. List positions in the combo box mirror node indexes, and the edits of both must go
// in pairs.
void FlightPlan::AddNodeToCombo(plat::Hwnd dialog) {
  if (current_ < 0 || current_ >= count_) return;
  plat::SendDlgItemMessage(dialog, IDC_PLAN_ROUTE, plat::kCbInsertString,
                           static_cast<plat::WParam>(current_),
                           reinterpret_cast<plat::LParam>(nodes_[current_].ident));
  plat::SendDlgItemMessage(dialog, IDC_PLAN_ROUTE, plat::kCbSetCurSel,
                           static_cast<plat::WParam>(current_), 0);
}

void FlightPlan::RemoveNodeFromCombo(plat::Hwnd dialog, int index) {
  plat::SendDlgItemMessage(dialog, IDC_PLAN_ROUTE, plat::kCbDeleteString,
                           static_cast<plat::WParam>(index), 0);
  plat::SendDlgItemMessage(dialog, IDC_PLAN_ROUTE, plat::kCbSetCurSel,
                           static_cast<plat::WParam>(index - 1), 0);
}

// Node 0 gets the time too, because WriteProgress saves it from there and ReadProgress restores
// the departure time from it.
void FlightPlan::StampDepartureTime() {
  departureTime_ = MinutesOfDay();
  nodes_[0].arrivalTime = departureTime_;
}

void FlightPlan::StampArrival(int index) {
  if (index < 0 || index >= kMaxNodes) return;
  nodes_[index].arrivalTime = MinutesOfDay();
  nodes_[index].arrivalFuel = FuelOnBoard();
}

// The caller must make sure that a next node exists, as TrackProgress does. The index and the
// stamp are set before the hooks run, so the weather step sees the plan already on its new leg.
void FlightPlan::Advance(bool informAtc) {
  ++current_;
  StampArrival(current_);
  char line[64];
  std::snprintf(line, sizeof line, "Flight plan: node %d (%s) reached\n", current_,
                nodes_[current_].ident);
  plat::OutputDebugString(line);
  if (informAtc) Hooks().NextWaypoint();
  Hooks().ApplyLegWeather(*this);
}

void FlightPlan::TrackProgress() {
  if (count_ <= 1 || current_ < 0 || current_ >= count_ - 1) return;
  const FlightPlanNode& from = nodes_[current_];
  const FlightPlanNode& to = nodes_[current_ + 1];
  if (current_ == 0) {
    double dx = double(to.x) - from.x, dz = double(to.z) - from.z;
    // A first leg that comes out below 7, about 3.32 million coordinate units, counts as flown at
    // once, without looking at the aircraft and without telling ATC.
    double nm = (std::sqrt(dx * dx + dz * dz) / 100.584 * 1.2890625 + 0.5) / 6072.0;
    if (nm < 7.0) {
      Advance(false);
      return;
    }
  }
  NavAircraftState a = NavEnv().GetAircraft();
  double leg = InZeroToTwoPi(AngleOfVector(double(to.x) - from.x, double(to.z) - from.z));
  double toNext = InZeroToTwoPi(AngleOfVector(double(to.x) - a.x, double(to.z) - a.z));
  // The node is passed once the direction to it differs from the leg's by more than a quarter
  // turn. The upper bound handles the wrap at 0: a leg at 10 degrees and a node at 350 differ by
  // 340 and the node is still ahead, while 190 differs by 180 and counts as passed. One call moves
  // on by at most one node.
  double diff = std::fabs(leg - toNext);
  if (diff > std::numbers::pi / 2 && diff < 3 * std::numbers::pi / 2) Advance(true);
}

// Missing keys read as 0. The count is stored as found; LoadFile checks its range before the
// points are read.
int FlightPlan::ReadSettings(const SettingsFile& f) {
  count_ = static_cast<int16_t>(f.GetInt(kSettings, "stCount", 0));
  ifr_ = static_cast<int16_t>(f.GetInt(kSettings, "stIFR", 0));
  aircraft_ = static_cast<int16_t>(f.GetInt(kSettings, "stAirc", 0));
  altitude_ = f.GetInt(kSettings, "stAlt", 0);
  power_ = static_cast<int16_t>(f.GetInt(kSettings, "stPower", 0));
  return 1;
}

int FlightPlan::WriteSettings(const SettingsFile& f) const {
  bool ok = f.PutInt(kSettings, "stCount", count_);
  // The write stands before "&& ok", so one failed key does not stop the others from being
  // written.
  ok = f.PutInt(kSettings, "stIFR", ifr_) && ok;
  ok = f.PutInt(kSettings, "stAirc", aircraft_) && ok;
  ok = f.PutInt(kSettings, "stAlt", altitude_) && ok;
  ok = f.PutInt(kSettings, "stPower", power_) && ok;
  return ok ? 1 : 0;
}

// Needs count_ from ReadSettings. Arrival data is cleared in the whole array, not just the nodes
// in use. A missing ident ends the reading with 0 and leaves the nodes before it already
// overwritten, whereas a missing number just reads as 0.
int FlightPlan::ReadPoints(const SettingsFile& f) {
  for (FlightPlanNode& n : nodes_) {
    n.arrivalTime = -1;
    n.arrivalFuel = 0;
  }
  if (count_ <= 0 || count_ > kMaxNodes) return 0;
  char key[32];
  for (int i = 0; i < count_; ++i) {
    FlightPlanNode& n = nodes_[i];
    std::snprintf(key, sizeof key, "%s%d", "ptIdent", i);
    std::string ident = f.GetString(kPoints, key, "");
    if (ident.empty()) return 0;
    if (ident.size() >= sizeof n.ident) {
      DebugLine("Flight plan: ident %s cut to 7 characters\n", ident.c_str());
    }
    std::snprintf(n.ident, sizeof n.ident, "%s", ident.c_str());
    std::snprintf(key, sizeof key, "%s%d", "ptType", i);
    n.type = f.GetInt(kPoints, key, 0);
    std::snprintf(key, sizeof key, "%s%d", "ptFreq", i);
    n.frequency = f.GetInt(kPoints, key, 0);
    std::snprintf(key, sizeof key, "%s%d", "ptX", i);
    n.x = f.GetInt(kPoints, key, 0);
    std::snprintf(key, sizeof key, "%s%d", "ptY", i);
    // The file's "ptY" holds the node's z; WritePoints pairs them the same way.
    n.z = f.GetInt(kPoints, key, 0);
    std::snprintf(key, sizeof key, "%s%d", "ptElev", i);
    n.elevation = f.GetInt(kPoints, key, 0);
  }
  return 1;
}

int FlightPlan::WritePoints(const SettingsFile& f) const {
  bool ok = true;
  char key[32];
  for (int i = 0; i < count_; ++i) {
    const FlightPlanNode& n = nodes_[i];
    std::snprintf(key, sizeof key, "%s%d", "ptIdent", i);
    ok = f.PutString(kPoints, key, n.ident) && ok;
    const std::pair<const char*, int32_t> values[] = {{"ptType", n.type},
                                                      {"ptFreq", n.frequency},
                                                      {"ptX", n.x},
                                                      {"ptY", n.z},
                                                      {"ptElev", n.elevation}};
    for (const auto& [name, value] : values) {
      std::snprintf(key, sizeof key, "%s%d", name, i);
      ok = f.PutInt(kPoints, key, value) && ok;
    }
  }
  return ok ? 1 : 0;
}

int FlightPlan::ReadEnviron(const SettingsFile& f) {
  departureRadius_ = f.GetInt(kEnviron, "enDepRad", 10);
  destinationRadius_ = f.GetInt(kEnviron, "enDestRad", 10);
  // A missing hour or minute is -1, kept as 255 in the unsigned byte. WriteEnviron casts through
  // int8_t, so it goes back to the file as -1.
  environ_.hour = static_cast<uint8_t>(f.GetInt(kEnviron, "enHour", -1));
  environ_.minute = static_cast<uint8_t>(f.GetInt(kEnviron, "enMinute", -1));
  environ_.day = static_cast<uint8_t>(f.GetInt(kEnviron, "enDay", 0));
  environ_.month = static_cast<uint8_t>(f.GetInt(kEnviron, "enMonth", 0));
  environ_.enRouteStartX = f.GetInt(kEnviron, "enErX", 0);
  environ_.enRouteStartZ = f.GetInt(kEnviron, "enErZ", 0);
  environ_.destinationStartX = f.GetInt(kEnviron, "enDsX", 0);
  environ_.destinationStartZ = f.GetInt(kEnviron, "enDsZ", 0);
  environ_.course = f.GetInt(kEnviron, "enCourse", -1);
  char key[32];
  for (int s = 0; s < 3; ++s) {
    for (int i = 0; i < 24; ++i) {
      std::snprintf(key, sizeof key, "%s%s", kWeatherPrefixes[s], kWeatherKeys[i]);
      SetWeatherField(*Section(environ_, s), i, f.GetInt(kEnviron, key, 0));
    }
  }
  return 1;
}

int FlightPlan::WriteEnviron(const SettingsFile& f) const {
  // A copy, because Section hands out non-const pointers and this method is const.
  PlanEnviron e = environ_;
  const std::pair<const char*, int32_t> head[] = {{"enDepRad", departureRadius_},
                                                  {"enDestRad", destinationRadius_},
                                                  {"enHour", static_cast<int8_t>(e.hour)},
                                                  {"enMinute", static_cast<int8_t>(e.minute)},
                                                  {"enDay", static_cast<int8_t>(e.day)},
                                                  {"enMonth", static_cast<int8_t>(e.month)},
                                                  {"enErX", e.enRouteStartX},
                                                  {"enErZ", e.enRouteStartZ},
                                                  {"enDsX", e.destinationStartX},
                                                  {"enDsZ", e.destinationStartZ},
                                                  {"enCourse", e.course}};
  bool ok = true;
  for (const auto& [name, value] : head) ok = f.PutInt(kEnviron, name, value) && ok;
  char key[32];
  for (int s = 0; s < 3; ++s) {
    for (int i = 0; i < 24; ++i) {
      std::snprintf(key, sizeof key, "%s%s", kWeatherPrefixes[s], kWeatherKeys[i]);
      ok = f.PutInt(kEnviron, key, GetWeatherField(*Section(e, s), i)) && ok;
    }
  }
  return ok ? 1 : 0;
}

PlanLoadResult FlightPlan::LoadFile(const char* path) {
  auto fail = [&](PlanLoadResult why) {
    DebugLine("Flight plan %s not loaded\n", path ? path : "");
    return why;
  };
  if (!path || !SettingsFile::Exists(path)) return fail(PlanLoadResult::kMissing);
  SettingsFile file(path);
  // A scratch plan takes the file, so that a bad one leaves this plan untouched.
  auto scratch = std::make_unique<FlightPlan>(*this);
  // Settings come first because they give the node count, which is checked before ReadPoints so
  // that a bad count and bad nodes are reported apart.
  scratch->ReadSettings(file);
  if (scratch->count_ < 2 || scratch->count_ > kMaxNodes) return fail(PlanLoadResult::kBadCount);
  if (!scratch->ReadPoints(file)) return fail(PlanLoadResult::kBadNodes);
  scratch->ReadEnviron(file);
  scratch->current_ = 0;
  scratch->departureTime_ = -1;
  scratch->SetName(path);
  scratch->SetSaved();
  scratch->SetActive(1);
  *this = *scratch;
  return PlanLoadResult::kLoaded;
}

bool FlightPlan::SaveFile(const char* path) {
  if (!path || !path[0]) return false;
  // The whole plan goes to a scratch file beside the target, which then replaces it in one
  // rename: a write that fails leaves the old plan as it was, and no key of it survives.
  const std::string scratch = std::string(path) + ".tmp";
  // A scratch file left by an earlier failure could still hold old keys, so it goes before the
  // first write.
  plat::DeleteFile(scratch.c_str());
  bool ok;
  {
    // The settings object lives only in this block, so it is gone before the file is renamed.
    SettingsFile file(scratch.c_str());
    ok = WritePoints(file) != 0;
    ok = WriteEnviron(file) != 0 && ok;
    ok = WriteSettings(file) != 0 && ok;
  }
  if (ok) ok = plat::ReplaceFileByRename(scratch.c_str(), path);
  if (!ok) {
    plat::DeleteFile(scratch.c_str());
    DebugLine("Flight plan %s not saved\n", path);
    return false;
  }
  // Marked as saved only once the target has been replaced; after a failure the plan keeps its
  // earlier state.
  SetSaved();
  return true;
}

int FlightPlan::WriteProgress(const SettingsFile& f) const {
  // An inactive plan, or one whose last node is reached, writes nothing and still counts as
  // success. With no "active" key in the file, ReadFlightPlanActiveFlag then gives 0.
  if (!active_ || current_ < 0 || current_ >= count_ - 1) return 1;
  f.PutInt(kProgress, "active", 1);
  f.PutString(kProgress, "planname", PlanNameInFolder(name_).c_str());
  f.PutInt(kProgress, "currentnode", current_);
  f.PutInt(kProgress, "fuel1", gFlightModelState.FMFuel1);
  f.PutInt(kProgress, "fuel2", gFlightModelState.FMFuel2);
  char key[24];
  // Nodes after the current one have not been reached, so their times and fuel are left out.
  for (int i = 0; i <= current_; ++i) {
    std::snprintf(key, sizeof key, "node%02dATA", i);
    f.PutInt(kProgress, key, nodes_[i].arrivalTime);
    std::snprintf(key, sizeof key, "node%02dAFR", i);
    f.PutInt(kProgress, key, static_cast<int32_t>(nodes_[i].arrivalFuel));
  }
  return 1;
}

// The plan itself must be loaded first, since the saved index is fitted to its count: index 5 in a
// plan of 4 nodes becomes 3.
int FlightPlan::ReadProgress(const SettingsFile& f) {
  int32_t current = f.GetInt(kProgress, "currentnode", -1);
  if (current < 0 || count_ <= 0) return 0;
  // A saved flight from another plan can name a node this one lacks.
  if (current >= count_) current = count_ - 1;
  current_ = current;
  char key[24];
  for (int i = 0; i <= current_; ++i) {
    std::snprintf(key, sizeof key, "node%02dATA", i);
    int16_t time = static_cast<int16_t>(f.GetInt(kProgress, key, -1));
    nodes_[i].arrivalTime = time;
    // Each node up to the current one must have been stamped. A gap makes the progress unusable,
    // so the flight is put back to node 0 and the fuel below is not touched.
    if (time < 0) {
      current_ = 0;
      return 0;
    }
    std::snprintf(key, sizeof key, "node%02dAFR", i);
    nodes_[i].arrivalFuel = static_cast<uint32_t>(f.GetInt(kProgress, key, -1));
  }
  departureTime_ = nodes_[0].arrivalTime;
  int32_t fuel1 = f.GetInt(kProgress, "fuel1", -1);
  int32_t fuel2 = f.GetInt(kProgress, "fuel2", -1);
  // Both tanks must be in the file; with just one, neither is changed.
  if (fuel1 >= 0 && fuel2 >= 0) {
    // The tanks the fuel model drains as well, or its next step puts the old fuel back.
    gFlightModelState.FMFuel1 = fuel1;
    gFlightModelState.FMFuel2 = fuel2;
    gFuelTank1 = fuel1;
    gFuelTank2 = fuel2;
  }
  return 1;
}

void FlightPlan::ApplyWeather() { Hooks().ApplyFlightPlanWeather(*this); }

int ReadFlightPlanActiveFlag(const SettingsFile& file) {
  return file.GetInt(kProgress, "active", 0);
}

// "BAD" stands for a missing key. The buffer is filled even when the result is false, with "BAD"
// or an empty string, so callers must go by the return value. A bare name is turned into a path
// first.
bool ReadFlightPlanName(const SettingsFile& file, char* out, int size) {
  if (!out || size <= 0) return false;
  std::string name = file.GetString(kProgress, "planname", "BAD");
  const bool named = name != "BAD" && !name.empty();
  if (named) name = PlanPathOfName(name.c_str());
  std::snprintf(out, static_cast<size_t>(size), "%s", name.c_str());
  return named;
}

namespace {

std::string WithBackslashes(std::string path) {
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

// The file name when path lies directly inside folder, else empty; names compare as the
// system compares them.
std::string NameInside(const std::string& path, const std::string& folder) {
  // The separator test keeps a folder whose name merely starts the same from matching: for
  // "FlightPlans\USA", a path in "FlightPlans\USA2" has a 2 where the backslash must be.
  if (path.size() <= folder.size() + 1 || path[folder.size()] != '\\') return {};
  if (!plat::NamesEqual(path.substr(0, folder.size()).c_str(), folder.c_str())) return {};
  std::string rest = path.substr(folder.size() + 1);
  return rest.find('\\') == std::string::npos ? rest : std::string();
}

}  // namespace

std::string FlightPlanFolder() {
  return gNavAidDatabase.GetRegion() == 1 ? "FlightPlans\\Europe" : "FlightPlans\\USA";
}

// Tries the relative folder, its full path and the one under the user folder against the path both
// as given and in full. A match gives the bare file name; a path elsewhere, or in a subfolder,
// comes back unchanged.
std::string PlanNameInFolder(const char* path) {
  if (!path || !path[0]) return {};
  const std::string folder = FlightPlanFolder();
  const std::string given = WithBackslashes(path);
  const std::string full = plat::GetFullPathName(path);
  for (const std::string& f : {folder, plat::GetFullPathName(folder.c_str()),
                               WithBackslashes(plat::GetUserFolder()) + "\\" + folder}) {
    for (const std::string* candidate : {&given, &full}) {
      std::string name = NameInside(*candidate, f);
      if (!name.empty()) return name;
    }
  }
  return path;
}

// Reverses PlanNameInFolder: a name with a separator is already a path and passes through, while a
// bare one gets the folder of the region loaded now, which need not be the region it was saved
// under.
std::string PlanPathOfName(const char* name) {
  if (!name) return {};
  if (std::strchr(name, '\\') || std::strchr(name, '/')) return name;
  return FlightPlanFolder() + "\\" + name;
}

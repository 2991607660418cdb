// The receiver's state machine: modes, pages and their layers, the selected waypoint, the
// map centre, the bezel keys with the option menus and the ident editing, and the legs of
// the active flight plan with the arrival's automatic range.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <strings.h>

#include "app/World.h"
#include "app/services/AtcServices.h"
#include "navigation/FlightPlan.h"
#include "navigation/NavAidDatabase.h"
#include "navigation/NavEnvironment.h"
#include "navigation/gps/GPSReceiver.h"
#include "navigation/gps/GpsText.h"

using namespace gps;

namespace {

// A bit of 0 marks a row that toggles no layer. Row order matters: OnWaypointKey handles cursor 0
// as the type and 1 as the ident, and the reduced menu keeps just the first two rows.
const GPSReceiver::MenuRow kWaypointRows[] = {{IDS_GPS_ROW_TYPE, 0},
                                              {IDS_GPS_ROW_ID, 0},
                                              {IDS_GPS_ROW_AIRWAYS, kAirways},
                                              {IDS_GPS_ROW_OBSTACLES, kObstacles}};
const GPSReceiver::MenuRow kNavigationRows[] = {{IDS_GPS_ROW_VOR, kVors},
                                                {IDS_GPS_ROW_NDB, kNdbs},
                                                {IDS_GPS_ROW_INTERSECTIONS, kIntersections},
                                                {IDS_GPS_ROW_AIRPORTS, kAirports},
                                                {IDS_GPS_ROW_AIRWAYS, kAirways},
                                                {IDS_GPS_ROW_OBSTACLES, kObstacles}};
// A table of its own is needed because the reduced set skips intersections in the middle of the
// full list, so a shorter count would not do.
const GPSReceiver::MenuRow kReducedNavigationRows[] = {
    {IDS_GPS_ROW_VOR, kVors}, {IDS_GPS_ROW_NDB, kNdbs}, {IDS_GPS_ROW_AIRPORTS, kAirports}};
const GPSReceiver::MenuRow kNearRows[] = {
    {IDS_GPS_ROW_TYPE, 0}, {IDS_GPS_ROW_AIRWAYS, kAirways}, {IDS_GPS_ROW_OBSTACLES, kObstacles}};

bool PlanActive() { return gWorld.HasActiveFlightPlan(); }

// C++ remainders keep the sign of the dividend: -1 with a count of 4 gives -1, then 3. A count of
// zero or less returns 0 and avoids the division.
int Wrap(int value, int count) {
  if (count <= 0) return 0;
  value %= count;
  return value < 0 ? value + count : value;
}

// Any key other than up or left yields 1, so callers must test the key before they use the step.
int StepOf(int key) { return (key == kKeyUp || key == kKeyLeft) ? -1 : 1; }

NavAircraftState Aircraft() { return NavEnv().GetAircraft(); }

// Scans linearly, ignores case and returns the first match, or -1. The copy is one byte longer
// than the field, so an ident that fills its field still ends in a zero.
template <class Record>
int FindIdent(const Record* records, int count, const char* ident) {
  for (int i = 0; i < count; ++i) {
    char own[sizeof records[i].ident + 1] = {};
    std::memcpy(own, records[i].ident, sizeof records[i].ident);
    if (strcasecmp(own, ident) == 0) return i;
  }
  return -1;
}

}  // namespace

// The returned count is also the limit for menuCursor, so it must never exceed the length of the
// table handed out.
int GPSReceiver::GetMenuRows(int m, const MenuRow** rows) const {
  switch (m) {
    case kWaypointMode:
      *rows = kWaypointRows;
      return reducedMenus ? 2 : 4;
    case kNavigationMode:
      *rows = reducedMenus ? kReducedNavigationRows : kNavigationRows;
      return reducedMenus ? 3 : 6;
    default:
      *rows = kNearRows;
      return reducedMenus ? 1 : 3;
  }
}

// Caches base address, record size and count so that RecordIdent and RecordPosition can step
// through any of the four record types as bytes. Call it after changing waypointType, or those two
// read the previous table with the wrong layout.
void GPSReceiver::RefreshTypeTable() {
  switch (waypointType) {
    case 0:
      typeRecords = reinterpret_cast<const uint8_t*>(gNavAidDatabase.GetAirports());
      typeRecordSize = sizeof(AirportRecord);
      typeCount = gNavAidDatabase.GetAirportCount();
      break;
    case 1:
      typeRecords = reinterpret_cast<const uint8_t*>(gNavAidDatabase.GetVors());
      typeRecordSize = sizeof(VorRecord);
      typeCount = gNavAidDatabase.GetVorCount();
      break;
    case 2:
      typeRecords = reinterpret_cast<const uint8_t*>(gNavAidDatabase.GetNdbs());
      typeRecordSize = sizeof(NdbRecord);
      typeCount = gNavAidDatabase.GetNdbCount();
      break;
    default:
      typeRecords = reinterpret_cast<const uint8_t*>(gNavAidDatabase.GetWaypoints());
      typeRecordSize = sizeof(WaypointRecord);
      typeCount = gNavAidDatabase.GetWaypointCount();
      break;
  }
  if (selectedIndex >= typeCount) selectedIndex = 0;
}

// The result points to one static buffer that the next call overwrites, so copy it before asking
// for another ident. A bad index gives an empty string.
const char* GPSReceiver::RecordIdent(int index) const {
  // Every record starts with its ident, padded with zeros; the longest field is 6 bytes.
  static char ident[8];
  ident[0] = 0;
  if (index < 0 || index >= typeCount || !typeRecords) return ident;
  const size_t field = waypointType == 0 ? 5 : waypointType == 1 ? 4 : 6;
  std::memcpy(ident, typeRecords + static_cast<size_t>(index) * typeRecordSize, field);
  ident[field] = 0;
  return ident;
}

// A bad index leaves x and z untouched, so callers must set them beforehand. The offsets follow
// each record's layout, and memcpy is used because a coordinate may start at an odd offset such as
// 5.
void GPSReceiver::RecordPosition(int index, int32_t* x, int32_t* z) const {
  if (index < 0 || index >= typeCount || !typeRecords) return;
  const uint8_t* r = typeRecords + static_cast<size_t>(index) * typeRecordSize;
  const size_t at = waypointType == 0 ? 5 : waypointType == 1 ? 6 : waypointType == 2 ? 8 : 6;
  std::memcpy(x, r + at, 4);
  std::memcpy(z, r + at + 4, 4);
}

void GPSReceiver::SelectMode(int m) {
  if (m == kWaypointMode || m == kNearMode) {
    // Pages above 3 do not stand for a facility type, so coming from one of them falls back to the
    // page of the current type.
    if (page > 3) page = waypointType;
    mode = m;
    SelectPage(page);
  } else if (m == kNavigationMode) {
    mode = m;
    // The mode must already be set, because UpdateLegs returns at once in any other. It may change
    // the page, which the next call then applies again with the navigation layers.
    UpdateLegs();
    SelectPage(page);
  } else {
    return;
  }
  // Comes last because SelectPage may set a range of its own; the mode's entry is the final
  // request.
  SetRange(modeRanges[mode]);
}

// Pages 0 to 3 equal the waypointType values and are refused in navigation mode, while the
// position, en-route and arrival pages are refused outside it. A refused page changes nothing.
void GPSReceiver::SelectPage(int p) {
  if (p >= 0 && p <= 3) {
    if (mode == kNavigationMode) return;
    page = p;
    // Replaces the four facility bits with the one for this page, so page 2 leaves 0x04 set among
    // them. Higher bits survive, and navLayers is not touched, which lets navigation restore its
    // own choice later.
    layers = (layers & ~0x0Fu) | (1u << p) | kAircraft;
    if (p != waypointType) selectedIndex = -1;
    SelectWaypoint(selectedIndex);
    if (mode == kWaypointMode) {
      double r = 4.0;
      // An airport's range comes from the spread of its runways, so the selection has to be
      // settled by SelectWaypoint first.
      if (p == 0 && waypointType == 0) r = ReadAirportDetail(selectedIndex, nullptr);
      SetRange(r);
    } else if (mode == kNearMode) {
      // Near mode passes through a facility page to get its layers and selection, then shows its
      // own page.
      page = kNearPage;
    }
  } else if (p == kPositionPage) {
    if (mode != kNavigationMode) return;
    SetRange(55.0);
    page = p;
    layers = navLayers | kAircraft;
  } else if (p == kEnroutePage || p == kArrivalPage) {
    if (mode != kNavigationMode) return;
    page = p;
    layers = navLayers | kAircraft;
  } else if (p == kNearPage) {
    page = p;
  }
}

// An index of -1 asks for the record nearest to the aircraft in the loaded table. Other indices
// are kept if they are in range.
void GPSReceiver::SelectWaypoint(int i) {
  selectedIndex = i;
  if (i >= 0 && page <= 3) waypointType = page;
  RefreshTypeTable();
  // RefreshTypeTable turns an index past the end into 0, even for an empty table. Here that 0
  // becomes -1, the search below finds nothing to visit, and -1 remains as "no selection".
  if (selectedIndex >= typeCount) selectedIndex = typeCount > 0 ? 0 : -1;
  if (selectedIndex != -1) return;
  const NavAircraftState a = Aircraft();
  double best = 0.0;
  for (int k = 0; k < typeCount; ++k) {
    int32_t x = 0, z = 0;
    RecordPosition(k, &x, &z);
    const double d = DistanceUnits(a.x, a.z, x, z);
    // The first record is taken unconditionally, so best needs no large starting value. Equal
    // distances keep the lower index.
    if (k == 0 || d < best) {
      best = d;
      selectedIndex = k;
    }
  }
}

// Waypoint mode centres on the selection, the others on the aircraft, except that the arrival page
// prefers a leg target. If a waypoint has no usable position, the previous centre stays.
void GPSReceiver::UpdateCentre() {
  const NavAircraftState a = Aircraft();
  if (mode == kWaypointMode) {
    if (waypointType == 0) {
      RectI extent(0, 0, 0, 0);
      // Zero means a bad index, no detail or runway records without any spread. The extent may
      // then be all zeros, and using it would throw the map to the origin.
      if (ReadAirportDetail(selectedIndex, &extent) != 0.0) {
        centreX = extent.Left() + (extent.Right() - extent.Left()) / 2;
        centreZ = extent.Top() + (extent.Bottom() - extent.Top()) / 2;
      }
    } else if (selectedIndex >= 0 && selectedIndex < typeCount) {
      RecordPosition(selectedIndex, &centreX, &centreZ);
    }
    return;
  }
  centreX = a.x;
  centreZ = a.z;
  if (mode == kNavigationMode && page == kArrivalPage) {
    if (activeTarget.valid) {
      centreX = activeTarget.x;
      centreZ = activeTarget.z;
    } else if (fromTarget.valid) {
      centreX = fromTarget.x;
      centreZ = fromTarget.z;
    }
  }
}

// The extent is kept as left = minimum x, top = minimum z, right = maximum x, bottom =
// maximum z: the middle of the runway ends is what the centre takes.
double GPSReceiver::ReadAirportDetail(int i, RectI* extent) {
  // Returns before writing the extent, so the caller's rectangle keeps its own starting values.
  if (i < 0 || i >= gNavAidDatabase.GetAirportCount()) return 0.0;
  const AirportDetail& detail = AirportAt(i);
  int32_t minX = 0, minZ = 0, maxX = 0, maxZ = 0;
  bool first = true;
  if (detail.ok) {
    for (const RunwayRecord& r : detail.runways) {
      // The first runway seeds all four bounds; starting from zero would stretch the box to the
      // coordinate origin.
      if (first) {
        minX = maxX = r.x;
        minZ = maxZ = r.z;
        first = false;
      }
      minX = std::min(minX, r.x);
      maxX = std::max(maxX, r.x);
      minZ = std::min(minZ, r.z);
      maxZ = std::max(maxZ, r.z);
    }
  }
  if (extent) *extent = RectI(minX, minZ, maxX, maxZ);
  // Converting before subtracting avoids 32-bit overflow for widely separated values. Spreads of
  // three and four times the divisor return 5.0, the diagonal.
  const double w = (static_cast<double>(maxX) - minX) / 358253.9686956522;
  const double h = (static_cast<double>(maxZ) - minZ) / 358253.9686956522;
  return std::sqrt(w * w + h * h);
}

// A null node clears valid alone and leaves the old fields in place, so readers must check valid
// before using the rest.
void GPSReceiver::FillTarget(GpsTarget& target, const FlightPlanNode* node) {
  target.valid = node != nullptr;
  if (!node) return;
  std::snprintf(target.ident, sizeof target.ident, "%s", node->ident);
  target.name[0] = 0;
  target.frequency = node->frequency * 10;
  target.elevation = node->elevation;
  target.x = node->x;
  target.z = node->z;
  switch (node->type) {
    case plannode::kAirport:
      target.kind = 0;
      break;
    case plannode::kVor:
      target.kind = 1;
      break;
    case plannode::kNdb:
      target.kind = 2;
      break;
    case plannode::kIntersection:
      target.kind = 3;
      break;
    default:
      break;
  }
  if (node->type != plannode::kAirport) return;
  const int index =
      FindIdent(gNavAidDatabase.GetAirports(), gNavAidDatabase.GetAirportCount(), node->ident);
  if (index < 0) return;
  const AirportDetail& detail = AirportAt(index);
  if (!detail.ok) return;
  // The order fixes the slot of each service in frequencies, from ATIS at 0 to departure at 5.
  const uint16_t words[6] = {detail.head.atis,  detail.head.second,   detail.head.ground,
                             detail.head.tower, detail.head.approach, detail.head.departure};
  std::memcpy(target.frequencies, words, sizeof words);
}

// Outputs are written on success alone, and each pointer may be null. The kind uses the same 0 to
// 3 numbering as waypointType, and the index refers to that kind's database table.
bool GPSReceiver::FindNodeFacility(const FlightPlanNode& node, int* kind, int* index,
                                   const void** record) const {
  int k = -1, i = -1;
  const void* r = nullptr;
  switch (node.type) {
    case plannode::kAirport:
      k = 0;
      i = FindIdent(gNavAidDatabase.GetAirports(), gNavAidDatabase.GetAirportCount(), node.ident);
      if (i >= 0) r = gNavAidDatabase.GetAirports() + i;
      break;
    case plannode::kVor:
      k = 1;
      i = FindIdent(gNavAidDatabase.GetVors(), gNavAidDatabase.GetVorCount(), node.ident);
      if (i >= 0) r = gNavAidDatabase.GetVors() + i;
      break;
    case plannode::kNdb:
      k = 2;
      i = FindIdent(gNavAidDatabase.GetNdbs(), gNavAidDatabase.GetNdbCount(), node.ident);
      if (i >= 0) r = gNavAidDatabase.GetNdbs() + i;
      break;
    case plannode::kIntersection:
      k = 3;
      i = FindIdent(gNavAidDatabase.GetWaypoints(), gNavAidDatabase.GetWaypointCount(), node.ident);
      if (i >= 0) r = gNavAidDatabase.GetWaypoints() + i;
      break;
    default:
      return false;
  }
  if (i < 0) return false;
  if (kind) *kind = k;
  if (index) *index = i;
  if (record) *record = r;
  return true;
}

// Follows the plan's current node: refills the two leg targets when the leg changes, then picks
// the page and the arrival range. It may run every frame, so the steps below act on differences.
void GPSReceiver::UpdateLegs() {
  if (mode != kNavigationMode) return;
  FlightPlan* plan = PlanActive() ? &gFlightPlan : nullptr;
  // En-route is the default. The arrival page is considered from the last leg on: with five nodes,
  // when the current node is 3 or 4.
  int desired = kEnroutePage;
  if (!plan || plan->GetNodeCount() == 0) {
    if (page != kPositionPage) {
      SelectPage(kPositionPage);
      autoRange = 0.0;
    }
    // Emptied idents no longer match a named node, so the legs are filled again once a plan
    // returns.
    activeTarget.ident[0] = 0;
    fromTarget.ident[0] = 0;
    return;
  }
  const int count = plan->GetNodeCount();
  // The count is at least 1 here, which keeps the upper bound from falling below the lower one, as
  // std::clamp requires.
  const int current = std::clamp<int>(plan->GetCurrentNode(), 0, count - 1);
  // A plan's first leg starts on the en-route page; once on a leg page, the arrival test
  // alone decides, or a plan of two nodes would swap pages 6 and 7 in every frame.
  if (current == 0 && page != kEnroutePage && page != kArrivalPage)
    desired = kEnroutePage;
  else if (current >= count - 2)
    desired = kArrivalPage;
  const FlightPlanNode& cur = plan->GetNode(current);
  // Idents can repeat, so one coordinate must agree as well. A changed plan forces a refill even
  // if the current node looks the same, since the next node may differ.
  const bool same = fromTarget.valid && strcasecmp(fromTarget.ident, cur.ident) == 0 &&
                    (fromTarget.x == cur.x || fromTarget.z == cur.z) && !plan->IsChanged();
  if (!same) {
    // On a normal advance the old destination becomes the new start. In a plan A, B, C, moving
    // from A to B copies B across and fills the active target with C.
    if (activeTarget.valid && strcasecmp(activeTarget.ident, cur.ident) == 0)
      fromTarget = activeTarget;
    else
      FillTarget(fromTarget, &cur);
    activeTarget.valid = 0;
    if (current < count - 1) FillTarget(activeTarget, &plan->GetNode(current + 1));
    // A new leg at node 0 shows en-route first, even in a plan of two nodes where the test above
    // may have chosen arrival.
    if (current == 0) desired = kEnroutePage;
    if (NavEnv().GetAircraftType() == 5) svc::Atc().SetCoPilotCoursePending(1);
  }
  if (desired == kArrivalPage && fromTarget.valid) {
    // Distance is measured to the next node if it is an airport, otherwise to the current node.
    const GpsTarget& ref =
        (activeTarget.valid && activeTarget.kind == 0) ? activeTarget : fromTarget;
    const NavAircraftState a = Aircraft();
    const double n = MilesFromUnits(DistanceUnits(a.x, a.z, ref.x, ref.z));
    double r = AutoRangeFor(n);
    // Zero from AutoRangeFor means keep the present step. SetRange is then called on a change of
    // step, not on every pass.
    if (r == 0.0) r = autoRange;
    if (r != autoRange) {
      SetRange(r);
      autoRange = r;
    }
    // Arrival holds below 15 miles; at 15.0 or more the page goes back to en-route.
    if (n >= 15.0) desired = kEnroutePage;
  }
  if (page != desired) {
    SelectPage(desired);
    // Zero makes the next arrival pass set its range again, even if the step is the same as
    // before.
    autoRange = 0.0;
  }
}

// Handles what the modes share, then passes the key to the handler of the mode it leads to. That
// order matters: the handlers see menuOpen and planInfoLeg already updated.
void GPSReceiver::PressKey(int key) {
  RequestRedraw();
  // A local copy, because the handlers compare the key with the old mode to detect a real switch
  // and call SelectMode themselves.
  int m = mode;
  switch (key) {
    case kKeyWaypoint:
      m = kWaypointMode;
      planInfoLeg = -1;
      break;
    case kKeyNavigation:
      m = kNavigationMode;
      break;
    case kKeyNear:
      m = kNearMode;
      planInfoLeg = -1;
      break;
    case kKeyMenu:
      // In navigation mode with an active plan, successive presses go from closed to the option
      // rows (leg 0), then to the plan information (leg -1), then to closed.
      if (!menuOpen || planInfoLeg != 0)
        menuOpen = !menuOpen;
      else
        planInfoLeg = -1;
      break;
    case kKeyZoomOut:
      if (!menuOpen) ZoomOut();
      break;
    case kKeyZoomIn:
      if (!menuOpen) ZoomIn();
      break;
    default:
      break;
  }
  if (m == kWaypointMode)
    OnWaypointKey(key);
  else if (m == kNavigationMode)
    OnNavigationKey(key);
  else
    OnNearKey(key);
  if (key >= kKeyWaypoint) lastKey = key;
}

// menuCursor is a plain row number, or while an ident is edited, kEditing plus the character
// position times 256.
void GPSReceiver::OnWaypointKey(int key) {
  if (key == kKeyWaypoint) {
    if (mode != kWaypointMode) {
      menuCursor = 0;
      SelectMode(kWaypointMode);
      RefreshTypeTable();
    }
    return;
  }
  if (key == kKeyMenu) {
    RefreshTypeTable();
    return;
  }
  if (!menuOpen) return;
  const MenuRow* rows = nullptr;
  const int rowCount = GetMenuRows(kWaypointMode, &rows);
  // Position 2 is stored as kEditing + 512 and read back with a shift by 8, so kEditing must stay
  // clear of bits 8 to 15.
  const bool editing = (menuCursor & kEditing) != 0;
  const int step = StepOf(key);
  if (key == kKeyUp || key == kKeyDown) {
    if (!editing)
      menuCursor = Wrap(menuCursor + step, rowCount);
    else
      selectedIndex = SearchIdent((menuCursor >> 8) & 0xFF, step);
    return;
  }
  if (key != kKeyLeft && key != kKeyRight) return;
  if (editing) {
    const int position = ((menuCursor >> 8) & 0xFF) + step;
    const int length = static_cast<int>(std::strlen(RecordIdent(selectedIndex)));
    if (position < 0) {
      menuCursor = 1;
    } else if (position < length) {
      menuCursor = kEditing + position * 256;
    } else {
      // Moving past the end looks for a longer ident with the same beginning: from AB, position 2
      // can select ABC. If there is none, editing ends on the ident row.
      const int s = SearchIdent(position, 0);
      if (s == selectedIndex) {
        menuCursor = 1;
      } else {
        selectedIndex = s;
        menuCursor = kEditing + position * 256;
      }
    }
    return;
  }
  if (menuCursor == 0) {
    waypointType = Wrap(waypointType + step, GetTypeCount());
    SelectPage(waypointType);
    RefreshTypeTable();
  } else if (menuCursor == 1) {
    const int length = static_cast<int>(std::strlen(RecordIdent(selectedIndex)));
    // Right enters at the first character and left at the last, so LAX opens at 0 or 2. The
    // maximum covers an empty ident.
    const int position = key == kKeyRight ? 0 : std::max(0, length - 1);
    menuCursor = kEditing + position * 256;
  } else if (menuCursor < rowCount) {
    // Both masks are toggled separately because their facility bits differ here; copying one to
    // the other would lose navigation's choice.
    layers ^= rows[menuCursor].bit;
    navLayers ^= rows[menuCursor].bit;
  }
}

void GPSReceiver::OnNavigationKey(int key) {
  if (key == kKeyNavigation) {
    if (mode != kNavigationMode) {
      menuCursor = 0;
      planInfoLeg = 0;
      SelectMode(kNavigationMode);
    }
    return;
  }
  if (key == kKeyMenu) {
    // Closing the menu, or reaching the plan information without an active plan, resets the leg to
    // 0 so that the next opening starts at the option rows.
    if (!menuOpen || (planInfoLeg != 0 && !PlanActive())) {
      planInfoLeg = 0;
      menuOpen = 0;
    }
    return;
  }
  if (!menuOpen) return;
  const MenuRow* rows = nullptr;
  const int rowCount = GetMenuRows(kNavigationMode, &rows);
  const int step = StepOf(key);
  if (planInfoLeg == 0) {
    if (key == kKeyUp || key == kKeyDown) {
      menuCursor = Wrap(menuCursor + step, rowCount);
    } else if ((key == kKeyLeft || key == kKeyRight) && menuCursor < rowCount) {
      layers ^= rows[menuCursor].bit;
      // A whole copy works here because SelectPage built layers from navLayers plus kAircraft.
      navLayers = layers;
    }
  } else if ((key == kKeyLeft || key == kKeyRight) && PlanActive()) {
    const int n = planInfoLeg + step;
    // Steps outside 1 to the node count plus 1 are dropped rather than wrapped; four nodes allow 1
    // to 5.
    if (n > 0 && n <= gFlightPlan.GetNodeCount() + 1) planInfoLeg = n;
  }
}

void GPSReceiver::OnNearKey(int key) {
  if (key == kKeyNear) {
    if (mode != kNearMode) {
      menuCursor = 0;
      SelectMode(kNearMode);
    }
    return;
  }
  if (key == kKeyMenu) {
    // The type row below changes waypointType alone. The menu key, on opening and on closing, is
    // what rebuilds the layers, the table and the selection from it.
    SelectPage(waypointType);
    return;
  }
  if (!menuOpen) return;
  const MenuRow* rows = nullptr;
  const int rowCount = GetMenuRows(kNearMode, &rows);
  const int step = StepOf(key);
  if (key == kKeyUp || key == kKeyDown) {
    menuCursor = Wrap(menuCursor + step, rowCount);
  } else if (key == kKeyLeft || key == kKeyRight) {
    if (menuCursor == 0) {
      waypointType = Wrap(waypointType + step, GetTypeCount());
    } else if (menuCursor < rowCount) {
      layers ^= rows[menuCursor].bit;
      navLayers ^= rows[menuCursor].bit;
    }
  }
}

// Finds the ident that shares the characters before position and has the nearest different one
// there, lower for direction -1 and higher otherwise. From BAL at position 1, a step up prefers
// BCA to BDX, since C is closer to A. Without a candidate the current selection is returned.
int GPSReceiver::SearchIdent(int position, int direction) const {
  char cur[8];
  // Copied because the RecordIdent calls in the loop reuse the same buffer.
  std::snprintf(cur, sizeof cur, "%s", RecordIdent(selectedIndex));
  const int curLength = static_cast<int>(std::strlen(cur));
  char best[8] = "";
  int result = selectedIndex;
  if (position < 0 || position > 7) return result;
  const int k = position < curLength ? static_cast<unsigned char>(cur[position]) : 0;
  for (int i = 0; i < typeCount; ++i) {
    if (i == selectedIndex) continue;
    char own[8];
    std::snprintf(own, sizeof own, "%s", RecordIdent(i));
    const int ownLength = static_cast<int>(std::strlen(own));
    if (position > 0 && (ownLength < position || curLength < position ||
                         strncasecmp(own, cur, static_cast<size_t>(position)) != 0))
      continue;
    const int c = position < ownLength ? static_cast<unsigned char>(own[position]) : 0;
    // Skips idents that end before this position and those with the same character, which would
    // not be a visible step.
    if (c == 0 || c == k) continue;
    if (direction == -1 ? c - k >= 0 : c - k < 0) continue;
    const int bestLength = static_cast<int>(std::strlen(best));
    const bool bestHas = position < bestLength;
    const int e = std::abs(k - c);
    const int g = bestHas ? std::abs(k - static_cast<unsigned char>(best[position])) : 0;
    bool take = !bestHas || e < g;
    // Candidates all lie on one side of the current character, so equal distance means the same
    // character, and the rest decides: BCA wins over BCX.
    if (bestHas && e == g) take = strcasecmp(own + position, best + position) < 0;
    if (take) {
      std::memcpy(best, own, sizeof best);
      result = i;
    }
  }
  return result;
}

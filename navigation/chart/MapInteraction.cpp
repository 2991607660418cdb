// Marks and hit tests, the placement tools, dragging the aircraft symbol and the pointer's
// latitude/longitude readout.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/services/AircraftServices.h"
#include "navigation/FlightPlan.h"
#include "navigation/MapProjection.h"
#include "navigation/NavAidDatabase.h"
#include "navigation/chart/MagneticVariation.h"
#include "navigation/chart/MapView.h"
#include "navigation/chart/MapViewInternal.h"
#include "platform/kernel/System.h"

namespace {

// Takes the field size from the record type, so NDB, waypoint, airport and ILS records share one
// helper. The output buffer must have room for 8 characters.
template <typename Record>
void CopyRecordIdent(char* out, const Record& r) {
  CopyIdent(out, 8, r.ident, sizeof r.ident);
}

struct Margins {
  int left, right, up, down;
};

// Both comparisons are strict, so a margin of 2 accepts offsets of -1 to 1: with kNearMargins a
// mark at x 100 is hit from 99 to 101.
bool HitsPoint(const PointMark& m, int px, int py, Margins g) {
  return m.x - g.left < px && px < m.x + g.right && m.y - g.up < py && py < m.y + g.down;
}

bool HitsRect(const RectMark& m, int px, int py) {
  return m.left < px && px < m.right && m.top < py && py < m.bottom;
}

constexpr Margins kNearMargins = {2, 2, 2, 2};

}  // namespace

// ---- Marks ----

void MapView::AddVorMark(int record, int x, int y) {
  PointMark m;
  m.record = record;
  // VOR idents are handled as 4 characters with a 5-byte limit, unlike the other kinds, which go
  // through CopyRecordIdent.
  CopyIdent(m.ident, 5, gNavAidDatabase.GetVors()[record].ident, 4);
  m.x = x;
  m.y = y;
  vorMarks_.push_back(m);
}

void MapView::AddNdbMark(int record, int x, int y) {
  PointMark m;
  m.record = record;
  CopyRecordIdent(m.ident, gNavAidDatabase.GetNdbs()[record]);
  m.x = x;
  m.y = y;
  ndbMarks_.push_back(m);
}

void MapView::AddWaypointMark(int record, int x, int y) {
  PointMark m;
  m.record = record;
  CopyRecordIdent(m.ident, gNavAidDatabase.GetWaypoints()[record]);
  m.x = x;
  m.y = y;
  waypointMarks_.push_back(m);
}

void MapView::AddAirportMark(int record, int left, int top, int right, int bottom) {
  RectMark m;
  m.record = record;
  CopyRecordIdent(m.ident, gNavAidDatabase.GetAirports()[record]);
  m.left = left;
  m.top = top;
  m.right = right;
  m.bottom = bottom;
  airportMarks_.push_back(m);
}

void MapView::AddIlsMark(int record, int left, int top, int right, int bottom) {
  RectMark m;
  m.record = record;
  CopyRecordIdent(m.ident, gNavAidDatabase.GetIls()[record]);
  m.left = left;
  m.top = top;
  m.right = right;
  m.bottom = bottom;
  ilsMarks_.push_back(m);
}

// Marks hold pixel positions of one drawing and the draw methods just append, so old marks have to
// be cleared before the layers are drawn again or hits would land on outdated places.
void MapView::ClearMarks() {
  vorMarks_.clear();
  ndbMarks_.clear();
  waypointMarks_.clear();
  airportMarks_.clear();
  ilsMarks_.clear();
}

// ---- Hits ----

int MapView::HitVor(FlightPlanNode& out, int* record) const {
  // At level 3 a VOR is a single pixel, so the target is tight. From level 4 the larger lower
  // margin takes in the ident written beneath the symbol.
  const Margins g = level_ == 3 ? kNearMargins : Margins{15, 15, 4, 13};
  int hits = 0;
  for (const PointMark& m : vorMarks_) {
    if (!HitsPoint(m, pointerX_, pointerY_, g)) continue;
    // Two VORs under the pointer are reported as -1 instead of choosing one. By then the outputs
    // already hold the first VOR, so callers must check the result before using them.
    if (++hits > 1) return -1;
    std::strcpy(out.ident, m.ident);
    out.type = plannode::kVor;
    if (record) *record = m.record;
  }
  return hits;
}

namespace {
// Returns the first match in drawing order, so overlapping marks of one kind count as a single
// hit, where HitVor would report them as ambiguous. The outputs stay untouched when nothing is
// hit.
int FirstPointHit(const std::vector<PointMark>& marks, int px, int py, Margins g, char* out,
                  int* record) {
  for (const PointMark& m : marks) {
    if (!HitsPoint(m, px, py, g)) continue;
    std::strcpy(out, m.ident);
    if (record) *record = m.record;
    return 1;
  }
  return 0;
}

int FirstRectHit(const std::vector<RectMark>& marks, int px, int py, char* out, int* record) {
  for (const RectMark& m : marks) {
    if (!HitsRect(m, px, py)) continue;
    std::strcpy(out, m.ident);
    if (record) *record = m.record;
    return 1;
  }
  return 0;
}
}  // namespace

int MapView::HitNdb(char* out, int* record) const {
  return FirstPointHit(ndbMarks_, pointerX_, pointerY_,
                       level_ == 3 ? kNearMargins : Margins{15, 15, 4, 13}, out, record);
}

int MapView::HitWaypoint(char* out, int* record) const {
  return FirstPointHit(waypointMarks_, pointerX_, pointerY_,
                       level_ == 3 ? kNearMargins : Margins{17, 17, 4, 13}, out, record);
}

int MapView::HitAirport(char* out, int* record) const {
  return FirstRectHit(airportMarks_, pointerX_, pointerY_, out, record);
}

int MapView::HitIls(char* out, int* record) const {
  return FirstRectHit(ilsMarks_, pointerX_, pointerY_, out, record);
}

// Yields a node just when one layer has a hit: a VOR and an airport under the pointer add up to 2
// and give null, as does an empty spot. Hidden layers keep their result of 0, and ILS marks are
// not consulted.
std::unique_ptr<FlightPlanNode> MapView::PickNavPoint() const {
  const NavAidDatabase& db = gNavAidDatabase;
  FlightPlanNode vor;
  char ndb[8] = "", airport[8] = "", waypoint[8] = "";
  int vorRecord = -1, ndbRecord = -1, airportRecord = -1, waypointRecord = -1;
  int results[4] = {};
  if (layers_[chart::kVors]) results[0] = HitVor(vor, &vorRecord);
  if (layers_[chart::kNdbs]) results[1] = HitNdb(ndb, &ndbRecord);
  if (layers_[chart::kAirports]) results[2] = HitAirport(airport, &airportRecord);
  if (layers_[chart::kIntersections]) results[3] = HitWaypoint(waypoint, &waypointRecord);
  int sum = 0;
  for (int r : results) {
    // Has to be tested before summing: an ambiguous VOR (-1) with an NDB and an airport would add
    // up to 1 and pass for a single hit.
    if (r < 0) return nullptr;
    sum += r;
  }
  if (sum != 1) return nullptr;
  auto node = std::make_unique<FlightPlanNode>();
  if (results[0]) {
    const VorRecord& r = db.GetVors()[vorRecord];
    std::strcpy(node->ident, vor.ident);
    node->type = plannode::kVor;
    // World coordinates come from the database record, because the mark knows just its pixel.
    node->x = r.x;
    node->z = r.z;
  } else if (results[1]) {
    const NdbRecord& r = db.GetNdbs()[ndbRecord];
    std::strcpy(node->ident, ndb);
    node->type = plannode::kNdb;
    node->x = r.x;
    node->z = r.z;
  } else if (results[2]) {
    const AirportRecord& r = db.GetAirports()[airportRecord];
    std::strcpy(node->ident, airport);
    node->type = plannode::kAirport;
    node->x = r.x;
    node->z = r.z;
  } else {
    const WaypointRecord& r = db.GetWaypoints()[waypointRecord];
    std::strcpy(node->ident, waypoint);
    node->type = plannode::kIntersection;
    node->x = r.x;
    node->z = r.z;
  }
  return node;
}

// ---- Placement ----

int MapView::LaunchPlacement(PlacementTool tool, chart::Layer layer, int button, int* toolFlag,
                             int* placed) {
  // A hidden layer ends the attempt before any state changes, so the tool stays armed, as it does
  // after a miss further down.
  if (!layers_[layer]) return 0;
  int record = -1;
  char ident[8] = "";
  int hit = 0;
  if (tool == PlacementTool::Enroute) {
    FlightPlanNode node;
    // HitVor can return -1 for overlapping VORs; comparing with 1 refuses that pick instead of
    // opening the dialog for an arbitrary one.
    hit = HitVor(node, &record) == 1;
    std::strcpy(ident, node.ident);
  } else if (tool == PlacementTool::Runway) {
    hit = HitAirport(ident, &record) != 0;
  } else {
    hit = HitIls(ident, &record) == 1;
  }
  if (!hit) return 0;
  // The highlight has to be in place before Refresh, so that the chart behind the modal dialog
  // shows the chosen record lit. IsLit also needs the tool flag, which is therefore cleared after
  // the dialog closes.
  highlightOn_ = 1;
  highlightRecord_ = record;
  std::strcpy(highlightIdent_, ident);
  Refresh();
  // The record under the pointer, not every record that shares its ident.
  *placed = host_->RunPlacementDialog(tool, record) > 0 ? 1 : 0;
  host_->ReleaseButton(button);
  *toolFlag = 0;
  highlightOn_ = 0;
  highlightRecord_ = -1;
  // After a successful placement the caller gets 1 without a redraw here; a cancelled one redraws
  // to take the highlight off.
  if (*placed) return 1;
  Refresh();
  return 0;
}

int MapView::OpenEnrouteDialog() {
  return LaunchPlacement(PlacementTool::Enroute, chart::kVors, chart::kCmdEnrouteTool,
                         &enrouteTool_, &enroutePlaced_);
}

int MapView::OpenRunwayDialog() {
  return LaunchPlacement(PlacementTool::Runway, chart::kAirports, chart::kCmdRunwayTool,
                         &runwayTool_, &runwayPlaced_);
}

int MapView::OpenApproachDialog() {
  return LaunchPlacement(PlacementTool::Approach, chart::kIls, chart::kCmdApproachTool,
                         &approachTool_, &approachPlaced_);
}

// A placement made through a dialog outranks a dragged position, in the order runway, enroute,
// approach. The latitude and longitude count just when none of the three was placed.
void MapView::ResolvePlacement() {
  if (runwayPlaced_) {
    placementKind_ = kPlacementRunway;
  } else if (enroutePlaced_) {
    placementKind_ = kPlacementEnroute;
  } else if (approachPlaced_) {
    // Exact comparison of the coordinates works for an aircraft dragged back to its starting
    // pixel, because DragAircraft then restores the saved values instead of converting the pixel.
    placementKind_ = kPlacementApproach;
  } else if (targetLat_ == startLat_ && targetLon_ == startLon_) {
    return;
  } else {
    placementKind_ = kPlacementLatLong;
    LatLongToWorld(&targetX_, &targetZ_, targetLat_, targetLon_);
    GetMagneticVariation(targetX_, targetZ_, targetVariation_, targetConvergence_);
    // Swaps the convergence of the start for that of the target, so the heading keeps its relation
    // to the local grid. The cast wraps the result to 16 bits: 65000 - 0 + 1000 becomes 464.
    targetHeading_ = static_cast<uint16_t>(targetHeading_ - startConvergence_ + targetConvergence_);
  }
}

std::string MapView::FormatRunwayEntry(const RunwayRecord& runway) {
  // The low six bits are the number and the top two the side, with both set meaning centre: 0x5B
  // gives 27L, 0xDB gives 27C.
  const int number = runway.id & 63;
  const bool left = (runway.id & 0x40) != 0, right = (runway.id & 0x80) != 0;
  const char* letter = left && right ? "C" : left ? "L" : right ? "R" : " ";
  char text[64];
  if (runway.ilsIdent[0] == 'I') {
    char ils[6];
    CopyIdent(ils, sizeof ils, runway.ilsIdent, sizeof runway.ilsIdent);
    std::snprintf(text, sizeof text, "%d%s\t%d\tX\t%d\tILS: %s", number, letter, runway.length,
                  runway.width, ils);
  } else {
    std::snprintf(text, sizeof text, "%d%s\t%d\tX\t%d", number, letter, runway.length,
                  runway.width);
  }
  return text;
}

// Fills runways_ in the same order as the returned entries, so a list index can go straight to
// ApplyRunwaySelection. Clearing first keeps a bad index or failed read from leaving the previous
// airport's runways selectable; airportName is then left as it was.
std::vector<std::string> MapView::FillRunwayList(int airportIndex, std::string* airportName) {
  std::vector<std::string> entries;
  runways_.clear();
  if (airportIndex < 0 || airportIndex >= gNavAidDatabase.GetAirportCount()) return entries;
  chart::AirportDetail detail;
  if (!chart::ReadAirportDetail(gNavAidDatabase.GetAirports()[airportIndex].directoryOffset,
                                &detail, true))
    return entries;
  plat::DebugPrintf("%s, offset %x\n", detail.name.c_str(), detail.detailOffset);
  plat::DebugPrintf("Number of runways:  %d\n", detail.head.runwayCount);
  runways_ = detail.runways;
  if (!runways_.empty()) {
    const RunwayRecord& r = runways_.front();
    const uint32_t x = static_cast<uint32_t>(r.x), z = static_cast<uint32_t>(r.z);
    plat::DebugPrintf("Runway %d: %x%x, %x%x, %d\n", r.id, x >> 16, x & 0xFFFF, z >> 16, z & 0xFFFF,
                      r.heading);
  }
  if (airportName) *airportName = detail.name;
  for (const RunwayRecord& r : runways_) entries.push_back(FormatRunwayEntry(r));
  return entries;
}

// Uses up the list: runways_ is emptied for a valid and an invalid selection alike, so
// FillRunwayList must run again before another choice.
bool MapView::ApplyRunwaySelection(int selection) {
  if (selection < 0 || selection >= static_cast<int>(runways_.size())) {
    runways_.clear();
    return false;
  }
  const RunwayRecord& r = runways_[static_cast<size_t>(selection)];
  targetX_ = r.x;
  targetZ_ = r.z;
  targetHeading_ = r.heading;
  plat::DebugPrintf("X %x, ", static_cast<uint32_t>(targetX_));
  plat::DebugPrintf("Z %x ", static_cast<uint32_t>(targetZ_));
  plat::DebugPrintf("heading %d\n", static_cast<int>(targetHeading_));
  // On the runway: the restart sets the aircraft down on the ground there.
  targetAltitude_ = 6;
  svc::FlightModel().SetAltitude(6);
  // Must come last, since r refers to an element of this vector.
  runways_.clear();
  return true;
}

// ---- Dragging and readout ----

int MapView::IsOnAircraftSymbol() const {
  // The pointer has to be within 5 pixels of the symbol's centre on both axes, and a positive
  // cursorId_ rules the symbol out altogether.
  return cursorId_ <= 0 && std::abs(pointerX_ - symbolX_) < 6 && std::abs(pointerY_ - symbolY_) < 6;
}

void MapView::SaveBackground() {
  if (canvas_) canvas_->SaveBackground();
}

void MapView::RestoreBackground() {
  if (canvas_) canvas_->RestoreBackground();
}

void MapView::BeginDrag() {
  // Draws the chart once without aircraft and captions and saves that picture as the background.
  // Each drag step can then wipe the old symbol by restoring it, without redrawing the layers. The
  // flags go back before the save, as they matter just to this Refresh.
  layers_[chart::kAircraft] = 0;
  noCaptions_ = 1;
  Refresh();
  layers_[chart::kAircraft] = 1;
  noCaptions_ = 0;
  SaveBackground();
  dragStartX_ = pointerX_;
  dragStartY_ = pointerY_;
  dragSymbolX_ = symbolX_;
  dragSymbolY_ = symbolY_;
  // CancelDrag and a return to the starting pixel both depend on these copies.
  savedLat_ = targetLat_;
  savedLon_ = targetLon_;
  dragging_ = 1;
}

void MapView::DragAircraft() {
  RestoreBackground();
  // Moves the symbol by the pointer's travel, so it keeps its distance from the pointer: a symbol
  // at 200 grabbed at 203 and pulled to 213 lands on 210.
  const int px = dragSymbolX_ + (pointerX_ - dragStartX_);
  const int py = dragSymbolY_ + (pointerY_ - dragStartY_);
  if (px == dragSymbolX_ && py == dragSymbolY_) {
    // Back on the pixel it came from: the aircraft has not moved, whatever that pixel's
    // corner reads as.
    targetLat_ = savedLat_;
    targetLon_ = savedLon_;
  } else {
    PixelToLatLong(targetLat_, targetLon_, px, py, LatSpan(level_), LonSpan(level_));
  }
  DrawAircraft();
  host_->InvalidateChart();
  ShowCursorPosition(px, py);
}

void MapView::DropAircraft() {
  dragging_ = 0;
  // Tests the pointer, not the symbol, against the chart's border: with a width of 300 the
  // accepted x runs from 7 to 290. Inside, one more drag step takes in the final pointer position;
  // outside, the move is undone.
  if (6 < pointerX_ && pointerX_ < width_ - 9 && 6 < pointerY_ && pointerY_ < height_ - 7)
    DragAircraft();
  else
    CancelDrag();
}

void MapView::CancelDrag() {
  RestoreBackground();
  targetLat_ = savedLat_;
  targetLon_ = savedLon_;
  DrawAircraft();
  host_->InvalidateChart();
  dragging_ = 0;
}

// Puts back the saved picture and asks for a repaint; the layers themselves are not drawn again.
void MapView::Invalidate() {
  RestoreBackground();
  host_->InvalidateChart();
}

std::string MapView::FormatReadout(double value, bool latitude) const {
  char letter = letters_[0];
  if (!latitude) {
    // Longitude carries its side in the sign, which becomes a letter so that the digits print
    // unsigned: -122.5 reads as 122 degrees 30 minutes with letters_[1].
    letter = value >= 0 ? letters_[3] : letters_[1];
    if (value < 0) value = -value;
  }
  const int d = static_cast<int>(value);
  const double f = value - d;
  // Truncated, not rounded, so the rest passes to the seconds: 47.5078125 gives 47 degrees, 30
  // minutes and 28.125 seconds, printed as 28 at levels 3 and 4.
  const int minutes = static_cast<int>(f * 60);
  // Seconds of what the whole minutes leave; in whole-minute arithmetic they reach 3600.
  double seconds = (f - minutes / 60.0) * 3600.0;
  // Rounding can leave a tiny negative rest when the fraction is a whole number of minutes;
  // without this the last format could print -0.00.
  if (seconds < 0) seconds = 0;
  char text[48];
  if (level_ <= 2)
    std::snprintf(text, sizeof text, "%d\xB0 %d' %c", d, minutes, letter);
  else if (level_ <= 4)
    std::snprintf(text, sizeof text, "%d\xB0 %d' %d\" %c", d, minutes, static_cast<int>(seconds),
                  letter);
  else
    std::snprintf(text, sizeof text, "%d\xB0 %d' %.2f\" %c", d, minutes, seconds, letter);
  return text;
}

void MapView::ShowCursorPosition(int x, int y) {
  // Has to come before FormatReadout, which reads the letters.
  LoadHemisphereLetters();
  double lat = 0, lon = 0;
  PixelToLatLong(lat, lon, x, y, LatSpan(level_), LonSpan(level_));
  host_->SetControlText(chart::kLatitudeReadout, FormatReadout(lat, true).c_str());
  host_->SetControlText(chart::kLongitudeReadout, FormatReadout(lon, false).c_str());
}

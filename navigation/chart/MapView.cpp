/*
 * Sets up and releases one chart at a time, holds its view and zoom level, and keeps the host's
 * toolbar in step with them. Both set-ups destroy the previous chart, load outlines, choose a
 * canvas, update the toolbar and then draw. The view is four edges in degrees, with longitude
 * growing westward, and both conversions between degrees and pixels start from them. Zooming,
 * scrolling and fitting a flight plan replace those edges; the first two then redraw, while the
 * fit leaves drawing to its caller.
 */
#include "navigation/chart/MapView.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "app/services/UiServices.h"
#include "navigation/FlightPlan.h"
#include "navigation/MapProjection.h"
#include "navigation/NavAidDatabase.h"
#include "resources/common/ids.h"

MapView gMapView;

namespace {

// Spans shrink from level 0 to level 7, and the level 0 pair is the size of the frame: 55 - 20 =
// 35 degrees of latitude and 125 - 65 = 60 of longitude.
constexpr ZoomSpanTable kNorthAmerica = {{35.0, 14.583, 7.583, 3.5, 1.167, 0.292, 0.1167, 0.02918},
                                         {60.0, 25.0, 13.0, 6.0, 2.0, 0.5, 0.2, 0.05},
                                         50.0,
                                         25.0,
                                         125.0,
                                         67.0,
                                         55.0,
                                         20.0,
                                         125.0,
                                         65.0};
// This frame crosses the zero meridian, so its east edge is negative: 17.857 - (-25) = 42.857, the
// level 0 longitude span.
constexpr ZoomSpanTable kEurope = {
    {25.0, 10.416667, 5.4164286, 2.5, 0.833333, 0.208571, 0.083333, 0.02084286},
    {42.8571429, 17.8571429, 9.2853062, 4.2857173, 1.428571429, 0.35755029, 0.1428571429,
     0.0357306171},
    59.5,
    35.5,
    17.3571429,
    -24.5,
    60.0,
    35.0,
    17.8571429,
    -25.0};
constexpr int kCaptionNumbers[chart::kLevels] = {4800, 2000, 1000, 500, 160, 40, 16, 4};

// The upper bound comes before the lower one, matching the order of the centre bounds in
// ZoomSpanTable.
double Clamp(double v, double maximum, double minimum) {
  if (v > maximum) return maximum;
  if (v < minimum) return minimum;
  return v;
}

}  // namespace

const ZoomSpanTable& RegionSpanTable(int region) { return region == 1 ? kEurope : kNorthAmerica; }

// The table is constexpr, so it is ready before gMapView is constructed, whatever the order of
// static initialisation.
MapView::MapView() : spans_(kNorthAmerica) {}

MapView::~MapView() = default;

// Destroy has to run before host_ returns to windowHost_, so that the cursor is taken off through
// the host that showed it. The edges end up all zero, so SetEdges or FitFlightPlan must supply a
// view before coordinates convert to useful pixels.
void MapView::Reset() {
  Destroy();
  spans_ = kNorthAmerica;
  regionFlag_ = 0;
  level_ = previousLevel_ = 0;
  north_ = south_ = west_ = east_ = centreLat_ = centreLon_ = 0;
  for (int& layer : layers_) layer = 0;
  routeLat_.clear();
  routeLon_.clear();
  captionsBuilt_ = false;
  lettersLoaded_ = false;
  cursorId_ = 0;
  testCanvas_ = nullptr;
  host_ = &windowHost_;
  SetWindows(nullptr, nullptr, nullptr);
}

void MapView::SetWindows(plat::Hwnd dialog, plat::Hwnd chart, plat::Hwnd toolbar) {
  hostDialog_ = dialog;
  chartControl_ = chart;
  toolbar_ = toolbar;
  windowHost_.Attach(dialog, chart, toolbar);
}

// Only region 1 has an effect; the way back to region 0 is Reset. The level and the edges keep
// their values.
void MapView::SetRegion(int region) {
  if (region != 1) return;
  spans_ = kEurope;
  regionFlag_ = 1;
}

// The level is left alone, so the edges should lie as far apart as its spans. PixelToLatLong works
// from spans and LatLongToPixel from edges, and they agree only when the two match.
void MapView::SetEdges(double north, double south, double west, double east) {
  north_ = north;
  south_ = south;
  west_ = west;
  east_ = east;
  centreLat_ = (north + south) / 2;
  centreLon_ = (west + east) / 2;
}

// ---- Set-up and release ----

void MapView::BuildZoomCaptions() {
  if (captionsBuilt_) return;
  // With at most seven characters of unit, a four-digit number, a space and the terminator, a
  // caption takes 13 bytes of the 20.
  std::string unit = svc::PackText(IDS_CHART_ZOOM_UNIT).substr(0, 7);
  for (int i = 0; i < chart::kLevels; ++i) {
    char text[20];
    std::snprintf(text, sizeof text, "%d %s", kCaptionNumbers[i], unit.c_str());
    zoomCaptions_[i] = text;
  }
  captionsBuilt_ = true;
}

// A level outside 0 to 7 gets the nearest caption. The pointer leads into zoomCaptions_ and holds
// until the captions are built again after a Reset.
const char* MapView::GetZoomCaption(int level) {
  BuildZoomCaptions();
  return zoomCaptions_[level < 0 ? 0 : level > 7 ? 7 : level].c_str();
}

// waterLoaded_ tells a chart that wants no water from one whose water outline came back empty.
void MapView::LoadOutlines(bool withWater) {
  states_ = LoadOutline(outline::kStates);
  coarseCoast_ = LoadOutline(outline::kCoarseCoast);
  water_.clear();
  waterLoaded_ = false;
  if (withWater) {
    water_ = LoadOutline(outline::kWater);
    waterLoaded_ = true;
  }
  detailedCoast_ = LoadOutline(outline::kDetailedCoast);
}

void MapView::SetOutline(OutlineKind kind, ChartOutline points) {
  switch (kind) {
    case OutlineKind::States:
      states_ = std::move(points);
      break;
    case OutlineKind::CoarseCoast:
      coarseCoast_ = std::move(points);
      break;
    case OutlineKind::Water:
      water_ = std::move(points);
      waterLoaded_ = true;
      break;
    case OutlineKind::DetailedCoast:
      detailedCoast_ = std::move(points);
      break;
  }
}

// The centre is that of the area inside the margins: for the position dialog (556 - 4) / 2 = 276
// and (326 - 4) / 2 = 161.
void MapView::SetUpCommon(int width, int height) {
  Destroy();
  height_ = height;
  width_ = width;
  margin_ = chart::kMargin;
  centreX_ = (width_ - 2 * margin_) / 2;
  centreY_ = (height_ - 2 * margin_) / 2;
}

// SetUpCommon must come first, since the canvas is made from width_ and height_. Apart from the
// aircraft, the layers keep their earlier values, and PressLayerButtons shows them on the toolbar.
void MapView::Init() {
  SetUpCommon(chart::kPositionWidth, chart::kPositionHeight);
  LoadOutlines(false);
  BuildZoomCaptions();
  ReadAircraftPosition();
  zoomInTool_ = zoomOutTool_ = 0;
  enrouteTool_ = runwayTool_ = approachTool_ = 0;
  addWaypointTool_ = deleteWaypointTool_ = 0;
  // Results of an earlier dialog are dropped here, so they cannot be taken for this one's.
  placementKind_ = kPlacementNone;
  runwayPlaced_ = enroutePlaced_ = approachPlaced_ = 0;
  highlightOn_ = 0;
  layers_[chart::kAircraft] = 1;
  if (testCanvas_) {
    canvas_ = testCanvas_;
  } else {
    gdiCanvas_ = std::make_unique<GdiChartCanvas>(chartControl_, width_, height_);
    canvas_ = gdiCanvas_.get();
  }
  PressLayerButtons();
  UpdateToolbar();
  dragging_ = 0;
  ShowZoomLabel();
  Draw();
}

// Unlike Init, this fixes most of the layers: airports on; aircraft, radio aids, airways and
// intersections off. Choices made for those in the position dialog do not carry over. Water is
// loaded in region 0 only, and placementKind_ is left as it was.
void MapView::InitForPlanner() {
  SetUpCommon(chart::kPlannerWidth, chart::kPlannerHeight);
  LoadOutlines(regionFlag_ == 0);
  BuildZoomCaptions();
  zoomInTool_ = zoomOutTool_ = addWaypointTool_ = deleteWaypointTool_ = 0;
  enrouteTool_ = runwayTool_ = approachTool_ = 0;
  layers_[chart::kAircraft] = 0;
  if (testCanvas_) {
    canvas_ = testCanvas_;
  } else {
    gdiCanvas_ = std::make_unique<GdiChartCanvas>(chartControl_, width_, height_);
    canvas_ = gdiCanvas_.get();
  }
  layers_[chart::kVors] = layers_[chart::kNdbs] = layers_[chart::kIls] = 0;
  layers_[chart::kAirways] = layers_[chart::kIntersections] = 0;
  layers_[chart::kAirports] = 1;
  UpdateToolbar();
  ShowZoomLabel();
  Draw();
}

// A second call finds no canvas and no outlines and returns without touching the host. The
// outlines are tested as well because SetOutline can fill them without a set-up. The edges, level
// and layers survive.
void MapView::Destroy() {
  // The hosts reach this from OK, Cancel, the close button and a completed placement.
  if (!canvas_ && states_.empty() && coarseCoast_.empty() && water_.empty() &&
      detailedCoast_.empty())
    return;
  SetCursor(0);
  ClearMarks();
  states_.clear();
  coarseCoast_.clear();
  water_.clear();
  detailedCoast_.clear();
  waterLoaded_ = false;
  runways_.clear();
  // Cleared before the canvas is freed, so it does not dangle; a canvas from UseCanvas is only let
  // go, not deleted.
  canvas_ = nullptr;
  gdiCanvas_.reset();
}

// ---- Geometry ----

namespace {
// Outline points come from files: a point far off the chart (or not a number) still gives
// a pixel that the clipping throws away.
int ToPixel(double v) {
  constexpr double kFar = 1.0e7;
  // The negated test also catches NaN, for which every comparison is false. Limiting comes before
  // the cast because converting a double outside the range of int is undefined behaviour.
  if (!(v > -kFar)) return static_cast<int>(-kFar);
  if (v > kFar) return static_cast<int>(kFar);
  return static_cast<int>(v);
}
}  // namespace

// Pixels count from the north-west corner of the area inside the margins. With edges 125 and 65 on
// the position chart, longitude 95 gives 552 * (95 - 125) / (65 - 125) = 276. Equal edges divide
// by zero, and ToPixel turns the result into a limit value.
void MapView::LatLongToPixel(int& px, int& py, double lat, double lon) const {
  px = ToPixel((width_ - 2 * margin_) * (lon - west_) / (east_ - west_));
  py = ToPixel((height_ - 2 * margin_) * (lat - north_) / (south_ - north_));
}

// The inverse, with the spans passed in because SetView converts a click after level_ has already
// changed. Pixel 276 with west edge 125 and span 60 gives 125 - 276 * 60 / 552 = 95.
void MapView::PixelToLatLong(double& lat, double& lon, int px, int py, double latSpan,
                             double lonSpan) const {
  lat = north_ - py * latSpan / (height_ - 2 * margin_);
  lon = west_ - px * lonSpan / (width_ - 2 * margin_);
}

// A point exactly on an edge counts as outside.
bool MapView::IsInside(double lat, double lon) const {
  return lat < north_ && lat > south_ && lon < west_ && lon > east_;
}

// Moves the centre to a pixel of the current view: mode 1 changes longitude, 2 latitude, 3 both.
// The pixel is read with the spans of previousLevel_, because the edges still belong to that
// level, and the new edges use those of level. Level 0 leaves the edges and centre untouched.
void MapView::SetView(int level, int px, int py, int mode) {
  if (mode == 0 || level == 0) return;
  double lat = 0, lon = 0;
  PixelToLatLong(lat, lon, px, py, LatSpan(previousLevel_), LonSpan(previousLevel_));
  lat = Clamp(lat, spans_.centreLatMax, spans_.centreLatMin);
  lon = Clamp(lon, spans_.centreLonMax, spans_.centreLonMin);
  if (mode == 3 || mode == 2) {
    centreLat_ = lat;
    north_ = centreLat_ + LatSpan(level) / 2;
    south_ = centreLat_ - LatSpan(level) / 2;
  }
  if (mode == 3 || mode == 1) {
    centreLon_ = lon;
    west_ = centreLon_ + LonSpan(level) / 2;
    east_ = centreLon_ - LonSpan(level) / 2;
  }
}

// Returns 1 when a zoom tool took the click, even if the level was already at its limit, and 0
// when the click is free for other uses.
int MapView::ApplyZoomClick() {
  int step = 0;
  if (zoomInTool_)
    step = level_ < chart::kMaxLevel ? 1 : 0;
  else if (zoomOutTool_)
    step = level_ > 0 ? -1 : 0;
  else
    return 0;
  if (step != 0) {
    previousLevel_ = level_;
    level_ += step;
    ShowZoomLabel();
    // On reaching level 0 or 7 this switches the zoom tool off, so the step has to be worked out
    // before it.
    UpdateToolbar();
    SetView(level_, pointerX_, pointerY_, 3);
    Draw();
  }
  return 1;
}

// Directions 0 to 3 are up, down, left and right. At level 1 on the position chart, up moves the
// centre north by 80 * 14.583 / 322, about 3.62 degrees, unless the centre bound stops it.
void MapView::Scroll(int direction) {
  if (direction < 0 || direction > 3) return;
  // The edges already have the spans of level_; after a zoom, the old value would make SetView
  // misread the pixel.
  previousLevel_ = level_;
  switch (direction) {
    case 0:
      SetView(level_, centreX_, centreY_ - chart::kScrollStep, 2);
      break;
    case 1:
      SetView(level_, centreX_, centreY_ + chart::kScrollStep, 2);
      break;
    case 2:
      SetView(level_, centreX_ - chart::kScrollStep, centreY_, 1);
      break;
    default:
      SetView(level_, centreX_ + chart::kScrollStep, centreY_, 1);
      break;
  }
  Draw();
}

void MapView::Refresh() {
  PressLayerButtons();
  UpdateToolbar();
  Draw();
}

namespace {

// The world position of a plan node's record; the node's own position when the kind has no
// records or the record is gone, so that the fit and the drawing read a real place.
void NodePosition(const FlightPlanNode& node, int32_t* x, int32_t* z) {
  const NavAidDatabase& db = gNavAidDatabase;
  *x = node.x;
  *z = node.z;
  char ident[8];
  // The first record with the node's ident wins. strcmp needs a terminated string, so the record's
  // field is first copied with its size.
  auto same = [&](const char* field, size_t size) {
    CopyIdent(ident, sizeof ident, field, size);
    return std::strcmp(ident, node.ident) == 0;
  };
  switch (node.type) {
    case plannode::kAirport:
      for (int i = 0; i < db.GetAirportCount(); ++i)
        if (same(db.GetAirports()[i].ident, sizeof db.GetAirports()[i].ident)) {
          *x = db.GetAirports()[i].x;
          *z = db.GetAirports()[i].z;
          return;
        }
      break;
    case plannode::kVor:
      for (int i = 0; i < db.GetVorCount(); ++i)
        if (same(db.GetVors()[i].ident, sizeof db.GetVors()[i].ident)) {
          *x = db.GetVors()[i].x;
          *z = db.GetVors()[i].z;
          return;
        }
      break;
    case plannode::kNdb:
      for (int i = 0; i < db.GetNdbCount(); ++i) {
        const NdbRecord& r = db.GetNdbs()[i];
        if (same(r.ident, sizeof r.ident) && r.x == node.x && r.z == node.z) return;
      }
      break;
    case plannode::kIntersection:
      for (int i = 0; i < db.GetWaypointCount(); ++i)
        if (same(db.GetWaypoints()[i].ident, sizeof db.GetWaypoints()[i].ident)) {
          *x = db.GetWaypoints()[i].x;
          *z = db.GetWaypoints()[i].z;
          return;
        }
      break;
    default:
      break;
  }
}

}  // namespace

// Stores one route point per node, then picks the closest level that shows them all. Nothing is
// drawn, and the toolbar is not updated.
void MapView::FitFlightPlan(const FlightPlan& plan) {
  const int count = plan.GetNodeCount();
  routeLat_.assign(static_cast<size_t>(count), 0.0);
  routeLon_.assign(static_cast<size_t>(count), 0.0);
  if (count <= 0) return;
  double minLat = 0, maxLat = 0, minLon = 0, maxLon = 0;
  for (int i = 0; i < count; ++i) {
    int32_t x = 0, z = 0;
    NodePosition(plan.GetNode(i), &x, &z);
    WorldToLatLong(&routeLat_[i], &routeLon_[i], x, z);
    const double lat = routeLat_[i], lon = routeLon_[i];
    if (i == 0) {
      minLat = maxLat = lat;
      minLon = maxLon = lon;
      continue;
    }
    if (lat < minLat)
      minLat = lat;
    else if (lat > maxLat)
      maxLat = lat;
    if (lon < minLon)
      minLon = lon;
    else if (lon > maxLon)
      maxLon = lon;
  }
  // While waypoints are being added or deleted only the route is refreshed, so the chart does not
  // shift under the pointer.
  if (addWaypointTool_ || deleteWaypointTool_) return;
  centreLat_ = (maxLat + minLat) / 2;
  centreLon_ = (maxLon + minLon) / 2;
  // Tried from the closest level outwards. In North America a plan 3 degrees high and 5 wide stops
  // at level 3 (3.5 and 6), since level 4 has only 1.167 and 2. A single node gets level 7, and a
  // plan too large for level 0 keeps the current level.
  for (int level = chart::kMaxLevel; level >= 0; --level) {
    if (LatSpan(level) > maxLat - minLat && LonSpan(level) > maxLon - minLon) {
      level_ = level;
      break;
    }
  }
  north_ = LatSpan(level_) / 2 + centreLat_;
  south_ = north_ - LatSpan(level_);
  west_ = LonSpan(level_) / 2 + centreLon_;
  east_ = west_ - LonSpan(level_);
}

// ---- Tools and toolbar ----

void MapView::SetCursor(int id) {
  // The window host needs a chart window to show a cursor; a host given to UseHost is called even
  // without one.
  if (!chartControl_ && host_ == &windowHost_) {
    cursorId_ = 0;
    return;
  }
  cursorId_ = id;
  if (!host_->SetChartCursor(id)) cursorId_ = 0;
}

namespace {
// Switching a tool off removes the cursor only if it is that tool's own, so clearing the zoom-out
// tool leaves an add-waypoint cursor in place. The flags of other tools are not touched.
void SetTool(MapView& view, int* flag, int on, int cursor) {
  *flag = on;
  if (on)
    view.SetCursor(cursor);
  else if (view.GetCursorId() == cursor)
    view.SetCursor(0);
}
}  // namespace

void MapView::SetZoomInMode(int on) { SetTool(*this, &zoomInTool_, on, chart::kCursorZoomIn); }
void MapView::SetZoomOutMode(int on) { SetTool(*this, &zoomOutTool_, on, chart::kCursorZoomOut); }
void MapView::SetAddWaypointMode(int on) {
  SetTool(*this, &addWaypointTool_, on, chart::kCursorAddWaypoint);
}
void MapView::SetDeleteWaypointMode(int on) {
  SetTool(*this, &deleteWaypointTool_, on, chart::kCursorDeleteWaypoint);
}

// Levels 1, 2 and 6 set only the zoom buttons, so the others keep what the last of levels 0, 3, 4
// or 5 gave them. Level 4 serves both directions: zooming in from 3 enables the enroute and runway
// tools, and zooming out from 5 disables the ILS and approach buttons.
void MapView::UpdateToolbar() {
  MapHost& h = *host_;
  auto enable = [&h](std::initializer_list<int> ids, bool on) {
    for (int id : ids) h.SetButtonEnabled(id, on);
  };
  switch (level_) {
    case 0:
      h.ReleaseButton(chart::kCmdZoomOut);
      enable({chart::kCmdZoomOut}, false);
      SetZoomOutMode(0);
      enable({chart::kCmdZoomIn}, true);
      enable({chart::kCmdEnrouteTool, chart::kCmdRunwayTool, chart::kCmdReserved, chart::kCmdIls,
              chart::kCmdApproachTool},
             false);
      break;
    case 3:
      enable({chart::kCmdEnrouteTool, chart::kCmdRunwayTool}, false);
      enable({chart::kCmdZoomOut, chart::kCmdZoomIn}, true);
      break;
    case 4:
      enable({chart::kCmdReserved}, false);
      enable({chart::kCmdEnrouteTool, chart::kCmdRunwayTool}, true);
      enable({chart::kCmdIls, chart::kCmdApproachTool}, false);
      enable({chart::kCmdZoomOut, chart::kCmdZoomIn}, true);
      break;
    case 5:
      enable({chart::kCmdReserved, chart::kCmdIls, chart::kCmdApproachTool, chart::kCmdZoomOut,
              chart::kCmdZoomIn},
             true);
      break;
    case 7:
      h.ReleaseButton(chart::kCmdZoomIn);
      enable({chart::kCmdZoomIn}, false);
      SetZoomInMode(0);
      enable({chart::kCmdZoomOut}, true);
      break;
    default:
      enable({chart::kCmdZoomOut, chart::kCmdZoomIn}, true);
      break;
  }
}

namespace {
struct LayerButton {
  chart::Layer layer;
  int command;
};
// A table is needed because commands do not follow layer order: airways come before intersections
// as layers, but their commands are 5006 and 5005. The aircraft layer has no button.
constexpr LayerButton kLayerButtons[] = {
    {chart::kAirports, chart::kCmdAirports}, {chart::kVors, chart::kCmdVors},
    {chart::kNdbs, chart::kCmdNdbs},         {chart::kIls, chart::kCmdIls},
    {chart::kAirways, chart::kCmdAirways},   {chart::kIntersections, chart::kCmdIntersections},
    {chart::kReserved, chart::kCmdReserved}, {chart::kFrequencies, chart::kCmdFrequencies}};
}  // namespace

// Only presses buttons; those of layers that are off are left as they are.
void MapView::PressLayerButtons() {
  for (const LayerButton& b : kLayerButtons)
    if (layers_[b.layer]) host_->SetButtonChecked(b.command, true);
}

// The flags in layers_ stay set, so PressLayerButtons can restore the buttons later. The
// frequencies button is left alone.
void MapView::ReleaseLayerButtons() {
  for (const LayerButton& b : kLayerButtons)
    if (b.command != chart::kCmdFrequencies) host_->SetButtonChecked(b.command, false);
}

void MapView::ShowZoomLabel() {
  host_->SetControlText(chart::kZoomCaption, GetZoomCaption(level_));
}

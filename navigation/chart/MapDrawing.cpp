// The chart's picture: background, grid with its captions, outlines, the layers in their
// order, the aircraft symbol and the planner's route.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "app/services/UiServices.h"
#include "navigation/FlightPlan.h"
#include "navigation/MapProjection.h"
#include "navigation/NavEnvironment.h"
#include "navigation/chart/MagneticVariation.h"
#include "navigation/chart/MapView.h"
#include "resources/common/ids.h"

namespace {

// A grid line lies where a whole number of 1/scale degrees divides by multiple: {10, 5} draws one
// every half degree, {100, 1} one every hundredth.
struct GridStep {
  int scale;     // F
  int multiple;  // M
};
constexpr GridStep kGridSteps[chart::kLevels] = {{1, 5},  {1, 5},  {1, 2},   {1, 1},
                                                 {10, 5}, {10, 1}, {100, 5}, {100, 1}};

// A full circle of 65536 units divided by 360 degrees.
constexpr double kAngleUnitsPerDegree = 182.04;

// A stroke of the aircraft symbol: start and end offsets from the symbol pixel.
struct Stroke {
  int x0, y0, x1, y1;
};
// The rows follow the result of HeadingOctant. An end offset lies one pixel beyond the last one
// drawn, since a line leaves its end pixel unset: -4 to 5 covers -4 to 4.
constexpr Stroke kSymbol[8][3] = {
    {{-4, -1, 5, -1}, {-2, 3, 3, 3}, {0, -4, 0, 5}},     // N
    {{-2, -4, 5, 3}, {-4, 2, -1, 5}, {-3, 3, 4, -4}},    // NE
    {{-4, 0, 5, 0}, {-3, -2, -3, 3}, {1, -4, 1, 5}},     // E
    {{-3, -3, 4, 4}, {-4, -2, -1, -5}, {-2, 4, 5, -3}},  // SE
    {{-4, 1, 5, 1}, {-2, -3, 3, -3}, {0, -4, 0, 5}},     // S
    {{-4, -2, 3, 5}, {2, -4, 5, -1}, {-3, 3, 4, -4}},    // SW
    {{-4, 0, 5, 0}, {-1, -4, -1, 5}, {3, -2, 3, 3}},     // W
    {{-4, 2, 3, -5}, {2, 4, 5, 1}, {-3, -3, 4, 4}},      // NW
};

constexpr const char* kDegree = "\xB0";

}  // namespace

void MapView::LoadHemisphereLetters() {
  if (lettersLoaded_) return;
  const std::string text = svc::PackText(IDS_CHART_HEMISPHERES);
  // A shorter text leaves the letters as they were, and it is not asked for again. The captions
  // use letter 0 for latitudes, 1 for negative and 3 for positive longitudes.
  if (text.size() >= 4) std::memcpy(letters_, text.data(), 4);
  letters_[4] = 0;
  lettersLoaded_ = true;
}

// Paints from back to front, so that later layers cover earlier ones: grid, outlines, navigation
// layers, then the aircraft. The planner's route is not part of this; DrawFlightPlan adds it in a
// call of its own.
void MapView::Draw() {
  if (!canvas_) return;
  LoadHemisphereLetters();
  canvas_->Clear();
  canvas_->SetFont(ChartFont::Label);
  if (level_ == 0)
    SetEdges(spans_.frameNorth, spans_.frameSouth, spans_.frameWest, spans_.frameEast);
  const GridStep step = kGridSteps[level_];
  int count = 0;
  // Counting in whole steps keeps rounding errors from adding up. At level 4, north 41.25 and
  // south 40.25 run i from 412 down to 402, and the multiples of 5 give lines at 41.0 and 40.5.
  for (int i = static_cast<int>(north_ * step.scale); i >= static_cast<int>(south_ * step.scale);
       --i)
    if (i % step.multiple == 0)
      DrawParallel(south_, north_, static_cast<double>(i) / step.scale, count);
  // count is the number of lines drawn, so the captions beyond it, perhaps still showing from an
  // earlier draw, are hidden.
  if (!noCaptions_)
    for (int c = count; c < 8; ++c) host_->HideControl(chart::kLatitudeCaptions[c]);
  count = 0;
  // Longitude is positive west, so the west edge has the larger value and the loop counts down to
  // the east.
  for (int i = static_cast<int>(west_ * step.scale); i >= static_cast<int>(east_ * step.scale); --i)
    if (i % step.multiple == 0)
      DrawMeridian(east_, west_, static_cast<double>(i) / step.scale, count);
  if (!noCaptions_)
    for (int c = count; c < 12; ++c) host_->HideControl(chart::kLongitudeCaptions[c]);
  DrawOutlines();
  // DrawOutlines draws the coarse coast up to level 3, so a picture holds one coast or the other.
  if (level_ >= 4) DrawDetailedOutlines();
  ClearMarks();
  if (level_ >= 5 && layers_[chart::kReserved]) DrawReservedLayer();
  if (layers_[chart::kAirways]) DrawAirways();
  if (layers_[chart::kIntersections]) DrawWaypoints();
  if (layers_[chart::kNdbs]) DrawNdbs();
  if (layers_[chart::kVors]) DrawVors();
  if (layers_[chart::kAirports]) DrawAirports();
  if (level_ >= 5 && layers_[chart::kIls]) DrawIls();
  if (layers_[chart::kAircraft]) DrawAircraft();
  canvas_->SetFont(ChartFont::Label);
  host_->InvalidateChart();
}

// The precision follows the grid spacing: whole degrees up to level 3, half degrees at 4, whole
// minutes at 5 and 6, tenths of a minute at 7.
std::string MapView::FormatParallel(double lat) const {
  const int d = static_cast<int>(lat);
  // The fraction can fall just short of the true value. For 40.3 it is slightly below 0.3, and
  // times 60 it would truncate to 17 minutes; the factor 60.01 below makes it 18.
  const double f = lat - d;
  char text[32];
  if (level_ <= 3)
    std::snprintf(text, sizeof text, "%d%s", d, kDegree);
  else if (level_ == 4)
    std::snprintf(text, sizeof text, static_cast<int>(lat * 10) % 10 != 0 ? "%d%s 30'" : "%d%s 0'",
                  d, kDegree);
  else if (level_ <= 6)
    std::snprintf(text, sizeof text, "%d%s %d'", d, kDegree, static_cast<int>(f * 60.01));
  else
    std::snprintf(text, sizeof text, "%d%s %.1f'", d, kDegree, f * 60.0);
  std::string out = text;
  if (regionFlag_) out += letters_[0];
  return out;
}

std::string MapView::FormatMeridian(double lon) const {
  // The degrees are shown without a sign and the hemisphere letter takes its place, so -0.5 keeps
  // its side although its degrees are 0. Longitude 0 gets no letter.
  const int d = static_cast<int>(std::fabs(lon));
  const double f = lon - std::trunc(lon);
  char text[32];
  if (level_ <= 3)
    std::snprintf(text, sizeof text, "%d%s", d, kDegree);
  else if (level_ == 4)
    std::snprintf(text, sizeof text, static_cast<int>(lon * 10) % 10 != 0 ? "%d%s 30'" : "%d%s 0'",
                  d, kDegree);
  else if (level_ <= 6)
    std::snprintf(text, sizeof text, "%d%s %d'", d, kDegree,
                  static_cast<int>(std::fabs(f * 60.01)));
  else
    std::snprintf(text, sizeof text, "%d%s %.1f'", d, kDegree, std::fabs(f * 60.0));
  std::string out = text;
  if (regionFlag_ && lon < 0) out += letters_[1];
  if (regionFlag_ && lon > 0) out += letters_[3];
  return out;
}

void MapView::DrawParallel(double south, double north, double lat, int& count) {
  // Linear between the edges, north at the top: with height 400, margin 0, north 42 and south 40,
  // latitude 41 falls on row 200.
  const int y = static_cast<int>((height_ - 2 * margin_) * (lat - north) / (south - north));
  // A line outside the margins returns before count grows, so the caption controls are used
  // without gaps.
  if (y < margin_ || y >= height_ - margin_) return;
  canvas_->SetPen(chart::kGridColour, 1);
  canvas_->Line(margin_, y, width_ - margin_, y);
  // There are eight caption controls; further lines are drawn without one.
  if (!noCaptions_ && count < 8) {
    const plat::Point at = host_->ChartToDialog({0, y});
    const int id = chart::kLatitudeCaptions[count];
    // The box is 45 wide and starts 45 to the left, so it ends at the chart's left edge.
    host_->PlaceControl(id, at.x - 45, at.y - 6, 45, 15);
    host_->SetControlText(id, FormatParallel(lat).c_str());
  }
  ++count;
}

void MapView::DrawMeridian(double east, double west, double lon, int& count) {
  // West is the left edge: with width 500, margin 0, west 80 and east 70, longitude 75 falls on
  // column 250.
  const int x = static_cast<int>((width_ - 2 * margin_) * (lon - west) / (east - west));
  if (x < margin_ || x >= width_ - margin_) return;
  canvas_->SetPen(chart::kGridColour, 1);
  canvas_->Line(x, margin_, x, height_ - margin_);
  if (!noCaptions_ && count < 12) {
    const plat::Point at = host_->ChartToDialog({x, height_ - 1});
    // Longer captions start further left so that they stay roughly under their line: minutes from
    // level 4 on and three-digit degrees both add width.
    int dx = 6;
    if (level_ >= 4)
      dx = lon >= 100 ? 13 : 9;
    else if (lon >= 100)
      dx = 9;
    const int id = chart::kLongitudeCaptions[count];
    host_->PlaceControl(id, at.x - dx, at.y + 10, 55, 15);
    host_->SetControlText(id, FormatMeridian(lon).c_str());
  }
  ++count;
}

// The points are taken by value because ClipLine moves them, while the caller still needs the
// unclipped ones for its next segment.
void MapView::DrawClippedSegment(plat::Point a, plat::Point b) {
  if (ClipLine(a, b)) canvas_->Line(a.x, a.y, b.x, b.y);
}

void MapView::WalkOutline(const ChartOutline& points) {
  bool penUp = true;
  plat::Point previous{0, 0};
  for (const OutlinePoint& p : points) {
    if (IsSeparator(p)) {
      penUp = true;
      continue;
    }
    plat::Point here{0, 0};
    LatLongToPixel(here.x, here.y, p.latitude, p.longitude);
    // The first point after a separator only sets the start, so separate lines are not joined.
    if (penUp)
      penUp = false;
    else
      DrawClippedSegment(previous, here);
    // Updated even when the segment was clipped away, so a line that comes back into view enters
    // at the right place.
    previous = here;
  }
}

void MapView::DrawOutlines() {
  canvas_->SetPen(chart::kStateColour, 1);
  WalkOutline(states_);
  if (level_ <= 3) {
    canvas_->SetPen(chart::kCoastColour, 1);
    WalkOutline(coarseCoast_);
  }
}

void MapView::DrawWaterRings() {
  // A ring is as long as its file makes it; the buffer grows with it.
  std::vector<plat::Point> ring;
  bool anyInside = false;
  for (size_t i = 0; i < water_.size(); ++i) {
    const OutlinePoint& p = water_[i];
    if (IsSeparator(p)) {
      // A ring is drawn when its separator arrives and only if at least one of its points is in
      // view. Repeating the first point closes it, as Polyline does not.
      if (i != 0 && anyInside && !ring.empty()) {
        ring.push_back(ring.front());
        canvas_->Polyline(ring.data(), static_cast<int>(ring.size()));
      }
      ring.clear();
      anyInside = false;
      continue;
    }
    plat::Point here{0, 0};
    LatLongToPixel(here.x, here.y, p.latitude, p.longitude);
    ring.push_back(here);
    if (IsInside(p.latitude, p.longitude)) anyInside = true;
  }
}

void MapView::DrawDetailedOutlines() {
  if (regionFlag_ == 0 && !waterLoaded_) {
    host_->ShowWaitCursor();
    water_ = LoadOutline(outline::kWater);
    // Set even when the file gave no points, so the load is not repeated on each draw.
    waterLoaded_ = true;
    host_->ShowArrowCursor();
  }
  canvas_->SetPen(chart::kCoastColour, 1);
  DrawWaterRings();
  WalkOutline(detailedCoast_);
}

// One bit for each side a pixel lies beyond: 1 below, 2 above, 4 right, 8 left. Inside gives 0,
// and beyond the lower right corner gives 5.
uint16_t MapView::OutCode(int x, int y) const {
  uint16_t code = 0;
  if (x > width_ - margin_ - 1)
    code = 4;
  else if (x < margin_)
    code = 8;
  if (y > height_ - margin_ - 1)
    code |= 1;
  else if (y < margin_)
    code |= 2;
  return code;
}

// Cohen-Sutherland clipping, which moves a and b in place and returns 1 when a part remains
// visible. With a 100 by 100 picture and no margin, the line from (50, 50) to (150, 50) has its
// end moved to (99, 50).
int MapView::ClipLine(plat::Point& a, plat::Point& b) const {
  uint16_t codeA = OutCode(a.x, a.y), codeB = OutCode(b.x, b.y);
  const int right = width_ - margin_ - 1, bottom = height_ - margin_ - 1;
  // Each pass moves one end onto an edge; four edges end it.
  for (int pass = 0; pass < 8; ++pass) {
    if (!(codeA | codeB)) return 1;
    // Both ends lie beyond the same side, so no part can be visible.
    if (codeA & codeB) return 0;
    const bool first = codeA != 0;
    const uint16_t code = first ? codeA : codeB;
    const double dx = static_cast<double>(b.x) - a.x;
    // Recomputed in each pass from the current ends. A vertical line has no finite slope, and the
    // dx test below keeps it from being used.
    const double slope = (static_cast<double>(b.y) - a.y) / dx;
    plat::Point p{0, 0};
    // The slope is not 0 here: both ends of a level line would share the bit for above or below
    // and be rejected already.
    if (code & 3) {
      p.y = (code & 1) ? bottom : margin_;
      p.x = dx == 0 ? a.x : a.x + static_cast<int>((p.y - a.y) / slope);
    } else {
      p.x = (code & 4) ? right : margin_;
      p.y = a.y + static_cast<int>((p.x - a.x) * slope);
    }
    if (first) {
      a = p;
      codeA = OutCode(a.x, a.y);
    } else {
      b = p;
      codeB = OutCode(b.x, b.y);
    }
  }
  // Should the passes run out, the line counts as visible only if both ends are inside.
  return !(codeA | codeB);
}

int MapView::HeadingOctant(uint16_t heading, int16_t variation, int16_t convergence) {
  const int32_t difference = static_cast<int32_t>(heading) - variation - convergence;
  // The difference can lie below 0 or past a full circle: wrap it before the table.
  int deg = static_cast<int>(difference / kAngleUnitsPerDegree);
  deg = ((deg % 360) + 360) % 360;
  // Each octant spans 45 degrees: 23 to 67 gives 1, and 90 gives (90 - 23) / 45 + 1 = 2, the east
  // symbol. The rest, 338 to 22, is north.
  if (deg >= 23 && deg <= 337) return (deg - 23) / 45 + 1;
  return 0;
}

void MapView::ReadAircraftPosition() {
  const NavAircraftState aircraft = NavEnv().GetAircraft();
  WorldToLatLong(&targetLat_, &targetLon_, aircraft.x, aircraft.z);
  if (targetLat_ >= spans_.frameSouth && targetLat_ <= spans_.frameNorth &&
      targetLon_ >= spans_.frameEast && targetLon_ <= spans_.frameWest) {
    GetMagneticVariation(aircraft.x, aircraft.z, startVariation_, startConvergence_);
  } else {
    // Outside the region's frame the symbol goes to world 0, 0 with the variation found there;
    // altitude and heading are still the aircraft's own.
    WorldToLatLong(&targetLat_, &targetLon_, 0, 0);
    GetMagneticVariation(0, 0, startVariation_, startConvergence_);
  }
  // The start values keep the position as read, apart from the target.
  startLat_ = targetLat_;
  startLon_ = targetLon_;
  targetAltitude_ = aircraft.y;
  targetHeading_ = aircraft.heading;
  octant_ = HeadingOctant(aircraft.heading, startVariation_, startConvergence_);
}

void MapView::AircraftStrokes(int width, int colour) {
  canvas_->SetPen(colour, width);
  for (const Stroke& s : kSymbol[octant_])
    canvas_->Line(symbolX_ + s.x0, symbolY_ + s.y0, symbolX_ + s.x1, symbolY_ + s.y1);
}

void MapView::DrawAircraft() {
  if (!canvas_ || !IsInside(targetLat_, targetLon_)) return;
  LatLongToPixel(symbolX_, symbolY_, targetLat_, targetLon_);
  // The wide black strokes go first and leave a dark rim around the coloured ones.
  AircraftStrokes(3, chart::kBlack);
  AircraftStrokes(1, chart::kAircraftColour);
}

void MapView::DrawFlightPlan(const FlightPlan& plan) {
  if (!canvas_) return;
  canvas_->SetBrush(chart::kBlack);
  canvas_->SetTextColor(chart::kPlanNodeColour);
  canvas_->SetPen(chart::kPlanLegColour, 1);
  canvas_->SetFont(ChartFont::Label);
  // The smaller count keeps the loop within both the plan and the stored positions; with no nodes
  // nothing is drawn.
  const int count = std::min<int>(plan.GetNodeCount(), static_cast<int>(routeLat_.size()));
  // Holds each node's unclipped pixel, so a leg is still drawn correctly when one end lies out of
  // view.
  std::vector<plat::Point> pixels(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    plat::Point& p = pixels[static_cast<size_t>(i)];
    LatLongToPixel(p.x, p.y, routeLat_[i], routeLon_[i]);
    const bool inside = IsInside(routeLat_[i], routeLon_[i]);
    // The end discs are drawn before the legs that meet them, so the legs stay visible on top. The
    // right and bottom bounds are exclusive, which makes the disc 7 pixels wide and centred on the
    // node.
    if (i == count - 1 && inside) canvas_->Ellipse(p.x - 3, p.y - 3, p.x + 4, p.y + 4);
    if (i > 0) DrawClippedSegment(pixels[static_cast<size_t>(i - 1)], p);
    if (i == 0 && inside) canvas_->Ellipse(p.x - 3, p.y - 3, p.x + 4, p.y + 4);
    if (!inside) continue;
    const int32_t type = plan.GetNode(i).type;
    // kLayerCount stands for a node type without a layer of its own.
    const chart::Layer layer = type == plannode::kAirport        ? chart::kAirports
                               : type == plannode::kVor          ? chart::kVors
                               : type == plannode::kNdb          ? chart::kNdbs
                               : type == plannode::kIntersection ? chart::kIntersections
                                                                 : chart::kLayerCount;
    const bool layerWrites = layer == chart::kLayerCount || layers_[layer];
    // From level 4 on, the ident is written only when the node's layer exists and is switched off;
    // at lower levels each node in view gets one.
    if (level_ >= 4 && layerWrites) continue;
    const char* ident = plan.GetNode(i).ident;
    const plat::Size size = canvas_->TextExtent(ident);
    canvas_->Text(p.x - size.cx / 2, p.y + 5, ident);
  }
  canvas_->SetPen(chart::kPlanNodeColour, 1);
  // Drawn after the legs, so the node circles lie on top of them.
  for (const plat::Point& p : pixels) canvas_->Ellipse(p.x - 2, p.y - 2, p.x + 3, p.y + 3);
}

void MapView::DrawSmallLabel(const char* text, int x, int y) {
  canvas_->SetFont(ChartFont::Small);
  // Measured after the font change, as the centring depends on the small font's width.
  const plat::Size size = canvas_->TextExtent(text);
  canvas_->Text(x - size.cx / 2, y + 16, text);
  // Text drawn afterwards relies on the label font being current.
  canvas_->SetFont(ChartFont::Label);
}

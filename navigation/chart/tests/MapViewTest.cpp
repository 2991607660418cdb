// The chart view with a recording canvas and host: its geometry, zoom, scroll and fit, the
// grid and outlines it draws, the nav-aid layers, the marks and hit tests, the drag of the
// aircraft symbol and the readout.
#include "navigation/chart/MapView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "navigation/FlightPlan.h"
#include "navigation/MapProjection.h"
#include "navigation/NavAidDatabase.h"
#include "navigation/chart/MapViewInternal.h"
#include "navigation/chart/tests/ChartRecorder.h"
#include "navigation/tests/FakeNavEnvironment.h"

namespace {

// Builds the byte image the database parsers take: a 4-byte record count, then the records back to
// back. Two records give 4 + 2 * sizeof(Record) bytes, the size the tests pass along.
template <class Record>
std::vector<uint8_t> Image(const std::vector<Record>& records) {
  std::vector<uint8_t> out(4 + records.size() * sizeof(Record));
  const int32_t count = static_cast<int32_t>(records.size());
  std::memcpy(out.data(), &count, 4);
  // An empty vector may return a null data pointer, which memcpy must not be given even for zero
  // bytes.
  if (!records.empty())
    std::memcpy(out.data() + 4, records.data(), records.size() * sizeof(Record));
  return out;
}

// Makes a record that is zero except for its ident and world position. An ident as long as its
// field fills it completely and leaves no terminator, so readers must stop at the field's size.
template <class Record>
Record At(const char* ident, double lat, double lon) {
  Record r{};
  std::memcpy(r.ident, ident, std::min(std::strlen(ident), sizeof r.ident));
  int32_t x = 0, z = 0;  // the records are packed: their fields take no pointers
  LatLongToWorld(&x, &z, lat, lon);
  r.x = x;
  r.z = z;
  return r;
}

// Oakland, where the start-up flight stands.
constexpr double kLat = 37.72, kLon = 122.22;

// Puts a view on a recording canvas and host, with the scripted aircraft at Oakland. The nav-aid
// database and the projection are globals, so both are reset before and after each test to keep
// tests independent of their order.
class MapViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The projection is reset before the aircraft is placed, because LatLongToWorld converts with
    // it.
    ResetMapProjection();
    gNavAidDatabase.FreeAll();
    LatLongToWorld(&env.aircraft.x, &env.aircraft.z, kLat, kLon);
    env.aircraft.heading = 0;
    view.UseCanvas(&canvas);
    view.UseHost(&host);
  }
  void TearDown() override {
    view.Destroy();
    gNavAidDatabase.FreeAll();
    ResetMapProjection();
  }
  // The position dialog's chart at a level, centred on a point.
  void Open(int level, double lat = kLat, double lon = kLon) {
    // The level is set before Init so that the view opens at it; Centre then replaces the edges
    // Init chose.
    view.SetLevel(level);
    view.Init();
    Centre(level, lat, lon);
  }
  // Spreads the level's spans evenly around the point. West longitudes are positive, so the west
  // edge is the larger one: at level 3, with spans of 3.5 and 6.0 degrees, Oakland gets 39.47 to
  // 35.97 and 125.22 to 119.22.
  void Centre(int level, double lat, double lon) {
    const ZoomSpanTable& t = RegionSpanTable(view.GetRegionFlag());
    view.SetLevel(level);
    view.SetEdges(lat + t.latSpan[level] / 2, lat - t.latSpan[level] / 2,
                  lon + t.lonSpan[level] / 2, lon - t.lonSpan[level] / 2);
    view.Draw();
  }
  plat::Point PixelOf(double lat, double lon) {
    plat::Point p{0, 0};
    view.LatLongToPixel(p.x, p.y, lat, lon);
    return p;
  }

  // The view comes last so that it is destroyed first, while the canvas and host it was given
  // still exist.
  FakeNavEnvironment env;
  RecordingCanvas canvas;
  RecordingHost host;
  MapView view;
};

// ---- Geometry ----

TEST_F(MapViewTest, PixelsAndLatitudesConvertBothWaysOnBothCharts) {
  for (bool planner : {false, true}) {
    planner ? view.InitForPlanner() : view.Init();
    Centre(4, kLat, kLon);
    const double latSpan = view.GetNorth() - view.GetSouth();
    // West minus east, since longitudes grow westward; the other order would give a negative span.
    const double lonSpan = view.GetWest() - view.GetEast();
    for (plat::Point p : {plat::Point{0, 0}, plat::Point{100, 37}, plat::Point{300, 200}}) {
      double lat = 0, lon = 0;
      view.PixelToLatLong(lat, lon, p.x, p.y, latSpan, lonSpan);
      // Half a pixel in keeps the truncation on the same pixel.
      const double halfLat = latSpan / (view.GetHeight() - 4) / 2;
      const double halfLon = lonSpan / (view.GetWidth() - 4) / 2;
      // Latitude falls down the chart and longitude falls to the right, so subtracting both halves
      // moves to the middle of the pixel. Without this, rounding error at the pixel's corner could
      // truncate to its neighbour.
      const plat::Point back = PixelOf(lat - halfLat, lon - halfLon);
      EXPECT_EQ(back.x, p.x) << planner;
      EXPECT_EQ(back.y, p.y) << planner;
    }
    view.Destroy();
  }
  // The loop ends on the planner's chart, and its width is still reported after Destroy.
  EXPECT_EQ(view.GetWidth(), chart::kPlannerWidth);
}

// A click with a zoom tool on is consumed even at the last level, where nothing moves:
// ApplyZoomClick returns 1 for "handled", not for "zoomed".
TEST_F(MapViewTest, ZoomStopsAtBothEndsAndClampsTheCentreToTheRegion) {
  Open(7);
  view.SetZoomInMode(1);
  const double north = view.GetNorth();
  EXPECT_EQ(view.ApplyZoomClick(), 1);
  EXPECT_EQ(view.GetLevel(), 7);
  EXPECT_EQ(view.GetNorth(), north);
  EXPECT_FALSE(host.enabled[chart::kCmdZoomIn]);

  view.SetZoomInMode(0);
  EXPECT_EQ(view.ApplyZoomClick(), 0);  // no zoom tool: the click is not the view's

  view.SetLevel(0);
  view.Draw();
  view.SetZoomOutMode(1);
  EXPECT_EQ(view.ApplyZoomClick(), 1);
  EXPECT_EQ(view.GetLevel(), 0);

  // A click in the level-0 frame's corner centres level 1 on the region's limits.
  view.SetZoomOutMode(0);
  view.SetZoomInMode(1);
  // Pixel (0, 0) is the north-west corner, beyond the limits for a centre. The new centre is held
  // at 50 and 125, and the edges follow from it: half of level 1's 14.583 degrees puts the north
  // edge at 57.2915.
  view.SetPointer(0, 0);
  EXPECT_EQ(view.ApplyZoomClick(), 1);
  EXPECT_EQ(view.GetLevel(), 1);
  EXPECT_DOUBLE_EQ(view.GetCentreLat(), 50.0);
  EXPECT_DOUBLE_EQ(view.GetCentreLon(), 125.0);
  EXPECT_DOUBLE_EQ(view.GetNorth(), 50.0 + 14.583 / 2);
  EXPECT_EQ(host.texts[chart::kZoomCaption], "2000 ");  // no pack: the unit is empty
}

// The step is a share of the span over the inner chart of 552 by 322 pixels. At level 3 that is 80
// / 322 * 3.5 and 80 / 552 * 6.0, both about 0.87 degrees. Direction 0 goes north and 3 goes east,
// which lowers the longitude.
TEST_F(MapViewTest, ScrollingMovesByEightyPixelsOfTheSpanAndNotAtLevelZero) {
  Open(3);
  const double centre = view.GetCentreLat();
  view.Scroll(0);
  EXPECT_NEAR(view.GetCentreLat() - centre, 80.0 / 322.0 * 3.5, 1e-9);
  const double lon = view.GetCentreLon();
  view.Scroll(3);
  EXPECT_NEAR(view.GetCentreLon() - lon, -80.0 / 552.0 * 6.0, 1e-9);
  view.Scroll(9);  // no such direction
  EXPECT_NEAR(view.GetCentreLon() - lon, -80.0 / 552.0 * 6.0, 1e-9);
  view.SetLevel(0);
  view.Draw();
  const double north = view.GetNorth();
  view.Scroll(1);
  EXPECT_EQ(view.GetNorth(), north);
}

// FitFlightPlan collects the route's positions and, unless the user is editing on the chart,
// centres the view on their extent at a level that holds it.
TEST_F(MapViewTest, FittingAPlanChoosesTheLevelThatHoldsIt) {
  ASSERT_TRUE(gNavAidDatabase.ParseAirports(
      Image(std::vector<AirportRecord>{At<AirportRecord>("KAAA", 37.70, 122.20),
                                       At<AirportRecord>("KBBB", 37.72, 122.22)})
          .data(),
      4 + 2 * sizeof(AirportRecord)));
  Open(2);
  FlightPlan plan;
  plan.InsertNode(plannode::kAirport, "KAAA", 0);
  plan.InsertNode(plannode::kAirport, "KBBB", 1);
  view.FitFlightPlan(plan);
  // The airports are 0.02 degrees apart both ways, small enough for the deepest level, and the
  // centre is the midpoint of the two.
  EXPECT_EQ(view.GetLevel(), 7);
  EXPECT_NEAR(view.GetCentreLat(), 37.71, 1e-3);
  EXPECT_NEAR(view.GetCentreLon(), 122.21, 1e-3);

  // A node of no nav-aid kind stands where the plan put it.
  FlightPlan odd;
  odd.InsertNode(plannode::kAirport, "KAAA", 0);
  // Kind 9 matches no nav-aid table, so there is no record to take a position from; the node's own
  // x and z, written next, have to be used.
  odd.InsertNode(9, "USER", 1);
  LatLongToWorld(&odd.GetNode(1).x, &odd.GetNode(1).z, 37.0, 121.0);
  view.FitFlightPlan(odd);
  ASSERT_EQ(view.GetRouteLatitudes().size(), 2u);
  EXPECT_NEAR(view.GetRouteLatitudes()[1], 37.0, 1e-3);
  // The route now spans 0.7 degrees of latitude (37.0 to 37.7) and 1.2 of longitude, which needs a
  // wider level than the two neighbouring airports did.
  EXPECT_EQ(view.GetLevel(), 4);

  // While the user edits on the chart the route follows and the view stays.
  view.SetAddWaypointMode(1);
  const double north = view.GetNorth();
  view.FitFlightPlan(plan);
  EXPECT_EQ(view.GetNorth(), north);
  EXPECT_NEAR(view.GetRouteLatitudes()[1], 37.72, 1e-3);

  // An empty plan has no extent to fit, so the edges stay, even with the editing mode off.
  FlightPlan none;
  view.SetAddWaypointMode(0);
  view.FitFlightPlan(none);
  EXPECT_EQ(view.GetNorth(), north);
}

// ---- Grid ----

std::vector<CanvasCall> LinesOf(const RecordingCanvas& canvas, int pen) {
  // Lines are told apart by pen index, which is how the tests separate the grid, the borders and
  // the coast; the drawing order is kept.
  std::vector<CanvasCall> out;
  for (const CanvasCall& c : canvas.Of("line"))
    if (c.pen == pen) out.push_back(c);
  return out;
}

// The captions are dialog controls outside the chart, so they are checked through the host, while
// the grid lines themselves are checked on the canvas.
TEST_F(MapViewTest, LevelZeroGridAndCaptionsOfBothRegions) {
  view.SetLevel(0);
  view.Init();
  // 55 lies on the top row and is skipped; 50 down to 20 are drawn.
  EXPECT_EQ(host.ShownCount(chart::kLatitudeCaptions, 8), 7);
  // Seven parallels, 50 to 20 in steps of 5, leave the eighth caption control unused, and it has
  // to be hidden.
  EXPECT_FALSE(host.controls[chart::kLatitudeCaptions[7]].shown);
  EXPECT_EQ(host.ShownCount(chart::kLongitudeCaptions, 12), 12);
  EXPECT_EQ(host.texts[chart::kLatitudeCaptions[0]], "50\xB0");
  EXPECT_EQ(host.texts[chart::kLongitudeCaptions[0]], "120\xB0");
  // Seven parallels and twelve meridians, one line for each caption shown.
  EXPECT_EQ(LinesOf(canvas, chart::kGridColour).size(), 19u);
  // The parallel's caption sits left of the chart, at the line.
  const int y = canvas.Of("line")[0].v[1];
  // 52 and 34 are the recording host's chart offsets. What remains is the view's own placement: 45
  // pixels left of the chart and 6 above the line.
  EXPECT_EQ(host.controls[chart::kLatitudeCaptions[0]].x, 52 - 45);
  EXPECT_EQ(host.controls[chart::kLatitudeCaptions[0]].y, y + 34 - 6);

  MapView europe;
  europe.UseCanvas(&canvas);
  europe.UseHost(&host);
  europe.SetRegion(1);
  // Both views share one host, so the first region's texts are cleared; otherwise its captions
  // would be counted among the second's.
  host.texts.clear();
  europe.Init();
  std::vector<std::string> meridians;
  for (int id : chart::kLongitudeCaptions)
    if (host.texts.count(id)) meridians.push_back(host.texts[id]);
  ASSERT_EQ(meridians.size(), 9u);
  EXPECT_EQ(meridians.front(), "15\xB0W");
  // The meridians go east in steps of 5 from 15 W, so index 3 is 0, which takes no letter, and
  // index 7 is 20 E.
  EXPECT_EQ(meridians[3], "0\xB0");
  // The literal is split because E is a hex digit: written together, the escape would run on and
  // swallow it. The W above needs no split.
  EXPECT_EQ(meridians[7],
            "20\xB0"
            "E");
  europe.Destroy();
}

// The level alone sets the precision: whole degrees at 2, whole minutes from 4 to 6, tenths of a
// minute at 7. Minutes cannot simply be truncated, as 42.05 is stored slightly low and gives
// 2.9999... minutes, which has to read 3.
TEST_F(MapViewTest, CaptionTextsByLevel) {
  struct Case {
    int level;
    double value;
    bool parallel;
    const char* text;
  } const cases[] = {
      {6, 42.05, true, "42\xB0 3'"},    {4, 37.5, true, "37\xB0 30'"},
      {4, 37.0, true, "37\xB0 0'"},     {7, 37.71, true, "37\xB0 42.6'"},
      {5, 122.3, false, "122\xB0 18'"}, {2, 122.0, false, "122\xB0"},
  };
  view.Init();
  for (const Case& c : cases) {
    view.SetLevel(c.level);
    EXPECT_EQ(c.parallel ? view.FormatParallel(c.value) : view.FormatMeridian(c.value), c.text)
        << c.level << " " << c.value;
  }
}

// ---- Clipping and outlines ----

TEST_F(MapViewTest, SegmentsAreClippedToTheInnerRectangle) {
  // The inner rectangle runs from 2 to 553 across and from 2 to 323 down, both ends included.
  // ClipLine moves the two points in place and returns 0 when nothing is visible.
  view.Init();
  struct Case {
    plat::Point a, b;
    int visible;
    plat::Point ca, cb;
  } const cases[] = {
      {{-100, 50}, {600, 50}, 1, {2, 50}, {553, 50}},       // horizontal
      {{40, -10}, {40, 400}, 1, {40, 2}, {40, 323}},        // vertical
      {{-10, 10}, {-5, 300}, 0, {}, {}},                    // both west
      {{0, 0}, {10, 10}, 1, {2, 2}, {10, 10}},              // corner diagonal
      {{100, 100}, {200, 150}, 1, {100, 100}, {200, 150}},  // inside
  };
  for (const Case& c : cases) {
    plat::Point a = c.a, b = c.b;
    ASSERT_EQ(view.ClipLine(a, b), c.visible) << c.a.x << "," << c.a.y;
    // The end points of a rejected segment carry no meaning, so they are not compared.
    if (!c.visible) continue;
    EXPECT_EQ(a.x, c.ca.x);
    EXPECT_EQ(a.y, c.ca.y);
    EXPECT_EQ(b.x, c.cb.x);
    EXPECT_EQ(b.y, c.cb.y);
  }
}

OutlinePoint P(double lat, double lon) {
  return {static_cast<float>(lat), static_cast<float>(lon)};
}
constexpr OutlinePoint kSep = {-1.0f, 0.0f};

// States and coasts are open strokes drawn line by line. Water is a set of closed rings, and a
// ring is drawn only when a separator ends it and at least one of its points is in view.
TEST_F(MapViewTest, OutlinesBreakAtSeparatorsAndRingsNeedAPointInside) {
  Open(4);
  const double n = view.GetNorth(), s = view.GetSouth(), w = view.GetWest(), e = view.GetEast();
  // Offsets of an eighth of the span around the middle keep points well inside the view, whatever
  // the level's spans are.
  const double mlat = (n + s) / 2, mlon = (w + e) / 2, dlat = (n - s) / 8, dlon = (w - e) / 8;
  // No separator first: drawing starts at the second point.
  view.SetOutline(MapView::OutlineKind::States,
                  {P(mlat, mlon), P(mlat + dlat, mlon), kSep, P(mlat, mlon - dlon),
                   P(mlat - dlat, mlon - dlon), P(mlat - dlat, mlon)});
  view.SetOutline(MapView::OutlineKind::CoarseCoast, {P(mlat, mlon), P(mlat, mlon + dlon)});
  std::vector<OutlinePoint> water = {kSep};
  // Inside; enclosing the view with no point inside; crossing the edge; then a tail.
  for (OutlinePoint p : {P(mlat, mlon), P(mlat + dlat, mlon), P(mlat, mlon - dlon)})
    water.push_back(p);
  water.push_back(kSep);
  for (OutlinePoint p : {P(n + 1, w + 1), P(n + 1, e - 1), P(s - 1, e - 1), P(s - 1, w + 1)})
    water.push_back(p);
  water.push_back(kSep);
  for (OutlinePoint p : {P(mlat, mlon), P(n + 1, mlon), P(mlat, w + 1)}) water.push_back(p);
  // This separator closes the third ring. The two points after it have none behind them, so they
  // form an unfinished ring and are not drawn.
  water.push_back(kSep);
  water.push_back(P(mlat, mlon));
  water.push_back(P(mlat - dlat, mlon));
  view.SetOutline(MapView::OutlineKind::Water, water);
  view.Draw();
  // One line joins the two points before the separator and two join the three after it; no line
  // crosses the gap.
  EXPECT_EQ(LinesOf(canvas, chart::kStateColour).size(), 3u);
  EXPECT_TRUE(LinesOf(canvas, chart::kCoastColour).empty());  // no coarse coast at level 4
  const std::vector<CanvasCall> rings = canvas.Of("polyline");
  // Of the four groups, the first and third are drawn; the second surrounds the view without a
  // point in it and the fourth is the unclosed tail.
  ASSERT_EQ(rings.size(), 2u);
  EXPECT_EQ(rings[0].v.size(), 8u);  // three points and the first again
  // Values come in x, y pairs, so index 6 is the x of the fourth point, the repeated first one
  // that closes the ring.
  EXPECT_EQ(rings[1].v[0], rings[1].v[6]);
  EXPECT_LT(rings[1].v[3], 0);  // drawn whole, past the top edge

  // At level 3 the coarse coast shows and the rings do not.
  Centre(3, mlat, mlon);
  EXPECT_EQ(LinesOf(canvas, chart::kCoastColour).size(), 1u);
  EXPECT_TRUE(canvas.Of("polyline").empty());
}

// Rings have no length limit: 3000 points and the closing one reach the canvas in a single call,
// as 6002 numbers. A fixed point buffer would cut or split the ring.
TEST_F(MapViewTest, ALongWaterRingIsDrawnWhole) {
  Open(4);
  std::vector<OutlinePoint> ring = {kSep};
  for (int i = 0; i < 3000; ++i) {
    const double a = i * 2 * 3.14159265 / 3000;
    ring.push_back(P(kLat + 0.2 * std::sin(a), kLon + 0.3 * std::cos(a)));
  }
  ring.push_back(kSep);
  view.SetOutline(MapView::OutlineKind::Water, ring);
  view.Draw();
  ASSERT_EQ(canvas.Of("polyline").size(), 1u);
  EXPECT_EQ(canvas.Of("polyline")[0].v.size(), 2u * 3001u);
}

// ---- The aircraft symbol ----

TEST_F(MapViewTest, TheOctantFollowsTheHeadingWrappedIntoACircle) {
  // Octants are 45 degrees wide and centred on the compass points, so the borders lie at 22.5,
  // 67.5 and so on: 22 gives 0 and 23 gives 1. Angles outside the circle wrap first: -100 becomes
  // 260, octant 6.
  struct Case {
    int degrees;
    int octant;
  } const cases[] = {{22, 0},  {23, 1},  {90, 2},  {180, 4}, {270, 6},
                     {337, 7}, {338, 0}, {-30, 7}, {380, 0}, {-100, 6}};
  for (const Case& c : cases) {
    // A heading and a variation whose difference is the case's angle, unwrapped.
    const long difference = std::lround(c.degrees * 182.04);
    // The heading is unsigned 16-bit, about 182.04 units to a degree, so the clamp keeps it in
    // range and the variation supplies the rest. For -30 degrees the heading is 0 and the
    // variation 5461; for 380 they are 65535 and -3640.
    const long heading = std::clamp(difference, 0L, 65535L);
    const int16_t variation = static_cast<int16_t>(heading - difference);
    EXPECT_EQ(MapView::HeadingOctant(static_cast<uint16_t>(heading), variation, 0), c.octant)
        << c.degrees;
  }
}

TEST_F(MapViewTest, TheAircraftIsDrawnTwiceOverOrPlacedAtTheOriginWhenOutOfTheRegion) {
  env.aircraft.heading = static_cast<uint16_t>(90 * 182.04);
  Open(4);
  EXPECT_EQ(view.GetOctant(), 2);
  const plat::Point p = PixelOf(view.GetTargetLat(), view.GetTargetLon());
  EXPECT_EQ(view.GetSymbolPixel().x, p.x);
  std::vector<CanvasCall> strokes;
  for (const CanvasCall& c : canvas.Of("line"))
    if (c.pen == chart::kBlack || c.pen == chart::kAircraftColour) strokes.push_back(c);
  // Three strokes make the symbol and it is drawn in two passes: first 3 pixels wide, then 1 pixel
  // wide in the aircraft's colour on top, which leaves an outline around it.
  ASSERT_EQ(strokes.size(), 6u);
  EXPECT_EQ(strokes[0].width, 3);
  EXPECT_EQ(strokes[3].width, 1);
  EXPECT_EQ(strokes[3].pen, chart::kAircraftColour);
  // With octant 2 the aircraft faces east, so its first stroke is level, from 4 pixels left of the
  // symbol's pixel to 5 right of it.
  EXPECT_EQ(strokes[0].v, (std::vector<int>{p.x - 4, p.y, p.x + 5, p.y}));

  // Latitude 10, longitude 150 lies outside the region, so Init falls back to the world origin,
  // whose latitude and longitude are worked out below for comparison.
  LatLongToWorld(&env.aircraft.x, &env.aircraft.z, 10.0, 150.0);
  view.Init();
  double lat = 0, lon = 0;
  WorldToLatLong(&lat, &lon, 0, 0);
  EXPECT_DOUBLE_EQ(view.GetTargetLat(), lat);
  EXPECT_DOUBLE_EQ(view.GetTargetLon(), lon);
}

TEST_F(MapViewTest, APlanOfOneNodeDrawsItsCircleTwiceAndOneDot) {
  ASSERT_TRUE(gNavAidDatabase.ParseAirports(
      Image(std::vector<AirportRecord>{At<AirportRecord>("KAAA", kLat, kLon)}).data(),
      4 + sizeof(AirportRecord)));
  Open(3);
  FlightPlan plan;
  plan.InsertNode(plannode::kAirport, "KAAA", 0);
  view.FitFlightPlan(plan);
  // Fitting may choose another level, so the view is put back to level 3, where the plan itself
  // has to write the idents.
  Centre(3, kLat, kLon);
  // Forgets what the fit and the redraw recorded, so the counts below belong to this one
  // DrawFlightPlan call.
  canvas.calls.clear();
  view.DrawFlightPlan(plan);
  // Two passes of the node's circle and one dot make three ellipses.
  EXPECT_EQ(canvas.Of("ellipse").size(), 3u);
  EXPECT_TRUE(canvas.HasText("KAAA"));  // below level 4 the plan writes its own idents
}

// ---- Layers ----

TEST_F(MapViewTest, VorFrequenciesAndMarksByLevel) {
  // Detail drops out in two steps: level 4 shows the ident and frequency, level 3 keeps the
  // station's mark without text, and level 2 has no mark, so nothing there can be clicked.
  VorRecord vor = At<VorRecord>("OAK", kLat, kLon);
  // Keys are megahertz times 100, so this one has to read 113.90.
  vor.key = 11390;
  ASSERT_TRUE(
      gNavAidDatabase.ParseVors(Image(std::vector<VorRecord>{vor}).data(), 4 + sizeof(VorRecord)));
  view.SetLayer(chart::kVors, 1);
  view.SetLayer(chart::kFrequencies, 1);
  struct Case {
    int level;
    bool texts;
    size_t marks;
  } const cases[] = {{4, true, 1}, {3, false, 1}, {2, false, 0}};
  for (const Case& c : cases) {
    Open(c.level);
    EXPECT_EQ(canvas.HasText("113.90"), c.texts) << c.level;
    EXPECT_EQ(canvas.HasText("OAK"), c.texts) << c.level;
    EXPECT_EQ(view.GetVorMarks().size(), c.marks) << c.level;
    view.Destroy();
  }
}

TEST_F(MapViewTest, FrequencyAndRunwayPenTables) {
  // Each hex digit is one decimal digit after an implied leading 1: 0x2787 reads 127.87. With the
  // finer spacing the final 7 stands for 75 and gets its 5, while 0x2785 is complete as it is.
  EXPECT_EQ(chart::AtisText(0x2787, false), "ATIS 127.87");
  EXPECT_EQ(chart::AtisText(0x2787, true), "ATIS 127.875");
  EXPECT_EQ(chart::AtisText(0x2785, true), "ATIS 127.85");
  EXPECT_EQ(chart::FrequencyText(11390), "113.90");
  struct Case {
    uint16_t feet;
    int width;
  } const cases[] = {{55, 2}, {56, 3}, {75, 3}, {100, 5}, {150, 7}, {188, 8}, {189, 9}, {300, 9}};
  // The cases sit on both sides of a step, such as 55 and 56 or 188 and 189. The width stops at 9
  // pixels, so 300 feet draws no wider than 189.
  for (const Case& c : cases) EXPECT_EQ(chart::RunwayPenWidth(c.feet), c.width) << c.feet;
  char text[8];
  EXPECT_STREQ(chart::LocalizerCaption(station::kLocalizer | station::kGlideslope, text, 8),
               "LOC/GS");
  // The glideslope suffix belongs to plain localizers; an LDA keeps its bare name even with the
  // flag set.
  EXPECT_STREQ(chart::LocalizerCaption(station::kLda | station::kGlideslope, text, 8), "LDA");
  EXPECT_STREQ(chart::LocalizerCaption(station::kSdf, text, 8), "SDF");
  EXPECT_STREQ(chart::LocalizerCaption(0, text, 8), "LOC");
  char name[16];
  // The arguments are a prefix letter, a route letter and the number. With both letters zero the
  // name starts with V.
  FormatAirwayName(name, sizeof name, MakeAirwayDesignator(0, 0, 25));
  EXPECT_STREQ(name, "V25");
  FormatAirwayName(name, sizeof name, MakeAirwayDesignator('U', 'N', 491));
  EXPECT_STREQ(name, "UN491");
  FormatAirwayName(name, sizeof name, MakeAirwayDesignator(0, 'J', 80));
  EXPECT_STREQ(name, "J80");
}

// A label merges only if it is near in both x and y. One near in x alone goes in just before the
// label that follows its neighbour, so the list's order matters as well as its texts.
TEST_F(MapViewTest, AirwayLabelsMergeWithinFourPixelsAndStayShort) {
  std::vector<chart::AirwayLabel> labels;
  chart::AddAirwayLabel(labels, 100, 100, "V25");
  chart::AddAirwayLabel(labels, 103, 102, "V27");  // merged
  chart::AddAirwayLabel(labels, 130, 100, "V87");  // nothing near: at the end
  chart::AddAirwayLabel(labels, 110, 100, "V6");   // nothing near: at the end
  chart::AddAirwayLabel(labels, 100, 120, "J80");  // near in x only: before the next one
  ASSERT_EQ(labels.size(), 4u);
  EXPECT_EQ(labels[0].text, "V25-V27");
  EXPECT_EQ(labels[1].text, "J80");
  EXPECT_EQ(labels[2].text, "V87");
  EXPECT_EQ(labels[3].text, "V6");
  // Uncut, the text would grow to 7 + 10 * 6 = 67 characters, so the length has to stop exactly at
  // the limit.
  for (int i = 0; i < 10; ++i) chart::AddAirwayLabel(labels, 100, 100, "V1234");
  EXPECT_EQ(labels[0].text.size(), chart::kAirwayLabelChars);
}

// A station flagged as a full ILS gets a feather of two triangles that share a centre line, one in
// each colour. The localizer beside it has no kIls flag and gets a caption but no feather.
TEST_F(MapViewTest, AFullIlsDrawsItsFeatherAlongTheBackCourse) {
  IlsRecord ils = At<IlsRecord>("IOAK", kLat, kLon);
  // The reference point is the station itself, so the feather starts at the station's own pixel.
  ils.referenceX = ils.x;
  ils.referenceZ = ils.z;
  ils.flags = station::kIls | station::kLocalizer | station::kGlideslope;
  ils.localizerCourse = 0;  // flown north: the feather trails south
  IlsRecord loc = At<IlsRecord>("ILOC", kLat + 0.01, kLon);
  loc.flags = station::kLocalizer | station::kGlideslope;
  ASSERT_TRUE(gNavAidDatabase.ParseIls(Image(std::vector<IlsRecord>{ils, loc}).data(),
                                       4 + 2 * sizeof(IlsRecord)));
  view.SetLayer(chart::kIls, 1);
  Open(6);
  const plat::Point at = PixelOf(kLat, kLon);
  const std::vector<CanvasCall> triangles = canvas.Of("triangle");
  // Both triangles belong to IOAK; a feather for ILOC would make four.
  ASSERT_EQ(triangles.size(), 2u);
  EXPECT_EQ(triangles[0].brush, chart::kIlsColour);
  EXPECT_EQ(triangles[1].brush, chart::kIlsSecondColour);
  // The recorder stores a triangle's corners in call order, so values 2 and 3 are the second
  // corner, the feather's far end.
  EXPECT_EQ(triangles[0].v[2], at.x);       // the centre line
  EXPECT_EQ(triangles[0].v[3], at.y + 20);  // 20 pixels south at level 6
  EXPECT_TRUE(canvas.HasText("LOC/GS"));
  ASSERT_EQ(view.GetIlsMarks().size(), 2u);
  for (const RectMark& m : view.GetIlsMarks())
    if (std::strcmp(m.ident, "IOAK") == 0) {
      // The mark's rectangle has to take in the feather too, so that a click on its tail finds the
      // station.
      EXPECT_GE(m.bottom, at.y + 20);
    }
}

// ---- Marks, hits and picking ----

TEST_F(MapViewTest, HitMarginsFollowTheLevel) {
  // At level 3 a pointer 1 pixel off still hits and 2 pixels miss. At level 5 the margin is 14
  // pixels to either side but uneven vertically: 3 above and 12 below.
  ASSERT_TRUE(gNavAidDatabase.ParseVors(
      Image(std::vector<VorRecord>{At<VorRecord>("OAK", kLat, kLon)}).data(),
      4 + sizeof(VorRecord)));
  struct Case {
    int level, dx, dy, hits;
  } const cases[] = {{3, 1, 0, 1},  {3, 2, 0, 0},  {3, 0, 2, 0},  {5, 14, 0, 1}, {5, -14, 0, 1},
                     {5, 15, 0, 0}, {5, 0, 12, 1}, {5, 0, 13, 0}, {5, 0, -3, 1}, {5, 0, -4, 0}};
  for (const Case& c : cases) {
    view.SetLevel(c.level);
    // Marks pile up until cleared; one left from the previous case would be counted as a second
    // hit.
    view.ClearMarks();
    view.AddVorMark(0, 100, 100);
    view.SetPointer(100 + c.dx, 100 + c.dy);
    FlightPlanNode node;
    EXPECT_EQ(view.HitVor(node), c.hits) << c.level << " " << c.dx << " " << c.dy;
  }
}

// An ambiguous click must not choose for the user. PickNavPoint gives null, and the enroute tool
// opens no dialog but stays on, so the user can click again.
TEST_F(MapViewTest, TwoVorsUnderThePointerGiveNoPickAndLeaveTheToolOn) {
  ASSERT_TRUE(gNavAidDatabase.ParseVors(
      Image(std::vector<VorRecord>{At<VorRecord>("OAK", kLat, kLon),
                                   At<VorRecord>("OAL", kLat, kLon + 0.002)})
          .data(),
      4 + 2 * sizeof(VorRecord)));
  view.SetLayer(chart::kVors, 1);
  Open(5);
  ASSERT_EQ(view.GetVorMarks().size(), 2u);
  const plat::Point p = PixelOf(kLat, kLon);
  view.SetPointer(p.x, p.y);
  EXPECT_EQ(view.PickNavPoint(), nullptr);
  view.SetEnrouteTool(1);
  EXPECT_EQ(view.OpenEnrouteDialog(), 0);
  EXPECT_TRUE(host.dialogs.empty());
  EXPECT_EQ(view.GetEnrouteTool(), 1);
}

// Two stations share an ident and only the second is under the pointer. Looking the pick up by
// ident could return the other one, so the mark's record index has to carry through to the node
// and the dialog.
TEST_F(MapViewTest, DuplicateIdentsPickAndPlaceOnTheRecordThatWasDrawn) {
  NdbRecord first = At<NdbRecord>("OA", kLat + 0.05, kLon);
  NdbRecord second = At<NdbRecord>("OA", kLat, kLon);
  ASSERT_TRUE(gNavAidDatabase.ParseNdbs(Image(std::vector<NdbRecord>{first, second}).data(),
                                        4 + 2 * sizeof(NdbRecord)));
  VorRecord a = At<VorRecord>("SAU", kLat + 0.1, kLon), b = At<VorRecord>("SAU", kLat, kLon);
  ASSERT_TRUE(gNavAidDatabase.ParseVors(Image(std::vector<VorRecord>{a, b}).data(),
                                        4 + 2 * sizeof(VorRecord)));
  view.SetLayer(chart::kNdbs, 1);
  Open(5);
  const plat::Point p = PixelOf(kLat, kLon);
  view.SetPointer(p.x, p.y);
  std::unique_ptr<FlightPlanNode> node = view.PickNavPoint();
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->type, plannode::kNdb);
  EXPECT_EQ(node->x, second.x);
  EXPECT_EQ(node->z, second.z);

  // With the NDB layer off, the VOR is the single station left under the pointer; both at once
  // would be ambiguous.
  view.SetLayer(chart::kNdbs, 0);
  view.SetLayer(chart::kVors, 1);
  view.Draw();
  view.SetEnrouteTool(1);
  EXPECT_EQ(view.OpenEnrouteDialog(), 1);
  ASSERT_EQ(host.dialogs.size(), 1u);  // once, for the station under the pointer
  // Finds the drawn record by the pointer's row, since the order of marks and records is not taken
  // for granted. Both VORs must be on the chart, because mark 1 is read when mark 0 does not
  // match.
  const int drawn =
      view.GetVorMarks()[0].y == p.y ? view.GetVorMarks()[0].record : view.GetVorMarks()[1].record;
  EXPECT_EQ(host.dialogs[0].second, drawn);
  // An accepted dialog, result 1 from the host, switches the tool off and releases its button,
  // unlike the ambiguous click in the test before.
  EXPECT_FALSE(host.checked[chart::kCmdEnrouteTool]);
  EXPECT_EQ(view.GetEnrouteTool(), 0);
  view.ResolvePlacement();
  EXPECT_EQ(view.GetPlacementKind(), kPlacementEnroute);
}

// ---- Dragging ----

TEST_F(MapViewTest, DraggingTheSymbolMovesRestoresOrCancels) {
  Open(4);
  const plat::Point s = view.GetSymbolPixel();
  view.SetPointer(s.x + 5, s.y - 5);
  EXPECT_TRUE(view.IsOnAircraftSymbol());
  view.SetZoomInMode(1);  // a tool cursor: the press zooms instead
  EXPECT_FALSE(view.IsOnAircraftSymbol());
  view.SetZoomInMode(0);

  struct Case {
    int dx, dy;
    plat::Point drop;  // relative to the symbol; {-1,-1} drops at the edge
    bool outside;      // released outside the chart
    int16_t kind;
  } const cases[] = {
      {0, 0, {0, 0}, false, kPlacementNone},     // pressed and released in place
      {1, 0, {1, 0}, false, kPlacementLatLong},  // one pixel
      {40, 30, {40, 30}, false, kPlacementLatLong},
      {40, 30, {-1, -1}, false, kPlacementNone},  // dropped 3 pixels from the left edge
      {40, 30, {40, 30}, true, kPlacementNone},   // released outside
  };
  for (const Case& c : cases) {
    // Reopening puts the symbol back on the aircraft; otherwise a case would start from where the
    // previous one dropped it.
    view.Destroy();
    Open(4);
    const plat::Point start = view.GetSymbolPixel();
    const double lat = view.GetTargetLat(), lon = view.GetTargetLon();
    view.SetPointer(start.x, start.y);
    view.BeginDrag();
    ASSERT_TRUE(view.IsDragging());
    view.SetPointer(start.x + c.dx, start.y + c.dy);
    view.DragAircraft();
    if (c.outside) {
      view.Invalidate();
      view.CancelDrag();
    } else if (c.drop.x < 0) {
      // Three pixels from the left edge is inside the chart but too close to its rim, so the drop
      // counts as a cancel.
      view.SetPointer(3, start.y);
      view.DropAircraft();
    } else {
      view.DropAircraft();
    }
    EXPECT_FALSE(view.IsDragging());
    view.ResolvePlacement();
    EXPECT_EQ(view.GetPlacementKind(), c.kind) << c.dx << " " << c.drop.x << " " << c.outside;
    if (c.kind == kPlacementNone) {
      // The comparison is exact: the old position must be restored as it was, not worked out again
      // from the symbol's pixel, which would shift the aircraft slightly.
      EXPECT_EQ(view.GetTargetLat(), lat);
      EXPECT_EQ(view.GetTargetLon(), lon);
    } else {
      int32_t x = 0, z = 0;
      LatLongToWorld(&x, &z, view.GetTargetLat(), view.GetTargetLon());
      EXPECT_EQ(view.GetAircraftX(), x);
      EXPECT_EQ(view.GetAircraftZ(), z);
      // Longitude is the one to check, because both moving cases shift x while the one-pixel case
      // leaves y alone.
      EXPECT_NE(view.GetTargetLon(), lon);
    }
  }
}

// ---- Texts ----

TEST_F(MapViewTest, RunwayListEntries) {
  struct Case {
    // The top two bits give the side and the rest the number. 0xD0 is 11 and 16, hence 16C; 01 is
    // L, 10 is R, and 00 leaves a blank so the column keeps its width.
    uint8_t id;
    const char* ils;
    const char* text;
  } const cases[] = {{0xD0, "ISFO", "16C\t7000\tX\t150\tILS: ISFO"},
                     {0x50, "", "16L\t7000\tX\t150"},
                     {0x90, "IABCDE", "16R\t7000\tX\t150\tILS: IABCD"},
                     {0x10, "", "16 \t7000\tX\t150"}};
  for (const Case& c : cases) {
    RunwayRecord r{};
    r.id = c.id;
    r.length = 7000;
    r.width = 150;
    // At most five characters are copied and no terminator with them, so IABCDE reaches the record
    // as IABCD and the formatter has to stop there by itself.
    std::memcpy(r.ilsIdent, c.ils, std::min<size_t>(std::strlen(c.ils), 5));
    EXPECT_EQ(MapView::FormatRunwayEntry(r), c.text);
  }
  view.Init();
  // Index -1 means no airport: the list is empty, so selecting its first entry must be refused.
  EXPECT_TRUE(view.FillRunwayList(-1, nullptr).empty());
  EXPECT_FALSE(view.ApplyRunwaySelection(0));
}

// Precision grows with the level: minutes at 1, whole seconds at 3, hundredths at 6. Seconds are
// cut, not rounded: 37.999999 leaves 59.996, which must show 59 and never 60. A negative longitude
// is shown without its sign and marked E.
TEST_F(MapViewTest, TheReadoutShowsSecondsBelowSixty) {
  view.Init();
  struct Case {
    int level;
    double value;
    bool latitude;
    const char* text;
  } const cases[] = {
      {1, 37.5, true, "37\xB0 30' N"},
      {3, 37.999999, true, "37\xB0 59' 59\" N"},
      {6, 122.2525, false, "122\xB0 15' 9.00\" W"},
      {6, -2.5, false, "2\xB0 30' 0.00\" E"},
  };
  for (const Case& c : cases) {
    view.SetLevel(c.level);
    EXPECT_EQ(view.FormatReadout(c.value, c.latitude), c.text) << c.value;
  }
  view.SetLevel(4);
  // This is about the middle of the inner chart, half of 552 and of 322.
  view.ShowCursorPosition(276, 161);
  EXPECT_FALSE(host.texts[chart::kLatitudeReadout].empty());
  EXPECT_FALSE(host.texts[chart::kLongitudeReadout].empty());
}

// Destroy ends the session but not the settings: the level, edges and layers return on the next
// Init, while the zoom tool is dropped and the cursor goes back to 0.
TEST_F(MapViewTest, DestroyIsHarmlessTwiceAndTheViewReopensAsLeft) {
  view.SetLayer(chart::kAirports, 1);
  Open(5);
  const double north = view.GetNorth();
  view.SetZoomInMode(1);
  view.Destroy();
  view.Destroy();
  EXPECT_EQ(host.cursor, 0);
  EXPECT_FALSE(view.IsSetUp());
  view.Init();
  EXPECT_EQ(view.GetLevel(), 5);
  EXPECT_EQ(view.GetNorth(), north);
  EXPECT_EQ(view.GetLayer(chart::kAirports), 1);
  EXPECT_EQ(view.GetZoomInTool(), 0);
  // The reopened dialog's buttons start out blank, so Init has to press the button of a layer that
  // was left on.
  EXPECT_TRUE(host.checked[chart::kCmdAirports]);
}

}  // namespace

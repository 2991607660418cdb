// The chart view: a flat latitude/longitude chart of the scenery region (grid, borders and
// coasts, airports, radio aids, intersections, airways, the flight plan and the aircraft)
// drawn into a host dialog's picture control, with zoom, scroll, picking, dragging the
// aircraft symbol and placement on a station. There is one, gMapView, lent to one host at a
// time: the position-aircraft dialog (556 x 326) or the planner's map page (481 x 280).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "navigation/FacilityDirectory.h"
#include "navigation/chart/ChartCanvas.h"
#include "navigation/chart/ChartOutlines.h"
#include "navigation/chart/MapHost.h"
#include "platform/base/WinTypes.h"

class FlightPlan;
struct FlightPlanNode;

// What the main command handler does with the aircraft after the position dialog.
enum PlacementKind : int16_t {
  // Init starts from this value, so GetPlacementKind returns it until a placement is stored.
  kPlacementNone = 0,
  kPlacementRunway = 1,
  kPlacementEnroute = 2,
  kPlacementApproach = 3,
  kPlacementLatLong = 4,
};

namespace chart {
// Sizes the span tables and the captions. Level 0 shows the widest area and the last level the
// smallest.
constexpr int kLevels = 8;
// Must stay one below kLevels, as it is used as an index. UpdateToolbar and GetZoomCaption write
// the 7 out, so they have to change with it.
constexpr int kMaxLevel = 7;
// The position dialog's chart and the planner page's.
constexpr int kPositionWidth = 556, kPositionHeight = 326;
constexpr int kPlannerWidth = 481, kPlannerHeight = 280;
// Taken off on both sides, which leaves 552 x 322 pixels for the position chart and 477 x 276 for
// the planner's.
constexpr int kMargin = 2;
// In pixels, so one step covers fewer degrees the closer the zoom.
constexpr int kScrollStep = 80;

// Host controls.
constexpr int kChartControl = 1818;
constexpr int kZoomCaption = 1819;
constexpr int kLatitudeReadout = 1857;
constexpr int kLongitudeReadout = 1858;
// The ids are not consecutive (1827 and 1831 are absent), so they must be looked up by index and
// not counted up from the first.
constexpr int kLatitudeCaptions[8] = {1823, 1824, 1825, 1826, 1828, 1829, 1830, 1832};
constexpr int kLongitudeCaptions[12] = {1834, 1836, 1838, 1840, 1842, 1844,
                                        1846, 1848, 1850, 1852, 1854, 1855};
constexpr int kRunwayList = 1929;
constexpr int kRunwayAirportName = 1934;

// Toolbar commands.
constexpr int kCmdAirports = 5001, kCmdVors = 5002, kCmdNdbs = 5003, kCmdIls = 5004;
constexpr int kCmdIntersections = 5005, kCmdAirways = 5006, kCmdReserved = 5007;
constexpr int kCmdZoomIn = 5008, kCmdZoomOut = 5009;
// In the same order as the directions 0 to 3 of Scroll.
constexpr int kCmdScrollUp = 5010, kCmdScrollDown = 5011, kCmdScrollLeft = 5012,
              kCmdScrollRight = 5013;
constexpr int kCmdRunwayTool = 5014, kCmdEnrouteTool = 5015, kCmdApproachTool = 5016;
constexpr int kCmdAddWaypoint = 5017, kCmdDeleteWaypoint = 5018, kCmdFrequencies = 5019;

// Cursors of the tools.
constexpr int kCursorZoomIn = 800, kCursorZoomOut = 801, kCursorAddWaypoint = 802,
              kCursorDeleteWaypoint = 803;

// Layer flags, in their order.
enum Layer {
  // The values index layers_, so a new layer goes before kLayerCount.
  kAirports,
  kVors,
  kNdbs,
  kIls,
  kAirways,
  kIntersections,
  kReserved,
  // Set by the set-ups themselves: on in Init, off in InitForPlanner.
  kAircraft,
  kFrequencies,
  kLayerCount
};

// Palette indexes.
constexpr int kBlack = 0;
constexpr int kGridColour = 13;
constexpr int kStateColour = 219;
constexpr int kCoastColour = 213;
constexpr int kAircraftColour = 250;
constexpr int kPlanLegColour = 251;
constexpr int kPlanNodeColour = 3;
constexpr int kHighlight = 255;
constexpr int kAirportColour = 26;
constexpr int kVorColour = 6;
constexpr int kNdbColour = 2;
constexpr int kIlsColour = 3;
constexpr int kIlsSecondColour = 4;
constexpr int kIntersectionColour = 1;
constexpr int kAirwayColour = 254;
constexpr int kReservedColour = 5;

// The longest merged airway label.
constexpr size_t kAirwayLabelChars = 27;
}  // namespace chart

// One region's spans per level, centre bounds and level-0 frame.
struct ZoomSpanTable {
  // Degrees from edge to edge. On the position chart a degree has the same length both ways: at
  // level 0 in North America 322 / 35 and 552 / 60 are both 9.2 pixels.
  double latSpan[chart::kLevels];
  double lonSpan[chart::kLevels];
  // These limit the centre and not the edges. In North America a centre at latitude 50 on level 1
  // puts the north edge at 50 + 14.583 / 2 = 57.29, beyond the frame's 55.
  double centreLatMax, centreLatMin, centreLonMax, centreLonMin;
  // The distances between these edges equal the level 0 spans.
  double frameNorth, frameSouth, frameWest, frameEast;
};
// The reference is to a constant table that lasts as long as the program.
const ZoomSpanTable& RegionSpanTable(int region);

// Remembers a symbol by the pixel it was drawn at, so that the pointer can later be matched with
// it. The ident has room for seven characters and the terminator.
struct PointMark {
  int record = 0;
  char ident[8] = "";
  int x = 0, y = 0;
};
// The fields run right, bottom, left, top, while AddAirportMark and AddIlsMark take left, top,
// right, bottom; a brace initialiser must follow the field order.
struct RectMark {
  int record = 0;
  char ident[8] = "";
  int right = 0, bottom = 0, left = 0, top = 0;
};

// Airway designator texts: "V%d", "%c%d" or "%c%c%d".
void FormatAirwayName(char* text, size_t size, uint32_t designator);

// A host attaches its windows, chooses the region, calls Init or InitForPlanner, passes on
// commands and pointer positions, and ends with Destroy. Layers, level and edges outlive Destroy,
// so the next set-up finds them unless it sets them itself.
class MapView {
 public:
  MapView();
  ~MapView();
  // A copy's host_ and canvas_ would still point into the original, so copying is ruled out.
  MapView(const MapView&) = delete;
  MapView& operator=(const MapView&) = delete;

  // ---- Set-up and release ----
  // The hosts store their window handles first.
  void SetWindows(plat::Hwnd dialog, plat::Hwnd chart, plat::Hwnd toolbar);
  // Tests draw and talk through their own; null returns to the windows.
  void UseCanvas(ChartCanvas* canvas) { testCanvas_ = canvas; }
  // Takes effect at once, whereas a canvas given to UseCanvas is picked up by the next set-up.
  // Reset undoes both.
  void UseHost(MapHost* host) { host_ = host ? host : &windowHost_; }
  void Init();
  void InitForPlanner();
  // Releases what a set-up made; harmless when nothing is set up.
  void Destroy();
  // Call it before InitForPlanner, which reads the region flag to decide whether to load water.
  void SetRegion(int region);
  // Back to the state of construction in region 0.
  void Reset();

  // ---- Geometry and view ----
  void PixelToLatLong(double& lat, double& lon, int px, int py, double latSpan,
                      double lonSpan) const;
  void LatLongToPixel(int& px, int& py, double lat, double lon) const;
  bool IsInside(double lat, double lon) const;
  // The pixel refers to the view before the change, so previousLevel_ must hold that view's level
  // when this is called.
  void SetView(int level, int px, int py, int mode);
  // Uses the position last given to SetPointer.
  int ApplyZoomClick();
  void Scroll(int direction);
  void Refresh();
  // Redraw afterwards; the edges and level may have changed.
  void FitFlightPlan(const FlightPlan& plan);

  // ---- Tools and toolbar ----
  void SetZoomInMode(int on);
  void SetZoomOutMode(int on);
  void SetAddWaypointMode(int on);
  void SetDeleteWaypointMode(int on);
  void SetCursor(int id);
  void UpdateToolbar();
  void PressLayerButtons();
  void ReleaseLayerButtons();
  void ShowZoomLabel();
  const char* GetZoomCaption(int level);

  // ---- Drawing ----
  void Draw();
  void DrawParallel(double south, double north, double lat, int& count);
  void DrawMeridian(double east, double west, double lon, int& count);
  void DrawOutlines();
  void DrawDetailedOutlines();
  int ClipLine(plat::Point& a, plat::Point& b) const;
  uint16_t OutCode(int x, int y) const;
  void ReadAircraftPosition();
  void DrawAircraft();
  void DrawFlightPlan(const FlightPlan& plan);
  void DrawSmallLabel(const char* text, int x, int y);
  static int HeadingOctant(uint16_t heading, int16_t variation, int16_t convergence);
  std::string FormatParallel(double lat) const;
  std::string FormatMeridian(double lon) const;

  // ---- Layers ----
  void DrawAirports();
  void DrawVors();
  void DrawNdbs();
  void DrawIls();
  void DrawWaypoints();
  void DrawAirways();
  void DrawReservedLayer();

  // ---- Marks and hits ----
  void AddVorMark(int record, int x, int y);
  void AddNdbMark(int record, int x, int y);
  void AddWaypointMark(int record, int x, int y);
  void AddAirportMark(int record, int left, int top, int right, int bottom);
  void AddIlsMark(int record, int left, int top, int right, int bottom);
  void ClearMarks();
  // 0 none, 1 exactly one (ident and kind in out), -1 two or more; the record drawn.
  int HitVor(FlightPlanNode& out, int* record = nullptr) const;
  int HitNdb(char* out, int* record = nullptr) const;
  int HitWaypoint(char* out, int* record = nullptr) const;
  int HitAirport(char* out, int* record = nullptr) const;
  int HitIls(char* out, int* record = nullptr) const;
  // The caller owns the returned node.
  std::unique_ptr<FlightPlanNode> PickNavPoint() const;
  // The mark getters return references to the live lists, which Destroy empties, so copy what has
  // to last longer.
  const std::vector<PointMark>& GetVorMarks() const { return vorMarks_; }
  const std::vector<PointMark>& GetNdbMarks() const { return ndbMarks_; }
  const std::vector<PointMark>& GetWaypointMarks() const { return waypointMarks_; }
  const std::vector<RectMark>& GetAirportMarks() const { return airportMarks_; }
  const std::vector<RectMark>& GetIlsMarks() const { return ilsMarks_; }

  // ---- Placement ----
  int OpenEnrouteDialog();
  int OpenRunwayDialog();
  int OpenApproachDialog();
  void ResolvePlacement();
  // The runway list texts of an airport; the records stay for ApplyRunwaySelection.
  std::vector<std::string> FillRunwayList(int airportIndex, std::string* airportName);
  static std::string FormatRunwayEntry(const RunwayRecord& runway);
  // The runway of the list's selection becomes the target; false without one.
  bool ApplyRunwaySelection(int selection);
  // Destroy also clears these records.
  void ReleaseRunways() { runways_.clear(); }
  // The world position and the target latitude and longitude are separate fields. These setters
  // convert nothing, so the other pair keeps its value.
  void SetAircraftX(int32_t v) { targetX_ = v; }
  void SetAircraftZ(int32_t v) { targetZ_ = v; }
  void SetAircraftAltitude(int32_t v) { targetAltitude_ = v; }
  // Kept unsigned and cast back by the getter, so a negative heading comes back as it was given.
  void SetAircraftHeading(int32_t v) { targetHeading_ = static_cast<uint32_t>(v); }
  int32_t GetAircraftX() const { return targetX_; }
  int32_t GetAircraftZ() const { return targetZ_; }
  int32_t GetAircraftAltitude() const { return targetAltitude_; }
  int32_t GetAircraftHeading() const { return static_cast<int32_t>(targetHeading_); }
  int16_t GetPlacementKind() const { return placementKind_; }

  // ---- Dragging and readout ----
  int IsOnAircraftSymbol() const;
  void BeginDrag();
  void DragAircraft();
  void DropAircraft();
  void CancelDrag();
  void Invalidate();
  void SaveBackground();
  void RestoreBackground();
  void ShowCursorPosition(int x, int y);
  std::string FormatReadout(double value, bool latitude) const;

  // ---- Fields the hosts use ----
  void SetPointer(int x, int y) {
    // Stored only; call SetPointer before ApplyZoomClick, which centres the new view here.
    pointerX_ = x;
    pointerY_ = y;
  }
  int GetLayer(chart::Layer layer) const { return layers_[layer]; }
  // Neither redraws nor touches a button, so follow it with a drawing call.
  void SetLayer(chart::Layer layer, int on) { layers_[layer] = on; }
  // Any non-zero value turns to 0, and 0 turns to 1.
  void ToggleLayer(chart::Layer layer) { layers_[layer] = !layers_[layer]; }
  int GetLevel() const { return level_; }
  // Both levels change together, so the next SetView reads its pixel with the new spans. The edges
  // do not follow, and the value is not checked: it must lie in 0 to 7.
  void SetLevel(int level) { level_ = previousLevel_ = level; }
  int GetRegionFlag() const { return regionFlag_; }
  bool IsDragging() const { return dragging_ != 0; }
  int GetCursorId() const { return cursorId_; }
  // Plain flags without a cursor, unlike the zoom and waypoint tools, whose setters also switch
  // the cursor.
  void SetEnrouteTool(int on) { enrouteTool_ = on; }
  void SetRunwayTool(int on) { runwayTool_ = on; }
  void SetApproachTool(int on) { approachTool_ = on; }
  int GetEnrouteTool() const { return enrouteTool_; }
  int GetRunwayTool() const { return runwayTool_; }
  int GetApproachTool() const { return approachTool_; }
  int GetZoomInTool() const { return zoomInTool_; }
  int GetZoomOutTool() const { return zoomOutTool_; }
  int GetWidth() const { return width_; }
  int GetHeight() const { return height_; }
  double GetNorth() const { return north_; }
  double GetSouth() const { return south_; }
  double GetWest() const { return west_; }
  double GetEast() const { return east_; }
  double GetCentreLat() const { return centreLat_; }
  double GetCentreLon() const { return centreLon_; }
  // Pass west as the larger number; IsInside rejects every point if the two are exchanged.
  void SetEdges(double north, double south, double west, double east);
  double GetTargetLat() const { return targetLat_; }
  double GetTargetLon() const { return targetLon_; }
  // Leaves targetX_ and targetZ_ as they are.
  void SetTarget(double lat, double lon) {
    targetLat_ = lat;
    targetLon_ = lon;
  }
  plat::Point GetSymbolPixel() const { return {symbolX_, symbolY_}; }
  int GetOctant() const { return octant_; }
  // Element i belongs to node i of the plan last given to FitFlightPlan; both lists are empty
  // after Reset.
  const std::vector<double>& GetRouteLatitudes() const { return routeLat_; }
  const std::vector<double>& GetRouteLongitudes() const { return routeLon_; }
  const ChartOutline& GetStates() const { return states_; }
  // An outline in place of its file's (tests, and a host that has its own).
  enum class OutlineKind { States, CoarseCoast, Water, DetailedCoast };
  // Call it after a set-up, since Init and InitForPlanner replace the outlines, and redraw to show
  // the change.
  void SetOutline(OutlineKind kind, ChartOutline points);
  const ChartOutline& GetWater() const { return water_; }
  MapHost& Host() { return *host_; }
  // True from the moment a set-up chooses its canvas until Destroy.
  bool IsSetUp() const { return canvas_ != nullptr; }

 private:
  void SetUpCommon(int width, int height);
  void LoadOutlines(bool withWater);
  void BuildZoomCaptions();
  void LoadHemisphereLetters();
  void WalkOutline(const ChartOutline& outline);
  void DrawWaterRings();
  void DrawClippedSegment(plat::Point a, plat::Point b);
  void AircraftStrokes(int width, int colour);
  int LaunchPlacement(PlacementTool tool, chart::Layer layer, int button, int* toolFlag,
                      int* placed);
  bool IsLit(int tool, int record) const;
  void DrawAirportRunways(int index, const std::string& ident, bool lit);
  // No range check: the level must be 0 to 7.
  double LatSpan(int level) const { return spans_.latSpan[level]; }
  double LonSpan(int level) const { return spans_.lonSpan[level]; }

  int height_ = chart::kPositionHeight;
  int width_ = chart::kPositionWidth;
  int margin_ = chart::kMargin;
  // In a usable view north_ exceeds south_ and west_ exceeds east_.
  double north_ = 0, south_ = 0, west_ = 0, east_ = 0;
  double centreLat_ = 0, centreLon_ = 0;
  // The level whose spans fit the current edges while SetView works out a new view.
  int previousLevel_ = 0;
  int level_ = 0;
  int centreX_ = (chart::kPositionWidth - 2 * chart::kMargin) / 2;
  int centreY_ = (chart::kPositionHeight - 2 * chart::kMargin) / 2;
  int dragStartX_ = 0, dragStartY_ = 0;
  int dragSymbolX_ = 0, dragSymbolY_ = 0;
  double startLat_ = 0, startLon_ = 0;
  double targetLat_ = 0, targetLon_ = 0;
  double savedLat_ = 0, savedLon_ = 0;
  int32_t targetX_ = 0, targetZ_ = 0;
  int32_t targetAltitude_ = 0;
  uint32_t targetHeading_ = 0;
  int octant_ = 0;
  int16_t targetVariation_ = 0, targetConvergence_ = 0;
  int16_t startVariation_ = 0, startConvergence_ = 0;
  ChartOutline states_, coarseCoast_, water_, detailedCoast_;
  bool waterLoaded_ = false;
  // The cursor the host last accepted, or 0 for none.
  int cursorId_ = 0;
  std::vector<PointMark> vorMarks_, ndbMarks_, waypointMarks_;
  std::vector<RectMark> airportMarks_, ilsMarks_;
  std::vector<double> routeLat_, routeLon_;
  std::vector<RunwayRecord> runways_;
  char highlightIdent_[8] = "";
  int highlightRecord_ = -1;
  int regionFlag_ = 0;
  // A copy of the region's table, so changing region is a plain assignment.
  ZoomSpanTable spans_;
  plat::Hwnd toolbar_ = nullptr, chartControl_ = nullptr, hostDialog_ = nullptr;
  int pointerX_ = 0, pointerY_ = 0;
  int symbolX_ = 0, symbolY_ = 0;
  int dragging_ = 0;
  int zoomInTool_ = 0, zoomOutTool_ = 0;
  // Not cleared by Destroy, which lets the position dialog reopen with the layers chosen before.
  int layers_[chart::kLayerCount] = {};
  uint8_t noCaptions_ = 0;
  int enrouteTool_ = 0, runwayTool_ = 0, approachTool_ = 0;
  int addWaypointTool_ = 0, deleteWaypointTool_ = 0;
  int16_t placementKind_ = kPlacementNone;
  int highlightOn_ = 0;
  int runwayPlaced_ = 0, enroutePlaced_ = 0, approachPlaced_ = 0;

  std::string zoomCaptions_[chart::kLevels];
  // Also survives Destroy; only Reset makes the captions be built again.
  bool captionsBuilt_ = false;
  char letters_[5] = "NESW";
  bool lettersLoaded_ = false;
  // Owns the canvas drawn to the chart window, and stays null while a test canvas is in use.
  std::unique_ptr<GdiChartCanvas> gdiCanvas_;
  // Borrowed, so it must outlive its use here.
  ChartCanvas* testCanvas_ = nullptr;
  // Points to one of the two above, or is null when nothing is set up.
  ChartCanvas* canvas_ = nullptr;
  WindowMapHost windowHost_;
  // Never null: UseHost replaces a null argument with windowHost_, which is also the default.
  MapHost* host_ = &windowHost_;
};

extern MapView gMapView;

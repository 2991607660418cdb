// The GPS receiver: a moving map with waypoint, navigation and near pages that floats over
// the cockpit in a movable, resizable window of the 640 by 480 picture. It draws itself into
// an 8-bit memory surface at most every 500 ms and that surface is copied onto the display
// in every frame. It follows the active flight plan leg by leg and, on the 172R, hands the
// course to the active waypoint to NAV1 and the co-pilot.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "foundation/Rect.h"
#include "graphics/GFXPalette.h"
#include "graphics/GFXPolygon.h"
#include "navigation/FacilityDirectory.h"
#include "platform/base/WinTypes.h"

class GFXBitmap;
class GFXFont;
class GFXMemSurface;
struct FlightPlanNode;

// One waypoint as the receiver uses it.
struct GpsTarget {
  int32_t valid = 0;
  char ident[20] = "";
  char name[20] = "";
  int32_t kind = 0;              // 0 airport, 1 VOR, 2 NDB, 3 intersection
  int32_t frequency = 0;         // the plan node's frequency x 10
  int32_t elevation = 0;         // feet; -9999 none
  int32_t x = 0, z = 0;          // world position
  uint16_t frequencies[6] = {};  // airports: ATIS, clearance, ground, tower, approach, departure
};

// A rectangle of the bezel bitmap.
struct TileRect {
  int32_t x = 0, y = 0, width = 0, height = 0;
};

// A rectangle of the display: x, y, width, height.
struct GpsRect {
  int32_t x = 0, y = 0, width = 0, height = 0;
};

struct GpsPoint {
  int32_t x = 0, y = 0;
};

namespace gps {
// Modes and pages.
constexpr int kWaypointMode = 0, kNavigationMode = 1, kNearMode = 2;
constexpr int kPositionPage = 4, kEnroutePage = 6, kArrivalPage = 7, kNearPage = 8;
// Layer bits.
constexpr uint32_t kAirports = 0x001, kVors = 0x002, kNdbs = 0x004, kIntersections = 0x008;
constexpr uint32_t kAircraft = 0x100, kAirways = 0x200, kObstacles = 0x400;
// Bezel keys.
constexpr int kKeyWaypoint = 6, kKeyNavigation = 8, kKeyNear = 10, kKeyMenu = 12, kKeyUp = 14,
              kKeyDown = 16, kKeyLeft = 18, kKeyRight = 20, kKeyZoomOut = 22, kKeyZoomIn = 24;
// The named colours.
enum Colour : int {
  VorIcon,
  VorText,
  NdbIcon,
  NdbText,
  IntIcon,
  IntText,
  AptIcon,
  AptText,
  ObsIcon,
  PlnIcon,
  RwyLine,
  RwyText,
  VicLine,
  VicText,
  TrkLine,
  CdiLine,
  BrgText,
  IlsLeft,
  IlsRight,
  IlsText,
  InfText,
  BgnFill,
  kColourCount
};
constexpr double kWorldPerMile = 473790.8736;  // world units in one nautical mile of range
constexpr int kEditing = 0x10000;              // menuCursor while an ident is edited

// Distances and bearings from the aircraft, shared by every page.
double DistanceUnits(int32_t fromX, int32_t fromZ, int32_t x, int32_t z);  // /100.584
double MilesFromUnits(double d);
int32_t TenthsFromUnits(double d);
// Degrees, 0 < b <= 360 after the magnetic correction m.
double BearingDegrees(double dx, double dz, int16_t m);

// A 25 kHz channel shows its third decimal: when the character at `at` (the hundredths) is
// neither 5 nor 0 a 5 follows, so "121.72" reads "121.725".
void AppendQuarterDigit(char* out, size_t size, size_t at);
// "121.725": a BCD word as a frequency with its 25 kHz digit; empty for 0.
void FormatBcdFrequency(uint16_t word, char* out, size_t size);
// "9L", "18R", "4C", "36".
void FormatRunwayNumber(uint8_t id, char* out, size_t size);
// "T VOR", "H VORTAC", " VOR/DME": the VOR page's type text.
void FormatVorType(uint16_t flags, char* out, size_t size);
// "L10 DEG" from the deviation in degrees.
void FormatCrossTrack(double deviation, char* out, size_t size);
// The latitude and longitude texts shortened step by step while the first is wider than
// the limit (step 0 the whole texts); measure gives a text's width.
template <typename Measure>
int ShortenLatLong(char* latitude, char* longitude, int limit, Measure&& measure);
// Whether a command line asks for the reduced menus: "-te" anywhere, case-sensitive.
bool CommandLineReducesMenus(const char* commandLine);
// Parses an "r,g,b" colour text into the three parts, keeping what is missing.
void ParseColour(const char* text, int* red, int* green, int* blue);
// The entry of 1 to 255 nearest by the weighted distance; the first of equals wins.
int MatchPaletteColor(int red, int green, int blue, const GFXPaletteEntry* entries);
// The ETE text of a distance in grid units at a speed in flight-model units; "--:--" below
// one knot, where the time would divide by nothing.
void FormatEte(double d, double s, char* out, size_t size);
// The auto-range of the arrival page for a distance, or 0 beyond its table.
double AutoRangeFor(double miles);

// A merged airway label: the labels within 4 pixels of an earlier one join it.
struct AirwayLabel {
  GpsPoint at;
  uint32_t designator = 0;
};
struct MergedLabel {
  GpsPoint at;
  char text[128] = "";
};
std::vector<MergedLabel> MergeAirwayLabels(const std::vector<AirwayLabel>& labels);

// Cohen-Sutherland outcode and clip against (0, 0)..(width - 1, height - 1).
int ClipOutcode(int32_t x, int32_t y, int32_t width, int32_t height);
bool ClipLine(GpsPoint& a, GpsPoint& b, int32_t width, int32_t height);

// One airport's detail from "flp.sms": the directory record at its offset, the head and the
// runways, all checked against what the file holds.
// The whole "flp.sms" of the region through its resource set; empty when it does not read.
std::vector<uint8_t> LoadDirectoryImage();
struct AirportDetail {
  bool ok = false;
  AirportDetailHead head{};
  std::vector<RunwayRecord> runways;
};
// Reads it from an image of the whole file; an offset or count outside it gives !ok.
AirportDetail ReadAirportFromImage(const uint8_t* file, size_t size, uint32_t directoryOffset);
}  // namespace gps

class GPSReceiver {
 public:
  GPSReceiver();
  ~GPSReceiver();
  GPSReceiver(const GPSReceiver&) = delete;
  GPSReceiver& operator=(const GPSReceiver&) = delete;

  // ---- Life cycle (the shell) ----
  void Open(int aircraftType);
  void Close();
  bool IsOpen() const { return isOpen != 0; }
  void Update();
  // Whether the command line held "-te": the reduced menus.
  void SetReducedMenus(bool on) { reducedMenus = on; }
  bool HasReducedMenus() const { return reducedMenus; }

  int GetMode() const { return mode; }
  int GetPage() const { return page; }

  // ---- Placement, colours and range ----
  void SetPlacement(int x, int y, int width, int height);
  bool LoadColors(bool force);
  static int MatchPaletteColor(int red, int green, int blue, const GFXPaletteEntry* entries) {
    return gps::MatchPaletteColor(red, green, blue, entries);
  }
  void SetRange(double miles);
  double GetRange() const { return range; }
  void ZoomIn();
  void ZoomOut();
  void SaveModeRange() { modeRanges[mode] = range; }
  void ReapplyRange() { SetRange(range); }
  void FormatClock();

  // ---- Modes, keys and legs ----
  void SelectMode(int m);
  void SelectPage(int p);
  void SelectWaypoint(int index);
  void UpdateCentre();
  void UpdateLegs();
  void PressKey(int key);
  void SelectNavigationMode() { PressKey(gps::kKeyNavigation); }
  int SearchIdent(int position, int direction) const;
  double ReadAirportDetail(int index, RectI* extent);
  bool FindNodeFacility(const FlightPlanNode& node, int* kind, int* index,
                        const void** record) const;
  void FillTarget(GpsTarget& target, const FlightPlanNode* node);

  // ---- Bezel, mouse and course ----
  bool LoadBezel();
  // Measures a bezel bitmap into the frame tiles and button images; false when it does not
  // measure (then it counts as missing).
  bool MeasureBezel(const GFXBitmap* bitmap);
  bool HitTest(int x, int y) const;
  void OnMouseDown(int x, int y);
  void OnMouseMove(int x, int y);
  void OnMouseUp(int x, int y);
  bool SetCursorForPosition(plat::Hwnd window);
  // The border code of a point relative to the display, -1 on the button strip.
  int BorderCode(int gx, int gy, bool stripIsMinusOne) const;
  void SetGpsCourse(double bearing);
  void CoupleToActiveWaypoint();

  // ---- Drawing ----
  void Redraw();
  // The redraw into any surface of the display's size (the tests' recording surface).
  void RedrawInto(class GFXSurface* target);
  // The primitives; a colour 0 to 21 is a named colour, others a palette index.
  uint32_t PaletteIndex(int colour) const;
  int DrawText(GFXFont* font, int32_t x, int32_t y, int colour, const char* text);
  int DrawCentred(GFXFont* font, int32_t x, int32_t y, int colour, const char* text);
  int DrawRight(GFXFont* font, int32_t x, int32_t y, int colour, const char* text);
  static int TextWidth(GFXFont* font, const char* text);
  int DrawSymbol(GFXFont* font, int32_t x, int32_t y, int colour, const uint8_t* symbol);
  void DrawThickLine(GpsPoint a, GpsPoint b, int colour, int width);
  void FillPolygon(GFXPolyVertex* vertices, int count, uint32_t index);
  GpsPoint Project(int32_t u, int32_t v) const;
  GpsPoint ProjectWorld(int32_t x, int32_t z) const;
  bool Within(int32_t x, int32_t z, int32_t cull) const;
  // The map's layers.
  void DrawAirports();
  void DrawIls();
  void DrawRunwayNumber(GpsPoint at, uint8_t id, int colour);
  void DrawVors();
  void DrawNdbs();
  void DrawIntersections();
  void DrawObstacles();
  void DrawAirways();
  void DrawAircraft();
  int DrawBearingLabel(int32_t x, int32_t y, int32_t facilityX, int32_t facilityZ);
  // The bezel.
  void BlitTile(const TileRect& tile, int32_t x, int32_t y, int32_t maxWidth, int32_t maxHeight);
  void DrawFrame();
  void LayOutButtons();
  void DrawButtons();
  // The pages and menus.
  int RoundedBearingTo(int32_t x, int32_t z, double* exact) const;
  void DrawWaypointInfo(int32_t x, int32_t z, int32_t elevation, int32_t frequency,
                        const char* typeText, const char* ident);
  static int FrequencyListTexts(const uint16_t words[6], char texts[6][16]);
  void DrawFrequencyList(const uint16_t words[6], int32_t x, int32_t y, int32_t hint,
                         int32_t space);
  void DrawAirportPage();
  void DrawVorPage();
  void DrawNdbPage();
  void DrawIntersectionPage();
  void DrawPositionPage();
  void DrawNavigationPage();
  void DrawNearPage();
  void DrawCdi(double deviation);
  void DrawWaypointMenu();
  void DrawNavigationMenu();
  void DrawNearMenu();

  // ---- State, read by the tests and the pages ----
  GpsTarget activeTarget, fromTarget;
  double autoRange = 0.0;
  GFXMemSurface* surface = nullptr;
  GFXBitmap* bezel = nullptr;
  GFXFont* smallFont = nullptr;
  GFXFont* textFont = nullptr;
  GFXFont* symbolFont = nullptr;
  GFXFont* titleFont = nullptr;
  int32_t displayX = 32, displayY = 32, displayWidth = 256, displayHeight = 256;
  TileRect frameTiles[8];
  TileRect buttonImages[26];
  GpsRect buttonRects[13];
  int32_t aircraftType = -1;
  int32_t mode = gps::kNavigationMode;
  int32_t page = gps::kNearPage;
  uint32_t layers = gps::kAircraft;
  uint32_t navLayers = 0x0F;
  int32_t centreX = 0, centreZ = 0;
  int32_t selectedIndex = -1;
  int32_t waypointType = 1;
  const uint8_t* typeRecords = nullptr;
  int32_t typeRecordSize = 0, typeCount = 0;
  uint32_t lastRedrawTime = 0;
  bool redrawDue = true;  // the next update redraws whatever the clock says
  int32_t needsReopen = 0;
  int32_t isOpen = 0;
  int32_t moving = 0;
  uint32_t resizeEdges = 0;
  int32_t grabX = 0, grabY = 0;
  int32_t lastKey = 0;
  int32_t menuCursor = 0;
  int32_t menuOpen = 0;
  int32_t planInfoLeg = -1;
  uint8_t colours[gps::kColourCount] = {};
  int32_t courseSet = 0;
  char clockText[20] = "";
  double range = 25.0;
  double modeRanges[3] = {4.0, 55.0, 25.0};
  double scale = 1.0;
  int32_t halfSpanX = 0, halfSpanZ = 0;
  int32_t cullDistance = 0;
  int32_t frameLeft = 0, frameRight = 0, frameTop = 0, frameBottom = 0;
  int red[gps::kColourCount], green[gps::kColourCount], blue[gps::kColourCount];
  bool reducedMenus = false;

  // Forces the next update to redraw.
  void RequestRedraw() { redrawDue = true; }
  // The redraw cadence: due when forced or 500 ms or more after the last, across a clock
  // wrap.
  bool RedrawDue(uint32_t now) const { return redrawDue || now - lastRedrawTime >= 500; }

  // The menu rows of a mode as the "-te" switch leaves them: text id and layer bit.
  struct MenuRow {
    uint32_t text;
    uint32_t bit;
  };
  int GetMenuRows(int m, const MenuRow** rows) const;
  int GetTypeCount() const { return reducedMenus ? 3 : 4; }
  void RefreshTypeTable();
  const char* RecordIdent(int index) const;
  void RecordPosition(int index, int32_t* x, int32_t* z) const;
  // Drops the cached airport details (new nav-aid data or a new region).
  void ForgetAirports() {
    airportCache_.clear();
    directoryImage_.clear();
    directoryRead_ = false;
  }
  // Gives an airport its detail as if read from the region's directory (the tests' way).
  void SeedAirport(int index, gps::AirportDetail detail);

 private:
  const gps::AirportDetail& AirportAt(int index);
  void DrawStation(int32_t x, int32_t z, const char* ident, const uint8_t* symbol, int icon,
                   int text, const char* second);
  void DrawTrackColumn(bool withClock);
  int32_t DrawMenuHead(uint32_t titleId);
  int32_t DrawMenuRows(int m, int32_t y);
  void DrawPageOfType(int type);

  class GFXSurface* target_ = nullptr;
  int32_t lastRowHeight_ = 0;
  void OnWaypointKey(int key);
  void OnNavigationKey(int key);
  void OnNearKey(int key);
  void ReleaseGraphics();

  GFXPaletteEntry paletteCache_[256] = {};
  bool paletteCached_ = false;
  std::unordered_map<int, gps::AirportDetail> airportCache_;
  std::vector<uint8_t> directoryImage_;
  bool directoryRead_ = false;
  const void* airportCacheOwner_ = nullptr;
  int32_t airportCacheCount_ = 0;
};

extern GPSReceiver gGPSReceiver;
// Counts the 172R's waypoint alert down on the slow tick: lit on even counts.
extern int32_t gWaypointAlertCount;

// Called from the slow duty: the GPS/NAV selector's lamp 3 blinks while the count runs.
void StepWaypointAlert(bool powered);

template <typename Measure>
int gps::ShortenLatLong(char* latitude, char* longitude, int limit, Measure&& measure) {
  int step = 0;
  while (latitude[0] && measure(latitude) > limit) {
    ++step;
    for (char* t : {latitude, longitude}) {
      size_t n = 0;
      while (t[n]) ++n;
      if (step == 1) {
        // Drop the "Lat: " prefix: up to and including the first ": ".
        for (size_t i = 0; i + 1 < n; ++i) {
          if (t[i] == ':' && t[i + 1] == ' ') {
            size_t k = 0;
            for (size_t j = i + 2; j <= n; ++j) t[k++] = t[j];
            break;
          }
        }
      } else if (step == 2 || step == 3) {
        const char mark = step == 2 ? '\'' : static_cast<char>(0xB0);
        for (size_t i = 0; i < n; ++i) {
          if (t[i] == mark && i + 1 < n) {
            t[i + 1] = t[n - 1];
            t[i + 2] = 0;
            break;
          }
        }
      } else {
        t[0] = 0;
      }
    }
    if (step >= 4) break;
  }
  return step;
}

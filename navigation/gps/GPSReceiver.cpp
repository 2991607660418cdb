/*
 * Holds the receiver's state and its life cycle, together with the unit, text and colour
 * conversions that its pages share. Open loads fonts, bezel and colours, creates an off-screen
 * surface and applies mode, selection and range. After that Update keeps the legs current, redraws
 * the surface when due and copies it to the display on each call. Size and range are tied
 * together: a new size asks for a reopening, which rebuilds the surface and then the map scale.
 * Airport details are read from a directory image on first use and kept until the region's table
 * changes.
 */
#include "navigation/gps/GPSReceiver.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/Application.h"
#include "app/SettingsFile.h"
#include "app/World.h"
#include "app/resources/ResourceSet.h"
#include "app/services/NavigationServices.h"
#include "cockpit/PanelController.h"
#include "graphics/GFXBitmap.h"
#include "graphics/GFXFont.h"
#include "graphics/GFXMemSurface.h"
#include "navigation/NavAidDatabase.h"
#include "navigation/NavEnvironment.h"
#include "navigation/gps/GpsText.h"
#include "platform/kernel/System.h"
#include "platform/profile/Profile.h"

GPSReceiver gGPSReceiver;
// Positive while a waypoint alert is running; the navigation page starts a new one only at zero or
// below.
int32_t gWaypointAlertCount = 0;

namespace gps {

namespace {
constexpr const char* kSection = "GPS";
constexpr const char* kColourSection = "GPSColors";
struct ColourDefault {
  const char* key;
  int red, green, blue;
};
// Row i gives both the settings key and the default of colour i, so the order must match the
// colour numbers the drawing code uses.
constexpr ColourDefault kColourDefaults[kColourCount] = {
    {"VorIcon", 0, 128, 128},   {"VorText", 0, 128, 128},   {"NdbIcon", 0, 128, 0},
    {"NdbText", 0, 128, 0},     {"IntIcon", 255, 0, 0},     {"IntText", 128, 0, 0},
    {"AptIcon", 160, 160, 164}, {"AptText", 192, 192, 192}, {"ObsIcon", 128, 0, 128},
    {"PlnIcon", 0, 255, 0},     {"RwyLine", 128, 128, 128}, {"RwyText", 128, 0, 0},
    {"VicLine", 0, 255, 255},   {"VicText", 192, 192, 192}, {"TrkLine", 255, 255, 0},
    {"CdiLine", 255, 255, 255}, {"BrgText", 192, 192, 192}, {"IlsLeft", 128, 128, 0},
    {"IlsRight", 0, 0, 128},    {"IlsText", 128, 128, 0},   {"InfText", 128, 128, 128},
    {"BgnFill", 0, 0, 0},
};

// The leading decimal integer of a text, 0 when it has none.
int LeadingInt(const char* text) { return static_cast<int>(std::strtol(text, nullptr, 10)); }

}  // namespace

// Completes a shortened 25 kHz frequency by adding a 5 when the digit at index at is neither 0 nor
// 5. "118.02" becomes "118.025", while "118.50" stays. Nothing is added if the text ends before
// that index or the buffer has no room.
void AppendQuarterDigit(char* out, size_t size, size_t at) {
  const size_t n = std::strlen(out);
  if (n > at && out[at] != '5' && out[at] != '0' && n + 1 < size) {
    out[n] = '5';
    out[n + 1] = 0;
  }
}

// Straight-line distance in grid units of 100.584 world units. The coordinates are subtracted as
// doubles because the difference of two 32-bit values can overflow.
double DistanceUnits(int32_t fromX, int32_t fromZ, int32_t x, int32_t z) {
  const double dx = (static_cast<double>(x) - fromX) / 100.584;
  const double dz = (static_cast<double>(z) - fromZ) / 100.584;
  return std::sqrt(dx * dx + dz * dz);
}

// A grid unit is 1.2890625 feet, and 6072 is 5280 times 1.15, the same nautical mile that the
// speed texts imply.
double MilesFromUnits(double d) { return (d * 1.2890625 + 0.5) / 6072.0; }

// The same conversion in rounded tenths: 10000 units are about 12891 feet, which gives 21, shown
// as 2.1.
int32_t TenthsFromUnits(double d) {
  return static_cast<int32_t>((d * 1.2890625 + 0.5) / 607.2 + 0.5);
}

// Compass bearing of an offset, with m as a fraction of 65536 to the circle. An offset along x
// gives 90, or 67.5 when m is 4096. Exactly 0 becomes 360.
double BearingDegrees(double dx, double dz, int16_t m) {
  double b = 90.0 - (std::atan2(dz, dx) / (2.0 * M_PI) + m / 65536.0) * 360.0;
  if (b <= 0.0) b += 360.0;
  return b;
}

// Each hex digit of the word is one decimal digit and the leading 1 is implied: 0x1850 reads
// "118.50", and 0x1902 reads "119.02" and is extended to "119.025". A zero word leaves the text
// empty, which callers take as no frequency.
void FormatBcdFrequency(uint16_t word, char* out, size_t size) {
  if (size == 0) return;
  out[0] = 0;
  if (word == 0) return;
  std::snprintf(out, size, "1%02x.%02x", word >> 8, word & 0xFF);
  AppendQuarterDigit(out, size, 5);
}

void FormatRunwayNumber(uint8_t id, char* out, size_t size) {
  // The top two bits of the id choose the side and the low six hold the number, so 0x5B reads
  // "27L" and 0x09 reads "9".
  static const char kSides[4] = {0, 'L', 'R', 'C'};
  const char side = kSides[id >> 6];
  if (side)
    std::snprintf(out, size, "%d%c", id & 0x3F, side);
  else
    std::snprintf(out, size, "%d", id & 0x3F);
}

// The class letters come first, then a blank even when there are none. A station flagged both
// VORTAC and DME is named as VORTAC.
void FormatVorType(uint16_t flags, char* out, size_t size) {
  std::string text;
  if (flags & station::kTerminal) text += 'T';
  if (flags & station::kLowAltitude) text += 'L';
  if (flags & station::kHighAltitude) text += 'H';
  text += ' ';
  text += GpsText(flags & station::kVortac ? IDS_GPS_VORTAC
                  : flags & station::kDme  ? IDS_GPS_VOR_DME
                                           : IDS_GPS_VOR);
  std::snprintf(out, size, "%s", text.c_str());
}

// The value is an angle in degrees, cut to a whole number after adding only 0.05, so 4.97 shows 5
// but 4.9 shows 4. Zero counts as right.
void FormatCrossTrack(double deviation, char* out, size_t size) {
  std::snprintf(out, size, GpsText(IDS_GPS_CROSS_TRACK), deviation < 0.0 ? 'L' : 'R',
                static_cast<int>(std::fabs(deviation) + 0.05));
}

bool CommandLineReducesMenus(const char* commandLine) {
  return commandLine && std::strstr(commandLine, "-te") != nullptr;
}

// Reads "red,green,blue" and leaves alone any part the text does not reach: "12,34" changes red
// and green only, and an empty text changes nothing. LoadColors relies on this to keep the
// defaults.
void ParseColour(const char* text, int* red, int* green, int* blue) {
  if (!text || !*text) return;
  *red = LeadingInt(text);
  const char* comma = std::strchr(text, ',');
  if (!comma) return;
  *green = LeadingInt(comma + 1);
  comma = std::strchr(comma + 1, ',');
  if (!comma) return;
  *blue = LeadingInt(comma + 1);
}

// Finds the closest palette entry by squared differences weighted 3:6:1 for red, green and blue.
// Entry 0 is never considered, and on a tie the lowest index wins.
int MatchPaletteColor(int red, int green, int blue, const GFXPaletteEntry* entries) {
  uint32_t best = 0xFFFFFFFFu;
  int chosen = 1;
  for (int i = 1; i < 256; ++i) {
    const int dr = red - entries[i].red, dg = green - entries[i].green, db = blue - entries[i].blue;
    const uint32_t e = static_cast<uint32_t>((dr * dr * 300) / 100 + (dg * dg * 600) / 100 +
                                             (db * db * 100) / 100);
    if (e < best) {
      best = e;
      chosen = i;
    }
  }
  return chosen;
}

// Picks the first row whose limit is not exceeded, so 1.0 mile gives a range of 5. Beyond 15 miles
// the result is 0.0, a value SetRange ignores.
double AutoRangeFor(double miles) {
  static const double kTable[][2] = {{0.7, 3.0}, {1.2, 5.0}, {2.0, 8.0}, {4.0, 16.0}, {15.0, 32.0}};
  for (const auto& row : kTable)
    if (miles <= row[0]) return row[1];
  return 0.0;
}

// Copies one airport's head and runways out of the directory image. ok is set only after both have
// been found to lie inside the image, so an early return hands back a detail that callers must not
// use.
AirportDetail ReadAirportFromImage(const uint8_t* file, size_t size, uint32_t directoryOffset) {
  AirportDetail detail;
  uint8_t kind = 0;
  uint32_t detailOffset = 0;
  char name[100];
  if (!ReadDirectoryRecordAt(file, size, directoryOffset, &kind, &detailOffset, name)) {
    return detail;
  }
  // The offset is compared with the size first, because the unsigned subtraction would otherwise
  // wrap to a huge value and let the check pass.
  if (detailOffset > size || size - detailOffset < sizeof(AirportDetailHead)) return detail;
  std::memcpy(&detail.head, file + detailOffset, sizeof detail.head);
  const size_t runwayBytes = size_t{detail.head.runwayCount} * sizeof(RunwayRecord);
  const size_t start = detailOffset + sizeof(AirportDetailHead);
  if (size - start < runwayBytes) return detail;
  detail.runways.resize(detail.head.runwayCount);
  if (runwayBytes) std::memcpy(detail.runways.data(), file + start, runwayBytes);
  detail.ok = true;
  return detail;
}

// Reads the whole directory in chunks until a read returns nothing. If the file does not open, the
// image is empty, and AirportAt then logs no complaint about individual airports.
std::vector<uint8_t> LoadDirectoryImage() {
  std::vector<uint8_t> image;
  if (gRegionResources.OpenFile(facility::kFileName)) {
    uint8_t chunk[8192];
    // A directory is a few hundred kilobytes; anything past 64 MB is no directory.
    while (image.size() < (64u << 20)) {
      const uint32_t n = gRegionResources.Read(chunk, 1, sizeof chunk);
      if (n == 0) break;
      image.insert(image.end(), chunk, chunk + n);
    }
  }
  gRegionResources.CloseFile();
  return image;
}

}  // namespace gps

using namespace gps;

GPSReceiver::GPSReceiver() {
  for (int i = 0; i < kColourCount; ++i) {
    red[i] = kColourDefaults[i].red;
    green[i] = kColourDefaults[i].green;
    blue[i] = kColourDefaults[i].blue;
  }
  // Sets the derived scale and spans along with the range, so they are usable before the first
  // Open.
  SetRange(25.0);
}

// The settings belong to Close, which the shell calls while the program still runs.
GPSReceiver::~GPSReceiver() { ReleaseGraphics(); }

// The pointers are cleared so that Close and the destructor can both call this, and so that Open
// sees the missing bezel and loads everything again.
void GPSReceiver::ReleaseGraphics() {
  delete bezel;
  delete smallFont;
  delete textFont;
  delete symbolFont;
  delete titleFont;
  delete surface;
  bezel = nullptr;
  smallFont = textFont = symbolFont = titleFont = nullptr;
  surface = nullptr;
}

// Opens the receiver or opens it anew for an aircraft type; -1 closes it. Other types outside 0 to
// 5 are only recorded, so that Update does not take them for a change each time.
void GPSReceiver::Open(int type) {
  if (type == -1) {
    Close();
    return;
  }
  if (type < 0 || type > 5) {
    isOpen = 0;
    aircraftType = type;
    return;
  }
  // Fonts already loaded are kept when just the type changes. The bezel must come before the
  // colours, because LoadColors does nothing without one.
  if (!bezel || type != aircraftType) {
    auto load = [](GFXFont*& font, const char* name) {
      if (font) return;
      font = gCommonResources.LoadFont(name);
      if (!font) plat::OutputDebugString((std::string("GPS: no font ") + name + "\n").c_str());
    };
    load(smallFont, "gps5.pft");
    load(textFont, "gps7.pft");
    load(symbolFont, "gpsSymbl.pft");
    load(titleFont, "gps7.pft");
    aircraftType = type;
    LoadBezel();
    LoadColors(true);
  }
  // The stored placement is read only when coming from the closed state. On a reopening after a
  // resize it would undo the new size.
  if (!isOpen) {
    SetPlacement(gSettings.GetInt(kSection, "DisplayX", displayX),
                 gSettings.GetInt(kSection, "DisplayY", displayY),
                 gSettings.GetInt(kSection, "DisplayW", displayWidth),
                 gSettings.GetInt(kSection, "DisplayH", displayHeight));
  }
  RequestRedraw();
  isOpen = 1;
  aircraftType = type;
  delete surface;
  // Created after the placement is settled, since it takes its size from it. That also answers any
  // request SetPlacement made, so needsReopen is cleared next.
  surface = GFXMemSurface::Create(displayWidth, displayHeight, 8);
  needsReopen = 0;
  if (surface) {
    // The picture holds world-palette indices; the surface's own palette is never shown.
    static GFXPalette* const kPalette = new GFXPalette();
    surface->SetWholePalette(kPalette, 0);
  }
  SelectMode(mode);
  SelectWaypoint(selectedIndex);
  // The scale depends on the display size and frame, which may just have changed, so the range is
  // applied again last.
  ReapplyRange();
}

// Frees the graphics and stores the placement for the next Open. With the surface gone, Update
// returns at once until Open is called again.
void GPSReceiver::Close() {
  ReleaseGraphics();
  isOpen = 0;
  aircraftType = -1;
  moving = 0;
  resizeEdges = 0;
  gSettings.PutInt(kSection, "DisplayX", displayX);
  gSettings.PutInt(kSection, "DisplayY", displayY);
  gSettings.PutInt(kSection, "DisplayW", displayWidth);
  gSettings.PutInt(kSection, "DisplayH", displayHeight);
}

void GPSReceiver::Update() {
  if (!surface) return;
  if (LoadColors(false)) RequestRedraw();
  const int type = NavEnv().GetAircraftType();
  if (needsReopen || aircraftType != type) {
    Open(type);
    // Opening can end without a surface, for instance when the new type is -1.
    if (!surface) return;
  }
  UpdateLegs();
  const uint32_t now = plat::TimeGetTime();
  // Redrawing is limited by time and requests, but the copy below runs regardless, so the last
  // picture stays visible between redraws.
  if (RedrawDue(now)) {
    lastRedrawTime = now;
    redrawDue = false;
    UpdateCentre();
    Redraw();
  }
  GFXSurface* display = GetDisplaySurface(0);
  if (!display) return;
  const RectI saved = *display->GetClipRectPtr();
  // The receiver may lie outside the clip rectangle in force, so the full 640 by 480 screen is set
  // for the copy and the old rectangle is put back afterwards.
  const RectI whole(0, 0, 639, 479);
  display->SetClipRect(&whole);
  const RectI source(0, 0, displayWidth - 1, displayHeight - 1);
  const Point2I at(displayX, displayY);
  // The frame's drawers lock the display's pixels around their own work; the copy needs
  // them as well.
  const bool locked = display->GetPixels() != nullptr;
  if (!locked) display->Lock();
  display->Blit(surface, &source, &at);
  if (!locked) display->Unlock();
  display->SetClipRect(&saved);
}

// Moves or resizes the receiver within the 640 by 480 screen. Each size is clamped before its
// position because the position's limit depends on it: a width of 700 at x = 100 becomes 640 at x
// = 0.
void GPSReceiver::SetPlacement(int x, int y, int w, int h) {
  w = std::clamp(w, 128, 640);
  x = std::clamp(x, 0, 640 - w);
  h = std::clamp(h, 144, 480);
  y = std::clamp(y, 0, 480 - h);
  if (x == displayX && y == displayY && w == displayWidth && h == displayHeight) return;
  // The cockpit behind the old place shows again.
  gWorld.ClearPanelDrawn();
  gPanelBackgroundValid = 0;
  // Compared before the new values are stored. A mere move keeps the surface; a new size needs one
  // rebuilt at the next Update.
  if (w != displayWidth || h != displayHeight) needsReopen = 1;
  displayX = x;
  displayY = y;
  displayWidth = w;
  displayHeight = h;
  RequestRedraw();
}

// Matches the configured colours to the current palette and returns whether it did so. Unless
// forced, an unchanged palette ends it early, which makes it cheap enough for Update to call each
// time.
bool GPSReceiver::LoadColors(bool force) {
  if (!bezel) return false;
  GFXPalette* palette = gWorld.GetCurrentPalette();
  GFXPaletteEntry entries[256] = {};
  if (palette) palette->GetEntries(entries);
  if (!force && paletteCached_ && std::memcmp(entries, paletteCache_, sizeof entries) == 0)
    return false;
  std::memcpy(paletteCache_, entries, sizeof entries);
  paletteCached_ = true;
  // Colours stored under a lower set number are discarded. The section is deleted before the
  // number is written, as the deletion would take the number with it.
  if (gSettings.GetInt(kColourSection, "ColorSet", 0) < 3) {
    plat::WritePrivateProfileString(kColourSection, nullptr, nullptr, gSettings.GetPath().c_str());
    gSettings.PutInt(kColourSection, "ColorSet", 3);
  }
  for (int i = 0; i < kColourCount; ++i) {
    const std::string text = gSettings.GetString(kColourSection, kColourDefaults[i].key, "");
    // A missing key leaves the present colour in place, and writing the result back fills in the
    // key for later editing.
    ParseColour(text.c_str(), &red[i], &green[i], &blue[i]);
    char value[40];
    std::snprintf(value, sizeof value, "%d,%d,%d", red[i], green[i], blue[i]);
    gSettings.PutString(kColourSection, kColourDefaults[i].key, value);
    colours[i] =
        static_cast<uint8_t>(gps::MatchPaletteColor(red[i], green[i], blue[i], paletteCache_));
  }
  return true;
}

void GPSReceiver::SetRange(double r) {
  // Written as a negated test so that NaN is refused too. A refused range leaves the old one and
  // its scale untouched.
  if (!(r > 0.1 && r <= 100.0)) return;
  const int inner =
      std::min(displayWidth - frameLeft - frameRight, displayHeight - frameTop - frameBottom);
  range = r;
  // Pixels per world unit, chosen so that the range in nautical miles spans the smaller inner
  // side. 411992.064 is a statute mile of 1609.344 metres at 256 units each.
  scale = inner / (r * 1.15 * 411992.064);
  // If the frame leaves no inner room, this keeps the scale positive; the spans below divide by
  // it.
  if (scale <= 0.0) scale = 1.0 / (r * 1.15 * 411992.064);
  halfSpanX = static_cast<int32_t>(displayWidth / scale) / 2;
  halfSpanZ = static_cast<int32_t>(displayHeight / scale) / 2;
  cullDistance = std::max(halfSpanX, halfSpanZ);
  if (page == kEnroutePage) cullDistance = std::max(halfSpanX, 2 * halfSpanZ);
  // Limits the distance on long, narrow displays: at 640 by 144 the wide half-span is about 4.4
  // times the other and is cut to 3 times.
  cullDistance = std::min(cullDistance, 3 * std::min(halfSpanX, halfSpanZ));
  RequestRedraw();
}

// A step divides the range by 1.25 and ZoomOut multiplies by it, so 25 goes to 20 and back. A step
// past SetRange's limits changes nothing: from 90, zooming out would need 112.5 and stays at 90.
void GPSReceiver::ZoomIn() {
  SetRange(range / 1.25);
  lastKey = kKeyZoomIn;
  RequestRedraw();
  SaveModeRange();
}

void GPSReceiver::ZoomOut() {
  SetRange(range * 1.25);
  lastKey = kKeyZoomOut;
  RequestRedraw();
  SaveModeRange();
}

void GPSReceiver::FormatClock() { gWorld.GetClock().FormatZuluTime(clockText, sizeof clockText); }

// Returns the detail of an airport, reading it on first use. Failed and out-of-range lookups are
// kept too, with ok false, so a bad record is logged once and not on every redraw. The reference
// holds only as long as the cache does.
const gps::AirportDetail& GPSReceiver::AirportAt(int index) {
  // The heads and runways are read once per airport while the region's data stays.
  const void* owner = gNavAidDatabase.GetAirports();
  // The count is compared as well as the address, since a new region's table could be placed where
  // the old one was.
  if (owner != airportCacheOwner_ || gNavAidDatabase.GetAirportCount() != airportCacheCount_) {
    ForgetAirports();
    airportCacheOwner_ = owner;
    airportCacheCount_ = gNavAidDatabase.GetAirportCount();
  }
  auto it = airportCache_.find(index);
  if (it != airportCache_.end()) return it->second;
  // The file is read once per region; each airport's detail is checked against it.
  if (!directoryRead_) {
    directoryImage_ = LoadDirectoryImage();
    directoryRead_ = true;
  }
  AirportDetail detail;
  if (index >= 0 && index < gNavAidDatabase.GetAirportCount()) {
    const uint32_t offset = gNavAidDatabase.GetAirports()[index].directoryOffset;
    detail = ReadAirportFromImage(directoryImage_.data(), directoryImage_.size(), offset);
    if (!detail.ok && !directoryImage_.empty()) {
      char line[96];
      std::snprintf(line, sizeof line, "GPS: the airport record at %u does not read\n", offset);
      plat::OutputDebugString(line);
    }
  }
  return airportCache_.emplace(index, std::move(detail)).first->second;
}

// Puts a ready-made detail into the cache in place of whatever was read. If the owner were not
// settled first, the next AirportAt could take the region for a new one and drop it.
void GPSReceiver::SeedAirport(int index, gps::AirportDetail detail) {
  AirportAt(index);  // settles the cache's owner first
  airportCache_[index] = std::move(detail);
}

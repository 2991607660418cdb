// The text side of the receiver's picture: the waypoint pages, the present-position, leg
// and near pages, the airport frequency list, the course deviation scale and the three
// option menus with the flight-plan information.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "app/World.h"
#include "app/services/NavigationServices.h"
#include "aircraft/flightmodel/FlightModelState.h"
#include "graphics/GFXFont.h"
#include "graphics/GFXSurface.h"
#include "navigation/FlightPlan.h"
#include "navigation/MapProjection.h"
#include "navigation/NavAidDatabase.h"
#include "navigation/NavEnvironment.h"
#include "navigation/gps/GPSReceiver.h"
#include "navigation/gps/GpsText.h"
#include "platform/kernel/System.h"

using namespace gps;

namespace {

// Callers without an elevation pass this value, and DrawWaypointInfo then leaves the text empty. A
// stored elevation of -9999 is suppressed as well, but by a separate test when the text is drawn.
constexpr int32_t kNoElevation = 0x7FFFFFFF;
// Indexed by the waypoint type, so the order must stay airport 0, VOR 1, NDB 2, intersection 3,
// the same numbers the page drawers test waypointType against.
constexpr uint32_t kTypeNames[4] = {IDS_GPS_TYPE_AIRPORT, IDS_GPS_TYPE_VOR, IDS_GPS_TYPE_NDB,
                                    IDS_GPS_TYPE_INTER};

// The correction is a 16-bit fraction of a circle: callers divide by 65536 to get turns, so 16384
// stands for 90 degrees.
int16_t MagneticCorrection() { return svc::Navigation().GetNavOutputs().magneticCorrection; }

double GroundSpeedUnits() {
  const double dx = gFlightModelState.FMDeltaX, dz = gFlightModelState.FMDeltaZ;
  return std::sqrt(dx * dx + dz * dz);
}

// Formats the aircraft's track and ground speed from the movement of the flight model in one step.
// Both texts are rounded to whole numbers by adding 0.5 before the cast.
void TrackAndSpeedTexts(char* track, size_t trackSize, char* speed, size_t speedSize) {
  // atan2 counts anticlockwise from the x axis, while a compass counts clockwise from z, hence the
  // subtraction from 90. The magnetic correction is added in turns before scaling to degrees. With
  // no correction, movement along x gives 90.
  double t = 90.0 - (std::atan2(static_cast<double>(gFlightModelState.FMDeltaZ),
                                static_cast<double>(gFlightModelState.FMDeltaX)) /
                         (2.0 * M_PI) +
                     MagneticCorrection() / 65536.0) *
                        360.0;
  // Movement straight along z with no correction gives exactly 0, which is shown as 360.
  if (t <= 0.0) t += 360.0;
  std::snprintf(track, trackSize, GpsText(IDS_GPS_TRACK), static_cast<int>(t + 0.5));
  // The chain goes from 256 units per metre to feet, then feet per hour, statute miles and knots.
  // A speed of 256 units is 3.2808 feet per second, about 1.95 knots, and shows as 2.
  const double knots = GroundSpeedUnits() / 256.0 * 3.2808 * 60.0 * 60.0 / 5280.0 / 1.15;
  std::snprintf(speed, speedSize, GpsText(IDS_GPS_SPEED), static_cast<int>(knots + 0.5));
}

// Cuts a text at its first blank ("123 TRK" keeps "123").
void CutAtBlank(char* text) {
  if (char* blank = std::strchr(text, ' ')) *blank = 0;
}

}  // namespace

namespace gps {
// Exposed for the tests: the ETE text of a distance in grid units and a speed in flight
// model units per step; "--:--" below one knot.
void FormatEte(double d, double s, char* out, size_t size) {
  // The knots serve only as the threshold. Testing them first also keeps a standing aircraft from
  // dividing by zero below.
  const double knots = s / 256.0 * 3.2808 * 60.0 * 60.0 / 5280.0 / 1.15;
  if (knots < 1.0) {
    std::snprintf(out, size, "%s", GpsText(IDS_GPS_NO_ETE));
    return;
  }
  // Distance in feet over feet per second gives seconds, rounded. For d = 100000 and s = 25600
  // that is 128906.75 / 328.08, or 393 seconds, shown as "00:06". Leftover seconds are dropped,
  // and the hours wrap at 24.
  const int64_t e = static_cast<int64_t>((d * 1.2890625 + 0.5) / (s / 256.0 * 3.2808) + 0.5);
  std::snprintf(out, size, "%02d:%02d", static_cast<int>((e / 3600) % 24),
                static_cast<int>((e / 60) % 60));
}
}  // namespace gps

// Gives the magnetic bearing from the aircraft to a world position, rounded for display. The
// unrounded value goes out through exact, which may be null; the navigation page needs it for the
// deviation.
int GPSReceiver::RoundedBearingTo(int32_t x, int32_t z, double* exact) const {
  const NavAircraftState a = NavEnv().GetAircraft();
  const double b = BearingDegrees((static_cast<double>(x) - a.x) / 100.584,
                                  (static_cast<double>(z) - a.z) / 100.584, MagneticCorrection());
  if (exact) *exact = b;
  int r = static_cast<int>(b + 0.5);
  // A bearing such as 0.3 rounds down to 0, and north is written as 360.
  if (r <= 0) r = 360;
  return r;
}

// Lays out one waypoint in either of two ways. With the menu open it writes a single column
// starting at buttonRects[1]; otherwise it fills the corners of the display. Frequency is in
// hundredths, with 0 meaning none, and typeText and ident may be null to leave out their lines.
void GPSReceiver::DrawWaypointInfo(int32_t x, int32_t z, int32_t elevation, int32_t frequency,
                                   const char* typeText, const char* ident) {
  char latitude[kLatLongTextSize + 16], longitude[kLatLongTextSize + 16];
  char lat[kLatLongTextSize], lon[kLatLongTextSize];
  FormatLatLong(lat, lon, x, z);
  std::snprintf(latitude, sizeof latitude, "%s%s", GpsText(IDS_GPS_LAT), lat);
  std::snprintf(longitude, sizeof longitude, "%s%s", GpsText(IDS_GPS_LON), lon);
  char elevationText[32] = "";
  if (elevation != kNoElevation)
    std::snprintf(elevationText, sizeof elevationText, GpsText(IDS_GPS_ELEVATION), elevation, 0);
  char frequencyText[32] = "";
  if (frequency != 0) {
    // NDB frequencies are whole numbers, so the hundredths are dropped: 35000 shows as "350". The
    // type text is compared too because the menus can show an NDB while page has another value.
    if (page == 2 || (typeText && std::strcmp(typeText, GpsText(IDS_GPS_TYPE_NDB)) == 0)) {
      std::snprintf(frequencyText, sizeof frequencyText, "%d", frequency / 100);
    } else {
      // 11050 becomes "110.50". 11052 becomes "110.52", and since its second decimal, at index 5,
      // is neither 0 nor 5, the next call extends it to "110.525".
      std::snprintf(frequencyText, sizeof frequencyText, "%d.%02d", frequency / 100,
                    frequency % 100);
      AppendQuarterDigit(frequencyText, sizeof frequencyText, 5);
    }
  }
  if (menuOpen) {
    int32_t cx = buttonRects[1].x, cy = buttonRects[1].y;
    char line[64];
    // Each line moves cy down by its own height plus 2, so a skipped line leaves no gap.
    auto put = [&](const char* text) { cy += DrawText(titleFont, cx, cy, InfText, text) + 2; };
    if (ident) {
      std::snprintf(line, sizeof line, GpsText(IDS_GPS_INFO_ID), ident);
      put(line);
    }
    put(latitude);
    put(longitude);
    if (typeText && std::strcmp(typeText, GpsText(IDS_GPS_TYPE_NDB)) != 0) {
      std::snprintf(line, sizeof line, GpsText(IDS_GPS_INFO_TYPE), typeText);
      put(line);
    }
    if (frequencyText[0]) {
      std::snprintf(line, sizeof line, GpsText(IDS_GPS_INFO_FREQ), frequencyText);
      put(line);
    }
    // Hands the end of the column to DrawFrequencyList, which starts at the same rectangle when
    // the menu is open. Without this the airport frequencies would be written over these lines.
    // The menu drawers set the rectangle afresh before each page.
    buttonRects[1].y = cy;
    return;
  }
  const int32_t x0 = frameLeft + 8;
  // The coordinates may only use the left half, so that they stay clear of the right-aligned
  // frequency and type. The callback measures with textFont because that is the font they are
  // drawn in.
  const int limit = displayWidth / 2 - (page == 0 ? 8 : 0);
  ShortenLatLong(latitude, longitude, limit - x0,
                 [this](const char* t) { return TextWidth(textFont, t); });
  int32_t y = frameTop + 8;
  if (ident) y += DrawText(textFont, x0, y, InfText, ident);
  y += DrawText(textFont, x0, y, InfText, latitude);
  y += DrawText(textFont, x0, y, InfText, longitude);
  if (elevationText[0] && elevation != -9999) DrawText(textFont, x0, y, InfText, elevationText);
  const int32_t xr = displayWidth - frameRight - 8;
  y = frameTop + 8;
  if (frequencyText[0]) y += DrawRight(textFont, xr, y, InfText, frequencyText);
  if (typeText) DrawRight(textFont, xr, y, InfText, typeText);
  // Distance and bearing are stacked upwards from the bottom edge, distance lowest. Their heights
  // are read straight from the font, so a missing textFont must skip the block, whereas the calls
  // above go through the drawing helpers.
  if (ident && textFont) {
    const NavAircraftState a = NavEnv().GetAircraft();
    const int32_t tenths = TenthsFromUnits(DistanceUnits(a.x, a.z, x, z));
    char distance[32], bearing[32];
    std::snprintf(distance, sizeof distance, GpsText(IDS_GPS_DISTANCE), tenths / 10, tenths % 10);
    std::snprintf(bearing, sizeof bearing, GpsText(IDS_GPS_BEARING),
                  RoundedBearingTo(x, z, nullptr));
    const int32_t bottom = displayHeight - frameBottom - 8;
    const int hd = textFont->GetStringHeight(distance);
    DrawText(textFont, x0, bottom - hd, InfText, distance);
    DrawText(textFont, x0, bottom - hd - textFont->GetStringHeight(bearing), InfText, bearing);
  }
}

// Turns the six frequency words into texts in label order and returns how many are not empty. A
// zero word yields an empty text, which the drawing loop skips.
int GPSReceiver::FrequencyListTexts(const uint16_t words[6], char texts[6][16]) {
  int n = 0;
  for (int i = 0; i < 6; ++i) {
    // The words arrive with approach before departure but the labels list departure first, so rows
    // 4 and 5 read words 5 and 4.
    const int w = i == 4 ? 5 : i == 5 ? 4 : i;
    FormatBcdFrequency(words[w], texts[i], sizeof texts[i]);
    if (texts[i][0]) ++n;
  }
  return n;
}

// Draws labels and frequencies in two aligned columns. Only the sign of hint matters: negative
// makes x the right edge of the values, otherwise x is the left edge of the labels. A negative
// space makes y the bottom of the list instead of the top. With the menu open, the caller's
// placement is replaced.
void GPSReceiver::DrawFrequencyList(const uint16_t words[6], int32_t x, int32_t y, int32_t hint,
                                    int32_t space) {
  static const uint32_t kLabels[6] = {IDS_GPS_LABEL_ATIS, IDS_GPS_LABEL_CLD, IDS_GPS_LABEL_GND,
                                      IDS_GPS_LABEL_TWR,  IDS_GPS_LABEL_DEP, IDS_GPS_LABEL_APP};
  char texts[6][16];
  const int n = FrequencyListTexts(words, texts);
  GFXFont* font = textFont;
  if (menuOpen) {
    x = buttonRects[1].x;
    y = buttonRects[1].y;
    hint = buttonRects[0].width;
    space = displayHeight - frameBottom - y;
    font = titleFont;
    y += DrawText(font, x, y, InfText, GpsText(IDS_GPS_FREQS)) + 2;
    x += 24;
  }
  if (!font || n == 0) return;
  // All rows share the widest value, the widest label and the tallest text, so the columns line up
  // and the rows are evenly spaced.
  int wv = 0, wl = 0, h = 0;
  for (int i = 0; i < 6; ++i) {
    if (!texts[i][0]) continue;
    wv = std::max(wv, font->GetStringWidth(texts[i]));
    wl = std::max(wl, font->GetStringWidth(GpsText(kLabels[i])));
    h = std::max({h, font->GetStringHeight(texts[i]), font->GetStringHeight(GpsText(kLabels[i]))});
  }
  if (h <= 0) return;
  if (space < 0) {
    space = -space;
    // Moves y up by the full list or, if that does not fit, by as many whole rows as do. With h =
    // 10, six rows and a space of 45, y rises by 40 and the loop below draws four rows.
    y -= h * n < space ? h * n : space - space % h;
  }
  // start is the left edge of the values, and each label ends 8 pixels before it.
  const int32_t start = hint < 0 ? x - wv : x + wl + 8;
  // One row is taken off in advance, so that a space of zero or more in the loop means the next
  // row still fits completely.
  space -= h;
  for (int i = 0; i < 6 && space >= 0; ++i) {
    if (!texts[i][0]) continue;
    DrawText(font, start, y, InfText, texts[i]);
    DrawRight(font, start - 8, y, InfText, GpsText(kLabels[i]));
    y += h;
    space -= h;
  }
}

// Draws the selected airport. The type and range checks matter because selectedIndex is shared by
// all four waypoint types and may not be valid for this table. An airport whose detail could not
// be read draws nothing.
void GPSReceiver::DrawAirportPage() {
  if (selectedIndex < 0 || selectedIndex >= gNavAidDatabase.GetAirportCount() || waypointType != 0)
    return;
  const AirportRecord& a = gNavAidDatabase.GetAirports()[selectedIndex];
  const AirportDetail& detail = AirportAt(selectedIndex);
  if (!detail.ok) return;
  // The record's ident is copied as a fixed-length field, so the zeroed buffer supplies the
  // terminator. The other pages do the same.
  char ident[8] = {};
  std::memcpy(ident, a.ident, sizeof a.ident);
  DrawWaypointInfo(a.x, a.z, detail.head.elevation, 0, nullptr, ident);
  // The order is the one FrequencyListTexts expects, approach before departure; changing it here
  // would put those two under each other's labels.
  const uint16_t words[6] = {detail.head.atis,  detail.head.second,   detail.head.ground,
                             detail.head.tower, detail.head.approach, detail.head.departure};
  DrawFrequencyList(words, displayWidth - frameRight - 8, frameTop + 8, -displayWidth / 2,
                    displayHeight - frameBottom - frameTop - 16);
}

void GPSReceiver::DrawVorPage() {
  if (selectedIndex < 0 || selectedIndex >= gNavAidDatabase.GetVorCount() || waypointType != 1)
    return;
  const VorRecord& v = gNavAidDatabase.GetVors()[selectedIndex];
  char type[32], ident[8] = {};
  FormatVorType(v.flags, type, sizeof type);
  std::memcpy(ident, v.ident, sizeof v.ident);
  // The VOR key is passed on unchanged because it is already in hundredths, as DrawWaypointInfo
  // wants it.
  DrawWaypointInfo(v.x, v.z, kNoElevation, v.key, type, ident);
}

void GPSReceiver::DrawNdbPage() {
  if (selectedIndex < 0 || selectedIndex >= gNavAidDatabase.GetNdbCount() || waypointType != 2)
    return;
  const NdbRecord& r = gNavAidDatabase.GetNdbs()[selectedIndex];
  char ident[8] = {};
  std::memcpy(ident, r.ident, sizeof r.ident);
  // The NDB key is a whole number, so it is scaled to the hundredths that DrawWaypointInfo divides
  // out again: 350 goes in as 35000 and shows as "350".
  DrawWaypointInfo(r.x, r.z, kNoElevation, r.key * 100, GpsText(IDS_GPS_TYPE_NDB), ident);
}

void GPSReceiver::DrawIntersectionPage() {
  if (selectedIndex < 0 || selectedIndex >= gNavAidDatabase.GetWaypointCount() || waypointType != 3)
    return;
  const WaypointRecord& r = gNavAidDatabase.GetWaypoints()[selectedIndex];
  char ident[8] = {};
  std::memcpy(ident, r.ident, sizeof r.ident);
  DrawWaypointInfo(r.x, r.z, kNoElevation, 0, nullptr, ident);
}

// Stacks track, speed and optionally the clock against the right edge. The clock text is taken as
// it stands, so a caller that wants it must have it formatted first.
void GPSReceiver::DrawTrackColumn(bool withClock) {
  char track[32], speed[32];
  TrackAndSpeedTexts(track, sizeof track, speed, sizeof speed);
  const int32_t x = displayWidth - frameRight - 8;
  int32_t y = frameTop + 8;
  y += DrawRight(textFont, x, y, InfText, track);
  y += DrawRight(textFont, x, y, InfText, speed);
  if (withClock) DrawRight(textFont, x, y, InfText, clockText);
}

void GPSReceiver::DrawPositionPage() {
  const NavAircraftState a = NavEnv().GetAircraft();
  DrawWaypointInfo(a.x, a.z, kNoElevation, 0, nullptr, " ");
  // While the world is paused an existing clock text is kept. If there is none yet, it is
  // formatted even during a pause.
  if (!(clockText[0] && gWorld.IsPaused())) FormatClock();
  DrawTrackColumn(true);
}

void GPSReceiver::DrawNearPage() { DrawTrackColumn(false); }

// Draws the leg in use: lines first so the texts lie on top, then the course scale, and the texts
// from the corners inwards. For aircraft type 5 it also acts outside the display by raising the
// waypoint alert and passing on the course.
void GPSReceiver::DrawNavigationPage() {
  // A changed plan must be turned into new targets before they are read below; the flag is cleared
  // so this happens once per change.
  if (gFlightPlan.IsChanged()) {
    UpdateLegs();
    gFlightPlan.SetChanged(0);
  }
  if (!fromTarget.valid) return;
  const GpsTarget& from = fromTarget;
  // Without an active target the page treats the from target as its destination too. The title
  // tells the cases apart by comparing addresses, not contents.
  const GpsTarget& to = activeTarget.valid ? activeTarget : fromTarget;
  char title[64];
  if (&to == &from)
    std::snprintf(title, sizeof title, "%s", from.ident);
  else
    std::snprintf(title, sizeof title, GpsText(IDS_GPS_TITLE_LEG), from.ident, to.ident);
  double b = 0.0;
  RoundedBearingTo(to.x, to.z, &b);
  const int rounded = static_cast<int>(b + 0.5);
  char bearing[32], distance[32];
  std::snprintf(bearing, sizeof bearing, GpsText(IDS_GPS_BEARING), rounded);
  const NavAircraftState a = NavEnv().GetAircraft();
  const double d = DistanceUnits(a.x, a.z, to.x, to.z);
  const int32_t t = TenthsFromUnits(d);
  std::snprintf(distance, sizeof distance, GpsText(IDS_GPS_DISTANCE), t / 10, t % 10);
  if (aircraftType == 5) {
    // t is in tenths of a mile, so the alert comes below about half a mile. The counter set here
    // blocks further alerts until it is back at zero or less; otherwise each redraw within that
    // distance would raise another.
    if (t < 5 && gWaypointAlertCount <= 0) {
      gWaypointAlertCount = 10;
      char line[64];
      std::snprintf(line, sizeof line, "GPS: waypoint alert at %s\n", to.ident);
      plat::OutputDebugString(line);
    }
    SetGpsCourse(b);
  }
  char track[32], speed[32], ete[16];
  TrackAndSpeedTexts(track, sizeof track, speed, sizeof speed);
  FormatEte(d, GroundSpeedUnits(), ete, sizeof ete);
  // The magnetic course of the leg itself, from one target to the other, found the same way as the
  // track. The deviation below compares it with the bearing from the aircraft.
  double dt =
      90.0 - (std::atan2(static_cast<double>(to.z) - from.z, static_cast<double>(to.x) - from.x) /
                  (2.0 * M_PI) +
              MagneticCorrection() / 65536.0) *
                 360.0;
  if (dt < 0.0) dt += 360.0;
  char frequency[32] = "";
  // Target frequencies are scaled differently from those on the waypoint pages: thousandths for
  // most kinds, tenths for kind 2. So 110525 prints as "110.52" and is extended to "110.525",
  // while 3500 for an NDB prints as "350".
  if (to.kind == 2) {
    std::snprintf(frequency, sizeof frequency, "%d", to.frequency / 10);
  } else {
    std::snprintf(frequency, sizeof frequency, "%d.%02d", to.frequency / 1000,
                  (to.frequency % 1000) / 10);
    AppendQuarterDigit(frequency, sizeof frequency, 5);
  }
  char altitude[32];
  if (to.elevation == -9999)
    std::snprintf(altitude, sizeof altitude, " ");
  else
    std::snprintf(altitude, sizeof altitude, GpsText(IDS_GPS_ALTITUDE), to.elevation);
  const GpsPoint pt = ProjectWorld(to.x, to.z), pb = ProjectWorld(from.x, from.z);
  DrawThickLine(pt, pb, CdiLine, 1);
  if (page == kEnroutePage) DrawThickLine(pt, ProjectWorld(a.x, a.z), TrkLine, 1);
  // The difference is brought into the range -180 to 180 so that it stays small across north. A
  // bearing of 2 against a course of 358 gives -356, which becomes 4 to the right.
  double dev = b - dt;
  if (dev > 180.0) dev -= 360.0;
  if (dev < -180.0) dev += 360.0;
  char cross[32];
  FormatCrossTrack(dev, cross, sizeof cross);
  DrawCdi(dev);
  const int32_t x0 = frameLeft + 8, xr = displayWidth - frameRight - 8;
  int32_t y = frameTop + 8;
  y += DrawText(textFont, x0, y, InfText, title);
  y += DrawText(textFont, x0, y, InfText, bearing);
  DrawText(textFont, x0, y, InfText, distance);
  // A long title would run into the right column, so the track and speed lose everything after the
  // number. This has to come before they are drawn.
  if (x0 + TextWidth(textFont, title) > xr - TextWidth(textFont, track)) {
    CutAtBlank(track);
    CutAtBlank(speed);
  }
  y = frameTop + 8;
  y += DrawRight(textFont, xr, y, InfText, track);
  y += DrawRight(textFont, xr, y, InfText, speed);
  DrawRight(textFont, xr, y, InfText, ete);
  // From here on heights are read directly from the font to stack the lines upwards from the
  // bottom edge.
  if (!textFont) return;
  y = displayHeight - frameBottom - 8;
  y -= textFont->GetStringHeight(to.ident);
  DrawText(textFont, x0, y, InfText, to.ident);
  y -= textFont->GetStringHeight(altitude);
  DrawText(textFont, x0, y, InfText, altitude);
  if (to.kind != 0) {
    y -= textFont->GetStringHeight(frequency);
    DrawText(textFont, x0, y, InfText, frequency);
  } else {
    DrawFrequencyList(to.frequencies, x0, y, displayWidth / 2, -(displayHeight / 2 - y));
  }
  const int hc = textFont->GetStringHeight(cross);
  DrawRight(textFont, xr, displayHeight - frameBottom - 8 - (hc + 4), InfText, cross);
}

// Draws a scale of ticks every 2 degrees out to 20 on both sides, and a triangle below it at the
// deviation.
void GPSReceiver::DrawCdi(double dev) {
  // Pixels per degree: 4 from a width of 320 upwards, less on narrower displays. The smallest
  // width SetPlacement allows, 128, still gives 1.
  const int k = std::min(4, displayWidth / 80);
  const int32_t yb = displayHeight - frameBottom - 15, xc = displayWidth / 2;
  for (int i = -20; i <= 20; i += 2) {
    const int32_t x = static_cast<int32_t>(xc + i * k);
    DrawThickLine({x, yb + 6}, {x, yb + 7}, CdiLine, 1);
  }
  DrawThickLine({xc, yb + 4}, {xc, yb + 7}, CdiLine, 1);
  // Just beyond the last tick the pointer is left out instead of being held at the end of the
  // scale.
  if (std::fabs(dev) > 22.0) return;
  // A deviation of -5 at 4 pixels per degree puts the tip 20 pixels left of the centre.
  const int32_t apex = xc + static_cast<int32_t>(dev * k);
  GFXPolyVertex v[3] = {
      {apex, yb + 9, 0, 1.0f}, {apex + 5, yb + 15, 0, 1.0f}, {apex - 5, yb + 15, 0, 1.0f}};
  FillPolygon(v, 3, PaletteIndex(CdiLine));
}

// Draws the title and the rule below it, and returns the height at which the first row may start.
int32_t GPSReceiver::DrawMenuHead(uint32_t titleId) {
  const int32_t x0 = frameLeft + 16;
  int32_t y = frameTop + 16;
  y += DrawCentred(titleFont, displayWidth / 2, y, InfText, GpsText(titleId)) + 2;
  DrawThickLine({x0, y}, {displayWidth - x0, y}, InfText, 2);
  return y + 4;
}

// Draws the option rows of mode m and returns the y below them. A row with a layer bit shows yes
// or no, the type row shows the type name, and the remaining kind shows the ident of the selected
// record.
int32_t GPSReceiver::DrawMenuRows(int m, int32_t y) {
  const MenuRow* rows = nullptr;
  const int count = GetMenuRows(m, &rows);
  const int32_t x0 = frameLeft + 16;
  int32_t lastHeight = 0;
  for (int row = 0; row < count; ++row) {
    const int h = DrawText(titleFont, x0, y, InfText, GpsText(rows[row].text));
    char value[32], reference[32];
    if (rows[row].bit) {
      std::snprintf(value, sizeof value, "%s",
                    GpsText((layers & rows[row].bit) ? IDS_GPS_YES : IDS_GPS_NO));
      // The box of a yes/no row is sized for "yes" whatever the value, so it keeps its width when
      // the option is toggled.
      std::snprintf(reference, sizeof reference, "%s", GpsText(IDS_GPS_YES));
    } else if (rows[row].text == IDS_GPS_ROW_TYPE) {
      std::snprintf(value, sizeof value, "%s", GpsText(kTypeNames[waypointType & 3]));
      std::memcpy(reference, value, sizeof value);
    } else {
      std::snprintf(value, sizeof value, "%s", RecordIdent(selectedIndex));
      std::memcpy(reference, value, sizeof value);
    }
    const int wr = TextWidth(titleFont, reference), wv = TextWidth(titleFont, value);
    const int hv = titleFont ? titleFont->GetStringHeight(value) : 0;
    const RectI box(displayWidth - x0 - wr - 1, y - 1, displayWidth - x0, y + hv);
    // menuCursor is compared whole, so a row is inverted only when no editing or position bits are
    // set. During editing a single character is marked instead.
    const bool cursor = menuCursor == row;
    FillRectOnSurface(target_, &box, PaletteIndex(cursor ? InfText : BgnFill));
    // Centres the value in its box. With a reference of 20 pixels and a value of 12, the text
    // starts 16 pixels from the right edge, leaving 4 on both sides.
    const int32_t vx = displayWidth - x0 - (wr + wv) / 2;
    DrawText(titleFont, vx, y, cursor ? BgnFill : InfText, value);
    if ((menuCursor & kEditing) && m == kWaypointMode && row == 1 && titleFont) {
      // Bits 8 to 15 of the cursor hold the position of the edited character. A position past the
      // end of the ident marks nothing.
      const int p = (menuCursor >> 8) & 0xFF;
      if (p < static_cast<int>(std::strlen(value))) {
        char head[32];
        std::memcpy(head, value, static_cast<size_t>(p));
        head[p] = 0;
        const char one[2] = {value[p], 0};
        // The width of the text before the character gives its place, since the glyphs need not be
        // equally wide. The character is then redrawn in the background colour over the filled
        // mark.
        const int hw = TextWidth(titleFont, head);
        const RectI mark(vx + hw - 1, y - 1,
                         vx + hw + titleFont->GetCharWidth(static_cast<uint8_t>(value[p])), y + hv);
        FillRectOnSurface(target_, &mark, PaletteIndex(InfText));
        DrawText(titleFont, vx + hw, y, BgnFill, one);
      }
    }
    lastHeight = h;
    y += h + 2;
  }
  // DrawNavigationMenu uses this to leave one row's gap below the options.
  lastRowHeight_ = lastHeight;
  return y;
}

void GPSReceiver::DrawWaypointMenu() {
  int32_t y = DrawMenuRows(kWaypointMode, DrawMenuHead(IDS_GPS_MENU_WAYPOINT));
  const int32_t x0 = frameLeft + 16;
  y += 2;
  DrawThickLine({x0, y}, {displayWidth - x0, y}, InfText, 2);
  y += 4;
  // The page drawn next starts at this point when the menu is open, so it must be set before
  // DrawPageOfType.
  buttonRects[1].x = x0;
  buttonRects[1].y = y;
  DrawPageOfType(waypointType);
}

void GPSReceiver::DrawPageOfType(int type) {
  switch (type) {
    case 0:
      DrawAirportPage();
      break;
    case 1:
      DrawVorPage();
      break;
    case 2:
      DrawNdbPage();
      break;
    default:
      DrawIntersectionPage();
      break;
  }
}

void GPSReceiver::DrawNearMenu() { DrawMenuRows(kNearMode, DrawMenuHead(IDS_GPS_MENU_NEAR)); }

// Shows either the navigation options, when planInfoLeg is 0, or the details of one leg of the
// flight plan. If the plan stops being active, it falls back to the options.
void GPSReceiver::DrawNavigationMenu() {
  const bool active = gWorld.HasActiveFlightPlan();
  if (planInfoLeg != 0 && !active) planInfoLeg = 0;
  int32_t y = DrawMenuHead(planInfoLeg != 0 ? IDS_GPS_MENU_PLAN : IDS_GPS_MENU_NAVIGATION);
  const int32_t x0 = frameLeft + 16;
  if (planInfoLeg == 0) {
    y = DrawMenuRows(kNavigationMode, y);
    y += lastRowHeight_;
    DrawText(titleFont, x0, y, InfText, GpsText(IDS_GPS_PLAN_ACTIVE));
    const int wy = TextWidth(titleFont, GpsText(IDS_GPS_YES));
    const char* value = GpsText(active ? IDS_GPS_YES : IDS_GPS_NO);
    DrawText(titleFont, displayWidth - x0 - (wy + TextWidth(titleFont, value)) / 2, y, InfText,
             value);
    return;
  }
  const int count = gFlightPlan.GetNodeCount();
  if (count <= 0) return;
  // Valid legs run from 1 to count + 1. Any other nonzero value picks a starting leg: the arrival
  // on the arrival page, otherwise the node after the current one.
  if (planInfoLeg < 0 || planInfoLeg > count + 1)
    planInfoLeg = page == kArrivalPage ? count + 1 : gFlightPlan.GetCurrentNode() + 2;
  // Leg 1 is node 0, and the arrival leg shares the last node. With four nodes, legs 4 and 5 both
  // show node 3, one as an enroute leg and the other as the arrival.
  const int i = std::clamp(planInfoLeg - 1, 0, count - 1);
  const FlightPlanNode& node = gFlightPlan.GetNode(i);
  int kind = 0, index = 0;
  if (!FindNodeFacility(node, &kind, &index, nullptr)) return;
  char ident[8];
  // RecordIdent and the page drawers work on the current selection, so the node's facility is
  // selected for the time being. The type table has to be refreshed after each change of type, and
  // nothing may return before the selection is restored at the end.
  const int savedType = waypointType, savedIndex = selectedIndex;
  waypointType = kind;
  selectedIndex = index;
  RefreshTypeTable();
  std::snprintf(ident, sizeof ident, "%s", RecordIdent(index));
  const char* typeName = GpsText(kTypeNames[kind & 3]);
  char leg[64], route[64];
  const uint32_t legFormat = planInfoLeg == 1           ? IDS_GPS_LEG_DEPARTURE
                             : planInfoLeg == count + 1 ? IDS_GPS_LEG_ARRIVAL
                                                        : IDS_GPS_LEG_ENROUTE;
  std::snprintf(leg, sizeof leg, GpsText(legFormat), typeName);
  // An enroute leg names the previous node as well; departure and arrival show just the one ident.
  if (legFormat == IDS_GPS_LEG_ENROUTE && i > 0)
    std::snprintf(route, sizeof route, GpsText(IDS_GPS_ROUTE), gFlightPlan.GetNode(i - 1).ident,
                  ident);
  else
    std::snprintf(route, sizeof route, "%s", ident);
  const int h1 = DrawText(titleFont, x0, y, InfText, GpsText(IDS_GPS_LEG));
  DrawRight(titleFont, displayWidth - x0, y, InfText, leg);
  y += h1 + 2;
  y += DrawRight(titleFont, displayWidth - x0, y, InfText, route) + 4;
  DrawThickLine({x0, y}, {displayWidth - x0, y}, InfText, 2);
  y += 4;
  buttonRects[1].x = x0;
  buttonRects[1].y = y;
  DrawPageOfType(kind);
  waypointType = savedType;
  selectedIndex = savedIndex;
  RefreshTypeTable();
}

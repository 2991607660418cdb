// One redraw of the receiver's picture: the primitives, the projection of world positions
// onto the display and the map's facility layers, airways, runways, ILS feathers and the
// aircraft symbol.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "app/services/NavigationServices.h"
#include "graphics/GFXFont.h"
#include "graphics/GFXMemSurface.h"
#include "graphics/GFXSurface.h"
#include "navigation/NavAidDatabase.h"
#include "navigation/NavEnvironment.h"
#include "navigation/gps/GPSReceiver.h"
#include "navigation/gps/GpsText.h"

using namespace gps;

namespace {

struct Symbol {
  uint8_t character, dx, dy;
};
constexpr Symbol kVorSymbol{182, 6, 5};
constexpr Symbol kNdbSymbol{179, 4, 4};
constexpr Symbol kIntersectionSymbol{184, 4, 5};
constexpr Symbol kAirportSymbol{180, 7, 7};
constexpr Symbol kAircraftSymbols[8] = {{170, 6, 5}, {171, 6, 4}, {172, 8, 6}, {173, 6, 6},
                                        {174, 6, 8}, {175, 4, 6}, {176, 5, 6}, {177, 4, 4}};
constexpr int32_t kAirportCull = 2059960;
constexpr int kMaxRunwayNumbers = 10;
constexpr int kMaxAirwayLabels = 50;

int16_t MagneticCorrection() { return svc::Navigation().GetNavOutputs().magneticCorrection; }

}  // namespace

namespace gps {

int ClipOutcode(int32_t x, int32_t y, int32_t width, int32_t height) {
  int code = 0;
  if (x > width - 1) code |= 4;
  if (x < 0) code |= 8;
  if (y > height - 1) code |= 1;
  if (y < 0) code |= 2;
  return code;
}

bool ClipLine(GpsPoint& a, GpsPoint& b, int32_t width, int32_t height) {
  int ca = ClipOutcode(a.x, a.y, width, height), cb = ClipOutcode(b.x, b.y, width, height);
  // Each pass moves one outside end onto an edge; four edges bound the passes.
  for (int pass = 0; pass < 8; ++pass) {
    if (!(ca | cb)) return true;
    if (ca & cb) return false;
    const int out = ca ? ca : cb;
    GpsPoint& p = ca ? a : b;
    const double dx = static_cast<double>(b.x) - a.x, dy = static_cast<double>(b.y) - a.y;
    double x = p.x, y = p.y;
    if (out & 1) {
      y = height - 1;
      x = a.x + dx * (y - a.y) / dy;
    } else if (out & 2) {
      y = 0;
      x = a.x + dx * (y - a.y) / dy;
    } else if (out & 4) {
      x = width - 1;
      y = a.y + dy * (x - a.x) / dx;
    } else {
      x = 0;
      y = a.y + dy * (x - a.x) / dx;
    }
    p.x = static_cast<int32_t>(x);
    p.y = static_cast<int32_t>(y);
    if (ca)
      ca = ClipOutcode(a.x, a.y, width, height);
    else
      cb = ClipOutcode(b.x, b.y, width, height);
  }
  return !(ca | cb);
}

std::vector<MergedLabel> MergeAirwayLabels(const std::vector<AirwayLabel>& labels) {
  std::vector<MergedLabel> out;
  std::vector<bool> cleared(labels.size(), false);
  for (size_t i = 0; i < labels.size(); ++i) {
    if (cleared[i]) continue;
    MergedLabel merged;
    merged.at = labels[i].at;
    FormatAirwayDesignator(labels[i].designator, merged.text, sizeof merged.text);
    for (size_t j = i + 1; j < labels.size(); ++j) {
      if (cleared[j] || std::abs(labels[j].at.x - labels[i].at.x) >= 5 ||
          std::abs(labels[j].at.y - labels[i].at.y) >= 5)
        continue;
      cleared[j] = true;
      char part[16];
      FormatAirwayDesignator(labels[j].designator, part, sizeof part);
      // The label holds what fits whole: a designator that would be cut is left out.
      const size_t used = std::strlen(merged.text), need = std::strlen(part) + 1;
      if (used + need < sizeof merged.text) {
        merged.text[used] = '-';
        std::memcpy(merged.text + used + 1, part, need);
      }
    }
    out.push_back(merged);
  }
  return out;
}

}  // namespace gps

uint32_t GPSReceiver::PaletteIndex(int colour) const {
  return colour >= 0 && colour < kColourCount ? colours[colour] : static_cast<uint32_t>(colour);
}

int GPSReceiver::DrawText(GFXFont* font, int32_t x, int32_t y, int colour, const char* text) {
  if (!font || !text) return 0;
  const uint32_t index = PaletteIndex(colour);
  const int h = font->GetStringHeight(text);
  if (index != 0 && index != font->foreColor) font->SetColor(index);
  const Point2I at(x, font->baseline == 0 ? y + h : y);
  DrawTextOnSurface(target_, font, &at, text);
  return h;
}

int GPSReceiver::TextWidth(GFXFont* font, const char* text) {
  return font && text ? font->GetStringWidth(text) : 0;
}

int GPSReceiver::DrawCentred(GFXFont* font, int32_t x, int32_t y, int colour, const char* text) {
  return DrawText(font, x - TextWidth(font, text) / 2, y, colour, text);
}

int GPSReceiver::DrawRight(GFXFont* font, int32_t x, int32_t y, int colour, const char* text) {
  return DrawText(font, x - TextWidth(font, text), y, colour, text);
}

int GPSReceiver::DrawSymbol(GFXFont* font, int32_t x, int32_t y, int colour,
                            const uint8_t* symbol) {
  if (!font) return 0;
  const char text[2] = {static_cast<char>(symbol[0]), 0};
  const int h = font->GetStringHeight(text);
  DrawText(font, x - symbol[1], y - symbol[2], colour, text);
  return h - symbol[2];
}

void GPSReceiver::DrawThickLine(GpsPoint a, GpsPoint b, int colour, int width) {
  const uint32_t index = PaletteIndex(colour);
  const Point2I pa(a.x, a.y), pb(b.x, b.y);
  if (width < 2) {
    DrawLineOnSurface(target_, &pa, &pb, index);
    return;
  }
  const double t = std::atan2(static_cast<double>(b.y) - a.y, static_cast<double>(b.x) - a.x);
  const int ox = static_cast<int>(std::sin(t) * width + 0.5) / 2;
  const int oy = static_cast<int>(std::cos(t) * width + 0.5) / 2;
  if (ox == 0 && oy == 0) {
    DrawLineOnSurface(target_, &pa, &pb, index);
    return;
  }
  GFXPolyVertex v[4] = {{a.x + ox, a.y - oy, 0, 1.0f},
                        {b.x + ox, b.y - oy, 0, 1.0f},
                        {b.x - ox, b.y + oy, 0, 1.0f},
                        {a.x - ox, a.y + oy, 0, 1.0f}};
  FillPolygon(v, 4, index);
}

void GPSReceiver::FillPolygon(GFXPolyVertex* v, int count, uint32_t index) {
  GFXPolyVertex* table[4] = {&v[0], &v[1], &v[2], count > 3 ? &v[3] : nullptr};
  GFXPolygon polygon;
  polygon.vertices = table;
  polygon.vertexCount = count;
  DrawPolygonOnSurface(target_, &polygon, index);
}

GpsPoint GPSReceiver::Project(int32_t u, int32_t v) const {
  const double du = static_cast<double>(u) - halfSpanX, dv = static_cast<double>(v) - halfSpanZ;
  const double r = std::sqrt(du * du + dv * dv);
  const double h = NavEnv().GetAircraft().heading / 65536.0 * 2.0 * M_PI;
  double a = std::atan2(dv, du) - h;
  if (page <= 3 || page == kArrivalPage)
    a = std::atan2(dv, du) - MagneticCorrection() * 2.0 * M_PI / 65536.0;
  GpsPoint p;
  p.x = static_cast<int32_t>((std::cos(a) * r + halfSpanX) * scale);
  p.y = static_cast<int32_t>((std::sin(a) * r + halfSpanZ) * scale);
  if (page == kEnroutePage)
    p.y += static_cast<int32_t>((displayHeight - frameBottom - 5 - 15 - displayHeight / 2) * 0.75);
  return p;
}

GpsPoint GPSReceiver::ProjectWorld(int32_t x, int32_t z) const {
  const int64_t u = static_cast<int64_t>(x) - (static_cast<int64_t>(centreX) - halfSpanX);
  const int64_t v = (static_cast<int64_t>(centreZ) + halfSpanZ) - z;
  return Project(static_cast<int32_t>(std::clamp<int64_t>(u, INT32_MIN, INT32_MAX)),
                 static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)));
}

bool GPSReceiver::Within(int32_t x, int32_t z, int32_t cull) const {
  return std::llabs(static_cast<int64_t>(x) - centreX) < cull &&
         std::llabs(static_cast<int64_t>(z) - centreZ) < cull;
}

void GPSReceiver::Redraw() {
  if (surface) RedrawInto(surface);
}

void GPSReceiver::RedrawInto(GFXSurface* into) {
  if (!into || !bezel) return;
  target_ = into;
  if (aircraftType == 5) courseSet = 0;
  into->AddLock();
  DrawFrame();
  const RectI inner(frameLeft, frameTop, displayWidth - frameRight - 1,
                    displayHeight - frameBottom - 1);
  into->SetClipRect(&inner);
  if (!menuOpen) {
    if (layers & kAirports) DrawAirports();
    if (layers & kVors) DrawVors();
    if (layers & kNdbs) DrawNdbs();
    if (layers & kIntersections) DrawIntersections();
    if (layers & kObstacles) DrawObstacles();
    if (layers & kAirways) DrawAirways();
    if (layers & kAircraft) DrawAircraft();
    int extra = 0;
    switch (page) {
      case 0:
      case 1:
      case 2:
      case 3:
        DrawPageOfType(page);
        extra = page == 0 ? 72 : 0;
        break;
      case kPositionPage:
        DrawPositionPage();
        break;
      case kEnroutePage:
      case kArrivalPage:
        DrawNavigationPage();
        extra = 128;
        break;
      case kNearPage:
        DrawNearPage();
        extra = 32;
        break;
      default:
        break;
    }
    if (displayWidth >= 128 + extra) {
      char text[32];
      std::snprintf(text, sizeof text, GpsText(IDS_GPS_RANGE), static_cast<int>(range),
                    static_cast<int>(range * 10) % 10);
      DrawCentred(textFont, displayWidth / 2, frameTop + 8, InfText, text);
    }
  } else if (mode == kWaypointMode) {
    DrawWaypointMenu();
  } else if (mode == kNavigationMode) {
    DrawNavigationMenu();
  } else {
    DrawNearMenu();
  }
  DrawButtons();
  if (aircraftType == 5 && courseSet == 0) CoupleToActiveWaypoint();
  into->ReleaseLock();
}

void GPSReceiver::DrawAirports() {
  const AirportRecord* airports = gNavAidDatabase.GetAirports();
  const int count = gNavAidDatabase.GetAirportCount();
  const int32_t cull = std::max(cullDistance, kAirportCull);
  struct RunwayEnd {
    GpsPoint at;
    uint8_t id;
  };
  std::vector<RunwayEnd> numbers;
  for (int i = 0; i < count; ++i) {
    const AirportRecord& a = airports[i];
    if (!Within(a.x, a.z, cull)) continue;
    const AirportDetail& detail = AirportAt(i);
    if (!detail.ok) continue;
    GpsPoint label;
    if (range >= 40.0) {
      const GpsPoint p = ProjectWorld(a.x, a.z);
      const uint8_t symbol[3] = {kAirportSymbol.character, kAirportSymbol.dx, kAirportSymbol.dy};
      label = {p.x, p.y + DrawSymbol(symbolFont, p.x, p.y, AptIcon, symbol)};
    } else {
      int32_t minX = INT32_MAX, maxX = INT32_MIN, maxY = INT32_MIN;
      const size_t pairs = detail.runways.size() / 2;
      for (size_t k = 0; k < pairs; ++k) {
        const RunwayRecord& e1 = detail.runways[2 * k];
        const RunwayRecord& e2 = detail.runways[2 * k + 1];
        const int width = static_cast<int>(e1.width / 1.2890625 * 100.584 * scale);
        const GpsPoint p1 = ProjectWorld(e1.x, e1.z), p2 = ProjectWorld(e2.x, e2.z);
        DrawThickLine(p1, p2, RwyLine, width);
        for (const GpsPoint& p : {p1, p2}) {
          minX = std::min(minX, p.x);
          maxX = std::max(maxX, p.x);
          maxY = std::max(maxY, p.y);
        }
        if (numbers.size() < kMaxRunwayNumbers - 1) {
          numbers.push_back({p1, e1.id});
          numbers.push_back({p2, e2.id});
        }
      }
      if (pairs == 0) {
        const GpsPoint p = ProjectWorld(a.x, a.z);
        minX = maxX = p.x;
        maxY = p.y;
      }
      label = {static_cast<int32_t>((static_cast<int64_t>(minX) + maxX) / 2), maxY};
    }
    char atis[32] = "";
    if (detail.head.atis) {
      std::snprintf(atis, sizeof atis, GpsText(IDS_GPS_ATIS_TEXT), detail.head.atis >> 8,
                    detail.head.atis & 0xFF);
      AppendQuarterDigit(atis, sizeof atis, 10);
    }
    int32_t y = label.y + 2;
    if (mode == kNearMode) y += DrawBearingLabel(label.x, y, a.x, a.z);
    if (range < 100.0) {
      char ident[6] = {};
      std::memcpy(ident, a.ident, sizeof a.ident);
      y += DrawCentred(textFont, label.x, y, AptText, ident);
    }
    if (range < 40.0 && atis[0]) DrawCentred(smallFont, label.x, y, AptText, atis);
  }
  if (range < 16.0) DrawIls();
  for (const RunwayEnd& end : numbers) DrawRunwayNumber(end.at, end.id, RwyText);
}

void GPSReceiver::DrawRunwayNumber(GpsPoint at, uint8_t id, int colour) {
  if (range > 10.0) return;
  char text[8];
  FormatRunwayNumber(id, text, sizeof text);
  GFXFont* font = range <= 3.0 ? textFont : smallFont;
  if (!font) return;
  const int h = font->GetStringHeight(text);
  DrawCentred(font, at.x, at.y - h / 2, colour, text);
}

void GPSReceiver::DrawIls() {
  const IlsRecord* ils = gNavAidDatabase.GetIls();
  const int count = gNavAidDatabase.GetIlsCount();
  const int32_t cull = std::max(cullDistance, kAirportCull);
  for (int i = 0; i < count; ++i) {
    const IlsRecord& r = ils[i];
    if (!Within(r.referenceX, r.referenceZ, cull)) continue;
    char ident[8] = {};
    std::memcpy(ident, r.ident, sizeof r.ident);
    char frequency[16];
    std::snprintf(frequency, sizeof frequency, "%d.%02d", r.key / 100, r.key % 100);
    if (!(r.flags & station::kIls)) {
      const GpsPoint p = ProjectWorld(r.x, r.z);
      const uint8_t symbol[3] = {kNdbSymbol.character, kNdbSymbol.dx, kNdbSymbol.dy};
      int32_t y = p.y + DrawSymbol(symbolFont, p.x, p.y, IlsLeft, symbol) + 2;
      char kindText[16] = "";
      if (r.flags & station::kLda)
        std::snprintf(kindText, sizeof kindText, "%s", GpsText(IDS_GPS_LDA));
      else if (r.flags & station::kSdf)
        std::snprintf(kindText, sizeof kindText, "%s", GpsText(IDS_GPS_SDF));
      else if (r.flags & station::kLocalizer)
        std::snprintf(kindText, sizeof kindText, "%s%s", GpsText(IDS_GPS_LOC),
                      (r.flags & station::kGlideslope) ? GpsText(IDS_GPS_GS) : "");
      y += DrawCentred(smallFont, p.x, y, IlsText, kindText);
      y += DrawCentred(textFont, p.x, y, IlsText, ident);
      DrawCentred(smallFont, p.x, y, IlsText, frequency);
      continue;
    }
    const double t = std::atan2(static_cast<double>(r.referenceZ) - r.z,
                                static_cast<double>(r.referenceX) - r.x);
    constexpr double L = 205996.032, kSpread = 0.10471975511965977;
    auto offset = [&](double angle, double length) {
      return GpsPoint{
          static_cast<int32_t>(r.referenceX + static_cast<int32_t>(std::cos(angle) * length)),
          static_cast<int32_t>(r.referenceZ + static_cast<int32_t>(std::sin(angle) * length))};
    };
    const GpsPoint tipW = offset(t, L), c1W = offset(t + kSpread, L * 1.05),
                   c2W = offset(t - kSpread, L * 1.05);
    const GpsPoint tip = ProjectWorld(tipW.x, tipW.y),
                   ref = ProjectWorld(r.referenceX, r.referenceZ), c1 = ProjectWorld(c1W.x, c1W.y),
                   c2 = ProjectWorld(c2W.x, c2W.y);
    GFXPolyVertex right[3] = {
        {tip.x, tip.y, 0, 1.0f}, {ref.x, ref.y, 0, 1.0f}, {c1.x, c1.y, 0, 1.0f}};
    FillPolygon(right, 3, PaletteIndex(IlsRight));
    GFXPolyVertex left[3] = {
        {tip.x, tip.y, 0, 1.0f}, {c2.x, c2.y, 0, 1.0f}, {ref.x, ref.y, 0, 1.0f}};
    FillPolygon(left, 3, PaletteIndex(IlsLeft));
    const int32_t minX = std::min({tip.x, ref.x, c1.x, c2.x}),
                  maxX = std::max({tip.x, ref.x, c1.x, c2.x});
    int32_t y = std::max({tip.y, ref.y, c1.y, c2.y});
    const int32_t x = static_cast<int32_t>((static_cast<int64_t>(minX) + maxX) / 2);
    if (range < 8.0) y += DrawCentred(textFont, x, y, IlsText, ident);
    if (range < 5.0) DrawCentred(smallFont, x, y, IlsText, frequency);
  }
}

void GPSReceiver::DrawStation(int32_t x, int32_t z, const char* ident, const uint8_t* symbol,
                              int icon, int text, const char* second) {
  if (!Within(x, z, cullDistance)) return;
  const GpsPoint p = ProjectWorld(x, z);
  int32_t y = p.y + DrawSymbol(symbolFont, p.x, p.y, icon, symbol) + 2;
  if (mode == kNearMode && textFont && symbolFont) {
    const char character[2] = {static_cast<char>(symbol[0]), 0};
    DrawBearingLabel(
        p.x, y - 2 - symbolFont->GetStringHeight(character) - textFont->GetLineHeight(), x, z);
  }
  if (range < 100.0) y += DrawCentred(textFont, p.x, y, text, ident);
  if (range < 40.0 && second) DrawCentred(smallFont, p.x, y, text, second);
}

void GPSReceiver::DrawVors() {
  const uint8_t symbol[3] = {kVorSymbol.character, kVorSymbol.dx, kVorSymbol.dy};
  const VorRecord* vors = gNavAidDatabase.GetVors();
  for (int i = 0; i < gNavAidDatabase.GetVorCount(); ++i) {
    char ident[6] = {};
    std::memcpy(ident, vors[i].ident, sizeof vors[i].ident);
    char frequency[16];
    std::snprintf(frequency, sizeof frequency, "%d.%02d", vors[i].key / 100, vors[i].key % 100);
    DrawStation(vors[i].x, vors[i].z, ident, symbol, VorIcon, VorText, frequency);
  }
}

void GPSReceiver::DrawNdbs() {
  const uint8_t symbol[3] = {kNdbSymbol.character, kNdbSymbol.dx, kNdbSymbol.dy};
  const NdbRecord* ndbs = gNavAidDatabase.GetNdbs();
  for (int i = 0; i < gNavAidDatabase.GetNdbCount(); ++i) {
    char ident[8] = {};
    std::memcpy(ident, ndbs[i].ident, sizeof ndbs[i].ident);
    char frequency[16];
    std::snprintf(frequency, sizeof frequency, "%d", ndbs[i].key);
    DrawStation(ndbs[i].x, ndbs[i].z, ident, symbol, NdbIcon, NdbText, frequency);
  }
}

void GPSReceiver::DrawIntersections() {
  const uint8_t symbol[3] = {kIntersectionSymbol.character, kIntersectionSymbol.dx,
                             kIntersectionSymbol.dy};
  const WaypointRecord* points = gNavAidDatabase.GetWaypoints();
  for (int i = 0; i < gNavAidDatabase.GetWaypointCount(); ++i) {
    char ident[8] = {};
    std::memcpy(ident, points[i].ident, sizeof points[i].ident);
    DrawStation(points[i].x, points[i].z, ident, symbol, IntIcon, IntText, nullptr);
  }
}

// The obstacle layer has no data behind it.
void GPSReceiver::DrawObstacles() {}

void GPSReceiver::DrawAirways() {
  const int64_t left = static_cast<int64_t>(centreX) - cullDistance,
                right = static_cast<int64_t>(centreX) + cullDistance,
                bottom = static_cast<int64_t>(centreZ) - cullDistance,
                top = static_cast<int64_t>(centreZ) + cullDistance;
  std::vector<AirwayLabel> labels;
  const AirwayRecord* airways = gNavAidDatabase.GetAirways();
  for (int i = 0; i < gNavAidDatabase.GetAirwayCount(); ++i) {
    const AirwayRecord& w = airways[i];
    for (int k = 1; k < w.pointCount; ++k) {
      const WaypointRecord& p = w.points[k - 1];
      const WaypointRecord& q = w.points[k];
      if (!((p.x < right || q.x < right) && (p.x > left || q.x > left) &&
            (p.z < top || q.z < top) && (p.z > bottom || q.z > bottom)))
        continue;
      GpsPoint a = ProjectWorld(p.x, p.z), b = ProjectWorld(q.x, q.z);
      DrawThickLine(a, b, VicLine, 1);
      if (range <= 50.0 && labels.size() < kMaxAirwayLabels &&
          ClipLine(a, b, displayWidth, displayHeight)) {
        labels.push_back({{static_cast<int32_t>((static_cast<int64_t>(a.x) + b.x) / 2),
                           static_cast<int32_t>((static_cast<int64_t>(a.y) + b.y) / 2)},
                          w.designator});
      }
    }
  }
  for (const MergedLabel& label : MergeAirwayLabels(labels)) {
    const int h = textFont ? textFont->GetStringHeight(label.text) : 0;
    DrawCentred(textFont, label.at.x, label.at.y - h / 2, VicText, label.text);
  }
}

void GPSReceiver::DrawAircraft() {
  const NavAircraftState a = NavEnv().GetAircraft();
  const GpsPoint p = ProjectWorld(a.x, a.z);
  const bool northUp = page <= 3 || page == kArrivalPage;
  const int octant = northUp ? static_cast<int>(a.heading * 8u / 65536u) : 0;
  const Symbol& s = kAircraftSymbols[octant & 7];
  const uint8_t symbol[3] = {s.character, s.dx, s.dy};
  DrawSymbol(symbolFont, p.x, p.y, PlnIcon, symbol);
}

int GPSReceiver::DrawBearingLabel(int32_t x, int32_t y, int32_t fx, int32_t fz) {
  if (range >= 100.0) return 0;
  const NavAircraftState a = NavEnv().GetAircraft();
  const double d = DistanceUnits(a.x, a.z, fx, fz);
  int b = static_cast<int>(BearingDegrees((static_cast<double>(fx) - a.x) / 100.584,
                                          (static_cast<double>(fz) - a.z) / 100.584,
                                          MagneticCorrection()) +
                           0.5);
  if (b <= 0) b = 360;
  char text[32];
  std::snprintf(text, sizeof text, "%d/%d", b, (TenthsFromUnits(d) + 5) / 10);
  return DrawCentred(textFont, x, y, BrgText, text);
}

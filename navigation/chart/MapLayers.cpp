// The nav-aid layers of the chart: airports (symbols, or runways from the facility
// directory when zoomed in), VORs, NDBs, ILS installations, intersections and airways. Each
// registers what it drew as marks for the hit tests.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "app/resources/ResourceSet.h"
#include "app/services/UiServices.h"
#include "navigation/MapProjection.h"
#include "navigation/NavAidDatabase.h"
#include "navigation/chart/MagneticVariation.h"
#include "navigation/chart/MapView.h"
#include "navigation/chart/MapViewInternal.h"
#include "platform/kernel/System.h"
#include "resources/common/ids.h"

namespace chart {

// Follows two steps: the directory record gives the name and the offset of the detail block, and
// the block's head is followed directly by the runways. On false the output may be partly filled.
// Runways that cannot be read in full leave an empty list but still return true, so the name and
// head remain usable.
bool ReadAirportDetail(uint32_t directoryOffset, AirportDetail* out, bool withRunways) {
  *out = AirportDetail{};
  ResourceSet& set = gRegionResources;
  if (!set.OpenFile(facility::kFileName)) {
    // Every path closes the shared resource set, even when opening failed, so callers must not
    // count on a file staying open in it across this call.
    set.CloseFile();
    return false;
  }
  uint8_t record[facility::kRecordBytes] = {};
  bool ok = set.Seek(static_cast<int32_t>(directoryOffset)) &&
            set.Read(record, 1, sizeof record) == sizeof record;
  if (ok) {
    // The offset starts at byte 1 and so is not aligned for a 32-bit read; copying the bytes
    // avoids that.
    std::memcpy(&out->detailOffset, record + 1, 4);
    // One byte more than the field, so a name that fills its 100 bytes is still terminated.
    char name[101] = {};
    std::memcpy(name, record + 5, 100);
    out->name = name;
    // Seek takes a signed offset, and a larger value would turn negative in the cast.
    ok = out->detailOffset <= 0x7FFFFFFFu && set.Seek(static_cast<int32_t>(out->detailOffset)) &&
         set.Read(&out->head, 1, sizeof out->head) == sizeof out->head;
  }
  if (ok && withRunways && out->head.runwayCount > 0) {
    out->runways.resize(out->head.runwayCount);
    const uint32_t bytes = static_cast<uint32_t>(out->runways.size() * sizeof(RunwayRecord));
    // No seek is needed because the runways follow the head just read. A short read drops the
    // whole list, so half-filled records are not drawn.
    if (set.Read(out->runways.data(), 1, bytes) != bytes) {
      plat::DebugPrintf("Facility directory: the runways of %s are cut short\n", out->name.c_str());
      out->runways.clear();
    }
  }
  set.CloseFile();
  return ok;
}

// Each four bits of the word are one decimal digit after the leading 1: 0x2725 becomes ATIS
// 127.25. With quarterSpacing, a last digit other than 0 or 5 gets the missing third decimal, so
// 0x2722 reads 127.225.
std::string AtisText(uint16_t w, bool quarterSpacing) {
  char text[24];
  std::snprintf(text, sizeof text, "ATIS 1%d%d.%d%d", w >> 12, (w >> 8) & 15, (w >> 4) & 15,
                w & 15);
  std::string out = text;
  if (quarterSpacing && (w & 15) != 0 && (w & 15) != 5) out += '5';
  return out;
}

std::string FrequencyText(int16_t key) {
  char text[32];
  std::snprintf(text, sizeof text, "%f", key / 100.0);
  // Cuts the six decimals of %f down to six characters in total: a key of 11630 prints as
  // 116.300000 and becomes 116.30. Two decimals therefore depend on three digits before the point.
  text[6] = 0;
  return text;
}

}  // namespace chart

void FormatAirwayName(char* text, size_t size, uint32_t designator) {
  FormatAirwayDesignator(designator, text, static_cast<int>(size));
}

namespace {

template <typename Record>
std::string IdentOf(const Record& r) {
  char ident[8];
  CopyIdent(ident, sizeof ident, r.ident, sizeof r.ident);
  return ident;
}

}  // namespace

// Compares record indexes, not idents, so another record with the same ident stays unlit. The
// layer's own tool must be active too, because one highlight index serves the VOR, airport and ILS
// tables.
bool MapView::IsLit(int tool, int record) const {
  return tool && highlightOn_ && highlightRecord_ == record;
}

void MapView::DrawVors() {
  const NavAidDatabase& db = gNavAidDatabase;
  canvas_->SetPen(chart::kVorColour, 1);
  canvas_->SetTextColor(chart::kVorColour);
  for (int i = 0; i < db.GetVorCount(); ++i) {
    const VorRecord& r = db.GetVors()[i];
    double lat = 0, lon = 0;
    WorldToLatLong(&lat, &lon, r.x, r.z);
    if (!IsInside(lat, lon)) continue;
    const bool lit = IsLit(enrouteTool_, i);
    const int colour = lit ? chart::kHighlight : chart::kVorColour;
    // Pen and text colour are set once before the loop, so a lit VOR changes them here and puts
    // them back at the end of its pass; otherwise the following VORs would be highlighted too.
    if (lit) {
      canvas_->SetPen(colour, 1);
      canvas_->SetTextColor(colour);
    }
    int x = 0, y = 0;
    LatLongToPixel(x, y, lat, lon);
    if (level_ <= 3) {
      canvas_->SetPixel(x, y, colour);
    } else {
      canvas_->SetPixel(x, y, colour);
      canvas_->Line(x - 2, y + 4, x + 2, y + 4);
      // Sets the end pixel of the bar separately, so the symbol stays whole even if Line leaves
      // out its last point.
      canvas_->SetPixel(x + 2, y + 4, colour);
      canvas_->Line(x - 2, y - 4, x + 2, y - 4);
      canvas_->SetPixel(x + 2, y - 4, colour);
      // These dots join the two bars into a closed outline 9 pixels wide and 9 high around the
      // centre.
      static constexpr int kDots[14][2] = {{-4, 0},  {4, 0},  {-3, -1}, {-3, -2}, {3, -1},
                                           {3, -2},  {-3, 1}, {-3, 2},  {3, 1},   {3, 2},
                                           {-2, -3}, {-2, 3}, {2, -3},  {2, 3}};
      for (const auto& d : kDots) canvas_->SetPixel(x + d[0], y + d[1], colour);
      const std::string ident = IdentOf(r);
      const plat::Size size = canvas_->TextExtent(ident.c_str());
      canvas_->Text(x - size.cx / 2, y + 5, ident.c_str());
      if (layers_[chart::kFrequencies]) DrawSmallLabel(chart::FrequencyText(r.key).c_str(), x, y);
    }
    // Below level 3 nothing is registered, so the dots drawn there cannot be picked. The same
    // limit holds for NDBs, intersections and airport symbols.
    if (level_ >= 3) AddVorMark(i, x, y);
    if (lit) {
      canvas_->SetPen(chart::kVorColour, 1);
      canvas_->SetTextColor(chart::kVorColour);
    }
  }
}

void MapView::DrawNdbs() {
  const NavAidDatabase& db = gNavAidDatabase;
  canvas_->SetPen(chart::kNdbColour, 1);
  canvas_->SetTextColor(chart::kNdbColour);
  // Without a brush the circle stays hollow and what lies beneath it on the chart remains visible.
  canvas_->SetBrush(kNoBrush);
  for (int i = 0; i < db.GetNdbCount(); ++i) {
    const NdbRecord& r = db.GetNdbs()[i];
    double lat = 0, lon = 0;
    WorldToLatLong(&lat, &lon, r.x, r.z);
    if (!IsInside(lat, lon)) continue;
    int x = 0, y = 0;
    LatLongToPixel(x, y, lat, lon);
    canvas_->SetPixel(x, y, chart::kNdbColour);
    if (level_ >= 4) {
      canvas_->Ellipse(x - 4, y - 4, x + 5, y + 5);
      canvas_->Text(x - 13, y + 5, IdentOf(r).c_str());
      if (layers_[chart::kFrequencies]) {
        char text[16];
        // An NDB key is printed as a whole number, while VOR and ILS keys are in hundredths and go
        // through FrequencyText.
        std::snprintf(text, sizeof text, "%d", r.key);
        DrawSmallLabel(text, x, y);
      }
    }
    if (level_ >= 3) AddNdbMark(i, x, y);
  }
}

void MapView::DrawWaypoints() {
  const NavAidDatabase& db = gNavAidDatabase;
  canvas_->SetPen(chart::kIntersectionColour, 1);
  canvas_->SetTextColor(chart::kIntersectionColour);
  for (int i = 0; i < db.GetWaypointCount(); ++i) {
    const WaypointRecord& r = db.GetWaypoints()[i];
    double lat = 0, lon = 0;
    WorldToLatLong(&lat, &lon, r.x, r.z);
    if (!IsInside(lat, lon)) continue;
    int x = 0, y = 0;
    LatLongToPixel(x, y, lat, lon);
    if (level_ <= 3) {
      canvas_->SetPixel(x, y, chart::kIntersectionColour);
    } else {
      // The fourth point repeats the first, since a polyline does not close itself.
      const plat::Point triangle[4] = {{x - 4, y + 4}, {x + 4, y + 4}, {x, y - 4}, {x - 4, y + 4}};
      canvas_->Polyline(triangle, 4);
      const std::string ident = IdentOf(r);
      const plat::Size size = canvas_->TextExtent(ident.c_str());
      canvas_->Text(x - size.cx / 2, y + 5, ident.c_str());
    }
    if (level_ >= 3) AddWaypointMark(i, x, y);
  }
}

namespace chart {

// Turns a width in feet into a pen of 2 to 9 pixels. The limits are exclusive: 55 gives 2, 56
// gives 3, 150 falls under 167 and gives 7, and 189 or more gives 9.
int RunwayPenWidth(uint16_t widthFeet) {
  static constexpr int kLimits[] = {56, 78, 100, 122, 145, 167, 189};
  for (int i = 0; i < 7; ++i)
    if (widthFeet < kLimits[i]) return i + 2;
  return 9;
}

}  // namespace chart

void MapView::DrawAirports() {
  const NavAidDatabase& db = gNavAidDatabase;
  const int normalWidth = level_ >= 6 ? 2 : 1;
  canvas_->SetPen(chart::kAirportColour, normalWidth);
  canvas_->SetBrush(kNoBrush);
  canvas_->SetTextColor(chart::kAirportColour);
  const bool near = level_ >= 5;
  // From level 5 the search area grows by a full view on each side, because a runway can reach
  // into view while the airport's own position lies outside. At lower levels the symbol sits on
  // that position, so no extra is needed.
  const double latSpan = near ? LatSpan(level_) : 0, lonSpan = near ? LonSpan(level_) : 0;
  for (int i = 0; i < db.GetAirportCount(); ++i) {
    const AirportRecord& r = db.GetAirports()[i];
    double lat = 0, lon = 0;
    WorldToLatLong(&lat, &lon, r.x, r.z);
    // West is the upper bound here: longitude grows towards the west in these comparisons.
    if (!(lat < north_ + latSpan && lat > south_ - latSpan && lon < west_ + lonSpan &&
          lon > east_ - lonSpan))
      continue;
    const bool lit = IsLit(runwayTool_, i);
    if (lit) {
      canvas_->SetPen(chart::kHighlight, level_ >= 6 ? 2 : 1);
      canvas_->SetTextColor(chart::kHighlight);
    }
    const std::string ident = IdentOf(r);
    if (!near) {
      int x = 0, y = 0;
      LatLongToPixel(x, y, lat, lon);
      if (level_ <= 3) {
        canvas_->SetPixel(x, y, lit ? chart::kHighlight : chart::kAirportColour);
      } else {
        canvas_->Ellipse(x - 4, y - 4, x + 5, y + 5);
        // Each short tick is drawn in both directions, so both of its ends are painted even if
        // Line omits the last point.
        canvas_->Line(x - 5, y + 1, x - 5, y - 1);
        canvas_->Line(x - 5, y - 1, x - 5, y + 1);
        canvas_->Line(x + 5, y + 1, x + 5, y - 1);
        canvas_->Line(x + 5, y - 1, x + 5, y + 1);
        canvas_->Line(x + 1, y - 5, x - 1, y - 5);
        canvas_->Line(x - 1, y - 5, x + 1, y - 5);
        canvas_->Line(x + 1, y + 5, x - 1, y + 5);
        canvas_->Line(x - 1, y + 5, x + 1, y + 5);
        const plat::Size size = canvas_->TextExtent(ident.c_str());
        canvas_->Text(x - size.cx / 2, y + 5, ident.c_str());
        chart::AirportDetail detail;
        // The order of the tests matters: the file is opened for an airport just when frequencies
        // are shown, and the head is read just after a successful load.
        if (layers_[chart::kFrequencies] &&
            chart::ReadAirportDetail(r.directoryOffset, &detail, false) && detail.head.atis != 0)
          DrawSmallLabel(chart::AtisText(detail.head.atis, false).c_str(), x, y);
      }
      // The box takes in the label below the symbol as well, so a click on the ident also hits the
      // airport.
      if (level_ >= 3) AddAirportMark(i, x - 15, y - 4, x + 15, y + 15);
    } else {
      DrawAirportRunways(i, ident, lit);
    }
    if (lit) {
      canvas_->SetPen(chart::kAirportColour, normalWidth);
      canvas_->SetTextColor(chart::kAirportColour);
    }
  }
}

void MapView::DrawAirportRunways(int index, const std::string& ident, bool lit) {
  const AirportRecord& r = gNavAidDatabase.GetAirports()[index];
  chart::AirportDetail detail;
  // An airport whose detail cannot be read gets neither drawing nor mark at these levels.
  if (!chart::ReadAirportDetail(r.directoryOffset, &detail, true)) return;
  bool drawn = false;
  int left = 0, top = 0, right = 0, bottom = 0;
  // Runway records come in pairs, the two ends of one strip. Testing k + 1 leaves out an unpaired
  // last record and also copes with an empty list.
  for (size_t k = 0; k + 1 < detail.runways.size(); k += 2) {
    const RunwayRecord& a = detail.runways[k];
    const RunwayRecord& b = detail.runways[k + 1];
    // Just level 7 draws strips to width, using the first end's value; levels 5 and 6 keep the pen
    // set by DrawAirports.
    if (level_ == 7)
      canvas_->SetPen(lit ? chart::kHighlight : chart::kAirportColour,
                      chart::RunwayPenWidth(a.width));
    double lat = 0, lon = 0;
    plat::Point pa{0, 0}, pb{0, 0};
    WorldToLatLong(&lat, &lon, a.x, a.z);
    LatLongToPixel(pa.x, pa.y, lat, lon);
    WorldToLatLong(&lat, &lon, b.x, b.z);
    LatLongToPixel(pb.x, pb.y, lat, lon);
    if (!ClipLine(pa, pb)) continue;
    canvas_->Line(pa.x, pa.y, pb.x, pb.y);
    if (!drawn) {
      // The box starts from the first visible strip; starting from zero would stretch it to the
      // chart's corner.
      left = right = pa.x;
      top = bottom = pa.y;
      drawn = true;
    }
    for (const plat::Point& p : {pa, pb}) {
      left = std::min(left, p.x);
      right = std::max(right, p.x);
      top = std::min(top, p.y);
      bottom = std::max(bottom, p.y);
    }
  }
  // With no strip in view there is no place for a label, and a mark would catch clicks on empty
  // chart.
  if (!drawn) return;
  const int middle = (left + right) / 2;
  const plat::Size size = canvas_->TextExtent(ident.c_str());
  const int textLeft = middle - size.cx / 2, textTop = bottom + 3;
  canvas_->Text(textLeft, textTop, ident.c_str());
  if (layers_[chart::kFrequencies] && detail.head.atis != 0)
    DrawSmallLabel(chart::AtisText(detail.head.atis, true).c_str(), middle, bottom);
  // The mark covers the strips in view together with the ident below them, so either can be
  // clicked.
  AddAirportMark(index, std::min(left, textLeft), top, std::max(right, textLeft + size.cx),
                 textTop + size.cy);
}

namespace chart {
const char* LocalizerCaption(uint16_t flags, char* text, size_t size) {
  // The kind names of the facility directory's ILS list: LOC, LOC/GS, SDF and LDA.
  struct Kind {
    uint32_t id;
    const char* fallback;
  };
  static constexpr Kind kLoc = {IDS_ILS_KIND_1 + 2, "LOC"}, kLocGs = {IDS_ILS_KIND_1 + 4, "LOC/GS"},
                        kSdf = {IDS_ILS_KIND_1 + 5, "SDF"}, kLda = {IDS_ILS_KIND_1 + 6, "LDA"};
  // The first match wins, so LDA and SDF override the localizer and glideslope bits. Without any
  // of these combinations the caption falls back to LOC.
  const Kind& kind = (flags & station::kLda)                                             ? kLda
                     : (flags & station::kSdf)                                           ? kSdf
                     : ((flags & station::kLocalizer) && (flags & station::kGlideslope)) ? kLocGs
                                                                                         : kLoc;
  const std::string name = svc::PackText(kind.id);
  // The language resource comes first and the built-in name serves when it is empty. Text longer
  // than the buffer is cut; DrawIls passes 8 bytes, enough for LOC/GS.
  std::snprintf(text, size, "%s", name.empty() ? kind.fallback : name.c_str());
  return text;
}
}  // namespace chart

void MapView::DrawIls() {
  static constexpr int kFeather[3][3] = {{17, 15, 17}, {22, 20, 22}, {158, 150, 158}};
  const NavAidDatabase& db = gNavAidDatabase;
  canvas_->SetPen(chart::kIlsColour, 1);
  canvas_->SetTextColor(chart::kIlsColour);
  for (int i = 0; i < db.GetIlsCount(); ++i) {
    const IlsRecord& r = db.GetIls()[i];
    const bool full = (r.flags & station::kIls) != 0;
    // A full installation is placed at its reference point, the others at the station itself.
    const int32_t wx = full ? r.referenceX : r.x, wz = full ? r.referenceZ : r.z;
    double lat = 0, lon = 0;
    WorldToLatLong(&lat, &lon, wx, wz);
    if (!IsInside(lat, lon)) continue;
    const bool lit = IsLit(approachTool_, i);
    // Highlighting an ILS changes just its text; the symbol keeps its own colours.
    canvas_->SetTextColor(lit ? chart::kHighlight : chart::kIlsColour);
    int x = 0, y = 0;
    LatLongToPixel(x, y, lat, lon);
    canvas_->SetPixel(x, y, chart::kIlsColour);
    const std::string ident = IdentOf(r);
    const plat::Size size = canvas_->TextExtent(ident.c_str());
    if (!full) {
      canvas_->SetBrush(kNoBrush);
      canvas_->Ellipse(x - 4, y - 4, x + 5, y + 5);
      canvas_->Text(x - size.cx / 2, y + 5, ident.c_str());
      char caption[8];
      chart::LocalizerCaption(r.flags, caption, sizeof caption);
      const plat::Size kind = canvas_->TextExtent(caption);
      canvas_->Text(x - kind.cx / 2, y - 16, caption);
      if (layers_[chart::kFrequencies]) DrawSmallLabel(chart::FrequencyText(r.key).c_str(), x, y);
      AddIlsMark(i, x - 5, y - 5, x + 6, y + 6);
    } else {
      int16_t variation = 0, convergence = 0;
      GetMagneticVariation(wx, wz, variation, convergence);
      // The feather points back along the course, hence the half turn in 0x18000; the full turn
      // also in it drops out in the remainder. A course of 16384 (90 degrees) with no convergence
      // gives 49152, or 270 degrees.
      const uint32_t a = (static_cast<uint32_t>(static_cast<uint16_t>(r.localizerCourse)) -
                          convergence + 0x18000u) %
                         65536u;
      // The table has rows for levels 5 to 7, so a full installation must not be drawn at another
      // level.
      const int* lengths = kFeather[level_ - 5];
      plat::Point p[3];
      for (int k = 0; k < 3; ++k) {
        // The three points lie 5 degrees after, on and 5 degrees before the direction: 275, 270
        // and 265 for the example above. Sine goes to x and negated cosine to y because the angle
        // runs clockwise from the top of the chart. The shorter middle length notches the
        // feather's end.
        const double theta = (a * 360.0 / 65536.0 + 5 - 5 * k) * 3.14159265358979 / 180.0;
        p[k] = {x + static_cast<int>(lengths[k] * std::sin(theta)),
                y - static_cast<int>(lengths[k] * std::cos(theta))};
      }
      canvas_->SetPen(chart::kIlsColour, 1);
      canvas_->SetBrush(chart::kIlsColour);
      canvas_->Triangle({x, y}, p[1], p[0]);
      canvas_->SetPen(chart::kIlsSecondColour, 1);
      canvas_->SetBrush(chart::kIlsSecondColour);
      canvas_->Triangle({x, y}, p[1], p[2]);
      // A later installation without the full flag draws its circle with the current pen, so the
      // second colour must not stay selected.
      canvas_->SetPen(chart::kIlsColour, 1);
      const int textLeft = x - size.cx / 2, textBottom = y + 5 + size.cy;
      canvas_->Text(textLeft, y + 5, ident.c_str());
      if (layers_[chart::kFrequencies]) DrawSmallLabel(chart::FrequencyText(r.key).c_str(), x, y);
      int left = x, right = x, top = y, bottom = y;
      for (const plat::Point& q : p) {
        left = std::min(left, q.x);
        right = std::max(right, q.x);
        top = std::min(top, q.y);
        bottom = std::max(bottom, q.y);
      }
      AddIlsMark(i, std::min(left, textLeft), top, std::max(right, textLeft + size.cx),
                 std::max(bottom, textBottom));
    }
    canvas_->SetTextColor(chart::kIlsColour);
  }
}

namespace chart {

// Joins names whose labels would overlap: with V2 at (100, 50), adding V8 at (103, 52) gives V2-V8
// at the first position. Labels close in x are kept next to each other, so the search can stop at
// the end of such a group.
void AddAirwayLabel(std::vector<AirwayLabel>& labels, int x, int y, const char* text) {
  size_t i = 0;
  while (i < labels.size() && std::abs(x - labels[i].x) >= 5) ++i;
  for (; i < labels.size(); ++i) {
    if (std::abs(x - labels[i].x) > 4) break;
    if (std::abs(y - labels[i].y) < 5) {
      // A merged label keeps what fits of the names.
      std::string& merged = labels[i].text;
      merged += '-';
      merged += text;
      // Capped after joining, so many airways on one spot cannot grow the label without limit.
      if (merged.size() > chart::kAirwayLabelChars) merged.resize(chart::kAirwayLabelChars);
      return;
    }
  }
  // Here i is the end of the group close in x, or the end of the list, so insertion keeps the
  // group together.
  labels.insert(labels.begin() + static_cast<std::ptrdiff_t>(i), AirwayLabel{x, y, text});
}

}  // namespace chart

void MapView::DrawAirways() {
  const NavAidDatabase& db = gNavAidDatabase;
  canvas_->SetPen(chart::kAirwayColour, 1);
  canvas_->SetTextColor(chart::kAirwayColour);
  canvas_->SetFont(ChartFont::Small);
  // Labels are collected first and written after the lines, when the joined names are complete and
  // no later airway can cross the text.
  std::vector<chart::AirwayLabel> labels;
  for (int w = 0; w < db.GetAirwayCount(); ++w) {
    const AirwayRecord& airway = db.GetAirways()[w];
    char name[16];
    FormatAirwayName(name, sizeof name, airway.designator);
    plat::Point previous{0, 0};
    for (int j = 0; j < airway.pointCount; ++j) {
      double lat = 0, lon = 0;
      WorldToLatLong(&lat, &lon, airway.points[j].x, airway.points[j].z);
      plat::Point here{0, 0};
      LatLongToPixel(here.x, here.y, lat, lon);
      if (j >= 1) {
        // Clips copies, so previous keeps the true point for the next leg. There is no IsInside
        // test on the points, because a leg can cross the view with both ends outside it.
        plat::Point a = previous, b = here;
        if (ClipLine(a, b)) {
          canvas_->Line(a.x, a.y, b.x, b.y);
          // Uses the middle of the clipped leg, which keeps the label by the part in view: a piece
          // from x 0 to 200 is labelled at 100.
          if (level_ >= 5) chart::AddAirwayLabel(labels, (a.x + b.x) / 2, (a.y + b.y) / 2, name);
        }
      }
      previous = here;
    }
  }
  for (const chart::AirwayLabel& label : labels) {
    const plat::Size size = canvas_->TextExtent(label.text.c_str());
    canvas_->Text(label.x - size.cx / 2, label.y - 3 - size.cy, label.text.c_str());
  }
  // The small font was needed for measuring as well as writing; the label font goes back for
  // whatever is drawn next.
  canvas_->SetFont(ChartFont::Label);
}

void MapView::DrawReservedLayer() {
  // The layer has a button and a colour but nothing to show yet.
  canvas_->SetPen(chart::kReservedColour, 1);
  canvas_->SetTextColor(chart::kReservedColour);
}

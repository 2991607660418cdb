#include "tools/navdata/NavAidImages.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "navigation/MapProjection.h"
#include "navigation/NavRadios.h"

namespace navdata {

namespace {

using namespace worlddesc;

constexpr double kUnitsPerDegree = 182.04;

void PutBytes(std::vector<uint8_t>* out, const void* data, size_t size) {
  const auto* p = static_cast<const uint8_t*>(data);
  out->insert(out->end(), p, p + size);
}

void PutCount(std::vector<uint8_t>* out, int32_t count) {
  const uint32_t v = static_cast<uint32_t>(count);
  const uint8_t bytes[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
  PutBytes(out, bytes, 4);
}

template <class Record>
std::vector<uint8_t> PlainImage(const Record* records, int32_t count) {
  std::vector<uint8_t> out;
  PutCount(&out, count);
  if (count) PutBytes(&out, records, sizeof(Record) * static_cast<size_t>(count));
  return out;
}

template <size_t N>
void SetIdent(char (&field)[N], const char* ident) {
  std::memset(field, 0, N);
  std::strncpy(field, ident, N - 1);
}

// Into the fields of a packed record, which sit at any alignment.
void Place(const GeoPoint& point, void* x, void* z) {
  int32_t wx = 0;
  int32_t wz = 0;
  ProjectPoint(point, &wx, &wz);
  std::memcpy(x, &wx, sizeof wx);
  std::memcpy(z, &wz, sizeof wz);
}

template <class Record>
void SortByKey(std::vector<Record>* records) {
  std::stable_sort(records->begin(), records->end(),
                   [](const Record& a, const Record& b) { return a.key < b.key; });
}

// A VOR or NDB record: they differ only in the width of the ident.
template <class Record>
Record StationRecord(const char* ident, int32_t key, const GeoPoint& at, int32_t elevationFt,
                     uint16_t flags) {
  Record r{};
  SetIdent(r.ident, ident);
  r.key = static_cast<int16_t>(key);
  Place(at, &r.x, &r.z);
  r.elevation = static_cast<int16_t>(elevationFt);
  r.flags = flags;
  return r;
}

uint16_t VorFlags(const Vor& vor) {
  uint16_t flags = station::kVorType;
  if (vor.serviceClass == VorClass::High) flags |= station::kHighAltitude;
  if (vor.serviceClass == VorClass::Low) flags |= station::kLowAltitude;
  if (vor.serviceClass == VorClass::Terminal) flags |= station::kTerminal;
  if (vor.hasDme) flags |= station::kDme;
  return flags;
}

uint16_t IlsFlags(const Ils& ils) {
  uint16_t flags = 0;
  switch (ils.kind) {
    case LocalizerKind::Ils:
      flags = station::kIls;
      break;
    case LocalizerKind::Localizer:
      flags = station::kLocalizer;
      break;
    case LocalizerKind::Lda:
      flags = station::kLda;
      break;
    case LocalizerKind::Sdf:
      flags = station::kSdf;
      break;
  }
  if (ils.kind != LocalizerKind::Ils && ils.glideslopeDegrees > 0) flags |= station::kGlideslope;
  if (ils.hasDme) flags |= station::kDme;
  if (ils.innerMarkerNm > 0) flags |= station::kInnerMarker;
  if (ils.middleMarkerNm > 0) flags |= station::kMiddleMarker;
  if (ils.outerMarkerNm > 0) flags |= station::kOuterMarker;
  return flags;
}

bool BuildIls(const RegionData& region, const Ils& ils, IlsRecord* out) {
  IlsLayout layout;
  const Airport* airport = FindAirport(region, ils.airport);
  RunwayEnd end;
  if (!airport || !FindRunwayEnd(*airport, ils.runwayEnd, &end) ||
      !LayOutIls(region, ils, &layout)) {
    std::fprintf(stderr, "nav-aids: ILS %s names no runway\n", ils.ident);
    return false;
  }
  IlsRecord r{};
  SetIdent(r.ident, ils.ident);
  r.key = static_cast<int16_t>(ils.frequencyKey);
  Place(layout.localizer, &r.x, &r.z);
  Place(layout.glideslope, &r.referenceX, &r.referenceZ);
  r.elevation = static_cast<int16_t>(layout.elevationFt);
  r.flags = IlsFlags(ils);
  // The course is the landing direction in the world's own frame: from the threshold along
  // the runway, which the projection turns by the grid convergence there.
  int32_t tx = 0, tz = 0, fx = 0, fz = 0;
  ProjectPoint(end.threshold, &tx, &tz);
  ProjectPoint(end.farEnd, &fx, &fz);
  r.localizerCourse = static_cast<int16_t>(nav::FixedAtan2(fx - tx, fz - tz));
  r.glideslopeAngle = static_cast<int16_t>(ils.glideslopeDegrees * kUnitsPerDegree + 0.5);
  const GeoPoint markers[3] = {layout.innerMarker, layout.middleMarker, layout.outerMarker};
  const double distances[3] = {ils.innerMarkerNm, ils.middleMarkerNm, ils.outerMarkerNm};
  for (int i = 0; i < 3; ++i) {
    if (distances[i] > 0) Place(markers[i], &r.markers[i][0], &r.markers[i][1]);
  }
  *out = r;
  return true;
}

bool BuildAirways(const RegionData& region, std::vector<uint8_t>* out) {
  PutCount(out, static_cast<int32_t>(region.airways.size()));
  for (const Airway& airway : region.airways) {
    AirwayFileHeader h{};
    h.designator = ParseAirwayDesignator(airway.designator);
    h.pointCount = static_cast<int16_t>(airway.points.size());
    if (!h.designator) {
      std::fprintf(stderr, "nav-aids: airway %s has no readable designator\n", airway.designator);
      return false;
    }
    PutBytes(out, &h, sizeof h);
  }
  for (const Airway& airway : region.airways) {
    for (const char* name : airway.points) {
      GeoPoint where;
      if (!FindAirwayPoint(region, name, &where)) {
        std::fprintf(stderr, "nav-aids: airway %s: no point %s\n", airway.designator, name);
        return false;
      }
      WaypointRecord w{};
      SetIdent(w.ident, name);
      Place(where, &w.x, &w.z);
      PutBytes(out, &w, sizeof w);
    }
  }
  return true;
}

}  // namespace

const char* RegionSetName(Region region) { return region == Region::Europe ? "Europe" : "USA"; }

void UseRegionProjection(Region region) {
  ResetMapProjection();
  SetCentralMeridian(region == Region::Europe ? -90.0 : 0.0);
}

void ProjectPoint(const GeoPoint& point, int32_t* x, int32_t* z) {
  // The projection counts longitudes west.
  LatLongToWorld(x, z, point.latitude, -point.longitude);
}

uint32_t ParseAirwayDesignator(const char* text) {
  if (!text) return 0;
  char letters[2] = {0, 0};
  int n = 0;
  const char* p = text;
  while (std::isalpha(static_cast<unsigned char>(*p))) {
    if (n == 2) return 0;
    letters[n++] = *p++;
  }
  if (!std::isdigit(static_cast<unsigned char>(*p))) return 0;
  const long number = std::strtol(p, nullptr, 10);
  if (number <= 0 || number > 0xFFFF) return 0;
  // Victor airways carry no letter; one letter sits in the first place.
  if (n == 1 && letters[0] == 'V') letters[0] = 0;
  return MakeAirwayDesignator(letters[0], letters[1], static_cast<uint16_t>(number));
}

bool BuildNavAidImages(Region id, NavAidImages* out) {
  const RegionData& region = GetRegion(id);
  UseRegionProjection(id);
  std::vector<VorRecord> vors;
  for (const Vor& vor : region.vors) {
    vors.push_back(StationRecord<VorRecord>(vor.ident, vor.frequencyKey,
                                            {vor.latitude, vor.longitude}, vor.elevationFt,
                                            VorFlags(vor)));
  }
  std::vector<NdbRecord> ndbs;
  for (const Ndb& ndb : region.ndbs) {
    ndbs.push_back(StationRecord<NdbRecord>(ndb.ident, ndb.kHz, {ndb.latitude, ndb.longitude},
                                            ndb.elevationFt, 0));
  }
  std::vector<IlsRecord> ils;
  for (const Ils& i : region.ils) {
    IlsRecord r{};
    if (!BuildIls(region, i, &r)) return false;
    ils.push_back(r);
  }
  std::vector<AirportRecord> airports;
  for (const Airport& a : region.airports) {
    AirportRecord r{};
    SetIdent(r.ident, a.ident);
    Place({a.latitude, a.longitude}, &r.x, &r.z);
    r.elevation = static_cast<uint16_t>(a.elevationFt);
    airports.push_back(r);
  }
  std::vector<WaypointRecord> waypoints;
  for (const Intersection& fix : region.intersections) {
    WaypointRecord r{};
    SetIdent(r.ident, fix.ident);
    Place({fix.latitude, fix.longitude}, &r.x, &r.z);
    waypoints.push_back(r);
  }
  SortByKey(&vors);
  SortByKey(&ndbs);
  SortByKey(&ils);
  NavAidImages images;
  images.files[int(NavAidKind::Vor)] = PlainImage(vors.data(), int32_t(vors.size()));
  images.files[int(NavAidKind::Ndb)] = PlainImage(ndbs.data(), int32_t(ndbs.size()));
  images.files[int(NavAidKind::Ils)] = PlainImage(ils.data(), int32_t(ils.size()));
  images.files[int(NavAidKind::Airport)] = PlainImage(airports.data(), int32_t(airports.size()));
  images.files[int(NavAidKind::Waypoint)] = PlainImage(waypoints.data(), int32_t(waypoints.size()));
  if (!BuildAirways(region, &images.files[int(NavAidKind::Airway)])) return false;
  *out = std::move(images);
  return true;
}

bool ParseNavAidImages(const NavAidImages& images, NavAidDatabase* db) {
  auto file = [&](NavAidKind kind) -> const std::vector<uint8_t>& {
    return images.files[int(kind)];
  };
  bool ok = db->ParseVors(file(NavAidKind::Vor).data(), file(NavAidKind::Vor).size());
  ok = db->ParseNdbs(file(NavAidKind::Ndb).data(), file(NavAidKind::Ndb).size()) && ok;
  ok = db->ParseIls(file(NavAidKind::Ils).data(), file(NavAidKind::Ils).size()) && ok;
  ok = db->ParseAirports(file(NavAidKind::Airport).data(), file(NavAidKind::Airport).size()) && ok;
  ok = db->ParseWaypoints(file(NavAidKind::Waypoint).data(), file(NavAidKind::Waypoint).size()) &&
       ok;
  ok = db->ParseAirways(file(NavAidKind::Airway).data(), file(NavAidKind::Airway).size()) && ok;
  return ok;
}

NavAidImages SerialiseNavAids(const NavAidDatabase& db) {
  NavAidImages images;
  images.files[int(NavAidKind::Vor)] = PlainImage(db.GetVors(), db.GetVorCount());
  images.files[int(NavAidKind::Ndb)] = PlainImage(db.GetNdbs(), db.GetNdbCount());
  images.files[int(NavAidKind::Ils)] = PlainImage(db.GetIls(), db.GetIlsCount());
  images.files[int(NavAidKind::Airport)] = PlainImage(db.GetAirports(), db.GetAirportCount());
  images.files[int(NavAidKind::Waypoint)] = PlainImage(db.GetWaypoints(), db.GetWaypointCount());
  std::vector<uint8_t>& airways = images.files[int(NavAidKind::Airway)];
  PutCount(&airways, db.GetAirwayCount());
  for (int32_t i = 0; i < db.GetAirwayCount(); ++i) {
    AirwayFileHeader h{};
    h.designator = db.GetAirways()[i].designator;
    h.pointCount = db.GetAirways()[i].pointCount;
    PutBytes(&airways, &h, sizeof h);
  }
  for (int32_t i = 0; i < db.GetAirwayCount(); ++i) {
    const AirwayRecord& a = db.GetAirways()[i];
    if (a.pointCount) PutBytes(&airways, a.points, sizeof(WaypointRecord) * size_t(a.pointCount));
  }
  return images;
}

}  // namespace navdata

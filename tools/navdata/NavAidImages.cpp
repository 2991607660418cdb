/*
 * Builds a region's radio navigation files and its facility directory as byte images, and turns
 * parsed ones back into bytes. BuildNavAidImages sets the map projection first, since positions
 * are projected as records are made. The ILS records come next because the directory copies their
 * positions, and the directory in turn supplies the offsets stored in the airport records. Sorting
 * by key comes after that. ParseNavAidImages hands the images to a database, and the two Serialise
 * functions write the same layouts from parsed data. A failed build returns false and leaves the
 * caller's images as they were.
 */
#include "tools/navdata/NavAidImages.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "navigation/FacilityDirectory.h"
#include "navigation/MapProjection.h"
#include "navigation/NavRadios.h"

namespace navdata {

namespace {

using namespace worlddesc;

// A full turn comes to 182.04 * 360 = 65534 of these units, just within 16 bits.
constexpr double kUnitsPerDegree = 182.04;

// Copies memory as it lies, so a record passed here must have the exact layout of the file.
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
  // An empty list gives just the four zero bytes of its count, and its pointer, which may be null,
  // is not used.
  if (count) PutBytes(&out, records, sizeof(Record) * static_cast<size_t>(count));
  return out;
}

template <size_t N>
void SetIdent(char (&field)[N], const char* ident) {
  // Clearing first leaves zeros after a short ident, and copying at most N - 1 characters keeps
  // the last byte zero: a field of 6 holds up to 5 letters.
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
  // Keys may repeat, and a stable sort keeps such records in the region's order, so the same input
  // gives the same bytes.
  std::stable_sort(records->begin(), records->end(),
                   [](const Record& a, const Record& b) { return a.key < b.key; });
}

// A VOR or NDB record: they differ only in the width of the ident.
template <class Record>
Record StationRecord(const char* ident, int32_t key, const GeoPoint& at, int32_t elevationFt,
                     uint16_t flags) {
  // Zeroing the record first means that a field not set below is stored as 0.
  Record r{};
  SetIdent(r.ident, ident);
  // VORs pass their frequency key in MHz x 100 and NDBs pass kHz; 117.95 MHz is 11795, well within
  // 16 bits.
  r.key = static_cast<int16_t>(key);
  Place(at, &r.x, &r.z);
  r.elevation = static_cast<int16_t>(elevationFt);
  r.flags = flags;
  return r;
}

// The stations of the default world that carry a TACAN beside the VOR.
bool IsVortac(const char* ident) {
  static const char* const kVortacs[] = {"OAK", "SAU", "PYE", "SGD", "ECA",
                                         "SNS", "MOD", "PXN", "ENI", "SAC"};
  // The whole ident has to match; a VOR that is not in the list simply goes without the flag.
  for (const char* v : kVortacs)
    if (std::strcmp(v, ident) == 0) return true;
  return false;
}

// Combines the type bit with at most one service class bit and, independently of these, the VORTAC
// and DME bits.
uint16_t VorFlags(const Vor& vor) {
  uint16_t flags = station::kVorType;
  if (IsVortac(vor.ident)) flags |= station::kVortac;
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
  // kGlideslope is added only to the other kinds; a full ILS is marked by kIls alone, whatever its
  // glideslope angle.
  if (ils.kind != LocalizerKind::Ils && ils.glideslopeDegrees > 0) flags |= station::kGlideslope;
  if (ils.hasDme) flags |= station::kDme;
  // A distance of 0 means there is no such marker. BuildIls uses the same test before placing one,
  // so flags and positions agree.
  if (ils.innerMarkerNm > 0) flags |= station::kInnerMarker;
  if (ils.middleMarkerNm > 0) flags |= station::kMiddleMarker;
  if (ils.outerMarkerNm > 0) flags |= station::kOuterMarker;
  return flags;
}

// ---- The facility directory ----

uint16_t BcdDigits(int32_t value) {  // the four low decimal digits
  uint16_t out = 0;
  // Takes one decimal digit per turn, lowest first, into the next four bits: 362 becomes 0x0362.
  // Digits above the fourth are dropped.
  for (int shift = 0; shift < 16; shift += 4) {
    out = static_cast<uint16_t>(out | (value % 10) << shift);
    value /= 10;
  }
  return out;
}

// Taking off 10000 removes the leading 1 of the 100 MHz range: 116.80 MHz has key 11680 and
// becomes 0x1680.
uint16_t BcdOfKey(int32_t key) { return BcdDigits(key - 10000); }  // MHz x 100

// The result goes into the upper four bits of the directory's kind byte, so it must stay below 16.
uint8_t VorSubtype(const Vor& vor) {
  switch (vor.serviceClass) {
    case VorClass::Terminal:
      return vor.hasDme ? 6 : 5;
    case VorClass::Low:
      return vor.hasDme ? 9 : 8;
    case VorClass::High:
    default:
      return vor.hasDme ? 11 : 1;
  }
}

uint8_t IlsSubtype(const Ils& ils) {
  switch (ils.kind) {
    case LocalizerKind::Ils:
      return ils.hasDme ? 2 : 1;
    case LocalizerKind::Localizer:
      // The glideslope is tested before the DME, so a localizer that has both is given 5.
      return ils.glideslopeDegrees > 0 ? 5 : ils.hasDme ? 4 : 3;
    case LocalizerKind::Sdf:
      return 6;
    case LocalizerKind::Lda:
    default:
      return ils.hasDme ? 8 : 7;
  }
}

// The number takes the low six bits and the side the upper two: "28R" gives 28 | 2 << 6 = 156.
// strspn finds the character after the digits, which for "09" is the closing zero and means no
// side.
uint8_t RunwayId(const char* ident) {
  const int number = std::atoi(ident);
  const char side = ident[std::strspn(ident, "0123456789")];
  const int sideBits = side == 'L' ? 1 : side == 'R' ? 2 : side == 'C' ? 3 : 0;
  return static_cast<uint8_t>((number & 0x3F) | sideBits << 6);
}

// One row of the directory before it has an offset. The name decides its place in the list, and
// the detail bytes are kept aside because they are written after all the rows.
struct DirectoryItem {
  uint8_t kind;
  std::string name;
  std::vector<uint8_t> detail;
  std::string airportIdent;  // airports only
};

template <class T>
void Append(std::vector<uint8_t>* out, const T& value) {
  PutBytes(out, &value, sizeof value);
}

// Writes the fixed head and then one RunwayRecord for each runway end. It fails if an end cannot
// be found, and the whole directory is then given up.
bool BuildAirportDetail(const RegionData& region, const Airport& a, std::vector<uint8_t>* out) {
  AirportDetailHead head{};
  // Counts ends, not runways: two runways give 4, the number of records that follow the head.
  head.runwayCount = static_cast<uint8_t>(a.runways.size() * 2);
  head.elevation = static_cast<int16_t>(a.elevationFt);
  head.atis = BcdOfKilohertz(FindFrequency(a, FrequencyKind::Atis));
  head.second = BcdOfKilohertz(FindFrequency(a, FrequencyKind::Clearance));
  head.ground = BcdOfKilohertz(FindFrequency(a, FrequencyKind::Ground));
  head.tower = BcdOfKilohertz(FindFrequency(a, FrequencyKind::Tower));
  head.approach = BcdOfKilohertz(FindFrequency(a, FrequencyKind::Approach));
  head.departure = BcdOfKilohertz(FindFrequency(a, FrequencyKind::Departure));
  // An airport without a departure frequency shows its approach frequency there, so this must come
  // after approach is set.
  if (!head.departure) head.departure = head.approach;
  head.flags = head.tower ? 0x01 : 0x02;  // towered or not
  Append(out, head);
  for (const Runway& runway : a.runways) {
    // The two ends of one runway, one after the other.
    for (const char* endIdent : {runway.ident, runway.oppositeIdent}) {
      RunwayEnd end;
      if (!FindRunwayEnd(a, endIdent, &end)) return false;
      RunwayRecord r{};
      r.id = RunwayId(endIdent);
      int32_t tx = 0, tz = 0, fx = 0, fz = 0;
      ProjectPoint(end.threshold, &tx, &tz);
      ProjectPoint(end.farEnd, &fx, &fz);
      r.x = tx;
      r.z = tz;
      // Worked out from the projected points, from this end's threshold to its far end, so the two
      // ends of a runway point opposite ways. BuildIls gets its localizer course from the same
      // points in the same way, which keeps the two in agreement.
      r.heading = static_cast<uint16_t>(nav::FixedAtan2(fx - tx, fz - tz));
      r.length = static_cast<uint16_t>(runway.lengthFt);
      r.width = static_cast<uint16_t>(runway.widthFt);
      if (const Ils* ils = FindIls(region, a.ident, endIdent)) {
        // At most 5 characters are copied into the zeroed record; a runway end without an ILS
        // keeps an all-zero ident.
        std::memcpy(r.ilsIdent, ils->ident, std::min<size_t>(std::strlen(ils->ident), 5));
      }
      Append(out, r);
    }
  }
  return true;
}

// Collects and sorts the rows, adds up their size, and only then writes, because each row holds
// the offset of a detail that lies behind the whole directory. ilsRecords must already hold a
// record for each ILS of the region. file is set only on success, and airportOffsets receives the
// position of each airport's row.
bool BuildFacilityDirectory(const RegionData& region, const std::vector<IlsRecord>& ilsRecords,
                            std::vector<uint8_t>* file,
                            std::vector<std::pair<std::string, uint32_t>>* airportOffsets) {
  // In file order: airports, VORs, NDBs, ILSs and intersections.
  std::vector<DirectoryItem> lists[5];
  for (const Airport& a : region.airports) {
    DirectoryItem item{facility::kAirport, std::string(a.name) + " (" + a.ident + ")", {}, a.ident};
    if (!BuildAirportDetail(region, a, &item.detail)) return false;
    lists[0].push_back(std::move(item));
  }
  for (const Vor& v : region.vors) {
    // The shift binds tighter than the OR, so the kind stays in the low bits: a low-altitude VOR
    // with DME adds 9 << 4 = 0x90.
    DirectoryItem item{static_cast<uint8_t>(facility::kVor | VorSubtype(v) << 4),
                       std::string(v.name) + " (" + v.ident + ")",
                       {},
                       {}};
    int32_t x = 0, z = 0;
    ProjectPoint({v.latitude, v.longitude}, &x, &z);
    Append(&item.detail, StationDetail{BcdOfKey(v.frequencyKey), x, z});
    lists[1].push_back(std::move(item));
  }
  for (const Ndb& n : region.ndbs) {
    DirectoryItem item{facility::kNdb, std::string(n.name) + " (" + n.ident + ")", {}, {}};
    int32_t x = 0, z = 0;
    ProjectPoint({n.latitude, n.longitude}, &x, &z);
    // The NDB frequency is in whole kHz, so its digits are used as they are, without the 10000
    // taken off for a VOR.
    Append(&item.detail, StationDetail{BcdDigits(n.kHz), x, z});
    lists[2].push_back(std::move(item));
  }
  for (const Ils& i : region.ils) {
    DirectoryItem item{static_cast<uint8_t>(facility::kIlsKind | IlsSubtype(i) << 4),
                       std::string(i.airport) + " " + i.runwayEnd + " (" + i.ident + ")",
                       {},
                       {}};
    // The position is taken from the finished ILS record instead of being laid out again, so both
    // files name the same localizer point. An ILS without a record makes the build fail.
    const IlsRecord* record = nullptr;
    for (const IlsRecord& r : ilsRecords) {
      if (std::strncmp(r.ident, i.ident, sizeof r.ident) == 0) record = &r;
    }
    if (!record) return false;
    Append(&item.detail, StationDetail{BcdOfKey(i.frequencyKey), record->x, record->z});
    lists[3].push_back(std::move(item));
  }
  for (const Intersection& fix : region.intersections) {
    DirectoryItem item{facility::kIntersection, fix.ident, {}, {}};
    int32_t x = 0, z = 0;
    ProjectPoint({fix.latitude, fix.longitude}, &x, &z);
    Append(&item.detail, IntersectionDetail{x, z});
    lists[4].push_back(std::move(item));
  }
  // A list box that sorts keeps its rows where the reader put them only when each list
  // comes in name order.
  size_t directoryBytes = 0;
  for (auto& list : lists) {
    std::stable_sort(list.begin(), list.end(), [](const DirectoryItem& a, const DirectoryItem& b) {
      return a.name < b.name;
    });
    for (const DirectoryItem& item : list) {
      if (item.name.size() > 99) return false;
      // Six bytes surround each name: one for the kind, four for the detail offset and one for the
      // closing zero. The writing loop below must keep to this sum, or the end offset no longer
      // fits.
      directoryBytes += 6 + item.name.size();
    }
  }
  const uint32_t end = static_cast<uint32_t>(facility::kDirectoryStart + directoryBytes);
  std::vector<uint8_t> out(facility::kDirectoryStart, 0);
  std::memcpy(out.data() + facility::kEndOffsetAt, &end, 4);
  // Details start one past the end offset, because a single zero byte sits at that offset. If the
  // only row has a name of 5 letters, it takes 11 bytes, and details begin 12 after the start.
  uint32_t detailAt = end + 1;
  for (const auto& list : lists) {
    for (const DirectoryItem& item : list) {
      // Only airports carry an ident here. The size of out is read before the row is added, so it
      // is the offset of the row's first byte.
      if (!item.airportIdent.empty())
        airportOffsets->push_back({item.airportIdent, uint32_t(out.size())});
      out.push_back(item.kind);
      Append(&out, detailAt);
      out.insert(out.end(), item.name.begin(), item.name.end());
      out.push_back(0);
      // Offsets are handed out in row order, so the last loop must append the details in exactly
      // the same order.
      detailAt += static_cast<uint32_t>(item.detail.size());
    }
  }
  out.push_back(0);  // the byte at the end offset, which readers hold with the directory
  for (const auto& list : lists) {
    for (const DirectoryItem& item : list)
      out.insert(out.end(), item.detail.begin(), item.detail.end());
  }
  *file = std::move(out);
  return true;
}

// Fills one ILS record from the region's layout of it. The airport, the runway end and the layout
// must all be found; otherwise a message is printed and out is left alone.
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
  // The record holds two places: x and z are the localizer, and the reference pair is the
  // glideslope.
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
  // Adding 0.5 before the cast rounds to the nearest unit: 3 degrees is 546.12 and is stored as
  // 546.
  r.glideslopeAngle = static_cast<int16_t>(ils.glideslopeDegrees * kUnitsPerDegree + 0.5);
  const GeoPoint markers[3] = {layout.innerMarker, layout.middleMarker, layout.outerMarker};
  const double distances[3] = {ils.innerMarkerNm, ils.middleMarkerNm, ils.outerMarkerNm};
  for (int i = 0; i < 3; ++i) {
    // A marker that does not exist keeps the zeros of the new record.
    if (distances[i] > 0) Place(markers[i], &r.markers[i][0], &r.markers[i][1]);
  }
  *out = r;
  return true;
}

// Writes the airway count, then a header for each airway, then the points of them all in the same
// order. Points carry no airway name, so pointCount is what tells where one airway ends and the
// next begins. On failure out may already hold part of the image.
bool BuildAirways(const RegionData& region, std::vector<uint8_t>* out) {
  PutCount(out, static_cast<int32_t>(region.airways.size()));
  for (const Airway& airway : region.airways) {
    AirwayFileHeader h{};
    h.designator = ParseAirwayDesignator(airway.designator);
    h.pointCount = static_cast<int16_t>(airway.points.size());
    // Zero is what ParseAirwayDesignator returns for text it cannot read, so it cannot go into a
    // file as a designator.
    if (!h.designator) {
      std::fprintf(stderr, "nav-aids: airway %s has no readable designator\n", airway.designator);
      return false;
    }
    PutBytes(out, &h, sizeof h);
  }
  for (const Airway& airway : region.airways) {
    for (const char* name : airway.points) {
      GeoPoint where;
      // Airways name their points by ident only, so the position has to be looked up in the
      // region.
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

// The projection is shared state, not an argument, and stays set after the call. This must run
// before points of another region are projected.
void UseRegionProjection(Region region) {
  ResetMapProjection();
  SetCentralMeridian(region == Region::Europe ? -90.0 : 0.0);
}

// Takes east longitudes as positive, as a GeoPoint holds them, and flips the sign here so that
// callers need not: -122.2 is passed on as 122.2. The result depends on the projection set last.
void ProjectPoint(const GeoPoint& point, int32_t* x, int32_t* z) {
  // The projection counts longitudes west.
  LatLongToWorld(x, z, point.latitude, -point.longitude);
}

// Reads up to two letters followed by a number from 1 to 65535: "V25" gives no letters and 25,
// "J80" gives J and 80. Null, a third letter, a missing number or one out of range gives 0.
uint32_t ParseAirwayDesignator(const char* text) {
  if (!text) return 0;
  char letters[2] = {0, 0};
  int n = 0;
  const char* p = text;
  // The cast matters because isalpha is undefined for negative values, which a plain char can
  // hold.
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
  // Must come before the first record, since a position projected under another region's setting
  // would be wrong.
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
  std::vector<uint8_t> directory;
  std::vector<std::pair<std::string, uint32_t>> offsets;
  if (!BuildFacilityDirectory(region, ils, &directory, &offsets)) {
    std::fprintf(stderr, "nav-aids: the %s facility directory does not build\n", region.name);
    return false;
  }
  // Airport records are made before the directory exists, so their offsets are filled in here,
  // matched by ident.
  for (AirportRecord& r : airports) {
    for (const auto& [ident, offset] : offsets) {
      if (std::strncmp(r.ident, ident.c_str(), sizeof r.ident) == 0) r.directoryOffset = offset;
    }
  }
  std::vector<WaypointRecord> waypoints;
  for (const Intersection& fix : region.intersections) {
    WaypointRecord r{};
    SetIdent(r.ident, fix.ident);
    Place({fix.latitude, fix.longitude}, &r.x, &r.z);
    waypoints.push_back(r);
  }
  // Only the three lists with a key are sorted; airports and waypoints keep the region's order.
  // The directory has already been built and matched its ILS records by ident, so moving them now
  // does no harm.
  SortByKey(&vors);
  SortByKey(&ndbs);
  SortByKey(&ils);
  NavAidImages images;
  images.files[int(NavAidKind::Vor)] = PlainImage(vors.data(), int32_t(vors.size()));
  images.files[int(NavAidKind::Ndb)] = PlainImage(ndbs.data(), int32_t(ndbs.size()));
  images.files[int(NavAidKind::Ils)] = PlainImage(ils.data(), int32_t(ils.size()));
  images.files[int(NavAidKind::Airport)] = PlainImage(airports.data(), int32_t(airports.size()));
  images.files[int(NavAidKind::Waypoint)] = PlainImage(waypoints.data(), int32_t(waypoints.size()));
  // images is still local here, so an airway that fails leaves nothing half-built with the caller.
  if (!BuildAirways(region, &images.files[int(NavAidKind::Airway)])) return false;
  images.facilityDirectory = std::move(directory);
  *out = std::move(images);
  return true;
}

bool ParseNavAidImages(const NavAidImages& images, NavAidDatabase* db) {
  auto file = [&](NavAidKind kind) -> const std::vector<uint8_t>& {
    return images.files[int(kind)];
  };
  bool ok = db->ParseVors(file(NavAidKind::Vor).data(), file(NavAidKind::Vor).size());
  // The call stands to the left of ok, so each parser runs even after an earlier one has failed;
  // with the operands swapped, the first failure would skip the rest.
  ok = db->ParseNdbs(file(NavAidKind::Ndb).data(), file(NavAidKind::Ndb).size()) && ok;
  ok = db->ParseIls(file(NavAidKind::Ils).data(), file(NavAidKind::Ils).size()) && ok;
  ok = db->ParseAirports(file(NavAidKind::Airport).data(), file(NavAidKind::Airport).size()) && ok;
  ok = db->ParseWaypoints(file(NavAidKind::Waypoint).data(), file(NavAidKind::Waypoint).size()) &&
       ok;
  ok = db->ParseAirways(file(NavAidKind::Airway).data(), file(NavAidKind::Airway).size()) && ok;
  return ok;
}

// Works in steps of 10 kHz: 118525 becomes 11852, then 1852, and is stored as 0x1852. Zero or less
// means no frequency and gives 0.
uint16_t BcdOfKilohertz(int32_t kHz) {
  // 118.525 MHz keeps its first three decimals: the fourth digit 2 reads as 25.
  return kHz > 0 ? BcdDigits(kHz / 10 - 10000) : 0;
}

// Parses a directory and writes it again from the parsed values. An empty result means that the
// parse, a detail or a kind was refused.
std::vector<uint8_t> SerialiseFacilityDirectory(const std::vector<uint8_t>& file) {
  FacilityDirectory dir;
  if (dir.Parse(file.data(), file.size(), file.size()) != DirectoryError::kNone) return {};
  std::vector<uint8_t> out(facility::kDirectoryStart, 0);
  std::vector<uint8_t> details;
  for (uint32_t i = 0; i < dir.GetEntryCount(); ++i) {
    const FacilityEntry& e = dir.GetEntry(i);
    out.push_back(e.kind);
    // The offset is copied as it was read, not worked out again, while the details are appended in
    // row order. The two agree when the source file kept its details in that order, as
    // BuildFacilityDirectory does.
    Append(&out, e.detailOffset);
    out.insert(out.end(), e.name, e.name + std::strlen(e.name) + 1);
    const int list = FacilityDirectory::ListOfKind(e.kind);
    // Loads this row's detail into dir, where the getters below pick it up, so it has to run
    // before the switch on each turn.
    if (dir.ReadDetailFrom(file.data(), file.size(), i, list) != 0) return {};
    switch (list) {
      case facility::kAirports:
        Append(&details, dir.GetAirportHead());
        for (const RunwayRecord& r : dir.GetRunways()) Append(&details, r);
        break;
      case facility::kVors:
        Append(&details, StationDetail{dir.GetVorFrequency(), dir.GetVorX(), dir.GetVorZ()});
        break;
      case facility::kNdbs:
        Append(&details, StationDetail{dir.GetNdbFrequency(), dir.GetNdbX(), dir.GetNdbZ()});
        break;
      case facility::kIls:
        Append(&details, StationDetail{dir.GetIlsFrequency(), dir.GetIlsX(), dir.GetIlsZ()});
        break;
      case facility::kIntersections:
        Append(&details, IntersectionDetail{dir.GetIntersectionX(), dir.GetIntersectionZ()});
        break;
      default:
        return {};
    }
  }
  // Taken before the extra zero byte is added, so the end offset points at that byte, as in the
  // builder.
  const uint32_t end = static_cast<uint32_t>(out.size());
  std::memcpy(out.data() + facility::kEndOffsetAt, &end, 4);
  out.push_back(0);
  out.insert(out.end(), details.begin(), details.end());
  return out;
}

// Writes the records in the order the database holds them, without sorting or projecting again.
NavAidImages SerialiseNavAids(const NavAidDatabase& db) {
  NavAidImages images;
  images.files[int(NavAidKind::Vor)] = PlainImage(db.GetVors(), db.GetVorCount());
  images.files[int(NavAidKind::Ndb)] = PlainImage(db.GetNdbs(), db.GetNdbCount());
  images.files[int(NavAidKind::Ils)] = PlainImage(db.GetIls(), db.GetIlsCount());
  images.files[int(NavAidKind::Airport)] = PlainImage(db.GetAirports(), db.GetAirportCount());
  images.files[int(NavAidKind::Waypoint)] = PlainImage(db.GetWaypoints(), db.GetWaypointCount());
  std::vector<uint8_t>& airways = images.files[int(NavAidKind::Airway)];
  PutCount(&airways, db.GetAirwayCount());
  // The headers of all airways go first and the points follow in a second pass, the layout that
  // BuildAirways writes.
  for (int32_t i = 0; i < db.GetAirwayCount(); ++i) {
    AirwayFileHeader h{};
    h.designator = db.GetAirways()[i].designator;
    h.pointCount = db.GetAirways()[i].pointCount;
    PutBytes(&airways, &h, sizeof h);
  }
  for (int32_t i = 0; i < db.GetAirwayCount(); ++i) {
    const AirwayRecord& a = db.GetAirways()[i];
    // An airway without points adds nothing here, and its points pointer is not read.
    if (a.pointCount) PutBytes(&airways, a.points, sizeof(WaypointRecord) * size_t(a.pointCount));
  }
  return images;
}

}  // namespace navdata

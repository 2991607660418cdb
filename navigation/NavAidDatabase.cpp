/*
 * Turns the region's six binary files into in-memory arrays and finds the nearest station on a
 * frequency. LoadFile reads a file into a byte image, and the matching Parse method checks its
 * size against its counts before copying records out. VOR, NDB and ILS records are then sorted by
 * key, because a tuning finds the first record of a key and walks on from there. SetRegion has to
 * come before loading, since the file names are empty until then. Results are written into station
 * records that gNavRadios owns or the caller supplies.
 */
#include "navigation/NavAidDatabase.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "app/resources/ResourceSet.h"
#include "navigation/NavEnvironment.h"
#include "navigation/NavRadios.h"
#include "platform/kernel/System.h"

NavAidDatabase gNavAidDatabase;

namespace {

// The first index is the region, the second the value of NavAidKind. GetFileName casts the kind
// straight to an index, so the columns must stay in the order of the enum.
constexpr const char* kFileNames[2][6] = {
    {"na.vor", "na.ndb", "na.ils", "na.apt", "na.wpt", "na.vct"},
    {"eu.vor", "eu.ndb", "eu.ils", "eu.apt", "eu.wpt", "eu.vct"},
};

// No nav-aid file comes near this; a bigger one is not ours.
constexpr size_t kMaxFileBytes = 16u << 20;

void Complain(const char* what, const char* detail) {
  char line[160];
  std::snprintf(line, sizeof line, "Nav-aid file %s: %s\n", what, detail);
  plat::OutputDebugString(line);
}

// Builds the value from little-endian bytes, so p needs no alignment: 05 01 00 00 gives 261. The
// bytes are widened to unsigned first, so that the top one can be shifted by 24 without
// overflowing an int.
int32_t ReadInt32(const uint8_t* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                              static_cast<uint32_t>(p[2]) << 16 |
                              static_cast<uint32_t>(p[3]) << 24);
}

// The count of a plain record file, checked against the image: -1 when it does not fit.
template <class Record>
int32_t CheckedCount(const uint8_t* data, size_t size, const char* what) {
  if (!data || size < 4) {
    Complain(what, "shorter than its count");
    return -1;
  }
  const int32_t count = ReadInt32(data);
  if (count < 0 || count > kMaxNavAidRecords) {
    Complain(what, "record count out of range");
    return -1;
  }
  // The size must match exactly, with no bytes to spare: three VORs of 18 bytes need 4 + 54 = 58.
  // The range check above comes first, so a negative count never reaches the cast to size_t.
  if (4 + static_cast<size_t>(count) * sizeof(Record) != size) {
    Complain(what, "size does not match its record count");
    return -1;
  }
  return count;
}

// Clears the target first, so a rejected image leaves the kind empty instead of keeping old
// records. The plain memcpy works because the record structs are packed to the file's layout.
template <class Record>
bool ParsePlain(const uint8_t* data, size_t size, const char* what, std::vector<Record>* out) {
  out->clear();
  const int32_t count = CheckedCount<Record>(data, size, what);
  if (count < 0) return false;
  out->resize(static_cast<size_t>(count));
  if (count) std::memcpy(out->data(), data + 4, static_cast<size_t>(count) * sizeof(Record));
  return true;
}

// The tuning search stops at the first record of another key, so one key's records must be
// contiguous; a file out of order is put in order, keeping the order within a key.
template <class Record>
void SortByKey(std::vector<Record>* records) {
  std::stable_sort(records->begin(), records->end(),
                   [](const Record& a, const Record& b) { return a.key < b.key; });
}

// Scans from the front, so on sorted records the result is the start of the key's run. The count
// is cut to the array's size, and a zero or negative count gives -1. The 16-bit index is enough
// because parsing admits at most 32767 records.
template <class Record>
int16_t FindByKey(const std::vector<Record>& records, int16_t count, int16_t key) {
  const int16_t limit = static_cast<int16_t>(std::min<int32_t>(count, records.size()));
  for (int16_t i = 0; i < limit; ++i) {
    if (records[static_cast<size_t>(i)].key == key) return i;
  }
  return -1;
}

// Works in double because the difference of two 32-bit positions can exceed 32 bits, and its
// square far more so. The result keeps the positions' unit, with fractions dropped: 768 by 1024
// gives 1280. The largest possible distance is about 6.07e9, beyond uint32_t, so it is capped
// before the cast.
uint32_t DistanceTo(const NavAircraftState& aircraft, int32_t x, int32_t z) {
  const double dx = static_cast<double>(aircraft.x) - x;
  const double dz = static_cast<double>(aircraft.z) - z;
  const double d = std::sqrt(dx * dx + dz * dz);
  return d >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<uint32_t>(d);
}

// Writes what the three station kinds share. The distance is set by TuneNearest just before, and
// the range is not touched here.
void FillCommon(TunedStation* s, int16_t key, int32_t x, int32_t z, uint16_t flags,
                int16_t elevation, const char* ident, size_t identSize) {
  s->key = key;
  s->x = x;
  s->z = z;
  s->flags = flags;
  s->elevation = elevation;
  CopyIdent(s->ident, sizeof s->ident, ident, identSize);
}

// Steps 2 to 4 of every tuning: the nearest record of the run of equal keys; equal
// distances keep the earlier record.
template <class Record, class Position, class Fill>
int TuneNearest(const std::vector<Record>& records, int16_t key, TunedStation* station,
                Position position, Fill fill) {
  // Resetting the distance first keeps the previous station's value from beating the new
  // candidates. When the key has no record, this is the only field changed.
  station->distance = 0x7FFFFFFF;
  const int16_t first = FindByKey(records, static_cast<int16_t>(records.size()), key);
  if (first < 0) return 0;
  // Read once, so that the candidates are all measured from the same aircraft position.
  const NavAircraftState aircraft = NavEnv().GetAircraft();
  for (size_t i = static_cast<size_t>(first); i < records.size() && records[i].key == key; ++i) {
    int32_t x = 0;
    int32_t z = 0;
    position(records[i], &x, &z);
    const uint32_t d = DistanceTo(aircraft, x, z);
    // The fill runs again for each closer record and overwrites the last one. Distances of 900,
    // 500 and 500 fill twice and leave the second record.
    if (d < station->distance) {
      station->distance = d;
      fill(records[i], station);
    }
  }
  return 1;
}

}  // namespace

// Stops at a terminator, at the end of the field or one short of the buffer, whichever comes
// first, and then terminates. A six-character field copied into six bytes therefore keeps five
// characters.
void CopyIdent(char* out, size_t outSize, const char* field, size_t fieldSize) {
  if (!out || outSize == 0) return;
  size_t n = 0;
  while (n < fieldSize && n + 1 < outSize && field[n]) ++n;
  std::memcpy(out, field, n);
  out[n] = '\0';
}

// The letters are taken from the top two bytes, and V stands in when both are zero. So 0x4A000050
// gives "J80", and a bare 23 gives "V23".
void FormatAirwayDesignator(uint32_t designator, char* out, int size) {
  if (!out || size <= 0) return;
  const char first = static_cast<char>(designator >> 24);
  const char second = static_cast<char>(designator >> 16);
  const unsigned number = designator & 0xFFFF;
  if (!first && !second) {
    std::snprintf(out, static_cast<size_t>(size), "V%u", number);
  } else if (!first || !second) {
    std::snprintf(out, static_cast<size_t>(size), "%c%u", first ? first : second, number);
  } else {
    std::snprintf(out, static_cast<size_t>(size), "%c%c%u", first, second, number);
  }
}

// Any other region is ignored, and the names and region set before stay in force.
void NavAidDatabase::SetRegion(int region) {
  if (region != 0 && region != 1) return;
  region_ = region;
  for (int i = 0; i < 6; ++i) names_[i] = kFileNames[region][i];
}

const char* NavAidDatabase::GetFileName(NavAidKind kind) const {
  return names_[static_cast<int>(kind)];
}

// False means that nothing was read, and most loaders then leave their array as it was. An
// oversized file still returns true, but with an empty image, which the parser rejects as shorter
// than its count, so that kind ends up empty.
bool NavAidDatabase::LoadFile(NavAidKind kind, std::vector<uint8_t>* image) const {
  const char* name = GetFileName(kind);
  image->clear();
  if (!name[0] || !gRegionResources.OpenFile(name)) {
    gRegionResources.CloseFile();
    return false;
  }
  uint8_t chunk[4096];
  for (;;) {
    const u32 got = gRegionResources.Read(chunk, 1, sizeof chunk);
    image->insert(image->end(), chunk, chunk + got);
    // A short read marks the end of the file. A file of exactly 8192 bytes takes two full reads
    // and a third that returns nothing.
    if (got < sizeof chunk) break;
    if (image->size() > kMaxFileBytes) {
      Complain(name, "too large");
      image->clear();
      break;
    }
  }
  gRegionResources.CloseFile();
  return true;
}

void NavAidDatabase::LoadVors() {
  std::vector<uint8_t> image;
  if (LoadFile(NavAidKind::Vor, &image)) ParseVors(image.data(), image.size());
}

// The ADF is re-tuned even when the file could not be loaded.
void NavAidDatabase::LoadNdbs() {
  std::vector<uint8_t> image;
  if (LoadFile(NavAidKind::Ndb, &image)) ParseNdbs(image.data(), image.size());
  gNavRadios.RetuneAdf();
}

void NavAidDatabase::LoadIls() {
  std::vector<uint8_t> image;
  if (LoadFile(NavAidKind::Ils, &image)) ParseIls(image.data(), image.size());
  gNavRadios.RetuneNav1AndNav2();
}

// A failed parse has already put the placeholder in, and doing it again changes nothing. The call
// here matters when the file cannot be opened.
void NavAidDatabase::LoadAirports() {
  std::vector<uint8_t> image;
  if (!LoadFile(NavAidKind::Airport, &image) || !ParseAirports(image.data(), image.size())) {
    UsePlaceholderAirport();
  }
}

void NavAidDatabase::LoadWaypoints() {
  std::vector<uint8_t> image;
  if (LoadFile(NavAidKind::Waypoint, &image)) ParseWaypoints(image.data(), image.size());
}

void NavAidDatabase::LoadAirways() {
  std::vector<uint8_t> image;
  if (LoadFile(NavAidKind::Airway, &image)) ParseAirways(image.data(), image.size());
}

// VORs are loaded before the ILS file because LoadIls ends by re-tuning NAV1 and NAV2, and
// LoadVors does no re-tuning of its own.
void NavAidDatabase::LoadAll() {
  LoadVors();
  LoadNdbs();
  LoadIls();
  LoadAirports();
  LoadWaypoints();
  LoadAirways();
  char line[160];
  std::snprintf(line, sizeof line,
                "Nav-aids: %d VORs, %d NDBs, %d ILS, %d airports, %d intersections, %d airways\n",
                GetVorCount(), GetNdbCount(), GetIlsCount(), GetAirportCount(), GetWaypointCount(),
                GetAirwayCount());
  plat::OutputDebugString(line);
}

bool NavAidDatabase::ParseVors(const uint8_t* data, size_t size) {
  const bool ok = ParsePlain(data, size, "VOR", &vors_);
  SortByKey(&vors_);
  return ok;
}

bool NavAidDatabase::ParseNdbs(const uint8_t* data, size_t size) {
  const bool ok = ParsePlain(data, size, "NDB", &ndbs_);
  SortByKey(&ndbs_);
  return ok;
}

bool NavAidDatabase::ParseIls(const uint8_t* data, size_t size) {
  const bool ok = ParsePlain(data, size, "ILS", &ils_);
  SortByKey(&ils_);
  return ok;
}

// Airport consumers always find at least one record.
void NavAidDatabase::UsePlaceholderAirport() {
  airports_.assign(1, AirportRecord{});
  // The four characters and their terminator fill the five-byte ident exactly. The other fields
  // stay zero.
  std::memcpy(airports_[0].ident, "D'OH", 5);
}

bool NavAidDatabase::ParseAirports(const uint8_t* data, size_t size) {
  // The chart and the route finder always have an airport to stand on: an empty list is as
  // good as a bad one.
  if (ParsePlain(data, size, "airport", &airports_) && GetAirportCount() > 0) return true;
  UsePlaceholderAirport();
  return false;
}

// Intersections have no key, so they stay in file order.
bool NavAidDatabase::ParseWaypoints(const uint8_t* data, size_t size) {
  return ParsePlain(data, size, "intersection", &waypoints_);
}

// The image holds the count, then all the headers, then all the points in the same order. Two
// airways of 3 and 2 points take 4 + 20 + 80 = 104 bytes. The old airways are freed first, so a
// failure leaves none.
bool NavAidDatabase::ParseAirways(const uint8_t* data, size_t size) {
  FreeAirways();
  if (!data || size < 4) {
    Complain("airway", "shorter than its count");
    return false;
  }
  const int32_t count = ReadInt32(data);
  if (count < 0 || count > kMaxNavAidRecords ||
      4 + static_cast<size_t>(count) * sizeof(AirwayFileHeader) > size) {
    Complain("airway", "airway count out of range");
    return false;
  }
  // Every header's point count is checked, and the points must fill the rest exactly,
  // before anything is kept.
  std::vector<AirwayFileHeader> headers(static_cast<size_t>(count));
  if (count) std::memcpy(headers.data(), data + 4, headers.size() * sizeof(AirwayFileHeader));
  size_t points = 0;
  for (const AirwayFileHeader& h : headers) {
    // A negative count would become a huge number in the cast to size_t below and spoil the sum.
    if (h.pointCount < 0) {
      Complain("airway", "negative point count");
      return false;
    }
    points += static_cast<size_t>(h.pointCount);
  }
  const size_t pointsAt = 4 + headers.size() * sizeof(AirwayFileHeader);
  if (pointsAt + points * sizeof(WaypointRecord) != size) {
    Complain("airway", "size does not match its point counts");
    return false;
  }
  // The points get their final size before any airway takes a pointer into them. Resizing this
  // vector later could move it and leave those pointers dangling.
  airwayPoints_.resize(points);
  if (points) std::memcpy(airwayPoints_.data(), data + pointsAt, points * sizeof(WaypointRecord));
  airways_.resize(headers.size());
  size_t next = 0;
  for (size_t i = 0; i < headers.size(); ++i) {
    airways_[i].designator = headers[i].designator;
    airways_[i].pointCount = headers[i].pointCount;
    // With 3 and 2 points, the first airway starts at index 0 and the second at 3.
    airways_[i].points = airwayPoints_.data() + next;
    next += static_cast<size_t>(headers[i].pointCount);
  }
  return true;
}

// Freeing empties the kind, count and all: nothing can index a released array.
void NavAidDatabase::FreeVors() { std::vector<VorRecord>().swap(vors_); }
// Swapping with an empty temporary gives the memory back, whereas clear() would keep the capacity.
void NavAidDatabase::FreeNdbs() { std::vector<NdbRecord>().swap(ndbs_); }
void NavAidDatabase::FreeIls() { std::vector<IlsRecord>().swap(ils_); }
void NavAidDatabase::FreeAirports() { std::vector<AirportRecord>().swap(airports_); }
void NavAidDatabase::FreeWaypoints() { std::vector<WaypointRecord>().swap(waypoints_); }
// The airways point into airwayPoints_, so the two are released together.
void NavAidDatabase::FreeAirways() {
  std::vector<AirwayRecord>().swap(airways_);
  std::vector<WaypointRecord>().swap(airwayPoints_);
}

// The placeholder airport goes as well, so the airport count is 0 afterwards.
void NavAidDatabase::FreeAll() {
  FreeVors();
  FreeNdbs();
  FreeIls();
  FreeAirports();
  FreeWaypoints();
  FreeAirways();
}

int16_t NavAidDatabase::FindVorByKey(int16_t count, int16_t key) const {
  return FindByKey(vors_, count, key);
}
int16_t NavAidDatabase::FindIlsByKey(int16_t count, int16_t key) const {
  return FindByKey(ils_, count, key);
}
int16_t NavAidDatabase::FindNdbByKey(int16_t count, int16_t key) const {
  return FindByKey(ndbs_, count, key);
}

namespace {

// VORs and NDBs are found and taken by their own position.
template <class Record>
int TuneAtStation(const std::vector<Record>& records, int16_t key, TunedStation* station) {
  return TuneNearest(
      records, key, station,
      [](const Record& r, int32_t* x, int32_t* z) {
        *x = r.x;
        *z = r.z;
      },
      [](const Record& r, TunedStation* s) {
        FillCommon(s, r.key, r.x, r.z, r.flags, r.elevation, r.ident, sizeof r.ident);
      });
}

}  // namespace

int NavAidDatabase::TuneVorInto(int16_t key, TunedStation* station) const {
  return TuneAtStation(vors_, key, station);
}

int NavAidDatabase::TuneNdbInto(int16_t key, TunedStation* station) const {
  return TuneAtStation(ndbs_, key, station);
}

// The distance is measured to the reference point, while x and z receive the localizer antenna, so
// the stored distance does not belong to the stored x and z.
int NavAidDatabase::TuneIlsInto(int16_t key, TunedStation* station) const {
  return TuneNearest(
      ils_, key, station,
      [](const IlsRecord& r, int32_t* x, int32_t* z) {
        *x = r.referenceX;
        *z = r.referenceZ;
      },
      [](const IlsRecord& r, TunedStation* s) {
        FillCommon(s, r.key, r.x, r.z, r.flags, r.elevation, r.ident, sizeof r.ident);
        s->referenceX = r.referenceX;
        s->referenceZ = r.referenceZ;
        s->localizerCourse = r.localizerCourse;
        s->glideslopeAngle = r.glideslopeAngle;
        std::memcpy(s->markers, r.markers, sizeof s->markers);
      });
}

namespace {
// The whole part counts from 100 MHz: 10 and 30 give 11030, the key of 110.30 MHz.
int16_t MhzKey(int whole, int fraction) {
  return static_cast<int16_t>((whole + 100) * 100 + fraction);
}
}  // namespace

// Without power it returns before the search, so the receiver's station keeps all its old values.
// Receiver 0 uses station 1, any other value station 2.
int NavAidDatabase::TuneVor(int whole, int fraction, int receiver) {
  if (!NavEnv().IsPowered()) return 0;
  return TuneVorInto(MhzKey(whole, fraction), &gNavRadios.GetStation(receiver == 0 ? 1 : 2));
}

int NavAidDatabase::TuneIls(int whole, int fraction, int receiver) {
  return TuneIlsInto(MhzKey(whole, fraction), &gNavRadios.GetStation(receiver == 0 ? 1 : 2));
}

// The whole part counts hundreds of kHz: 3 and 62 give the key 362.
int NavAidDatabase::TuneNdb(int whole, int fraction) {
  return TuneNdbInto(static_cast<int16_t>(whole * 100 + fraction), &gNavRadios.GetAdfStation());
}

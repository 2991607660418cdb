/*
 * Fills the shared gAtc state with an airport's elevation, frequencies and runways, picks the
 * runway to use, and lays out the traffic pattern around it. LoadAirport finds the airport in
 * gNavAidDatabase, reads its detail through a FacilityImage and lets ChooseRunway weigh wind,
 * length and ILS; ReadAirportFrequencies fills much the same fields from the selection in
 * gFacilityDirectory. The runway position, heading and length must be in gAtc, and
 * SetAircraftPerformance must have set the final length, before BuildPatternPoints fills the
 * target rows. The ceiling and the aircraft's start position are then worked out from those rows.
 */
#include "atc/AirportData.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "app/resources/ResourceSet.h"
#include "atc/AtcContext.h"
#include "atc/AtcController.h"
#include "atc/AtcState.h"
#include "navigation/FlightPlan.h"
#include "navigation/NavAidDatabase.h"
#include "platform/kernel/System.h"

namespace atc {

namespace {

constexpr const char* kCenterFrequency = "132.40";
// The facility file is small; anything past this is not one.
constexpr size_t kMaxImage = 64u << 20;

// Assembles a little-endian value byte by byte, so the pointer needs no alignment and the host's
// byte order does not matter.
uint32_t ReadU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// Corrects by a single turn, so the input must lie within one turn of the range. Exactly 360 stays
// 360, which the trigonometry treats the same as 0.
double Wrap360(double a) {
  if (a < 0) return a + 360.0;
  if (a > 360.0) return a - 360.0;
  return a;
}

// Text counts as a frequency only when it starts with '1', as VHF airband frequencies do; null,
// empty or other text becomes kNone.
void TakeFrequency(char (&field)[kFrequencyText], const char* text) {
  if (text && text[0] == '1') {
    CopyText(field, text);
  } else {
    CopyText(field, kNone);
  }
}

void TakeHeadFrequencies(const AirportDetailHead& head) {
  FacilityDirectory& d = gFacilityDirectory;
  // A zero field means the airport has no such service, so it is shown as kNone rather than
  // formatted. Text that comes back null or empty ends the same way.
  auto put = [&](char(&field)[kFrequencyText], uint16_t bcd) {
    const char* text = bcd ? d.FormatFrequency(bcd) : "";
    CopyText(field, text && text[0] ? text : kNone);
  };
  put(gAtc.atisFreq, head.atis);
  put(gAtc.clearFreq, head.second);
  put(gAtc.groundFreq, head.ground);
  put(gAtc.towerFreq, head.tower);
  put(gAtc.approachFreq, head.approach);
  put(gAtc.departFreq, head.departure);
}

bool SameIdent(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b)
    if (std::tolower(static_cast<unsigned char>(*a)) !=
        std::tolower(static_cast<unsigned char>(*b)))
      return false;
  // The loop stops at the end of the shorter string, so this is true only when both ended
  // together; "KSE" does not match "KSEA".
  return *a == *b;
}

// The index of the ident's airport record, or the count when none matches.
int FindAirport(const char* ident) {
  const AirportRecord* a = gNavAidDatabase.GetAirports();
  const int n = gNavAidDatabase.GetAirportCount();
  for (int i = 0; i < n; ++i) {
    // The record's ident is copied as five raw bytes that need not end in a zero, so the
    // terminator is added here.
    char own[6];
    std::memcpy(own, a[i].ident, 5);
    own[5] = 0;
    if (SameIdent(own, ident)) return i;
  }
  return n;
}

// Rejects the count that FindAirport returns for an unknown ident. Each call loads the facility
// file afresh and drops it on return, so callers get copies and hold nothing of the image.
bool ReadAirportOf(int index, AirportDetailHead* head, std::vector<RunwayRecord>* runways) {
  if (index < 0 || index >= gNavAidDatabase.GetAirportCount()) return false;
  FacilityImage image;
  if (!image.Load()) return false;
  return image.ReadAirport(gNavAidDatabase.GetAirports()[index].directoryOffset, head, runways);
}

int16_t IlsKeyOf(const RunwayRecord& r) {
  if (r.ilsIdent[0] != 'I' && r.ilsIdent[0] != 'i') return 0;
  char ident[6];
  std::memcpy(ident, r.ilsIdent, 5);
  ident[5] = 0;
  int16_t key = 1;
  const IlsRecord* ils = gNavAidDatabase.GetIls();
  for (int i = 0; i < gNavAidDatabase.GetIlsCount(); ++i) {
    char own[7];
    std::memcpy(own, ils[i].ident, 6);
    own[6] = 0;
    if (std::strcmp(own, ident) == 0) key = ils[i].key;
  }
  return key;
}

double RowX(int row) { return gAtc.targets[static_cast<size_t>(row)].x; }
double RowZ(int row) { return gAtc.targets[static_cast<size_t>(row)].z; }

void SetRow(int row, double x, double z) {
  gAtc.targets[static_cast<size_t>(row)].x = x;
  gAtc.targets[static_cast<size_t>(row)].z = z;
}

// Derives one row from another, so the row named by from must already hold its final position.
void OffsetRow(int row, int from, double heading, double distance) {
  double x, z;
  OffsetByHeading(RowX(from), RowZ(from), heading, distance, &x, &z);
  SetRow(row, x, z);
}

// Inverse of the conversion at the top of BuildPatternPoints: the world offset comes off before
// scaling, and the cast drops the fraction.
int32_t ToFlightModelX(double x) { return static_cast<int32_t>((x - kWorldOffsetX) * kGridUnit); }
int32_t ToFlightModelZ(double z) { return static_cast<int32_t>((z - kWorldOffsetZ) * kGridUnit); }

void PlaceAtRow(int row, int32_t altitude, uint16_t heading) {
  Context().PlaceAircraft(ToFlightModelX(RowX(row)), ToFlightModelZ(RowZ(row)), altitude, heading,
                          false);
}

}  // namespace

bool FacilityImage::Load() {
  bytes_.clear();
  ResourceSet& set = gRegionResources;
  if (!set.OpenFile(facility::kFileName)) {
    set.CloseFile();
    return false;
  }
  uint8_t chunk[65536];
  for (;;) {
    const u32 got = set.Read(chunk, 1, sizeof chunk);
    bytes_.insert(bytes_.end(), chunk, chunk + got);
    // A short read marks the end of the file. When the length is an exact multiple of the chunk
    // size, one more read returns 0 bytes, adds nothing and ends the loop.
    if (got < sizeof chunk || bytes_.size() > kMaxImage) break;
  }
  set.CloseFile();
  return !bytes_.empty();
}

bool FacilityImage::ReadAirport(uint32_t directoryOffset, AirportDetailHead* head,
                                std::vector<RunwayRecord>* runways) const {
  const size_t size = bytes_.size();
  if (size < facility::kDirectoryStart) return false;
  // The directory's end offset is stored in the file itself, so it is checked against the bytes
  // really loaded before any record is read up to it.
  const uint32_t end = ReadU32(bytes_.data() + facility::kEndOffsetAt);
  if (directoryOffset < facility::kDirectoryStart || directoryOffset >= end || end > size) {
    plat::DebugPrintf("ATC: airport record at %u lies outside the facility directory\n",
                      static_cast<unsigned>(directoryOffset));
    return false;
  }
  uint8_t kind = 0;
  uint32_t detail = 0;
  char name[100];
  if (!ReadDirectoryRecordAt(bytes_.data(), end, directoryOffset, &kind, &detail, name))
    return false;
  // Testing detail against size first keeps the unsigned subtraction from wrapping round to a huge
  // value.
  if (detail >= size || size - detail < sizeof(AirportDetailHead)) {
    plat::DebugPrintf("ATC: the detail of %s lies outside the facility file\n", name);
    return false;
  }
  std::memcpy(head, bytes_.data() + detail, sizeof *head);
  const size_t listed = head->runwayCount;
  // Counts the whole runway records that fit after the head. The listed count comes from the file
  // and must not exceed this, or the copy below would read past the image.
  const size_t room = (size - detail - sizeof *head) / sizeof(RunwayRecord);
  if (room < listed) {
    plat::DebugPrintf("ATC: the runways of %s run past the facility file\n", name);
    return false;
  }
  // Keeps no more runways than gAtc.runways has entries. The head still carries the listed count,
  // so callers must take the number of runways from the vector's size.
  const size_t kept = std::min<size_t>(listed, kRunwayEntries);
  runways->resize(kept);
  if (kept)
    std::memcpy(runways->data(), bytes_.data() + detail + sizeof *head,
                kept * sizeof(RunwayRecord));
  return true;
}

// The low six bits hold the number and the top two the side: 0x49 gives "9L", 0x9B gives "27R".
// Both side bits together mean C, so that case is tested before the single bits. The buffer must
// hold at least 5 characters.
void FormatRunwayNumber(uint8_t id, char* out) {
  const char side = (id & 0xC0) == 0xC0 ? 'C' : (id & 0x40) ? 'L' : (id & 0x80) ? 'R' : 0;
  if (side) {
    std::snprintf(out, 5, "%d%c", id & 0x3F, side);
  } else {
    std::snprintf(out, 5, "%d", id & 0x3F);
  }
}

// Returns the index of the usable runway closest to the wind, or -1 when no runway has a length.
// It rewrites the usable flags in gAtc.runways as it goes. An excluded index outside the list
// rules nothing out.
int ChooseRunway(int16_t count, int16_t forArrival, int16_t excluded) {
  AtcContext& c = Context();
  const int type = c.GetAircraftType();
  const int n = std::clamp<int>(count, 0, kRunwayEntries);
  auto& list = gAtc.runways;
  // Aircraft types 3 and 4 need a runway longer than 4950. For the others the limit is 0, which
  // still leaves out entries with no length.
  const int minimum = (type == 3 || type == 4) ? 4950 : 0;
  for (int i = 0; i < n; ++i)
    if (list[static_cast<size_t>(i)].length > minimum) list[static_cast<size_t>(i)].usable = 1;
  if (IsPlanActive() && gFlightPlan.IsIfr() && forArrival == 1)
    for (int i = 0; i < n; ++i)
      if (list[static_cast<size_t>(i)].ils == 0) list[static_cast<size_t>(i)].usable = 0;
  if (excluded >= 0 && excluded < n) list[static_cast<size_t>(excluded)].usable = 0;
  uint16_t wind;
  if (IsPlanActive()) {
    // The wind at the field picks its runway: the destination's for an arrival.
    PlanEnviron& e = gFlightPlan.GetEnviron();
    const PlanWeather& w = forArrival == 1 ? e.destination : e.departure;
    wind = static_cast<uint16_t>(w.wind[0][2]);
  } else {
    // Angles here are 16-bit with 65536 to the full turn, about 182 to the degree, so a wind from
    // 90 degrees becomes 16380. Sums may wrap past 65535 and still name the right direction.
    wind = static_cast<uint16_t>(c.GetWeather().windDirection * 182);
  }
  wind = static_cast<uint16_t>(wind + c.GetMagneticVariation());
  int best = -1;
  uint32_t bestOff = 65535;
  for (int i = 0; i < n; ++i) {
    const RunwayEntry& r = list[static_cast<size_t>(i)];
    if (!r.usable) continue;
    // Smallest angle between wind and runway, across north too. Wind 65000 and heading 1000 differ
    // by 64000, which folds to 1536, the same as with the two swapped. The result is at most
    // 32768, so the first usable runway beats the starting bestOff, and on a tie the earlier one
    // stays.
    uint32_t d = static_cast<uint16_t>(wind - r.heading);
    if (d > 32767) d = 65536 - d;
    if (d < bestOff) {
      best = i;
      bestOff = d;
    }
  }
  if (best >= 0) return best;
  // With nothing usable, the longest runway is taken whatever its flag says, so the result may be
  // one ruled out above for its length, its missing ILS or by the caller.
  int longest = -1;
  for (int i = 0; i < n; ++i) {
    const RunwayEntry& r = list[static_cast<size_t>(i)];
    if (r.length != 0 && (longest < 0 || r.length > list[static_cast<size_t>(longest)].length))
      longest = i;
  }
  return longest;
}

void OffsetByHeading(double x, double z, double headingDeg, double distance, double* outX,
                     double* outZ) {
  // Turns a compass heading, clockwise from north, into an angle counterclockwise from the x axis.
  // Heading 0 gives 450, then 90, and moves along +z; heading 90 gives 360 and moves along +x.
  double a = 360.0 - headingDeg + 90.0;
  if (a > 360.0) a -= 360.0;
  const double r = a / 180.0 * 3.14159265359;
  *outX = std::trunc(x + std::cos(r) * distance);
  *outZ = std::trunc(z + std::sin(r) * distance);
}

// Returns true only once a runway is settled. A failure to read the record changes just
// airportIndex, but when no runway can be used the elevation, frequencies and runway list have
// already been replaced.
bool LoadAirport(int forArrival, const char* ident) {
  AtcGlobals& g = gAtc;
  const int index = FindAirport(ident ? ident : "");
  g.airportIndex = index;
  AirportDetailHead head{};
  std::vector<RunwayRecord> records;
  if (!ReadAirportOf(index, &head, &records)) {
    plat::DebugPrintf("ATC: airport %s cannot be read\n", ident ? ident : "");
    return false;
  }
  if (head.runwayCount > kRunwayEntries)
    plat::DebugPrintf("ATC: airport %s lists %d runways; the first %d are kept\n", ident,
                      head.runwayCount, kRunwayEntries);
  g.elev = head.elevation;
  TakeHeadFrequencies(head);
  const int count = static_cast<int>(records.size());
  for (int i = 0; i < count; ++i) {
    RunwayEntry& e = g.runways[static_cast<size_t>(i)];
    // Cleared because ChooseRunway raises the flag on runways that are long enough but does not
    // lower it on short ones.
    e.usable = 0;
    e.heading = records[static_cast<size_t>(i)].heading;
    e.length = records[static_cast<size_t>(i)].length;
    e.ils = IlsKeyOf(records[static_cast<size_t>(i)]);
  }
  g.numOfRwys = count;
  // A runway picked through SelectRunway stays as it is; otherwise one is chosen here. The range
  // check below covers both a pick that this airport lacks and the -1 of a failed choice.
  if (!g.pickedRwy) g.selRwy = ChooseRunway(static_cast<int16_t>(count), forArrival, 30);
  if (g.selRwy < 0 || g.selRwy >= count) {
    plat::DebugPrintf("ATC: airport %s has no runway to use\n", ident);
    return false;
  }
  const RunwayRecord& r = records[static_cast<size_t>(g.selRwy)];
  g.xRwy = r.x;
  g.zRwy = r.z;
  g.headRwy = r.heading;
  g.lenRwy = r.length;
  FormatRunwayNumber(r.id, g.toRwy);
  CopyText(g.lndRwy, g.toRwy);
  return true;
}

// Replaces only the frequencies, using the airport at a flight plan node; runway, elevation and
// airportIndex stay as they were. If the node or its record cannot be used, the old frequencies
// remain.
void ReadAirportRecordAt(int node) {
  if (!IsPlanActive() || node < 0 || node >= gFlightPlan.GetNodeCount()) return;
  AirportDetailHead head{};
  std::vector<RunwayRecord> records;
  if (ReadAirportOf(FindAirport(gFlightPlan.GetNode(node).ident), &head, &records))
    TakeHeadFrequencies(head);
}

// Writes the name of a runway at the airport LoadAirport last looked up. The buffer needs at least
// 5 characters and is left as an empty string when there is no active plan, no such runway or no
// readable record.
void ReadAirportRecord(int runway, char* out) {
  out[0] = 0;
  if (!IsPlanActive() || gAtc.airportIndex >= gNavAidDatabase.GetAirportCount()) return;
  AirportDetailHead head{};
  std::vector<RunwayRecord> records;
  if (!ReadAirportOf(gAtc.airportIndex, &head, &records)) return;
  if (runway < 0 || runway >= static_cast<int>(records.size())) return;
  FormatRunwayNumber(records[static_cast<size_t>(runway)].id, out);
}

void ReadAirportFrequencies() {
  FacilityDirectory& d = gFacilityDirectory;
  gAtc.xRwy = d.GetSelectedX();
  gAtc.zRwy = d.GetSelectedZ();
  gAtc.headRwy = d.GetSelectedHeading();
  gAtc.lenRwy = d.GetSelectedLength();
  gAtc.elev = d.GetElevation();
  FormatRunwayNumber(d.GetSelectedRunwayId(), gAtc.toRwy);
  CopyText(gAtc.lndRwy, gAtc.toRwy);
  TakeFrequency(gAtc.atisFreq, d.GetAtisFrequencyText());
  TakeFrequency(gAtc.groundFreq, d.GetGroundFrequencyText());
  TakeFrequency(gAtc.towerFreq, d.GetTowerFrequencyText());
  TakeFrequency(gAtc.departFreq, d.GetDepartureFrequencyText());
  TakeFrequency(gAtc.approachFreq, d.GetApproachFrequencyText());
  CopyText(gAtc.centerFreq, kCenterFrequency);
  // No clearance frequency is taken from the directory here, so one already set is kept and only
  // an empty field is filled.
  if (!gAtc.clearFreq[0]) CopyText(gAtc.clearFreq, kNone);
}

void SetAircraftPerformance() {
  struct Rates {
    int16_t climb, descent;
  };
  static const Rates kRates[6] = {{600, 500},   {1000, 900},  {1000, 900},
                                  {2000, 1200}, {2000, 1200}, {600, 500}};
  int type = Context().GetAircraftType();
  // An unknown type falls back to the first row, which keeps the table index in range.
  if (type < 0 || type > 5) type = 0;
  gAtc.finalLen = 20480;
  gAtcPilot.spROC = kRates[type].climb;
  gAtcPilot.spROD = kRates[type].descent;
}

// Each row is offset from an earlier one, so the order of the calls matters. Row 0 is the runway
// position, row 10 the far end, and rows 4 to 9 trace the circuit on the side chosen by lHand.
void BuildPatternPoints() {
  AtcGlobals& g = gAtc;
  const double rx = g.xRwy / kGridUnit + kWorldOffsetX;
  const double rz = g.zRwy / kGridUnit + kWorldOffsetZ;
  const double h = g.headRwy / 182.04444;
  g.rwyAngle = h;
  const double length = g.lenRwy / 1.2890625;
  g.RwyLen = length;
  const double side = Wrap360(g.lHand ? h - 90.0 : h + 90.0);
  const double other = Wrap360(g.lHand ? h + 90.0 : h - 90.0);
  const double back = Wrap360(h - 180.0);
  const double down = Wrap360(h + 180.0);
  for (int row = 0; row <= 3; ++row) SetRow(row, rx, rz);
  OffsetRow(10, 0, h, length);
  OffsetRow(4, 10, h, 2050);
  OffsetRow(5, 4, h, 4100);
  OffsetRow(6, 5, side, 8200);
  // Row 5 lies length + 6150 beyond row 0, so coming back by length / 2 + 6150 puts row 7 level
  // with the middle of the runway, 8200 out to the side.
  OffsetRow(7, 6, down, length / 2 + 6150);
  OffsetRow(9, 0, back, g.finalLen);
  OffsetRow(8, 9, side, 8200);
  // Rows 12 to 19 form a square ring around the runway position, 24600 between neighbours. Rows 14
  // and 18 lie on the extended centre line, 15 to 17 on the side away from the circuit, and 12, 13
  // and 19 on the circuit side.
  OffsetRow(14, 0, back, 24600);
  OffsetRow(15, 14, other, 24600);
  OffsetRow(16, 15, h, 24600);
  OffsetRow(17, 16, h, 24600);
  OffsetRow(18, 17, side, 24600);
  OffsetRow(19, 18, side, 24600);
  OffsetRow(13, 14, side, 24600);
  OffsetRow(12, 13, h, 24600);
}

// Rounds the elevation down to whole hundreds before adding 1100: 1268 gives 1200, then 2300.
void SetPatternAltitude() { gAtc.patAlt = gAtc.elev / 100 * 100 + 1100; }

// Needs the pattern altitude and rows 12 to 19 in place. The ceiling starts 1000 above the pattern
// and rises to clear the highest terrain under the ring by 2000: a pattern at 2300 gives 3300, and
// ground at 1900 lifts it to 3900. Points with no terrain height are passed over.
void SetCeilingAltitude() {
  AtcGlobals& g = gAtc;
  g.ceilAlt = g.patAlt + 1000;
  for (int row = 12; row <= 19; ++row) {
    int32_t feet = 0;
    if (Context().TerrainHeightFeet(std::trunc(RowX(row)), std::trunc(RowZ(row)), &feet))
      g.ceilAlt = std::max(g.ceilAlt, feet + 2000);
  }
}

void PlaceBesideRunway() {
  const AtcGlobals& g = gAtc;
  double x, z;
  // The spot is 200 to the left of the runway position, and adding 16384, a quarter turn, points
  // the aircraft right, towards the runway.
  OffsetByHeading(RowX(0), RowZ(0), Wrap360(g.rwyAngle - 90.0), 200, &x, &z);
  Context().PlaceAircraft(ToFlightModelX(x), ToFlightModelZ(z), 0,
                          static_cast<uint16_t>(g.headRwy + 16384), true);
}

void PositionAircraft() {
  AtcGlobals& g = gAtc;
  // The cast to 16 bits wraps the sum, so adding 32768 reverses the heading and -16384 turns it a
  // quarter left.
  const auto heading = [&](int add) { return static_cast<uint16_t>(g.headRwy + add); };
  switch (g.startPos) {
    case 3:
      if (!IsPlanActive() || g.nonTwrdDept) {
        Context().PlaceAircraft(g.xRwy, g.zRwy, 0, heading(0), false);
      } else {
        PlaceBesideRunway();
        // A planned departure that is not flagged nonTwrdDept starts at parking, and startPos is
        // changed to match so that later readers see where the aircraft really is.
        g.startPos = 0;
      }
      break;
    case 0:
      // At parking: on the ground beside the runway, not above it.
      PlaceBesideRunway();
      break;
    case 6:
      PlaceAtRow(6, 80000, heading(32768));
      break;
    case 8:
      // Row 8 is on the circuit side, so the aircraft must turn in towards the centre line: right
      // of the runway heading for a left-hand circuit, left of it otherwise.
      PlaceAtRow(8, 80000, heading(g.lHand ? 16384 : -16384));
      break;
    case 9:
      PlaceAtRow(9, 46829, heading(0));
      break;
    case 25: {
      double x, z;
      // Starts 82000 out along the runway heading and faces back towards the runway.
      OffsetByHeading(RowX(0), RowZ(0), g.rwyAngle, 82000, &x, &z);
      Context().PlaceAircraft(ToFlightModelX(x), ToFlightModelZ(z), 320000, heading(32768), false);
      break;
    }
    default:
      Context().PlaceAircraft(g.xRwy, g.zRwy, 80000, heading(0), false);
      break;
  }
}

// A change is allowed on departure only before step 4 and on the ground, and on arrival only at
// steps 12 to 19 or 25. Without an active plan it is refused.
int CanSelectRunway() {
  if (!IsPlanActive()) return 0;
  const int step = gAtcPilot.spPos;
  if (gAtcPilot.spSeq == kDeparture) return step < 4 && Context().GetAircraft().onGround;
  if (gAtcPilot.spSeq == kArrival) return step == 25 || (step >= 12 && step <= 19);
  return 0;
}

void SelectRunway(int runway) {
  if (!IsPlanActive()) return;
  AtcGlobals& g = gAtc;
  if (gAtcPilot.spSeq == kDeparture) {
    Reset();
    // The pick is stored after Reset and before the restart, so the restart finds it in place;
    // while pickedRwy is set, LoadAirport does not choose for itself. The flag is dropped at the
    // end so that later loads choose freely again.
    g.pickedRwy = 1;
    g.selRwy = runway;
    StartDeparture();
  } else if (gAtcPilot.spSeq == kArrival) {
    Reset();
    g.pickedRwy = 1;
    g.selRwy = runway;
    StartArrival();
  }
  g.pickedRwy = 0;
}

void NewRunway() {
  if (!CanSelectRunway()) return;
  const int16_t forArrival = gAtcPilot.spSeq == kDeparture ? 0 : 1;
  // The current runway is passed as the excluded one so that another is preferred, with the count
  // and selection left by the last load.
  const int runway = ChooseRunway(static_cast<int16_t>(gAtc.numOfRwys), forArrival,
                                  static_cast<int16_t>(gAtc.selRwy));
  if (runway >= 0) SelectRunway(runway);
}

}  // namespace atc

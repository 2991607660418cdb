// The six nav-aid files and the facility directory of each region, written from the world
// description into the region's resource set and read back through the program's own
// loaders before they count.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "navigation/FacilityDirectory.h"
#include "tools/datagen/DataGen.h"
#include "tools/datagen/GfxFiles.h"
#include "tools/navdata/NavAidImages.h"

namespace datagen {

namespace {

// Puts the number together from its lowest byte up, so neither the host's byte order nor the
// alignment of p matters; four bytes must be readable. The casts come before the shifts because a
// high byte shifted as an int could run into the sign bit.
uint32_t ReadU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// "01R" and "1R" name the same end.
std::string Designator(const char* ident) {
  while (ident[0] == '0' && ident[1]) ++ident;
  // The last character is never dropped, so "00" becomes "0". The std::string result lets the
  // caller compare text, not pointers.
  return ident;
}

// Every airport of the description as ATC, the ATIS and the radios meet it: its record in
// na.apt, its head and runway ends in flp.sms at that record's offset, the ILS of each end
// in na.ils, and an ATIS at every towered field. A mismatch names the airport and fails.
bool CheckAirportsAgree(worlddesc::Region region, const std::vector<uint8_t>& file,
                        const NavAidDatabase& database) {
  using namespace worlddesc;
  const RegionData& data = GetRegion(region);
  // Has to come before the ProjectPoint calls below, so that thresholds are projected for this
  // region.
  navdata::UseRegionProjection(region);
  bool ok = true;
  // Notes the mismatch and carries on, so one run reports as many as it can; the checks that later
  // reads depend on skip to the next airport or runway end.
  auto fail = [&](const Airport& a, const char* what) {
    std::fprintf(stderr, "nav-aids: %s: %s\n", a.ident, what);
    ok = false;
  };
  if (file.size() < facility::kDirectoryStart) return false;
  const uint32_t end = ReadU32(file.data() + facility::kEndOffsetAt);
  for (const Airport& a : data.airports) {
    const AirportRecord* record = nullptr;
    // At most five characters are compared, and the search runs on after a match, so the last of
    // several equal idents is the one used.
    for (int i = 0; i < database.GetAirportCount(); ++i)
      if (std::strncmp(database.GetAirports()[i].ident, a.ident, 5) == 0)
        record = &database.GetAirports()[i];
    if (!record) {
      fail(a, "not in na.apt");
      continue;
    }
    uint8_t kind = 0;
    uint32_t detail = 0;
    char name[100];
    // The order protects each read: the offset is checked before the record is read, and detail is
    // known only after that. It must be below the file size before the subtraction, which is
    // unsigned and would wrap to a huge number.
    if (record->directoryOffset < facility::kDirectoryStart || record->directoryOffset >= end ||
        !ReadDirectoryRecordAt(file.data(), end, record->directoryOffset, &kind, &detail, name) ||
        kind != facility::kAirport || detail >= file.size() ||
        file.size() - detail < sizeof(AirportDetailHead)) {
      fail(a, "na.apt points at no airport of flp.sms");
      continue;
    }
    AirportDetailHead head;
    std::memcpy(&head, file.data() + detail, sizeof head);
    // The airport file's field is compared as 16 unsigned bits, so an elevation of -10 feet is
    // expected there as 65526.
    if (head.elevation != a.elevationFt ||
        record->elevation != static_cast<uint16_t>(a.elevationFt))
      fail(a, "elevations differ");
    const struct {
      uint16_t bcd;
      FrequencyKind kind;
      const char* what;
    } frequencies[] = {{head.atis, FrequencyKind::Atis, "ATIS"},
                       {head.ground, FrequencyKind::Ground, "ground"},
                       {head.tower, FrequencyKind::Tower, "tower"}};
    for (const auto& f : frequencies)
      if (f.bcd != navdata::BcdOfKilohertz(FindFrequency(a, f.kind)))
        fail(a, (std::string(f.what) + " frequency differs").c_str());
    if (head.tower && !head.atis) fail(a, "a towered field without ATIS");
    // Each runway has two records, one for each end: two runways need a count of 4. The second
    // test makes sure that the records lie inside the file before they are copied.
    if (head.runwayCount != a.runways.size() * 2 ||
        file.size() - detail - sizeof head < head.runwayCount * sizeof(RunwayRecord)) {
      fail(a, "runway count differs");
      continue;
    }
    const auto* runways = file.data() + detail + sizeof head;
    for (size_t i = 0; i < a.runways.size(); ++i) {
      RunwayRecord ends[2];
      // Copied out because the offset need not be aligned. The pair must be stored in the
      // description's order, the runway's own ident first and the opposite one second.
      std::memcpy(ends, runways + 2 * i * sizeof(RunwayRecord), sizeof ends);
      const char* idents[2] = {a.runways[i].ident, a.runways[i].oppositeIdent};
      // Headings divide the circle into 65536, so opposite ends differ by 32768. The cast takes
      // the difference round the circle: 27232 - 60000 = -32768 becomes 32768. The 200 allowed is
      // about 1.1 degrees.
      const int turn = static_cast<uint16_t>(ends[1].heading - ends[0].heading);
      if (std::abs(turn - 32768) > 200) fail(a, "the ends of a runway do not face each other");
      for (int e = 0; e < 2; ++e) {
        RunwayEnd want;
        char got[8];
        FormatRunwayId(ends[e].id, got, sizeof got);
        // On failure the threshold and ILS checks for this end are skipped, as want may not be
        // filled.
        if (!FindRunwayEnd(a, idents[e], &want) || Designator(idents[e]) != got) {
          fail(a, "a runway designator differs");
          continue;
        }
        int32_t x = 0, z = 0;
        navdata::ProjectPoint(want.threshold, &x, &z);
        if (std::abs(x - ends[e].x) > 256 || std::abs(z - ends[e].z) > 256)
          fail(a, "a threshold lies elsewhere");
        // Six zeroed bytes with five copied in, so the text is terminated even when the record
        // uses all five.
        char ilsIdent[6] = {};
        std::memcpy(ilsIdent, ends[e].ilsIdent, 5);
        const Ils* ils = FindIls(data, a.ident, idents[e]);
        if (!ils) {
          if (ilsIdent[0]) fail(a, "an ILS on a runway end without one");
          continue;
        }
        bool found = false;
        for (int k = 0; k < database.GetIlsCount(); ++k) {
          const IlsRecord& r = database.GetIls()[k];
          // One record must carry both the ident and the frequency key, and the ident of flp.sms
          // must equal the description's; a wrong ident there ends in the same message.
          if (std::strncmp(r.ident, ilsIdent, 6) == 0 && std::strcmp(ilsIdent, ils->ident) == 0 &&
              r.key == ils->frequencyKey)
            found = true;
        }
        if (!found) fail(a, "an ILS of flp.sms is not in na.ils");
      }
    }
  }
  return ok;
}

// Builds everything in memory, loads it and checks the airports before the first write, so a
// region that fails those steps leaves its files untouched.
bool EmitRegion(Context& context, worlddesc::Region region) {
  navdata::NavAidImages images;
  if (!navdata::BuildNavAidImages(region, &images)) return false;
  NavAidDatabase database;
  database.SetRegion(static_cast<int>(region));
  if (!navdata::ParseNavAidImages(images, &database)) {
    std::fprintf(stderr, "nav-aids: %s files do not load\n", navdata::RegionSetName(region));
    return false;
  }
  if (!CheckAirportsAgree(region, images.facilityDirectory, database)) return false;
  // The directory goes first: the airport file carries offsets into it.
  if (navdata::SerialiseFacilityDirectory(images.facilityDirectory) != images.facilityDirectory) {
    std::fprintf(stderr, "nav-aids: %s flp.sms does not read back as written\n",
                 navdata::RegionSetName(region));
    return false;
  }
  if (!WriteHostFile(context.SetPath(navdata::RegionSetName(region), "flp.sms"),
                     images.facilityDirectory)) {
    std::fprintf(stderr, "nav-aids: cannot write flp.sms\n");
    return false;
  }
  // Written back from the loaded database, so a field that the loader dropped or changed shows up
  // as a byte difference.
  const navdata::NavAidImages again = navdata::SerialiseNavAids(database);
  // The number is both the index into the files and the NavAidKind, so the two orders must agree.
  // Each file is compared and then written in turn: a failure at kind 3 leaves flp.sms and the
  // first three files in place.
  for (int kind = 0; kind < 6; ++kind) {
    const char* name = database.GetFileName(static_cast<NavAidKind>(kind));
    if (again.files[kind] != images.files[kind]) {
      std::fprintf(stderr, "nav-aids: %s does not read back as written\n", name);
      return false;
    }
    if (!WriteHostFile(context.SetPath(navdata::RegionSetName(region), name), images.files[kind])) {
      std::fprintf(stderr, "nav-aids: cannot write %s\n", name);
      return false;
    }
  }
  return true;
}

// Europe is not tried when North America fails.
bool EmitNavAids(Context& context) {
  return EmitRegion(context, worlddesc::Region::NorthAmerica) &&
         EmitRegion(context, worlddesc::Region::Europe);
}

}  // namespace

}  // namespace datagen

KESTRO_DATAGEN_EMITTER("nav-aids", 20, datagen::EmitNavAids);

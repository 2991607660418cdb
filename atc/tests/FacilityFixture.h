// A facility file made in the test: airport heads and runway records behind a directory,
// and the nav-aid database's airport and ILS records that point into it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/resources/ResourceSet.h"
#include "navigation/NavAidDatabase.h"

#include "navigation/FacilityDirectory.h"
#include "navigation/NavAidRecords.h"

namespace atctest {

struct AirportEntry {
  const char* ident;
  AirportDetailHead head;
  std::vector<RunwayRecord> runways;
};

inline uint16_t Bcd(int hundredths) {  // 118.30 as 11830 gives 0x1830
  const int v = hundredths % 10000;
  return static_cast<uint16_t>((v / 1000) << 12 | (v / 100 % 10) << 8 | (v / 10 % 10) << 4 |
                               (v % 10));
}

inline RunwayRecord Runway(uint8_t id, int32_t x, int32_t z, int heading, int length,
                           const char* ils) {
  RunwayRecord r{};
  r.id = id;
  r.x = x;
  r.z = z;
  r.heading = static_cast<uint16_t>(heading * 182);
  r.length = static_cast<uint16_t>(length);
  std::memcpy(r.ilsIdent, ils, std::min<size_t>(5, std::strlen(ils)));
  return r;
}

inline void PutU32(std::vector<uint8_t>& bytes, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i)
    bytes[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

// A facility file of the given airports; offsets gets the offset of each directory record.
inline std::vector<uint8_t> FacilityFile(const std::vector<AirportEntry>& airports,
                                         std::vector<uint32_t>* offsets) {
  std::vector<uint8_t> bytes(facility::kDirectoryStart, 0);
  for (const AirportEntry& a : airports) {
    offsets->push_back(static_cast<uint32_t>(bytes.size()));
    bytes.push_back(facility::kAirport);
    bytes.insert(bytes.end(), 4, 0);
    bytes.insert(bytes.end(), a.ident, a.ident + std::strlen(a.ident) + 1);
  }
  const uint32_t end = static_cast<uint32_t>(bytes.size());
  bytes.push_back(0);
  PutU32(bytes, facility::kEndOffsetAt, end);
  for (size_t i = 0; i < airports.size(); ++i) {
    PutU32(bytes, (*offsets)[i] + 1, static_cast<uint32_t>(bytes.size()));
    const auto* head = reinterpret_cast<const uint8_t*>(&airports[i].head);
    bytes.insert(bytes.end(), head, head + sizeof(AirportDetailHead));
    const auto* runways = reinterpret_cast<const uint8_t*>(airports[i].runways.data());
    bytes.insert(bytes.end(), runways, runways + airports[i].runways.size() * sizeof(RunwayRecord));
  }
  return bytes;
}

template <class Record>
std::vector<uint8_t> NavFile(const std::vector<Record>& records) {
  std::vector<uint8_t> bytes(4 + records.size() * sizeof(Record));
  PutU32(bytes, 0, static_cast<uint32_t>(records.size()));
  if (!records.empty())
    std::memcpy(bytes.data() + 4, records.data(), records.size() * sizeof(Record));
  return bytes;
}

// The generated region set with the facility file as a loose file beside it, and the
// airports (at their own directory records, or at the given offsets) and ILS records in
// the database. False when the set does not mount.
inline bool InstallAirports(const std::string& program, const std::vector<AirportEntry>& airports,
                            const std::vector<IlsRecord>& ils = {},
                            std::vector<uint32_t> offsets = {},
                            const std::vector<std::pair<int32_t, int32_t>>& positions = {}) {
  if (!std::filesystem::exists(program + "/USA.vol"))
    std::filesystem::copy_file(std::string(KESTRO_BINARY_DIR) + "/data/USA.vol",
                               program + "/USA.vol");
  std::filesystem::create_directories(program + "/USA");
  std::vector<uint32_t> own;
  const std::vector<uint8_t> file = FacilityFile(airports, &own);
  if (offsets.empty()) offsets = own;
  std::ofstream(program + "/USA/flp.sms", std::ios::binary)
      .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  gRegionResources.Unmount();
  if (!gRegionResources.Mount("USA.vol", "USA")) return false;
  std::vector<AirportRecord> records;
  for (size_t i = 0; i < airports.size(); ++i) {
    AirportRecord r{};
    std::memcpy(r.ident, airports[i].ident, std::min<size_t>(5, std::strlen(airports[i].ident)));
    r.directoryOffset = offsets[i];
    if (i < positions.size()) {
      r.x = positions[i].first;
      r.z = positions[i].second;
    }
    records.push_back(r);
  }
  const auto apt = NavFile(records);
  gNavAidDatabase.ParseAirports(apt.data(), apt.size());
  const auto ilsFile = NavFile(ils);
  gNavAidDatabase.ParseIls(ilsFile.data(), ilsFile.size());
  return true;
}

}  // namespace atctest

// The radio aids, airports, intersections and airways of the scenery region, one array per
// nav-aid file, loaded once at start-up and freed when the main window closes. Everything
// that needs a station reads these arrays: the receivers tune through the searches here,
// the route finder, the plan, the GPS, the chart and ATC index them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "navigation/NavAidRecords.h"

enum class NavAidKind { Vor, Ndb, Ils, Airport, Waypoint, Airway };

// A kind holds at most this many records: the searches take 16-bit counts.
constexpr int32_t kMaxNavAidRecords = 32767;

// Copies a fixed-size ident that may fill its field without a terminator.
void CopyIdent(char* out, size_t outSize, const char* field, size_t fieldSize);

class NavAidDatabase {
 public:
  // Fills the six file names for region 0 ("na.*") or 1 ("eu.*").
  void SetRegion(int region);
  // The region last set, 0 when none was.
  int GetRegion() const { return region_; }
  const char* GetFileName(NavAidKind kind) const;

  // Each reads its file from the region's resource set. LoadNdbs ends by re-tuning the ADF
  // and LoadIls by re-tuning NAV1 and NAV2, so that the frequencies of the start-up flight
  // find their stations.
  void LoadVors();
  void LoadNdbs();
  void LoadIls();
  void LoadAirports();
  void LoadWaypoints();
  void LoadAirways();
  void LoadAll();

  // The same from a file image; false, with the kind left empty (airports: the one
  // placeholder), when the image is damaged: a count outside 0 to 32767, or a size that is
  // not what the count says.
  bool ParseVors(const uint8_t* data, size_t size);
  bool ParseNdbs(const uint8_t* data, size_t size);
  bool ParseIls(const uint8_t* data, size_t size);
  bool ParseAirports(const uint8_t* data, size_t size);
  bool ParseWaypoints(const uint8_t* data, size_t size);
  bool ParseAirways(const uint8_t* data, size_t size);

  void FreeVors();
  void FreeNdbs();
  void FreeIls();
  void FreeAirports();
  void FreeWaypoints();
  void FreeAirways();
  void FreeAll();

  int32_t GetVorCount() const { return static_cast<int32_t>(vors_.size()); }
  int32_t GetNdbCount() const { return static_cast<int32_t>(ndbs_.size()); }
  int32_t GetIlsCount() const { return static_cast<int32_t>(ils_.size()); }
  int32_t GetAirportCount() const { return static_cast<int32_t>(airports_.size()); }
  int32_t GetWaypointCount() const { return static_cast<int32_t>(waypoints_.size()); }
  int32_t GetAirwayCount() const { return static_cast<int32_t>(airways_.size()); }
  const VorRecord* GetVors() const { return vors_.data(); }
  const NdbRecord* GetNdbs() const { return ndbs_.data(); }
  const IlsRecord* GetIls() const { return ils_.data(); }
  const AirportRecord* GetAirports() const { return airports_.data(); }
  const WaypointRecord* GetWaypoints() const { return waypoints_.data(); }
  const AirwayRecord* GetAirways() const { return airways_.data(); }

  // Index of the first record with the key, scanning 0 to count - 1; -1 when none.
  int16_t FindVorByKey(int16_t count, int16_t key) const;
  int16_t FindIlsByKey(int16_t count, int16_t key) const;
  int16_t FindNdbByKey(int16_t count, int16_t key) const;

  // The nearest station on the frequency into the receiver's station (0 NAV1, else NAV2;
  // the ADF for NDBs); 1 when the frequency has a station. VORs need the master and
  // avionics switches on.
  int TuneVor(int whole, int fraction, int receiver);
  int TuneIls(int whole, int fraction, int receiver);
  int TuneNdb(int whole, int fraction);

  // The nearest-station search alone, into any station record.
  int TuneVorInto(int16_t key, TunedStation* station) const;
  int TuneIlsInto(int16_t key, TunedStation* station) const;
  int TuneNdbInto(int16_t key, TunedStation* station) const;

 private:
  bool LoadFile(NavAidKind kind, std::vector<uint8_t>* image) const;
  void UsePlaceholderAirport();

  const char* names_[6] = {"", "", "", "", "", ""};
  int region_ = 0;
  std::vector<VorRecord> vors_;
  std::vector<NdbRecord> ndbs_;
  std::vector<IlsRecord> ils_;
  std::vector<AirportRecord> airports_;
  std::vector<WaypointRecord> waypoints_;
  std::vector<AirwayRecord> airways_;
  std::vector<WaypointRecord> airwayPoints_;  // every airway's points, one after another
};

extern NavAidDatabase gNavAidDatabase;

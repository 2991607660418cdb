// What the controller knows of its airport: the six frequencies, the elevation, the runway
// list and the runway in use, read from the facility records of "flp.sms" or taken from the
// facility directory's selection; the traffic pattern built around the chosen runway, the
// pattern and ceiling altitudes, and the aircraft placed for a start position.
#pragma once

#include <cstdint>
#include <vector>

#include "navigation/FacilityDirectory.h"

namespace atc {

// "flp.sms" held whole while a reader walks airports by their directory offsets. Offsets
// outside the directory and detail blocks outside the file are refused.
class FacilityImage {
 public:
  bool Load();
  void Assign(std::vector<uint8_t> bytes) { bytes_ = std::move(bytes); }
  // The airport head and at most kRunwayEntries runway records (fewer when the head lists
  // fewer) of the directory record at offset.
  bool ReadAirport(uint32_t directoryOffset, AirportDetailHead* head,
                   std::vector<RunwayRecord>* runways) const;

 private:
  std::vector<uint8_t> bytes_;
};

// The runway designator ("9C", "27L", "27R", "27").
void FormatRunwayNumber(uint8_t id, char* out);
// The index of the runway most into the wind, the longest when none is usable, -1 when no
// runway has a length. Entries stay marked usable between calls, as the dialogue expects.
int ChooseRunway(int16_t count, int16_t forArrival, int16_t excluded);
// Heading 0 moves along +z, 90 along +x; both results truncated towards zero.
void OffsetByHeading(double x, double z, double headingDeg, double distance, double* outX,
                     double* outZ);

// Reads the airport of the ident and chooses its runway; false (with a debug line) when the
// airport cannot be read or has no runway to use.
bool LoadAirport(int forArrival, const char* ident);
// The six frequencies of a flight-plan node's airport; runways stay.
void ReadAirportRecordAt(int node);
// The designator of runway record `runway` of the current airport; empty when there is none.
void ReadAirportRecord(int runway, char* out);
// The facility directory's selected airport and runway.
void ReadAirportFrequencies();
void SetAircraftPerformance();
void BuildPatternPoints();
void SetPatternAltitude();
void SetCeilingAltitude();
void PositionAircraft();
void PlaceBesideRunway();
void SelectRunway(int runway);
int CanSelectRunway();
// The key action: the best runway other than the one in use.
void NewRunway();

}  // namespace atc

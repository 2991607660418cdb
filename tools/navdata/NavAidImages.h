// The six nav-aid files of a region as byte images, from the world description: VORs, NDBs
// and ILS sorted by frequency key (the tuning searches need one key's records together),
// airports, intersections and airways in the description's order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "navigation/NavAidDatabase.h"
#include "tools/world/WorldDescription.h"

namespace navdata {

struct NavAidImages {
  std::vector<uint8_t> files[6];  // indexed by NavAidKind
  // The facility directory "flp.sms", built before the airport file, whose records carry
  // the offsets of their directory records in it.
  std::vector<uint8_t> facilityDirectory;
};

// Sets the projection's central meridian for the region and builds the images; false, with
// a line on stderr, when a name of the description does not resolve.
bool BuildNavAidImages(worlddesc::Region region, NavAidImages* out);

// The region's projection: the central meridian its start-up sets.
void UseRegionProjection(worlddesc::Region region);

// A geographic point of the description (longitude east positive) in world coordinates.
void ProjectPoint(const worlddesc::GeoPoint& point, int32_t* x, int32_t* z);

// Loads the images into a database through its own loaders; false when any is refused.
bool ParseNavAidImages(const NavAidImages& images, NavAidDatabase* database);

// The directory read back through the program's reader and written out again, to compare
// with what was built; empty when the reader refuses it.
std::vector<uint8_t> SerialiseFacilityDirectory(const std::vector<uint8_t>& file);

// A frequency in kHz as the directory's BCD word: 118525 is 0x1852.
uint16_t BcdOfKilohertz(int32_t kHz);

// The database's arrays written out again in the files' layout, to compare with the images.
NavAidImages SerialiseNavAids(const NavAidDatabase& database);

// "V25" is a victor airway; "J84" one letter; "UN491" two letters; 0 when unreadable.
uint32_t ParseAirwayDesignator(const char* text);

const char* RegionSetName(worlddesc::Region region);  // "USA" or "Europe"

}  // namespace navdata

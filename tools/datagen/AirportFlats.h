// Where the default terrain must be flat: one disc per airport of the world description, at
// the airport's elevation and wide enough to hold all of its runways. The terrain generator
// flattens the ground under each disc so that runways, buildings and the aircraft stand on it.
#pragma once

#include <vector>

namespace datagen {

enum class Region { NorthAmerica = 0, Europe = 1 };

struct AirportFlat {
  const char* ident;
  double latitude;   // degrees north
  double longitude;  // degrees east (west negative)
  double radius;     // metres of level ground around the centre
  double elevation;  // feet above sea level
};

std::vector<AirportFlat> AirportFlats(Region region);

}  // namespace datagen

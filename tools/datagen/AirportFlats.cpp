#include "tools/datagen/AirportFlats.h"

namespace datagen {

// Published reference points and field elevations; the radius holds the longest runway.
std::vector<AirportFlat> AirportFlats(Region region) {
  if (region == Region::Europe) {
    return {
        {"LFPG", 49.0097, 2.5479, 3300.0, 392.0}, {"LFPO", 48.7233, 2.3794, 2600.0, 291.0},
        {"LFPB", 48.9694, 2.4414, 1800.0, 218.0}, {"LFPN", 48.7519, 2.1061, 1100.0, 538.0},
        {"LFPT", 49.0966, 2.0408, 1100.0, 325.0}, {"LFPV", 48.7742, 2.2017, 1600.0, 584.0},
        {"LFOB", 49.4544, 2.1128, 1600.0, 359.0}, {"LFPM", 48.6047, 2.6711, 1100.0, 302.0},
    };
  }
  return {
      {"KSFO", 37.6189, -122.3750, 2900.0, 13.0},  {"KOAK", 37.7213, -122.2208, 2600.0, 9.0},
      {"KSJC", 37.3626, -121.9291, 2200.0, 62.0},  {"KPAO", 37.4611, -122.1150, 900.0, 4.0},
      {"KHWD", 37.6589, -122.1217, 1100.0, 52.0},  {"KSQL", 37.5119, -122.2495, 900.0, 5.0},
      {"KLVK", 37.6934, -121.8203, 1300.0, 400.0}, {"KCCR", 37.9897, -122.0569, 1500.0, 26.0},
      {"KNUQ", 37.4161, -122.0491, 1900.0, 32.0},  {"KHAF", 37.5134, -122.5011, 900.0, 66.0},
  };
}

}  // namespace datagen

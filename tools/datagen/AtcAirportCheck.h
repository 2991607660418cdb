// The airports as air traffic control meets them ("na.apt" and "flp.sms") held against the
// scenery the pilot sees ("rwys.bin" and the terrain tiles): every runway end ATC names lies
// where a drawn runway's end lies, faces the same way in the grid frame, has its length, and
// stands on terrain at the airport's elevation. The generator runs it on what it wrote; the
// tests run it on the packed region volumes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/datagen/AirportFlats.h"

namespace datagen {

// The host path of a file of the region's resource set by name; empty when it is not there.
using RegionFilePath = std::function<std::string(const std::string& name)>;

// What disagrees, one line per fault naming the airport; empty when everything agrees.
std::vector<std::string> CheckAtcAirportsAgainstScenery(Region region,
                                                        const RegionFilePath& pathOf);

}  // namespace datagen

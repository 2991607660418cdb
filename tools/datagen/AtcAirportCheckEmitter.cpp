// Once the nav-aids, the terrain, the area grids and the scenery's runways are written, the
// airports ATC knows are held against what the pilot sees; a disagreement fails the build.
#include <cstdio>
#include <filesystem>

#include "tools/datagen/AtcAirportCheck.h"
#include "tools/datagen/DataGen.h"

namespace datagen {

namespace {

bool EmitAtcAirportCheck(Context& context) {
  struct {
    Region region;
    const char* set;
  } const sets[] = {{Region::NorthAmerica, "USA"}, {Region::Europe, "Europe"}};
  bool ok = true;
  for (const auto& s : sets) {
    const auto faults = CheckAtcAirportsAgainstScenery(s.region, [&](const std::string& name) {
      const std::string path = context.SetPath(s.set, name);
      return std::filesystem::exists(path) ? path : std::string();
    });
    for (const std::string& f : faults)
      std::fprintf(stderr, "ATC airports: %s: %s\n", s.set, f.c_str());
    ok = ok && faults.empty();
  }
  return ok;
}

}  // namespace

}  // namespace datagen

KESTRO_DATAGEN_EMITTER("ATC airports against the scenery", 45, datagen::EmitAtcAirportCheck);

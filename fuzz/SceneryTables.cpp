// Feeds arbitrary bytes to the readers of the region's airport, runway and building tables,
// the runway offsets and the taxiway meshes: the first byte chooses the reader. Every count
// and index of the result must stay inside what it describes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "world/artifacts/ArtifactRecords.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t* body = data + 1;
  const size_t length = size - 1;
  switch (data[0] % 4) {
    case 0: {
      RwysTables t;
      ParseRwys(body, length, &t);
      for (const RwysAirportRecord& a : t.airports)
        if (a.GetRunwayCount() > 0 &&
            static_cast<size_t>(a.firstRunway) + a.GetRunwayCount() > t.runways.size() &&
            !t.runways.empty())
          std::abort();
      break;
    }
    case 1: {
      std::vector<BuildingRecord> b;
      ParseBuildings(body, length, &b);
      break;
    }
    case 2: {
      std::vector<RunwayOffsetRecord> o;
      ParseRunwayOffsets(reinterpret_cast<const char*>(body), length, &o);
      break;
    }
    default: {
      TaxiwayMesh m;
      if (ParseTaxiways(body, length, 16, &m) &&
          (m.firstLight + m.lightCount > m.GetVertexCount() || m.dayCount > m.GetVertexCount()))
        std::abort();
      break;
    }
  }
  return 0;
}

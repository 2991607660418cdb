// A world for the controller's working tools set by hand: the clock, the aircraft, flat or
// missing terrain, the weather, the Zulu time, a scripted generator and the placements made.
#pragma once

#include <cstdint>
#include <vector>

#include "atc/AtcContext.h"
#include "testsupport/ScopedService.h"

namespace atctest {

struct ScriptedContext : atc::AtcContext {
  uint32_t now = 100000;
  atc::AtcAircraft aircraft;
  int type = 0;
  int16_t variation = 0;
  bool terrainLoaded = true;
  int32_t terrainFeet = 0;
  atc::AtcWeather weather;
  atc::AtcClock clock;
  std::vector<int> randoms;  // played in turn, then 0
  size_t nextRandom = 0;
  struct Placement {
    int32_t x, z, altitude;
    uint16_t heading;
    bool clearTerrainOffset;
  };
  std::vector<Placement> placements;

  uint32_t NowMs() override { return now; }
  atc::AtcAircraft GetAircraft() override { return aircraft; }
  int GetAircraftType() override { return type; }
  int16_t GetMagneticVariation() override { return variation; }
  bool TerrainHeightFeet(double, double, int32_t* feet) override {
    *feet = terrainFeet;
    return terrainLoaded;
  }
  atc::AtcWeather GetWeather() override { return weather; }
  atc::AtcClock GetZuluTime() override { return clock; }
  int Random() override { return nextRandom < randoms.size() ? randoms[nextRandom++] : 0; }
  void PlaceAircraft(int32_t x, int32_t z, int32_t altitude, uint16_t heading,
                     bool clearTerrainOffset) override {
    placements.push_back({x, z, altitude, heading, clearTerrainOffset});
  }
};

// Installs a scripted context for one test.
struct ScriptedWorld {
  ScriptedContext context;
  testsupport::ScopedService<atc::AtcContext> slot{&context};
};

}  // namespace atctest

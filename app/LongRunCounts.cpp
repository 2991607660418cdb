#include "app/LongRunCounts.h"

#include <cstdio>

#include "app/World.h"
#include "app/services/AircraftServices.h"
#include "app/services/WorldObjectServices.h"
#include "foundation/PoolAlloc.h"
#include "foundation/VolReader.h"
#include "navigation/FlightPlan.h"
#include "platform/backend/Headless.h"
#include "platform/display/DisplayDriver.h"
#include "platform/sound/DirectSound.h"

std::string LongRunCounts() {
  char text[320];
  // The aircraft's place and state show the flight went on between the samples, and that
  // it is still flying; the flight plan's current node (-1 with no plan active) shows how
  // far along its route it came.
  svc::FlightModelService& fm = svc::FlightModel();
  const svc::FlightReadout readout = fm.GetReadout();
  std::snprintf(text, sizeof text,
                "pool_blocks=%llu volume_streams=%d sound_buffers=%d surfaces=%d x=%d z=%d y=%d "
                "alt_ft=%d kias=%d vs_fpm=%d heading=%d on_ground=%d crashed=%d plan_node=%d",
                static_cast<unsigned long long>(PoolAlloc::GetLiveBlocks()),
                VolFileStream::GetOpenCount(), plat::sound::LiveBufferCount(),
                plat::display::LiveSurfaceCount(), fm.GetPositionX(), fm.GetPositionZ(),
                fm.GetPositionY(), readout.altitudeFeet, readout.airspeed, readout.verticalSpeed,
                readout.headingDegrees, fm.IsOnGround(), readout.crashed,
                gWorld.HasActiveFlightPlan() ? static_cast<int>(gFlightPlan.GetCurrentNode()) : -1);
  std::string line = text;
  // What the loaded areas' artifacts hold of the shape pools: their bound.
  const svc::AreaArtifactCounts held = svc::WorldObjects().CountAreaArtifacts();
  std::snprintf(text, sizeof text,
                " area_airports=%u area_runway_shapes=%u area_artifacts=%u area_shape_instances=%u",
                held.airports, held.runwayShapes, held.artifacts, held.shapeInstances);
  line += text;
  // Then each pool on its own, so a growing total shows whose blocks grow: the blocks in
  // use and the most there ever were.
  for (const PoolUsage& pool : PoolAlloc::GetPoolUsage()) {
    std::snprintf(text, sizeof text, " pool_%s=%u pool_%s_high=%u", pool.name.c_str(), pool.live,
                  pool.name.c_str(), pool.highWater);
    line += text;
  }
  return line;
}

void InstallLongRunCounts() { plat::headless::SetSampleReporter(&LongRunCounts); }

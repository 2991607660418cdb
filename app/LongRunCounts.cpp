#include "app/LongRunCounts.h"

#include <cstdio>

#include "app/services/AircraftServices.h"
#include "foundation/PoolAlloc.h"
#include "foundation/VolReader.h"
#include "platform/backend/Headless.h"
#include "platform/display/DisplayDriver.h"
#include "platform/sound/DirectSound.h"

std::string LongRunCounts() {
  char text[200];
  // The aircraft's place shows the flight went on between the samples.
  std::snprintf(text, sizeof text,
                "pool_blocks=%llu volume_streams=%d sound_buffers=%d surfaces=%d x=%d z=%d y=%d",
                static_cast<unsigned long long>(PoolAlloc::GetLiveBlocks()),
                VolFileStream::GetOpenCount(), plat::sound::LiveBufferCount(),
                plat::display::LiveSurfaceCount(), svc::FlightModel().GetPositionX(),
                svc::FlightModel().GetPositionZ(), svc::FlightModel().GetPositionY());
  return text;
}

void InstallLongRunCounts() { plat::headless::SetSampleReporter(&LongRunCounts); }

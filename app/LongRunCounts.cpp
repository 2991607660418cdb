#include "app/LongRunCounts.h"

#include <cstdio>

#include "foundation/PoolAlloc.h"
#include "foundation/VolReader.h"
#include "platform/backend/Headless.h"
#include "platform/display/DisplayDriver.h"
#include "platform/sound/DirectSound.h"

std::string LongRunCounts() {
  char text[160];
  std::snprintf(
      text, sizeof text, "pool_blocks=%llu volume_streams=%d sound_buffers=%d surfaces=%d",
      static_cast<unsigned long long>(PoolAlloc::GetLiveBlocks()), VolFileStream::GetOpenCount(),
      plat::sound::LiveBufferCount(), plat::display::LiveSurfaceCount());
  return text;
}

void InstallLongRunCounts() { plat::headless::SetSampleReporter(&LongRunCounts); }

// Feeds one input to the GPS receiver's two readers of outside data: as a bitmap, the bezel
// measurement (every scan bounded by the bitmap), and as a facility directory file, the
// airport reader at offsets taken from the input's own first words.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "foundation/MemStream.h"
#include "graphics/GFXBitmap.h"
#include "navigation/gps/GPSReceiver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 22)) return 0;
  std::vector<uint8_t> copy(data, data + size);
  MemRWStream stream(static_cast<u32>(copy.size()), copy.data());
  std::unique_ptr<GFXBitmap> bitmap(GFXBitmap::LoadStream(stream, 0, 0));
  if (bitmap && bitmap->GetAddress(0, 0)) {
    static GPSReceiver receiver;
    receiver.MeasureBezel(bitmap.get());
  }
  volatile size_t runways = 0;
  for (size_t at = 0; at + 4 <= size && at < 64; at += 4) {
    uint32_t offset = 0;
    std::memcpy(&offset, data + at, 4);
    runways = runways + gps::ReadAirportFromImage(data, size, offset).runways.size();
  }
  return 0;
}

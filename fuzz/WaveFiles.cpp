// Feeds one input to the wave loader, once with the stream's true size known (as the
// resource sets load) and once without, and asks the loaded wave every question the sound
// code asks.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "app/resources/Wave.h"
#include "foundation/MemStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 24)) return 0;
  std::vector<u8> bytes(data, data + size);
  for (u32 available : {static_cast<u32>(size), CWave::kNoLimit}) {
    MemRWStream stream(static_cast<u32>(bytes.size()), bytes.data());
    CWave wave;
    if (!wave.LoadFromStream(&stream, available)) continue;
    WaveFormat format{};
    wave.GetFormat(&format);
    std::vector<u8> all;
    const u32 total = wave.GetData(&all);
    u8 part[64];
    wave.GetData(part, sizeof part);
    wave.CopyDataInTwo(part, part + 32, 32, 32);
    if (total != wave.GetDataSize() || all.size() != total) __builtin_trap();
  }
  return 0;
}

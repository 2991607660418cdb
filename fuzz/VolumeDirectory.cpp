// Feeds arbitrary bytes to the volume directory checks and to both decoders of volume
// entries: none of them may read outside what they were given.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/LZHStream.h"
#include "foundation/MemStream.h"
#include "foundation/RLEStream.h"
#include "foundation/VolumeStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  std::vector<u8> copy(data, data + size);
  VolumeDirectory dir;
  ParseVolumeDirectory(copy.data(), static_cast<u32>(copy.size()), static_cast<u32>(copy.size()),
                       "fuzz", &dir);

  std::vector<u8> out(64 * 1024);
  MemRWStream mem(static_cast<u32>(copy.size()), copy.data());
  LZHRStream lzh(&mem);
  lzh.Read(static_cast<u32>(out.size()), out.data());
  mem.Attach(static_cast<u32>(copy.size()), copy.data());
  RLERStream rle(&mem);
  rle.Read(static_cast<u32>(out.size()), out.data());
  return 0;
}

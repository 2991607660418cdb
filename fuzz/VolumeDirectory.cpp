// Feeds arbitrary bytes to the volume directory checks, to both decoders of volume entries,
// and to the volume reader as a file: none of them may read outside what they were given,
// and every entry of a volume that opens reads to its end or fails cleanly.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "foundation/LZHStream.h"
#include "foundation/MemStream.h"
#include "foundation/RLEStream.h"
#include "foundation/VolumeStream.h"

namespace {

// One scratch file per fuzzing process, removed when the process ends.
struct Scratch {
  Scratch() {
    std::random_device seed;
    path = (std::filesystem::temp_directory_path() /
            ("kestro-fuzz-" + std::to_string(seed()) + ".vol"))
               .string();
  }
  ~Scratch() {
    std::error_code ec;
    std::filesystem::remove(path, ec);
  }
  std::string path;
};

const std::string& ScratchVolume() {
  static const Scratch scratch;
  return scratch.path;
}

void ReadEveryEntry(const std::vector<u8>& bytes) {
  {
    std::ofstream file(ScratchVolume(), std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
  VolumeRStream volume;
  if (!volume.Open(ScratchVolume().c_str())) return;
  const VolumeDirectory& d = volume.GetDirectory();
  std::vector<u8> buffer(4096);
  u64 budget = 256u << 10;  // decoded bytes per input, so a huge entry size cannot stall a run
  for (u32 k = 0; k < d.liveCount && budget; ++k) {
    const VolumeEntry& e = d.entries[k];
    if (!volume.OpenEntry(&e)) continue;
    for (u32 left = e.size; left && budget;) {
      const u32 n = std::min<u32>(left, static_cast<u32>(buffer.size()));
      if (!volume.Read(n, buffer.data())) break;
      left -= n;
      budget -= std::min<u64>(budget, n);
    }
    volume.Close();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  std::vector<u8> copy(data, data + size);
  VolumeDirectory dir;
  ParseVolumeDirectory(copy.data(), static_cast<u32>(copy.size()), static_cast<u32>(copy.size()),
                       "fuzz", &dir);
  ReadEveryEntry(copy);

  std::vector<u8> out(64 * 1024);
  MemRWStream mem(static_cast<u32>(copy.size()), copy.data());
  LZHRStream lzh(&mem);
  lzh.Read(static_cast<u32>(out.size()), out.data());
  mem.Attach(static_cast<u32>(copy.size()), copy.data());
  RLERStream rle(&mem);
  rle.Read(static_cast<u32>(out.size()), out.data());
  return 0;
}

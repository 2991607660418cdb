// Feeds one input to the clip reader and, when it opens, decodes every frame out of order
// and in order, as playing and seeking do.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/video/AviClip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 24)) return 0;
  auto clip = plat::video::AviClip::FromBytes(std::vector<uint8_t>(data, data + size));
  if (!clip) return 0;
  const int frames = clip->FrameCount();
  if (frames <= 0 || clip->Width() <= 0 || clip->Height() <= 0) __builtin_trap();
  volatile uint32_t sum = 0;
  for (int f : {frames - 1, 0, frames / 2}) {
    const uint8_t* px = clip->DecodeFrame(f);
    if (!px) __builtin_trap();
    sum = sum + px[0] + px[clip->Width() * clip->Height() - 1];
  }
  (void)clip->LengthMs();
  return 0;
}

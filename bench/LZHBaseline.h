// The LZH decoder as it stood before the bit reader was inlined and the tree update followed
// the decoded path: one virtual two-byte parent read per 16 bits, a bit-by-bit tree walk and
// an update that chases parent links. Kept only as the benchmark's baseline, so that every run
// measures the current decoder against it on the same bytes.
#pragma once

#include <memory>

#include "foundation/Stream.h"

namespace lzhbaseline {

class Decoder {
 public:
  explicit Decoder(StreamIO* parent);
  // Decodes count bytes; false when the coded bits ran out first.
  bool Read(u32 count, u8* out);

 private:
  void Refill();
  int GetBit();
  u32 GetByte();
  u32 DecodeChar();
  u32 DecodePosition();
  void Update(u32 symbol);
  void Reconstruct();

  StreamIO* parent;
  u32 status;
  std::unique_ptr<u32[]> freq;
  std::unique_ptr<u32[]> prnt;
  std::unique_ptr<u32[]> son;
  std::unique_ptr<u8[]> ring;
  u32 getbuf = 0;
  i32 getlen = 0;
  i32 matchPos = 0;
  i32 matchLen = 0;
  i32 matchDone = 0;
  i32 ringPos = 0;
};

}  // namespace lzhbaseline

#pragma once

#include <memory>

#include "foundation/Stream.h"

// The decoder as it stood before its fast path, kept as the benchmark's baseline: the same bit
// stream decoded the same way, one bit and one virtual two-byte parent read at a time.
namespace lzhbaseline {

namespace lzh {
constexpr int kRingSize = 4096;  // N
constexpr int kLookahead = 60;   // F
constexpr int kThreshold = 2;
constexpr int kNil = kRingSize;
constexpr int kCharCount = 256 - kThreshold + kLookahead;  // 314 symbols
constexpr int kTreeSize = kCharCount * 2 - 1;              // 627 nodes
constexpr int kRoot = kTreeSize - 1;
constexpr u32 kMaxFreq = 0x8000;
constexpr int kRingBytes = kRingSize + kLookahead - 1;  // 4155
}  // namespace lzh

// The adaptive Huffman coder and the bit packing shared by the two LZH streams.
class LZHHuffman {
 public:
  LZHHuffman();

  void StartHuff(StreamIO* newParent);
  int GetBit();
  u32 GetByte();
  u32 DecodeChar();
  u32 DecodePosition();
  void EncodeChar(u32 symbol);
  void EncodePosition(u32 position);
  void PutCode(int length, u32 code);
  void EncodeEnd();
  void Update(u32 symbol);
  void Reconstruct();
  u32 GetStatus() const { return status; }
  // Bits read from the parent but not yet decoded.
  i32 GetBitsHeld() const { return getlen; }
  bool HeldBitsAreZero() const { return getbuf == 0; }

  // True while every word handed to the parent was taken; the encoder's owner checks it.
  bool WritesOk() const { return writesOk; }

 private:
  void Refill();
  void NoteShortOfBits();
  void PutWord(u32 word);

  StreamIO* parent = nullptr;
  u32 status = kStreamNoParent;
  std::unique_ptr<u32[]> freq;  // 628: entry 627 is a sentinel
  std::unique_ptr<u32[]> prnt;  // 941: entries 627.. map symbol + T to its leaf
  std::unique_ptr<u32[]> son;   // 627
  u32 getbuf = 0;
  i32 getlen = 0;
  // Held bits from bit 63 down; wide enough for the longest code the tree can produce
  // (depth is bounded near 22 by the frequency limit) on top of 15 bits already held.
  u64 putbuf = 0;
  i32 putlen = 0;
  bool writesOk = true;
};

class LZHRStream : public StreamIO {
 public:
  LZHRStream();
  explicit LZHRStream(StreamIO* parent);
  ~LZHRStream() override;

  void Attach(StreamIO* newParent);
  void Detach();
  void Close() override { Detach(); }

  i32 GetPosition() override { return status == kStreamNoParent ? 0 : static_cast<i32>(position); }
  bool SetPosition(i32 pos) override;
  u32 HasCapability(u32 n) override;
  bool Flush() override { return status != kStreamNoParent; }
  bool Write(u32 count, const void* buffer) override;
  bool Read(u32 count, void* buffer) override;

  // Where the decoder stands in its coded data: the bits taken from the parent that are not
  // yet decoded, and whether a match is still being copied. A volume entry checks these when
  // its last byte is read, to tell whether the coded data end there.
  i32 GetBitsHeld() const { return huffman->GetBitsHeld(); }
  bool HeldBitsAreZero() const { return huffman->HeldBitsAreZero(); }
  bool IsInsideMatch() const { return matchDone < matchLen; }

 private:
  void Restart();

  StreamIO* parent = nullptr;
  std::unique_ptr<LZHHuffman> huffman;
  std::unique_ptr<u8[]> ring;
  i32 matchPos = 0;
  i32 matchLen = 0;
  i32 matchDone = 0;
  i32 ringPos = 0;
  u32 position = 0;
};

}  // namespace lzhbaseline

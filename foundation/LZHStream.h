// The LZH filter of volume entries (compression 3): LZ77 over a 4096-byte ring with a
// 60-byte lookahead, literals and match lengths coded with an adaptive Huffman tree and match
// positions with a fixed prefix code (the classic LZHUF parameters and tables).
//
// The bit stream travels in 16-bit words, the first bit of each group in the word's most
// significant bit and each word stored low byte first. There is no header and no length:
// the volume entry records the decoded size. An encoder that ends with bits pending pads the
// last group with zeros and adds one more zero word.
#pragma once

#include <memory>

#include "foundation/Stream.h"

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
// Nodes the exchange's search for the end of a frequency run compares at a time.
constexpr int kRunProbe = 8;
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
  // DecodeChar with the tree walked from a copy of the held bits, falling back to the bit by
  // bit walk only where the held bits might not cover the code; the same symbols, bits taken
  // and status as DecodeChar.
  u32 DecodeCharFast();
  // Finishes the update DecodeCharFast may leave to the next symbol's walk.
  void Settle();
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
  // Update for a symbol whose walk from the root passed path[0] (the root) .. path[depth - 1]
  // (its leaf's node).
  void UpdateAlong(const u16* path, int depth, u32 symbol);
  // The climb of Update from node c on, by parent links.
  void Climb(u32 c);
  u32 Exchange(u32 c, u32 k);

  StreamIO* parent = nullptr;
  u32 status = kStreamNoParent;
  std::unique_ptr<u32[]> freq;  // 628 + kRunProbe: entries 627.. are sentinels
  std::unique_ptr<u32[]> prnt;  // 941: entries 627.. map symbol + T to its leaf
  std::unique_ptr<u32[]> son;   // 627
  // Held bits from bit 63 down, zero below them. A refill takes words from the parent, one
  // read of two bytes each, until more than 48 are held; DecodeCharFast refills below 33, so
  // a code and the position after it are in hand but for codes longer than any the
  // frequency limit allows in practice, which take the bit by bit walk.
  u64 getbuf = 0;
  i32 getlen = 0;
  // Where the climb of the last DecodeCharFast stopped, 0 when it is done.
  u32 pendingClimb = 0;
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

class LZHWStream : public StreamIO {
 public:
  LZHWStream();
  explicit LZHWStream(StreamIO* parent);
  ~LZHWStream() override;

  void Attach(StreamIO* newParent);
  void Detach();
  void Close() override { Detach(); }

  i32 GetPosition() override { return status == kStreamNoParent ? 0 : static_cast<i32>(position); }
  bool SetPosition(i32 pos) override;
  u32 HasCapability(u32 n) override;
  // Ends the compressed stream and detaches; false when already detached or when a word
  // could not be handed to the parent.
  bool Flush() override;
  bool Write(u32 count, const void* buffer) override;
  bool Read(u32 count, void* buffer) override;

  StreamIO* GetParent() const { return parent; }
  // Whether every word of the stream reached the parent so far (or until the last Flush).
  bool ParentWritesOk() const { return huffman->WritesOk(); }

 private:
  void InsertNode(int r);
  void DeleteNode(int p);
  void Encode(const u8* in, u32 count);
  void EmitToken();
  void Prime();

  StreamIO* parent = nullptr;
  std::unique_ptr<LZHHuffman> huffman;
  int r = 0;
  int s = 0;
  int len = 0;
  u32 primed = 0;
  int lastMatchLength = 0;
  int i = 0;
  int matchPosition = 0;
  int matchLength = 0;
  u32 position = 0;
  std::unique_ptr<u8[]> text;   // ring plus a copy of its first F - 1 bytes
  std::unique_ptr<int[]> lson;  // 4097
  std::unique_ptr<int[]> rson;  // 4353: 256 extra roots at N + 1 + first byte
  std::unique_ptr<int[]> dad;   // 4097
};

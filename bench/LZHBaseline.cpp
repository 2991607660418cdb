/*
 * Decodes LZSS literals and matches coded with an adaptive Huffman tree. Read gets each symbol
 * from DecodeChar, which also updates the tree, and for a match gets the distance from
 * DecodePosition. Every output byte also enters the ring that later matches copy from. Tree, ring
 * and held bits carry over between calls, so a stream must be decoded in order from its start.
 */
#include "bench/LZHBaseline.h"

#include <cstring>

#include "foundation/LZHStream.h"

using namespace lzh;

namespace lzhbaseline {

Decoder::Decoder(StreamIO* newParent)
    : parent(newParent),
      status(newParent->GetStatus()),
      freq(new u32[kTreeSize + 1]()),
      prnt(new u32[kTreeSize + kCharCount]()),
      son(new u32[kTreeSize]()),
      ring(new u8[kRingBytes]()) {
  for (int k = 0; k < kCharCount; ++k) {
    freq[k] = 1;
    son[k] = static_cast<u32>(k + kTreeSize);
    prnt[k + kTreeSize] = static_cast<u32>(k);
  }
  // Siblings sit side by side, so a parent stores just the first: node kCharCount takes leaves 0
  // and 1, the next takes 2 and 3.
  for (int k = 0, j = kCharCount; j <= kRoot; k += 2, ++j) {
    freq[j] = freq[k] + freq[k + 1];
    son[j] = static_cast<u32>(k);
    prnt[k] = prnt[k + 1] = static_cast<u32>(j);
  }
  // No count exceeds this, so Update's search stops here, just past the root.
  freq[kTreeSize] = 0xFFFFFFFFu;
  prnt[kRoot] = 0;
  std::memset(ring.get(), 0x20, kRingSize - kLookahead);
  ringPos = kRingSize - kLookahead;
}

void Decoder::Refill() {
  if (getlen > 16 || getlen < 0) return;
  u16 word = 0;
  if (parent->Read(2, &word) && parent->GetStatus() == kStreamOk) {
    // New bits go right below the held ones: with 5 held, the shift is 11.
    getbuf |= static_cast<u32>(word) << (16 - getlen);
    getlen += 16;
  }
}

int Decoder::GetBit() {
  Refill();
  const int bit = static_cast<int>(getbuf >> 31);
  getbuf <<= 1;
  if (--getlen < 0) status = kStreamEnd;
  return bit;
}

u32 Decoder::GetByte() {
  Refill();
  const u32 value = getbuf >> 24;
  getbuf <<= 8;
  getlen -= 8;
  if (getlen < 1) status = kStreamEnd;
  return value;
}

u32 Decoder::DecodeChar() {
  u32 c = son[kRoot];
  while (c < static_cast<u32>(kTreeSize)) {
    c += static_cast<u32>(GetBit());
    c = son[c];
  }
  c -= kTreeSize;
  Update(c);
  return c;
}

u32 Decoder::DecodePosition() {
  u32 v = GetByte();
  const u32 high = static_cast<u32>(DecodeCodeTable()[v]) << 6;
  // A code length of 3 asks for one more bit, 9 in all: 3 of code, then the low 6 of the distance.
  int more = DecodeLengthTable()[v] - 2;
  while (more-- > 0) v = (v << 1) + static_cast<u32>(GetBit());
  return high | (v & 0x3F);
}

void Decoder::Reconstruct() {
  int j = 0;
  for (int k = 0; k < kTreeSize; ++k) {
    if (son[k] >= static_cast<u32>(kTreeSize)) {
      // Rounding up keeps a count of 1 at 1, so no leaf falls to zero.
      freq[j] = (freq[k] + 1) / 2;
      son[j] = son[k];
      ++j;
    }
  }
  for (int k = 0, n = kCharCount; n < kTreeSize; k += 2, ++n) {
    const u32 f = freq[k] + freq[k + 1];
    freq[n] = f;
    // Counts must stay ascending, so the new parent is inserted below any larger ones.
    int at = n - 1;
    while (f < freq[at]) --at;
    ++at;
    const size_t moved = static_cast<size_t>(n - at);
    std::memmove(&freq[at + 1], &freq[at], moved * sizeof(u32));
    freq[at] = f;
    std::memmove(&son[at + 1], &son[at], moved * sizeof(u32));
    son[at] = static_cast<u32>(k);
  }
  for (int k = 0; k < kTreeSize; ++k) {
    const u32 c = son[k];
    if (c >= static_cast<u32>(kTreeSize)) {
      prnt[c] = static_cast<u32>(k);
    } else {
      prnt[c] = prnt[c + 1] = static_cast<u32>(k);
    }
  }
}

void Decoder::Update(u32 symbol) {
  if (freq[kRoot] == kMaxFreq) Reconstruct();
  u32 c = prnt[symbol + kTreeSize];
  do {
    const u32 k = ++freq[c];
    u32 l = c + 1;
    if (k > freq[l]) {
      // Finds the last node counted below k: in 3, 3, 3, 5 the first becomes 4 and swaps with the
      // third.
      while (k > freq[++l]) {}
      --l;
      freq[c] = freq[l];
      freq[l] = k;
      const u32 a = son[c];
      prnt[a] = l;
      if (a < static_cast<u32>(kTreeSize)) prnt[a + 1] = l;
      const u32 b = son[l];
      son[l] = a;
      prnt[b] = c;
      if (b < static_cast<u32>(kTreeSize)) prnt[b + 1] = c;
      son[c] = b;
      c = l;
    }
    c = prnt[c];
  } while (c != 0);
}

bool Decoder::Read(u32 count, u8* out) {
  u8* const ringData = ring.get();
  for (;;) {
    while (matchDone < matchLen) {
      // Copying bytewise lets a match repeat bytes it has itself just written.
      const u8 c = ringData[(matchPos + matchDone) & (kRingSize - 1)];
      *out++ = c;
      ringData[ringPos] = c;
      ringPos = (ringPos + 1) & (kRingSize - 1);
      ++matchDone;
      if (--count == 0) return true;
    }
    for (;;) {
      const u32 symbol = DecodeChar();
      if (status != kStreamOk) return false;
      if (symbol < 256) {
        const u8 c = static_cast<u8>(symbol);
        *out++ = c;
        ringData[ringPos] = c;
        ringPos = (ringPos + 1) & (kRingSize - 1);
        if (--count == 0) return true;
        continue;
      }
      const u32 back = DecodePosition();
      if (status != kStreamOk) return false;
      // Distance 0 is the newest byte; the mask wraps a negative index. Symbol 256 means 3 bytes.
      matchPos = (ringPos - static_cast<i32>(back) - 1) & (kRingSize - 1);
      matchLen = static_cast<i32>(symbol) - 253;
      matchDone = 0;
      break;
    }
  }
}

}  // namespace lzhbaseline

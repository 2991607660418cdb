/*
 * Decodes and encodes LZ77 data whose literals and match lengths go through an adaptive Huffman
 * tree and whose match distances use a fixed prefix code. LZHRStream pulls symbols from its
 * LZHHuffman, which takes 16-bit words from the parent stream, and rebuilds the bytes through a
 * ring of recent output. The tree changes after every symbol, so encoder and decoder must start
 * equal and handle the same symbols in the same order. For that reason a stream cannot be entered
 * in the middle: going back means restarting from the parent's beginning.
 */
#include "bench/BaselineLZH.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace lzhbaseline {

using namespace lzh;

namespace {

constexpr u8 kSpace = 0x20;

// The fixed prefix code of a match position's upper 6 bits: 1 code of 3 bits, 3 of 4, 8 of
// 5, 12 of 6, 24 of 7 and 16 of 8, assigned in canonical order and held left-aligned in 8
// bits; the decoder's tables map any next 8 bits to the upper bits and the code length.
struct PositionTables {
  // The first two tables are indexed by the upper 6 bits of a position and serve the encoder; the
  // other two are indexed by the next 8 bits of input and serve the decoder.
  std::array<u8, 64> pLen{};
  std::array<u8, 64> pCode{};
  std::array<u8, 256> dCode{};
  std::array<u8, 256> dLen{};
};

constexpr PositionTables MakePositionTables() {
  PositionTables t{};
  constexpr int kCounts[6][2] = {{3, 1}, {4, 3}, {5, 8}, {6, 12}, {7, 24}, {8, 16}};
  int index = 0;
  u32 code = 0;
  int prevLen = 3;
  for (const auto& group : kCounts) {
    // Moving to a longer length appends zero bits to the next free code. After the single 3-bit
    // code 000 the counter is 1, the shift makes it 0010, and left-aligned that is 0x20 for index
    // 1.
    code <<= (group[0] - prevLen);
    prevLen = group[0];
    for (int k = 0; k < group[1]; ++k, ++index, ++code) {
      t.pLen[index] = static_cast<u8>(group[0]);
      t.pCode[index] = static_cast<u8>(code << (8 - group[0]));
    }
  }
  for (int k = 0; k < 64; ++k) {
    // A code of n bits owns every byte that begins with it, 2^(8-n) entries: the 3-bit code fills
    // 0x00 to 0x1F. Over all 64 codes the spans add up to exactly 256, so no entry is left unset.
    const int span = 1 << (8 - t.pLen[k]);
    for (int v = 0; v < span; ++v) {
      t.dCode[t.pCode[k] + v] = static_cast<u8>(k);
      t.dLen[t.pCode[k] + v] = t.pLen[k];
    }
  }
  return t;
}

constexpr PositionTables kTables = MakePositionTables();
// Checks the first code of each longer group at compile time, and that the last code is 0xFF,
// which shows that the code space is used up exactly.
static_assert(kTables.pCode[1] == 0x20 && kTables.pCode[4] == 0x50 && kTables.pCode[12] == 0x90 &&
              kTables.pCode[24] == 0xC0 && kTables.pCode[48] == 0xF0 && kTables.pCode[63] == 0xFF);

u32 FilterCapability(u32 n, u32 kind, bool writes) {
  switch (n) {
    case kStreamCapKind:
      return kind;
    case kStreamCapWrite:
      return writes ? 1 : 0;
    case kStreamCapRead:
    case kStreamCapSeek:
      return writes ? 0 : 1;
    case kStreamCapFilter:
      return 1;
    default:
      return 0;
  }
}

}  // namespace

// ---- LZHHuffman ----

LZHHuffman::LZHHuffman()
    : freq(new u32[kTreeSize + 1]()),
      prnt(new u32[kTreeSize + kCharCount]()),
      son(new u32[kTreeSize]()) {}

// Builds the starting tree, in which all symbols have frequency 1. Leaves come first and internal
// nodes follow in order of frequency, with siblings side by side and the left one at an even
// index. A son value of kTreeSize or more marks a leaf and holds its symbol plus kTreeSize; prnt
// uses the same offset to find the leaf of a symbol.
void LZHHuffman::StartHuff(StreamIO* newParent) {
  parent = newParent;
  status = newParent ? newParent->GetStatus() : kStreamNoParent;
  getbuf = 0;
  getlen = 0;
  putbuf = 0;
  putlen = 0;
  writesOk = true;
  for (int k = 0; k < kCharCount; ++k) {
    freq[k] = 1;
    son[k] = static_cast<u32>(k + kTreeSize);
    prnt[k + kTreeSize] = static_cast<u32>(k);
  }
  for (int k = 0, j = kCharCount; j <= kRoot; k += 2, ++j) {
    freq[j] = freq[k] + freq[k + 1];
    son[j] = static_cast<u32>(k);
    prnt[k] = prnt[k + 1] = static_cast<u32>(j);
  }
  // A sentinel above the root: it ends the upward scan in Update without a bounds check. The
  // root's parent of 0 ends the climb there, which works because node 0 is never an internal node.
  freq[kTreeSize] = 0xFFFFFFFFu;
  prnt[kRoot] = 0;
}

// A parent that cannot deliver a whole word adds nothing: missing bits read as zero.
void LZHHuffman::Refill() {
  // Above 16 valid bits a further word would not fit in the 32-bit buffer. A negative count means
  // that the bits have already run out, and it stays that way until StartHuff.
  if (getlen > 16 || getlen < 0 || !parent) return;
  u16 word = 0;
  if (parent->Read(2, &word) && parent->GetStatus() == kStreamOk) {
    // The new word goes directly below the valid bits, which are held at the top: with 5 left it
    // is shifted by 11 and fills bits 26 to 11.
    getbuf |= static_cast<u32>(word) << (16 - getlen);
    getlen += 16;
  }
}

// An error of the parent takes precedence; a parent that still reports no error is taken to have
// ended.
void LZHHuffman::NoteShortOfBits() {
  const u32 parentStatus = parent ? parent->GetStatus() : kStreamNoParent;
  status = parentStatus != kStreamOk ? parentStatus : kStreamEnd;
}

int LZHHuffman::GetBit() {
  Refill();
  const int bit = static_cast<int>(getbuf >> 31);
  getbuf <<= 1;
  if (--getlen < 0) NoteShortOfBits();
  return bit;
}

u32 LZHHuffman::GetByte() {
  Refill();
  const u32 value = getbuf >> 24;
  getbuf <<= 8;
  getlen -= 8;
  // Zero bits left already counts as short here. Refill would have left at least 8 if a word had
  // come, and a position takes at least 9 bits, so the rest of it cannot follow.
  if (getlen < 1) NoteShortOfBits();
  return value;
}

// Walks from the root, where son gives the left child and a bit of 1 moves to its sibling. When
// the input runs out a symbol is still returned, so the caller has to check the status before
// using it.
u32 LZHHuffman::DecodeChar() {
  u32 c = son[kRoot];
  while (c < static_cast<u32>(kTreeSize)) {
    c += static_cast<u32>(GetBit());
    c = son[c];
  }
  c -= kTreeSize;
  Update(c);
  return c;
}

u32 LZHHuffman::DecodePosition() {
  u32 v = GetByte();
  const u32 high = static_cast<u32>(kTables.dCode[v]) << 6;
  // The byte holds the prefix code and the first 8 - n of the 6 low bits, so n - 2 are still to be
  // read. For 0x2D the code is 0010, giving upper bits 1 and two more bits; if these are 1 and 0,
  // v becomes 0xB6, its low part 54, and the position 64 + 54 = 118.
  int more = kTables.dLen[v] - 2;
  while (more-- > 0) v = (v << 1) + static_cast<u32>(GetBit());
  return high | (v & 0x3F);
}

void LZHHuffman::EncodeChar(u32 symbol) {
  u32 code = 0;
  int length = 0;
  u32 k = prnt[symbol + kTreeSize];
  // Leaf to root: each level's bit arrives ahead of the previous ones, so the code is built
  // from the top of the word downwards.
  do {
    code >>= 1;
    // An odd index is a right sibling, the one DecodeChar reaches by adding a bit of 1.
    if (k & 1) code += 0x80000000u;
    ++length;
    k = prnt[k];
  } while (k != static_cast<u32>(kRoot));
  // The code must go out before Update, because the decoder reads it with the tree as it was
  // before this symbol.
  PutCode(length, code);
  Update(symbol);
}

// The position must be below 4096, as its upper part indexes tables of 64 entries. The shift by 26
// drops that part and leaves the low 6 bits at the top of the word.
void LZHHuffman::EncodePosition(u32 position) {
  const u32 upper = position >> 6;
  PutCode(kTables.pLen[upper], static_cast<u32>(kTables.pCode[upper]) << 24);
  PutCode(6, position << 26);
}

void LZHHuffman::PutWord(u32 word) {
  const u16 w = static_cast<u16>(word);
  if (!parent || !parent->Write(2, &w) || parent->GetStatus() != kStreamOk) writesOk = false;
}

// The code is left-aligned and its bits below length must be zero, since it is merged with OR.
// Fewer than 16 bits remain between calls, so even 32 new ones fit into the 64-bit buffer. With 10
// waiting and 9 added, one word is written and 3 bits stay.
void LZHHuffman::PutCode(int length, u32 code) {
  putbuf |= (static_cast<u64>(code) << 32) >> putlen;
  putlen += length;
  while (putlen >= 16) {
    PutWord(static_cast<u32>(putbuf >> 48));
    putbuf <<= 16;
    putlen -= 16;
  }
}

// Pads the last partial word with zero bits and adds a zero word after it. If the codes ended on a
// word boundary, nothing is written, not even the zero word.
void LZHHuffman::EncodeEnd() {
  if (putlen != 0) {
    PutWord(static_cast<u32>(putbuf >> 48));
    PutWord(0);
    putbuf = 0;
    putlen = 0;
  }
}

void LZHHuffman::Reconstruct() {
  // Gather the leaves in order, halving their frequencies.
  int j = 0;
  for (int k = 0; k < kTreeSize; ++k) {
    if (son[k] >= static_cast<u32>(kTreeSize)) {
      // Rounding up keeps a frequency of 1 at 1, so no symbol falls to zero. Writing in place is
      // possible because j never runs ahead of k.
      freq[j] = (freq[k] + 1) / 2;
      son[j] = son[k];
      ++j;
    }
  }
  // Rebuild the internal nodes, each inserted where it keeps the frequencies sorted.
  for (int k = 0, n = kCharCount; n < kTreeSize; k += 2, ++n) {
    // The sum exceeds either child's frequency, so the search for its place stops above both
    // children and the shift never moves a pair already linked.
    const u32 f = freq[k] + freq[k + 1];
    freq[n] = f;
    int at = n - 1;
    while (f < freq[at]) --at;
    ++at;
    const size_t moved = static_cast<size_t>(n - at);
    std::memmove(&freq[at + 1], &freq[at], moved * sizeof(u32));
    freq[at] = f;
    std::memmove(&son[at + 1], &son[at], moved * sizeof(u32));
    son[at] = static_cast<u32>(k);
  }
  // Parent links are set last, as each insertion above may have shifted nodes that an earlier link
  // would have named.
  for (int k = 0; k < kTreeSize; ++k) {
    const u32 c = son[k];
    if (c >= static_cast<u32>(kTreeSize)) {
      prnt[c] = static_cast<u32>(k);
    } else {
      prnt[c] = prnt[c + 1] = static_cast<u32>(k);
    }
  }
}

void LZHHuffman::Update(u32 symbol) {
  // The root's frequency is the total of all symbols, so testing it alone bounds every other
  // count.
  if (freq[kRoot] == kMaxFreq) Reconstruct();
  u32 c = prnt[symbol + kTreeSize];
  do {
    const u32 k = ++freq[c];
    // When the sibling order is disturbed, exchange the node with the last one of smaller
    // frequency and go on from there.
    u32 l = c + 1;
    if (k > freq[l]) {
      // With frequencies 3, 3, 3, 5 and the first raised to 4, the scan stops at the 5 and steps
      // back to the third node. The two exchange places and the order is 3, 3, 4, 5.
      while (k > freq[++l]) {}
      --l;
      freq[c] = freq[l];
      freq[l] = k;

      const u32 a = son[c];
      // The subtrees change places, so their children must be told the new parent: a leaf has one
      // entry in prnt, an internal node's son stands for two siblings.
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

// ---- LZHRStream ----

LZHRStream::LZHRStream() : huffman(new LZHHuffman()), ring(new u8[kRingBytes]()) {
  status = kStreamNoParent;
}

LZHRStream::LZHRStream(StreamIO* newParent) : LZHRStream() { Attach(newParent); }

LZHRStream::~LZHRStream() { Detach(); }

void LZHRStream::Restart() {
  huffman->StartHuff(parent);
  // Matches may reach back before the first output byte, and there they find spaces.
  std::memset(ring.get(), kSpace, kRingSize - kLookahead);
  ringPos = kRingSize - kLookahead;
  matchPos = 0;
  matchLen = 0;
  matchDone = 0;
  position = 0;
  status = parent->GetStatus();
}

void LZHRStream::Attach(StreamIO* newParent) {
  Detach();
  if (!newParent) return;
  parent = newParent;
  Restart();
}

void LZHRStream::Detach() {
  if (!parent) return;
  Flush();
  parent = nullptr;
  status = kStreamNoParent;
}

u32 LZHRStream::HasCapability(u32 n) { return FilterCapability(n, kStreamKindLZHR, false); }

// The refusal is not lasting: the next Read takes its status from the Huffman decoder again.
bool LZHRStream::Write(u32, const void*) {
  status = kStreamBadArgument;
  return false;
}

// Fills the buffer from the pending match first, then from new symbols. On a failure part of the
// buffer may already be filled, and position has counted those bytes.
bool LZHRStream::Read(u32 count, void* buffer) {
  if (status == kStreamNoParent || status == kStreamEnd) return false;
  status = huffman->GetStatus();
  if (status != kStreamOk) return false;
  if (count == 0) return true;
  u8* out = static_cast<u8*>(buffer);
  u8* const ringData = ring.get();
  for (;;) {
    while (matchDone < matchLen) {
      // Copied byte by byte because a match may overlap its own output: a distance of 0 repeats
      // the last byte. If the request is filled midway, matchDone lets the next call go on from
      // there.
      const u8 c = ringData[(matchPos + matchDone) & (kRingSize - 1)];
      *out++ = c;
      ringData[ringPos] = c;
      ringPos = (ringPos + 1) & (kRingSize - 1);
      ++matchDone;
      ++position;
      if (--count == 0) return true;
    }
    for (;;) {
      const u32 symbol = huffman->DecodeChar();
      // The compressed data carries no end; once the bits run out the decoder stops rather
      // than hand out bytes decoded from nothing.
      if (huffman->GetStatus() != kStreamOk) {
        status = huffman->GetStatus();
        return false;
      }
      if (symbol < 256) {
        const u8 c = static_cast<u8>(symbol);
        *out++ = c;
        ringData[ringPos] = c;
        ringPos = (ringPos + 1) & (kRingSize - 1);
        ++position;
        if (--count == 0) return true;
        continue;
      }
      const u32 back = huffman->DecodePosition();
      if (huffman->GetStatus() != kStreamOk) {
        status = huffman->GetStatus();
        return false;
      }
      // The mask wraps a negative result round the ring, which needs kRingSize to be a power of
      // two. Symbol 256 stands for a match of 3 bytes, the shortest.
      matchPos = (ringPos - static_cast<i32>(back) - 1) & (kRingSize - 1);
      matchLen = static_cast<i32>(symbol) - 253;
      matchDone = 0;
      break;
    }
  }
}

// Positions count decoded bytes. From 1000, a move to 1200 decodes 200 bytes and drops them, while
// a move to 200 rewinds the parent to 0, resets the tree and ring, and decodes 200 from the start.
bool LZHRStream::SetPosition(i32 pos) {
  if (status == kStreamNoParent) return false;
  if (pos < 0) {
    status = kStreamBadArgument;
    return false;
  }
  u32 skip;
  if (static_cast<u32>(pos) < position) {
    if (!parent->SetPosition(0)) {
      status = parent->GetStatus() != kStreamOk ? parent->GetStatus() : kStreamOtherFailure;
      return false;
    }
    Restart();
    skip = static_cast<u32>(pos);
  } else {
    skip = static_cast<u32>(pos) - position;
  }
  return SkipByReading(*this, skip);
}

}  // namespace lzhbaseline

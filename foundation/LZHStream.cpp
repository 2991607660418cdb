#include "foundation/LZHStream.h"

#include <algorithm>
#include <array>
#include <cstring>

using namespace lzh;

namespace {

constexpr u8 kSpace = 0x20;

// The fixed prefix code of a match position's upper 6 bits: 1 code of 3 bits, 3 of 4, 8 of
// 5, 12 of 6, 24 of 7 and 16 of 8, assigned in canonical order and held left-aligned in 8
// bits; the decoder's tables map any next 8 bits to the upper bits and the code length.
struct PositionTables {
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
    code <<= (group[0] - prevLen);
    prevLen = group[0];
    for (int k = 0; k < group[1]; ++k, ++index, ++code) {
      t.pLen[index] = static_cast<u8>(group[0]);
      t.pCode[index] = static_cast<u8>(code << (8 - group[0]));
    }
  }
  for (int k = 0; k < 64; ++k) {
    const int span = 1 << (8 - t.pLen[k]);
    for (int v = 0; v < span; ++v) {
      t.dCode[t.pCode[k] + v] = static_cast<u8>(k);
      t.dLen[t.pCode[k] + v] = t.pLen[k];
    }
  }
  return t;
}

constexpr PositionTables kTables = MakePositionTables();
static_assert(kTables.pCode[1] == 0x20 && kTables.pCode[4] == 0x50 && kTables.pCode[12] == 0x90 &&
              kTables.pCode[24] == 0xC0 && kTables.pCode[48] == 0xF0 && kTables.pCode[63] == 0xFF);

// Copies from the ring at `from` to `out` and then to the ring at `to`, as a byte by byte copy
// would where the source runs into the bytes being written (a repeat closer than its length).
void CopyMatch(u8* ring, u32 from, u32 to, u32 n, u8* out) {
  constexpr u32 kMask = kRingSize - 1;
  u32 distance = (to - from) & kMask;
  if (distance == 0) distance = kRingSize;
  // Most matches are short and far enough back, clear of the ring's end on both sides.
  if (distance >= n && from + n <= kRingSize && to + n <= kRingSize) {
    for (u32 k = 0; k < n; ++k) out[k] = ring[from + k];
    for (u32 k = 0; k < n; ++k) ring[to + k] = out[k];
    return;
  }
  // The bytes already in the ring, in at most two pieces around its end.
  const u32 fromRing = std::min(n, distance);
  const u32 first = std::min(fromRing, kRingSize - from);
  std::memcpy(out, ring + from, first);
  std::memcpy(out + first, ring, fromRing - first);
  // The rest repeats what this copy delivered, with the period of the distance.
  for (u32 done = fromRing; done < n;) {
    const u32 piece = std::min(done - done % distance, n - done);
    std::memcpy(out + done, out, piece);
    done += piece;
  }
  const u32 head = std::min(n, kRingSize - to);
  std::memcpy(ring + to, out, head);
  std::memcpy(ring, out + head, n - head);
}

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
    : freq(new u32[kTreeSize + 1 + kRunProbe]()),
      prnt(new u32[kTreeSize + kCharCount]()),
      son(new u32[kTreeSize]()) {}

void LZHHuffman::StartHuff(StreamIO* newParent) {
  parent = newParent;
  status = newParent ? newParent->GetStatus() : kStreamNoParent;
  getbuf = 0;
  getlen = 0;
  pendingClimb = 0;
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
  // The sentinel, and behind it room for the run search to look past the last node.
  for (int k = kTreeSize; k <= kTreeSize + kRunProbe; ++k) freq[k] = 0xFFFFFFFFu;
  prnt[kRoot] = 0;
}

// A parent that cannot deliver a whole word adds nothing: missing bits read as zero. Once
// the held bits ran out (getlen below zero) nothing is added any more.
void LZHHuffman::Refill() {
  if (!parent) return;
  while (getlen >= 0 && getlen <= 48) {
    u16 word = 0;
    if (!parent->Read(2, &word) || parent->GetStatus() != kStreamOk) return;
    getbuf |= static_cast<u64>(word) << (48 - getlen);
    getlen += 16;
  }
}

void LZHHuffman::NoteShortOfBits() {
  const u32 parentStatus = parent ? parent->GetStatus() : kStreamNoParent;
  status = parentStatus != kStreamOk ? parentStatus : kStreamEnd;
}

int LZHHuffman::GetBit() {
  if (getlen <= 16) Refill();
  const int bit = static_cast<int>(getbuf >> 63);
  getbuf <<= 1;
  if (--getlen < 0) NoteShortOfBits();
  return bit;
}

u32 LZHHuffman::GetByte() {
  if (getlen <= 16) Refill();
  const u32 value = static_cast<u32>(getbuf >> 56);
  getbuf <<= 8;
  getlen -= 8;
  if (getlen < 1) NoteShortOfBits();
  return value;
}

u32 LZHHuffman::DecodeChar() {
  Settle();
  u32 c = son[kRoot];
  while (c < static_cast<u32>(kTreeSize)) {
    c += static_cast<u32>(GetBit());
    c = son[c];
  }
  c -= kTreeSize;
  Update(c);
  return c;
}

// The nodes above the leaf are those the walk passed, so the climb needs no parent links
// until the first exchange moves it off that path. Node 0 is never a parent (a parent sits
// above both its children in the frequency order), so the path ends only at the root.
inline void LZHHuffman::UpdateAlong(const u16* path, int depth, u32 symbol) {
  if (freq[kRoot] == kMaxFreq) {
    Update(symbol);
    return;
  }
  for (int level = depth - 1; level >= 0; --level) {
    const u32 c = path[level];
    const u32 k = freq[c] + 1;
    if (k <= freq[c + 1]) {
      freq[c] = k;
      continue;
    }
    // An exchange within the same parent (or into a place under the node walked next) leaves
    // the rest of the path as it was; elsewhere the climb goes on by parent links.
    const u32 up = prnt[Exchange(c, k)];
    if (level > 0 && up == path[level - 1]) continue;
    // The rest waits for the next walk, which climbs beside it (node 0 is never a parent).
    pendingClimb = up;
    return;
  }
}

u32 LZHHuffman::DecodeCharFast() {
  if (getlen <= 32) Refill();
  // The walk reads a copy of the held bits; they are taken only once the leaf is found.
  u16 path[kTreeSize];
  u64 bits;
  u32 c;
  int depth;
  const u32* const children = son.get();
  // The climb left over from the last symbol goes on beside the walk, a level of each at a
  // time, so that the two chains of loads overlap. Up to its next exchange the climb only
  // raises frequencies, which the walk does not look at; an exchange changes children, so
  // the climb is finished first and the walk made again.
  u32 up = pendingClimb;
  pendingClimb = 0;
  for (;;) {
    bits = getbuf;
    c = children[kRoot];
    path[0] = static_cast<u16>(kRoot);
    depth = 1;
    bool exchange = false;
    while (c < static_cast<u32>(kTreeSize) && depth < kTreeSize) {
      const u32 bit = static_cast<u32>(bits >> 63);
      bits <<= 1;
      path[depth++] = static_cast<u16>(c + bit);
      const u32* row = children + bit;
      // Kept from folding back into c + bit, which would lengthen each level by an add.
      asm("" : "+r"(row));
      c = row[c];
      if (up != 0) {
        const u32 k = freq[up] + 1;
        if (k > freq[up + 1]) {
          exchange = true;
          break;
        }
        freq[up] = k;
        up = prnt[up];
      }
    }
    while (!exchange && up != 0) {
      const u32 k = freq[up] + 1;
      if (k > freq[up + 1]) {
        exchange = true;
        break;
      }
      freq[up] = k;
      up = prnt[up];
    }
    if (!exchange) break;
    Climb(up);
    up = 0;
  }
  const int used = depth - 1;
  // A code longer than the bits in hand: with the parent still delivering the copy was short,
  // and at the end of the data the missing bits must reach the status as GetBit reports them.
  if (c < static_cast<u32>(kTreeSize) || used > getlen) return DecodeChar();
  getbuf = bits;
  getlen -= used;
  c -= kTreeSize;
  UpdateAlong(path, depth, c);
  return c;
}

void LZHHuffman::Settle() {
  if (pendingClimb != 0) Climb(pendingClimb);
  pendingClimb = 0;
}

u32 LZHHuffman::DecodePosition() {
  if (getlen >= 16) {
    // The first byte and the up to six bits after it are in hand, and the byte leaves some.
    const u32 first = static_cast<u32>(getbuf >> 56);
    const int length = kTables.dLen[first] + 6;
    const u32 bits = static_cast<u32>(getbuf >> (64 - length));
    getbuf <<= length;
    getlen -= length;
    return (static_cast<u32>(kTables.dCode[first]) << 6) | (bits & 0x3F);
  }
  u32 v = GetByte();
  const u32 high = static_cast<u32>(kTables.dCode[v]) << 6;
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
    if (k & 1) code += 0x80000000u;
    ++length;
    k = prnt[k];
  } while (k != static_cast<u32>(kRoot));
  PutCode(length, code);
  Update(symbol);
}

void LZHHuffman::EncodePosition(u32 position) {
  const u32 upper = position >> 6;
  PutCode(kTables.pLen[upper], static_cast<u32>(kTables.pCode[upper]) << 24);
  PutCode(6, position << 26);
}

void LZHHuffman::PutWord(u32 word) {
  const u16 w = static_cast<u16>(word);
  if (!parent || !parent->Write(2, &w) || parent->GetStatus() != kStreamOk) writesOk = false;
}

void LZHHuffman::PutCode(int length, u32 code) {
  putbuf |= (static_cast<u64>(code) << 32) >> putlen;
  putlen += length;
  while (putlen >= 16) {
    PutWord(static_cast<u32>(putbuf >> 48));
    putbuf <<= 16;
    putlen -= 16;
  }
}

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
      freq[j] = (freq[k] + 1) / 2;
      son[j] = son[k];
      ++j;
    }
  }
  // Rebuild the internal nodes, each inserted where it keeps the frequencies sorted.
  for (int k = 0, n = kCharCount; n < kTreeSize; k += 2, ++n) {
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
  Settle();
  if (freq[kRoot] == kMaxFreq) Reconstruct();
  Climb(prnt[symbol + kTreeSize]);
}

void LZHHuffman::Climb(u32 c) {
  do {
    const u32 k = freq[c] + 1;
    if (k > freq[c + 1]) {
      c = Exchange(c, k);
    } else {
      freq[c] = k;
    }
    c = prnt[c];
  } while (c != 0);
}

// Node c, about to reach frequency k, would pass its right neighbour: it changes places with
// the last node of smaller frequency; returns that place.
u32 LZHHuffman::Exchange(u32 c, u32 k) {
  // The frequencies rise with the index, so the nodes below k after c are a run: counting
  // them in fixed-size probes finds its end without a branch per node.
  u32 l = c + 1;
  for (;;) {
    u32 below = 0;
    for (int j = 1; j <= kRunProbe; ++j) below += k > freq[l + j] ? 1 : 0;
    l += below;
    if (below < kRunProbe) break;
  }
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
  return l;
}

// ---- LZHRStream ----

LZHRStream::LZHRStream() : huffman(new LZHHuffman()), ring(new u8[kRingBytes]()) {
  status = kStreamNoParent;
}

LZHRStream::LZHRStream(StreamIO* newParent) : LZHRStream() { Attach(newParent); }

LZHRStream::~LZHRStream() { Detach(); }

void LZHRStream::Restart() {
  huffman->StartHuff(parent);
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

bool LZHRStream::Write(u32, const void*) {
  status = kStreamBadArgument;
  return false;
}

bool LZHRStream::Read(u32 count, void* buffer) {
  if (status == kStreamNoParent || status == kStreamEnd) return false;
  status = huffman->GetStatus();
  if (status != kStreamOk) return false;
  if (count == 0) return true;
  // The loop works on locals: stores through the byte pointers could alias the members.
  LZHHuffman& coder = *huffman;
  u8* out = static_cast<u8*>(buffer);
  u8* const ringData = ring.get();
  u32 r = static_cast<u32>(ringPos);
  u32 left = count;
  bool ok = true;
  for (;;) {
    if (matchDone < matchLen) {
      const u32 n = std::min(left, static_cast<u32>(matchLen - matchDone));
      CopyMatch(ringData, static_cast<u32>(matchPos + matchDone) & (kRingSize - 1), r, n, out);
      r = (r + n) & (kRingSize - 1);
      out += n;
      matchDone += static_cast<i32>(n);
      left -= n;
      if (left == 0) break;
    }
    const u32 symbol = coder.DecodeCharFast();
    // The compressed data carries no end; once the bits run out the decoder stops rather
    // than hand out bytes decoded from nothing.
    if (coder.GetStatus() != kStreamOk) {
      ok = false;
      break;
    }
    if (symbol < 256) {
      const u8 c = static_cast<u8>(symbol);
      *out++ = c;
      ringData[r] = c;
      r = (r + 1) & (kRingSize - 1);
      if (--left == 0) break;
      continue;
    }
    const u32 back = coder.DecodePosition();
    if (coder.GetStatus() != kStreamOk) {
      ok = false;
      break;
    }
    matchPos = (static_cast<i32>(r) - static_cast<i32>(back) - 1) & (kRingSize - 1);
    matchLen = static_cast<i32>(symbol) - 253;
    matchDone = 0;
  }
  ringPos = static_cast<i32>(r);
  position += count - left;
  if (!ok) status = coder.GetStatus();
  return ok;
}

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

// ---- LZHWStream ----

LZHWStream::LZHWStream()
    : huffman(new LZHHuffman()),
      text(new u8[kRingBytes]()),
      lson(new int[kRingSize + 1]()),
      rson(new int[kRingSize + 257]()),
      dad(new int[kRingSize + 1]()) {
  status = kStreamNoParent;
}

LZHWStream::LZHWStream(StreamIO* newParent) : LZHWStream() { Attach(newParent); }

LZHWStream::~LZHWStream() { Detach(); }

void LZHWStream::Attach(StreamIO* newParent) {
  Detach();
  if (!newParent) return;
  parent = newParent;
  status = newParent->GetStatus();
  huffman->StartHuff(newParent);
  for (int k = kRingSize + 1; k <= kRingSize + 256; ++k) rson[k] = kNil;
  for (int k = 0; k < kRingSize; ++k) dad[k] = kNil;
  s = 0;
  r = kRingSize - kLookahead;
  std::memset(text.get(), kSpace, static_cast<size_t>(r));
  // The lookahead and its mirror are cleared so that a reused stream picks the same matches.
  std::memset(text.get() + r, 0, static_cast<size_t>(kRingBytes - r));
  len = 0;
  primed = 0;
  i = 0;
  lastMatchLength = 0;
  matchPosition = 0;
  matchLength = 0;
  position = 0;
}

void LZHWStream::Detach() {
  if (!parent) return;
  Flush();
  parent = nullptr;
  status = kStreamNoParent;
}

u32 LZHWStream::HasCapability(u32 n) { return FilterCapability(n, kStreamKindLZHW, true); }

bool LZHWStream::SetPosition(i32 pos) {
  if (pos >= 0 && static_cast<u32>(pos) == position && status != kStreamNoParent) return true;
  status = kStreamBadArgument;
  return false;
}

bool LZHWStream::Read(u32, void*) {
  status = kStreamBadArgument;
  return false;
}

void LZHWStream::InsertNode(int node) {
  int cmp = 1;
  const u8* key = &text[node];
  int p = kRingSize + 1 + key[0];
  rson[node] = lson[node] = kNil;
  matchLength = 0;
  for (;;) {
    if (cmp >= 0) {
      if (rson[p] != kNil) {
        p = rson[p];
      } else {
        rson[p] = node;
        dad[node] = p;
        return;
      }
    } else {
      if (lson[p] != kNil) {
        p = lson[p];
      } else {
        lson[p] = node;
        dad[node] = p;
        return;
      }
    }
    int k = 1;
    for (; k < kLookahead; ++k) {
      cmp = static_cast<int>(key[k]) - static_cast<int>(text[p + k]);
      if (cmp != 0) break;
    }
    if (k > kThreshold) {
      const int back = ((node - p) & (kRingSize - 1)) - 1;
      if (k > matchLength) {
        matchPosition = back;
        matchLength = k;
        if (matchLength >= kLookahead) break;
      } else if (k == matchLength && back < matchPosition) {
        matchPosition = back;
      }
    }
  }
  // A full-length match: the new node takes the old one's place in the tree.
  dad[node] = dad[p];
  lson[node] = lson[p];
  rson[node] = rson[p];
  dad[lson[p]] = node;
  dad[rson[p]] = node;
  if (rson[dad[p]] == p) {
    rson[dad[p]] = node;
  } else {
    lson[dad[p]] = node;
  }
  dad[p] = kNil;
}

void LZHWStream::DeleteNode(int p) {
  if (dad[p] == kNil) return;
  int q;
  if (rson[p] == kNil) {
    q = lson[p];
  } else if (lson[p] == kNil) {
    q = rson[p];
  } else {
    q = lson[p];
    if (rson[q] != kNil) {
      do {
        q = rson[q];
      } while (rson[q] != kNil);
      rson[dad[q]] = lson[q];
      dad[lson[q]] = dad[q];
      lson[q] = lson[p];
      dad[lson[p]] = q;
    }
    rson[q] = rson[p];
    dad[rson[p]] = q;
  }
  dad[q] = dad[p];
  if (rson[dad[p]] == p) {
    rson[dad[p]] = q;
  } else {
    lson[dad[p]] = q;
  }
  dad[p] = kNil;
}

void LZHWStream::Prime() {
  for (int k = 1; k <= kLookahead; ++k) InsertNode(r - k);
  InsertNode(r);
  primed = 1;
}

void LZHWStream::EmitToken() {
  if (matchLength > len) matchLength = len;
  if (matchLength <= kThreshold) {
    matchLength = 1;
    huffman->EncodeChar(text[r]);
  } else {
    huffman->EncodeChar(static_cast<u32>(matchLength + 253));
    huffman->EncodePosition(static_cast<u32>(matchPosition));
  }
  i = 0;
  lastMatchLength = matchLength;
}

bool LZHWStream::Write(u32 count, const void* buffer) {
  if (status != kStreamOk) return false;
  if (count == 0) return true;
  Encode(static_cast<const u8*>(buffer), count);
  // A parent that stopped taking words (a full disk) fails the write here instead of
  // leaving the caller with a stream that silently lost its tail.
  if (!huffman->WritesOk()) {
    const u32 parentStatus = parent->GetStatus();
    status = parentStatus != kStreamOk ? parentStatus : kStreamOtherFailure;
    return false;
  }
  return true;
}

void LZHWStream::Encode(const u8* in, u32 count) {
  const u8* const end = in + count;
  if (!primed) {
    while (len < kLookahead && in < end) {
      text[r + len++] = *in++;
      ++position;
    }
    if (len < kLookahead) return;
    Prime();
  }
  for (;;) {
    if (i >= lastMatchLength) EmitToken();
    while (i < lastMatchLength) {
      if (in == end) return;
      const u8 c = *in++;
      DeleteNode(s);
      text[s] = c;
      if (s < kLookahead - 1) text[s + kRingSize] = c;
      s = (s + 1) & (kRingSize - 1);
      r = (r + 1) & (kRingSize - 1);
      InsertNode(r);
      ++position;
      ++i;
    }
  }
}

bool LZHWStream::Flush() {
  if (status == kStreamNoParent) return false;
  if (len > 0) {
    if (!primed) {
      Prime();
    }
    auto advance = [this]() {
      DeleteNode(s);
      s = (s + 1) & (kRingSize - 1);
      r = (r + 1) & (kRingSize - 1);
      if (--len) InsertNode(r);
    };
    // The token emitted last may still owe replacements for bytes that never came.
    if (lastMatchLength > 0) {
      while (i < lastMatchLength) {
        ++i;
        advance();
      }
    }
    while (len > 0) {
      EmitToken();
      while (i < lastMatchLength && len > 0) {
        ++i;
        advance();
      }
    }
  }
  huffman->EncodeEnd();
  const bool ok = huffman->WritesOk();
  parent = nullptr;
  status = kStreamNoParent;
  return ok;
}

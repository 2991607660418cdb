// Fixed vectors for the LZH coder, made without it: one coded by hand, and longer ones by a
// second encoder written here from the format alone. Round trips of the coder cannot catch a
// fault its encoder and decoder share; these compare the bytes themselves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/LZHStream.h"
#include "foundation/MemStream.h"
#include "foundation/tests/TestStreams.h"

namespace {

// The format: LZSS over a 4096-byte ring of spaces, tokens coded with the adaptive Huffman
// tree of 314 symbols (literals, then match lengths 3 to 60), a match position as a fixed
// prefix code for its upper 6 bits and its lower 6 bits verbatim; bits in 16-bit groups,
// first bit most significant, each group stored low byte first; a last partial group padded
// with zero bits and followed by a zero group. Matches are found here by looking at every
// earlier position, so the inputs below are made so that their longest match is unique.
class ReferenceEncoder {
 public:
  static constexpr int kChars = 314, kNodes = 627, kRoot = 626, kLongest = 60;

  ReferenceEncoder() : freq(kNodes + 1), parent(kNodes + kChars), child(kNodes) {
    for (int i = 0; i < kChars; ++i) {
      freq[i] = 1;
      child[i] = i + kNodes;
      parent[i + kNodes] = i;
    }
    for (int i = 0, j = kChars; j <= kRoot; i += 2, ++j) {
      freq[j] = freq[i] + freq[i + 1];
      child[j] = i;
      parent[i] = parent[i + 1] = j;
    }
    freq[kNodes] = 0xFFFFFFFFu;
    parent[kRoot] = 0;
  }

  std::vector<u8> Encode(const std::string& text) {
    const int n = static_cast<int>(text.size());
    for (int at = 0; at < n;) {
      const int ahead = std::min(kLongest, n - at);
      int best = 0, distance = 0;
      for (int from = at - 1; from >= 0 && from >= at - 4095; --from) {
        int k = 0;
        while (k < ahead &&
               text[static_cast<size_t>(from + k)] == text[static_cast<size_t>(at + k)])
          ++k;
        if (k > best) {
          best = k;
          distance = at - from;
        }
      }
      if (best <= 2) {
        Symbol(static_cast<u8>(text[static_cast<size_t>(at)]));
        ++at;
        continue;
      }
      Symbol(best + 253);
      Position(static_cast<u32>(distance - 1));
      at += best;
    }
    std::vector<u8> out;
    if (bits.size() % 16) bits.resize((bits.size() / 16 + 2) * 16, false);
    for (size_t w = 0; w < bits.size(); w += 16) {
      u32 word = 0;
      for (size_t b = 0; b < 16; ++b) word = word << 1 | (bits[w + b] ? 1 : 0);
      out.push_back(static_cast<u8>(word));
      out.push_back(static_cast<u8>(word >> 8));
    }
    return out;
  }

 private:
  // The path from the root to the symbol's leaf: 1 where the node on it has an odd index.
  void Symbol(int symbol) {
    std::vector<bool> path;
    for (int node = parent[symbol + kNodes]; node != kRoot; node = parent[node]) {
      path.push_back(node & 1);
    }
    bits.insert(bits.end(), path.rbegin(), path.rend());
    Update(symbol);
  }

  // The fixed code of the upper 6 bits: 1 code of 3 bits, 3 of 4, 8 of 5, 12 of 6, 24 of 7
  // and 16 of 8, assigned in canonical order.
  void Position(u32 position) {
    const int counts[][2] = {{3, 1}, {4, 3}, {5, 8}, {6, 12}, {7, 24}, {8, 16}};
    u32 code = 0, upper = position >> 6, index = 0;
    int length = 3;
    for (const auto& [len, count] : counts) {
      code <<= len - length;
      length = len;
      if (upper < index + static_cast<u32>(count)) {
        code += upper - index;
        break;
      }
      code += static_cast<u32>(count);
      index += static_cast<u32>(count);
    }
    for (int b = length - 1; b >= 0; --b) bits.push_back((code >> b) & 1);
    for (int b = 5; b >= 0; --b) bits.push_back((position >> b) & 1);
  }

  // Frequencies up from the leaf; a node that now outweighs its right neighbour changes
  // place with the last node lighter than it. The inputs here stay far below a rebuild.
  void Update(int symbol) {
    int c = parent[symbol + kNodes];
    do {
      const u32 k = ++freq[c];
      int l = c + 1;
      if (k > freq[l]) {
        while (k > freq[++l]) {}
        --l;
        freq[c] = freq[l];
        freq[l] = k;
        const int i = child[c];
        parent[i] = l;
        if (i < kNodes) parent[i + 1] = l;
        const int j = child[l];
        child[l] = i;
        parent[j] = c;
        if (j < kNodes) parent[j + 1] = c;
        child[c] = j;
        c = l;
      }
      c = parent[c];
    } while (c != 0);
  }

  std::vector<u32> freq;
  std::vector<int> parent;
  std::vector<int> child;
  std::vector<bool> bits;
};

std::vector<u8> OurEncoding(const std::string& text) {
  VectorStream sink;
  LZHWStream w(&sink);
  EXPECT_TRUE(w.Write(static_cast<u32>(text.size()), text.data()));
  EXPECT_TRUE(w.Flush());
  return sink.data;
}

std::string OurDecoding(std::vector<u8> coded, size_t n) {
  MemRWStream mem(static_cast<u32>(coded.size()), coded.data());
  LZHRStream r(&mem);
  std::string out(n, '\0');
  EXPECT_TRUE(r.Read(static_cast<u32>(n), out.data()));
  return out;
}

}  // namespace

// 'A' in the first tree: leaf 65 hangs below nodes 346, 487, 557, 592, 610, 619, 623 and 625,
// so its code from the root is 1 1 1 0 0 1 1 0 1; one group 0xE680, then the zero group.
TEST(LZHVector, OneLiteralCodedByHand) {
  const std::vector<u8> coded = {0x80, 0xE6, 0x00, 0x00};
  EXPECT_EQ(OurEncoding("A"), coded);
  EXPECT_EQ(ReferenceEncoder().Encode("A"), coded);
  EXPECT_EQ(OurDecoding(coded, 1), "A");
}

TEST(LZHVector, MatchesAndLiteralsEqualAnIndependentEncoder) {
  const std::string texts[] = {
      "AB",
      // literals only, as many as change the tree's shape many times over
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
      // a match of 16 and one of 26 far back, a run that matches itself, a match cut short by
      // the end of the input
      "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789ABCDEFGHIJKLMNOPxyzmmmmmmmmmm"
      "0123456789ABCDEFGHIJKLMNOPQRSTU",
      // the longest match, 60 bytes, and a position past the first 64 (upper bits not zero)
      std::string("0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ!#$%&()*+,-.") +
          "<=>?@[]^_{|}~" + "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWX;",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    const std::vector<u8> expected = ReferenceEncoder().Encode(text);
    EXPECT_EQ(OurEncoding(text), expected);
    EXPECT_EQ(OurDecoding(expected, text.size()), text);
  }
}

// Tagged, sized chunks of a parent stream presented as streams of their own. A block keeps
// every transfer inside its chunk and on close leaves the parent exactly after the chunk,
// padding included, which is how volume archives are walked and written.
//
// On disk: a 4-character tag (read as a little-endian u32), a size word whose bits 0-30 give
// the data size and whose bit 31 selects padding to 4 bytes (clear: to 2), the data, then
// zero padding. A size of 0 in a header being written means "not known yet": the writer
// fills it in on close, which needs a parent that can seek.
#pragma once

#include "foundation/Stream.h"

// Four characters in file order as the little-endian word a block header holds.
constexpr u32 MakeBlockTag(char a, char b, char c, char d) {
  return static_cast<u32>(static_cast<u8>(a)) | (static_cast<u32>(static_cast<u8>(b)) << 8) |
         (static_cast<u32>(static_cast<u8>(c)) << 16) |
         (static_cast<u32>(static_cast<u8>(d)) << 24);
}

constexpr u32 kBlockPadToFour = 0x80000000u;
constexpr u32 kBlockSizeMask = 0x7FFFFFFFu;

class BlockStream : public StreamIO {
 public:
  BlockStream() { status = kStreamNotOpen; }

  u32 GetSize() const { return sizeWord & kBlockSizeMask; }
  // The bytes the block occupies in its parent: header, data and padding.
  u32 GetExtent() const { return AlignUp(GetSize(), (sizeWord & kBlockPadToFour) != 0) + 8; }
  static u32 AlignUp(u32 n, bool toFour) { return toFour ? (n + 3) & ~3u : (n + 1) & ~1u; }

  u32 GetTag() const { return tag; }
  u32 GetSizeWord() const { return sizeWord; }
  i32 GetBlockStart() const { return blockStart; }
  StreamIO* GetParent() const { return parent; }
  bool IsOpen() const { return parent != nullptr; }

  i32 GetPosition() override;
  bool SetPosition(i32 pos) override;
  u32 HasCapability(u32 n) override { return parent ? parent->HasCapability(n) : 0; }
  bool Flush() override;
  bool Write(u32 count, const void* buffer) override;
  bool Read(u32 count, void* buffer) override;

 protected:
  bool Transfer(bool writing, u32 count, void* buffer);
  // Reads the 8-byte header at the parent's position; false (detached) when it cannot.
  bool OpenHeader(StreamIO* newParent);
  void Detach();

  StreamIO* parent = nullptr;
  u32 tag = 0;
  u32 sizeWord = 0;
  i32 position = 0;    // the parent position this stream believes current
  i32 blockStart = 0;  // parent position of the header's first byte
};

// Writes a new block, or reopens an existing one for rewriting in place.
class BlockRWStream : public BlockStream {
 public:
  BlockRWStream() = default;
  ~BlockRWStream() override { CloseBlock(); }

  // size is the final data size when known, else 0 to have Close fill it in.
  bool Open(StreamIO* newParent, u32 newTag, u32 size, bool toFour);
  bool OpenExisting(StreamIO* newParent);
  bool OpenExisting(StreamIO* newParent, u32 expectedTag);
  void Close() override { CloseBlock(); }
  // Close that tells whether the header patch and the move past the block succeeded.
  bool CloseBlock();
};

class BlockRStream : public BlockStream {
 public:
  BlockRStream() = default;
  ~BlockRStream() override { BlockRStream::Close(); }

  bool OpenAny(StreamIO* newParent) { return Reopen(newParent); }
  // A mismatching tag closes the block, which skips the parent past it.
  bool Open(StreamIO* newParent, u32 expectedTag);
  void Close() override;

 private:
  bool Reopen(StreamIO* newParent);
};

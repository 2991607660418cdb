// The unpadded chunk framing shared by the bitmap, bitmap-array, font and palette files: a
// 4-character tag read as a little-endian u32, a u32 body size, then the body. A container
// chunk ("PBMP", "PBMA", "PFNT", "PPAL") carries the following chunks as its body, and its
// "head" chunk says how many chunks follow it.
#pragma once

#include "foundation/Stream.h"
#include "foundation/Types.h"

constexpr u32 MakeChunkTag(char a, char b, char c, char d) {
  return static_cast<u32>(static_cast<u8>(a)) | (static_cast<u32>(static_cast<u8>(b)) << 8) |
         (static_cast<u32>(static_cast<u8>(c)) << 16) |
         (static_cast<u32>(static_cast<u8>(d)) << 24);
}

constexpr u32 kTagPBMP = MakeChunkTag('P', 'B', 'M', 'P');
constexpr u32 kTagPBMA = MakeChunkTag('P', 'B', 'M', 'A');
constexpr u32 kTagPFNT = MakeChunkTag('P', 'F', 'N', 'T');
constexpr u32 kTagPPAL = MakeChunkTag('P', 'P', 'A', 'L');
constexpr u32 kTagHead = MakeChunkTag('h', 'e', 'a', 'd');
constexpr u32 kTagData = MakeChunkTag('d', 'a', 't', 'a');
constexpr u32 kTagDETL = MakeChunkTag('D', 'E', 'T', 'L');
constexpr u32 kTagMIPL = MakeChunkTag('M', 'I', 'P', 'L');
constexpr u32 kTagUser = MakeChunkTag('u', 's', 'e', 'r');
constexpr u32 kTagRmap = MakeChunkTag('r', 'm', 'a', 'p');
constexpr u32 kTagPspl = MakeChunkTag('p', 's', 'p', 'l');
constexpr u32 kTagPtpl = MakeChunkTag('p', 't', 'p', 'l');
constexpr u32 kTagPcmt = MakeChunkTag('p', 'c', 'm', 't');
constexpr u32 kTagRIFF = MakeChunkTag('R', 'I', 'F', 'F');
constexpr u32 kTagPAL = MakeChunkTag('P', 'A', 'L', ' ');

// Diagnostic line of the graphics loaders: a bad file is named here before the load fails.
void GfxDebug(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Moves to an absolute position, refusing anything a 32-bit stream cannot address.
bool StreamSeek(StreamIO& stream, i64 position);

// Walks the chunks of one container. The count from "head" and the container's own size both
// end the walk, whichever comes first: a writer that counted a chunk it never wrote then
// cannot make the reader swallow the next bitmap's chunks. Every chunk must lie inside its
// container, and after each chunk the stream is put exactly at the chunk's end.
class ChunkReader {
 public:
  enum Result { kChunk, kDone, kFail };

  // end: the end of the enclosing container's body when the caller already read its header.
  explicit ChunkReader(StreamIO& stream, i64 end = -1);

  // Reads the next chunk header. kDone when the count is used up or the container ends.
  Result Next();
  // The current chunk is a container: its body is the chunks that follow.
  void EnterContainer();
  void SetChunksLeft(u32 count) { chunksLeft = count; }
  bool ChunksKnown() const { return chunksLeft >= 0; }
  i64 ChunksLeft() const { return chunksLeft; }
  // Puts the stream at the end of the current chunk; false when the body was overrun or the
  // stream cannot seek there.
  bool EndChunk();
  // Puts the stream at the end of the container, when its size is known.
  bool Leave();

  bool IsFirst() const { return index == 1; }
  // Bytes of the current body not yet read.
  i64 BodyLeft() const;
  // The current chunk's end, for a nested reader that carries on inside it.
  i64 BodyEnd() const { return bodyEnd; }
  i64 ContainerEnd() const { return end; }
  i64 ChunkStart() const { return bodyStart - 8; }

  u32 tag = 0;
  u32 size = 0;

 private:
  StreamIO& stream;
  i64 end;
  i64 chunksLeft = -1;
  i64 bodyStart = 0;
  i64 bodyEnd = 0;
  int index = 0;
};

// Writes a chunk header.
inline bool WriteChunkHeader(StreamIO& stream, u32 tag, u32 size) {
  stream.WriteU32(tag);
  return stream.WriteU32(size);
}

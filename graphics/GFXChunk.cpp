/*
 * Steps through tagged, sized chunks in a stream. Next reads a header and sets the body's bounds,
 * the caller reads what it wants of the body, and EndChunk moves to the body's end, where the
 * following Next expects to start. EnterContainer narrows the walk to the current body, and Leave
 * ends it.
 */
#include "graphics/GFXChunk.h"

#include <cstdarg>
#include <cstdio>

#include "platform/kernel/System.h"

void GfxDebug(const char* format, ...) {
  char line[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  plat::OutputDebugString(line);
}

bool StreamSeek(StreamIO& stream, i64 position) {
  if (position < 0 || position > 0x7FFFFFFF) return false;
  if (stream.GetPosition() == position) return stream.GetStatus() == kStreamOk;
  return stream.SetPosition(static_cast<i32>(position));
}

ChunkReader::ChunkReader(StreamIO& stream, i64 end) : stream(stream), end(end) {}

ChunkReader::Result ChunkReader::Next() {
  if (chunksLeft == 0) return kDone;
  const i64 at = stream.GetPosition();
  if (end >= 0 && at >= end) return kDone;
  // A negative count means not yet known, so it is left alone.
  if (chunksLeft > 0) --chunksLeft;
  ++index;
  if (!stream.ReadU32(&tag) || !stream.ReadU32(&size)) {
    GfxDebug("chunk header cut short at %lld\n", static_cast<long long>(at));
    return kFail;
  }
  // A header at 100 with size 20 gives a body from 108 to 128. The sums are 64-bit, so a huge size
  // cannot wrap.
  bodyStart = at + 8;
  bodyEnd = bodyStart + size;
  // A Windows bitmap starts with "BM" and the file size; its "size" is no chunk size.
  if ((tag & 0xFFFF) == 0x4D42) return kChunk;
  if (bodyEnd > 0x7FFFFFFF || (end >= 0 && bodyEnd > end)) {
    GfxDebug("chunk %.4s of %u bytes runs past its container\n",
             reinterpret_cast<const char*>(&tag), size);
    return kFail;
  }
  return kChunk;
}

void ChunkReader::EnterContainer() {
  end = bodyEnd;
  // With the body emptied, EndChunk stays at bodyStart, where the first inner header lies.
  bodyEnd = bodyStart;
}

i64 ChunkReader::BodyLeft() const { return bodyEnd - stream.GetPosition(); }

bool ChunkReader::EndChunk() {
  const i64 at = stream.GetPosition();
  if (at > bodyEnd || (end >= 0 && bodyEnd > end)) {
    GfxDebug("chunk %.4s read past its end\n", reinterpret_cast<const char*>(&tag));
    return false;
  }
  if (!StreamSeek(stream, bodyEnd)) {
    GfxDebug("chunk %.4s cannot be skipped\n", reinterpret_cast<const char*>(&tag));
    return false;
  }
  return true;
}

bool ChunkReader::Leave() {
  if (end < 0) return true;
  return StreamSeek(stream, end);
}

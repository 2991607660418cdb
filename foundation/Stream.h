// The one stream interface every byte of the program passes through: a sticky status code,
// absolute positioning and a capability query. File, memory, block, run-length, LZH and
// volume streams derive from it.
#pragma once

#include "foundation/Types.h"

// Status codes; a non-zero status stays until an operation clears or replaces it.
enum StreamStatus : u32 {
  kStreamOk = 0,
  kStreamOsFailure = 1,     // a known kind of system failure, or a memory write past the end
  kStreamEnd = 2,           // end of stream: a short read, a block clamped at its size
  kStreamOtherFailure = 3,  // any other failure
  kStreamBadArgument = 4,   // bad argument or unsupported operation
  kStreamNotOpen = 5,
  kStreamNoParent = 6,  // a filter stream not attached to a parent
};

// Capability query codes.
enum StreamCapability : u32 {
  kStreamCapKind = 0,
  kStreamCapWrite = 1,
  kStreamCapRead = 2,
  kStreamCapSeek = 3,
  kStreamCapFilter = 4,
};

// Kind codes answered for kStreamCapKind.
enum StreamKind : u32 {
  kStreamKindBase = 0,
  kStreamKindFileRW = 1,
  kStreamKindFileR = 2,
  kStreamKindFileW = 3,
  kStreamKindMemRW = 4,
  kStreamKindRLER = 7,
  kStreamKindRLEW = 8,
  kStreamKindLZHR = 9,
  kStreamKindLZHW = 10,
};

class StreamIO {
 public:
  StreamIO() = default;
  StreamIO(const StreamIO&) = delete;
  StreamIO& operator=(const StreamIO&) = delete;

  virtual u32 GetStatus() const { return status; }
  virtual ~StreamIO() { DestructBase(); }
  virtual i32 GetPosition() { return 0; }
  virtual bool SetPosition(i32 pos) {
    (void)pos;
    return true;
  }
  virtual u32 HasCapability(u32 n) {
    (void)n;
    return 0;
  }
  virtual bool Flush() { return true; }
  // The count comes before the buffer.
  virtual bool Write(u32 count, const void* buffer) {
    (void)count;
    (void)buffer;
    return true;
  }
  virtual bool Read(u32 count, void* buffer) {
    (void)count;
    (void)buffer;
    return true;
  }
  virtual void Close() {}

  void ClearStatus() { status = kStreamOk; }

  // Little-endian field helpers: one Read or Write each, returning its result.
  bool ReadU8(u8* out) { return Read(1, out); }
  bool ReadU16(u16* out) { return Read(2, out); }
  bool ReadU32(u32* out) { return Read(4, out); }
  bool ReadBytes(u32 n, void* out) { return Read(n, out); }
  // Stores what was read (or the untouched temporary) and reports whether the status is 0.
  bool ReadU32AndCheck(u32* out) {
    u32 value = 0;
    Read(4, &value);
    *out = value;
    return GetStatus() == kStreamOk;
  }
  bool WriteU8(u8 v) { return Write(1, &v); }
  bool WriteU16(u16 v) { return Write(2, &v); }
  bool WriteU32(u32 v) { return Write(4, &v); }
  bool WriteBytes(u32 n, const void* p) { return Write(n, p); }

  u32 lastCount = 0;
  u32 status = kStreamOk;

 protected:
  // The base destructor flushes through the base Flush only; derived classes close first.
  void DestructBase() { StreamIO::Flush(); }
};

inline bool StreamReadByte(StreamIO& stream, u8* out) { return stream.ReadU8(out); }

// Moves a stream that cannot seek on its own forward by reading and dropping count bytes
// (the decoding filters seek this way). True when every byte was read and the status is 0.
inline bool SkipByReading(StreamIO& stream, u32 count) {
  u8 scratch[512];
  while (count > sizeof scratch) {
    if (!stream.Read(sizeof scratch, scratch)) return false;
    count -= sizeof scratch;
  }
  return stream.Read(count, scratch) && stream.GetStatus() == kStreamOk;
}

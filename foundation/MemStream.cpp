#include "foundation/MemStream.h"

#include <cstring>

void MemRWStream::Attach(u32 size, void* buffer) {
  begin = cursor = static_cast<u8*>(buffer);
  end = begin + size;
  status = kStreamOk;
}

void MemRWStream::Close() {
  begin = end = cursor = nullptr;
  status = kStreamNotOpen;
}

bool MemRWStream::SetPosition(i32 pos) {
  if (status == kStreamEnd) status = kStreamOk;
  if (status != kStreamOk) return false;
  if (pos >= 0 && static_cast<i64>(pos) <= end - begin) {
    cursor = begin + pos;
    return true;
  }
  return EndOfBuffer(false);
}

u32 MemRWStream::HasCapability(u32 n) {
  switch (n) {
    case kStreamCapKind:
      return kStreamKindMemRW;
    case kStreamCapWrite:
    case kStreamCapRead:
    case kStreamCapSeek:
      return 1;
    default:
      return 0;
  }
}

bool MemRWStream::Write(u32 count, const void* buffer) {
  if (status != kStreamOk) return false;
  const u64 room = static_cast<u64>(end - cursor);
  if (count <= room) {
    if (count) std::memcpy(cursor, buffer, count);
    cursor += count;
    return true;
  }
  if (room) std::memcpy(cursor, buffer, room);
  cursor = end;
  return EndOfBuffer(true);
}

bool MemRWStream::Read(u32 count, void* buffer) {
  if (status != kStreamOk) return false;
  const u64 room = static_cast<u64>(end - cursor);
  if (count <= room) {
    if (count) std::memcpy(buffer, cursor, count);
    cursor += count;
    return true;
  }
  if (room) std::memcpy(buffer, cursor, room);
  cursor = end;
  return EndOfBuffer(false);
}

// A transfer that ran into the end of the buffer, or a seek out of range. Only a failing
// seek reaches here with the cursor short of the end, and that is always status 1.
bool MemRWStream::EndOfBuffer(bool writing) {
  if (cursor == end) {
    status = writing ? kStreamOsFailure : kStreamEnd;
  } else {
    status = kStreamOsFailure;
  }
  return false;
}

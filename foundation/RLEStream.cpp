/*
 * Decodes and encodes run-length records as filters over a parent stream, which they use but do
 * not own. The reader keeps what is left of a half-delivered record between calls, so a Read may
 * begin or end anywhere inside one. The writer holds back the current run and up to 127 literals
 * until a later record pushes them out or Flush or Detach writes them, so the parent must outlive
 * the attachment. A failed transfer to or from the parent becomes the filter's own sticky status
 * and stops further work.
 */
#include "foundation/RLEStream.h"

#include <algorithm>
#include <cstring>

namespace {

u32 FilterCapability(u32 n, u32 kind, bool writes) {
  switch (n) {
    case kStreamCapKind:
      return kind;
    case kStreamCapWrite:
      return writes ? 1 : 0;
    case kStreamCapRead:
      return writes ? 0 : 1;
    case kStreamCapSeek:
      return writes ? 0 : 1;
    case kStreamCapFilter:
      return 1;
    default:
      return 0;
  }
}

}  // namespace

// ---- RLERStream ----

void RLERStream::Attach(StreamIO* newParent) {
  // Detaching first ends the use of the old parent. The new parent's status is then taken over, so
  // a parent that has already failed leaves the filter refusing reads from the start.
  Detach();
  Restart();
  status = kStreamNoParent;
  if (!newParent) return;
  parent = newParent;
  status = newParent->GetStatus();
}

void RLERStream::Restart() {
  runByte = 0;
  runLeft = 0;
  literalLeft = 0;
  position = 0;
}

void RLERStream::Detach() {
  if (!parent) return;
  Flush();
  parent = nullptr;
  status = kStreamNoParent;
}

u32 RLERStream::HasCapability(u32 n) { return FilterCapability(n, kStreamKindRLER, false); }

bool RLERStream::Write(u32, const void*) {
  status = kStreamBadArgument;
  return false;
}

// A parent that cuts a transfer short (a block at its end answers true with status 2) has not
// delivered the bytes asked for; decoding them would hand out whatever the buffer held.
bool RLERStream::ParentRead(u32 count, void* buffer) {
  if (parent->Read(count, buffer) && parent->GetStatus() == kStreamOk) return true;
  const u32 parentStatus = parent->GetStatus();
  status = parentStatus != kStreamOk ? parentStatus : kStreamEnd;
  return false;
}

bool RLERStream::Read(u32 count, void* buffer) {
  if (status != kStreamOk) return false;
  if (count == 0) return true;
  u8* out = static_cast<u8*>(buffer);
  // The coded bytes 0x85 0x41 0x02 0x42 0x43 stand for AAAAABC: a Read of 6 delivers five A and
  // one B and leaves literalLeft at 1 for the next call. A record of length zero delivers nothing,
  // and the loop goes on to the next head.
  for (;;) {
    if (literalLeft == 0) {
      while (runLeft > 0 && count > 0) {
        *out++ = runByte;
        --runLeft;
        --count;
        ++position;
      }
    } else {
      const u32 n = std::min<u32>(static_cast<u32>(literalLeft), count);
      if (!ParentRead(n, out)) return false;
      out += n;
      literalLeft = static_cast<i8>(literalLeft - n);
      count -= n;
      position += n;
    }
    // Tested before the next head byte is fetched: a caller that asks for exactly what was written
    // never makes the parent read past the coded data.
    if (count == 0) return true;
    u8 c = 0;
    if (!ParentRead(1, &c)) return false;
    if (c & 0x80) {
      runLeft = static_cast<i8>(c & 0x7F);
      if (!ParentRead(1, &runByte)) return false;
    } else {
      literalLeft = static_cast<i8>(c);
      runLeft = 0;
    }
  }
}

bool RLERStream::SetPosition(i32 pos) {
  if (status != kStreamOk) return false;
  if (pos < 0) {
    status = kStreamBadArgument;
    return false;
  }
  u32 skip;
  // Going back means decoding again from the parent's position 0, where the coded data must begin.
  // From position 100, a move to 40 rewinds and drops 40 bytes, while a move to 130 drops just 30.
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

// ---- RLEWStream ----

void RLEWStream::Attach(StreamIO* newParent) {
  Detach();
  status = kStreamNoParent;
  if (!newParent) return;
  parent = newParent;
  runByte = 0;
  runLength = 0;
  literalCount = 0;
  position = 0;
  status = newParent->GetStatus();
}

void RLEWStream::Detach() {
  if (!parent) return;
  Flush();
  parent = nullptr;
  status = kStreamNoParent;
}

u32 RLEWStream::HasCapability(u32 n) { return FilterCapability(n, kStreamKindRLEW, true); }

bool RLEWStream::SetPosition(i32 pos) {
  // Nothing already coded can be changed, so the current position is the one target accepted;
  // another sets the sticky status and blocks later writes.
  if (static_cast<u32>(pos) == position && pos >= 0) return true;
  status = kStreamBadArgument;
  return false;
}

bool RLEWStream::Read(u32, void*) {
  status = kStreamBadArgument;
  return false;
}

bool RLEWStream::ParentWrite(u32 count, const void* buffer) {
  if (parent->Write(count, buffer) && parent->GetStatus() == kStreamOk) return true;
  const u32 parentStatus = parent->GetStatus();
  status = parentStatus != kStreamOk ? parentStatus : kStreamOtherFailure;
  return false;
}

bool RLEWStream::WriteLiterals() {
  const u8 head = static_cast<u8>(literalCount);
  literalCount = 0;
  return ParentWrite(1, &head) && ParentWrite(head, literals);
}

bool RLEWStream::EndRun() {
  if (runLength < 3) {
    // At most two bytes join the literals, so 125 held ones still leave room and 126 do not. A
    // count of 128 would overrun the buffer and give the head byte 0x80, which marks a run.
    if (literalCount >= 126 && !WriteLiterals()) return false;
    for (i8 k = 0; k < runLength; ++k) literals[literalCount++] = runByte;
  } else {
    // Literals held back came before this run in the plain data, so they must reach the parent
    // first.
    if (literalCount != 0 && !WriteLiterals()) return false;
    const u8 record[2] = {static_cast<u8>(0x80 | runLength), runByte};
    if (!ParentWrite(2, record)) return false;
  }
  runLength = 0;
  return true;
}

bool RLEWStream::Write(u32 count, const void* buffer) {
  if (status != kStreamOk) return false;
  if (count == 0) return true;
  const u8* in = static_cast<const u8*>(buffer);
  const u8* const end = in + count;
  if (runLength == 0) {
    runByte = *in++;
    runLength = 1;
    ++position;
  }
  while (in < end) {
    const u8 c = *in++;
    // The length has seven bits, so a run is closed at 127 even if the byte repeats: 130 equal
    // bytes become a run of 127 and a new one of 3.
    if (c == runByte && runLength < 127) {
      ++runLength;
    } else {
      if (!EndRun()) return false;
      runByte = c;
      runLength = 1;
    }
    ++position;
  }
  return true;
}

bool RLEWStream::Flush() {
  if (status != kStreamOk) return false;
  bool ok = true;
  // A short run joins the literals before they are written, while a long run must follow them.
  // Flushing in the middle of a run splits it into two records, which still decode to the same
  // bytes.
  if (runLength > 0 && runLength < 3) ok = EndRun();
  if (ok && literalCount != 0) ok = WriteLiterals();
  if (ok && runLength >= 3) ok = EndRun();
  runLength = 0;
  literalCount = 0;
  return ok;
}

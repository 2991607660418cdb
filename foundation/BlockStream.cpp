/*
 * Confines reads, writes and seeks to one chunk of a parent stream and moves the parent past it on
 * close. position and blockStart are kept in parent coordinates, with the data starting 8 bytes
 * after blockStart. An open call reads or writes the header, Read and Write then meet in Transfer,
 * and closing works out the chunk's end from GetExtent before Detach. Since the parent may be
 * shared, Transfer first brings it back to position.
 */
#include "foundation/BlockStream.h"

i32 BlockStream::GetPosition() {
  if (status != kStreamOk && status != kStreamEnd) return 0;
  // With blockStart 100 and position 120, the caller sees 12.
  return position - blockStart - 8;
}

bool BlockStream::SetPosition(i32 pos) {
  if (!parent || (status != kStreamOk && status != kStreamEnd)) return false;
  if (pos < 0) {
    status = kStreamBadArgument;
    return false;
  }
  // A seek back inside the block ends an earlier end-of-block, as it does for file and
  // memory streams; otherwise a reader that hit the end once could never report success again.
  u32 newStatus = kStreamOk;
  // A nonzero size bounds the seek: offset 15 in a 10-byte block becomes 10 with status
  // kStreamEnd, yet the call returns true. Size 0 means the length is still open, so no bound
  // applies.
  if (GetSize() != 0 && static_cast<u32>(pos) > GetSize()) {
    pos = static_cast<i32>(GetSize());
    newStatus = kStreamEnd;
  }
  const i64 target = static_cast<i64>(blockStart) + 8 + pos;
  if (target > 0x7FFFFFFF) {
    status = kStreamBadArgument;
    return false;
  }
  if (target != position) {
    if (!parent->SetPosition(static_cast<i32>(target))) {
      position = parent->GetPosition();
      status = kStreamOtherFailure;
      return false;
    }
  }
  position = static_cast<i32>(target);
  status = newStatus;
  return true;
}

bool BlockStream::Flush() {
  if (!parent || (status != kStreamOk && status != kStreamEnd)) return false;
  if (!parent->Flush()) {
    status = kStreamOtherFailure;
    return false;
  }
  return true;
}

bool BlockStream::Write(u32 count, const void* buffer) {
  // Unlike Read, writing stops at an end of block until a seek inside the block restores
  // kStreamOk.
  if (status != kStreamOk) return false;
  return Transfer(true, count, const_cast<void*>(buffer));
}

bool BlockStream::Read(u32 count, void* buffer) {
  // Reading goes on after an end of block once the caller seeked back, but never on a
  // closed block (there is no parent to read from) or after a parent failure.
  if (!parent) {
    status = kStreamNotOpen;
    lastCount = 0;
    return false;
  }
  if (status != kStreamOk && status != kStreamEnd) {
    lastCount = 0;
    return false;
  }
  return Transfer(false, count, buffer);
}

bool BlockStream::Transfer(bool writing, u32 count, void* buffer) {
  if (!parent) {
    status = kStreamNotOpen;
    lastCount = 0;
    return false;
  }
  if (parent->GetPosition() != position) {
    if (!parent->SetPosition(position)) {
      status = kStreamOtherFailure;
      lastCount = 0;
      return false;
    }
  }
  if (GetSize() != 0) {
    const i64 end = static_cast<i64>(blockStart) + 8 + GetSize();
    // A request across the end is shortened, not refused. With 10 data bytes and 8 consumed,
    // asking for 4 moves 2, sets kStreamEnd and returns true with lastCount 2, so callers must
    // check lastCount. The next call finds nothing left and returns false.
    if (static_cast<i64>(position) + count > end) {
      status = kStreamEnd;
      const i64 left = end - position;
      count = left > 0 ? static_cast<u32>(left) : 0;
      if (count == 0) {
        lastCount = 0;
        return false;
      }
    }
  }
  const bool ok = writing ? parent->Write(count, buffer) : parent->Read(count, buffer);
  if (!ok) {
    position = parent->GetPosition();
    status = kStreamOtherFailure;
    lastCount = parent->lastCount;
    return false;
  }
  position += static_cast<i32>(count);
  lastCount = count;
  return true;
}

bool BlockStream::OpenHeader(StreamIO* newParent) {
  parent = newParent;
  blockStart = newParent->GetPosition();
  u32 header[2] = {0, 0};
  if (!newParent->Read(8, header) || newParent->GetStatus() != kStreamOk) {
    Detach();
    return false;
  }
  tag = header[0];
  sizeWord = header[1];
  position = blockStart + 8;
  status = kStreamOk;
  return true;
}

// tag and sizeWord survive, so they can still be queried after closing.
void BlockStream::Detach() {
  parent = nullptr;
  blockStart = 0;
  position = 0;
  status = kStreamNotOpen;
}

// ---- BlockRWStream ----

bool BlockRWStream::Open(StreamIO* newParent, u32 newTag, u32 size, bool toFour) {
  // Done before reading the parent's position: when the previous block lives in the same parent,
  // closing it moves the parent to where this header belongs.
  CloseBlock();
  if (!newParent || newParent->GetStatus() != kStreamOk) return false;
  parent = newParent;
  tag = newTag;
  // Size 5 padded to four gives 0x80000005 and an extent of 16; padded to two, the extent is 14.
  sizeWord = (size & kBlockSizeMask) | (toFour ? kBlockPadToFour : 0);
  blockStart = newParent->GetPosition();
  const u32 header[2] = {tag, sizeWord};
  if (!newParent->Write(8, header) || newParent->GetStatus() != kStreamOk) {
    Detach();
    return false;
  }
  position = blockStart + 8;
  status = kStreamOk;
  return true;
}

bool BlockRWStream::OpenExisting(StreamIO* newParent) {
  CloseBlock();
  if (!newParent || newParent->GetStatus() != kStreamOk) return false;
  return OpenHeader(newParent);
}

bool BlockRWStream::OpenExisting(StreamIO* newParent, u32 expectedTag) {
  if (!OpenExisting(newParent)) return false;
  if (tag != expectedTag) {
    CloseBlock();
    return false;
  }
  return true;
}

bool BlockRWStream::CloseBlock() {
  if (!parent) return true;
  bool ok = true;
  if (GetSize() == 0) {
    // The position at closing decides the size, not the furthest byte written. With blockStart 100
    // and position 113, the size becomes 5 and the block ends at 114.
    const i64 written = static_cast<i64>(position) - blockStart - 8;
    sizeWord |= static_cast<u32>(written) & kBlockSizeMask;
    const u32 header[2] = {tag, sizeWord};
    if (!parent->SetPosition(blockStart) || !parent->Write(8, header)) ok = false;
    position = blockStart + 8;
  }
  if (ok) {
    const i64 end = static_cast<i64>(blockStart) + GetExtent();
    if (position != end) {
      if (parent->HasCapability(kStreamCapSeek)) {
        if (!parent->SetPosition(static_cast<i32>(end))) ok = false;
        position = parent->GetPosition();
      }
      const u8 zero = 0;
      // A parent that cannot seek gets the rest of the declared extent as zero bytes, one at a
      // time.
      while (position < end) {
        if (!parent->Write(1, &zero)) {
          ok = false;
          break;
        }
        ++position;
      }
    }
  }
  Detach();
  return ok;
}

// ---- BlockRStream ----

bool BlockRStream::Reopen(StreamIO* newParent) {
  Close();
  if (!newParent || newParent->GetStatus() != kStreamOk) return false;
  return OpenHeader(newParent);
}

bool BlockRStream::Open(StreamIO* newParent, u32 expectedTag) {
  if (!Reopen(newParent)) return false;
  if (tag != expectedTag) {
    Close();
    return false;
  }
  return true;
}

void BlockRStream::Close() {
  if (!parent) return;
  const i64 end = static_cast<i64>(blockStart) + GetExtent();
  if (position != end) {
    if (parent->HasCapability(kStreamCapSeek)) {
      if (end <= 0x7FFFFFFF) parent->SetPosition(static_cast<i32>(end));
    } else {
      u8 scratch = 0;
      while (position < end) {
        // Without seeking, the rest is read and discarded; a truncated parent ends the loop at the
        // first failed read.
        if (!parent->Read(1, &scratch)) break;
        ++position;
      }
    }
  }
  Detach();
}

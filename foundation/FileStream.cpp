/*
 * Implements streams over system file handles, one buffered for reading and the others unbuffered.
 * The reader has two modes: while bufStart is not -1, cursor is the position and the system's file
 * pointer already stands behind the buffered bytes; once the buffer is dropped, the file pointer
 * is the position. Reads drop a used-up buffer at once to keep to this. In each class status gates
 * the transfers, and a seek clears an end of file but no other failure.
 */
#include "foundation/FileStream.h"

#include <cstring>

u32 StreamStatusFromLastError() {
  switch (plat::GetLastError()) {
    case plat::kErrorFileNotFound:
    case plat::kErrorTooManyOpenFiles:
    case plat::kErrorInvalidHandle:
    case plat::kErrorInvalidAccess:
    case plat::kErrorSharingViolation:
    case plat::kErrorHandleDiskFull:
      return kStreamOsFailure;
    default:
      return kStreamOtherFailure;
  }
}

namespace {

// The file pointer as a stream position. A failing query is reported through the status
// (when nothing else is there yet) instead of passing all ones off as a position.
i32 QueryPosition(plat::FileHandle handle, u32& status) {
  // All ones can be the low half of a real offset, so only the last error tells failure from
  // success, and a stale error has to be cleared first.
  plat::SetLastError(plat::kErrorSuccess);
  const u32 pos = plat::SetFilePointer(handle, 0, nullptr, plat::kFileCurrent);
  if (pos == plat::kInvalidSetFilePointer && plat::GetLastError() != plat::kErrorSuccess) {
    if (status == kStreamOk) status = kStreamOtherFailure;
  }
  // Offsets from 2 GB up turn negative here; Fill rejects them.
  return static_cast<i32>(pos);
}

// Status for a handle given to a stream: a usable one is ok, an invalid one carries the
// failure that produced it.
u32 StatusForHandle(plat::FileHandle handle) {
  return handle == plat::kInvalidFileHandle ? StreamStatusFromLastError() : kStreamOk;
}

u32 CapabilityOf(u32 n, u32 kind, bool write, bool read) {
  switch (n) {
    case kStreamCapKind:
      return kind;
    case kStreamCapWrite:
      return write ? 1 : 0;
    case kStreamCapRead:
      return read ? 1 : 0;
    case kStreamCapSeek:
      return 1;
    default:
      return 0;
  }
}

}  // namespace

// ---- FileRStream ----

FileRStream::FileRStream() { status = kStreamNotOpen; }

FileRStream::FileRStream(plat::FileHandle h) : handle(h) { status = StatusForHandle(h); }

FileRStream::FileRStream(const char* name) {
  status = kStreamNotOpen;
  Open(name);
}

FileRStream::~FileRStream() { FileRStream::Close(); }

bool FileRStream::SetErrorFromLastError() {
  status = StreamStatusFromLastError();
  return false;
}

bool FileRStream::Open(const char* name) {
  Close();
  handle = plat::CreateFile(name, plat::kGenericRead, plat::kFileShareRead, plat::kOpenExisting,
                            plat::kFileAttributeNormal);
  if (handle == plat::kInvalidFileHandle) {
    status = kStreamOsFailure;
    return false;
  }
  status = kStreamOk;
  ownsHandle = 1;
  return true;
}

void FileRStream::Attach(plat::FileHandle h) {
  Close();
  status = StatusForHandle(h);
  handle = h;
  // An attached handle stays the caller's: Close forgets it without closing it.
  ownsHandle = 0;
}

void FileRStream::Close() {
  DropBuffer();
  // -1 lifts the read-ahead limit, since it lies below every valid position.
  readAheadEnd = -1;
  if (ownsHandle && handle != plat::kInvalidFileHandle) {
    const bool closed = plat::CloseHandle(handle);
    // The kernel releases the handle even when closing fails, so it is never kept for a
    // second close; the failure stays visible in the status.
    handle = plat::kInvalidFileHandle;
    ownsHandle = 0;
    status = closed ? kStreamNotOpen : kStreamOtherFailure;
    return;
  }
  handle = plat::kInvalidFileHandle;
  ownsHandle = 0;
  status = kStreamNotOpen;
}

i32 FileRStream::GetPosition() {
  if (bufStart != -1) return cursor;
  return QueryPosition(handle, status);
}

bool FileRStream::SetPosition(i32 pos) {
  if (status == kStreamEnd) status = kStreamOk;
  if (status != kStreamOk) return false;
  // A seek within the held bytes costs no system call. With bytes 100 to 163 held, 163 stays in
  // the buffer, while 164 moves the file pointer.
  if (bufStart != -1 && pos >= bufStart && pos <= bufEnd) {
    cursor = pos;
    return true;
  }
  if (plat::SetFilePointer(handle, pos, nullptr, plat::kFileBegin) ==
          plat::kInvalidSetFilePointer &&
      plat::GetLastError() != plat::kErrorSuccess) {
    return SetErrorFromLastError();
  }
  DropBuffer();
  return true;
}

u32 FileRStream::HasCapability(u32 n) { return CapabilityOf(n, kStreamKindFileR, false, true); }

bool FileRStream::Write(u32 count, const void* data) {
  (void)count;
  (void)data;
  // The bad-argument status persists, so a stray write also blocks later reads until the status is
  // reset.
  status = kStreamBadArgument;
  return false;
}

u32 FileRStream::GetSize() {
  if (status != kStreamOk && status != kStreamEnd) return 0;
  plat::SetLastError(plat::kErrorSuccess);
  const u32 size = plat::GetFileSize(handle, nullptr);
  if (size == 0xFFFFFFFFu && plat::GetLastError() != plat::kErrorSuccess) return 0;
  return size;
}

bool FileRStream::Fill(i32 pos) {
  // Callers must hold no buffer: with one, GetPosition would return cursor, and a match would skip
  // the seek although the file pointer stands past the buffered bytes.
  if (GetPosition() != pos) SetPosition(pos);
  DropBuffer();
  if (pos < 0) {
    // Positions past 2 GB do not fit the stream's signed positions.
    status = kStreamOtherFailure;
    return false;
  }
  u32 want = kBufferSize;
  // readAheadEnd caps the fill: with it at 1000 and pos at 900, at most 100 bytes are requested.
  if (readAheadEnd > pos && readAheadEnd - pos < kBufferSize) {
    want = static_cast<u32>(readAheadEnd - pos);
  }
  if (!plat::ReadFile(handle, buffer, want, &lastCount)) return SetErrorFromLastError();
  // The last byte's position must fit a signed 32-bit value; the sum is formed in 64 bits so that
  // it cannot overflow.
  if (static_cast<i64>(pos) + lastCount - 1 > INT32_MAX) {
    status = kStreamOtherFailure;
    return false;
  }
  bufStart = cursor = pos;
  // bufEnd is inclusive: 10 bytes at 100 give 109. Zero bytes give 99, an empty range that leads
  // the readers to report end of file.
  bufEnd = pos + static_cast<i32>(lastCount) - 1;
  return true;
}

bool FileRStream::ReadTwo(u8* out) {
  if (status != kStreamOk) return false;
  if (bufStart == -1 && !Fill(GetPosition())) return false;
  const i32 held = HeldBytes();
  if (held >= 2) {
    std::memcpy(out, buffer + (cursor - bufStart), 2);
    cursor += 2;
  } else if (held == 1) {
    out[0] = buffer[cursor - bufStart];
    // The pair straddles two fills. With 163 the last held byte, next is 164, saved before the
    // buffer is dropped; the fill sets cursor to 164, buffer[0] supplies the second byte and
    // cursor ends at 165.
    const i32 next = bufEnd + 1;
    DropBuffer();
    if (!Fill(next)) return false;
    if (HeldBytes() == 0) {
      DropBuffer();
      status = kStreamEnd;
      return false;
    }
    out[1] = buffer[0];
    cursor += 1;
  } else {
    // A fill at the end of the file holds nothing: there is no first byte either.
    DropBuffer();
    status = kStreamEnd;
    return false;
  }
  // Without this, the next call would find a spent buffer with no bytes held and report end of
  // file too early.
  if (cursor > bufEnd) DropBuffer();
  return true;
}

bool FileRStream::Read(u32 count, void* data) {
  if (count == 2) return ReadTwo(static_cast<u8*>(data));
  if (status != kStreamOk) return false;
  if (count == 0) return true;
  u8* out = static_cast<u8*>(data);
  // Small requests fill the buffer; from kDirectReadSize up, a read with nothing held goes
  // straight to the caller's memory.
  if (bufStart == -1 && count < kDirectReadSize && !Fill(GetPosition())) return false;
  if (bufStart != -1) {
    const u32 held = static_cast<u32>(HeldBytes());
    // A request for 10 with 4 held copies 4, drops the buffer and reads 6 directly. An empty fill
    // copies nothing, and the direct read then comes up short, which sets kStreamEnd.
    const u32 take = count < held ? count : held;
    if (take) std::memcpy(out, buffer + (cursor - bufStart), take);
    cursor += static_cast<i32>(take);
    out += take;
    count -= take;
    // Dropped before reading on, so that the file pointer is the position again.
    if (cursor > bufEnd) DropBuffer();
  }
  if (count) {
    if (!plat::ReadFile(handle, out, count, &lastCount)) return SetErrorFromLastError();
    if (lastCount != count) {
      status = kStreamEnd;
      return false;
    }
  }
  return true;
}

// ---- FileWStream and FileRWStream ----

FileHandleStream::FileHandleStream() { status = kStreamNotOpen; }

FileHandleStream::FileHandleStream(plat::FileHandle h) : handle(h) { status = StatusForHandle(h); }

FileHandleStream::~FileHandleStream() { FileHandleStream::Close(); }

bool FileHandleStream::SetErrorFromLastError() {
  status = StreamStatusFromLastError();
  return false;
}

bool FileHandleStream::OpenWith(const char* name, u32 access) {
  Close();
  // kOpenAlways creates a missing file but does not truncate an existing one, so old bytes beyond
  // the newly written ones remain. Share mode 0 keeps other opens out while the handle lives.
  handle = plat::CreateFile(name, access, 0, plat::kOpenAlways, plat::kFileAttributeNormal);
  if (handle == plat::kInvalidFileHandle) return SetErrorFromLastError();
  status = kStreamOk;
  ownsHandle = 1;
  return true;
}

void FileHandleStream::Attach(plat::FileHandle h) {
  Close();
  handle = h;
  ownsHandle = 0;
  status = StatusForHandle(h);
}

void FileHandleStream::Close() {
  if (ownsHandle && handle != plat::kInvalidFileHandle) {
    const bool closed = plat::CloseHandle(handle);
    handle = plat::kInvalidFileHandle;
    ownsHandle = 0;
    status = closed ? kStreamNotOpen : kStreamOtherFailure;
    return;
  }
  handle = plat::kInvalidFileHandle;
  ownsHandle = 0;
  status = kStreamNotOpen;
}

i32 FileHandleStream::GetPosition() { return QueryPosition(handle, status); }

bool FileHandleStream::SetPosition(i32 pos) {
  if (status == kStreamEnd) status = kStreamOk;
  if (status != kStreamOk) return false;
  if (plat::SetFilePointer(handle, pos, nullptr, plat::kFileBegin) ==
          plat::kInvalidSetFilePointer &&
      plat::GetLastError() != plat::kErrorSuccess) {
    return SetErrorFromLastError();
  }
  return true;
}

// A failed flush is told only by the result; status is unchanged.
bool FileHandleStream::Flush() { return plat::FlushFileBuffers(handle); }

bool FileHandleStream::Write(u32 count, const void* data) {
  if (status != kStreamOk) return false;
  if (count == 0) return true;
  if (!plat::WriteFile(handle, data, count, &lastCount)) return SetErrorFromLastError();
  if (lastCount != count) {
    // Part of the data never reached the file.
    status = kStreamOtherFailure;
    return false;
  }
  return true;
}

bool FileHandleStream::ReadDirect(u32 count, void* data) {
  if (status != kStreamOk) return false;
  if (count == 0) return true;
  if (!plat::ReadFile(handle, data, count, &lastCount)) return SetErrorFromLastError();
  // A short read still delivers its lastCount bytes, although the result is false.
  if (lastCount != count) {
    status = kStreamEnd;
    return false;
  }
  return true;
}

u32 FileHandleStream::SizeOfFile() {
  if (status != kStreamOk && status != kStreamEnd) return 0;
  plat::SetLastError(plat::kErrorSuccess);
  const u32 size = plat::GetFileSize(handle, nullptr);
  if (size == 0xFFFFFFFFu && plat::GetLastError() != plat::kErrorSuccess) return 0;
  return size;
}

u32 FileWStream::HasCapability(u32 n) { return CapabilityOf(n, kStreamKindFileW, true, false); }

bool FileWStream::Read(u32 count, void* data) {
  (void)count;
  (void)data;
  // As with a write to FileRStream, the error stays and blocks further writes.
  status = kStreamBadArgument;
  return false;
}

u32 FileRWStream::HasCapability(u32 n) { return CapabilityOf(n, kStreamKindFileRW, true, true); }

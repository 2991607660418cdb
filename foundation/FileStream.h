// Streams over files of the platform kernel: FileRStream reads ahead in 4096-byte blocks
// for the many small field reads of the loaders; FileWStream and FileRWStream go straight
// to the file. Writers open with open-or-create, which never truncates: a writer that
// needs a fresh file creates it itself and attaches the handle, or cuts the file at the end.
#pragma once

#include "foundation/Stream.h"
#include "platform/kernel/Files.h"

// Maps the kernel's last error to a stream status: the known system failures give
// kStreamOsFailure, everything else kStreamOtherFailure.
u32 StreamStatusFromLastError();

class FileRStream : public StreamIO {
 public:
  static constexpr u32 kBufferSize = 4096;
  // Reads this long or longer skip the read-ahead buffer when it is empty.
  static constexpr u32 kDirectReadSize = 2048;

  FileRStream();
  explicit FileRStream(plat::FileHandle h);
  explicit FileRStream(const char* name);
  ~FileRStream() override;

  bool Open(const char* name);
  void Attach(plat::FileHandle h);
  void Close() override;
  i32 GetPosition() override;
  bool SetPosition(i32 pos) override;
  u32 HasCapability(u32 n) override;
  bool Flush() override { return true; }
  bool Write(u32 count, const void* data) override;
  bool Read(u32 count, void* data) override;
  u32 GetSize();
  // Stores the status mapped from the kernel's last error; always false.
  bool SetErrorFromLastError();

  plat::FileHandle GetHandle() const { return handle; }
  bool IsBuffered() const { return bufStart != -1; }
  // A reader that knows where its data end (a volume entry inside the volume file) keeps
  // the read-ahead from fetching what lies beyond; reads past that point still work, they
  // just read ahead in whole blocks again. Until the stream is closed; -1: no end known.
  void SetReadAheadEnd(i64 end) { readAheadEnd = end; }

  u8 buffer[kBufferSize];
  i32 bufStart = -1;
  i32 bufEnd = -1;
  i32 cursor = 0;
  plat::FileHandle handle = plat::kInvalidFileHandle;
  u8 ownsHandle = 0;

 private:
  bool Fill(i32 pos);
  i64 readAheadEnd = -1;
  bool ReadTwo(u8* out);
  void DropBuffer() { bufStart = bufEnd = -1; }
  i32 HeldBytes() const { return bufStart == -1 ? 0 : bufEnd - cursor + 1; }
};

// What the two unbuffered file streams share: the handle, its ownership and the
// positioning, writing and closing rules.
class FileHandleStream : public StreamIO {
 public:
  ~FileHandleStream() override;

  void Attach(plat::FileHandle h);
  void Close() override;
  i32 GetPosition() override;
  bool SetPosition(i32 pos) override;
  bool Flush() override;
  bool Write(u32 count, const void* data) override;
  bool SetErrorFromLastError();

  plat::FileHandle GetHandle() const { return handle; }

  plat::FileHandle handle = plat::kInvalidFileHandle;
  u8 ownsHandle = 0;

 protected:
  FileHandleStream();
  explicit FileHandleStream(plat::FileHandle h);
  bool OpenWith(const char* name, u32 access);
  bool ReadDirect(u32 count, void* data);
  u32 SizeOfFile();
};

class FileWStream : public FileHandleStream {
 public:
  FileWStream() = default;
  explicit FileWStream(plat::FileHandle h) : FileHandleStream(h) {}
  explicit FileWStream(const char* name) { Open(name); }

  bool Open(const char* name) { return OpenWith(name, plat::kGenericWrite); }
  u32 HasCapability(u32 n) override;
  bool Read(u32 count, void* data) override;
};

class FileRWStream : public FileHandleStream {
 public:
  FileRWStream() = default;
  explicit FileRWStream(plat::FileHandle h) : FileHandleStream(h) {}
  explicit FileRWStream(const char* name) { Open(name); }

  bool Open(const char* name) { return OpenWith(name, plat::kGenericRead | plat::kGenericWrite); }
  u32 HasCapability(u32 n) override;
  bool Read(u32 count, void* data) override { return ReadDirect(count, data); }
  u32 GetSize() { return SizeOfFile(); }
};

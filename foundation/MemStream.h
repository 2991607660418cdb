// A read-write stream over a caller's buffer (a mapped archive view, a decoded image).
// The stream never allocates or frees the buffer.
#pragma once

#include "foundation/Stream.h"

class MemRWStream : public StreamIO {
 public:
  MemRWStream() { Close(); }
  MemRWStream(u32 size, void* buffer) { Attach(size, buffer); }
  ~MemRWStream() override { Close(); }

  void Attach(u32 size, void* buffer);
  void Close() override;
  i32 GetPosition() override { return static_cast<i32>(cursor - begin); }
  bool SetPosition(i32 pos) override;
  u32 HasCapability(u32 n) override;
  bool Flush() override { return true; }
  bool Write(u32 count, const void* buffer) override;
  bool Read(u32 count, void* buffer) override;

  u8* GetBegin() const { return begin; }
  u32 GetSize() const { return static_cast<u32>(end - begin); }

  u8* begin = nullptr;
  u8* end = nullptr;
  u8* cursor = nullptr;

 private:
  bool EndOfBuffer(bool writing);
};

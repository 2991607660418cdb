// The run-length filter of volume entries (compression 1). The coded stream is a sequence of
// records: a first byte 0x00-0x7F is followed by that many literal bytes; a first byte
// 0x80-0xFF is followed by one value byte standing for (first & 0x7F) copies of itself.
// There is no header, length or end marker: readers ask for no more than was written.
#pragma once

#include "foundation/Stream.h"

class RLERStream : public StreamIO {
 public:
  RLERStream() { status = kStreamNoParent; }
  explicit RLERStream(StreamIO* parent) : RLERStream() { Attach(parent); }
  ~RLERStream() override = default;

  void Attach(StreamIO* newParent);
  void Detach();
  void Close() override { Detach(); }

  i32 GetPosition() override { return status == kStreamNoParent ? 0 : static_cast<i32>(position); }
  bool SetPosition(i32 pos) override;
  u32 HasCapability(u32 n) override;
  bool Flush() override { return status != kStreamNoParent; }
  bool Write(u32 count, const void* buffer) override;
  bool Read(u32 count, void* buffer) override;

  // True when the last record read has been delivered whole.
  bool IsBetweenRecords() const { return runLeft == 0 && literalLeft == 0; }

 private:
  bool ParentRead(u32 count, void* buffer);
  void Restart();

  StreamIO* parent = nullptr;
  u8 runByte = 0;
  i8 runLeft = 0;
  i8 literalLeft = 0;
  u32 position = 0;
};

class RLEWStream : public StreamIO {
 public:
  RLEWStream() { status = kStreamNoParent; }
  explicit RLEWStream(StreamIO* parent) : RLEWStream() { Attach(parent); }
  ~RLEWStream() override { Detach(); }

  void Attach(StreamIO* newParent);
  void Detach();
  void Close() override { Detach(); }

  i32 GetPosition() override { return status == kStreamNoParent ? 0 : static_cast<i32>(position); }
  bool SetPosition(i32 pos) override;
  u32 HasCapability(u32 n) override;
  bool Flush() override;
  bool Write(u32 count, const void* buffer) override;
  bool Read(u32 count, void* buffer) override;

  StreamIO* GetParent() const { return parent; }

 private:
  bool EndRun();
  bool WriteLiterals();
  bool ParentWrite(u32 count, const void* buffer);

  StreamIO* parent = nullptr;
  u8 runByte = 0;
  i8 runLength = 0;
  i8 literalCount = 0;
  u8 literals[127] = {};
  u32 position = 0;
};

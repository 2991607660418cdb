// The threaded volume reader: every file operation on one volume is a transaction that a
// worker thread of the reader performs in order. Callers either wait for a transaction built
// on their stack (the synchronous form) or post one of their own and test it later.
//
// Files are opened by name only; a loose file in the reader's loose directory (by default
// the volume's path without its extension: art.vol gets art/) wins over the entry of that
// name. Stored and LZH entries can be opened, run-length entries cannot.
//
// VolReader is also a StreamIO over one current file (OpenByName, Read, SetPosition,
// Close), which is how resource sets hand it to the bitmap, font, palette and wave loaders:
// Read answers false on a short read and GetStatus then reports 2.
//
// Ownership: a VolFileStream is deleted by the worker when its Close transaction runs, or by
// Shutdown for files still open; owners close their files before the reader goes away, since
// any pointer they keep is invalid after Shutdown.
#pragma once

#include <atomic>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "foundation/VolumeStream.h"
#include "platform/kernel/Files.h"
#include "platform/kernel/Threads.h"

class BlockRStream;
class FileRStream;
class LZHRStream;
class VolReader;
class VolFileStream;

struct LooseFileRecord {
  std::string name;       // relative to the loose directory, sub-directories joined by "\"
  std::string directory;  // the loose directory it was found under
  u32 size = 0;
};

enum VolTransactionKind : u32 {
  kVolOpen = 0,
  kVolCallback = 1,
  kVolRead = 2,
  kVolSetPos = 3,
  kVolGetPos = 4,
  kVolGetStatus = 5,
  kVolClose = 6,
  kVolCloseVol = 7,
  kVolNoOp = 8,
};

enum VolTransactionState : u32 {
  kVolStateError = 1,
  kVolStateCurrent = 2,
  kVolStateEndOfStream = 4,
};

class VolTransaction {
 public:
  // A queue barrier (NoOp); the other kinds are made through their own classes.
  VolTransaction() : VolTransaction(kVolNoOp, nullptr) {}
  virtual ~VolTransaction();
  VolTransaction(const VolTransaction&) = delete;
  VolTransaction& operator=(const VolTransaction&) = delete;

  // One debug line describing the transaction.
  virtual void Dump() const;

  u32 GetKind() const { return kind; }
  VolFileStream* GetFileStream() const { return fileStream.load(); }
  u32 GetSequence() const { return sequence; }
  void SetSequence(u32 s) { sequence = s; }
  bool IsDone() const;
  bool IsPending() const { return !IsDone(); }
  bool IsCurrent() const { return (state.load() & kVolStateCurrent) != 0; }
  bool IsError() const { return (state.load() & kVolStateError) != 0; }
  bool IsEndOfStream() const { return (state.load() & kVolStateEndOfStream) != 0; }
  void SetCurrent(bool on) { SetBit(kVolStateCurrent, on); }
  void SetError(bool on) { SetBit(kVolStateError, on); }
  void SetEndOfStream(bool on) { SetBit(kVolStateEndOfStream, on); }
  void ResetDone();
  void SignalDone();
  void Wait() const;
  // Withdraws a transaction still waiting in its reader's queue; one being performed is
  // waited for; a done one is left as it is.
  void Cancel();
  // Re-arms a caller-owned transaction for another post.
  void Reset(VolFileStream* file);

 protected:
  friend class VolReader;
  explicit VolTransaction(u32 kind, VolFileStream* file = nullptr);
  void SetBit(u32 bit, bool on);

  u32 kind;
  std::atomic<VolFileStream*> fileStream;
  std::atomic<u32> state{0};
  u32 sequence = 0;
  plat::EventHandle DoneEvent();
  std::atomic<plat::EventHandle> doneEvent{nullptr};
  VolReader* reader = nullptr;  // the reader it was last posted to
};

class VolOpenTransaction : public VolTransaction {
 public:
  VolOpenTransaction() : VolTransaction(kVolOpen) {}
  VolOpenTransaction(VolFileStream* file, const LooseFileRecord* record, const VolumeEntry* entry);
  void Reset(VolFileStream* file, const LooseFileRecord* record, const VolumeEntry* entry);

  // Copies: the reader may rebuild its loose list while an open waits in the queue.
  bool hasRecord = false;
  LooseFileRecord record;
  bool hasEntry = false;
  VolumeEntry entry{};
};

// Runs on the worker thread; false marks the transaction failed.
using VolCallbackFn = bool (*)(VolFileStream* file, void* argument);

class VolCallbackTransaction : public VolTransaction {
 public:
  VolCallbackTransaction() : VolTransaction(kVolCallback) {}
  VolCallbackTransaction(VolFileStream* file, VolCallbackFn fn, void* arg);
  void Reset(VolFileStream* file, VolCallbackFn fn, void* arg);

  VolCallbackFn function = nullptr;
  void* argument = nullptr;
};

class VolReadTransaction : public VolTransaction {
 public:
  VolReadTransaction() : VolTransaction(kVolRead) {}
  VolReadTransaction(VolFileStream* file, u32 count, void* buffer);
  void Reset(VolFileStream* file, u32 count, void* buffer);

  u32 GetCount() const { return count; }
  void* GetBuffer() const { return buffer; }
  u32 GetBytesRead() const { return bytesRead; }
  void SetBytesRead(u32 n) { bytesRead = n; }

 private:
  u32 count = 0;
  u32 bytesRead = 0;
  void* buffer = nullptr;
};

class VolSetPosTransaction : public VolTransaction {
 public:
  VolSetPosTransaction() : VolTransaction(kVolSetPos) {}
  VolSetPosTransaction(VolFileStream* file, u32 pos);
  void Reset(VolFileStream* file, u32 pos);

  u32 position = 0;
};

class VolGetPosTransaction : public VolTransaction {
 public:
  VolGetPosTransaction() : VolTransaction(kVolGetPos) {}
  VolGetPosTransaction(VolFileStream* file, u32* out);
  void Reset(VolFileStream* file, u32* out);

  u32* result = nullptr;
};

class VolGetStatusTransaction : public VolTransaction {
 public:
  VolGetStatusTransaction() : VolTransaction(kVolGetStatus) {}
  VolGetStatusTransaction(VolFileStream* file, u32* out);
  void Reset(VolFileStream* file, u32* out);

  u32* result = nullptr;
};

class VolCloseTransaction : public VolTransaction {
 public:
  VolCloseTransaction() : VolTransaction(kVolClose) {}
  explicit VolCloseTransaction(VolFileStream* file) : VolTransaction(kVolClose, file) {}
  void Reset(VolFileStream* file) { VolTransaction::Reset(file); }
};

// One opened file of a reader. Its streams exist only on the worker thread; callers reach
// them through transactions (or from inside a callback).
//
// Every operation takes an optional caller-owned transaction: with one, the call re-arms it,
// posts it and returns at once (true when it was queued); without one, the call waits for a
// transaction of its own and answers whether it succeeded without reaching the end.
class VolFileStream {
 public:
  virtual ~VolFileStream();
  VolFileStream(const VolFileStream&) = delete;
  VolFileStream& operator=(const VolFileStream&) = delete;

  bool Read(void* buffer, u32 count, VolReadTransaction* transaction = nullptr);
  bool SetPosition(u32 position, VolSetPosTransaction* transaction = nullptr);
  bool GetPosition(u32* position, VolGetPosTransaction* transaction = nullptr);
  bool GetStatus(u32* status, VolGetStatusTransaction* transaction = nullptr);
  // After the close has run the stream no longer exists.
  bool Close(VolCloseTransaction* transaction = nullptr);
  bool Callback(VolCallbackFn function, void* argument,
                VolCallbackTransaction* transaction = nullptr);
  void CancelTransaction(VolTransaction* transaction);

  const char* GetName() const { return name.c_str(); }
  u32 GetSize() const { return size.load(); }
  bool IsCompressed() const { return compressed.load() != 0; }
  // The stream reads go through; for callbacks, which run on the worker thread.
  StreamIO* GetCurrentStream() const { return currentStream; }
  VolReader* GetReader() const { return reader; }
  VolOpenTransaction* GetOpenTransaction() const { return openTransaction.get(); }
  // Streams open inside every volume, for long-run checks.
  static int GetOpenCount() { return openCount.load(); }

 private:
  friend class VolReader;
  VolFileStream(VolReader* owner, const char* fileName, u32 fileSize, bool isCompressed);
  static inline std::atomic<int> openCount{0};
  void ReleaseStreams();
  bool Post(VolTransaction* transaction, bool wait);

  VolReader* reader;
  std::string name;
  std::atomic<u32> size;
  std::atomic<u8> compressed;
  // Entries read no further than their size; loose files end where the file ends.
  bool limited = false;
  plat::FileHandle handle = plat::kInvalidFileHandle;
  bool volumeHandle = false;  // the file stream reads a duplicate of the volume's handle
  std::unique_ptr<FileRStream> fileStream;
  std::unique_ptr<BlockRStream> blockStream;
  std::unique_ptr<LZHRStream> lzhStream;
  StreamIO* currentStream = nullptr;
  std::unique_ptr<VolOpenTransaction> openTransaction;
};

class VolReader : public VolumeStream {
 public:
  VolReader();
  ~VolReader() override;

  bool Open(const char* path, const char* looseDirectory);
  bool OpenVolume(const char* path) { return Open(path, nullptr); }
  bool CloseVolume() {
    Shutdown();
    return true;
  }
  bool IsOpen() const;
  // Rebuilds the loose-file list from directory, or from the volume's path without its
  // extension when directory is null or empty. Waits for the queue first.
  void SetLooseFileDirectory(const char* directory);
  const char* GetLooseDirectory() const { return looseDirectory.c_str(); }
  // The version word of the volume's "volh" chunk; the volumes carry no other build stamp.
  i32 GetBuildNumber() const { return static_cast<i32>(version); }

  // Queues the file's open and returns at once; none when the name is in neither the loose
  // list nor the directory, when the entry cannot be read here, or when no worker runs.
  VolFileStream* OpenFile(const char* name);
  // Returns after every transaction queued before has finished.
  void WaitForQueue();
  // False, with the transaction done and failed, once the reader is closing or closed.
  bool PostTransaction(VolTransaction* transaction);
  void CancelTransaction(VolTransaction* transaction);
  void DumpQueue();
  plat::FileHandle GetVolumeHandle() const { return volumeFile; }
  const char* GetPath() const { return path.c_str(); }
  u32 GetEntryCount() const { return entryCount; }
  size_t GetLooseFileCount() const { return looseFiles.size(); }
  const LooseFileRecord* FindLooseFile(const char* name) const;
  const VolumeEntry* FindEntry(const char* name) const;
  bool IsWorkerThread() const;

  // The StreamIO over the current file.
  u32 GetStatus() const override;
  i32 GetPosition() override;
  bool SetPosition(i32 pos) override;
  u32 HasCapability(u32 n) override;
  bool Flush() override { return true; }
  bool Write(u32, const void*) override { return false; }
  bool Read(u32 count, void* buffer) override;
  void Close() override;
  bool OpenById(u32) override { return false; }
  bool OpenByName(const char* name) override;
  u32 GetSizeById(u32) override { return kVolumeNoSize; }
  u32 GetSizeByName(const char* name) override;
  VolFileStream* GetCurrentFile() const { return currentFile; }

 private:
  friend class VolFileStream;
  static u32 WorkerThread(void* argument);
  void Shutdown();
  bool CacheVolumeFileInfo();
  void RebuildLooseFiles(const char* directory);
  void ScanDirectory(const std::string& root, const std::string& prefix, int depth,
                     std::vector<std::unique_ptr<LooseFileRecord>>* list);
  VolTransaction* PopTransaction();
  bool MayPerform(const VolTransaction* t) const;
  void Perform(VolTransaction* t);
  void PerformChecked(VolTransaction* t);
  void PerformOpen(VolOpenTransaction* t, VolFileStream* file);
  bool OpenEntryStreams(VolFileStream* file, const VolumeEntry& entry);
  bool IsOpenFile(VolFileStream* file) const;
  bool PostInternal(VolTransaction* t, bool allowClosing);
  // Posts and waits; refused on the worker thread, where waiting would never end.
  bool RunSync(VolTransaction* t);
  bool RunHere(VolTransaction* t);
  bool ClaimHere(VolTransaction* t, bool* allowed);
  void PerformHere(VolTransaction* t, bool allowed);
  std::unique_ptr<FileRStream> TakeEntryStream();
  void GiveBackEntryStream(std::unique_ptr<FileRStream> stream);
  // OpenFile, waiting for the open when wait is set.
  VolFileStream* StartOpen(const char* name, bool wait);
  void FinishAtOnce(VolTransaction* t);

  std::string path;
  std::string looseDirectory;
  plat::FileHandle volumeFile = plat::kInvalidFileHandle;
  u32 volumeFileSize = 0;
  mutable plat::CriticalSection lock;
  plat::EventHandle queueEvent = nullptr;
  plat::ThreadHandle worker = nullptr;  // written under the lock
  std::atomic<u64> workerThreadId{0};
  bool closing = false;  // under the lock: no posts are taken any more
  // Under the lock: a transaction is being performed, by the worker or by a waiting caller.
  bool performing = false;
  std::vector<VolFileStream*> openFiles;
  static constexpr size_t kSpareStreams = 8;
  // Touched only by whoever performs transactions, or by Shutdown once the worker has ended.
  std::vector<std::unique_ptr<FileRStream>> spareStreams;
  std::deque<VolTransaction*> queue;
  u32 takenCount = 0;
  u32 nextSequence = 0;
  VolumeDirectory directory;
  u32 entryCount = 0;
  u32 version = 0;
  std::vector<std::unique_ptr<LooseFileRecord>> looseFiles;
  VolFileStream* currentFile = nullptr;
};

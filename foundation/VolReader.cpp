/*
 * Opens a volume, reads its directory once and serves its entries through per-file streams, with
 * loose files on disk taking precedence over entries of the same name. Operations on a file are
 * transactions: they are queued for one worker thread, or performed by a caller that would wait
 * anyway while nothing is queued or running. Both ways end in PerformChecked, and the performing
 * flag keeps them from overlapping. The lock guards the queue, the open files and the loose list,
 * and is let go during reads. Shutdown queues a closing transaction, waits for the worker to end
 * and frees what remains.
 */
#include "foundation/VolReader.h"

#include <algorithm>
#include <cstring>

#include "foundation/BlockStream.h"
#include "foundation/FileStream.h"
#include "foundation/LZHStream.h"
#include "platform/kernel/Paths.h"
#include "platform/kernel/System.h"

namespace {

// A queue longer than this holds the poster until its own transaction is done.
constexpr size_t kTransactionLimit = 500;
// Loose directories nest no deeper than this; together with skipping linked directories it
// keeps a scan finite whatever the folder holds.
constexpr int kMaxLooseDepth = 16;

// Indexed by a transaction's kind in Dump, so the order must follow the kind codes, and another
// name here needs a higher bound there.
const char* const kKindNames[] = {"Open",      "Callback", "Read",     "SetPos", "GetPos",
                                  "GetStatus", "Close",    "CloseVol", "NoOp"};

// Must order names just as FindInList compares them, or its binary search would miss records that
// are present.
bool LooseLess(const std::unique_ptr<LooseFileRecord>& a,
               const std::unique_ptr<LooseFileRecord>& b) {
  return CompareVolumeNames(a->name.c_str(), b->name.c_str()) < 0;
}

// Halves the range [low, high) of a list sorted by LooseLess; an empty list gives null at once.
// The result points into the list's own record, so it is valid for as long as the list keeps that
// record.
const LooseFileRecord* FindInList(const std::vector<std::unique_ptr<LooseFileRecord>>& list,
                                  const char* name) {
  size_t low = 0;
  size_t high = list.size();
  while (low < high) {
    const size_t mid = (low + high) / 2;
    const int c = CompareVolumeNames(list[mid]->name.c_str(), name);
    if (c == 0) return list[mid].get();
    if (c < 0) {
      low = mid + 1;
    } else {
      high = mid;
    }
  }
  return nullptr;
}

}  // namespace

// ---- Transactions ----

VolTransaction::VolTransaction(u32 k, VolFileStream* file) : kind(k), fileStream(file) {}

VolTransaction::~VolTransaction() {
  if (plat::EventHandle e = doneEvent.load()) {
    plat::SetEvent(e);
    plat::CloseEvent(e);
  }
}

// The done event is made when the transaction is first posted: until then it counts as set,
// and a waiting call performed on its caller's thread never needs one.
plat::EventHandle VolTransaction::DoneEvent() {
  plat::EventHandle e = doneEvent.load();
  if (e) return e;
  plat::EventHandle made = plat::CreateEvent(true, true);
  // Two threads may each have made an event. The one whose exchange fails finds the winner's event
  // in e, closes its own and returns e, so both wait on the same one.
  if (doneEvent.compare_exchange_strong(e, made)) return made;
  plat::CloseEvent(made);
  return e;
}

void VolTransaction::SetBit(u32 bit, bool on) {
  if (on) {
    state.fetch_or(bit);
  } else {
    state.fetch_and(~bit);
  }
}

// Done here means not pending: a transaction that was never posted has no event and counts as
// done, so the outcome has to be read from its error and end-of-stream bits.
bool VolTransaction::IsDone() const {
  plat::EventHandle e = doneEvent.load();
  return !e || plat::WaitForSingleObject(e, 0) == plat::kWaitObject0;
}

void VolTransaction::ResetDone() { plat::ResetEvent(DoneEvent()); }

// The file pointer is cleared before the event is set. A waiter may destroy or reuse the
// transaction as soon as it wakes, so nothing of it may be touched after the signal.
void VolTransaction::SignalDone() {
  fileStream.store(nullptr);
  if (plat::EventHandle e = doneEvent.load()) plat::SetEvent(e);
}

void VolTransaction::Wait() const {
  if (plat::EventHandle e = doneEvent.load()) plat::WaitForSingleObject(e, plat::kInfinite);
}

void VolTransaction::Cancel() {
  // A done transaction is left alone, so its reader may be long gone.
  if (IsDone() || !reader) return;
  reader->CancelTransaction(this);
}

// Prepares a transaction for another use by clearing its old result bits; it stays idle until
// posted. It is not taken out of a queue here, so the earlier use must have finished.
void VolTransaction::Reset(VolFileStream* file) {
  fileStream.store(file);
  state.store(0);
  if (plat::EventHandle e = doneEvent.load()) plat::SetEvent(e);
}

void VolTransaction::Dump() const {
  const char* kindName = kind < 9 ? kKindNames[kind] : "<Please update VolTransaction::Dump>";
  VolFileStream* file = fileStream.load();
  const u32 bits = state.load();
  plat::DebugPrintf("kind=%s  file=%s  size=%d  comp=%s status=%s%s%s%s%s\n", kindName,
                    file ? file->GetName() : "?", file ? static_cast<int>(file->GetSize()) : 0,
                    file ? (file->IsCompressed() ? "yes" : "no") : "?", "",
                    (bits & kVolStateError) ? "ERR " : "",
                    (bits & kVolStateEndOfStream) ? "EOS " : "",
                    (bits & kVolStateCurrent) ? "CUR " : "", IsDone() ? "DONE " : "");
}

VolOpenTransaction::VolOpenTransaction(VolFileStream* file, const LooseFileRecord* rec,
                                       const VolumeEntry* e)
    : VolTransaction(kVolOpen, file) {
  Reset(file, rec, e);
}

// Keeps copies of the record and the entry, so a queued open does not depend on the loose list,
// which may be replaced before its turn comes. Both are kept because PerformOpen falls back from
// the one to the other.
void VolOpenTransaction::Reset(VolFileStream* file, const LooseFileRecord* rec,
                               const VolumeEntry* e) {
  VolTransaction::Reset(file);
  hasRecord = rec != nullptr;
  record = rec ? *rec : LooseFileRecord();
  hasEntry = e != nullptr;
  entry = e ? *e : VolumeEntry{};
}

VolCallbackTransaction::VolCallbackTransaction(VolFileStream* file, VolCallbackFn fn, void* arg)
    : VolTransaction(kVolCallback, file), function(fn), argument(arg) {}

void VolCallbackTransaction::Reset(VolFileStream* file, VolCallbackFn fn, void* arg) {
  VolTransaction::Reset(file);
  function = fn;
  argument = arg;
}

VolReadTransaction::VolReadTransaction(VolFileStream* file, u32 n, void* buf)
    : VolTransaction(kVolRead, file), count(n), buffer(buf) {}

void VolReadTransaction::Reset(VolFileStream* file, u32 n, void* buf) {
  VolTransaction::Reset(file);
  count = n;
  buffer = buf;
  bytesRead = 0;
}

VolSetPosTransaction::VolSetPosTransaction(VolFileStream* file, u32 pos)
    : VolTransaction(kVolSetPos, file), position(pos) {}

void VolSetPosTransaction::Reset(VolFileStream* file, u32 pos) {
  VolTransaction::Reset(file);
  position = pos;
}

VolGetPosTransaction::VolGetPosTransaction(VolFileStream* file, u32* out)
    : VolTransaction(kVolGetPos, file), result(out) {}

void VolGetPosTransaction::Reset(VolFileStream* file, u32* out) {
  VolTransaction::Reset(file);
  result = out;
}

VolGetStatusTransaction::VolGetStatusTransaction(VolFileStream* file, u32* out)
    : VolTransaction(kVolGetStatus, file), result(out) {}

void VolGetStatusTransaction::Reset(VolFileStream* file, u32* out) {
  VolTransaction::Reset(file);
  result = out;
}

// ---- VolFileStream ----

VolFileStream::VolFileStream(VolReader* owner, const char* fileName, u32 fileSize,
                             bool isCompressed)
    : reader(owner), name(fileName), size(fileSize), compressed(isCompressed ? 1 : 0) {
  ++openCount;
}

VolFileStream::~VolFileStream() {
  ReleaseStreams();
  --openCount;
}

// The LZH stream reads through the block stream and that through the file stream, so they go in
// that order. A stream on a duplicate of the volume handle returns to the reader's spares together
// with its handle; otherwise the handle is closed here, after its stream is gone. It also clears
// up after an open that stopped halfway.
void VolFileStream::ReleaseStreams() {
  currentStream = nullptr;
  lzhStream.reset();
  blockStream.reset();
  if (volumeHandle && fileStream) {
    reader->GiveBackEntryStream(std::move(fileStream));
  } else {
    fileStream.reset();
    if (handle != plat::kInvalidFileHandle) plat::CloseHandle(handle);
  }
  handle = plat::kInvalidFileHandle;
  volumeHandle = false;
  limited = false;
}

// Without waiting, true means that the transaction was queued, and its outcome is read from it
// later. With waiting, an end of stream also gives false, even when part of the data was
// delivered.
bool VolFileStream::Post(VolTransaction* t, bool wait) {
  if (!wait) return reader->PostTransaction(t);
  return reader->RunSync(t) && !t->IsError() && !t->IsEndOfStream();
}

// A transaction passed in must live until it is done, and so must the buffer. Without one, a local
// transaction is enough, because the call does not return before it is finished.
bool VolFileStream::Read(void* buffer, u32 count, VolReadTransaction* transaction) {
  if (transaction) {
    transaction->Reset(this, count, buffer);
    return Post(transaction, false);
  }
  VolReadTransaction local(this, count, buffer);
  return Post(&local, true);
}

bool VolFileStream::SetPosition(u32 position, VolSetPosTransaction* transaction) {
  if (transaction) {
    transaction->Reset(this, position);
    return Post(transaction, false);
  }
  VolSetPosTransaction local(this, position);
  return Post(&local, true);
}

bool VolFileStream::GetPosition(u32* position, VolGetPosTransaction* transaction) {
  if (transaction) {
    transaction->Reset(this, position);
    return Post(transaction, false);
  }
  // Fetched into a local first, so the caller's variable keeps its value when the call fails.
  u32 value = 0;
  VolGetPosTransaction local(this, &value);
  if (!Post(&local, true)) return false;
  *position = value;
  return true;
}

bool VolFileStream::GetStatus(u32* status, VolGetStatusTransaction* transaction) {
  if (transaction) {
    transaction->Reset(this, status);
    return Post(transaction, false);
  }
  u32 value = 0;
  VolGetStatusTransaction local(this, &value);
  // Goes round Post, which would fold an error or an end of stream into a bare false, while the
  // status is wanted in just those cases. For a file that could not be opened, the caller gets
  // kStreamNotOpen along with false.
  const bool ok = reader->RunSync(&local);
  // The status is handed back whenever one was fetched, also an end of stream.
  if (ok && (!local.IsError() || value != kStreamOk)) *status = value;
  return ok && !local.IsError() && !local.IsEndOfStream();
}

bool VolFileStream::Close(VolCloseTransaction* transaction) {
  // Read before the post, since the worker may delete this stream at any time afterwards. The
  // caller must give up its pointer too; transactions queued earlier for the file are still
  // performed first.
  VolReader* owner = reader;
  if (transaction) {
    transaction->Reset(this);
    return owner->PostTransaction(transaction);
  }
  VolCloseTransaction local(this);
  // The worker deletes this stream; nothing of it is touched once the wait returns.
  return owner->RunSync(&local) && !local.IsError();
}

// Even the waiting form runs the function on the worker thread, because ClaimHere turns callbacks
// away. Inside it, waiting calls on the same reader are refused by RunSync. A false result from
// the function becomes the transaction's error bit.
bool VolFileStream::Callback(VolCallbackFn function, void* argument,
                             VolCallbackTransaction* transaction) {
  if (transaction) {
    transaction->Reset(this, function, argument);
    return Post(transaction, false);
  }
  VolCallbackTransaction local(this, function, argument);
  return Post(&local, true);
}

void VolFileStream::CancelTransaction(VolTransaction* transaction) {
  reader->CancelTransaction(transaction);
}

// ---- VolReader: volume and loose files ----

VolReader::VolReader() = default;

VolReader::~VolReader() { Shutdown(); }

bool VolReader::IsOpen() const {
  plat::CriticalSectionLock guard(lock);
  return worker != nullptr;
}

// The id is 0 until the worker has stored its own and again after Shutdown, so 0 matches no
// thread.
bool VolReader::IsWorkerThread() const {
  const u64 id = workerThreadId.load();
  return id != 0 && id == plat::GetCurrentThreadId();
}

bool VolReader::Open(const char* volumePath, const char* looseDir) {
  Shutdown();
  if (!volumePath || !*volumePath) return false;
  path = volumePath;
  volumeFile =
      plat::CreateFile(volumePath, plat::kGenericRead, plat::kFileShareRead, plat::kOpenExisting,
                       plat::kFileFlagRandomAccess | plat::kFileAttributeReadonly);
  if (volumeFile == plat::kInvalidFileHandle || !CacheVolumeFileInfo()) {
    Shutdown();
    return false;
  }
  RebuildLooseFiles(looseDir);
  // The event must exist before the thread, whose first step is to wait on it. A failure at any
  // stage of opening goes through Shutdown, which copes with a half-opened reader and leaves it
  // closed.
  queueEvent = plat::CreateEvent(true, false);
  {
    plat::CriticalSectionLock guard(lock);
    closing = false;
    // Both counters restart together: CancelTransaction finds a queue slot from the difference
    // between a sequence number and takenCount.
    takenCount = 0;
    nextSequence = 0;
    worker = plat::CreateThread(&VolReader::WorkerThread, this);
  }
  if (!queueEvent || !IsOpen()) {
    Shutdown();
    return false;
  }
  status = kStreamOk;
  return true;
}

bool VolReader::CacheVolumeFileInfo() {
  u32 high = 0;
  volumeFileSize = plat::GetFileSize(volumeFile, &high);
  // 0xFFFFFFFF is the failure value of the size call. Files above 0x7FFFFFFF bytes are refused,
  // which keeps offsets within the signed 32-bit positions of the streams, and fewer than 8 bytes
  // cannot hold the header.
  if (volumeFileSize == 0xFFFFFFFFu || high != 0 || volumeFileSize > 0x7FFFFFFFu ||
      volumeFileSize < 8) {
    plat::DebugPrintf("VolReader: %s is not a volume (size)\n", path.c_str());
    return false;
  }
  u8 header[8];
  u32 got = 0;
  if (!plat::ReadFile(volumeFile, header, 8, &got) || got != 8) return false;
  u32 tag;
  u32 sizeWord;
  std::memcpy(&tag, header, 4);
  std::memcpy(&sizeWord, header + 4, 4);
  const u32 volSize = sizeWord & kBlockSizeMask;
  // The directory's size comes from the file; it is bounded by the file before anything is
  // allocated for it.
  if (tag != kTagVOL || static_cast<u64>(volSize) + 8 > volumeFileSize) {
    plat::DebugPrintf("VolReader: %s is not a volume or its directory runs past its end\n",
                      path.c_str());
    return false;
  }
  // The header is put back in front because the parser is given the whole chunk. A directory size
  // of 0 leaves a buffer of 8 bytes and skips the second read.
  std::vector<u8> buffer(static_cast<size_t>(volSize) + 8);
  std::memcpy(buffer.data(), header, 8);
  if (volSize != 0 &&
      (!plat::ReadFile(volumeFile, buffer.data() + 8, volSize, &got) || got != volSize)) {
    return false;
  }
  if (!ParseVolumeDirectory(buffer.data(), static_cast<u32>(buffer.size()), volumeFileSize,
                            path.c_str(), &directory)) {
    return false;
  }
  entryCount = directory.liveCount;
  version = directory.version;
  return true;
}

void VolReader::SetLooseFileDirectory(const char* dir) { RebuildLooseFiles(dir); }

void VolReader::RebuildLooseFiles(const char* dir) {
  // Lets the work already queued finish before the list changes. During Open there is no worker
  // yet, so nothing is waited for.
  if (IsOpen()) WaitForQueue();
  std::string root;
  if (dir && *dir) {
    root = plat::GetFullPathName(dir);
  } else if (!path.empty()) {
    // The volume's own name without its extension: data\art.vol looks in data\art.
    root = plat::GetFullPathName(path.c_str());
    const size_t slash = root.find_last_of("\\/");
    const size_t dot = root.find_last_of('.');
    // The dot must stand after the last slash: in c:\my.data\art it belongs to a folder, and the
    // path is kept whole.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) root.resize(dot);
  }
  std::vector<std::unique_ptr<LooseFileRecord>> list;
  if (!root.empty()) ScanDirectory(root, std::string(), 0, &list);
  // The scan ran without the lock; just the exchange is guarded, so a lookup sees either the old
  // list or the new one. The old records die on return, and with them the pointers FindLooseFile
  // gave out.
  plat::CriticalSectionLock guard(lock);
  looseDirectory = root;
  looseFiles.swap(list);
  for (auto& record : looseFiles) record->directory = looseDirectory;
}

void VolReader::ScanDirectory(const std::string& root, const std::string& prefix, int depth,
                              std::vector<std::unique_ptr<LooseFileRecord>>* list) {
  // The root has depth 0, so a folder at depth 16 is still scanned and its subfolders are reported
  // and left out.
  if (depth > kMaxLooseDepth) {
    plat::DebugPrintf("VolReader: loose folder %s\\%s nests too deep; not scanned\n", root.c_str(),
                      prefix.c_str());
    return;
  }
  const std::string base = prefix.empty() ? root + "\\" : root + "\\" + prefix + "\\";
  plat::FindData found;
  plat::FindHandle h = plat::FindFirstFile((base + "*.*").c_str(), &found);
  if (h == plat::kInvalidFindHandle) return;
  // Files of this folder are gathered apart because FindInList needs a sorted list while the
  // folder is being read. They are appended and sorted before any subfolder is scanned.
  std::vector<std::unique_ptr<LooseFileRecord>> here;
  std::vector<std::string> subdirectories;
  do {
    // In a do-while loop, continue still evaluates the condition, so the next file is fetched.
    if (found.name == "." || found.name == "..") continue;
    const std::string relative = prefix.empty() ? found.name : prefix + "\\" + found.name;
    if (found.isDirectory) {
      // A linked directory may lead back up the tree.
      if (found.attributes & plat::kFileAttributeReparsePoint) continue;
      subdirectories.push_back(relative);
    } else {
      if (FindInList(*list, found.name.c_str())) continue;
      auto record = std::make_unique<LooseFileRecord>();
      record->name = relative;
      record->directory = root;
      record->size = static_cast<u32>(found.size);
      here.push_back(std::move(record));
    }
  } while (plat::FindNextFile(h, &found));
  // Closed before descending, so a deep tree holds one find handle open at a time.
  plat::FindClose(h);
  for (auto& record : here) list->push_back(std::move(record));
  std::sort(list->begin(), list->end(), LooseLess);
  for (auto it = subdirectories.rbegin(); it != subdirectories.rend(); ++it) {
    ScanDirectory(root, *it, depth + 1, list);
  }
}

const LooseFileRecord* VolReader::FindLooseFile(const char* name) const {
  if (!name) return nullptr;
  plat::CriticalSectionLock guard(lock);
  return FindInList(looseFiles, name);
}

const VolumeEntry* VolReader::FindEntry(const char* name) const {
  if (!name) return nullptr;
  // Signed 64-bit bounds let high become -1, which ends the loop for an empty directory or a name
  // before the first one.
  i64 low = 0;
  i64 high = static_cast<i64>(entryCount) - 1;
  while (low <= high) {
    const i64 mid = (low + high) / 2;
    const VolumeEntry& e = directory.entries[static_cast<size_t>(mid)];
    // The search goes left from an unnamed entry, which relies on such entries standing behind the
    // named ones within the searched range.
    if (!e.named) {
      high = mid - 1;
      continue;
    }
    const int c = CompareVolumeNames(directory.NameOf(e), name);
    if (c == 0) return &e;
    if (c < 0) {
      low = mid + 1;
    } else {
      high = mid - 1;
    }
  }
  return nullptr;
}

// ---- VolReader: posting and the worker ----

VolFileStream* VolReader::OpenFile(const char* name) { return StartOpen(name, false); }

// A returned stream means that the name was found and the open was taken or queued, not that it
// succeeded. A failed open shows in the error bit of the stream's open transaction, and the stream
// must still be closed.
VolFileStream* VolReader::StartOpen(const char* name, bool wait) {
  if (!name) return nullptr;
  VolFileStream* file = nullptr;
  bool claimed = false;
  bool allowed = false;
  {
    plat::CriticalSectionLock guard(lock);
    if (!worker || closing) return nullptr;
    const LooseFileRecord* record = FindInList(looseFiles, name);
    const VolumeEntry* entry = FindEntry(name);
    u32 size;
    bool compressed = false;
    const char* fileName;
    // The loose file is chosen before the entry's coding is looked at, so a run-length coded
    // entry, refused below, can still be replaced by a loose file of its name.
    if (record) {
      size = record->size;
      fileName = record->name.c_str();
    } else if (!entry) {
      return nullptr;
    } else if (entry->compression == kVolumeStored || entry->compression == kVolumeLZH) {
      size = entry->size;
      compressed = entry->compression == kVolumeLZH;
      fileName = directory.NameOf(*entry);
    } else {
      plat::DebugPrintf("VolReader: %s in %s is run-length coded and cannot be read here\n", name,
                        path.c_str());
      return nullptr;
    }
    file = new VolFileStream(this, fileName, size, compressed);
    file->openTransaction = std::make_unique<VolOpenTransaction>(file, record, entry);
    // Listed before the open is claimed or posted, because MayPerform refuses a transaction whose
    // file is not in openFiles.
    openFiles.push_back(file);
    claimed = wait && !IsWorkerThread() && ClaimHere(file->openTransaction.get(), &allowed);
  }
  VolOpenTransaction* open = file->openTransaction.get();
  if (claimed) {
    PerformHere(open, allowed);
    return file;
  }
  if (!(wait ? RunSync(open) : PostTransaction(open))) {
    plat::CriticalSectionLock guard(lock);
    openFiles.erase(std::remove(openFiles.begin(), openFiles.end(), file), openFiles.end());
    delete file;
    return nullptr;
  }
  return file;
}

bool VolReader::PostTransaction(VolTransaction* t) { return PostInternal(t, false); }

// Ends a transaction that will not be performed. The error bit is set before the signal, so
// whoever wakes finds the failure.
void VolReader::FinishAtOnce(VolTransaction* t) {
  t->SetError(true);
  t->SignalDone();
}

bool VolReader::PostInternal(VolTransaction* t, bool allowClosing) {
  if (!t) return false;
  bool atLimit = false;
  {
    plat::CriticalSectionLock guard(lock);
    if (!worker || (closing && !allowClosing)) {
      // Nothing would ever perform it: a waiter must not hang.
      FinishAtOnce(t);
      return false;
    }
    // Measured before t joins the queue: with 500 waiting the post returns at once, with 501 the
    // poster waits for t. That wait comes after the lock is released, as the worker needs it to go
    // on.
    atLimit = queue.size() > kTransactionLimit;
    if (atLimit) plat::DebugPrintf("Transaction limit reached for %s\n", path.c_str());
    t->reader = this;
    // Cleared before t becomes visible in the queue; done later, it could wipe out the worker's
    // signal and leave a waiter hanging.
    t->ResetDone();
    t->sequence = nextSequence++;
    queue.push_back(t);
    plat::SetEvent(queueEvent);
  }
  if (atLimit) {
    // The worker would be waiting for work that it alone performs from the queue, and would never
    // wake.
    if (IsWorkerThread()) {
      plat::DebugPrintf(
          "VolReader: a transaction posted on the worker at the limit is not waited for\n");
    } else {
      t->Wait();
    }
  }
  return true;
}

// True means that t is finished, not that it succeeded; its bits tell the outcome. The worker is
// refused, since a wait there would be for itself.
bool VolReader::RunSync(VolTransaction* t) {
  if (IsWorkerThread()) {
    plat::DebugPrintf("VolReader: a waiting call on the worker thread of %s is refused\n",
                      path.c_str());
    FinishAtOnce(t);
    return false;
  }
  if (RunHere(t)) return true;
  if (!PostInternal(t, false)) return false;
  t->Wait();
  return true;
}

// A caller about to wait for a transaction that nothing is queued before, while the worker is
// idle, would only sit out two thread switches: it performs the transaction itself, in the
// order it would have had and with the same outcome. The flag keeps the worker (and any other
// caller) off the files until it is done. Callbacks are promised the worker thread, and the
// worker's own end stays with it.
bool VolReader::RunHere(VolTransaction* t) {
  bool allowed;
  {
    plat::CriticalSectionLock guard(lock);
    if (!ClaimHere(t, &allowed)) return false;
  }
  PerformHere(t, allowed);
  return true;
}

// Under the lock: whether the caller may perform t itself; when it may, t is taken as the
// worker would take it, and allowed says whether its file may be touched.
bool VolReader::ClaimHere(VolTransaction* t, bool* allowed) {
  if (!t || t->kind == kVolCallback || t->kind == kVolCloseVol) return false;
  // Queued work must go first, and the performing flag shows that someone else is busy with the
  // files. Either one sends t to the queue instead.
  if (!worker || closing || performing || !queue.empty()) return false;
  performing = true;
  t->reader = this;
  t->sequence = nextSequence++;
  // A claimed transaction uses up a sequence number without entering the queue, so both counters
  // step. With both at 7 and an empty queue they become 8, and the next post, number 8, is again
  // at index 0.
  ++takenCount;
  t->SetCurrent(true);
  *allowed = MayPerform(t);
  return true;
}

void VolReader::PerformHere(VolTransaction* t, bool allowed) {
  if (allowed) {
    PerformChecked(t);
  } else {
    t->SetError(true);
  }
  plat::CriticalSectionLock guard(lock);
  t->SetCurrent(false);
  // A waiting call's transaction is idle when it comes here, its done event set, and only
  // its caller waits for it: the event is left as it is.
  t->fileStream.store(nullptr);
  performing = false;
  // What was posted meanwhile found the worker held off; it goes on now.
  if (!queue.empty()) plat::SetEvent(queueEvent);
}

void VolReader::CancelTransaction(VolTransaction* t) {
  if (!t) return;
  lock.Enter();
  // A transaction already being performed cannot be withdrawn, so it is waited for. The lock is
  // released first, because the worker takes it to signal the end.
  if (t->IsCurrent()) {
    lock.Leave();
    t->Wait();
    return;
  }
  if (!t->IsDone() && t->reader == this) {
    // Number 12 with 9 taken stands at index 3. A number already taken wraps round to a huge index
    // and fails the size test.
    const u32 index = t->sequence - takenCount;
    if (index < queue.size() && queue[index] == t) {
      // The slot is emptied rather than erased: erasing would shift the later transactions away
      // from the indexes their sequence numbers give.
      queue[index] = nullptr;
      t->SetError(true);
      t->SignalDone();
    }
  }
  lock.Leave();
}

// The queue is served in order, so the barrier's turn comes after everything posted before it. On
// the worker thread RunSync refuses the barrier and nothing is waited for.
void VolReader::WaitForQueue() {
  VolTransaction barrier;
  RunSync(&barrier);
}

// Null tells the worker just to try again: the queue was empty, a caller is performing a
// transaction, or the slot at the front was cancelled. A cancelled slot still raises takenCount,
// which keeps the index arithmetic right.
VolTransaction* VolReader::PopTransaction() {
  plat::WaitForSingleObject(queueEvent, plat::kInfinite);
  plat::CriticalSectionLock guard(lock);
  if (queue.empty()) return nullptr;
  if (performing) {
    // A caller performs one of its own; it wakes the worker again when it is done.
    plat::ResetEvent(queueEvent);
    return nullptr;
  }
  VolTransaction* t = queue.front();
  queue.pop_front();
  ++takenCount;
  if (t) {
    t->SetCurrent(true);
    performing = true;
  }
  // Reset under the same lock that posting holds while it sets the event, so a wake-up for a new
  // transaction cannot be lost.
  if (queue.empty()) plat::ResetEvent(queueEvent);
  return t;
}

u32 VolReader::WorkerThread(void* argument) {
  auto* self = static_cast<VolReader*>(argument);
  self->workerThreadId.store(plat::GetCurrentThreadId());
  for (;;) {
    VolTransaction* t = self->PopTransaction();
    if (!t) continue;
    // Copied now, because the owner may destroy the transaction once it is signalled.
    const u32 kind = t->kind;
    self->Perform(t);
    {
      plat::CriticalSectionLock guard(self->lock);
      t->SetCurrent(false);
      t->SignalDone();
      self->performing = false;
    }
    if (kind == kVolCloseVol) break;
  }
  return 0;
}

// Compares addresses without looking into the file, so it can be asked about a stream that has
// been deleted. The caller holds the lock.
bool VolReader::IsOpenFile(VolFileStream* file) const {
  return std::find(openFiles.begin(), openFiles.end(), file) != openFiles.end();
}

// A transaction for a file already closed (or never opened here) must not touch it. Under
// the lock.
bool VolReader::MayPerform(const VolTransaction* t) const {
  if (t->kind == kVolCloseVol || t->kind == kVolNoOp) return true;
  VolFileStream* file = t->GetFileStream();
  return file && IsOpenFile(file);
}

void VolReader::Perform(VolTransaction* t) {
  {
    // Checked when the turn comes, not when posted, as a close ahead in the queue may have deleted
    // the file. The lock is dropped before the work itself, so others can post during a long read.
    plat::CriticalSectionLock guard(lock);
    if (!MayPerform(t)) {
      t->SetError(true);
      return;
    }
  }
  PerformChecked(t);
}

void VolReader::PerformChecked(VolTransaction* t) {
  VolFileStream* file = t->GetFileStream();
  // Stays null when the file has no open stream, for instance after a failed open; the cases that
  // need a stream then report an error.
  StreamIO* s = file ? file->currentStream : nullptr;
  // Turns the stream's status into the transaction's bits. A request cut at the entry's size
  // counts as end of stream even if the stream itself reports no trouble.
  auto settle = [t](StreamIO* stream, bool cut) {
    const u32 st = stream->GetStatus();
    if (st == kStreamEnd || cut) {
      t->SetEndOfStream(true);
    } else if (st != kStreamOk) {
      t->SetError(true);
    }
  };
  switch (t->kind) {
    case kVolOpen:
      PerformOpen(static_cast<VolOpenTransaction*>(t), file);
      break;
    case kVolCallback: {
      auto* c = static_cast<VolCallbackTransaction*>(t);
      if (!s || !c->function || !c->function(file, c->argument)) t->SetError(true);
      break;
    }
    case kVolRead: {
      auto* r = static_cast<VolReadTransaction*>(t);
      if (!s) {
        t->SetError(true);
        break;
      }
      u32 count = r->GetCount();
      bool cut = false;
      const i32 before = s->GetPosition();
      // An entry's reads are held to its size: at position 90 of 100, a request for 30 reads 10
      // and is marked as end of stream. Loose files are not limited here and rely on their own
      // stream's end.
      if (file->limited) {
        const u32 size = file->GetSize();
        const u32 left =
            (before >= 0 && static_cast<u32>(before) < size) ? size - static_cast<u32>(before) : 0;
        if (count > left) {
          count = left;
          cut = true;
        }
      }
      if (count) s->Read(count, r->GetBuffer());
      const i32 after = s->GetPosition();
      // Taken from how far the position moved, so a short read still reports the bytes it
      // delivered.
      r->SetBytesRead(after > before ? static_cast<u32>(after - before) : 0);
      // When a read reaches the exact size of an LZH entry, its coded data must end there too. If
      // not, the read is an error although its bytes are in the buffer; a file read just in part
      // does not get this far.
      if (count && file->lzhStream && file->limited && s->GetStatus() == kStreamOk &&
          static_cast<u32>(after) == file->GetSize() &&
          !LZHDataEndHere(*file->lzhStream, *file->blockStream)) {
        plat::DebugPrintf(
            "VolReader: entry %s of %s is damaged: its coded data do not end where its size "
            "does\n",
            file->GetName(), path.c_str());
        t->SetError(true);
        break;
      }
      settle(s, cut);
      break;
    }
    case kVolSetPos: {
      auto* p = static_cast<VolSetPosTransaction*>(t);
      if (!s) {
        t->SetError(true);
        break;
      }
      u32 target = p->position;
      bool cut = false;
      // A target of 150 in an entry of 100 bytes moves to 100 and is marked as end of stream; 100
      // itself is allowed.
      if (file->limited && target > file->GetSize()) {
        target = file->GetSize();
        cut = true;
      }
      if (target > 0x7FFFFFFFu || !s->SetPosition(static_cast<i32>(target))) {
        // Sets the error bit directly when the stream's status shows nothing, such as for a target
        // too large to pass on; otherwise settle derives the bits from the status.
        if (s->GetStatus() == kStreamOk) t->SetError(true);
      }
      settle(s, cut);
      break;
    }
    case kVolGetPos: {
      auto* p = static_cast<VolGetPosTransaction*>(t);
      if (!s) {
        t->SetError(true);
        break;
      }
      if (p->result) *p->result = static_cast<u32>(s->GetPosition());
      settle(s, false);
      break;
    }
    case kVolGetStatus: {
      auto* p = static_cast<VolGetStatusTransaction*>(t);
      if (!s) {
        // The file could not be opened: it reports itself as not open.
        if (p->result) *p->result = kStreamNotOpen;
        t->SetError(true);
        break;
      }
      if (p->result) *p->result = s->GetStatus();
      settle(s, false);
      break;
    }
    case kVolClose: {
      // The list entry and the stream go under one lock, so no check of openFiles can still find a
      // deleted file. The search runs from the back, and next(it).base() turns the reverse
      // iterator into a forward one to the same element.
      plat::CriticalSectionLock guard(lock);
      auto it = std::find(openFiles.rbegin(), openFiles.rend(), file);
      if (it == openFiles.rend()) {
        t->SetError(true);
      } else {
        openFiles.erase(std::next(it).base());
        delete file;
      }
      break;
    }
    case kVolCloseVol:
    case kVolNoOp:
      break;
    default:
      t->SetError(true);
      break;
  }
}

void VolReader::PerformOpen(VolOpenTransaction* t, VolFileStream* file) {
  file->ReleaseStreams();
  if (t->hasRecord) {
    const LooseFileRecord& record = t->record;
    const std::string loosePath =
        record.directory.empty() ? record.name : record.directory + "\\" + record.name;
    plat::FileHandle h = plat::CreateFile(
        loosePath.c_str(), plat::kGenericRead, plat::kFileShareRead, plat::kOpenExisting,
        plat::kFileFlagSequentialScan | plat::kFileAttributeReadonly);
    if (h != plat::kInvalidFileHandle) {
      file->handle = h;
      file->fileStream = std::make_unique<FileRStream>(h);
      file->currentStream = file->fileStream.get();
      // A loose file that opens but whose stream fails is an error, without falling back to the
      // entry; the fallback below is for a file that cannot be opened.
      if (file->fileStream->GetStatus() != kStreamOk) {
        file->ReleaseStreams();
        t->SetError(true);
      }
      return;
    }
    // The loose file went away after the list was built: the entry of that name is read
    // instead, with its own size and coding.
    if (!t->hasEntry ||
        (t->entry.compression != kVolumeStored && t->entry.compression != kVolumeLZH)) {
      t->SetError(true);
      return;
    }
    // Until now the file showed the loose file's size. Reads are limited by this value, so it must
    // be the entry's before the streams are used.
    file->size.store(t->entry.size);
    file->compressed.store(t->entry.compression == kVolumeLZH ? 1 : 0);
  }
  if (!t->hasEntry || !OpenEntryStreams(file, t->entry)) {
    file->ReleaseStreams();
    t->SetError(true);
  }
}

// Builds the chain of file stream, VBLK block stream and, for LZH entries, decoder; the last one
// becomes currentStream. On false the chain may be half built, and PerformOpen releases it.
bool VolReader::OpenEntryStreams(VolFileStream* file, const VolumeEntry& entry) {
  // Each file reads through a handle of its own with its own position, so reads of
  // different files never move each other's file pointer.
  file->fileStream = TakeEntryStream();
  if (!file->fileStream) return false;
  file->handle = file->fileStream->GetHandle();
  file->volumeHandle = true;
  if (!file->fileStream->SetPosition(static_cast<i32>(entry.offset)) ||
      file->fileStream->GetStatus() != kStreamOk) {
    return false;
  }
  // A stored entry's chunk ends with its data; a small one is then fetched in one read.
  if (entry.compression == kVolumeStored) {
    // The 8 bytes are the chunk's header: an entry of 50 bytes at offset 1000 ends at 1058.
    file->fileStream->SetReadAheadEnd(static_cast<i64>(entry.offset) + 8 + entry.size);
  }
  file->blockStream = std::make_unique<BlockRStream>();
  if (!file->blockStream->Open(file->fileStream.get(), kTagVBLK)) {
    plat::DebugPrintf("VolReader: entry %s of %s is not a \"VBLK\" chunk\n", file->GetName(),
                      path.c_str());
    return false;
  }
  // The chunk's size is read from the file, so it is compared with the real file size, in 64 bits
  // to keep the sum from wrapping.
  if (static_cast<u64>(entry.offset) + 8 + file->blockStream->GetSize() > volumeFileSize) {
    plat::DebugPrintf("VolReader: entry %s of %s runs past the end\n", file->GetName(),
                      path.c_str());
    return false;
  }
  // A stored chunk holds exactly the entry's bytes; a size that differs cuts or pads them.
  if (entry.compression == kVolumeStored && file->blockStream->GetSize() != entry.size) {
    plat::DebugPrintf(
        "VolReader: entry %s of %s is damaged: its size is %u but its chunk holds %u "
        "bytes\n",
        file->GetName(), path.c_str(), entry.size, file->blockStream->GetSize());
    return false;
  }
  if (entry.compression == kVolumeLZH) {
    file->lzhStream = std::make_unique<LZHRStream>(file->blockStream.get());
    if (file->lzhStream->GetStatus() != kStreamOk) return false;
    file->currentStream = file->lzhStream.get();
  } else {
    file->currentStream = file->blockStream.get();
  }
  file->limited = true;
  return true;
}

// The stream of a closed entry, with its duplicate of the volume handle, is worth keeping:
// opening a small entry otherwise costs more in making the handle and the read-ahead buffer
// (and giving them back) than in reading it. Whoever takes one positions it before reading,
// and it serves one open file at a time.
// Only whoever performs transactions (one at a time) takes and gives back, or Shutdown once
// the worker has ended: the spares need no lock of their own.
std::unique_ptr<FileRStream> VolReader::TakeEntryStream() {
  if (!spareStreams.empty()) {
    std::unique_ptr<FileRStream> stream = std::move(spareStreams.back());
    spareStreams.pop_back();
    stream->Attach(stream->GetHandle());
    stream->lastCount = 0;
    return stream;
  }
  // With no spare left, a new duplicate of the volume's handle is made; null makes the open fail.
  const plat::FileHandle h = plat::DuplicateFileHandle(volumeFile);
  if (h == plat::kInvalidFileHandle) return nullptr;
  return std::make_unique<FileRStream>(h);
}

void VolReader::GiveBackEntryStream(std::unique_ptr<FileRStream> stream) {
  if (spareStreams.size() < kSpareStreams && stream->GetStatus() != kStreamNotOpen) {
    spareStreams.push_back(std::move(stream));
    return;
  }
  // The handle is fetched while the stream still exists and closed after the stream is gone.
  const plat::FileHandle h = stream->GetHandle();
  stream.reset();
  plat::CloseHandle(h);
}

void VolReader::Shutdown() {
  if (IsWorkerThread()) {
    plat::DebugPrintf("VolReader: %s cannot be closed from its own worker thread\n", path.c_str());
    return;
  }
  plat::ThreadHandle thread;
  {
    plat::CriticalSectionLock guard(lock);
    // From here on new posts are refused; the closing transaction gets in through allowClosing. On
    // a reader that is not open there is no thread, and the rest just resets the fields, so Open
    // and the destructor can call this freely.
    thread = worker;
    closing = true;
  }
  if (thread) {
    // Queued behind everything posted so far: all of it is performed first.
    VolTransaction closeVol(kVolCloseVol, nullptr);
    if (PostInternal(&closeVol, true)) closeVol.Wait();
    plat::WaitForThread(thread, plat::kInfinite);
    plat::CloseThread(thread);
  }
  {
    plat::CriticalSectionLock guard(lock);
    worker = nullptr;
    // Deleting a file may hand its stream back to the spares, so the files go first and the spares
    // are emptied afterwards. Stream pointers that callers still hold are invalid from here on.
    for (auto it = openFiles.rbegin(); it != openFiles.rend(); ++it) delete *it;
    openFiles.clear();
    for (auto& spare : spareStreams) {
      const plat::FileHandle h = spare->GetHandle();
      spare.reset();
      plat::CloseHandle(h);
    }
    spareStreams.clear();
    // Anything still queued ends with an error, so its waiter does not hang.
    for (VolTransaction* t : queue) {
      if (t) FinishAtOnce(t);
    }
    queue.clear();
    looseFiles.clear();
    closing = false;
  }
  workerThreadId.store(0);
  currentFile = nullptr;
  if (queueEvent) plat::CloseEvent(queueEvent);
  queueEvent = nullptr;
  directory = VolumeDirectory();
  entryCount = 0;
  version = 0;
  if (volumeFile != plat::kInvalidFileHandle) plat::CloseHandle(volumeFile);
  volumeFile = plat::kInvalidFileHandle;
  volumeFileSize = 0;
  path.clear();
  looseDirectory.clear();
  status = kStreamOk;
}

void VolReader::DumpQueue() {
  plat::CriticalSectionLock guard(lock);
  plat::DebugPrintf("VolReader transaction queue for: %s\n", path.c_str());
  int n = 0;
  for (VolTransaction* t : queue) {
    // Cancelled slots are counted but not printed, so the printed numbers may have gaps.
    ++n;
    if (!t) continue;
    plat::DebugPrintf("%d. ", n);
    t->Dump();
  }
  plat::DebugPrintf("End of transaction queue\n");
}

// ---- VolReader: the StreamIO over the current file ----

u32 VolReader::GetStatus() const {
  if (!currentFile || !IsOpen()) return kStreamNoParent;
  // The reader's own sticky status comes first; the file is asked when there is none. An error
  // without a status code of its own is reported as kStreamOtherFailure.
  if (status != kStreamOk) return status;
  u32 fetched = kStreamOk;
  VolGetStatusTransaction t(currentFile, &fetched);
  if (!const_cast<VolReader*>(this)->RunSync(&t)) return kStreamOtherFailure;
  if (t.IsError()) return fetched != kStreamOk ? fetched : static_cast<u32>(kStreamOtherFailure);
  return fetched;
}

// A failed query also gives 0, which a caller cannot tell from the start of the file.
i32 VolReader::GetPosition() {
  if (!currentFile) return 0;
  u32 value = 0;
  VolGetPosTransaction t(currentFile, &value);
  if (!RunSync(&t) || t.IsError()) return 0;
  return static_cast<i32>(value);
}

bool VolReader::SetPosition(i32 pos) {
  if (!currentFile) return false;
  // Seeking clears an end-of-stream status, while other failures stay. A position past the end of
  // an entry leaves the file at its end and sets kStreamEnd again.
  if (status == kStreamEnd) status = kStreamOk;
  if (status != kStreamOk) return false;
  if (pos < 0) {
    status = kStreamBadArgument;
    return false;
  }
  VolSetPosTransaction t(currentFile, static_cast<u32>(pos));
  if (!RunSync(&t) || t.IsError()) {
    status = kStreamOtherFailure;
    return false;
  }
  if (t.IsEndOfStream()) {
    status = kStreamEnd;
    return false;
  }
  return true;
}

u32 VolReader::HasCapability(u32 n) {
  if (!currentFile) return 0;
  switch (n) {
    case kStreamCapKind:
      return kStreamKindFileR;
    case kStreamCapRead:
    case kStreamCapSeek:
      return 1;
    default:
      return 0;
  }
}

bool VolReader::Read(u32 count, void* buffer) {
  lastCount = 0;
  if (!currentFile || status != kStreamOk) return false;
  VolReadTransaction t(currentFile, count, buffer);
  if (!RunSync(&t)) {
    status = kStreamOtherFailure;
    return false;
  }
  // Stored before the result is judged, so a caller whose read was cut short can still see how
  // many bytes arrived.
  lastCount = t.GetBytesRead();
  if (t.IsError()) {
    status = kStreamOtherFailure;
    return false;
  }
  if (t.IsEndOfStream()) {
    status = kStreamEnd;
    return false;
  }
  return true;
}

void VolReader::Close() {
  if (!currentFile) return;
  VolFileStream* file = currentFile;
  // Cleared first, because closing deletes the stream.
  currentFile = nullptr;
  file->Close();
  status = kStreamOk;
}

bool VolReader::OpenByName(const char* name) {
  Close();
  if (IsWorkerThread()) return false;
  // The caller waits for the open anyway, so it may perform it itself (RunHere).
  VolFileStream* file = StartOpen(name, true);
  if (!file) return false;
  VolOpenTransaction* open = file->GetOpenTransaction();
  // The open is already finished when StartOpen returns here, so what counts is its error bit. A
  // failed one still has a stream, which must be closed.
  open->Wait();
  if (open->IsError()) {
    file->Close();
    return false;
  }
  currentFile = file;
  status = kStreamOk;
  return true;
}

// Looks in the same order as StartOpen, loose files before entries, but does not check the coding:
// a run-length coded entry has a size here although opening it is refused.
u32 VolReader::GetSizeByName(const char* name) {
  if (!name) return kVolumeNoSize;
  plat::CriticalSectionLock guard(lock);
  if (const LooseFileRecord* record = FindInList(looseFiles, name)) return record->size;
  if (const VolumeEntry* entry = FindEntry(name)) return entry->size;
  return kVolumeNoSize;
}

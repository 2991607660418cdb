/*
 * Runs a VolReader against a real volume built for each test, with a folder of loose files beside
 * it. Calls on a VolFileStream are served in queue order, by a worker thread or sometimes by the
 * waiting caller. A call given no transaction waits for its result; one given a transaction
 * returns early and is awaited through that object, which must stay alive with its buffer until
 * done. Tests that need work to stay queued park the worker in Gate::Hold, wait for the entered
 * event, and set go when they are ready.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "foundation/VolReader.h"
#include "foundation/VolumeStream.h"
#include "foundation/tests/TestStreams.h"
#include "testsupport/ScratchFolder.h"
#include "platform/kernel/System.h"
#include "platform/kernel/Threads.h"

namespace {

// Collects debug lines for the test that installs it.
struct DebugCapture {
  // Declare the capture before the reader: locals are destroyed in reverse order, so the sink then
  // outlives whatever the reader still prints while it shuts down.
  DebugCapture() { plat::SetDebugSink(&DebugCapture::Sink, this); }
  ~DebugCapture() { plat::SetDebugSink(nullptr, nullptr); }
  static void Sink(const char* text, void* self) {
    auto* capture = static_cast<DebugCapture*>(self);
    // Lines can arrive from another thread while the test is searching the text, so both sides
    // take the mutex.
    std::lock_guard<std::mutex> guard(capture->mutex);
    capture->lines += text;
  }
  bool Contains(const std::string& s) {
    std::lock_guard<std::mutex> guard(mutex);
    return lines.find(s) != std::string::npos;
  }
  std::mutex mutex;
  std::string lines;
};

// Holds the worker inside a callback until released.
struct Gate {
  Gate() : entered(plat::CreateEvent(true, false)), go(plat::CreateEvent(true, false)) {}
  // The events are closed here, so a callback must have left Hold before its gate goes out of
  // scope.
  ~Gate() {
    plat::CloseEvent(entered);
    plat::CloseEvent(go);
  }
  // Signals entered before blocking, so a test that has seen it knows the worker is occupied and
  // that later posts will stay queued. The wait has no time limit: a test that never sets go
  // hangs.
  static bool Hold(VolFileStream*, void* arg) {
    auto* gate = static_cast<Gate*>(arg);
    plat::SetEvent(gate->entered);
    plat::WaitForSingleObject(gate->go, plat::kInfinite);
    return true;
  }
  plat::EventHandle entered;
  plat::EventHandle go;
};

class Reader : public ::testsupport::ScratchTest {
 protected:
  // Builds Common.Vol and, next to it, the folder Common, which the reader searches for loose
  // files by default. The name shadowed.dat exists in both with different contents and different
  // letter case, so a test can tell which one was served.
  void SetUp() override {
    ScratchTest::SetUp();
    plain = MixedBytes(20000, 1);
    other = RandomBytes(20000, 2);
    packed = MixedBytes(150000, 3);
    volume = WorkFile("Common.Vol");
    VolumeRWStream w;
    ASSERT_TRUE(w.Create(volume.c_str(), 16, 256));
    Add(w, "plain.txt", kVolumeStored, plain);
    Add(w, "other.bin", kVolumeStored, other);
    Add(w, "packed.bin", kVolumeLZH, packed);
    Add(w, "runs.rle", kVolumeRunLength, std::vector<u8>(100, 1));
    Add(w, "shadowed.dat", kVolumeLZH, std::vector<u8>(3000, 'E'));
    ASSERT_TRUE(w.CloseVolume());
    WriteHost(WorkFile("Common/loose.txt"), "a loose file");
    WriteHost(WorkFile("Common/SHADOWED.dat"), "loose wins");
    WriteHost(WorkFile("Common/sub/deep.txt"), "deep down");
  }
  static void Add(VolumeRWStream& w, const char* name, u32 compression,
                  const std::vector<u8>& data) {
    // A failed ASSERT leaves only this helper, not SetUp, which would carry on with the next
    // entry. Each entry is closed before the next one is added.
    ASSERT_TRUE(w.AddByName(name, compression, static_cast<u32>(data.size())));
    ASSERT_TRUE(w.Write(static_cast<u32>(data.size()), data.data()));
    ASSERT_TRUE(w.CloseEntry());
  }
  // Reads through waiting calls, so the buffer is filled by the time it is returned. A file that
  // cannot be opened gives an empty vector, just as an empty file would; callers compare with
  // non-empty data to tell success from failure.
  static std::vector<u8> ReadWhole(VolReader& r, const char* name) {
    VolFileStream* f = r.OpenFile(name);
    if (!f) return {};
    std::vector<u8> out(f->GetSize());
    EXPECT_TRUE(out.empty() || f->Read(out.data(), static_cast<u32>(out.size())));
    EXPECT_TRUE(f->Close());
    return out;
  }
  static std::vector<u8> Bytes(const std::string& s) { return std::vector<u8>(s.begin(), s.end()); }

  // Kept in memory as the reference for what the reader must return; the entry built from packed
  // is compressed, the other two are stored as they are.
  std::vector<u8> plain, other, packed;
  std::string volume;
};

TEST_F(Reader, OpenMatrix) {
  VolReader r;
  ASSERT_TRUE(r.OpenVolume(volume.c_str()));
  EXPECT_TRUE(r.IsOpen());
  EXPECT_EQ(r.GetBuildNumber(), 1);
  // The entry was added in lower case, so this also shows that names are matched without regard to
  // case.
  EXPECT_EQ(ReadWhole(r, "PLAIN.TXT"), plain);
  EXPECT_EQ(ReadWhole(r, "packed.bin"), packed);
  EXPECT_EQ(ReadWhole(r, "loose.txt"), Bytes("a loose file"));
  EXPECT_EQ(ReadWhole(r, "shadowed.dat"), Bytes("loose wins"));
  // The size follows the same precedence as the contents: 10 bytes for the loose file, not the
  // 3000 of the entry it hides.
  EXPECT_EQ(r.GetSizeByName("shadowed.dat"), 10u);
  // For a compressed entry this is the decoded size, which callers can use to size their buffers.
  EXPECT_EQ(r.GetSizeByName("packed.bin"), packed.size());
  EXPECT_EQ(r.GetSizeByName("nothing"), kVolumeNoSize);
  // A run-length entry cannot be read here; ids are not supported.
  EXPECT_EQ(r.OpenFile("runs.rle"), nullptr);
  EXPECT_EQ(r.OpenFile("missing.txt"), nullptr);
  EXPECT_FALSE(r.OpenById(1));
  EXPECT_EQ(r.GetSizeById(1), kVolumeNoSize);
  // A sub-directory's file is known by its relative path only.
  EXPECT_EQ(ReadWhole(r, "sub\\deep.txt"), Bytes("deep down"));
  EXPECT_EQ(r.OpenFile("deep.txt"), nullptr);
}

TEST_F(Reader, InterleavedReadsKeepTheirOwnPositions) {
  VolReader r;
  ASSERT_TRUE(r.OpenVolume(volume.c_str()));
  VolFileStream* a = r.OpenFile("plain.txt");
  VolFileStream* b = r.OpenFile("other.bin");
  VolFileStream* c = r.OpenFile("packed.bin");
  ASSERT_TRUE(a && b && c);
  std::vector<u8> ga, gb, gc;
  u8 buf[777];
  // The piece size does not divide the total: 25 pieces of 777 make 19425 bytes, and the last one
  // is 575. Switching files after each piece would expose a read position shared between them.
  for (u32 at = 0; at < 20000; at += 777) {
    const u32 n = std::min<u32>(777, 20000 - at);
    ASSERT_TRUE(a->Read(buf, n));
    ga.insert(ga.end(), buf, buf + n);
    ASSERT_TRUE(b->Read(buf, n));
    gb.insert(gb.end(), buf, buf + n);
    ASSERT_TRUE(c->Read(buf, n));
    gc.insert(gc.end(), buf, buf + n);
  }
  EXPECT_EQ(ga, plain);
  EXPECT_EQ(gb, other);
  // Only the first 20000 of the 150000 decoded bytes were read, so the comparison covers just that
  // prefix.
  EXPECT_TRUE(std::equal(gc.begin(), gc.end(), packed.begin()));
  u32 pos = 0;
  ASSERT_TRUE(c->GetPosition(&pos));
  EXPECT_EQ(pos, 20000u);
  EXPECT_TRUE(a->Close());
  EXPECT_TRUE(b->Close());
  EXPECT_TRUE(c->Close());
}

TEST_F(Reader, QueuedReadsSignalTheirDoneEvents) {
  VolReader r;
  ASSERT_TRUE(r.OpenVolume(volume.c_str()));
  VolFileStream* f = r.OpenFile("packed.bin");
  ASSERT_NE(f, nullptr);
  constexpr int kReads = 12;
  std::vector<std::vector<u8>> bufs(kReads, std::vector<u8>(10000));
  // Transactions are passed by address, so each has its own allocation; storing them directly in a
  // growing vector would move them while they are queued.
  std::vector<std::unique_ptr<VolReadTransaction>> reads;
  for (int k = 0; k < kReads; ++k) {
    reads.push_back(std::make_unique<VolReadTransaction>());
    ASSERT_TRUE(f->Read(bufs[k].data(), 10000, reads.back().get()));
  }
  VolCloseTransaction close;
  // The close takes its place behind the twelve reads, so waiting for it alone is enough to know
  // that they are done.
  ASSERT_TRUE(f->Close(&close));
  close.Wait();
  EXPECT_FALSE(close.IsError());
  for (int k = 0; k < kReads; ++k) {
    ASSERT_TRUE(reads[k]->IsDone());
    EXPECT_FALSE(reads[k]->IsError());
    EXPECT_EQ(reads[k]->GetBytesRead(), 10000u);
    // The position advances from one queued read to the next, so read k starts at byte k * 10000.
    // Twelve reads need 120000 bytes and stay short of the end.
    EXPECT_TRUE(std::equal(bufs[k].begin(), bufs[k].end(), packed.begin() + k * 10000));
  }
  // A caller-owned transaction can be used again once done.
  VolFileStream* g = r.OpenFile("plain.txt");
  ASSERT_NE(g, nullptr);
  std::vector<u8> big(25000);
  // Asking for 25000 bytes of a 20000-byte file counts as end of stream, not as an error, and the
  // byte count tells how much arrived.
  ASSERT_TRUE(g->Read(big.data(), 25000, reads[0].get()));
  reads[0]->Wait();
  EXPECT_TRUE(reads[0]->IsEndOfStream());
  EXPECT_FALSE(reads[0]->IsError());
  EXPECT_EQ(reads[0]->GetBytesRead(), 20000u);
  g->Close();
}

TEST_F(Reader, CancelQueuedAndCurrentTransactions) {
  VolReader r;
  ASSERT_TRUE(r.OpenVolume(volume.c_str()));
  VolFileStream* f = r.OpenFile("plain.txt");
  ASSERT_NE(f, nullptr);
  Gate gate;
  VolCallbackTransaction hold;
  ASSERT_TRUE(f->Callback(&Gate::Hold, &gate, &hold));
  plat::WaitForSingleObject(gate.entered, plat::kInfinite);
  std::vector<u8> buf(100);
  VolReadTransaction queued;
  ASSERT_TRUE(f->Read(buf.data(), 100, &queued));
  EXPECT_FALSE(queued.IsDone());
  // The worker is still held, so this read cannot have started; cancelling completes it at once,
  // marked as an error.
  queued.Cancel();
  EXPECT_TRUE(queued.IsDone());
  EXPECT_TRUE(queued.IsError());
  // Cancelling the one being performed waits for it and leaves its outcome alone.
  std::atomic<bool> released{false};
  std::thread releaser([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    // Set before the gate opens. If Cancel returned without waiting for the running callback, the
    // flag would still be false when it is checked.
    released = true;
    plat::SetEvent(gate.go);
  });
  hold.Cancel();
  EXPECT_TRUE(released.load());
  EXPECT_TRUE(hold.IsDone());
  EXPECT_FALSE(hold.IsError());
  releaser.join();
  // The skipped slot does not disturb what follows.
  ASSERT_TRUE(f->Read(buf.data(), 100));
  // The data starts at byte 0, so the cancelled read did not move the file position.
  EXPECT_TRUE(std::equal(buf.begin(), buf.end(), plain.begin()));
  queued.Cancel();  // already done: nothing happens
  f->Close();
}

namespace {
// Reports through the bool behind arg whether the callback is running on the reader's worker.
bool OnWorker(VolFileStream* file, void* arg) {
  *static_cast<bool*>(arg) = file->GetReader()->IsWorkerThread();
  return true;
}
}  // namespace

// A waiting call may be performed by its caller while nothing waits before it; it must never
// overtake what was queued before, and callbacks stay on the worker.
TEST_F(Reader, WaitingCallsKeepTheirPlaceAndCallbacksRunOnTheWorker) {
  VolReader r;
  ASSERT_TRUE(r.OpenVolume(volume.c_str()));
  VolFileStream* f = r.OpenFile("plain.txt");
  VolFileStream* g = r.OpenFile("other.bin");
  ASSERT_TRUE(f && g);
  Gate gate;
  VolCallbackTransaction hold;
  // The worker is held through g while the reads go to f, which shows that order is kept across
  // the whole reader and not just within one file.
  ASSERT_TRUE(g->Callback(&Gate::Hold, &gate, &hold));
  plat::WaitForSingleObject(gate.entered, plat::kInfinite);
  std::vector<u8> first(100), second(100);
  VolReadTransaction queued;
  ASSERT_TRUE(f->Read(first.data(), 100, &queued));
  std::thread releaser([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    plat::SetEvent(gate.go);
  });
  // Had this read run ahead of the queued one, it would have received bytes 0 to 99; the check
  // below expects 100 to 199. It blocks until the other thread opens the gate, which is why that
  // thread must exist first.
  ASSERT_TRUE(f->Read(second.data(), 100));
  releaser.join();
  EXPECT_TRUE(queued.IsDone());
  EXPECT_TRUE(std::equal(first.begin(), first.end(), plain.begin()));
  EXPECT_TRUE(std::equal(second.begin(), second.end(), plain.begin() + 100));
  // With the worker idle, a waiting callback still runs there.
  bool onWorker = false;
  // No transaction is passed, so the call returns only after the callback has run and the flag can
  // be read.
  ASSERT_TRUE(f->Callback(&OnWorker, &onWorker));
  EXPECT_TRUE(onWorker);
  f->Close();
  g->Close();
}

// Callers on two threads read whole files through waiting calls while a third keeps the
// worker busy with queued reads: every byte arrives where it belongs.
TEST_F(Reader, WaitingCallsFromSeveralThreadsBesideTheWorker) {
  VolReader r;
  ASSERT_TRUE(r.OpenVolume(volume.c_str()));
  // The threads only count mismatches here, and the total is checked once they have all been
  // joined.
  std::atomic<int> wrong{0};
  auto reader = [&](const char* name, const std::vector<u8>* expected) {
    for (int k = 0; k < 40; ++k) {
      if (ReadWhole(r, name) != *expected) ++wrong;
    }
  };
  auto poster = [&] {
    for (int k = 0; k < 40; ++k) {
      VolFileStream* f = r.OpenFile("packed.bin");
      if (!f) {
        ++wrong;
        continue;
      }
      std::vector<u8> buf(packed.size());
      VolReadTransaction t;
      f->Read(buf.data(), static_cast<u32>(buf.size()), &t);
      // The buffer and the transaction are locals of this pass, so the read must be finished
      // before either goes out of scope.
      t.Wait();
      if (t.IsError() || buf != packed) ++wrong;
      f->Close();
    }
  };
  std::thread a(reader, "plain.txt", &plain);
  std::thread b(reader, "other.bin", &other);
  std::thread c(poster);
  a.join();
  b.join();
  c.join();
  EXPECT_EQ(wrong.load(), 0);
}

TEST_F(Reader, WaitForQueueIsABarrier) {
  VolReader r;
  ASSERT_TRUE(r.OpenVolume(volume.c_str()));
  VolFileStream* a = r.OpenFile("packed.bin");
  VolFileStream* b = r.OpenFile("other.bin");
  ASSERT_TRUE(a && b);
  std::vector<u8> ba(150000), bb(20000);
  VolReadTransaction ra, rb;
  ASSERT_TRUE(a->Read(ba.data(), 150000, &ra));
  ASSERT_TRUE(b->Read(bb.data(), 20000, &rb));
  // No wait on the individual reads is needed: when this returns, everything queued before it has
  // been performed, for both files.
  r.WaitForQueue();
  EXPECT_TRUE(ra.IsDone());
  EXPECT_TRUE(rb.IsDone());
  EXPECT_EQ(ba, packed);
  EXPECT_EQ(bb, other);
  a->Close();
  b->Close();
}

TEST_F(Reader, TransactionLimitHoldsThePoster) {
  DebugCapture debug;
  VolReader r;
  ASSERT_TRUE(r.OpenVolume(volume.c_str()));
  VolFileStream* f = r.OpenFile("plain.txt");
  ASSERT_NE(f, nullptr);
  Gate gate;
  VolCallbackTransaction hold;
  ASSERT_TRUE(f->Callback(&Gate::Hold, &gate, &hold));
  plat::WaitForSingleObject(gate.entered, plat::kInfinite);
  std::vector<std::unique_ptr<VolTransaction>> filler;
  // Together with the held callback these make 502 transactions, which still pass without the
  // message; the next post is the one that reports the limit.
  for (int k = 0; k < 501; ++k) {
    filler.push_back(std::make_unique<VolTransaction>());
    ASSERT_TRUE(r.PostTransaction(filler.back().get()));
  }
  EXPECT_FALSE(debug.Contains("Transaction limit reached"));
  VolTransaction last;
  std::atomic<bool> returned{false};
  // Posting has to happen on another thread, because the call blocks until the gate opens and it
  // is this thread that opens it.
  std::thread poster([&] {
    r.PostTransaction(&last);
    returned = true;
  });
  while (!debug.Contains("Transaction limit reached for"))
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // The message appears before the post would return, so the pause gives a call that fails to
  // block time to show itself.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(returned.load());  // queued, and held until its own transaction is done
  plat::SetEvent(gate.go);
  poster.join();
  EXPECT_TRUE(last.IsDone());
  EXPECT_FALSE(last.IsError());
  f->Close();
}

namespace {
struct PostFromWorker {
  VolReader* reader;
  std::vector<std::unique_ptr<VolTransaction>> posted;
  // Starts as true so that only an actual refusal, stored by the callback, can satisfy the test.
  bool syncRead = true;
};
// Runs on the worker and posts more than the limit allows. Blocking here would never end, since
// the thread that has to empty the queue would be the one waiting for it.
bool PostMany(VolFileStream* file, void* arg) {
  auto* p = static_cast<PostFromWorker*>(arg);
  for (int k = 0; k < 510; ++k) {
    p->posted.push_back(std::make_unique<VolTransaction>());
    p->reader->PostTransaction(p->posted.back().get());
  }
  // A waiting call from the worker would wait for itself: it is refused at once.
  u8 b;
  p->syncRead = file->Read(&b, 1);
  return true;
}
}  // namespace

TEST_F(Reader, TheWorkerIsNeverBlockedByItsOwnPosts) {
  DebugCapture debug;
  VolReader r;
  ASSERT_TRUE(r.OpenVolume(volume.c_str()));
  VolFileStream* f = r.OpenFile("plain.txt");
  ASSERT_NE(f, nullptr);
  PostFromWorker p{&r, {}, true};
  ASSERT_TRUE(f->Callback(&PostMany, &p));
  // The callback has returned by now, but the transactions it posted are still queued behind it;
  // they must be finished before p and its list are examined or destroyed.
  r.WaitForQueue();
  EXPECT_FALSE(p.syncRead);
  EXPECT_TRUE(debug.Contains("Transaction limit reached for"));
  for (auto& t : p.posted) EXPECT_TRUE(t->IsDone());
  f->Close();
}

TEST_F(Reader, ShutdownWithFilesOpenAndPostsAfterwards) {
  VolReader r;
  ASSERT_TRUE(r.OpenVolume(volume.c_str()));
  VolFileStream* f = r.OpenFile("plain.txt");
  // These two are opened only to be left open, so that the volume is closed with three files in
  // use, one of them a loose file.
  ASSERT_NE(r.OpenFile("packed.bin"), nullptr);
  ASSERT_NE(r.OpenFile("loose.txt"), nullptr);
  ASSERT_NE(f, nullptr);
  std::vector<u8> buf(100);
  VolReadTransaction read;
  ASSERT_TRUE(f->Read(buf.data(), 100, &read));
  EXPECT_TRUE(r.CloseVolume());
  EXPECT_FALSE(r.IsOpen());
  EXPECT_TRUE(read.IsDone());  // queued before the close: performed first
  EXPECT_FALSE(read.IsError());
  // Nothing can be performed any more: a post completes at once, failed, and no waiter hangs.
  VolTransaction late;
  // The transaction is marked done as well as failed; otherwise a caller that ignores the result
  // and waits on it would never wake up.
  EXPECT_FALSE(r.PostTransaction(&late));
  EXPECT_TRUE(late.IsDone());
  EXPECT_TRUE(late.IsError());
  r.WaitForQueue();
  EXPECT_EQ(r.OpenFile("plain.txt"), nullptr);
  EXPECT_EQ(r.GetStatus(), kStreamNoParent);
  // The reader opens again.
  ASSERT_TRUE(r.OpenVolume(volume.c_str()));
  EXPECT_EQ(ReadWhole(r, "other.bin"), other);
}

TEST_F(Reader, StreamInterfaceReportsShortReads) {
  VolReader r;
  ASSERT_TRUE(r.OpenVolume(volume.c_str()));
  // An open volume is not enough for the stream calls: until a file is opened by name, the status
  // says there is nothing to read from.
  EXPECT_EQ(r.GetStatus(), kStreamNoParent);
  EXPECT_FALSE(r.OpenByName("missing.txt"));
  EXPECT_EQ(r.GetCurrentFile(), nullptr);
  for (const char* name : {"plain.txt", "packed.bin", "loose.txt"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(r.OpenByName(name));
    EXPECT_EQ(r.GetStatus(), kStreamOk);
    EXPECT_EQ(r.HasCapability(kStreamCapKind), kStreamKindFileR);
    EXPECT_EQ(r.HasCapability(kStreamCapSeek), 1u);
    EXPECT_EQ(r.HasCapability(kStreamCapWrite), 0u);
    const u32 size = r.GetSizeByName(name);
    std::vector<u8> all(size + 10);
    // Leaves exactly 5 bytes, so the request for 10 that follows is cut short: it returns false
    // but still delivers 5. For loose.txt, 12 bytes long, this first read takes 7.
    ASSERT_TRUE(r.Read(size - 5, all.data()));
    EXPECT_EQ(r.GetPosition(), static_cast<i32>(size - 5));
    EXPECT_FALSE(r.Read(10, all.data()));
    EXPECT_EQ(r.lastCount, 5u);
    EXPECT_EQ(r.GetStatus(), kStreamEnd);
    EXPECT_FALSE(r.Read(1, all.data()));  // sticky until a seek
    ASSERT_TRUE(r.SetPosition(2));
    EXPECT_EQ(r.GetStatus(), kStreamOk);
    ASSERT_TRUE(r.Read(3, all.data()));
    u8 b;
    EXPECT_TRUE(r.ReadU8(&b));
    // Closes the current file but not the volume, which the next pass of the loop relies on to
    // open another name.
    r.Close();
    EXPECT_EQ(r.GetStatus(), kStreamNoParent);
  }
}

TEST_F(Reader, LooseFileGoneFallsBackToTheEntry) {
  VolReader r;
  ASSERT_TRUE(r.OpenVolume(volume.c_str()));
  // The files go away after the reader has opened the volume and noted their names, so the names
  // are still known when the opens below are tried.
  std::filesystem::remove(WorkFile("Common/SHADOWED.dat"));
  std::filesystem::remove(WorkFile("Common/loose.txt"));
  VolFileStream* f = r.OpenFile("shadowed.dat");
  ASSERT_NE(f, nullptr);
  std::vector<u8> buf(3000);
  // This waiting read also settles the queued open, so by the time the size and coding are asked
  // for, the fallback has been chosen.
  ASSERT_TRUE(f->Read(buf.data(), 3000));
  // The entry's own size and coding: the LZH entry decodes.
  EXPECT_EQ(f->GetSize(), 3000u);
  EXPECT_TRUE(f->IsCompressed());
  EXPECT_EQ(buf, std::vector<u8>(3000, 'E'));
  f->Close();
  // Gone and no entry behind it: the open fails on the worker, and the file says so.
  VolFileStream* g = r.OpenFile("loose.txt");
  // A pointer comes back even though the open is going to fail, so callers have to check the
  // status or the first read. The file still needs closing.
  ASSERT_NE(g, nullptr);
  u32 st = 0;
  EXPECT_FALSE(g->GetStatus(&st));
  EXPECT_EQ(st, kStreamNotOpen);
  u8 b;
  EXPECT_FALSE(g->Read(&b, 1));
  g->Close();
  // Unlike OpenFile, this reports the failed open in its own result.
  EXPECT_FALSE(r.OpenByName("loose.txt"));
  // With the loose folder switched off the name is no longer known, so the open is refused at once
  // instead of yielding a file that fails later.
  r.SetLooseFileDirectory(nullptr);
  EXPECT_EQ(r.OpenFile("loose.txt"), nullptr);
}

TEST_F(Reader, LooseDirectoryChoiceAndLinkedFolders) {
  WriteHost(WorkFile("elsewhere/plain.txt"), "replaced");
  // The link points back at its own ancestor, so a scan that followed it would find the same files
  // again and again at ever deeper paths.
  std::filesystem::create_directory_symlink(WorkFile("Common"), WorkFile("Common/sub/loop"));
  VolReader r;
  // The given folder takes the place of the default one: its plain.txt hides the volume's entry,
  // and loose.txt from Common is not found.
  ASSERT_TRUE(r.Open(volume.c_str(), WorkFile("elsewhere").c_str()));
  EXPECT_EQ(ReadWhole(r, "plain.txt"), Bytes("replaced"));
  EXPECT_EQ(r.OpenFile("loose.txt"), nullptr);
  r.SetLooseFileDirectory("");
  // Only the last six characters are compared, because the path in front of them belongs to the
  // scratch folder.
  EXPECT_EQ(
      std::string(r.GetLooseDirectory()).substr(std::string(r.GetLooseDirectory()).size() - 6),
      "Common");
  EXPECT_EQ(ReadWhole(r, "plain.txt"), plain);
  EXPECT_EQ(ReadWhole(r, "loose.txt"), Bytes("a loose file"));
  // The linked folder is not followed: its files appear once, under their real names.
  EXPECT_EQ(r.GetLooseFileCount(), 3u);
  EXPECT_EQ(r.OpenFile("sub\\loop\\loose.txt"), nullptr);
}

TEST_F(Reader, DumpQueueDescribesWhatWaits) {
  DebugCapture debug;
  VolReader r;
  ASSERT_TRUE(r.OpenVolume(volume.c_str()));
  VolFileStream* f = r.OpenFile("packed.bin");
  Gate gate;
  VolCallbackTransaction hold;
  // Without the held callback the worker could perform the read before the dump, leaving nothing
  // to describe.
  ASSERT_TRUE(f->Callback(&Gate::Hold, &gate, &hold));
  plat::WaitForSingleObject(gate.entered, plat::kInfinite);
  u8 buf[4];
  VolReadTransaction read;
  f->Read(buf, 4, &read);
  r.DumpQueue();
  EXPECT_TRUE(debug.Contains("VolReader transaction queue for: "));
  // The size shown is the decoded one, and the expected text stops at the status so that its value
  // is left open.
  EXPECT_TRUE(debug.Contains("1. kind=Read  file=packed.bin  size=150000  comp=yes status="));
  EXPECT_TRUE(debug.Contains("End of transaction queue\n"));
  // The gate opens first because the close takes its place behind the held callback and the read.
  plat::SetEvent(gate.go);
  f->Close();
}

}  // namespace

/*
 * Runs real threads against events, critical sections and thread handles and checks who gets
 * through and when. Each thread function receives one pointer, to a small struct or directly to
 * the object it uses, and reports back through its exit code, the struct or an event. Plain fields
 * are read only after the thread that wrote them has been waited for; the count that is polled
 * while threads still run is atomic. What a thread points to lives on the test's stack, so each
 * test waits for its threads, or for their last signal, before it returns.
 */
#include "platform/kernel/Threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace plat {
namespace {

// There is one Waiter per thread, so result needs no lock, while released points to a single count
// shared by all of them.
struct Waiter {
  EventHandle event = nullptr;
  std::atomic<int>* released = nullptr;
  uint32_t result = 0;
};

uint32_t WaitAndCount(void* argument) {
  auto* w = static_cast<Waiter*>(argument);
  w->result = WaitForSingleObject(w->event, kInfinite);
  // The count rises after the result is stored, so whoever sees the count can rely on the wait
  // having returned.
  w->released->fetch_add(1);
  return 7;
}

// Polls until the count reaches the wanted value, for at most about ten seconds.
bool CountReaches(const std::atomic<int>& count, int wanted) {
  for (int i = 0; i < 10000 && count.load() < wanted; ++i) Sleep(1);
  // The count is read once more, so a release during the last sleep still counts.
  return count.load() >= wanted;
}

TEST(Events, ManualResetReleasesEveryWaiterAndStaysSet) {
  EventHandle event = CreateEvent(true, false);
  std::atomic<int> released{0};
  // The vector gets its full size up front, because the threads keep pointers to its elements and
  // growth would move them.
  std::vector<Waiter> waiters(4);
  std::vector<ThreadHandle> threads;
  for (Waiter& w : waiters) {
    w.event = event;
    w.released = &released;
    threads.push_back(CreateThread(WaitAndCount, &w));
    ASSERT_NE(threads.back(), nullptr);
  }
  // This holds however far the threads have got, as none can pass its wait before the event is
  // set.
  EXPECT_EQ(released.load(), 0);
  ASSERT_TRUE(SetEvent(event));
  for (ThreadHandle t : threads) {
    EXPECT_EQ(WaitForThread(t, kInfinite), kWaitObject0);
    uint32_t code = 0;
    EXPECT_TRUE(GetExitCodeThread(t, &code));
    EXPECT_EQ(code, 7u);
    CloseThread(t);
  }
  EXPECT_EQ(released.load(), 4);
  for (const Waiter& w : waiters) EXPECT_EQ(w.result, kWaitObject0);
  // Two waits in a row succeed because waiting does not use up a manual-reset event; only
  // ResetEvent clears it.
  EXPECT_EQ(WaitForSingleObject(event, 0), kWaitObject0);
  EXPECT_EQ(WaitForSingleObject(event, 0), kWaitObject0);
  ResetEvent(event);
  EXPECT_EQ(WaitForSingleObject(event, 0), kWaitTimeout);
  CloseEvent(event);
}

TEST(Events, AutoResetReleasesOneWaiterPerSet) {
  EventHandle event = CreateEvent(false, false);
  std::atomic<int> released{0};
  std::vector<Waiter> waiters(3);
  std::vector<ThreadHandle> threads;
  for (Waiter& w : waiters) {
    w.event = event;
    w.released = &released;
    threads.push_back(CreateThread(WaitAndCount, &w));
  }
  for (int set = 1; set <= 3; ++set) {
    // If no thread has reached its wait yet, the event stays set until one does, so slow thread
    // starts do not upset the count.
    ASSERT_TRUE(SetEvent(event));
    ASSERT_TRUE(CountReaches(released, set));
    // The pause gives a second thread, released by mistake, time to show up in the count.
    Sleep(20);
    EXPECT_EQ(released.load(), set) << "one set released more than one waiter";
  }
  for (ThreadHandle t : threads) {
    EXPECT_EQ(WaitForThread(t, kInfinite), kWaitObject0);
    CloseThread(t);
  }
  // With nobody waiting, the set is kept for exactly one wait.
  SetEvent(event);
  EXPECT_EQ(WaitForSingleObject(event, 0), kWaitObject0);
  EXPECT_EQ(WaitForSingleObject(event, 0), kWaitTimeout);
  CloseEvent(event);
}

TEST(Events, WaitsTimeOutPollAndFailOnNull) {
  EventHandle unset = CreateEvent(true, false);
  EXPECT_EQ(WaitForSingleObject(unset, 0), kWaitTimeout);
  EXPECT_EQ(WaitForSingleObject(unset, 15), kWaitTimeout);
  EventHandle set = CreateEvent(false, true);
  // The event is created set, and this wait uses that up, so the next one times out.
  EXPECT_EQ(WaitForSingleObject(set, 15), kWaitObject0);
  EXPECT_EQ(WaitForSingleObject(set, 0), kWaitTimeout);
  EXPECT_EQ(WaitForSingleObject(nullptr, 0), kWaitFailed);
  CloseEvent(unset);
  CloseEvent(set);
}

struct Shared {
  CriticalSection lock;
  int counter = 0;
};

uint32_t AddMany(void* argument) {
  auto* shared = static_cast<Shared*>(argument);
  for (int i = 0; i < 20000; ++i) {
    // The counter is a plain int, so the sum of 4 times 20000 comes out as 80000 only if the lock
    // keeps the increments apart.
    CriticalSectionLock hold(shared->lock);
    CriticalSectionLock again(shared->lock);  // recursive, as a critical section is
    ++shared->counter;
  }
  return 0;
}

// The attempt needs a thread of its own, since the owner may enter again. The exit code is 1 if
// the lock was free, and it is then released again.
uint32_t TryFromOtherThread(void* argument) {
  auto* cs = static_cast<CriticalSection*>(argument);
  if (!cs->TryEnter()) return 0;
  cs->Leave();
  return 1;
}

TEST(Threads, CriticalSectionIsRecursiveAndExcludesOtherThreads) {
  Shared shared;
  std::vector<ThreadHandle> threads;
  for (int i = 0; i < 4; ++i) threads.push_back(CreateThread(AddMany, &shared));
  for (ThreadHandle t : threads) {
    WaitForThread(t, kInfinite);
    CloseThread(t);
  }
  EXPECT_EQ(shared.counter, 80000);

  CriticalSection cs;
  cs.Enter();
  // The owner now holds the section twice, so it takes both Leave calls below before another
  // thread can enter.
  EXPECT_TRUE(cs.TryEnter());
  ThreadHandle t = CreateThread(TryFromOtherThread, &cs);
  WaitForThread(t, kInfinite);
  // The thread function never returns 9, so an exit code that was not written would fail the
  // check.
  uint32_t code = 9;
  GetExitCodeThread(t, &code);
  EXPECT_EQ(code, 0u);
  CloseThread(t);
  cs.Leave();
  cs.Leave();
  t = CreateThread(TryFromOtherThread, &cs);
  WaitForThread(t, kInfinite);
  GetExitCodeThread(t, &code);
  EXPECT_EQ(code, 1u);
  CloseThread(t);
}

uint32_t WaitThenReturn(void* argument) {
  WaitForSingleObject(static_cast<EventHandle>(argument), kInfinite);
  return 42;
}

struct Relay {
  EventHandle go;
  EventHandle done;
};

uint32_t WaitThenSignal(void* argument) {
  auto* relay = static_cast<Relay*>(argument);
  WaitForSingleObject(relay->go, kInfinite);
  SetEvent(relay->done);
  return 0;
}

// A thread's id, asked at its start and again after it has waited a while.
struct ThreadIds {
  uint64_t first = 0;
  uint64_t later = 0;
};

uint32_t RecordId(void* argument) {
  auto* ids = static_cast<ThreadIds*>(argument);
  ids->first = GetCurrentThreadId();
  // Nobody sets this event, so the wait runs its full 5 milliseconds between the two readings of
  // the id.
  EventHandle never = CreateEvent(true, false);
  WaitForSingleObject(never, 5);
  CloseEvent(never);
  ids->later = GetCurrentThreadId();
  return 0;
}

TEST(Threads, RunningThreadsReportNoExitCodeAndMayBeLetGo) {
  EventHandle go = CreateEvent(true, false);
  ThreadHandle t = CreateThread(WaitThenReturn, go);
  ASSERT_NE(t, nullptr);
  uint32_t code = 0;
  // The thread cannot have ended, as go is not set yet, so there is no exit code to report.
  EXPECT_FALSE(GetExitCodeThread(t, &code));
  EXPECT_EQ(WaitForThread(t, 0), kWaitTimeout);
  EXPECT_EQ(WaitForThread(t, 10), kWaitTimeout);
  SetEvent(go);
  EXPECT_EQ(WaitForThread(t, kInfinite), kWaitObject0);
  EXPECT_TRUE(GetExitCodeThread(t, &code));
  EXPECT_EQ(code, 42u);
  CloseThread(t);

  // Closing the handle of a thread that still runs lets it finish on its own.
  Relay relay{CreateEvent(true, false), CreateEvent(true, false)};
  t = CreateThread(WaitThenSignal, &relay);
  // The handle is closed before go is set, so the thread is certain to be unfinished. After this,
  // done is the one sign that it ran to its end.
  EXPECT_TRUE(CloseThread(t));
  SetEvent(relay.go);
  EXPECT_EQ(WaitForSingleObject(relay.done, kInfinite), kWaitObject0);
  CloseEvent(relay.go);
  CloseEvent(relay.done);

  const uint64_t mine = GetCurrentThreadId();
  ThreadIds other, another;
  t = CreateThread(RecordId, &other);
  ThreadHandle t2 = CreateThread(RecordId, &another);
  WaitForThread(t, kInfinite);
  WaitForThread(t2, kInfinite);
  CloseThread(t);
  CloseThread(t2);
  EXPECT_NE(other.first, 0u);
  EXPECT_NE(mine, 0u);
  EXPECT_EQ(other.later, other.first);  // one thread, one id for its whole life
  EXPECT_NE(other.first, mine);
  EXPECT_NE(other.first, another.first);  // two threads alive at once never share one
  EXPECT_EQ(GetCurrentThreadId(), mine);
  EXPECT_EQ(CreateThread(nullptr, nullptr), nullptr);
  CloseEvent(go);
}

}  // namespace
}  // namespace plat

// Threads and the synchronisation objects the volume reader and the engine use: a
// critical section, manual- and auto-reset events, waits with a time-out.
#pragma once

#include <cstdint>

namespace plat {

constexpr uint32_t kInfinite = 0xFFFFFFFFu;
constexpr uint32_t kWaitObject0 = 0;
constexpr uint32_t kWaitTimeout = 258;
constexpr uint32_t kWaitFailed = 0xFFFFFFFFu;

// A recursive lock, as a Windows critical section is.
class CriticalSection {
 public:
  CriticalSection();
  ~CriticalSection();
  CriticalSection(const CriticalSection&) = delete;
  CriticalSection& operator=(const CriticalSection&) = delete;
  void Enter();
  bool TryEnter();
  void Leave();

 private:
  struct Impl;
  Impl* impl_;
};

// Scoped Enter/Leave.
class CriticalSectionLock {
 public:
  explicit CriticalSectionLock(CriticalSection& cs) : cs_(cs) { cs_.Enter(); }
  ~CriticalSectionLock() { cs_.Leave(); }
  CriticalSectionLock(const CriticalSectionLock&) = delete;
  CriticalSectionLock& operator=(const CriticalSectionLock&) = delete;

 private:
  CriticalSection& cs_;
};

struct EventObject;
using EventHandle = EventObject*;
// A manual-reset event stays set and releases every waiter until reset; an auto-reset
// event releases one waiter and resets itself.
EventHandle CreateEvent(bool manualReset, bool initialState);
bool SetEvent(EventHandle event);
bool ResetEvent(EventHandle event);
bool CloseEvent(EventHandle event);
// kWaitObject0 when signalled, kWaitTimeout after the time-out (0 polls; kInfinite waits
// for ever), kWaitFailed for a null handle.
uint32_t WaitForSingleObject(EventHandle event, uint32_t milliseconds);

struct ThreadObject;
using ThreadHandle = ThreadObject*;
using ThreadProc = uint32_t (*)(void* argument);
// Starts the thread at once; null when it could not be started.
ThreadHandle CreateThread(ThreadProc proc, void* argument);
// Waits for the thread to end: kWaitObject0, or kWaitTimeout.
uint32_t WaitForThread(ThreadHandle thread, uint32_t milliseconds);
// The thread's return value once it has ended; false while it runs.
bool GetExitCodeThread(ThreadHandle thread, uint32_t* exitCode);
// Releases the handle; a running thread is detached and goes on.
bool CloseThread(ThreadHandle thread);
// Identifies the calling thread (stable for its life, never 0).
uint64_t GetCurrentThreadId();

void Sleep(uint32_t milliseconds);

}  // namespace plat

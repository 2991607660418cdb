/*
 * Critical sections, events and threads built on the standard library, with Win32-style handles,
 * timeouts and results. An event is one heap object that setters and waiters share under its mutex
 * until CloseEvent. A thread is split in two: the caller's handle, and a state shared with the
 * running body that carries the exit code and the end of the thread. Waiting watches that state
 * and does not join; CloseThread joins or detaches.
 */
#include "platform/kernel/Threads.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/kernel/Files.h"

namespace plat {

// ---- Critical section ----

struct CriticalSection::Impl {
  // Recursive, so the owning thread may enter again; it must then leave as many times before
  // another thread gets in.
  std::recursive_mutex mutex;
};

CriticalSection::CriticalSection() : impl_(new Impl) {}
CriticalSection::~CriticalSection() { delete impl_; }
void CriticalSection::Enter() { impl_->mutex.lock(); }
bool CriticalSection::TryEnter() { return impl_->mutex.try_lock(); }
void CriticalSection::Leave() { impl_->mutex.unlock(); }

// ---- Events ----

struct EventObject {
  std::mutex mutex;
  std::condition_variable changed;
  bool manualReset = false;
  bool signalled = false;
  // Counts the sets of a manual-reset event, so that a waiter released by a set is not
  // held back by a reset that follows before it runs.
  uint64_t generation = 0;
};

EventHandle CreateEvent(bool manualReset, bool initialState) {
  auto* event = new EventObject;
  event->manualReset = manualReset;
  event->signalled = initialState;
  return event;
}

bool SetEvent(EventHandle event) {
  if (!event) {
    SetLastError(kErrorInvalidHandle);
    return false;
  }
  // Notified under the lock: a woken waiter may close the event as soon as it returns.
  std::lock_guard<std::mutex> lock(event->mutex);
  event->signalled = true;
  ++event->generation;
  if (event->manualReset) {
    event->changed.notify_all();
  } else {
    // One waiter is enough, since the first to run clears the flag. Sets do not add up: two with
    // nobody waiting release a single wait.
    event->changed.notify_one();
  }
  return true;
}

bool ResetEvent(EventHandle event) {
  if (!event) {
    SetLastError(kErrorInvalidHandle);
    return false;
  }
  std::lock_guard<std::mutex> lock(event->mutex);
  event->signalled = false;
  return true;
}

bool CloseEvent(EventHandle event) {
  if (!event) {
    SetLastError(kErrorInvalidHandle);
    return false;
  }
  // No thread may still be waiting: the mutex and the condition variable go with the object.
  delete event;
  return true;
}

uint32_t WaitForSingleObject(EventHandle event, uint32_t milliseconds) {
  if (!event) {
    SetLastError(kErrorInvalidHandle);
    return kWaitFailed;
  }
  std::unique_lock<std::mutex> lock(event->mutex);
  // If generation is 4 here and a set followed by a reset brings it to 5 with signalled false, the
  // difference still releases this waiter.
  uint64_t start = event->generation;
  auto released = [&] {
    return event->signalled || (event->manualReset && event->generation != start);
  };
  if (!released()) {
    if (milliseconds == 0) return kWaitTimeout;
    if (milliseconds == kInfinite) {
      event->changed.wait(lock, released);
    } else if (!event->changed.wait_for(lock, std::chrono::milliseconds(milliseconds), released)) {
      return kWaitTimeout;
    }
  }
  if (!event->manualReset) event->signalled = false;
  return kWaitObject0;
}

// ---- Threads ----

namespace {

struct ThreadState {
  std::mutex mutex;
  std::condition_variable ended;
  bool done = false;
  uint32_t exitCode = 0;
};

std::atomic<uint64_t> gNextThreadId{1};

}  // namespace

struct ThreadObject {
  std::thread thread;
  std::shared_ptr<ThreadState> state;
};

ThreadHandle CreateThread(ThreadProc proc, void* argument) {
  if (!proc) {
    SetLastError(kErrorInvalidParameter);
    return nullptr;
  }
  auto* handle = new ThreadObject;
  handle->state = std::make_shared<ThreadState>();
  try {
    // The body holds its own reference, so the state outlives a handle closed while the thread
    // runs.
    std::shared_ptr<ThreadState> state = handle->state;
    handle->thread = std::thread([state, proc, argument] {
      uint32_t code = proc(argument);
      // Taken only after proc returns, so waiters with a timeout are not held up while it runs.
      std::lock_guard<std::mutex> lock(state->mutex);
      state->exitCode = code;
      state->done = true;
      state->ended.notify_all();
    });
  } catch (const std::system_error&) {
    delete handle;
    SetLastError(kErrorNotEnoughMemory);
    return nullptr;
  }
  return handle;
}

uint32_t WaitForThread(ThreadHandle thread, uint32_t milliseconds) {
  if (!thread) {
    SetLastError(kErrorInvalidHandle);
    return kWaitFailed;
  }
  std::unique_lock<std::mutex> lock(thread->state->mutex);
  auto done = [&] { return thread->state->done; };
  if (done()) return kWaitObject0;
  if (milliseconds == 0) return kWaitTimeout;
  if (milliseconds == kInfinite) {
    thread->state->ended.wait(lock, done);
    return kWaitObject0;
  }
  return thread->state->ended.wait_for(lock, std::chrono::milliseconds(milliseconds), done)
             ? kWaitObject0
             : kWaitTimeout;
}

bool GetExitCodeThread(ThreadHandle thread, uint32_t* exitCode) {
  if (!thread || !exitCode) {
    SetLastError(kErrorInvalidHandle);
    return false;
  }
  std::lock_guard<std::mutex> lock(thread->state->mutex);
  // Still running: fails without setting an error code, and exitCode is left untouched.
  if (!thread->state->done) return false;
  *exitCode = thread->state->exitCode;
  return true;
}

bool CloseThread(ThreadHandle thread) {
  if (!thread) {
    SetLastError(kErrorInvalidHandle);
    return false;
  }
  bool done;
  {
    // The inner scope frees the mutex before the delete below, which may drop the last reference
    // to the state.
    std::lock_guard<std::mutex> lock(thread->state->mutex);
    done = thread->state->done;
  }
  // A std::thread destroyed while joinable ends the program, so it is joined or detached before
  // the delete.
  if (thread->thread.joinable()) {
    // A thread that has set its exit code has only its return left to run.
    if (done) {
      thread->thread.join();
    } else {
      thread->thread.detach();
    }
  }
  delete thread;
  return true;
}

uint64_t GetCurrentThreadId() {
  // Numbered in the order threads first ask, starting at 1, and kept for the thread's life.
  thread_local uint64_t id = gNextThreadId.fetch_add(1, std::memory_order_relaxed);
  return id;
}

void Sleep(uint32_t milliseconds) {
  if (milliseconds == 0) {
    std::this_thread::yield();
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace plat

// SIGTERM and SIGINT as the end of a session. A handler may do almost nothing, so it only
// writes the signal's number into a pipe; the window system reads the pipe while it takes
// messages and turns what it finds into the session-end messages. A second signal before
// the program has ended takes the signal's default course, so a program stuck in its
// exit-time saves can still be stopped.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "platform/kernel/System.h"

namespace plat {

namespace {

int gPipe[2] = {-1, -1};
std::atomic<int> gArrived{0};
std::atomic<int> gUntaken{0};  // saves a read of the pipe each time the queue is looked at
bool gCaught = false;
constexpr int kSignals[] = {SIGTERM, SIGINT};

void OnSignal(int number) {
  int saved = errno;
  if (gArrived.fetch_add(1) > 0) {
    ::signal(number, SIG_DFL);
    ::raise(number);
  }
  unsigned char byte = static_cast<unsigned char>(number);
  if (::write(gPipe[1], &byte, 1) == 1) gUntaken.fetch_add(1);
  errno = saved;
}

}  // namespace

bool CatchSessionSignals() {
  if (gCaught) return true;
  if (gPipe[0] < 0 && ::pipe2(gPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    DebugPrintf("CatchSessionSignals: no pipe (errno %d)\n", errno);
    return false;
  }
  gArrived = 0;
  struct sigaction action {};
  action.sa_handler = &OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int number : kSignals) ::sigaction(number, &action, nullptr);
  gCaught = true;
  return true;
}

void ReleaseSessionSignals() {
  if (!gCaught) return;
  for (int number : kSignals) ::signal(number, SIG_DFL);
  gCaught = false;
  while (TakeSessionSignal() != 0) {}
  gArrived = 0;
}

int TakeSessionSignal() {
  if (gPipe[0] < 0 || gUntaken.load() <= 0) return 0;
  unsigned char byte = 0;
  if (::read(gPipe[0], &byte, 1) != 1) return 0;
  gUntaken.fetch_sub(1);
  return byte;
}

}  // namespace plat

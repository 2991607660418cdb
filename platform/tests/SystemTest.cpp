/*
 * Exercises the system services: random numbers, clocks, debug output, modules and startup. Much
 * of this is state for the whole process, such as the seed, the clock source, the debug sink and
 * the environment, so a test that replaces one of them puts it back before it ends. The startup
 * and debug tests set environment variables first, call InitPlatform, which acts on them, and
 * finish with ShutdownPlatform.
 */
#include "platform/kernel/System.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "platform/kernel/Files.h"
#include "platform/kernel/Threads.h"
#include "platform/kernel/Paths.h"
#include "testsupport/ScratchFolder.h"

namespace plat {
namespace {

// The exact numbers for seed 1 are fixed, so that whatever depends on the sequence repeats. The
// long run then checks the range from 0 to kRandMax.
TEST(Random, IsTheSeededLinearCongruentialSequence) {
  SeedRandom(1);
  std::vector<int> first;
  for (int i = 0; i < 5; ++i) first.push_back(Random());
  EXPECT_EQ(first, (std::vector<int>{41, 18467, 6334, 26500, 19169}));
  SeedRandom(1);
  EXPECT_EQ(Random(), 41);
  SeedRandom(12345);
  // The two start at the wrong ends, so the first draw sets both. After 100000 draws each has to
  // be within ten of its limit, which a narrower range would miss.
  int low = kRandMax, high = 0;
  for (int i = 0; i < 100000; ++i) {
    int r = Random();
    ASSERT_GE(r, 0);
    ASSERT_LE(r, kRandMax);
    low = std::min(low, r);
    high = std::max(high, r);
  }
  EXPECT_LT(low, 10);
  EXPECT_GT(high, kRandMax - 10);
}

uint32_t gFakeNow = 0;
uint32_t FakeClock() { return gFakeNow; }

TEST(Clock, IsMonotonicAndItsSourceCanBeReplaced) {
  uint32_t a = TimeGetTime();
  // The check allows 4 ms for a sleep of 5, as a clock that counts whole milliseconds can lose
  // part of one.
  Sleep(5);
  uint32_t b = TimeGetTime();
  EXPECT_GE(b - a, 4u);  // differences, as callers take them
  uint64_t c1 = QueryPerformanceCounter();
  uint64_t c2 = QueryPerformanceCounter();
  EXPECT_LE(c1, c2);
  EXPECT_EQ(QueryPerformanceFrequency(), 10000000u);

  // Close to the top of 32 bits: adding 0x20 to 0xFFFFFFF0 wraps round to 0x10, and the clock has
  // to pass that on unchanged.
  gFakeNow = 0xFFFFFFF0u;
  SetClockSource(FakeClock);
  EXPECT_EQ(TimeGetTime(), 0xFFFFFFF0u);
  gFakeNow += 0x20;  // wraps
  EXPECT_EQ(TimeGetTime(), 0x10u);
  // A null source brings back the real clock, which later tests need.
  SetClockSource(nullptr);
  EXPECT_NE(TimeGetTime(), 0x10u);
}

struct Captured {
  std::vector<std::string> lines;
};

// Appends without a lock although four threads print at once, so it depends on the sink being
// called for one line at a time.
void Capture(const char* text, void* context) {
  static_cast<Captured*>(context)->lines.push_back(text);
}

// The thread number travels inside the pointer value itself, so no variable has to stay alive for
// the thread.
uint32_t ManyLines(void* argument) {
  int id = static_cast<int>(reinterpret_cast<intptr_t>(argument));
  for (int i = 0; i < 200; ++i) DebugPrintf("thread %d line %d\n", id, i);
  return 0;
}

using DebugOutput = ::testsupport::ScratchTest;

// Sends lines from one thread and then from four, and compares what the sink captured with the log
// file. Lines may mix in any order, but each must be whole.
TEST_F(DebugOutput, GoesToTheSinkAndTheLogFileWholeLineByLine) {
  std::string log = root_ + "/debug.log";
  setenv("KESTRO_DEBUG_LOG", log.c_str(), 1);
  unsetenv("KESTRO_DEBUG");
  ASSERT_TRUE(InitPlatform(0, nullptr));
  Captured captured;
  SetDebugSink(Capture, &captured);
  OutputDebugString("BMP Load Failed: sky.bmp\n");
  // Long enough to show that a formatted line is not cut to a small fixed buffer.
  std::string longText(2000, 'x');
  DebugPrintf("%s|%d\n", longText.c_str(), 17);
  std::vector<ThreadHandle> threads;
  for (intptr_t i = 0; i < 4; ++i)
    threads.push_back(CreateThread(ManyLines, reinterpret_cast<void*>(i)));
  // The threads have to finish before the sink is removed; otherwise lines would be missing from
  // the capture, or would reach it after it is gone.
  for (ThreadHandle t : threads) {
    WaitForThread(t, kInfinite);
    CloseThread(t);
  }
  // From here on output reaches the log alone, so the capture holds 2 + 4 * 200 = 802 lines and
  // the file one more, 803.
  SetDebugSink(nullptr, nullptr);
  OutputDebugString("after capture\n");
  ShutdownPlatform();
  unsetenv("KESTRO_DEBUG_LOG");

  ASSERT_EQ(captured.lines.size(), 2u + 800u);
  EXPECT_EQ(captured.lines[0], "BMP Load Failed: sky.bmp\n");
  EXPECT_EQ(captured.lines[1], longText + "|17\n");
  std::string text = ReadHost(log);
  // Searching backwards from position 0 can match only at the start, so this asks whether the log
  // begins with these two lines.
  EXPECT_EQ(text.rfind("BMP Load Failed: sky.bmp\n" + longText + "|17\n", 0), 0u);
  EXPECT_NE(text.find("thread 3 line 199\n"), std::string::npos);
  EXPECT_EQ(text.substr(text.size() - 14), "after capture\n");
  // No line was torn by another thread's.
  size_t lines = 0;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    ASSERT_NE(end, std::string::npos);
    std::string line = text.substr(start, end - start);
    if (line.rfind("thread ", 0) == 0) {
      int id = -1, n = -1;
      ASSERT_EQ(sscanf(line.c_str(), "thread %d line %d", &id, &n), 2) << line;
    }
    ++lines;
    start = end + 1;
  }
  EXPECT_EQ(lines, 803u);
}

int Twice(int x) { return 2 * x; }

TEST(Modules, MissingModulesFailLikeAMissingLibrary) {
  SetLastError(0);
  EXPECT_EQ(LoadLibrary("glide2x.dll"), nullptr);
  EXPECT_EQ(GetLastError(), kErrorModNotFound);

  // Static, so the table and its names stay valid for as long as the module is registered.
  static const ModuleExport exports[] = {{"_Twice@4", reinterpret_cast<void*>(&Twice)}};
  RegisterBuiltinModule("TestHelper.dll", exports, 1);
  // The folder, the case and the ".dll" ending do not matter: this path and plain "testhelper"
  // give the same handle.
  ModuleHandle m = LoadLibrary("C:\\Windows\\System\\TESTHELPER.DLL");
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(LoadLibrary("testhelper"), m);
  auto fn = reinterpret_cast<int (*)(int)>(GetProcAddress(m, "_Twice@4"));
  ASSERT_NE(fn, nullptr);
  EXPECT_EQ(fn(21), 42);
  EXPECT_EQ(GetProcAddress(m, "_twice@4"), nullptr);  // export names keep their case
  EXPECT_EQ(GetLastError(), kErrorProcNotFound);
  // Each successful load counts, so the two loads above allow two frees and the third fails.
  EXPECT_TRUE(FreeLibrary(m));
  EXPECT_TRUE(FreeLibrary(m));
  EXPECT_FALSE(FreeLibrary(m));
}

TEST(Startup, ChoosesTheBackendFromTheEnvironment) {
  setenv("KESTRO_PLATFORM", "headless", 1);
  ASSERT_TRUE(InitPlatform(0, nullptr));
  EXPECT_EQ(GetBackend(), Backend::Headless);
  EXPECT_FALSE(GetProgramFolder().empty());
  EXPECT_EQ(GetProgramFolder()[0], '/');
  EXPECT_EQ(GetModuleFileName().substr(0, 1), "\\");
  // An unknown name makes startup fail instead of falling back to another backend. The variable is
  // set back to "headless" for the tests that follow.
  setenv("KESTRO_PLATFORM", "nonsense", 1);
  EXPECT_FALSE(InitPlatform(0, nullptr));
  setenv("KESTRO_PLATFORM", "headless", 1);
  ShutdownPlatform();
}

TEST(Startup, UserFolderFollowsXdgDataHome) {
  const char* old = std::getenv("XDG_DATA_HOME");
  // Copied at once, because the pointer from getenv may no longer be valid after setenv changes
  // the variable.
  std::string saved = old ? old : "";
  const char* oldHome = std::getenv("HOME");
  std::string savedHome = oldHome ? oldHome : "";
  // The doubled and the trailing slash have to be tidied away before the program's own folder name
  // is added.
  setenv("XDG_DATA_HOME", "/tmp/some//where/", 1);
  ASSERT_TRUE(InitPlatform(0, nullptr));
  EXPECT_EQ(GetUserFolder(), "/tmp/some/where/kestro");
  unsetenv("XDG_DATA_HOME");
  setenv("HOME", "/home/pilot", 1);
  // Starting again without a shutdown reads the environment afresh. With XDG_DATA_HOME unset, the
  // folder falls back to ".local/share" under HOME.
  ASSERT_TRUE(InitPlatform(0, nullptr));
  EXPECT_EQ(GetUserFolder(), "/home/pilot/.local/share/kestro");
  if (old) setenv("XDG_DATA_HOME", saved.c_str(), 1);
  if (oldHome) setenv("HOME", savedHome.c_str(), 1);
  ShutdownPlatform();
}

}  // namespace
}  // namespace plat

/*
 * Process-wide services called as free functions: time, text conversion, debug output, a table of
 * built-in modules, random numbers, and platform start-up and shutdown. Debug output and the
 * modules keep static state under a mutex each; the clock source and the random generator are
 * atomics. InitPlatform configures debug output first, so that later steps can report, then resets
 * the folders and picks the back-end. Debug text written before that configures the output on
 * first use.
 */
#include "platform/kernel/System.h"

#include <time.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/backend/Host.h"
#include "platform/kernel/Files.h"
#include "platform/kernel/Paths.h"
#include "platform/kernel/PathsInternal.h"

namespace plat {

// ---- Clock ----

namespace {

uint64_t MonotonicNanoseconds() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000000000ull + static_cast<uint64_t>(ts.tv_nsec);
}

std::atomic<ClockSource> gClockSource{nullptr};
// The performance counter counts from the first use in the process, so that callers that
// scale it by their own factors stay far from 64-bit overflow.
const uint64_t gCounterOrigin = MonotonicNanoseconds();

}  // namespace

// The division runs in 64 bits and the cast then keeps the low 32, so the value wraps about every
// 49.7 days: 5,000,000,000 ms reads as 705,032,704. The pointer is loaded once, so a source
// cleared between the test and the call does no harm.
uint32_t TimeGetTime() {
  ClockSource source = gClockSource.load(std::memory_order_acquire);
  if (source) return source();
  return static_cast<uint32_t>(MonotonicNanoseconds() / 1000000ull);
}

void SetClockSource(ClockSource source) { gClockSource.store(source, std::memory_order_release); }

bool IsClockReplaced() { return gClockSource.load(std::memory_order_acquire) != nullptr; }

// Ticks of 100 ns, which is where the frequency of 10,000,000 comes from; the two must change
// together. A source set with SetClockSource has no effect here.
uint64_t QueryPerformanceCounter() { return (MonotonicNanoseconds() - gCounterOrigin) / 100ull; }

uint64_t QueryPerformanceFrequency() { return 10000000ull; }

// For a zone one hour east of UTC in summer, tm_gmtoff is 7200 and tm_isdst positive, so 3600
// remains and the bias is -60.
bool GetTimeZoneBias(int32_t* minutes) {
  time_t now = time(nullptr);
  struct tm local {};
  if (!minutes || !localtime_r(&now, &local)) return false;
  // The bias counts the other way round from the offset east of UTC, and leaves daylight
  // saving out, as the system's standard bias does.
  long offset = local.tm_gmtoff - (local.tm_isdst > 0 ? 3600 : 0);
  *minutes = static_cast<int32_t>(-offset / 60);
  return true;
}

// ---- Text for the terminal ----

uint32_t Cp1252CodePoint(uint8_t c) {
  static const uint16_t kHigh[32] = {
      0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
  return (c >= 0x80 && c < 0xA0) ? kHigh[c - 0x80] : c;
}

std::string Cp1252ToUtf8(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    uint32_t cp = Cp1252CodePoint(c);
    // Drops the unused bytes, while a real NUL, whose code point is also 0, is kept.
    if (cp == 0 && c != 0) continue;
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      // Three bytes are the most needed, as the table's largest value is 0x2122. Byte 0x80 becomes
      // 0x20AC and so E2 82 AC.
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

void WriteConsoleText(const std::string& text, bool toError) {
  FILE* to = toError ? stderr : stdout;
  std::string utf8 = Cp1252ToUtf8(text);
  std::fwrite(utf8.data(), 1, utf8.size(), to);
  std::fflush(to);
}

// ---- Debug output ----

namespace {

struct DebugState {
  // Recursive because the sink runs with the lock held and may itself write debug output.
  std::recursive_mutex mutex;
  bool configured = false;
  bool toStderr = false;
  FILE* log = nullptr;
  // Kept even when the open fails; the next ConfigureDebug then finds log null and tries again.
  std::string logPath;
  DebugSink sink = nullptr;
  void* context = nullptr;
};

DebugState& Debug() {
  static DebugState state;
  return state;
}

bool EnvironmentFlag(const char* name) {
  const char* value = std::getenv(name);
  return value && value[0] && std::strcmp(value, "0") != 0;
}

// Reads KESTRO_DEBUG and KESTRO_DEBUG_LOG; called with the lock held.
void ConfigureDebug(DebugState& state) {
  state.configured = true;
  state.toStderr = EnvironmentFlag("KESTRO_DEBUG");
  const char* logPath = std::getenv("KESTRO_DEBUG_LOG");
  std::string wanted = (logPath && logPath[0]) ? logPath : "";
  if (wanted == state.logPath && (state.log || wanted.empty())) return;
  if (state.log) {
    std::fclose(state.log);
    state.log = nullptr;
  }
  state.logPath = wanted;
  if (!wanted.empty()) {
    state.log = std::fopen(wanted.c_str(), "a");
    if (!state.log) std::fprintf(stderr, "kestro: cannot open the debug log %s\n", wanted.c_str());
  }
}

}  // namespace

void OutputDebugString(const char* text) {
  if (!text) return;
  DebugState& state = Debug();
  std::lock_guard<std::recursive_mutex> lock(state.mutex);
  if (!state.configured) ConfigureDebug(state);
  if (state.toStderr) {
    std::fputs(text, stderr);
    std::fflush(stderr);
  }
  if (state.log) {
    std::fputs(text, state.log);
    std::fflush(state.log);
  }
  // The call is made under the lock, so once SetDebugSink returns on another thread, the former
  // sink is no longer running with its context.
  if (state.sink) state.sink(text, state.context);
}

void DebugPrintf(const char* format, ...) {
  if (!format) return;
  char small[512];
  va_list args;
  va_start(args, format);
  va_list copy;
  // The first vsnprintf uses up args, so a second pass over long text needs its own copy.
  va_copy(copy, args);
  int needed = std::vsnprintf(small, sizeof small, format, args);
  va_end(args);
  if (needed < 0) {
    va_end(copy);
    return;
  }
  // needed leaves out the NUL: 511 characters still fit the buffer, 512 take the heap path.
  if (static_cast<size_t>(needed) < sizeof small) {
    va_end(copy);
    OutputDebugString(small);
    return;
  }
  std::vector<char> large(static_cast<size_t>(needed) + 1);
  std::vsnprintf(large.data(), large.size(), format, copy);
  va_end(copy);
  OutputDebugString(large.data());
}

void SetDebugSink(DebugSink sink, void* context) {
  DebugState& state = Debug();
  std::lock_guard<std::recursive_mutex> lock(state.mutex);
  state.sink = sink;
  state.context = context;
}

// ---- Libraries ----

struct ModuleObject {
  std::string name;  // without ".dll"
  const ModuleExport* exports = nullptr;
  int exportCount = 0;
  // Loads not yet balanced by FreeLibrary; reaching 0 does not remove the module.
  int loadCount = 0;
};

namespace {

struct ModuleTable {
  std::mutex mutex;
  // Held by pointer so that handles given out stay valid when the vector grows.
  std::vector<std::unique_ptr<ModuleObject>> modules;
};

ModuleTable& Modules() {
  static ModuleTable table;
  return table;
}

// "C:\drivers\Glide2x.DLL" and "glide2x" name the same module.
std::string ModuleKey(const char* name) {
  std::string text(name);
  size_t cut = text.find_last_of("\\/");
  if (cut != std::string::npos) text.erase(0, cut + 1);
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  // The size test leaves a bare ".dll" as it is rather than making an empty key.
  if (text.size() > 4 && text.compare(text.size() - 4, 4, ".dll") == 0)
    text.resize(text.size() - 4);
  return text;
}

}  // namespace

void RegisterBuiltinModule(const char* name, const ModuleExport* exports, int exportCount) {
  if (!name || !name[0]) return;
  ModuleTable& table = Modules();
  std::lock_guard<std::mutex> lock(table.mutex);
  std::string key = ModuleKey(name);
  for (auto& module : table.modules) {
    if (module->name == key) {
      // Registering a name again swaps the table in place, so handles already held see the new
      // exports and the load count stays.
      module->exports = exports;
      module->exportCount = (exports && exportCount > 0) ? exportCount : 0;
      return;
    }
  }
  auto module = std::make_unique<ModuleObject>();
  module->name = key;
  module->exports = exports;
  module->exportCount = (exports && exportCount > 0) ? exportCount : 0;
  table.modules.push_back(std::move(module));
}

ModuleHandle LoadLibrary(const char* name) {
  if (!name || !name[0]) {
    SetLastError(kErrorInvalidParameter);
    return nullptr;
  }
  ModuleTable& table = Modules();
  std::lock_guard<std::mutex> lock(table.mutex);
  std::string key = ModuleKey(name);
  for (auto& module : table.modules) {
    if (module->name == key) {
      ++module->loadCount;
      return module.get();
    }
  }
  SetLastError(kErrorModNotFound);
  return nullptr;
}

void* GetProcAddress(ModuleHandle module, const char* name) {
  if (!module) {
    SetLastError(kErrorInvalidHandle);
    return nullptr;
  }
  // Exports are looked up by name only; a small integer is an ordinal, which no built-in
  // module offers.
  if (!name || reinterpret_cast<uintptr_t>(name) < 0x10000u) {
    SetLastError(kErrorProcNotFound);
    return nullptr;
  }
  ModuleTable& table = Modules();
  std::lock_guard<std::mutex> lock(table.mutex);
  for (int i = 0; i < module->exportCount; ++i) {
    // Case matters here, unlike in module names, and entries without a name are skipped.
    if (module->exports[i].name && std::strcmp(module->exports[i].name, name) == 0) {
      return module->exports[i].address;
    }
  }
  SetLastError(kErrorProcNotFound);
  return nullptr;
}

bool FreeLibrary(ModuleHandle module) {
  if (!module) {
    SetLastError(kErrorInvalidHandle);
    return false;
  }
  ModuleTable& table = Modules();
  std::lock_guard<std::mutex> lock(table.mutex);
  if (module->loadCount <= 0) {
    SetLastError(kErrorInvalidHandle);
    return false;
  }
  --module->loadCount;
  return true;
}

// ---- Random numbers ----

namespace {
std::atomic<uint32_t> gRandomState{1};
}

void SeedRandom(uint32_t seed) { gRandomState.store(seed, std::memory_order_relaxed); }

int Random() {
  uint32_t state = gRandomState.load(std::memory_order_relaxed);
  uint32_t next;
  // A failed exchange reloads state and next is computed again, so two threads never use up the
  // same step. From seed 1, next is 2745024, and its upper half gives 41.
  do {
    next = state * 214013u + 2531011u;
  } while (!gRandomState.compare_exchange_weak(state, next, std::memory_order_relaxed));
  return static_cast<int>((next >> 16) & 0x7FFFu);
}

// ---- Platform start-up ----

namespace {
Backend gBackend = Backend::Sdl;
}

bool InitPlatform(int argc, char** argv) {
  (void)argc;
  (void)argv;
  {
    DebugState& state = Debug();
    std::lock_guard<std::recursive_mutex> lock(state.mutex);
    // Runs even if earlier output has configured itself, so the environment is read afresh at
    // start-up.
    ConfigureDebug(state);
  }
  detail::ResetFoldersToDefaults();
  const char* which = std::getenv("KESTRO_PLATFORM");
  if (!which || !which[0] || std::strcmp(which, "sdl") == 0) {
    gBackend = Backend::Sdl;
  } else if (std::strcmp(which, "headless") == 0) {
    gBackend = Backend::Headless;
  } else {
    DebugPrintf("InitPlatform: unknown KESTRO_PLATFORM \"%s\"; expected headless or sdl\n", which);
    std::fprintf(stderr, "kestro: unknown KESTRO_PLATFORM \"%s\" (expected headless or sdl)\n",
                 which);
    return false;
  }
  // GetHost is reached only for the Sdl back-end; headless succeeds without it.
  return gBackend != Backend::Sdl || GetHost()->Started();
}

// Clearing configured makes the next debug text read the environment again and reopen the log if
// one is named. The sink, clock source, modules and random state are left as they are.
void ShutdownPlatform() {
  DebugState& state = Debug();
  std::lock_guard<std::recursive_mutex> lock(state.mutex);
  if (state.log) {
    std::fclose(state.log);
    state.log = nullptr;
  }
  state.logPath.clear();
  state.configured = false;
}

Backend GetBackend() { return gBackend; }

}  // namespace plat

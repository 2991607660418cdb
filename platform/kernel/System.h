// The rest of the kernel: the millisecond clock, debug output, built-in "libraries",
// the process-wide random generator and platform start-up.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <string>

namespace plat {

// ---- Clock ----
// Milliseconds from an arbitrary origin, monotonic, wrapping at 32 bits; callers work with
// differences. The headless back-end can replace the source with a settable clock.
uint32_t TimeGetTime();
using ClockSource = uint32_t (*)();
void SetClockSource(ClockSource source);  // null restores the real clock
// True while a replaced source runs the clock: real time then means nothing to the program.
bool IsClockReplaced();
// A high-resolution counter and its frequency (ticks per second).
uint64_t QueryPerformanceCounter();
uint64_t QueryPerformanceFrequency();
// The host's standard time-zone bias in minutes (UTC = local time + bias, so zones east of
// Greenwich are negative); false when the host cannot tell.
bool GetTimeZoneBias(int32_t* minutes);

// ---- Debug output ----
// Each line goes to stderr when KESTRO_DEBUG is set and to the file KESTRO_DEBUG_LOG names;
// otherwise it is dropped. Safe from any thread.
void OutputDebugString(const char* text);
void DebugPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Tests capture the lines; null stops the capture.
using DebugSink = void (*)(const char* text, void* context);
void SetDebugSink(DebugSink sink, void* context);

// ---- Text for the terminal ----
// The system's texts are Windows-1252; a terminal reads UTF-8.
// The Unicode code point of a Windows-1252 byte (0 for the five bytes it leaves unused).
uint32_t Cp1252CodePoint(uint8_t c);
std::string Cp1252ToUtf8(const std::string& text);
// Writes a text of the system's to the standard output or, with toError, to stderr.
void WriteConsoleText(const std::string& text, bool toError);

// ---- Libraries ----
// Outside components are "loaded" by name from the modules built into this program.
// A module that is not built here fails with kErrorModNotFound, exactly as a missing DLL.
struct ModuleObject;
using ModuleHandle = ModuleObject*;
struct ModuleExport {
  const char* name;
  void* address;
};
// Registers a built-in module (case-insensitive name, ".dll" optional on lookup).
// The export table must outlive the program.
void RegisterBuiltinModule(const char* name, const ModuleExport* exports, int exportCount);
ModuleHandle LoadLibrary(const char* name);
void* GetProcAddress(ModuleHandle module, const char* name);  // null with kErrorProcNotFound
bool FreeLibrary(ModuleHandle module);

// ---- Random numbers ----
// One process-wide generator: values 0 to 32767, the same sequence for the same seed.
constexpr int kRandMax = 32767;
void SeedRandom(uint32_t seed);
int Random();

// ---- The end of a session ----
// SIGTERM and SIGINT end the program as a session end does: the window system turns them
// into the session-end messages (exit-time saves, no question). The program asks for this
// once; without it the signals keep their default course.
bool CatchSessionSignals();
void ReleaseSessionSignals();
// The number of a signal that arrived and was not yet taken, or 0.
int TakeSessionSignal();

// ---- Platform start-up ----
enum class Backend { Sdl, Headless };
// Reads KESTRO_PLATFORM ("headless" or "sdl"; default sdl), finds the program and user
// folders and prepares the chosen back-end. False when the back-end cannot start.
bool InitPlatform(int argc, char** argv);
void ShutdownPlatform();
Backend GetBackend();

}  // namespace plat

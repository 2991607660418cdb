// The two moments that shape a run: the main window's creation (the engine pools sized from
// the settings, the 250 ms timer, the display back-end) and the start command, which builds
// the world and loads the first flight; and the restarts that put the aircraft into a canned
// flight configuration at a new place.
#pragma once

#include <cstdint>
#include <string>

#include "platform/base/WinTypes.h"

class SettingsFile;

// The largest block count a [MemControl] key may ask of a pool; a larger value is taken as
// this one rather than as an allocation the machine cannot give.
constexpr int32_t kMaxPoolBlocks = 32768;

// The block count a [MemControl] value gives: 0 for "keep the built-in size" (0 or less),
// else the value kept at kMaxPoolBlocks.
int32_t PoolBlocksFromSetting(int32_t value);
// Sizes each engine pool whose [MemControl] key is set, in the keys' order.
void ConfigureMemoryPools(const SettingsFile& settings);

// The canned flight of an aircraft type (0 to 5) for an ATC start position: "Stop" on the
// runway (3), "Apr" on approach (8, 9), "Enr" anywhere else.
const char* CannedFlightName(int aircraftType, int startPosition);
// "Flights\USA\startup.flt" or "Flights\Europe\startup.flt".
std::string StartupFlightName(int region);

void RestartFlight(plat::Hwnd window, int resetStart, int restartAtc);
void RestartCurrentFlight();
void RestartFromSituation(plat::Hwnd window);
void FreeNavAidData();
// The skinning library's four font face names (strings 2 to 5), loaded on the first call.
void LoadFontFaceStrings();
const char* GetFontFaceString(int index);

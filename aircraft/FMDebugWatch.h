// The developer's watch over the flight-model record: armed by [Debug] "DebugFM" of the
// main settings, it reads a level per watched name from "FMDebug.Ini" and, while its display
// is on, writes each watched field with a level of 0 or more once a second.
#pragma once

#include <cstdint>
#include <string>

#include "platform/base/WinTypes.h"

class FMDebugWatch {
 public:
  static constexpr int kWatchCount = 182;

  // The switch and, when it is on, the levels; the first use after start-up reads them too.
  void ReadOptions();
  void ToggleDisplay(plat::Hwnd parent);
  // Once a second: the watched lines while the display is on.
  void Tick();

  bool IsEnabled() { return Options().enabled_ != 0; }
  bool IsDisplayOn() const { return displayOn_ != 0; }
  int GetLevel(int index) {
    return index >= 0 && index < kWatchCount ? Options().levels_[index] : -1;
  }
  static const char* WatchName(int index);
  // "FMPosX = 123" for a field of the record; the name alone for a kernel value it lacks.
  static std::string DescribeWatch(int index);

 private:
  FMDebugWatch& Options();

  bool optionsRead_ = false;
  uint8_t enabled_ = 0;
  uint8_t displayOn_ = 0;
  int8_t levels_[kWatchCount] = {};
};

extern FMDebugWatch gFMDebugWatch;

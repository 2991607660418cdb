// The world's clock: real elapsed time turned into simulated milliseconds at the simulation
// rate, held while anything pauses it, and mapped onto a calendar date and time of day with
// a time zone that is fixed, chosen by the user or derived from the aircraft's position.
// Beside it the two calendar values the sky places the sun and moon with.
//
// The clock advances only when read; the rate in force at a reading applies to all real
// time since the previous one. Pauses nest: each holder pauses once and resumes once, and
// the span a pause covered is skipped at the next reading. The user's pause (menu Pause, a
// training video) holds the clock the same way, so simulated time never runs backwards.
#pragma once

#include <cstddef>
#include <cstdint>

class SettingsFile;

// The calendar fields the clock takes and gives: seconds, minutes, hour (0-23), day of
// month (1-31), month (0-11), years since 1900, weekday (0 Sunday), day of year (0-365),
// daylight-saving flag; the C library's broken-down time.
struct CalendarTime {
  int32_t sec = 0;
  int32_t min = 0;
  int32_t hour = 0;
  int32_t mday = 1;
  int32_t mon = 0;
  int32_t year = 70;
  int32_t wday = 0;
  int32_t yday = 0;
  int32_t isdst = 0;
};

// Seconds since 1 January 1970 UTC of a broken-down UTC time; fields out of their ranges
// carry into the next larger field, as the C library's timegm does. The host's own time
// zone never enters.
int64_t CalendarToUtcSeconds(const CalendarTime& time);
CalendarTime UtcSecondsToCalendar(int64_t seconds);

class SimClock {
 public:
  // The simulation-rate factors by rate exponent 0 to 4.
  static constexpr uint32_t kRateFactors[5] = {1, 2, 4, 8, 16};

  SimClock();

  // 0 North America, any other value Europe; sets the zone counts the date-and-time dialog
  // lists and reads the computer's own time-zone bias.
  void SetRegion(int region);
  int GetRegion() const { return region; }
  int GetZoneModeCount() const { return zoneModeCount; }
  int GetZoneCount() const { return zoneCount; }
  int GetMachineZoneHours() const { return machineZoneHours; }

  // The rate exponent the world's simulation rate is set to (0 to 4; others are ignored).
  void SetRateExponent(int exponent);
  int GetRateExponent() const { return rateExponent; }

  void Pause(bool on);
  void Resume() { Pause(false); }
  bool IsPaused() const { return pauseCount != 0; }
  int GetPauseCount() const { return pauseCount; }
  void SetUserPause(bool on);
  bool IsUserPaused() const { return userPause != 0; }

  // Reads and advances the clock; the simulated milliseconds.
  uint32_t GetTimeMs();

  void GetZuluTime(CalendarTime& out) const;
  void GetLocalTime(CalendarTime& out) const;
  // Sets the clock so that it reads t as its UTC time; t is normalised in place and its
  // daylight-saving flag cleared.
  void SetTime(CalendarTime& t);
  // t is a local time of the zone in use; t becomes the UTC time it stands for.
  void SetLocalTime(CalendarTime& t);
  // "hh:mm:ss"; the character count written (at most size - 1).
  int FormatLocalTime(char* out, size_t size) const;
  int FormatZuluTime(char* out, size_t size) const;
  // Zulu time in zone mode 0, local time otherwise.
  int FormatTime(char* out, size_t size) const;

  void ApplyZoneMode();
  void UpdateZoneSeconds() { zoneSeconds = zoneHours * 3600; }
  int GetZone() const { return zoneHours; }
  int GetZoneSeconds() const { return zoneSeconds; }
  int GetManualZone() const { return manualZone; }
  void SetManualZone(int zone) { manualZone = zone; }
  int GetPositionZone() const { return positionZone; }
  int GetZoneMode() const { return zoneMode; }
  void SetZoneMode(int mode) { zoneMode = mode; }
  // The position zone from the aircraft's world x and z (the flight model's fmPosX and
  // fmPosZ; never its altitude).
  void UpdatePositionZone(int32_t x, int32_t z);

  // The saved-flight section "Time".
  int Load(const SettingsFile& file);
  int Save(const SettingsFile& file) const;

  // The clock's UTC second: simulated seconds plus the base, 64 bits wide so that dates
  // past January 2038 hold.
  int64_t GetUtcSecond() const;
  // The same instant with its milliseconds, for the sky's ephemeris.
  double GetUtcInstant() const {
    return static_cast<double>(GetUtcSecond()) + static_cast<double>(SimTotalMs() % 1000u) / 1000.0;
  }
  int64_t GetBaseSeconds() const { return baseSeconds; }

 private:
  int64_t DisplaySeconds() const;
  // The simulated milliseconds with their wraps.
  uint64_t SimTotalMs() const { return (static_cast<uint64_t>(simWraps) << 32) | simMs; }

  int32_t region = 0;
  int32_t zoneModeCount = 3;
  int32_t zoneCount = 4;
  uint32_t simMs = 0;
  uint32_t simWraps = 0;
  uint32_t origin = 0;
  uint32_t pauseStart = 0;
  int32_t pauseCount = 0;
  int64_t baseSeconds = 0;
  int32_t manualZone = 8;
  int32_t positionZone = 8;
  int32_t zoneHours = 8;
  int32_t zoneSeconds = 28800;
  int32_t zoneMode = 0;
  uint32_t userPause = 0;
  uint32_t userPauseStart = 0;
  int32_t machineZoneHours = 0;
  int32_t rateExponent = 0;
  bool everRead = false;
};

// A date held as its day number: the astronomical Julian date at 0 h with the fraction
// dropped.
class JulianDate {
 public:
  JulianDate() = default;
  JulianDate(unsigned month, unsigned day, unsigned year) { Set(month, day, year); }
  // A Gregorian date: month 1 to 12, four-digit year.
  void Set(unsigned month, unsigned day, unsigned year);
  void Get(int& month, int& day, int& year) const;
  uint32_t GetDayNumber() const { return dayNumber; }

 private:
  uint32_t dayNumber = 0;
};

// A time of day in milliseconds since midnight.
class TimeOfDay {
 public:
  static constexpr int32_t kDayMs = 86400000;

  TimeOfDay() = default;
  TimeOfDay(int h, int m, int s, int ms) { Set(h, m, s, ms); }
  void Set(int h, int m, int s, int ms);
  // Each pointer may be null.
  void Get(int* h, int* m, int* s, int* ms) const;
  // Adds ms and wraps into the day; the whole days carried (negative backwards).
  int AddMs(int ms);
  int32_t GetValue() const { return value; }

 private:
  int32_t value = 0;
};

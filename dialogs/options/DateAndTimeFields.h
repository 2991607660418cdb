// What the date-and-time dialog edits, apart from its widgets: the shown date and time, the
// zone they are shown in and the zone choices remembered while the user switches modes.
// The shown time is Zulu in zone mode 0 and local (Zulu minus the zone hours) in modes 1
// and 2; a change of mode or manual zone moves the shown hour so that it names the same
// instant.
#pragma once

#include <cstdint>

class SimClock;
struct CalendarTime;

class DateAndTimeFields {
 public:
  enum Field { kHour, kMinute, kSecond, kMonth, kDay, kYear };

  // A two-digit year outside 70-99 and 0-35 is taken to the nearer end of the window.
  static int32_t YearWindow(int32_t year);
  // 0 for a month outside 1-12; a two-digit year that is a multiple of 4 is a leap year.
  static int32_t DaysInMonth(int32_t month, int32_t year);

  // The manual zone of a list selection and back, by region (0 North America, 1 Europe).
  static int32_t ManualZoneOfSelection(int region, int selection);
  static int SelectionOfZone(int region, int32_t zone);

  // Fills the fields from the clock: its Zulu time in mode 0, its local time otherwise.
  void Open(const SimClock& clock);
  // Fills the date and time from a broken-down time (years since 1900).
  void SetFrom(const CalendarTime& time);

  // The user chose another zone mode; the list's manual zone selection and the clock's
  // position zone give the new zone hours. Returns the manual zone selection to show
  // (it follows the position zone in mode 2).
  int ChangeZoneMode(int mode, int manualSelection, int32_t clockPositionZone);
  void ChangeManualZone(int manualSelection);

  // A typed value brought into the field's range, as the field shows it once left.
  void LimitField(Field field, uint32_t typed);
  // A spin step: the field wraps within its range.
  void Spin(Field field, int delta);
  int32_t Get(Field field) const;
  // The range the field's spin control gets (the day's upper end follows the month).
  void Range(Field field, int32_t* low, int32_t* high) const;

  // OK: writes the zone mode, the manual zone and the shown time to the clock. In mode 0
  // the shown time already is Zulu: the clock shows it exactly afterwards.
  void Apply(SimClock& clock, int mode, int manualSelection) const;

  int region = 0;
  int32_t hour = 0, minute = 0, second = 0;
  int32_t day = 1, month = 1, year = 0;
  int32_t zoneHours = 0;
  int zoneMode = 0;
  int lastZoneMode = 1;
  int32_t rememberedPositionZone = 0;
  int32_t rememberedManualZone = 0;

 private:
  void ShiftZone(int32_t newZoneHours);
};

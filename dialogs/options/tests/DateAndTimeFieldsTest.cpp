// The date-and-time dialog's fields apart from its widgets: opening in a zone mode, the
// hour following a change of mode, the spins wrapping, typed values limited as the field
// is left, the year window, leap years, and OK handing the clock exactly what was shown.
#include <gtest/gtest.h>

#include "app/SimClock.h"
#include "dialogs/options/DateAndTimeFields.h"

namespace {

using F = DateAndTimeFields;

CalendarTime At(int year, int month, int day, int hour, int minute = 0, int second = 0) {
  CalendarTime t;
  t.year = year;
  t.mon = month - 1;
  t.mday = day;
  t.hour = hour;
  t.min = minute;
  t.sec = second;
  return t;
}

// A North American clock in mode 1 with manual zone 6 at 1998-04-10 15:30:20 Zulu.
SimClock ManualZoneSixClock() {
  SimClock clock;
  clock.SetRegion(0);
  CalendarTime zulu = At(98, 4, 10, 15, 30, 20);
  clock.SetTime(zulu);
  clock.SetZoneMode(1);
  clock.SetManualZone(6);
  clock.ApplyZoneMode();
  return clock;
}

TEST(DateAndTimeFields, OpensInManualZoneAndModeZeroAddsTheZone) {
  SimClock clock = ManualZoneSixClock();
  F fields;
  fields.Open(clock);
  EXPECT_EQ(fields.zoneMode, 1);
  EXPECT_EQ(fields.zoneHours, 6);
  EXPECT_EQ(fields.rememberedManualZone, 6);
  EXPECT_EQ(F::SelectionOfZone(0, 6), 1);
  EXPECT_EQ(fields.hour, 9);  // local: Zulu 15 minus 6
  EXPECT_EQ(fields.month, 4);
  EXPECT_EQ(fields.year, 98);

  fields.ChangeZoneMode(0, 1, 0);
  EXPECT_EQ(fields.hour, 15);
  EXPECT_EQ(fields.zoneHours, 0);
  // Choosing the mode already chosen moves nothing.
  fields.ChangeZoneMode(0, 1, 0);
  EXPECT_EQ(fields.hour, 15);
}

TEST(DateAndTimeFields, ModeAndZoneChangesKeepTheHourInTheDay) {
  F fields;
  fields.hour = 2;
  fields.zoneMode = 0;
  // Mode 2 at position zone 8: the list follows the zone, the hour goes back over midnight.
  EXPECT_EQ(fields.ChangeZoneMode(2, 0, 8), 3);
  EXPECT_EQ(fields.hour, 18);
  EXPECT_EQ(fields.lastZoneMode, 2);
  EXPECT_EQ(fields.rememberedPositionZone, 8);
  fields.ChangeZoneMode(1, 3, 0);  // manual zone 8: same instant
  EXPECT_EQ(fields.hour, 18);
  fields.ChangeManualZone(0);  // zone 5: three hours later
  EXPECT_EQ(fields.hour, 21);
  fields.ChangeZoneMode(0, 0, 0);
  EXPECT_EQ(fields.hour, 2);
}

TEST(DateAndTimeFields, SpinsWrapAndTypedValuesAreLimited) {
  F fields;
  fields.month = 1;
  fields.Spin(F::kMonth, -1);
  EXPECT_EQ(fields.month, 12);
  fields.Spin(F::kMonth, 1);
  EXPECT_EQ(fields.month, 1);
  fields.hour = 23;
  fields.Spin(F::kHour, 1);
  EXPECT_EQ(fields.hour, 0);
  fields.minute = 0;
  fields.Spin(F::kMinute, -1);
  EXPECT_EQ(fields.minute, 59);
  fields.month = 2;
  fields.year = 97;
  fields.day = 28;
  fields.Spin(F::kDay, 1);
  EXPECT_EQ(fields.day, 1);
  fields.Spin(F::kDay, -1);
  EXPECT_EQ(fields.day, 28);
  fields.year = 0;
  fields.Spin(F::kYear, -1);
  EXPECT_EQ(fields.year, 99);

  fields.month = 4;
  fields.LimitField(F::kDay, 31);
  EXPECT_EQ(fields.day, 30);
  fields.LimitField(F::kDay, 0);
  EXPECT_EQ(fields.day, 1);
  fields.LimitField(F::kHour, 24);
  EXPECT_EQ(fields.hour, 23);
  fields.LimitField(F::kMinute, 4000000000u);
  EXPECT_EQ(fields.minute, 59);
  fields.LimitField(F::kMonth, 0);
  EXPECT_EQ(fields.month, 1);
}

TEST(DateAndTimeFields, YearWindowAndLeapYears) {
  struct Case {
    int32_t typed, windowed;
  } const years[] = {{50, 35}, {60, 70}, {53, 35}, {54, 70}, {35, 35}, {70, 70}, {0, 0}, {99, 99}};
  for (const Case& c : years) EXPECT_EQ(F::YearWindow(c.typed), c.windowed) << c.typed;
  EXPECT_EQ(F::DaysInMonth(2, 96), 29);
  EXPECT_EQ(F::DaysInMonth(2, 97), 28);
  EXPECT_EQ(F::DaysInMonth(2, 0), 29);
  EXPECT_EQ(F::DaysInMonth(4, 97), 30);
  EXPECT_EQ(F::DaysInMonth(13, 97), 0);
  F fields;
  fields.LimitField(F::kYear, 60);
  EXPECT_EQ(fields.year, 70);
}

TEST(DateAndTimeFields, OkHandsTheClockTheShownTime) {
  // Mode 0 after a manual zone was chosen: the shown Zulu time goes in as it stands.
  SimClock clock = ManualZoneSixClock();
  F fields;
  fields.Open(clock);
  fields.ChangeZoneMode(0, 1, 0);
  fields.hour = 3;
  fields.year = 5;
  fields.Apply(clock, 0, 1);
  CalendarTime zulu;
  clock.GetZuluTime(zulu);
  EXPECT_EQ(clock.GetZoneMode(), 0);
  EXPECT_EQ(zulu.hour, 3);
  EXPECT_EQ(zulu.min, 30);
  EXPECT_EQ(zulu.sec, 20);
  EXPECT_EQ(zulu.mday, 10);
  EXPECT_EQ(zulu.mon, 3);
  EXPECT_EQ(zulu.year, 105);

  // Mode 1 with zone 7: the shown local time is seven hours behind Zulu.
  F local;
  local.Open(clock);
  local.ChangeZoneMode(1, 2, 0);
  local.hour = 20;
  local.Apply(clock, 1, 2);
  EXPECT_EQ(clock.GetManualZone(), 7);
  clock.GetZuluTime(zulu);
  EXPECT_EQ(zulu.hour, 3);
  EXPECT_EQ(zulu.mday, 11);
  CalendarTime shown;
  clock.GetLocalTime(shown);
  EXPECT_EQ(shown.hour, 20);
}

}  // namespace

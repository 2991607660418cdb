#include "app/SimClock.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <string>

#include "app/SettingsFile.h"
#include "app/services/NavigationServices.h"
#include "platform/kernel/Files.h"
#include "platform/kernel/Paths.h"
#include "testsupport/ScratchFolder.h"

namespace {

uint32_t gNow = 0;
uint32_t FakeNow() { return gNow; }

// A broken-down time: years since 1900, months from 0.
CalendarTime At(int year, int mon, int mday, int hour, int min, int sec) {
  CalendarTime t;
  t.year = year;
  t.mon = mon;
  t.mday = mday;
  t.hour = hour;
  t.min = min;
  t.sec = sec;
  return t;
}

class SimClockTest : public testsupport::ScratchTest {
 protected:
  void SetUp() override {
    ScratchTest::SetUp();
    gNow = 50000;
    plat::SetClockSource(&FakeNow);
  }
  void TearDown() override {
    plat::SetClockSource(nullptr);
    ScratchTest::TearDown();
  }
  // A clock as the world makes it: paused at construction, resumed and read by Init.
  static SimClock Started() {
    SimClock clock;
    clock.SetRegion(0);
    clock.Pause(true);
    gNow += 700;
    clock.Resume();
    clock.GetTimeMs();
    return clock;
  }
};

TEST_F(SimClockTest, StartUpContinuesFromConstructionAndRatesScaleTheWholeInterval) {
  SimClock clock = Started();
  EXPECT_EQ(clock.GetTimeMs(), 50000u);  // the start-up pause is skipped
  gNow += 100;
  EXPECT_EQ(clock.GetTimeMs(), 50100u);
  clock.SetRateExponent(3);
  gNow += 100;
  EXPECT_EQ(clock.GetTimeMs(), 50900u);  // 100 ms at eight times
  gNow += 50;
  clock.SetRateExponent(1);  // changed before the reading: the whole interval at two times
  EXPECT_EQ(clock.GetTimeMs(), 51000u);
  clock.SetRateExponent(7);  // out of range: ignored
  EXPECT_EQ(clock.GetRateExponent(), 1);
}

TEST_F(SimClockTest, NestedPausesHoldUntilTheLastResumeAndSkipTheirWholeSpan) {
  SimClock clock = Started();
  const uint32_t start = clock.GetTimeMs();
  clock.Pause(true);
  gNow += 1000;
  clock.Pause(true);
  gNow += 1000;
  clock.Resume();
  EXPECT_TRUE(clock.IsPaused());
  EXPECT_EQ(clock.GetTimeMs(), start);
  gNow += 1000;
  clock.Resume();
  EXPECT_FALSE(clock.IsPaused());
  gNow += 40;
  EXPECT_EQ(clock.GetTimeMs(), start);  // the span since the first pause is skipped
  gNow += 60;
  EXPECT_EQ(clock.GetTimeMs(), start + 60);

  // Extra resumes do nothing and start no pause span.
  clock.Resume();
  EXPECT_EQ(clock.GetPauseCount(), 0);
  gNow += 10;
  EXPECT_EQ(clock.GetTimeMs(), start + 70);
}

TEST_F(SimClockTest, UserPauseHoldsTheClockAndTimeNeverRunsBackwards) {
  struct Case {
    const char* what;
    bool dialogDuringPause;
    int rate;
  };
  const Case cases[] = {
      {"plain user pause", false, 0},
      {"at sixteen times", false, 4},
      {"a dialog opened and closed during the user pause", true, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SimClock clock = Started();
    clock.SetRateExponent(c.rate);
    gNow += 500;
    uint32_t last = clock.GetTimeMs();
    const uint32_t atPause = last;
    clock.SetUserPause(true);
    EXPECT_FALSE(clock.IsPaused());  // the user pause is not a nested pause
    // Frames go on reading the clock for 10 s.
    for (int frame = 0; frame < 100; ++frame) {
      gNow += 100;
      if (c.dialogDuringPause && frame == 20) clock.Pause(true);
      if (c.dialogDuringPause && frame == 40) clock.Resume();
      uint32_t now = clock.GetTimeMs();
      EXPECT_EQ(now, atPause);
      last = now;
    }
    clock.SetUserPause(false);
    for (int frame = 0; frame < 20; ++frame) {
      gNow += 100;
      uint32_t now = clock.GetTimeMs();
      EXPECT_GE(static_cast<int32_t>(now - last), 0);
      last = now;
    }
    EXPECT_GT(last, atPause);
  }
}

// A machine up for almost 49.7 days: the simulated milliseconds start near their wrap, and the
// date must run on through it at any rate, to the millisecond, and save as it reads.
TEST_F(SimClockTest, TheDateRunsOnThroughTheMillisecondWrap) {
  for (int rate : {0, 4}) {
    SCOPED_TRACE(rate);
    gNow = 0xFFFFFFFFu - 5000u;
    SimClock clock = Started();
    clock.SetRateExponent(rate);
    CalendarTime t = At(104, 2, 15, 12, 0, 0);
    clock.SetTime(t);
    const int64_t start = clock.GetUtcSecond();
    const double startInstant = clock.GetUtcInstant();
    uint32_t simulated = 0;
    for (int step = 0; step < 40; ++step) {  // 40 s of real time, 1,250 ms at a time
      gNow += 1250;
      const uint32_t before = clock.GetTimeMs();
      simulated += 1250u * SimClock::kRateFactors[rate];
      EXPECT_EQ(clock.GetTimeMs(), before);  // a second reading at the same moment adds nothing
    }
    EXPECT_LT(clock.GetTimeMs(), 0x80000000u);  // the milliseconds did wrap
    EXPECT_NEAR(clock.GetUtcInstant() - startInstant, simulated / 1000.0, 1e-5);
    EXPECT_EQ(clock.GetUtcSecond() - start, simulated / 1000);  // whole seconds from x.295 s

    SettingsFile file((program_ + "\\wrap.flt").c_str());
    ASSERT_EQ(clock.Save(file), 1);
    SimClock other = Started();
    ASSERT_EQ(other.Load(file), 1);
    EXPECT_EQ(other.GetUtcSecond(), clock.GetUtcSecond());
  }
}

TEST_F(SimClockTest, TimeSectionRoundTripsAndMissingKeysTakeTheirDefaults) {
  SimClock clock = Started();
  CalendarTime t = At(99, 11, 31, 23, 59, 30);
  clock.SetTime(t);
  clock.SetManualZone(5);
  clock.SetZoneMode(1);
  clock.ApplyZoneMode();
  SettingsFile file((program_ + "\\flight.flt").c_str());
  ASSERT_EQ(clock.Save(file), 1);

  gNow += 123000;  // the flight is loaded two minutes later by a clock that ran on
  SimClock other = Started();
  other.GetTimeMs();
  ASSERT_EQ(other.Load(file), 1);
  EXPECT_EQ(other.GetUtcSecond(), clock.GetUtcSecond());
  EXPECT_EQ(other.GetZone(), 5);
  EXPECT_EQ(other.GetZoneSeconds(), 18000);
  EXPECT_EQ(other.GetZoneMode(), 1);
  EXPECT_EQ(other.GetManualZone(), 5);

  SimClock empty = Started();
  SettingsFile none((program_ + "\\none.flt").c_str());
  empty.Load(none);
  EXPECT_EQ(empty.GetBaseSeconds(), 0);  // the calendar starts at 1970
  EXPECT_EQ(empty.GetZone(), 8);
  EXPECT_EQ(empty.GetZoneSeconds(), 0);  // stored as is, not recomputed
  EXPECT_EQ(empty.GetManualZone(), 8);
}

TEST_F(SimClockTest, DatesPast2038HoldThroughTheTimeSection) {
  SimClock clock = Started();
  clock.SetRegion(1);  // Europe: zulu time is the clock's own UTC
  CalendarTime t = At(145, 7, 12, 17, 0, 0);  // 12 August 2045, 17:00 UTC
  clock.SetTime(t);
  EXPECT_EQ(clock.GetUtcSecond(), 2386170000);
  EXPECT_DOUBLE_EQ(clock.GetUtcInstant(), 2386170000.0);
  SettingsFile file((program_ + "\\late.flt").c_str());
  ASSERT_EQ(clock.Save(file), 1);
  EXPECT_EQ(file.GetString("Time", "cur", ""), "2386170000");
  SimClock other = Started();
  other.SetRegion(1);
  ASSERT_EQ(other.Load(file), 1);
  EXPECT_EQ(other.GetUtcSecond(), 2386170000);
  CalendarTime zulu;
  other.GetZuluTime(zulu);
  EXPECT_EQ(zulu.year, 145);
  EXPECT_EQ(zulu.mon, 7);
  EXPECT_EQ(zulu.hour, 17);

  // A year out of the calendar's reach is held at its end; no digits leave the default.
  struct Case {
    const char* text;
    int64_t second;
  };
  const Case cases[] = {
      {"-315619200", -315619200},  // 1960
      {"99999999999999999999", 253402300799},
      {"-99999999999999999999", -62135596800},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(file.PutString("Time", "cur", c.text));
    SimClock read = Started();
    read.Load(file);
    EXPECT_EQ(read.GetUtcSecond(), c.second) << c.text;
  }
  ASSERT_TRUE(file.PutString("Time", "cur", "later"));
  SimClock unread = Started();
  unread.Load(file);
  EXPECT_EQ(unread.GetBaseSeconds(), 0);
}

TEST_F(SimClockTest, ZuluAndLocalTimeCarryIntoTheDate) {
  // North America, zone mode 0, zone hours 5: zulu is UTC + 3, local zulu - 5.
  SimClock clock = Started();
  SettingsFile file((program_ + "\\zone.flt").c_str());
  file.PutInt("Time", "tZone", 5);
  file.PutInt("Time", "tZoneDiff", 18000);
  clock.Load(file);
  CalendarTime t = At(126, 11, 31, 22, 5, 3);
  clock.SetTime(t);
  CalendarTime zulu;
  clock.GetZuluTime(zulu);
  EXPECT_EQ(zulu.hour, 1);  // 22 + 3 = 25: one o'clock of the next day, never 25
  EXPECT_EQ(zulu.mday, 1);
  EXPECT_EQ(zulu.mon, 0);
  EXPECT_EQ(zulu.year, 127);
  CalendarTime local;
  clock.GetLocalTime(local);
  EXPECT_EQ(local.hour, 20);
  EXPECT_EQ(local.mday, 31);

  char text[16];
  EXPECT_EQ(clock.FormatLocalTime(text, sizeof text), 8);
  EXPECT_STREQ(text, "20:05:03");
  clock.SetZoneMode(1);  // from here zulu is plain UTC
  clock.FormatZuluTime(text, sizeof text);
  EXPECT_STREQ(text, "22:05:03");
  char small[4];
  EXPECT_EQ(clock.FormatTime(small, sizeof small), 3);  // cut to the buffer
  EXPECT_STREQ(small, "17:");                           // local time in mode 1: UTC - 5
}

TEST_F(SimClockTest, SetTimeIsUtcWhateverTheHostZone) {
  const char* saved = getenv("TZ");
  std::string previous = saved ? saved : "";
  const char* zones[] = {"UTC0", "IST-5:30", "NPT-5:45", "PST8PDT", "NZST-12NZDT"};
  for (const char* zone : zones) {
    SCOPED_TRACE(zone);
    setenv("TZ", zone, 1);
    SimClock clock = Started();
    clock.SetZoneMode(1);
    CalendarTime t = At(98, 6, 4, 12, 34, 56);
    clock.SetTime(t);
    CalendarTime zulu;
    clock.GetZuluTime(zulu);
    EXPECT_EQ(zulu.hour, 12);
    EXPECT_EQ(zulu.min, 34);
    EXPECT_EQ(zulu.sec, 56);
    EXPECT_EQ(zulu.mday, 4);
    // A local time in a European zone: 00:30 at zone -1 is 23:30 UTC of the day before.
    clock.SetManualZone(-1);
    clock.ApplyZoneMode();
    CalendarTime l = At(98, 6, 4, 0, 30, 0);
    clock.SetLocalTime(l);
    EXPECT_EQ(l.hour, 23);
    EXPECT_EQ(l.mday, 3);
    CalendarTime local;
    clock.GetLocalTime(local);
    EXPECT_EQ(local.hour, 0);
    EXPECT_EQ(local.min, 30);
    EXPECT_EQ(local.mday, 4);
  }
  if (saved) {
    setenv("TZ", previous.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
}

class FixedProjection : public svc::NavigationService {
 public:
  void WorldToLatLong(double* latitude, double* longitude, int32_t x, int32_t z) override {
    // x is the longitude and z the latitude, in thousandths of a degree.
    if (latitude) *latitude = z / 1000.0;
    if (longitude) *longitude = x / 1000.0;
  }
};

TEST_F(SimClockTest, ZoneModesAndPositionZones) {
  SimClock clock = Started();
  clock.SetManualZone(6);
  clock.SetZoneMode(0);
  clock.ApplyZoneMode();
  EXPECT_EQ(clock.GetZone(), 8);  // fixed: nothing changes
  clock.SetZoneMode(1);
  clock.ApplyZoneMode();
  EXPECT_EQ(clock.GetZone(), 6);
  EXPECT_EQ(clock.GetZoneSeconds(), 21600);

  struct Case {
    int region;
    int32_t x, z;
    int zone;
  };
  const Case cases[] = {
      {0, 65536001, 0, 5},   {0, 65536000, 0, 6},   {0, -262144000, 0, 7}, {0, -589824000, 0, 8},
      {0, -589823999, 5, 7}, {1, -800, 50001, 0},   {1, -834, 50001, -1},  {1, -1400, 50800, 0},
      {1, -2200, 51700, 0},  {1, -2300, 51700, -1}, {1, 2350, 48850, -1},
  };
  FixedProjection projection;
  svc::ServiceSlot<svc::NavigationService>::Set(&projection);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.region << " " << c.x << " " << c.z);
    SimClock probe = Started();
    probe.SetRegion(c.region);
    probe.UpdatePositionZone(c.x, c.z);
    EXPECT_EQ(probe.GetPositionZone(), c.zone);
    probe.SetZoneMode(2);
    probe.ApplyZoneMode();
    EXPECT_EQ(probe.GetZone(), c.zone);
    EXPECT_EQ(probe.GetZoneSeconds(), c.zone * 3600);
  }
  svc::ServiceSlot<svc::NavigationService>::Set(nullptr);

  // Europe starts at zone 0 and keeps its zone seconds until the mode is applied.
  SimClock europe = Started();
  europe.SetRegion(1);
  EXPECT_EQ(europe.GetZone(), 0);
  EXPECT_EQ(europe.GetZoneSeconds(), 28800);
  EXPECT_EQ(europe.GetZoneCount(), 2);
}

// Days since 1 January 1970 by counting whole years and months: an independent path to the
// Julian day number (1 January 1970 at 0 h is Julian date 2440587.5).
int64_t CountedDays(int year, int month, int day) {
  auto leap = [](int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; };
  static const int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int64_t days = 0;
  for (int y = 1970; y < year; ++y) days += leap(y) ? 366 : 365;
  for (int y = year; y < 1970; ++y) days -= leap(y) ? 366 : 365;
  for (int m = 1; m < month; ++m) days += kMonthDays[m - 1] + (m == 2 && leap(year));
  return days + day - 1;
}

TEST_F(SimClockTest, JulianDatesMatchAnIndependentCountAndReadBack) {
  EXPECT_EQ(JulianDate(1, 1, 2000).GetDayNumber(), 2451544u);
  EXPECT_EQ(JulianDate(10, 15, 1582).GetDayNumber(), 2299160u);  // the first Gregorian day
  EXPECT_EQ(JulianDate(11, 17, 1858).GetDayNumber(), 2400000u);
  for (int year = 1600; year <= 2400; year += 1) {
    for (int month = 1; month <= 12; ++month) {
      for (int day : {1, 13, 28}) {
        JulianDate date(month, day, year);
        ASSERT_EQ(static_cast<int64_t>(date.GetDayNumber()),
                  CountedDays(year, month, day) + 2440587)
            << year << "-" << month << "-" << day;
        int m = 0, d = 0, y = 0;
        date.Get(m, d, y);
        ASSERT_EQ(y * 10000 + m * 100 + d, year * 10000 + month * 100 + day);
      }
    }
  }
  // Month ends, leap days included, read back.
  for (auto [m, d, y] :
       {std::tuple{2, 29, 2000}, {2, 28, 1900}, {3, 1, 1900}, {12, 31, 1999}, {2, 29, 2024}}) {
    int month = 0, day = 0, year = 0;
    JulianDate(m, d, y).Get(month, day, year);
    EXPECT_EQ(month, m);
    EXPECT_EQ(day, d);
    EXPECT_EQ(year, y);
  }
}

TEST_F(SimClockTest, CalendarConversionAgreesWithTheCountAndCarries) {
  CalendarTime t = At(124, 1, 29, 25, 0, 0);  // the hour carries into 1 March
  const int64_t seconds = CalendarToUtcSeconds(t);
  EXPECT_EQ(seconds, (CountedDays(2024, 3, 1) * 24 + 1) * 3600);
  CalendarTime back = UtcSecondsToCalendar(seconds);
  EXPECT_EQ(back.mon, 2);
  EXPECT_EQ(back.mday, 1);
  EXPECT_EQ(back.hour, 1);
  EXPECT_EQ(back.wday, 5);  // a Friday
  EXPECT_EQ(back.yday, 60);
  CalendarTime before = UtcSecondsToCalendar(-1);
  EXPECT_EQ(before.year, 69);
  EXPECT_EQ(before.mon, 11);
  EXPECT_EQ(before.mday, 31);
  EXPECT_EQ(before.hour, 23);
  EXPECT_EQ(before.wday, 3);
}

TEST_F(SimClockTest, TimeOfDaySplitsAndCarriesWholeDays) {
  TimeOfDay t(9, 5, 3, 7);
  int h = 0, m = 0, s = 0, ms = 0;
  t.Get(&h, &m, &s, &ms);
  EXPECT_EQ(h * 1000000 + m * 10000 + s * 100 + ms, 9050307);
  t.Get(nullptr, &m, nullptr, nullptr);
  EXPECT_EQ(m, 5);
  EXPECT_EQ(TimeOfDay(25, 0, 0, 0).GetValue(), 3600000);
  EXPECT_EQ(TimeOfDay(0, 0, 0, -5).GetValue(), -5);  // a negative sum stays negative

  struct Case {
    int32_t start;
    int add;
    int32_t value;
    int days;
  };
  const Case cases[] = {
      {0, -1, 86399999, -1},
      {86399999, 1, 0, 1},
      {1000, 3 * 86400000 / 2, 43201000, 1},
      {0, -2 * 86400000, 0, -2},
  };
  for (const Case& c : cases) {
    TimeOfDay v(0, 0, 0, c.start);
    EXPECT_EQ(v.AddMs(c.add), c.days);
    EXPECT_EQ(v.GetValue(), c.value);
  }
}

}  // namespace

#include "app/SimClock.h"

#include <algorithm>
#include <cstdio>

#include "app/SettingsFile.h"
#include "app/services/NavigationServices.h"
#include "platform/kernel/System.h"

namespace {

constexpr int64_t kDaySeconds = 86400;
constexpr const char* kTimeSection = "Time";

// The calendar's years 1 to 9999; a saved time beyond them is held at the nearer end.
constexpr int64_t kFirstSecond = -62135596800;
constexpr int64_t kLastSecond = 253402300799;

// A saved UTC second in 64 bits (the text the file holds, read as the settings reader reads a
// number); the fallback when the key holds no digits.
int64_t ReadUtcSecond(const char* text, int64_t fallback) {
  while (*text == ' ' || *text == '\t') ++text;
  const bool negative = *text == '-';
  if (*text == '+' || *text == '-') ++text;
  if (*text < '0' || *text > '9') return fallback;
  int64_t value = 0;
  for (; *text >= '0' && *text <= '9'; ++text)
    value = std::min(value * 10 + (*text - '0'), kLastSecond + 1);
  return std::clamp(negative ? -value : value, kFirstSecond, kLastSecond);
}

int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Days from 1 January 1970 of a proleptic Gregorian date (month 1 to 12).
int64_t DaysFromCivil(int64_t year, int64_t month, int64_t day) {
  year -= month <= 2;
  const int64_t era = FloorDiv(year, 400);
  const int64_t yoe = year - era * 400;
  const int64_t doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t days, int64_t* year, int32_t* month, int32_t* day) {
  days += 719468;
  const int64_t era = FloorDiv(days, 146097);
  const int64_t doe = days - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  *day = static_cast<int32_t>(doy - (153 * mp + 2) / 5 + 1);
  *month = static_cast<int32_t>(mp < 10 ? mp + 3 : mp - 9);
  *year = yoe + era * 400 + (*month <= 2);
}

int FormatClockText(char* out, size_t size, const CalendarTime& t) {
  if (!out || size == 0) return 0;
  int n = std::snprintf(out, size, "%02d:%02d:%02d", t.hour, t.min, t.sec);
  if (n < 0) return 0;
  return n < static_cast<int>(size) ? n : static_cast<int>(size) - 1;
}

}  // namespace

int64_t CalendarToUtcSeconds(const CalendarTime& t) {
  const int64_t months = static_cast<int64_t>(t.mon);
  const int64_t year = 1900 + static_cast<int64_t>(t.year) + FloorDiv(months, 12);
  const int64_t month = months - FloorDiv(months, 12) * 12 + 1;
  const int64_t days = DaysFromCivil(year, month, 1) + static_cast<int64_t>(t.mday) - 1;
  return days * kDaySeconds + static_cast<int64_t>(t.hour) * 3600 +
         static_cast<int64_t>(t.min) * 60 + t.sec;
}

CalendarTime UtcSecondsToCalendar(int64_t seconds) {
  CalendarTime t;
  const int64_t days = FloorDiv(seconds, kDaySeconds);
  const int64_t inDay = seconds - days * kDaySeconds;
  t.hour = static_cast<int32_t>(inDay / 3600);
  t.min = static_cast<int32_t>(inDay / 60 % 60);
  t.sec = static_cast<int32_t>(inDay % 60);
  int64_t year = 0;
  int32_t month = 0;
  CivilFromDays(days, &year, &month, &t.mday);
  t.mon = month - 1;
  t.year = static_cast<int32_t>(year - 1900);
  t.wday = static_cast<int32_t>(days + 4 - FloorDiv(days + 4, 7) * 7);  // 1 Jan 1970: Thursday
  t.yday = static_cast<int32_t>(days - DaysFromCivil(year, 1, 1));
  t.isdst = 0;
  return t;
}

SimClock::SimClock() : simMs(plat::TimeGetTime()) {}

void SimClock::SetRegion(int newRegion) {
  zoneModeCount = 3;
  if (newRegion == 0) {
    region = 0;
    zoneCount = 4;
  } else {
    region = 1;
    zoneCount = 2;
    zoneHours = 0;  // the zone seconds follow when the mode is applied or a flight loads
  }
  int32_t biasMinutes = 0;
  machineZoneHours = plat::GetTimeZoneBias(&biasMinutes) ? biasMinutes / 60 : 0;
}

void SimClock::SetRateExponent(int exponent) {
  if (exponent >= 0 && exponent <= 4) rateExponent = exponent;
}

void SimClock::Pause(bool on) {
  if (on && pauseCount == 0) pauseStart = plat::TimeGetTime();
  if (on) {
    ++pauseCount;
  } else if (pauseCount > 0) {
    --pauseCount;
  }
}

void SimClock::SetUserPause(bool on) {
  if (!userPause && on) userPauseStart = plat::TimeGetTime();
  userPause = on ? 1 : 0;
}

uint32_t SimClock::GetTimeMs() {
  const uint32_t now = plat::TimeGetTime();
  // A first reading is told by its own flag: an origin that happens to come out 0 is a
  // real origin.
  if (!everRead || (pauseStart != 0 && pauseCount == 0)) {
    origin += now - pauseStart;
    pauseStart = 0;
    everRead = true;
  } else if (userPauseStart != 0 && !userPause) {
    origin += now - userPauseStart;
    userPauseStart = 0;
  }
  // The user's pause holds the clock like a nested one: frames that read it meanwhile
  // must not count time that the end of the pause skips again.
  if (pauseCount > 0 || userPause) return simMs;
  // Two skipped spans that overlap (a dialog opened during the user's pause) would
  // otherwise give a negative interval: the clock then stands, it never runs back.
  int32_t elapsed = static_cast<int32_t>(now - origin - simMs);
  if (elapsed < 0) elapsed = 0;
  // The simulated milliseconds wrap as the real ones do (49.7 days, far sooner at a high rate
  // on a machine that has been up for weeks); the wraps are counted so that the date carries
  // on instead of falling back by 49.7 days.
  const uint64_t total = SimTotalMs() + static_cast<uint64_t>(elapsed) * kRateFactors[rateExponent];
  simMs = static_cast<uint32_t>(total);
  simWraps = static_cast<uint32_t>(total >> 32);
  origin = now - simMs;
  return simMs;
}

int64_t SimClock::GetUtcSecond() const {
  return static_cast<int64_t>(SimTotalMs() / 1000u) + baseSeconds;
}

int64_t SimClock::DisplaySeconds() const {
  int64_t seconds = GetUtcSecond();
  if (seconds < 0) seconds += kDaySeconds;
  // In North America a fixed zone shows its zulu time shifted to the Pacific reference;
  // the shift carries into the date instead of giving hours past 23.
  if (region == 0 && zoneMode == 0) seconds += static_cast<int64_t>(8 - zoneHours) * 3600;
  return seconds;
}

void SimClock::GetZuluTime(CalendarTime& out) const {
  out = UtcSecondsToCalendar(DisplaySeconds());
}

void SimClock::GetLocalTime(CalendarTime& out) const {
  out = UtcSecondsToCalendar(DisplaySeconds() - static_cast<int64_t>(zoneHours) * 3600);
}

void SimClock::SetTime(CalendarTime& t) {
  t.isdst = 0;
  // UTC throughout: the host's zone (and its half hours) must not move what the user set.
  const int64_t seconds = CalendarToUtcSeconds(t);
  t = UtcSecondsToCalendar(seconds);
  baseSeconds = seconds - static_cast<int64_t>(SimTotalMs() / 1000u);
}

void SimClock::SetLocalTime(CalendarTime& t) {
  t.hour += zoneHours;
  SetTime(t);
}

int SimClock::FormatLocalTime(char* out, size_t size) const {
  CalendarTime t;
  GetLocalTime(t);
  return FormatClockText(out, size, t);
}

int SimClock::FormatZuluTime(char* out, size_t size) const {
  CalendarTime t;
  GetZuluTime(t);
  return FormatClockText(out, size, t);
}

int SimClock::FormatTime(char* out, size_t size) const {
  return zoneMode == 0 ? FormatZuluTime(out, size) : FormatLocalTime(out, size);
}

void SimClock::ApplyZoneMode() {
  if (zoneMode == 0) return;
  if (zoneMode == 1) zoneHours = manualZone;
  if (zoneMode == 2) zoneHours = positionZone;
  UpdateZoneSeconds();
}

void SimClock::UpdatePositionZone(int32_t x, int32_t z) {
  if (region == 0) {
    if (x > 65536000) {
      positionZone = 5;
    } else if (x > -262144000) {
      positionZone = 6;
    } else if (x > -589824000) {
      positionZone = 7;
    } else {
      positionZone = 8;
    }
    return;
  }
  double latitude = 0.0;
  double longitude = 0.0;
  svc::Navigation().WorldToLatLong(&latitude, &longitude, x, z);
  const bool british = (latitude > 50.0 && longitude > -0.8333) ||
                       (latitude > 50.7333 && longitude > -1.416667) ||
                       (latitude > 51.6 && longitude > -2.2333);
  positionZone = british ? 0 : -1;
}

int SimClock::Load(const SettingsFile& file) {
  const int64_t simSeconds = static_cast<int64_t>(SimTotalMs() / 1000u);
  baseSeconds =
      ReadUtcSecond(file.GetString(kTimeSection, "cur", "").c_str(), simSeconds) - simSeconds;
  zoneHours = file.GetInt(kTimeSection, "tZone", 8);
  zoneSeconds = file.GetInt(kTimeSection, "tZoneDiff", 0);
  zoneMode = file.GetInt(kTimeSection, "tZoneMode", 0);
  manualZone = file.GetInt(kTimeSection, "tZoneManual", 8);
  return 1;
}

int SimClock::Save(const SettingsFile& file) const {
  char cur[24];
  std::snprintf(cur, sizeof cur, "%lld", static_cast<long long>(GetUtcSecond()));
  bool ok = file.PutString(kTimeSection, "cur", cur);
  ok = file.PutInt(kTimeSection, "tZone", zoneHours) && ok;
  ok = file.PutInt(kTimeSection, "tZoneDiff", zoneSeconds) && ok;
  ok = file.PutInt(kTimeSection, "tZoneMode", zoneMode) && ok;
  ok = file.PutInt(kTimeSection, "tZoneManual", manualZone) && ok;
  return ok ? 1 : 0;
}

// ---- Calendar values ----

void JulianDate::Set(unsigned month, unsigned day, unsigned year) {
  int m = static_cast<int>(month);
  int y = static_cast<int>(year);
  if (m < 3) {
    y -= 1;
    m += 12;
  }
  const int a = y / 100;
  const int b = 2 - a + a / 4;
  const double sum = b + static_cast<double>(day) + static_cast<int>(365.25 * (y + 4716)) +
                     static_cast<int>(30.6001 * (m + 1)) - 1524.5;
  dayNumber = static_cast<uint32_t>(static_cast<int64_t>(sum));
}

void JulianDate::Get(int& month, int& day, int& year) const {
  const float z = static_cast<float>(dayNumber + 1);
  const int alpha = static_cast<int>((z - 1867216.25) / 36524.25);
  const int A = static_cast<int>(z + 1 + alpha - alpha / 4);
  const int B = A + 1524;
  const int C = static_cast<int>((B - 122.1) / 365.25);
  const int D = static_cast<int>(C * 365.25);
  const int E = static_cast<int>((B - D) / 30.6001);
  day = B - D - static_cast<int>(E * 30.6001);
  month = E - 1 <= 12 ? E - 1 : E - 13;
  year = month < 3 ? C - 4715 : C - 4716;
}

void TimeOfDay::Set(int h, int m, int s, int ms) {
  const int64_t sum = static_cast<int64_t>(ms) + static_cast<int64_t>(s) * 1000 +
                      static_cast<int64_t>(m) * 60000 + static_cast<int64_t>(h) * 3600000;
  value = static_cast<int32_t>(sum % kDayMs);
}

void TimeOfDay::Get(int* h, int* m, int* s, int* ms) const {
  if (h) *h = value / 3600000;
  if (m) *m = value % 3600000 / 60000;
  if (s) *s = value % 60000 / 1000;
  if (ms) *ms = value % 1000;
}

int TimeOfDay::AddMs(int ms) {
  const int64_t sum = static_cast<int64_t>(value) + ms;
  int64_t days = sum / kDayMs;
  int64_t rest = sum % kDayMs;
  if (rest < 0) {
    rest += kDayMs;
    --days;
  }
  value = static_cast<int32_t>(rest);
  return static_cast<int>(days);
}

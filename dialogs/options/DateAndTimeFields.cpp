/*
 * Does the calendar and zone arithmetic of the date-and-time dialog on plain numbers, without
 * touching a control. Open copies the clock's date and time into the members, and the editing
 * methods change them within the limits given by Range. Changes of zone go through ShiftZone,
 * which relies on zoneHours being the zone the hour is shown in. Apply reverses the conversions
 * made by SetFrom and hands the result to the clock, leaving the fields themselves unchanged.
 */
#include "dialogs/options/DateAndTimeFields.h"

#include "app/SimClock.h"

namespace {

// Brings a value into low to high by going round. The remainder of a negative number is negative
// in C++, hence the added span: -1 in 0 to 23 becomes 23, and 13 in 1 to 12 becomes 1. The range
// must hold at least one value, since the span is a divisor.
int32_t Wrap(int32_t value, int32_t low, int32_t high) {
  const int32_t span = high - low + 1;
  int32_t offset = (value - low) % span;
  if (offset < 0) offset += span;
  return low + offset;
}

// Compares as unsigned, so a huge typed number ends at high instead of turning negative. Both
// limits must be 0 or more.
int32_t Limit(uint32_t value, int32_t low, int32_t high) {
  if (value < static_cast<uint32_t>(low)) return low;
  if (value > static_cast<uint32_t>(high)) return high;
  return static_cast<int32_t>(value);
}

}  // namespace

// Years outside the window split at 54: 53 and below, negative ones included, become 35, and 54
// and above become 70.
int32_t DateAndTimeFields::YearWindow(int32_t year) {
  if ((year >= 70 && year <= 99) || (year >= 0 && year <= 35)) return year;
  return year < 54 ? 35 : 70;
}

int32_t DateAndTimeFields::DaysInMonth(int32_t month, int32_t year) {
  switch (month) {
    case 1:
    case 3:
    case 5:
    case 7:
    case 8:
    case 10:
    case 12:
      return 31;
    case 4:
    case 6:
    case 9:
    case 11:
      return 30;
    case 2:
      // Year 0 satisfies the test through its last part, so it has 29 days, as the year 2000 did.
      return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0) ? 29 : 28;
    default:
      return 0;
  }
}

// In region 0 the first row is zone 5, so row 3 is zone 8. In the other region row 1 is zone -1.
// SelectionOfZone is the exact inverse, and the two must change together.
int32_t DateAndTimeFields::ManualZoneOfSelection(int region, int selection) {
  return region == 0 ? selection + 5 : -selection;
}

int DateAndTimeFields::SelectionOfZone(int region, int32_t zone) {
  return region == 0 ? zone - 5 : -zone;
}

// The month arrives counted from 0 and the year from 1900, so a month of 0 and a year of 124
// become 1 and 24.
void DateAndTimeFields::SetFrom(const CalendarTime& time) {
  hour = time.hour;
  minute = time.min;
  second = time.sec;
  day = time.mday;
  month = time.mon + 1;
  year = YearWindow(time.year % 100);
}

void DateAndTimeFields::Open(const SimClock& clock) {
  region = clock.GetRegion();
  zoneMode = clock.GetZoneMode();
  lastZoneMode = zoneMode;
  rememberedPositionZone = zoneMode == 2 ? clock.GetPositionZone() : 0;
  rememberedManualZone = zoneMode == 1 ? clock.GetManualZone() : 0;
  CalendarTime shown;
  if (zoneMode == 0) {
    clock.GetZuluTime(shown);
    zoneHours = 0;
  } else {
    clock.GetLocalTime(shown);
    // Must be the zone that the fetched local time is in, because the next zone change adds it
    // back to the hour.
    zoneHours = zoneMode == 1 ? clock.GetManualZone() : clock.GetPositionZone();
  }
  SetFrom(shown);
}

// Adding the old zone gives the Zulu hour, and taking off the new one gives the new local hour.
// Hour 20 in zone 8 becomes 23 in zone 5, and hour 2 in zone 0 becomes 18 in zone 8, wrapped from
// -6.
void DateAndTimeFields::ShiftZone(int32_t newZoneHours) {
  hour = Wrap(hour + zoneHours - newZoneHours, 0, 23);
  zoneHours = newZoneHours;
}

// Choosing the present mode again changes nothing. Mode 0 shifts the hour to zone 0 but leaves the
// last mode and the remembered zones as they were.
int DateAndTimeFields::ChangeZoneMode(int mode, int manualSelection, int32_t clockPositionZone) {
  if (mode == zoneMode) return manualSelection;
  int selection = manualSelection;
  int32_t newZone = 0;
  if (mode == 1) {
    newZone = ManualZoneOfSelection(region, manualSelection);
    lastZoneMode = 1;
    rememberedManualZone = newZone;
  } else if (mode == 2) {
    newZone = clockPositionZone;
    selection = SelectionOfZone(region, newZone);
    lastZoneMode = 2;
    rememberedPositionZone = newZone;
  }
  ShiftZone(newZone);
  zoneMode = mode;
  return selection;
}

// Shifts the hour whatever the mode is, so it is meant for mode 1; the dialog enables the zone
// list in that mode alone.
void DateAndTimeFields::ChangeManualZone(int manualSelection) {
  const int32_t zone = ManualZoneOfSelection(region, manualSelection);
  rememberedManualZone = zone;
  ShiftZone(zone);
}

void DateAndTimeFields::Range(Field field, int32_t* low, int32_t* high) const {
  *low = 0;
  switch (field) {
    case kHour:
      *high = 23;
      break;
    case kMinute:
    case kSecond:
      *high = 59;
      break;
    case kMonth:
      *low = 1;
      *high = 12;
      break;
    case kDay:
      *low = 1;
      *high = DaysInMonth(month, year);
      break;
    case kYear:
      *high = 99;
      break;
  }
}

int32_t DateAndTimeFields::Get(Field field) const {
  switch (field) {
    case kHour:
      return hour;
    case kMinute:
      return minute;
    case kSecond:
      return second;
    case kMonth:
      return month;
    case kDay:
      return day;
    case kYear:
      return year;
  }
  return 0;
}

// A new month does not touch the day here. The dialog limits the day again on OK, after the month.
void DateAndTimeFields::LimitField(Field field, uint32_t typed) {
  int32_t low = 0, high = 0;
  Range(field, &low, &high);
  switch (field) {
    case kHour:
      hour = Limit(typed, low, high);
      break;
    case kMinute:
      minute = Limit(typed, low, high);
      break;
    case kSecond:
      second = Limit(typed, low, high);
      break;
    case kMonth:
      month = Limit(typed, low, high);
      break;
    case kDay:
      day = Limit(typed, low, high);
      break;
    case kYear:
      year = YearWindow(Limit(typed, 0, 99));
      break;
  }
}

void DateAndTimeFields::Spin(Field field, int delta) {
  int32_t low = 0, high = 0;
  Range(field, &low, &high);
  switch (field) {
    case kHour:
      hour = Wrap(hour + delta, low, high);
      break;
    case kMinute:
      minute = Wrap(minute + delta, low, high);
      break;
    case kSecond:
      second = Wrap(second + delta, low, high);
      break;
    case kMonth:
      month = Wrap(month + delta, low, high);
      break;
    case kDay:
      day = Wrap(day + delta, low, high);
      break;
    case kYear:
      // The wrap takes 99 on to 0, but the window stops the steps at its inner ends: 35 plus 1
      // gives 36 and is pulled back to 35, and 70 less 1 returns to 70.
      year = YearWindow(Wrap(year + delta, low, high));
      break;
  }
}

void DateAndTimeFields::Apply(SimClock& clock, int mode, int manualSelection) const {
  // The mode and manual zone are set before the time, as the steps below depend on the zone in
  // use.
  clock.SetZoneMode(mode);
  if (mode == 1) clock.SetManualZone(ManualZoneOfSelection(region, manualSelection));
  CalendarTime time;
  time.sec = second;
  time.min = minute;
  time.hour = Wrap(hour, 0, 23);
  time.mday = day;
  time.mon = month - 1;
  // Years below 70 belong to the 2000s, so 24 is stored as 124, counted from 1900.
  time.year = year < 70 ? year + 100 : year;
  // For region 0 the correction takes 3 hours off when the zone is 5 and nothing when it is 8.
  if (mode == 0) {
    // The North American clock keeps Zulu time shifted to its Pacific reference by its
    // zone now applied; taking that shift off here makes it show what the dialog showed.
    // The remembered zones the user passed through play no part.
    if (clock.GetRegion() == 0) time.hour -= 8 - clock.GetZone();
    clock.SetTime(time);
    return;
  }
  // Puts the chosen zone into force first, so that the local time is set against it and not
  // against the previous one.
  clock.ApplyZoneMode();
  time.isdst = -1;
  clock.SetLocalTime(time);
}

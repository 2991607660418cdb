/*
 * Holds each logbook row as display text plus a date key for sorting, and turns the rows back into
 * file entries. Load fills the list; Add builds a row from the fields and the model's current
 * date, which SelectRow, SetDate, EnterField and StepField move. BuildEntries returns loaded rows
 * from their stored original and parses added rows from their cells. Load, Add and Delete can
 * shift rows, so an index taken before one of them may mean another row afterwards.
 */
#include "dialogs/pilot/LogbookModel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const char kEmptyCell[] = "---";

std::string CellOrDashes(const std::string& text) { return text.empty() ? kEmptyCell : text; }

// A std::string must not be built from a null pointer, so null becomes empty text.
std::string Nonull(const char* text) { return text ? text : ""; }

// Clears the whole buffer first, so the text is terminated and no old bytes stay behind it. Text
// that is too long is cut: five characters into a size of 4 keep three. The size must be at least
// 1, as size - 1 would wrap at 0.
void CopyCut(char* to, size_t size, const std::string& text) {
  std::memset(to, 0, size);
  std::memcpy(to, text.data(), std::min(text.size(), size - 1));
}

}  // namespace

int LogbookModel::DaysInMonth(int month, int year) {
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
      return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0 ? 29 : 28;
    default:
      return 0;
  }
}

// Expects two digits: a full year such as 1998 lies above 99 and comes out as 70, and a negative
// one as 35.
int LogbookModel::FitYear(int year) {
  if ((year >= 70 && year <= 99) || (year >= 0 && year <= 35)) return year;
  return year < 54 ? 35 : 70;
}

bool LogbookModel::ParseHours(const std::string& text, double* hours) {
  const char* start = text.c_str();
  while (*start == ' ') ++start;
  // strtod would accept a sign, and "-0" would even pass the range check below, so signs are
  // turned away here.
  if (!*start || *start == '-' || *start == '+') return false;
  char* end = nullptr;
  const double value = std::strtod(start, &end);
  if (end == start) return false;
  while (*end == ' ') ++end;
  // Text left after the number, as in "1.5h", fails on *end. strtod also reads "nan", which no
  // comparison would catch, hence isfinite. *hours is written only on success.
  if (*end || !std::isfinite(value) || value < 0 || value > 1e6) return false;
  *hours = value;
  return true;
}

void LogbookModel::Load(const PilotRecord& record) {
  rows.clear();
  // The getters read the record's current entry, so the loop has to move it even though the record
  // comes in const. Afterwards entry 0 is current, whichever was before.
  PilotRecord& r = const_cast<PilotRecord&>(record);
  for (int i = 0; i < r.GetEntryCount(); ++i) {
    r.SetCurrentEntry(i);
    LogbookRow row;
    char date[16] = {}, hours[32] = {};
    row.cells[kColumnDate] = Nonull(r.FormatCurrentDate(date));
    row.cells[kColumnAircraft] = Nonull(r.GetCurrentAircraftShortName());
    row.cells[kColumnFrom] = Nonull(r.GetCurrentFrom());
    row.cells[kColumnTo] = Nonull(r.GetCurrentTo());
    row.cells[kColumnRemarks] = Nonull(r.GetCurrentRemarks());
    row.cells[kColumnClass] = Nonull(r.GetCurrentClassName());
    row.cells[kColumnConditions] = Nonull(r.GetCurrentConditionsName());
    row.cells[kColumnPilotTime] = Nonull(r.GetCurrentPilotTimeName());
    row.cells[kColumnHours] = Nonull(r.FormatCurrentHours(hours));
    row.dateKey = r.GetCurrentDateKey();
    row.original = *r.GetEntry(i);
    rows.push_back(std::move(row));
  }
  r.SetCurrentEntry(0);
  Sort();
}

// Must stay stable: Add appends its row first, so a new row lands behind the rows already there
// for the same date.
void LogbookModel::Sort() {
  std::stable_sort(rows.begin(), rows.end(),
                   [](const LogbookRow& a, const LogbookRow& b) { return a.dateKey < b.dateKey; });
}

// The day follows every change of month and year, so no date past the month's end is kept.
void LogbookModel::ClampDay() {
  // The lower bound of 1 keeps clamp's limits in order even if the month's length were 0. With day
  // 31, a change to month 2 of year 97 gives 28.
  const int days = std::max(DaysInMonth(month, year), 1);
  day = std::clamp(day, 1, days);
}

void LogbookModel::SetDate(int newMonth, int newDay, int newYear) {
  month = std::clamp(newMonth, 1, 12);
  year = FitYear(newYear);
  // Stored unchecked, because its limit depends on the month and year; ClampDay has to come last.
  day = newDay;
  ClampDay();
}

void LogbookModel::EnterField(DateField field, int value) {
  switch (field) {
    case DateField::Month:
      month = std::clamp(value, 1, 12);
      break;
    case DateField::Day:
      day = value;
      break;
    case DateField::Year:
      year = FitYear(value);
      break;
    case DateField::None:
      return;
  }
  ClampDay();
}

// Takes the position after the step, not the step itself: in a 30-day month 31 wraps to day 1 and
// 0 to day 30. The closing ClampDay matters for month and year steps, which can shorten the month
// under the day.
void LogbookModel::StepField(DateField field, int value) {
  const int days = std::max(DaysInMonth(month, year), 1);
  switch (field) {
    case DateField::Month:
      month = value > 12 ? 1 : value < 1 ? 12 : value;
      break;
    case DateField::Day:
      day = value > days ? 1 : value < 1 ? days : value;
      break;
    case DateField::Year:
      year = FitYear(value > 99 ? 0 : value < 0 ? 99 : value);
      break;
    case DateField::None:
      return;
  }
  ClampDay();
}

// DateField::None is answered like Month, with 1 to 12.
void LogbookModel::FieldRange(DateField field, int* low, int* high, int* position) const {
  *low = field == DateField::Year ? 0 : 1;
  *high = field == DateField::Year ? 99 : field == DateField::Day ? DaysInMonth(month, year) : 12;
  *position = field == DateField::Year ? year : field == DateField::Day ? day : month;
}

// All checks come before the first change, so a refused row leaves the list and date alone. A list
// already holding kMaxLogbookEntries rows is refused too. The parsed hours serve only as a check;
// the cell keeps the text as typed.
bool LogbookModel::Add(const LogbookFields& f) {
  double hours = 0;
  if (f.from.empty() && f.to.empty()) return false;
  if (!ParseHours(f.hours, &hours)) return false;
  if (rows.size() >= static_cast<size_t>(kMaxLogbookEntries)) return false;
  ClampDay();
  LogbookRow row;
  row.cells[kColumnDate] = PilotRecord::FormatDateText(month, day, year);
  row.cells[kColumnAircraft] = PilotRecord::GetAircraftShortName(f.aircraft < 0 ? 0 : f.aircraft);
  // Dashes stand in for empty text in the stored cell too, so SelectRow and BuildEntries hand them
  // on as text.
  row.cells[kColumnFrom] = CellOrDashes(f.from);
  row.cells[kColumnTo] = CellOrDashes(f.to);
  row.cells[kColumnRemarks] = CellOrDashes(f.remarks);
  row.cells[kColumnClass] = f.classText;
  row.cells[kColumnConditions] = f.conditionsText;
  row.cells[kColumnPilotTime] = f.pilotTimeText;
  row.cells[kColumnHours] = f.hours;
  row.dateKey = PilotRecord::DateKey(month, day, year);
  rows.push_back(std::move(row));
  Sort();
  return true;
}

bool LogbookModel::Delete(int row) {
  if (row < 0 || row >= static_cast<int>(rows.size())) return false;
  rows.erase(rows.begin() + row);
  return true;
}

// On a bad index neither the fields nor the model's date change. The date passes through SetDate,
// so the date fields may show a fitted year while the row keeps its own text.
bool LogbookModel::SelectRow(int index, LogbookFields* f) {
  if (index < 0 || index >= static_cast<int>(rows.size())) return false;
  const LogbookRow& row = rows[static_cast<size_t>(index)];
  const char* date = row.cells[kColumnDate].c_str();
  SetDate(PilotRecord::ParseMonth(date), PilotRecord::ParseDay(date), PilotRecord::ParseYear(date));
  f->aircraft = PilotRecord::FindAircraftShortName(row.cells[kColumnAircraft].c_str());
  f->from = row.cells[kColumnFrom];
  f->to = row.cells[kColumnTo];
  f->remarks = row.cells[kColumnRemarks];
  f->classText = row.cells[kColumnClass];
  f->conditionsText = row.cells[kColumnConditions];
  f->pilotTimeText = row.cells[kColumnPilotTime];
  f->classIndex = PilotRecord::FindClassName(f->classText.c_str());
  f->conditionsIndex = PilotRecord::FindConditions(f->conditionsText.c_str());
  f->pilotTimeIndex = PilotRecord::FindPilotTime(f->pilotTimeText.c_str());
  f->hours = row.cells[kColumnHours];
  return true;
}

std::array<double, 4> LogbookModel::Totals() const {
  std::array<double, 4> totals{};
  for (const LogbookRow& row : rows) {
    const double hours = std::atof(row.cells[kColumnHours].c_str());
    const int conditions = PilotRecord::FindConditions(row.cells[kColumnConditions].c_str());
    // An index outside 0 to 2 counts toward the nearest end, so no row drops out of the first
    // three sums. Rows of 1.5 hours under 0 and 2 hours under 2 give 1.5, 0, 2 and 3.5.
    totals[static_cast<size_t>(std::clamp(conditions, 0, 2))] += hours;
    totals[3] += hours;
  }
  return totals;
}

std::vector<LogbookEntry> LogbookModel::BuildEntries() const {
  std::vector<LogbookEntry> entries;
  for (const LogbookRow& row : rows) {
    if (row.original) {
      entries.push_back(*row.original);
      continue;
    }
    LogbookEntry e;
    // Zeroing first gives every byte not set below, padding included, a fixed value.
    std::memset(&e, 0, sizeof e);
    const char* date = row.cells[kColumnDate].c_str();
    const int m = PilotRecord::ParseMonth(date), d = PilotRecord::ParseDay(date);
    const int y = FitYear(PilotRecord::ParseYear(date));
    e.month = static_cast<uint16_t>(m);
    e.day = static_cast<uint16_t>(d);
    e.year = static_cast<uint16_t>(y);
    // Computed from the fitted year, so the key agrees with the date stored beside it.
    e.dateKey = PilotRecord::DateKey(m, d, y);
    e.aircraft = static_cast<uint16_t>(
        PilotRecord::FindAircraftShortName(row.cells[kColumnAircraft].c_str()));
    CopyCut(e.from, sizeof e.from, row.cells[kColumnFrom]);
    CopyCut(e.to, sizeof e.to, row.cells[kColumnTo]);
    // Keeps at most 127 characters of the remarks and a terminator.
    CopyCut(e.remarks, 128, row.cells[kColumnRemarks]);
    e.classIndex =
        static_cast<uint16_t>(PilotRecord::FindClassName(row.cells[kColumnClass].c_str()));
    e.conditions =
        static_cast<uint16_t>(PilotRecord::FindConditions(row.cells[kColumnConditions].c_str()));
    e.pilotTime =
        static_cast<uint16_t>(PilotRecord::FindPilotTime(row.cells[kColumnPilotTime].c_str()));
    e.hours = static_cast<float>(std::atof(row.cells[kColumnHours].c_str()));
    entries.push_back(e);
  }
  return entries;
}

// What the logbook dialog shows and edits, apart from its controls: the rows of the list in
// date order, the date of the entry fields with its ranges and wrapping, the running totals
// by flight conditions, and the entries written back on OK.
#pragma once

#include <array>
#include <optional>
#include <cstdint>
#include <string>
#include <vector>

#include "dialogs/pilot/PilotRecord.h"

// The list's nine columns, in order.
enum LogbookColumn {
  kColumnDate,
  kColumnAircraft,
  kColumnFrom,
  kColumnTo,
  kColumnRemarks,
  kColumnClass,
  kColumnConditions,
  kColumnPilotTime,
  kColumnHours,
  kLogbookColumns
};

struct LogbookRow {
  std::array<std::string, kLogbookColumns> cells;
  uint32_t dateKey = 0;
  // A row read from the file is written back as it was read, byte for byte.
  std::optional<LogbookEntry> original;
};

// The date field that the spin control serves.
enum class DateField { None, Month, Day, Year };

// The values of the entry fields that Add takes and a chosen row gives back.
struct LogbookFields {
  int aircraft = 0;  // index of the aircraft box, -1 when none is chosen
  std::string from, to, remarks;
  std::string classText, conditionsText, pilotTimeText;
  int classIndex = 0, conditionsIndex = 0, pilotTimeIndex = 0;
  std::string hours;
};

class LogbookModel {
 public:
  // The month's length; February has 29 days when the two-digit year is divisible by 4 and
  // not by 100, or by 400 (so year 0 has 29); 0 for a month that is none.
  static int DaysInMonth(int month, int year);
  // A two-digit year outside 70 to 99 and 0 to 35 moves to 35 below 54 and to 70 from 54 on.
  static int FitYear(int year);
  // A non-negative decimal number, blanks around it allowed; false for anything else.
  static bool ParseHours(const std::string& text, double* hours);

  // The rows of the record's logbook, in date order (entries of one date keep file order).
  void Load(const PilotRecord& record);

  int GetMonth() const { return month; }
  int GetDay() const { return day; }
  int GetYear() const { return year; }
  void SetDate(int newMonth, int newDay, int newYear);
  // A typed value of the field as it leaves the focus: clamped or fitted into its range.
  void EnterField(DateField field, int value);
  // A spin step of the field to value: wrapped into its range.
  void StepField(DateField field, int value);
  // The spin control's range and position for the field.
  void FieldRange(DateField field, int* low, int* high, int* position) const;

  // Adds a row from the fields and the date; false (and nothing added) when the hours are
  // not a non-negative number or both from and to are empty.
  bool Add(const LogbookFields& fields);
  bool Delete(int row);
  // The fields of a row, and the date fields set from its date text; false for no row.
  bool SelectRow(int row, LogbookFields* fields);

  const std::vector<LogbookRow>& Rows() const { return rows; }
  // Hours by conditions 0, 1 and 2, and of all rows.
  std::array<double, 4> Totals() const;
  // The rows as the pilot file's entries, in list order.
  std::vector<LogbookEntry> BuildEntries() const;

 private:
  void Sort();
  void ClampDay();

  std::vector<LogbookRow> rows;
  int month = 1, day = 1, year = 0;
};

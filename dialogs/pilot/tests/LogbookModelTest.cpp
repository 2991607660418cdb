/*
 * Exercises LogbookModel from its calendar rules and date fields up to rows, totals and stored
 * entries. Fields supplies input that Add accepts when the hours are good, and the tests vary one
 * or two values of it. The file round trip runs from PilotRecord through Load and BuildEntries to
 * ReplaceEntries, then compares the bytes on disk.
 */
#include "dialogs/pilot/LogbookModel.h"
#include "dialogs/pilot/tests/PilotTestSupport.h"

namespace {

class LogbookModelTest : public PilotTest {
 protected:
  // The class, conditions and pilot time texts come from PilotRecord's own tables, so the model
  // can turn them back into indexes. Remarks stay unset, and "to" is empty by default, which the
  // dash checks rely on.
  LogbookFields Fields(const char* hours, const char* from = "KSFO", const char* to = "",
                       int conditions = 1) {
    LogbookFields f;
    f.aircraft = 5;
    f.from = from;
    f.to = to;
    f.classText = PilotRecord::GetClassName(0);
    f.conditionsText = PilotRecord::GetConditionsName(conditions);
    f.pilotTimeText = PilotRecord::GetPilotTimeName(1);
    f.hours = hours;
    return f;
  }
};

TEST_F(LogbookModelTest, MonthLengthsAndTheYearWindow) {
  struct Days {
    int month, year, days;
  };
  // Two-digit year 0 stands for 2000, a leap year, so February has 29 days; 98 has 28. A month
  // outside the calendar yields 0 instead of failing.
  for (const Days& c : {Days{2, 0, 29}, Days{2, 98, 28}, Days{2, 96, 29}, Days{4, 98, 30},
                        Days{12, 98, 31}, Days{13, 98, 0}})
    EXPECT_EQ(LogbookModel::DaysInMonth(c.month, c.year), c.days) << c.month << "/" << c.year;
  // Years 70 to 99 and 0 to 35 are kept. Those between go to an end of the gap: 45 and 36 to 35,
  // 60 and 69 to 70. The table leaves open where between 45 and 60 the result changes.
  const std::pair<int, int> years[] = {{45, 35}, {60, 70}, {35, 35}, {36, 35},
                                       {69, 70}, {70, 70}, {0, 0},   {99, 99}};
  for (const auto& [typed, fitted] : years)
    EXPECT_EQ(LogbookModel::FitYear(typed), fitted) << typed;
}

TEST_F(LogbookModelTest, StepsWrapAndTheDayFollowsTheMonth) {
  LogbookModel model;
  model.SetDate(12, 31, 98);
  // StepField takes the value stepped to, not a difference: 13 is one past December and wraps to
  // January.
  model.StepField(DateField::Month, 13);
  EXPECT_EQ(model.GetMonth(), 1);
  model.SetDate(1, 1, 0);
  model.StepField(DateField::Year, -1);
  EXPECT_EQ(model.GetYear(), 99);
  model.StepField(DateField::Year, 100);
  EXPECT_EQ(model.GetYear(), 0);
  model.SetDate(1, 1, 35);
  // Years wrap between 99 and 0, but not across the gap: 36 falls back to 35, and 69 below returns
  // to 70.
  model.StepField(DateField::Year, 36);
  EXPECT_EQ(model.GetYear(), 35);
  model.SetDate(1, 1, 70);
  model.StepField(DateField::Year, 69);
  EXPECT_EQ(model.GetYear(), 70);
  model.SetDate(1, 1, 98);
  // The wrap uses the length of the month set, here 31 for January.
  model.StepField(DateField::Day, 0);
  EXPECT_EQ(model.GetDay(), 31);
  // 31 January moved to February keeps no 31st; the year's leap day follows as well.
  model.SetDate(1, 31, 0);
  model.EnterField(DateField::Month, 2);
  EXPECT_EQ(model.GetDay(), 29);
  model.EnterField(DateField::Year, 98);
  EXPECT_EQ(model.GetDay(), 28);
  // A typed value is limited, not wrapped: 14 becomes 12, where stepping to 13 gave 1.
  model.EnterField(DateField::Month, 14);
  EXPECT_EQ(model.GetMonth(), 12);
  int low = 0, high = 0, position = 0;
  model.SetDate(2, 10, 0);
  // The upper limit follows month and year, 29 for February 2000.
  model.FieldRange(DateField::Day, &low, &high, &position);
  EXPECT_EQ(low, 1);
  EXPECT_EQ(high, 29);
  EXPECT_EQ(position, 10);
}

TEST_F(LogbookModelTest, AddTakesOnlyHoursThatAreANumberAndEmptyTextsShowDashes) {
  LogbookModel model;
  model.SetDate(12, 25, 98);
  // "nan" and "inf" matter because the C library's number parsing accepts them, and "1.5x" because
  // it starts with a valid number.
  for (const char* bad : {"", "abc", "-1", "1.5x", "nan", "inf", " "})
    EXPECT_FALSE(model.Add(Fields(bad))) << bad;
  // Good hours, but both places are empty; one empty place is accepted, as the next Add shows.
  EXPECT_FALSE(model.Add(Fields("1.0", "", "")));
  EXPECT_TRUE(model.Rows().empty());
  ASSERT_TRUE(model.Add(Fields("1.5")));
  const LogbookRow& row = model.Rows()[0];
  EXPECT_EQ(row.cells[kColumnDate], "12/25/98");
  EXPECT_EQ(row.cells[kColumnTo], "---");
  EXPECT_EQ(row.cells[kColumnRemarks], "---");
  EXPECT_EQ(row.cells[kColumnAircraft], PilotRecord::GetAircraftShortName(5));
  // The key is year, month and day as decimal digits: 1998 * 10000 + 12 * 100 + 25.
  EXPECT_EQ(row.dateKey, 19981225u);
  ASSERT_TRUE(model.Add(Fields("2", "KOAK", "KSJC", 2)));
  // Slots 0 to 2 hold the hours by conditions index and slot 3 their sum, 1.5 + 2 = 3.5.
  const std::array<double, 4> totals = model.Totals();
  EXPECT_DOUBLE_EQ(totals[0], 0);
  EXPECT_DOUBLE_EQ(totals[1], 1.5);
  EXPECT_DOUBLE_EQ(totals[2], 2);
  EXPECT_DOUBLE_EQ(totals[3], 3.5);
  // A chosen row gives its fields back.
  LogbookFields chosen;
  // Moves the date away first, so that the checks below prove SelectRow restored it.
  model.SetDate(1, 1, 0);
  ASSERT_TRUE(model.SelectRow(0, &chosen));
  EXPECT_EQ(model.GetMonth(), 12);
  EXPECT_EQ(model.GetDay(), 25);
  EXPECT_EQ(chosen.conditionsIndex, 1);
  EXPECT_EQ(chosen.aircraft, 5);
}

// OK without changes writes the same entries, now in date order; deleting every row leaves
// an empty logbook.
TEST_F(LogbookModelTest, EntriesGoBackInDateOrder) {
  // Stored out of order, with years 99, 0 and 98. Year 0 must sort last as 2000; ordering by the
  // two digits would put "D" first.
  const std::vector<LogbookEntry> file = {Entry(3, 1, 99, 1.25f, 1, "C"), Entry(1, 2, 0, 2, 0, "D"),
                                          Entry(1, 1, 98, 3, 2, "A")};
  WriteCurrent("Ann");
  WriteHost(PilotPath("Ann.PLT"), PilotBytes(file));
  PilotRecord record;
  ASSERT_EQ(record.LoadCurrent(), 1);
  LogbookModel model;
  model.Load(record);
  ASSERT_EQ(model.Rows().size(), 3u);
  EXPECT_EQ(model.Rows()[0].cells[kColumnFrom], "A");
  EXPECT_EQ(model.Rows()[2].cells[kColumnFrom], "D");
  ASSERT_EQ(record.ReplaceEntries(model.BuildEntries()), 1);
  EXPECT_EQ(ReadHostBytes(PilotPath("Ann.PLT")), PilotBytes({file[2], file[0], file[1]}));

  while (!model.Rows().empty()) ASSERT_TRUE(model.Delete(0));
  // Deleting from an empty list is refused, not an error.
  EXPECT_FALSE(model.Delete(0));
  ASSERT_EQ(record.ReplaceEntries(model.BuildEntries()), 1);
  // The emptied logbook still leaves a pilot file with its header.
  EXPECT_EQ(ReadHostBytes(PilotPath("Ann.PLT")), PilotBytes({}));
}

TEST_F(LogbookModelTest, AddedRowsBecomeEntries) {
  LogbookModel model;
  // Language 2 puts the day first in the date text; the key and the entry's fields below do not
  // depend on it.
  gApplication.language = 2;
  model.SetDate(2, 29, 0);
  // 200 characters exceed the 128-byte field, which keeps 127 and the terminating zero.
  LogbookFields f = Fields("1.5", std::string(200, 'x').c_str());
  ASSERT_TRUE(model.Add(f));
  EXPECT_EQ(model.Rows()[0].cells[kColumnDate], "29/02/00");
  const std::vector<LogbookEntry> entries = model.BuildEntries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].day, 29);
  EXPECT_EQ(entries[0].month, 2);
  EXPECT_EQ(entries[0].year, 0);
  EXPECT_EQ(entries[0].dateKey, 20000229u);
  EXPECT_EQ(entries[0].aircraft, 5);
  EXPECT_EQ(std::string(entries[0].from), std::string(127, 'x'));
  // The dashes shown for an empty place are stored in the entry as well.
  EXPECT_STREQ(entries[0].to, "---");
  EXPECT_EQ(entries[0].conditions, 1);
  EXPECT_EQ(entries[0].pilotTime, 1);
  EXPECT_FLOAT_EQ(entries[0].hours, 1.5f);
}

}  // namespace

/*
 * Runs PilotRecord against files in a scratch folder and judges it by its getters and by the bytes
 * left on disk. CURRENT names the pilot, whose .PLT file holds a 106-byte head, ending in the
 * entry count, and then entries of 536 bytes. LoadCurrent follows that path into memory, and the
 * changing calls write back, so the tests lay out the files first and load next. Those calls
 * answer 1 for success and 0 for failure. The write fault is shared by the whole process; the base
 * fixture's TearDown lifts it.
 */
#include <cstddef>
#include <cstring>

#include "dialogs/pilot/PilotRecord.h"
#include "dialogs/pilot/tests/PilotTestSupport.h"

namespace {

class PilotRecordTest : public PilotTest {};

// The count is a signed 16-bit number in the head's last two bytes, 104 and 105. The bytes must
// reach at least that far, so callers with a doubtful file check its size first.
int16_t CountIn(const std::vector<uint8_t>& bytes) {
  int16_t count = 0;
  std::memcpy(&count, &bytes[104], 2);
  return count;
}

TEST_F(PilotRecordTest, CurrentPilotWithoutFileGetsANewOne) {
  WriteCurrent("Ann");
  PilotRecord record;
  ASSERT_EQ(record.LoadCurrent(), 1);
  EXPECT_STREQ(record.GetName(), "Ann");
  EXPECT_EQ(record.GetEntryCount(), 0);
  const std::vector<uint8_t> bytes = ReadHostBytes(PilotPath("Ann.PLT"));
  ASSERT_EQ(bytes.size(), 106u);
  EXPECT_EQ(bytes[94], 1);
  EXPECT_EQ(bytes[96], 2);
  EXPECT_EQ(CountIn(bytes), 0);
  // With an empty logbook there is no current entry: the getters return null and leave the
  // caller's buffer as it was, so the result must be tested before the buffer is used.
  EXPECT_EQ(record.GetCurrentFrom(), nullptr);
  char buffer[32] = "untouched";
  EXPECT_EQ(record.FormatCurrentDate(buffer), nullptr);
  EXPECT_STREQ(buffer, "untouched");
}

// Loading keeps 0 and turns any of the other levels tried here into 2. A file with level 1
// therefore does not keep it through a load and a save.
TEST_F(PilotRecordTest, NonZeroCopilotLevelLoadsAsTwo) {
  const std::pair<uint32_t, uint32_t> cases[] = {{0, 0}, {1, 2}, {2, 2}, {7, 2}};
  for (const auto& [stored, loaded] : cases) {
    WriteCurrent("Ann");
    WriteHost(PilotPath("Ann.PLT"), PilotBytes({}, stored));
    PilotRecord record;
    ASSERT_EQ(record.LoadCurrent(), 1);
    EXPECT_EQ(record.GetHeader().copilotLevel, loaded) << stored;
  }
}

TEST_F(PilotRecordTest, AppendWritesTheCountAndTheEntryAfterTheOthers) {
  WriteCurrent("Ann");
  WriteHost(PilotPath("Ann.PLT"),
            PilotBytes({Entry(1, 2, 98, 1), Entry(1, 3, 98, 2), Entry(1, 4, 98, 3)}));
  PilotRecord record;
  ASSERT_EQ(record.LoadCurrent(), 1);
  // Entry clears the whole struct before filling it, so the byte comparison below can cover the
  // unused parts of the text fields too.
  const LogbookEntry added = Entry(12, 25, 98, 1.5f, 1, "LFPG");
  ASSERT_EQ(record.AppendEntry(added), 1);
  const std::vector<uint8_t> bytes = ReadHostBytes(PilotPath("Ann.PLT"));
  ASSERT_EQ(bytes.size(), 106u + 4 * 536);
  EXPECT_EQ(CountIn(bytes), 4);
  // The fourth entry starts after the head and three others: 106 + 3 * 536 = 1714.
  EXPECT_EQ(std::memcmp(&bytes[1714], &added, sizeof added), 0);
  PilotRecord again;
  ASSERT_EQ(again.LoadCurrent(), 1);
  EXPECT_EQ(again.GetEntryCount(), 4);
  EXPECT_STREQ(again.GetFrom(3), "LFPG");
  // Indexes run from 0 to 3 here; one past the end gives null.
  EXPECT_EQ(again.GetFrom(4), nullptr);
}

TEST_F(PilotRecordTest, DatesKeyFormatAndParse) {
  // The key is year * 10000 + month * 100 + day, so keys sort as dates do. Two-digit years up to
  // 53 belong to the 2000s and those from 54 to the 1900s. The day is not checked against the
  // calendar: neither 2053 nor 1954 has a 29 February.
  EXPECT_EQ(PilotRecord::DateKey(2, 29, 53), 20530229u);
  EXPECT_EQ(PilotRecord::DateKey(2, 29, 54), 19540229u);
  EXPECT_EQ(PilotRecord::DateKey(12, 25, 98), 19981225u);
  EXPECT_EQ(PilotRecord::DateKey(1, 1, 3), 20030101u);

  WriteCurrent("Ann");
  WriteHost(PilotPath("Ann.PLT"), PilotBytes({Entry(11, 5, 98, 2.25f)}));
  PilotRecord record;
  ASSERT_EQ(record.LoadCurrent(), 1);
  char text[32];
  struct Case {
    int language;
    const char* date;
    int month, day, year;
  };
  // Language 0 puts the month first and language 2 the day. Formatting and parsing both follow the
  // current setting, so the same date must survive the round trip in either order.
  const Case cases[] = {{0, "11/05/98", 11, 5, 98}, {2, "05/11/98", 11, 5, 98}};
  for (const Case& c : cases) {
    gApplication.language = c.language;
    EXPECT_STREQ(record.FormatDate(0, text), c.date);
    EXPECT_EQ(PilotRecord::ParseMonth(c.date), c.month);
    EXPECT_EQ(PilotRecord::ParseDay(c.date), c.day);
    EXPECT_EQ(PilotRecord::ParseYear(c.date), c.year);
  }
  gApplication.language = 0;
  // 2.25 lies exactly between two one-decimal values and comes out as the even one, 2.2, not 2.3.
  EXPECT_STREQ(record.FormatHours(0, text), "2.2");
  EXPECT_EQ(PilotRecord::ParseMonth("12/25/98"), 12);
  EXPECT_EQ(PilotRecord::ParseDay("12/25/98"), 25);
  // A three-digit year, an empty year and missing parts spoil the whole text: the day is 0 even
  // where it reads well by itself.
  for (const char* bad : {"12/25/198", "12/25/", "12"}) {
    EXPECT_EQ(PilotRecord::ParseDay(bad), 0) << bad;
    EXPECT_EQ(PilotRecord::ParseYear(bad), 0) << bad;
  }
  EXPECT_EQ(PilotRecord::ParseMonth("12/25/198"), 0);
}

TEST_F(PilotRecordTest, TablesComeFromThePackAndUnknownTextsFindTheFirst) {
  EXPECT_STRNE(PilotRecord::GetConditionsName(2), "");
  EXPECT_EQ(PilotRecord::FindConditions(PilotRecord::GetConditionsName(2)), 2);
  // 0 is also the index of a real row, so a caller cannot tell an unknown text from the first one.
  EXPECT_EQ(PilotRecord::FindConditions("no such conditions"), 0);
  EXPECT_EQ(PilotRecord::FindAircraftShortName(PilotRecord::GetAircraftShortName(5)), 5);
  EXPECT_STREQ(PilotRecord::GetAircraftName(5), "Cessna 172R Skyhawk");
}

TEST_F(PilotRecordTest, WrittenFilesReadBackIdentically) {
  const std::vector<uint8_t> original =
      PilotBytes({Entry(3, 1, 99, 1.5f, 2), Entry(1, 2, 0, 0.5f, 1)}, 1);
  WriteCurrent("Ann");
  WriteHost(PilotPath("Ann.PLT"), original);
  PilotRecord record;
  ASSERT_EQ(record.LoadCurrent(), 1);
  // Loading raised the stored level 1 to 2; it is set back so that the saved file can match the
  // original byte for byte.
  record.GetHeader().copilotLevel = 1;
  ASSERT_EQ(record.Save(), 1);
  EXPECT_EQ(ReadHostBytes(PilotPath("Ann.PLT")), original);
  // A save of a shorter logbook leaves no tail behind.
  WriteHost(PilotPath("Ann.PLT"),
            PilotBytes({Entry(3, 1, 99, 1), Entry(3, 2, 99, 1), Entry(3, 3, 99, 1)}));
  // The file shrinks from 1714 bytes to 106 + 536 = 642; the three entries just written to disk do
  // not matter, as the given list replaces them.
  ASSERT_EQ(record.ReplaceEntries({Entry(4, 1, 99, 1)}), 1);
  EXPECT_EQ(HostSize(PilotPath("Ann.PLT")), 106u + 536);
}

// A write that fails midway leaves the pilot file and CURRENT as they were.
TEST_F(PilotRecordTest, FailedWritesLeaveTheOldFiles) {
  const std::vector<uint8_t> original = PilotBytes({Entry(3, 1, 99, 1.5f)});
  WriteCurrent("Ann");
  WriteHost(PilotPath("Ann.PLT"), original);
  const std::vector<uint8_t> current = ReadHostBytes(PilotPath("CURRENT"));
  PilotRecord record;
  ASSERT_EQ(record.LoadCurrent(), 1);
  // Even an empty logbook takes 106 bytes, so a limit of 100 stops all three calls below.
  pilotfiles::SetWriteFaultAfter(100);
  EXPECT_EQ(record.Save(), 0);
  EXPECT_EQ(record.AppendEntry(Entry(4, 1, 99, 1)), 0);
  EXPECT_EQ(record.ReplaceEntries({}), 0);
  // CURRENT needs four bytes for a three-letter name and its zero, so a limit of 2 breaks that
  // write as well. Create must then leave no file for Bob, and an existing Ann must stay
  // untouched.
  pilotfiles::SetWriteFaultAfter(2);
  EXPECT_EQ(record.Create("Bob"), 0);
  EXPECT_EQ(record.Create("Ann"), 0);
  EXPECT_EQ(ReadHostBytes(PilotPath("Ann.PLT")), original);
  EXPECT_EQ(ReadHostBytes(PilotPath("CURRENT")), current);
  EXPECT_FALSE(ExistsHost(PilotPath("Bob.PLT")));
  EXPECT_FALSE(ExistsHost(PilotPath("Ann.PLT.tmp")));
  EXPECT_FALSE(ExistsHost(PilotPath("CURRENT.tmp")));
}

// An entry whose from, to and remarks fill their fields without a terminator (a hand-made file)
// loads with each text cut at its field's last byte.
TEST_F(PilotRecordTest, TextsWithoutTerminatorsEndAtTheirFieldsLastByte) {
  std::vector<uint8_t> bytes = PilotBytes({Entry(1, 2, 98, 1)});
  constexpr size_t kTexts = offsetof(LogbookEntry, from);
  // Fills from, to and remarks in one run, which relies on the three lying together before
  // classIndex. The last byte of each then becomes the terminator on loading, leaving 127, 127 and
  // 255 letters.
  std::memset(&bytes[kPilotEntriesOffset + kTexts], 'A',
              offsetof(LogbookEntry, classIndex) - kTexts);
  WriteCurrent("Ann");
  WriteHost(PilotPath("Ann.PLT"), bytes);
  PilotRecord record;
  ASSERT_EQ(record.LoadCurrent(), 1);
  ASSERT_EQ(record.GetEntryCount(), 1);
  EXPECT_EQ(std::string(record.GetFrom(0)), std::string(127, 'A'));
  EXPECT_EQ(std::string(record.GetTo(0)), std::string(127, 'A'));
  EXPECT_EQ(std::string(record.GetRemarks(0)), std::string(255, 'A'));
}

// Each kind of unreadable pilot file is kept under a damaged name, never written over, and the
// pilot goes on with an empty logbook.
TEST_F(PilotRecordTest, DamagedFilesAreKeptAsCopies) {
  // The count still says 2, but the second entry has only 526 of its 536 bytes.
  std::vector<uint8_t> shortEntry = PilotBytes({Entry(1, 1, 99, 1), Entry(1, 2, 99, 1)});
  shortEntry.resize(shortEntry.size() - 10);
  std::vector<uint8_t> hugeCount = PilotBytes({Entry(1, 1, 99, 1)});
  hugeCount[104] = 0x30;  // 30000 = 0x7530
  hugeCount[105] = 0x75;
  std::vector<uint8_t> negative = PilotBytes({});
  // 0xFFFF reads as -1 in the signed count.
  negative[104] = negative[105] = 0xFF;
  const std::pair<const char*, std::vector<uint8_t>> cases[] = {
      {"short header", std::vector<uint8_t>(50, 0)},
      {"empty", {}},
      {"short entry", shortEntry},
      {"count 30000", hugeCount},
      {"count -1", negative}};
  for (const auto& [kind, bytes] : cases) {
    WriteCurrent("Ann");
    WriteHost(PilotPath("Ann.PLT"), bytes);
    PilotRecord record;
    ASSERT_EQ(record.LoadCurrent(), 1) << kind;
    EXPECT_EQ(record.GetEntryCount(), 0) << kind;
    const std::string copy = record.GetDamagedCopy();
    ASSERT_FALSE(copy.empty()) << kind;
    // The record gives the program's path with backslashes; only the part after the last one is
    // used to find the copy on the host.
    const std::string copyName = copy.substr(copy.rfind('\\') + 1);
    EXPECT_EQ(copyName.rfind("Ann.PLT.damaged-", 0), 0u) << copyName;
    EXPECT_EQ(ReadHostBytes(PilotPath(copyName)), bytes) << kind;
    EXPECT_EQ(HostSize(PilotPath("Ann.PLT")), 106u) << kind;
    // The next load finds the fresh file and no damage.
    PilotRecord again;
    EXPECT_EQ(again.LoadCurrent(), 1);
    EXPECT_TRUE(again.GetDamagedCopy().empty());
    // Appending and rewriting the head refuse a damaged file rather than write over it.
    WriteHost(PilotPath("Ann.PLT"), bytes);
    // This record loaded a good file, so the refusal shows that both calls look at the file on
    // disk again instead of trusting what they hold in memory.
    EXPECT_EQ(again.AppendEntry(Entry(1, 1, 99, 1)), 0) << kind;
    EXPECT_EQ(again.WriteHeader(), 0) << kind;
    EXPECT_EQ(ReadHostBytes(PilotPath("Ann.PLT")), bytes) << kind;
    // Empties the folder so that a copy from one kind cannot pass for the next one's.
    ClearPilotFolder();
  }
}

TEST_F(PilotRecordTest, CurrentNamesOnlyWhatAPilotFileMayCarry) {
  // 512 bytes without a terminator: the name is cut to 511, which no pilot name is.
  WriteHost(PilotPath("CURRENT"), std::string(512, 'a'));
  PilotRecord record;
  EXPECT_EQ(record.LoadCurrent(), 0);
  // None of these may become part of a path, above all the one that climbs out of the folder. The
  // empty name is stored as a single zero byte.
  for (const char* bad : {"..\\..\\kestro", "a/b", "", " lead"}) {
    WriteCurrent(bad);
    EXPECT_EQ(record.LoadCurrent(), 0) << bad;
  }
  // Exactly the name, terminator or not.
  WriteHost(PilotPath("CURRENT"), std::string("Ann"));
  EXPECT_EQ(record.LoadCurrent(), 1);
  EXPECT_STREQ(record.GetName(), "Ann");
}

TEST_F(PilotRecordTest, NameRules) {
  // 63 characters is the longest name taken. Spaces may stand inside a name but not at its ends,
  // and a byte above 127, such as 0xC9, counts as a letter.
  const std::pair<std::string, bool> cases[] = {{"..", false},
                                                {"a/b", false},
                                                {"a:b", false},
                                                {"a\\b", false},
                                                {" lead", false},
                                                {"trail ", false},
                                                {"a\tb", false},
                                                {"a*b", false},
                                                {std::string(64, 'x'), false},
                                                {"", false},
                                                {std::string(63, 'x'), true},
                                                {"\xC9mile O'Neil", true},
                                                {"Jean-Luc_2", true},
                                                {"Ann", true}};
  for (const auto& [name, valid] : cases) EXPECT_EQ(IsValidPilotName(name), valid) << name;
}

TEST_F(PilotRecordTest, AFullLogbookRefusesOneMore) {
  std::vector<LogbookEntry> entries(kMaxLogbookEntries, Entry(1, 1, 99, 1));
  WriteCurrent("Ann");
  WriteHost(PilotPath("Ann.PLT"), PilotBytes(entries));
  PilotRecord record;
  ASSERT_EQ(record.LoadCurrent(), 1);
  EXPECT_EQ(record.GetEntryCount(), kMaxLogbookEntries);
  // The refusal must come before the write, since the count on disk has to stay at the limit.
  EXPECT_EQ(record.AppendEntry(Entry(1, 2, 99, 1)), 0);
  EXPECT_EQ(CountIn(ReadHostBytes(PilotPath("Ann.PLT"))), kMaxLogbookEntries);
}

TEST_F(PilotRecordTest, ANewPilotTakesNoLogbookFromTheRecordBefore) {
  WriteCurrent("Ann");
  WriteHost(PilotPath("Ann.PLT"), PilotBytes({Entry(1, 1, 99, 1)}));
  PilotRecord record;
  ASSERT_EQ(record.LoadCurrent(), 1);
  // The record still holds Ann's entry here, so Create has to drop it before Bob's file is made.
  ASSERT_EQ(record.Create("Bob"), 1);
  EXPECT_EQ(record.GetEntryCount(), 0);
  EXPECT_EQ(HostSize(PilotPath("Bob.PLT")), 106u);
  // An existing pilot keeps its logbook; names match files whatever their case.
  ASSERT_EQ(record.Create("ann"), 1);
  EXPECT_EQ(record.GetEntryCount(), 1);
}

}  // namespace

/*
 * Checks how AssertLog counts, writes and shows reports, and how FormatString cuts its text. The
 * fixture installs recorders for the message box and the break handler, and the tests compare what
 * these collected, along with the log file, against exact strings. The handlers are set on the
 * class, not on one log, so they are in place before a log is made and are taken out after the
 * test. The summary box appears when a log is destroyed, which is why some logs live in inner
 * blocks.
 */
#include "foundation/AssertLog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "testsupport/ScratchFolder.h"
#include "foundation/FormatString.h"

namespace {

const std::string kSeparator =
    "========================================================================\r\n";

struct Box {
  std::string text, caption;
  u32 style;
};
std::vector<Box> gBoxes;
i32 gAnswer = plat::kIdOk;
int gBreaks = 0;
std::vector<std::string> gCallbacks;

// Takes the place of the message box: it copies the texts, so they outlive the call, and answers
// at once with whatever gAnswer holds.
i32 RecordBox(const char* text, const char* caption, u32 style) {
  gBoxes.push_back({text, caption, style});
  return gAnswer;
}
void RecordBreak() { ++gBreaks; }
void RecordCallback(const char* header, const char* message) {
  gCallbacks.push_back(std::string(header) + "|" + message);
}

class AssertLogTest : public testsupport::ScratchTest {
 protected:
  // The recorded state is global, so what an earlier test left is cleared before the handlers go
  // in.
  void SetUp() override {
    ScratchTest::SetUp();
    gBoxes.clear();
    gCallbacks.clear();
    gBreaks = 0;
    gAnswer = plat::kIdOk;
    AssertLog::SetMessageBoxHandler(RecordBox);
    AssertLog::SetBreakHandler(RecordBreak);
  }
  void TearDown() override {
    AssertLog::SetMessageBoxHandler(nullptr);
    AssertLog::SetBreakHandler(nullptr);
    ScratchTest::TearDown();
  }
  // The log is named in the program folder; like every write there, it lands in the
  // user folder.
  std::string LogFile() const { return user_ + "/assert.log"; }
  std::string Log() const { return ReadHost(LogFile()); }
};

TEST_F(AssertLogTest, PathIsTheStartUpDirectoryPlusAssertLog) {
  AssertLog log;
  const std::string path = log.GetPath();
  // Eleven is the length of the file name with its backslash; on a shorter path the subtraction
  // below would wrap.
  ASSERT_GE(path.size(), 11u);
  EXPECT_EQ(path.substr(path.size() - 11), "\\assert.log");
  std::string host = path;
  // A host path library need not take a backslash as a separator, so the path is compared with
  // forward slashes.
  for (char& c : host) c = c == '\\' ? '/' : c;
  EXPECT_EQ(std::filesystem::path(host), std::filesystem::path(program_ + "/assert.log"));
}

TEST_F(AssertLogTest, WarningsAndMessagesAppendInTheLogFormat) {
  {
    AssertLog log;
    log.Report(kAssertWarning, "Grid.cpp", 12, "level out of range");
    log.Report(kAssertMessage, "Grid.cpp", 13, "loaded");
    log.Report(kAssertWarning, "Vol.cpp", 7, "short read");
    EXPECT_EQ(log.GetWarnings(), 2u);
    EXPECT_EQ(log.GetMessages(), 1u);
    gBoxes.clear();
  }
  // A warning has a header line and an indented text, a message its text alone; one separator
  // opens the whole group.
  EXPECT_EQ(Log(), kSeparator +
                       "WARNING: Grid.cpp @ 12\r\n  level out of range\r\n"
                       "loaded\r\n"
                       "WARNING: Vol.cpp @ 7\r\n  short read\r\n");
  // A second log of the same run adds its own separator once.
  AssertLog again;
  again.Report(kAssertMessage, "x", 1, "next run");
  // The last 10 characters are "next run" and its line end, and the separator has to stand right
  // before them.
  EXPECT_EQ(Log().substr(Log().size() - kSeparator.size() - 10), kSeparator + "next run\r\n");
}

TEST_F(AssertLogTest, FlagsDropReportsBeforeTheyAreCounted) {
  const struct {
    u32 flags;
    bool messageKept, warningKept;
  } cases[] = {
      {0, true, true},
      {kAssertNoLogFile, false, false},
      {kAssertDropWarnings, true, false},
      {kAssertDropMessages, false, true},
      {kAssertNoFatalBox, true, true},
  };
  for (const auto& c : cases) {
    // Removed for each case, so that the file's existence below tells about this case only.
    std::filesystem::remove(LogFile());
    AssertLog log;
    log.SetFlags(c.flags);
    log.Report(kAssertMessage, "a.cpp", 1, "m");
    log.Report(kAssertWarning, "a.cpp", 2, "w");
    EXPECT_EQ(log.GetMessages(), c.messageKept ? 1u : 0u) << c.flags;
    EXPECT_EQ(log.GetWarnings(), c.warningKept ? 1u : 0u) << c.flags;
    const bool anything = c.messageKept || c.warningKept;
    EXPECT_EQ(std::filesystem::exists(LogFile()), anything) << c.flags;
    log.SetFlags(kAssertNoLogFile);
    gBoxes.clear();
  }
}

// Messages alone show no box. A count of 1 takes the singular word, while 0 and 2 take the plural,
// as in "0 Messages".
TEST_F(AssertLogTest, SummaryBoxOnlyForWarningsOrFatalsWithSingularWords) {
  {
    AssertLog log;
    log.Report(kAssertMessage, "a.cpp", 1, "one");
    log.Report(kAssertMessage, "a.cpp", 1, "two");
  }
  EXPECT_TRUE(gBoxes.empty());
  std::string path;
  {
    AssertLog log;
    path = log.GetPath();
    log.Report(kAssertMessage, "a.cpp", 1, "one");
    log.Report(kAssertWarning, "a.cpp", 2, "w");
  }
  ASSERT_EQ(gBoxes.size(), 1u);
  EXPECT_EQ(gBoxes[0].caption, "Assertions Logged");
  EXPECT_EQ(gBoxes[0].text, "1\tMessage\n1\tWarning\n0\tFatal\nLogged in " + path);
  EXPECT_EQ(gBoxes[0].style,
            plat::kMbOk | plat::kMbIconInformation | plat::kMbTaskModal | plat::kMbSetForeground);
  gBoxes.clear();
  {
    AssertLog log;
    log.Report(kAssertWarning, "a.cpp", 2, "w");
    log.Report(kAssertWarning, "a.cpp", 3, "w");
  }
  ASSERT_EQ(gBoxes.size(), 1u);
  // The two full lines are 11 characters each, and the 2 that start the third make 24.
  EXPECT_EQ(gBoxes[0].text.substr(0, 24), "0\tMessages\n2\tWarnings\n0\t");
}

// With throwing switched on, a fatal report is still counted, logged and passed to the callback
// before the exception leaves, and no box is shown. Its text is logged without the indent that a
// warning gets.
TEST_F(AssertLogTest, FatalWithThrowCarriesFileLineAndMessage) {
  AssertLog log;
  log.SetThrowOnFatal(true);
  log.SetCallback(RecordCallback);
  try {
    log.Report(kAssertFatal, "Shape.cpp", 99, "bad node");
    FAIL() << "no exception";
  } catch (const AssertException& e) {
    EXPECT_STREQ(e.file, "Shape.cpp");
    EXPECT_EQ(e.line, 99u);
    EXPECT_STREQ(e.message, "bad node");
  }
  EXPECT_TRUE(gBoxes.empty());
  EXPECT_EQ(log.GetFatals(), 1u);
  ASSERT_EQ(gCallbacks.size(), 1u);
  EXPECT_EQ(gCallbacks[0], "FATAL:   Shape.cpp @ 99\r\n|bad node");
  EXPECT_EQ(Log(), kSeparator + "FATAL:   Shape.cpp @ 99\r\nbad node\r\n");
  log.SetFlags(kAssertNoFatalBox);
  gBoxes.clear();
}

TEST_F(AssertLogTest, LongTextIsCutNotOverrun) {
  AssertLog log;
  log.SetThrowOnFatal(true);
  const std::string longName(400, 'f');
  const std::string longText(400, 'm');
  try {
    log.Report(kAssertFatal, longName.c_str(), 1, longText.c_str());
    FAIL() << "no exception";
  } catch (const AssertException& e) {
    // Of 400 characters 199 are kept, which with the terminator makes 200 bytes.
    EXPECT_EQ(std::strlen(e.file), 199u);
    EXPECT_EQ(std::strlen(e.message), 199u);
  }
  gBoxes.clear();
}

// The Retry answer calls the break handler once and ends the report, so neither the callback nor
// the log file gets it. The box has the message as its caption and the header in its text.
TEST_F(AssertLogTest, RetryBreaksAndEndsTheReport) {
  gAnswer = plat::kIdRetry;
  AssertLog log;
  log.SetCallback(RecordCallback);
  log.Report(kAssertFatal, "Mesh.cpp", 5, "degenerate");
  EXPECT_EQ(gBreaks, 1);
  ASSERT_EQ(gBoxes.size(), 1u);
  EXPECT_EQ(gBoxes[0].caption, "degenerate");
  EXPECT_EQ(gBoxes[0].text, "FATAL:   Mesh.cpp @ 5\n\nRetry to Break");
  EXPECT_EQ(gBoxes[0].style, plat::kMbRetryCancel | plat::kMbIconStop | plat::kMbTaskModal);
  EXPECT_TRUE(gCallbacks.empty());
  EXPECT_FALSE(std::filesystem::exists(LogFile()));
  log.SetFlags(kAssertNoLogFile);
  gBoxes.clear();
  // The log is still alive here, so a box shown by its destructor gets the OK answer again.
  gAnswer = plat::kIdOk;
}

using AssertLogDeathTest = AssertLogTest;

// The default box answers as nobody at the screen would: Cancel, so the report is
// logged and the process ends with code 1 instead of waiting.
TEST_F(AssertLogDeathTest, FatalWithDefaultBoxLogsAndExitsWithOne) {
  // Forked in place, so that the child writes into this test's folder.
  GTEST_FLAG_SET(death_test_style, "fast");
  AssertLog::SetMessageBoxHandler(nullptr);
  // The report ends the process, so it runs in a child that EXPECT_EXIT starts; the parent then
  // reads the log which that child wrote.
  EXPECT_EXIT(
      {
        AssertLog log;
        log.Report(kAssertFatal, "Main.cpp", 3, "cannot go on");
      },
      ::testing::ExitedWithCode(1), "");
  EXPECT_EQ(Log(), kSeparator + "FATAL:   Main.cpp @ 3\r\ncannot go on\r\n");
}

TEST(FormatString, OneBufferCutAtItsSize) {
  const char* a = FormatString("%d-%s", 12, "ab");
  EXPECT_STREQ(a, "12-ab");
  const std::string longText(1000, 'x');
  const char* b = FormatString("%s", longText.c_str());
  // Both calls return the same buffer, so a result holds only until the next call; that is why the
  // text of a is compared before b is made.
  EXPECT_EQ(a, b);
  EXPECT_EQ(std::strlen(b), static_cast<std::size_t>(kFormatStringSize - 1));
}

}  // namespace

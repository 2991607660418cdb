/*
 * Builds facility directory images in memory and checks that FacilityDirectory parses them, reads
 * detail blocks, maps list rows to entries and formats frequencies, runway ids and kind names.
 * Put32 and Bytes make the raw pieces, Airport and Sample turn them into records, and Directory
 * lays those out as a file. A directory must be parsed before a detail is read by entry number,
 * and the getters then answer for the detail read last. The closing tests take the same path
 * through a mounted region volume, with shared global resources that their fixture sets up and
 * puts back.
 */
#include "navigation/FacilityDirectory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <filesystem>

#include "app/Application.h"
#include "app/resources/ResourceSet.h"
#include "app/services/UiServices.h"
#include "platform/controls/ListBox.h"
#include "platform/kernel/Paths.h"
#include "platform/window/Window.h"
#include "platform/window/Messages.h"
#include "platform/kernel/System.h"
#include "testsupport/ScratchFolder.h"
#include "platform/resources/Resources.h"
#include "app/tests/MessageBoxDriver.h"

namespace {

// Overwrites four bytes that already exist, so the caller must have sized the vector to at least
// at + 4. The copy goes through memcpy because the position need not be aligned for a 32-bit
// write.
void Put32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  std::memcpy(out.data() + at, &v, 4);
}

// Holds no offset: Directory derives it from the lengths of everything placed before the detail.
// An empty detail is allowed and adds no bytes.
struct Record {
  uint8_t kind;
  std::string name;
  std::vector<uint8_t> detail;
};

// Copies the object's storage as it lies in memory, so T must be trivially copyable and laid out
// exactly as the file holds it.
template <class T>
std::vector<uint8_t> Bytes(const T& value) {
  std::vector<uint8_t> out(sizeof value);
  std::memcpy(out.data(), &value, sizeof value);
  return out;
}

// Header, records in the given order, then the detail blocks.
std::vector<uint8_t> Directory(const std::vector<Record>& records) {
  std::vector<uint8_t> out(facility::kDirectoryStart, 0);
  size_t directoryBytes = 0;
  // The six bytes besides the name are the kind, the four-byte detail offset and the terminating
  // zero. This sum has to come first, because the details lie behind all the records and yet their
  // offsets are written into each record.
  for (const Record& r : records) directoryBytes += 6 + r.name.size();
  const size_t end = facility::kDirectoryStart + directoryBytes;
  // Details start one byte after the end offset, since that byte belongs to the image too. A
  // single record named ALCOA takes 11 bytes, so with the directory at 2956 the end is 2967 and
  // its detail starts at 2968.
  size_t detailAt = end + 1;
  for (const Record& r : records) {
    out.push_back(r.kind);
    out.resize(out.size() + 4);
    Put32(out, out.size() - 4, static_cast<uint32_t>(detailAt));
    out.insert(out.end(), r.name.begin(), r.name.end());
    out.push_back(0);
    detailAt += r.detail.size();
  }
  out.push_back(0);  // the byte at the end offset, held with the image
  for (const Record& r : records) out.insert(out.end(), r.detail.begin(), r.detail.end());
  Put32(out, facility::kEndOffsetAt, static_cast<uint32_t>(end));
  return out;
}

// The head's runway count must match the number of runway records appended behind it. The ground
// frequency stays zero so that a test can see it come out as empty text, and the negative
// elevation shows that the sign survives.
std::vector<uint8_t> Airport() {
  AirportDetailHead head{};
  head.runwayCount = 2;
  head.elevation = -12;
  head.atis = 0x1850;
  head.tower = 0x1852;
  std::vector<uint8_t> out = Bytes(head);
  RunwayRecord ends[2] = {};
  ends[0].id = 0xC9;
  ends[0].x = 1000;
  ends[1].id = 0x1B;
  ends[1].length = 9000;
  for (const RunwayRecord& r : ends) {
    std::vector<uint8_t> b = Bytes(r);
    out.insert(out.end(), b.begin(), b.end());
  }
  return out;
}

// The order matters, as tests address these by index. The last record has no detail, so ALCOA's
// block ends the file and dropping a single byte is enough to cut it.
std::vector<Record> Sample() {
  StationDetail vor{0x1580, 11, 22};
  StationDetail ndb{0x0375, 33, 44};
  IntersectionDetail fix{55, 66};
  return {{0x07, "San Francisco Intl (KSFO)", Airport()},
          {0x31, "Oakland", Bytes(vor)},
          {0x02, "", Bytes(ndb)},
          {0x18, "I-SFO", Bytes(vor)},
          {0x05, "ALCOA", Bytes(fix)},
          {0x06, "No list", {}}};
}

TEST(FacilityDirectory, WalksEntriesIntoLists) {
  const std::vector<uint8_t> file = Directory(Sample());
  FacilityDirectory dir;
  ASSERT_EQ(dir.Parse(file.data(), file.size(), file.size()), DirectoryError::kNone);
  ASSERT_EQ(dir.GetEntryCount(), 6u);
  EXPECT_STREQ(dir.GetEntry(0).name, "San Francisco Intl (KSFO)");
  EXPECT_STREQ(dir.GetEntry(2).name, "");  // an empty name takes six bytes
  EXPECT_STREQ(dir.GetEntry(3).name, "I-SFO");
  // The list number is not simply a digit of the kind: 0x31 goes to list 1, but 0x18 to list 3 and
  // 0x07 to list 0.
  const int lists[] = {0, 1, 2, 3, 4, 6};
  for (uint32_t i = 0; i < 6; ++i)
    EXPECT_EQ(FacilityDirectory::ListOfKind(dir.GetEntry(i).kind), lists[i]);
  EXPECT_EQ(FacilityDirectory::ListOfKind(0x00), 0);
  EXPECT_EQ(FacilityDirectory::ListOfKind(0x04), 4);

  // The arguments after the size are the entry and its list. Zero means the block was read; a
  // block that does not fit gives 1.
  ASSERT_EQ(dir.ReadDetailFrom(file.data(), file.size(), 0, 0), 0);
  EXPECT_EQ(dir.GetElevation(), -12);
  ASSERT_EQ(dir.GetRunways().size(), 2u);
  const int32_t firstX = dir.GetRunways()[0].x;  // a packed field, copied out
  EXPECT_EQ(firstX, 1000);
  EXPECT_STREQ(dir.GetAtisFrequencyText(), "118.50");
  EXPECT_STREQ(dir.GetTowerFrequencyText(), "118.525");
  EXPECT_STREQ(dir.GetGroundFrequencyText(), "");
  ASSERT_EQ(dir.ReadDetailFrom(file.data(), file.size(), 2, 2), 0);
  EXPECT_STREQ(dir.FormatKilohertz(dir.GetNdbFrequency()), "375");
  ASSERT_EQ(dir.ReadDetailFrom(file.data(), file.size(), 4, 4), 0);
  EXPECT_EQ(dir.GetIntersectionZ(), 66);
  // A detail block cut by the end of the file.
  EXPECT_EQ(dir.ReadDetailFrom(file.data(), file.size() - 1, 4, 4), 1);
}

// A sorting list box puts later names above earlier ones: each row still leads to its own
// facility, and without the list box the rows stay in table order.
TEST(FacilityDirectory, RowsFollowASortingListBox) {
  ASSERT_TRUE(plat::InitPlatform(0, nullptr));
  plat::RegisterListControls();
  StationDetail vor{0x1580, 11, 22};
  const std::vector<uint8_t> file = Directory({{0x01, "Woodside", Bytes(vor)},
                                               {0x01, "Concord", Bytes(vor)},
                                               {0x07, "Oakland Intl", Airport()},
                                               {0x01, "Modesto", Bytes(vor)}});
  FacilityDirectory dir;
  ASSERT_EQ(dir.Parse(file.data(), file.size(), file.size()), DirectoryError::kNone);
  // With no window to fill, row 0 is Woodside, the first VOR in the file.
  dir.FillListBox(nullptr, facility::kVors);
  EXPECT_EQ(dir.RowEntry(facility::kVors, 0), 0);
  plat::Hwnd page = plat::CreateWindowEx(0, plat::kListBoxClass, "", plat::kWsPopup, 0, 0, 300, 300,
                                         nullptr, nullptr, nullptr, nullptr);
  // FillListBox is handed the page, not this list, so the child carries the control id that
  // belongs to the VOR list.
  plat::Hwnd list = plat::CreateWindowEx(
      0, plat::kListBoxClass, "", plat::kWsChild | plat::kLbsSort, 0, 0, 200, 200, page,
      reinterpret_cast<plat::Hmenu>(
          static_cast<uintptr_t>(facility::kListControls[facility::kVors])),
      nullptr, nullptr);
  ASSERT_NE(list, nullptr);
  dir.FillListBox(page, facility::kVors);
  // Sorted, the rows read Concord, Modesto, Woodside and must lead to entries 1, 3 and 0. Entry 2
  // is an airport and takes no row, so row 3 is already past the end.
  for (int row = 0; row < 3; ++row) {
    char text[64] = "";
    plat::SendMessage(list, plat::kLbGetText, static_cast<plat::WParam>(row),
                      reinterpret_cast<plat::LParam>(text));
    const int entry = dir.RowEntry(facility::kVors, row);
    ASSERT_GE(entry, 0) << row;
    EXPECT_STREQ(dir.GetEntry(static_cast<uint32_t>(entry)).name, text) << row;
  }
  EXPECT_EQ(dir.RowEntry(facility::kVors, 3), -1);
  plat::DestroyWindow(page);
}

TEST(FacilityDirectory, FormatsFrequenciesAndRunwayIds) {
  FacilityDirectory dir;
  // Each hex digit is one decimal digit behind an implied leading 1: 0x1850 gives 1, 18, then .50.
  // A last digit of 2 or 7 gains a 5 for the 25 kHz steps, so 0x2817 reads 128.175. Digits above
  // nine print as a question mark, and a zero word gives empty text.
  const std::pair<uint16_t, const char*> mhz[] = {{0x1850, "118.50"},  {0x1852, "118.525"},
                                                  {0x2817, "128.175"}, {0x1800, "118.00"},
                                                  {0x1090, "110.90"},  {0, ""},
                                                  {0x1A5F, "11?.5?5"}};
  for (const auto& [word, text] : mhz)
    EXPECT_STREQ(dir.FormatFrequency(word), text) << std::hex << word;
  // Only the lower three digits are shown, so 0x1234 loses its 1.
  const std::pair<uint16_t, const char*> khz[] = {{0x0375, "375"}, {0x1234, "234"}, {0, ""}};
  for (const auto& [word, text] : khz)
    EXPECT_STREQ(dir.FormatKilohertz(word), text) << std::hex << word;
  // The low six bits are the runway number and the top two the side: none, L, R or C for 0 to 3.
  // 0x5C splits into 1 and 28, hence 28L; 0xC9 into 3 and 9, hence 9C without a leading zero.
  const std::pair<uint8_t, const char*> ids[] = {
      {0xC9, "9C"}, {0x1B, "27"}, {0x5C, "28L"}, {0x92, "18R"}};
  char text[8];
  for (const auto& [id, expected] : ids) {
    FormatRunwayId(id, text, sizeof text);
    EXPECT_STREQ(text, expected);
  }
}

TEST(FacilityDirectory, KindNamesFromTheKindByteOnly) {
  plat::ForgetResourceLibraries();
  gApplication.resourceLibrary = plat::LoadResourceLibrary(KESTRO_BINARY_DIR "/data/eResources");
  ASSERT_NE(gApplication.resourceLibrary, nullptr) << "the build makes the English store";
  // Both digits count: 0x83 has a name while 0x93, in the same family, is Unknown. Airports and
  // intersections give empty text instead of Unknown.
  const std::pair<uint8_t, const char*> cases[] = {{0x18, "ILS"},
                                                   {0x38, "LOC"},
                                                   {0x83, "LDA/DME"},
                                                   {0x93, "Unknown"},
                                                   {0x01, "Unknown"},
                                                   {0x31, "VORTAC"},
                                                   {0xC1, "VORTAC high altitude"},
                                                   {0x07, ""},
                                                   {0x15, ""}};
  for (const auto& [kind, name] : cases)
    EXPECT_STREQ(FacilityDirectory::GetKindName(kind), name) << std::hex << int(kind);
}

TEST(FacilityDirectory, MalformedFilesLeaveItEmpty) {
  const std::vector<uint8_t> good = Directory(Sample());
  auto withEnd = [&](uint32_t end) {
    std::vector<uint8_t> f = good;
    Put32(f, facility::kEndOffsetAt, end);
    return f;
  };
  std::vector<uint8_t> noNul = Directory({{0x05, "ALCOA", {}}});
  noNul.pop_back();    // the byte at the end offset
  noNul.back() = 'A';  // and the name's terminator
  // The end offset points at the last byte and so passes the range check; only the missing
  // terminator is left to reject the file.
  Put32(noNul, facility::kEndOffsetAt, static_cast<uint32_t>(noNul.size() - 1));
  // The smallest file is the 2956-byte header plus the byte at the end offset, so 2956 bytes are
  // one too few. For the same reason an end equal to the file size already lies outside.
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
  } cases[] = {
      {"shorter than the header and one byte",
       std::vector<uint8_t>(good.begin(), good.begin() + 2956)},
      {"end past the file", withEnd(static_cast<uint32_t>(good.size()))},
      {"end far past the file", withEnd(0xFFFFFFF0u)},
      {"end below the directory", withEnd(2955)},
      {"last name without its end", noNul},
  };
  for (const Case& c : cases) {
    FacilityDirectory dir;
    // Filling the directory first proves that a failed parse also drops the entries of the earlier
    // one.
    ASSERT_EQ(dir.Parse(good.data(), good.size(), good.size()), DirectoryError::kNone);
    EXPECT_EQ(dir.Parse(c.file.data(), c.file.size(), c.file.size()), DirectoryError::kRead)
        << c.what;
    EXPECT_EQ(dir.GetEntryCount(), 0u) << c.what;
  }
  // An empty directory: end offset 2956 holds nothing.
  FacilityDirectory empty;
  // The record bytes are still in the file, but the end offset equals the directory's start, so
  // none of them is read.
  std::vector<uint8_t> none = withEnd(2956);
  EXPECT_EQ(empty.Parse(none.data(), none.size(), none.size()), DirectoryError::kNone);
  EXPECT_EQ(empty.GetEntryCount(), 0u);
}

TEST(FacilityDirectory, RecordByOffsetStaysInsideTheImage) {
  const std::vector<uint8_t> file = Directory(Sample());
  uint8_t kind = 0;
  uint32_t detail = 0;
  char name[100];
  ASSERT_TRUE(ReadDirectoryRecordAt(file.data(), file.size(), facility::kDirectoryStart, &kind,
                                    &detail, name));
  EXPECT_EQ(kind, 0x07);
  EXPECT_STREQ(name, "San Francisco Intl (KSFO)");
  EXPECT_FALSE(ReadDirectoryRecordAt(file.data(), file.size(), static_cast<uint32_t>(file.size()),
                                     &kind, &detail, name));
  // Five bytes hold the kind and the offset but leave none for a name, so the record is refused.
  EXPECT_FALSE(ReadDirectoryRecordAt(file.data(), file.size(),
                                     static_cast<uint32_t>(file.size() - 5), &kind, &detail, name));
  // A name that runs into the end of the file is cut there and terminated.
  std::vector<uint8_t> tail(200, 'N');
  // The name starts five bytes in, at 155, which leaves 45 of the 200 bytes.
  ASSERT_TRUE(ReadDirectoryRecordAt(tail.data(), tail.size(), 150, &kind, &detail, name));
  EXPECT_EQ(std::strlen(name), 45u);
  // Here 195 characters follow, but the name is cut to 99 so that it fits the 100-byte buffer with
  // its terminator.
  ASSERT_TRUE(ReadDirectoryRecordAt(tail.data(), tail.size(), 0, &kind, &detail, name));
  EXPECT_EQ(std::strlen(name), 99u);
}

}  // namespace

namespace {

// The generated region set through the program's own resource reader.
class FacilityDirectoryFiles : public testsupport::ScratchTest {
 protected:
  void SetUp() override {
    // The platform first: its start puts the folders back to their defaults.
    ASSERT_TRUE(plat::InitPlatform(0, nullptr));
    ScratchTest::SetUp();
    // The volume is mounted by its bare name, so the folder it is copied to is made current first.
    ASSERT_TRUE(plat::SetCurrentDirectory(program_.c_str()));
    std::filesystem::copy_file(std::string(KESTRO_BINARY_DIR) + "/data/USA.vol",
                               program_ + "/USA.vol");
    ASSERT_TRUE(gRegionResources.Mount("USA.vol", "USA"));
    plat::ForgetResourceLibraries();
    gApplication.resourceLibrary = plat::LoadResourceLibrary(KESTRO_BINARY_DIR "/data/eResources");
    msgbox::Reset();
    msgbox::Install();
  }
  void TearDown() override {
    plat::headless::SetModalHook(nullptr, nullptr);
    // The mounted volume is a copy in the scratch folder, so it is released before the base class
    // tears down.
    gRegionResources.Unmount();
    gApplication.resourceLibrary = nullptr;
    ScratchTest::TearDown();
  }
};

TEST_F(FacilityDirectoryFiles, LoadsTheRegionsDirectoryAndSelectsAnAirport) {
  FacilityDirectory dir;
  dir.Open(nullptr);
  ASSERT_GT(dir.GetEntryCount(), 10u);
  EXPECT_TRUE(msgbox::Recorded().empty());
  const char* text = dir.SelectAirport(0, facility::kAirports);
  ASSERT_NE(text, nullptr);
  EXPECT_NE(std::strchr(text, '('), nullptr) << text;
  EXPECT_NE(dir.GetSelectedX(), 0);
  EXPECT_NE(dir.GetLatitudeText()[0], 0);
  EXPECT_EQ(dir.SelectAirport(100000, facility::kAirports), nullptr);
  // RowEntry gives -1 past the last row, which ends the walk.
  for (int row = 0; dir.RowEntry(facility::kVors, row) >= 0; ++row) {
    ASSERT_EQ(dir.ReadDetail(nullptr, static_cast<uint32_t>(dir.RowEntry(facility::kVors, row)),
                             facility::kVors),
              0);
    EXPECT_NE(dir.GetVorFrequency(), 0);
  }
}

TEST_F(FacilityDirectoryFiles, ADamagedLooseFileIsReportedAndLeavesItEmpty) {
  WriteHost(program_ + "/USA/flp.sms", std::string(100, '\0'));  // wins over the volume's
  // SetUp mounted the region before the loose file existed, so it is mounted again with the file
  // in place. Its 100 bytes are shorter than the header, which makes the parse fail.
  gRegionResources.Unmount();
  ASSERT_TRUE(gRegionResources.Mount("USA.vol", "USA"));
  FacilityDirectory dir;
  dir.Open(nullptr);
  EXPECT_EQ(dir.GetEntryCount(), 0u);
  ASSERT_EQ(msgbox::Recorded().size(), 1u);
  EXPECT_EQ(msgbox::Recorded()[0].text, "Error reading file flp.sms.");
  EXPECT_EQ(msgbox::Recorded()[0].title, "Error");
  // A file that cannot be found gets a different message from one that cannot be read. The
  // recorder keeps the earlier box, so this one is the second.
  dir.Load("nothing.sms", nullptr);
  ASSERT_EQ(msgbox::Recorded().size(), 2u);
  EXPECT_EQ(msgbox::Recorded()[1].text, "Could not open nothing.sms.");
}

}  // namespace

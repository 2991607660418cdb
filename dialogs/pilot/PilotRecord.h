// A pilot's identity and logbook: the in-memory form of one pilot file "PILOT\<name>.PLT"
// and the small file "PILOT\CURRENT" that names the pilot who flies now. A record is
// short-lived: its users construct one, load the current pilot, use it and let it go.
//
// Every write replaces the whole file (see PilotFiles.h). A pilot file that exists but does
// not read is never written over: it is kept beside the folder's files under a "damaged"
// name and the pilot starts again with an empty logbook; the record says which copy it made
// so that its user can tell the user.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct PilotHeader {
  uint8_t unused[94];
  uint16_t version;       // 1 in a new pilot
  uint32_t copilotLevel;  // 0 to 2 at the last save; a non-zero value loads as 2
  uint8_t reserved[4];
};
static_assert(sizeof(PilotHeader) == 104);
static_assert(offsetof(PilotHeader, version) == 94 && offsetof(PilotHeader, copilotLevel) == 96);

struct LogbookEntry {
  uint32_t dateKey;
  uint16_t day;
  uint16_t month;
  uint16_t year;      // two digits
  uint16_t aircraft;  // aircraft type 0 to 5
  char from[128];
  char to[128];
  char remarks[256];
  uint16_t classIndex;
  uint16_t conditions;
  uint16_t pilotTime;
  uint16_t unused;
  float hours;
};
static_assert(sizeof(LogbookEntry) == 536);
static_assert(offsetof(LogbookEntry, from) == 12 && offsetof(LogbookEntry, to) == 140 &&
              offsetof(LogbookEntry, remarks) == 268 && offsetof(LogbookEntry, classIndex) == 524 &&
              offsetof(LogbookEntry, hours) == 532);

// Where the header's count and the entries lie in a pilot file.
constexpr size_t kPilotCountOffset = 104;
constexpr size_t kPilotEntriesOffset = 106;
constexpr int kMaxLogbookEntries = 32767;  // the count is a 16-bit signed number
constexpr size_t kMaxPilotNameLength = 63;

// True for a name a pilot file may carry: 1 to 63 letters (accented Latin letters of the
// program's character set included), digits, blanks, "-", "_" and "'", with no blank at
// either end. Nothing else can reach a path.
bool IsValidPilotName(const std::string& name);

class PilotRecord {
 public:
  PilotRecord();

  int LoadCurrent();
  int Create(const char* name);
  int Save();
  int WriteHeader();
  int AppendEntry(const LogbookEntry& entry);
  // Writes the header and the given entries as the whole logbook; the record then holds them.
  int ReplaceEntries(const std::vector<LogbookEntry>& entries);

  const char* GetName() const { return name.c_str(); }
  PilotHeader& GetHeader() { return header; }
  // The copy a damaged pilot file was kept as by the last load, empty when none was made.
  const std::string& GetDamagedCopy() const { return damagedCopy; }

  static const char* GetAircraftName(int index);
  static const char* GetAircraftShortName(int index);
  static const char* GetClassName(int index);
  static const char* GetConditionsName(int index);
  static const char* GetPilotTimeName(int index);
  static int FindAircraftShortName(const char* text);
  static int FindClassName(const char* text);
  static int FindConditions(const char* text);
  static int FindPilotTime(const char* text);

  int GetEntryCount() const { return entryCount; }
  LogbookEntry* GetEntry(int i);
  void SetCurrentEntry(int i) { currentEntry = static_cast<int16_t>(i); }
  uint32_t GetDateKey(int i) const;
  uint32_t GetCurrentDateKey() const;
  const char* GetFrom(int i) const;
  const char* GetTo(int i) const;
  const char* GetRemarks(int i) const;
  const char* GetCurrentFrom() const { return GetFrom(currentEntry); }
  const char* GetCurrentTo() const { return GetTo(currentEntry); }
  const char* GetCurrentRemarks() const { return GetRemarks(currentEntry); }
  const char* GetCurrentAircraftShortName() const;
  const char* GetCurrentClassName() const;
  const char* GetCurrentConditionsName() const;
  const char* GetCurrentPilotTimeName() const;
  char* FormatDate(int i, char* buffer) const;  // at least 9 bytes
  char* FormatCurrentDate(char* buffer) const { return FormatDate(currentEntry, buffer); }
  char* FormatHours(int i, char* buffer) const;  // at least 32 bytes
  char* FormatCurrentHours(char* buffer) const { return FormatHours(currentEntry, buffer); }

  static int ParseMonth(const char* date);
  static int ParseDay(const char* date);
  static int ParseYear(const char* date);
  static uint32_t DateKey(int month, int day, int year);
  // The date text "%02d/%02d/%02d" in the language's order.
  static std::string FormatDateText(int month, int day, int year);

  // The pilot files' folder and names, relative to the start directory.
  static std::string FolderName();
  static std::string CurrentFileName();
  static std::string PilotFileName(const std::string& pilot);
  // A pilot file's bytes as header and entries; false, saying why, when they are not one.
  static bool ParsePilotFile(const std::vector<uint8_t>& bytes, PilotHeader* header,
                             std::vector<LogbookEntry>* entries, std::string* why);
  // Reloads the five tables from the language pack; the first construction loads them.
  static void LoadStringTables();

 private:
  const LogbookEntry* EntryAt(int i) const;
  std::vector<uint8_t> FileBytes() const;
  // Reads a pilot file into header and entries; false when it is missing or damaged.
  enum class ReadResult { Ok, Missing, Damaged };
  ReadResult ReadPilotFile(const std::string& file, PilotHeader* outHeader,
                           std::vector<LogbookEntry>* outEntries) const;
  void KeepDamagedFile(const std::string& file);

  std::string name;
  PilotHeader header;
  int16_t currentEntry = 0;
  int16_t entryCount = 0;
  std::vector<LogbookEntry> entries;
  std::string damagedCopy;
};

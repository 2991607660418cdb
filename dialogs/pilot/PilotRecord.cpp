/*
 * Holds one pilot's header and logbook and converts them to and from the bytes of the .PLT file.
 * The file is the header, a 16-bit count and the entries, copied as raw memory, so changing those
 * structs changes the file format. LoadCurrent follows the name in CURRENT to the pilot's file and
 * calls Create when that is missing or has been set aside as damaged; Create in turn finishes by
 * calling LoadCurrent. Changes are saved by rewriting the whole file. The text tables are shared
 * by all records and filled when the first one is constructed.
 */
#include "dialogs/pilot/PilotRecord.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "app/Application.h"
#include "dialogs/pilot/PilotFiles.h"
#include "platform/kernel/Files.h"
#include "platform/kernel/Paths.h"
#include "platform/kernel/System.h"
#include "platform/resources/Resources.h"
#include "resources/common/ids.h"

namespace {

// The five tables of texts the logbook offers: fixed sizes and ids from the language pack.
struct StringTable {
  uint32_t firstId;
  int count;
  // Counts the terminator, so a size of 16 keeps at most 15 characters.
  size_t size;
  std::vector<std::string> texts;
};
StringTable gAircraftShort{IDS_PILOT_AIRCRAFT_SHORT_FIRST, 6, 16, {}};
StringTable gAircraft{IDS_PILOT_AIRCRAFT_FIRST, 6, 32, {}};
StringTable gClasses{IDS_PILOT_CLASS_FIRST, 2, 32, {}};
StringTable gConditions{IDS_PILOT_CONDITIONS_FIRST, 3, 32, {}};
StringTable gPilotTimes{IDS_PILOT_TIME_FIRST, 3, 32, {}};
StringTable* const kTables[] = {&gAircraftShort, &gAircraft, &gClasses, &gConditions, &gPilotTimes};
bool gTablesLoaded = false;

// The pointer leads into the shared table and holds only until LoadStringTables runs again. A bad
// index gives an empty string, never null.
const char* TableText(const StringTable& table, int index) {
  if (index < 0 || index >= static_cast<int>(table.texts.size())) return "";
  return table.texts[static_cast<size_t>(index)].c_str();
}

// Unknown or null text gives 0, which is also the first entry's index, so callers cannot tell the
// two apart.
int FindInTable(const StringTable& table, const char* text) {
  if (!text) return 0;
  for (size_t i = 0; i < table.texts.size(); ++i)
    if (plat::NamesEqual(table.texts[i].c_str(), text)) return static_cast<int>(i);
  return 0;
}

// The letters of the program's character set beyond ASCII: the accented Latin letters.
bool IsAccentedLetter(unsigned char c) {
  // In Windows-1252 the two codes left out are the multiplication and division signs, which sit
  // among the letters.
  if (c >= 0xC0) return c != 0xD7 && c != 0xF7;
  return c == 0x8A || c == 0x8C || c == 0x8E || c == 0x9A || c == 0x9C || c == 0x9E || c == 0x9F;
}

// The name becomes part of a file path, so dots, colons and slashes are not in the set.
bool IsNameCharacter(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' ||
         c == '-' || c == '_' || c == '\'' || IsAccentedLetter(c);
}

// Copies the object's memory as it stands, padding included, so T must be plain data without
// pointers.
template <class T>
void PutBytes(std::vector<uint8_t>* out, const T& value) {
  const uint8_t* p = reinterpret_cast<const uint8_t*>(&value);
  out->insert(out->end(), p, p + sizeof(T));
}

PilotHeader DefaultHeader() {
  PilotHeader header;
  // Clears any padding as well, because the struct goes to the file byte for byte.
  std::memset(&header, 0, sizeof header);
  header.version = 1;
  header.copilotLevel = 2;
  return header;
}

// The field'th number (0 or 1) before the second "/", or the text after it (2).
int DateField(const char* date, int field) {
  if (!date) return 0;
  // Eight characters is exactly "12/31/99", which gives 12, 31 and 99 for fields 0, 1 and 2. A
  // longer text gives 0.
  const size_t length = std::strlen(date);
  if (length > 8) return 0;
  const char* first = std::strchr(date, '/');
  if (!first) return 0;
  const char* second = std::strchr(first + 1, '/');
  // The first number needs only one slash, the others need text after the second: "12/31" gives 12
  // for field 0 but 0 for fields 1 and 2.
  if (field == 0) return std::atoi(date);
  if (!second || second[1] == '\0') return 0;
  return std::atoi(field == 1 ? first + 1 : second + 1);
}

bool MonthFirst() { return gApplication.language == 0; }

}  // namespace

// LoadCurrent and Create both ask this before they build a path from the name. Spaces are allowed
// inside a name but not at its ends.
bool IsValidPilotName(const std::string& name) {
  if (name.empty() || name.size() > kMaxPilotNameLength) return false;
  if (name.front() == ' ' || name.back() == ' ') return false;
  for (char c : name)
    if (!IsNameCharacter(static_cast<unsigned char>(c))) return false;
  return true;
}

// ---- Tables ----

void PilotRecord::LoadStringTables() {
  for (StringTable* table : kTables) {
    // Clearing first lets the tables be loaded again without doubling their entries.
    table->texts.clear();
    for (int i = 0; i < table->count; ++i) {
      std::string text = plat::LoadStringText(gApplication.resourceLibrary,
                                              table->firstId + static_cast<uint32_t>(i));
      if (text.size() >= table->size) text.resize(table->size - 1);
      table->texts.push_back(text);
    }
  }
  gTablesLoaded = true;
}

const char* PilotRecord::GetAircraftName(int i) { return TableText(gAircraft, i); }
const char* PilotRecord::GetAircraftShortName(int i) { return TableText(gAircraftShort, i); }
const char* PilotRecord::GetClassName(int i) { return TableText(gClasses, i); }
const char* PilotRecord::GetConditionsName(int i) { return TableText(gConditions, i); }
const char* PilotRecord::GetPilotTimeName(int i) { return TableText(gPilotTimes, i); }
int PilotRecord::FindAircraftShortName(const char* t) { return FindInTable(gAircraftShort, t); }
int PilotRecord::FindClassName(const char* t) { return FindInTable(gClasses, t); }
int PilotRecord::FindConditions(const char* t) { return FindInTable(gConditions, t); }
int PilotRecord::FindPilotTime(const char* t) { return FindInTable(gPilotTimes, t); }

// ---- Names ----

std::string PilotRecord::FolderName() { return plat::GetCurrentDirectory() + "\\PILOT"; }
std::string PilotRecord::CurrentFileName() { return FolderName() + "\\CURRENT"; }
// The name goes into the path unchanged, so it has to have passed IsValidPilotName. The extension
// keeps a pilot called CURRENT apart from the CURRENT file.
std::string PilotRecord::PilotFileName(const std::string& pilot) {
  return FolderName() + "\\" + pilot + ".PLT";
}

// ---- Construction and files ----

PilotRecord::PilotRecord() : header(DefaultHeader()) {
  // The call fails when the folder is already there, which is the usual case, so the result is
  // ignored.
  plat::CreateDirectory(FolderName().c_str());
  if (!gTablesLoaded) LoadStringTables();
}

std::vector<uint8_t> PilotRecord::FileBytes() const {
  std::vector<uint8_t> bytes;
  bytes.reserve(kPilotEntriesOffset + entries.size() * sizeof(LogbookEntry));
  // Header and count together must fill exactly kPilotEntriesOffset bytes, since ParsePilotFile
  // looks for the entries there.
  PutBytes(&bytes, header);
  PutBytes(&bytes, entryCount);
  for (const LogbookEntry& entry : entries) PutBytes(&bytes, entry);
  return bytes;
}

// Both size checks come before the first write to the outputs, so a rejected file leaves outHeader
// and outEntries as they were. Bytes after the last counted entry are ignored.
bool PilotRecord::ParsePilotFile(const std::vector<uint8_t>& bytes, PilotHeader* outHeader,
                                 std::vector<LogbookEntry>* outEntries, std::string* why) {
  char text[96];
  if (bytes.size() < kPilotEntriesOffset) {
    std::snprintf(text, sizeof text, "%zu bytes hold no header and count", bytes.size());
    *why = text;
    return false;
  }
  int16_t count = 0;
  std::memcpy(&count, bytes.data() + kPilotCountOffset, sizeof count);
  // The sign is tested first because a negative count would turn into a huge size_t in the
  // multiplication.
  if (count < 0 ||
      kPilotEntriesOffset + static_cast<size_t>(count) * sizeof(LogbookEntry) > bytes.size()) {
    std::snprintf(text, sizeof text, "count %d does not fit its %zu bytes", count, bytes.size());
    *why = text;
    return false;
  }
  std::memcpy(outHeader, bytes.data(), sizeof *outHeader);
  outEntries->resize(static_cast<size_t>(count));
  if (count > 0)
    std::memcpy(outEntries->data(), bytes.data() + kPilotEntriesOffset,
                static_cast<size_t>(count) * sizeof(LogbookEntry));
  // The program always writes its texts with their terminator inside the field; a hand-made
  // or damaged file may not, and the texts are read as C strings everywhere.
  for (LogbookEntry& e : *outEntries) {
    e.from[sizeof e.from - 1] = '\0';
    e.to[sizeof e.to - 1] = '\0';
    e.remarks[sizeof e.remarks - 1] = '\0';
  }
  return true;
}

PilotRecord::ReadResult PilotRecord::ReadPilotFile(const std::string& file, PilotHeader* outHeader,
                                                   std::vector<LogbookEntry>* outEntries) const {
  // The size of a full logbook. A file whose count exceeds kMaxLogbookEntries cannot fit the bytes
  // read under this limit, so it is reported as damaged.
  constexpr size_t kLimit = kPilotEntriesOffset + kMaxLogbookEntries * sizeof(LogbookEntry);
  std::vector<uint8_t> bytes;
  // Missing is kept apart from unreadable because LoadCurrent creates a new file at once for the
  // first but must move the old one away for the second.
  if (!pilotfiles::Exists(file)) return ReadResult::Missing;
  std::string why = "it cannot be read";
  if (!pilotfiles::ReadWhole(file, &bytes, kLimit) ||
      !ParsePilotFile(bytes, outHeader, outEntries, &why)) {
    plat::DebugPrintf("Pilot file %s: %s\n", file.c_str(), why.c_str());
    return ReadResult::Damaged;
  }
  return ReadResult::Ok;
}

void PilotRecord::KeepDamagedFile(const std::string& file) {
  const std::time_t now = std::time(nullptr);
  const std::tm* utc = std::gmtime(&now);
  // Used as it is when the time cannot be converted, so the copy still gets a name.
  char stamp[32] = "0";
  if (utc)
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d", utc->tm_year + 1900,
                  utc->tm_mon + 1, utc->tm_mday, utc->tm_hour, utc->tm_min, utc->tm_sec);
  std::string copy = file + ".damaged-" + stamp;
  // Tries the plain stamp, then "-2" up to "-99". RenameTo does not replace, so if all are taken
  // the rename fails and damagedCopy stays empty, which tells LoadCurrent to stop.
  for (int n = 2; pilotfiles::Exists(copy) && n < 100; ++n)
    copy = file + ".damaged-" + stamp + "-" + std::to_string(n);
  if (pilotfiles::RenameTo(file, copy)) {
    damagedCopy = copy;
    plat::DebugPrintf("Damaged pilot file kept as %s\n", copy.c_str());
  }
}

// Returns 1 with the pilot in memory, or 0. The name is cleared first, so when CURRENT is missing,
// empty or invalid the record is left nameless and Save refuses to write.
int PilotRecord::LoadCurrent() {
  name.clear();
  damagedCopy.clear();
  std::vector<uint8_t> bytes;
  if (!pilotfiles::ReadWhole(CurrentFileName(), &bytes, 512) || bytes.empty()) return 0;
  // The file need not hold a terminator: the name ends at the first NUL or the 511th byte.
  bytes.push_back(0);
  std::string read(reinterpret_cast<const char*>(bytes.data()));
  if (read.size() > 511) read.resize(511);
  if (!IsValidPilotName(read)) {
    plat::DebugPrintf("PILOT\\CURRENT names no pilot a file can carry\n");
    return 0;
  }
  name = read;
  PilotHeader loaded;
  std::vector<LogbookEntry> list;
  switch (ReadPilotFile(PilotFileName(name), &loaded, &list)) {
    case ReadResult::Missing:
      return Create(read.c_str());
    case ReadResult::Damaged:
      KeepDamagedFile(PilotFileName(name));
      // Without the copy the damaged file would be written over: the pilot stays unloaded.
      if (damagedCopy.empty()) return 0;
      return Create(read.c_str());
    case ReadResult::Ok:
      break;
  }
  // The file was read into locals, so the record changes only once the whole file has been
  // accepted.
  header = loaded;
  entries = std::move(list);
  entryCount = static_cast<int16_t>(entries.size());
  currentEntry = 0;
  // Any level other than 0 becomes 2, so after loading only those two values occur.
  if (header.copilotLevel != 0) header.copilotLevel = 2;
  return 1;
}

// Also serves to switch to an existing pilot: the file is then left alone, and only CURRENT is
// rewritten before loading.
int PilotRecord::Create(const char* newName) {
  if (!newName || !IsValidPilotName(newName)) return 0;
  name = newName;
  const std::string file = PilotFileName(name);
  // A new pilot starts with the default header and an empty logbook, whatever the record
  // held before: a record reused for another pilot must not hand its logbook on.
  if (!pilotfiles::Exists(file)) {
    header = DefaultHeader();
    entries.clear();
    entryCount = 0;
    currentEntry = 0;
    // The pilot's file is written before CURRENT, so a failure here leaves CURRENT naming the
    // previous pilot and not one without a file.
    if (!pilotfiles::WriteWhole(file, FileBytes())) return 0;
  }
  std::vector<uint8_t> current(name.begin(), name.end());
  current.push_back(0);
  if (!pilotfiles::WriteWhole(CurrentFileName(), current)) return 0;
  // LoadCurrent clears damagedCopy. When it was LoadCurrent that called Create after setting a
  // file aside, the copy's name has to survive for the user's notice.
  std::string keptCopy = damagedCopy;
  const int loaded = LoadCurrent();
  if (damagedCopy.empty()) damagedCopy = keptCopy;
  return loaded;
}

int PilotRecord::Save() {
  if (name.empty()) return 0;
  return pilotfiles::WriteWhole(PilotFileName(name), FileBytes()) ? 1 : 0;
}

// Saves the header from memory with the entries from the disk. AppendEntry adds to the file
// without extending the list in memory, so that list may lack entries the file has.
int PilotRecord::WriteHeader() {
  if (name.empty()) return 0;
  PilotHeader onDisk;
  std::vector<LogbookEntry> list;
  if (ReadPilotFile(PilotFileName(name), &onDisk, &list) != ReadResult::Ok) return 0;
  // The count may only name entries the file holds.
  if (entryCount < 0 || static_cast<size_t>(entryCount) > list.size()) return 0;
  // Only the first entryCount entries stay: with 5 on disk and a count of 3, the file is written
  // with 3.
  list.resize(static_cast<size_t>(entryCount));
  // Save writes the member list, so the disk's list takes its place for the call and the old one
  // returns afterwards, whether or not the write worked.
  std::vector<LogbookEntry> keep = std::move(entries);
  entries = std::move(list);
  const int ok = Save();
  entries = std::move(keep);
  return ok;
}

// Works from the file and not from memory: header and count are taken over from the disk, and the
// new entry goes after the ones found there.
int PilotRecord::AppendEntry(const LogbookEntry& entry) {
  if (name.empty()) return 0;
  PilotHeader onDisk;
  std::vector<LogbookEntry> list;
  if (ReadPilotFile(PilotFileName(name), &onDisk, &list) != ReadResult::Ok) return 0;
  header = onDisk;
  entryCount = static_cast<int16_t>(list.size());
  if (list.size() >= static_cast<size_t>(kMaxLogbookEntries)) {
    plat::DebugPrintf("Pilot file of %s holds %d entries; no more fit\n", name.c_str(),
                      kMaxLogbookEntries);
    return 0;
  }
  list.push_back(entry);
  std::vector<uint8_t> bytes;
  PutBytes(&bytes, header);
  const int16_t count = static_cast<int16_t>(list.size());
  PutBytes(&bytes, count);
  for (const LogbookEntry& e : list) PutBytes(&bytes, e);
  if (!pilotfiles::WriteWhole(PilotFileName(name), bytes)) return 0;
  // Raised only after the write succeeded; the entries in memory are left as they were.
  entryCount = count;
  return 1;
}

int PilotRecord::ReplaceEntries(const std::vector<LogbookEntry>& list) {
  if (name.empty() || list.size() > static_cast<size_t>(kMaxLogbookEntries)) return 0;
  // A pilot file that has vanished is not brought back by saving its logbook.
  if (!pilotfiles::Exists(PilotFileName(name))) return 0;
  std::vector<LogbookEntry> keep = std::move(entries);
  const int16_t keepCount = entryCount;
  entries = list;
  entryCount = static_cast<int16_t>(list.size());
  const int ok = Save();
  if (!ok) {
    // After a failed write the memory again matches the file that stayed on disk, so the caller
    // can try once more.
    entries = std::move(keep);
    entryCount = keepCount;
  }
  return ok;
}

// ---- Entries ----

const LogbookEntry* PilotRecord::EntryAt(int i) const {
  // Checks both bounds, because entryCount can be larger than the list in memory after
  // AppendEntry.
  if (i < 0 || i >= entryCount || static_cast<size_t>(i) >= entries.size()) return nullptr;
  return &entries[static_cast<size_t>(i)];
}

LogbookEntry* PilotRecord::GetEntry(int i) {
  // Casting const away is legitimate because this object is itself not const.
  return entries.empty() ? nullptr : const_cast<LogbookEntry*>(EntryAt(i));
}

uint32_t PilotRecord::GetDateKey(int i) const {
  const LogbookEntry* e = EntryAt(i);
  // A missing entry gives 0, while the text getters below give null.
  return e ? e->dateKey : 0;
}
uint32_t PilotRecord::GetCurrentDateKey() const { return GetDateKey(currentEntry); }

// The text lies inside the entry itself, so the pointer is good only until the entries are
// replaced.
const char* PilotRecord::GetFrom(int i) const {
  const LogbookEntry* e = EntryAt(i);
  return e ? e->from : nullptr;
}
const char* PilotRecord::GetTo(int i) const {
  const LogbookEntry* e = EntryAt(i);
  return e ? e->to : nullptr;
}
const char* PilotRecord::GetRemarks(int i) const {
  const LogbookEntry* e = EntryAt(i);
  return e ? e->remarks : nullptr;
}

const char* PilotRecord::GetCurrentAircraftShortName() const {
  const LogbookEntry* e = EntryAt(currentEntry);
  // Null means there is no current entry; an entry whose index lies outside the table gives an
  // empty string instead.
  return e ? GetAircraftShortName(e->aircraft) : nullptr;
}
const char* PilotRecord::GetCurrentClassName() const {
  const LogbookEntry* e = EntryAt(currentEntry);
  return e ? GetClassName(e->classIndex) : nullptr;
}
const char* PilotRecord::GetCurrentConditionsName() const {
  const LogbookEntry* e = EntryAt(currentEntry);
  return e ? GetConditionsName(e->conditions) : nullptr;
}
const char* PilotRecord::GetCurrentPilotTimeName() const {
  const LogbookEntry* e = EntryAt(currentEntry);
  return e ? GetPilotTimeName(e->pilotTime) : nullptr;
}

std::string PilotRecord::FormatDateText(int month, int day, int year) {
  char text[40];
  // 7 March 26 becomes "03/07/26" with the month first and "07/03/26" otherwise. ParseMonth and
  // ParseDay rely on the same order.
  if (MonthFirst())
    std::snprintf(text, sizeof text, "%02d/%02d/%02d", month, day, year);
  else
    std::snprintf(text, sizeof text, "%02d/%02d/%02d", day, month, year);
  return text;
}

// The buffer needs 9 bytes, for 8 characters and the terminator. Without an entry it is left
// untouched and the result is null.
char* PilotRecord::FormatDate(int i, char* buffer) const {
  const LogbookEntry* e = EntryAt(i);
  if (!e) return nullptr;
  // Fields beyond two digits come only from a hand-made file; the text stays 8 characters.
  const std::string text = FormatDateText(e->month % 100, e->day % 100, e->year % 100);
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return buffer;
}

char* PilotRecord::FormatHours(int i, char* buffer) const {
  const LogbookEntry* e = EntryAt(i);
  if (!e) return nullptr;
  // The caller's buffer must hold 32 bytes.
  std::snprintf(buffer, 32, "%1.1f", static_cast<double>(e->hours));
  return buffer;
}

// Reads the text in the order the current language writes it, so a date stored as text under
// another order would swap day and month. Malformed text gives 0.
int PilotRecord::ParseMonth(const char* date) { return DateField(date, MonthFirst() ? 0 : 1); }
int PilotRecord::ParseDay(const char* date) { return DateField(date, MonthFirst() ? 1 : 0); }
int PilotRecord::ParseYear(const char* date) { return DateField(date, 2); }

uint32_t PilotRecord::DateKey(int month, int day, int year) {
  // Takes a two-digit year and splits the century at 54: 53 means 2053 and 54 means 1954.
  const int fullYear = year < 54 ? 2000 + year : 1900 + year;
  // The digits read as year, month, day, so comparing keys as numbers compares dates: 7 March 26
  // gives 20260307.
  return static_cast<uint32_t>(fullYear * 10000 + month * 100 + day);
}

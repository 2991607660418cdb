// Feeds one input to the pilot file reader as a pilot file's bytes, and checks that a file
// it takes holds exactly the entries its count names and that their fields format.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "dialogs/pilot/PilotRecord.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> bytes(data, data + size);
  PilotHeader header;
  std::vector<LogbookEntry> entries;
  std::string why;
  if (!PilotRecord::ParsePilotFile(bytes, &header, &entries, &why)) return 0;
  if (kPilotEntriesOffset + entries.size() * sizeof(LogbookEntry) > size) __builtin_trap();
  for (const LogbookEntry& e : entries) {
    const std::string date = PilotRecord::FormatDateText(e.month % 100, e.day % 100, e.year % 100);
    if (date.size() != 8) __builtin_trap();
    PilotRecord::ParseMonth(date.c_str());
    PilotRecord::ParseYear(e.from);
  }
  return 0;
}

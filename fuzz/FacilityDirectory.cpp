// Feeds one input to the facility directory reader as a whole file, then reads what it kept
// the way the dialogs and ATC do: every entry's name and kind name, each detail block by
// the entry's own list, and the directory record at every entry's offset.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "navigation/FacilityDirectory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 22)) return 0;
  FacilityDirectory dir;
  if (dir.Parse(data, size, size) != DirectoryError::kNone) return 0;
  volatile uint32_t sum = 0;
  for (uint32_t i = 0; i < dir.GetEntryCount(); ++i) {
    const FacilityEntry& e = dir.GetEntry(i);
    sum = sum + static_cast<uint32_t>(std::strlen(e.name));
    const int list = FacilityDirectory::ListOfKind(e.kind);
    if (dir.ReadDetailFrom(data, size, i, list) == 0 && list == 0) {
      sum = sum + std::strlen(dir.GetAtisFrequencyText()) + dir.GetRunways().size();
      char id[8];
      for (const RunwayRecord& r : dir.GetRunways()) FormatRunwayId(r.id, id, sizeof id);
    }
    uint8_t kind = 0;
    uint32_t detail = 0;
    char name[100];
    if (ReadDirectoryRecordAt(data, size, e.detailOffset, &kind, &detail, name)) {
      sum = sum + static_cast<uint32_t>(std::strlen(name));
    }
  }
  return 0;
}

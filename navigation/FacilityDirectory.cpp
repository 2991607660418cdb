/*
 * Loads a region's facility directory into memory, sorts its records into the five dialog lists
 * and reads one facility's detail block at a time. Load fetches the bytes from the region resource
 * set and hands them to Parse, which fills the entry table and a first row map per list.
 * FillListBox then replaces a map with the order the control reports, and RowEntry turns a chosen
 * row back into an entry index. ReadDetail uses that index, so a directory must have been loaded
 * first. Entry names point into the held image and last only until Release.
 */
#include "navigation/FacilityDirectory.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/resources/ResourceSet.h"
#include "app/services/UiServices.h"
#include "navigation/MapProjection.h"
#include "platform/controls/ListBox.h"
#include "platform/kernel/System.h"
#include "platform/window/Messages.h"
#include "platform/window/Window.h"
#include "resources/common/ids.h"
#include "ui/MessageBox.h"

FacilityDirectory gFacilityDirectory;

namespace {

// Joins four bytes with the lowest first, so 8C 0B 00 00 gives 2956. Going byte by byte matters
// because records start at arbitrary offsets, and widening before the shift keeps a high top byte
// out of the sign bit.
uint32_t ReadU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// No directory comes near this; a bigger end offset is not ours.
constexpr uint32_t kMaxImage = 16u << 20;

void Debug(const char* what) {
  char line[160];
  std::snprintf(line, sizeof line, "Facility directory: %s\n", what);
  plat::OutputDebugString(line);
}

// A nibble above 9 is not a BCD digit; it shows as a question mark rather than as some stray
// character.
char DigitOf(unsigned nibble) { return nibble <= 9 ? static_cast<char>('0' + nibble) : '?'; }

}  // namespace

void FormatRunwayId(uint8_t id, char* out, size_t size) {
  static const char* const kSides[4] = {"", "L", "R", "C"};
  // The top two bits pick the side: 0x5B is 64 + 27, side 1 and number 27, and gives "27L".
  std::snprintf(out, size, "%d%s", id & 0x3F, kSides[id >> 6]);
}

bool ReadDirectoryRecordAt(const uint8_t* file, size_t size, uint32_t offset, uint8_t* kind,
                           uint32_t* detailOffset, char name[100]) {
  // The offset is compared before the subtraction, which would wrap for an offset past the end.
  // Six bytes are the smallest record: the kind, four offset bytes and one name byte.
  if (!file || offset >= size || size - offset < 6) return false;
  const uint8_t* p = file + offset;
  *kind = p[0];
  *detailOffset = ReadU32(p + 1);
  // The name may take what is left of the image, up to its field of 100. Stopping at 99 characters
  // leaves room for the terminator added below, so a name without one in the file is cut, not
  // overrun.
  const size_t room = std::min<size_t>(size - offset - 5, 100);
  size_t n = 0;
  while (n < room && n < 99 && p[5 + n]) ++n;
  std::memcpy(name, p + 5, n);
  name[n] = 0;
  return true;
}

// Drops all that depends on the image. The entries and the current entry must go with it, since
// their names point into it. The selected position, the remembered rows and the result flags stay,
// which lets callers read a dialog's outcome afterwards.
void FacilityDirectory::Release() {
  runways_.clear();
  runwayTable_.clear();
  image_.clear();
  image_.shrink_to_fit();
  entries_.clear();
  for (auto& map : rowMaps_) map.clear();
  fileSize_ = 0;
  current_ = FacilityEntry();
}

DirectoryError FacilityDirectory::Parse(const uint8_t* data, size_t size, size_t fileSize) {
  Release();
  if (!data || size < facility::kDirectoryStart + 1) {
    Debug("shorter than its header");
    return DirectoryError::kRead;
  }
  const uint32_t end = ReadU32(data + facility::kEndOffsetAt);
  // The end offset names the last byte to keep, so end + 1 bytes must be present in data; hence
  // the test against size as well as against the whole file's length.
  if (end < facility::kDirectoryStart || end >= kMaxImage || end >= fileSize || end >= size) {
    Debug("directory end outside the file");
    return DirectoryError::kRead;
  }
  // The image is copied before any entry is built and is not resized afterwards, because each
  // entry keeps a raw pointer to its name inside it.
  image_.assign(data, data + end + 1);
  // Every record, name and terminator included, lies before the end offset's byte.
  std::vector<FacilityEntry> entries;
  size_t at = facility::kDirectoryStart;
  while (at < end) {
    // Fewer than six bytes cannot hold a record. As at is still below end here, the subtraction
    // cannot wrap.
    if (end - at < 6) {
      Debug("a record runs past the directory");
      Release();
      return DirectoryError::kRead;
    }
    const uint8_t* p = image_.data() + at;
    const void* nul = std::memchr(p + 5, 0, image_.size() - at - 5);
    if (!nul) {
      Debug("a name without its end");
      Release();
      return DirectoryError::kRead;
    }
    const size_t nameLength = static_cast<const uint8_t*>(nul) - (p + 5);
    FacilityEntry e;
    e.kind = p[0];
    e.detailOffset = ReadU32(p + 1);
    e.name = reinterpret_cast<const char*>(p + 5);
    entries.push_back(e);
    // Steps over the kind, the offset, the name and its terminator: a three-letter name at 2956
    // puts the next record at 2965.
    at += 6 + nameLength;
  }
  entries_ = std::move(entries);
  fileSize_ = fileSize;
  // Rows in table order until a list box reports its own.
  int rows[facility::kListCount] = {};
  // Each map has a slot for every entry, the most rows a list could have; unused slots hold -1.
  // Entries whose kind belongs to none of the five lists remain in the table but get no row.
  for (auto& map : rowMaps_) map.assign(entries_.size(), -1);
  for (uint32_t i = 0; i < entries_.size(); ++i) {
    const int list = ListOfKind(entries_[i].kind);
    if (list >= 0 && list < facility::kListCount)
      rowMaps_[list][static_cast<size_t>(rows[list]++)] = static_cast<int32_t>(i);
  }
  return DirectoryError::kNone;
}

void FacilityDirectory::Report(plat::Hwnd parent, DirectoryError error, const char* name) {
  if (error == DirectoryError::kNone) return;
  // Whatever is neither an open nor a seek failure gets the read message.
  const uint32_t id = error == DirectoryError::kOpen   ? IDS_FACILITY_OPEN
                      : error == DirectoryError::kSeek ? IDS_FACILITY_SEEK
                                                       : IDS_FACILITY_READ;
  char text[160];
  std::snprintf(text, sizeof text, svc::PackText(id).c_str(), name);
  ShowErrorBox(parent, text, svc::PackText(IDS_FACILITY_ERROR_TITLE).c_str(), plat::kMbOk);
}

void FacilityDirectory::Load(const char* name, plat::Hwnd parent) {
  Release();
  if (!gRegionResources.OpenFile(name)) {
    gRegionResources.CloseFile();
    Report(parent, DirectoryError::kOpen, name);
    return;
  }
  // The directory part is kept; the rest is only counted, so that detail offsets can be
  // checked against the file.
  std::vector<uint8_t> head(facility::kDirectoryStart + 1);
  // The first read stops just past the header, which is enough to learn the end offset and so how
  // much more to keep.
  size_t got = gRegionResources.Read(head.data(), 1, static_cast<u32>(head.size()));
  if (got < head.size()) {
    gRegionResources.CloseFile();
    Report(parent, DirectoryError::kRead, name);
    return;
  }
  const uint32_t end = ReadU32(head.data() + facility::kEndOffsetAt);
  std::vector<uint8_t> data = head;
  // With an end offset of 10000 the buffer grows to 10001 bytes and 7044 more are read. An offset
  // out of range leaves only the head, and Parse then refuses it.
  if (end >= facility::kDirectoryStart && end < kMaxImage)
    data.resize(static_cast<size_t>(end) + 1);
  size_t have = got;
  if (data.size() > have) {
    have += gRegionResources.Read(data.data() + have, 1, static_cast<u32>(data.size() - have));
  }
  size_t fileSize = have;
  uint8_t chunk[4096];
  // Counting goes on only if the directory arrived whole; otherwise the file has ended and Parse
  // fails on the short size. A chunk that is not full marks the end of the file.
  if (have == data.size()) {
    for (;;) {
      const u32 more = gRegionResources.Read(chunk, 1, sizeof chunk);
      fileSize += more;
      if (more < sizeof chunk) break;
    }
  }
  gRegionResources.CloseFile();
  if (Parse(data.data(), have, fileSize) != DirectoryError::kNone) {
    Report(parent, DirectoryError::kRead, name);
  }
}

// Maps the low nibble to a list index. Kinds 1 to 4 are their own index, while 0 and 7 are
// airports, 8 joins the ILS list and 5 the intersections. Others, such as 6 or 9, come back
// unchanged and lie outside the lists, so callers must check the range before indexing.
int FacilityDirectory::ListOfKind(uint8_t kind) {
  switch (kind & 0x0F) {
    case facility::kAirport:
    case 0:
      return facility::kAirports;
    case facility::kIlsOther:
      return facility::kIls;
    case facility::kIntersection:
      return facility::kIntersections;
    default:
      return kind & 0x0F;
  }
}

const char* FacilityDirectory::GetKindName(uint8_t kind) {
  // Slots 0 to 11 hold the VOR classes, 12 the text for an unknown subtype and 13 to 20 the ILS
  // kinds; the string ids must therefore be consecutive. Kind 0x31 takes slot 2, kind 0x23 slot
  // 14.
  static std::string names[21];
  static bool loaded = false;
  if (!loaded) {
    for (int i = 0; i < 21; ++i)
      names[i] = svc::PackText(static_cast<uint32_t>(IDS_VOR_CLASS_1 + i));
    // Before the language library is there, nothing is kept: the next call asks again.
    loaded = !names[0].empty();
  }
  const int subtype = kind >> 4;
  switch (ListOfKind(kind)) {
    case facility::kVors:
      return (subtype >= 1 && subtype <= 12 ? names[subtype - 1] : names[12]).c_str();
    case facility::kIls:
      return (subtype >= 1 && subtype <= 8 ? names[12 + subtype] : names[12]).c_str();
    default:
      return "";
  }
}

void FacilityDirectory::FillListBox(plat::Hwnd dialog, int list) {
  if (list < 0 || list >= facility::kListCount) return;
  const int control = facility::kListControls[list];
  // Without the list the rows stay in table order.
  if (!plat::GetDlgItem(dialog, control)) return;
  plat::SendDlgItemMessage(dialog, control, plat::kLbResetContent, 0, 0);
  for (uint32_t i = 0; i < entries_.size(); ++i) {
    if (ListOfKind(entries_[i].kind) != list) continue;
    const plat::LResult row = plat::SendDlgItemMessage(
        dialog, control, plat::kLbAddString, 0, reinterpret_cast<plat::LParam>(entries_[i].name));
    // A negative result means the row was not added, so there is nothing to attach the entry to.
    if (row < 0) continue;
    // The entry rides with its row, so a sorting list box still picks the right one.
    plat::SendDlgItemMessage(dialog, control, plat::kLbSetItemData, static_cast<plat::WParam>(row),
                             static_cast<plat::LParam>(i));
  }
  // The rows as the list ended up ordering them: a sorting list moves earlier rows down as
  // later names go in above them.
  std::vector<int32_t>& map = rowMaps_[list];
  // The map is rebuilt from the item data, not from the rows returned while adding: "Zulu" goes in
  // at row 0, but a sorting list moves it to row 1 once "Alpha" follows.
  map.assign(entries_.size(), -1);
  const plat::LResult rows = plat::SendDlgItemMessage(dialog, control, plat::kLbGetCount, 0, 0);
  for (plat::LResult row = 0; row < rows && static_cast<size_t>(row) < map.size(); ++row) {
    const plat::LResult entry = plat::SendDlgItemMessage(dialog, control, plat::kLbGetItemData,
                                                         static_cast<plat::WParam>(row), 0);
    if (entry >= 0 && static_cast<size_t>(entry) < entries_.size())
      map[static_cast<size_t>(row)] = static_cast<int32_t>(entry);
  }
  const int remembered = rememberedRows_[list];
  plat::SendDlgItemMessage(dialog, control, plat::kLbSetCurSel,
                           static_cast<plat::WParam>(remembered), 0);
  // Scrolling to one row above the selection keeps its predecessor in view: remembered row 5 puts
  // row 4 at the top.
  plat::SendDlgItemMessage(dialog, control, plat::kLbSetTopIndex,
                           static_cast<plat::WParam>(remembered > 0 ? remembered - 1 : 0), 0);
}

int FacilityDirectory::RowEntry(int list, int row) const {
  if (list < 0 || list >= facility::kListCount || row < 0) return -1;
  const std::vector<int32_t>& map = rowMaps_[list];
  return static_cast<size_t>(row) < map.size() ? map[static_cast<size_t>(row)] : -1;
}

const char* FacilityDirectory::FormatFrequency(uint16_t bcd) {
  if (bcd == 0) {
    frequencyText_[0] = 0;
    return frequencyText_;
  }
  const unsigned d0 = bcd & 0xF;
  // The leading 1 is not stored, so 0x1850 gives "118.50". Only two decimals are stored; a last
  // digit other than 0 or 5 implies a further 5, and 0x1852 gives "118.525". That longest form
  // fills the eight-byte buffer exactly.
  std::snprintf(frequencyText_, sizeof frequencyText_, "1%c%c.%c%c%s", DigitOf(bcd >> 12),
                DigitOf(bcd >> 8 & 0xF), DigitOf(bcd >> 4 & 0xF), DigitOf(d0),
                d0 != 0 && d0 != 5 ? "5" : "");
  return frequencyText_;
}

const char* FacilityDirectory::FormatKilohertz(uint16_t bcd) {
  if (bcd == 0) {
    frequencyText_[0] = 0;
    return frequencyText_;
  }
  // Only the low three digits are shown: 0x0375 gives "375".
  std::snprintf(frequencyText_, sizeof frequencyText_, "%c%c%c", DigitOf(bcd >> 8 & 0xF),
                DigitOf(bcd >> 4 & 0xF), DigitOf(bcd & 0xF));
  return frequencyText_;
}

// Copies the packed records straight from the bytes, so the struct layouts must match the file.
// Returns 1 when the block is too short; a list outside the five reads nothing and returns 0.
int FacilityDirectory::DecodeDetail(const uint8_t* block, size_t available, int list) {
  auto take = [&](void* out, size_t bytes) {
    if (available < bytes) return false;
    if (bytes == 0) return true;  // an airport without runways has no array to fill
    std::memcpy(out, block, bytes);
    block += bytes;
    available -= bytes;
    return true;
  };
  switch (list) {
    case facility::kAirports: {
      if (!take(&airport_, sizeof airport_)) return 1;
      // The array is sized before it is filled because its length comes from the head: three
      // runway ends need 18 + 63 bytes.
      runways_.assign(airport_.runwayCount, RunwayRecord{});
      return take(runways_.data(), runways_.size() * sizeof(RunwayRecord)) ? 0 : 1;
    }
    case facility::kVors:
      return take(&vor_, sizeof vor_) ? 0 : 1;
    case facility::kNdbs:
      return take(&ndb_, sizeof ndb_) ? 0 : 1;
    case facility::kIls:
      return take(&ils_, sizeof ils_) ? 0 : 1;
    case facility::kIntersections:
      return take(&intersection_, sizeof intersection_) ? 0 : 1;
    default:
      return 0;
  }
}

int FacilityDirectory::ReadDetailFrom(const uint8_t* file, size_t size, uint32_t entry, int list) {
  if (entry >= entries_.size()) return 1;
  current_ = entries_[entry];
  // The offset must lie strictly inside the image, which also keeps the remaining length above
  // zero.
  if (current_.detailOffset >= size) return 1;
  return DecodeDetail(file + current_.detailOffset, size - current_.detailOffset, list);
}

int FacilityDirectory::ReadDetail(plat::Hwnd parent, uint32_t entry, int list) {
  if (entry >= entries_.size()) return 1;
  current_ = entries_[entry];
  if (!gRegionResources.OpenFile(facility::kFileName)) {
    gRegionResources.CloseFile();
    if (parent) Report(parent, DirectoryError::kOpen, facility::kFileName);
    return 1;
  }
  // Checked against the length counted by Load, so an offset beyond the file counts as a seek
  // failure without trying the seek.
  if (current_.detailOffset >= fileSize_ ||
      !gRegionResources.Seek(static_cast<i32>(current_.detailOffset))) {
    gRegionResources.CloseFile();
    if (parent) Report(parent, DirectoryError::kSeek, facility::kFileName);
    return 1;
  }
  // The largest block: an airport head and 255 runway ends.
  std::vector<uint8_t> block(sizeof(AirportDetailHead) + 255 * sizeof(RunwayRecord));
  // A short read is normal for a facility near the end of the file, so the count is not judged
  // here; DecodeDetail fails only if the bytes this facility needs are missing.
  const size_t got = gRegionResources.Read(block.data(), 1, static_cast<u32>(block.size()));
  gRegionResources.CloseFile();
  if (DecodeDetail(block.data(), got, list) != 0) {
    if (parent) Report(parent, DirectoryError::kRead, facility::kFileName);
    return 1;
  }
  return 0;
}

// The row goes through the list's map, then the detail is read with a null parent, which is what
// suppresses the error boxes. For an airport kind the kind name is empty, so the text is the name
// and a blank. Without runways the earlier selected position stays, and the coordinate texts are
// made from it.
const char* FacilityDirectory::SelectAirport(int row, int list) {
  const int entry = RowEntry(list, row);
  if (entry < 0 || ReadDetail(nullptr, static_cast<uint32_t>(entry), list) != 0) return nullptr;
  std::snprintf(messageText_, sizeof messageText_, "%s %s", current_.name,
                GetKindName(current_.kind));
  if (!runways_.empty()) {
    const RunwayRecord& r = runways_.front();
    selectedX_ = r.x;
    selectedZ_ = r.z;
    selectedHeading_ = r.heading;
    selectedLength_ = r.length;
    selectedRunwayId_ = r.id;
  }
  FormatLatLong(latitudeText_, longitudeText_, selectedX_, selectedZ_);
  return messageText_;
}

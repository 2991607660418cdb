// The region's catalogue of named facilities in "flp.sms": airports with runways and
// frequencies, VORs, NDBs, ILS installations and intersections. The directory part of the
// file is held (names are used in place); one facility's detail block is read on demand.
// ATC, the GPS and the chart read the same file by the offsets in the airport records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "navigation/chart/SetupTuning.h"
#include "platform/base/WinTypes.h"

#pragma pack(push, 1)
struct AirportDetailHead {
  uint8_t runwayCount;
  uint8_t reserved[2];
  int16_t elevation;  // feet, signed: fields below sea level exist
  uint16_t atis;      // BCD frequencies, 0 none
  uint16_t second;
  uint16_t ground;
  uint16_t tower;
  uint16_t approach;
  uint16_t departure;
  uint8_t flags;  // bits 0-4 the airport type, 5-7 properties
};
static_assert(sizeof(AirportDetailHead) == 18);

struct RunwayRecord {
  uint8_t id;  // bits 0-5 number, 6-7 side (1 L, 2 R, 3 C)
  int32_t x;
  int32_t z;
  uint16_t heading;
  uint16_t length;
  uint16_t width;
  uint8_t reserved;
  char ilsIdent[5];  // not terminated; an ILS when the first is a letter
};
static_assert(sizeof(RunwayRecord) == 21);

// VOR, NDB and ILS detail.
struct StationDetail {
  uint16_t frequency;  // BCD
  int32_t x;
  int32_t z;
};
static_assert(sizeof(StationDetail) == 10);

struct IntersectionDetail {
  int32_t x;
  int32_t z;
};
static_assert(sizeof(IntersectionDetail) == 8);
#pragma pack(pop)

struct FacilityEntry {
  uint8_t kind = 0;  // low nibble the kind, high nibble the subtype
  uint32_t detailOffset = 0;
  const char* name = "";
};

namespace facility {
constexpr const char* kFileName = "flp.sms";
constexpr uint32_t kDirectoryStart = 2956;
constexpr uint32_t kEndOffsetAt = 36;
constexpr uint32_t kRecordBytes = 105;  // what readers by offset take: kind, offset, name
constexpr int kListCount = 5;
constexpr int kAirports = 0, kVors = 1, kNdbs = 2, kIls = 3, kIntersections = 4;
constexpr uint8_t kAirport = 7, kVor = 1, kNdb = 2, kIlsKind = 3, kIlsOther = 8, kIntersection = 5;
// The list boxes of the facility dialogs, in list order.
constexpr int kListControls[kListCount] = {1045, 1487, 1495, 1485, 1948};
}  // namespace facility

// Why a directory did not load; each has its message.
enum class DirectoryError { kNone, kOpen, kRead, kSeek };

// "9C", "27L", "18": the runway id's number and side letter.
void FormatRunwayId(uint8_t id, char* out, size_t size);

// One directory record by its offset in a file image, as the readers that go straight to
// the file take it: false when the record does not lie whole inside the image. The name is
// always terminated inside its 100-byte field.
bool ReadDirectoryRecordAt(const uint8_t* file, size_t size, uint32_t offset, uint8_t* kind,
                           uint32_t* detailOffset, char name[100]);

class FacilityDirectory {
 public:
  FacilityDirectory() = default;
  ~FacilityDirectory() { Release(); }
  FacilityDirectory(const FacilityDirectory&) = delete;
  FacilityDirectory& operator=(const FacilityDirectory&) = delete;

  void Release();
  void Open(plat::Hwnd parent) { Load(facility::kFileName, parent); }
  // Reads the file from the region's resource set; failures are shown over the parent.
  void Load(const char* name, plat::Hwnd parent);
  // The directory from the first bytes of a file of fileSize bytes; kRead when the image
  // is not a directory (too short, its end offset outside 2956 to the file's size, or a
  // record running past it), leaving no entries.
  DirectoryError Parse(const uint8_t* data, size_t size, size_t fileSize);

  uint32_t GetEntryCount() const { return static_cast<uint32_t>(entries_.size()); }
  const FacilityEntry& GetEntry(uint32_t index) const { return entries_[index]; }
  static int ListOfKind(uint8_t kind);
  // The subtype's name: VOR classes, ILS kinds, the unknown text; empty for other lists.
  static const char* GetKindName(uint8_t kind);

  void FillListBox(plat::Hwnd dialog, int list);
  // Entry index of a list-box row, or -1.
  int RowEntry(int list, int row) const;

  // "118.50", "118.525"; kHz "375"; empty for 0. Each call overwrites the buffer.
  const char* FormatFrequency(uint16_t bcd);
  const char* FormatKilohertz(uint16_t bcd);

  // 0 success, 1 failure (reported over parent when it is not null).
  int ReadDetail(plat::Hwnd parent, uint32_t entry, int list);
  // The same from a whole file image.
  int ReadDetailFrom(const uint8_t* file, size_t size, uint32_t entry, int list);

  const AirportDetailHead& GetAirportHead() const { return airport_; }
  const std::vector<RunwayRecord>& GetRunways() const { return runways_; }
  uint16_t GetVorFrequency() const { return vor_.frequency; }
  uint16_t GetNdbFrequency() const { return ndb_.frequency; }
  uint16_t GetIlsFrequency() const { return ils_.frequency; }
  int32_t GetVorX() const { return vor_.x; }
  int32_t GetVorZ() const { return vor_.z; }
  int32_t GetNdbX() const { return ndb_.x; }
  int32_t GetNdbZ() const { return ndb_.z; }
  int32_t GetIlsX() const { return ils_.x; }
  int32_t GetIlsZ() const { return ils_.z; }
  int32_t GetIntersectionX() const { return intersection_.x; }
  int32_t GetIntersectionZ() const { return intersection_.z; }
  int16_t GetElevation() const { return airport_.elevation; }
  const char* GetAtisFrequencyText() { return FormatFrequency(airport_.atis); }
  const char* GetGroundFrequencyText() { return FormatFrequency(airport_.ground); }
  const char* GetTowerFrequencyText() { return FormatFrequency(airport_.tower); }
  const char* GetApproachFrequencyText() { return FormatFrequency(airport_.approach); }
  const char* GetDepartureFrequencyText() { return FormatFrequency(airport_.departure); }
  const FacilityEntry& GetCurrentEntry() const { return current_; }

  // Reads the airport at that row of the list without an error box (null on failure), makes
  // its first runway end the selected position and returns "name kind".
  const char* SelectAirport(int row, int list);
  const char* GetLatitudeText() const { return latitudeText_; }
  const char* GetLongitudeText() const { return longitudeText_; }

  int32_t GetSelectedX() const { return selectedX_; }
  int32_t GetSelectedZ() const { return selectedZ_; }
  uint16_t GetSelectedHeading() const { return selectedHeading_; }
  uint16_t GetSelectedLength() const { return selectedLength_; }
  uint8_t GetSelectedRunwayId() const { return selectedRunwayId_; }
  void SetSelectedX(int32_t v) { selectedX_ = v; }
  void SetSelectedZ(int32_t v) { selectedZ_ = v; }
  void SetSelectedHeading(uint16_t v) { selectedHeading_ = v; }
  void SetSelectedLength(uint16_t v) { selectedLength_ = v; }
  void SetSelectedRunwayId(uint8_t v) { selectedRunwayId_ = v; }

  // ---- Information pages and set-up actions of the facility dialogs ----
  // The label strings, once per run (again while the language library is not there).
  static void LoadStrings();
  // Fill the page's fields for the entry; 1 when its detail cannot be read (the fields stay
  // as they were), otherwise the last field update's result.
  int ShowAirportInfo(plat::Hwnd dialog, uint32_t entry);
  int ShowVorInfo(plat::Hwnd dialog, uint32_t entry);
  int ShowNdbInfo(plat::Hwnd dialog, uint32_t entry);
  int ShowIlsInfo(plat::Hwnd dialog, uint32_t entry);
  int ShowWaypointInfo(plat::Hwnd dialog, uint32_t entry);
  // The airport's runway list (and the runway table behind its rows); 1 on a failed read.
  int FillRunwayList(plat::Hwnd dialog, uint32_t entry);
  // The runway list's selected row becomes the selected position and the wizard's result;
  // false, with nothing changed, when no row of the table is selected.
  bool ChooseRunway(plat::Hwnd dialog);
  // NAV1 and NAV2 (as ticked) to the VOR shown last; with the set-course box, NAV1's card
  // and OBS to the course from the dialog's radial and inbound choice. Both receivers are
  // re-tuned, so each one's receiving bit says whether a station answers now.
  void ApplyVorSetup(plat::Hwnd dialog, bool nav1, bool nav2);
  void AcceptNavAidSetup() { resultFlags_[0] = resultFlags_[1] = 1; }
  // The course a radial gives: inbound adds 180; the result lies in 1 to 360.
  static int CourseOfRadial(uint32_t radial, bool inbound);
  // The runs for the main command handler: the airports wizard's result flag, and whether
  // a nav-aid set-up was accepted. The directory is released afterwards.
  int RunAirportsWizard(plat::Hwnd parent);
  int RunNavAidDialog(plat::Hwnd parent);

  struct RunwayChoice {
    int32_t x = 0, z = 0;
    uint32_t heading = 0;  // 16-bit angle
    uint32_t length = 0;   // feet
    uint8_t id = 0;
  };
  const std::vector<RunwayChoice>& GetRunwayTable() const { return runwayTable_; }
  int GetChosenRunwayRow() const { return chosenRunwayRow_; }

  // The list row last chosen on any facility page, each list's remembered row and the two
  // result flags (0 the airports wizard's; both set when a nav-aid set-up is accepted).
  int32_t GetCurrentRow() const { return currentRow_; }
  void SetCurrentRow(int32_t row) { currentRow_ = row; }
  int32_t GetRememberedRow(int list) const;
  void SetRememberedRow(int list, int32_t row);
  uint32_t GetResultFlag(int which) const { return resultFlags_[which & 1]; }
  void SetResultFlag(int which, uint32_t value) { resultFlags_[which & 1] = value; }

 private:
  // Position and latitude/longitude texts of a station page.
  int ShowStationPosition(plat::Hwnd dialog, int32_t x, int32_t z, int latitudeId, int longitudeId);

  int32_t currentRow_ = 0;
  int32_t rememberedRows_[facility::kListCount] = {};
  uint32_t resultFlags_[2] = {};
  std::vector<RunwayChoice> runwayTable_;
  int chosenRunwayRow_ = 0;

  void Report(plat::Hwnd parent, DirectoryError error, const char* name);
  int DecodeDetail(const uint8_t* block, size_t available, int list);

  int32_t selectedX_ = 0, selectedZ_ = 0;
  uint16_t selectedHeading_ = 0, selectedLength_ = 0;
  uint8_t selectedRunwayId_ = 0;
  char frequencyText_[8] = "";
  char messageText_[136] = "";  // a name of 99, a blank and a kind name of 31
  char latitudeText_[80] = "";
  char longitudeText_[80] = "";
  std::vector<uint8_t> image_;
  size_t fileSize_ = 0;
  std::vector<FacilityEntry> entries_;
  FacilityEntry current_;
  AirportDetailHead airport_{};
  StationDetail ndb_{}, vor_{}, ils_{};
  IntersectionDetail intersection_{};
  std::vector<RunwayRecord> runways_;
  // Row to entry per list; rows beyond the map are not ours.
  std::vector<int32_t> rowMaps_[facility::kListCount];
};

extern FacilityDirectory gFacilityDirectory;

// The facility dialogs live above navigation; they hand their runners in at start-up. A
// runner missing leaves its run with nothing chosen.
using FacilityDialogRunner = void (*)(plat::Hwnd parent, FacilityDirectory& directory);
void SetFacilityDialogRunners(FacilityDialogRunner airportsWizard,
                              FacilityDialogRunner navAidSheet);

// The directory's side of the facility dialogs: the information fields of the airport and
// station pages, the runway list, and what the set-up dialogs' OK buttons apply.
#include <cstdio>
#include <cstring>
#include <string>

#include "app/services/UiServices.h"
#include "navigation/FacilityDirectory.h"
#include "navigation/MapProjection.h"
#include "navigation/NavRadios.h"
#include "navigation/RadioGauges.h"
#include "platform/controls/Button.h"
#include "platform/controls/ListBox.h"
#include "platform/dialog/Dialog.h"
#include "platform/window/Window.h"
#include "resources/common/ids.h"

namespace {

// Both stay null until SetFacilityDialogRunners is called; the run methods test for that.
FacilityDialogRunner gAirportsWizardRunner = nullptr;
FacilityDialogRunner gNavAidSheetRunner = nullptr;

// The label strings at their sizes: airport types, the property, the seven frequency labels
// and the two marks.
struct Labels {
  bool loaded = false;
  std::string frequency[7];  // 496 to 502
  std::string yes, no;
} gLabels;

std::string Label(uint32_t id, size_t size) {
  std::string text = svc::PackText(id);
  // The size counts a terminator, so a size of 32 keeps 31 characters. It must be at least 1, or
  // the subtraction wraps.
  if (text.size() > size - 1) text.resize(size - 1);
  return text;
}

bool IsLetter(char c) {
  // Setting bit 0x20 folds capitals onto small letters, so one range test serves both. A zero byte
  // becomes a blank and a byte from 0x80 up stays above 'z', so neither passes.
  const unsigned char u = static_cast<unsigned char>(c) | 0x20;
  return u >= 'a' && u <= 'z';
}

// Gives a blank where FormatRunwayId gives no character at all, since the rows print it with %c.
char SideLetter(uint8_t id) {
  switch (id >> 6) {
    case 1:
      return 'L';
    case 2:
      return 'R';
    case 3:
      return 'C';
    default:
      return ' ';
  }
}

bool SetText(plat::Hwnd dialog, int id, const char* text) {
  return plat::SetDlgItemText(dialog, id, text) != 0;
}

}  // namespace

void SetFacilityDialogRunners(FacilityDialogRunner airportsWizard,
                              FacilityDialogRunner navAidSheet) {
  gAirportsWizardRunner = airportsWizard;
  gNavAidSheetRunner = navAidSheet;
}

// Label i has the id IDS_FREQ_ATIS + i, so the seven string ids must stay consecutive and in the
// order ShowAirportInfo numbers them.
void FacilityDirectory::LoadStrings() {
  if (gLabels.loaded) return;
  for (int i = 0; i < 7; ++i)
    gLabels.frequency[i] = Label(static_cast<uint32_t>(IDS_FREQ_ATIS + i), 32);
  gLabels.yes = Label(IDS_YES_MARK, 16);
  gLabels.no = Label(IDS_NO_MARK, 16);
  // Before the language library is there nothing is kept: the next call asks again.
  gLabels.loaded = !gLabels.frequency[0].empty();
}

// A list outside the five answers row 0, a usable default, instead of reading past the array.
int32_t FacilityDirectory::GetRememberedRow(int list) const {
  return list >= 0 && list < facility::kListCount ? rememberedRows_[list] : 0;
}

void FacilityDirectory::SetRememberedRow(int list, int32_t row) {
  // A negative row, as a list box reports when nothing is selected, is stored as row 0.
  if (list >= 0 && list < facility::kListCount) rememberedRows_[list] = row < 0 ? 0 : row;
}

// Showing a station also makes it the selected position; the selected heading, length and runway
// id are left alone. The result tells only whether the longitude field was set.
int FacilityDirectory::ShowStationPosition(plat::Hwnd dialog, int32_t x, int32_t z, int latitudeId,
                                           int longitudeId) {
  selectedX_ = x;
  selectedZ_ = z;
  FormatLatLong(latitudeText_, longitudeText_, x, z);
  SetText(dialog, latitudeId, latitudeText_);
  return SetText(dialog, longitudeId, longitudeText_) ? 1 : 0;
}

int FacilityDirectory::ShowAirportInfo(plat::Hwnd dialog, uint32_t entry) {
  // The labels must be there before the marks and frequency columns are built from them.
  LoadStrings();
  if (ReadDetail(dialog, entry, facility::kAirports) != 0) return 1;
  // The elevation is widened with its sign and the last argument asks for signed output, so -12 is
  // shown as -12 and not as a huge number.
  plat::SetDlgItemInt(dialog, IDC_FAC_ELEVATION, static_cast<uint32_t>(airport_.elevation), true);
  if (!runways_.empty()) {
    const RunwayRecord& r = runways_.front();
    selectedHeading_ = r.heading;
    selectedLength_ = r.length;
    selectedRunwayId_ = r.id;
    ShowStationPosition(dialog, r.x, r.z, IDC_FAC_AIRPORT_LAT, IDC_FAC_AIRPORT_LON);
  } else {
    // An airport without runways has no position of its own here, so the position selected earlier
    // is shown again.
    ShowStationPosition(dialog, selectedX_, selectedZ_, IDC_FAC_AIRPORT_LAT, IDC_FAC_AIRPORT_LON);
  }
  plat::ShowWindow(plat::GetDlgItem(dialog, IDC_FAC_AIRPORT_TYPE), plat::kSwHide);
  // Bits 6 and 7 of the flags give the two marks, in that order: 0x40 alone shows the yes mark, a
  // slash and the no mark.
  std::string marks = (airport_.flags & 0x40 ? gLabels.yes : gLabels.no) + "/" +
                      (airport_.flags & 0x80 ? gLabels.yes : gLabels.no);
  SetText(dialog, IDC_FAC_AIRPORT_MARKS, marks.c_str());

  // Three entries fill the first column; the rest go to the second.
  std::string columns[2];
  int entries = 0;
  // A frequency of 0 is skipped and not counted, so later ones move up. If ATIS is missing but the
  // next two are present, the tower is the third entry and still lands in the first column; with
  // all three present it starts the second. FormatFrequency's shared buffer is copied out before
  // the next call overwrites it.
  auto add = [&](int label, uint16_t bcd, bool firstAlways) {
    if (bcd == 0) return;
    char text[96];
    std::snprintf(text, sizeof text, "%s: %s        ", gLabels.frequency[label].c_str(),
                  FormatFrequency(bcd));
    columns[firstAlways || entries < 3 ? 0 : 1] += text;
    ++entries;
  };
  add(0, airport_.atis, true);
  add(1, airport_.second, true);
  add(2, airport_.ground, true);
  add(3, airport_.tower, false);
  // A frequency shared by approach and departure is shown once, under a label of its own. When
  // both are 0 the other branch runs and adds nothing.
  if (airport_.departure != 0 && airport_.departure == airport_.approach) {
    add(4, airport_.departure, false);
  } else {
    add(5, airport_.departure, false);
    add(6, airport_.approach, false);
  }
  SetText(dialog, IDC_FAC_FREQ_COLUMN_1, columns[0].c_str());
  return SetText(dialog, IDC_FAC_FREQ_COLUMN_2, columns[1].c_str()) ? 1 : 0;
}

// Leaves the station's detail in vor_, from which ApplyVorSetup later takes the frequency; the
// page must have been shown before the set-up is applied.
int FacilityDirectory::ShowVorInfo(plat::Hwnd dialog, uint32_t entry) {
  if (ReadDetail(dialog, entry, facility::kVors) != 0) return 1;
  ShowStationPosition(dialog, vor_.x, vor_.z, IDC_FAC_VOR_LAT, IDC_FAC_VOR_LON);
  SetText(dialog, IDC_FAC_VOR_FREQ, FormatFrequency(vor_.frequency));
  return SetText(dialog, IDC_FAC_VOR_KIND, GetKindName(current_.kind)) ? 1 : 0;
}

int FacilityDirectory::ShowNdbInfo(plat::Hwnd dialog, uint32_t entry) {
  if (ReadDetail(dialog, entry, facility::kNdbs) != 0) return 1;
  ShowStationPosition(dialog, ndb_.x, ndb_.z, IDC_FAC_NDB_LAT, IDC_FAC_NDB_LON);
  // NDB frequencies use the kilohertz form, not the one with the implied leading 1 and decimals.
  return SetText(dialog, IDC_FAC_NDB_FREQ, FormatKilohertz(ndb_.frequency)) ? 1 : 0;
}

int FacilityDirectory::ShowIlsInfo(plat::Hwnd dialog, uint32_t entry) {
  if (ReadDetail(dialog, entry, facility::kIls) != 0) return 1;
  ShowStationPosition(dialog, ils_.x, ils_.z, IDC_FAC_ILS_LAT, IDC_FAC_ILS_LON);
  SetText(dialog, IDC_FAC_ILS_FREQ, FormatFrequency(ils_.frequency));
  return SetText(dialog, IDC_FAC_ILS_KIND, GetKindName(current_.kind)) ? 1 : 0;
}

int FacilityDirectory::ShowWaypointInfo(plat::Hwnd dialog, uint32_t entry) {
  if (ReadDetail(dialog, entry, facility::kIntersections) != 0) return 1;
  return ShowStationPosition(dialog, intersection_.x, intersection_.z, IDC_FAC_WPT_LAT,
                             IDC_FAC_WPT_LON);
}

int FacilityDirectory::FillRunwayList(plat::Hwnd dialog, uint32_t entry) {
  // Cleared before the read, so a failure leaves an empty list and not another airport's runways.
  plat::SendDlgItemMessage(dialog, IDC_FAC_RUNWAYS, plat::kLbResetContent, 0, 0);
  if (ReadDetail(dialog, entry, facility::kAirports) != 0) return 1;
  // Row i of the list stands for element i of this table, and ChooseRunway relies on it. The list
  // box must therefore keep the order in which rows are added.
  runwayTable_.assign(runways_.size(), RunwayChoice{});
  // Four stops serve the longest row: length, the X, width and the ILS ident each follow a tab.
  static const int kTabStops[4] = {30, 45, 55, 65};
  plat::SendDlgItemMessage(dialog, IDC_FAC_RUNWAYS, plat::kLbSetTabStops, 4,
                           reinterpret_cast<plat::LParam>(kTabStops));
  for (size_t i = 0; i < runways_.size(); ++i) {
    const RunwayRecord& r = runways_[i];
    char row[64];
    // The ident's five characters carry no terminator of their own.
    if (IsLetter(r.ilsIdent[0])) {
      std::snprintf(row, sizeof row, "%d%c\t%d\tX\t%d\tILS: %.5s", r.id & 0x3F, SideLetter(r.id),
                    r.length, r.width, r.ilsIdent);
    } else {
      std::snprintf(row, sizeof row, "%d%c\t%d\tX\t%d", r.id & 0x3F, SideLetter(r.id), r.length,
                    r.width);
    }
    plat::SendDlgItemMessage(dialog, IDC_FAC_RUNWAYS, plat::kLbAddString, 0,
                             reinterpret_cast<plat::LParam>(row));
    runwayTable_[i] = RunwayChoice{r.x, r.z, r.heading, r.length, r.id};
  }
  // The first runway end is selected at once, so confirming without a click takes that one.
  plat::SendDlgItemMessage(dialog, IDC_FAC_RUNWAYS, plat::kLbSetCurSel, 0, 0);
  return 0;
}

// Needs the table from FillRunwayList, so it must run before Release empties it. A list without a
// selection gives a negative row and is refused.
bool FacilityDirectory::ChooseRunway(plat::Hwnd dialog) {
  const plat::LResult row =
      plat::SendDlgItemMessage(dialog, IDC_FAC_RUNWAYS, plat::kLbGetCurSel, 0, 0);
  if (row < 0 || static_cast<size_t>(row) >= runwayTable_.size()) return false;
  chosenRunwayRow_ = static_cast<int>(row);
  const RunwayChoice& r = runwayTable_[static_cast<size_t>(row)];
  selectedX_ = r.x;
  selectedZ_ = r.z;
  // The table holds these in 32 bits, but they were filled from 16-bit fields, so narrowing loses
  // nothing.
  selectedHeading_ = static_cast<uint16_t>(r.heading);
  selectedLength_ = static_cast<uint16_t>(r.length);
  selectedRunwayId_ = r.id;
  resultFlags_[0] = 1;
  return true;
}

int FacilityDirectory::CourseOfRadial(uint32_t radial, bool inbound) {
  // The radial is reduced before 180 is added, so a huge number cannot wrap. Radial 270 inbound
  // gives 450, then 90; radial 180 inbound gives 0, which is returned as 360.
  const int course = static_cast<int>((radial % 360 + (inbound ? 180 : 0)) % 360);
  return course == 0 ? 360 : course;
}

void FacilityDirectory::ApplyVorSetup(plat::Hwnd dialog, bool nav1, bool nav2) {
  if (nav1) gRadioPanel.nav1Radio.SetActiveFromBcd(vor_.frequency);
  if (nav2) gRadioPanel.nav2Radio.SetActiveFromBcd(vor_.frequency);
  if (plat::IsDlgButtonChecked(dialog, IDC_VORSET_SET_OBS) == plat::kBstChecked) {
    const uint32_t radial = plat::GetDlgItemInt(dialog, IDC_VORSET_RADIAL, nullptr, false);
    const int course = CourseOfRadial(
        radial, plat::IsDlgButtonChecked(dialog, IDC_VORSET_INBOUND) == plat::kBstChecked);
    gNavRadios.ClearSelection();
    gRadioPanel.nav1Radio.Select();
    // The card turns against the course: 90 sets it to 270, and 360 sets it to 0. As the course
    // lies in 1 to 360, the card stays within 0 to 359.
    gRadioPanel.nav1Cdi.SetCardHeading(static_cast<int16_t>(360 - course));
    gNavRadios.SetObs1Degrees(course);
    gNavRadios.StoreDegreesAsAngle();
  }
  // Comes last so that it works with the frequencies and course set above; it runs whichever boxes
  // are ticked.
  gNavRadios.RetuneNav1AndNav2();
}

int FacilityDirectory::RunAirportsWizard(plat::Hwnd parent) {
  // Cleared first, so that a cancelled wizard or a missing runner does not return an earlier run's
  // success.
  resultFlags_[0] = 0;
  if (gAirportsWizardRunner) gAirportsWizardRunner(parent, *this);
  // Release leaves the flags and the selected position alone, so the result below and the chosen
  // runway outlive the directory.
  Release();
  return static_cast<int>(resultFlags_[0]);
}

int FacilityDirectory::RunNavAidDialog(plat::Hwnd parent) {
  resultFlags_[0] = resultFlags_[1] = 0;
  if (gNavAidSheetRunner) gNavAidSheetRunner(parent, *this);
  Release();
  // Both flags are required: AcceptNavAidSetup sets the two together, while ChooseRunway sets only
  // the first.
  return resultFlags_[0] && resultFlags_[1] ? 1 : 0;
}

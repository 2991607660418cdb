/*
 * Puts the aircraft at a bearing and distance from a VOR, NDB, ILS or intersection and starts the
 * flight there. A dialog opens with the aircraft's own altitude and magnetic heading, and
 * TakeField keeps its edits as limited numbers. OK builds a Placement, hands it to StartFlightAt
 * and then deals with the radios, which need the new place. The dialogs work in magnetic degrees,
 * while a Placement holds 16-bit world angles; adding the magnetic correction leads from the first
 * to the second. A dialog ends with 1 through Accept and with 0 when cancelled.
 */
#include "dialogs/facility/StationSetup.h"
#include "navigation/chart/MagneticVariation.h"

#include <cmath>
#include <cstring>
#include <string>

#include "aircraft/Aircraft.h"
#include "app/World.h"
#include "app/display/MouseCursor.h"
#include "app/services/AircraftServices.h"
#include "app/services/NavigationServices.h"
#include "atc/AirportData.h"
#include "navigation/FacilityDirectory.h"
#include "navigation/NavAidDatabase.h"
#include "navigation/NavRadios.h"
#include "navigation/RadioGauges.h"
#include "platform/controls/Button.h"
#include "platform/controls/Edit.h"
#include "platform/controls/UpDown.h"
#include "platform/dialog/Dialog.h"
#include "platform/kernel/System.h"
#include "platform/window/Window.h"
#include "resources/common/ids.h"

namespace {

constexpr double kUnitsPerDegree = 182.04;
constexpr double kWorldPerNauticalMile = 474112.0;  // 1852 m in 1/256 m

constexpr uint32_t kVorSetupHelp = 20023;
constexpr uint32_t kNdbSetupHelp = 20024;
constexpr uint32_t kIlsSetupHelp = 20025;
constexpr uint32_t kWptSetupHelp = 20026;

// A full turn is the 16-bit range: 90 gives 16384, a quarter of it, and 360 gives 65534. The step
// through int32_t keeps the conversion defined should the product exceed 65535.
uint16_t DegreesToAngle(int degrees) {
  return static_cast<uint16_t>(static_cast<int32_t>(degrees * kUnitsPerDegree + 0.5));
}

int AngleToDegrees(uint16_t angle) { return static_cast<int>(angle / kUnitsPerDegree + 0.5); }

bool Checked(plat::Hwnd window, int id) {
  return plat::IsDlgButtonChecked(window, id) == plat::kBstChecked;
}

void Check(plat::Hwnd window, int id, bool on) {
  plat::CheckDlgButton(window, id, on ? plat::kBstChecked : plat::kBstUnchecked);
}

void ShowNumber(plat::Hwnd window, int id, int value) {
  plat::SetDlgItemInt(window, id, static_cast<uint32_t>(value), false);
}

}  // namespace

namespace setup {

// An edit that is empty or holds no number reads as 0, which becomes 1; 400 becomes 360.
int LimitDegrees(uint32_t typed) {
  return typed < 1 ? 1 : typed > 360 ? 360 : static_cast<int>(typed);
}

int LimitAltitude(uint32_t typed) {
  return typed < 1 ? 1 : typed > kMaxAltitude ? kMaxAltitude : static_cast<int>(typed);
}

// Unlike in the other two limits, zero is kept: it puts the aircraft right over the station.
int LimitDistance(uint32_t typed, int limit) {
  return typed > static_cast<uint32_t>(limit) ? limit : static_cast<int>(typed);
}

// Remainders take the sign of the dividend, so 360 is added before the second one: -90 gives 270,
// 540 gives 180. North comes out as 360, never 0.
int WrapDegrees(int degrees) {
  const int d = ((degrees % 360) + 360) % 360;
  return d == 0 ? 360 : d;
}

int AircraftAltitudeFeet() {
  svc::FlightModelService& fm = svc::FlightModel();
  // The sum of position and terrain offset becomes feet in two factors: 78029 / 100.584 *
  // 1.2890625 gives 1000. Results below 1 are raised to 1, the lowest altitude the dialogs take.
  const double grid = (static_cast<double>(fm.GetPositionY()) + fm.GetTerrainOffset()) / 100.584;
  const int feet = static_cast<int>(grid * 1.2890625 + 0.5);
  return feet < 1 ? 1 : feet;
}

int AircraftMagneticHeading() {
  const int16_t correction = svc::Navigation().GetNavOutputs().magneticCorrection;
  // Subtracting the correction turns a world heading into a magnetic one, and the 16-bit cast
  // wraps it: 0x0100 less 0x0200 is 0xFF00, shown as 359.
  const uint16_t magnetic = static_cast<uint16_t>(svc::FlightModel().GetHeading() - correction);
  return WrapDegrees(AngleToDegrees(magnetic));
}

// The chart's variation tiles answer for any point of the region, the station's own.
int16_t MagneticCorrectionAt(int32_t x, int32_t z) {
  int16_t variation = 0, convergence = 0;
  GetMagneticVariation(x, z, variation, convergence);
  // Both parts count, because world angles differ from magnetic ones by the variation and the grid
  // convergence together. Add the sum to go from magnetic to world, subtract it to go back.
  return static_cast<int16_t>(variation + convergence);
}

namespace {

// bearing and correction are world angles.
Placement PlaceFrom(int32_t x, int32_t z, uint16_t bearing, int distanceNm, int altitudeFt,
                    int headingDegrees, int16_t correction) {
  double outX = 0.0, outZ = 0.0;
  // The bearing goes to the offset in whole degrees, while the heading below keeps the 16-bit
  // resolution. Ten miles are 4741120 world units.
  atc::OffsetByHeading(x, z, AngleToDegrees(bearing), distanceNm * kWorldPerNauticalMile, &outX,
                       &outZ);
  Placement p;
  p.x = static_cast<int32_t>(outX);
  p.z = static_cast<int32_t>(outZ);
  // Feet to metres to 1/256 metre: 3280 ft is 1000 m, stored as 256000.
  p.altitude = static_cast<int32_t>(altitudeFt / 3.28 * 256.0);
  // The heading asked for is magnetic, so the correction at the station is added, not the one at
  // the aircraft's old place.
  p.heading = static_cast<uint16_t>(DegreesToAngle(headingDegrees) + correction);
  p.fromX = x;
  p.fromZ = z;
  return p;
}

}  // namespace

Placement PlaceOnRadial(int32_t x, int32_t z, int radial, int distanceNm, int altitudeFt,
                        int headingDegrees) {
  const int16_t correction = MagneticCorrectionAt(x, z);
  return PlaceFrom(x, z, static_cast<uint16_t>(DegreesToAngle(radial) + correction), distanceNm,
                   altitudeFt, headingDegrees, correction);
}

Placement PlaceOnApproach(int32_t x, int32_t z, int course, int distanceNm, int altitudeFt,
                          int headingDegrees) {
  const int16_t correction = MagneticCorrectionAt(x, z);
  // 0x8000 is half a turn, so the aircraft is put before the point and the course leads towards
  // it: course 90 without a correction places it on bearing 270. The cast wraps a sum beyond 16
  // bits.
  return PlaceFrom(x, z, static_cast<uint16_t>(DegreesToAngle(course) + correction + 0x8000),
                   distanceNm, altitudeFt, headingDegrees, correction);
}

void StartFlightAt(const Placement& place) {
  MouseCursor::ShowWait();
  // Copied before the start and put back after it, so the flight keeps its name across
  // StartEnRouteFlight.
  const std::string flightName = svc::FlightFile().GetCurrentFlightName();
  if (Aircraft* aircraft = GetAircraft()) aircraft->StartEnRouteFlight();
  svc::FlightFile().SetCurrentFlightName(flightName);
  svc::FlightModelService& fm = svc::FlightModel();
  // The placement follows the start, so it has the last word on where the aircraft is.
  fm.SetPosition(place.x, place.z);
  fm.SetAltitude(place.altitude);
  fm.SetHeading(place.heading);
  gWorld.UpdateTerrainArea(1);
  plat::DebugPrintf("Nav-aid set-up: aircraft at %d, %d from %d, %d, altitude %d, heading %u\n",
                    place.x, place.z, place.fromX, place.fromZ, place.altitude, place.heading);
}

// Finds the identifier in a list text: "I-ABC Field" and "Field (I-ABC)" give I-ABC, "Field (ABC)"
// gives ABC. A parenthesis with Rwy somewhere after it is not taken for an identifier, so "ABC
// (Rwy 9)" is read from its beginning and gives ABC.
void IlsIdentFromItem(const char* item, char* ident, int size) {
  if (size <= 0) return;
  ident[0] = 0;
  if (!item) return;
  const char* from = item;
  if (std::strncmp(item, "I-", 2) != 0) {
    if (const char* dash = std::strstr(item, "I-")) {
      from = dash;
    } else if (const char* open = std::strchr(item, '(')) {
      if (!std::strstr(open, "Rwy")) from = open + 1;
    }
  }
  int n = 0;
  while (from[n] && from[n] != ')' && from[n] != ' ' && n < size - 1) {
    ident[n] = from[n];
    ++n;
  }
  ident[n] = 0;
}

int FindIlsRecord(const char* ident) {
  if (!ident || !ident[0]) return -1;
  const IlsRecord* records = gNavAidDatabase.GetIls();
  for (int32_t i = 0; i < gNavAidDatabase.GetIlsCount(); ++i) {
    // An identifier shorter than the field makes the comparison include its terminator, so "ABC"
    // does not match a record "ABCD"; one that fills the field or is longer matches nothing. Of
    // several equal records the first is returned.
    if (std::strncmp(records[i].ident, ident, sizeof records[i].ident) == 0 &&
        std::strlen(ident) < sizeof records[i].ident)
      return i;
  }
  return -1;
}

}  // namespace setup

// ---- What the four share ----

StationSetupDialog::StationSetupDialog(const char* templateName, uint32_t helpContext,
                                       int distanceLimit)
    : Dialog(templateName, PAL_NAVAID_SETUP),
      helpContext_(helpContext),
      distanceLimit_(distanceLimit) {}

// Shared start of the four dialogs' OnInitDialog. The edit ids must be set by then, which the
// constructors do. The heading is computed but not shown here; the dialogs show it through
// ArmSpin.
plat::LResult StationSetupDialog::InitSetup(plat::Hwnd window) {
  const plat::LResult result = Dialog::OnInitDialog(window);
  plat::SetWindowLongPtr(window, plat::kDwlpUser, helpContext_);
  SetHelpButtonId(kIdcHelpButton);
  distance_ = 0;
  ShowNumber(window, distanceEdit_, distance_);
  altitude_ = setup::AircraftAltitudeFeet();
  ShowNumber(window, altitudeEdit_, altitude_);
  heading_ = setup::AircraftMagneticHeading();
  return result;
}

void StationSetupDialog::ArmSpin(int spin, int edit, int value) {
  const plat::Hwnd w = GetWindow();
  // The low word holds the upper limit and the high word the lower, so the up arrow raises the
  // number.
  plat::SendDlgItemMessage(w, spin, plat::kUdmSetRange, 0, plat::MakeLParam(360, 1));
  plat::SendDlgItemMessage(w, spin, plat::kUdmSetPos, 0,
                           plat::MakeLParam(static_cast<uint32_t>(value), 0));
  plat::SendDlgItemMessage(w, spin, plat::kUdmSetBuddy,
                           reinterpret_cast<plat::WParam>(plat::GetDlgItem(w, edit)), 0);
  // The position was set before the edit became the buddy, so the number is written to the edit
  // separately.
  ShowNumber(w, edit, value);
}

// The pointer stays null for the distance, because its limit needs the dialog's own maximum as a
// second argument. True means that the id is one of the dialog's edits, whatever the notification,
// so the caller stops there.
bool StationSetupDialog::TakeField(int id, int notifyCode) {
  int* field = nullptr;
  int (*limit)(uint32_t) = nullptr;
  if (id == courseEdit_) {
    field = &course_;
    limit = setup::LimitDegrees;
  } else if (id == headingEdit_) {
    field = &heading_;
    limit = setup::LimitDegrees;
  } else if (id == altitudeEdit_) {
    field = &altitude_;
    limit = setup::LimitAltitude;
  } else if (id != distanceEdit_) {
    return false;
  }
  if (notifyCode != plat::kEnChange && notifyCode != plat::kEnUpdate &&
      notifyCode != plat::kEnKillFocus)
    return true;
  const uint32_t typed = plat::GetDlgItemInt(GetWindow(), id, nullptr, false);
  const int value = field ? limit(typed) : setup::LimitDistance(typed, distanceLimit_);
  if (field) {
    *field = value;
  } else {
    distance_ = value;
  }
  // The edit is corrected when it is left, not while typing, which would get in the way: 400 is
  // stored as 360 at once but shown as 400 until then.
  if (notifyCode == plat::kEnKillFocus && static_cast<uint32_t>(value) != typed)
    ShowNumber(GetWindow(), id, value);
  return true;
}

void StationSetupDialog::Accept() {
  if (directory_) directory_->AcceptNavAidSetup();
  EndDialog(1);
}

// ---- VOR: a radial ----

VorSetupDialog::VorSetupDialog()
    : StationSetupDialog("VorSetup", kVorSetupHelp, setup::kVorDistance) {
  courseEdit_ = IDC_VORSET_RADIAL;
  headingEdit_ = IDC_VORSET_HEADING;
  distanceEdit_ = IDC_VORSET_DISTANCE;
  altitudeEdit_ = IDC_VORSET_ALTITUDE;
}

plat::LResult VorSetupDialog::OnInitDialog(plat::Hwnd window) {
  const plat::LResult result = InitSetup(window);
  // With neither NAV radio chosen there is no OBS to set, so the box is greyed.
  if (gSetupTuneNav1 || gSetupTuneNav2) {
    Check(window, IDC_VORSET_SET_OBS, true);
  } else {
    plat::EnableWindow(plat::GetDlgItem(window, IDC_VORSET_SET_OBS), false);
  }
  ArmSpin(IDC_VORSET_HEADING_SPIN, IDC_VORSET_HEADING, heading_);
  Check(window, IDC_VORSET_INBOUND, true);
  // Flying heading 90 towards the station means being on radial 270, so the opening radial is the
  // heading's opposite and inbound is the matching choice.
  course_ = setup::WrapDegrees(heading_ + 180);
  ArmSpin(IDC_VORSET_RADIAL_SPIN, IDC_VORSET_RADIAL, course_);
  return result;
}

plat::LResult VorSetupDialog::OnCommand(int notifyCode, int id, plat::Hwnd control) {
  const plat::Hwnd w = GetWindow();
  switch (id) {
    case IDC_VORSET_INBOUND:
      // Typing a new radial does not change the heading; these two choices derive it, opposite to
      // the radial for inbound and equal for outbound: radial 270 gives 90 or 270.
      heading_ = setup::WrapDegrees(course_ + 180);
      ArmSpin(IDC_VORSET_HEADING_SPIN, IDC_VORSET_HEADING, heading_);
      Check(w, IDC_VORSET_INBOUND, true);
      Check(w, IDC_VORSET_OUTBOUND, false);
      return 1;
    case IDC_VORSET_OUTBOUND:
      heading_ = course_;
      ArmSpin(IDC_VORSET_HEADING_SPIN, IDC_VORSET_HEADING, heading_);
      Check(w, IDC_VORSET_OUTBOUND, true);
      Check(w, IDC_VORSET_INBOUND, false);
      return 1;
    case plat::kIdOk: {
      if (!directory_) return 1;
      const int radial =
          setup::LimitDegrees(plat::GetDlgItemInt(w, IDC_VORSET_RADIAL, nullptr, false));
      const int32_t x = directory_->GetVorX(), z = directory_->GetVorZ();
      setup::StartFlightAt(setup::PlaceOnRadial(x, z, radial, distance_, altitude_, heading_));
      // After the move: the receivers answer for the new place.
      directory_->ApplyVorSetup(w, gSetupTuneNav1 != 0, gSetupTuneNav2 != 0);
      gNavRadios.SyncObs();
      Accept();
      return 1;
    }
    case plat::kIdCancel:
    case kIdcCloseButton:
      EndDialog(0);
      return 1;
    default:
      if (TakeField(id, notifyCode)) return 1;
      return Dialog::OnCommand(notifyCode, id, control);
  }
}

// ---- NDB: a bearing ----

NDBSetupDialog::NDBSetupDialog()
    : StationSetupDialog("NDBSetup", kNdbSetupHelp, setup::kNdbDistance) {
  courseEdit_ = IDC_SETUP_COURSE;
  headingEdit_ = IDC_SETUP_HEADING;
  distanceEdit_ = IDC_SETUP_DISTANCE;
  altitudeEdit_ = IDC_SETUP_ALTITUDE;
}

plat::LResult NDBSetupDialog::OnInitDialog(plat::Hwnd window) {
  const plat::LResult result = InitSetup(window);
  Check(window, IDC_SETUP_FIRST_CHOICE, true);
  Check(window, IDC_NDBSET_TUNE_ADF, true);
  ArmSpin(IDC_SETUP_HEADING_SPIN, IDC_SETUP_HEADING, heading_);
  course_ = setup::WrapDegrees(heading_ + 180);
  ArmSpin(IDC_SETUP_COURSE_SPIN, IDC_SETUP_COURSE, course_);
  return result;
}

plat::LResult NDBSetupDialog::OnCommand(int notifyCode, int id, plat::Hwnd control) {
  const plat::Hwnd w = GetWindow();
  switch (id) {
    case IDC_SETUP_FIRST_CHOICE:
      if (!Checked(w, id)) return 1;
      Check(w, IDC_SETUP_SECOND_CHOICE, false);
      heading_ = setup::WrapDegrees(course_ + 180);
      ArmSpin(IDC_SETUP_HEADING_SPIN, IDC_SETUP_HEADING, heading_);
      return 1;
    case IDC_SETUP_SECOND_CHOICE:
      if (!Checked(w, id)) return 1;
      Check(w, IDC_SETUP_FIRST_CHOICE, false);
      heading_ = course_;
      ArmSpin(IDC_SETUP_HEADING_SPIN, IDC_SETUP_HEADING, heading_);
      return 1;
    case IDC_SETUP_COURSE:
      TakeField(id, notifyCode);
      // The heading's spin control is armed afresh beside the bearing being typed.
      plat::SendDlgItemMessage(w, IDC_SETUP_HEADING_SPIN, plat::kUdmSetRange, 0,
                               plat::MakeLParam(360, 1));
      plat::SendDlgItemMessage(w, IDC_SETUP_HEADING_SPIN, plat::kUdmSetPos, 0,
                               plat::MakeLParam(static_cast<uint32_t>(heading_), 0));
      plat::SendDlgItemMessage(
          w, IDC_SETUP_HEADING_SPIN, plat::kUdmSetBuddy,
          reinterpret_cast<plat::WParam>(plat::GetDlgItem(w, IDC_SETUP_HEADING)), 0);
      return 1;
    case plat::kIdOk: {
      if (!directory_) return 1;
      const int32_t x = directory_->GetNdbX(), z = directory_->GetNdbZ();
      // The bearing from the beacon is a radial of it.
      setup::StartFlightAt(setup::PlaceOnRadial(x, z, course_, distance_, altitude_, heading_));
      // The box can clear the shared choice but not set it, so the ADF is tuned only if the page's
      // choice was on as well.
      gSetupTuneAdf = Checked(w, IDC_NDBSET_TUNE_ADF) ? gSetupTuneAdf : 0;
      if (gSetupTuneAdf) {
        gRadioPanel.adfRadio.SetActiveFromBcd(directory_->GetNdbFrequency());
        gNavRadios.RetuneAdf();
      }
      Accept();
      return 1;
    }
    case plat::kIdCancel:
    case kIdcCloseButton:
      EndDialog(0);
      return 1;
    default:
      if (TakeField(id, notifyCode)) return 1;
      return Dialog::OnCommand(notifyCode, id, control);
  }
}

// ---- ILS: a course from the glideslope point or the outer marker ----

ILSSetupDialog::ILSSetupDialog()
    : StationSetupDialog("ILSSetup", kIlsSetupHelp, setup::kIlsDistance) {
  courseEdit_ = IDC_SETUP_COURSE;
  headingEdit_ = IDC_SETUP_HEADING;
  distanceEdit_ = IDC_SETUP_DISTANCE;
  altitudeEdit_ = IDC_SETUP_ALTITUDE;
}

const IlsRecord* ILSSetupDialog::Record() const {
  // The index comes from the page and is checked against the table whenever it is used; null means
  // no usable ILS, and OK then does nothing.
  if (ilsIndex_ < 0 || ilsIndex_ >= gNavAidDatabase.GetIlsCount()) return nullptr;
  return &gNavAidDatabase.GetIls()[ilsIndex_];
}

plat::LResult ILSSetupDialog::OnInitDialog(plat::Hwnd window) {
  const plat::LResult result = InitSetup(window);
  Check(window, IDC_SETUP_FIRST_CHOICE, true);
  const IlsRecord* r = Record();
  // A marker at 0, 0 counts as absent, and the start from it is then not offered.
  if (!r || (r->markers[2][0] == 0 && r->markers[2][1] == 0))
    plat::EnableWindow(plat::GetDlgItem(window, IDC_SETUP_SECOND_CHOICE), false);
  if (r) {
    const int16_t correction = setup::MagneticCorrectionAt(r->referenceX, r->referenceZ);
    // The stored course is a world angle, so the correction at the ILS is subtracted: 16896 less
    // 512 is 16384, shown as 90.
    course_ =
        setup::WrapDegrees(AngleToDegrees(static_cast<uint16_t>(r->localizerCourse - correction)));
  }
  ArmSpin(IDC_SETUP_COURSE_SPIN, IDC_SETUP_COURSE, course_);
  heading_ = course_;
  ArmSpin(IDC_SETUP_HEADING_SPIN, IDC_SETUP_HEADING, heading_);
  return result;
}

plat::LResult ILSSetupDialog::OnCommand(int notifyCode, int id, plat::Hwnd control) {
  const plat::Hwnd w = GetWindow();
  switch (id) {
    case IDC_SETUP_FIRST_CHOICE:
      // The other box is set to the opposite of the clicked one, so exactly one of the two is
      // checked.
      Check(w, IDC_SETUP_SECOND_CHOICE, !Checked(w, id));
      return 1;
    case IDC_SETUP_SECOND_CHOICE:
      Check(w, IDC_SETUP_FIRST_CHOICE, !Checked(w, id));
      return 1;
    case plat::kIdOk: {
      const IlsRecord* r = Record();
      if (!r) return 1;
      // The marker is tested again, because unchecking the first box checks the second even when
      // it is greyed.
      const bool fromMarker =
          Checked(w, IDC_SETUP_SECOND_CHOICE) && (r->markers[2][0] != 0 || r->markers[2][1] != 0);
      const int32_t x = fromMarker ? r->markers[2][0] : r->referenceX;
      const int32_t z = fromMarker ? r->markers[2][1] : r->referenceZ;
      setup::StartFlightAt(setup::PlaceOnApproach(x, z, course_, distance_, altitude_, heading_));
      const int key = r->key;
      if (gSetupTuneNav1) gRadioPanel.nav1Radio.SetActiveFrequency(key);
      if (gSetupTuneNav2) gRadioPanel.nav2Radio.SetActiveFrequency(key);
      const int type = svc::Aircraft().GetType();
      gRadioPanel.headingCard.SetCourse(static_cast<int16_t>(type == 0 || type == 5 ? 0 : course_));
      gNavRadios.RetuneNav1AndNav2();
      Accept();
      return 1;
    }
    case plat::kIdCancel:
    case kIdcCloseButton:
      EndDialog(0);
      return 1;
    default:
      if (TakeField(id, notifyCode)) return 1;
      return Dialog::OnCommand(notifyCode, id, control);
  }
}

// ---- Intersection: towards it on the heading ----

WPTSetupDialog::WPTSetupDialog()
    : StationSetupDialog("WPTSetup", kWptSetupHelp, setup::kWaypointDistance) {
  headingEdit_ = IDC_SETUP_HEADING;
  distanceEdit_ = IDC_SETUP_DISTANCE;
  altitudeEdit_ = IDC_SETUP_ALTITUDE;
  // There is no course edit here, and -1 keeps TakeField from matching a control to it.
  courseEdit_ = -1;
}

plat::LResult WPTSetupDialog::OnInitDialog(plat::Hwnd window) {
  const plat::LResult result = InitSetup(window);
  ArmSpin(IDC_SETUP_HEADING_SPIN, IDC_SETUP_HEADING, heading_);
  return result;
}

plat::LResult WPTSetupDialog::OnCommand(int notifyCode, int id, plat::Hwnd control) {
  switch (id) {
    case plat::kIdOk:
    case IDC_WPTSET_PLACE: {
      if (!directory_) return 1;
      const int32_t x = directory_->GetIntersectionX(), z = directory_->GetIntersectionZ();
      // Flying the heading leads to the intersection.
      setup::StartFlightAt(setup::PlaceOnRadial(x, z, setup::WrapDegrees(heading_ + 180), distance_,
                                                altitude_, heading_));
      // No radio is chosen in this dialog; the NAV receivers are retuned because the aircraft has
      // moved.
      gNavRadios.RetuneNav1AndNav2();
      Accept();
      return 1;
    }
    case plat::kIdCancel:
    case kIdcCloseButton:
      EndDialog(0);
      return 1;
    default:
      if (TakeField(id, notifyCode)) return 1;
      return Dialog::OnCommand(notifyCode, id, control);
  }
}

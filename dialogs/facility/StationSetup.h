// The four station set-up dialogs of the nav-aid sheet: the user gives the aircraft's place
// relative to a VOR (radial), an NDB (bearing), an ILS (course from the glideslope point or
// the outer marker) or an intersection, with distance, altitude and heading; OK starts the
// flight there with the chosen radios tuned and accepts the set-up.
#pragma once

#include <cstdint>

#include "ui/Dialog.h"

class FacilityDirectory;
struct IlsRecord;

namespace setup {

// What a field holds: a course, radial, bearing or heading 1 to 360, an altitude 1 to
// 30000 feet, and each dialog's own distance limit in nautical miles.
constexpr int kMaxAltitude = 30000;
constexpr int kVorDistance = 130;
constexpr int kNdbDistance = 75;
constexpr int kIlsDistance = 28;
constexpr int kWaypointDistance = 200;

int LimitDegrees(uint32_t typed);
int LimitAltitude(uint32_t typed);
int LimitDistance(uint32_t typed, int limit);
// 1 to 360; 0 and 360 both give 360.
int WrapDegrees(int degrees);

// The aircraft as the set-up dialogs show it: altitude in feet, magnetic heading 1 to 360.
int AircraftAltitudeFeet();
int AircraftMagneticHeading();

// Magnetic variation plus grid convergence at a world position, as a 16-bit angle.
int16_t MagneticCorrectionAt(int32_t x, int32_t z);

// The place a placement computes: world x and z, flight-model altitude and heading.
struct Placement {
  int32_t x = 0, z = 0;
  int32_t altitude = 0;
  uint16_t heading = 0;
  int32_t fromX = 0, fromZ = 0;  // the point it was measured from
};
// distanceNm out from a station on its magnetic radial, at altitudeFt with a magnetic
// heading; and out from a start point against a magnetic course (the approach side). The
// variation and convergence at the point turn the magnetic angles into world angles.
Placement PlaceOnRadial(int32_t x, int32_t z, int radial, int distanceNm, int altitudeFt,
                        int headingDegrees);
Placement PlaceOnApproach(int32_t x, int32_t z, int course, int distanceNm, int altitudeFt,
                          int headingDegrees);
// The en-route configuration of the aircraft type (the flight a restart reloads stays), the
// aircraft moved to the placement and the scenery brought round it.
void StartFlightAt(const Placement& place);

// The ident an ILS list item names: "Alpha (I-ABC) Rwy 9" gives "I-ABC", "Bravo (IBRV)"
// "IBRV", "I-XYZ Foo" "I-XYZ"; empty when the text names none.
void IlsIdentFromItem(const char* item, char* ident, int size);
// The first ILS record of the database with exactly that ident, or -1.
int FindIlsRecord(const char* ident);

}  // namespace setup

// What the four dialogs share: the directory, the fields and their limits.
class StationSetupDialog : public Dialog {
 public:
  StationSetupDialog(const char* templateName, uint32_t helpContext, int distanceLimit);
  void SetContext(FacilityDirectory* directory) { directory_ = directory; }
  int GetDistance() const { return distance_; }
  int GetAltitude() const { return altitude_; }
  int GetHeading() const { return heading_; }
  int GetCourse() const { return course_; }

 protected:
  plat::LResult InitSetup(plat::Hwnd window);
  // The spin control with range 1 to 360 at the value, its buddy the edit.
  void ArmSpin(int spin, int edit, int value);
  // An edit of a limited field: every notification takes the limited number, losing the
  // focus writes it back. True when the id was one of the dialog's fields.
  bool TakeField(int id, int notifyCode);
  // Ends with the placement taken and the set-up accepted.
  void Accept();

  FacilityDirectory* directory_ = nullptr;
  int distance_ = 0;
  int altitude_ = 1;
  int heading_ = 360;
  int course_ = 360;  // radial, bearing or course
  int courseEdit_ = 0;
  int headingEdit_ = 0;
  int distanceEdit_ = 0;
  int altitudeEdit_ = 0;

 private:
  uint32_t helpContext_;
  int distanceLimit_;
};

class VorSetupDialog : public StationSetupDialog {
 public:
  VorSetupDialog();
  plat::LResult OnInitDialog(plat::Hwnd window) override;
  plat::LResult OnCommand(int notifyCode, int id, plat::Hwnd control) override;
};

class NDBSetupDialog : public StationSetupDialog {
 public:
  NDBSetupDialog();
  plat::LResult OnInitDialog(plat::Hwnd window) override;
  plat::LResult OnCommand(int notifyCode, int id, plat::Hwnd control) override;
};

class ILSSetupDialog : public StationSetupDialog {
 public:
  ILSSetupDialog();
  void SetIlsIndex(int index) { ilsIndex_ = index; }
  plat::LResult OnInitDialog(plat::Hwnd window) override;
  plat::LResult OnCommand(int notifyCode, int id, plat::Hwnd control) override;

 private:
  const IlsRecord* Record() const;
  int ilsIndex_ = -1;
};

class WPTSetupDialog : public StationSetupDialog {
 public:
  WPTSetupDialog();
  plat::LResult OnInitDialog(plat::Hwnd window) override;
  plat::LResult OnCommand(int notifyCode, int id, plat::Hwnd control) override;
};

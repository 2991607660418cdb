/*
 * Simulates the aircraft's two NAV receivers, the ADF and the DME, turning the aircraft's position
 * and the tuned stations into needle, flag and readout values on the panel gauges. RetuneStep
 * decides which receivers have a station and records that in receiving_; Update then runs the
 * receivers in turn. The geometry methods pass results through shared members such as
 * currentRadial_, currentDeviation_ and lastDistance_, which the next receiver overwrites, so each
 * receiver must finish writing its outputs before another starts. Angles are 16-bit fractions of a
 * circle, 65536 to the full turn, so that adding and subtracting them wraps by itself.
 */
#include "navigation/NavRadios.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "app/services/ShellServices.h"
#include "navigation/NavAidDatabase.h"
#include "navigation/NavEnvironment.h"
#include "platform/kernel/System.h"

NavRadios gNavRadios;
uint16_t gGpsReferenceRadial = 0;

namespace {

// Angle units in one degree, 65536 / 360 cut to two decimals; 90 degrees gives 16384 after
// rounding, and 360 gives 65534, just short of a full turn.
constexpr double kUnitsPerDegree = 182.04;
// World units (1/256 metre) to nautical miles, as the radios measure them.
constexpr double kWorldToNm = 3.2808 / 256.0 / 5280.0 / 1.15;
constexpr double kFeetToWorld = 256.0 / 3.2808;
constexpr int32_t kNdbRangeNm = 75;
constexpr int32_t kLocalizerRangeNm = 28;
// Updates between two DME samples; the 1800 in SampleDme depends on this count.
constexpr uint8_t kDmeCountdown = 12;

// Types 1 to 4 show NAV1 on the heading card instead of nav1Cdi. Types 3 and 4 are a subset of
// these that also drive the attitude gauge and a two-needle RMI, so code testing both must expect
// both to hold.
bool HasHsi(int type) { return type >= 1 && type <= 4; }
bool HasRmi(int type) { return type == 3 || type == 4; }

// The first octant of the arctangent, 0 to an eighth of a circle, for ratios 0 to 1.
struct AtanTable {
  uint16_t entries[129];
  AtanTable() {
    for (int i = 0; i <= 128; ++i) {
      entries[i] = static_cast<uint16_t>(std::atan(i / 128.0) * 32768.0 / 3.14159265358979 + 0.5);
    }
  }
};

uint16_t FirstOctant(uint64_t small, uint64_t large) {
  static const AtanTable table;
  if (large == 0) return 0;
  const uint64_t scaled = small * 128 * 256 / large;  // 8 bits of fraction between entries
  const uint64_t index = scaled >> 8;
  // A ratio of exactly 1 lands on the last entry, where reading index + 1 would run past the
  // table.
  if (index >= 128) return table.entries[128];
  const uint32_t low = table.entries[index];
  const uint32_t high = table.entries[index + 1];
  return static_cast<uint16_t>(low + ((high - low) * (scaled & 255) + 128) / 256);
}

int RoundAway(double v) { return static_cast<int>(v < 0 ? v - 0.5 : v + 0.5); }

// The result is truncated, not rounded, and x0 must differ from x1.
int32_t Interpolate(double x, double x0, double y0, double x1, double y1) {
  return static_cast<int32_t>(y0 + (x - x0) * (y1 - y0) / (x1 - x0));
}

// Height in feet above the station and the reception range there in nautical miles. Tables must be
// sorted by rising height, because the search stops at the first point that is high enough.
struct RangePoint {
  double height;
  double range;
};

// The range over straight lines between the points; each segment includes its upper
// height; 0 above the last.
template <size_t N>
int32_t RangeFromTable(const RangePoint (&points)[N], double height) {
  if (height <= points[0].height) return static_cast<int32_t>(points[0].range);
  for (size_t i = 1; i < N; ++i) {
    if (height <= points[i].height) {
      return Interpolate(height, points[i - 1].height, points[i - 1].range, points[i].height,
                         points[i].range);
    }
  }
  return 0;
}

// At 7750 feet, halfway between the points at 1000 and 14500, the range is 40 + 6750 * 60 / 13500
// = 70 miles.
constexpr RangePoint kHighRange[] = {{0, 10},      {1000, 40},   {14500, 100}, {18000, 130},
                                     {23000, 225}, {40000, 225}, {45000, 130}, {60000, 100}};
constexpr RangePoint kLowRange[] = {{0, 10}, {1000, 40}, {3000, 50}, {15000, 50}, {18000, 40}};
constexpr RangePoint kTerminalRange[] = {{0, 7}, {1000, 25}, {3000, 30}, {10000, 30}, {12000, 25}};
constexpr RangePoint kUnclassedRange[] = {{0, 0}, {1000, 40}, {18000, 40}};

// The two constants together make almost the same scale as 3.2808 / 256, world units to feet; the
// added half rounds heights above sea level to the nearest foot.
int32_t AltitudeFeet(const NavAircraftState& a) {
  return static_cast<int32_t>((static_cast<double>(a.y) + a.terrainOffset) / 100.584 * 1.2890625 +
                              0.5);
}

// Saturates instead of converting an oversized double, which would be undefined behaviour.
uint32_t TruncDistance(double dx, double dz) {
  const double d = std::sqrt(dx * dx + dz * dz);
  return d >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<uint32_t>(d);
}

// Whole miles, rounded down, so a limit of 28 still admits a station 28.9 miles away.
int32_t DistanceNm(uint32_t worldDistance) {
  return static_cast<int32_t>(worldDistance * kWorldToNm);
}

}  // namespace

// Angle of the vector (a, b) measured from the positive b axis towards positive a. The octant
// lookup gives the angle q between the vector and the b axis, 0 to 16384, and the signs then place
// it in its quadrant: (-1, 1) has q = 8192 and returns 57344, or 315 degrees. firstQuadrant, if
// not null, receives q itself, which VerticalDeviation uses as an elevation.
uint16_t nav::FixedAtan2(int32_t a, int32_t b, uint16_t* firstQuadrant) {
  const uint64_t ua = static_cast<uint64_t>(std::llabs(a));
  const uint64_t ub = static_cast<uint64_t>(std::llabs(b));
  uint16_t q;
  if (ua <= ub) {
    q = FirstOctant(ua, ub);
  } else {
    q = static_cast<uint16_t>(16384 - FirstOctant(ub, ua));
  }
  if (firstQuadrant) *firstQuadrant = q;
  if (a == 0 && b == 0) return 0;
  if (a >= 0 && b >= 0) return q;
  if (a >= 0) return static_cast<uint16_t>(32768 - q);
  if (b < 0) return static_cast<uint16_t>(32768 + q);
  return static_cast<uint16_t>(65536 - q);
}

NavRadios::NavRadios() { Reset(); }

void NavRadios::Reset() {
  for (TunedStation& s : stations_) s = TunedStation();
  adf_ = TunedStation();
  for (DmeSampler& s : samplers_) s = DmeSampler();
  outputs_ = NavOutputs();
  receiving_ = 0;
  retuneCounter_ = 0;
  dmeSource_ = 1;
  holdSource_ = 0;
  holdLatch_ = 0;
  obs1_ = obs2_ = 360;
  // Must follow the reset of outputs_, since the NAV1 course angle is stored there.
  RefreshObs1Angle();
  RefreshObs2Angle();
  nav1IdentSwitch = nav2IdentSwitch = adfIdentSwitch = 0;
  currentFlags_ = 0;
  currentRadial_ = 0;
  currentDeviation_ = 0;
  lastDistance_ = 0;
  lastElevationAngle_ = 0;
}

// ---- Geometry ----

uint16_t NavRadios::BearingFromDelta(const int32_t delta[2]) {
  // Overwrites lastElevationAngle_ with the unsigned quadrant angle as a side effect.
  return nav::FixedAtan2(delta[0], delta[1], &lastElevationAngle_);
}

// Returns the direction from the point to the aircraft, that is the radial, not the bearing to the
// station. With isVector the argument is already such a difference, and lastDistance_ keeps its
// former value.
uint16_t NavRadios::BearingToPoint(const int32_t point[2], bool isVector) {
  if (isVector) return BearingFromDelta(point);
  const NavAircraftState a = NavEnv().GetAircraft();
  // The difference of two world coordinates can pass 32 bits: halve both components
  // rather than wrap, which keeps the angle.
  int64_t dx = static_cast<int64_t>(a.x) - point[0];
  int64_t dz = static_cast<int64_t>(a.z) - point[1];
  // Taken before the halving below, which would shorten it.
  lastDistance_ = TruncDistance(static_cast<double>(dx), static_cast<double>(dz));
  while (dx > INT32_MAX || dx < -INT32_MAX || dz > INT32_MAX || dz < -INT32_MAX) {
    dx /= 2;
    dz /= 2;
  }
  const int32_t delta[2] = {static_cast<int32_t>(dx), static_cast<int32_t>(dz)};
  return BearingFromDelta(delta);
}

// Returns the station's direction relative to the nose; adding 0x8000 turns the radial round to
// point at the station. An aircraft due east of it, heading 0, has radial 16384 and gets 49152,
// 270 degrees: the station is off the left side. currentFlags_ must already describe this station,
// and lastDistance_ is left holding the distance to it.
uint16_t NavRadios::RelativeBearing(const int32_t point[2]) {
  const uint16_t radial = BearingToPoint(point, false);
  currentRadial_ = radial;
  const uint16_t heading = NavEnv().GetAircraft().heading;
  const uint16_t relative = static_cast<uint16_t>(radial - heading + 0x8000);
  // Only VOR radials are corrected to magnetic, and only in currentRadial_; the returned angle has
  // been worked out from the uncorrected radial and heading.
  if (currentFlags_ & station::kVorType) {
    currentRadial_ = static_cast<uint16_t>(currentRadial_ - outputs_.magneticCorrection);
  }
  return relative;
}

// Stores the range in the station as well as returning it. Height below the station counts as 0,
// and if several class flags are set the first one tested wins.
int32_t NavRadios::VorRange(TunedStation* s) {
  const int32_t height = std::max<int32_t>(0, AltitudeFeet(NavEnv().GetAircraft()) - s->elevation);
  int32_t range;
  if (!(s->flags & station::kVorType)) {
    range = kLocalizerRangeNm;
  } else if (s->flags & station::kHighAltitude) {
    range = RangeFromTable(kHighRange, height);
  } else if (s->flags & station::kLowAltitude) {
    range = RangeFromTable(kLowRange, height);
  } else if (s->flags & station::kTerminal) {
    range = RangeFromTable(kTerminalRange, height);
  } else {
    range = RangeFromTable(kUnclassedRange, height);
  }
  s->range = range;
  return range;
}

// Leaves the needle deviation, -127 to 127, in currentDeviation_ and returns the flag: 2 when the
// bearing is within 85 degrees of the course, 1 when it is within 85 degrees of the reciprocal, 0
// in the ten-degree gaps abeam, and 3 for a localizer at any angle.
int NavRadios::CourseDeviation(uint16_t bearing, uint16_t course, bool isLocalizer) {
  uint16_t d = static_cast<uint16_t>(bearing - course);
  int flag = 0;
  if (d <= 0x3C72 || d >= 0xC38E) {
    flag = 2;
  } else if (d >= 0x438E && d <= 0xBC72) {
    flag = 1;
  }
  // Folds the rear half of the circle onto the front, so that the needle centres on the reciprocal
  // too: 0x7F00 becomes 0x0100, and 0x8100 becomes -0x0100.
  if (d >= 0x4000 && d < 0xC000) d = static_cast<uint16_t>(0x8000 - d);
  const int32_t sd = static_cast<int16_t>(d);
  // Full scale is 10 degrees for a VOR and 2.5 for a localizer. The factors are matched to these
  // limits: a VOR radial 5 degrees past the course gives 910 * 4573 / 65536, a deviation of -63.
  // Changing a limit means changing its factor.
  const int32_t limit = isLocalizer ? 455 : 1820;
  const int32_t factor = isLocalizer ? 18292 : 4573;
  int32_t deviation;
  if (sd >= -limit && sd <= limit) {
    deviation = -(sd * factor) / 65536;
  } else {
    deviation = sd < 0 ? 127 : -127;
  }
  currentDeviation_ = static_cast<int16_t>(deviation);
  return isLocalizer ? 3 : flag;
}

// The angle above the glideslope point is measured from the installation's own elevation:
// against sea level a field above it would read high all the way down.
int NavRadios::VerticalDeviation(int16_t glideslopeAngle, const int32_t point[2]) {
  // Replaces lastDistance_ with the distance to the reference point. UpdateReceiver therefore
  // settles whether the station is in range beforehand, and SampleDme measures its own distance
  // afterwards. currentElevationFt_ must already be that of this station.
  BearingToPoint(point, false);
  const NavAircraftState a = NavEnv().GetAircraft();
  const double height =
      static_cast<double>(a.y) + a.terrainOffset - currentElevationFt_ * kFeetToWorld;
  // Below the installation the angle is held at 0, because the quadrant angle has no sign.
  const int64_t h = height > 0 ? static_cast<int64_t>(height) : 0;
  uint16_t elevation = 0;
  nav::FixedAtan2(static_cast<int32_t>(std::min<int64_t>(h, INT32_MAX)),
                  static_cast<int32_t>(std::min<uint32_t>(lastDistance_, INT32_MAX)), &elevation);
  lastElevationAngle_ = elevation;
  // Positive above the glideslope. The units are angle units, so the scale ends about 0.7 degrees
  // either side: 637 flown against a slope of 546 gives 91.
  return std::clamp(static_cast<int>(elevation) - glideslopeAngle, -127, 127);
}

// ---- Receiver update ----

void NavRadios::UpdateReceiver(TunedStation* station, DmeSampler* sampler, int n) {
  // Runs one receiver from geometry to gauges. n is 1 or 2 for the NAV receivers and 3 for the
  // station held by the DME, which has no receiving_ bit and always counts as live.
  NavEnvironment& env = NavEnv();
  const int type = env.GetAircraftType();
  RadioPanel& panel = gRadioPanel;
  const bool live = (n == 1 && (receiving_ & nav_bits::kNav1)) ||
                    (n == 2 && (receiving_ & nav_bits::kNav2)) || n == 3;
  // A receiver without a station reports no station kind.
  const uint16_t flags = live ? station->flags : 0;
  if (n == 1 && HasHsi(type)) panel.headingCard.SetStationFlags(flags);
  int flag = 0;
  int glideslope = 0;
  bool inRange = false;
  if (live) {
    // RelativeBearing and VerticalDeviation read these two members, so they are set before either
    // is called.
    currentFlags_ = station->flags;
    currentElevationFt_ = station->elevation;
    VorRange(station);
    const int32_t point[2] = {station->x, station->z};
    RelativeBearing(point);
    inRange = DistanceNm(lastDistance_) <= station->range;
  }
  if (inRange) {
    uint16_t course = obs2Angle_;
    if (n == 1) course = outputs_.obs1Angle;
    // With an RMI the second receiver has no selected course to follow: measured against its own
    // radial the deviation is 0 and the flag 2, which serves purely as a sign of reception.
    if (n == 2 && HasRmi(type)) course = currentRadial_;
    if (station->flags & station::kVorType) {
      flag = CourseDeviation(currentRadial_, course, false);
      ClearGlideslope(n);
    } else {
      flag = CourseDeviation(currentRadial_, static_cast<uint16_t>(station->localizerCourse), true);
      if (station->flags & (station::kIls | station::kGlideslope)) {
        if (station->flags & station::kMarkers) UpdateMarkerLights(*station);
        if (n != 3) MakeGlideslopeValid(n);
        const int32_t reference[2] = {station->referenceX, station->referenceZ};
        glideslope = VerticalDeviation(station->glideslopeAngle, reference);
      } else {
        ClearGlideslope(n);
      }
    }
    // Abeam the station the old sample is dropped, so the next one shows a distance but no speed.
    if (flag == 0) sampler->previousNm = -1.0;
    UpdateIdents(*station, n);
    if (station->flags & station::kDme) SampleDme(station, sampler, n);
  } else {
    // Out of range, the DME starts afresh: a full countdown and no earlier distance, so no speed
    // is worked out across the gap.
    sampler->countdown = kDmeCountdown;
    sampler->tenths = 0;
    currentDeviation_ = 0;
    glideslope = 0;
    ClearGlideslope(n);
    sampler->previousNm = -1.0;
  }
  lastGlideslope_ = glideslope;
  WriteOutputs(n, flag, flags);
}

// A NAV ident needs its own switch and either its NAV button or the DME button pressed; the held
// station needs only the DME button.
void NavRadios::UpdateIdents(const TunedStation& station, int n) {
  NavEnvironment& env = NavEnv();
  const RadioGauge& audio = gRadioPanel.audioPanel;
  const int dmeCode = (station.flags & station::kDme) ? 2 : 1;
  const bool dmeHeard = audio.GetButton(radio_button::kAudioDme) != 0;
  if (n == 1) {
    const bool heard = nav1IdentSwitch && (audio.GetButton(radio_button::kAudioNav1) || dmeHeard);
    env.SetIdentText(IdentChannel::Nav1, heard ? station.ident : "", dmeCode);
  } else if (n == 2) {
    const bool heard = nav2IdentSwitch && (audio.GetButton(radio_button::kAudioNav2) || dmeHeard);
    env.SetIdentText(IdentChannel::Nav2, heard ? station.ident : "", dmeCode);
  } else {
    env.SetIdentText(IdentChannel::Dme, dmeHeard ? station.ident : "", dmeCode);
  }
}

// One DME sample every 12 updates of the receiver the DME shows: slant range, and from the
// change since the last sample the ground speed and the time to the station.
void NavRadios::SampleDme(TunedStation* station, DmeSampler* sampler, int n) {
  RadioGauge& dme = gRadioPanel.dmeIndicator;
  const int shownButton = n == 1   ? radio_button::kDmeN1
                          : n == 2 ? radio_button::kDmeN2
                                   : radio_button::kDmeHold;
  // The countdown stands still while the DME shows another source.
  if (!dme.GetButton(shownButton)) return;
  if (sampler->countdown > 0) --sampler->countdown;
  if (sampler->countdown != 0) return;
  // Remembers which receiver was sampled last, as that is the station Update copies when hold is
  // pressed. The held station itself must not replace it.
  if (n != 3) {
    dmeSource_ = static_cast<int16_t>(n);
    holdSource_ = static_cast<int16_t>(n);
  }
  // lastDistance_ may by now refer to the glideslope reference point, so the distance to the
  // station is measured again.
  const int32_t point[2] = {station->x, station->z};
  BearingToPoint(point, false);
  const NavAircraftState a = NavEnv().GetAircraft();
  const double heightFt =
      (static_cast<double>(a.y) + a.terrainOffset) / 256.0 * 3.2808 - station->elevation;
  const double groundFt = lastDistance_ / 256.0 * 3.2808;
  const double nm = std::sqrt(heightFt * heightFt + groundFt * groundFt) / 5280.0 / 1.15;
  const double tenths = std::min(std::trunc(nm * 10.0), 65535.0);
  sampler->tenths = static_cast<uint16_t>(tenths);
  dme.SetDmeDistance(sampler->tenths);
  sampler->countdown = kDmeCountdown;
  const int type = NavEnv().GetAircraftType();
  if (HasRmi(type)) gRadioPanel.headingCard.SetDmeDistance(sampler->tenths);
  // A negative previousNm means there is no earlier sample; speed and time then wait for the next
  // one.
  if (sampler->previousNm >= 0.0) {
    // A sample spans twelve updates of simulated time; at a faster rate that is less real
    // time, so the change is scaled back to the true speed.
    const double rate = std::ldexp(1.0, NavEnv().GetSimRateExponent());
    // The factor 1800 takes twelve updates as two seconds. A change of 0.1 mile is 180 knots at
    // normal rate, and approaching or receding gives the same figure. At 180 knots, 30 miles show
    // as 10 minutes.
    const double knots =
        std::min(std::trunc(std::fabs(nm - sampler->previousNm) * 1800.0 / rate), 9999.0);
    const uint16_t speed = static_cast<uint16_t>(knots);
    // Standing still there is no time to the station: the readout shows its top value.
    uint16_t minutes = 99;
    if (speed > 0)
      minutes = static_cast<uint16_t>(std::min(std::trunc((tenths / 10.0) / (speed / 60.0)), 99.0));
    dme.SetDmeSpeed(speed);
    dme.SetDmeTime(minutes);
    if (HasRmi(type)) {
      gRadioPanel.headingCard.SetDmeSpeed(speed);
      gRadioPanel.headingCard.SetDmeTime(minutes);
    }
  }
  sampler->previousNm = nm;
}

// Publishes the results UpdateReceiver has just left in currentDeviation_ and lastGlideslope_.
// flags is 0 for a receiver without a station, so the old station's kind is not reported.
void NavRadios::WriteOutputs(int n, int flag, uint16_t flags) {
  NavEnvironment& env = NavEnv();
  // Scales 127 to a needle deflection of 20; the glideslope factor further down scales 127 to 25.
  const int needle = currentDeviation_ ? RoundAway(currentDeviation_ * 0.15748) : 0;
  uint8_t bits = 0;
  if (flags & station::kDme) bits |= 0x01;
  if (flags & station::kVorType) bits |= 0x02;
  if (n == 1) {
    if (flags & 0x1E) {
      bits |= 0x08;
      outputs_.localizerCourse = stations_[0].localizerCourse;
      outputs_.glideslopeDeviation = static_cast<int8_t>(lastGlideslope_);
    }
    if (flags & (station::kIls | station::kGlideslope)) bits |= 0x10;
    outputs_.nav1Bits = bits;
    outputs_.nav1ToFrom = static_cast<uint8_t>(flag);
    outputs_.nav1Deviation = static_cast<int8_t>(currentDeviation_);
    outputs_.nav1Distance = static_cast<int32_t>(std::min<uint32_t>(lastDistance_, INT32_MAX));
    WriteNav1Course(flag, needle, flags);
    if (currentDeviation_ == 0 && flag == 0 && nav1IdentSwitch)
      env.SetIdentText(IdentChannel::Nav1, "", 1);
    // flags still names a glideslope when the station is out of range, so the gauge's valid flag,
    // cleared by then, decides whether the needle may move.
    if (bits & 0x10) {
      if (Nav1GlideslopeValid()) {
        WriteGlideslope(1, lastGlideslope_ ? RoundAway(lastGlideslope_ * 0.19685) : 0);
      } else {
        ClearGlideslope(1);
      }
    }
  } else if (n == 2) {
    outputs_.nav2Bits = bits;
    outputs_.nav2ToFrom = static_cast<uint8_t>(flag);
    WriteNav2Course(flag, needle);
    if (currentDeviation_ == 0 && flag == 0 && nav2IdentSwitch)
      env.SetIdentText(IdentChannel::Nav2, "", 1);
    if ((flags & (station::kIls | station::kGlideslope)) &&
        gRadioPanel.nav2Cdi.IsGlideslopeValid()) {
      WriteGlideslope(2, lastGlideslope_ ? RoundAway(lastGlideslope_ * 0.19685) : 0);
    }
  } else {
    outputs_.nav2Bits = bits;
    outputs_.nav2ToFrom = static_cast<uint8_t>(flag);
    if (flag == 0) env.SetIdentText(IdentChannel::Dme, "", 1);
  }
}

// The gauge itself holds this state, so the answer must come from whichever instrument the
// aircraft type uses.
bool NavRadios::Nav1GlideslopeValid() const {
  const int type = NavEnv().GetAircraftType();
  return HasHsi(type) ? gRadioPanel.headingCard.IsGlideslopeValid() != 0
                      : gRadioPanel.nav1Cdi.IsGlideslopeValid() != 0;
}

// Needle angle in whole degrees, 0 to 360, parked at 90 without a signal. currentRadial_ is
// magnetic for a VOR, so the heading gets the same correction before the two are compared.
int NavRadios::RmiNeedleFromRadial(bool signal) const {
  if (!signal) return 90;
  const NavAircraftState a = NavEnv().GetAircraft();
  const uint16_t magneticHeading = static_cast<uint16_t>(a.heading - outputs_.magneticCorrection);
  const uint16_t angle = static_cast<uint16_t>(currentRadial_ + 0x8000 - magneticHeading);
  return static_cast<int>(angle / kUnitsPerDegree + 0.5);
}

void NavRadios::WriteNav1Course(int flag, int needle, uint16_t flags) {
  const int type = NavEnv().GetAircraftType();
  RadioPanel& p = gRadioPanel;
  const bool shownNoSignal =
      HasHsi(type) ? !p.headingCard.IsSignalValid() : !p.nav1Cdi.IsSignalValid();
  // Loss of signal is written once; after that the gauges are left alone until a flag returns. The
  // early return also skips the refresh of the course angle.
  if (flag == 0 && shownNoSignal) return;
  if (!HasHsi(type)) {
    p.nav1Cdi.SetCdiDeflection(needle);
    p.nav1Cdi.SetToFromFlag(flag);
    p.nav1Cdi.SetSignalValid(flag);
  } else {
    p.headingCard.SetCdiDeflection(needle);
    p.headingCard.SetToFromFlag(flag);
    p.headingCard.SetSignalValid(flag);
    if (HasRmi(type)) {
      p.attitudeGauge.SetCdiDeflection(needle);
      p.attitudeGauge.SetSignalValid(flag);
      if (p.rmiGauge.GetButton(radio_button::kRmiNeedle2Vor)) {
        // Reads the validity set just above. A localizer gives a valid signal but no usable
        // radial, so the needle parks.
        const bool signal = p.headingCard.IsSignalValid() && (flags & station::kVorType);
        p.rmiGauge.SetNeedle2(static_cast<int16_t>(RmiNeedleFromRadial(signal)));
      }
    }
  }
  RefreshObs1Angle();
}

void NavRadios::WriteNav2Course(int flag, int needle) {
  const int type = NavEnv().GetAircraftType();
  RadioPanel& p = gRadioPanel;
  if (flag == 0 && !p.nav2Cdi.IsSignalValid()) return;
  if (!HasRmi(type)) {
    p.nav2Cdi.SetCdiDeflection(needle);
    p.nav2Cdi.SetToFromFlag(flag);
    p.nav2Cdi.SetSignalValid(flag);
  } else {
    // These types get no NAV2 needle on the CDI, but its valid flag is still kept, as the test at
    // the top of this method relies on it.
    p.nav2Cdi.SetSignalValid(flag);
    if (p.rmiGauge.GetButton(radio_button::kRmiNeedle1Vor)) {
      p.rmiGauge.SetNeedle(static_cast<int16_t>(RmiNeedleFromRadial(flag != 0)));
    }
  }
  RefreshObs2Angle();
}

// Gauges are written only when the value differs, and the attitude gauge is compared separately
// because it may be out of step with the heading card.
void NavRadios::WriteGlideslope(int n, int needle) {
  RadioPanel& p = gRadioPanel;
  needle = std::clamp(needle, -25, 25);
  if (n == 2) {
    if (p.nav2Cdi.GetGlideslopeDeflection() != needle) p.nav2Cdi.SetGlideslopeDeflection(needle);
    return;
  }
  const int type = NavEnv().GetAircraftType();
  if (!HasHsi(type)) {
    if (p.nav1Cdi.GetGlideslopeDeflection() != needle) p.nav1Cdi.SetGlideslopeDeflection(needle);
    return;
  }
  if (p.headingCard.GetGlideslopeDeflection() != needle)
    p.headingCard.SetGlideslopeDeflection(needle);
  if (HasRmi(type) && p.attitudeGauge.GetGlideslopeDeflection() != needle) {
    p.attitudeGauge.SetGlideslopeDeflection(needle);
  }
}

void NavRadios::ClearGlideslope(int n) {
  RadioPanel& p = gRadioPanel;
  const int type = NavEnv().GetAircraftType();
  if (n == 2) {
    p.nav2Cdi.SetGlideslopeValid(0);
  } else if (n == 1) {
    // Read before the flags are cleared, so that the message appears only on the change from valid
    // to invalid. A call with n = 3 changes nothing.
    const bool wasValid = Nav1GlideslopeValid();
    if (!HasHsi(type)) p.nav1Cdi.SetGlideslopeValid(0);
    if (HasHsi(type)) p.headingCard.SetGlideslopeValid(0);
    if (HasRmi(type)) p.attitudeGauge.SetGlideslopeValid(0);
    if (wasValid) plat::DebugPrintf("NAV1 glideslope lost\n");
  }
}

void NavRadios::MakeGlideslopeValid(int n) {
  RadioPanel& p = gRadioPanel;
  const int type = NavEnv().GetAircraftType();
  if (n == 2) {
    if (!p.nav2Cdi.IsGlideslopeValid()) p.nav2Cdi.SetGlideslopeValid(1);
    return;
  }
  if (!HasHsi(type)) {
    if (!p.nav1Cdi.IsGlideslopeValid()) {
      p.nav1Cdi.SetGlideslopeValid(1);
      plat::DebugPrintf("NAV1 glideslope alive\n");
    }
    return;
  }
  if (!p.headingCard.IsGlideslopeValid()) {
    p.headingCard.SetGlideslopeValid(1);
    plat::DebugPrintf("NAV1 glideslope alive\n");
  }
  if (HasRmi(type) && !p.attitudeGauge.IsGlideslopeValid()) p.attitudeGauge.SetGlideslopeValid(1);
}

// Each marker lights its lamp inside a radius that grows with the distance off the centre
// line, so that a wide pass still hears it.
void NavRadios::UpdateMarkerLights(const TunedStation& s) {
  const NavAircraftState a = NavEnv().GetAircraft();
  // Needs the deviation CourseDeviation has just stored. At full deflection this adds 196 * 127 =
  // 24892 units, about 97 metres, nearly doubling the inner marker's radius.
  const int32_t r = 196 * std::abs(static_cast<int32_t>(currentDeviation_));
  struct Marker {
    uint16_t flag;
    int index;
    int32_t radius;
    int lamp;
  };
  const Marker markers[] = {{station::kInnerMarker, 0, 25000, 3},
                            {station::kMiddleMarker, 1, 50000, 2},
                            {station::kOuterMarker, 2, 75000, 1}};
  for (const Marker& m : markers) {
    // A lamp whose marker this station lacks is left as it is.
    if (!(s.flags & m.flag)) continue;
    const uint32_t d = TruncDistance(static_cast<double>(a.x) - s.markers[m.index][0],
                                     static_cast<double>(a.z) - s.markers[m.index][1]);
    const int on = d < static_cast<uint32_t>(m.radius + r) ? 1 : 0;
    if (gRadioPanel.audioPanel.GetMarkerLamp(m.lamp) != on)
      gRadioPanel.audioPanel.SetMarkerLamp(m.lamp, on);
  }
}

// Points the needle at the tuned beacon, relative to the nose. It gives up early when the gauges
// have no needle assigned to the ADF.
void NavRadios::UpdateAdf() {
  NavEnvironment& env = NavEnv();
  const int type = env.GetAircraftType();
  RadioPanel& p = gRadioPanel;
  if (HasRmi(type) && p.rmiGauge.GetButton(radio_button::kRmiNeedle2Vor) &&
      p.rmiGauge.GetButton(radio_button::kRmiNeedle1Vor)) {
    return;
  }
  if ((type == 0 || type == 5) && p.nav2Cdi.GetAdfNavToggle()) return;
  int needle = 90;
  bool signal = false;
  if (receiving_ & nav_bits::kAdf) {
    // RelativeBearing decides on the magnetic correction from these flags; without this line it
    // would use those of the last NAV receiver.
    currentFlags_ = adf_.flags;
    adf_.range = kNdbRangeNm;
    const int32_t point[2] = {adf_.x, adf_.z};
    const uint16_t relative = RelativeBearing(point);
    if (DistanceNm(lastDistance_) <= kNdbRangeNm) {
      signal = true;
      needle = static_cast<int>(relative / kUnitsPerDegree + 0.5);
      const bool heard = adfIdentSwitch && p.audioPanel.GetButton(radio_button::kAudioAdf);
      env.SetIdentText(IdentChannel::Adf, heard ? adf_.ident : "", 1);
    }
  }
  if (!signal) env.SetIdentText(IdentChannel::Adf, "", 1);
  const int16_t value = static_cast<int16_t>(needle);
  if (!HasRmi(type)) {
    if (p.rmiGauge.GetNeedle() != value) p.rmiGauge.SetNeedle(value);
    return;
  }
  // The two-needle RMI: each needle not switched to a VOR shows the ADF.
  if (!p.rmiGauge.GetButton(radio_button::kRmiNeedle2Vor) && p.rmiGauge.GetNeedle2() != value) {
    p.rmiGauge.SetNeedle2(value);
  }
  if (!p.rmiGauge.GetButton(radio_button::kRmiNeedle1Vor) && p.rmiGauge.GetNeedle() != value) {
    p.rmiGauge.SetNeedle(value);
  }
}

// Replaces what receiver 1 has just written with the deviation of the GPS radial from the NAV1
// course, treated as a VOR. It works only with an active flight plan and the switch set to GPS,
// and clears the glideslope.
void NavRadios::DriveCdiFromGps() {
  if (!gWorld.HasActiveFlightPlan() || !gRadioPanel.gpsNavSwitch.GetButton(1)) return;
  outputs_.nav1Bits |= 0x02;
  const int flag = CourseDeviation(gGpsReferenceRadial, outputs_.obs1Angle, false);
  outputs_.nav1ToFrom = static_cast<uint8_t>(flag);
  ClearGlideslope(1);
  outputs_.nav1Deviation = static_cast<int8_t>(currentDeviation_);
  const int needle = currentDeviation_ ? RoundAway(currentDeviation_ * 0.15748) : 0;
  WriteNav1Course(flag, needle, station::kVorType);
}

void NavRadios::Update() {
  NavEnvironment& env = NavEnv();
  if (env.IsPaused() || !env.IsPowered()) return;
  RadioPanel& p = gRadioPanel;
  const bool hold = p.dmeIndicator.GetButton(radio_button::kDmeHold) != 0;
  // On the first update with hold pressed, the last sampled station is copied into the third slot,
  // so that re-tuning its receiver no longer affects the DME. The latch keeps later updates from
  // copying again.
  if (hold && holdLatch_ == 0) {
    if (holdSource_ == 1) stations_[2] = stations_[0];
    if (holdSource_ == 2) stations_[2] = stations_[1];
    samplers_[2].countdown = kDmeCountdown;
    holdLatch_ = 1;
    holdSource_ = 0;
  }
  UpdateReceiver(&stations_[0], &samplers_[0], 1);
  // Must come after receiver 1, whose outputs it overrides, and before receiver 2, which reuses
  // the shared deviation.
  DriveCdiFromGps();
  UpdateReceiver(&stations_[1], &samplers_[1], 2);
  if (hold && holdLatch_ == 1) UpdateReceiver(&stations_[2], &samplers_[2], 3);
  UpdateAdf();
  RadioGauge* heads[2] = {&p.nav1Radio, &p.nav2Radio};
  const int obs[2] = {obs1_, obs2_};
  const uint8_t toFrom[2] = {outputs_.nav1ToFrom, outputs_.nav2ToFrom};
  for (int i = 0; i < 2; ++i) {
    if (!heads[i]->IsBearingShown()) continue;
    // The readout gets the selected course while the receiver has a flag, and -1 otherwise.
    heads[i]->SetBearingReadout(static_cast<int16_t>(toFrom[i] ? obs[i] : -1));
    heads[i]->SetFrequencyChanged(1);
  }
}

// ---- Re-tuning ----

void NavRadios::RetuneStep() {
  // Spreads the database searches over a cycle of 29 calls, so that no single call has to re-tune
  // more than one receiver.
  ++retuneCounter_;
  if (retuneCounter_ == 9) RetuneNav1();
  if (retuneCounter_ == 19) RetuneNav2();
  if (retuneCounter_ == 29) {
    RetuneAdf();
    retuneCounter_ = 0;
  }
}

namespace {
void SetBit(uint8_t* bits, uint8_t bit, bool on) {
  *bits = static_cast<uint8_t>(on ? (*bits | bit) : (*bits & ~bit));
}
}  // namespace

// A NAV receiver takes the nearest VOR on its head's frequency, else the nearest ILS.
void NavRadios::RetuneNav(const RadioGauge& head, int receiver, uint8_t bit) {
  // receiver counts from 0 here, unlike the n of UpdateReceiver. The ILS search runs only if no
  // VOR was found, and a failed search clears the bit, which silences the receiver at its next
  // update.
  const int whole = head.GetActiveWhole();
  const int fraction = head.GetActiveFraction();
  const bool found = gNavAidDatabase.TuneVor(whole, fraction, receiver) ||
                     gNavAidDatabase.TuneIls(whole, fraction, receiver);
  SetBit(&receiving_, bit, found);
}

void NavRadios::RetuneNav1() { RetuneNav(gRadioPanel.nav1Radio, 0, nav_bits::kNav1); }
void NavRadios::RetuneNav2() { RetuneNav(gRadioPanel.nav2Radio, 1, nav_bits::kNav2); }

void NavRadios::RetuneAdf() {
  const RadioGauge& head = gRadioPanel.adfRadio;
  SetBit(&receiving_, nav_bits::kAdf,
         gNavAidDatabase.TuneNdb(head.GetActiveWhole(), head.GetActiveFraction()) != 0);
}

void NavRadios::RetuneNav1AndNav2() {
  RetuneNav1();
  RetuneNav2();
}

// Must be called whenever obs1_ changes, because the deviation is worked out from this angle and
// not from the degrees.
void NavRadios::RefreshObs1Angle() {
  outputs_.obs1Angle = static_cast<uint16_t>(static_cast<int32_t>(obs1_ * kUnitsPerDegree + 0.5));
}

void NavRadios::RefreshObs2Angle() {
  obs2Angle_ = static_cast<uint16_t>(static_cast<int32_t>(obs2_ * kUnitsPerDegree + 0.5));
}

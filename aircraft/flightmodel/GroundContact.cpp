/*
 * Decides at each step whether ground contact settles, bounces or wrecks the aircraft. FMOTG says
 * whether it touches now, while FMOGV remembers the contact so far: 0 in the air, 1 on the ground,
 * 3 a wreck on the ground, 2 a wreck that has left it. GroundContact compares the two, so a
 * touchdown is judged on the first step of contact and not again while it lasts. A crash sets
 * FMOGV to 3, which sends the following steps to the slide until the wreck is slow enough to stop.
 */
#include "aircraft/flightmodel/GroundContact.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

#include "aircraft/flightmodel/AircraftParameterBlock.h"
#include "aircraft/flightmodel/FlightModelState.h"
#include "aircraft/flightmodel/FlightModelStep.h"
#include "app/SettingsFile.h"
#include "app/services/AtcServices.h"
#include "app/services/CockpitServices.h"
#include "app/services/EngineSoundServices.h"
#include "app/services/SceneryServices.h"
#include "app/services/ShellServices.h"
#include "app/services/UiServices.h"
#include "foundation/FormatString.h"
#include "platform/base/WinTypes.h"

CrashLimits gCrashLimits;
int32_t gCrashViewFlag = 0;

namespace {

constexpr int32_t kSlideStopSpeed = 1048576;  // 32.0 indicated
constexpr int32_t kWreckSink = -2000000;

FlightModelState& Fm() { return gFlightModelState; }
int16_t Signed(uint16_t angle) { return static_cast<int16_t>(angle); }

// A key that is missing or not a whole number keeps the limit it had.
void ReadLimit(const SettingsFile& settings, const char* key, int32_t& value) {
  std::string text = settings.GetString("Feq", key, "");
  if (text.empty()) return;
  // strtol reports overflow through errno but does not clear it on success, so an old error would
  // reject a good number.
  errno = 0;
  char* end = nullptr;
  long parsed = std::strtol(text.c_str(), &end, 10);
  while (end && (*end == ' ' || *end == '\t')) ++end;
  // "90" with trailing blanks is accepted, "90x" is not. The range test matters where long is
  // wider than 32 bits.
  if (errno != 0 || end == text.c_str() || *end != '\0' || parsed < INT32_MIN || parsed > INT32_MAX)
    return;
  value = static_cast<int32_t>(parsed);
}

// One exceeded limit is enough. The comparisons are strict, so a sink of exactly the limit still
// passes; the default 983040 is 30 knots, about 3038 feet a minute.
bool IsCrash() {
  const FlightModelState& fm = Fm();
  const CrashLimits& l = gCrashLimits;
  int type = FlightModel::AircraftType();
  // Both Skyhawks have fixed gear; a gear byte of 0 from a flight file means nothing.
  if (fm.FMGear == 0 && type != 0 && type != 5) return true;
  if (fm.FMVVel < -l.maxCrashVSpeed) return true;
  if (gAircraftParameters.Signed(ParameterWord::kLandingSpeedTerm) + 25.0 < fm.FMTAVel / 65536.0)
    return true;
  if (fm.FMInvert) return true;
  int16_t pitch = Signed(fm.FMPitch);
  // Nose up is negative and gets twice the room: the default 1820 allows about 20 degrees up but
  // 10 down.
  if (pitch < -2 * l.maxCrashPitch || pitch > l.maxCrashPitch) return true;
  int16_t bank = Signed(fm.FMBank);
  return bank < -l.maxCrashBank || bank > l.maxCrashBank;
}

void ShowWhyCrash() {
  const FlightModelState& fm = Fm();
  const CrashLimits& l = gCrashLimits;
  int pitch = Signed(fm.FMPitch);
  std::string text = FormatString("vS: %d [%d], pi: %d [%d], ba: %d [%d]", fm.FMVVel,
                                  -l.maxCrashVSpeed, pitch < 0 ? -pitch : pitch, l.maxCrashPitch,
                                  int{Signed(fm.FMBank)}, l.maxCrashBank);
  svc::ShowErrorBox(gWorld.GetMainWindow(), text.c_str(), "Going To Crash!", 0);
}

void Crash() {
  FlightModelState& fm = Fm();
  if (gCrashLimits.showWhyCrash != 0) ShowWhyCrash();
  gAircraftCrashed = 1;
  svc::CockpitService& panel = svc::Cockpit();
  // The single | makes all three stop calls run; || would end at the first nonzero result. The
  // combined bits are then cleared from FMEngines.
  int stopped = panel.StopEngine1() | panel.StopLeftEngine() | panel.StopRightEngine();
  fm.FMEngines = static_cast<int8_t>(fm.FMEngines & ~stopped);
  panel.SetEngineAnimation(0);
  panel.SetEngineAnimation(1);
  fm.FMThrot = 0;
  svc::EngineSound().ResetEngineSounds();
  FlightModel::CrashEffects();
  svc::Atc().Reset();
}

// The reversed sink, formed wide: with crash detection off any sink reaches it.
int32_t Bounce(int32_t sink) {
  // At 90 percent a sink of -50000 returns as 45000, while -1000000 would give 900000 and is held
  // at 400000.
  int64_t up = -(int64_t{sink} * gCrashLimits.bouncePct) / 100;
  return static_cast<int32_t>(std::clamp<int64_t>(up, -kMaxBounceSpeed, kMaxBounceSpeed));
}

void JudgeTouchdown() {
  FlightModelState& fm = Fm();
  bool detect = gWorld.IsCrashDetectionOn();
  if (detect && IsCrash()) {
    Crash();
    return;
  }
  // The default 98304 is 3 knots of sink, about 304 feet a minute.
  if (fm.FMVVel >= -gCrashLimits.maxBounceVSpeed) {
    // A gentle contact settles, but still hops back at the kept share of its sink.
    fm.FMOGV = 1;
    fm.FMVVel = Bounce(fm.FMVVel);
    fm.FMRVel = static_cast<int16_t>(-fm.FMRVel);
    if ((fm.FMEngines & 3) != 3) {
      svc::Cockpit().SetEngineAnimation(0);
      svc::Cockpit().SetEngineAnimation(1);
    }
  } else if (!detect && fm.FMInvert) {
    // Reached only with crash detection off, since an inverted touchdown otherwise crashes. The
    // aircraft is set level and upright with no vertical speed instead of bouncing.
    fm.FMVVel = 0;
    fm.FMBank = fm.FMPitch = 0;
    fm.FMRVel = 0;
    fm.FMOTG = fm.FMInvert = 0;
  } else {
    fm.FMVVel = Bounce(fm.FMVVel);
    fm.FMRVel = static_cast<int16_t>(-fm.FMRVel);
    // FMOGV is still 0 here, so the next contact is judged afresh.
    fm.FMOTG = 0;
  }
  // The vertical speed passed on is the one after the contact: the rebound, or 0 after righting.
  svc::EngineSound().PlayTouchdown(fm.FMVVel, fm.FMHeadCNG, fm.FMIAS, fm.FMGear);
}

void SlideWreck() {
  FlightModelState& fm = Fm();
  if (fm.FMIAS < kSlideStopSpeed) {
    FlightModel::StopAllGusts();
    fm.FMRVel = fm.FMYVel = 0;
    fm.FMHVel = fm.FMVVel = fm.FMSVel = 0;
    fm.FMDeltaX = fm.FMDeltaY = fm.FMDeltaZ = 0;
    fm.FMIAS = 0;
    // Leaving state 3 ends the slide; the next step treats the wreck as standing on the ground.
    fm.FMOGV = fm.FMOTG = 1;
  }
  svc::EngineSound().PlayCrashSlide(fm.FMVVel, fm.FMHeadCNG, fm.FMIAS);
}

}  // namespace

void FlightModel::LoadCrashLimits(const SettingsFile& settings) {
  CrashLimits& l = gCrashLimits;
  ReadLimit(settings, "bouncePct", l.bouncePct);
  ReadLimit(settings, "maxBounceVSpeed", l.maxBounceVSpeed);
  ReadLimit(settings, "maxCrashVSpeed", l.maxCrashVSpeed);
  ReadLimit(settings, "maxCrashPitch", l.maxCrashPitch);
  ReadLimit(settings, "maxCrashBank", l.maxCrashBank);
  ReadLimit(settings, "showWhyCrash", l.showWhyCrash);
}

void FlightModel::GroundContact() {
  FlightModelState& fm = Fm();
  if (fm.FMOTG == 0) {
    if (fm.FMOGV == 1) fm.FMOGV = 0;
    if (fm.FMOGV == 3) fm.FMOGV = 2;
    return;
  }
  // Contact without both vertical and horizontal motion is not judged, so an aircraft standing
  // still just becomes grounded.
  if (fm.FMOGV == 0 && fm.FMVVel != 0 && fm.FMHVel != 0) {
    JudgeTouchdown();
    return;
  }
  if (fm.FMOGV == 3) {
    SlideWreck();
    return;
  }
  fm.FMOGV = fm.FMOTG;
}

void FlightModel::CrashEffects() {
  FlightModelState& fm = Fm();
  svc::Scenery().SetMode(0, 0);
  svc::Scenery().SetLookDirection(0, 0);
  gCrashViewFlag = 1;
  fm.FMVVel = kWreckSink;
  fm.FMHVel = 0;
  fm.FMRVel = 0;
  // This is what routes later steps to SlideWreck.
  fm.FMOGV = 3;
  svc::EngineSound().PlayCrash(fm.FMVVel);
}

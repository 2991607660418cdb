/*
 * Gives the co-pilot's spoken advice and call-outs, sets the NAV1 course, swaps COM1's frequencies
 * and keeps his options in the settings file. The class holds the options and the take-off speed
 * calls, which need ArmTakeoffCallouts before Advise is called during the roll. The functions in
 * atc read the aircraft afresh on each call and use the ticks, waits and flags in gAtcPilot to
 * avoid repeating themselves. All speech goes through gAtcVoice.
 */
#include "atc/CoPilot.h"

#include <cstdlib>

#include "app/SettingsFile.h"
#include "app/World.h"
#include "app/sound/SoundSystem.h"
#include "atc/AtcContext.h"
#include "atc/AtcController.h"
#include "atc/AtcState.h"
#include "atc/AtcVoice.h"
#include "navigation/NavEnvironment.h"
#include "navigation/NavRadios.h"
#include "navigation/RadioGauges.h"
#include "platform/kernel/System.h"

CoPilot gCoPilot;

namespace {

constexpr const char* kSection = "CoPilot";
constexpr int16_t kRotateClip = 5316, kKnotsClip = 5306, kFirstSpeedClip = 5319;

bool CallsSpeeds(int type) { return type == 0 || type == 5; }

}  // namespace

CoPilot::CoPilot() { ClearSaidOnce(); }

void CoPilot::SetNavCourse(double degrees) {
  if (navigation) {
    // Rounds to a whole degree; the card turns the opposite way, so 89.6 sets a course of 90 and a
    // card heading of 270.
    const int whole = static_cast<int>(degrees + 0.5);
    gNavRadios.SetObs1Degrees(whole);
    gNavRadios.StoreDegreesAsAngle();
    gRadioPanel.nav1Cdi.SetCardHeading(static_cast<int16_t>(360 - whole));
  }
  // The request is used up even when the navigation option is off.
  coursePending = 0;
}

void CoPilot::ArmTakeoffCallouts() {
  armed = 1;
  for (int32_t& p : pending) p = 0;
  // Only the types whose speeds are known get speed call-outs and the rotate call; for the
  // others a rotate call would come at once.
  if (!CallsSpeeds(atc::Context().GetAircraftType())) return;
  pending[kRotateCallout] = 1;
  // Starting at 30 makes 40 the first speed called.
  lastSpeedCalled = 30;
  rotateSpeed = 55;
}

void CoPilot::Advise() {
  if (!enabled) return;
  if (!gAtcVoice.HasBuffer() && !gAtcVoice.Open()) return;
  if (atc::Context().GetAircraft().onGround) SpeedCallouts();
}

void CoPilot::SpeedCallouts() {
  const int v = atc::Context().GetAircraft().airspeed;
  // The speed must exceed the next step, so 40 is called at 41. Only one step is taken per call:
  // after a jump to 75, the calls for 40, 50, 60 and 70 come on successive passes.
  if (v > lastSpeedCalled + 10) {
    lastSpeedCalled += 10;
    const int n = lastSpeedCalled <= 40 ? 0 : (lastSpeedCalled - 40) / 10;
    // 40 knots uses clip 5319 and 110 uses 5326; higher steps still advance the counter but stay
    // silent.
    if (n < 8) {
      gAtcVoice.Enqueue(static_cast<int16_t>(kFirstSpeedClip + n));
      gAtcVoice.Enqueue(kKnotsClip);
      gAtcVoice.SetSpeaking(1);
      plat::DebugPrintf("CoPilot: calls %d knots\n", lastSpeedCalled);
    }
  }
  if (pending[kRotateCallout] && v >= rotateSpeed) {
    gAtcVoice.Enqueue(kRotateClip);
    gAtcVoice.SetSpeaking(1);
    plat::DebugPrintf("CoPilot: calls rotate at %d knots\n", v);
    pending[kRotateCallout] = 0;
  }
}

bool CoPilot::LoadSettings(const SettingsFile& file) {
  enabled = file.GetInt(kSection, "CoPilot", 0) != 0;
  // Options and keys are paired by position, so both lists must keep the same order.
  int32_t* options[] = {&takeoff, &radios, &navigation, &advice, &altitude, &heading};
  static const char* const kKeys[] = {"Takeoff", "Radios",   "Navigation",
                                      "Advice",  "Altitude", "Heading"};
  gWorld.SetCopilotMode(enabled ? 2 : 0);
  // With the co-pilot off, all six options become 0 whatever the file holds.
  for (int i = 0; i < 6; ++i) *options[i] = enabled ? file.GetInt(kSection, kKeys[i], 0) : 0;
  return true;
}

bool CoPilot::SaveSettings(const SettingsFile& file) const {
  bool ok = file.PutInt(kSection, "CoPilot", enabled);
  // The non-short-circuit &= writes the remaining keys even after one has failed.
  ok &= file.PutInt(kSection, "Takeoff", takeoff);
  ok &= file.PutInt(kSection, "Radios", radios);
  ok &= file.PutInt(kSection, "Navigation", navigation);
  ok &= file.PutInt(kSection, "Advice", advice);
  ok &= file.PutInt(kSection, "Altitude", altitude);
  ok &= file.PutInt(kSection, "Heading", heading);
  return ok;
}

namespace atc {

namespace {

bool WaitRuns(uint32_t tick, uint32_t wait) { return !HasElapsed(tick, wait); }

}  // namespace

void CoPilotTuneCom() {
  if (!gCoPilot.IsEnabled() || gSoundSystem.IsOff() || gAtcVoice.IsMuted()) return;
  if (!NavEnv().IsPowered() || gAtcVoice.IsTalking()) return;
  if (!gRadioPanel.audioPanel.GetButton(radio_button::kAudioCom1)) return;
  RadioGauge& com1 = gRadioPanel.com1Radio;
  gNavRadios.ClearSelection();
  com1.Select();
  com1.SetFrequencyChanged(1);
  // Whole part and fraction are swapped separately; both are needed to exchange the complete
  // active and standby frequencies.
  com1.SwapWholeParts();
  com1.SwapFractions();
  OnRadioTuned();
  gAtcPilot.spTick = Now();
  gAtcPilot.spWait = 3000;
}

void TakeoffCallouts() {
  AtcPilotState& p = gAtcPilot;
  const AtcAircraft a = Context().GetAircraft();
  if (HasElapsed(p.spTick, 15000) && a.airspeed < 5) {
    if (gCoPilot.advice && !p.HasFlags(flag::kCallout2)) gAtcVoice.SpeakAdvice(711);
    // The flag is set even with advice off, so switching advice on later does not bring a late
    // call.
    p.SetFlags(flag::kCallout2);
  } else if (gCoPilot.advice) {
    if (a.airspeed >= 60 && p.lastAdvice != 32) {
      gAtcVoice.SpeakCallout(32, 0);
    } else if (a.airspeed > 20 && a.throttle < 30000 && p.lastAdvice != 10) {
      gAtcVoice.SpeakCallout(10, 5000);
    }
  }
}

void ClimbCallouts() {
  AtcPilotState& p = gAtcPilot;
  const AtcAircraft a = Context().GetAircraft();
  if (a.aboveGround > 3900) {
    if (a.airspeed < 60) {
      if (gCoPilot.advice && HasElapsed(p.spGenTick, p.spGenWait)) gAtcVoice.SpeakAdvice(714);
    } else if (a.airspeed > 85 && gCoPilot.advice) {
      // The target of 75 also serves CheckAirspeed. The wait started below makes that check return
      // early, so the speed is not remarked on twice in one pass.
      p.spPropAS = 75;
      if (HasElapsed(p.spAirTick, p.spAirWait)) {
        gAtcVoice.SpeakAdvice(708);
        p.spAirWait = 15000;
        p.spAirTick = Now();
      }
    }
    if (gCoPilot.advice) CheckAirspeed();
  }
  // A descent above 7800 is remarked on again only when another advice has come between or the
  // wait has run out.
  if (a.aboveGround > 7800 && a.verticalSpeed < 0 && gCoPilot.advice &&
      !(p.lastAdvice == 715 && WaitRuns(p.spGenTick, p.spGenWait)))
    gAtcVoice.SpeakAdvice(715);
}

// Returns 1 when it has spoken or its wait still runs, and 0 when there is nothing to say.
int CheckAltitude() {
  AtcPilotState& p = gAtcPilot;
  if (!gCoPilot.IsEnabled() || !p.spPropAlt) return 0;
  if (WaitRuns(p.spAltTick, p.spAltWait)) return 1;
  if (p.spAltTick == 0) return 0;
  const int d = std::abs(Context().GetAircraft().altitudeFeet - p.spPropAlt);
  // Only deviations of 99 to 199 feet are called. With a target of 3000, 2870 is 130 off and gives
  // advice 704.
  if (d < 99 || d > 199) return 0;
  gAtcVoice.SpeakAdvice(d < 120 ? 703 : d < 140 ? 704 : 705);
  p.spAltWait = 20000;
  p.spAltTick = Now();
  return 1;
}

int CheckAirspeed() {
  AtcPilotState& p = gAtcPilot;
  if (!gCoPilot.IsEnabled()) return 0;
  if (WaitRuns(p.spAirTick, p.spAirWait)) return 1;
  if (!p.spPropAS) return 0;
  const int d = std::abs(Context().GetAircraft().airspeed - p.spPropAS);
  if (d <= 9) return 0;
  // With a target of 75, a speed of 86 gives 706, 88 gives 707 and 95 gives 708; up to 9 knots off
  // passes in silence.
  gAtcVoice.SpeakAdvice(d < 12 ? 706 : d < 15 ? 707 : 708);
  p.spAirWait = 15000;
  p.spAirTick = Now();
  return 1;
}

void CheckCarbHeat() {
  AtcPilotState& p = gAtcPilot;
  const AtcAircraft a = Context().GetAircraft();
  if (Context().GetAircraftType() == 5 || !a.engineRunning || a.tach >= 1900 || a.carbHeat <= 0 ||
      p.HasFlags(flag::kCallout4))
    return;
  if (gCoPilot.advice) gAtcVoice.SpeakCallout(40, 5000);
  // Marks the call as done whether or not it was spoken, so it comes once until the flag is
  // cleared.
  p.SetFlags(flag::kCallout4);
}

void CheckFlapSpeed() {
  AtcPilotState& p = gAtcPilot;
  const AtcAircraft a = Context().GetAircraft();
  // Applies to any flap setting above 90 knots, once until the flag is cleared.
  if (!a.flaps || a.airspeed <= 90 || p.HasFlags(flag::kCallout1)) return;
  if (gCoPilot.advice) gAtcVoice.SpeakCallout(41, 10000);
  p.SetFlags(flag::kCallout1);
}

}  // namespace atc

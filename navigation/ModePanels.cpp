/*
 * Carries out presses on the audio selector and the autopilot mode buttons. The lamps in
 * gRadioPanel are the record of what is on: a press changes them first, and the autopilot, ident
 * speech and marker tone are then brought into line through Controls() and NavEnv(). The autopilot
 * panel adds a lateral mode for cycling, a lever position and a lockout count that follows
 * switching off. CheckPower and TickSlow have to be called repeatedly, the first to notice
 * returning power, the second to run the lockout down and centre the lever.
 */
#include "navigation/ModePanels.h"

#include "aircraft/Autopilot.h"
#include "app/services/AtcServices.h"
#include "app/sound/SoundSystem.h"
#include "navigation/NavEnvironment.h"
#include "navigation/RadioGauges.h"

AudioPanel gAudioPanel;
AutopilotPanel gAutopilotPanel;

namespace {

// Looked up afresh at each call, so no reference to the service is kept here.
AutopilotControls& Controls() { return svc::ServiceSlot<AutopilotControls>::Get(); }

constexpr int kClickPriority = 100;
// For this type PressAlt, both trim methods and the pitch rocker do nothing.
constexpr int kAircraftWithoutAltitudeHold = 5;

}  // namespace

// These forwarders note a step and then act on the autopilot. The noted name is not always that of
// the function called: EngageHeading calls SelectHeading, and PitchUp calls IncreasePitchGoal.
void AutopilotControls::Disengage() {
  svc::NoteStep("AutopilotControl::Disengage()");
  AutopilotControl::Disengage();
}
void AutopilotControls::Engage() {
  svc::NoteStep("AutopilotControl::Engage()");
  AutopilotControl::Engage();
}
void AutopilotControls::EngagePitchHold() {
  svc::NoteStep("AutopilotControl::EngagePitchHold()");
  AutopilotControl::EngagePitchHold();
}
void AutopilotControls::EngageHeading() {
  svc::NoteStep("AutopilotControl::EngageHeading()");
  AutopilotControl::SelectHeading();
}
void AutopilotControls::EngageNav() {
  svc::NoteStep("AutopilotControl::EngageNav()");
  AutopilotControl::SelectNav();
}
void AutopilotControls::EngageApproach() {
  svc::NoteStep("AutopilotControl::EngageApproach()");
  AutopilotControl::SelectApproach();
}
void AutopilotControls::EngageBackCourse() {
  svc::NoteStep("AutopilotControl::EngageBackCourse()");
  AutopilotControl::SelectBackCourse();
}
void AutopilotControls::EngageAltitude() {
  svc::NoteStep("AutopilotControl::EngageAltitude()");
  AutopilotControl::EngageAltitudeHold();
}
void AutopilotControls::ReleaseAltitude() {
  svc::NoteStep("AutopilotControl::ReleaseAltitude()");
  AutopilotControl::ReleaseAltitude();
}
void AutopilotControls::PitchUp() {
  svc::NoteStep("AutopilotControl::PitchUp()");
  AutopilotControl::IncreasePitchGoal();
}
void AutopilotControls::PitchDown() {
  svc::NoteStep("AutopilotControl::PitchDown()");
  AutopilotControl::DecreasePitchGoal();
}
// Writes button 1 back with the value it already has, so the lamp state stays the same and the
// write itself is the point.
void AutopilotControls::MarkAttitudeGaugeDirty() {
  gRadioPanel.attitudeGauge.SetButton(1, gRadioPanel.attitudeGauge.GetButton(1));
}
void AutopilotControls::OnRadioTuned() { svc::Atc().OnRadioTuned(); }
void AutopilotControls::StopMarkerTone() {
  svc::NoteStep("SoundVoice::StopMarker()");
  gSoundSystem.StopMarkerTones();
}

// ---- Audio selector ----

void AudioPanel::Toggle(int button) {
  // The click's first value rises by 250 per button: 8500 for button 1, 9250 for button 4. The
  // callers read the button after this returns, so they see its new state.
  NavEnv().PlayClick(8500 + (button - 1) * 250, kClickPriority);
  gRadioPanel.audioPanel.ToggleButton(button);
}

void AudioPanel::ToggleCom1() {
  Toggle(radio_button::kAudioCom1);
  // Sent whether COM1 went on or off, although no frequency changed, and passed on to air traffic
  // control.
  Controls().OnRadioTuned();
}

void AudioPanel::ToggleCom2() {
  Toggle(radio_button::kAudioCom2);
  Controls().OnRadioTuned();
}

void AudioPanel::ToggleNav1() {
  Toggle(radio_button::kAudioNav1);
  const RadioGauge& p = gRadioPanel.audioPanel;
  // DME keeps the NAV1 ident going as well, so the text is cleared only once both buttons are off.
  // ToggleNav2 follows the same rule for its own channel.
  if (!p.GetButton(radio_button::kAudioNav1) && !p.GetButton(radio_button::kAudioDme)) {
    NavEnv().SetIdentText(IdentChannel::Nav1, "", 1);
    NavEnv().ShutdownIdentSpeech();
  }
}

void AudioPanel::ToggleNav2() {
  Toggle(radio_button::kAudioNav2);
  const RadioGauge& p = gRadioPanel.audioPanel;
  if (!p.GetButton(radio_button::kAudioNav2) && !p.GetButton(radio_button::kAudioDme)) {
    NavEnv().SetIdentText(IdentChannel::Nav2, "", 1);
    NavEnv().ShutdownIdentSpeech();
  }
}

void AudioPanel::ToggleDme() {
  Toggle(radio_button::kAudioDme);
  const RadioGauge& p = gRadioPanel.audioPanel;
  // DME is shared by both NAV channels, so nothing is cleared here while either NAV button is
  // still on.
  if (!p.GetButton(radio_button::kAudioNav1) && !p.GetButton(radio_button::kAudioNav2) &&
      !p.GetButton(radio_button::kAudioDme)) {
    NavEnv().SetIdentText(IdentChannel::Nav1, "", 1);
    NavEnv().SetIdentText(IdentChannel::Nav2, "", 1);
    NavEnv().SetIdentText(IdentChannel::Dme, "", 1);
    NavEnv().ShutdownIdentSpeech();
  }
}

void AudioPanel::ToggleMarker() {
  Toggle(radio_button::kAudioMarker);
  // Switching off silences a tone already sounding; switching on starts none here.
  if (!gRadioPanel.audioPanel.GetButton(radio_button::kAudioMarker)) Controls().StopMarkerTone();
}

void AudioPanel::ToggleAdf() {
  Toggle(radio_button::kAudioAdf);
  if (!gRadioPanel.audioPanel.GetButton(radio_button::kAudioAdf)) {
    NavEnv().SetIdentText(IdentChannel::Adf, "", 1);
    NavEnv().ShutdownIdentSpeech();
  }
}

// ---- Autopilot mode panel ----
// The lamps and the lateral mode follow the buttons with or without power; the autopilot
// is engaged only with power, and CheckPower engages what is lit when the power returns.

bool AutopilotPanel::Powered() { return NavEnv().IsPowered(); }
void AutopilotPanel::Set(int button, int on) { gRadioPanel.autopilotPanel.SetButton(button, on); }
int AutopilotPanel::Lit(int button) { return gRadioPanel.autopilotPanel.GetButton(button); }

// A lit AP means switch off: seven lamps go dark and the autopilot is disengaged even without
// power, then the lockout starts. While the lockout runs, a press on a dark lamp gives only the
// click and the gauge update. lateralMode is left as it was.
void AutopilotPanel::PressMaster() {
  NavEnv().PlayClick(8500, kClickPriority);
  if (Lit(mode_button::kAp)) {
    for (int b = 1; b <= 7; ++b) Set(b, 0);
    Controls().Disengage();
    lockout = 10;
  } else if (lockout == 0) {
    Set(mode_button::kAp, 1);
    if (Powered()) Controls().EngagePitchHold();
  }
  Controls().MarkAttitudeGaugeDirty();
}

// Lights HDG, puts out the other lateral lamps and lights AP, so the master need not be pressed
// first. A second press puts out HDG but leaves AP lit and lateralMode unchanged.
void AutopilotPanel::PressHdg() {
  if (lockout) return;
  NavEnv().PlayClick(8100, kClickPriority);
  if (!Lit(mode_button::kHdg)) {
    Set(mode_button::kHdg, 1);
    Set(mode_button::kNav, 0);
    Set(mode_button::kApr, 0);
    Set(mode_button::kBc, 0);
    Set(mode_button::kAp, 1);
    lateralMode = lateral::kHeading;
    if (Powered()) {
      Controls().EngageHeading();
      // Heading mode needs its target from the panel, so the bug angle is handed over here and
      // again in CheckPower.
      NavEnv().SetAutopilotHeadingBug(gRadioPanel.headingCard.GetHeadingBugAngle());
    }
  } else {
    Set(mode_button::kHdg, 0);
    if (Powered()) Controls().Engage();
  }
}

void AutopilotPanel::PressNav() {
  if (lockout) return;
  NavEnv().PlayClick(8200, kClickPriority);
  if (!Lit(mode_button::kNav)) {
    Set(mode_button::kNav, 1);
    Set(mode_button::kHdg, 0);
    Set(mode_button::kApr, 0);
    Set(mode_button::kBc, 0);
    Set(mode_button::kAp, 1);
    lateralMode = lateral::kNav;
    if (Powered()) Controls().EngageNav();
  } else {
    Set(mode_button::kNav, 0);
    if (Powered()) Controls().Engage();
  }
}

void AutopilotPanel::PressApr() {
  if (lockout) return;
  NavEnv().PlayClick(8300, kClickPriority);
  if (!Lit(mode_button::kApr)) {
    Set(mode_button::kApr, 1);
    Set(mode_button::kHdg, 0);
    Set(mode_button::kNav, 0);
    Set(mode_button::kBc, 0);
    Set(mode_button::kAp, 1);
    lateralMode = lateral::kApproach;
    if (Powered()) Controls().EngageApproach();
  } else {
    // Back course lights APR as well, so pressing APR during back course lands here and puts out
    // both, instead of changing over to approach.
    Set(mode_button::kApr, 0);
    Set(mode_button::kGs, 0);
    Set(mode_button::kBc, 0);
    if (Powered()) Controls().Engage();
  }
}

void AutopilotPanel::PressBc() {
  if (lockout) return;
  NavEnv().PlayClick(8400, kClickPriority);
  if (!Lit(mode_button::kBc)) {
    // APR is lit along with BC, which is why CheckPower must test BC before APR.
    Set(mode_button::kApr, 1);
    Set(mode_button::kBc, 1);
    Set(mode_button::kHdg, 0);
    Set(mode_button::kNav, 0);
    Set(mode_button::kAp, 1);
    lateralMode = lateral::kBackCourse;
    if (Powered()) Controls().EngageBackCourse();
  } else {
    Set(mode_button::kApr, 0);
    Set(mode_button::kBc, 0);
    Set(mode_button::kGs, 0);
    if (Powered()) Controls().Engage();
  }
}

// Steps from the remembered lateralMode, not from the lamps: none, heading, NAV, approach, back
// course, then none again. The last step has no button of its own, so it clears the lamps here; AP
// stays lit and pitch hold takes over.
void AutopilotPanel::CycleMode() {
  if (lockout) return;
  switch (lateralMode) {
    case lateral::kNone:
      PressHdg();
      return;
    case lateral::kHeading:
      PressNav();
      return;
    case lateral::kNav:
      PressApr();
      return;
    case lateral::kApproach:
      PressBc();
      return;
    default:
      NavEnv().PlayClick(8400, kClickPriority);
      Set(mode_button::kHdg, 0);
      Set(mode_button::kNav, 0);
      Set(mode_button::kApr, 0);
      Set(mode_button::kBc, 0);
      lateralMode = lateral::kNone;
      if (Powered()) Controls().EngagePitchHold();
      return;
  }
}

// Altitude hold is independent of the lateral modes: their lamps stay as they are, and releasing
// it leaves AP lit.
void AutopilotPanel::PressAlt() {
  if (lockout || NavEnv().GetAircraftType() == kAircraftWithoutAltitudeHold) return;
  NavEnv().PlayClick(8100, kClickPriority);
  if (!Lit(mode_button::kAlt)) {
    Set(mode_button::kAlt, 1);
    Set(mode_button::kAp, 1);
    if (Powered()) Controls().EngageAltitude();
  } else {
    Set(mode_button::kAlt, 0);
    if (Powered()) Controls().ReleaseAltitude();
  }
}

// Unlike the rocker, trim also works while a lateral mode is chosen, but not during the lockout.
// The lever position lasts until the next TickSlow.
void AutopilotPanel::TrimUp() {
  if (!Powered() || lockout || NavEnv().GetAircraftType() == kAircraftWithoutAltitudeHold) return;
  leverPosition = 1;
  Controls().PitchUp();
}

void AutopilotPanel::TrimDown() {
  if (!Powered() || lockout || NavEnv().GetAircraftType() == kAircraftWithoutAltitudeHold) return;
  leverPosition = 2;
  Controls().PitchDown();
}

// The rocker moves the pitch goal only while no lateral mode flies.
bool AutopilotPanel::RockerWorks() {
  return Powered() && lateralMode == lateral::kNone &&
         NavEnv().GetAircraftType() != kAircraftWithoutAltitudeHold;
}

void AutopilotPanel::PitchRockerUpper() {
  if (!RockerWorks()) return;
  leverPosition = 2;
  Controls().PitchUp();
}

void AutopilotPanel::PitchRockerLower() {
  if (!RockerWorks()) return;
  leverPosition = 1;
  Controls().PitchDown();
}

void AutopilotPanel::CheckPower() {
  const bool powered = Powered();
  const bool returned = powered && !wasPowered_;
  // Stored before the early return, so power that comes back with AP dark counts as seen.
  // Otherwise a later AP press would look like returning power and engage a second time.
  wasPowered_ = powered;
  if (!returned || !Lit(mode_button::kAp)) return;
  if (Lit(mode_button::kBc)) {
    Controls().EngageBackCourse();
  } else if (Lit(mode_button::kApr)) {
    Controls().EngageApproach();
  } else if (Lit(mode_button::kNav)) {
    Controls().EngageNav();
  } else if (Lit(mode_button::kHdg)) {
    Controls().EngageHeading();
    NavEnv().SetAutopilotHeadingBug(gRadioPanel.headingCard.GetHeadingBugAngle());
  } else {
    Controls().EngagePitchHold();
  }
  // Comes in addition to the lateral mode or pitch hold chosen above, since ALT can be lit beside
  // any of them.
  if (Lit(mode_button::kAlt)) Controls().EngageAltitude();
}

void AutopilotPanel::TickSlow() {
  leverPosition = 0;
  // Leaves before the lamp is touched, so outside the lockout a lit AP stays lit.
  if (lockout <= 0) return;
  // Without power the flashing ends at once and AP goes dark.
  if (!Powered()) {
    lockout = 0;
    Set(mode_button::kAp, 0);
    return;
  }
  // From 10 the count runs 9 to 0, lighting AP on 9, 7, 5, 3 and 1: five flashes over ten ticks.
  --lockout;
  // Dark on the last count, so that AP lights only when it is pressed again.
  Set(mode_button::kAp, lockout & 1);
  // Each time the lamp comes on it chimes.
  if (lockout & 1) {
    svc::NoteStep("SoundVoice::Play(10001)");
    gSoundSystem.GetLastVoice().Play(10001, 8500, -200, 8300, 0, 10);
  }
}

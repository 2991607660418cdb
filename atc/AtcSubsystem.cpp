/*
 * Connects the shell to air traffic control by passing service calls on to the controller
 * functions, the co-pilot and three speech players: the ATC voice, the ATIS and the beacon idents.
 * InstallAtcSubsystem puts static objects into the service slots through which those calls arrive.
 * Speech is driven from two places: PumpSpeech refills players that are speaking, while
 * UpdateSlowSpeech runs or stops the ATIS and counts the idents. Key requests do no work
 * themselves but leave flags in gAtc, the state shared with the controller and the voice.
 */
#include "atc/AtcSubsystem.h"

#include <cstdio>
#include <cstring>

#include "app/sound/SoundSystem.h"
#include "atc/AtcController.h"
#include "atc/AtcKeyCommands.h"
#include "atc/AtcState.h"
#include "atc/CoPilot.h"
#include "atc/PatternTraffic.h"
#include "atc/AirportData.h"
#include "atc/AtcVoice.h"
#include "atc/AtisBroadcast.h"
#include "atc/Guidance.h"
#include "atc/BeaconAudio.h"
#include "navigation/FlightPlan.h"
#include "navigation/NavEnvironment.h"
#include "navigation/RadioGauges.h"
#include "platform/kernel/System.h"

bool AtcSubsystem::IsAtcOn() { return atc::gAtc.atcOn != 0; }
void AtcSubsystem::Reset() { atc::Reset(); }
int AtcSubsystem::GetSpeechLanguage() { return gSpeechPlayer.GetLanguage(); }
void AtcSubsystem::SetSpeechLanguage(int language) { gSpeechPlayer.SetLanguage(language); }
int AtcSubsystem::GetStartPosition() { return atc::gAtc.startPos; }
void AtcSubsystem::SetStartPosition(int position) { atc::gAtc.startPos = position; }
bool AtcSubsystem::IsEnabled() { return atc::gAtc.enabledATC != 0; }
void AtcSubsystem::Start(int mode) { atc::Start(mode); }
void AtcSubsystem::Reload() { atc::Reload(); }
void AtcSubsystem::StartDeparture() { atc::StartDeparture(); }
void AtcSubsystem::PositionAircraft() { atc::PositionAircraft(); }
bool AtcSubsystem::LoadState(const SettingsFile& file) { return atc::LoadState(file); }
bool AtcSubsystem::SaveState(const SettingsFile& file) { return atc::SaveState(file); }
void AtcSubsystem::ResetTraffic() { atc::ResetTraffic(); }
void AtcSubsystem::MoveTraffic() {
  // Traffic must exist and be seen or heard; with both options off this call leaves the records
  // alone.
  if (atc::gAtc.vPilots && (atc::gAtc.seeVP || atc::gAtc.listenVP)) atc::MoveTraffic();
}
bool AtcSubsystem::LoadCoPilot(const SettingsFile& file) { return gCoPilot.LoadSettings(file); }
bool AtcSubsystem::SaveCoPilot(const SettingsFile& file) { return gCoPilot.SaveSettings(file); }
// Either way the pilot speaks with the first voice again.
void AtcSubsystem::SetCoPilotEnabled(int on) {
  gCoPilot.SetEnabled(on);
  // This number is added to the pilot's clip numbers and to his character block, so 0 means no
  // offset.
  atc::gAtc.pilotNum = 0;
}
void AtcSubsystem::OnRadioTuned() { atc::OnRadioTuned(); }
void AtcSubsystem::SetCoPilotCoursePending(int on) { gCoPilot.SetCoursePending(on); }
// Compares with 1, so another nonzero value would count as not pending.
bool AtcSubsystem::IsCoPilotCoursePending() { return gCoPilot.IsCoursePending() == 1; }
void AtcSubsystem::SetCoPilotNavCourse(double degrees) { gCoPilot.SetNavCourse(degrees); }

// The beacon player feeds from the common set, the ATC voice from the language set; a
// player whose pump fails (no buffer yet, a buffer lost for good) is opened afresh.
void AtcSubsystem::PumpSpeech() {
  // IsSpeaking is tested first so that an idle player is neither pumped nor reopened. The result
  // of the second pump is dropped: a player that still fails goes through the same steps at the
  // next call that finds it speaking.
  if (gBeaconAudio.IsSpeaking() && !gBeaconAudio.ProcessTheATCqueue(true)) {
    gBeaconAudio.CreateBeaconResponseBuffer();
    gBeaconAudio.ProcessTheATCqueue(true);
  }
  if (gAtcVoice.IsSpeaking() && !gAtcVoice.ProcessTheATCqueue(false)) {
    gAtcVoice.Open();
    gAtcVoice.ProcessTheATCqueue(false);
  }
  // Unlike the two players above, the ATIS is not pumped while muted, so a mute cannot lead to a
  // reopening here.
  if (gAtisBroadcast.IsSpeaking() && !gAtisBroadcast.IsMuted() &&
      !gAtisBroadcast.ProcessTheATCqueue(false)) {
    gAtisBroadcast.Open();
    gAtisBroadcast.ProcessTheATCqueue(false);
  }
}

void AtcSubsystem::UpdateAtcController() { atc::Update(); }

// The ATIS plays while it is tuned and is shut down otherwise; the idents count while the
// radios that write them have power.
void AtcSubsystem::UpdateSlowSpeech() {
  if (!SoundSystem::IsSoundUp()) return;
  // Once the ATIS is untuned, a leftover buffer or a speaking flag is enough to trigger the
  // shutdown. With neither left, nothing is done for it.
  if (gAtisBroadcast.IsTuned()) {
    gAtisBroadcast.Update();
  } else if (gAtisBroadcast.HasBuffer() || gAtisBroadcast.IsSpeaking()) {
    gAtisBroadcast.Shutdown();
  }
  // The ATIS part above does not depend on this test; without power only the ident counting is
  // skipped.
  if (!NavEnv().IsPowered()) return;
  const RadioGauge& audio = gRadioPanel.audioPanel;
  const RadioGauge& dme = gRadioPanel.dmeIndicator;
  BeaconAudio::PanelButtons buttons;
  buttons.nav1 = audio.GetButton(radio_button::kAudioNav1) != 0;
  buttons.nav2 = audio.GetButton(radio_button::kAudioNav2) != 0;
  buttons.dme = audio.GetButton(radio_button::kAudioDme) != 0;
  buttons.dmeOnN1 = dme.GetButton(radio_button::kDmeN1) != 0;
  buttons.dmeOnN2 = dme.GetButton(radio_button::kDmeN2) != 0;
  gBeaconAudio.CountAndKey(buttons);
}

// Takes in the beacon player too, whereas ShutdownAtcSpeech leaves it alone and
// ShutdownBeaconSpeech handles it separately.
void AtcSubsystem::CloseSpeech() {
  gAtisBroadcast.Close();
  gBeaconAudio.Close();
  gAtcVoice.Close();
}

void AtcSubsystem::ShutdownAtcSpeech() {
  gAtisBroadcast.Shutdown();
  gAtcVoice.Shutdown();
}
void AtcSubsystem::SetAtcMute(int on) {
  gAtcVoice.SetMute(on);
  gAtisBroadcast.SetMute(on);
}
void AtcSubsystem::SetBeaconMute(int on) { gBeaconAudio.SetMute(on); }

void AtcSubsystem::SetAtcVolume(int32_t volume) {
  // The volume is stored first and then read back, so SetVolume receives what the player kept.
  // With the two calls reversed, the previous level would be applied.
  gAtcVoice.StoreVolume(volume);
  gAtcVoice.SetVolume(gAtcVoice.GetVolume());
  gAtisBroadcast.StoreVolume(volume);
  gAtisBroadcast.SetVolume(gAtisBroadcast.GetVolume());
}

void AtcSubsystem::SetBeaconVolume(int32_t volume) {
  gBeaconAudio.StoreVolume(volume);
  gBeaconAudio.SetVolume(gBeaconAudio.GetVolume());
}

void AtcSubsystem::SetBeaconIdent(int channel, const char* text, int dmeCode) {
  // The number is cast without a range check, so the caller must pass a valid channel.
  const auto c = static_cast<BeaconAudio::Channel>(channel);
  gBeaconAudio.SetIdentText(c, text);
  gBeaconAudio.SetStationKind(c, dmeCode);
  // A null or empty ident is handed over like any other but does not start the player. It does not
  // clear the speaking flag either, which belongs to the player and not to one channel.
  if (text && text[0]) gBeaconAudio.SetSpeaking(1);
}

const char* AtcSubsystem::GetBeaconIdent(int channel) {
  return gBeaconAudio.GetIdentText(static_cast<BeaconAudio::Channel>(channel));
}

void AtcSubsystem::ShutdownBeaconSpeech() { gBeaconAudio.Shutdown(); }

void AtcKeyActions::Run(const char* action) {
  // strcmp must not receive a null pointer, hence the test in both branches. A null or unknown
  // action goes to the next handler and is dropped if there is none.
  if (action && std::strcmp(action, "AtcNewRunway") == 0) {
    atc::NewRunway();
  } else if (action && std::strcmp(action, "AtcNewAltitude") == 0) {
    atc::NewAltitude();
  } else if (next_) {
    next_->Run(action);
  }
}

void AtcRequestKeys::Request(svc::AtcRequest request) {
  atc::AtcGlobals& g = atc::gAtc;
  // A flag raised twice before the controller looks at it counts once. AtcVoice reads repMsg as
  // well, to leave out the pilot's opening call.
  switch (request) {
    case svc::AtcRequest::ClosedTraffic:
      g.reqClosed = 1;
      break;
    case svc::AtcRequest::MissedApproach:
      g.missed = 1;
      break;
    case svc::AtcRequest::Cancel:
      g.atcCan = 1;
      break;
    case svc::AtcRequest::Repeat:
      g.repMsg = 1;
      break;
    case svc::AtcRequest::TouchAndGo:
      g.tandgo = 1;
      break;
  }
}
void AtcRequestKeys::ToggleAutoTaxi() { atc::gAtc.autoTaxi = !atc::gAtc.autoTaxi; }
int AtcRequestKeys::GetAutoTaxi() { return atc::gAtc.autoTaxi; }

namespace {

// Each node the plan reaches becomes the controller's next target, with its radios preset.
class AtcPlanHooks : public FlightPlanHooks {
 public:
  void NextWaypoint() override {
    // This has to run before the line is built, because a zero result adds "(none)" to the text.
    const int target = atc::NextWaypoint();
    char line[64];
    std::snprintf(line, sizeof line, "ATC: next waypoint after node %d%s\n",
                  static_cast<int>(gFlightPlan.GetCurrentNode()), target ? "" : " (none)");
    plat::OutputDebugString(line);
  }
};

}  // namespace

void InstallAtcSubsystem() {
  static AtcPlanHooks planHooks;
  svc::ServiceSlot<FlightPlanHooks>::Set(&planHooks);
  static AtcSubsystem subsystem;
  svc::ServiceSlot<svc::AtcService>::Set(&subsystem);
  static AtcKeyCommands requestKeys;
  svc::ServiceSlot<svc::AtcKeyService>::Set(&requestKeys);
  static bool keysInstalled = false;
  // Setting this slot again on a second call would push out a handler that had been put in front
  // since the first.
  if (!keysInstalled) {
    keysInstalled = true;
    // The current holder is fetched before Set replaces it and becomes next_. In the reverse order
    // the object would be its own successor, and Run would call itself without end on an unknown
    // action.
    static AtcKeyActions keys(&svc::KeyActions());
    svc::ServiceSlot<svc::KeyActionService>::Set(&keys);
  }
}

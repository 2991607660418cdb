/*
 * Joins the radios' records to the gauges that the panel draws. The installer registers the
 * radios' environment and fills the hooks of the radio stack and the panel actions. BeforeDraw
 * copies the radio state into the panel gauges, and AfterDraw carries back the lamps and buttons
 * that went out meanwhile. A press is thus held in both records and has to end in both, or the
 * next BeforeDraw would light it again.
 */
#include "navigation/RadioStackLink.h"

#include "app/sound/SoundSystem.h"
#include "cockpit/PanelActions.h"
#include "cockpit/PanelGauge.h"
#include "cockpit/RadioStack.h"
#include "navigation/ModePanels.h"
#include "navigation/NavEnvironment.h"
#include "navigation/NavRadios.h"
#include "navigation/RadioGauges.h"

namespace {

// Ties a radio record to the panel gauge showing it. Both point to global objects and are not
// owned.
struct HeadPair {
  RadioGauge* radio;
  PanelGauge* head;
};

// The heads whose press lamps and push-buttons the draws put out again.
HeadPair gFrequencyHeads[] = {
    {&gRadioPanel.nav1Radio, &gNav1Radio}, {&gRadioPanel.nav2Radio, &gNav2Radio},
    {&gRadioPanel.com1Radio, &gCom1Radio}, {&gRadioPanel.com2Radio, &gCom2Radio},
    {&gRadioPanel.adfRadio, &gAdfRadio},   {&gRadioPanel.transponder, &gTransponder},
};
// These heads take only buttons and the dirty mark from the table; readouts and marker lamps are
// copied separately in BeforeDraw.
HeadPair gButtonHeads[] = {
    {&gRadioPanel.dmeIndicator, &gDmeIndicator},
    {&gRadioPanel.audioPanel, &gAudioPanelHead},
    {&gRadioPanel.autopilotPanel, &gAutopilotHead},
    {&gRadioPanel.gpsNavSwitch, &gNavGpsSelector},
};

void MirrorButtons(const RadioGauge& radio, PanelGauge* head) {
  for (int n = 1; n <= 7; ++n) {
    // The gauge's array counts from 0 and the radio's buttons from 1. The mark is only raised
    // here, so one already set survives.
    if (head->button[n - 1] != radio.GetButton(n)) head->dirty = 1;
    head->button[n - 1] = radio.GetButton(n);
  }
}

void BeforeDraw() {
  for (const HeadPair& p : gFrequencyHeads) MirrorRadioHead(*p.radio, p.head);
  for (const HeadPair& p : gButtonHeads) {
    MirrorButtons(*p.radio, p.head);
    // The mark is handed over, raised on the head and cleared on the radio, so that one change
    // asks for one redraw.
    if (p.radio->IsDirty()) p.head->dirty = 1, p.radio->SetDirty(0);
  }
  const RadioGauge& dme = gRadioPanel.dmeIndicator;
  gDmeIndicator.dmeDistance = dme.GetDmeDistance();
  gDmeIndicator.dmeSpeed = dme.GetDmeSpeed();
  gDmeIndicator.dmeMinutes = dme.GetDmeTime();
  for (int k = 0; k < 3; ++k) {
    const int lit = gRadioPanel.audioPanel.GetMarkerLamp(k + 1);
    if (gAudioPanelHead.markerLamp[k] != lit) gAudioPanelHead.dirty = 1;
    gAudioPanelHead.markerLamp[k] = lit;
  }
  // The radios' timer key picks the clock's elapsed-time mode.
  const int elapsed = gRadioPanel.elapsedTimer.GetButton(1);
  // Called only on a difference, so an unchanged mode is not set anew at each draw.
  if (gClock.button[0] != elapsed) gClock.SetButton(1, elapsed);
}

// A lamp the draw put out is out in the radio's record too.
void AfterDraw() {
  for (const HeadPair& p : gFrequencyHeads) {
    // BeforeDraw lit the head for each pressed radio, so a head that is dark now was put out
    // since.
    if (p.radio->IsPressed() && !p.head->pressed) {
      p.radio->SetPressed(0);
      // SetPressed raised the mark, and the lamp going out is already shown.
      p.radio->SetDirty(0);
    }
  }
  RadioGauge& transponder = gRadioPanel.transponder;
  // Buttons 1 and 2 are IDENT and VFR, which the radio's record gives up in the same way as the
  // press lamps.
  for (int n = 1; n <= 2; ++n)
    if (transponder.GetButton(n) && !gTransponder.button[n - 1]) {
      transponder.SetButton(n, 0);
      transponder.SetDirty(0);
    }
}

uint16_t StationWord(int receiver) {
  // Keeps the low 16 bits of the station key.
  return static_cast<uint16_t>(gNavRadios.GetStation(receiver).key);
}
uint8_t StationFlags(int receiver) {
  return static_cast<uint8_t>(gNavRadios.GetStation(receiver).flags & 0xFF);
}

}  // namespace

void MirrorRadioHead(const RadioGauge& radio, PanelGauge* head) {
  PanelGauge& g = *head;
  g.activeWhole = radio.GetActiveWhole();
  g.activeFraction = radio.GetActiveFraction();
  g.standbyWhole = radio.GetStandbyWhole();
  g.standbyFraction = radio.GetStandbyFraction();
  g.fineTune = radio.GetFineTune();
  g.showBearing = radio.IsBearingShown();
  g.bearingReadout = radio.GetBearingReadout();
  // Only raised here: a radio without the flag leaves the head's own flag as it is.
  if (radio.IsFrequencyChanged()) g.frequencyChanged = 1;
  // The change flag is set only when the lamp goes from dark to lit, so a press that lasts over
  // several draws counts once.
  if (radio.IsPressed() && !g.pressed) g.pressed = 1, g.pressedChanged = 1;
  MirrorButtons(radio, head);
}

namespace {
// The program's radios: powered through the panel's master and avionics switches, and
// clicking on the panel's effect voice.
class PanelNavEnvironment : public NavEnvironment {
 public:
  bool IsMasterOn() override { return gMasterSwitch.IsOn() != 0; }
  bool IsAvionicsOn() override { return gAvionicsSwitch.IsOn() != 0; }
  void PlayClick(int pan, int priority) override {
    // The base class runs first, so its own handling of a click is kept.
    NavEnvironment::PlayClick(pan, priority);
    gSoundSystem.GetEffectVoice().Play(10012, pan, -300, 0, 0, static_cast<int16_t>(priority));
  }
};
}  // namespace

void InstallRadioStackLink() {
  // Static because its address is handed out and must stay valid after this function returns.
  static PanelNavEnvironment environment;
  svc::ServiceSlot<NavEnvironment>::Set(&environment);
  RadioStackHooks& stack = GetRadioStackHooks();
  stack.stationWord = StationWord;
  stack.stationFlags = StationFlags;
  // The lambdas here capture nothing and reach the global objects at the time of the call.
  stack.clearHoldLatch = [] { gNavRadios.ClearHoldLatch(); };
  stack.clickPlaying = [](int16_t wave) {
    return gSoundSystem.GetEffectVoice().IsPlayingWave(wave);
  };
  stack.beforeDraw = BeforeDraw;
  stack.afterDraw = AfterDraw;
  PanelActionHooks& actions = GetPanelActionHooks();
  actions.clearRadioSelection = [] { gNavRadios.ClearSelection(); };
  actions.selectHeadingBug = [] { gRadioPanel.headingCard.Select(); };
  actions.selectAdf = [] { gNavRadios.SelectAdf(); };
  actions.selectNav2 = [] { gNavRadios.SelectNav2(); };
  actions.clearLateralMode = [] { gAutopilotPanel.lateralMode = lateral::kNone; };
  actions.storeNavGpsSelector = [](int gps, int nav) {
    // Button 1 holds the GPS side and button 2 the NAV side. Both go into the radio's record, from
    // which BeforeDraw brings them to the selector's head.
    gRadioPanel.gpsNavSwitch.SetButton(1, gps);
    gRadioPanel.gpsNavSwitch.SetButton(2, nav);
  };
}

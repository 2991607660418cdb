#include "atc/AtcController.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "app/World.h"
#include "app/services/AircraftServices.h"
#include "atc/AirportData.h"
#include "atc/AtcContext.h"
#include "atc/AtcState.h"
#include "atc/AtcVoice.h"
#include "atc/AtisBroadcast.h"
#include "atc/Guidance.h"
#include "navigation/FacilityDirectory.h"
#include "navigation/FlightPlan.h"
#include "navigation/NavEnvironment.h"
#include "navigation/NavRadios.h"
#include "navigation/RadioGauges.h"
#include "platform/kernel/System.h"

namespace atc {

namespace {

constexpr const char* kCenterFrequency = "132.40";

// The pattern, its altitudes and the aircraft's rates around the runway in use.
void SetUpPattern() {
  SetAircraftPerformance();
  BuildPatternPoints();
  SetPatternAltitude();
  SetCeilingAltitude();
}

void SpeakByPhase(int16_t command) {
  switch (gAtcPilot.spSeq) {
    case kDeparture:
      gAtcVoice.SpeakDepartureCommand(command);
      break;
    case kArrival:
      gAtcVoice.SpeakArrivalCommand(command);
      break;
    default:
      gAtcVoice.SpeakEnrouteCommand(command);
      break;
  }
}

void Hold(uint32_t wait) {
  gAtcPilot.spWait = wait;
  gAtcPilot.spTick = Now();
}

bool WaitElapsed() { return HasElapsed(gAtcPilot.spTick, gAtcPilot.spWait); }

void ActivateAtAirport() {
  const double x = std::trunc(gAtc.xRwy / kGridUnit + kWorldOffsetX + 0.5);
  const double z = std::trunc(gAtc.zRwy / kGridUnit + kWorldOffsetZ + 0.5);
  int32_t feet = 0;
  // Without terrain under the runway yet, the check comes again at the next update.
  if (!Context().TerrainHeightFeet(x, z, &feet)) return;
  gAtc.RwyElev = feet;
  SetCeilingAltitude();
  if (gAtc.startPos == 25) {
    if (Context().GetAircraft().onGround) {
      gAtc.fac = HasFrequency(gAtc.groundFreq) ? kGround : kTower;
      gAtcPilot.spSeq = kDeparture;
    } else {
      gAtc.fac = HasFrequency(gAtc.approachFreq) ? kApproach : kTower;
      gAtcPilot.spSeq = kArrival;
    }
  }
  gAtc.vPilots = 1;
}

void FirstContact() {
  if (!gAtc.atisHeard) return;
  AtcPilotState& p = gAtcPilot;
  p.spPos = 0;
  p.spCom = kCmdFirstContact;
  p.spWait = 40000;
  p.spActive = 1;
  p.spTick = Now();
  if (IsPlanActive() && HasFrequency(gAtc.clearFreq)) {
    AtcVoice::PresetComStandby(gAtc.clearFreq);
  } else if (HasFrequency(gAtc.groundFreq)) {
    AtcVoice::PresetComStandby(gAtc.groundFreq);
  } else {
    AtcVoice::PresetComStandby(gAtc.towerFreq);
  }
}

void GroundStep() {
  AtcPilotState& p = gAtcPilot;
  const bool plan = IsPlanActive();
  if (!WaitElapsed()) {
    if (plan && gAtc.clearTuned && p.spCom == kCmdFirstContact) p.spWait = 0;
    return;
  }
  if (plan && gAtc.clearTuned && p.spCom == kCmdFirstContact) {
    Issue(0, kCmdIfrClearance, 40000);
  } else if (!gAtc.groundTuned) {
    Hold(5000);
  } else if (p.spCom == kCmdFirstContact || p.spCom == kCmdIfrClearance) {
    Issue(0, kCmdTaxi, 20000);
  } else if (p.spCom == kCmdTaxi) {
    if (!IsTargetReached()) {
      Hold(5000);
    } else if (!IsSquawkSet()) {
      Issue(0, kCmdSquawkReminder, 30000);
    } else {
      Issue(1, kCmdContactTower, 10000);
    }
  } else if (p.spCom == kCmdSquawkReminder && IsSquawkSet()) {
    Issue(1, kCmdContactTower, 10000);
  }
}

}  // namespace

uint32_t Now() { return Context().NowMs(); }

bool HasElapsed(uint32_t stamp, uint32_t wait) { return Now() - stamp >= wait; }

void Issue(int16_t step, int16_t command, uint32_t wait) {
  AtcPilotState& p = gAtcPilot;
  p.spPos = step;
  p.spCom = command;
  p.spWait = wait;
  p.spTick = Now();
  SpeakByPhase(command);
  if (p.spSeq != kEnroute) {
    const StepTarget t = StepTargetFor(step);
    p.spDestX = static_cast<int32_t>(t.x);
    p.spDestY = static_cast<int32_t>(t.z);
    p.spVFlag = t.vectorFlag;
    p.spDist = t.radius;
  }
  if (p.spPCom != kCmdNone) p.spPCom = command;
  UpdateTargetBearing();
  p.spPropRad = p.spR2D;
}

void ClearDialogue(int keepAtis) {
  AtcGlobals& g = gAtc;
  AtcPilotState& p = gAtcPilot;
  g.clearNum = g.groundNum = g.towerNum = g.departNum = g.approachNum = g.centerNum = 0;
  gAtisBroadcast.SetVoice(0);
  if (!keepAtis) {
    g.atisHeard = g.atisComposed = 0;
    g.atisAirport[0] = 0;
  }
  p.spPos = p.spCom = p.spPCom = 0;
  p.spWait = p.spTick = 0;
  p.spActive = p.spPropAlt = 0;
  p.spPropAS = 0;
  p.spPropRad = 0;
  p.spPropHead[0] = 0;
  p.spAltWait = p.spAltTick = p.spHdgWait = p.spHsgTick = 0;
  p.spAirWait = p.spAirTick = p.spGenWait = p.spGenTick = 0;
  g.vPilots = g.fac = g.atcCan = g.repMsg = g.missed = 0;
  g.clearTuned = g.groundTuned = g.towerTuned = g.departTuned = g.approachTuned = 0;
  g.centerTuned = 0;
  g.takeRwyNum = g.xRwy = g.zRwy = g.headRwy = g.lenRwy = g.elev = 0;
  g.patAlt = g.ceilAlt = g.finalLen = 0;
  g.rwyAngle = g.RwyLen = 0;
  g.nonTwrdDept = 0;
  g.altitudeWatchOff = 1;
}

void Reset() {
  AtcGlobals& g = gAtc;
  AtcPilotState& p = gAtcPilot;
  g.atisHeard = g.atisComposed = g.atisTuned = 0;
  g.atisAirport[0] = 0;
  for (char* f : {g.atisFreq, g.clearFreq, g.groundFreq, g.towerFreq, g.departFreq, g.approachFreq,
                  g.centerFreq})
    f[0] = 0;
  p.ClearFlags();
  p.spPos = p.spCom = p.spPCom = 0;
  p.spWait = p.spTick = 0;
  p.spActive = 0;
  p.spAltWait = p.spAltTick = p.spHdgWait = p.spHsgTick = 0;
  p.spAirWait = p.spAirTick = p.spGenWait = p.spGenTick = 0;
  g.vPilots = g.fac = g.atcCan = g.repMsg = g.missed = g.tandgo = g.reqClosed = 0;
  g.clearTuned = g.groundTuned = g.towerTuned = g.departTuned = g.approachTuned = 0;
  g.centerTuned = 0;
  g.atcOn = 0;
  gAtcVoice.Shutdown();
}

void Reload() {
  ReadAirportFrequencies();
  SetUpPattern();
}

void ChoosePhase(int fromRadio) {
  AtcGlobals& g = gAtc;
  AtcPilotState& p = gAtcPilot;
  p.spSeq = kArrival;
  if (g.startPos == 0 || g.startPos == 25) {
    g.atisHeard = 0;
    p.spActive = 0;
    g.fac = kNoFacility;
    const bool arrival = g.startPos == 25;
    if (!arrival) p.spSeq = kDeparture;
    const char* second = arrival ? g.approachFreq : g.groundFreq;
    const char* first = HasFrequency(g.atisFreq)    ? g.atisFreq
                        : HasFrequency(second)      ? second
                        : HasFrequency(g.towerFreq) ? g.towerFreq
                                                    : nullptr;
    if (first) AtcVoice::PresetComStandby(first);
    if (!HasFrequency(g.atisFreq) && first) g.atisHeard = 1;
  } else {
    g.atisHeard = 1;
    p.spActive = 1;
    g.fac = kTower;
    if (!g.nonTwrdDept) AtcVoice::PresetComStandby(g.towerFreq);
  }
  struct StartStep {
    int32_t startPos;
    int16_t step, command;
    int row;
  };
  // A start on final is given the landing clearance's own step and target, and its
  // command is the one final answers to, so that the dialogue goes on from there.
  static const StartStep kStarts[] = {{3, 2, kCmdClearedForTakeoff, 3},
                                      {6, 6, 519, 8},
                                      {8, 8, 511, 9},
                                      {9, 9, kCmdLandingClearance, 3}};
  for (const StartStep& s : kStarts) {
    if (g.startPos != s.startPos) continue;
    if (s.startPos == 3) p.spSeq = kDeparture;
    p.spPos = s.step;
    p.spCom = s.command;
    const StepTarget t = StepTargetFor(s.step);
    p.spDestX = static_cast<int32_t>(t.x);
    p.spDestY = static_cast<int32_t>(t.z);
    p.spVFlag = t.vectorFlag;
    p.spDist = t.radius;
  }
  // The first frequency to call is preset on COM1's standby; a start from the flight (not
  // from the radio) also swaps it in, as the pilot would, when COM1 is heard.
  if (!g.nonTwrdDept && !fromRadio && gRadioPanel.audioPanel.GetButton(radio_button::kAudioCom1)) {
    RadioGauge& com1 = gRadioPanel.com1Radio;
    gNavRadios.ClearSelection();
    com1.Select();
    com1.SetFrequencyChanged(1);
    com1.SwapWholeParts();
    com1.SwapFractions();
  }
  p.spTick = Now();
  p.spWait = 10000;
}

void Start(int fromRadio) {
  AtcGlobals& g = gAtc;
  if (g.startPos == 3 && IsPlanActive()) {
    StartDeparture();
    return;
  }
  if (g.atcOn) Reset();
  g.atcOn = 0;
  ClearDialogue(fromRadio);
  if (fromRadio) {
    const bool onGround = Context().GetAircraft().onGround;
    g.startPos = onGround ? 0 : 25;
    // An airport whose runways cannot be chosen is no place for a dialogue.
    if (!LoadAirport(onGround ? 0 : 1, g.atisAirport)) {
      Reset();
      return;
    }
  } else {
    ReadAirportFrequencies();
  }
  SetUpPattern();
  if (!fromRadio) PositionAircraft();
  if (!HasFrequency(g.towerFreq)) {
    Reset();
    return;
  }
  AssignSquawk();
  ChoosePhase(fromRadio);
  gAtcPilot.ClearFlags();
  g.atcOn = 1;
}

void StartDeparture() {
  if (!IsPlanActive()) return;
  AtcGlobals& g = gAtc;
  g.startPos = 3;
  if (g.atcOn) Reset();
  g.atcOn = 0;
  ClearDialogue(0);
  if (!LoadAirport(0, gFlightPlan.GetNode(0).ident)) {
    Reset();
    return;
  }
  SetUpPattern();
  SetInitialAltitude();
  g.nonTwrdDept = HasFrequency(g.towerFreq) ? 0 : 1;
  PositionAircraft();
  AssignSquawk();
  ChoosePhase(0);
  CopyText(g.centerFreq, kCenterFrequency);
  gAtcPilot.ClearFlags();
  g.atcOn = 1;
}

void StartArrival() {
  if (!IsPlanActive()) return;
  AtcGlobals& g = gAtc;
  ClearDialogue(0);
  const int last = gFlightPlan.GetNodeCount() - 1;
  if (!LoadAirport(1, gFlightPlan.GetNode(last).ident)) {
    Reset();
    return;
  }
  SetUpPattern();
  AssignSquawk();
  g.startPos = 25;
  ChoosePhase(0);
  CopyText(g.centerFreq, kCenterFrequency);
  const int selected = std::clamp<int>(g.selRwy, 0, kRunwayEntries - 1);
  const RunwayEntry& runway = g.runways[static_cast<size_t>(selected)];
  if (gFlightPlan.IsIfr() && runway.ils > 1) {
    char key[8];
    std::snprintf(key, sizeof key, "%d", runway.ils);
    if (std::strlen(key) == 5) {
      const char text[7] = {key[0], key[1], key[2], '.', key[3], key[4], 0};
      PresetNavStandby(text);
      RadioGauge& nav1 = gRadioPanel.nav1Radio;
      gNavRadios.ClearSelection();
      nav1.Select();
      const uint16_t course =
          static_cast<uint16_t>(runway.heading - Context().GetMagneticVariation());
      gNavRadios.SetCourse(static_cast<int>(course / 182.04));
    }
  }
  g.atcOn = 1;
}

bool IsFacilityTuned() {
  const AtcGlobals& g = gAtc;
  switch (g.fac) {
    case kClearance:
      return g.clearTuned != 0;
    case kGround:
      return g.groundTuned != 0;
    case kTower:
      return g.towerTuned != 0 && gAtcPilot.spTCon != 0;
    case kDepartureControl:
      return g.departTuned != 0;
    case kCenter:
      return g.centerTuned != 0;
    case kApproach:
      return g.approachTuned != 0;
    default:
      return false;
  }
}

void RepeatLastMessage() {
  AtcGlobals& g = gAtc;
  OnRadioTuned();
  const int32_t* tuned[] = {nullptr,        &g.clearTuned,  &g.groundTuned,  &g.towerTuned,
                            &g.departTuned, &g.centerTuned, &g.approachTuned};
  if (g.fac >= kClearance && g.fac <= kApproach && !*tuned[g.fac]) {
    g.repMsg = 0;
    return;
  }
  const int16_t command = gAtcPilot.spPCom;
  // A heading is worked out again towards the target (repMsg lets the same one be said);
  // an altitude is said as it was proposed.
  if (command == kCmdTurnLeft || command == kCmdTurnRight || command == kCmdFlyHeading) {
    UpdateTargetBearing();
    Revector();
  } else if (command == kCmdClimb || command == kCmdDescend) {
    gAtcVoice.SpeakInstruction(command);
  } else if (gAtcPilot.spSeq == kDeparture) {
    gAtcVoice.SpeakDepartureCommand(command);
  } else if (gAtcPilot.spSeq == kArrival) {
    gAtcVoice.SpeakArrivalCommand(command);
  }
  g.repMsg = 0;
}

void RunDeparturePass() {
  if (gAtc.repMsg) RepeatLastMessage();
  if (!gAtcPilot.spActive) {
    FirstContact();
    return;
  }
  if (gAtcPilot.spPos == 0) GroundStep();
}

void Update() {
  if (gWorld.IsPaused()) return;
  if (gAtc.atcCan) {
    Reset();
    return;
  }
  if (!gAtc.vPilots && !gAtc.nonTwrdDept) ActivateAtAirport();
  if (gAtcPilot.spSeq == kDeparture && !gAtc.nonTwrdDept) RunDeparturePass();
}

void ComText(int radio, char out[8]) {
  const RadioGauge& head = radio == 1 ? gRadioPanel.com1Radio : gRadioPanel.com2Radio;
  const int button = radio == 1 ? radio_button::kAudioCom1 : radio_button::kAudioCom2;
  if (!gRadioPanel.audioPanel.GetButton(button) || !NavEnv().IsPowered()) {
    std::snprintf(out, 8, "000.00");
    return;
  }
  const int whole = head.GetActiveWhole() % 100;
  const int hundredths = head.GetActiveFraction() % 100;
  std::snprintf(out, 8, "1%02d.%02d", whole < 0 ? 0 : whole, hundredths < 0 ? 0 : hundredths);
}

void OnRadioTuned() {
  AtcGlobals& g = gAtc;
  const int32_t before[6] = {g.clearTuned,  g.groundTuned,   g.towerTuned,
                             g.departTuned, g.approachTuned, g.centerTuned};
  char com1[8], com2[8];
  ComText(1, com1);
  ComText(2, com2);
  if (!IsPlanActive() && !g.atcOn) {
    g.atisAirport[0] = 0;
    const char* found = gAtisBroadcast.ReadAtisFrequency(com1)   ? com1
                        : gAtisBroadcast.ReadAtisFrequency(com2) ? com2
                                                                 : nullptr;
    if (found) {
      CopyText(g.atisFreq, found);
      Start(1);
    }
  }
  auto heard = [&](const char* frequency) {
    return HasFrequency(frequency) &&
           (std::strncmp(com1, frequency, 6) == 0 || std::strncmp(com2, frequency, 6) == 0);
  };
  gAtisBroadcast.SetTuned(HasFrequency(g.atisFreq) && heard(g.atisFreq));
  auto standIn = [](const char* own, const char* other) { return HasFrequency(own) ? own : other; };
  const char* ground = standIn(g.groundFreq, g.towerFreq);
  g.towerTuned = heard(g.towerFreq);
  g.centerTuned = heard(g.centerFreq);
  g.groundTuned = heard(ground);
  g.clearTuned = heard(standIn(g.clearFreq, ground));
  g.departTuned = heard(standIn(g.departFreq, g.towerFreq));
  g.approachTuned = heard(standIn(g.approachFreq, g.towerFreq));
  const int32_t after[6] = {g.clearTuned,  g.groundTuned,   g.towerTuned,
                            g.departTuned, g.approachTuned, g.centerTuned};
  for (int i = 0; i < 6; ++i) {
    if (before[i] && !after[i]) {
      gAtcVoice.Shutdown();
      break;
    }
  }
}

}  // namespace atc

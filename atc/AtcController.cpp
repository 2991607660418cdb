/*
 * Runs the spoken dialogue between the pilot and the ATC facilities as a state machine over
 * departure, en-route and arrival. Update picks the phase from spSeq, the phase's pass picks a
 * step from spPos, and the step acts once its wait is over, mostly through Issue, which records
 * the new step and command, speaks and sets the next target. Tuning comes in from the side:
 * OnRadioTuned refreshes the tuned flags in gAtc that the steps test before they go on. The start
 * functions clear the old dialogue, load an airport, build its pattern and choose the first step,
 * in that order, because clearing also wipes the runway data. Reset ends the dialogue and empties
 * the frequencies.
 */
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
#include "atc/CoPilot.h"
#include "atc/PatternTraffic.h"
#include "atc/Guidance.h"
#include "navigation/FacilityDirectory.h"
#include "navigation/FlightPlan.h"
#include "navigation/NavEnvironment.h"
#include "navigation/NavRadios.h"
#include "navigation/RadioGauges.h"
#include "platform/kernel/System.h"

namespace atc {

namespace {

// Both flight-plan starts copy this in after the airport is loaded, whatever the airport is; a
// start from the radio leaves centerFreq alone.
constexpr const char* kCenterFrequency = "132.40";

void LogCommand(int16_t command, int16_t step) {
  plat::DebugPrintf("ATC: facility %d issues command %d, step %d\n", gAtc.fac, command, step);
}

// The pattern, its altitudes and the aircraft's rates around the runway in use.
void SetUpPattern() {
  SetAircraftPerformance();
  BuildPatternPoints();
  SetPatternAltitude();
  SetCeilingAltitude();
}

// The phase is read at the moment of speaking, so a change of phase has to set spSeq before it
// calls Issue, as EnterArrival, EnterDeparture and DepartureControlStep do.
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

// Restarts the wait without touching step or command and without a word, so the same step asks its
// question again later.
void Hold(uint32_t wait) {
  gAtcPilot.spWait = wait;
  gAtcPilot.spTick = Now();
}

bool WaitElapsed() { return HasElapsed(gAtcPilot.spTick, gAtcPilot.spWait); }

void ActivateAtAirport() {
  // Runway positions are in 1/256 metre; this rounds them to grid units. A runway at xRwy 0 lands
  // on 9437184, and one at 100584 lies 1000 units further on.
  const double x = std::trunc(gAtc.xRwy / kGridUnit + kWorldOffsetX + 0.5);
  const double z = std::trunc(gAtc.zRwy / kGridUnit + kWorldOffsetZ + 0.5);
  int32_t feet = 0;
  // Without terrain under the runway yet, the check comes again at the next update.
  if (!Context().TerrainHeightFeet(x, z, &feet)) return;
  // The terrain's height replaces the elevation held so far, and the ceiling is set again after
  // it.
  gAtc.RwyElev = feet;
  SetCeilingAltitude();
  // A start from the radio (0 on the ground, 25 in the air) talks to a facility from the first
  // call: RepeatLastMessage and IsFacilityTuned read it.
  if (gAtc.startPos == 0 || gAtc.startPos == 25) {
    if (Context().GetAircraft().onGround) {
      gAtc.fac = HasFrequency(gAtc.groundFreq) ? kGround : kTower;
      gAtcPilot.spSeq = kDeparture;
    } else {
      gAtc.fac = HasFrequency(gAtc.approachFreq) ? kApproach : kTower;
      gAtcPilot.spSeq = kArrival;
    }
  }
  // Update calls this function while vPilots is zero, so setting it here ends the polling and lets
  // the traffic begin to move.
  gAtc.vPilots = 1;
}

void FirstContact() {
  if (!gAtc.atisTuned && HasFrequency(gAtc.atisFreq) && gCoPilot.radios) CoPilotTuneCom();
  // Nothing goes on until the ATIS has been heard. An airport without an ATIS frequency passes at
  // once, because ChoosePhase has already set atisHeard for it.
  if (!gAtc.atisHeard) return;
  LogCommand(kCmdFirstContact, 0);
  AtcPilotState& p = gAtcPilot;
  p.spPos = 0;
  // The fields are set by hand and not through Issue, so no words are spoken and the target stays
  // as it was; the 40 seconds leave the pilot time to tune.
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

// The co-pilot calls the facility when it is not yet tuned and the airport has one.
bool TuneFor(int32_t tuned, const char* frequency) {
  // True means the co-pilot has just tuned, and callers then end their pass and look at the flags
  // again at the next update. False covers three cases: already tuned, no such frequency, or a
  // co-pilot who does not handle the radios.
  if (tuned || !HasFrequency(frequency) || !gCoPilot.radios) return false;
  CoPilotTuneCom();
  return true;
}

// Distances as truncated grid units: the limit itself still counts as within.
bool RunwayPointWithin(int distance) {
  const StepTarget& t = gAtc.targets[3];
  return DistanceTo(t.x, t.z) <= distance;
}

// Leg 3 always holds the take-off; traffic on final only while it is close.
bool RunwayClearOfTraffic(int finalDistance) {
  // The distance is that of the nearest traffic on whatever leg, and it counts just while leg 9 is
  // occupied. With a limit of 6150, an aircraft at 6149 blocks the runway and one at 6150 does
  // not.
  return !IsLegOccupied(3) && (!IsLegOccupied(9) || NearestTrafficDistance() >= finalDistance);
}

void GroundTaxi() {
  // The co-pilot sets the code before it is tested below, so with the radios in its hands the
  // reminder can be skipped.
  if (!IsSquawkSet() && gCoPilot.radios) AtcVoice::SetTransponderToSquawk();
  if (!IsTargetReached()) {
    if (!gAtc.autoTaxi) {
      if (gCoPilot.advice && !gCoPilot.taxiAdviceSaid) gAtcVoice.SpeakAdvice(709);
    } else if (!RunwayPointWithin(16400)) {
      plat::DebugPrintf("ATC: too far from the runway to taxi there (%d)\n",
                        DistanceTo(gAtc.targets[3].x, gAtc.targets[3].z));
      // The return matters: falling through to Hold would write a new wait into the state that
      // Reset has just cleared.
      Reset();
      return;
    } else {
      PlaceBesideRunway();
    }
    // Short of the target, the command stays kCmdTaxi, so the position is looked at again every
    // five seconds.
    Hold(5000);
  } else if (!IsSquawkSet()) {
    Issue(0, kCmdSquawkReminder, 30000);
  } else {
    Issue(1, kCmdContactTower, 10000);
  }
}

void GroundStep() {
  AtcPilotState& p = gAtcPilot;
  const AtcGlobals& g = gAtc;
  const bool plan = IsPlanActive();
  if (!WaitElapsed()) {
    // Tuning clearance during the 40 seconds of first contact cuts the wait to nothing, and the
    // clearance follows at the next update.
    if (plan && g.clearTuned && p.spCom == kCmdFirstContact) p.spWait = 0;
    return;
  }
  // The empty branches below are intended. TuneFor in the condition has already done the work, and
  // taking the branch ends the chain so that nothing is issued before the tuned flags are looked
  // at again. When TuneFor returns false the chain simply tries the next case.
  const bool first = p.spCom == kCmdFirstContact, cleared = p.spCom == kCmdIfrClearance;
  if (plan && g.clearTuned && first) {
    Issue(0, kCmdIfrClearance, 40000);
  } else if (plan && first && HasFrequency(g.clearFreq) && TuneFor(g.clearTuned, g.clearFreq)) {
  } else if (plan && first && !HasFrequency(g.clearFreq) && TuneFor(g.groundTuned, g.groundFreq)) {
  } else if (!plan && TuneFor(g.groundTuned, g.groundFreq)) {
  } else if (plan && cleared && TuneFor(g.groundTuned, g.groundFreq)) {
  } else if (plan && cleared && !HasFrequency(g.groundFreq) && TuneFor(g.towerTuned, g.towerFreq)) {
  } else if (!g.groundTuned) {
    // groundTuned also answers for the tower where the airport has no ground frequency, so such an
    // airport gets past this test once the tower is tuned.
    Hold(5000);
  } else if (first || cleared) {
    Issue(0, kCmdTaxi, 20000);
  } else if (p.spCom == kCmdTaxi) {
    GroundTaxi();
  } else if (p.spCom == kCmdSquawkReminder && IsSquawkSet()) {
    // After the reminder nothing more is said until the code is set; the step then moves on to the
    // tower.
    Issue(1, kCmdContactTower, 10000);
  }
}

// Step 1 runs from kCmdContactTower to kCmdReadyForDeparture and then either to the take-off
// clearance or to a hold that is tried again every five seconds. kCmdHoldPosition also arrives
// here, sent back from steps 2 and 3 when traffic on final is too close. The limit of 6150 grid
// units is about 2.4 km.
void HoldShortStep() {
  AtcPilotState& p = gAtcPilot;
  if (!WaitElapsed()) return;
  if (TuneFor(gAtc.towerTuned, gAtc.towerFreq)) return;
  if (!IsTargetReached() || !gAtc.towerTuned) {
    Hold(5000);
  } else if (p.spCom == kCmdContactTower) {
    Issue(1, kCmdReadyForDeparture, 5000);
    gAtc.fac = kTower;
  } else if (p.spCom == kCmdReadyForDeparture || p.spCom == kCmdHoldPosition) {
    if (RunwayClearOfTraffic(6150)) {
      Issue(2, kCmdClearedForTakeoff, 10000);
    } else {
      Issue(1, kCmdHoldForTraffic, 15000);
    }
  } else if (p.spCom == kCmdHoldForTraffic) {
    if (RunwayClearOfTraffic(6150)) {
      Issue(2, kCmdClearedForTakeoff, 10000);
    } else {
      Hold(5000);
    }
  }
}

void LineUpStep() {
  AtcPilotState& p = gAtcPilot;
  if (!WaitElapsed()) return;
  if (!gAtc.towerTuned) {
    Hold(5000);
    return;
  }
  if (gAtc.autoTaxi) {
    AutoTaxiToRunway();
    // AutoTaxiToRunway resets the dialogue when the aircraft is too far off. Going on would issue
    // commands for a dialogue that has ended.
    if (!gAtc.atcOn) return;
  }
  // spTick still holds the time of the take-off clearance, whose wait was 10 seconds. Between 10
  // and 30 seconds an aircraft not yet in place is waited for; from 30 seconds the step goes on
  // without it.
  if (!IsTargetReached() && !HasElapsed(p.spTick, 30000)) {
    if (gCoPilot.advice && !gCoPilot.lineUpAdviceSaid) gAtcVoice.SpeakAdvice(710);
    return;
  }
  if (gCoPilot.takeoff) gCoPilot.ArmTakeoffCallouts();
  // A last look at final before take-off: traffic nearer than 4700 sends the aircraft back to step
  // 1, where the clearance has to be given again.
  if (IsLegOccupied(9) && NearestTrafficDistance() < 4700) {
    Issue(1, kCmdHoldPosition, 5000);
  } else {
    Issue(3, kCmdTurnOut, 5000);
    if (IsPlanActive()) gFlightPlan.StampDepartureTime();
  }
}

bool SpeedCallingType() {
  const int type = Context().GetAircraftType();
  return (type == 0 || type == 5) && gCoPilot.IsEnabled();
}

void ClimbOutStep() {
  AtcPilotState& p = gAtcPilot;
  // The co-pilot's advice runs before the wait and tuning tests, so it keeps up with the take-off
  // even while the dialogue stands still.
  if (gCoPilot.takeoff) gCoPilot.Advise();
  if (!WaitElapsed() || !gAtc.towerTuned) return;
  const AtcAircraft a = Context().GetAircraft();
  if (a.onGround) {
    // Just a standing aircraft is sent back to hold. One already rolling gets the traffic advisory
    // instead, and the test on spCom keeps that from being repeated at each pass.
    if (IsLegOccupied(9) && NearestTrafficDistance() < 4500 && a.airspeed == 0) {
      Issue(1, kCmdHoldPosition, 15000);
    } else if (IsLegOccupied(9) && p.spCom != kCmdTrafficAdvisory) {
      Issue(3, kCmdTrafficAdvisory, 10000);
    } else if (SpeedCallingType()) {
      TakeoffCallouts();
    }
    return;
  }
  if (SpeedCallingType()) ClimbCallouts();
  // The tower keeps the aircraft until it is more than 12300 grid units, about 4.8 km, from the
  // runway point. After that a request for closed traffic leads into the arrival phase at step 4;
  // otherwise departure control takes over.
  if (RunwayPointWithin(12300)) return;
  if (gAtc.reqClosed) {
    EnterArrival();
  } else {
    Issue(4, kCmdContactDeparture, 10000);
  }
}

void DepartureControlStep() {
  if (!WaitElapsed()) return;
  if (TuneFor(gAtc.departTuned, gAtc.departFreq) || !gAtc.departTuned) return;
  gAtc.fac = kDepartureControl;
  if (!IsPlanActive()) {
    Issue(6, kCmdLeaving, 30000);
    return;
  }
  // The order counts here. The phase changes first, so that Issue speaks as en-route and leaves
  // the target alone; NextWaypoint then sets that target, and Issue works out the bearing to it.
  gAtcPilot.spSeq = kEnroute;
  NextWaypoint();
  Issue(20, kCmdEnrouteStart, 15000);
  gAtcPilot.spPropHead[0] = 0;
}

// The transponder back to the VFR code as the co-pilot would set it, then ATC ends.
void LeavingStep() {
  if (!WaitElapsed()) return;
  if (gCoPilot.radios && gCoPilot.IsEnabled()) {
    gNavRadios.ClearSelection();
    gRadioPanel.transponder.Select();
    // Whole part 12 and fraction 0 make code 1200.
    gRadioPanel.transponder.SetActiveWhole(12);
    gRadioPanel.transponder.SetActiveFraction(0);
  }
  Reset();
}

// ---- Arrival ----

void ArrivalFirstContact() {
  AtcGlobals& g = gAtc;
  AtcPilotState& p = gAtcPilot;
  if (!g.atisTuned && HasFrequency(g.atisFreq) && gCoPilot.radios) CoPilotTuneCom();
  if (!g.atisHeard) return;
  LogCommand(kCmdFirstContact, 0);
  p.spPos = 0;
  p.spCom = kCmdFirstContact;
  // Without an ATIS frequency the wait is halved to 20 seconds.
  p.spWait = HasFrequency(g.atisFreq) ? 40000 : 20000;
  p.spTick = Now();
  p.spActive = 1;
  AtcVoice::PresetComStandby(HasFrequency(g.approachFreq) ? g.approachFreq : g.towerFreq);
}

void ApproachStep() {
  AtcGlobals& g = gAtc;
  AtcPilotState& p = gAtcPilot;
  if (!WaitElapsed()) {
    // The pilot need not sit out the wait: tuning approach, or setting the code that was asked
    // for, makes the next pass act at once.
    if ((p.spCom == kCmdFirstContact && g.approachTuned) ||
        (p.spCom == kCmdSquawkCode && IsSquawkSet()))
      p.spWait = 0;
    return;
  }
  if (p.spCom == kCmdFirstContact) {
    if (TuneFor(g.approachTuned, g.approachFreq)) return;
    if (!g.approachTuned) return;
    Issue(0, kCmdSquawkCode, 60000);
    // Both handover marks start from zero, so that TowerHandoff goes through its two calls for
    // this arrival.
    p.spTHand = p.spTCon = 0;
    p.spActive = 1;
  } else if (p.spCom == kCmdSquawkCode) {
    if (!HasFrequency(g.towerFreq)) {
      Reset();
      return;
    }
    if (!IsSquawkSet() && gCoPilot.radios) AtcVoice::SetTransponderToSquawk();
    // Read a second time because the co-pilot may have set the code on the line before. If it is
    // still wrong, kCmdSquawkAgain follows, and that command then waits without limit for the
    // right code.
    if (!IsSquawkSet()) {
      Issue(0, kCmdSquawkAgain, 30000);
    } else {
      Issue(static_cast<int16_t>(NearestPatternEntry()), kCmdNone, 10000);
    }
  } else if (p.spCom == kCmdSquawkAgain && IsSquawkSet()) {
    Issue(static_cast<int16_t>(NearestPatternEntry()), kCmdNone, 10000);
  }
}

void EntryStep(int16_t step) {
  // Steps 12 to 19 form a ring around the field: reaching one point leads to the next, and 19
  // leads back to 12. The aircraft circles until the tower has it and the leg it would join is
  // free. Steps 12, 13, 14, 18 and 19 have a way into the pattern, while 15, 16 and 17 just lead
  // on. With leg 6 occupied at step 12, for instance, the aircraft flies on to 13 and tries leg 8
  // there.
  if (IsTargetReached()) {
    Issue(static_cast<int16_t>(step == 19 ? 12 : step + 1), kCmdNone, 10000);
    return;
  }
  if (!TowerHandoff(step)) return;
  switch (step) {
    case 12:
      if (IsLegFree(6)) Issue(6, kCmdJoinDownwind, 30000);
      break;
    case 13:
      if (IsLegFree(8)) {
        // The runway's heading is a grid direction, as the aircraft's own is.
        const uint16_t off = static_cast<uint16_t>(Context().GetAircraft().heading - gAtc.headRwy);
        // 18205 is 100 degrees of a 16-bit circle, tested on both sides of the runway heading. An
        // aircraft 90 degrees off (16384) enters base; one 120 degrees off (21845) is told to join
        // downwind.
        const bool near = off <= 18205 || off >= 65536 - 18205;
        Issue(8, near ? kCmdEnterBase : kCmdJoinDownwind, 30000);
      }
      break;
    case 14:
      if (IsLegFree(8)) Issue(8, kCmdEnterBase, 30000);
      break;
    case 18:
      if (IsLegFree(4) && IsLegFree(5)) Issue(5, kCmdNone, 10000);
      break;
    case 19:
      if (IsLegFree(5) && IsLegFree(6)) Issue(6, kCmdDownwind, 30000);
      break;
    default:
      break;
  }
}

void PatternChecks() {
  if (!gCoPilot.IsEnabled()) return;
  CheckCarbHeat();
  CheckFlapSpeed();
}

void SlowAdvice() {
  const AtcPilotState& p = gAtcPilot;
  // The elapsed test keeps this advice from being repeated at each pass while the aircraft stays
  // slow.
  if (Context().GetAircraft().airspeed < 60 && gCoPilot.advice &&
      HasElapsed(p.spGenTick, p.spGenWait))
    gAtcVoice.SpeakAdvice(714);
}

void BaseStep() {
  const AtcGlobals& g = gAtc;
  AtcPilotState& p = gAtcPilot;
  const AtcAircraft a = Context().GetAircraft();
  if (!g.towerTuned) {
    if (gCoPilot.advice) {
      if (!gCoPilot.patternAdviceSaid && a.airspeed > 79) gAtcVoice.SpeakAdvice(712);
      CheckAirspeed();
    }
  } else if (p.spD2D < 15000) {
    // Base is flown a quarter turn (16384) from the runway heading: with runway heading 0, a
    // left-hand pattern has base at 90 degrees and a right-hand one at 270.
    const uint16_t base = static_cast<uint16_t>(g.headRwy + (g.lHand ? 16384 : -16384));
    const uint16_t off = static_cast<uint16_t>(a.heading - base);
    // 5461 is 30 degrees. An aircraft within that of the base heading is judged by its line to the
    // runway, any other by whether it has reached its target.
    if (off < 5461 || off > 65536 - 5461) {
      const StepTarget& rwy = g.targets[3];
      // From the aircraft towards the runway point (the delta the other way gives a radial).
      const int32_t delta[2] = {static_cast<int32_t>(rwy.x - AircraftWorldX()),
                                static_cast<int32_t>(rwy.z - AircraftWorldZ())};
      const uint16_t toRunway = static_cast<uint16_t>(gNavRadios.BearingFromDelta(delta) -
                                                      static_cast<uint16_t>(g.headRwy));
      // 1820 is 10 degrees. On a runway heading of 90, the clearance comes once the runway point
      // bears between about 80 and 100, so the turn to final can start in time.
      if (toRunway <= 1820 || toRunway >= 65536 - 1820) Issue(9, kCmdLandingClearance, 10000);
    } else if (IsTargetReached()) {
      Issue(9, kCmdLandingClearance, 10000);
    }
  } else if (IsTargetReached()) {
    Issue(9, kCmdLandingClearance, 10000);
  }
  SlowAdvice();
  PatternChecks();
}

void FinalStep() {
  AtcGlobals& g = gAtc;
  AtcPilotState& p = gAtcPilot;
  const AtcAircraft a = Context().GetAircraft();
  // Acts just on the landing clearance and after its wait. Being on the ground with the tower
  // tuned comes first and leads to the roll-out; a touch-and-go request is looked at after that.
  if (WaitElapsed() && p.spCom == kCmdLandingClearance) {
    if (a.onGround && g.towerTuned) {
      Issue(10, kCmdRollOut, 20000);
    } else if (g.tandgo) {
      EnterDeparture();
      if (!(IsPlanActive() && gFlightPlan.IsIfr())) p.spPropHead[0] = 0;
      return;
    }
  }
  // 3900 altitude units are about 50 feet over the field; below that the pilot is left alone with
  // the landing.
  if (a.aboveGround > 3900) {
    SlowAdvice();
    if (a.airspeed >= 72 && gCoPilot.advice && !p.HasFlags(flag::kCallout3)) {
      gAtcVoice.SpeakAdvice(713);
      p.SetFlags(flag::kCallout3);
    }
    if (gCoPilot.advice && p.spPropAS == 65) CheckAirspeed();
  }
  if (g.towerTuned && g.missed) {
    // Going around rejoins the pattern at step 4. Both handover marks are set because the tower
    // already has the aircraft, and missed is cleared so that the request acts once.
    Issue(4, kCmdGoAround, 10000);
    p.spTHand = p.spTCon = 1;
    g.missed = 0;
  }
}

void RollOutStep() {
  if (!WaitElapsed()) return;
  // groundTuned follows the tower's frequency where there is no ground, so the roll-out ends there
  // as well.
  if (TuneFor(gAtc.groundTuned, gAtc.groundFreq) || !gAtc.groundTuned) return;
  Issue(11, kCmdTaxiToParking, 30000);
  gAtc.fac = kGround;
}

}  // namespace

uint32_t Now() { return Context().NowMs(); }

// The unsigned subtraction stays right when the clock wraps: a stamp 256 ms before the wrap and a
// time 256 ms after it give 512. A wait of 0 has elapsed at once.
bool HasElapsed(uint32_t stamp, uint32_t wait) { return Now() - stamp >= wait; }

// Steps change here as a unit: position, command and wait are written before the words are spoken,
// and the target follows after them. A caller that wants a different target or facility therefore
// sets it after this returns.
void Issue(int16_t step, int16_t command, uint32_t wait) {
  AtcPilotState& p = gAtcPilot;
  LogCommand(command, step);
  p.spPos = step;
  p.spCom = command;
  p.spWait = wait;
  p.spTick = Now();
  SpeakByPhase(command);
  // En route the target is a flight-plan node that NextWaypoint has stored, and a row of the
  // pattern table must not overwrite it.
  if (p.spSeq != kEnroute) {
    const StepTarget t = StepTargetFor(step);
    p.spDestX = static_cast<int32_t>(t.x);
    p.spDestY = static_cast<int32_t>(t.z);
    p.spVFlag = t.vectorFlag;
    p.spDist = t.radius;
  }
  if (p.spPCom != kCmdNone) p.spPCom = command;
  // Needs the new target in place, since spPropRad is then taken from the result.
  UpdateTargetBearing();
  p.spPropRad = p.spR2D;
}

// Wipes the dialogue and the runway data but leaves the frequencies, so it has to run before an
// airport is loaded. keepAtis saves the ident in atisAirport, from which a start from the radio
// loads its airport.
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
  gCoPilot.ClearSaidOnce();
}

void Reset() {
  AtcGlobals& g = gAtc;
  AtcPilotState& p = gAtcPilot;
  g.atisHeard = g.atisComposed = g.atisTuned = 0;
  g.atisAirport[0] = 0;
  // With the frequencies empty, OnRadioTuned can no longer find a facility tuned. spSeq is left as
  // it is, yet neither first contact gets going, because atisHeard is zero as well.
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
  g.departureFlag = 1;
  if (g.atcOn) {
    const RadioGauge& xpndr = gRadioPanel.transponder;
    plat::DebugPrintf("ATC: off, transponder %02d%02d\n", xpndr.GetActiveWhole(),
                      xpndr.GetActiveFraction());
  }
  g.atcOn = 0;
  for (VirtualPilot& v : gVirtualPilots) v.RemoveArtifact();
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
  // Positions 0 and 25 begin with the radio, on the ground and in the air. The others begin in the
  // middle of the dialogue with the tower, with first contact marked as done.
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
    // With no ATIS to listen to, the mark is set here; otherwise first contact would wait for it
    // for ever.
    if (!HasFrequency(g.atisFreq) && first) g.atisHeard = 1;
  } else {
    g.atisHeard = 1;
    p.spActive = 1;
    g.fac = kTower;
    if (!g.nonTwrdDept) AtcVoice::PresetComStandby(g.towerFreq);
    // The traffic keeps out of the way of a start on the runway or in the pattern.
    for (VirtualPilot& v : gVirtualPilots) {
      if (g.startPos == 3) {
        v.PlaceOnDepartureLegs();
      } else {
        v.PlaceForStart(g.startPos);
      }
    }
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
  // Step, command and target are written directly, so a start in the pattern is silent. Positions
  // 0 and 25 match no row and keep step 0 from ClearDialogue.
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

namespace {

// Which dialogue began and where, for the debug log.
void ReportStart() {
  const AtcGlobals& g = gAtc;
  plat::DebugPrintf("ATC: on, %s, take-off runway %s, landing runway %s, ground %s, tower %s\n",
                    gAtcPilot.spSeq == kDeparture ? "departure" : "arrival", g.toRwy, g.lndRwy,
                    g.groundFreq, g.towerFreq);
}

}  // namespace

void Start(int fromRadio) {
  AtcGlobals& g = gAtc;
  if (g.startPos == 3 && IsPlanActive()) {
    StartDeparture();
    return;
  }
  // Reset also empties atisAirport, which a start from the radio needs just below. OnRadioTuned
  // calls in while atcOn is zero, so its ident survives.
  if (g.atcOn) Reset();
  g.atcOn = 0;
  ClearDialogue(fromRadio);
  if (fromRadio) {
    const bool onGround = Context().GetAircraft().onGround;
    // A radio start takes the aircraft where it is, and the ground contact alone decides between
    // departure and arrival; PositionAircraft is skipped further down for the same reason.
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
  // This dialogue needs a tower. A flight-plan departure does without one and goes through
  // StartDeparture.
  if (!HasFrequency(g.towerFreq)) {
    Reset();
    return;
  }
  AssignSquawk();
  StartTraffic();
  ChoosePhase(fromRadio);
  gAtcPilot.ClearFlags();
  g.atcOn = 1;
  ReportStart();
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
  // Must be set after ClearDialogue, which zeroes it, and before ChoosePhase, which reads it to
  // leave the radios alone. Update later uses it to run the departure without a tower.
  g.nonTwrdDept = HasFrequency(g.towerFreq) ? 0 : 1;
  PositionAircraft();
  AssignSquawk();
  StartTraffic();
  ChoosePhase(0);
  CopyText(g.centerFreq, kCenterFrequency);
  gAtcPilot.ClearFlags();
  g.atcOn = 1;
  ReportStart();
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
  // RunEnroutePass comes here in flight, so the dialogue starts over as an airborne radio start:
  // the destination's ATIS has to be heard before approach is called.
  g.startPos = 25;
  StartTraffic();
  ChoosePhase(0);
  CopyText(g.centerFreq, kCenterFrequency);
  const int selected = std::clamp<int>(g.selRwy, 0, kRunwayEntries - 1);
  const RunwayEntry& runway = g.runways[static_cast<size_t>(selected)];
  if (gFlightPlan.IsIfr() && runway.ils > 1) {
    char key[8];
    std::snprintf(key, sizeof key, "%d", runway.ils);
    // Five digits are needed to place the point: 11030 becomes "110.30". A number of another
    // length leaves NAV1 untouched.
    if (std::strlen(key) == 5) {
      const char text[7] = {key[0], key[1], key[2], '.', key[3], key[4], 0};
      PresetNavStandby(text);
      RadioGauge& nav1 = gRadioPanel.nav1Radio;
      gNavRadios.ClearSelection();
      nav1.Select();
      const uint16_t course =
          static_cast<uint16_t>(runway.heading - Context().GetMagneticVariation());
      // The course is magnetic, the grid heading less the variation. 182.04 angle units make a
      // degree, so 16384 gives 90.
      gNavRadios.SetCourse(static_cast<int>(course / 182.04));
    }
  }
  g.atcOn = 1;
  ReportStart();
}

bool IsFacilityTuned() {
  const AtcGlobals& g = gAtc;
  switch (g.fac) {
    case kClearance:
      return g.clearTuned != 0;
    case kGround:
      return g.groundTuned != 0;
    case kTower:
      // The tower counts just after the handover is complete; having its frequency tuned is not
      // enough.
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
  // The flags are refreshed first, so that the test below judges by what the radios show now.
  OnRadioTuned();
  // Indexed by the facility number, so the entries must keep the order of the values from
  // kClearance to kApproach. A request to a facility that is not tuned is dropped, not kept for
  // later.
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

void RunArrivalPass() {
  AtcPilotState& p = gAtcPilot;
  if (gAtc.repMsg) RepeatLastMessage();
  if (!p.spActive) {
    ArrivalFirstContact();
    return;
  }
  // Legs 4, 5 and 6 move on just while the tower is tuned; an aircraft that tunes away stays at
  // its step until it comes back.
  const bool tower = gAtc.towerTuned != 0;
  switch (p.spPos) {
    case 0:
      ApproachStep();
      break;
    case 4:
      if (tower && IsTargetReached()) Issue(5, kCmdNone, 10000);
      break;
    case 5:
      if (tower && IsTargetReached()) Issue(6, kCmdDownwind, 30000);
      break;
    case 6:
      if (tower && IsTargetReached()) {
        Issue(8, kCmdTurnBase, 30000);
        p.spPropHead[0] = 0;
      }
      PatternChecks();
      break;
    case 8:
      BaseStep();
      break;
    case 9:
      FinalStep();
      break;
    case 10:
      RollOutStep();
      break;
    case 11:
      if (WaitElapsed()) {
        Reset();
        return;
      }
      break;
    default:
      if (p.spPos >= 12 && p.spPos <= 19) EntryStep(p.spPos);
      break;
  }
  // A step may have reset the dialogue during this pass, and there is then no altitude left to
  // watch.
  if (gAtc.atcOn) MonitorAltitude();
}

int NearestPatternEntry() {
  int best = 12, bestDistance = 0;
  for (int row = 12; row <= 19; ++row) {
    const StepTarget& t = gAtc.targets[static_cast<size_t>(row)];
    const int d = DistanceTo(t.x, t.z);
    // A row number is also the step number given to Issue. Of two points equally near, the lower
    // row wins.
    if (row == 12 || d < bestDistance) {
      best = row;
      bestDistance = d;
    }
  }
  return best;
}

// The approach hands over at the first entry step whatever the distance: an aircraft that
// reaches the square inside 41000 would otherwise circle it with approach for ever.
int TowerHandoff(int16_t step) {
  AtcGlobals& g = gAtc;
  AtcPilotState& p = gAtcPilot;
  if (p.spTHand == 1 && p.spTCon == 1) return 1;
  if (!HasFrequency(g.approachFreq)) {
    // With no approach to hand over from, the tower takes the aircraft silently once the target is
    // nearer than 15000.
    if (p.spD2D < 15000) p.spTHand = p.spTCon = 1;
  } else {
    if (!p.spTHand && g.approachTuned) {
      // Issued with the current step, so the target stays the same. Progress is kept in spTHand
      // and spTCon and not in the command, so it outlasts a move to the next entry point in
      // between.
      Issue(step, kCmdContactTower, 15000);
      p.spTHand = 1;
    }
    // The call above has just restarted the wait, so the second call cannot come in the same pass.
    if (WaitElapsed() && p.spTHand == 1) {
      if (!TuneFor(g.towerTuned, g.towerFreq) && g.towerTuned && !p.spTCon) {
        Issue(step, kCmdReadyForDeparture, 10000);
        p.spTCon = 1;
      }
    }
  }
  if (p.spTHand == 1 && p.spTCon == 1) {
    g.fac = kTower;
    return 1;
  }
  return 0;
}

void RunEnroutePass() {
  if (!IsPlanActive()) return;
  AtcGlobals& g = gAtc;
  AtcPilotState& p = gAtcPilot;
  if (g.repMsg) RepeatLastMessage();
  if (WaitElapsed()) {
    const StepTarget& rwy = g.targets[3];
    const bool departure = g.departTuned && g.fac == kDepartureControl;
    const bool center = g.centerTuned && g.fac == kCenter;
    const int last = gFlightPlan.GetNodeCount() - 1;
    // The last node is the destination; its distance decides when the arrival begins.
    const FlightPlanNode& node = gFlightPlan.GetNode(last);
    const double lastX = std::trunc(node.x / kGridUnit + kWorldOffsetX + 0.5);
    const double lastZ = std::trunc(node.z / kGridUnit + kWorldOffsetZ + 0.5);
    // Empty on purpose: the co-pilot has just tuned the centre, and the next update goes on from
    // there.
    if (g.fac == kCenter && TuneFor(g.centerTuned, g.centerFreq)) {
    } else if (departure && DistanceTo(rwy.x, rwy.z) > 41000) {
      // Beyond 41000 grid units, about 16 km, the centre takes over. This is tested before the
      // destination, so a short flight can go from departure control straight to the arrival when
      // it comes within 82000 of its end first.
      Issue(20, kCmdContactCenter, 25000);
      g.fac = kCenter;
    } else if (p.spCom == kCmdContactCenter && g.centerTuned) {
      Issue(20, kCmdCenterContact, 15000);
    } else if ((center || departure) && DistanceTo(lastX, lastZ) <= 82000) {
      // The destination's frequencies replace the old ones before the command is spoken.
      ReadAirportRecordAt(last);
      Issue(20, kCmdDestinationNear, 15000);
      StartArrival();
      // StartArrival has begun a new phase, so the altitude watch of this one is skipped.
      return;
    }
  }
  MonitorAltitude();
}

void RunDeparturePass() {
  if (gAtc.repMsg) RepeatLastMessage();
  if (!gAtcPilot.spActive) {
    FirstContact();
    return;
  }
  switch (gAtcPilot.spPos) {
    case 0:
      GroundStep();
      break;
    case 1:
      HoldShortStep();
      break;
    case 2:
      LineUpStep();
      break;
    case 3:
      ClimbOutStep();
      break;
    case 4:
      DepartureControlStep();
      break;
    case 6:
      LeavingStep();
      break;
    default:
      break;
  }
}

void RunNonToweredDeparturePass() {
  AtcPilotState& p = gAtcPilot;
  AtcGlobals& g = gAtc;
  // Step 2 is where ChoosePhase puts a start on the runway; one pass turns it into step 3 without
  // a word, there being no tower to give a clearance.
  if (p.spPos == 2) {
    p.spPos = 3;
    p.spCom = kCmdNone;
    p.spWait = 10000;
    p.spActive = 1;
    p.spTick = Now();
    if (gCoPilot.takeoff) gCoPilot.ArmTakeoffCallouts();
    return;
  }
  if (p.spPos != 3) return;
  if (gCoPilot.takeoff) gCoPilot.Advise();
  if (!WaitElapsed()) return;
  const AtcAircraft a = Context().GetAircraft();
  if (a.onGround) {
    // Set on the ground and cleared at the first pass in the air, so the departure time is stamped
    // once per lift-off.
    g.departureFlag = 1;
    if (SpeedCallingType()) TakeoffCallouts();
    return;
  }
  if (g.departureFlag) {
    if (IsPlanActive()) gFlightPlan.StampDepartureTime();
    g.departureFlag = 0;
  }
  if (SpeedCallingType()) ClimbCallouts();
  // 78000 altitude units are about 1000 feet over the field.
  if (a.aboveGround <= 78000) return;
  // Called before fac becomes kCenter, so the waypoint is set as target without being announced.
  NextWaypoint();
  p.spPropHead[0] = 0;
  p.spSeq = kEnroute;
  // Leaves the state as if departure control had just sent the aircraft to the centre, so
  // RunEnroutePass tunes the centre and makes the first contact with it.
  p.spCom = kCmdContactCenter;
  p.spPos = 3;
  g.fac = kCenter;
  AtcVoice::PresetComStandby(g.centerFreq);
}

void CheckGroundStart() {
  AtcPilotState& p = gAtcPilot;
  AtcGlobals& g = gAtc;
  const StepTarget& row = g.targets[3];
  p.spDestX = static_cast<int32_t>(row.x);
  p.spDestY = static_cast<int32_t>(row.z);
  p.spVFlag = DefaultStepTarget(3).vectorFlag;
  p.spDist = 90;
  // Within 90 grid units, about 35 m, of the runway point the aircraft counts as already lined up
  // and joins the dialogue at step 2. Anywhere else the first row becomes the target.
  if (IsWithinDistance(row.x, row.z, 90)) {
    if (HasFrequency(g.towerFreq))
      for (VirtualPilot& v : gVirtualPilots) v.PlaceOnDepartureLegs();
    g.atisHeard = 1;
    p.spActive = 1;
    if (HasFrequency(g.towerFreq)) {
      AtcVoice::PresetComStandby(g.towerFreq);
      if (gCoPilot.radios) CoPilotTuneCom();
    }
    p.spPos = 2;
    p.spCom = kCmdNone;
    p.spWait = 15000;
    p.spTick = Now();
    return;
  }
  const StepTarget& start = g.targets[0];
  p.spDestX = static_cast<int32_t>(start.x);
  p.spDestY = static_cast<int32_t>(start.z);
  p.spVFlag = DefaultStepTarget(0).vectorFlag;
  p.spDist = 20480;
}

// Onto the runway at its own height; the flight model's ground contact settles the wheels.
void AutoTaxiToRunway() {
  const AtcGlobals& g = gAtc;
  // Ends the dialogue when too far away, so callers have to test atcOn after the call.
  if (!RunwayPointWithin(16400)) {
    Reset();
    return;
  }
  Context().PlaceAircraft(g.xRwy, g.zRwy, static_cast<int32_t>(g.RwyElev * 78.03),
                          static_cast<uint16_t>(g.headRwy), true);
}

int IsLegOccupied(int16_t leg) {
  const AtcGlobals& g = gAtc;
  // The user's own step counts as well as the traffic. The traffic records count just while
  // traffic is heard or seen.
  if (gAtcPilot.spPos == leg) return 1;
  if (!g.listenVP && !g.seeVP) return 0;
  for (const TrafficRecord& t : g.traffic)
    if (t.vpPos == leg) return 1;
  return 0;
}

int IsLegFree(int16_t leg) {
  // The exact opposite of IsLegOccupied; a change to one has to be made in the other.
  const AtcGlobals& g = gAtc;
  if (gAtcPilot.spPos == leg) return 0;
  if (!g.listenVP && !g.seeVP) return 1;
  for (const TrafficRecord& t : g.traffic)
    if (t.vpPos == leg) return 0;
  return 1;
}

int NearestTrafficDistance() {
  const double x = AircraftWorldX(), z = AircraftWorldZ();
  int nearest = 0;
  bool first = true;
  // Legs and the hear and see settings play no part here, so callers test the leg first. The first
  // record replaces the starting 0, which would otherwise win every comparison.
  for (const TrafficRecord& t : gAtc.traffic) {
    const int d = static_cast<int>(std::hypot(x - t.vpPLocX, z - t.vpPLocY));
    if (first || d < nearest) nearest = d;
    first = false;
  }
  return nearest;
}

void EnterArrival() {
  AtcGlobals& g = gAtc;
  AtcPilotState& p = gAtcPilot;
  p.spSeq = kArrival;
  g.atcCan = g.repMsg = g.missed = 0;
  g.atisHeard = 1;
  p.spActive = 1;
  Issue(4, kCmdClosedTraffic, 10000);
  // The aircraft never left the tower, so approach and the handover are passed over.
  p.spTHand = p.spTCon = 1;
  g.reqClosed = 0;
  p.spPropAlt = g.patAlt;
}

void EnterDeparture() {
  AtcGlobals& g = gAtc;
  AtcPilotState& p = gAtcPilot;
  p.spSeq = kDeparture;
  g.atcCan = g.repMsg = g.missed = g.reqClosed = 0;
  g.atisHeard = 1;
  p.spActive = 1;
  // Goes back to step 3, so ClimbOutStep carries on from the touchdown. reqClosed was cleared
  // above, so staying in the pattern takes a new request.
  Issue(3, kCmdTouchAndGo, 10000);
  g.tandgo = 0;
}

int NextWaypoint() {
  if (!IsPlanActive()) return 0;
  const int current = static_cast<int>(gFlightPlan.GetCurrentNode());
  // At the last node the target is left as it was and 0 is returned. The plan's current node is
  // read here, not advanced.
  if (current + 1 >= gFlightPlan.GetNodeCount()) return 0;
  AtcPilotState& p = gAtcPilot;
  const AtcGlobals& g = gAtc;
  const int n = current + 1;
  const FlightPlanNode& node = gFlightPlan.GetNode(n);
  p.spDestX = static_cast<int32_t>(node.x / kGridUnit + kWorldOffsetX + 0.5);
  p.spDestY = static_cast<int32_t>(node.z / kGridUnit + kWorldOffsetZ + 0.5);
  if (g.presetNav) {
    char text[16];
    const int key = node.frequency;
    // Types 2 and 4 hold hundredths, so 11030 becomes "110.30"; types 3 and 5 are written as four
    // digits, so 362 becomes "0362".
    if (node.type == 2 || node.type == 4) {
      std::snprintf(text, sizeof text, "%d.%02d", key / 100, key % 100);
      PresetNavStandby(text);
    } else if (node.type == 3 || node.type == 5) {
      std::snprintf(text, sizeof text, "%04d", key);
      PresetAdfStandby(text);
    }
  }
  p.spVFlag = 1;
  p.spDist = 3000;
  // The first leg gets its target silently; later ones are announced if the facility in charge is
  // tuned.
  if (current > 0 &&
      ((g.centerTuned && g.fac == kCenter) || (g.departTuned && g.fac == kDepartureControl))) {
    Issue(20, kCmdNextWaypoint, 10000);
    p.spPropHead[0] = 0;
  }
  return 1;
}

void Update() {
  if (gWorld.IsPaused()) return;
  // A cancel is handled before the phases, so no step can speak after it.
  if (gAtc.atcCan) {
    Reset();
    return;
  }
  // A departure without a tower never activates the airport here, so its traffic does not move.
  if (!gAtc.vPilots && !gAtc.nonTwrdDept) ActivateAtAirport();
  if (gAtc.vPilots) {
    UpdateVirtualPilot(0);
    UpdateVirtualPilot(1);
  }
  if (gAtcPilot.spSeq == kDeparture) {
    if (gAtc.nonTwrdDept) {
      RunNonToweredDeparturePass();
    } else {
      RunDeparturePass();
    }
  } else if (gAtcPilot.spSeq == kArrival) {
    // Taxi to parking must end once the aircraft has stopped.
    if (Context().GetAircraft().airspeed > 0 || gAtcPilot.spPos == 11) RunArrivalPass();
  } else if (gAtcPilot.spSeq == kEnroute) {
    RunEnroutePass();
  }
}

void ComText(int radio, char out[8]) {
  const RadioGauge& head = radio == 1 ? gRadioPanel.com1Radio : gRadioPanel.com2Radio;
  const int button = radio == 1 ? radio_button::kAudioCom1 : radio_button::kAudioCom2;
  if (!gRadioPanel.audioPanel.GetButton(button) || !NavEnv().IsPowered()) {
    // Matches no real frequency, so a radio that is switched off or not listened to hears no
    // facility.
    std::snprintf(out, 8, "000.00");
    return;
  }
  // The leading 1 is written by the format, so a whole part of 32 or 132 with 40 hundredths gives
  // "132.40". Negative parts become 0, which keeps the text within its 8 bytes.
  const int whole = head.GetActiveWhole() % 100;
  const int hundredths = head.GetActiveFraction() % 100;
  std::snprintf(out, 8, "1%02d.%02d", whole < 0 ? 0 : whole, hundredths < 0 ? 0 : hundredths);
}

void OnRadioTuned() {
  AtcGlobals& g = gAtc;
  // Taken before a start can clear the flags, so the comparison at the end sees every facility
  // that was lost.
  const int32_t before[6] = {g.clearTuned,  g.groundTuned,   g.towerTuned,
                             g.departTuned, g.approachTuned, g.centerTuned};
  char com1[8], com2[8];
  ComText(1, com1);
  ComText(2, com2);
  // Tuning an ATIS can begin a dialogue just when none is running and no flight plan is active.
  // COM1 is tried before COM2.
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
    // Tuning away from one facility cuts off whatever is being said, even if another is still
    // heard.
    if (before[i] && !after[i]) {
      gAtcVoice.Shutdown();
      break;
    }
  }
}

}  // namespace atc

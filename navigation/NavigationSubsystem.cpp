/*
 * Puts navigation behind the shell's service slots: direct calls go to NavigationSubsystem, key
 * actions to NavigationKeyActions, and the world's plan, duties and saved sections to
 * NavigationWorldMembers. The work itself is done by shared globals such as gNavRadios,
 * gFlightPlan, gGPSReceiver and the panel gauges; little state lives here beyond the has-a-plan
 * flag and the wizard's runner. Key actions and world members form chains, where what is not
 * handled here goes on to the service kept in next_. InstallNavigationSubsystem builds these
 * chains and has to run before the shell uses the slots.
 */
#include "navigation/NavigationSubsystem.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "aircraft/Autopilot.h"
#include "app/Application.h"
#include "app/World.h"
#include "app/services/SceneryServices.h"
#include "app/SettingsFile.h"
#include "app/services/UiServices.h"
#include "cockpit/CardGauge.h"
#include "cockpit/PanelGauge.h"
#include "navigation/FacilityDirectory.h"
#include "navigation/FlightLogViews.h"
#include "navigation/FlightPlan.h"
#include "navigation/MapProjection.h"
#include "navigation/ModePanels.h"
#include "navigation/NavAidDatabase.h"
#include "navigation/NavRadios.h"
#include "navigation/PlanFiles.h"
#include "navigation/RadioGauges.h"
#include "navigation/RadioHeadKeys.h"
#include "navigation/RadioStackLink.h"
#include "navigation/chart/MapView.h"
#include "navigation/gps/GPSReceiver.h"
#include "navigation/NavEnvironment.h"
#include "resources/common/ids.h"
#include "ui/MessageBox.h"

namespace {

// The two regions' projection centres and scenery limits (west, east, north, south); the
// out-of-range values leave a limit as it was.
struct RegionFrame {
  double centralMeridian;
  double west, east, north, south;
};
// Indexed by region number. Region 0 passes 361 and 91 for its limits, so only its meridian takes
// effect; region 1 sets west 30 and east -40 and passes 91 for both latitudes.
constexpr RegionFrame kFrames[2] = {{0, 361, 361, 91, 91}, {-90, 30, -40, 91, 91}};

// Set by Create and cleared by Destroy below. gFlightPlan itself exists all the time, so this flag
// is what tells whether the world owns a plan.
bool gWorldHasFlightPlan = false;

// Tells the user which plan file did not load and why.

}  // namespace

void NavigationSubsystem::SetRegion(int region) {
  // The number indexes kFrames, so any other region is turned away before anything has changed.
  // Past this point the projection, scenery limits, database and map view all move to the same
  // region together.
  if (region != 0 && region != 1) return;
  const RegionFrame& f = kFrames[region];
  SetCentralMeridian(f.centralMeridian);
  SetSceneryAreaBounds(f.west, f.east, f.north, f.south);
  gNavAidDatabase.SetRegion(region);
  gMapView.SetRegion(region);
}

svc::MapPlacement NavigationSubsystem::GetMapPlacement() {
  svc::MapPlacement place;
  place.kind = gMapView.GetPlacementKind();
  place.x = gMapView.GetAircraftX();
  place.z = gMapView.GetAircraftZ();
  place.altitude = gMapView.GetAircraftAltitude();
  // The heading leaves as an unsigned 16-bit angle, where 65536 would be the full circle.
  place.heading = static_cast<uint16_t>(gMapView.GetAircraftHeading());
  return place;
}

void NavigationSubsystem::LoadNavAidData() {
  gNavAidDatabase.LoadAll();
  // The GPS starts afresh on the newly loaded data instead of keeping airports it picked up
  // earlier.
  gGPSReceiver.ForgetAirports();
  // "-te" anywhere on the command line, even inside a longer word, reduces the GPS menus.
  gGPSReceiver.SetReducedMenus(gps::CommandLineReducesMenus(gApplication.commandLine.c_str()));
}
void NavigationSubsystem::FreeNavAidData() {
  // The shell's close: the GPS keeps its placement for the next run.
  if (gGPSReceiver.IsOpen()) gGPSReceiver.Close();
  // The GPS lets go of its airports before the database is freed, so keep this order.
  gGPSReceiver.ForgetAirports();
  gNavAidDatabase.FreeAll();
}
void NavigationSubsystem::RetuneNav1AndNav2() { gNavRadios.RetuneNav1AndNav2(); }
// Hands out a reference to the radios' live outputs: a caller that keeps it sees later updates,
// and a caller that needs a snapshot must copy.
const NavOutputs& NavigationSubsystem::GetNavOutputs() { return gNavRadios.GetOutputs(); }
int NavigationSubsystem::RunAirportsWizard(plat::Hwnd window) {
  return gFacilityDirectory.RunAirportsWizard(window);
}

namespace {
// Null until SetNewFlightPlanRunner is called; RunDialog checks it before calling.
NewFlightPlanRunner gNewFlightPlanRunner = nullptr;
}  // namespace

void SetNewFlightPlanRunner(NewFlightPlanRunner runner) { gNewFlightPlanRunner = runner; }

int NavigationSubsystem::RunNavAidDialog(plat::Hwnd window) {
  return gFacilityDirectory.RunNavAidDialog(window);
}

void NavigationSubsystem::SetMagneticCorrection(int16_t angle) {
  // Written straight into the radios' outputs, the same structure GetNavOutputs returns, so
  // readers see the new correction at once.
  gNavRadios.GetOutputs().magneticCorrection = angle;
}

bool NavigationSubsystem::OpenFlightPlanFile(const char* name) {
  // The leading :: picks the free function. Without it the name would find this member and call
  // itself without end; the same holds for the save and wrap calls below.
  return ::OpenFlightPlanFile(name);
}
int NavigationSubsystem::SaveFlightPlanAs(plat::Hwnd parent) { return ::SaveFlightPlanAs(parent); }

int NavigationSubsystem::RunDialog(svc::NavigationDialog dialog, plat::Hwnd parent) {
  if (dialog == svc::NavigationDialog::FlightLog) return RunFlightLogDialog(parent);
  if (dialog == svc::NavigationDialog::NewFlightPlan && gNewFlightPlanRunner)
    return gNewFlightPlanRunner(parent);
  // Other dialogs, and the new plan while no runner is set, fall back to the base class. The
  // qualified name calls the base version directly rather than coming back here.
  return svc::NavigationService::RunDialog(dialog, parent);
}

bool NavigationSubsystem::HasFlightPlan() { return gWorldHasFlightPlan; }
bool WorldHasFlightPlan() { return gWorldHasFlightPlan; }

bool NavigationSubsystem::IsFlightPlanActive() { return gFlightPlan.IsActive(); }
void NavigationSubsystem::SetFlightPlanActive(int on) { gFlightPlan.SetActive(on); }
bool NavigationSubsystem::IsFlightPlanSaved() { return gFlightPlan.IsSaved(); }

bool NavigationSubsystem::WrapToSceneryArea(int32_t* x, int32_t* z) {
  return ::WrapToSceneryArea(x, z);
}

void NavigationSubsystem::WorldToLatLong(double* latitude, double* longitude, int32_t x,
                                         int32_t z) {
  ::WorldToLatLong(latitude, longitude, x, z);
}

void NavigationSubsystem::UpdateRadios() { gNavRadios.Update(); }

void NavigationSubsystem::RetuneStep() { gNavRadios.RetuneStep(); }

void NavigationSubsystem::LatLongToWorld(int32_t& x, int32_t& z, double latitude,
                                         double longitude) {
  ::LatLongToWorld(&x, &z, latitude, longitude);
}

// ---- World members ----

bool NavigationWorldMembers::Create(svc::WorldMember member) {
  if (member != svc::WorldMember::FlightPlan) return next_->Create(member);
  // The plan is reset by assignment and not allocated anew, so references to gFlightPlan stay
  // valid and nothing of a former plan is carried over.
  gFlightPlan = FlightPlan();
  gWorldHasFlightPlan = true;
  return true;
}

void NavigationWorldMembers::Destroy(svc::WorldMember member) {
  if (member != svc::WorldMember::FlightPlan) return next_->Destroy(member);
  // The contents go as well as the flag, so code that reads gFlightPlan directly finds an empty
  // plan too.
  gFlightPlan = FlightPlan();
  gWorldHasFlightPlan = false;
}

namespace {

// The radios' course indicators and RMI as the panel's gauges show them, just before the
// panel's own update; each value held to what its draw can show.
void ShowRadiosOnPanel() {
  auto show = [](const RadioGauge& from, PanelGauge& to) {
    to.cardHeading = from.GetCardHeading();
    // Clamped as an int before narrowing: a deflection of 27 shows as 20, and a very large one
    // stops at the limit. Casting first could wrap 40000 round to -25536 and throw the needle to
    // the wrong side.
    to.cdiDeflection = static_cast<int16_t>(std::clamp<int>(from.GetCdiDeflection(), -20, 20));
    to.glideslopeDeflection =
        static_cast<int16_t>(std::clamp<int>(from.GetGlideslopeDeflection(), -25, 25));
    to.toFromFlag = static_cast<int16_t>(from.GetToFromFlag());
    to.signalValid = from.IsSignalValid();
    to.glideslopeValid = from.IsGlideslopeValid();
  };
  show(gRadioPanel.nav1Cdi, gNav1Cdi);
  show(gRadioPanel.nav2Cdi, gNav2Cdi);
  gRmiGauge.cardHeading = gRadioPanel.rmiGauge.GetCardHeading();
  gRmiGauge.needle1 = gRadioPanel.rmiGauge.GetNeedle();
}

}  // namespace

// A case that returns keeps the duty to itself, while one that breaks does navigation's part first
// and then passes the duty to next_. Choosing the wrong ending would run a duty twice or starve
// the next service.
void NavigationWorldMembers::Run(svc::WorldDuty duty) {
  switch (duty) {
    case svc::WorldDuty::FlightPlanTrack:
      // Without a plan, or with an inactive one, the duty still ends here and is not passed on.
      if (gWorldHasFlightPlan && gFlightPlan.IsActive()) gFlightPlan.TrackProgress();
      return;
    case svc::WorldDuty::NavRadiosUpdate:
      gAutopilotPanel.CheckPower();
      break;
    case svc::WorldDuty::PanelUpdate:
      // Has to come before next_ runs the panel's own update, or the gauges would draw the values
      // of the previous pass.
      ShowRadiosOnPanel();
      break;
    case svc::WorldDuty::NavRetuneStep:
      gAutopilotPanel.TickSlow();
      break;
    case svc::WorldDuty::GpsUpdate:
      // The picture belongs to the forward cockpit view only.
      if (gGPSReceiver.IsOpen() && svc::Scenery().GetLookDirection() == 0 &&
          svc::Scenery().GetViewMode() <= 3)
        gGPSReceiver.Update();
      return;
    case svc::WorldDuty::AircraftTickSlow:
      StepWaypointAlert(NavEnv().IsPowered());
      break;
    default:
      break;
  }
  next_->Run(duty);
}

bool NavigationWorldMembers::LoadSection(svc::FlightSection section, const SettingsFile& file) {
  switch (section) {
    case svc::FlightSection::NavAids:
      return gNavRadios.LoadState(file);
    case svc::FlightSection::FlightPlan:
      // ReadProgress answers with a number; any nonzero value counts as success. WriteProgress
      // below is read the same way.
      return gFlightPlan.ReadProgress(file) != 0;
    default:
      return next_->LoadSection(section, file);
  }
}

bool NavigationWorldMembers::SaveSection(svc::FlightSection section, const SettingsFile& file) {
  switch (section) {
    case svc::FlightSection::NavAids:
      return gNavRadios.SaveState(file);
    case svc::FlightSection::FlightPlan:
      return gFlightPlan.WriteProgress(file) != 0;
    default:
      return next_->SaveSection(section, file);
  }
}

bool NavigationWorldMembers::ReadFlightPlanActive(const SettingsFile& file) {
  return ReadFlightPlanActiveFlag(file) != 0;
}

bool NavigationWorldMembers::ReadFlightPlanName(const SettingsFile& file, char* out, int size) {
  return ::ReadFlightPlanName(file, out, size);
}

bool NavigationWorldMembers::LoadFlightPlan(const SettingsFile& plan) {
  const char* path = plan.GetPath().c_str();
  // Anything but kLoaded is reported to the user before false is returned, so the caller need not
  // show a message of its own. The plan's name is set later, in AfterFlightPlanLoad.
  PlanLoadResult result = gFlightPlan.LoadFile(path);
  if (result == PlanLoadResult::kLoaded) return true;
  ReportPlanLoadFailure(result, path);
  return false;
}

// Finishes a plan that belongs to a saved flight: progress comes from the flight's file, while
// path names the plan. Call it after LoadFlightPlan, so that the progress applies to the new plan.
// Unlike OpenFlightPlanFile it does not switch the aircraft.
void NavigationWorldMembers::AfterFlightPlanLoad(const SettingsFile& flight, const char* path) {
  svc::NoteStep("FlightPlan::Load(%s)", path);
  gFlightPlan.ReadProgress(flight);
  gFlightPlan.SetName(path);
  gFlightPlan.ApplyWeather();
}

// ---- Keys ----

namespace {

// The DME head's one lit button of N1, HLD and N2.
void SetDmeButtons(int lit) {
  RadioGauge& dme = gRadioPanel.dmeIndicator;
  // Buttons 1, 2 and 3 are N1, HLD and N2. For lit = 2 they become 0, 1, 0; a number outside 1 to
  // 3 would put all three out.
  for (int n = 1; n <= 3; ++n) dme.SetButton(n, n == lit ? 1 : 0);
  dme.SetDirty(1);
}

// N1 and N2 put the DME on a receiver's station: the DME keys that station's ident.
void DmeOnReceiver(int lit, IdentChannel receiver) {
  SetDmeButtons(lit);
  // The text is copied out before it is set on the DME channel, so the write does not depend on
  // the source staying unchanged. Up to 15 characters are kept.
  char ident[16];
  std::snprintf(ident, sizeof ident, "%s", NavEnv().GetIdentText(receiver));
  NavEnv().SetIdentText(IdentChannel::Dme, ident, 1);
}

// The panel's HSI card was turned: the radios' card and the VOR1 OBS take its course.
void SyncHsiFromPanel() {
  HeadingCard& card = gRadioPanel.headingCard;
  card.SetCourse(gHeadingCard.GetCourse());
  card.SetHeadingBug(gHeadingCard.GetHeadingBug());
  // This stores only the degrees; StoreDegreesAsAngle below turns them into the 16-bit angle and
  // must come after. A course of 90 gives 90 x 182.04 = 16383.6, rounded to 16384, a quarter
  // circle.
  gNavRadios.SetObs1Degrees(gHeadingCard.GetCourse());
  // A key of 0 means no station is tuned on NAV1; the head then gets -1 instead of a course.
  const bool station = gNavRadios.GetStation(1).key != 0;
  gRadioPanel.nav1Radio.SetBearingReadout(station ? gHeadingCard.GetCourse() : -1);
  gNavRadios.StoreDegreesAsAngle();
  gRadioPanel.nav1Radio.SetFrequencyChanged(1);
}

// One action name and the function it runs. The lambdas in the table capture nothing, which lets
// them convert to plain function pointers.
struct PanelAction {
  const char* name;
  void (*run)();
};

// Names are compared exactly, case included, and the first match wins. The radios are asked before
// this table, so a name RunKeyAction accepts would not reach it.
constexpr PanelAction kPanelActions[] = {
    {"AutoPilotMaster", [] { gAutopilotPanel.PressMaster(); }},
    {"AutoPilotTrimUp", [] { gAutopilotPanel.TrimUp(); }},
    {"AutoPilotTrimDown", [] { gAutopilotPanel.TrimDown(); }},
    {"AutoPilotMode", [] { gAutopilotPanel.CycleMode(); }},
    {"AutoPilotAltHold", [] { gAutopilotPanel.PressAlt(); }},
    {"ToggleAudioCom1", [] { gAudioPanel.ToggleCom1(); }},
    {"ToggleAudioCom2", [] { gAudioPanel.ToggleCom2(); }},
    {"ToggleAudioNav1", [] { gAudioPanel.ToggleNav1(); }},
    {"ToggleAudioNav2", [] { gAudioPanel.ToggleNav2(); }},
    {"ToggleAudioDME", [] { gAudioPanel.ToggleDme(); }},
    {"ToggleAudioMKR", [] { gAudioPanel.ToggleMarker(); }},
    {"ToggleAudioADF", [] { gAudioPanel.ToggleAdf(); }},
    // The autopilot head's buttons and the DME and HSI knobs as the panel mouse works them.
    {"PanelAutopilotHdg", [] { gAutopilotPanel.PressHdg(); }},
    {"PanelAutopilotNav", [] { gAutopilotPanel.PressNav(); }},
    {"PanelAutopilotApr", [] { gAutopilotPanel.PressApr(); }},
    {"PanelAutopilotBc", [] { gAutopilotPanel.PressBc(); }},
    {"PanelDmeNav1", [] { DmeOnReceiver(1, IdentChannel::Nav1); }},
    {"PanelDmeHold",
     [] {
       // Hold clears the latch before lighting HLD and, unlike N1 and N2, leaves the DME's ident
       // text as it is.
       gNavRadios.ClearHoldLatch();
       SetDmeButtons(2);
     }},
    {"PanelDmeNav2", [] { DmeOnReceiver(3, IdentChannel::Nav2); }},
    {"PanelAutopilotPitchUpper", [] { gAutopilotPanel.PitchRockerUpper(); }},
    {"PanelAutopilotPitchLower", [] { gAutopilotPanel.PitchRockerLower(); }},
    {"PanelAutopilotRockerBack", [] { gAutopilotPanel.leverPosition = 0; }},
    {"PanelHsiCourseToObs", SyncHsiFromPanel},
};

bool RunPanelAction(const char* action) {
  // strcmp must not be given a null pointer; a null action counts as not handled.
  if (!action) return false;
  for (const PanelAction& a : kPanelActions) {
    if (std::strcmp(a.name, action) == 0) {
      a.run();
      return true;
    }
  }
  return false;
}

}  // namespace

// The GPS's keys act whether its window is open or not.
bool RunGpsAction(const char* action) {
  if (!action) return false;
  if (std::strcmp(action, "GPSZoomIn") == 0) {
    gGPSReceiver.ZoomIn();
  } else if (std::strcmp(action, "GPSZoomOut") == 0) {
    gGPSReceiver.ZoomOut();
  } else if (std::strcmp(action, "ShowGPSDisplay") == 0) {
    // Goes through the service, not straight to the receiver, because the toggle also flips the
    // world's GPS flag and reapplies the scenery.
    svc::Navigation().ToggleGpsView();
  } else {
    return false;
  }
  return true;
}

void NavigationKeyActions::Run(const char* action) {
  // The || stops at the first handler that returns true, so an action runs once and is not passed
  // on after it has been handled.
  if (gNavRadios.RunKeyAction(action) || RunPanelAction(action) || RunGpsAction(action)) return;
  if (next_) next_->Run(action);
}

void InstallNavigationSubsystem() {
  // Static because the slots keep pointers to these objects for the rest of the run. A static is
  // also built only once, so a second call would set the same objects again without chaining a
  // service to itself.
  static NavigationSubsystem subsystem;
  svc::ServiceSlot<svc::NavigationService>::Set(&subsystem);
  // The service now in the slot is taken as next_ before Set replaces it. The world members below
  // follow the same order, and they call next_ without a null check.
  static NavigationKeyActions keys(&svc::KeyActions());
  svc::ServiceSlot<svc::KeyActionService>::Set(&keys);
  static PanelRadioHeads heads;
  svc::ServiceSlot<svc::RadioHeadService>::Set(&heads);
  static NavigationWorldMembers members(&svc::WorldMembers());
  svc::ServiceSlot<svc::WorldMemberService>::Set(&members);
  // Arming the glideslope puts the mode panel's indicator out.
  AutopilotControl::SetGlideslopeArmedHook([] { gRadioPanel.autopilotPanel.SetIndicator(0); });
  InstallRadioStackLink();
}

// The result tells whether the window is open, not whether the pointer is over it.
bool NavigationSubsystem::GpsOnMouseMove(int x, int y) {
  gGPSReceiver.OnMouseMove(x, y);
  return gGPSReceiver.IsOpen();
}
bool NavigationSubsystem::GpsOnMouseDown(int x, int y) {
  // Tested before the click is handled, since the click itself may change the window; the answer
  // describes what was under the pointer when the button went down.
  const bool hit = gGPSReceiver.HitTest(x, y);
  gGPSReceiver.OnMouseDown(x, y);
  return hit;
}
bool NavigationSubsystem::GpsOnMouseUp(int x, int y) {
  gGPSReceiver.OnMouseUp(x, y);
  // Asked after the release was handled, so a release that closes the window returns false.
  return gGPSReceiver.IsOpen();
}
bool NavigationSubsystem::GpsSetCursorForPosition(plat::Hwnd window, int, uint32_t) {
  return gGPSReceiver.SetCursorForPosition(window);
}
bool NavigationSubsystem::GpsHitTest(int x, int y) { return gGPSReceiver.HitTest(x, y); }

void NavigationSubsystem::ToggleGpsView() {
  // The world's flag is simply flipped, while the window's turn depends on its own IsOpen. The two
  // have to agree beforehand to agree afterwards; the scenery is applied once both have changed.
  gWorld.FlipGpsShown();
  // Opened for type 0; the first update re-opens for the aircraft's own type.
  gGPSReceiver.Open(gGPSReceiver.IsOpen() ? -1 : 0);
  svc::Scenery().Apply();
}
void NavigationSubsystem::GpsReloadColours() {
  // Redraws only when LoadColors reports true.
  if (gGPSReceiver.LoadColors(true)) gGPSReceiver.RequestRedraw();
}
void NavigationSubsystem::GpsFormatClock() { gGPSReceiver.FormatClock(); }

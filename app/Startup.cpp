/*
 * Sizes the engine's object pools from the settings file and brings the aircraft into a flight, at
 * start-up and again on a restart. The flight paths share gCannedLoad, which is set around each
 * flight-file load; RestartFlight also reads it on entry to tell a restart that belongs to a
 * situation from an ordinary one. Both restart routines hold crash detection off while the flight
 * is replaced, then put back the setting they found. Font face names are read once, during the
 * first flight's start, and handed out by index afterwards.
 */
#include "app/Startup.h"

#include <cstring>

#include "app/Application.h"
#include "app/MainWindow.h"
#include "app/SettingsFile.h"
#include "app/World.h"
#include "app/services/AircraftServices.h"
#include "app/services/AtcServices.h"
#include "app/services/CockpitServices.h"
#include "app/services/NavigationServices.h"
#include "app/services/SceneryServices.h"
#include "app/services/ServiceLog.h"
#include "app/services/SetupServices.h"
#include "app/services/ShellServices.h"
#include "app/services/UiServices.h"
#include "app/services/WorldObjectServices.h"
#include "engine3d/MaterialTextureCache.h"
#include "engine3d/RKMaterial.h"
#include "engine3d/RKMesh.h"
#include "engine3d/RKShape.h"
#include "graphics/GFXBitmap.h"

using svc::NoteCall;

// ---- Engine pools ----

int32_t PoolBlocksFromSetting(int32_t value) {
  // Zero means no request: ConfigureMemoryPools then leaves the pool alone, so a missing,
  // non-numeric or negative setting has no effect.
  if (value <= 0) return 0;
  return value > kMaxPoolBlocks ? kMaxPoolBlocks : value;
}

namespace {

void ConfigureWorldPool(const char* name, uint32_t count) {
  svc::WorldObjects().ConfigurePool(name, count);
}

struct PoolKey {
  const char* key;
  void (*configure)(uint32_t count);
};

// A further pool needs only a row here. The lambdas must capture nothing, or they would not
// convert to the plain function pointer.
const PoolKey kPoolKeys[] = {
    {"NumBmp", [](uint32_t n) { GFXBitmap::ReservePool(n); }},
    {"NumMapDef", [](uint32_t n) { MaterialTextureCache::ConfigurePool(n); }},
    {"NumArt", [](uint32_t n) { ConfigureWorldPool("NumArt", n); }},
    {"NumArtAnim", [](uint32_t n) { ConfigureWorldPool("NumArtAnim", n); }},
    {"NumArtEntry", [](uint32_t n) { ConfigureWorldPool("NumArtEntry", n); }},
    {"NumRKCell", [](uint32_t n) { ConfigureAnimStatePool(static_cast<u16>(n)); }},
    {"NumRKMat", [](uint32_t n) { RKMaterial::ConfigurePool(static_cast<u16>(n)); }},
    {"NumRKMesh", [](uint32_t n) { RKMesh::ConfigurePool(static_cast<u16>(n)); }},
    {"NumRKShape", [](uint32_t n) { RKShape::ConfigurePool(static_cast<u16>(n)); }},
};
static_assert(kMaxPoolBlocks <= 0xFFFF, "the 16-bit pools take every allowed count");

}  // namespace

void ConfigureMemoryPools(const SettingsFile& settings) {
  for (const PoolKey& pool : kPoolKeys) {
    const int32_t stored = settings.GetInt("MemControl", pool.key, 0);
    const int32_t blocks = PoolBlocksFromSetting(stored);
    // A negative value also comes back changed, as 0, but is passed over silently; the message is
    // for counts cut to the limit.
    if (blocks != stored && stored > 0)
      plat::DebugPrintf("[MemControl] %s=%d is more than %d blocks; %d used\n", pool.key, stored,
                        kMaxPoolBlocks, blocks);
    if (blocks > 0) pool.configure(static_cast<uint32_t>(blocks));
  }
}

// ---- Names ----

const char* CannedFlightName(int type, int position) {
  // Rows go by aircraft type, columns by start position: type 3 at position 8 takes row 3, column
  // 1, "KingApr.Flt".
  static const char* const kNames[6][3] = {{"C172Stop.Flt", "C172Apr.Flt", "C172Enr.Flt"},
                                           {"BonStop.Flt", "BonApr.Flt", "BonEnr.Flt"},
                                           {"BarStop.Flt", "BarApr.Flt", "BarEnr.Flt"},
                                           {"KingStop.Flt", "KingApr.Flt", "KingEnr.Flt"},
                                           {"JetStop.Flt", "JetApr.Flt", "JetEnr.Flt"},
                                           {"172RStop.Flt", "172RApr.Flt", "172REnr.Flt"}};
  // An unknown type falls back to row 0, which keeps the index inside the table.
  if (type < 0 || type > 5) type = 0;
  // A start at parking is a start on the ground, as on the runway.
  const int column = position == 3 || position == 0 ? 0 : (position == 8 || position == 9) ? 1 : 2;
  return kNames[type][column];
}

std::string StartupFlightName(int region) {
  return std::string("Flights\\") + (region == 1 ? "Europe" : "USA") + "\\startup.flt";
}

// ---- Start-up ----

void Application::StartFirstFlight() {
  svc::NoteStep("Application::StartFirstFlight()");
  FreeNavAidData();
  LoadFontFaceStrings();
  svc::Scenery().SetSceneryRegion(sceneryRegion);
  MouseCursor::ShowWait();
  // The loading mark stays up until the flight, scenery and navigation data have been loaded; the
  // ready mark is set last.
  gWorld.SetLoading(1);
  // Without the pilot records there is no pilot to choose, and start-up goes on as after a
  // cancelled selection.
  const bool havePilotRecords = svc::ServiceSlot<svc::SetupService>::Installed() != nullptr;
  // The load is tried first in either case; the dialog opens only when it fails and a setup
  // service is installed.
  if (!svc::Setup().LoadCurrentPilot() && havePilotRecords)
    svc::Setup().RunDialog(svc::SetupDialog::SelectPilotDialog, mainWindow);
  gWorld.SetAwaitingFirstFrame(1);
  gWorld.Init(mainWindow);
  svc::Cockpit().ResetAllGauges();
  svc::Cockpit().StartupIndicators();
  gCannedLoad = 1;
  svc::FlightFile().LoadStartup(StartupFlightName(sceneryRegion).c_str());
  gCannedLoad = 0;
  svc::Aircraft().LoadPanelHeights();
  svc::Scenery().Apply();
  svc::Navigation().LoadNavAidData();
  gWorld.SetLoading(0);
  gWorld.SetReady(1);
}

// ---- Restarts ----

namespace {

// Loads a canned flight with the full flag 0 without changing what command 687 reloads.
void LoadCannedFlight(const char* name) {
  gCannedLoad = 1;
  // Kept as a copy across the load and put back, so that RestartCurrentFlight still reloads the
  // flight that was current before.
  const std::string current = svc::FlightFile().GetCurrentFlightName();
  svc::FlightFile().LoadByName(name, 0);
  svc::FlightFile().SetCurrentFlightName(current);
  gCannedLoad = 0;
}

}  // namespace

void RestartFlight(plat::Hwnd, int resetStart, int restartAtc) {
  svc::NoteStep("RestartFlight(%d, %d)", resetStart, restartAtc);
  MouseCursor::ShowWait();
  svc::AtcService& atc = svc::Atc();
  // Read once, before any load: LoadCannedFlight leaves gCannedLoad at 0, so later decisions must
  // use this copy.
  const bool canned = gCannedLoad != 0;
  if (!canned && atc.IsAtcOn()) atc.Reset();
  const int crashDetection = gWorld.IsCrashDetectionOn();
  gWorld.SetCrashDetection(0);
  // Position 3 selects the ground column below, so a reset with aircraft type 1 loads
  // "BonStop.Flt".
  if (!canned && resetStart) atc.SetStartPosition(3);
  // Slewing and heading are taken before the load so that the earlier values can be put back after
  // it.
  const bool slewing = SlewControl::IsActive();
  const uint16_t heading = svc::FlightModel().GetHeading();
  const int position = atc.GetStartPosition();
  const int type = svc::Aircraft().GetType();
  // Positions 8 and 9 load their flight even in a canned restart; at other positions a canned
  // restart loads nothing here.
  if (position == 8 || position == 9) {
    LoadCannedFlight(CannedFlightName(type, position));
    // Restores the mark a caller such as RestartFromSituation set, which the load has just
    // cleared.
    gCannedLoad = canned ? 1 : 0;
  } else if (!canned) {
    LoadCannedFlight(CannedFlightName(type, position));
  }
  if (!restartAtc && !canned) svc::FlightModel().SetHeading(heading);
  gWorld.UpdateTerrainArea(1);
  NoteCall("Terrain::SetReposition()");
  SlewControl::SetActive(slewing);
  // With restartAtc 0 an ordinary restart does nothing more here. With it set, resetStart chooses
  // between a new departure and starting again from the present position setting. A canned restart
  // resets the traffic whatever the flags.
  if (!canned) {
    if (!resetStart && restartAtc) {
      if (atc.IsEnabled()) {
        atc.Start(0);
      } else {
        atc.Reload();
        atc.PositionAircraft();
      }
    } else if (resetStart && restartAtc) {
      atc.StartDeparture();
    }
  } else {
    atc.ResetTraffic();
  }
  GearFollowUp();
  gWorld.SetCrashDetection(crashDetection);
  svc::Navigation().RetuneNav1AndNav2();
  svc::WorldMembers().Run(svc::WorldDuty::AircraftStepFlight);
  NoteCall("Weather::RefreshCloudCoverage()");
  svc::Scenery().SetMode(0, 0);
  svc::Scenery().SetLookDirection(0, 0);
  MouseCursor::ShowArrow();
}

void RestartCurrentFlight() {
  svc::NoteStep("RestartCurrentFlight()");
  MouseCursor::ShowWait();
  const int crashDetection = gWorld.IsCrashDetectionOn();
  gWorld.SetCrashDetection(0);
  gCannedLoad = 1;
  svc::FlightFile().LoadByName(svc::FlightFile().GetCurrentFlightName().c_str(), 1);
  gCannedLoad = 0;
  svc::FlightModel().SetSkipCounter(10);
  if (svc::FlightModel().GetCrashState()) svc::FlightModel().ClearCrashState();
  gSoundSystem.ClearFailures();
  GearFollowUp();
  gWorld.SetCrashDetection(crashDetection);
}

// Under the canned mark the two flags change nothing in RestartFlight: start position and heading
// are not set there, and only the traffic is reset.
void RestartFromSituation(plat::Hwnd window) {
  gCannedLoad = 1;
  RestartFlight(window, 1, 1);
  gCannedLoad = 0;
}

void FreeNavAidData() { svc::Navigation().FreeNavAidData(); }

namespace {
std::string gFontFaces[4];
bool gFontFacesLoaded = false;
}  // namespace

void LoadFontFaceStrings() {
  // Later calls return at once, so pointers given out by GetFontFaceString after the first load
  // stay valid.
  if (gFontFacesLoaded) return;
  for (int i = 0; i < 4; ++i) {
    // Faces 0 to 3 are texts 2 to 5, each cut to 31 characters.
    gFontFaces[i] = svc::PackText(static_cast<uint32_t>(2 + i));
    if (gFontFaces[i].size() > 31) gFontFaces[i].resize(31);
  }
  gFontFacesLoaded = true;
}

// Gives an empty string, not null, for an index outside 0 to 3 or before the names are loaded.
const char* GetFontFaceString(int index) {
  return index >= 0 && index < 4 ? gFontFaces[index].c_str() : "";
}

// Saved flights and preferences: which owner reads and writes its section, in which order
// and under which flag; the automatic scenery detail and the scenery graphics forwarding.
#include <cmath>
#include <string>

#include "app/Startup.h"
#include "app/SettingsFile.h"
#include "app/World.h"
#include "app/services/AircraftServices.h"
#include "app/services/AtcServices.h"
#include "app/services/CockpitServices.h"
#include "app/services/SceneryServices.h"
#include "app/services/ServiceLog.h"
#include "app/services/ShellServices.h"
#include "app/sound/SoundSystem.h"
#include "platform/kernel/Files.h"

using svc::FlightSection;
using svc::WorldMember;

namespace {

bool LoadSection(FlightSection section, const SettingsFile& file) {
  return svc::WorldMembers().LoadSection(section, file);
}
bool SaveSection(FlightSection section, const SettingsFile& file) {
  return svc::WorldMembers().SaveSection(section, file);
}

// A plan named in a data file is a user path: either separator, resolved as every other.
std::string NormalisePlanPath(const char* name) {
  std::string path = name;
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

// A percentage preference; the default is the factor as it stands, rounded to the nearest
// percent (0.9 is 90, not the 89 that truncating 89.99... would give).
float ReadPercent(const SettingsFile& file, const char* key, float factor) {
  const int32_t fallback = static_cast<int32_t>(std::lround(factor * 100.0f));
  return static_cast<float>(file.GetInt("Aircraft", key, fallback)) * 0.01f;
}

}  // namespace

// A full load replaces the whole flight. Otherwise the aircraft stays where it was, and the
// weather, the clock, the failures and the radio sections are not read. The result covers the
// aircraft type, the autopilot, the flight state and the two panel sections; a failure in another
// section or in the flight plan does not change it.
bool World::LoadSituation(const SettingsFile& file, int full) {
  bool result = true;
  svc::FlightModelService& fm = svc::FlightModel();
  int32_t x = 0, z = 0;
  // Read before ClearForSituation and LoadState can replace it; a load that is not full puts this
  // position back once the state is in.
  fm.GetPosition(&x, &z);
  fm.ClearForSituation();
  paused = 1;  // paused by the load until the flight's own flag decides
  // The reader stands left of && throughout, so a section is read even after an earlier one has
  // failed; the other way round, one failure would skip the rest.
  if (HasMember(WorldMember::Aircraft)) result = svc::Aircraft().ReadType(file) && result;
  if (HasMember(WorldMember::Autopilot))
    result = LoadSection(FlightSection::Autopilot, file) && result;
  result = fm.LoadState(file) && result;
  if (!full) fm.SetPosition(x, z);
  if (full) {
    LoadSection(FlightSection::Reliability, file);
    result = LoadSection(FlightSection::PartialPanel, file) && result;
    LoadSection(FlightSection::Weather, file);
    UpdateWeatherSky();
    clock.Load(file);
  }
  result = LoadSection(FlightSection::Panel, file) && result;
  if (full) {
    LoadSection(FlightSection::NavAids, file);
    LoadSection(FlightSection::CoPilot, file);
    LoadSection(FlightSection::AtcComm, file);
  }
  paused = 0;
  // A pending pause is used up here and becomes the pause state; with none pending the flight
  // runs. The clock is told only after this is decided.
  if (pendingPause) {
    pendingPause = 0;
    paused = 1;
  }
  clock.SetUserPause(paused != 0);
  // The levers just read drive the engines and show in their images.
  svc::Cockpit().ApplyEngineLevers();
  if (full) {
    // The altitude just read is put back after the terrain update, so the update cannot leave the
    // aircraft at another height.
    const int32_t altitude = fm.GetAltitude();
    UpdateTerrainArea(1);
    fm.SetAltitude(altitude);
  }
  char planName[260] = "";
  svc::WorldMemberService& members = svc::WorldMembers();
  // The flight file holds a flag and the name of a plan file. Both are needed before that second
  // file is opened, and the restart follows only a plan that loaded, after AfterFlightPlanLoad has
  // run.
  if (members.ReadFlightPlanActive(file) &&
      members.ReadFlightPlanName(file, planName, static_cast<int>(sizeof planName))) {
    const std::string path = NormalisePlanPath(planName);
    SettingsFile plan(path.c_str());
    if (HasMember(WorldMember::FlightPlan) && members.LoadFlightPlan(plan)) {
      members.AfterFlightPlanLoad(file, plan.GetPath().c_str());
      RestartFromSituation(mainWindow);
    }
  }
  if (!paused) gSoundSystem.RestoreEngineSounds();
  return result;
}

// Goes on after a failed section, so one that cannot be written does not cost the others, and
// returns false if any failed. An absent aircraft, autopilot or reliability member, or no active
// plan, is skipped without counting as a failure.
bool World::SaveSituation(const SettingsFile& file) {
  bool ok = true;
  if (HasMember(WorldMember::Aircraft)) ok = svc::Aircraft().WriteType(file) && ok;
  if (HasMember(WorldMember::Autopilot)) ok = SaveSection(FlightSection::Autopilot, file) && ok;
  ok = svc::FlightModel().SaveState(file) && ok;
  ok = SaveSection(FlightSection::Panel, file) && ok;
  if (HasMember(WorldMember::Reliability)) ok = SaveSection(FlightSection::Reliability, file) && ok;
  ok = SaveSection(FlightSection::PartialPanel, file) && ok;
  ok = SaveSection(FlightSection::NavAids, file) && ok;
  ok = SaveSection(FlightSection::Weather, file) && ok;
  ok = clock.Save(file) != 0 && ok;
  ok = SaveSection(FlightSection::Sound, file) && ok;
  ok = SaveSection(FlightSection::CoPilot, file) && ok;
  ok = SaveSection(FlightSection::AtcComm, file) && ok;
  if (HasActiveFlightPlan()) ok = SaveSection(FlightSection::FlightPlan, file) && ok;
  return ok;
}

void World::LoadPreferences() {
  const SettingsFile& file = gSettings;
  if (HasMember(WorldMember::CameraViews)) svc::Scenery().LoadViews(file);
  showMagCompass = file.GetInt("Views", "mag", 1) != 0;
  crashDetection = file.GetInt("Aircraft", "crashdetect", 1) != 0;
  digitalReadout = static_cast<uint8_t>(file.GetInt("Aircraft", "digitalReadout", 0) & 0xFF);
  gSoundSystem.Load(file);
  // This does more than read a flag: it applies the scenery graphics, writes the value back and,
  // when on, times the processor.
  SetAutoComplex(file.GetInt("Aircraft", "AutoComplex", 1));
  static const char* const kLightingKeys[] = {"hwAmbient", "hwDirect", "swAmbient", "swDirect"};
  // The present factor is the default: 0.9 is offered as 90, and a stored 75 gives 0.75. A missing
  // key therefore leaves the factor at its nearest whole percent.
  for (int i = 0; i < 4; ++i) lighting[i] = ReadPercent(file, kLightingKeys[i], lighting[i]);
  SetAutoCoordination(file.GetInt("Joysticks", "AutoCoordination", 1) != 0);
  if (file.GetInt("Joysticks", "Active", 0) != 0)
    SelectJoystick();
  else
    SelectKeyboard();
  hideAllText = file.GetInt("Aircraft", "hideAllText", 0) != 0;
}

void World::SavePreferences() {
  const SettingsFile& file = gSettings;
  if (HasMember(WorldMember::CameraViews)) svc::Scenery().SaveViews(file);
  file.PutInt("Views", "mag", showMagCompass);
  file.PutInt("Aircraft", "crashdetect", crashDetection);
  file.PutInt("Aircraft", "digitalReadout", digitalReadout);
  gSoundSystem.Save(file);
  file.PutInt("Aircraft", "AutoComplex", autoComplex);
  if (sceneryGraphics) sceneryGraphics->Save(file);
  file.PutInt("Joysticks", "AutoCoordination", GetAutoCoordination() != 0);
  file.PutInt("Joysticks", "Active", joystickActive);
  file.PutInt("Sound", "Language", svc::Atc().GetSpeechLanguage());
}

void World::SetAutoComplex(int on) {
  autoComplex = static_cast<uint8_t>(on != 0);
  // When on, the detail comes from the measured clock, and a result of -1 leaves it as it is; when
  // off, the stored settings are loaded again. Either way the outcome is applied below.
  if (autoComplex) {
    const int mhz = MeasureProcessorClock();
    if (mhz > 0) svc::Aircraft().ApplyDetailPresetForClock(mhz);
  } else if (sceneryGraphics) {
    sceneryGraphics->Load();
  }
  ApplySceneryGraphics();
  gSettings.PutInt("Aircraft", "AutoComplex", autoComplex);
}

void World::ApplySceneryGraphics() {
  MouseCursor::ShowWait();
  svc::NoteStep("World::ApplySceneryGraphics()");
  Run(svc::WorldDuty::SceneryGraphicsApply);
  // During a load the wait cursor stays, since SetLoading shows the arrow when the load ends.
  if (!loading) MouseCursor::ShowArrow();
}

void World::SetSceneryGraphicsSettings(const SceneryGraphicsSettings& settings) {
  // Saved and applied at once, unlike SetSceneryGraphicsSetting, which sets a single value and
  // leaves both steps to its caller.
  GetSceneryGraphics().CopyFrom(settings);
  GetSceneryGraphics().Save();
  ApplySceneryGraphics();
}

SceneryGraphicsSettings World::GetSceneryGraphicsSettings() const {
  // Returned by value, so a caller's changes take effect only when handed back through
  // SetSceneryGraphicsSettings. Without a settings object the caller gets default ones.
  return sceneryGraphics ? *sceneryGraphics : SceneryGraphicsSettings();
}

void World::UseAlternateSceneryGraphics() {
  SceneryGraphicsSettings& settings = GetSceneryGraphics();
  settings.SelectSet(settings.IsAlternate() ? 0 : 1);
  svc::NoteStep("World::UseAlternateSceneryGraphics(%d)", settings.IsAlternate() ? 1 : 0);
  ApplySceneryGraphics();
}

int32_t World::GetSceneryGraphicsSetting(int32_t id) const {
  return sceneryGraphics ? sceneryGraphics->Get(id) : 0;
}

void World::SetSceneryGraphicsSetting(int32_t id, int32_t value) {
  GetSceneryGraphics().Set(id, value);
}

bool World::IsAlternateSceneryGraphics() const {
  return sceneryGraphics && sceneryGraphics->IsAlternate();
}

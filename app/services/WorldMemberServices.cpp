/*
 * Gives WorldMemberService's own answers for the world's members and saved flight sections, and
 * the names of members, duties and sections. Three tables and the shared NameOf turn enum values
 * into names, which go into the notes of creation, destruction, loading and saving. The two air
 * traffic control sections are handed to Atc() instead, and the flight plan's active flag and name
 * are read from the settings file.
 */
#include "app/services/WorldMemberServices.h"

#include <cstring>

#include "app/services/AtcServices.h"
#include "app/SettingsFile.h"

namespace svc {

namespace {

// Indexed by the WorldMember value, so a name's place here must equal its enumerator's: "Terrain"
// is entry 14.
const char* const kMemberNames[] = {
    "SystemReliability", "JoystickInput",   "GammaPalettes", "PolygonTarget",
    "SunLight",          "LightSet",        "Sky",           "ExtensionHook",
    "Weather",           "CloudSet",        "PilotHandbook", "Airport",
    "ShapeCache",        "ArtifactManager", "Terrain",       "Aircraft",
    "AutopilotControl",  "CameraViews",     "FlightPlan"};
// The assertion compares counts: it stops a missing or extra name, while two swapped names would
// still compile and put the wrong name in the notes.
static_assert(std::size(kMemberNames) == static_cast<size_t>(WorldMember::Count));

const char* const kDutyNames[] = {"PrepareScene",
                                  "Aircraft::UpdateFrame",
                                  "ArtifactManager::Update",
                                  "CloudSet::Render",
                                  "Aircraft::DrawPanel",
                                  "AreaGrids::MagneticAt",
                                  "Aircraft::DrawShape",
                                  "PanelController::DrawGauges",
                                  "GPSReceiver::Update",
                                  "PilotHandbook::Draw",
                                  "ScreenOverlay::Draw",
                                  "FinishScene",
                                  "Present",
                                  "Aircraft::Settle",
                                  "JoystickInput::Step",
                                  "Airport::AdvanceLightPhase",
                                  "Aircraft::StepFlight",
                                  "Weather::Evaluate",
                                  "ArtifactTick",
                                  "EngineVoiceSteps",
                                  "CameraViews::Update",
                                  "PanelMouse::OnClick",
                                  "SoundSystem::UpdateEveryStep2",
                                  "SoundSystem::UpdateEveryStep3",
                                  "NavRadios::Update",
                                  "FlightPlan::TrackProgress",
                                  "PanelController::Update",
                                  "AtcController::MoveTraffic",
                                  "SoundSystem::UpdateEveryStep6",
                                  "SimClock::UpdatePositionZone",
                                  "Sky::AddElapsedTime",
                                  "Weather::Update",
                                  "SystemReliability::Update",
                                  "Aircraft::TickSlow",
                                  "SoundSystem::UpdateEveryStep18",
                                  "PanelController::TickSlow",
                                  "NavRadios::RetuneStep",
                                  "AtcController::OnRadioTuned",
                                  "Sky::ApplySettings"};
static_assert(std::size(kDutyNames) == static_cast<size_t>(WorldDuty::Count));

const char* const kSectionNames[] = {"Aircraft type", "Autopilot", "Reliability", "PartialPanel",
                                     "Weather",       "Panel",     "NavAids",     "CoPilot",
                                     "ATCComm",       "Sound",     "flightPlan"};
static_assert(std::size(kSectionNames) == static_cast<size_t>(FlightSection::Count));

// N is deduced from the array, so the bound follows each table's length with no constant to keep
// in step.
template <class E, size_t N>
const char* NameOf(const char* const (&names)[N], E value) {
  size_t i = static_cast<size_t>(value);
  // A value outside the table gives "?" instead of a read past its end: the section table has 11
  // names, so FlightSection::Count, which is 11, gives "?". A negative value becomes a huge size_t
  // and ends the same way.
  return i < N ? names[i] : "?";
}

}  // namespace

const char* WorldMemberName(WorldMember member) { return NameOf(kMemberNames, member); }
const char* WorldDutyName(WorldDuty duty) { return NameOf(kDutyNames, duty); }
const char* FlightSectionName(FlightSection section) { return NameOf(kSectionNames, section); }

bool WorldMemberService::Create(WorldMember member) {
  NoteCall("World::Create(%s)", WorldMemberName(member));
  return false;
}

void WorldMemberService::Destroy(WorldMember member) {
  NoteCall("World::Destroy(%s)", WorldMemberName(member));
}

// [ATCComm] and [CoPilot] are air traffic control's, which has its own service.
bool WorldMemberService::LoadSection(FlightSection section, const SettingsFile& file) {
  if (section == FlightSection::AtcComm) return Atc().LoadState(file);
  if (section == FlightSection::CoPilot) return Atc().LoadCoPilot(file);
  NoteCall("World::LoadSection(%s)", FlightSectionName(section));
  // True although nothing was read: the section is just noted, unlike LoadFlightPlan, which
  // answers false.
  return true;
}

bool WorldMemberService::SaveSection(FlightSection section, const SettingsFile& file) {
  if (section == FlightSection::AtcComm) return Atc().SaveState(file);
  if (section == FlightSection::CoPilot) return Atc().SaveCoPilot(file);
  NoteCall("World::SaveSection(%s)", FlightSectionName(section));
  // True does not mean stored: on this path nothing is written to the file.
  return true;
}

bool WorldMemberService::ReadFlightPlanActive(const SettingsFile& file) {
  // Any non-zero number counts as active, 2 or -1 as well as 1.
  return file.GetInt("flightPlan", "active", 0) != 0;
}

bool WorldMemberService::ReadFlightPlanName(const SettingsFile& file, char* out, int size) {
  // Checked first, since size - 1 serves below as a length and size - 1 as an index; out is left
  // unwritten on this path.
  if (!out || size <= 0) return false;
  std::string name = file.GetString("flightPlan", "planname", "");
  // Copies at most size - 1 characters and fills what is left of that span with zeros. With size
  // 8, a name of 10 characters is cut to its first 7.
  std::strncpy(out, name.c_str(), static_cast<size_t>(size) - 1);
  // strncpy adds no terminator when the name fills the span, so the last byte is set here: out[7]
  // for size 8.
  out[size - 1] = 0;
  // Judged by what landed in out, so a size of 1 answers false even when the file holds a name.
  return out[0] != 0;
}

bool WorldMemberService::LoadFlightPlan(const SettingsFile&) {
  NoteCall("World::LoadFlightPlan()");
  return false;
}

void WorldMemberService::AfterFlightPlanLoad(const SettingsFile&, const char*) {}

}  // namespace svc

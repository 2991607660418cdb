/*
 * Keeps two sets of scenery values in memory and moves them to and from a settings file. One table
 * gives both sets their ids, keys, defaults and ranges, so they differ only in section name and
 * values. Access by id goes to the active set, while copying, loading and saving handle both sets
 * and the choice between them. Ranges are enforced only on loading.
 */
#include "app/SceneryGraphicsSettings.h"

#include <algorithm>

#include "app/SettingsFile.h"

namespace {

struct SettingRow {
  int32_t id;
  const char* key;
  int32_t defaultValue, minValue, maxValue;
};

// The keys are the names stored in the file: after renaming one, a load no longer finds the saved
// value and takes the default.
const SettingRow kSettingRows[] = {
    {0, "TerrainRange", 60, 0, 100}, {1, "TerrainTexture", 1, 0, 1},
    {2, "AircraftShadows", 1, 0, 1}, {3, "CloudDistance", 60, 0, 100},
    {4, "BuildingDensity", 2, 0, 4}, {5, "BuildingTexture", 1, 0, 1},
    {6, "EnableSun", 1, 0, 1},       {7, "EnableMoon", 1, 0, 1},
    {8, "EnableStars", 1, 0, 1},     {9, "SkyTexture", 1, 0, 1},
    {10, "RunwayMarkings", 0, 0, 2}, {11, "RunwayLighting", 0, 0, 2},
    {12, "RunwayTexture", 1, 0, 1},  {13, "EnableObstacles", 1, 0, 1},
};

constexpr const char* kChoiceSection = "Scenery Graphics";
constexpr const char* kChoiceKey = "Graphics Settings";

}  // namespace

SceneryGraphicsSet::SceneryGraphicsSet(const char* sectionName) : sectionName_(sectionName) {
  // Values start at their defaults, so a set can be used before it is loaded.
  for (const SettingRow& row : kSettingRows)
    settings_.push_back(
        {row.id, row.defaultValue, row.defaultValue, row.minValue, row.maxValue, row.key});
}

int32_t SceneryGraphicsSet::Get(int32_t id) const {
  for (const SceneryGraphicsSetting& s : settings_)
    if (s.id == id) return s.value;
  return 0;
}

void SceneryGraphicsSet::Set(int32_t id, int32_t value) {
  for (SceneryGraphicsSetting& s : settings_)
    if (s.id == id) s.value = value;
}

int32_t SceneryGraphicsSet::Toggle(int32_t id) {
  // Any nonzero value counts as on, and the old level is not remembered: BuildingDensity at 3 goes
  // to 0, then to 1.
  int32_t value = Get(id) == 0 ? 1 : 0;
  Set(id, value);
  return value;
}

void SceneryGraphicsSet::CopyFrom(const SceneryGraphicsSet& other) {
  for (SceneryGraphicsSetting& s : settings_) s.value = other.Get(s.id);
}

void SceneryGraphicsSet::Load(const SettingsFile& file) {
  for (SceneryGraphicsSetting& s : settings_) {
    int32_t value = file.GetInt(sectionName_.c_str(), s.key.c_str(), s.defaultValue);
    // A stored TerrainRange of 250 becomes 100, and -5 becomes 0.
    s.value = std::clamp(value, s.minValue, s.maxValue);
  }
}

void SceneryGraphicsSet::Save(const SettingsFile& file) const {
  for (const SceneryGraphicsSetting& s : settings_)
    file.PutInt(sectionName_.c_str(), s.key.c_str(), s.value);
}

SceneryGraphicsSettings::SceneryGraphicsSettings() = default;

SceneryGraphicsSettings::SceneryGraphicsSettings(const SceneryGraphicsSettings& other) {
  CopyFrom(other);
}

SceneryGraphicsSettings& SceneryGraphicsSettings::operator=(const SceneryGraphicsSettings& other) {
  if (this != &other) CopyFrom(other);
  return *this;
}

void SceneryGraphicsSettings::CopyFrom(const SceneryGraphicsSettings& other) {
  mainSet_.CopyFrom(other.mainSet_);
  alternateSet_.CopyFrom(other.alternateSet_);
  // The choice is copied too, so later calls by id reach the same set as in the source.
  SelectSet(other.alternateActive_);
}

void SceneryGraphicsSettings::Save() const { Save(gSettings); }
void SceneryGraphicsSettings::Load() { Load(gSettings); }

void SceneryGraphicsSettings::Save(const SettingsFile& file) const {
  file.PutInt(kChoiceSection, kChoiceKey, alternateActive_);
  mainSet_.Save(file);
  alternateSet_.Save(file);
}

void SceneryGraphicsSettings::Load(const SettingsFile& file) {
  mainSet_.Load(file);
  alternateSet_.Load(file);
  // A missing choice selects the main set. Clamping comes first because SelectSet takes any
  // nonzero number as the alternate: -3 becomes 0 and keeps the main set.
  SelectSet(std::clamp(file.GetInt(kChoiceSection, kChoiceKey, 0), 0, 1));
}

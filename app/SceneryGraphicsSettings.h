// The scenery detail the user chooses: two named sets of fourteen settings, a main and an
// alternate one, of which one is active; both are kept in the main settings file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class SettingsFile;

struct SceneryGraphicsSetting {
  int32_t id = 0;
  int32_t value = 0;
  int32_t defaultValue = 0;
  int32_t minValue = 0;
  int32_t maxValue = 0;
  std::string key;
};

class SceneryGraphicsSet {
 public:
  explicit SceneryGraphicsSet(const char* sectionName);

  // 0 when no setting has the id.
  int32_t Get(int32_t id) const;
  // Every setting with the id; the value is not checked against its range.
  void Set(int32_t id, int32_t value);
  int32_t Toggle(int32_t id);
  // Every value from the other set by id; an id the other lacks copies 0.
  void CopyFrom(const SceneryGraphicsSet& other);
  // Each value from the set's section, its default when missing, kept inside its range.
  void Load(const SettingsFile& file);
  void Save(const SettingsFile& file) const;

  const std::string& GetSectionName() const { return sectionName_; }
  const std::vector<SceneryGraphicsSetting>& GetSettings() const { return settings_; }

 private:
  std::string sectionName_;
  std::vector<SceneryGraphicsSetting> settings_;
};

class SceneryGraphicsSettings {
 public:
  SceneryGraphicsSettings();
  SceneryGraphicsSettings(const SceneryGraphicsSettings& other);
  SceneryGraphicsSettings& operator=(const SceneryGraphicsSettings& other);

  int32_t Get(int32_t id) const { return Active().Get(id); }
  void Set(int32_t id, int32_t value) { Active().Set(id, value); }
  int32_t Toggle(int32_t id) { return Active().Toggle(id); }
  void SelectSet(int which) { alternateActive_ = which != 0 ? 1 : 0; }
  bool IsAlternate() const { return alternateActive_ != 0; }
  void CopyFrom(const SceneryGraphicsSettings& other);
  // The main settings file: the choice of set under "Scenery Graphics", then both sets.
  void Save() const;
  void Load();
  void Save(const SettingsFile& file) const;
  void Load(const SettingsFile& file);

  const SceneryGraphicsSet& GetMainSet() const { return mainSet_; }
  const SceneryGraphicsSet& GetAlternateSet() const { return alternateSet_; }

 private:
  SceneryGraphicsSet& Active() { return alternateActive_ ? alternateSet_ : mainSet_; }
  const SceneryGraphicsSet& Active() const { return alternateActive_ ? alternateSet_ : mainSet_; }

  SceneryGraphicsSet mainSet_{"Main Scenery Graphics"};
  SceneryGraphicsSet alternateSet_{"Alternate Scenery Graphics"};
  int32_t alternateActive_ = 0;
};

// What the world reaches of its members that other subsystems build: their creation and
// deletion, the duties of the frame and of the simulation ticks, the few values the world
// reads back, and the saved-flight sections the members read and write. Each subsystem
// derives from WorldMemberService and installs it; the defaults stand for a world whose
// members are not built, so each creation is noted and answers false (the member stays
// null), and the duties do nothing.
#pragma once

#include <cstdint>

#include "app/services/ServiceLog.h"

class SettingsFile;

namespace svc {

// The members World::Init creates, in the order it creates them.
enum class WorldMember {
  Reliability,
  Joystick,
  GammaPalettes,
  PolygonTarget,
  SunLight,
  LightSet,
  Sky,
  ExtensionHook,
  Weather,
  CloudSet,
  Handbook,
  Airports,
  ShapeCache,
  ArtifactManager,
  Terrain,
  Aircraft,
  Autopilot,
  CameraViews,
  FlightPlan,
  Count
};
const char* WorldMemberName(WorldMember member);

// The plain calls of the frame and of the ticks that go to a member, by the member's own
// operation name.
enum class WorldDuty {
  // Frame
  PrepareScene,         // polygon target, camera, lights, terrain and sky for the frame
  AircraftUpdateFrame,  // Aircraft::UpdateFrame
  ArtifactsUpdate,      // ArtifactManager::Update for the eye
  CloudsAndTerrain,     // CloudSet::Render, spot lights, Sky::DrawHardware
  PanelBlit,            // the full panel on the first frames after a reset
  MagneticVariation,    // AreaGrids::MagneticAt and NorAt at the aircraft
  AircraftShape,        // Aircraft::DrawShape
  PanelGauges,          // PanelController::DrawGauges or the panel overlay
  GpsUpdate,            // GPSReceiver::Update
  HandbookDraw,         // PilotHandbook::Draw
  OverlayDraw,          // ScreenOverlay::Draw
  FinishScene,          // lights off, camera frame end, polygon target end
  Present,              // the overlay's pre-present, the surface's present, post-present
  AircraftSettle,       // Aircraft::StepFlight after a load, run 53 times
  // Fast step
  JoystickStep,
  AirportLightPhase,
  AircraftStepFlight,
  WeatherEvaluate,
  ArtifactTick,
  EngineVoiceSteps,
  CameraViewsUpdate,
  PanelMouseRepeat,
  // Slower steps
  SoundStep2,
  SoundStep3,
  NavRadiosUpdate,
  FlightPlanTrack,
  PanelUpdate,
  AtcMoveTraffic,
  SoundStep6,
  ClockPositionZone,
  SkyAddElapsedTime,
  WeatherUpdate,
  ReliabilityUpdate,
  AircraftTickSlow,
  SoundStep18,
  PanelTickSlow,
  NavRetuneStep,
  AtcOnRadioTuned,
  // After a change of the scenery graphics settings
  SceneryGraphicsApply,  // Sky::ApplySettings
  Count
};
const char* WorldDutyName(WorldDuty duty);

// The sections of a saved flight that the members own.
enum class FlightSection {
  AircraftType,  // [Aircraft] "type"
  Autopilot,     // the autopilot's keys of [Aircraft]
  Reliability,   // [Reliability], its state keys off
  PartialPanel,  // [PartialPanel]
  Weather,       // [Weather]
  Panel,         // [Panel]
  NavAids,       // [NavAids]
  CoPilot,       // [CoPilot]
  AtcComm,       // [ATCComm]
  Sound,         // [Sound]
  FlightPlan,    // [flightPlan] progress
  Count
};
const char* FlightSectionName(FlightSection section);

class WorldMemberService {
 public:
  virtual ~WorldMemberService() = default;
  // True when the member now exists.
  virtual bool Create(WorldMember member);
  virtual void Destroy(WorldMember member);
  virtual void Run(WorldDuty duty) { (void)duty; }
  // The sky's daylight, 0 (night) to 1 (day); full day without a sky.
  virtual double GetDaylight() { return 1.0; }
  // Moves the sky's observer to the origin, recomputing the bodies for the clock's time.
  virtual void MoveSkyObserver() {}
  // The reliability model's engine tests after its update: bit 0 the first engine
  // failed, bit 1 the second.
  virtual int GetEngineFailures() { return 0; }
  // Whether an absent section reader reported success; the readers marked with a result
  // are the type, autopilot, partial panel and panel.
  virtual bool LoadSection(FlightSection section, const SettingsFile& file);
  virtual bool SaveSection(FlightSection section, const SettingsFile& file);
  // The [flightPlan] keys "active" and "planname" of a saved flight.
  virtual bool ReadFlightPlanActive(const SettingsFile& file);
  virtual bool ReadFlightPlanName(const SettingsFile& file, char* out, int size);
  // The flight plan reads its [Settings], [Points] and [Environ]; the [Environ] reader's
  // result. Then the progress from the saved flight, the name and the weather.
  virtual bool LoadFlightPlan(const SettingsFile& plan);
  virtual void AfterFlightPlanLoad(const SettingsFile& flight, const char* path);
};

// A member service that answers for some members and hands everything else to the service
// installed before it, so that each subsystem installs the members it builds.
class ChainedWorldMembers : public WorldMemberService {
 public:
  // next is the service installed before this one (the default when none was).
  explicit ChainedWorldMembers(WorldMemberService* next) : next_(next) {}
  bool Create(WorldMember member) override { return Next().Create(member); }
  void Destroy(WorldMember member) override { Next().Destroy(member); }
  void Run(WorldDuty duty) override { Next().Run(duty); }
  double GetDaylight() override { return Next().GetDaylight(); }
  void MoveSkyObserver() override { Next().MoveSkyObserver(); }
  int GetEngineFailures() override { return Next().GetEngineFailures(); }
  bool LoadSection(FlightSection section, const SettingsFile& file) override {
    return Next().LoadSection(section, file);
  }
  bool SaveSection(FlightSection section, const SettingsFile& file) override {
    return Next().SaveSection(section, file);
  }
  bool ReadFlightPlanActive(const SettingsFile& file) override {
    return Next().ReadFlightPlanActive(file);
  }
  bool ReadFlightPlanName(const SettingsFile& file, char* out, int size) override {
    return Next().ReadFlightPlanName(file, out, size);
  }
  bool LoadFlightPlan(const SettingsFile& plan) override { return Next().LoadFlightPlan(plan); }
  void AfterFlightPlanLoad(const SettingsFile& flight, const char* path) override {
    Next().AfterFlightPlanLoad(flight, path);
  }

 protected:
  WorldMemberService& Next() { return next_ ? *next_ : fallback_; }

 private:
  WorldMemberService* next_;
  WorldMemberService fallback_;
};

inline WorldMemberService& WorldMembers() { return ServiceSlot<WorldMemberService>::Get(); }

}  // namespace svc

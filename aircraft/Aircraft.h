// The one current aircraft of the world: its type and descriptor row, the flight-model
// constants of the type, the 3D shape with its shadow and animations, the cockpit panel art
// (panel bitmap, outside-view frames, crash picture), the panel heights and the Hobbs meter
// kept per aircraft in the main settings file, the camera's view window and shake, and the
// position and attitude every other part asks for. Per-type behaviour everywhere is a branch
// on GetType.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "aircraft/AircraftAnimations.h"
#include "foundation/Point.h"
#include "foundation/Rect.h"

class GFXBitmap;
class GFXSurface;
class ObjShadow;
class RKShape;
class RKShapeInstance;
class SettingsFile;

// One row of the aircraft descriptor table. Only the 172R's row carries names and a panel
// set-up; the others hold their type number alone.
struct AircraftDescriptor {
  int32_t type;
  const char* name;
  const char* palette;
  const char* gpsBitmap;
  void (*panelSetup)();
};

// The row of a type; every type but the 172R (and anything out of range) gives the 172R's
// row, the only one the program can fly.
const AircraftDescriptor& DescriptorOfType(int type);

class Aircraft {
 public:
  static constexpr int kMaxPanelHeight = 340;
  static constexpr int kNoPanelTop = 480;

  Aircraft();
  ~Aircraft();
  Aircraft(const Aircraft&) = delete;
  Aircraft& operator=(const Aircraft&) = delete;

  // ---- Lifecycle ----
  int Load(const AircraftDescriptor& row);
  void LoadType(int flags, int type);
  // [Aircraft] "type" of a saved flight.
  void ReadType(const SettingsFile& file);
  void SaveSettings();
  void StepFlight();
  void TickSlow();
  // The canned en-route flight of the type (the setup dialogs start a flight this way).
  void StartEnRouteFlight();

  // ---- Shape ----
  void BuildShape();
  void ReleaseShape();

  // ---- Hobbs meter and panel heights ----
  void SaveHobbs();
  void LoadHobbs();
  void AddHobbs(int engine, int seconds);
  int GetHobbs(int engine) const { return hobbs_[engine == 1 ? 1 : 0]; }
  void SavePanelHeights();
  void LoadPanelHeights();
  void SetDefaultPanelHeights();
  void SetPanelArtTop();
  void UpdatePanelY();
  void UpdatePanelTop();

  // ---- Panel art ----
  void UpdateFrame();
  void LoadPanelArt();
  void LoadOutsideFrame();
  void ReleasePanelArt();
  void ReleaseOutsideFrame();
  void DrawPanel(GFXSurface* surface);
  void DrawPanelOverlay(GFXSurface* surface);
  void DrawPanelLayout(GFXSurface* surface);
  // Restores the panel under a gauge: a rectangle of the panel bitmap to a point.
  void BlitPanelPart(GFXSurface* surface, const RectI& source, const Point2I& at, u32 flags);
  // Writes the panel colour file name of the current view for a daylight step; false when
  // the view has none (the buffer is left as it was).
  bool FormatViewPaletteName(int step, char* out, int size) const;
  GFXBitmap* GetPanelBitmap() const { return panelBitmap_; }
  GFXBitmap* GetOutsideFrameBitmap() const { return frameBitmap_; }
  GFXBitmap* GetCrashBitmap() const { return crashBitmap_; }
  int GetPanelArtMode() const { return panelArtMode_; }
  int GetOutsideFrameDirection() const { return frameDirection_; }

  // ---- Camera ----
  // kind -1 the external views, 0 the side views, other kinds the forward cockpit views.
  void GetViewWindow(int kind, Point2F* topLeft, Point2F* bottomRight, float* fieldOfView) const;
  float GetCameraShake();

  // ---- Accessors ----
  int GetType() const { return type_; }
  bool Is172() const { return type_ == 0 || type_ == 5; }
  const char* GetName() const { return name_; }
  bool IsReady() const { return ready_ != 0; }
  bool IsLoading() const { return loading_ != 0; }
  RKShape* GetShape() const { return shape_; }
  RKShapeInstance* GetShapeInstance() const { return instance_.get(); }
  ObjShadow* GetShadow() const { return shadow_; }
  float GetHeightOffset() const { return heightOffset_; }
  // The same offset under the name the scenery and the debug keys use: the eye sits that far
  // above the shape's origin.
  float GetEyeHeight() const { return heightOffset_; }
  void SetEyeHeight(float value) { heightOffset_ = value; }
  int GetPanelTop() const { return panelTop_; }
  int GetPanelY() const { return panelY_; }
  void SetPanelDrawn(int flag) { panelDrawn_ = flag; }
  int IsPanelDrawn() const { return panelDrawn_; }
  int GetMinPanelHeight() const { return minPanelHeight_; }
  int GetMaxPanelHeight() const { return maxPanelHeight_; }
  int GetPanelHeightMode0() const { return panelHeightFull_; }
  int GetPanelHeightMode1() const { return panelHeightSecond_; }
  void SetPanelHeightMode0(int value) { panelHeightFull_ = value; }
  void SetPanelHeightMode1(int value) { panelHeightSecond_ = value; }
  void SetEngineStartState(int value) { vibrationLevel_ = value; }
  int GetNavLightsOn() const { return navLightsOn_; }
  void SetNavLightsState(int on) { navLightsOn_ = static_cast<uint8_t>(on != 0); }
  static int GetElevatorStep() { return 72; }
  static double GetAltitudeGain() { return 1.0; }
  static double GetAltitudeBias() { return 120.0; }
  // Scenery units above sea level.
  static double GetAltitude();
  static double QueryAltitude() { return GetAltitude(); }
  static double GetHeight();
  static double GetHeadingRadians();
  static void GetAttitudeRadians(float out[3]);
  static void GetPositionDouble(double out[3]);

  // ---- Animations (AircraftAnimations.cpp) ----
  void CreateAnimations();
  void DeleteAnimations();
  void StepAnimations();
  void SetNavLights(int on);
  void SetStrobes(int on);
  void SetBeacon(int on);
  void SetLandingLight(int on);
  void SetTaxiLight(int on);
  void RetractGear();
  void ExtendGear();
  void StartEngineAnimation(int engine);
  void StopEngineAnimation(int engine);
  void UpdateEngineAnimation(int engine);
  void SetEngineRunningParts(int engine);
  AircraftAnimation* GetAnimation(int which) const { return animations_[which].get(); }

  int GetJoltIndex() const { return joltIndex_; }
  int IsJoltDone() const { return joltDone_; }
  int GetVibrationLevel() const { return vibrationLevel_; }

 private:
  void SetEngineStateAfterLoad(int modelCode);
  float Jolt();
  float Vibration();
  void BlinkAnnunciators();

  const char* name_ = nullptr;
  const char* palette_ = nullptr;
  const char* gpsBitmap_ = nullptr;
  int loading_ = 0;
  int ready_ = 0;
  int type_ = 0;
  int panelArtMode_ = -1;
  int frameDirection_ = -1;
  GFXBitmap* panelBitmap_ = nullptr;
  GFXBitmap* frameBitmap_ = nullptr;
  GFXBitmap* crashBitmap_ = nullptr;
  RKShape* shape_ = nullptr;  // the shape cache's
  std::unique_ptr<RKShapeInstance> instance_;
  ObjShadow* shadow_ = nullptr;  // given back through the world-object service
  // Ailerons, elevator, rudder, flaps.
  std::array<std::unique_ptr<AircraftAnimation>, 4> animations_;
  int joltIndex_ = 0;
  int joltDone_ = 0;
  int vibrationPhase_ = 0;
  int vibrationLevel_ = 0;
  int32_t hobbs_[2] = {0, 0};
  float heightOffset_ = 0.0f;
  int panelDrawn_ = 0;
  uint8_t navLightsOn_ = 0;
  int panelTop_ = kNoPanelTop;
  int panelY_ = 0;
  int panelHeightFull_ = 0;
  int panelHeightSecond_ = 0;
  int minPanelHeight_ = 0;
  int maxPanelHeight_ = 0;
};

// The world's aircraft; null outside World::Init and World::Shutdown.
Aircraft* GetAircraft();
void SetAircraft(std::unique_ptr<Aircraft> aircraft);
// The switching rules of the brakes.
extern float gBrakeFactor;

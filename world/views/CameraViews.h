// The world's viewpoints: the cockpit views with their eight look directions and the look
// down, four stored outside views around the aircraft (sky-cam slots) and the tower view.
// Places the eye every frame, builds the perspective camera of the current view with the
// panel cut off the viewport, and keeps its settings in the preferences' [Views].
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine3d/RKCamera.h"
#include "foundation/Matrix.h"
#include "foundation/Point.h"

class SettingsFile;

struct CameraViewSlot {
  float head = 0.0f;  // radians, added to the aircraft's heading
  float dist = 0.0f;  // feet from the aircraft
  float incl = 0.0f;  // radians of elevation
  Point3F rotation{0.0f, 0.0f, 0.0f};
};

class CameraViews {
 public:
  static constexpr int kSlotCount = 4;
  static constexpr int kTowerMode = 5;
  static constexpr int kSkyCamMode = 4;
  static constexpr int kLookDown = 8;

  CameraViews();
  void Reset();

  int GetMode() const { return mode; }
  int GetLookDirection() const { return direction; }
  bool IsExternalView() const { return mode == kSkyCamMode || mode == kTowerMode; }
  bool IsMode5() const { return mode == kTowerMode; }
  bool IsInteriorView() const { return !IsExternalView(); }
  bool IsForwardCockpitView() const { return (mode == 0 || mode == 1) && direction == 0; }
  bool IsInteriorForwardView() const { return !IsExternalView() && direction == 0; }
  int GetCurrentSlot() const { return currentSlot; }
  int GetLastInteriorMode() const { return lastInteriorMode; }
  const CameraViewSlot& GetSlot(int index) const { return slots[index]; }
  CameraViewSlot& GetSlot(int index) { return slots[index]; }
  const float* GetLookAngles() const { return look; }
  RKPerspectiveCamera* GetCamera() const { return camera.get(); }
  bool GetPanCamera() const { return panCamera != 0; }
  void SetPanCamera(bool on) { panCamera = on ? 1 : 0; }
  const double* GetCurrentEye() const { return currentEye; }
  const double* GetTargetEye() const { return targetEye; }
  float GetHeading() const;

  void SetLookDirection(int direction, bool force);
  void SetMode(int mode, int direction);
  void Apply();
  void SetupCamera();
  void SelectSlot(int index);
  void SetCurrentSlot(int index);
  void CycleSlot();
  void SelectTowerView();
  void LeaveExternalView();
  void CycleCockpitMode();
  void ToggleCockpitView();

  void GetEyePosition(Point3F* eye, float angles[3]);
  void Update();
  void UpdateCamera(const Point3F& eye, const float angles[3]);

  bool Load(const SettingsFile& file);
  bool Save(const SettingsFile& file) const;

  // The view commands of the key table; false for a name that is not one of them.
  bool RunAction(const char* action);

 private:
  void UpdateExternalTarget();
  void PlaceSlotCamera();
  void SnapWhenFar();
  void GetExternalAngles(float angles[3]) const;

  std::unique_ptr<RKPerspectiveCamera> camera;
  uint8_t panCamera = 1;
  int mode = 0;
  int lastInteriorMode = 0;
  int direction = 0;
  CameraViewSlot slots[kSlotCount];
  int currentSlot = 0;
  int previousSlot = 0;
  double currentEye[3] = {0, 0, 0};
  double targetEye[3] = {0, 0, 0};
  double velocity[3] = {0, 0, 0};
  float panGain = 0.08f;
  float panDamping = 0.7f;
  float look[3] = {0, 0, 0};
  float brakePitch = 0.0f;
  Matrix3F viewTransform{};
};

// The station identifier in a facility's display name, at most four characters, into out
// (size bytes, at least 5); every look stays inside the name.
void ExtractIdentifier(const char* name, char* out, size_t size);

// The world's camera views; null outside World::Init and World::Shutdown.
CameraViews* GetCameraViews();
void SetCameraViews(std::unique_ptr<CameraViews> views);

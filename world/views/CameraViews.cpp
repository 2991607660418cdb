/*
 * Holds the state of the current view and turns it into an eye position, viewing angles and a
 * camera. Commands and loaded settings go through SetMode and SetLookDirection, which end in Apply
 * and rebuild the perspective camera. For outside views, UpdateExternalTarget finds where the eye
 * should be, and Update moves currentEye towards it on each call. GetEyePosition reports the eye
 * and its angles without advancing that pan, and UpdateCamera turns such an eye and angles into
 * the transform given to the camera.
 */
#include "world/views/CameraViews.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "aircraft/Aircraft.h"
#include "app/SettingsFile.h"
#include "aircraft/flightmodel/FlightModelState.h"
#include "world/artifacts/ArtifactManager.h"
#include "world/terrain/Terrain.h"

namespace {

// Feet in one scenery unit: slot distances in feet are divided by it, so 100 feet become about
// 77.58 units.
constexpr float kSceneryFoot = 1.2890625f;
constexpr double kSnapDistance = 25000.0 / 1.2890625;
constexpr float kDegree = 3.14159f / 180.0f;
constexpr float kInclLimit = 1.5533417f;
constexpr float kTowerRaise = 80.0f;
constexpr float kSkyCamClearance = 6.0f;
// 5 feet in scenery units, 5 / 1.2890625.
constexpr float kLookDownRaise = 3.878788f;

struct LookDirection {
  float pitch, yaw;
};
// Indexed by look direction. Yaw grows counter-clockwise in steps of 45 degrees, so 2 is left (90)
// and 6 is right (270). Entry 8 looks straight down: a pitch of 270 degrees equals -90.
constexpr LookDirection kLookDirections[9] = {
    {0.0f, 0.0f},       {0.0f, 0.7853981f}, {0.0f, 1.5707963f},
    {0.0f, 2.3561945f}, {0.0f, 3.1415925f}, {0.0f, 3.9269907f},
    {0.0f, 4.712389f},  {0.0f, 5.497787f},  {4.712389f, 0.0f}};

// Incl, dist, head of the default slots, times 10000.
constexpr int32_t kDefaultSlots[CameraViews::kSlotCount][3] = {
    {0, 1000000, 0}, {10000, 1500000, -785}, {-10000, 1000000, -23562}, {0, 1200000, -33161}};
// The order must match the fields in SlotField, and the first three also the columns of
// kDefaultSlots, because Load and Save use one index for all of them.
constexpr const char* kSlotKeys[6] = {"Incl", "Dist", "Head", "RotX", "RotY", "RotZ"};

std::unique_ptr<CameraViews> gCameraViews;

// Radians: 0.75 degrees for modes 0 and 1, 1.5 for mode 2 and 3 for mode 3. The outside modes get
// zero, so the look adds nothing to angles already aimed at the aircraft.
float ForwardPitch(int mode) {
  switch (mode) {
    case 0:
    case 1:
      return 0.01308997f;
    case 2:
      return 0.02617994f;
    case 3:
      return 0.05235988f;
    default:
      return 0.0f;
  }
}

double Distance(const double a[3], const double b[3]) {
  const double dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

float* SlotField(CameraViewSlot& slot, int key) {
  float* const fields[6] = {&slot.incl,       &slot.dist,       &slot.head,
                            &slot.rotation.x, &slot.rotation.y, &slot.rotation.z};
  return fields[key];
}

}  // namespace

CameraViews* GetCameraViews() { return gCameraViews.get(); }
// Takes ownership and destroys the previous object, so pointers obtained earlier from
// GetCameraViews must not be kept across this call.
void SetCameraViews(std::unique_ptr<CameraViews> views) { gCameraViews = std::move(views); }

CameraViews::CameraViews() { Reset(); }

// Restores the values but builds no camera; GetCamera stays null on a new object until Apply or
// SetupCamera has run.
void CameraViews::Reset() {
  for (int i = 0; i < kSlotCount; ++i) {
    slots[i].incl = kDefaultSlots[i][0] / 10000.0f;
    slots[i].dist = kDefaultSlots[i][1] / 10000.0f;
    slots[i].head = kDefaultSlots[i][2] / 10000.0f;
    slots[i].rotation = Point3F(0.0f, 0.0f, 0.0f);
  }
  currentSlot = previousSlot = 0;
  std::fill(std::begin(velocity), std::end(velocity), 0.0);
  panGain = 0.08f;
  panDamping = 0.7f;
  panCamera = 1;
  std::fill(std::begin(look), std::end(look), 0.0f);
  mode = lastInteriorMode = direction = 0;
}

void CameraViews::SetLookDirection(int d, bool force) {
  if (d < 0 || d > kLookDown) return;
  // SetMode forces its way past this test because the forward pitch and the camera window depend
  // on the mode too, even when the direction stays the same.
  if (d == direction && !force) return;
  look[0] = d == 0 ? ForwardPitch(mode) : kLookDirections[d].pitch;
  look[1] = 0.0f;
  look[2] = kLookDirections[d].yaw;
  direction = d;
  Apply();
}

void CameraViews::SetMode(int m, int d) {
  if (m < 0 || m > kTowerMode) return;
  // Must run before mode is overwritten, since IsExternalView reads it. Going from mode 2 to 4 and
  // then to 5 keeps 2 here, which is where LeaveExternalView returns.
  if (m != mode && !IsExternalView()) lastInteriorMode = mode;
  mode = m;
  SetLookDirection(IsExternalView() ? 0 : d, true);
}

void CameraViews::Apply() {
  // The panel top has to be current first, because SetupCamera cuts the viewport at it.
  if (Aircraft* aircraft = GetAircraft()) aircraft->UpdatePanelTop();
  SetupCamera();
}

void CameraViews::SetupCamera() {
  Aircraft* aircraft = GetAircraft();
  const int panelTop = aircraft ? aircraft->GetPanelTop() : Aircraft::kNoPanelTop;
  int kind = 0;
  if (IsExternalView())
    kind = -1;
  else if (mode == 2 || mode == 3 || direction != 0)
    kind = 0;
  else
    kind = mode == 0 ? 2 : 1;
  Point2F topLeft(-0.5f, 0.375f), bottomRight(0.5f, -0.375f);
  float focal = 1.0f;
  if (aircraft) aircraft->GetViewWindow(kind, &topLeft, &bottomRight, &focal);
  const f32 window[4] = {topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
  // The viewport ends on the row above the panel: a panel top of 300 gives a bottom row of 299,
  // and zero or less gives row 0. The old camera is destroyed, so its pointer is not valid after
  // this.
  camera = std::make_unique<RKPerspectiveCamera>(RectI(0, 0, 639, std::max(panelTop, 1) - 1),
                                                 window, 2.5f, focal, 0);
}

void CameraViews::SetCurrentSlot(int index) {
  if (index >= 0 && index < kSlotCount) {
    // With slot 2 current and 0 before it, SelectSlot(-1) makes 0 current and 2 previous, so
    // repeating it alternates between the two. Coming from no slot (-1), the new index serves as
    // both.
    previousSlot = currentSlot >= 0 ? currentSlot : index;
    currentSlot = index;
  } else {
    previousSlot = currentSlot;
    currentSlot = -1;
  }
}

void CameraViews::SelectSlot(int index) {
  // -1 returns to the slot used before.
  SetCurrentSlot(index < 0 ? previousSlot : index);
  if (mode != kSkyCamMode) SetMode(kSkyCamMode, 0);
}

void CameraViews::CycleSlot() {
  if (mode == kTowerMode) {
    SetMode(kSkyCamMode, 0);
  } else if (mode == kSkyCamMode) {
    // Having no slot counts as slot 0, so the next one is 1; slot 3 wraps to 0.
    SetCurrentSlot((std::max(currentSlot, 0) + 1) % kSlotCount);
    Apply();
  }
}

// Changes nothing when there is no tower to be found, so the present view stays.
void CameraViews::SelectTowerView() {
  if (ArtifactManager* artifacts = GetArtifactManager())
    if (artifacts->FindNearestTower()) SetMode(kTowerMode, 0);
}

void CameraViews::LeaveExternalView() {
  if (IsExternalView()) SetMode(lastInteriorMode, 0);
}

void CameraViews::CycleCockpitMode() {
  // The cockpit mode changes only while looking forward; RunAction brings the look back to forward
  // first.
  if (gAircraftCrashed || direction != 0) return;
  if (mode >= 0 && mode <= 3) SetMode((mode + 1) % 4, 0);
}

void CameraViews::ToggleCockpitView() {
  if (gAircraftCrashed || direction != 0) return;
  if (mode == 0)
    SetMode(1, 0);
  else if (mode == 1)
    SetMode(0, 0);
}

void CameraViews::PlaceSlotCamera() {
  if (currentSlot < 0) currentSlot = 0;
  const CameraViewSlot& slot = slots[currentSlot];
  double p[3];
  Aircraft::GetPositionDouble(p);
  const double h = slot.head + Aircraft::GetHeadingRadians();
  // Negative, so the eye goes behind the direction h. A negative incl therefore raises it: slot
  // 2's defaults, incl -1 and 100 feet, lift the eye by about 65.3 units.
  const double d = -(slot.dist / kSceneryFoot);
  p[0] += std::sin(-h) * d;
  p[1] += std::cos(-h) * d;
  p[2] += std::sin(slot.incl) * d;
  double ground = 0.0;
  if (Terrain* terrain = GetTerrain())
    ground =
        terrain->GetTerrainInfoAt(static_cast<int32_t>(p[0]), static_cast<int32_t>(p[1]))->height;
  // Keeps the eye above the ground under it, even when the incl would put it below.
  p[2] = std::max(p[2], ground + kSkyCamClearance);
  std::copy(p, p + 3, targetEye);
}

void CameraViews::UpdateExternalTarget() {
  const ArtifactManager* artifacts = GetArtifactManager();
  const Artifact* tower =
      mode == kTowerMode && artifacts ? artifacts->FindNearestTower() : nullptr;
  if (tower) {
    targetEye[0] = tower->GetPosition().x;
    targetEye[1] = tower->GetPosition().y;
    targetEye[2] = tower->GetPosition().z + kTowerRaise;
  } else {
    // The tower went with its area: the outside view stays, as the sky cam.
    if (mode == kTowerMode) mode = kSkyCamMode;
    // Assigning mode directly is enough above: both outside modes use the same window kind, and
    // lastInteriorMode must keep its value.
    PlaceSlotCamera();
  }
  SnapWhenFar();
}

// Puts the eye on its target when panning is off or the gap exceeds 25000 feet. The velocity is
// cleared as well, or the old motion would carry the eye off again.
void CameraViews::SnapWhenFar() {
  if (!panCamera || Distance(currentEye, targetEye) > kSnapDistance) {
    std::copy(targetEye, targetEye + 3, currentEye);
    std::fill(std::begin(velocity), std::end(velocity), 0.0);
  }
}

void CameraViews::GetExternalAngles(float angles[3]) const {
  double p[3];
  Aircraft::GetPositionDouble(p);
  const double dist = std::max(Distance(p, currentEye), 1e-6);
  // atan2 measures from the x axis while heading 0 points along y, hence the quarter turn: an
  // aircraft straight along +y from the eye gives 0.
  angles[2] =
      static_cast<float>(std::atan2(p[1] - currentEye[1], p[0] - currentEye[0]) - 1.5707963);
  // Rounding can push the ratio just past 1, where asin gives NaN; the minimum distance above
  // avoids dividing by zero.
  angles[0] = static_cast<float>(std::asin(std::clamp((p[2] - currentEye[2]) / dist, -1.0, 1.0)));
  angles[1] = 0.0f;
}

void CameraViews::GetEyePosition(Point3F* eye, float angles[3]) {
  Terrain* terrain = GetTerrain();
  if (IsExternalView()) {
    UpdateExternalTarget();
    *eye = terrain ? terrain->WorldToLocalPosition(currentEye)
                   : Point3F(static_cast<f32>(currentEye[0]), static_cast<f32>(currentEye[1]),
                             static_cast<f32>(currentEye[2]));
    GetExternalAngles(angles);
    return;
  }
  *eye = terrain ? terrain->GetAircraftLocal() : Point3F(0.0f, 0.0f, 0.0f);
  if (direction == kLookDown) eye->z += kLookDownRaise;
  Aircraft::GetAttitudeRadians(angles);
}

void CameraViews::Update() {
  if (!IsExternalView()) return;
  UpdateExternalTarget();
  if (!panCamera) {
    std::copy(targetEye, targetEye + 3, currentEye);
    return;
  }
  for (int i = 0; i < 3; ++i) {
    // A damped spring. With the default gains, a gap of 100 and no speed, the first step is (0 +
    // 8) * 0.7 = 5.6 and the next about 9.2. No elapsed time enters, so the pace follows how often
    // Update is called.
    velocity[i] = (velocity[i] + panGain * (targetEye[i] - currentEye[i])) * panDamping;
    currentEye[i] += velocity[i];
  }
  if (Distance(currentEye, targetEye) > kSnapDistance) {
    std::copy(targetEye, targetEye + 3, currentEye);
    std::fill(std::begin(velocity), std::end(velocity), 0.0);
  }
}

void CameraViews::UpdateCamera(const Point3F& eye, const float angles[3]) {
  const float pitchOffset = IsInteriorView() ? brakePitch : 0.0f;
  // Angles turn counter-clockwise, as the look yaw does; the camera's forward axis is y.
  const float heading = angles[2] + look[2];
  const float pitch = angles[0] + look[0] + pitchOffset;
  const Point3F forward(-std::sin(heading) * std::cos(pitch), std::cos(heading) * std::cos(pitch),
                        std::sin(pitch));
  Point3F right(forward.y, -forward.x, 0.0f);
  const float length = std::sqrt(right.x * right.x + right.y * right.y);
  // Looking straight up or down leaves no horizontal part to normalise, so the x axis stands in
  // for it.
  right = length < 1e-6f ? Point3F(1.0f, 0.0f, 0.0f)
                         : Point3F(right.x / length, right.y / length, 0.0f);
  const Point3F up(right.y * forward.z - right.z * forward.y,
                   right.z * forward.x - right.x * forward.z,
                   right.x * forward.y - right.y * forward.x);
  viewTransform.Identity();
  viewTransform.kind = kRotationGeneral;
  const Point3F axes[3] = {right, forward, up};
  for (int r = 0; r < 3; ++r) {
    viewTransform.Element(r, 0) = axes[r].x;
    viewTransform.Element(r, 1) = axes[r].y;
    viewTransform.Element(r, 2) = axes[r].z;
  }
  viewTransform.t = eye;
  if (camera) camera->SetViewTransform(viewTransform);
}

float CameraViews::GetHeading() const {
  return std::atan2(viewTransform.e[3], -viewTransform.e[2]);
}

bool CameraViews::Load(const SettingsFile& file) {
  int current = file.GetInt("Views", "cur", 0);
  if (current < 0 || current > kTowerMode) current = 0;
  int sky = file.GetInt("Views", "sky", 0);
  if (sky < 0 || sky >= kSlotCount) sky = 0;
  SetCurrentSlot(sky);
  // Without a stored value panning is off, although Reset turns it on.
  panCamera = file.GetInt("Views", "PanCamera", 0) != 0 ? 1 : 0;
  char key[32];
  for (int i = 0; i < kSlotCount; ++i) {
    for (int k = 0; k < 6; ++k) {
      std::snprintf(key, sizeof key, "sc%d%s", i, kSlotKeys[k]);
      // Settings are integers scaled by 10000, as the default table is, so a stored head of -785
      // reads back as -0.0785 radians.
      const int fallback = k < 3 ? kDefaultSlots[i][k] : 0;
      *SlotField(slots[i], k) = file.GetInt("Views", key, fallback) / 10000.0f;
    }
  }
  if (current <= 3)
    SetMode(current, 0);
  else if (current == kSkyCamMode)
    SelectSlot(sky);
  else
    SelectTowerView();
  return true;
}

bool CameraViews::Save(const SettingsFile& file) const {
  bool ok = file.PutInt("Views", "cur", mode);
  // The write stands before "&& ok" so that it is still attempted after an earlier one has failed.
  ok = file.PutInt("Views", "sky", currentSlot) && ok;
  ok = file.PutInt("Views", "PanCamera", panCamera ? 1 : 0) && ok;
  char key[32];
  for (int i = 0; i < kSlotCount; ++i) {
    // SlotField needs a slot it may modify, and Save is const, so it works on a copy.
    CameraViewSlot slot = slots[i];
    for (int k = 0; k < 6; ++k) {
      std::snprintf(key, sizeof key, "sc%d%s", i, kSlotKeys[k]);
      ok = file.PutInt("Views", key, static_cast<int>(*SlotField(slot, k) * 10000.0f)) && ok;
    }
  }
  return ok;
}

// True means the name is known, not that something changed: looking down from an outside view, for
// example, has no effect but still returns true.
bool CameraViews::RunAction(const char* action) {
  struct Look {
    const char* name;
    int direction;
  };
  static constexpr Look kLooks[] = {
      {"LookForward", 0},  {"LookForwardLeft", 1},  {"LookLeft", 2},
      {"LookBackLeft", 3}, {"LookBack", 4},         {"LookBackRight", 5},
      {"LookRight", 6},    {"LookForwardRight", 7}, {"LookDown", 8}};
  if (!action) return false;
  const std::string_view name(action);
  CameraViewSlot* slot = currentSlot >= 0 ? &slots[currentSlot] : nullptr;
  auto moveIncl = [&](float degrees) {
    if (slot) slot->incl = std::clamp(slot->incl + degrees * kDegree, -kInclLimit, kInclLimit);
  };
  if (name == "CockpitView" || name == "PanelView") {
    // From outside or from a side look, the command first returns to the forward view; only a
    // further one changes the cockpit mode.
    if (IsExternalView() || direction != 0) {
      LeaveExternalView();
      SetLookDirection(0, false);
    } else if (name == "CockpitView") {
      CycleCockpitMode();
    } else {
      ToggleCockpitView();
    }
  } else if (name == "SkyCamView") {
    if (mode == kSkyCamMode || mode == kTowerMode)
      CycleSlot();
    else
      SelectSlot(-1);
  } else if (name == "TowerCamView") {
    SelectTowerView();
  } else if (name == "MoveSkyCamUp") {
    moveIncl(-2.0f);
  } else if (name == "MoveSkyCamDown") {
    moveIncl(2.0f);
  } else {
    const Look* found = nullptr;
    for (const Look& l : kLooks)
      if (name == l.name) found = &l;
    if (!found) return false;
    if (!IsExternalView()) {
      SetLookDirection(found->direction, false);
    } else if (slot) {
      // Outside, the look commands edit the current slot instead: forward and back change the
      // distance by 2 feet, left and right swing the eye by 2 degrees, and forward right and back
      // right raise and lower it.
      switch (found->direction) {
        case 0:
          slot->dist = std::max(slot->dist - 2.0f, 1.0f);
          break;
        case 4:
          slot->dist += 2.0f;
          break;
        case 2:
          slot->head -= 2.0f * kDegree;
          break;
        case 6:
          slot->head += 2.0f * kDegree;
          break;
        case 7:
          moveIncl(-2.0f);
          break;
        case 5:
          moveIncl(2.0f);
          break;
        default:
          break;
      }
    }
  }
  return true;
}

namespace {
// Up to limit characters of text from start, stopping at the end of the name or at one of
// the stop characters.
void CopyUntil(const char* start, const char* stops, size_t limit, char* out, size_t size) {
  size_t n = 0;
  // The end of the name is tested before strchr, which would otherwise match the terminator of
  // stops; n + 1 keeps room for the final zero.
  while (n < limit && n + 1 < size && start[n] && !std::strchr(stops, start[n])) {
    out[n] = start[n];
    ++n;
  }
  out[n] = '\0';
}
// The character at offset, when the text reaches that far.
char At(const char* text, size_t offset) {
  for (size_t i = 0; i < offset; ++i)
    if (!text[i]) return '\0';
  return text[offset];
}
}  // namespace

// Parentheses take precedence: "Field (KORD)" gives "KORD" and "Field (ABC/WXYZ)" gives "WXYZ".
// Without them, "ABC/WXYZ" gives "WXYZ" and "KORD - Tower" stops at the space. A null name gives
// an empty result.
void ExtractIdentifier(const char* name, char* out, size_t size) {
  if (!out || size == 0) return;
  out[0] = '\0';
  if (!name) return;
  if (const char* open = std::strchr(name, '(')) {
    if (At(open, 4) == '/')
      CopyUntil(open + 5, "", 4, out, size);
    else
      CopyUntil(open + 1, ")", 5, out, size);
  } else if (At(name, 3) == '/') {
    CopyUntil(name + 4, "", 4, out, size);
  } else {
    CopyUntil(name, "- /", 5, out, size);
  }
  // Two of the copies above take up to five characters, so "ABCDE" is cut to "ABCD" here.
  if (std::strlen(out) > 4) out[4] = '\0';
}

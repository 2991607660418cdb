/*
 * Keeps the state of the flown aircraft and turns it into what the cockpit, the camera and the
 * scenery ask for. Load does the central work: it saves the outgoing aircraft's settings, swaps
 * the flight-model constants, then rebuilds gauges, panel art, heights and shape, in an order
 * where later steps read the type and name set by earlier ones. Panel and frame bitmaps are cached
 * by view mode and look direction, with -1 meaning nothing is loaded. StepFlight moves the flight
 * model and the animations, while the camera shake advances its own counters each time it is read.
 * Positions and angles are converted on demand from the global flight-model state.
 */
#include "aircraft/Aircraft.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "aircraft/Autopilot.h"
#include "aircraft/FlightControls.h"
#include "aircraft/flightmodel/AircraftParameterBlock.h"
#include "aircraft/flightmodel/FlightModel.h"
#include "aircraft/flightmodel/FlightModelState.h"
#include "aircraft/flightmodel/GroundContact.h"
#include "app/SettingsFile.h"
#include "app/MainWindow.h"
#include "app/World.h"
#include "app/services/AircraftServices.h"
#include "app/services/ShellServices.h"
#include "app/resources/ResourceSet.h"
#include "app/services/CockpitServices.h"
#include "app/services/EngineSoundServices.h"
#include "app/services/SceneryServices.h"
#include "app/services/WorldObjectServices.h"
#include "engine3d/RKShape.h"
#include "graphics/GFXBitmap.h"
#include "graphics/GFXSurface.h"
#include "platform/kernel/System.h"

// Stays 0 until the first Load, which picks a value from 0.6 to 2.0 by the model code of the
// parameter block, not by the aircraft type.
float gBrakeFactor = 0.0f;

namespace {

FlightModelState& Fm() { return gFlightModelState; }

// Divides flight-model positions: an FMPosY of 100584 is 1000 scenery units.
constexpr double kUnitsPerSceneryUnit = 100.584;
// A full turn is 65536 angle units, so 16384 units give a quarter turn, about 1.5708 radians.
constexpr double kAngleToRadians = 2.0 * 3.14159265358979323846 / 65536.0;
constexpr float k172RHeightOffset = 2.15075493f;
constexpr int k172RMinPanelHeight = 171;
constexpr int k172RSecondPanelHeight = 215;
constexpr const char* kShapeName = "172R";

void LoadType5PanelImages() { svc::Cockpit().LoadImages(); }

// The index equals the type number. A null name switches off saving and loading of the Hobbs meter
// and panel heights, and a null panelSetup is skipped by Load.
const AircraftDescriptor kDescriptors[6] = {
    {0, nullptr, nullptr, nullptr, nullptr},
    {1, nullptr, nullptr, nullptr, nullptr},
    {2, nullptr, nullptr, nullptr, nullptr},
    {3, nullptr, nullptr, nullptr, nullptr},
    {4, nullptr, nullptr, nullptr, nullptr},
    {5, "Cessna 172R Skyhawk", "art\\Palettes\\cess.ppl", "art\\Panel\\172_gps.bmp",
     LoadType5PanelImages},
};

// The jolt of the wheels as the aircraft starts to roll.
constexpr float kJolt[32] = {
    -0.0025f, -0.002f,   -0.0015f,  -0.001f,   -0.0005f,   0.0005f,    0.001f,    0.0015f,
    0.002f,   0.0025f,   0.001f,    0.001f,    0.001f,     -0.001f,    -0.001f,   -0.001f,
    -0.0005f, -0.0005f,  -0.0005f,  0.0005f,   0.0005f,    0.0005f,    0.00025f,  0.00025f,
    0.00025f, -0.00025f, -0.00025f, -0.00025f, -0.000125f, -0.000125f, 0.000125f, 0.000125f};
// The engine's shake by level, strongest first.
constexpr float kVibration[16] = {0.00255299f, 0.00214853f,  0.00178517f,  0.00146142f,
                                  0.00117572f, 0.000926448f, 0.000711914f, 0.00053033f,
                                  0.00037981f, 0.000258344f, 0.000163774f, 9.375e-05f,
                                  4.5669e-05f, 1.6572e-05f,  2.929e-06f,   0.0f};

// Indexed by look direction minus 1, because direction 0 looks ahead over the panel and has no
// suffix. Direction 1 gives "fl" and direction 8 gives "f".
const char* const kDirectionSuffix[8] = {"fl", "l", "bl", "b", "br", "r", "fr", "f"};
const char* const kPanelPrefix[6] = {"s", "b", "ba", "k", "j", "s"};
const char* const kTypePrefix[6] = {"172", "bon", "bar", "kin", "cit", "17R"};

std::unique_ptr<Aircraft> gAircraft;

// The caller owns the bitmap and frees it through DeleteBitmap. A null result is passed on, and
// the drawing methods test for it.
GFXBitmap* LoadArt(const char* name) {
  GFXBitmap* bitmap = gCommonResources.LoadBitmap(name, 0);
  if (bitmap) bitmap->flags |= kBitmapTransparent;  // colour 0 shows what lies under it
  return bitmap;
}

void DeleteBitmap(GFXBitmap*& bitmap) {
  delete bitmap;
  bitmap = nullptr;
}

// A missing key reads as "0,0", so it succeeds with two zeros. Text with one number, such as
// "171", gives 171 and 0 and returns false; both outputs are set in either case.
bool ReadPair(const char* section, const char* key, int* a, int* b) {
  const std::string text = gSettings.GetString(section, key, "0,0");
  *a = *b = 0;
  return std::sscanf(text.c_str(), "%d,%d", a, b) == 2;
}

void WritePair(const char* section, const char* key, int a, int b) {
  // Two ints of up to 11 characters, the comma and the terminator need 24 bytes at most.
  char text[32];
  std::snprintf(text, sizeof text, "%d,%d", a, b);
  gSettings.PutString(section, key, text);
}

}  // namespace

const AircraftDescriptor& DescriptorOfType(int) { return kDescriptors[5]; }

Aircraft* GetAircraft() { return gAircraft.get(); }
// The aircraft held before is destroyed here, so pointers taken earlier from GetAircraft must not
// be kept across this call.
void SetAircraft(std::unique_ptr<Aircraft> aircraft) { gAircraft = std::move(aircraft); }

Aircraft::Aircraft() = default;

// Frees the owned bitmaps and gives the shape and shadow back to their service. Nothing is written
// to the settings here, so SaveSettings has to run earlier if the meter and heights are to be
// kept.
Aircraft::~Aircraft() {
  ready_ = 0;
  DeleteBitmap(panelBitmap_);
  DeleteBitmap(frameBitmap_);
  DeleteBitmap(crashBitmap_);
  ReleaseShape();
}

// ---- Lifecycle ----

int Aircraft::Load(const AircraftDescriptor& row) {
  // Must come before name_ changes, since the settings are stored under the outgoing aircraft's
  // name. On the first load name_ is null and nothing is written.
  SaveSettings();
  // Kept because type_ is overwritten below, while the engine rule still needs to know which type
  // was left.
  const int outgoing = type_;
  // The part table has to be chosen before BuildShape, whose CreateAnimations sets the shape's
  // nodes from it.
  SelectPartTable(PartTableOfType(row.type));
  name_ = row.name;
  palette_ = row.palette;
  gpsBitmap_ = row.gpsBitmap;
  // These two flags keep StepFlight from stepping the flight model while its constants are being
  // replaced.
  loading_ = 1;
  ready_ = 0;
  FlightModel::LoadAircraft(row.type);
  // The 172R's autopilot has no pitch channel.
  gAutopilotPitchEnabled = row.type == 5 ? 0 : 1;
  gFuelTank1 = Fm().FMFuel1;
  gFuelTank2 = Fm().FMFuel2;
  const int modelCode = gAircraftParameters.ModelCode();
  // Going from type 0, 1 or 5 to model code 1, 3 or 4 with the first engine bit set also sets the
  // second bit, so FMEngines 1 becomes 3.
  const bool fromSingle = outgoing == 0 || outgoing == 5 || outgoing == 1;
  if (fromSingle && (modelCode == 1 || modelCode == 3 || modelCode == 4) && (Fm().FMEngines & 1))
    Fm().FMEngines = 3;
  ready_ = 1;
  loading_ = 0;
  // GetType answers -1 while the gauge images are exchanged, and FormatViewPaletteName returns
  // false for that value.
  type_ = -1;
  svc::Cockpit().ReleaseImages();
  if (row.panelSetup) row.panelSetup();
  // The type must be set by now: panel art, default heights and BuildShape all branch on it.
  type_ = row.type;
  LoadHobbs();
  svc::Cockpit().InitController();
  // Releasing resets the cached view mode to -1. Without that, LoadPanelArt would return early
  // when the view is unchanged and keep the old aircraft's art.
  ReleasePanelArt();
  ReleaseOutsideFrame();
  LoadPanelArt();
  LoadPanelHeights();
  ReleaseShape();
  BuildShape();
  SetEngineStateAfterLoad(modelCode);
  // Heavier aircraft are shaken less: a weight of 910 gives 1.0 and 1820 gives 0.5. A weight of
  // zero gives 0 instead of a division by zero.
  gTurbulenceGain = Fm().FMDWeight ? 910.0f / static_cast<float>(Fm().FMDWeight) : 0.0f;
  switch (modelCode) {
    case 1:
      gBrakeFactor = 0.6f;
      break;
    case 2:
      gBrakeFactor = 1.6f;
      break;
    case 3:
      gBrakeFactor = 1.2f;
      break;
    case 4:
      gBrakeFactor = 0.8f;
      break;
    default:
      gBrakeFactor = 2.0f;
      break;
  }
  FlightModel::Engines();
  AutopilotControl::SetAltitudeGain(GetAltitudeGain());
  AutopilotControl::SetAltitudeBias(GetAltitudeBias());
  svc::Cockpit().ResetFlags();
  svc::NoteStep("Aircraft::Load(%d)", type_);
  return 1;
}

// Makes the cockpit switches agree with the engines carried over from the previous aircraft. If an
// engine bit is set or voice 1 still sounds, the ignition goes to 1 for model codes 1 and 4 and to
// 3 for others, and the engine bits are fitted to the engine count. Otherwise the shake counters
// are cleared.
void Aircraft::SetEngineStateAfterLoad(int modelCode) {
  FlightModelState& fm = Fm();
  svc::CockpitService& panel = svc::Cockpit();
  const bool turbine = modelCode == 1 || modelCode == 4;
  if (fm.FMEngines != 0 || svc::EngineSound().IsVoiceRunning(1)) {
    panel.SetSwitch(svc::PanelGaugeId::Ignition1, turbine ? 1 : 3);
    if (gAircraftParameters.Word(ParameterWord::kEngineCount) == 2) {
      fm.FMEngines = static_cast<int8_t>(fm.FMEngines | 2);
      panel.SetSwitch(svc::PanelGaugeId::Ignition2, turbine ? 1 : 3);
    } else {
      // With one engine the second bit is dropped, so FMEngines 3 becomes 1.
      fm.FMEngines = static_cast<int8_t>(fm.FMEngines & 1);
    }
    if (modelCode == 4) {
      panel.SetPosition(svc::PanelGaugeId::MixtureLever1, 31);
      panel.SetPosition(svc::PanelGaugeId::MixtureLever2, 31);
    }
    FlightControls::ThrottleDown();
    return;
  }
  vibrationPhase_ = vibrationLevel_ = 0;
  joltIndex_ = 0;
  // Marks the jolt as already played, so Jolt returns 0 from here on.
  joltDone_ = 1;
  if (turbine) {
    panel.SetSwitch(svc::PanelGaugeId::Ignition1, 0);
    panel.SetSwitch(svc::PanelGaugeId::Ignition2, 0);
  }
}

void Aircraft::LoadType(int, int type) { Load(DescriptorOfType(type)); }

void Aircraft::ReadType(const SettingsFile& file) {
  // Every type but the 172R, a missing one included, flies as the 172R: the other rows
  // carry no shape and no panel.
  const int type = file.GetInt("Aircraft", "type", -1);
  if (type != 5) plat::DebugPrintf("Aircraft: type %d is flown as the Cessna 172R Skyhawk\n", type);
  LoadType(0, 5);
}

void Aircraft::SaveSettings() {
  SaveHobbs();
  SavePanelHeights();
}

void Aircraft::StepFlight() {
  // The model steps only when loading has finished and the world is not paused. The animations
  // below step on every call regardless.
  if (loading_ == 0 && ready_ == 1 && !gWorld.IsPaused()) FlightModel::Step();
  StepAnimations();
}

// Each call counts as one second of running time, so the Hobbs meter is right only if this is
// called once a second. Voice 1 stands for the first engine and voice 3 for the second.
void Aircraft::TickSlow() {
  if (svc::EngineSound().IsVoiceRunning(1)) AddHobbs(0, 1);
  if (svc::EngineSound().IsVoiceRunning(3)) AddHobbs(1, 1);
}

void Aircraft::StartEnRouteFlight() {
  // The flag covers both the flight file load and the terrain update, and is cleared only after
  // both are done.
  gCannedLoad = 1;
  if (type_ == 5) svc::FlightFile().LoadByName("172REnr.Flt", 0);
  gWorld.UpdateTerrainArea(1);
  gCannedLoad = 0;
  // The flight model waits ten frames for the scenery to settle.
  gFlightStepHold = 10;
}

// ---- Shape ----

void Aircraft::BuildShape() {
  ReleaseShape();
  if (type_ != 5) return;
  shape_ = svc::WorldObjects().AcquireShape(kShapeName);
  // Set before the null test, so the eye height is right even when the shape failed to load.
  heightOffset_ = k172RHeightOffset;
  if (!shape_) {
    plat::DebugPrintf("Aircraft: the shape \"%s\" did not load; the aircraft flies unseen\n",
                      kShapeName);
    return;
  }
  shadow_ = svc::WorldObjects().CreateShadow(shape_->GetSize(), 0);
  instance_.reset(new RKShapeInstance(shape_, 1));
  // Comes last, since it sets node frames on the instance created just above.
  CreateAnimations();
}

// Can be called repeatedly: each pointer is cleared once it is given back, so a second call finds
// nothing to release. BuildShape relies on this, as Load has already called it.
void Aircraft::ReleaseShape() {
  if (shape_) svc::WorldObjects().ReleaseShape(shape_);
  shape_ = nullptr;
  if (shadow_) svc::WorldObjects().DestroyShadow(shadow_);
  shadow_ = nullptr;
  instance_.reset();
  DeleteAnimations();
}

// ---- Hobbs meter and panel heights ----

void Aircraft::SaveHobbs() {
  if (name_) WritePair("Hobbs Meter", name_, hobbs_[0], hobbs_[1]);
}

void Aircraft::LoadHobbs() {
  hobbs_[0] = hobbs_[1] = 0;
  if (name_) ReadPair("Hobbs Meter", name_, &hobbs_[0], &hobbs_[1]);
}

// Engine 1 selects the second counter; other values go to the first.
void Aircraft::AddHobbs(int engine, int seconds) { hobbs_[engine == 1 ? 1 : 0] += seconds; }

void Aircraft::SavePanelHeights() {
  // While the crash view flag is set, the heights already in the file are left as they are.
  if (!name_ || gCrashViewFlag) return;
  WritePair("Panel Heights", name_, panelHeightFull_, panelHeightSecond_);
}

void Aircraft::LoadPanelHeights() {
  panelHeightFull_ = panelHeightSecond_ = 0;
  if (name_) ReadPair("Panel Heights", name_, &panelHeightFull_, &panelHeightSecond_);
  // The layout height first: the offset is measured from it, also on the first load.
  SetPanelArtTop();
  // A full height of 0 means nothing was stored, and both heights then take their defaults. For
  // the 172R that is 171 and 215, which makes panelY_ 0; a stored height of 200 would give 29.
  if (panelHeightFull_ == 0) SetDefaultPanelHeights();
  panelY_ = panelHeightFull_ - minPanelHeight_;
}

void Aircraft::SetDefaultPanelHeights() {
  if (type_ != 5) return;
  panelHeightFull_ = k172RMinPanelHeight;
  panelHeightSecond_ = k172RSecondPanelHeight;
}

void Aircraft::SetPanelArtTop() {
  if (type_ == 5) minPanelHeight_ = k172RMinPanelHeight;
  maxPanelHeight_ = kMaxPanelHeight;
}

// panelY_ is the panel height above the layout minimum. In mode 1 with the default height it is
// 215 - 171 = 44; in modes other than 0 and 1 the last value stays.
void Aircraft::UpdatePanelY() {
  const int mode = svc::Scenery().GetViewMode();
  if (mode == 0) panelY_ = panelHeightFull_ - minPanelHeight_;
  if (mode == 1) panelY_ = panelHeightSecond_ - minPanelHeight_;
}

void Aircraft::UpdatePanelTop() {
  // Reads the heights again if they were never filled in, so the panel does not end up at row 0.
  if (panelHeightFull_ == 0) LoadPanelHeights();
  UpdatePanelY();
  const int mode = svc::Scenery().GetViewMode();
  const int direction = svc::Scenery().GetLookDirection();
  if (mode == 0 && direction == 0)
    panelTop_ = panelHeightFull_;
  else if (mode == 1 && direction == 0)
    panelTop_ = panelHeightSecond_;
  else
    panelTop_ = kNoPanelTop;
}

// ---- Panel art ----

void Aircraft::UpdateFrame() {
  const int mode = svc::Scenery().GetViewMode();
  // These two modes leave the loaded art untouched, so returning to the previous view needs no
  // reload.
  if (mode == 4 || mode == 5) return;
  if (svc::Scenery().GetLookDirection() != 0)
    LoadOutsideFrame();
  else
    LoadPanelArt();
}

void Aircraft::LoadPanelArt() {
  const int mode = svc::Scenery().GetViewMode();
  // The view mode is the cache key. It is recorded below even when a bitmap did not load, so a
  // missing one is not tried again until the mode changes or ReleasePanelArt runs.
  if (panelArtMode_ == mode) return;
  ReleasePanelArt();
  if (type_ == 5) {
    if (mode == 0 || mode == 1) panelBitmap_ = LoadArt("172Rpnl.bmp");
    if (mode == 2) panelBitmap_ = LoadArt("172R_f.bmp");
    crashBitmap_ = LoadArt("172RCrsh.bmp");
  }
  panelArtMode_ = mode;
  svc::NoteStep("World::InvalidatePalette()");
}

void Aircraft::LoadOutsideFrame() {
  const int direction = svc::Scenery().GetLookDirection();
  if (frameDirection_ == direction) return;
  ReleaseOutsideFrame();
  std::string name = type_ == 5 ? "172R_" : "";
  // Direction 2 on the 172R makes "172R_l.bmp".
  if (direction >= 1 && direction <= 7) name += kDirectionSuffix[direction - 1];
  name += ".bmp";
  frameBitmap_ = LoadArt(name.c_str());
  frameDirection_ = direction;
}

void Aircraft::ReleasePanelArt() {
  DeleteBitmap(panelBitmap_);
  DeleteBitmap(crashBitmap_);
  panelArtMode_ = -1;
}

void Aircraft::ReleaseOutsideFrame() {
  DeleteBitmap(frameBitmap_);
  frameDirection_ = -1;
}

void Aircraft::DrawPanel(GFXSurface* surface) {
  if (!surface || !panelBitmap_) return;
  if (panelArtMode_ == 3) return;
  Point2I at(0, panelTop_);
  // Mode 2 puts the bitmap in the bottom right corner of a 640 by 480 screen: one of 640 by 200
  // lands at (0, 280). Other modes use panelTop_, which UpdatePanelTop must have brought up to
  // date.
  if (panelArtMode_ == 2) at.Set(640 - panelBitmap_->GetWidth(), 480 - panelBitmap_->GetHeight());
  DrawBitmapOnSurface(surface, panelBitmap_, &at, 0);
}

void Aircraft::BlitPanelPart(GFXSurface* surface, const RectI& source, const Point2I& at,
                             u32 flags) {
  if (surface && panelBitmap_) DrawBitmapRectOnSurface(surface, panelBitmap_, &source, &at, flags);
}

void Aircraft::DrawPanelOverlay(GFXSurface* surface) {
  if (!surface || !frameBitmap_) return;
  const Point2I at(0, 0);
  DrawBitmapOnSurface(surface, frameBitmap_, &at, 0);
}

void Aircraft::DrawPanelLayout(GFXSurface* surface) {
  const int mode = svc::Scenery().GetViewMode();
  if ((mode != 0 && mode != 1) || svc::Scenery().GetLookDirection() != 0) return;
  if (gAircraftCrashed) {
    if (surface && crashBitmap_) {
      const Point2I at(0, 0);
      DrawBitmapOnSurface(surface, crashBitmap_, &at, 0);
    }
    // Set even when there is no surface or no crash picture, so the panel counts as drawn once the
    // aircraft has crashed.
    panelDrawn_ = 1;
  }
}

// With type 5 and step 2, looking ahead in mode 0 gives "s_pnl2.pal", mode 2 gives "17R_f2.pal",
// and direction 3 gives "17R_bl2.pal" whatever the mode.
bool Aircraft::FormatViewPaletteName(int step, char* out, int size) const {
  if (!out || size <= 0 || type_ < 0 || type_ > 5) return false;
  const int direction = svc::Scenery().GetLookDirection();
  const int mode = svc::Scenery().GetViewMode();
  if (direction == 0) {
    if (mode == 0 || mode == 1) {
      std::snprintf(out, static_cast<size_t>(size), "%s_pnl%d.pal", kPanelPrefix[type_], step);
      return true;
    }
    if (mode == 2 || mode == 3) {
      std::snprintf(out, static_cast<size_t>(size), "%s_f%d.pal", kTypePrefix[type_], step);
      return true;
    }
    return false;
  }
  if (direction > 8 || direction < 0) return false;
  std::snprintf(out, static_cast<size_t>(size), "%s_%s%d.pal", kTypePrefix[type_],
                kDirectionSuffix[direction - 1], step);
  return true;
}

// ---- Camera ----

void Aircraft::GetViewWindow(int kind, Point2F* topLeft, Point2F* bottomRight,
                             float* fieldOfView) const {
  float fov, x, y;
  if (kind == -1) {
    fov = 140.0f, x = 75.0f, y = 56.3f;
  } else if (kind == 0) {
    fov = 90.0f, x = 48.0f, y = 36.0f;
  } else {
    fov = 152.0f, x = 84.0f;
    // The vertical extent shrinks with the part of the screen above the panel: panelTop_ 480 gives
    // the full 62.96, and 171 gives about 22.43.
    y = static_cast<float>(62.9581413269043 * panelTop_ / 480.0);
  }
  if (topLeft) topLeft->Set(-x, y);
  if (bottomRight) bottomRight->Set(x, -y);
  if (fieldOfView) *fieldOfView = fov;
}

// Each call on the ground uses up one entry of the table. In the air it returns 0 and keeps its
// place, and after the 32nd entry it stays done.
float Aircraft::Jolt() {
  if (joltDone_ || !Fm().FMOTG) return 0.0f;
  if (joltIndex_ >= 32) {
    joltDone_ = 1;
    return 0.0f;
  }
  float value = kJolt[joltIndex_++];
  if (type_ == 0 || type_ == 1 || type_ == 5) value *= 1.5f;
  if (joltIndex_ >= 32) joltDone_ = 1;
  return value;
}

float Aircraft::Vibration() {
  const bool engineHeard =
      svc::EngineSound().IsVoiceRunning(1) || svc::EngineSound().IsVoiceRunning(3);
  if (!Fm().FMOTG || !engineHeard || type_ == 4) return 0.0f;
  // Speed sets how far the shake may fade: an FMTAVel of 163840 gives 5 and so target 13. A higher
  // level is a weaker shake.
  const int32_t s = Fm().FMTAVel / 32768;
  const int target = s < 5 ? 12 : s < 9 ? 13 : s < 12 ? 14 : 15;
  const int level = std::clamp(vibrationLevel_, 0, 15);
  float value;
  if (vibrationPhase_ == 0) {
    value = -kVibration[level];
  } else {
    value = kVibration[level];
    // The level moves only after the positive half of a shake, so each swing is symmetric. It
    // fades one level per two calls, but a level above the target drops back to it at once.
    vibrationLevel_ = level < target ? level + 1 : target;
  }
  vibrationPhase_ ^= 1;
  return value;
}

// Reading the shake advances it, so it should be asked for once per frame. In slew mode or while
// paused nothing advances and the shake resumes where it stopped.
float Aircraft::GetCameraShake() {
  if (SlewControl::IsActive() || gWorld.IsPaused()) return 0.0f;
  const float jolt = Jolt();
  return jolt + Vibration();
}

// ---- Position ----

double Aircraft::GetAltitude() {
  // Below sea level the sum is negative; it stays signed.
  const int64_t sum = int64_t{Fm().FMPosY} + svc::Scenery().GetTerrainOffset();
  return static_cast<double>(sum) / kUnitsPerSceneryUnit;
}

// Taken from FMPosY alone; GetAltitude also adds the terrain offset.
double Aircraft::GetHeight() { return Fm().FMPosY / kUnitsPerSceneryUnit; }

double Aircraft::GetHeadingRadians() {
  // The cast to 16 bits wraps the heading into a signed half turn before the sign is reversed:
  // 49152 becomes -16384 and then plus a quarter turn.
  return -static_cast<int16_t>(Fm().FMHead) * kAngleToRadians;
}

// The order is pitch, bank, heading, each with the same wrap and reversed sign as
// GetHeadingRadians.
void Aircraft::GetAttitudeRadians(float out[3]) {
  out[0] = static_cast<float>(-static_cast<int16_t>(Fm().FMPitch) * kAngleToRadians);
  out[1] = static_cast<float>(-static_cast<int16_t>(Fm().FMBank) * kAngleToRadians);
  out[2] = static_cast<float>(-static_cast<int16_t>(Fm().FMHead) * kAngleToRadians);
}

// The axes change order: the model's Z becomes the second coordinate and the altitude the third.
// The two constants shift the origin, so X and Z of zero give 9437184 and 5242880.
void Aircraft::GetPositionDouble(double out[3]) {
  out[0] = Fm().FMPosX / kUnitsPerSceneryUnit + 9437184.0;
  out[1] = Fm().FMPosZ / kUnitsPerSceneryUnit + 5242880.0;
  out[2] = GetAltitude();
}

/*
 * Connects the shell's service interfaces to the terrain, the camera views, the airports and the
 * artifacts. View and terrain requests are forwarded to the current objects, while the world
 * member service creates and destroys those objects and runs their duties. A frame goes through
 * three duties in order: PrepareScene opens it, the clouds and terrain are drawn only while it is
 * open, and FinishScene closes it. The member and key services wrap whichever service was
 * installed before them and pass on what they do not handle.
 */
#include "world/ScenerySubsystem.h"

#include <algorithm>
#include <cstring>

#include "app/SceneryGraphicsSettings.h"
#include "app/World.h"
#include "app/services/NavigationServices.h"
#include "app/resources/ResourceSet.h"
#include "engine3d/ClassItem.h"
#include "engine3d/RKLight.h"
#include "graphics/GFXPalette.h"
#include "graphics/GFXSurface.h"
#include "graphics/PolygonTarget.h"
#include "graphics/glide/FXSurface.h"
#include "world/airports/RunwayShape.h"
#include "world/SpotLight.h"
#include "world/artifacts/ArtifactManager.h"
#include "world/terrain/AreaGrids.h"
#include "world/terrain/Terrain.h"
#include "world/views/CameraViews.h"
#include "world/weather/Sky.h"
#include "world/weather/WeatherSubsystem.h"

// ---- The scenery service ----

bool SceneryServices::HaveCameraViews() { return GetCameraViews() != nullptr; }
int SceneryServices::GetViewMode() { return GetCameraViews() ? GetCameraViews()->GetMode() : 0; }
int SceneryServices::GetLookDirection() {
  return GetCameraViews() ? GetCameraViews()->GetLookDirection() : 0;
}
bool SceneryServices::IsInteriorForwardView() {
  // Without camera views the answer is true, so callers see the plain forward cockpit view as the
  // default.
  return !GetCameraViews() || GetCameraViews()->IsInteriorForwardView();
}
// Like the other view commands here, this is dropped silently while no camera views exist.
void SceneryServices::SetMode(int mode, int direction) {
  if (CameraViews* views = GetCameraViews()) views->SetMode(mode, direction);
}
void SceneryServices::SetLookDirection(int direction, int flag) {
  if (CameraViews* views = GetCameraViews()) views->SetLookDirection(direction, flag != 0);
}
void SceneryServices::SelectSlot(int slot) {
  if (CameraViews* views = GetCameraViews()) views->SelectSlot(slot);
}
void SceneryServices::SelectTowerView() {
  if (CameraViews* views = GetCameraViews()) views->SelectTowerView();
}
void SceneryServices::ToggleCockpitView() {
  if (CameraViews* views = GetCameraViews()) views->ToggleCockpitView();
}
void SceneryServices::Apply() {
  if (CameraViews* views = GetCameraViews()) views->Apply();
}
int SceneryServices::GetPanning() {
  return GetCameraViews() && GetCameraViews()->GetPanCamera() ? 1 : 0;
}
void SceneryServices::SetPanning(int on) {
  if (CameraViews* views = GetCameraViews()) views->SetPanCamera(on != 0);
}
void SceneryServices::CheckAreaChange(int force) {
  if (Terrain* terrain = GetTerrain()) terrain->CheckAreaChange(force != 0);
}
void SceneryServices::UpdateWeatherSky() { UpdateCloudsAndSky(); }
// The leading :: picks the free function; without it the method would call itself without end.
void SceneryServices::SetSceneryRegion(int region) { ::SetSceneryRegion(region); }
int32_t SceneryServices::GetTerrainOffset() { return gTerrainOffset; }
void SceneryServices::SetTerrainOffset(int32_t offset) { gTerrainOffset = offset; }
void SceneryServices::LoadViews(const SettingsFile& file) {
  if (CameraViews* views = GetCameraViews()) views->Load(file);
}
void SceneryServices::SaveViews(const SettingsFile& file) {
  if (CameraViews* views = GetCameraViews()) views->Save(file);
}

// ---- The world's terrain and camera views ----

namespace {
// The sky's colour of the world palette until the sky draws itself.
constexpr u32 kSkyColour = 188;

// Without the world's time-of-day palette (which the world hands the surface each frame) the
// outside world is drawn in the plain world palette; it stays for the program's life, since
// the display surface keeps the palette it was given.
GFXPalette* WorldPalette() {
  // Loaded on the first call and then kept, also when the load returned null, so a missing palette
  // is not looked for each frame.
  static GFXPalette* palette = gCommonResources.LoadPalette("world.ppl", 0);
  return palette;
}
constexpr int32_t kTerrainRangeId = 0;
constexpr int32_t kTerrainTextureId = 1;
}  // namespace

// What one frame of the outside view holds from its preparation to its end.
struct SceneryMembers::Frame {
  PolygonTarget target{};
  // Declared before the light set, which is given this light's address: members are destroyed in
  // reverse order, so the sun outlives the set.
  RKLight sun;
  RKLightSet lights;
  GFXSurface* surface = nullptr;
  // True from PrepareScene until FinishScene; the duties in between do nothing without it.
  bool open = false;
};

// Defined here because the header only declares Frame, and deleting it through the unique_ptr
// needs the complete type.
SceneryMembers::~SceneryMembers() = default;

bool SceneryMembers::Create(svc::WorldMember member) {
  switch (member) {
    case svc::WorldMember::Terrain: {
      auto terrain = std::make_unique<Terrain>();
      SceneryGraphicsSettings& settings = gWorld.GetSceneryGraphics();
      // The user's settings are applied before the terrain is handed over, so nobody can reach it
      // without them.
      terrain->SetTerrainRange(settings.Get(kTerrainRangeId));
      terrain->SetTextureDetail(settings.Get(kTerrainTextureId) != 0);
      SetTerrain(std::move(terrain));
      return true;
    }
    case svc::WorldMember::Airports:
      // The material lists are read through the engine's class registry.
      RegisterEngineClasses();
      Airport::Init();
      Airport::LoadRunwayMaterials();
      // Set last, when the runway materials it may need have been loaded.
      ArtifactManager::SetRunwayShapeFactory(Airport::MakeRunwayShapeInstance);
      return true;
    case svc::WorldMember::ArtifactManager:
      SetArtifactManager(std::make_unique<ArtifactManager>());
      return true;
    case svc::WorldMember::CameraViews:
      SetCameraViews(std::make_unique<CameraViews>());
      return true;
    default:
      // Members not handled here go down the chain, whose result is returned.
      return ChainedWorldMembers::Create(member);
  }
}

void SceneryMembers::Destroy(svc::WorldMember member) {
  switch (member) {
    case svc::WorldMember::Terrain:
      SetTerrain(nullptr);
      break;
    case svc::WorldMember::ArtifactManager:
      SetArtifactManager(nullptr);
      break;
    case svc::WorldMember::Airports:
      // The reverse of Create: the factory is withdrawn before the airports shut down, so no
      // runway shape can be asked of them afterwards.
      ArtifactManager::SetRunwayShapeFactory(nullptr);
      Airport::Shutdown();
      break;
    case svc::WorldMember::CameraViews:
      SetCameraViews(nullptr);
      break;
    default:
      ChainedWorldMembers::Destroy(member);
      break;
  }
}

// Unlike Create and Destroy, which pass on only what they do not know, a duty continues down the
// chain after it has been handled here, so several services can share one.
void SceneryMembers::Run(svc::WorldDuty duty) {
  switch (duty) {
    case svc::WorldDuty::PrepareScene:
      PrepareScene();
      break;
    case svc::WorldDuty::CloudsAndTerrain:
      if (frame && frame->open)
        if (Terrain* terrain = GetTerrain()) {
          // The terrain's drawing is passed in as a callback, which leaves its place among the
          // cloud layers to the weather code. The spot lights follow because they are laid over
          // ground that is already drawn.
          RenderCloudsAndTerrain([terrain] { terrain->Render(); });
          if (CameraViews* views = GetCameraViews(); views && views->GetCamera())
            RenderAircraftSpotLights(views->GetCamera()->GetNearDistance());
        }
      break;
    case svc::WorldDuty::FinishScene:
      FinishScene();
      break;
    case svc::WorldDuty::MagneticVariation:
      // Both area values at the aircraft's position are added and narrowed to 16 bits. Without a
      // terrain no new correction is sent.
      if (Terrain* terrain = GetTerrain()) {
        const Point3F at = terrain->GetAircraftLocal();
        svc::Navigation().SetMagneticCorrection(
            static_cast<int16_t>(AreaGrids::MagneticAt(at.x, at.y) + AreaGrids::NorAt(at.x, at.y)));
      }
      break;
    case svc::WorldDuty::AirportLightPhase:
      Airport::AdvanceLightPhase();
      break;
    case svc::WorldDuty::CameraViewsUpdate:
      if (CameraViews* views = GetCameraViews()) views->Update();
      break;
    default:
      break;
  }
  ChainedWorldMembers::Run(duty);
}

void SceneryMembers::PrepareScene() {
  CameraViews* views = GetCameraViews();
  Terrain* terrain = GetTerrain();
  GFXSurface* surface = GetDisplaySurface(0);
  // Leaving here does not set the open flag, which FinishScene cleared last time, so the frame's
  // later duties are skipped too.
  if (!views || !terrain || !surface) return;
  if (!views->GetCamera()) views->SetupCamera();
  // Made once and used again for later frames. The sun is added to the light set only here, since
  // adding it each frame would pile up duplicates.
  if (!frame) {
    frame = std::make_unique<Frame>();
    frame->sun.type = kLightDirectional;
    // A direction of unit length, in force until a sky supplies its own.
    frame->sun.SetDirection(0.4472136f, 0.5366563f, -0.7155418f);
    frame->lights.AddLight(&frame->sun);
  }
  Point3F eye;
  float angles[3];
  views->GetEyePosition(&eye, angles);
  // The camera works in a frame shifted sideways from the local one, with the height unchanged.
  // The terrain and the artifacts below are given the unshifted eye, so the two must not be mixed.
  const Point3F shift = Terrain::GetDrawShift(eye);
  views->UpdateCamera(Point3F(eye.x + shift.x, eye.y + shift.y, eye.z), angles);
  RKPerspectiveCamera* camera = views->GetCamera();
  frame->surface = surface;
  InitPolygonTarget(&frame->target, surface);
  // Three bits place projected vertices on eighths of a pixel; the spot lights read this setting
  // back to scale their coordinates.
  PolygonTarget::SetSubpixelBits(&frame->target, 3);
  BeginPolygonTarget(&frame->target);
  // The plain palette is a fallback for a world without one of its own. Comparing first avoids
  // setting the same palette again each frame.
  if (!gWorld.GetCurrentPalette())
    if (GFXPalette* palette = WorldPalette(); palette && surface->GetPaletteObject() != palette)
      surface->SetWholePalette(palette, 0);
  // Only the view above the panel is cleared: the panel is drawn once and stays.
  const RectI& viewport = camera->GetViewport();
  // The corners are inclusive, hence the - 1: on a surface 640 wide, a viewport reaching to 700 is
  // cut to column 639.
  const RectI sky(0, 0, std::min(viewport.lowerRight.x, surface->GetWidth() - 1),
                  std::min(viewport.lowerRight.y, surface->GetHeight() - 1));
  if (surface->GetKind() == GFXSurface::KindGlide) {
    // The board's clear also sets the view's depths far: after a fill alone last frame's
    // depths stay, and no face of the new frame passes them.
    const RectI clip = surface->clipRect;
    // The clear is limited through the clip rectangle, so that is narrowed to the sky and then put
    // back from the copy taken above.
    surface->SetClipRect(&sky);
    ClearSurface(surface, kSkyColour);
    surface->SetClipRect(&clip);
  } else {
    FillRectOnSurface(surface, &sky, kSkyColour);
  }
  // The sun of the last sky pass lights the scene, as bright against the ambient light as the
  // lighting factors of this kind of drawing say (the board's pair, or the software pair).
  if (const Sky* sky = GetSky()) {
    // With no sky the sun keeps the direction it had.
    const Point3F& light = sky->GetSunLightDirection();
    frame->sun.SetDirection(light.x, light.y, light.z);
  }
  const bool board = surface->GetKind() == GFXSurface::KindGlide;
  const float direct = gWorld.GetLightingFactor(board ? World::kHwDirect : World::kSwDirect);
  const float ambient = gWorld.GetLightingFactor(board ? World::kHwAmbient : World::kSwAmbient);
  frame->sun.SetColour(direct, direct, direct);
  frame->lights.SetAmbient(ambient, ambient, ambient);
  camera->Activate();
  frame->lights.BeginFrame();
  // Set once the target, the camera and the lights are active, so that FinishScene knows it has
  // them to close.
  frame->open = true;
  // The terrain is updated before the artifacts, whose callback queues objects into it.
  terrain->UpdateFrame(eye, Point3F(0.0f, 0.0f, 0.0f), camera);
  if (ArtifactManager* artifacts = GetArtifactManager()) {
    double absolute[3];
    terrain->LocalToWorldPosition(eye, absolute);
    artifacts->SetQueue(
        {[terrain](const int32_t rect[4], Artifact* a) { terrain->QueueObjectInRect(rect, a); },
         nullptr, nullptr});
    // The queue and the viewpoint are set before Update, so that it works with this frame's
    // values. The position is carried in doubles because world coordinates can exceed what a float
    // holds exactly.
    artifacts->SetViewpoint(Point3D(absolute[0], absolute[1], absolute[2]));
    artifacts->Update(views->IsExternalView());
  }
}

void SceneryMembers::FinishScene() {
  // Makes a second call, or one after a preparation that gave up, harmless.
  if (!frame || !frame->open) return;
  // The light sprites the scene's polygons queued glow over everything drawn before them.
  if (FXSurface* glide = FXSurface::From(frame->surface)) glide->DrawQueuedLights();
  // Closed in the reverse of the opening order: lights, camera, then target. The queued light
  // sprites had to be drawn before that, while the target was still open.
  frame->lights.Deactivate();
  if (CameraViews* views = GetCameraViews())
    if (views->GetCamera()) views->GetCamera()->EndFrame();
  EndPolygonTarget(&frame->target);
  frame->open = false;
}

// ---- View commands ----

void ViewKeyActions::Run(const char* action) {
  // The camera views are asked first, and a true result ends the search. The names below are
  // compared exactly, including case, and action must not be null.
  if (CameraViews* views = GetCameraViews(); views && views->RunAction(action)) return;
  if (std::strcmp(action, "CyclePCL") == 0) {
    Airport::CycleLightLevel();
    return;
  }
  // F3 shows or hides the pilot's handbook as the menu command does.
  if (std::strcmp(action, "ShowHandbook") == 0) {
    svc::Scenery().ToggleHandbookView();
    return;
  }
  // A command nobody recognises falls off the end of the chain without effect.
  if (next_) next_->Run(action);
}

// Each wrapper is built with the service found in the slot at that moment and only then takes its
// place; the other order would make it its own successor. The objects are static because the slots
// keep their addresses. Call it once: a later call would put back the same objects with the
// successors they found the first time.
void InstallScenerySubsystem() {
  static SceneryServices scenery;
  svc::ServiceSlot<svc::SceneryService>::Set(&scenery);
  static SceneryMembers members(&svc::WorldMembers());
  svc::ServiceSlot<svc::WorldMemberService>::Set(&members);
  static ViewKeyActions keys(&svc::KeyActions());
  svc::ServiceSlot<svc::KeyActionService>::Set(&keys);
}

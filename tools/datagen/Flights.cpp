// The start-up flights of both regions, the canned flights the restarts load, and the loading
// screen's picture and palette. The flights are written by the program's own saved-flight
// writer (World::SaveSituation over the flight-model record) and read back through the
// settings reader; the images are read back through the graphics loaders.
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "aircraft/Autopilot.h"
#include "aircraft/SystemReliability.h"
#include "aircraft/flightmodel/AircraftParameterBlock.h"
#include "aircraft/flightmodel/FlightModelService.h"
#include "aircraft/flightmodel/FlightModelState.h"
#include "app/SettingsFile.h"
#include "app/Startup.h"
#include "app/World.h"
#include "app/services/NavigationServices.h"
#include "graphics/GFXBitmap.h"
#include "navigation/NavRadios.h"
#include "navigation/NavigationSubsystem.h"
#include "navigation/RadioGauges.h"
#include "graphics/GFXPalette.h"
#include "tools/datagen/DataGen.h"
#include "tools/datagen/FlightTrim.h"
#include "tools/datagen/Flights.h"

#include "tools/world/WorldDescription.h"
#include "tools/datagen/GfxFiles.h"

namespace datagen {

RunwayStart StartupRunway(int region) {
  // The threshold of the runway each region's start-up flight stands on, from the one
  // description of the default world that the nav-aids and the scenery come from too.
  const worlddesc::RegionData& data = worlddesc::GetRegion(
      region == 1 ? worlddesc::Region::Europe : worlddesc::Region::NorthAmerica);
  worlddesc::RunwayEnd end;
  if (!worlddesc::FindStartRunway(data, &end)) return {"", "", 0, 0, 0, 0};
  return {end.airport->ident,      end.ident,       end.threshold.latitude,
          end.threshold.longitude, end.trueHeading, end.elevationFt};
}

namespace {

constexpr double kMetresPerFoot = 0.3048;
constexpr int32_t kMetreUnits = 256;  // the flight model's positions are 1/256 metre
constexpr int32_t kVelocityOne = 32768;

// The program's readers resolve "\" as well as "/"; a name holding one is taken as a path.
std::string ProgramStylePath(std::string native) {
  for (char& c : native)
    if (c == '/') c = '\\';
  return native;
}

// What the flight puts the aircraft into, beside the runway's place.
struct FlightState {
  int32_t heightFeet;  // above the runway
  int32_t speedMetresPerSecond;
  int8_t flaps;
  bool onGround;
};

constexpr FlightState kOnRunway{0, 0, 0, true};
constexpr FlightState kOnApproach{1500, 46, 1, false};
constexpr FlightState kEnRoute{4500, 57, 0, false};

// The en-route flights start in level trim; found once, as every one flies at one height.
bool gHaveEnRouteTrim = false;
LevelTrim gEnRouteTrim;
constexpr int kEnRouteThrottleLever = 110;

void PlaceAircraft(const RunwayStart& runway, const FlightState& state) {
  ResetFlightModelGlobals();
  FlightModelState& fm = gFlightModelState;
  int32_t x = 0, z = 0;
  // The world description counts longitude east, the projection west.
  svc::Navigation().LatLongToWorld(x, z, runway.latitude, -runway.longitude);
  fm.FMPosX = x;
  fm.FMPosZ = z;
  // A flight holds the height above the flight model's ground plane: loading a flight puts
  // the plane on the ground under the aircraft and keeps the height above it, so a height
  // above sea level would lift the aircraft by the field elevation once more. On the ground
  // the aircraft stands on its wheels: lower, the eye would start level with the ground.
  const int32_t gear = BuiltInParameterTable(0).Signed(ParameterWord::kGearHeight);
  fm.FMPosY =
      gear + static_cast<int32_t>(std::lround(state.heightFeet * kMetresPerFoot * kMetreUnits));
  // On the runway the aircraft points along it as the scenery draws it, on the grid that the
  // projection turns away from true north: the grid direction of a point ahead on the
  // runway's true heading.
  const worlddesc::GeoPoint ahead =
      worlddesc::Destination({runway.latitude, runway.longitude}, runway.headingTrue, 1000.0);
  int32_t aheadX = 0, aheadZ = 0;
  svc::Navigation().LatLongToWorld(aheadX, aheadZ, ahead.latitude, -ahead.longitude);
  double gridHeading =
      std::atan2(static_cast<double>(aheadX - x), static_cast<double>(aheadZ - z)) * 180.0 /
      3.14159265358979323846;
  if (gridHeading < 0.0) gridHeading += 360.0;
  const double heading = state.onGround ? gridHeading : runway.headingTrue;
  fm.FMHead = static_cast<uint16_t>(std::lround(heading * 65536.0 / 360.0) & 0xFFFF);
  fm.FMHVel = fm.FMTAVel = state.speedMetresPerSecond * kVelocityOne;
  fm.FMOTG = state.onGround ? 1 : 0;
  fm.FMOGV = state.onGround ? 1 : 0;
  fm.FMEngines = 1;
  fm.FMGear = 1;  // the Skyhawk's gear is fixed
  fm.FMFlaps = state.flaps;
  fm.FMThrot = state.onGround ? 0 : 20000;
  fm.FMFuel1 = fm.FMFuel2 = 13946;
  fm.FMMultiEngineSynch = 1;
  gParkingBrake = state.onGround ? 1 : 0;
  if (&state == &kEnRoute && gHaveEnRouteTrim) ApplyLevelTrim(gEnRouteTrim);
}

// The radios as a pilot finds them on the runway: every head in its band, NAV1 on the
// runway's ILS when it has one.
void TuneRadios(int region, const RunwayStart& runway) {
  gNavRadios.LoadDefaults();
  const worlddesc::RegionData& data = worlddesc::GetRegion(
      region == 1 ? worlddesc::Region::Europe : worlddesc::Region::NorthAmerica);
  if (const worlddesc::Ils* ils = worlddesc::FindIls(data, runway.airport, runway.runway))
    gRadioPanel.nav1Radio.SetActiveFrequency(ils->frequencyKey - 10000);
}

// A late-morning start on a fixed day, so that every build writes the same flights.
void SetStartTime() {
  CalendarTime time;
  time.year = 126;
  time.mon = 5;
  time.mday = 21;
  time.hour = 10;
  gWorld.GetClock().SetLocalTime(time);
}

// A flight that starts with the engine running has fuel on both tanks, the master and the
// avionics on (its radios are tuned for it) and the key on both magnetos: a running engine
// with its key off would not answer the starter or the magneto keys as a pilot expects.
// The panel's throttle lever stands where the engine's throttle is, and the elevator trim
// holds the elevator the flight flies with: the first throttle or trim key moves on from
// there instead of cutting the power or dropping the nose.
bool WriteRunningPanel(const SettingsFile& file) {
  const FlightModelState& fm = gFlightModelState;
  if (!fm.FMEngines) return true;
  const int lever = static_cast<int>(std::lround(fm.FMThrot / 258.015748));
  bool ok = file.PutInt("Panel", "throttle", lever);
  if (!fm.FMOTG) ok = file.PutInt("Panel", "elevatorTrim", fm.FMElv) && ok;
  return file.PutInt("Panel", "fuelSel", 2) && file.PutInt("Panel", "master", 1) &&
         file.PutInt("Panel", "avionics", 1) && file.PutInt("Panel", "mixture", 31) &&
         file.PutInt("Panel", "ignition", 3) && ok;
}

bool WriteFlight(const std::string& nativePath, int region, int type, const RunwayStart& runway,
                 const FlightState& state) {
  // The region's map projection places the runway.
  svc::Navigation().SetRegion(region);
  PlaceAircraft(runway, state);
  TuneRadios(region, runway);
  gWorld.GetClock().SetRegion(region);
  SetStartTime();
  std::remove(nativePath.c_str());
  const SettingsFile file(ProgramStylePath(nativePath).c_str());
  // The flight file's own key and the aircraft's, whose objects are not part of the writer
  // the generator links.
  bool ok = file.PutInt("World", "area", region) && file.PutInt("Aircraft", "type", type);
  ok = gWorld.SaveSituation(file) && WriteRunningPanel(file) && ok;
  // COM1 is heard from the start, as a pilot leaves it before engine start.
  ok = file.PutInt("Panel", "audioMixCom1", 1) && ok;
  const SettingsFile back(ProgramStylePath(nativePath).c_str());
  if (!ok || !back.FileExisted() || back.GetInt("World", "area", -1) != region ||
      back.GetInt("Aircraft", "fmPosX", 0) != gFlightModelState.FMPosX ||
      back.GetInt("Aircraft", "fmHead", -1) != gFlightModelState.FMHead ||
      back.GetInt("NavAids", "nav1", -1) != gRadioPanel.nav1Radio.GetActiveValue()) {
    std::fprintf(stderr, "flights: %s does not read back\n", nativePath.c_str());
    return false;
  }
  return true;
}

// ---- Flights a new user can open ----

constexpr double kKmPerDegree = 111.32;
constexpr double kKmPerNm = 1.852;
constexpr int kRadial = 90;        // the VOR's radial the en-route flight lies on, true
constexpr double kRadialNm = 6.0;  // from the station
constexpr int kBugTurn = 90;       // the heading bug stands this far right of the heading

// The region's VOR nearest its start-up runway, from the world description.
const worlddesc::Vor* NearestVor(int region, const RunwayStart& runway) {
  const worlddesc::RegionData& data = worlddesc::GetRegion(
      region == 1 ? worlddesc::Region::Europe : worlddesc::Region::NorthAmerica);
  const worlddesc::Vor* best = nullptr;
  double bestDistance = 0;
  for (const worlddesc::Vor& vor : data.vors) {
    const double dLat = vor.latitude - runway.latitude, dLon = vor.longitude - runway.longitude;
    const double d = dLat * dLat + dLon * dLon;
    if (!best || d < bestDistance) best = &vor, bestDistance = d;
  }
  return best;
}

// En route on the VOR's radial, heading north with the heading bug on the radial.
RunwayStart OnRadial(const worlddesc::Vor& vor) {
  const double km = kRadialNm * kKmPerNm;
  const double radians = kRadial * 3.14159265358979 / 180.0;
  const double lat = vor.latitude + km * std::cos(radians) / kKmPerDegree;
  const double lon =
      vor.longitude +
      km * std::sin(radians) / (kKmPerDegree * std::cos(vor.latitude * 3.14159265358979 / 180.0));
  return {vor.ident, "", lat, lon, 0.0, vor.elevationFt};
}

// NAV1 on the VOR with its course on the radial, the heading bug a quarter turn right.
void TuneRadial(const worlddesc::Vor& vor) {
  gRadioPanel.nav1Radio.SetActiveFrequency(vor.frequencyKey - 10000);
  gNavRadios.SetObs1Degrees(kRadial);
  gRadioPanel.nav1Cdi.SetCardHeading(static_cast<int16_t>(360 - kRadial));
  gNavRadios.StoreDegreesAsAngle();
  gRadioPanel.headingCard.SetHeadingBug(static_cast<int16_t>(kBugTurn));
}

// The autopilot's and the failure model's own writers, over a flight already written.
bool WriteSections(const std::string& nativePath, bool autopilot, bool failures) {
  const SettingsFile file(ProgramStylePath(nativePath).c_str());
  bool ok = true;
  if (autopilot) {
    Autopilot ap;
    ap.SetHeadingBug(gFlightModelState.FMHead);
    ap.SelectHeading();
    ok = ap.Save(file) && ok;
  }
  if (failures) {
    SystemReliability::SetPitotStaticPercent(0);
    SystemReliability::SetAirspeedMayFail(1);
  }
  ok = SystemReliability::Save(file, 0) && ok;
  SystemReliability::SetPitotStaticPercent(100);
  SystemReliability::SetAirspeedMayFail(0);
  const SettingsFile back(ProgramStylePath(nativePath).c_str());
  if (!ok || back.GetInt("Aircraft", "apHeadingMode", 0) != (autopilot ? 2 : 0) ||
      back.GetInt("Reliability", "pitotPct", -1) != (failures ? 0 : 100)) {
    std::fprintf(stderr, "flights: the sections of %s do not read back\n", nativePath.c_str());
    return false;
  }
  return true;
}

bool EmitUserFlights(Context& context, int region) {
  const RunwayStart runway = StartupRunway(region);
  const worlddesc::Vor* vor = NearestVor(region, runway);
  if (!vor) return true;
  const std::string folder = std::string("Flights/") + (region == 1 ? "Europe" : "USA") + "/";
  const RunwayStart radial = OnRadial(*vor);
  struct UserFlight {
    const char* name;
    bool autopilot, failures;
  } flights[] = {{"Autopilot.flt", true, false}, {"Failures.flt", false, true}};
  for (const UserFlight& f : flights) {
    const std::string path = context.ProgramPath(folder + f.name);
    svc::Navigation().SetRegion(region);
    PlaceAircraft(radial, kEnRoute);
    TuneRadios(region, runway);
    TuneRadial(*vor);
    gWorld.GetClock().SetRegion(region);
    SetStartTime();
    std::remove(path.c_str());
    const SettingsFile file(ProgramStylePath(path).c_str());
    bool ok = file.PutInt("World", "area", region) && file.PutInt("Aircraft", "type", 5);
    ok = gWorld.SaveSituation(file) && WriteRunningPanel(file) && ok;
    if (!ok || !WriteSections(path, f.autopilot, f.failures)) return false;
  }
  return true;
}

bool EmitStartupFlights(Context& context) {
  InstallFlightModelService();
  InstallNavigationSubsystem();
  PlaceAircraft(StartupRunway(0), kEnRoute);
  gHaveEnRouteTrim = TrimLevelFlight(ProgramStylePath(context.ProgramPath("Flights/trim.flt")),
                                     kEnRouteThrottleLever, &gEnRouteTrim);
  if (!gHaveEnRouteTrim) return false;
  for (int region : {0, 1}) {
    std::string name = StartupFlightName(region);
    for (char& c : name)
      if (c == '\\') c = '/';
    if (!WriteFlight(context.ProgramPath(name), region, 5, StartupRunway(region), kOnRunway))
      return false;
  }
  // The canned flights hold a configuration, not a place: the restart keeps the aircraft's
  // position and takes the rest.
  const RunwayStart& runway = StartupRunway(0);
  for (int type = 0; type <= 5; ++type) {
    const int positions[3] = {3, 8, 1};
    const FlightState* states[3] = {&kOnRunway, &kOnApproach, &kEnRoute};
    for (int i = 0; i < 3; ++i) {
      const std::string name = std::string("Flights/") + CannedFlightName(type, positions[i]);
      if (!WriteFlight(context.ProgramPath(name), 0, type, runway, *states[i])) return false;
    }
  }
  for (int region : {0, 1})
    if (!EmitUserFlights(context, region)) return false;
  ResetFlightModelGlobals();
  return true;
}

// ---- The loading screen ----

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kHorizon = 300;

// The first and last ten indices are the display's own colours and stay unused.
constexpr int kFirstFree = 10;
constexpr int kLastFree = 245;

// Indices 10 to 127 a sky from deep blue to haze, 128 to 191 the ground, 192 to 245 the
// runway's greys and its markings.
GFXPalette* MakeLoadingPalette() {
  GFXPaletteEntry entries[256] = {};
  for (int i = 0; i < 128; ++i)
    entries[i] = {static_cast<u8>(20 + i), static_cast<u8>(60 + i), static_cast<u8>(140 + i / 2),
                  0};
  for (int i = 0; i < 64; ++i)
    entries[128 + i] = {static_cast<u8>(40 + i / 2), static_cast<u8>(90 + i),
                        static_cast<u8>(40 + i / 3), 0};
  for (int i = 0; i < 64; ++i)
    entries[192 + i] = {static_cast<u8>(60 + i * 3), static_cast<u8>(60 + i * 3),
                        static_cast<u8>(64 + i * 3), 0};
  return GFXPalette::CreateFromEntries(entries);
}

u8 LoadingPixel(int x, int y) {
  if (y < kHorizon) return static_cast<u8>(kFirstFree + y * (127 - kFirstFree) / kHorizon);
  // A runway running from the bottom edge to a point on the horizon.
  const double depth = static_cast<double>(y - kHorizon) / (kHeight - kHorizon);
  const double halfWidth = 8 + 220 * depth;
  const double offset = x - kWidth / 2.0;
  if (std::fabs(offset) < halfWidth) {
    const bool centreLine =
        std::fabs(offset) < 1 + 3 * depth && static_cast<int>(std::pow(depth, 0.5) * 40) % 2 == 0;
    return static_cast<u8>(centreLine ? kLastFree : 200 + static_cast<int>(depth * 20));
  }
  return static_cast<u8>(128 + static_cast<int>(depth * 63));
}

bool EmitLoadingScreen(Context& context) {
  std::unique_ptr<GFXPalette> palette(MakeLoadingPalette());
  std::unique_ptr<GFXBitmap> bitmap(GFXBitmap::Create(kWidth, kHeight, 8));
  if (!palette || !bitmap) return false;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) *bitmap->GetAddress(x, y) = LoadingPixel(x, y);
  const std::string bmpPath = context.SetPath("Common", "loading.bmp");
  const std::string palPath = context.SetPath("Common", "loading.pal");
  if (!SaveHostFile(bmpPath,
                    [&](StreamIO& s) { return GFXBitmap::SaveStream(bitmap.get(), s, 0); }) ||
      !SavePaletteFile(*palette, palPath, kPaletteSaveRiff))
    return false;
  std::unique_ptr<GFXBitmap> bitmapBack(GFXBitmap::LoadFile(bmpPath.c_str(), 0, 0));
  std::unique_ptr<GFXPalette> paletteBack(GFXPalette::LoadFile(palPath.c_str()));
  if (!bitmapBack || bitmapBack->GetWidth() != kWidth || !paletteBack) {
    std::fprintf(stderr, "loading screen: loading.bmp or loading.pal does not read back\n");
    return false;
  }
  return true;
}

}  // namespace

}  // namespace datagen

KESTRO_DATAGEN_EMITTER("start-up and canned flights", 40, datagen::EmitStartupFlights);
KESTRO_DATAGEN_EMITTER("loading screen", 40, datagen::EmitLoadingScreen);

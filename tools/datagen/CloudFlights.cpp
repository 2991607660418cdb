// The cloud flights of both regions: the start-up flight on its runway under three cloud
// layers (scattered low, broken in the middle, a thin high one), and the same in instrument
// conditions under a low overcast. A new user takes off into them; the tests climb through
// them. Each is the region's start-up flight with a weather section of the keys the saved
// flight's weather reader takes, read back before it counts.
#include <cstdio>
#include <filesystem>
#include <string>

#include "app/SettingsFile.h"
#include "app/Startup.h"
#include "tools/datagen/DataGen.h"

namespace datagen {
namespace {

struct CloudBand {
  int baseFeet, thicknessFeet, coverage;
};

// Lowest first, as the weather numbers its layers; each within its layer's band.
constexpr CloudBand kThreeLayers[3] = {{2000, 1500, 4}, {8000, 3000, 6}, {25000, 800, 2}};
constexpr CloudBand kClear[3] = {};
constexpr int kImcCeilingFeet = 800;  // above the ground

struct CloudFlight {
  const char* name;
  const CloudBand* layers;
  bool imc;
};
constexpr CloudFlight kCloudFlights[] = {{"Clouds.flt", kThreeLayers, false},
                                         {"Instrument.flt", kClear, true}};

constexpr const char* kSection = "Weather";

std::string Key(int layer, const char* what) { return "cla" + std::to_string(layer + 1) + what; }

bool PutWeather(const SettingsFile& file, const CloudFlight& flight) {
  bool ok = true;
  for (int i = 0; i < 3; ++i) {
    const CloudBand& band = flight.layers[i];
    ok = file.PutInt(kSection, Key(i, "CloudBase").c_str(), band.baseFeet) && ok;
    ok = file.PutInt(kSection, Key(i, "CloudHeight").c_str(), band.thicknessFeet) && ok;
    ok = file.PutInt(kSection, Key(i, "CloudCoverage").c_str(), band.coverage) && ok;
  }
  ok = file.PutInt(kSection, "imcIMC", flight.imc ? 1 : 0) && ok;
  ok = file.PutInt(kSection, "imcCeil", flight.imc ? kImcCeilingFeet : 0) && ok;
  return file.PutString(kSection, "imcVis", flight.imc ? "1" : "0") && ok;
}

bool ReadsBack(const SettingsFile& file, const CloudFlight& flight) {
  for (int i = 0; i < 3; ++i)
    if (file.GetInt(kSection, Key(i, "CloudBase").c_str(), -1) != flight.layers[i].baseFeet ||
        file.GetInt(kSection, Key(i, "CloudCoverage").c_str(), -1) != flight.layers[i].coverage)
      return false;
  return file.GetInt(kSection, "imcIMC", -1) == (flight.imc ? 1 : 0) &&
         file.GetInt("World", "area", -1) >= 0;
}

std::string ProgramStyle(std::string path) {
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

bool EmitCloudFlights(Context& context) {
  for (int region : {0, 1}) {
    std::string startup = StartupFlightName(region);
    for (char& c : startup)
      if (c == '\\') c = '/';
    const std::string from = context.ProgramPath(startup);
    const std::string folder = std::filesystem::path(from).parent_path().string();
    for (const CloudFlight& flight : kCloudFlights) {
      const std::string to = folder + "/" + flight.name;
      std::error_code error;
      std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing,
                                 error);
      const SettingsFile file(ProgramStyle(to).c_str());
      if (error || !PutWeather(file, flight) ||
          !ReadsBack(SettingsFile(ProgramStyle(to).c_str()), flight)) {
        std::fprintf(stderr, "cloud flights: %s is not written\n", to.c_str());
        return false;
      }
    }
  }
  return true;
}

}  // namespace
}  // namespace datagen

// After the start-up flights, which these copy.
KESTRO_DATAGEN_EMITTER("cloud flights", 41, datagen::EmitCloudFlights);

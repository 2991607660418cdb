// A receiver of its own over a small nav-aid world: the English pack for its texts, a
// scratch settings file, the aircraft where a test puts it, a plan the world calls active
// while the test says so, and the generator's bezel and symbol font.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "app/Application.h"
#include "app/SettingsFile.h"
#include "app/services/NavigationServices.h"
#include "graphics/GFXBitmap.h"
#include "graphics/GFXFont.h"
#include "navigation/FlightPlan.h"
#include "navigation/NavAidDatabase.h"
#include "navigation/gps/GPSReceiver.h"
#include "navigation/tests/FakeNavEnvironment.h"
#include "platform/kernel/Paths.h"
#include "platform/kernel/System.h"
#include "platform/resources/Resources.h"
#include "testsupport/ScratchFolder.h"
#include "testsupport/ScopedService.h"
#include "tools/datagen/GpsBezelArt.h"

namespace gpstest {

// World units of one nautical mile as the receiver measures it.
constexpr double kMile = 6072.0 / 1.2890625 * 100.584;

template <class Record>
Record Named(const char* ident, int32_t x, int32_t z) {
  Record r{};
  std::memcpy(r.ident, ident, std::min(std::strlen(ident), sizeof r.ident));
  r.x = x;
  r.z = z;
  return r;
}

template <class Record>
std::vector<uint8_t> Image(const std::vector<Record>& records) {
  // A count, then the records.
  std::vector<uint8_t> bytes(4 + records.size() * sizeof(Record));
  const int32_t count = static_cast<int32_t>(records.size());
  std::memcpy(bytes.data(), &count, 4);
  if (!records.empty()) std::memcpy(bytes.data() + 4, records.data(), bytes.size() - 4);
  return bytes;
}

class PlanNavigation : public svc::NavigationService {
 public:
  bool HasFlightPlan() override { return true; }
  bool IsFlightPlanActive() override { return gFlightPlan.IsActive(); }
  const NavOutputs& GetNavOutputs() override { return outputs; }
  NavOutputs outputs;
};

class GpsTest : public testsupport::ScratchTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(plat::InitPlatform(0, nullptr));
    ScratchTest::SetUp();
    gSettings = SettingsFile(plat::GetFullPathName((program_ + "/kestro.ini").c_str()).c_str());
    plat::ForgetResourceLibraries();
    gApplication.resourceLibrary = plat::LoadResourceLibrary(KESTRO_BINARY_DIR "/data/eResources");
    ASSERT_NE(gApplication.resourceLibrary, nullptr);
    ResetRadios();
    gFlightPlan.Clear();
    gFlightPlan.SetActive(0);
    gps = std::make_unique<GPSReceiver>();
  }
  void TearDown() override {
    gps.reset();
    gFlightPlan.Clear();
    gFlightPlan.SetActive(0);
    ResetRadios();
    gApplication.resourceLibrary = nullptr;
    ScratchTest::TearDown();
  }

  // The generator's bezel, measured, and the symbol font; the text fonts stay missing.
  void GiveArt() {
    std::unique_ptr<GFXBitmap> b(datagen::PaintGpsBezel(datagen::GpsBezelStyle()));
    ASSERT_TRUE(b && gps->MeasureBezel(b.get()));
    gps->bezel = b.release();
    gps->symbolFont = datagen::BuildGpsSymbolFont();
    gps->ReapplyRange();
  }

  void Vors(const std::vector<VorRecord>& records) {
    const auto bytes = Image(records);
    ASSERT_TRUE(gNavAidDatabase.ParseVors(bytes.data(), bytes.size()));
  }
  void Ndbs(const std::vector<NdbRecord>& records) {
    const auto bytes = Image(records);
    ASSERT_TRUE(gNavAidDatabase.ParseNdbs(bytes.data(), bytes.size()));
  }
  void Airports(const std::vector<AirportRecord>& records) {
    const auto bytes = Image(records);
    ASSERT_TRUE(gNavAidDatabase.ParseAirports(bytes.data(), bytes.size()));
  }

  FakeNavEnvironment env;
  PlanNavigation navigation;
  testsupport::ScopedService<svc::NavigationService> installed{&navigation};
  std::unique_ptr<GPSReceiver> gps;
};

}  // namespace gpstest

/*
 * Tests the search for a chain of VOR stations that leads from the departure to the destination,
 * each within reach of the next. Stations are loaded through a database image built in memory, the
 * two ends are set in globals, and FindRoute leaves its result in the router as a list of idents.
 * How far a station reaches depends on its class and on the cruising altitude.
 */
#include "navigation/Router.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "navigation/FlightPlan.h"
#include "navigation/tests/FakeNavEnvironment.h"

namespace {

std::string Numbered(int i) {
  char ident[16];
  std::snprintf(ident, sizeof ident, "V%d", i % 1000);
  return ident;
}

constexpr uint16_t kHigh = station::kVorType | station::kHighAltitude;
constexpr uint16_t kTerminal = station::kVorType | station::kTerminal;

// x in 256-metre units.
VorRecord Vor(const char* ident, int32_t x, uint16_t flags) {
  VorRecord r{};
  // A name that fills the field gets no terminator; a shorter one is padded by the zeroed record.
  std::memcpy(r.ident, ident, std::min<size_t>(std::strlen(ident), sizeof r.ident));
  // The record counts in 1/256 metre, so one unit of 256 metres is 65536, and x must stay within
  // 16 signed bits for the product to fit.
  r.x = x * 65536;
  r.flags = flags;
  return r;
}

void LoadVors(const std::vector<VorRecord>& vors) {
  // The image is a 4-byte count followed directly by the records.
  std::vector<uint8_t> image(4 + vors.size() * sizeof(VorRecord));
  int32_t count = static_cast<int32_t>(vors.size());
  std::memcpy(image.data(), &count, 4);
  std::memcpy(image.data() + 4, vors.data(), vors.size() * sizeof(VorRecord));
  ASSERT_TRUE(gNavAidDatabase.ParseVors(image.data(), image.size()));
}

void Ends(const char* from, int16_t fromX, const char* to, int16_t toX) {
  gRouteDeparture = RouteEndPoint();
  gRouteDestination = RouteEndPoint();
  std::strcpy(gRouteDeparture.ident, from);
  gRouteDeparture.x = fromX;
  std::strcpy(gRouteDestination.ident, to);
  gRouteDestination.x = toX;
}

std::string Route(const Router& r) {
  std::string out;
  for (int i = 0; i < r.GetRouteCount(); ++i) out += std::string(r.GetRouteEntry(i).ident) + " ";
  return out;
}

class RouterTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetRadios(); }
  void TearDown() override {
    ResetRadios();
    gRouteDeparture = RouteEndPoint();
    gRouteDestination = RouteEndPoint();
  }
  FakeNavEnvironment env;
  Router router;
};

// In units of 256 metres, 289, 723, 940 and 180 are about 40, 100, 130 and 25 nautical miles. Each
// altitude limit belongs to the lower step, a station with both the low and the high flag counts
// as high, and one with no class flag has no range.
TEST_F(RouterTest, StationRangesByClassAndAltitude) {
  struct Case {
    uint16_t flags;
    int32_t feet;
    int32_t range;
  } cases[] = {
      {kHigh, 14500, 289},
      {kHigh, 14501, 723},
      {kHigh, 18000, 723},
      {kHigh, 18001, 940},
      {kHigh, 45000, 940},
      {kHigh, 45001, 723},
      {station::kLowAltitude, 45001, 289},
      {station::kLowAltitude | station::kHighAltitude, 20000, 940},
      {station::kTerminal, 20000, 180},
      {station::kVorType, 20000, 0},
  };
  for (const Case& c : cases) {
    router.SetAltitude(c.feet);
    EXPECT_EQ(router.StationRange(c.flags), c.range)
        << std::hex << c.flags << std::dec << " " << c.feet;
  }
}

// 120 NM is about 868 units: joined by 940 + 940 at 20000 ft, not by 289 + 289 at 10000.
TEST_F(RouterTest, HighStationsJoinOnlyAtAltitude) {
  LoadVors({Vor("AAA", 0, kHigh), Vor("BBB", 868, kHigh)});
  Ends("AAA", 0, "BBB", 13);
  router.FindRoute(20000);
  EXPECT_EQ(Route(router), "AAA BBB ");
  router.FindRoute(10000);
  EXPECT_EQ(Route(router), "AAA BBB ");  // no chain: the end points that are VORs
  // These ends stand exactly on the stations but carry other idents, so the fallback finds
  // nothing: it goes by ident, not by place.
  Ends("KAAA", 0, "KBBB", 868);
  router.FindRoute(10000);
  EXPECT_EQ(Route(router), "");
}

// Terminal stations 200 units apart reach only their neighbours, so the chain is the
// whole line; one past what the list holds is no route.
TEST_F(RouterTest, ChainAlongALineAndOneTooLong) {
  for (int stations : {3, 98, 99}) {
    std::vector<VorRecord> vors;
    // Two terminal ranges add up to 360 units, enough for a neighbour at 200 but not for the next
    // station at 400.
    for (int i = 0; i < stations; ++i) vors.push_back(Vor(Numbered(i).c_str(), i * 200, kTerminal));
    LoadVors(vors);
    Ends("KDEP", -100, "KARR", static_cast<int16_t>((stations - 1) * 200 + 100));
    router.FindRoute(5000);
    const int expected = stations <= 98 ? stations : 0;
    ASSERT_EQ(router.GetRouteCount(), expected) << stations;
    if (expected) {
      EXPECT_STREQ(router.GetRouteEntry(0).ident, "V0");
      EXPECT_STREQ(router.GetRouteEntry(expected - 1).ident, Numbered(stations - 1).c_str());
    }
  }
}

}  // namespace

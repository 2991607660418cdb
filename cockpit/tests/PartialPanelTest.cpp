/*
 * Checks that instrument covers can be loaded from a flight file's section, saved back and cleared
 * by aircraft type. The covers are static state shared by the whole process, so the fixture
 * uncovers them before and after each test. Flight writes a body to a scratch file and hands back
 * settings opened on it, which Load reads and Save fills.
 */
#include "cockpit/PartialPanel.h"

#include <gtest/gtest.h>

#include <string>

#include "app/SettingsFile.h"
#include "cockpit/PanelGauge.h"
#include "testsupport/ScratchFolder.h"

namespace {

class PartialPanelTest : public testsupport::ScratchTest {
 protected:
  void SetUp() override {
    ScratchTest::SetUp();
    for (int i = 0; i < PartialPanel::kCount; ++i) PartialPanel::SetHidden(i, 0);
  }
  void TearDown() override {
    for (int i = 0; i < PartialPanel::kCount; ++i) PartialPanel::SetHidden(i, 0);
    ScratchTest::TearDown();
  }
  SettingsFile Flight(const std::string& body) {
    const std::string path = WorkFile("flight.flt");
    WriteHost(path, body);
    return SettingsFile(path.c_str());
  }
};

TEST_F(PartialPanelTest, SectionCoversTheNamedInstruments) {
  // Cleared first, so the 1 expected below can only come from Load covering the gauge.
  gAttitudeGauge.dirty = 0;
  EXPECT_EQ(PartialPanel::Load(Flight("[PartialPanel]\r\nattHide=1\r\nheadHide=2\r\n")), 1);
  EXPECT_NE(gAttitudeGauge.IsHidden(), 0);
  EXPECT_EQ(gAttitudeGauge.dirty, 1);  // the cover is drawn on the next frame
  EXPECT_NE(PartialPanel::IsHidden(PartialPanel::kHeading), 0);  // 2 counts as covered
  EXPECT_EQ(gAltimeterGauge.IsHidden(), 0);
  // A flight without the section uncovers everything.
  PartialPanel::Load(Flight("[Panel]\r\nmaster=1\r\n"));
  for (int i = 0; i < PartialPanel::kCount; ++i) EXPECT_EQ(PartialPanel::IsHidden(i), 0) << i;
}

TEST_F(PartialPanelTest, HeadingCardReachedThroughItsOwnersFlag) {
  // Static because the two captureless lambdas must reach it, and they are all the cover code sees
  // of the card.
  static int card = 0;
  GetHeadingCardCover() = {[] { return card; }, [](int v) { card = v; }};
  PartialPanel::Load(Flight("[PartialPanel]\r\nheadHide=1\r\n"));
  EXPECT_EQ(card, 1);
  // Changed behind the setter's back: IsHidden must ask the getter, not a remembered value.
  card = 0;
  EXPECT_EQ(PartialPanel::IsHidden(PartialPanel::kHeading), 0);
  GetHeadingCardCover() = {};
}

TEST_F(PartialPanelTest, OtherAircraftUncoverAndTheSectionRoundTrips) {
  // Odd indices are covered and even ones open, so a key swapped with its neighbour would show up.
  for (int i = 0; i < PartialPanel::kCount; ++i) PartialPanel::SetHidden(i, i % 2);
  const SettingsFile out = Flight("");
  ASSERT_TRUE(PartialPanel::Save(out));
  for (int i = 0; i < PartialPanel::kCount; ++i) PartialPanel::SetHidden(i, 0);
  PartialPanel::Load(SettingsFile(WorkFile("flight.flt").c_str()));
  for (int i = 0; i < PartialPanel::kCount; ++i)
    EXPECT_EQ(PartialPanel::IsHidden(i), i % 2) << PartialPanel::KeyOf(i);
  PartialPanel::ClearForType(5);  // the 172s keep their covers
  EXPECT_EQ(PartialPanel::IsHidden(PartialPanel::kAirspeed), 1);
  PartialPanel::ClearForType(2);  // the Baron has no partial panel
  for (int i = 0; i < PartialPanel::kCount; ++i) EXPECT_EQ(PartialPanel::IsHidden(i), 0) << i;
}

}  // namespace

// The placement arithmetic, and the position-aircraft and placement dialogs run for real on
// the headless platform with a hook playing the user.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "app/Application.h"
#include "app/tests/MessageBoxDriver.h"
#include "dialogs/position/Placement.h"
#include "dialogs/position/PositionDialogs.h"
#include "navigation/MapProjection.h"
#include "navigation/NavAidDatabase.h"
#include "navigation/NavRadios.h"
#include "navigation/RadioGauges.h"
#include "navigation/chart/MapView.h"
#include "navigation/chart/SetupTuning.h"
#include "navigation/tests/FakeNavEnvironment.h"
#include "platform/backend/Headless.h"
#include "platform/controls/Button.h"
#include "platform/controls/CommonControls.h"
#include "platform/controls/Edit.h"
#include "platform/controls/Toolbar.h"
#include "platform/dialog/Dialog.h"
#include "platform/kernel/System.h"
#include "platform/resources/Resources.h"
#include "platform/window/Window.h"
#include "resources/common/ids.h"
#include "testsupport/ScratchFolder.h"

namespace {

// Five nautical miles in world units, 5 x 474112 = 2370560. One unit is 1/256 of a metre, since
// 1852 x 256 = 474112.
constexpr int32_t kFiveMiles = 5 * placement::kUnitsPerNauticalMile;

// The arguments are the station's x and z, the radial or course, the distance in miles, the
// altitude in feet and the heading. x grows to the east and z to the north, so radial 270 lowers x
// alone.
TEST(Placement, OnARadialAndOnAnApproachCourse) {
  EXPECT_EQ(kFiveMiles, 2370560);
  // No region set is mounted: variation and convergence are 0.
  const PlacementTarget radial = PlaceOnRadial(1000000, 2000000, 270, 5, 3000, 90);
  EXPECT_EQ(radial.x, 1000000 - kFiveMiles);
  EXPECT_NEAR(radial.z, 2000000, 1);
  EXPECT_EQ(radial.heading, 16384);
  // 3000 / 3.28 = 914.63 metres, and times 256 that is 234146 after the cast drops the fraction.
  EXPECT_EQ(radial.altitude, static_cast<int32_t>(3000 / 3.28 * 256));
  // Inbound on course 090: the aircraft starts west of the glideslope point.
  const PlacementTarget approach = PlaceOnApproach(1000000, 2000000, 90, 5, 2000, 90);
  EXPECT_EQ(approach.x, 1000000 - kFiveMiles);
  EXPECT_NEAR(approach.z, 2000000, 1);
  // Inbound on 360 the aircraft starts south of the point: z falls by 2 x 474112 = 948224 and x
  // does not change.
  const PlacementTarget north = PlaceOnApproach(1000000, 2000000, 360, 2, 2000, 360);
  EXPECT_EQ(north.x, 1000000);
  EXPECT_EQ(north.z, 2000000 - 2 * placement::kUnitsPerNauticalMile);
  EXPECT_EQ(north.heading, 65534);  // 360 x 182.04, truncated

  // Values out of range go to the nearest limit instead of wrapping: in 1 to 360, 0 becomes 1 and
  // 400 becomes 360.
  struct Case {
    int value, low, high, limited;
  } const limits[] = {{0, 1, 360, 1},     {400, 1, 360, 360}, {45000, 1, 30000, 30000},
                      {131, 0, 130, 130}, {29, 0, 28, 28},    {12, 0, 28, 12}};
  for (const Case& c : limits) EXPECT_EQ(LimitField(c.value, c.low, c.high), c.limited);
  // North is written as 360, so 0 wraps to 360, while 450 gives 450 - 360 = 90.
  EXPECT_EQ(WrapDegrees(0), 360);
  EXPECT_EQ(WrapDegrees(450), 90);
  EXPECT_EQ(WrapDegrees(90), 90);
  EXPECT_EQ(AngleToDegrees(DegreesToAngle(270)), 270);
}

TEST(Placement, KindTexts) {
  EXPECT_EQ(MapEnrouteDialog::KindTextId(station::kHighAltitude | 0x0040), 525u);
  EXPECT_EQ(MapEnrouteDialog::KindTextId(station::kLowAltitude | station::kDme), 522u);
  EXPECT_EQ(MapEnrouteDialog::KindTextId(station::kTerminal), 528u);
  EXPECT_EQ(MapEnrouteDialog::KindTextId(0), static_cast<uint32_t>(IDS_VOR_KIND_PLAIN));
  EXPECT_EQ(MapEnrouteDialog::KindTextId(station::kDme), static_cast<uint32_t>(IDS_VOR_KIND_DME));
}

// The script that plays the user and the dialog it is meant for. Run sets both before the modal
// loop starts.
std::function<void(plat::Hwnd)> gUser;
Dialog* gDialog = nullptr;

void Hook(plat::ModalLoop loop, plat::Hwnd window, void*) {
  if (loop == plat::ModalLoop::Dialog && gDialog && window == gDialog->GetWindow() && gUser) {
    // The script is taken out and cleared before it runs, so a modal loop entered from inside it
    // cannot start it again. A moved-from function has unspecified content, hence the explicit
    // null.
    auto user = std::move(gUser);
    gUser = nullptr;
    user(window);
    return;
  }
  msgbox::Answer(loop, window);
}

// Sends the command as a control would: id in the low word, notification code in the high word,
// control handle in lParam. The call returns after the handler has run, so a script can check the
// result on its next line.
void Press(plat::Hwnd dialog, int id, uint32_t code = 0) {
  plat::SendMessage(dialog, plat::kWmCommand, plat::MakeWParam(static_cast<uint32_t>(id), code),
                    reinterpret_cast<plat::LParam>(plat::GetDlgItem(dialog, id)));
}

// The caller picks the notification because fields are limited at different moments: the altitude
// is tried with kEnChange, radial and distance with kEnKillFocus.
void Type(plat::Hwnd dialog, int id, int value, uint32_t code) {
  plat::SetDlgItemInt(dialog, id, static_cast<uint32_t>(value), false);
  Press(dialog, id, code);
}

int Number(plat::Hwnd dialog, int id) {
  return static_cast<int>(plat::GetDlgItemInt(dialog, id, nullptr, false));
}

bool Checked(plat::Hwnd dialog, int id) {
  return plat::IsDlgButtonChecked(dialog, id) == plat::kBstChecked;
}

// The state flips before the notification, as with an automatic check box, so the handler reads
// the new state. Clicking a radio button that is already checked would clear it.
void Click(plat::Hwnd dialog, int id) {
  plat::CheckDlgButton(dialog, id, Checked(dialog, id) ? plat::kBstUnchecked : plat::kBstChecked);
  Press(dialog, id, plat::kBnClicked);
}

// Builds a table image for the parsers: a 4-byte record count, then the records back to back. They
// are copied as bytes, so Record must be trivially copyable.
template <class Record>
std::vector<uint8_t> Image(const std::vector<Record>& records) {
  std::vector<uint8_t> out(4 + records.size() * sizeof(Record));
  const int32_t count = static_cast<int32_t>(records.size());
  std::memcpy(out.data(), &count, 4);
  std::memcpy(out.data() + 4, records.data(), records.size() * sizeof(Record));
  return out;
}

// The radios, the chart view, the database and the resource library are globals that outlast a
// test, so SetUp puts them into a known state and TearDown empties or restores what the next test
// could trip over.
class PositionDialogsTest : public testsupport::ScratchTest {
 protected:
  void SetUp() override {
    plat::InitPlatform(0, nullptr);
    ScratchTest::SetUp();
    savedLibrary_ = gApplication.resourceLibrary;
    gApplication.resourceLibrary = plat::LoadResourceLibrary(KESTRO_BINARY_DIR "/data/eResources");
    // If this fails, the test body is skipped but TearDown still runs and puts the saved library
    // back.
    ASSERT_NE(gApplication.resourceLibrary, nullptr);
    msgbox::Reset();
    plat::InitCommonControls();
    plat::headless::SetModalHook(&Hook, nullptr);
    ResetMapProjection();
    ResetRadios();
    gMapView.Reset();
    gSetupTuneNav1 = gSetupTuneNav2 = 0;
    // 90 x 182.04 = 16383.6, and the added 0.5 makes the cast give 16384, an exact quarter turn.
    env.aircraft.heading = static_cast<uint16_t>(90 * 182.04 + 0.5);
    // Longitude counts westwards: at 122.22 the aircraft is west of the VOR at 122.0 on the same
    // latitude. It is therefore on the 270 radial, and heading 090 points at the station.
    LatLongToWorld(&env.aircraft.x, &env.aircraft.z, 37.72, 122.22);
    env.SetAltitudeFeet(3000);
    int32_t x = 0, z = 0;  // the record is packed: its fields take no pointers
    LatLongToWorld(&x, &z, 37.72, 122.0);
    vor.x = x;
    vor.z = z;
    std::memcpy(vor.ident, "OAK", 3);
    // The key is the frequency in hundredths: 11580 is shown as 115.80.
    vor.key = 11580;
    vor.flags = station::kVorType | station::kHighAltitude | station::kDme;
    ASSERT_TRUE(gNavAidDatabase.ParseVors(Image(std::vector<VorRecord>{vor}).data(),
                                          4 + sizeof(VorRecord)));
  }
  void TearDown() override {
    plat::headless::SetModalHook(nullptr, nullptr);
    gUser = nullptr;
    gDialog = nullptr;
    gMapView.Reset();
    gNavAidDatabase.FreeAll();
    gApplication.resourceLibrary = savedLibrary_;
    ScratchTest::TearDown();
  }
  // DoModal returns once the script has ended the dialog, so a script has to finish by pressing OK
  // or Cancel. The result is 1 for OK and 0 for Cancel.
  intptr_t Run(Dialog& dialog, std::function<void(plat::Hwnd)> user) {
    gDialog = &dialog;
    gUser = std::move(user);
    return dialog.DoModal(nullptr);
  }

  FakeNavEnvironment env;
  VorRecord vor{};
  plat::Hinstance savedLibrary_ = nullptr;
};

TEST_F(PositionDialogsTest, EnrouteOpensInboundAndLimitsItsFields) {
  MapEnrouteDialog dialog;
  dialog.SetVorIndex(0);
  EXPECT_EQ(Run(dialog,
                [](plat::Hwnd w) {
                  EXPECT_EQ(Number(w, IDC_MAP_RADIAL), 270);
                  EXPECT_EQ(Number(w, IDC_MAP_HEADING), 90);
                  EXPECT_EQ(Number(w, IDC_MAP_ALTITUDE), 3000);
                  EXPECT_TRUE(Checked(w, IDC_MAP_INBOUND));
                  char text[32] = {};
                  plat::GetDlgItemText(w, IDC_MAP_FREQUENCY, text, sizeof text);
                  EXPECT_STREQ(text, "115.80");
                  // The OBS box stays disabled until a NAV radio is chosen; the next test ticks
                  // NAV1 first for this reason.
                  EXPECT_FALSE(plat::IsWindowEnabled(plat::GetDlgItem(w, IDC_MAP_SET_OBS)));
                  Type(w, IDC_MAP_RADIAL, 0, plat::kEnKillFocus);
                  EXPECT_EQ(Number(w, IDC_MAP_RADIAL), 1);
                  Type(w, IDC_MAP_RADIAL, 400, plat::kEnKillFocus);
                  EXPECT_EQ(Number(w, IDC_MAP_RADIAL), 360);
                  Type(w, IDC_MAP_ALTITUDE, 45000, plat::kEnChange);
                  EXPECT_EQ(Number(w, IDC_MAP_ALTITUDE), 30000);
                  Type(w, IDC_MAP_DISTANCE, 131, plat::kEnKillFocus);
                  EXPECT_EQ(Number(w, IDC_MAP_DISTANCE), 130);
                  // The radial is 360 by now. Outbound flies along it, and inbound takes the
                  // reverse, 360 - 180 = 180.
                  Click(w, IDC_MAP_OUTBOUND);
                  EXPECT_EQ(Number(w, IDC_MAP_HEADING), 360);
                  Click(w, IDC_MAP_INBOUND);
                  EXPECT_EQ(Number(w, IDC_MAP_HEADING), 180);
                  Press(w, plat::kIdCancel);
                }),
            0);
}

TEST_F(PositionDialogsTest, EnrouteOkTunesNav1AndPlacesOnTheRadial) {
  MapEnrouteDialog dialog;
  dialog.SetVorIndex(0);
  EXPECT_EQ(Run(dialog,
                [](plat::Hwnd w) {
                  Click(w, IDC_MAP_NAV1);
                  EXPECT_TRUE(plat::IsWindowEnabled(plat::GetDlgItem(w, IDC_MAP_SET_OBS)));
                  Click(w, IDC_MAP_SET_OBS);
                  // The radial keeps its opening value of 270, so the expected place is five miles
                  // west of the VOR.
                  Type(w, IDC_MAP_DISTANCE, 5, plat::kEnKillFocus);
                  Press(w, plat::kIdOk);
                }),
            1);
  EXPECT_EQ(gSetupTuneNav1, 1);
  EXPECT_EQ(gRadioPanel.nav1Radio.GetActiveValue(), 1580);  // the head keeps 15.80
  EXPECT_EQ(gNavRadios.GetObs1(), 90);                      // inbound on the 270 radial
  EXPECT_EQ(gMapView.GetAircraftX(), vor.x - kFiveMiles);
  EXPECT_NEAR(gMapView.GetAircraftZ(), vor.z, 1);
  EXPECT_EQ(gMapView.GetAircraftHeading(), 16384);
}

TEST_F(PositionDialogsTest, ApproachStartsAtTheGlideslopeAndLimitsTheDistance) {
  IlsRecord ils{};
  std::memcpy(ils.ident, "IOAK", 4);
  ils.key = 10990;
  ils.flags = station::kIls | station::kLocalizer | station::kGlideslope;
  int32_t gx = 0, gz = 0;
  LatLongToWorld(&gx, &gz, 37.70, 122.23);
  ils.referenceX = gx;
  ils.referenceZ = gz;
  // The station stands 100000 units east of its glideslope point, so a distance measured from the
  // wrong one of the two would miss the expected x.
  ils.x = ils.referenceX + 100000;
  ils.z = ils.referenceZ;
  ils.localizerCourse = 16384;  // 090, no variation without grids
  ASSERT_TRUE(
      gNavAidDatabase.ParseIls(Image(std::vector<IlsRecord>{ils}).data(), 4 + sizeof(IlsRecord)));
  MapApproachDialog dialog;
  dialog.SetIlsIndex(0);
  EXPECT_EQ(Run(dialog,
                [](plat::Hwnd w) {
                  EXPECT_TRUE(Checked(w, IDC_MAP_FROM_GLIDESLOPE));
                  EXPECT_FALSE(plat::IsWindowEnabled(plat::GetDlgItem(w, IDC_MAP_FROM_MARKER)));
                  EXPECT_EQ(Number(w, IDC_MAP_COURSE), 90);
                  Type(w, IDC_MAP_APPR_DISTANCE, 29, plat::kEnKillFocus);
                  EXPECT_EQ(Number(w, IDC_MAP_APPR_DISTANCE), 28);
                  Type(w, IDC_MAP_APPR_DISTANCE, 5, plat::kEnKillFocus);
                  Press(w, plat::kIdOk);
                }),
            1);
  // The script chooses no radio, yet OK tunes NAV1. The active value leaves out the leading 100
  // MHz: 10990 - 10000 = 990.
  EXPECT_EQ(gRadioPanel.nav1Radio.GetActiveValue(), 990);
  EXPECT_EQ(gMapView.GetAircraftX(), ils.referenceX - kFiveMiles);
  EXPECT_NEAR(gMapView.GetAircraftZ(), ils.referenceZ, 1);
}

TEST_F(PositionDialogsTest, TheToolbarHasTheRegionsButtonsAndCancelMovesNothing) {
  for (int region : {0, 1}) {
    gMapView.Reset();
    gMapView.SetRegion(region);
    PositionAircraftDialog dialog;
    int buttons = 0;
    EXPECT_EQ(Run(dialog,
                  [&](plat::Hwnd w) {
                    buttons = static_cast<int>(
                        plat::SendMessage(dialog.GetToolbar(), plat::kTbButtonCount, 0, 0));
                    EXPECT_TRUE(gMapView.IsSetUp());
                    // The symbol is moved before Cancel so that there is a change to drop; the
                    // placement kind must still be none afterwards.
                    gMapView.SetTarget(gMapView.GetTargetLat() + 0.1, gMapView.GetTargetLon());
                    Press(w, plat::kIdCancel);
                  }),
              0);
    EXPECT_EQ(buttons, PositionAircraftDialog::ButtonCount(region)) << region;
    EXPECT_EQ(gMapView.GetPlacementKind(), kPlacementNone);
    EXPECT_FALSE(gMapView.IsSetUp());
  }
  EXPECT_EQ(PositionAircraftDialog::ButtonCount(0), 20);
  EXPECT_EQ(PositionAircraftDialog::ButtonCount(1), 19);
}

TEST_F(PositionDialogsTest, OkAppliesAMovedSymbolAsALatitudeAndLongitude) {
  PositionAircraftDialog dialog;
  EXPECT_EQ(Run(dialog,
                [](plat::Hwnd w) {
                  gMapView.SetTarget(gMapView.GetTargetLat() + 0.1, gMapView.GetTargetLon());
                  Press(w, plat::kIdOk);
                }),
            1);
  EXPECT_EQ(gMapView.GetPlacementKind(), kPlacementLatLong);
  // The target is read after the dialog has closed, so it has to survive the chart's teardown.
  // Both sides use the same conversion, which is why the comparison is exact.
  int32_t x = 0, z = 0;
  LatLongToWorld(&x, &z, gMapView.GetTargetLat(), gMapView.GetTargetLon());
  EXPECT_EQ(gMapView.GetAircraftX(), x);
  EXPECT_EQ(gMapView.GetAircraftZ(), z);
}

}  // namespace

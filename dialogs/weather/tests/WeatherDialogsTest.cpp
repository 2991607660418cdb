/*
 * Drives the four weather dialogs through their real modal loops without a user and checks what
 * each one leaves in the world's weather. A test hands Run a script; Hook runs it once when that
 * dialog enters its loop, and the script types, spins and presses by sending the messages that
 * controls would send. The script has to end by pressing OK or Cancel, as DoModal returns only
 * when the dialog closes: the tests expect 1 for OK and 0 for Cancel. gUser and gDialog carry the
 * script and its dialog from Run to Hook, and TearDown clears them together with the hook.
 */
#include "dialogs/weather/WeatherDialogs.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/Application.h"
#include "app/services/CockpitServices.h"
#include "app/tests/MessageBoxDriver.h"
#include "atc/AtcState.h"
#include "navigation/FlightPlan.h"
#include "navigation/PlanWeather.h"
#include "platform/backend/Headless.h"
#include "platform/controls/Button.h"
#include "platform/controls/CommonControls.h"
#include "platform/controls/Edit.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/ListView.h"
#include "platform/controls/Trackbar.h"
#include "platform/controls/UpDown.h"
#include "platform/dialog/Dialog.h"
#include "platform/kernel/System.h"
#include "platform/resources/Resources.h"
#include "platform/window/Window.h"
#include "resources/common/ids.h"
#include "testsupport/ScopedService.h"
#include "testsupport/ScratchFolder.h"
#include "world/weather/Weather.h"
#include "world/weather/WeatherSubsystem.h"

namespace {

// Holds the pending script for one dialog run. It is empty again from the moment Hook picks it up.
std::function<void(plat::Hwnd)> gUser;
Dialog* gDialog = nullptr;

// Called from within a modal loop. The script runs only for the dialog that Run was given; a
// message box, or a further pass after the script has gone, is left to msgbox::Answer.
void Hook(plat::ModalLoop loop, plat::Hwnd window, void*) {
  if (loop == plat::ModalLoop::Dialog && gDialog && window == gDialog->GetWindow() && gUser) {
    // The script is taken out before it runs, because pressing a button inside it can enter
    // another modal loop and come back here. A moved-from std::function has no specified content,
    // hence the explicit null on the next line.
    auto user = std::move(gUser);
    gUser = nullptr;
    user(window);
    return;
  }
  msgbox::Answer(loop, window);
}

// Builds a WM_COMMAND as a control does: the id in the low word, the notification code in the high
// word and the control's handle in lParam. The default code 0 is a button click.
void Press(plat::Hwnd dialog, int id, uint32_t code = 0) {
  plat::SendMessage(dialog, plat::kWmCommand, plat::MakeWParam(static_cast<uint32_t>(id), code),
                    reinterpret_cast<plat::LParam>(plat::GetDlgItem(dialog, id)));
}

// Setting the text alone does not coerce it; the dialogs do that when a field loses the focus, so
// the kill-focus notice follows at once.
void Type(plat::Hwnd dialog, int id, int value) {
  plat::SetDlgItemInt(dialog, id, static_cast<uint32_t>(value), true);
  Press(dialog, id, plat::kEnKillFocus);
}

// The final true reads the text as signed, which the temperatures below zero need.
int Number(plat::Hwnd dialog, int id) {
  return static_cast<int>(plat::GetDlgItemInt(dialog, id, nullptr, true));
}

// Reads at most 63 characters and the terminator. Used where Number would lose something, such as
// the two digits of the hundredths or a decimal point.
std::string Text(plat::Hwnd dialog, int id) {
  char text[64] = {};
  plat::GetDlgItemText(dialog, id, text, sizeof text);
  return text;
}

// Imitates the notice an up-down control sends before it moves: the position it has now and the
// step it is about to take. The notice lives on the stack, which is enough because SendMessage
// returns only after it is handled.
void Spin(plat::Hwnd dialog, int spin, int position, int delta) {
  plat::NmUpDown notice;
  notice.hdr.hwndFrom = plat::GetDlgItem(dialog, spin);
  notice.hdr.idFrom = static_cast<uintptr_t>(spin);
  notice.hdr.code = plat::kUdnDeltaPos;
  notice.iPos = position;
  notice.iDelta = delta;
  plat::SendMessage(dialog, plat::kWmNotify, static_cast<plat::WParam>(spin),
                    reinterpret_cast<plat::LParam>(&notice));
}

// Stands in for the cockpit and keeps the last altimeter setting. SetUp puts 0 there, so a later 0
// means that no other setting arrived.
class RecordingCockpit : public svc::CockpitService {
 public:
  void SetAltimeterSetting(int16_t setting) override { altimeter = setting; }
  int altimeter = 0;
};

class WeatherDialogsTest : public testsupport::ScratchTest {
 protected:
  // Brings up the platform, the resources, the modal hook and the weather member in that order,
  // then gives the weather known values that the tests compare against.
  void SetUp() override {
    plat::InitPlatform(0, nullptr);
    ScratchTest::SetUp();
    // Saved before anything can fail, since TearDown puts this value back even when an assertion
    // below ends SetUp early.
    savedLibrary_ = gApplication.resourceLibrary;
    gApplication.resourceLibrary = plat::LoadResourceLibrary(KESTRO_BINARY_DIR "/data/eResources");
    ASSERT_NE(gApplication.resourceLibrary, nullptr);
    msgbox::Reset();
    plat::InitCommonControls();
    plat::headless::SetModalHook(&Hook, nullptr);
    // GetWeather is used a few lines below, so the member has to exist first.
    ASSERT_TRUE(members.Create(svc::WorldMember::Weather));
    // Pressure is held in hundredths of an inch: 2992 shows as 29 and 92 in the two fields.
    Weather::SetPressure(2992);
    Weather::SetTemperatureF(59);
    GetWeather()->SetSurfaceWindSpeed(30);
    GetWeather()->SetSurfaceWindGust(35);
    cockpit.altimeter = 0;
  }
  void TearDown() override {
    members.Destroy(svc::WorldMember::Weather);
    // The hook and both globals outlive the fixture object. Left set, they would point a later
    // modal loop at a dialog that is gone.
    plat::headless::SetModalHook(nullptr, nullptr);
    gUser = nullptr;
    gDialog = nullptr;
    gApplication.resourceLibrary = savedLibrary_;
    ScratchTest::TearDown();
  }
  // Blocks until the script closes the dialog, then gives back DoModal's result. The dialog is
  // held by address only, so it must live through the call.
  intptr_t Run(Dialog& dialog, std::function<void(plat::Hwnd)> user) {
    gDialog = &dialog;
    gUser = std::move(user);
    return dialog.DoModal(nullptr);
  }

  WeatherMembers members{nullptr};
  RecordingCockpit cockpit;
  // Declared after cockpit, so it is destroyed first and never outlives the object it points to.
  testsupport::ScopedService<svc::CockpitService> scoped{&cockpit};
  plat::Hinstance savedLibrary_ = nullptr;
};

// Walks through the surface fields in one run. The order matters, because each step starts from
// the values the earlier ones left.
TEST_F(WeatherDialogsTest, SurfaceFieldsAreCoercedAsTheyLoseTheFocus) {
  SurfaceConditionsDialog dialog;
  // Starts at 1 so that the 0 expected after OK shows that new surface weather discards the
  // composed ATIS.
  atc::gAtc.atisComposed = 1;
  EXPECT_EQ(Run(dialog,
                [](plat::Hwnd w) {
                  EXPECT_EQ(Number(w, IDC_SC_INCHES), 29);
                  EXPECT_EQ(Text(w, IDC_SC_HUNDREDTHS), "92");
                  EXPECT_EQ(Number(w, IDC_SC_SPEED), 30);
                  // 29.05 is still in range, but 27 inches is not: 27.05 is raised to 28 inches,
                  // and the hundredths then to 10, giving the lowest setting, 28.10.
                  Type(w, IDC_SC_HUNDREDTHS, 5);
                  Type(w, IDC_SC_INCHES, 27);
                  EXPECT_EQ(Number(w, IDC_SC_INCHES), 28);
                  EXPECT_EQ(Text(w, IDC_SC_HUNDREDTHS), "10");
                  // Inches and hundredths share one spin control, so the focus notice tells the
                  // dialog which of them to step. From 28 one step down wraps to 31, and the
                  // hundredths stay at 10.
                  Press(w, IDC_SC_INCHES, plat::kEnSetFocus);
                  Spin(w, IDC_SC_PRESSURE_SPIN, 28, -1);
                  EXPECT_EQ(Number(w, IDC_SC_INCHES), 31);
                  // A typed value is clamped, 130 to 120, while a spun one wraps: 120 plus 1
                  // passes the top and comes round to -50.
                  Type(w, IDC_SC_TEMPERATURE, 130);
                  EXPECT_EQ(Number(w, IDC_SC_TEMPERATURE), 120);
                  Spin(w, IDC_SC_TEMPERATURE_SPIN, 120, 1);
                  EXPECT_EQ(Number(w, IDC_SC_TEMPERATURE), -50);
                  Type(w, IDC_SC_TEMPERATURE, 50);
                  // (50 - 32) * 5 / 9 is 10.
                  EXPECT_NE(Text(w, IDC_SC_CELSIUS).find("(10 "), std::string::npos);
                  // A gust can't be below the wind speed, which is still 30 here.
                  Type(w, IDC_SC_GUST, 20);
                  EXPECT_EQ(Number(w, IDC_SC_GUST), 30);
                  Type(w, IDC_SC_DIRECTION, 400);
                  EXPECT_EQ(Number(w, IDC_SC_DIRECTION), 360);
                  // The same rule from the other side: raising the speed to 40 pulls the gust up
                  // from 30.
                  Type(w, IDC_SC_SPEED, 40);
                  EXPECT_EQ(Number(w, IDC_SC_GUST), 40);
                  // CheckDlgButton changes the mark only. The click is sent separately so that the
                  // dialog handles it and enables the gust field.
                  plat::CheckDlgButton(w, IDC_SC_GUSTY, plat::kBstChecked);
                  Press(w, IDC_SC_GUSTY, plat::kBnClicked);
                  EXPECT_TRUE(plat::IsWindowEnabled(plat::GetDlgItem(w, IDC_SC_GUST)));
                  Press(w, plat::kIdOk);
                }),
            1);
  const Weather& weather = *GetWeather();
  // 31 inches and 10 hundredths make 3110, and the cockpit's altimeter receives the same number as
  // the weather.
  EXPECT_EQ(Weather::GetPressure(), 3110);
  EXPECT_EQ(cockpit.altimeter, 3110);
  EXPECT_EQ(Weather::GetTemperatureF(), 50);
  EXPECT_EQ(weather.GetSurfaceWindSpeed(), 40);
  EXPECT_EQ(weather.GetSurfaceWindGust(), 40);
  EXPECT_EQ(weather.GetSurfaceWindCharacter(), 1);
  EXPECT_EQ(atc::gAtc.atisComposed, 0);
}

// The edits are valid and would be stored by OK, so the old values afterwards show that the dialog
// writes nothing before it is confirmed.
TEST_F(WeatherDialogsTest, SurfaceCancelChangesNothing) {
  SurfaceConditionsDialog dialog;
  atc::gAtc.atisComposed = 1;
  EXPECT_EQ(Run(dialog,
                [](plat::Hwnd w) {
                  Type(w, IDC_SC_SPEED, 80);
                  Type(w, IDC_SC_TEMPERATURE, 90);
                  Press(w, plat::kIdCancel);
                }),
            0);
  EXPECT_EQ(GetWeather()->GetSurfaceWindSpeed(), 30);
  EXPECT_EQ(Weather::GetTemperatureF(), 59);
  EXPECT_EQ(cockpit.altimeter, 0);
  EXPECT_EQ(atc::gAtc.atisComposed, 1);
}

}  // namespace

namespace {

// With instrument conditions chosen the layer fields are disabled, and OK must leave the layers as
// they were instead of storing what those fields show.
TEST_F(WeatherDialogsTest, CloudsInInstrumentConditionsStoreTheVisibilityOnly) {
  Weather& weather = *GetWeather();
  // Values set beforehand, so that an unwanted write to the layer would be seen at the end.
  weather.GetCloudLayer(1).SetBase(8000);
  weather.GetCloudLayer(1).SetThickness(1000);
  weather.GetCloudLayer(1).SetCoverage(4);
  CloudsAndVisibilityDialog dialog;
  EXPECT_EQ(Run(dialog,
                [](plat::Hwnd w) {
                  plat::CheckDlgButton(w, IDC_CL_IMC_MODE, plat::kBstChecked);
                  Press(w, IDC_CL_IMC_MODE, plat::kBnClicked);
                  EXPECT_FALSE(plat::IsWindowEnabled(plat::GetDlgItem(w, IDC_CL_BASE_1)));
                  EXPECT_TRUE(plat::IsWindowEnabled(plat::GetDlgItem(w, IDC_CL_VISIBILITY)));
                  // The slider counts in tenths, so position 5 is a visibility of 0.5. The scroll
                  // message that a drag would cause is sent by hand after it.
                  plat::SendDlgItemMessage(w, IDC_CL_VISIBILITY, plat::kTbmSetPos, 1, 5);
                  plat::SendMessage(
                      w, plat::kWmHScroll, 0,
                      reinterpret_cast<plat::LParam>(plat::GetDlgItem(w, IDC_CL_VISIBILITY)));
                  EXPECT_EQ(Text(w, IDC_CL_VISIBILITY_TEXT), "0.5");
                  Press(w, plat::kIdOk);
                }),
            1);
  EXPECT_TRUE(weather.IsImc());
  EXPECT_DOUBLE_EQ(weather.GetImcVisibility(), 0.5);
  EXPECT_EQ(weather.GetCloudLayer(1).GetBase(), 8000);
  EXPECT_EQ(weather.GetCloudLayer(1).GetThickness(), 1000);
  EXPECT_EQ(weather.GetCloudLayer(1).GetCoverage(), 4);
}

// Each layer's base stays within its own band of heights, and a coverage the combo box does not
// offer must come through OK unchanged.
TEST_F(WeatherDialogsTest, CloudFieldsWrapInTheirBandsAndAnUnlistedCoverageSurvives) {
  Weather& weather = *GetWeather();
  // Instrument mode is switched off first, as OK would otherwise leave the layers alone.
  weather.SetImc(0);
  weather.GetCloudLayer(2).SetBase(25000);
  weather.GetCloudLayer(2).SetCoverage(7);
  weather.GetCloudLayer(0).SetBase(6499);
  weather.GetCloudLayer(0).SetCoverage(3);
  CloudsAndVisibilityDialog dialog;
  EXPECT_EQ(Run(dialog,
                [](plat::Hwnd w) {
                  // Coverage 7 matches no entry, so nothing is selected. OK has to take that -1 as
                  // "keep the old value" and not as a coverage.
                  EXPECT_EQ(
                      plat::SendDlgItemMessage(w, IDC_CL_COVERAGE_2, plat::kCbGetCurSel, 0, 0), -1);
                  // Layer 0 starts at 6499, the top of its band, so one step up wraps to the
                  // bottom, 100.
                  Spin(w, IDC_CL_BASE_SPIN_0, 0, 1);
                  EXPECT_EQ(Number(w, IDC_CL_BASE_0), 100);
                  Type(w, IDC_CL_BASE_1, 6500);
                  // The cloud may reach no higher than the top of the band: 19999 - 6500 leaves
                  // 13499 of the 20000 typed.
                  Type(w, IDC_CL_THICKNESS_1, 20000);
                  EXPECT_EQ(Number(w, IDC_CL_THICKNESS_1), 13499);
                  Press(w, plat::kIdOk);
                }),
            1);
  EXPECT_EQ(weather.GetCloudLayer(2).GetCoverage(), 7);
  EXPECT_EQ(weather.GetCloudLayer(0).GetBase(), 100);
  EXPECT_EQ(weather.GetCloudLayer(0).GetCoverage(), 3);
  EXPECT_EQ(weather.GetCloudLayer(1).GetThickness(), 13499);
}

TEST_F(WeatherDialogsTest, CloudsCancelChangesNothing) {
  Weather& weather = *GetWeather();
  weather.GetCloudLayer(0).SetBase(3000);
  CloudsAndVisibilityDialog dialog;
  EXPECT_EQ(Run(dialog,
                [](plat::Hwnd w) {
                  Type(w, IDC_CL_BASE_0, 5000);
                  Press(w, plat::kIdCancel);
                }),
            0);
  EXPECT_EQ(weather.GetCloudLayer(0).GetBase(), 3000);
}

}  // namespace

namespace {

// A button in the indeterminate state counts as not checked.
bool Checked(plat::Hwnd dialog, int id) {
  return plat::IsDlgButtonChecked(dialog, id) == plat::kBstChecked;
}

// The mask limits the change to the selection bit. Other rows keep theirs, so several calls build
// up a multiple selection, and on = false takes one row out again.
void SelectRow(plat::Hwnd w, int row, bool on = true) {
  plat::LvItem state;
  state.stateMask = plat::kLvisSelected;
  state.state = on ? plat::kLvisSelected : 0;
  plat::SendDlgItemMessage(w, IDC_WA_LIST, plat::kLvmSetItemState, static_cast<plat::WParam>(row),
                           reinterpret_cast<plat::LParam>(&state));
}

// Rows count from 0 and wind layers from 1 here, so row 4 shows layer 5; layer 0, the surface, is
// not in the list.
TEST_F(WeatherDialogsTest, WindsAloftApplyFillsTheSelectedRowsAndOkStoresThem) {
  Weather& weather = *GetWeather();
  weather.GetWindLayer(5).SetSpeed(33);
  weather.GetWindLayer(5).SetCharacter(1);
  weather.GetWindLayer(5).SetGustSpeed(44);
  WindsAloftDialog dialog;
  EXPECT_EQ(Run(dialog,
                [](plat::Hwnd w) {
                  // Choosing a row shows its values, taken from the table.
                  SelectRow(w, 4);
                  EXPECT_EQ(Number(w, IDC_WA_SPEED), 33);
                  EXPECT_EQ(Number(w, IDC_WA_GUST), 44);
                  EXPECT_TRUE(Checked(w, IDC_WA_GUSTY));
                  // Row 4 has to leave the selection, or Apply would overwrite layer 5 as well.
                  SelectRow(w, 4, false);
                  SelectRow(w, 2);
                  SelectRow(w, 3);
                  Type(w, IDC_WA_SPEED, 20);
                  // The gust is lifted to the speed just typed, from 10 to 20.
                  Type(w, IDC_WA_GUST, 10);
                  EXPECT_EQ(Number(w, IDC_WA_GUST), 20);
                  // Apply copies the fields into the selected rows of the dialog's own table. The
                  // weather gets that table only with OK.
                  Press(w, IDC_WA_APPLY);
                  Press(w, plat::kIdOk);
                }),
            1);
  EXPECT_EQ(weather.GetWindLayer(3).GetSpeed(), 20);
  EXPECT_EQ(weather.GetWindLayer(4).GetSpeed(), 20);
  EXPECT_EQ(weather.GetWindLayer(4).GetGustSpeed(), 20);
  // The layers on both sides of the selection must be untouched.
  EXPECT_EQ(weather.GetWindLayer(2).GetSpeed(), 0);
  EXPECT_EQ(weather.GetWindLayer(5).GetSpeed(), 33);
}

// Apply has already changed the table when Cancel is pressed, so the unchanged layer proves that
// the table is a copy.
TEST_F(WeatherDialogsTest, WindsAloftCancelDiscardsTheTable) {
  WindsAloftDialog dialog;
  EXPECT_EQ(Run(dialog,
                [](plat::Hwnd w) {
                  SelectRow(w, 0);
                  Type(w, IDC_WA_SPEED, 60);
                  Press(w, IDC_WA_APPLY);
                  Press(w, plat::kIdCancel);
                }),
            0);
  EXPECT_EQ(GetWeather()->GetWindLayer(1).GetSpeed(), 0);
}

// Copies a list box's lines while its dialog still exists. The get-text message carries no buffer
// size, so a line has to fit in 256 bytes with its terminator; a negative count gives no lines.
std::vector<std::string> Lines(plat::Hwnd dialog, int list) {
  std::vector<std::string> lines;
  const auto count = plat::SendDlgItemMessage(dialog, list, plat::kLbGetCount, 0, 0);
  for (int i = 0; i < count; ++i) {
    char text[256] = {};
    plat::SendDlgItemMessage(dialog, list, plat::kLbGetText, static_cast<plat::WParam>(i),
                             reinterpret_cast<plat::LParam>(text));
    lines.emplace_back(text);
  }
  return lines;
}

// Adds the wind description words and an empty flight plan to the fixture for the briefing dialog.
class WxBriefingTest : public WeatherDialogsTest {
 protected:
  void SetUp() override {
    // Comes first, because the words are loaded with the resource library that the base fixture
    // puts in place.
    WeatherDialogsTest::SetUp();
    LoadWindDescriptionWords();
    gFlightPlan.Clear();
  }
  void TearDown() override {
    // The plan and the destination weather are globals, so they are emptied here to keep one
    // test's route out of the next.
    gFlightPlan.Clear();
    gFlightPlan.SetActive(0);
    gDestinationWeather = Weather();
    WeatherDialogsTest::TearDown();
  }
};

// Gives the destination a ground height of its own and checks that its list leaves out the winds
// below that height.
TEST_F(WxBriefingTest, ListsEachSectionWithTheWindsAboveItsGround) {
  ASSERT_EQ(gFlightPlan.InsertNode(plannode::kIntersection, "DEPRT", 0), 1);
  ASSERT_EQ(gFlightPlan.InsertNode(plannode::kIntersection, "HIGHAPT", 1), 1);
  gFlightPlan.SetActive(1);
  PlanEnviron environ;
  // Temperatures are in 256ths of a degree, so this is 12 degrees.
  environ.destination.temperature = 12 * 256;
  environ.destination.cloud1Cover = 8;
  environ.destination.cloud1Base = 9000;
  environ.destination.wind[0][1] = 1500;  // the destination's ground, metres
  gFlightPlan.SetEnviron(environ);
  for (int i = 0; i < Weather::kWindLayers; ++i) gDestinationWeather.GetWindLayer(i).SetSpeed(10);

  WxBriefingDialog dialog;
  std::vector<std::string> departure, enRoute, destination;
  // The lists are copied out inside the script, since the windows are gone once Run returns.
  EXPECT_EQ(Run(dialog,
                [&](plat::Hwnd w) {
                  departure = Lines(w, IDC_WX_DEPARTURE);
                  enRoute = Lines(w, IDC_WX_EN_ROUTE);
                  destination = Lines(w, IDC_WX_DESTINATION);
                  Press(w, plat::kIdOk);
                }),
            1);
  ASSERT_FALSE(departure.empty());
  // rfind with position 0 can match only at the start, so a result of 0 means that the line begins
  // with the text.
  EXPECT_EQ(departure[0].rfind("DEPRT: ", 0), 0u) << departure[0];
  ASSERT_FALSE(enRoute.empty());
  EXPECT_EQ(enRoute[0].rfind("Temperature", 0), 0u) << enRoute[0];
  // Layers 2 to 9 lie above 1500 m: the label and two, then three and three.
  ASSERT_EQ(destination.size(), 5u);
  // The literal is split because a hex escape takes in every hex digit that follows: \xB0C would
  // be read as one character.
  EXPECT_EQ(destination[0],
            "HIGHAPT: Temperature 12\xB0"
            "C");
  EXPECT_NE(destination[1].find("overcast at 9000 ft"), std::string::npos) << destination[1];
  // 1500 m is about 4921 ft, so the layer at 3000 ft is dropped and 6000 comes first.
  EXPECT_EQ(destination[2].rfind("Winds aloft: 6000", 0), 0u) << destination[2];
}

TEST_F(WxBriefingTest, NoPlanLeavesTheListsEmpty) {
  WxBriefingDialog dialog;
  // Starts at 1, so the test also fails if the script never runs.
  size_t lines = 1;
  EXPECT_EQ(Run(dialog,
                [&](plat::Hwnd w) {
                  lines = Lines(w, IDC_WX_DEPARTURE).size() + Lines(w, IDC_WX_EN_ROUTE).size() +
                          Lines(w, IDC_WX_DESTINATION).size();
                  Press(w, plat::kIdCancel);
                }),
            0);
  EXPECT_EQ(lines, 0u);
}

}  // namespace

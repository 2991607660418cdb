// The facility pages, the nav-aid sheet with its set-up dialogs and the airports wizard,
// run for real over a small directory of our own beside the generated region: what the
// pages show, the set-up arithmetic, the lists, the placements and the starts.
#include "dialogs/facility/tests/FacilityTestSupport.h"

#include "app/services/AircraftServices.h"
#include "app/services/AtcServices.h"
#include "atc/AirportData.h"
#include "atc/AtcController.h"
#include "atc/AtcState.h"
#include "atc/tests/ScriptedContext.h"
#include "dialogs/facility/FacilityPages.h"
#include "dialogs/facility/StationSetup.h"
#include "navigation/FlightPlan.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/UpDown.h"

namespace {

using namespace factest;

// The aircraft as the shell's flight-model record holds it.
struct Aircraft : svc::FlightModelService {
  // The setters write x, z, altitude and heading, while y is touched by none of them. A test that
  // wants the set-up dialogs to show a certain altitude must therefore fill y itself, as
  // SetAltitude does not feed GetPositionY.
  int32_t x = 0, z = 0, y = 0, altitude = 0;
  uint16_t heading = 0;
  int moves = 0;
  void SetPosition(int32_t px, int32_t pz) override {
    x = px;
    z = pz;
    ++moves;
  }
  void SetAltitude(int32_t a) override { altitude = a; }
  void SetHeading(uint16_t h) override { heading = h; }
  uint16_t GetHeading() override { return heading; }
  int32_t GetPositionY() override { return y; }
  int32_t GetTerrainOffset() override { return 0; }
};

// Frequencies are four BCD digits without the leading 1, so 0x2550 shows as 125.50. A zero leaves
// that service out of the page's text, as Alpha's clearance, approach and departure show.
AirportDetailHead Head(uint16_t atis, uint16_t second, uint16_t ground, uint16_t tower,
                       uint16_t approach, uint16_t departure, int16_t elevation, uint8_t flags) {
  AirportDetailHead h{};
  h.atis = atis;
  h.second = second;
  h.ground = ground;
  h.tower = tower;
  h.approach = approach;
  h.departure = departure;
  h.elevation = elevation;
  h.flags = flags;
  return h;
}

template <class T>
std::vector<uint8_t> Station(uint16_t bcd, int32_t x, int32_t z) {
  return Bytes(T{bcd, x, z});
}

// Rows: airports Alpha, Bravo, Charlie (its detail lies past the file); VORs KSAB, KSBB,
// Nowhere, Oakland, KSCC and thirty more; one NDB; ILS Oakland 30 and one whose ident no record
// has; one intersection.
std::string SmallDirectory() {
  // The low six bits of a runway id are the number and the top two the side. 0x5B is 64 + 27 and
  // shows as 27L, 0xC3 is 192 + 3 and shows as 3C, and 0x09 has no side. The idents cover a plain
  // one, one starting with a digit, one filling all five characters and an empty one.
  const std::vector<RunwayRecord> alpha = {
      Runway(0x5B, 5000, 150, "IABC"), Runway(0x09, 3000, 75, "1ABC"),
      Runway(0xC3, 4000, 100, "IABCD"), Runway(0x5A, 2000, 60, "")};
  // Order matters here, because the tests address stations by their row within a kind: VOR row 2
  // is Nowhere, row 3 Oakland and row 4 KSCC. A new record belongs behind the existing ones of its
  // kind, and one put in front of KSCC also shifts the insertion index 7 used below.
  std::vector<Record> records = {
      {facility::kAirport, "Alpha Field (KAAA)",
       Airport(Head(0x2550, 0, 0x2170, 0x1810, 0, 0, -12, 0x41), alpha)},
      {facility::kAirport, "Bravo Field (KBBB)",
       Airport(Head(0x2550, 0x2180, 0x2170, 0x1810, 0x2400, 0x2400, 9, 0x81),
               {Runway(0x5C, 6000, 150, "")})},
      {facility::kVor | 2 << 4, "KSAB (KSA)", Bytes(StationDetail{0x1120, 10, 10})},
      {facility::kVor | 2 << 4, "KSBB (KSB)", Bytes(StationDetail{0x1130, 20, 20})},
      {facility::kVor | 1 << 4, "Nowhere (NOW)", Bytes(StationDetail{0x0800, 30, 30})},
      {facility::kVor | 2 << 4, "Oakland (OAK)", Bytes(StationDetail{0x1680, 40000, -80000})},
      {facility::kVor | 2 << 4, "KSCC (KSC)", Bytes(StationDetail{0x1140, 50, 50})},
      {facility::kNdb, "Beacon (BCN)", Bytes(StationDetail{0x0375, 60000, 70000})},
      {facility::kIlsKind | 1 << 4, "KOAK 30 (IINB)", Bytes(StationDetail{0x0870, 1, 2})},
      {facility::kIlsKind | 1 << 4, "Nowhere (I-XYZ) Rwy 9", Bytes(StationDetail{0x0950, 3, 4})},
      {facility::kIntersection, "ALTAM", Bytes(IntersectionDetail{-5000, 9000})},
      {facility::kAirport, "Charlie (KCCC)", {}},
  };
  // Enough VORs after them that the list scrolls.
  for (int i = 0; i < 30; ++i)
    records.insert(records.begin() + 7,
                   Record{facility::kVor | 1 << 4, "Zulu " + std::to_string(40 - i),
                          Bytes(StationDetail{0x1200, 0, 0})});
  // Each insertion at index 7 pushes the earlier ones down, so the extra rows run from Zulu 11 to
  // Zulu 40. They sit between KSCC and the NDB and leave VOR rows 0 to 4 where they were.
  return Directory(records);
}

// Returning 0 leaves every message to the default dialog handling. Pages made with this procedure
// do nothing by themselves, so the tests call the directory's methods on them directly.
intptr_t NoProc(plat::Hwnd, uint32_t, plat::WParam, plat::LParam) { return 0; }

// The list box copies the text without being told the buffer's size, so rows in the test data must
// stay under 128 characters. The buffer starts zeroed, which makes a row that does not exist come
// back as an empty string.
std::string Row(plat::Hwnd page, int list, int row) {
  char text[128] = {};
  plat::SendDlgItemMessage(page, list, plat::kLbGetText, static_cast<plat::WParam>(row),
                           reinterpret_cast<plat::LParam>(text));
  return text;
}

int Selection(plat::Hwnd page, int list) {
  return static_cast<int>(plat::SendDlgItemMessage(page, list, plat::kLbGetCurSel, 0, 0));
}

// Setting the selection by message sends no notification to the parent, so the press that follows
// delivers the code a real click would. Passing the double-click code instead takes the page's
// shortcut to its set-up dialog.
void Choose(plat::Hwnd page, int list, int row, uint32_t code = plat::kLbnSelChange) {
  plat::SendDlgItemMessage(page, list, plat::kLbSetCurSel, static_cast<plat::WParam>(row), 0);
  Press(page, list, code);
}

class FacilityDialogsTest : public FacilityFixture {
 protected:
  // The base fixture goes first, then the small directory is mounted, and only then are the
  // dialogs installed. Tests that build pages by hand must still open the directory themselves.
  void SetUp() override {
    FacilityFixture::SetUp();
    MountRegion(SmallDirectory());
    InstallFacilityDialogs();
  }
  // Windows go in reverse order of creation. The host was recorded first and is the parent of the
  // pages, so destroying it first would take the pages along and leave dead handles in the list.
  void TearDown() override {
    SetFacilityDialogRunners(nullptr, nullptr);
    for (auto w = made_.rbegin(); w != made_.rend(); ++w) plat::DestroyWindow(*w);
    FacilityFixture::TearDown();
  }
  // Pages are children: they open in a host dialog of their own.
  plat::Hwnd Make(const char* name) {
    // The host is created on first use and shared by all later pages of the test. Its template
    // only serves as a parent window here.
    if (!host_) {
      host_ =
          plat::CreateDialogParam(gApplication.resourceLibrary, "WPTSetup", nullptr, &NoProc, 0);
      made_.push_back(host_);
    }
    plat::Hwnd w = plat::CreateDialogParam(gApplication.resourceLibrary, name, host_, &NoProc, 0);
    made_.push_back(w);
    return w;
  }
  // Turns a row of one list into the index of the directory entry behind it, which is what the
  // Show and Fill methods take. The directory must be open, or there are no rows to look up.
  int Entry(int list, int row) { return gFacilityDirectory.RowEntry(list, row); }
  uint32_t UEntry(int list, int row) { return static_cast<uint32_t>(Entry(list, row)); }

  // Declared before the service registration that points at it, so it is constructed earlier and
  // destroyed later. Swapping the two members would leave the service registered on a dead object
  // for a moment during teardown.
  Aircraft aircraft;
  testsupport::ScopedService<svc::FlightModelService> fm{&aircraft};
  std::vector<plat::Hwnd> made_;
  plat::Hwnd host_ = nullptr;
};

TEST_F(FacilityDialogsTest, TheAirportPageShowsColumnsMarksElevationAndPosition) {
  FacilityDirectory& d = gFacilityDirectory;
  d.Open(nullptr);
  plat::Hwnd page = Make("AIRPORTS_PAGE");
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(d.ShowAirportInfo(page, UEntry(facility::kAirports, 0)), 1);
  // ATIS, ground and tower: all three in the first column.
  EXPECT_EQ(Text(page, IDC_FAC_FREQ_COLUMN_1),
            "ATIS: 125.50        Ground: 121.70        Tower: 118.10        ");
  EXPECT_EQ(Text(page, IDC_FAC_FREQ_COLUMN_2), "");
  EXPECT_EQ(Text(page, IDC_FAC_ELEVATION), "-12");
  EXPECT_EQ(Text(page, IDC_FAC_AIRPORT_MARKS), "&Yes/&No");
  EXPECT_NE(Text(page, IDC_FAC_AIRPORT_LAT).find('\xB0'), std::string::npos);
  EXPECT_NE(Text(page, IDC_FAC_AIRPORT_LON).find('\xB0'), std::string::npos);
  EXPECT_FALSE(plat::IsWindowVisible(plat::GetDlgItem(page, IDC_FAC_AIRPORT_TYPE)));
  // Showing an airport also selects its first runway. The test runways lie at x = 1000 times their
  // id, so 0x5B, which is 91, gives 91000.
  EXPECT_EQ(d.GetSelectedX(), 91000);
  EXPECT_EQ(d.GetSelectedRunwayId(), 0x5B);

  // All six, approach equal to departure: the tower and one merged entry go second.
  d.ShowAirportInfo(page, UEntry(facility::kAirports, 1));
  EXPECT_EQ(Text(page, IDC_FAC_FREQ_COLUMN_1),
            "ATIS: 125.50        Clearance: 121.80        Ground: 121.70        ");
  EXPECT_EQ(Text(page, IDC_FAC_FREQ_COLUMN_2),
            "Tower: 118.10        Approach/Departure: 124.00        ");
  EXPECT_EQ(Text(page, IDC_FAC_AIRPORT_MARKS), "&No/&Yes");

  // A detail that cannot be read is reported and leaves the fields as they were.
  EXPECT_EQ(d.ShowAirportInfo(page, UEntry(facility::kAirports, 2)), 1);
  EXPECT_EQ(Text(page, IDC_FAC_ELEVATION), "9");
  ASSERT_EQ(msgbox::Recorded().size(), 1u);
  EXPECT_NE(msgbox::Recorded()[0].text.find("flp.sms"), std::string::npos);
}

TEST_F(FacilityDialogsTest, TheStationPagesShowFrequencyKindAndPosition) {
  FacilityDirectory& d = gFacilityDirectory;
  d.Open(nullptr);
  // A control id of 0 means the page has no such field, and the check for it is skipped below.
  // Rows count within one list, so row 3 of the VORs is Oakland with 0x1680, shown as 116.80,
  // while the NDB's 0x0375 shows as plain 375.
  struct Case {
    const char* templateName;
    int list, row, frequency, kind, latitude;
    const char* frequencyText;
    const char* kindText;
  } const cases[] = {
      {"NAVAIDSVORFAKE", facility::kVors, 3, IDC_FAC_VOR_FREQ, IDC_FAC_VOR_KIND, IDC_FAC_VOR_LAT,
       "116.80", "VOR/DME"},
      {"NAVAIDSNDBFAKE", facility::kNdbs, 0, IDC_FAC_NDB_FREQ, 0, IDC_FAC_NDB_LAT, "375", ""},
      {"NAVAIDSILSFAKE", facility::kIls, 0, IDC_FAC_ILS_FREQ, IDC_FAC_ILS_KIND, IDC_FAC_ILS_LAT,
       "108.70", "ILS"},
      {"NAVAIDSWPTFAKE", facility::kIntersections, 0, 0, 0, IDC_FAC_WPT_LAT, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.templateName);
    plat::Hwnd page = Make(c.templateName);
    ASSERT_NE(page, nullptr);
    const uint32_t entry = UEntry(c.list, c.row);
    // Each kind has its own page method. The VOR and intersection cases also check that showing a
    // station makes its position the selected one, which the set-up dialogs later measure from.
    switch (c.list) {
      case facility::kVors:
        d.ShowVorInfo(page, entry);
        EXPECT_EQ(d.GetSelectedX(), 40000);
        break;
      case facility::kNdbs:
        d.ShowNdbInfo(page, entry);
        break;
      case facility::kIls:
        d.ShowIlsInfo(page, entry);
        break;
      default:
        d.ShowWaypointInfo(page, entry);
        EXPECT_EQ(d.GetSelectedZ(), 9000);
        break;
    }
    if (c.frequency) {
      EXPECT_EQ(Text(page, c.frequency), c.frequencyText);
    }
    if (c.kind) {
      EXPECT_EQ(Text(page, c.kind), c.kindText);
    }
    EXPECT_NE(Text(page, c.latitude).find('\xB0'), std::string::npos);
  }
}

TEST_F(FacilityDialogsTest, RunwayRowsAndTheRunwayChoice) {
  FacilityDirectory& d = gFacilityDirectory;
  d.Open(nullptr);
  plat::Hwnd page = Make("RUNWAY_PAGE");
  // This method returns 0 for success and 1 for a failed read, whereas ShowAirportInfo returns 1
  // in both cases. The two results must not be tested the same way.
  ASSERT_EQ(d.FillRunwayList(page, UEntry(facility::kAirports, 0)), 0);
  EXPECT_EQ(Row(page, IDC_FAC_RUNWAYS, 0), "27L\t5000\tX\t150\tILS: IABC");
  EXPECT_EQ(Row(page, IDC_FAC_RUNWAYS, 1), "9 \t3000\tX\t75");  // not a letter: no ILS
  // Five characters with no terminator, and the next record's id behind them.
  EXPECT_EQ(Row(page, IDC_FAC_RUNWAYS, 2), "3C\t4000\tX\t100\tILS: IABCD");
  EXPECT_EQ(Row(page, IDC_FAC_RUNWAYS, 3), "26L\t2000\tX\t60");
  EXPECT_EQ(Selection(page, IDC_FAC_RUNWAYS), 0);
  ASSERT_EQ(d.GetRunwayTable().size(), 4u);

  // The flag is cleared first so that the 1 found later can only come from ChooseRunway.
  d.SetResultFlag(0, 0);
  // Row 2 is picked because filling the list selects row 0. A choice that ignored the list's
  // selection would still give 0x5B instead of 0xC3.
  plat::SendDlgItemMessage(page, IDC_FAC_RUNWAYS, plat::kLbSetCurSel, 2, 0);
  EXPECT_TRUE(d.ChooseRunway(page));
  EXPECT_EQ(d.GetChosenRunwayRow(), 2);
  // 0xC3 is 195, so the chosen runway lies at x = 195000 and z = -390000.
  EXPECT_EQ(d.GetSelectedX(), 1000 * 0xC3);
  EXPECT_EQ(d.GetSelectedZ(), -2000 * 0xC3);
  EXPECT_EQ(d.GetSelectedLength(), 4000);
  EXPECT_EQ(d.GetSelectedRunwayId(), 0xC3);
  EXPECT_EQ(d.GetResultFlag(0), 1u);
  // A failed read leaves an empty list, and nothing to choose.
  EXPECT_EQ(d.FillRunwayList(page, UEntry(facility::kAirports, 2)), 1);
  EXPECT_EQ(plat::SendDlgItemMessage(page, IDC_FAC_RUNWAYS, plat::kLbGetCount, 0, 0), 0);
  EXPECT_FALSE(d.ChooseRunway(page));
}

TEST(FacilitySetupArithmetic, RadialsLimitsIdentsAndStarts) {
  // Inbound courses are the reciprocal: 270 gives 90, and 180 gives 0, which is written as 360.
  // Outbound values are only brought into range, so 800 less two full turns gives 80.
  struct Radial {
    uint32_t radial;
    bool inbound;
    int course;
  } const radials[] = {{270, true, 90},  {180, true, 360},  {0, false, 360},
                       {800, false, 80}, {360, false, 360}, {90, false, 90}};
  for (const Radial& r : radials)
    EXPECT_EQ(FacilityDirectory::CourseOfRadial(r.radial, r.inbound), r.course) << r.radial;
  // A typed zero is raised to the lower limit of 1 and not turned into 360, unlike WrapDegrees.
  // Values above the range stop at 360 and do not wrap to 40.
  EXPECT_EQ(setup::LimitDegrees(0), 1);
  EXPECT_EQ(setup::LimitDegrees(400), 360);
  EXPECT_EQ(setup::LimitAltitude(45000), 30000);
  EXPECT_EQ(setup::LimitAltitude(0), 1);
  for (int limit :
       {setup::kVorDistance, setup::kNdbDistance, setup::kIlsDistance, setup::kWaypointDistance}) {
    EXPECT_EQ(setup::LimitDistance(100000, limit), limit);
    EXPECT_EQ(setup::LimitDistance(7, limit), 7);
  }
  struct Ident {
    const char* item;
    const char* ident;
  } const idents[] = {{"Alpha (I-ABC) Rwy 9", "I-ABC"},
                      {"Bravo (IBRV)", "IBRV"},
                      {"I-XYZ Foo", "I-XYZ"},
                      {"KOAK 30 (IINB)", "IINB"},
                      {"Delta (DEF) Rwy 2", "Delta"}};
  for (const Ident& i : idents) {
    char ident[51];
    setup::IlsIdentFromItem(i.item, ident, sizeof ident);
    EXPECT_STREQ(ident, i.ident) << i.item;
  }
  // The start positions are not the row numbers: rows 0 to 4 map to 3, 0, 6, 8 and 9. No
  // selection, row -1, counts as the first row.
  const int starts[] = {3, 0, 6, 8, 9};
  for (int row = 0; row < 5; ++row) EXPECT_EQ(StartPositionOfChoice(row), starts[row]);
  EXPECT_EQ(StartPositionOfChoice(-1), 3);
}

TEST_F(FacilityDialogsTest, TheVorSetUpTunesBothRadiosAndSetsTheCourse) {
  FacilityDirectory& d = gFacilityDirectory;
  d.Open(nullptr);
  plat::Hwnd setup = Make("VorSetup");
  plat::Hwnd page = Make("NAVAIDSVORFAKE");
  d.ShowVorInfo(page, UEntry(facility::kVors, 3));  // Oakland, 116.80
  SetCheck(setup, IDC_VORSET_SET_OBS, true);
  SetCheck(setup, IDC_VORSET_INBOUND, true);
  plat::SetDlgItemInt(setup, IDC_VORSET_RADIAL, 270, false);
  d.ApplyVorSetup(setup, true, true);
  // The radio keeps the whole part without its leading hundred, so 116.80 reads as 16 and 80.
  EXPECT_EQ(gRadioPanel.nav1Radio.GetActiveWhole(), 16);
  EXPECT_EQ(gRadioPanel.nav1Radio.GetActiveFraction(), 80);
  EXPECT_EQ(gRadioPanel.nav2Radio.GetActiveWhole(), 16);
  // Radial 270 flown inbound is course 90. As a 16-bit angle that is 90 * 182.04 + 0.5, cut to
  // 16384, a quarter turn.
  EXPECT_EQ(gNavRadios.GetObs1(), 90);
  EXPECT_EQ(gRadioPanel.nav1Cdi.GetCardHeading(), 270);
  EXPECT_EQ(gNavRadios.GetOutputs().obs1Angle, static_cast<uint16_t>(90 * 182.04 + 0.5));
  EXPECT_TRUE(gRadioPanel.nav1Radio.IsSelected());
  EXPECT_EQ(gNavRadios.GetReceivingBits() & 0x03, 0x03);
  // A frequency no station answers clears both bits.
  d.ShowVorInfo(page, UEntry(facility::kVors, 2));
  // With the OBS box unticked the radios are still retuned, but the course stays at 90 from the
  // run before.
  SetCheck(setup, IDC_VORSET_SET_OBS, false);
  d.ApplyVorSetup(setup, true, true);
  EXPECT_EQ(gRadioPanel.nav1Radio.GetActiveWhole(), 8);
  EXPECT_EQ(gNavRadios.GetObs1(), 90);
  EXPECT_EQ(gNavRadios.GetReceivingBits() & 0x03, 0);
}

TEST_F(FacilityDialogsTest, TheVorPageSearchesAndItsSetUpPlacesAndTunes) {
  Player& p = ThePlayer();
  aircraft.heading = static_cast<uint16_t>(90 * 182.04 + 0.5);
  aircraft.y = 100584 * 2;  // 2000 grid units: 2578 feet
  // Each queued function drives one dialog in the order the dialogs open: first the sheet, then
  // the set-up it opens. They must be queued before the run, which does not return until the sheet
  // closes, and an empty queue afterwards proves that each dialog appeared.
  p.hands.push_back([](plat::Hwnd sheet) {
    plat::Hwnd page = PageWith(sheet, IDC_FAC_VOR_LIST);
    ASSERT_NE(page, nullptr);
    // From the third row on: KSCC, one row below the top.
    Type(page, IDC_FAC_VOR_SEARCH, "KS");
    EXPECT_EQ(Selection(page, IDC_FAC_VOR_LIST), 4);
    EXPECT_EQ(plat::SendDlgItemMessage(page, IDC_FAC_VOR_LIST, plat::kLbGetTopIndex, 0, 0), 3);
    // Nothing further on: round to the first row.
    Type(page, IDC_FAC_VOR_SEARCH, "ksa");
    EXPECT_EQ(Selection(page, IDC_FAC_VOR_LIST), 0);
    EXPECT_EQ(plat::SendDlgItemMessage(page, IDC_FAC_VOR_LIST, plat::kLbGetTopIndex, 0, 0), 0);
    Choose(page, IDC_FAC_VOR_LIST, 3);
    EXPECT_EQ(Text(page, IDC_FAC_VOR_SEARCH), "Oakland (OAK)");
    EXPECT_EQ(Text(page, IDC_FAC_VOR_FREQ), "116.80");
    SetCheck(page, IDC_FAC_VOR_NAV1, true);
    Press(page, IDC_FAC_VOR_SETUP);
  });
  p.hands.push_back([](plat::Hwnd setup) {
    EXPECT_TRUE(Checked(setup, IDC_VORSET_SET_OBS));
    EXPECT_TRUE(Checked(setup, IDC_VORSET_INBOUND));
    // The set-up starts from the aircraft's own heading. Flying 090 towards a station means being
    // on its 270 radial, hence the reciprocal in the radial field.
    EXPECT_EQ(Number(setup, IDC_VORSET_HEADING), 90u);
    EXPECT_EQ(Number(setup, IDC_VORSET_RADIAL), 270u);
    EXPECT_EQ(Number(setup, IDC_VORSET_ALTITUDE), 2578u);
    EXPECT_EQ(Number(setup, IDC_VORSET_DISTANCE), 0u);
    Enter(setup, IDC_VORSET_DISTANCE, "500");
    EXPECT_EQ(Number(setup, IDC_VORSET_DISTANCE), 130u);
    Enter(setup, IDC_VORSET_ALTITUDE, "45000");
    EXPECT_EQ(Number(setup, IDC_VORSET_ALTITUDE), 30000u);
    // Ten miles out on the 090 radial, inbound: heading 270, course 270.
    Enter(setup, IDC_VORSET_RADIAL, "90");
    // Ticking a button by message does not notify the dialog, so each tick is followed by a press.
    // It is the press that recomputes the heading from the radial: 90 outbound, 270 inbound.
    SetCheck(setup, IDC_VORSET_OUTBOUND, true);
    Press(setup, IDC_VORSET_OUTBOUND);
    EXPECT_EQ(Number(setup, IDC_VORSET_HEADING), 90u);
    SetCheck(setup, IDC_VORSET_INBOUND, true);
    Press(setup, IDC_VORSET_INBOUND);
    EXPECT_EQ(Number(setup, IDC_VORSET_HEADING), 270u);
    EXPECT_FALSE(Checked(setup, IDC_VORSET_OUTBOUND));
    Enter(setup, IDC_VORSET_DISTANCE, "10");
    Enter(setup, IDC_VORSET_ALTITUDE, "3000");
    Press(setup, plat::kIdOk);
  });
  EXPECT_EQ(gFacilityDirectory.RunNavAidDialog(nullptr), 1);
  EXPECT_TRUE(p.hands.empty());
  EXPECT_EQ(gFacilityDirectory.GetEntryCount(), 0u);  // released after the run
  // World positions count 1/256 metre, so a nautical mile is 1852 * 256 = 474112. The 090 radial
  // points east, so ten miles add 4741120 to x and leave z alone. The margin of 2 absorbs rounding
  // in the trigonometry.
  EXPECT_NEAR(aircraft.x, 40000 + 10 * 474112, 2);
  EXPECT_NEAR(aircraft.z, -80000, 2);
  // 3000 feet at 3.28 feet to the metre, times 256, is cut to 234146.
  EXPECT_EQ(aircraft.altitude, static_cast<int32_t>(3000 / 3.28 * 256));
  // The factor 182.04 is slightly short of 65536 / 360, so 270 degrees comes out as 49151 and not
  // 49152. The expectation must use the same factor to match exactly.
  EXPECT_EQ(aircraft.heading, static_cast<uint16_t>(270 * 182.04 + 0.5));
  EXPECT_EQ(gRadioPanel.nav1Radio.GetActiveWhole(), 16);
  EXPECT_EQ(gRadioPanel.nav1Radio.GetActiveFraction(), 80);
  EXPECT_EQ(gNavRadios.GetObs1(), 270);
  EXPECT_EQ(gSetupTuneNav1, 1);
  EXPECT_EQ(gSetupTuneNav2, 0);

  // The next run opens on the rows chosen last, with the choices kept.
  p.hands.push_back([](plat::Hwnd sheet) {
    plat::Hwnd page = PageWith(sheet, IDC_FAC_VOR_LIST);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Selection(page, IDC_FAC_VOR_LIST), 3);
    EXPECT_EQ(Text(page, IDC_FAC_VOR_SEARCH), "Oakland (OAK)");
    EXPECT_TRUE(Checked(page, IDC_FAC_VOR_NAV1));
    Press(sheet, plat::kIdCancel);
  });
  EXPECT_EQ(gFacilityDirectory.RunNavAidDialog(nullptr), 0);
  EXPECT_TRUE(p.hands.empty());
}

TEST_F(FacilityDialogsTest, TheIlsPageTunesFirstAndOpensItsSetUpOnlyForAKnownIdent) {
  Player& p = ThePlayer();
  p.hands.push_back([](plat::Hwnd sheet) {
    // The tab is pressed before the page is looked up, so that the ILS page is there to be found.
    Press(sheet, IDC_SHEET_TAB_3);
    plat::Hwnd page = PageWith(sheet, IDC_FAC_ILS_LIST);
    ASSERT_NE(page, nullptr);
    Choose(page, IDC_FAC_ILS_LIST, 1);  // Nowhere (I-XYZ) Rwy 9
    SetCheck(page, IDC_FAC_TUNE_FIRST, true);
    // The player notes a caption for each dialog it meets, so an unchanged count shows that the
    // press opened nothing.
    const size_t before = ThePlayer().captions.size();
    Press(page, IDC_FAC_ILS_SETUP);
    EXPECT_EQ(ThePlayer().captions.size(), before);  // no set-up dialog
    // The radio already holds 109.50 although the set-up was refused: tuning comes before the
    // ident is looked up in the database.
    EXPECT_EQ(gRadioPanel.nav1Radio.GetActiveWhole(), 9);
    EXPECT_EQ(gRadioPanel.nav1Radio.GetActiveFraction(), 50);
    Choose(page, IDC_FAC_ILS_LIST, 0);  // KOAK 30 (IINB)
    Press(page, IDC_FAC_ILS_SETUP);
  });
  p.hands.push_back([](plat::Hwnd setup) {
    EXPECT_TRUE(Checked(setup, IDC_SETUP_FIRST_CHOICE));
    EXPECT_TRUE(plat::IsWindowEnabled(plat::GetDlgItem(setup, IDC_SETUP_SECOND_CHOICE)));
    Enter(setup, IDC_SETUP_DISTANCE, "99");
    EXPECT_EQ(Number(setup, IDC_SETUP_DISTANCE), 28u);
    // The two starts are one choice.
    SetCheck(setup, IDC_SETUP_SECOND_CHOICE, true);
    Press(setup, IDC_SETUP_SECOND_CHOICE);
    EXPECT_FALSE(Checked(setup, IDC_SETUP_FIRST_CHOICE));
    Enter(setup, IDC_SETUP_DISTANCE, "0");
    Press(setup, plat::kIdOk);
  });
  EXPECT_EQ(gFacilityDirectory.RunNavAidDialog(nullptr), 1);
  EXPECT_TRUE(p.hands.empty());
  // At the outer marker of the localizer, NAV1 on it and receiving.
  const int record = setup::FindIlsRecord("IINB");
  // The lookup gives -1 for an unknown ident, so the test has to stop here before that value
  // indexes the record array.
  ASSERT_GE(record, 0);
  const IlsRecord& ils = gNavAidDatabase.GetIls()[record];
  EXPECT_NEAR(aircraft.x, ils.markers[2][0], 2);
  EXPECT_NEAR(aircraft.z, ils.markers[2][1], 2);
  // The record's key holds hundredths of a megahertz with the leading hundred, the radio's value
  // leaves it out. 108.70 is 10870 in the one and 870 in the other.
  EXPECT_EQ(gRadioPanel.nav1Radio.GetActiveValue(), ils.key - 10000);
  EXPECT_EQ(gNavRadios.GetReceivingBits() & 0x01, 0x01);
}

TEST_F(FacilityDialogsTest, TheNdbAndWaypointSetUpsKeepTheirLimitsAndPlace) {
  Player& p = ThePlayer();
  p.hands.push_back([](plat::Hwnd sheet) {
    Press(sheet, IDC_SHEET_TAB_2);
    plat::Hwnd page = PageWith(sheet, IDC_FAC_NDB_LIST);
    ASSERT_NE(page, nullptr);
    SetCheck(page, IDC_FAC_TUNE_FIRST, true);
    Choose(page, IDC_FAC_NDB_LIST, 0, plat::kLbnDblClk);  // the set-up, posted
  });
  p.hands.push_back([](plat::Hwnd setup) {
    EXPECT_TRUE(Checked(setup, IDC_SETUP_FIRST_CHOICE));
    EXPECT_TRUE(Checked(setup, IDC_NDBSET_TUNE_ADF));
    Enter(setup, IDC_SETUP_DISTANCE, "80");
    EXPECT_EQ(Number(setup, IDC_SETUP_DISTANCE), 75u);
    // The bearing is measured from the beacon, so 360 puts the aircraft north of it and raises z
    // by one mile, from 70000 to 544112.
    Enter(setup, IDC_SETUP_COURSE, "360");
    Enter(setup, IDC_SETUP_DISTANCE, "1");
    Press(setup, plat::kIdOk);
  });
  EXPECT_EQ(gFacilityDirectory.RunNavAidDialog(nullptr), 1);
  EXPECT_TRUE(p.hands.empty());
  EXPECT_NEAR(aircraft.x, 60000, 2);  // one mile north of the beacon
  EXPECT_NEAR(aircraft.z, 70000 + 474112, 2);
  // The ADF splits 375 into a whole part of 3 and a fraction of 75.
  EXPECT_EQ(gRadioPanel.adfRadio.GetActiveWhole(), 3);
  EXPECT_EQ(gRadioPanel.adfRadio.GetActiveFraction(), 75);

  p.hands.push_back([](plat::Hwnd sheet) {
    Press(sheet, IDC_SHEET_TAB_4);
    plat::Hwnd page = PageWith(sheet, IDC_FAC_WPT_LIST);
    ASSERT_NE(page, nullptr);
    Choose(page, IDC_FAC_WPT_LIST, 0);
    Press(page, IDC_FAC_WPT_SETUP);
  });
  p.hands.push_back([](plat::Hwnd setup) {
    Enter(setup, IDC_SETUP_DISTANCE, "900");
    EXPECT_EQ(Number(setup, IDC_SETUP_DISTANCE), 200u);
    Enter(setup, IDC_SETUP_DISTANCE, "2");
    Enter(setup, IDC_SETUP_HEADING, "360");
    // This button ends the set-up with the same accepted result as OK does in the others. Two
    // miles are 948224 units, so z becomes 9000 - 948224 = -939224.
    Press(setup, IDC_WPTSET_PLACE);
  });
  EXPECT_EQ(gFacilityDirectory.RunNavAidDialog(nullptr), 1);
  EXPECT_NEAR(aircraft.x, -5000, 2);  // two miles south, heading north towards it
  EXPECT_NEAR(aircraft.z, 9000 - 2 * 474112, 2);
}

TEST_F(FacilityDialogsTest, TheWizardChoosesTheAirportRunwayAndStart) {
  // The ATC state is global, so it is reset here to keep a start position left by another test
  // from satisfying the checks below.
  atc::gAtc = atc::AtcGlobals();
  Player& p = ThePlayer();
  p.hands.push_back([](plat::Hwnd sheet) {
    plat::Hwnd page = PageWith(sheet, IDC_FAC_AIRPORT_LIST);
    ASSERT_NE(page, nullptr);
    // Typing moves the selection and refreshes the page's details, so the elevation of 9 shows
    // that Bravo was loaded and not merely highlighted.
    Type(page, IDC_FAC_AIRPORT_SEARCH, "Br");
    EXPECT_EQ(Selection(page, IDC_FAC_AIRPORT_LIST), 1);
    EXPECT_EQ(Text(page, IDC_FAC_ELEVATION), "9");
    Press(sheet, IDC_WIZARD_NEXT);
    plat::Hwnd runways = PageWith(sheet, IDC_FAC_RUNWAYS);
    ASSERT_NE(runways, nullptr);
    EXPECT_EQ(Row(runways, IDC_FAC_RUNWAYS, 0), "28L\t6000\tX\t150");
    EXPECT_EQ(plat::SendDlgItemMessage(runways, IDC_FAC_START_CHOICE, plat::kCbGetCount, 0, 0), 5);
    EXPECT_EQ(plat::SendDlgItemMessage(runways, IDC_FAC_START_CHOICE, plat::kCbGetCurSel, 0, 0), 0);
    EXPECT_TRUE(plat::IsWindowEnabled(plat::GetDlgItem(runways, IDC_FAC_START_WITH_ATC)));
    // Setting the combo box by message raises no notification, so the wizard has to read it when
    // Finish is pressed. Row 4 stands for start position 9.
    plat::SendDlgItemMessage(runways, IDC_FAC_START_CHOICE, plat::kCbSetCurSel, 4, 0);
    SetCheck(runways, IDC_FAC_START_WITH_ATC, true);
    Press(sheet, IDC_WIZARD_NEXT);  // Finish
  });
  EXPECT_EQ(gFacilityDirectory.RunAirportsWizard(nullptr), 1);
  EXPECT_TRUE(p.hands.empty());
  EXPECT_EQ(svc::Atc().GetStartPosition(), 9);
  EXPECT_EQ(atc::gAtc.enabledATC, 1);
  EXPECT_EQ(gFacilityDirectory.GetSelectedRunwayId(), 0x5C);
  EXPECT_EQ(gFacilityDirectory.GetSelectedX(), 1000 * 0x5C);
  EXPECT_EQ(gFacilityDirectory.GetRememberedRow(facility::kAirports), 1);

  // Cancelled: nothing chosen.
  p.hands.push_back([](plat::Hwnd sheet) { Press(sheet, plat::kIdCancel); });
  EXPECT_EQ(gFacilityDirectory.RunAirportsWizard(nullptr), 0);
}

TEST_F(FacilityDialogsTest, TheEuropeLayoutHidesTwoControlsAndMovesTwo) {
  // Set before the wizard runs, because the page arranges its controls for the region when it
  // opens.
  gApplication.sceneryRegion = 1;
  ThePlayer().hands.push_back([](plat::Hwnd sheet) {
    plat::Hwnd page = PageWith(sheet, IDC_FAC_AIRPORT_LIST);
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(plat::IsWindowVisible(plat::GetDlgItem(page, IDC_FAC_AIRPORT_LABEL)));
    EXPECT_FALSE(plat::IsWindowVisible(plat::GetDlgItem(page, IDC_FAC_AIRPORT_TYPE)));
    // The hidden label still has a rectangle, and the frame takes over its top left corner. The
    // frame is 110 wide and the marks follow 20 further on, so they start 130 to the right of the
    // label's left edge.
    plat::Rect label, frame, marks;
    plat::GetWindowRect(plat::GetDlgItem(page, IDC_FAC_AIRPORT_LABEL), &label);
    plat::GetWindowRect(plat::GetDlgItem(page, IDC_FAC_AIRPORT_FRAME), &frame);
    plat::GetWindowRect(plat::GetDlgItem(page, IDC_FAC_AIRPORT_MARKS), &marks);
    EXPECT_EQ(frame.left, label.left);
    EXPECT_EQ(frame.top, label.top);
    EXPECT_EQ(frame.right - frame.left, 110);
    EXPECT_EQ(marks.left, frame.right + 20);
    EXPECT_EQ(marks.top, frame.top);
    Press(sheet, plat::kIdCancel);
  });
  EXPECT_EQ(gFacilityDirectory.RunAirportsWizard(nullptr), 0);
}

// Each start choice restarts where ATC expects the aircraft: the place and the first step.
TEST_F(FacilityDialogsTest, EachStartChoiceStartsAtcWhereItExpectsTheAircraft) {
  // The scripted world stands in for the simulator and records each placement ATC asks for, so the
  // real aircraft services play no part in the positions checked here.
  atctest::ScriptedWorld world;
  FacilityDirectory& d = gFacilityDirectory;
  d.Open(nullptr);
  plat::Hwnd page = Make("RUNWAY_PAGE");
  // A runway has to be chosen before ATC starts, since the start places the aircraft relative to
  // the airport and runway selected in the directory.
  ASSERT_EQ(d.FillRunwayList(page, UEntry(facility::kAirports, 1)), 0);
  ASSERT_TRUE(d.ChooseRunway(page));
  // The step usually equals the start position of the row, but row 0 has position 3 and begins at
  // step 2. Rows 0 and 1 start on the ground at altitude 0, the other three in the air.
  struct Case {
    int row;
    int32_t altitude;
    int16_t step;
  } const cases[] = {{0, 0, 2}, {1, 0, 0}, {2, 80000, 6}, {3, 80000, 8}, {4, 46829, 9}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    // All state that a start leaves behind is cleared for each case: ATC, pilot, flight plan and
    // recorded placements. Without this a step or placement from the previous row could pass for
    // the current one.
    atc::gAtc = atc::AtcGlobals();
    atc::gAtcPilot = atc::AtcPilotState();
    gFlightPlan.Clear();
    gFlightPlan.SetActive(0);
    world.context.placements.clear();
    // Whether the aircraft is on the ground must agree with the case, as a departure begins there
    // and an arrival does not.
    world.context.aircraft.onGround = c.altitude == 0;
    atc::gAtc.startPos = StartPositionOfChoice(c.row);
    atc::Start(0);
    EXPECT_EQ(atc::gAtc.atcOn, 1);
    // Exactly one placement is required, and the test stops here otherwise, so the index 0 below
    // is valid.
    ASSERT_EQ(world.context.placements.size(), 1u);
    EXPECT_EQ(world.context.placements[0].altitude, c.altitude);
    EXPECT_EQ(atc::gAtcPilot.spPos, c.step);
    EXPECT_EQ(atc::gAtcPilot.spSeq, c.row <= 1 ? atc::kDeparture : atc::kArrival);
  }
  // ATC is still on after the last case. It is reset while the scripted world exists, because that
  // object goes away at the end of the test.
  atc::Reset();
}

}  // namespace

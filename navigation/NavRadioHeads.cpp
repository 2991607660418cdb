// The radio heads' side of the radios: selection, the knobs and keys, the flip-flop, the
// course knobs, IDENT and bearing mode, and the saved-flight section [NavAids].
#include <algorithm>
#include <cstring>

#include "app/SettingsFile.h"
#include "cockpit/PanelGauge.h"
#include "navigation/NavEnvironment.h"
#include "navigation/NavRadios.h"

namespace {

constexpr const char* kSection = "NavAids";
constexpr int kClickPanFlip = 8300;
constexpr int kClickPanIdent = 8500;
constexpr int kClickPanDme = 9500;
constexpr int kClickPanRmi1 = -9000;
constexpr int kClickPanRmi2 = -8000;
constexpr int kDmeClickPriority = 100;
// Needle position written whenever an RMI needle's source is switched, or the NAV radio feeding it
// is swapped to another frequency.
constexpr int kParked = 90;

// These types take the NAV1 course from the heading card; the others take it from the NAV1 CDI's
// card.
bool HasHsi(int type) { return type >= 1 && type <= 4; }
bool HasRmi(int type) { return type == 3 || type == 4; }
bool Is172(int type) { return type == 0 || type == 5; }

int16_t Wrap(int value, int low, int high) {
  // Overshoot is not carried over: whatever passes one end lands exactly on the other, which suits
  // knobs that move by one. With 8 to 17, a step up from 17 gives 8.
  if (value < low) return static_cast<int16_t>(high);
  if (value > high) return static_cast<int16_t>(low);
  return static_cast<int16_t>(value);
}

// Fractions step by 50 kHz on the NAV heads: below 0 gives 95, above 95 gives 0.
int16_t WrapNavFraction(int value) {
  if (value < 0) return 95;
  if (value > 95) return 0;
  return static_cast<int16_t>(value);
}

int ObsFromCard(int card) {
  // Card 90 gives 270. Card 0 gives 360 directly and card 360 gives 0, which is turned into 360,
  // so north is never shown as 0.
  const int obs = 360 - card;
  return obs == 0 ? 360 : obs;
}

}  // namespace

void NavRadios::ClickAt(int pan, int priority) { NavEnv().PlayClick(pan, priority); }

// ---- Selection ----

void NavRadios::ClearSelection() {
  // Clears only the first selected head found, which is enough while at most one is selected. The
  // Select methods below keep it so by calling this before they select their own; other code that
  // selects a head has to do the same.
  RadioPanel& p = gRadioPanel;
  if (p.nav1Radio.IsSelected()) {
    p.nav1Radio.ClearSelected();
  } else if (p.nav2Radio.IsSelected()) {
    p.nav2Radio.ClearSelected();
  } else if (p.adfRadio.IsSelected()) {
    p.adfRadio.ClearSelected();
  } else if (p.headingCard.IsSelected()) {
    p.headingCard.ClearSelected();
  } else if (p.dmeIndicator.IsSelected()) {
    p.dmeIndicator.ClearSelected();
  }
}

void NavRadios::SelectNav1() {
  ClearSelection();
  gRadioPanel.nav1Radio.Select();
}
void NavRadios::SelectNav2() {
  ClearSelection();
  gRadioPanel.nav2Radio.Select();
}
void NavRadios::SelectDme() {
  ClearSelection();
  gRadioPanel.dmeIndicator.Select();
}
void NavRadios::SelectAdf() {
  ClearSelection();
  gRadioPanel.adfRadio.Select();
}

// The first selected of NAV1, NAV2 and the ADF, or null.
RadioGauge* NavRadios::FirstSelectedHead() {
  RadioPanel& p = gRadioPanel;
  if (p.nav1Radio.IsSelected()) return &p.nav1Radio;
  if (p.nav2Radio.IsSelected()) return &p.nav2Radio;
  if (p.adfRadio.IsSelected()) return &p.adfRadio;
  return nullptr;
}

// ---- Knobs ----

void NavRadios::StepDmeMode(int direction) {
  // The panel's DME head steps N1, HOLD, N2 in the order the big knob turns them upward.
  RadioGauge& dme = gRadioPanel.dmeIndicator;
  // Read before the step, because the buttons are overwritten below and leaving HOLD must still be
  // noticed.
  const bool wasHold = dme.GetButton(radio_button::kDmeHold) != 0;
  // The stepping logic lives in the panel's DME head, so the radio's three buttons are copied
  // there, stepped and copied back. Without the first copy the step would start from whatever the
  // head last held. Buttons count from 1, the head's array from 0.
  for (int n = 1; n <= 3; ++n) gDmeIndicator.button[n - 1] = dme.GetButton(n);
  if (direction > 0)
    gDmeIndicator.DmeModeUp();
  else
    gDmeIndicator.DmeModeDown();
  for (int n = 1; n <= 3; ++n) dme.SetButton(n, gDmeIndicator.button[n - 1]);
  // The latch is cleared only on the way out of HOLD, not on a step between the other modes.
  if (wasHold && !dme.GetButton(radio_button::kDmeHold)) holdLatch_ = 0;
}

void NavRadios::DmeModeNext() { StepDmeMode(1); }
void NavRadios::DmeModePrevious() { StepDmeMode(-1); }

namespace {

// Turns the standby frequency only; the active one changes in SwapFrequencies. The two parts wrap
// on their own without a carry: a fraction of 95 stepped up becomes 0 and the whole part stays.
void TuneNavHead(RadioGauge* head, bool coarse, int direction) {
  if (coarse) {
    head->SetStandbyWhole(Wrap(head->GetStandbyWhole() + direction, 8, 17));
  } else {
    head->SetStandbyFraction(WrapNavFraction(head->GetStandbyFraction() + 5 * direction));
  }
  head->SetFrequencyChanged(1);
}

// Whole part 0 to 19 and fraction 0 to 99 together cover 0 to 1999, the same band ValidAdf accepts
// from a file.
void TuneAdfHead(RadioGauge* head, bool coarse, int direction) {
  if (coarse) {
    head->SetStandbyWhole(Wrap(head->GetStandbyWhole() + direction, 0, 19));
  } else {
    head->SetStandbyFraction(Wrap(head->GetStandbyFraction() + direction, 0, 99));
  }
  head->SetFrequencyChanged(1);
}

}  // namespace

// The big and small knobs act on the first selected of NAV1, NAV2, the ADF, the HSI's
// heading bug and the DME's mode selector.
void NavRadios::TurnKnob(bool coarse, int direction) {
  RadioPanel& p = gRadioPanel;
  if (p.nav1Radio.IsSelected()) {
    // While the head shows its bearing the knob does nothing, so the hidden standby frequency
    // cannot be changed unseen.
    if (!p.nav1Radio.IsBearingShown()) TuneNavHead(&p.nav1Radio, coarse, direction);
  } else if (p.nav2Radio.IsSelected()) {
    if (!p.nav2Radio.IsBearingShown()) TuneNavHead(&p.nav2Radio, coarse, direction);
  } else if (p.adfRadio.IsSelected()) {
    TuneAdfHead(&p.adfRadio, coarse, direction);
  } else if (p.headingCard.IsSelected()) {
    const int step = coarse ? 10 : 1;
    if (direction > 0) {
      p.headingCard.HeadingBugUp(step);
    } else {
      p.headingCard.HeadingBugDown(step);
    }
    // The autopilot holds its own bug, so it is told after each turn; otherwise the two would
    // drift apart.
    NavEnv().SetAutopilotHeadingBug(p.headingCard.GetHeadingBugAngle());
  } else if (p.dmeIndicator.IsSelected() && coarse) {
    StepDmeMode(direction);
    ClickAt(kClickPanDme, kDmeClickPriority);
    // Once the selector is out of HOLD the DME channel's ident is emptied, so the held station's
    // ident does not play on.
    if (!p.dmeIndicator.GetButton(radio_button::kDmeHold)) {
      NavEnv().SetIdentText(IdentChannel::Dme, "", 1);
    }
  }
}

void NavRadios::TuneCoarseDown() { TurnKnob(true, -1); }
void NavRadios::TuneCoarseUp() { TurnKnob(true, 1); }
void NavRadios::TuneFineDown() { TurnKnob(false, -1); }
void NavRadios::TuneFineUp() { TurnKnob(false, 1); }

void NavRadios::SwapFrequencies() {
  // The click sounds even when no NAV or ADF head is selected.
  ClickAt(kClickPanFlip);
  RadioPanel& p = gRadioPanel;
  RadioGauge* head = FirstSelectedHead();
  if (head) {
    head->SetFrequencyChanged(1);
    head->SetPressed(1);
    // Both parts must be exchanged before the re-tuning below, which has to see the new active
    // frequency.
    head->SwapWholeParts();
    head->SwapFractions();
    const int type = NavEnv().GetAircraftType();
    if (head == &p.nav1Radio) {
      // The wiring is crossed: NAV1 feeds needle 2 and NAV2 feeds needle 1. A needle is parked
      // only when its button has it on the VOR, since otherwise the swapped radio does not drive
      // it.
      if (HasRmi(type) && p.rmiGauge.GetButton(radio_button::kRmiNeedle2Vor))
        p.rmiGauge.SetNeedle2(kParked);
      RetuneNav1();
    } else if (head == &p.nav2Radio) {
      if (HasRmi(type) && p.rmiGauge.GetButton(radio_button::kRmiNeedle1Vor))
        p.rmiGauge.SetNeedle(kParked);
      RetuneNav2();
    } else {
      RetuneAdf();
    }
  }
  // Runs last, so the bearing readouts use the to/from flags as they stand after the re-tuning.
  SyncObs();
}

// ---- Course knobs ----

namespace {

// Whether the ADF card can be turned by hand: for types 1 and 2 yes, for the 172 types only while
// the NAV2 toggle is 0, for types 3 and 4 no.
bool AdfCardTurns(int type) {
  if (type == 1 || type == 2) return true;
  return Is172(type) && gRadioPanel.nav2Cdi.GetAdfNavToggle() == 0;
}

void TurnCourse(int direction) {
  RadioPanel& p = gRadioPanel;
  const int type = NavEnv().GetAircraftType();
  if (p.nav1Radio.IsSelected()) {
    if (!HasHsi(type)) {
      // The OBS is 360 less the card: turning the course down turns the card up.
      if (direction < 0)
        p.nav1Cdi.CardHeadingUp();
      else
        p.nav1Cdi.CardHeadingDown();
    } else if (direction < 0) {
      p.headingCard.CourseDown();
    } else {
      p.headingCard.CourseUp();
    }
    // The stored OBS is derived from the card or the HSI, so it has to be read again after either
    // has moved.
    gNavRadios.SyncObs();
    p.nav1Radio.SetFrequencyChanged(1);
  } else if (p.nav2Radio.IsSelected()) {
    if (direction < 0)
      p.nav2Cdi.CardHeadingUp();
    else
      p.nav2Cdi.CardHeadingDown();
    gNavRadios.SyncObs();
    // No SyncObs in the ADF branch below, because neither OBS is derived from the ADF card.
    p.nav2Radio.SetFrequencyChanged(1);
  } else if (p.adfRadio.IsSelected() && AdfCardTurns(type)) {
    if (direction < 0)
      p.rmiGauge.CardHeadingUp();
    else
      p.rmiGauge.CardHeadingDown();
  }
}

}  // namespace

void NavRadios::CourseDown() { TurnCourse(-1); }
void NavRadios::CourseUp() { TurnCourse(1); }

void NavRadios::SetCourse(int degrees) {
  RadioPanel& p = gRadioPanel;
  const int type = NavEnv().GetAircraftType();
  if (p.nav1Radio.IsSelected()) {
    if (!HasHsi(type)) {
      // The inverse of ObsFromCard: a course of 90 sets the card to 270, and SyncObs reads 360 -
      // 270 = 90 back from it.
      p.nav1Cdi.SetCardHeading(static_cast<int16_t>(360 - degrees));
    } else {
      p.headingCard.SetCourse(static_cast<int16_t>(degrees));
    }
    SyncObs();
    p.nav1Radio.SetFrequencyChanged(1);
  } else if (p.adfRadio.IsSelected() && AdfCardTurns(type)) {
    p.rmiGauge.SetCardHeading(static_cast<int16_t>(360 - degrees));
  }
}

// Derives both OBS settings from the instruments, so any code that moves a card or the HSI course
// must call this afterwards. NAV1 reads the HSI or its CDI by aircraft type, NAV2 its CDI in each
// case. The angles are refreshed after the degrees they belong to have been stored.
void NavRadios::SyncObs() {
  RadioPanel& p = gRadioPanel;
  const int type = NavEnv().GetAircraftType();
  obs1_ = HasHsi(type) ? p.headingCard.GetCourse() : ObsFromCard(p.nav1Cdi.GetCardHeading());
  // A to/from flag of 0 leaves no bearing to show, and the readout gets -1 instead of the course.
  p.nav1Radio.SetBearingReadout(static_cast<int16_t>(outputs_.nav1ToFrom ? obs1_ : -1));
  RefreshObs1Angle();
  obs2_ = ObsFromCard(p.nav2Cdi.GetCardHeading());
  p.nav2Radio.SetBearingReadout(static_cast<int16_t>(outputs_.nav2ToFrom ? obs2_ : -1));
  RefreshObs2Angle();
}

// ---- Buttons ----

void NavRadios::ToggleIdent() {
  RadioPanel& p = gRadioPanel;
  RadioGauge* head = FirstSelectedHead();
  if (!head) return;
  head->ToggleButton(radio_button::kIdent);
  ClickAt(kClickPanIdent);
  // Read after the toggle, so the switch kept in the radios takes the button's new state.
  const int32_t on = head->GetButton(radio_button::kIdent);
  // FirstSelectedHead returns NAV1, NAV2 or the ADF, so what is left after the two NAV tests is
  // the ADF.
  IdentChannel channel = IdentChannel::Adf;
  if (head == &p.nav1Radio) {
    nav1IdentSwitch = on;
    channel = IdentChannel::Nav1;
  } else if (head == &p.nav2Radio) {
    nav2IdentSwitch = on;
    channel = IdentChannel::Nav2;
  } else {
    adfIdentSwitch = on;
  }
  if (!on) {
    // The text must be emptied before ReleaseIdentAudio, which looks at the texts to decide
    // whether the speech is still needed.
    NavEnv().SetIdentText(channel, "", 1);
    ReleaseIdentAudio();
  }
}

void NavRadios::ReleaseIdentAudio() {
  NavEnvironment& env = NavEnv();
  const IdentChannel all[] = {IdentChannel::Nav1, IdentChannel::Nav2, IdentChannel::Adf,
                              IdentChannel::Dme};
  // One channel with a text left keeps the speech running for it; only when the four are empty is
  // it shut down. The text pointer is read without a check, so an environment has to return an
  // empty string, not null.
  for (IdentChannel c : all) {
    if (env.GetIdentText(c)[0]) return;
  }
  env.ShutdownIdentSpeech();
}

void NavRadios::ToggleBearingMode() {
  RadioPanel& p = gRadioPanel;
  RadioGauge* head = p.nav1Radio.IsSelected()   ? &p.nav1Radio
                     : p.nav2Radio.IsSelected() ? &p.nav2Radio
                                                : nullptr;
  if (head) {
    // Brings the readout up to date before it becomes visible.
    SyncObs();
    head->ToggleButton(radio_button::kBearing);
    // This flag is also what TurnKnob checks before it lets a NAV head be tuned.
    head->ToggleBearingShown();
    head->SetFrequencyChanged(1);
  }
  ClickAt(kClickPanFlip);
}

void NavRadios::ToggleTimer() {
  RadioGauge& timer = gRadioPanel.elapsedTimer;
  timer.SetButton(1, !timer.GetButton(1));
}

void NavRadios::ToggleRmiButton1() {
  if (!HasRmi(NavEnv().GetAircraftType())) return;
  ClickAt(kClickPanRmi1);
  // The first button belongs to the second needle, and the second button to the first, matching
  // the crossed wiring in SwapFrequencies.
  gRadioPanel.rmiGauge.ToggleButton(radio_button::kRmiNeedle2Vor);
  gRadioPanel.rmiGauge.SetNeedle2(kParked);
}

void NavRadios::ToggleRmiButton2() {
  if (HasRmi(NavEnv().GetAircraftType())) {
    ClickAt(kClickPanRmi2);
    gRadioPanel.rmiGauge.ToggleButton(radio_button::kRmiNeedle1Vor);
  }
  // Outside the condition: the needle is parked for types without the RMI buttons too, while the
  // click and the toggle are left out for them.
  gRadioPanel.rmiGauge.SetNeedle(kParked);
}

// ---- Keys ----

bool NavRadios::RunKeyAction(const char* action) {
  struct Action {
    const char* name;
    void (NavRadios::*run)();
  };
  static constexpr Action kActions[] = {
      {"Nav1", &NavRadios::SelectNav1},
      {"Nav2", &NavRadios::SelectNav2},
      {"DME", &NavRadios::SelectDme},
      {"ADF", &NavRadios::SelectAdf},
      {"RMI1", &NavRadios::ToggleRmiButton1},
      {"RMI2", &NavRadios::ToggleRmiButton2},
      {"OBSDown", &NavRadios::CourseDown},
      {"OBSUp", &NavRadios::CourseUp},
      {"NavMHzDown", &NavRadios::TuneCoarseDown},
      {"NavMHzUp", &NavRadios::TuneCoarseUp},
      {"NavKHzDown", &NavRadios::TuneFineDown},
      {"NavKHzUp", &NavRadios::TuneFineUp},
      {"ToggleIDT", &NavRadios::ToggleIdent},
      {"ToggleBRG", &NavRadios::ToggleBearingMode},
      {"NavFlipStandby", &NavRadios::SwapFrequencies},
      {"ToggleTimer", &NavRadios::ToggleTimer},
  };
  if (!action) return false;
  for (const Action& a : kActions) {
    if (std::strcmp(a.name, action) == 0) {
      (this->*a.run)();
      return true;
    }
  }
  return false;
}

// ---- [NavAids] ----

namespace {

// A NAV head starts on 110.00, inside its band (a stored 1800 would read as 118.00).
constexpr int32_t kDefaultNav = 1000;
// Frequencies are stored without their leading 1, as whole x 100 + fraction: 2400 stands for
// 124.00 just as 1000 does for 110.00.
constexpr int32_t kDefaultCom = 2400;
constexpr int32_t kDefaultTransponder = 1200;
constexpr int32_t kDefaultAdf = 0;

// Accepts a frequency written with or without its leading 1: 11030 and 1030 both give 10. A value
// such as 20000 still gives 100 and fails the band checks.
int32_t Whole(int32_t value) {
  const int32_t whole = value / 100;
  return whole >= 100 ? whole - 100 : whole;
}

bool ValidNav(int32_t v) {
  // The fraction must also be one the small knob can reach: 1030 passes, 1032 fails on the step of
  // 5 and 1800 on the band.
  return v >= 0 && Whole(v) >= 8 && Whole(v) <= 17 && v % 100 <= 95 && v % 5 == 0;
}
bool ValidCom(int32_t v) { return v >= 0 && Whole(v) >= 8 && Whole(v) <= 35; }
bool ValidAdf(int32_t v) { return v >= 0 && v / 100 <= 19; }
bool ValidCode(int32_t v) {
  if (v < 0 || v > 7777) return false;
  // Transponder digits run from 0 to 7, so the digits are checked one by one from the right: 1200
  // passes, 1280 fails on its 8. Zero skips the loop and is valid.
  for (int32_t rest = v; rest; rest /= 10) {
    if (rest % 10 > 7) return false;
  }
  return true;
}

// A loaded value inside its band, as whole x 100 + fraction; the default when outside.
int32_t Checked(int32_t value, bool (*valid)(int32_t), int32_t fallback) {
  if (!valid(value)) value = fallback;
  // Drops a leading 1 so that the radios get one form: 11030 becomes 1030. A transponder code
  // passes unchanged, as its hundreds stay below 100.
  return Whole(value) * 100 + value % 100;
}

}  // namespace

// Each key of [NavAids] with its place in the radios' state, in file order.
const NavRadios::NavAidsKey* NavRadios::NavAidsKeys(int* count) {
// Builds one table row whose getter and setter are small functions without captures. The setter
// text is pasted into a body where the loaded value is called v, so it must use that name; a
// setter of two expressions needs parentheses around its comma, as adfIdent has.
#define KEY(name, def, getter, setter)                                       \
  {                                                                          \
    name, def, []() -> int32_t { return getter; }, [](int32_t v) { setter; } \
  }

  // Loading, saving and the defaults share this table, so a new key needs just one row. The names
  // are what saved flights contain; renaming one loses its stored value. Setters run in table
  // order on a load. Frequencies and the transponder code go through Checked, and the heading bug
  // is brought into 0 to 359, so that -10 becomes 350; other values are only converted to their
  // field's type.
  static const NavAidsKey keys[] = {
      KEY("nav1", kDefaultNav, gRadioPanel.nav1Radio.GetActiveValue(),
          gRadioPanel.nav1Radio.SetActiveFrequency(Checked(v, ValidNav, kDefaultNav))),
      KEY("nav1Standby", kDefaultNav, gRadioPanel.nav1Radio.GetStandbyValue(),
          gRadioPanel.nav1Radio.SetStandbyFrequency(Checked(v, ValidNav, kDefaultNav))),
      KEY("nav1Ident", 0, gRadioPanel.nav1Radio.GetButton(1),
          gRadioPanel.nav1Radio.SetButton(1, v)),
      KEY("nav1RadioBearing", 0, gRadioPanel.nav1Radio.GetButton(2),
          gRadioPanel.nav1Radio.SetButton(2, v)),
      KEY("nav1RadioRadioBearing", 0, gRadioPanel.nav1Radio.GetBearingReadout(),
          gRadioPanel.nav1Radio.SetBearingReadout(static_cast<int16_t>(v))),
      KEY("nav1RadioShowBearing", 0, gRadioPanel.nav1Radio.IsBearingShown(),
          gRadioPanel.nav1Radio.SetBearingShown(v)),
      KEY("nav1RadioSelectedFlag", 0, gRadioPanel.nav1Radio.IsSelected(),
          gRadioPanel.nav1Radio.SetSelectedFlag(v)),
      KEY("nav1SmallCompHeading", 0, gRadioPanel.nav1Cdi.GetCardHeading(),
          gRadioPanel.nav1Cdi.SetCardHeading(static_cast<int16_t>(v))),
      KEY("nav1HSIneedlePosition", 0, gRadioPanel.headingCard.GetCourse(),
          gRadioPanel.headingCard.SetCourse(static_cast<int16_t>(v))),
      KEY("nav1HSIbug", 0, gRadioPanel.headingCard.GetHeadingBug(),
          gRadioPanel.headingCard.SetHeadingBug(static_cast<int16_t>(((v % 360) + 360) % 360))),
      KEY("nav1IdentGlobal", 0, gNavRadios.nav1IdentSwitch, gNavRadios.nav1IdentSwitch = v),
      KEY("vor1_obs_setting", 0, gNavRadios.obs1_, gNavRadios.obs1_ = v),
      KEY("vor1_obs_pd", 0, gNavRadios.outputs_.obs1Angle,
          gNavRadios.outputs_.obs1Angle = static_cast<uint16_t>(v)),
      KEY("vor1_dir_flag", 0, gNavRadios.outputs_.nav1ToFrom,
          gNavRadios.outputs_.nav1ToFrom = static_cast<uint8_t>(v)),
      KEY("nav2", kDefaultNav, gRadioPanel.nav2Radio.GetActiveValue(),
          gRadioPanel.nav2Radio.SetActiveFrequency(Checked(v, ValidNav, kDefaultNav))),
      KEY("nav2Standby", kDefaultNav, gRadioPanel.nav2Radio.GetStandbyValue(),
          gRadioPanel.nav2Radio.SetStandbyFrequency(Checked(v, ValidNav, kDefaultNav))),
      KEY("nav2Ident", 0, gRadioPanel.nav2Radio.GetButton(1),
          gRadioPanel.nav2Radio.SetButton(1, v)),
      KEY("nav2RadioBearing", 0, gRadioPanel.nav2Radio.GetButton(2),
          gRadioPanel.nav2Radio.SetButton(2, v)),
      KEY("nav2RadioRadioBearing", 0, gRadioPanel.nav2Radio.GetBearingReadout(),
          gRadioPanel.nav2Radio.SetBearingReadout(static_cast<int16_t>(v))),
      KEY("nav2RadioShowBearing", 0, gRadioPanel.nav2Radio.IsBearingShown(),
          gRadioPanel.nav2Radio.SetBearingShown(v)),
      KEY("nav2RadioSelectedFlag", 0, gRadioPanel.nav2Radio.IsSelected(),
          gRadioPanel.nav2Radio.SetSelectedFlag(v)),
      KEY("nav2SmallCompHeading", 0, gRadioPanel.nav2Cdi.GetCardHeading(),
          gRadioPanel.nav2Cdi.SetCardHeading(static_cast<int16_t>(v))),
      KEY("nav2ToggleADForNAV", 0, gRadioPanel.nav2Cdi.GetAdfNavToggle(),
          gRadioPanel.nav2Cdi.SetAdfNavToggle(v)),
      KEY("nav2IdentGlobal", 0, gNavRadios.nav2IdentSwitch, gNavRadios.nav2IdentSwitch = v),
      KEY("vor2_obs_setting", 0, gNavRadios.obs2_, gNavRadios.obs2_ = v),
      KEY("vor2_obs_pd", 0, gNavRadios.obs2Angle_,
          gNavRadios.obs2Angle_ = static_cast<uint16_t>(v)),
      KEY("vor2_dir_flag", 0, gNavRadios.outputs_.nav2ToFrom,
          gNavRadios.outputs_.nav2ToFrom = static_cast<uint8_t>(v)),
      KEY("com1", kDefaultCom, gRadioPanel.com1Radio.GetActiveValue(),
          gRadioPanel.com1Radio.SetActiveFrequency(Checked(v, ValidCom, kDefaultCom))),
      KEY("com1Standby", kDefaultCom, gRadioPanel.com1Radio.GetStandbyValue(),
          gRadioPanel.com1Radio.SetStandbyFrequency(Checked(v, ValidCom, kDefaultCom))),
      KEY("com2", kDefaultCom, gRadioPanel.com2Radio.GetActiveValue(),
          gRadioPanel.com2Radio.SetActiveFrequency(Checked(v, ValidCom, kDefaultCom))),
      KEY("com2Standby", kDefaultCom, gRadioPanel.com2Radio.GetStandbyValue(),
          gRadioPanel.com2Radio.SetStandbyFrequency(Checked(v, ValidCom, kDefaultCom))),
      KEY("xpndr", kDefaultTransponder, gRadioPanel.transponder.GetActiveValue(),
          gRadioPanel.transponder.SetActiveFrequency(Checked(v, ValidCode, kDefaultTransponder))),
      KEY("xpndrIdent", 0, gRadioPanel.transponder.GetButton(1),
          gRadioPanel.transponder.SetButton(1, v)),
      KEY("xpndrVFR", 0, gRadioPanel.transponder.GetButton(2),
          gRadioPanel.transponder.SetButton(2, v)),
      KEY("rmiButtonOne", 0, gRadioPanel.rmiGauge.GetButton(1),
          gRadioPanel.rmiGauge.SetButton(1, v)),
      KEY("rmiButtonTwo", 0, gRadioPanel.rmiGauge.GetButton(2),
          gRadioPanel.rmiGauge.SetButton(2, v)),
      KEY("adf", kDefaultAdf, gRadioPanel.adfRadio.GetActiveValue(),
          gRadioPanel.adfRadio.SetActiveFrequency(Checked(v, ValidAdf, kDefaultAdf))),
      KEY("adfStandby", kDefaultAdf, gRadioPanel.adfRadio.GetStandbyValue(),
          gRadioPanel.adfRadio.SetStandbyFrequency(Checked(v, ValidAdf, kDefaultAdf))),
      // The ADF ident switch follows the IDENT button it belongs to.
      KEY("adfIdent", 0, gRadioPanel.adfRadio.GetButton(1),
          (gRadioPanel.adfRadio.SetButton(1, v), gNavRadios.adfIdentSwitch = v)),
      KEY("adfTimer", 0, gRadioPanel.adfRadio.GetButton(2), gRadioPanel.adfRadio.SetButton(2, v)),
  };
  *count = static_cast<int>(sizeof keys / sizeof keys[0]);
  return keys;
}

#undef KEY

bool NavRadios::LoadState(const SettingsFile& file) {
  int count = 0;
  // A key absent from the file is passed its default, and it goes through the same setter as a
  // stored value.
  const NavAidsKey* keys = NavAidsKeys(&count);
  for (int i = 0; i < count; ++i)
    keys[i].set(file.GetInt(kSection, keys[i].key, keys[i].defaultValue));
  // The audio buttons are saved in [Panel], which the cockpit has just read into its head;
  // the draws mirror the radio onto the head, so without this the loaded buttons are lost.
  for (int n = 1; n <= 7; ++n) gRadioPanel.audioPanel.SetButton(n, gAudioPanelHead.button[n - 1]);
  // The stations of the loaded frequencies at once, not at the next re-tuning.
  RetuneNav1AndNav2();
  // Tuning has to wait until the loop has set the frequencies, or it would look up the stations of
  // the old ones.
  RetuneAdf();
  return true;
}

void NavRadios::LoadDefaults() {
  int count = 0;
  const NavAidsKey* keys = NavAidsKeys(&count);
  // Sets the state only: unlike LoadState it neither re-tunes nor touches the audio buttons, so a
  // caller that needs stations for the default frequencies has to re-tune.
  for (int i = 0; i < count; ++i) keys[i].set(keys[i].defaultValue);
}

bool NavRadios::SaveState(const SettingsFile& file) const {
  bool ok = true;
  int count = 0;
  const NavAidsKey* keys = NavAidsKeys(&count);
  // The write stands left of && so that a failed key does not keep the later ones from being
  // written; one failure still makes the result false. The getters read the global radios and
  // panel, not the object this is called on.
  for (int i = 0; i < count; ++i) ok = file.PutInt(kSection, keys[i].key, keys[i].get()) && ok;
  return ok;
}

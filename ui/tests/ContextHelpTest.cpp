// Context help on generated and damaged text files, its keys and placement, the pop-up's
// closing inputs, and the help viewer it opens.
#include "ui/ContextHelp.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/backend/Headless.h"
#include "platform/controls/ListBox.h"
#include "platform/help/Help.h"
#include "platform/input/Input.h"
#include "platform/kernel/Files.h"
#include "platform/resources/ResourceStore.h"
#include "platform/tests/WindowTestSupport.h"
#include "ui/DialogHost.h"
#include "ui/help/helpArray.h"

namespace {

using namespace plat;

// Checks context help from its text file to the help viewer it opens. The fixture writes small
// text and topic files, sets a recording host and loads the texts into the global gContextHelp,
// which the tests share and TearDown releases. A control's window gives a key, Redirect may
// replace it, and Lookup turns it into a text and a topic. Show runs its own message loop until
// the pop-up closes, so input is set in gInput beforehand and posted by a hook from inside that
// loop. With an overlay Show returns at once and the test calls HandleClick itself.
struct Text {
  uint32_t key;
  std::string text;
  uint32_t topic;
};

// Writes the lowest byte first: 0x752F0001 becomes 01 00 2F 75. It overwrites bytes that must
// already be there and does not grow the vector.
void Put32(std::vector<uint8_t>* out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i)
    (*out)[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

// Builds a text file: a count, a 12-byte record of key, offset and topic for each text, then the
// texts, each ended by a zero. For one text "seven" the table takes 4 + 12 = 16 bytes, so its
// offset is 16 and the file is 22 bytes long.
std::vector<uint8_t> TextFile(const std::vector<Text>& texts) {
  std::vector<uint8_t> out(4 + 12 * texts.size(), 0);
  Put32(&out, 0, static_cast<uint32_t>(texts.size()));
  for (size_t i = 0; i < texts.size(); ++i) {
    Put32(&out, 4 + 12 * i, texts[i].key);
    // The table was given its full size at the start, so the current size is where the next text
    // will begin. It has to be read before the text is appended.
    Put32(&out, 8 + 12 * i, static_cast<uint32_t>(out.size()));
    Put32(&out, 12 + 12 * i, texts[i].topic);
    out.insert(out.end(), texts[i].text.begin(), texts[i].text.end());
    out.push_back(0);
  }
  return out;
}

// An empty vector leaves a file of no bytes, which one damaged-file case needs. A failed assertion
// leaves only this function; the calling test goes on.
void WriteFile(const char* name, const std::vector<uint8_t>& bytes) {
  CreateDirectory("help");
  FileHandle f = CreateFile(name, kGenericWrite, 0, kCreateAlways);
  ASSERT_NE(f, kInvalidFileHandle);
  uint32_t written = 0;
  // The call needs its plat:: because this function's own name hides the platform's.
  if (!bytes.empty())
    plat::WriteFile(f, bytes.data(), static_cast<uint32_t>(bytes.size()), &written);
  CloseHandle(f);
}

// Stands in for the program behind the help and keeps a record of what it is asked. The language
// and the overlay are switches a test sets before it loads or shows a text.
class HelpHost : public DialogHost {
 public:
  // Goes up at a begin and down at an end, so 0 after a text has closed means the two were paired.
  void HoldForHelp(bool begin) override { holds += begin ? 1 : -1; }
  int GetLanguageIndex() override { return language; }
  bool ShowHelpInOverlay(const char* text, Point anchor, Rect* linkArea) override {
    // Answering false makes the help fall back on its pop-up window.
    if (!overlay) return false;
    overlayShown = text;
    overlayAnchor = anchor;
    *linkArea = Rect{anchor.x, anchor.y + 24, anchor.x + 200, anchor.y + 40};
    // The link area just set is 200 wide and covers the rows from 24 up to 40 below the anchor,
    // which the overlay test's clicks are measured against.
    return true;
  }
  void HideHelpInOverlay() override { ++overlayHides; }
  int holds = 0;
  int language = 0;
  bool overlay = false;
  std::string overlayShown;
  Point overlayAnchor;
  int overlayHides = 0;
};

// What the next wait of the pop-up's loop sees: one input to the pop-up.
struct Input {
  // 0 means there is nothing to post. Inject sets it back to 0 after posting, which tests read as
  // proof that the pop-up was up.
  uint32_t message = 0;
  WParam wParam = 0;
  LParam lParam = 0;
  bool quit = false;
};
Input gInput;
// Called by the headless backend from modal loops. It acts only while a loop waits and the pop-up
// exists, and gives each input once, so the loop is not fed the same message again.
void Inject(ModalLoop loop, Hwnd, void*) {
  Hwnd popup = gContextHelp.PopupWindow();
  if (loop != ModalLoop::Wait || !popup) return;
  if (gInput.quit) {
    // The code 3 is what the quit test looks for after the pop-up has gone.
    PostQuitMessage(3);
    gInput.quit = false;
    return;
  }
  if (gInput.message) PostMessage(popup, gInput.message, gInput.wParam, gInput.lParam);
  gInput.message = 0;
}

class ContextHelpTest : public plat::testing::WindowTest {
 protected:
  // The host is set before LoadTexts, because the language it answers decides which texts are
  // read.
  void SetUp() override {
    WindowTest::SetUp();
    SetDialogHost(&host);
    SetDebugSink(&ContextHelpTest::Capture, this);
    // The first key is 29999 in the high word and control 1 in the low, the shared OK button.
    // Topic 0xFFFFFFFF stands for a text that has no topic.
    WriteFile(
        "help\\epopups.bin",
        TextFile({{0x752F0001, "Closes the dialog and keeps your changes.", 10466},
                  {HTXT_DIALOG_BACKGROUND, "The dialog's picture.", 0xFFFFFFFF},
                  {10114, "The airspeed indicator shows your speed through the air.", 10468}}));
    WriteFile("help\\epopups.hlp", help::WriteTopics({{0, "Help topics", ""},
                                                      {10466, "Using dialogs", "OK keeps."},
                                                      {10468, "Flying", "Fly."}}));
    gContextHelp.LoadTexts();
    dialog = CreateWindowEx(0, "#32770", "Dialog", kWsPopup | kWsVisible, 100, 100, 300, 200,
                            nullptr, nullptr, nullptr, nullptr);
    // The dialog's user data holds its help number, from which ComposeKey makes the high word of a
    // key.
    SetWindowLongPtr(dialog, kDwlpUser, HELP_PILOT_SELECT);
  }
  // The hook goes first so that closing the viewer cannot set off an injected input. The host and
  // the debug sink are cleared because both point into this fixture, which is about to end.
  void TearDown() override {
    headless::SetModalHook(nullptr, nullptr);
    WinHelp(nullptr, nullptr, kHelpQuit, 0);
    gContextHelp.Release();
    SetDialogHost(nullptr);
    SetDebugSink(nullptr, nullptr);
    WindowTest::TearDown();
  }
  static void Capture(const char* text, void* context) {
    static_cast<ContextHelpTest*>(context)->debug_ += text;
  }
  // Makes a button in the dialog with the given id. The id moves it down a little, by 16 pixels
  // for 1816.
  Hwnd Control(int id) {
    return CreateWindowEx(0, "button", "x", kWsChild | kWsVisible, 10, 10 + id % 100, 60, 20,
                          dialog, HandleFromValue<Hmenu>(static_cast<uintptr_t>(id)), nullptr,
                          nullptr);
  }
  HelpHost host;
  Hwnd dialog = nullptr;
  std::string debug_;
};

TEST_F(ContextHelpTest, TextsAreFoundByKeyAndDamagedFilesLoadNothing) {
  int32_t topic = 0;
  EXPECT_STREQ(gContextHelp.Lookup(0x752F0001, &topic),
               "Closes the dialog and keeps your changes.");
  EXPECT_EQ(topic, 10466);
  EXPECT_STREQ(gContextHelp.Lookup(HTXT_DIALOG_BACKGROUND, &topic), "The dialog's picture.");
  // The 0xFFFFFFFF in the file comes back as kNoTopic.
  EXPECT_EQ(topic, kNoTopic);
  // A key without a text still gets a readable answer that names the high and low words of the
  // key.
  EXPECT_NE(std::string(gContextHelp.Lookup((20001u << 16) | 1701, &topic)).find("(20001/1701)"),
            std::string::npos);
  EXPECT_EQ(topic, kNoTopic);

  std::vector<uint8_t> good = TextFile({{7, "seven", 1}});
  std::vector<uint8_t> countPast = good, offsetPast = good, offsetAtEnd = good;
  // A count of 1000 would need a table of 12004 bytes in a file of 22.
  Put32(&countPast, 0, 1000);
  // Byte 8 is the offset of the first record, after the count and the key.
  Put32(&offsetPast, 8, 100000);
  // Offset 22 is one past the last byte, so there is no text there to read, not even an empty one.
  Put32(&offsetAtEnd, 8, static_cast<uint32_t>(good.size()));
  std::vector<uint8_t> unterminated = good;
  unterminated.pop_back();  // the last text runs to the end of the file
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    bool loads;
  } cases[] = {{"good", good, true},
               {"count past the end", countPast, false},
               {"offset past the end", offsetPast, false},
               {"offset at the end", offsetAtEnd, false},
               {"empty", {}, false},
               {"unterminated", unterminated, true}};
  // The good file comes first, so the damaged one after it also shows that a failed load drops the
  // texts loaded before.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile("help\\epopups.bin", c.bytes);
    // Emptied for each case, so that a "damaged" said for an earlier file cannot pass for this
    // one.
    debug_.clear();
    gContextHelp.LoadTexts();
    std::string text = gContextHelp.Lookup(7, &topic);
    EXPECT_EQ(text == "seven", c.loads) << text;
    // A damaged file leaves Lookup with its fallback text for key 7, and the debug output says
    // what happened.
    if (!c.loads) {
      EXPECT_NE(text.find("(0/7)"), std::string::npos);
      EXPECT_NE(debug_.find("damaged"), std::string::npos);
    }
  }
}

TEST_F(ContextHelpTest, TheGeneratedTextsServeEveryLanguage) {
  // Puts the help files made by the build into the program's folder. Only after the fixture's
  // files are removed from the user folder can these be reached.
  std::filesystem::create_directories(program_ + "/help");
  for (const auto& entry :
       std::filesystem::directory_iterator(std::string(KESTRO_BINARY_DIR) + "/data/help"))
    std::filesystem::copy_file(entry.path(), program_ + "/help/" + entry.path().filename().string(),
                               std::filesystem::copy_options::overwrite_existing);
  // The fixture's own files lie in the user folder, which is read first.
  std::filesystem::remove_all(user_ + "/help");
  std::vector<std::string> ok;
  for (int language = 0; language < 6; ++language) {
    SCOPED_TRACE(language);
    host.language = language;
    gContextHelp.LoadTexts();
    int32_t topic = 0;
    ok.push_back(gContextHelp.Lookup(0x752F0001, &topic));
    EXPECT_EQ(topic, 10466);
    // 29999 is 0x752F, so this fallback would mean that the language has no text for OK.
    EXPECT_EQ(ok.back().find("(29999/1)"), std::string::npos) << ok.back();
    gContextHelp.RunWinHelp(kHelpContext, static_cast<uint32_t>(topic));
    // The topic number is the same in each language, and the viewer must find it in that
    // language's topics.
    EXPECT_EQ(help::ViewerTopic(), 10466);
    // Closes the viewer so that the next language has to open its own.
    WinHelp(nullptr, nullptr, kHelpQuit, 0);
  }
  // Guards against a load that ignores the language and reads the English texts again.
  EXPECT_NE(ok[1], ok[0]);
  EXPECT_EQ(ok[5], ok[0]);  // UK English reads the English texts

  // Every control of the dialogs that have a help number, and each dialog itself, has a
  // text of its own or a shared one in every language; labels without an id have none.
  struct DialogHelp {
    const char* name;
    uint32_t help;
  } dialogs[] = {
      {"SelectPilot", 20008},
      {"PilotStatus", 20009},
      {"LOGBOOKS", 20040},
      {"FlightModel", 20010},
      {"Loading", 20012},
      {"SystemReliability", 20014},
      {"PartialPanel", 20015},
      {"PositionAircraft", 20016},
      {"MapRunway", 20017},
      {"MapEnroute", 20018},
      {"MapApproach", 20019},
      {"AIRPORTS_PAGE", 20020},
      {"VorSetup", 20023},
      {"NDBSetup", 20024},
      {"ILSSetup", 20025},
      {"WPTSetup", 20026},
      {"NAVAIDSVORFAKE", 20027},
      {"NAVAIDSNDBFAKE", 20028},
      {"NAVAIDSILSFAKE", 20029},
      {"NAVAIDSWPTFAKE", 20030},
      {"RUNWAY_PAGE", 20032},
      {"FLIGHTPLANBKGNDSHEET", 20039},
      {"FLIGHTPLANMAPPG", 20034},
      {"FLIGHTPLANWEATHERPG", 20035},
      {"FLIGHTPLANROUTEPG", 20036},
      {"FLIGHTPLANDEPARTPG", 20037},
      {"FLIGHTPLANDESTPG", 20038},
      {"SurfaceConditions", 20042},
      {"WindAloft", 20043},
      {"CLOUDS", 20044},
      {"WxBrief", 20045},
      {"CopilotBox", 20051},
      {"Exit", 20057},
      {"AIRPORTS_WIZBKGND", 20059},
      {"NAVAIDSTABSHEET", 20060},
      {"FLIGHTLOG", 20041},
      {"FLIGHTPLANLOGPG", 20033},
      {"RadioComm", 20021},
      {"Virtual_Airspace", 20022},
      {"SoundVolume", 20001},
      {"YokeSensitivityBox", 20002},
      {"TimeDate", 20003},
      {"GRAPHICS", 20005},
      {"Brightness", 20000},
      {"GENERIC", 20058},
  };
  // The position is the language number: 0 is e, 1 is f and 5 is u.
  const char kLetters[] = "efgisu";
  for (int language = 0; language < 6; ++language) {
    host.language = language;
    gContextHelp.LoadTexts();
    std::string pack = std::string(KESTRO_BINARY_DIR) + "/data/" + kLetters[language] + "Resources";
    std::unique_ptr<ResourceStore> store = ResourceStore::FromFile(pack);
    ASSERT_NE(store, nullptr) << pack;
    for (const DialogHelp& d : dialogs) {
      DialogTemplate dialog;
      ASSERT_TRUE(store->GetDialog(ResourceKey::Named(d.name), &dialog)) << d.name;
      // Id 0 stands for the dialog itself, whose key has a low word of 0.
      std::vector<uint32_t> ids = {0};
      // A label without an id has all bits set, in 16 or 32 bits depending on the template, and is
      // left out.
      for (const DialogItemTemplate& item : dialog.items)
        if (item.id != 0xFFFF && item.id != 0xFFFFFFFF) ids.push_back(item.id);
      for (uint32_t id : ids) {
        // These four buttons mean the same in any dialog, so their key uses the shared number in
        // place of the dialog's.
        bool shared = id == 1 || id == 2 || id == 1816 || id == 1817;
        // For control 5 of dialog 20001, which is 0x4E21, this gives 0x4E210005.
        uint32_t composed = shared ? (kSharedButtonHelpNumber << 16) | id : (d.help << 16) | id;
        uint32_t key = ContextHelp::Redirect(composed);
        std::string text = gContextHelp.Lookup(key, nullptr);
        char fallback[32];
        // Built from the redirected key, since that is the one looked up and so the one a fallback
        // would name. Finding it in the text means that no real text exists.
        std::snprintf(fallback, sizeof fallback, "(%u/%u)", key >> 16, key & 0xFFFF);
        EXPECT_EQ(text.find(fallback), std::string::npos)
            << kLetters[language] << " " << d.name << " control " << id << ": " << text;
      }
    }
  }
}

// ComposeKey joins a dialog's help number and a control's id, and Redirect may then swap the key
// for another text's. 1816 is 0x718, so with the shared number it gives 0x752F0718. 1701 has no
// redirection and comes back unchanged.
TEST_F(ContextHelpTest, KeysComposeFromTheDialogAndTheRedirectionTable) {
  struct Case {
    int id;
    uint32_t composed, text;
  } cases[] = {
      {1, 0x752F0001, 0x752F0001},
      {2, 0x752F0002, 0x752F0002},
      {1816, 0x752F0718, 0x752F0718},
      {1715, (HELP_PILOT_SELECT << 16) | 1715, HTXT_DIALOG_BACKGROUND},  // redirected
      {1701, (HELP_PILOT_SELECT << 16) | 1701, (HELP_PILOT_SELECT << 16) | 1701},
  };
  for (const Case& c : cases) {
    Hwnd control = Control(c.id);
    EXPECT_EQ(ContextHelp::ComposeKey(control), c.composed) << c.id;
    EXPECT_EQ(ContextHelp::Redirect(c.composed), c.text) << c.id;
  }
  // The dialog asks for itself with a control part of 0.
  EXPECT_EQ(ContextHelp::ComposeKey(dialog), uint32_t{HELP_PILOT_SELECT} << 16);
  // OK says the same in any dialog.
  SetWindowLongPtr(dialog, kDwlpUser, 20040);
  // The dialog's number has just been changed to 20040, and the key of OK does not follow it.
  EXPECT_EQ(ContextHelp::ComposeKey(Control(1)), 0x752F0001u);
}

TEST_F(ContextHelpTest, TheBoxStaysOnTheScreenAndGoesAboveNearTheBottom) {
  const Size screen{800, 600}, text{200, 40};
  struct Case {
    Point anchor, at;
  } cases[] = {
      {{400, 300}, {300, 324}},  // centred under the anchor
      {{790, 300}, {568, 324}},  // 32 from the right edge
      {{400, 560}, {300, 496}},  // above the anchor
      {{10, 0}, {32, 32}},       // never nearer than 32 to the left or top
  };
  // The box goes 24 below the anchor and is centred on it: 400 - 200 / 2 = 300. At x 790 the limit
  // is 800 - 200 - 32 = 568. At y 560 the box would end at 624, past 600, so it goes above: 560 -
  // 24 - 40 = 496. At y 0 the sum of 24 is raised to 32.
  for (const Case& c : cases) {
    Point at = ContextHelp::PlaceText(c.anchor, text, screen);
    EXPECT_EQ(at.x, c.at.x) << c.anchor.x << "," << c.anchor.y;
    EXPECT_EQ(at.y, c.at.y) << c.anchor.x << "," << c.anchor.y;
  }
  EXPECT_EQ(ContextHelp::WrapWidth(400, 14), 189);
}

// Each input closes the pop-up, but only a left click on the text may open the viewer. The right
// click is aimed at the text as well, to show that the button matters and not just the place.
TEST_F(ContextHelpTest, ClosingInputsOpenNothingButAClickOnALinkOpensItsTopic) {
  headless::SetModalHook(Inject, nullptr);
  Hwnd ok = Control(1);
  struct Case {
    const char* name;
    Input input;
    bool opens;
  } cases[] = {
      {"outside click", {kWmLButtonDown, 0, MakeLParam(2, 2)}, false},
      {"key", {kWmKeyDown, 'A', 0}, false},
      {"right click", {kWmRButtonDown, 0, MakeLParam(20, 10)}, false},
      {"deactivation", {kWmActivate, 0, 0}, false},
      {"space", {kWmKeyDown, kVkSpace, 0}, false},
      {"link", {kWmLButtonDown, 0, MakeLParam(12, 10)}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Set before Show, which does not return until the pop-up has closed. Without an input
    // waiting, nothing here would close it.
    gInput = c.input;
    gContextHelp.Show(ok, 0);
    EXPECT_EQ(gInput.message, 0u);  // the pop-up was up and saw it
    EXPECT_EQ(gContextHelp.PopupWindow(), nullptr);
    // The hold on the program is let go whichever way the pop-up closes.
    EXPECT_EQ(host.holds, 0);
    EXPECT_EQ(help::ViewerWindow() != nullptr, c.opens);
    if (c.opens) {
      EXPECT_EQ(help::ViewerTopic(), 10466);
    }
    // A viewer left open would make the next case look as if it had opened one.
    WinHelp(nullptr, nullptr, kHelpQuit, 0);
  }
}

// In full screen the overlay draws the box: Show returns at once without a window, and
// the next key or click closes it; only a click on the text opens the topic.
TEST_F(ContextHelpTest, TheOverlayShowsTheTextAndItsClickOrKeyClosesIt) {
  host.overlay = true;
  Hwnd ok = Control(1);
  Rect r;
  GetWindowRect(ok, &r);
  struct Case {
    const char* name;
    int dx, dy;  // from the anchor
    bool clicked, opens;
  } cases[] = {
      {"key", 0, 0, false, false},
      {"click beside the text", 5, 60, true, false},
      {"click on the text", 5, 30, true, true},
  };
  // The link area covers rows 24 to 39 below the anchor, so a click at 30 is on the text and one
  // at 60 is not.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gContextHelp.Show(ok, 0);
    EXPECT_EQ(gContextHelp.PopupWindow(), nullptr);
    ASSERT_TRUE(gContextHelp.IsShownInOverlay());
    // The host gets the text already looked up, and the key stays readable through OverlayKey
    // while it is shown.
    EXPECT_EQ(host.overlayShown, "Closes the dialog and keeps your changes.");
    EXPECT_EQ(host.overlayAnchor.x, r.left);
    EXPECT_EQ(gContextHelp.OverlayKey(), 0x752F0001u);
    int hides = host.overlayHides;
    Point at = host.overlayAnchor;
    // For a key press the last argument is false and the coordinates are just zeros.
    gContextHelp.HandleClick(c.clicked ? at.x + c.dx : 0, c.clicked ? at.y + c.dy : 0, c.clicked);
    EXPECT_FALSE(gContextHelp.IsShownInOverlay());
    // Compared with the count before the click, so exactly one hide is required of each closing.
    EXPECT_EQ(host.overlayHides, hides + 1);
    // The overlay must not leave a hold behind either.
    EXPECT_EQ(host.holds, 0);
    EXPECT_EQ(help::ViewerWindow() != nullptr, c.opens);
    if (c.opens) {
      EXPECT_EQ(help::ViewerTopic(), 10466);
    }
    WinHelp(nullptr, nullptr, kHelpQuit, 0);
  }
  // The box holds 511 characters of a longer text.
  std::string longText(700, 'x');
  WriteFile("help\\epopups.bin", TextFile({{0x752F0001, longText, 0xFFFFFFFF}}));
  gContextHelp.LoadTexts();
  gContextHelp.Show(ok, 0);
  EXPECT_EQ(host.overlayShown, std::string(511, 'x'));
  // Closes the long text, so that the overlay is not still shown when the fixture is taken down.
  gContextHelp.HandleClick(0, 0, false);
}

// The pop-up's loop takes the quit message out of the queue, so it has to post it again for the
// program's main loop. Without that the pop-up would close and the program would run on.
TEST_F(ContextHelpTest, AQuitDuringThePopupStillQuits) {
  headless::SetModalHook(Inject, nullptr);
  gInput = Input{};
  gInput.quit = true;
  gContextHelp.Show(Control(1), 0);
  EXPECT_EQ(gContextHelp.PopupWindow(), nullptr);
  Msg msg;
  bool quit = false;
  // Other messages may lie before the quit and are dispatched on the way. The limit of 100 keeps a
  // lost quit from turning into an endless test.
  for (int i = 0; i < 100 && !quit && PeekMessage(&msg, nullptr, 0, 0, kPmRemove); ++i) {
    quit = msg.message == kWmQuit;
    if (!quit) DispatchMessage(&msg);
  }
  ASSERT_TRUE(quit);
  // The exit code must come through unchanged.
  EXPECT_EQ(msg.wParam, 3u);
}

TEST_F(ContextHelpTest, TheViewerShowsTopicsTheIndexAndClosesOnQuit) {
  ASSERT_TRUE(WinHelp(nullptr, "help\\epopups.hlp", kHelpContext, 10468)) << debug_;
  EXPECT_EQ(help::ViewerTopic(), 10468);
  char title[64] = {};
  GetWindowText(help::ViewerWindow(), title, sizeof title);
  EXPECT_STREQ(title, "Flying");
  ASSERT_TRUE(WinHelp(nullptr, "help\\epopups.hlp", kHelpContext, 4242));  // no such topic
  // A topic that does not exist is no failure: the call succeeds and shows the index, for which
  // ViewerTopic gives -1.
  EXPECT_EQ(help::ViewerTopic(), -1);
  GetWindowText(help::ViewerWindow(), title, sizeof title);
  EXPECT_STREQ(title, "Help topics");
  // Choosing a title of the index shows its topic.
  Hwnd list = GetWindow(help::ViewerWindow(), kGwChild);
  ASSERT_NE(list, nullptr);
  // Entry 1 is "Flying": the list follows the file's order and leaves out topic 0, so "Using
  // dialogs" is entry 0.
  SendMessage(list, kLbSetCurSel, 1, 0);
  // Setting a list box's selection by message does not notify its parent, so the test sends the
  // notification a user's click would cause.
  SendMessage(help::ViewerWindow(), kWmCommand, MakeWParam(GetDlgCtrlID(list), kLbnSelChange),
              reinterpret_cast<LParam>(list));
  EXPECT_EQ(help::ViewerTopic(), 10468);
  ASSERT_TRUE(WinHelp(nullptr, "help\\epopups.hlp", kHelpKey, reinterpret_cast<uintptr_t>("")));
  EXPECT_EQ(help::ViewerTopic(), -1);
  // Quitting needs no file name.
  EXPECT_TRUE(WinHelp(nullptr, nullptr, kHelpQuit, 0));
  EXPECT_EQ(help::ViewerWindow(), nullptr);
  // A missing file is reported as a failure, unlike a missing topic in a file that exists.
  EXPECT_FALSE(WinHelp(nullptr, "help\\missing.hlp", kHelpContext, 1));

  std::vector<help::Topic> topics;
  std::vector<uint8_t> bytes = help::WriteTopics({{5, "Five", "text"}});
  ASSERT_TRUE(help::ParseTopics(bytes.data(), bytes.size(), &topics));
  ASSERT_EQ(topics.size(), 1u);
  EXPECT_EQ(topics[0].text, "text");
  std::vector<uint8_t> bad = bytes;
  bad[8] = 0xFF;  // the title offset past the end
  EXPECT_FALSE(help::ParseTopics(bad.data(), bad.size(), &topics));
  // The vector still held the topic from the good parse, so being empty shows that a failed parse
  // clears its output.
  EXPECT_TRUE(topics.empty());
  // Three bytes are too few even for the count at the start.
  EXPECT_FALSE(help::ParseTopics(bytes.data(), 3, &topics));
}

}  // namespace

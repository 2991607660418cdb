// The help editor on fixture sources: what it reads from the assignments and their
// headers, the lines it writes back, and what it does when it cannot write or has nothing.
#include "ui/help/HelpEditor.h"

#include <algorithm>
#include <map>
#include <string>

#include "platform/backend/Headless.h"
#include "platform/controls/ListBox.h"
#include "platform/kernel/FileFaults.h"
#include "platform/resources/Resources.h"
#include "platform/tests/WindowTestSupport.h"
#include "resources/common/ids.h"
#include "ui/ContextHelp.h"
#include "ui/DialogHost.h"
#include "ui/MessageBox.h"

namespace {

using namespace plat;

class EditorHost : public DialogHost {
 public:
  Hinstance GetResourceLibrary() override { return library; }
  std::string GetSetting(const char* section, const char* key) override {
    auto found = settings.find(std::string(section) + "/" + key);
    return found == settings.end() ? std::string() : found->second;
  }
  Hinstance library = nullptr;
  std::map<std::string, std::string> settings;
};

// The titles of the message boxes shown, each answered with its first button.
std::vector<std::string> gTitles;
void AnswerBoxes(ModalLoop loop, Hwnd dialog, void*) {
  if (loop != ModalLoop::Dialog || !IsWindowVisible(dialog)) return;
  char title[256] = {};
  GetWindowText(dialog, title, sizeof title);
  gTitles.push_back(title);
  for (int id : {kIdOk, kFirstButton}) {
    if (Hwnd button = GetDlgItem(dialog, id); button && IsWindowVisible(button)) {
      SendMessage(dialog, kWmCommand, MakeWParam(static_cast<uint32_t>(id), 0),
                  reinterpret_cast<LParam>(button));
      return;
    }
  }
  SendMessage(dialog, kWmCommand, MakeWParam(kIdCancel, 0), 0);
}

const char* kHeader =
    "#pragma once\n"
    "#include \"more.h\"\n"
    "#include \"ids.h\"\n"
    "#define HELP_PILOT_SELECT 20008\n"
    "#define HELP_LOGBOOKS     20040\n"
    "#define IDC_STATIC_BKGND  1715\n"
    "#define IDC_NAME          1716\n"
    "#define IDB_PICTURE       300\n"
    "#define HPAN_172_ASI      9001\n"
    "#define HPAN_FUEL         9002\n"
    "#define HTXT_BACKGROUND   10455\n"
    "#define HTXT_NAME         10456\n"
    "#define HTXT_NAME         10999\n"
    "#define HTXT_NAME         10456\n";

const char* kMore =
    "#include \"more.h\"\n"
    "#define HTXT_LOGBOOK 10457\n";

const char* kSource =
    "#include \"helpArray.h\"\n"
    "#define HELPITEM(dialog, control, topic) {((dialog) << 16) | (control), (topic)}\n"
    "const HelpRedirection gHelpRedirections[] = {\n"
    "   HELPITEM( HELP_PILOT_SELECT,       IDC_STATIC_BKGND,             HTXT_BACKGROUND   ),  "
    "// the picture\n"
    "// HELPITEM( HELP_LOGBOOKS,           IDC_STATIC_BKGND,             HTXT_BACKGROUND   ),\n"
    "   HELPITEM( 20040, 1716, HTXT_LOGBOOK ),\n"
    "   HELPITEM( HELP_LOGBOOKS, IDC_NAME, HTXT_NAME ),  // a repeat: the later wins\n"
    "#define ENDOFLIST {0, 0}\n"
    "    ENDOFLIST};\n";

class HelpEditorTest : public plat::testing::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    host.library = LoadResourceLibrary(KESTRO_BINARY_DIR "/data/eResources");
    ASSERT_NE(host.library, nullptr);
    SetDialogHost(&host);
    gHelpEditor.Reset();
    gTitles.clear();
    headless::SetModalHook(AnswerBoxes, nullptr);
    // Sources outside the program's folders, as a developer's are.
    WriteHost(WorkFile("src/helpArray.cpp"), kSource);
    host.settings["Help/sourceDir"] = WorkFile("src");
    WriteHost(WorkFile("inc/helpArray.h"), kHeader);
    WriteHost(WorkFile("other/more.h"), kMore);
    host.settings["Help/IncludeDir"] =
        WorkFile("missing") + ";" + WorkFile("inc") + ";" + WorkFile("other");
  }
  void TearDown() override {
    ClearFileFaults();
    headless::SetModalHook(nullptr, nullptr);
    gHelpEditor.Reset();
    SetDialogHost(nullptr);
    ForgetResourceLibraries();
    WindowTest::TearDown();
  }
  std::string Source() { return ReadHost(WorkFile("src/helpArray.cpp")); }
  std::string Title(uint32_t id) { return LoadStringText(host.library, id); }
  static uint32_t Key(int32_t dialog, int32_t control) {
    return static_cast<uint32_t>(dialog) << 16 | static_cast<uint32_t>(control);
  }
  EditorHost host;
};

TEST_F(HelpEditorTest, ReadsTheAssignmentsAndTheDefinesOfEveryHeader) {
  ASSERT_TRUE(gHelpEditor.Load());
  // Headers come through the include folders, the one that includes itself only once.
  EXPECT_EQ(gHelpEditor.ValueOf("HTXT_LOGBOOK"), 10457);
  EXPECT_EQ(gHelpEditor.ValueOf("IDB_PICTURE"), -1);
  EXPECT_EQ(gHelpEditor.ValueOf("HPAN_172_ASI"), -1);
  EXPECT_EQ(gHelpEditor.ValueOf("HPAN_FUEL"), 9002);
  EXPECT_EQ(gHelpEditor.ValueOf("NOT_THERE"), -1);
  EXPECT_STREQ(gHelpEditor.NameOf(1715), "IDC_STATIC_BKGND");
  EXPECT_EQ(gHelpEditor.NameOf(0), nullptr);
  // The duplicate with another value is reported once and the first value stays.
  EXPECT_EQ(gHelpEditor.ValueOf("HTXT_NAME"), 10456);
  EXPECT_EQ(gTitles, std::vector<std::string>{Title(IDS_HELPEDIT_DUPLICATE_TITLE)});

  struct Case {
    uint32_t composed;
    uint32_t expected;
  } cases[] = {
      {Key(20008, 1715), 10455},             // an assignment
      {Key(20040, 1715), Key(20040, 1715)},  // commented out: the control's own text
      {Key(20040, 1716), 10456},             // numbers for names; a repeat wins
      {Key(20008, 1716), 77},                // no assignment: the key asked for
  };
  for (const Case& c : cases)
    EXPECT_EQ(gHelpEditor.ResolveKey(c.composed, 77), c.expected) << std::hex << c.composed;
}

TEST_F(HelpEditorTest, WritesChangedClearedAndNewAssignments) {
  ASSERT_TRUE(gHelpEditor.Load());
  gHelpEditor.SetItem(20008, 1715, 10456, true);  // changed, its comment kept
  gHelpEditor.SetItem(20040, 1716, -1, true);     // cleared, its old topic word kept
  gHelpEditor.SetItem(20008, 1716, 10457, true);  // new, before the end of the list
  gHelpEditor.SetItem(20040, 1715, 4321, true);   // a topic without a name, as its number
  EXPECT_EQ(Source(),
            "#include \"helpArray.h\"\n"
            "#define HELPITEM(dialog, control, topic) {((dialog) << 16) | (control), (topic)}\n"
            "const HelpRedirection gHelpRedirections[] = {\n"
            "   HELPITEM( HELP_PILOT_SELECT,       IDC_STATIC_BKGND,             HTXT_NAME      "
            "                                    ),  // the picture\n"
            "   HELPITEM( HELP_LOGBOOKS,           IDC_STATIC_BKGND,             4321           "
            "                                    ),\n"
            "// HELPITEM( 20040,                   1716,                         HTXT_LOGBOOK   "
            "                                    ),\n"
            "   HELPITEM( HELP_PILOT_SELECT,       IDC_NAME,                     HTXT_LOGBOOK   "
            "                                    ),\n"
            "#define ENDOFLIST {0, 0}\n"
            "    ENDOFLIST};\n");
  EXPECT_EQ(gTitles.size(), 1u);  // only the duplicate of loading
  // What was written reads back the same.
  gHelpEditor.Reset();
  ASSERT_TRUE(gHelpEditor.Load());
  EXPECT_EQ(gHelpEditor.ResolveKey(Key(20008, 1715), 0), 10456u);
  EXPECT_EQ(gHelpEditor.ResolveKey(Key(20040, 1716), 0), Key(20040, 1716));
  EXPECT_EQ(gHelpEditor.ResolveKey(Key(20008, 1716), 0), 10457u);
  EXPECT_EQ(gHelpEditor.ResolveKey(Key(20040, 1715), 0), 4321u);
}

TEST_F(HelpEditorTest, ASourceThatCannotBeReplacedStaysWholeAndIsReported) {
  ASSERT_TRUE(gHelpEditor.Load());
  gTitles.clear();
  FileFaultPlan plan;
  plan.failRename = true;
  SetFileFaults(plan);
  gHelpEditor.SetItem(20008, 1715, 10457, true);
  ClearFileFaults();
  EXPECT_EQ(Source(), kSource);
  EXPECT_EQ(gTitles, std::vector<std::string>{Title(IDS_HELPEDIT_NOT_SAVED_TITLE)});
  // The change holds for context help all the same.
  EXPECT_EQ(gHelpEditor.ResolveKey(Key(20008, 1715), 0), 10457u);
}

TEST_F(HelpEditorTest, OpensOnlyWithASourceAndForADialogWithAHelpNumber) {
  // No source here nor in the source folder: nothing opens and nothing is said.
  host.settings["Help/sourceDir"] = WorkFile("missing");
  EXPECT_EQ(gHelpEditor.Open(nullptr, Key(20008, 1715), 0), 0);
  EXPECT_TRUE(gTitles.empty());
  // One in the current folder comes first.
  WriteHost(program_ + "/helpArray.cpp", kSource);
  EXPECT_EQ(gHelpEditor.Open(nullptr, 1715, 0), 0);
  EXPECT_EQ(gTitles.back(), Title(IDS_HELPEDIT_NO_DIALOG_ID_TITLE));
  std::string path = gHelpEditor.SourcePath();
  std::replace(path.begin(), path.end(), '\\', '/');
  EXPECT_EQ(path, program_ + "/helpArray.cpp");
}

// What the editor's dialog showed, and the name it is told to pick before OK.
struct DialogSeen {
  std::string dialog, control, topicBefore, topicAfter, pick;
  int items = 0;
};
DialogSeen gSeen;
std::string ItemText(Hwnd dialog, int id) {
  char text[256] = {};
  GetDlgItemText(dialog, id, text, sizeof text);
  return text;
}
void DriveEditor(ModalLoop loop, Hwnd dialog, void*) {
  if (loop != ModalLoop::Dialog || !GetDlgItem(dialog, IDC_HELPEDIT_LIST)) return;
  gSeen.dialog = ItemText(dialog, IDC_HELPEDIT_DIALOG);
  gSeen.control = ItemText(dialog, IDC_HELPEDIT_CONTROL);
  gSeen.topicBefore = ItemText(dialog, IDC_HELPEDIT_TOPIC);
  gSeen.items = static_cast<int>(SendDlgItemMessage(dialog, IDC_HELPEDIT_LIST, kLbGetCount, 0, 0));
  SendDlgItemMessage(dialog, IDC_HELPEDIT_LIST, kLbSelectString, static_cast<WParam>(-1),
                     reinterpret_cast<LParam>(gSeen.pick.c_str()));
  SendMessage(dialog, kWmCommand, MakeWParam(IDC_HELPEDIT_LIST, kLbnSelChange),
              reinterpret_cast<LParam>(GetDlgItem(dialog, IDC_HELPEDIT_LIST)));
  gSeen.topicAfter = ItemText(dialog, IDC_HELPEDIT_TOPIC);
  SendMessage(dialog, kWmCommand, MakeWParam(kIdOk, 0),
              reinterpret_cast<LParam>(GetDlgItem(dialog, kIdOk)));
}

TEST_F(HelpEditorTest, TheDialogShowsTheControlAndWritesTheTopicPicked) {
  ASSERT_TRUE(gHelpEditor.Load());
  headless::SetModalHook(DriveEditor, nullptr);
  struct Case {
    const char* pick;
    const char* topicAfter;
    uint32_t resolved;
  } cases[] = {
      {"HTXT_LOGBOOK", "10457 - HTXT_LOGBOOK", 10457},
      {" No Help Topic is associated...", "1310459571 - Undefined", Key(19996, 1715)},
  };
  // A dialog help number the headers do not name, shown as undefined.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pick);
    gSeen = {};
    gSeen.pick = c.pick;
    EXPECT_EQ(gHelpEditor.Open(nullptr, Key(19996, 1715), 10455), kIdOk);
    EXPECT_EQ(gSeen.dialog, "19996 - Undefined");
    EXPECT_EQ(gSeen.control, " 1715 - IDC_STATIC_BKGND");
    EXPECT_EQ(gSeen.topicBefore, "10455 - HTXT_BACKGROUND");
    EXPECT_EQ(gSeen.topicAfter, c.topicAfter);
    // The first item and every define but the panels' own keys.
    EXPECT_EQ(gSeen.items, 8);
    EXPECT_EQ(gHelpEditor.ResolveKey(Key(19996, 1715), 0), c.resolved);
  }
  // The first choice added a line, the second commented it out.
  EXPECT_NE(Source().find("// HELPITEM( 19996,                   IDC_STATIC_BKGND,             "
                          "HTXT_LOGBOOK"),
            std::string::npos);
}

}  // namespace

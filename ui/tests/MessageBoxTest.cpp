// The program's message box: the buttons and results of every style, the layout that
// sizes the box to its text, the error box's title, the flight-plan questions, and the
// data-disc prompt with its re-test timer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/kernel/Paths.h"
#include "ui/tests/UiTestSupport.h"

namespace uitest {
namespace {

using plat::LParam;

struct Seen {
  std::vector<int> buttons;  // ids shown, left to right
  std::vector<std::string> captions;
  int defaultId = 0;
  std::string text;
  std::string title;
};

class MessageBoxTest : public UiTest {
 protected:
  // What the box shows when it first waits; then the button is pressed.
  Seen Look(Hwnd box) {
    Seen seen;
    std::vector<std::pair<int, int>> byLeft;
    for (int id : {kFirstButton, kSecondButton, kThirdButton}) {
      Hwnd b = plat::GetDlgItem(box, id);
      if (b && plat::IsWindowVisible(b)) byLeft.emplace_back(ClientRectOf(box, id).left, id);
    }
    std::sort(byLeft.begin(), byLeft.end());
    for (auto [left, id] : byLeft) {
      seen.buttons.push_back(id);
      seen.captions.push_back(TextOf(plat::GetDlgItem(box, id)));
    }
    seen.defaultId =
        plat::LoWord(static_cast<uintptr_t>(plat::SendMessage(box, plat::kDmGetDefId, 0, 0)));
    seen.text = TextOf(plat::GetDlgItem(box, kIdcMessageText));
    seen.title = TextOf(box);
    return seen;
  }
  static void Press(Hwnd box, int id) {
    plat::SendMessage(box, plat::kWmCommand, plat::MakeWParam(static_cast<uint32_t>(id), 0),
                      reinterpret_cast<LParam>(plat::GetDlgItem(box, id)));
  }
  std::string Pack(uint32_t id) { return plat::LoadStringText(library, id); }
};

TEST_F(MessageBoxTest, EachStyleShowsItsButtonsAndMapsTheirResults) {
  struct Case {
    uint32_t style;
    std::vector<uint32_t> captions;  // string ids, left to right
    std::vector<int> results;        // for each button pressed
    int defaultIndex;
  };
  const Case cases[] = {
      {plat::kMbOk, {IDS_BUTTON_OK}, {plat::kIdOk}, 0},
      {plat::kMbOkCancel, {IDS_BUTTON_OK, IDS_BUTTON_CANCEL}, {plat::kIdOk, plat::kIdCancel}, 0},
      {plat::kMbAbortRetryIgnore,
       {IDS_BUTTON_ABORT, IDS_BUTTON_RETRY, IDS_BUTTON_IGNORE},
       {plat::kIdAbort, plat::kIdRetry, plat::kIdIgnore},
       0},
      {plat::kMbYesNoCancel,
       {IDS_BUTTON_YES, IDS_BUTTON_NO, IDS_BUTTON_CANCEL},
       {plat::kIdYes, plat::kIdNo, plat::kIdCancel},
       0},
      {plat::kMbYesNo, {IDS_BUTTON_YES, IDS_BUTTON_NO}, {plat::kIdYes, plat::kIdNo}, 0},
      {plat::kMbRetryCancel,
       {IDS_BUTTON_RETRY, IDS_BUTTON_CANCEL},
       {plat::kIdRetry, plat::kIdCancel},
       0},
      {6, {IDS_BUTTON_OK}, {kFirstButton}, 0},
      {7, {IDS_BUTTON_OK}, {kFirstButton}, 0},
      // Icon bits choose nothing; the default-button bits choose the default.
      {plat::kMbIconExclamation, {IDS_BUTTON_OK}, {plat::kIdOk}, 0},
      {plat::kMbYesNo | plat::kMbDefButton2,
       {IDS_BUTTON_YES, IDS_BUTTON_NO},
       {plat::kIdYes, plat::kIdNo},
       1},
  };
  for (const Case& c : cases) {
    for (size_t press = 0; press < c.results.size(); ++press) {
      SCOPED_TRACE("style " + std::to_string(c.style) + " button " + std::to_string(press));
      Seen seen;
      script = {};
      script.steps.push_back([&](Hwnd box) {
        seen = Look(box);
        if (press < seen.buttons.size()) Press(box, seen.buttons[press]);
      });
      script.Install();
      EXPECT_EQ(ShowMessageBox(main, "Question?", c.style), c.results[press]);
      ASSERT_EQ(seen.captions.size(), c.captions.size());
      for (size_t i = 0; i < c.captions.size(); ++i)
        EXPECT_EQ(seen.captions[i], Pack(c.captions[i]));
      EXPECT_EQ(seen.defaultId, seen.buttons[static_cast<size_t>(c.defaultIndex)]);
      EXPECT_EQ(seen.text, "Question?");
    }
  }
  EXPECT_EQ(host.begins, host.ends);
}

TEST_F(MessageBoxTest, EnterGivesTheDefaultButtonAndEscapeCancels) {
  script.steps.push_back([](Hwnd) { plat::headless::InjectKeyPress(plat::kVkReturn); });
  script.Install();
  EXPECT_EQ(ShowMessageBox(main, "Exit?", plat::kMbYesNo), plat::kIdYes);
  script = {};
  script.steps.push_back([](Hwnd) { plat::headless::InjectKeyPress(plat::kVkEscape); });
  script.Install();
  EXPECT_EQ(ShowMessageBox(main, "Save?", plat::kMbYesNoCancel), plat::kIdCancel);
}

// A short text keeps the minimum width, centred where the text box was; a long one wraps
// to about twice the root of 1.6 times its one-line area; the buttons spread evenly and
// the background covers the grown client area.
TEST_F(MessageBoxTest, TheBoxSizesItselfToItsText) {
  struct Case {
    std::string text;
    uint32_t style;
    int minimum;
  };
  std::string longText;
  for (int i = 0; i < 30; ++i) longText += "The quick brown fox jumps. ";
  const Case cases[] = {{"Hi", plat::kMbOk, 128},
                        {"Hi", plat::kMbYesNoCancel, 192},
                        {longText, plat::kMbOkCancel, 128}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 10) + " " + std::to_string(c.minimum));
    Rect text, client, background;
    std::vector<Rect> buttons;
    Seen seen;
    script = {};
    script.steps.push_back([&](Hwnd box) {
      seen = Look(box);
      text = ClientRectOf(box, kIdcMessageText);
      plat::GetClientRect(box, &client);
      background = ClientRectOf(box, kIdcBackground);
      for (int id : seen.buttons) buttons.push_back(ClientRectOf(box, id));
      Press(box, plat::kIdCancel);
    });
    script.Install();
    ShowMessageBox(main, c.text.c_str(), c.style);
    EXPECT_EQ(background, client);
    if (c.text.size() < 10) {
      EXPECT_EQ(text.Width(), c.minimum);
      // The box is the minimum, moved right by half what the text leaves of it, so that
      // the left-aligned text stands in the middle of the narrowed box.
      EXPECT_EQ(client.Width(), 360 + c.minimum - 312);
      EXPECT_GT(text.left, 24);
      EXPECT_LT(text.left - 24, c.minimum / 2);
    } else {
      EXPECT_GT(text.Width(), 312);
      EXPECT_GT(text.Height(), 60);
      EXPECT_EQ(client.Width(), 360 + text.Width() - 312);
    }
    ASSERT_FALSE(buttons.empty());
    int gap = buttons[0].left;
    for (size_t i = 1; i < buttons.size(); ++i)
      EXPECT_EQ(buttons[i].left - buttons[i - 1].right, gap);
    EXPECT_GE(client.right - buttons.back().right, gap);
    EXPECT_LT(buttons.back().bottom, client.bottom);
    EXPECT_GT(buttons[0].top, text.bottom);
  }
}

TEST_F(MessageBoxTest, TheErrorBoxShowsItsTitleAndTheSkinGivesPaletteAndFont) {
  RecordingSkin skin;
  SetDialogSkin(&skin);
  std::string title, plainTitle;
  script.steps.push_back([&](Hwnd box) {
    title = TextOf(box);
    Press(box, kFirstButton);
  });
  script.steps.push_back([&](Hwnd box) {
    plainTitle = TextOf(box);
    Press(box, kFirstButton);
  });
  script.Install();
  EXPECT_EQ(ShowErrorBox(main, "Could not start timer.", "Timer Error", plat::kMbIconExclamation),
            plat::kIdOk);
  EXPECT_EQ(title, "Timer Error");
  ShowMessageBox(main, "Plain", plat::kMbOk);
  plat::DialogTemplate generic;
  ASSERT_TRUE(plat::LoadDialogTemplate(library, "GENERIC", &generic));
  EXPECT_EQ(plainTitle, generic.title);
  EXPECT_EQ(skin.palettes, (std::vector<uint32_t>{kGenericPalette, kGenericPalette}));
  EXPECT_EQ(skin.fonts, (std::vector<std::string>{"Arial -17 8", "Arial -17 8"}));
  // Over another dialog the palette stays as it is.
  host.BeginModal(true);
  script = {};
  script.steps.push_back([&](Hwnd box) { Press(box, kFirstButton); });
  script.Install();
  ShowMessageBox(main, "Nested", plat::kMbOk);
  host.BeginModal(false);
  EXPECT_EQ(skin.palettes.size(), 2u);
  SetDialogSkin(nullptr);
}

TEST_F(MessageBoxTest, TheFlightPlanQuestionsGiveTheirAnswers) {
  struct Case {
    bool save;
    int press;
    int answer;
  };
  for (Case c : {Case{true, kFirstButton, plat::kIdYes}, Case{true, kSecondButton, plat::kIdNo},
                 Case{true, kThirdButton, plat::kIdCancel}, Case{false, plat::kIdOk, 1},
                 Case{false, plat::kIdCancel, 0}}) {
    SCOPED_TRACE(std::to_string(c.save) + " " + std::to_string(c.press));
    script = {};
    script.steps.push_back([&](Hwnd box) { Press(box, c.press); });
    script.Install();
    EXPECT_EQ(c.save ? AskSaveFlightPlan(main) : AskCloseFlightPlan(main), c.answer);
  }
  // Only cancelling the save question clears the flag that keeps the display windowed.
  EXPECT_EQ(host.cancelledFlags, std::vector<bool>{false});
}

// ---- The data-disc prompt ----

class DiscPromptTest : public MessageBoxTest {
 protected:
  std::string Missing() const { return root_ + "/cd/Kestro/USA.vol"; }
  void MakeMissing() { WriteHost(Missing(), "volume"); }
};

TEST_F(DiscPromptTest, NoPathOrAFileThatIsThereAsksNothing) {
  script.Install();
  EXPECT_FALSE(FindDataFileOrPrompt(main, 1, nullptr, plat::kMbRetryCancel));
  MakeMissing();
  EXPECT_TRUE(FindDataFileOrPrompt(main, 1, Missing().c_str(), plat::kMbRetryCancel));
  EXPECT_EQ(script.waits, 0);
  EXPECT_EQ(host.begins, 0);
}

TEST_F(DiscPromptTest, ThePromptNamesDiscFileAndFolderAndCancelDeclines) {
  Seen seen;
  bool stayed = false;
  script.steps.push_back([&](Hwnd box) {
    seen = Look(box);
    Press(box, kFirstButton);  // Retry while the file is missing does nothing
    stayed = plat::IsWindow(box) && plat::IsWindowVisible(box);
    Press(box, kThirdButton);
  });
  script.Install();
  std::string path = Missing();
  EXPECT_FALSE(FindDataFileOrPrompt(main, 2, path.c_str(), plat::kMbRetryCancel));
  EXPECT_TRUE(stayed);
  char first[160];
  std::snprintf(first, sizeof first, Pack(62).c_str(), 2);
  EXPECT_EQ(seen.text, std::string(first) + "\n" + Pack(IDS_DISC_LOOKING_FOR) + " " + path + "\n" +
                           Pack(IDS_DISC_CURRENT_FOLDER) + " " + plat::GetCurrentDirectory());
  EXPECT_EQ(seen.captions,
            (std::vector<std::string>{Pack(IDS_BUTTON_RETRY), Pack(IDS_BUTTON_CANCEL)}));
}

// The prompt looks again every second: a file that shows up closes it, and so does a
// volume that arrives. Past its last look it waits for the user's button.
TEST_F(DiscPromptTest, TheFileShowingUpClosesThePrompt) {
  std::string path = Missing();
  script.steps.push_back([&](Hwnd) {
    MakeMissing();
    plat::headless::AdvanceTime(kDiscRetestMs);
  });
  script.Install();
  EXPECT_TRUE(FindDataFileOrPrompt(main, 1, path.c_str(), plat::kMbRetryCancel));
  EXPECT_EQ(script.next, 1u);

  std::filesystem::remove(path);
  script = {};
  struct VolumeRecord {
    uint32_t size = 12, deviceType = 2, reserved = 0;
  } volume;
  script.steps.push_back([&](Hwnd box) {
    MakeMissing();
    plat::SendMessage(box, plat::kWmDeviceChange, 0x8000, reinterpret_cast<LParam>(&volume));
  });
  script.Install();
  EXPECT_TRUE(FindDataFileOrPrompt(main, 1, path.c_str(), plat::kMbRetryCancel));

  std::filesystem::remove(path);
  script = {};
  int looks = 0;
  Hwnd prompt = nullptr;
  for (int i = 0; i < kDiscRetests; ++i)
    script.steps.push_back([&](Hwnd box) {
      prompt = box;
      ++looks;
      plat::headless::AdvanceTime(kDiscRetestMs);
    });
  bool stillUp = false;
  script.steps.push_back([&](Hwnd box) {
    MakeMissing();
    plat::headless::AdvanceTime(kDiscRetestMs);
    plat::headless::PumpUntilIdle();
    stillUp = plat::IsWindowVisible(box);
    Press(box, kFirstButton);
  });
  script.Install();
  EXPECT_TRUE(FindDataFileOrPrompt(main, 1, path.c_str(), plat::kMbRetryCancel));
  EXPECT_TRUE(stillUp) << "the looks are bounded";
  EXPECT_EQ(looks, kDiscRetests);
  EXPECT_NE(prompt, nullptr);
}

// The prompt's first line is a format from the pack: it is filled only when it holds
// exactly the one number it is given, and shown as it stands otherwise.
TEST_F(DiscPromptTest, ThePromptFormatIsCheckedBeforeItIsFilled) {
  struct Case {
    const char* format;
    const char* shown;
  };
  for (Case c : {Case{"Disc %d, please.", "Disc 3, please."}, Case{"100%% disc %d", "100% disc 3"},
                 Case{"Disc %s %d", "Disc %s %d"}, Case{"Disc %d of %d", "Disc %d of %d"},
                 Case{"No number", "No number"}, Case{"Trailing %", "Trailing %"}}) {
    SCOPED_TRACE(c.format);
    BuildStore({{62, c.format}});
    std::string text;
    script = {};
    script.steps.push_back([&](Hwnd box) {
      text = TextOf(plat::GetDlgItem(box, kIdcMessageText));
      Press(box, kThirdButton);
    });
    script.Install();
    FindDataFileOrPrompt(main, 3, Missing().c_str(), plat::kMbRetryCancel);
    EXPECT_EQ(text.substr(0, text.find('\n')), c.shown);
  }
}

}  // namespace
}  // namespace uitest

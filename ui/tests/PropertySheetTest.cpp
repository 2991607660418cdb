// The wizard and the tabbed sheet: pages made once and kept while the user moves between
// them, Back and Next/Finish across the pages, OK or Cancel to every page that was shown,
// tab buttons for the pages there are, and a sheet that can run again.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/controls/Button.h"
#include "ui/PropertySheet.h"
#include "ui/tests/UiTestSupport.h"

namespace uitest {
namespace {

using plat::LResult;
using plat::WParam;

// Pages note the sheet's closing commands and their activation notices.
template <class Base>
class Noting : public Base {
 public:
  // The log is borrowed and shared by all pages of a test, so its entries show the order between
  // pages as well as what each one received. It has to outlive the pages.
  Noting(const char* name, const char* title, std::vector<std::string>* log)
      : Base(name, title), log(log) {}
  LResult OnCommand(int code, int id, Hwnd control) override {
    // Only OK and Cancel are logged, as the title and the id: "First 1" is OK for the page titled
    // First, and "First 2" is Cancel. Each command still goes on to the base class.
    if (id == plat::kIdOk || id == plat::kIdCancel)
      log->push_back(std::string(this->GetTitle()) + " " + std::to_string(id));
    return Base::OnCommand(code, id, control);
  }
  // The window handle of the previous page arrives packed in the first parameter and its index in
  // the second. They are kept per page, in order of arrival, and the base class is not called.
  void OnUser99(WParam previous, int index) override {
    activations.emplace_back(reinterpret_cast<Hwnd>(previous), index);
  }
  std::vector<std::string>* log;
  std::vector<std::pair<Hwnd, int>> activations;
};
using Page = Noting<FakePropertyPage>;
using TabPage = Noting<FakeTabPropertyPage>;

class PropertySheetTest : public UiTest {
 protected:
  // The command is sent straight to the sheet and not through the button, so it arrives even when
  // the button is disabled. That lets a test check that the sheet itself refuses it.
  static void Press(Hwnd sheet, int id) {
    plat::SendMessage(sheet, plat::kWmCommand, plat::MakeWParam(static_cast<uint32_t>(id), 0), 0);
  }
  static bool Enabled(Hwnd sheet, int id) {
    return plat::IsWindowEnabled(plat::GetDlgItem(sheet, id));
  }
  // A page has no window before it is first needed or after the sheet closes, so the handle is
  // tested before its visibility.
  static bool Shown(Dialog& d) { return d.GetWindow() && plat::IsWindowVisible(d.GetWindow()); }
  static std::string EditText(Dialog& d) {
    char text[64] = {};
    plat::GetDlgItemText(d.GetWindow(), kPageEdit, text, sizeof text);
    return text;
  }
  std::string Pack(uint32_t id) { return plat::LoadStringText(library, id); }
  std::vector<std::string> log;
};

TEST_F(PropertySheetTest, AWizardGoesForwardAndBackKeepingItsPagesAndFinishesInOrder) {
  Page first("PAGE1", "First", &log), second("PAGE2", "Second", &log);
  FakePropertySheet wizard("WIZARD", 0);
  wizard.AddPage(&first);
  wizard.AddPage(&second);
  // The step runs while DoModal below is waiting, in place of a user. Everything inside it sees
  // the sheet open, and the checks after DoModal see it closed.
  script.steps.push_back([&](Hwnd sheet) {
    EXPECT_EQ(TextOf(sheet), "First");
    EXPECT_FALSE(Enabled(sheet, kIdcWizardBack));
    EXPECT_EQ(TextOf(plat::GetDlgItem(sheet, kIdcWizardNext)), Pack(kWizardNextString));
    EXPECT_TRUE(Shown(first));
    EXPECT_EQ(plat::GetParent(first.GetWindow()), sheet);
    // Above the sheet's picture, which covers the whole client area.
    EXPECT_EQ(plat::GetWindow(sheet, plat::kGwChild), first.GetWindow());
    EXPECT_EQ(ClientRectOf(sheet, kIdcBackground).left, 0);
    // The typed text marks this particular window. Finding it again after Next and Back proves
    // that the page was hidden and not made anew.
    plat::SetDlgItemText(first.GetWindow(), kPageEdit, "typed");
    Press(sheet, kIdcWizardNext);
    EXPECT_EQ(TextOf(sheet), "Second");
    EXPECT_FALSE(Shown(first));
    EXPECT_TRUE(Shown(second));
    EXPECT_TRUE(Enabled(sheet, kIdcWizardBack));
    EXPECT_EQ(TextOf(plat::GetDlgItem(sheet, kIdcWizardNext)), Pack(kWizardFinishString));
    Press(sheet, kIdcWizardBack);
    EXPECT_TRUE(Shown(first));
    EXPECT_EQ(EditText(first), "typed");  // hidden, not destroyed
    // The first press returns to the second page. As that is the last one, the next press finishes
    // the wizard.
    Press(sheet, kIdcWizardNext);
    Press(sheet, kIdcWizardNext);  // Finish
  });
  script.Install();
  EXPECT_EQ(wizard.DoModal(main), 0);
  EXPECT_EQ(log, (std::vector<std::string>{"First 1", "Second 1"}));
  // The first showing names the page itself; later ones the page shown before.
  ASSERT_EQ(first.activations.size(), 2u);
  // The index names the page being left. The first page gets 0 for itself at the start and 1 when
  // Back comes from the second page, while the second page is reached from page 0.
  EXPECT_EQ(first.activations[0].second, 0);
  EXPECT_EQ(first.activations[1].second, 1);
  ASSERT_EQ(second.activations.size(), 2u);
  EXPECT_EQ(second.activations[0].second, 0);
  // Closing the sheet destroys the page windows, but the page objects belong to the test and live
  // on.
  EXPECT_EQ(first.GetWindow(), nullptr);
  EXPECT_EQ(second.GetWindow(), nullptr);
  EXPECT_TRUE(host.GetModelessDialogs().empty());
  EXPECT_EQ(host.begins, host.ends);
  EXPECT_EQ(host.GetModalDepth(), 0);
}

TEST_F(PropertySheetTest, AOnePageWizardFinishesAtOnce) {
  Page only("PAGE1", "Only", &log);
  FakePropertySheet wizard("WIZARD", 0);
  wizard.AddPage(&only);
  std::string forward;
  // Starts as true, so the false expected later can only have been set by the step.
  bool back = true;
  script.steps.push_back([&](Hwnd sheet) {
    back = Enabled(sheet, kIdcWizardBack);
    forward = TextOf(plat::GetDlgItem(sheet, kIdcWizardNext));
    Press(sheet, kIdcWizardBack);  // disabled, and refused if it came anyway
    Press(sheet, kIdcWizardNext);
  });
  script.Install();
  EXPECT_EQ(wizard.DoModal(main), 0);
  EXPECT_FALSE(back);
  EXPECT_EQ(forward, Pack(kWizardFinishString));
  EXPECT_EQ(log, std::vector<std::string>{"Only 1"});
}

// Cancel reaches only the pages that have windows; a second run starts on the first page,
// whose first notice names itself, not a page of the run before.
TEST_F(PropertySheetTest, CancelClosesTheShownPagesAndTheSheetRunsAgain) {
  Page first("PAGE1", "First", &log), second("PAGE2", "Second", &log),
      third("PAGE3", "Third", &log);
  FakePropertySheet wizard("WIZARD", 0);
  for (Page* p : {&first, &second, &third}) wizard.AddPage(p);
  // The first run ends on the third page, index 2. That leaves a position which the second run
  // must not start from.
  script.steps.push_back([&](Hwnd sheet) {
    Press(sheet, kIdcWizardNext);
    Press(sheet, kIdcWizardNext);
    Press(sheet, kIdcWizardNext);  // Finish on the last page
  });
  // This run goes no further than the second page, so the third has no window when the sheet is
  // closed.
  script.steps.push_back([&](Hwnd sheet) {
    Press(sheet, kIdcWizardNext);
    Press(sheet, kIdcCloseButton);
  });
  script.Install();
  EXPECT_EQ(wizard.DoModal(main), 0);
  // Both records are emptied between the runs, so the checks below speak of the second run alone.
  log.clear();
  first.activations.clear();
  EXPECT_EQ(wizard.DoModal(main), 0);
  EXPECT_EQ(log, (std::vector<std::string>{"First 2", "Second 2"}));
  ASSERT_EQ(first.activations.size(), 1u);
  // An index of 2 here would mean that the last page of the first run had been carried over.
  EXPECT_EQ(first.activations[0].second, 0);
  EXPECT_EQ(wizard.GetCurrentPage(), 0);
  EXPECT_EQ(wizard.GetPreviousPage(), 0);
  EXPECT_EQ(host.begins, host.ends);
}

TEST_F(PropertySheetTest, APageByIndexIsMadeHiddenAndAnIndexWithoutPageIsIgnored) {
  Page first("PAGE1", "First", &log), second("PAGE2", "Second", &log);
  FakePropertySheet wizard("WIZARD", 0);
  wizard.AddPage(&first);
  wizard.AddPage(&second);
  script.steps.push_back([&](Hwnd sheet) {
    // With two pages the valid indexes are 0 and 1. Both 7 and -1 leave the sheet as it is, and
    // the title still reads "First".
    plat::SendMessage(sheet, kMsgShowPageByIndex, 7, 0);
    plat::SendMessage(sheet, kMsgShowPageByIndex, static_cast<WParam>(-1), 0);
    EXPECT_EQ(TextOf(sheet), "First");
    // Showing by index creates the page's window and gives the sheet its title, but leaves the
    // page hidden. It therefore differs from pressing Next, which makes the page visible.
    plat::SendMessage(sheet, kMsgShowPageByIndex, 1, 0);
    EXPECT_EQ(TextOf(sheet), "Second");
    EXPECT_NE(second.GetWindow(), nullptr);
    EXPECT_FALSE(Shown(second));
    // Dragging a page by its background moves the whole sheet.
    Rect before, after;
    plat::GetWindowRect(sheet, &before);
    // The button goes down at (300, 200) and comes up at (290, 215), so the sheet has to move by
    // -10 across and 15 down.
    plat::SendMessage(first.GetWindow(), plat::kWmLButtonDown, plat::kMkLButton,
                      plat::MakeLong(300, 200));
    plat::SendMessage(first.GetWindow(), plat::kWmLButtonUp, 0, plat::MakeLong(290, 215));
    plat::GetWindowRect(sheet, &after);
    EXPECT_EQ(after.left - before.left, -10);
    EXPECT_EQ(after.top - before.top, 15);
    Press(sheet, plat::kIdCancel);
  });
  script.Install();
  wizard.DoModal(main);
  // The second page was never visible, yet it is told of the cancel, because having a window is
  // what counts.
  EXPECT_EQ(log, (std::vector<std::string>{"First 2", "Second 2"}));
}

TEST_F(PropertySheetTest, TabsSwitchPagesAndATabWithoutPageIsIgnored) {
  TabPage a("PAGE1", "A", &log), b("PAGE2", "B", &log);
  FakeTabPropertySheet sheet("TABS", 0);
  EXPECT_TRUE(sheet.AddPage(&a));
  EXPECT_TRUE(sheet.AddPage(&b));
  // Tab buttons have consecutive ids, so the button for page i is kIdcFirstTab + i.
  auto checked = [](Hwnd s, int i) { return plat::IsDlgButtonChecked(s, kIdcFirstTab + i); };
  script.steps.push_back([&](Hwnd s) {
    EXPECT_EQ(TextOf(s), "A");
    EXPECT_EQ(checked(s, 0), plat::kBstChecked);
    Rect tab = ClientRectOf(s, kIdcFirstTab);
    Rect page;
    plat::GetWindowRect(a.GetWindow(), &page);
    // The page's rectangle is in screen coordinates, while the tab's is relative to the sheet. The
    // rectangle is converted as two points, its top left and bottom right corners, so that the two
    // can be compared.
    plat::MapWindowPoints(nullptr, s, reinterpret_cast<plat::Point*>(&page), 2);
    EXPECT_EQ(page.left, tab.left + 1);
    EXPECT_EQ(page.top, tab.bottom);
    plat::SetDlgItemText(a.GetWindow(), kPageEdit, "kept");
    Press(s, kIdcFirstTab + 1);
    EXPECT_EQ(TextOf(s), "B");
    EXPECT_FALSE(Shown(a));
    EXPECT_TRUE(Shown(b));
    EXPECT_EQ(checked(s, 0), 0u);
    EXPECT_EQ(checked(s, 1), plat::kBstChecked);
    // Only two pages were added, so the third tab and the last one have nothing to show. The
    // current page has to stay current and visible.
    for (int id : {kIdcFirstTab + 2, kIdcLastTab}) Press(s, id);  // no pages behind them
    EXPECT_EQ(sheet.GetCurrentPage(), 1);
    EXPECT_TRUE(Shown(b));
    Press(s, kIdcFirstTab + 1);  // the current tab shows its page again
    EXPECT_TRUE(Shown(b));
    Press(s, kIdcFirstTab);
    EXPECT_EQ(EditText(a), "kept");
    Press(s, plat::kIdOk);
  });
  script.Install();
  EXPECT_EQ(sheet.DoModal(main), 0);
  EXPECT_EQ(log, (std::vector<std::string>{"A 1", "B 1"}));
  // Page 1 had been current during the run, and the sheet is back at index 0 once it has closed.
  EXPECT_EQ(sheet.GetCurrentPage(), 0);
  EXPECT_EQ(host.begins, host.ends);
}

TEST_F(PropertySheetTest, ATabbedSheetHoldsTwentyPages) {
  FakeTabPropertySheet sheet("TABS", 0);
  std::vector<std::unique_ptr<TabPage>> pages;
  // The loop tries one page more than the limit. Every AddPage succeeds except the last, which
  // returns false and leaves the count at the limit. The vector owns the pages, since AddPage is
  // given plain pointers.
  for (int i = 0; i < kMaxTabPages + 1; ++i) {
    pages.push_back(std::make_unique<TabPage>("PAGE1", "P", &log));
    EXPECT_EQ(sheet.AddPage(pages.back().get()), i < kMaxTabPages) << i;
  }
  EXPECT_EQ(sheet.GetPageCount(), kMaxTabPages);
}

}  // namespace
}  // namespace uitest

// The owner-drawn report list: columns within the count it was made with, rows and their
// texts, header notifications taken only from its own header and for its own columns,
// cells cut with "..." inside bounded buffers, and the row height from a font it keeps.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/controls/ListView.h"
#include "platform/gdi/Gdi.h"
#include "ui/ListView.h"
#include "ui/tests/UiTestSupport.h"

namespace uitest {
namespace {

using plat::LResult;
using plat::WParam;

constexpr int kListId = 1200;
// Single selection and owner-drawn fixed-height rows are set together, so the control asks its
// parent for one row height and has the parent draw each row. That is why the dialog below must
// pass on measure and draw messages as well as notifications.
constexpr uint32_t kListStyle = plat::kWsChild | plat::kWsVisible | plat::kLvsReport |
                                plat::kLvsOwnerDrawFixed | plat::kLvsSingleSel;

// A dialog that owns a list and hands it the three messages.
class ListDialog : public Dialog {
 public:
  ListDialog() : Dialog("PLAIN", 0) {}
  LResult OnInitDialog(Hwnd window) override {
    LResult result = Dialog::OnInitDialog(window);
    // The pointer is stored before Create() runs, because the control asks its parent for a row
    // height while it is being made. With no list yet, OnMeasureItem would answer 0 and leave the
    // request uncounted.
    list = std::make_unique<ListView>(kListStyle, 10, 90, 280, 60, window, kListId, 3);
    list->Create();
    return result;
  }
  // Answers 0 while forward is false, so the list never hears of a change that its header has
  // already made. A test can use this to put the two widths out of step.
  LResult OnNotify(WParam id, plat::NmHdr* header) override {
    return list && forward ? list->OnHeaderNotify(id, header) : 0;
  }
  LResult OnDrawItem(WParam id, plat::DrawItemStruct* item) override {
    return list ? list->OnDrawItem(id, item) : 0;
  }
  LResult OnMeasureItem(WParam id, plat::MeasureItemStruct* item) override {
    if (!list) return 0;
    ++measured;
    return list->OnMeasureItem(id, item);
  }
  std::unique_ptr<ListView> list;
  int measured = 0;
  bool forward = true;
};

class ListViewTest : public UiTest {
 protected:
  // The common controls are initialised before the dialog is created, since the list is made
  // inside the dialog's OnInitDialog. A failed ASSERT here ends the setup, so no test body runs
  // with a null list.
  void SetUp() override {
    UiTest::SetUp();
    plat::InitCommonControls();
    ASSERT_TRUE(dialog.Create(main));
    list = dialog.list.get();
    ASSERT_NE(list->GetWindow(), nullptr);
  }
  void TearDown() override {
    dialog.Destroy();
    UiTest::TearDown();
  }
  Hwnd Header() const {
    return reinterpret_cast<Hwnd>(plat::SendMessage(list->GetWindow(), plat::kLvmGetHeader, 0, 0));
  }
  ListDialog dialog;
  // Borrowed from dialog.list, which owns the object. It dangles once a test resets dialog.list,
  // so nothing may go through it after that.
  ListView* list = nullptr;
};

TEST_F(ListViewTest, ColumnsStayWithinTheCountAndRowsKeepTheirTexts) {
  // The list was made for 3 columns, so the valid indexes are 0 to 2. Both -1 and 3 are refused,
  // and the three inserts that follow fill every place.
  EXPECT_FALSE(list->InsertColumn(-1, 50, 0, "Bad"));
  EXPECT_FALSE(list->InsertColumn(3, 50, 0, "Past the count"));
  EXPECT_TRUE(list->InsertColumn(0, 80, plat::kLvcfmtLeft, "From"));
  EXPECT_TRUE(list->InsertColumn(1, 60, plat::kLvcfmtCenter, "To"));
  EXPECT_TRUE(list->InsertColumn(2, 70, plat::kLvcfmtLeft, "Distance"));
  EXPECT_EQ(list->GetColumnWidth(1), 60);
  EXPECT_TRUE(list->InsertItem(0, "KSFO", 11));
  EXPECT_TRUE(list->InsertItem(1, "KOAK", 12));
  EXPECT_TRUE(list->SetItemText(0, 1, "OSI"));
  EXPECT_EQ(list->GetItemCount(), 2);
  char text[64];
  EXPECT_STREQ(list->GetItemText(0, 1, text, sizeof text), "OSI");
  char small[3];
  EXPECT_STREQ(list->GetItemText(1, 0, small, sizeof small), "KO");  // cut, terminated
  // Inserting rows gives the focus to none of them, and -1 stands for no focused row.
  EXPECT_EQ(list->GetFocusedItem(), -1);
  plat::LvItem state;
  // The mask says which state bits the message may change and the state gives their new values.
  // Both carry the same two bits, so row 1 becomes focused and selected in one message.
  state.state = state.stateMask = plat::kLvisFocused | plat::kLvisSelected;
  plat::SendMessage(list->GetWindow(), plat::kLvmSetItemState, 1,
                    reinterpret_cast<plat::LParam>(&state));
  EXPECT_EQ(list->GetFocusedItem(), 1);
  EXPECT_TRUE(list->IsItemSelected(1));
  EXPECT_FALSE(list->IsItemSelected(0));
  EXPECT_TRUE(list->DeleteItem(0));
  EXPECT_EQ(list->GetItemCount(), 1);
  EXPECT_TRUE(list->DeleteAllItems());
  EXPECT_EQ(list->GetItemCount(), 0);
}

// A divider drag records the width the header holds; notifications from another window,
// or naming a column the list was not made with, change nothing.
TEST_F(ListViewTest, HeaderNotificationsAreTakenOnlyFromItsOwnHeaderAndColumns) {
  for (int i = 0; i < 3; ++i) list->InsertColumn(i, 50, 0, "C");
  Hwnd header = Header();
  ASSERT_NE(header, nullptr);
  // Column 1 becomes 120 wide in the header while the list still records 50. A later width of 120
  // in the list therefore shows that it read the header.
  plat::HdItem wide;
  wide.mask = plat::kHdiWidth;
  wide.cxy = 120;
  // The header's own change notice is held back, so the header and the list disagree.
  dialog.forward = false;
  plat::SendMessage(header, plat::kHdmSetItem, 1, reinterpret_cast<plat::LParam>(&wide));
  dialog.forward = true;
  struct Case {
    Hwnd from;
    int item;
    uint32_t code;
    // This is the width of column 1 after the notification, whichever column the notification
    // names.
    int widthAfter;
  };
  Hwnd stranger = plat::GetDlgItem(dialog.GetWindow(), kEditId);
  // The four refused notifications come first, while the recorded width is still 50. The accepted
  // one comes last, as it moves the record to 120 and would spoil the checks for 50. Item 3 is the
  // first index past the three columns, and -1 lies below them.
  for (Case c :
       {Case{stranger, 1, plat::kHdnEndTrack, 50}, Case{header, 3, plat::kHdnEndTrack, 50},
        Case{header, -1, plat::kHdnItemChanged, 50}, Case{header, 1000, plat::kHdnItemChanging, 50},
        Case{header, 1, plat::kHdnItemChanging, 120}}) {
    SCOPED_TRACE(std::to_string(c.item) + " " + std::to_string(c.code));
    // No width is filled in here, so the 120 expected in the last case has to come from the header
    // itself.
    plat::NmHeader note;
    note.hdr.hwndFrom = c.from;
    note.hdr.code = c.code;
    note.iItem = c.item;
    plat::SendMessage(dialog.GetWindow(), plat::kWmNotify, kListId,
                      reinterpret_cast<plat::LParam>(&note));
    EXPECT_EQ(list->GetColumnWidth(1), c.widthAfter);
  }
}

TEST_F(ListViewTest, ACellTooNarrowIsCutWithAnEllipsis) {
  plat::Hdc dc = plat::GetDC(list->GetWindow());
  // Measures with the same device context that is handed to FitTextWithEllipsis, so the test and
  // the code under test work with the same font.
  auto width = [&](const std::string& s) {
    plat::Size size;
    plat::GetTextExtentPoint32(dc, s.c_str(), static_cast<int>(s.size()), &size);
    return size.cx;
  };
  const std::string text = "San Francisco International";
  struct Case {
    int cellWidth;
    bool cut;
  };
  // Four pixels of the cell are kept free. The full width plus 4 therefore just fits, half the
  // width is cut, and room for "S..." plus 4 is enough for one letter and the dots. A cell of 2 is
  // narrower than the margin, and its text is left as it was.
  for (Case c : {Case{width(text) + 4, false}, Case{width(text) / 2, true},
                 Case{width("S...") + 4, true}, Case{2, false}}) {
    SCOPED_TRACE(c.cellWidth);
    // string::copy writes no terminator, so the zeroed buffer supplies it.
    char buffer[256] = {};
    text.copy(buffer, text.size());
    ListView::FitTextWithEllipsis(dc, buffer, 256, c.cellWidth);
    std::string shown = buffer;
    if (!c.cut) {
      EXPECT_EQ(shown, text);
      continue;
    }
    // Stops here if the result is shorter than the dots, since size() - 3 would wrap round to a
    // huge unsigned number in the lines below.
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(shown.substr(shown.size() - 3), "...");
    EXPECT_EQ(text.compare(0, shown.size() - 3, shown, 0, shown.size() - 3), 0);
    EXPECT_LE(width(shown), c.cellWidth - 4);
    // One more character would not have fitted.
    EXPECT_GT(width(text.substr(0, shown.size() - 2) + "..."), c.cellWidth - 4);
  }
  // The result never outgrows the limit it is given.
  char tight[8] = "ABCDEFG";
  // Seven letters and the terminator fill all 8 bytes, and the cell is too narrow for them. Adding
  // dots must not push the text past the end of the array.
  ListView::FitTextWithEllipsis(dc, tight, 8, width("ABCDE"));
  EXPECT_LT(std::string(tight).size(), 8u);
  plat::ReleaseDC(list->GetWindow(), dc);
}

// A row whose texts are longer than a cell's buffer draws, cut, without running over it.
TEST_F(ListViewTest, RowsDrawWhateverTheLengthOfTheirTexts) {
  for (int i = 0; i < 3; ++i) list->InsertColumn(i, 90, 0, "C");
  std::string huge(700, 'W');
  list->InsertItem(0, huge.c_str(), 0);
  list->SetItemText(0, 1, huge.c_str());
  list->InsertItem(1, "short", 0);
  plat::Hdc dc = plat::GetDC(list->GetWindow());
  plat::DrawItemStruct item;
  item.CtlType = plat::kOdtListView;
  item.CtlID = kListId;
  item.itemAction = plat::kOdaDrawEntire;
  item.itemState = plat::kOdsSelected | plat::kOdsFocus;
  item.hwndItem = list->GetWindow();
  item.hDC = dc;
  // The row is 270 wide, which is the three columns of 90 side by side.
  item.rcItem = Rect{0, 0, 270, 16};
  EXPECT_EQ(list->OnDrawItem(kListId, &item), 1);
  EXPECT_EQ(list->OnDrawItem(kListId + 1, &item), 0);  // another list's
  // The answer follows the control id and not the action: another action value for this list still
  // gives 1, while another id gave 0.
  item.itemAction = 8;
  EXPECT_EQ(list->OnDrawItem(kListId, &item), 1);
  plat::ReleaseDC(list->GetWindow(), dc);
  plat::headless::PumpUntilIdle();  // and the control's own painting of both rows
}

TEST_F(ListViewTest, DeletingTheListTakesItsControlWithIt) {
  // The handle is copied first, because list points to a deleted object after the reset.
  Hwnd control = list->GetWindow();
  dialog.list.reset();
  EXPECT_FALSE(plat::IsWindow(control));
  EXPECT_EQ(plat::GetDlgItem(dialog.GetWindow(), kListId), nullptr);
  // A list whose dialog went first leaves nothing to destroy.
  auto orphan =
      std::make_unique<ListView>(kListStyle, 0, 0, 50, 50, dialog.GetWindow(), kListId, 1);
  ASSERT_NE(orphan->Create(), nullptr);
  // Destroying the dialog destroys its child windows too, so the orphan's control is gone before
  // the orphan is. TearDown calls Destroy() on this dialog a second time.
  dialog.Destroy();
  orphan.reset();
}

TEST_F(ListViewTest, RowsAreAsHighAsTheFontOrTheSmallFontWhenItIsTall) {
  EXPECT_GE(dialog.measured, 1);  // asked as the control was made
  auto heightOf = [&](plat::Hfont font) {
    plat::Hdc dc = plat::GetDC(nullptr);
    // The previous font is put back before the context is released, so the measured font is not
    // left selected when it is deleted at the end of the test.
    plat::Hgdiobj old = plat::SelectObject(dc, plat::HandleCast<plat::Hgdiobj>(font));
    plat::TextMetric m;
    plat::GetTextMetrics(dc, &m);
    plat::SelectObject(dc, old);
    plat::ReleaseDC(nullptr, dc);
    return static_cast<uint32_t>(m.tmHeight);
  };
  plat::Hfont small = plat::CreateFont(-11, 0, 0, 0, 400, 0, 0, 0, plat::kDefaultCharset, 0, 0, 0,
                                       0x20, "Sans Serif");
  plat::Hfont tall = plat::CreateFont(-24, 0, 0, 0, 400, 0, 0, 0, plat::kDefaultCharset, 0, 0, 0,
                                      0x20, "Sans Serif");
  struct Case {
    plat::Hfont font;
    uint32_t height;
  };
  // A row is one pixel higher than its font. If the small font measured 14, both cases would
  // expect 15, because the tall font is passed over for a small one of the same height as the one
  // made here.
  for (Case c : {Case{small, heightOf(small) + 1}, Case{tall, heightOf(small) + 1}}) {
    plat::SendMessage(list->GetWindow(), plat::kWmSetFont, reinterpret_cast<WParam>(c.font), 0);
    // Asking twice shows that a repeated request with the font unchanged gives the same height.
    for (int twice = 0; twice < 2; ++twice) {
      plat::MeasureItemStruct measure;
      measure.CtlType = plat::kOdtListView;
      measure.CtlID = kListId;
      EXPECT_EQ(list->OnMeasureItem(kListId, &measure), 1);
      EXPECT_EQ(measure.itemHeight, c.height);
    }
  }
  plat::MeasureItemStruct other;
  EXPECT_EQ(list->OnMeasureItem(kListId + 1, &other), 0);
  // The control lets go of the test's font before both fonts are deleted, so it is not left
  // holding a dead handle.
  plat::SendMessage(list->GetWindow(), plat::kWmSetFont, 0, 0);
  plat::DeleteObject(plat::HandleCast<plat::Hgdiobj>(small));
  plat::DeleteObject(plat::HandleCast<plat::Hgdiobj>(tall));
}

}  // namespace
}  // namespace uitest

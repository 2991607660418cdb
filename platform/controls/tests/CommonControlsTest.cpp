// Trackbars, up-down controls, list views with their headers, and tool bars with tool tips,
// each under a parent that records what it reports.
#include "platform/controls/Trackbar.h"
#include "platform/controls/tests/ControlTestSupport.h"

namespace plat::testing {
namespace {

class CommonControls : public ControlTest {};

// ---- Trackbar ----

TEST_F(CommonControls, ControlClassesAreRegisteredOnceAndMatchWithoutCase) {
  InitCommonControls();
  InitCommonControlsExRecord record;
  record.dwICC = kIccBarClasses | kIccProgressClass;
  EXPECT_FALSE(InitCommonControlsEx(&record));  // no progress bars here; the bar classes are there
  record.dwICC = kIccUpDownClass;
  EXPECT_TRUE(InitCommonControlsEx(&record));
  // A record with the wrong size is refused even though its class mask was accepted just before.
  record.dwSize = 4;
  EXPECT_FALSE(InitCommonControlsEx(&record));
  // Window class names compare without case, so each spelling must be found and must create a
  // window.
  for (const char* name : {"MSCTLS_TRACKBAR32", "msctls_updown32", "syslistview32", "SysHeader32",
                           "toolbarwindow32", "listbox", "COMBOBOX", "combolbox", "SysTabControl32",
                           "systreeview32", "SysAnimate32"}) {
    WndClassEx wc;
    EXPECT_TRUE(GetClassInfoEx(nullptr, name, &wc)) << name;
    EXPECT_NE(Make(name, 9, Rect{0, 0, 50, 20}, 0), nullptr) << name;
  }
}

TEST_F(CommonControls, TrackbarRangeAndPositionStayInsideEachOther) {
  Hwnd tb = Make(kTrackbarClass, 70, Rect{10, 10, 210, 40}, kTbsAutoTicks);
  EXPECT_EQ(SendMessage(tb, kTbmGetRangeMax, 0, 0), 100);
  EXPECT_EQ(SendMessage(tb, kTbmGetPageSize, 0, 0), 20);
  // Each row goes on from the one before: setting the maximum to 100 pulls the position 120 down
  // to 100, and raising the minimum to 50 leaves it there.
  struct Case {
    uint32_t message;
    LParam value;
    int pos, min, max;
  } cases[] = {
      {kTbmSetRange, MakeLParam(1, 200), 1, 1, 200},  // the position comes up to the minimum
      {kTbmSetPos, 150, 150, 1, 200},
      {kTbmSetPos, 500, 200, 1, 200},  // clamped above
      {kTbmSetPos, -5, 1, 1, 200},     // and below
      {kTbmSetPos, 120, 120, 1, 200},
      {kTbmSetRangeMax, 100, 100, 1, 100},
      {kTbmSetRangeMin, 50, 100, 50, 100},
      {kTbmSetRangeMin, 0, 100, 0, 100},
  };
  for (const Case& c : cases) {
    SendMessage(tb, c.message, 1, c.value);
    EXPECT_EQ(SendMessage(tb, kTbmGetPos, 0, 0), c.pos) << c.message << " " << c.value;
    EXPECT_EQ(SendMessage(tb, kTbmGetRangeMin, 0, 0), c.min);
    EXPECT_EQ(SendMessage(tb, kTbmGetRangeMax, 0, 0), c.max);
  }
  EXPECT_EQ(SendMessage(tb, kTbmSetPageSize, 0, 7), 20);
  EXPECT_EQ(SendMessage(tb, kTbmGetPageSize, 0, 0), 7);
  // The range is 0 to 100 again, so ticks at 0, 10 and on to 100 make 11, both ends counted.
  SendMessage(tb, kTbmSetTicFreq, 10, 0);
  EXPECT_EQ(SendMessage(tb, kTbmGetNumTics, 0, 0), 11);
  // The thumb lies where the skin's rule puts it: (pos - min) * (width - thumb) / range.
  Rect thumb{};
  // Halfway through the range the thumb has half the free width to its left: (200 - thumb) * 50 /
  // 100.
  SendMessage(tb, kTbmSetPos, 1, 50);
  SendMessage(tb, kTbmGetThumbRect, 0, reinterpret_cast<LParam>(&thumb));
  EXPECT_EQ(thumb.left, (200 - thumb.Width()) / 2);
  // The program's calls are not reported.
  EXPECT_TRUE(Of(kWmHScroll).empty());
}

TEST_F(CommonControls, TrackbarKeysStepAndReportEveryMove) {
  // Both orientations take the same keys and codes; they differ in the message the parent gets.
  for (bool vertical : {false, true}) {
    Events().clear();
    Rect r = vertical ? Rect{250, 10, 280, 210} : Rect{10, 10, 210, 40};
    Hwnd tb = Make(kTrackbarClass, 71, r, (vertical ? kTbsVert : 0) | kWsTabStop);
    SendMessage(tb, kTbmSetRange, 1, MakeLParam(0, 50));
    SendMessage(tb, kTbmSetPageSize, 0, 10);
    SendMessage(tb, kTbmSetPos, 1, 25);
    SetFocus(tb);
    // The positions follow from the start at 25 and the page of 10: the third page down would
    // reach 55 and stops at 50. The up key at 0 moves nothing and is still reported.
    struct Key {
      uint8_t key;
      uint16_t code;
      int pos;
    } keys[] = {
        {kVkRight, kTbLineDown, 26}, {kVkDown, kTbLineDown, 27}, {kVkLeft, kTbLineUp, 26},
        {kVkUp, kTbLineUp, 25},      {kVkNext, kTbPageDown, 35}, {kVkNext, kTbPageDown, 45},
        {kVkNext, kTbPageDown, 50},  {kVkPrior, kTbPageUp, 40},  {kVkHome, kTbTop, 0},
        {kVkUp, kTbLineUp, 0},       {kVkEnd, kTbBottom, 50},
    };
    for (const Key& k : keys) {
      Events().clear();
      Press(k.key);
      EXPECT_EQ(SendMessage(tb, kTbmGetPos, 0, 0), k.pos) << int(k.key);
      std::vector<Event> scrolls = Of(vertical ? kWmVScroll : kWmHScroll);
      // Press sends key down and key up, hence one report for the step and one for its end.
      ASSERT_EQ(scrolls.size(), 2u) << int(k.key);
      EXPECT_EQ(scrolls[0].code, k.code);
      EXPECT_EQ(scrolls[0].from, tb);
      EXPECT_EQ(scrolls[1].code, kTbEndTrack);  // on the key's release
      EXPECT_TRUE(Of(vertical ? kWmHScroll : kWmVScroll).empty());
    }
  }
}

TEST_F(CommonControls, TrackbarThumbFollowsADragAndPagesOnTheChannel) {
  // The width of 211 leaves 200 pixels free beside a thumb of 11, which makes two pixels a step.
  Hwnd tb = Make(kTrackbarClass, 72, Rect{10, 10, 221, 40}, 0);
  SendMessage(tb, kTbmSetRange, 1, MakeLParam(0, 100));
  SendMessage(tb, kTbmSetPos, 1, 0);
  Rect thumb{};
  SendMessage(tb, kTbmGetThumbRect, 0, reinterpret_cast<LParam>(&thumb));
  int room = 211 - thumb.Width();  // 200 pixels for 100 steps
  // The press lands on the middle of the thumb, so the drag distances below count from start.x.
  Point start = ScreenPoint(tb, thumb.left + thumb.Width() / 2, thumb.top + 5);
  headless::InjectMouseMove(start.x, start.y);
  headless::InjectMouseButton(0, true);
  headless::PumpUntilIdle();
  headless::InjectMouseMove(start.x + 50, start.y + 30);  // off the control still drags
  headless::PumpUntilIdle();
  headless::InjectMouseMove(start.x + 101, start.y);
  headless::PumpUntilIdle();
  headless::InjectMouseButton(0, false);
  headless::PumpUntilIdle();
  // Rounded to the nearest step: 101 pixels are 50.5 steps, and (10100 + 100) / 200 gives 51.
  int expected = (101 * 100 + room / 2) / room;
  EXPECT_EQ(SendMessage(tb, kTbmGetPos, 0, 0), expected);
  std::vector<Event> scrolls = Of(kWmHScroll);
  // One track report per pumped move of the drag, then the final position and the end; 50 pixels
  // gave 25.
  ASSERT_EQ(scrolls.size(), 4u);
  EXPECT_EQ(scrolls[0].code, kTbThumbTrack);
  EXPECT_EQ(scrolls[0].a, 25);
  EXPECT_EQ(scrolls[1].code, kTbThumbTrack);
  EXPECT_EQ(scrolls[1].a, expected);
  EXPECT_EQ(scrolls[2].code, kTbThumbPosition);
  EXPECT_EQ(scrolls[2].a, expected);
  EXPECT_EQ(scrolls[3].code, kTbEndTrack);
  EXPECT_EQ(GetCapture(), nullptr);
  // A click on the channel past the thumb pages toward it; before it, back.
  Events().clear();
  // At 51 the thumb starts near pixel 102, so 205 lies past it. The page of 20 gives 71, and the
  // click at 2 comes back to 51.
  ClickAt(tb, 205, 15);
  EXPECT_EQ(SendMessage(tb, kTbmGetPos, 0, 0), expected + 20);
  ClickAt(tb, 2, 15);
  EXPECT_EQ(SendMessage(tb, kTbmGetPos, 0, 0), expected);
  EXPECT_EQ(Codes(kWmHScroll),
            (std::vector<uint32_t>{kTbPageDown, kTbEndTrack, kTbPageUp, kTbEndTrack}));
  // Without a thumb a press never drags; with an empty range the thumb sits at 0.
  Hwnd bare = Make(kTrackbarClass, 73, Rect{10, 60, 221, 90}, kTbsNoThumb);
  // A range of 5 to 5 has no length to divide by; the thumb rectangle must still be answered and
  // the position stays 5.
  SendMessage(bare, kTbmSetRange, 1, MakeLParam(5, 5));
  Rect at{};
  SendMessage(bare, kTbmGetThumbRect, 0, reinterpret_cast<LParam>(&at));
  EXPECT_EQ(at.left, 0);
  Events().clear();
  ClickAt(bare, 3, 15);
  EXPECT_EQ(SendMessage(bare, kTbmGetPos, 0, 0), 5);
  EXPECT_TRUE(Of(kWmHScroll, kTbThumbTrack).empty());
}

// ---- Up-down ----

TEST_F(CommonControls, UpDownAsksBeforeEachStepAndKeepsToItsRange) {
  RegisterTestClass("Buddy");
  Hwnd buddy = Make("Buddy", 80, Rect{10, 10, 70, 30}, 0);
  // The control is 16 by 20, so its up arrow is y 0 to 9 and its down arrow y 10 to 19.
  Hwnd spin = Make(kUpDownClass, 81, Rect{70, 10, 86, 30}, kUdsSetBuddyInt | kUdsArrowKeys);
  SendMessage(spin, kUdmSetBuddy, reinterpret_cast<WParam>(buddy), 0);
  SendMessage(spin, kUdmSetRange, 0, MakeLParam(10, 1));  // upper 10, lower 1
  EXPECT_EQ(SendMessage(spin, kUdmGetRange, 0, 0), MakeLResult(10, 1));
  // kUdmSetRange brought the first position, 0, up into the range, so the old value is 1; the new
  // one, 20, is clamped to 10.
  EXPECT_EQ(SendMessage(spin, kUdmSetPos, 0, MakeLParam(20, 0)), 1);  // the old position
  EXPECT_EQ(SendMessage(spin, kUdmGetPos, 0, 0), MakeLResult(10, 0));
  char text[16] = {};
  GetWindowText(buddy, text, sizeof text);
  EXPECT_STREQ(text, "10");
  SendMessage(spin, kUdmSetPos, 0, MakeLParam(5, 0));

  auto up = [&] { ClickAt(spin, 8, 3); };
  auto down = [&] { ClickAt(spin, 8, 17); };
  // from is the position the parent is told before the step, to the one it gets in kWmVScroll
  // afterwards.
  struct Step {
    bool up;
    int from, delta, to;
  } steps[] = {{true, 5, 1, 6}, {false, 6, -1, 5}, {true, 5, 1, 6}};
  for (const Step& s : steps) {
    Events().clear();
    s.up ? up() : down();
    std::vector<Event> deltas = Of(kWmNotify, kUdnDeltaPos);
    ASSERT_EQ(deltas.size(), 1u);
    EXPECT_EQ(deltas[0].id, 81u);
    EXPECT_EQ(deltas[0].from, spin);
    EXPECT_EQ(deltas[0].a, s.from);
    EXPECT_EQ(deltas[0].b, s.delta);
    EXPECT_EQ(LoWord(static_cast<uintptr_t>(SendMessage(spin, kUdmGetPos, 0, 0))), s.to);
    std::vector<Event> scrolls = Of(kWmVScroll);
    // The press sends the new position, the release the end of the scroll.
    ASSERT_EQ(scrolls.size(), 2u);
    EXPECT_EQ(scrolls[0].code, kSbThumbPosition);
    EXPECT_EQ(scrolls[0].a, s.to);
    EXPECT_EQ(scrolls[1].code, kSbEndScroll);
  }
  // The buddy's text is the position: typed text is read back before the next step.
  SetWindowText(buddy, "9");
  Events().clear();
  up();
  EXPECT_EQ(Of(kWmNotify, kUdnDeltaPos)[0].a, 9);
  // At the limit the parent still hears the step (it may wrap by itself); the position stays.
  Events().clear();
  // From 10 the step would reach 11 and is clamped, since this control lacks kUdsWrap.
  up();
  ASSERT_EQ(Of(kWmNotify, kUdnDeltaPos).size(), 1u);
  EXPECT_EQ(Of(kWmNotify, kUdnDeltaPos)[0].a, 10);
  EXPECT_EQ(LoWord(static_cast<uintptr_t>(SendMessage(spin, kUdmGetPos, 0, 0))), 10);
  // A refused step changes nothing.
  Parent().refuseCode = kUdnDeltaPos;
  Events().clear();
  down();
  EXPECT_EQ(LoWord(static_cast<uintptr_t>(SendMessage(spin, kUdmGetPos, 0, 0))), 10);
  // The release still sends kSbEndScroll, so the check is for kSbThumbPosition alone.
  EXPECT_TRUE(Of(kWmVScroll, kSbThumbPosition).empty());
  Parent().refuseCode = 0;
  // Text that is not a number is reported as an error, and the arrow keys of the buddy step.
  SetWindowText(buddy, "abc");
  EXPECT_EQ(HiWord(static_cast<uintptr_t>(SendMessage(spin, kUdmGetPos, 0, 0))), 1);
  SetWindowText(buddy, "4");
  SetFocus(buddy);
  // With kUdsArrowKeys the buddy's messages pass through BuddyProc, which turns the key into a
  // step from the typed 4 to 3.
  Press(kVkDown);
  GetWindowText(buddy, text, sizeof text);
  EXPECT_STREQ(text, "3");
  // Holding a button repeats.
  Events().clear();
  Point p = ScreenPoint(spin, 8, 3);
  headless::InjectMouseMove(p.x, p.y);
  headless::InjectMouseButton(0, true);
  headless::PumpUntilIdle();
  // The press steps at once, the timer after 500 ms and again 100 ms later: 3 goes to 4, 5 and 6.
  headless::AdvanceAndPump(500);
  headless::AdvanceAndPump(100);
  headless::InjectMouseButton(0, false);
  headless::PumpUntilIdle();
  EXPECT_EQ(Of(kWmNotify, kUdnDeltaPos).size(), 3u);
  EXPECT_EQ(LoWord(static_cast<uintptr_t>(SendMessage(spin, kUdmGetPos, 0, 0))), 6);
}

TEST_F(CommonControls, UpDownWrapsReversedRangesAndSitsBesideItsBuddy) {
  RegisterTestClass("Buddy");
  Hwnd buddy = Make("Buddy", 82, Rect{10, 10, 90, 30}, 0);
  // kUdsAutoBuddy takes the previous sibling, so the buddy has to be created first.
  Hwnd spin = Make(kUpDownClass, 83, Rect{0, 0, 16, 10},
                   kUdsWrap | kUdsAutoBuddy | kUdsAlignRight | kUdsSetBuddyInt);
  EXPECT_EQ(reinterpret_cast<Hwnd>(SendMessage(spin, kUdmGetBuddy, 0, 0)), buddy);
  Rect br, sr;
  GetWindowRect(buddy, &br);
  GetWindowRect(spin, &sr);
  // The buddy gives up the control's 16 pixels; the control takes the freed strip, and the buddy's
  // height in place of its own 10.
  EXPECT_EQ(br.Width(), 80 - 16);
  EXPECT_EQ(sr.left, br.right);
  EXPECT_EQ(sr.Height(), br.Height());
  // The default range runs from 100 down to 0: the up arrow lowers the position.
  SendMessage(spin, kUdmSetPos, 0, MakeLParam(1, 0));
  ClickAt(spin, 8, 3);
  EXPECT_EQ(Of(kWmNotify, kUdnDeltaPos)[0].b, -1);
  EXPECT_EQ(LoWord(static_cast<uintptr_t>(SendMessage(spin, kUdmGetPos, 0, 0))), 0);
  ClickAt(spin, 8, 3);  // past the end it wraps to the other
  EXPECT_EQ(LoWord(static_cast<uintptr_t>(SendMessage(spin, kUdmGetPos, 0, 0))), 100);
  // The buddy groups thousands unless told not to, and reads them back.
  SendMessage(spin, kUdmSetRange32, static_cast<WParam>(-5000), 5000);
  struct Shown {
    int pos;
    uint32_t style;
    const char* text;
  } shown[] = {
      {1000, 0, "1,000"}, {-1234, 0, "-1,234"}, {999, 0, "999"}, {1000, kUdsNoThousands, "1000"}};
  for (const Shown& c : shown) {
    // The control reads its style at each use, so changing the bit on a live window takes effect
    // with the next position set.
    uint32_t style = static_cast<uint32_t>(GetWindowLong(spin, kGwlStyle));
    SetWindowLong(spin, kGwlStyle, static_cast<int32_t>((style & ~kUdsNoThousands) | c.style));
    SendMessage(spin, kUdmSetPos32, 0, c.pos);
    char text[16] = {};
    GetWindowText(buddy, text, sizeof text);
    EXPECT_STREQ(text, c.text);
    // This reads the buddy's text back, so "-1,234" has to come out as -1234.
    EXPECT_EQ(SendMessage(spin, kUdmGetPos32, 0, 0), c.pos);
  }
}

// ---- List view ----

class ListViews : public ControlTest {
 protected:
  Hwnd Create(uint32_t extra = kLvsSingleSel | kLvsShowSelAlways) {
    // Set before the window exists, because the list asks for the row height while it is created.
    Parent().measureHeight = 17;
    // 300 by 200 outside; the client edge takes 2 pixels on each side, which leaves 296 by 196
    // inside while there are no scroll bars.
    Hwnd lv = Make(kListViewClass, 78, Rect{10, 10, 310, 210},
                   kLvsReport | kLvsOwnerDrawFixed | kLvsNoSortHeader | extra, kWsExClientEdge);
    headless::PumpUntilIdle();
    return lv;
  }
  static void AddColumn(Hwnd lv, int index, int width, const char* text) {
    LvColumn c;
    c.mask = kLvcfFmt | kLvcfWidth | kLvcfText | kLvcfSubItem;
    c.fmt = kLvcfmtCenter;
    c.cx = width;
    c.pszText = const_cast<char*>(text);
    c.iSubItem = index;
    SendMessage(lv, kLvmInsertColumn, static_cast<WParam>(index), reinterpret_cast<LParam>(&c));
  }
  // Answers the index the row got, which differs from the one asked for when that is past the end.
  static LResult AddRow(Hwnd lv, int index, const char* text, LParam data) {
    LvItem item;
    item.mask = kLvifText | kLvifState | kLvifParam;
    item.iItem = index;
    item.pszText = const_cast<char*>(text);
    item.lParam = data;
    return SendMessage(lv, kLvmInsertItem, 0, reinterpret_cast<LParam>(&item));
  }
  static void SetCell(Hwnd lv, int row, int column, const char* text) {
    LvItem item;
    item.iSubItem = column;
    item.pszText = const_cast<char*>(text);
    SendMessage(lv, kLvmSetItemText, static_cast<WParam>(row), reinterpret_cast<LParam>(&item));
  }
  static std::string Cell(Hwnd lv, int row, int column) {
    // Zeroed so that a cell the list does not fill in reads as empty.
    char buffer[64] = {};
    LvItem item;
    item.iSubItem = column;
    item.pszText = buffer;
    item.cchTextMax = sizeof buffer;
    SendMessage(lv, kLvmGetItemText, static_cast<WParam>(row), reinterpret_cast<LParam>(&item));
    return buffer;
  }
  static Hwnd Header(Hwnd lv) {
    return reinterpret_cast<Hwnd>(SendMessage(lv, kLvmGetHeader, 0, 0));
  }
  // Rows start below the header, so the tests add this height to a row's y.
  static int HeaderHeight(Hwnd lv) {
    Rect r;
    GetWindowRect(Header(lv), &r);
    return r.Height();
  }
  // Searching from -1 covers the list from its first row; -1 comes back when no row has the focus.
  static LResult Focused(Hwnd lv) {
    return SendMessage(lv, kLvmGetNextItem, static_cast<WParam>(-1), kLvniFocused);
  }
};

int CompareDescending(LParam a, LParam b, LParam sortParam) {
  // Orders downward only if the sort parameter arrives as 7; a lost parameter would make the rows
  // compare equal and the test would notice.
  return sortParam == 7 ? static_cast<int>(b - a) : 0;
}

TEST_F(ListViews, ColumnsAndRowsHoldTheirTextsAndSort) {
  Hwnd lv = Create();
  // The row height is asked once, when the control is created.
  std::vector<Event> measures = Of(kWmMeasureItem);
  ASSERT_EQ(measures.size(), 1u);
  EXPECT_EQ(measures[0].code, kOdtListView);
  EXPECT_EQ(measures[0].id, 78u);
  // A column index of -1 is refused with -1 and adds nothing, so the header counts three columns
  // below.
  LvColumn bad;
  EXPECT_EQ(
      SendMessage(lv, kLvmInsertColumn, static_cast<WParam>(-1), reinterpret_cast<LParam>(&bad)),
      -1);
  AddColumn(lv, 0, 54, "Alt");
  AddColumn(lv, 1, 58, "Dir");
  AddColumn(lv, 2, 43, "Kts");
  Hwnd header = Header(lv);
  ASSERT_NE(header, nullptr);
  EXPECT_TRUE(IsChild(lv, header));
  EXPECT_EQ(SendMessage(header, kHdmGetItemCount, 0, 0), 3);
  HdItem hi;
  hi.mask = kHdiWidth;
  EXPECT_EQ(SendMessage(header, kHdmGetItem, 1, reinterpret_cast<LParam>(&hi)), 1);
  EXPECT_EQ(hi.cxy, 58);
  EXPECT_EQ(SendMessage(header, kHdmGetItem, 5, reinterpret_cast<LParam>(&hi)), 0);

  EXPECT_EQ(AddRow(lv, 0, "3000", 30), 0);
  EXPECT_EQ(AddRow(lv, 1, "6000", 60), 1);
  EXPECT_EQ(AddRow(lv, 99, "9000", 90), 2);  // past the end: appended
  // Where pointers have 64 bits, a value that fills them shows that a row's lParam is kept at full
  // width.
  const uintptr_t big = static_cast<uintptr_t>(0x1122334455667788ull);
  EXPECT_EQ(AddRow(lv, 0, "Surface", static_cast<LParam>(big)), 0);
  // Inserting "Surface" at 0 has moved "3000" to row 1.
  SetCell(lv, 1, 1, "270");
  SetCell(lv, 1, 2, "15");
  EXPECT_EQ(SendMessage(lv, kLvmGetItemCount, 0, 0), 4);
  EXPECT_EQ(Cell(lv, 1, 0), "3000");
  EXPECT_EQ(Cell(lv, 1, 1), "270");
  EXPECT_EQ(Cell(lv, 1, 2), "15");
  EXPECT_EQ(Cell(lv, 2, 2), "");
  LvItem item;
  item.mask = kLvifParam;
  item.iItem = 0;
  SendMessage(lv, kLvmGetItem, 0, reinterpret_cast<LParam>(&item));
  EXPECT_EQ(static_cast<uintptr_t>(item.lParam), big);

  // Sorting passes each row's value and the sort parameter to the comparison.
  SendMessage(lv, kLvmDeleteItem, 0, 0);
  SendMessage(lv, kLvmSortItems, 7, reinterpret_cast<LParam>(&CompareDescending));
  EXPECT_EQ(Cell(lv, 0, 0), "9000");
  EXPECT_EQ(Cell(lv, 2, 0), "3000");
  EXPECT_EQ(Cell(lv, 2, 1), "270");  // the sub-items travel with their row
  EXPECT_EQ(SendMessage(lv, kLvmDeleteItem, 5, 0), 0);
  Events().clear();
  SendMessage(lv, kLvmDeleteAllItems, 0, 0);
  EXPECT_EQ(SendMessage(lv, kLvmGetItemCount, 0, 0), 0);
  // Clearing the list is announced once as a whole and also once for each of its three rows.
  EXPECT_EQ(Of(kWmNotify, kLvnDeleteAllItems).size(), 1u);
  EXPECT_EQ(Of(kWmNotify, kLvnDeleteItem).size(), 3u);
}

TEST_F(ListViews, RowsAreDrawnByTheParentWithTheirStates) {
  Hwnd lv = Create();
  AddColumn(lv, 0, 100, "A");
  AddColumn(lv, 1, 60, "B");
  for (int i = 0; i < 3; ++i) AddRow(lv, i, "row", 100 + i);
  ClickAt(lv, 20, HeaderHeight(lv) + 17 + 5);  // the second row
  // Drops what the click recorded, so that the three events below come from one full repaint.
  Events().clear();
  InvalidateRect(lv, nullptr, true);
  UpdateWindow(lv);
  std::vector<Event> draws = Of(kWmDrawItem);
  ASSERT_EQ(draws.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    const Event& d = draws[static_cast<size_t>(i)];
    EXPECT_EQ(d.code, kOdtListView);
    EXPECT_EQ(d.id, 78u);
    EXPECT_EQ(d.a, i);
    EXPECT_EQ(d.data, static_cast<uintptr_t>(100 + i));
    EXPECT_EQ(d.rect.top, HeaderHeight(lv) + 17 * i);
    EXPECT_EQ(d.rect.Height(), 17);
    EXPECT_EQ(d.rect.Width(), 160);  // the columns' widths together
    // The click gave row 1 both selection and focus; the other two are drawn plain.
    EXPECT_EQ(d.newState, i == 1 ? (kOdsSelected | kOdsFocus) : 0u) << i;
  }
  // Without the focus the selection still shows (LVS_SHOWSELALWAYS), the focus does not.
  SetFocus(parent_);
  Events().clear();
  InvalidateRect(lv, nullptr, true);
  UpdateWindow(lv);
  EXPECT_EQ(Of(kWmDrawItem)[1].newState, kOdsSelected);
}

TEST_F(ListViews, FocusAndSelectionChangesAreAskedAndReported) {
  Hwnd lv = Create();
  AddColumn(lv, 0, 100, "A");
  for (int i = 0; i < 4; ++i) AddRow(lv, i, "row", 10 + i);
  int rowY = HeaderHeight(lv) + 8;
  EXPECT_EQ(Focused(lv), -1);
  // No row had a state to lose, so both bits arrive in one change, asked about once.
  ClickAt(lv, 20, rowY + 17);
  std::vector<Event> changed = Of(kWmNotify, kLvnItemChanged);
  ASSERT_EQ(changed.size(), 1u);
  EXPECT_EQ(changed[0].a, 1);
  EXPECT_EQ(changed[0].newState, kLvisSelected | kLvisFocused);
  EXPECT_EQ(changed[0].oldState, 0u);
  EXPECT_EQ(changed[0].data, 11u);
  EXPECT_EQ(Of(kWmNotify, kLvnItemChanging).size(), 1u);
  EXPECT_EQ(Focused(lv), 1);
  EXPECT_EQ(Of(kWmNotify, kNmClick).size(), 1u);

  // Moving on: the old row loses its selection and focus, the new one gains them.
  struct Move {
    // Starting from row 1: down to 2, End to 3, Home to 0, and up at the top, which moves nothing
    // and so reports no change.
    uint8_t key;
    int row;
  } moves[] = {{kVkDown, 2}, {kVkEnd, 3}, {kVkHome, 0}, {kVkUp, 0}};
  for (const Move& m : moves) {
    int before = static_cast<int>(Focused(lv));
    Events().clear();
    Press(m.key);
    EXPECT_EQ(Focused(lv), m.row);
    EXPECT_EQ(SendMessage(lv, kLvmGetNextItem, static_cast<WParam>(-1), kLvniSelected), m.row);
    EXPECT_EQ(SendMessage(lv, kLvmGetSelectedCount, 0, 0), 1);
    changed = Of(kWmNotify, kLvnItemChanged);
    if (before == m.row) {
      EXPECT_TRUE(changed.empty());
      continue;
    }
    ASSERT_EQ(changed.size(), 3u) << int(m.key);
    // The selection goes first, then the focus, then the new row takes both.
    EXPECT_EQ(changed[0].a, before);
    EXPECT_EQ(changed[0].oldState & kLvisSelected, kLvisSelected);
    EXPECT_EQ(changed[0].newState & kLvisSelected, 0u);
    EXPECT_EQ(changed[1].a, before);
    EXPECT_EQ(changed[1].newState, 0u);
    EXPECT_EQ(changed[2].a, m.row);
    EXPECT_EQ(changed[2].newState, kLvisSelected | kLvisFocused);
    EXPECT_EQ(Of(kWmNotify, kLvnKeyDown).size(), 1u);
  }
  // A parent that refuses a change keeps the row as it was.
  Parent().refuseCode = kLvnItemChanging;
  // The key would take the selection from row 0 to row 1; neither row may change.
  Press(kVkDown);
  EXPECT_EQ(SendMessage(lv, kLvmGetItemState, 1, kLvisSelected | kLvisFocused), 0);
  EXPECT_EQ(SendMessage(lv, kLvmGetItemState, 0, kLvisSelected), kLvisSelected);
  Parent().refuseCode = 0;
  // The program sets states directly, one focused row at a time.
  LvItem state;
  // The mask limits the change to the focus bit, so the selection is left out of it.
  state.state = state.stateMask = kLvisFocused;
  SendMessage(lv, kLvmSetItemState, 3, reinterpret_cast<LParam>(&state));
  EXPECT_EQ(Focused(lv), 3);
  EXPECT_EQ(SendMessage(lv, kLvmGetItemState, 0, kLvisFocused), 0);
  // The focus notifications of the control itself.
  Events().clear();
  SetFocus(parent_);
  EXPECT_EQ(Of(kWmNotify, kNmKillFocus).size(), 1u);
}

TEST_F(ListViews, RowsPastTheBottomScrollByTheBarTheWheelAndTheKeys) {
  Hwnd lv = Create();
  AddColumn(lv, 0, 100, "A");
  Rect client;
  GetClientRect(lv, &client);
  EXPECT_EQ(client.Width(), 300 - 4);  // no bar while the rows fit
  for (int i = 0; i < 30; ++i) AddRow(lv, i, "row", i);
  GetClientRect(lv, &client);
  EXPECT_EQ(client.Width(), 300 - 4 - GetSystemMetrics(kSmCxVScroll));
  int page = static_cast<int>(SendMessage(lv, kLvmGetCountPerPage, 0, 0));
  // Counts whole rows; one cut off at the bottom does not belong to the page.
  EXPECT_EQ(page, (client.Height() - HeaderHeight(lv)) / 17);
  auto top = [&] { return SendMessage(lv, kLvmGetTopIndex, 0, 0); };
  // The down arrow of the bar, at the bottom of the frame's right edge.
  Rect wr;
  GetWindowRect(lv, &wr);
  int barX = wr.right - 2 - GetSystemMetrics(kSmCxVScroll) / 2;
  headless::InjectClick(barX, wr.bottom - 2 - 4);
  headless::PumpUntilIdle();
  EXPECT_EQ(top(), 1);
  // One wheel notch is 120, negative toward the user, and moves three rows here: 1 to 4.
  SendMessage(lv, kWmMouseWheel, MakeWParam(0, static_cast<uint16_t>(-120)), 0);
  EXPECT_EQ(top(), 4);
  SetFocus(lv);
  Press(kVkEnd);
  // With the last row at the bottom, 30 rows less one page lie above the top.
  EXPECT_EQ(top(), 30 - page);
  Press(kVkHome);
  EXPECT_EQ(top(), 0);
  // The rows drawn start at the top row.
  SendMessage(lv, kLvmEnsureVisible, 20, 0);
  Events().clear();
  InvalidateRect(lv, nullptr, true);
  UpdateWindow(lv);
  ASSERT_FALSE(Of(kWmDrawItem).empty());
  EXPECT_EQ(Of(kWmDrawItem)[0].a, 21 - page);
  EXPECT_EQ(Of(kWmDrawItem)[0].rect.top, HeaderHeight(lv));
  SendMessage(lv, kLvmDeleteAllItems, 0, 0);
  GetClientRect(lv, &client);
  EXPECT_EQ(client.Width(), 300 - 4);
}

TEST_F(ListViews, DraggingAHeaderDividerResizesTheColumnAndTellsTheParent) {
  Hwnd lv = Create();
  AddColumn(lv, 0, 54, "Alt");
  AddColumn(lv, 1, 58, "Dir");
  Hwnd header = Header(lv);
  Events().clear();
  Point start = ScreenPoint(header, 54, 5);
  headless::InjectMouseMove(start.x, start.y);
  headless::PumpUntilIdle();
  EXPECT_EQ(GetCursor(), LoadCursor(nullptr, MakeIntResource(kIdcSizeWe)));
  headless::InjectMouseButton(0, true);
  headless::PumpUntilIdle();
  headless::InjectMouseMove(start.x + 10, start.y);
  headless::PumpUntilIdle();
  // 40 pixels lower the pointer is off the header and the drag goes on; the x distance of 20 turns
  // 54 into 74.
  headless::InjectMouseMove(start.x + 20, start.y + 40);
  headless::PumpUntilIdle();
  headless::InjectMouseButton(0, false);
  headless::PumpUntilIdle();
  EXPECT_EQ(SendMessage(lv, kLvmGetColumnWidth, 0, 0), 74);
  HdItem hi;
  hi.mask = kHdiWidth;
  SendMessage(header, kHdmGetItem, 0, reinterpret_cast<LParam>(&hi));
  EXPECT_EQ(hi.cxy, 74);
  std::vector<uint32_t> codes;
  for (const Event& e : Of(kWmNotify)) {
    if (e.code >= kHdnTrack && e.code <= kHdnItemChanging) {
      codes.push_back(e.code);
      EXPECT_EQ(e.from, header);  // passed on as the header sent it
      EXPECT_EQ(e.a, 0);
    }
  }
  // Two pumped moves give two rounds of track, changing and changed between one begin and one end.
  EXPECT_EQ(codes,
            (std::vector<uint32_t>{kHdnBeginTrack, kHdnTrack, kHdnItemChanging, kHdnItemChanged,
                                   kHdnTrack, kHdnItemChanging, kHdnItemChanged, kHdnEndTrack}));
  EXPECT_EQ(Of(kWmNotify, kHdnEndTrack)[0].b, 74);
  // Rows are as wide as the columns now; a refused change keeps the width.
  Rect row{};
  AddRow(lv, 0, "x", 0);
  SendMessage(lv, kLvmGetItemRect, 0, reinterpret_cast<LParam>(&row));
  EXPECT_EQ(row.Width(), 74 + 58);
  Parent().refuseCode = kHdnItemChanging;
  // The parent can also refuse a width the program sets; the answer is 0 and the column stays at
  // 58.
  EXPECT_EQ(SendMessage(lv, kLvmSetColumnWidth, 1, MakeLParam(90, 0)), 0);
  EXPECT_EQ(SendMessage(lv, kLvmGetColumnWidth, 1, 0), 58);
}

TEST_F(ListViews, ColumnsWiderThanTheListScrollAcrossWithTheirHeader) {
  Hwnd lv = Create();
  const int cyBar = GetSystemMetrics(kSmCyHScroll), cxBar = GetSystemMetrics(kSmCxVScroll);
  auto client = [&] {
    Rect r;
    GetClientRect(lv, &r);
    return r;
  };
  // The scroll offset, read from how far left of the client area row 0 starts; it needs a row to
  // be there.
  auto left = [&] {
    Rect r{};
    SendMessage(lv, kLvmGetItemRect, 0, reinterpret_cast<LParam>(&r));
    return -r.left;
  };
  // The sub-item under a client x at the height of the first visible row, or -1 where no row is
  // hit.
  auto subItemAt = [&](int x) {
    LvHitTestInfo info;
    info.pt = Point{x, HeaderHeight(lv) + 5};
    SendMessage(lv, kLvmSubItemHitTest, 0, reinterpret_cast<LParam>(&info));
    return info.iItem < 0 ? -1 : info.iSubItem;
  };
  AddColumn(lv, 0, 150, "Leg");
  AddColumn(lv, 1, 100, "Time");
  EXPECT_FALSE(GetWindowLong(lv, kGwlStyle) & kWsHScroll);  // 250 of 296 pixels: no bar
  EXPECT_EQ(client().Height(), 200 - 4);
  // 150 + 100 + 150 is 400 against 296 visible pixels: the bar appears and 104 pixels are left to
  // scroll.
  AddColumn(lv, 2, 150, "Fuel");
  EXPECT_TRUE(GetWindowLong(lv, kGwlStyle) & kWsHScroll);
  EXPECT_EQ(client().Height(), 200 - 4 - cyBar);
  EXPECT_EQ(client().Width(), 300 - 4);
  for (int i = 0; i < 3; ++i) AddRow(lv, i, "row", i);
  SetCell(lv, 0, 2, "12.5");

  // The arrow at the right end of the bar, a request, the keys and Shift+wheel all move the
  // columns; each stays inside the 104 pixels that do not fit.
  Rect wr;
  GetWindowRect(lv, &wr);
  // The thumb, just past the left arrow, dragged to the right and back.
  int barY = wr.bottom - 2 - cyBar / 2, thumbX = wr.left + 2 + cyBar + 3;
  headless::InjectMouseMove(thumbX, barY);
  headless::PumpUntilIdle();
  headless::InjectMouseButton(0, true);
  headless::PumpUntilIdle();
  // Far past the end of the track and off the bar: the drag holds and stops at 104.
  headless::InjectMouseMove(thumbX + 400, barY + 30);
  headless::PumpUntilIdle();
  EXPECT_EQ(left(), 104);
  headless::InjectMouseMove(thumbX - 100, barY);
  headless::PumpUntilIdle();
  headless::InjectMouseButton(0, false);
  headless::PumpUntilIdle();
  EXPECT_EQ(left(), 0);
  // A click on the right arrow moves the columns by 16 pixels.
  headless::InjectClick(wr.right - 2 - 4, barY);
  headless::PumpUntilIdle();
  EXPECT_EQ(left(), 16);
  SetFocus(lv);
  // Each row goes on from the offset before it. An arrow key is 16 pixels, a Shift notch three
  // times that (16 + 48 = 64), and the page is cut at 104. The thumb codes set an absolute offset,
  // while kLvmScroll adds a distance.
  struct Step {
    uint32_t message;
    WParam wParam;
    LParam lParam;
    int left;
  } steps[] = {
      {kWmKeyDown, kVkRight, 0, 32},
      {kWmKeyDown, kVkLeft, 0, 16},
      {kWmMouseWheel, MakeWParam(kMkShift, static_cast<uint16_t>(-120)), 0, 64},
      {kWmMouseWheel, MakeWParam(0, static_cast<uint16_t>(-120)), 0, 64},  // rows, not columns
      {kWmHScroll, MakeWParam(kSbPageDown, 0), 0, 104},
      {kWmHScroll, MakeWParam(kSbThumbTrack, 30), 0, 30},
      {kLvmScroll, static_cast<WParam>(-50), 0, 0},
      {kLvmScroll, 500, 0, 104},
      {kWmHScroll, MakeWParam(kSbTop, 0), 0, 0},
      {kWmHScroll, MakeWParam(kSbThumbPosition, 120), 0, 104},
  };
  for (const Step& st : steps) {
    SendMessage(lv, st.message, st.wParam, st.lParam);
    EXPECT_EQ(left(), st.left) << st.message << " " << st.wParam;
  }

  ScrollInfo info;
  info.fMask = kSifAll;
  ASSERT_TRUE(GetScrollInfo(lv, kSbHorz, &info));
  // nMax is the last pixel, 400 - 1, so the greatest position is 399 - 296 + 1 = 104.
  EXPECT_EQ(info.nMax, 399);
  EXPECT_EQ(info.nPage, 296u);
  EXPECT_EQ(info.nPos, 104);
  info.fMask = kSifPos;
  info.nPos = 20;
  EXPECT_EQ(SetScrollInfo(lv, kSbHorz, &info, true), 20);
  // Beyond that position the bar clamps, and the answer is the position it took.
  info.nPos = 900;
  EXPECT_EQ(SetScrollInfo(lv, kSbHorz, &info, true), 104);

  // Scrolled by 104: the third column starts at 146, so that is where it is hit and drawn.
  EXPECT_EQ(subItemAt(140), 1);
  EXPECT_EQ(subItemAt(150), 2);
  EXPECT_EQ(subItemAt(45), 0);
  EXPECT_EQ(subItemAt(client().right - 1), 2);
  Rect cell{};
  // On input top names the sub-item, here the third column; the answer overwrites it with the
  // rectangle.
  cell.top = 2;
  ASSERT_EQ(SendMessage(lv, kLvmGetSubItemRect, 0, reinterpret_cast<LParam>(&cell)), 1);
  EXPECT_EQ(cell.left, 146);
  EXPECT_EQ(cell.right, 296);
  Events().clear();
  InvalidateRect(lv, nullptr, true);
  UpdateWindow(lv);
  ASSERT_EQ(Of(kWmDrawItem).size(), 3u);
  // The parent is given the whole row, all 400 pixels of it, starting off screen at -104.
  EXPECT_EQ(Of(kWmDrawItem)[0].rect.left, -104);
  EXPECT_EQ(Of(kWmDrawItem)[0].rect.right, 400 - 104);

  // The header moves with the columns, and its dividers are where the columns part.
  Hwnd header = Header(lv);
  Rect hr;
  GetWindowRect(header, &hr);
  // The header window itself is shifted, so the divider between the second and third columns sits
  // at 250 - 104 = 146.
  EXPECT_EQ(hr.left, ScreenPoint(lv, -104, 0).x);
  Point divider = ScreenPoint(lv, 250 - 104, HeaderHeight(lv) / 2);
  headless::InjectMouseMove(divider.x, divider.y);
  headless::PumpUntilIdle();
  headless::InjectMouseButton(0, true);
  headless::PumpUntilIdle();
  headless::InjectMouseMove(divider.x - 40, divider.y);
  headless::PumpUntilIdle();
  headless::InjectMouseButton(0, false);
  headless::PumpUntilIdle();
  EXPECT_EQ(SendMessage(lv, kLvmGetColumnWidth, 1, 0), 60);
  // The columns shrank to 360: the scroll position comes back to the 64 pixels that still do
  // not fit, and the header with it.
  EXPECT_EQ(left(), 64);
  GetWindowRect(header, &hr);
  EXPECT_EQ(hr.left, ScreenPoint(lv, -64, 0).x);

  // Rows past the bottom as well: both bars, the corner between them is neither.
  for (int i = 3; i < 30; ++i) AddRow(lv, i, "row", i);
  EXPECT_EQ(client().Width(), 300 - 4 - cxBar);
  EXPECT_EQ(client().Height(), 200 - 4 - cyBar);
  GetWindowRect(lv, &wr);
  LResult corner = SendMessage(lv, kWmNcHitTest, 0, MakeLParam(wr.right - 4, wr.bottom - 4));
  EXPECT_NE(corner, kHtHScroll);
  EXPECT_NE(corner, kHtVScroll);
  // A window wide enough for the columns hides the bar and shows them from the left.
  MoveWindow(lv, 10, 10, 400, 200, true);
  headless::PumpUntilIdle();
  // The 360 pixels of columns fit beside the vertical bar, which the 30 rows still need.
  EXPECT_FALSE(GetWindowLong(lv, kGwlStyle) & kWsHScroll);
  EXPECT_EQ(left(), 0);
  EXPECT_EQ(client().Height(), 200 - 4);
}

// ---- Tool bar ----

class Toolbars : public ControlTest {
 protected:
  Hwnd Create() {
    // Starts hidden and with no size; with kCcsNoResize the bar does not size itself, so
    // MoveWindow and ShowWindow below bring it up.
    Hwnd tb = CreateWindowEx(
        0, kToolbarClass, nullptr,
        kWsChild | kWsClipSiblings | kTbstyleToolTips | kCcsNoDivider | kCcsNoResize | kCcsNoMoveY,
        0, 410, 0, 0, parent_, HandleFromValue<Hmenu>(1), nullptr, nullptr);
    // The size must be told before buttons are added, as it says how the TbButton array is laid
    // out.
    SendMessage(tb, kTbButtonStructSize, sizeof(TbButton), 0);
    // Three images: the middle one black, the others with a red pixel on light grey.
    Hdc dc = GetDC(nullptr);
    images_ = CreateCompatibleBitmap(dc, 48, 15);
    ReleaseDC(nullptr, dc);
    Hdc mem = CreateCompatibleDC(nullptr);
    Hgdiobj old = SelectObject(mem, HandleCast<Hgdiobj>(images_));
    Rect all{0, 0, 48, 15}, middle{16, 0, 32, 15};
    Hbrush grey = CreateSolidBrush(Rgb(192, 192, 192)), black = CreateSolidBrush(0);
    FillRect(mem, &all, grey);
    FillRect(mem, &middle, black);
    // At (8, 7) of the first image, where the drawing check looks for it.
    SetPixel(mem, 8, 7, Rgb(255, 0, 0));
    DeleteObject(HandleCast<Hgdiobj>(grey));
    DeleteObject(HandleCast<Hgdiobj>(black));
    // A bitmap can be selected into one DC at a time, so it is taken out before the tool bar gets
    // it.
    SelectObject(mem, old);
    DeleteDC(mem);
    TbAddBitmapRecord add;
    add.nID = HandleValue(images_);
    // The answer is the index of the first image added, 0 in a new bar; the buttons name their
    // images from there.
    EXPECT_EQ(SendMessage(tb, kTbAddBitmap, 3, reinterpret_cast<LParam>(&add)), 0);
    TbButton buttons[4];
    // The first four fields are image, command, state and style. The separator has command 0, and
    // the last button is disabled because its state lacks kTbstateEnabled.
    buttons[0] = TbButton{0, 5019, kTbstateEnabled, kTbstyleCheck, {}, 0, 0};
    buttons[1] = TbButton{0, 0, 0, kTbstyleSep, {}, 0, 0};
    buttons[2] = TbButton{1, 5010, kTbstateEnabled, kTbstyleButton, {}, 0, 0};
    buttons[3] = TbButton{2, 5011, 0, kTbstyleButton, {}, 0, 0};
    SendMessage(tb, kTbAddButtons, 4, reinterpret_cast<LParam>(buttons));
    MoveWindow(tb, 10, 241, 300, 26, true);
    ShowWindow(tb, kSwShow);
    headless::PumpUntilIdle();
    return tb;
  }
  void TearDown() override {
    // The base cleans up first, so the bitmap the buttons draw from is deleted last; the fixture
    // owns it.
    ControlTest::TearDown();
    DeleteObject(HandleCast<Hgdiobj>(images_));
  }
  static Point Centre(Hwnd tb, int index) {
    Rect r{};
    SendMessage(tb, kTbGetItemRect, static_cast<WParam>(index), reinterpret_cast<LParam>(&r));
    return ScreenPoint(tb, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  Hbitmap images_ = nullptr;
};

TEST_F(Toolbars, ButtonsDeliverTheirCommandsAndCheckButtonsToggle) {
  Hwnd tb = Create();
  EXPECT_EQ(SendMessage(tb, kTbButtonCount, 0, 0), 4);
  // The separator counts as a button, so command 5010 is at index 2.
  EXPECT_EQ(SendMessage(tb, kTbCommandToIndex, 5010, 0), 2);
  Rect sep{}, push{};
  SendMessage(tb, kTbGetItemRect, 1, reinterpret_cast<LParam>(&sep));
  SendMessage(tb, kTbGetItemRect, 2, reinterpret_cast<LParam>(&push));
  EXPECT_EQ(sep.Width(), 8);
  EXPECT_EQ(push.left, sep.right);
  // The first click checks 5019, the clicks on the other buttons leave it checked, and the last
  // one releases it.
  struct Click {
    int index;
    int command;  // 0: none
    int checked;  // of 5019, as the command handler and afterwards see it
  } clicks[] = {{0, 5019, 1}, {2, 5010, 1}, {3, 0, 1}, {0, 5019, 0}};
  for (const Click& c : clicks) {
    Events().clear();
    Point p = Centre(tb, c.index);
    headless::InjectClick(p.x, p.y);
    headless::PumpUntilIdle();
    std::vector<Event> commands = Of(kWmCommand);
    if (!c.command) {
      EXPECT_TRUE(commands.empty());  // a disabled button does nothing
    } else {
      ASSERT_EQ(commands.size(), 1u);
      EXPECT_EQ(commands[0].id, static_cast<uint32_t>(c.command));
      EXPECT_EQ(commands[0].from, tb);
      if (c.command == 5019) {
        // The state has to be toggled before the command goes out, as the parent records it while
        // handling the command.
        EXPECT_EQ(commands[0].a, c.checked);
      }
    }
    EXPECT_EQ(SendMessage(tb, kTbIsButtonChecked, 5019, 0) != 0, c.checked != 0);
  }
  // The program releases and checks buttons through their states.
  SendMessage(tb, kTbCheckButton, 5019, 1);
  EXPECT_NE(SendMessage(tb, kTbGetState, 5019, 0) & kTbstateChecked, 0);
  // Replaces the whole state; leaving out kTbstateChecked releases the button.
  SendMessage(tb, kTbSetState, 5019, kTbstateEnabled);
  EXPECT_EQ(SendMessage(tb, kTbIsButtonChecked, 5019, 0), 0);
  // -1 tells an unknown command from a button with no state bits.
  EXPECT_EQ(SendMessage(tb, kTbGetState, 4242, 0), -1);
  // A press dragged off the button before the release is no click.
  Events().clear();
  Point p = Centre(tb, 2);
  headless::InjectMouseMove(p.x, p.y);
  headless::InjectMouseButton(0, true);
  // 40 pixels below the centre is outside the bar, which is 26 pixels high.
  headless::InjectMouseMove(p.x, p.y + 40);
  headless::InjectMouseButton(0, false);
  headless::PumpUntilIdle();
  EXPECT_TRUE(Of(kWmCommand).empty());
  // The images draw on the button faces, their grey background left out.
  Point ink = ScreenPoint(tb, 0, 0);
  Rect first{};
  SendMessage(tb, kTbGetItemRect, 0, reinterpret_cast<LParam>(&first));
  // The image is centred in its button, and 8 across and 7 down in it lies the red pixel.
  int ix = ink.x + first.left + (first.Width() - 16) / 2 + 8;
  int iy = ink.y + first.top + (first.Height() - 15) / 2 + 7;
  EXPECT_EQ(headless::DesktopPixel(ix, iy), 0xFF0000u);
  EXPECT_EQ(headless::DesktopPixel(ix + 2, iy), 0xC0C0C0u);
}

TEST_F(Toolbars, ARestingPointerAsksTheParentForATipAndShowsIt) {
  Parent().tipText = "Zoom in";
  Hwnd tb = Create();
  Hwnd tip = reinterpret_cast<Hwnd>(SendMessage(tb, kTbGetToolTips, 0, 0));
  ASSERT_NE(tip, nullptr);
  EXPECT_FALSE(IsWindowVisible(tip));
  Point p = Centre(tb, 2);
  headless::InjectMouseMove(p.x, p.y);
  headless::PumpUntilIdle();
  // Too short a rest for a tip; the 500 ms that follow are enough, and one question is expected.
  headless::AdvanceAndPump(200);
  EXPECT_TRUE(Of(kWmNotify, kTtnNeedText).empty());  // not yet
  for (int i = 0; i < 5; ++i) headless::AdvanceAndPump(100);
  std::vector<Event> asks = Of(kWmNotify, kTtnNeedText);
  ASSERT_EQ(asks.size(), 1u);
  EXPECT_EQ(asks[0].id, 5010u);
  // The tip window sends the question, while the id is the command of the button under the
  // pointer.
  EXPECT_EQ(asks[0].from, tip);
  EXPECT_TRUE(IsWindowVisible(tip));
  char text[32] = {};
  GetWindowText(tip, text, sizeof text);
  EXPECT_STREQ(text, "Zoom in");
  Rect tr;
  GetWindowRect(tip, &tr);
  EXPECT_GT(tr.top, p.y);
  // Moving to the next button shows its tip at once; leaving the tool bar hides it.
  Parent().tipText = "Scroll";
  Point q = Centre(tb, 0);
  headless::InjectMouseMove(q.x, q.y);
  // No time is advanced here: a tip is already up, so the next one comes without a second wait.
  headless::PumpUntilIdle();
  asks = Of(kWmNotify, kTtnNeedText);
  ASSERT_EQ(asks.size(), 2u);
  EXPECT_EQ(asks[1].id, 5019u);
  GetWindowText(tip, text, sizeof text);
  EXPECT_STREQ(text, "Scroll");
  headless::InjectMouseMove(q.x, q.y - 100);
  headless::PumpUntilIdle();
  headless::AdvanceAndPump(100);
  EXPECT_FALSE(IsWindowVisible(tip));
  // A parent that gives no text shows no tip.
  Parent().tipText = "";
  headless::InjectMouseMove(p.x, p.y);
  headless::PumpUntilIdle();
  for (int i = 0; i < 7; ++i) headless::AdvanceAndPump(100);
  // The third question was asked and got an empty answer, so the tip stayed hidden.
  EXPECT_EQ(Of(kWmNotify, kTtnNeedText).size(), 3u);
  EXPECT_FALSE(IsWindowVisible(tip));
}

}  // namespace
}  // namespace plat::testing

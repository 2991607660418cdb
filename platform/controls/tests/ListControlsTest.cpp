// List boxes and combo boxes under a parent that records what they report: item and string
// operations, selection by mouse and keys in each selection mode, owner drawing, scrolling,
// and the combo box's drop-down list.
#include <cstring>

#include "platform/controls/Edit.h"
#include "platform/controls/tests/ControlTestSupport.h"

namespace plat::testing {
namespace {

class ListControls : public ControlTest {
 protected:
  Hwnd List(uint32_t style, Rect r = Rect{10, 10, 160, 110}, int id = 40) {
    Hwnd h = Make(kListBoxClass, id, r, style | kWsBorder);
    headless::PumpUntilIdle();
    return h;
  }
  static void Fill(Hwnd list, std::initializer_list<const char*> items) {
    for (const char* item : items)
      SendMessage(list, kLbAddString, 0, reinterpret_cast<LParam>(item));
  }
  static std::string Text(Hwnd list, int index, uint32_t getText = kLbGetText) {
    char buffer[128] = {};
    SendMessage(list, getText, static_cast<WParam>(index), reinterpret_cast<LParam>(buffer));
    return buffer;
  }
  static LParam Str(const char* s) { return reinterpret_cast<LParam>(s); }
  int ItemHeight(Hwnd list) { return static_cast<int>(SendMessage(list, kLbGetItemHeight, 0, 0)); }
  void ClickItem(Hwnd list, int index) {
    ClickAt(list, 20, index * ItemHeight(list) + ItemHeight(list) / 2);
  }
  std::vector<Event> SelChanges() { return Of(kWmCommand, kLbnSelChange); }
};

TEST_F(ListControls, StringsAreAddedFoundAndRemovedWithTheirData) {
  Hwnd sorted = List(kLbsSort | kLbsNotify);
  Fill(sorted, {"Oakland", "alameda", "Napa", "Concord"});
  EXPECT_EQ(SendMessage(sorted, kLbGetCount, 0, 0), 4);
  // A sorted list places each string by case-insensitive order and answers its row.
  EXPECT_EQ(SendMessage(sorted, kLbAddString, 0, Str("Livermore")), 2);
  const char* order[] = {"alameda", "Concord", "Livermore", "Napa", "Oakland"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Text(sorted, i), order[i]);
  EXPECT_EQ(SendMessage(sorted, kLbGetTextLen, 2, 0), 9);

  // Item data is pointer-sized and follows its item when rows move.
  const uintptr_t big = static_cast<uintptr_t>(0x123456789ABCull);
  EXPECT_EQ(SendMessage(sorted, kLbSetItemData, 3, static_cast<LParam>(big)), kLbOkay);
  SendMessage(sorted, kLbInsertString, 0, Str("Zzz"));  // insertion ignores the sort
  EXPECT_EQ(Text(sorted, 0), "Zzz");
  EXPECT_EQ(static_cast<uintptr_t>(SendMessage(sorted, kLbGetItemData, 4, 0)), big);

  struct Find {
    uint32_t message;
    WParam start;
    const char* text;
    LResult expected;
  } finds[] = {
      {kLbFindString, static_cast<WParam>(-1), "con", 2},  // a prefix, any case
      {kLbFindString, static_cast<WParam>(-1), "", 0},     // the empty prefix: the first row
      {kLbFindString, 2, "con", 2},                        // after the start, wrapping round
      {kLbFindString, 2, "Zz", 0},                         // wraps to the top
      {kLbFindString, static_cast<WParam>(-1), "Paris", kLbErr},
      {kLbFindStringExact, static_cast<WParam>(-1), "napa", 4},
      {kLbFindStringExact, static_cast<WParam>(-1), "Nap", kLbErr},
      {kLbSelectString, 0, "liv", 3},
  };
  for (const Find& f : finds) {
    EXPECT_EQ(SendMessage(sorted, f.message, f.start, Str(f.text)), f.expected) << f.text;
  }
  EXPECT_EQ(SendMessage(sorted, kLbGetCurSel, 0, 0), 3);

  // Out of range and missing buffers are refused; deleting answers the rows left.
  EXPECT_EQ(SendMessage(sorted, kLbGetText, 9, Str("")), kLbErr);
  EXPECT_EQ(SendMessage(sorted, kLbGetText, 0, 0), kLbErr);
  EXPECT_EQ(SendMessage(sorted, kLbGetTextLen, static_cast<WParam>(-1), 0), kLbErr);
  EXPECT_EQ(SendMessage(sorted, kLbInsertString, 9, Str("x")), kLbErr);
  EXPECT_EQ(SendMessage(sorted, kLbDeleteString, 9, 0), kLbErr);
  EXPECT_EQ(SendMessage(sorted, kLbDeleteString, 0, 0), 5);
  // The selection moves up with its row, and goes with it.
  EXPECT_EQ(SendMessage(sorted, kLbGetCurSel, 0, 0), 2);
  SendMessage(sorted, kLbDeleteString, 2, 0);
  EXPECT_EQ(SendMessage(sorted, kLbGetCurSel, 0, 0), kLbErr);
  SendMessage(sorted, kLbResetContent, 0, 0);
  EXPECT_EQ(SendMessage(sorted, kLbGetCount, 0, 0), 0);
  EXPECT_EQ(SendMessage(sorted, kLbFindString, static_cast<WParam>(-1), Str("")), kLbErr);
  // The program's own changes are not reported as the user's.
  EXPECT_TRUE(SelChanges().empty());
}

TEST_F(ListControls, SingleSelectionFollowsTheMouseAndKeysAndNotifies) {
  Hwnd list = List(kLbsNotify | kWsTabStop);
  Fill(list, {"One", "Two", "Three", "Four", "Five"});
  EXPECT_EQ(SendMessage(list, kLbSetCurSel, 1, 0), 1);
  EXPECT_EQ(SendMessage(list, kLbSetCurSel, 7, 0), kLbErr);
  EXPECT_EQ(SendMessage(list, kLbGetCurSel, 0, 0), kLbErr);  // a bad index clears it
  EXPECT_TRUE(SelChanges().empty());

  ClickItem(list, 2);
  EXPECT_EQ(GetFocus(), list);
  EXPECT_EQ(SendMessage(list, kLbGetCurSel, 0, 0), 2);
  ASSERT_EQ(SelChanges().size(), 1u);
  EXPECT_EQ(SelChanges()[0].id, 40u);
  EXPECT_EQ(SelChanges()[0].from, list);
  // A click on the selected row changes nothing and says nothing.
  ClickItem(list, 2);
  EXPECT_EQ(SelChanges().size(), 1u);
  // Below the last row the list keeps its selection.
  ClickAt(list, 20, 5 * ItemHeight(list) + 3);
  EXPECT_EQ(SendMessage(list, kLbGetCurSel, 0, 0), 2);

  struct Key {
    uint8_t key;
    LResult expected;
  } keys[] = {{kVkDown, 3}, {kVkUp, 2}, {kVkEnd, 4}, {kVkDown, 4},
              {kVkHome, 0}, {'f', 3},   {'f', 4}};
  for (const Key& k : keys) {
    Events().clear();
    if (k.key >= 'a') {
      headless::InjectChar(k.key);
      headless::PumpUntilIdle();
    } else {
      Press(k.key);
    }
    EXPECT_EQ(SendMessage(list, kLbGetCurSel, 0, 0), k.expected) << int(k.key);
    EXPECT_EQ(SelChanges().size(), k.expected == 4 && k.key == kVkDown ? 0u : 1u) << int(k.key);
  }

  // A double click on a row reports LBN_DBLCLK after the selection.
  Events().clear();
  Point p = ScreenPoint(list, 20, ItemHeight(list) + 2);
  headless::InjectClick(p.x, p.y);
  headless::InjectClick(p.x, p.y);
  headless::PumpUntilIdle();
  EXPECT_EQ(Codes(kWmCommand), (std::vector<uint32_t>{kLbnSelChange, kLbnDblClk}));
  EXPECT_EQ(SendMessage(list, kLbGetCurSel, 0, 0), 1);
  // Selection counts belong to multiple-selection lists.
  EXPECT_EQ(SendMessage(list, kLbGetSelCount, 0, 0), kLbErr);
  EXPECT_EQ(SendMessage(list, kLbGetSel, 1, 0), 1);
  EXPECT_EQ(SendMessage(list, kLbSetSel, 1, 2), kLbErr);
}

TEST_F(ListControls, ExtendedSelectionTakesRangesAndToggles) {
  Hwnd list = List(kLbsNotify | kLbsExtendedSel);
  Fill(list, {"A", "B", "C", "D", "E", "F"});
  auto selected = [&] {
    int rows[8] = {};
    LResult n = SendMessage(list, kLbGetSelItems, 8, reinterpret_cast<LParam>(rows));
    return std::vector<int>(rows, rows + n);
  };
  ClickItem(list, 1);
  headless::InjectKey(kVkShift, true);
  ClickItem(list, 3);
  headless::InjectKey(kVkShift, false);
  EXPECT_EQ(selected(), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(SendMessage(list, kLbGetSelCount, 0, 0), 3);
  EXPECT_EQ(SendMessage(list, kLbGetCaretIndex, 0, 0), 3);
  headless::InjectKey(kVkControl, true);
  ClickItem(list, 2);
  ClickItem(list, 5);
  headless::InjectKey(kVkControl, false);
  EXPECT_EQ(selected(), (std::vector<int>{1, 3, 5}));
  EXPECT_EQ(SelChanges().size(), 4u);
  // Shift with the arrows extends from the anchor (the last ctrl-click).
  headless::InjectKey(kVkShift, true);
  Press(kVkUp);
  headless::InjectKey(kVkShift, false);
  EXPECT_EQ(selected(), (std::vector<int>{4, 5}));
  // A plain click starts over; the program's own calls select ranges and everything.
  ClickItem(list, 0);
  EXPECT_EQ(selected(), (std::vector<int>{0}));
  EXPECT_EQ(SendMessage(list, kLbSelItemRangeEx, 2, 4), kLbOkay);
  EXPECT_EQ(selected(), (std::vector<int>{0, 2, 3, 4}));
  EXPECT_EQ(SendMessage(list, kLbSetSel, 0, -1), kLbOkay);
  EXPECT_EQ(SendMessage(list, kLbGetSelCount, 0, 0), 0);
  EXPECT_EQ(SendMessage(list, kLbSetSel, 1, 9), kLbErr);
  EXPECT_EQ(SendMessage(list, kLbSetCurSel, 1, 0), kLbErr);

  // A multiple-selection list toggles each clicked row.
  Hwnd multi = List(kLbsNotify | kLbsMultipleSel, Rect{200, 10, 350, 110}, 41);
  Fill(multi, {"A", "B", "C"});
  ClickItem(multi, 0);
  ClickItem(multi, 2);
  ClickItem(multi, 0);
  EXPECT_EQ(SendMessage(multi, kLbGetSel, 0, 0), 0);
  EXPECT_EQ(SendMessage(multi, kLbGetSel, 2, 0), 1);
  EXPECT_EQ(SendMessage(multi, kLbGetSelCount, 0, 0), 1);
}

TEST_F(ListControls, OwnerDrawnListsAskTheParentToMeasureAndDraw) {
  Parent().measureHeight = 20;
  Hwnd fixed = List(kLbsOwnerDrawFixed | kLbsHasStrings | kLbsNotify);
  // The fixed height is asked once, at creation.
  std::vector<Event> measures = Of(kWmMeasureItem);
  ASSERT_EQ(measures.size(), 1u);
  EXPECT_EQ(measures[0].code, kOdtListBox);
  EXPECT_EQ(measures[0].id, 40u);
  EXPECT_EQ(ItemHeight(fixed), 20);
  Fill(fixed, {"Green", "Gray", "Red"});
  SendMessage(fixed, kLbSetItemData, 1, 0x7777);
  EXPECT_EQ(Text(fixed, 2), "Red");
  ClickItem(fixed, 1);
  Events().clear();
  InvalidateRect(fixed, nullptr, true);
  UpdateWindow(fixed);
  std::vector<Event> draws = Of(kWmDrawItem);
  ASSERT_EQ(draws.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    const Event& d = draws[static_cast<size_t>(i)];
    EXPECT_EQ(d.code, kOdtListBox);
    EXPECT_EQ(d.a, i);
    EXPECT_EQ(d.from, fixed);
    EXPECT_EQ(d.rect.top, i * 20);
    EXPECT_EQ(d.rect.Height(), 20);
    EXPECT_EQ(d.newState, i == 1 ? (kOdsSelected | kOdsFocus) : 0u) << i;
    EXPECT_EQ(d.data, i == 1 ? 0x7777u : 0u);
  }

  // Variable rows are measured one by one, with their data; without strings the "string"
  // is the item's data, and finding compares data.
  Events().clear();
  Parent().measureHeight = 0;
  Hwnd variable = List(kLbsOwnerDrawVariable, Rect{200, 10, 350, 110}, 41);
  for (uintptr_t data : {uintptr_t{11}, uintptr_t{22}}) {
    Parent().measureHeight = static_cast<int>(data);
    SendMessage(variable, kLbAddString, 0, static_cast<LParam>(data));
  }
  measures = Of(kWmMeasureItem);
  ASSERT_EQ(measures.size(), 2u);
  EXPECT_EQ(measures[1].a, 1);
  EXPECT_EQ(measures[1].data, 22u);
  Rect second{};
  SendMessage(variable, kLbGetItemRect, 1, reinterpret_cast<LParam>(&second));
  EXPECT_EQ(second.top, 11);
  EXPECT_EQ(second.bottom, 33);
  EXPECT_EQ(SendMessage(variable, kLbGetItemData, 1, 0), 22);
  EXPECT_EQ(SendMessage(variable, kLbFindString, static_cast<WParam>(-1), 22), 1);
  uintptr_t copied = 0;
  EXPECT_EQ(SendMessage(variable, kLbGetText, 0, reinterpret_cast<LParam>(&copied)),
            static_cast<LResult>(sizeof(uintptr_t)));
  EXPECT_EQ(copied, 11u);
  // Owner-drawn rows are let go through WM_DELETEITEM.
  Events().clear();
  SendMessage(variable, kLbResetContent, 0, 0);
  std::vector<Event> deletes = Of(kWmDeleteItem);
  ASSERT_EQ(deletes.size(), 2u);
  EXPECT_EQ(deletes[0].data + deletes[1].data, 33u);
  EXPECT_EQ(SendMessage(variable, kLbGetCount, 0, 0), 0);
}

TEST_F(ListControls, TheScrollBarTheWheelAndTheKeysScrollTheRows) {
  Hwnd list = List(kLbsNotify | kWsVScroll, Rect{10, 10, 160, 10 + 2 + 4 * 13});
  for (int i = 0; i < 20; ++i) {
    std::string text = "Row " + std::to_string(i);
    SendMessage(list, kLbAddString, 0, Str(text.c_str()));
  }
  int h = ItemHeight(list);
  Rect client;
  GetClientRect(list, &client);
  int page = client.Height() / h;
  int maxTop = 20 - page;
  Rect wr;
  GetWindowRect(list, &wr);
  int barX = wr.right - 1 - GetSystemMetrics(kSmCxVScroll) / 2;
  int arrow = std::min(GetSystemMetrics(kSmCxVScroll), client.Height() / 2);
  auto top = [&] { return SendMessage(list, kLbGetTopIndex, 0, 0); };

  // Arrow buttons step one row; the track pages.
  headless::InjectClick(barX, wr.bottom - 1 - arrow / 2);
  headless::PumpUntilIdle();
  EXPECT_EQ(top(), 1);
  headless::InjectClick(barX, wr.top + 1 + arrow / 2);
  headless::PumpUntilIdle();
  EXPECT_EQ(top(), 0);
  headless::InjectClick(barX, wr.bottom - 1 - arrow - 2);
  headless::PumpUntilIdle();
  EXPECT_EQ(top(), page);
  // Holding an arrow repeats.
  headless::InjectMouseMove(barX, wr.bottom - 1 - arrow / 2);
  headless::InjectMouseButton(0, true);
  headless::PumpUntilIdle();
  headless::AdvanceAndPump(300);
  headless::AdvanceAndPump(50);
  headless::InjectMouseButton(0, false);
  headless::PumpUntilIdle();
  EXPECT_EQ(top(), std::min(maxTop, page + 3));
  // Dragging the thumb to the bottom of the track shows the last rows.
  SendMessage(list, kLbSetTopIndex, 0, 0);
  headless::InjectMouseMove(barX, wr.top + 1 + arrow + 2);
  headless::InjectMouseButton(0, true);
  headless::InjectMouseMove(barX, wr.bottom + 40);
  headless::InjectMouseButton(0, false);
  headless::PumpUntilIdle();
  EXPECT_EQ(top(), maxTop);
  // Three rows a wheel notch.
  SendMessage(list, kLbSetTopIndex, 0, 0);
  SendMessage(list, kWmMouseWheel, MakeWParam(0, static_cast<uint16_t>(-120)), 0);
  EXPECT_EQ(top(), 3);
  SendMessage(list, kWmMouseWheel, MakeWParam(0, 120), 0);
  EXPECT_EQ(top(), 0);
  // The keys bring the selection into view.
  SetFocus(list);
  Press(kVkEnd);
  EXPECT_EQ(top(), maxTop);
  Press(kVkPrior);
  EXPECT_EQ(SendMessage(list, kLbGetCurSel, 0, 0), 19 - page + 1);
  Press(kVkHome);
  EXPECT_EQ(top(), 0);
  // Selecting by program scrolls too; the scroll bar is drawn with a thumb at the top.
  SendMessage(list, kLbSetCurSel, 10, 0);
  EXPECT_LE(top(), 10);
  EXPECT_GT(top() + page, 10);
  EXPECT_EQ(SelChanges().size(), 3u);
}

TEST_F(ListControls, TheBarShowsOnlyWhileRowsOverflowAndRowsAreWhole) {
  Hwnd list = List(kWsVScroll, Rect{10, 10, 160, 100});
  Hwnd keeps = List(kWsVScroll | kLbsDisableNoScroll, Rect{200, 10, 350, 100}, 41);
  Hwnd loose = List(kLbsNoIntegralHeight, Rect{10, 150, 160, 240}, 42);
  int h = ItemHeight(list);
  auto clientWidth = [](Hwnd hwnd) {
    Rect r;
    GetClientRect(hwnd, &r);
    return r.Width();
  };
  int full = 150 - 2;
  int narrow = full - GetSystemMetrics(kSmCxVScroll);
  // A list box keeps whole rows: it gives up what is left of a row at its bottom.
  Rect r;
  GetClientRect(list, &r);
  EXPECT_EQ(r.Height() % h, 0);
  EXPECT_GT(r.Height(), 88 - h);
  GetClientRect(loose, &r);
  EXPECT_EQ(r.Height(), 88);
  struct Step {
    int rows;
    int width;      // of the list that hides its bar
    int keptWidth;  // of the one with LBS_DISABLENOSCROLL
  } steps[] = {{0, full, narrow}, {3, full, narrow}, {12, narrow, narrow}, {0, full, narrow}};
  for (const Step& st : steps) {
    for (Hwnd l : {list, keeps}) {
      SendMessage(l, kLbResetContent, 0, 0);
      for (int i = 0; i < st.rows; ++i) SendMessage(l, kLbAddString, 0, Str("Row"));
    }
    EXPECT_EQ(clientWidth(list), st.width) << st.rows;
    EXPECT_EQ(clientWidth(keeps), st.keptWidth) << st.rows;
  }
}

TEST_F(ListControls, TabStopsSetInDialogUnitsPlaceTheColumns) {
  Hwnd list = List(kLbsUseTabStops);
  SendMessage(list, kLbAddString, 0, Str("\tX"));
  int stops[] = {40};
  SendMessage(list, kLbSetTabStops, 1, reinterpret_cast<LParam>(stops));
  headless::PumpUntilIdle();
  // The X starts at the stop (40 dialog units = 10 average characters) right of the margin.
  Hdc dc = GetDC(list);
  SelectObject(dc, GetStockObject(kDefaultGuiFont));
  TextMetric tm{};
  GetTextMetrics(dc, &tm);
  ReleaseDC(list, dc);
  int stop = 2 + 40 * tm.tmAveCharWidth / 4;
  Point origin = ScreenPoint(list, 0, 0);
  int firstInk = -1;
  for (int x = 0; x < 140 && firstInk < 0; ++x) {
    for (int y = 0; y < ItemHeight(list); ++y) {
      if (headless::DesktopPixel(origin.x + x, origin.y + y) == 0x000000u) {
        firstInk = x;
        break;
      }
    }
  }
  EXPECT_GE(firstInk, stop);
  EXPECT_LE(firstInk, stop + 2);
}

// ---- Combo box ----

class ComboBoxes : public ListControls {
 protected:
  Hwnd Combo(uint32_t style = kCbsDropDownList, int id = 50) {
    Hwnd h = Make(kComboBoxClass, id, Rect{20, 20, 170, 140}, style | kWsTabStop);
    headless::PumpUntilIdle();
    return h;
  }
  static Hwnd PopupList() { return FindWindow(kComboLBoxClass, nullptr); }
  std::vector<Event> SelChanges() { return Of(kWmCommand, kCbnSelChange); }
};

TEST_F(ComboBoxes, TheDropDownListPicksAnItemAndReportsTheChange) {
  Hwnd combo = Combo();
  Rect wr;
  GetWindowRect(combo, &wr);
  // The window keeps the height of its field; the height given is the dropped list's.
  EXPECT_LT(wr.Height(), 40);
  Rect dropped{};
  SendMessage(combo, kCbGetDroppedControlRect, 0, reinterpret_cast<LParam>(&dropped));
  EXPECT_EQ(dropped.Height(), 120);
  for (const char* item : {"Clear", "Few", "Scattered", "Broken", "Overcast"})
    SendMessage(combo, kCbAddString, 0, Str(item));
  SendMessage(combo, kCbSetItemData, 3, static_cast<LParam>(uintptr_t{0xABCDEF012345ull}));
  EXPECT_EQ(SendMessage(combo, kCbGetCurSel, 0, 0), kCbErr);
  EXPECT_EQ(SendMessage(combo, kCbSetCurSel, 1, 0), 1);
  char text[32] = {};
  GetWindowText(combo, text, sizeof text);
  EXPECT_STREQ(text, "Few");
  EXPECT_EQ(SendMessage(combo, kCbFindStringExact, static_cast<WParam>(-1), Str("broken")), 3);
  EXPECT_EQ(SendMessage(combo, kCbFindStringExact, static_cast<WParam>(-1), Str("Brok")), kCbErr);
  EXPECT_EQ(SendMessage(combo, kCbGetLbTextLen, 2, 0), 9);
  EXPECT_EQ(Text(combo, 4, kCbGetLbText), "Overcast");
  EXPECT_TRUE(SelChanges().empty());

  // A click drops the list below the field; a click on an item picks it and closes.
  ClickAt(combo, 10, 5);
  Hwnd list = PopupList();
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(IsWindowVisible(list));
  EXPECT_EQ(SendMessage(combo, kCbGetDroppedState, 0, 0), 1);
  Rect lr;
  GetWindowRect(list, &lr);
  EXPECT_EQ(lr.top, wr.bottom);
  EXPECT_EQ(lr.left, wr.left);
  EXPECT_EQ(GetFocus(), combo);
  int h = static_cast<int>(SendMessage(list, kLbGetItemHeight, 0, 0));
  headless::InjectClick(lr.left + 10, lr.top + 1 + 3 * h + h / 2);
  headless::PumpUntilIdle();
  EXPECT_FALSE(IsWindowVisible(list));
  EXPECT_EQ(SendMessage(combo, kCbGetCurSel, 0, 0), 3);
  EXPECT_EQ(static_cast<uintptr_t>(SendMessage(combo, kCbGetItemData, 3, 0)),
            uintptr_t{0xABCDEF012345ull});
  EXPECT_EQ(Codes(kWmCommand), (std::vector<uint32_t>{kCbnSetFocus, kCbnDropDown, kCbnSelEndOk,
                                                      kCbnCloseUp, kCbnSelChange}));
  GetWindowText(combo, text, sizeof text);
  EXPECT_STREQ(text, "Broken");

  // A click outside closes without a change.
  Events().clear();
  ClickAt(combo, 10, 5);
  EXPECT_TRUE(IsWindowVisible(list));
  headless::InjectClick(380, 280);
  headless::PumpUntilIdle();
  EXPECT_FALSE(IsWindowVisible(list));
  EXPECT_EQ(SendMessage(combo, kCbGetCurSel, 0, 0), 3);
  EXPECT_TRUE(SelChanges().empty());
  EXPECT_EQ(Of(kWmCommand, kCbnSelEndCancel).size(), 1u);
}

TEST_F(ComboBoxes, KeysStepAClosedListAndDriveAnOpenOne) {
  Hwnd combo = Combo();
  for (const char* item : {"Clear", "Few", "Scattered", "Broken", "Overcast"})
    SendMessage(combo, kCbAddString, 0, Str(item));
  SendMessage(combo, kCbSetCurSel, 0, 0);
  SetFocus(combo);
  headless::PumpUntilIdle();
  struct Step {
    uint8_t key;
    bool alt;
    LResult selection;
    LResult dropped;
    size_t changes;
  } steps[] = {
      {kVkDown, false, 1, 0, 1},    // closed: each key is a change
      {kVkEnd, false, 4, 0, 1},     //
      {kVkF4, false, 4, 1, 0},      // F4 drops the list
      {kVkUp, false, 3, 1, 0},      // open: the list moves, nothing is reported yet
      {kVkEscape, false, 4, 0, 0},  // Esc puts the selection back
      {kVkDown, true, 4, 1, 0},     // Alt+Down drops it too
      {kVkHome, false, 0, 1, 0},    //
      {kVkReturn, false, 0, 0, 1},  // Enter takes the row
  };
  for (const Step& s : steps) {
    Events().clear();
    if (s.alt) headless::InjectKey(kVkMenu, true);
    Press(s.key);
    if (s.alt) headless::InjectKey(kVkMenu, false);
    headless::PumpUntilIdle();
    EXPECT_EQ(SendMessage(combo, kCbGetCurSel, 0, 0), s.selection) << int(s.key);
    EXPECT_EQ(SendMessage(combo, kCbGetDroppedState, 0, 0), s.dropped) << int(s.key);
    EXPECT_EQ(SelChanges().size(), s.changes) << int(s.key);
  }
  // A typed letter selects the next row starting with it.
  Events().clear();
  headless::InjectChar('s');
  headless::PumpUntilIdle();
  EXPECT_EQ(SendMessage(combo, kCbGetCurSel, 0, 0), 2);
  EXPECT_EQ(SelChanges().size(), 1u);
  // Losing the focus closes an open list without a change.
  SendMessage(combo, kCbShowDropDown, 1, 0);
  Hwnd other = Make(kListBoxClass, 60, Rect{200, 200, 300, 250}, kWsTabStop);
  SetFocus(other);
  headless::PumpUntilIdle();
  EXPECT_EQ(SendMessage(combo, kCbGetDroppedState, 0, 0), 0);
  EXPECT_EQ(SendMessage(combo, kCbGetCurSel, 0, 0), 2);
  // Clearing the list empties the field.
  SendMessage(combo, kCbResetContent, 0, 0);
  EXPECT_EQ(GetWindowTextLength(combo), 0);
  EXPECT_EQ(SendMessage(combo, kCbGetCurSel, 0, 0), kCbErr);
}

TEST_F(ComboBoxes, AnOwnerDrawnComboDrawsItsFieldAndItsRowsThroughTheParent) {
  Parent().measureHeight = 18;
  Hwnd combo = Combo(kCbsDropDownList | kCbsOwnerDrawFixed | kCbsHasStrings);
  // The field (item -1) and the list's rows are both measured.
  std::vector<Event> measures = Of(kWmMeasureItem);
  ASSERT_EQ(measures.size(), 2u);
  for (const Event& m : measures) {
    EXPECT_EQ(m.code, kOdtComboBox);
    EXPECT_EQ(m.id, 50u);
  }
  EXPECT_EQ(SendMessage(combo, kCbGetItemHeight, static_cast<WParam>(-1), 0), 18);
  SendMessage(combo, kCbAddString, 0, Str("Pilot"));
  SendMessage(combo, kCbSetCurSel, 0, 0);
  Events().clear();
  UpdateWindow(combo);
  ClickAt(combo, 5, 5);
  std::vector<Event> draws = Of(kWmDrawItem);
  ASSERT_GE(draws.size(), 2u);
  EXPECT_EQ(draws[0].from, combo);
  EXPECT_NE(draws[0].newState & 0x1000u, 0u);  // the field itself
  bool row = false;
  for (const Event& d : draws)
    row |= (d.newState & 0x1000u) == 0 && d.a == 0 && d.rect.Height() == 18;
  EXPECT_TRUE(row);
}

// A stand-in for the edit class: it keeps its text and reports changes as an edit does.
LResult TypingProc(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam) {
  auto changed = [&] {
    SendMessage(GetParent(hwnd), kWmCommand, MakeWParam(GetDlgCtrlID(hwnd), 0x0300),
                reinterpret_cast<LParam>(hwnd));
  };
  if (message == kWmSetText) {
    LResult r = DefWindowProc(hwnd, message, wParam, lParam);
    changed();
    return r;
  }
  if (message == kWmChar) {
    char text[128] = {};
    GetWindowText(hwnd, text, sizeof text - 1);
    text[std::strlen(text)] = static_cast<char>(wParam);
    DefWindowProc(hwnd, kWmSetText, 0, reinterpret_cast<LParam>(text));
    changed();
    return 0;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

TEST_F(ComboBoxes, AnEditableComboTypesIntoItsEditAndTypingLeavesNoRowSelected) {
  WndClassEx existing;
  if (!GetClassInfoEx(nullptr, "Edit", &existing)) RegisterTestClass("Edit", TypingProc);
  Hwnd combo = Combo(kCbsDropDown);
  Hwnd edit = GetDlgItem(combo, kComboEditId);
  ASSERT_NE(edit, nullptr);
  for (const char* name : {"Amelia", "Bessie"}) SendMessage(combo, kCbAddString, 0, Str(name));
  SendMessage(combo, kCbSetCurSel, 1, 0);
  char text[32] = {};
  GetWindowText(edit, text, sizeof text);
  EXPECT_STREQ(text, "Bessie");
  EXPECT_EQ(SendMessage(combo, kCbGetCurSel, 0, 0), 1);  // the text is the row's: still selected
  Events().clear();
  // Choosing a row selects the whole text, so the caret goes to its end before typing.
  SendMessage(edit, kEmSetSel, 6, 6);
  SendMessage(edit, kWmChar, 'x', 0);
  EXPECT_EQ(SendMessage(combo, kCbGetCurSel, 0, 0), kCbErr);
  GetWindowText(combo, text, sizeof text);
  EXPECT_STREQ(text, "Bessiex");
  EXPECT_EQ(Of(kWmCommand, kCbnEditChange).size(), 1u);
}

}  // namespace
}  // namespace plat::testing

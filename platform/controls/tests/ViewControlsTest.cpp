// Tab controls, tree views and animation controls under a parent that records what they
// tell it.
#include <cstring>
#include <string>

#include "platform/controls/Animate.h"
#include "platform/controls/TabControl.h"
#include "platform/controls/TreeView.h"
#include "platform/controls/tests/ControlTestSupport.h"
#include "platform/input/Input.h"
#include "platform/video/AviClip.h"

namespace plat::testing {
namespace {

class ViewControls : public ControlTest {
 protected:
  Hwnd Tabs(uint32_t style = 0) {
    Hwnd t = Make(kTabControlClass, 30, Rect{10, 10, 310, 210}, style);
    for (const char* name : {"Engine", "Fuel", "Radio"}) {
      TcItem item;
      item.mask = kTcifText;
      item.pszText = const_cast<char*>(name);
      SendMessage(t, kTcmInsertItem, static_cast<WParam>(SendMessage(t, kTcmGetItemCount, 0, 0)),
                  reinterpret_cast<LParam>(&item));
    }
    return t;
  }
  static Htreeitem Add(Hwnd tree, Htreeitem parent, const char* text) {
    TvInsertStruct in;
    in.hParent = parent;
    in.hInsertAfter = kTviLast;
    in.item.mask = kTvifText;
    in.item.pszText = const_cast<char*>(text);
    return reinterpret_cast<Htreeitem>(
        SendMessage(tree, kTvmInsertItem, 0, reinterpret_cast<LParam>(&in)));
  }
  static std::string Rows(Hwnd tree) {
    std::string out;
    for (auto h =
             reinterpret_cast<Htreeitem>(SendMessage(tree, kTvmGetNextItem, kTvgnFirstVisible, 0));
         h; h = reinterpret_cast<Htreeitem>(SendMessage(tree, kTvmGetNextItem, kTvgnNextVisible,
                                                        reinterpret_cast<LParam>(h)))) {
      char text[32] = {};
      TvItem item;
      item.mask = kTvifText;
      item.hItem = h;
      item.pszText = text;
      item.cchTextMax = sizeof text;
      SendMessage(tree, kTvmGetItem, 0, reinterpret_cast<LParam>(&item));
      if (!out.empty()) out.push_back(' ');
      out.append(text);
    }
    return out;
  }
  static Rect RowRect(Hwnd tree, Htreeitem h, bool text) {
    Rect r;
    std::memcpy(static_cast<void*>(&r), &h, sizeof h);
    SendMessage(tree, kTvmGetItemRect, text, reinterpret_cast<LParam>(&r));
    return r;
  }
};

TEST_F(ViewControls, AClickOnATabAsksTheParentAndSelectsIt) {
  Hwnd t = Tabs();
  EXPECT_EQ(SendMessage(t, kTcmGetCurSel, 0, 0), 0);
  Rect third;
  ASSERT_TRUE(SendMessage(t, kTcmGetItemRect, 2, reinterpret_cast<LParam>(&third)));
  TcHitTestInfo hit;
  hit.pt = Point{third.left + 2, third.top + 2};
  EXPECT_EQ(SendMessage(t, kTcmHitTest, 0, reinterpret_cast<LParam>(&hit)), 2);
  hit.pt = Point{third.right + 40, 2};
  EXPECT_EQ(SendMessage(t, kTcmHitTest, 0, reinterpret_cast<LParam>(&hit)), -1);

  ClickAt(t, third.left + 3, third.top + 3);
  EXPECT_EQ(SendMessage(t, kTcmGetCurSel, 0, 0), 2);
  EXPECT_EQ(Codes(kWmNotify), std::vector<uint32_t>({kTcnSelChanging, kTcnSelChange}));

  Events().clear();
  Parent().refuseCode = kTcnSelChanging;
  ClickAt(t, 3, 3);
  EXPECT_EQ(SendMessage(t, kTcmGetCurSel, 0, 0), 2);
  EXPECT_EQ(Codes(kWmNotify), std::vector<uint32_t>({kTcnSelChanging}));

  // Selecting by message tells no one and answers the tab it replaced.
  Events().clear();
  EXPECT_EQ(SendMessage(t, kTcmSetCurSel, 1, 0), 2);
  EXPECT_EQ(SendMessage(t, kTcmSetCurSel, 7, 0), -1);
  EXPECT_EQ(SendMessage(t, kTcmGetCurSel, 0, 0), 1);
  EXPECT_TRUE(Codes(kWmNotify).empty());

  Rect page{0, 0, 300, 200};
  SendMessage(t, kTcmAdjustRect, 0, reinterpret_cast<LParam>(&page));
  EXPECT_GT(page.top, 0);
  SendMessage(t, kTcmAdjustRect, 1, reinterpret_cast<LParam>(&page));
  EXPECT_EQ(page.top, 0);
}

TEST_F(ViewControls, OwnerDrawnTabsAreDrawnByTheParentAtTheFixedSize) {
  Hwnd t = Tabs(kTcsOwnerDrawFixed);
  SendMessage(t, kTcmSetItemSize, 0, MakeLParam(60, 20));
  SendMessage(t, kTcmSetCurSel, 1, 0);
  InvalidateRect(t, nullptr, true);
  Events().clear();
  UpdateWindow(t);
  std::vector<Event> drawn = Of(kWmDrawItem, kOdtTab);
  ASSERT_EQ(drawn.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(drawn[static_cast<size_t>(i)].a, i);
    EXPECT_EQ(drawn[static_cast<size_t>(i)].rect.left, 60 * i);
    EXPECT_EQ(drawn[static_cast<size_t>(i)].rect.Height(), 20);
  }
  EXPECT_EQ(drawn[1].newState, kOdsSelected | kOdsFocus);
  EXPECT_EQ(drawn[0].newState, 0u);
}

TEST_F(ViewControls, TreeItemsExpandCollapseAndSelect) {
  Hwnd tree = Make(kTreeViewClass, 40, Rect{10, 10, 210, 210}, kTvsHasButtons | kTvsLinesAtRoot);
  Htreeitem engine = Add(tree, kTviRoot, "Engine");
  Htreeitem oil = Add(tree, engine, "Oil");
  Htreeitem fuel = Add(tree, engine, "Fuel");
  Add(tree, fuel, "Pump");
  Htreeitem radio = Add(tree, nullptr, "Radio");
  EXPECT_EQ(SendMessage(tree, kTvmGetCount, 0, 0), 5);
  EXPECT_EQ(Rows(tree), "Engine Radio");
  TvItem item;
  item.mask = kTvifChildren;
  item.hItem = engine;
  SendMessage(tree, kTvmGetItem, 0, reinterpret_cast<LParam>(&item));
  EXPECT_EQ(item.cChildren, 1);

  // A click on the box expands; the parent hears before and after.
  Rect text = RowRect(tree, engine, true);
  ClickAt(tree, text.left - SendMessage(tree, kTvmGetIndent, 0, 0) / 2 - 2, text.top + 4);
  EXPECT_EQ(Rows(tree), "Engine Oil Fuel Radio");
  EXPECT_EQ(Codes(kWmNotify), std::vector<uint32_t>({kTvnItemExpanding, kTvnItemExpanded}));
  EXPECT_EQ(SendMessage(tree, kTvmGetNextItem, kTvgnCaret, 0), 0);

  // A click on a text selects it; a double click on a parent's text toggles it.
  Events().clear();
  Rect fuelText = RowRect(tree, fuel, true);
  ClickAt(tree, fuelText.left + 3, fuelText.top + 4);
  EXPECT_EQ(reinterpret_cast<Htreeitem>(SendMessage(tree, kTvmGetNextItem, kTvgnCaret, 0)), fuel);
  EXPECT_EQ(Codes(kWmNotify), std::vector<uint32_t>({kTvnSelChanging, kTvnSelChanged}));
  SendMessage(tree, kWmLButtonDblClk, 0, MakeLParam(fuelText.left + 3, fuelText.top + 4));
  EXPECT_EQ(Rows(tree), "Engine Oil Fuel Pump Radio");

  // The keys walk the visible rows; collapsing a parent takes the selection up to it.
  Press(kVkDown);
  Press(kVkDown);
  EXPECT_EQ(reinterpret_cast<Htreeitem>(SendMessage(tree, kTvmGetNextItem, kTvgnCaret, 0)), radio);
  SendMessage(tree, kTvmSelectItem, kTvgnCaret, reinterpret_cast<LParam>(oil));
  SendMessage(tree, kTvmExpand, kTveCollapse, reinterpret_cast<LParam>(engine));
  EXPECT_EQ(Rows(tree), "Engine Radio");
  EXPECT_EQ(reinterpret_cast<Htreeitem>(SendMessage(tree, kTvmGetNextItem, kTvgnCaret, 0)), engine);
  Press(kVkRight);
  EXPECT_EQ(Rows(tree), "Engine Oil Fuel Pump Radio");

  // A deleted item's handle is refused rather than followed.
  EXPECT_TRUE(SendMessage(tree, kTvmDeleteItem, 0, reinterpret_cast<LParam>(fuel)));
  EXPECT_EQ(Rows(tree), "Engine Oil Radio");
  item.hItem = fuel;
  EXPECT_EQ(SendMessage(tree, kTvmGetItem, 0, reinterpret_cast<LParam>(&item)), 0);
  EXPECT_EQ(SendMessage(tree, kTvmExpand, kTveExpand, reinterpret_cast<LParam>(fuel)), 0);
  EXPECT_EQ(SendMessage(tree, kTvmGetCount, 0, 0), 3);
}

TEST_F(ViewControls, AnAnimationPlaysItsClipAndTellsTheParent) {
  video::ClipWriterInput in;
  in.width = 20;
  in.height = 10;
  in.microSecondsPerFrame = 100000;
  for (int i = 0; i < 256; ++i) in.palette[i] = {0, 0, uint8_t(i)};
  for (int f = 0; f < 4; ++f) in.frames.emplace_back(200, uint8_t(40 * f));
  std::string path = WorkFile("clip.avi");
  HostFiles::WriteHost(path, video::WriteClip(in));

  Hwnd a = Make(kAnimateClass, 50, Rect{10, 10, 60, 40}, 0);
  EXPECT_EQ(SendMessage(a, kAcmOpen, 0, reinterpret_cast<LParam>(WorkFile("none.avi").c_str())), 0);
  EXPECT_EQ(SendMessage(a, kAcmPlay, 1, MakeLParam(0, 0xFFFF)), 0);
  ASSERT_EQ(SendMessage(a, kAcmOpen, 0, reinterpret_cast<LParam>(path.c_str())), 1);
  EXPECT_EQ(SendMessage(a, kAcmPlay, 1, MakeLParam(0, 0xFFFF)), 1);
  EXPECT_EQ(SendMessage(a, kAcmStop, 0, 0), 1);
  EXPECT_EQ(Codes(kWmCommand), std::vector<uint32_t>({kAcnStart, kAcnStop}));
  // A single frame shows in place.
  EXPECT_EQ(SendMessage(a, kAcmPlay, 1, MakeLParam(3, 3)), 1);
  headless::PumpUntilIdle();
  Point p = ScreenPoint(a, 5, 5);
  EXPECT_EQ(headless::DesktopPixel(p.x, p.y), 120u);
  EXPECT_EQ(SendMessage(a, kAcmOpen, 0, 0), 0);
}

}  // namespace
}  // namespace plat::testing

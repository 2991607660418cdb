// Tab controls, tree views and animation controls under a parent that records what they
// tell it.
#include <cstring>
#include <initializer_list>
#include <string>

#include "platform/controls/Animate.h"
#include "platform/controls/TabControl.h"
#include "platform/controls/TreeView.h"
#include "platform/controls/tests/ControlTestSupport.h"
#include "platform/input/Input.h"
#include "platform/video/AviClip.h"

namespace plat::testing {
namespace {

// Drives tab, tree, image list and animation code the way a program and a user would, then checks
// message answers, pixels and what the parent heard. The fixture's helpers fill a tab control, add
// tree items and turn a tree's visible rows into one string, so that a change of structure shows
// as a change of text. Reports gather in a log shared by the steps of a test, so a step that
// compares codes exactly depends on what was cleared before it. Input and painting take effect
// when messages are pumped or a window is updated, which is why those calls come before the
// checks.
class ViewControls : public ControlTest {
 protected:
  Hwnd Tabs(uint32_t style = 0) {
    Hwnd t = Make(kTabControlClass, 30, Rect{10, 10, 310, 210}, style);
    for (const char* name : {"Engine", "Fuel", "Radio"}) {
      TcItem item;
      item.mask = kTcifText;
      item.pszText = const_cast<char*>(name);
      // The insertion index is the current count, so tabs append in order: Engine is 0, Fuel 1 and
      // Radio 2.
      SendMessage(t, kTcmInsertItem, static_cast<WParam>(SendMessage(t, kTcmGetItemCount, 0, 0)),
                  reinterpret_cast<LParam>(&item));
    }
    return t;
  }
  // Siblings keep the order of the calls because each item goes in last under its parent. The
  // handle that comes back is the only way later messages can name the item.
  static Htreeitem Add(Hwnd tree, Htreeitem parent, const char* text) {
    TvInsertStruct in;
    in.hParent = parent;
    in.hInsertAfter = kTviLast;
    in.item.mask = kTvifText;
    in.item.pszText = const_cast<char*>(text);
    return reinterpret_cast<Htreeitem>(
        SendMessage(tree, kTvmInsertItem, 0, reinterpret_cast<LParam>(&in)));
  }
  // Walks from the first visible row to the next until the control answers null, so items under a
  // collapsed parent are left out. A tree with Engine closed gives "Engine Radio". Texts have to
  // fit 31 characters and a terminator.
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
    // The message reads the item's handle from the first bytes of the same rectangle it then fills
    // in, so the handle must be in place before the send. Copying bytes avoids writing a handle
    // through a pointer to another type. The answer is not checked, so callers pass items whose
    // rows are visible.
    std::memcpy(static_cast<void*>(&r), &h, sizeof h);
    SendMessage(tree, kTvmGetItemRect, text, reinterpret_cast<LParam>(&r));
    return r;
  }
};

TEST_F(ViewControls, AClickOnATabAsksTheParentAndSelectsIt) {
  Hwnd t = Tabs();
  // Nothing has selected a tab yet: the first one inserted is current by itself.
  EXPECT_EQ(SendMessage(t, kTcmGetCurSel, 0, 0), 0);
  Rect third;
  ASSERT_TRUE(SendMessage(t, kTcmGetItemRect, 2, reinterpret_cast<LParam>(&third)));
  TcHitTestInfo hit;
  hit.pt = Point{third.left + 2, third.top + 2};
  EXPECT_EQ(SendMessage(t, kTcmHitTest, 0, reinterpret_cast<LParam>(&hit)), 2);
  // Forty pixels past the last tab is still level with the tab row but on no tab, hence -1.
  hit.pt = Point{third.right + 40, 2};
  EXPECT_EQ(SendMessage(t, kTcmHitTest, 0, reinterpret_cast<LParam>(&hit)), -1);

  ClickAt(t, third.left + 3, third.top + 3);
  EXPECT_EQ(SendMessage(t, kTcmGetCurSel, 0, 0), 2);
  EXPECT_EQ(Codes(kWmNotify), std::vector<uint32_t>({kTcnSelChanging, kTcnSelChange}));

  Events().clear();
  // From here the parent turns down the question asked before a change. The click on the first tab
  // must then leave tab 2 selected, and no kTcnSelChange may follow.
  Parent().refuseCode = kTcnSelChanging;
  ClickAt(t, 3, 3);
  EXPECT_EQ(SendMessage(t, kTcmGetCurSel, 0, 0), 2);
  EXPECT_EQ(Codes(kWmNotify), std::vector<uint32_t>({kTcnSelChanging}));

  // Selecting by message tells no one and answers the tab it replaced.
  Events().clear();
  // The answer is the earlier selection, 2. Index 7 is beyond the three tabs, so it answers -1 and
  // leaves tab 1 selected.
  EXPECT_EQ(SendMessage(t, kTcmSetCurSel, 1, 0), 2);
  EXPECT_EQ(SendMessage(t, kTcmSetCurSel, 7, 0), -1);
  EXPECT_EQ(SendMessage(t, kTcmGetCurSel, 0, 0), 1);
  EXPECT_TRUE(Codes(kWmNotify).empty());

  // With 0 the message turns an outer rectangle into the page area, moving the top below the tabs;
  // with 1 it goes the other way. Running both must bring the top back to exactly 0.
  Rect page{0, 0, 300, 200};
  SendMessage(t, kTcmAdjustRect, 0, reinterpret_cast<LParam>(&page));
  EXPECT_GT(page.top, 0);
  SendMessage(t, kTcmAdjustRect, 1, reinterpret_cast<LParam>(&page));
  EXPECT_EQ(page.top, 0);
}

TEST_F(ViewControls, OwnerDrawnTabsAreDrawnByTheParentAtTheFixedSize) {
  Hwnd t = Tabs(kTcsOwnerDrawFixed);
  // The low word is the width and the high word the height, so the tabs' left edges fall at 0, 60
  // and 120.
  SendMessage(t, kTcmSetItemSize, 0, MakeLParam(60, 20));
  SendMessage(t, kTcmSetCurSel, 1, 0);
  InvalidateRect(t, nullptr, true);
  // Clearing after the selection and the invalidation, but before the update, leaves just one
  // paint in the log: three draws, one per tab.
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
  // A null parent means the top level, the same as kTviRoot.
  Htreeitem radio = Add(tree, nullptr, "Radio");
  EXPECT_EQ(SendMessage(tree, kTvmGetCount, 0, 0), 5);
  // New items start collapsed, so the count of 5 includes three that have no visible row.
  EXPECT_EQ(Rows(tree), "Engine Radio");
  TvItem item;
  item.mask = kTvifChildren;
  item.hItem = engine;
  SendMessage(tree, kTvmGetItem, 0, reinterpret_cast<LParam>(&item));
  // This is a flag, not a count: Engine has two children and still answers 1.
  EXPECT_EQ(item.cChildren, 1);

  // A click on the box expands; the parent hears before and after.
  Rect text = RowRect(tree, engine, true);
  // The button sits in the indent column before the text, so the click goes half an indent, and
  // two pixels more, to the left of the text.
  ClickAt(tree, text.left - SendMessage(tree, kTvmGetIndent, 0, 0) / 2 - 2, text.top + 4);
  EXPECT_EQ(Rows(tree), "Engine Oil Fuel Radio");
  EXPECT_EQ(Codes(kWmNotify), std::vector<uint32_t>({kTvnItemExpanding, kTvnItemExpanded}));
  // Using the box opens the branch without selecting anything.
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
  // From Fuel the first Down reaches Pump, which the double click has just revealed, and the
  // second reaches Radio.
  Press(kVkDown);
  EXPECT_EQ(reinterpret_cast<Htreeitem>(SendMessage(tree, kTvmGetNextItem, kTvgnCaret, 0)), radio);
  SendMessage(tree, kTvmSelectItem, kTvgnCaret, reinterpret_cast<LParam>(oil));
  // Oil is selected and about to be hidden, so the selection has to move to Engine, the nearest
  // row still showing.
  SendMessage(tree, kTvmExpand, kTveCollapse, reinterpret_cast<LParam>(engine));
  EXPECT_EQ(Rows(tree), "Engine Radio");
  EXPECT_EQ(reinterpret_cast<Htreeitem>(SendMessage(tree, kTvmGetNextItem, kTvgnCaret, 0)), engine);
  Press(kVkRight);
  // Fuel kept its own expanded state while Engine was closed, so Pump comes back along with it.
  EXPECT_EQ(Rows(tree), "Engine Oil Fuel Pump Radio");

  // A deleted item's handle is refused rather than followed.
  EXPECT_TRUE(SendMessage(tree, kTvmDeleteItem, 0, reinterpret_cast<LParam>(fuel)));
  // Deleting Fuel takes its child Pump too, which is why the count below falls from 5 to 3.
  EXPECT_EQ(Rows(tree), "Engine Oil Radio");
  item.hItem = fuel;
  EXPECT_EQ(SendMessage(tree, kTvmGetItem, 0, reinterpret_cast<LParam>(&item)), 0);
  EXPECT_EQ(SendMessage(tree, kTvmExpand, kTveExpand, reinterpret_cast<LParam>(fuel)), 0);
  EXPECT_EQ(SendMessage(tree, kTvmGetCount, 0, 0), 3);
}

constexpr ColorRef kKey = Rgb(255, 0, 255);

// Lays one cx by cy image per colour side by side, followed by `rest` spare columns. The top left
// pixel of an image carries the key colour, which the tests use to tell masked drawing from plain
// drawing.
Hbitmap Strip(int cx, int cy, std::initializer_list<ColorRef> colours, int rest = 0) {
  return ImageStrip(cx, cy, colours, kKey, rest);
}

// A white memory board to draw images on and read back.
struct Board {
  // Members are initialised in the order declared, and `old` needs both the context and the
  // bitmap, so these three must stay in this order.
  Hdc dc = CreateCompatibleDC(nullptr);
  Hbitmap bitmap = Strip(20, 20, {Rgb(255, 255, 255)});
  Hgdiobj old = SelectObject(dc, HandleCast<Hgdiobj>(bitmap));
  ~Board() {
    // The bitmap has to leave the context before it is deleted, since GDI does not delete a bitmap
    // that is still selected.
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(HandleCast<Hgdiobj>(bitmap));
  }
  ColorRef At(int x, int y) const { return GetPixel(dc, x, y) & 0xFFFFFF; }
};

TEST_F(ViewControls, ImageListsKeepWholeImagesAndDrawOnlyTheirOpaquePixels) {
  const ColorRef red = Rgb(200, 0, 0), green = Rgb(0, 200, 0), blue = Rgb(0, 0, 200);
  Himagelist list = ImageListCreate(6, 5, kIlcMask, 4, 4);
  ASSERT_NE(list, nullptr);
  // The strip is 3 * 6 + 4 = 22 pixels wide. Adding it answers the index of the first new image,
  // 0.
  Hbitmap strip = Strip(6, 5, {red, green, blue}, 4);
  EXPECT_EQ(ImageListAddMasked(list, strip, kKey), 0);
  // The four columns left over make no image, and the list outlives the bitmap.
  EXPECT_EQ(ImageListGetImageCount(list), 3);
  DeleteObject(HandleCast<Hgdiobj>(strip));
  {
    Board board;
    // Drawn at (2, 3), the 6 by 5 image covers x 2 to 7 and y 3 to 7, so (7, 7) is its last pixel
    // and x = 8 is outside.
    ASSERT_TRUE(ImageListDraw(list, 1, board.dc, 2, 3, kIldTransparent));
    EXPECT_EQ(board.At(2, 3), Rgb(255, 255, 255));  // the key pixel lets the board show
    EXPECT_EQ(board.At(3, 3), green);
    EXPECT_EQ(board.At(7, 7), green);
    EXPECT_EQ(board.At(8, 3), Rgb(255, 255, 255));  // right of the image
    // Removing an image moves the later ones down.
    EXPECT_TRUE(ImageListRemove(list, 1));
    EXPECT_EQ(ImageListGetImageCount(list), 2);
    // Blue was image 2 and is now image 1. It is read one pixel in, at (11, 10), because its
    // corner is the key pixel.
    ImageListDraw(list, 1, board.dc, 10, 10, kIldNormal);
    EXPECT_EQ(board.At(11, 10), blue);
    // With two images left the valid indexes are 0 and 1, so these are the values just outside
    // either end.
    for (int bad : {-1, 2}) EXPECT_FALSE(ImageListDraw(list, bad, board.dc, 0, 0, 0)) << bad;
    EXPECT_FALSE(ImageListRemove(list, 2));

    // A list without a mask draws every pixel; a separate mask's white pixels are clear.
    Himagelist plain = ImageListCreate(6, 5, 0, 1, 1);
    Hbitmap one = Strip(6, 5, {red});
    EXPECT_EQ(ImageListAddMasked(plain, one, kKey), 0);
    ImageListDraw(plain, 0, board.dc, 0, 10, kIldTransparent);
    EXPECT_EQ(board.At(0, 10), kKey);
    Hbitmap mask = Strip(6, 5, {Rgb(0, 0, 0)});
    {
      Hdc mem = CreateCompatibleDC(nullptr);
      Hgdiobj old = SelectObject(mem, HandleCast<Hgdiobj>(mask));
      // Black in a mask means opaque. The corner is painted over because Strip leaves the key
      // colour there, and the single white pixel at (2, 2) becomes the hole.
      SetPixelV(mem, 0, 0, Rgb(0, 0, 0));
      SetPixelV(mem, 2, 2, Rgb(255, 255, 255));
      // A bitmap can be selected into only one context at a time, so the mask is released before
      // the list reads it.
      SelectObject(mem, old);
      DeleteDC(mem);
    }
    EXPECT_EQ(ImageListAdd(list, one, mask), 2);
    // Blue goes down first as a background for the new image. The hole at (2, 2) lands on (12 + 2,
    // 0 + 2) = (14, 2), where blue must show through.
    ImageListDraw(list, 1, board.dc, 12, 0, kIldNormal);
    ImageListDraw(list, 2, board.dc, 12, 0, kIldTransparent);
    EXPECT_EQ(board.At(14, 2), blue);  // clear where the mask is white
    EXPECT_EQ(board.At(12, 0), kKey);  // the key colour means nothing with a mask
    EXPECT_EQ(board.At(13, 0), red);
    Hbitmap small = Strip(3, 5, {red});
    EXPECT_EQ(ImageListAdd(list, one, small), -1);  // a mask of another size
    EXPECT_EQ(ImageListAddMasked(list, small, kKey), -1);  // narrower than one image
    for (Hbitmap b : {one, mask, small}) DeleteObject(HandleCast<Hgdiobj>(b));
    EXPECT_TRUE(ImageListDestroy(plain));
  }
  EXPECT_TRUE(ImageListDestroy(list));
  // Handles that are gone, or never were, are refused.
  EXPECT_FALSE(ImageListDestroy(list));
  EXPECT_EQ(ImageListGetImageCount(list), 0);
  int cx = 0, cy = 0;
  EXPECT_FALSE(ImageListGetIconSize(list, &cx, &cy));
  EXPECT_EQ(ImageListCreate(0, 5, kIlcMask, 1, 1), nullptr);
}

TEST_F(ViewControls, TreeItemsShowTheirStateAndNormalPicturesBeforeTheirText) {
  Hwnd tree = Make(kTreeViewClass, 40, Rect{10, 10, 210, 210}, kTvsHasButtons | kTvsLinesAtRoot);
  Htreeitem engine = Add(tree, kTviRoot, "Engine");
  Htreeitem radio = Add(tree, kTviRoot, "Radio");
  // The text's left edge before any pictures is the baseline: later offsets measure how much room
  // the pictures take.
  const int plainLeft = RowRect(tree, engine, true).left;
  // Samples the screen dx pixels right of the baseline, halfway down the item's row, after pumping
  // so that pending paints have landed. The result reads as 0xRRGGBB, so the expected values are
  // written as hex numbers rather than with Rgb.
  auto shown = [&](Htreeitem h, int dx) {
    Rect r = RowRect(tree, h, true);
    headless::PumpUntilIdle();
    Point p = ScreenPoint(tree, plainLeft + dx, (r.top + r.bottom) / 2);
    return headless::DesktopPixel(p.x, p.y) & 0xFFFFFF;
  };

  // A state list's image 0 is never shown: index 0 means none.
  Himagelist states = ImageListCreate(10, 10, kIlcMask, 3, 1);
  Hbitmap stateStrip = Strip(10, 10, {Rgb(9, 9, 9), Rgb(255, 0, 0), Rgb(0, 255, 0)});
  ImageListAddMasked(states, stateStrip, kKey);
  EXPECT_EQ(SendMessage(tree, kTvmSetImageList, kTvsilState, reinterpret_cast<LParam>(states)), 0);
  EXPECT_EQ(reinterpret_cast<Himagelist>(SendMessage(tree, kTvmGetImageList, kTvsilState, 0)),
            states);
  TvItem item;
  item.mask = kTvifState;
  item.hItem = engine;
  item.state = IndexToStateImageMask(2);
  // The mask limits the change to the bits that hold the state image index, leaving the item's
  // other state alone.
  item.stateMask = kTvisStateImageMask;
  SendMessage(tree, kTvmSetItem, 0, reinterpret_cast<LParam>(&item));
  // The state picture takes its 10 pixels and a gap of 2.
  EXPECT_EQ(RowRect(tree, engine, true).left, plainLeft + 12);
  EXPECT_EQ(RowRect(tree, radio, true).left, plainLeft);  // no state image, no room
  EXPECT_EQ(shown(engine, 5), 0x00FF00u);

  // A normal list gives every item room; an item deferring its picture asks the parent,
  // for its selected image while selected.
  Himagelist normal = ImageListCreate(8, 20, kIlcMask, 2, 1);
  Hbitmap normalStrip = Strip(8, 20, {Rgb(0, 0, 255), Rgb(255, 255, 0), Rgb(0, 255, 255)});
  ImageListAddMasked(normal, normalStrip, kKey);
  SendMessage(tree, kTvmSetImageList, kTvsilNormal, reinterpret_cast<LParam>(normal));
  EXPECT_GE(SendMessage(tree, kTvmGetItemHeight, 0, 0), 20);
  // Engine has both pictures: 12 for the state one, then 8 + 2 for the normal one. Radio has only
  // the latter, hence 10.
  EXPECT_EQ(RowRect(tree, engine, true).left, plainLeft + 22);
  EXPECT_EQ(RowRect(tree, radio, true).left, plainLeft + 10);
  // The state picture's room ends at 12 and the normal image spans 12 to 19, so 16 falls inside
  // it.
  EXPECT_EQ(shown(engine, 16), 0x0000FFu);  // image 0, after the state picture
  item.mask = kTvifImage | kTvifSelectedImage;
  item.hItem = radio;
  item.iImage = item.iSelectedImage = kIImageCallback;
  SendMessage(tree, kTvmSetItem, 0, reinterpret_cast<LParam>(&item));
  Parent().treeImage = 1;
  // Cleared before the next sample, because it is the painting during that sample that makes the
  // tree ask the parent.
  Events().clear();
  EXPECT_EQ(shown(radio, 4), 0xFFFF00u);
  std::vector<Event> asked = Of(kWmNotify, kTvnGetDispInfo);
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ(static_cast<uint32_t>(asked.back().a), kTvifImage);
  SendMessage(tree, kTvmSelectItem, kTvgnCaret, reinterpret_cast<LParam>(radio));
  // Image 2 now shows where image 1 did, so selecting the item made the tree use the answer for
  // the selected picture.
  EXPECT_EQ(shown(radio, 4), 0x00FFFFu);

  TvHitTestInfo hit;
  Rect row = RowRect(tree, engine, true);
  // Offset 3 lies within the state picture and 15 within the normal one, the same spans the
  // drawing checks relied on.
  hit.pt = Point{plainLeft + 3, row.top + 5};
  SendMessage(tree, kTvmHitTest, 0, reinterpret_cast<LParam>(&hit));
  EXPECT_EQ(hit.flags, kTvhtOnItemStateIcon);
  hit.pt.x = plainLeft + 15;
  SendMessage(tree, kTvmHitTest, 0, reinterpret_cast<LParam>(&hit));
  EXPECT_EQ(hit.flags, kTvhtOnItemIcon);
  EXPECT_EQ(hit.hItem, engine);

  // A list destroyed under the tree takes no room and draws nothing.
  ImageListDestroy(normal);
  EXPECT_EQ(RowRect(tree, radio, true).left, plainLeft);
  InvalidateRect(tree, nullptr, true);
  UpdateWindow(tree);
  // 7 is no kind of image list the tree knows, so nothing is set and the answer is 0.
  EXPECT_EQ(SendMessage(tree, kTvmSetImageList, 7, 0), 0);
  ImageListDestroy(states);
  DeleteObject(HandleCast<Hgdiobj>(stateStrip));
  DeleteObject(HandleCast<Hgdiobj>(normalStrip));
}

TEST_F(ViewControls, AnAnimationPlaysItsClipAndTellsTheParent) {
  video::ClipWriterInput in;
  in.width = 20;
  in.height = 10;
  in.microSecondsPerFrame = 100000;
  // The palette is a ramp in its last component, so a pixel's index can be read straight back as
  // its colour on screen.
  for (int i = 0; i < 256; ++i) in.palette[i] = {0, 0, uint8_t(i)};
  // A frame is 20 * 10 = 200 bytes of one index: 0, 40, 80 and 120 for the four frames.
  for (int f = 0; f < 4; ++f) in.frames.emplace_back(200, uint8_t(40 * f));
  std::string path = WorkFile("clip.avi");
  HostFiles::WriteHost(path, video::WriteClip(in));

  Hwnd a = Make(kAnimateClass, 50, Rect{10, 10, 60, 40}, 0);
  EXPECT_EQ(SendMessage(a, kAcmOpen, 0, reinterpret_cast<LParam>(WorkFile("none.avi").c_str())), 0);
  // The failed open left no clip, so there is nothing to play.
  EXPECT_EQ(SendMessage(a, kAcmPlay, 1, MakeLParam(0, 0xFFFF)), 0);
  ASSERT_EQ(SendMessage(a, kAcmOpen, 0, reinterpret_cast<LParam>(path.c_str())), 1);
  // Plays once from frame 0; 0xFFFF as the end stands for the last frame.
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

// The skinned tab controls, tree views and animation controls on the platform's own
// controls, in a skinned dialog.
#include <cstring>
#include <string>
#include <vector>

#include "platform/backend/Headless.h"
#include "platform/controls/Animate.h"
#include "platform/controls/CommonControls.h"
#include "platform/controls/TabControl.h"
#include "platform/controls/TreeView.h"
#include "platform/video/AviClip.h"
#include "platform/video/MciDevice.h"
#include "ui/skin/WplControls.h"
#include "ui/skin/tests/SkinTestSupport.h"

namespace skintest {
namespace {

// Drives tab controls, tree views and animation controls in a skinned dialog on the headless
// backend, and judges them by screen pixels, draw calls and messages. SkinnedDialog installs a
// small made-up skin, starts the library and returns a dialog whose procedure records into gHeard.
// A test then adds its controls and sends kWmInitDialog by hand; only controls that exist at that
// moment are checked for the "WPL" property that marks them as skinned. Shown lets pending paints
// finish before it reads a pixel. gHeard is shared by the whole program, so SetUp empties it and
// tests empty it again before a step they measure.
struct Heard {
  std::vector<std::pair<int, LParam>> commands;  // code, lParam
  std::vector<uint32_t> notes;
  std::vector<int> tabsDrawn;
};
Heard gHeard;

// Records what the controls tell their dialog: the high word of a command's wParam is its code,
// and a notification carries its code in the header that lParam points to. Returning 0 is a dialog
// procedure's way of saying it did not handle the message.
intptr_t ViewsDialogProc(Hwnd, uint32_t m, WParam wp, LParam lp) {
  if (m == kWmCommand) gHeard.commands.emplace_back(HiWord(wp), lp);
  if (m == kWmNotify) {
    gHeard.notes.push_back(reinterpret_cast<NmHdr*>(lp)->code);
    // A tree item deferring its picture is given image 1.
    if (reinterpret_cast<NmHdr*>(lp)->code == kTvnGetDispInfo) {
      auto* info = reinterpret_cast<NmTvDispInfo*>(lp);
      // The picture is filled in only when the mask asks for it. Image 1 is the second of a list,
      // which the picture test expects to see on the item named with kIImageCallback.
      if (info->item.mask & kTvifImage) info->item.iImage = 1;
    }
  }
  return 0;
}

// The skinned dialog's tab drawing, watched.
bool (*gDrawTab)(Hwnd, const DrawItemStruct*) = nullptr;
// Notes the tab's index and then hands on to the real drawing held in gDrawTab, so tests can count
// draws and still check true pixels.
bool WatchedDrawTab(Hwnd dialog, const DrawItemStruct* item) {
  gHeard.tabsDrawn.push_back(static_cast<int>(item->itemID));
  return gDrawTab(dialog, item);
}

// Frame 0 is 0x202020 and frame 4 is 0xA0A0A0. The three channels are equal, so a mix-up of red
// and blue order cannot affect the tab checks.
uint32_t Grey(int frame) { return 0x202020u * static_cast<uint32_t>(frame + 1); }
constexpr uint32_t kCollapsedBox = 0xFF0000, kExpandedBox = 0x00FF00;

class SkinViews : public SkinTest {
 protected:
  // The library's own drawing has to be saved in gDrawTab before the watcher takes its place in
  // the skin; otherwise the watcher would have nothing to call.
  void SetUp() override {
    SkinTest::SetUp();
    InitCommonControls();
    gHeard = Heard{};
    WplControlSkin tabs = wplint::TabSkin();
    gDrawTab = tabs.drawItem;
    tabs.drawItem = WatchedDrawTab;
    wplSetControlSkin("SysTabControl32", tabs);
  }
  // Puts the unwatched tab skin back, so the watcher does not stay registered after the test.
  void TearDown() override {
    wplSetControlSkin("SysTabControl32", wplint::TabSkin());
    SkinTest::TearDown();
  }
  // Returns null when the library does not start, so callers assert on the result before they use
  // it. The palette is set up only for a test that passes a video palette function.
  Hwnd SkinnedDialog(WplVideoPaletteFn videoPalette = nullptr) {
    TestSkin skin;
    std::vector<uint32_t> frames;  // five frames of 20 by 22, each its own grey
    // Pixels are laid down row by row. With rows of 100, x / 20 gives the frame: x 0 to 19 is
    // frame 0 and x 80 to 99 is frame 4.
    for (int y = 0; y < 22; ++y)
      for (int x = 0; x < 100; ++x) frames.push_back(Grey(x / 20));
    skin.pixels[kWelTabImage] = frames;
    skin.sizes[kWelTabPage] = Size{8, 8};
    skin.colours[kWelTabPage] = 0x405060;
    skin.colours[kWelTabVoid] = 0x102030;
    // Numbers 101 and 102 are the collapsed and expanded tree boxes, 9 by 9 in plain colours. The
    // tree tests rely on that size for the points they sample.
    skin.numbered[101] = {Size{9, 9}, kCollapsedBox};
    skin.numbered[102] = {Size{9, 9}, kExpandedBox};
    Hinstance module = Install(skin);
    WplOptions o = Options(module);
    o.instance = module;  // the tree boxes come from the program's own module
    o.videoPalette = videoPalette;
    if (videoPalette && wplInitPalette(0)) o.palette = wplGetPalette();
    if (!wplInit(&o)) return nullptr;
    Hwnd d = Dialog(kWsCaption | kDsModalFrame);
    // The recording procedure goes in after the dialog is made, so messages sent during creation
    // are not in gHeard.
    SetWindowLongPtr(d, kDwlpDlgProc, reinterpret_cast<intptr_t>(ViewsDialogProc));
    return d;
  }
  // A child window takes its id through the menu argument, hence the cast.
  static Hwnd Make(Hwnd d, const char* cls, int id, uint32_t style, Rect r) {
    return CreateWindowEx(0, cls, "", kWsChild | kWsVisible | style, r.left, r.top, r.Width(),
                          r.Height(), d, HandleFromValue<Hmenu>(static_cast<uintptr_t>(id)),
                          nullptr, nullptr);
  }
  // The control is 200 by 100, so client x runs from 0 to 199. All tabs have the same text; the
  // positions the tests use come from the 20 by 22 element frame.
  static Hwnd Tabs(Hwnd d, uint32_t style, int count) {
    Hwnd t = Make(d, kTabControlClass, 30, style, Rect{10, 10, 210, 110});
    for (int i = 0; i < count; ++i) {
      TcItem item;
      item.mask = kTcifText;
      item.pszText = const_cast<char*>("Tab");
      SendMessage(t, kTcmInsertItem, static_cast<WParam>(i), reinterpret_cast<LParam>(&item));
    }
    return t;
  }
  // Takes a point in the window's client coordinates and gives the colour on the desktop as
  // 0xRRGGBB, with the top byte masked off. Pumping first matters: a pixel read before pending
  // paints would still show the old picture.
  static uint32_t Shown(Hwnd w, int x, int y) {
    headless::PumpUntilIdle();
    Point p{x, y};
    ClientToScreen(w, &p);
    return headless::DesktopPixel(p.x, p.y) & 0xFFFFFF;
  }
};

// Both functions work from their arguments alone, so no dialog is made here.
TEST_F(SkinViews, TabFramesAndTheTabUnderAPoint) {
  constexpr uint32_t sel = kOdsSelected, dis = kOdsDisabled, foc = kOdsFocus, def = kOdsDefault;
  struct Frame {
    uint32_t state;
    int frame;
  } frames[] = {{0, 0},   {def, 0},       {sel, 3},        {dis, 1},
                {foc, 2}, {sel | foc, 4}, {dis | foc, -1}, {sel | def, -1}};
  // Default alone uses the plain frame 0, but selected with default and disabled with focus have
  // no frame and give -1.
  for (const Frame& f : frames) EXPECT_EQ(wplTabFrameIndex(f.state), f.frame) << f.state;

  struct Point3 {
    int x, y;
    bool right;
    int index;
  } points[] = {
      {0, 0, false, 0},   {19, 21, false, 0}, {20, 5, false, 1},  {59, 5, false, 2},
      {60, 5, false, -1}, {5, 22, false, -1}, {199, 5, true, 2},  {180, 5, true, 2},
      {179, 5, true, 1},  {140, 5, true, 0},  {139, 5, true, -1},  // left of the first tab
      {100, 5, true, -1},
  };
  // From the left, tab n covers 20n to 20n + 19, so x 59 is tab 2 and x 60 is past the last. From
  // the right, three tabs start at 200 - 3 * 20 = 140, so x 179 is (179 - 140) / 20 = tab 1. Rows
  // 0 to 21 count, row 22 does not.
  for (const Point3& p : points)
    EXPECT_EQ(wplTabAtPoint(Point{p.x, p.y}, Size{20, 22}, 3, 200, p.right), p.index)
        << p.x << "," << p.y << (p.right ? " right" : "");
  // A tab width of 0 cannot be divided by, and has to answer -1.
  EXPECT_EQ(wplTabAtPoint(Point{5, 5}, Size{0, 22}, 3, 200, false), -1);
}

TEST_F(SkinViews, TabsAreDrawnFromTheElementAndOnlyChangedTabsRepaint) {
  Hwnd d = SkinnedDialog();
  ASSERT_NE(d, nullptr);
  Hwnd t = Tabs(d, 0, 4);
  // Sent once the tabs exist, because this is the message on which the dialog's controls get their
  // skin.
  SendMessage(d, kWmInitDialog, 0, 0);
  ASSERT_TRUE(GetProp(t, "WPL"));
  // The control was made with style 0, so the owner-draw bit can only have come from the skinning.
  EXPECT_TRUE(static_cast<uint32_t>(GetWindowLong(t, kGwlStyle)) & kTcsOwnerDrawFixed);
  headless::PumpUntilIdle();
  // The first paints are pumped out and forgotten, so the list below holds just the full repaint
  // asked for next.
  gHeard = Heard{};
  InvalidateRect(t, nullptr, true);
  UpdateWindow(t);
  EXPECT_EQ(gHeard.tabsDrawn, (std::vector<int>{0, 1, 2, 3}));
  // The selected focus tab, the others, the strip beside them and the page below.
  EXPECT_EQ(Shown(t, 1, 2), Grey(4));
  // x 21 lies in the second tab. Four tabs end at x 80, so x 150 is the empty strip, and y 60 is
  // below the 22 rows of tabs.
  EXPECT_EQ(Shown(t, 21, 2), Grey(0));
  EXPECT_EQ(Shown(t, 150, 2), 0x102030u);
  EXPECT_EQ(Shown(t, 150, 60), 0x405060u);

  gHeard = Heard{};
  SendMessage(t, kTcmSetCurSel, 2, 0);
  // Nothing is pumped between the message and this check, so the tabs losing and gaining the
  // selection must be redrawn before SendMessage returns.
  EXPECT_EQ(gHeard.tabsDrawn, (std::vector<int>{0, 2}));
  EXPECT_EQ(Shown(t, 41, 2), Grey(4));
  EXPECT_EQ(Shown(t, 1, 2), Grey(0));
  EXPECT_EQ(Shown(t, 150, 60), 0x405060u);  // the page stays
  gHeard = Heard{};
  SendMessage(t, kTcmSetCurSel, 2, 0);
  // Choosing the tab that is already selected draws nothing.
  EXPECT_TRUE(gHeard.tabsDrawn.empty());

  // A click picks the tab by the element's size and tells the dialog.
  SendMessage(t, kWmLButtonDown, 0, MakeLParam(65, 5));
  // 65 / 20 gives tab 3.
  EXPECT_EQ(SendMessage(t, kTcmGetCurSel, 0, 0), 3);
  // The dialog hears that the selection is about to change before it hears that it did.
  EXPECT_EQ(gHeard.notes, (std::vector<uint32_t>{kTcnSelChanging, kTcnSelChange}));
  Rect page{0, 0, 200, 100};
  SendMessage(t, kTcmAdjustRect, 0, reinterpret_cast<LParam>(&page));
  // With wParam 0 the message turns the control's rectangle into the page's, so the top moves down
  // by the height of a tab.
  EXPECT_EQ(page.top, 22);
}

TEST_F(SkinViews, RightAlignedTabsAndAnUnknownStateSaidOnce) {
  Hwnd d = SkinnedDialog();
  ASSERT_NE(d, nullptr);
  Hwnd t = Tabs(d, kTcsRaggedRight, 3);
  SendMessage(d, kWmInitDialog, 0, 0);
  // Selected before anything painted: the tabs draw in their turn, after the dialog.
  SendMessage(t, kTcmSetCurSel, 1, 0);
  // Three tabs at the right begin at x 140, so tab 1 covers 160 to 179 and x 161 is inside it.
  EXPECT_EQ(Shown(t, 161, 2), Grey(4));
  EXPECT_EQ(Shown(t, 100, 60), 0x405060u);
  SendMessage(t, kWmLButtonDown, 0, MakeLParam(199, 5));
  EXPECT_EQ(SendMessage(t, kTcmGetCurSel, 0, 0), 2);
  SendMessage(t, kWmLButtonDown, 0, MakeLParam(100, 5));
  // x 100 is left of the first tab, so the click leaves tab 2 selected.
  EXPECT_EQ(SendMessage(t, kTcmGetCurSel, 0, 0), 2);
  EXPECT_EQ(Shown(t, 181, 2), Grey(4));

  // A state the skin has no frame for draws frame 0 and is said once, not in a box.
  Hdc dc = GetDC(t);
  DrawItemStruct item;
  item.CtlType = kOdtTab;
  item.CtlID = 30;
  // wplTabFrameIndex gives -1 for this pair. The two bits make 14 in hexadecimal, the number in
  // the text looked for below.
  item.itemState = kOdsDisabled | kOdsFocus;
  item.hwndItem = t;
  item.hDC = dc;
  item.rcItem = Rect{140, 0, 160, 22};
  // Sent twice on purpose: the second draw must add nothing to the debug text, which the search
  // from first + 1 checks.
  for (int i = 0; i < 2; ++i) SendMessage(d, kWmDrawItem, 30, reinterpret_cast<LParam>(&item));
  ReleaseDC(t, dc);
  EXPECT_EQ(Shown(t, 141, 2), Grey(0));
  const std::string said = "uhoh: unknown tab state 00000014h";
  size_t first = debug_.find(said);
  EXPECT_NE(first, std::string::npos) << debug_;
  EXPECT_EQ(debug_.find(said, first + 1), std::string::npos);
}

// A box needs the buttons style and, at depth 0, lines at the root too. After that an expanded
// item gets the expanded box even without children, and one that is not expanded gets the
// collapsed box only if it has children.
TEST_F(SkinViews, TreeBoxesFollowDepthStateAndChildren) {
  constexpr uint32_t buttons = kTvsHasButtons, atRoot = kTvsHasButtons | kTvsLinesAtRoot;
  struct Case {
    uint32_t style;
    int depth;
    uint32_t state;
    bool children;
    int box;
  } cases[] = {
      {buttons, 0, 0, true, kWplTreeNoBox},  // top level without lines at the root
      {atRoot, 0, 0, true, kWplTreeCollapsedBox},
      {buttons, 1, 0, true, kWplTreeCollapsedBox},
      {buttons, 1, kTvisExpanded, true, kWplTreeExpandedBox},
      {buttons, 2, kTvisExpanded, false, kWplTreeExpandedBox},
      {buttons, 1, 0, false, kWplTreeNoBox},
      {kTvsLinesAtRoot, 1, 0, true, kWplTreeNoBox},  // no buttons at all
  };
  for (const Case& c : cases)
    EXPECT_EQ(wplTreeBoxKind(c.style, c.depth, c.state, c.children), c.box)
        << c.style << " depth " << c.depth;
}

// Appends an item as its parent's last child. A child count is passed on only when it is not 0,
// and kIChildrenCallback counts as such; otherwise the tree goes by the items really added.
Htreeitem Add(Hwnd tree, Htreeitem parent, const char* text, int children = 0) {
  TvInsertStruct in;
  in.hParent = parent;
  in.hInsertAfter = kTviLast;
  in.item.mask = kTvifText | (children ? kTvifChildren : 0);
  in.item.cChildren = children;
  in.item.pszText = const_cast<char*>(text);
  return reinterpret_cast<Htreeitem>(
      SendMessage(tree, kTvmInsertItem, 0, reinterpret_cast<LParam>(&in)));
}

// The message reads the item's handle from the first bytes of the rectangle and then writes the
// answer over it, which is why the handle is copied in. The 1 asks for the text's rectangle, not
// the whole row's.
Rect TextRect(Hwnd tree, Htreeitem h) {
  Rect r;
  std::memcpy(static_cast<void*>(&r), &h, sizeof h);
  SendMessage(tree, kTvmGetItemRect, 1, reinterpret_cast<LParam>(&r));
  return r;
}

TEST_F(SkinViews, TreesDrawTheSkinsBoxesAndRedrawWhenClicked) {
  Hwnd d = SkinnedDialog();
  ASSERT_NE(d, nullptr);
  // Kept low so that five rows do not fit and the tree can scroll. Lines and the client edge are
  // there for the skin to take off again.
  Hwnd tree = Make(d, kTreeViewClass, 40, kTvsHasButtons | kTvsHasLines, Rect{10, 10, 160, 58});
  SetWindowLong(tree, kGwlExStyle, static_cast<int32_t>(kWsExClientEdge));
  Htreeitem engine = Add(tree, kTviRoot, "Engine");
  Htreeitem oil = Add(tree, engine, "Oil");
  Htreeitem fuel = Add(tree, engine, "Fuel");
  Add(tree, fuel, "Pump");
  Add(tree, engine, "Ignition", plat::kIChildrenCallback);
  SendMessage(d, kWmInitDialog, 0, 0);
  ASSERT_TRUE(GetProp(tree, "WPL"));
  EXPECT_FALSE(static_cast<uint32_t>(GetWindowLong(tree, kGwlStyle)) & kTvsHasLines);
  EXPECT_FALSE(static_cast<uint32_t>(GetWindowLong(tree, kGwlExStyle)) & kWsExClientEdge);

  SendMessage(tree, kTvmExpand, kTveExpand, reinterpret_cast<LParam>(engine));
  // Samples the centre of a 9 by 9 box that starts at the text's left edge and sits one pixel
  // below the row's middle.
  auto boxAt = [&](Htreeitem h) {
    Rect r = TextRect(tree, h);
    return Shown(tree, r.left + 4, r.top + r.Height() / 2 + 1);
  };
  // The expanded top-level item has no box without lines at the root; its children do.
  EXPECT_NE(boxAt(engine), kExpandedBox);
  EXPECT_EQ(boxAt(fuel), kCollapsedBox);
  // Oil has no children, so its row has no box.
  EXPECT_NE(boxAt(oil), kCollapsedBox);
  // A click on a row draws the tree again: the expanded item shows its box.
  Rect fr = TextRect(tree, fuel);
  // 30 pixels in is clear of the box and the gap of 2 after it, so the double click lands on the
  // item and expands it.
  SendMessage(tree, kWmLButtonDblClk, 0, MakeLParam(fr.left + 30, fr.top + 3));
  EXPECT_EQ(boxAt(fuel), kExpandedBox);
  // Scrolled so that a child is the first row, it keeps its box.
  SendMessage(tree, kWmVScroll, kSbLineDown, 0);
  SendMessage(tree, kWmVScroll, kSbLineDown, 0);
  // The rows are Engine, Oil, Fuel, Pump and Ignition, so two lines down puts Fuel first. Its
  // parent is then out of view, and the box must still be drawn for depth 1.
  ASSERT_EQ(reinterpret_cast<Htreeitem>(SendMessage(tree, kTvmGetNextItem, kTvgnFirstVisible, 0)),
            fuel);
  EXPECT_EQ(boxAt(fuel), kExpandedBox);
}

TEST_F(SkinViews, TreeItemsShowOnePictureAfterTheBox) {
  Hwnd d = SkinnedDialog();
  ASSERT_NE(d, nullptr);
  Hwnd tree = Make(d, kTreeViewClass, 40, kTvsHasButtons, Rect{10, 10, 160, 90});
  Htreeitem engine = Add(tree, kTviRoot, "Engine");
  Htreeitem oil = Add(tree, engine, "Oil");
  Htreeitem fuel = Add(tree, engine, "Fuel");
  Add(tree, fuel, "Pump");
  Htreeitem ignition = Add(tree, engine, "Ignition");
  SendMessage(d, kWmInitDialog, 0, 0);
  constexpr ColorRef kKey = Rgb(255, 0, 255);
  // Each picture is a solid 6 by 6 square, so one pixel is enough to tell which was drawn. State
  // picture 0 means none, so the blue one is number 1.
  Himagelist states = ImageListCreate(6, 6, kIlcMask, 2, 1);
  Hbitmap stateStrip = plat::testing::ImageStrip(6, 6, {Rgb(9, 9, 9), Rgb(0, 0, 255)}, kKey);
  ImageListAddMasked(states, stateStrip, kKey);
  Himagelist normal = ImageListCreate(6, 6, kIlcMask, 2, 1);
  Hbitmap normalStrip = plat::testing::ImageStrip(6, 6, {Rgb(255, 255, 0), Rgb(0, 255, 255)}, kKey);
  ImageListAddMasked(normal, normalStrip, kKey);
  SendMessage(tree, kTvmSetImageList, kTvsilState, reinterpret_cast<LParam>(states));
  SendMessage(tree, kTvmSetImageList, kTvsilNormal, reinterpret_cast<LParam>(normal));
  auto set = [&](Htreeitem h, uint32_t stateImage, int image) {
    TvItem item;
    item.mask = kTvifState | kTvifImage;
    item.hItem = h;
    item.state = IndexToStateImageMask(stateImage);
    // Limits the change to the state picture's bits, leaving other state such as expansion as it
    // was.
    item.stateMask = kTvisStateImageMask;
    item.iImage = image;
    SendMessage(tree, kTvmSetItem, 0, reinterpret_cast<LParam>(&item));
  };
  set(engine, 1, 0);
  set(fuel, 5, 0);  // a state image the list does not hold: the normal picture
  set(ignition, 0, kIImageCallback);
  SendMessage(tree, kTvmExpand, kTveExpand, reinterpret_cast<LParam>(engine));
  auto at = [&](Htreeitem h, int dx) {
    Rect r = TextRect(tree, h);
    return Shown(tree, r.left + dx, r.top + r.Height() / 2 + 1);
  };
  // Engine also has normal picture 0, yellow, but the state picture is shown in its place.
  EXPECT_EQ(at(engine, 3), 0x0000FFu);  // the state picture alone, no box at the top
  // Oil was given no picture at all and shows the list's first.
  EXPECT_EQ(at(oil, 3), 0xFFFF00u);
  EXPECT_EQ(at(fuel, 4), kCollapsedBox);
  // The picture follows the 9 pixels of the box and a gap of 2; 3 more reach its middle.
  EXPECT_EQ(at(fuel, 9 + 2 + 3), 0xFFFF00u);
  EXPECT_EQ(at(ignition, 3), 0x00FFFFu);  // the dialog named image 1
  ImageListDestroy(states);
  ImageListDestroy(normal);
  DeleteObject(HandleCast<Hgdiobj>(stateStrip));
  DeleteObject(HandleCast<Hgdiobj>(normalStrip));
}

TEST_F(SkinViews, AVideoControlOpensPlaysSignalsAndStops) {
  video::ClipWriterInput in;
  in.width = 16;
  in.height = 8;
  in.microSecondsPerFrame = 100000;
  // Red equals the index, so a palette entry or a shown pixel tells directly which index it came
  // from.
  for (int i = 0; i < 256; ++i) in.palette[i] = {uint8_t(i), 0, 0};
  // 16 by 8 pixels at one byte each make 128. The frames hold the indexes 60, 120 and 180, all
  // within the entries a clip may change.
  for (int f = 0; f < 3; ++f) in.frames.emplace_back(128, uint8_t(60 * (f + 1)));
  std::string clip = WorkFile("climb.avi");
  HostFiles::WriteHost(clip, video::WriteClip(in));

  // Static, because a lambda passed as a plain function pointer cannot capture. It is set to 0 by
  // hand since a static keeps its value when the test is run again.
  static uint32_t merged;
  merged = 0;
  Hwnd d = SkinnedDialog([](PaletteEntry*, PaletteEntry*, uint32_t n) { merged = n; });
  ASSERT_NE(d, nullptr);
  Hwnd v = Make(d, kAnimateClass, 50, 0, Rect{10, 10, 110, 60});
  SendMessage(d, kWmInitDialog, 0, 0);
  ASSERT_TRUE(GetProp(v, "WPL"));
  // A file that cannot be opened answers 0, and the device's own error text goes to the debug
  // output.
  EXPECT_EQ(SendMessage(v, kAcmOpen, 0, reinterpret_cast<LParam>(WorkFile("gone.avi").c_str())), 0);
  char error[128] = {};
  MciGetErrorString(kMciErrCannotOpenFile, error, sizeof error);
  EXPECT_NE(debug_.find(std::string(error) + "\n"), std::string::npos) << debug_;
  uint8_t fixedLow = wplPaletteQuads()[9].rgbRed, fixedHigh = wplPaletteQuads()[246].rgbRed;
  // If entry 245 held 245 already, the later check could not show that the clip's colour had
  // arrived.
  ASSERT_NE(wplPaletteQuads()[245].rgbRed, 245);
  // The answer is the number of frames in the clip.
  ASSERT_EQ(SendMessage(v, kAcmOpen, 0, reinterpret_cast<LParam>(clip.c_str())), 3);
  // The clip's colours came into the library's palette between its ten fixed entries at
  // each end.
  EXPECT_EQ(merged, 256u);
  EXPECT_EQ(wplPaletteQuads()[10].rgbRed, 10);
  EXPECT_EQ(wplPaletteQuads()[245].rgbRed, 245);
  EXPECT_EQ(wplPaletteQuads()[9].rgbRed, fixedLow);
  EXPECT_EQ(wplPaletteQuads()[246].rgbRed, fixedHigh);
  auto device = static_cast<MciDevice>(reinterpret_cast<uintptr_t>(GetProp(v, "WPL_EXTRA")));
  ASSERT_NE(device, 0u);

  // One frame: shown in place and said; a frame past the clip answers 0 and stays put.
  EXPECT_EQ(SendMessage(v, kAcmPlay, 1, MakeLParam(1, 1)), 1);
  EXPECT_EQ(SendMessage(v, kAcmPlay, 1, MakeLParam(5, 5)), 0);
  // Starts at a value no frame has, so a status call that wrote nothing would be noticed.
  uint32_t position = 9;
  MciStatusPosition(device, &position);
  EXPECT_EQ(position, 1u);
  headless::PumpUntilIdle();
  // One frame sends code 99 with its number and no start or stop; the refused frame 5 sends
  // nothing.
  EXPECT_EQ(gHeard.commands, (std::vector<std::pair<int, LParam>>{{99, 1}}));
  // The control took the clip's size.
  Rect c;
  GetClientRect(v, &c);
  EXPECT_EQ(c.Width(), 16);
  // Frame 1 is filled with index 120, whose colour is red 120.
  EXPECT_EQ(Shown(v, 3, 3), 120u << 16);

  gHeard = Heard{};
  EXPECT_EQ(SendMessage(v, kAcmPlay, 1, MakeLParam(0, 2)), 1);
  // Five steps of 60 ms make 300 ms, enough for three frames of 100 ms each.
  for (int i = 0; i < 5; ++i) headless::AdvanceAndPump(60);
  EXPECT_EQ(SendMessage(v, kAcmStop, 0, 0), 1);
  headless::PumpUntilIdle();
  // Start comes first, then each frame once in order, then a single stop. Start and stop carry the
  // control's window, frames their number.
  std::vector<std::pair<int, LParam>> expected{{kAcnStart, reinterpret_cast<LParam>(v)},
                                               {99, 0},
                                               {99, 1},
                                               {99, 2},
                                               {kAcnStop, reinterpret_cast<LParam>(v)}};
  EXPECT_EQ(gHeard.commands, expected);
  EXPECT_EQ(SendMessage(v, kAcmOpen, 0, 0), 0);
  // Opening null closes the clip, and the device's property goes from the window with it.
  EXPECT_EQ(GetProp(v, "WPL_EXTRA"), nullptr);
}

}  // namespace
}  // namespace skintest

// The standard controls: buttons, statics and edits, driven by injected input on the
// headless desktop, with what they tell their parent and how they look.
#include "platform/gdi/Surface.h"
#include "platform/tests/DialogTestSupport.h"

namespace plat::testing {
namespace {

// The parent answers colour requests with a brush of its own when asked to.
Hbrush gParentBrush = nullptr;
// The structures are copied by value, because the lParam pointer need only be good while the
// message is being handled.
std::vector<DrawItemStruct> gDrawn;

// Each message is recorded before it is answered, so Entries and Commands also find those that get
// the test's brush. WM_DRAWITEM is copied and still goes on to DefWindowProc.
LResult ParentProc(Hwnd h, uint32_t m, WParam wp, LParam lp) {
  Record(h, m, wp, lp);
  if (m == kWmDrawItem) gDrawn.push_back(*reinterpret_cast<DrawItemStruct*>(lp));
  // While gParentBrush is null the test falls through, and DefWindowProc supplies the default
  // colours.
  if ((m == kWmCtlColorStatic || m == kWmCtlColorEdit || m == kWmCtlColorBtn) && gParentBrush)
    return reinterpret_cast<LResult>(gParentBrush);
  return DefWindowProc(h, m, wp, lp);
}

// Subclassing as a skin does it: every BM_SETSTATE the button sends itself is seen.
WndProc gButtonProc = nullptr;
// Holds the wParam of each BM_SETSTATE in order of arrival: 1 for a press, 0 for a release.
std::vector<WParam> gStates;
// It looks but changes nothing: the message goes on to the procedure the button had before.
// gButtonProc must therefore be filled before the subclassed button gets its next message.
LResult SpyProc(Hwnd h, uint32_t m, WParam wp, LParam lp) {
  if (m == kBmSetState) gStates.push_back(wp);
  return CallWindowProc(gButtonProc, h, m, wp, lp);
}

// Fixture with one visible popup as the parent of the controls under test. The popup has no
// caption or border, so its client area starts at its window position, (10, 10) on the screen.
class Controls : public WindowTest {
 protected:
  // The globals outlive a test, so they are reset here, before the parent exists and can receive
  // messages. The class must be registered before CreateWindowEx names it.
  void SetUp() override {
    WindowTest::SetUp();
    gParentBrush = nullptr;
    gDrawn.clear();
    gStates.clear();
    RegisterTestClass("Parent", ParentProc);
    parent_ = CreateWindowEx(0, "Parent", "Parent", kWsPopup | kWsVisible, 10, 10, 400, 300,
                             nullptr, nullptr, nullptr, nullptr);
  }
  // A test that sets gParentBrush hands it over to be deleted here. Setting it to null before the
  // base teardown keeps ParentProc from returning a deleted brush to a late colour request.
  void TearDown() override {
    if (gParentBrush) DeleteObject(HandleCast<Hgdiobj>(gParentBrush));
    gParentBrush = nullptr;
    WindowTest::TearDown();
  }
  // The rectangle is in the parent's client coordinates with right and bottom exclusive, so {10,
  // 10, 110, 40} gives a 100 by 30 control. For a child window the menu argument carries the
  // control id, which comes back in WM_COMMAND.
  Hwnd Make(const char* cls, const char* text, int id, uint32_t style, Rect r) {
    return CreateWindowEx(0, cls, text, kWsChild | kWsVisible | style, r.left, r.top, r.Width(),
                          r.Height(), parent_, HandleFromValue<Hmenu>(static_cast<uintptr_t>(id)),
                          nullptr, nullptr);
  }
  // Counts the control's logged WM_COMMANDs whose high word equals the code. Statics and edits use
  // it too, with their own notification codes. Clear the log first to count from a given step.
  int Clicks(Hwnd control, uint16_t code = kBnClicked) {
    int n = 0;
    for (const Logged& l : Commands(control)) n += HiWord(l.wParam) == code ? 1 : 0;
    return n;
  }
  // Takes a point relative to the control and pumps first, so that pending paints have landed
  // before the desktop is read. The value is 0xRRGGBB, which is why expected system colours pass
  // through ColorRefToRgb.
  uint32_t Pixel(Hwnd control, int x, int y) {
    headless::PumpUntilIdle();
    Point p = ScreenPoint(control, x, y);
    return headless::DesktopPixel(p.x, p.y);
  }
  Hwnd parent_ = nullptr;
};

// ---- Buttons ----

TEST_F(Controls, EachButtonTypeChecksAsItsTypeSaysAndClicksOncePerClick) {
  // The check state expected after the first and second click. Types without "Auto" stay at 0,
  // because changing their state is left to the parent, while an auto radio button stays checked
  // when clicked again.
  struct Case {
    uint32_t type;
    uint32_t afterOne;
    uint32_t afterTwo;
  } cases[] = {{kBsPushButton, 0, 0},  {kBsDefPushButton, 0, 0},
               {kBsCheckBox, 0, 0},    {kBsAutoCheckBox, kBstChecked, kBstUnchecked},
               {kBs3State, 0, 0},      {kBsAuto3State, kBstChecked, kBstIndeterminate},
               {kBsRadioButton, 0, 0}, {kBsAutoRadioButton, kBstChecked, kBstChecked},
               {kBsOwnerDraw, 0, 0},   {kBsAutoCheckBox | kBsPushLike, 1, 0}};
  int id = 10;
  for (const Case& c : cases) {
    Hwnd b = Make("BUTTON", "Press", ++id, c.type, Rect{10, 10, 110, 40});
    ASSERT_NE(b, nullptr);
    // Drops what creating the button and earlier cases logged, so the counts below belong to this
    // button's two clicks.
    Log().clear();
    ClickControl(b);
    headless::PumpUntilIdle();
    EXPECT_EQ(SendMessage(b, kBmGetCheck, 0, 0), static_cast<LResult>(c.afterOne)) << c.type;
    ClickControl(b);
    headless::PumpUntilIdle();
    EXPECT_EQ(SendMessage(b, kBmGetCheck, 0, 0), static_cast<LResult>(c.afterTwo)) << c.type;
    EXPECT_EQ(Clicks(b), 2) << c.type;
    // The second click follows at the same spot and counts as a double click. These three types
    // report it without BS_NOTIFY, in addition to their two ordinary clicks; the others treat it
    // as one more press.
    bool tellsDouble =
        c.type == kBsRadioButton || c.type == kBsAutoRadioButton || c.type == kBsOwnerDraw;
    EXPECT_EQ(Clicks(b, kBnDoubleClicked), tellsDouble ? 1 : 0) << c.type;
    EXPECT_EQ(GetFocus(), b) << c.type;
    // The next case puts its button in the same rectangle, so this one must go or the two would
    // overlap under the mouse.
    DestroyWindow(b);
  }
  // A group box takes no click and lets the mouse through.
  Hwnd group = Make("Button", "Group", 50, kBsGroupBox, Rect{10, 10, 200, 100});
  Log().clear();
  ClickControl(group);
  headless::PumpUntilIdle();
  EXPECT_EQ(Clicks(group), 0);
  EXPECT_EQ(SendMessage(group, kWmNcHitTest, 0, 0), kHtTransparent);
}

// The button is subclassed with SpyProc, so the test sees both the state changes and the clicks
// that come of them.
TEST_F(Controls, AButtonSendsItselfItsPressAndReleaseAndClicksOnlyOnAReleaseInside) {
  Hwnd b = Make("Button", "OK", 1, kBsPushButton, Rect{20, 20, 120, 50});
  // SetWindowLongPtr returns the procedure it replaces, which SpyProc needs to pass messages on.
  gButtonProc = reinterpret_cast<WndProc>(
      SetWindowLongPtr(b, kGwlpWndProc, reinterpret_cast<intptr_t>(SpyProc)));
  Point c = CentreOf(b);
  // Pressed, the button reports BST_PUSHED; moving out and back follows the mouse.
  headless::InjectMouseMove(c.x, c.y);
  headless::InjectMouseButton(0, true);
  headless::PumpUntilIdle();
  EXPECT_EQ(SendMessage(b, kBmGetState, 0, 0) & kBstPushed, kBstPushed);
  // The centre is 50 pixels from the right edge, so 200 further right is well outside. The button
  // must still follow the mouse there while the mouse button is held.
  headless::InjectMouseMove(c.x + 200, c.y);
  headless::PumpUntilIdle();
  EXPECT_EQ(SendMessage(b, kBmGetState, 0, 0) & kBstPushed, 0);
  headless::InjectMouseButton(0, false);  // released outside: no click
  headless::PumpUntilIdle();
  EXPECT_EQ(Clicks(b), 0);
  // The press sends 1, moving out sends 0, and the release outside sends 0 again although the
  // button is already up.
  EXPECT_EQ(gStates, (std::vector<WParam>{1, 0, 0}));
  gStates.clear();
  headless::InjectClick(c.x, c.y);
  headless::PumpUntilIdle();
  EXPECT_EQ(gStates, (std::vector<WParam>{1, 0}));
  EXPECT_EQ(Clicks(b), 1);
  // Space presses and releases too; BM_CLICK is a whole click.
  gStates.clear();
  // The key goes to the focused window, and the mouse click above gave this button the focus.
  headless::InjectKey(kVkSpace, true);
  headless::PumpUntilIdle();
  EXPECT_EQ(SendMessage(b, kBmGetState, 0, 0) & kBstPushed, kBstPushed);
  headless::InjectKey(kVkSpace, false);
  headless::PumpUntilIdle();
  SendMessage(b, kBmClick, 0, 0);
  // Space gives the first 1 and 0 and BM_CLICK the second pair, since both go through BM_SETSTATE
  // like the mouse.
  EXPECT_EQ(gStates, (std::vector<WParam>{1, 0, 1, 0}));
  // One click each from the mouse, the space bar and BM_CLICK; the log has not been cleared in
  // between.
  EXPECT_EQ(Clicks(b), 3);
  // A disabled button ignores all of it.
  EnableWindow(b, false);
  SendMessage(b, kBmClick, 0, 0);
  headless::InjectClick(c.x, c.y);
  headless::PumpUntilIdle();
  EXPECT_EQ(Clicks(b), 3);
}

// WS_GROUP opens a group that runs in creation order up to the next control with that style. A, B
// and C therefore form one group and D starts another.
TEST_F(Controls, AutoRadioButtonsUncheckTheirGroupOnly) {
  Hwnd a = Make("Button", "A", 1, kBsAutoRadioButton | kWsGroup | kWsTabStop, Rect{0, 0, 80, 20});
  Hwnd b = Make("Button", "B", 2, kBsAutoRadioButton, Rect{0, 20, 80, 40});
  Hwnd c = Make("Button", "C", 3, kBsAutoRadioButton, Rect{0, 40, 80, 60});
  Hwnd other = Make("Button", "D", 4, kBsAutoRadioButton | kWsGroup, Rect{0, 60, 80, 80});
  SendMessage(a, kBmSetCheck, kBstChecked, 0);
  SendMessage(other, kBmSetCheck, kBstChecked, 0);
  ClickControl(c);
  headless::PumpUntilIdle();
  EXPECT_EQ(SendMessage(a, kBmGetCheck, 0, 0), 0);
  EXPECT_EQ(SendMessage(b, kBmGetCheck, 0, 0), 0);
  EXPECT_EQ(SendMessage(c, kBmGetCheck, 0, 0), 1);
  EXPECT_EQ(SendMessage(other, kBmGetCheck, 0, 0), 1);
  // Tab stops at the checked button of the group.
  auto stop = [](Hwnd h) { return (GetWindowLong(h, kGwlStyle) & kWsTabStop) != 0; };
  // A was created with WS_TABSTOP and C without it, so the click must have moved the style along
  // with the check.
  EXPECT_FALSE(stop(a));
  EXPECT_TRUE(stop(c));
}

// The buttons are children of the dialog, so their WM_DRAWITEM arrives here and not in ParentProc.
// Returning 1 marks the message as handled.
intptr_t DrawingProc(Hwnd, uint32_t m, WParam, LParam lp) {
  if (m != kWmDrawItem) return 0;
  gDrawn.push_back(*reinterpret_cast<DrawItemStruct*>(lp));
  return 1;
}

TEST_F(Controls, OwnerDrawnButtonsAskTheParentWithTheirState) {
  DialogTemplate t = Template(0, 0, 200, 100, "Owner",
                              {Item("Button", "", 7, kBsOwnerDraw, Rect{10, 10, 90, 40}),
                               Item("Button", "", 8, kBsOwnerDraw, Rect{100, 10, 180, 40})});
  // DrawingProc answers 0 to WM_INITDIALOG, so the dialog manager sets no focus and the first case
  // can expect a state of 0.
  Hwnd d = CreateDialogIndirectParam(nullptr, &t, parent_, DrawingProc, 0);
  ASSERT_NE(d, nullptr);
  // Makes button 8 the default, which is where ODS_DEFAULT in the last case comes from.
  SendMessage(d, kDmSetDefId, 8, 0);
  headless::PumpUntilIdle();
  struct Case {
    int id;
    std::function<void(Hwnd)> act;
    uint32_t state;
  } cases[] = {{7, [](Hwnd) {}, 0},
               {7, [](Hwnd b) { SendMessage(b, kBmSetState, 1, 0); }, kOdsSelected},
               {7, [](Hwnd b) { SetFocus(b); }, kOdsSelected | kOdsFocus},
               {8, [](Hwnd b) { EnableWindow(b, false); }, kOdsDisabled | kOdsDefault}};
  // The cases build on each other and must run in this order. Button 7 is never released after the
  // second case, so the third expects it selected as well as focused.
  for (const Case& c : cases) {
    Hwnd b = GetDlgItem(d, c.id);
    c.act(b);
    // Cleared after the action, which may have caused drawing of its own. What follows must be the
    // single full redraw asked for by InvalidateRect.
    gDrawn.clear();
    InvalidateRect(b, nullptr, false);
    headless::PumpUntilIdle();
    ASSERT_EQ(gDrawn.size(), 1u) << c.id;
    EXPECT_EQ(gDrawn[0].CtlType, kOdtButton);
    EXPECT_EQ(gDrawn[0].CtlID, static_cast<uint32_t>(c.id));
    EXPECT_EQ(gDrawn[0].itemAction, kOdaDrawEntire);
    EXPECT_EQ(gDrawn[0].itemState, c.state) << c.id;
    EXPECT_EQ(gDrawn[0].hwndItem, b);
    EXPECT_EQ(gDrawn[0].rcItem, (Rect{0, 0, 80, 30}));
  }
}

// The push button is 100 by 30, so (0, 0) and (99, 29) are its outermost corner pixels. Raised, it
// is light at the top left and dark at the bottom right; pressed, the bottom right turns to the
// highlight colour.
TEST_F(Controls, PushButtonsDrawRaisedAndSunkenAndCheckBoxesAMark) {
  Hwnd push = Make("Button", "", 1, kBsPushButton, Rect{10, 10, 110, 40});
  Hwnd check = Make("Button", "", 2, kBsCheckBox, Rect{10, 60, 110, 80});
  uint32_t face = ColorRefToRgb(GetSysColor(kColor3dFace));
  uint32_t light = ColorRefToRgb(GetSysColor(kColor3dLight));
  uint32_t dark = ColorRefToRgb(GetSysColor(kColor3dDkShadow));
  EXPECT_EQ(Pixel(push, 50, 15), face);
  EXPECT_EQ(Pixel(push, 0, 0), light);
  EXPECT_EQ(Pixel(push, 99, 29), dark);
  SendMessage(push, kBmSetState, 1, 0);
  EXPECT_NE(Pixel(push, 0, 0), light);
  EXPECT_EQ(Pixel(push, 99, 29), ColorRefToRgb(GetSysColor(kColor3dHighlight)));
  // The check mark's middle pixel is ink only while checked.
  uint32_t window = ColorRefToRgb(GetSysColor(kColorWindow));
  // The point is (5, 10) within the control. It shows the window colour while unchecked, so the
  // sample lies inside the box and not on the button face.
  int markX = 5, markY = 3 + 7;
  EXPECT_EQ(Pixel(check, markX, markY), window);
  SendMessage(check, kBmSetCheck, kBstChecked, 0);
  EXPECT_EQ(Pixel(check, markX, markY), ColorRefToRgb(GetSysColor(kColorWindowText)));
}

TEST_F(Controls, ButtonPicturesAndTheNoticesOfBsNotify) {
  Hwnd b = Make("Button", "", 5, kBsPushButton | kBsBitmap | kBsNotify, Rect{10, 10, 110, 50});
  Hwnd other = Make("Button", "", 6, kBsPushButton, Rect{10, 60, 110, 90});
  Hdc screen = GetDC(nullptr);
  Hbitmap picture = CreateCompatibleBitmap(screen, 20, 10);
  Hdc memory = CreateCompatibleDC(screen);
  // The previous bitmap is kept so that it can be selected back before the DC is deleted. That
  // frees the picture from the DC for use by the button.
  Hgdiobj old = SelectObject(memory, HandleCast<Hgdiobj>(picture));
  Rect all{0, 0, 20, 10};
  Hbrush red = CreateSolidBrush(Rgb(200, 0, 0));
  FillRect(memory, &all, red);
  SelectObject(memory, old);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  DeleteObject(HandleCast<Hgdiobj>(red));
  // BM_SETIMAGE returns the image it replaces, and a new button has none.
  EXPECT_EQ(SendMessage(b, kBmSetImage, kImageBitmap, reinterpret_cast<LParam>(picture)), 0);
  EXPECT_EQ(SendMessage(b, kBmGetImage, kImageBitmap, 0), reinterpret_cast<LResult>(picture));
  // The image type must match: a button holding a bitmap has no icon to give.
  EXPECT_EQ(SendMessage(b, kBmGetImage, kImageIcon, 0), 0);
  // The picture is centred in the face; the corners keep the face colour.
  EXPECT_EQ(Pixel(b, 50, 20), 0xC80000u);
  // The picture is 20 by 10 in a face of 100 by 40, so centred it covers columns 40 to 59 and rows
  // 15 to 24. (50, 20) falls inside it and (10, 5) outside.
  EXPECT_EQ(Pixel(b, 10, 5), ColorRefToRgb(GetSysColor(kColor3dFace)));
  Log().clear();
  SetFocus(b);
  SendMessage(b, kBmSetState, 1, 0);
  SendMessage(b, kBmSetState, 0, 0);
  SetFocus(other);
  std::vector<uint16_t> notices;
  for (const Logged& l : Commands(b)) notices.push_back(HiWord(l.wParam));
  // Each of the four steps above yields one notice, in the same order. BS_NOTIFY is what makes a
  // push button report them.
  EXPECT_EQ(notices, (std::vector<uint16_t>{kBnSetFocus, kBnHilite, kBnUnhilite, kBnKillFocus}));
  // The test still owns the bitmap it gave to the button, so the button goes first and the bitmap
  // is deleted after its last user.
  DestroyWindow(b);
  DeleteObject(HandleCast<Hgdiobj>(picture));
}

// ---- Statics ----

TEST_F(Controls, StaticsLetClicksThroughUnlessTheyNotifyAndTakeTheParentsColours) {
  // The two class names differ in case on purpose or not, yet both must create a static, since
  // class names are matched without regard to case.
  Hwnd plain = Make("Static", "Label", 1, kSsLeft, Rect{10, 10, 110, 30});
  Hwnd notify = Make("static", "Link", 2, kSsLeft | kSsNotify, Rect{10, 40, 110, 60});
  // A transparent hit test makes the system look for the window underneath, which is how a click
  // on the label ends up at the parent.
  EXPECT_EQ(SendMessage(plain, kWmNcHitTest, 0, 0), kHtTransparent);
  EXPECT_EQ(SendMessage(notify, kWmNcHitTest, 0, 0), kHtClient);
  Log().clear();
  ClickControl(plain);
  ClickControl(notify);
  headless::PumpUntilIdle();
  EXPECT_EQ(Clicks(plain, kStnClicked), 0);
  EXPECT_EQ(Clicks(notify, kStnClicked), 1);
  // The click on the plain label reached the parent.
  bool parentClicked = false;
  for (const Logged& l : Entries(kWmLButtonDown)) parentClicked |= l.hwnd == parent_;
  EXPECT_TRUE(parentClicked);
  // Set only now, so the clicks above ran with the default colours. TearDown deletes the brush.
  gParentBrush = CreateSolidBrush(Rgb(0, 128, 0));
  Log().clear();
  InvalidateRect(plain, nullptr, true);
  // (98, 18) is near the bottom right corner of a 100 by 20 label, clear of its left-aligned text,
  // so it shows the bare brush. Green 128 reads as 0x80.
  EXPECT_EQ(Pixel(plain, 98, 18), 0x008000u);
  std::vector<Logged> asked = Entries(kWmCtlColorStatic);
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ(reinterpret_cast<Hwnd>(asked[0].lParam), plain);
}

// Nothing is drawn into the bitmap, as the callers need just its handle and size. The caller
// deletes it.
Hbitmap SolidBitmap(int width, int height) {
  Hdc screen = GetDC(nullptr);
  Hbitmap bitmap = CreateCompatibleBitmap(screen, width, height);
  ReleaseDC(nullptr, screen);
  return bitmap;
}

// A 20 by 10 picture shrinks the 100 by 60 static to {50, 20, 70, 30}. With SS_RIGHTJUST the right
// edge stays at 150, so the left moves to 130; with SS_CENTERIMAGE the control keeps its size.
TEST_F(Controls, PictureStaticsTakeThePictureSizeUnlessCentred) {
  struct Case {
    uint32_t style;
    Rect expected;  // in the parent's client area
  } cases[] = {{kSsBitmap, Rect{50, 20, 70, 30}},
               {kSsBitmap | kSsRightJust, Rect{130, 20, 150, 30}},
               {kSsBitmap | kSsCenterImage, Rect{50, 20, 150, 80}}};
  for (const Case& c : cases) {
    Hwnd s = Make("Static", "", 3, c.style, Rect{50, 20, 150, 80});
    Hbitmap bitmap = SolidBitmap(20, 10);
    EXPECT_EQ(SendMessage(s, kStmSetImage, kImageBitmap, reinterpret_cast<LParam>(bitmap)), 0);
    EXPECT_EQ(SendMessage(s, kStmGetImage, kImageBitmap, 0), reinterpret_cast<LResult>(bitmap));
    Rect r;
    GetWindowRect(s, &r);
    Point topLeft{r.left, r.top};
    ScreenToClient(parent_, &topLeft);
    // ScreenToClient converted just one point, so the whole rectangle is shifted by the same
    // difference. With the parent at (10, 10), a left edge of 60 becomes 50.
    OffsetRect(&r, topLeft.x - r.left, topLeft.y - r.top);
    EXPECT_EQ(r, c.expected) << c.style;
    DestroyWindow(s);
    DeleteObject(HandleCast<Hgdiobj>(bitmap));
  }
  Hwnd icon = Make("Static", "", 4, kSsIcon, Rect{0, 0, 10, 10});
  Hicon picture = LoadIcon(nullptr, MakeIntResource(kIdiQuestion));
  // STM_SETICON takes the handle in wParam, whereas STM_SETIMAGE takes it in lParam.
  SendMessage(icon, kStmSetIcon, reinterpret_cast<WParam>(picture), 0);
  EXPECT_EQ(SendMessage(icon, kStmGetIcon, 0, 0), reinterpret_cast<LResult>(picture));
  Rect r;
  GetClientRect(icon, &r);
  // The control was made 10 pixels wide, so this width shows that it grew to the icon's size.
  EXPECT_EQ(r.Width(), GetSystemMetrics(kSmCxIcon));
}

// The pixels of a control as the desktop shows them, row by row.
std::vector<uint32_t> ControlPixels(Hwnd control, int* width) {
  // Pumping comes before both the pixels and the rectangle are fetched, so the two describe the
  // same settled screen.
  headless::PumpUntilIdle();
  int w = 0, h = 0;
  const std::vector<uint32_t>& desktop = headless::DesktopPixels(&w, &h);
  Rect r;
  GetWindowRect(control, &r);
  std::vector<uint32_t> out;
  // The desktop is stored row by row, w pixels to a row, so (x, y) is at y * w + x. The control
  // must lie wholly on the desktop, as the indices are not clipped.
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x)
      out.push_back(
          desktop[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)]);
  *width = r.Width();
  return out;
}

// Rows of a control that hold ink (any pixel unlike its bottom-right corner).
int InkRows(Hwnd control, int* rightmost) {
  int width = 0;
  std::vector<uint32_t> pixels = ControlPixels(control, &width);
  // The corner pixel stands for the background, so the text must not reach it, and the control
  // must not be empty.
  uint32_t background = pixels.back();
  int rows = 0;
  *rightmost = -1;
  for (size_t y = 0; y * static_cast<size_t>(width) < pixels.size(); ++y) {
    bool ink = false;
    for (int x = 0; x < width; ++x) {
      if (pixels[y * static_cast<size_t>(width) + static_cast<size_t>(x)] != background) {
        ink = true;
        *rightmost = std::max(*rightmost, x);
      }
    }
    // A row counts once however many ink pixels it has. A control without ink gives 0 rows and a
    // rightmost column of -1.
    rows += ink ? 1 : 0;
  }
  return rows;
}

TEST_F(Controls, StaticTextStylesWrapCutAndShortenDeterministically) {
  const char* text = "The quick brown fox jumps over the lazy dog near the runway";
  int right = 0;
  struct Case {
    uint32_t style;
    bool wraps;
  } cases[] = {{kSsLeft, true},    {kSsLeftNoWordWrap, false},
               {kSsSimple, false}, {kSsLeftNoWordWrap | kSsEndEllipsis, false},
               {kSsCenter, true},  {kSsRight, true}};
  int oneLine = 0;
  for (const Case& c : cases) {
    Hwnd s = Make("Static", text, 5, c.style, Rect{10, 10, 130, 90});
    int rows = InkRows(s, &right);
    if (!oneLine && !c.wraps) oneLine = rows;
    EXPECT_GT(rows, 0) << c.style;
    // The control is 120 by 80, too narrow for the sentence on one line. Wrapping styles must
    // therefore ink more than 16 rows, and single-line styles fewer.
    if (c.wraps) {
      EXPECT_GT(rows, 2 * 8) << c.style;  // more than one line of a 12-pixel font
    } else {
      EXPECT_LT(rows, 16) << c.style;
    }
    DestroyWindow(s);
  }
  // The ellipsis shows as the last ink near the right edge; the same text draws the same
  // pixels each time.
  Hwnd path = Make("Static", "C:\\Velantro\\Flights\\Europe\\Paris\\startup.flt", 6,
                   kSsLeftNoWordWrap | kSsPathEllipsis | kSsNoPrefix, Rect{10, 10, 130, 30});
  InkRows(path, &right);
  EXPECT_GT(right, 100);
  int width = 0;
  // The first capture is compared with one taken after a full erase and repaint, so drawing that
  // depended on earlier contents would show up.
  std::vector<uint32_t> first = ControlPixels(path, &width);
  InvalidateRect(path, nullptr, true);
  EXPECT_EQ(ControlPixels(path, &width), first);
}

// ---- Edits ----

std::string TextOfControl(Hwnd h) {
  // Holds 63 characters and the terminator; GetWindowText cuts longer text to fit.
  char text[64];
  GetWindowText(h, text, sizeof text);
  return text;
}

TEST_F(Controls, EditsTypeWithinTheirLimitStyleAndWidth) {
  struct Case {
    uint32_t style;
    uint32_t limit;
    const char* typed;
    const char* expected;
    // Only whether this is zero matters below. In the last case five of sixteen letters fit, which
    // leaves 11 refused.
    int maxText;
  } cases[] = {{kEsAutoHScroll, 0, "abc", "abc", 0},
               {kEsAutoHScroll, 3, "abcd", "abc", 1},
               {kEsAutoHScroll | kEsNumber, 0, "1a2", "12", 0},
               {kEsAutoHScroll | kEsUpperCase, 0, "aB", "AB", 0},
               {kEsAutoHScroll | kEsReadOnly, 0, "x", "", 0},
               {kEsAutoHScroll, 0, "ab\bc", "ac", 0},
               // Without ES_AUTOHSCROLL the text must fit the control.
               {0, 0, "WWWWWWWWWWWWWWWW", "WWWWW", 11}};
  for (const Case& c : cases) {
    Hwnd e = Make("Edit", "", 9, kWsBorder | c.style, Rect{10, 10, 80, 32});
    // A limit of 0 in the table means the message is not sent and the edit keeps its default.
    if (c.limit) SendMessage(e, kEmLimitText, c.limit, 0);
    SetFocus(e);
    Log().clear();
    // The characters go straight to the edit as WM_CHAR, without the input queue. The cast to
    // uint8_t keeps a byte above 127 from becoming a negative number.
    for (const char* p = c.typed; *p; ++p) SendMessage(e, kWmChar, static_cast<uint8_t>(*p), 1);
    std::string got = TextOfControl(e);
    // This compares a prefix, so the edit without ES_AUTOHSCROLL may hold more letters than the
    // five listed. For the read-only case the prefix is empty and proves nothing; the exact
    // comparison below does that work.
    EXPECT_EQ(got.substr(0, std::string(c.expected).size()), c.expected) << c.typed;
    if (c.style & kEsAutoHScroll) {
      EXPECT_EQ(got, c.expected) << c.typed;
    }
    EXPECT_EQ(Clicks(e, kEnMaxText) > 0, c.maxText > 0) << c.typed;
    DestroyWindow(e);
  }
  EXPECT_EQ(SendMessage(Make("Edit", "", 9, 0, Rect{0, 0, 9, 9}), kEmGetLimitText, 0, 0),
            static_cast<LResult>(kEditDefaultLimit));
}

TEST_F(Controls, EditSelectionKeysAndNotices) {
  Hwnd e = Make("Edit", "abcd", 9, kWsBorder | kEsAutoHScroll, Rect{10, 10, 200, 32});
  Hwnd other = Make("Button", "B", 2, kBsPushButton, Rect{10, 50, 80, 70});
  SetFocus(e);
  Log().clear();
  SendMessage(e, kEmSetSel, 1, 3);
  // Starting values that the selection cannot have, so both must be written by EM_GETSEL to pass.
  uint32_t start = 9, end = 9;
  SendMessage(e, kEmGetSel, reinterpret_cast<WParam>(&start), reinterpret_cast<LParam>(&end));
  EXPECT_EQ(start, 1u);
  EXPECT_EQ(end, 3u);
  // The selection 1 to 3 covers "bc", its end being exclusive. Typing replaces it, so "abcd"
  // becomes "aXd" with a single EN_CHANGE.
  SendMessage(e, kWmChar, 'X', 1);
  EXPECT_EQ(TextOfControl(e), "aXd");
  EXPECT_EQ(Clicks(e, kEnChange), 1);
  // Keys: Home, Shift+End selects everything, Delete removes it; -1 ends at the text's end.
  headless::InjectKeyPress(kVkHome);
  headless::InjectKey(kVkShift, true);
  headless::InjectKeyPress(kVkEnd);
  headless::InjectKey(kVkShift, false);
  headless::PumpUntilIdle();
  // Without pointers EM_GETSEL packs the start into the low word and the end into the high word.
  EXPECT_EQ(SendMessage(e, kEmGetSel, 0, 0), MakeLResult(0, 3));
  headless::InjectKeyPress(kVkDelete);
  headless::PumpUntilIdle();
  EXPECT_EQ(TextOfControl(e), "");
  SetWindowText(e, "hello");
  // Setting the text from outside puts the caret back at the start and leaves the modified flag
  // clear, unlike EM_REPLACESEL below.
  EXPECT_EQ(SendMessage(e, kEmGetSel, 0, 0), MakeLResult(0, 0));
  EXPECT_EQ(SendMessage(e, kEmGetModify, 0, 0), 0);
  SendMessage(e, kEmSetSel, 2, static_cast<LParam>(-1));
  EXPECT_EQ(SendMessage(e, kEmGetSel, 0, 0), MakeLResult(2, 5));
  SendMessage(e, kEmReplaceSel, 0, reinterpret_cast<LParam>("y"));
  // The selection 2 to 5 covers "llo", so "he" and "y" remain.
  EXPECT_EQ(TextOfControl(e), "hey");
  EXPECT_EQ(SendMessage(e, kEmGetModify, 0, 0), 1);
  // Focus notices, the way the weather dialogs clamp their values.
  Log().clear();
  SetFocus(other);
  SetFocus(e);
  EXPECT_EQ(Clicks(e, kEnKillFocus), 1);
  EXPECT_EQ(Clicks(e, kEnSetFocus), 1);
  // Typing through the keyboard reaches the edit as characters.
  headless::InjectChar('!');
  headless::PumpUntilIdle();
  // The character lands at the end, so the caret set by the replacement has survived losing and
  // regaining the focus.
  EXPECT_EQ(TextOfControl(e), "hey!");
}

TEST_F(Controls, EditsTakeTheParentsColoursAndDrawACaretWhileFocused) {
  Hwnd e = Make("Edit", "", 9, kWsBorder | kEsAutoHScroll, Rect{10, 10, 110, 34});
  Hwnd ro = Make("Edit", "", 10, kWsBorder | kEsReadOnly, Rect{10, 40, 110, 64});
  Log().clear();
  // Make does not pump, so the first paints are still pending and their colour requests land in
  // the freshly cleared log. The read-only edit asks with WM_CTLCOLORSTATIC, as a static would.
  headless::PumpUntilIdle();
  bool editAsked = false, staticAsked = false;
  for (const Logged& l : Entries(kWmCtlColorEdit))
    editAsked |= reinterpret_cast<Hwnd>(l.lParam) == e;
  for (const Logged& l : Entries(kWmCtlColorStatic))
    staticAsked |= reinterpret_cast<Hwnd>(l.lParam) == ro;
  EXPECT_TRUE(editAsked);
  EXPECT_TRUE(staticAsked);
  // The caret: a bar at the text's start while the edit has the focus.
  uint32_t window = ColorRefToRgb(GetSysColor(kColorWindow));
  // The same pixel is read before and after SetFocus. The edit is empty, so ink there can only be
  // the caret.
  EXPECT_EQ(Pixel(e, 2, 11), window);
  SetFocus(e);
  EXPECT_EQ(Pixel(e, 2, 11), ColorRefToRgb(GetSysColor(kColorWindowText)));
  // A click puts the caret where it lands; a click right of the text at its end.
  SetWindowText(e, "abc");
  Point p = ScreenPoint(e, 90, 10);
  headless::InjectClick(p.x, p.y);
  headless::PumpUntilIdle();
  // The click is far to the right of "abc", so start and end are both 3, an empty selection after
  // the last character.
  EXPECT_EQ(SendMessage(e, kEmGetSel, 0, 0), MakeLResult(3, 3));
}

}  // namespace
}  // namespace plat::testing

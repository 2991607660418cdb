// Menus and accelerators: the menu calls, the menu bar and pop-ups tracked with the mouse
// and the keyboard, and keys turned into commands.
#include <functional>

#include "platform/tests/WindowTestSupport.h"

namespace plat::testing {
namespace {

class Menus : public WindowTest {
 protected:
  // File (Open 101, separator, Exit 168 grayed), View (four radio items 1663-1666), Help.
  static Hmenu BuildMenu() {
    // The third bar item is a plain command without a pop-up, which the tests use to compare both
    // kinds. Once attached, the pop-ups belong to the bar and go when it is destroyed.
    Hmenu bar = CreateMenu();
    Hmenu file = CreatePopupMenu();
    AppendMenu(file, kMfString, 101, "&Open...\tCtrl+O");
    AppendMenu(file, kMfSeparator, 0, nullptr);
    AppendMenu(file, kMfString | kMfGrayed, 168, "E&xit");
    Hmenu view = CreatePopupMenu();
    AppendMenu(view, kMfString, 1663, "&Cockpit");
    AppendMenu(view, kMfString, 1664, "&Spot");
    AppendMenu(view, kMfString, 1665, "&Tower");
    AppendMenu(view, kMfString, 1666, "&Map");
    AppendMenu(bar, kMfPopup, HandleValue(file), "&File");
    AppendMenu(bar, kMfPopup, HandleValue(view), "&View");
    AppendMenu(bar, kMfString, 545, "&About");
    return bar;
  }
  static Hwnd MainWindow(Hmenu menu) {
    return CreateWindowEx(0, "Main", "Velantro 07 Demo", 0xB0000 | kWsVisible, 0, 0, 646, 524,
                          nullptr, menu, nullptr, nullptr);
  }
  // Screen point of bar item i (items laid out left to right from the frame).
  static Point BarItem(Hwnd w, int x) {
    // The argument is a pixel offset along the bar, not an item index; 8 falls on File.
    // Vertically, 3 passes the frame, 19 the caption, and 9 reaches into the bar's row.
    Rect r;
    GetWindowRect(w, &r);
    return Point{r.left + 3 + x, r.top + 3 + 19 + 9};
  }
  // Null means that no pop-up is open, so this also serves as the test for an open menu.
  static Hwnd OpenPopup() { return FindWindow(MakeIntAtom(kMenuClassAtom), nullptr); }
  // Screen point of item i of the open pop-up (frame 3, items 18 high; separators 9).
  static Point PopupItem(int top) {
    // The argument is the distance from the first item's top edge to the wanted one's: 0 for the
    // first item, 18 for the second, 27 for one below an item and a separator. Call it only while
    // a pop-up is open, because the point is taken from that window's rectangle.
    Rect r;
    GetWindowRect(OpenPopup(), &r);
    return Point{r.left + 20, r.top + 3 + top + 9};
  }
};

TEST_F(Menus, ItemsAreReadAndChangedByPositionAndCommand) {
  Hmenu bar = BuildMenu();
  EXPECT_EQ(GetMenuItemCount(bar), 3);
  Hmenu file = GetSubMenu(bar, 0);
  Hmenu view = GetSubMenu(bar, 1);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(GetSubMenu(bar, 2), nullptr);
  EXPECT_EQ(GetMenuItemID(bar, 2), 545u);
  // An item that opens a pop-up has no command id, so the answer is all bits set.
  EXPECT_EQ(GetMenuItemID(bar, 0), 0xFFFFFFFFu);
  char text[64];
  // The length leaves out the terminator but counts the ampersand: "&View" is 5.
  EXPECT_EQ(GetMenuString(bar, 1, text, sizeof text, kMfByPosition), 5);
  EXPECT_STREQ(text, "&View");
  EXPECT_EQ(GetMenuString(bar, 101, text, sizeof text, kMfByCommand),
            15);  // found inside the File pop-up
  EXPECT_EQ(GetMenuState(bar, 168, kMfByCommand) & kMfGrayed, kMfGrayed);
  EXPECT_EQ(GetMenuState(bar, 0, kMfByPosition) >> 8, 3u);  // a pop-up's state holds its item count
  EXPECT_EQ(GetMenuState(file, 1, kMfByPosition) & kMfSeparator, kMfSeparator);
  // The result is the state before the call, not after it. The first call therefore answers
  // unchecked and the second, which clears the mark, answers checked. An unknown id answers all
  // bits set.
  EXPECT_EQ(CheckMenuItem(bar, 101, kMfByCommand | kMfChecked), kMfUnchecked);
  EXPECT_EQ(CheckMenuItem(bar, 101, kMfByCommand | kMfUnchecked), kMfChecked);
  EXPECT_EQ(CheckMenuItem(bar, 9999, kMfByCommand), 0xFFFFFFFFu);
  EXPECT_EQ(EnableMenuItem(bar, 168, kMfByCommand | kMfEnabled), static_cast<int>(kMfGrayed));
  EXPECT_EQ(EnableMenuItem(bar, 9999, kMfByCommand), -1);
  // The mark goes to the third item of the group, id 1665, found below at position 2, and the item
  // at position 0 stays unmarked.
  EXPECT_TRUE(CheckMenuRadioItem(view, 1663, 1666, 1665, kMfByCommand));
  MenuItemInfo info;
  info.fMask = kMiimState | kMiimType | kMiimId;
  ASSERT_TRUE(GetMenuItemInfo(view, 2, true, &info));
  EXPECT_EQ(info.wID, 1665u);
  EXPECT_NE(info.fState & kMfsChecked, 0u);
  EXPECT_NE(info.fType & kMftRadioCheck, 0u);
  ASSERT_TRUE(GetMenuItemInfo(view, 0, true, &info));
  EXPECT_EQ(info.fState & kMfsChecked, 0u);
  // Starting from a fresh structure keeps the fields of the earlier query out of this one. The
  // text is written to the caller's buffer, so both its address and its size have to be set before
  // the call.
  info = MenuItemInfo{};
  info.fMask = kMiimSubmenu | kMiimString;
  info.dwTypeData = text;
  info.cch = sizeof text;
  ASSERT_TRUE(GetMenuItemInfo(bar, 0, true, &info));
  EXPECT_EQ(info.hSubMenu, file);
  EXPECT_STREQ(text, "&File");
  // A search by command from the bar reaches into the pop-ups, so the item leaves File, which
  // drops from three items to two.
  EXPECT_TRUE(DeleteMenu(bar, 101, kMfByCommand));
  EXPECT_EQ(GetMenuItemCount(file), 2);
  // Destroying a menu takes its pop-ups with it.
  EXPECT_TRUE(DestroyMenu(bar));
  EXPECT_FALSE(IsMenu(file));
  // A destroyed handle is answered with a failure value by each call: -1 for the count, false or
  // null for the others.
  EXPECT_EQ(GetMenuItemCount(bar), -1);
  EXPECT_FALSE(AppendMenu(bar, kMfString, 1, "x"));
  EXPECT_FALSE(DestroyMenu(bar));
  EXPECT_EQ(GetSubMenu(bar, 0), nullptr);
}

// Serves one menu and one accelerator table, both by string name, and answers false for anything
// else, which the load calls turn into null.
struct TinyProvider : ResourceProvider {
  bool LoadMenuTemplate(Hinstance, const char* name, MenuTemplate* out) override {
    // The integer check has to come first: an integer resource name is a number in pointer form,
    // and building a string from it would read memory at that address.
    if (IsIntResource(name) || std::string(name) != "MAINPULLDOWN") return false;
    MenuTemplateItem file;
    file.flags = kMfPopup;
    file.text = "&File";
    MenuTemplateItem exit;
    exit.id = 168;
    exit.text = "E&xit";
    // The lists store copies, so the child must be added to File before File is added to the
    // template; a later change to the local would be lost.
    file.children.push_back(exit);
    out->items.push_back(file);
    return true;
  }
  bool LoadAcceleratorTable(Hinstance, const char* name, std::vector<Accel>* out) override {
    if (IsIntResource(name) || std::string(name) != "KESTROACCEL") return false;
    out->push_back(Accel{static_cast<uint8_t>(kFVirtKey | kFControl), 'O', 109});
    return true;
  }
};

TEST_F(Menus, MenusAndAcceleratorsLoadThroughTheResourceProvider) {
  TinyProvider provider;
  SetResourceProvider(&provider);
  // The provider ignores the module handle, so any non-null value will do and its own address is
  // used.
  Hinstance module = reinterpret_cast<Hinstance>(&provider);
  Hmenu menu = LoadMenu(module, "MAINPULLDOWN");
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(GetMenuItemID(GetSubMenu(menu, 0), 0), 168u);
  EXPECT_EQ(LoadMenu(module, "NOSUCHMENU"), nullptr);
  Haccel table = LoadAccelerators(module, "KESTROACCEL");
  ASSERT_NE(table, nullptr);
  Accel copy[4];
  // The array has room for four entries, but the result is the number copied, one.
  EXPECT_EQ(CopyAcceleratorTable(table, copy, 4), 1);
  EXPECT_EQ(copy[0].cmd, 109);
  EXPECT_EQ(LoadAccelerators(module, "OTHER"), nullptr);
  // The provider is a local of this test and must be unregistered before it goes out of scope.
  // What was loaded earlier stays valid without it and still has to be destroyed.
  SetResourceProvider(nullptr);
  EXPECT_EQ(LoadMenu(module, "MAINPULLDOWN"), nullptr);
  DestroyMenu(menu);
  EXPECT_TRUE(DestroyAcceleratorTable(table));
  EXPECT_FALSE(DestroyAcceleratorTable(table));
}

TEST_F(Menus, AClickOnTheMenuBarOpensItAndAChoiceBecomesACommand) {
  RegisterTestClass("Main");
  Hmenu bar = BuildMenu();
  Hmenu file = GetSubMenu(bar, 0);
  Hwnd w = MainWindow(bar);
  headless::PumpUntilIdle();
  Point fileItem = BarItem(w, 8);
  // Confirms that the computed point really lies on the menu bar, so that a wrong offset fails
  // here and not in the steps below.
  ASSERT_EQ(SendMessage(w, kWmNcHitTest, 0, PointToLParam(fileItem)), kHtMenu);
  uint32_t menuColor = 0, pressed = 0;
  // An open menu runs its own loop inside the pump call, so the test can act on it only through
  // the modal hook, which takes these steps one after another. The steps hold references to
  // locals, which must live until the pump returns.
  Steps steps;
  steps.steps = {
      [] { headless::InjectMouseButton(0, false); },  // released over the bar: the menu stays open
      [&] {
        ASSERT_NE(OpenPopup(), nullptr);
        Rect r;
        GetWindowRect(OpenPopup(), &r);
        // Both pixels are read before the pointer moves onto the item, since its highlight could
        // change the colour. The first lies near the right edge of the pop-up, clear of the item
        // text; the second is near the top left corner of the bar item, where a pressed edge
        // shows.
        menuColor = headless::DesktopPixel(r.left + r.Width() - 8, r.top + 12);
        pressed = headless::DesktopPixel(fileItem.x - 7, fileItem.y - 9);
        Point open = PopupItem(0);
        headless::InjectMouseMove(open.x, open.y);
      },
      [&] {
        Point open = PopupItem(0);
        headless::InjectClick(open.x, open.y);
      },
  };
  headless::SetModalHook(Drive, &steps);
  // Creating the window has already logged messages; clearing here leaves only what the click
  // causes.
  Log().clear();
  headless::InjectMouseMove(fileItem.x, fileItem.y);
  headless::InjectMouseButton(0, true);
  headless::PumpUntilIdle();
  EXPECT_EQ(OpenPopup(), nullptr);
  EXPECT_EQ(menuColor, 0xC0C0C0u);  // the pop-up was on the desktop
  EXPECT_NE(pressed, 0xC0C0C0u);    // and its bar item drawn pressed
  // The number of select messages depends on how the pointer moves, so only a minimum size and
  // both ends of the sequence are checked. The command comes after the loop has ended, so its
  // handler runs with the menu already closed.
  std::vector<uint32_t> order = Messages(w, {kWmEnterMenuLoop, kWmInitMenu, kWmInitMenuPopup,
                                             kWmMenuSelect, kWmExitMenuLoop, kWmCommand});
  ASSERT_GE(order.size(), 7u);
  EXPECT_EQ(order[0], kWmEnterMenuLoop);
  EXPECT_EQ(order[1], kWmInitMenu);
  EXPECT_EQ(order.back(), kWmCommand);
  EXPECT_EQ(order[order.size() - 2], kWmExitMenuLoop);
  EXPECT_EQ(Entries(kWmInitMenu)[0].wParam, reinterpret_cast<WParam>(bar));
  EXPECT_EQ(Entries(kWmInitMenuPopup)[0].wParam, reinterpret_cast<WParam>(file));
  std::vector<Logged> selects = Entries(kWmMenuSelect);
  // The bar item by position with MF_POPUP, the item by id, then the close (0xFFFF, no menu).
  EXPECT_EQ(LoWord(selects[0].wParam), 0);
  EXPECT_NE(HiWord(selects[0].wParam) & kMfPopup, 0);
  EXPECT_EQ(selects[0].lParam, reinterpret_cast<LParam>(bar));
  // The selection of Open may sit anywhere between the first and last entries, so the whole list
  // is searched for it.
  bool sawOpen = false;
  for (const Logged& l : selects)
    sawOpen |= LoWord(l.wParam) == 101 && l.lParam == reinterpret_cast<LParam>(file);
  EXPECT_TRUE(sawOpen);
  EXPECT_EQ(HiWord(selects.back().wParam), 0xFFFF);
  EXPECT_EQ(selects.back().lParam, 0);
  std::vector<Logged> commands = Entries(kWmCommand);
  ASSERT_EQ(commands.size(), 1u);
  // The whole value is the id, with a high word of 0. A command from an accelerator carries 1
  // there instead.
  EXPECT_EQ(commands[0].wParam, 101u);
  // The menu must not keep the mouse capture after it closes.
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(Menus, GrayedItemsAndClicksOutsideChooseNothing) {
  RegisterTestClass("Main");
  Hmenu bar = BuildMenu();
  Hwnd w = MainWindow(bar);
  headless::PumpUntilIdle();
  Point fileItem = BarItem(w, 8);
  Steps steps;
  steps.steps = {
      [] { headless::InjectMouseButton(0, false); },
      [] {
        // The offset is 27: 18 for Open and 9 for the separator.
        Point exit = PopupItem(18 + 9);  // below Open and the separator
        headless::InjectClick(exit.x, exit.y);
      },
      [] { headless::InjectClick(600, 400); },  // far outside: the menu closes
  };
  headless::SetModalHook(Drive, &steps);
  Log().clear();
  headless::InjectMouseMove(fileItem.x, fileItem.y);
  headless::InjectMouseButton(0, true);
  headless::PumpUntilIdle();
  // The third step runs only if the menu is still open after the second, so this count shows that
  // a click on a grayed item neither chooses it nor closes the menu.
  EXPECT_EQ(steps.next, 3u);
  EXPECT_TRUE(Entries(kWmCommand).empty());
  EXPECT_EQ(Messages(w, {kWmExitMenuLoop}).size(), 1u);
}

TEST_F(Menus, TheKeyboardOpensTheBarAndChoosesByMnemonic) {
  RegisterTestClass("Main");
  Hmenu bar = BuildMenu();
  Hwnd w = MainWindow(bar);
  ASSERT_NE(w, nullptr);
  headless::PumpUntilIdle();
  Steps steps;
  // Each key depends on the state left by the one before. The letter chooses Tower directly,
  // without Return, because the View pop-up is open by then.
  steps.steps = {
      [] { headless::InjectKeyPress(kVkRight); },  // File -> View
      [] { headless::InjectKeyPress(kVkDown); },   // open View
      [] { headless::InjectKeyPress('T'); },       // Tower
  };
  headless::SetModalHook(Drive, &steps);
  Log().clear();
  headless::InjectKeyPress(kVkMenu);  // Alt alone enters the menu bar
  headless::PumpUntilIdle();
  std::vector<Logged> commands = Entries(kWmCommand);
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].wParam, 1665u);
  // Alt with a mnemonic letter opens that menu at once.
  Steps direct;
  direct.steps = {[] { headless::InjectKeyPress(kVkReturn); }};
  headless::SetModalHook(Drive, &direct);
  Log().clear();
  // Press and release of Alt are injected separately, so that it is held while the letter arrives.
  headless::InjectKey(kVkMenu, true);
  headless::InjectKeyPress('F');
  headless::InjectKey(kVkMenu, false);
  headless::PumpUntilIdle();
  commands = Entries(kWmCommand);
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].wParam, 101u);
}

// Messages are recorded before the filter, so the swallowed ones still show in the log. Default
// handling never sees the system character here, so the menu has to open without its help.
LResult SwallowSystemCharacters(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam) {
  Record(hwnd, message, wParam, lParam);
  if (message == kWmSysChar) return 0;  // as the program's main window does, against beeps
  return DefWindowProc(hwnd, message, wParam, lParam);
}

TEST_F(Menus, AltWithALetterOpensItsMenuOnceEvenWhereSystemCharactersAreSwallowed) {
  RegisterTestClass("Main", SwallowSystemCharacters);
  RegisterTestClass("Plain");
  // The same checks run with a window procedure that swallows system characters and with the
  // standard test one; the results must not differ.
  for (const char* cls : {"Main", "Plain"}) {
    SCOPED_TRACE(cls);
    Hmenu bar = CreateMenu();
    Hmenu file = CreatePopupMenu();
    AppendMenu(file, kMfString, 101, "&Open");
    // Find shares its letter with the File menu on purpose. If the letter acted a second time on
    // the opened pop-up, 201 would be chosen instead of 101.
    AppendMenu(file, kMfString, 201, "&Find");
    Hmenu help = CreatePopupMenu();
    AppendMenu(help, kMfString, 545, "&About");
    AppendMenu(bar, kMfPopup, HandleValue(file), "&File");
    AppendMenu(bar, kMfPopup, HandleValue(help), "&Help");
    Hwnd w = CreateWindowEx(0, cls, "Velantro 07 Demo", 0xB0000 | kWsVisible, 0, 0, 646, 524,
                            nullptr, bar, nullptr, nullptr);
    headless::PumpUntilIdle();
    struct Case {
      uint8_t letter;
      Hmenu opened;
      uint32_t chosen;  // with Return: the first item of the menu
    };
    // No menu has the letter Q. It still gives one system command, but opens nothing and chooses
    // nothing.
    const Case cases[] = {{'F', file, 101}, {'H', help, 545}, {'Q', nullptr, 0}};
    for (const Case& c : cases) {
      SCOPED_TRACE(static_cast<char>(c.letter));
      Steps enter;
      enter.steps = {[] { headless::InjectKeyPress(kVkReturn); }};
      // The hook points at a local of this iteration, so each case installs its own step before
      // injecting keys, and the pump below finishes before that step goes out of scope.
      headless::SetModalHook(Drive, &enter);
      Log().clear();
      headless::InjectKey(kVkMenu, true);
      headless::InjectKeyPress(c.letter);
      headless::InjectKey(kVkMenu, false);
      headless::PumpUntilIdle();
      // The letter acts once: its system character does not ask for the menu again.
      EXPECT_EQ(Entries(kWmSysCommand).size(), 1u);
      std::vector<Logged> popups = Entries(kWmInitMenuPopup);
      std::vector<Logged> commands = Entries(kWmCommand);
      if (!c.opened) {
        EXPECT_TRUE(popups.empty());
        EXPECT_TRUE(commands.empty());
        continue;
      }
      ASSERT_EQ(popups.size(), 1u);
      EXPECT_EQ(popups[0].wParam, HandleValue(c.opened));
      ASSERT_EQ(commands.size(), 1u);
      EXPECT_EQ(commands[0].wParam, c.chosen);
    }
    // The next round starts without this window, so its keys and log entries cannot mix with those
    // of the other class.
    DestroyWindow(w);
  }
}

TEST_F(Menus, TrackPopupMenuReturnsOrPostsTheChoice) {
  RegisterTestClass("Main");
  Hwnd w = Popup("Main", Rect{0, 0, 300, 300});
  Hmenu menu = CreatePopupMenu();
  AppendMenu(menu, kMfString, 10, "Ten");
  AppendMenu(menu, kMfString, kScClose, "Close");
  headless::PumpUntilIdle();
  Steps pick;
  // Offset 18 is the second item, the one with the id kScClose.
  pick.steps = {[] {
    Point p = PopupItem(18);
    headless::InjectClick(p.x, p.y);
  }};
  // The hook has to be in place before the call, which does not return until the menu has closed.
  headless::SetModalHook(Drive, &pick);
  EXPECT_EQ(TrackPopupMenu(menu, kTpmReturnCmd, 50, 50, 0, w, nullptr),
            static_cast<intptr_t>(kScClose));
  // Without the flag the choice is posted as WM_COMMAND; system ids stay as they are.
  Steps again;
  again.steps = {[] {
    Point p = PopupItem(18);
    headless::InjectClick(p.x, p.y);
  }};
  headless::SetModalHook(Drive, &again);
  Log().clear();
  // Here the result only reports success, 1, not the chosen id. The command is posted, so it
  // reaches the window and the log only after the pump below.
  EXPECT_EQ(TrackPopupMenu(menu, 0, 50, 50, 0, w, nullptr), 1);
  headless::PumpUntilIdle();
  ASSERT_EQ(Entries(kWmCommand).size(), 1u);
  EXPECT_EQ(Entries(kWmCommand)[0].wParam, static_cast<WParam>(kScClose));
  EXPECT_EQ(Messages(w, {kWmEnterMenuLoop, kWmInitMenuPopup}),
            (std::vector<uint32_t>{kWmEnterMenuLoop, kWmInitMenuPopup}));
  EXPECT_EQ(Entries(kWmEnterMenuLoop)[0].wParam, 1u);  // a pop-up menu loop
  // With nothing to drive it the menu closes without a choice.
  headless::SetModalHook(nullptr, nullptr);
  // With the return flag 0 stands for no choice, so an item with id 0 could not be told from a
  // closed menu.
  EXPECT_EQ(TrackPopupMenu(menu, kTpmReturnCmd, 50, 50, 0, w, nullptr), 0);
  // The window menu carries the system commands.
  Hmenu system = GetSystemMenu(w, false);
  EXPECT_EQ(GetMenuItemID(system, GetMenuItemCount(system) - 1), kScClose);
  // Asking again gives the same menu, not a new copy.
  EXPECT_EQ(GetSystemMenu(w, false), system);
  // This menu was never attached to a window or another menu, so the test destroys it itself.
  DestroyMenu(menu);
}

// A loop as the program's: accelerators first, then translation and dispatch.
void AcceleratedPump(Hwnd w, Haccel table) {
  // The accelerator gets each message first. A key it takes skips both later calls, so it neither
  // produces a character nor reaches the window. The loop ends when the queue is empty.
  Msg msg;
  while (PeekMessage(&msg, nullptr, 0, 0, kPmRemove)) {
    if (TranslateAccelerator(w, table, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
}

TEST_F(Menus, AnAcceleratorTurnsAKeyIntoACommand) {
  RegisterTestClass("Main");
  Hmenu bar = BuildMenu();
  Hwnd w = MainWindow(bar);
  Accel entries[] = {
      {static_cast<uint8_t>(kFVirtKey | kFControl), 'O', 101},
      {static_cast<uint8_t>(kFVirtKey | kFAlt), 'X', 168},
      {kFVirtKey, kVkF2, 687},
  };
  Haccel table = CreateAcceleratorTable(entries, 3);
  // Drains what creating the window queued, so that the log cleared next starts empty.
  AcceleratedPump(w, table);
  Log().clear();
  headless::InjectKey(kVkControl, true);
  headless::InjectKey('O', true);
  headless::InjectKey('O', false);
  headless::InjectKey(kVkControl, false);
  AcceleratedPump(w, table);
  std::vector<Logged> commands = Entries(kWmCommand);
  ASSERT_EQ(commands.size(), 1u);
  // The high word 1 marks a command that came from an accelerator.
  EXPECT_EQ(commands[0].wParam, MakeWParam(101, 1));
  EXPECT_EQ(Entries(kWmInitMenu).size(), 1u);  // the menu's states were brought up to date first
  // Ctrl itself may log a key message, so the search is for the letter alone and not for an empty
  // list.
  bool keySeen = false;
  for (const Logged& l : Entries(kWmKeyDown)) keySeen |= l.wParam == 'O';
  EXPECT_FALSE(keySeen);  // the key was taken
  // Without Ctrl the same key is just a key.
  Log().clear();
  headless::InjectKeyPress('O');
  AcceleratedPump(w, table);
  EXPECT_TRUE(Entries(kWmCommand).empty());
  EXPECT_EQ(Entries(kWmKeyDown).size(), 1u);
  // A grayed menu item's accelerator takes the key but gives no command.
  Log().clear();
  headless::InjectKey(kVkMenu, true);
  headless::InjectKeyPress('X');
  headless::InjectKey(kVkMenu, false);
  AcceleratedPump(w, table);
  EXPECT_TRUE(Entries(kWmCommand).empty());
  // Only the item's state changes; the table and the keys are the same as before, and now the
  // command comes through.
  EnableMenuItem(bar, 168, kMfByCommand | kMfEnabled);
  Log().clear();
  headless::InjectKey(kVkMenu, true);
  headless::InjectKeyPress('X');
  headless::InjectKey(kVkMenu, false);
  AcceleratedPump(w, table);
  ASSERT_EQ(Entries(kWmCommand).size(), 1u);
  EXPECT_EQ(Entries(kWmCommand)[0].wParam, MakeWParam(168, 1));
  Log().clear();
  headless::InjectKeyPress(kVkF2);
  AcceleratedPump(w, table);
  ASSERT_EQ(Entries(kWmCommand).size(), 1u);
  // No menu item has id 687, so an accelerator works without one.
  EXPECT_EQ(LoWord(Entries(kWmCommand)[0].wParam), 687);
  DestroyAcceleratorTable(table);
  // The message is built by hand to match the F2 entry exactly. The result 0 therefore comes from
  // the destroyed table and not from a key that fails to match.
  Msg msg{w, kWmKeyDown, kVkF2, 0, 0, {}};
  EXPECT_EQ(TranslateAccelerator(w, table, &msg), 0);
}

}  // namespace
}  // namespace plat::testing

/*
 * Runs resource scripts through the compiler and reads the finished bytes back through
 * plat::ResourceStore, so a script's text is checked against what a program would load. Compile
 * does this for a single script, and FirstError uses it to get the message of a script that must
 * fail. Tests that put several scripts into one store keep their own writer, compile each script
 * into it in turn and call Finish after the last. The conversion and painter tests need no store
 * and call ToWindows1252 and PaintCursor directly.
 */
#include "tools/rescomp/ScriptCompiler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "tools/rescomp/Painters.h"

namespace rescomp {
namespace {

using plat::ResourceKey;

// Returns null when the script fails to compile, so a caller that wants the reason must pass
// result. The name test.rc is what error messages begin with.
std::unique_ptr<plat::ResourceStore> Compile(const std::string& text,
                                             CompileResult* result = nullptr) {
  plat::ResourceStoreWriter writer;
  CompileResult r = CompileText(text, "test.rc", ".", &writer);
  // This comes before the failure return, because FirstError needs the errors of scripts that
  // yield no store.
  if (result) *result = r;
  if (!r.ok) return nullptr;
  return plat::ResourceStore::FromBytes(writer.Finish(), "test");
}

// Gives an empty text when there was no error. A script that compiles by mistake therefore fails
// the search for its expected message.
std::string FirstError(const std::string& text) {
  CompileResult r;
  Compile(text, &r);
  return r.errors.empty() ? std::string() : r.errors.front();
}

TEST(ScriptCompilerTest, CompilesEveryKind) {
  // The raw string passes backslashes and doubled quotes on untouched, so turning \t into a tab
  // and "" into one quote is left to the compiler. Entries 58 and 2 also show that the comma after
  // a string id is optional.
  const char* script = R"(
    #define CMD_OPEN 109   // comments after a definition are fine
    #define CMD_EXIT (CMD_OPEN + 59)
    /* a block
       comment */
    STRINGTABLE
    BEGIN
      2, "Bold"
      58 "Out of ""Scenery"""
      470, "Heading %d\tAlt"
      471, "one text "
           "over two lines"
    END
    MAINPULLDOWN MENU
    BEGIN
      POPUP "&File"
      BEGIN
        MENUITEM "&Open...\tCtrl+O", CMD_OPEN
        MENUITEM SEPARATOR
        MENUITEM "E&xit", CMD_EXIT, GRAYED
      END
      POPUP "&Help", HELP
      BEGIN
        MENUITEM "Rate x1", 537, CHECKED, RADIOCHECK
      END
    END
    KESTROACCEL ACCELERATORS
    BEGIN
      "o", CMD_OPEN, VIRTKEY, CONTROL
      VK_F1, 319, VIRTKEY
      "^Q", 168
      "a", 5
    END
    GENERIC DIALOG 10, 20, 300, 140
    STYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION
    CAPTION "Velantro 07"
    FONT 9, "Arial", 700
    BEGIN
      CONTROL 745, 1715, "Static", SS_BITMAP, 0, 0, 300, 140
      CONTROL "", 1900, "msctls_trackbar32", WS_TABSTOP | NOT WS_VISIBLE, 1, 2, 3, 4, WS_EX_TRANSPARENT
      LTEXT "", 2023, 20, 20, 260, 60, SS_NOPREFIX
      DEFPUSHBUTTON "OK", IDYES, 10, 100, 80, 24
      EDITTEXT 40, 1, 1, 50, 20
    END
    631 CURSOR PAINT arrow
    747 CURSOR PAINT hand HOTSPOT 8, 2
    kestro ICON PAINT kestro
    745 BITMAP PAINT panel, 16, 12, 0x3C5A82
    745 PALETTE PAINT ramp, 0x3C5A82, 13, 0xFF8000
  )";
  CompileResult result;
  auto store = Compile(script, &result);
  // The errors are printed here because the null store alone would not say which statement was
  // refused.
  ASSERT_TRUE(result.ok) << (result.errors.empty() ? "" : result.errors[0]);
  ASSERT_NE(store, nullptr);

  std::string text;
  ASSERT_TRUE(store->GetString(58, &text));
  EXPECT_EQ(text, "Out of \"Scenery\"");
  ASSERT_TRUE(store->GetString(470, &text));
  EXPECT_EQ(text, "Heading %d\tAlt");
  ASSERT_TRUE(store->GetString(471, &text));
  EXPECT_EQ(text, "one text over two lines");

  std::vector<plat::StoreMenuItem> menu;
  ASSERT_TRUE(store->GetMenu(ResourceKey::Named("MAINPULLDOWN"), &menu));
  ASSERT_EQ(menu.size(), 2u);
  // The flags are compared whole, so a stray extra flag fails the test as well as a missing one.
  EXPECT_EQ(menu[0].flags, plat::kStoreMenuPopup);
  ASSERT_EQ(menu[0].children.size(), 3u);
  EXPECT_EQ(menu[0].children[0].id, 109);
  EXPECT_EQ(menu[0].children[0].text, "&Open...\tCtrl+O");
  EXPECT_EQ(menu[0].children[1].flags, plat::kStoreMenuSeparator);
  // CMD_EXIT is an expression over another definition: 109 + 59 gives 168.
  EXPECT_EQ(menu[0].children[2].id, 168);
  EXPECT_EQ(menu[0].children[2].flags, plat::kStoreMenuGrayed);
  EXPECT_EQ(menu[1].flags, plat::kStoreMenuPopup | plat::kStoreMenuHelp);
  EXPECT_EQ(menu[1].children[0].flags, plat::kStoreMenuChecked);
  // RADIOCHECK ends up in the item's type while CHECKED goes to its flags, though the script lists
  // them side by side.
  EXPECT_EQ(menu[1].children[0].type, plat::kStoreMenuRadioCheck);

  std::vector<plat::StoreAccel> accel;
  // The script spells this name in capitals. The lookup in small letters checks that names match
  // in either case, as do those of the dialog and the icon below.
  ASSERT_TRUE(store->GetAccelerators(ResourceKey::Named("kestroaccel"), &accel));
  ASSERT_EQ(accel.size(), 4u);
  EXPECT_EQ(accel[0].key, 'O');  // a virtual key named by a letter is upper case
  EXPECT_EQ(accel[0].fVirt, plat::kStoreAccelVirtKey | plat::kStoreAccelControl);
  EXPECT_EQ(accel[1].key, 0x70);
  // Q is 0x51, and taking 0x40 away leaves 0x11.
  EXPECT_EQ(accel[2].key, 0x11);  // ^Q is the control character
  EXPECT_EQ(accel[2].fVirt, 0);
  EXPECT_EQ(accel[3].key, 'a');  // a character accelerator keeps its case

  plat::DialogTemplate dialog;
  ASSERT_TRUE(store->GetDialog(ResourceKey::Named("generic"), &dialog));
  EXPECT_EQ(dialog.x, 10);
  EXPECT_EQ(dialog.cy, 140);
  // The other bits are WS_POPUP, WS_CAPTION and DS_MODALFRAME, in that order, all from the STYLE
  // line.
  EXPECT_EQ(dialog.style, 0x80000000u | 0x00C00000u | 0x80u | 0x40u);  // DS_SETFONT comes with FONT
  EXPECT_EQ(dialog.title, "Velantro 07");
  EXPECT_EQ(dialog.pointSize, 9);
  EXPECT_EQ(dialog.weight, 700);
  ASSERT_EQ(dialog.items.size(), 5u);
  const auto& background = dialog.items[0];
  EXPECT_EQ(background.id, 1715u);
  EXPECT_TRUE(background.windowClass.isOrdinal);
  // The script names the class "Static", which is stored as the predefined ordinal 0x82. A class
  // without an ordinal, such as the trackbar's, stays text.
  EXPECT_EQ(background.windowClass.ordinal, 0x82);
  EXPECT_TRUE(background.text.isOrdinal);
  // A number in the place of the text is kept as an ordinal, which is how an SS_BITMAP control
  // names its picture.
  EXPECT_EQ(background.text.ordinal, 745);
  // WS_CHILD and WS_VISIBLE make up 0x50000000 and are added without being written; SS_BITMAP is
  // 0x0E.
  EXPECT_EQ(background.style, 0x5000000Eu);
  const auto& trackbar = dialog.items[1];
  EXPECT_EQ(trackbar.windowClass.text, "msctls_trackbar32");
  EXPECT_EQ(trackbar.style, 0x40010000u);  // NOT takes the default WS_VISIBLE away
  EXPECT_EQ(trackbar.exStyle, 0x20u);
  EXPECT_EQ(dialog.items[2].style, 0x50020080u);  // LTEXT: SS_LEFT | WS_GROUP, and SS_NOPREFIX
  // IDYES is 6 and is known without a #define in the script.
  EXPECT_EQ(dialog.items[3].id, 6u);
  // DEFPUSHBUTTON adds WS_TABSTOP (0x10000) and BS_DEFPUSHBUTTON (1) to the visible child style.
  EXPECT_EQ(dialog.items[3].style, 0x50010001u);
  // EDITTEXT takes no text, so its first number, 40, is already the id.
  EXPECT_EQ(dialog.items[4].windowClass.ordinal, 0x81);
  EXPECT_TRUE(dialog.items[4].text.IsEmpty());

  plat::StoreImage image;
  ASSERT_TRUE(store->GetCursor(ResourceKey::Number(747), &image));
  // HOTSPOT overrides the painter's own point, which for the hand is 7, 1.
  EXPECT_EQ(image.hotX, 8);
  EXPECT_EQ(image.hotY, 2);
  EXPECT_TRUE(store->GetIcon(ResourceKey::Named("KESTRO"), &image));
  std::vector<uint8_t> dib;
  EXPECT_TRUE(store->GetBitmap(ResourceKey::Number(745), &dib));
  // The bitmap and the palette share number 745 and are told apart by their type.
  const auto* palette = store->Find(ResourceKey::Named("Palette"), ResourceKey::Number(745));
  ASSERT_NE(palette, nullptr);
  EXPECT_TRUE(plat::CheckRiffPalette(store->Data(*palette), palette->size));
  // The entries start at byte 24, red, green, blue and flags: 13 is the colour given, 14 the
  // ramp's, dark at that end.
  const uint8_t* entries = store->Data(*palette) + 24;
  // Entry 13 starts 52 bytes into the entries, and 0xFF8000 splits into red 0xFF, green 0x80 and
  // blue 0.
  EXPECT_EQ(entries[13 * 4 + 0], 0xFF);
  EXPECT_EQ(entries[13 * 4 + 1], 0x80);
  EXPECT_EQ(entries[13 * 4 + 2], 0x00);
  EXPECT_LT(entries[14 * 4 + 0] + entries[14 * 4 + 1] + entries[14 * 4 + 2], 30);
}

TEST(ScriptCompilerTest, ErrorsNameTheLine) {
  struct Case {
    const char* script;
    const char* expect;
  };
  const Case cases[] = {
      {"STRINGTABLE BEGIN 2, \"Bold\"", "STRINGTABLE without END"},
      {"\n\nSTRINGTABLE BEGIN UNKNOWN_NAME, \"x\" END", "test.rc:3: unknown name UNKNOWN_NAME"},
      {"STRINGTABLE BEGIN 2, 3 END", "expected a quoted text"},
      {"STRINGTABLE BEGIN 70000, \"x\" END", "string id out of range"},
      {"STRINGTABLE BEGIN 2, \"open", "string without its closing quote"},
      {"STRINGTABLE BEGIN 2, \"\xE2\x82\xAC ok \xE2\x86\x92\" END", "outside Windows-1252"},
      {"M MENU BEGIN MENUITEM \"x\" 5 END", "expected ','"},
      {"M MENU BEGIN WRONG END", "expected MENUITEM, POPUP or END"},
      {"A ACCELERATORS BEGIN \"ab\", 5 END", "one character"},
      {"A ACCELERATORS BEGIN \"a\", 5, CONTROL END", "need VIRTKEY"},
      {"A ACCELERATORS BEGIN END", "at least one key"},
      {"D DIALOG 0, 0, 40000, 10 BEGIN END", "coordinate out of range"},
      {"D DIALOG 0, 0, 10, 10 BEGIN SLIDER 1, 2 END", "expected a control or END"},
      {"1 CURSOR PAINT star", "no cursor painter star"},
      {"1 CURSOR PAINT arrow HOTSPOT 40, 0", "hot spot outside the image"},
      {"1 CURSOR \"arrow.cur\"", "PAINT"},
      {"1 BITMAP PAINT panel, 2, 2, 0", "panel takes"},
      {"1 BITMAP PAINT treebox, 2", "treebox takes 0 (collapsed) or 1"},
      {"1 PALETTE PAINT ramp", "base colour"},
      {"1 PALETTE PAINT ramp, 0x3C5A82, 13", "pairs of an index and a colour"},
      {"1 PALETTE PAINT ramp, 0x3C5A82, 250, 0xFF0000", "indexes 10 to 245"},
      {"1 SOUND PAINT beep", "unknown resource kind SOUND"},
      {"#include \"missing.h\"", "cannot open included file"},
      {"#ifdef X", "unknown directive #ifdef"},
      {"0x1G MENU BEGIN END", "bad number"},
  };
  for (const Case& c : cases) {
    // All rows share one check, so the trace is what tells which script failed.
    SCOPED_TRACE(c.script);
    std::string error = FirstError(c.script);
    EXPECT_NE(error.find(c.expect), std::string::npos) << error;
  }
}

// Strings are replaced one by one. Windows groups them in blocks of sixteen, and 53 and 56 share
// the block from 48 to 63, so the surviving "OK" shows that a later script does not wipe out its
// neighbours.
TEST(ScriptCompilerTest, LaterScriptsReplaceEarlierResources) {
  plat::ResourceStoreWriter writer;
  ASSERT_TRUE(
      CompileText(
          "STRINGTABLE BEGIN 53, \"Cancel\" 56, \"OK\" END M MENU BEGIN MENUITEM \"a\", 1 END",
          "base.rc", ".", &writer)
          .ok);
  ASSERT_TRUE(CompileText("STRINGTABLE BEGIN 53, \"Annuler\" END", "french.rc", ".", &writer).ok);
  auto store = plat::ResourceStore::FromBytes(writer.Finish(), "overlay");
  ASSERT_NE(store, nullptr);
  std::string text;
  ASSERT_TRUE(store->GetString(53, &text));
  EXPECT_EQ(text, "Annuler");
  ASSERT_TRUE(store->GetString(56, &text));
  EXPECT_EQ(text, "OK");
}

TEST(ScriptCompilerTest, IncludeFindsFilesBesideTheScript) {
  auto folder =
      std::filesystem::temp_directory_path() / ("kestro-rescomp-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder / "common");
  std::filesystem::create_directories(folder / "english");
  // The unnamed stream closes at the end of the statement, so the file is complete on disk before
  // anything reads it.
  std::ofstream(folder / "common" / "ids.h") << "#define CMD_EXIT 168\n#define NESTED CMD_EXIT\n";
  // The include path is relative to the script's own folder, not the working directory. NESTED
  // leads to CMD_EXIT and from there to 168.
  std::ofstream(folder / "english" / "b.rc")
      << "#include \"../common/ids.h\"\nM MENU BEGIN MENUITEM \"x\", NESTED END\n";
  std::ofstream(folder / "english" / "a.rc") << "STRINGTABLE BEGIN 1, \"first\" END\n";
  std::ofstream(folder / "english" / "notes.txt") << "not a script";
  // Only the two .rc files may be listed, with a.rc first although b.rc was written before it. The
  // order matters because later scripts replace earlier resources.
  std::vector<std::string> scripts = ScriptsInFolder((folder / "english").string());
  ASSERT_EQ(scripts.size(), 2u);
  EXPECT_NE(scripts[0].find("a.rc"), std::string::npos);
  plat::ResourceStoreWriter writer;
  for (const std::string& s : scripts) {
    CompileResult r = CompileFile(s, &writer);
    EXPECT_TRUE(r.ok) << (r.errors.empty() ? "" : r.errors[0]);
  }
  auto store = plat::ResourceStore::FromBytes(writer.Finish(), "include");
  ASSERT_NE(store, nullptr);
  std::vector<plat::StoreMenuItem> menu;
  ASSERT_TRUE(store->GetMenu(ResourceKey::Named("M"), &menu));
  EXPECT_EQ(menu[0].id, 168);
  std::filesystem::remove_all(folder);
}

TEST(ScriptCompilerTest, Windows1252Conversion) {
  std::string out;
  ASSERT_TRUE(ToWindows1252("plain", &out));
  EXPECT_EQ(out, "plain");
  ASSERT_TRUE(
      ToWindows1252("D\xC3\xA9j\xC3\xA0 \xE2\x82\xAC \xE2\x80\x93 \xC3\x9F", &out));  // Déjà € – ß
  // Letters such as é keep their code point (0xE9), while the euro sign and the dash move to 0x80
  // and 0x96, where Windows-1252 differs from Latin-1.
  EXPECT_EQ(out, "D\xE9j\xE0 \x80 \x96 \xDF");
  EXPECT_FALSE(ToWindows1252("\xE2\x86\x92", &out));  // an arrow has no code
  EXPECT_FALSE(ToWindows1252("\xC3", &out));          // cut sequence
  // 0x41 lacks the leading bits 10 of a continuation byte. It is written as an escape because a
  // plain A would be read as a further hex digit of \xC3.
  EXPECT_FALSE(ToWindows1252("\xC3\x41", &out));      // bad continuation
  EXPECT_FALSE(ToWindows1252("\xFF", &out));
}

TEST(PaintersTest, CursorsHaveTheirHotSpotsOnTheShape) {
  struct Case {
    const char* painter;
    int hotX, hotY;
  };
  const Case cases[] = {{"arrow", 0, 0},      {"wait", 15, 15},    {"hand", 7, 1},
                        {"size_ew", 15, 15},  {"size_ns", 15, 15}, {"size_nesw", 15, 15},
                        {"size_nwse", 15, 15}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.painter);
    plat::StoreImage image;
    std::string error;
    ASSERT_TRUE(PaintCursor(c.painter, {}, &image, &error)) << error;
    EXPECT_EQ(image.width, 32);
    EXPECT_EQ(image.height, 32);
    EXPECT_EQ(image.hotX, c.hotX);
    EXPECT_EQ(image.hotY, c.hotY);
    // Pixels are stored row by row, 32 to a row: the hand's 7, 1 is pixel 39. The top byte is the
    // alpha value.
    uint32_t hot = image.pixels[static_cast<size_t>(c.hotY) * 32 + c.hotX];
    EXPECT_EQ(hot >> 24, 0xFFu) << "the hot spot lies on the drawn shape";
    size_t opaque = static_cast<size_t>(std::count_if(image.pixels.begin(), image.pixels.end(),
                                                      [](uint32_t p) { return (p >> 24) != 0; }));
    // Between 61 and 511 of the 1024 pixels may be drawn, which rules out both an empty image and
    // a filled square.
    EXPECT_GT(opaque, 60u);
    EXPECT_LT(opaque, 32u * 32u / 2);
  }
  plat::StoreImage image;
  std::string error;
  // The arrow takes no arguments, so a surplus one must be refused and not ignored.
  EXPECT_FALSE(PaintCursor("arrow", {1}, &image, &error));
}

}  // namespace
}  // namespace rescomp

// The skin set: the default skin of every language store keeps the size rules, broken
// skins are reported and still load, text-style strings, and the metrics the skin sets.
#include "ui/skin/tests/SkinTestSupport.h"

namespace skintest {
namespace {

using SkinSet = SkinTest;

// The generator's skin, as each language store carries it, passes the library's own checks.
TEST_F(SkinSet, EveryLanguageStoreCarriesACompleteSkinThatKeepsTheRules) {
  // Each round is a full life of the library, from loading a store to shutting down, so nothing
  // from one language can hide a gap in the next.
  for (const char* store :
       {"eResources", "fResources", "gResources", "iResources", "sResources", "uResources"}) {
    SCOPED_TRACE(store);
    ASSERT_TRUE(Init(InstallStore(store)));
    for (int e = 1; e <= kWplElementCount; ++e) EXPECT_NE(wplGetElement(e), nullptr) << e;
    // The fault text is fetched only when the check fails, so an empty list is never asked for its
    // first entry.
    EXPECT_EQ(wplSkinSetFaultCount(), 0) << wplSkinSetFault(0);
    for (int style = 1; style <= kWplTextStyleCount; ++style) {
      EXPECT_GE(wplGetTextStyle(style).count, 1u) << style;
      EXPECT_NE(wplGetTextStyle(style).Font(0), nullptr) << style;
    }
    // Every border set has one thickness all round.
    for (int b : {kWelThinBorder, kWelSizingBorder, kWelDialogBorder, kWelSpareBorder}) {
      // The thickness is the height of the top edge and the width of the left one; their other
      // dimension may differ.
      EXPECT_EQ(wplElementSize(b + kWelTop).cy, wplElementSize(b + kWelLeft).cx) << b;
    }
    // Buttons hold five frames; caption buttons three; the key colour is exact magenta.
    for (int e = kWelPushButtonFirst; e <= kWelPushButtonLast; ++e)
      EXPECT_EQ(wplElementSize(e).cx % 5, 0) << e;
    for (int e : {kWelMinimize, kWelMaximize, kWelClose, kWelHelp})
      EXPECT_EQ(wplElementSize(e).cx % 3, 0) << e;
    Hdc dc = CreateCompatibleDC(nullptr);
    Hgdiobj old = SelectObject(dc, HandleCast<Hgdiobj>(wplGetElement(kWelClose)));
    EXPECT_EQ(GetPixel(dc, 0, 0), Rgb(255, 0, 255));
    // The element belongs to the library, so it is taken out of the context before the shutdown
    // and is not deleted here.
    SelectObject(dc, old);
    DeleteDC(dc);
    wplShutdown();
    ForgetResourceLibraries();
  }
}

TEST_F(SkinSet, SizeFaultsAreLoggedAndTheSkinLoadsOn) {
  TestSkin skin;
  // The width of 4 is right, so this corner gives one fault, for its height alone.
  skin.sizes[kWelSizingBorder] = Size{4, 9};  // a top-left corner under a 4-pixel top edge
  skin.sizes[kWelDialogBorder + kWelLeft] = Size{5, 16};
  skin.sizes[kWelCaptionInactive] = Size{32, 18};
  skin.sizes[kWelTabVoid] = Size{8, 20};
  ASSERT_TRUE(Init(Install(skin)));
  std::vector<std::string> faults;
  for (int i = 0; i < wplSkinSetFaultCount(); ++i) faults.push_back(wplSkinSetFault(i));
  // The whole list is compared, so the order counts too: borders first, then the tab, then the
  // caption, whatever order the sizes were set in above.
  EXPECT_EQ(
      faults,
      (std::vector<std::string>{
          "Border element 9 is height 9, should be 4\n",
          "Border element 33 is width 5, should be 3\n",
          "WEL_TAB_TABIMAGE is height 22, should be same as WEL_TAB_TABVOID at 20 high\n",
          "WEL_CAPTION_ACTIVE is height 20, should be same as WEL_CAPTION_INACTIVE at 18 high\n",
      }));
  // The debug output carries the same text behind a prefix that the stored fault lacks.
  EXPECT_NE(debug_.find("Border Police! Border element 9 is height 9"), std::string::npos);
  EXPECT_TRUE(wplIsEnabled());
}

TEST_F(SkinSet, TextStyleStringsGiveEntriesThatStartFromTheFirst) {
  // The fields are red, green, blue, face, style, size and alignment, with a semicolon between
  // entries. A colour needs all three parts, so "1,2," has none; a missing size becomes 8;
  // "Normal" is stored as an empty style. The alignment comes from the first entry only: the L in
  // the second is ignored. Entries beyond the fixed maximum are dropped.
  struct Case {
    const char* text;
    uint32_t count, alignment;
    bool firstColour;
    const char* face;
    const char* style;
    int size;
  } cases[] = {
      {"0,0,0,Arial,Bold,10,C;255,255,255", 2, kWplTextAlignCentre, true, "Arial", "Bold", 10},
      {",,,Arial", 1, kWplTextAlignUnset, false, "Arial", "", 8},
      {"1,2,,,Normal,12,right", 1, kWplTextAlignRight, false, "", "", 12},
      {"9,9,9,,,,x;1,1,1,,,,L", 2, kWplTextAlignUnset, true, "", "", 8},
      {"1,1,1;2,2,2;3;4;5;6;7;8;9;10;11;12;13;14", kWplTextStyleEntries, kWplTextAlignUnset, true,
       "", "", 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    WplTextStyleSpec spec = wplParseTextStyle(c.text);
    EXPECT_EQ(spec.count, c.count);
    EXPECT_EQ(spec.alignment, c.alignment);
    EXPECT_EQ(spec.entries[0].hasColour, c.firstColour);
    EXPECT_STREQ(spec.entries[0].face, c.face);
    EXPECT_STREQ(spec.entries[0].style, c.style);
    EXPECT_EQ(spec.entries[0].size, c.size);
  }
  // The second entry names only a colour, so face, style and size carry over from the first.
  WplTextStyleSpec two = wplParseTextStyle("0,0,0,Arial,Bold,10,C;255,255,255");
  EXPECT_EQ(two.entries[1].red, 255);
  EXPECT_EQ(two.entries[1].blue, 255);
  EXPECT_STREQ(two.entries[1].face, "Arial");
  EXPECT_STREQ(two.entries[1].style, "Bold");
  EXPECT_EQ(two.entries[1].size, 10);

  // Loaded, the entries are fonts and palette-relative colours; past the count entry 0 answers.
  TestSkin skin;
  skin.strings[15501] = "0,0,0,Arial,Bold,10,C;255,255,255";
  WplOptions o = Options(Install(skin));
  // The palette has to exist before the options can hand it over; the colours are then expected in
  // palette-relative form, with 2 in the high byte.
  ASSERT_TRUE(wplInitPalette(0));
  o.palette = wplGetPalette();
  ASSERT_NE(wplInit(&o), 0u);
  const TextStyleSet& title = wplGetTextStyle(kWplStyleActiveTitle);
  ASSERT_EQ(title.count, 2u);
  EXPECT_EQ(title.alignment, kWplTextAlignCentre);
  EXPECT_EQ(title.Colour(1), 0x02FFFFFFu);
  // With two entries, index 7 is past the count.
  EXPECT_EQ(title.Colour(7), title.Colour(0));
  LogFont lf;
  ASSERT_NE(GetObject(HandleCast<Hgdiobj>(title.Font(1)), sizeof lf, &lf), 0);
  EXPECT_EQ(lf.lfHeight, -13);
  EXPECT_EQ(lf.lfWeight, kFwBold);
  // This skin has no string for the style. Colour still answers black, so HasColour is what tells
  // a missing colour from a real black.
  const TextStyleSet& missing = wplGetTextStyle(kWplStyleTree);
  EXPECT_EQ(missing.Font(0), nullptr);
  EXPECT_EQ(missing.Colour(3), Rgb(0, 0, 0));
  EXPECT_FALSE(missing.HasColour(0));
}

TEST_F(SkinSet, MetricsComeFromTheElementsWhileSkinningIsOn) {
  TestSkin skin;
  skin.sizes.erase(kWelMenuBar);
  // With the menu strip's element erased, the menu height is expected to fall back to this
  // platform value.
  const int systemMenu = GetSystemMetrics(kSmCyMenu);
  // Before initialisation the platform's own metric comes through unchanged.
  EXPECT_EQ(wplGetSystemMetrics(kSmCyCaption), GetSystemMetrics(kSmCyCaption));
  ASSERT_TRUE(Init(Install(skin)));
  struct Case {
    int index, value;
  } cases[] = {
      {kSmCyCaption, 20}, {kSmCxBorder, 2},        {kSmCyBorder, 2},
      {kSmCxDlgFrame, 3}, {kSmCyDlgFrame, 3},      {kSmCxFrame, 4},
      {kSmCyFrame, 4},    {kSmCyMenu, systemMenu}, {kSmCxScreen, GetSystemMetrics(kSmCxScreen)}};
  // The borders follow their sets, 2 for thin, 3 for dialog and 4 for sizing, while the screen
  // width, which no element describes, passes through.
  for (const Case& c : cases) EXPECT_EQ(wplGetSystemMetrics(c.index), c.value) << c.index;
}

}  // namespace
}  // namespace skintest

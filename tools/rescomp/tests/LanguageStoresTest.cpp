// The six stores the build puts beside the program hold what the program asks of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>

#include "platform/resources/ResourceStore.h"

namespace {

using plat::ResourceKey;

// Reads built store files back through plat::ResourceStore and checks what they hold. LoadStore
// returns null if the file cannot be opened. LanguageStoresTest holds each language store against
// fixed needs such as command ids, text lengths, dialog pictures and readable colours, while
// PackWalkTest compares each with the English store resource by resource. The plain tests pin
// single words per language, the places where UK English may differ, and the program's own store.
// Each test loads what it needs, so they share no state and run in any order.
std::unique_ptr<plat::ResourceStore> LoadStore(const std::string& name) {
  std::ifstream file(std::string(KESTRO_DATA_DIR) + "/" + name, std::ios::binary);
  if (!file) return nullptr;
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                             std::istreambuf_iterator<char>());
  return plat::ResourceStore::FromBytes(std::move(bytes), name);
}

// Walks the menu depth first. A popup adds only what its children hold, not an id of its own, and
// separators add nothing.
void CollectIds(const std::vector<plat::StoreMenuItem>& items, std::vector<int>* ids) {
  for (const auto& item : items) {
    if (item.flags & plat::kStoreMenuPopup)
      CollectIds(item.children, ids);
    else if (!(item.flags & plat::kStoreMenuSeparator))
      ids->push_back(item.id);
  }
}

// The parameter is the store's file name, which goes straight to LoadStore.
class LanguageStoresTest : public ::testing::TestWithParam<const char*> {};

TEST_P(LanguageStoresTest, HoldWhatTheProgramAsksFor) {
  auto store = LoadStore(GetParam());
  ASSERT_NE(store, nullptr) << "the build makes " << GetParam() << " beside the program";

  // Every command the pilot can choose, once each. 101 (start), 690 (out-of-scenery notice)
  // and 1686 are posted by the program itself and have no menu item.
  std::vector<plat::StoreMenuItem> menu;
  ASSERT_TRUE(store->GetMenu(ResourceKey::Named("MAINPULLDOWN"), &menu));
  // The top level of the menu bar has seven entries in every language.
  ASSERT_EQ(menu.size(), 7u);
  std::vector<int> ids;
  CollectIds(menu, &ids);
  std::vector<int> expected = {102, 104, 109, 119, 120, 124, 125, 129, 130, 133, 159,  163,  168,
                               298, 303, 309, 319, 320, 321, 339, 340, 342, 400, 455,  463,  464,
                               466, 532, 544, 545, 565, 672, 673, 675, 677, 679, 687,  688,  692,
                               693, 695, 696, 697, 710, 712, 713, 714, 716, 717, 1681, 1933, 1942};
  for (int id = 177; id <= 180; ++id) expected.push_back(id);
  for (int id = 537; id <= 541; ++id) expected.push_back(id);
  for (int id = 698; id <= 708; ++id) expected.push_back(id);
  for (int id = 1663; id <= 1666; ++id) expected.push_back(id);
  for (int id = 1929; id <= 1932; ++id) expected.push_back(id);
  // A multiset keeps repeats, so a command that stands in the menu twice counts 2 and fails.
  std::multiset<int> have(ids.begin(), ids.end());
  for (int id : expected) EXPECT_EQ(have.count(id), 1u) << "command " << id;
  // The loop has shown that each of the 80 expected ids is there once; equal totals then rule out
  // any further command.
  EXPECT_EQ(ids.size(), expected.size());

  std::vector<plat::StoreAccel> accel;
  ASSERT_TRUE(store->GetAccelerators(ResourceKey::Named("KESTROACCEL"), &accel));
  EXPECT_LE(accel.size(), 4u);
  // An accelerator may only repeat a command that the menu also offers.
  for (const auto& a : accel)
    EXPECT_EQ(have.count(a.cmd), 1u) << "accelerator for command " << a.cmd;

  plat::StoreImage image;
  EXPECT_TRUE(store->GetIcon(ResourceKey::Named("kestro"), &image));
  for (int cursor : {631, 741, 747, 729, 730, 731, 732}) {
    EXPECT_TRUE(store->GetCursor(ResourceKey::Number(static_cast<uint16_t>(cursor)), &image))
        << cursor;
  }

  // Strings and the buffers their users cut them to (without the terminator).
  struct Length {
    uint16_t id;
    size_t max;
  };
  // The limits count bytes without the terminator, so 31 belongs to a buffer of 32. Windows-1252
  // uses one byte per character, which makes size() the number of characters too.
  const Length lengths[] = {{2, 31},   {3, 31},     {4, 31},    {5, 31},   {50, 15},  {51, 15},
                            {52, 15},  {53, 15},    {54, 15},   {55, 15},  {56, 15},  {58, 31},
                            {59, 127}, {60, 127},   {62, 127},  {63, 127}, {66, 63},  {470, 127},
                            {471, 15}, {472, 31},   {473, 15},  {474, 31}, {475, 31}, {476, 31},
                            {477, 31}, {478, 31},   {479, 63},  {480, 63}, {481, 31}, {482, 15},
                            {483, 31}, {15612, 15}, {15613, 15}};
  // A missing string ends the test, while one that is too long is reported and the rest are still
  // checked.
  for (const Length& l : lengths) {
    std::string text;
    ASSERT_TRUE(store->GetString(l.id, &text)) << "string " << l.id;
    EXPECT_LE(text.size(), l.max) << "string " << l.id << ": " << text;
  }
  for (uint16_t id = 15501; id <= 15508; ++id) {
    std::string text;
    ASSERT_TRUE(store->GetString(id, &text)) << "text style " << id;
    EXPECT_LE(text.size(), 79u);
  }
  std::string text;
  ASSERT_TRUE(store->GetString(62, &text));
  // Comparing the packs with English cannot notice a conversion that is gone from all of them, so
  // the %d is asked for here directly.
  EXPECT_NE(text.find("%d"), std::string::npos);

  // The message dialogs: their control ids, and a background picture of their own size.
  struct Template {
    const char* name;
    uint16_t palette;
    std::vector<uint32_t> controls;
  };
  const Template templates[] = {{"GENERIC", 745, {1715, 2023, 1816, 6, 7, 2}},
                                {"FP_SAVE", 761, {1715, 6, 7, 2}},
                                {"FP_CLOSE", 766, {1715, 1, 2}}};
  for (const Template& t : templates) {
    SCOPED_TRACE(t.name);
    plat::DialogTemplate dialog;
    ASSERT_TRUE(store->GetDialog(ResourceKey::Named(t.name), &dialog));
    std::set<uint32_t> present;
    // The set keeps one of each id, so the count below is 1 whenever the control is present.
    for (const auto& item : dialog.items) present.insert(item.id);
    for (uint32_t id : t.controls) EXPECT_EQ(present.count(id), 1u) << "control " << id;
    // The picture must be the dialog's first item, and its text must be a number: the name of the
    // bitmap to load.
    const plat::DialogItemTemplate& background = dialog.items.front();
    EXPECT_EQ(background.id, 1715u);
    ASSERT_TRUE(background.text.isOrdinal);
    std::vector<uint8_t> dib;
    ASSERT_TRUE(store->GetBitmap(ResourceKey::Number(background.text.ordinal), &dib));
    int32_t width, height;
    // In a packed DIB the header comes first, with the width at byte 4 and the height at byte 8.
    // Copying avoids reading an int32_t from a byte buffer through a cast pointer.
    std::memcpy(&width, dib.data() + 4, 4);
    std::memcpy(&height, dib.data() + 8, 4);
    // Dialog sizes in the scripts are pixels, so picture and dialog can be compared directly: a
    // dialog of 320 by 150 needs a bitmap of 320 by 150.
    EXPECT_EQ(width, dialog.cx);
    EXPECT_EQ(height, dialog.cy);
    const auto* palette =
        store->Find(ResourceKey::Named("Palette"), ResourceKey::Number(t.palette));
    ASSERT_NE(palette, nullptr);
    ASSERT_TRUE(plat::CheckRiffPalette(store->Data(*palette), palette->size));
    // A full palette of 256 four-byte entries behind 24 bytes of headers, 1048 bytes in all.
    EXPECT_EQ(palette->size, 24u + 256 * 4);
  }
}

// The relative luminance of an sRGB colour, 0 (black) to 1 (white).
double Luminance(int r, int g, int b) {
  // Undoes the sRGB coding, since only linear light can be weighted and added. Near black the
  // curve is a straight line. The weights add up to 1, so white gives 1.
  auto linear = [](int c) {
    double v = c / 255.0;
    return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
}

// The average colour of a 24-bit packed DIB.
bool AverageColour(const std::vector<uint8_t>& dib, int rgb[3]) {
  // The header fields are read only once its 40 bytes are known to be there.
  if (dib.size() < 40) return false;
  int32_t width, height;
  uint16_t bits;
  std::memcpy(&width, &dib[4], 4);
  std::memcpy(&height, &dib[8], 4);
  std::memcpy(&bits, &dib[14], 2);
  const size_t stride = (static_cast<size_t>(width) * 3 + 3) & ~size_t{3};
  // The signs of width and height are tested before the size, because the stride is meaningless
  // for a negative width. A top-down bitmap, which has a negative height, is refused as well.
  if (bits != 24 || width <= 0 || height <= 0 || dib.size() < 40 + stride * height) return false;
  double sum[3] = {};
  // The file holds blue, green, red, so 2 - c puts each sum in its red, green, blue place. The
  // rows' order does not matter for an average.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < 3; ++c) sum[2 - c] += dib[40 + stride * y + 3 * x + c];
  for (int c = 0; c < 3; ++c) rgb[c] = static_cast<int>(sum[c] / (double(width) * height));
  return true;
}

// The tooltip, static, button, tab and tree texts of the default skin read on its page: the
// first colour of each text style stands well apart from the page element's colour.
TEST_P(LanguageStoresTest, SkinTextsReadOnTheSkinsPage) {
  auto store = LoadStore(GetParam());
  ASSERT_NE(store, nullptr);
  std::vector<uint8_t> page;
  ASSERT_TRUE(store->GetBitmap(ResourceKey::Number(15044), &page));
  int paper[3];
  ASSERT_TRUE(AverageColour(page, paper));
  const double back = Luminance(paper[0], paper[1], paper[2]);
  for (uint16_t id : {15504, 15505, 15506, 15508}) {
    std::string style;
    ASSERT_TRUE(store->GetString(id, &style)) << "text style " << id;
    int r = -1, g = -1, b = -1;
    // Only the three leading numbers are read as the colour; whatever follows them in the style is
    // ignored here.
    ASSERT_EQ(std::sscanf(style.c_str(), "%d,%d,%d", &r, &g, &b), 3) << style;
    const double ink = Luminance(r, g, b);
    // The contrast ratio of the web accessibility guidelines: 1 for equal colours, 1.05 / 0.05 =
    // 21 for black on white. Taking max and min makes it work for light text on dark and the
    // reverse.
    const double contrast = (std::max(ink, back) + 0.05) / (std::min(ink, back) + 0.05);
    EXPECT_GE(contrast, 4.5) << "text style " << id << " \"" << style << "\" on the page";
  }
}

INSTANTIATE_TEST_SUITE_P(AllLanguages, LanguageStoresTest,
                         ::testing::Values("eResources", "fResources", "gResources", "iResources",
                                           "sResources", "uResources"));

std::string Describe(const plat::ResourceStore::Resource& r) {
  // A key with a non-zero id is known by its number; otherwise its name is shown.
  auto key = [](const ResourceKey& k) { return k.id ? std::to_string(k.id) : k.name; };
  return "type " + key(r.type) + " resource " + key(r.name);
}

// The conversions of a printf format in order, each as written ("%03d", "%s"); "%%" is
// text, not a conversion.
std::vector<std::string> Conversions(const std::string& text) {
  std::vector<std::string> out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') continue;
    // Steps over both signs, so "100%% of %d" yields only "%d".
    if (i + 1 < text.size() && text[i + 1] == '%') {
      ++i;
      continue;
    }
    size_t end = i + 1;
    while (end < text.size() && std::strchr("-+ #0123456789.*hlLqjzt", text[end])) ++end;
    // end stands on the conversion letter, which is included: in "%03d" the scan skips 0 and 3 and
    // stops at d. A space counts as a flag, so a bare sign in "50 % of" yields "% o"; texts have
    // to write "%%" for a percent sign.
    out.push_back(text.substr(i, end + 1 - i));
    i = end;
  }
  return out;
}

// Within one menu level no two items share their underlined letter.
void ExpectDistinctMnemonics(const std::vector<plat::StoreMenuItem>& items,
                             const std::string& where) {
  // Maps each letter to the first item that took it. The map belongs to one level, so a submenu
  // may use its parent's letters again.
  std::map<int, std::string> taken;
  for (const auto& item : items) {
    size_t amp = item.text.find('&');
    // Searches on from behind the first '&', or from npos, which finds nothing, when there is
    // none.
    EXPECT_EQ(item.text.find('&', amp == std::string::npos ? amp : amp + 1), std::string::npos)
        << where << ": more than one mnemonic in \"" << item.text << "\"";
    if (amp != std::string::npos && amp + 1 < item.text.size()) {
      // Case does not matter for a mnemonic, so "&Datei" takes D. The cast is needed because
      // accented Windows-1252 letters are negative where char is signed, and toupper is undefined
      // for those.
      int c = std::toupper(static_cast<unsigned char>(item.text[amp + 1]));
      // emplace leaves an existing entry alone, so on a clash it->second is the earlier item and
      // the message can name both.
      auto [it, fresh] = taken.emplace(c, item.text);
      EXPECT_TRUE(fresh) << where << ": \"" << item.text << "\" and \"" << it->second
                         << "\" share their mnemonic";
    }
    if (item.flags & plat::kStoreMenuPopup)
      ExpectDistinctMnemonics(item.children, where + " > " + item.text);
  }
}

// The same commands in the same places, with the same check style, and every item worded.
void ExpectSameMenuShape(const std::vector<plat::StoreMenuItem>& english,
                         const std::vector<plat::StoreMenuItem>& other, const std::string& where) {
  // The loop indexes both lists with i, so a difference in length must stop here. ASSERT leaves
  // only this call; the levels above carry on.
  ASSERT_EQ(english.size(), other.size()) << where;
  for (size_t i = 0; i < english.size(); ++i) {
    const auto& e = english[i];
    const auto& o = other[i];
    EXPECT_EQ(e.id, o.id) << where << " item " << i;
    EXPECT_EQ(e.flags, o.flags) << where << " item " << i;
    EXPECT_EQ(e.type, o.type) << where << " item " << i;
    // The words themselves differ by language, so only their presence is compared; an item without
    // text must have none in either pack.
    EXPECT_EQ(e.text.empty(), o.text.empty()) << where << " item " << i;
    ExpectSameMenuShape(e.children, o.children, where + " > " + o.text);
  }
}

// Compares styles, size, and the controls' ids and classes in order. Positions and texts are not
// compared, so a pack may move a control to fit its words, but not change the order of the items.
void ExpectSameDialogShape(const plat::DialogTemplate& e, const plat::DialogTemplate& o) {
  EXPECT_EQ(e.style, o.style);
  EXPECT_EQ(e.cx, o.cx);
  EXPECT_EQ(e.cy, o.cy);
  ASSERT_EQ(e.items.size(), o.items.size());
  for (size_t i = 0; i < e.items.size(); ++i) {
    EXPECT_EQ(e.items[i].id, o.items[i].id) << "control " << i;
    EXPECT_EQ(e.items[i].style, o.items[i].style) << "control " << i;
    EXPECT_EQ(e.items[i].windowClass.ordinal, o.items[i].windowClass.ordinal) << "control " << i;
    EXPECT_EQ(e.items[i].windowClass.text, o.items[i].windowClass.text) << "control " << i;
    EXPECT_EQ(e.items[i].text.isOrdinal, o.items[i].text.isOrdinal) << "control " << i;
  }
}

// Runs for the English store too, which is then compared with itself.
class PackWalkTest : public ::testing::TestWithParam<const char*> {};

// Each pack is whole: what English holds, every other pack holds in its own words, with
// the same numbers, commands, controls and printf conversions; and nothing English lacks.
TEST_P(PackWalkTest, HoldsEveryResourceOfTheEnglishPack) {
  auto english = LoadStore("eResources");
  auto pack = LoadStore(GetParam());
  ASSERT_NE(english, nullptr);
  ASSERT_NE(pack, nullptr);
  for (const auto& r : english->Resources()) {
    SCOPED_TRACE(Describe(r));
    const auto* mine = pack->Find(r.type, r.name);
    // Must stop here, because the cases below ask the pack for the same resource.
    ASSERT_NE(mine, nullptr) << GetParam() << " lacks it";
    switch (r.type.id) {
      case plat::kRtString: {
        std::string e, o;
        ASSERT_TRUE(english->GetString(r.name.id, &e));
        ASSERT_TRUE(pack->GetString(r.name.id, &o));
        // The order counts as well as the kinds, since printf takes its arguments by position: "%s
        // %d" translated as "%d %s" would read the wrong ones.
        EXPECT_EQ(Conversions(e), Conversions(o)) << "\"" << e << "\" against \"" << o << "\"";
        EXPECT_EQ(e.empty(), o.empty());
        break;
      }
      case plat::kRtMenu: {
        std::vector<plat::StoreMenuItem> e, o;
        ASSERT_TRUE(english->GetMenu(r.name, &e));
        ASSERT_TRUE(pack->GetMenu(r.name, &o));
        ExpectSameMenuShape(e, o, "menu");
        break;
      }
      case plat::kRtAccelerator: {
        std::vector<plat::StoreAccel> e, o;
        ASSERT_TRUE(english->GetAccelerators(r.name, &e));
        ASSERT_TRUE(pack->GetAccelerators(r.name, &o));
        ASSERT_EQ(e.size(), o.size());
        for (size_t i = 0; i < e.size(); ++i) {
          // Compared by position, so the entries must also stand in the same order.
          EXPECT_EQ(e[i].fVirt, o[i].fVirt);
          EXPECT_EQ(e[i].key, o[i].key);
          EXPECT_EQ(e[i].cmd, o[i].cmd);
        }
        break;
      }
      case plat::kRtDialog: {
        plat::DialogTemplate e, o;
        ASSERT_TRUE(english->GetDialog(r.name, &e));
        ASSERT_TRUE(pack->GetDialog(r.name, &o));
        ExpectSameDialogShape(e, o);
        break;
      }
      // For the other types, such as pictures and those known by name, it is enough that the pack
      // has the resource.
      default:
        break;
    }
  }
  // The walk above finds what the pack lacks; this one goes the other way and finds what it has
  // too much.
  for (const auto& r : pack->Resources())
    EXPECT_NE(english->Find(r.type, r.name), nullptr) << Describe(r) << " is not in English";
}

TEST_P(PackWalkTest, MenuMnemonicsAreDistinctWithinEachMenu) {
  auto pack = LoadStore(GetParam());
  ASSERT_NE(pack, nullptr);
  std::vector<plat::StoreMenuItem> menu;
  ASSERT_TRUE(pack->GetMenu(ResourceKey::Named("MAINPULLDOWN"), &menu));
  ExpectDistinctMnemonics(menu, GetParam());
}

INSTANTIATE_TEST_SUITE_P(AllLanguages, PackWalkTest,
                         ::testing::Values("eResources", "fResources", "gResources", "iResources",
                                           "sResources", "uResources"));

TEST(LanguageStoresTest, EachLanguageSpeaksItsOwnWords) {
  auto english = LoadStore("eResources");
  ASSERT_NE(english, nullptr);
  // The exit question and the File menu's title: what a user sees first in each language.
  struct Case {
    const char* store;
    const char* cancel;
    const char* file;
  };
  const Case cases[] = {{"fResources", "Annuler", "&Fichier"},
                        {"gResources", "Abbrechen", "&Datei"},
                        {"iResources", "Annulla", "&File"},
                        {"sResources", "Cancelar", "&Archivo"},
                        {"uResources", "Cancel", "&File"}};
  std::string exitEnglish;
  ASSERT_TRUE(english->GetString(16601, &exitEnglish));
  // Each field is the exact text expected: cancel for string 53, file for the first entry of the
  // menu bar.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.store);
    auto pack = LoadStore(c.store);
    ASSERT_NE(pack, nullptr);
    std::string text;
    ASSERT_TRUE(pack->GetString(53, &text));
    EXPECT_EQ(text, c.cancel);
    std::vector<plat::StoreMenuItem> menu;
    ASSERT_TRUE(pack->GetMenu(ResourceKey::Named("MAINPULLDOWN"), &menu));
    EXPECT_EQ(menu.front().text, c.file);
    ASSERT_TRUE(pack->GetString(16601, &text));
    // The UK store must ask in the same words as English, and each of the others in different
    // ones.
    EXPECT_EQ(text == exitEnglish, std::string(c.store) == "uResources") << text;
    ASSERT_TRUE(pack->GetString(2, &text));
    EXPECT_EQ(text, "Bold");  // style names match the font registry in every language
    // The product name keeps its two words on one line wherever it stands.
    ASSERT_TRUE(pack->GetString(16601, &text));
    // \xA0 is the non-breaking space of Windows-1252. The literal is split because a hex escape
    // takes all the hex digits that follow, so "\xA007" would be read as one character.
    EXPECT_NE(text.find("Velantro\xA0"
                        "07"),
              std::string::npos)
        << text;
  }
  std::string german;
  ASSERT_TRUE(LoadStore("gResources")->GetString(58, &german));
  // Split for the same reason: the e after \xDF is a hex digit and would become part of the
  // escape.
  EXPECT_EQ(german,
            "Au\xDF"
            "erhalb der Szenerie");  // Windows-1252
}

// UK English is English wherever British usage agrees: only the texts listed here differ.
TEST(LanguageStoresTest, UkEnglishDiffersOnlyWhereBritishUsageDoes) {
  auto english = LoadStore("eResources");
  auto uk = LoadStore("uResources");
  ASSERT_NE(english, nullptr);
  ASSERT_NE(uk, nullptr);
  // 17216 and 17220: the key names with synchroniser and carburettor.
  const std::set<uint16_t> british = {477, 480, 17216, 17220};
  for (const auto& r : english->Resources()) {
    const auto* mine = uk->Find(r.type, r.name);
    ASSERT_NE(mine, nullptr) << Describe(r);
    // The sizes are compared first, so memcmp never reads past the end of the shorter resource.
    bool same = r.size == mine->size && std::memcmp(english->Data(r), uk->Data(*mine), r.size) == 0;
    // Strings are listed by number, menus and dialogs by name.
    bool listed = (r.type.id == plat::kRtString && british.count(r.name.id) != 0) ||
                  (r.type.id == plat::kRtMenu && r.name.name == "SYSMENU") ||  // minimise
                  // The logbook's date fields in the day-first order.
                  (r.type.id == plat::kRtDialog && r.name.name == "LOGBOOKS") ||
                  (r.type.id == plat::kRtDialog && r.name.name == "TimeDate") ||
                  // The traffic pattern is the circuit.
                  (r.type.id == plat::kRtDialog &&
                   (r.name.name == "RadioComm" || r.name.name == "Virtual_Airspace"));
    // Works both ways: an unlisted resource must be identical byte for byte, and a listed one must
    // really differ. An entry has to leave the list when its texts become the same.
    EXPECT_EQ(same, !listed) << Describe(r);
  }
}

}  // namespace

// The program's own store: the two tree-view boxes, of one size and told apart.
TEST(ProgramStoreTest, HoldsTheTreeBoxes) {
  auto store = LoadStore("kestroResources");
  ASSERT_NE(store, nullptr) << "the build makes kestroResources beside the program";
  std::vector<uint8_t> collapsed, expanded;
  ASSERT_TRUE(store->GetBitmap(ResourceKey::Number(101), &collapsed));
  ASSERT_TRUE(store->GetBitmap(ResourceKey::Number(102), &expanded));
  // Equal sizes are needed before the headers are compared, and follow from the boxes having the
  // same width, height and depth.
  ASSERT_EQ(collapsed.size(), expanded.size());
  // The first 40 bytes are the bitmap header, so equal bytes mean equal dimensions and depth.
  EXPECT_EQ(0, std::memcmp(collapsed.data(), expanded.data(), 40)) << "the same header";
  // With size and header equal, the difference can only lie in the pixels.
  EXPECT_NE(collapsed, expanded);
}

// The six stores the build puts beside the program hold what the program asks of them.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "platform/resources/ResourceStore.h"

namespace {

using plat::ResourceKey;

std::unique_ptr<plat::ResourceStore> LoadStore(const std::string& name) {
  std::ifstream file(std::string(KESTRO_DATA_DIR) + "/" + name, std::ios::binary);
  if (!file) return nullptr;
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                             std::istreambuf_iterator<char>());
  return plat::ResourceStore::FromBytes(std::move(bytes), name);
}

void CollectIds(const std::vector<plat::StoreMenuItem>& items, std::vector<int>* ids) {
  for (const auto& item : items) {
    if (item.flags & plat::kStoreMenuPopup)
      CollectIds(item.children, ids);
    else if (!(item.flags & plat::kStoreMenuSeparator))
      ids->push_back(item.id);
  }
}

class LanguageStoresTest : public ::testing::TestWithParam<const char*> {};

TEST_P(LanguageStoresTest, HoldWhatTheProgramAsksFor) {
  auto store = LoadStore(GetParam());
  ASSERT_NE(store, nullptr) << "the build makes " << GetParam() << " beside the program";

  // Every command the pilot can choose, once each. 101 (start), 690 (out-of-scenery notice)
  // and 1686 are posted by the program itself and have no menu item.
  std::vector<plat::StoreMenuItem> menu;
  ASSERT_TRUE(store->GetMenu(ResourceKey::Named("MAINPULLDOWN"), &menu));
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
  std::multiset<int> have(ids.begin(), ids.end());
  for (int id : expected) EXPECT_EQ(have.count(id), 1u) << "command " << id;
  EXPECT_EQ(ids.size(), expected.size());

  std::vector<plat::StoreAccel> accel;
  ASSERT_TRUE(store->GetAccelerators(ResourceKey::Named("KESTROACCEL"), &accel));
  EXPECT_LE(accel.size(), 4u);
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
  const Length lengths[] = {{2, 31},   {3, 31},     {4, 31},    {5, 31},   {50, 15},  {51, 15},
                            {52, 15},  {53, 15},    {54, 15},   {55, 15},  {56, 15},  {58, 31},
                            {59, 127}, {60, 127},   {62, 127},  {63, 127}, {66, 63},  {470, 127},
                            {471, 15}, {472, 31},   {473, 15},  {474, 31}, {475, 31}, {476, 31},
                            {477, 31}, {478, 31},   {479, 63},  {480, 63}, {481, 31}, {482, 15},
                            {483, 31}, {15612, 15}, {15613, 15}};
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
    for (const auto& item : dialog.items) present.insert(item.id);
    for (uint32_t id : t.controls) EXPECT_EQ(present.count(id), 1u) << "control " << id;
    const plat::DialogItemTemplate& background = dialog.items.front();
    EXPECT_EQ(background.id, 1715u);
    ASSERT_TRUE(background.text.isOrdinal);
    std::vector<uint8_t> dib;
    ASSERT_TRUE(store->GetBitmap(ResourceKey::Number(background.text.ordinal), &dib));
    int32_t width, height;
    std::memcpy(&width, dib.data() + 4, 4);
    std::memcpy(&height, dib.data() + 8, 4);
    EXPECT_EQ(width, dialog.cx);
    EXPECT_EQ(height, dialog.cy);
    const auto* palette =
        store->Find(ResourceKey::Named("Palette"), ResourceKey::Number(t.palette));
    ASSERT_NE(palette, nullptr);
    ASSERT_TRUE(plat::CheckRiffPalette(store->Data(*palette), palette->size));
    EXPECT_EQ(palette->size, 24u + 256 * 4);
  }
}

INSTANTIATE_TEST_SUITE_P(AllLanguages, LanguageStoresTest,
                         ::testing::Values("eResources", "fResources", "gResources", "iResources",
                                           "sResources", "uResources"));

TEST(LanguageStoresTest, TranslationsReplaceOnlyWhatTheyTranslate) {
  auto english = LoadStore("eResources");
  auto german = LoadStore("gResources");
  ASSERT_NE(english, nullptr);
  ASSERT_NE(german, nullptr);
  std::string en, de;
  ASSERT_TRUE(english->GetString(53, &en));
  ASSERT_TRUE(german->GetString(53, &de));
  EXPECT_EQ(en, "Cancel");
  EXPECT_EQ(de, "Abbrechen");
  ASSERT_TRUE(german->GetString(58, &de));
  EXPECT_EQ(de,
            "Au\xDF"
            "erhalb der Szenerie");  // Windows-1252
  ASSERT_TRUE(english->GetString(470, &en));
  ASSERT_TRUE(german->GetString(470, &de));
  EXPECT_EQ(en, de);  // the German pack carries the English text of this string
  ASSERT_TRUE(german->GetString(2, &de));
  EXPECT_EQ(de, "Bold");  // style names match the font registry in every language
}

}  // namespace

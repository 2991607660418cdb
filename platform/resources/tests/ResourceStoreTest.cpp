/*
 * Checks the store format from both ends: resources are encoded, written into a store and read
 * back, then the bytes are damaged to see that they are refused. The Sample functions build fixed
 * inputs, and SampleStore packs them into one image shared by several tests. Damage is tried at
 * two levels. A bad header or directory must make FromBytes return null for the whole store, while
 * a bad payload must make only its own decoder or checker return false. The tests work on bytes in
 * memory and share no state, so their order does not matter.
 */
#include "platform/resources/ResourceStore.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/kernel/System.h"

namespace plat {
namespace {

// Puts the number itself in the pointer value, so the result must never be dereferenced.
const char* IntName(uint16_t id) {
  return reinterpret_cast<const char*>(static_cast<uintptr_t>(id));
}

// Covers the cases a menu encoder has to tell apart: a pop-up inside a pop-up, a separator without
// text, a radio check with its mark set, a greyed item and a help pop-up carrying two flags at
// once.
std::vector<StoreMenuItem> SampleMenu() {
  StoreMenuItem file;
  file.flags = kStoreMenuPopup;
  file.text = "&File";
  StoreMenuItem open;
  open.id = 109;
  open.text = "&Open Flight...\tCtrl+O";
  StoreMenuItem separator;
  separator.flags = kStoreMenuSeparator;
  StoreMenuItem exitItem;
  exitItem.id = 168;
  exitItem.text = "E&xit";
  StoreMenuItem sub;
  sub.flags = kStoreMenuPopup;
  sub.text = "Rate";
  StoreMenuItem rate;
  rate.id = 537;
  rate.type = kStoreMenuRadioCheck;
  rate.flags = kStoreMenuChecked;
  rate.text = "x1";
  // The submenu has to be complete before the next statement, because the braced list copies its
  // items; a child added to sub later would not reach file.
  sub.children.push_back(rate);
  file.children = {open, separator, sub, exitItem};
  StoreMenuItem help;
  help.flags = kStoreMenuPopup | kStoreMenuHelp;
  help.text = "&Help";
  StoreMenuItem about;
  about.id = 545;
  about.flags = kStoreMenuGrayed;
  about.text = "About";
  help.children.push_back(about);
  return {file, help};
}

// The two items take opposite forms: the first gives its class and text as ordinals, the second
// gives both as words and adds extra bytes. A round trip therefore passes through both branches of
// each field.
DialogTemplate SampleDialog() {
  DialogTemplate d;
  d.style = 0x80C80000u;
  d.x = 10;
  d.y = 20;
  d.cx = 300;
  d.cy = 140;
  d.pointSize = 8;
  d.weight = 700;
  d.title = "Message";
  d.face = "Arial";
  DialogItemTemplate background;
  background.style = 0x5000000Eu;
  background.cx = 300;
  background.cy = 140;
  background.id = 1715;
  background.windowClass.isOrdinal = true;
  background.windowClass.ordinal = 0x82;
  background.text.isOrdinal = true;
  background.text.ordinal = 745;
  DialogItemTemplate button;
  button.style = 0x50010000u;
  button.x = 20;
  button.y = 100;
  button.cx = 80;
  button.cy = 24;
  button.id = 6;
  button.windowClass.text = "Button";
  button.text.text = "OK";
  button.extra = {1, 2, 3};
  d.items = {background, button};
  return d;
}

// The image is not square, so swapped width and height would show, and its 3 by 2 size needs
// exactly the 6 pixels given. The hot spot lies inside it.
StoreImage SampleImage() {
  StoreImage image;
  image.width = 3;
  image.height = 2;
  image.hotX = 1;
  image.hotY = 1;
  image.pixels = {0xFF000000u, 0x00FFFFFFu, 0xFF112233u, 1, 2, 3};
  return image;
}

// Fields sit at the offsets of the standard 40-byte bitmap header: width at 4, height at 8, planes
// at 12, bits per pixel at 14, colours used at 32. The size is 40 + 2 colours of 4 bytes + 2 rows
// of 4 bytes = 56, with nothing to spare, so losing one byte already cuts a row.
std::vector<uint8_t> SampleDib() {
  // 2 by 2, 8 bits, two colours, rows padded to 4 bytes.
  std::vector<uint8_t> dib(40 + 8 + 8, 0);
  auto put32 = [&](size_t at, uint32_t v) { std::memcpy(dib.data() + at, &v, 4); };
  put32(0, 40);
  put32(4, 2);
  put32(8, 2);
  dib[12] = 1;
  dib[14] = 8;
  put32(32, 2);
  return dib;
}

// For 20 colours this gives 104 bytes, a RIFF size of 96 and a data size of 84. The count is
// written as two bytes, low byte first. Each colour's first byte holds the low byte of its index,
// so the entries differ.
std::vector<uint8_t> SamplePalette(uint16_t count) {
  std::vector<uint8_t> riff(24 + count * 4u, 0);
  auto put32 = [&](size_t at, uint32_t v) { std::memcpy(riff.data() + at, &v, 4); };
  std::memcpy(riff.data(), "RIFF", 4);
  put32(4, 4 + 8 + 4 + count * 4u);
  std::memcpy(riff.data() + 8, "PAL data", 8);
  put32(16, 4 + count * 4u);
  riff[20] = 0;
  riff[21] = 3;
  riff[22] = static_cast<uint8_t>(count);
  riff[23] = static_cast<uint8_t>(count >> 8);
  for (uint16_t i = 0; i < count; ++i) riff[24 + i * 4] = static_cast<uint8_t>(i);
  return riff;
}

// Mixes numbered and named resources, and number 745 is used by both a bitmap and a palette, so a
// lookup has to compare type as well as name. The two strings come first because
// DamagedDirectoriesAreRefused changes entries by index and relies on their places.
std::vector<uint8_t> SampleStore() {
  ResourceStoreWriter w;
  w.AddString(2, "Bold");
  w.AddString(56, "OK");
  w.Add(ResourceKey::Number(kRtMenu), ResourceKey::Named("MAINPULLDOWN"), EncodeMenu(SampleMenu()));
  w.Add(ResourceKey::Number(kRtAccelerator), ResourceKey::Named("KESTROACCEL"),
        EncodeAccelerators({{kStoreAccelVirtKey | kStoreAccelControl, 'O', 109},
                            {kStoreAccelVirtKey, 0x13, 464}}));
  w.Add(ResourceKey::Number(kRtDialog), ResourceKey::Named("GENERIC"),
        EncodeDialog(SampleDialog()));
  w.Add(ResourceKey::Number(kRtCursor), ResourceKey::Number(631), EncodeImage(SampleImage()));
  w.Add(ResourceKey::Number(kRtIcon), ResourceKey::Named("kestro"), EncodeImage(SampleImage()));
  w.Add(ResourceKey::Number(kRtBitmap), ResourceKey::Number(745), SampleDib());
  w.Add(ResourceKey::Named(kPaletteResourceType), ResourceKey::Number(745), SamplePalette(20));
  return w.Finish();
}

// Compares two menus item by item in order, children included. The size check comes first because
// the loop indexes b with positions taken from a.
bool SameMenu(const std::vector<StoreMenuItem>& a, const std::vector<StoreMenuItem>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].flags != b[i].flags || a[i].type != b[i].type || a[i].id != b[i].id ||
        a[i].text != b[i].text || !SameMenu(a[i].children, b[i].children)) {
      return false;
    }
  }
  return true;
}

// A pointer can carry a number, a # followed by digits, or a name. A number and a name with the
// same digits stay different keys. Null, zero, empty text, trailing letters and 70000, which is
// over the 16-bit limit of 65535, are all refused.
TEST(ResourceKeyTest, PointersAsTheSystemPassesThem) {
  ResourceKey k;
  ASSERT_TRUE(ResourceKey::FromPointer(IntName(631), &k));
  EXPECT_EQ(k.id, 631);
  ASSERT_TRUE(ResourceKey::FromPointer("#745", &k));
  EXPECT_EQ(k.id, 745);
  ASSERT_TRUE(ResourceKey::FromPointer("kestro", &k));
  EXPECT_TRUE(k == ResourceKey::Named("KESTRO"));
  EXPECT_FALSE(k == ResourceKey::Named("kestro2"));
  EXPECT_FALSE(ResourceKey::Number(5) == ResourceKey::Named("5"));
  EXPECT_FALSE(ResourceKey::FromPointer(nullptr, &k));
  EXPECT_FALSE(ResourceKey::FromPointer(IntName(0), &k));
  EXPECT_FALSE(ResourceKey::FromPointer("#70000", &k));
  EXPECT_FALSE(ResourceKey::FromPointer("#12x", &k));
  EXPECT_FALSE(ResourceKey::FromPointer("", &k));
}

// Reads back what SampleStore wrote, through one typed getter for each kind, mostly with names in
// a different case from the one stored. The palette has no such getter here and is looked up with
// Find under its type name.
TEST(ResourceStoreTest, EveryKindRoundTrips) {
  auto store = ResourceStore::FromBytes(SampleStore(), "sample");
  ASSERT_NE(store, nullptr);
  std::string text;
  ASSERT_TRUE(store->GetString(2, &text));
  EXPECT_EQ(text, "Bold");
  // No string 3 was added, so this must report absence rather than leave the caller with the text
  // read before.
  EXPECT_FALSE(store->GetString(3, &text));

  std::vector<StoreMenuItem> menu;
  ASSERT_TRUE(store->GetMenu(ResourceKey::Named("mainpulldown"), &menu));
  EXPECT_TRUE(SameMenu(menu, SampleMenu()));

  std::vector<StoreAccel> accel;
  ASSERT_TRUE(store->GetAccelerators(ResourceKey::Named("KestroAccel"), &accel));
  ASSERT_EQ(accel.size(), 2u);
  EXPECT_EQ(accel[0].fVirt, kStoreAccelVirtKey | kStoreAccelControl);
  EXPECT_EQ(accel[0].key, 'O');
  EXPECT_EQ(accel[1].cmd, 464);

  DialogTemplate dialog;
  ASSERT_TRUE(store->GetDialog(ResourceKey::Named("GENERIC"), &dialog));
  DialogTemplate expect = SampleDialog();
  EXPECT_EQ(dialog.style, expect.style);
  EXPECT_EQ(dialog.cx, 300);
  EXPECT_EQ(dialog.title, "Message");
  EXPECT_EQ(dialog.face, "Arial");
  EXPECT_EQ(dialog.weight, 700);
  ASSERT_EQ(dialog.items.size(), 2u);
  EXPECT_EQ(dialog.items[0].id, 1715u);
  EXPECT_TRUE(dialog.items[0].text.isOrdinal);
  EXPECT_EQ(dialog.items[0].text.ordinal, 745);
  EXPECT_EQ(dialog.items[1].windowClass.text, "Button");
  EXPECT_EQ(dialog.items[1].extra, (std::vector<uint8_t>{1, 2, 3}));

  StoreImage cursor;
  ASSERT_TRUE(store->GetCursor(ResourceKey::Number(631), &cursor));
  EXPECT_EQ(cursor.pixels, SampleImage().pixels);
  EXPECT_EQ(cursor.hotX, 1);
  EXPECT_FALSE(store->GetIcon(ResourceKey::Number(631), &cursor));  // the type counts
  EXPECT_TRUE(store->GetIcon(ResourceKey::Named("KESTRO"), &cursor));

  std::vector<uint8_t> dib;
  ASSERT_TRUE(store->GetBitmap(ResourceKey::Number(745), &dib));
  EXPECT_EQ(dib, SampleDib());
  EXPECT_NE(store->Find(ResourceKey::Named("palette"), ResourceKey::Number(745)), nullptr);
}

// Four additions leave two resources. Names that differ only in case count as the same, so the
// empty menu M gives way to the sample menu m, whose two top items prove that the later one was
// kept.
TEST(ResourceStoreTest, LaterResourceOfTheSameNameReplacesTheEarlier) {
  ResourceStoreWriter w;
  w.AddString(5, "Regular");
  w.AddString(5, "Normal");
  w.Add(ResourceKey::Number(kRtMenu), ResourceKey::Named("M"), EncodeMenu({}));
  w.Add(ResourceKey::Number(kRtMenu), ResourceKey::Named("m"), EncodeMenu(SampleMenu()));
  EXPECT_EQ(w.Count(), 2u);
  auto store = ResourceStore::FromBytes(w.Finish(), "replace");
  ASSERT_NE(store, nullptr);
  std::string text;
  ASSERT_TRUE(store->GetString(5, &text));
  EXPECT_EQ(text, "Normal");
  std::vector<StoreMenuItem> menu;
  ASSERT_TRUE(store->GetMenu(ResourceKey::Named("M"), &menu));
  EXPECT_EQ(menu.size(), 2u);
}

// Every cut of a store is refused, and no single changed byte makes a read run past the
// data: the store is refused, or it loads and every typed read stays inside it (the
// sanitizer build catches an overrun).
TEST(ResourceStoreTest, CutOrChangedStoresNeverOverrun) {
  const std::vector<uint8_t> good = SampleStore();
  // Runs from the empty input up to one byte short of the whole, so each proper prefix is tried
  // once.
  for (size_t n = 0; n < good.size(); ++n) {
    std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<long>(n));
    EXPECT_EQ(ResourceStore::FromBytes(cut, "cut"), nullptr) << n;
  }
  for (size_t at = 0; at < good.size(); ++at) {
    // These values push a field to its extremes: zero, all bits set, and the largest positive
    // signed byte. In the top byte of a 32-bit size or offset, the last two give numbers far
    // beyond the data.
    for (uint8_t value : {uint8_t{0x00}, uint8_t{0xFF}, uint8_t{0x7F}}) {
      std::vector<uint8_t> changed = good;
      // Without this skip the unchanged store would be loaded and read again, which tests nothing.
      if (changed[at] == value) continue;
      changed[at] = value;
      auto store = ResourceStore::FromBytes(changed, "changed");
      if (!store) continue;
      std::string text;
      std::vector<StoreMenuItem> menu;
      std::vector<StoreAccel> accel;
      DialogTemplate dialog;
      StoreImage image;
      std::vector<uint8_t> dib;
      // The results of the reads are ignored, since a changed byte may leave a payload valid or
      // not. What counts is that each call returns without touching memory outside the store.
      for (const auto& r : store->Resources()) {
        if (r.type.id == kRtString) store->GetString(r.name.id, &text);
        if (r.type.id == kRtMenu) store->GetMenu(r.name, &menu);
        if (r.type.id == kRtAccelerator) store->GetAccelerators(r.name, &accel);
        if (r.type.id == kRtDialog) store->GetDialog(r.name, &dialog);
        if (r.type.id == kRtCursor) store->GetCursor(r.name, &image);
        if (r.type.id == kRtIcon) store->GetIcon(r.name, &image);
        if (r.type.id == kRtBitmap) store->GetBitmap(r.name, &dib);
      }
    }
  }
}

TEST(ResourceStoreTest, DamagedDirectoriesAreRefused) {
  const std::vector<uint8_t> good = SampleStore();
  StoreHeader header;
  std::memcpy(&header, good.data(), sizeof header);
  // Each call starts from a fresh copy of the good store and alters one copy of its header, so the
  // cases cannot affect one another. The structure is copied in and out with memcpy because a byte
  // vector holds no StoreHeader object to change in place.
  auto withHeader = [&](auto change) {
    std::vector<uint8_t> bytes = good;
    StoreHeader h = header;
    change(h);
    std::memcpy(bytes.data(), &h, sizeof h);
    return ResourceStore::FromBytes(bytes, "header");
  };
  // Finds the entry at directoryOffset + index * sizeof(StoreEntry) and uses the undamaged header
  // for it. The index must be below the store's entry count, since it is not checked here.
  auto withEntry = [&](uint32_t index, auto change) {
    std::vector<uint8_t> bytes = good;
    StoreEntry e;
    size_t at = header.directoryOffset + index * sizeof(StoreEntry);
    std::memcpy(&e, bytes.data() + at, sizeof e);
    change(e);
    std::memcpy(bytes.data() + at, &e, sizeof e);
    return ResourceStore::FromBytes(bytes, "entry");
  };
  EXPECT_EQ(withHeader([](StoreHeader& h) { h.magic[0] = 'X'; }), nullptr);
  EXPECT_EQ(withHeader([](StoreHeader& h) { h.version = 2; }), nullptr);
  EXPECT_EQ(withHeader([](StoreHeader& h) { h.fileSize += 4; }), nullptr);
  // A count this large times the entry size does not fit in 32 bits, so a size check done in
  // 32-bit arithmetic could wrap round and accept it.
  EXPECT_EQ(withHeader([](StoreHeader& h) { h.entryCount = 0xFFFFFFFFu; }), nullptr);
  EXPECT_EQ(withHeader([](StoreHeader& h) { h.entryCount += 1; }), nullptr);
  EXPECT_EQ(withHeader([](StoreHeader& h) { h.directoryOffset = 0xFFFFFFF0u; }), nullptr);
  EXPECT_EQ(withEntry(0, [](StoreEntry& e) { e.dataSize = 0xFFFFFFFFu; }), nullptr);
  // In 32 bits 0xFFFFFFF0 + 0x20 wraps to 0x10, which looks like an end well inside the file. The
  // range check has to hold without relying on that sum.
  EXPECT_EQ(withEntry(0,
                      [](StoreEntry& e) {
                        e.dataOffset = 0xFFFFFFF0u;
                        e.dataSize = 0x20;
                      }),
            nullptr);
  EXPECT_EQ(withEntry(0, [](StoreEntry& e) { e.nameOffset = 8; }), nullptr);  // both id and name
  // An id is stored in a wider field than its legal range, so 70000 has to be refused rather than
  // cut down to 4464.
  EXPECT_EQ(withEntry(0, [](StoreEntry& e) { e.nameId = 70000; }), nullptr);
  EXPECT_EQ(withEntry(0, [](StoreEntry& e) { e.typeId = 0; }), nullptr);  // neither
  EXPECT_EQ(withEntry(1, [](StoreEntry& e) { e.nameId = 2; }), nullptr);  // string 2 twice
  EXPECT_EQ(withEntry(2, [&](StoreEntry& e) { e.nameOffset = header.fileSize - 1; }), nullptr);
  EXPECT_NE(withEntry(0, [](StoreEntry& e) { e.dataSize = 0; }),
            nullptr);  // an empty string is fine
}

// Calls the decoders directly, without a store around the bytes. Each kind is first decoded
// intact, which shows that the later refusals come from the change made and not from the sample.
TEST(ResourceStoreTest, DamagedPayloadsReadAsAbsent) {
  std::vector<StoreMenuItem> menu;
  std::vector<uint8_t> bytes = EncodeMenu(SampleMenu());
  EXPECT_TRUE(DecodeMenu(bytes.data(), static_cast<uint32_t>(bytes.size()), &menu));
  bytes.push_back(0);
  EXPECT_FALSE(
      DecodeMenu(bytes.data(), static_cast<uint32_t>(bytes.size()), &menu));  // trailing bytes
  bytes = EncodeMenu(SampleMenu());
  bytes[0] = 0xFF;  // more items than the data holds
  EXPECT_FALSE(DecodeMenu(bytes.data(), static_cast<uint32_t>(bytes.size()), &menu));
  // The list was filled by the first, successful decode, so finding it empty shows that a failed
  // decode does not leave old or partial items behind.
  EXPECT_TRUE(menu.empty());

  // A chain of pop-ups deeper than a menu may nest.
  StoreMenuItem deep;
  deep.flags = kStoreMenuPopup;
  // Starts with one pop-up and wraps it kStoreMaxMenuDepth + 1 times, giving kStoreMaxMenuDepth +
  // 2 levels. The decoder recurses with the data, so this limit is what bounds its stack use.
  for (uint32_t i = 0; i < kStoreMaxMenuDepth + 1; ++i) {
    StoreMenuItem outer;
    outer.flags = kStoreMenuPopup;
    outer.children.push_back(deep);
    deep = outer;
  }
  bytes = EncodeMenu({deep});
  EXPECT_FALSE(DecodeMenu(bytes.data(), static_cast<uint32_t>(bytes.size()), &menu));
  // A plain item that claims children.
  bytes = {1, 0, 0, 0, 0, 0, 5, 0, 1, 0, 0, 0};
  EXPECT_FALSE(DecodeMenu(bytes.data(), static_cast<uint32_t>(bytes.size()), &menu));

  std::vector<StoreAccel> accel;
  // One accelerator takes 8 bytes. A length of 7 cuts the entry and a length of 0 holds none, and
  // both are refused, so an empty table does not count as valid.
  bytes = EncodeAccelerators({{1, 2, 3}});
  EXPECT_TRUE(DecodeAccelerators(bytes.data(), 8, &accel));
  EXPECT_FALSE(DecodeAccelerators(bytes.data(), 7, &accel));
  EXPECT_FALSE(DecodeAccelerators(bytes.data(), 0, &accel));
  bytes[0] = 0x80;
  EXPECT_FALSE(DecodeAccelerators(bytes.data(), 8, &accel));

  DialogTemplate dialog;
  bytes = EncodeDialog(SampleDialog());
  EXPECT_TRUE(DecodeDialog(bytes.data(), static_cast<uint32_t>(bytes.size()), &dialog));
  EXPECT_FALSE(DecodeDialog(bytes.data(), static_cast<uint32_t>(bytes.size() - 1), &dialog));
  bytes[16] = 200;  // item count beyond the data
  EXPECT_FALSE(DecodeDialog(bytes.data(), static_cast<uint32_t>(bytes.size()), &dialog));
  // As with the menu, the two items from the earlier good decode must be gone after the failure.
  EXPECT_TRUE(dialog.items.empty());

  StoreImage image;
  bytes = EncodeImage(SampleImage());
  EXPECT_TRUE(DecodeImage(bytes.data(), static_cast<uint32_t>(bytes.size()), &image));
  // Four bytes are one 32-bit pixel, so the size in the header now promises more than the data
  // holds.
  EXPECT_FALSE(DecodeImage(bytes.data(), static_cast<uint32_t>(bytes.size() - 4), &image));
  StoreImage outside = SampleImage();
  // The image is 3 wide, so its columns are 0 to 2 and a hot spot at 3 is the first one outside.
  outside.hotX = 3;
  bytes = EncodeImage(outside);
  EXPECT_FALSE(DecodeImage(bytes.data(), static_cast<uint32_t>(bytes.size()), &image));
  StoreImage huge = SampleImage();
  huge.width = 0;
  bytes = EncodeImage(huge);
  EXPECT_FALSE(DecodeImage(bytes.data(), static_cast<uint32_t>(bytes.size()), &image));
}

TEST(ResourceStoreTest, BitmapAndPaletteChecks) {
  std::vector<uint8_t> dib = SampleDib();
  EXPECT_TRUE(CheckPackedDib(dib.data(), static_cast<uint32_t>(dib.size())));
  EXPECT_FALSE(CheckPackedDib(dib.data(), static_cast<uint32_t>(dib.size() - 1)));  // rows cut
  // Overwrites 4 bytes at the given offset in a fresh sample, so each check below differs from a
  // valid bitmap in that place only.
  auto changed = [&](size_t at, uint32_t value) {
    std::vector<uint8_t> d = SampleDib();
    std::memcpy(d.data() + at, &value, 4);
    return CheckPackedDib(d.data(), static_cast<uint32_t>(d.size()));
  };
  EXPECT_FALSE(changed(0, 0xFFFFFFFFu));               // header size
  // At 8 bits a pixel, the bits in a row of this width no longer fit in 32 bits, so the row size
  // must not be computed in a type that wraps.
  EXPECT_FALSE(changed(4, 0x7FFFFFFFu));               // width
  EXPECT_FALSE(changed(8, 0));                         // height
  EXPECT_FALSE(changed(32, 300));                      // more colours than 8 bits have
  EXPECT_FALSE(changed(16, 1));                        // run-length compressed
  // A negative height only turns the row order round. Its magnitude is still 2, so the same 56
  // bytes are enough.
  EXPECT_TRUE(changed(8, static_cast<uint32_t>(-2)));  // a top-down image is fine

  std::vector<uint8_t> pal = SamplePalette(20);
  EXPECT_TRUE(CheckRiffPalette(pal.data(), static_cast<uint32_t>(pal.size())));
  EXPECT_FALSE(CheckRiffPalette(pal.data(), static_cast<uint32_t>(pal.size() - 4)));
  // The count now claims 21 colours while the chunk sizes and the data still hold 20, so the count
  // has to be checked against them.
  pal[22] = 21;
  EXPECT_FALSE(CheckRiffPalette(pal.data(), static_cast<uint32_t>(pal.size())));
  // Rebuilt so that the wrong count from the step before cannot be the cause of the next refusal,
  // which is meant to come from the form type alone.
  pal = SamplePalette(20);
  pal[8] = 'X';
  EXPECT_FALSE(CheckRiffPalette(pal.data(), static_cast<uint32_t>(pal.size())));
}

}  // namespace
}  // namespace plat

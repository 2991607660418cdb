// The dialog framework's tests: a language store of their own (the message box's template,
// texts and picture copied from the English pack, and templates written here), a host that
// counts the modal brackets and keeps the modeless list, and a main window to open over.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <map>
#include <string>
#include <vector>

#include "platform/backend/Headless.h"
#include "platform/controls/Edit.h"
#include "platform/controls/Static.h"
#include "platform/kernel/System.h"
#include "platform/resources/ResourceStore.h"
#include "platform/resources/Resources.h"
#include "platform/tests/DialogTestSupport.h"
#include "resources/common/ids.h"
#include "testsupport/ScratchFolder.h"
#include "ui/Dialog.h"
#include "ui/DialogHost.h"
#include "ui/DialogSkin.h"
#include "ui/MessageBox.h"

namespace uitest {

using plat::Hwnd;
using plat::Rect;
using plat::testing::Item;

// Only BeginModal passes on to DialogHost; the other overrides record the call and do nothing
// more. What isn't overridden here stays the base host's own work.
class CountingHost : public DialogHost {
 public:
  void PrepareForDialog() override { ++prepares; }
  // Begins and ends are counted apart, so a test can see a bracket left open: two begins and one
  // end read 2 and 1.
  void BeginModal(bool begin) override {
    (begin ? begins : ends) += 1;
    DialogHost::BeginModal(begin);
  }
  void SetDialogCancelled(bool on) override { cancelledFlags.push_back(on); }
  void ShowContextHelp(Hwnd window, uint32_t key) override {
    helpWindows.push_back(window);
    helpKeys.push_back(key);
  }
  int prepares = 0, begins = 0, ends = 0;
  // helpWindows and helpKeys grow together, so the same index in both belongs to one help request.
  std::vector<Hwnd> helpWindows;
  std::vector<uint32_t> helpKeys;
  std::vector<bool> cancelledFlags;
};

// Records what the framework asks of the skin, and answers as the plain look does.
class RecordingSkin : public DialogSkin {
 public:
  // The base isn't called, so a palette request leaves its number here and goes no further.
  void LoadPalette(plat::Hinstance, uint32_t id) override { palettes.push_back(id); }
  // An entry is face, size and style in decimal, parted by blanks: "Arial", 8 and 1 give "Arial 8
  // 1". The dpi isn't recorded, but it is passed on, since the font itself still comes from the
  // base.
  plat::Hfont CreateFont(const char* face, int size, uint32_t style, int dpi) override {
    fonts.push_back(std::string(face) + " " + std::to_string(size) + " " + std::to_string(style));
    return DialogSkin::CreateFont(face, size, style, dpi);
  }
  std::vector<uint32_t> palettes;
  std::vector<std::string> fonts;
};

// Pictures of the test templates, by number.
constexpr uint16_t kPlainPicture = 800;       // 300 x 200, the plain dialog's client area
// Half the plain dialog's client area each way, for a background that doesn't match the size of
// its dialog.
constexpr uint16_t kHalfPicture = 801;        // 150 x 100
constexpr uint16_t kSheetPicture = 803;       // 400 x 300
constexpr uint16_t kPagePicture = 804;        // 400 x 240
constexpr uint16_t kSecondPagePicture = 805;  // 400 x 240, another colour
constexpr int kEditId = 1001;
constexpr int kLabelId = 1002;
constexpr int kPageEdit = 1101;

// The item's id is kIdcBackground whatever the picture, so the picture's number can vary from
// template to template.
inline plat::DialogItemTemplate Background(uint16_t picture, Rect r) {
  return plat::testing::PictureItem(kIdcBackground, picture, r);
}

// Without a background the picture argument goes unused. With one, the item's rectangle stays 300
// x 200 even when the picture is smaller, as in HALF.
inline plat::DialogTemplate PlainTemplate(const char* title, uint16_t picture, bool background) {
  std::vector<plat::DialogItemTemplate> items;
  if (background) items.push_back(Background(picture, Rect{0, 0, 300, 200}));
  // Rectangles here are edges, not sizes: {20, 20, 200, 44} is a field 180 wide and 24 high.
  items.push_back(
      Item("Edit", "", kEditId, plat::kWsBorder | plat::kWsTabStop, Rect{20, 20, 200, 44}));
  items.push_back(Item("Static", "Label", kLabelId, 0, Rect{20, 60, 200, 80}));
  items.push_back(Item("Button", "?", kIdcHelpButton, plat::kWsTabStop, Rect{270, 4, 294, 24}));
  items.push_back(Item("Button", "OK", plat::kIdOk, plat::kBsDefPushButton | plat::kWsTabStop,
                       Rect{200, 160, 280, 184}));
  return plat::testing::Template(0, 0, 300, 200, title, items);
}

// A page is a child window, unlike the other templates here, because it lives inside a sheet. The
// text becomes the field's first content; the template's own title stays empty, and the Xvfb test
// names its pages when it constructs them.
inline plat::DialogTemplate PageTemplate(const char* text, uint16_t picture) {
  return plat::testing::Template(
      0, 0, 400, 240, "",
      {Background(picture, Rect{0, 0, 400, 240}),
       Item("Edit", text, kPageEdit, plat::kWsBorder | plat::kWsTabStop, Rect{20, 20, 200, 44})},
      plat::kWsChild | plat::kDsSetFont);
}

// There is no OK button: a wizard ends through Next on its last page, as the Xvfb test does.
inline plat::DialogTemplate WizardTemplate() {
  return plat::testing::Template(
      0, 0, 400, 300, "Wizard",
      {Background(kSheetPicture, Rect{0, 0, 400, 300}),
       Item("Button", "< &Back", 1716, plat::kWsTabStop, Rect{100, 260, 180, 284}),
       Item("Button", "Next", 1717, plat::kWsTabStop, Rect{190, 260, 270, 284}),
       Item("Button", "Cancel", plat::kIdCancel, plat::kWsTabStop, Rect{280, 260, 360, 284}),
       Item("Button", "x", kIdcCloseButton, 0, Rect{376, 4, 396, 24})});
}

// The tab ids run on from kIdcFirstTab, so tab n (counted from 0) is kIdcFirstTab + n: "Three" is
// kIdcFirstTab + 2. Code that works out a tab from its id needs them without gaps.
inline plat::DialogTemplate TabsTemplate() {
  return plat::testing::Template(
      0, 0, 400, 300, "Tabs",
      {Background(kSheetPicture, Rect{0, 0, 400, 300}),
       Item("Button", "One", kIdcFirstTab, plat::kBsRadioButton | plat::kBsPushLike,
            Rect{4, 4, 84, 28}),
       Item("Button", "Two", kIdcFirstTab + 1, plat::kBsRadioButton | plat::kBsPushLike,
            Rect{88, 4, 168, 28}),
       Item("Button", "Three", kIdcFirstTab + 2, plat::kBsRadioButton | plat::kBsPushLike,
            Rect{172, 4, 252, 28}),
       Item("Button", "OK", plat::kIdOk, plat::kWsTabStop, Rect{190, 260, 270, 284}),
       Item("Button", "Cancel", plat::kIdCancel, plat::kWsTabStop, Rect{280, 260, 360, 284})});
}

// Writes the test store to path and loads it as the only resource library; null when the
// English pack is missing. The texts given replace the pack's.
inline plat::Hinstance LoadTestStore(const std::string& path,
                                     const std::map<uint16_t, std::string>& texts) {
  // Libraries left from an earlier call go first, so a second store in the same test starts from
  // the English pack alone.
  plat::ForgetResourceLibraries();
  plat::Hinstance english = plat::LoadResourceLibrary(KESTRO_BINARY_DIR "/data/eResources");
  if (!english) return nullptr;
  plat::ResourceStoreWriter writer;
  using plat::ResourceKey;
  auto dialog = [&](const char* name, const plat::DialogTemplate& t) {
    writer.Add(ResourceKey::Number(plat::kRtDialog), ResourceKey::Named(name),
               plat::EncodeDialog(t));
  };
  // These are decoded and encoded again rather than copied as bytes. One that can't be loaded ends
  // the whole build with null, even though the pack itself was found.
  for (const char* name : {"GENERIC", "FP_SAVE", "FP_CLOSE"}) {
    plat::DialogTemplate copied;
    if (!plat::LoadDialogTemplate(english, name, &copied)) return nullptr;
    dialog(name, copied);
  }
  // The order of arguments differs: FindResource takes the number before the type, writer.Add the
  // type before the number.
  plat::Hrsrc picture = plat::FindResource(english, plat::MakeIntResource(kGenericPalette),
                                           plat::MakeIntResource(plat::kRtBitmap));
  if (!picture) return nullptr;
  const auto* bytes = static_cast<const uint8_t*>(plat::LoadResource(english, picture));
  writer.Add(ResourceKey::Number(plat::kRtBitmap), ResourceKey::Number(kGenericPalette),
             std::vector<uint8_t>(bytes, bytes + plat::SizeofResource(english, picture)));
  // Only these texts enter the store. A replacement for an id outside this list is ignored without
  // a word, so a test that needs another text must add its id here.
  for (uint16_t id : {50, 51, 52, 53, 54, 55, 56, 62, IDS_BUTTON_ABORT, IDS_BUTTON_IGNORE,
                      IDS_DISC_LOOKING_FOR, IDS_DISC_CURRENT_FOLDER}) {
    // The lookup asks whether the id is in the map, not whether its text is empty, so an empty
    // replacement still replaces the pack's text.
    auto replaced = texts.find(id);
    writer.AddString(
        id, replaced != texts.end() ? replaced->second : plat::LoadStringText(english, id));
  }
  dialog("PLAIN", PlainTemplate("Plain", kPlainPicture, true));
  dialog("HALF", PlainTemplate("Half", kHalfPicture, true));
  dialog("NOBG", PlainTemplate("", kPlainPicture, false));
  dialog("WIZARD", WizardTemplate());
  dialog("TABS", TabsTemplate());
  // The first and third pages share a picture and the second has its own, so a step between
  // neighbouring pages changes the colour on screen.
  dialog("PAGE1", PageTemplate("one", kPagePicture));
  dialog("PAGE2", PageTemplate("two", kSecondPagePicture));
  dialog("PAGE3", PageTemplate("three", kPagePicture));
  struct Pic {
    uint16_t id;
    int w, h;
    uint8_t red;
  };
  // The last value is the picture's red: 0x70 shows as 0x700000 and 0xA0 as 0xA00000, the colours
  // the Xvfb test looks for. Change them together.
  for (Pic p : {Pic{kPlainPicture, 300, 200, 0x40}, Pic{kHalfPicture, 150, 100, 0x50},
                Pic{kSheetPicture, 400, 300, 0x60}, Pic{kPagePicture, 400, 240, 0x70},
                Pic{kSecondPagePicture, 400, 240, 0xA0}})
    writer.Add(ResourceKey::Number(plat::kRtBitmap), ResourceKey::Number(p.id),
               plat::testing::PackedDib(p.w, p.h, p.red));
  // The pack is dropped before the new store is loaded. The handle and the bytes pointer belong to
  // it, so anything wanted from the pack must be in the writer before this line.
  plat::ForgetResourceLibraries();
  std::vector<uint8_t> store = writer.Finish();
  // The string is built from a range, not from a pointer, so zero bytes in the store don't cut it
  // short.
  testsupport::HostFiles::WriteHost(path, std::string(store.begin(), store.end()));
  return plat::LoadResourceLibrary(path.c_str());
}

class UiTest : public testsupport::ScratchTest {
 protected:
  void SetUp() override {
    // The choice of back-end must be in the environment before InitPlatform runs.
    setenv("KESTRO_PLATFORM", "headless", 1);
    ASSERT_TRUE(plat::InitPlatform(0, nullptr));
    // This comes before BuildStore, which writes its file under root_.
    ScratchTest::SetUp();
    plat::headless::Reset();
    // The clock starts at a fixed 10000, so timing in a test doesn't hang on the machine's speed.
    plat::headless::UseManualClock(10000);
    BuildStore({});
    SetDialogHost(&host);
    plat::WndClass wc;
    wc.lpfnWndProc = plat::DefWindowProc;
    wc.lpszClassName = "UiTestMain";
    plat::RegisterClass(&wc);
    main =
        plat::CreateWindowEx(0, "UiTestMain", "Main", plat::kWsOverlappedWindow | plat::kWsVisible,
                             0, 0, 640, 480, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(main, nullptr);
  }
  // The debug sink goes first because it points into debugLines. The windows are shut down while
  // the host is still set, so calls made as they close still reach it; then the host is unset
  // before the member dies.
  void TearDown() override {
    plat::SetDebugSink(nullptr, nullptr);
    plat::ShutdownWindowSystem();
    plat::headless::Reset();
    SetDialogHost(nullptr);
    GenericDialog::ForgetButtonTexts();
    plat::ForgetResourceLibraries();
    ScratchTest::TearDown();
  }
  // The store, with the English pack's texts replaced where the map says.
  void BuildStore(const std::map<uint16_t, std::string>& texts) {
    // Button texts kept from the previous store would otherwise hide the replaced ones.
    GenericDialog::ForgetButtonTexts();
    library = LoadTestStore(root_ + "/tResources", texts);
    // A failure here leaves only this method, but gtest then skips the test body when the call
    // came from SetUp.
    ASSERT_NE(library, nullptr);
  }
  // Debug lines from here on.
  void CollectDebugLines() {
    plat::SetDebugSink(
        [](const char* text, void* context) {
          static_cast<std::vector<std::string>*>(context)->emplace_back(text);
        },
        &debugLines);
  }
  // Counts lines, not occurrences: a line that holds the part twice adds one.
  int DebugLinesWith(const std::string& part) const {
    int n = 0;
    for (const std::string& l : debugLines) n += l.find(part) != std::string::npos ? 1 : 0;
    return n;
  }
  // A control's rectangle in its dialog's client coordinates.
  static Rect ClientRectOf(Hwnd dialog, int id) {
    Rect r;
    plat::GetWindowRect(plat::GetDlgItem(dialog, id), &r);
    // The rectangle is mapped as two points, its upper left and lower right corners. With the
    // client area at screen (100, 80), a control at (120, 100) comes out at (20, 20).
    plat::MapWindowPoints(nullptr, dialog, reinterpret_cast<plat::Point*>(&r), 2);
    return r;
  }
  static std::string TextOf(Hwnd window) {
    // Text beyond 1023 characters is cut off.
    char text[1024] = {};
    plat::GetWindowText(window, text, sizeof text);
    return text;
  }

  CountingHost host;
  plat::Hinstance library = nullptr;
  Hwnd main = nullptr;
  plat::testing::ModalScript script;
  std::vector<std::string> debugLines;
};

}  // namespace uitest

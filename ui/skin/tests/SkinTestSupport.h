// The skinning tests run on the headless window system with skin modules made for them: the
// default skin of the built language stores, or small stores whose elements are plain
// blocks of chosen sizes and colours.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/resources/Resources.h"
#include "platform/tests/WindowTestSupport.h"
#include "ui/skin/Wpl.h"

namespace skintest {

using namespace plat;

// Appends the low byte first whatever the host's byte order: 0x204060 goes out as 60 40 20 00.
// Put16 does the same with two bytes.
inline void Put32(std::vector<uint8_t>* out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out->push_back(static_cast<uint8_t>(v >> (8 * i)));
}
inline void Put16(std::vector<uint8_t>* out, uint16_t v) {
  out->push_back(static_cast<uint8_t>(v));
  out->push_back(static_cast<uint8_t>(v >> 8));
}

// A 24-bit packed DIB of one colour (0xRRGGBB), or of the pixels given (top row first).
inline std::vector<uint8_t> SolidDib(int width, int height, uint32_t rgb,
                                     const std::vector<uint32_t>* pixels = nullptr) {
  std::vector<uint8_t> out;
  // Each row of a DIB fills whole groups of four bytes. A width of 10 needs 30 bytes: (30 + 3) &
  // ~3 gives 32, so two bytes of padding follow.
  const int stride = (width * 3 + 3) & ~3;
  // The header starts with its own size of 40 bytes, then the width and the height. A positive
  // height says that the rows are stored bottom row first.
  for (uint32_t v : {40u, static_cast<uint32_t>(width), static_cast<uint32_t>(height)})
    Put32(&out, v);
  Put16(&out, 1);
  Put16(&out, 24);
  // Six more 32-bit fields bring the header to 12 + 4 + 24 = 40 bytes. The second is the image
  // size in bytes, padding included; the others stay zero, so the pixels are uncompressed and no
  // colour table follows.
  for (int i = 0; i < 6; ++i) Put32(&out, i == 1 ? static_cast<uint32_t>(stride * height) : 0);
  // Counting down writes the bottom row first, as the positive height demands, while the index
  // into pixels still counts from the top row.
  for (int y = height - 1; y >= 0; --y) {
    for (int x = 0; x < width; ++x) {
      // When pixels is given it must hold at least width * height entries, since nothing here
      // checks its length; rgb is then ignored.
      uint32_t c = pixels ? (*pixels)[static_cast<size_t>(y * width + x)] : rgb;
      // The file order is blue, green, red, so the low byte of 0xRRGGBB goes first.
      out.push_back(static_cast<uint8_t>(c));
      out.push_back(static_cast<uint8_t>(c >> 8));
      out.push_back(static_cast<uint8_t>(c >> 16));
    }
    for (int p = width * 3; p < stride; ++p) out.push_back(0);
  }
  return out;
}

// The element sizes of a small, rule-keeping test skin.
struct TestSkin {
  // The keys are element numbers, to which Install adds 15000. An element is stored when it has an
  // entry here; a colour or pixel entry without a size has no effect.
  std::map<int, Size> sizes;
  std::map<int, uint32_t> colours;
  std::map<uint32_t, std::string> strings;
  std::map<std::string, std::vector<uint8_t>> palettes;
  std::map<int, std::vector<uint32_t>> pixels;             // elements of more than one colour
  std::map<std::string, Size> named;                       // bitmaps by name, of one colour
  std::map<uint16_t, std::pair<Size, uint32_t>> numbered;  // other bitmaps, of one colour

  TestSkin() {
    // Fills the eight consecutive elements that start at b: the top and bottom are 16 wide and t
    // high, the left and right t wide and 16 high, and the corners t by t. The side constants are
    // compared with the offset i, so they must lie within 0 to 7.
    auto border = [&](int b, int t) {
      for (int i = 0; i < 8; ++i) {
        bool horizontal = i == kWelTop || i == kWelBottom;
        bool vertical = i == kWelLeft || i == kWelRight;
        sizes[b + i] = Size{horizontal ? 16 : t, vertical ? 16 : t};
        colours[b + i] = 0x204060 + static_cast<uint32_t>(b);
      }
    };
    border(kWelThinBorder, 2);
    border(kWelSizingBorder, 4);
    border(kWelDialogBorder, 3);
    border(kWelSpareBorder, 2);
    sizes[kWelCaptionActive] = sizes[kWelCaptionInactive] = Size{32, 20};
    colours[kWelCaptionActive] = 0x103070;
    colours[kWelCaptionInactive] = 0x505050;
    for (int e : {kWelMinimize, kWelMaximize, kWelClose, kWelHelp}) {
      sizes[e] = Size{48, 16};
      colours[e] = 0x808000 + static_cast<uint32_t>(e);
    }
    sizes[kWelClientBackground] = Size{8, 8};
    colours[kWelClientBackground] = 0x334455;
    sizes[kWelMenuBar] = Size{16, 19};
    colours[kWelMenuBar] = 0x445566;
    // The two tab elements get no colour, so Install paints them in its fallback 0x777777.
    sizes[kWelTabImage] = Size{100, 22};
    sizes[kWelTabVoid] = Size{8, 22};
  }
};

class SkinTest : public plat::testing::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    ForgetResourceLibraries();
    // The sink keeps a bare pointer to this fixture, so TearDown has to clear it before the object
    // goes away.
    plat::SetDebugSink(&SkinTest::Capture, this);
  }
  void TearDown() override {
    // The library is shut down while its skin module is still loaded; the resource libraries are
    // forgotten after that. This also runs for tests that have already called wplShutdown
    // themselves.
    wplShutdown();
    plat::SetDebugSink(nullptr, nullptr);
    ForgetResourceLibraries();
    WindowTest::TearDown();
  }
  static void Capture(const char* text, void* context) {
    static_cast<SkinTest*>(context)->debug_ += text;
  }

  // Writes the skin as a store beside the program and loads it as a library.
  Hinstance Install(const TestSkin& skin, const std::string& name = "skin") {
    ResourceStoreWriter writer;
    for (const auto& [element, size] : skin.sizes) {
      auto colour = skin.colours.find(element);
      auto pixels = skin.pixels.find(element);
      // The resource number is 15000 + element, which must agree with firstSkinNumber in Options:
      // element 35 is stored as bitmap 15035. Pixels win over a colour when an element has both.
      writer.Add(
          ResourceKey::Number(kRtBitmap),
          ResourceKey::Number(static_cast<uint16_t>(15000 + element)),
          SolidDib(size.cx, size.cy, colour == skin.colours.end() ? 0x777777 : colour->second,
                   pixels == skin.pixels.end() ? nullptr : &pixels->second));
    }
    for (const auto& [key, size] : skin.named)
      writer.Add(ResourceKey::Number(kRtBitmap), ResourceKey::Named(key),
                 SolidDib(size.cx, size.cy, 0x0000FF));
    for (const auto& [id, bitmap] : skin.numbered)
      writer.Add(ResourceKey::Number(kRtBitmap), ResourceKey::Number(id),
                 SolidDib(bitmap.first.cx, bitmap.first.cy, bitmap.second));
    for (const auto& [id, text] : skin.strings) writer.AddString(static_cast<uint16_t>(id), text);
    for (const auto& [key, data] : skin.palettes)
      writer.Add(ResourceKey::Named(kPaletteResourceType), ResourceKey::Named(key), data);
    // The store is written under the plain name but loaded as name.dll. A test that needs two
    // different skins at once gives them different names, because a second Install of the same
    // name writes to the same path.
    WriteHost(program_ + "/" + name, BytesToString(writer.Finish()));
    return LoadResourceLibrary((name + ".dll").c_str());
  }
  // The default skin of a built language store.
  Hinstance InstallStore(const std::string& store) {
    // copy_file throws when the source is missing or the target exists, so the store must have
    // been built and can be copied once into the same program directory.
    std::filesystem::copy_file(std::string(KESTRO_BINARY_DIR) + "/data/" + store,
                               program_ + "/" + store);
    return LoadResourceLibrary((store + ".dll").c_str());
  }
  static std::string BytesToString(const std::vector<uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
  }
  // A static helper, so a test can change single fields before it calls wplInit itself, as the
  // core tests do with size, buttonCommand and designDpi.
  static WplOptions Options(Hinstance skin, uint32_t flags = 0x25) {
    WplOptions o;
    o.size = kWplOptionsSize;
    o.flags = flags;
    o.skinModule = skin;
    o.firstSkinNumber = 15000;
    o.transparentColour = 0x02FF00FF;
    return o;
  }
  bool Init(Hinstance skin, uint32_t flags = 0x25) {
    WplOptions o = Options(skin, flags);
    return wplInit(&o) != 0;
  }
  // Creates a window of the dialog class directly, without a template or the dialog manager. No
  // kWmInitDialog arrives by itself, so tests that need the controls skinned send it after making
  // them.
  static Hwnd Dialog(uint32_t style, Rect r = Rect{100, 80, 400, 300}, uint32_t exStyle = 0,
                     Hmenu menu = nullptr) {
    return CreateWindowEx(exStyle, "#32770", "Skinned", kWsPopup | kWsVisible | style, r.left,
                          r.top, r.Width(), r.Height(), nullptr, menu, nullptr, nullptr);
  }
  static Rect ClientOnScreen(Hwnd w) {
    Rect c;
    GetClientRect(w, &c);
    // The rectangle is mapped as two points, its top left and bottom right corners, from client to
    // screen coordinates.
    MapWindowPoints(w, nullptr, reinterpret_cast<Point*>(&c), 2);
    return c;
  }
  std::string debug_;
};

}  // namespace skintest

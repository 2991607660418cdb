// The narrow interface through which the window system reaches the language resource pack.
// The resource module registers a provider; until it does (and for names it does not
// hold) the loading calls fail as they do for a missing resource. Names are either strings
// or integer ids (IsIntResource).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/WinTypes.h"

namespace plat {

// One menu entry of a template: an item with an id, a separator, or a pop-up with children.
struct MenuTemplateItem {
  uint32_t flags =
      0;  // kMf* flags: kMfPopup, kMfSeparator, kMfChecked, kMfGrayed, kMfDisabled, kMfHelp ...
  uint32_t type = 0;  // kMft* bits such as kMftRadioCheck
  uint32_t id = 0;
  std::string text;  // "&File", "&Open...\tCtrl+O"
  std::vector<MenuTemplateItem> children;
};

struct MenuTemplate {
  std::vector<MenuTemplateItem> items;
};

// One accelerator, as the system's ACCEL record.
struct Accel {
  uint8_t fVirt = 0;  // kFVirtKey, kFShift, kFControl, kFAlt
  uint16_t key = 0;
  uint16_t cmd = 0;
};

// A cursor or icon picture: 0xAARRGGBB pixels, top row first.
struct IconImage {
  int width = 0;
  int height = 0;
  Point hotspot;
  std::vector<uint32_t> pixels;
};

class ResourceProvider {
 public:
  virtual ~ResourceProvider() = default;
  virtual bool LoadMenuTemplate(Hinstance module, const char* name, MenuTemplate* out) {
    (void)module, (void)name, (void)out;
    return false;
  }
  virtual bool LoadAcceleratorTable(Hinstance module, const char* name, std::vector<Accel>* out) {
    (void)module, (void)name, (void)out;
    return false;
  }
  virtual bool LoadCursorImage(Hinstance module, const char* name, IconImage* out) {
    (void)module, (void)name, (void)out;
    return false;
  }
  virtual bool LoadIconImage(Hinstance module, const char* name, IconImage* out) {
    (void)module, (void)name, (void)out;
    return false;
  }
  // The window menu of every caption (restore, move, size, minimise, maximise, close) in
  // the words of the pack the program runs in: one pop-up whose items carry the system
  // command ids. False leaves the window system's own words.
  virtual bool LoadWindowMenuTemplate(MenuTemplate* out) {
    (void)out;
    return false;
  }
  // A bitmap resource as BMP data: a file image ("BM") or a packed DIB.
  virtual bool LoadBitmapData(Hinstance module, const char* name, std::vector<uint8_t>* out) {
    (void)module, (void)name, (void)out;
    return false;
  }
};

// The provider stays owned by the caller; null removes it.
void SetResourceProvider(ResourceProvider* provider);
ResourceProvider* GetResourceProvider();

}  // namespace plat

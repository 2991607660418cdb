// The language stores behind the window system's resource calls (menus, accelerators,
// cursors, icons, bitmaps). Installed when the first store is loaded.
#include "platform/resources/StoreProvider.h"

#include "platform/resources/Resources.h"

namespace plat {

namespace {

// Walks the menu tree depth first and appends to the target list without clearing it, so the
// caller has to empty the list first, as LoadMenuTemplate does. An empty list ends the recursion.
void CopyMenu(const std::vector<StoreMenuItem>& from, std::vector<MenuTemplateItem>* to) {
  for (const StoreMenuItem& item : from) {
    MenuTemplateItem out;
    out.flags = item.flags;
    out.type = item.type;
    out.id = item.id;
    out.text = item.text;
    CopyMenu(item.children, &out.children);
    // The item is moved only after its children are filled in, because the move empties it.
    to->push_back(std::move(out));
  }
}

void CopyImage(const StoreImage& from, IconImage* to) {
  to->width = from.width;
  to->height = from.height;
  to->hotspot.x = from.hotX;
  to->hotspot.y = from.hotY;
  to->pixels = from.pixels;
}

class StoreProvider : public ResourceProvider {
 public:
  // The store is read into a local list first, so when the load fails the caller's template keeps
  // its old items.
  bool LoadMenuTemplate(Hinstance module, const char* name, MenuTemplate* out) override {
    std::vector<StoreMenuItem> items;
    if (!LoadMenuResource(module, name, &items)) return false;
    out->items.clear();
    CopyMenu(items, &out->items);
    return true;
  }
  bool LoadAcceleratorTable(Hinstance module, const char* name, std::vector<Accel>* out) override {
    std::vector<StoreAccel> table;
    if (!LoadAcceleratorResource(module, name, &table)) return false;
    out->clear();
    for (const StoreAccel& a : table) {
      Accel accel;
      accel.fVirt = a.fVirt;
      accel.key = a.key;
      accel.cmd = a.cmd;
      out->push_back(accel);
    }
    return true;
  }
  bool LoadCursorImage(Hinstance module, const char* name, IconImage* out) override {
    StoreImage image;
    if (!LoadCursorResource(module, name, &image)) return false;
    CopyImage(image, out);
    return true;
  }
  bool LoadIconImage(Hinstance module, const char* name, IconImage* out) override {
    StoreImage image;
    if (!LoadIconResource(module, name, &image)) return false;
    CopyImage(image, out);
    return true;
  }
  // Uses the pack loaded last, whatever module the window belongs to. Before any pack is loaded
  // the handle is null and the answer is false, without a lookup.
  bool LoadWindowMenuTemplate(MenuTemplate* out) override {
    ModuleHandle pack = GetCurrentResourceLibrary();
    return pack && LoadMenuTemplate(pack, "SYSMENU", out);
  }
  bool LoadBitmapData(Hinstance module, const char* name, std::vector<uint8_t>* out) override {
    return LoadBitmapResource(module, name, out);
  }
};

StoreProvider gStoreProvider;

}  // namespace

// Can be called repeatedly: the provider is set only when another one, or none, is in place. The
// pointer handed over stays valid because gStoreProvider has static storage.
void InstallStoreResourceProvider() {
  if (GetResourceProvider() != &gStoreProvider) SetResourceProvider(&gStoreProvider);
}

}  // namespace plat

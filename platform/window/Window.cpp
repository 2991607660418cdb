// Window and class objects: registration, creation with the creation hook, destruction,
// window words, text, properties, atoms, relations and hooks.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/controls/Controls.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/input/Input.h"
#include "platform/kernel/Threads.h"
#include "platform/menu/Menu.h"
#include "platform/window/Icons.h"
#include "platform/base/Metrics.h"
#include "platform/window/WindowImpl.h"

namespace plat {
namespace win {

namespace {

// Ignores case for the letters A to Z alone; other bytes must be equal. A null name matches
// nothing, not even an empty string.
bool NamesMatch(const std::string& a, const char* b) {
  if (!b) return false;
  size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// "#32770" names the integer atom 32770.
bool IntegerAtomName(const char* name, Atom* atom) {
  // A lone "#" is an ordinary name, and so is one with anything but digits after the sign.
  if (!name || name[0] != '#' || !name[1]) return false;
  uint32_t value = 0;
  for (const char* p = name + 1; *p; ++p) {
    if (*p < '0' || *p > '9') return false;
    value = value * 10 + static_cast<uint32_t>(*p - '0');
    // Values from 0xC000 up belong to string atoms. Testing inside the loop also keeps a long row
    // of digits from overflowing.
    if (value >= 0xC000) return false;
  }
  if (value == 0) return false;
  *atom = static_cast<Atom>(value);
  return true;
}

std::string IntegerAtomText(Atom atom) {
  // Eight bytes are enough for "#65535" and its terminator.
  char text[8];
  std::snprintf(text, sizeof text, "#%u", static_cast<unsigned>(atom));
  return text;
}

WindowClass* FindClass(const char* name) {
  State& s = S();
  if (!name) return nullptr;
  Atom atom = 0;
  // An integer resource and a "#" name lead to the same atom, so MakeIntResource(32770) and
  // "#32770" find the same class. Other names are compared as text.
  if (IsIntResource(name)) {
    atom = IntResourceId(name);
  } else if (!IntegerAtomName(name, &atom)) {
    atom = 0;
  }
  for (auto& cls : s.classes) {
    if (atom ? cls->atom == atom : NamesMatch(cls->name, name)) return cls.get();
  }
  return nullptr;
}

LResult DesktopProc(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam) {
  if (message == kWmEraseBkgnd) {
    Rect r;
    GetClientRect(hwnd, &r);
    // For this message wParam is the device context to erase in, and the answer 1 says that
    // erasing is done.
    FillRect(HandleFromValue<Hdc>(wParam), &r, GetSysColorBrush(kColorDesktop));
    return 1;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

// Shared by program, system and built-in classes. Returns 0 on failure; with a fixedAtom of 0 the
// atom comes from the class name.
Atom AddClass(const WndClassEx* wc, bool system, Atom fixedAtom) {
  State& s = S();
  if (!wc || !wc->lpszClassName || !wc->lpfnWndProc) return 0;
  if (wc->cbClsExtra < 0 || wc->cbWndExtra < 0 || wc->cbClsExtra > 4096 || wc->cbWndExtra > 4096)
    return 0;
  // Classes share one namespace. The instance plays no part in the lookup, so a second module
  // cannot register the same name.
  if (FindClass(wc->lpszClassName)) {
    DebugPrintf("RegisterClass: class %s exists already\n",
                IsIntResource(wc->lpszClassName) ? "(atom)" : wc->lpszClassName);
    return 0;
  }
  auto cls = std::make_unique<WindowClass>();
  Atom atom = fixedAtom;
  if (!atom) {
    if (IsIntResource(wc->lpszClassName)) {
      atom = IntResourceId(wc->lpszClassName);
    } else if (!IntegerAtomName(wc->lpszClassName, &atom)) {
      // This takes a reference on the string atom, which UnregisterClass gives back. Integer names
      // need none.
      atom = GlobalAddAtom(wc->lpszClassName);
    }
  }
  if (!atom) return 0;
  cls->atom = atom;
  // A class registered by number gets its "#" text as name, so GetClassName has something to
  // return.
  if (!IsIntResource(wc->lpszClassName))
    cls->name = wc->lpszClassName;
  else
    cls->name = IntegerAtomText(atom);
  cls->style = wc->style;
  cls->proc = wc->lpfnWndProc;
  cls->clsExtra = wc->cbClsExtra;
  cls->wndExtra = wc->cbWndExtra;
  cls->instance = wc->hInstance;
  cls->icon = wc->hIcon;
  cls->iconSm = wc->hIconSm;
  cls->cursor = wc->hCursor;
  cls->background = wc->hbrBackground;
  // The menu name is copied or reduced to its id, so the caller's string need not outlive the
  // call.
  if (wc->lpszMenuName) {
    if (IsIntResource(wc->lpszMenuName))
      cls->menuId = IntResourceId(wc->lpszMenuName);
    else
      cls->menuName = wc->lpszMenuName;
  }
  cls->system = system;
  cls->extra.assign(static_cast<size_t>(wc->cbClsExtra), 0);
  // The list holds pointers, so a WindowClass keeps its address when the list grows; windows rely
  // on that through their cls field.
  s.classes.push_back(std::move(cls));
  return atom;
}

void RegisterBuiltInClasses() {
  WndClassEx desktop;
  desktop.lpfnWndProc = DesktopProc;
  desktop.lpszClassName = "#32769";
  // The fixed atoms are given explicitly, so these classes do not depend on what the name would
  // yield.
  AddClass(&desktop, true, kDesktopClassAtom);
  WndClassEx dialog;
  dialog.style = kCsDblClks | kCsSaveBits | kCsByteAlignWindow;
  dialog.lpfnWndProc = DefDlgProc;
  dialog.cbWndExtra = kDlgWindowExtra;
  dialog.hCursor = LoadCursor(nullptr, MakeIntResource(kIdcArrow));
  dialog.lpszClassName = "#32770";
  AddClass(&dialog, true, kDialogClassAtom);
}

void CreateDesktopWindow() {
  State& s = S();
  auto w = std::make_unique<Window>();
  Window* raw = w.get();
  // The result is used without a test, so the built-in classes must be registered before this
  // runs.
  raw->cls = FindClass("#32769");
  raw->proc = raw->cls->proc;
  raw->style = kWsVisible | kWsClipChildren | kWsPopup;
  Size size = GetDesktopSize();
  raw->window = Rect{0, 0, size.cx, size.cy};
  raw->client = raw->window;
  raw->created = true;
  // The table takes ownership here. The raw pointer stays valid because only the owning pointer
  // moves, not the object.
  uint32_t value = s.windows.Add(std::move(w));
  raw->handle = HandleFromValue<Hwnd>(value);
  s.desktop = raw->handle;
  raw->cls->windows++;
  s.desktopSurface = std::make_unique<Surface>();
  s.desktopSurface->Allocate(size.cx, size.cy, 32);
  uint32_t desktopColor = ColorRefToRgb(GetSysColor(kColorDesktop));
  // The surface starts in the desktop colour, so there is a defined background before the first
  // paint.
  for (int y = 0; y < size.cy; ++y) s.desktopSurface->FillSpan(0, size.cx, y, desktopColor);
  s.composed = std::make_unique<Surface>();
  s.composed->Allocate(size.cx, size.cy, 32);
  // The desktop draws into s.desktopSurface and so has no surface of its own.
  raw->surface = nullptr;
}

void Bury(Window* w) {
  State& s = S();
  for (size_t i = 0; i < s.graveyard.size(); ++i) {
    if (s.graveyard[i].get() == w) {
      // Erasing the entry deletes the window object, so the caller must not touch w afterwards.
      s.graveyard.erase(s.graveyard.begin() + static_cast<std::ptrdiff_t>(i));
      return;
    }
  }
}

// Takes the object out of the handle table; it stays in memory while a procedure of it runs.
void FreeWindowObject(Window* w) {
  State& s = S();
  std::unique_ptr<Window> object = s.windows.Remove(HandleValue(w->handle));
  if (!object) return;
  // CallProc reads this flag when the procedure returns, to learn that the object it kept alive
  // can go.
  object->dead = true;
  // With no procedure running, the object is deleted at the end of this function. In either case w
  // is finished for the caller.
  if (object->depth > 0) s.graveyard.push_back(std::move(object));
}

void SendDestroyTree(Hwnd hwnd) {
  Send(hwnd, kWmDestroy, 0, 0);
  Window* w = Get(hwnd);
  if (!w) return;
  // A copy is walked because a handler of kWmDestroy may destroy children on its own; those
  // already gone are skipped.
  std::vector<Hwnd> children = w->children;
  for (Hwnd child : children) {
    if (Get(child)) SendDestroyTree(child);
  }
}

void ReleaseProps(Window* w) {
  for (const Prop& p : w->props) {
    // Only string atoms were given a reference by SetProp, so integer atoms are left alone.
    if (p.atom >= 0xC000) GlobalDeleteAtom(p.atom);
  }
  w->props.clear();
}

// Frees children before their parent, so a window still exists while its children get
// kWmNcDestroy. The handle is looked up again after each call that can run a procedure, since w
// may be gone by then.
void FreeTree(Hwnd hwnd) {
  Window* w = Get(hwnd);
  if (!w) return;
  std::vector<Hwnd> children = w->children;
  for (Hwnd child : children) FreeTree(child);
  w = Get(hwnd);
  if (!w) return;
  Send(hwnd, kWmNcDestroy, 0, 0);
  w = Get(hwnd);
  if (!w) return;
  State& s = S();
  // Everything tied to the handle is released after kWmNcDestroy, the last message, so the handler
  // can still use it.
  RemoveTimers(hwnd);
  ReleaseWindowDcs(w);
  ReleaseProps(w);
  InstanceRelease(w);
  // For a child the menu slot of creation is a control id, so only other windows own a menu to
  // destroy.
  if (!(w->style & kWsChild) && w->menu) {
    Hmenu menu = w->menu;
    // Cleared first, so nothing reached from DestroyMenu finds the dying menu on the window.
    w->menu = nullptr;
    DestroyMenu(menu);
    w = Get(hwnd);
    if (!w) return;
  }
  if (w->sysMenu) {
    Hmenu menu = w->sysMenu;
    w->sysMenu = nullptr;
    DestroyMenu(menu);
    w = Get(hwnd);
    if (!w) return;
  }
  UnlinkWindow(w);
  w->surface.reset();
  // The count is what lets UnregisterClass remove the class once its last window has gone.
  if (w->cls) w->cls->windows--;
  if (s.mainWindow == hwnd) {
    // With the slot empty, the next window created with neither kWsChild nor kWsPopup becomes the
    // main window.
    s.mainWindow = nullptr;
    MainWindowChanged();
  }
  // Owners that remembered this pop-up forget it.
  s.windows.ForEach([&](uint32_t, Window* other) {
    if (other->lastActivePopup == hwnd) other->lastActivePopup = nullptr;
    if (other->dialogFocus == hwnd) other->dialogFocus = nullptr;
  });
  // Has to stay last, because w may be deleted by this call.
  FreeWindowObject(w);
}

// Discards a window whose creation failed before WM_NCCREATE succeeded.
void AbandonWindow(Hwnd hwnd, bool sendNcDestroy) {
  Window* w = Get(hwnd);
  if (!w) return;
  // False is passed when the creation hook refused: CreateWindowEx had sent the window no message
  // yet, so it gets no farewell either.
  if (sendNcDestroy) {
    Send(hwnd, kWmNcDestroy, 0, 0);
    w = Get(hwnd);
    if (!w) return;
  }
  RemoveTimers(hwnd);
  ReleaseWindowDcs(w);
  ReleaseProps(w);
  UnlinkWindow(w);
  if (w->cls) w->cls->windows--;
  FreeWindowObject(w);
  GeometryChanged();
}

// Counts top-level windows placed by default. Each lands 24 pixels further down and right, from 0
// to 168, and the ninth starts at 0 again.
int gCascade = 0;

}  // namespace

State& S() {
  // Built on first use, so code that runs during static initialisation can already reach it.
  static State state;
  return state;
}

void EnsureStarted() {
  State& s = S();
  if (s.initialised) return;
  s.mainThread = GetCurrentThreadId();
  // Set before the steps below, because registering classes leads back into EnsureStarted and
  // would otherwise recurse without end.
  s.initialised = true;
  RegisterBuiltInClasses();
  CreateDesktopWindow();
  menubar::RegisterPopupClass();
  RegisterStandardControls();
  HostBackend* host = GetHost();
  uint32_t toggles = host->InitialToggles();
  // The low bit of a key entry is its toggle state and 0x80 means held down, so a lock key starts
  // as on but not pressed.
  if (toggles & 1) s.keys[kVkNumLock] = s.asyncKeys[kVkNumLock] = 1;
  if (toggles & 2) s.keys[kVkCapital] = s.asyncKeys[kVkCapital] = 1;
  if (toggles & 4) s.keys[kVkScroll] = s.asyncKeys[kVkScroll] = 1;
  s.hostText = host->DeliversText();
  s.currentCursor = LoadCursor(nullptr, MakeIntResource(kIdcArrow));
}

// The way from handle to object, giving null for null, unknown and dying windows. A pointer from
// here is good until the next call that may run a window procedure; after that it must be fetched
// again.
Window* Get(Hwnd hwnd) {
  if (!hwnd) return nullptr;
  Window* w = S().windows.Get(HandleValue(hwnd));
  return (w && !w->dead) ? w : nullptr;
}

// Owned pop-ups count as top-level, since an owner is not a parent. The desktop has no parent
// either and is excluded by its handle.
bool IsTopLevel(const Window* w) { return w && !w->parent && w->handle != S().desktop; }

Window* ParentOf(const Window* w) { return w ? Get(w->parent) : nullptr; }

Window* TopLevelOf(Window* w) {
  while (w && w->parent) {
    Window* p = Get(w->parent);
    // A broken parent chain gives null and not the last window reached.
    if (!p) return nullptr;
    w = p;
  }
  return w;
}

LResult CallProc(WndProc proc, Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam) {
  Window* w = Get(hwnd);
  if (!w || !proc) return 0;
  // The depth keeps the object in memory while its procedure runs. If the procedure destroys its
  // own window, FreeWindowObject moves the object to the graveyard; back here the depth falls to 0
  // and Bury deletes it. That is why w may still be read after the call.
  ++w->depth;
  LResult result = proc(hwnd, message, wParam, lParam);
  --w->depth;
  if (w->dead && w->depth == 0) Bury(w);
  return result;
}

LResult Send(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam) {
  Window* w = Get(hwnd);
  if (!w) return 0;
  // The procedure is read from the window at each send, so a replacement set by SetWindowLongPtr
  // takes effect with the next message.
  return CallProc(w->proc, hwnd, message, wParam, lParam);
}

LResult CallCbtHooks(int code, WParam wParam, LParam lParam) {
  State& s = S();
  for (const Hook& h : s.hooks) {
    // Only the newest hook is called from here; it decides whether older ones run, by calling
    // CallNextHookEx. Returning at once also means the loop does not go on if the hook changed the
    // list.
    if (!h.removed && h.id == kWhCbt) return h.proc(code, wParam, lParam);
  }
  return 0;
}

}  // namespace win

using namespace win;

// ---- Classes ----

Atom RegisterClass(const WndClass* wc) {
  if (!wc) return 0;
  // Goes through the extended record, whose small icon keeps its default.
  WndClassEx ex;
  ex.style = wc->style;
  ex.lpfnWndProc = wc->lpfnWndProc;
  ex.cbClsExtra = wc->cbClsExtra;
  ex.cbWndExtra = wc->cbWndExtra;
  ex.hInstance = wc->hInstance;
  ex.hIcon = wc->hIcon;
  ex.hCursor = wc->hCursor;
  ex.hbrBackground = wc->hbrBackground;
  ex.lpszMenuName = wc->lpszMenuName;
  ex.lpszClassName = wc->lpszClassName;
  return RegisterClassEx(&ex);
}

Atom RegisterClassEx(const WndClassEx* wc) {
  EnsureStarted();
  return AddClass(wc, false, 0);
}

Atom RegisterSystemClass(const WndClassEx* wc, Atom fixedAtom) {
  EnsureStarted();
  // Classes added here are marked as system classes, which UnregisterClass refuses to remove.
  return AddClass(wc, true, fixedAtom);
}

bool UnregisterClass(const char* className, Hinstance instance) {
  (void)instance;
  EnsureStarted();
  State& s = S();
  WindowClass* cls = FindClass(className);
  // A class in use must stay, because its windows hold plain pointers to it.
  if (!cls || cls->system || cls->windows > 0) return false;
  // Copied now, as erasing the entry below deletes cls.
  Atom atom = cls->atom;
  bool stringAtom = atom >= 0xC000;
  for (size_t i = 0; i < s.classes.size(); ++i) {
    if (s.classes[i].get() == cls) {
      s.classes.erase(s.classes.begin() + static_cast<std::ptrdiff_t>(i));
      break;
    }
  }
  if (stringAtom) GlobalDeleteAtom(atom);
  return true;
}

bool GetClassInfoEx(Hinstance instance, const char* className, WndClassEx* wc) {
  (void)instance;
  EnsureStarted();
  WindowClass* cls = FindClass(className);
  if (!cls || !wc) return false;
  wc->style = cls->style;
  wc->lpfnWndProc = cls->proc;
  wc->cbClsExtra = cls->clsExtra;
  wc->cbWndExtra = cls->wndExtra;
  wc->hInstance = cls->instance;
  wc->hIcon = cls->icon;
  wc->hCursor = cls->cursor;
  wc->hbrBackground = cls->background;
  // The names handed out point into the class itself and are valid only while it stays registered
  // and unchanged.
  wc->lpszMenuName = cls->menuId ? MakeIntResource(cls->menuId)
                                 : (cls->menuName.empty() ? nullptr : cls->menuName.c_str());
  wc->lpszClassName = cls->name.c_str();
  wc->hIconSm = cls->iconSm;
  return true;
}

bool GetClassInfo(Hinstance instance, const char* className, WndClass* wc) {
  WndClassEx ex;
  if (!wc || !GetClassInfoEx(instance, className, &ex)) return false;
  wc->style = ex.style;
  wc->lpfnWndProc = ex.lpfnWndProc;
  wc->cbClsExtra = ex.cbClsExtra;
  wc->cbWndExtra = ex.cbWndExtra;
  wc->hInstance = ex.hInstance;
  wc->hIcon = ex.hIcon;
  wc->hCursor = ex.hCursor;
  wc->hbrBackground = ex.hbrBackground;
  wc->lpszMenuName = ex.lpszMenuName;
  wc->lpszClassName = ex.lpszClassName;
  return true;
}

int GetClassName(Hwnd hwnd, char* name, int size) {
  Window* w = Get(hwnd);
  if (!w || !name || size <= 0) return 0;
  // Room for the terminator is kept: with a size of 4, "Button" becomes "But" and the answer is 3.
  int n = static_cast<int>(std::min<size_t>(w->cls->name.size(), static_cast<size_t>(size - 1)));
  std::memcpy(name, w->cls->name.data(), static_cast<size_t>(n));
  name[n] = 0;
  return n;
}

uintptr_t GetClassLongPtr(Hwnd hwnd, int index) {
  Window* w = Get(hwnd);
  if (!w) return 0;
  WindowClass* c = w->cls;
  switch (index) {
    case kGclpHCursor:
      return reinterpret_cast<uintptr_t>(c->cursor);
    case kGclpHIcon:
      return reinterpret_cast<uintptr_t>(c->icon);
    case kGclpHIconSm:
      return reinterpret_cast<uintptr_t>(c->iconSm);
    case kGclpHbrBackground:
      return reinterpret_cast<uintptr_t>(c->background);
    case kGclpWndProc:
      return reinterpret_cast<uintptr_t>(c->proc);
    case kGclStyle:
      return c->style;
    case kGclCbWndExtra:
      return static_cast<uintptr_t>(c->wndExtra);
    case kGclCbClsExtra:
      return static_cast<uintptr_t>(c->clsExtra);
    case kGcwAtom:
      return c->atom;
    case kGclpHModule:
      return reinterpret_cast<uintptr_t>(c->instance);
    case kGclpMenuName:
      return c->menuId
                 ? c->menuId
                 : reinterpret_cast<uintptr_t>(c->menuName.empty() ? nullptr : c->menuName.c_str());
    default:
      // A whole pointer must fit into the extra bytes. With 8 extra bytes and 8-byte pointers,
      // offset 0 is the only valid one. The copy avoids any demand on alignment.
      if (index >= 0 && static_cast<size_t>(index) + sizeof(uintptr_t) <= c->extra.size()) {
        uintptr_t v;
        std::memcpy(&v, c->extra.data() + index, sizeof v);
        return v;
      }
      return 0;
  }
}

uintptr_t SetClassLongPtr(Hwnd hwnd, int index, uintptr_t value) {
  Window* w = Get(hwnd);
  if (!w) return 0;
  uintptr_t previous = GetClassLongPtr(hwnd, index);
  WindowClass* c = w->cls;
  switch (index) {
    case kGclpHCursor:
      c->cursor = reinterpret_cast<Hcursor>(value);
      break;
    case kGclpHIcon:
      c->icon = reinterpret_cast<Hicon>(value);
      break;
    case kGclpHIconSm:
      c->iconSm = reinterpret_cast<Hicon>(value);
      break;
    case kGclpHbrBackground:
      c->background = reinterpret_cast<Hbrush>(value);
      break;
    case kGclpWndProc:
      // Existing windows keep their procedure, since each copied it at creation. Windows created
      // later start with the new one.
      c->proc = reinterpret_cast<WndProc>(value);
      break;
    case kGclStyle:
      c->style = static_cast<uint32_t>(value);
      break;
    default:
      if (index >= 0 && static_cast<size_t>(index) + sizeof(uintptr_t) <= c->extra.size()) {
        std::memcpy(c->extra.data() + index, &value, sizeof value);
        break;
      }
      // Entries without a case, such as the atom or the extra sizes, cannot be changed and give 0.
      return 0;
  }
  return previous;
}

uint32_t GetClassLong(Hwnd hwnd, int index) {
  return static_cast<uint32_t>(GetClassLongPtr(hwnd, index));
}
uint32_t SetClassLong(Hwnd hwnd, int index, uint32_t value) {
  return static_cast<uint32_t>(SetClassLongPtr(hwnd, index, value));
}

// ---- Creation and destruction ----

Hwnd CreateWindowEx(uint32_t exStyle, const char* className, const char* windowName, uint32_t style,
                    int x, int y, int width, int height, Hwnd parent, Hmenu menu,
                    Hinstance instance, void* param) {
  EnsureStarted();
  State& s = S();
  WindowClass* cls = FindClass(className);
  if (!cls) {
    DebugPrintf("CreateWindowEx: no class %s\n", !className                 ? "(null)"
                                                 : IsIntResource(className) ? "(atom)"
                                                                            : className);
    return nullptr;
  }
  Hwnd owner = nullptr;
  // Naming the desktop as parent means the same as naming none.
  if (parent == s.desktop) parent = nullptr;
  if (style & kWsChild) {
    if (!Get(parent)) {
      DebugPrintf("CreateWindowEx: a child window needs a parent\n");
      return nullptr;
    }
  } else if (parent) {
    Window* p = Get(parent);
    if (!p) return nullptr;
    // A pop-up given a child as parent is owned by that child's top-level window. The parent field
    // stays empty, which is what marks it as top-level.
    owner = TopLevelOf(p)->handle;
    parent = nullptr;
  }
  // Hook and procedure see the style as the caller gave it, without the bits added below.
  const uint32_t givenStyle = style;
  // Overlapped windows always have a caption and clip their siblings.
  auto adjust = [](uint32_t st) {
    return (st & (kWsChild | kWsPopup)) ? st : st | kWsClipSiblings | kWsCaption;
  };
  style = adjust(style);
  if (x == kCwUseDefault) {
    if (style & kWsChild) {
      // A default x also replaces y, just as a default width replaces height further down.
      x = y = 0;
    } else {
      x = y = 24 * (gCascade++ % 8);
    }
  }
  if (width == kCwUseDefault) {
    Size desktop = GetDesktopSize();
    // A desktop of 800 by 600 gives a default size of 600 by 450. A child starts with no size.
    width = (style & kWsChild) ? 0 : desktop.cx * 3 / 4;
    height = (style & kWsChild) ? 0 : desktop.cy * 3 / 4;
  }
  auto object = std::make_unique<Window>();
  Window* w = object.get();
  uint32_t value = s.windows.Add(std::move(object));
  if (!value) return nullptr;
  Hwnd hwnd = HandleFromValue<Hwnd>(value);
  w->handle = hwnd;
  w->cls = cls;
  cls->windows++;
  w->proc = cls->proc;
  // The window stays hidden until ShowWindow at the end, so no step before that finds it visible.
  w->style = style & ~kWsVisible;
  w->exStyle = exStyle;
  w->instance = instance;
  w->parent = parent;
  w->owner = owner;
  if (style & kWsChild) {
    // For a child the menu argument carries its control id. For other windows it must be a real
    // menu, or it is dropped.
    w->id = static_cast<intptr_t>(reinterpret_cast<uintptr_t>(menu));
  } else {
    w->menu = IsMenu(menu) ? menu : nullptr;
  }
  w->extra.assign(static_cast<size_t>(cls->wndExtra), 0);
  // Negative sizes count as 0, so the rectangle never turns inside out.
  w->window = Rect{x, y, x + std::max(0, width), y + std::max(0, height)};
  w->client = w->window;

  CreateStruct cs;
  cs.lpCreateParams = param;
  cs.hInstance = instance;
  cs.hMenu = menu;
  // A pop-up finds its owner here, although its own parent field is empty.
  cs.hwndParent = parent ? parent : owner;
  cs.cy = height;
  cs.cx = width;
  cs.y = y;
  cs.x = x;
  cs.style = givenStyle;
  cs.lpszName = windowName;
  cs.lpszClass = className;
  cs.dwExStyle = exStyle;
  // The creation hook sees the window before any message reaches it, and may replace its
  // procedure or change its placement.
  CbtCreateWnd cbt{&cs, kHwndTop};
  if (CallCbtHooks(kHcbtCreateWnd, reinterpret_cast<WParam>(hwnd),
                   reinterpret_cast<LParam>(&cbt)) != 0) {
    AbandonWindow(hwnd, false);
    return nullptr;
  }
  // The hook can run any code, including code that destroys the window, so w is fetched again
  // before use.
  w = Get(hwnd);
  if (!w) return nullptr;
  // The hook may change styles and placement but not whether the window is a child, because parent
  // and id are already settled. Visibility is held back again.
  w->style = (adjust(cs.style) & ~(kWsVisible | kWsChild)) | (w->style & kWsChild);
  w->exStyle = cs.dwExStyle;
  w->window = Rect{cs.x, cs.y, cs.x + std::max(0, cs.cx), cs.y + std::max(0, cs.cy)};
  w->client = w->window;
  // A new child goes below its siblings, so the list runs in creation order; a new top-level
  // window goes above the others.
  LinkWindow(w, (style & kWsChild) ? kHwndBottom : kHwndTop);
  GeometryChanged();

  // Size limits of framed top-level windows.
  if (!(w->style & kWsChild) && (w->style & (kWsThickFrame | kWsCaption))) {
    MinMaxInfo info;
    FillMinMaxInfo(w, &info);
    // This arrives before kWmNcCreate, so a procedure must cope with it while its own data is not
    // set up yet.
    Send(hwnd, kWmGetMinMaxInfo, 0, reinterpret_cast<LParam>(&info));
    w = Get(hwnd);
    if (!w) return nullptr;
    // The upper limit is raised to the lower one if needed, since std::clamp requires ordered
    // bounds.
    int cx = std::clamp(w->window.Width(), static_cast<int>(info.ptMinTrackSize.x),
                        std::max(info.ptMinTrackSize.x, info.ptMaxTrackSize.x));
    int cy = std::clamp(w->window.Height(), static_cast<int>(info.ptMinTrackSize.y),
                        std::max(info.ptMinTrackSize.y, info.ptMaxTrackSize.y));
    // A window with a caption but no sizing frame is asked too, yet keeps the size it was given.
    if (w->style & kWsThickFrame) {
      w->window.right = w->window.left + cx;
      w->window.bottom = w->window.top + cy;
    }
    // Refreshed so that kWmNcCreate and kWmCreate report the limited size.
    cs.cx = w->window.Width();
    cs.cy = w->window.Height();
  }
  if (Send(hwnd, kWmNcCreate, 0, reinterpret_cast<LParam>(&cs)) == 0) {
    DebugPrintf("CreateWindowEx: WM_NCCREATE refused the window\n");
    // The window has seen messages by now, so it also gets kWmNcDestroy. It was never complete, so
    // kWmDestroy is not sent.
    AbandonWindow(hwnd, true);
    return nullptr;
  }
  w = Get(hwnd);
  if (!w) return nullptr;
  w->created = true;
  // The client rectangle always comes from the procedure's answer to WM_NCCALCSIZE.
  SetWindowRects(w, w->window, true, nullptr);
  w = Get(hwnd);
  if (!w) return nullptr;
  // A top-level window has its surface in place before kWmCreate runs.
  if (IsTopLevel(w)) EnsureSurface(w);
  if (Send(hwnd, kWmCreate, 0, reinterpret_cast<LParam>(&cs)) == -1) {
    DebugPrintf("CreateWindowEx: WM_CREATE refused the window\n");
    // From this point the window counts as created, so a refusal takes the full path of
    // destruction, with kWmDestroy and kWmNcDestroy.
    DestroyWindow(hwnd);
    return nullptr;
  }
  w = Get(hwnd);
  if (!w) return nullptr;
  if ((w->style & kWsChild) && !(w->exStyle & kWsExNoParentNotify)) {
    // The parent learns the message and the child's id in one value, and the handle in lParam.
    Send(w->parent, kWmParentNotify, MakeWParam(kWmCreate, static_cast<uint32_t>(w->id)),
         reinterpret_cast<LParam>(hwnd));
    w = Get(hwnd);
    if (!w) return nullptr;
  }
  Send(hwnd, kWmSize, kSizeRestored,
       MakeLParam(static_cast<uint32_t>(w->client.Width()),
                  static_cast<uint32_t>(w->client.Height())));
  w = Get(hwnd);
  if (!w) return nullptr;
  Send(hwnd, kWmMove, 0,
       MakeLParam(static_cast<uint32_t>(w->client.left) & 0xFFFF,
                  static_cast<uint32_t>(w->client.top) & 0xFFFF));
  w = Get(hwnd);
  if (!w) return nullptr;
  // The first window that is neither child nor pop-up becomes the main window, to which PumpHost
  // sends close, minimise and restore commands.
  if (!(w->style & (kWsChild | kWsPopup)) && !s.mainWindow) {
    s.mainWindow = hwnd;
    MainWindowChanged();
  }
  if (IsTopLevel(w) && !(w->style & kWsPopup)) InstanceClaim(w);
  InvalidateWindow(w, nullptr, true, true, true);
  // This reads the style from the call, so a hook that changed cs.style has no say in whether the
  // window is shown. If both bits are set, minimised wins over maximised.
  if (style & kWsVisible) {
    int show = kSwShow;
    if (style & kWsMaximize) show = kSwShowMaximized;
    if (style & kWsMinimize) show = kSwShowMinimized;
    if (w->style & kWsChild) {
      w->style &= ~(kWsMaximize | kWsMinimize);
    }
    ShowWindow(hwnd, show);
  }
  // Showing runs more procedures, any of which may have destroyed the window.
  return Get(hwnd) ? hwnd : nullptr;
}

bool DestroyWindow(Hwnd hwnd) {
  State& s = S();
  Window* w = Get(hwnd);
  // The destroying flag makes a second call from inside a handler fail, so the teardown does not
  // start over.
  if (!w || w->destroying || hwnd == s.desktop) return false;
  if (CallCbtHooks(kHcbtDestroyWnd, reinterpret_cast<WParam>(hwnd), 0) != 0) return false;
  w = Get(hwnd);
  if (!w) return false;
  // Set after the hook has agreed, so a window it protected can still be destroyed later.
  w->destroying = true;
  // The window is hidden while it is still whole. Activation may change only if this window was
  // the active one.
  if (w->style & kWsVisible) {
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                 kSwpHideWindow | kSwpNoMove | kSwpNoSize | kSwpNoZOrder |
                     (s.active == hwnd ? 0 : kSwpNoActivate));
    w = Get(hwnd);
    // If a handler finished the job already, that is still success.
    if (!w) return true;
  }
  // Pop-ups owned by this window go first, whole.
  if (IsTopLevel(w)) {
    // Collected first, because each DestroyWindow takes entries out of s.topLevels. The recursion
    // deals with pop-ups owned by those pop-ups.
    std::vector<Hwnd> owned;
    for (Hwnd top : s.topLevels) {
      Window* t = Get(top);
      if (t && t->owner == hwnd) owned.push_back(top);
    }
    for (Hwnd o : owned) DestroyWindow(o);
    w = Get(hwnd);
    if (!w) return true;
  }
  if ((w->style & kWsChild) && !(w->exStyle & kWsExNoParentNotify)) {
    Send(w->parent, kWmParentNotify, MakeWParam(kWmDestroy, static_cast<uint32_t>(w->id)),
         reinterpret_cast<LParam>(hwnd));
  }
  // WM_DESTROY runs down the tree, parents first; WM_NCDESTROY runs up, children first.
  SendDestroyTree(hwnd);
  w = Get(hwnd);
  if (!w) return true;
  // Runs between the two rounds of messages, while the handle still resolves.
  WindowGoing(w);
  FreeTree(hwnd);
  GeometryChanged();
  DesktopDirty();
  return true;
}

bool IsWindow(Hwnd hwnd) { return Get(hwnd) != nullptr; }

bool IsWindowVisible(Hwnd hwnd) {
  Window* w = Get(hwnd);
  while (w) {
    // One hidden ancestor is enough for false, even if the window itself has the style. Being
    // covered or off the desktop plays no part.
    if (!(w->style & kWsVisible)) return false;
    if (!w->parent) return true;
    w = Get(w->parent);
  }
  return false;
}

bool IsWindowEnabled(Hwnd hwnd) {
  Window* w = Get(hwnd);
  // Reads the window's own bit only; a disabled parent does not count.
  return w && !(w->style & kWsDisabled);
}

bool IsIconic(Hwnd hwnd) {
  Window* w = Get(hwnd);
  return w && (w->style & kWsMinimize);
}

bool IsZoomed(Hwnd hwnd) {
  Window* w = Get(hwnd);
  return w && (w->style & kWsMaximize);
}

bool IsChild(Hwnd parent, Hwnd hwnd) {
  Window* w = Get(hwnd);
  if (!w || !Get(parent)) return false;
  // Climbs from hwnd, so grandchildren count and a window is not its own child. The climb stops at
  // the first window without kWsChild, so owned pop-ups do not count.
  while (w && (w->style & kWsChild) && w->parent) {
    if (w->parent == parent) return true;
    w = Get(w->parent);
  }
  return false;
}

// ---- Window words ----

intptr_t GetWindowLongPtr(Hwnd hwnd, int index) {
  Window* w = Get(hwnd);
  if (!w) return 0;
  switch (index) {
    case kGwlpWndProc:
      return reinterpret_cast<intptr_t>(w->proc);
    case kGwlpHInstance:
      return reinterpret_cast<intptr_t>(w->instance);
    case kGwlpHwndParent:
      // One slot serves two relations, as does the id slot below: the parent for a child and the
      // owner for others.
      return reinterpret_cast<intptr_t>((w->style & kWsChild) ? w->parent : w->owner);
    case kGwlpId:
      return (w->style & kWsChild) ? w->id
                                   : static_cast<intptr_t>(reinterpret_cast<uintptr_t>(w->menu));
    case kGwlStyle:
      // Going through int32_t extends the sign, so a style with bit 31 set comes back negative.
      return static_cast<intptr_t>(static_cast<int32_t>(w->style));
    case kGwlExStyle:
      return static_cast<intptr_t>(static_cast<int32_t>(w->exStyle));
    case kGwlpUserData:
      return w->userData;
    default:
      // The whole word must lie inside the extra bytes given by the class; anything beyond reads
      // as 0.
      if (index >= 0 && static_cast<size_t>(index) + sizeof(intptr_t) <= w->extra.size()) {
        intptr_t v;
        std::memcpy(&v, w->extra.data() + index, sizeof v);
        return v;
      }
      return 0;
  }
}

namespace {
void ChangeStyle(Hwnd hwnd, int which, uint32_t value) {
  Window* w = Get(hwnd);
  StyleStruct ss{which == kGwlStyle ? w->style : w->exStyle, value};
  // The handler gets a pointer to ss and may alter styleNew before it is applied.
  Send(hwnd, kWmStyleChanging, static_cast<WParam>(static_cast<intptr_t>(which)),
       reinterpret_cast<LParam>(&ss));
  w = Get(hwnd);
  if (!w) return;
  if (which == kGwlStyle) {
    // A window cannot become a child or stop being one this way.
    w->style = (ss.styleNew & ~kWsChild) | (w->style & kWsChild);
  } else {
    // The topmost bit is kept as it was, since it goes with the window's place in the order and
    // not with a bare style change.
    w->exStyle = (ss.styleNew & ~kWsExTopmost) | (w->exStyle & kWsExTopmost);
  }
  GeometryChanged();
  Send(hwnd, kWmStyleChanged, static_cast<WParam>(static_cast<intptr_t>(which)),
       reinterpret_cast<LParam>(&ss));
}
}  // namespace

intptr_t SetWindowLongPtr(Hwnd hwnd, int index, intptr_t value) {
  Window* w = Get(hwnd);
  if (!w) return 0;
  // Read before the change so that it can be returned. A result of 0 may mean failure or a
  // previous value of 0.
  intptr_t previous = GetWindowLongPtr(hwnd, index);
  switch (index) {
    case kGwlpWndProc:
      // A null procedure is refused, as CallProc would then ignore every message to the window.
      if (!value) return 0;
      w->proc = reinterpret_cast<WndProc>(value);
      break;
    case kGwlpHInstance:
      w->instance = reinterpret_cast<Hinstance>(value);
      break;
    case kGwlpHwndParent:
      if (w->style & kWsChild) {
        SetParent(hwnd, reinterpret_cast<Hwnd>(value));
      } else {
        Window* o = Get(reinterpret_cast<Hwnd>(value));
        // The owner is raised to a top-level window, as in CreateWindowEx. An unknown handle
        // leaves the window without an owner.
        w->owner = o ? TopLevelOf(o)->handle : nullptr;
      }
      break;
    case kGwlpId:
      if (w->style & kWsChild) w->id = value;
      break;
    case kGwlStyle:
    case kGwlExStyle:
      ChangeStyle(hwnd, index, static_cast<uint32_t>(value));
      break;
    case kGwlpUserData:
      w->userData = value;
      break;
    default:
      if (index >= 0 && static_cast<size_t>(index) + sizeof(intptr_t) <= w->extra.size()) {
        std::memcpy(w->extra.data() + index, &value, sizeof value);
        break;
      }
      return 0;
  }
  return previous;
}

int32_t GetWindowLong(Hwnd hwnd, int index) {
  Window* w = Get(hwnd);
  if (!w) return 0;
  // Pointer-sized words are only read whole.
  if (index == kGwlpWndProc || index == kGwlpHInstance || index == kGwlpHwndParent) return 0;
  if (index >= 0) {
    // Offsets count bytes and four must fit, so the last 32-bit word of 8 extra bytes is at offset
    // 4. The pointer versions need room for a whole pointer.
    if (static_cast<size_t>(index) + 4 > w->extra.size()) return 0;
    int32_t v;
    std::memcpy(&v, w->extra.data() + index, 4);
    return v;
  }
  return static_cast<int32_t>(GetWindowLongPtr(hwnd, index));
}

int32_t SetWindowLong(Hwnd hwnd, int index, int32_t value) {
  Window* w = Get(hwnd);
  if (!w) return 0;
  // Storing 32 bits into a pointer-sized word would damage it, so nothing changes.
  if (index == kGwlpWndProc || index == kGwlpHInstance || index == kGwlpHwndParent) return 0;
  if (index >= 0) {
    if (static_cast<size_t>(index) + 4 > w->extra.size()) return 0;
    int32_t previous;
    std::memcpy(&previous, w->extra.data() + index, 4);
    std::memcpy(w->extra.data() + index, &value, 4);
    return previous;
  }
  if (index == kGwlStyle || index == kGwlExStyle) {
    return static_cast<int32_t>(
        SetWindowLongPtr(hwnd, index, static_cast<intptr_t>(static_cast<uint32_t>(value))));
  }
  return static_cast<int32_t>(SetWindowLongPtr(hwnd, index, value));
}

// ---- Text ----

bool SetWindowText(Hwnd hwnd, const char* text) {
  if (!Get(hwnd)) return false;
  // Null text is sent as an empty string, so procedures need not handle null here.
  return Send(hwnd, kWmSetText, 0, reinterpret_cast<LParam>(text ? text : "")) != 0;
}

int GetWindowText(Hwnd hwnd, char* text, int size) {
  if (!text || size <= 0) return 0;
  // Emptied first, so the caller has a valid string even if the window is gone or does not answer.
  text[0] = 0;
  if (!Get(hwnd)) return 0;
  return static_cast<int>(
      Send(hwnd, kWmGetText, static_cast<WParam>(size), reinterpret_cast<LParam>(text)));
}

int GetWindowTextLength(Hwnd hwnd) {
  if (!Get(hwnd)) return 0;
  return static_cast<int>(Send(hwnd, kWmGetTextLength, 0, 0));
}

// ---- Atoms ----

Atom GlobalAddAtom(const char* name) {
  if (!name) return 0;
  if (IsIntResource(name)) {
    Atom a = IntResourceId(name);
    // Integer atoms stand for themselves and are not counted. Values from 0xC000 up are reserved
    // for table entries.
    return a < 0xC000 ? a : 0;
  }
  Atom integer = 0;
  if (IntegerAtomName(name, &integer)) return integer;
  size_t length = std::strlen(name);
  if (length == 0 || length > 255) return 0;
  State& s = S();
  for (size_t i = 0; i < s.atoms.size(); ++i) {
    // The same name in another case shares the entry and raises its count, so each add needs its
    // own delete.
    if (s.atoms[i].count > 0 && NamesMatch(s.atoms[i].name, name)) {
      ++s.atoms[i].count;
      return static_cast<Atom>(0xC000 + i);
    }
  }
  for (size_t i = 0; i < s.atoms.size(); ++i) {
    // Free entries are reused and never removed, because an atom is 0xC000 plus its index and must
    // not shift.
    if (s.atoms[i].count == 0) {
      s.atoms[i] = AtomEntry{name, 1};
      return static_cast<Atom>(0xC000 + i);
    }
  }
  // The last possible entry has index 0x3FFE, which gives the atom 0xFFFE.
  if (s.atoms.size() >= 0x3FFF) return 0;
  s.atoms.push_back(AtomEntry{name, 1});
  return static_cast<Atom>(0xC000 + s.atoms.size() - 1);
}

Atom GlobalDeleteAtom(Atom atom) {
  // Zero means success, also for integer atoms, where there is nothing to count. An unknown string
  // atom is returned as the sign of failure.
  if (atom < 0xC000) return 0;
  State& s = S();
  size_t index = atom - 0xC000u;
  if (index >= s.atoms.size() || s.atoms[index].count == 0) return atom;
  // The entry stays in the table with a count of 0, free for the next new name.
  if (--s.atoms[index].count == 0) s.atoms[index].name.clear();
  return 0;
}

Atom GlobalFindAtom(const char* name) {
  if (!name) return 0;
  if (IsIntResource(name)) return IntResourceId(name) < 0xC000 ? IntResourceId(name) : 0;
  Atom integer = 0;
  if (IntegerAtomName(name, &integer)) return integer;
  State& s = S();
  for (size_t i = 0; i < s.atoms.size(); ++i) {
    // Finding a name takes no reference, so the atom lasts only as long as someone else holds it.
    if (s.atoms[i].count > 0 && NamesMatch(s.atoms[i].name, name))
      return static_cast<Atom>(0xC000 + i);
  }
  return 0;
}

uint32_t GlobalGetAtomName(Atom atom, char* buffer, int size) {
  if (!buffer || size <= 0) return 0;
  std::string name;
  if (atom > 0 && atom < 0xC000) {
    name = IntegerAtomText(atom);
  } else {
    State& s = S();
    size_t index = static_cast<size_t>(atom) - 0xC000u;
    // An atom of 0 would wrap the index above, and is caught by the first test before the index is
    // used.
    if (atom < 0xC000 || index >= s.atoms.size() || s.atoms[index].count == 0) return 0;
    name = s.atoms[index].name;
  }
  size_t n = std::min(name.size(), static_cast<size_t>(size - 1));
  std::memcpy(buffer, name.data(), n);
  buffer[n] = 0;
  return static_cast<uint32_t>(n);
}

// ---- Properties ----

namespace {
Prop* FindProp(Window* w, Atom atom) {
  for (Prop& p : w->props) {
    // The pointer returned is good until the property list changes.
    if (p.atom == atom) return &p;
  }
  return nullptr;
}
}  // namespace

bool SetProp(Hwnd hwnd, const char* name, Handle value) {
  Window* w = Get(hwnd);
  if (!w || !name) return false;
  Atom atom = IsIntResource(name) ? IntResourceId(name) : GlobalFindAtom(name);
  if (atom && FindProp(w, atom)) {
    // Replacing the value takes no new reference, so one RemoveProp is enough however often the
    // property was set.
    FindProp(w, atom)->value = value;
    return true;
  }
  // A property named by a string holds its own reference to the atom.
  if (!IsIntResource(name)) atom = GlobalAddAtom(name);
  if (!atom) return false;
  w->props.push_back(Prop{atom, value});
  return true;
}

Handle GetProp(Hwnd hwnd, const char* name) {
  Window* w = Get(hwnd);
  if (!w || !name) return nullptr;
  Atom atom = IsIntResource(name) ? IntResourceId(name) : GlobalFindAtom(name);
  if (!atom) return nullptr;
  Prop* p = FindProp(w, atom);
  // A missing property and one holding null look the same to the caller.
  return p ? p->value : nullptr;
}

Handle RemoveProp(Hwnd hwnd, const char* name) {
  Window* w = Get(hwnd);
  if (!w || !name) return nullptr;
  Atom atom = IsIntResource(name) ? IntResourceId(name) : GlobalFindAtom(name);
  if (!atom) return nullptr;
  for (size_t i = 0; i < w->props.size(); ++i) {
    if (w->props[i].atom == atom) {
      Handle value = w->props[i].value;
      w->props.erase(w->props.begin() + static_cast<std::ptrdiff_t>(i));
      // Gives back the reference SetProp took when the property was first added.
      if (atom >= 0xC000) GlobalDeleteAtom(atom);
      return value;
    }
  }
  return nullptr;
}

// ---- Relations ----

Hwnd GetParent(Hwnd hwnd) {
  Window* w = Get(hwnd);
  if (!w) return nullptr;
  if (w->style & kWsChild) return w->parent;
  // An overlapped window gives null even if it has an owner; GetWindow with kGwOwner does report
  // that one.
  if (w->style & kWsPopup) return w->owner;
  return nullptr;
}

Hwnd GetAncestor(Hwnd hwnd, uint32_t flags) {
  Window* w = Get(hwnd);
  if (!w || hwnd == S().desktop) return nullptr;
  switch (flags) {
    case kGaParent:
      // A top-level window stores no parent, so the desktop is named in its place.
      return w->parent ? w->parent : S().desktop;
    case kGaRoot: {
      Window* top = TopLevelOf(w);
      return top ? top->handle : nullptr;
    }
    case kGaRootOwner: {
      // Climbs to the top-level window first and from there along the owners, ending at the first
      // without a living one.
      Window* top = TopLevelOf(w);
      while (top && top->owner && Get(top->owner)) top = Get(top->owner);
      return top ? top->handle : nullptr;
    }
    default:
      return nullptr;
  }
}

Hwnd GetDesktopWindow() {
  EnsureStarted();
  return S().desktop;
}

namespace {
const std::vector<Hwnd>* SiblingList(Window* w) {
  // Siblings are listed from front to back. Null means that the parent is already gone.
  if (!w->parent) return &S().topLevels;
  Window* p = Get(w->parent);
  return p ? &p->children : nullptr;
}
}  // namespace

Hwnd GetWindow(Hwnd hwnd, uint32_t command) {
  Window* w = Get(hwnd);
  if (!w) return nullptr;
  if (command == kGwChild) {
    // The desktop keeps no children of its own; its children are the top-level windows.
    if (hwnd == S().desktop) return S().topLevels.empty() ? nullptr : S().topLevels.front();
    return w->children.empty() ? nullptr : w->children.front();
  }
  if (command == kGwOwner) return (w->style & kWsChild) ? nullptr : w->owner;
  if (command == kGwEnabledPopup) {
    // The search runs from the front, so the topmost visible and enabled pop-up is found.
    for (Hwnd top : S().topLevels) {
      Window* t = Get(top);
      if (t && t->owner == hwnd && (t->style & kWsVisible) && !(t->style & kWsDisabled)) return top;
    }
    return nullptr;
  }
  if (hwnd == S().desktop) return nullptr;
  const std::vector<Hwnd>* list = SiblingList(w);
  if (!list || list->empty()) return nullptr;
  auto it = std::find(list->begin(), list->end(), hwnd);
  switch (command) {
    case kGwHwndFirst:
      return list->front();
    case kGwHwndLast:
      return list->back();
    case kGwHwndNext:
      // The end is tested before stepping, so the last window has no next one and a window missing
      // from its list has no neighbours.
      return (it == list->end() || it + 1 == list->end()) ? nullptr : *(it + 1);
    case kGwHwndPrev:
      return (it == list->end() || it == list->begin()) ? nullptr : *(it - 1);
    default:
      return nullptr;
  }
}

Hwnd GetTopWindow(Hwnd hwnd) {
  if (!hwnd) return S().topLevels.empty() ? nullptr : S().topLevels.front();
  return GetWindow(hwnd, kGwChild);
}

Hwnd GetLastActivePopup(Hwnd owner) {
  Window* w = Get(owner);
  if (!w) return nullptr;
  Window* popup = Get(w->lastActivePopup);
  // The remembered pop-up may have been hidden, disabled or given another owner since; then the
  // owner itself is the answer.
  if (popup && popup->owner == owner && (popup->style & kWsVisible) &&
      !(popup->style & kWsDisabled)) {
    return popup->handle;
  }
  return owner;
}

Hwnd FindWindowEx(Hwnd parent, Hwnd after, const char* className, const char* windowName) {
  EnsureStarted();
  State& s = S();
  const std::vector<Hwnd>* list = &s.topLevels;
  if (parent && parent != s.desktop) {
    Window* p = Get(parent);
    if (!p) return nullptr;
    list = &p->children;
  }
  WindowClass* cls = className ? FindClass(className) : nullptr;
  // An unknown class can have no windows, so the search ends here and does not fall back to any
  // class.
  if (className && !cls) return nullptr;
  // The search begins behind the given window. If that one is not in the list, nothing is found.
  bool started = after == nullptr;
  std::vector<Hwnd> copy = *list;
  for (Hwnd h : copy) {
    if (!started) {
      started = h == after;
      continue;
    }
    Window* w = Get(h);
    if (!w) continue;
    if (cls && w->cls != cls) continue;
    // The title is compared with the stored text and no message is sent. Case is ignored.
    if (windowName && !NamesMatch(w->text, windowName)) continue;
    return h;
  }
  return nullptr;
}

Hwnd FindWindow(const char* className, const char* windowName) {
  Hwnd local = FindWindowEx(nullptr, nullptr, className, windowName);
  if (local) return local;
  // Another copy of the program holds the window: the instance lock stands for it.
  if (className && !IsIntResource(className) && !windowName) return InstanceFindRemote(className);
  return nullptr;
}

bool EnumWindows(EnumWindowsProc proc, LParam lParam) {
  EnsureStarted();
  if (!proc) return false;
  std::vector<Hwnd> copy = S().topLevels;
  for (Hwnd h : copy) {
    // Windows destroyed by an earlier call are skipped. False means that the callback stopped the
    // walk or was null.
    if (Get(h) && !proc(h, lParam)) return false;
  }
  return true;
}

namespace {
bool EnumChildren(Hwnd parent, EnumWindowsProc proc, LParam lParam) {
  Window* w = Get(parent);
  if (!w) return true;
  std::vector<Hwnd> copy = w->children;
  for (Hwnd h : copy) {
    if (!Get(h)) continue;
    // Each child is reported before its own descendants. The stop is passed up through the
    // recursion, so one false ends the whole walk.
    if (!proc(h, lParam)) return false;
    if (!EnumChildren(h, proc, lParam)) return false;
  }
  return true;
}
}  // namespace

bool EnumChildWindows(Hwnd parent, EnumWindowsProc proc, LParam lParam) {
  if (!proc) return false;
  // Null or the desktop lists top-level windows only, without going down into them.
  if (!parent || parent == S().desktop) return EnumWindows(proc, lParam);
  if (!Get(parent)) return false;
  return EnumChildren(parent, proc, lParam);
}

Hwnd GetDlgItem(Hwnd dialog, int id) {
  Window* w = Get(dialog);
  if (!w) return nullptr;
  for (Hwnd h : w->children) {
    Window* c = Get(h);
    // Looks at direct children only, and of several with the same id takes the first in the list.
    if (c && static_cast<int>(c->id) == id) return h;
  }
  return nullptr;
}

int GetDlgCtrlID(Hwnd hwnd) {
  Window* w = Get(hwnd);
  if (!w || !(w->style & kWsChild)) return 0;
  return static_cast<int>(w->id);
}

bool SetDlgItemText(Hwnd dialog, int id, const char* text) {
  Hwnd item = GetDlgItem(dialog, id);
  return item && SetWindowText(item, text);
}

uint32_t GetDlgItemText(Hwnd dialog, int id, char* text, int size) {
  // Emptied here as well, since GetWindowText is not reached when the item is missing.
  if (text && size > 0) text[0] = 0;
  Hwnd item = GetDlgItem(dialog, id);
  if (!item) return 0;
  return static_cast<uint32_t>(GetWindowText(item, text, size));
}

LResult SendDlgItemMessage(Hwnd dialog, int id, uint32_t message, WParam wParam, LParam lParam) {
  Hwnd item = GetDlgItem(dialog, id);
  return item ? SendMessage(item, message, wParam, lParam) : 0;
}

// ---- Hooks ----

Hhook SetWindowsHookEx(int idHook, HookProc proc, Hinstance module, uint64_t threadId) {
  (void)module;
  (void)threadId;
  EnsureStarted();
  // Other kinds of hook are refused outright, so a caller sees null instead of a hook that would
  // never run.
  if (idHook != kWhCbt || !proc) {
    DebugPrintf(
        "SetWindowsHookEx: only the computer-based-training hook exists here (asked for %d)\n",
        idHook);
    return nullptr;
  }
  State& s = S();
  Hook hook;
  hook.handle = s.nextHook++;
  hook.id = idHook;
  hook.proc = proc;
  s.hooks.insert(s.hooks.begin(), hook);  // the newest hook is called first
  return HandleFromValue<Hhook>(hook.handle);
}

bool UnhookWindowsHookEx(Hhook hook) {
  State& s = S();
  uint32_t value = HandleValue(hook);
  for (size_t i = 0; i < s.hooks.size(); ++i) {
    if (s.hooks[i].handle == value && !s.hooks[i].removed) {
      s.hooks.erase(s.hooks.begin() + static_cast<std::ptrdiff_t>(i));
      return true;
    }
  }
  return false;
}

LResult CallNextHookEx(Hhook hook, int code, WParam wParam, LParam lParam) {
  State& s = S();
  uint32_t value = HandleValue(hook);
  size_t i = 0;
  while (i < s.hooks.size() && s.hooks[i].handle != value) ++i;
  // A handle that is no longer listed leaves i at the end, so the loop below does not run and the
  // answer is 0.
  int id = i < s.hooks.size() ? s.hooks[i].id : kWhCbt;
  // Continues behind the calling hook, towards older ones. With hooks A and B in the list, A
  // passes on to B, and the same call from B gives 0.
  for (++i; i < s.hooks.size(); ++i) {
    if (!s.hooks[i].removed && s.hooks[i].id == id) return s.hooks[i].proc(code, wParam, lParam);
  }
  return 0;
}

}  // namespace plat

/*
 * Icons and cursors are both kept as pixel pictures in one handle table, and callers hold only the
 * handle. Pictures come from a resource provider, from a caller's image or from shapes drawn here
 * in code, and each route ends in the same insertion step. System shapes are drawn on first
 * request and their handles cached, so later requests for an id share one object. Shared objects
 * survive destroy calls, while created and copied ones are removed from the table. Lookups go
 * through the table again on each use, so a null handle or one that no longer resolves yields a
 * null, false or 0 result.
 */
#include "platform/window/Icons.h"

#include <cstdlib>
#include <memory>

#include "platform/base/HandleTable.h"

namespace plat {

namespace {

struct IconObject {
  IconImage image;
  bool cursor = false;
  bool shared = false;  // system shapes and provider loads are shared, never destroyed
  // Stays 0 for provider loads and created images; a copy inherits it from its source.
  uint16_t systemId = 0;
};

HandleTable<IconObject>& Icons() {
  static HandleTable<IconObject> table;
  return table;
}

IconObject* Lookup(Hicon icon) { return icon ? Icons().Get(HandleValue(icon)) : nullptr; }

// The arrow: '#' black, '.' white, ' ' transparent.
const char* const kArrow[] = {
    "#           ", "##          ", "#.#         ", "#..#        ", "#...#       ", "#....#      ",
    "#.....#     ", "#......#    ", "#.......#   ", "#........#  ", "#.....#####",  "#..#..#     ",
    "#.# #..#    ", "##  #..#    ", "#    #..#   ", "     #..#   ", "      ##    ",
};

// Unpainted pixels stay 0, which is transparent. Rows may differ in length because the inner loop
// stops at the terminator, but count must not exceed 32, since y has no check of its own.
IconImage FromPicture(const char* const* rows, int count, Point hotspot) {
  IconImage image;
  image.width = 32;
  image.height = 32;
  image.hotspot = hotspot;
  image.pixels.assign(32 * 32, 0);
  for (int y = 0; y < count; ++y) {
    for (int x = 0; rows[y][x] && x < 32; ++x) {
      char c = rows[y][x];
      if (c == '#') image.pixels[static_cast<size_t>(y * 32 + x)] = 0xFF000000u;
      if (c == '.') image.pixels[static_cast<size_t>(y * 32 + x)] = 0xFFFFFFFFu;
    }
  }
  return image;
}

// The application icon: a small window with a blue title bar.
IconImage ApplicationIcon() {
  IconImage image;
  image.width = 32;
  image.height = 32;
  image.pixels.assign(32 * 32, 0);
  for (int y = 3; y < 29; ++y) {
    for (int x = 2; x < 30; ++x) {
      // The frame covers x 2 to 29 and y 3 to 28, so the blue title bar fills rows 4 to 8 inside
      // it.
      bool border = y == 3 || y == 28 || x == 2 || x == 29;
      uint32_t c = border ? 0xFF000000u : (y < 9 ? 0xFF000080u : 0xFFFFFFFFu);
      image.pixels[static_cast<size_t>(y * 32 + x)] = c;
    }
  }
  return image;
}

// The marks of the message box pictures, drawn at twice their size.
const char* const kMarkQuestion[] = {" #### ", "##  ##", "    ##", "   ## ", "  ##  ",
                                     "  ##  ", "      ", "  ##  ", "  ##  "};
const char* const kMarkExclamation[] = {"  ##  ", "  ##  ", "  ##  ", "  ##  ", "  ##  ",
                                        "  ##  ", "      ", "  ##  ", "  ##  "};
const char* const kMarkInformation[] = {"  ##  ", "  ##  ", "      ", " ###  ", "  ##  ",
                                        "  ##  ", "  ##  ", "  ##  ", " #### "};
const char* const kMarkHand[] = {"##  ##", "##  ##", " #### ", "  ##  ", "  ##  ",
                                 " #### ", "##  ##", "##  ##", "      "};

// The message box pictures: a red disc for the stop, a yellow triangle for the warning,
// blue discs for the question and the information, each with its mark.
IconImage MessageIcon(uint16_t id) {
  IconImage image;
  image.width = 32;
  image.height = 32;
  image.pixels.assign(32 * 32, 0);
  bool triangle = id == kIdiExclamation;
  uint32_t fill = id == kIdiHand ? 0xFFC00000u : triangle ? 0xFFF0C800u : 0xFF0040C0u;
  uint32_t ink = triangle ? 0xFF000000u : 0xFFFFFFFFu;
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      // Doubled coordinates put the centre between pixels 15 and 16 without fractions: x = 15
      // gives dx = -1 and x = 16 gives 1.
      int dx = 2 * x - 31, dy = 2 * y - 31;
      // The triangle widens with y: row 3 allows |dx| up to 1, which is two pixels, and row 29
      // allows up to 30, which is x 1 to 30. Row 2 stays empty because dx is always odd.
      bool inside = triangle ? (y >= 2 && y <= 29 && std::abs(dx) <= (y - 2) * 30 / 27)
                             : dx * dx + dy * dy <= 29 * 29;
      if (inside) image.pixels[static_cast<size_t>(y * 32 + x)] = fill;
    }
  }
  const char* const* mark = id == kIdiHand       ? kMarkHand
                            : id == kIdiQuestion ? kMarkQuestion
                            : triangle           ? kMarkExclamation
                                                 : kMarkInformation;
  // Each mark is 12 by 18 pixels once doubled. The triangle's mark starts lower, where the shape
  // is wide enough to hold it.
  int top = triangle ? 10 : 7;
  for (int row = 0; row < 9; ++row) {
    for (int col = 0; col < 6; ++col) {
      if (mark[row][col] != '#') continue;
      // Each '#' becomes a 2 by 2 block: the low bit of k steps right and the high bit steps down.
      for (int k = 0; k < 4; ++k) {
        int x = 10 + 2 * col + (k & 1), y = top + 2 * row + (k >> 1);
        image.pixels[static_cast<size_t>(y * 32 + x)] = ink;
      }
    }
  }
  return image;
}

Hicon Add(IconImage image, bool cursor, bool shared, uint16_t systemId) {
  auto object = std::make_unique<IconObject>();
  object->image = std::move(image);
  object->cursor = cursor;
  object->shared = shared;
  object->systemId = systemId;
  uint32_t value = Icons().Add(std::move(object));
  return value ? HandleFromValue<Hicon>(value) : nullptr;
}

// Cursors and icons are cached apart because their ids overlap: 32512 is both kIdcArrow and
// kIdiApplication.
struct SystemShapes {
  Hicon cursors[32] = {};
  uint16_t cursorIds[32] = {};
  int cursorCount = 0;
  Hicon icons[8] = {};
};

SystemShapes& Shapes() {
  static SystemShapes shapes;
  return shapes;
}

// The ids are not contiguous, so a range test would not do: 32647, for example, lies between two
// valid ids and is refused.
bool IsSystemCursorId(uint16_t id) {
  switch (id) {
    case kIdcArrow:
    case kIdcIBeam:
    case kIdcWait:
    case kIdcCross:
    case kIdcUpArrow:
    case kIdcSizeNwse:
    case kIdcSizeNesw:
    case kIdcSizeWe:
    case kIdcSizeNs:
    case kIdcSizeAll:
    case kIdcNo:
    case kIdcHand:
    case kIdcAppStarting:
    case kIdcHelp:
      return true;
    default:
      return false;
  }
}

Hcursor SystemCursor(uint16_t id) {
  SystemShapes& s = Shapes();
  for (int i = 0; i < s.cursorCount; ++i) {
    // A cached handle is reused only while it still resolves in the table; otherwise a new cursor
    // is made below.
    if (s.cursorIds[i] == id && Lookup(s.cursors[i])) return s.cursors[i];
  }
  if (s.cursorCount >= 32) return nullptr;
  // Every system cursor carries the arrow picture for off-screen use; the host shows its
  // own shape for the id.
  Hcursor cursor =
      Add(FromPicture(kArrow, static_cast<int>(sizeof kArrow / sizeof kArrow[0]), Point{0, 0}),
          true, true, id);
  s.cursorIds[s.cursorCount] = id;
  s.cursors[s.cursorCount++] = cursor;
  return cursor;
}

Hicon SystemIcon(uint16_t id) {
  SystemShapes& s = Shapes();
  // The offset from kIdiApplication picks the slot, so kIdiExclamation (32515) uses slot 3. An id
  // outside the range shares slot 0 and gets the application picture.
  int slot = id >= kIdiApplication && id <= kIdiWinLogo ? id - kIdiApplication : 0;
  bool message =
      id == kIdiHand || id == kIdiQuestion || id == kIdiExclamation || id == kIdiAsterisk;
  if (!Lookup(s.icons[slot]))
    s.icons[slot] = Add(message ? MessageIcon(id) : ApplicationIcon(), false, true, id);
  return s.icons[slot];
}

}  // namespace

Hcursor LoadCursor(Hinstance module, const char* name) {
  if (!name) return nullptr;
  if (!module) {
    if (!IsIntResource(name) || !IsSystemCursorId(IntResourceId(name))) return nullptr;
    return SystemCursor(IntResourceId(name));
  }
  IconImage image;
  ResourceProvider* provider = GetResourceProvider();
  // The provider's image is accepted only if its pixel count matches its size, as code that
  // indexes by width and height relies on that. A rejected image falls through to the system id
  // check.
  if (provider && provider->LoadCursorImage(module, name, &image) && image.width > 0 &&
      image.height > 0 &&
      image.pixels.size() == static_cast<size_t>(image.width) * static_cast<size_t>(image.height)) {
    return Add(std::move(image), true, true, 0);
  }
  if (IsIntResource(name) && IsSystemCursorId(IntResourceId(name)))
    return SystemCursor(IntResourceId(name));
  return nullptr;
}

Hicon LoadIcon(Hinstance module, const char* name) {
  if (!name) return nullptr;
  if (module) {
    IconImage image;
    ResourceProvider* provider = GetResourceProvider();
    if (provider && provider->LoadIconImage(module, name, &image) && image.width > 0 &&
        image.height > 0 &&
        image.pixels.size() ==
            static_cast<size_t>(image.width) * static_cast<size_t>(image.height)) {
      return Add(std::move(image), false, true, 0);
    }
    // Unlike LoadCursor, a failed provider load does not fall back to a system shape.
    return nullptr;
  }
  if (!IsIntResource(name)) return nullptr;
  return SystemIcon(IntResourceId(name));
}

Hicon CreateIconFromImage(const IconImage& image, bool cursor) {
  // The sign checks come first because a negative size cast to size_t would become huge. The
  // largest picture accepted is 256 by 256.
  if (image.width <= 0 || image.height <= 0 || image.width > 256 || image.height > 256 ||
      image.pixels.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height)) {
    return nullptr;
  }
  return Add(image, cursor, false, 0);
}

bool DestroyIcon(Hicon icon) {
  IconObject* object = Lookup(icon);
  if (!object) return false;
  // Reports success but keeps the object, since other callers may hold the same handle.
  if (object->shared) return true;
  Icons().Remove(HandleValue(icon));
  return true;
}

bool DestroyCursor(Hcursor cursor) { return DestroyIcon(cursor); }

Hicon CopyIcon(Hicon icon) {
  IconObject* object = Lookup(icon);
  if (!object) return nullptr;
  // The copy is unshared even when its source is shared, so its owner can destroy it. It keeps the
  // system id, so SystemCursorId answers the same for both.
  return Add(object->image, object->cursor, false, object->systemId);
}

// The result points into the stored object, not to a copy, so do not keep it past the icon's
// destruction.
const IconImage* LookupIconImage(Hicon icon) {
  IconObject* object = Lookup(icon);
  return object ? &object->image : nullptr;
}

uint16_t SystemCursorId(Hcursor cursor) {
  IconObject* object = Lookup(cursor);
  // A result of 0 can mean either a picture without a system id or a handle that does not resolve.
  return object ? object->systemId : 0;
}

}  // namespace plat

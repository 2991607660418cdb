/*
 * Turns an angle into one of the stored pre-turned images plus a mirror or quarter-turn mode, then
 * paints it on display surface 0 with the image's hot-spot on the caller's point. DrawNeedle and
 * DrawCard share this path: choose, read the hot-spot, and either draw the stored glyph as it is
 * (mode 0) or build a temporary turned bitmap and blit that. The image sets are borrowed from the
 * caller, while temporary bitmaps are freed on return.
 */
#include "cockpit/NeedleRenderer.h"

#include <cmath>
#include <cstring>
#include <memory>

#include "graphics/GFXBitmap.h"
#include "graphics/GFXFont.h"
#include "graphics/GFXSurface.h"
#include "platform/kernel/System.h"

// Rounds to the nearest whole number with exact halves going toward zero: 2.5 gives 2, -2.5 gives
// -2 and 2.6 gives 3.
int RoundHalfTowardZero(double value) {
  const double whole = std::trunc(value);
  const double fraction = value - whole;
  if (value >= 0) return static_cast<int>(fraction > 0.5 ? whole + 1 : whole);
  return static_cast<int>(fraction < -0.5 ? whole - 1 : whole);
}

namespace NeedleRenderer {

namespace {

struct BitmapDeleter {
  void operator()(GFXBitmap* b) const { GFXBitmap::Delete(b, true); }
};
using OwnedBitmap = std::unique_ptr<GFXBitmap, BitmapDeleter>;

// The glyph of an image index, or null (told once) when the set does not hold it.
GFXBitmap* Image(GFXFont* images, int index) {
  GFXBitmap* glyph = images && index >= 1 && index <= 255 ? images->GetBitmap(index) : nullptr;
  if (!glyph || !glyph->bits) {
    // One flag serves all sets and indexes, so after the first report any other missing image is
    // silent.
    static bool told = false;
    if (!told) plat::DebugPrintf("Panel image %d missing\n", index);
    told = true;
    return nullptr;
  }
  return glyph;
}

}  // namespace

// The result lies in 1 to 360 and is never 0. Subtracting 1 before the modulo keeps full turns at
// 360: 1080 gives 1079 % 360 + 1 = 360.
int NormaliseAngle(int angle) {
  if (angle < 1) return 360;
  if (angle > 720) angle = (angle - 1) % 360 + 1;
  if (angle > 360) angle -= 360;
  return angle;
}

// Mode bit 1 mirrors left to right and bit 2 top to bottom, so 135 is image 45 with mode 2 and 300
// is image 60 with mode 1. Image 91 points straight up; 180 needs it flipped because 180 - 180
// would give index 0, which is no image.
Choice ChooseNeedle(int angle) {
  angle = NormaliseAngle(angle);
  if (angle <= 90) return {angle, 0};
  if (angle <= 180) return {angle == 180 ? 91 : 180 - angle, 2};
  if (angle <= 270) return {angle - 180, 3};
  if (angle < 360) return {360 - angle, 1};
  return {91, 0};
}

// The modes are those of RotateQuarter, not mirror bits. 100 is image 10 turned anticlockwise
// (mode 3); 360 is image 90 turned back clockwise (mode 1), which is upright.
Choice ChooseCard(int angle) {
  angle = NormaliseAngle(angle);
  if (angle <= 90) return {angle, 0};
  if (angle <= 180) return {angle - 90, 3};
  if (angle <= 270) return {angle - 180, 2};
  return {angle - 270, 1};
}

bool GetHotSpot(GFXFont* images, int index, Point2I* hotSpot) {
  if (!Image(images, index)) return false;
  const u8* record = images->GetUserData(index);
  // An image without a record, or with one shorter than three words, still succeeds with the
  // hot-spot at (0, 0).
  i32 words[3] = {};
  if (record && images->recordSize >= sizeof words) std::memcpy(words, record, sizeof words);
  hotSpot->Set(words[1], words[2]);
  return true;
}

void DrawImageAt(GFXFont* images, int index, int x, int y) {
  Point2I hot;
  if (index < 1 || index > 255 || !GetHotSpot(images, index, &hot)) return;
  GFXBitmap* glyph = images->GetBitmap(index);
  const char text[2] = {static_cast<char>(index), 0};
  // Text is placed by its base line, so the glyph height is added to get from the image's top to
  // its bottom.
  const Point2I at(x - hot.x, y - hot.y + glyph->height);
  DrawTextOnSurface(GetDisplaySurface(0), images, &at, text);
}

// Both size and hotSpot may be null. They receive the drawn image's size and its hot-spot after
// mirroring, or zeros when the image is missing.
void DrawNeedle(GFXFont* images, int x, int y, Point2I* size, Point2I* hotSpot, int angle) {
  const Choice choice = ChooseNeedle(angle);
  Point2I hot;
  if (!GetHotSpot(images, choice.index, &hot)) {
    if (size) size->Set(0, 0);
    if (hotSpot) hotSpot->Set(0, 0);
    return;
  }
  GFXBitmap* source = images->GetBitmap(choice.index);
  const int w = source->width, h = source->height;
  // The hot-spot is mirrored with the picture: in an image 10 wide, column 2 becomes column 7.
  if (choice.mode & 1) hot.x = w - 1 - hot.x;
  if (choice.mode & 2) hot.y = h - 1 - hot.y;
  if (size) size->Set(w, h);
  if (hotSpot) *hotSpot = hot;
  if (choice.mode == 0) {
    DrawImageAt(images, choice.index, x, y);
    return;
  }
  // A mirrored copy: mode 1 left to right, 2 top to bottom, 3 both; see-through as the source.
  OwnedBitmap copy(GFXBitmap::Create(w, h, 8));
  if (!copy || source->depth != 8) return;
  for (int row = 0; row < h; ++row) {
    const int fromRow = (choice.mode & 2) ? h - 1 - row : row;
    for (int column = 0; column < w; ++column) {
      const int fromColumn = (choice.mode & 1) ? w - 1 - column : column;
      *copy->GetAddress(column, row) = *source->GetAddress(fromColumn, fromRow);
    }
  }
  copy->flags |= source->flags & kBitmapTransparent;
  const Point2I at(x - hot.x, y - hot.y);
  DrawBitmapOnSurface(GetDisplaySurface(0), copy.get(), &at, 0);
}

// Moves each source pixel to its turned place. With a width of 85, the top left pixel goes to
// column 84 of row 0 in mode 1, and to column 0 of row 84 in mode 3.
bool RotateQuarter(GFXFont* images, GFXBitmap* target, int index, int mode) {
  GFXBitmap* source = Image(images, index);
  if (!source || !target || source->depth != 8 || target->depth != 8) return false;
  const int w = target->width;
  // Quarter turns of a picture that is not square would write outside the target.
  if (source->width != source->height || target->width != target->height || source->width != w)
    return false;
  for (int r = 0; r < w; ++r) {
    for (int c = 0; c < w; ++c) {
      const u8 pixel = *source->GetAddress(c, r);
      int row = r, column = c;
      if (mode == 1) row = c, column = w - 1 - r;
      if (mode == 2) row = w - 1 - r, column = w - 1 - c;
      if (mode == 3) row = w - 1 - c, column = r;
      *target->GetAddress(column, row) = pixel;
    }
  }
  return true;
}

// The hot-spot is not turned with the picture, so it has to be the centre of the square for the
// card to turn in place.
void DrawCard(GFXFont* images, int x, int y, int angle) {
  const Choice choice = ChooseCard(angle);
  Point2I hot;
  if (!GetHotSpot(images, choice.index, &hot)) return;
  if (choice.mode == 0) {
    DrawImageAt(images, choice.index, x, y);
    return;
  }
  GFXBitmap* source = images->GetBitmap(choice.index);
  OwnedBitmap turned(GFXBitmap::Create(source->width, source->height, source->depth));
  if (!turned) return;
  turned->flags |= kBitmapTransparent;
  if (!RotateQuarter(images, turned.get(), choice.index, choice.mode)) {
    // A card that cannot turn is shown as stored rather than not at all.
    DrawImageAt(images, choice.index, x, y);
    return;
  }
  const Point2I at(x - hot.x, y - hot.y);
  DrawBitmapOnSurface(GetDisplaySurface(0), turned.get(), &at, 0);
}

// Converts a clockwise angle from straight up into an anticlockwise one from the right: 90 becomes
// 360 and gives (radius, 0), while 0 becomes 90 and gives (0, radius). The y result therefore
// grows upward, opposite to screen rows.
void PolarOffset(double radius, int angle, Point2I* out) {
  int a = 450 - angle;
  if (a > 360) a -= 360;
  const double radians = a * 3.14159265358979323846 / 180.0;
  out->Set(RoundHalfTowardZero(radius * std::cos(radians)),
           RoundHalfTowardZero(radius * std::sin(radians)));
}

}  // namespace NeedleRenderer

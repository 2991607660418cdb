// The images are copied out of the caller's bitmaps pixel by pixel, so a list stays whole
// when the bitmaps it was made from are deleted, and drawing needs no bitmap of its own.
#include "platform/controls/ImageList.h"

#include <memory>
#include <mutex>
#include <unordered_set>
#include <vector>

namespace plat {

struct ImageListTag {
  int cx = 0;
  int cy = 0;
  bool masked = false;
  // Image after image, row after row within each.
  std::vector<ColorRef> pixels;
  std::vector<uint8_t> transparent;
  int count = 0;
};

namespace {

// Images are small and every dialog's tree is one of a few; guarding is all the register
// needs.
std::mutex& Lock() {
  static std::mutex m;
  return m;
}
std::unordered_set<const ImageListTag*>& Live() {
  static std::unordered_set<const ImageListTag*> live;
  return live;
}

ImageListTag* Checked(Himagelist list) {
  std::lock_guard<std::mutex> guard(Lock());
  return list && Live().count(list) ? list : nullptr;
}

Size BitmapSize(Hbitmap bitmap) {
  Bitmap info{};
  if (!bitmap || GetObject(HandleCast<Hgdiobj>(bitmap), sizeof info, &info) != sizeof info)
    return Size{0, 0};
  return Size{info.bmWidth, info.bmHeight < 0 ? -info.bmHeight : info.bmHeight};
}

// The bitmap's pixels, row after row, read through a memory context of their own; empty
// when it cannot be read.
std::vector<ColorRef> ReadPixels(Hbitmap bitmap, Size size) {
  std::vector<ColorRef> out;
  Hdc dc = CreateCompatibleDC(nullptr);
  if (!dc) return out;
  Hgdiobj old = SelectObject(dc, HandleCast<Hgdiobj>(bitmap));
  if (old) {
    out.reserve(static_cast<size_t>(size.cx) * static_cast<size_t>(size.cy));
    for (int y = 0; y < size.cy; ++y)
      for (int x = 0; x < size.cx; ++x) out.push_back(GetPixel(dc, x, y) & 0x00FFFFFFu);
    SelectObject(dc, old);
  }
  DeleteDC(dc);
  return out;
}

// Appends the whole images of the bitmap; `clear` says which pixels are transparent.
template <typename Clear>
int Append(ImageListTag* l, Hbitmap image, Clear clear) {
  Size size = BitmapSize(image);
  if (size.cy < l->cy || size.cx < l->cx) return -1;
  std::vector<ColorRef> src = ReadPixels(image, size);
  if (src.size() != static_cast<size_t>(size.cx) * static_cast<size_t>(size.cy)) return -1;
  int added = size.cx / l->cx;
  int first = l->count;
  for (int k = 0; k < added; ++k)
    for (int y = 0; y < l->cy; ++y)
      for (int x = 0; x < l->cx; ++x) {
        size_t at = static_cast<size_t>(y) * static_cast<size_t>(size.cx) +
                    static_cast<size_t>(k * l->cx + x);
        l->pixels.push_back(src[at]);
        l->transparent.push_back(l->masked && clear(at, src[at]) ? 1 : 0);
      }
  l->count += added;
  return first;
}

}  // namespace

Himagelist ImageListCreate(int cx, int cy, uint32_t flags, int initial, int grow) {
  (void)grow;
  // Larger than any picture a control shows; keeps the storage's products in range.
  constexpr int kLargest = 4096;
  if (cx <= 0 || cy <= 0 || cx > kLargest || cy > kLargest) return nullptr;
  auto list = std::make_unique<ImageListTag>();
  list->cx = cx;
  list->cy = cy;
  list->masked = (flags & kIlcMask) != 0;
  if (initial > 0 && initial < 256)
    list->pixels.reserve(static_cast<size_t>(initial) * static_cast<size_t>(cx * cy));
  std::lock_guard<std::mutex> guard(Lock());
  Live().insert(list.get());
  return list.release();
}

bool ImageListDestroy(Himagelist list) {
  {
    std::lock_guard<std::mutex> guard(Lock());
    if (!list || !Live().erase(list)) return false;
  }
  delete list;
  return true;
}

int ImageListAdd(Himagelist list, Hbitmap image, Hbitmap mask) {
  ImageListTag* l = Checked(list);
  if (!l) return -1;
  std::vector<ColorRef> maskPixels;
  Size imageSize = BitmapSize(image);
  if (l->masked && mask) {
    Size maskSize = BitmapSize(mask);
    if (maskSize.cx != imageSize.cx || maskSize.cy != imageSize.cy) return -1;
    maskPixels = ReadPixels(mask, maskSize);
    if (maskPixels.empty()) return -1;
  }
  return Append(l, image, [&](size_t at, ColorRef) {
    return at < maskPixels.size() && maskPixels[at] == Rgb(255, 255, 255);
  });
}

int ImageListAddMasked(Himagelist list, Hbitmap image, ColorRef key) {
  ImageListTag* l = Checked(list);
  if (!l) return -1;
  ColorRef rgb = key & 0x00FFFFFFu;
  return Append(l, image, [rgb](size_t, ColorRef c) { return c == rgb; });
}

bool ImageListRemove(Himagelist list, int i) {
  ImageListTag* l = Checked(list);
  if (!l || i < -1 || i >= l->count) return false;
  if (i == -1) {
    l->pixels.clear();
    l->transparent.clear();
    l->count = 0;
    return true;
  }
  size_t per = static_cast<size_t>(l->cx) * static_cast<size_t>(l->cy);
  auto from = static_cast<std::ptrdiff_t>(per * static_cast<size_t>(i));
  auto to = from + static_cast<std::ptrdiff_t>(per);
  l->pixels.erase(l->pixels.begin() + from, l->pixels.begin() + to);
  l->transparent.erase(l->transparent.begin() + from, l->transparent.begin() + to);
  --l->count;
  return true;
}

int ImageListGetImageCount(Himagelist list) {
  ImageListTag* l = Checked(list);
  return l ? l->count : 0;
}

bool ImageListGetIconSize(Himagelist list, int* cx, int* cy) {
  ImageListTag* l = Checked(list);
  if (!l || !cx || !cy) return false;
  *cx = l->cx;
  *cy = l->cy;
  return true;
}

bool ImageListDraw(Himagelist list, int i, Hdc dc, int x, int y, uint32_t style) {
  (void)style;
  ImageListTag* l = Checked(list);
  if (!l || !dc || i < 0 || i >= l->count) return false;
  size_t at = static_cast<size_t>(i) * static_cast<size_t>(l->cx) * static_cast<size_t>(l->cy);
  for (int row = 0; row < l->cy; ++row)
    for (int col = 0; col < l->cx; ++col, ++at)
      if (!l->transparent[at]) SetPixelV(dc, x + col, y + row, l->pixels[at]);
  return true;
}

}  // namespace plat

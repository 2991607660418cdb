// Image lists: a row of same-sized images kept apart from any bitmap the caller owns, with
// a mask of the pixels each image leaves transparent, drawn by index into a device context.
// A tree view shows its items' pictures from two of them (the normal and the state list).
// Handles are checked: one the platform did not make, or one destroyed, is refused.
#pragma once

#include <cstdint>

#include "platform/gdi/Gdi.h"

namespace plat {

struct ImageListTag;
using Himagelist = ImageListTag*;

constexpr uint32_t kIlcMask = 0x0001;  // the images have transparent pixels

constexpr uint32_t kIldNormal = 0x0000;
constexpr uint32_t kIldTransparent = 0x0001;

// A list of cx by cy images; null when a size is not positive. `initial` and `grow` only
// size the storage.
Himagelist ImageListCreate(int cx, int cy, uint32_t flags, int initial, int grow);
bool ImageListDestroy(Himagelist list);
// Cuts the bitmap into images from its left edge, as many whole ones as its width holds
// (a rest narrower than one image is left out), and appends them; the mask, a bitmap of
// the same size, makes its white pixels transparent (on a list made with kIlcMask; else it
// is ignored). Answers the first new image's index, -1 when nothing could be added.
int ImageListAdd(Himagelist list, Hbitmap image, Hbitmap mask);
// As ImageListAdd, the pixels of the key colour transparent on a masked list.
int ImageListAddMasked(Himagelist list, Hbitmap image, ColorRef key);
// Removes image i, or every image when i is -1.
bool ImageListRemove(Himagelist list, int i);
int ImageListGetImageCount(Himagelist list);
bool ImageListGetIconSize(Himagelist list, int* cx, int* cy);
// Draws image i with its top left at (x, y). The list has no background colour of its
// own, so a masked image lets what lies below show through its transparent pixels with
// either style.
bool ImageListDraw(Himagelist list, int i, Hdc dc, int x, int y, uint32_t style);

}  // namespace plat

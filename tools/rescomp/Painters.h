// The images of the resource stores are drawn here rather than kept as files: cursors
// and the program icon from outlines, dialog backgrounds as shaded panels, and the
// dialogs' palettes as colour ramps around a base colour. Each painter takes the numeric
// arguments its script line gives and is deterministic.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/resources/ResourceStore.h"

namespace rescomp {

// Cursors: "arrow", "wait", "hand", "size_ew", "size_ns", "size_nesw", "size_nwse"
// (32 by 32, with their usual hot spots). No arguments.
bool PaintCursor(const std::string& painter, const std::vector<int64_t>& args,
                 plat::StoreImage* out, std::string* error);
// Icons: "kestro" (32 by 32). No arguments.
bool PaintIcon(const std::string& painter, const std::vector<int64_t>& args, plat::StoreImage* out,
               std::string* error);
// Bitmaps: "panel" (width, height, base colour 0xRRGGBB): an 8-bit shaded panel with a
// bevelled edge, whose colour table is the "ramp" palette of the same base colour.
bool PaintBitmap(const std::string& painter, const std::vector<int64_t>& args,
                 std::vector<uint8_t>* dib, std::string* error);
// Bitmaps: "skin" (element 1 to 59): the default skin's element of that number, 24 bits,
// with exact magenta (255, 0, 255) where the element is not drawn.
bool PaintSkinBitmap(const std::vector<int64_t>& args, std::vector<uint8_t>* dib,
                     std::string* error);
// Bitmaps: "treebox" (0 collapsed, 1 expanded): the box a skinned tree view draws before an
// item with children, 24 bits.
bool PaintTreeBoxBitmap(const std::vector<int64_t>& args, std::vector<uint8_t>* dib,
                        std::string* error);
// Palettes: "ramp" (base colour 0xRRGGBB, then any pairs of an index 10 to 245 and a colour
// 0xRRGGBB): 256 entries, the system's 20 static colours at 0 to 9 and 246 to 255 and a
// dark-to-light ramp through the base colour between them, but for the entries the pairs
// give colours of their own (those that drawing by palette index names).
bool PaintPalette(const std::string& painter, const std::vector<int64_t>& args,
                  std::vector<uint8_t>* riff, std::string* error);

}  // namespace rescomp

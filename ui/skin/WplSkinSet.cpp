// The skin set: the numbered element bitmaps, the tree boxes and the eight text styles, with
// the size rules a skin must keep and the metrics it overrides.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/base/Metrics.h"
#include "platform/resources/Resources.h"
#include "ui/skin/WplInternal.h"

using namespace wplint;

namespace {

// Keeps one process-wide skin: element bitmaps found by number, text styles parsed from string
// resources, and a list of authoring faults. wplLoadSkinSet fills it in order, elements first,
// then the size check that reads them, then the styles; wplFreeSkinSet empties it. The getters
// hand out handles that the set still owns, so callers must not delete them. Loading overwrites
// the slots without deleting what they held, so wplFreeSkinSet belongs between two loads. Elements
// and styles count from 1, which leaves slot 0 of both arrays empty.
struct SkinSet {
  plat::Hbitmap elements[kWplElementCount + 1] = {};
  plat::Hbitmap treeBoxes[2] = {};
  TextStyleSet styles[kWplTextStyleCount + 1];
  std::vector<std::string> faults;
};
// Built at the first call, so it does not depend on the order in which static objects are
// initialised.
SkinSet& K() {
  static SkinSet k;
  return k;
}

// Takes the slot by reference and clears it, so a later free finds null instead of a deleted
// handle.
void DeleteBitmap(plat::Hbitmap& b) {
  if (b) plat::DeleteObject(plat::HandleCast<plat::Hgdiobj>(b));
  b = nullptr;
}

// A skin-authoring fault: the skin still loads, the fault goes to the debugger and is kept
// for the skin's own tests; the user is never asked about it.
void Fault(const char* format, int a, int b, int c = 0) {
  char text[160];
  std::snprintf(text, sizeof text, format, a, b, c);
  K().faults.emplace_back(text);
  wplDebugPrint("Border Police! %s", text);
}

// The top edge gives the height for the bottom edge and the corners, the right edge the width for
// the left edge and the corners. With a top edge 4 high, a corner 6 high is reported as "height 6,
// should be 4". A corner is tested in both loops and can therefore earn two faults.
void CheckSizes() {
  for (int b : {kWelThinBorder, kWelSizingBorder, kWelDialogBorder, kWelSpareBorder}) {
    const int height = wplElementSize(b + kWelTop).cy;
    for (int e : {b + kWelTop, b + kWelBottom, b + kWelTopLeft, b + kWelTopRight,
                  b + kWelBottomRight, b + kWelBottomLeft}) {
      // An absent piece is not a fault; only pieces that were loaded are compared.
      if (!wplGetElement(e)) continue;
      int h = wplElementSize(e).cy;
      if (h != height) Fault("Border element %d is height %d, should be %d\n", e, h, height);
    }
    const int width = wplElementSize(b + kWelRight).cx;
    for (int e : {b + kWelRight, b + kWelLeft, b + kWelTopLeft, b + kWelTopRight,
                  b + kWelBottomRight, b + kWelBottomLeft}) {
      if (!wplGetElement(e)) continue;
      int w = wplElementSize(e).cx;
      if (w != width) Fault("Border element %d is width %d, should be %d\n", e, w, width);
    }
  }
  int tab = wplElementSize(kWelTabImage).cy, tabVoid = wplElementSize(kWelTabVoid).cy;
  if (tab != tabVoid)
    Fault("WEL_TAB_TABIMAGE is height %d, should be same as WEL_TAB_TABVOID at %d high\n", tab,
          tabVoid);
  int active = wplElementSize(kWelCaptionActive).cy;
  int inactive = wplElementSize(kWelCaptionInactive).cy;
  if (active != inactive)
    Fault("WEL_CAPTION_ACTIVE is height %d, should be same as WEL_CAPTION_INACTIVE at %d high\n",
          active, inactive);
}

// Gives the design resolution only when scaling is asked for and the screen differs from it,
// otherwise -1. A design of 96 gives 96 on a 120 dpi screen and -1 on a 96 dpi one; a design of 0
// counts as kScreenDpi.
int Resolution() {
  const State& s = S();
  int design = s.options.designDpi ? static_cast<int>(s.options.designDpi) : plat::kScreenDpi;
  if ((s.options.flags & kWplScaleToScreen) && design != s.screenDpi) return design;
  return -1;
}

// Style n is the string numbered first + 500 + n, so with first at 1000 style 3 is string 1503.
// The set is reset before the string is read, so a missing string leaves an empty style, not the
// previous one.
void LoadTextStyle(plat::Hdc dc, int n, plat::Hinstance module, uint32_t first) {
  TextStyleSet& set = K().styles[n];
  set = TextStyleSet{};
  char text[80] = {};
  if (plat::LoadString(module, first + 500 + static_cast<uint32_t>(n), text, sizeof text) <= 0)
    return;
  WplTextStyleSpec spec = wplParseTextStyle(text);
  const bool paletteRelative = S().options.palette != nullptr;
  for (uint32_t i = 0; i < spec.count; ++i) {
    const WplTextStyleSpec::Entry& e = spec.entries[i];
    WplTextStyleEntry& out = set.entries[i];
    out.hasColour = e.hasColour;
    // The casts keep the low eight bits, so 300 becomes 44. With a palette in the options the top
    // byte marks the colour as palette-relative.
    out.colour = plat::Rgb(static_cast<uint8_t>(e.red), static_cast<uint8_t>(e.green),
                           static_cast<uint8_t>(e.blue)) |
                 (paletteRelative ? 0x02000000u : 0u);
    out.font = wplCreateFont(dc, e.face, e.style[0] ? e.style : nullptr, e.size, 0, Resolution());
  }
  set.count = spec.count;
  set.alignment = spec.alignment;
}

// Several entries may share one font handle. Before a font is deleted, each entry holding it is
// cleared, so fonts A, B, A lead to one delete of A and one of B.
void FreeTextStyle(TextStyleSet& set) {
  for (uint32_t i = 0; i < set.count; ++i) {
    plat::Hfont f = set.entries[i].font;
    if (!f) continue;
    for (uint32_t j = i; j < set.count; ++j) {
      if (set.entries[j].font == f) set.entries[j].font = nullptr;
    }
    plat::DeleteObject(plat::HandleCast<plat::Hgdiobj>(f));
  }
  set = TextStyleSet{};
}

}  // namespace

// An index past the end falls back to the first entry: with two entries, Font(5) is the font of
// entry 0. Only an empty set gives null.
plat::Hfont TextStyleSet::Font(uint32_t i) const {
  if (count == 0) return nullptr;
  return entries[i < count ? i : 0].font;
}
// Black stands in for an empty set; HasColour tells that case from a style that really asks for
// black.
plat::ColorRef TextStyleSet::Colour(uint32_t i) const {
  if (count == 0) return plat::Rgb(0, 0, 0);
  return entries[i < count ? i : 0].colour;
}
bool TextStyleSet::HasColour(uint32_t i) const {
  if (count == 0) return false;
  return entries[i < count ? i : 0].hasColour;
}

// Entries are separated by semicolons, their fields by commas: red, green, blue, face, style,
// size, alignment. "255,0,0,Arial,Bold,10,C;0,0,255" gives a red entry and a blue one, both Arial
// Bold 10, centred. Null gives a spec without entries, an empty text one default entry.
WplTextStyleSpec wplParseTextStyle(const char* text) {
  WplTextStyleSpec spec;
  if (!text) return spec;
  std::string all(text);
  size_t start = 0;
  // The comparison admits start at the very end, so a trailing semicolon adds one more entry, a
  // copy of the first.
  while (start <= all.size() && spec.count < kWplTextStyleEntries) {
    size_t end = all.find(';', start);
    if (end == std::string::npos) end = all.size();
    std::string entryText = all.substr(start, end - start);
    // Later entries start as a copy of the first, so they need to name only what differs.
    WplTextStyleSpec::Entry e = spec.count ? spec.entries[0] : WplTextStyleSpec::Entry{};
    size_t fs = 0;
    for (int field = 1; field <= 7 && fs <= entryText.size(); ++field) {
      size_t fe = entryText.find(',', fs);
      if (fe == std::string::npos) fe = entryText.size();
      std::string v = entryText.substr(fs, fe - fs);
      fs = fe + 1;
      // An empty field keeps the inherited or default value but still counts as a position.
      if (v.empty()) continue;
      int number = std::atoi(v.c_str());
      switch (field) {
        case 1:
          e.red = number;
          break;
        case 2:
          e.green = number;
          break;
        // Blue completes the colour: red and green alone do not set hasColour.
        case 3:
          e.blue = number;
          e.hasColour = true;
          break;
        case 4:
          std::snprintf(e.face, sizeof e.face, "%s", v.c_str());
          break;
        case 5:
          if (!SameText(v.c_str(), "Normal"))
            std::snprintf(e.style, sizeof e.style, "%s", v.c_str());
          break;
        case 6:
          e.size = number;
          break;
        case 7:
          // Alignment belongs to the whole spec, so only the first entry may set it; other letters
          // leave it as it was.
          if (spec.count == 0) {
            char c = v[0] >= 'a' && v[0] <= 'z' ? static_cast<char>(v[0] - 'a' + 'A') : v[0];
            if (c == 'C') spec.alignment = kWplTextAlignCentre;
            if (c == 'L') spec.alignment = kWplTextAlignLeft;
            if (c == 'R') spec.alignment = kWplTextAlignRight;
          }
          break;
      }
    }
    spec.entries[spec.count++] = e;
    if (end == all.size()) break;
    start = end + 1;
  }
  return spec;
}

// Element i is resource firstSkinNumber + i. When this returns false the tree boxes and the atom
// are already in place, so wplFreeSkinSet is still needed to release them.
bool wplLoadSkinSet(plat::Hinstance skinModule, uint32_t firstSkinNumber) {
  SkinSet& k = K();
  k.faults.clear();
  // Global atoms are reference counted; this add is paired with the delete in wplFreeSkinSet.
  plat::GlobalAddAtom(kPropMenuWasUp);
  k.treeBoxes[0] = wplLoadBitmap(S().options.instance, 101);
  k.treeBoxes[1] = wplLoadBitmap(S().options.instance, 102);
  int loaded = 0;
  for (int i = 1; i <= kWplElementCount; ++i) {
    k.elements[i] = wplLoadSkinBitmap(firstSkinNumber + static_cast<uint32_t>(i));
    if (k.elements[i]) ++loaded;
  }
  // A module without a single element is no skin: the windows keep the platform's look.
  if (!skinModule || loaded == 0) {
    wplDebugPrint("VURUR: no skin elements from %u on\n", firstSkinNumber + 1);
    return false;
  }
  CheckSizes();
  plat::Hdc screen = plat::GetDC(nullptr);
  for (int n = 1; n <= kWplTextStyleCount; ++n)
    LoadTextStyle(screen, n, skinModule, firstSkinNumber);
  plat::ReleaseDC(nullptr, screen);
  return true;
}

// Handles and style fonts obtained from the getters are dead after this call, so nothing may still
// draw with them.
void wplFreeSkinSet() {
  SkinSet& k = K();
  for (plat::Hbitmap& b : k.treeBoxes) DeleteBitmap(b);
  for (plat::Hbitmap& b : k.elements) DeleteBitmap(b);
  for (TextStyleSet& set : k.styles) FreeTextStyle(set);
  if (plat::Atom a = plat::GlobalFindAtom(kPropMenuWasUp)) plat::GlobalDeleteAtom(a);
}

// A number out of range and an element the skin lacks both give null, so callers need one test for
// the two cases.
plat::Hbitmap wplGetElement(int element) {
  if (element < 1 || element > kWplElementCount) return nullptr;
  return K().elements[element];
}

plat::Size wplElementSize(int element) { return wplBitmapSize(wplGetElement(element)); }

const TextStyleSet& wplGetTextStyle(int style) {
  // Static, because the function returns a reference that must outlive the call.
  static const TextStyleSet kEmpty;
  if (style < 1 || style > kWplTextStyleCount) return kEmpty;
  return K().styles[style];
}

plat::Hbitmap wplGetTreeBox(bool expanded) { return K().treeBoxes[expanded ? 1 : 0]; }

int wplSkinSetFaultCount() { return static_cast<int>(K().faults.size()); }
// The pointer leads into the fault list; a new fault or the next load can invalidate it.
const char* wplSkinSetFault(int index) {
  if (index < 0 || index >= wplSkinSetFaultCount()) return nullptr;
  return K().faults[static_cast<size_t>(index)].c_str();
}

// In v, -1 means the skin has no answer: an index not listed or an absent element falls through to
// the platform's metric. A dialog frame element 3 wide makes kSmCxDlgFrame 3.
int wplGetSystemMetrics(int index) {
  if (wplIsEnabled()) {
    auto width = [](int e) { return wplGetElement(e) ? wplElementSize(e).cx : -1; };
    auto height = [](int e) { return wplGetElement(e) ? wplElementSize(e).cy : -1; };
    int v = -1;
    switch (index) {
      case plat::kSmCyCaption:
        v = height(kWelCaptionActive);
        break;
      case plat::kSmCxBorder:
        v = width(kWelThinBorder + kWelLeft);
        break;
      case plat::kSmCyBorder:
        v = height(kWelThinBorder + kWelBottom);
        break;
      case plat::kSmCxDlgFrame:
        v = width(kWelDialogBorder + kWelLeft);
        break;
      case plat::kSmCyDlgFrame:
        v = height(kWelDialogBorder + kWelBottom);
        break;
      case plat::kSmCyMenu:
        v = height(kWelMenuBar);
        break;
      case plat::kSmCxFrame:
        v = width(kWelSizingBorder + kWelLeft);
        break;
      case plat::kSmCyFrame:
        v = height(kWelSizingBorder + kWelBottom);
        break;
      default:
        break;
    }
    if (v >= 0) return v;
  }
  return plat::GetSystemMetrics(index);
}

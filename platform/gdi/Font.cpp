// The font registry over the strikes rasterised at build time, font creation and
// enumeration, and text metrics.
#include "platform/gdi/Font.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/GdiObjects.h"
#include "platform/base/Metrics.h"

namespace plat {

namespace fontdata {
// Turns a requested LogFont into one of a few built-in faces and one of the fixed-size strikes
// packed in a binary blob. The blob is parsed once, on first need, and the strikes then stay in a
// static store, so fonts can keep plain pointers to them. Font creation looks up the strike
// straight away and stores it in the font object, where the text metrics read it. Enumeration goes
// through the same lookup, so it reports the strikes that creation would pick.
extern const unsigned char kFontBlob[];
extern const unsigned int kFontBlobSize;
}  // namespace fontdata

namespace {

// The positions matter: the constants below and the alias table refer to faces by index, and
// enumeration reports them in this order.
const FontFace kFaces[] = {
    {"Arial", kFamilySans, true, kVariablePitch | kFfSwiss, kAnsiCharset},
    {"Sans Serif", kFamilySans, false, kVariablePitch | kFfSwiss, kAnsiCharset},
    {"V Sans Serif", kFamilySans, false, kVariablePitch | kFfSwiss, kAnsiCharset},
    {"Terminal", kFamilyMono, false, kFixedPitch | kFfModern, kOemCharset},
};
constexpr int kArial = 0;
constexpr int kSansSerif = 1;
constexpr int kTerminal = 3;

// Other names the system's code and resources use for the same faces.
struct Alias {
  const char* name;
  int face;
};
const Alias kAliases[] = {
    {"MS Sans Serif", kSansSerif}, {"MS Shell Dlg", kSansSerif}, {"MS Shell Dlg 2", kSansSerif},
    {"System", kSansSerif},        {"Helv", kSansSerif},         {"Fixedsys", kTerminal},
    {"Courier", kTerminal},        {"Courier New", kTerminal},   {"Tahoma", kArial},
};

// Folds A to Z alone, whatever the locale, so "ARIAL" matches "arial" while other bytes must be
// equal. The end is tested after the comparison, so a name doesn't match its own prefix.
bool SameName(const char* a, const char* b) {
  for (;; ++a, ++b) {
    char ca = *a, cb = *b;
    if (ca >= 'A' && ca <= 'Z') ca = static_cast<char>(ca - 'A' + 'a');
    if (cb >= 'A' && cb <= 'Z') cb = static_cast<char>(cb - 'A' + 'a');
    if (ca != cb) return false;
    if (!ca) return true;
  }
}

struct Strikes {
  std::vector<std::unique_ptr<FontStrike>> all;
  // Set once a load has been tried, whether or not it worked; ok holds the outcome.
  bool loaded = false;
  bool ok = false;
};

Strikes& Store() {
  static Strikes strikes;
  return strikes;
}

// Little-endian, put together byte by byte so that neither alignment nor the host's byte order
// matters: 2C 01 00 00 reads as 300.
uint32_t Read32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Reads the generated blob; every count and size is checked against the blob's length.
bool LoadStrikes(Strikes& store) {
  const unsigned char* data = fontdata::kFontBlob;
  size_t size = fontdata::kFontBlobSize;
  // The length is tested first, so the tag, version and count are all inside the blob when they
  // are read.
  if (size < 12 || std::memcmp(data, "KFNT", 4) != 0 || Read32(data + 4) != 1) return false;
  uint32_t count = Read32(data + 8);
  size_t at = 12;
  for (uint32_t s = 0; s < count; ++s) {
    // The fixed part of a strike is 8 header bytes, 256 glyph records of 5 bytes and a 4-byte
    // length, 1292 in all.
    if (at + 8 + 256 * 5 + 4 > size) return false;
    auto strike = std::make_unique<FontStrike>();
    strike->family = data[at];
    strike->style = data[at + 1];
    strike->em = data[at + 2];
    strike->ascent = data[at + 3];
    strike->descent = data[at + 4];
    strike->aveWidth = data[at + 5];
    strike->maxWidth = data[at + 6];
    at += 8;
    const unsigned char* records = data + at;
    at += 256 * 5;
    uint32_t bitBytes = Read32(data + at);
    at += 4;
    // Written as a subtraction so that a huge bitBytes can't wrap around; the check above ensures
    // that at is no larger than size.
    if (bitBytes > size - at) return false;
    const unsigned char* bits = data + at;
    size_t used = 0;
    for (int code = 0; code < 256; ++code) {
      const unsigned char* r = records + code * 5;
      FontGlyph& g = strike->glyphs[code];
      g.advance = r[0];
      // The offsets are signed, so a stored 0xFF means -1.
      g.left = static_cast<int8_t>(r[1]);
      g.top = static_cast<int8_t>(r[2]);
      g.width = r[3];
      g.height = r[4];
      // Rows are padded to whole bytes: a glyph 9 wide and 12 high takes 2 * 12 = 24 bytes.
      size_t bytes = static_cast<size_t>((g.width + 7) / 8) * static_cast<size_t>(g.height);
      if (used + bytes > bitBytes) return false;
      // Points into the blob instead of copying. Glyphs carry no offset of their own, so their
      // bits must lie in code order, with the running total giving each start.
      g.bits = bits + used;
      used += bytes;
    }
    // Steps by the declared length, so spare bytes after the last glyph are skipped.
    at += bitBytes;
    store.all.push_back(std::move(strike));
  }
  // A blob with no strikes counts as a failed load.
  return !store.all.empty();
}

Strikes& Loaded() {
  Strikes& store = Store();
  if (!store.loaded) {
    // Marked before the load, so damaged data is reported once and not parsed again on each call.
    store.loaded = true;
    store.ok = LoadStrikes(store);
    if (!store.ok) {
      // A failed load may have stored the strikes before the bad one. Dropping them leaves the
      // empty list that ResolveFont tests for.
      store.all.clear();
      DebugPrintf("GDI: the built-in font data is damaged; text is not drawn\n");
    }
  }
  return store;
}

// Picks a face for any request. Real names are tried first, then aliases, so "Tahoma" gives Arial.
// An empty or unknown name is settled by pitch and family: fixed or modern gives Terminal, the
// rest Arial.
int FaceIndexFor(const LogFont& font) {
  const char* name = font.lfFaceName;
  char local[kLfFaceSize + 1];
  // The name may fill its array with no terminator, so it is compared from a copy one byte longer.
  std::memcpy(local, name, kLfFaceSize);
  local[kLfFaceSize] = 0;
  if (local[0]) {
    for (int i = 0; i < static_cast<int>(sizeof kFaces / sizeof kFaces[0]); ++i) {
      if (SameName(local, kFaces[i].name)) return i;
    }
    for (const Alias& alias : kAliases) {
      if (SameName(local, alias.name)) return alias.face;
    }
  }
  bool fixed =
      (font.lfPitchAndFamily & 0x03) == kFixedPitch || (font.lfPitchAndFamily & 0xF0) == kFfModern;
  return fixed ? kTerminal : kArial;
}

}  // namespace

int FontFaceCount() { return static_cast<int>(sizeof kFaces / sizeof kFaces[0]); }
// The index isn't checked; it must be from 0 to FontFaceCount() - 1.
const FontFace& FontFaceAt(int index) { return kFaces[index]; }
const FontFace& FontFaceFor(const LogFont& font) { return kFaces[FaceIndexFor(font)]; }

// Lists the em sizes of a family's regular strikes. The full count is returned even when it
// exceeds capacity, so a call with capacity 0 tells how much room is needed.
int StrikeHeights(int family, int* heights, int capacity) {
  int n = 0;
  for (const auto& strike : Loaded().all) {
    if (strike->family != family || strike->style != 0) continue;
    if (n < capacity) heights[n] = strike->em;
    ++n;
  }
  return n;
}

// Returns a strike owned by the static store, or null. The style must match exactly: a bold
// request with no bold strike in the family gives null, not the regular one.
const FontStrike* ResolveFont(const LogFont& font) {
  Strikes& store = Loaded();
  if (store.all.empty()) return nullptr;
  const FontFace& face = FontFaceFor(font);
  int style = (font.lfWeight >= kFwSemiBold ? kStyleBold : 0) | (font.lfItalic ? kStyleItalic : 0);
  // The fixed face has one cell size.
  if (face.family == kFamilyMono) {
    for (const auto& strike : store.all) {
      if (strike->family == kFamilyMono && strike->style == style) return strike.get();
    }
    return nullptr;
  }
  const FontStrike* best = nullptr;
  if (font.lfHeight < 0 || font.lfHeight == 0) {
    // A negative height asks for an em size and zero stands for 12. The nearest strike wins, and a
    // tie goes to the earlier one: -12 with ems 11 and 13 takes whichever is stored first.
    int em = font.lfHeight < 0 ? -font.lfHeight : 12;
    int bestDistance = 1 << 30;
    for (const auto& strike : store.all) {
      if (strike->family != face.family || strike->style != style) continue;
      int d = std::abs(strike->em - em);
      if (d < bestDistance) {
        bestDistance = d;
        best = strike.get();
      }
    }
  } else {
    // A cell height: the largest strike whose cell fits, else the smallest.
    for (const auto& strike : store.all) {
      if (strike->family != face.family || strike->style != style) continue;
      if (strike->Height() <= font.lfHeight && (!best || strike->em > best->em))
        best = strike.get();
    }
    // Nothing fits, so the smallest em is used. With cells of 13, 16 and 20, a height of 18 finds
    // 16 above, while a height of 10 comes here and gets 13.
    if (!best) {
      for (const auto& strike : store.all) {
        if (strike->family != face.family || strike->style != style) continue;
        if (!best || strike->em < best->em) best = strike.get();
      }
    }
  }
  return best;
}

using namespace gdi;

// Copies the request and fixes the strike now, so later text calls don't search again. A font with
// no matching strike is still created, with a null strike.
Hfont CreateFontIndirect(const LogFont* logFont) {
  if (!logFont) return nullptr;
  auto font = std::make_unique<FontObject>();
  font->logFont = *logFont;
  font->logFont.lfFaceName[kLfFaceSize - 1] = 0;
  font->strike = ResolveFont(font->logFont);
  return HandleCast<Hfont>(AddObject(std::move(font)));
}

Hfont CreateFont(int height, int width, int escapement, int orientation, int weight,
                 uint32_t italic, uint32_t underline, uint32_t strikeOut, uint32_t charSet,
                 uint32_t outPrecision, uint32_t clipPrecision, uint32_t quality,
                 uint32_t pitchAndFamily, const char* face) {
  LogFont lf;
  lf.lfHeight = height;
  lf.lfWidth = width;
  lf.lfEscapement = escapement;
  lf.lfOrientation = orientation;
  lf.lfWeight = weight;
  lf.lfItalic = italic ? 1 : 0;
  lf.lfUnderline = underline ? 1 : 0;
  lf.lfStrikeOut = strikeOut ? 1 : 0;
  lf.lfCharSet = static_cast<uint8_t>(charSet);
  lf.lfOutPrecision = static_cast<uint8_t>(outPrecision);
  lf.lfClipPrecision = static_cast<uint8_t>(clipPrecision);
  lf.lfQuality = static_cast<uint8_t>(quality);
  lf.lfPitchAndFamily = static_cast<uint8_t>(pitchAndFamily);
  // Longer names are cut to fit; CreateFontIndirect sets the final terminator.
  if (face) std::strncpy(lf.lfFaceName, face, kLfFaceSize - 1);
  return CreateFontIndirect(&lf);
}

namespace {

void FillMetrics(const FontStrike* strike, const FontFace& face, const LogFont& lf,
                 TextMetric* tm) {
  // Cleared first, so a null strike leaves all the metrics at zero.
  std::memset(tm, 0, sizeof *tm);
  if (!strike) return;
  tm->tmHeight = strike->Height();
  tm->tmAscent = strike->ascent;
  tm->tmDescent = strike->descent;
  // The part of the cell beyond the em: a height of 16 with em 13 gives 3. The fixed face reports
  // none.
  tm->tmInternalLeading =
      face.family == kFamilyMono ? 0 : std::max(0, strike->Height() - strike->em);
  tm->tmExternalLeading = 0;
  tm->tmAveCharWidth = strike->aveWidth;
  tm->tmMaxCharWidth = strike->maxWidth;
  // Weight and italic come from the strike in use, not the request, so a weight of 900 is reported
  // as kFwBold. Underline and strikeout are taken from the request.
  tm->tmWeight = (strike->style & kStyleBold) ? kFwBold : kFwNormal;
  tm->tmOverhang = 0;
  tm->tmDigitizedAspectX = kScreenDpi;
  tm->tmDigitizedAspectY = kScreenDpi;
  tm->tmFirstChar = 0x1E;
  tm->tmLastChar = 0xFF;
  tm->tmDefaultChar = 0x1F;
  tm->tmBreakChar = 0x20;
  tm->tmItalic = (strike->style & kStyleItalic) ? 1 : 0;
  tm->tmUnderlined = lf.lfUnderline ? 1 : 0;
  tm->tmStruckOut = lf.lfStrikeOut ? 1 : 0;
  uint8_t pitch = face.family == kFamilyMono ? 0 : kTmpfFixedPitch;  // the bit means variable pitch
  if (face.trueType) pitch |= kTmpfTrueType | kTmpfVector;
  tm->tmPitchAndFamily = static_cast<uint8_t>(pitch | (face.pitchAndFamily & 0xF0));
  tm->tmCharSet = face.charSet;
}

}  // namespace

// When the font has no strike the result is false, but the metrics have still been zeroed.
bool GetTextMetrics(Hdc handle, TextMetric* metrics) {
  DcObject* dc = LookupDc(handle);
  if (!dc || !metrics) return false;
  FontObject* font = LookupFont(dc->state.font);
  if (!font) return false;
  FillMetrics(font->strike, FontFaceFor(font->logFont), font->logFont, metrics);
  return font->strike != nullptr;
}

// Gives the name of the face in use, so a font created as "Tahoma" answers "Arial". A null buffer
// asks for the size with terminator, 6 for that name. With a buffer of 4 it writes "Ari" and
// returns 3, the terminator not counted.
int GetTextFace(Hdc handle, int count, char* face) {
  DcObject* dc = LookupDc(handle);
  if (!dc) return 0;
  FontObject* font = LookupFont(dc->state.font);
  if (!font) return 0;
  const char* name = FontFaceFor(font->logFont).name;
  int length = static_cast<int>(std::strlen(name));
  if (!face) return length + 1;
  if (count <= 0) return 0;
  int n = std::min(length, count - 1);
  std::memcpy(face, name, static_cast<size_t>(n));
  face[n] = 0;
  return n;
}

// Calls proc for each matching face and style until it returns 0. The result is proc's last
// answer, or 1 when nothing matched. A null DC is accepted.
int EnumFontFamiliesEx(Hdc handle, const LogFont* request, FontEnumProc proc, LParam lParam,
                       uint32_t flags) {
  (void)flags;
  if ((handle && !LookupDc(handle)) || !request || !proc) return 0;
  static const char* const kStyleNames[4] = {"Regular", "Bold", "Italic", "Bold Italic"};
  char wanted[kLfFaceSize + 1];
  std::memcpy(wanted, request->lfFaceName, kLfFaceSize);
  wanted[kLfFaceSize] = 0;
  int result = 1;
  for (const FontFace& face : kFaces) {
    // Matches real face names, not aliases, so a request for "Tahoma" reports nothing.
    if (wanted[0] && !SameName(wanted, face.name)) continue;
    // An ANSI request also lets the OEM face through, so the fixed face shows up in ANSI lists.
    if (request->lfCharSet != kDefaultCharset && request->lfCharSet != face.charSet &&
        !(face.charSet == kOemCharset && request->lfCharSet == kAnsiCharset)) {
      continue;
    }
    // Without a face name each family is reported once; with one, each of its styles. Only
    // TrueType faces report their styles; the others are reported once as their regular.
    int styles = (wanted[0] && face.trueType) ? 4 : 1;
    // The counter doubles as the style bits and as the index into kStyleNames, so the order of the
    // names must agree with kStyleBold and kStyleItalic.
    for (int style = 0; style < styles; ++style) {
      // Zeroed for each style, so the strncpy calls below, which stop one byte short, leave
      // terminated strings. It lives for one round, so proc must copy what it wants to keep.
      EnumLogFontEx elf{};
      LogFont& lf = elf.elfLogFont;
      lf.lfWeight = (style & kStyleBold) ? kFwBold : kFwNormal;
      lf.lfItalic = (style & kStyleItalic) ? 1 : 0;
      lf.lfHeight = face.family == kFamilyMono ? 16 : -11;
      lf.lfCharSet = face.charSet;
      lf.lfPitchAndFamily = face.pitchAndFamily;
      lf.lfOutPrecision = face.trueType ? 3 : 2;
      lf.lfQuality = 1;
      std::strncpy(lf.lfFaceName, face.name, kLfFaceSize - 1);
      std::strncpy(elf.elfStyle, kStyleNames[style], kLfFaceSize - 1);
      // The regular style keeps the bare name; others add theirs, as in "Arial Bold Italic".
      std::string full = face.name;
      if (style != 0) full += std::string(" ") + kStyleNames[style];
      std::strncpy(elf.elfFullName, full.c_str(), kLfFullFaceSize - 1);
      std::strncpy(elf.elfScript, "Western", kLfFaceSize - 1);
      NewTextMetricEx ntm{};
      FillMetrics(ResolveFont(lf), face, lf, &ntm.ntmTm);
      // Follows FillMetrics because the size, cell height and width are taken from the values it
      // has just set.
      ntm.ntmTm.ntmSizeEM = face.trueType ? 2048 : static_cast<uint32_t>(ntm.ntmTm.tmHeight);
      ntm.ntmTm.ntmCellHeight = static_cast<uint32_t>(ntm.ntmTm.tmHeight);
      ntm.ntmTm.ntmAvgWidth = static_cast<uint32_t>(ntm.ntmTm.tmAveCharWidth);
      ntm.ntmTm.ntmFlags = (style == 0 ? 0x40u : 0u) | ((style & kStyleBold) ? 0x20u : 0u) |
                           ((style & kStyleItalic) ? 0x01u : 0u);
      uint32_t type = face.trueType ? kTrueTypeFontType : kRasterFontType;
      result = proc(&elf, &ntm, type, lParam);
      if (result == 0) return 0;
    }
  }
  return result;
}

}  // namespace plat

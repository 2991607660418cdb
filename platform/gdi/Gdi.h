// Device contexts, bitmaps, DIBs, blits, pens, brushes, fonts, palettes and text, drawing
// into 1-, 8-, 16-, 24- and 32-bit pixel memory. The display is true colour: it reports no
// palette device, so palettes are data (set, read, nearest index), 8-bit images are
// converted when they are copied to a true-colour target, and drawing onto an 8-bit DIB
// picks the nearest index of that DIB's own colour table.
#pragma once

#include <cstdint>

#include "platform/base/WinTypes.h"

namespace plat {

// ---- Colours ----
constexpr ColorRef Rgb(uint8_t r, uint8_t g, uint8_t b) {
  // Red sits in the lowest byte and the top byte stays zero, so Rgb(255, 128, 0) is 0x000080FF.
  // Each channel is widened before its shift, which keeps the whole computation in the unsigned
  // colour type.
  return static_cast<ColorRef>(r) | (static_cast<ColorRef>(g) << 8) |
         (static_cast<ColorRef>(b) << 16);
}
// The top byte tags what the value holds: 1 means the low 16 bits are a palette index, so
// PaletteIndex(5) is 0x01000005 and carries no colour of its own.
constexpr ColorRef PaletteIndex(uint16_t index) { return 0x01000000u | index; }
// Tag 2 in the top byte leaves the three colour bytes where Rgb puts them, so the channel getters
// below work on this form too.
constexpr ColorRef PaletteRgb(uint8_t r, uint8_t g, uint8_t b) {
  return 0x02000000u | Rgb(r, g, b);
}
// The getters mask to one byte and ignore the tag. On a PaletteIndex value they return pieces of
// the index: index 300 is 0x012C, so this one gives 44. Resolve such a value to a colour first.
constexpr uint8_t GetRValue(ColorRef c) { return static_cast<uint8_t>(c & 0xFF); }
constexpr uint8_t GetGValue(ColorRef c) { return static_cast<uint8_t>((c >> 8) & 0xFF); }
constexpr uint8_t GetBValue(ColorRef c) { return static_cast<uint8_t>((c >> 16) & 0xFF); }
// The top byte is 0xFF, which none of the three constructors above can produce, so this value
// can't collide with a colour they build.
constexpr ColorRef kClrInvalid = 0xFFFFFFFFu;

// ---- Records (file and memory layouts of the system) ----
#pragma pack(push, 1)
struct RgbQuad {
  // Blue comes first, the reverse of ColorRef and PaletteEntry. Convert field by field; copying
  // the raw four bytes would swap red and blue.
  uint8_t rgbBlue;
  uint8_t rgbGreen;
  uint8_t rgbRed;
  uint8_t rgbReserved;
};
static_assert(sizeof(RgbQuad) == 4);

// Rows in a DIB are padded to a multiple of four bytes: 5 pixels at 24 bits need 15 bytes but
// occupy 16. Code that walks rows must step by the padded size, not by width times pixel size.
struct BitmapInfoHeader {
  uint32_t biSize;
  int32_t biWidth;
  int32_t biHeight;  // negative: rows run top-down
  uint16_t biPlanes;
  uint16_t biBitCount;
  uint32_t biCompression;
  uint32_t biSizeImage;
  int32_t biXPelsPerMeter;
  int32_t biYPelsPerMeter;
  // Zero means the full table for depths up to 8 bits, so an 8-bit image with 0 here still has 256
  // quads before its pixels.
  uint32_t biClrUsed;
  uint32_t biClrImportant;
};
static_assert(sizeof(BitmapInfoHeader) == 40);

// This record depends on the packing: natural alignment would insert two bytes after bfType,
// giving 16 bytes instead of 14 and shifting the later fields against the file.
struct BitmapFileHeader {
  uint16_t bfType;
  uint32_t bfSize;
  uint16_t bfReserved1;
  uint16_t bfReserved2;
  // Counted from the start of the file. With a 40-byte header and a full 256-colour table the
  // pixels begin at 14 + 40 + 1024 = 1078.
  uint32_t bfOffBits;
};
static_assert(sizeof(BitmapFileHeader) == 14);
#pragma pack(pop)

// A header followed by its colour table (or, for BI_BITFIELDS, three masks as quads).
struct BitmapInfo {
  BitmapInfoHeader bmiHeader;
  // One element only marks where the table starts. A 256-colour image needs 40 + 256 * 4 = 1064
  // bytes, while sizeof(BitmapInfo) is 44, so allocate by the real colour count.
  RgbQuad bmiColors[1];
};

constexpr uint32_t kBiRgb = 0;
constexpr uint32_t kBiRle8 = 1;
constexpr uint32_t kBiRle4 = 2;
// The masks take the place of the colour table's first three entries and say which bits of a pixel
// hold red, green and blue; this is how a 16-bit image states 5-6-5 instead of 5-5-5.
constexpr uint32_t kBiBitfields = 3;
constexpr uint32_t kDibRgbColors = 0;
// With this usage the table holds 16-bit indexes into the palette selected in the device context,
// not RgbQuads, so its entries are two bytes each and mean nothing without that palette.
constexpr uint32_t kDibPalColors = 1;
constexpr uint32_t kCbmInit = 4;

// Unlike the packed records above, this one holds a pointer, so its size differs between 32-bit
// and 64-bit builds. Use sizeof when passing it to GetObject, and never write it to a file.
struct Bitmap {
  int32_t bmType;
  int32_t bmWidth;
  int32_t bmHeight;
  // Bytes from one row to the next, padding included; step through bmBits by this and not by a
  // value computed from the width.
  int32_t bmWidthBytes;
  uint16_t bmPlanes;
  uint16_t bmBitsPixel;
  void* bmBits;
};

// The plain Bitmap record comes first and the DIB's header and masks follow, so the leading part
// can be read as a Bitmap by code that needs only size and pixels.
struct DibSection {
  Bitmap dsBm;
  BitmapInfoHeader dsBmih;
  uint32_t dsBitfields[3];
  Handle dshSection;
  uint32_t dsOffset;
};

struct PaletteEntry {
  uint8_t peRed;
  uint8_t peGreen;
  uint8_t peBlue;
  uint8_t peFlags;
};
static_assert(sizeof(PaletteEntry) == 4);
constexpr uint8_t kPcReserved = 0x01;
constexpr uint8_t kPcExplicit = 0x02;
constexpr uint8_t kPcNoCollapse = 0x04;

// A variable-length record: the array is declared with one entry but continues for palNumEntries.
// For 256 entries allocate 4 + 256 * 4 = 1028 bytes, and keep the count equal to the entries
// actually filled in.
struct LogPalette {
  uint16_t palVersion;  // 0x300
  uint16_t palNumEntries;
  PaletteEntry palPalEntry[1];
};

constexpr int kLfFaceSize = 32;
constexpr int kLfFullFaceSize = 64;
// The defaults give a usable request: height 0 resolves to the default of 12, and weight 0 lies
// below the bold threshold of 600.
struct LogFont {
  // The sign selects what is measured. -16 asks for characters 16 pixels high, the strike's em; 16
  // asks for a 16-pixel cell, ascent plus descent, which normally means smaller glyphs.
  int32_t lfHeight = 0;
  int32_t lfWidth = 0;
  int32_t lfEscapement = 0;
  int32_t lfOrientation = 0;
  int32_t lfWeight = 0;
  uint8_t lfItalic = 0;
  uint8_t lfUnderline = 0;
  uint8_t lfStrikeOut = 0;
  uint8_t lfCharSet = 0;
  uint8_t lfOutPrecision = 0;
  uint8_t lfClipPrecision = 0;
  uint8_t lfQuality = 0;
  uint8_t lfPitchAndFamily = 0;
  // The terminating zero counts, so a name can have at most 31 characters.
  char lfFaceName[kLfFaceSize] = {};
};

struct TextMetric {
  int32_t tmHeight;
  int32_t tmAscent;
  int32_t tmDescent;
  int32_t tmInternalLeading;
  int32_t tmExternalLeading;
  int32_t tmAveCharWidth;
  int32_t tmMaxCharWidth;
  int32_t tmWeight;
  int32_t tmOverhang;
  int32_t tmDigitizedAspectX;
  int32_t tmDigitizedAspectY;
  uint8_t tmFirstChar;
  uint8_t tmLastChar;
  uint8_t tmDefaultChar;
  uint8_t tmBreakChar;
  uint8_t tmItalic;
  uint8_t tmUnderlined;
  uint8_t tmStruckOut;
  // Don't copy the low bits to or from lfPitchAndFamily: bit 0x01 means fixed pitch in LogFont but
  // variable pitch here. The family in the high four bits has the same meaning in both.
  uint8_t tmPitchAndFamily;
  uint8_t tmCharSet;
};

// Derives from TextMetric, so code written for the plain metrics accepts this record as well; the
// extra fields follow the base part.
struct NewTextMetric : TextMetric {
  uint32_t ntmFlags;
  uint32_t ntmSizeEM;
  uint32_t ntmCellHeight;
  uint32_t ntmAvgWidth;
};
struct NewTextMetricEx {
  NewTextMetric ntmTm;
  uint32_t ntmFontSig[6];
};
struct EnumLogFontEx {
  LogFont elfLogFont;
  char elfFullName[kLfFullFaceSize];
  char elfStyle[kLfFaceSize];
  char elfScript[kLfFaceSize];
};
using FontEnumProc = int (*)(const EnumLogFontEx*, const NewTextMetricEx*, uint32_t fontType,
                             LParam);
constexpr uint32_t kRasterFontType = 0x0001;
constexpr uint32_t kDeviceFontType = 0x0002;
constexpr uint32_t kTrueTypeFontType = 0x0004;

struct LogBrush {
  uint32_t lbStyle;
  ColorRef lbColor;
  // Read according to lbStyle: a kHs value for hatched brushes, a bitmap handle for pattern
  // brushes. The pointer-sized integer leaves room for the handle.
  uintptr_t lbHatch;
};
struct LogPen {
  uint32_t lopnStyle;
  // Only x carries the pen width; y is there because the system's record uses a Point.
  Point lopnWidth;
  ColorRef lopnColor;
};

// ---- Constants ----
// Stock objects.
constexpr int kWhiteBrush = 0;
constexpr int kLtGrayBrush = 1;
constexpr int kGrayBrush = 2;
constexpr int kDkGrayBrush = 3;
constexpr int kBlackBrush = 4;
constexpr int kNullBrush = 5;
constexpr int kHollowBrush = kNullBrush;
constexpr int kWhitePen = 6;
constexpr int kBlackPen = 7;
constexpr int kNullPen = 8;
// Index 9 is not assigned, so code that walks the stock indexes can't treat 0 to 19 as a dense
// range.
constexpr int kOemFixedFont = 10;
constexpr int kAnsiFixedFont = 11;
constexpr int kAnsiVarFont = 12;
constexpr int kSystemFont = 13;
constexpr int kDeviceDefaultFont = 14;
constexpr int kDefaultPalette = 15;
constexpr int kSystemFixedFont = 16;
constexpr int kDefaultGuiFont = 17;
constexpr int kDcBrush = 18;
constexpr int kDcPen = 19;

// Object types (GetObjectType).
constexpr uint32_t kObjPen = 1;
constexpr uint32_t kObjBrush = 2;
constexpr uint32_t kObjDc = 3;
constexpr uint32_t kObjPal = 5;
constexpr uint32_t kObjFont = 6;
constexpr uint32_t kObjBitmap = 7;
constexpr uint32_t kObjRegion = 8;
// Memory contexts have their own type, so a test for any device context must accept both this
// value and kObjDc.
constexpr uint32_t kObjMemDc = 10;

// Raster operations.
constexpr uint32_t kSrcCopy = 0x00CC0020;
// Bits 16-23 of each code are a truth table. Take pattern as 0xF0, source as 0xCC and destination
// as 0xAA and apply the operation: source OR destination is 0xCC | 0xAA = 0xEE, and kSrcAnd is
// 0xCC & 0xAA = 0x88.
constexpr uint32_t kSrcPaint = 0x00EE0086;
constexpr uint32_t kSrcAnd = 0x008800C6;
constexpr uint32_t kSrcInvert = 0x00660046;
constexpr uint32_t kSrcErase = 0x00440328;
constexpr uint32_t kNotSrcCopy = 0x00330008;
constexpr uint32_t kNotSrcErase = 0x001100A6;
constexpr uint32_t kMergeCopy = 0x00C000CA;
constexpr uint32_t kMergePaint = 0x00BB0226;
constexpr uint32_t kPatCopy = 0x00F00021;
// Combines pattern, inverted source and destination (0xF0 | 0x33 | 0xAA = 0xFB), so despite its
// name it needs a source. kPatCopy, kPatInvert, kDstInvert, kBlackness and kWhiteness don't, which
// is why they suit PatBlt.
constexpr uint32_t kPatPaint = 0x00FB0A09;
constexpr uint32_t kPatInvert = 0x005A0049;
constexpr uint32_t kDstInvert = 0x00550009;
constexpr uint32_t kBlackness = 0x00000042;
constexpr uint32_t kWhiteness = 0x00FF0062;

// Binary raster operations of pens.
constexpr int kR2Black = 1;
// A mode minus one is a four-bit truth table with pen as 1100 and destination as 1010. kR2CopyPen
// is 13 - 1 = 12 = 1100, the pen itself; kR2XorPen is 7 - 1 = 6 = 0110. The numbering therefore
// can't be rearranged.
constexpr int kR2NotMergePen = 2;
constexpr int kR2MaskNotPen = 3;
constexpr int kR2NotCopyPen = 4;
constexpr int kR2MaskPenNot = 5;
constexpr int kR2Not = 6;
// Drawing the same shape twice in this mode restores the pixels, which makes it useful for
// temporary outlines.
constexpr int kR2XorPen = 7;
constexpr int kR2NotMaskPen = 8;
constexpr int kR2MaskPen = 9;
constexpr int kR2NotXorPen = 10;
constexpr int kR2Nop = 11;
constexpr int kR2MergeNotPen = 12;
constexpr int kR2CopyPen = 13;
constexpr int kR2MergePenNot = 14;
constexpr int kR2MergePen = 15;
constexpr int kR2White = 16;

constexpr int kTransparent = 1;
constexpr int kOpaque = 2;

constexpr int kBlackOnWhite = 1;
constexpr int kWhiteOnBlack = 2;
// When shrinking, this mode drops the surplus rows and columns, whereas the two modes above merge
// them with AND and OR. Merging suits one-bit images but distorts colours.
constexpr int kColorOnColor = 3;
constexpr int kHalftone = 4;

// Pens and brushes.
constexpr uint32_t kPsSolid = 0;
constexpr uint32_t kPsDash = 1;
constexpr uint32_t kPsDot = 2;
constexpr uint32_t kPsDashDot = 3;
constexpr uint32_t kPsDashDotDot = 4;
constexpr uint32_t kPsNull = 5;
constexpr uint32_t kPsInsideFrame = 6;
constexpr uint32_t kBsSolid = 0;
constexpr uint32_t kBsNull = 1;
constexpr uint32_t kBsHollow = kBsNull;
constexpr uint32_t kBsHatched = 2;
constexpr uint32_t kBsPattern = 3;
constexpr int kHsHorizontal = 0;
constexpr int kHsVertical = 1;
constexpr int kHsFDiagonal = 2;
constexpr int kHsBDiagonal = 3;
constexpr int kHsCross = 4;
constexpr int kHsDiagCross = 5;

// Fonts.
constexpr int kFwDontCare = 0;
constexpr int kFwThin = 100;
constexpr int kFwLight = 300;
constexpr int kFwNormal = 400;
constexpr int kFwMedium = 500;
// The first named weight that ResolveFont treats as bold; kFwMedium at 500 still gets the regular
// strike.
constexpr int kFwSemiBold = 600;
constexpr int kFwBold = 700;
constexpr int kFwHeavy = 900;
constexpr uint8_t kAnsiCharset = 0;
// This is 1, not 0, so a LogFont left at its defaults asks for kAnsiCharset.
constexpr uint8_t kDefaultCharset = 1;
constexpr uint8_t kOemCharset = 255;
constexpr uint8_t kDefaultPitch = 0;
constexpr uint8_t kFixedPitch = 1;
constexpr uint8_t kVariablePitch = 2;
constexpr uint8_t kFfDontCare = 0x00;
// Families occupy the high four bits and pitch the low two, so one of each is combined with OR.
// Families are values rather than flags: kFfModern is 0x30, which equals kFfRoman | kFfSwiss, so
// compare after masking with 0xF0.
constexpr uint8_t kFfRoman = 0x10;
constexpr uint8_t kFfSwiss = 0x20;
constexpr uint8_t kFfModern = 0x30;
constexpr uint8_t kTmpfFixedPitch = 0x01;  // set for variable-pitch fonts, as on the original
constexpr uint8_t kTmpfVector = 0x02;
constexpr uint8_t kTmpfTrueType = 0x04;

// Text alignment and output options.
constexpr uint32_t kTaNoUpdateCp = 0;
constexpr uint32_t kTaUpdateCp = 1;
constexpr uint32_t kTaLeft = 0;
constexpr uint32_t kTaRight = 2;
// Contains the kTaRight bit, so testing only for 2 also matches centred text. Compare (align & 6)
// with the wanted value; kTaBaseline contains kTaBottom in the same way and needs the mask 24.
constexpr uint32_t kTaCenter = 6;
constexpr uint32_t kTaTop = 0;
constexpr uint32_t kTaBottom = 8;
constexpr uint32_t kTaBaseline = 24;
constexpr uint32_t kEtoOpaque = 0x0002;
constexpr uint32_t kEtoClipped = 0x0004;

// DrawText.
constexpr uint32_t kDtTop = 0x00000000;
constexpr uint32_t kDtLeft = 0x00000000;
constexpr uint32_t kDtCenter = 0x00000001;
constexpr uint32_t kDtRight = 0x00000002;
constexpr uint32_t kDtVCenter = 0x00000004;
// Bottom and vertical centring apply to single-line text, so combine them with kDtSingleLine.
constexpr uint32_t kDtBottom = 0x00000008;
constexpr uint32_t kDtWordBreak = 0x00000010;
constexpr uint32_t kDtSingleLine = 0x00000020;
constexpr uint32_t kDtExpandTabs = 0x00000040;
// With this flag bits 8-15 of the format hold the tab width in characters. They are the same bits
// as the flags from kDtNoClip to kDtEndEllipsis, so those can't be used in the same call.
constexpr uint32_t kDtTabStop = 0x00000080;
constexpr uint32_t kDtNoClip = 0x00000100;
constexpr uint32_t kDtExternalLeading = 0x00000200;
// Measures without drawing and stores the resulting size in the rectangle, so pass a copy if the
// original bounds are needed afterwards.
constexpr uint32_t kDtCalcRect = 0x00000400;
constexpr uint32_t kDtNoPrefix = 0x00000800;
constexpr uint32_t kDtInternal = 0x00001000;
constexpr uint32_t kDtEditControl = 0x00002000;
constexpr uint32_t kDtPathEllipsis = 0x00004000;
constexpr uint32_t kDtEndEllipsis = 0x00008000;
constexpr uint32_t kDtModifyString = 0x00010000;
constexpr uint32_t kDtWordEllipsis = 0x00040000;
constexpr uint32_t kDtHidePrefix = 0x00100000;
constexpr uint32_t kDtPrefixOnly = 0x00200000;

// Device capabilities.
constexpr int kDriverVersion = 0;
constexpr int kTechnology = 2;
constexpr int kHorzSize = 4;
constexpr int kVertSize = 6;
constexpr int kHorzRes = 8;
constexpr int kVertRes = 10;
constexpr int kBitsPixel = 12;
// Colour depth is kBitsPixel multiplied by this; reading one of them alone can understate it.
constexpr int kPlanes = 14;
constexpr int kNumBrushes = 16;
constexpr int kNumPens = 18;
constexpr int kNumFonts = 22;
constexpr int kNumColors = 24;
constexpr int kRasterCaps = 38;
constexpr int kLogPixelsX = 88;
// Converts point sizes to pixels: points * value / 72, negated for a character height. At 96
// pixels per inch, 9 points gives lfHeight -12.
constexpr int kLogPixelsY = 90;
constexpr int kSizePalette = 104;
constexpr int kNumReserved = 106;
constexpr int kColorRes = 108;
constexpr int kVRefresh = 116;
// Despite the shared prefix this is no DrawText flag but a result of querying kTechnology.
constexpr int kDtRasDisplay = 1;
constexpr int kRcBitBlt = 0x0001;
constexpr int kRcBanding = 0x0002;
constexpr int kRcBitmap64 = 0x0008;
constexpr int kRcDiBitmap = 0x0080;
// A bit of the kRasterCaps result. The display is true colour and reports no palette device, so
// callers that test this bit take their non-palette path.
constexpr int kRcPalette = 0x0100;
constexpr int kRcDibToDev = 0x0200;
constexpr int kRcStretchBlt = 0x0800;
constexpr int kRcStretchDib = 0x2000;

// Palettes.
constexpr uint32_t kSysPalError = 0;
constexpr uint32_t kSysPalStatic = 1;
constexpr uint32_t kSysPalNoStatic = 2;
constexpr uint32_t kSysPalNoStatic256 = 3;

// Regions and clipping.
constexpr int kRgnError = 0;
// An empty region is a success with a nonzero result; only kRgnError is 0. A plain truth test
// therefore doesn't reveal that nothing is left to draw.
constexpr int kNullRegion = 1;
constexpr int kSimpleRegion = 2;
constexpr int kComplexRegion = 3;
constexpr int kRgnAnd = 1;
constexpr int kRgnOr = 2;
constexpr int kRgnXor = 3;
// Keeps the part of the first region outside the second, so here the order of the operands
// matters. kRgnCopy uses the first operand alone.
constexpr int kRgnDiff = 4;
constexpr int kRgnCopy = 5;

// Images.
constexpr uint32_t kImageBitmap = 0;
constexpr uint32_t kImageIcon = 1;
constexpr uint32_t kImageCursor = 2;
constexpr uint32_t kLrDefaultColor = 0x0000;
constexpr uint32_t kLrMonochrome = 0x0001;
constexpr uint32_t kLrLoadFromFile = 0x0010;
constexpr uint32_t kLrLoadTransparent = 0x0020;
constexpr uint32_t kLrDefaultSize = 0x0040;
constexpr uint32_t kLrLoadMap3dColors = 0x1000;
constexpr uint32_t kLrCreateDibSection = 0x2000;
constexpr uint32_t kLrShared = 0x8000;

// DrawEdge.
constexpr uint32_t kBdrRaisedOuter = 0x0001;
constexpr uint32_t kBdrSunkenOuter = 0x0002;
constexpr uint32_t kBdrRaisedInner = 0x0004;
constexpr uint32_t kBdrSunkenInner = 0x0008;
// An edge pairs one outer with one inner line: raised is 0x5, sunken 0xA, etched 0x6 and bump 0x9.
// Equal directions give a deeper step, opposite ones a groove or a ridge.
constexpr uint32_t kEdgeRaised = kBdrRaisedOuter | kBdrRaisedInner;
constexpr uint32_t kEdgeSunken = kBdrSunkenOuter | kBdrSunkenInner;
constexpr uint32_t kEdgeEtched = kBdrSunkenOuter | kBdrRaisedInner;
constexpr uint32_t kEdgeBump = kBdrRaisedOuter | kBdrSunkenInner;
constexpr uint32_t kBfLeft = 0x0001;
constexpr uint32_t kBfTop = 0x0002;
constexpr uint32_t kBfRight = 0x0004;
constexpr uint32_t kBfBottom = 0x0008;
constexpr uint32_t kBfRect = kBfLeft | kBfTop | kBfRight | kBfBottom;
constexpr uint32_t kBfMiddle = 0x0800;
constexpr uint32_t kBfSoft = 0x1000;
// Shrinks the caller's rectangle to the area inside the edge, which is why DrawEdge takes a
// non-const Rect.
constexpr uint32_t kBfAdjust = 0x2000;
constexpr uint32_t kBfFlat = 0x4000;
constexpr uint32_t kBfMono = 0x8000;

// DrawIconEx.
constexpr uint32_t kDiMask = 0x0001;
constexpr uint32_t kDiImage = 0x0002;
constexpr uint32_t kDiNormal = 0x0003;
constexpr uint32_t kDiDefaultSize = 0x0008;

// ---- Device contexts ----
Hdc CreateCompatibleDC(Hdc dc);  // null: compatible with the screen
bool DeleteDC(Hdc dc);
// Returns the object it replaces. Keep that handle and select it back before deleting the new
// object or the context, since an object must not be deleted while selected.
Hgdiobj SelectObject(Hdc dc, Hgdiobj object);
Hgdiobj GetCurrentObject(Hdc dc, uint32_t objectType);
int SaveDC(Hdc dc);
// Restoring an older state also discards those saved after it. With states 1, 2 and 3 saved, -1
// returns to 3, while -2 returns to 2 and drops 3.
bool RestoreDC(Hdc dc, int savedState);  // negative: relative to the latest
ColorRef SetTextColor(Hdc dc, ColorRef color);
ColorRef GetTextColor(Hdc dc);
ColorRef SetBkColor(Hdc dc, ColorRef color);
ColorRef GetBkColor(Hdc dc);
int SetBkMode(Hdc dc, int mode);
int GetBkMode(Hdc dc);
int SetROP2(Hdc dc, int mode);
int GetROP2(Hdc dc);
uint32_t SetTextAlign(Hdc dc, uint32_t align);
uint32_t GetTextAlign(Hdc dc);
int SetStretchBltMode(Hdc dc, int mode);
int GetStretchBltMode(Hdc dc);
int SetTextCharacterExtra(Hdc dc, int extra);
// Takes effect through the stock kDcBrush: the colour shows only while that brush is in use.
// SetDCPenColor pairs with kDcPen in the same way.
ColorRef SetDCBrushColor(Hdc dc, ColorRef color);
ColorRef SetDCPenColor(Hdc dc, ColorRef color);
bool SetViewportOrgEx(Hdc dc, int x, int y, Point* previous);
bool GetViewportOrgEx(Hdc dc, Point* origin);
bool OffsetViewportOrgEx(Hdc dc, int dx, int dy, Point* previous);
bool SetWindowOrgEx(Hdc dc, int x, int y, Point* previous);
bool GetWindowOrgEx(Hdc dc, Point* origin);
bool GetCurrentPositionEx(Hdc dc, Point* position);
// Converts the points in place: window origin subtracted, viewport origin added. With window
// origin 10 and viewport origin 100, logical x 15 becomes 105. DPtoLP does the reverse.
bool LPtoDP(Hdc dc, Point* points, int count);
bool DPtoLP(Hdc dc, Point* points, int count);
uint32_t GetObjectType(Handle object);  // a GDI object or a device context
int GetDeviceCaps(Hdc dc, int index);

// ---- Clipping and regions ----
Hrgn CreateRectRgn(int left, int top, int right, int bottom);
Hrgn CreateRectRgnIndirect(const Rect* rect);
bool SetRectRgn(Hrgn region, int left, int top, int right, int bottom);
// The destination must be an existing region, because its contents are replaced and no new handle
// is returned.
int CombineRgn(Hrgn destination, Hrgn a, Hrgn b, int mode);
int OffsetRgn(Hrgn region, int dx, int dy);
int GetRgnBox(Hrgn region, Rect* box);
bool PtInRegion(Hrgn region, int x, int y);
bool RectInRegion(Hrgn region, const Rect* rect);
bool EqualRgn(Hrgn a, Hrgn b);
int SelectClipRgn(Hdc dc, Hrgn region);  // null removes the clip
// Can only narrow the current clip. To widen it again, bracket the calls with SaveDC and RestoreDC
// or select another region.
int IntersectClipRect(Hdc dc, int left, int top, int right, int bottom);
int ExcludeClipRect(Hdc dc, int left, int top, int right, int bottom);
int OffsetClipRgn(Hdc dc, int dx, int dy);
int GetClipBox(Hdc dc, Rect* box);
int GetClipRgn(Hdc dc, Hrgn region);  // 1 with a clip, 0 without, -1 on error
bool PtVisible(Hdc dc, int x, int y);
bool RectVisible(Hdc dc, const Rect* rect);
bool FillRgn(Hdc dc, Hrgn region, Hbrush brush);
bool PaintRgn(Hdc dc, Hrgn region);

// ---- Objects ----
Hgdiobj GetStockObject(int index);
bool DeleteObject(Hgdiobj object);
int GetObject(Hgdiobj object, int size, void* out);
Hbrush CreateSolidBrush(ColorRef color);
Hbrush CreateHatchBrush(int hatch, ColorRef color);
Hbrush CreatePatternBrush(Hbitmap bitmap);
Hbrush CreateBrushIndirect(const LogBrush* brush);
Hpen CreatePen(uint32_t style, int width, ColorRef color);
Hpen CreatePenIndirect(const LogPen* pen);
bool UnrealizeObject(Hgdiobj object);

// ---- Bitmaps ----
Hbitmap CreateBitmap(int width, int height, uint32_t planes, uint32_t bitsPerPixel,
                     const void* bits);
Hbitmap CreateCompatibleBitmap(Hdc dc, int width, int height);
// A device-dependent (true-colour) bitmap from a 1-, 4-, 8-, 16-, 24- or 32-bit DIB.
Hbitmap CreateDIBitmap(Hdc dc, const BitmapInfoHeader* header, uint32_t init, const void* bits,
                       const BitmapInfo* info, uint32_t usage);
// Pixel memory the caller draws into directly: 1, 4, 8, 16 (5-5-5, or 5-6-5 with bit
// fields), 24 or 32 bits. *bits receives the first byte of the pixel memory (the bottom row
// for a bottom-up DIB).
Hbitmap CreateDIBSection(Hdc dc, const BitmapInfo* info, uint32_t usage, void** bits,
                         Handle section, uint32_t offset);
// There is no bitmap parameter: the table belongs to the DIB section currently selected in the
// context, so select it before calling. The same holds for GetDIBColorTable.
uint32_t SetDIBColorTable(Hdc dc, uint32_t start, uint32_t count, const RgbQuad* colors);
uint32_t GetDIBColorTable(Hdc dc, uint32_t start, uint32_t count, RgbQuad* colors);
int GetDIBits(Hdc dc, Hbitmap bitmap, uint32_t startScan, uint32_t scanLines, void* bits,
              BitmapInfo* info, uint32_t usage);
int SetDIBits(Hdc dc, Hbitmap bitmap, uint32_t startScan, uint32_t scanLines, const void* bits,
              const BitmapInfo* info, uint32_t usage);
int SetDIBitsToDevice(Hdc dc, int xDest, int yDest, uint32_t width, uint32_t height, int xSrc,
                      int ySrc, uint32_t startScan, uint32_t scanLines, const void* bits,
                      const BitmapInfo* info, uint32_t usage);
int StretchDIBits(Hdc dc, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc,
                  int srcWidth, int srcHeight, const void* bits, const BitmapInfo* info,
                  uint32_t usage, uint32_t rop);
bool GetBitmapDimensionEx(Hbitmap bitmap, Size* size);
long GetBitmapBits(Hbitmap bitmap, long count, void* bits);
// A bitmap from BMP data in memory ("BM" file image or a packed DIB without the file
// header); null with a debug line when the data is malformed.
Hbitmap LoadBitmapFromMemory(const void* data, uint32_t size, bool keepAsDibSection);
// LoadImage: bitmaps from a BMP file (kLrLoadFromFile) or from the resource provider.
Handle LoadImage(Hinstance instance, const char* name, uint32_t type, int cx, int cy,
                 uint32_t flags);
Hbitmap LoadBitmap(Hinstance instance, const char* name);
// Writes a bitmap as a BMP file (8-bit bitmaps with their colour table, others as 24-bit).
bool SaveBitmapToFile(Hbitmap bitmap, const char* fileName);

// ---- Drawing ----
bool BitBlt(Hdc dest, int x, int y, int width, int height, Hdc src, int xSrc, int ySrc,
            uint32_t rop);
// Source and destination sizes are independent; when they differ, the context's stretch mode
// decides how pixels are merged or dropped.
bool StretchBlt(Hdc dest, int x, int y, int width, int height, Hdc src, int xSrc, int ySrc,
                int srcWidth, int srcHeight, uint32_t rop);
bool PatBlt(Hdc dc, int x, int y, int width, int height, uint32_t rop);
// The brush may be a system colour index + 1, as window classes give it.
int FillRect(Hdc dc, const Rect* rect, Hbrush brush);
int FrameRect(Hdc dc, const Rect* rect, Hbrush brush);
// Inverting the same rectangle twice restores the pixels. DrawFocusRect has this property too, so
// a second identical call erases the focus frame.
bool InvertRect(Hdc dc, const Rect* rect);
bool DrawFocusRect(Hdc dc, const Rect* rect);
// Outlines with the selected pen and fills with the selected brush; select kNullBrush for the
// outline alone. The right and bottom coordinates lie just outside the shape.
bool Rectangle(Hdc dc, int left, int top, int right, int bottom);
bool RoundRect(Hdc dc, int left, int top, int right, int bottom, int width, int height);
bool Ellipse(Hdc dc, int left, int top, int right, int bottom);
bool Polygon(Hdc dc, const Point* points, int count);
bool Polyline(Hdc dc, const Point* points, int count);
// Starts at the current position and leaves it at the last point, whereas Polyline neither uses
// nor moves it.
bool PolylineTo(Hdc dc, const Point* points, int count);
bool MoveToEx(Hdc dc, int x, int y, Point* previous);
// Draws from the current position up to but not including the end point, then makes that point
// current, so chained segments don't draw their joints twice.
bool LineTo(Hdc dc, int x, int y);
ColorRef SetPixel(Hdc dc, int x, int y, ColorRef color);
bool SetPixelV(Hdc dc, int x, int y, ColorRef color);
ColorRef GetPixel(Hdc dc, int x, int y);
bool DrawEdge(Hdc dc, Rect* rect, uint32_t edge, uint32_t flags);
bool DrawIconEx(Hdc dc, int x, int y, Hicon icon, int width, int height, uint32_t step,
                Hbrush flicker, uint32_t flags);
bool DrawIcon(Hdc dc, int x, int y, Hicon icon);
bool GdiFlush();

// ---- Text ----
Hfont CreateFont(int height, int width, int escapement, int orientation, int weight,
                 uint32_t italic, uint32_t underline, uint32_t strikeOut, uint32_t charSet,
                 uint32_t outPrecision, uint32_t clipPrecision, uint32_t quality,
                 uint32_t pitchAndFamily, const char* face);
Hfont CreateFontIndirect(const LogFont* font);
int EnumFontFamiliesEx(Hdc dc, const LogFont* font, FontEnumProc proc, LParam lParam,
                       uint32_t flags);
bool GetTextMetrics(Hdc dc, TextMetric* metrics);
int GetTextFace(Hdc dc, int count, char* face);
bool GetTextExtentPoint32(Hdc dc, const char* text, int count, Size* size);
// How many characters fit in maxExtent; partial extents per character when asked.
bool GetTextExtentExPoint(Hdc dc, const char* text, int count, int maxExtent, int* fit, int* dx,
                          Size* size);
// Both ends are included, so widths needs last - first + 1 elements: codes 32 to 126 take 95.
bool GetCharWidth32(Hdc dc, uint32_t first, uint32_t last, int* widths);
bool TextOut(Hdc dc, int x, int y, const char* text, int count);
// When dx is given, each entry is the distance from one character's origin to the next and
// replaces the font's own advance, so it needs one entry per character.
bool ExtTextOut(Hdc dc, int x, int y, uint32_t options, const Rect* rect, const char* text,
                uint32_t count, const int* dx);
// Returns the height of the text drawn (or measured with kDtCalcRect); count -1 means up
// to the terminating zero.
int DrawText(Hdc dc, const char* text, int count, Rect* rect, uint32_t format);

// ---- Palettes ----
Hpalette CreatePalette(const LogPalette* palette);
uint32_t GetPaletteEntries(Hpalette palette, uint32_t start, uint32_t count, PaletteEntry* entries);
uint32_t SetPaletteEntries(Hpalette palette, uint32_t start, uint32_t count,
                           const PaletteEntry* entries);
// The display has no palette hardware: animation only sets the entries.
bool AnimatePalette(Hpalette palette, uint32_t start, uint32_t count, const PaletteEntry* entries);
bool ResizePalette(Hpalette palette, uint32_t count);
uint32_t GetNearestPaletteIndex(Hpalette palette, ColorRef color);
ColorRef GetNearestColor(Hdc dc, ColorRef color);
// Returns the previously selected palette; select it back before deleting this one. SelectObject
// is not the call for palettes.
Hpalette SelectPalette(Hdc dc, Hpalette palette, bool forceBackground);
uint32_t RealizePalette(Hdc dc);  // 0 entries changed in the system palette: there is none
uint32_t SetSystemPaletteUse(Hdc dc, uint32_t use);
uint32_t GetSystemPaletteUse(Hdc dc);
// The 256-entry system palette of a palette display: the 20 static colours at 0-9 and
// 246-255, black between.
uint32_t GetSystemPaletteEntries(Hdc dc, uint32_t start, uint32_t count, PaletteEntry* entries);
bool UpdateColors(Hdc dc);

}  // namespace plat

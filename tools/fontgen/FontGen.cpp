// Rasterises the font registry's strikes: DejaVu Sans for the proportional faces in four
// styles at character heights 6 to 32, DejaVu Sans Mono for the 6 x 16 "Terminal" face.
// Glyphs are one-bit (hinted for monochrome), italics are slanted outlines, and the
// output is a byte blob in a generated C++ source:
//   "KFNT", u32 version 1, u32 strike count, then per strike:
//   u8 family, style, em, ascent, descent, average width, maximum width, reserved,
//   256 x {u8 advance, s8 left, s8 top, u8 width, u8 height}, u32 bit bytes, the bits
//   (each glyph's rows of (width + 7) / 8 bytes, glyphs in code order).
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/common/SystemFiles.h"

namespace {

// Windows-1252 to Unicode; 0 marks a code without a character.
uint32_t Cp1252ToUnicode(int code) {
  static const uint16_t kHigh[32] = {
      0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
  if (code < 32 || code == 127) return 0;
  if (code >= 128 && code < 160) return kHigh[code - 128];
  return static_cast<uint32_t>(code);
}

struct Writer {
  std::vector<uint8_t> bytes;
  void U8(int v) { bytes.push_back(static_cast<uint8_t>(v)); }
  void U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
};

bool Fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "fontgen: %s %s\n", what, detail.c_str());
  return false;
}

// One strike. forcedAdvance > 0 gives every glyph that advance (the fixed cell face);
// forcedAscent/Descent > 0 set the cell.
bool Strike(FT_Library library, const std::string& file, int family, int style, int em,
            int forcedAdvance, int forcedAscent, int forcedDescent, Writer& out) {
  FT_Face face;
  if (FT_New_Face(library, file.c_str(), 0, &face)) return Fail("cannot open", file);
  buildtools::SystemFiles().Note(file);
  if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(em))) {
    FT_Done_Face(face);
    return Fail("cannot size", file);
  }
  auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  if (!os2) {
    FT_Done_Face(face);
    return Fail("no OS/2 table in", file);
  }
  double scale = static_cast<double>(em) / face->units_per_EM;
  int ascent =
      forcedAscent > 0 ? forcedAscent : static_cast<int>(std::lround(os2->usWinAscent * scale));
  int descent =
      forcedDescent > 0 ? forcedDescent : static_cast<int>(std::lround(os2->usWinDescent * scale));
  int aveWidth =
      forcedAdvance > 0 ? forcedAdvance : static_cast<int>(std::lround(os2->xAvgCharWidth * scale));
  struct Glyph {
    int advance, left, top, width, height;
    std::vector<uint8_t> bits;
  };
  std::vector<Glyph> glyphs(256);
  int maxWidth = 0;
  for (int code = 0; code < 256; ++code) {
    uint32_t unicode = Cp1252ToUnicode(code);
    FT_UInt index = unicode ? FT_Get_Char_Index(face, unicode) : 0;
    if (FT_Load_Glyph(face, index, FT_LOAD_TARGET_MONO | FT_LOAD_NO_BITMAP)) {
      FT_Done_Face(face);
      return Fail("cannot load a glyph of", file);
    }
    FT_GlyphSlot slot = face->glyph;
    if (style & 2) FT_GlyphSlot_Oblique(slot);
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_MONO)) {
      FT_Done_Face(face);
      return Fail("cannot render a glyph of", file);
    }
    Glyph& g = glyphs[static_cast<size_t>(code)];
    g.advance = forcedAdvance > 0 ? forcedAdvance : static_cast<int>((slot->advance.x + 32) >> 6);
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    g.width = static_cast<int>(slot->bitmap.width);
    g.height = static_cast<int>(slot->bitmap.rows);
    if (g.advance > 255 || g.width > 255 || g.height > 255 || g.left < -128 || g.left > 127 ||
        g.top < -128 || g.top > 127) {
      FT_Done_Face(face);
      return Fail("glyph out of range in", file);
    }
    int rowBytes = (g.width + 7) / 8;
    for (int y = 0; y < g.height; ++y) {
      const uint8_t* row = slot->bitmap.buffer + y * slot->bitmap.pitch;
      g.bits.insert(g.bits.end(), row, row + rowBytes);
    }
    if (g.advance > maxWidth) maxWidth = g.advance;
  }
  FT_Done_Face(face);
  out.U8(family);
  out.U8(style);
  out.U8(em);
  out.U8(ascent);
  out.U8(descent);
  out.U8(aveWidth);
  out.U8(maxWidth);
  out.U8(0);
  uint32_t bitBytes = 0;
  for (const Glyph& g : glyphs) {
    out.U8(g.advance);
    out.U8(g.left & 0xFF);
    out.U8(g.top & 0xFF);
    out.U8(g.width);
    out.U8(g.height);
    bitBytes += static_cast<uint32_t>(g.bits.size());
  }
  out.U32(bitBytes);
  for (const Glyph& g : glyphs) out.bytes.insert(out.bytes.end(), g.bits.begin(), g.bits.end());
  return true;
}

bool WriteSource(const std::string& path, const std::vector<uint8_t>& blob) {
  std::string text =
      "// Generated at build time by kestro_fontgen from the DejaVu fonts; do not edit.\n"
      "namespace plat::fontdata {\n"
      "extern const unsigned char kFontBlob[];\n"
      "extern const unsigned int kFontBlobSize;\n"
      "alignas(4) const unsigned char kFontBlob[] =\n\"";
  int column = 0;
  for (uint8_t b : blob) {
    char piece[8];
    if (b >= 0x20 && b < 0x7F && b != '\\' && b != '"' && b != '?' && !(b >= '0' && b <= '9')) {
      piece[0] = static_cast<char>(b);
      piece[1] = 0;
    } else {
      std::snprintf(piece, sizeof piece, "\\%03o", b);
    }
    text += piece;
    column += static_cast<int>(std::strlen(piece));
    if (column > 110) {
      text += "\"\n\"";
      column = 0;
    }
  }
  text += "\";\nconst unsigned int kFontBlobSize = " + std::to_string(blob.size()) +
          "u;\n}  // namespace plat::fontdata\n";
  std::string temp = path + ".tmp";
  std::FILE* f = std::fopen(temp.c_str(), "wb");
  if (!f) return Fail("cannot write", temp);
  bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  ok = std::fclose(f) == 0 && ok;
  if (!ok || std::rename(temp.c_str(), path.c_str()) != 0) return Fail("cannot write", path);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  constexpr const char* kUsage =
      "usage: kestro_fontgen --fonts <dejavu folder> --out <FontData.cpp>"
      " [--system-files <list>]\n";
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  std::string fonts, out, systemFiles;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--fonts") == 0) fonts = argv[i + 1];
    if (std::strcmp(argv[i], "--out") == 0) out = argv[i + 1];
    if (std::strcmp(argv[i], "--system-files") == 0) systemFiles = argv[i + 1];
  }
  if (fonts.empty() || out.empty()) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  FT_Library library;
  if (FT_Init_FreeType(&library)) return Fail("cannot start FreeType", "") ? 0 : 1;
  Writer blob;
  blob.bytes = {'K', 'F', 'N', 'T'};
  blob.U32(1);
  constexpr int kFirstEm = 6, kLastEm = 32;
  uint32_t strikes = static_cast<uint32_t>((kLastEm - kFirstEm + 1) * 4 + 4);
  blob.U32(strikes);
  bool ok = true;
  const std::string sans[2] = {fonts + "/DejaVuSans.ttf", fonts + "/DejaVuSans-Bold.ttf"};
  const std::string mono[2] = {fonts + "/DejaVuSansMono.ttf", fonts + "/DejaVuSansMono-Bold.ttf"};
  for (int style = 0; style < 4 && ok; ++style) {
    for (int em = kFirstEm; em <= kLastEm && ok; ++em)
      ok = Strike(library, sans[style & 1], 0, style, em, 0, 0, 0, blob);
  }
  // The terminal face: a 6-pixel cell 16 pixels high with the baseline at 12.
  for (int style = 0; style < 4 && ok; ++style)
    ok = Strike(library, mono[style & 1], 1, style, 10, 6, 12, 4, blob);
  FT_Done_FreeType(library);
  if (!ok) return 1;
  if (!systemFiles.empty() && !buildtools::SystemFiles().Write(systemFiles))
    return Fail("cannot write", systemFiles) ? 0 : 1;
  return WriteSource(out, blob.bytes) ? 0 : 1;
}

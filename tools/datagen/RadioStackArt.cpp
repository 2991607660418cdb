/*
 * Paints small pieces of the instrument panel as 8-bit palette indices, by two routes. The
 * registered emitter builds two pictures in memory, writes each as a bitmap into the common set
 * and loads it back to check its size. DrawRadioStackFace instead paints straight into the
 * caller's panel pixels. Both routes draw through Picture::Fill, which clips to the picture, and
 * letters are set dot by dot through the same call.
 */
#include "tools/datagen/RadioStackArt.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "cockpit/Panel172RGeometry.h"
#include "graphics/GFXBitmap.h"
#include "tools/datagen/DataGen.h"
#include "tools/datagen/GfxFiles.h"
#include "tools/datagen/WorldPalette.h"

namespace datagen {

namespace {

namespace wp = palette;
namespace geo = panel172r;

constexpr u8 kWindow = wp::kPanelBlack;
constexpr u8 kLegend = wp::kPanelTickWhite;
constexpr u8 kRim = 66;
constexpr u8 kOuterBlue = 62, kMiddleAmber = wp::kPanelLedAmber, kInnerWhite = wp::kPanelTickWhite;
constexpr u8 kUnlit = wp::kPanelAttitudeGround;

// Either owns its pixels or, with target set, paints into a caller's vector, which must outlive it
// and hold width * height bytes. Nothing here checks that size.
struct Picture {
  Picture(int w, int h, u8 fill) : width(w), height(h), pixels(size_t(w) * h, fill) {}
  Picture(std::vector<u8>& outside, int w, int h) : width(w), height(h), target(&outside) {}
  int width, height;
  std::vector<u8> pixels;
  std::vector<u8>* target = nullptr;
  std::vector<u8>& Pixels() { return target ? *target : pixels; }
  // All four bounds are inclusive, so a single dot has l == r and t == b. Parts outside the
  // picture are clipped.
  void Fill(int l, int t, int r, int b, u8 c) {
    for (int y = std::max(t, 0); y <= std::min(b, height - 1); ++y)
      for (int x = std::max(l, 0); x <= std::min(r, width - 1); ++x)
        Pixels()[size_t(y) * width + x] = c;
  }
};

// The legends' letters, three dots wide and five high.
const u8* LegendGlyph(char c) {
  struct Entry {
    char c;
    // Each row holds three bits, 4 being the left dot: A starts with 2 (the middle dot), then 5
    // (both outer dots).
    u8 rows[5];
  };
  static const Entry kGlyphs[] = {
      {'A', {2, 5, 7, 5, 5}}, {'B', {6, 5, 6, 5, 6}}, {'C', {7, 4, 4, 4, 7}},
      {'D', {6, 5, 5, 5, 6}}, {'E', {7, 4, 6, 4, 7}}, {'F', {7, 4, 6, 4, 4}},
      {'G', {7, 4, 5, 5, 7}}, {'H', {5, 5, 7, 5, 5}}, {'I', {7, 2, 2, 2, 7}},
      {'K', {5, 5, 6, 5, 5}}, {'L', {4, 4, 4, 4, 7}}, {'M', {5, 7, 7, 5, 5}},
      {'N', {5, 7, 7, 7, 5}}, {'O', {7, 5, 5, 5, 7}}, {'P', {6, 5, 6, 4, 4}},
      {'R', {6, 5, 6, 5, 5}}, {'S', {7, 4, 7, 1, 7}}, {'T', {7, 2, 2, 2, 2}},
      {'V', {5, 5, 5, 5, 2}}, {'X', {5, 5, 2, 5, 5}}, {'1', {2, 6, 2, 2, 7}},
      {'2', {7, 1, 7, 4, 7}},
  };
  for (const Entry& e : kGlyphs)
    if (e.c == c) return e.rows;
  return nullptr;
}

void Legend(Picture& p, int x, int y, const std::string& text, u8 ink) {
  for (char ch : text) {
    if (const u8* rows = LegendGlyph(ch))
      for (int r = 0; r < 5; ++r)
        for (int b = 0; b < 3; ++b)
          if (rows[r] & (4 >> b)) p.Fill(x + b, y + r, x + b, y + r, ink);
    // The pen advances even for a character without a glyph, so a space or an unknown letter
    // leaves a gap.
    x += 4;
  }
}
// Each letter takes three dots and a gap, less the gap after the last: "NAV" is 3 * 4 - 1 = 11
// wide.
int LegendWidth(const std::string& text) { return text.empty() ? 0 : int(text.size()) * 4 - 1; }

// A caption image: its text centred in the part (l, t)-(r, b) of the picture.
void Caption(Picture& p, int l, int t, int r, const std::string& text, u8 ink) {
  // The + 1 is there because r is inclusive: "BC", 7 wide, in columns 12 to 22 has 11 - 7 = 4 to
  // spare and starts at 14.
  Legend(p, l + (r - l + 1 - LegendWidth(text)) / 2, t, text, ink);
}

// Reads picture.pixels directly, so it needs a picture that owns its pixels, not one painting into
// an outside vector.
bool WriteBitmap(Context& context, const char* name, const Picture& picture) {
  std::unique_ptr<GFXBitmap> bitmap(GFXBitmap::Create(picture.width, picture.height, 8));
  if (!bitmap) return false;
  for (int y = 0; y < picture.height; ++y)
    std::memcpy(bitmap->GetAddress(0, y), &picture.pixels[size_t(y) * picture.width],
                size_t(picture.width));
  const std::string path = context.SetPath("Common", name);
  if (!SaveHostFile(path, [&](StreamIO& s) { return GFXBitmap::SaveStream(bitmap.get(), s, 0); }))
    return false;
  // The read-back compares only the dimensions, not the pixels.
  std::unique_ptr<GFXBitmap> back(GFXBitmap::LoadFile(path.c_str(), 0, 0));
  return back && back->GetWidth() == picture.width && back->GetHeight() == picture.height;
}

// "172Rmixr.bmp": the three marker lamps, unlit on the left, lit on the right.
Picture MarkerLamps() {
  Picture p(18, 24, kWindow);
  const u8 lit[3] = {kOuterBlue, kMiddleAmber, kInnerWhite};
  const char* letters[3] = {"O", "M", "I"};
  for (int k = 0; k < 3; ++k) {
    // Lamps repeat every 8 rows, each 6 rows high: the second fills rows 9 to 14.
    const int top = k * 8;
    p.Fill(1, top + 1, 7, top + 6, kUnlit);
    p.Fill(10, top + 1, 16, top + 6, lit[k]);
    Legend(p, 3, top + 1, letters[k], kWindow);
    Legend(p, 12, top + 1, letters[k], kWindow);
  }
  return p;
}

// "172Rauto.bmp": the captions of the autopilot head and the NAV/GPS selector at the parts
// their draws copy, and the blank unlit caption.
Picture Captions() {
  Picture p(25, 57, kWindow);
  const u8 ink = wp::kPanelLampOn;
  Caption(p, 5, 5, 16, "NAV", ink);
  Caption(p, 0, 28, 10, "HDG", ink);
  Caption(p, 12, 28, 22, "BC", ink);
  Caption(p, 0, 33, 10, "APR", ink);
  Caption(p, 12, 33, 22, "AP", ink);
  Caption(p, 14, 52, 24, "GPS", ink);
  p.Fill(1, 52, 11, 56, wp::kPanelLedAmber);  // the annunciator lamp
  return p;
}

bool EmitRadioStackArt(Context& context) {
  const bool ok = WriteBitmap(context, "172Rmixr.bmp", MarkerLamps()) &&
                  WriteBitmap(context, "172Rauto.bmp", Captions());
  if (!ok) std::fprintf(stderr, "radio stack art: the lamp and caption images failed\n");
  return ok;
}

}  // namespace

void DrawRadioStackFace(std::vector<u8>& pixels, int width, int height) {
  // A buffer too small for the stated size is left untouched, since Fill clips to width and
  // height, not to the vector.
  if (pixels.size() < size_t(width) * height) return;
  Picture p(pixels, width, height);
  // The rim goes first, because the windows and legends are painted over it.
  p.Fill(geo::kRadioStack.left, geo::kRadioStack.top, geo::kRadioStack.right,
         geo::kRadioStack.bottom, kRim);
  for (const geo::DigitWindow& w : geo::kRadioWindows) {
    const int bottom = w.dy - geo::kBaseToPanel - 1;
    const int top = bottom - geo::kDigitHeight + 1;
    p.Fill(w.x - 2, top - 1, w.x + w.cells * geo::kDigitCell + 1, bottom + 1, kWindow);
    // The five-high letters cover rows top - 6 to top - 2, ending just above the window's dark
    // edge at top - 1.
    Legend(p, w.x, top - 6, w.legend, kLegend);
  }
}

}  // namespace datagen

// After the panel art, whose placeholders of these two images it replaces.
KESTRO_DATAGEN_EMITTER("radio stack art", 43, datagen::EmitRadioStackArt);

/*
 * Draws Glide triangles, lines and points in software into 16-bit 5-6-5 buffers and hands the
 * finished screen to the exclusive display. The exported functions mostly store state in the
 * current Device; a draw call then turns vertices into Fragments, and ShadePixel takes each one
 * through depth test, texture, combine, fog and blending. Calls follow an order: initialise, open
 * the window, activate output, draw to the back buffer, swap. The Direct3D side reuses the same
 * rasteriser by pointing gCurrent at a second Device for one triangle, so pipeline code must reach
 * its state through D().
 */
#include "platform/display/GlideDevice.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/display/Exclusive.h"
#include "platform/display/GlideFunctions.h"
#include "platform/display/TriangleEngine.h"
#include "platform/kernel/System.h"

namespace plat::glide {

namespace {

constexpr int kPixels = kScreenWidth * kScreenHeight;
// Buffer number 2 means the depth buffer in the buffer calls; 0 is the front and 1 the back colour
// buffer.
constexpr int kAuxBuffer = 2;

// Combine functions, factors and inputs, blend factors, depth modes: the numbers the
// system passes.
enum CombineFunction {
  // Each function mixes a local and an other input, with a factor scaling one of them or their
  // difference. CombineOf holds the formulas and yields zero for a number not listed here, such as
  // the gap from 10 to 15.
  kFnZero = 0,
  kFnLocal = 1,
  kFnLocalAlpha = 2,
  kFnScaleOther = 3,
  kFnScaleOtherAddLocal = 4,
  kFnScaleOtherAddLocalAlpha = 5,
  kFnScaleOtherMinusLocal = 6,
  kFnScaleOtherMinusLocalAddLocal = 7,
  kFnScaleOtherMinusLocalAddLocalAlpha = 8,
  kFnScaleMinusLocalAddLocal = 9,
  kFnScaleMinusLocalAddLocalAlpha = 16,
};
// Factors run from 0 to 1 and come from values of 0 to 255. The unlisted numbers 5 to 7 end in
// FactorOf's default and count as zero.
enum CombineFactor {
  kFactorZero = 0,
  kFactorLocal = 1,
  kFactorOtherAlpha = 2,
  kFactorLocalAlpha = 3,
  kFactorTextureAlpha = 4,
  kFactorOne = 8,
  kFactorOneMinusLocal = 9,
  kFactorOneMinusOtherAlpha = 10,
  kFactorOneMinusLocalAlpha = 11,
  kFactorOneMinusTextureAlpha = 12,
};
enum { kLocalIterated = 0, kLocalConstant = 1 };
enum { kOtherIterated = 0, kOtherTexture = 1, kOtherConstant = 2 };
enum BlendFactor {
  kBlendZero = 0,
  kBlendSourceAlpha = 1,
  kBlendSourceColour = 2,
  kBlendDestinationAlpha = 3,
  kBlendOne = 4,
  kBlendOneMinusSourceAlpha = 5,
  kBlendOneMinusSourceColour = 6,
  kBlendOneMinusDestinationAlpha = 7,
};
// The two bias modes take neither z nor w from the fragment: FragmentDepth then uses the bias
// level alone as the depth value.
enum DepthMode {
  kDepthOff = 0,
  kDepthZ = 1,
  kDepthW = 2,
  kDepthZBias = 3,
  kDepthWBias = 4,
};
constexpr int kFogTableSize = 64;
// Any other non-zero fog mode takes its amount from the fog table by w.
constexpr int kFogIteratedAlpha = 1;

// Channels stay in float between pipeline steps, so rounding to 5-6-5 happens once, at the final
// write.
struct Colour {
  float r = 0, g = 0, b = 0, a = 0;  // 0..255
};

Colour FromArgb(uint32_t c) {
  return {static_cast<float>((c >> 16) & 0xFF), static_cast<float>((c >> 8) & 0xFF),
          static_cast<float>(c & 0xFF), static_cast<float>(c >> 24)};
}

// The defaults pass the iterated value through unchanged: factor one times the iterated other
// input.
struct CombineUnit {
  int function = kFnScaleOther;
  int factor = kFactorOne;
  int local = kLocalIterated;
  int other = kOtherIterated;
  bool invert = false;
};

// The bound texture. Level offsets and sizes are worked out once when the source is set, because
// FetchTexel needs them for each texel it reads. When direct is set, the texture memory fields are
// not consulted.
struct Texture {
  uint32_t start = 0;
  GlideTexInfo info;
  bool valid = false;
  uint32_t levelOffset[9] = {};  // from the start, by LOD
  int levelWidth[9] = {};
  int levelHeight[9] = {};
  // A texture of 16-bit texels outside texture memory (the Direct3D device's), addressed in
  // texels and wrapped at any size.
  const triangles::EngineTexture* direct = nullptr;
};

// Everything one drawing context needs. The colour and depth vectors are empty until the window
// opens, so code that indexes them must check open first or be drawing into a target.
struct Device {
  bool initialised = false;
  bool open = false;
  bool active = false;
  std::vector<uint16_t> colour[2];
  std::vector<uint16_t> depth;
  // Index of the shown buffer in colour; the back buffer is front ^ 1. A swap flips this index and
  // copies no pixels.
  int front = 0;

  uint32_t constant = 0xFFFFFFFFu;
  CombineUnit colourUnit;
  CombineUnit alphaUnit{kFnScaleOther, kFactorOne, kLocalIterated, kOtherIterated, false};
  // Source and destination factors for colour, then the same pair for alpha. The default of one
  // and zero replaces the destination pixel.
  int blend[4] = {kBlendOne, kBlendZero, kBlendOne, kBlendZero};
  bool textureZero = false;  // the texture unit passes zero instead of its texel
  bool chromaOn = false;
  uint32_t chromaKey = 0;
  int fogMode = 0;
  uint32_t fogColour = 0;
  uint8_t fogTable[kFogTableSize] = {};
  int depthMode = kDepthOff;
  int depthFunction = 1;
  bool depthMask = false;
  int32_t depthBias = 0;
  // Minimums are inside the window and maximums outside it. Filling code relies on 0 <= min <= max
  // <= the buffer's size, which the setters enforce.
  int clipMinX = 0, clipMinY = 0, clipMaxX = kScreenWidth, clipMaxY = kScreenHeight;

  std::vector<uint8_t> textureMemory = std::vector<uint8_t>(kTextureMemoryBytes, 0);
  uint32_t texturePalette[256] = {};
  Texture source;
  int mipmapMode = 0;
  bool bilinearMinify = false;
  bool bilinearMagnify = false;
  bool clampS = false, clampT = false;

  // Set while another device's surface is drawn into instead of the board's buffers.
  const triangles::EngineTarget* target = nullptr;
  bool texelKeyed = false;  // the last texel fetched from a direct texture was the key
};

Device gDevice;
// The engine state the Direct3D device draws with; the board's own stays untouched.
Device gEngine;
// The context that D() returns. It points at the board except while plat::triangles::DrawTriangle
// runs, which switches it and puts it back; being one shared global, it allows one draw at a time.
Device* gCurrent = &gDevice;
inline Device& D() { return *gCurrent; }
BoardConfig gBoard;
BoardStats gStats;

// ---- Texture layout ----

int LevelWidth(int lod, int aspect) {
  // Level 0 is 256 texels along the longer side and each further level halves it, down to 1 at
  // level 8. Aspect 3 is square, lower values are wide and higher ones tall: aspect 1 at level 0
  // gives 256 by 64, aspect 5 gives 64 by 256. The short side never drops below 1.
  const int longSide = 256 >> std::clamp(lod, 0, 8);
  return aspect <= 3 ? longSide : std::max(1, longSide >> std::min(aspect - 3, 3));
}
int LevelHeight(int lod, int aspect) {
  const int longSide = 256 >> std::clamp(lod, 0, 8);
  return aspect >= 3 ? longSide : std::max(1, longSide >> std::min(3 - aspect, 3));
}
// Format numbers from 8 upwards take two bytes a texel, lower ones a single byte.
int TexelBytes(int format) { return format >= 8 ? 2 : 1; }
uint32_t LevelBytes(int lod, int aspect, int format) {
  return static_cast<uint32_t>(LevelWidth(lod, aspect) * LevelHeight(lod, aspect) *
                               TexelBytes(format));
}
// Levels count downwards in size, so the smallest level has the higher number and must not be
// below the largest one.
bool ValidInfo(int smallLod, int largeLod, int aspect) {
  return largeLod >= 0 && largeLod <= 8 && smallLod >= largeLod && smallLod <= 8 && aspect >= 0 &&
         aspect <= 6;
}
// Bytes from the texture's start to its level lod.
uint32_t LevelOffset(int largeLod, int lod, int aspect, int format) {
  // Levels lie one after another, largest first. For a square one-byte texture starting at level
  // 0, level 2 begins at 65536 + 16384 = 81920. Passing the smallest level plus one gives the size
  // of the whole chain.
  uint32_t offset = 0;
  for (int l = largeLod; l < lod; ++l) offset += LevelBytes(l, aspect, format);
  return offset;
}
bool CopyIntoTextureMemory(uint32_t address, const void* data, uint32_t bytes) {
  Device& d = D();
  // The address is compared first, so that the subtraction cannot wrap below zero; adding address
  // and bytes instead could overflow 32 bits and let a huge download through.
  if (!data || address > kTextureMemoryBytes || bytes > kTextureMemoryBytes - address) {
    DebugPrintf("Glide: a download of %u bytes at 0x%X leaves texture memory; refused\n", bytes,
                address);
    return false;
  }
  std::memcpy(d.textureMemory.data() + address, data, bytes);
  ++gStats.downloads;
  return true;
}

uint32_t FetchDirectTexel(const triangles::EngineTexture& t, int x, int y) {
  // The remainder of a negative number is negative in C++, so it is moved up by one size: x = -1
  // in a texture 24 wide gives -1, then 23. A mask would work only for powers of two, which these
  // sizes need not be.
  x %= t.width;
  y %= t.height;
  if (x < 0) x += t.width;
  if (y < 0) y += t.height;
  const uint16_t p =
      t.texels[static_cast<size_t>(y) * static_cast<size_t>(t.pitch) + static_cast<size_t>(x)];
  // The key is compared with the raw 16-bit texel, before expansion could make it differ from the
  // key's own bits. The result goes into the device because the return value has no room for it;
  // ShadePixel reads it after sampling.
  D().texelKeyed = t.keyed && p == t.key;
  // Copies the top bits into the freed low bits, so that the largest value becomes exactly 255: 31
  // gives 248 | 7 and 63 gives 252 | 3, while 4 bits use 15 x 17.
  auto expand = [](uint32_t v, int bits) {
    return bits == 4 ? v * 17u : bits == 5 ? (v << 3) | (v >> 2) : (v << 2) | (v >> 4);
  };
  switch (t.format) {
    case triangles::kTexels1555:
      return ((p & 0x8000u) ? 0xFF000000u : 0u) | expand((p >> 10) & 31u, 5) << 16 |
             expand((p >> 5) & 31u, 5) << 8 | expand(p & 31u, 5);
    case triangles::kTexels4444:
      return expand(p >> 12, 4) << 24 | expand((p >> 8) & 15u, 4) << 16 |
             expand((p >> 4) & 15u, 4) << 8 | expand(p & 15u, 4);
    default:
      return 0xFF000000u | expand(p >> 11, 5) << 16 | expand((p >> 5) & 63u, 6) << 8 |
             expand(p & 31u, 5);
  }
}

// Returns the texel as ARGB. Coordinates may lie outside the level, as the bilinear filter asks
// for neighbours beyond the border; they are clamped or wrapped here.
uint32_t FetchTexel(const Texture& t, int lod, int x, int y) {
  const Device& d = D();
  if (t.direct) return FetchDirectTexel(*t.direct, x, y);
  lod = std::clamp(lod, 0, 8);
  const int w = t.levelWidth[lod], h = t.levelHeight[lod];
  // Wrapping by mask needs a power-of-two size, which LevelWidth and LevelHeight give. It handles
  // negatives too: -1 & 255 is 255.
  x = d.clampS ? std::clamp(x, 0, w - 1) : (x & (w - 1));
  y = d.clampT ? std::clamp(y, 0, h - 1) : (y & (h - 1));
  const int bytes = TexelBytes(t.info.format);
  const uint64_t address = static_cast<uint64_t>(t.start) + t.levelOffset[lod] +
                           static_cast<uint64_t>(y * w + x) * static_cast<uint64_t>(bytes);
  // A source may be set near the end of texture memory so that part of its levels lies past it.
  // Such texels read as zero rather than from beyond the vector; 64-bit arithmetic keeps the
  // address from wrapping first.
  if (address + static_cast<uint64_t>(bytes) > kTextureMemoryBytes) return 0;
  const uint8_t* p = d.textureMemory.data() + address;
  switch (t.info.format) {
    case kTexFormatAlpha8:
      return (static_cast<uint32_t>(p[0]) << 24) | 0x00FFFFFFu;
    case kTexFormatPalette8:
      // The palette entry is used whole, its top byte becoming the alpha, whereas the next format
      // takes alpha from the texel's second byte and just the colour from the palette.
      return d.texturePalette[p[0]];
    case kTexFormatAlphaPal88:
      return (static_cast<uint32_t>(p[1]) << 24) | (d.texturePalette[p[0]] & 0x00FFFFFFu);
    default:
      return 0;
  }
}

// With the chroma key on, a texel of the key's colour is no texel at all: the filter mixes
// only the others, so paint keyed out of a texture keeps its own colour to its edge instead of
// taking on the key's. Where the keyed texels outweigh the rest the fragment is keyed out.
bool IsKeyTexel(uint32_t argb) {
  const Device& d = D();
  return d.chromaOn && (argb & 0x00FFFFFFu) == (d.chromaKey & 0x00FFFFFFu);
}

Colour SampleBilinear(const Texture& t, int lod, float u, float v, bool* keyed) {
  // Texel centres lie at half coordinates, so the sample point moves back by half a texel before
  // it is split. For u = 10.25, x is 9.75: texel 9 has weight 0.25 and texel 10 has 0.75.
  const float x = u - 0.5f, y = v - 0.5f;
  const float fx0 = std::floor(x), fy0 = std::floor(y);
  const int x0 = static_cast<int>(fx0), y0 = static_cast<int>(fy0);
  const float fx = x - fx0, fy = y - fy0;
  const uint32_t texels[4] = {FetchTexel(t, lod, x0, y0), FetchTexel(t, lod, x0 + 1, y0),
                              FetchTexel(t, lod, x0, y0 + 1), FetchTexel(t, lod, x0 + 1, y0 + 1)};
  const float weights[4] = {(1 - fx) * (1 - fy), fx * (1 - fy), (1 - fx) * fy, fx * fy};
  Colour sum;
  float kept = 0.0f;
  for (int i = 0; i < 4; ++i) {
    if (IsKeyTexel(texels[i])) continue;
    const Colour c = FromArgb(texels[i]);
    sum = {sum.r + c.r * weights[i], sum.g + c.g * weights[i], sum.b + c.b * weights[i],
           sum.a + c.a * weights[i]};
    // Sums the weight of the texels that were not keyed. With one keyed texel of weight 0.25, kept
    // is 0.75 and the fragment stays; dividing by 0.75 below restores full brightness, where the
    // bare sum would darken the edge. At exactly 0.5 the fragment is still kept.
    kept += weights[i];
  }
  *keyed = kept < 0.5f;
  if (*keyed || kept <= 0.0f) return sum;
  return {sum.r / kept, sum.g / kept, sum.b / kept, sum.a / kept};
}

// ---- The pixel pipeline ----

// What the rasteriser hands over for one pixel.
struct Fragment {
  // The vertex colour interpolated to this pixel, clamped to 0..255 before it gets here.
  Colour iterated;
  float ooz = 0;
  float oow = 1;
  float s = 0, t = 0;  // texel coordinates of the largest level
  float lodBias = 0;   // log2 of the texels a pixel step covers
  uint32_t texel = 0;  // filled by the pipeline
};

// Tells whether either combine unit would read the texel, so that sampling can be skipped
// otherwise. An invalid source counts as untextured, whatever the units ask for.
bool UsesTexture() {
  const Device& d = D();
  auto reads = [](const CombineUnit& u) {
    return u.other == kOtherTexture || u.factor == kFactorTextureAlpha ||
           u.factor == kFactorOneMinusTextureAlpha;
  };
  return d.source.valid && (reads(d.colourUnit) || reads(d.alphaUnit));
}

// Picks the level, then the filter. A positive lodBias means that a pixel step covers more than
// one texel, which selects the minifying filter and, with mipmapping on, may select a smaller
// level.
Colour SampleTexture(const Fragment& f, bool* keyed) {
  const Device& d = D();
  const Texture& t = d.source;
  int lod = t.info.largeLod;
  const bool minifying = f.lodBias > 0.0f;
  if (d.mipmapMode != 0 && minifying) {
    // Rounds to the nearest level and stays within those the texture has. With largeLod 2 and
    // lodBias 1.4 the level is 3, and the scale below becomes 2, since level 3 is half the size
    // the coordinates refer to.
    lod = std::clamp(t.info.largeLod + static_cast<int>(std::floor(f.lodBias + 0.5f)),
                     t.info.largeLod, t.info.smallLod);
  }
  const float scale = static_cast<float>(1 << (lod - t.info.largeLod));
  const float u = f.s / scale, v = f.t / scale;
  if (minifying ? d.bilinearMinify : d.bilinearMagnify) return SampleBilinear(t, lod, u, v, keyed);
  const uint32_t texel =
      FetchTexel(t, lod, static_cast<int>(std::floor(u)), static_cast<int>(std::floor(v)));
  *keyed = IsKeyTexel(texel);
  return FromArgb(texel);
}

// Turns a factor number into a multiplier. For the alpha unit the caller passes the local alpha as
// both local and localAlpha, so the two factors agree there.
float FactorOf(int factor, float local, float localAlpha, float otherAlpha, float textureAlpha) {
  switch (factor) {
    case kFactorZero:
      return 0.0f;
    case kFactorLocal:
      return local / 255.0f;
    case kFactorOtherAlpha:
      return otherAlpha / 255.0f;
    case kFactorLocalAlpha:
      return localAlpha / 255.0f;
    case kFactorTextureAlpha:
      return textureAlpha / 255.0f;
    case kFactorOne:
      return 1.0f;
    case kFactorOneMinusLocal:
      return 1.0f - local / 255.0f;
    case kFactorOneMinusOtherAlpha:
      return 1.0f - otherAlpha / 255.0f;
    case kFactorOneMinusLocalAlpha:
      return 1.0f - localAlpha / 255.0f;
    case kFactorOneMinusTextureAlpha:
      return 1.0f - textureAlpha / 255.0f;
    default:
      return 0.0f;
  }
}

// Works on one channel and does not clamp: adding can exceed 255 and subtracting can go below
// zero, so callers apply Clamp255 before inverting or storing.
float CombineOf(int function, float f, float local, float other, float localAlpha) {
  switch (function) {
    case kFnZero:
      return 0.0f;
    case kFnLocal:
      return local;
    case kFnLocalAlpha:
      return localAlpha;
    case kFnScaleOther:
      return f * other;
    case kFnScaleOtherAddLocal:
      return f * other + local;
    case kFnScaleOtherAddLocalAlpha:
      return f * other + localAlpha;
    case kFnScaleOtherMinusLocal:
      return f * (other - local);
    case kFnScaleOtherMinusLocalAddLocal:
      return f * (other - local) + local;
    case kFnScaleOtherMinusLocalAddLocalAlpha:
      return f * (other - local) + localAlpha;
    case kFnScaleMinusLocalAddLocal:
      return local - f * local;
    case kFnScaleMinusLocalAddLocalAlpha:
      return localAlpha - f * local;
    default:
      return 0.0f;
  }
}

float Clamp255(float v) { return std::clamp(v, 0.0f, 255.0f); }

// The colour and alpha combine units on one fragment.
Colour Combine(const Fragment& f, const Colour& texture) {
  const Device& d = D();
  const Colour constant = FromArgb(d.constant);
  const CombineUnit& au = d.alphaUnit;
  // Local alpha is chosen by the alpha unit, yet the colour unit reads it too, in its local-alpha
  // functions and factors. That is why the alpha inputs are settled before the colour.
  const float alphaLocal = au.local == kLocalConstant ? constant.a : f.iterated.a;
  const float alphaOther = au.other == kOtherTexture    ? texture.a
                           : au.other == kOtherConstant ? constant.a
                                                        : f.iterated.a;
  float alpha = Clamp255(
      CombineOf(au.function, FactorOf(au.factor, alphaLocal, alphaLocal, alphaOther, texture.a),
                alphaLocal, alphaOther, alphaLocal));
  // Inversion follows clamping, so the result stays within 0..255.
  if (au.invert) alpha = 255.0f - alpha;

  const CombineUnit& cu = d.colourUnit;
  const Colour& local = cu.local == kLocalConstant ? constant : f.iterated;
  const Colour& other = cu.other == kOtherTexture    ? texture
                        : cu.other == kOtherConstant ? constant
                                                     : f.iterated;
  Colour out;
  float* channels[3] = {&out.r, &out.g, &out.b};
  const float locals[3] = {local.r, local.g, local.b};
  const float others[3] = {other.r, other.g, other.b};
  for (int i = 0; i < 3; ++i) {
    // The other alpha comes from the input the colour unit selected, not from the alpha unit's
    // choice. With factor local and other texture, a texel channel of 200 under an iterated 128
    // gives 200 x 128 / 255, about 100.
    const float factor = FactorOf(cu.factor, locals[i], alphaLocal, other.a, texture.a);
    float v = Clamp255(CombineOf(cu.function, factor, locals[i], others[i], alphaLocal));
    if (cu.invert) v = 255.0f - v;
    *channels[i] = v;
  }
  out.a = alpha;
  return out;
}

// Table index i applies from w = 2^(i / 4): 64 entries over the w of the depth range.
float FogIndexToW(int index) { return std::exp2(static_cast<float>(index) / 4.0f); }

// Fog amount of 0..255 for a pixel, interpolated between two table entries by w. For w = 3 the
// position is about 6.3, so entries 6 and 7 apply, at w of about 2.83 and 3.36, and the result
// lies about a third of the way between them.
float FogAmount(float oow) {
  const Device& d = D();
  const float w = oow > 0.0f ? 1.0f / oow : 65536.0f;
  // Written as a negated comparison so that a NaN also ends here instead of reaching the logarithm
  // and the table index.
  if (!(w > 1.0f)) return d.fogTable[0];
  const float position = std::min(4.0f * std::log2(w), static_cast<float>(kFogTableSize - 1));
  // Stops at 62 because entry i + 1 is read as well; for w past the last entry the clamped
  // fraction of 1 then gives entry 63.
  const int i = std::min(static_cast<int>(position), kFogTableSize - 2);
  const float low = FogIndexToW(i), high = FogIndexToW(i + 1);
  const float f = std::clamp((w - low) / (high - low), 0.0f, 1.0f);
  return d.fogTable[i] + (d.fogTable[i + 1] - d.fogTable[i]) * f;
}

// W as a 16-bit depth: a 4-bit exponent and 12 bits of mantissa of w from 1 to 65535, so
// that nearer is smaller over the whole range.
uint16_t EncodeW(float oow) {
  // Zero, negative and NaN values of 1/w count as farthest.
  if (!(oow > 0.0f)) return 0xFFFF;
  const float w = 1.0f / oow;
  if (!(w >= 1.0f)) return 0;
  if (w >= 65536.0f) return 0xFFFF;
  int exponent = 0;
  const float mantissa = std::frexp(w, &exponent);  // w = mantissa x 2^exponent, 0.5 <= m < 1
  const int e = exponent - 1;
  // Spreads the mantissa over 12 bits. For w = 3, frexp gives 0.75 x 2^2, so e is 1 and m is 2048,
  // which makes 6144; w = 1 gives 0. The exponent sits above the mantissa, so comparing the codes
  // as integers orders them by w.
  const int m = std::min(static_cast<int>((mantissa * 2.0f - 1.0f) * 4096.0f), 4095);
  return static_cast<uint16_t>((e << 12) | m);
}

// The new value is on the left of the comparison and the buffer's on the right, so function 1
// keeps nearer pixels when smaller is nearer. Function 7 and unknown numbers let the pixel pass.
bool DepthPasses(uint16_t value, uint16_t stored) {
  switch (D().depthFunction) {
    case 0:
      return false;
    case 1:
      return value < stored;
    case 2:
      return value == stored;
    case 3:
      return value <= stored;
    case 4:
      return value > stored;
    case 5:
      return value != stored;
    case 6:
      return value >= stored;
    default:
      return true;
  }
}

uint16_t FragmentDepth(const Fragment& f) {
  const Device& d = D();
  const int32_t bias = d.depthBias;
  switch (d.depthMode) {
    case kDepthZ:
      // z is clamped before the conversion as well as after adding the bias: an out-of-range float
      // has no defined integer value, and a bias must stop at the ends of the range instead of
      // wrapping round to the other side.
      return static_cast<uint16_t>(
          std::clamp(static_cast<int32_t>(std::clamp(f.ooz, 0.0f, 65535.0f)) + bias, 0, 0xFFFF));
    case kDepthW:
      return static_cast<uint16_t>(
          std::clamp(static_cast<int32_t>(EncodeW(f.oow)) + bias, 0, 0xFFFF));
    default:
      return static_cast<uint16_t>(std::clamp(bias, 0, 0xFFFF));
  }
}

float BlendFactorOf(int factor, const Colour& source, float sourceChannel) {
  switch (factor) {
    case kBlendZero:
      return 0.0f;
    case kBlendSourceAlpha:
      return source.a / 255.0f;
    case kBlendSourceColour:
      return sourceChannel / 255.0f;
    case kBlendDestinationAlpha:
      return 1.0f;  // no alpha buffer: destination alpha is full
    case kBlendOne:
      return 1.0f;
    case kBlendOneMinusSourceAlpha:
      return 1.0f - source.a / 255.0f;
    case kBlendOneMinusSourceColour:
      return 1.0f - sourceChannel / 255.0f;
    // One minus destination alpha arrives here and is rightly zero, as destination alpha counts as
    // full.
    default:
      return 0.0f;
  }
}

Colour Unpack565(uint16_t p) {
  const uint32_t r = p >> 11, g = (p >> 5) & 63, b = p & 31;
  // Repeating the high bits makes full intensity 255. Packing the result again gives the same
  // 5-6-5 value, so reading a pixel for blending loses nothing.
  return {static_cast<float>((r << 3) | (r >> 2)), static_cast<float>((g << 2) | (g >> 4)),
          static_cast<float>((b << 3) | (b >> 2)), 255.0f};
}
uint16_t Pack565(const Colour& c) {
  const uint32_t r = static_cast<uint32_t>(Clamp255(c.r)), g = static_cast<uint32_t>(Clamp255(c.g)),
                 b = static_cast<uint32_t>(Clamp255(c.b));
  return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}
uint16_t Pack565(uint32_t argb) { return Pack565(FromArgb(argb)); }

bool Inside(int x, int y) {
  const Device& d = D();
  return x >= d.clipMinX && x < d.clipMaxX && y >= d.clipMinY && y < d.clipMaxY;
}

// While a target is set, drawing goes to its surface instead of the board's own buffer, whose
// vectors are empty in the Direct3D device.
uint16_t* BackBuffer() {
  Device& d = D();
  return d.target ? d.target->colour : d.colour[d.front ^ 1].data();
}

// One fragment through texture, chroma key, combine, fog, depth and blending into the back
// buffer; the clip window is tested by the caller.
void ShadePixel(int x, int y, const Fragment& f) {
  Device& d = D();
  // Colour and depth of a target can have different strides, so this index serves the colour
  // buffer, and for depth only the board's own buffer, which shares the screen width.
  const int index = d.target ? y * d.target->colourStride + x : y * kScreenWidth + x;
  uint16_t* depthCell = nullptr;
  uint16_t depthValue = 0;
  if (d.depthMode != kDepthOff) {
    depthCell = d.target ? d.target->depth + y * d.target->depthStride + x : d.depth.data() + index;
    depthValue = FragmentDepth(f);
    // Testing before sampling spares hidden pixels the texture work. The new depth is not stored
    // yet, because a chroma key may still drop the pixel, which must then leave the depth buffer
    // as it was.
    if (!DepthPasses(depthValue, *depthCell)) return;
  }
  Colour texture;
  const bool textured = UsesTexture();
  // The key is tested on the texels, so that shading never hides a keyed texel.
  bool keyed = false;
  if (textured) {
    texture = SampleTexture(f, &keyed);
    if (d.textureZero) {
      // The texture unit outputs black here, so the key is tested against black and not against
      // the texel that was fetched.
      texture = Colour{};
      keyed = IsKeyTexel(0);
    }
  }
  Colour out = Combine(f, texture);
  if (!textured)
    keyed = IsKeyTexel((static_cast<uint32_t>(out.r) << 16) | (static_cast<uint32_t>(out.g) << 8) |
                       static_cast<uint32_t>(out.b));
  if (keyed) return;
  // texelKeyed keeps its value from the last direct fetch, so it says something about this pixel
  // only when the pixel was textured.
  if (d.texelKeyed && textured) return;
  if (d.fogMode != 0) {
    const Colour fog = FromArgb(d.fogColour);
    // Iterated alpha carries the fog amount per vertex; the table gives it by w.
    const float amount =
        (d.fogMode == kFogIteratedAlpha ? f.iterated.a : FogAmount(f.oow)) / 255.0f;
    // Moves the colour towards the fog colour: amount 0 leaves it and amount 1 replaces it. Output
    // alpha is untouched, so blending still uses the combined alpha.
    out.r += (fog.r - out.r) * amount;
    out.g += (fog.g - out.g) * amount;
    out.b += (fog.b - out.b) * amount;
  }
  uint16_t* pixel = BackBuffer() + index;
  // Replacing needs no read of the destination, so that case is skipped. With source alpha and one
  // minus source alpha, alpha 128, source 200 and destination 100 give about 100.4 + 49.8 = 150.
  // Writing out.r does not disturb the later channels, as their factors read out.a and their own
  // channel.
  if (d.blend[0] != kBlendOne || d.blend[1] != kBlendZero) {
    const Colour dst = Unpack565(*pixel);
    out.r = out.r * BlendFactorOf(d.blend[0], out, out.r) +
            dst.r * BlendFactorOf(d.blend[1], out, out.r);
    out.g = out.g * BlendFactorOf(d.blend[0], out, out.g) +
            dst.g * BlendFactorOf(d.blend[1], out, out.g);
    out.b = out.b * BlendFactorOf(d.blend[0], out, out.b) +
            dst.b * BlendFactorOf(d.blend[1], out, out.b);
  }
  *pixel = Pack565(out);
  // Depth is stored only for pixels that were really drawn, and not at all with depth mode off,
  // since depthCell is then null.
  if (depthCell && d.depthMask) *depthCell = depthValue;
}

// ---- Triangles ----

// Linear functions of the screen position, v = base + dx x + dy y.
struct Plane {
  double base = 0, dx = 0, dy = 0;
  double At(double x, double y) const { return base + dx * x + dy * y; }
};

struct Planes {
  Plane r, g, b, a, ooz, oow, sow, tow, q;
};

// Finds the plane through three vertex values by Cramer's rule. inverseArea must be one over the
// signed doubled area of the same vertices in the same order, so either winding works. For (0,0),
// (10,0), (0,10) with values 0, 100, 50, dx is 10 and dy is 5, which gives 75 at (5,5).
Plane PlaneOf(const GlideVertex& v0, const GlideVertex& v1, const GlideVertex& v2, float f0,
              float f1, float f2, double inverseArea) {
  const double x1 = v1.x - v0.x, y1 = v1.y - v0.y, x2 = v2.x - v0.x, y2 = v2.y - v0.y;
  const double d1 = static_cast<double>(f1) - f0, d2 = static_cast<double>(f2) - f0;
  Plane p;
  p.dx = (d1 * y2 - d2 * y1) * inverseArea;
  p.dy = (d2 * x1 - d1 * x2) * inverseArea;
  p.base = f0 - p.dx * v0.x - p.dy * v0.y;
  return p;
}

// Expects a, b, c and inverse by those names where it is used, which is why it exists only around
// PlanesOf.
#define KESTRO_PLANE(field) PlaneOf(a, b, c, a.field, b.field, c.field, inverse)
Planes PlanesOf(const GlideVertex& a, const GlideVertex& b, const GlideVertex& c, double inverse) {
  Planes p;
  p.r = KESTRO_PLANE(r);
  p.g = KESTRO_PLANE(g);
  p.b = KESTRO_PLANE(b);
  p.a = KESTRO_PLANE(a);
  p.ooz = KESTRO_PLANE(ooz);
  p.oow = KESTRO_PLANE(oow);
  // sow, tow and q are linear across the screen, while s and t are not. These three are
  // interpolated and the division waits for FragmentAt, which keeps textures correct in
  // perspective.
  p.sow = KESTRO_PLANE(tmu[0].sow);
  p.tow = KESTRO_PLANE(tmu[0].tow);
  p.q = KESTRO_PLANE(tmu[0].oow);
  return p;
}
#undef KESTRO_PLANE

// Texel coordinates of the largest level for s and t of 0..256 along the longer side.
float TexelScale() {
  const Texture& t = D().source;
  // Coordinates for a direct texture are already in texels. Otherwise a largest level of 2 is 64
  // texels long, the scale is 0.25, and s = 128 means texel 32.
  if (t.direct) return 1.0f;
  return static_cast<float>(256 >> std::clamp(t.info.largeLod, 0, 8)) / 256.0f;
}

Fragment FragmentAt(const Planes& p, double x, double y, bool textured) {
  Fragment f;
  f.iterated = {static_cast<float>(p.r.At(x, y)), static_cast<float>(p.g.At(x, y)),
                static_cast<float>(p.b.At(x, y)), static_cast<float>(p.a.At(x, y))};
  // Rounding of the edges can place a pixel centre slightly outside the triangle, where the plane
  // runs past the vertex values, so the colours are brought back into range.
  f.iterated.r = Clamp255(f.iterated.r);
  f.iterated.g = Clamp255(f.iterated.g);
  f.iterated.b = Clamp255(f.iterated.b);
  f.iterated.a = Clamp255(f.iterated.a);
  f.ooz = static_cast<float>(p.ooz.At(x, y));
  f.oow = static_cast<float>(p.oow.At(x, y));
  if (textured) {
    const double q = p.q.At(x, y);
    // With q at zero there is no texture position; s and t stay at 0 and no division takes place.
    if (q != 0.0) {
      const double scale = TexelScale();
      const double inverseQ = 1.0 / q;
      const double s = p.sow.At(x, y) * inverseQ, t = p.tow.At(x, y) * inverseQ;
      f.s = static_cast<float>(s * scale);
      f.t = static_cast<float>(t * scale);
      // The level and the filter choice need the texels per pixel only when they differ.
      const Device& d = D();
      // Leaving lodBias at 0 has no effect on the result here, as the level is fixed and both
      // filters are the same.
      if (d.mipmapMode == 0 && d.bilinearMinify == d.bilinearMagnify) return f;
      // Texels per pixel step, from the derivatives of s = sow / q.
      const double dsx = (p.sow.dx - s * p.q.dx) / q, dsy = (p.sow.dy - s * p.q.dy) / q;
      // Quotient rule with s and t already divided: the change of tow / q is (dtow - t dq) / q.
      // The largest of the four rates decides, so rho = 4 texels a pixel gives a lodBias of 2.
      const double dtx = (p.tow.dx - t * p.q.dx) / q, dty = (p.tow.dy - t * p.q.dy) / q;
      const double rho = scale * std::max(std::max(std::fabs(dsx), std::fabs(dsy)),
                                          std::max(std::fabs(dtx), std::fabs(dty)));
      f.lodBias = rho > 0.0 ? static_cast<float>(std::log2(rho)) : 0.0f;
    }
  }
  return f;
}

// Positions as 16.16 values relative to pixel centres, so that the pixel whose centre lies
// on the triangle's left or top edge is drawn and the one on its right or bottom edge is
// not; edges step as the software rasteriser steps them, so both cover the same pixels.
struct FixedVertex {
  int64_t x = 0, y = 0;
  // Rounds up to the first row whose centre is at or below the vertex. A vertex at y = 10.5 is
  // stored as 10.0 and gives row 10; one at 10.6 gives row 11.
  int64_t Row() const { return (y + 0xFFFF) >> 16; }
};
// Keeps positions small enough that 16.16 values and their differences fit easily into 64 bits.
constexpr double kCoordinateLimit = 1 << 20;

bool ToFixed(const GlideVertex& v, FixedVertex* out) {
  // The negated comparisons also refuse NaN, which would pass a plain test for being too large.
  if (!(std::fabs(v.x) < kCoordinateLimit) || !(std::fabs(v.y) < kCoordinateLimit)) return false;
  out->x = std::llround((static_cast<double>(v.x) - 0.5) * 65536.0);
  out->y = std::llround((static_cast<double>(v.y) - 0.5) * 65536.0);
  return true;
}

struct Edge {
  int64_t x = 0, step = 0;
};

int64_t TruncToInt(double v) { return static_cast<int64_t>(v); }

// Prepares an edge for stepping by rows: x at the first row centre, and the change in x per row.
// An edge from (0, 2.25) to (8, 6.25) in these coordinates has step 2 and starts at 0 + 2 x 0.75 =
// 1.5 on row 3. A level edge gets step 0, as no row lies between its ends.
Edge EdgeOf(const FixedVertex& top, const FixedVertex& bottom) {
  Edge e;
  const int64_t dy = bottom.y - top.y;
  const float inverseHeight =
      dy != 0 ? static_cast<float>(65536.0 / static_cast<double>(dy)) : 0.0f;
  // The distance down to the next row centre, as a fraction of a row. Unsigned arithmetic keeps
  // the fraction right for negative y as well.
  const float prestep = static_cast<float>(
      static_cast<double>((0u - static_cast<uint32_t>(top.y)) & 0xFFFFu) * (1.0 / 65536.0));
  const double exact = static_cast<double>(inverseHeight) * static_cast<double>(bottom.x - top.x);
  // The narrowing of inverseHeight to float and the truncation here decide which pixels an edge
  // covers; more exact arithmetic would shift some spans by a pixel.
  e.step = TruncToInt(exact);
  e.x = top.x + TruncToInt(exact * static_cast<double>(prestep));
  return e;
}

// Used for both ends of a span, with the right end left out. A span from 3.0 to 6.0 covers pixels
// 3, 4 and 5, and a neighbour beginning at 6.0 starts with pixel 6, so neither a gap nor a double
// pixel appears.
int64_t CeilPixel(int64_t fixed) { return (fixed + 0xFFFF) >> 16; }

// Fills rows from fromRow up to, not including, toRow between two edges whose x values hold at
// edgeRow. The clip window is applied here, which ShadePixel depends on.
void FillRows(int64_t fromRow, int64_t toRow, Edge left, Edge right, int64_t edgeRow,
              const Planes& planes, bool textured) {
  const Device& d = D();
  const int64_t first = std::max<int64_t>(fromRow, d.clipMinY);
  const int64_t last = std::min<int64_t>(toRow, d.clipMaxY);
  for (int64_t row = first; row < last; ++row) {
    // Counting from edgeRow instead of the first visible row lets rows above the clip window be
    // skipped without stepping the edges through them.
    const int64_t k = row - edgeRow;
    const int64_t lx = left.x + k * left.step, rx = right.x + k * right.step;
    const int64_t x0 = std::max<int64_t>(CeilPixel(lx), d.clipMinX);
    const int64_t x1 = std::min<int64_t>(CeilPixel(rx), d.clipMaxX);
    for (int64_t x = x0; x < x1; ++x) {
      // The planes were built from vertex positions without the half-pixel shift of FixedVertex,
      // so the pixel centre's half is added back.
      const Fragment f = FragmentAt(planes, static_cast<double>(x) + 0.5,
                                    static_cast<double>(row) + 0.5, textured);
      ShadePixel(static_cast<int>(x), static_cast<int>(row), f);
    }
  }
}

// Draws either winding; there is no culling. Null vertices, a closed device, coordinates out of
// range and triangles without area draw nothing, though the board's count includes those refused
// after the first test.
void DrawTriangle(const GlideVertex* a, const GlideVertex* b, const GlideVertex* c) {
  Device& d = D();
  if (!d.open || !a || !b || !c) return;
  if (!d.target) ++gStats.triangles;
  const double area = (static_cast<double>(b->x) - a->x) * (static_cast<double>(c->y) - a->y) -
                      (static_cast<double>(c->x) - a->x) * (static_cast<double>(b->y) - a->y);
  // PlanesOf needs one over the area, so zero, infinity and NaN must stop here.
  if (area == 0.0 || !std::isfinite(area)) return;
  FixedVertex fa, fb, fc;
  if (!ToFixed(*a, &fa) || !ToFixed(*b, &fb) || !ToFixed(*c, &fc)) return;
  const Planes planes = PlanesOf(*a, *b, *c, 1.0 / area);
  const bool textured = UsesTexture();

  // Sorted top to bottom; the long edge runs from the first to the last.
  const FixedVertex* v[3] = {&fa, &fb, &fc};
  std::sort(v, v + 3, [](const FixedVertex* p, const FixedVertex* q) { return p->y < q->y; });
  const FixedVertex &top = *v[0], &mid = *v[1], &bottom = *v[2];
  // Computed again from the rounded positions, because a very thin triangle can have an area in
  // float and none after rounding. For top (0,0), middle (-5,5) and bottom (0,10) it is -50, so
  // the middle vertex is on the left.
  const double cross = static_cast<double>(mid.x - top.x) * static_cast<double>(bottom.y - top.y) -
                       static_cast<double>(mid.y - top.y) * static_cast<double>(bottom.x - top.x);
  if (cross == 0.0) return;
  // Screen y runs downwards: a negative cross product puts the middle vertex left of the
  // long edge.
  const bool midOnLeft = cross < 0.0;
  const Edge longEdge = EdgeOf(top, bottom);
  const Edge upper = EdgeOf(top, mid);
  const Edge lower = EdgeOf(mid, bottom);
  const int64_t topRow = top.Row(), midRow = mid.Row(), bottomRow = bottom.Row();
  if (midOnLeft) {
    FillRows(topRow, midRow, upper, longEdge, topRow, planes, textured);
    // The long edge keeps stepping from its own first row.
    Edge longAtMid = longEdge;
    // Moves the long edge to the middle row, so that both edges given to the lower half hold at
    // the same edgeRow.
    longAtMid.x += (midRow - topRow) * longEdge.step;
    FillRows(midRow, bottomRow, lower, longAtMid, midRow, planes, textured);
  } else {
    FillRows(topRow, midRow, longEdge, upper, topRow, planes, textured);
    Edge longAtMid = longEdge;
    longAtMid.x += (midRow - topRow) * longEdge.step;
    FillRows(midRow, bottomRow, longAtMid, lower, midRow, planes, textured);
  }
}

// ---- Points and lines ----

Fragment FragmentOfVertex(const GlideVertex& v, bool textured) {
  Fragment f;
  f.iterated = {Clamp255(v.r), Clamp255(v.g), Clamp255(v.b), Clamp255(v.a)};
  f.ooz = v.ooz;
  f.oow = v.oow;
  if (textured && v.tmu[0].oow != 0.0f) {
    f.s = v.tmu[0].sow / v.tmu[0].oow * TexelScale();
    f.t = v.tmu[0].tow / v.tmu[0].oow * TexelScale();
  }
  return f;
}

// Reads a vertex as 15 consecutive floats starting at x, so GlideVertex must keep that layout.
// sow, tow and oow are mixed before FragmentOfVertex divides them, which gives lines
// perspective-correct texturing.
GlideVertex Lerp(const GlideVertex& a, const GlideVertex& b, float t) {
  const float* pa = &a.x;
  const float* pb = &b.x;
  GlideVertex out;
  float* po = &out.x;
  for (int i = 0; i < 15; ++i) po[i] = pa[i] + (pb[i] - pa[i]) * t;
  return out;
}

void DrawPoint(const GlideVertex* p) {
  if (!D().open || !p || !(std::fabs(p->x) < kCoordinateLimit) ||
      !(std::fabs(p->y) < kCoordinateLimit))
    return;
  // floor picks the pixel that contains the point. A plain cast would round -0.5 to 0 and draw a
  // point lying just outside the screen.
  const int x = static_cast<int>(std::floor(p->x)), y = static_cast<int>(std::floor(p->y));
  if (!Inside(x, y)) return;
  ShadePixel(x, y, FragmentOfVertex(*p, UsesTexture()));
}

// One pixel per step along the major axis, from the first end up to, not including, the
// last, at the pixel centres' crossings.
void DrawLine(const GlideVertex* a, const GlideVertex* b) {
  if (!D().open || !a || !b) return;
  for (const GlideVertex* v : {a, b}) {
    if (!(std::fabs(v->x) < kCoordinateLimit) || !(std::fabs(v->y) < kCoordinateLimit)) return;
  }
  // Moves pixel centres onto whole numbers. A line from (0.5, 0.5) to (4.5, 2.5) runs from 0 to 4
  // in x and draws (0,0), (1,1), (2,1) and (3,2); the last end is left for the next line of a
  // strip, so a joint is not blended twice.
  const double x0 = a->x - 0.5, y0 = a->y - 0.5, x1 = b->x - 0.5, y1 = b->y - 0.5;
  const double dx = x1 - x0, dy = y1 - y0;
  const bool xMajor = std::fabs(dx) >= std::fabs(dy);
  const double start = xMajor ? x0 : y0, end = xMajor ? x1 : y1;
  const double length = end - start;
  if (length == 0.0) return;
  const bool textured = UsesTexture();
  const double direction = length > 0 ? 1.0 : -1.0;
  // Steps whose major coordinate lies in [start, end) going forwards, (end, start] backwards.
  const int64_t first = direction > 0 ? static_cast<int64_t>(std::ceil(start))
                                      : static_cast<int64_t>(std::floor(start));
  const int64_t count = static_cast<int64_t>(std::ceil(std::fabs(length) - 1e-9));
  // The count is an upper bound with one step to spare; the comparison with end is what stops the
  // line, so rounding in count cannot drop the last pixel.
  for (int64_t i = 0; i < count + 1; ++i) {
    const double major = static_cast<double>(first) + direction * static_cast<double>(i);
    if (direction > 0 ? major >= end : major <= end) break;
    const double t = (major - start) / length;
    const double minor = (xMajor ? y0 + dy * t : x0 + dx * t);
    const int64_t m = static_cast<int64_t>(std::floor(minor + 0.5));
    const int px = static_cast<int>(xMajor ? static_cast<int64_t>(major) : m);
    const int py = static_cast<int>(xMajor ? m : static_cast<int64_t>(major));
    // Skips rather than stops, as a line may enter the clip window later.
    if (!Inside(px, py)) continue;
    ShadePixel(px, py, FragmentOfVertex(Lerp(*a, *b, static_cast<float>(t)), textured));
  }
}

void DrawFanList(int count, const GlideVertex* list) {
  if (!list) return;
  // The first vertex is shared by every triangle: four vertices give 0-1-2 and 0-2-3. Fewer than
  // three draw nothing.
  for (int i = 1; i + 1 < count; ++i) DrawTriangle(&list[0], &list[i], &list[i + 1]);
}

// Passes the front buffer to the display without copying it first. Does nothing unless the window
// is open and output is active, so swaps made while inactive change buffers silently.
void ShowFront() {
  Device& d = D();
  if (!d.active || !d.open) return;
  display::ExclusiveFrame frame;
  frame.width = kScreenWidth;
  frame.height = kScreenHeight;
  frame.bpp = 16;
  frame.rgb565 = true;
  frame.pitch = kScreenWidth * 2;
  frame.pixels = d.colour[d.front].data();
  frame.clientArea = true;
  display::PresentExclusive(frame);
  ++gStats.presents;
}

void SetActive(bool on) {
  Device& d = D();
  // Repeated requests stop here, which keeps BeginExclusive and EndExclusive in pairs.
  if (on == d.active) return;
  // Must be set before ShowFront, which tests it; otherwise the screen would not appear until the
  // next swap.
  d.active = on;
  if (on) {
    display::BeginExclusive();
    ShowFront();
  } else {
    display::EndExclusive();
  }
}

// Null for an unknown number or a closed window, which callers turn into a failed call. A pointer
// keeps naming the same memory after a swap, so what was the back buffer is then the front.
uint16_t* BufferOf(int buffer) {
  Device& d = D();
  if (!d.open) return nullptr;
  if (buffer == kAuxBuffer) return d.depth.data();
  if (buffer == 0) return d.colour[d.front].data();
  if (buffer == 1) return d.colour[d.front ^ 1].data();
  return nullptr;
}

// ---- The exported functions ----

void grAADrawLine(const GlideVertex* a, const GlideVertex* b) { DrawLine(a, b); }
void grAADrawPoint(const GlideVertex* p) { DrawPoint(p); }
void grAADrawPolygonVertexList(int count, const GlideVertex* list) { DrawFanList(count, list); }
void grAADrawTriangle(const GlideVertex* a, const GlideVertex* b, const GlideVertex* c, int, int,
                      int) {
  DrawTriangle(a, b, c);
}
void grAlphaBlendFunction(int rgbSource, int rgbDestination, int alphaSource,
                          int alphaDestination) {
  int* blend = D().blend;
  blend[0] = rgbSource;
  blend[1] = rgbDestination;
  blend[2] = alphaSource;
  blend[3] = alphaDestination;
  ++gStats.stateCalls;
}
void grAlphaCombine(int function, int factor, int local, int other, int invert) {
  D().alphaUnit = {function, factor, local, other, invert != 0};
  ++gStats.stateCalls;
}
// Clears inside the clip window only, and the depth buffer only while depth writes are enabled.
// The alpha argument has no use, as there is no alpha buffer.
void grBufferClear(uint32_t colour, uint8_t, uint16_t depth) {
  Device& d = D();
  if (!d.open) return;
  ++gStats.clears;
  const uint16_t pixel = Pack565(colour);
  uint16_t* back = BackBuffer();
  for (int y = d.clipMinY; y < d.clipMaxY; ++y) {
    std::fill_n(back + y * kScreenWidth + d.clipMinX, d.clipMaxX - d.clipMinX, pixel);
    if (d.depthMask)
      std::fill_n(d.depth.data() + y * kScreenWidth + d.clipMinX, d.clipMaxX - d.clipMinX, depth);
  }
}
// Swaps happen at once here: none is ever pending.
int grBufferNumPending() { return 0; }
// The interval is ignored; waiting is left to the display. The new back buffer still holds the
// frame shown before, so a program that needs an empty one must clear it.
void grBufferSwap(int) {
  Device& d = D();
  if (!d.open) return;
  d.front ^= 1;
  ++gStats.swaps;
  ShowFront();
}
void grChromakeyMode(int mode) { D().chromaOn = mode != 0; }
void grChromakeyValue(uint32_t colour) { D().chromaKey = colour; }
// Limits are cut to the screen while still unsigned, so a huge value becomes the screen's edge and
// not a negative number. A maximum below its minimum is raised to it, giving an empty window
// instead of a negative fill count.
void grClipWindow(uint32_t minX, uint32_t minY, uint32_t maxX, uint32_t maxY) {
  Device& d = D();
  d.clipMinX = static_cast<int>(std::min<uint32_t>(minX, kScreenWidth));
  d.clipMinY = static_cast<int>(std::min<uint32_t>(minY, kScreenHeight));
  d.clipMaxX = std::max(d.clipMinX, static_cast<int>(std::min<uint32_t>(maxX, kScreenWidth)));
  d.clipMaxY = std::max(d.clipMinY, static_cast<int>(std::min<uint32_t>(maxY, kScreenHeight)));
}
void grColorCombine(int function, int factor, int local, int other, int invert) {
  D().colourUnit = {function, factor, local, other, invert != 0};
  ++gStats.stateCalls;
}
void grConstantColorValue(uint32_t colour) {
  D().constant = colour;
  ++gStats.stateCalls;
}
void grCullMode(int) {}  // the system never culls
void grDepthBiasLevel(int32_t level) { D().depthBias = level; }
void grDepthBufferFunction(int function) { D().depthFunction = function; }
// Unknown modes turn depth off, which ShadePixel handles without touching the depth buffer.
void grDepthBufferMode(int mode) { D().depthMode = (mode >= 0 && mode <= 4) ? mode : kDepthOff; }
void grDepthMask(bool enable) { D().depthMask = enable; }
void grDitherMode(int) {}  // colours are truncated to 5-6-5, never dithered
void grDrawLine(const GlideVertex* a, const GlideVertex* b) { DrawLine(a, b); }
void grDrawPoint(const GlideVertex* p) { DrawPoint(p); }
void grDrawPolygonVertexList(int count, const GlideVertex* list) { DrawFanList(count, list); }
void grDrawTriangle(const GlideVertex* a, const GlideVertex* b, const GlideVertex* c) {
  DrawTriangle(a, b, c);
}
void grFogColorValue(uint32_t colour) { D().fogColour = colour; }
void grFogMode(int mode) { D().fogMode = mode; }
void grFogTable(const uint8_t* table) {
  if (table) std::memcpy(D().fogTable, table, kFogTableSize);
}
void grGammaCorrectionValue(float) {}
void grGlideInit() { D().initialised = true; }
void grSstWinClose() {
  Device& d = D();
  // Output ends before the buffers are freed, since the display was given pointers into them.
  SetActive(false);
  d.open = false;
  // Swapping with an empty vector releases the memory, which clear() does not promise to do.
  for (auto& buffer : d.colour) std::vector<uint16_t>().swap(buffer);
  std::vector<uint16_t>().swap(d.depth);
}
void grGlideShutdown() {
  // Closing must come first: the assignment below resets active, and the host would then never be
  // given back. It also clears texture memory and the initialised flag, so grGlideInit has to run
  // again before a window can open.
  grSstWinClose();
  D() = Device{};
}
void grHints(int, uint32_t) {}
// Hands out the buffer itself, so writes take effect directly and unlocking has nothing to copy
// back. The pointer is good until the window closes. Only origin 0 is supported; the stride is in
// bytes.
bool grLfbLock(int, int buffer, int, int origin, bool, GlideLfbInfo* info) {
  uint16_t* pixels = BufferOf(buffer);
  if (!pixels || !info || origin != 0) return false;
  info->buffer = pixels;
  info->stride = kScreenWidth * 2;
  info->writeMode = 0;
  info->origin = 0;
  return true;
}
bool grLfbReadRegion(int buffer, uint32_t x, uint32_t y, uint32_t width, uint32_t height,
                     uint32_t stride, void* destination) {
  const uint16_t* pixels = BufferOf(buffer);
  // A region that crosses the screen's edge is refused whole, unlike in the write call, which cuts
  // it. x and y are checked first, so the subtractions cannot wrap.
  if (!pixels || !destination || x >= kScreenWidth || y >= kScreenHeight ||
      width > kScreenWidth - x || height > kScreenHeight - y || stride < width * 2)
    return false;
  for (uint32_t row = 0; row < height; ++row) {
    std::memcpy(static_cast<uint8_t*>(destination) + row * stride,
                pixels + (y + row) * kScreenWidth + x, width * 2);
  }
  return true;
}
bool grLfbUnlock(int, int buffer) { return BufferOf(buffer) != nullptr; }
// 5-6-5 (format 0) rows into a buffer, cut to the screen.
bool grLfbWriteRegion(int buffer, uint32_t x, uint32_t y, int sourceFormat, uint32_t width,
                      uint32_t height, int32_t stride, const void* source) {
  uint16_t* pixels = BufferOf(buffer);
  if (!pixels || !source || sourceFormat != 0 || stride < 0) return false;
  // A region wholly off the screen counts as success with nothing to write, and returning here
  // keeps the subtractions below from wrapping.
  if (x >= kScreenWidth || y >= kScreenHeight) return true;
  const uint32_t w = std::min<uint32_t>(width, kScreenWidth - x);
  const uint32_t h = std::min<uint32_t>(height, kScreenHeight - y);
  for (uint32_t row = 0; row < h; ++row) {
    std::memcpy(pixels + (y + row) * kScreenWidth + x,
                static_cast<const uint8_t*>(source) +
                    static_cast<size_t>(row) * static_cast<size_t>(stride),
                w * 2);
  }
  return true;
}
// Code 1 takes the screen over and shows the front buffer, code 2 gives it back. Other codes fail,
// as does any code without an open window.
bool grSstControl(uint32_t code) {
  if (!D().open) return false;
  if (code == 1) SetActive(true);
  if (code == 2) SetActive(false);
  return code == 1 || code == 2;
}
bool grSstQueryBoards(GlideHwConfig* config) {
  if (!config) return false;
  config->boardCount = std::clamp(gBoard.boards, 0, 4);
  return true;
}
bool grSstQueryHardware(GlideHwConfig* config) {
  // Unlike the board query above, this one requires grGlideInit to have run and at least one
  // board.
  if (!config || !D().initialised || gBoard.boards <= 0 || gBoard.hardwareQueryFails) return false;
  config->boardCount = std::clamp(gBoard.boards, 0, 4);
  for (int i = 0; i < config->boardCount; ++i) {
    config->boards[i].type = gBoard.type;
    config->boards[i].revision = gBoard.revision;
    config->boards[i].memoryMb = 4;
    config->boards[i].textureMb = kTextureMemoryBytes >> 20;
  }
  return true;
}
void grSstSelect(int) {}
// 640 by 480 (resolution code 7), one or two colour buffers and at most one depth buffer.
bool grSstWinOpen(void*, int resolution, int, int, int origin, int colourBuffers, int auxBuffers) {
  Device& d = D();
  if (!d.initialised || gBoard.winOpenFails || resolution != 7 || origin != 0 ||
      colourBuffers < 1 || colourBuffers > 2 || auxBuffers > 1)
    return false;
  // Opening again succeeds and keeps the buffers' contents and the current front index.
  if (d.open) return true;
  // Both buffers are made even when one was asked for, because drawing goes to front ^ 1 in either
  // case. The depth buffer is likewise always present, so turning depth on later cannot index an
  // empty vector.
  for (auto& buffer : d.colour) buffer.assign(kPixels, 0);
  // The largest depth value, so that a first pixel passes a less-than test unless it is itself at
  // the far end.
  d.depth.assign(kPixels, 0xFFFF);
  d.front = 0;
  // The window opens without showing anything; output starts with grSstControl code 1.
  d.open = true;
  return true;
}
void grTexClampMode(int, int s, int t) {
  D().clampS = s != 0;
  D().clampT = t != 0;
}
void grTexCombine(int, int rgbFunction, int, int, int, bool, bool) {
  D().textureZero = rgbFunction == kFnZero;
  ++gStats.stateCalls;
}
// 0 passes zero, every other function the texel.
void grTexCombineFunction(int, int function) {
  D().textureZero = function == 0;
  ++gStats.stateCalls;
}
uint32_t grTexTextureMemRequired(int, const GlideTexInfo* info) {
  if (!info || !ValidInfo(info->smallLod, info->largeLod, info->aspect)) return 0;
  const uint32_t bytes =
      LevelOffset(info->largeLod, info->smallLod + 1, info->aspect, info->format);
  // Rounds up to a multiple of 8. Square one-byte levels 7 and 8 take 4 + 1 = 5 bytes, so 8 are
  // reported.
  return (bytes + 7u) & ~7u;
}
void grTexDownloadMipMap(int, uint32_t start, int, const GlideTexInfo* info) {
  if (!info || !ValidInfo(info->smallLod, info->largeLod, info->aspect)) return;
  CopyIntoTextureMemory(
      start, info->data,
      LevelOffset(info->largeLod, info->smallLod + 1, info->aspect, info->format));
}
void grTexDownloadMipMapLevel(int, uint32_t start, int thisLod, int largeLod, int aspect,
                              int format, int, const void* data) {
  if (!ValidInfo(thisLod, largeLod, aspect)) return;
  // Added in 64 bits, so that a start near the top of the 32-bit range cannot wrap round to a
  // valid address; the check below then allows the narrowing.
  const uint64_t address =
      static_cast<uint64_t>(start) + LevelOffset(largeLod, thisLod, aspect, format);
  if (address > kTextureMemoryBytes) return;
  CopyIntoTextureMemory(static_cast<uint32_t>(address), data, LevelBytes(thisLod, aspect, format));
}
void grTexDownloadTable(int, int type, const void* data) {
  if (type != 2 || !data) return;
  // Copies 256 entries of 4 bytes, so data must hold 1024 bytes. Textures look colours up when
  // drawn, and a new palette therefore changes textures already downloaded.
  std::memcpy(D().texturePalette, data, sizeof D().texturePalette);
  ++gStats.paletteDownloads;
}
// data holds the entries first to last.
void grTexDownloadTablePartial(int, int type, const void* data, int first, int last) {
  if (type != 2 || !data || first < 0 || last > 255 || first > last) return;
  // Both ends are included: entries 16 to 31 are 16 entries and 64 bytes, read from the start of
  // data.
  std::memcpy(D().texturePalette + first, data, static_cast<size_t>(last - first + 1) * 4);
  ++gStats.paletteDownloads;
}
void grTexFilterMode(int, int minify, int magnify) {
  D().bilinearMinify = minify != 0;
  D().bilinearMagnify = magnify != 0;
}
uint32_t grTexMaxAddress(int) { return kTextureMemoryBytes; }
uint32_t grTexMinAddress(int) { return 0; }
void grTexMipMapMode(int, int mode, bool) { D().mipmapMode = mode; }
void grTexSource(int, uint32_t start, int, const GlideTexInfo* info) {
  Texture& t = D().source;
  // Bad info unbinds the texture, and drawing goes on untextured until a valid source is set.
  t.valid = info && ValidInfo(info->smallLod, info->largeLod, info->aspect);
  if (!t.valid) return;
  t.start = start;
  t.info = *info;
  // Texels come from texture memory at start, so the caller's pointer is dropped and cannot be
  // used after its memory is gone.
  t.info.data = nullptr;
  for (int lod = 0; lod <= 8; ++lod) {
    // Levels larger than the texture's largest get offset 0, which keeps the whole table defined
    // though sampling does not choose them.
    t.levelOffset[lod] =
        LevelOffset(info->largeLod, std::max(lod, info->largeLod), info->aspect, info->format);
    t.levelWidth[lod] = LevelWidth(lod, info->aspect);
    t.levelHeight[lod] = LevelHeight(lod, info->aspect);
  }
}
// Triangles are always cut to the clip window here, so the clipping forms draw the same.
void guAADrawTriangleWithClip(const GlideVertex* a, const GlideVertex* b, const GlideVertex* c) {
  DrawTriangle(a, b, c);
}
void guDrawTriangleWithClip(const GlideVertex* a, const GlideVertex* b, const GlideVertex* c) {
  DrawTriangle(a, b, c);
}
// An index outside the table takes the nearest end. Index 4 gives w = 2 and index 8 gives w = 4.
float guFogTableIndexToW(int index) { return FogIndexToW(std::clamp(index, 0, kFogTableSize - 1)); }

// Makes one table row from an entry of the function list: the exported name and the address. The
// cast drops the parameter types, so the list's signatures must match the functions above.
#define KESTRO_GLIDE_EXPORT(name, exported, result, parameters) \
  {exported, reinterpret_cast<void*>(&name)},
const ModuleExport kGlideExports[] = {KESTRO_GLIDE_FUNCTIONS(KESTRO_GLIDE_EXPORT)};
#undef KESTRO_GLIDE_EXPORT

}  // namespace

BoardConfig& Board() { return gBoard; }

// Restores the board's settings and counters but leaves the device state alone. Setting
// KESTRO_GLIDE to none reports a machine without a board.
void ResetBoard() {
  gBoard = BoardConfig{};
  gStats = BoardStats{};
  const char* setting = std::getenv("KESTRO_GLIDE");
  if (setting && std::strcmp(setting, "none") == 0) gBoard.boards = 0;
}

BoardStats& Stats() { return gStats; }
bool IsOpen() { return D().open; }
bool IsOutputActive() { return D().active; }

const uint16_t* BufferPixels(int buffer) { return BufferOf(buffer); }

// Reads one texel through the same path as drawing, with the level held to those the source has,
// and gives 0 when no valid source is set.
uint32_t TextureTexel(int32_t lod, int x, int y) {
  const Texture& t = D().source;
  return t.valid ? FetchTexel(t, std::clamp(lod, t.info.largeLod, t.info.smallLod), x, y) : 0;
}

const uint8_t* TextureMemory() { return D().textureMemory.data(); }

void RegisterGlideModule() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  // Runs before the module is registered, so the environment setting is in force before a program
  // can query the board.
  ResetBoard();
  RegisterBuiltinModule("glide2x.dll", kGlideExports,
                        static_cast<int>(sizeof(kGlideExports) / sizeof(kGlideExports[0])));
}

}  // namespace plat::glide

namespace plat::triangles {

// Draws one Direct3D triangle through the board's pipeline. State is loaded afresh from target and
// state for each call; blending, filters and mipmapping keep their defaults, so pixels are
// replaced and texels taken unfiltered from the one level.
void DrawTriangle(const EngineTarget& target, const EngineState& state, const glide::GlideVertex& a,
                  const glide::GlideVertex& b, const glide::GlideVertex& c) {
  using namespace glide;
  if (!target.colour || (state.depthTest && !target.depth) || target.width <= 0 ||
      target.height <= 0) {
    return;
  }
  if (state.texture &&
      (!state.texture->texels || state.texture->width <= 0 || state.texture->height <= 0 ||
       state.texture->pitch < state.texture->width)) {
    return;
  }
  Device& e = gEngine;
  // The rasteriser refuses a closed device. This one never gets buffers of its own, so target must
  // be set whenever it draws.
  e.open = true;
  e.target = &target;
  // The clip rectangle is cut to the surface, and each maximum is at least its minimum, so a
  // rectangle lying outside gives an empty area and no writes out of bounds.
  e.clipMinX = std::clamp(target.clipLeft, 0, target.width);
  e.clipMinY = std::clamp(target.clipTop, 0, target.height);
  e.clipMaxX = std::clamp(target.clipRight, e.clipMinX, target.width);
  e.clipMaxY = std::clamp(target.clipBottom, e.clipMinY, target.height);
  e.source = Texture{};
  e.source.direct = state.texture;
  e.source.valid = state.texture != nullptr;
  // With a texture the colour is texel times vertex colour, without one the vertex colour alone.
  e.colourUnit =
      state.texture ? CombineUnit{kFnScaleOther, kFactorLocal, kLocalIterated, kOtherTexture, false}
                    : CombineUnit{kFnLocal, kFactorZero, kLocalIterated, kOtherIterated, false};
  e.alphaUnit = CombineUnit{kFnLocal, kFactorZero, kLocalIterated, kOtherIterated, false};
  // Depth writing depends on the test as well: with the depth mode off, ShadePixel neither reads
  // nor writes depth.
  e.depthMode = state.depthTest ? kDepthZ : kDepthOff;
  e.depthFunction = state.depthFunction;
  e.depthMask = state.depthWrite;
  // The vertex alpha gives the fog amount: 0 leaves the pixel's colour and 255 replaces it with
  // the fog colour.
  e.fogMode = state.fog ? kFogIteratedAlpha : 0;
  e.fogColour = state.fogColour;
  e.texelKeyed = false;
  gCurrent = &e;
  glide::DrawTriangle(&a, &b, &c);
  // Must follow the draw at once, or later Glide calls would change the engine's state instead of
  // the board's. The target is dropped next because it belongs to the caller and may not outlive
  // this call.
  gCurrent = &gDevice;
  e.target = nullptr;
}

}  // namespace plat::triangles

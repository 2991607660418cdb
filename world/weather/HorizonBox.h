// The sky's backdrop: six large quads in front of the viewer, turned with the view and moved
// with the observer, drawn in two passes each frame. The first (before the stars) paints the
// sky as gradients from the horizon to the zenith; the second (after them) paints the ground
// below the horizon, a thin haze band over it and, with the SkyTexture setting, a band of
// distant clouds that scrolls with the heading. Colours come from the surface's palette and
// brighten with the daylight.
#pragma once

#include <memory>

#include "foundation/Point.h"

class GFXBitmap;
class GFXPalette;

class HorizonBox {
 public:
  static constexpr int kQuads = 6;
  static constexpr int kBandPanels = 14;

  struct Colour {
    float red = 0, green = 0, blue = 0;
  };
  // What one pass draws, for tests: the colour index and the gradients of each quad (upper
  // edge, lower edge), and the cloud band panels' texture halves.
  struct PassRecord {
    int colourIndex = -1;
    int quadsDrawn = 0;
    Colour upper[kQuads], lower[kQuads];
    bool quadDrawn[kQuads] = {};
    int bandPanels = 0;
    bool bandOddFirst = false;
    float bandFirstX = 0;
  };

  HorizonBox();
  virtual ~HorizonBox();
  HorizonBox(const HorizonBox&) = delete;
  HorizonBox& operator=(const HorizonBox&) = delete;

  // 0 "hzc-cld.bmp", 1 "hzd-cld.bmp", 2 "hz-cld.bmp"; the band stays empty when it cannot
  // be loaded.
  void SetCloudState(int state);
  int GetCloudState() const { return cloudState; }
  GFXBitmap* GetBandTexture() const { return bandTexture.get(); }

  // pass 1 the sky, pass 0 the ground; the forward direction is the view's, in world x, y.
  void Draw(const Point3F& observer, float heading, int pass, int colourIndex);
  const PassRecord& GetLastPass(int pass) const { return record[pass ? 1 : 0]; }

  // The gradient colours of a palette colour at a daylight level.
  static Colour Base(const GFXPalette* palette, int index);
  static Colour Bright(const Colour& base, float daylight);
  static Colour Zenith(float daylight);
  // The first panel's left x and which texture half it shows, for a view heading (radians
  // from +x counterclockwise, as atan2 of the forward vector).
  static void BandPlacement(float forwardAngle, float* firstX, bool* oddParity);

 private:
  void DrawQuad(int quad, const Colour& lower, const Colour& upper, int colourIndex,
                unsigned flags);
  void DrawCloudBand();

  Point3F corners[kQuads][4];
  std::unique_ptr<GFXBitmap> bandTexture;
  int cloudState = 0;
  // The box's frame for the pass being drawn.
  Point3F origin, forward, right;
  PassRecord record[2];
  PassRecord* current = nullptr;
};

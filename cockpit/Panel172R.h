// The 172R's drawn panel: its image set, the full reset of every element, the layout that
// draws each instrument in its place once per frame, and the two pieces above the panel's top
// edge that are drawn over the 3D scene every frame.
#pragma once

#include <cstdint>

class GFXBitmap;
class GFXFont;

extern int16_t gPanelBaseY;
extern int32_t gShowMagneticCompass;

namespace Panel172R {

// The image set, in loading order; null while an image is not loaded.
enum Image {
  kAltimeterStrip,
  kLowAltitudeStrip,
  kCompassFrame,
  kCompassStrip,
  kHobbsDigits,
  kNeedles,
  kSmallNeedles,
  kTenThousandsNeedles,
  kNavCompass,
  kTurnImages,
  kAttitudeRing,
  kAttitudeLadder,
  kFatNeedles,
  kGlareShield,
  kHeadingCard,
  kMarkerLamps,
  kAutopilotCaptions,
  kFlapFrames,
  kSwitchFrames,
  kKeyFrames,
  kDigits,
  kLeverImages,
  kCoverImages,
  kImageCount
};
const char* ImageName(int image);
bool IsFontImage(int image);
GFXBitmap* GetBitmap(int image);
GFXFont* GetFont(int image);

void LoadImages();
void ReleaseImages();
GFXBitmap* LoadPanelBitmap(const char* name, int transparent);
GFXFont* LoadPanelFont(const char* name);
void ResetAllGauges();
void Layout(int16_t base);
// The attitude indicator, heading card, engine gauges, lamps, levers and switches of Layout.
void LayoutInstruments(int base);
void DrawOverlays();

}  // namespace Panel172R

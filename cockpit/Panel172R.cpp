/*
 * Owns the 172R panel's images and hands them to the global gauge objects that draw themselves.
 * LoadImages fills one of two parallel tables for each image number, and has to run before Layout
 * or DrawOverlays can show anything that needs an image. Layout places the instruments from a base
 * line, whereas DrawOverlays takes the panel's top from the aircraft and paints straight onto
 * display surface 0.
 */
#include "cockpit/Panel172R.h"

#include "aircraft/Aircraft.h"
#include "aircraft/flightmodel/FlightModelState.h"
#include "aircraft/flightmodel/GroundContact.h"
#include "app/resources/ResourceSet.h"
#include "app/services/SceneryServices.h"
#include "cockpit/CardGauge.h"
#include "cockpit/Panel172RGeometry.h"
#include "cockpit/PanelController.h"
#include "cockpit/PanelGauge.h"
#include "cockpit/RadioStack.h"
#include "graphics/GFXBitmap.h"
#include "graphics/GFXFont.h"
#include "graphics/GFXSurface.h"
#include "platform/kernel/System.h"

int16_t gPanelBaseY = 0;
// Zero hides the compass only; DrawOverlays still draws the glare shield.
int32_t gShowMagneticCompass = 1;

namespace Panel172R {

namespace {

// The font flag picks both the loader and the table an image goes to; transparent is used for
// bitmaps only.
struct ImageEntry {
  const char* name;
  bool font;
  bool transparent;
};
// The rows must stay in the order of the Image enum, since the enum value is the index: kNeedles
// is 5 and has to find 172needs.pft in the sixth row.
constexpr ImageEntry kImages[kImageCount] = {
    {"172altba.bmp", false, false}, {"172les10.bmp", false, false}, {"172mini.bmp", false, true},
    {"172num.bmp", false, false},   {"172rpmnm.bmp", false, false}, {"172needs.pft", true, false},
    {"172small.pft", true, false},  {"17210ndl.pft", true, false},  {"1_navcmp.pft", true, false},
    {"172turn.pft", true, false},   {"172ring.pft", true, false},   {"172text.pft", true, false},
    {"172rfat.pft", true, false},   {"172Rtop.bmp", false, true},   {"R_hsicmp.pft", true, false},
    {"172Rmixr.bmp", false, false}, {"172Rauto.bmp", false, false}, {"172Rflap.bmp", false, true},
    {"172Rswtc.bmp", false, true},  {"172Rkey.bmp", false, false},  {"pan172R.pft", true, false},
    {"172Rmisc.pft", true, false},  {"172_misc.pft", true, false},
};

// Each image number uses just one of the two tables, so its slot in the other stays null.
GFXBitmap* gBitmaps[kImageCount] = {};
GFXFont* gFonts[kImageCount] = {};

// Clearing both slots makes the getters and Have report the image as not loaded instead of handing
// out a freed pointer.
void Release(int i) {
  GFXBitmap::Delete(gBitmaps[i], true);
  gBitmaps[i] = nullptr;
  delete gFonts[i];
  gFonts[i] = nullptr;
}

// An element whose images failed to load is left out; the loader has already said which.
bool Have(std::initializer_list<int> images) {
  for (int i : images)
    if (!(kImages[i].font ? static_cast<const void*>(gFonts[i]) : gBitmaps[i])) return false;
  return true;
}

}  // namespace

const char* ImageName(int image) {
  return image >= 0 && image < kImageCount ? kImages[image].name : nullptr;
}
bool IsFontImage(int image) { return image >= 0 && image < kImageCount && kImages[image].font; }
GFXBitmap* GetBitmap(int image) {
  return image >= 0 && image < kImageCount ? gBitmaps[image] : nullptr;
}
GFXFont* GetFont(int image) { return image >= 0 && image < kImageCount ? gFonts[image] : nullptr; }

GFXBitmap* LoadPanelBitmap(const char* name, int transparent) {
  GFXBitmap* bitmap = gCommonResources.LoadBitmap(name, 0);
  if (bitmap && transparent) bitmap->flags |= kBitmapTransparent;
  return bitmap;
}

GFXFont* LoadPanelFont(const char* name) { return gCommonResources.LoadFont(name); }

// Each slot is released before it is filled, so a second call reloads the set. An image that fails
// to load leaves its slot null.
void LoadImages() {
  for (int i = 0; i < kImageCount; ++i) {
    Release(i);
    if (kImages[i].font)
      gFonts[i] = LoadPanelFont(kImages[i].name);
    else
      gBitmaps[i] = LoadPanelBitmap(kImages[i].name, kImages[i].transparent ? 1 : 0);
  }
  // This is a second pointer to a font the table owns, so it is set again after each load and
  // cleared in ReleaseImages.
  gPanelCoverImages = gFonts[kCoverImages];
}

void ReleaseImages() {
  for (int i = 0; i < kImageCount; ++i) Release(i);
  gPanelCoverImages = nullptr;
}

// The heading card is configured by its own call, with the same arguments as the gauges in the
// list.
void ResetAllGauges() {
  gPanelBackgroundValid = 0;
  for (int i = 0; i < gPanelGaugeCount; ++i) gPanelGauges[i]->Configure(gPanelBufferCount, 0);
  gHeadingCard.Configure(gPanelBufferCount, 0);
}

// Each element's y is the base plus its layout offset: a base of 14 puts the airspeed centre at 14
// + 238 = 252. An instrument is skipped when any image it needs is absent, and the others are
// still drawn.
void Layout(int16_t base) {
  namespace g = panel172r;
  gPanelBaseY = base;
  const int b = base;
  LayoutInstruments(b);
  RadioStack::Layout(b);
  if (Have({kNeedles}))
    gAirspeedGauge.DrawNeedleGauge(gFonts[kNeedles], g::kAirspeed.x, b + g::kAirspeed.y);
  if (Have({kTenThousandsNeedles, kFatNeedles, kNeedles, kAltimeterStrip, kLowAltitudeStrip}))
    gAltimeterGauge.DrawAltimeter(gFonts[kTenThousandsNeedles], gFonts[kFatNeedles],
                                  gFonts[kNeedles], gBitmaps[kAltimeterStrip],
                                  gBitmaps[kLowAltitudeStrip], g::kAltimeter.x,
                                  b + g::kAltimeter.y);
  if (Have({kTurnImages}))
    gTurnCoordinatorGauge.DrawTurnCoordinator(gFonts[kTurnImages], g::kTurnCoordinator.x,
                                              b + g::kTurnCoordinator.y, 1);
  if (Have({kNeedles}))
    gVerticalSpeedGauge.DrawNeedleGauge(gFonts[kNeedles], g::kVerticalSpeed.x,
                                        b + g::kVerticalSpeed.y);
  // Nothing below can be drawn without this font, so the toggle check is skipped too and a switch
  // is noticed once the font is there.
  if (!Have({kNavCompass})) return;
  GFXFont* nav = gFonts[kNavCompass];
  gNav1Cdi.DrawCdi(nav, g::kNav1.x, b + g::kNav1.y);
  // The NAV2 face is drawn over the ADF dial, whose draw repairs only its needle cap: a
  // switch between the two repaints the whole panel, once in every back buffer.
  static int shownToggle = 0;
  // The last toggle shown is kept between frames, and storing the new one here limits the reset to
  // one for each change.
  if (gNav2Cdi.adfNavToggle != shownToggle) {
    shownToggle = gNav2Cdi.adfNavToggle;
    PanelController::ResetFlags();
  }
  if (gNav2Cdi.adfNavToggle)
    gNav2Cdi.DrawCdi(nav, g::kNav2.x, b + g::kNav2.y);
  else
    gRmiGauge.DrawAdfIndicator(nav, g::kNav2.x, b + g::kNav2.y);
}

// Draws only for aircraft type 5, in view mode 0 or 1 and outside the crash view.
void DrawOverlays() {
  if (gCrashViewFlag) return;
  Aircraft* aircraft = GetAircraft();
  if (!aircraft || aircraft->GetType() != 5) return;
  const int mode = svc::Scenery().GetViewMode();
  if (mode != 0 && mode != 1) return;
  // All offsets count from this edge, so the overlays move with the panel. A top of 171 puts the
  // shield at 165, the compass frame at 129 and its strip at 153.
  const int top = aircraft->GetPanelTop();
  if (GFXBitmap* shield = gBitmaps[kGlareShield]) {
    const Point2I at(0, top + panel172r::kGlareShieldY);
    DrawBitmapOnSurface(GetDisplaySurface(0), shield, &at, 0);
  }
  if (gShowMagneticCompass)
    gMagneticCompass.DrawMagneticCompass(
        gBitmaps[kCompassStrip], gBitmaps[kCompassFrame], panel172r::kCompassFrame.x,
        top + panel172r::kCompassFrame.y, panel172r::kCompassStrip.x,
        top + panel172r::kCompassStrip.y);
}

}  // namespace Panel172R

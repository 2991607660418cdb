// One element of the 2D cockpit panel: an instrument, lever, switch, lamp or radio head. Every
// element keeps, per back buffer, what it last drew there and which piece of the panel bitmap
// lies under it, so that an unchanged element costs one comparison and a changed one repairs
// only its own rectangle before drawing again.
#pragma once

#include <algorithm>
#include <cstdint>

#include "foundation/Point.h"
#include "foundation/Rect.h"
#include "graphics/GFXPolygon.h"

class GFXBitmap;
class GFXBitmapArray;
class GFXFont;
class GFXSurface;
struct AttitudeLayout;

// A vertex of the panel's lines and polygons.
// A vertex of the panel's lines and polygons: screen x and y, z 1 and scale 1.0, in the
// graphics layer's vertex form so that the draw table takes it as it stands.
struct GaugeVertex : GFXPolyVertex {
  GaugeVertex() : GFXPolyVertex(0, 0, 1, 1.0f) {}
  GaugeVertex(int32_t x_, int32_t y_) : GFXPolyVertex(x_, y_, 1, 1.0f) {}
};

// The weather's sea-level pressure word: ((inHg x 100 - 2800) x 65536) / 800. Constant
// initialised, because the gauges read it while they are constructed before the program
// starts (15729 is 29.92 inHg).
extern constinit int16_t gPressureWord;
// The magnetic variation at the aircraft in 16-bit angle units.
extern constinit uint16_t gMagneticVariation;

// Holds a panel-bitmap rectangle, and the screen point it is copied to, to the part inside a
// bitmap of that size; false when nothing of it is left.
bool ClipPanelRect(RectI* source, Point2I* at, int width, int height);

class PanelGauge {
 public:
  static constexpr int kMaxBuffers = 3;
  static constexpr int kRows = 8;

  PanelGauge();
  ~PanelGauge() = default;

  void Reset();
  void Configure(int count, int alwaysRedrawValue);
  // Records the panel-bitmap rectangle under an image just drawn at the point.
  void SaveBackground(const RectI& image, RectI* out, const Point2I& at);
  static void DrawImage(GFXFont* images, int index, int x, int y);

  // ---- Flight instruments ----
  void DrawNeedleGauge(GFXFont* needles, int x, int y);
  void DrawAltimeter(GFXFont* tenThousands, GFXFont* thousands, GFXFont* hundreds,
                     GFXBitmap* settingStrip, GFXBitmap* lowAltitudeStrip, int x, int y);
  void DrawTurnCoordinator(GFXFont* images, int x, int y, int drawSymbol);
  void DrawCdi(GFXFont* images, int x, int y);
  void DrawAdfIndicator(GFXFont* images, int x, int y);
  void DrawArrowNeedle(int x, int y, int length, int colour, int angle);
  void DrawMagneticCompass(GFXBitmap* strip, GFXBitmap* frame, int frameX, int frameY, int stripX,
                           int stripY);

  // ---- Attitude, levers, flap indicator and lamps ----
  void DrawAttitude(GFXFont* ladder, GFXFont* ring, const AttitudeLayout& layout);
  void DrawLever(GFXFont* images, int x, int y, int travel);
  void DrawFlapIndicator(GFXBitmap* bitmap, int x, int y);
  void DrawBitmapFrame(GFXBitmap* bitmap, const RectI& source, const Point2I& at);
  void DrawRadioLamps(GFXFont* images, int base);
  void DrawNavStandbyPoint(int base, int index);
  static void DrawBitmapAt(GFXBitmap* bitmap, int x, int y);

  // ---- Engine gauges, switches and trim ----
  void DrawBarGauge(int x, int y, int topLength, int bottomLength, int low, int high, int scheme);
  void DrawTachometer(GFXFont* needles, GFXBitmap* digits, int x, int y);
  void DrawSplitSwitch(GFXBitmap* bitmap, int x, int y, int kind, int scheme);
  void DrawRockerSwitch(GFXBitmap* bitmap, int x, int y, int kind);
  void DrawSelectorSwitch(GFXBitmap* bitmap, int x, int y, int kind, int scheme);
  void DrawTrimIndicator(GFXFont* images, int x, int y, int tickColour);
  // One step of needle1 on a 0 .. 360 dial, wrapping at the ends.
  void Needle1Up() {
    if (++needle1 > 360) needle1 = 0;
  }
  void Needle1Down() {
    if (--needle1 < 0) needle1 = 360;
  }
  // ---- Radio stack, clock and autopilot heads ----
  void DrawActiveFrequency(GFXFont* font, int x, int y, int gap, int hundreds, int radio);
  void DrawStandbyFrequency(GFXFont* font, int x, int y, int gap, int hundreds);
  void DrawPressLamp(int x, int y, int length, int offColour, int onColour, GFXFont* font,
                     int digitsX, int digitsY, int gap, int hundreds);
  void DrawLamp1(int x, int y, int length, int offColour, int onColour);
  void DrawLamps2(int x1, int y1, int x2, int y2, int length, int offColour, int onColour);
  void DrawLamps3(int x1, int y1, int x2, int y2, int x3, int y3, int length, int offColour,
                  int onColour);
  void DrawTransponderLamps(int x1, int y1, int x2, int y2, int length, int offColour,
                            int onColour);
  void DrawAltitudeReadout(GFXFont* font, int x, int y);
  void DrawDmeHead(GFXFont* font, int baseY, int scheme);
  void DrawAudioPanel(GFXBitmap* lamps, GFXFont* images, int x, int y, int scheme);
  void DrawAutopilotHead(GFXBitmap* captions, int x, int y, int scheme);
  void DrawNavGpsSelector(GFXBitmap* captions, int x, int y);
  void DrawClock(GFXFont* font, int x, int y);
  void DrawOutsideAirTemp(GFXFont* font, int x, int y, int scheme);
  static double RoundValue(double v);
  void DmeModeUp();
  void DmeModeDown();
  void SetActiveFromBcd(uint16_t bcd);
  void SetButton3(int v) { button[2] = v, dirty = 1; }
  void SetButton6(int v) { button[5] = v, dirty = 1; }
  int GetButton1() const { return button[0]; }
  int GetButton2() const { return button[1]; }
  int16_t GetActiveWhole() const { return activeWhole; }
  int16_t GetActiveFraction() const { return activeFraction; }
  void SetStandbyWhole(int16_t v) { standbyWhole = v; }
  void SetStandbyFraction(int16_t v) { standbyFraction = v, fineTune = v; }

  // ---- Accessors ----
  void TurnOn() { switchState = 1; }
  void TurnOff() { switchState = 0; }
  int IsOn() const { return switchState; }
  void SetSwitch(int16_t v) { switchState = v; }
  void ToggleSwitch() { switchState ^= 1; }
  void SetPosition(int16_t v) { position = v, dirty = 1; }
  int16_t GetPosition() const { return position; }
  int16_t StepPosition(int maximum) {
    if (++position > maximum) position = 0;
    return position;
  }
  // A trim wheel's click forward or back: the running count moves with the wheel's frame,
  // which wraps within 0..limit.
  void StepWheelUp(int limit) {
    ++value;
    if (++position > limit) position = 0;
    dirty = 1;
  }
  void StepWheelDown(int limit) {
    --value;
    if (--position < 0) position = static_cast<int16_t>(limit);
    dirty = 1;
  }
  int IsHidden() const { return hidden; }
  void SetHidden(int v) { hidden = v, dirty = 1; }
  int GetButton(int n) const { return n >= 1 && n <= 7 ? button[n - 1] : 0; }
  void SetButton(int n, int v) {
    if (n >= 1 && n <= 7) button[n - 1] = v, dirty = 1;
  }
  void SetIndicator(int v) { SetButton(1, v); }
  void SetCdiDeflection(int16_t v) { cdiDeflection = v; }
  void SetGlideslopeDeflection(int16_t v) { glideslopeDeflection = v; }
  void SetToFromFlag(int16_t v) { toFromFlag = v; }
  void SetSignalValid(int v) { signalValid = v; }
  void SetGlideslopeValid(int v) { glideslopeValid = v; }
  void SetAdfNavToggle(int v) { adfNavToggle = v; }
  int GetAdfNavToggle() const { return adfNavToggle; }
  void SetCardHeading(int16_t v) { cardHeading = v; }
  void SetNeedle(int16_t v) { needle1 = v; }
  int16_t GetNeedle() const { return needle1; }
  void SetNeedle2(int16_t v) { needle2 = v; }
  void SetLeverState(int v) { leverState = v; }
  int GetLeverState() const { return leverState; }
  void UpdateGearKnob() { displayValue = leverState == 1 ? 15 : 0; }
  void SetValue(int16_t v) { displayValue = v; }
  int16_t GetValue() const { return displayValue; }
  int GetToggleState() const { return toggleState; }
  void SetToggleState(int v) { toggleState = v; }
  void ToggleToggleState() { toggleState ^= 1; }
  int16_t GetAltimeterSetting() const { return altimeterSetting; }
  void SetAltimeterSetting(int16_t setting) {
    altimeterSetting = std::clamp<int16_t>(setting, 2810, 3100);
  }
  void AltimeterSettingDown() {
    if (altimeterSetting > 2810) --altimeterSetting;
  }
  void AltimeterSettingUp() {
    if (altimeterSetting < 3100) ++altimeterSetting;
  }
  void SetDirty(int v) { dirty = v; }
  void SetForceRedraw(int v) { forceRedraw = v; }
  int GetForceRedraw() const { return forceRedraw; }
  void SetFrequencyChanged(int v) { frequencyChanged = v; }
  void InvalidateBuffers();
  void StepBufferBack();
  void SetValue32(int32_t v) { value = v; }
  void SetValue2(int16_t v) { value2 = v; }
  int16_t GetValue2() const { return value2; }

  // ---- Fields ----
  int32_t alwaysRedraw = 1;
  int32_t bgSaved[kMaxBuffers] = {};
  RectI bgRect[kMaxBuffers];
  RectI bgRect2[kMaxBuffers];
  Point2I bgPos[kMaxBuffers];
  Point2I bgPos2[kMaxBuffers];
  int32_t lastDrawn[kRows][kMaxBuffers] = {};
  int32_t bufferIndex = 0;
  int32_t bufferCount = 0;
  int16_t toFromFlag = 0;
  int16_t glideslopeDeflection = 0;
  int16_t cdiDeflection = 0;
  int16_t needle1 = 0;
  int16_t needle2 = 0;
  int16_t cardHeading = 0;
  int16_t position = 0;
  int16_t activeWhole = 18;
  int16_t activeFraction = 0;
  int16_t standbyWhole = 18;
  int16_t standbyFraction = 0;
  double fineTune = 0.0;
  int32_t showBearing = 0;
  int16_t bearingReadout = 0;
  int32_t switchState = 0;
  int32_t glideslopeValid = 0;
  int32_t signalValid = 0;
  int32_t selected = 0;
  int32_t selectedChanged = 0;
  int32_t hidden = 0;
  int16_t altimeterSetting = 0;
  int32_t leverState = 0;
  int16_t displayValue = 0;
  int32_t dmeState = 0;
  uint16_t dmeDistance = 0;
  uint16_t dmeSpeed = 0;
  uint16_t dmeMinutes = 0;
  int16_t dmeLastStation = 0;
  int32_t frequencyChanged = 0;
  int32_t pressed = 0;
  int32_t pressedChanged = 0;
  int32_t button[7] = {};
  int32_t markerLamp[3] = {};
  int32_t dirty = 0;
  int32_t forceRedraw = 0;
  int32_t toggleState = 0;
  int32_t adfNavToggle = 0;
  GFXPolygon needlePolygon;
  GaugeVertex needleVertex[3];
  int32_t value = 0;
  int16_t value2 = 0;
  int16_t value3 = 0;

 private:
  // Steps the buffer index and answers whether this buffer already shows what the rows hold.
  bool Unchanged(const int32_t* values, const int* rows, int count);
  void Restore(const RectI& rect, const Point2I& at) const;
  void DrawCover(int x, int y);
  // The needle at value, its rectangle saved and value noted for this buffer.
  void DrawSavedNeedle(GFXFont* needles, int x, int y);
  // The radio heads' redraw tests and their shared text.
  bool OncePerBuffer();
  void DrawFrequencyText(GFXFont* font, int x, int y, int gap, int hundreds, int whole,
                         int fraction, bool powered);
  GFXPolyVertex* needleVertexList_[3] = {};
};

// The panel's elements, reached by name; gPanelGauges lists every one of them.
// clang-format off
#define KESTRO_PANEL_GAUGES(X)                                                                 \
  X(gAirspeedGauge) X(gAttitudeGauge) X(gAltimeterGauge) X(gTurnCoordinatorGauge)              \
  X(gVerticalSpeedGauge) X(gNav1Cdi) X(gNav2Cdi) X(gRmiGauge) X(gMagneticCompass)              \
  X(gNav1Radio) X(gNav2Radio) X(gCom1Radio) X(gCom2Radio) X(gAdfRadio) X(gTransponder)         \
  X(gDmeIndicator) X(gDmeDisplay) X(gAudioPanelHead) X(gAutopilotHead) X(gThrottleLever1)      \
  X(gThrottleLever2) X(gMixtureLever1) X(gMixtureLever2) X(gPropLever1) X(gPropLever2)         \
  X(gGearLever) X(gFlapsIndicator) X(gElevatorTrimIndicator) X(gRudderTrimIndicator)           \
  X(gAileronTrimIndicator) X(gAngleOfAttackGauge) X(gFuelSelector) X(gFuelSelector2)           \
  X(gCowlFlapsSwitch) X(gIgnitionSwitch) X(gIgnitionSwitch2) X(gIgnitionLight)                 \
  X(gIgnitionLight2) X(gMasterSwitch) X(gAvionicsSwitch) X(gPitotHeatSwitch) X(gStrobeSwitch)  \
  X(gBeaconSwitch) X(gNavLightsSwitch) X(gTaxiLightSwitch) X(gLandingLightSwitch)              \
  X(gPropSyncSwitch) X(gSpeedBrakeSwitch) X(gFuelBoostLeftSwitch) X(gFuelBoostRightSwitch)     \
  X(gCarbHeatKnob) X(gNoseGearLight) X(gLeftGearLight) X(gRightGearLight) X(gClock)            \
  X(gNavGpsSelector) X(gOutsideAirTempGauge) X(gTachometer1) X(gTachometer2) X(gFuelGaugeLeft) \
  X(gFuelGaugeRight) X(gEgtGauge1) X(gEgtGauge2) X(gFuelFlowGauge1) X(gFuelFlowGauge2)         \
  X(gOilTempGauge) X(gOilTempGauge2) X(gOilPressureGauge1) X(gOilPressureGauge2)               \
  X(gLoadMeter1) X(gLoadMeter2) X(gPropSyncIndicator) X(gManifoldGauge1) X(gManifoldGauge2)
// clang-format on

#define KESTRO_DECLARE_GAUGE(name) extern PanelGauge name;
KESTRO_PANEL_GAUGES(KESTRO_DECLARE_GAUGE)
#undef KESTRO_DECLARE_GAUGE

extern PanelGauge* const gPanelGauges[];
extern const int gPanelGaugeCount;

// The images of the hidden cover ("172_misc.pft"), owned by the panel's image set.
extern GFXFont* gPanelCoverImages;

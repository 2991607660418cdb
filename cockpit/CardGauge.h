// The heading card: a compass card turned with the aircraft's heading, the heading bug just
// outside its edge and a fixed lubber and aircraft overlay. It also holds the situation
// indicator's radio state (course, deviation, glideslope, flags, DME readout) for the panels
// that show one; the 172R shows only the card, the bug and the overlay. Like every panel
// element it remembers, per back buffer, what it drew there and the rectangle under it.
#pragma once

#include <cstdint>

#include "cockpit/PanelGauge.h"
#include "foundation/Point.h"
#include "foundation/Rect.h"
#include "graphics/GFXPolygon.h"

class GFXFont;

class CardGauge {
 public:
  static constexpr int kMaxBuffers = PanelGauge::kMaxBuffers;

  CardGauge();
  ~CardGauge() {}
  CardGauge(const CardGauge&) = delete;
  CardGauge& operator=(const CardGauge&) = delete;

  void Reset();
  void Configure(int count, int alwaysRedrawValue);

  void Draw(GFXFont* images, int x, int y);
  void DrawHeadingBug(int x, int y, int radius, int colour);
  static void DrawImage(GFXFont* images, int index, int x, int y);
  void SaveBackground(const RectI& image, RectI* out, const Point2I& at);
  static void PolarPoint(Point2I* out, int angle, double radius);
  static int RoundHalfTowardZero(double value);

  // ---- Course and heading bug ----
  void SetCourse(int16_t v) {
    if (course != v) course = v, dirty = 1;
  }
  int16_t GetCourse() const { return course; }
  void CourseUp() {
    if (++course > 360) course = 1;
    dirty = 1;
  }
  void CourseDown() {
    if (--course < 1) course = 360;
    dirty = 1;
  }
  void HeadingBugUp() { StepBug(1); }
  void HeadingBugDown() { StepBug(-1); }
  void HeadingBugUp10() { StepBug(10); }
  void HeadingBugDown10() { StepBug(-10); }
  void SetHeadingBug(int16_t v) {
    if (headingBug != v) headingBug = v, dirty = 1;
  }
  int16_t GetHeadingBug() const { return headingBug; }
  // The bug in 16-bit angle units, as the tuning knobs and the autopilot take it.
  int GetHeadingBugAngle() const { return static_cast<int>(headingBug * 182.04); }
  int16_t GetDisplayHeading() const { return displayHeading; }
  void SetDisplayHeading(int16_t v) { displayHeading = v; }

  // ---- Knob selection and partial panel ----
  void Select() { selected = 1; }
  void ClearSelected() { selected = 0; }
  int IsSelected() const { return selected; }
  void SetDirty(int v = 1) { dirty = v; }
  void SetHidden(int v) { hidden = v, dirty = 1; }
  int IsHidden() const { return hidden; }

  // ---- Radio state, set by the receivers ----
  void SetDmeState(int v) {
    if (dmeState != v) dmeState = v, dirty = 1;
  }
  void SetDmeReadout(int16_t distance, int16_t speed, int16_t minutes) {
    if (dmeDistance != distance || dmeSpeed != speed || dmeMinutes != minutes) dirty = 1;
    dmeDistance = distance, dmeSpeed = speed, dmeMinutes = minutes;
  }
  void SetToFromFlag(int16_t v) {
    if (toFromFlag != v) toFromFlag = v, dirty = 1;
  }
  void SetGlideslopeDeflection(int16_t v) {
    if (glideslopeDeflection != v) glideslopeDeflection = v, dirty = 1;
  }
  void SetCdiDeflection(int16_t v) {
    if (cdiDeflection != v) cdiDeflection = v, dirty = 1;
  }
  void SetSignalValid(int v) {
    if (signalValid != v) signalValid = v, dirty = 1;
  }
  void SetGlideslopeValid(int v) {
    if (!v) glideslopeDeflection = 0;
    if (glideslopeValid != v) glideslopeValid = v, dirty = 1;
  }

  // ---- Fields ----
  int32_t alwaysRedraw = 1;
  int32_t bgSaved[kMaxBuffers] = {};
  RectI bgRect[kMaxBuffers];
  Point2I bgPos[kMaxBuffers];
  Point2I points2[kMaxBuffers];
  Point2I points3[kMaxBuffers];
  int32_t lastDrawn[2][kMaxBuffers] = {};
  int32_t bufferIndex = 0;
  int32_t bufferCount = 0;
  int32_t dmeState = 0;
  int16_t dmeDistance = 0, dmeSpeed = 0, dmeMinutes = 0;
  int16_t toFromFlag = 0;
  int16_t glideslopeDeflection = 0;
  int16_t cdiDeflection = 0;
  int16_t course = 360;
  int16_t displayHeading = 0;
  int16_t headingBug = 0;
  int32_t selected = 0;
  int32_t signalValid = 0;
  int32_t glideslopeValid = 0;
  int32_t dirty = 0;
  int32_t hidden = 0;
  GFXPolygon needlePolygon;
  GaugeVertex needleVertex[3];
  int16_t cardHeading = 0;
  int16_t displayAngle = 1;

 private:
  void StepBug(int step) {
    headingBug = static_cast<int16_t>(headingBug + step);
    // The bug wraps to the other end of 0 .. 360, not by a whole turn.
    if (headingBug > 360)
      headingBug = 0;
    else if (headingBug < 0)
      headingBug = 360;
    dirty = 1;
  }
  GFXPolyVertex* vertexList_[3] = {};
};

extern CardGauge gHeadingCard;

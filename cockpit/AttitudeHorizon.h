// The attitude indicator's moving horizon: a sky square and over it a ground rectangle twice
// as wide, whose top edge is the horizon line, shifted by pitch and turned by bank.
#pragma once

#include "cockpit/PanelGauge.h"
#include "graphics/GFXPolygon.h"

class AttitudeHorizon {
 public:
  AttitudeHorizon();
  ~AttitudeHorizon() {}
  AttitudeHorizon(const AttitudeHorizon&) = delete;
  AttitudeHorizon& operator=(const AttitudeHorizon&) = delete;

  // pitch in pixels (one per degree), bank in degrees -180 .. 180; the last two unused.
  void Draw(int pitch, int bank, int left, int top, int height, int width, int sky, int ground,
            int unused1 = 0, int unused2 = 0);

  GFXPolygon polygon;
  GaugeVertex vertex[4];

 private:
  GFXPolyVertex* vertexList_[4] = {};
  // The ground's corners about the shifted centre, fixed by the first draw's size.
  bool haveCorners_ = false;
  int corners_[4][2] = {};
};

extern AttitudeHorizon gAttitudeHorizon;

// The glue between the simulation and the 2D panel: sets the panel up after an aircraft
// loads, turns the flight model's values into gauge values every third tick, spreads full
// and electrical redraws over the back buffers and reads the saved flight's panel section.
#pragma once

#include <cstdint>

class SettingsFile;

extern int32_t gSwapPanel;
extern int32_t gPanelBufferCount;
extern int32_t gPanelRefreshCountdown;
extern int32_t gPanelBackgroundValid;
extern int32_t gPanelBlinkPhase;

// The attitude indicator's placement and the attitude it shows.
struct AttitudeLayout {
  int centreX = 0, centreY = 0;
  int clipLeft = 0, clipTop = 0, clipRight = 0, clipBottom = 0;
  int size = 0;
  int skyColour = 0, groundColour = 0;
  int pitch = 0, bank = 0;
};
extern AttitudeLayout gAttitudeLayout;

namespace PanelController {

void Init();
void ResetFlags();
void InvalidateAll(int start);
void Update();
void TickSecond();
int LoadState(const SettingsFile& file);
// Writes every key LoadState reads; true only when each was written.
bool SaveState(const SettingsFile& file);
int TableLookup(float x, const float* pairs, int count);
void ResetNavIndicators();

// The value groups of Update, one flight instrument each.
void UpdateAirspeed(int type);
void UpdateHeading(int type);
void UpdateAltimeter(int type);
void UpdateTurn();
void UpdateVerticalSpeed(int type);

}  // namespace PanelController

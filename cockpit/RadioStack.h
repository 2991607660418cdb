// The radio stack of the 172R's panel as the panel draws it: the digit windows of the NAV,
// COM and ADF heads and the transponder, their lamps, the DME head, the audio selector, the
// autopilot head, the NAV/GPS selector, the clock and the outside-air temperature. The draws
// are PanelGauge operations; this header holds what they draw through and what they ask of
// the radios above the panel, which fill it when they start.
#pragma once

#include <cstdint>

class GFXBitmap;
class GFXFont;

// Where the radio heads' text, lamp lines and caption images go: the display surface unless
// a test records them.
class PanelDrawSink {
 public:
  virtual ~PanelDrawSink() = default;
  virtual void Text(GFXFont* font, int x, int y, const char* text);
  virtual void Line(int x0, int y0, int x1, int y1, int colour);
  // The part (left, top)-(right, bottom) of a bitmap, its top-left corner at (x, y).
  virtual void Image(GFXBitmap* bitmap, int left, int top, int right, int bottom, int x, int y);
};
PanelDrawSink& PanelDraw();
// Null puts the display surface back.
void SetPanelDrawSink(PanelDrawSink* sink);

// What the heads ask of the radios and the sound; the radios install theirs at start-up.
struct RadioStackHooks {
  // Receiver n (1 NAV1, 2 NAV2)'s station word and flag byte; 0 while nothing is tuned.
  uint16_t (*stationWord)(int receiver) = nullptr;
  uint8_t (*stationFlags)(int receiver) = nullptr;
  // The DME's hold latch released, so that the next HLD captures the receiver anew.
  void (*clearHoldLatch)() = nullptr;
  // True while the panel's click voice sounds the wave.
  bool (*clickPlaying)(int16_t wave) = nullptr;
  // Around the heads' draws: the radios' states into the heads, and back what the draws
  // changed (a press lamp or an IDENT put out).
  void (*beforeDraw)() = nullptr;
  void (*afterDraw)() = nullptr;
};
RadioStackHooks& GetRadioStackHooks();

// Master and avionics switches both on: every radio, DME, clock and autopilot window asks.
bool IsAvionicsPowered();

namespace RadioStack {

constexpr int16_t kPushButtonWave = 10012;
// The font cells of the outside-air temperature's unit.
constexpr int kUnitBlank = 7, kUnitFahrenheit = 8, kUnitCelsius = 9;

// Steps 10 to 38 and 60 to 62 of the 172R's layout: every head in its place.
void Layout(int base);
// Once a second: the elapsed timer counts while the clock's timer button is on.
void TickSecond();
// The clock's text: the elapsed time (hours modulo 100) or the time of day.
void FormatElapsed(int seconds, char* out, int size);

}  // namespace RadioStack

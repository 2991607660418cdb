/*
 * Draws the radio heads, lamps, DME, audio, autopilot, clock and temperature windows as text,
 * lines and bitmap parts sent to one replaceable sink. Layout is the frame's entry: it lets the
 * radios fill the gauges through a hook, calls the draws at fixed offsets from the panel base,
 * then hands changes back through a second hook. A gauge remembers in lastDrawn what the back
 * buffers show, so an unchanged window can be skipped. Several draws share one gauge's bufferIndex
 * and dirty flag, so their order matters: the first steps the index, and a later one clears dirty.
 * Power and failure states turn digits into blanks.
 */
#include "cockpit/RadioStack.h"

#include <cstdio>
#include <cstring>

#include "aircraft/Aircraft.h"
#include "aircraft/SystemReliability.h"
#include "aircraft/flightmodel/FlightModelState.h"
#include "app/World.h"
#include "cockpit/Panel172R.h"
#include "cockpit/Panel172RGeometry.h"
#include "cockpit/PanelController.h"
#include "cockpit/PanelGauge.h"
#include "graphics/GFXBitmap.h"
#include "graphics/GFXSurface.h"

namespace {

// The default sink, and the one in use; gSink is never null, because SetPanelDrawSink turns null
// into the default.
PanelDrawSink gScreenSink;
PanelDrawSink* gSink = &gScreenSink;
RadioStackHooks gHooks;

// Radio identities of the active-frequency draw.
constexpr int kRadio1 = 1, kRadio2 = 2, kRadioAdf = -1, kRadioTransponder = -2;
constexpr int kDmeOffColour = 73;

bool RadioWorks(int radio) {
  switch (radio) {
    case kRadio1:
      return SystemReliability::Nav1Works();
    case kRadio2:
      return SystemReliability::Nav2Works();
    case kRadioAdf:
      return SystemReliability::AdfWorks();
    case kRadioTransponder:
      return SystemReliability::TransponderWorks();
    default:
      // An identity outside the four counts as working, so only the power switches can blank it.
      return true;
  }
}

// The click of a push-button still sounds: a lamp lit by it stays lit.
bool ClickStillSounds() {
  // While the world is paused or without a clickPlaying hook this is false, so a momentary lamp
  // goes out after a single draw.
  return !gWorld.IsPaused() && gHooks.clickPlaying &&
         gHooks.clickPlaying(RadioStack::kPushButtonWave);
}

void Lamp(int x, int y, int length, int colour) { gSink->Line(x, y, x + length, y, colour); }
// Any non-zero lit picks the on colour; callers that want only the value 1 to light the lamp pass
// a comparison.
void Lamp(int x, int y, int length, int off, int on, int lit) {
  Lamp(x, y, length, lit ? on : off);
}

uint16_t StationWord(int receiver) { return gHooks.stationWord ? gHooks.stationWord(receiver) : 0; }
bool HasStation(int receiver) {
  // A tuned station needs both a non-zero word and bit 0 of its flags; with either hook absent the
  // receiver counts as having none, and the DME shows dashes.
  return StationWord(receiver) != 0 && gHooks.stationFlags &&
         (gHooks.stationFlags(receiver) & 1) != 0;
}

struct Spot {
  int x, y;
};
struct Part {
  int left, top, right, bottom;
};
void DrawPart(GFXBitmap* bitmap, const Part& p, int x, int y) {
  gSink->Image(bitmap, p.left, p.top, p.right, p.bottom, x, y);
}

// The DME head's place per panel scheme and the colour of its range mark.
struct DmePlace {
  int x, dy, markOn;
};
// Indexed by scheme, 0 to 5. x is the left edge of the distance window, from which the speed and
// minutes windows stand 34 and 65 pixels to the right; dy is added to the caller's base.
constexpr DmePlace kDmePlaces[6] = {{493, 190, 29}, {493, 264, 22}, {492, 341, 29},
                                    {494, 342, 25}, {492, 296, 25}, {523, 193, 29}};

// The 172R's audio selector, autopilot head and NAV/GPS selector.
constexpr Spot kAudioButtons[7] = {{527, 285}, {556, 285}, {585, 285}, {614, 285},
                                   {527, 298}, {556, 298}, {585, 298}};
constexpr Part kMarkerOn[3] = {{9, 0, 17, 7}, {9, 8, 17, 15}, {9, 16, 17, 23}};
constexpr Part kMarkerOff[3] = {{0, 0, 8, 7}, {0, 8, 8, 15}, {0, 16, 8, 23}};
constexpr Spot kMarkerSpots[3] = {{506, 285}, {506, 294}, {506, 303}};

// button counts from 1, so the draws read button[button - 1]: the first autopilot row, with 6,
// follows button[5]. lamp is where the line goes, image where the caption goes, and on and off are
// the caption's two parts in the bitmap.
struct ModeLamp {
  int button;
  Spot lamp, image;
  Part on, off;
};
constexpr ModeLamp kAutopilotLamps[5] = {
    {6, {507, 429}, {509, 421}, {12, 33, 22, 37}, {0, 38, 10, 42}},
    {2, {531, 429}, {533, 421}, {0, 28, 10, 32}, {0, 38, 10, 42}},
    {3, {553, 429}, {555, 421}, {5, 5, 16, 9}, {0, 38, 11, 42}},
    {4, {575, 429}, {578, 421}, {0, 33, 10, 37}, {0, 38, 11, 42}},
    {5, {597, 429}, {599, 421}, {12, 28, 22, 32}, {0, 38, 10, 42}},
};
// The third row has a caption but no lamp line, so its lamp spot is a filler that
// DrawNavGpsSelector skips.
constexpr ModeLamp kNavGpsLamps[3] = {
    {1, {616, 393}, {597, 394}, {14, 52, 24, 56}, {0, 38, 10, 42}},
    {2, {616, 383}, {596, 384}, {5, 5, 16, 9}, {0, 38, 11, 42}},
    {3, {0, 0}, {596, 373}, {0, 52, 12, 56}, {0, 38, 12, 42}},
};

}  // namespace

void PanelDrawSink::Text(GFXFont* font, int x, int y, const char* text) {
  const Point2I at(x, y);
  if (font) DrawTextOnSurface(GetDisplaySurface(0), font, &at, text);
}
void PanelDrawSink::Line(int x0, int y0, int x1, int y1, int colour) {
  const Point2I a(x0, y0), b(x1, y1);
  DrawLineOnSurface(GetDisplaySurface(0), &a, &b, static_cast<u32>(colour));
}
void PanelDrawSink::Image(GFXBitmap* bitmap, int left, int top, int right, int bottom, int x,
                          int y) {
  if (!bitmap) return;
  const RectI source(left, top, right, bottom);
  const Point2I at(x, y);
  DrawBitmapRectOnSurface(GetDisplaySurface(0), bitmap, &source, &at, 0);
}
PanelDrawSink& PanelDraw() { return *gSink; }
// The sink is borrowed, not owned: it must outlive its use here, and a caller should pass null
// before destroying it.
void SetPanelDrawSink(PanelDrawSink* sink) { gSink = sink ? sink : &gScreenSink; }
RadioStackHooks& GetRadioStackHooks() { return gHooks; }

bool IsAvionicsPowered() { return gMasterSwitch.IsOn() && gAvionicsSwitch.IsOn(); }

// ---- Shared redraw tests and text ----

bool PanelGauge::OncePerBuffer() {
  if (dirty)
    for (int b = 0; b < kMaxBuffers; ++b) lastDrawn[0][b] = 1;
  if (alwaysRedraw) return true;
  if (++bufferIndex >= bufferCount) bufferIndex = 0;
  if (lastDrawn[0][bufferIndex] == 0) return false;
  lastDrawn[0][bufferIndex] = 0;
  return true;
}

void PanelGauge::DrawFrequencyText(GFXFont* font, int x, int y, int gap, int hundreds, int whole,
                                   int fraction, bool powered) {
  // The double remainder keeps the number at two digits even when negative: -5 becomes 95. With
  // hundreds set a leading 1 is put before it, so both 18 and 118 read "118". Without power,
  // spaces fill the same number of cells as the digits would.
  char text[8];
  if (!powered)
    std::snprintf(text, sizeof text, "%s", hundreds ? "   " : "  ");
  else
    std::snprintf(text, sizeof text, hundreds ? "1%02d" : "%02d", (whole % 100 + 100) % 100);
  gSink->Text(font, x, y, text);
  if (!powered)
    std::snprintf(text, sizeof text, "  ");
  else
    std::snprintf(text, sizeof text, "%02d", (fraction % 100 + 100) % 100);
  gSink->Text(font, x + gap, y, text);
}

// ---- Frequencies ----

void PanelGauge::DrawActiveFrequency(GFXFont* font, int x, int y, int gap, int hundreds,
                                     int radio) {
  // The index is stepped here, and the standby and lamp draws of the same head reuse it, so this
  // one has to run first. The comparison is made per buffer because another back buffer may still
  // hold older digits. dirty stays set, so that the draws after it see it too.
  const bool powered = IsAvionicsPowered() && RadioWorks(radio);
  if (!alwaysRedraw) {
    if (++bufferIndex >= bufferCount) bufferIndex = 0;
    if (!dirty && lastDrawn[0][bufferIndex] == activeWhole &&
        lastDrawn[1][bufferIndex] == activeFraction)
      return;
  }
  DrawFrequencyText(font, x, y, gap, hundreds, activeWhole, activeFraction, powered);
  lastDrawn[0][bufferIndex] = activeWhole;
  lastDrawn[1][bufferIndex] = activeFraction;
}

void PanelGauge::DrawStandbyFrequency(GFXFont* font, int x, int y, int gap, int hundreds) {
  // Takes the slot that DrawActiveFrequency stepped to, without stepping again.
  const int b = bufferIndex;
  if (!alwaysRedraw && !dirty) {
    // Slot 7 serves both contents of the window: twice the bearing while showBearing is set (90 is
    // kept as 180), else the whole part of the standby frequency, with its fraction in slot 6.
    if (showBearing && lastDrawn[7][b] == 2 * bearingReadout) return;
    if (!showBearing && lastDrawn[7][b] == standbyWhole && lastDrawn[6][b] == standbyFraction)
      return;
  }
  const bool powered = IsAvionicsPowered();
  if (showBearing) {
    char text[12];
    if (!powered)
      std::snprintf(text, sizeof text, "     ");
    else if (bearingReadout == -1)
      std::snprintf(text, sizeof text, "  ---");
    else
      std::snprintf(text, sizeof text, "  %03d", (bearingReadout % 1000 + 1000) % 1000);
    gSink->Text(font, x, y, text);
    lastDrawn[7][b] = 2 * bearingReadout;
  } else {
    DrawFrequencyText(font, x, y, gap, hundreds, standbyWhole, standbyFraction, powered);
    lastDrawn[7][b] = standbyWhole;
    lastDrawn[6][b] = standbyFraction;
  }
  frequencyChanged = 0;
}

// ---- Lamps ----

void PanelGauge::DrawPressLamp(int x, int y, int length, int offColour, int onColour, GFXFont* font,
                               int digitsX, int digitsY, int gap, int hundreds) {
  const int b = bufferIndex;
  if (!alwaysRedraw && !dirty && !pressedChanged && lastDrawn[2][b] == pressed) return;
  // pressedChanged falls only on a draw with the button up. Once set, it therefore keeps this draw
  // running while the button is down, so that the end of the click is noticed.
  if (!pressed) pressedChanged = 0;
  Lamp(x, y, length, offColour, onColour, pressed);
  // The standby digits are written again while the button is down, past the standby draw's own
  // skip test.
  if (pressed)
    DrawFrequencyText(font, digitsX, digitsY, gap, hundreds, standbyWhole, standbyFraction,
                      IsAvionicsPowered());
  lastDrawn[2][b] = pressed;
  // The lamp is put out after it was drawn lit, so even the shortest press shows for one draw; the
  // next draw paints it off. Only the value 1 follows the click: another non-zero value stays
  // until something else changes it.
  if (pressed == 1 && !ClickStillSounds()) pressed = 0, pressedChanged = 1;
  dirty = 0;
}

void PanelGauge::DrawLamp1(int x, int y, int length, int offColour, int onColour) {
  const int b = bufferIndex;
  // dirty is only read here, not cleared, because in DrawHead the press lamp's draw comes next and
  // still needs it.
  if (!alwaysRedraw && !dirty && lastDrawn[3][b] == button[0]) return;
  Lamp(x, y, length, offColour, onColour, button[0] == 1);
  lastDrawn[3][b] = button[0];
}

void PanelGauge::DrawLamps2(int x1, int y1, int x2, int y2, int length, int offColour,
                            int onColour) {
  const int b = bufferIndex;
  if (!alwaysRedraw && !dirty && lastDrawn[3][b] == button[0] && lastDrawn[4][b] == button[1])
    return;
  Lamp(x1, y1, length, offColour, onColour, button[0] == 1);
  // Only the value 1 lights a lamp, though a change to any other value also causes a redraw.
  Lamp(x2, y2, length, offColour, onColour, button[1] == 1);
  lastDrawn[3][b] = button[0];
  lastDrawn[4][b] = button[1];
  dirty = 0;
}

void PanelGauge::DrawLamps3(int x1, int y1, int x2, int y2, int x3, int y3, int length,
                            int offColour, int onColour) {
  const int b = bufferIndex;
  if (!alwaysRedraw && !dirty && lastDrawn[3][b] == button[0] && lastDrawn[4][b] == button[1] &&
      lastDrawn[5][b] == button[2])
    return;
  Lamp(x1, y1, length, offColour, onColour, button[0] == 1);
  Lamp(x2, y2, length, offColour, onColour, button[1] == 1);
  Lamp(x3, y3, length, offColour, onColour, button[2] == 1);
  for (int i = 0; i < 3; ++i) lastDrawn[3 + i][b] = button[i];
  dirty = 0;
}

void PanelGauge::DrawTransponderLamps(int x1, int y1, int x2, int y2, int length, int offColour,
                                      int onColour) {
  const int b = bufferIndex;
  if (!alwaysRedraw && !dirty && !pressedChanged && lastDrawn[3][b] == button[0] &&
      lastDrawn[4][b] == button[1])
    return;
  // Works like the press lamp for two buttons: the flag holds the redraws going until neither is
  // 1, and the buttons are released below, after the draw, once the click has ended.
  if (button[0] != 1 && button[1] != 1) pressedChanged = 0;
  Lamp(x1, y1, length, offColour, onColour, button[0] == 1);
  Lamp(x2, y2, length, offColour, onColour, button[1] == 1);
  lastDrawn[3][b] = button[0];
  lastDrawn[4][b] = button[1];
  const bool sounding = ClickStillSounds();
  for (int i = 0; i < 2; ++i)
    if (button[i] == 1 && !sounding) button[i] = 0, pressedChanged = 1;
  dirty = 0;
}

// ---- Transponder altitude and DME ----

void PanelGauge::DrawAltitudeReadout(GFXFont* font, int x, int y) {
  // A negative value shows as 000. The clamped figure is also what is remembered, so changes below
  // zero cause no redraw.
  const int v = value < 0 ? 0 : value;
  if (!alwaysRedraw) {
    if (++bufferIndex >= bufferCount) bufferIndex = 0;
    if (!dirty && lastDrawn[2][bufferIndex] == v) return;
  }
  char text[8];
  if (IsAvionicsPowered() && RadioWorks(kRadioTransponder))
    std::snprintf(text, sizeof text, "%03d", v % 1000);
  else
    std::snprintf(text, sizeof text, "   ");
  gSink->Text(font, x, y, text);
  lastDrawn[2][bufferIndex] = v;
}

void PanelGauge::DrawDmeHead(GFXFont* font, int baseY, int scheme) {
  if (scheme < 0 || scheme > 5) return;
  const bool powered = IsAvionicsPowered() && SystemReliability::DmeWorks();
  // button[0] selects receiver 1 and either of the other two receiver 2; with none set the
  // receiver is 0, which shows dashes.
  const int receiver = button[0] ? 1 : (button[1] || button[2]) ? 2 : 0;
  // The figures are compared with a single copy in slot 0 rather than one per buffer: any change
  // sets dirty, and OncePerBuffer then spreads the redraw over the buffers. Station words are
  // compared as signed 16-bit values, the form they are stored in below, so that 0x8000 matches
  // its stored -32768.
  if ((button[0] && dmeLastStation != static_cast<int16_t>(StationWord(1))) ||
      ((button[1] || button[2]) && dmeLastStation != static_cast<int16_t>(StationWord(2))) ||
      dmeDistance != lastDrawn[2][0] || dmeSpeed != lastDrawn[3][0] ||
      dmeMinutes != lastDrawn[4][0] || dmeState != lastDrawn[1][0])
    dirty = 1;
  // OncePerBuffer stands first so that the index steps even without power, when the head draws on
  // each call.
  const bool draw = OncePerBuffer() || !powered;
  if (!draw) return;
  const DmePlace& place = kDmePlaces[scheme];
  const int x = place.x, y = baseY + place.dy;
  dmeState = receiver != 0 && HasStation(receiver) ? 1 : 0;
  char text[8];
  // Fills one window: blanks without power, dashes with power but no station, else the figure.
  auto window = [&](int at, const char* format, int shown, const char* dashes, const char* blank) {
    if (!powered)
      std::snprintf(text, sizeof text, "%s", blank);
    else if (!dmeState)
      std::snprintf(text, sizeof text, "%s", dashes);
    else
      std::snprintf(text, sizeof text, format, shown);
    gSink->Text(font, at, y, text);
  };
  window(x, "%03d", dmeDistance % 1000, "---", "   ");
  // The window has three digits, so the mark stands for the thousands: a distance of 1234 shows
  // 234 with the mark lit.
  const int mark = powered && dmeState && dmeDistance >= 1000 ? place.markOn : kDmeOffColour;
  gSink->Line(x - 2, y - 6, x - 2, y - 5, mark);
  gSink->Line(x - 2, y - 3, x - 2, y - 2, mark);
  window(x + 34, "%03d", dmeSpeed % 1000, "---", "   ");
  window(x + 65, "%02d", dmeMinutes % 100, "--", "  ");
  if (!alwaysRedraw) {
    lastDrawn[2][0] = dmeDistance, lastDrawn[3][0] = dmeSpeed, lastDrawn[4][0] = dmeMinutes;
    lastDrawn[1][0] = dmeState;
    lastDrawn[0][bufferIndex] = 0;
    if (receiver) dmeLastStation = static_cast<int16_t>(StationWord(receiver));
  }
  dirty = 0;
}

// Moves the selection 0, 1, 2 and round to 0; DmeModeDown goes the other way. In both directions
// the hold latch is released on leaving button[1]. With no button set nothing is selected, and
// gDmeDisplay is marked for a redraw as well.
void PanelGauge::DmeModeUp() {
  if (button[0]) {
    button[0] = 0, button[1] = 1;
  } else if (button[1]) {
    button[1] = 0, button[2] = 1;
    if (gHooks.clearHoldLatch) gHooks.clearHoldLatch();
  } else if (button[2]) {
    button[2] = 0, button[0] = 1;
  } else {
    gDmeDisplay.SetDirty(1);
  }
  dirty = 1;
}

void PanelGauge::DmeModeDown() {
  if (button[0]) {
    button[0] = 0, button[2] = 1;
  } else if (button[1]) {
    button[1] = 0, button[0] = 1;
    if (gHooks.clearHoldLatch) gHooks.clearHoldLatch();
  } else if (button[2]) {
    button[2] = 0, button[1] = 1;
  } else {
    gDmeDisplay.SetDirty(1);
  }
  dirty = 1;
}

void PanelGauge::SetActiveFromBcd(uint16_t bcd) {
  // Each half of the word holds two decimal digits: 0x1830 gives 18 and 30, which a head with
  // hundreds set shows as 118 and 30.
  auto decimal = [](int byte) { return static_cast<int16_t>((byte >> 4) * 10 + (byte & 15)); };
  activeWhole = decimal(bcd >> 8);
  activeFraction = decimal(bcd & 0xFF);
}

double PanelGauge::RoundValue(double v) {
  const double fraction = v - static_cast<double>(static_cast<long long>(v));
  if (fraction > 0.5) return v + 1;
  if (fraction < -0.5) return v - 1;
  return v;
}

// ---- Audio selector, autopilot head, NAV/GPS selector ----

void PanelGauge::DrawAudioPanel(GFXBitmap* lamps, GFXFont*, int x, int y, int scheme) {
  if (!OncePerBuffer()) return;
  const bool powered = IsAvionicsPowered();
  if (scheme == 5) {
    for (int i = 0; i < 7; ++i) {
      const Spot p = kAudioButtons[i];
      const bool on = button[i] == 1;
      // The button's line follows the button alone; the two lamp lines below it also need power.
      Lamp(p.x + x, p.y + y, 21, on ? 12 : 18);
      const bool lit = on && powered;
      Lamp(p.x + x + 5, p.y + y + 8, 12, lit ? 225 : 13);
      Lamp(p.x + x + 5, p.y + y + 9, 12, lit ? 225 : 73);
    }
    for (int k = 0; k < 3; ++k) {
      // A marker shows only in one half of the blink, so its off part has to be drawn in the other
      // half to erase it.
      const bool shown = markerLamp[k] && powered && gPanelBlinkPhase == 1;
      DrawPart(lamps, shown ? kMarkerOn[k] : kMarkerOff[k], kMarkerSpots[k].x + x,
               kMarkerSpots[k].y + y);
    }
  }
  // A lit marker keeps the selector redrawing, so that it blinks with the second's phase.
  if (!markerLamp[0] && !markerLamp[1] && !markerLamp[2]) dirty = 0;
}

void PanelGauge::DrawAutopilotHead(GFXBitmap* captions, int x, int y, int scheme) {
  if (!OncePerBuffer()) return;
  // Only scheme 5 has a picture here; for the others the call just uses up the redraw.
  if (scheme == 5) {
    const bool powered = IsAvionicsPowered();
    for (const ModeLamp& m : kAutopilotLamps) {
      const bool on = button[m.button - 1] == 1;
      Lamp(m.lamp.x + x, m.lamp.y + y, 15, on ? 33 : 59);
      DrawPart(captions, on && powered ? m.on : m.off, m.image.x + x, m.image.y + y);
    }
  }
  dirty = 0;
}

void PanelGauge::DrawNavGpsSelector(GFXBitmap* captions, int x, int y) {
  if (!OncePerBuffer()) return;
  const bool powered = IsAvionicsPowered();
  for (const ModeLamp& m : kNavGpsLamps) {
    const bool on = button[m.button - 1] == 1;
    if (m.button != 3) Lamp(m.lamp.x + x, m.lamp.y + y, 15, on ? 33 : 59);
    DrawPart(captions, on && powered ? m.on : m.off, m.image.x + x, m.image.y + y);
  }
  dirty = 0;
}

// ---- Clock and outside-air temperature ----

namespace RadioStack {

void FormatElapsed(int seconds, char* out, int size) {
  // A negative count shows as zero. 3725 seconds give 01:02:05, and 360000, a hundred hours, give
  // 00:00:00 again.
  const int s = seconds < 0 ? 0 : seconds;
  // The window holds two hour digits: past 99 hours the count goes round.
  std::snprintf(out, static_cast<size_t>(size), "%02d:%02d:%02d", (s / 3600) % 100, (s % 3600) / 60,
                s % 60);
}

}  // namespace RadioStack

namespace {
// Shared by all gauges that draw a clock: the time of day caught on the first draw of a pause,
// held until a draw finds the world running again.
bool gClockFrozen = false;
char gFrozenTime[16] = "";
}  // namespace

void PanelGauge::DrawClock(GFXFont* font, int x, int y) {
  // This runs before the skip test below, so that the time is caught even when the window is not
  // redrawn.
  if (gWorld.IsPaused() && !gClockFrozen) {
    gWorld.GetClock().FormatTime(gFrozenTime, sizeof gFrozenTime);
    gClockFrozen = true;
  } else if (!gWorld.IsPaused()) {
    gClockFrozen = false;
  }
  char text[16];
  if (!IsAvionicsPowered())
    std::snprintf(text, sizeof text, "        ");  // all eight cells, the last digit too
  else if (button[0])
    RadioStack::FormatElapsed(gWorld.GetElapsedSeconds(), text, sizeof text);
  else if (gClockFrozen)
    std::snprintf(text, sizeof text, "%s", gFrozenTime);
  else
    gWorld.GetClock().FormatTime(text, sizeof text);
  const int32_t now = static_cast<int32_t>(gWorld.GetTimeMs());
  if (!alwaysRedraw) {
    if (++bufferIndex >= bufferCount) bufferIndex = 0;
    // The test compares the world's millisecond count, not the text, so the window is redrawn
    // whenever that count has moved, even within the same second.
    if (!dirty && lastDrawn[0][bufferIndex] == now) return;
  }
  gSink->Text(font, x, y, text);
  lastDrawn[0][bufferIndex] = now;
  dirty = 0;
}

void PanelGauge::DrawOutsideAirTemp(GFXFont* font, int x, int y, int scheme) {
  if (!alwaysRedraw && ++bufferIndex >= bufferCount) bufferIndex = 0;
  // FMITat is in 1/256 degree Celsius: 3840 is 15 degrees, which gives 59.5 and is cut to 59
  // Fahrenheit. The lower limit of -99 keeps the figure within its three cells.
  value = static_cast<int32_t>(gFlightModelState.FMITat / 256.0 * 9 / 5 + 32.5);
  if (value < -99) value = -99;
  const bool powered = IsAvionicsPowered();
  int shown = value, unit = RadioStack::kUnitFahrenheit;
  if (button[0]) {
    // Celsius is derived from the whole Fahrenheit figure: 59 gives 14.99998, which a plain cast
    // would cut to 14; RoundValue lifts it to 15.99998, and the cast gives 15.
    shown = static_cast<int>(RoundValue((value - 32) * 0.555555));
    unit = RadioStack::kUnitCelsius;
  }
  char text[8];
  if (powered) {
    std::snprintf(text, sizeof text, "%3d", shown);
  } else {
    std::snprintf(text, sizeof text, "   ");
    unit = RadioStack::kUnitBlank;
  }
  gSink->Text(font, x, y, text);
  // The unit is a character code in the digits font, sent as a string of one character.
  const char glyph[2] = {static_cast<char>(unit), 0};
  gSink->Text(font, x + 20, y, glyph);
  if (scheme == 5) {
    const Aircraft* aircraft = GetAircraft();
    // Without an aircraft the lamps fall back to the 172R's fixed panel top.
    const int top = aircraft ? aircraft->GetPanelTop() : panel172r::kPanelTop;
    DrawLamps2(592, top + 296, 615, top + 296, 15, 59, 33);
  } else if (scheme == 4) {
    DrawLamps2(446, gPanelBaseY + 430, 464, gPanelBaseY + 430, 10, 52, 50);
  }
  lastDrawn[0][bufferIndex] = value;
  dirty = 0;
}

// ---- The 172R's radio stack in its places ----

namespace RadioStack {

namespace {

// One row of Layout's table: x positions are absolute, dy counts from the panel base, and radio is
// the identity RadioWorks tests.
struct FrequencyHead {
  PanelGauge* gauge;
  int activeX, standbyX, dy, gap, hundreds, radio;
  int pressLampX;
};

void DrawHead(const FrequencyHead& h, GFXFont* digits, int b) {
  PanelGauge& g = *h.gauge;
  const int y = b + h.dy;
  // The active draw steps the buffer index for the whole head, so it must stay ahead of the
  // others.
  g.DrawActiveFrequency(digits, h.activeX, y, h.gap, h.hundreds, h.radio);
  g.DrawStandbyFrequency(digits, h.standbyX, y, h.gap, h.hundreds);
  if (&g == &gNav1Radio || &g == &gNav2Radio) g.DrawLamps2(620, y + 5, 620, y + 15, 15, 59, 33);
  if (&g == &gAdfRadio) g.DrawLamp1(549, y + 4, 15, 59, 33);
  // The head with the narrow gap of 12, the ADF, has its press lamp one pixel higher than the
  // rest.
  g.DrawPressLamp(h.pressLampX, y + (h.gap == 12 ? 4 : 5), 15, 59, 33, digits, h.standbyX, y, h.gap,
                  h.hundreds);
}

}  // namespace

void Layout(int base) {
  const int b = base;
  GFXFont* digits = Panel172R::GetFont(Panel172R::kDigits);
  GFXBitmap* captions = Panel172R::GetBitmap(Panel172R::kAutopilotCaptions);
  // Leaves before either hook, so beforeDraw and afterDraw are called as a pair or not at all.
  if (!digits) return;
  if (gHooks.beforeDraw) gHooks.beforeDraw();
  gDmeIndicator.DrawDmeHead(digits, b, 5);
  gDmeIndicator.DrawLamps3(553, b + 196, 575, b + 196, 597, b + 196, 15, 59, 33);
  // The spots of the audio and autopilot tables count from 74 pixels above the base: a button at
  // 285 lands on base + 211. The NAV/GPS table counts from the base itself.
  gAudioPanelHead.DrawAudioPanel(Panel172R::GetBitmap(Panel172R::kMarkerLamps),
                                 Panel172R::GetFont(Panel172R::kLeverImages), 0, b - 74, 5);
  gAutopilotHead.DrawAutopilotHead(captions, 0, b - 74, 5);
  const FrequencyHead heads[] = {
      {&gNav1Radio, 573, 606, 251, 18, 1, 1, 597}, {&gNav2Radio, 573, 606, 289, 18, 1, 2, 597},
      {&gAdfRadio, 505, 538, 327, 12, 0, -1, 527}, {&gCom1Radio, 503, 536, 251, 18, 1, 1, 527},
      {&gCom2Radio, 503, 536, 289, 18, 1, 2, 527},
  };
  for (const FrequencyHead& h : heads) DrawHead(h, digits, b);
  // The transponder draws twice in one frame; both draws use the same back buffer's slot.
  gTransponder.DrawAltitudeReadout(digits, 584, b + 327);
  // DrawActiveFrequency steps the index again, so without this step back the code digits and the
  // lamps would be checked against another buffer's slot than the altitude.
  gTransponder.StepBufferBack();
  gTransponder.DrawActiveFrequency(digits, 610, b + 327, 12, 0, -2);
  gTransponder.DrawTransponderLamps(597, b + 331, 620, b + 331, 15, 59, 33);
  gClock.DrawClock(digits, 590, b + 424);
  gNavGpsSelector.DrawNavGpsSelector(captions, 0, b);
  gOutsideAirTempGauge.DrawOutsideAirTemp(digits, 599, b + 448, 5);
  if (gHooks.afterDraw) gHooks.afterDraw();
}

void TickSecond() {
  if (gClock.GetButton(2)) gWorld.SetElapsedSeconds(gWorld.GetElapsedSeconds() + 1);
}

}  // namespace RadioStack

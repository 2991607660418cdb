// Where everything of the 172R panel sits, shared by the layout code and the data generator
// that draws the panel art, so that the art and the code cannot drift apart. Panel-bitmap
// coordinates have y measured from the panel's top edge; layout offsets are added to the base
// line (the panel y offset plus 14), which lies 157 rows above the panel bitmap's y at rest.
#pragma once

namespace panel172r {

struct Spot {
  int x;
  int y;
};
struct Box {
  int left;
  int top;
  int right;
  int bottom;
};
struct CalibrationPoint {
  float value;
  float degrees;
};

constexpr int kPanelTop = 171;  // the panel bitmap's top edge at its highest position
constexpr int kPanelWidth = 640;
constexpr int kPanelHeight = 480 - kPanelTop;
// Layout dy of an element becomes panel-bitmap y by subtracting this.
constexpr int kBaseToPanel = 157;

// Instrument centres, as layout offsets (x, dy).
constexpr Spot kAirspeed{113, 238};
constexpr Spot kAttitude{221, 238};
constexpr Spot kAltimeter{329, 238};
constexpr Spot kNav1{437, 238};
constexpr Spot kTurnCoordinator{113, 354};
constexpr Spot kHeadingCard{221, 354};
constexpr Spot kVerticalSpeed{329, 354};
constexpr Spot kNav2{437, 354};
constexpr Spot kTachometer{539, 411};

constexpr Spot PanelSpot(Spot layout) { return {layout.x, layout.y - kBaseToPanel}; }

// Fixed art the gauges copy back from the panel bitmap.
constexpr Box kAltimeterFace{286, 37, 373, 124};
constexpr Box kAdfDial{394, 156, 482, 244};
constexpr Box kAttitudeBezel{165, 11, 278, 118};
constexpr Box kAttitudeOpening{173, 33, 269, 117};
// The altimeter face is copied whole to the dial centre less these.
constexpr Spot kAltimeterFaceOffset{43, 44};
constexpr int kDialRadius = 44;

// Altimeter windows, relative to its centre.
constexpr Spot kKollsmanWindow{25, -7};
constexpr Spot kLowAltitudeWindow{-8, 13};
constexpr int kKollsmanRows = 320;
constexpr int kKollsmanFirst = 2802;  // row k of the strip shows (2802 + k) / 100 mid-window

// Magnetic compass above the panel edge, relative to the panel top.
constexpr Spot kCompassFrame{534, -42};
constexpr Spot kCompassStrip{550, -18};
constexpr int kCompassPeriod = 216;  // strip columns per turn
constexpr int kCompassStripWidth = 256;
constexpr Spot kCompassWindow{16, 24};
constexpr int kGlareShieldY = -6;

// Dial calibrations: value to needle angle, clockwise from straight up.
constexpr CalibrationPoint kAirspeedScale[18] = {
    {20, 42},  {25, 61},  {30, 79},  {35, 99},  {40, 116},  {45, 135},
    {50, 153}, {55, 172}, {60, 190}, {65, 208}, {70, 227},  {75, 246},
    {80, 263}, {85, 281}, {90, 299}, {95, 318}, {100, 336}, {105, 354}};
constexpr CalibrationPoint kVerticalSpeedScale[9] = {{-2000, 97}, {-1500, 140}, {-1000, 183},
                                                     {-500, 227}, {0, 270},     {500, 313},
                                                     {1000, 357}, {1500, 400},  {2000, 442}};
constexpr CalibrationPoint kTachometerScale[7] = {
    {0, 230}, {500, 240}, {1000, 285}, {1500, 325}, {2500, 405}, {3000, 449}, {3500, 490}};

// The engine bar gauges and the switch row (panel-bitmap coordinates).
constexpr int kBarGaugeX = 4;
constexpr int kBarGaugeY[6] = {63, 89, 124, 158, 192, 226};
constexpr Box kRadioStack{499, 19, 639, 210};
constexpr Box kSwitchRow{0, 266, 480, 308};

// Sizes of the generated images the gauges rely on.
constexpr int kNeedleLength = 38;
constexpr int kNavCardSize = 71;
constexpr int kHeadingCardSize = 85;
constexpr int kCoverSize = 101;

// Levers, switches, selectors and indicators of the lower panel, as layout offsets (x, dy).
constexpr Spot kThrottleLever{296, 448};
constexpr Spot kMixtureLever{356, 448};
constexpr int kLeverTravel = 17;
constexpr Spot kElevatorTrim{412, 427};
constexpr Spot kFlapIndicator{462, 427};
constexpr Spot kFuelSelector{11, 440};
constexpr Spot kIgnitionKey{42, 435};
constexpr Spot kMasterSwitch{86, 444};
constexpr Spot kAvionicsSwitch{255, 444};
// Pitot heat, strobes, beacon, navigation lights, taxi light, landing light, fuel pump.
constexpr int kRockerX[7] = {100, 123, 143, 164, 185, 207, 229};
constexpr int kRockerY = 446;
// Bar gauges: fuel left and right, exhaust, fuel flow, oil temperature and pressure.
constexpr int kBarGaugeDy[6] = {220, 246, 281, 315, 349, 383};
constexpr int kBarBottomLength[6] = {10, 10, 9, 9, 9, 9};
constexpr int kBarTopLength = 3;
constexpr int kBarLow = 5;
constexpr int kBarHigh = 37;
// Frames of the selector, switch, key and flap bitmaps.
constexpr int kFlapFrameWidth = 40;
constexpr int kFlapFrameHeight = 39;
constexpr int kSwitchBitmapWidth = 130;
constexpr int kSwitchBitmapHeight = 36;
constexpr int kKeyFrameWidth = 30;
constexpr int kKeyFrames = 5;
constexpr int kKeyHeight = 31;
constexpr int kHeadingBugRadius = 36;

// Radio-stack lamps as layout offsets: the frequency decimal points, the lamp legends, the
// DME mode legend's two images and the leading digit strokes (x, top; nine rows each).
constexpr Spot kDecimalPoints[9] = {{534, 193}, {520, 251}, {553, 251}, {590, 251}, {623, 251},
                                    {520, 289}, {553, 289}, {590, 289}, {623, 289}};
constexpr Spot kLampLegends[4] = {{576, 327}, {577, 193}, {602, 193}, {543, 193}};
constexpr Spot kDmeModeLegends[2] = {{543, 187}, {547, 187}};
constexpr Spot kDigitStrokes[2] = {{569, 244}, {569, 282}};
constexpr int kDigitStrokeLength = 9;
// The radio stack's digit windows: where the heads' text starts (x, and the layout dy of the
// text's base line; the 8-row cells stand on it), the number of 6-pixel cells, and the legend
// printed over the window.
struct DigitWindow {
  int x;
  int dy;
  int cells;
  const char* legend;
};
constexpr int kDigitCell = 6;
constexpr int kDigitHeight = 8;
constexpr DigitWindow kRadioWindows[] = {
    {523, 193, 3, "DME"}, {557, 193, 3, "KT"},   {588, 193, 2, "MIN"},  {503, 251, 5, "COM1"},
    {536, 251, 5, ""},    {573, 251, 5, "NAV1"}, {606, 251, 5, ""},     {503, 289, 5, "COM2"},
    {536, 289, 5, ""},    {573, 289, 5, "NAV2"}, {606, 289, 5, ""},     {505, 327, 4, "ADF"},
    {538, 327, 4, ""},    {584, 327, 3, "ALT"},  {610, 327, 4, "XPDR"}, {590, 424, 8, ""},
    {599, 448, 6, "OAT"},
};

}  // namespace panel172r

// The hit testers of the six panels, one table per type, and the trim drags of the twins and
// the jet. Every spot's y is relative to the panel y offset, so the spots move with the panel
// edge; the handlers add their own offsets.
#include <algorithm>
#include <iterator>

#include "aircraft/Aircraft.h"
#include "app/DebugWindow.h"
#include "cockpit/PanelController.h"
#include "cockpit/PanelGauge.h"
#include "cockpit/PanelHitTable.h"
#include "cockpit/PanelMouse.h"

namespace panelmouse {
namespace {

using O = Op;

svc::PanelMouseState& M() { return PanelMouse::State(); }
// The mode is read afresh from the shared mouse state at each call, so nothing here keeps a copy
// that could go stale between events.
bool Is(int mode) { return M().mode == mode; }

// ---- The 172R ----

// The switch row spans y 437 .. 479; the taxi light comes before the landing light, which
// therefore takes only 207 .. 228.
constexpr NamedSpot k172RSwitchRow[] = {
    {{0, 437, 34, 479}, "CycleFuelSwitch"},       {{35, 437, 42, 479}, "SetIgnitionOff"},
    {{43, 437, 51, 479}, "SetIgnitionRightMag"},  {{52, 437, 61, 479}, "SetIgnitionLeftMag"},
    {{62, 437, 70, 479}, "SetIgnitionBothMag"},   {{71, 437, 78, 479}, "SetIgnitionStart"},
    {{80, 437, 100, 479}, "ToggleBatteryPower"},  {{101, 437, 122, 479}, "TogglePitotHeat"},
    {{123, 437, 143, 479}, "ToggleStrobeLight"},  {{144, 437, 163, 479}, "ToggleBeaconLight"},
    {{164, 437, 185, 479}, "ToggleNavLight"},     {{186, 437, 206, 479}, "ToggleTaxiLight"},
    {{187, 437, 228, 479}, "ToggleLandingLight"}, {{229, 437, 248, 479}, "ToggleLeftBoost"},
    {{249, 437, 278, 479}, "ToggleAvionicPower"},
};
// The outside-air-temperature gauge's two buttons both toggle the units.
constexpr NamedSpot k172RTemperature[] = {
    {{591, 466, 608, 475}, "ToggleTemperature"},
    {{614, 466, 631, 475}, "ToggleTemperature"},
};

// The 172R's radio heads, audio row, autopilot and Nav/GPS selector run C172RPanelMouse handlers;
// the DME buttons, gauge knobs, trim wheel and flap lever run the shared ones. A row's spot may
// cover more than one control: the HSI row spans x 161 .. 279, and its numbers put one knob at x
// 160, size 26, and the other at x 253, size 26, which ends at 279. A press between them still
// reaches HsiKnobs and goes to no later row.
constexpr HitRow k172R[] = {
    Row({500, 222, 638, 251}, O::k172RAudioRow, nullptr, 0, 0),
    Row({505, 367, 639, 377}, O::k172RAutopilotRow, nullptr, 0, 171),
    Row({504, 197, 634, 218}, O::kDmeButtons, "DME", 0, 0),
    Row({501, 255, 569, 288}, O::k172RComHead, "Comm1", 0, 171),
    Row({501, 293, 569, 326}, O::k172RComHead, "Comm2", 0, 208),
    Row({501, 331, 566, 353}, O::k172RAdfHead, "ADF", 0, 171),
    Row({570, 257, 637, 288}, O::k172RNavHead, "Nav1", 0, 171),
    Row({570, 295, 637, 326}, O::k172RNavHead, "Nav2", 0, 208),
    Row({582, 383, 639, 420}, O::k172RNavGps, nullptr, 0, 171),
    Row({571, 331, 637, 353}, O::k172RTransponder, "Transponder", 0, 171),
    Subs({582, 449, 639, 477}, O::kReleaseEach, k172RTemperature),
    Row({161, 399, 279, 424}, O::kHsiKnobs, nullptr, 160, 399, 26, 253, 399, 26),
    Row({383, 283, 408, 308}, O::kCourseKnob, "Nav1", 383, 283, 25),
    Row({271, 284, 296, 309}, O::kAltimeterKnob, nullptr, 271, 284, 25),
    Row({383, 400, 408, 425}, O::kNav2OrAdfKnob, nullptr, 383, 400, 25),
    Row({408, 439, 435, 479}, O::kElevatorTrim, nullptr, 408, 439, 27, 40),
    Row({440, 439, 493, 479}, O::kFlapLever, nullptr, 440, 439, 53, 40),
    Subs({0, 437, 278, 479}, O::kReleaseFirst, k172RSwitchRow),
};

// ---- The 172 ----

constexpr NamedSpot k172SwitchRow[] = {
    {{0, 435, 33, 480}, "CycleFuelSwitch"},      {{35, 435, 42, 480}, "SetIgnitionOff"},
    {{43, 435, 49, 480}, "SetIgnitionRightMag"}, {{50, 435, 56, 480}, "SetIgnitionLeftMag"},
    {{57, 435, 62, 480}, "SetIgnitionBothMag"},  {{63, 435, 72, 480}, "SetIgnitionStart"},
    {{79, 435, 91, 480}, "ToggleBatteryPower"},  {{101, 435, 113, 480}, "ToggleAvionicPower"},
    {{123, 435, 135, 480}, "TogglePitotHeat"},   {{145, 435, 157, 480}, "ToggleStrobeLight"},
    {{166, 435, 178, 480}, "ToggleBeaconLight"}, {{187, 435, 199, 480}, "ToggleNavLight"},
    {{208, 435, 220, 480}, "ToggleTaxiLight"},   {{229, 435, 241, 480}, "ToggleLandingLight"},
};
// The switch is split by height, and each half sets a state instead of toggling it: a release at x
// 260, y 450 runs CarbHeatOff, at y 460 CarbHeatOn. The table entry reaches on to x 386, but right
// of 294 no sub-spot is hit and nothing runs.
constexpr NamedSpot k172CarbHeat[] = {
    {{242, 433, 294, 456}, "CarbHeatOff"},
    {{242, 457, 294, 480}, "CarbHeatOn"},
};

// The place of the kStopAtPanelTop row matters: the four rows after it (trim wheel, flap lever,
// switches, carburettor heat) are dropped while the panel stands at its top, so a row that must
// work there belongs above it. The gauge rows cover far more than their knob: the altimeter's spot
// is x 240 .. 349, y 201 .. 306, while its knob is given as x 240, y 285, size 22.
constexpr HitRow k172[] = {
    Row({485, 213, 635, 233}, O::kAudioRow, nullptr, 0, -52),
    Row({485, 318, 639, 343}, O::kAutopilotRow, nullptr, 0, -55),
    Row({484, 192, 639, 208}, O::kDmeButtons, "DME", 0, -54),
    Row({486, 239, 559, 264}, O::kComHead, "Comm1", 0, -54),
    Row({486, 265, 561, 290}, O::kComHead, "Comm2", 0, -27),
    Row({484, 291, 561, 318}, O::kAdfHead, "ADF", 0, -54),
    Row({562, 237, 632, 264}, O::kNavHead, "Nav1", 0, -54),
    Row({562, 265, 632, 290}, O::kNavHead, "Nav2", 0, -27),
    Row({562, 291, 631, 318}, O::kTransponder, "Transponder", 0, -54),
    Row({117, 322, 231, 425}, O::kHsiKnobs, nullptr, 118, 405, 22, 212, 405, 22),
    Row({362, 202, 468, 307}, O::kCourseKnob, "Nav1", 362, 282, 22),
    Row({240, 201, 349, 306}, O::kAltimeterKnob, nullptr, 240, 285, 22),
    Row({365, 322, 466, 426}, O::kNav2OrAdfKnob, nullptr, 364, 404, 22),
    Row({}, O::kStopAtPanelTop),
    Row({387, 439, 417, 480}, O::kElevatorTrim, nullptr, 387, 439, 30, 41),
    Row({423, 439, 473, 479}, O::kFlapLever, nullptr, 423, 439, 50, 41),
    Subs({0, 435, 248, 480}, O::kReleaseFirst, k172SwitchRow),
    Subs({242, 433, 386, 480}, O::kReleaseFirst, k172CarbHeat),
};

// ---- The Bonanza ----

// The spots reach from y 437; the row's entry cuts them to 442.
constexpr NamedSpot kBonanzaSwitchRow[] = {
    {{0, 437, 28, 479}, "CycleFuelSwitch"},      {{29, 437, 33, 479}, "SetIgnitionOff"},
    {{34, 437, 40, 479}, "SetIgnitionRightMag"}, {{41, 437, 49, 479}, "SetIgnitionLeftMag"},
    {{50, 437, 56, 479}, "SetIgnitionBothMag"},  {{57, 437, 65, 479}, "SetIgnitionStart"},
    {{68, 437, 85, 479}, "ToggleBatteryPower"},  {{86, 437, 110, 479}, "ToggleAvionicPower"},
    {{111, 437, 131, 479}, "TogglePitotHeat"},   {{132, 437, 150, 479}, "ToggleStrobeLight"},
    {{151, 437, 171, 479}, "ToggleBeaconLight"}, {{172, 437, 192, 479}, "ToggleNavLight"},
    {{193, 437, 214, 479}, "ToggleTaxiLight"},   {{215, 437, 235, 479}, "ToggleLandingLight"},
};
// The switch shows the cowl flaps' position; their drag follows the key action only.
constexpr NamedSpot kBonanzaCowlFlaps[] = {
    {{241, 433, 271, 456}, "CloseCowlFlaps"},
    {{241, 457, 271, 480}, "OpenCowlFlaps"},
};

// Two heads of one kind share a handler and differ by offset: Comm2 lies 27 below Comm1 (y 360
// against 333), so its y offset is 69 instead of 42. The Nav2 course row must stay ahead of the
// ADF one, because their spots overlap from y 335 to 417. A press at x 400, y 350 lies in both and
// goes to Nav2; with the rows exchanged it would select the ADF.
constexpr HitRow kBonanza[] = {
    Row({485, 307, 635, 327}, O::kAudioRow, nullptr, 0, 42),
    Row({485, 415, 635, 437}, O::kAutopilotRow, nullptr, 0, 42),
    Row({583, 288, 635, 302}, O::kDmeButtons, nullptr, 0, 42),
    Row({513, 333, 556, 356}, O::kComHead, "Comm1", 0, 42),
    Row({513, 360, 556, 385}, O::kComHead, "Comm2", 0, 69),
    Row({500, 387, 556, 411}, O::kAdfHead, "ADF", 0, 42),
    Row({563, 333, 635, 358}, O::kNavHead, "Nav1", 0, 42),
    Row({563, 360, 635, 384}, O::kNavHead, "Nav2", 0, 69),
    Row({563, 387, 639, 412}, O::kTransponder, "Transponder", 0, 42),
    Row({130, 326, 247, 435}, O::kHsiKnobs, nullptr, 134, 403, 16, 222, 403, 16),
    Row({373, 335, 476, 430}, O::kCourseKnob, "Nav2", 376, 411, 18),
    Row({259, 215, 365, 319}, O::kAltimeterKnob, nullptr, 261, 300, 18),
    Row({374, 218, 476, 417}, O::kCourseKnob, "ADF", 379, 299, 18),
    Row({406, 438, 435, 479}, O::kGearLever),
    Row({438, 436, 482, 479}, O::kFlapLever, nullptr, 438, 436, 44, 44),
    Row({370, 439, 403, 479}, O::kElevatorTrim, nullptr, 370, 439, 34, 42),
    Subs({0, 442, 236, 479}, O::kReleaseFirst, kBonanzaSwitchRow),
    Subs({241, 433, 369, 479}, O::kReleaseFirst, kBonanzaCowlFlaps),
};

// ---- The Baron ----

constexpr NamedSpot kBaronSwitchPanel[] = {
    // Lower left: the fuel selectors, then the two ignition keys.
    {{0, 447, 25, 480}, "CycleFuelSwitch"},
    {{26, 447, 51, 480}, "CycleFuelSwitchRight"},
    {{52, 447, 60, 480}, "SetIgnitionOff"},
    {{61, 447, 68, 480}, "SetIgnitionRightMag"},
    {{69, 447, 77, 480}, "SetIgnitionLeftMag"},
    {{78, 447, 85, 480}, "SetIgnitionBothMag"},
    {{86, 447, 93, 480}, "SetIgnitionStart"},
    {{94, 447, 101, 480}, "SetIgnitionOffRight"},
    {{102, 447, 109, 480}, "SetIgnitionRightMagRight"},
    {{110, 447, 118, 480}, "SetIgnitionLeftMagRight"},
    {{119, 447, 126, 480}, "SetIgnitionBothMagRight"},
    {{127, 447, 134, 480}, "SetIgnitionStartRight"},
    // The upper row; the speed-brake action works the Baron's propeller synchroniser.
    {{4, 407, 24, 444}, "ToggleBatteryPower"},
    {{25, 407, 46, 444}, "ToggleAvionicPower"},
    {{47, 407, 71, 444}, "TogglePitotHeat"},
    {{72, 407, 93, 444}, "ToggleStrobeLight"},
    {{94, 407, 115, 444}, "ToggleBeaconLight"},
    {{116, 407, 135, 444}, "ToggleNavLight"},
    {{136, 407, 157, 444}, "ToggleTaxiLight"},
    {{158, 407, 180, 444}, "ToggleLandingLight"},
    {{181, 407, 204, 444}, "ToggleSpeedBrake"},
    // Lower right.
    {{136, 446, 156, 480}, "ToggleLeftBoost"},
    {{157, 446, 176, 480}, "ToggleRightBoost"},
    {{178, 446, 204, 480}, "ToggleCowlFlaps"},
};

// The radio stack's rows are skipped while the lower panel is swapped. The Baron's DME
// buttons are one of them, so they go dark with the stack.
constexpr HitRow kBaron[] = {
    Stack(Row({484, 347, 635, 367}, O::kAudioRow, nullptr, -1, 82)),
    Stack(Row({484, 455, 635, 477}, O::kAutopilotRow, nullptr, -1, 82)),
    Stack(Row({582, 328, 635, 342}, O::kDmeButtons, nullptr, -1, 82)),
    Stack(Row({512, 373, 555, 396}, O::kComHead, "Comm1", -1, 82)),
    Stack(Row({512, 400, 555, 425}, O::kComHead, "Comm2", -1, 109)),
    Stack(Row({499, 427, 555, 451}, O::kAdfHead, "ADF", -1, 82)),
    Stack(Row({562, 373, 634, 398}, O::kNavHead, "Nav1", -1, 82)),
    Stack(Row({562, 400, 634, 424}, O::kNavHead, "Nav2", -1, 109)),
    Stack(Row({562, 427, 638, 452}, O::kTransponder, "Transponder", -1, 82)),
    Row({120, 288, 239, 399}, O::kHsiKnobs, nullptr, 124, 370, 19, 213, 368, 20),
    Row({366, 377, 388, 396}, O::kCourseKnob, "Nav2", 366, 377, 22),
    Row({246, 260, 268, 282}, O::kAltimeterKnob, nullptr, 246, 260, 22),
    Row({366, 261, 388, 279}, O::kCourseKnob, "ADF", 366, 261, 22),
    Row({419, 409, 446, 478}, O::kGearLever),
    Row({447, 408, 480, 478}, O::kFlapLever, nullptr, 447, 408, 34, 71),
    Subs({0, 407, 203, 479}, O::kReleaseFirst, kBaronSwitchPanel),
};

// ---- The King Air and the jet ----

// Each button toggles its needle's source on every tick it is held.
constexpr NamedSpot kRmiButtons[] = {
    {{6, 357, 24, 375}, "RMI1"},
    {{78, 357, 96, 375}, "RMI2"},
};

// These spots end at y 441 and the lower row starts at 442, so unlike the jet's two switch rows
// they share no line and their order in the table does not matter.
constexpr NamedSpot kKingAirUpperRow[] = {
    {{0, 402, 18, 441}, "ToggleBatteryPower"},     {{19, 402, 38, 441}, "ToggleAvionicPower"},
    {{39, 402, 58, 441}, "TogglePitotHeat"},       {{59, 402, 77, 441}, "CycleFuelSwitch"},
    {{78, 402, 103, 441}, "CycleFuelSwitchRight"},
};
// Turbines: the keys are start switches, without magneto positions.
constexpr NamedSpot kKingAirLowerRow[] = {
    {{0, 442, 16, 479}, "SetIgnitionStart"},      {{17, 442, 38, 479}, "SetIgnitionStartRight"},
    {{39, 442, 61, 479}, "ToggleStrobeLight"},    {{62, 442, 82, 479}, "ToggleBeaconLight"},
    {{83, 442, 101, 479}, "ToggleNavLight"},      {{102, 442, 122, 479}, "ToggleTaxiLight"},
    {{123, 442, 145, 479}, "ToggleLandingLight"}, {{146, 442, 169, 479}, "ToggleSpeedBrake"},
    {{170, 442, 192, 479}, "ToggleLeftBoost"},    {{193, 442, 218, 479}, "ToggleRightBoost"},
};

// The DME row is not wrapped in Stack, so unlike the Baron's it still answers while the lower
// panel is swapped. It also names no radio, so pressing a DME button leaves the selection as it
// was.
constexpr HitRow kKingAir[] = {
    Stack(Row({486, 348, 637, 368}, O::kAudioRow, nullptr, 1, 83)),
    Stack(Row({486, 456, 637, 478}, O::kAutopilotRow, nullptr, 1, 83)),
    Stack(Row({514, 374, 557, 397}, O::kComHead, "Comm1", 1, 83)),
    Stack(Row({514, 401, 557, 426}, O::kComHead, "Comm2", 1, 110)),
    Stack(Row({501, 428, 557, 452}, O::kAdfHead, "ADF", 1, 83)),
    Stack(Row({564, 374, 636, 399}, O::kNavHead, "Nav1", 1, 83)),
    Stack(Row({564, 401, 636, 425}, O::kNavHead, "Nav2", 1, 110)),
    Stack(Row({566, 428, 640, 453}, O::kTransponder, "Transponder", 1, 83)),
    Row({584, 329, 637, 343}, O::kDmeButtons, nullptr, 1, 83),
    Row({238, 177, 338, 278}, O::kAltimeterKnob, nullptr, 237, 256, 18),
    Row({239, 289, 358, 401}, O::kHsiKnobs, nullptr, 254, 387, 16, 306, 387, 16),
    Subs({1, 282, 103, 383}, O::kRepeatEach, kRmiButtons),
    Row({417, 390, 446, 479}, O::kGearLever),
    Row({447, 390, 481, 479}, O::kFlapLever, nullptr, 447, 390, 34, 89),
    Subs({0, 402, 103, 441}, O::kReleaseFirst, kKingAirUpperRow),
    Subs({0, 442, 218, 479}, O::kReleaseFirst, kKingAirLowerRow),
};

// The upper row's spots reach y 407 .. 453, cut to 409 .. 448 by its entry; x 79 goes to
// the first fuel selector.
constexpr NamedSpot kJetUpperRow[] = {
    {{0, 407, 17, 453}, "ToggleBatteryPower"},     {{18, 407, 37, 453}, "ToggleAvionicPower"},
    {{38, 407, 57, 453}, "TogglePitotHeat"},       {{58, 407, 79, 453}, "CycleFuelSwitch"},
    {{79, 407, 103, 453}, "CycleFuelSwitchRight"},
};
// The first lines of these spots, y 447 and 448, are also covered by the upper row's entry, which
// is tested first. At x 10, y 448 a release therefore runs ToggleBatteryPower; from y 449 down it
// runs SetIgnitionStart.
constexpr NamedSpot kJetLowerRow[] = {
    {{0, 447, 19, 479}, "SetIgnitionStart"},      {{20, 447, 46, 479}, "SetIgnitionStartRight"},
    {{47, 447, 70, 479}, "ToggleStrobeLight"},    {{71, 447, 93, 479}, "ToggleBeaconLight"},
    {{94, 447, 116, 479}, "ToggleNavLight"},      {{117, 447, 139, 479}, "ToggleTaxiLight"},
    {{140, 447, 167, 479}, "ToggleLandingLight"}, {{168, 447, 196, 479}, "ToggleSpeedBrake"},
    {{197, 447, 220, 479}, "ToggleLeftBoost"},    {{221, 447, 248, 479}, "ToggleRightBoost"},
};
// The two spots do not touch, so one release toggles the units at most once although the entry
// runs every sub-spot hit. At x 460, between them, nothing happens.
constexpr NamedSpot kJetTemperature[] = {
    {{446, 463, 456, 472}, "ToggleTemperature"},
    {{464, 463, 474, 472}, "ToggleTemperature"},
};

// The radio spots overlap, and the row order settles who gets the shared lines. Comm1 and Comm2
// share y 355 .. 358, which go to Comm1; the ADF row stands before the Nav rows, so y 415 .. 419
// select the ADF and not Nav2. The audio row lies at the left edge, hence its x offset of -525,
// and shares y 409 .. 410 with the upper switch row: it wins there normally, but is skipped while
// the panel is swapped, and then the switches get the press.
constexpr HitRow kJet[] = {
    Stack(Row({0, 384, 107, 410}, O::kAudioRow, nullptr, -525, 120)),
    Stack(Row({484, 459, 635, 481}, O::kAutopilotRow, nullptr, -1, 86)),
    Stack(Row({523, 335, 577, 358}, O::kComHead, "Comm1", 10, 44)),
    Stack(Row({523, 355, 577, 380}, O::kComHead, "Comm2", 10, 64)),
    Stack(Row({510, 415, 613, 439}, O::kAdfHead, "ADF", 10, 70)),
    Stack(Row({523, 375, 608, 400}, O::kNavHead, "Nav1", -67, 84)),
    Stack(Row({523, 395, 608, 419}, O::kNavHead, "Nav2", -67, 104)),
    Stack(Row({491, 440, 598, 458}, O::kTransponder, "Transponder", -50, 90)),
    Row({582, 317, 635, 331}, O::kDmeButtons, nullptr, -1, 71),
    Row({267, 250, 283, 267}, O::kAltimeterKnob, nullptr, 267, 250, 16),
    Row({380, 328, 468, 344}, O::kHsiKnobs, nullptr, 381, 328, 17, 450, 328, 17),
    Subs({1, 282, 103, 383}, O::kRepeatEach, kRmiButtons),
    Subs({441, 431, 480, 479}, O::kReleaseEach, kJetTemperature),
    Row({378, 395, 404, 479}, O::kGearLever),
    Row({406, 395, 437, 479}, O::kFlapLever, nullptr, 406, 395, 31, 84),
    Subs({0, 409, 103, 448}, O::kReleaseFirst, kJetUpperRow),
    Subs({0, 447, 248, 479}, O::kReleaseFirst, kJetLowerRow),
};

// ---- Trims of the twins and the jet ----

constexpr TrimControl kBaronTrims[] = {
    {{382, 409, 416, 456}, 1, O::kElevatorTrim, {382, 409, 36, 47}},
    {{384, 457, 416, 479}, 2, O::kRudderTrim, {384, 457, 32, 22}},
};
// The spot decides where a press takes hold, while the four numbers are what the handler is given.
// For the elevator wheel they differ: the spot is x 382 .. 416, the handler's rectangle x 383,
// width 11. The bits must be distinct within a table. With the rudder knob held (state 2) and the
// mouse over the elevator wheel, DragHeld passes the wheel since state is not 1, clears only bit
// 1, and reaches the rudder knob with its hold intact.
constexpr TrimControl kKingAirTrims[] = {
    {{382, 390, 416, 437}, 1, O::kElevatorTrim, {383, 399, 11, 39}},
    {{384, 439, 416, 457}, 2, O::kRudderTrim, {384, 439, 33, 18}},
    {{384, 458, 416, 479}, 4, O::kAileronTrim, {384, 458, 33, 21}},
};
// Here each handler rectangle matches its spot: 341 + 35 = 376 and 395 + 44 = 439 for the elevator
// wheel. Move both together when a control moves.
constexpr TrimControl kJetTrims[] = {
    {{341, 395, 376, 439}, 1, O::kElevatorTrim, {341, 395, 35, 44}},
    {{341, 440, 376, 458}, 2, O::kRudderTrim, {341, 440, 35, 18}},
    {{341, 459, 376, 479}, 4, O::kAileronTrim, {341, 459, 35, 20}},
};

// The bit of the trim control each type's mouse holds, 0 when none.
int gBaronTrimDrag = 0;
// One state per type, kept between events because a drag spans many calls of HitTest. The bits
// mean something only together with that type's own trim table.
int gKingAirTrimDrag = 0;
int gJetTrimDrag = 0;

// Works from the control's numbers and ignores its spot, since a held control must keep running
// after the mouse has left it. Any op other than elevator or rudder ends up at the aileron knob,
// so a new kind of trim needs its own branch here.
void RunTrim(const TrimControl& c) {
  const int* a = c.a;
  if (c.op == O::kElevatorTrim)
    PanelMouse::ElevatorTrimWheel(a[0], a[1], a[2], a[3]);
  else if (c.op == O::kRudderTrim)
    PanelMouse::RudderTrimKnob(a[0], a[1], a[2], a[3]);
  else
    PanelMouse::AileronTrimKnob(a[0], a[1], a[2], a[3]);
}

// Takes the table by reference so that its length comes from the array type and cannot disagree
// with the count given to DragHeld. True means a trim used the event and the hit table must not
// see it.
template <size_t N>
bool DragTrims(const TrimControl (&controls)[N], int& state) {
  return DragHeld(controls, static_cast<int>(N), state, [](const TrimControl& c) {
    RunTrim(c);
    // A trim never gives up its hold by itself. The hold ends with the release, with a press off
    // the trims, or through ResetTrimDrags.
    return true;
  });
}

// Does not stop at the first hit, so overlapping sub-spots would all run, each in table order. The
// event code is not looked at here; RunRow checks it before calling.
void RunEach(const HitRow& row) {
  for (int i = 0; i < row.subCount; ++i)
    if (PanelMouse::HitPanel(row.subs[i].spot)) RunAction(row.subs[i].action);
}

// With relative set, the y printed is measured from the panel offset, as the spots are: a mouse y
// of 500 with panelY 60 shows 440, which can be compared directly with the tables. Without it the
// raw y appears, and panelY has to be subtracted first.
void DebugLine(int line, const char* name, bool relative) {
  const svc::PanelMouseState& m = M();
  gDebugWindow.Printf(line, 0, "%s mouseX: %d  mouseY: %d", name, m.x,
                      relative ? m.y - m.panelY : m.y);
}

}  // namespace

// Neither the row's spot nor the panel swap is checked here; RunHitTable has done both, and a
// direct caller gets the entry whatever the mouse position. Handlers and sub-spots still work from
// the current mouse state.
void RunRow(const HitRow& row) {
  const int* a = row.a;
  // Must come before the handler, which receives offsets but no radio name. The Comm1 and Comm2
  // rows call the same ComHead, and this action is what names the radio.
  if (row.select) RunAction(row.select);
  switch (row.op) {
    case O::kAudioRow:
      PanelMouse::AudioSelectorRow(a[0], a[1]);
      break;
    case O::kAutopilotRow:
      PanelMouse::AutopilotRow(a[0], a[1]);
      break;
    case O::kDmeButtons:
      PanelMouse::DmeButtons(a[0], a[1]);
      break;
    case O::kComHead:
      PanelMouse::ComHead(a[0], a[1]);
      break;
    case O::kNavHead:
      PanelMouse::NavHead(a[0], a[1]);
      break;
    case O::kAdfHead:
      PanelMouse::AdfHead(a[0], a[1]);
      break;
    case O::kTransponder:
      PanelMouse::TransponderHead(a[0], a[1]);
      break;
    case O::kHsiKnobs:
      PanelMouse::HsiKnobs(a[0], a[1], a[2], a[3], a[4], a[5]);
      break;
    case O::kCourseKnob:
      PanelMouse::CourseKnob(a[0], a[1], a[2]);
      break;
    // The radio depends on what the indicator shows at the moment of the event, so it cannot stand
    // in the constant table and these rows leave select null. Both choices use the same knob
    // position and size.
    case O::kNav2OrAdfKnob:
      RunAction(gNav2Cdi.GetAdfNavToggle() ? "Nav2" : "ADF");
      PanelMouse::CourseKnob(a[0], a[1], a[2]);
      break;
    case O::kAltimeterKnob:
      PanelMouse::AltimeterKnob(a[0], a[1], a[2]);
      break;
    case O::kElevatorTrim:
      PanelMouse::ElevatorTrimWheel(a[0], a[1], a[2], a[3]);
      break;
    case O::kRudderTrim:
      PanelMouse::RudderTrimKnob(a[0], a[1], a[2], a[3]);
      break;
    case O::kAileronTrim:
      PanelMouse::AileronTrimKnob(a[0], a[1], a[2], a[3]);
      break;
    case O::kFlapLever:
      PanelMouse::FlapLever(a[0], a[1], a[2], a[3]);
      break;
    case O::kGearLever:
      PanelMouse::GearLever();
      break;
    // A press or a held event on a switch row does nothing, yet the row still counts as hit and
    // ends the search. The offsets are 0 because the sub-spots already hold panel coordinates.
    case O::kReleaseFirst:
      if (Is(kRelease)) RunFirst(row.subs, row.subCount, 0, 0);
      break;
    case O::kReleaseEach:
      if (Is(kRelease)) RunEach(row);
      break;
    // Held events count as well, and the release runs the action once more after them.
    case O::kRepeatEach:
      if (Is(kRelease) || Is(kHeld)) RunEach(row);
      break;
    // RunHitTable deals with this marker before it would get here; the empty case keeps a direct
    // RunRow call harmless and the switch complete.
    case O::kStopAtPanelTop:
      break;
    // From here on the entries mirror the shared ones above, with the same offsets but the 172R's
    // own handlers.
    case O::k172RAudioRow:
      C172RPanelMouse::AudioSelectorRow(a[0], a[1]);
      break;
    case O::k172RAutopilotRow:
      C172RPanelMouse::AutopilotRow(a[0], a[1]);
      break;
    case O::k172RComHead:
      C172RPanelMouse::ComHead(a[0], a[1]);
      break;
    case O::k172RNavHead:
      C172RPanelMouse::NavHead(a[0], a[1]);
      break;
    case O::k172RAdfHead:
      C172RPanelMouse::AdfHead(a[0], a[1]);
      break;
    case O::k172RTransponder:
      C172RPanelMouse::TransponderHead(a[0], a[1]);
      break;
    case O::k172RNavGps:
      C172RPanelMouse::NavGpsSelector(a[0], a[1]);
      break;
  }
}

// At most one row runs per event. The search ends at the first spot hit even when its entry
// ignores the event code, so where spots overlap a row hides those below it.
void RunHitTable(std::span<const HitRow> rows) {
  const bool swapped = gSwapPanel != 0;
  for (const HitRow& row : rows) {
    // This test has to come before the hit test: the marker's spot is empty and stands for no
    // place on the panel.
    if (row.op == O::kStopAtPanelTop) {
      // The lower controls count only while the panel is pulled down from its top.
      Aircraft* aircraft = GetAircraft();
      // Returns instead of skipping one row, because the marker rules out everything after it.
      // With no aircraft the comparison cannot be made, and the later rows stay active.
      if (aircraft && M().panelY == aircraft->GetPanelTop()) return;
      continue;
    }
    // Skips just this row and goes on, so that a control sharing the place can still take the
    // event. On the jet at x 10, y 409 the audio row is passed over and the battery switch is
    // reached.
    if (row.radioStack && swapped) continue;
    if (PanelMouse::HitPanel(row.spot)) {
      RunRow(row);
      return;
    }
  }
}

// Also drops a hold whose release never arrives. Afterwards a held event over a trim is not taken
// up again, since DragHeld starts a hold on a press alone.
void ResetTrimDrags() { gBaronTrimDrag = gKingAirTrimDrag = gJetTrimDrag = 0; }

// The numbers do not follow the order of the tables in the source: the 172 is 0 and the 172R is 5.
// The HitTest methods below pass the same numbers as literals, so both places must change
// together. The span points into a constant array that lasts as long as the program, and the
// caller may keep it.
std::span<const HitRow> HitTable(int type) {
  switch (type) {
    case 0:
      return k172;
    case 1:
      return kBonanza;
    case 2:
      return kBaron;
    case 3:
      return kKingAir;
    case 4:
      return kJet;
    case 5:
      return k172R;
    // An empty span makes RunHitTable loop over nothing, so an unknown type ignores the mouse
    // without an error.
    default:
      return {};
  }
}

}  // namespace panelmouse

using panelmouse::HitTable;
using panelmouse::RunHitTable;

// Runs the same spots as the last row of the 172R table, but without that row's outer spot and
// without testing the rows before it. Call it only where the event is known to belong to the
// switches.
void C172RPanelMouse::SwitchRow() {
  if (PanelMouse::State().mode == panelmouse::kRelease)
    panelmouse::RunFirst(panelmouse::k172RSwitchRow, 0, 0);
}

void C172RPanelMouse::HitTest() {
  panelmouse::DebugLine(4, "C172InstrumentPanelMouseInterface", true);
  // Levers come before the table so that a held one keeps the mouse while it passes over other
  // spots. The elevator trim of the single-engine types is an ordinary table row instead, and
  // through the table it gets events only while the mouse is on its spot.
  if (PanelMouse::DragSingleLevers()) return;
  RunHitTable(HitTable(5));
}

void C172PanelMouse::HitTest() {
  panelmouse::DebugLine(4, "C172InstrumentPanelMouseInterface", true);
  if (PanelMouse::DragSingleLevers()) return;
  RunHitTable(HitTable(0));
}

void BonanzaMouse::HitTest() {
  // Prints the raw mouse y, unlike the other types with a debug line, so the figure matches the
  // table only when panelY is 0.
  panelmouse::DebugLine(5, "BonanzaMouse", false);
  if (PanelMouse::DragSingleLevers()) return;
  RunHitTable(HitTable(1));
}

// Table and state must belong to the same type. With another type's state a leftover bit could
// match a control that was never pressed.
bool BaronMouse::DragTrims() {
  return panelmouse::DragTrims(panelmouse::kBaronTrims, panelmouse::gBaronTrimDrag);
}
bool KingAirMouse::DragTrims() {
  return panelmouse::DragTrims(panelmouse::kKingAirTrims, panelmouse::gKingAirTrimDrag);
}
bool JetMouse::DragTrims() {
  return panelmouse::DragTrims(panelmouse::kJetTrims, panelmouse::gJetTrimDrag);
}

void BaronMouse::HitTest() {
  panelmouse::DebugLine(5, "Baron", true);
  // The order decides who gets the event: when a lever takes it, DragTrims is not called and the
  // trim state stays as it is. A release away from a held trim clears its bit and answers false,
  // so that same release goes on to the table and can work a switch under the mouse.
  if (PanelMouse::DragTwinLevers() || DragTrims()) return;
  RunHitTable(HitTable(2));
}

// The trims have no rows in the tables of the twins and the jet, so DragTrims is their only way to
// the mouse here. Leaving it out would make them dead, not merely undraggable.
void KingAirMouse::HitTest() {
  if (PanelMouse::DragTwinLevers() || DragTrims()) return;
  RunHitTable(HitTable(3));
}

void JetMouse::HitTest() {
  panelmouse::DebugLine(5, "Jet", true);
  if (PanelMouse::DragTwinLevers() || DragTrims()) return;
  RunHitTable(HitTable(4));
}

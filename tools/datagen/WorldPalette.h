// The plan of the world palette: every 8-bit image, texture, panel colour file and material
// of the default data is authored against it, so its fixed indices live here and nowhere
// else. Emitters include this header and name colours by these constants.
//
//   0 - 9, 246 - 255  the display's static colours (0 is transparent in every bitmap). The
//                      identity palette rewrites 0 - 7 and 247 - 255 with the standard static
//                      colours on every palette the program shows, so the file holds exactly
//                      those: 7 (the terrain's default material) is the static light grey and
//                      254 is the static cyan. Only the Glide texture palette turns 254 black,
//                      so art never uses 254 or 255 to mean black or white: it uses kWorldBlack
//                      and kWorldWhite.
//   10 - 73            the panel art; in the cockpit view the panel colour file of the time of
//                      day replaces them, so nothing outside the panel draws with them (their
//                      values here are the full-daylight panel colours). 11 is also the strobe
//                      colour of the software runway lights.
//   74 - 245           the world: ramps of the terrain, water, sky, clouds, paint and lights,
//                      with the reserved indices below in their places.
//   79, 81, 86, 235    chroma colours: colours no other entry has (also in 5-6-5), keyed out on
//                      the Glide surface (shadow, runway, runway of other surfaces, moon).
//   87, 88             haze and fog colours; a fully hazed pixel becomes 87.
//   193                the shadow colour; 219 - 222 the light colours green, amber, red, white;
//                      230 the stars; 244 the clear sky, 245 the cloudy sky (also the chroma of
//                      the horizon cloud band).
//   208 - 223          the translucent colours (the translucency table's range); 208 is the
//                      "clear" colour of the range and draws nothing.
//
// Tables: 16 light levels by 16 haze levels; translucency in 10 levels (8 with rows). The
// allowed mask admits the static colours 1 - 9 and 246 - 255 and the world colours, leaving out
// the panel block, the chroma colours and the clear colour, so colour matching never returns
// an index whose colour changes with the view or that is keyed out.
#pragma once

#include "foundation/Types.h"
#include "graphics/GFXPalette.h"

namespace datagen::palette {

constexpr u8 kTransparent = 0;
constexpr u8 kGroundDefault = 7;
constexpr u8 kPanelFirst = 10;
constexpr u8 kPanelLast = 73;
constexpr u8 kPanelCount = 64;
constexpr u8 kStrobe = 11;

// Panel colours the panel code names (full-daylight values in the panel block).
constexpr u8 kPanelBlack = 10;
constexpr u8 kPanelDarkLamp = 12;  // unpowered digits, lit audio lamp line
constexpr u8 kPanelLampOffAmber = 18;
constexpr u8 kPanelHeadingBug = 20;
constexpr u8 kPanelLedAmber = 29;  // powered digits and range marks
constexpr u8 kPanelLampOn = 33;
constexpr u8 kPanelBarYellow = 37;
constexpr u8 kPanelNeedleWhite = 39;
constexpr u8 kPanelTickWhite = 44;
constexpr u8 kPanelLampOff = 59;
constexpr u8 kPanelArrowNeedle = 62;
constexpr u8 kPanelAttitudeSky = 71;
constexpr u8 kPanelHorizonLine = 72;
constexpr u8 kPanelAttitudeGround = 73;  // also the panel's shadow lines

constexpr u8 kWorldFirst = 74;
constexpr u8 kWorldBlack = 74;
constexpr u8 kShadowChroma = 79;
constexpr u8 kRunwayChroma = 81;
constexpr u8 kRunwayPaintWhite = 82;
constexpr u8 kRunwayPaintYellow = 83;
constexpr u8 kAsphaltDark = 84;
constexpr u8 kAsphalt = 85;
constexpr u8 kRunwayChromaPaved = 86;
constexpr u8 kHaze = 87;
constexpr u8 kFog = 88;
constexpr u8 kGreyFirst = 89;    // 16 greys, dark to light
constexpr u8 kWorldWhite = 104;  // the lightest grey
constexpr u8 kGrassFirst = 105;  // 16 each, dark to light
constexpr u8 kForestFirst = 121;
constexpr u8 kEarthFirst = 137;
constexpr u8 kSandFirst = 153;
constexpr u8 kWaterFirst = 169;
constexpr u8 kSkyFirst = 185;  // 8 sky blues
constexpr u8 kShadow = 193;
constexpr u8 kRedFirst = 194;     // 4 reds
constexpr u8 kYellowFirst = 198;  // 3 yellows
constexpr u8 kBlueFirst = 201;    // 3 paint blues
constexpr u8 kOrangeFirst = 204;  // 2 oranges
constexpr u8 kBrickFirst = 206;   // 2 bricks
constexpr u8 kTranslucentFirst = 208;
constexpr u8 kTranslucentCount = 16;
constexpr u8 kTranslucentClear = 208;
constexpr u8 kTranslucentWhite = 209;
constexpr u8 kTranslucentRed = 210;  // the strobe textures
constexpr u8 kTranslucentSmoke = 211;
constexpr u8 kTranslucentCloud = 212;
constexpr u8 kTranslucentCloudGrey = 213;
constexpr u8 kTranslucentGlass = 214;
constexpr u8 kLightGreen = 219;
constexpr u8 kLightAmber = 220;
constexpr u8 kLightRed = 221;
constexpr u8 kLightWhite = 222;
constexpr u8 kLightStrobe = 223;
constexpr u8 kCloudFirst = 224;  // 6 cloud shades
constexpr u8 kCloudShades = 6;
constexpr u8 kStar = 230;
constexpr u8 kSun = 231;
constexpr u8 kNightLight = 232;
constexpr u8 kMoonLight = 233;
constexpr u8 kMoonDark = 234;
constexpr u8 kMoonChroma = 235;
constexpr u8 kNightSkyFirst = 236;  // 8 night blues
constexpr u8 kClearSky = 244;
constexpr u8 kCloudySky = 245;
constexpr u8 kWorldLast = 245;

constexpr u32 kShadeShift = 4;
constexpr u32 kHazeShift = 4;
constexpr u32 kTranslucentLevels = 10;

// The 256 colours of the full-daylight world palette.
const GFXPaletteEntry* WorldColours();
// Whether an index is one colour matching may return (the allowed mask).
bool IsMatchable(u32 index);
// Whether an index may be the result of shading, hazing or blending a world colour.
bool IsWorldShadeTarget(u32 index);

// A new palette with the world colours and all of its tables.
GFXPalette* MakeWorldPalette();
// Rebuilds the shade/haze and translucency tables and the mask from the palette's current
// colours (a time-of-day palette darkens the colours first). False when a table cannot be made.
bool BuildWorldTables(GFXPalette& palette);
// False, with a line on stderr, when a chroma colour equals another entry in 5-6-5.
bool CheckChromaColours(const GFXPalette& palette);
// The index of the nearest colour among the shade targets.
u8 NearestWorldColour(const GFXPalette& palette, u32 red, u32 green, u32 blue);

}  // namespace datagen::palette

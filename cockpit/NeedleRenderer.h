// Needles and turning cards from a quarter turn of pre-turned images: a needle set holds the
// needle at 1 to 90 degrees and straight up, mirrored into the other quadrants; a card set
// holds the picture turned 1 to 90 degrees anticlockwise, turned by quarter turns for the rest.
#pragma once

#include "foundation/Point.h"

class GFXBitmap;
class GFXFont;

namespace NeedleRenderer {

// The image index and mirror or turn mode of a needle or card angle, after normalising.
struct Choice {
  int index;
  int mode;
};
// Angles below 1 are 360; above 360 a turn comes off, and however many turns it takes.
int NormaliseAngle(int angle);
Choice ChooseNeedle(int angle);
Choice ChooseCard(int angle);

// The hot-spot (words 1 and 2 of the image's user record); false without the image.
bool GetHotSpot(GFXFont* images, int index, Point2I* hotSpot);

void DrawNeedle(GFXFont* images, int x, int y, Point2I* size, Point2I* hotSpot, int angle);
void DrawCard(GFXFont* images, int x, int y, int angle);
// Copies image index into a target of the same square size, turned by mode (0 none,
// 1 clockwise, 2 half a turn, 3 anticlockwise). False when the sizes do not allow it.
bool RotateQuarter(GFXFont* images, GFXBitmap* target, int index, int mode);
void DrawImageAt(GFXFont* images, int index, int x, int y);
void PolarOffset(double radius, int angle, Point2I* out);

}  // namespace NeedleRenderer

int RoundHalfTowardZero(double value);

// The generated panel art against the conventions the gauges' code relies on.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "cockpit/Panel172R.h"
#include "cockpit/Panel172RGeometry.h"
#include "graphics/GFXBitmap.h"
#include "graphics/GFXFont.h"

namespace {

namespace geo = panel172r;

// Reads the generated files straight from the build's staging folder, so no resource set has to be
// mounted.
std::string ArtPath(const char* name) {
  return std::string(KESTRO_BINARY_DIR) + "/datagen-staging/Common/" + name;
}
// Takes ownership of the loaded font. A failed load gives an empty pointer, which the tests check
// before using it.
std::unique_ptr<GFXFont> Font(const char* name) {
  return std::unique_ptr<GFXFont>(GFXFont::LoadFile(ArtPath(name).c_str()));
}
std::unique_ptr<GFXBitmap> Bitmap(const char* name) {
  return std::unique_ptr<GFXBitmap>(GFXBitmap::LoadFile(ArtPath(name).c_str(), 0, 0));
}
// A glyph's user data starts with three 32-bit words, of which the second and third are the hot
// spot's x and y. They are copied out with memcpy, so the record needs no particular alignment.
// Without a record the result is (0, 0), which fails the centre checks for any glyph wider than
// two pixels.
Point2I HotSpot(GFXFont& font, int code) {
  i32 words[3] = {};
  if (const u8* record = font.GetUserData(code)) std::memcpy(words, record, sizeof words);
  return Point2I(words[1], words[2]);
}
// Accepts only 0, the transparent value, and palette entries 10 to 73.
bool PanelColours(const GFXBitmap& b) {
  for (int y = 0; y < b.height; ++y)
    for (int x = 0; x < b.width; ++x) {
      const u8 p = *b.GetAddress(x, y);
      if (p != 0 && (p < 10 || p > 73)) return false;
    }
  return true;
}

TEST(PanelArt, EveryImageTheLayoutLoadsIsThere) {
  // Walks the same index list the panel loads from, so an image added there is checked here
  // without a change.
  for (int i = 0; i < Panel172R::kImageCount; ++i) {
    const char* name = Panel172R::ImageName(i);
    if (Panel172R::IsFontImage(i))
      EXPECT_TRUE(Font(name)) << name;
    else
      EXPECT_TRUE(Bitmap(name)) << name;
  }
}

TEST(PanelArt, NeedleSetsPivotOnTheirHotSpotInPanelColours) {
  for (const char* name : {"172needs.pft", "17210ndl.pft", "172rfat.pft", "172small.pft",
                           "172text.pft", "172ring.pft"}) {
    auto font = Font(name);
    ASSERT_TRUE(font) << name;
    // Needle sets hold 91 images, one more than the cards, because straight up has its own image
    // instead of an image 0.
    for (int k = 1; k <= 91; ++k) {
      GFXBitmap* glyph = font->GetBitmap(k);
      ASSERT_TRUE(glyph) << name << " " << k;
      EXPECT_TRUE(glyph->flags & kBitmapTransparent);
      const Point2I hot = HotSpot(*font, k);
      // The centre is (width - 1) / 2, so a glyph 59 wide has it at column 29 with 29 columns on
      // either side. Mirroring then leaves the hot spot where it was.
      EXPECT_EQ(hot.x, (glyph->width - 1) / 2) << name;
      EXPECT_EQ(hot.y, (glyph->height - 1) / 2) << name;
      EXPECT_TRUE(PanelColours(*glyph)) << name << " " << k;
      // The pitch ladder and the bank ring turn about the horizon's centre, which they
      // leave clear; the needles have their hub there.
      const bool needle = std::string(name) != "172text.pft" && std::string(name) != "172ring.pft";
      if (needle) {
        EXPECT_NE(*glyph->GetAddress(hot.x, hot.y), 0) << name << " has no hub at " << k;
      }
    }
    // The pitch ladder has no single pointing tip, so the direction check below doesn't apply to
    // it.
    if (std::string(name) == "172text.pft") continue;
    // Image 91 points straight up, image 90 straight right.
    GFXBitmap* up = font->GetBitmap(91);
    const Point2I hot = HotSpot(*font, 91);
    // Looks two pixels in from the top edge above the hub, where the tip of an upright needle must
    // be; the check for image 90 does the same two pixels in from the right edge.
    EXPECT_NE(*up->GetAddress(hot.x, 2), 0) << name;
    GFXBitmap* right = font->GetBitmap(90);
    EXPECT_NE(*right->GetAddress(right->width - 3, hot.y), 0) << name;
  }
}

// Quarter turns need a square card, and an odd side gives it a true centre pixel that stays in
// place: with a side of 59, column 29 maps to 58 - 29 = 29.
TEST(PanelArt, CardsAreOddSquaresTurningAboutTheirCentre) {
  struct Plan {
    const char* name;
    int minimum;
  };
  for (const Plan& plan : {Plan{"1_navcmp.pft", 59}, Plan{"R_hsicmp.pft", 81}}) {
    auto font = Font(plan.name);
    ASSERT_TRUE(font);
    for (int k = 1; k <= 90; ++k) {
      GFXBitmap* card = font->GetBitmap(k);
      ASSERT_TRUE(card);
      EXPECT_EQ(card->width, card->height);
      EXPECT_EQ(card->width % 2, 1);
      EXPECT_GE(card->width, plan.minimum);
      const Point2I hot = HotSpot(*font, k);
      EXPECT_EQ(hot.x, (card->width - 1) / 2);
      EXPECT_EQ(hot.y, hot.x);
    }
  }
  auto nav = Font("1_navcmp.pft");
  for (int code = 149; code <= 156; ++code) EXPECT_TRUE(nav->GetBitmap(code)) << code;
  // The disc under the ADF needle's sweep is opaque to a radius of 29.
  GFXBitmap* card = nav->GetBitmap(45);
  // The minimum side of 59 checked above puts the centre at 29 or more, so the walk out to c + 29
  // stays inside the card.
  const int c = (card->width - 1) / 2;
  for (int r = 0; r <= 29; ++r) EXPECT_NE(*card->GetAddress(c + r, c), 0) << r;
}

TEST(PanelArt, StripsAndThePanelBitmapFollowTheGauges) {
  auto strip = Bitmap("172num.bmp");
  ASSERT_TRUE(strip);
  ASSERT_GE(strip->width, 250);
  // The strip must repeat after one period, so that a window running past the end of the scale
  // shows the same picture as one at its start. The loop stops where the shifted column would
  // leave the bitmap.
  for (int x = 0; x + geo::kCompassPeriod < strip->width; ++x)
    for (int y = 0; y < strip->height; ++y)
      ASSERT_EQ(*strip->GetAddress(x, y), *strip->GetAddress(x + geo::kCompassPeriod, y)) << x;
  auto kollsman = Bitmap("172altba.bmp");
  ASSERT_TRUE(kollsman);
  EXPECT_EQ(kollsman->width, 13);
  EXPECT_EQ(kollsman->height, geo::kKollsmanRows);
  auto panel = Bitmap("172Rpnl.bmp");
  ASSERT_TRUE(panel);
  EXPECT_EQ(panel->width, geo::kPanelWidth);
  EXPECT_EQ(panel->height, geo::kPanelHeight);
  EXPECT_TRUE(PanelColours(*panel));
  // Opaque everywhere but inside the attitude opening.
  for (int y = 0; y < panel->height; ++y)
    for (int x = 0; x < panel->width; ++x)
      if (*panel->GetAddress(x, y) == 0) {
        // The opening's edges are inclusive on all four sides. A hole outside it would leave panel
        // pixels that nothing is meant to show through.
        ASSERT_TRUE(x >= geo::kAttitudeOpening.left && x <= geo::kAttitudeOpening.right &&
                    y >= geo::kAttitudeOpening.top && y <= geo::kAttitudeOpening.bottom)
            << x << "," << y;
      }
  auto cover = Font("172_misc.pft");
  // The font is tested first, so a failed load stops here and isn't dereferenced.
  ASSERT_TRUE(cover && cover->GetBitmap(19));
  EXPECT_GE(cover->GetBitmap(19)->width, 100);
}

// Frames are cut from these bitmaps by fixed offsets, so each must be at least as large as its
// last frame's far edge; larger art is allowed.
TEST(PanelArt, TheLowerPanelFramesHoldEveryPositionTheControlsTake) {
  struct Need {
    const char* name;
    int width, height;
  } needs[] = {{"172Rflap.bmp", 160, 39},  // four notches of 40 by 39
               {"172Rswtc.bmp", 129, 36},  // switches to the rocker's off frame at 128
               {"172Rkey.bmp", 150, 31},   // five key positions of 30 by 31
               {"172rpmnm.bmp", 10, 77}};  // ten digits in two columns
  for (const Need& n : needs) {
    auto b = Bitmap(n.name);
    ASSERT_TRUE(b) << n.name;
    EXPECT_GE(b->width, n.width) << n.name;
    EXPECT_GE(b->height, n.height) << n.name;
  }
  // The selector's fuel frames and the rockers are opaque where the tables read them.
  auto switches = Bitmap("172Rswtc.bmp");
  // Samples row 5 at chosen columns, among them 128, the last column that the minimum width of 129
  // guarantees.
  for (int x : {32, 46, 80, 94, 96, 111, 113, 128}) EXPECT_NE(*switches->GetAddress(x, 5), 0) << x;
  auto misc = Font("172Rmisc.pft");
  ASSERT_TRUE(misc);
  for (int code : {2, 3, 60, 61, 62, 63}) EXPECT_TRUE(misc->GetBitmap(code)) << code;
  auto card = Font("R_hsicmp.pft");
  ASSERT_TRUE(card && card->GetBitmap(145));
  // Only the horizontal centre is checked for this glyph; its hot spot's height is left free.
  EXPECT_EQ(HotSpot(*card, 145).x, (card->GetBitmap(145)->width - 1) / 2);
}

}  // namespace

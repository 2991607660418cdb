// The picture on a recording surface: the software rasteriser draws as usual and every
// polygon, line and text is noted with its colour.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "graphics/GFXMemSurface.h"
#include "graphics/raster/SoftDraw.h"
#include "navigation/gps/GPSReceiver.h"
#include "navigation/gps/GpsText.h"
#include "navigation/gps/tests/GpsFixture.h"

namespace {

using gpstest::GpsTest;
using gpstest::kMile;
using gpstest::Named;

// One drawing call as the test sees it. A polygon keeps all its vertices, a line its two ends and
// a text its anchor; only a text fills the last field.
struct Recorded {
  std::string kind;  // "polygon", "line", "text"
  std::vector<Point2I> points;
  uint32_t colour = 0;
  std::string text;
};
// The recorders are free functions without a context argument, so the records and the real table
// reach them through these globals.
std::vector<Recorded> gRecorded;
const GFXDrawTable* gSoftware = nullptr;

// The vertices arrive as pointers, so their coordinates are copied out before the rasteriser gets
// the polygon. The record then holds what the receiver asked for, before any clipping to the
// surface.
void RecordPolygon(GFXSurface* s, GFXPolygon* p) {
  Recorded r{"polygon", {}, p->colour, ""};
  for (int i = 0; i < p->vertexCount; ++i)
    r.points.push_back({p->vertices[i]->x, p->vertices[i]->y});
  gRecorded.push_back(r);
  gSoftware->DrawPolygon(s, p);
}
void RecordLine(GFXSurface* s, const Point2I* a, const Point2I* b, u32 colour) {
  gRecorded.push_back({"line", {*a, *b}, colour, ""});
  gSoftware->DrawLine(s, a, b, colour);
}
// A text carries no colour argument, so the font's foreground colour at the moment of the call is
// noted, or 0 without a font. The rasteriser's result is passed back so that callers see the same
// value as without recording.
i32 RecordText(GFXSurface* s, GFXFont* f, const Point2I* at, const char* text) {
  gRecorded.push_back({"text", {*at}, f ? f->foreColor : 0, text});
  return gSoftware->DrawText(s, f, at, text);
}

// Puts recorders between the receiver and the software rasteriser. The base fixture supplies the
// receiver and the simulated aircraft; this one adds fonts, distinct colours and an 8-bit picture
// of the display's size. Tests set the state, call Draw and then query what was recorded.
class GpsDrawTest : public GpsTest {
 protected:
  void SetUp() override {
    GpsTest::SetUp();
    gSoftware = GetSoftwareDrawTable();
    // The whole table is copied first and just three entries are replaced, so the other operations
    // go straight to the rasteriser.
    table_ = *gSoftware;
    table_.DrawPolygon = RecordPolygon;
    table_.DrawLine = RecordLine;
    table_.DrawText = RecordText;
    previous_ = GFXMemSurface::SetDrawTable(&table_);
    gRecorded.clear();
    GiveArt();
    // Each named colour a palette index of its own, so the records tell them apart.
    for (int i = 0; i < gps::kColourCount; ++i) gps->colours[i] = static_cast<uint8_t>(100 + i);
    gps->textFont = MakeFont();
    gps->smallFont = MakeFont();
    gps->titleFont = MakeFont();
    picture_ = GFXMemSurface::Create(gps->displayWidth, gps->displayHeight, 8);
  }
  // The installed table is a member of this fixture, so the previous one must be back in place
  // before the object is destroyed; otherwise later drawing would go through a dangling pointer.
  void TearDown() override {
    delete picture_;
    GFXMemSurface::SetDrawTable(previous_);
    GpsTest::TearDown();
  }
  // A font of 6 by 8 boxes for the printable characters, top-anchored.
  static GFXFont* MakeFont() {
    auto* font = new GFXFont();
    font->Allocate(96, 4, true);
    for (int i = 0; i < 96; ++i) {
      GFXBitmap* g = GFXBitmap::Create(6, 8, 8);
      std::memset(g->GetAddress(0, 0), 255, static_cast<size_t>(g->GetStride()) * 8);
      // Glyph 0 answers to the space, character 32, and the last one, glyph 95, to character 127.
      font->keys[i] = 32 + i;
      font->SetBitmap(i, g);
      std::memset(font->userData + i * 4, 0, 4);
    }
    font->flags = kFontRecolourable;
    font->height = 8;
    font->baseline = 8;  // texts are placed by their top
    return font;
  }
  // Clearing first means that a query sees the latest picture only, so a test can draw repeatedly
  // with different settings.
  void Draw() {
    gRecorded.clear();
    gps->RedrawInto(picture_);
  }
  // The named colour goes through the same lookup the drawing uses. RwyLine, for example, is enum
  // value 10 and got index 110 in SetUp, so its shapes are told from those of every other name.
  std::vector<Recorded> Of(const char* kind, int colour) const {
    std::vector<Recorded> out;
    for (const Recorded& r : gRecorded)
      if (r.kind == kind && r.colour == gps->PaletteIndex(colour)) out.push_back(r);
    return out;
  }
  // The whole string must match, so "KMID" is not found inside a longer text. Position and colour
  // are ignored.
  bool HasText(const std::string& text) const {
    return std::any_of(gRecorded.begin(), gRecorded.end(),
                       [&](const Recorded& r) { return r.kind == "text" && r.text == text; });
  }
  // One airport at the centre with one runway of two ends, 150 feet wide, 1 NM long.
  void OneAirport() {
    Airports({Named<AirportRecord>("KMID", 0, 0)});
    gps::AirportDetail detail;
    detail.ok = true;
    // The count is of runway ends, not strips: the two records below make up one runway.
    detail.head.runwayCount = 2;
    detail.head.atis = 0x2172;
    RunwayRecord a{}, b{};
    // The low six bits hold the number and the top two the side: 0x49 is 9 with side 1, "9L", and
    // 0x92 is 18 with side 2, "18R".
    a.id = 0x49;
    a.z = static_cast<int32_t>(-kMile / 2);
    b.id = 0x92;
    b.z = static_cast<int32_t>(kMile / 2);
    a.width = b.width = 150;
    detail.runways = {a, b};
    // Seeding the detail under index 0, the only airport given above, spares the test a directory
    // file.
    gps->SeedAirport(0, detail);
  }

  GFXDrawTable table_{};
  const GFXDrawTable* previous_ = nullptr;
  GFXMemSurface* picture_ = nullptr;
};

TEST_F(GpsDrawTest, NorthUpKeepsTheMapStillAndHeadingUpTurnsIt) {
  Vors({Named<VorRecord>("NTH", 0, static_cast<int32_t>(5 * kMile))});
  // Headings divide the full circle into 65536 steps, so 0x4000 is a quarter turn.
  env.aircraft.heading = 0x4000;  // east
  gps->mode = gps::kWaypointMode;
  gps->page = 1;
  gps->layers = gps::kVors;
  gps->SetRange(25.0);
  const GpsPoint centre = gps->ProjectWorld(0, 0);
  const GpsPoint up = gps->ProjectWorld(0, static_cast<int32_t>(5 * kMile));
  EXPECT_NEAR(up.x, centre.x, 1);
  // Rows count downwards, so a point further north has the smaller y.
  EXPECT_LT(up.y, centre.y);
  // No redraw or new range comes between the projections: the projection must follow mode and page
  // directly.
  gps->mode = gps::kNearMode;
  gps->page = gps::kNearPage;
  const GpsPoint turned = gps->ProjectWorld(0, static_cast<int32_t>(5 * kMile));
  EXPECT_LT(turned.x, centre.x);  // flying east, north lies to the left
  EXPECT_NEAR(turned.y, centre.y, 1);
  // On the en-route page the aircraft sits low in the display.
  gps->mode = gps::kNavigationMode;
  gps->page = gps::kEnroutePage;
  EXPECT_GT(gps->ProjectWorld(0, 0).y, gps->displayHeight / 2);
}

TEST_F(GpsDrawTest, AirportsTurnFromSymbolsToRunwaysOfTheirWidthBelowFortyMiles) {
  OneAirport();
  gps->mode = gps::kWaypointMode;
  gps->page = 0;
  gps->waypointType = 0;
  gps->selectedIndex = 0;
  gps->layers = gps::kAirports;
  // Forty miles is the boundary itself and still shows the symbol; 39.9 below is the first range
  // with runways and the frequency text.
  gps->SetRange(40.0);
  Draw();
  EXPECT_TRUE(Of("polygon", gps::RwyLine).empty());
  EXPECT_TRUE(HasText("KMID"));
  EXPECT_FALSE(HasText("ATIS 121.725"));
  gps->SetRange(39.9);
  Draw();
  ASSERT_EQ(Of("line", gps::RwyLine).size(), 1u);  // narrower than two pixels here
  EXPECT_TRUE(HasText("ATIS 121.725"));
  // At 1 NM the runway is truncate(150 / 1.2890625 x 100.584 x scale) pixels across.
  gps->SetRange(1.0);
  Draw();
  const auto runway = Of("polygon", gps::RwyLine);
  ASSERT_EQ(runway.size(), 1u);
  // 150 / 1.2890625 x 100.584 is about 11,704 world units, roughly a fortieth of a nautical mile,
  // which the scale turns into pixels.
  const int width = static_cast<int>(150 / 1.2890625 * 100.584 * gps->scale);
  // Vertices 0 and 3 lie on opposite sides of the same runway end. The runway runs north to south
  // on a north-up page, so their distance in x is its width.
  const int across = std::abs(runway[0].points[0].x - runway[0].points[3].x);
  // Each side is offset by half the width in whole pixels, so an odd width loses one: 13 becomes 6
  // on either side, 12 across.
  EXPECT_NEAR(across, width / 2 * 2, 1);
  EXPECT_TRUE(HasText("9L"));
  EXPECT_TRUE(HasText("18R"));
}

TEST(GpsTexts, RunwayNumbersFrequenciesAndVorTypes) {
  plat::ForgetResourceLibraries();
  gApplication.resourceLibrary = plat::LoadResourceLibrary(KESTRO_BINARY_DIR "/data/eResources");
  char text[32];
  // The top two bits choose the letter, 1 for L, 2 for R and 3 for C, and 0 leaves it out: 0xC4 is
  // side 3 with number 4, 0x24 is side 0 with 36.
  const std::pair<uint8_t, const char*> runways[] = {
      {0x49, "9L"}, {0x92, "18R"}, {0xC4, "4C"}, {0x24, "36"}};
  for (const auto& [id, expected] : runways) {
    gps::FormatRunwayNumber(id, text, sizeof text);
    EXPECT_STREQ(text, expected);
  }
  // The four digits follow an implied leading 1. 0x2172 gives 121.72 and gains a 5 because its
  // last digit is 2; 0x2180 ends in 0 and stays as it is.
  const std::pair<uint16_t, const char*> words[] = {
      {0x2172, "121.725"}, {0x2180, "121.80"}, {0, ""}};
  for (const auto& [word, expected] : words) {
    gps::FormatBcdFrequency(word, text, sizeof text);
    EXPECT_STREQ(text, expected);
  }
  // Without flags the class letter is missing but the space after it remains, so the text starts
  // with a blank.
  const std::pair<uint16_t, const char*> vors[] = {
      {0x0440, "H VORTAC"}, {0x0900, "T VOR/DME"}, {0, " VOR"}};
  for (const auto& [flags, expected] : vors) {
    gps::FormatVorType(flags, text, sizeof text);
    EXPECT_STREQ(text, expected);
  }
  // The sign selects L or R. A deviation of -0.96 must read 1, where plain truncation would give
  // 0.
  const std::pair<double, const char*> crossings[] = {
      {-10.0, "L10 DEG"}, {20.0, "R20 DEG"}, {-0.96, "L1 DEG"}};
  for (const auto& [deviation, expected] : crossings) {
    gps::FormatCrossTrack(deviation, text, sizeof text);
    EXPECT_STREQ(text, expected);
  }
  gps::FormatEte(1000.0, 0.0, text, sizeof text);
  EXPECT_STREQ(text, "--:--");
  // 60 NM at 120 knots: half an hour.
  const double units = 60 * kMile / 100.584;
  // 120 knots x 1.15 is 138 statute miles an hour, 202.4 feet or about 61.7 metres a second, and
  // 256 units to the metre make about 15,793.
  const double speed = 120.0 * 1.15 * 5280.0 / 3600.0 / 3.2808 * 256.0;
  gps::FormatEte(units, speed, text, sizeof text);
  EXPECT_STREQ(text, "00:30");
  // The changed handle makes the next GpsText call empty its cache, so this pack's strings do not
  // carry over into other tests.
  gApplication.resourceLibrary = nullptr;
}

TEST(GpsTexts, LatitudesLosePrefixSecondsAndMinutesToFit) {
  // Width is simply the character count, which makes the limits easy to trace. The full latitude
  // has 19 characters; the steps cut it to 14, 8, 5 and finally 0, and shortening stops at the
  // first length within the limit. With limit 10, for example, 19 and 14 are too long and 8 fits.
  auto width = [](const char* t) { return static_cast<int>(std::strlen(t)); };
  struct Case {
    int limit;
    const char* latitude;
  } cases[] = {{40,
                "Lat:  47\xB0"
                "36'21.50\"N"},
               {16,
                " 47\xB0"
                "36'21.50\"N"},
               {10,
                " 47\xB0"
                "36'N"},
               {6, " 47\xB0N"},
               {3, ""}};
  for (const Case& c : cases) {
    // Shortening works in place, so each case needs fresh buffers. The literals are split after
    // the degree sign because a hex escape would otherwise swallow the digits that follow it.
    char lat[40] =
        "Lat:  47\xB0"
        "36'21.50\"N",
         lon[40] =
             "Lon: 122\xB0"
             "22'10.00\"W";
    gps::ShortenLatLong(lat, lon, c.limit, width);
    EXPECT_STREQ(lat, c.latitude) << c.limit;
  }
}

TEST(GpsClip, LinesAreCutToThePicture) {
  struct Case {
    GpsPoint a, b;
    bool visible;
    GpsPoint ca, cb;
  } cases[] = {
      {{10, 10}, {20, 20}, true, {10, 10}, {20, 20}},
      {{-10, 50}, {110, 50}, true, {0, 50}, {99, 50}},
      {{50, -50}, {50, 150}, true, {50, 0}, {50, 99}},
      {{-10, -10}, {-5, 200}, false, {}, {}},
      {{200, 10}, {300, 90}, false, {}, {}},
  };
  for (const Case& c : cases) {
    // ClipLine moves the ends it is given, so it works on copies and the table keeps the original
    // line.
    GpsPoint a = c.a, b = c.b;
    EXPECT_EQ(gps::ClipLine(a, b, 100, 100), c.visible);
    // A rejected line has no meaningful ends, so only the return value is checked for it.
    if (!c.visible) continue;
    EXPECT_EQ(a.x, c.ca.x);
    EXPECT_EQ(a.y, c.ca.y);
    EXPECT_EQ(b.x, c.cb.x);
    EXPECT_EQ(b.y, c.cb.y);
  }
  // In a picture of 100 by 100 the last row and column are 99, so 100 is already outside. A point
  // beyond a corner carries the bits of both sides.
  EXPECT_EQ(gps::ClipOutcode(-1, 100, 100, 100), 8 | 1);
  EXPECT_EQ(gps::ClipOutcode(100, -1, 100, 100), 4 | 2);
}

TEST(GpsAirways, LabelsWithinFourPixelsMerge) {
  // The second label is exactly 4 pixels off in both directions and joins the first. The third is
  // within 4 of the second but 5 from the first, and stays apart: distance is measured to the
  // label that started the group, not to those that joined it.
  const auto merged = gps::MergeAirwayLabels({{{50, 50}, MakeAirwayDesignator(0, 0, 23)},
                                              {{54, 46}, MakeAirwayDesignator(0, 0, 4)},
                                              {{55, 50}, MakeAirwayDesignator(0, 0, 7)}});
  ASSERT_EQ(merged.size(), 2u);
  EXPECT_STREQ(merged[0].text, "V23-V4");
  EXPECT_STREQ(merged[1].text, "V7");
  // However many join, the text stays inside its buffer.
  std::vector<gps::AirwayLabel> many(60, {{5, 5}, MakeAirwayDesignator(0, 0, 1234)});
  const auto one = gps::MergeAirwayLabels(many);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_LT(std::strlen(one[0].text), sizeof one[0].text);
  EXPECT_EQ(std::string(one[0].text).substr(0, 11), "V1234-V1234");
}

TEST(GpsAirports, ARecordOutsideTheFileIsSkipped) {
  std::vector<uint8_t> file(4000, 0);
  // A directory record at 3000: kind, detail offset 3200, a name.
  file[3000] = facility::kAirport;
  const uint32_t detail = 3200;
  // The offset directly follows the one-byte kind and is therefore unaligned, so it is copied
  // bytewise rather than stored through a pointer.
  std::memcpy(&file[3001], &detail, 4);
  std::memcpy(&file[3005], "MID", 3);
  file[3200] = 2;  // two runways follow the head
  EXPECT_TRUE(gps::ReadAirportFromImage(file.data(), file.size(), 3000).ok);
  // Only three bytes are left at 3997, too few even for the kind and the detail offset.
  EXPECT_FALSE(gps::ReadAirportFromImage(file.data(), file.size(), 3997).ok);
  // Close to the top of the 32-bit range, adding a record's size could wrap to a small number and
  // pass a careless bounds check.
  EXPECT_FALSE(gps::ReadAirportFromImage(file.data(), file.size(), 0xFFFFFFF0u).ok);
  // From the head on the file has 800 bytes, which leaves less than four for each of 200 runways.
  file[3200] = 200;  // more runways than the file holds
  EXPECT_FALSE(gps::ReadAirportFromImage(file.data(), file.size(), 3000).ok);
}

TEST_F(GpsDrawTest, TheBezelMeasuresIntoEightTilesAndTwentySixImages) {
  EXPECT_EQ(gps->frameLeft, 8);
  EXPECT_EQ(gps->frameRight, 8);
  EXPECT_EQ(gps->frameTop, 8);
  EXPECT_EQ(gps->frameBottom, 24);
  EXPECT_EQ(gps->frameTiles[1].x, 120 - 8);
  EXPECT_EQ(gps->frameTiles[3].y, 240 - 24);
  // Thirteen pairs: in the first pair, checked below, the second image lies to the right of the
  // first.
  for (int i = 0; i < 26; ++i) EXPECT_GT(gps->buttonImages[i].width, 0) << i;
  EXPECT_GT(gps->buttonImages[1].x, gps->buttonImages[0].x);
  // Malformed bezels measure as missing and read nothing outside themselves.
  auto bitmap = [](int w, int h, uint8_t fill) {
    GFXBitmap* b = GFXBitmap::Create(w, h, 8);
    for (int y = 0; y < h; ++y) std::memset(b->GetAddress(0, y), fill, static_cast<size_t>(w));
    return std::unique_ptr<GFXBitmap>(b);
  };
  // A fresh receiver starts with zero frame sizes. The fixture's own is already measured and could
  // not show that a failed attempt leaves them alone.
  GPSReceiver r;
  EXPECT_FALSE(r.MeasureBezel(bitmap(60, 60, 7).get()));
  EXPECT_FALSE(r.MeasureBezel(bitmap(60, 60, 0).get()));
  EXPECT_FALSE(r.MeasureBezel(bitmap(60, 1, 7).get()));
  std::unique_ptr<GFXBitmap> noLit(datagen::PaintGpsBezel(datagen::GpsBezelStyle()));
  // The wiped area stays inside the frame, so the borders still measure and it is the missing key
  // images that must cause the refusal.
  for (int y = 8; y < noLit->GetHeight() - 24; ++y)  // the keys' lit images wiped out
    for (int x = 26; x < 112; ++x) *noLit->GetAddress(x, y) = 0;
  EXPECT_FALSE(r.MeasureBezel(noLit.get()));
  // After all the refusals the frame size is still 0, so a bad bitmap leaves no half-measured
  // border behind.
  EXPECT_EQ(r.frameLeft, 0);
}

TEST_F(GpsDrawTest, TheButtonStripSitsInTheBottomFrameAndAKeyLightsForOneRedraw) {
  gps->mode = gps::kNearMode;
  gps->page = gps::kNearPage;
  Draw();
  // Entry 0 is the whole strip and the others are found by half the key code: MENU, key 12, is
  // entry 6.
  const GpsRect strip = gps->buttonRects[0];
  EXPECT_GT(strip.y, gps->displayHeight - gps->frameBottom - 1);
  EXPECT_LE(strip.y + strip.height, gps->displayHeight);
  // Both halves are integer divisions, so an odd width can shift the centre by one pixel.
  EXPECT_NEAR(strip.x + strip.width / 2, gps->displayWidth / 2, 1);
  // Groups 6-8-10, 12, 14-16, 18-20, 22-24: six pixels between groups.
  EXPECT_EQ(gps->buttonRects[6].x - (gps->buttonRects[5].x + gps->buttonRects[5].width), 6);
  EXPECT_EQ(gps->buttonRects[4].x - (gps->buttonRects[3].x + gps->buttonRects[3].width), 0);
  // Pressing MENU through the mouse, on its button.
  gps->isOpen = 1;
  const GpsRect menu = gps->buttonRects[6];
  gps->OnMouseDown(gps->displayX + menu.x + 1, gps->displayY + menu.y + 1);
  EXPECT_EQ(gps->menuOpen, 1);
  EXPECT_EQ(gps->lastKey, gps::kKeyMenu);
  // A press on a button must not also begin a drag of the display.
  EXPECT_EQ(gps->moving, 0);
  Draw();
  // The redraw that shows the key lit also clears it and asks for another, so the following update
  // draws it unlit again.
  EXPECT_EQ(gps->lastKey, 0);
  EXPECT_TRUE(gps->redrawDue);
}

TEST_F(GpsDrawTest, BordersMoveAndResizeTheDisplayWithinItsMinimum) {
  gps->isOpen = 1;
  Draw();  // lays out the strip
  // The codes are bits: 1 left, 2 right, 4 top and 8 bottom, and corners add two, such as 1 + 4 =
  // 5. The point (12, 3) lies beyond the 8-pixel left border yet counts as the corner, so corners
  // reach further along the edge than the border is wide.
  struct Case {
    int gx, gy, code;
  } cases[] = {
      {3, 100, 1},
      {gps->displayWidth - 3, 100, 2},
      {100, 3, 4},
      {100, gps->displayHeight - 3, 8},
      {3, 3, 5},
      {12, 3, 5},
      {gps->displayWidth - 3, 3, 6},
      {3, gps->displayHeight - 3, 9},
      {100, 100, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(gps->BorderCode(c.gx, c.gy, false), c.code) << c.gx << "," << c.gy;
  EXPECT_EQ(gps->BorderCode(gps->buttonRects[3].x, gps->buttonRects[3].y, true), -1);
  // The hit area includes the coordinate one past the last column, which makes the outer edge
  // easier to grab.
  EXPECT_TRUE(gps->HitTest(gps->displayX + gps->displayWidth, gps->displayY));
  // Dragging the right edge far left stops at the minimum width.
  const int x0 = gps->displayX + gps->displayWidth - 2, y0 = gps->displayY + 100;
  gps->OnMouseDown(x0, y0);
  EXPECT_EQ(gps->resizeEdges, 2u);
  // The release applies its own position, so the resize takes effect without a move in between.
  gps->OnMouseUp(10, y0);
  // The width must hold the button strip between both side borders and is at least 128: a strip of
  // 100 with borders of 8 needs 116, so 128 would win.
  const int minimum = std::max(128, gps->buttonRects[0].width + gps->frameLeft + gps->frameRight);
  EXPECT_EQ(gps->displayWidth, minimum);
  // The bottom edge upward stops at 144.
  gps->OnMouseDown(gps->displayX + 50, gps->displayY + gps->displayHeight - 2);
  gps->OnMouseUp(gps->displayX + 50, 0);
  EXPECT_EQ(gps->displayHeight, 144);
  // A press inside moves it; a position off the window is ignored.
  gps->OnMouseDown(gps->displayX + 60, gps->displayY + 60);
  EXPECT_EQ(gps->moving, 1);
  gps->OnMouseMove(700, 100);
  const int x = gps->displayX;
  gps->OnMouseUp(gps->displayX + 80, gps->displayY + 60);
  // The display was grabbed 60 pixels in and released at 80, so it follows by the difference.
  EXPECT_EQ(gps->displayX, x + 20);
  EXPECT_EQ(gps->moving, 0);
}

TEST_F(GpsDrawTest, TheNavigationPageDrawsTheLegAndCouplesTheCourse) {
  gFlightPlan.InsertNode(plannode::kIntersection, "FROM", 0);
  gFlightPlan.InsertNode(plannode::kIntersection, "MIDL", 1);
  gFlightPlan.InsertNode(plannode::kIntersection, "LAST", 2);
  // Only z is set, so the legs run due north with the nodes 20 miles apart.
  gFlightPlan.GetNode(1).z = static_cast<int32_t>(20 * kMile);
  gFlightPlan.GetNode(2).z = static_cast<int32_t>(40 * kMile);
  gFlightPlan.SetCurrentNode(0);
  gFlightPlan.SetActive(1);
  // The aircraft 1 NM east of the leg: the waypoint lies a little left of north.
  env.aircraft.x = static_cast<int32_t>(kMile);
  // Ten miles are left to MIDL with one mile of offset, which puts it between five and six degrees
  // left of north.
  env.aircraft.z = static_cast<int32_t>(10 * kMile);
  env.type = 5;
  gps->aircraftType = 5;
  gps->SelectMode(gps::kNavigationMode);
  gps->UpdateLegs();
  ASSERT_EQ(gps->GetPage(), gps::kEnroutePage);
  gps->UpdateCentre();
  Draw();
  EXPECT_TRUE(HasText("FROM --> MIDL"));
  EXPECT_TRUE(HasText("L5 DEG"));
  EXPECT_EQ(Of("polygon", gps::CdiLine).size(), 1u);  // the deviation pointer
  EXPECT_FALSE(Of("line", gps::TrkLine).empty());
  EXPECT_EQ(gps->courseSet, 1);
  const double b = gps::BearingDegrees(-1.0 * kMile / 100.584, 10.0 * kMile / 100.584, 0);
  // The radial is the reciprocal course in 65536ths of a circle, 182.04 to the degree. With b near
  // 354.3 the sum is 534.3 degrees or about 97,262, which the mask wraps to 31,726, about 174.3
  // degrees. The cast goes through 64 bits because converting a double beyond the range of
  // uint16_t directly is undefined.
  EXPECT_EQ(gGpsReferenceRadial,
            static_cast<uint16_t>(static_cast<int64_t>((b + 180.0) * 182.04) & 0xFFFF));
  // Within half a mile the alert starts: five blinks of the selector's third lamp.
  env.aircraft.x = 0;
  // 19.7 of 20 miles leaves 0.3, inside the half-mile limit.
  env.aircraft.z = static_cast<int32_t>(19.7 * kMile);
  gWaypointAlertCount = 0;
  Draw();
  EXPECT_EQ(gWaypointAlertCount, 10);
  std::vector<int> lamp;
  for (int i = 0; i < 10; ++i) {
    // Each step counts down before it sets the lamp: 9 is dark, 8 lit, and so on to 2 lit and 1
    // dark. The last step reaches 0, which is even but must leave the lamp off.
    StepWaypointAlert(true);
    lamp.push_back(gRadioPanel.gpsNavSwitch.GetButton(3));
  }
  EXPECT_EQ(lamp, (std::vector<int>{0, 1, 0, 1, 0, 1, 0, 1, 0, 0}));
  gWaypointAlertCount = 4;
  // Losing power ends the count at once instead of letting it run out.
  StepWaypointAlert(false);
  EXPECT_EQ(gWaypointAlertCount, 0);
  // This global outlives the fixture, so it is put back for the tests that follow.
  gGpsReferenceRadial = 0;
}

TEST_F(GpsDrawTest, TheFrequencyListSkipsEmptyWordsAndStopsWhenFull) {
  gps->menuOpen = 0;
  // The words come in the order ATIS, clearance, ground, tower, approach, departure. The empty
  // clearance word leaves five texts, and the last two change places: entry 4 shows word 5 and
  // entry 5 shows word 4.
  const uint16_t words[6] = {0x2172, 0, 0x2180, 0x1850, 0x2400, 0x3500};
  char texts[6][16];
  EXPECT_EQ(GPSReceiver::FrequencyListTexts(words, texts), 5);
  EXPECT_STREQ(texts[4], "135.00");  // DEP shows the departure word
  EXPECT_STREQ(texts[5], "124.00");
  gRecorded.clear();
  // The list is drawn by a direct call outside a redraw, so the test holds its own lock on the
  // picture around both calls.
  picture_->AddLock();
  gps->RedrawInto(picture_);  // sets the target
  // The complete redraw has left its own texts in the records; they would otherwise be counted as
  // part of the list.
  gRecorded.clear();
  gps->DrawFrequencyList(words, 200, 20, -100, 8 * 2);
  picture_->ReleaseLock();
  std::vector<std::string> shown;
  for (const Recorded& r : gRecorded) shown.push_back(r.text);
  // Sixteen lines of space take two entries of eight with their labels.
  EXPECT_EQ(shown, (std::vector<std::string>{"121.725", "ATIS", "121.80", "GND"}));
}

TEST_F(GpsDrawTest, MenusShowTheirRowsAndPlanLegs) {
  gps->mode = gps::kNavigationMode;
  gps->menuOpen = 1;
  // Leg 0 stands for the ordinary menu; from 1 on the plan information takes its place.
  gps->planInfoLeg = 0;
  Draw();
  for (const char* row : {"Show VOR", "Show NDB", "Show Intersections", "Show Airports",
                          "Show Victor Routes", "Show Obstacles", "Flight Plan Active"})
    EXPECT_TRUE(HasText(row)) << row;
  EXPECT_TRUE(Of("polygon", gps::RwyLine).empty());  // no map under a menu
  Airports({Named<AirportRecord>("KONE", 0, 0), Named<AirportRecord>("KTWO", 0, 90000)});
  Vors({Named<VorRecord>("VVV", 0, 0)});
  gFlightPlan.InsertNode(plannode::kAirport, "KONE", 0);
  gFlightPlan.InsertNode(plannode::kAirport, "KTWO", 1);
  // Inserting at 1 again pushes KTWO back, so the plan reads KONE, VVV, KTWO.
  gFlightPlan.InsertNode(plannode::kVor, "VVV", 1);
  ASSERT_EQ(gFlightPlan.GetNodeCount(), 3);
  gFlightPlan.SetActive(1);
  gps->planInfoLeg = 1;
  Draw();
  EXPECT_TRUE(HasText("Flight Plan Info."));
  EXPECT_TRUE(HasText("Departure Airport"));
  // Entry 1 is the departure, 2 up to the node count are the legs between nodes, and one more is
  // the arrival. With three nodes the arrival is 4, and entry 2 below is the leg from KONE to VVV.
  gps->planInfoLeg = gFlightPlan.GetNodeCount() + 1;
  Draw();
  EXPECT_TRUE(HasText("Arrival Airport"));
  gps->planInfoLeg = 2;
  Draw();
  EXPECT_TRUE(HasText("Enroute to VOR"));
  EXPECT_TRUE(HasText("KONE -> VVV"));
}

}  // namespace

/*
 * Finds the help id for a point on the panel, for the context help of a right click. Each aircraft
 * type has a table of rectangles in panel coordinates, scanned from the top until one holds the
 * point. HitTest rejects views without a usable panel, converts the mouse row to a panel row and
 * scans the type's table; for type 2 it goes on to a second table chosen by the panel swap. An
 * answer of 0 means that there is no help at that point.
 */
#include "cockpit/PanelPopups.h"

#include "aircraft/Aircraft.h"
#include "app/services/SceneryServices.h"
#include "cockpit/PanelController.h"

namespace {

using Row = PanelPopups::Row;

// Ends a table. ScanTable stops at the help id -1 and knows no row count, so each table must
// finish with this row or the scan runs past its end.
constexpr Row kEnd = {-1, -1, -1, -1, -1, -1};
// A row of a panel this build does not draw: its id is kept in its place, its rectangle is
// empty until the panel's art gives it one.
constexpr Row Undrawn(int32_t id) { return {1, id, 1, 1, 0, 0}; }

// The 172R's panel as drawn.
constexpr Row kType5[] = {
    {1, 10014, 62, 201, 165, 300},  {1, 10015, 174, 202, 268, 300}, {1, 10012, 296, 202, 377, 302},
    {1, 10012, 277, 201, 300, 283}, {1, 10013, 273, 285, 292, 308}, {1, 10017, 391, 200, 487, 308},
    {1, 10016, 64, 316, 166, 421},  {1, 10046, 168, 324, 272, 400}, {1, 10046, 186, 393, 253, 421},
    {1, 10045, 164, 405, 184, 423}, {1, 10047, 258, 403, 275, 423}, {1, 10021, 283, 319, 380, 416},
    {1, 10019, 404, 320, 488, 426}, {1, 10019, 386, 319, 415, 400}, {1, 10020, 386, 405, 405, 421},
    {1, 10044, 1, 230, 52, 285},    {1, 10048, 0, 290, 51, 320},    {1, 10049, 0, 322, 53, 355},
    {1, 10009, 0, 358, 51, 389},    {1, 10010, 0, 392, 51, 422},    {1, 10039, 5, 451, 32, 478},
    {1, 10038, 37, 440, 79, 477},   {1, 10035, 84, 441, 98, 477},   {1, 10037, 101, 441, 118, 479},
    {1, 10029, 124, 448, 140, 479}, {1, 10030, 143, 448, 161, 478}, {1, 10031, 165, 449, 181, 478},
    {1, 10032, 187, 448, 203, 478}, {1, 10033, 209, 451, 225, 478}, {1, 10050, 231, 450, 247, 478},
    {1, 10034, 126, 435, 226, 449}, {1, 10036, 252, 441, 279, 479}, {1, 10041, 288, 436, 340, 478},
    {1, 10042, 349, 442, 397, 479}, {1, 10027, 411, 439, 437, 479}, {1, 10028, 440, 438, 495, 479},
    {1, 10004, 499, 190, 639, 223}, {1, 10008, 500, 223, 638, 253}, {1, 10000, 501, 254, 571, 293},
    {1, 10001, 500, 291, 569, 327}, {1, 10002, 573, 255, 638, 289}, {1, 10003, 572, 293, 638, 326},
    {1, 10006, 500, 329, 569, 357}, {1, 10005, 569, 329, 638, 356}, {1, 10007, 501, 358, 638, 379},
    {1, 10043, 502, 386, 578, 464}, {1, 10051, 583, 384, 638, 421}, {1, 10022, 583, 425, 638, 443},
    {1, 10052, 583, 450, 638, 478}, {1, 10011, 534, 129, 604, 167}, kEnd,
};

// The 172's panel.
constexpr Row kType0[] = {
    Undrawn(10000), Undrawn(10001), Undrawn(10002), Undrawn(10003), Undrawn(10004), Undrawn(10005),
    Undrawn(10006), Undrawn(10007), Undrawn(10008), Undrawn(10009), Undrawn(10010), Undrawn(10011),
    Undrawn(10012), Undrawn(10012), Undrawn(10013), Undrawn(10014), Undrawn(10015), Undrawn(10016),
    Undrawn(10017), Undrawn(10017), Undrawn(10018), Undrawn(10019), Undrawn(10019), Undrawn(10020),
    Undrawn(10021), Undrawn(10022), Undrawn(10029), Undrawn(10031), Undrawn(10032), Undrawn(10033),
    Undrawn(10034), Undrawn(10035), Undrawn(10036), Undrawn(10037), Undrawn(10038), Undrawn(10039),
    Undrawn(10040), Undrawn(10041), Undrawn(10043), Undrawn(10044), Undrawn(10045), Undrawn(10046),
    Undrawn(10046), Undrawn(10047), Undrawn(10030), Undrawn(10042), Undrawn(10027), Undrawn(10028),
    Undrawn(10017), kEnd,
};

// The Bonanza's panel.
constexpr Row kType1[] = {
    Undrawn(10067), Undrawn(10079), Undrawn(10023), Undrawn(10053), Undrawn(10054), Undrawn(10055),
    Undrawn(10055), Undrawn(10056), Undrawn(10057), Undrawn(10057), Undrawn(10058), Undrawn(10059),
    Undrawn(10060), Undrawn(10061), Undrawn(10061), Undrawn(10062), Undrawn(10062), Undrawn(10063),
    Undrawn(10064), Undrawn(10064), Undrawn(10065), Undrawn(10066), Undrawn(10068), Undrawn(10069),
    Undrawn(10070), Undrawn(10071), Undrawn(10072), Undrawn(10073), Undrawn(10074), Undrawn(10075),
    Undrawn(10076), Undrawn(10077), Undrawn(10078), Undrawn(10080), Undrawn(10081), Undrawn(10082),
    Undrawn(10083), Undrawn(10084), Undrawn(10085), Undrawn(10086), Undrawn(10087), Undrawn(10088),
    Undrawn(10089), Undrawn(10090), Undrawn(10091), Undrawn(10092), Undrawn(10093), Undrawn(10094),
    Undrawn(10095), Undrawn(10096), Undrawn(10097), Undrawn(10099), Undrawn(10098), Undrawn(10100),
    kEnd,
};

// The Baron's panel.
constexpr Row kType2[] = {
    Undrawn(10114), Undrawn(10115), Undrawn(10024), Undrawn(10101), Undrawn(10102), Undrawn(10103),
    Undrawn(10103), Undrawn(10104), Undrawn(10105), Undrawn(10105), Undrawn(10106), Undrawn(10107),
    Undrawn(10108), Undrawn(10109), Undrawn(10109), Undrawn(10110), Undrawn(10111), Undrawn(10111),
    Undrawn(10112), Undrawn(10113), Undrawn(10113), Undrawn(10116), Undrawn(10117), Undrawn(10118),
    Undrawn(10119), Undrawn(10120), Undrawn(10121), Undrawn(10122), Undrawn(10123), Undrawn(10124),
    Undrawn(10125), Undrawn(10126), Undrawn(10127), Undrawn(10128), Undrawn(10129), Undrawn(10130),
    Undrawn(10131), Undrawn(10132), Undrawn(10133), Undrawn(10136), Undrawn(10137), Undrawn(10138),
    Undrawn(10139), Undrawn(10140), Undrawn(10141), Undrawn(10142), Undrawn(10147), Undrawn(10148),
    Undrawn(10149), kEnd,
};

// The Baron's radio stack, while the lower panel is not swapped.
constexpr Row kType2RadioStack[] = {
    {1, 10154, 483, 374, 559, 398}, {1, 10155, 561, 374, 637, 400},
    {1, 10156, 482, 400, 559, 425}, {1, 10157, 561, 400, 639, 427},
    {1, 10158, 483, 329, 636, 346}, {1, 10159, 482, 426, 560, 454},
    {1, 10160, 483, 456, 638, 478}, {1, 10161, 485, 348, 636, 372},
    {1, 10162, 562, 427, 637, 454}, kEnd,
};

// The Baron's two columns of meters that the swap shows in the stack's place.
constexpr Row kType2Swapped[] = {
    {1, 10145, 487, 333, 559, 360},
    {1, 10143, 487, 363, 559, 386},
    {1, 10150, 487, 389, 560, 415},
    {1, 10134, 488, 418, 559, 445},
    {1, 10152, 490, 450, 559, 478},
    {1, 10146, 565, 335, 636, 358},
    {1, 10144, 564, 361, 637, 388},
    {1, 10151, 564, 390, 638, 415},
    {1, 10135, 566, 419, 638, 446},
    {1, 10153, 564, 449, 637, 479},
    kEnd,
};

// The King Air's panel (the rows as listed: 64).
constexpr Row kType3[] = {
    Undrawn(10025), Undrawn(10224), Undrawn(10225), Undrawn(10225), Undrawn(10226), Undrawn(10227),
    Undrawn(10228), Undrawn(10229), Undrawn(10230), Undrawn(10231), Undrawn(10232), Undrawn(10233),
    Undrawn(10234), Undrawn(10235), Undrawn(10236), Undrawn(10237), Undrawn(10238), Undrawn(10239),
    Undrawn(10240), Undrawn(10242), Undrawn(10241), Undrawn(10243), Undrawn(10244), Undrawn(10245),
    Undrawn(10246), Undrawn(10247), Undrawn(10248), Undrawn(10249), Undrawn(10250), Undrawn(10251),
    Undrawn(10252), Undrawn(10253), Undrawn(10253), Undrawn(10254), Undrawn(10254), Undrawn(10255),
    Undrawn(10255), Undrawn(10256), Undrawn(10256), Undrawn(10257), Undrawn(10258), Undrawn(10259),
    Undrawn(10260), Undrawn(10261), Undrawn(10262), Undrawn(10263), Undrawn(10264), Undrawn(10265),
    Undrawn(10266), Undrawn(10267), Undrawn(10268), Undrawn(10269), Undrawn(10270), Undrawn(10271),
    Undrawn(10272), Undrawn(10273), Undrawn(10275), Undrawn(10274), Undrawn(10276), Undrawn(10277),
    Undrawn(10278), Undrawn(10279), Undrawn(10280), Undrawn(10281), kEnd,
};

// The jet's panel.
constexpr Row kType4[] = {
    Undrawn(10194), Undrawn(10192), Undrawn(10193), Undrawn(10163), Undrawn(10164), Undrawn(10164),
    Undrawn(10165), Undrawn(10166), Undrawn(10167), Undrawn(10168), Undrawn(10169), Undrawn(10171),
    Undrawn(10172), Undrawn(10172), Undrawn(10173), Undrawn(10174), Undrawn(10175), Undrawn(10026),
    Undrawn(10176), Undrawn(10177), Undrawn(10178), Undrawn(10179), Undrawn(10180), Undrawn(10181),
    Undrawn(10182), Undrawn(10183), Undrawn(10184), Undrawn(10185), Undrawn(10186), Undrawn(10187),
    Undrawn(10188), Undrawn(10189), Undrawn(10190), Undrawn(10191), Undrawn(10195), Undrawn(10196),
    Undrawn(10197), Undrawn(10198), Undrawn(10199), Undrawn(10200), Undrawn(10201), Undrawn(10202),
    Undrawn(10203), Undrawn(10204), Undrawn(10205), Undrawn(10206), Undrawn(10207), Undrawn(10208),
    Undrawn(10209), Undrawn(10210), Undrawn(10211), Undrawn(10212), Undrawn(10213), Undrawn(10214),
    Undrawn(10215), Undrawn(10216), Undrawn(10217), Undrawn(10218), Undrawn(10219), Undrawn(10220),
    Undrawn(10221), Undrawn(10222), Undrawn(10223), kEnd,
};

}  // namespace

// Returns the table by pointer to static data, so nothing has to be freed. The second argument
// counts for type 2 alone and is ignored for the others.
const PanelPopups::Row* PanelPopups::Table(int type, int which) {
  switch (type) {
    case 0:
      return kType0;
    case 1:
      return kType1;
    case 2:
      // 0 is the main panel, 1 the radio stack, and any other value the swapped meters.
      return which == 0 ? kType2 : which == 1 ? kType2RadioStack : kType2Swapped;
    case 3:
      return kType3;
    case 4:
      return kType4;
    case 5:
      return kType5;
    default:
      // An unknown type has no table; ScanTable takes the null and answers 0.
      return nullptr;
  }
}

// Tests the point stored by ScanTable against the row it has reached, with all four edges
// included. A row whose first corner lies beyond its second can never match: the undrawn rows ask
// for 1 <= x and x <= 0 at once. That is why they can stay enabled without producing a hit.
bool PanelPopups::IsInCurrentRow() const {
  return row_ && row_->x1 <= x_ && x_ <= row_->x2 && row_->y1 <= y_ && y_ <= row_->y2;
}

// Leaves the point and the row reached in the object, because IsInCurrentRow reads them from
// there. A second scan overwrites them, so the result has to be taken from the return value.
int PanelPopups::ScanTable(const Row* table, int x, int y) {
  x_ = x;
  y_ = y;
  // The row pointer is null only when the table itself is; stepping forward never makes it null,
  // so a normal scan ends at one of the returns inside.
  for (row_ = table; row_; ++row_) {
    // The first match wins, so row order matters where rectangles meet. On type 5, the point 600,
    // 223 lies in the rows of both 10004 and 10008 and gives 10004. An id may also appear in two
    // rows, which together cover a shape that is not a plain rectangle, as 10012 does.
    if (row_->enabled != 0 && IsInCurrentRow()) return row_->helpId;
    if (row_->helpId == -1) return 0;
  }
  return 0;
}

// Takes the mouse position as recorded, without the panel offset removed. With an offset of 20, a
// type-5 click at 400, 270 becomes panel row 250, which falls in the rectangle of 10017.
int PanelPopups::HitTest(int type, int viewMode, int x, int y) {
  // The rectangles describe the panel at look direction 0, so any other direction gives no help.
  if (svc::Scenery().GetLookDirection() != 0) return 0;
  // The cast turns a negative type into a very large number, so a single comparison rejects both
  // -1, which the caller passes when there is no aircraft, and types above 5.
  if ((viewMode != 0 && viewMode != 1) || static_cast<unsigned>(type) > 5u) return 0;
  Aircraft* aircraft = GetAircraft();
  // Subtracts the offset from the mouse, where PanelMouse::HitPanel adds it to the spot; both
  // compare the same positions.
  const int relative = y - (aircraft ? aircraft->GetPanelY() : 0);
  // Ends the search for a type whose own table has a match. Types 0, 1, 3 and 4 list undrawn rows
  // only, so for them the scan gives 0.
  if (int id = ScanTable(Table(type), x, relative)) return id;
  if (type != 2) return 0;
  // The rows of type 2's main table are all undrawn too, so its help comes from this second scan.
  // The stack and the meters occupy the same area, and the swap flag must pick the one on show:
  // the point 500, 380 is 10154 in the radio stack but 10143 among the swapped meters.
  return ScanTable(Table(2, gSwapPanel ? 2 : 1), x, relative);
}

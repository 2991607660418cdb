/*
 * Flies the aircraft over a rectangle of scenery, one place and heading at a time, so that each is
 * drawn before the next. A worker thread walks the rectangle and proposes places; the main thread
 * puts them into the flight model with Poll(1) and lets the worker go on with Poll(2) once a frame
 * has shown them. The proposal is shared under mutex_, and state_ is 0 when stopped, 1 before the
 * first proposal and 2 from then on. The pattern and the last applied place go to the settings
 * file, from which a later survey can resume by walking the same path again.
 */
#include "world/survey/GridSurvey.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "aircraft/flightmodel/FlightModelState.h"
#include "app/Application.h"
#include "app/SettingsFile.h"
#include "app/input/Slew.h"
#include "app/resources/ResourceSet.h"
#include "platform/kernel/System.h"
#include "platform/resources/Resources.h"
#include "platform/window/Messages.h"
#include "resources/common/ids.h"
#include "ui/MessageBox.h"
#include "world/terrain/Terrain.h"
#include "world/views/CameraViews.h"

namespace {

constexpr int32_t kMargin = 411992;
constexpr int32_t kUnset = 777;
constexpr int32_t kNeverWritten = INT32_MIN;
const char* const kInfoKeys[6] = {"plane_pos_x", "plane_pos_z", "plane_pos_y",
                                  "plane_pitch", "plane_bank",  "plane_heading"};

// The row comes first in the file name: column 3, row 12 asks for "_12X03" after the prefix.
bool RegionHasTile(Point2I cell) {
  char name[32];
  std::snprintf(name, sizeof name, "%s_%02dX%02d.KTR", gRegionPrefix, cell.y, cell.x);
  if (!gRegionResources.EnsureOpen() || !gRegionResources.OpenFile(name)) return false;
  gRegionResources.CloseFile();
  return true;
}

void ReportEnd(bool completed) {
  const uint32_t id = completed ? IDS_SURVEY_COMPLETED : IDS_SURVEY_CANCELED;
  const std::string text = plat::LoadStringText(gApplication.resourceLibrary, id);
  ShowErrorBox(gApplication.mainWindow, text.c_str(), text.c_str(), plat::kMbOk);
}

void EnterSurveyView() {
  SlewControl::SetActive(1);
  if (CameraViews* views = GetCameraViews()) {
    views->LeaveExternalView();
    views->SetLookDirection(0, false);
    views->SetMode(3, 0);
  }
}

Point2I Trunc(double x, double y) {
  return Point2I(static_cast<i32>(std::trunc(x)), static_cast<i32>(std::trunc(y)));
}

}  // namespace

GridSurvey::GridSurvey() {
  hooks_ = {RegionHasTile, ReportEnd, EnterSurveyView};
  std::fill(std::begin(written_), std::begin(written_) + 3, kNeverWritten);
  std::fill(std::begin(written_) + 3, std::end(written_), kUnset);
}

GridSurvey::~GridSurvey() {
  state_.store(0);
  released_.notify_all();
  if (worker_.joinable()) worker_.join();
}

void GridSurvey::StartPattern(int pattern) {
  const SettingsFile ini(settingsName_.c_str());
  const char* s = "SearchPattern";
  const double a = kAreaUnits;
  const int west = ini.GetInt(s, "GridW", 1), east = ini.GetInt(s, "GridE", 13);
  const int north = ini.GetInt(s, "GridN", 8), south = ini.GetInt(s, "GridS", 0);
  // The cell bounds are inclusive, and y0 is the upper edge because the survey runs towards
  // smaller y. The defaults 1 to 13 give x0 = -8 areas and a width of 13 areas; rows 8 to 0 give
  // y0 = 4 areas and a height of 9.
  const int64_t x0 = static_cast<int64_t>(std::trunc((west - 9) * a));
  const int64_t y0 = static_cast<int64_t>(std::trunc((north - 4) * a));
  const int64_t width = std::llabs(static_cast<int64_t>(std::trunc((east - 8) * a)) - x0);
  const int64_t height = std::llabs(static_cast<int64_t>(std::trunc((south - 5) * a)) - y0);
  FlightModelState& fm = gFlightModelState;
  // Set before Start, which takes the survey altitude from the flight model.
  fm.FMPosY = ini.GetInt(s, "plane_pos_y", 78028);
  fm.FMPitch = static_cast<uint16_t>(ini.GetInt(s, "plane_pitch", 2416));
  fm.FMBank = static_cast<uint16_t>(ini.GetInt(s, "plane_bank", 0));
  fm.FMHead = static_cast<uint16_t>(ini.GetInt(s, "plane_heading", 0));
  const int32_t step = static_cast<int32_t>(
      std::trunc(ini.GetInt(s, "StepSize", 5000) / 1.2890625 * kUnitsPerSceneryUnit));
  // The sums are made in 64 bits and clamped, so wide bounds in the settings cannot wrap when the
  // margins are added.
  auto clamp32 = [](int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
  };
  Start(Point2I(clamp32(x0 - kMargin), clamp32(y0 + kMargin)),
        Point2I(clamp32(width + 2 * kMargin), clamp32(height + 2 * kMargin)), Point2I(step, step),
        static_cast<uint32_t>(pattern));
}

// Begins a survey, or resumes the stored one when pattern is 0; the other arguments are then
// replaced from the settings.
void GridSurvey::Start(Point2I location, Point2I size, Point2I step, uint32_t pattern) {
  // The old worker reads the fields below without a lock, so it must be stopped and joined before
  // they change. Assigning to a thread that is still joinable would also end the program.
  if (worker_.joinable()) {
    Poll(0);
    Reap(true);
  }
  FlightModelState& fm = gFlightModelState;
  const SettingsFile ini(settingsName_.c_str());
  location_ = location;
  size_ = size;
  step_ = step;
  altitude_ = fm.FMPosY;
  pattern_ = pattern;
  directions_ = ini.GetInt("SearchPattern", "NumDirections", 0);
  resuming_.store(pattern == 0 ? 1 : 0);
  if (pattern == 0) {
    const char* info = "SearchInfo";
    const char* last = "LastSearch";
    current_ = Point2I(ini.GetInt(info, "plane_pos_x", 0), ini.GetInt(info, "plane_pos_z", 0));
    altitude_ = ini.GetInt(info, "plane_pos_y", 0);
    location_ = Point2I(ini.GetInt(last, "SearchLocX", 0), ini.GetInt(last, "SearchLocY", 0));
    size_ = Point2I(ini.GetInt(last, "SearchSizeX", 0), ini.GetInt(last, "SearchSizeY", 0));
    step_ = Point2I(ini.GetInt(last, "SearchStepX", 0), ini.GetInt(last, "SearchStepY", 0));
    pattern_ = static_cast<uint32_t>(ini.GetInt(last, "SearchPattern", 1));
    directions_ = ini.GetInt(last, "NumDirections", 0);
    // Only height and attitude are restored here. The x and z position follows when the worker has
    // found the stored place again.
    fm.FMPosY = altitude_;
    fm.FMPitch = static_cast<uint16_t>(ini.GetInt(info, "plane_pitch", 0));
    fm.FMBank = static_cast<uint16_t>(ini.GetInt(info, "plane_bank", 0));
    fm.FMHead = static_cast<uint16_t>(ini.GetInt(info, "plane_heading", 0));
    resumeHeading_ = fm.FMHead;
  }
  const char* last = "LastSearch";
  // A resume finds its place by exact equality, so everything that shapes the path has to be
  // stored: rectangle, steps, pattern and directions.
  ini.PutInt(last, "SearchLocX", location_.x);
  ini.PutInt(last, "SearchLocY", location_.y);
  ini.PutInt(last, "SearchSizeX", size_.x);
  ini.PutInt(last, "SearchSizeY", size_.y);
  ini.PutInt(last, "SearchStepX", step_.x);
  ini.PutInt(last, "SearchStepY", step_.y);
  ini.PutInt(last, "SearchPattern", static_cast<int32_t>(pattern_));
  ini.PutInt(last, "NumDirections", directions_);

  // The worker may only read this list: the region's set is the main thread's.
  tiles_.clear();
  // Cells outside -1 to 17 count as having no tile. These are 19 * 19 = 361 lookups, all done
  // before the thread starts.
  for (int column = -1; column <= 17; ++column)
    for (int row = -1; row <= 17; ++row)
      if (hooks_.tileExists && hooks_.tileExists(Point2I(column, row)))
        tiles_.insert({column, row});
  // A cell outside the list, so the first place is looked up instead of matching the cache.
  lastTile_ = Point2I(-1000, -1000);
  plat::DebugPrintf("Grid survey: pattern %u over %zu tiles\n", pattern_, tiles_.size());
  if (hooks_.enterSurveyView) hooks_.enterSurveyView();
  stepPending_.store(1);
  state_.store(1);
  // Must be reset before the thread starts: a true left from the last survey would make the next
  // Poll join a running worker and block.
  finished_.store(false);
  worker_ = std::thread([this] { ThreadProc(); });
}

// Command 0 cancels, 1 applies the current proposal and 2 reports a drawn frame; other values only
// collect a finished worker. Returns state_ after that.
int GridSurvey::Poll(int command) {
  switch (command) {
    case 0: {
      // Under the lock, the stop cannot fall between the worker's test and its sleep, where the
      // wake-up would be lost.
      std::lock_guard<std::mutex> lock(mutex_);
      state_.store(0);
      released_.notify_all();
      break;
    }
    case 1:
      if (state_.load(std::memory_order_acquire) >= 2 && !resuming_.load()) Apply();
      break;
    case 2: {
      // A frame counts once it shows the proposal: one drawn before the slew tick applied
      // it would skip the place.
      std::lock_guard<std::mutex> lock(mutex_);
      if (state_.load() >= 2 && !applied_) break;
      stepPending_.store(0);
      released_.notify_all();
      break;
    }
    default:
      break;
  }
  Reap(false);
  return static_cast<int>(state_.load());
}

// Without wait it joins only a worker that has set finished_, so a frame is not held up. With wait
// it blocks until the worker ends.
void GridSurvey::Reap(bool wait) {
  if (!worker_.joinable() || (!wait && !finished_.load())) return;
  worker_.join();
  // The worker does not set state_ to 0 itself, so 0 here means that the survey was canceled.
  const bool completed = state_.load() != 0;
  state_.store(0);
  plat::DebugPrintf("Grid survey: %s\n", completed ? "completed" : "canceled");
  // Called last, with the worker joined and state_ at 0, so a Poll or Start made during the report
  // finds the survey over.
  if (hooks_.report) hooks_.report(completed);
}

// May run many times for one proposal and then sets the same place again. The altitude needs no
// lock, as the worker does not touch it.
void GridSurvey::Apply() {
  FlightModelState& fm = gFlightModelState;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    fm.FMPosX = current_.x;
    fm.FMPosZ = current_.y;
    if (hasHeading_) fm.FMHead = static_cast<uint16_t>(heading_);
    applied_ = true;
  }
  fm.FMPosY = altitude_;
  WriteInfo();
}

void GridSurvey::WriteInfo() {
  const FlightModelState& fm = gFlightModelState;
  const SettingsFile ini(settingsName_.c_str());
  // In the order of kInfoKeys, z before y. written_ holds what was last stored, so unchanged
  // values cost no write.
  const int32_t values[6] = {fm.FMPosX, fm.FMPosZ, fm.FMPosY, fm.FMPitch, fm.FMBank, fm.FMHead};
  for (int i = 0; i < 6; ++i) {
    if (values[i] == written_[i]) continue;
    ini.PutInt("SearchInfo", kInfoKeys[i], values[i]);
    written_[i] = values[i];
  }
  // Back from flight model units to cells, the reverse of StartPattern's offsets. Half an area
  // along both axes gives gx 9.5 and gy 5.5, so Grid is "05-09", row first, and Offset is half of
  // kAreaSize twice.
  const double gx = fm.FMPosX / kAreaUnits + 9.0, gy = fm.FMPosZ / kAreaUnits + 5.0;
  const Point2I absolute = Trunc(gx * kAreaSize, gy * kAreaSize);
  const Point2I grid = Trunc(gy, gx);
  char text[48];
  std::snprintf(text, sizeof text, "%d,%d", absolute.x, absolute.y);
  ini.PutString("SearchInfo", "Abs", text);
  std::snprintf(text, sizeof text, "%02d-%02d", grid.x, grid.y);
  ini.PutString("SearchInfo", "Grid", text);
  std::snprintf(text, sizeof text, "%d,%d", absolute.x % kAreaSize, absolute.y % kAreaSize);
  ini.PutString("SearchInfo", "Offset", text);
}

// ---- The worker ----

void GridSurvey::ThreadProc() {
  // Lets the first Propose through, as no frame is owed yet.
  stepPending_.store(0);
  const int64_t a = kAreaStep;
  if (pattern_ == 1) {
    CheckTiles(location_, size_);
  } else if (pattern_ == 2) {
    // Pattern 2 finishes one area square before the next, row by row towards smaller y, while
    // pattern 1 divides the whole rectangle. The 64-bit counters keep the end of the rectangle
    // from overflowing.
    for (int64_t y = location_.y; y > int64_t{location_.y} - size_.y; y -= a)
      for (int64_t x = location_.x; x < int64_t{location_.x} + size_.x; x += a)
        CheckTiles(Point2I(static_cast<i32>(x), static_cast<i32>(y)),
                   Point2I(kAreaStep, kAreaStep));
  }
  // The last place is drawn too before the survey reports its end.
  if (state_.load() >= 2) WaitForRelease();
  finished_.store(true);
}

// Halves the rectangle until no side with a step is longer than it, then proposes the centre.
// corner has the smallest x and the largest y. A 12000 square with step 5000 goes to 6000 and then
// 3000, giving 16 places 3000 apart. If one side is too long, both sides that have a step are
// halved.
void GridSurvey::CheckTiles(Point2I corner, Point2I size) {
  if (state_.load() == 0) return;
  const bool splitX = step_.x != 0 && size.x > step_.x;
  const bool splitY = step_.y != 0 && size.y > step_.y;
  if (splitX || splitY) {
    // An axis with no step keeps its whole extent.
    const Point2I half(step_.x != 0 ? size.x / 2 : size.x, step_.y != 0 ? size.y / 2 : size.y);
    CheckTiles(corner, half);
    if (step_.x != 0) CheckTiles(Point2I(corner.x + size.x / 2, corner.y), half);
    if (step_.y != 0) CheckTiles(Point2I(corner.x, corner.y - size.y / 2), half);
    if (step_.x != 0 && step_.y != 0)
      CheckTiles(Point2I(corner.x + size.x / 2, corner.y - size.y / 2), half);
    return;
  }
  const Point2I centre(corner.x + size.x / 2, corner.y - size.y / 2);
  const Point2I tile = Terrain::GetAreaCell(centre.x, centre.y);
  // Neighbouring places often share a tile, so the last answer is kept. Only the tile under the
  // centre decides.
  if (tile.x != lastTile_.x || tile.y != lastTile_.y) {
    lastTile_ = tile;
    lastTileExists_ = tiles_.count({tile.x, tile.y}) != 0;
  }
  if (!lastTileExists_) return;
  // With no directions set there is still one stop, which leaves the heading alone.
  const int count = std::max(directions_, 1);
  for (int d = 0; d < count && state_.load() != 0; ++d) Propose(centre, d);
}

void GridSurvey::WaitForRelease() {
  std::unique_lock<std::mutex> lock(mutex_);
  // Besides a drawn frame, a cancel ends the wait, and so does resuming, when places are skipped
  // and no frame is due.
  released_.wait(lock, [this] {
    return stepPending_.load() == 0 || state_.load() == 0 || resuming_.load() != 0;
  });
}

void GridSurvey::Propose(Point2I centre, int direction) {
  WaitForRelease();
  // A full turn is 65536: four directions give 0, 16384, 32768 and 49152.
  const int32_t heading = directions_ > 0 ? direction * (65536 / directions_) : 0;
  std::lock_guard<std::mutex> lock(mutex_);
  // Places before the stored one are passed over without being shown. The stored place itself is
  // proposed again. If none matches, the walk ends without a proposal.
  if (resuming_.load()) {
    if (current_.x == centre.x && current_.y == centre.y &&
        (directions_ <= 0 || resumeHeading_ == heading))
      resuming_.store(0);
    else
      return;
  }
  current_ = centre;
  hasHeading_ = directions_ > 0;
  heading_ = heading;
  applied_ = false;
  stepPending_.store(1);
  uint32_t running = 1;
  // Moves 1 to 2 only, so a cancel that came in meanwhile stays 0.
  state_.compare_exchange_strong(running, 2, std::memory_order_release);
}

// ---- Installation ----

GridSurvey& GetGridSurvey() {
  static GridSurvey survey;
  return survey;
}

void GridSurveyKeyActions::Run(const char* action) {
  if (std::strcmp(action, "ResumeSearch") == 0) {
    // The zero points are placeholders; pattern 0 makes Start read the real values from the
    // settings.
    GetGridSurvey().Start(Point2I(0, 0), Point2I(0, 0), Point2I(0, 0), 0);
    return;
  }
  if (std::strcmp(action, "SearchPattern1") == 0 || std::strcmp(action, "SearchPattern2") == 0) {
    // "SearchPattern" has 13 characters, so index 13 is the digit.
    GetGridSurvey().StartPattern(action[13] - '0');
    return;
  }
  if (next_) next_->Run(action);
}

void InstallGridSurvey() {
  svc::ServiceSlot<svc::GridSurveyService>::Set(&GetGridSurvey());
  // Takes the service installed so far as the next handler, so this must come before Set. Being
  // static, it is built once, and a second call does not chain the handler to itself.
  static GridSurveyKeyActions keys(&svc::KeyActions());
  svc::ServiceSlot<svc::KeyActionService>::Set(&keys);
}

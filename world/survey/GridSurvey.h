// The developer's grid survey: a worker thread walks a rectangle of flight-model positions
// and proposes one position (and heading) at a time; the main thread applies each proposal
// while slewing and lets the worker go on once a frame has been drawn. The progress goes to
// "search.ini" so that an interrupted survey can be resumed.
//
// The worker never touches the flight-model state: its heading travels in the proposal with
// the position, and the main thread applies both. The tiles the survey may visit are listed
// on the main thread before the worker starts, from the region's own resource set.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>

#include "app/services/FlightInputServices.h"
#include "app/services/KeyActionServices.h"
#include "foundation/Point.h"

class GridSurvey : public svc::GridSurveyService {
 public:
  // One scenery area in flight-model units (2^20 x 100.584).
  static constexpr double kAreaUnits = 105469968.384;
  static constexpr int32_t kAreaStep = 105469968;

  // What the survey reaches of the program. The defaults use the world; tests put their own.
  struct Hooks {
    // Whether the region's set holds the terrain tile of an area cell (column, row).
    std::function<bool(Point2I cell)> tileExists;
    // The end of a survey: "Search Completed" (true) or "Search Canceled".
    std::function<void(bool completed)> report;
    // Slew on and the cockpit view looking ahead.
    std::function<void()> enterSurveyView;
  };

  GridSurvey();
  ~GridSurvey() override;
  GridSurvey(const GridSurvey&) = delete;
  GridSurvey& operator=(const GridSurvey&) = delete;

  void SetHooks(Hooks hooks) { hooks_ = std::move(hooks); }
  void SetSettingsName(std::string name) { settingsName_ = std::move(name); }

  // Patterns: 0 resume the last survey, 1 recursive subdivision, 2 area by area.
  void StartPattern(int pattern);
  void Start(Point2I location, Point2I size, Point2I step, uint32_t pattern);
  // 0 stop, 1 apply a ready proposal (the slew tick), 2 release the worker (every frame).
  // The state: 0 stopped, 1 running, 2 a proposal is ready.
  int Poll(int command) override;
  void AddAltitude(int32_t delta) override { altitude_ += delta; }
  int32_t GetAltitude() override { return altitude_; }
  int State() override { return static_cast<int>(state_.load()); }
  bool IsRunning() const { return worker_.joinable(); }

 private:
  void ThreadProc();
  void CheckTiles(Point2I corner, Point2I size);
  void Propose(Point2I centre, int direction);
  void WaitForRelease();
  void Apply();
  void WriteInfo();
  void Reap(bool wait);

  Point2I location_{0, 0};
  Point2I size_{0, 0};
  Point2I step_{0, 0};
  uint32_t pattern_ = 0;
  int32_t altitude_ = 0;
  int32_t directions_ = 0;

  std::atomic<uint32_t> state_{0};
  std::atomic<uint32_t> stepPending_{0};
  std::atomic<uint32_t> resuming_{0};
  std::atomic<bool> finished_{false};
  std::mutex mutex_;
  std::condition_variable released_;
  // The proposal, under mutex_.
  Point2I current_{0, 0};
  int32_t heading_ = 0;
  bool hasHeading_ = false;
  bool applied_ = false;
  // Where a resumed survey takes up again.
  int32_t resumeHeading_ = 0;
  std::set<std::pair<int, int>> tiles_;
  Point2I lastTile_{-1000, -1000};
  bool lastTileExists_ = false;

  // The [SearchInfo] values last written.
  int32_t written_[6];
  Hooks hooks_;
  std::string settingsName_ = "search.ini";
  std::thread worker_;
};

// The survey of the world, installed as the slew's survey service.
GridSurvey& GetGridSurvey();

// ResumeSearch, SearchPattern1 and SearchPattern2; every other action goes on.
class GridSurveyKeyActions : public svc::KeyActionService {
 public:
  explicit GridSurveyKeyActions(svc::KeyActionService* next) : next_(next) {}
  void Run(const char* action) override;

 private:
  svc::KeyActionService* next_;
};

void InstallGridSurvey();

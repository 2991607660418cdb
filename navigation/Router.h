// Proposes a chain of VORs from the plan's departure to its destination in which each leg
// lies within reception of both of its stations at the search altitude: Dijkstra over a
// dense cost matrix of the region's whole VOR file.
#pragma once

#include <cstdint>
#include <vector>

struct RouteNode {
  char ident[6] = "";
  int16_t x = 0;  // units of 65536 world units (256 metres)
  int16_t z = 0;
  uint16_t flags = 0;
};

class Router {
 public:
  static constexpr int kMaxRoute = 100;
  static constexpr int32_t kNoLeg = 0x1000000;

  // One search from gRouteDeparture to gRouteDestination; the list holds VOR idents from
  // departure to destination, the end points only when they are VORs themselves.
  void FindRoute(int32_t altitude);
  int32_t GetRouteCount() const { return count_; }
  const RouteNode& GetRouteEntry(int index) const { return route_[index]; }

  // Range of a station class at the search altitude, 256-metre units.
  int32_t StationRange(uint16_t flags) const;
  void SetAltitude(int32_t feet) { altitude_ = feet; }

 private:
  int BuildNodes();
  void BuildCostMatrix(int n);
  int32_t EdgeCost(int i, int j, bool ignoreRange) const;
  void Dijkstra(int n);
  void ExtractPath();

  int32_t altitude_ = 0;
  std::vector<RouteNode> nodes_;
  std::vector<int32_t> cost_;
  std::vector<int32_t> predecessors_;
  RouteNode route_[kMaxRoute];
  int32_t count_ = 0;
};

extern Router gRouter;

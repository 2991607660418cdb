/*
 * Finds the cheapest chain of stations between the two ends of a route. FindRoute runs its steps
 * in a fixed order: BuildNodes fills nodes_ with the departure at index 0, the destination at 1
 * and the other VORs from 2 on; Dijkstra builds the cost matrix and the predecessor links from
 * node 0; ExtractPath walks those links back from node 1 into route_. The steps share the meaning
 * of indexes 0 and 1. The work vectors are emptied afterwards, while route_ and count_ stay for
 * the getters.
 */
#include "navigation/Router.h"

#include <cmath>
#include <cstring>

#include "navigation/FlightPlan.h"
#include "navigation/NavAidDatabase.h"
#include "platform/kernel/System.h"

Router gRouter;

namespace {

// Dividing by 65536 fits a 32-bit world coordinate into the 16-bit node field: 6553600 becomes
// 100.
void Take(RouteNode& node, const char* ident, size_t identSize, int32_t x, int32_t z,
          uint16_t flags) {
  CopyIdent(node.ident, sizeof node.ident, ident, identSize);
  node.x = static_cast<int16_t>(x / 65536);
  node.z = static_cast<int16_t>(z / 65536);
  node.flags = flags;
}

}  // namespace

// The class bits are tested from high altitude down, so the first match decides. The bounds are
// exclusive: at 18000 a high-altitude station reaches 723, at 18001 it reaches 940.
int32_t Router::StationRange(uint16_t flags) const {
  if (flags & station::kHighAltitude) {
    if (altitude_ > 45000) return 723;
    if (altitude_ > 18000) return 940;
    if (altitude_ > 14500) return 723;
    return 289;
  }
  if (flags & station::kLowAltitude) return 289;
  if (flags & station::kTerminal) return 180;
  return 0;
}

int Router::BuildNodes() {
  // The two extra slots hold the end points when neither is a VOR; when one is, the returned count
  // is smaller than the vector.
  nodes_.assign(static_cast<size_t>(gNavAidDatabase.GetVorCount()) + 2, RouteNode());
  bool haveDeparture = false, haveDestination = false;
  int n = 2;
  const VorRecord* vors = gNavAidDatabase.GetVors();
  for (int i = 0; i < gNavAidDatabase.GetVorCount(); ++i) {
    char ident[6];
    CopyIdent(ident, sizeof ident, vors[i].ident, sizeof vors[i].ident);
    const VorRecord& v = vors[i];
    if (std::strcmp(ident, gRouteDeparture.ident) == 0) {
      Take(nodes_[0], v.ident, sizeof v.ident, v.x, v.z, v.flags);
      haveDeparture = true;
    } else if (std::strcmp(ident, gRouteDestination.ident) == 0) {
      Take(nodes_[1], v.ident, sizeof v.ident, v.x, v.z, v.flags);
      haveDestination = true;
    } else {
      Take(nodes_[static_cast<size_t>(n++)], v.ident, sizeof v.ident, v.x, v.z, v.flags);
    }
  }
  const RouteEndPoint* ends[2] = {&gRouteDeparture, &gRouteDestination};
  const bool found[2] = {haveDeparture, haveDestination};
  for (int k = 0; k < 2; ++k) {
    // An end point that is no VOR gets flags 0, so it adds no reach to a leg and ExtractPath
    // leaves it out of the list.
    if (found[k]) continue;
    std::memcpy(nodes_[k].ident, ends[k]->ident, sizeof nodes_[k].ident);
    nodes_[k].ident[sizeof nodes_[k].ident - 1] = 0;
    nodes_[k].x = ends[k]->x;
    nodes_[k].z = ends[k]->z;
    nodes_[k].flags = 0;
  }
  return n;
}

int32_t Router::EdgeCost(int i, int j, bool ignoreRange) const {
  if (i == j) return kNoLeg;
  const RouteNode &a = nodes_[static_cast<size_t>(i)], &b = nodes_[static_cast<size_t>(j)];
  double dx = double(a.x) - b.x, dz = double(a.z) - b.z;
  int32_t d = static_cast<int32_t>(std::sqrt(dx * dx + dz * dz));
  if (!ignoreRange) {
    // The two reaches are added: two stations of 289 each are joined at a distance of 577 but not
    // at 578. An end point without a station relies on the other end alone.
    int32_t reach = ((a.flags & station::kVorType) ? StationRange(a.flags) : 0) +
                    ((b.flags & station::kVorType) ? StationRange(b.flags) : 0);
    if (reach <= d) return kNoLeg;
  }
  return d;
}

void Router::BuildCostMatrix(int n) {
  cost_.assign(static_cast<size_t>(n) * static_cast<size_t>(n), kNoLeg);
  for (int i = 0; i < n; ++i) {
    // The cost is the same in both directions, so half the matrix is computed and mirrored.
    for (int j = i; j < n; ++j) {
      int32_t c = EdgeCost(i, j, false);
      cost_[static_cast<size_t>(i) * n + j] = c;
      cost_[static_cast<size_t>(j) * n + i] = c;
    }
  }
}

void Router::Dijkstra(int n) {
  BuildCostMatrix(n);
  const size_t size = static_cast<size_t>(n);
  std::vector<int32_t> dist(size);
  std::vector<char> done(size, 0);
  // A node never reached keeps predecessor 0, just like one joined directly to the departure; for
  // node 1 both give an empty chain.
  predecessors_.assign(size, 0);
  for (size_t k = 0; k < size; ++k) dist[k] = cost_[k];
  done[0] = 1;
  for (int pass = 1; pass < n; ++pass) {
    int u = -1;
    // Starting at kNoLeg keeps unreachable nodes from being picked.
    int32_t best = kNoLeg;
    for (int k = 0; k < n; ++k) {
      if (!done[static_cast<size_t>(k)] && dist[static_cast<size_t>(k)] < best) {
        best = dist[static_cast<size_t>(k)];
        u = k;
      }
    }
    // Nothing more is reachable: taking the last node again would only repeat its pass.
    if (u < 0) return;
    done[static_cast<size_t>(u)] = 1;
    for (int v = 0; v < n; ++v) {
      if (done[static_cast<size_t>(v)]) continue;
      int32_t c = cost_[static_cast<size_t>(u) * size + static_cast<size_t>(v)];
      if (c >= kNoLeg) continue;
      int32_t through = dist[static_cast<size_t>(u)] + c;
      if (through < dist[static_cast<size_t>(v)]) {
        dist[static_cast<size_t>(v)] = through;
        predecessors_[static_cast<size_t>(v)] = u;
      }
    }
  }
}

// With predecessors 1 to 7, 7 to 4 and 4 to 0, the chain is 7, 4 and the list reads 4, 7.
void Router::ExtractPath() {
  std::vector<int> chain;  // destination side first
  // Predecessor links form a tree rooted at node 0, so the walk ends; the bound is a guard.
  for (int k = predecessors_[1]; k != 0 && chain.size() < predecessors_.size();
       k = predecessors_[static_cast<size_t>(k)]) {
    chain.push_back(k);
  }
  // The message changes nothing: up to 98 nodes are still used, which leaves two of the 100
  // entries for the end points.
  if (chain.size() > 60) plat::OutputDebugString("Router:  Too many nodes.");
  // A chain the list cannot hold is no route: the plan keeps its direct leg.
  if (chain.size() > static_cast<size_t>(kMaxRoute) - 2) chain.clear();
  count_ = 0;
  auto add = [this](const RouteNode& node) {
    // Only the ident is filled in; position and flags of a route entry stay 0.
    route_[count_] = RouteNode{};
    std::memcpy(route_[count_].ident, node.ident, sizeof route_[count_].ident);
    ++count_;
  };
  if (nodes_[0].flags & station::kVorType) add(nodes_[0]);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) add(nodes_[static_cast<size_t>(*it)]);
  if (nodes_[1].flags & station::kVorType) add(nodes_[1]);
}

void Router::FindRoute(int32_t altitude) {
  // StationRange reads the altitude while the matrix is built, so it is set first.
  altitude_ = altitude;
  int n = BuildNodes();
  Dijkstra(n);
  ExtractPath();
  nodes_.clear();
  nodes_.shrink_to_fit();
  // The matrix grows with the square of the node count, 4,000,000 bytes for 1000 nodes, so its
  // memory is given up after the search.
  cost_.clear();
  cost_.shrink_to_fit();
  predecessors_.clear();
}
